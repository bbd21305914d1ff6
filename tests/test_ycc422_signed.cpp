// The signed-chroma 4:2:2 codings "Ybyr" and "YbYr" of "yuvu" images: code
// tables, worked rows, signed prediction, raw rows, statuses, cursors, the
// re-encode, and the family's entry points. Its sizes, header forms, aliases
// and realignment run with every family's in test_entry.cpp, its alignment
// warnings and rows that would wrap the address space in
// test_routine_tables.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/bitio.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/frame.h"
#include "core/routine.h"
#include "families/ycbcr8_422_signed/rows.h"
#include "families/ycbcr8_422_signed/routines.h"
#include "support/buffers.h"
#include "support/code_words.h"
#include "support/coded_frames.h"
#include "support/routines.h"
#include "support/stream.h"
#include "support/vector_runs.h"
#include "tables/code_sets.h"

using vorel::Fcc;
namespace cf = vorel::cf;

namespace {

using namespace vorel;

constexpr PixelFormat kYuvu = Fcc("yuvu");

using Enc = CodecStatus (*)(int32_t, int32_t, int32_t, const void*, int32_t*, uint32_t*, void*);

Enc EncoderOf(bool progressive) {
  return progressive ? VorelYCbCr8bw422pFromyuvuEncode : VorelYCbCr8bw422iFromyuvuEncode;
}

// Decodes with the routine of the scan; the progressive one gets a row
// buffer of exactly the family's size that starts one byte past a multiple
// of 4, and must keep inside it.
CodecStatus DecodeRoutine(bool progressive, int32_t width, int32_t height, int32_t rowBytes, void* image,
                          int32_t* wordPos, uint32_t* bitPos, const void* coded) {
  if (!progressive) return VorelYCbCr8bw422iToyuvuDecode(width, height, rowBytes, image, wordPos, bitPos, coded);
  test::PlacedBuffer rowBuffer(YCbCr8bw422pRowBufferSize(width), 1, 0, 0xE7);
  const CodecStatus s =
      VorelYCbCr8bw422pToyuvuDecode(width, height, rowBytes, image, wordPos, bitPos, coded, rowBuffer.data());
  EXPECT_TRUE(rowBuffer.GuardsIntact()) << "row buffer of width " << width;
  return s;
}

std::string CodeBits(const CodeSet256& set, int column, int value) {
  const uint32_t e = vorel::test::CodeWord(set, static_cast<size_t>(value), static_cast<size_t>(column));
  std::string bits;
  for (uint32_t i = 0; i < (e >> 24); ++i) bits += ((e >> (15 - i)) & 1) ? '1' : '0';
  return bits;
}

using test::StreamRow;

// The rows of a "yuvu" frame as the stream holds them: raw bytes, or residuals.
template <class Buffer>
std::vector<StreamRow> ReadRows(const Buffer& coded, int32_t wordPos, uint32_t bitPos, bool progressive, int pairs,
                                int rows) {
  test::StreamReader in(coded.data(), coded.size() * sizeof(coded[0]), wordPos, bitPos);
  return test::ReadStreamRows(in, progressive ? kYCbCr8bw422pCodes : kYCbCr8bw422iCodes, {0, 1}, 4 * pairs, rows,
                                 8);
}

// Rows of `stride` bytes; the bytes after each row's pairs stay 0xAA.
std::vector<uint8_t> Image(int width, int height, int stride, uint32_t seed, int noise) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> img(static_cast<size_t>(stride) * height, 0xAA);
  const int pairs = (width + 1) / 2;
  for (int y = 0; y < height; ++y)
    for (int k = 0; k < 4 * pairs; ++k)
      img[static_cast<size_t>(y) * stride + k] = static_cast<uint8_t>(
          (k % 2 ? 250 : 100) + (k * 3 + y * 5) % 20 + (noise ? static_cast<int>(rng() % noise) : 0));
  return img;
}

// ---------------------------------------------------------------------------
// Code tables

TEST(SignedTables, CheckCodesAndSubtables) {
  struct Case {
    const CodeSet256* set;
    int column;
    int value;
    const char* code;
  };
  const Case cases[] = {
      {&kYCbCr8bw422iCodes, 0, 0, "000"},    {&kYCbCr8bw422iCodes, 0, 1, "001"},
      {&kYCbCr8bw422iCodes, 0, 2, "0100"},   {&kYCbCr8bw422iCodes, 0, 255, "1111"},
      {&kYCbCr8bw422iCodes, 1, 0, "0"},      {&kYCbCr8bw422iCodes, 1, 1, "100"},
      {&kYCbCr8bw422iCodes, 1, 2, "1010"},   {&kYCbCr8bw422iCodes, 1, 254, "1101"},
      {&kYCbCr8bw422iCodes, 1, 255, "111"},  {&kYCbCr8bw422pCodes, 1, 0, "0"},
      {&kYCbCr8bw422pCodes, 1, 1, "10"},     {&kYCbCr8bw422pCodes, 1, 2, "1100"},
      {&kYCbCr8bw422pCodes, 1, 255, "111"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeBits(*c.set, c.column, c.value), c.code) << "value " << c.value << " column " << c.column;
  }
  EXPECT_EQ(kYCbCr8bw422iCodes.subtables, 15);
  EXPECT_EQ(kYCbCr8bw422pCodes.subtables, 12);
  EXPECT_EQ(kYCbCr8bw422iCodes.longPrefixes[0], 20);
  EXPECT_EQ(kYCbCr8bw422iCodes.longPrefixes[1], 6);
  EXPECT_EQ(kYCbCr8bw422pCodes.longPrefixes[0], 17);
  EXPECT_EQ(kYCbCr8bw422pCodes.longPrefixes[1], 4);
}

TEST(SignedTables, EveryCodeDecodesWithAnyTail) {
  for (const CodeSet256* set : {&kYCbCr8bw422iCodes, &kYCbCr8bw422pCodes}) {
    for (int c = 0; c < 2; ++c) {
      for (uint32_t v = 0; v < 256; ++v) {
        const uint32_t e = vorel::test::CodeWord(*set, v, static_cast<size_t>(c));
        const uint32_t len = e >> 24;
        for (uint32_t tail = 0; tail < (1u << (16 - len)); tail += 1 + (tail >> 3)) {
          uint32_t gotLen = 0;
          ASSERT_EQ(DecodeCode(*set, c, (e & 0xFFFF) | tail, gotLen), v);
          ASSERT_EQ(gotLen, len);
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Rows

TEST(SignedRows, WorkedPairFromTheNeutralStart) {
  // Y0 129, Cb 1, Y1 127, Cr -1 against the start 128, 0, 0: residuals
  // 1, 1, 254, 255. Interlaced: 0 001 100 1110 111; progressive: 0 001 10 1110 111.
  alignas(16) const uint8_t image[4] = {129, 1, 127, 0xFF};
  struct Case {
    bool progressive;
    uint8_t b0, b1;
    uint32_t endBit;
  };
  for (const Case& c : {Case{false, 0x19, 0xDC, 14}, Case{true, 0x1B, 0xB8, 13}}) {
    std::vector<uint8_t> coded(64, 0xEE);
    int32_t wp = 0;
    uint32_t bp = 0;
    ASSERT_EQ(EncoderOf(c.progressive)(2, 1, 4, image, &wp, &bp, coded.data()), 0);
    EXPECT_EQ(wp, 0);
    EXPECT_EQ(bp, c.endBit);
    EXPECT_EQ(coded[0], c.b0);
    EXPECT_EQ(coded[1], c.b1);
    EXPECT_EQ(coded[2], 0);
    EXPECT_EQ(coded[3], 0);
    EXPECT_EQ(coded[4], 0xEE) << "no word past the end word is written";

    alignas(16) uint8_t out[4] = {};
    wp = 0;
    bp = 0;
    ASSERT_EQ(DecodeRoutine(c.progressive, 2, 1, 4, out, &wp, &bp, coded.data()), 0);
    EXPECT_EQ(std::memcmp(out, image, 4), 0);
    EXPECT_EQ(wp, 0);
    EXPECT_EQ(bp, c.endBit);
  }
}

TEST(SignedRows, NeutralRowsTakeEightBitsAPair) {
  // Y 128 and chroma 0 code as 000 0 000 0 in both scans, in every row.
  const int width = 6, height = 3, stride = 12;
  std::vector<uint8_t> image(stride * height);
  for (size_t i = 0; i < image.size(); ++i) image[i] = (i % 2) ? 0 : 128;
  for (bool progressive : {false, true}) {
    std::vector<uint8_t> coded(64, 0xEE);
    int32_t wp = 0;
    uint32_t bp = 0;
    ASSERT_EQ(EncoderOf(progressive)(width, height, stride, image.data(), &wp, &bp, coded.data()), 0);
    EXPECT_EQ(wp, 2);
    EXPECT_EQ(bp, 11u);  // 3 rows of 1 + 3 x 8 bits
    for (int i = 0; i < 12; ++i) EXPECT_EQ(coded[static_cast<size_t>(i)], 0) << i;
  }
}

TEST(SignedRows, InterlacedRowsStartFromTheFirstPairOfTheRowBefore) {
  // Row 1 repeats row 0's first pair: its first residuals are 0, whatever
  // the neutral start would give. Row 0 is stored raw, so the start is taken
  // from the image, not from coded values.
  alignas(16) const uint8_t image[16] = {250, 0x81, 3, 0x7F, 40, 0x10, 200, 0xF0,  // row 0
                                         250, 0x81, 250, 0x7F, 251, 0x81, 251, 0x7F};
  std::vector<uint8_t> coded(64, 0);
  int32_t wp = 0;
  uint32_t bp = 0;
  ASSERT_EQ(VorelYCbCr8bw422iFromyuvuEncode(4, 2, 8, image, &wp, &bp, coded.data()), 0);
  const std::vector<StreamRow> rows = ReadRows(coded, 0, 0, false, 2, 2);
  ASSERT_TRUE(rows[0].raw);
  EXPECT_EQ(rows[0].values, std::vector<uint32_t>(image, image + 8));
  ASSERT_FALSE(rows[1].raw);
  EXPECT_EQ(rows[1].values, (std::vector<uint32_t>{0, 0, 0, 0, 1, 0, 0, 0}));

  alignas(16) uint8_t out[16] = {};
  wp = 0;
  bp = 0;
  ASSERT_EQ(VorelYCbCr8bw422iToyuvuDecode(4, 2, 8, out, &wp, &bp, coded.data()), 0);
  EXPECT_EQ(std::memcmp(out, image, 16), 0);
}

TEST(SignedRows, ProgressiveChromaIsPredictedAsSigned) {
  // Row 1, pair 1: Cb has L 127, UL -128 (0x80), U 0 and is predicted by
  // 0 + (255 >> 1) = 127; Y0 has L = U = 0, UL 255 and is predicted by
  // (0 - 510) >> 2 = -128, so its sample 0 has residual 128. Pair 0 is
  // predicted from the pair above alone (Cb -128, so 127 has residual 255).
  alignas(16) const uint8_t image[16] = {128, 0x80, 255, 0, 0, 0, 0, 0,  // row 0
                                         128, 127, 0, 0, 0, 127, 0, 0};  // row 1
  std::vector<uint8_t> coded(64, 0);
  int32_t wp = 0;
  uint32_t bp = 0;
  ASSERT_EQ(VorelYCbCr8bw422pFromyuvuEncode(4, 2, 8, image, &wp, &bp, coded.data()), 0);
  const std::vector<StreamRow> rows = ReadRows(coded, 0, 0, true, 2, 2);
  ASSERT_FALSE(rows[0].raw);
  EXPECT_EQ(rows[0].values, (std::vector<uint32_t>{0, 128, 127, 0, 1, 128, 0, 0}));
  ASSERT_FALSE(rows[1].raw);
  EXPECT_EQ(rows[1].values, (std::vector<uint32_t>{0, 255, 33, 0, 128, 0, 0, 0}));

  alignas(16) uint8_t out[16] = {};
  int32_t dw = 0;
  uint32_t db = 0;
  ASSERT_EQ(DecodeRoutine(true, 4, 2, 8, out, &dw, &db, coded.data()), 0);
  EXPECT_EQ(std::memcmp(out, image, 16), 0);
  EXPECT_EQ(dw, wp);
  EXPECT_EQ(db, bp);
}

TEST(SignedRows, DecodersMatchTheUnitByUnitRowsOnValidAndHostileFrames) {
  // The decoders rebuild rows from the left with SSE2 steps of four pairs;
  // the unit-by-unit rows of the same frame are the reference: every width
  // to 40 and rows of several chunks ending on every remainder of the eight
  // pairs between two steps, several heights, both stride signs, strides
  // of the stored row or more, the image and row buffer at every phase.
  for (bool progressive : {false, true}) {
    const CodingFormat coding = progressive ? cf::kYCbCr8bw422p : cf::kYCbCr8bw422i;
    const test::Routine* dec = test::RoutineFor(Direction::kDecode, coding, kYuvu, false);
    ASSERT_NE(dec, nullptr);
    RoutineEntry units = **dec;
    units.body = progressive ? &Decoder<ycc422_8_signed::SignedCoding<true>, ycc422_8_signed::YuvuTarget>::Run
                             : &Decoder<ycc422_8_signed::SignedCoding<false>, ycc422_8_signed::YuvuTarget>::Run;
    std::vector<int32_t> widths;
    for (int32_t w = 1; w <= 40; ++w) widths.push_back(w);
    for (int32_t w = 1024; w <= 1040; ++w) widths.push_back(w);  // 512 .. 520 pairs
    std::mt19937 rng(progressive ? 31 : 13);
    uint32_t n = 0;
    for (int32_t w : widths) {
      for (int sign : {1, -1}) {
        ++n;
        const int32_t h = 1 + static_cast<int32_t>(n % 4);
        const int32_t stored = 4 * ((w + 1) / 2);
        const test::TwinPlacement p{w, h, sign * (stored + static_cast<int32_t>(n % 3) * 4), n % 16, (n * 5) % 16};
        const test::CodedCursor start{static_cast<int32_t>(n % 3), (n * 7) % 32};
        test::ExpectSameAsTwin(**dec, units, p, test::ValidFrame(*dec, w, h, start, rng), "valid");
        test::ExpectSameAsTwin(**dec, units, p, test::HostileFrame(*dec, w, h, start, rng), "hostile");
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(SignedRows, NegativeStrideCodesTheBottomRowFirst) {
  // Decoding with the opposite stride sign flips the image vertically.
  const int width = 5, height = 4, stride = 12;
  const std::vector<uint8_t> src = Image(width, height, stride, 3, 256);
  for (bool progressive : {false, true}) {
    std::vector<uint32_t> coded(YCbCr8bw422pCodingBufferSize(width, height) / 4 + 1, 0);
    int32_t wp = 0;
    uint32_t bp = 0;
    ASSERT_EQ(EncoderOf(progressive)(width, height, -stride, src.data(), &wp, &bp, coded.data()), 0);
    std::vector<uint8_t> out(src.size(), 0xAA);
    wp = 0;
    bp = 0;
    ASSERT_EQ(DecodeRoutine(progressive, width, height, stride, out.data(), &wp, &bp, coded.data()), 0);
    for (int y = 0; y < height; ++y)
      EXPECT_EQ(std::memcmp(&out[static_cast<size_t>(y) * stride], &src[static_cast<size_t>(height - 1 - y) * stride],
                            stride),
                0);
  }
}

TEST(SignedRows, StartInsideAWordKeepsTheBitsAhead) {
  // bitPos 40 starts at word 1, bit 8: the encoder keeps that word's first
  // byte and everything before it; the end cursor has bitPos below 32.
  const int width = 7, height = 3, stride = 16;
  const std::vector<uint8_t> src = Image(width, height, stride, 11, 5);
  for (bool progressive : {false, true}) {
    std::vector<uint8_t> coded(4 + YCbCr8bw422pCodingBufferSize(width, height) + 8, 0xC3);
    int32_t wp = 0;
    uint32_t bp = 40;
    ASSERT_EQ(EncoderOf(progressive)(width, height, stride, src.data(), &wp, &bp, coded.data()), 0);
    EXPECT_LT(bp, 32u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(coded[static_cast<size_t>(i)], 0xC3) << i;
    std::vector<uint8_t> out(src.size(), 0xAA);
    int32_t dw = 0;
    uint32_t db = 40;
    ASSERT_EQ(DecodeRoutine(progressive, width, height, stride, out.data(), &dw, &db, coded.data()), 0);
    EXPECT_EQ(out, src);
    EXPECT_EQ(dw, wp);
    EXPECT_EQ(db, bp);
  }
}

TEST(SignedRows, TallNarrowNoiseEncodesThroughTheReEncode) {
  // Rows of one pair that code just under the word threshold pass the bound
  // under that rule alone; the routine codes such images with the bit rule
  // and they decode back.
  int needed = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    const int width = 2, height = 120;
    std::mt19937 rng(seed);
    std::vector<uint8_t> img(4 * height);
    for (auto& b : img) b = static_cast<uint8_t>(rng());
    const uint32_t bound = YCbCr8bw422pCodingBufferSize(width, height);
    for (bool progressive : {false, true}) {
      {
        std::vector<uint8_t> scratch(bound, 0);
        Cursor cursor{0, 0};
        const ycc422_8_signed::YuvuSource source(RoutineCall{});
        const RoutineInfo info{"test", 16, 3, CheckKind::kPlain};
        const StreamSpan span = StreamSpan::Make(0, 0, bound);
        const ImageWalk walk = ImageWalk::Make(img.data(), height, 4);
        CodecStatus s;
        if (progressive) {
          EncodeRows<ycc422_8_signed::SignedCoding<true>, ycc422_8_signed::YuvuSource> rows{source, 1};
          s = EncodePass(info, rows, RawRule::kWords, walk, span, width, height, cursor, scratch.data(), 0);
        } else {
          EncodeRows<ycc422_8_signed::SignedCoding<false>, ycc422_8_signed::YuvuSource> rows{source, 1};
          s = EncodePass(info, rows, RawRule::kWords, walk, span, width, height, cursor, scratch.data(), 0);
        }
        EXPECT_TRUE(s == 0 || s == 1);
        if (s == 1) ++needed;
      }
      // A compressor's buffer: the header and exactly the bound.
      std::vector<uint8_t> coded(20 + bound, 0);
      int32_t wp = 0;
      uint32_t bp = 0;
      ASSERT_EQ(VorelYCbCr8bw422Encode(kYuvu, progressive ? 0 : VOREL_CODING_INTERLACED, width, height, 4,
                                       img.data(), &wp, &bp, coded.data()),
                0)
          << "seed " << seed;
      std::vector<uint8_t> out(img.size(), 0);
      std::vector<uint8_t> rowBuffer(VorelYCbCr8bw422ImageBufferSize(0, width));
      int32_t dw = 0;
      uint32_t db = 0;
      ASSERT_EQ(VorelYCbCr8bw422Redecode(kYuvu, progressive ? 0 : VOREL_CODING_INTERLACED, width, height, 4,
                                         out.data(), &dw, &db, coded.data(), 0, rowBuffer.data()),
                0);
      EXPECT_EQ(out, img);
      EXPECT_EQ(dw, wp);
      EXPECT_EQ(db, bp);
    }
  }
  EXPECT_GT(needed, 0) << "some images must need the re-encode";
}

TEST(SignedRows, ArgumentFaults) {
  const int width = 3, height = 2, stride = 8;
  const std::vector<uint8_t> src = Image(width, height, stride, 5, 256);
  std::vector<uint32_t> coded(64, 0);
  int32_t wp = 0;
  uint32_t bp = 0;
  ASSERT_EQ(VorelYCbCr8bw422pFromyuvuEncode(width, height, stride, src.data(), &wp, &bp, coded.data()), 0);

  // Faults 8 to 15: returned at once, image and cursor untouched.
  std::vector<uint8_t> rowBuffer(64);
  struct Fault {
    int32_t width;
    int32_t rowBytes;
    size_t baseOffset;
    bool rowBuffer;
    CodecStatus expected;
  };
  const Fault faults[] = {
      {0, stride, 0, false, kVorelBadWidth},             // width 0 before the missing row buffer
      {width, 6, 0, true, kVorelBadRowBytes},            // 2 x width bytes hold no whole last pair
      {width, stride, 0, false, kVorelNullRowBuffer},
      {width, stride, 1, false, kVorelNullRowBuffer},    // also with a misaligned image
  };
  for (const Fault& f : faults) {
    std::vector<uint8_t> out(src.size() + 4, 0x55);
    int32_t dw = 3;
    uint32_t db = 7;
    EXPECT_EQ(VorelYCbCr8bw422pToyuvuDecode(f.width, height, f.rowBytes, out.data() + f.baseOffset, &dw, &db,
                                            coded.data(), f.rowBuffer ? rowBuffer.data() : nullptr),
              f.expected);
    EXPECT_EQ(out, std::vector<uint8_t>(src.size() + 4, 0x55));
    EXPECT_EQ(dw, 3);
    EXPECT_EQ(db, 7u);
  }
}

// ---------------------------------------------------------------------------
// Entry points

TEST(SignedEntry, RoutineTableHoldsTheFourRoutines) {
  struct Case {
    Direction direction;
    CodingFormat coding;
    const char* name;
  };
  const Case cases[] = {
      {Direction::kEncode, cf::kYCbCr8bw422i, "VorelYCbCr8bw422iFromyuvuEncode"},
      {Direction::kEncode, cf::kYCbCr8bw422p, "VorelYCbCr8bw422pFromyuvuEncode"},
      {Direction::kDecode, cf::kYCbCr8bw422i, "VorelYCbCr8bw422iToyuvuDecode"},
      {Direction::kDecode, cf::kYCbCr8bw422p, "VorelYCbCr8bw422pToyuvuDecode"},
  };
  EXPECT_EQ(kYCbCr8bw422Routines.count, 4u);
  for (const Case& c : cases) {
    const RoutineEntry* e = FindRoutine(c.direction, kYuvu, c.coding, false);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_STREQ(e->name, c.name);
    EXPECT_EQ(FindRoutine(c.direction, Fcc("2vuy"), c.coding, false), nullptr);
  }
}

TEST(SignedEntry, CodingChoice) {
  struct Case {
    PixelFormat format;
    uint32_t flags;
    CodingFormat coding;
  };
  const Case cases[] = {
      {kYuvu, 0, Coding("YbYr")},        {kYuvu, 1, Coding("YbYr")},  {kYuvu, 2, Coding("Ybyr")},
      {kYuvu, 3, Coding("Ybyr")},        {kYuvu, 0xFFFFFFFD, Coding("YbYr")},
      {Fcc("2vuy"), 0, 0},               {Fcc("yuvs"), 2, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(YCbCr8bw422CodingFormatFor(c.format, c.flags), c.coding) << c.flags;
}

TEST(SignedEntry, RoundTripThroughTheCompressorRoad) {
  for (uint32_t flags : {0u, 1u, 2u, 3u}) {
    const bool interlaced = (flags & VOREL_CODING_INTERLACED) != 0;
    for (int width : {1, 2, 9, 40}) {
      for (int sign : {1, -1}) {
        const int height = 6, stride = ((width + 1) / 2) * 4;
        const std::vector<uint8_t> src = Image(width, height, stride, static_cast<uint32_t>(width + flags), 40);
        std::vector<uint8_t> coded(20 + VorelYCbCr8bw422CodingBufferSize(interlaced ? 0 : 3, width, height), 0);
        int32_t wp = 0;
        uint32_t bp = 0;
        ASSERT_EQ(VorelYCbCr8bw422Encode(kYuvu, flags, width, height, sign * stride, src.data(), &wp, &bp,
                                         coded.data()),
                  0);
        EXPECT_EQ(FrameHeaderCoding(coded.data(), 0), interlaced ? Coding("Ybyr") : Coding("YbYr"));
        EXPECT_TRUE(FrameHeaderMagicOk(coded.data(), 0, false));
        std::vector<uint8_t> rowBuffer(VorelYCbCr8bw422ImageBufferSize(flags, width));
        for (bool verify : {true, false}) {
          std::vector<uint8_t> out(src.size(), 0);
          int32_t dw = 0;
          uint32_t db = 0;
          const CodecStatus s =
              verify ? VorelYCbCr8bw422Redecode(kYuvu, flags, width, height, sign * stride, out.data(), &dw, &db,
                                                coded.data(), 0, rowBuffer.data())
                     : VorelYCbCr8bw422Decode(kYuvu, width, height, sign * stride, out.data(), &dw, &db,
                                              coded.data(), 0, rowBuffer.data());
          ASSERT_EQ(s, 0);
          EXPECT_EQ(out, src);
          EXPECT_EQ(dw, wp);
          EXPECT_EQ(db, bp);
          EXPECT_EQ(i0v(static_cast<uint32_t>(width), height, stride, out.data(), stride, src.data()), 0);
        }
      }
    }
  }
}

// A frame of a 2 x 2 image behind the given header bytes 0-3, byte 8 and
// coding word, and the image it holds.
struct Frame {
  std::vector<uint32_t> words;
  std::vector<uint8_t> image;
};

Frame MakeFrame(bool interlaced, const char* magic, uint8_t marker, CodingFormat coding) {
  Frame f{std::vector<uint32_t>(32, 0), Image(2, 2, 4, 9, 256)};
  int32_t wp = 0;
  uint32_t bp = 0;
  EXPECT_EQ(VorelYCbCr8bw422Encode(kYuvu, interlaced ? VOREL_CODING_INTERLACED : 0, 2, 2, 4, f.image.data(), &wp,
                                   &bp, f.words.data()),
            0);
  unsigned char* h = reinterpret_cast<unsigned char*>(f.words.data());
  std::memcpy(h, magic, 4);
  h[8] = marker;
  for (int i = 0; i < 4; ++i) h[16 + i] = static_cast<unsigned char>(coding >> (8 * i));
  return f;
}

TEST(SignedEntry, RefusedPixelFormatsAndCodingFlags) {
  const Frame f = MakeFrame(false, "Tuli", 0xFF, Coding("YbYr"));
  std::vector<uint8_t> rowBuffer(64);
  std::vector<uint8_t> out(8, 0);
  int32_t wp = 0;
  uint32_t bp = 0;
  // A decoder refuses another pixel format after stepping over the header.
  EXPECT_EQ(VorelYCbCr8bw422Decode(Fcc("2vuy"), 2, 2, 4, out.data(), &wp, &bp, f.words.data(), 0, rowBuffer.data()),
            kVorelUnsupported);
  EXPECT_EQ(wp, 5);
  // The verify-decoder recomputes the coding: another pixel format or the
  // other scan is refused with the cursor unchanged.
  wp = 0;
  EXPECT_EQ(VorelYCbCr8bw422Redecode(Fcc("2vuy"), 0, 2, 2, 4, out.data(), &wp, &bp, f.words.data(), 0,
                                     rowBuffer.data()),
            kVorelUnsupported);
  EXPECT_EQ(wp, 0);
  EXPECT_EQ(VorelYCbCr8bw422Redecode(kYuvu, VOREL_CODING_INTERLACED, 2, 2, 4, out.data(), &wp, &bp, f.words.data(),
                                     0, rowBuffer.data()),
            kVorelUnsupported);
  EXPECT_EQ(wp, 0);
  EXPECT_EQ(out, std::vector<uint8_t>(8, 0));

  // The encoder refuses before writing anything.
  std::vector<uint32_t> coded(32, 0x12345678);
  const std::vector<uint8_t> img(8, 1);
  wp = 2;
  bp = 3;
  EXPECT_EQ(VorelYCbCr8bw422Encode(Fcc("2vuy"), 0, 2, 2, 4, img.data(), &wp, &bp, coded.data()), kVorelUnsupported);
  EXPECT_EQ(wp, 2);
  EXPECT_EQ(bp, 3u);
  EXPECT_EQ(coded, std::vector<uint32_t>(32, 0x12345678));
}

TEST(SignedEntry, NullCursorOrBufferComesFirst) {
  // Even a refused pixel format and a missing image rank below these.
  int32_t wp = 0;
  uint32_t bp = 0;
  struct Case {
    int32_t* wordPos;
    uint32_t* bitPos;
    void* coded;
    CodecStatus expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, kVorelNullWordPos},
      {&wp, nullptr, nullptr, kVorelNullBitPos},
      {&wp, &bp, nullptr, kVorelNullCodedBuffer},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VorelYCbCr8bw422Encode(Fcc("2vuy"), 0, 0, 0, 0, nullptr, c.wordPos, c.bitPos, c.coded), c.expected);
    EXPECT_EQ(VorelYCbCr8bw422Decode(Fcc("2vuy"), 0, 0, 0, nullptr, c.wordPos, c.bitPos, c.coded, 0, nullptr),
              c.expected);
    EXPECT_EQ(VorelYCbCr8bw422Redecode(Fcc("2vuy"), 0, 0, 0, 0, nullptr, c.wordPos, c.bitPos, c.coded, 0, nullptr),
              c.expected);
  }
}

TEST(SignedEntry, RedecodeUsesAnUnalignedBufferAsGiven) {
  // No realignment: the routine decodes the whole frame and reports 20.
  const int width = 4, height = 2, stride = 8;
  const std::vector<uint8_t> src = Image(width, height, stride, 2, 256);
  std::vector<uint32_t> storage(64, 0);
  unsigned char* p = reinterpret_cast<unsigned char*>(storage.data()) + 1;
  int32_t wp = 0;
  uint32_t bp = 0;
  ASSERT_EQ(VorelYCbCr8bw422Encode(kYuvu, 2, width, height, stride, src.data(), &wp, &bp, p),
            kVorelMisalignedCodedBuffer);
  std::vector<uint8_t> out(src.size(), 0);
  int32_t dw = 0;
  uint32_t db = 0;
  EXPECT_EQ(VorelYCbCr8bw422Redecode(kYuvu, 2, width, height, stride, out.data(), &dw, &db, p, 0, nullptr),
            kVorelMisalignedCodedBuffer);
  EXPECT_EQ(out, src);
  EXPECT_EQ(dw, wp);
  EXPECT_EQ(db, bp);
}

}  // namespace
