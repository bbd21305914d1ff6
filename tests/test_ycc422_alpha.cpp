// The 4:2:2:4 codings "C82i" and "C82p": worked rows, prediction, raw rows,
// and decoding into the native layouts (alpha passed over); the alpha fields
// of eight codes at a time that the writers of every alpha coding take.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/codec.h"
#include "families/common/ycbcr_writers.h"
#include "families/ycbcr8_422/rows.h"
#include "families/ycbcr8_422/routines.h"

using vorel::Fcc;
namespace cf = vorel::cf;

namespace {

using namespace vorel;
using namespace vorel::ycc422_8;

// A source whose rows hold the coding's pairs as they stand: A0 Y0 Cb A1 Y1 Cr.
struct PairRows {
  static constexpr PixelFormat kFormat = Fcc("v408");  // 4 bytes a pixel: 6 bytes a pair fit an even width
  explicit PairRows(const RoutineCall&) {}
  void Read(const unsigned char* row, int64_t k0, int n, uint8_t* out) const {
    std::memcpy(out, row + 6 * k0, 6 * static_cast<size_t>(n));
  }
};

CodecStatus EncodeC82(bool progressive, int width, int height, int stride, const uint8_t* img, int32_t* wp,
                      uint32_t* bp, void* coded) {
  const RoutineCall c{width, height, stride, const_cast<uint8_t*>(img), 0, wp, bp, coded, nullptr, 1};
  return progressive ? Encoder<PairCoding<true, true>, PairRows>::Run("t", c)
                     : Encoder<PairCoding<true, false>, PairRows>::Run("t", c);
}

alignas(16) const uint8_t kRow0[12] = {235, 16, 129, 235, 20, 128, 16, 100, 100, 16, 100, 182};
alignas(16) const uint8_t kRow1[12] = {235, 18, 130, 200, 22, 127, 20, 98, 104, 20, 98, 180};

TEST(C82i, WorkedRowIsRewrittenRaw) {
  std::vector<uint8_t> coded(64, 0xCC);
  int32_t wp = 0;
  uint32_t bp = 0;
  ASSERT_EQ(EncodeC82(false, 3, 1, 12, kRow0, &wp, &bp, coded.data()), 0);
  const uint8_t expected[12] = {0xF5, 0x88, 0x40, 0xF5, 0x8A, 0x40, 0x08, 0x32, 0x32, 0x08, 0x32, 0x5B};
  EXPECT_EQ(std::memcmp(coded.data(), expected, 12), 0);
  EXPECT_EQ(coded[12] & 0x80, 0);
  EXPECT_EQ(wp, 3);
  EXPECT_EQ(bp, 1u);
}

TEST(C82p, ResidualsOfTheWorkedRows) {
  alignas(16) uint8_t img[24];
  std::memcpy(img, kRow0, 12);
  std::memcpy(img + 12, kRow1, 12);
  std::vector<uint8_t> coded(128, 0);
  int32_t wp = 0;
  uint32_t bp = 0;
  ASSERT_EQ(EncodeC82(true, 3, 2, 12, img, &wp, &bp, coded.data()), 0);
  const int expected[2][12] = {{110, 147, 1, 0, 4, 0, 37, 80, 227, 0, 0, 54},
                               {0, 2, 1, 221, 2, 255, 232, 17, 4, 1, 0, 255}};
  const int columns[6] = {1, 0, 1, 1, 0, 1};
  BitReader rd(coded.data(), StreamSpan::Make(0, 0, 128));
  for (int row = 0; row < 2; ++row) {
    if (rd.Take(1)) {
      for (int i = 0; i < 12; ++i) EXPECT_EQ(rd.Take(8), (row ? kRow1 : kRow0)[i]);
      continue;
    }
    for (int i = 0; i < 12; ++i) {
      rd.Refill();
      uint32_t len = 0;
      const uint32_t v = DecodeCode(kYCbCrA8bv4224pCodes, columns[i % 6], rd.Peek32() >> 16, len);
      rd.Skip(len);
      EXPECT_EQ(static_cast<int>(v), expected[row][i]) << "row " << row << " sample " << i;
    }
  }
}

TEST(C82, RandomImagesDecodeIntoNativeLayoutsWithAlphaPassedOver) {
  std::mt19937 rng(7);
  for (int progressive = 0; progressive < 2; ++progressive) {
    for (int width = 2; width <= 24; width += 2) {
      const int height = 6, pairs = width / 2, stride = 4 * width;
      std::vector<uint8_t> img(static_cast<size_t>(stride) * height);
      for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(rng() % (i % 3 == 0 ? 9 : 256));
      const uint32_t bound = YCbCrA8bv4224iCodingBufferSize(width, height);
      std::vector<uint8_t> coded(bound, 0);
      int32_t wp = 0;
      uint32_t bp = 0;
      ASSERT_EQ(EncodeC82(progressive, width, height, stride, img.data(), &wp, &bp, coded.data()), 0);
      const int32_t endWord = wp;
      const uint32_t endBit = bp;
      std::vector<uint8_t> out(static_cast<size_t>(4 * pairs) * height);
      std::vector<uint8_t> rowBuffer(YCbCr8bv422pRowBufferSize(width));
      wp = 0;
      bp = 0;
      const CodecStatus s = progressive ? VorelYCbCrA8bv4224pToyuvsDecode(width, height, 4 * pairs, out.data(), &wp,
                                                                          &bp, coded.data(), rowBuffer.data())
                                        : VorelYCbCrA8bv4224iToyuvsDecode(width, height, 4 * pairs, out.data(), &wp,
                                                                          &bp, coded.data());
      ASSERT_EQ(s, 0);
      EXPECT_EQ(wp, endWord);
      EXPECT_EQ(bp, endBit);
      for (int y = 0; y < height; ++y)
        for (int k = 0; k < pairs; ++k) {
          const uint8_t* g = &img[static_cast<size_t>(y) * stride + 6 * k];
          const uint8_t* o = &out[static_cast<size_t>(y) * 4 * pairs + 4 * k];
          ASSERT_EQ(o[0], g[1]);
          ASSERT_EQ(o[1], g[2]);
          ASSERT_EQ(o[2], g[4]);
          ASSERT_EQ(o[3], g[5]);
        }
    }
  }
}

// Eight alpha codes at a time give each code's field value, for every alpha
// field of one or two bytes, both alpha conventions of the 8-bit codes and
// the 10-bit codes.
// The field values eight codes' words make: the words themselves, or for a
// float field the floats of their numerators.
template <PixelFormat F, ycc::Convention kConv>
void AlphaWordsEqualTheFieldValues() {
  constexpr bool kFloat = kFormatInfo<F>.alpha == AlphaKind::kFloat;
  alignas(16) uint32_t got[8];
  for (int a = 0; a < (1 << kConv.bits); a += 8) {
    const __m128i codes = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(a)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
    const __m128i words = ycc::CodedAlphaWords<F, kConv>(codes);
    const __m128i none = _mm_setzero_si128();
    __m128i lo = _mm_unpacklo_epi16(words, none), hi = _mm_unpackhi_epi16(words, none);
    if constexpr (kFloat) {
      lo = ycc::AlphaFloats<kConv.floats>(lo);
      hi = ycc::AlphaFloats<kConv.floats>(hi);
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(got), lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(got + 4), hi);
    for (int i = 0; i < 8; ++i) {
      const uint32_t want = ycc::CodedAlphaField<F, kConv>(a + i);
      ASSERT_EQ(got[i], want)
          << "layout " << F << " full alpha " << kConv.fullAlpha << " code " << a + i;
    }
  }
  // A fill's words make the fill again.
  for (const uint32_t fill : {ycc::FillAlphaField<F, kConv>(0), ycc::FillAlphaField<F, kConv>(255)}) {
    const __m128i word = _mm_set1_epi16(ycc::FillAlphaWord<F, kConv>(fill));
    __m128i lo = _mm_unpacklo_epi16(word, _mm_setzero_si128());
    if constexpr (kFloat) lo = ycc::AlphaFloats<kConv.floats>(lo);
    EXPECT_EQ(static_cast<uint32_t>(_mm_cvtsi128_si32(lo)), fill) << "layout " << F;
  }
}

TEST(AlphaFields, EightCodesAtATimeEqualTheFieldValues) {
  AlphaWordsEqualTheFieldValues<Fcc("BGRA"), ycc::kVideo>();     // 8-bit full range
  AlphaWordsEqualTheFieldValues<Fcc("BGRA"), ycc::kZeroBased>();
  AlphaWordsEqualTheFieldValues<Fcc("b64a"), ycc::kVideo>();     // 16-bit full range
  AlphaWordsEqualTheFieldValues<Fcc("b64a"), ycc::kZeroBased>();
  AlphaWordsEqualTheFieldValues<Fcc("v408"), ycc::kVideo>();     // 8-bit video range
  AlphaWordsEqualTheFieldValues<Fcc("v408"), ycc::kZeroBased>();
  AlphaWordsEqualTheFieldValues<Fcc("V416"), ycc::kVideo>();     // 16-bit video range
  AlphaWordsEqualTheFieldValues<Fcc("V416"), ycc::kZeroBased>();
  AlphaWordsEqualTheFieldValues<Fcc("r4fl"), ycc::kVideo>();     // float
  AlphaWordsEqualTheFieldValues<Fcc("r4fl"), ycc::kZeroBased>();
  // 10-bit codes, every field.
  AlphaWordsEqualTheFieldValues<Fcc("BGRA"), ycc::kVideo10>();
  AlphaWordsEqualTheFieldValues<Fcc("b64a"), ycc::kVideo10>();
  AlphaWordsEqualTheFieldValues<Fcc("v408"), ycc::kVideo10>();
  AlphaWordsEqualTheFieldValues<Fcc("V416"), ycc::kVideo10>();
  AlphaWordsEqualTheFieldValues<Fcc("r4fl"), ycc::kVideo10>();
}

}  // namespace
