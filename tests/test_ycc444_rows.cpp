// The 8-bit Y'CbCr 4:4:4 codings on their native layouts "v408", "VUYA" and
// "r408": worked frames with their bytes and cursors, raw rows and the raw
// threshold, re-coding with the bit rule (against the reference coder),
// round trips. (The sizes, with every family's: test_entry.cpp.)
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/coding_format.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_registry.h"
#include "families/ycbcr8_444/routines.h"
#include "support/image.h"
#include "support/reference_coder.h"
#include "support/stream.h"
#include "tables/code_sets.h"

namespace {

using namespace vorel;
using test::Block;
using test::ImageBlock;

// ---------------------------------------------------------------------------
// Codings, layouts and samples.

struct Coding444 {
  const char* name;
  CodingFormat code;
  bool alpha;
  bool progressive;
  bool zeroBased;
};
const Coding444 kYBRi{" yBR", cf::kYCbCr8bv444i, false, false, false};
const Coding444 kYBRp{" YBR", cf::kYCbCr8bv444p, false, true, false};
const Coding444 kAYBRi{"AyBR", cf::kYCbCrA8bv4444i, true, false, false};
const Coding444 kAYBRp{"AYBR", cf::kYCbCrA8bv4444p, true, true, false};
const Coding444 kYbRi{" ybR", cf::kYCbCr8bu444i, false, false, true};
const Coding444 kYbRp{" YbR", cf::kYCbCr8bu444p, false, true, true};
const Coding444 kAYbRi{"AybR", cf::kYCbCrA8bu4444i, true, false, true};
const Coding444 kAYbRp{"AYbR", cf::kYCbCrA8bu4444p, true, true, true};
const Coding444 kCodings[] = {kYBRi, kYBRp, kAYBRi, kAYBRp, kYbRi, kYbRp, kAYbRi, kAYbRp};

// Byte places of A, Y', Cb, Cr in a pixel of a native layout.
struct Native {
  PixelFormat format;
  int a, y, cb, cr;
};
const Native kV408{pf::kv408, 3, 1, 0, 2};
const Native kVUYA{pf::kVUYA, 3, 2, 1, 0};
const Native kR408{pf::kr408, 0, 1, 2, 3};

std::vector<Native> NativesOf(const Coding444& c) {
  return c.zeroBased ? std::vector<Native>{kR408} : std::vector<Native>{kV408, kVUYA};
}

struct Pix {
  int a, y, cb, cr;
};
using Samples = std::vector<std::vector<Pix>>;  // [row][pixel]

std::array<int, 4> StartOf(const Coding444& c) {  // A, Y', Cb, Cr
  if (!c.zeroBased) return {125, 125, 128, 128};
  return {c.progressive ? 128 : 110, 110, 128, 128};
}

const RoutineEntry& Routine(Direction d, PixelFormat f, const Coding444& c) {
  const RoutineEntry* e = FindRoutine(d, f, c.code, false);
  if (e == nullptr) {
    ADD_FAILURE() << "no routine for " << c.name;
    return *FindRoutine(d, pf::kv408, cf::kYCbCr8bv444i, false);
  }
  return *e;
}

// The image of the samples in a native layout; the alpha byte of a coding
// without alpha, and the bytes past each row, are noise.
ImageBlock MakeImage(const Native& n, const Samples& s, int32_t rowBytes, uint32_t seed) {
  const int32_t h = static_cast<int32_t>(s.size());
  ImageBlock img(h, rowBytes, 0);
  std::mt19937 rng(seed);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = img.Row(y);
    for (size_t i = 0; i < img.stride(); ++i) row[i] = static_cast<uint8_t>(rng());
    for (size_t x = 0; x < s[static_cast<size_t>(y)].size(); ++x) {
      const Pix& p = s[static_cast<size_t>(y)][x];
      uint8_t* px = row + 4 * x;
      px[n.a] = static_cast<uint8_t>(p.a);
      px[n.y] = static_cast<uint8_t>(p.y);
      px[n.cb] = static_cast<uint8_t>(p.cb);
      px[n.cr] = static_cast<uint8_t>(p.cr);
    }
  }
  return img;
}

struct Coded {
  CodecStatus status;
  int32_t wordPos;
  uint32_t bitPos;
  std::vector<uint8_t> buf;
};

// Runs the native encoder of `c` from cursor (word, bit) into a buffer of
// `bytes` bytes filled with `fill`.
Coded EncodeNative(const Coding444& c, const Native& n, const Samples& s, int32_t rowBytes, int32_t word = 0,
                   uint32_t bit = 0, size_t bytes = 1 << 16, uint8_t fill = 0) {
  const int32_t w = static_cast<int32_t>(s[0].size());
  ImageBlock img = MakeImage(n, s, rowBytes, 7);
  Coded out{0, word, bit, std::vector<uint8_t>(bytes, fill)};
  const RoutineCall call{w,       static_cast<int32_t>(s.size()), rowBytes, img.base(), 0, &out.wordPos,
                         &out.bitPos, out.buf.data(), nullptr, 1};
  out.status = Routine(Direction::kEncode, n.format, c).call(call);
  return out;
}

// ---------------------------------------------------------------------------
// The reference coder (support/reference_coder.h).

int Sample(const Pix& p, int ch) { return ch == 0 ? p.a : ch == 1 ? p.y : ch == 2 ? p.cb : p.cr; }

struct RefFrame {
  CodecStatus status;
  int64_t endBits;  // from the start of the buffer
  std::vector<uint8_t> buf;
};

// The frame from cursor (word, bit) of a buffer that held `before`, coded
// with the word threshold and, if that passes `bound`, with the bit rule.
RefFrame ReferenceEncode(const Coding444& c, const Samples& s, int32_t word, uint32_t bit, int64_t bound,
                         const std::vector<uint8_t>& before) {
  const auto img = test::RefImage::Of(s, [&](const Pix& p) {
    return c.alpha ? std::vector<int32_t>{p.a, p.y, p.cb, p.cr} : std::vector<int32_t>{p.y, p.cb, p.cr};
  });
  test::RefFrame f = test::ReferenceEncode(test::ReferenceRow(c.code), img, 32 * int64_t{word} + bit,
                                           test::RefRule::kWordsThenBits, before, bound);
  return {f.boundPassed ? kVorelCodedBoundExceeded : kVorelOk, f.endBit, std::move(f.bytes)};
}

// The routine wrote what the reference coder writes, up to its end word.
void ExpectReference(const Coding444& c, const Native& n, const Samples& s, int32_t rowBytes, int32_t word,
                     uint32_t bit, const std::string& label) {
  const size_t bytes = 4 * (static_cast<size_t>(word) + 2) +
                       (c.alpha ? YCbCrA8bv4444pCodingBufferSize : YCbCr8bv444pCodingBufferSize)(
                           static_cast<int32_t>(s[0].size()), static_cast<int32_t>(s.size()));
  std::vector<uint8_t> before(bytes + 8);
  std::mt19937 rng(bit + 1);
  for (uint8_t& v : before) v = static_cast<uint8_t>(rng());
  const int64_t bound = (c.alpha ? YCbCrA8bv4444pCodingBufferSize : YCbCr8bv444pCodingBufferSize)(
      static_cast<int32_t>(s[0].size()), static_cast<int32_t>(s.size()));
  const RefFrame ref = ReferenceEncode(c, s, word, bit, bound, before);
  ImageBlock img = MakeImage(n, s, rowBytes, 99);
  std::vector<uint8_t> got = before;
  int32_t wp = word;
  uint32_t bp = bit;
  const RoutineCall call{static_cast<int32_t>(s[0].size()), static_cast<int32_t>(s.size()), rowBytes, img.base(), 0,
                         &wp, &bp, got.data(), nullptr, 1};
  ASSERT_EQ(Routine(Direction::kEncode, n.format, c).call(call), ref.status) << label;
  EXPECT_EQ(wp, word + static_cast<int32_t>(ref.endBits >> 5)) << label;
  EXPECT_EQ(bp, static_cast<uint32_t>(ref.endBits & 31)) << label;
  const size_t upTo = 4 * static_cast<size_t>((ref.endBits >> 5) + 1);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(upTo), ref.buf.begin())) << label;
}

// Decodes a frame into a native layout and returns its samples (the alpha
// byte as stored).
Samples DecodeNative(const Coding444& c, const Native& n, const std::vector<uint8_t>& coded, int32_t w, int32_t h,
                     int32_t rowBytes, int32_t word, uint32_t bit, CodecStatus* status, int32_t* endWord,
                     uint32_t* endBit, int32_t alphaFill = 1) {
  ImageBlock img(h, rowBytes, 0xEE);
  std::vector<uint8_t> rowBuffer(YCbCr8bv444pRowBufferSize(w), 0x5A);
  *endWord = word;
  *endBit = bit;
  const RoutineCall call{w, h, rowBytes, img.base(), 0, endWord, endBit, const_cast<uint8_t*>(coded.data()),
                         rowBuffer.data(), alphaFill};
  *status = Routine(Direction::kDecode, n.format, c).call(call);
  Samples s(static_cast<size_t>(h), std::vector<Pix>(static_cast<size_t>(w)));
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = img.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* px = row + 4 * x;
      s[static_cast<size_t>(y)][static_cast<size_t>(x)] = {px[n.a], px[n.y], px[n.cb], px[n.cr]};
    }
    for (size_t i = 4 * static_cast<size_t>(w); i < img.stride(); ++i) EXPECT_EQ(row[i], 0xEE) << "past the row";
  }
  return s;
}

bool SameSamples(const Samples& a, const Samples& b, bool alpha) {
  for (size_t y = 0; y < a.size(); ++y) {
    for (size_t x = 0; x < a[y].size(); ++x) {
      const Pix& p = a[y][x];
      const Pix& q = b[y][x];
      if (p.y != q.y || p.cb != q.cb || p.cr != q.cr || (alpha && p.a != q.a)) return false;
    }
  }
  return true;
}

Samples Column(const std::vector<Pix>& rows) {
  Samples s;
  for (const Pix& p : rows) s.push_back({p});
  return s;
}

std::vector<uint8_t> Head(const std::vector<uint8_t>& buf, size_t n) { return {buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n)}; }

// ---------------------------------------------------------------------------
// Worked frames.

// One "VUYA" pixel of the start values codes as zero bits, one of residual
// 128 everywhere goes out raw.
TEST(Ycc444Interlaced, OnePixelCodedOrRaw) {
  const Coded zero = EncodeNative(kAYBRi, kVUYA, {{{125, 125, 128, 128}}}, 4, 0, 0, 64, 0xFF);
  EXPECT_EQ(zero.status, 0);
  EXPECT_EQ(zero.wordPos, 0);
  EXPECT_EQ(zero.bitPos, 7u);
  EXPECT_EQ(Head(zero.buf, 5), (std::vector<uint8_t>{0, 0, 0, 0, 0xFF}));

  const Coded raw = EncodeNative(kAYBRi, kVUYA, {{{253, 253, 0, 0}}}, 4, 0, 0, 64, 0xFF);
  EXPECT_EQ(raw.status, 0);
  EXPECT_EQ(raw.wordPos, 1);
  EXPECT_EQ(raw.bitPos, 1u);
  EXPECT_EQ(Head(raw.buf, 8), (std::vector<uint8_t>{0xFE, 0xFE, 0x80, 0x00, 0, 0, 0, 0}));
}

// Raw rows take exactly 32 bits a pixel with alpha, 24 without, and the flag.
TEST(Ycc444Interlaced, RawRowLengths) {
  for (const Coding444& c : kCodings) {
    for (int32_t w : {1, 2, 5}) {
      Samples s(1, std::vector<Pix>(static_cast<size_t>(w)));
      for (int32_t x = 0; x < w; ++x) {
        const int z = c.zeroBased ? 110 : 125;
        s[0][static_cast<size_t>(x)] = {(StartOf(c)[0] + 128 + 128 * x) & 255, (z + 128 + 128 * x) & 255,
                                        (128 + 128 + 128 * x) & 255, (128 + 128 + 128 * x) & 255};
      }
      const Coded o = EncodeNative(c, NativesOf(c)[0], s, 4 * w);
      const int64_t bits = 1 + w * (c.alpha ? 32 : 24);
      EXPECT_EQ(o.status, 0) << c.name;
      EXPECT_EQ(o.wordPos, static_cast<int32_t>(bits >> 5)) << c.name << " w" << w;
      EXPECT_EQ(o.bitPos, static_cast<uint32_t>(bits & 31)) << c.name << " w" << w;
      EXPECT_EQ(o.buf[0] & 0x80, 0x80) << c.name;
    }
  }
}

// A frame starting at bit 31: the flag completes the word; a raw rewrite
// sets bit 31 and the samples start in the next word.
TEST(Ycc444Interlaced, StartAtBit31) {
  const Coded raw = EncodeNative(kAYBRi, kVUYA, {{{253, 253, 0, 0}}}, 4, 0, 31, 64, 0);
  EXPECT_EQ(Head(raw.buf, 8), (std::vector<uint8_t>{0, 0, 0, 1, 0xFD, 0xFD, 0x00, 0x00}));
  EXPECT_EQ(raw.wordPos, 2);
  EXPECT_EQ(raw.bitPos, 0u);
  const Coded coded = EncodeNative(kAYBRi, kVUYA, {{{125, 125, 128, 128}}}, 4, 0, 31, 64, 0xFF);
  EXPECT_EQ(Head(coded.buf, 8), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0}));
  EXPECT_EQ(coded.wordPos, 1);
  EXPECT_EQ(coded.bitPos, 6u);
}

// The end cursor adds the index of the end word, counted from codedBuffer,
// to wordPos; a bitPos of 32 or more starts bitPos / 32 words on.
TEST(Ycc444Interlaced, CursorArithmetic) {
  const Samples one{{{125, 125, 128, 128}}};
  const Coded a = EncodeNative(kAYBRp, kVUYA, one, 4, 5, 3, 64, 0xFF);
  EXPECT_EQ(a.wordPos, 10);
  EXPECT_EQ(a.bitPos, 10u);
  EXPECT_EQ(a.buf[20], 0xE0);  // the first three bits kept, seven 0 bits, zeros to the end of the word
  EXPECT_EQ(a.buf[21], 0);
  EXPECT_EQ(a.buf[23], 0);
  EXPECT_EQ(a.buf[24], 0xFF);
  const Coded b = EncodeNative(kAYBRp, kVUYA, one, 4, 2, 40, 64, 0xFF);
  EXPECT_EQ(b.wordPos, 5);
  EXPECT_EQ(b.bitPos, 15u);
  EXPECT_EQ(b.buf[11], 0xFF);
  EXPECT_EQ(b.buf[12], 0xFF);
  EXPECT_EQ(b.buf[13], 0x00);
}

// A frame ending ten words past its start word with 3 bits used, from
// (5, 0): three raw rows of two pixels (49 bits) and sixteen flat rows that
// code as zeros (11 bits) take 323 bits; the cursor gets the index of the end
// word counted from codedBuffer, 15.
TEST(Ycc444Interlaced, CursorAfterTenWords) {
  const auto add128 = [](Pix p) { return Pix{p.a, (p.y + 128) & 255, (p.cb + 128) & 255, (p.cr + 128) & 255}; };
  Pix first{0, 125, 128, 128};
  Samples s;
  for (int i = 0; i < 19; ++i) {
    if (i % 9 == 0) {
      s.push_back({add128(first), first});
      first = add128(first);
    } else {
      s.push_back({first, first});
    }
  }
  const Coded o = EncodeNative(kYBRi, kV408, s, 8, 5, 0, 256);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.wordPos, 20);
  EXPECT_EQ(o.bitPos, 3u);
  ExpectReference(kYBRi, kV408, s, 8, 5, 0, "ten words");
}

// Row k + 1 starts from the first pixel of row k, in the order the rows are
// coded: with a negative stride that is the row at the next lower address.
TEST(Ycc444Interlaced, RowStartsFromTheFirstPixelAbove) {
  const Samples s = {{{20, 40, 60, 80}, {21, 41, 61, 81}}, {{20, 40, 60, 80}, {21, 41, 61, 81}}};
  for (const Coding444& c : {kAYBRi, kAYbRi, kYBRi, kYbRi}) {
    for (const int32_t rb : {8, -8, 16, -24}) {
      const Coded o = EncodeNative(c, NativesOf(c)[0], s, rb);
      test::StreamReader in(o.buf.data(), o.buf.size());
      const std::vector<int> columns = c.alpha ? std::vector<int>{0, 1, 0, 0} : std::vector<int>{1, 0, 0};
      const int k = static_cast<int>(columns.size());
      const auto rows = test::ReadStreamRows(in, kYCbCrA8bv4444iCodes, columns, 2 * k, 2, 8);
      ASSERT_FALSE(rows[1].raw) << c.name;
      for (int i = 0; i < 2 * k; ++i) {
        EXPECT_EQ(rows[1].values[static_cast<size_t>(i)], i < k ? 0u : 1u) << c.name << " stride " << rb << " " << i;
      }
    }
  }
}

// The planar prediction at the ends of its range: L = U = 0, UL = 255 gives
// -128, so a sample 0 codes 128; L = U = 255, UL = 0 gives 382, so 255 codes
// 129. At the first pixel P = U. The pixels after them predict themselves,
// so the rows stay coded.
TEST(Ycc444Progressive, PredictionAtTheEndsOfItsRange) {
  const Pix zero{0, 0, 0, 0}, full{255, 255, 255, 255};
  struct Case {
    Pix row0[2];
    Pix row1;
    uint32_t first, second;
  };
  const Case cases[] = {{{full, zero}, zero, 1, 128}, {{zero, full}, full, 255, 129}};
  for (const Coding444& c : {kAYBRp, kYbRp, kYBRp, kAYbRp}) {
    for (const Case& k : cases) {
      Samples s(2, std::vector<Pix>(8, k.row1));
      s[0][0] = k.row0[0];
      for (size_t x = 1; x < 8; ++x) s[0][x] = k.row0[1];
      const Coded o = EncodeNative(c, NativesOf(c)[0], s, 32);
      test::StreamReader in(o.buf.data(), o.buf.size());
      const std::vector<int> columns = c.alpha ? std::vector<int>{0, 1, 0, 0} : std::vector<int>{1, 0, 0};
      const int n = static_cast<int>(columns.size());
      const auto rows = test::ReadStreamRows(in, kYCbCrA8bv4444pCodes, columns, 8 * n, 2, 8);
      ASSERT_FALSE(rows[1].raw) << c.name;
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(rows[1].values[static_cast<size_t>(i)], k.first) << c.name;
        EXPECT_EQ(rows[1].values[static_cast<size_t>(n + i)], k.second) << c.name;
        EXPECT_EQ(rows[1].values[static_cast<size_t>(2 * n + i)], 0u) << c.name;
      }
    }
  }
}

TEST(Ycc444Progressive, StartValuesCodeAsZeroBits) {
  struct Case {
    Coding444 coding;
    Native native;
    Samples samples;
    int32_t endBit;
  };
  const Case cases[] = {
      {kAYBRp, kVUYA, {{{125, 125, 128, 128}}}, 7},
      {kYBRp, kVUYA, {{{0, 125, 128, 128}}}, 6},
      {kAYBRp, kVUYA, Column({{125, 125, 128, 128}, {125, 125, 128, 128}}), 14},
      {kAYbRp, kR408, {{{128, 110, 128, 128}}}, 7},
      {kAYbRi, kR408, {{{128, 110, 128, 128}}}, 20},  // alpha starts from 110: residual 18, 14 bits
      {kAYbRi, kR408, {{{110, 110, 128, 128}}}, 7},
      {kYbRi, kR408, {{{7, 110, 128, 128}}}, 6},
      {kAYBRi, kV408, {{{125, 125, 128, 128}, {125, 125, 128, 128}, {125, 125, 128, 128}}}, 19},
      {kYBRp, kV408, {{{1, 125, 128, 128}, {2, 125, 128, 128}, {3, 125, 128, 128}}}, 16},
  };
  for (const Case& k : cases) {
    const Coded o = EncodeNative(k.coding, k.native, k.samples, 4 * static_cast<int32_t>(k.samples[0].size()), 0, 0,
                                 64, 0xFF);
    EXPECT_EQ(o.status, 0) << k.coding.name;
    EXPECT_EQ(o.wordPos, 0) << k.coding.name;
    EXPECT_EQ(o.bitPos, static_cast<uint32_t>(k.endBit)) << k.coding.name;
    if (k.endBit <= 7) {
      EXPECT_EQ(Head(o.buf, 5), (std::vector<uint8_t>{0, 0, 0, 0, 0xFF})) << k.coding.name;
    }
  }
}

// The 2 x 2 "v408" frame of the progressive coder, and its interlaced twin.
TEST(Ycc444Progressive, TwoByTwoFrame) {
  const Samples s = {{{0, 100, 128, 128}, {0, 104, 128, 128}}, {{0, 102, 128, 128}, {0, 110, 128, 128}}};
  const Coded p = EncodeNative(kYBRp, kV408, s, 8, 0, 0, 64, 0xAA);
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.wordPos, 1);
  EXPECT_EQ(p.bitPos, 3u);
  EXPECT_EQ(Head(p.buf, 8), (std::vector<uint8_t>{0x4B, 0x63, 0x02, 0x0E, 0, 0, 0, 0}));
  test::StreamReader in(p.buf.data(), p.buf.size());
  const auto rows = test::ReadStreamRows(in, kYCbCrA8bv4444pCodes, {1, 0, 0}, 6, 2, 8);
  EXPECT_EQ(rows[0].values, (std::vector<uint32_t>{231, 0, 0, 4, 0, 0}));
  EXPECT_EQ(rows[1].values, (std::vector<uint32_t>{2, 0, 0, 6, 0, 0}));

  const Coded i = EncodeNative(kYBRi, kV408, s, 8, 0, 0, 64, 0xAA);
  EXPECT_EQ(i.wordPos, 1);
  EXPECT_EQ(i.bitPos, 2u);
  EXPECT_EQ(Head(i.buf, 8), (std::vector<uint8_t>{0x4C, 0xC6, 0x04, 0x1E, 0, 0, 0, 0}));
}

// Twelve equal one-pixel rows: rows 0-4 coded, then every other row raw.
TEST(Ycc444Progressive, TwelveEqualRows) {
  const Samples s = Column(std::vector<Pix>(12, Pix{0, 125, 128, 128}));
  const Coded o = EncodeNative(kYBRp, kV408, s, 4, 0, 0, 128, 0xAA);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.wordPos, 4);
  EXPECT_EQ(o.bitPos, 20u);
  EXPECT_EQ(Head(o.buf, 20), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x02, 0xFB, 0x01, 0x00, 0x05, 0xF6, 0x02, 0x00,
                                                   0x0B, 0xEC, 0x04, 0x00, 0x17, 0xD8, 0x08, 0x00, 0x00}));
}

// The 2 x 2 "r408" frame in the four zero-based codings; its second row goes
// out raw. The bits of the end word after the end cursor are zero.
TEST(Ycc444ZeroBased, TwoByTwoFrames) {
  const Samples s = {{{128, 110, 128, 128}, {129, 111, 127, 128}}, {{200, 0, 255, 16}, {128, 110, 128, 128}}};
  struct Case {
    Coding444 coding;
    std::vector<uint8_t> bytes;
    int32_t word;
    uint32_t bit;
  };
  const Case cases[] = {
      {kAYbRi, {0x57, 0xC0, 0x08, 0x77, 0x20, 0x03, 0xFC, 0x42, 0x01, 0xBA, 0x02, 0x00}, 2, 30},
      {kAYbRp, {0x01, 0x1E, 0xE4, 0x00, 0x7F, 0x88, 0x40, 0x37, 0x40, 0x40, 0x00, 0x00}, 2, 17},
      {kYbRi, {0x00, 0xE8, 0x07, 0xF8, 0x83, 0x74, 0x04, 0x00}, 1, 29},
      {kYbRp, {0x00, 0xF4, 0x03, 0xFC, 0x41, 0xBA, 0x02, 0x00}, 1, 30},
  };
  for (const Case& k : cases) {
    const Coded o = EncodeNative(k.coding, kR408, s, 8, 0, 0, 64, 0x5A);
    EXPECT_EQ(o.status, 0) << k.coding.name;
    EXPECT_EQ(o.wordPos, k.word) << k.coding.name;
    EXPECT_EQ(o.bitPos, k.bit) << k.coding.name;
    EXPECT_EQ(Head(o.buf, k.bytes.size()), k.bytes) << k.coding.name;
  }
}

// Decoding the "AybR" frame into the three native layouts, and the frame
// without alpha with each alphaFill.
TEST(Ycc444ZeroBased, NativeDecodesOfTheTwoByTwoFrame) {
  const Samples s = {{{128, 110, 128, 128}, {129, 111, 127, 128}}, {{200, 0, 255, 16}, {128, 110, 128, 128}}};
  for (const Coding444& c : {kAYbRi, kAYbRp}) {
    const Coded o = EncodeNative(c, kR408, s, 8);
    struct Want {
      Native native;
      Samples samples;
    };
    const Want wants[] = {
        {kR408, s},
        {kV408, {{{126, 126, 128, 128}, {127, 127, 127, 128}}, {{188, 16, 255, 16}, {126, 126, 128, 128}}}},
        {kVUYA, {{{126, 126, 128, 128}, {127, 127, 127, 128}}, {{188, 16, 255, 16}, {126, 126, 128, 128}}}},
    };
    for (const Want& w : wants) {
      CodecStatus st = 0;
      int32_t ew = 0;
      uint32_t eb = 0;
      const Samples got = DecodeNative(c, w.native, o.buf, 2, 2, 8, 0, 0, &st, &ew, &eb);
      EXPECT_EQ(st, 0);
      EXPECT_EQ(ew, o.wordPos);
      EXPECT_EQ(eb, o.bitPos);
      EXPECT_TRUE(SameSamples(got, w.samples, true)) << c.name;
    }
  }
  for (const Coding444& c : {kYbRi, kYbRp}) {
    const Coded o = EncodeNative(c, kR408, s, 8);
    struct Fill {
      Native native;
      int32_t alphaFill;
      int alpha;
    };
    const Fill fills[] = {{kR408, 1, 255}, {kR408, 0x1FF, 255}, {kR408, 0, 0},   {kR408, 0x100, 0},
                          {kV408, 1, 235}, {kV408, 0x100, 16},  {kVUYA, 0x1FF, 235}, {kVUYA, 0, 16}};
    for (const Fill& f : fills) {
      CodecStatus st = 0;
      int32_t ew = 0;
      uint32_t eb = 0;
      const Samples got = DecodeNative(c, f.native, o.buf, 2, 2, 8, 0, 0, &st, &ew, &eb, f.alphaFill);
      EXPECT_EQ(st, 0);
      for (const auto& row : got) {
        for (const Pix& p : row) EXPECT_EQ(p.a, f.alpha) << c.name << " fill " << f.alphaFill;
      }
      EXPECT_EQ(got[1][0].y, f.native.format == pf::kr408 ? 0 : 16);
    }
  }
}

// ---------------------------------------------------------------------------
// Frames that the raw-row threshold cannot fit in the bound are coded again
// with the bit rule; nothing is stored past the bound.

// A column whose every row has the residuals (28, 114, 29, 16): 16, 16, 16
// and 14 bits, so the rows alternate between coded rows ending 31 bits into
// a word and raw rows, and pass the bound of 425 bytes at row 70.
TEST(Ycc444Bound, HundredRowColumnIsCodedAgainRaw) {
  std::vector<Pix> rows;
  Pix p{153, 239, 157, 144};
  for (int r = 0; r < 100; ++r) {
    rows.push_back(p);
    p = {(p.a + 28) & 255, (p.y + 114) & 255, (p.cb + 29) & 255, (p.cr + 16) & 255};
  }
  const Samples s = Column(rows);
  ASSERT_EQ(YCbCrA8bv4444iCodingBufferSize(1, 100), 425u);
  // Exactly the bound: a store past it would leave the buffer.
  const Coded o = EncodeNative(kAYBRi, kVUYA, s, 4, 0, 0, 425, 0x77);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.wordPos, 103);
  EXPECT_EQ(o.bitPos, 4u);
  const RefFrame ref = ReferenceEncode(kAYBRi, s, 0, 0, 425, std::vector<uint8_t>(425 + 8, 0x77));
  EXPECT_EQ(ref.status, 0);
  EXPECT_EQ(ref.endBits, 103 * 32 + 4);
  EXPECT_TRUE(std::equal(o.buf.begin(), o.buf.begin() + 416, ref.buf.begin()));
  CodecStatus st = 0;
  int32_t ew = 0;
  uint32_t eb = 0;
  EXPECT_TRUE(SameSamples(DecodeNative(kAYBRi, kVUYA, o.buf, 1, 100, 4, 0, 0, &st, &ew, &eb), s, true));
  EXPECT_EQ(st, 0);
  EXPECT_EQ(ew, 103);
  EXPECT_EQ(eb, 4u);
}

// One pixel wide, rows alternating between two pixels: 11 rows fit their
// bound of 58 bytes as the threshold codes them; 12 rows pass their bound of
// 62 bytes and are coded again, every row raw.
TEST(Ycc444Bound, AlternatingColumn) {
  const Pix a{248, 207, 155, 244}, b{189, 166, 175, 120};
  std::vector<Pix> rows;
  for (int r = 0; r < 12; ++r) rows.push_back(r % 2 ? b : a);
  const Samples eleven = Column({rows.begin(), rows.begin() + 11});
  const Samples twelve = Column(rows);
  ASSERT_EQ(YCbCrA8bv4444pCodingBufferSize(1, 11), 58u);
  ASSERT_EQ(YCbCrA8bv4444pCodingBufferSize(1, 12), 62u);
  const Coded o11 = EncodeNative(kAYBRp, kVUYA, eleven, 4, 0, 0, 58);
  EXPECT_EQ(o11.status, 0);
  EXPECT_EQ(o11.wordPos, 13);
  EXPECT_EQ(o11.bitPos, 28u);
  ExpectReference(kAYBRp, kVUYA, eleven, 4, 0, 0, "eleven");
  const Coded o12 = EncodeNative(kAYBRp, kVUYA, twelve, 4, 0, 0, 62);
  EXPECT_EQ(o12.status, 0);
  EXPECT_EQ(o12.wordPos, 12);
  EXPECT_EQ(o12.bitPos, 12u);
  ExpectReference(kAYBRp, kVUYA, twelve, 4, 0, 0, "twelve");
  CodecStatus st = 0;
  int32_t ew = 0;
  uint32_t eb = 0;
  EXPECT_TRUE(SameSamples(DecodeNative(kAYBRp, kVUYA, o12.buf, 1, 12, 4, 0, 0, &st, &ew, &eb), twelve, true));
  EXPECT_EQ(st, 0);
  EXPECT_EQ(ew, 12);
  EXPECT_EQ(eb, 12u);
}

// Samples of a progressive frame with the given residuals (decoder recursion).
Samples FromResiduals(const std::vector<std::vector<std::array<int, 3>>>& res, const Coding444& c) {
  Samples s(res.size(), std::vector<Pix>(res[0].size()));
  const std::array<int, 4> start = StartOf(c);
  for (size_t y = 0; y < res.size(); ++y) {
    for (size_t x = 0; x < res[y].size(); ++x) {
      for (int ch = 1; ch < 4; ++ch) {
        int pred;
        if (y == 0) {
          pred = x == 0 ? start[static_cast<size_t>(ch)] : Sample(s[y][x - 1], ch);
        } else {
          const int up = Sample(s[y - 1][x], ch);
          const int l = x == 0 ? up : Sample(s[y][x - 1], ch);
          const int ul = x == 0 ? up : Sample(s[y - 1][x - 1], ch);
          pred = (3 * l + 3 * up - 2 * ul) >> 2;
        }
        const int v = (pred + res[y][x][static_cast<size_t>(ch - 1)]) & 255;
        Pix& p = s[y][x];
        (ch == 1 ? p.y : ch == 2 ? p.cb : p.cr) = v;
      }
    }
  }
  return s;
}

// 4 x 100 "v408" from cursor (5, 0): even rows of 127 coded bits, odd rows
// of residual 128 that go out raw; the threshold passes the bound of 1241
// bytes, and coded again every row is raw.
TEST(Ycc444Bound, FourByHundredFromWordFive) {
  std::vector<std::vector<std::array<int, 3>>> res;
  for (int r = 0; r < 100; ++r) {
    if (r % 2 == 0) {
      res.push_back({{26, 5, 6}, {26, 5, 6}, {33, 6, 5}, {33, 6, 5}});
    } else {
      res.push_back(std::vector<std::array<int, 3>>(4, {128, 128, 128}));
    }
  }
  const Samples s = FromResiduals(res, kYBRp);
  ASSERT_EQ(YCbCr8bv444pCodingBufferSize(4, 100), 1241u);
  const Coded o = EncodeNative(kYBRp, kV408, s, 16, 5, 0, 20 + 1241, 0x3C);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.wordPos, 313);
  EXPECT_EQ(o.bitPos, 4u);
  ExpectReference(kYBRp, kV408, s, 16, 5, 0, "4 x 100");
  // The first rows: row 0 coded in 127 bits under the threshold, raw now.
  test::StreamReader in(o.buf.data(), o.buf.size(), 5, 0);
  EXPECT_EQ(in.Bits(1), 1u);
  CodecStatus st = 0;
  int32_t ew = 0;
  uint32_t eb = 0;
  EXPECT_TRUE(SameSamples(DecodeNative(kYBRp, kV408, o.buf, 4, 100, 16, 5, 0, &st, &ew, &eb), s, false));
  EXPECT_EQ(ew, 313);
  EXPECT_EQ(eb, 4u);
}

// ---------------------------------------------------------------------------
// Round trips through the native routines.

// Random bits are a frame too: every coding decodes them into its native
// layouts alike, rows predicted from what was decoded.
TEST(Ycc444RoundTrip, AnyBitsDecodeTheSameIntoEveryNativeLayout) {
  std::mt19937 rng(5);
  for (const Coding444& c : kCodings) {
    for (const int32_t w : {1, 3, 16, 37}) {
      std::vector<uint8_t> coded(4096);
      for (uint8_t& b : coded) b = static_cast<uint8_t>(rng());
      const int32_t h = 4;
      Samples first;
      int32_t firstWord = 0;
      uint32_t firstBit = 0;
      for (const Native& n : c.zeroBased ? std::vector<Native>{kR408} : std::vector<Native>{kV408, kVUYA}) {
        CodecStatus st = 0;
        int32_t ew = 0;
        uint32_t eb = 0;
        const Samples got = DecodeNative(c, n, coded, w, h, 4 * w, 0, 3, &st, &ew, &eb);
        if (first.empty()) {
          first = got;
          firstWord = ew;
          firstBit = eb;
        } else {
          EXPECT_TRUE(SameSamples(got, first, c.alpha)) << c.name;
          EXPECT_EQ(ew, firstWord);
          EXPECT_EQ(eb, firstBit);
        }
      }
      // Coding the decoded samples again gives back bits that decode to them.
      const Coded again = EncodeNative(c, NativesOf(c)[0], first, 4 * w);
      CodecStatus st = 0;
      int32_t ew = 0;
      uint32_t eb = 0;
      EXPECT_TRUE(SameSamples(DecodeNative(c, NativesOf(c)[0], again.buf, w, h, 4 * w, 0, 0, &st, &ew, &eb), first,
                              c.alpha));
    }
  }
}

// ---------------------------------------------------------------------------
// Statuses.

// A zero width is refused before anything is touched.
TEST(Ycc444Statuses, ZeroWidth) {
  for (const Coding444& c : kCodings) {
    const Coded o = EncodeNative(c, NativesOf(c)[0], {{}}, 4, 3, 9, 64, 0x11);
    EXPECT_EQ(o.status, kVorelBadWidth);
    EXPECT_EQ(o.wordPos, 3);
    EXPECT_EQ(o.bitPos, 9u);
    EXPECT_EQ(o.buf, std::vector<uint8_t>(64, 0x11));
  }
}

}  // namespace
