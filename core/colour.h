// Conversions between R'G'B' and Y'CbCr samples, shared bit-exactly by every
// family: the matrix is chosen by ycbcrMatrix, the Y'CbCr side sits on one of
// three integer luma scales (219, 876, 3504 for 8, 10, 12 bits).
//
// Families fix the precision, the scale and the luma convention as template
// arguments, take a CoefficientSet from SelectCoefficients once per call and
// convert each pixel inline. Inputs are the samples a routine reads from its
// fields (0..2^p - 1, 0..2^n - 1); YCbCrToRgb also takes the unbounded values
// of the float reader.
#pragma once

#include <cstdint>

namespace vorel {

// Truncating division by a matrix coefficient without a divide instruction:
// with m = ceil(2^36 / d), (|n| * m) >> 36 is |n| / d exactly for every
// |n| < 2^24 and d < 2^12 (the error n * (m * d - 2^36) stays below 2^36).
// Larger numerators, which only values far outside any sample range give,
// take the plain division.
struct Divisor {
  int32_t d;
  uint64_t m;
  constexpr explicit Divisor(int32_t divisor)
      : d(divisor), m(((uint64_t{1} << 36) + static_cast<uint64_t>(divisor) - 1) / static_cast<uint64_t>(divisor)) {}
  template <class T>
  constexpr T Div(T n) const {
    const uint64_t a = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    if (a >= (uint64_t{1} << 24)) return n / static_cast<T>(d);
    const T q = static_cast<T>((a * m) >> 36);
    return n < 0 ? -q : q;
  }
  // The same for |n| < 2^24, which every sample of up to 12 bits gives.
  constexpr int32_t DivSmall(int32_t n) const {
    const uint64_t a = static_cast<uint64_t>(n < 0 ? -static_cast<int64_t>(n) : n);
    const int32_t q = static_cast<int32_t>((a * m) >> 36);
    return n < 0 ? -q : q;
  }
};

// Luma weights and chroma divisors of one matrix at one scale S:
// Kr + Kg + Kb = S, Dr = S - Kr, Db = S - Kb; with their dividers.
struct CoefficientSet {
  int32_t Kr, Kg, Kb, Dr, Db;
  Divisor byKg{Kg}, byDr{Dr}, byDb{Db};
};

enum class Matrix : uint8_t { kBt601, kBt709, kSmpte240M };

// Y'CbCr side of a conversion: luma range S, chroma half-range C, video black
// level and chroma zero.
struct LumaScale {
  int32_t S, C, black, zero;
};

inline constexpr LumaScale kLumaScales[] = {
    {219, 112, 16, 128},
    {876, 448, 64, 512},
    {3504, 1792, 256, 2048},
};

// Index into kLumaScales and kCoefficientSets; -1 for an unknown scale.
constexpr int ScaleIndex(int scale) {
  return scale == 219 ? 0 : scale == 876 ? 1 : scale == 3504 ? 2 : -1;
}

template <int S>
inline constexpr LumaScale kScale = [] {
  static_assert(ScaleIndex(S) >= 0, "luma scale must be 219, 876 or 3504");
  return kLumaScales[ScaleIndex(S)];
}();

// The standards' luma weights times S: Kr and Kb truncated, Kg = S - Kr - Kb;
// then Dr = S - Kr and Db = S - Kb. Rows by scale, columns by Matrix.
inline constexpr CoefficientSet kCoefficientSets[3][3] = {
    {{65, 130, 24, 154, 195}, {46, 158, 15, 173, 204}, {46, 154, 19, 173, 200}},
    {{261, 516, 99, 615, 777}, {186, 627, 63, 690, 813}, {185, 615, 76, 691, 800}},
    {{1047, 2058, 399, 2457, 3105}, {744, 2508, 252, 2760, 3252}, {742, 2458, 304, 2762, 3200}},
};

constexpr Matrix MatrixOf(int32_t ycbcrMatrix) {
  return ycbcrMatrix == 1 ? Matrix::kBt709 : ycbcrMatrix == 2 ? Matrix::kSmpte240M : Matrix::kBt601;
}

// ycbcrMatrix 1 is BT.709, 2 SMPTE 240M, anything else BT.601. A scale other
// than 219, 876 or 3504 is a caller bug; it gets the 219 sets.
constexpr CoefficientSet SelectCoefficients(int32_t ycbcrMatrix, int scale) {
  const int s = ScaleIndex(scale) < 0 ? 0 : ScaleIndex(scale);
  return kCoefficientSets[s][static_cast<int>(MatrixOf(ycbcrMatrix))];
}

// Video Y'CbCr carries Y + black; the `u` codings, "r408" and "r4fl" carry Y.
enum class Luma : uint8_t { kVideo, kZeroBased };

// Video-range R'G'B' layouts: "VRGB" (8 bits, black 16, scale 219) and
// "S10k"/"S210" (10 bits, black 64, scale 876).
enum class VideoRgb : uint8_t { kVrgb, kS10k };

struct YCbCr {
  int32_t y, cb, cr;
};

struct Rgb {
  int32_t r, g, b;
};

namespace colour_detail {

// (n +- h) / d with the sign of n: rounds half away from zero.
template <class T>
constexpr T DivHalfAway(T n, T h, T d) {
  return n >= 0 ? (n + h) / d : (n - h) / d;
}

template <class T>
constexpr T Clamp(T v, T lo, T hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

constexpr int32_t MaxOf(int p) { return (int32_t{1} << p) - 1; }

// Full-range p-bit sample rounded onto scale S: (a * X + h) / d, the reduced
// form of (X * S + M/2) / M for every X in 0..M.
struct ToScaleForm {
  int p, S;
  int32_t a, h, d;
};
inline constexpr ToScaleForm kToScaleForms[] = {
    {8, 219, 73, 42, 85},     {8, 876, 292, 42, 85},      {9, 219, 3, 3, 7},
    {10, 219, 73, 170, 341},  {10, 876, 292, 170, 341},   {10, 3504, 1168, 170, 341},
    {12, 876, 292, 682, 1365},
};

// Scale-S numerator N (a red or blue sample times C) to p-bit R'G'B':
// (a * N + h) / d, the reduced form of (N * M + S*C/2) / (S * C).
struct FromScaleForm {
  int S, p;
  int64_t a, d, h;
};
inline constexpr FromScaleForm kFromScaleForms[] = {
    {219, 8, 85, 8176, 4088},         {219, 9, 7, 336, 168},
    {219, 10, 341, 8176, 4088},       {876, 8, 85, 130816, 65408},
    {876, 10, 341, 130816, 65408},    {876, 12, 1365, 130816, 65408},
    {3504, 10, 341, 2093056, 1046528},
};

template <int P, int S>
inline constexpr ToScaleForm kToScale = [] {
  for (const ToScaleForm& f : kToScaleForms) {
    if (f.p == P && f.S == S) return f;
  }
  throw "no R'G'B' to Y'CbCr conversion at this precision and scale";
}();

template <int S, int P>
inline constexpr FromScaleForm kFromScale = [] {
  for (const FromScaleForm& f : kFromScaleForms) {
    if (f.S == S && f.p == P) return f;
  }
  throw "no Y'CbCr to R'G'B' conversion at this scale and precision";
}();

// Video-range R'G'B' source on the coding's scale S: black level, the luma
// divisor (the source's own scale) and how R', B' reach scale S.
struct VideoSourceForm {
  VideoRgb source;
  int S;
  int32_t black, yHalf, yDiv;  // Y = (sum K (X - black) +- yHalf) / yDiv
  int32_t mul, half, div;      // R' = (mul * (X - black) +- half) / div
};
inline constexpr VideoSourceForm kVideoSourceForms[] = {
    {VideoRgb::kVrgb, 219, 16, 109, 219, 1, 0, 1},
    {VideoRgb::kS10k, 219, 64, 438, 876, 1, 2, 4},
    {VideoRgb::kVrgb, 876, 16, 109, 219, 4, 0, 1},
    {VideoRgb::kS10k, 876, 64, 438, 876, 1, 0, 1},
};

// Video-range R'G'B' target from a coding on scale S: R' = (mul * N +- half)
// / div lands on the target's scale T; the result gets `black` and is
// clamped to lo..hi.
struct VideoTargetForm {
  int S;
  VideoRgb target;
  int32_t T, mul, half, div, black, lo, hi;
};
inline constexpr VideoTargetForm kVideoTargetForms[] = {
    {219, VideoRgb::kVrgb, 219, 1, 56, 112, 16, 1, 254},
    {219, VideoRgb::kS10k, 876, 4, 56, 112, 64, 4, 1019},
    {876, VideoRgb::kVrgb, 219, 1, 896, 1792, 16, 1, 254},
    {876, VideoRgb::kS10k, 876, 1, 224, 448, 64, 4, 1019},
};

template <VideoRgb V, int S>
inline constexpr VideoSourceForm kVideoSource = [] {
  for (const VideoSourceForm& f : kVideoSourceForms) {
    if (f.source == V && f.S == S) return f;
  }
  throw "video-range R'G'B' converts only with the 219 and 876 scales";
}();

template <int S, VideoRgb V>
inline constexpr VideoTargetForm kVideoTarget = [] {
  for (const VideoTargetForm& f : kVideoTargetForms) {
    if (f.S == S && f.target == V) return f;
  }
  throw "video-range R'G'B' converts only with the 219 and 876 scales";
}();

// Chroma from the red or blue sample X' and Y on scale S (steps shared by the
// full- and video-range sources). The rounding half is added whatever the
// sign; negative numerators (video sources outside their nominal range)
// truncate toward zero.
template <int S>
constexpr int32_t ChromaFrom(int32_t x, int32_t y, const Divisor& div) {
  constexpr LumaScale sc = kScale<S>;
  return div.Div((x - y) * sc.C + sc.zero * div.d + div.d / 2);
}

template <int S, Luma L>
constexpr YCbCr FinishYCbCr(int32_t y, int32_t r, int32_t b, const CoefficientSet& k) {
  constexpr int32_t offset = L == Luma::kVideo ? kScale<S>.black : 0;
  return {y + offset, ChromaFrom<S>(b, y, k.byDb), ChromaFrom<S>(r, y, k.byDr)};
}

}  // namespace colour_detail

// Full-range p-bit sample rounded onto luma scale S (red and blue before the
// chroma step): (X * S + M/2) / M, by the reduced form. X in 0..M.
template <int P, int S>
constexpr int32_t RgbToScale(int32_t x) {
  constexpr colour_detail::ToScaleForm f = colour_detail::kToScale<P, S>;
  return (f.a * x + f.h) / f.d;
}

// A red or blue numerator N = c * D + y * C on scale S to p-bit R'G'B',
// unclamped: (N * M + S*C/2) / (S * C), by the reduced form, in 64 bits.
template <int S, int P>
constexpr int64_t ScaleToRgb(int64_t n) {
  constexpr colour_detail::FromScaleForm f = colour_detail::kFromScale<S, P>;
  return (f.a * n + f.h) / f.d;
}

// Full-range p-bit R'G'B' (each 0..2^p - 1) to Y'CbCr on scale S. Results lie
// in black..black + S and zero - C..zero + C; nothing is clamped.
template <int P, int S, Luma L>
constexpr YCbCr RgbToYCbCr(int32_t r, int32_t g, int32_t b, const CoefficientSet& k) {
  constexpr int32_t m = colour_detail::MaxOf(P);
  const int32_t y = (k.Kr * r + k.Kg * g + k.Kb * b + m / 2) / m;
  return colour_detail::FinishYCbCr<S, L>(y, RgbToScale<P, S>(r), RgbToScale<P, S>(b), k);
}

// "VRGB" (0..255) or "S10k"/"S210" (0..1023) samples to Y'CbCr on the
// coding's scale S (219 or 876), rounding luma and the rescaled red and blue
// half away from zero. Samples outside the nominal video range give results
// outside the coding's range; clamping them is the caller's business.
template <VideoRgb V, int S, Luma L>
constexpr YCbCr VideoRgbToYCbCr(int32_t r, int32_t g, int32_t b, const CoefficientSet& k) {
  using colour_detail::DivHalfAway;
  constexpr colour_detail::VideoSourceForm f = colour_detail::kVideoSource<V, S>;
  const int32_t dr = r - f.black, dg = g - f.black, db = b - f.black;
  const int32_t y = DivHalfAway(k.Kr * dr + k.Kg * dg + k.Kb * db, f.yHalf, f.yDiv);
  const int32_t rs = DivHalfAway(f.mul * dr, f.half, f.div);
  const int32_t bs = DivHalfAway(f.mul * db, f.half, f.div);
  return colour_detail::FinishYCbCr<S, L>(y, rs, bs, k);
}

// Y'CbCr on scale S to full-range p-bit R'G'B', each clamped to 0..2^p - 1.
// Computed exactly in 64 bits: 3504-scale pixels outside the gamut pass 32
// bits, and the float reader hands over unclamped values of any size.
template <int S, int P, Luma L>
constexpr Rgb YCbCrToRgb(int64_t y, int64_t cb, int64_t cr, const CoefficientSet& k) {
  constexpr LumaScale sc = kScale<S>;
  constexpr int64_t m = colour_detail::MaxOf(P);
  if constexpr (L == Luma::kVideo) y -= sc.black;
  const int64_t nr = (cr - sc.zero) * k.Dr + y * sc.C;
  const int64_t nb = (cb - sc.zero) * k.Db + y * sc.C;
  const int64_t r = ScaleToRgb<S, P>(nr);
  const int64_t b = ScaleToRgb<S, P>(nb);
  const int64_t g = k.byKg.Div(y * m - k.Kr * r - k.Kb * b + k.Kg / 2);
  using colour_detail::Clamp;
  return {static_cast<int32_t>(Clamp<int64_t>(r, 0, m)), static_cast<int32_t>(Clamp<int64_t>(g, 0, m)),
          static_cast<int32_t>(Clamp<int64_t>(b, 0, m))};
}

// The same for samples of the scale's own range (0..255 on the 219 scale,
// 0..1023 on the 876 scale), in 32-bit arithmetic: every intermediate stays
// far inside it there, and the results are YCbCrToRgb's. (The 3504 scale
// takes YCbCrToRgb itself.)
template <int S, int P, Luma L>
constexpr Rgb YCbCrSampleToRgb(int32_t y, int32_t cb, int32_t cr, const CoefficientSet& k) {
  if constexpr (S != 219 && S != 876) {
    return YCbCrToRgb<S, P, L>(y, cb, cr, k);
  } else {
    constexpr LumaScale sc = kScale<S>;
    constexpr colour_detail::FromScaleForm f = colour_detail::kFromScale<S, P>;
    constexpr int32_t m = colour_detail::MaxOf(P);
    constexpr int32_t a = static_cast<int32_t>(f.a), h = static_cast<int32_t>(f.h), d = static_cast<int32_t>(f.d);
    // Codes lie below 2 x zero: |numerator| is at most S x zero (chroma,
    // D below S) plus C x (2 x zero - black) (luma above black).
    static_assert((int64_t{S} * sc.zero + int64_t{sc.C} * (2 * sc.zero - sc.black)) * f.a + f.h < (int64_t{1} << 31));
    if constexpr (L == Luma::kVideo) y -= sc.black;
    const int32_t nr = (cr - sc.zero) * k.Dr + y * sc.C;
    const int32_t nb = (cb - sc.zero) * k.Db + y * sc.C;
    const int32_t r = (a * nr + h) / d;
    const int32_t b = (a * nb + h) / d;
    const int32_t g = k.byKg.DivSmall(y * m - k.Kr * r - k.Kb * b + k.Kg / 2);
    using colour_detail::Clamp;
    return {Clamp(r, 0, m), Clamp(g, 0, m), Clamp(b, 0, m)};
  }
}

// How a division by a constant rounds: half away from zero (the rounding
// half moves with the sign of the numerator), or half up with truncation
// toward zero (the half is added whatever the sign).
enum class Rounding : uint8_t { kHalfAway, kHalfUpTruncate };

// Y'CbCr of a coding on scale S (219 or 876; samples 0..2^n - 1) to "VRGB"
// or "S10k"/"S210" values: rounded (half away from zero unless a coding's
// decoders say otherwise), offset by the target's black level, then clamped
// to 1..254 or 4..1019.
template <int S, VideoRgb V, Luma L, Rounding R = Rounding::kHalfAway>
constexpr Rgb YCbCrToVideoRgb(int32_t y, int32_t cb, int32_t cr, const CoefficientSet& k) {
  using colour_detail::Clamp;
  using colour_detail::DivHalfAway;
  constexpr LumaScale sc = kScale<S>;
  constexpr colour_detail::VideoTargetForm f = colour_detail::kVideoTarget<S, V>;
  const auto div = [](int32_t n, int32_t h, int32_t d) {
    return R == Rounding::kHalfAway ? DivHalfAway(n, h, d) : (n + h) / d;  // by constants
  };
  if constexpr (L == Luma::kVideo) y -= sc.black;
  const int32_t nr = (cr - sc.zero) * k.Dr + y * sc.C;
  const int32_t nb = (cb - sc.zero) * k.Db + y * sc.C;
  const int32_t r = div(f.mul * nr, f.half, f.div);
  const int32_t b = div(f.mul * nb, f.half, f.div);
  const int32_t gn = y * f.T - k.Kr * r - k.Kb * b, gh = k.Kg / 2;
  const int32_t g = k.byKg.DivSmall(R == Rounding::kHalfAway && gn < 0 ? gn - gh : gn + gh);
  return {Clamp(r + f.black, f.lo, f.hi), Clamp(g + f.black, f.lo, f.hi), Clamp(b + f.black, f.lo, f.hi)};
}

}  // namespace vorel
