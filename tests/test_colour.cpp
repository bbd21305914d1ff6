// Conversions between R'G'B' and Y'CbCr.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/colour.h"
#include "core/colour_sse.h"

namespace vorel {
namespace {

constexpr Matrix kMatrices[] = {Matrix::kBt601, Matrix::kBt709, Matrix::kSmpte240M};

CoefficientSet SetOf(Matrix m, int scale) {
  return kCoefficientSets[ScaleIndex(scale)][static_cast<int>(m)];
}

// Exact quotient rounded to nearest, halves away from zero.
int64_t RoundHalfAway(int64_t n, int64_t d) {
  return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
}

// A precision and a scale, as types, to run one check over every pairing
// the codings use.
template <int P, int S>
struct At {
  static constexpr int kP = P;
  static constexpr int kS = S;
};
template <class... Cs, class F>
void ForEach(F&& f) {
  (f(Cs{}), ...);
}
// R'G'B' precision p with Y'CbCr scale S.
template <class F>
void ForEachPairing(F&& f) {
  ForEach<At<8, 219>, At<8, 876>, At<9, 219>, At<10, 219>, At<10, 876>, At<10, 3504>, At<12, 876>>(f);
}

TEST(Coefficients, AreTheTruncatedWeightsOfEachStandard) {
  struct Weights {
    Matrix matrix;
    int64_t kr, kb;  // in ten-thousandths
  };
  const Weights weights[] = {{Matrix::kBt601, 2990, 1140}, {Matrix::kBt709, 2126, 722}, {Matrix::kSmpte240M, 2120, 870}};
  for (const LumaScale& sc : kLumaScales) {
    for (const Weights& w : weights) {
      const CoefficientSet k = SetOf(w.matrix, sc.S);
      SCOPED_TRACE(testing::Message() << "S " << sc.S << " matrix " << static_cast<int>(w.matrix));
      EXPECT_EQ(k.Kr, w.kr * sc.S / 10000);
      EXPECT_EQ(k.Kb, w.kb * sc.S / 10000);
      EXPECT_EQ(k.Kr + k.Kg + k.Kb, sc.S);
      EXPECT_EQ(k.Dr, sc.S - k.Kr);
      EXPECT_EQ(k.Db, sc.S - k.Kb);
    }
  }
}

TEST(Coefficients, MatrixSelection) {
  struct Case {
    int32_t ycbcrMatrix;
    int scale;
    CoefficientSet expected;
  };
  const Case cases[] = {
      {0, 219, {65, 130, 24, 154, 195}},        {3, 219, {65, 130, 24, 154, 195}},
      {4, 876, {261, 516, 99, 615, 777}},       {-1, 3504, {1047, 2058, 399, 2457, 3105}},
      {INT32_MIN, 219, {65, 130, 24, 154, 195}}, {1, 219, {46, 158, 15, 173, 204}},
      {1, 876, {186, 627, 63, 690, 813}},       {1, 3504, {744, 2508, 252, 2760, 3252}},
      {2, 219, {46, 154, 19, 173, 200}},        {2, 876, {185, 615, 76, 691, 800}},
      {2, 3504, {742, 2458, 304, 2762, 3200}},
  };
  for (const Case& c : cases) {
    const CoefficientSet k = SelectCoefficients(c.ycbcrMatrix, c.scale);
    EXPECT_TRUE(k.Kr == c.expected.Kr && k.Kg == c.expected.Kg && k.Kb == c.expected.Kb &&
                k.Dr == c.expected.Dr && k.Db == c.expected.Db)
        << "ycbcrMatrix " << c.ycbcrMatrix << " scale " << c.scale << ": Kr " << k.Kr << " Kb " << k.Kb;
  }
}

// ---- Full-range R'G'B' to Y'CbCr.

TEST(RgbToYCbCr, Bt601PrimariesAndWhite) {
  struct Case {
    int32_t r, g, b, y, cb, cr;
  };
  const Case cases[] = {
      {255, 255, 255, 235, 128, 128}, {0, 0, 0, 16, 128, 128},     {255, 0, 0, 81, 91, 240},
      {0, 255, 0, 146, 53, 33},       {0, 0, 255, 40, 240, 111},
  };
  const CoefficientSet k = SelectCoefficients(0, 219);
  for (const Case& c : cases) {
    const YCbCr v = RgbToYCbCr<8, 219, Luma::kVideo>(c.r, c.g, c.b, k);
    EXPECT_EQ(v.y, c.y) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(v.cb, c.cb) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(v.cr, c.cr) << c.r << "," << c.g << "," << c.b;
  }
}

TEST(RgbToYCbCr, WhiteAndBlackUnderEveryMatrixPrecisionAndScale) {
  ForEachPairing([](auto at) {
    constexpr int P = decltype(at)::kP, S = decltype(at)::kS;
    constexpr LumaScale sc = kScale<S>;
    constexpr int32_t m = (1 << P) - 1;
    for (Matrix mx : kMatrices) {
      const CoefficientSet k = SetOf(mx, S);
      SCOPED_TRACE(testing::Message() << "p " << P << " S " << S << " matrix " << static_cast<int>(mx));
      const YCbCr white = RgbToYCbCr<P, S, Luma::kVideo>(m, m, m, k);
      EXPECT_EQ(white.y, sc.black + S);
      EXPECT_EQ(white.cb, sc.zero);
      EXPECT_EQ(white.cr, sc.zero);
      EXPECT_EQ((RgbToYCbCr<P, S, Luma::kZeroBased>(m, m, m, k).y), S);  // "r408" white is 219
      const YCbCr black = RgbToYCbCr<P, S, Luma::kVideo>(0, 0, 0, k);
      EXPECT_EQ(black.y, sc.black);
      EXPECT_EQ(black.cb, sc.zero);
      EXPECT_EQ(black.cr, sc.zero);
      EXPECT_EQ((RgbToYCbCr<P, S, Luma::kZeroBased>(0, 0, 0, k).y), 0);
    }
  });
  // 8-bit white at 876 under BT.709, 10-bit white at 3504 under SMPTE 240M.
  const YCbCr w876 = RgbToYCbCr<8, 876, Luma::kVideo>(255, 255, 255, SelectCoefficients(1, 876));
  EXPECT_EQ(w876.y, 940);
  EXPECT_EQ(w876.cb, 512);
  const YCbCr w3504 = RgbToYCbCr<10, 3504, Luma::kVideo>(1023, 1023, 1023, SelectCoefficients(2, 3504));
  EXPECT_EQ(w3504.y, 3760);
  EXPECT_EQ(w3504.cr, 2048);
}

TEST(RgbToYCbCr, ReducedScaleFormsEqualTheDefiningFormOverEveryInput) {
  ForEachPairing([](auto at) {
    constexpr int P = decltype(at)::kP, S = decltype(at)::kS;
    constexpr int32_t m = (1 << P) - 1;
    for (int32_t x = 0; x <= m; ++x) {
      ASSERT_EQ((RgbToScale<P, S>(x)), (x * S + m / 2) / m) << "p " << P << " S " << S << " X " << x;
    }
  });
}

TEST(RgbToYCbCr, FullRangeInputsStayInsideTheYCbCrRanges) {
  ForEachPairing([](auto at) {
    constexpr int P = decltype(at)::kP, S = decltype(at)::kS;
    constexpr LumaScale sc = kScale<S>;
    constexpr int32_t m = (1 << P) - 1;
    constexpr int32_t step = m / 63 + 1;  // every corner and a lattice between
    for (Matrix mx : kMatrices) {
      const CoefficientSet k = SetOf(mx, S);
      int32_t lo = INT32_MAX, hi = INT32_MIN, ylo = INT32_MAX, yhi = INT32_MIN;
      for (int32_t r = 0; r <= m; r = r == m ? m + 1 : std::min(r + step, m)) {
        for (int32_t g = 0; g <= m; g = g == m ? m + 1 : std::min(g + step, m)) {
          for (int32_t b = 0; b <= m; b = b == m ? m + 1 : std::min(b + step, m)) {
            const YCbCr v = RgbToYCbCr<P, S, Luma::kVideo>(r, g, b, k);
            ylo = std::min(ylo, v.y);
            yhi = std::max(yhi, v.y);
            lo = std::min({lo, v.cb, v.cr});
            hi = std::max({hi, v.cb, v.cr});
          }
        }
      }
      SCOPED_TRACE(testing::Message() << "p " << P << " S " << S << " matrix " << static_cast<int>(mx));
      EXPECT_EQ(ylo, sc.black);
      EXPECT_EQ(yhi, sc.black + S);
      EXPECT_GE(lo, sc.zero - sc.C);
      EXPECT_LE(hi, sc.zero + sc.C);
    }
  });
}

// ---- Video-range R'G'B' to Y'CbCr.

// The conversion from its definition: luma and the red and blue samples
// rescaled from the source's scale to the coding's and rounded to nearest,
// halves away from zero; chroma as from full range.
template <VideoRgb V, int S>
YCbCr VideoReference(int32_t r, int32_t g, int32_t b, const CoefficientSet& k) {
  constexpr LumaScale sc = kScale<S>;
  constexpr int64_t black = V == VideoRgb::kVrgb ? 16 : 64;
  constexpr int64_t src = V == VideoRgb::kVrgb ? 219 : 876;
  const int64_t y = RoundHalfAway(k.Kr * (r - black) + k.Kg * (g - black) + k.Kb * (b - black), src);
  const int64_t rs = RoundHalfAway((r - black) * S, src);
  const int64_t bs = RoundHalfAway((b - black) * S, src);
  const auto chroma = [&](int64_t x, int64_t d) { return ((x - y) * sc.C + sc.zero * d + d / 2) / d; };
  return {static_cast<int32_t>(y + sc.black), static_cast<int32_t>(chroma(bs, k.Db)),
          static_cast<int32_t>(chroma(rs, k.Dr))};
}

template <VideoRgb V, int S>
void CheckVideoSource() {
  constexpr int32_t top = V == VideoRgb::kVrgb ? 255 : 1023;
  constexpr int32_t lo = V == VideoRgb::kVrgb ? 16 : 64, hi = V == VideoRgb::kVrgb ? 235 : 940;
  constexpr int32_t step = V == VideoRgb::kVrgb ? 3 : 11, gStep = V == VideoRgb::kVrgb ? 1 : 5;
  constexpr LumaScale sc = kScale<S>;
  for (Matrix mx : kMatrices) {
    const CoefficientSet k = SetOf(mx, S);
    int32_t least = INT32_MAX, most = INT32_MIN;
    SCOPED_TRACE(testing::Message() << "source " << top << " S " << S << " matrix " << static_cast<int>(mx));
    // White and black land on the coding's white and black.
    const YCbCr white = VideoRgbToYCbCr<V, S, Luma::kVideo>(hi, hi, hi, k);
    EXPECT_TRUE(white.y == sc.black + S && white.cb == sc.zero && white.cr == sc.zero) << white.y;
    const YCbCr black = VideoRgbToYCbCr<V, S, Luma::kVideo>(lo, lo, lo, k);
    EXPECT_TRUE(black.y == sc.black && black.cb == sc.zero && black.cr == sc.zero) << black.y;
    for (int32_t r = 0; r <= top; r += step) {
      for (int32_t g = 0; g <= top; g += gStep) {
        for (int32_t b = 0; b <= top; b += step) {
          const YCbCr v = VideoRgbToYCbCr<V, S, Luma::kVideo>(r, g, b, k);
          const YCbCr e = VideoReference<V, S>(r, g, b, k);
          if (v.y != e.y || v.cb != e.cb || v.cr != e.cr) {
            FAIL() << r << "," << g << "," << b << " gives " << v.y << "," << v.cb << "," << v.cr;
          }
          least = std::min({least, v.y, v.cb, v.cr});
          most = std::max({most, v.y, v.cb, v.cr});
          if (r >= lo && r <= hi && g >= lo && g <= hi && b >= lo && b <= hi) {
            if (v.y < sc.black || v.y > sc.black + S || v.cb < sc.zero - sc.C || v.cb > sc.zero + sc.C ||
                v.cr < sc.zero - sc.C || v.cr > sc.zero + sc.C) {
              FAIL() << "nominal " << r << "," << g << "," << b;
            }
          }
        }
      }
    }
    // Codes outside the nominal range leave the coding's range, at 8 bits by
    // at most 2 below 0 and 4 above 255.
    if constexpr (S == 219) {
      EXPECT_GE(least, -2);
      EXPECT_LE(most, 259);
    }
  }
}

TEST(VideoRgbToYCbCr, MatchesItsDefinitionAndKeepsNominalInputsInRange) {
  CheckVideoSource<VideoRgb::kVrgb, 219>();
  CheckVideoSource<VideoRgb::kS10k, 219>();
  CheckVideoSource<VideoRgb::kVrgb, 876>();
  CheckVideoSource<VideoRgb::kS10k, 876>();
}

TEST(VideoRgbToYCbCr, NegativeNumeratorsRoundHalfAwayFromZero) {
  const CoefficientSet k = SelectCoefficients(0, 219);
  // "S10k" red 62: R' = (62 - 64 - 2) / 4 = -1, where half up would give 0;
  // Y = (65 * -2 - 438) / 876 = 0; Cr = (-1 * 112 + 128 * 154 + 77) / 154 = 127
  // (128 with R' 0).
  const YCbCr v = VideoRgbToYCbCr<VideoRgb::kS10k, 219, Luma::kVideo>(62, 64, 64, k);
  EXPECT_EQ(v.y, 16);
  EXPECT_EQ(v.cb, 128);
  EXPECT_EQ(v.cr, 127);
  // "VRGB" 0 under BT.601: Y = (-16 * 219 - 109) / 219 = -16, so Y' 0; B' is
  // -16 too and Cb = (0 * 112 + 128 * 195 + 97) / 195 = 128.
  const YCbCr z = VideoRgbToYCbCr<VideoRgb::kVrgb, 219, Luma::kVideo>(0, 0, 0, k);
  EXPECT_EQ(z.y, 0);
  EXPECT_EQ(z.cb, 128);
  // Out-of-range blue with full red and green leaves the chroma range.
  const YCbCr far = VideoRgbToYCbCr<VideoRgb::kVrgb, 219, Luma::kVideo>(255, 255, 0, k);
  EXPECT_LT(far.cb, 16);
}

// ---- Y'CbCr to full-range R'G'B'.

TEST(YCbCrToRgb, WhiteAndBlackAtEveryScaleAndPrecision) {
  ForEach<At<8, 219>, At<9, 219>, At<10, 219>, At<8, 876>, At<10, 876>, At<12, 876>, At<10, 3504>>([](auto at) {
    constexpr int P = decltype(at)::kP, S = decltype(at)::kS;
    constexpr LumaScale sc = kScale<S>;
    constexpr int32_t m = (1 << P) - 1;
    for (Matrix mx : kMatrices) {
      const CoefficientSet k = SetOf(mx, S);
      SCOPED_TRACE(testing::Message() << "S " << S << " p " << P << " matrix " << static_cast<int>(mx));
      const Rgb white = YCbCrToRgb<S, P, Luma::kVideo>(sc.black + S, sc.zero, sc.zero, k);
      EXPECT_TRUE(white.r == m && white.g == m && white.b == m) << white.r << "," << white.g << "," << white.b;
      const Rgb zwhite = YCbCrToRgb<S, P, Luma::kZeroBased>(S, sc.zero, sc.zero, k);
      EXPECT_TRUE(zwhite.r == m && zwhite.g == m && zwhite.b == m);
      const Rgb black = YCbCrToRgb<S, P, Luma::kVideo>(sc.black, sc.zero, sc.zero, k);
      EXPECT_TRUE(black.r == 0 && black.g == 0 && black.b == 0);
    }
  });
}

TEST(YCbCrToRgb, WhiteInWideFields) {
  const CoefficientSet k8 = SelectCoefficients(0, 219), k10 = SelectCoefficients(0, 876);
  struct Case {
    const char* what;
    int32_t value, shift, field;
  };
  const Case cases[] = {
      {"8-bit coding into 24", YCbCrToRgb<219, 8, Luma::kVideo>(235, 128, 128, k8).g, 0, 255},
      {"8-bit coding into F10k", YCbCrToRgb<219, 9, Luma::kVideo>(235, 128, 128, k8).r, 1, 1022},
      {"8-bit coding into b64a", YCbCrToRgb<219, 9, Luma::kVideo>(235, 128, 128, k8).b, 7, 0xFF80},
      {"10-bit coding into F10k", YCbCrToRgb<876, 10, Luma::kVideo>(940, 512, 512, k10).r, 0, 1023},
      {"10-bit coding into b64a", YCbCrToRgb<876, 12, Luma::kVideo>(940, 512, 512, k10).g, 4, 0xFFF0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value << c.shift, c.field) << c.what;
}

TEST(YCbCrToRgb, V416ExtremeChromaDoesNotWrap) {
  // Y' white with the largest legal Cb at 12 bits: the blue numerator times
  // 341 passes 32 bits; green uses blue before its clamp.
  const Rgb v = YCbCrToRgb<3504, 10, Luma::kVideo>(3760, 3840, 2048, SelectCoefficients(0, 3504));
  EXPECT_EQ(v.r, 1023);
  EXPECT_EQ(v.g, 847);
  EXPECT_EQ(v.b, 1023);
}

TEST(YCbCrToRgb, ReducedFormsEqualTheDefiningFormOverEveryNumerator) {
  ForEach<At<8, 219>, At<9, 219>, At<10, 219>, At<8, 876>, At<10, 876>, At<12, 876>, At<10, 3504>>([](auto at) {
    constexpr int P = decltype(at)::kP, S = decltype(at)::kS;
    constexpr LumaScale sc = kScale<S>;
    constexpr int64_t m = (1 << P) - 1, sC = int64_t{S} * sc.C;
    // Every numerator c * D + y * C that samples of the scale's own width
    // (8, 10 or 12 bits) can produce under any matrix.
    const int64_t top = int64_t{sc.zero} * 2 - 1;
    int64_t d = 0;
    for (Matrix mx : kMatrices) d = std::max<int64_t>({d, SetOf(mx, S).Dr, SetOf(mx, S).Db});
    const int64_t nLo = -sc.zero * d - sc.black * sc.C;
    const int64_t nHi = (top - sc.zero) * d + (top - sc.black) * sc.C;
    for (int64_t n = nLo; n <= nHi; ++n) {
      if (ScaleToRgb<S, P>(n) != (n * m + sC / 2) / sC) FAIL() << "S " << S << " p " << P << " N " << n;
    }
    // The float reader's unbounded values.
    for (int64_t n : {int64_t{-10'000'000'000'000}, int64_t{10'000'000'000'000}, int64_t{INT32_MIN} * 4000}) {
      EXPECT_EQ((ScaleToRgb<S, P>(n)), (n * m + sC / 2) / sC) << "S " << S << " p " << P << " N " << n;
    }
  });
}

TEST(YCbCrToRgb, ExtremeInputsClampWithoutOverflow) {
  const int64_t extremes[] = {INT32_MIN, -1, 0, INT32_MAX, int64_t{INT32_MIN} - 4096};
  const CoefficientSet k876 = SelectCoefficients(1, 876), k3504 = SelectCoefficients(2, 3504);
  for (int64_t y : extremes) {
    for (int64_t cb : extremes) {
      for (int64_t cr : extremes) {
        const Rgb a = YCbCrToRgb<876, 8, Luma::kZeroBased>(y, cb, cr, k876);
        const Rgb b = YCbCrToRgb<3504, 10, Luma::kZeroBased>(y, cb, cr, k3504);
        EXPECT_TRUE(a.r >= 0 && a.r <= 255 && a.g >= 0 && a.g <= 255 && a.b >= 0 && a.b <= 255);
        EXPECT_TRUE(b.r >= 0 && b.r <= 1023 && b.g >= 0 && b.g <= 1023 && b.b >= 0 && b.b <= 1023);
      }
    }
  }
  // Huge luma with neutral chroma is white, hugely negative luma black.
  const Rgb white = YCbCrToRgb<876, 8, Luma::kZeroBased>(INT32_MAX, 512, 512, k876);
  EXPECT_TRUE(white.r == 255 && white.g == 255 && white.b == 255);
  const Rgb black = YCbCrToRgb<3504, 10, Luma::kZeroBased>(INT32_MIN, 2048, 2048, k3504);
  EXPECT_TRUE(black.r == 0 && black.g == 0 && black.b == 0);
}

// ---- Y'CbCr to video-range R'G'B'.

TEST(YCbCrToVideoRgb, WorkedValues) {
  const CoefficientSet k8 = SelectCoefficients(0, 219), k10 = SelectCoefficients(0, 876);
  struct Case {
    const char* what;
    Rgb got, expected;
  };
  const Case cases[] = {
      // Red -1 and -6 before the offset: -616 / 112 = -5.5 rounds to -6.
      {"8-bit (16,128,127) to VRGB", YCbCrToVideoRgb<219, VideoRgb::kVrgb, Luma::kVideo>(16, 128, 127, k8),
       {15, 17, 16}},
      {"8-bit (16,128,127) to S10k", YCbCrToVideoRgb<219, VideoRgb::kS10k, Luma::kVideo>(16, 128, 127, k8),
       {58, 67, 64}},
      {"8-bit white to VRGB", YCbCrToVideoRgb<219, VideoRgb::kVrgb, Luma::kVideo>(235, 128, 128, k8),
       {235, 235, 235}},
      {"8-bit white to S10k", YCbCrToVideoRgb<219, VideoRgb::kS10k, Luma::kVideo>(235, 128, 128, k8),
       {940, 940, 940}},
      {"10-bit white to VRGB", YCbCrToVideoRgb<876, VideoRgb::kVrgb, Luma::kVideo>(940, 512, 512, k10),
       {235, 235, 235}},
      {"10-bit white to S10k", YCbCrToVideoRgb<876, VideoRgb::kS10k, Luma::kVideo>(940, 512, 512, k10),
       {940, 940, 940}},
      {"10-bit black to S10k", YCbCrToVideoRgb<876, VideoRgb::kS10k, Luma::kVideo>(64, 512, 512, k10),
       {64, 64, 64}},
      {"8-bit top code clamps to 254", YCbCrToVideoRgb<219, VideoRgb::kVrgb, Luma::kVideo>(255, 128, 128, k8),
       {254, 254, 254}},
      {"10-bit bottom code clamps to 4", YCbCrToVideoRgb<876, VideoRgb::kS10k, Luma::kVideo>(0, 512, 512, k10),
       {4, 4, 4}},
      {"zero-based 8-bit white", YCbCrToVideoRgb<219, VideoRgb::kVrgb, Luma::kZeroBased>(219, 128, 128, k8),
       {235, 235, 235}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.got.r == c.expected.r && c.got.g == c.expected.g && c.got.b == c.expected.b)
        << c.what << ": " << c.got.r << "," << c.got.g << "," << c.got.b;
  }
}

// The conversion from its definition: red and blue rescaled from N / C on
// the coding's scale to the target's and rounded to nearest, halves away
// from zero; green likewise from the rounded red and blue.
template <int S, VideoRgb V>
void CheckVideoTarget(int32_t yStep, int32_t cStep) {
  constexpr LumaScale sc = kScale<S>;
  constexpr int64_t t = V == VideoRgb::kVrgb ? 219 : 876;
  constexpr int32_t black = V == VideoRgb::kVrgb ? 16 : 64;
  constexpr int32_t lo = V == VideoRgb::kVrgb ? 1 : 4, hi = V == VideoRgb::kVrgb ? 254 : 1019;
  constexpr int32_t top = 2 * sc.zero - 1;
  const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v + black, lo, hi)); };
  for (Matrix mx : kMatrices) {
    const CoefficientSet k = SetOf(mx, S);
    for (int32_t yv = 0; yv <= top; yv += yStep) {
      for (int32_t cb = 0; cb <= top; cb += cStep) {
        for (int32_t cr = 0; cr <= top; cr += cStep) {
          const int64_t y = yv - sc.black;
          const int64_t r = RoundHalfAway(((cr - sc.zero) * int64_t{k.Dr} + y * sc.C) * t, int64_t{S} * sc.C);
          const int64_t b = RoundHalfAway(((cb - sc.zero) * int64_t{k.Db} + y * sc.C) * t, int64_t{S} * sc.C);
          const int64_t g = RoundHalfAway(y * t - k.Kr * r - k.Kb * b, k.Kg);
          const Rgb v = YCbCrToVideoRgb<S, V, Luma::kVideo>(yv, cb, cr, k);
          if (v.r != clamp(r) || v.g != clamp(g) || v.b != clamp(b)) {
            FAIL() << "S " << S << " target " << t << " matrix " << static_cast<int>(mx) << " at " << yv << ","
              << cb << "," << cr << " gives " << v.r << "," << v.g << "," << v.b;
          }
        }
      }
    }
  }
}

TEST(YCbCrToVideoRgb, MatchesItsDefinitionOverEveryCodingSample) {
  CheckVideoTarget<219, VideoRgb::kVrgb>(1, 3);
  CheckVideoTarget<219, VideoRgb::kS10k>(1, 3);
  CheckVideoTarget<876, VideoRgb::kVrgb>(5, 11);
  CheckVideoTarget<876, VideoRgb::kS10k>(5, 11);
}

}  // namespace
}  // namespace vorel

namespace {

// The dividers of the matrix coefficients divide exactly, truncating toward
// zero, for every numerator, inside the multiply path and beyond it.
TEST(Divisor, EqualsPlainDivisionForEveryCoefficient) {
  for (const auto& row : vorel::kCoefficientSets) {
    for (const vorel::CoefficientSet& k : row) {
      for (const vorel::Divisor& d : {k.byKg, k.byDr, k.byDb}) {
        for (int64_t n = -(int64_t{1} << 24) - 5000; n <= (int64_t{1} << 24) + 5000; n += 997) {
          ASSERT_EQ(d.Div(n), n / d.d) << n << " / " << d.d;
          ASSERT_EQ(d.Div(static_cast<int32_t>(n)), static_cast<int32_t>(n) / d.d);
        }
        for (int64_t base : {int64_t{0}, int64_t{1} << 24, int64_t{1} << 40}) {
          for (int64_t n = base - 3 * d.d; n <= base + 3 * d.d; ++n) {
            ASSERT_EQ(d.Div(n), n / d.d);
            ASSERT_EQ(d.Div(-n), -n / d.d);
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

// The 32-bit scalar form for samples of the scale's range gives
// YCbCrToRgb's results for every sample triple, under every matrix and both
// conventions of luma.
template <int P, vorel::Luma L>
void SampleFormsEqualTheDefiningForm() {
  using namespace vorel;
  for (const CoefficientSet& k : kCoefficientSets[ScaleIndex(219)]) {
    for (int32_t cr = 0; cr < 256; ++cr) {
      for (int32_t cb = 0; cb < 256; ++cb) {
        for (int32_t y = 0; y < 256; ++y) {
          const Rgb want = YCbCrToRgb<219, P, L>(y, cb, cr, k);
          const Rgb scalar = YCbCrSampleToRgb<219, P, L>(y, cb, cr, k);
          ASSERT_TRUE(scalar.r == want.r && scalar.g == want.g && scalar.b == want.b)
              << "Kg " << k.Kg << " y " << y << " cb " << cb << " cr " << cr;
        }
      }
    }
  }
}

// Every triple of 8-bit samples, eight at a time: check(lanes, a, b, c) with
// the lanes holding a .. a + 7; stops at the first fatal failure.
template <class Check>
void EveryTripleEightAtATime(Check check) {
  for (int32_t c = 0; c < 256 && !::testing::Test::HasFatalFailure(); ++c) {
    for (int32_t b = 0; b < 256 && !::testing::Test::HasFatalFailure(); ++b) {
      for (int32_t a = 0; a < 256; a += 8) {
        check(_mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(a)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7)), a, b, c);
      }
    }
  }
}

// The 16-bit-lane form gives the clamped results of YCbCrToRgb at P bits for
// every sample triple, under every matrix and both conventions of luma (its
// bounds are derived, not checked, when the forms are made: this is the check).
template <int P, vorel::Luma L>
void WordFormEqualsTheDefiningForm() {
  using namespace vorel;
  const __m128i none = _mm_setzero_si128(), top = _mm_set1_epi16(static_cast<int16_t>((1 << P) - 1));
  const auto clamp = [&](__m128i v) { return _mm_min_epi16(_mm_max_epi16(v, none), top); };
  for (int32_t matrix = 0; matrix < 3; ++matrix) {
    const CoefficientSet k = SelectCoefficients(matrix, 219);
    const YCbCr8ToRgbWords<P, L> words(matrix);
    alignas(16) int16_t r[8], g[8], b[8];
    EveryTripleEightAtATime([&](__m128i ys, int32_t vy, int32_t vcb, int32_t vcr) {
      __m128i vr, vg, vb;
      words.Convert(ys, _mm_set1_epi16(static_cast<int16_t>(vcb)), _mm_set1_epi16(static_cast<int16_t>(vcr)), vr, vg, vb);
      _mm_store_si128(reinterpret_cast<__m128i*>(r), clamp(vr));
      _mm_store_si128(reinterpret_cast<__m128i*>(g), clamp(vg));
      _mm_store_si128(reinterpret_cast<__m128i*>(b), clamp(vb));
      for (int i = 0; i < 8; ++i) {
        const Rgb want = YCbCrToRgb<219, P, L>(vy + i, vcb, vcr, k);
        ASSERT_TRUE(r[i] == want.r && g[i] == want.g && b[i] == want.b)
            << "P " << P << " matrix " << matrix << " y " << vy + i << " cb " << vcb << " cr " << vcr << ": " << r[i]
            << " " << g[i] << " " << b[i] << " for " << want.r << " " << want.g << " " << want.b;
      }
    });
  }
}

// The 16-bit-lane forms onto the 219 and 876 scales give RgbToYCbCr's
// results for every sample triple, under every matrix and both conventions
// of luma.
template <int S, vorel::Luma L>
void RgbWordsEqualTheDefiningForm() {
  using namespace vorel;
  for (const CoefficientSet& k : kCoefficientSets[ScaleIndex(S)]) {
    const Rgb8ToYCbCrEight<S, L> words(k);
    alignas(16) int16_t y[8], cb[8], cr[8];
    EveryTripleEightAtATime([&](__m128i rs, int32_t vr, int32_t vg, int32_t vb) {
      __m128i vy, vcb, vcr;
      words.Convert(rs, _mm_set1_epi16(static_cast<int16_t>(vg)), _mm_set1_epi16(static_cast<int16_t>(vb)), vy, vcb, vcr);
      _mm_store_si128(reinterpret_cast<__m128i*>(y), vy);
      _mm_store_si128(reinterpret_cast<__m128i*>(cb), vcb);
      _mm_store_si128(reinterpret_cast<__m128i*>(cr), vcr);
      for (int i = 0; i < 8; ++i) {
        const YCbCr want = RgbToYCbCr<8, S, L>(vr + i, vg, vb, k);
        ASSERT_TRUE(y[i] == want.y && cb[i] == want.cb && cr[i] == want.cr)
            << "S " << S << " Kg " << k.Kg << " r " << vr + i << " g " << vg << " b " << vb;
      }
    });
  }
}

TEST(RgbToYCbCr, WordFormsEqualTheDefiningFormOverEveryTriple) {
  RgbWordsEqualTheDefiningForm<219, vorel::Luma::kVideo>();
  RgbWordsEqualTheDefiningForm<219, vorel::Luma::kZeroBased>();
  RgbWordsEqualTheDefiningForm<876, vorel::Luma::kVideo>();
  RgbWordsEqualTheDefiningForm<876, vorel::Luma::kZeroBased>();
}

// The double-precision form of 10-bit R'G'B' onto the 219, 876 and 3504
// scales gives RgbToYCbCr's results, under every matrix and both
// conventions of luma, at every (R', B') pair with G' running through the
// codes along them, and at every triple of the codes 0, 1, 511, 512, 1022
// and 1023. Its steps are quotients of numerators formed exactly: each
// division by TruncatedQuotients is checked at every numerator in 0 ..
// 2^24 - 1, which holds every one of them, by the divisors of every matrix
// (next test; the scaling of red and blue at every code here), so the form
// is exact at every triple; the 2^30 triples themselves are not all run.
template <int S, vorel::Luma L>
void Rgb10DoublesEqualTheDefiningForm() {
  using namespace vorel;
  for (const CoefficientSet& k : kCoefficientSets[ScaleIndex(S)]) {
    const Rgb10ToYCbCrByDoubles<S, L> words(k);
    alignas(16) int32_t y[4], cb[4], cr[4];
    const auto check = [&](__m128i r, __m128i g, __m128i b) {
      __m128i vy, vcb, vcr;
      words.Convert(r, g, b, vy, vcb, vcr);
      _mm_store_si128(reinterpret_cast<__m128i*>(y), vy);
      _mm_store_si128(reinterpret_cast<__m128i*>(cb), vcb);
      _mm_store_si128(reinterpret_cast<__m128i*>(cr), vcr);
      alignas(16) int32_t vr[4], vg[4], vb[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(vr), r);
      _mm_store_si128(reinterpret_cast<__m128i*>(vg), g);
      _mm_store_si128(reinterpret_cast<__m128i*>(vb), b);
      for (int i = 0; i < 4; ++i) {
        const YCbCr want = RgbToYCbCr<10, S, L>(vr[i], vg[i], vb[i], k);
        ASSERT_TRUE(y[i] == want.y && cb[i] == want.cb && cr[i] == want.cr)
            << "S " << S << " Kg " << k.Kg << " r " << vr[i] << " g " << vg[i] << " b " << vb[i];
      }
    };
    for (int32_t r = 0; r < 1024 && !::testing::Test::HasFatalFailure(); ++r) {
      for (int32_t b = 0; b < 1024; b += 4) {
        const __m128i bs = _mm_add_epi32(_mm_set1_epi32(b), _mm_setr_epi32(0, 1, 2, 3));
        check(_mm_set1_epi32(r), _mm_and_si128(_mm_add_epi32(bs, _mm_set1_epi32(7 * r)), _mm_set1_epi32(1023)), bs);
      }
    }
    const int32_t codes[] = {0, 1, 511, 512, 1022, 1023};
    for (int32_t r : codes) {
      for (int32_t g : codes) {
        check(_mm_set1_epi32(r), _mm_set1_epi32(g), _mm_setr_epi32(codes[0], codes[1], codes[2], codes[3]));
        check(_mm_set1_epi32(r), _mm_set1_epi32(g), _mm_setr_epi32(codes[4], codes[5], codes[0], codes[0]));
      }
    }
  }
}

TEST(RgbToYCbCr, TenBitDoubleFormEqualsTheDefiningForm) {
  Rgb10DoublesEqualTheDefiningForm<219, vorel::Luma::kVideo>();
  Rgb10DoublesEqualTheDefiningForm<219, vorel::Luma::kZeroBased>();
  Rgb10DoublesEqualTheDefiningForm<876, vorel::Luma::kVideo>();
  Rgb10DoublesEqualTheDefiningForm<876, vorel::Luma::kZeroBased>();
  Rgb10DoublesEqualTheDefiningForm<3504, vorel::Luma::kVideo>();
  Rgb10DoublesEqualTheDefiningForm<3504, vorel::Luma::kZeroBased>();
}

// The lane division truncates as integer division at every numerator in
// 0 .. 2^24 - 1 by the divisors of the 10-bit R'G'B' to Y'CbCr form: 1023
// and every matrix's Db and Dr on the 219, 876 and 3504 scales.
TEST(RgbToYCbCr, LaneQuotientsOfTheTenBitFormTruncateAsIntegerDivision) {
  using namespace vorel;
  std::vector<int64_t> divisors = {1023};
  for (const auto& scale : kCoefficientSets) {
    for (const CoefficientSet& k : scale) divisors.insert(divisors.end(), {k.Db, k.Dr});
  }
  for (const int64_t d : divisors) {
    const __m128d r = _mm_set1_pd(colour_sse::ReciprocalUp(d));
    alignas(16) int32_t q[4];
    for (int32_t n = 0; n < (1 << 24); n += 4) {
      _mm_store_si128(reinterpret_cast<__m128i*>(q),
                      colour_sse::TruncatedQuotients(_mm_add_epi32(_mm_set1_epi32(n), _mm_setr_epi32(0, 1, 2, 3)), r));
      for (int i = 0; i < 4; ++i) {
        if (q[i] != (n + i) / d) FAIL() << "d " << d << " n " << n + i << ": " << q[i];
      }
    }
  }
}

TEST(YCbCrToRgb, WordFormEqualsTheDefiningFormOverEveryTriple) {
  WordFormEqualsTheDefiningForm<8, vorel::Luma::kVideo>();
  WordFormEqualsTheDefiningForm<8, vorel::Luma::kZeroBased>();
  WordFormEqualsTheDefiningForm<9, vorel::Luma::kVideo>();
  WordFormEqualsTheDefiningForm<9, vorel::Luma::kZeroBased>();
}

// The double-precision form, 16-bit lanes of the codes of a scale: 10-bit
// codes on the 876 scale at P = 8, 10, 12, 8-bit codes on 219 and 12-bit
// ones on 3504 at P = 10 (the 10-bit R'G'B' readers'), under every matrix
// and both conventions of luma. Red depends on (Y, Cr) alone and blue on
// (Y, Cb) alone: both are checked, unclamped, against trunc((a N + h) / d)
// at every pair of codes. Green is trunc(numerator / Kg), its numerator
// M y - Kr r - Kb b + Kg/2 formed exactly (pmaddwd of 16-bit values; r and
// b fit 16 bits): its division is checked at every numerator in
// -2^23 .. 2^23 - 1, which holds every one the codes give (next test), and
// the whole conversion (green and the clamped results against
// YCbCrSampleToRgb) at every Y with Cb = Cr and on a grid of (Cb, Cr): every
// code on 219, every 11th on 876, every 97th on 3504, and the codes around
// black, zero, white and the ends; not at every triple of 876 and 3504.
template <int S, int P, vorel::Luma L>
void DoubleFormEqualsTheDefiningForm() {
  using namespace vorel;
  constexpr colour_detail::FromScaleForm f = colour_detail::kFromScale<S, P>;
  constexpr LumaScale sc = kScale<S>;
  constexpr int32_t kM = (1 << P) - 1;
  constexpr int32_t kCodes = 2 * sc.zero;
  const int32_t black = L == Luma::kVideo ? sc.black : 0;
  const auto clamp = [](int32_t v) { return v < 0 ? 0 : v > kM ? kM : v; };
  for (int32_t matrix = 0; matrix < 3; ++matrix) {
    const CoefficientSet k = SelectCoefficients(matrix, S);
    const YCbCrToRgbByDoubles<S, P, L> words(matrix);
    alignas(16) int16_t r[8], g[8], b[8];
    const auto check = [&](int32_t y0, int32_t cb, int32_t cr) {
      __m128i vr, vg, vb;
      words.Convert(_mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(y0)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7)),
                    _mm_set1_epi16(static_cast<int16_t>(cb)), _mm_set1_epi16(static_cast<int16_t>(cr)), vr, vg, vb);
      _mm_store_si128(reinterpret_cast<__m128i*>(r), vr);
      _mm_store_si128(reinterpret_cast<__m128i*>(g), vg);
      _mm_store_si128(reinterpret_cast<__m128i*>(b), vb);
      for (int i = 0; i < 8; ++i) {
        const int64_t yd = y0 + i - black;
        const int64_t wr = ((int64_t{cr - sc.zero} * k.Dr + sc.C * yd) * f.a + f.h) / f.d;
        const int64_t wb = ((int64_t{cb - sc.zero} * k.Db + sc.C * yd) * f.a + f.h) / f.d;
        const int64_t wg = (kM * yd - k.Kr * wr - k.Kb * wb + k.Kg / 2) / k.Kg;
        const Rgb want = YCbCrSampleToRgb<S, P, L>(y0 + i, cb, cr, k);
        ASSERT_TRUE(r[i] == wr && g[i] == wg && b[i] == wb && clamp(r[i]) == want.r && clamp(g[i]) == want.g &&
                    clamp(b[i]) == want.b)
            << "S " << S << " P " << P << " matrix " << matrix << " y " << y0 + i << " cb " << cb << " cr " << cr
            << ": " << r[i] << " " << g[i] << " " << b[i] << " for " << wr << " " << wg << " " << wb;
      }
    };
    for (int32_t c = 0; c < kCodes && !::testing::Test::HasFatalFailure(); ++c) {
      for (int32_t y = 0; y < kCodes; y += 8) check(y, c, c);
    }
    std::vector<int32_t> grid;
    for (int32_t c = 0; c < kCodes; c += S == 219 ? 1 : S == 876 ? 11 : 97) grid.push_back(c);
    for (int32_t c : {1, sc.black - 1, sc.black, sc.black + 1, sc.zero - 1, sc.zero, sc.zero + 1, sc.black + S - 1,
                      sc.black + S, sc.black + S + 1, sc.zero + sc.C - 1, sc.zero + sc.C, sc.zero + sc.C + 1,
                      kCodes - 2, kCodes - 1}) {
      grid.push_back(c);
    }
    for (int32_t cb : grid) {
      for (int32_t cr : grid) {
        for (int32_t y = 0; y < kCodes && !::testing::Test::HasFatalFailure(); y += 8) check(y, cb, cr);
      }
    }
  }
}

TEST(YCbCrToRgb, TenBitWordFormEqualsTheDefiningForm) {
  DoubleFormEqualsTheDefiningForm<876, 8, vorel::Luma::kVideo>();
  DoubleFormEqualsTheDefiningForm<876, 10, vorel::Luma::kVideo>();
  DoubleFormEqualsTheDefiningForm<876, 12, vorel::Luma::kVideo>();
  DoubleFormEqualsTheDefiningForm<876, 8, vorel::Luma::kZeroBased>();
  DoubleFormEqualsTheDefiningForm<876, 10, vorel::Luma::kZeroBased>();
  DoubleFormEqualsTheDefiningForm<876, 12, vorel::Luma::kZeroBased>();
}

TEST(YCbCrToRgb, DoubleFormsOfTheOtherScalesEqualTheDefiningForm) {
  DoubleFormEqualsTheDefiningForm<219, 10, vorel::Luma::kVideo>();
  DoubleFormEqualsTheDefiningForm<219, 10, vorel::Luma::kZeroBased>();
  DoubleFormEqualsTheDefiningForm<3504, 10, vorel::Luma::kVideo>();
  DoubleFormEqualsTheDefiningForm<3504, 10, vorel::Luma::kZeroBased>();
}

// The double-precision division of four 32-bit lanes truncates as integer
// division at every numerator of 24 bits, by every matrix's Kg on the 219,
// 876 and 3504 scales and by the video alpha range 876 (the divisors the
// lanes take).
TEST(YCbCrToRgb, LaneQuotientsTruncateAsIntegerDivision) {
  using namespace vorel;
  for (const int64_t d : {int64_t{130}, int64_t{158}, int64_t{154}, int64_t{516}, int64_t{627}, int64_t{615},
                          int64_t{876}, int64_t{2058}, int64_t{2508}, int64_t{2458}}) {
    const __m128d r = _mm_set1_pd(colour_sse::ReciprocalUp(d));
    alignas(16) int32_t q[4];
    for (int32_t n = -(1 << 23); n < (1 << 23); n += 4) {
      _mm_store_si128(reinterpret_cast<__m128i*>(q),
                      colour_sse::TruncatedQuotients(_mm_add_epi32(_mm_set1_epi32(n), _mm_setr_epi32(0, 1, 2, 3)), r));
      for (int i = 0; i < 4; ++i) {
        if (q[i] != (n + i) / d) FAIL() << "d " << d << " n " << n + i << ": " << q[i];
      }
    }
  }
}

TEST(YCbCrToRgb, SampleFormsEqualTheDefiningFormOverEveryTriple) {
  SampleFormsEqualTheDefiningForm<8, vorel::Luma::kVideo>();
  SampleFormsEqualTheDefiningForm<9, vorel::Luma::kVideo>();
  SampleFormsEqualTheDefiningForm<8, vorel::Luma::kZeroBased>();
  SampleFormsEqualTheDefiningForm<9, vorel::Luma::kZeroBased>();
}

}  // namespace
