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

// Coded samples of one pixel, in coded order.
template <bool kAlpha>
inline constexpr std::array<Slot, kAlpha ? 4 : 3> kPixelSlots = [] {
  constexpr Slot r{kR, kLuma, false, kSampleR};
  constexpr Slot g{kG, kChroma, true, kSampleG};
  constexpr Slot b{kB, kChroma, true, kSampleB};
  if constexpr (kAlpha) {
    return std::array<Slot, 4>{{{kA, kChroma, false, kSampleA}, r, g, b}};
  } else {
    return std::array<Slot, 3>{{r, g, b}};
  }
}();

// Coded-size bound B: a flag bit a row, every row raw, and one row of the
// longest codes. Unsigned 32-bit arithmetic, as the size functions answer.
inline uint32_t CodingBufferSize(bool alpha, int32_t width, int32_t height) {
  if (width == 0 || height == 0) return 0;
  const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  return alpha ? ((h + 7) >> 3) + 4 * w * h + 8 * w + 4 : ((h + 7) >> 3) + 3 * w * h + 6 * w + 4;
}

// The bound a routine uses: the same formula without wrap-around; a value
// that does not fit 32 bits makes the routine refuse the image.
inline int64_t RoutineBound(bool alpha, int32_t width, int32_t height) {
  const int64_t w = width, h = height;
  return alpha ? ((h + 7) >> 3) + 4 * w * h + 8 * w + 4 : ((h + 7) >> 3) + 3 * w * h + 6 * w + 4;
}

// The row buffer of the progressive decoders, with or without alpha.
inline uint32_t RowBufferSize(int32_t width) { return 4 * static_cast<uint32_t>(width) + 12; }

template <bool kAlpha_, bool kProgressive_>
struct PixelCoding {
  // Unit.
  using Sample = uint8_t;
  static constexpr int kBits = 8;
  static constexpr int kPixels = 1;
  static constexpr int kSlots = kAlpha_ ? 4 : 3;
  static constexpr std::array<Slot, kSlots> kSlot = kPixelSlots<kAlpha_>;
  static constexpr int kChannels = kAlpha_ ? 4 : 3;
  static constexpr std::array<vorel::Channel, kMaxChannels> kChannel{
      {{Predictor::kPlanar, false}, {Predictor::kPlanar, false}, {Predictor::kPlanar, false}, {Predictor::kPlanar, false}}};
  static constexpr int kAlphaChannel = kAlpha_ ? kA : -1;
  static constexpr int kGroup = kSlots;  // a whole pixel

  // Coding.
  static constexpr CodingFormat kCoding = kAlpha_ ? (kProgressive_ ? cf::kRGBA8bfp : cf::kRGBA8bfi)
                                                  : (kProgressive_ ? cf::kRGB8bfp : cf::kRGB8bfi);
  static constexpr ColourModel kModel = ColourModel::kRGB;
  static constexpr bool kAlpha = kAlpha_;
  static constexpr bool kProgressive = kProgressive_;
  static constexpr std::array<int32_t, kMaxChannels> kStart{128, 128, 128, 128};
  static constexpr bool kRowStartFromAbove = true;

  static const CodeSet256& Codes() { return kProgressive_ ? kRGBA8bfpCodes : kRGBA8bfiCodes; }
  static const MultiCodeTable<256>& Multi() {
    if constexpr (kAlpha_) {
      return kProgressive_ ? kRGBA8bfpMultiCLCC : kRGBA8bfiMultiCLCC;
    } else {
      return kProgressive_ ? kRGBA8bfpMultiLCC : kRGBA8bfiMultiLCC;
    }
  }
  static GroupCodes<CodeSet256, kGroup, UnitFacts<PixelCoding>::kGroupColumns> Groups() { return {Codes(), Multi()}; }
  static int64_t Bound(int32_t w, int32_t h) { return RoutineBound(kAlpha_, w, h); }
  // A coded row gives way to the raw row when the words it crosses hold
  // more bits than the raw samples: 32 x words > 24 x width without alpha,
  // > 32 x width with alpha.
  static bool TooLong(int64_t words, int32_t width) {
    return kAlpha_ ? words > static_cast<int64_t>(width) : 4 * words > 3 * static_cast<int64_t>(width);
  }
  static int64_t RowBufferBytes(bool, int32_t width) { return 4 * static_cast<int64_t>(width) + 12; }
};

using RGBp = PixelCoding<false, true>;
using RGBi = PixelCoding<false, false>;
using RGBAp = PixelCoding<true, true>;
using RGBAi = PixelCoding<true, false>;

}  // namespace vorel::rgb8
