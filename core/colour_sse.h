// Colour conversion four pixels at a time with SSE2, exactly as the scalar
// forms in core/colour.h: the same integer steps, divisions by constants
// done as exact multiply-and-shift on 32-bit lanes.
//
// Y'CbCr to R'G'B' (YCbCrSampleToRgb) serves the writers of full-range
// R'G'B' layouts for 8-bit Y'CbCr codings (scale 219, 8- or 9-bit R'G'B');
// 8-bit R'G'B' to Y'CbCr (RgbToYCbCr) the writers of Y'CbCr layouts for
// 8-bit R'G'B' codings (scales 219 and 876). Every intermediate is far
// inside its lane: the products of pmaddwd take 16-bit factors,
// |numerators| stay below 2^24, and the reciprocals m = ceil(2^36 / d) are
// exact for them.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "core/colour.h"

namespace vorel {

namespace colour_sse {

// trunc(n / d) of four signed lanes, |n| < 2^24, with m = ceil(2^36 / d).
inline __m128i DivideLanes(__m128i n, uint64_t m) {
  const __m128i sign = _mm_srai_epi32(n, 31);
  const __m128i a = _mm_sub_epi32(_mm_xor_si128(n, sign), sign);
  const __m128i mm = _mm_set1_epi64x(static_cast<int64_t>(m));
  const __m128i even = _mm_srli_epi64(_mm_mul_epu32(a, mm), 36);
  const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(a, 32), mm), 36);
  const __m128i q = _mm_or_si128(even, _mm_slli_epi64(odd, 32));
  return _mm_sub_epi32(_mm_xor_si128(q, sign), sign);
}

// n / d of four lanes, 0 <= n < 2^24, with m = ceil(2^36 / d).
inline __m128i DivideNonNegativeLanes(__m128i n, uint64_t m) {
  const __m128i mm = _mm_set1_epi64x(static_cast<int64_t>(m));
  const __m128i even = _mm_srli_epi64(_mm_mul_epu32(n, mm), 36);
  const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(n, 32), mm), 36);
  return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
}

// Two 16-bit factors in each 32-bit lane: low from `lo`, high from `hi`.
inline __m128i PairLanes(__m128i lo, __m128i hi) {
  return _mm_or_si128(_mm_and_si128(lo, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(hi, 16));
}

constexpr uint64_t Reciprocal36(int64_t d) { return ((uint64_t{1} << 36) + static_cast<uint64_t>(d) - 1) / static_cast<uint64_t>(d); }

}  // namespace colour_sse

// Full-range R'G'B' at P (8 or 9) bits of four pixels of 8-bit Y'CbCr.
template <int P, Luma L>
struct YCbCr8ToRgbLanes {
  static_assert(P == 8 || P == 9);
  static constexpr LumaScale sc = kScale<219>;
  static constexpr colour_detail::FromScaleForm f = colour_detail::kFromScale<219, P>;
  static constexpr int32_t kMax = colour_detail::MaxOf(P);
  static_assert(f.a * 173 < 32768 && f.a * sc.C < 32768, "pmaddwd factors");
  static constexpr uint64_t kByD = colour_sse::Reciprocal36(f.d);

  __m128i rCoef, bCoef, gCoef;  // (a Dr, a C), (a Db, a C), (-Kr, -Kb)
  uint64_t byKg;
  int32_t kgHalf;

  explicit YCbCr8ToRgbLanes(const CoefficientSet& k)
      : rCoef(colour_sse::PairLanes(_mm_set1_epi32(static_cast<int32_t>(f.a) * k.Dr),
                                    _mm_set1_epi32(static_cast<int32_t>(f.a) * sc.C))),
        bCoef(colour_sse::PairLanes(_mm_set1_epi32(static_cast<int32_t>(f.a) * k.Db),
                                    _mm_set1_epi32(static_cast<int32_t>(f.a) * sc.C))),
        gCoef(colour_sse::PairLanes(_mm_set1_epi32(-k.Kr), _mm_set1_epi32(-k.Kb))),
        byKg(k.byKg.m),
        kgHalf(k.Kg / 2) {}

  // r, g, b of four pixels (y, cb, cr as 32-bit lanes), clamped to 0..2^P - 1.
  void Convert(__m128i y, __m128i cb, __m128i cr, __m128i& r, __m128i& g, __m128i& b) const {
    if constexpr (L == Luma::kVideo) y = _mm_sub_epi32(y, _mm_set1_epi32(sc.black));
    const __m128i zero = _mm_set1_epi32(sc.zero);
    const __m128i h = _mm_set1_epi32(static_cast<int32_t>(f.h));
    const __m128i nr = _mm_add_epi32(_mm_madd_epi16(colour_sse::PairLanes(_mm_sub_epi32(cr, zero), y), rCoef), h);
    const __m128i nb = _mm_add_epi32(_mm_madd_epi16(colour_sse::PairLanes(_mm_sub_epi32(cb, zero), y), bCoef), h);
    const __m128i ru = colour_sse::DivideLanes(nr, kByD);
    const __m128i bu = colour_sse::DivideLanes(nb, kByD);
    // y * (2^P - 1) + Kg / 2 - Kr r - Kb b, with r and b unclamped.
    const __m128i ym = _mm_sub_epi32(_mm_slli_epi32(y, P), y);
    const __m128i ng = _mm_add_epi32(_mm_add_epi32(ym, _mm_set1_epi32(kgHalf)),
                                     _mm_madd_epi16(colour_sse::PairLanes(ru, bu), gCoef));
    const __m128i gu = colour_sse::DivideLanes(ng, byKg);
    const __m128i lo = _mm_setzero_si128(), hi = _mm_set1_epi32(kMax);
    const auto clamp = [&](__m128i v) {
      const __m128i low = _mm_cmplt_epi32(v, lo), high = _mm_cmpgt_epi32(v, hi);
      v = _mm_andnot_si128(low, v);
      return _mm_or_si128(_mm_andnot_si128(high, v), _mm_and_si128(high, hi));
    };
    r = clamp(ru);
    g = clamp(gu);
    b = clamp(bu);
  }
};

// Y'CbCr on scale S (219 or 876) of four pixels of full-range 8-bit R'G'B'.
template <int S, Luma L>
struct Rgb8ToYCbCrLanes {
  static constexpr LumaScale sc = kScale<S>;
  static constexpr colour_detail::ToScaleForm f = colour_detail::kToScale<8, S>;
  static constexpr int32_t kM = 255;
  static constexpr int32_t kOffset = L == Luma::kVideo ? sc.black : 0;
  static_assert(f.a < 32768 && f.h < 32768 && sc.C < 32768, "pmaddwd factors");
  static constexpr uint64_t kByM = colour_sse::Reciprocal36(kM);
  static constexpr uint64_t kByD = colour_sse::Reciprocal36(f.d);

  __m128i rgCoef, bCoef, scaleCoef, chromaCoef;  // (Kr, Kg), (Kb, M/2), (a, h), (C, 0)
  __m128i cbAdd, crAdd;                            // zero D + D/2
  uint64_t byDb, byDr;

  explicit Rgb8ToYCbCrLanes(const CoefficientSet& k)
      : rgCoef(colour_sse::PairLanes(_mm_set1_epi32(k.Kr), _mm_set1_epi32(k.Kg))),
        bCoef(colour_sse::PairLanes(_mm_set1_epi32(k.Kb), _mm_set1_epi32(kM / 2))),
        scaleCoef(colour_sse::PairLanes(_mm_set1_epi32(static_cast<int32_t>(f.a)),
                                        _mm_set1_epi32(static_cast<int32_t>(f.h)))),
        chromaCoef(colour_sse::PairLanes(_mm_set1_epi32(sc.C), _mm_setzero_si128())),
        cbAdd(_mm_set1_epi32(sc.zero * k.byDb.d + k.byDb.d / 2)),
        crAdd(_mm_set1_epi32(sc.zero * k.byDr.d + k.byDr.d / 2)),
        byDb(k.byDb.m),
        byDr(k.byDr.m) {}

  // y, cb, cr of four pixels (r, g, b as 32-bit lanes, 0..255), unclamped.
  void Convert(__m128i r, __m128i g, __m128i b, __m128i& y, __m128i& cb, __m128i& cr) const {
    const __m128i one = _mm_set1_epi32(1);
    const __m128i ny = _mm_add_epi32(_mm_madd_epi16(colour_sse::PairLanes(r, g), rgCoef),
                                     _mm_madd_epi16(colour_sse::PairLanes(b, one), bCoef));
    // Every numerator is at least 0 for samples 0..255: luma and the rescaled
    // red and blue are sums of non-negative terms, and a chroma numerator is
    // at least D (zero - C) - C, its sample lying inside the chroma range.
    const __m128i yy = colour_sse::DivideNonNegativeLanes(ny, kByM);
    const __m128i rs =
        colour_sse::DivideNonNegativeLanes(_mm_madd_epi16(colour_sse::PairLanes(r, one), scaleCoef), kByD);
    const __m128i bs =
        colour_sse::DivideNonNegativeLanes(_mm_madd_epi16(colour_sse::PairLanes(b, one), scaleCoef), kByD);
    const auto chroma = [&](__m128i x, __m128i add, uint64_t by) {
      const __m128i n = _mm_add_epi32(_mm_madd_epi16(colour_sse::PairLanes(_mm_sub_epi32(x, yy), one), chromaCoef), add);
      return colour_sse::DivideNonNegativeLanes(n, by);
    };
    cb = chroma(bs, cbAdd, byDb);
    cr = chroma(rs, crAdd, byDr);
    y = _mm_add_epi32(yy, _mm_set1_epi32(kOffset));
  }
};

// Y'CbCr on scale S of `count` R'G'B' pixels at precision P, each T samples
// from the one before with R', G' and B' at R, G and B, from g on, into y,
// cb and cr: four at a time with SSE2 for 8-bit samples, the rest one by one.
template <int P, int S, Luma L, int T, int R, int G, int B, class Sample>
void RgbRunToYCbCr(const Sample* g, int count, const CoefficientSet& k, int32_t* y, int32_t* cb, int32_t* cr) {
  int i = 0;
  if constexpr (P == 8 && (S == 219 || S == 876)) {
    const Rgb8ToYCbCrLanes<S, L> lanes(k);
    for (; i + 4 <= count; i += 4) {
      const Sample* q = g + i * T;
      __m128i vy, vcb, vcr;
      if constexpr (sizeof(Sample) == 1 && T == 4) {
        // Four pixels of four bytes: one load, each sample a byte of its lane.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i byte = _mm_set1_epi32(0xFF);
        lanes.Convert(_mm_and_si128(_mm_srli_epi32(v, 8 * R), byte), _mm_and_si128(_mm_srli_epi32(v, 8 * G), byte),
                      _mm_and_si128(_mm_srli_epi32(v, 8 * B), byte), vy, vcb, vcr);
      } else {
        lanes.Convert(_mm_setr_epi32(q[R], q[T + R], q[2 * T + R], q[3 * T + R]),
                      _mm_setr_epi32(q[G], q[T + G], q[2 * T + G], q[3 * T + G]),
                      _mm_setr_epi32(q[B], q[T + B], q[2 * T + B], q[3 * T + B]), vy, vcb, vcr);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(y + i), vy);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + i), vcb);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + i), vcr);
    }
  }
  for (; i < count; ++i) {
    const Sample* q = g + i * T;
    const YCbCr v = RgbToYCbCr<P, S, L>(q[R], q[G], q[B], k);
    y[i] = v.y;
    cb[i] = v.cb;
    cr[i] = v.cr;
  }
}

}  // namespace vorel
