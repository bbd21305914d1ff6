// The codings whose unit is one pixel of three samples, or four with alpha
// first, at any sample precision: the R'G'B' codings and the Y'CbCr 4:4:4
// ones. They share the unit's shape and the predictors (from the left;
// progressive rows after the first (3L + 3U - 2UL) >> 2 for every channel).
// A family gives its slots, start values, coding formats and code tables,
// and its precision's samples, bound, raw-row rule and row buffer, as a
// small traits class T (Bytes444 holds what the 8-bit codings share):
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
#include "core/unit_rows.h"
#include "tables/code_sets.h"

namespace vorel::pixels {

// The 8-bit codings' coded-size bound B: a flag bit a row, every row raw, and one row of the
// longest codes. Unsigned 32-bit arithmetic, as the size functions answer;
// 0 for a zero width or height.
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

// Row buffer of the 8-bit progressive decoders: a word a pixel and room to
// move it to a 4-byte boundary, with or without alpha.
inline uint32_t RowBufferSize(int32_t width) { return 4 * static_cast<uint32_t>(width) + 12; }

// What the 8-bit codings share: byte samples, the bound and row buffer
// above, interlaced rows after the first starting from the first pixel of
// the row above, and the raw-row rule: a coded row gives way to the raw row
// when the words it crosses hold more bits than the raw samples, 32 x words
// > 24 x width without alpha, > 32 x width with alpha.
struct Bytes444 {
  using Sample = uint8_t;
  static constexpr int kBits = 8;
  using Set = CodeSet256;
  static constexpr bool RowStartFromAbove(bool) { return true; }
  static int64_t Bound(bool alpha, int32_t w, int32_t h) { return RoutineBound(alpha, w, h); }
  static bool TooLong(bool alpha, int64_t words, int32_t width) {
    return alpha ? words > static_cast<int64_t>(width) : 4 * words > 3 * static_cast<int64_t>(width);
  }
  static int64_t RowBufferBytes(int32_t width) { return 4 * static_cast<int64_t>(width) + 12; }
};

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
