// Argument checks and the status hook.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/checks.h"
#include "core/codec_api.h"

namespace {

// Drives the argument checks with hand-built inputs and compares each returned status with a
// literal code. The tests share these file-level objects as valid arguments, and a case swaps in a
// null, offset or bad size to provoke one code. Where a case breaks several rules at once, the
// expected code shows which check comes first. The 16-byte alignment makes the offsets used below,
// such as gImage + 2, misaligned by a known amount.
alignas(16) unsigned char gImage[64];
int32_t gWord = 0;
uint32_t gBit = 0;
alignas(16) uint32_t gCoded[4];

struct AaLCase {
  const char* what;
  int32_t bpp;
  uint32_t mask;
  int32_t width, height, rowBytes;
  const void* base;
  const int32_t* word;
  const uint32_t* bit;
  const void* coded;
  CodecStatus expected;
};

TEST(AaL, TestsRunInTheirOrder) {
  const unsigned char* img = gImage;
  // Rows with more than one fault pin the precedence: width 0 with four null pointers must still
  // give 8. For the size rule, 4 pixels of 32 bits need 16 bytes, so a stride of 12 gives 10 while
  // -16 passes on its magnitude. In the overflow row, 0x40000000 pixels of 4 bytes make 2^32,
  // which would wrap to 0 in 32 bits and seem to fit.
  const AaLCase cases[] = {
      {"width 0 outranks null pointers", 16, 3, 0, 1, 4, nullptr, nullptr, nullptr, nullptr, 8},
      {"height 0", 16, 3, 1, 0, 4, nullptr, nullptr, nullptr, nullptr, 9},
      {"rowBytes 0", 16, 3, 1, 1, 0, img, &gWord, &gBit, gCoded, 10},
      {"stride too small", 32, 3, 4, 1, 12, img, &gWord, &gBit, gCoded, 10},
      {"negative stride passes like positive", 32, 3, 4, 1, -16, img, &gWord, &gBit, gCoded, 0},
      {"null base", 16, 3, 1, 1, 4, nullptr, &gWord, &gBit, gCoded, 11},
      {"null wordPos", 16, 3, 1, 1, 4, img, nullptr, &gBit, gCoded, 12},
      {"null bitPos", 16, 3, 1, 1, 4, img, &gWord, nullptr, gCoded, 13},
      {"null codedBuffer", 16, 3, 1, 1, 4, img, &gWord, &gBit, nullptr, 14},
      {"24-bit at odd address and stride", 24, 0, 1, 1, 3, img + 1, &gWord, &gBit, gCoded, 0},
      {"2vuy at address ending in 2", 16, 3, 2, 1, 4, img + 2, &gWord, &gBit, gCoded, 16},
      {"misaligned stride", 16, 3, 2, 1, 6, img, &gWord, &gBit, gCoded, 17},
      {"misaligned codedBuffer", 16, 3, 2, 1, 4, img, &gWord, &gBit,
       reinterpret_cast<const unsigned char*>(gCoded) + 1, 20},
      {"yuvu stride 12 width 6", 16, 3, 6, 1, 12, img, &gWord, &gBit, gCoded, 0},
      {"overflowing product refused", 32, 3, 0x40000000, 1, 4, img, &gWord, &gBit, gCoded, 10},
      {"stride 2^28 - 4 passes", 32, 3, 4, 1, (1 << 28) - 4, img, &gWord, &gBit, gCoded, 0},
      {"stride 2^28 refused though the row fits", 32, 3, 4, 1, 1 << 28, img, &gWord, &gBit, gCoded, 10},
      {"stride -2^28 refused", 32, 3, 4, 1, -(1 << 28), img, &gWord, &gBit, gCoded, 10},
      {"most negative stride refused", 8, 0, 1, 1, INT32_MIN, img, &gWord, &gBit, gCoded, 10},
  };
  for (const AaLCase& c : cases) {
    EXPECT_EQ(AaL("t", c.bpp, c.mask, c.width, c.height, c.rowBytes, c.base, c.word, c.bit, c.coded),
              c.expected)
        << c.what;
  }
}

TEST(AaL, MisalignedCursorPointers) {
  // The aligned cell guarantees that offsets 1 and 2 both break four-byte alignment.
  alignas(8) unsigned char cell[16] = {};
  const auto* word = reinterpret_cast<const int32_t*>(cell + 1);
  const auto* bit = reinterpret_cast<const uint32_t*>(cell + 2);
  EXPECT_EQ(AaL("t", 16, 3, 2, 1, 4, gImage, word, &gBit, gCoded), 18);
  EXPECT_EQ(AaL("t", 16, 3, 2, 1, 4, gImage, &gWord, bit, gCoded), 19);
}

TEST(Z2, NullRowBufferOutranksWarningsOnly) {
  // Base and row buffer are both bad here: 15 comes before the misalignment code 16, yet the size
  // codes 10 and 8 below come before 15.
  EXPECT_EQ(Z2("t", 16, 3, 2, 1, 4, gImage + 2, &gWord, &gBit, gCoded, nullptr), 15);
  EXPECT_EQ(Z2("t", 16, 3, 2, 1, 4, gImage, &gWord, &gBit, gCoded, nullptr), 15);
  EXPECT_EQ(Z2("t", 16, 3, 2, 1, 2, gImage, &gWord, &gBit, gCoded, nullptr), 10);
  EXPECT_EQ(Z2("t", 16, 3, 0, 1, 4, nullptr, nullptr, nullptr, nullptr, nullptr), 8);
  EXPECT_EQ(Z2("t", 16, 3, 2, 1, 4, gImage, &gWord, &gBit, gCoded, gImage), 0);
}

TEST(IxZc, StrideMultipleOf16TestedLast) {
  // Stride 4 satisfies mask 3, so only the multiple-of-16 rule can yield this 17.
  EXPECT_EQ(Ix("t", 16, 3, 2, 1, 4, gImage, &gWord, &gBit, gCoded), 17);
  EXPECT_EQ(Ix("t", 16, 3, 2, 1, 16, gImage, &gWord, &gBit, gCoded), 0);
  // Stride 20 breaks that rule too, but the misaligned base is reported first.
  EXPECT_EQ(Zc("t", 16, 3, 2, 1, 20, gImage + 2, &gWord, &gBit, gCoded, gImage), 16);
  EXPECT_EQ(Zc("t", 16, 3, 2, 1, 20, gImage, &gWord, &gBit, gCoded, gImage), 17);
  EXPECT_EQ(Zc("t", 16, 3, 2, 1, -32, gImage, &gWord, &gBit, gCoded, gImage), 0);
  EXPECT_EQ(Zc("t", 16, 3, 2, 1, 32, gImage, &gWord, &gBit, gCoded, nullptr), 15);
}

TEST(Vf, ReturnsTheCode) {
  for (CodecStatus c = 0; c <= 20; ++c) EXPECT_EQ(Vf("any", c), c);
  EXPECT_EQ(Vf(nullptr, 4), 4);
}

TEST(StoredRow, RoutinesRefuseStrideBelowStoredRow) {
  // bitsPerPixel 16 for a 4:2:2 format of odd width passes AaL with a stride of
  // 2 * width, but the stored row holds whole pairs.
  EXPECT_EQ(AaL("t", 16, 0, 3, 1, 6, gImage, &gWord, &gBit, gCoded), 0);
  // Three pixels round up to two pairs, 4 x 2 = 8 bytes, passed as the last argument; a stride of
  // 6 falls short, and -8 meets it exactly.
  EXPECT_EQ(vorel::CheckArguments(16, 0, 3, 1, 6, gImage, &gWord, &gBit, gCoded, 8), 10);
  EXPECT_EQ(vorel::CheckArguments(16, 0, 3, 1, -8, gImage, &gWord, &gBit, gCoded, 8), 0);
}

}  // namespace
