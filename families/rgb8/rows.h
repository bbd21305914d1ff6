// Coded rows of the 8-bit R'G'B' codings " RGB", " rGB", "ARGB" and "ArGB":
// the R'G'B' pixel rows (families/common/rgb_rows.h) at 8 bits a sample.
// Every sample is predicted from the same sample of the pixel to the left; a
// row's first pixel from 128 in the first row and from the first pixel of
// the row above in the others. Progressive rows after the first predict
// every sample with (3L + 3U - 2UL) >> 2.
#pragma once

#include <array>
#include <cstdint>

#include "core/code_stream.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/unit_rows.h"
#include "families/common/pixel_coding.h"
#include "families/common/rgb_levels.h"
#include "families/common/rgb_rows.h"
#include "tables/code_sets.h"

namespace vorel::rgb8 {

using rgbio::kSampleA;
using rgbio::kSampleB;
using rgbio::kSampleG;
using rgbio::kSampleR;

using pixels::kA;
using pixels::kB;
using pixels::kG;
using pixels::kR;

inline constexpr int kChroma = pixels::kRgbChroma;
inline constexpr int kLuma = pixels::kRgbLuma;

// The family's traits of the one-pixel coding.
struct RgbTraits : pixels::RgbPixelTraits<pixels::Bytes444> {
  // Progressive rows append through the tested word stores (measured faster).
  static constexpr bool TestedStores(bool progressive) { return progressive; }
  static constexpr CodingFormat Code(bool alpha, bool progressive) {
    return alpha ? (progressive ? cf::kRGBA8bfp : cf::kRGBA8bfi) : (progressive ? cf::kRGB8bfp : cf::kRGB8bfi);
  }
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
