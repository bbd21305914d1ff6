// The SSE2 chains of the one-pixel codings over 16-bit samples (the 10-bit
// Y'CbCr 4:4:4 and R'G'B' rows; families/common/ycc444_chains.h rebuilds
// the 8-bit ones): a pixel's four samples in four 16-bit lanes, two pixels
// a register, in the places of its group. Sums and predictions run in the
// lanes and are masked to the samples' bits where they are stored: a lane
// wraps modulo 65536, a multiple of the samples' range, so the masked sum
// is the sample the scalar sums give. The planar prediction's
// 3L + 3U - 2UL lies in [-2046, 6138] for 10-bit samples and is shifted
// arithmetically, as the scalar prediction rounds down.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstdint>

#include "core/byte_moves.h"
#include "core/unit_rows.h"

namespace vorel::pixels {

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

}  // namespace vorel::pixels
