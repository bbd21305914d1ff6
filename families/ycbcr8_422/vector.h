// Vector decode routines of the 8-bit Y'CbCr 4:2:2 codings into the native
// layouts "2vuy", "yuvs" and "UYVY", and the steps of the rows from above a
// band at a time (PairBand), which the family's converting decoders and the
// "yuvu" ones take too.
//
// A vector routine runs the frame, prefix decoding, cursor and bounds of its
// scalar twin, and rebuilds the same samples with SSE2: rows from the left
// as running sums, the progressive rows after the first seven at a time
// into the destination rows (RowsFromAbove; the codes of the alpha codings,
// six a pair, in rows of their own), so its pixels, cursor and status are
// the twin's (the tests hold every vector routine to its twin's on valid and
// hostile frames). What differs besides: its own check (the vector
// alignment mask; progressive routines also flag a stride that is not a
// multiple of 16 with 17), and the kept row (the first, and every row where
// the band store cannot be had) placed at the destination's offset within
// 16 bytes. The 16-byte accesses are unaligned ones, so no base
// address, stride or row buffer can make them fault, and none passes a
// row's own bytes.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/byte_moves.h"
#include "core/fourcc.h"
#include "core/codec.h"
#include "core/vector_codec.h"
#include "families/common/pair_lanes.h"
#include "families/ycbcr8_422/formats.h"
#include "core/row_bands.h"

namespace vorel::ycc422_8 {

// The steps of the 4:2:2 rows from above a band at a time (see
// core/row_bands.h), pairs with or without alpha, into groups of layout L
// (every sample kept). The row above a band comes as Above::ToSlots takes
// it to slot order.
//
// Luma is kept scaled by 256 (sse::PlanarNext); under alpha, each luma
// sample rides in the high byte of a lane beside its alpha in the low one,
// [A0 Y0] and [A1 Y1], rebuilt in bytes (sse::PlanarBytes::Rebuild: alpha and
// luma are chains of their own, and the pair costs what one scaled sample
// did). Chroma runs in bytes, Cb and Cr side by side in a lane:
// U + r + floor((L - UL) / 2) is (U + r - 128) + avg(L, ~UL), avg rounding
// up as pavgb does. Signed channels run in the offset domain (the samples
// plus 128, both predictions having weights that sum to one), entered and
// left by flipping the top bit. Raw rows, lane 0 among them, keep their
// samples (the mask of such a lane is zero and its sample is or-ed in).
template <class C, class L, class Above>
struct PairBand {
  static_assert(L::kStride == C::kSlots);
  static constexpr bool kAlpha = C::kSlots == 6;
  static constexpr int kUnitBytes = C::kSlots;
  static constexpr int kWords = kUnitBytes / 2;
  static constexpr bool kSignedLuma = C::kChannel[kY].signedValues;
  static constexpr bool kSignedChroma = C::kChannel[kCb].signedValues;
  static_assert(C::kChannel[kCr].signedValues == kSignedChroma && !(kAlpha && C::kChannel[kA].signedValues));

  // Two planar samples a pair: the last step's, and its above the second
  // (under alpha, [A0 Y0] and [A1 Y1]).
  struct Planar {
    __m128i v0, v1, u1;
  };
  struct Lanes {
    Planar y;
    __m128i c;      // the last step's chroma, Cb in the low byte of a lane, Cr in the high
    __m128i nuc;    // the last step's chroma above, inverted: the next one's above-left
    __m128i keep;   // 0xFF00 in lanes rebuilt, 0 in raw ones
    __m128i keepc;  // 0xFFFF in lanes rebuilt, 0 in raw ones
  };

  static Lanes Begin(__m128i kept) {
    Lanes s;
    s.y = Planar{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    s.c = s.nuc = _mm_setzero_si128();
    s.keepc = kept;
    s.keep = _mm_slli_epi16(kept, 8);
    return s;
  }

  static __m128i AboveToSlots(__m128i v) { return Above::ToSlots(v); }

  // The row above a band as the band takes it, from groups of L (a copy
  // where L is slot order).
  static constexpr bool kSlotOrder = SlotsInOrder<C, L>();
  static void KeepAbove(uint8_t* kept, const uint8_t* groups, int64_t units) {
    if constexpr (kSlotOrder) {
      if (kept != groups) std::memcpy(kept, groups, static_cast<size_t>(units) * kUnitBytes);
    } else {
      for (int64_t k = 0; k < units; ++k) {
        uint8_t unit[kUnitBytes];
        for (int j = 0; j < kUnitBytes; ++j) unit[j] = groups[k * kUnitBytes + SlotPos<C, L>(j)];
        std::memcpy(kept + k * kUnitBytes, unit, kUnitBytes);
      }
    }
  }

  static inline __m128i Words(uint16_t v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }
  // Sets the lanes `lane` of x to those of y.
  static inline __m128i Put(__m128i x, __m128i y, __m128i lane) { return sse::Select(lane, x, y); }

  // A pair's two planar samples from their residuals (scaled, or in bytes
  // under alpha).
  template <bool kStart>
  [[gnu::always_inline]] static inline void PlanarPair(Planar& p, __m128i r0, __m128i r1, __m128i raw0, __m128i raw1,
                                                       __m128i keep, __m128i start) {
    const auto next = [](__m128i left, __m128i u, __m128i ul, __m128i r, __m128i k, __m128i raw) VOREL_INLINE {
      if constexpr (kAlpha) {
        return sse::PlanarBytes::Rebuild(left, u, ul, r, k, raw);
      } else {
        return sse::PlanarNext(left, u, ul, r, k, raw);
      }
    };
    const __m128i u0 = _mm_slli_si128(p.v0, 2);
    __m128i left = p.v1, ul = p.u1;
    if constexpr (kStart) {
      left = Put(left, u0, start);
      ul = Put(ul, u0, start);
    }
    const __m128i v0 = next(left, u0, ul, r0, keep, raw0);
    const __m128i u1 = _mm_slli_si128(p.v1, 2);
    p.v1 = next(v0, u1, u0, r1, keep, raw1);
    p.v0 = v0;
    p.u1 = u1;
  }

  // One step: the words of a pair in slot order in, in the layout out.
  template <bool kStart>
  [[gnu::always_inline]] static inline void PairStep(Lanes& s, __m128i* w, __m128i start) {
    constexpr uint16_t kFlipY = kSignedLuma ? 0x8000 : 0, kFlipC = kSignedChroma ? 0x8080 : 0;
    // Residuals: luma scaled, or under alpha [A Y] as bytes, chroma as
    // bytes; slot order is Y0 Cb Y1 Cr, or A0 Y0 Cb A1 Y1 Cr.
    __m128i ry0, ry1, rc;
    if constexpr (kAlpha) {
      ry0 = w[0];
      ry1 = _mm_or_si128(_mm_srli_epi16(w[1], 8), _mm_slli_epi16(w[2], 8));
      rc = _mm_or_si128(_mm_and_si128(w[1], Words(0x00FF)), _mm_and_si128(w[2], Words(0xFF00)));
    } else {
      ry0 = _mm_slli_epi16(w[0], 8);
      ry1 = _mm_slli_epi16(w[1], 8);
      rc = _mm_or_si128(_mm_srli_epi16(w[0], 8), _mm_and_si128(w[1], Words(0xFF00)));
    }
    const auto raw = [&](__m128i r, uint16_t flip, __m128i keep) VOREL_INLINE {
      return _mm_andnot_si128(keep, _mm_xor_si128(r, Words(flip)));
    };
    const __m128i keepY = kAlpha ? s.keepc : s.keep;
    PlanarPair<kStart>(s.y, ry0, ry1, raw(ry0, kFlipY, keepY), raw(ry1, kFlipY, keepY), keepY, start);
    // Chroma, gradient, in bytes.
    const __m128i uc = _mm_slli_si128(s.c, 2);
    const __m128i nuc = _mm_xor_si128(uc, _mm_set1_epi32(-1));
    __m128i lc = s.c, nulc = s.nuc;
    if constexpr (kStart) {
      lc = Put(lc, uc, start);
      nulc = Put(nulc, nuc, start);
    }
    const __m128i kc = _mm_add_epi8(uc, _mm_xor_si128(rc, Words(0x8080)));
    s.c = _mm_or_si128(_mm_and_si128(_mm_add_epi8(_mm_avg_epu8(lc, nulc), kc), s.keepc), raw(rc, kFlipC, s.keepc));
    s.nuc = nuc;
    // Out in the layout: each byte of a pair as the low or the high byte of
    // its word.
    const __m128i yo0 = _mm_xor_si128(s.y.v0, Words(kFlipY)), yo1 = _mm_xor_si128(s.y.v1, Words(kFlipY));
    const __m128i co = _mm_xor_si128(s.c, Words(kFlipC));
    // A sample held in a lane's high byte (Cr, and luma: scaled, its low
    // byte zero, or under alpha beside its alpha), and one held in its low
    // byte (alpha, Cb).
    const auto fromHigh = [](__m128i v, bool high) VOREL_INLINE {
      return high ? _mm_and_si128(v, Words(0xFF00)) : _mm_srli_epi16(v, 8);
    };
    const auto lumaFromHigh = [&](__m128i v, bool high) VOREL_INLINE {
      return kAlpha || !high ? fromHigh(v, high) : v;
    };
    const auto fromLow = [](__m128i v, bool high) VOREL_INLINE {
      return high ? _mm_slli_epi16(v, 8) : _mm_and_si128(v, Words(0x00FF));
    };
    const auto at = [&](int pos, bool high) VOREL_INLINE {
      if (pos == L::Y0) return lumaFromHigh(yo0, high);
      if (pos == L::Y1) return lumaFromHigh(yo1, high);
      if (kAlpha && pos == L::A0) return fromLow(yo0, high);
      if (kAlpha && pos == L::A1) return fromLow(yo1, high);
      if (pos == L::Cb) return fromLow(co, high);
      return fromHigh(co, high);
    };
    Unroll<kWords>([&](auto J) VOREL_INLINE {
      constexpr int lo = 2 * J, hi = 2 * J + 1;
      if constexpr (kAlpha && lo == L::A0 && hi == L::Y0) {
        w[J] = yo0;
      } else if constexpr (kAlpha && lo == L::A1 && hi == L::Y1) {
        w[J] = yo1;
      } else {
        w[J] = _mm_or_si128(at(lo, false), at(hi, true));
      }
    });
  }

  template <bool kStart, int kFrom, int kTo>
  [[gnu::always_inline]] static inline void Tile(Lanes& s, __m128i* words, int64_t t0) {
    Unroll<kTo - kFrom>([&](auto K) VOREL_INLINE {
      constexpr int k = kFrom + K;
      if constexpr (kStart) {
        PairStep<true>(s, words + k * kWords, sse::LaneMask(t0 + k));
      } else {
        PairStep<false>(s, words + k * kWords, _mm_setzero_si128());
      }
    });
  }
};

// The Y0 Cb Y1 Cr codes of four pairs of six codes at p, in slot order of
// the pairs without alpha. Two pairs come from two 8-byte loads, one at
// their Y0 and one at their Y1: the first pair's Y0 Cb and Y1 Cr are word
// 0 of each, the second's word 3. Nothing past the pairs' 24 bytes is read.
template <class C>
[[gnu::always_inline]] inline __m128i LumaChromaCodes(const uint8_t* p) {
  constexpr std::array<int, 4> at = pairs::kLumaChromaAt<C>;
  static_assert(C::kSlots == 6 && at[1] == at[0] + 1 && at[3] == at[2] + 1, "Y0 Cb and Y1 Cr side by side");
  static_assert(12 + std::max(at[0], at[2]) + 8 <= 4 * 6);
  const auto two = [&](const uint8_t* q) VOREL_INLINE {
    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + at[0])),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + at[2])));
  };
  return _mm_castps_si128(
      _mm_shuffle_ps(_mm_castsi128_ps(two(p)), _mm_castsi128_ps(two(p + 12)), _MM_SHUFFLE(3, 0, 3, 0)));
}

// The steps of Band over the six codes a pair of an alpha coding, of which
// it takes Y0 Cb Y1 Cr (see BandRows in core/row_bands.h).
template <class C, class Band>
struct PairsOnly : Band {
  static constexpr int kCodeBytes = C::kSlots;
  static constexpr std::array<int, 4> kCodeAt = pairs::kLumaChromaAt<C>;
  static constexpr int kCodeReach = 4 * C::kSlots;
  static __m128i Codes(const uint8_t* p) { return LumaChromaCodes<C>(p); }
};

// Native layout written directly; the units of a row rebuilt from their
// codes with SSE2 where the predictions allow: a row predicted from the left
// is a running sum in each channel, four pairs at a time. Stores are
// unaligned and never pass the row's own 4 x pairs bytes.
template <PixelFormat kFormat_>
struct NativeTargetSSE : NativeTarget<kFormat_> {
  using NativeTarget<kFormat_>::NativeTarget;

  // Rows from the left, four pairs a step: running sums of the residuals
  // (Y0 Cb Y1 Cr each), luma stepping one sample (two bytes) back, both
  // chromas a pair (four bytes) back; then the last samples of the pairs
  // before are added. The alpha codings' pairs (A0 Y0 Cb A1 Y1 Cr) give
  // their Y0 Cb and Y1 Cr words (LumaChromaCodes): the layout keeps no
  // alpha, whose samples nothing reads (the row's alpha state stays as it
  // came).
  template <class C>
  struct LeftBlock {
    static_assert((C::kSlots == 4 || C::kSlots == 6) && sizeof(typename C::Sample) == 1);
    static constexpr int kUnits = 4;
    __m128i carry;
    int32_t alpha = 0;

    LeftBlock(const RowPrediction& st, uint8_t)
        : carry(_mm_set1_epi32(static_cast<int>((st.left[kY] & 0xFF) | ((st.left[kCb] & 0xFF) << 8) |
                                                ((st.left[kY] & 0xFF) << 16) |
                                                ((static_cast<uint32_t>(st.left[kCr]) & 0xFF) << 24)))) {
      if constexpr (C::kSlots == 6) alpha = st.left[kA];
    }

    // The Y0 Cb Y1 Cr codes of four pairs.
    [[gnu::always_inline]] static inline __m128i Codes(const uint8_t* codes) {
      if constexpr (C::kSlots == 4) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes));
      } else {
        return LumaChromaCodes<C>(codes);
      }
    }

    [[gnu::always_inline]] inline void Step(const uint8_t* codes, uint8_t* g) {
      const __m128i luma = pairs::Bytes4(0xFF, 0, 0xFF, 0);
      __m128i v = Codes(codes);
      v = _mm_add_epi8(v, _mm_slli_si128(_mm_and_si128(v, luma), 2));
      v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
      v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(g), pairs::ToLayout<kFormat_>(_mm_add_epi8(v, carry)));
      // The carry moves on by the four pairs' sums: the last pair's Y1 for
      // luma in every lane, its chromas for theirs. Taken from the sums
      // without the carry, so that only one addition a block is chained.
      const __m128i last = _mm_shuffle_epi32(v, 0xFF);
      const __m128i y1 = _mm_and_si128(last, pairs::Bytes4(0, 0, 0xFF, 0));
      carry = _mm_add_epi8(carry, _mm_or_si128(_mm_andnot_si128(luma, last), _mm_or_si128(y1, _mm_srli_epi32(y1, 16))));
    }
    void State(RowPrediction& st) const {
      const uint32_t c = static_cast<uint32_t>(_mm_cvtsi128_si32(carry));
      st.left[kY] = static_cast<int32_t>(c & 0xFF);
      st.left[kCb] = static_cast<int32_t>((c >> 8) & 0xFF);
      st.left[kCr] = static_cast<int32_t>(c >> 24);
      if constexpr (C::kSlots == 6) st.left[kA] = alpha;
    }
  };

  // Rows from above a band at a time, the row above a band in the layout.
  // The alpha codings' six codes a pair do not fit the destination's four
  // bytes: their bands' codes go into rows of their own, and the bands take
  // the luma and chroma codes from there (the layout keeps no alpha, whose
  // samples nothing reads; the row's alpha state stays as it came).
  struct AboveInLayout {
    static __m128i ToSlots(__m128i v) { return pairs::ToLayout<kFormat_>(v); }  // its own inverse
  };
  template <class C>
  using PairSteps = PairBand<std::conditional_t<C::kSlots == 6, pairs::LumaChroma<C>, C>, typename NativeTargetSSE::Layout,
                             AboveInLayout>;
  template <class C>
    requires((C::kSlots == 4 || C::kSlots == 6) && sizeof(typename C::Sample) == 1 && C::kProgressive)
  using RowsFromAbove =
      sse::BandRows<std::conditional_t<C::kSlots == 6, PairsOnly<C, PairSteps<C>>, PairSteps<C>>>;

  // Rows from the left by LeftBlock.
  template <class C, class L, bool kAbove>
  using RowRebuild = std::conditional_t<!kAbove && sizeof(typename C::Sample) == 1, BlockRebuild<C, L, false, LeftBlock<C>>,
                                        UnitRebuild<C, L, kAbove>>;
};

using Dst2vuySSE = NativeTargetSSE<pf::k2vuy>;
using DstYuvsSSE = NativeTargetSSE<pf::kyuvs>;
using DstUYVYSSE = NativeTargetSSE<pf::kUYVY>;

}  // namespace vorel::ycc422_8
