// The SSE2 rebuilding of the Y'CbCr 4:4:4 rows, the vector routines'
// (families/ycbcr8_444/vector.h, families/ycbcr10_444/vector.h) and the
// converting writers' (families/common/ycc444_targets.h): four pixels at a
// time beside the prefix decoding of the units after them (the 10-bit
// samples by the chains of families/common/word_chains.h); 8-bit samples a
// pixel a 32-bit lane in the byte order of its groups:
// - rows predicted from the left are running sums in each channel: prefix
//   sums over the packed codes, moved to the groups and added to the last
//   pixel before them;
// - rows predicted from above chain each pixel to the one before through
//   (3L + 3U - 2UL) >> 2 on every channel at once. With 3U - 2UL - 3 + 4r =
//   4q + s (0 <= s <= 3), computed ahead for four pixels in 16-bit lanes,
//   the chain is L' = avg(L, avg(L, s)) + q in bytes, where avg rounds up:
//   avg(L, avg(L, s)) = (3L + s + 3) >> 2 exactly, so the new sample is
//   (3L + 3U - 2UL + 4r) >> 2 modulo 256.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstdint>
#include <type_traits>

#include "core/byte_moves.h"
#include "core/codec.h"
#include "core/unit_rows.h"
#include "families/common/word_chains.h"
#include "families/common/ycc444_rows.h"

namespace vorel::ycc444 {

// A coding's pixels in a layout L of 4-byte groups: which code lands where,
// and the group of one pixel as a 32-bit word.
template <class C, class L>
struct PixelLanes {
  static_assert(L::kStride == 4 && C::kPixels == 1 && sizeof(typename C::Sample) == 1);
  static_assert(C::kSlots == 3 || C::kSlots == 4);

  // Codes of two pixels (kSlots bytes each) to their two groups.
  static constexpr sse::ByteSources kCodesToGroups = [] {
    sse::ByteSources from{-1, -1, -1, -1, -1, -1, -1, -1};
    for (int u = 0; u < 2; ++u) {
      for (int j = 0; j < C::kSlots; ++j) {
        const int p = SlotPos<C, L>(j);
        if (p >= 0) from[static_cast<size_t>(4 * u + p)] = static_cast<int8_t>(u * C::kSlots + j);
      }
    }
    return from;
  }();

  // The group of a pixel whose channels hold `v`, with `fill` at the fill place.
  static uint32_t Word(const std::array<int32_t, kMaxChannels>& v, uint8_t fill) {
    uint32_t w = 0;
    if constexpr (L::kFill >= 0) w = uint32_t{fill} << (8 * L::kFill);
    for (int j = 0; j < C::kSlots; ++j) {
      const int p = SlotPos<C, L>(j);
      if (p >= 0) w |= (static_cast<uint32_t>(v[C::kSlot[static_cast<size_t>(j)].channel]) & 0xFFu) << (8 * p);
    }
    return w;
  }
  // The channels the layout keeps, from a group.
  static void Channels(uint32_t w, std::array<int32_t, kMaxChannels>& v) {
    for (int j = 0; j < C::kSlots; ++j) {
      const int p = SlotPos<C, L>(j);
      if (p >= 0) v[C::kSlot[static_cast<size_t>(j)].channel] = static_cast<int32_t>((w >> (8 * p)) & 0xFFu);
    }
  }
};

// Packed codes of four pixels as the groups place them (0 where a group
// keeps no channel).
template <class C, class L>
[[gnu::always_inline]] inline __m128i CodesInGroups(__m128i packed) {
  if constexpr (C::kSlots == 3) packed = _mm_unpacklo_epi64(packed, _mm_srli_si128(packed, 6));
  return sse::MoveBytes<PixelLanes<C, L>::kCodesToGroups>(packed);
}

// The planar chain of a row predicted from above, four pixels at a time in
// lane 0 of a register; the pixels above and above-left are read from the
// groups before the groups are rebuilt over them.
template <class C, class L>
struct AboveChain {
  using P = PixelLanes<C, L>;
  static constexpr int kUnits = 4;
  __m128i left;
  __m128i upLeftCarry;  // lane 0: the pixel above the last one rebuilt

  AboveChain(const RowPrediction& st, uint8_t fill)
      : left(_mm_cvtsi32_si128(static_cast<int>(P::Word(st.left, fill)))),
        upLeftCarry(_mm_cvtsi32_si128(static_cast<int>(P::Word(st.ul, fill)))) {}

  // Pixels 0 .. 3 of g from their packed codes.
  template <class Code>
  [[gnu::always_inline]] inline void Step(const Code* codes, uint8_t* g) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i three = _mm_set1_epi16(3);
    const __m128i low = _mm_set1_epi16(0xFF);
    // 3U - 2UL - 3 = U + 2 (U - UL) - 3, in 16-bit lanes.
    const auto off = [&](__m128i u, __m128i ul) VOREL_INLINE {
      const __m128i d = _mm_sub_epi16(u, ul);
      return _mm_sub_epi16(_mm_add_epi16(u, _mm_add_epi16(d, d)), three);
    };
    const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
    const __m128i upLeft = _mm_or_si128(_mm_slli_si128(up, 4), upLeftCarry);
    upLeftCarry = _mm_srli_si128(up, 12);
    const __m128i tlo = off(_mm_unpacklo_epi8(up, zero), _mm_unpacklo_epi8(upLeft, zero));
    const __m128i thi = off(_mm_unpackhi_epi8(up, zero), _mm_unpackhi_epi8(upLeft, zero));
    const __m128i s = _mm_packus_epi16(_mm_and_si128(tlo, three), _mm_and_si128(thi, three));
    __m128i q = _mm_packus_epi16(_mm_and_si128(_mm_srli_epi16(tlo, 2), low), _mm_and_si128(_mm_srli_epi16(thi, 2), low));
    q = _mm_add_epi8(q, CodesInGroups<C, L>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes))));
    __m128i px[4];
    Unroll<4>([&](auto I) VOREL_INLINE {
      constexpr int i = I;
      const __m128i si = _mm_srli_si128(s, 4 * i);
      const __m128i qi = _mm_srli_si128(q, 4 * i);
      left = _mm_add_epi8(_mm_avg_epu8(left, _mm_avg_epu8(left, si)), qi);
      px[i] = left;
    });
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g),
                     _mm_unpacklo_epi64(_mm_unpacklo_epi32(px[0], px[1]), _mm_unpacklo_epi32(px[2], px[3])));
  }

  void State(RowPrediction& st) const {
    P::Channels(static_cast<uint32_t>(_mm_cvtsi128_si32(left)), st.left);
    P::Channels(static_cast<uint32_t>(_mm_cvtsi128_si32(upLeftCarry)), st.ul);
  }
};

// The running sums of a row predicted from the left, four pixels at a time:
// prefix sums over the packed codes, moved to the groups, plus the last
// pixel before them (carried in every lane, with the fill at its place,
// where the codes in groups hold 0).
template <class C, class L>
struct LeftChain {
  using P = PixelLanes<C, L>;
  static constexpr int kUnits = 4;
  __m128i carry;

  LeftChain(const RowPrediction& st, uint8_t fill) : carry(sse::Repeat32(P::Word(st.left, fill))) {}

  template <class Code>
  [[gnu::always_inline]] inline void Step(const Code* codes, uint8_t* g) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes));
    v = _mm_add_epi8(v, _mm_slli_si128(v, C::kSlots));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 2 * C::kSlots));
    const __m128i x = _mm_add_epi8(CodesInGroups<C, L>(v), carry);
    carry = _mm_shuffle_epi32(x, 0xFF);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g), x);
  }

  void State(RowPrediction& st) const { P::Channels(static_cast<uint32_t>(_mm_cvtsi128_si32(carry)), st.left); }
};

// The rebuilding of the vector targets and the converting writers (see
// BlockRebuild in core/codec.h): four pixels a step, a chunk behind the
// decoding, in bytes or in 16-bit lanes by the coding's samples.
struct PixelRebuild {
  template <class C, class L, bool kAbove>
  using RowRebuild =
      BlockRebuild<C, L, kAbove,
                   std::conditional_t<(C::kBits <= 8), std::conditional_t<kAbove, AboveChain<C, L>, LeftChain<C, L>>,
                                      std::conditional_t<kAbove, pixels::AboveWords<C, L>, pixels::LeftWords<C, L>>>>;
};

}  // namespace vorel::ycc444
