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
#include "families/common/ycbcr8_convention.h"
#include "tables/code_sets.h"

namespace vorel::ycc444 {

enum Channel444 : uint8_t { kY = 0, kCb = 1, kCr = 2, kA = 3 };
// The samples of a pixel, as layouts place them.
enum PixelSample : uint8_t { kYS = 0, kCbS = 1, kCrS = 2, kAS = 3 };

inline constexpr int kChroma = 0;
inline constexpr int kLuma = 1;

// Coded samples of one pixel, in coded order.
template <bool kAlpha>
inline constexpr std::array<Slot, kAlpha ? 4 : 3> kPixelSlots = [] {
  if constexpr (kAlpha) {
    return std::array<Slot, 4>{
        {{kA, kChroma, false, kAS}, {kY, kLuma, false, kYS}, {kCb, kChroma, false, kCbS}, {kCr, kChroma, false, kCrS}}};
  } else {
    return std::array<Slot, 3>{{{kY, kLuma, false, kYS}, {kCb, kChroma, false, kCbS}, {kCr, kChroma, false, kCrS}}};
  }
}();

// Coded-size bound: a flag bit a row, every row raw, and the longest-code
// room of one row. Unsigned 32-bit arithmetic, 0 for a zero width or height.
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

// Row buffer of the progressive decoders: a word a pixel and room to move it
// to a 4-byte boundary, for every coding.
inline uint32_t RowBufferSize(int32_t width) { return 4 * static_cast<uint32_t>(width) + 12; }

// The two sample conventions: start values, coding formats and what the
// pixel readers and writers convert to and from.
struct VideoSamples {
  static constexpr ycc8::Convention kSamples = ycc8::kVideo;
  static constexpr std::array<int32_t, kMaxChannels> Start(bool) { return {125, 128, 128, 125}; }
  static constexpr CodingFormat Code(bool alpha, bool progressive) {
    return alpha ? (progressive ? cf::kYCbCrA8bv4444p : cf::kYCbCrA8bv4444i)
                 : (progressive ? cf::kYCbCr8bv444p : cf::kYCbCr8bv444i);
  }
};
struct ZeroBasedSamples {
  static constexpr ycc8::Convention kSamples = ycc8::kZeroBased;
  // Alpha starts from 128 in the progressive coding, 110 in the interlaced one.
  static constexpr std::array<int32_t, kMaxChannels> Start(bool progressive) {
    return {110, 128, 128, progressive ? 128 : 110};
  }
  static constexpr CodingFormat Code(bool alpha, bool progressive) {
    return alpha ? (progressive ? cf::kYCbCrA8bu4444p : cf::kYCbCrA8bu4444i)
                 : (progressive ? cf::kYCbCr8bu444p : cf::kYCbCr8bu444i);
  }
};

template <bool kAlpha_, bool kProgressive_, class Samples>
struct PixelCoding {
  // Unit.
  using Sample = uint8_t;
  static constexpr int kBits = 8;
  static constexpr int kPixels = 1;
  static constexpr int kSlots = kAlpha_ ? 4 : 3;
  static constexpr std::array<Slot, kSlots> kSlot = kPixelSlots<kAlpha_>;
  static constexpr int kChannels = kAlpha_ ? 4 : 3;
  static constexpr std::array<vorel::Channel, kMaxChannels> kChannel{{{Predictor::kPlanar, false},
                                                                      {Predictor::kPlanar, false},
                                                                      {Predictor::kPlanar, false},
                                                                      {Predictor::kPlanar, false}}};
  static constexpr int kAlphaChannel = kAlpha_ ? kA : -1;
  static constexpr int kGroup = kSlots;

  // Coding.
  static constexpr ycc8::Convention kSamples = Samples::kSamples;
  static constexpr CodingFormat kCoding = Samples::Code(kAlpha_, kProgressive_);
  static constexpr ColourModel kModel = ColourModel::kYCbCr;
  static constexpr bool kAlpha = kAlpha_;
  static constexpr bool kProgressive = kProgressive_;
  static constexpr std::array<int32_t, kMaxChannels> kStart = Samples::Start(kProgressive_);
  static constexpr bool kRowStartFromAbove = true;

  static const CodeSet256& Codes() { return kProgressive_ ? kYCbCrA8bv4444pCodes : kYCbCrA8bv4444iCodes; }
  static const MultiCodeTable<256>& Multi() {
    if constexpr (kAlpha_) {
      return kProgressive_ ? kYCbCrA8bv4444pMultiCLCC : kYCbCrA8bv4444iMultiCLCC;
    } else {
      return kProgressive_ ? kYCbCrA8bv4444pMultiLCC : kYCbCrA8bv4444iMultiLCC;
    }
  }
  static GroupCodes<CodeSet256, kGroup, UnitFacts<PixelCoding>::kGroupColumns> Groups() { return {Codes(), Multi()}; }
  static int64_t Bound(int32_t w, int32_t h) { return RoutineBound(kAlpha_, w, h); }
  // Raw when the coded row completed more words than the threshold allows:
  // 3/4 of a word a pixel, or one with alpha.
  static bool TooLong(int64_t words, int32_t width) {
    return kAlpha_ ? words > static_cast<int64_t>(width) : 4 * words > 3 * static_cast<int64_t>(width);
  }
  static int64_t RowBufferBytes(bool, int32_t width) { return 4 * static_cast<int64_t>(width) + 12; }
};

template <bool kAlpha, bool kProgressive>
using VideoCoding = PixelCoding<kAlpha, kProgressive, VideoSamples>;
template <bool kAlpha, bool kProgressive>
using ZeroBasedCoding = PixelCoding<kAlpha, kProgressive, ZeroBasedSamples>;

// Groups of one pixel, by the byte position of each sample (-1: not kept),
// with the byte that takes the alpha fill (-1: none).
template <int kPosY, int kPosCb, int kPosCr, int kPosA, int kPosFill = -1>
struct PixelLayout : GroupLayout<4, std::array<int8_t, kMaxSlots>{kPosY, kPosCb, kPosCr, kPosA, -1, -1}, kPosFill> {
  static constexpr int Y = kPosY, Cb = kPosCb, Cr = kPosCr, A = kPosA;
};

// Groups kept by the converting decoders, in their stack chunks and kept rows.
template <bool kKeepAlpha>
using CanonicalPixel = PixelLayout<0, 1, 2, kKeepAlpha ? 3 : -1>;

}  // namespace vorel::ycc444
