// The codings whose unit is one pixel of three samples, or four with alpha
// first, at any sample precision: the R'G'B' codings and the Y'CbCr 4:4:4
// ones. They share the unit's shape and the predictors (from the left;
// progressive rows after the first (3L + 3U - 2UL) >> 2 for every channel).
// A family gives its slots, start values, coding formats and code tables,
// and its precision's samples, bound, raw-row rule and row buffer, as a
// small traits class T (Bytes444 holds what the 8-bit codings share,
// Words444 what the 10-bit ones do, both over PixelSizes):
//
//   using Sample = ...;  static constexpr int kBits;  using Set = ...;
//   static constexpr ColourModel kModel;
//   static constexpr bool TestedStores(bool progressive);
//   template <bool kAlpha> static constexpr std::array<Slot, 3 or 4> kSlots;
//   static constexpr CodingFormat Code(bool alpha, bool progressive);
//   static constexpr std::array<int32_t, kMaxChannels> Start(bool progressive);
//   static constexpr bool RowStartFromAbove(bool progressive);
//   static const Set& Codes(bool progressive);
//   static const uint64_t* Multi(bool alpha, bool progressive);
//   static int64_t Bound(bool alpha, int32_t width, int32_t height);
//   static bool TooLong(bool alpha, int64_t words, int32_t width);
//   static int64_t RowBufferBytes(int32_t width);
#pragma once

#include <array>
#include <cstdint>

#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/routine_registry.h"
#include "core/size32.h"
#include "core/unit_rows.h"
#include "tables/code_sets.h"

namespace vorel::pixels {

// What the sizes of a pixel coding of kBits-bit samples follow from: a raw
// pixel of kRawBits (kBits x 3, or x 4 with alpha) and codes of at most 16
// bits.
//
// Coded-size bound: a flag bit a row, every row raw, and one more row of the
// longest codes, plus 4 bytes: ((kRawBits x w x h + 16 x slots x w + h + 7)
// >> 3) + 4, as the size functions form it in unsigned 32-bit arithmetic
// (core/size32.h): the 8-bit codings byte by byte (((h + 7) >> 3) + 3 x w x
// h + 6 x w + 4, or 4 and 8 with alpha), the others bit by bit; its two
// answers, CodingBufferSize and Bound, are CodedSizeAnswers'.
//
// Raw-row rule: a coded row gives way to the raw row when the words it
// crosses hold more bits than the raw samples, 32 x words > kRawBits x width.
//
// Row buffer of the progressive decoders: four samples a pixel and room to
// move them to a 4-byte boundary, sizeof(Sample) x (4 x width + 12), in the
// same arithmetic: RowBufferSize the answer, RowBufferBytes the routines'.
template <class Sample_, int kBits_>
struct PixelSizes : CodedSizeAnswers<PixelSizes<Sample_, kBits_>> {
  using Sample = Sample_;
  static constexpr int kBits = kBits_;
  static constexpr int Slots(bool alpha) { return alpha ? 4 : 3; }
  static constexpr int RawBits(bool alpha) { return kBits * Slots(alpha); }

  static Size32 CodedSize(bool alpha, int32_t width, int32_t height) {
    const Size32 w = Size32::Of(width), h = Size32::Of(height);
    const auto raw = static_cast<uint32_t>(RawBits(alpha)), slots = static_cast<uint32_t>(Slots(alpha));
    if constexpr (kBits % 8 == 0) {
      return ((h + 7) >> 3) + raw / 8 * w * h + 2 * slots * w + 4;
    } else {
      return ((raw * w * h + 16 * slots * w + h + 7) >> 3) + 4;
    }
  }
  static bool TooLong(bool alpha, int64_t words, int32_t width) {
    return 32 * words > RawBits(alpha) * static_cast<int64_t>(width);
  }
  static Size32 RowSize(int32_t width) {
    return static_cast<uint32_t>(sizeof(Sample)) * (4 * Size32::Of(width) + 12);
  }
  static uint32_t RowBufferSize(int32_t width) { return RowSize(width).Answer(); }
  static int64_t RowBufferBytes(int32_t width) { return RowSize(width).Bytes(); }
};

// What the 8-bit codings share: byte samples, the 256-value code sets, and
// interlaced rows after the first starting from the first pixel of the row
// above.
struct Bytes444 : PixelSizes<uint8_t, 8> {
  using Set = CodeSet256;
  static constexpr bool RowStartFromAbove(bool) { return true; }
};

// What the 10-bit codings share: 16-bit samples of 10 bits, the 1024-value
// code sets, and every interlaced row starting from the start values.
struct Words444 : PixelSizes<uint16_t, 10> {
  using Set = CodeSet1024;
  static constexpr bool RowStartFromAbove(bool) { return false; }
};

// A family's ImageBufferSize over the sizes of its precision P: one row
// buffer for every coding (its CodingBufferSize: CodingBufferSizeOfIndex).
template <class P>
uint32_t ImageBufferSizeOfFlags(uint32_t, int32_t width) {
  return P::RowBufferSize(width);
}

// The 8-bit codings' sizes, as their size functions answer them.
inline uint32_t CodingBufferSize(bool alpha, int32_t width, int32_t height) {
  return Bytes444::CodingBufferSize(alpha, width, height);
}
inline uint32_t RowBufferSize(int32_t width) { return Bytes444::RowBufferSize(width); }

// The unit both scans of a coding share: what its readers take.
template <bool kAlpha_, class T>
struct PixelUnit {
  using Traits = T;
  using Sample = typename T::Sample;
  static constexpr int kBits = T::kBits;
  static constexpr int kPixels = 1;
  static constexpr int kSlots = kAlpha_ ? 4 : 3;
  static constexpr std::array<Slot, kSlots> kSlot = T::template kSlots<kAlpha_>;
  static constexpr int kChannels = kSlots;
  static constexpr std::array<vorel::Channel, kMaxChannels> kChannel{{{Predictor::kPlanar, false},
                                                                      {Predictor::kPlanar, false},
                                                                      {Predictor::kPlanar, false},
                                                                      {Predictor::kPlanar, false}}};
  // Alpha, coded first, is channel 3 in both families.
  static constexpr int kAlphaChannel = kAlpha_ ? 3 : -1;
  static constexpr int kGroup = kSlots;  // a whole pixel
  static constexpr bool kAlpha = kAlpha_;
};

template <bool kAlpha_, bool kProgressive_, class T>
struct PixelCoding : PixelUnit<kAlpha_, T> {
  using Unit = PixelUnit<kAlpha_, T>;
  using Unit::kSlot, Unit::kSlots, Unit::kGroup;

  // Coding.
  static constexpr CodingFormat kCoding = T::Code(kAlpha_, kProgressive_);
  static constexpr ColourModel kModel = T::kModel;
  static constexpr bool kProgressive = kProgressive_;
  static constexpr bool kTestedStores = T::TestedStores(kProgressive_);
  static constexpr std::array<int32_t, kMaxChannels> kStart = T::Start(kProgressive_);
  static constexpr bool kRowStartFromAbove = T::RowStartFromAbove(kProgressive_);

  using Set = typename T::Set;
  static const Set& Codes() { return T::Codes(kProgressive_); }
  static const uint64_t* Multi() { return T::Multi(kAlpha_, kProgressive_); }
  static GroupCodes<Set, kGroup, UnitFacts<PixelCoding>::kGroupColumns> Groups() { return {Codes(), Multi()}; }
  static int64_t Bound(int32_t w, int32_t h) { return T::Bound(kAlpha_, w, h); }
  static bool TooLong(int64_t words, int32_t width) { return T::TooLong(kAlpha_, words, width); }
  static int64_t RowBufferBytes(bool, int32_t width) { return T::RowBufferBytes(width); }

  static_assert(kSlot[0].channel == (kAlpha_ ? 3 : kSlot[0].channel), "alpha is channel 3, coded first");
};

}  // namespace vorel::pixels
