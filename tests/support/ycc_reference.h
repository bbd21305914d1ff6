// Reference conversions of the R'G'B' encoders, written from their formulas
// and independent of core/colour.h: Y'CbCr on the luma scale 219, 876 or
// 3504 to full-range R'G'B' of `bits` bits (8 or 10), video alpha to full
// range, and the truncated single-precision products of "r4fl" floats.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace vorel::test {

struct YccMatrix {
  int Kr, Kg, Kb, Dr, Db;
};

// By scale (219, 876, 3504) and ycbcrMatrix (BT.601, BT.709, SMPTE 240M):
// the weights truncated on the scale, Kg = S - Kr - Kb, Dr = S - Kr,
// Db = S - Kb.
inline const YccMatrix& YccMatrixFor(int scale, int32_t ycbcrMatrix) {
  static const YccMatrix kMatrices[3][3] = {
      {{65, 130, 24, 154, 195}, {46, 158, 15, 173, 204}, {46, 154, 19, 173, 200}},
      {{261, 516, 99, 615, 777}, {186, 627, 63, 690, 813}, {185, 615, 76, 691, 800}},
      {{1047, 2058, 399, 2457, 3105}, {744, 2508, 252, 2760, 3252}, {742, 2458, 304, 2762, 3200}}};
  return kMatrices[scale == 219 ? 0 : scale == 876 ? 1 : 2][ycbcrMatrix == 1 ? 1 : ycbcrMatrix == 2 ? 2 : 0];
}

inline int ClampTo(int64_t v, int64_t max) { return v < 0 ? 0 : v > max ? static_cast<int>(max) : static_cast<int>(v); }

// Y'CbCr on `scale` (video luma from black 16 x scale / 219, or zero-based)
// to R, G, B of `bits` bits: R = ((cr Dr + y C) (M / 3) + h) / d with
// d = S C / 3 and h = d / 2, B likewise, G = (y M - Kr R - Kb B + Kg / 2) / Kg
// from the unclamped R and B; every division truncates toward zero, then
// each result is clamped to 0..M (M = 2^bits - 1).
inline std::array<int, 3> YccToRgbRef(int bits, int scale, int32_t ycbcrMatrix, int64_t y, int64_t cb, int64_t cr,
                                      bool zeroBased) {
  const YccMatrix& k = YccMatrixFor(scale, ycbcrMatrix);
  const int64_t unit = scale / 219;  // 1, 4, 16
  const int64_t black = 16 * unit, zero = 128 * unit, c = 112 * unit;
  const int64_t max = (int64_t{1} << bits) - 1;
  const int64_t divisor = scale * c / 3, addend = divisor / 2;
  if (!zeroBased) y -= black;
  cb -= zero;
  cr -= zero;
  const int64_t r = ((y * c + cr * k.Dr) * (max / 3) + addend) / divisor;
  const int64_t b = ((y * c + cb * k.Db) * (max / 3) + addend) / divisor;
  const int64_t g = (y * max - k.Kr * r - k.Kb * b + k.Kg / 2) / k.Kg;
  return {ClampTo(r, max), ClampTo(g, max), ClampTo(b, max)};
}

// Video alpha on `scale` to full range of `bits` bits, half the scale
// (rounded down) added, truncated toward zero and clamped.
inline int VideoAlphaRef(int bits, int scale, int64_t a) {
  const int64_t max = (int64_t{1} << bits) - 1;
  return ClampTo(((a - 16 * (scale / 219)) * max + scale / 2) / scale, max);
}

// Pixel x of a 4:2:2 row of `width` pixels from its pairs, load(k) giving
// pair k as {y0, cb, y1, cr}: the even pixel takes its pair's chroma, an odd
// one the mean (C[k] + C[k + 1] + 1) >> 1 with the next pair, or its own
// pair's chroma at the end of an even-width row. Gives {y, cb, cr}.
template <class Load>
std::array<int64_t, 3> UpSampledPixel(int64_t x, int32_t width, Load load) {
  const int64_t k = x / 2, pairs = (int64_t{width} + 1) / 2;
  const std::array<int64_t, 4> p = load(k);
  if ((x & 1) == 0) return {p[0], p[1], p[3]};
  if (k + 1 >= pairs) return {p[2], p[1], p[3]};
  const std::array<int64_t, 4> n = load(k + 1);
  return {p[2], (p[1] + n[1] + 1) >> 1, (p[3] + n[3] + 1) >> 1};
}

// t(f): the single-precision product truncated toward zero; NaN 0,
// products beyond 32 bits saturate.
inline int64_t FloatCode(float f, float scale) {
  const float p = f * scale;
  if (std::isnan(p)) return 0;
  if (p >= 2147483648.0f) return INT32_MAX;
  if (p < -2147483648.0f) return INT32_MIN;
  return static_cast<int64_t>(p);
}

}  // namespace vorel::test
