// "r4fl" samples: each float is an integer code divided by a per-coding
// constant F, written with one single-precision division and read back as the
// single-precision product f * F truncated toward zero, so that every code in
// the clamp ranges below survives float and back unchanged.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "core/colour.h"

namespace vorel {

static_assert(FLT_EVAL_METHOD == 0, "float samples need single-precision arithmetic");

// The codings that meet "r4fl", as far as its values go.
enum class FloatCoding : uint8_t {
  kRgb8,     // RGB8bf, RGBA8bf
  kRgb10,    // RGB10bf, RGBA10bf
  kYCbCr8v,  // 8-bit `v` codings (4:2:2 and 4:4:4)
  kYCbCr8u,  // YCbCr8bu444, YCbCrA8bu4444
  kYCbCr10,  // 10-bit codings (4:2:2 and 4:4:4)
};

struct FloatCodingTraits {
  FloatCoding coding;
  int32_t F;                   // Y', Cb, Cr float = code / F
  int32_t lumaBlack = 0;       // taken off before writing, put back after reading
  int32_t lumaLo = 0, lumaHi = 0;
  int32_t chromaLo = 0, chromaHi = 0;
  int32_t alphaMax;            // alpha float = full-range alpha / alphaMax
  bool videoAlpha = false;     // the coding holds alpha on the video scale,
  int32_t alphaBlack = 0, alphaRange = 0, alphaLo = 0, alphaHi = 0;  // with these black, range, clamp
  int S = 0;                   // R'G'B' codings: luma scale of the floats
  int rgbBits = 0;             // R'G'B' codings: their precision
};

inline constexpr FloatCodingTraits kFloatCodings[] = {
    {.coding = FloatCoding::kRgb8, .F = 1023, .alphaMax = 255, .S = 876, .rgbBits = 8},
    {.coding = FloatCoding::kRgb10, .F = 4095, .alphaMax = 1023, .S = 3504, .rgbBits = 10},
    {.coding = FloatCoding::kYCbCr8v, .F = 255, .lumaBlack = 16, .lumaLo = 1, .lumaHi = 254,
     .chromaLo = 1, .chromaHi = 254, .alphaMax = 255, .videoAlpha = true, .alphaBlack = 16,
     .alphaRange = 219, .alphaLo = 1, .alphaHi = 254},
    {.coding = FloatCoding::kYCbCr8u, .F = 255, .lumaLo = 0, .lumaHi = 255, .chromaLo = 1,
     .chromaHi = 254, .alphaMax = 255},
    {.coding = FloatCoding::kYCbCr10, .F = 1023, .lumaBlack = 64, .lumaLo = 4, .lumaHi = 1019,
     .chromaLo = 4, .chromaHi = 1019, .alphaMax = 1023, .videoAlpha = true, .alphaBlack = 64,
     .alphaRange = 876, .alphaLo = 4, .alphaHi = 1019},
};
static_assert([] {
  for (int i = 0; i < 5; ++i) {
    if (static_cast<int>(kFloatCodings[i].coding) != i) return false;
  }
  return true;
}());

template <FloatCoding K>
inline constexpr FloatCodingTraits kFloatCoding = kFloatCodings[static_cast<int>(K)];

template <FloatCoding K>
inline constexpr bool kIsRgbFloatCoding = K == FloatCoding::kRgb8 || K == FloatCoding::kRgb10;

// Writing: the code divided by F in single precision (not times 1/F).
inline float CodeToFloat(int32_t code, int32_t F) {
  return static_cast<float>(code) / static_cast<float>(F);
}

// Reading: t(f, F), the single-precision product truncated toward zero.
// NaN gives 0; products beyond the int32 range saturate.
inline int32_t FloatToCode(float f, int32_t F) {
  const float p = f * static_cast<float>(F);
  if (std::isnan(p)) return 0;
  if (p >= 2147483648.0f) return INT32_MAX;
  if (p < -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(p);
}

namespace float_detail {
inline int32_t Clamp64(int64_t v, int32_t lo, int32_t hi) {
  return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v);
}
}  // namespace float_detail

// ---- Decoders: coding samples to floats.

// Y' of a Y'CbCr coding, or the zero-based Y that an R'G'B' coding gets from
// RgbToYCbCr<p, S, Luma::kZeroBased>; video luma below black writes 0.
template <FloatCoding K>
float LumaToFloat(int32_t y) {
  constexpr FloatCodingTraits t = kFloatCoding<K>;
  const int32_t v = y - t.lumaBlack;
  return CodeToFloat(v < 0 ? 0 : v, t.F);
}

template <FloatCoding K>
float ChromaToFloat(int32_t c) {
  return CodeToFloat(c, kFloatCoding<K>.F);
}

// The coding's alpha; video-scale alpha is first taken to full range.
template <FloatCoding K>
float AlphaToFloat(int32_t a) {
  constexpr FloatCodingTraits t = kFloatCoding<K>;
  if constexpr (t.videoAlpha) {
    a = float_detail::Clamp64(
        (static_cast<int64_t>(a - t.alphaBlack) * t.alphaMax + t.alphaRange / 2) / t.alphaRange, 0,
        t.alphaMax);
  }
  return CodeToFloat(a, t.alphaMax);
}

// ---- Encoders: floats to coding samples.

// Y' of a Y'CbCr coding: t(f, F) plus the black level, clamped.
template <FloatCoding K>
int32_t FloatToLuma(float f) {
  static_assert(!kIsRgbFloatCoding<K>, "R'G'B' codings read floats with FloatToRgb");
  constexpr FloatCodingTraits t = kFloatCoding<K>;
  return float_detail::Clamp64(int64_t{FloatToCode(f, t.F)} + t.lumaBlack, t.lumaLo, t.lumaHi);
}

template <FloatCoding K>
int32_t FloatToChroma(float f) {
  static_assert(!kIsRgbFloatCoding<K>, "R'G'B' codings read floats with FloatToRgb");
  constexpr FloatCodingTraits t = kFloatCoding<K>;
  return float_detail::Clamp64(FloatToCode(f, t.F), t.chromaLo, t.chromaHi);
}

// Alpha in the coding's convention. Video-scale alpha rounds with
// floor(M / 2) - 1 (126, 510), as the other full-to-video alpha conversions.
template <FloatCoding K>
int32_t FloatToAlpha(float f) {
  constexpr FloatCodingTraits t = kFloatCoding<K>;
  const int64_t a = FloatToCode(f, t.alphaMax);
  if constexpr (t.videoAlpha) {
    return float_detail::Clamp64((a * t.alphaRange + (t.alphaMax / 2 - 1)) / t.alphaMax + t.alphaBlack,
                                 t.alphaLo, t.alphaHi);
  } else {
    return float_detail::Clamp64(a, 0, t.alphaMax);
  }
}

// Y', Cb, Cr floats to the R'G'B' of an R'G'B' coding: the truncated codes,
// unclamped, go through YCbCrToRgb with zero-based luma; only the R'G'B'
// results are clamped.
template <FloatCoding K>
Rgb FloatToRgb(float y, float cb, float cr, const CoefficientSet& k) {
  static_assert(kIsRgbFloatCoding<K>, "only R'G'B' codings convert floats to R'G'B'");
  constexpr FloatCodingTraits t = kFloatCoding<K>;
  return YCbCrToRgb<t.S, t.rgbBits, Luma::kZeroBased>(FloatToCode(y, t.F), FloatToCode(cb, t.F),
                                                      FloatToCode(cr, t.F), k);
}

}  // namespace vorel
