// Coded rows of the 8-bit Y'CbCr 4:4:4 codings: " yBR", " YBR", "AyBR",
// "AYBR" (video range, as "v408") and " ybR", " YbR", "AybR", "AYbR"
// (zero-based luma and full-range alpha, as "r408").
//
// A unit is one pixel: Y', Cb, Cr, and with alpha A, Y', Cb, Cr. Luma is
// coded with column 1 of the 4:4:4 code sets, chroma and alpha with column
// 0. Interlaced rows predict from the left, each row after the first
// starting from the first pixel of the row above; progressive rows after the
// first predict every channel with (3L + 3U - 2UL) >> 2. A row stays coded
// while it completes at most 3/4 of a word a pixel (a word a pixel with
// alpha); otherwise it is stored raw, 8 bits a sample.
#pragma once

#include <array>
#include <cstdint>

#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/unit_rows.h"
#include "families/common/pixel_coding.h"
#include "families/common/ycc444_rows.h"
#include "families/common/ycbcr_convention.h"
#include "tables/code_sets.h"

namespace vorel::ycc444_8 {

// The family's traits of the one-pixel coding, in either sample
// convention: start values, coding formats and what the pixel readers and
// writers convert to and from.
template <class Conv>
struct YccTraits : ycc444::YccPixelTraits<pixels::Bytes444>, Conv {
  static const CodeSet256& Codes(bool progressive) {
    return progressive ? kYCbCrA8bv4444pCodes : kYCbCrA8bv4444iCodes;
  }
  static const uint64_t* Multi(bool alpha, bool progressive) {
    if (alpha) return progressive ? kYCbCrA8bv4444pMultiCLCC.data() : kYCbCrA8bv4444iMultiCLCC.data();
    return progressive ? kYCbCrA8bv4444pMultiLCC.data() : kYCbCrA8bv4444iMultiLCC.data();
  }
};

struct VideoSamples {
  static constexpr ycc::Convention kSamples = ycc::kVideo;
  static constexpr std::array<int32_t, kMaxChannels> Start(bool) { return {125, 128, 128, 125}; }
  static constexpr CodingFormat Code(bool alpha, bool progressive) {
    return alpha ? (progressive ? cf::kYCbCrA8bv4444p : cf::kYCbCrA8bv4444i)
                 : (progressive ? cf::kYCbCr8bv444p : cf::kYCbCr8bv444i);
  }
};
struct ZeroBasedSamples {
  static constexpr ycc::Convention kSamples = ycc::kZeroBased;
  // Alpha starts from 128 in the progressive coding, 110 in the interlaced one.
  static constexpr std::array<int32_t, kMaxChannels> Start(bool progressive) {
    return {110, 128, 128, progressive ? 128 : 110};
  }
  static constexpr CodingFormat Code(bool alpha, bool progressive) {
    return alpha ? (progressive ? cf::kYCbCrA8bu4444p : cf::kYCbCrA8bu4444i)
                 : (progressive ? cf::kYCbCr8bu444p : cf::kYCbCr8bu444i);
  }
};

using pixels::CodingBufferSize;
using pixels::RowBufferSize;

template <bool kAlpha, bool kProgressive, class Samples>
using PixelCoding = pixels::PixelCoding<kAlpha, kProgressive, YccTraits<Samples>>;
template <bool kAlpha, bool kProgressive>
using VideoCoding = PixelCoding<kAlpha, kProgressive, VideoSamples>;
template <bool kAlpha, bool kProgressive>
using ZeroBasedCoding = PixelCoding<kAlpha, kProgressive, ZeroBasedSamples>;

}  // namespace vorel::ycc444_8
