// The shifted-row form of the 8-bit 4:2:2 interlaced coding (ShiftedRows,
// decoded into "2vuy"): shifted samples are clamped, not wrapped.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/bitio.h"
#include "families/ycbcr8_422/routines.h"
#include "support/stream.h"
#include "tables/code_sets.h"

namespace {

using namespace vorel;

// A row of the shifted-row form: its samples are decoded modulo 256 and
// stored shifted left by the row's shift. A shifted sample beyond the 8-bit field is
// clamped to 255, never wrapped.
TEST(ShiftedRows, ShiftedSamplesAreClampedNotWrapped) {
  struct Case {
    int ones;                        // length of the row's run of one bits (even: coded)
    std::array<int, 4> residuals;    // Y0, Cb, Y1, Cr
    std::array<uint8_t, 4> stored;   // "2vuy": Cb, Y0, Cr, Y1
  };
  const Case cases[] = {
      // shift 1: Y0 = 62 + 138 = 200, stored 400 -> 255; Cb 64 -> 128; Y1 = Y0.
      {2, {138, 0, 0, 0}, {128, 255, 128, 255}},
      // shift 1: Y0 = 127 fits, 254; Y1 = 128 does not, 256 -> 255.
      {2, {65, 0, 1, 0}, {128, 254, 128, 255}},
      // shift 2: Y0 = 31 + 69 = 100, 400 -> 255; Cr = 32 + 40 = 72, 288 -> 255.
      {4, {69, 0, 0, 40}, {128, 255, 255, 255}},
      // shift 0: nothing to clamp.
      {0, {75, 0, 0, 0}, {128, 200, 128, 200}},
  };
  for (const Case& t : cases) {
    std::vector<uint8_t> coded(64, 0);
    BitWriter w(coded.data(), StreamSpan::Make(0, 0, 64));
    for (int i = 0; i < t.ones; ++i) w.PutBits(1, 1);
    w.PutBits(0, 1);
    const CodeSet256& set = kYCbCrA8bv4224iCodes;
    for (int i = 0; i < 4; ++i) test::PutPrefixCode(set, w, i % 2, static_cast<uint8_t>(t.residuals[i]));
    int32_t endWord = 0;
    uint32_t endBit = 0;
    w.Finish(&endWord, &endBit);

    alignas(16) uint8_t out[4] = {};
    int32_t wp = 0;
    uint32_t bp = 0;
    ASSERT_EQ(VorelYCbCr8bv422irTo2vuyDecode(2, 1, 4, out, &wp, &bp, coded.data()), 0) << t.ones;
    EXPECT_EQ((std::array<uint8_t, 4>{out[0], out[1], out[2], out[3]}), t.stored) << "run of " << t.ones;
    EXPECT_EQ(int64_t{wp} * 32 + bp, int64_t{endWord} * 32 + endBit);
  }
}

}  // namespace
