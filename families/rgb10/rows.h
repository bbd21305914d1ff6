// Coded rows of the 10-bit R'G'B' codings "RGBX", "rGBX", "ARGX" and "ArGX":
// the R'G'B' pixel rows (families/common/rgb_rows.h) at 10 bits a sample.
// Every interlaced row, and the first progressive row, starts from 512 in
// every sample; progressive rows after the first predict every sample with
// (3L + 3U - 2UL) >> 2, the first pixel from the pixel above. A row goes raw
// when its coded form takes more words than 30 bits a pixel fill (40 with
// alpha).
#pragma once

#include <array>
#include <cstdint>

#include "core/coding_format.h"
#include "families/common/pixel_coding.h"
#include "families/common/rgb_rows.h"
#include "tables/code_sets.h"

namespace vorel::rgb10 {

// The family's traits of the one-pixel coding.
struct Rgb10Traits : pixels::RgbPixelTraits<pixels::Words444> {
  static constexpr bool TestedStores(bool) { return false; }
  static constexpr CodingFormat Code(bool alpha, bool progressive) {
    return alpha ? (progressive ? cf::kRGBA10bfp : cf::kRGBA10bfi) : (progressive ? cf::kRGB10bfp : cf::kRGB10bfi);
  }
  static const CodeSet1024& Codes(bool progressive) { return progressive ? kRGBA10bfpCodes : kRGBA10bfiCodes; }
  static const uint64_t* Multi(bool alpha, bool progressive) {
    if (alpha) return progressive ? kRGBA10bfpMultiCLCC.data() : kRGBA10bfiMultiCLCC.data();
    return progressive ? kRGBA10bfpMultiLCC.data() : kRGBA10bfiMultiLCC.data();
  }
};

inline uint32_t CodingBufferSize(bool alpha, int32_t width, int32_t height) {
  return Rgb10Traits::CodingBufferSize(alpha, width, height);
}
inline uint32_t RowBufferSize(int32_t width) { return Rgb10Traits::RowBufferSize(width); }

template <bool kAlpha, bool kProgressive>
using PixelCoding = pixels::PixelCoding<kAlpha, kProgressive, Rgb10Traits>;

using RGBp = PixelCoding<false, true>;
using RGBi = PixelCoding<false, false>;
using RGBAp = PixelCoding<true, true>;
using RGBAi = PixelCoding<true, false>;

}  // namespace vorel::rgb10
