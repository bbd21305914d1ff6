// How a Y'CbCr coding holds its samples, for the pixel readers and writers
// that families with such codings share.
//
// A convention gives the samples' precision and luma scale: the 8-bit
// codings work on the 219 scale, the 10-bit ones on the 876 scale. The
// 8-bit video-range codings hold luma 16..235 and alpha 16..235 (as
// "v408"); the 8-bit zero-based codings hold luma 0..219 and full-range
// alpha 0..255 (as "r408"); chroma is 16..240 around 128 in both. The 10-bit
// codings hold luma and alpha 64..940, chroma 64..960 around 512. A reader
// or writer of a layout takes the convention as a template argument and
// converts between the layout's own ranges and the coding's.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/colour.h"
#include "core/float_samples.h"
#include "core/pixel_formats.h"
#include "core/pixel_io.h"

namespace vorel::ycc {

struct Convention {
  int bits;            // sample precision: 8 or 10
  int scale;           // luma scale of the colour conversions: 219 or 876
  Luma luma;           // kVideo: black at 16 << (bits - 8); kZeroBased: black 0
  bool fullAlpha;      // alpha 0 .. 2^bits - 1 rather than video-range alpha
  FloatCoding floats;  // how "r4fl" values map to the samples

  constexpr int32_t MaxSample() const { return (int32_t{1} << bits) - 1; }
  // The coding kind whose working precisions the layouts give for it.
  constexpr CodingKind Kind() const { return bits == 10 ? CodingKind::kYCbCr10 : CodingKind::kYCbCr8; }
};

inline constexpr Convention kVideo{8, 219, Luma::kVideo, false, FloatCoding::kYCbCr8v};
inline constexpr Convention kZeroBased{8, 219, Luma::kZeroBased, true, FloatCoding::kYCbCr8u};
inline constexpr Convention kVideo10{10, 876, Luma::kVideo, false, FloatCoding::kYCbCr10};

// The type that holds one sample of a convention.
template <Convention C>
using SampleOf = std::conditional_t<C.bits <= 8, uint8_t, uint16_t>;

// A coding sample from a converted value. Video-range R'G'B' beyond its
// nominal range and the chroma filter at the top of its range give values
// outside the samples' range; they are clamped, never wrapped, and since
// every use of a sample (coded row, raw row, prediction) reads it through
// the same reader, all of them see the same clamped value.
template <Convention C>
constexpr SampleOf<C> SampleAt(int32_t v) {
  return static_cast<SampleOf<C>>(pix::Clamp(v, 0, C.MaxSample()));
}

// One converted pixel; chroma may still be at a reader's wider precision.
struct PixelSamples {
  int32_t y, cb, cr, a;
};

}  // namespace vorel::ycc
