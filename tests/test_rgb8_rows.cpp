// The 8-bit R'G'B' codings on the 8-bit packed layouts: the worked rows,
// worked frames against the reference coder, the coded-size bound and its
// retry, a bound past 32 bits refused, decoder statuses and cursors. (The
// sizes, with every family's: test_entry.cpp; rows that would wrap the
// address space, with every routine's: test_routine_tables.cpp.)
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/bitio.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "families/rgb8/routines.h"
#include "support/buffers.h"
#include "support/code_words.h"
#include "support/images.h"
#include "support/reference_coder.h"
#include "support/stream.h"
#include "tables/code_sets.h"

namespace {

using vorel::Cursor;
using vorel::Fcc;
using vorel::test::Args;
using vorel::test::BitString;
using vorel::test::CallRoutine;
using vorel::test::GuardedImage;
using vorel::test::RoutineNamed;
using vorel::test::StreamBuilder;

// ---------------------------------------------------------------------------
// Pixels and the reference coder (support/reference_coder.h).

struct Px {
  int a, r, g, b;
  bool operator==(const Px&) const = default;
};
using Image = std::vector<std::vector<Px>>;  // rows in coded order

enum class Rule { kWords, kBits };

struct RefCoding {
  bool alpha;
  bool progressive;
  const char* name;  // coding name in routine names
  CodingFormat code;
};
constexpr RefCoding kRGBi{false, false, "RGB8bfi", vorel::cf::kRGB8bfi}, kRGBp{false, true, "RGB8bfp", vorel::cf::kRGB8bfp},
    kRGBAi{true, false, "RGBA8bfi", vorel::cf::kRGBA8bfi}, kRGBAp{true, true, "RGBA8bfp", vorel::cf::kRGBA8bfp};

// `bits` with zeros after it up to `n` bits.
std::string Padded(std::string bits, size_t n) {
  bits.resize(n, '0');
  return bits;
}

std::string Bits8(int v) {
  std::string s;
  for (int i = 7; i >= 0; --i) s += ((v >> i) & 1) ? '1' : '0';
  return s;
}

int64_t Bound(bool alpha, int64_t w, int64_t h) {
  return alpha ? ((h + 7) >> 3) + 4 * w * h + 8 * w + 4 : ((h + 7) >> 3) + 3 * w * h + 6 * w + 4;
}

struct RefFrame {
  std::string bits;      // from the start bit
  bool boundPassed;      // the bound test failed after some row
};

// The reference coder's frame of `img` from bit `startBit` of its first word.
RefFrame RefEncode(const Image& img, const RefCoding& c, Rule rule, int startBit = 0) {
  const auto samples = vorel::test::RefImage::Of(img, [&](const Px& v) {
    return c.alpha ? std::vector<int32_t>{v.a, v.r, v.g, v.b} : std::vector<int32_t>{v.r, v.g, v.b};
  });
  const vorel::test::RefFrame f = vorel::test::ReferenceEncode(
      vorel::test::ReferenceRow(c.code), samples, startBit,
      rule == Rule::kBits ? vorel::test::RefRule::kBits : vorel::test::RefRule::kWords);
  return {f.BitText(), f.boundPassed};
}

// ---------------------------------------------------------------------------
// The six 8-bit packed layouts.

struct Packed {
  PixelFormat format;
  const char* token[2];  // coding without alpha, with alpha
  int bytes;
  int r, g, b, a;  // byte positions, a = -1 without alpha
};
const Packed kPacked[] = {
    {24, {"RGB", "RGB"}, 3, 0, 1, 2, -1},          {Fcc("24BG"), {"BGR", "BGR"}, 3, 2, 1, 0, -1},
    {32, {"_RGB", "ARGB"}, 4, 1, 2, 3, 0},         {Fcc("ABGR"), {"_BGR", "ABGR"}, 4, 3, 2, 1, 0},
    {Fcc("RGBA"), {"RGB_", "RGBA"}, 4, 0, 1, 2, 3}, {Fcc("BGRA"), {"BGR_", "BGRA"}, 4, 2, 1, 0, 3},
};

std::string RoutineName(const RefCoding& c, const Packed& f, bool encode) {
  return std::string("Vorel") + c.name + (encode ? "From" : "To") + f.token[c.alpha ? 1 : 0] +
         (encode ? "Encode" : "Decode");
}

void StorePixel(const Packed& f, unsigned char* p, const Px& v) {
  p[f.r] = static_cast<uint8_t>(v.r);
  p[f.g] = static_cast<uint8_t>(v.g);
  p[f.b] = static_cast<uint8_t>(v.b);
  if (f.a >= 0) p[f.a] = static_cast<uint8_t>(v.a);
}
Px LoadPixel(const Packed& f, const unsigned char* p) {
  return {f.a >= 0 ? p[f.a] : 0, p[f.r], p[f.g], p[f.b]};
}

void Store(const Packed& f, GuardedImage& image, const Image& img) {
  for (size_t y = 0; y < img.size(); ++y) {
    for (size_t x = 0; x < img[y].size(); ++x) StorePixel(f, image.Row(static_cast<int32_t>(y)) + x * f.bytes, img[y][x]);
  }
}
Image Load(const Packed& f, const GuardedImage& image, int32_t width) {
  Image img(static_cast<size_t>(image.height()));
  for (int32_t y = 0; y < image.height(); ++y) {
    for (int32_t x = 0; x < width; ++x) img[static_cast<size_t>(y)].push_back(LoadPixel(f, image.Row(y) + x * f.bytes));
  }
  return img;
}

// Images that mix smooth rows (coded), noise (raw) and flat rows.
Image RandomImage(int32_t width, int32_t height, uint32_t seed) {
  std::mt19937 rng(seed);
  Image img(static_cast<size_t>(height));
  for (auto& row : img) {
    const int mode = static_cast<int>(rng() % 3);
    Px v{static_cast<int>(rng() & 255), static_cast<int>(rng() & 255), static_cast<int>(rng() & 255),
         static_cast<int>(rng() & 255)};
    for (int32_t x = 0; x < width; ++x) {
      if (mode == 0) {
        const auto step = [&](int s) { return (s + static_cast<int>(rng() % 7) - 3) & 255; };
        v = {step(v.a), step(v.r), step(v.g), step(v.b)};
      } else if (mode == 1) {
        v = {static_cast<int>(rng() & 255), static_cast<int>(rng() & 255), static_cast<int>(rng() & 255),
             static_cast<int>(rng() & 255)};
      }
      row.push_back(v);
    }
  }
  return img;
}

struct Encoded {
  CodecStatus status;
  Cursor end;
  std::vector<uint8_t> coded;
};

Encoded EncodeWith(const std::string& name, const GuardedImage& image, int32_t width, Cursor start,
                   size_t codedBytes, uint8_t fill = 0) {
  const vorel::RoutineEntry* e = RoutineNamed(name);
  EXPECT_NE(e, nullptr) << name;
  Encoded out{7, start, std::vector<uint8_t>(codedBytes, fill)};
  if (e == nullptr) return out;
  Args a;
  a.width = width;
  a.height = image.height();
  a.rowBytes = image.rowBytes();
  a.baseAddr = const_cast<unsigned char*>(image.base());
  a.codedBuffer = out.coded.data();
  out.status = CallRoutine(*e, a, out.end);
  return out;
}

// ---------------------------------------------------------------------------
// Worked rows.

TEST(Rgb8Rows, WorkedInterlacedRows) {
  const Image img = {{{0, 130, 131, 129}, {0, 130, 131, 129}}, {{0, 131, 131, 129}, {0, 131, 132, 130}}};
  const std::string row0 = "0" "0011" "100" "11011" "000" "0" "0";
  const std::string row1 = "0" "0010" "111" "0" "000" "100" "0";
  for (const Packed& f : kPacked) {
    GuardedImage image(2, 2 * f.bytes);
    Store(f, image, img);
    // One row, then both.
    GuardedImage one(1, 2 * f.bytes);
    Store(f, one, {img[0]});
    const Encoded e1 = EncodeWith(RoutineName(kRGBi, f, true), one, 2, {0, 0}, 64);
    EXPECT_EQ(e1.status, 0);
    EXPECT_EQ(e1.end, (Cursor{0, 18})) << f.token[0];
    EXPECT_EQ(BitString(e1.coded.data(), 0, 32), Padded(row0, 32)) << f.token[0];
    const Encoded e2 = EncodeWith(RoutineName(kRGBi, f, true), image, 2, {0, 0}, 64);
    EXPECT_EQ(e2.status, 0);
    EXPECT_EQ(e2.end, (Cursor{1, 2})) << f.token[0];
    EXPECT_EQ(BitString(e2.coded.data(), 0, 64), Padded(row0 + row1, 64)) << f.token[0];
  }
}

TEST(Rgb8Rows, WorkedProgressiveRows) {
  const Image img = {{{0, 130, 131, 129}, {0, 130, 131, 129}}, {{0, 131, 131, 129}, {0, 131, 132, 130}}};
  const std::string row0 = "0" "0100" "01" "110" "000" "00" "00";
  const std::string row1 = "0" "001" "111" "00" "001" "00" "00";
  for (const Packed& f : kPacked) {
    GuardedImage image(2, 2 * f.bytes);
    Store(f, image, img);
    const Encoded e = EncodeWith(RoutineName(kRGBp, f, true), image, 2, {0, 0}, 64);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.end, (Cursor{1, 1})) << f.token[0];
    EXPECT_EQ(BitString(e.coded.data(), 0, 64), Padded(row0 + row1, 64)) << f.token[0];
  }
}

TEST(Rgb8Rows, WorkedAlphaRowWithASixteenBitAlphaCode) {
  const Image img = {{{255, 130, 131, 129}, {255, 130, 131, 129}}};
  const std::string row = "0" "1100010001011010" "0011" "100" "11011" "0" "000" "0" "0";
  for (const Packed& f : kPacked) {
    if (f.a < 0) continue;
    GuardedImage image(1, 2 * f.bytes);
    Store(f, image, img);
    const Encoded e = EncodeWith(RoutineName(kRGBAi, f, true), image, 2, {0, 0}, 64);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.end, (Cursor{1, 3})) << f.token[1];
    EXPECT_EQ(BitString(e.coded.data(), 0, 64), Padded(row, 64)) << f.token[1];
  }
}

// The planar prediction is used unclamped: -128 and 382 are predictions.
TEST(Rgb8Rows, ProgressivePredictionsOutsideTheSampleRange) {
  struct Case {
    int ul, u, l, v;  // above-left, above, left, the sample
    int residual;
  };
  const Case cases[] = {{255, 0, 0, 0, 128}, {0, 255, 255, 255, 129}, {0, 0, 0, 0, 0}, {10, 20, 30, 32, 0}, {10, 20, 30, 26, 250}};
  for (const Case& k : cases) {
    const auto grey = [](int s) { return Px{s, s, s, s}; };
    const Image img = {{grey(k.ul), grey(k.u)}, {grey(k.l), grey(k.v)}};
    const RefFrame ref = RefEncode(img, kRGBAp, Rule::kWords);
    GuardedImage image(2, 8);
    Store(kPacked[2], image, img);
    const Encoded e = EncodeWith("VorelRGBA8bfpFromARGBEncode", image, 2, {0, 0}, 256);
    ASSERT_EQ(e.status, 0);
    EXPECT_EQ(BitString(e.coded.data(), 0, static_cast<int64_t>(ref.bits.size())), ref.bits);
    // The second pixel of row 1: alpha, R, G - R, B - G.
    vorel::test::StreamReader in(e.coded.data(), e.coded.size());
    const auto rows = vorel::test::ReadStreamRows(in, vorel::kRGBA8bfpCodes, {0, 1, 0, 0}, 8, 2, 8);
    ASSERT_FALSE(rows[1].raw) << k.residual;
    EXPECT_EQ(rows[1].values[4], static_cast<uint32_t>(k.residual));
    EXPECT_EQ(rows[1].values[5], static_cast<uint32_t>(k.residual));
    EXPECT_EQ(rows[1].values[6], 0u);
    EXPECT_EQ(rows[1].values[7], 0u);
  }
}

// ---------------------------------------------------------------------------
// Frames against the reference coder.

// A frame that ends on a word boundary ends with a zero word; a start
// bitPos of 32 or more starts in a later word.
TEST(Rgb8Rows, EndOnAWordBoundaryAndLargeStartBits) {
  const Image img = {{{0, 1, 200, 7}}};  // long codes: a raw row of 25 bits
  GuardedImage image(1, 3);
  Store(kPacked[0], image, img);
  const RefFrame ref = RefEncode(img, kRGBi, Rule::kWords, 7);
  std::string raw = "1";
  raw += Bits8(1) + Bits8(200) + Bits8(7);
  ASSERT_EQ(ref.bits, raw);
  for (const uint32_t startBit : {7u, 39u, 103u}) {
    const Encoded e = EncodeWith("VorelRGB8bfiFromRGBEncode", image, 1, {2, startBit}, 64, 0xFF);
    ASSERT_EQ(e.status, 0);
    // The end word's index counts from the start of the buffer.
    const int32_t endWord = 2 + static_cast<int32_t>(startBit / 32) + 1;
    EXPECT_EQ(e.end, (Cursor{2 + endWord, 0})) << startBit;
    const int64_t at = 64 + static_cast<int64_t>(startBit);
    EXPECT_EQ(BitString(e.coded.data(), at - 7, 7), "1111111");
    EXPECT_EQ(BitString(e.coded.data(), at, 25), ref.bits);
    EXPECT_EQ(BitString(e.coded.data(), 32 * endWord, 32), std::string(32, '0')) << startBit;
    EXPECT_EQ(BitString(e.coded.data(), 32 * endWord + 32, 8), "11111111") << startBit;
  }
}

// A one-pixel-wide image built so that, under the word threshold, the coded
// attempt of its last row passes the bound although its raw row would fit:
// the encoder codes the frame again with the bit rule, and it fits.
TEST(Rgb8Rows, CraftedImageEncodesThroughTheBitRule) {
  // Rows of the longest codes (raw, 25 bits) except where a row starts at
  // most 5 bits into a word: there a coded row that ends on the word's last
  // bit, longer than the raw row. The last row has the longest codes.
  // Residuals from the row above: R 109 (15 bits), then G - R of 9 to 14
  // bits, B - G 0 (1 bit).
  const int kChromaOfLength[17] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 10, 14, 17, 22, 27, 0, 45};
  const int height = 64;
  Image img;
  Px above{0, 128, 128, 128};
  int64_t pos = 0;
  for (int y = 0; y < height; ++y) {
    const int offset = static_cast<int>(pos % 32);
    const bool fill = y < height - 1 && offset <= 5;
    const std::array<int, 3> e = fill ? std::array<int, 3>{109, kChromaOfLength[30 - offset - 16], 0}
                                      : std::array<int, 3>{109, 45, 45};
    const Px v{0, (above.r + e[0]) & 255, (above.g + e[0] + e[1]) & 255, (above.b + e[0] + e[1] + e[2]) & 255};
    img.push_back({v});
    above = v;
    pos += fill ? 31 - offset : 25;
  }
  const RefFrame words = RefEncode(img, kRGBi, Rule::kWords);
  ASSERT_TRUE(words.boundPassed) << "the image must defeat the word threshold";
  const RefFrame bits = RefEncode(img, kRGBi, Rule::kBits);
  ASSERT_FALSE(bits.boundPassed);
  const size_t bound = static_cast<size_t>(Bound(false, 1, height));
  for (const Packed& f : kPacked) {
    GuardedImage image(height, f.bytes);
    Store(f, image, img);
    // Exactly the bound: any store past it is a heap overflow.
    const Encoded e = EncodeWith(RoutineName(kRGBi, f, true), image, 1, {0, 0}, bound);
    EXPECT_EQ(e.status, 0) << f.token[0];
    EXPECT_EQ(BitString(e.coded.data(), 0, static_cast<int64_t>(bits.bits.size())), bits.bits) << f.token[0];
    const int64_t endBit = static_cast<int64_t>(bits.bits.size());
    EXPECT_EQ(e.end, (Cursor{static_cast<int32_t>(endBit / 32), static_cast<uint32_t>(endBit % 32)}));
    // And it decodes.
    GuardedImage out(height, f.bytes);
    Cursor c{0, 0};
    Args a;
    a.width = 1;
    a.height = height;
    a.rowBytes = f.bytes;
    a.baseAddr = out.base();
    a.codedBuffer = const_cast<uint8_t*>(e.coded.data());
    EXPECT_EQ(CallRoutine(*RoutineNamed(RoutineName(kRGBi, f, false)), a, c), 0);
    EXPECT_EQ(c, e.end);
    for (int y = 0; y < height; ++y) {
      const Px got = LoadPixel(f, out.Row(y));
      EXPECT_EQ((Px{0, got.r, got.g, got.b}), (Px{0, img[y][0].r, img[y][0].g, img[y][0].b})) << y;
    }
  }
}

// ---------------------------------------------------------------------------
// Sizes.

// A bound that does not fit 32 bits is the size query's answer modulo 2^32,
// and the routines keep to that answer (what they do there is a row of the
// registry-wide table, tests/test_size_limits.cpp): 40000 x 40000 pixels,
// 3 x 1.6e9 bytes and more.
TEST(Rgb8Sizes, RoutinesKeepToTheWrappedAnswerOfABoundBeyond32Bits) {
  const int32_t width = 40000, height = 40000;
  const uint64_t w = width, h = height;
  struct Row {
    const char* name;
    int32_t codingIndex;
    uint64_t exact;  // ((h + 7) >> 3) + 3 (or 4) x w x h + 6 (or 8) x w + 4
  };
  const Row rows[] = {{"VorelRGB8bfiFromRGBEncode", 1, ((h + 7) >> 3) + 3 * w * h + 6 * w + 4},
                      {"VorelRGBA8bfpFromARGBEncode", 2, ((h + 7) >> 3) + 4 * w * h + 8 * w + 4},
                      {"VorelRGB8bfiToRGBDecode", 1, ((h + 7) >> 3) + 3 * w * h + 6 * w + 4},
                      {"VorelRGBA8bfpToARGBDecode", 2, ((h + 7) >> 3) + 4 * w * h + 8 * w + 4}};
  for (const Row& r : rows) {
    const uint32_t answer = VorelRGBA8bfCodingBufferSize(r.codingIndex, width, height);
    EXPECT_EQ(answer, static_cast<uint32_t>(r.exact)) << r.name;
    EXPECT_EQ(RoutineNamed(r.name)->codedBound(width, height), int64_t{answer}) << r.name;
  }
}

// ---------------------------------------------------------------------------
// Decoders: statuses and cursors.

struct Decoded {
  CodecStatus status;
  Cursor end;
};

Decoded DecodeWith(const std::string& name, GuardedImage& out, int32_t width, const void* coded, Cursor start,
                   int32_t alphaFill = 1) {
  const vorel::RoutineEntry* e = RoutineNamed(name);
  EXPECT_NE(e, nullptr) << name;
  std::vector<uint8_t> rowBuffer(4 * static_cast<size_t>(width) + 12);
  Args a;
  a.width = width;
  a.height = out.height();
  a.rowBytes = out.rowBytes();
  a.baseAddr = out.base();
  a.codedBuffer = const_cast<void*>(coded);
  a.rowBuffer = rowBuffer.data();
  a.alphaFill = alphaFill;
  Decoded d{7, start};
  if (e != nullptr) d.status = CallRoutine(*e, a, d.end);
  return d;
}

TEST(Rgb8Decode, AllZeroBodyIsFlatGrey) {
  struct Case {
    const char* name;
    Cursor end;
  };
  const Case cases[] = {{"VorelRGB8bfiTo_RGBDecode", {0, 22}}, {"VorelRGBA8bfiToARGBDecode", {0, 26}},
                        {"VorelRGB8bfpTo_RGBDecode", {0, 30}}, {"VorelRGBA8bfpToARGBDecode", {1, 6}}};
  for (const Case& k : cases) {
    const std::vector<uint8_t> coded(64, 0);
    GuardedImage out(2, 8);
    const Decoded d = DecodeWith(k.name, out, 2, coded.data(), {0, 0});
    EXPECT_EQ(d.status, 0) << k.name;
    EXPECT_EQ(d.end.wordPos * 32 + static_cast<int32_t>(d.end.bitPos), k.end.wordPos * 32 + static_cast<int32_t>(k.end.bitPos))
        << k.name;
    const bool alpha = std::string(k.name).find("RGBA8") != std::string::npos;
    const std::vector<uint8_t> want = {static_cast<uint8_t>(alpha ? 128 : 255), 128, 128, 128};
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        EXPECT_EQ(std::vector<uint8_t>(out.Row(y) + 4 * x, out.Row(y) + 4 * x + 4), want) << k.name;
      }
    }
  }
}

// Rows of one coded pixel of long codes run past the read limit. Bits past
// the bound read as zero, so the row that passes it ends where its codes end
// in zero bits: interlaced zero residuals take 1 bit in column 0 and 3 in
// column 1, progressive ones 2 and 3.
TEST(Rgb8Decode, ReadLimitAfterTheRowThatPassesIt) {
  struct Case {
    bool alpha;
    Cursor start;
    int rowsStored;
    Cursor end[2];  // interlaced, progressive
  };
  const Case cases[] = {
      // Bound 35: row 4 ends at bit 0 of word 8, all read inside the bound.
      {false, {0, 16}, 5, {{8, 0}, {8, 0}}},
      // Row 5 starts at bit 31 of word 7: its flag is the last bit read;
      // then R, G - R, B - G of zero bits.
      {false, {0, 15}, 6, {{8, 5}, {8, 7}}},
      // Bound 45: row 5 reads 32 bits (flag, A, R) before the bound, then
      // two zero codes of column 0.
      {true, {0, 0}, 6, {{11, 2}, {11, 4}}},
  };
  for (const Case& k : cases) {
    for (const bool progressive : {false, true}) {
      const vorel::CodeSet256& set = progressive ? vorel::kRGBA8bfpCodes : vorel::kRGBA8bfiCodes;
      // A and the differences 16-bit codes, R a 15-bit code.
      const int red = progressive ? 84 : 109;
      ASSERT_EQ(vorel::test::CodeWord(set, static_cast<size_t>(red), 1) >> 24, 15u);
      ASSERT_EQ(vorel::test::CodeWord(set, 45, 0) >> 24, 16u);
      StreamBuilder sb(256, k.start.wordPos, k.start.bitPos);
      for (int y = 0; y < 8; ++y) {
        sb.Bits(0, 1);
        if (k.alpha) sb.Code(set, 0, 45);
        sb.Code(set, 1, static_cast<uint32_t>(red)).Code(set, 0, 45).Code(set, 0, 45);
      }
      const std::vector<uint8_t> coded = sb.Finish();
      const std::string name = std::string("Vorel") + (k.alpha ? "RGBA8bf" : "RGB8bf") + (progressive ? "p" : "i") +
                               "ToRGBDecode";
      GuardedImage out(8, 3, 0, 0xA5);
      const Decoded d = DecodeWith(name, out, 1, coded.data(), k.start);
      EXPECT_EQ(d.status, kVorelReadBoundExceeded) << name;
      EXPECT_EQ(d.end, k.end[progressive ? 1 : 0]) << name;
      for (int y = 0; y < 8; ++y) {
        const bool untouched = out.Row(y)[0] == 0xA5 && out.Row(y)[1] == 0xA5 && out.Row(y)[2] == 0xA5;
        EXPECT_EQ(untouched, y >= k.rowsStored) << name << " row " << y;
      }
    }
  }
}

// The bound limits what is loaded too: bytes past it read as zero. Rows of
// flag 0 and all-zero codes decode from an exactly sized buffer.
TEST(Rgb8Decode, NothingIsLoadedPastTheBound) {
  for (const char* name : {"VorelRGB8bfiToRGBDecode", "VorelRGB8bfpToRGBDecode", "VorelRGBA8bfiToRGBDecode",
                           "VorelRGBA8bfpToRGBDecode"}) {
    const bool alpha = std::string(name).find("RGBA8") != std::string::npos;
    for (int32_t width : {1, 2, 5, 9}) {
      const int32_t height = 3;
      const size_t bound = static_cast<size_t>(Bound(alpha, width, height));
      // Random bits end exactly at the bound.
      const std::vector<uint8_t> coded = vorel::test::RandomBytes(4 + bound, static_cast<uint32_t>(width));
      GuardedImage out(height, 3 * width);
      const Decoded d = DecodeWith(name, out, width, coded.data(), {1, 0});
      EXPECT_TRUE(d.status == 0 || d.status == kVorelReadBoundExceeded) << name;
      EXPECT_TRUE(out.OnlyRowsWritten(static_cast<size_t>(3 * width))) << name;
    }
  }
}

// Argument faults leave everything untouched; warnings come after the frame.
TEST(Rgb8Decode, StatusesOfTheChecks) {
  const Image img = RandomImage(6, 3, 77);
  GuardedImage src(3, 24);
  Store(kPacked[2], src, img);
  const Encoded enc = EncodeWith("VorelRGBA8bfpFromARGBEncode", src, 6, {0, 0}, 256);
  ASSERT_EQ(enc.status, 0);
  struct Case {
    const char* what;
    int32_t width, height, rowBytes;
    size_t basePhase;
    bool nullBase, nullRowBuffer, misalignedCoded;
    CodecStatus status;
  };
  const Case cases[] = {
      {"width 0", 0, 3, 24, 0, false, false, false, kVorelBadWidth},
      {"height 0", 6, 0, 24, 0, false, false, false, kVorelBadHeight},
      {"short stride", 6, 3, 23, 0, false, false, false, kVorelBadRowBytes},
      {"null base", 6, 3, 24, 0, true, false, false, kVorelNullBaseAddr},
      {"null row buffer", 6, 3, 24, 0, false, true, false, kVorelNullRowBuffer},
      {"base off by 1", 6, 3, 24, 1, false, false, false, kVorelMisalignedBaseAddr},
      {"base off by 2", 6, 3, 24, 2, false, false, false, kVorelMisalignedBaseAddr},
      {"stride 26", 6, 3, 26, 0, false, false, false, kVorelMisalignedRowBytes},
      {"stride -26", 6, 3, -26, 0, false, false, false, kVorelMisalignedRowBytes},
      {"coded off by 2", 6, 3, 24, 0, false, false, true, kVorelMisalignedCodedBuffer},
  };
  for (const Case& k : cases) {
    GuardedImage out(3, k.rowBytes, k.basePhase);
    std::vector<uint8_t> rowBuffer(64, 0x33);
    std::vector<uint8_t> shifted(enc.coded.size() + 2, 0);
    std::memcpy(shifted.data() + 2, enc.coded.data(), enc.coded.size());
    Cursor c{0, 0};
    Args a;
    a.width = k.width;
    a.height = k.height;
    a.rowBytes = k.rowBytes;
    a.baseAddr = k.nullBase ? nullptr : out.base();
    a.codedBuffer = k.misalignedCoded ? shifted.data() + 2 : const_cast<uint8_t*>(enc.coded.data());
    a.rowBuffer = k.nullRowBuffer ? nullptr : rowBuffer.data();
    EXPECT_EQ(CallRoutine(*RoutineNamed("VorelRGBA8bfpToARGBDecode"), a, c), k.status) << k.what;
    if (k.status <= 15) {
      EXPECT_EQ(c, (Cursor{0, 0})) << k.what;
      EXPECT_TRUE(out.OnlyRowsWritten(0)) << k.what;
    } else {
      EXPECT_EQ(c, enc.end) << k.what;
      EXPECT_EQ(Load(kPacked[2], out, 6), img) << k.what;
    }
  }
}

}  // namespace
