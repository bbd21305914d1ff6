// Coded frames for tests and fuzz targets: valid frames of any coding, made
// by the coding's own encoders from images whose rows come out raw or coded,
// and hostile ones (random bytes), each at a chosen cursor in a buffer that
// holds exactly the words before the cursor and the coded-size bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "support/coding.h"
#include "support/routines.h"

namespace vorel::test {

// An image whose rows are smooth (small steps from the unit before: short
// codes), busy (larger steps) or noise (random bytes: raw rows), mixed at
// random.
inline Image MixedImage(PixelFormat format, int32_t width, int32_t height, std::mt19937& rng) {
  Image im = MakeImage(format, width, height);
  const PixelFormatInfo* f = FindPixelFormat(format);
  const size_t unit = f != nullptr && f->unitBytes > 0 ? f->unitBytes : 1;
  const size_t n = static_cast<size_t>(im.StoredRowBytes());
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = im.Row(y);
    const uint32_t kind = rng() % 4;
    const int spread = kind == 0 ? 0 : kind == 1 ? 3 : 24;
    for (size_t i = 0; i < n; ++i) {
      if (kind == 3 || i < unit) {
        p[i] = static_cast<uint8_t>(rng());
      } else {
        p[i] = static_cast<uint8_t>(p[i - unit] + static_cast<int>(rng() % (2 * spread + 1)) - spread);
      }
    }
  }
  return im;
}

// A coded frame in a buffer of exactly 4 x startWord + the bound of `width` x
// `height` bytes, starting at word startWord, bit startBit; the bytes before
// the start are random.
struct PlacedFrame {
  std::vector<uint8_t> bytes;
  CodedCursor start;
  CodedCursor end;  // valid frames: the encoder's end cursor
  bool valid = false;
};

inline size_t FrameBufferBytes(const Routine& r, int32_t width, int32_t height, int32_t startWord) {
  return 4 * static_cast<size_t>(startWord) + static_cast<size_t>(r.CodedBound(width, height));
}

// Random bytes from the start on.
inline PlacedFrame HostileFrame(const Routine& decoder, int32_t width, int32_t height, CodedCursor start,
                                std::mt19937& rng) {
  PlacedFrame f;
  f.start = start;
  f.bytes.resize(FrameBufferBytes(decoder, width, height, start.wordPos));
  for (uint8_t& b : f.bytes) b = static_cast<uint8_t>(rng());
  return f;
}

// A valid frame of the decoder's coding, from one of the coding's encoders
// (the i-th that reads a layout of its own, cycling), on a mixed image.
// Falls back to a hostile frame when no encoder gives the coding.
inline PlacedFrame ValidFrame(const Routine& decoder, int32_t width, int32_t height, CodedCursor start,
                              std::mt19937& rng) {
  std::vector<const Routine*> encoders;
  for (const Routine& e : RoutinesOf(Direction::kEncode)) {
    if (e->coding == decoder->coding) encoders.push_back(&e);
  }
  if (encoders.empty()) return HostileFrame(decoder, width, height, start, rng);
  const Routine& enc = *encoders[rng() % encoders.size()];
  const Image im = MixedImage(enc->format, width, height, rng);
  PlacedFrame f = HostileFrame(decoder, width, height, start, rng);
  f.bytes.resize(std::max(f.bytes.size(), FrameBufferBytes(enc, width, height, start.wordPos)));
  f.end = start;
  const CodecStatus s = Call(enc, width, height, im.rowBytes, const_cast<uint8_t*>(im.bytes.data()), f.end,
                             f.bytes.data(), nullptr, static_cast<int32_t>(rng() % 3));
  f.valid = Succeeded(s);
  f.bytes.resize(FrameBufferBytes(decoder, width, height, start.wordPos));
  return f;
}

}  // namespace vorel::test
