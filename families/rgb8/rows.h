// Coded rows of the 8-bit R'G'B' codings " RGB", " rGB", "ARGB" and "ArGB".
//
// A unit is one pixel: R', G', B', and with alpha A first. R' is coded with
// column 1 (luma) of the code set, A, G' and B' with column 0; G' codes its
// residual less R's and B' its residual less G's. Every sample is predicted
// from the same sample of the pixel to the left; a row's first pixel from
// 128 in the first row and from the first pixel of the row above in the
// others. Progressive rows after the first predict every sample with
// (3L + 3U - 2UL) >> 2.
#pragma once

#include <array>
#include <cstdint>

#include "core/code_stream.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/unit_rows.h"
#include "families/common/pixel_coding.h"
#include "families/common/rgb_levels.h"
#include "tables/code_sets.h"

namespace vorel::rgb8 {

using rgbio::kSampleA;
using rgbio::kSampleB;
using rgbio::kSampleG;
using rgbio::kSampleR;

// Channels: one per sample.
enum RgbChannel : uint8_t { kR = 0, kG = 1, kB = 2, kA = 3 };

inline constexpr int kChroma = 0;  // code-table column of A, G - R, B - G
inline constexpr int kLuma = 1;    // of R

// The family's traits of the one-pixel coding.
struct RgbTraits : pixels::Bytes444 {
  static constexpr ColourModel kModel = ColourModel::kRGB;
  // Progressive rows append through the tested word stores (measured faster).
  static constexpr bool TestedStores(bool progressive) { return progressive; }
  // Coded samples of one pixel, in coded order.
  template <bool kAlpha>
  static constexpr std::array<Slot, kAlpha ? 4 : 3> kSlots = [] {
    constexpr Slot r{kR, kLuma, false, kSampleR};
    constexpr Slot g{kG, kChroma, true, kSampleG};
    constexpr Slot b{kB, kChroma, true, kSampleB};
    if constexpr (kAlpha) {
      return std::array<Slot, 4>{{{kA, kChroma, false, kSampleA}, r, g, b}};
    } else {
      return std::array<Slot, 3>{{r, g, b}};
    }
  }();
  static constexpr CodingFormat Code(bool alpha, bool progressive) {
    return alpha ? (progressive ? cf::kRGBA8bfp : cf::kRGBA8bfi) : (progressive ? cf::kRGB8bfp : cf::kRGB8bfi);
  }
  static constexpr std::array<int32_t, kMaxChannels> Start(bool) { return {128, 128, 128, 128}; }
  static const CodeSet256& Codes(bool progressive) { return progressive ? kRGBA8bfpCodes : kRGBA8bfiCodes; }
  static const uint64_t* Multi(bool alpha, bool progressive) {
    if (alpha) return progressive ? kRGBA8bfpMultiCLCC.data() : kRGBA8bfiMultiCLCC.data();
    return progressive ? kRGBA8bfpMultiLCC.data() : kRGBA8bfiMultiLCC.data();
  }
};

using pixels::CodingBufferSize;
using pixels::RowBufferSize;

template <bool kAlpha, bool kProgressive>
using PixelCoding = pixels::PixelCoding<kAlpha, kProgressive, RgbTraits>;

using RGBp = PixelCoding<false, true>;
using RGBi = PixelCoding<false, false>;
using RGBAp = PixelCoding<true, true>;
using RGBAi = PixelCoding<true, false>;

}  // namespace vorel::rgb8
