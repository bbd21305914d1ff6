// Vector decode routines of the 8-bit Y'CbCr 4:2:2 codings into the native
// layouts "2vuy", "yuvs" and "UYVY".
//
// A vector routine runs the very rows of its scalar twin (same prefix
// decoding, same predictions, same cursor and bounds), so its pixels, cursor
// and status are the twin's by construction. What differs: its own check
// (the vector alignment mask; progressive routines also flag a stride that
// is not a multiple of 16 with 17), the kept row placed at the destination's
// offset within 16 bytes, and the pixels going out 16 bytes at a time with
// SSE2. The 16-byte accesses are unaligned ones, so no base address, stride
// or row buffer can make them fault.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/fourcc.h"
#include "core/codec.h"
#include "core/vector_codec.h"
#include "families/ycbcr8_422/formats.h"

namespace vorel::ycc422 {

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
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
  } else {
    static_assert(at.y == 0 && at.cb == 3 && at.y1 == 2 && at.cr == 1, "a layout of the 4:2:2 pairs");
    // "UYVY": Cb and Cr, the high bytes of the two 16-bit halves, exchanged.
    const __m128i turned = _mm_or_si128(_mm_slli_epi32(v, 16), _mm_srli_epi32(v, 16));
    const __m128i high = Bytes4(0, 0xFF, 0, 0xFF);
    return _mm_or_si128(_mm_andnot_si128(high, v), _mm_and_si128(high, turned));
  }
}

// Native layout written directly; the units of a row rebuilt from their
// codes with SSE2 where the predictions allow: a row predicted from the left
// is a running sum in each channel, four pairs at a time. Stores are
// unaligned and never pass the row's own 4 x pairs bytes.
template <PixelFormat kFormat_>
struct NativeTargetSSE : NativeTarget<kFormat_> {
  using NativeTarget<kFormat_>::NativeTarget;

  // The terms of the predictions from above (see AboveTerms) four pairs at
  // a time, for the codings of Y0 Cb Y1 Cr: in any of the layouts the
  // sample above-left is two bytes back for luma and four for either
  // chroma, and each term is a x U - b x UL + c x r with (a, b, c) =
  // (3, 2, 4) for luma (planar) and (2, 1, 2) for chroma (gradient).
  template <class C, class L, class Code>
  static void AboveTerms(const Code* codes, const uint8_t* g, int n, std::array<int32_t, kMaxChannels>& ul,
                         AboveTerm<C>* t) {
    static_assert(sizeof(Code) == 1 && sizeof(AboveTerm<C>) == 2);
    static_assert(C::kChannel[kY].predictor == Predictor::kPlanar && C::kChannel[kCb].predictor == Predictor::kGradient &&
                  C::kChannel[kCr].predictor == Predictor::kGradient && !C::kChannel[kCb].signedValues);
    constexpr SamplePlaces at = kFormatInfo<kFormat_>.places;
    const auto perLane = [&](int luma, int chroma) {
      int16_t v[8];
      for (int b = 0; b < 8; ++b) v[b] = static_cast<int16_t>(b % 4 == at.y || b % 4 == at.y1 ? luma : chroma);
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
    };
    const __m128i a = perLane(3, 2), bb = perLane(2, 1), c = perLane(4, 2);
    const __m128i luma = Bytes4(at.y == 0 || at.y1 == 0 ? 0xFF : 0, at.y == 1 || at.y1 == 1 ? 0xFF : 0,
                                at.y == 2 || at.y1 == 2 ? 0xFF : 0, at.y == 3 || at.y1 == 3 ? 0xFF : 0);
    const __m128i zero = _mm_setzero_si128();
    // The pair before the first, as far as the terms look back: the samples
    // above-left the first pair's.
    uint8_t before[4];
    before[at.y] = before[at.y1] = static_cast<uint8_t>(ul[kY]);
    before[at.cb] = static_cast<uint8_t>(ul[kCb]);
    before[at.cr] = static_cast<uint8_t>(ul[kCr]);
    uint32_t word;
    std::memcpy(&word, before, 4);
    __m128i prev = _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(word)), 12);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
      const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + 4 * k));
      const __m128i ulY = _mm_or_si128(_mm_slli_si128(up, 2), _mm_srli_si128(prev, 14));
      const __m128i ulC = _mm_or_si128(_mm_slli_si128(up, 4), _mm_srli_si128(prev, 12));
      const __m128i upLeft = _mm_or_si128(_mm_and_si128(luma, ulY), _mm_andnot_si128(luma, ulC));
      const __m128i r = ToLayout<kFormat_>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + 4 * k)));
      const auto terms = [&](__m128i u16, __m128i ul16, __m128i r16) {
        return _mm_sub_epi16(_mm_add_epi16(_mm_mullo_epi16(u16, a), _mm_mullo_epi16(r16, c)), _mm_mullo_epi16(ul16, bb));
      };
      _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 4 * k),
                       terms(_mm_unpacklo_epi8(up, zero), _mm_unpacklo_epi8(upLeft, zero), _mm_unpacklo_epi8(r, zero)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 4 * k + 8),
                       terms(_mm_unpackhi_epi8(up, zero), _mm_unpackhi_epi8(upLeft, zero), _mm_unpackhi_epi8(r, zero)));
      prev = up;
    }
    if (k > 0) {
      ul[kY] = g[4 * k - 4 + at.y1];
      ul[kCb] = g[4 * k - 4 + at.cb];
      ul[kCr] = g[4 * k - 4 + at.cr];
    }
    vorel::AboveTerms<C, L>(codes + 4 * k, g + 4 * k, n - k, ul, t + 4 * k);
  }

  // Rows from the left, four pairs a step: running sums of the residuals
  // (Y0 Cb Y1 Cr each), luma stepping one sample (two bytes) back, both
  // chromas a pair (four bytes) back; then the last samples of the pairs
  // before are added.
  template <class C>
  struct LeftBlock {
    static_assert(C::kSlots == 4 && sizeof(typename C::Sample) == 1);
    static constexpr int kUnits = 4;
    __m128i carry;

    LeftBlock(const RowPrediction& st, uint8_t)
        : carry(_mm_set1_epi32(static_cast<int>((st.left[kY] & 0xFF) | ((st.left[kCb] & 0xFF) << 8) |
                                                ((st.left[kY] & 0xFF) << 16) |
                                                ((static_cast<uint32_t>(st.left[kCr]) & 0xFF) << 24)))) {}

    [[gnu::always_inline]] inline void Step(const uint8_t* codes, uint8_t* g) {
      const __m128i luma = Bytes4(0xFF, 0, 0xFF, 0);
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes));
      v = _mm_add_epi8(v, _mm_slli_si128(_mm_and_si128(v, luma), 2));
      v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
      v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(g), ToLayout<kFormat_>(_mm_add_epi8(v, carry)));
      // The carry moves on by the four pairs' sums: the last pair's Y1 for
      // luma in every lane, its chromas for theirs. Taken from the sums
      // without the carry, so that only one addition a block is chained.
      const __m128i last = _mm_shuffle_epi32(v, 0xFF);
      const __m128i y1 = _mm_and_si128(last, Bytes4(0, 0, 0xFF, 0));
      carry = _mm_add_epi8(carry, _mm_or_si128(_mm_andnot_si128(luma, last), _mm_or_si128(y1, _mm_srli_epi32(y1, 16))));
    }
    void State(RowPrediction& st) const {
      const uint32_t c = static_cast<uint32_t>(_mm_cvtsi128_si32(carry));
      st.left[kY] = static_cast<int32_t>(c & 0xFF);
      st.left[kCb] = static_cast<int32_t>((c >> 8) & 0xFF);
      st.left[kCr] = static_cast<int32_t>(c >> 24);
    }
  };

  // Rows of the codings of Y0 Cb Y1 Cr: from the left by LeftBlock, from
  // above with their terms taken by AboveTerms.
  template <class C, class L, bool kAbove>
  using RowRebuild = std::conditional_t<
      C::kSlots != 4 || sizeof(typename C::Sample) != 1, UnitRebuild<C, L, kAbove>,
      std::conditional_t<kAbove, TermsRebuild<C, L, NativeTargetSSE>, BlockRebuild<C, L, false, LeftBlock<C>>>>;
};

using Dst2vuySSE = NativeTargetSSE<pf::k2vuy>;
using DstYuvsSSE = NativeTargetSSE<pf::kyuvs>;
using DstUYVYSSE = NativeTargetSSE<pf::kUYVY>;

}  // namespace vorel::ycc422
