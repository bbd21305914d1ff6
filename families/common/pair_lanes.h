// The SSE2 pieces the vector routines of the Y'CbCr 4:2:2 codings share at
// either precision (families/ycbcr8_422/vector.h, families/ycbcr10_422/vector.h):
// the pairs' byte orders of the native layouts, and the luma and chroma of
// an alpha coding's six codes a pair, which the bands of layouts without
// alpha take.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstdint>

#include "core/byte_moves.h"
#include "core/pixel_formats.h"
#include "core/unit_rows.h"
#include "families/common/pair_rows.h"

namespace vorel::pairs {

// Lane masks and the byte orders of the native layouts.
inline __m128i Bytes4(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return _mm_set1_epi32(static_cast<int>(b0 | (b1 << 8) | (b2 << 16) | (static_cast<uint32_t>(b3) << 24)));
}

// Four pairs from slot order (Y0 Cb Y1 Cr) into the layout at `at`.
template <PixelFormat F>
[[gnu::always_inline]] inline __m128i ToLayout(__m128i v) {
  constexpr SamplePlaces at = kFormatInfo<F>.places;
  if constexpr (at.y == 0 && at.cb == 1 && at.y1 == 2 && at.cr == 3) {
    return v;  // "yuvs"
  } else if constexpr (at.y == 1 && at.cb == 0 && at.y1 == 3 && at.cr == 2) {
    // "2vuy": the bytes of each 16-bit lane swapped.
    return sse::SwapBytes16(v);
  } else {
    static_assert(at.y == 0 && at.cb == 3 && at.y1 == 2 && at.cr == 1, "a layout of the 4:2:2 pairs");
    // "UYVY": Cb and Cr, the high bytes of the two 16-bit halves, exchanged.
    const __m128i turned = _mm_or_si128(_mm_slli_epi32(v, 16), _mm_srli_epi32(v, 16));
    const __m128i high = Bytes4(0, 0xFF, 0, 0xFF);
    return sse::Select(high, v, turned);
  }
}

// The places of Y0 Cb Y1 Cr among an alpha coding's six codes a pair.
template <class C>
inline constexpr std::array<int, 4> kLumaChromaAt = [] {
  std::array<int, 4> at{};
  for (int j = 0; j < 4; ++j) {
    for (int k = 0; k < C::kSlots; ++k) {
      if (C::kSlot[static_cast<size_t>(k)].sample == kPairSlots<false>[static_cast<size_t>(j)].sample) {
        at[static_cast<size_t>(j)] = k;
      }
    }
  }
  return at;
}();

// The luma and chroma of an alpha coding's pairs, as the bands of layouts
// that keep no alpha take them: the slots of the pairs without alpha, with
// the coding's channels (PairsOnly).
template <class C>
struct LumaChroma {
  using Sample = typename C::Sample;
  static constexpr int kSlots = 4;
  static constexpr std::array<Slot, 4> kSlot = kPairSlots<false>;
  static constexpr std::array<vorel::Channel, kMaxChannels> kChannel = C::kChannel;
};

}  // namespace vorel::pairs
