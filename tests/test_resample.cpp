// "r4fl" float samples and 4:2:2 chroma resampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/colour.h"
#include "core/float_samples.h"
#include "core/resample.h"

namespace vorel {
namespace {

// Pins the float sample conversions and the 4:2:2 chroma filters to worked numbers. The float half
// runs from single code-to-float quotients, through the offsets and clamps of each coding, to
// sweeps that decode a code and encode it again. The resampling half checks the filter arithmetic
// alone first, then the row and pair drivers, whose reader and writer lambdas record each call so
// that order and number of reads are tested along with values. Floats are compared through their
// bit patterns, since an ordinary comparison would take -0 for 0.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Each comparison with NaN except != is false, so a clamp built from < and > can let it through;
// that is why the tests feed it on its own.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---- Floats.

TEST(FloatSamples, WrittenBitPatterns) {
  struct Case {
    int32_t code, F;
    uint32_t bits;
  };
  // Each pattern is the float nearest to code / F: 512 / 1023 is 0.500489, just above one half,
  // hence 0x3F002008. The ends have to be exact, 0 as all zero bits and 1023 / 1023 as 1.0.
  const Case cases[] = {
      {876, 1023, 0x3F5B36CE}, {512, 1023, 0x3F002008}, {3504, 4095, 0x3F5B0DB1},
      {2048, 4095, 0x3F000801}, {219, 255, 0x3F5BDBDC}, {128, 255, 0x3F008081},
      {0, 1023, 0x00000000},    {1023, 1023, 0x3F800000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bits(CodeToFloat(c.code, c.F)), c.bits) << c.code << " / " << c.F;
  }
}

// Reading multiplies by F and drops the fraction toward zero. The result is held to the int32_t
// range but not to 0..F; clamping to a coding's own range is a later step, tested in
// EncoderValues.
TEST(FloatSamples, ReadingTruncatesAndSaturates) {
  struct Case {
    float f;
    int32_t F, code;
  };
  // -0.001 x 1023 is -1.023 and gives -1, 1.5 x 1023 is 1534.5 and gives 1534, and -1.5 x 1 gives
  // -1 where rounding down would give -2. 2147483520 is the largest float below 2^31, so it is the
  // last value to convert unchanged; the next float, 2^31 itself, already saturates.
  const Case cases[] = {
      {-0.001f, 1023, -1},           {0.0009f, 1023, 0},
      {1.5f, 1023, 1534},            {-1.5f, 1, -1},
      {kNaN, 1023, 0},               {-kNaN, 255, 0},
      {kInf, 255, INT32_MAX},        {-kInf, 255, INT32_MIN},
      {1e30f, 4095, INT32_MAX},      {-1e30f, 4095, INT32_MIN},
      {2147483648.0f, 1, INT32_MAX}, {-2147483648.0f, 1, INT32_MIN},
      {2147483520.0f, 1, 2147483520}, {std::numeric_limits<float>::max(), 1023, INT32_MAX},
      {std::numeric_limits<float>::denorm_min(), 1023, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToCode(c.f, c.F), c.code) << c.f << " x " << c.F;
}

// Because reading truncates, a product landing a hair below the code would come back one too low.
// Only trying each code of a scale shows that the rounding of the quotient never causes this.
TEST(FloatSamples, EveryCodeSurvivesFloatAndBack) {
  for (int32_t F : {255, 1023, 4095}) {
    for (int32_t code = 0; code <= F; ++code) {
      // ASSERT rather than EXPECT, so that a broken conversion reports its first bad code and not
      // thousands of them.
      ASSERT_EQ(FloatToCode(CodeToFloat(code, F), F), code) << "F " << F;
    }
  }
}

TEST(FloatSamples, DecoderValues) {
  // The value under test is computed while the table is built; code and F give the fraction it
  // must equal.
  struct Case {
    const char* what;
    float got;
    int32_t code, F;
  };
  // The scale given here matches the one in the conversion's template arguments: 876 for the 8-bit
  // samples and 3504 for the 10-bit ones.
  const CoefficientSet k8 = SelectCoefficients(0, 876), k10 = SelectCoefficients(0, 3504);
  // Zero-based luma carries no black offset, so white comes out as 876 itself, not 940, and its
  // chroma is the neutral 512.
  const YCbCr white8 = RgbToYCbCr<8, 876, Luma::kZeroBased>(255, 255, 255, k8);
  const YCbCr white10 = RgbToYCbCr<10, 3504, Luma::kZeroBased>(1023, 1023, 1023, k10);
  // Luma loses its black offset and stops at 0: 940 - 64 = 876, while 63 gives 0. Chroma keeps its
  // stored code. Video-range alpha is stretched to full range with rounding and clamped: (100 -
  // 16) x 255 / 219 = 97.8 gives 98, and (500 - 64) x 1023 / 876 = 509.2 gives 509. The 10-bit
  // R'G'B' coding puts colour over 4095 but alpha over 1023.
  const Case cases[] = {
      {"8-bit R'G'B' white luma", LumaToFloat<FloatCoding::kRgb8>(white8.y), 876, 1023},
      {"8-bit R'G'B' white Cb", ChromaToFloat<FloatCoding::kRgb8>(white8.cb), 512, 1023},
      {"10-bit R'G'B' white luma", LumaToFloat<FloatCoding::kRgb10>(white10.y), 3504, 4095},
      {"10-bit R'G'B' white Cr", ChromaToFloat<FloatCoding::kRgb10>(white10.cr), 2048, 4095},
      {"8-bit R'G'B' alpha", AlphaToFloat<FloatCoding::kRgb8>(255), 255, 255},
      {"10-bit R'G'B' alpha", AlphaToFloat<FloatCoding::kRgb10>(1000), 1000, 1023},
      {"8-bit v luma white", LumaToFloat<FloatCoding::kYCbCr8v>(235), 219, 255},
      {"8-bit v luma below black", LumaToFloat<FloatCoding::kYCbCr8v>(10), 0, 255},
      {"8-bit v chroma", ChromaToFloat<FloatCoding::kYCbCr8v>(128), 128, 255},
      {"8-bit v alpha opaque", AlphaToFloat<FloatCoding::kYCbCr8v>(235), 255, 255},
      {"8-bit v alpha above", AlphaToFloat<FloatCoding::kYCbCr8v>(250), 255, 255},
      {"8-bit v alpha below", AlphaToFloat<FloatCoding::kYCbCr8v>(3), 0, 255},
      {"8-bit v alpha 100", AlphaToFloat<FloatCoding::kYCbCr8v>(100), 98, 255},
      {"8-bit u luma", LumaToFloat<FloatCoding::kYCbCr8u>(219), 219, 255},
      {"8-bit u alpha", AlphaToFloat<FloatCoding::kYCbCr8u>(77), 77, 255},
      {"10-bit luma white", LumaToFloat<FloatCoding::kYCbCr10>(940), 876, 1023},
      {"10-bit luma below black", LumaToFloat<FloatCoding::kYCbCr10>(63), 0, 1023},
      {"10-bit chroma", ChromaToFloat<FloatCoding::kYCbCr10>(1019), 1019, 1023},
      {"10-bit alpha opaque", AlphaToFloat<FloatCoding::kYCbCr10>(940), 1023, 1023},
      {"10-bit alpha transparent", AlphaToFloat<FloatCoding::kYCbCr10>(64), 0, 1023},
      {"10-bit alpha 500", AlphaToFloat<FloatCoding::kYCbCr10>(500), 509, 1023},
  };
  for (const Case& c : cases) {
    // The expected value is one float division, compared bit for bit, so a result off by a single
    // last-place unit fails, as multiplying by a rounded reciprocal could be.
    EXPECT_EQ(Bits(c.got), Bits(static_cast<float>(c.code) / static_cast<float>(c.F))) << c.what;
  }
}

TEST(FloatSamples, EncoderValues) {
  struct Case {
    const char* what;
    int32_t got, expected;
  };
  // The float is first read as a truncated code, then offset, then clamped. For 10-bit luma,
  // -0.001 reads as -1 and gives 63, still inside 4..1019, while 1.0 reads as 1023 and 1023 + 64 =
  // 1087 is cut to 1019. Alpha is squeezed into video range before the offset, so 1.0 lands on 940
  // and only 2.0 reaches the clamp.
  const Case cases[] = {
      {"10-bit luma -0.001", FloatToLuma<FloatCoding::kYCbCr10>(-0.001f), 63},
      {"10-bit luma far below", FloatToLuma<FloatCoding::kYCbCr10>(-1.0f), 4},
      {"10-bit luma above", FloatToLuma<FloatCoding::kYCbCr10>(1.0f), 1019},
      {"10-bit chroma 1.5", FloatToChroma<FloatCoding::kYCbCr10>(1.5f), 1019},
      {"10-bit chroma below", FloatToChroma<FloatCoding::kYCbCr10>(-0.5f), 4},
      {"10-bit alpha 1.0", FloatToAlpha<FloatCoding::kYCbCr10>(1.0f), 940},
      {"10-bit alpha 0.0", FloatToAlpha<FloatCoding::kYCbCr10>(0.0f), 64},
      {"10-bit alpha -1", FloatToAlpha<FloatCoding::kYCbCr10>(-1.0f), 4},
      {"10-bit alpha 2", FloatToAlpha<FloatCoding::kYCbCr10>(2.0f), 1019},
      {"8-bit u luma 1.2", FloatToLuma<FloatCoding::kYCbCr8u>(1.2f), 255},
      {"8-bit u luma -0.1", FloatToLuma<FloatCoding::kYCbCr8u>(-0.1f), 0},
      {"8-bit u chroma 0", FloatToChroma<FloatCoding::kYCbCr8u>(0.0f), 1},
      {"8-bit u alpha 1.2", FloatToAlpha<FloatCoding::kYCbCr8u>(1.2f), 255},
      {"8-bit v luma 0", FloatToLuma<FloatCoding::kYCbCr8v>(0.0f), 16},
      {"8-bit v luma 1", FloatToLuma<FloatCoding::kYCbCr8v>(1.0f), 254},
      {"8-bit v chroma 1", FloatToChroma<FloatCoding::kYCbCr8v>(1.0f), 254},
      {"8-bit v alpha 1.0", FloatToAlpha<FloatCoding::kYCbCr8v>(1.0f), 235},
      // (128 * 219 + 126) / 255 + 16.
      {"8-bit v alpha 128/255", FloatToAlpha<FloatCoding::kYCbCr8v>(CodeToFloat(128, 255)), 126},
      {"8-bit R'G'B' alpha", FloatToAlpha<FloatCoding::kRgb8>(CodeToFloat(200, 255)), 200},
      {"10-bit R'G'B' alpha above", FloatToAlpha<FloatCoding::kRgb10>(1.5f), 1023},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(FloatSamples, NonFiniteAndHugeFloatsGiveClampedCodes) {
  const float odd[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, std::numeric_limits<float>::max()};
  // Code 0 then takes the usual path: luma and video alpha add their black offset (64 or 16),
  // 10-bit chroma has no offset and is raised to its minimum 4, and full-range alpha stays 0. The
  // order is 10-bit luma, 10-bit chroma, 8-bit v luma, 8-bit u alpha, 10-bit alpha.
  const int32_t nan[] = {64, 4, 16, 0, 64};  // NaN reads as code 0
  for (float f : odd) {
    // NaN needs its own branch: f > 0 is false for it, so the sign test below would expect the
    // lower clamp.
    const bool isNaN = std::isnan(f);
    const int32_t l10 = FloatToLuma<FloatCoding::kYCbCr10>(f), c10 = FloatToChroma<FloatCoding::kYCbCr10>(f);
    const int32_t a10 = FloatToAlpha<FloatCoding::kYCbCr10>(f), l8 = FloatToLuma<FloatCoding::kYCbCr8v>(f);
    const int32_t a8 = FloatToAlpha<FloatCoding::kYCbCr8v>(f);
    EXPECT_TRUE(l10 >= 4 && l10 <= 1019 && c10 >= 4 && c10 <= 1019 && a10 >= 4 && a10 <= 1019) << f;
    EXPECT_TRUE(l8 >= 1 && l8 <= 254 && a8 >= 1 && a8 <= 254) << f;
    if (isNaN) {
      EXPECT_EQ(l10, nan[0]);
      EXPECT_EQ(c10, nan[1]);
      EXPECT_EQ(l8, nan[2]);
      EXPECT_EQ(FloatToAlpha<FloatCoding::kYCbCr8u>(f), nan[3]);
      EXPECT_EQ(a10, nan[4]);
    } else {
      // The values left are all so far from zero that only the sign decides which clamp is
      // reached.
      EXPECT_EQ(l10, f > 0 ? 1019 : 4) << f;
      EXPECT_EQ(a8, f > 0 ? 254 : 1) << f;
    }
    // The two calls put the odd values in luma together with Cb, then in luma together with Cr, so
    // that extreme terms also meet in one sum under two different matrices. The components must
    // still be clamped.
    for (float g : odd) {
      const Rgb a = FloatToRgb<FloatCoding::kRgb8>(f, g, 0.5f, SelectCoefficients(0, 876));
      const Rgb b = FloatToRgb<FloatCoding::kRgb10>(g, 0.5f, f, SelectCoefficients(1, 3504));
      EXPECT_TRUE(a.r >= 0 && a.r <= 255 && a.g >= 0 && a.g <= 255 && a.b >= 0 && a.b <= 255);
      EXPECT_TRUE(b.r >= 0 && b.r <= 1023 && b.g >= 0 && b.g <= 1023 && b.b >= 0 && b.b <= 1023);
    }
  }
}

TEST(FloatSamples, RgbCodingsReadWhiteAndBlack) {
  struct Case {
    const char* what;
    Rgb got;
    int32_t expected;
  };
  // Different matrices are used on purpose: with neutral chroma the colour terms vanish, so white
  // and black have to come out the same under either.
  const CoefficientSet k8 = SelectCoefficients(2, 876), k10 = SelectCoefficients(0, 3504);
  // Neutral chroma has to be 512 / 1023 and 2048 / 4095. A plain 0.5 would truncate to 511 or
  // 2047, one below neutral, and tint the grey.
  const float half8 = CodeToFloat(512, 1023), half10 = CodeToFloat(2048, 4095);
  // Luma beyond the nominal range is clamped after the conversion: 1.0 reads as 1023 against a
  // white of 876 and still gives 255, and -0.25 reads as -1023 and gives 0.
  const Case cases[] = {
      {"8-bit white", FloatToRgb<FloatCoding::kRgb8>(CodeToFloat(876, 1023), half8, half8, k8), 255},
      {"8-bit black", FloatToRgb<FloatCoding::kRgb8>(0.0f, half8, half8, k8), 0},
      {"8-bit above white", FloatToRgb<FloatCoding::kRgb8>(1.0f, half8, half8, k8), 255},
      {"10-bit white", FloatToRgb<FloatCoding::kRgb10>(CodeToFloat(3504, 4095), half10, half10, k10), 1023},
      {"10-bit below black", FloatToRgb<FloatCoding::kRgb10>(-0.25f, half10, half10, k10), 0},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.got.r == c.expected && c.got.g == c.expected && c.got.b == c.expected)
        << c.what << ": " << c.got.r << "," << c.got.g << "," << c.got.b;
  }
  // Cr 1.0 reads as 1023, 511 above zero: red is 332 before its clamp, and
  // green comes from that 332 ((111690 - 86652 - 12672 + 258) / 516 = 24;
  // from a clamped 255 it would be 63).
  const Rgb red = FloatToRgb<FloatCoding::kRgb8>(CodeToFloat(438, 1023), half8, 1.0f, SelectCoefficients(0, 876));
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.g, 24);
  // Luma 438 is half of 876 and Cb is neutral, so blue is 127.5, rounded up to 128.
  EXPECT_EQ(red.b, 128);
}

// What a decoder writes into "r4fl" and the same family's encoder reads back.
template <FloatCoding K>
void CheckRoundTrip(int32_t lumaKeptFrom, int32_t lumaTop, int32_t alphaLo, int32_t alphaHi) {
  // The coding's traits give the chroma range and the lowest luma; the caller passes the limits
  // that depend on what the decoder clamps away.
  constexpr FloatCodingTraits t = kFloatCoding<K>;
  SCOPED_TRACE(testing::Message() << "coding kind " << static_cast<int>(K));
  // Chroma is scaled without an offset in both directions, so its whole legal range has to
  // survive.
  for (int32_t c = t.chromaLo; c <= t.chromaHi; ++c) {
    ASSERT_EQ(FloatToChroma<K>(ChromaToFloat<K>(c)), c);
  }
  // Luma below black decodes to 0.0 and cannot be told apart afterwards, so the encoder returns
  // black for it: 10-bit 50 becomes 0.0 and then 64.
  for (int32_t y = t.lumaLo; y <= lumaTop; ++y) {
    ASSERT_EQ(FloatToLuma<K>(LumaToFloat<K>(y)), y < lumaKeptFrom ? lumaKeptFrom : y) << "luma " << y;
  }
  // Alpha is swept only between the given limits, as the decoder clamps outside them: 8-bit v
  // alpha 250 reads as 1.0 and would come back as 235.
  for (int32_t a = alphaLo; a <= alphaHi; ++a) {
    ASSERT_EQ(FloatToAlpha<K>(AlphaToFloat<K>(a)), a) << "alpha " << a;
  }
}

TEST(FloatSamples, CodesInRangeSurviveDecoderAndEncoder) {
  // 10-bit luma 64..1019 come back unchanged, 4..63 as 64; video alpha
  // between black and white survives.
  CheckRoundTrip<FloatCoding::kYCbCr10>(64, 1019, 64, 940);
  // The 220 alpha codes 16..235 are spread over 256 levels, so no two of them merge on the way out
  // and each one can be recovered.
  CheckRoundTrip<FloatCoding::kYCbCr8v>(16, 254, 16, 235);
  CheckRoundTrip<FloatCoding::kYCbCr8u>(0, 255, 0, 255);
  // For the R'G'B' codings only alpha is swept, because their colour passes through a matrix and
  // not through a single scale.
  for (int32_t a = 0; a <= 255; ++a) {
    ASSERT_EQ(FloatToAlpha<FloatCoding::kRgb8>(AlphaToFloat<FloatCoding::kRgb8>(a)), a);
  }
  for (int32_t a = 0; a <= 1023; ++a) {
    ASSERT_EQ(FloatToAlpha<FloatCoding::kRgb10>(AlphaToFloat<FloatCoding::kRgb10>(a)), a);
  }
}

// ---- Chroma resampling.

TEST(Resample, DownFilters) {
  struct Case {
    const char* what;
    int32_t got, expected;
  };
  // The filter is (left + 2 x centre + right + 2) >> 2, as in (100 + 200 + 200 + 2) >> 2 = 125.
  // For -2, -1, -1 the sum is -3 and the shift gives -1, where a division would give 0. The two
  // narrowing forms differ at a half: 513, 514, 515 is 128.5 in 8 bits, which the decoder form
  // truncates to 128 and the encoder form rounds to 129. Widening keeps the plain sum, 100 + 202 +
  // 102 = 404, so no precision is lost.
  const Case cases[] = {
      {"first pair of 100, 200", Filter121<ChromaDown::kSameWidth>(100, 100, 200), 125},
      {"width 1", Filter121<ChromaDown::kSameWidth>(77, 77, 77), 77},
      {"rounds half up", Filter121<ChromaDown::kSameWidth>(0, 0, 2), 1},
      {"arithmetic shift", Filter121<ChromaDown::kSameWidth>(-2, -1, -1), -1},
      {"10-bit into 8-bit field (decoder)", Filter121<ChromaDown::kNarrowDecoder>(513, 514, 515), 128},
      {"10-bit into 8-bit coding (encoder)", Filter121<ChromaDown::kNarrowEncoder>(513, 514, 515), 129},
      {"8-bit into 10-bit coding", Filter121<ChromaDown::kWiden>(100, 101, 102), 404},
      {"8-bit into 10-bit coding, top", Filter121<ChromaDown::kWiden>(255, 255, 255), 1020},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(Resample, UpFilters) {
  struct Case {
    const char* what;
    int32_t even, odd, expectedEven, expectedOdd;
  };
  // From 8 bits the wider field holds the half exactly: (100 + 101) x 2 = 402 and (100 + 101) x
  // 128 = 25728. From 10 bits the mean is rounded at 10 bits first: 513 and 514 give 514, then 514
  // x 64 = 32896, not the exact 32864. Into 8 bits that rounded mean is truncated: 515 and 516
  // give 516, and 516 >> 2 = 129.
  const Case cases[] = {
      {"same width", UpEven<ChromaUp::kSameWidth>(100), UpMean<ChromaUp::kSameWidth>(100, 101), 100, 101},
      {"8-bit into v410", UpEven<ChromaUp::k8To10Field>(100), UpMean<ChromaUp::k8To10Field>(100, 101), 400, 402},
      {"8-bit into V416", UpEven<ChromaUp::k8To16Field>(100), UpMean<ChromaUp::k8To16Field>(100, 101), 25600,
       25728},
      {"10-bit into V416", UpEven<ChromaUp::k10To16Field>(513), UpMean<ChromaUp::k10To16Field>(513, 514), 32832,
       32896},
      {"10-bit into v408", UpEven<ChromaUp::k10To8Field>(515), UpMean<ChromaUp::k10To8Field>(515, 516), 128, 129},
      {"10-bit into v408, truncating", UpEven<ChromaUp::k10To8Field>(1023),
       UpMean<ChromaUp::k10To8Field>(1022, 1023), 255, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.even, c.expectedEven) << c.what;
    EXPECT_EQ(c.odd, c.expectedOdd) << c.what;
  }
}

// Several tests below use y as a tag, such as the pair's index or which pixel of a pair was
// written, rather than as luma.
struct Px {
  int32_t y, cb, cr;
};

// Reference down-sampling with explicit edge copies: C[-1] = C[0] and, for
// an odd width, C[W] = C[W - 1].
std::vector<Px> DownReference(const std::vector<Px>& row) {
  const int w = static_cast<int>(row.size());
  // Clamping the index makes both edge copies at once. It needs at least one pixel, which holds
  // because the loop below never calls it for an empty row.
  const auto at = [&](int i) { return row[static_cast<size_t>(i < 0 ? 0 : i >= w ? w - 1 : i)]; };
  std::vector<Px> pairs;
  for (int x = 0; x < w; x += 2) {
    // Luma is left at 0, as callers compare only the chroma of these pairs.
    pairs.push_back({0, (at(x - 1).cb + 2 * at(x).cb + at(x + 1).cb + 2) >> 2,
                     (at(x - 1).cr + 2 * at(x).cr + at(x + 1).cr + 2) >> 2});
  }
  return pairs;
}

TEST(Resample, DownsampleRowEdgesAndOrder) {
  for (int width = 1; width <= 7; ++width) {
    std::vector<Px> row;
    // Cb is quadratic so that filtering shows: at x = 2 its neighbours are 201 and 409 around 304,
    // and (201 + 608 + 409 + 2) >> 2 = 305, one more than the unfiltered sample. Cr is linear and
    // falls, so inside the row it returns its centre value.
    for (int x = 0; x < width; ++x) row.push_back({10 * x, 100 + 100 * x + x * x, 900 - 37 * x});
    std::vector<int> reads;
    std::vector<Px> pairs;
    std::vector<Px> seconds;
    DownsampleRow<ChromaDown::kSameWidth>(
        width,
        [&](int32_t x) {
          // Recording the positions shows that each pixel is fetched once and left to right,
          // although the filters of neighbouring pairs share the odd pixel between them.
          reads.push_back(x);
          return row[static_cast<size_t>(x)];
        },
        [&](int32_t k, const Px& even, const Px& odd, int32_t cb, int32_t cr) {
          EXPECT_EQ(k, static_cast<int32_t>(pairs.size()));
          EXPECT_EQ(even.y, row[static_cast<size_t>(2 * k)].y);
          pairs.push_back({even.y, cb, cr});
          seconds.push_back(odd);
        });
    SCOPED_TRACE(testing::Message() << "width " << width);
    ASSERT_EQ(static_cast<int>(reads.size()), width);
    for (int x = 0; x < width; ++x) EXPECT_EQ(reads[static_cast<size_t>(x)], x);
    const std::vector<Px> expected = DownReference(row);
    // The sizes have to agree before the loop indexes both vectors with the same k.
    ASSERT_EQ(pairs.size(), expected.size());
    for (size_t k = 0; k < pairs.size(); ++k) {
      EXPECT_EQ(pairs[k].cb, expected[k].cb) << "pair " << k;
      EXPECT_EQ(pairs[k].cr, expected[k].cr) << "pair " << k;
      // The second pixel is the next one, or for an odd width a copy of the
      // last, luma and chroma.
      const Px& want = row[std::min(2 * k + 1, row.size() - 1)];
      EXPECT_TRUE(seconds[k].y == want.y && seconds[k].cb == want.cb && seconds[k].cr == want.cr) << "pair " << k;
    }
  }
  // Width 1 keeps the pixel's chroma; a row starting 100, 200 gives 125.
  int32_t got = -1;
  // Both chroma values are packed into one number, Cb x 1000 + Cr, so 99201 means that 99 and 201
  // both came through unchanged.
  DownsampleRow<ChromaDown::kSameWidth>(
      1, [](int32_t) { return Px{50, 99, 201}; },
      [&](int32_t, const Px&, const Px&, int32_t cb, int32_t cr) { got = cb * 1000 + cr; });
  EXPECT_EQ(got, 99201);
  const Px start[] = {{0, 100, 100}, {0, 200, 200}};
  DownsampleRow<ChromaDown::kSameWidth>(
      2, [&](int32_t x) { return start[x]; },
      [&](int32_t, const Px&, const Px&, int32_t cb, int32_t) { got = cb; });
  EXPECT_EQ(got, 125);
  // The 10-bit encoder narrowing over a row of "v410" chroma 513, 514, 515.
  const Px wide[] = {{0, 0, 0}, {0, 513, 513}, {0, 514, 514}, {0, 515, 515}};
  std::vector<int32_t> narrowed;
  DownsampleRow<ChromaDown::kNarrowEncoder>(
      4, [&](int32_t x) { return wide[x]; },
      [&](int32_t, const Px&, const Px&, int32_t cb, int32_t) { narrowed.push_back(cb); });
  ASSERT_EQ(narrowed.size(), 2u);
  // Pair 1 is centred on pixel 2, so it filters 513, 514, 515 and rounds 128.5 up; 128 here would
  // mean the decoder's truncating form had been used.
  EXPECT_EQ(narrowed[1], 129);
  // An empty row must call neither lambda. The reader names its return type because the empty
  // braces it returns cannot supply one.
  DownsampleRow<ChromaDown::kSameWidth>(
      0, [](int32_t) -> Px { ADD_FAILURE() << "read at width 0"; return {}; },
      [](int32_t, const Px&, const Px&, int32_t, int32_t) { ADD_FAILURE() << "write at width 0"; });
}

// One pair, every combination of what is wanted: the even pixel, the odd
// one with a next pair (its mean with it), the odd one of the row's last
// pair (its own chroma again, asked only then); the next pair is read only
// for the mean, and each pixel is written once, even first.
TEST(Resample, UpsamplePairWritesWhatIsWanted) {
  // The flags are counted as 0 and 1 rather than as bool so that the call counts expected at the
  // end can be computed from them.
  for (int even = 0; even < 2; ++even) {
    for (int hasNext = 0; hasNext < 2; ++hasNext) {
      for (int odd = 0; odd < 2; ++odd) {
        SCOPED_TRACE(testing::Message() << "even " << even << " hasNext " << hasNext << " odd " << odd);
        int nextReads = 0, oddAsked = 0;
        std::vector<Px> writes;  // y: 1 for the odd pixel
        UpsamplePair<ChromaUp::k8To10Field>(
            Px{0, 100, 200}, even != 0, hasNext != 0,
            [&] {
              // The question is passed as a callable, which lets the test count it: it must be put
              // once without a next pair and not at all with one.
              ++oddAsked;
              return odd != 0;
            },
            [&] {
              ++nextReads;
              return Px{0, 103, 198};
            },
            [&](bool second, int32_t cb, int32_t cr) { writes.push_back({second ? 1 : 0, cb, cr}); });
        std::vector<Px> expected;
        if (even) expected.push_back({0, 400, 800});
        // With a next pair the odd pixel is written whatever the odd flag says, since that answer
        // is never requested. Its values are the exact widened means: (100 + 103) x 2 = 406 and
        // (200 + 198) x 2 = 796.
        if (hasNext) expected.push_back({1, 406, 796});
        if (!hasNext && odd) expected.push_back({1, 400, 800});
        ASSERT_EQ(writes.size(), expected.size());
        for (size_t i = 0; i < writes.size(); ++i) {
          EXPECT_EQ(writes[i].y, expected[i].y) << "write " << i;
          EXPECT_EQ(writes[i].cb, expected[i].cb) << "write " << i;
          EXPECT_EQ(writes[i].cr, expected[i].cr) << "write " << i;
        }
        EXPECT_EQ(nextReads, hasNext);
        EXPECT_EQ(oddAsked, 1 - hasNext);
      }
    }
  }
}

// Every run of pixels of rows of 1..7 pixels, as the readers and writers
// ask for them: chunks that start and end on either pixel of a pair.
TEST(Resample, UpsamplePixelsEdgesAndOrder) {
  for (int width = 1; width <= 7; ++width) {
    const int pairs = (width + 1) / 2;
    std::vector<Px> coded;
    // Neighbouring pairs differ by odd steps, 31 and 7, so each mean falls on a half and tests the
    // rounding: Cb 100 and 131 give 116. The y field holds the pair's index for the writer to
    // check.
    for (int k = 0; k < pairs; ++k) coded.push_back({k, 100 + 31 * k, 200 - 7 * k});
    // x0 runs up to width itself and n starts at 0, so empty runs are covered, including one at
    // the very end of the row; they must read and write nothing.
    for (int x0 = 0; x0 <= width; ++x0) {
      for (int n = 0; x0 + n <= width; ++n) {
        SCOPED_TRACE(testing::Message() << "width " << width << ", pixels " << x0 << " .. " << x0 + n - 1);
        std::vector<int> reads;
        std::vector<Px> pixels;
        std::vector<int> readsBeforeWrite;
        UpsamplePixels<ChromaUp::kSameWidth>(
            pairs, x0, n,
            [&](int64_t k) {
              reads.push_back(static_cast<int>(k));
              return coded[static_cast<size_t>(k)];
            },
            [&](int64_t x, const Px& pair, bool second, int32_t cb, int32_t cr) {
              EXPECT_EQ(x, x0 + static_cast<int64_t>(pixels.size()));
              EXPECT_EQ(second, (x & 1) == 1);
              EXPECT_EQ(pair.y, x / 2);
              // The number of reads made so far is kept for each pixel, to show later that no pair
              // is fetched earlier than needed.
              readsBeforeWrite.push_back(static_cast<int>(reads.size()));
              pixels.push_back({pair.y, cb, cr});
            });
        ASSERT_EQ(static_cast<int>(pixels.size()), n);
        // Each pair once, in order: those of the pixels, and the one after
        // the last when that pixel is odd and the pair lies in the row.
        const int last = n == 0 ? -1 : x0 + n - 1;
        // An odd last pixel needs one pair more, unless the row has ended. Pixels 1 to 3 of a row
        // of 7 read pairs 0, 1 and 2; in a row of 4 the limit pairs - 1 = 1 leaves pairs 0 and 1.
        const int lastRead = n == 0 ? -1 : std::min(last / 2 + (last % 2), pairs - 1);
        ASSERT_EQ(static_cast<int>(reads.size()), n == 0 ? 0 : lastRead - x0 / 2 + 1);
        for (size_t i = 0; i < reads.size(); ++i) EXPECT_EQ(reads[i], x0 / 2 + static_cast<int>(i));
        for (int i = 0; i < n; ++i) {
          const int x = x0 + i;
          const Px& own = coded[static_cast<size_t>(x / 2)];
          // At the row's end the next pair is the pixel's own, and the mean below then returns its
          // own chroma.
          const Px& next = coded[static_cast<size_t>(std::min(x / 2 + 1, pairs - 1))];
          const int32_t cb = x % 2 == 0 ? own.cb : (own.cb + next.cb + 1) >> 1;
          const int32_t cr = x % 2 == 0 ? own.cr : (own.cr + next.cr + 1) >> 1;
          EXPECT_EQ(pixels[static_cast<size_t>(i)].cb, cb) << "pixel " << x;
          EXPECT_EQ(pixels[static_cast<size_t>(i)].cr, cr) << "pixel " << x;
          // An odd pixel waits for the next pair.
          if (x % 2 == 1 && x / 2 + 1 < pairs) {
            // By then exactly the pairs from x0 / 2 to x / 2 + 1 have been read: for pixel 3 of a
            // run from pixel 1 that is 1 + 2 - 0 = 3, so reading further ahead would fail too.
            EXPECT_EQ(readsBeforeWrite[static_cast<size_t>(i)], x / 2 + 2 - x0 / 2);
          }
        }
      }
    }
  }
  // Width 2: pixel 1 takes C_0; in a wider field the same value as pixel 0.
  std::vector<int32_t> out;
  UpsamplePixels<ChromaUp::k8To16Field>(
      1, 0, 2, [](int64_t) { return Px{0, 100, 101}; },
      [&](int64_t, const Px&, bool, int32_t cb, int32_t) { out.push_back(cb); });
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], 25600);
  EXPECT_EQ(out[1], 25600);
}

TEST(Resample, LastPairRepeatsItsChromaInEveryField) {
  // The last odd pixel's "own chroma again" is the mean of C_k with itself.
  for (int32_t c = 0; c <= 1023; ++c) {
    // This equality lets a row's last odd pixel be written by either filter. At equal width it is
    // (2c + 1) >> 1 = c, and the rounding bit never carries into the result.
    EXPECT_EQ(UpMean<ChromaUp::kSameWidth>(c, c), UpEven<ChromaUp::kSameWidth>(c));
    EXPECT_EQ(UpMean<ChromaUp::k10To16Field>(c, c), UpEven<ChromaUp::k10To16Field>(c));
    EXPECT_EQ(UpMean<ChromaUp::k10To8Field>(c, c), UpEven<ChromaUp::k10To8Field>(c));
    // The forms that widen from 8 bits take source codes only up to 255.
    if (c <= 255) {
      EXPECT_EQ(UpMean<ChromaUp::k8To10Field>(c, c), UpEven<ChromaUp::k8To10Field>(c));
      EXPECT_EQ(UpMean<ChromaUp::k8To16Field>(c, c), UpEven<ChromaUp::k8To16Field>(c));
    }
  }
}

}  // namespace
}  // namespace vorel
