// Vector decode routines of the 8-bit 4:2:2 codings: the values they
// rebuild where the sums and predictions wrap, and the processor queries.
// (Every placement against the scalar twin, every row-buffer phase and the
// row kept there, their own checks, strides off 16, frame faults and twins,
// for every family: test_vector_twins.cpp; the decoders' routes to them:
// test_entry.cpp.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/code_stream.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "core/processor.h"
#include "core/routine.h"
#include "families/ycbcr8_422/routines.h"
#include "support/buffers.h"
#include "support/vector_runs.h"
#include "tables/code_sets.h"

using vorel::Fcc;
namespace cf = vorel::cf;

namespace {

using namespace vorel;

using Twins = test::EntryTwins;
std::vector<Twins> AllTwins() { return test::TwinsIn(kYCbCrA8bv4224Routines); }

bool IsAlpha(CodingFormat c) { return c == cf::kYCbCrA8bv4224i || c == cf::kYCbCrA8bv4224p; }
bool IsProgressive(CodingFormat c) { return c == cf::kYCbCr8bv422p || c == cf::kYCbCrA8bv4224p; }

// Big-endian bit writer for hand-made streams; bits past the buffer are dropped.
struct Bits {
  std::vector<uint8_t>& buf;
  uint64_t pos;
  void Put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i, ++pos) {
      if (pos / 8 >= buf.size()) continue;
      const uint8_t m = static_cast<uint8_t>(0x80u >> (pos % 8));
      if ((value >> i) & 1u) {
        buf[pos / 8] = static_cast<uint8_t>(buf[pos / 8] | m);
      } else {
        buf[pos / 8] = static_cast<uint8_t>(buf[pos / 8] & ~m);
      }
    }
  }
  void Code(const CodeSet256& set, int column, int residual) {
    unsigned length = 0;
    const uint32_t code = vorel::PrefixCodeOf(set, column, static_cast<uint8_t>(residual), length);
    Put(code, static_cast<int>(length));
  }
};

constexpr int kLumaCol = 0;
constexpr int kChromaCol = 1;

// Residuals of one coded pair in stream order (alpha ones ignored without alpha).
struct PairCodes {
  int a0, y0, cb, a1, y1, cr;
};

void PutCodedPair(Bits& b, const CodeSet256& set, bool alpha, const PairCodes& p) {
  if (alpha) b.Code(set, kChromaCol, p.a0);
  b.Code(set, kLumaCol, p.y0);
  b.Code(set, kChromaCol, p.cb);
  if (alpha) b.Code(set, kChromaCol, p.a1);
  b.Code(set, kLumaCol, p.y1);
  b.Code(set, kChromaCol, p.cr);
}

// Byte positions of Y0, Cb, Y1, Cr in a pair of each native layout.
struct Positions {
  int y0, cb, y1, cr;
};
Positions PositionsOf(PixelFormat f) {
  if (f == Fcc("2vuy")) return {1, 0, 3, 2};
  if (f == Fcc("yuvs")) return {0, 1, 2, 3};
  return {0, 3, 2, 1};
}

TEST(Ycc422Vector, InterlacedSumsWrap) {
  // From the row start 125: a residual of 125 gives 250, then 10 gives 4;
  // at pair 8 (inside a block) Y' reaches 0 and eight 255s give 255 .. 248.
  for (const Twins& t : AllTwins()) {
    if (IsProgressive(t.vec->coding)) continue;
    const bool alpha = IsAlpha(t.vec->coding);
    std::vector<uint8_t> coded(4096, 0);
    Bits b{coded, 0};
    b.Put(0, 1);
    std::vector<PairCodes> pairs(16, PairCodes{0, 0, 0, 0, 0, 0});
    pairs[0] = {0, 125, 0, 0, 10, 0};
    pairs[7] = {0, 0, 0, 0, -4, 0};  // Y1 of pair 7: 4 - 4 = 0
    for (int k = 8; k < 12; ++k) pairs[static_cast<size_t>(k)] = {0, 255, 0, 0, 255, 0};
    for (const PairCodes& p : pairs) PutCodedPair(b, kYCbCrA8bv4224iCodes, alpha, p);
    test::PlacedBuffer image(64, 0, 0);
    int32_t word = 0;
    uint32_t bit = 0;
    const RoutineCall call{32, 1, 64, image.data(), 0, &word, &bit, coded.data(), nullptr, 1};
    ASSERT_EQ(t.vec->call(call), 0) << t.vec->name;
    const Positions at = PositionsOf(t.vec->format);
    EXPECT_EQ(image.data()[at.y0], 250) << t.vec->name;
    EXPECT_EQ(image.data()[at.y1], 4) << t.vec->name;
    EXPECT_EQ(image.data()[28 + at.y1], 0) << t.vec->name;
    for (int k = 0; k < 8; ++k) {
      const uint8_t* pair = image.data() + 32 + 4 * static_cast<size_t>(k / 2);
      EXPECT_EQ(pair[k % 2 ? at.y1 : at.y0], 255 - k) << t.vec->name << " luma " << k;
    }
    EXPECT_EQ(image.data()[60 + at.cb], 128) << t.vec->name;
    EXPECT_EQ(image.data()[60 + at.cr], 128) << t.vec->name;
  }
}

TEST(Ycc422Vector, ProgressivePredictionsWrap) {
  // Row 0 raw: every pair Y0 0, Cb 128, Y1 255, Cr 128, except Cb 255 at
  // pair 4 and 10 at pair 5. Row 1: Y1 of every pair rebuilt to 0 and Cb of
  // pair 4 to 0, so that pair k >= 1 sees L = 0, U = 0, UL = 255 (planar 128)
  // and pair 5's Cb sees L = 0, U = 10, UL = 255 (138); pairs 4 to 7 form a
  // block with the destination on a 16-byte boundary.
  for (const Twins& t : AllTwins()) {
    if (!IsProgressive(t.vec->coding)) continue;
    const bool alpha = IsAlpha(t.vec->coding);
    std::vector<uint8_t> coded(4096, 0);
    Bits b{coded, 0};
    b.Put(1, 1);
    for (int k = 0; k < 16; ++k) {
      const uint32_t cb = k == 4 ? 255u : k == 5 ? 10u : 128u;
      if (alpha) {
        b.Put((0u << 8) | 0u, 16);
        b.Put(cb, 8);
        b.Put(0, 8);
        b.Put(255, 8);
        b.Put(128, 8);
      } else {
        b.Put((0u << 24) | (cb << 16) | (255u << 8) | 128u, 32);
      }
    }
    b.Put(0, 1);
    for (int k = 0; k < 16; ++k) {
      // Pair 0: Y0 = 0 + 0, Y1 = ((0 + 765 - 0) >> 2) + 65 = 256. Pair k: Y0 =
      // 128, Y1 = ((384 + 765) >> 2) + 225 = 512.
      PutCodedPair(b, kYCbCrA8bv4224pCodes, alpha, {0, 0, k == 4 ? 1 : 0, 0, k == 0 ? 65 : 225, 0});
    }
    test::PlacedBuffer image(128, 0, 0);
    std::vector<uint8_t> rowBuffer(static_cast<size_t>(t.vec->rowBufferBytes(32)));
    int32_t word = 0;
    uint32_t bit = 0;
    const RoutineCall call{32, 2, 64, image.data(), 0, &word, &bit, coded.data(), rowBuffer.data(), 1};
    ASSERT_EQ(t.vec->call(call), 0) << t.vec->name;
    const Positions at = PositionsOf(t.vec->format);
    const uint8_t* row1 = image.data() + 64;
    for (int k = 0; k < 16; ++k) {
      EXPECT_EQ(row1[4 * k + at.y0], k == 0 ? 0 : 128) << t.vec->name << " pair " << k;
      EXPECT_EQ(row1[4 * k + at.y1], 0) << t.vec->name << " pair " << k;
    }
    EXPECT_EQ(row1[16 + at.cb], 0) << t.vec->name;
    EXPECT_EQ(row1[20 + at.cb], 138) << t.vec->name;
  }
}

TEST(ProcessorQueries, Answers) {
  EXPECT_EQ(IsMMXAvailable(), 1);
  const int sse = IsSSEAvailable();
  EXPECT_TRUE(sse == 0 || sse == 1);
#if defined(__SSE__) || defined(__x86_64__)
  EXPECT_EQ(sse, 1);  // every x86-64 processor has SSE
#endif
  EXPECT_EQ(IsSSEAvailable(), sse);
}

TEST(ProcessorQueries, FeatureBits) {
  struct Case {
    const char* what;
    uint32_t standardEdx;
    uint32_t highestExtended;
    uint32_t extendedEdx;
    int answer;
  };
  const Case cases[] = {
      {"SSE", 0x02000000u, 0, 0, 1},
      {"SSE with everything else", 0xFFFFFFFFu, 0x80000008u, 0xFFFFFFFFu, 1},
      {"no extended function 0x80000001: its word is not read", 0, 0x80000000u, 0x00400000u, 0},
      {"AMD MMX extensions", 0, 0x80000001u, 0x00400000u, 1},
      {"SSE2 alone", 0x04000000u, 0x80000008u, 0, 0},
      {"other extended bits", 0xFDFFFFFFu, 0x80000008u, 0xFFBFFFFFu, 0},
      {"nothing", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SseAnswer(c.standardEdx, c.highestExtended, c.extendedEdx), c.answer) << c.what;
  }
}

}  // namespace
