// Coded rows of the 8-bit Y'CbCr 4:2:2 codings "BYRy", "BYRY", "C82i" and "C82p".
//
// A unit is a pixel pair: Y0, Cb, Y1, Cr, and with alpha A0, Y0, Cb, A1, Y1,
// Cr. Luma is coded with column 0, chroma and alpha with column 1. Interlaced
// rows predict from the left; "BYRy" starts each row from the first pair of
// the row above, "C82i" from fixed values. Progressive rows after the first
// predict luma and alpha with (3L + 3U - 2UL) >> 2 and chroma with
// U + ((L - UL) >> 1).
//
// The signed-chroma codings ("Ybyr", "YbYr") are these rows with another
// `Convention`: their code sets, start values and two's-complement chroma in
// the predictions.
#pragma once

#include <array>
#include <cstdint>

#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/unit_rows.h"
#include "tables/code_sets.h"

namespace vorel::ycc422 {

enum Channel422 : uint8_t { kY = 0, kCb = 1, kCr = 2, kA = 3 };
// The samples of a pair, as layouts place them.
enum PairSample : uint8_t { kY0 = 0, kCbS = 1, kY1 = 2, kCrS = 3, kA0 = 4, kA1 = 5 };

inline constexpr int kLuma = 0;
inline constexpr int kChroma = 1;

// Coded samples of one pair, in coded order.
template <bool kAlpha>
inline constexpr std::array<Slot, kAlpha ? 6 : 4> kPairSlots = [] {
  if constexpr (kAlpha) {
    return std::array<Slot, 6>{{{kA, kChroma, false, kA0},
                                {kY, kLuma, false, kY0},
                                {kCb, kChroma, false, kCbS},
                                {kA, kChroma, false, kA1},
                                {kY, kLuma, false, kY1},
                                {kCr, kChroma, false, kCrS}}};
  } else {
    return std::array<Slot, 4>{
        {{kY, kLuma, false, kY0}, {kCb, kChroma, false, kCbS}, {kY, kLuma, false, kY1}, {kCr, kChroma, false, kCrS}}};
  }
}();

inline int64_t CodingBufferSize(bool alpha, int32_t width, int32_t height) {
  if (width == 0 || height == 0) return 0;
  const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  const uint32_t c = (w + 1) >> 1;
  return alpha ? static_cast<uint32_t>(((h + 7) >> 3) + 6 * c * h + 12 * c + 4)
               : static_cast<uint32_t>(((h + 7) >> 3) + 4 * c * h + 8 * c + 4);
}

// The bound a routine uses: the same formula without wrap-around; a value
// that does not fit 32 bits makes the routine refuse the image.
inline int64_t RoutineBound(bool alpha, int32_t width, int32_t height) {
  const int64_t h = height, c = (static_cast<int64_t>(width) + 1) >> 1;
  return alpha ? ((h + 7) >> 3) + 6 * c * h + 12 * c + 4 : ((h + 7) >> 3) + 4 * c * h + 8 * c + 4;
}

inline uint32_t RowBufferSize(bool alpha, int32_t width) {
  const uint32_t w = static_cast<uint32_t>(width);
  return alpha ? 6 * (w >> 1) + 18 : 4 * (w >> 1) + 12;
}

// The video Y'CbCr codings.
struct VideoConvention {
  static constexpr bool kSignedChroma = false;
  static constexpr std::array<int32_t, kMaxChannels> kStart{125, 128, 128, 125};
  static const CodeSet256& Codes(bool progressive) {
    return progressive ? kYCbCrA8bv4224pCodes : kYCbCrA8bv4224iCodes;
  }
  static const uint64_t* Multi(bool progressive, bool alpha) {
    if (alpha) return progressive ? kYCbCrA8bv4224pMultiCLC.data() : kYCbCrA8bv4224iMultiCLC.data();
    return progressive ? kYCbCrA8bv4224pMultiLC.data() : kYCbCrA8bv4224iMultiLC.data();
  }
  static int64_t RowBufferBytes(bool alpha, int32_t width) { return RowBufferSize(alpha, width); }
  static constexpr CodingFormat Code(bool alpha, bool progressive) {
    return alpha ? (progressive ? cf::kYCbCrA8bv4224p : cf::kYCbCrA8bv4224i)
                 : (progressive ? cf::kYCbCr8bv422p : cf::kYCbCr8bv422i);
  }
};

template <bool kAlpha_, bool kProgressive_, class Convention = VideoConvention>
struct PairCoding {
  // Unit.
  using Sample = uint8_t;
  static constexpr int kBits = 8;
  static constexpr int kPixels = 2;
  static constexpr int kSlots = kAlpha_ ? 6 : 4;
  static constexpr std::array<Slot, kSlots> kSlot = kPairSlots<kAlpha_>;
  static constexpr int kChannels = kAlpha_ ? 4 : 3;
  static constexpr std::array<vorel::Channel, kMaxChannels> kChannel{{{Predictor::kPlanar, false},
                                                                      {Predictor::kGradient, Convention::kSignedChroma},
                                                                      {Predictor::kGradient, Convention::kSignedChroma},
                                                                      {Predictor::kPlanar, false}}};
  static constexpr int kAlphaChannel = kAlpha_ ? kA : -1;
  static constexpr int kGroup = kAlpha_ ? 3 : 2;

  // Coding.
  static constexpr CodingFormat kCoding = Convention::Code(kAlpha_, kProgressive_);
  static constexpr ColourModel kModel = ColourModel::kYCbCr;
  static constexpr bool kAlpha = kAlpha_;
  static constexpr bool kProgressive = kProgressive_;
  static constexpr bool kTestedStores = false;
  static constexpr std::array<int32_t, kMaxChannels> kStart = Convention::kStart;
  static constexpr bool kRowStartFromAbove = !kAlpha_;

  static const CodeSet256& Codes() { return Convention::Codes(kProgressive_); }
  static GroupCodes<CodeSet256, kGroup, UnitFacts<PairCoding>::kGroupColumns> Groups() {
    return {Codes(), Convention::Multi(kProgressive_, kAlpha_)};
  }
  static int64_t Bound(int32_t w, int32_t h) { return RoutineBound(kAlpha_, w, h); }
  static bool TooLong(int64_t words, int32_t width) {
    return kAlpha_ ? 4 * words > 3 * static_cast<int64_t>(width) : words > ((static_cast<int64_t>(width) + 1) >> 1);
  }
  static int64_t RowBufferBytes(bool keepsAlpha, int32_t width) { return Convention::RowBufferBytes(keepsAlpha, width); }
};

// Groups of one pair, by the byte position of each sample (-1: not kept).
template <int kStride_, int kPosY0, int kPosCb, int kPosY1, int kPosCr, int kPosA0 = -1, int kPosA1 = -1>
struct PairLayout
    : GroupLayout<kStride_, std::array<int8_t, kMaxSlots>{kPosY0, kPosCb, kPosY1, kPosCr, kPosA0, kPosA1}> {
  static constexpr int Y0 = kPosY0, Cb = kPosCb, Y1 = kPosY1, Cr = kPosCr, A0 = kPosA0, A1 = kPosA1;
  static constexpr bool kHasAlpha = kPosA0 >= 0;
};

// Groups kept by converting decoders and in the stack chunks: a pair's four
// samples, then (Canonical4A) its two alphas.
using Canonical4 = PairLayout<4, 0, 1, 2, 3>;
using Canonical4A = PairLayout<6, 0, 1, 2, 3, 4, 5>;

// Stores one pair's samples in slot order.
template <bool kAlpha>
[[gnu::always_inline]] inline void PutPair(uint8_t* out, int y0, int cb, int y1, int cr, int a0, int a1) {
  if constexpr (kAlpha) {
    out[0] = static_cast<uint8_t>(a0);
    out[1] = static_cast<uint8_t>(y0);
    out[2] = static_cast<uint8_t>(cb);
    out[3] = static_cast<uint8_t>(a1);
    out[4] = static_cast<uint8_t>(y1);
    out[5] = static_cast<uint8_t>(cr);
  } else {
    (void)a0;
    (void)a1;
    out[0] = static_cast<uint8_t>(y0);
    out[1] = static_cast<uint8_t>(cb);
    out[2] = static_cast<uint8_t>(y1);
    out[3] = static_cast<uint8_t>(cr);
  }
}

}  // namespace vorel::ycc422
