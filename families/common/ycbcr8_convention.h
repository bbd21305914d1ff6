// How an 8-bit Y'CbCr coding holds its samples, for the pixel readers and
// writers that families with such codings share.
//
// The video-range codings hold luma 16..235 and alpha 16..235 (as "v408");
// the zero-based codings hold luma 0..219 and full-range alpha 0..255 (as
// "r408"). Chroma is 16..240 around 128 in both. A reader or writer of a
// layout takes the convention as a template argument and converts between
// the layout's own ranges and the coding's.
#pragma once

#include <cstdint>

#include "core/colour.h"
#include "core/float_samples.h"
#include "core/pixel_io.h"

namespace vorel::ycc8 {

struct Convention {
  Luma luma;           // kVideo: 16..235; kZeroBased: 0..219
  bool fullAlpha;      // alpha 0..255 rather than 16..235
  FloatCoding floats;  // how "r4fl" values map to the samples
};

inline constexpr Convention kVideo{Luma::kVideo, false, FloatCoding::kYCbCr8v};
inline constexpr Convention kZeroBased{Luma::kZeroBased, true, FloatCoding::kYCbCr8u};

// A coding sample from a converted value. Video-range R'G'B' beyond its
// nominal range and the 10-bit chroma filter at the top of its range give
// values outside 0..255; they are clamped, never wrapped, and since every
// use of a sample (coded row, raw row, prediction) reads it through the same
// reader, all of them see the same clamped value.
constexpr uint8_t Sample8(int32_t v) { return static_cast<uint8_t>(pix::Clamp(v, 0, 255)); }

// One converted pixel; chroma may still be at a reader's wider precision.
struct PixelSamples {
  int32_t y, cb, cr, a;
};

}  // namespace vorel::ycc8
