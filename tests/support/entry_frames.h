// Frames through a family's exported entry points: coded from a cursor
// into a buffer of exactly the words before the rows and the coding's
// bound, with guards around it that the encoder must leave alone, and
// decoded again with a row buffer of exactly the family's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "support/buffers.h"
#include "support/stream.h"

namespace vorel::test {

struct EntryFrame {
  CodecStatus status = 0;
  Cursor end;
  std::vector<uint8_t> bytes;
  bool guards = true;
};

// The bytes a frame from `start` may use: the words before it, the header
// and `bound`.
inline size_t EntryFrameBytes(Cursor start, uint32_t bound) {
  return 4 * (static_cast<size_t>(start.wordPos) + 5 + (start.bitPos >> 5)) + bound;
}

// encode(wordPos, bitPos, codedBuffer) is the call of an encoder entry point.
template <class Encode>
EntryFrame EncodeEntryFrame(uint32_t bound, Cursor start, Encode encode) {
  PlacedBuffer buf(EntryFrameBytes(start, bound), 0, 0xC5);
  EntryFrame f;
  f.end = start;
  f.status = encode(&f.end.wordPos, &f.end.bitPos, buf.data());
  f.bytes = buf.bytes();
  f.guards = buf.GuardsIntact();
  return f;
}

struct EntryDecoded {
  CodecStatus status = 0;
  Cursor end;
};

// decode(wordPos, bitPos, codedBuffer, rowBuffer) is the call of a decoder
// entry point, from `start` with a row buffer of `rowBufferBytes`.
template <class Decode>
EntryDecoded DecodeEntryFrame(const EntryFrame& f, uint32_t rowBufferBytes, Cursor start, Decode decode) {
  const PlacedBuffer coded(f.bytes, 0);
  PlacedBuffer rowBuffer(rowBufferBytes, 0, 0x33);
  EntryDecoded d;
  d.end = start;
  d.status = decode(&d.end.wordPos, &d.end.bitPos, coded.data(), rowBuffer.data());
  return d;
}

}  // namespace vorel::test
