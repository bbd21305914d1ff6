// Colour conversion several pixels at a time with SSE2, exactly as the
// scalar forms in core/colour.h.
//
// Y'CbCr to R'G'B' (YCbCrSampleToRgb) serves the writers of full-range
// R'G'B' layouts for 8-bit Y'CbCr codings (scale 219, 8- or 9-bit R'G'B'):
// eight pixels in 16-bit lanes, each quotient estimated and then finished
// exactly from the low 16 bits of its numerator (RgbWordForm); and for
// 10-bit codings (scale 876, 8-, 10- or 12-bit R'G'B') and the 10-bit
// R'G'B' readers of 8-, 10- and 12-bit Y'CbCr (scales 219, 876 and 3504),
// each numerator formed exactly in 32-bit lanes and divided in double
// precision (YCbCrToRgbByDoubles).
//
// 8-bit R'G'B' to Y'CbCr (RgbToYCbCr) serves the readers of R'G'B' layouts
// for 8-bit Y'CbCr codings and the writers of Y'CbCr layouts for 8-bit
// R'G'B' codings, the same integer steps with divisions by constants done
// as exact multiply-and-shift, eight pixels in 16-bit lanes: onto the 219
// scale, where every numerator fits (Rgb8ToYCbCrWords); onto the 876 scale
// with the luma weights split and each chroma quotient finished from the
// low 16 bits of its numerator (Rgb8ToYCbCrWords876). 10-bit R'G'B' to
// Y'CbCr serves the writers of Y'CbCr layouts for 10-bit R'G'B' codings,
// four pixels in 32-bit lanes, each numerator formed exactly and divided in
// double precision (Rgb10ToYCbCrByDoubles).
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "core/colour.h"

namespace vorel {

namespace colour_sse {

// n / d of four lanes, 0 <= n < 2^24, with m = ceil(2^36 / d).
inline __m128i DivideNonNegativeLanes(__m128i n, uint64_t m) {
  const __m128i mm = _mm_set1_epi64x(static_cast<int64_t>(m));
  const __m128i even = _mm_srli_epi64(_mm_mul_epu32(n, mm), 36);
  const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(n, 32), mm), 36);
  return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
}

// Byte `at` of each 32-bit lane of v0, then of v1: eight 16-bit lanes.
[[gnu::always_inline]] inline __m128i BytesOfLanes(__m128i v0, __m128i v1, int at) {
  const __m128i byte = _mm_set1_epi32(0xFF);
  return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(v0, 8 * at), byte), _mm_and_si128(_mm_srli_epi32(v1, 8 * at), byte));
}

// The four bytes at p in lane 0 (one 4-byte load, any alignment).
[[gnu::always_inline]] inline __m128i FourBytes(const uint8_t* p) {
  int32_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return _mm_cvtsi32_si128(bytes);
}

// Four pixels of three bytes (the 12 bytes at q, nothing read past them),
// each moved into its own 32-bit lane: pixel j's bytes at 4j .. 4j + 2 (the
// lane's top byte is left over). A load a pixel: loads cost less than the
// masks and shifts that would part the pixels out of wider ones.
[[gnu::always_inline]] inline __m128i PixelsOfThree(const uint8_t* q) {
  const auto four = [&](int at) { return FourBytes(q + at); };
  // Pixel 3 from bytes 8..11, moved down a byte.
  const __m128i p3 = _mm_srli_epi32(four(8), 8);
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(four(0), four(3)), _mm_unpacklo_epi32(four(6), p3));
}

// Pixels i * 4 .. i * 4 + 3 of byte pixels T bytes apart (3 or 4) from q,
// each in its own 32-bit lane (the lane's top byte left over for three).
template <int T>
[[gnu::always_inline]] inline __m128i FourPixels(const uint8_t* q, int i = 0) {
  static_assert(T == 3 || T == 4);
  if constexpr (T == 4) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * i));
  } else {
    return PixelsOfThree(q + 12 * i);
  }
}

constexpr uint64_t Reciprocal36(int64_t d) { return ((uint64_t{1} << 36) + static_cast<uint64_t>(d) - 1) / static_cast<uint64_t>(d); }

constexpr int64_t FloorDiv(int64_t n, int64_t d) { return n / d - (n % d != 0 && (n < 0) != (d < 0) ? 1 : 0); }

// The high half of a signed 16 x 16-bit product, as pmulhw forms it.
constexpr int32_t MulHigh(int32_t a, int32_t b) { return static_cast<int32_t>(FloorDiv(int64_t{a} * b, 65536)); }

// floor(x / d) of 16-bit lanes 0 <= x <= max as ((x >> pre) * mul) >> (16 + post):
// with d = d' 2^pre and mul = ceil(2^(16 + post) / d'), the excess
// e = mul d' - 2^(16 + post) leaves every quotient exact while
// (max >> pre) e < 2^(16 + post). The largest post whose mul fits 16 bits.
struct WordDivisor {
  int pre, post;
  int32_t mul;
};
constexpr WordDivisor MakeWordDivisor(int32_t d, int32_t max) {
  int pre = 0;
  while (pre < 8 && d % (2 << pre) == 0) ++pre;
  const int64_t dd = d >> pre, top = max >> pre;
  for (int post = 15; post >= 0; --post) {
    const int64_t k = int64_t{1} << (16 + post), mul = (k + dd - 1) / dd;
    if (mul <= 0xFFFF && top * (mul * dd - k) < k && max <= 0xFFFF) return {pre, post, static_cast<int32_t>(mul)};
  }
  throw "no 16-bit multiply-and-shift divides this range exactly";
}
// The quotients, with `mul` the divisor's factor in every lane.
inline __m128i DivideWords(__m128i x, const WordDivisor& v, __m128i mul) {
  return _mm_srli_epi16(_mm_mulhi_epu16(_mm_srli_epi16(x, v.pre), mul), v.post);
}

// x times K in 16-bit lanes, modulo 2^16, by shifts and adds from bit I
// on: a term a run of set bits (2^j - 2^i, or 2^i alone), for constants of
// few runs.
template <int32_t K, int I = 0>
[[gnu::always_inline]] inline __m128i TimesWords(__m128i x) {
  static_assert(K >= 0 && K < (1 << 15));
  if constexpr ((K >> I) == 0) {
    return _mm_setzero_si128();
  } else if constexpr (((K >> I) & 1) == 0) {
    return TimesWords<K, I + 1>(x);
  } else {
    constexpr int J = [] {
      int j = I;
      while (((K >> j) & 1) != 0) ++j;
      return j;
    }();
    const __m128i term = J == I + 1 ? _mm_slli_epi16(x, I) : _mm_sub_epi16(_mm_slli_epi16(x, J), _mm_slli_epi16(x, I));
    if constexpr ((K >> J) == 0) {
      return term;
    } else {
      return _mm_add_epi16(term, TimesWords<K, J>(x));
    }
  }
}

}  // namespace colour_sse

// Full-range P-bit R'G'B' (P 8 or 9) of eight pixels of 8-bit Y'CbCr (scale
// 219) in 16-bit lanes, the results of YCbCrSampleToRgb<219, P, L> before
// the clamp.
//
// Red is trunc(X / d) with X = a (Dr Cr + C Y) + h, Cr = cr - zero and Y the
// luma above black; X itself needs 23 bits, but its low 16 bits are enough
// once the quotient is known to within K: an estimate q0 from two pmulhw
// (luma and chroma, each scaled to the lane's top) lies in q - K .. q, so
// X - q0 d, formed modulo 2^16, is the true remainder plus a multiple of d
// below (K + 1) d < 2^16, and one exact 16-bit division finishes it. Blue
// alike. Green is floor((M Y - Kr r - Kb b + Kg/2) / Kg) (floor and
// truncation agree once clamped at 0) by the same means: less Kg times an
// estimate gy and offset by a multiple of Kg, its numerator lies in
// 0 .. 2^16 - 1 for every input. At 8 bits gy is the luma estimate qy; at 9
// the numerator's spread needs gy = qy - (Kr (r - qy) + Kb (b - qy)) / Kg,
// the quotients by pmulhw. Every bound is taken over all codes 0..255 of
// either luma convention when the form is made.
template <int P>
struct RgbWordForm {
  static_assert(P == 8 || P == 9);
  static constexpr colour_detail::FromScaleForm f = colour_detail::kFromScale<219, P>;
  static constexpr LumaScale sc = kScale<219>;
  static constexpr int32_t kMax = colour_detail::MaxOf(P);
  static constexpr bool kGreenFromRedBlue = P == 9;
  static constexpr int kYShift = 7, kCShift = 8;  // luma -16..255 and chroma -128..127 at the lane's top
  static constexpr int32_t kYLow = -sc.black, kYHigh = 255;
  static_assert(kYHigh << kYShift < 32768 && 128 << kCShift <= 32768);

  int32_t yMul, rMul, bMul;     // estimates: pmulhw factors of luma << kYShift, chroma << kCShift
  int32_t rLow, bLow;           // the lowest quotient less estimate over every input
  colour_sse::WordDivisor byD;  // the remainder's multiples of d
  int dShift;                   // r - qy and b - qy at the lane's top, for gy
  int32_t rByKg, bByKg;         // pmulhw factors of Kr / Kg and Kb / Kg
  int32_t gOffset;              // multiples of Kg added to green's numerator
  colour_sse::WordDivisor byKg;

  static constexpr int32_t Quotient(int32_t D, int32_t c, int32_t y) {
    return static_cast<int32_t>((f.a * (D * c + sc.C * y) + f.h) / f.d);
  }
  constexpr int32_t LumaEstimate(int32_t y) const { return colour_sse::MulHigh(y << kYShift, yMul); }

  constexpr explicit RgbWordForm(const CoefficientSet& k)
      : yMul(static_cast<int32_t>((f.a * sc.C * 512 + f.d / 2) / f.d)),
        rMul(static_cast<int32_t>((f.a * k.Dr * 256 + f.d / 2) / f.d)),
        bMul(static_cast<int32_t>((f.a * k.Db * 256 + f.d / 2) / f.d)),
        rLow(0), bLow(0), byD{}, dShift(0), rByKg(0), bByKg(0), gOffset(0), byKg{} {
    const auto widen = [](int64_t& lo, int64_t& hi, int64_t v) { lo = v < lo ? v : lo, hi = v > hi ? v : hi; };
    // X / d = (a C Y + h) / d + a D c / d: the quotient less both estimates
    // is floor((tY + sC) / d), tY and sC the parts' remainders after them.
    int64_t tLow = INT64_MAX, tHigh = INT64_MIN;
    for (int32_t y = kYLow; y <= kYHigh; ++y) widen(tLow, tHigh, f.a * sc.C * y + f.h - f.d * LumaEstimate(y));
    int32_t spread = 0;
    for (int ch = 0; ch < 2; ++ch) {
      const int32_t D = ch == 0 ? k.Dr : k.Db, mul = ch == 0 ? rMul : bMul;
      int64_t sLow = INT64_MAX, sHigh = INT64_MIN;
      for (int32_t c = -128; c < 128; ++c) widen(sLow, sHigh, f.a * D * c - f.d * colour_sse::MulHigh(c << kCShift, mul));
      const int32_t low = static_cast<int32_t>(colour_sse::FloorDiv(tLow + sLow, f.d));
      const int32_t high = static_cast<int32_t>(colour_sse::FloorDiv(tHigh + sHigh, f.d));
      (ch == 0 ? rLow : bLow) = low;
      spread = high - low > spread ? high - low : spread;
    }
    byD = colour_sse::MakeWordDivisor(static_cast<int32_t>(f.d), static_cast<int32_t>((spread + 1) * f.d - 1));

    // Green's numerator is [M Y + Kg/2 - 219 qy] + [Kg er - Kr (r - qy)] +
    // [Kg eb - Kb (b - qy)] with er, eb gy's two pmulhw (0 at 8 bits): a
    // term of luma and one of each difference, each bounded over its range
    // (red and blue grow with their chroma).
    int64_t rdLow = INT64_MAX, rdHigh = INT64_MIN, bdLow = INT64_MAX, bdHigh = INT64_MIN;
    int64_t wLow = INT64_MAX, wHigh = INT64_MIN;
    for (int32_t y = kYLow; y <= kYHigh; ++y) {
      const int32_t qy = LumaEstimate(y);
      widen(rdLow, rdHigh, Quotient(k.Dr, -128, y) - qy), widen(rdLow, rdHigh, Quotient(k.Dr, 127, y) - qy);
      widen(bdLow, bdHigh, Quotient(k.Db, -128, y) - qy), widen(bdLow, bdHigh, Quotient(k.Db, 127, y) - qy);
      widen(wLow, wHigh, int64_t{kMax} * y + k.Kg / 2 - int64_t{sc.S} * qy);
    }
    if (kGreenFromRedBlue) {
      int64_t most = 0;
      for (const int64_t v : {-rdLow, rdHigh, -bdLow, bdHigh}) most = v > most ? v : most;
      while ((most << (dShift + 1)) < 32768) ++dShift;
      rByKg = static_cast<int32_t>(((int64_t{k.Kr} << (16 - dShift)) + k.Kg / 2) / k.Kg);
      bByKg = static_cast<int32_t>(((int64_t{k.Kb} << (16 - dShift)) + k.Kg / 2) / k.Kg);
    }
    for (int ch = 0; ch < 2; ++ch) {
      const int64_t K = ch == 0 ? k.Kr : k.Kb, byKgFactor = ch == 0 ? rByKg : bByKg;
      int64_t low = INT64_MAX, high = INT64_MIN;
      for (int64_t dd = ch == 0 ? rdLow : bdLow; dd <= (ch == 0 ? rdHigh : bdHigh); ++dd) {
        const int64_t e = kGreenFromRedBlue ? colour_sse::MulHigh(static_cast<int32_t>(dd << dShift), static_cast<int32_t>(byKgFactor)) : 0;
        widen(low, high, k.Kg * e - K * dd);
      }
      wLow += low, wHigh += high;
    }
    gOffset = wLow < 0 ? static_cast<int32_t>((-wLow + k.Kg - 1) / k.Kg) : 0;
    byKg = colour_sse::MakeWordDivisor(k.Kg, static_cast<int32_t>(wHigh + int64_t{gOffset} * k.Kg));
  }
};

// The forms of the three matrices, by Matrix.
template <int P>
inline constexpr RgbWordForm<P> kRgbWordForms[3] = {RgbWordForm<P>(kCoefficientSets[0][0]),
                                                    RgbWordForm<P>(kCoefficientSets[0][1]),
                                                    RgbWordForm<P>(kCoefficientSets[0][2])};

// The shifts of both divisions and of the differences are the same under
// every matrix: they are immediates of the conversion.
template <int P>
inline constexpr bool kRgbWordShiftsAgree = [] {
  const RgbWordForm<P>& first = kRgbWordForms<P>[0];
  for (const RgbWordForm<P>& w : kRgbWordForms<P>) {
    if (w.byD.pre != first.byD.pre || w.byD.post != first.byD.post || w.byKg.pre != first.byKg.pre ||
        w.byKg.post != first.byKg.post || w.dShift != first.dShift) {
      return false;
    }
  }
  return true;
}();

template <int P, Luma L>
struct YCbCr8ToRgbWords {
  using Form = RgbWordForm<P>;
  static_assert(kRgbWordShiftsAgree<P>);
  static constexpr const Form& kFirst = kRgbWordForms<P>[0];
  static constexpr colour_sse::WordDivisor kByD = kFirst.byD, kByKg = kFirst.byKg;
  static constexpr int kDShift = kFirst.dShift;

  // Every factor is a member: a multiply by a known constant would become
  // shifts and subtractions, more work than one pmullw.
  __m128i yMul, rMul, bMul, rLow, bLow, aC, aDr, aDb, d, kr, kb, kg, gAdd, gOffset, byDMul, byKgMul, rByKg, bByKg;

  explicit YCbCr8ToRgbWords(int32_t ycbcrMatrix) {
    const int m = static_cast<int>(MatrixOf(ycbcrMatrix));
    const CoefficientSet& k = kCoefficientSets[ScaleIndex(219)][m];
    const Form& w = kRgbWordForms<P>[m];
    const auto set = [](int64_t v) { return _mm_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(v))); };
    yMul = set(w.yMul), rMul = set(w.rMul), bMul = set(w.bMul), rLow = set(w.rLow), bLow = set(w.bLow);
    aC = set(Form::f.a * Form::sc.C), aDr = set(Form::f.a * k.Dr), aDb = set(Form::f.a * k.Db), d = set(Form::f.d);
    kr = set(k.Kr), kb = set(k.Kb), kg = set(k.Kg);
    gAdd = set(k.Kg / 2 + int64_t{w.gOffset} * k.Kg), gOffset = set(w.gOffset);
    byDMul = set(w.byD.mul), byKgMul = set(w.byKg.mul), rByKg = set(w.rByKg), bByKg = set(w.bByKg);
  }

  // r, g, b of eight pixels (y, cb, cr codes 0..255 as 16-bit lanes), not
  // yet clamped to 0..2^P - 1.
  void Convert(__m128i y, __m128i cb, __m128i cr, __m128i& r, __m128i& g, __m128i& b) const {
    if constexpr (L == Luma::kVideo) y = _mm_sub_epi16(y, _mm_set1_epi16(Form::sc.black));
    const __m128i none = _mm_setzero_si128();
    const __m128i qy = _mm_mulhi_epi16(_mm_slli_epi16(y, Form::kYShift), yMul);
    const __m128i xy = _mm_add_epi16(_mm_mullo_epi16(y, aC), _mm_set1_epi16(static_cast<int16_t>(Form::f.h)));
    // The floor of the quotient, with what is left of the remainder after q0.
    const auto quotient = [&](__m128i c, __m128i mul, __m128i low, __m128i aD, __m128i& rem, __m128i& more) {
      c = _mm_sub_epi16(c, _mm_set1_epi16(static_cast<int16_t>(Form::sc.zero)));
      const __m128i q0 = _mm_add_epi16(_mm_add_epi16(qy, _mm_mulhi_epi16(_mm_slli_epi16(c, Form::kCShift), mul)), low);
      rem = _mm_sub_epi16(_mm_add_epi16(xy, _mm_mullo_epi16(c, aD)), _mm_mullo_epi16(q0, d));
      more = colour_sse::DivideWords(rem, kByD, byDMul);
      return _mm_add_epi16(q0, more);
    };
    __m128i rRem, rMore, bRem, bMore;
    r = quotient(cr, rMul, rLow, aDr, rRem, rMore);
    b = quotient(cb, bMul, bLow, aDb, bRem, bMore);
    // Truncation toward zero: a negative quotient with a remainder goes up
    // one. Only saturated colours have one; most runs of eight skip this
    // (a lane of r | b is negative when either is: its top byte's top bit).
    if ((_mm_movemask_epi8(_mm_or_si128(r, b)) & 0xAAAA) != 0) {
      const auto truncate = [&](__m128i q, __m128i rem, __m128i more) {
        const __m128i exact = _mm_cmpeq_epi16(rem, _mm_mullo_epi16(more, d));
        return _mm_sub_epi16(q, _mm_andnot_si128(exact, _mm_cmplt_epi16(q, none)));
      };
      r = truncate(r, rRem, rMore);
      b = truncate(b, bRem, bMore);
    }
    __m128i gy = qy;
    if constexpr (Form::kGreenFromRedBlue) {
      const auto part = [&](__m128i v, __m128i byKg) {
        return _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(v, qy), kDShift), byKg);
      };
      gy = _mm_sub_epi16(_mm_sub_epi16(qy, part(r, rByKg)), part(b, bByKg));
    }
    const __m128i ym = _mm_sub_epi16(_mm_slli_epi16(y, P), y);
    const __m128i w = _mm_sub_epi16(_mm_sub_epi16(_mm_add_epi16(ym, gAdd), _mm_mullo_epi16(gy, kg)),
                                    _mm_add_epi16(_mm_mullo_epi16(r, kr), _mm_mullo_epi16(b, kb)));
    g = _mm_add_epi16(_mm_sub_epi16(gy, gOffset), colour_sse::DivideWords(w, kByKg, byKgMul));
  }
};

namespace colour_sse {

// trunc(n / d) of four 32-bit lanes n with |n| < 2^31, |n / d| < 2^14 and
// d < 2^22, given r = ReciprocalUp(d): each lane's product with r, converted
// and multiplied in double precision, truncated toward zero. The product
// lies on the side of n / d away from zero (or on it), within 2^-24 of it,
// while a quotient that is not whole lies at least 1 / d > 2^-22 from the
// next whole one; a whole quotient stays whole (rounding to the nearest
// double keeps it); so the truncation is n / d's, exactly.
[[gnu::always_inline]] inline __m128i TruncatedQuotients(__m128i n, __m128d r) {
  const __m128i lo = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(n), r));
  const __m128i hi = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(n, 8)), r));
  return _mm_unpacklo_epi64(lo, hi);
}
// The same of (a n + h) / d, a n + h formed exactly in double precision
// (below 2^53).
[[gnu::always_inline]] inline __m128i TruncatedQuotients(__m128i n, __m128d a, __m128d h, __m128d r) {
  const auto q = [&](__m128i v) { return _mm_cvttpd_epi32(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(v), a), h), r)); };
  return _mm_unpacklo_epi64(q(n), q(_mm_srli_si128(n, 8)));
}
// A double just above 1 / d: (1 + 2^-40) / d, rounded, exceeds it by less
// than 2^-39 of itself.
constexpr double ReciprocalUp(int64_t d) { return (1.0 + 0x1p-40) / static_cast<double>(d); }
// A pmaddwd factor pair in every 32-bit lane: lo in the low 16 bits, hi in
// the high ones.
inline __m128i FactorPair(int32_t lo, int32_t hi) {
  return _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(hi) << 16) | (static_cast<uint32_t>(lo) & 0xFFFF)));
}

}  // namespace colour_sse

// Full-range P-bit R'G'B' of eight pixels of Y'CbCr on scale S in 16-bit
// lanes, the results of YCbCrSampleToRgb<S, P, L> (YCbCrToRgb<S, P, L> at
// 3504) before the clamp, for the scale's codes: 8-bit codes on 219 into 10
// bits, 10-bit ones on 876 into 8, 10 or 12, 12-bit ones on 3504 into 10.
// Red's numerator N = Dr Cr + C Y (Cr and Y from zero and black) is one
// pmaddwd of exact 16-bit factors, and red trunc((a N + h) / d) is
// TruncatedQuotients (|N| below 2^24, a N + h below 2^33, d below 2^21);
// blue alike. Green's numerator M Y - Kr r - Kb b + Kg/2 is two more pmaddwd
// (every factor and the unclamped red and blue fit 16 bits), truncated by Kg
// the same way.
template <int S, int P, Luma L>
struct YCbCrToRgbByDoubles {
  static_assert((S == 876 && (P == 8 || P == 10 || P == 12)) || ((S == 219 || S == 3504) && P == 10));
  static constexpr colour_detail::FromScaleForm f = colour_detail::kFromScale<S, P>;
  static constexpr LumaScale sc = kScale<S>;
  static constexpr int32_t kMax = colour_detail::MaxOf(P);
  static_assert(f.d < (int64_t{1} << 21));

  // Factor pairs of pmaddwd: (Dr, C), (Db, C), (M, -Kr), (-Kb, Kg/2).
  __m128i crY, cbY, yR, bHalf;
  __m128d a, h, byD, byKg;

  explicit YCbCrToRgbByDoubles(int32_t ycbcrMatrix) {
    const CoefficientSet& k = kCoefficientSets[ScaleIndex(S)][static_cast<int>(MatrixOf(ycbcrMatrix))];
    using colour_sse::FactorPair;
    crY = FactorPair(k.Dr, sc.C), cbY = FactorPair(k.Db, sc.C), yR = FactorPair(kMax, -k.Kr);
    bHalf = FactorPair(-k.Kb, k.Kg / 2);
    a = _mm_set1_pd(static_cast<double>(f.a)), h = _mm_set1_pd(static_cast<double>(f.h));
    byD = _mm_set1_pd(colour_sse::ReciprocalUp(f.d)), byKg = _mm_set1_pd(colour_sse::ReciprocalUp(k.Kg));
  }

  // r, g, b of eight pixels (y, cb, cr codes 0 .. 2 zero - 1 as 16-bit
  // lanes), not yet clamped to 0..2^P - 1.
  void Convert(__m128i y, __m128i cb, __m128i cr, __m128i& r, __m128i& g, __m128i& b) const {
    if constexpr (L == Luma::kVideo) y = _mm_sub_epi16(y, _mm_set1_epi16(static_cast<int16_t>(sc.black)));
    const __m128i zero = _mm_set1_epi16(static_cast<int16_t>(sc.zero));
    cb = _mm_sub_epi16(cb, zero), cr = _mm_sub_epi16(cr, zero);
    const auto quotients = [&](__m128i c, __m128i factors) {
      const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(c, y), factors);
      const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(c, y), factors);
      return _mm_packs_epi32(colour_sse::TruncatedQuotients(lo, a, h, byD),
                             colour_sse::TruncatedQuotients(hi, a, h, byD));
    };
    r = quotients(cr, crY);
    b = quotients(cb, cbY);
    const __m128i one = _mm_set1_epi16(1);
    const auto green = [&](__m128i yr, __m128i b1) {
      return colour_sse::TruncatedQuotients(_mm_add_epi32(_mm_madd_epi16(yr, yR), _mm_madd_epi16(b1, bHalf)), byKg);
    };
    g = _mm_packs_epi32(green(_mm_unpacklo_epi16(y, r), _mm_unpacklo_epi16(b, one)),
                        green(_mm_unpackhi_epi16(y, r), _mm_unpackhi_epi16(b, one)));
  }
};

// The 16-bit-lane conversion of Y'CbCr on scale S (219: 8-bit codes, 876:
// 10-bit codes) to full-range P-bit R'G'B'.
template <int S, int P, Luma L>
using YCbCrToRgbWords = std::conditional_t<S == 219, YCbCr8ToRgbWords<P, L>, YCbCrToRgbByDoubles<S, P, L>>;

// Y'CbCr on the 219 scale of eight pixels of full-range 8-bit R'G'B' in
// 16-bit lanes, RgbToYCbCr<8, 219, L>'s results. Every numerator lies in
// 0 .. 2^16 - 1 (luma below 219 x 255 + 127, a chroma numerator between
// D/2 and D (zero + C) + D/2, its sample lying inside the chroma range), so
// each quotient is one 16-bit multiply and shift, exact over that range.
template <Luma L>
struct Rgb8ToYCbCrWords {
  static constexpr LumaScale sc = kScale<219>;
  static constexpr colour_detail::ToScaleForm f = colour_detail::kToScale<8, 219>;
  static constexpr int32_t kOffset = L == Luma::kVideo ? sc.black : 0;
  static constexpr colour_sse::WordDivisor kByM = colour_sse::MakeWordDivisor(255, 219 * 255 + 127);
  static constexpr colour_sse::WordDivisor kByD = colour_sse::MakeWordDivisor(f.d, 255 * f.a + f.h);
  // The chroma divisors Db and Dr of each matrix.
  static constexpr colour_sse::WordDivisor ByChroma(int32_t d) {
    return colour_sse::MakeWordDivisor(d, d * (sc.zero + sc.C) + d / 2 + sc.C);
  }
  static constexpr colour_sse::WordDivisor kByDb[3] = {ByChroma(kCoefficientSets[0][0].Db), ByChroma(kCoefficientSets[0][1].Db),
                                                       ByChroma(kCoefficientSets[0][2].Db)};
  static constexpr colour_sse::WordDivisor kByDr[3] = {ByChroma(kCoefficientSets[0][0].Dr), ByChroma(kCoefficientSets[0][1].Dr),
                                                       ByChroma(kCoefficientSets[0][2].Dr)};

  // Factors are members, as in YCbCr8ToRgbWords.
  __m128i kr, kg, kb, a, c, byMMul, byDMul, cbAdd, crAdd, byDbMul, byDrMul, byDbPre, byDbPost, byDrPre, byDrPost;

  // The set's matrix is found by its weights.
  explicit Rgb8ToYCbCrWords(const CoefficientSet& k) {
    int m = 0;
    while (m < 2 && kCoefficientSets[0][m].Kg != k.Kg) ++m;
    const auto set = [](int64_t v) { return _mm_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(v))); };
    kr = set(k.Kr), kg = set(k.Kg), kb = set(k.Kb), a = set(f.a), c = set(sc.C);
    byMMul = set(kByM.mul), byDMul = set(kByD.mul);
    cbAdd = set(sc.zero * k.Db + k.Db / 2), crAdd = set(sc.zero * k.Dr + k.Dr / 2);
    byDbMul = set(kByDb[m].mul), byDrMul = set(kByDr[m].mul);
    byDbPre = _mm_cvtsi32_si128(kByDb[m].pre), byDbPost = _mm_cvtsi32_si128(kByDb[m].post);
    byDrPre = _mm_cvtsi32_si128(kByDr[m].pre), byDrPost = _mm_cvtsi32_si128(kByDr[m].post);
  }

  // y, cb, cr of eight pixels (r, g, b 0..255 as 16-bit lanes).
  void Convert(__m128i r, __m128i g, __m128i b, __m128i& y, __m128i& cb, __m128i& cr) const {
    const __m128i ny = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(r, kr), _mm_mullo_epi16(g, kg)),
                                     _mm_add_epi16(_mm_mullo_epi16(b, kb), _mm_set1_epi16(127)));
    const __m128i yy = colour_sse::DivideWords(ny, kByM, byMMul);
    const auto scale = [&](__m128i x) {
      return colour_sse::DivideWords(_mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(f.h)), kByD, byDMul);
    };
    const auto chroma = [&](__m128i x, __m128i add, __m128i mul, __m128i pre, __m128i post) {
      const __m128i n = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(scale(x), yy), c), add);
      return _mm_srl_epi16(_mm_mulhi_epu16(_mm_srl_epi16(n, pre), mul), post);
    };
    cb = chroma(b, cbAdd, byDbMul, byDbPre, byDbPost);
    cr = chroma(r, crAdd, byDrMul, byDrPre, byDrPost);
    y = _mm_add_epi16(yy, _mm_set1_epi16(kOffset));
  }
};

namespace colour_sse {

// The 16-bit forms of Rgb8ToYCbCrWords876 for one matrix (see there).
struct Rgb876WordForm {
  struct Chroma {
    int32_t mul, low, whole;  // M, er and eq
    WordDivisor by;           // of the remainder
  };
  int32_t q[3], rho[3], off;  // luma weights (red, green, blue) as 255 q + rho
  WordDivisor byM;
  Chroma cb, cr;
};

constexpr Rgb876WordForm::Chroma MakeChroma876(int32_t d) {
  constexpr LumaScale sc = kScale<876>;
  const int64_t e = int64_t{sc.zero} * d + d / 2 - int64_t{sc.C} * 876;
  const int64_t whole = e >= 0 ? e / d : -((-e + d - 1) / d);
  const int64_t low = e - whole * d, mul = (int64_t{sc.C} << 16) / d;
  if (mul > 0xFFFF) throw "chroma estimate factor past 16 bits";
  int64_t most = 0;
  for (int64_t u = 0; u <= 2 * 876; ++u) {
    const int64_t rem = sc.C * u + low - ((u * mul) >> 16) * d;
    if (rem < 0 || rem > 0xFFFF) throw "chroma remainder outside 16 bits";
    most = rem > most ? rem : most;
  }
  return {static_cast<int32_t>(mul), static_cast<int32_t>(low), static_cast<int32_t>(whole),
          MakeWordDivisor(d, static_cast<int32_t>(most))};
}

constexpr Rgb876WordForm MakeRgb876WordForm(const CoefficientSet& k) {
  const int32_t w[3] = {k.Kr, k.Kg, k.Kb};
  Rgb876WordForm f{};
  int32_t best = 1 << 30;
  for (int choice = 0; choice < 8; ++choice) {
    int32_t q[3], rho[3], spread = 0, off = 0;
    for (int i = 0; i < 3; ++i) {
      q[i] = w[i] / 255 + ((choice >> i) & 1);
      rho[i] = w[i] - 255 * q[i];
      spread += rho[i] < 0 ? -rho[i] : rho[i];
      off += rho[i] < 0 ? -rho[i] : 0;
    }
    if (spread < best) {
      best = spread;
      for (int i = 0; i < 3; ++i) f.q[i] = q[i], f.rho[i] = rho[i];
      f.off = off;
    }
  }
  // N = sum(rho x) + 127 + 255 off lies in 127 .. 255 spread + 127.
  f.byM = MakeWordDivisor(255, 255 * best + 127);
  f.cb = MakeChroma876(k.Db);
  f.cr = MakeChroma876(k.Dr);
  return f;
}

}  // namespace colour_sse

// Y'CbCr on the 876 scale of eight pixels of full-range 8-bit R'G'B' in
// 16-bit lanes, RgbToYCbCr<8, 876, L>'s results, in 16-bit arithmetic:
// - luma floor((Kr r + Kg g + Kb b + 127) / 255): each weight K is
//   255 q + rho, the q of each chosen so that the rho spread over 0..255
//   stays within 16 bits; y = sum(q x) + floor(N / 255) - off, with
//   N = sum(rho x) + 127 + 255 off (off the negative rho's magnitudes), so
//   that 0 <= N < 2^16;
// - red and blue onto the scale, (a x + h) / d, as (a / d) x plus
//   ((a % d) x + h) / d;
// - chroma floor((C t + zero D + D/2) / D), t = x - y within -876..876:
//   with u = t + 876 the numerator is C u + E, E = eq D + er (0 <= er < D);
//   q1 = floor(u M / 2^16) with M = floor(C 2^16 / D) falls a little short
//   of the quotient, so rem = C u + er - q1 D, formed modulo 2^16, is the
//   true remainder, and eq + q1 + floor(rem / D) the chroma sample.
// Every bound is checked over its whole range when the forms are made.
template <Luma L>
struct Rgb8ToYCbCrWords876 {
  static constexpr LumaScale sc = kScale<876>;
  static constexpr colour_detail::ToScaleForm f = colour_detail::kToScale<8, 876>;
  static constexpr int32_t kOffset = L == Luma::kVideo ? sc.black : 0;
  static constexpr colour_sse::WordDivisor kByD = colour_sse::MakeWordDivisor(f.d, 255 * (f.a % f.d) + f.h);
  static constexpr colour_sse::Rgb876WordForm kForms[3] = {
      colour_sse::MakeRgb876WordForm(kCoefficientSets[1][0]), colour_sse::MakeRgb876WordForm(kCoefficientSets[1][1]),
      colour_sse::MakeRgb876WordForm(kCoefficientSets[1][2])};

  // The weights' whole parts are 1, 2 and 0 under every matrix: sum(q x)
  // is r + 2g.
  static_assert([] {
    for (const colour_sse::Rgb876WordForm& w : kForms) {
      if (w.q[0] != 1 || w.q[1] != 2 || w.q[2] != 0) return false;
    }
    return true;
  }());

  struct ChromaLanes {
    __m128i mul, d, low, whole, byMul, pre, post;
  };
  // Factors are members, as in Rgb8ToYCbCrWords.
  __m128i rho[3], lumaAdd, yAdd, uAdd, byMMul, byMPost;
  ChromaLanes cbLanes, crLanes;

  static __m128i Set(int64_t v) { return _mm_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF))); }
  static ChromaLanes LanesOf(const colour_sse::Rgb876WordForm::Chroma& c, int32_t d) {
    return {Set(c.mul), Set(d), Set(c.low), Set(c.whole), Set(c.by.mul), _mm_cvtsi32_si128(c.by.pre),
            _mm_cvtsi32_si128(c.by.post)};
  }

  // The set's matrix is found by its weights.
  explicit Rgb8ToYCbCrWords876(const CoefficientSet& k) {
    int m = 0;
    while (m < 2 && kCoefficientSets[1][m].Kg != k.Kg) ++m;
    const colour_sse::Rgb876WordForm& w = kForms[m];
    for (int i = 0; i < 3; ++i) rho[i] = Set(w.rho[i]);
    lumaAdd = Set(127 + 255 * w.off);
    yAdd = Set(kOffset - w.off);
    uAdd = Set(876 + w.off);
    byMMul = Set(w.byM.mul);
    byMPost = _mm_cvtsi32_si128(w.byM.post);
    cbLanes = LanesOf(w.cb, k.Db);
    crLanes = LanesOf(w.cr, k.Dr);
  }

  // y, cb, cr of eight pixels (r, g, b 0..255 as 16-bit lanes). The
  // products by constants are shifts and adds, leaving the multiplier to
  // the rest.
  void Convert(__m128i r, __m128i g, __m128i b, __m128i& y, __m128i& cb, __m128i& cr) const {
    static_assert(colour_sse::MakeWordDivisor(255, 0).pre == 0, "255 is odd");
    const __m128i n = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(r, rho[0]), _mm_mullo_epi16(g, rho[1])),
                                    _mm_add_epi16(_mm_mullo_epi16(b, rho[2]), lumaAdd));
    // y0 + off, y0 the luma above black
    const __m128i yq = _mm_add_epi16(_mm_srl_epi16(_mm_mulhi_epu16(n, byMMul), byMPost),
                                     _mm_add_epi16(r, _mm_add_epi16(g, g)));
    const auto scale = [&](__m128i x) {
      const __m128i part = _mm_add_epi16(colour_sse::TimesWords<f.a % f.d>(x), _mm_set1_epi16(f.h));
      return _mm_add_epi16(colour_sse::TimesWords<f.a / f.d>(x), colour_sse::DivideWords(part, kByD, Set(kByD.mul)));
    };
    const auto chroma = [&](__m128i x, const ChromaLanes& c) {
      const __m128i u = _mm_sub_epi16(_mm_add_epi16(scale(x), uAdd), yq);
      const __m128i q1 = _mm_mulhi_epu16(u, c.mul);
      const __m128i rem =
          _mm_sub_epi16(_mm_add_epi16(colour_sse::TimesWords<sc.C>(u), c.low), _mm_mullo_epi16(q1, c.d));
      const __m128i more = _mm_srl_epi16(_mm_mulhi_epu16(_mm_srl_epi16(rem, c.pre), c.byMul), c.post);
      return _mm_add_epi16(_mm_add_epi16(q1, c.whole), more);
    };
    cb = chroma(b, cbLanes);
    cr = chroma(r, crLanes);
    y = _mm_add_epi16(yq, yAdd);
  }
};

// Eight pixels of full-range 8-bit R'G'B' in 16-bit lanes to Y'CbCr on
// scale S (219 or 876) in 16-bit lanes.
template <int S, Luma L>
using Rgb8ToYCbCrEight = std::conditional_t<S == 219, Rgb8ToYCbCrWords<L>, Rgb8ToYCbCrWords876<L>>;

// Y'CbCr on scale S (219, 876 or 3504) of four pixels of full-range 10-bit
// R'G'B' in 32-bit lanes, RgbToYCbCr<10, S, L>'s results. Every step is a
// quotient of a numerator formed exactly, TruncatedQuotients: luma
// (Kr r + Kg g + Kb b + M/2) / M, two pmaddwd of 16-bit factors; red and
// blue onto the scale, (a x + h) / d, and chroma ((x - y) C + zero D + D/2)
// / D, formed in double precision. Each numerator lies in 0 .. 2^24 - 1 and
// each divisor below 2^22.
template <int S, Luma L>
struct Rgb10ToYCbCrByDoubles {
  static constexpr colour_detail::ToScaleForm f = colour_detail::kToScale<10, S>;
  static constexpr LumaScale sc = kScale<S>;
  static constexpr int32_t kMax = colour_detail::MaxOf(10);
  static_assert(int64_t{kMax} * S + kMax / 2 < (int64_t{1} << 24) && f.d < (1 << 22));

  __m128i rgLanes, bHalf;
  __m128d a, h, byD, byM, c, cbAdd, crAdd, byDb, byDr;

  explicit Rgb10ToYCbCrByDoubles(const CoefficientSet& k)
      : rgLanes(colour_sse::FactorPair(k.Kr, k.Kg)),
        bHalf(colour_sse::FactorPair(k.Kb, kMax / 2)),
        a(_mm_set1_pd(f.a)),
        h(_mm_set1_pd(f.h)),
        byD(_mm_set1_pd(colour_sse::ReciprocalUp(f.d))),
        byM(_mm_set1_pd(colour_sse::ReciprocalUp(kMax))),
        c(_mm_set1_pd(sc.C)),
        cbAdd(_mm_set1_pd(sc.zero * k.Db + k.Db / 2)),
        crAdd(_mm_set1_pd(sc.zero * k.Dr + k.Dr / 2)),
        byDb(_mm_set1_pd(colour_sse::ReciprocalUp(k.Db))),
        byDr(_mm_set1_pd(colour_sse::ReciprocalUp(k.Dr))) {}

  // y, cb, cr of four pixels (r, g, b 0..1023 as 32-bit lanes).
  void Convert(__m128i r, __m128i g, __m128i b, __m128i& y, __m128i& cb, __m128i& cr) const {
    const __m128i n = _mm_add_epi32(_mm_madd_epi16(_mm_or_si128(r, _mm_slli_epi32(g, 16)), rgLanes),
                                    _mm_madd_epi16(_mm_or_si128(b, _mm_set1_epi32(1 << 16)), bHalf));
    const __m128i y0 = colour_sse::TruncatedQuotients(n, byM);
    const auto chroma = [&](__m128i x, __m128d add, __m128d by) {
      return colour_sse::TruncatedQuotients(_mm_sub_epi32(colour_sse::TruncatedQuotients(x, a, h, byD), y0), c, add,
                                            by);
    };
    cb = chroma(b, cbAdd, byDb);
    cr = chroma(r, crAdd, byDr);
    y = L == Luma::kVideo ? _mm_add_epi32(y0, _mm_set1_epi32(sc.black)) : y0;
  }
};

// Y'CbCr on scale S of `count` R'G'B' pixels at precision P, each T samples
// from the one before with R', G' and B' at R, G and B, from g on, into y,
// cb and cr: for 8-bit samples eight at a time with SSE2 onto the 219 and
// 876 scales, for 10-bit ones four at a time onto every scale; the rest one
// by one.
template <int P, int S, Luma L, int T, int R, int G, int B, class Sample>
void RgbRunToYCbCr(const Sample* g, int count, const CoefficientSet& k, int32_t* y, int32_t* cb, int32_t* cr) {
  int i = 0;
  if constexpr (P == 10) {
    const Rgb10ToYCbCrByDoubles<S, L> words(k);
    const auto store = [](int32_t* out, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v); };
    for (; i + 4 <= count; i += 4) {
      const Sample* q = g + i * T;
      const auto lanes = [&](int at) {
        return _mm_setr_epi32(static_cast<int32_t>(q[at]), static_cast<int32_t>(q[T + at]),
                              static_cast<int32_t>(q[2 * T + at]), static_cast<int32_t>(q[3 * T + at]));
      };
      __m128i vy, vcb, vcr;
      words.Convert(lanes(R), lanes(G), lanes(B), vy, vcb, vcr);
      store(y + i, vy);
      store(cb + i, vcb);
      store(cr + i, vcr);
    }
  } else if constexpr (P == 8 && (S == 219 || S == 876)) {
    const Rgb8ToYCbCrEight<S, L> words(k);
    const auto store = [](int32_t* out, __m128i v) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(v, _mm_setzero_si128()));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(v, _mm_setzero_si128()));
    };
    for (; i + 8 <= count; i += 8) {
      const Sample* q = g + i * T;
      __m128i vy, vcb, vcr;
      if constexpr (sizeof(Sample) == 1 && (T == 3 || T == 4)) {
        // Eight pixels, each sample a byte of its pixel's 32-bit lane.
        const __m128i v0 = colour_sse::FourPixels<T>(q), v1 = colour_sse::FourPixels<T>(q, 1);
        words.Convert(colour_sse::BytesOfLanes(v0, v1, R), colour_sse::BytesOfLanes(v0, v1, G),
                      colour_sse::BytesOfLanes(v0, v1, B), vy, vcb, vcr);
      } else {
        const auto lanes = [&](int at) {
          const auto s = [&](int j) { return static_cast<int16_t>(q[j * T + at]); };
          return _mm_setr_epi16(s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7));
        };
        words.Convert(lanes(R), lanes(G), lanes(B), vy, vcb, vcr);
      }
      store(y + i, vy);
      store(cb + i, vcb);
      store(cr + i, vcr);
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
