// Coded rows of every Y'CbCr 4:2:2 coding, at any sample precision.
//
// A unit is a pixel pair: Y0, Cb, Y1, Cr, and with alpha A0, Y0, Cb, A1, Y1,
// Cr. Luma is coded with column 0, chroma and alpha with column 1. Interlaced
// rows predict each sample from its channel's sample to the left; progressive
// rows after the first predict luma and alpha with (3L + 3U - 2UL) >> 2 and
// chroma with U + ((L - UL) >> 1).
//
// What differs between the codings is their `Convention`: the samples'
// precision, code sets and multi-code tables, start values, whether chroma
// is two's complement in the predictions, where an interlaced row starts,
// the coded-size bound, the raw-row rule and the row buffer:
//
//   struct Convention {
//     using Sample = ...;  static constexpr int kBits;  using Set = ...;
//     static constexpr bool kSignedChroma;
//     static constexpr std::array<int32_t, kMaxChannels> kStart;
//     static constexpr bool RowStartFromAbove(bool alpha);
//     static const Set& Codes(bool progressive);
//     static const uint64_t* Multi(bool progressive, bool alpha);
//     static int64_t Bound(bool alpha, int32_t width, int32_t height);
//     static bool TooLong(bool alpha, int64_t words, int32_t width);
//     static int64_t RowBufferBytes(bool keepsAlpha, int32_t width);
//     static constexpr CodingFormat Code(bool alpha, bool progressive);
//   };
#pragma once

#include <array>
#include <cstdint>

#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/unit_rows.h"
#include "tables/code_sets.h"

namespace vorel::pairs {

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

template <bool kAlpha_, bool kProgressive_, class Convention>
struct PairCoding {
  // Unit.
  using Sample = typename Convention::Sample;
  static constexpr int kBits = Convention::kBits;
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
  static constexpr bool kRowStartFromAbove = Convention::RowStartFromAbove(kAlpha_);

  using Set = typename Convention::Set;
  static const Set& Codes() { return Convention::Codes(kProgressive_); }
  static GroupCodes<Set, kGroup, UnitFacts<PairCoding>::kGroupColumns> Groups() {
    return {Codes(), Convention::Multi(kProgressive_, kAlpha_)};
  }
  static int64_t Bound(int32_t w, int32_t h) { return Convention::Bound(kAlpha_, w, h); }
  static bool TooLong(int64_t words, int32_t width) { return Convention::TooLong(kAlpha_, words, width); }
  static int64_t RowBufferBytes(bool keepsAlpha, int32_t width) { return Convention::RowBufferBytes(keepsAlpha, width); }
};

// Groups of one pair, by the place of each sample (-1: not kept).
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
template <bool kAlpha, class Sample>
[[gnu::always_inline]] inline void PutPair(Sample* out, int y0, int cb, int y1, int cr, int a0, int a1) {
  if constexpr (kAlpha) {
    out[0] = static_cast<Sample>(a0);
    out[1] = static_cast<Sample>(y0);
    out[2] = static_cast<Sample>(cb);
    out[3] = static_cast<Sample>(a1);
    out[4] = static_cast<Sample>(y1);
    out[5] = static_cast<Sample>(cr);
  } else {
    (void)a0;
    (void)a1;
    out[0] = static_cast<Sample>(y0);
    out[1] = static_cast<Sample>(cb);
    out[2] = static_cast<Sample>(y1);
    out[3] = static_cast<Sample>(cr);
  }
}

}  // namespace vorel::pairs
