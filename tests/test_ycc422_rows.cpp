// The 8-bit 4:2:2 codings on the native layouts: code tables, worked frames,
// raw rows and cursors. (The sizes, with every family's: test_entry.cpp.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/codec_api.h"
#include "families/ycbcr8_422/routines.h"
#include "core/bitio.h"
#include "tables/code_sets.h"
#include "support/code_words.h"

namespace {


// Copies the words in memory order, because the coded stream is checked byte by byte. The final
// resize trims to n, or pads with zeros if n exceeds the words' bytes.
std::vector<uint8_t> Bytes(const std::vector<uint32_t>& words, size_t n) {
  std::vector<uint8_t> b(words.size() * 4);
  std::memcpy(b.data(), words.data(), b.size());
  b.resize(n);
  return b;
}

// Column 0 holds the luma codes and column 1 the chroma codes. Residuals are differences modulo
// 256, so 253 stands for -3.
TEST(Ycc422Tables, CheckCodes) {
  struct Case {
    const vorel::CodeSet256* set;
    int column;
    int residual;
    const char* code;
  };
  const Case cases[] = {
      {&vorel::kYCbCrA8bv4224iCodes, 0, 0, "000"},
      {&vorel::kYCbCrA8bv4224iCodes, 0, 127, "1001001000110110"},
      {&vorel::kYCbCrA8bv4224iCodes, 0, 253, "1100"},
      {&vorel::kYCbCrA8bv4224iCodes, 1, 1, "100"},
      {&vorel::kYCbCrA8bv4224iCodes, 1, 3, "101100"},
      {&vorel::kYCbCrA8bv4224iCodes, 1, 128, "1011111100000001"},
      {&vorel::kYCbCrA8bv4224iCodes, 1, 253, "11001"},
      {&vorel::kYCbCrA8bv4224pCodes, 0, 127, "1001001010111110"},
      {&vorel::kYCbCrA8bv4224pCodes, 0, 128, "1001001010111111"},
      {&vorel::kYCbCrA8bv4224pCodes, 1, 1, "10"},
      {&vorel::kYCbCrA8bv4224pCodes, 1, 2, "1100"},
      {&vorel::kYCbCrA8bv4224pCodes, 1, 127, "1101011100111010"},
      {&vorel::kYCbCrA8bv4224pCodes, 1, 253, "1101101"},
      {&vorel::kYCbCrA8bv4224pCodes, 1, 254, "110111"},
      {&vorel::kYCbCrA8bv4224pCodes, 1, 255, "111"},
  };
  for (const Case& c : cases) {
    const uint32_t e = vorel::test::CodeWord(*c.set, c.residual, c.column);
    const uint32_t len = e >> 24;
    std::string bits;
    // A code word carries its length in the top byte and the code left-aligned in the low 16 bits,
    // so bit 15 comes first: "1100" is length 4 with 0xC000 below.
    for (uint32_t i = 0; i < len; ++i) bits += ((e >> (15 - i)) & 1) ? '1' : '0';
    EXPECT_EQ(bits, c.code) << "residual " << c.residual << " column " << c.column;
  }
  EXPECT_EQ(vorel::kYCbCrA8bv4224iCodes.subtables, 13);
  EXPECT_EQ(vorel::kYCbCrA8bv4224pCodes.subtables, 12);
  EXPECT_EQ(vorel::kYCbCrA8bv4224iCodes.longPrefixes[0], 18);
  EXPECT_EQ(vorel::kYCbCrA8bv4224iCodes.longPrefixes[1], 6);
  EXPECT_EQ(vorel::kYCbCrA8bv4224pCodes.longPrefixes[0], 15);
  EXPECT_EQ(vorel::kYCbCrA8bv4224pCodes.longPrefixes[1], 4);
}

TEST(Ycc422Tables, EveryCodeDecodesWithAnyTail) {
  for (const vorel::CodeSet256* set : {&vorel::kYCbCrA8bv4224iCodes, &vorel::kYCbCrA8bv4224pCodes}) {
    for (int c = 0; c < 2; ++c) {
      for (uint32_t v = 0; v < 256; ++v) {
        const uint32_t e = vorel::test::CodeWord(*set, v, c);
        const uint32_t len = e >> 24;
        // The tail fills the bits under the code, as following stream data would. The step is 1 up
        // to 15 and then grows with the tail, which keeps short codes affordable; a 16-bit code
        // leaves room for tail 0 only.
        for (uint32_t tail = 0; tail < (1u << (16 - len)); tail += 1 + (tail >> 4)) {
          uint32_t got_len = 0;
          const uint32_t got = vorel::DecodeCode(*set, c, (e & 0xFFFF) | tail, got_len);
          ASSERT_EQ(got, v);
          ASSERT_EQ(got_len, len);
        }
      }
    }
  }
}

TEST(Ycc422Interlaced, WorkedUYVYFrame) {
  alignas(16) const uint8_t image[] = {16, 128, 17, 128, 20, 130, 20, 126, 18, 129, 18, 127, 19, 129, 21, 127};
  // The nonzero fill exposes stale bits: the stream ends at 32 + 27 = 59 bits, yet the last 5 bits
  // of the eighth byte must read 0.
  std::vector<uint32_t> coded(64, 0xDEADBEEF);
  int32_t word = 0;
  uint32_t bit = 0;
  ASSERT_EQ(VorelYCbCr8bv422iFromUYVYEncode(4, 2, 8, image, &word, &bit, coded.data()), 0);
  EXPECT_EQ(word, 1);
  EXPECT_EQ(bit, 27u);
  const std::vector<uint8_t> expected = {0x49, 0x26, 0x12, 0xE8, 0xA2, 0x71, 0x09, 0x00};
  EXPECT_EQ(Bytes(coded, 8), expected);

  alignas(16) uint8_t out[16] = {};
  // Both calls advance the cursor in place, so it must be rewound before decoding and must then
  // stop where the encoder did.
  word = 0;
  bit = 0;
  ASSERT_EQ(VorelYCbCr8bv422iToUYVYDecode(4, 2, 8, out, &word, &bit, coded.data()), 0);
  EXPECT_EQ(std::memcmp(out, image, 16), 0);
  EXPECT_EQ(word, 1);
  EXPECT_EQ(bit, 27u);
}

TEST(Ycc422Interlaced, WorkedRawRow) {
  // Pair Y0 253, Cb 0, Y1 125, Cr 0: four 16-bit codes make the row raw.
  alignas(16) const uint8_t image[] = {253, 0, 125, 0};  // "yuvs": Y0 Cb Y1 Cr
  std::vector<uint32_t> coded(16, 0);
  int32_t word = 0;
  uint32_t bit = 0;
  ASSERT_EQ(VorelYCbCr8bv422iFromyuvsEncode(2, 1, 4, image, &word, &bit, coded.data()), 0);
  // One flag bit plus four raw bytes is 33 bits, hence word 1, bit 1. The flag shifts each sample
  // by one bit: 1 followed by 11111101 begins 0xFE.
  EXPECT_EQ(word, 1);
  EXPECT_EQ(bit, 1u);
  const std::vector<uint8_t> expected = {0xFE, 0x80, 0x3E, 0x80, 0x00};
  EXPECT_EQ(Bytes(coded, 5), expected);
}

TEST(Ycc422Progressive, WorkedResiduals) {
  // "yuvs" bytes are Y0 Cb Y1 Cr: the pairs of the worked rows as they stand.
  alignas(16) const uint8_t image[] = {100, 120, 104, 130, 108, 124, 112, 128, 102, 117, 106, 131, 110, 126, 115, 127};
  std::vector<uint32_t> coded(16, 0);
  int32_t word = 0;
  uint32_t bit = 0;
  ASSERT_EQ(VorelYCbCr8bv422pFromyuvsEncode(4, 2, 8, image, &word, &bit, coded.data()), 0);
  // In row 0 the first luma is taken against 125 and the first chroma against 128: 100 - 125 = -25
  // gives 231, and 120 - 128 = -8 gives 248. Later samples use the previous one of their
  // component, as in 104 - 100 = 4. Row 1 starts from the row above: 102 - 100 = 2, 117 - 120
  // gives 253.
  const int expected[2][8] = {{231, 248, 4, 2, 4, 4, 4, 254}, {2, 253, 2, 1, 2, 4, 3, 255}};
  vorel::BitReader rd(coded.data(), vorel::StreamSpan::Make(0, 0, 64));
  for (int row = 0; row < 2; ++row) {
    // Each row opens with its own flag bit, 0 for coded and 1 for raw, which must be consumed
    // before the first code.
    ASSERT_EQ(rd.Take(1), 0u) << "row " << row << " stays coded";
    for (int i = 0; i < 8; ++i) {
      rd.Refill();
      uint32_t len = 0;
      // Samples alternate luma and chroma, so the low bit of i picks the column. The shift leaves
      // the next 16 bits, the window the decoder matches against.
      const uint32_t v = vorel::DecodeCode(vorel::kYCbCrA8bv4224pCodes, i & 1, rd.Peek32() >> 16, len);
      rd.Skip(len);
      EXPECT_EQ(static_cast<int>(v), expected[row][i]) << "row " << row << " sample " << i;
    }
  }
  // Reading exactly both rows must land on the encoder's end cursor, which proves no bits are left
  // over.
  EXPECT_EQ(rd.positionBits(), int64_t{word} * 32 + bit);
}

TEST(Ycc422Interlaced, RawRewriteOfARowStartingAtBit31) {
  // The flag 1 completes the start word, whose first 31 bits are kept.
  alignas(16) const uint8_t image[] = {253, 0, 125, 0};  // "yuvs": goes raw
  std::vector<uint32_t> coded(8, 0xFFFFFFFFu);
  std::memset(coded.data(), 0xFF, 3);
  // The last bit of the start word is cleared so that the flag written there is visible: 0xFE must
  // become 0xFF.
  reinterpret_cast<uint8_t*>(coded.data())[3] = 0xFE;
  int32_t word = 0;
  uint32_t bit = 31;
  ASSERT_EQ(VorelYCbCr8bv422iFromyuvsEncode(2, 1, 4, image, &word, &bit, coded.data()), 0);
  // The raw samples begin byte-aligned at byte 4. Bytes 8 to 11 were 0xFF and must come out zero,
  // so the encoder also clears the word at the end cursor, even when it stops at bit 0.
  EXPECT_EQ(Bytes(coded, 12), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 253, 0, 125, 0, 0, 0, 0, 0}));
  EXPECT_EQ(word, 2);
  EXPECT_EQ(bit, 0u);
}

}  // namespace
