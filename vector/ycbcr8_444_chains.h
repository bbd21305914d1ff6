// The SSE2 rebuilding of the Y'CbCr 4:4:4 rows, the vector routines'
// (vector/ycbcr8_444_sse.h, vector/ycbcr10_444_sse.h) and the converting
// writers' (families/ycbcr8_444/targets.h): four pixels at a time beside the
// prefix decoding of the units after them; 8-bit samples a pixel a 32-bit
// lane in the byte order of its groups:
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
#include "families/ycbcr8_444/rows.h"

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

// ---------------------------------------------------------------------------
// The same chains over 16-bit samples (the 10-bit codings): a pixel's four
// samples in four 16-bit lanes, two pixels a register, in the places of its
// group. Sums and predictions run in the lanes and are masked to the
// samples' bits where they are stored: a lane wraps modulo 65536, a
// multiple of the samples' range, so the masked sum is the sample the
// scalar sums give. The planar prediction's 3L + 3U - 2UL lies in
// [-2046, 6138] for 10-bit samples and is shifted arithmetically, as the
// scalar prediction rounds down.

// A coding's pixels in a layout L of 4-sample groups of 16-bit samples.
template <class C, class L>
struct PixelWordLanes {
  static_assert(L::kStride == 4 && C::kPixels == 1 && sizeof(typename C::Sample) == 2 && L::kFill < 0);
  static_assert(C::kSlots == 3 || C::kSlots == 4);
  static_assert(6 * ((1 << C::kBits) - 1) <= 32767, "the planar sums fit 16-bit lanes");

  // The slot whose code lands in each place of a group (0 where none does).
  static constexpr int SlotAt(int p) {
    for (int j = 0; j < C::kSlots; ++j) {
      if (SlotPos<C, L>(j) == p) return j;
    }
    return 0;
  }
  static constexpr int kToGroups = SlotAt(0) | SlotAt(1) << 2 | SlotAt(2) << 4 | SlotAt(3) << 6;
  static constexpr uint16_t KeepAt(int p) {
    for (int j = 0; j < C::kSlots; ++j) {
      if (SlotPos<C, L>(j) == p) return static_cast<uint16_t>((1u << C::kBits) - 1u);
    }
    return 0;
  }
  // The samples' mask in the places the group keeps, 0 elsewhere.
  static __m128i Keep() {
    const auto k = [](int p) { return static_cast<int16_t>(KeepAt(p)); };
    return _mm_setr_epi16(k(0), k(1), k(2), k(3), k(0), k(1), k(2), k(3));
  }

  // The codes of pixels 0 and 1 at p in slot order, four lanes a pixel (for
  // three slots the fourth lane holds the next code, which no place takes).
  [[gnu::always_inline]] static inline __m128i TwoPixels(const uint16_t* p) {
    if constexpr (C::kSlots == 4) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else {
      return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 3)));
    }
  }
  // The same codes in the places of their groups.
  [[gnu::always_inline]] static inline __m128i CodesInGroups(const uint16_t* p) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(TwoPixels(p), kToGroups), kToGroups);
  }

  // A pixel whose channels hold `v`, in the low four lanes.
  static __m128i Word(const std::array<int32_t, kMaxChannels>& v) {
    alignas(16) uint16_t w[8] = {};
    for (int j = 0; j < C::kSlots; ++j) {
      const int p = SlotPos<C, L>(j);
      if (p >= 0) w[p] = static_cast<uint16_t>(v[C::kSlot[static_cast<size_t>(j)].channel] & ((1 << C::kBits) - 1));
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(w));
  }
  // The channels the layout keeps, from the low four lanes.
  static void Channels(__m128i x, std::array<int32_t, kMaxChannels>& v) {
    alignas(16) uint16_t w[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(w), x);
    for (int j = 0; j < C::kSlots; ++j) {
      const int p = SlotPos<C, L>(j);
      if (p >= 0) v[C::kSlot[static_cast<size_t>(j)].channel] = w[p] & ((1 << C::kBits) - 1);
    }
  }
};

// The running sums of a row predicted from the left, four pixels a step:
// the codes of two pixels a register summed with the first's moved up,
// then the pixel before them added, carried in both halves. P places two
// pixels' codes in their lanes (CodesInGroups) and a pixel's samples (Word,
// Channels); the 10-bit R'G'B' rows take it with lanes of their own.
template <class C, class L, class P = PixelWordLanes<C, L>>
struct LeftWords {
  static constexpr int kUnits = 4;
  __m128i carry;

  LeftWords(const RowPrediction& st, uint16_t) : carry(_mm_unpacklo_epi64(P::Word(st.left), P::Word(st.left))) {}

  [[gnu::always_inline]] inline void Step(const uint16_t* codes, uint16_t* g) {
    const __m128i keep = P::Keep();
    __m128i a = P::CodesInGroups(codes), b = P::CodesInGroups(codes + 2 * C::kSlots);
    a = _mm_add_epi16(_mm_add_epi16(a, _mm_slli_si128(a, 8)), carry);
    b = _mm_add_epi16(_mm_add_epi16(b, _mm_slli_si128(b, 8)), _mm_shuffle_epi32(a, 0xEE));
    carry = _mm_shuffle_epi32(b, 0xEE);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g), _mm_and_si128(a, keep));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g + 8), _mm_and_si128(b, keep));
  }

  void State(RowPrediction& st) const { P::Channels(carry, st.left); }
};

// The planar chain of a row predicted from above, a pixel at a time in the
// low four lanes: 3U - 2UL for four pixels ahead, then each pixel
// ((3L + (3U - 2UL)) >> 2) + r, masked. The pixels above and above-left are
// read from the groups before the groups are rebuilt over them.
template <class C, class L>
struct AboveWords {
  using P = PixelWordLanes<C, L>;
  static constexpr int kUnits = 4;
  __m128i left;
  __m128i upLeftCarry;  // low lanes: the pixel above the last one rebuilt

  AboveWords(const RowPrediction& st, uint16_t) : left(P::Word(st.left)), upLeftCarry(P::Word(st.ul)) {}

  [[gnu::always_inline]] inline void Step(const uint16_t* codes, uint16_t* g) {
    const __m128i keep = P::Keep();
    const __m128i up0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
    const __m128i up1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + 8));
    const __m128i ul0 = _mm_or_si128(_mm_slli_si128(up0, 8), upLeftCarry);
    const __m128i ul1 = _mm_unpacklo_epi64(_mm_srli_si128(up0, 8), up1);
    upLeftCarry = _mm_srli_si128(up1, 8);
    // 3U - 2UL = U + 2 (U - UL).
    const auto off = [](__m128i u, __m128i ul) VOREL_INLINE {
      const __m128i d = _mm_sub_epi16(u, ul);
      return _mm_add_epi16(u, _mm_add_epi16(d, d));
    };
    const __m128i t0 = off(up0, ul0), t1 = off(up1, ul1);
    const __m128i r0 = P::CodesInGroups(codes), r1 = P::CodesInGroups(codes + 2 * C::kSlots);
    const auto next = [&](__m128i t, __m128i r) VOREL_INLINE {
      const __m128i three = _mm_add_epi16(left, _mm_add_epi16(left, left));
      left = _mm_and_si128(_mm_add_epi16(_mm_srai_epi16(_mm_add_epi16(three, t), 2), r), keep);
      return left;
    };
    const __m128i p0 = next(t0, r0);
    const __m128i p1 = next(_mm_srli_si128(t0, 8), _mm_srli_si128(r0, 8));
    const __m128i p2 = next(t1, r1);
    const __m128i p3 = next(_mm_srli_si128(t1, 8), _mm_srli_si128(r1, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g), _mm_unpacklo_epi64(p0, p1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g + 8), _mm_unpacklo_epi64(p2, p3));
  }

  void State(RowPrediction& st) const {
    P::Channels(left, st.left);
    P::Channels(upLeftCarry, st.ul);
  }
};

// The rebuilding of the vector targets and the converting writers (see
// BlockRebuild in core/codec.h): four pixels a step, a chunk behind the
// decoding, in bytes or in 16-bit lanes by the coding's samples.
struct PixelRebuild {
  template <class C, class L, bool kAbove>
  using RowRebuild =
      BlockRebuild<C, L, kAbove,
                   std::conditional_t<(C::kBits <= 8), std::conditional_t<kAbove, AboveChain<C, L>, LeftChain<C, L>>,
                                      std::conditional_t<kAbove, AboveWords<C, L>, LeftWords<C, L>>>>;
};

}  // namespace vorel::ycc444
