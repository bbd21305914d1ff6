// Entry points of the 8-bit 4:4:4 family: coding choice, buffer sizes,
// frame header acceptance, realignment, refusals and the cursor they leave,
// the vector route, statuses after the header, and round trips of the native
// layouts through the family's and the universal entry points.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_registry.h"
#include "families/ycbcr8_422/routines.h"
#include "families/ycbcr8_444/routines.h"
#include "support/image.h"
#include "support/routines.h"
#include "support/stream.h"
#include "tables/code_sets.h"

namespace {

using namespace vorel;
using test::Block;
using test::CodingTag;
using test::FormatText;
using test::ImageBlock;

constexpr uint32_t kVec = VOREL_DECODE_VECTOR_ALLOWED;
constexpr uint32_t kSse = VOREL_DECODE_SSE_AVAILABLE;
constexpr uint32_t kHost = VOREL_DECODE_HOST_FLAG;

const CodingFormat kEightCodings[] = {cf::kYCbCr8bv444p, cf::kYCbCr8bv444i, cf::kYCbCrA8bv4444p, cf::kYCbCrA8bv4444i,
                                      cf::kYCbCr8bu444p, cf::kYCbCr8bu444i, cf::kYCbCrA8bu4444p, cf::kYCbCrA8bu4444i};

// The coding's index for VorelYCbCrA8bv4444CodingBufferSize.
int32_t IndexOf(CodingFormat c) {
  const CodingInfo* info = FindCoding(c);
  if (info->alpha) return info->interlaced ? 0 : 2;
  return info->interlaced ? 1 : 3;
}

std::vector<uint8_t> HeaderAt(int32_t word, CodingFormat coding, size_t bytes = 4096) {
  std::vector<uint8_t> b(bytes, 0);
  WriteFrameHeader(b.data(), word, coding);
  return b;
}

// ---------------------------------------------------------------------------
// Coding choice and sizes.

TEST(Ycc444EntryChoice, EveryGroupAndFlag) {
  struct Group {
    std::vector<PixelFormat> formats;
    CodingFormat codes[4];  // flags 0, 1, 2, 3
  };
  const Group groups[] = {
      {{Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY")}, {cf::kYCbCr8bv422p, cf::kYCbCr8bv422p, cf::kYCbCr8bv422i, cf::kYCbCr8bv422i}},
      {{24, Fcc("24BG"), Fcc("F10k"), Fcc("F210"), Fcc("R10k")},
       {cf::kYCbCr8bu444p, cf::kYCbCr8bu444p, cf::kYCbCr8bu444i, cf::kYCbCr8bu444i}},
      {{32, Fcc("ABGR"), Fcc("BGRA"), Fcc("RGBA"), Fcc("A46L"), Fcc("L64A"), Fcc("b64a"), Fcc("r4fl"), Fcc("r408")},
       {cf::kYCbCr8bu444p, cf::kYCbCrA8bu4444p, cf::kYCbCr8bu444i, cf::kYCbCrA8bu4444i}},
      {{Fcc("S10k"), Fcc("S210"), Fcc("r210"), Fcc("v410"), Fcc("v216"), Fcc("Y216"), Fcc("v210")},
       {cf::kYCbCr8bv444p, cf::kYCbCr8bv444p, cf::kYCbCr8bv444i, cf::kYCbCr8bv444i}},
      {{Fcc("VRGB"), Fcc("V416"), Fcc("VUYA"), Fcc("v408")},
       {cf::kYCbCr8bv444p, cf::kYCbCrA8bv4444p, cf::kYCbCr8bv444i, cf::kYCbCrA8bv4444i}},
      {{16, Fcc("L555"), Fcc("L565"), Fcc("b48r"), Fcc("yuvu"), Fcc("2Vuy"), Fcc("yuv2"), Fcc("V210"), 0,
        0xFFFFFFFFu},
       {0, 0, 0, 0}},
  };
  size_t formats = 0;
  for (const Group& g : groups) {
    for (PixelFormat f : g.formats) {
      formats += g.codes[0] != 0 ? 1 : 0;
      for (uint32_t flags : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 0xFFFFFFFCu, 0x80000003u}) {
        EXPECT_EQ(YCbCrA8bv4444CodingFormatFor(f, flags), g.codes[flags & 3u]) << FormatText(f) << " flags " << flags;
      }
    }
  }
  EXPECT_EQ(formats, 28u);
}

TEST(Ycc444EntrySizes, CodingAndImageBufferSize) {
  struct Case {
    int32_t index, width, height;
    uint32_t bytes;
  };
  const Case cases[] = {
      {0, 1, 1, 17},         {1, 1, 1, 14},         {3, 1, 1, 14},         {2, 1, 1, 17},
      {7, 1, 1, 17},         {-1, 1, 1, 17},        {1, 1920, 1080, 6232459}, {0, 1920, 1080, 8309899},
      {3, 1920, 1080, 6232459}, {2, 1920, 1080, 8309899}, {1, 1, 8, 35},    {1, 1, 9, 39},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VorelYCbCrA8bv4444CodingBufferSize(c.index, c.width, c.height), c.bytes)
        << c.index << " " << c.width << "x" << c.height;
  }
  for (int32_t index : {0, 1, 2, 3, 4, -1}) {
    EXPECT_EQ(VorelYCbCrA8bv4444CodingBufferSize(index, 0, 5), 0u);
    EXPECT_EQ(VorelYCbCrA8bv4444CodingBufferSize(index, 5, 0), 0u);
  }
  for (uint32_t flags : {0u, 1u, 2u, 3u, 0xFFFFFFFFu}) {
    EXPECT_EQ(VorelYCbCrA8bv4444ImageBufferSize(flags, 1920), 7692u);
    EXPECT_EQ(VorelYCbCrA8bv4444ImageBufferSize(flags, 0), 12u);
    EXPECT_EQ(VorelYCbCrA8bv4444ImageBufferSize(flags, -1), 8u);  // taken unsigned, wrapping
  }
}

// ---------------------------------------------------------------------------
// Encoder.

TEST(Ycc444EntryEncode, RefusalsAndTheHeader) {
  const std::vector<uint8_t> image(4096, 0x40);
  struct Case {
    PixelFormat format;
    uint32_t flags;
    CodingFormat header;  // 0: nothing written
  };
  const Case cases[] = {
      {Fcc("b48r"), 0, 0},  {16, 1, 0},           {Fcc("yuvu"), 2, 0},  {Fcc("L565"), 3, 0},
      {Fcc("2Vuy"), 0, 0},  {0, 0, 0},            {Fcc("R10k"), 0, cf::kYCbCr8bu444p},
      {Fcc("R10k"), 3, cf::kYCbCr8bu444i},        {Fcc("r210"), 1, cf::kYCbCr8bv444p},
      {Fcc("r210"), 2, cf::kYCbCr8bv444i},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> coded(256, 0xC3);
    int32_t word = 2;
    uint32_t bit = 9;
    EXPECT_EQ(VorelYCbCrA8bv4444Encode(k.format, k.flags, 8, 2, 64, image.data(), 0, &word, &bit, coded.data()),
              kVorelUnsupported)
        << FormatText(k.format);
    std::vector<uint8_t> want(256, 0xC3);
    if (k.header != 0) WriteFrameHeader(want.data(), 2, k.header);
    EXPECT_EQ(word, k.header != 0 ? 7 : 2) << FormatText(k.format);
    EXPECT_EQ(bit, 9u);
    EXPECT_EQ(coded, want) << FormatText(k.format);
  }
}

// The routine's own check follows the header: statuses 8 to 15 leave the
// cursor where the header put it.
TEST(Ycc444EntryEncode, RoutineStatusesAfterTheHeader) {
  struct Case {
    int32_t width, height, rowBytes;
    bool image;
    CodecStatus status;
  };
  const Case cases[] = {{0, 2, 64, true, kVorelBadWidth},
                        {4, 0, 64, true, kVorelBadHeight},
                        {4, 2, 7, true, kVorelBadRowBytes},
                        {4, 2, -7, true, kVorelBadRowBytes},
                        {4, 2, 64, false, kVorelNullBaseAddr}};
  const std::vector<uint8_t> image(256, 0x80);
  for (const Case& k : cases) {
    for (PixelFormat f : {Fcc("v408"), Fcc("r408"), 32u, Fcc("v210")}) {
      std::vector<uint8_t> coded(256, 0xC3);
      int32_t word = 1;
      uint32_t bit = 3;
      EXPECT_EQ(VorelYCbCrA8bv4444Encode(f, 1, k.width, k.height, k.rowBytes, k.image ? image.data() : nullptr, 0,
                                         &word, &bit, coded.data()),
                k.status)
          << FormatText(f);
      std::vector<uint8_t> want(256, 0xC3);
      WriteFrameHeader(want.data(), 1, YCbCrA8bv4444CodingFormatFor(f, 1));
      EXPECT_EQ(word, 6);
      EXPECT_EQ(bit, 3u);
      EXPECT_EQ(coded, want) << FormatText(f);
    }
  }
}

// The 4:2:2 layouts are coded by the 4:2:2 family's routines.
TEST(Ycc444EntryEncode, FourTwoTwoLayoutsTakeTheFourTwoTwoCodings) {
  std::mt19937 rng(1);
  std::vector<uint8_t> image(4 * 5 * 3);
  for (uint8_t& b : image) b = static_cast<uint8_t>(rng());
  for (PixelFormat f : {Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY")}) {
    for (uint32_t flags : {0u, 3u}) {
      const CodingFormat coding = (flags & 2u) ? cf::kYCbCr8bv422i : cf::kYCbCr8bv422p;
      std::vector<uint8_t> a(512, 0), b(512, 0);
      int32_t wa = 0, wb = 5;
      uint32_t ba = 0, bb = 0;
      ASSERT_EQ(VorelYCbCrA8bv4444Encode(f, flags, 9, 3, 20, image.data(), 0, &wa, &ba, a.data()), 0);
      WriteFrameHeader(b.data(), 0, coding);
      const RoutineEntry* e = FindRoutine(Direction::kEncode, f, coding, false);
      ASSERT_NE(e, nullptr);
      const RoutineCall call{9, 3, 20, image.data(), 0, &wb, &bb, b.data(), nullptr, 1};
      ASSERT_EQ(e->call(call), 0);
      EXPECT_EQ(a, b) << FormatText(f);
      EXPECT_EQ(wa, wb);
      EXPECT_EQ(ba, bb);
    }
  }
}

// A start cursor (3, 0) puts the header in bytes 12 to 31 and the first row
// flag in word 8; with bitPos 12 the rows keep the 12 bits already in word 8.
TEST(Ycc444EntryEncode, HeaderAtTheCursor) {
  const std::vector<uint8_t> image = {128, 125, 128, 125};  // "v408" start values
  for (const uint32_t bit : {0u, 12u}) {
    std::vector<uint8_t> coded(128, 0xFF);
    int32_t word = 3;
    uint32_t b = bit;
    ASSERT_EQ(VorelYCbCrA8bv4444Encode(Fcc("v408"), 1, 1, 1, 4, image.data(), 0, &word, &b, coded.data()), 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(coded[static_cast<size_t>(i)], 0xFF);
    EXPECT_EQ(std::memcmp(coded.data() + 12, "Tuli\x0D\x0A\x00\x0A\xFFKelvaneAYBR", 20), 0);
    // Seven 0 bits after the bits kept in word 8; the routine, started with
    // wordPos 8, adds the index of its end word (8) to it.
    EXPECT_EQ(word, 16);
    EXPECT_EQ(b, bit + 7);
    EXPECT_EQ(coded[32], bit == 0 ? 0x00 : 0xFF);
    EXPECT_EQ(coded[33], bit == 0 ? 0x00 : 0xF0);
    EXPECT_EQ(coded[36], 0xFF);
  }
}

// ---------------------------------------------------------------------------
// Decoder.

TEST(Ycc444EntryDecode, HeaderAcceptance) {
  struct Case {
    const char* magic;
    uint8_t marker;
    int badByte;
    CodingFormat coding;
    CodecStatus status;
    int32_t advance;
  };
  const Case cases[] = {
      {"Tuli", 0xFF, -1, cf::kYCbCr8bv444i, 11, 5},   {"Drov", 0xFF, -1, cf::kYCbCr8bv444p, 11, 5},
      {"Tuli", 0xAD, -1, cf::kYCbCrA8bu4444i, 11, 5}, {"Drov", 0xAD, -1, cf::kYCbCrA8bv4444p, 11, 5},
      {"Tuli", 0xFF, -1, Coding("RBY "), 11, 5},      {"Tuli", 0xFF, -1, Coding("RbyA"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("RbY "), 11, 5},      {"Tuli", 0xFF, -1, Coding("RByA"), 11, 5},
      // A wrong byte with a coding of the family: refused after the advance.
      {"Tulj", 0xFF, -1, cf::kYCbCr8bv444i, 7, 5},    {"Tuli", 0x00, -1, cf::kYCbCr8bu444p, 7, 5},
      {"Tuli", 0xFF, 6, cf::kYCbCrA8bu4444p, 7, 5},   {"Tuli", 0xFF, 12, Coding("RBy "), 7, 5},
      // Other families' codings: refused before the advance.
      {"Tuli", 0xFF, -1, cf::kYCbCr8bv422p, 7, 0},    {"Tuli", 0xFF, -1, cf::kRGB8bfp, 7, 0},
      {"Tuli", 0xFF, -1, cf::kYCbCrA10bv4444p, 7, 0}, {"Tuli", 0xFF, -1, 0, 7, 0},
      {"Tuli", 0xFF, -1, Coding("RBYa"), 7, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> buf = HeaderAt(2, c.coding, 256);
    uint8_t* h = buf.data() + 8;
    std::memcpy(h, c.magic, 4);
    h[8] = c.marker;
    if (c.badByte >= 0) h[c.badByte] ^= 0x20;
    std::vector<uint8_t> rowBuffer(64);
    int32_t word = 2;
    uint32_t bit = 0;
    EXPECT_EQ(VorelYCbCrA8bv4444Decode(Fcc("v408"), 4, 2, 16, nullptr, 0, &word, &bit, buf.data(), 0,
                                       rowBuffer.data()),
              c.status)
        << c.magic << " " << CodingTag(c.coding);
    EXPECT_EQ(word, 2 + c.advance) << CodingTag(c.coding);
    EXPECT_EQ(bit, 0u);
  }
}

// Pixel formats outside the 26 are refused after the advance; those with a
// routine but no vector form ignore the vector flags.
TEST(Ycc444EntryDecode, PixelFormatsAndTheVectorRoute) {
  struct Case {
    PixelFormat format;
    CodingFormat coding;
    uint32_t flags;
    int32_t rowBytes;
    CodecStatus status;  // with a null base address: 11 when a routine is run
  };
  const Case cases[] = {
      {Fcc("b48r"), cf::kYCbCr8bv444i, 0, 1920, 7},     {16, cf::kYCbCr8bv444i, 0, 1920, 7},
      {Fcc("yuvu"), cf::kYCbCr8bu444p, 0, 1920, 7},     {Fcc("R10k"), cf::kYCbCr8bu444p, 0, 1920, 7},
      {Fcc("2vuy"), cf::kYCbCr8bu444p, kVec | kSse, 1920, 11},
      {Fcc("2vuy"), cf::kYCbCr8bu444p, kVec, 1920, 7},  {Fcc("2vuy"), cf::kYCbCr8bu444p, kVec, 1928, 11},
      {Fcc("2vuy"), cf::kYCbCr8bu444p, kVec | kSse, 1928, 11},
      {Fcc("v408"), cf::kYCbCr8bu444p, kVec, 1920, 11}, {Fcc("r408"), cf::kYCbCr8bv444p, kVec, 1920, 11},
      {Fcc("r408"), cf::kYCbCr8bu444i, kVec, 1920, 7},  {Fcc("r408"), cf::kYCbCr8bu444i, kVec, -1920, 7},
      {Fcc("v408"), cf::kYCbCrA8bv4444i, kVec | kHost, 64, 7},
      {Fcc("UYVY"), cf::kYCbCrA8bv4444p, kVec, 16, 7},  {Fcc("UYVY"), cf::kYCbCrA8bv4444p, kSse, 16, 11},
      {Fcc("S10k"), cf::kYCbCr8bv444i, kVec, 16, 11},   {Fcc("v210"), cf::kYCbCr8bv444p, kVec, 1920, 11},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> buf = HeaderAt(0, c.coding, 256);
    std::vector<uint8_t> rowBuffer(8192);
    int32_t word = 0;
    uint32_t bit = 0;
    EXPECT_EQ(VorelYCbCrA8bv4444Decode(c.format, 4, 2, c.rowBytes, nullptr, 0, &word, &bit, buf.data(), c.flags,
                                       rowBuffer.data()),
              c.status)
        << FormatText(c.format) << " " << CodingTag(c.coding) << " flags " << c.flags << " stride " << c.rowBytes;
    EXPECT_EQ(word, 5);
  }
}

// A coded buffer off a 4-byte boundary is read from the boundary below it,
// bitPos moved to the same bit, also for refused frames.
TEST(Ycc444EntryDecode, RealignmentMovesBitPos) {
  struct Case {
    size_t m;
    uint32_t bitIn, bitOut;
  };
  const Case cases[] = {{0, 0, 0}, {3, 10, 2}, {1, 24, 32}, {1, 25, 1}, {2, 0, 16}, {3, 0, 24}, {2, 17, 1}};
  for (const Case& c : cases) {
    for (const CodingFormat coding : {cf::kYCbCr8bv444i, cf::kYCbCr8bv422p}) {
      Block mem(256, 0, c.m);
      WriteFrameHeader(mem.data(), 0, coding);
      int32_t word = 0;
      uint32_t bit = c.bitIn;
      std::vector<uint8_t> rowBuffer(64);
      VorelYCbCrA8bv4444Decode(Fcc("v408"), 4, 2, 16, nullptr, 0, &word, &bit, mem.data(), 0, rowBuffer.data());
      EXPECT_EQ(bit, c.bitOut) << c.m << " " << c.bitIn;
      EXPECT_EQ(word, coding == cf::kYCbCr8bv444i ? 5 : 0);
    }
  }
}

// The routine is handed the realigned buffer and cursor: decoding from a
// misaligned copy gives what the routine gives from the boundary below.
TEST(Ycc444EntryDecode, RealignedFrameDecodesAsTheRoutineFromTheBoundaryBelow) {
  std::mt19937 rng(8);
  std::vector<uint8_t> image(4 * 7 * 3);
  for (uint8_t& b : image) b = static_cast<uint8_t>(rng() % 40 + 100);
  std::vector<uint8_t> frame(600, 0);
  int32_t word = 0;
  uint32_t bit = 0;
  ASSERT_EQ(VorelYCbCrA8bv4444Encode(Fcc("r408"), 2, 7, 3, 28, image.data(), 0, &word, &bit, frame.data()), 0);
  for (const size_t m : {size_t{1}, size_t{3}}) {
    Block mem(620, 0, m);
    std::memcpy(mem.data(), frame.data(), frame.size());
    ImageBlock out(3, 28, 0);
    int32_t w = 0;
    uint32_t b = 0;
    ASSERT_EQ(VorelYCbCrA8bv4444Decode(Fcc("r408"), 7, 3, 28, out.base(), 0, &w, &b, mem.data(), 0, nullptr), 0)
        << m;
    // The end in the frame of the boundary below: 8 m bits further on.
    const int64_t end = int64_t{word} * 32 + bit + 8 * static_cast<int64_t>(m);
    EXPECT_EQ(w, static_cast<int32_t>(end >> 5));
    EXPECT_EQ(b, static_cast<uint32_t>(end & 31));
    for (size_t i = 0; i < image.size(); ++i) {
      EXPECT_EQ(out.base()[i], i % 4 == 0 ? 255 : image[i]) << i;  // no alpha coded: opaque
    }
  }
}

// 32 from " ybR" gives alpha 255 everywhere; from "AybR" the coded alpha.
TEST(Ycc444EntryDecode, AlphaOf32) {
  std::vector<uint8_t> image(4 * 6 * 2);
  std::mt19937 rng(2);
  for (uint8_t& b : image) b = static_cast<uint8_t>(rng());
  for (const uint32_t flags : {2u, 3u}) {
    std::vector<uint8_t> frame(1024, 0);
    int32_t word = 0;
    uint32_t bit = 0;
    ASSERT_EQ(VorelYCbCrA8bv4444Encode(32, flags, 6, 2, 24, image.data(), 0, &word, &bit, frame.data()), 0);
    std::vector<uint8_t> out(image.size(), 0);
    word = 0;
    bit = 0;
    ASSERT_EQ(VorelYCbCrA8bv4444Decode(32, 6, 2, 24, out.data(), 0, &word, &bit, frame.data(), 0, nullptr), 0);
    for (size_t i = 0; i < out.size(); i += 4) EXPECT_EQ(out[i], flags == 2 ? 255 : image[i]);
  }
}

// ---------------------------------------------------------------------------
// Verify-decoder.

struct Encoded {
  std::vector<uint8_t> buf;
  int32_t word;
  uint32_t bit;
};

Encoded EncodeAt(PixelFormat f, uint32_t flags, const ImageBlock& img, int32_t width, int32_t startWord,
                 uint32_t startBit = 0) {
  const CodingFormat c = YCbCrA8bv4444CodingFormatFor(f, flags);
  const uint32_t bound = c == cf::kYCbCr8bv422p || c == cf::kYCbCr8bv422i
                             ? YCbCr8bv422pCodingBufferSize(width, img.height())
                             : VorelYCbCrA8bv4444CodingBufferSize(IndexOf(c), width, img.height());
  Encoded e{std::vector<uint8_t>(4 * static_cast<size_t>(startWord) + 20 + bound + 20, 0), startWord, startBit};
  EXPECT_EQ(VorelYCbCrA8bv4444Encode(f, flags, width, img.height(), img.rowBytes(), img.base(), 1, &e.word, &e.bit,
                                     e.buf.data()),
            0)
      << FormatText(f);
  return e;
}

// Smooth rows and every third row noise, over the whole stride.
ImageBlock RandomImage(int32_t height, int32_t rowBytes, uint32_t seed) {
  ImageBlock img(height, rowBytes, 0);
  std::mt19937 rng(seed);
  for (int32_t y = 0; y < height; ++y) {
    int base = static_cast<int>(rng() % 200);
    for (size_t i = 0; i < img.stride(); ++i) {
      base += static_cast<int>(rng() % 5) - 2;
      img.Row(y)[i] = static_cast<uint8_t>(y % 3 == 2 ? rng() : static_cast<uint32_t>(base));
    }
  }
  return img;
}

TEST(Ycc444EntryRedecode, RefusalsAndTheCursorTheyLeave) {
  struct Case {
    const char* what;
    PixelFormat format;
    uint32_t codingFlags;
    const char* lead;
    uint8_t marker;
    CodingFormat coding;
    bool advanced;
  };
  const Case cases[] = {
      {"no coding", Fcc("b48r"), 0, "Tuli", 0xFF, cf::kYCbCr8bv444p, false},
      {"no coding, zero", 0, 0, "Tuli", 0xFF, 0, false},
      {"scan differs", Fcc("v408"), 2, "Tuli", 0xFF, cf::kYCbCr8bv444p, false},
      {"alpha differs", Fcc("v408"), 1, "Tuli", 0xFF, cf::kYCbCr8bv444p, false},
      {"alpha differs the other way", Fcc("r408"), 0, "Tuli", 0xFF, cf::kYCbCrA8bu4444p, false},
      {"convention differs", Fcc("VUYA"), 0, "Tuli", 0xFF, cf::kYCbCr8bu444p, false},
      {"alias", Fcc("r408"), 0, "Tuli", 0xFF, Coding("RbY "), false},
      {"Drov", Fcc("v408"), 0, "Drov", 0xFF, cf::kYCbCr8bv444p, true},
      {"0xAD", Fcc("r408"), 3, "Tuli", 0xAD, cf::kYCbCrA8bu4444i, true},
      {"R10k", Fcc("R10k"), 0, "Tuli", 0xFF, cf::kYCbCr8bu444p, true},
      {"r210", Fcc("r210"), 2, "Tuli", 0xFF, cf::kYCbCr8bv444i, true},
      {"vector without SSE", Fcc("v408"), 2, "Tuli", 0xFF, cf::kYCbCr8bv444i, true},
      {"vector without SSE, negative stride", Fcc("r408"), 0, "Tuli", 0xFF, cf::kYCbCr8bu444p, true},
      {"4:2:2 vector without SSE", Fcc("2vuy"), 0, "Tuli", 0xFF, cf::kYCbCr8bv422p, true},
  };
  for (const Case& k : cases) {
    for (const size_t phase : {size_t{0}, size_t{3}}) {
      Block coded(4096, 0, phase);
      WriteFrameHeader(coded.data(), 2, k.coding == 0 ? cf::kYCbCr8bv444p : k.coding);
      if (k.coding == 0) std::memset(coded.data() + 24, 0, 4);
      std::memcpy(coded.data() + 8, k.lead, 4);
      coded.data()[16] = k.marker;
      const std::vector<uint8_t> before = coded.bytes();
      ImageBlock out(2, std::string(k.what).find("negative") != std::string::npos ? -64 : 64, 0x5A);
      std::vector<uint8_t> rowBuffer(512, 0x33);
      int32_t word = 2;
      uint32_t bit = 6;
      EXPECT_EQ(VorelYCbCrA8bv4444Redecode(k.format, k.codingFlags, 8, 2, out.rowBytes(), out.base(), 0, &word, &bit,
                                           coded.data(), kVec, rowBuffer.data()),
                kVorelUnsupported)
          << k.what;
      EXPECT_EQ(word, k.advanced ? 7 : 2) << k.what;
      EXPECT_EQ(bit, 6u) << k.what;
      EXPECT_EQ(coded.bytes(), before) << k.what;
      EXPECT_EQ(out.bytes(), std::vector<uint8_t>(128, 0x5A)) << k.what;
      EXPECT_EQ(rowBuffer, std::vector<uint8_t>(512, 0x33)) << k.what;
    }
  }
}

// The header is read at word wordPos whatever bitPos holds; the frame starts
// five words on at bitPos; a misaligned buffer is used as given, so the
// routine warns with 20 after the whole frame.
TEST(Ycc444EntryRedecode, HeaderPlaceBitPosAndMisalignedBuffer) {
  const ImageBlock img = RandomImage(4, 20, 3);
  for (const uint32_t startBit : {0u, 5u}) {
    const Encoded e = EncodeAt(Fcc("VUYA"), 3, img, 5, 7, startBit);
    for (const size_t phase : {size_t{0}, size_t{2}}) {
      Block coded(e.buf.size(), 0, phase);
      std::memcpy(coded.data(), e.buf.data(), e.buf.size());
      ImageBlock out(4, 20, 0);
      int32_t word = 7;
      uint32_t bit = startBit;
      EXPECT_EQ(VorelYCbCrA8bv4444Redecode(Fcc("VUYA"), 3 | 0xF0u, 5, 4, 20, out.base(), 0, &word, &bit, coded.data(),
                                           kHost, nullptr),
                phase == 0 ? kVorelOk : kVorelMisalignedCodedBuffer);
      EXPECT_EQ(word, e.word);
      EXPECT_EQ(bit, e.bit);
      EXPECT_EQ(out.bytes(), img.bytes());
    }
  }
}

// Redecode's vector route: "v408" with a stride that is a multiple of 16
// takes the vector form (and needs SSE); 72 the scalar one; "S10k" has none.
TEST(Ycc444EntryRedecode, VectorRoute) {
  struct Case {
    PixelFormat format;
    uint32_t codingFlags;
    uint32_t decodeFlags;
    int32_t rowBytes;
    CodecStatus status;  // with a null base address
    int32_t advance;
  };
  const Case cases[] = {
      {Fcc("v408"), 0, kVec | kSse, 64, 11, 5}, {Fcc("v408"), 2, kVec | kSse, -64, 11, 5},
      {Fcc("v408"), 0, kVec, 64, 7, 5},         {Fcc("v408"), 3, kVec, -64, 7, 5},
      {Fcc("v408"), 1, kVec, 72, 11, 5},        {Fcc("v408"), 1, 0, 64, 11, 5},
      {Fcc("S10k"), 0, kVec, 64, 11, 5},        {Fcc("r408"), 2, kVec, 64, 7, 5},
      {Fcc("VUYA"), 2, kVec, 64, 11, 5},        {Fcc("2vuy"), 2, kVec, 64, 7, 5},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> buf = HeaderAt(0, YCbCrA8bv4444CodingFormatFor(c.format, c.codingFlags), 256);
    std::vector<uint8_t> rowBuffer(512);
    int32_t word = 0;
    uint32_t bit = 0;
    EXPECT_EQ(VorelYCbCrA8bv4444Redecode(c.format, c.codingFlags, 8, 2, c.rowBytes, nullptr, 0, &word, &bit,
                                         buf.data(), c.decodeFlags, rowBuffer.data()),
              c.status)
        << FormatText(c.format) << " " << c.decodeFlags << " " << c.rowBytes;
    EXPECT_EQ(word, c.advance);
  }
}

// For a format without alpha keepAlpha makes no difference; a zero width
// gives the routine's 8 past the header.
TEST(Ycc444EntryRedecode, KeepAlphaWithoutAlphaAndZeroWidth) {
  for (const PixelFormat f : {24u, Fcc("v410"), Fcc("2vuy")}) {
    const ImageBlock img = RandomImage(3, 64, 5);
    const Encoded e = EncodeAt(f, 0, img, 6, 0);
    for (const uint32_t flags : {0u, 1u}) {
      ImageBlock out(3, 64, 0);
      std::vector<uint8_t> rowBuffer(64);
      int32_t word = 0;
      uint32_t bit = 0;
      EXPECT_EQ(VorelYCbCrA8bv4444Redecode(f, flags, 6, 3, 64, out.base(), 0, &word, &bit, e.buf.data(), 0,
                                           rowBuffer.data()),
                0)
          << FormatText(f);
      EXPECT_EQ(word, e.word);
      EXPECT_EQ(bit, e.bit);
      word = 0;
      bit = 0;
      EXPECT_EQ(VorelYCbCrA8bv4444Redecode(f, flags, 0, 3, 64, out.base(), 0, &word, &bit, e.buf.data(), 0,
                                           rowBuffer.data()),
                kVorelBadWidth);
      EXPECT_EQ(word, 5);
    }
  }
}

// ---------------------------------------------------------------------------
// Null pointers and statuses.

TEST(Ycc444Entry, NullCursorOrBufferFirst) {
  const std::vector<uint8_t> image(1024, 0x40);
  for (const PixelFormat f : {Fcc("v408"), 32u, Fcc("b48r")}) {
    Block coded(128, 0, 1);
    WriteFrameHeader(coded.data(), 0, cf::kYCbCr8bv444p);
    const std::vector<uint8_t> before = coded.bytes();
    int32_t word = 0;
    uint32_t bit = 0;
    std::vector<uint8_t> out(1024, 0x5A);
    EXPECT_EQ(VorelYCbCrA8bv4444Encode(f, 0, 8, 2, 64, image.data(), 0, nullptr, &bit, coded.data()), 12);
    EXPECT_EQ(VorelYCbCrA8bv4444Encode(f, 0, 8, 2, 64, image.data(), 0, &word, nullptr, coded.data()), 13);
    EXPECT_EQ(VorelYCbCrA8bv4444Encode(f, 0, 8, 2, 64, image.data(), 0, &word, &bit, nullptr), 14);
    EXPECT_EQ(VorelYCbCrA8bv4444Decode(f, 8, 2, 64, out.data(), 0, nullptr, nullptr, coded.data(), 3, out.data()), 12);
    EXPECT_EQ(VorelYCbCrA8bv4444Decode(f, 8, 2, 64, out.data(), 0, &word, nullptr, coded.data(), 3, out.data()), 13);
    EXPECT_EQ(VorelYCbCrA8bv4444Decode(f, 8, 2, 64, out.data(), 0, &word, &bit, nullptr, 3, out.data()), 14);
    EXPECT_EQ(VorelYCbCrA8bv4444Redecode(f, 0, 8, 2, 64, out.data(), 0, nullptr, &bit, coded.data(), 3, nullptr), 12);
    EXPECT_EQ(VorelYCbCrA8bv4444Redecode(f, 0, 8, 2, 64, out.data(), 0, &word, nullptr, coded.data(), 3, nullptr), 13);
    EXPECT_EQ(VorelYCbCrA8bv4444Redecode(f, 0, 8, 2, 64, out.data(), 0, &word, &bit, nullptr, 3, nullptr), 14);
    EXPECT_EQ(word, 0);
    EXPECT_EQ(bit, 0u);
    EXPECT_EQ(coded.bytes(), before);
    EXPECT_EQ(out, std::vector<uint8_t>(1024, 0x5A));
  }
}

// A frame whose coded rows pass the bound: rows 0 to k decoded, 4, the
// cursor after row k. The buffer holds exactly the header and the bound, so
// any load past it would leave the buffer.
TEST(Ycc444Entry, DecoderPassingTheBoundStopsAfterTheRow) {
  for (const CodingFormat coding : kEightCodings) {
    const CodingInfo& info = *FindCoding(coding);
    const int32_t w = 3, h = 12;
    const uint32_t bound = VorelYCbCrA8bv4444CodingBufferSize(IndexOf(coding), w, h);
    const CodeSet256& set = info.interlaced ? kYCbCrA8bv4444iCodes : kYCbCrA8bv4444pCodes;
    const int slots = info.alpha ? 4 : 3;
    // Rows of residual 128 everywhere: 16-bit codes, twice a raw row's length.
    test::StreamBuilder b(20 + bound, 5, 0);
    int64_t rowEnd[12];
    for (int r = 0; r < h; ++r) {
      b.Bits(0, 1);
      for (int j = 0; j < w * slots; ++j) b.Code(set, info.alpha ? (j % 4 == 1 ? 1 : 0) : (j % 3 == 0 ? 1 : 0), 128);
      rowEnd[r] = b.Position();
    }
    std::vector<uint8_t> frame = b.Finish();
    WriteFrameHeader(frame.data(), 0, coding);
    frame.resize(20 + bound);
    // The rows as the decoder reads them: the bits past the bound as zero.
    test::StreamReader in(frame.data(), frame.size(), 5, 0);
    const std::vector<int> columns = info.alpha ? std::vector<int>{0, 1, 0, 0} : std::vector<int>{1, 0, 0};
    for (int r = 0; r < h; ++r) {
      test::ReadStreamRows(in, set, columns, w * slots, 1, 8);
      rowEnd[r] = in.Position();
    }
    int k = 0;
    while (4 * ((rowEnd[k] >> 5) + 1) <= 20 + static_cast<int64_t>(bound)) ++k;
    ASSERT_LT(k, h - 2);
    const PixelFormat f = info.code == cf::kYCbCr8bu444p || info.code == cf::kYCbCr8bu444i ||
                                  info.code == cf::kYCbCrA8bu4444p || info.code == cf::kYCbCrA8bu4444i
                              ? Fcc("r408")
                              : Fcc("v408");
    ImageBlock out(h, 12, 0x5B);
    std::vector<uint8_t> rowBuffer(VorelYCbCrA8bv4444ImageBufferSize(0, w));
    int32_t word = 0;
    uint32_t bit = 0;
    EXPECT_EQ(VorelYCbCrA8bv4444Decode(f, w, h, 12, out.base(), 0, &word, &bit, frame.data(), 0, rowBuffer.data()),
              kVorelReadBoundExceeded)
        << CodingTag(coding);
    EXPECT_EQ(word, 5 + static_cast<int32_t>(rowEnd[k] >> 5)) << CodingTag(coding);
    EXPECT_EQ(bit, static_cast<uint32_t>(rowEnd[k] & 31)) << CodingTag(coding);
    for (int32_t y = 0; y < h; ++y) {
      EXPECT_EQ(std::vector<uint8_t>(out.Row(y), out.Row(y) + 12) != std::vector<uint8_t>(12, 0x5B), y <= k)
          << CodingTag(coding) << " row " << y;
    }
  }
}

// Statuses 16 to 20 come after the whole frame: the rows and cursor are
// those of the aligned call.
TEST(Ycc444Entry, WarningsAfterTheWholeFrame) {
  for (const PixelFormat f : {Fcc("v408"), Fcc("VUYA"), Fcc("r408")}) {
    for (const uint32_t flags : {0u, 3u}) {
      const ImageBlock img = RandomImage(3, 16, 9);
      const Encoded e = EncodeAt(f, flags, img, 4, 0);
      Block src(48 + 2, 0, 2);
      std::memcpy(src.data(), img.base(), 48);
      Block coded(e.buf.size(), 0);
      int32_t word = 0;
      uint32_t bit = 0;
      EXPECT_EQ(VorelYCbCrA8bv4444Encode(f, flags, 4, 3, 16, src.data(), 0, &word, &bit, coded.data()),
                kVorelMisalignedBaseAddr);
      EXPECT_EQ(word, e.word);
      EXPECT_EQ(bit, e.bit);
      EXPECT_EQ(coded.bytes(), e.buf);
      Block out(48 + 2, 0, 2);
      std::vector<uint8_t> rowBuffer(64);
      word = 0;
      bit = 0;
      EXPECT_EQ(VorelYCbCrA8bv4444Decode(f, 4, 3, 16, out.data(), 0, &word, &bit, coded.data(), 0, rowBuffer.data()),
                kVorelMisalignedBaseAddr);
      EXPECT_EQ(word, e.word);
      EXPECT_EQ(bit, e.bit);
      const int alphaByte = f == Fcc("r408") ? 0 : 3;
      for (int i = 0; i < 48; ++i) {
        if ((flags & 1u) != 0 || i % 4 != alphaByte) {
          EXPECT_EQ(out.data()[i], img.base()[i]) << FormatText(f) << " byte " << i;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Round trips of the native layouts through the family's and the universal
// entry points, every coding, widths 1 to 40, both stride signs.

TEST(Ycc444EntryRoundTrip, NativeLayoutsEveryCodingBothEntryPoints) {
  struct Layout {
    PixelFormat format;
    int alphaByte;
  };
  const Layout layouts[] = {{Fcc("v408"), 3}, {Fcc("VUYA"), 3}, {Fcc("r408"), 0}};
  for (const Layout& l : layouts) {
    for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
      const bool alpha = (flags & 1u) != 0;
      for (int32_t w = 1; w <= 40; ++w) {
        const int32_t h = 1 + (w * 7) % 5;
        for (const int32_t sign : {1, -1}) {
          const int32_t rb = sign * (4 * w + 4 * (w % 3));
          const ImageBlock img = RandomImage(h, rb, static_cast<uint32_t>(w * 31 + flags));
          const Encoded e = EncodeAt(l.format, flags, img, w, 1, 3);
          // The universal encoder writes the same frame.
          Encoded any{std::vector<uint8_t>(e.buf.size(), 0), 1, 3};
          ASSERT_EQ(VorelAnyEncode(l.format, flags, w, h, rb, img.base(), &any.word, &any.bit, any.buf.data()), 0);
          EXPECT_EQ(any.buf, e.buf);
          EXPECT_EQ(any.word, e.word);
          EXPECT_EQ(any.bit, e.bit);
          const std::string label = FormatText(l.format) + " flags " + std::to_string(flags) + " w" + std::to_string(w) +
                                    " stride " + std::to_string(rb);
          for (int entry = 0; entry < 3; ++entry) {
            ImageBlock out(h, -rb, 0xA5);
            std::vector<uint8_t> rowBuffer(VorelYCbCrA8bv4444ImageBufferSize(flags, w), 0x11);
            int32_t word = 1;
            uint32_t bit = 3;
            CodecStatus s;
            if (entry == 0) {
              s = VorelYCbCrA8bv4444Decode(l.format, w, h, -rb, out.base(), 0, &word, &bit, e.buf.data(), 0,
                                           rowBuffer.data());
            } else if (entry == 1) {
              s = VorelAnyDecode(l.format, w, h, -rb, out.base(), 0, &word, &bit, e.buf.data(), 0, rowBuffer.data());
            } else {
              s = VorelYCbCrA8bv4444Redecode(l.format, flags, w, h, -rb, out.base(), 0, &word, &bit, e.buf.data(), 0,
                                             rowBuffer.data());
            }
            ASSERT_EQ(s, 0) << label << " entry " << entry;
            EXPECT_EQ(word, e.word) << label << " entry " << entry;
            EXPECT_EQ(bit, e.bit) << label << " entry " << entry;
            for (int32_t y = 0; y < h; ++y) {
              for (int32_t i = 0; i < 4 * w; ++i) {
                const uint8_t want = alpha || i % 4 != l.alphaByte ? img.Row(y)[i]
                                     : l.format == Fcc("r408")      ? 255
                                                                    : 235;
                ASSERT_EQ(out.Row(y)[i], want) << label << " entry " << entry << " row " << y << " byte " << i;
              }
              for (size_t i = 4 * static_cast<size_t>(w); i < out.stride(); ++i) ASSERT_EQ(out.Row(y)[i], 0xA5);
            }
          }
        }
      }
    }
  }
}

}  // namespace
