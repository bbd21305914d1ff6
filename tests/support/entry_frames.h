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

// A decoder's answer to a header alone at word 0 of a buffer placed
// `offset` bytes past a 4-byte boundary, from bit `bitIn`, into 8 x 2 pixels
// of `format` at `rowBytes` with a null base address (a routine that runs
// stops there, 11): the status and the cursor.
struct DecoderHeaderCase {
  const char* what;
  CodingFormat stored;
  const char* lead;
  uint8_t marker;
  PixelFormat format;
  uint32_t decodeFlags;
  int32_t rowBytes;
  size_t offset;  // of codedBuffer past a 4-byte boundary
  uint32_t bitIn;
  CodecStatus status;
  Cursor end;
};

// decode is a decoder entry point; rowBufferBytes its family's row buffer.
template <class Decode, size_t N>
void ExpectDecoderHeaderCases(const DecoderHeaderCase (&cases)[N], uint32_t rowBufferBytes, Decode decode) {
  for (const DecoderHeaderCase& k : cases) {
    PlacedBuffer mem(64, k.offset, 0);
    PutHeader(mem.data(), k.stored, k.lead, k.marker);
    PlacedBuffer rowBuffer(rowBufferBytes, 0, 0x33);
    Cursor c{0, k.bitIn};
    EXPECT_EQ(decode(k.format, 8, 2, k.rowBytes, nullptr, 0, &c.wordPos, &c.bitPos, mem.data(), k.decodeFlags,
                     rowBuffer.data()),
              k.status)
        << k.what;
    EXPECT_EQ(c, k.end) << k.what;
  }
}

}  // namespace vorel::test
