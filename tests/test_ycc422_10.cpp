// Worked frames of the 10-bit Y'CbCr 4:2:2 family ("Tul6") through its
// exported functions: the code tables, start values and raw-row threshold
// of the interlaced rows, the progressive predictors on hand-made frames,
// the "v210", "v216" and "Y216" words and the "V416" alpha, the worked
// values of the per-pixel layouts (colour, chroma, luma, alpha), a frame
// that passes the read bound, the decoder's vector choice on whole frames,
// the verify-decoder's refusals, the SSE2 "v210" writer against the scalar
// one, and round trips. What every family's entry points share (the sizes
// and the header cases among them) is in test_entry.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "families/ycbcr10_422/formats.h"
#include "families/ycbcr10_422/routines.h"
#include "families/ycbcr10_422/sources.h"
#include "support/buffers.h"
#include "support/code_words.h"
#include "support/entry_frames.h"
#include "support/images.h"
#include "support/routines.h"
#include "support/stream.h"
#include "tables/code_sets.h"
#include "families/ycbcr10_422/vector.h"

namespace {

namespace cf = vorel::cf;
using vorel::CodingBytes;
using vorel::Cursor;
using vorel::Fcc;
using vorel::test::CodingTag;
using vorel::test::FormatText;
using vorel::test::GuardedImage;
using vorel::test::PlacedBuffer;
using vorel::test::PutHeader;
using vorel::test::StreamBuilder;
using vorel::test::StreamReader;

const PixelFormat kv210 = Fcc("v210"), kv216 = Fcc("v216"), kY216 = Fcc("Y216"), kV416 = Fcc("V416");
// codingFlags
constexpr uint32_t kKeepAlpha = VOREL_CODING_KEEP_ALPHA, kInterlaced = VOREL_CODING_INTERLACED;
// decodeFlags
constexpr uint32_t kVec = VOREL_DECODE_VECTOR_ALLOWED, kSse = VOREL_DECODE_SSE_AVAILABLE;

const vorel::CodeSet1024& kInterlacedCodes = vorel::kYCbCrA10bv4224iCodes;
const vorel::CodeSet1024& kProgressiveCodes = vorel::kYCbCrA10bv4224pCodes;
constexpr int kLuma = 0, kChroma = 1;  // columns of both sets

// The codingIndex of CodingBufferSize.
int32_t IndexOf(bool alpha, bool interlaced) { return (alpha ? 0 : 1) + (interlaced ? 0 : 2); }

// A pixel pair's samples, 10-bit codes.
struct Pair {
  uint32_t y0, cb, y1, cr, a0, a1;
};
using PairRow = std::vector<Pair>;
constexpr Pair kStart{502, 512, 502, 512, 502, 502};  // every sample at its start value

int32_t PairsOf(int32_t width) { return (width + 1) / 2; }

// A raw pair's samples in the coding's order, 10 bits each: [A0,] Y0, Cb,
// [A1,] Y1, Cr.
void PutRawPair(StreamBuilder& b, const Pair& p, bool alpha) {
  if (alpha) b.Bits(p.a0, 10);
  b.Bits(p.y0, 10).Bits(p.cb, 10);
  if (alpha) b.Bits(p.a1, 10);
  b.Bits(p.y1, 10).Bits(p.cr, 10);
}

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
uint32_t Get16(const uint8_t* p) { return p[0] | uint32_t{p[1]} << 8; }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// "v216" (shift 6) and "Y216" (shift 4): per pair the 16-bit words Cb, Y0,
// Cr, Y1, each sample shifted up and `low` in the bits below it.
std::vector<uint8_t> PairWords(const PairRow& row, int shift, uint32_t low = 0) {
  std::vector<uint8_t> b(8 * row.size());
  for (size_t k = 0; k < row.size(); ++k) {
    const uint32_t s[4] = {row[k].cb, row[k].y0, row[k].cr, row[k].y1};
    for (int i = 0; i < 4; ++i) Put16(&b[8 * k + 2 * static_cast<size_t>(i)], s[i] << shift | low);
  }
  return b;
}

// "v210": the samples Cb, Y0, Cr, Y1 of every pair in turn, three to a word
// (bits 0, 10 and 20), the row cut after the word of its last sample; `top`
// goes into bits 30 and 31 of every word and `spare` into the fields of the
// last word that no sample fills.
std::vector<uint8_t> V210Row(const PairRow& row, uint32_t top = 0, uint32_t spare = 0) {
  const size_t samples = 4 * row.size(), words = (samples + 2) / 3;
  std::vector<uint32_t> w(words, top << 30);
  for (size_t k = 0; k < row.size(); ++k) {
    const uint32_t s[4] = {row[k].cb, row[k].y0, row[k].cr, row[k].y1};
    for (size_t i = 0; i < 4; ++i) w[(4 * k + i) / 3] |= s[i] << (10 * ((4 * k + i) % 3));
  }
  for (size_t f = samples; f < 3 * words; ++f) w[words - 1] |= (spare & 1023u) << (10 * (f % 3));
  std::vector<uint8_t> b(4 * words);
  for (size_t i = 0; i < words; ++i) Put32(&b[4 * i], w[i]);
  return b;
}

// "V416": per pixel the 16-bit words Cr, Cb, Y, A, samples shifted up by 6
// with `low` below; both pixels of a pair take its chroma.
std::vector<uint8_t> V416Row(const PairRow& row, int32_t width, uint32_t low = 0) {
  std::vector<uint8_t> b(8 * static_cast<size_t>(width));
  for (int32_t x = 0; x < width; ++x) {
    const Pair& p = row[static_cast<size_t>(x / 2)];
    const uint32_t s[4] = {p.cr, p.cb, x % 2 ? p.y1 : p.y0, x % 2 ? p.a1 : p.a0};
    for (int i = 0; i < 4; ++i) Put16(&b[8 * static_cast<size_t>(x) + 2 * static_cast<size_t>(i)], s[i] << 6 | low);
  }
  return b;
}

// The stored rows of `format` for these pairs.
std::vector<uint8_t> StoredRow(PixelFormat format, const PairRow& row, int32_t width) {
  if (format == kv210) return V210Row(row);
  if (format == kV416) return V416Row(row, width);
  return PairWords(row, format == kY216 ? 4 : 6);
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& rows) {
  std::vector<uint8_t> v;
  for (const auto& r : rows) v.insert(v.end(), r.begin(), r.end());
  return v;
}

// A frame coded through the family's encoder from `start` into a buffer of
// exactly the words before the rows and the coding's bound, with guards
// around it that the encoder must leave alone.
using Frame = vorel::test::EntryFrame;
using vorel::test::EntryFrameBytes;
Frame EncodeFrame(PixelFormat format, uint32_t flags, int32_t width, const GuardedImage& image, Cursor start = {},
                  bool universal = false) {
  const bool alpha = format == kV416 && (flags & kKeepAlpha) != 0;
  const uint32_t bound =
      VorelYCbCrA10bv4224CodingBufferSize(IndexOf(alpha, (flags & kInterlaced) != 0), width, image.height());
  return vorel::test::EncodeEntryFrame(bound, start, [&](int32_t* wordPos, uint32_t* bitPos, void* coded) {
    return universal ? VorelAnyEncode(format, flags, width, image.height(), image.rowBytes(), image.base(), wordPos,
                                      bitPos, coded)
                     : VorelYCbCrA10bv4224Encode(format, flags, width, image.height(), image.rowBytes(),
                                                 image.base(), 1, wordPos, bitPos, coded);
  });
}

// A frame decoded from word 0 through the family's decoder into `out`, with
// a row buffer of the family's size: the status and the end cursor.
using Decoded = vorel::test::EntryDecoded;
Decoded DecodeInto(PixelFormat format, uint32_t flags, int32_t width, const Frame& f, GuardedImage& out) {
  return vorel::test::DecodeEntryFrame(
      f, VorelYCbCrA10bv4224ImageBufferSize(flags, width), Cursor{0, 0},
      [&](int32_t* wordPos, uint32_t* bitPos, const void* coded, void* rowBuffer) {
        return VorelYCbCrA10bv4224Decode(format, width, out.height(), out.rowBytes(), out.base(), 0, wordPos,
                                         bitPos, coded, 0, rowBuffer);
      });
}

// An image of these rows of pairs in `format`, at `rowBytes` (whose
// padding holds junk).
void FillImage(GuardedImage& image, PixelFormat format, const std::vector<PairRow>& rows, int32_t width) {
  const size_t stride = static_cast<size_t>(std::abs(image.rowBytes()));
  const std::vector<uint8_t> junk = vorel::test::RandomBytes(stride * rows.size(), static_cast<uint32_t>(width));
  image.Fill(junk, stride);
  std::vector<std::vector<uint8_t>> stored;
  for (const PairRow& r : rows) stored.push_back(StoredRow(format, r, width));
  image.Fill(Joined(stored), stored.front().size());
}

size_t RowBytesOf(PixelFormat format, int32_t width) {
  return static_cast<size_t>(vorel::StoredRowBytes(format, width));
}

// ---------------------------------------------------------------------------
// Code tables.

TEST(Ycc422x10Tables, QuotedCodesAndLengths) {
  struct Case {
    const vorel::CodeSet1024* set;
    int column;
    uint32_t residual;
    uint32_t length;
    const char* code;  // nullptr: the length alone
  };
  const vorel::CodeSet1024* i = &kInterlacedCodes;
  const vorel::CodeSet1024* p = &kProgressiveCodes;
  const Case cases[] = {
      {i, kLuma, 0, 3, "000"},          {i, kLuma, 1, 5, "00100"},        {i, kLuma, 2, 5, "00101"},
      {i, kLuma, 3, 5, "00110"},        {i, kLuma, 4, 6, "001110"},       {i, kLuma, 1021, 5, "11101"},
      {i, kLuma, 1022, 5, "11110"},     {i, kLuma, 1023, 5, "11111"},     {i, kChroma, 0, 2, "00"},
      {i, kChroma, 1, 4, "0100"},       {i, kChroma, 2, 4, "0101"},       {i, kChroma, 3, 4, "0110"},
      {i, kChroma, 4, 5, "01110"},      {i, kChroma, 1023, 3, "111"},     {i, kLuma, 51, 9, nullptr},
      {i, kLuma, 52, 10, nullptr},      {i, kLuma, 78, 10, nullptr},      {i, kLuma, 79, 11, nullptr},
      {i, kLuma, 106, 12, nullptr},     {i, kLuma, 351, 16, nullptr},     {i, kLuma, 678, 16, nullptr},
      {i, kLuma, 679, 15, nullptr},     {i, kChroma, 20, 10, nullptr},    {i, kChroma, 34, 12, nullptr},
      {i, kChroma, 99, 16, nullptr},    {i, kChroma, 928, 16, nullptr},   {p, kLuma, 0, 4, "0000"},
      {p, kLuma, 1, 5, "00010"},        {p, kLuma, 6, 5, "00111"},        {p, kLuma, 7, 6, "010000"},
      {p, kLuma, 1019, 5, "11011"},     {p, kLuma, 1023, 5, "11111"},     {p, kChroma, 0, 2, "00"},
      {p, kChroma, 1, 3, "010"},        {p, kChroma, 2, 3, "011"},        {p, kChroma, 3, 4, "1000"},
      {p, kChroma, 4, 5, "10010"},      {p, kChroma, 5, 6, "100110"},     {p, kChroma, 1021, 4, "1100"},
      {p, kChroma, 1022, 4, "1101"},    {p, kChroma, 1023, 3, "111"},     {p, kLuma, 512, 16, nullptr},
      {p, kChroma, 512, 16, nullptr},
  };
  for (const Case& c : cases) {
    const uint32_t e = vorel::test::CodeWord(*c.set, c.residual, static_cast<size_t>(c.column));
    const std::string label = std::string(c.set == i ? "interlaced" : "progressive") + " column " +
                              std::to_string(c.column) + " residual " + std::to_string(c.residual);
    EXPECT_EQ(e >> 24, c.length) << label;
    if (c.code == nullptr) continue;
    std::string bits;
    for (uint32_t b = 0; b < (e >> 24); ++b) bits += ((e >> (15 - b)) & 1) ? '1' : '0';
    EXPECT_EQ(bits, c.code) << label;
  }
  EXPECT_EQ(kInterlacedCodes.subtables, 24);
  EXPECT_EQ(kProgressiveCodes.subtables, 21);
}

// ---------------------------------------------------------------------------
// Start values and the raw-row threshold.

using Encoder = CodecStatus (*)(int32_t, int32_t, int32_t, const void*, int32_t*, uint32_t*, void*);

// One row of width 2 whose samples are the start values: the flag and
// residual 0 everywhere (interlaced 0, 000, 00, 000, 00; progressive codes
// of 0 are 0000 for luma). The entry point from (0, 0) and the routine from
// (5, 0) store one zero word after the header and end on (10, bits); the
// decoder from (0, 0) gives the pixels back and ends there too.
TEST(Ycc422x10Rows, StartValuesRowFromCursorFive) {
  struct Case {
    uint32_t flags;
    PixelFormat format;
    Encoder routine;
    CodingFormat coding;
    uint32_t bits;
  };
  const Case cases[] = {
      {kInterlaced, kv216, VorelYCbCr10bv422iFromv216Encode, cf::kYCbCr10bv422i, 11},
      {0, kv216, VorelYCbCr10bv422pFromv216Encode, cf::kYCbCr10bv422p, 13},
      {kInterlaced | kKeepAlpha, kV416, VorelYCbCrA10bv4224iFromAV416Encode, cf::kYCbCrA10bv4224i, 15},
      {kKeepAlpha, kV416, VorelYCbCrA10bv4224pFromAV416Encode, cf::kYCbCrA10bv4224p, 17},
  };
  for (const Case& k : cases) {
    const std::string label = CodingTag(k.coding);
    const size_t used = RowBytesOf(k.format, 2);
    GuardedImage image(1, static_cast<int32_t>(used));
    image.Fill(StoredRow(k.format, {kStart}, 2), used);
    const Frame f = EncodeFrame(k.format, k.flags, 2, image);
    ASSERT_EQ(f.status, 0) << label;
    EXPECT_TRUE(f.guards) << label;
    EXPECT_EQ(f.end, (Cursor{10, k.bits})) << label;
    std::vector<uint8_t> want(f.bytes.size(), 0xC5);
    PutHeader(want.data(), k.coding);
    std::fill(want.begin() + 20, want.begin() + 24, 0);
    EXPECT_EQ(f.bytes, want) << label;

    PlacedBuffer direct(f.bytes.size(), 0, 0xC5);
    Cursor c{5, 0};
    ASSERT_EQ(k.routine(2, 1, static_cast<int32_t>(used), image.base(), &c.wordPos, &c.bitPos, direct.data()), 0)
        << label;
    EXPECT_EQ(c, (Cursor{10, k.bits})) << label;
    std::fill(want.begin(), want.begin() + 20, 0xC5);
    EXPECT_EQ(direct.bytes(), want) << label;

    const PlacedBuffer coded(f.bytes, 0);
    GuardedImage out(1, static_cast<int32_t>(used));
    PlacedBuffer rowBuffer(VorelYCbCrA10bv4224ImageBufferSize(k.flags, 2), 0, 0x33);
    Cursor d{0, 0};
    EXPECT_EQ(VorelYCbCrA10bv4224Decode(k.format, 2, 1, static_cast<int32_t>(used), out.base(), 0, &d.wordPos,
                                        &d.bitPos, coded.data(), 0, rowBuffer.data()),
              0)
        << label;
    EXPECT_EQ(d, f.end) << label;
    EXPECT_EQ(out.Packed(used), image.Packed(used)) << label;
  }
}

// A picture whose every sample is its start value codes every pair in 10
// bits (3 + 2 + 3 + 2), 14 with alpha (2 + 3 + 2 + 2 + 3 + 2); the
// progressive rows below the first predict the same values and cost 12 and
// 16 bits a pair. Every bit of the rows is 0, and odd widths stay coded.
TEST(Ycc422x10Rows, ConstantPictureCostsAFewBitsAPair) {
  struct Case {
    uint32_t flags;
    PixelFormat format;
    uint32_t firstRowBits, laterRowBits;  // a pair
  };
  const Case cases[] = {{kInterlaced, kv216, 10, 10},
                        {kInterlaced | kKeepAlpha, kV416, 14, 14},
                        {0, kv216, 12, 12},
                        {kKeepAlpha, kV416, 16, 16},
                        {kInterlaced, kV416, 10, 10},
                        {kInterlaced, kv210, 10, 10}};
  for (const Case& k : cases) {
    // A row of width 1 is rewritten raw once it crosses a word boundary (32
    // bits against 20 or 30), so width 1 runs with one row.
    for (const auto& [width, height] : {std::pair{1, 1}, {2, 1}, {2, 4}, {3, 4}, {7, 4}, {8, 1}, {33, 4}}) {
      {
        const std::string label = FormatText(k.format) + " flags " + std::to_string(k.flags) + " " +
                                  std::to_string(width) + "x" + std::to_string(height);
        const size_t used = RowBytesOf(k.format, width);
        GuardedImage image(height, static_cast<int32_t>(used));
        FillImage(image, k.format, std::vector<PairRow>(static_cast<size_t>(height), PairRow(PairsOf(width), kStart)),
                  width);
        const Frame f = EncodeFrame(k.format, k.flags, width, image);
        ASSERT_EQ(f.status, 0) << label;
        const uint32_t pairs = static_cast<uint32_t>(PairsOf(width));
        const uint32_t bits =
            160 + 1 + k.firstRowBits * pairs + static_cast<uint32_t>(height - 1) * (1 + k.laterRowBits * pairs);
        EXPECT_EQ(f.end, (Cursor{5 + static_cast<int32_t>(bits / 32), bits % 32})) << label;
        const size_t stored = 4 * (bits / 32 + 1);
        EXPECT_EQ(std::vector<uint8_t>(f.bytes.begin() + 20, f.bytes.begin() + static_cast<long>(stored)),
                  std::vector<uint8_t>(stored - 20, 0))
            << label;
      }
    }
  }
}

// A row of width 8 whose sixteen codes are all 10 bits long (luma residual
// 52, chroma 20 in every pair) takes 161 bits: started at bit 0 its next
// free bit lies in the fifth word after the flag's, 32 x 5 = 20 x 8, and it
// stays coded; 12-bit codes (106, 34) reach the sixth word and the row is
// rewritten raw, 161 bits again. The threshold counts words, so the
// 10-bit row started at bit 31 also reaches the sixth word and goes raw.
TEST(Ycc422x10Rows, WordThresholdOfAWidthEightRow) {
  struct Case {
    uint32_t luma, chroma;  // residual of every code
    uint32_t startBit;
    bool raw;
  };
  const Case cases[] = {{52, 20, 0, false}, {106, 34, 0, true}, {52, 20, 20, false}, {52, 20, 31, true}};
  for (const Case& k : cases) {
    const std::string label =
        std::to_string(k.luma) + "/" + std::to_string(k.chroma) + " from bit " + std::to_string(k.startBit);
    PairRow row;
    uint32_t y = 502, cb = 512, cr = 512;
    for (int p = 0; p < 4; ++p) {
      const uint32_t y0 = (y + k.luma) & 1023, y1 = (y0 + k.luma) & 1023;
      cb = (cb + k.chroma) & 1023;
      cr = (cr + k.chroma) & 1023;
      y = y1;
      row.push_back({y0, cb, y1, cr, 0, 0});
    }
    GuardedImage image(1, 32);
    image.Fill(PairWords(row, 6), 32);
    const uint32_t bound = YCbCr10bv422iCodingBufferSize(8, 1);
    PlacedBuffer coded(bound, 0, 0);
    Cursor c{0, k.startBit};
    ASSERT_EQ(VorelYCbCr10bv422iFromv216Encode(8, 1, 32, image.base(), &c.wordPos, &c.bitPos, coded.data()), 0)
        << label;
    EXPECT_TRUE(coded.GuardsIntact()) << label;
    const uint32_t end = k.startBit + 161;
    EXPECT_EQ(c, (Cursor{static_cast<int32_t>(end / 32), end % 32})) << label;
    StreamReader in(coded.data(), coded.size(), 0, k.startBit);
    EXPECT_EQ(in.Bits(1), k.raw ? 1u : 0u) << label;
    for (const Pair& p : row) {
      const uint32_t want[4] = {k.raw ? p.y0 : k.luma, k.raw ? p.cb : k.chroma, k.raw ? p.y1 : k.luma,
                                k.raw ? p.cr : k.chroma};
      for (int s = 0; s < 4; ++s) {
        const uint32_t got = k.raw ? in.Bits(10) : in.Code(kInterlacedCodes, s % 2 == 0 ? kLuma : kChroma);
        EXPECT_EQ(got, want[s]) << label << " sample " << s;
      }
    }
    EXPECT_EQ(in.Position(), end) << label;
    GuardedImage out(1, 32);
    Cursor d{0, k.startBit};
    EXPECT_EQ(VorelYCbCr10bv422iTov216Decode(8, 1, 32, out.base(), &d.wordPos, &d.bitPos, coded.data()), 0) << label;
    EXPECT_EQ(d, c) << label;
    EXPECT_EQ(out.Packed(32), image.Packed(32)) << label;
  }
}

// ---------------------------------------------------------------------------
// Progressive predictors, on frames built by hand: row 0 raw, row 1 coded.
//
// Above: pair 0 Y0 1023, Cb 103, Y1 0; pair 1 Y0 400, Cb 600, Y1 300; Cr 512
// (and A0, A1 as Y0, Y1). Row 1, pair 0: Y0 (predicted by the 1023 above)
// residual 1 gives 0; then Y1 has L = 0, U = 0, UL = 1023, so P =
// (0 + 0 - 2046) >> 2 = -512 and residual 0 restores 512; Cb residual 1021
// gives 100. Pair 1: Cb has L - UL = 100 - 103 = -3, so Q = U + (-3 >> 1) =
// 600 - 2 = 598; Y0 = (3 x 512 + 3 x 400 - 2 x 0) >> 2 = 684 and Y1 =
// (3 x 684 + 3 x 300 - 2 x 400) >> 2 = 538, residuals 0.
TEST(Ycc422x10Progressive, PlanarAndChromaPredictorsOnAHandMadeFrame) {
  const PairRow above = {{1023, 103, 0, 512, 1023, 0}, {400, 600, 300, 512, 400, 300}};
  const PairRow below = {{0, 100, 512, 512, 0, 512}, {684, 598, 538, 512, 684, 538}};
  // Row 1's residuals in coded order: pair 0 and pair 1.
  const uint32_t residual0[6] = {1, 1, 1021, 0, 0, 0};  // A0 Y0 Cb A1 Y1 Cr
  const int32_t width = 4, height = 2;
  for (const bool alpha : {false, true}) {
    const CodingFormat coding = alpha ? cf::kYCbCrA10bv4224p : cf::kYCbCr10bv422p;
    StreamBuilder b(256, 5, 0);
    b.Bits(1, 1);
    for (const Pair& p : above) PutRawPair(b, p, alpha);
    b.Bits(0, 1);
    for (int k = 0; k < 2; ++k) {
      const uint32_t* r = residual0;
      const uint32_t zero[6] = {0, 0, 0, 0, 0, 0};
      if (k == 1) r = zero;
      if (alpha) b.Code(kProgressiveCodes, kChroma, r[0]);
      b.Code(kProgressiveCodes, kLuma, r[1]).Code(kProgressiveCodes, kChroma, r[2]);
      if (alpha) b.Code(kProgressiveCodes, kChroma, r[3]);
      b.Code(kProgressiveCodes, kLuma, r[4]).Code(kProgressiveCodes, kChroma, r[5]);
    }
    Cursor end;
    std::vector<uint8_t> frame = b.Finish(&end);
    PutHeader(frame.data(), coding);
    const PlacedBuffer coded(frame, 0);
    PlacedBuffer rowBuffer(VorelYCbCrA10bv4224ImageBufferSize(alpha ? kKeepAlpha : 0, width), 0, 0x33);
    const std::string label = CodingTag(coding);

    GuardedImage out(height, 16);
    Cursor c{0, 0};
    ASSERT_EQ(VorelYCbCrA10bv4224Decode(kv216, width, height, 16, out.base(), 0, &c.wordPos, &c.bitPos, coded.data(),
                                        0, rowBuffer.data()),
              0)
        << label;
    EXPECT_EQ(c, end) << label;
    EXPECT_EQ(out.Packed(16), Joined({PairWords(above, 6), PairWords(below, 6)})) << label;
    if (!alpha) continue;
    // Alpha follows the planar predictor too: into "V416" the luma and alpha
    // of every pixel.
    GuardedImage v416(height, 32);
    Cursor v{0, 0};
    ASSERT_EQ(VorelYCbCrA10bv4224Decode(kV416, width, height, 32, v416.base(), 0, &v.wordPos, &v.bitPos,
                                        coded.data(), 0, rowBuffer.data()),
              0)
        << label;
    EXPECT_EQ(v, end) << label;
    for (int32_t y = 0; y < height; ++y) {
      const PairRow& r = y == 0 ? above : below;
      for (int32_t x = 0; x < width; ++x) {
        const Pair& p = r[static_cast<size_t>(x / 2)];
        const uint8_t* px = v416.Row(y) + 8 * x;
        EXPECT_EQ(Get16(px + 4), (x % 2 ? p.y1 : p.y0) << 6) << label << " row " << y << " pixel " << x;
        EXPECT_EQ(Get16(px + 6), (x % 2 ? p.a1 : p.a0) << 6) << label << " row " << y << " pixel " << x;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The packed layouts.

std::vector<PairRow> RandomRows(int32_t width, int32_t height, uint32_t seed, uint32_t lo = 0, uint32_t hi = 1023) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<uint32_t> d(lo, hi);
  std::vector<PairRow> rows(static_cast<size_t>(height));
  for (PairRow& r : rows) {
    for (int32_t k = 0; k < PairsOf(width); ++k) r.push_back({d(rng), d(rng), d(rng), d(rng), d(rng), d(rng)});
  }
  return rows;
}

// A frame of random pairs coded through the family's encoder from "v216",
// or with keepAlpha from "V416" (whose alpha the alpha codings keep).
Frame RandomFrame(int32_t width, int32_t height, uint32_t flags, uint32_t seed) {
  const PixelFormat from = (flags & kKeepAlpha) != 0 ? kV416 : kv216;
  GuardedImage image(height, static_cast<int32_t>(RowBytesOf(from, width)));
  FillImage(image, from, RandomRows(width, height, seed), width);
  return EncodeFrame(from, flags, width, image);
}

// "v210" rows of widths 1 to 8 hold 2, 2, 3, 3, 4, 4, 6 and 6 words. The
// encoder reads nothing but the samples' fields: top bits, the spare fields
// of a row's last word and the padding do not change the frame; the decoder
// writes those words with zero top bits and spare fields and leaves the
// padding as it was.
TEST(Ycc422x10Layouts, V210WordsOfWidthsOneToEight) {
  const size_t kWords[] = {2, 2, 3, 3, 4, 4, 6, 6};
  const int32_t height = 2;
  for (int32_t width = 1; width <= 8; ++width) {
    const size_t words = kWords[width - 1];
    ASSERT_EQ(RowBytesOf(kv210, width), 4 * words);
    const int32_t stride = static_cast<int32_t>(4 * words + 12);
    for (const uint32_t flags : {0u, kInterlaced}) {
      const std::string label = "width " + std::to_string(width) + " flags " + std::to_string(flags);
      const std::vector<PairRow> rows = RandomRows(width, height, static_cast<uint32_t>(width) + flags);
      GuardedImage clean(height, stride), dirty(height, stride);
      clean.Fill(std::vector<uint8_t>(static_cast<size_t>(stride) * height, 0), static_cast<size_t>(stride));
      dirty.Fill(vorel::test::RandomBytes(static_cast<size_t>(stride) * height, 9), static_cast<size_t>(stride));
      std::vector<uint8_t> want;
      for (int32_t y = 0; y < height; ++y) {
        const std::vector<uint8_t> c = V210Row(rows[static_cast<size_t>(y)]);
        const std::vector<uint8_t> d = V210Row(rows[static_cast<size_t>(y)], 3u - static_cast<uint32_t>(y), 0x2AB);
        ASSERT_EQ(c.size(), 4 * words);
        std::memcpy(clean.Row(y), c.data(), c.size());
        std::memcpy(dirty.Row(y), d.data(), d.size());
        want.insert(want.end(), c.begin(), c.end());
      }
      const Frame a = EncodeFrame(kv210, flags, width, clean);
      const Frame b = EncodeFrame(kv210, flags, width, dirty);
      ASSERT_EQ(a.status, 0) << label;
      ASSERT_EQ(b.status, 0) << label;
      EXPECT_EQ(b.end, a.end) << label;
      EXPECT_EQ(b.bytes, a.bytes) << label;
      GuardedImage out(height, stride);
      const Decoded d = DecodeInto(kv210, flags, width, a, out);
      ASSERT_EQ(d.status, 0) << label;
      EXPECT_EQ(d.end, a.end) << label;
      EXPECT_EQ(out.Packed(4 * words), want) << label;
      EXPECT_TRUE(out.OnlyRowsWritten(4 * words)) << label;
    }
  }
}

// A "v216" word comes back with its low 6 bits zero; a "Y216" word w as
// min(max(w >> 4, 4), 1019) << 4: below 64 as 64, from 16320 up as 16304.
// Width 5: the last pair's second luma, past the width, comes back too.
TEST(Ycc422x10Layouts, V216AndY216Words) {
  struct Word {
    uint32_t in, v216, y216;
  };
  const Word kWords[] = {{0, 0, 64},          {63, 0, 64},         {64, 64, 64},           {100, 64, 96},
                         {1000, 960, 992},    {4660, 4608, 4656},  {16319, 16256, 16304},  {16320, 16320, 16304},
                         {16383, 16320, 16304}, {40001, 40000, 16304}, {65472, 65472, 16304}, {65535, 65472, 16304}};
  const int32_t width = 5, height = 2, used = 24;  // 3 pairs, 12 words a row
  for (const PixelFormat format : {kv216, kY216}) {
    for (const uint32_t flags : {0u, kInterlaced}) {
      const std::string label = FormatText(format) + " flags " + std::to_string(flags);
      GuardedImage image(height, used);
      std::vector<uint8_t> src(2 * used), want(2 * used);
      for (size_t i = 0; i < 12; ++i) {
        for (int32_t y = 0; y < height; ++y) {
          const Word& w = kWords[y == 0 ? i : 11 - i];
          Put16(&src[static_cast<size_t>(used * y) + 2 * i], w.in);
          Put16(&want[static_cast<size_t>(used * y) + 2 * i], format == kv216 ? w.v216 : w.y216);
        }
      }
      image.Fill(src, used);
      const Frame f = EncodeFrame(format, flags, width, image);
      ASSERT_EQ(f.status, 0) << label;
      GuardedImage out(height, used);
      const Decoded d = DecodeInto(format, flags, width, f, out);
      ASSERT_EQ(d.status, 0) << label;
      EXPECT_EQ(d.end, f.end) << label;
      EXPECT_EQ(out.Packed(used), want) << label;
    }
  }
}

// Into "V416" the codings without alpha write alpha 0xEB00 when the low
// byte of alphaFill is non-zero and 0x1000 when it is zero; the decode
// entry point passes 1.
TEST(Ycc422x10Layouts, V416AlphaFillOfTheCodingsWithoutAlpha) {
  const int32_t width = 3, height = 2, used = 24;
  GuardedImage image(height, used);
  FillImage(image, kV416, RandomRows(width, height, 4), width);
  for (const uint32_t flags : {0u, kInterlaced}) {
    const Frame f = EncodeFrame(kV416, flags, width, image);
    ASSERT_EQ(f.status, 0);
    const PlacedBuffer coded(f.bytes, 0);
    PlacedBuffer rowBuffer(VorelYCbCrA10bv4224ImageBufferSize(0, width), 0, 0x33);
    struct Case {
      int32_t alphaFill;  // -1: through the entry point
      uint32_t alpha;
    };
    const Case cases[] = {{-1, 0xEB00}, {1, 0xEB00}, {0xFF, 0xEB00}, {0x1FF, 0xEB00},
                          {0x100, 0x1000}, {0, 0x1000}, {-256, 0x1000}};
    for (const Case& k : cases) {
      const std::string label = "flags " + std::to_string(flags) + " alphaFill " + std::to_string(k.alphaFill);
      GuardedImage out(height, used);
      Cursor c{k.alphaFill == -1 ? 0 : 5, 0};
      CodecStatus s = 0;
      if (k.alphaFill == -1) {
        s = VorelYCbCrA10bv4224Decode(kV416, width, height, used, out.base(), 0, &c.wordPos, &c.bitPos, coded.data(),
                                      0, rowBuffer.data());
      } else if (flags & kInterlaced) {
        s = VorelYCbCr10bv422iTo_V416Decode(width, height, used, out.base(), &c.wordPos, &c.bitPos, coded.data(),
                                            k.alphaFill);
      } else {
        s = VorelYCbCr10bv422pTo_V416Decode(width, height, used, out.base(), &c.wordPos, &c.bitPos, coded.data(),
                                            rowBuffer.data(), k.alphaFill);
      }
      ASSERT_EQ(s, 0) << label;
      EXPECT_EQ(c, f.end) << label;
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          EXPECT_EQ(Get16(out.Row(y) + 8 * x + 6), k.alpha) << label;
          EXPECT_EQ(Get16(out.Row(y) + 8 * x + 4), Get16(image.Row(y) + 8 * x + 4)) << label;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Decoders into the per-pixel layouts: worked values.

uint32_t Get32BE(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }
uint32_t Get32LE(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }
uint32_t Get16BE(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t Bits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// One row of pairs coded exactly and decoded through the family's decoder
// into `format` with `matrix`: the row's stored bytes. The codings without
// alpha are coded from "v216"; those with alpha (kKeepAlpha) from "V416",
// whose pixels of a pair share its chroma, which the encoder's chroma
// filter keeps only in one-pair rows.
std::vector<uint8_t> DecodedRow(PixelFormat format, uint32_t flags, const PairRow& row, int32_t width,
                                int32_t matrix = 0) {
  const bool alpha = (flags & kKeepAlpha) != 0;
  EXPECT_TRUE(!alpha || row.size() == 1);
  const PixelFormat from = alpha ? kV416 : kv216;
  const size_t in = RowBytesOf(from, width), out = RowBytesOf(format, width);
  GuardedImage image(1, static_cast<int32_t>(in));
  image.Fill(StoredRow(from, row, width), in);
  const Frame f = EncodeFrame(from, flags, width, image);
  EXPECT_EQ(f.status, 0);
  const PlacedBuffer coded(f.bytes, 0);
  PlacedBuffer rowBuffer(VorelYCbCrA10bv4224ImageBufferSize(flags, width), 0, 0x33);
  GuardedImage decoded(1, static_cast<int32_t>(out));
  Cursor c{0, 0};
  EXPECT_EQ(VorelYCbCrA10bv4224Decode(format, width, 1, static_cast<int32_t>(out), decoded.base(), matrix, &c.wordPos,
                                      &c.bitPos, coded.data(), 0, rowBuffer.data()),
            0);
  EXPECT_EQ(c, f.end);
  return decoded.Packed(out);
}

// R, G, B of pixel x of an R'G'B' layout, each at its precision (the 16-bit
// fields' values >> 4), and whether the fields' padding bits are 0.
struct Rgb {
  uint32_t r, g, b;
  bool padding0;
};
Rgb RgbAt(PixelFormat f, const std::vector<uint8_t>& row, int x) {
  const size_t bytes = RowBytesOf(f, 1);
  const uint8_t* p = row.data() + bytes * static_cast<size_t>(x);
  const auto word = [&](uint32_t w, int r, int g, int b, uint32_t pad) {
    return Rgb{(w >> r) & 1023, (w >> g) & 1023, (w >> b) & 1023, (w & pad) == 0};
  };
  const auto wide = [](uint32_t r, uint32_t g, uint32_t b) {
    return Rgb{r >> 4, g >> 4, b >> 4, ((r | g | b) & 15) == 0};
  };
  switch (f) {
    case 32: case Fcc("VRGB"): return {p[1], p[2], p[3], true};
    case Fcc("ABGR"): return {p[3], p[2], p[1], true};
    case Fcc("RGBA"): case 24: return {p[0], p[1], p[2], true};
    case Fcc("BGRA"): case Fcc("24BG"): return {p[2], p[1], p[0], true};
    case Fcc("b64a"): return wide(Get16BE(p + 2), Get16BE(p + 4), Get16BE(p + 6));
    case Fcc("L64A"): return wide(Get16(p + 2), Get16(p + 4), Get16(p + 6));
    case Fcc("A46L"): return wide(Get16(p + 4), Get16(p + 2), Get16(p));
    case Fcc("F10k"): case Fcc("S10k"): return word(Get32BE(p), 22, 12, 2, 3u);
    case Fcc("F210"): case Fcc("S210"): return word(Get32BE(p), 20, 10, 0, 3u << 30);
  }
  ADD_FAILURE() << "no R'G'B' layout " << FormatText(f);
  return {};
}

// The colour conversions' worked values: grey and white, saturated red
// under each matrix (any value but 1 and 2 is BT.601), green from the
// unclamped blue, clamped luma, and the fields' padding bits 0; both scans.
TEST(Ycc422x10Pixels, WorkedRgbValues) {
  struct Case {
    const char* what;
    PixelFormat format;
    Pair pair;
    int32_t matrix;
    uint32_t r, g, b;
  };
  const Pair grey{502, 512, 502, 512, 0, 0}, white{940, 512, 940, 512, 0, 0};
  const Pair red{64, 512, 64, 960, 0, 0}, blue{300, 64, 300, 512, 0, 0};
  const Pair over{1023, 512, 1023, 512, 0, 0}, under{0, 512, 0, 512, 0, 0};
  const Case cases[] = {
      {"grey, G from the rounded R and B", 32, grey, 0, 128, 127, 128},
      {"white at 8 bits", Fcc("BGRA"), white, 1, 255, 255, 255},
      {"white at 10 bits", Fcc("F10k"), white, 2, 1023, 1023, 1023},
      {"white at 12 bits", Fcc("b64a"), white, 0, 4095, 4095, 4095},
      {"white in S10k", Fcc("S10k"), white, 1, 940, 940, 940},
      {"white in VRGB", Fcc("VRGB"), white, 2, 235, 235, 235},
      {"red, G -90 before its clamp", 32, red, 0, 179, 0, 0},
      {"red under matrix 4", Fcc("RGBA"), red, 4, 179, 0, 0},
      {"red under matrix -1", 24, red, -1, 179, 0, 0},
      {"red under BT.709", Fcc("ABGR"), red, 1, 201, 0, 0},
      {"red under SMPTE 240M", Fcc("24BG"), red, 2, 201, 0, 0},
      {"red at 10 bits", Fcc("F210"), red, 0, 718, 0, 0},
      {"red in S10k", Fcc("S10k"), red, 0, 679, 4, 64},
      {"G from B -156 at 8 bits", 32, blue, 0, 69, 112, 0},
      {"G from unclamped B at 10 bits", Fcc("F10k"), blue, 0, 276, 449, 0},
      {"G from unclamped B in S10k", Fcc("S10k"), blue, 0, 300, 449, 4},
      {"G from unclamped B in VRGB", Fcc("VRGB"), blue, 0, 75, 112, 1},
      {"Y 1023 at 8 bits", 32, over, 0, 255, 255, 255},
      {"Y 1023 in S10k", Fcc("S10k"), over, 0, 1019, 1019, 1019},
      {"Y 1023 in S210", Fcc("S210"), over, 1, 1019, 1019, 1019},
      {"Y 1023 in VRGB", Fcc("VRGB"), over, 0, 254, 254, 254},
      {"Y 0 at 8 bits", 32, under, 0, 0, 0, 0},
      {"Y 0 at 10 bits", Fcc("F210"), under, 0, 0, 0, 0},
      {"Y 0 at 12 bits", Fcc("L64A"), under, 0, 0, 0, 0},
      {"Y 0 in S10k", Fcc("S10k"), under, 0, 4, 4, 4},
      {"Y 0 in VRGB", Fcc("VRGB"), under, 0, 1, 1, 1},
      {"white at 12 bits, A46L", Fcc("A46L"), white, 1, 4095, 4095, 4095},
  };
  for (const Case& t : cases) {
    for (const uint32_t flags : {0u, kInterlaced, kKeepAlpha, kKeepAlpha | kInterlaced}) {
      const std::vector<uint8_t> row = DecodedRow(t.format, flags, {t.pair}, 2, t.matrix);
      for (int x = 0; x < 2; ++x) {
        const Rgb v = RgbAt(t.format, row, x);
        EXPECT_TRUE(v.r == t.r && v.g == t.g && v.b == t.b && v.padding0)
            << t.what << " flags " << flags << " pixel " << x << ": " << v.r << " " << v.g << " " << v.b;
      }
    }
  }
}

// The odd pixel's chroma is the rounded 10-bit mean before any conversion:
// 511 beside 512 gives 512, in "v408" (511 + 512 + 1) >> 3 = 128, in "V416"
// 512 << 6, in "v410" 512; the last pixel of an even width its own pair's.
TEST(Ycc422x10Pixels, OddPixelChromaIsTheRounded10BitMean) {
  const PairRow row{{600, 511, 610, 511, 0, 0}, {620, 512, 630, 1023, 0, 0}};
  for (const uint32_t flags : {0u, kInterlaced}) {
    const std::vector<uint8_t> v408 = DecodedRow(Fcc("v408"), flags, row, 4);
    EXPECT_EQ(v408[4 * 1], 128);                           // Cb of pixel 1
    EXPECT_EQ(v408[4 * 1 + 2], (511 + 1023 + 1) >> 3);     // Cr of pixel 1
    EXPECT_EQ(v408[4 * 3 + 2], 1023 >> 2);                 // pixel 3 keeps pair 1's
    const std::vector<uint8_t> v416 = DecodedRow(kV416, flags, row, 4);
    EXPECT_EQ(Get16(&v416[8 * 1 + 2]), 512u << 6);
    EXPECT_EQ(Get16(&v416[8 * 1]), ((511u + 1023 + 1) >> 1) << 6);
    const std::vector<uint8_t> v410 = DecodedRow(Fcc("v410"), flags, row, 4);
    EXPECT_EQ((Get32LE(&v410[4 * 1]) >> 2) & 1023, 512u);
    EXPECT_EQ(Get32LE(&v410[4 * 1]) & 3, 0u);  // padding bits
    const std::vector<uint8_t> r4fl = DecodedRow(Fcc("r4fl"), flags, row, 4);
    EXPECT_EQ(Get32LE(&r4fl[16 * 1 + 8]), Bits(512.0f / 1023.0f));
    // Width 3: pixel 2 takes pair 1's chroma, and nothing follows it.
    const std::vector<uint8_t> odd = DecodedRow(Fcc("VUYA"), flags, row, 3);
    ASSERT_EQ(odd.size(), 12u);
    EXPECT_EQ(odd[4 * 2 + 1], 512 >> 2);
  }
}

// Luma into the Y'CbCr layouts: "r408" and "r4fl" zero-based (at least 0,
// not clamped above), "v408" code >> 2, "V416" << 6, "v410" unchanged.
TEST(Ycc422x10Pixels, LumaInEachYCbCrField) {
  struct Case {
    uint32_t y, r408, v408, v416;
    float r4fl;
  };
  const Case cases[] = {{0, 0, 0, 0, 0.0f},         {63, 0, 15, 63 << 6, 0.0f},
                        {64, 0, 16, 4096, 0.0f},     {67, 0, 16, 67 << 6, 3.0f / 1023.0f},
                        {940, 219, 235, 60160, 876.0f / 1023.0f}, {1023, 239, 255, 0xFFC0, 959.0f / 1023.0f}};
  for (const Case& t : cases) {
    for (const uint32_t flags : {0u, kInterlaced}) {
      const PairRow row{{t.y, 512, t.y, 512, 0, 0}};
      EXPECT_EQ(DecodedRow(Fcc("r408"), flags, row, 1)[1], t.r408) << "Y " << t.y;
      EXPECT_EQ(DecodedRow(Fcc("v408"), flags, row, 1)[1], t.v408) << "Y " << t.y;
      EXPECT_EQ(DecodedRow(Fcc("VUYA"), flags, row, 1)[2], t.v408) << "Y " << t.y;
      EXPECT_EQ(Get16(&DecodedRow(kV416, flags, row, 1)[4]), t.v416) << "Y " << t.y;
      EXPECT_EQ((Get32LE(DecodedRow(Fcc("v410"), flags, row, 1).data()) >> 12) & 1023, t.y) << "Y " << t.y;
      EXPECT_EQ(Get32LE(&DecodedRow(Fcc("r4fl"), flags, row, 1)[4]), Bits(t.r4fl)) << "Y " << t.y;
    }
  }
}

// The alpha codes into each alpha field: full range ((A - 64) M + 438) / 876
// clamped (M 255, 4095 << 4, 1023 for the float), "V416" A << 6, "v408" and
// "VUYA" A >> 2; both scans.
TEST(Ycc422x10Pixels, CodedAlphaInEachAlphaField) {
  struct Case {
    uint32_t a, full8, full16, video8, video16;
    float f;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0.0f},
      {63, 0, 0, 15, 63 << 6, 0.0f},
      {64, 0, 0, 16, 0x1000, 0.0f},
      {65, 0, 0x0050, 16, 65 << 6, 1.0f / 1023.0f},
      {66, 1, 9 << 4, 16, 66 << 6, 2.0f / 1023.0f},
      {100, 10, 168 << 4, 25, 100 << 6, 42.0f / 1023.0f},
      {502, 128, 0x8000, 125, 502 << 6, 512.0f / 1023.0f},
      {512, 130, 0x82E0, 128, 512 << 6, 523.0f / 1023.0f},
      {939, 255, 4090 << 4, 234, 939 << 6, 1022.0f / 1023.0f},
      {940, 255, 0xFFF0, 235, 0xEB00, 1.0f},
      {1023, 255, 0xFFF0, 255, 0xFFC0, 1.0f},
  };
  for (const Case& t : cases) {
    for (const uint32_t flags : {kKeepAlpha, kKeepAlpha | kInterlaced}) {
      const PairRow row{{500, 512, 500, 512, t.a, t.a}};
      const std::string label = "A " + std::to_string(t.a) + " flags " + std::to_string(flags);
      for (int x = 0; x < 2; ++x) {
        EXPECT_EQ(DecodedRow(32, flags, row, 2)[4 * x], t.full8) << label;
        EXPECT_EQ(DecodedRow(Fcc("RGBA"), flags, row, 2)[4 * x + 3], t.full8) << label;
        EXPECT_EQ(DecodedRow(Fcc("VRGB"), flags, row, 2)[4 * x], t.full8) << label;
        EXPECT_EQ(DecodedRow(Fcc("r408"), flags, row, 2)[4 * x], t.full8) << label;
        EXPECT_EQ(Get16BE(&DecodedRow(Fcc("b64a"), flags, row, 2)[8 * x]), t.full16) << label;
        EXPECT_EQ(Get16(&DecodedRow(Fcc("A46L"), flags, row, 2)[8 * x + 6]), t.full16) << label;
        EXPECT_EQ(Get32LE(&DecodedRow(Fcc("r4fl"), flags, row, 2)[16 * x]), Bits(t.f)) << label;
        EXPECT_EQ(Get16(&DecodedRow(kV416, flags, row, 2)[8 * x + 6]), t.video16) << label;
        EXPECT_EQ(DecodedRow(Fcc("v408"), flags, row, 2)[4 * x + 3], t.video8) << label;
        EXPECT_EQ(DecodedRow(Fcc("VUYA"), flags, row, 2)[4 * x + 3], t.video8) << label;
      }
    }
  }
}

// The codings without alpha fill the alpha fields from the low byte of
// alphaFill (the entry points pass 1): opaque 255, 0xFFF0, 1.0, 0xEB00, 235;
// transparent 0, 0, 0.0, 0x1000 and, into "v408" and "VUYA", 16.
TEST(Ycc422x10Pixels, AlphaFillTestsItsLowByte) {
  const int32_t width = 2;
  GuardedImage image(1, 8);  // one pair of "v216"
  image.Fill(StoredRow(kv216, {{300, 400, 500, 600, 0, 0}}, width), 8);
  struct Case {
    PixelFormat format;
    size_t at;
    int bytes;  // 1, 2 (little-endian or, for "b64a", big-endian), 4
    uint32_t opaque, transparent;
  };
  const Case cases[] = {
      {32, 0, 1, 255, 0},          {Fcc("ABGR"), 0, 1, 255, 0},       {Fcc("RGBA"), 3, 1, 255, 0},
      {Fcc("BGRA"), 3, 1, 255, 0}, {Fcc("VRGB"), 0, 1, 255, 0},       {Fcc("b64a"), 0, -2, 0xFFF0, 0},
      {Fcc("L64A"), 0, 2, 0xFFF0, 0}, {Fcc("A46L"), 6, 2, 0xFFF0, 0}, {Fcc("r4fl"), 0, 4, Bits(1.0f), Bits(0.0f)},
      {kV416, 6, 2, 0xEB00, 0x1000}, {Fcc("v408"), 3, 1, 235, 16},    {Fcc("VUYA"), 3, 1, 235, 16},
      {Fcc("r408"), 0, 1, 255, 0},
  };
  for (const uint32_t flags : {0u, kInterlaced}) {
    const Frame f = EncodeFrame(kv216, flags, width, image);
    ASSERT_EQ(f.status, 0);
    const PlacedBuffer coded(f.bytes, 0);
    for (const Case& t : cases) {
      const vorel::test::Routine* r = vorel::test::RoutineFor(
          vorel::Direction::kDecode, (flags & kInterlaced) ? cf::kYCbCr10bv422i : cf::kYCbCr10bv422p, t.format, false);
      ASSERT_NE(r, nullptr) << FormatText(t.format);
      for (const int32_t fill : {1, 255, 0x101, 0, 256, 0x7F00}) {
        const size_t used = RowBytesOf(t.format, width);
        GuardedImage out(1, static_cast<int32_t>(used));
        PlacedBuffer rowBuffer(VorelYCbCrA10bv4224ImageBufferSize(flags, width), 0, 0x33);
        Cursor c{5, 0};
        const vorel::RoutineCall call{width, 1, static_cast<int32_t>(used), out.base(), 0, &c.wordPos, &c.bitPos,
                                      const_cast<uint8_t*>(coded.data()), rowBuffer.data(), fill};
        ASSERT_EQ((*r)->call(call), 0);
        EXPECT_EQ(c, f.end);
        const std::vector<uint8_t> row = out.Packed(used);
        for (int x = 0; x < width; ++x) {
          const uint8_t* p = row.data() + used / width * static_cast<size_t>(x) + t.at;
          const uint32_t v = t.bytes == 1 ? p[0] : t.bytes == -2 ? Get16BE(p) : t.bytes == 2 ? Get16(p) : Get32LE(p);
          EXPECT_EQ(v, (fill & 0xFF) ? t.opaque : t.transparent) << FormatText(t.format) << " alphaFill " << fill;
        }
      }
    }
  }
}

// The same frame decoded into "v216" and "Y216": every 16-bit value of the
// "v216" row is the "Y216" one shifted left by 2.
TEST(Ycc422x10Pixels, V216IsY216ShiftedLeftByTwo) {
  const std::vector<PairRow> rows = RandomRows(7, 3, 216);
  for (const uint32_t flags : {0u, kInterlaced}) {
    GuardedImage image(3, 32);
    FillImage(image, kv216, rows, 7);
    const Frame f = EncodeFrame(kv216, flags, 7, image);
    ASSERT_EQ(f.status, 0);
    GuardedImage a(3, 32), b(3, 32);
    ASSERT_EQ(DecodeInto(kv216, flags, 7, f, a).status, 0);
    ASSERT_EQ(DecodeInto(kY216, flags, 7, f, b).status, 0);
    const std::vector<uint8_t> va = a.Packed(32), vb = b.Packed(32);
    for (size_t i = 0; i < va.size(); i += 2) EXPECT_EQ(Get16(&va[i]), Get16(&vb[i]) << 2) << "at " << i;
  }
}

// Random frames of every coding into every per-pixel layout, exactly sized
// rows top-down and bottom-up: the family's decoder and VorelAnyDecode
// write the routine's bytes (called through its table row with the matrix
// and alphaFill 1) and end on its cursor, which is the encoder's, and write
// nothing but the rows.
TEST(Ycc422x10Pixels, EntryPointsGiveTheRoutinesBytesAndCursor) {
  const PixelFormat formats[] = {32,          Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA"), 24,          Fcc("24BG"),
                                 Fcc("VRGB"), Fcc("b64a"), Fcc("L64A"), Fcc("A46L"), Fcc("F10k"), Fcc("S10k"),
                                 Fcc("F210"), Fcc("S210"), Fcc("r4fl"), kV416,       Fcc("v410"), Fcc("v408"),
                                 Fcc("VUYA"), Fcc("r408")};
  uint32_t seed = 700;
  for (const int32_t width : {1, 2, 3, 8, 17, 40}) {
    for (uint32_t flags = 0; flags < 4; ++flags) {
      const int32_t height = 3;
      const bool alpha = (flags & kKeepAlpha) != 0;
      const Frame f = RandomFrame(width, height, flags, ++seed);
      ASSERT_EQ(f.status, 0);
      const PlacedBuffer coded(f.bytes, 0);
      const CodingFormat coding = alpha ? ((flags & kInterlaced) ? cf::kYCbCrA10bv4224i : cf::kYCbCrA10bv4224p)
                                        : ((flags & kInterlaced) ? cf::kYCbCr10bv422i : cf::kYCbCr10bv422p);
      for (const PixelFormat format : formats) {
        const vorel::test::Routine* r = vorel::test::RoutineFor(vorel::Direction::kDecode, coding, format, false);
        ASSERT_NE(r, nullptr) << FormatText(format);
        const int32_t matrix = static_cast<int32_t>(seed % 3);
        const size_t used = RowBytesOf(format, width);
        for (const int32_t stride : {static_cast<int32_t>(used), -static_cast<int32_t>(used)}) {
          const std::string label = FormatText(format) + " width " + std::to_string(width) + " flags " +
                                    std::to_string(flags) + " stride " + std::to_string(stride);
          std::vector<uint8_t> want;
          Cursor end;
          for (int d = 0; d < 3; ++d) {
            GuardedImage out(height, stride);
            PlacedBuffer rowBuffer(VorelYCbCrA10bv4224ImageBufferSize(flags, width), 0, 0x33);
            Cursor c{d == 0 ? 5 : 0, 0};
            CodecStatus s = 0;
            if (d == 0) {
              const vorel::RoutineCall call{width, height, stride, out.base(), matrix, &c.wordPos, &c.bitPos,
                                            const_cast<uint8_t*>(coded.data()), rowBuffer.data(), 1};
              s = (*r)->call(call);
            } else if (d == 1) {
              s = VorelYCbCrA10bv4224Decode(format, width, height, stride, out.base(), matrix, &c.wordPos, &c.bitPos,
                                            coded.data(), 0, rowBuffer.data());
            } else {
              s = VorelAnyDecode(format, width, height, stride, out.base(), matrix, &c.wordPos, &c.bitPos,
                                 coded.data(), 0, rowBuffer.data());
            }
            ASSERT_EQ(s, 0) << label << " decoder " << d;
            EXPECT_TRUE(out.OnlyRowsWritten(used)) << label << " decoder " << d;
            if (d == 0) {
              want = out.Packed(used), end = c;
              EXPECT_EQ(c, f.end) << label;
            } else {
              EXPECT_EQ(out.Packed(used), want) << label << " decoder " << d;
              EXPECT_EQ(c, end) << label << " decoder " << d;
            }
          }
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Decoding past the bound.

// Progressive alpha rows of width 5 whose every code is 16 bits long take
// 289 bits a row, while the bound of ten rows is 267 bytes: the decoder
// stops with 4 after the eighth row, the cursor at its end, and leaves the
// ninth and tenth rows alone. The buffer holds the header and the bound and
// nothing more, which the eighth row passes; so that the rows read the same
// however a decoder treats the bytes at the end of the bound, the eighth
// row's bits from the last whole word of the bound on are zero: its sixth
// code is a 16-bit code whose last 8 bits are 0, the codes after it are
// those of residual 0. Every target reads the rows alike.
TEST(Ycc422x10Entry, DecoderStopsAfterTheEighthRowOfSixteenBitCodes) {
  const int32_t width = 5, height = 10;
  const uint32_t bound = VorelYCbCrA10bv4224CodingBufferSize(2, width, height);
  ASSERT_EQ(bound, 267u);
  const int columns[6] = {kChroma, kLuma, kChroma, kChroma, kLuma, kChroma};
  uint32_t endsInZeros = 65;  // the chroma codes of 65 to 960 are 16 bits long
  while ((vorel::test::CodeWord(kProgressiveCodes, endsInZeros, kChroma) & 0xFFu) != 0) ++endsInZeros;
  ASSERT_LE(endsInZeros, 960u);
  StreamBuilder b(20 + 400, 5, 0);
  std::vector<int64_t> written;
  for (int r = 0; r < 8; ++r) {
    b.Bits(0, 1);
    for (uint32_t j = 0; j < 18; ++j) {
      b.Code(kProgressiveCodes, columns[j % 6], r < 7 || j < 5 ? 512 : j == 5 ? endsInZeros : 0);
    }
    written.push_back(b.Position());
  }
  for (size_t r = 1; r < 7; ++r) ASSERT_EQ(written[r] - written[r - 1], 289);
  ASSERT_EQ(written[7], 160 + 7 * 289 + 1 + 6 * 16 + 2 * 16);
  std::vector<uint8_t> frame = b.Finish();
  PutHeader(frame.data(), cf::kYCbCrA10bv4224p);
  const size_t wholeWords = (20 + bound) / 4 * 4;
  ASSERT_EQ(std::vector<uint8_t>(frame.begin() + static_cast<long>(wholeWords), frame.end()),
            std::vector<uint8_t>(frame.size() - wholeWords, 0));
  frame.resize(20 + bound);
  // The rows as the decoder reads them.
  StreamReader in(frame.data(), frame.size(), 5, 0);
  std::vector<int64_t> rowEnd;
  for (int r = 0; r < height; ++r) {
    vorel::test::ReadStreamRows(in, kProgressiveCodes, std::vector<int>(columns, columns + 6), 18, 1, 10);
    rowEnd.push_back(in.Position());
  }
  int stop = 0;
  while (4 * ((rowEnd[static_cast<size_t>(stop)] >> 5) + 1) <= 20 + int64_t{bound}) ++stop;
  ASSERT_EQ(stop, 7);
  const PlacedBuffer coded(frame, 0);
  for (const PixelFormat format : {kV416, kv216, kY216, kv210, PixelFormat{32}, PixelFormat{24}, Fcc("b64a"),
                                   Fcc("F10k"), Fcc("r4fl"), Fcc("v410"), Fcc("VUYA")}) {
    const int32_t stride = static_cast<int32_t>(RowBytesOf(format, width));
    GuardedImage out(height, stride, 0, 0x5B);
    PlacedBuffer rowBuffer(VorelYCbCrA10bv4224ImageBufferSize(kKeepAlpha, width), 0, 0x33);
    Cursor c{0, 0};
    EXPECT_EQ(VorelYCbCrA10bv4224Decode(format, width, height, stride, out.base(), 0, &c.wordPos, &c.bitPos,
                                        coded.data(), 0, rowBuffer.data()),
              kVorelReadBoundExceeded)
        << FormatText(format);
    EXPECT_EQ(c, (Cursor{5 + static_cast<int32_t>(rowEnd[7] >> 5), static_cast<uint32_t>(rowEnd[7] & 31)}))
        << FormatText(format);
    for (int32_t y = 0; y < height; ++y) {
      const std::vector<uint8_t> row(out.Row(y), out.Row(y) + stride);
      EXPECT_EQ(row != std::vector<uint8_t>(static_cast<size_t>(stride), 0x5B), y < 8)
          << FormatText(format) << " row " << y;
    }
    EXPECT_TRUE(out.OnlyRowsWritten(static_cast<size_t>(stride))) << FormatText(format);
  }
}

// ---------------------------------------------------------------------------
// The vector choice of the decoder on whole frames; the verify-decoder's
// refusals. (The header forms, aliases, realignment and vector choice on a
// header alone, with every family's: test_entry.cpp.)

// On whole frames the vector choice gives the scalar routine's image and
// cursor, and without SSE refuses with nothing written: "v210" of width
// 1920 through the decoder, of width 48 (progressive) through the
// verify-decoder, and "v216" with a stride off 16.
TEST(Ycc422x10Entry, VectorChoiceOnWholeFrames) {
  struct Case {
    bool redecode;
    uint32_t codingFlags;
    PixelFormat format;
    int32_t width;
    uint32_t decodeFlags;
    int32_t rowBytes;
    CodecStatus status;
  };
  const Case cases[] = {
      {false, kInterlaced, kv210, 1920, kVec | kSse, 5120, 0},   {false, kInterlaced, kv210, 1920, kVec | kSse, -5120, 0},
      {false, kInterlaced, kv210, 1920, kVec | kSse, 5128, 0},   {false, kInterlaced, kv210, 1920, kVec, 5120, 7},
      {false, kInterlaced, kv210, 1920, kVec, 5128, 0},          {false, kInterlaced, kv210, 1920, kSse, 5120, 0},
      {false, kInterlaced, kv210, 1920, 0, 5120, 0},             {true, 0, kv210, 48, kVec | kSse, 128, 0},
      {true, 0, kv210, 48, kVec | kSse, -128, 0},                {true, 0, kv210, 48, kVec | kSse, 136, 0},
      {true, 0, kv210, 48, kVec, 128, 7},                        {true, 0, kv210, 48, kVec, 136, 0},
      {true, kInterlaced, kv216, 15, kVec | kSse, 136, 0},       {true, kInterlaced, kv216, 16, kVec | kSse, 64, 0},
      {true, kInterlaced, kv216, 16, kVec | kSse | 4u, 64, 0},   {true, kInterlaced, kv216, 16, kVec | 4u, 64, 7},
  };
  const int32_t height = 3;
  for (const Case& k : cases) {
    const std::string label = FormatText(k.format) + " width " + std::to_string(k.width) + " flags " +
                              std::to_string(k.decodeFlags) + " stride " + std::to_string(k.rowBytes) +
                              (k.redecode ? " redecode" : "");
    const size_t used = RowBytesOf(k.format, k.width);
    GuardedImage image(height, static_cast<int32_t>(used));
    FillImage(image, k.format, RandomRows(k.width, height, 3), k.width);
    const Frame f = EncodeFrame(k.format, k.codingFlags, k.width, image);
    ASSERT_EQ(f.status, 0) << label;
    const PlacedBuffer coded(f.bytes, 0);
    const bool interlaced = (k.codingFlags & kInterlaced) != 0;
    // The scalar routine, called directly.
    GuardedImage direct(height, k.rowBytes);
    PlacedBuffer directRows(VorelYCbCrA10bv4224ImageBufferSize(0, k.width), 0, 0x33);
    Cursor d{5, 0};
    CodecStatus scalar = 7;
    if (k.format == kv210) {
      scalar = interlaced ? VorelYCbCr10bv422iTov210Decode(k.width, height, k.rowBytes, direct.base(), &d.wordPos,
                                                           &d.bitPos, coded.data())
                          : VorelYCbCr10bv422pTov210Decode(k.width, height, k.rowBytes, direct.base(), &d.wordPos,
                                                           &d.bitPos, coded.data(), directRows.data());
    } else {
      scalar = interlaced ? VorelYCbCr10bv422iTov216Decode(k.width, height, k.rowBytes, direct.base(), &d.wordPos,
                                                           &d.bitPos, coded.data())
                          : VorelYCbCr10bv422pTov216Decode(k.width, height, k.rowBytes, direct.base(), &d.wordPos,
                                                           &d.bitPos, coded.data(), directRows.data());
    }
    ASSERT_EQ(scalar, 0) << label;
    GuardedImage out(height, k.rowBytes);
    PlacedBuffer rowBuffer(VorelYCbCrA10bv4224ImageBufferSize(0, k.width), 0, 0x33);
    Cursor c{0, 0};
    const CodecStatus s =
        k.redecode ? VorelYCbCrA10bv4224Redecode(k.format, k.codingFlags, k.width, height, k.rowBytes, out.base(), 0,
                                                 &c.wordPos, &c.bitPos, coded.data(), k.decodeFlags, rowBuffer.data())
                   : VorelYCbCrA10bv4224Decode(k.format, k.width, height, k.rowBytes, out.base(), 0, &c.wordPos,
                                               &c.bitPos, coded.data(), k.decodeFlags, rowBuffer.data());
    EXPECT_EQ(s, k.status) << label;
    if (k.status == 7) {
      EXPECT_EQ(c, (Cursor{5, 0})) << label;
      EXPECT_TRUE(out.OnlyRowsWritten(0)) << label;
      continue;
    }
    EXPECT_EQ(c, d) << label;
    EXPECT_EQ(c, f.end) << label;
    EXPECT_EQ(out.Packed(used), direct.Packed(used)) << label;
    EXPECT_EQ(out.Packed(used), image.Packed(used)) << label;
    EXPECT_TRUE(out.OnlyRowsWritten(used)) << label;
  }
}

// The verify-decoder takes only the frame the encoder wrote for its
// pixel format and coding flags: the chooser's coding, byte for byte, in the
// written header form, read at the cursor's word whatever bitPos holds. A
// format without a coding or a wrong coding word refuse with the cursor as
// given; a wrong lead or marker, and "R10k" and "r210", which have no
// routine, after the header. Nothing is written.
TEST(Ycc422x10Redecode, RefusalsAndTheCursor) {
  enum Spoil { kNone, kDrov, kMarkerAD, kStored };
  struct Case {
    const char* what;
    PixelFormat encoded;  // 0: no frame, only the header of `stored`
    uint32_t encodeFlags;
    PixelFormat format;
    uint32_t codingFlags;
    Spoil spoil;
    CodingFormat stored;
    CodecStatus status;
    int32_t advance;  // of wordPos on a refusal
  };
  const CodingFormat p10 = cf::kYCbCr10bv422p;
  const Case cases[] = {
      {"yuvu", 0, 0, Fcc("yuvu"), 0, kStored, p10, 7, 0},
      {"b48r", 0, 0, Fcc("b48r"), 0, kStored, p10, 7, 0},
      {"16", 0, 0, 16, 2, kStored, p10, 7, 0},
      {"L555", 0, 0, Fcc("L555"), 3, kStored, p10, 7, 0},
      {"2Vuy", 0, 0, Fcc("2Vuy"), 0, kStored, cf::kYCbCr8bv422p, 7, 0},
      {"interlaced frame, progressive asked", kv216, kInterlaced, kv216, 0, kNone, 0, 7, 0},
      {"progressive frame, interlaced asked", kv216, 0, kv216, kInterlaced, kNone, 0, 7, 0},
      {"alpha frame, no alpha asked", kV416, kKeepAlpha, kV416, 0, kNone, 0, 7, 0},
      {"no alpha frame, alpha asked", kV416, kInterlaced, kV416, kInterlaced | kKeepAlpha, kNone, 0, 7, 0},
      {"keepAlpha without alpha", kv216, 0, kv216, kKeepAlpha, kNone, 0, 0, 0},
      {"bits above 1", kv210, kInterlaced, kv210, kInterlaced | 0xFFFFFFF0u, kNone, 0, 0, 0},
      {"alias 82 59 52 59", kv216, 0, kv216, 0, kStored, CodingBytes(0x82, 0x59, 0x52, 0x59), 7, 0},
      {"byte-reversed", kv216, 0, kv216, 0, kStored, CodingBytes(0x59, 0x52, 0x59, 0xA2), 7, 0},
      {"BYRY for v216", kv216, 0, kv216, 0, kStored, cf::kYCbCr8bv422p, 7, 0},
      {"Drov", kv216, 0, kv216, 0, kDrov, 0, 7, 5},
      {"0xAD", kV416, kKeepAlpha, kV416, kKeepAlpha, kMarkerAD, 0, 7, 5},
      {"R10k", Fcc("R10k"), 0, Fcc("R10k"), 0, kNone, 0, 7, 5},
      {"r210", Fcc("r210"), kInterlaced, Fcc("r210"), kInterlaced, kNone, 0, 7, 5},
  };
  const int32_t width = 6, height = 2;
  for (const Case& k : cases) {
    for (const Cursor start : {Cursor{0, 0}, Cursor{3, 7}}) {
      const std::string label = std::string(k.what) + " from word " + std::to_string(start.wordPos);
      std::vector<uint8_t> frame(EntryFrameBytes(start, 400), 0);
      Cursor e = start;
      if (k.encoded != 0) {
        const size_t stored = RowBytesOf(k.encoded, width);
        const size_t used = stored != 0 ? stored : 4 * static_cast<size_t>(width);
        GuardedImage image(height, static_cast<int32_t>(used));
        image.Fill(vorel::test::RandomBytes(used * height, 1), used);
        const CodecStatus s = VorelYCbCrA10bv4224Encode(k.encoded, k.encodeFlags, width, height,
                                                        static_cast<int32_t>(used), image.base(), 0, &e.wordPos,
                                                        &e.bitPos, frame.data());
        ASSERT_EQ(s, k.encoded == Fcc("R10k") || k.encoded == Fcc("r210") ? 7 : 0) << label;
      }
      uint8_t* header = frame.data() + 4 * start.wordPos;
      if (k.spoil == kStored) PutHeader(header, k.stored);
      if (k.spoil == kDrov) std::memcpy(header, "Drov", 4);
      if (k.spoil == kMarkerAD) header[8] = 0xAD;
      const PlacedBuffer coded(frame, 0);
      const size_t outRow = 8 * static_cast<size_t>(width);
      GuardedImage out(height, static_cast<int32_t>(outRow));
      PlacedBuffer rowBuffer(VorelYCbCrA10bv4224ImageBufferSize(kKeepAlpha, width), 0, 0x33);
      Cursor c = start;
      EXPECT_EQ(VorelYCbCrA10bv4224Redecode(k.format, k.codingFlags, width, height, static_cast<int32_t>(outRow),
                                            out.base(), 0, &c.wordPos, &c.bitPos, coded.data(), 0, rowBuffer.data()),
                k.status)
          << label;
      if (k.status == 0) {
        EXPECT_EQ(c, e) << label;
        continue;
      }
      EXPECT_EQ(c, (Cursor{start.wordPos + k.advance, start.bitPos})) << label;
      EXPECT_TRUE(out.OnlyRowsWritten(0)) << label;
      EXPECT_EQ(coded.bytes(), frame) << label;
    }
  }
}

// ---------------------------------------------------------------------------
// Round trips.

struct Start {
  Cursor at;
  const char* what;
};
const Start kStarts[] = {{{0, 0}, "word 0"}, {{3, 0}, "header at word 3"}, {{3, 13}, "word 3, bit 13"},
                         {{0, 31}, "word 0, bit 31"}};

// Images of uniformly random samples (rows coded and raw) in "v210",
// "v216" (random low bits, which come back 0) and "Y216" (codes 4 to 1019,
// random low bits), every width to 40 and 1920, heights 1 to 5, both scans,
// rows top-down with padding and bottom-up, from four start cursors: the
// family's encoder and VorelAnyEncode write the same frame, and the
// family's decoder, VorelAnyDecode and the family's verify-decoder give
// every sample back, the second luma of an odd width's last pair too, end
// on the encoder's cursor and write nothing but the rows.
TEST(Ycc422x10RoundTrip, PackedLayoutsThroughTheEntryPoints) {
  std::vector<int32_t> widths;
  for (int32_t w = 1; w <= 40; ++w) widths.push_back(w);
  widths.push_back(1920);
  uint32_t seed = 0;
  for (const PixelFormat format : {kv210, kv216, kY216}) {
    for (const int32_t width : widths) {
      for (int32_t height = 1; height <= 5; ++height) {
        for (const uint32_t flags : {0u, kInterlaced}) {
          for (const bool bottomUp : {false, true}) {
            const Start& start = kStarts[seed % 4];
            const size_t used = RowBytesOf(format, width);
            const int32_t stride = bottomUp ? -static_cast<int32_t>((used + 15) / 16 * 16) : static_cast<int32_t>(used + 12);
            const std::string label = FormatText(format) + " " + std::to_string(width) + "x" + std::to_string(height) +
                                      " flags " + std::to_string(flags) + " stride " + std::to_string(stride) + " " +
                                      start.what;
            const std::vector<PairRow> rows =
                RandomRows(width, height, ++seed, format == kY216 ? 4 : 0, format == kY216 ? 1019 : 1023);
            std::vector<std::vector<uint8_t>> src, want;
            for (const PairRow& r : rows) {
              want.push_back(StoredRow(format, r, width));
              src.push_back(format == kv210   ? V210Row(r, seed % 4)
                            : format == kv216 ? PairWords(r, 6, seed % 64)
                                              : PairWords(r, 4, seed % 16));
            }
            GuardedImage image(height, stride);
            image.Fill(vorel::test::RandomBytes(static_cast<size_t>(std::abs(stride)) * height, seed),
                       static_cast<size_t>(std::abs(stride)));
            image.Fill(Joined(src), used);
            const Frame f = EncodeFrame(format, flags, width, image, start.at);
            ASSERT_EQ(f.status, 0) << label;
            EXPECT_TRUE(f.guards) << label;
            const Frame any = EncodeFrame(format, flags, width, image, start.at, true);
            EXPECT_EQ(any.status, 0) << label;
            EXPECT_EQ(any.end, f.end) << label;
            EXPECT_EQ(any.bytes, f.bytes) << label;
            const PlacedBuffer coded(f.bytes, 0);
            for (int d = 0; d < 3; ++d) {
              GuardedImage out(height, stride);
              PlacedBuffer rowBuffer(VorelYCbCrA10bv4224ImageBufferSize(flags, width), 1, 0x33);
              Cursor c = start.at;
              CodecStatus s = 0;
              if (d == 0) {
                s = VorelYCbCrA10bv4224Decode(format, width, height, stride, out.base(), 0, &c.wordPos, &c.bitPos,
                                              coded.data(), 0, rowBuffer.data());
              } else if (d == 1) {
                s = VorelAnyDecode(format, width, height, stride, out.base(), 0, &c.wordPos, &c.bitPos, coded.data(),
                                   0, rowBuffer.data());
              } else {
                s = VorelYCbCrA10bv4224Redecode(format, flags, width, height, stride, out.base(), 0, &c.wordPos,
                                                &c.bitPos, coded.data(), 0, rowBuffer.data());
              }
              ASSERT_EQ(s, 0) << label << " decoder " << d;
              EXPECT_EQ(c, f.end) << label << " decoder " << d;
              ASSERT_EQ(out.Packed(used), Joined(want)) << label << " decoder " << d;
              EXPECT_TRUE(out.OnlyRowsWritten(used)) << label << " decoder " << d;
              EXPECT_TRUE(rowBuffer.GuardsIntact()) << label << " decoder " << d;
            }
          }
        }
      }
    }
  }
}

// "V416" through the family's four codings: luma comes back exactly (its
// low 6 bits 0), alpha too when keepAlpha codes it and 0xEB00 otherwise.
// The chroma is resampled to 4:2:2 and back, and is not compared.
TEST(Ycc422x10RoundTrip, V416ThroughTheFourCodings) {
  uint32_t seed = 100;
  for (const int32_t width : {1, 2, 3, 5, 8, 17, 40, 1920}) {
    for (int32_t height = 1; height <= 5; ++height) {
      for (uint32_t flags = 0; flags < 4; ++flags) {
        const Start& start = kStarts[seed % 4];
        const size_t used = RowBytesOf(kV416, width);
        const int32_t stride = flags % 2 ? -static_cast<int32_t>(used) : static_cast<int32_t>(used + 8);
        const std::string label = std::to_string(width) + "x" + std::to_string(height) + " flags " +
                                  std::to_string(flags) + " " + start.what;
        const std::vector<PairRow> rows = RandomRows(width, height, ++seed);
        std::vector<std::vector<uint8_t>> src;
        for (const PairRow& r : rows) src.push_back(V416Row(r, width, seed % 64));
        GuardedImage image(height, stride);
        image.Fill(Joined(src), used);
        const Frame f = EncodeFrame(kV416, flags, width, image, start.at);
        ASSERT_EQ(f.status, 0) << label;
        EXPECT_TRUE(f.guards) << label;
        const PlacedBuffer coded(f.bytes, 0);
        for (const bool redecode : {false, true}) {
          GuardedImage out(height, stride);
          PlacedBuffer rowBuffer(VorelYCbCrA10bv4224ImageBufferSize(flags, width), 3, 0x33);
          Cursor c = start.at;
          const CodecStatus s =
              redecode ? VorelYCbCrA10bv4224Redecode(kV416, flags, width, height, stride, out.base(), 0, &c.wordPos,
                                                     &c.bitPos, coded.data(), 0, rowBuffer.data())
                       : VorelYCbCrA10bv4224Decode(kV416, width, height, stride, out.base(), 0, &c.wordPos,
                                                   &c.bitPos, coded.data(), 0, rowBuffer.data());
          ASSERT_EQ(s, 0) << label << " redecode " << redecode;
          EXPECT_EQ(c, f.end) << label;
          EXPECT_TRUE(out.OnlyRowsWritten(used)) << label;
          EXPECT_TRUE(rowBuffer.GuardsIntact()) << label;
          for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
              const Pair& p = rows[static_cast<size_t>(y)][static_cast<size_t>(x / 2)];
              const uint8_t* px = out.Row(y) + 8 * x;
              ASSERT_EQ(Get16(px + 4), (x % 2 ? p.y1 : p.y0) << 6) << label << " row " << y << " pixel " << x;
              ASSERT_EQ(Get16(px + 6), (flags & kKeepAlpha) ? (x % 2 ? p.a1 : p.a0) << 6 : 0xEB00u)
                  << label << " row " << y << " pixel " << x;
            }
          }
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Decoders into the 8-bit 4:2:2 pair layouts "2vuy", "yuvs" and "UYVY": each
// sample the top 8 bits of its 10-bit code (no rounding), at the
// catalogue's places, the last pair of an odd width whole; the alpha of the
// 4:2:2:4 codings read and dropped.

const PixelFormat k2vuy = Fcc("2vuy"), kyuvs = Fcc("yuvs"), kUYVY = Fcc("UYVY");
constexpr CodingFormat kFourCodings[] = {cf::kYCbCr10bv422i, cf::kYCbCr10bv422p, cf::kYCbCrA10bv4224i,
                                         cf::kYCbCrA10bv4224p};

// A pair of the byte layouts: the byte of each sample at its place.
std::vector<uint8_t> PairBytes(PixelFormat format, const Pair& p) {
  const uint8_t y0 = static_cast<uint8_t>(p.y0 >> 2), cb = static_cast<uint8_t>(p.cb >> 2),
                y1 = static_cast<uint8_t>(p.y1 >> 2), cr = static_cast<uint8_t>(p.cr >> 2);
  if (format == k2vuy) return {cb, y0, cr, y1};
  if (format == kyuvs) return {y0, cb, y1, cr};
  return {y0, cr, y1, cb};
}

// A frame of raw rows of `coding` from word 0: every row's flag 1, then
// each pair's samples in the coding's order, 10 bits each.
std::vector<uint8_t> RawRowsFrame(CodingFormat coding, const std::vector<PairRow>& rows) {
  const bool alpha = coding == cf::kYCbCrA10bv4224i || coding == cf::kYCbCrA10bv4224p;
  StreamBuilder b(20 + 16 * 64, 5, 0);
  for (const PairRow& r : rows) {
    b.Bits(1, 1);
    for (const Pair& p : r) PutRawPair(b, p, alpha);
  }
  std::vector<uint8_t> frame = b.Finish();
  PutHeader(frame.data(), coding);
  return frame;
}

// Width 3, two raw rows: 1023 gives 255, 3 gives 0, 4 gives 1, 514 and 517
// give 128 and 129 (the latter the second luma of the last pair, beyond the
// image); the alpha codings, whatever their alpha, give the same bytes;
// nothing past a row's two pairs is written.
TEST(Ycc422x10Bytes, TopEightBitsOfEachCodeAtTheLayoutsPlaces) {
  const std::vector<PairRow> rows = {{{1023, 3, 4, 514, 0, 1023}, {0, 1020, 517, 255, 77, 5}},
                                     {{1, 1022, 1021, 2, 600, 601}, {515, 516, 255, 256, 1, 2}}};
  for (const CodingFormat coding : kFourCodings) {
    const PlacedBuffer coded(RawRowsFrame(coding, rows), 0);
    for (const PixelFormat format : {k2vuy, kyuvs, kUYVY}) {
      const std::string label = FormatText(format) + " from " + vorel::test::CodingText(coding);
      GuardedImage out(2, 16, 0, 0x5B);
      PlacedBuffer rowBuffer(VorelYCbCrA10bv4224ImageBufferSize(kKeepAlpha, 3), 0, 0x33);
      Cursor c{0, 0};
      for (const uint32_t flags : {0u, kVec | kSse}) {
        ASSERT_EQ(VorelYCbCrA10bv4224Decode(format, 3, 2, 16, out.base(), 0, &c.wordPos, &c.bitPos, coded.data(),
                                            flags, rowBuffer.data()),
                  0)
            << label;
        std::vector<std::vector<uint8_t>> want;
        for (const PairRow& r : rows) want.push_back(Joined({PairBytes(format, r[0]), PairBytes(format, r[1])}));
        EXPECT_EQ(out.Packed(8), Joined(want)) << label << " flags " << flags;
        EXPECT_TRUE(out.OnlyRowsWritten(8)) << label;
        c = Cursor{0, 0};
      }
    }
  }
  // The hand-made bytes themselves, "2vuy" Cb Y0 Cr Y1, "yuvs" Y0 Cb Y1 Cr,
  // "UYVY" Y0 Cr Y1 Cb.
  EXPECT_EQ(PairBytes(k2vuy, rows[0][0]), (std::vector<uint8_t>{0, 255, 128, 1}));
  EXPECT_EQ(PairBytes(kyuvs, rows[0][1]), (std::vector<uint8_t>{0, 255, 129, 63}));
  EXPECT_EQ(PairBytes(kUYVY, rows[0][0]), (std::vector<uint8_t>{255, 128, 1, 0}));
}

// Coded frames, from the encoders ("v216" for the codings without alpha,
// "V416" with keepAlpha for those with it), at widths about the four-pair
// steps and chunks: the bytes are the top bytes of the frame's "v216"
// words, as the decoder writes them with and without the vector flags, and
// nothing else of the image is written.
TEST(Ycc422x10Bytes, CodedFramesGiveTheTopBytesOfTheirV216Words) {
  uint32_t seed = 500;
  for (const int32_t width : {1, 2, 3, 7, 8, 31, 33, 64, 515}) {
    for (uint32_t flags = 0; flags < 4; ++flags) {
      const int32_t height = 4;
      const Frame f = RandomFrame(width, height, flags, ++seed);
      ASSERT_EQ(f.status, 0);
      GuardedImage words(height, static_cast<int32_t>(RowBytesOf(kv216, width)));
      ASSERT_EQ(DecodeInto(kv216, flags, width, f, words).status, 0);
      const PlacedBuffer coded(f.bytes, 0);
      for (const PixelFormat format : {k2vuy, kyuvs, kUYVY}) {
        const size_t bytes = RowBytesOf(format, width);
        for (const int32_t stride : {static_cast<int32_t>((bytes + 15) / 16 * 16), -static_cast<int32_t>(bytes + 4)}) {
          for (const uint32_t decodeFlags : {0u, kVec | kSse}) {
            const std::string label = FormatText(format) + " width " + std::to_string(width) + " flags " +
                                      std::to_string(flags) + " stride " + std::to_string(stride) + " decode flags " +
                                      std::to_string(decodeFlags);
            GuardedImage out(height, stride, 4, 0x5B);
            PlacedBuffer rowBuffer(VorelYCbCrA10bv4224ImageBufferSize(flags, width), 0, 0x33);
            Cursor c{0, 0};
            ASSERT_EQ(VorelYCbCrA10bv4224Decode(format, width, height, stride, out.base(), 0, &c.wordPos, &c.bitPos,
                                                coded.data(), decodeFlags, rowBuffer.data()),
                      0)
                << label;
            EXPECT_EQ(c, f.end) << label;
            for (int32_t y = 0; y < height; ++y) {
              for (int32_t k = 0; k < PairsOf(width); ++k) {
                const uint8_t* w = words.Row(y) + 8 * k;
                const Pair p{Get16(w + 2) >> 6, Get16(w) >> 6, Get16(w + 6) >> 6, Get16(w + 4) >> 6, 0, 0};
                const std::vector<uint8_t> got(out.Row(y) + 4 * k, out.Row(y) + 4 * k + 4);
                ASSERT_EQ(got, PairBytes(format, p)) << label << " row " << y << " pair " << k;
              }
            }
            EXPECT_TRUE(out.OnlyRowsWritten(bytes)) << label;
            EXPECT_TRUE(rowBuffer.GuardsIntact()) << label;
          }
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The vector routines on worked frames, through the decoder with the vector
// flags and a stride of whole 16-byte blocks: the same bytes as the scalar
// routines' (decode flags 0), which the frames pin down.

const PixelFormat kPairLayouts[] = {kv216, kv210, k2vuy, kyuvs, kUYVY};

bool HasAlphaCoding(CodingFormat coding) { return coding == cf::kYCbCrA10bv4224i || coding == cf::kYCbCrA10bv4224p; }
bool Progressive(CodingFormat coding) { return coding == cf::kYCbCr10bv422p || coding == cf::kYCbCrA10bv4224p; }
uint32_t CodingFlagsOf(CodingFormat coding) {
  return (HasAlphaCoding(coding) ? kKeepAlpha : 0) | (Progressive(coding) ? 0 : kInterlaced);
}

// A frame of `coding` from word 0 decoded into `format` through the
// decoder: the image (rows of `stride` at `phase` past a 16-byte boundary,
// 0x5B around and between the rows; top row first), status and end cursor.
struct Through {
  CodecStatus status = 0;
  Cursor end;
  std::vector<uint8_t> rows;
  bool onlyRows = false;
};
Through DecodeThrough(const std::vector<uint8_t>& frame, CodingFormat coding, PixelFormat format, int32_t width,
                      int32_t height, int32_t stride, size_t phase, uint32_t decodeFlags) {
  const PlacedBuffer coded(frame, 0);
  GuardedImage out(height, stride, phase, 0x5B);
  PlacedBuffer rowBuffer(VorelYCbCrA10bv4224ImageBufferSize(CodingFlagsOf(coding), width), 0, 0x33);
  Through t;
  t.status = VorelYCbCrA10bv4224Decode(format, width, height, stride, out.base(), 0, &t.end.wordPos, &t.end.bitPos,
                                       coded.data(), decodeFlags, rowBuffer.data());
  const size_t used = RowBytesOf(format, width);
  t.rows = out.Packed(static_cast<size_t>(std::abs(stride)));
  t.onlyRows = out.OnlyRowsWritten(used) && rowBuffer.GuardsIntact();
  return t;
}

// The stored row of these pairs in one of the pair layouts.
std::vector<uint8_t> PairLayoutRow(PixelFormat format, const PairRow& row) {
  if (format == kv210) return V210Row(row);
  if (format == kv216) return PairWords(row, 6);
  std::vector<std::vector<uint8_t>> pairs;
  for (const Pair& p : row) pairs.push_back(PairBytes(format, p));
  return Joined(pairs);
}

// Width 32 (16 pairs, every row longer than the four-pair steps need),
// every sample 1023: the coded rows take residual 521 for the first luma
// (from 502), 511 for the first chroma (from 512) and 0 after them, and the
// progressive rows below the first predict 1023 throughout. "v216" gives
// 0xFFC0 in every word, the byte layouts 0xFF, "v210" 0x3FFFFFFF (its
// last word 0x3FF, of the 64th sample alone), at every base phase the check
// allows.
TEST(Ycc422x10Vector, TopCodesAtEveryBasePhase) {
  const int32_t width = 32, height = 3;
  for (const CodingFormat coding : kFourCodings) {
    const bool alpha = HasAlphaCoding(coding);
    const vorel::CodeSet1024& codes = Progressive(coding) ? kProgressiveCodes : kInterlacedCodes;
    StreamBuilder b(20 + 16 * 1024, 5, 0);
    for (int32_t y = 0; y < height; ++y) {
      b.Bits(0, 1);
      for (int32_t k = 0; k < PairsOf(width); ++k) {
        const bool first = k == 0 && (y == 0 || !Progressive(coding));
        if (alpha) b.Code(codes, kChroma, 0);
        b.Code(codes, kLuma, first ? 521 : 0).Code(codes, kChroma, first ? 511 : 0);
        if (alpha) b.Code(codes, kChroma, 0);
        b.Code(codes, kLuma, 0).Code(codes, kChroma, first ? 511 : 0);
      }
    }
    std::vector<uint8_t> frame = b.Finish();
    PutHeader(frame.data(), coding);
    for (const PixelFormat format : kPairLayouts) {
      const size_t used = RowBytesOf(format, width);
      const int32_t stride = static_cast<int32_t>((used + 15) / 16 * 16 + 16);
      const std::vector<uint8_t> row = PairLayoutRow(format, PairRow(PairsOf(width), Pair{1023, 1023, 1023, 1023, 0, 0}));
      if (format == kv216) {
        EXPECT_EQ(Get16(&row[0]), 0xFFC0u);
      }
      if (format == kv210) {
        EXPECT_EQ(Get16(&row[0]) | Get16(&row[2]) << 16, 0x3FFFFFFFu);
        EXPECT_EQ(Get16(&row[used - 4]) | Get16(&row[used - 2]) << 16, 0x3FFu);
      }
      const size_t step = format == kv216 ? 8 : 4;
      for (size_t phase = 0; phase < 16; phase += step) {
        const std::string label = FormatText(format) + " from " + vorel::test::CodingText(coding) + " base phase " +
                                  std::to_string(phase);
        const Through t = DecodeThrough(frame, coding, format, width, height, stride, phase, kVec | kSse);
        ASSERT_EQ(t.status, 0) << label;
        for (int32_t y = 0; y < height; ++y) {
          EXPECT_EQ(std::vector<uint8_t>(t.rows.begin() + y * stride, t.rows.begin() + y * stride + static_cast<long>(used)),
                    row)
              << label << " row " << y;
        }
        EXPECT_TRUE(t.onlyRows) << label;
      }
    }
  }
}

// "v210" rows of 1 to 6 pixels (8, 8, 12, 12, 16 and 16 bytes), 30 to 36
// (80 to 96 bytes) and 1920 (5120 bytes): the vector routines write each
// row's words and nothing after them, the bytes the scalar routines write;
// the codings without alpha give the coded image back.
TEST(Ycc422x10Vector, V210RowLengthsAndTheBytesAfterThem) {
  std::vector<int32_t> widths = {1, 2, 3, 4, 5, 6};
  for (int32_t w = 30; w <= 36; ++w) widths.push_back(w);
  widths.push_back(1920);
  EXPECT_EQ(RowBytesOf(kv210, 1), 8u);
  EXPECT_EQ(RowBytesOf(kv210, 3), 12u);
  EXPECT_EQ(RowBytesOf(kv210, 6), 16u);
  EXPECT_EQ(RowBytesOf(kv210, 31), 88u);
  EXPECT_EQ(RowBytesOf(kv210, 34), 92u);
  EXPECT_EQ(RowBytesOf(kv210, 36), 96u);
  EXPECT_EQ(RowBytesOf(kv210, 1920), 5120u);
  uint32_t seed = 900;
  for (const int32_t width : widths) {
    for (const uint32_t flags : {0u, kInterlaced}) {
      const int32_t height = 4;
      const size_t used = RowBytesOf(kv210, width);
      const std::vector<PairRow> rows = RandomRows(width, height, ++seed);
      GuardedImage image(height, static_cast<int32_t>(used));
      FillImage(image, kv210, rows, width);
      const Frame f = EncodeFrame(kv210, flags, width, image);
      ASSERT_EQ(f.status, 0);
      const CodingFormat coding = flags == 0 ? cf::kYCbCr10bv422p : cf::kYCbCr10bv422i;
      const int32_t stride = static_cast<int32_t>((used + 15) / 16 * 16 + 16);
      for (const int sign : {1, -1}) {
        const std::string label = "width " + std::to_string(width) + " flags " + std::to_string(flags) + " stride " +
                                  std::to_string(sign * stride);
        const Through vec = DecodeThrough(f.bytes, coding, kv210, width, height, sign * stride, 0, kVec | kSse);
        const Through scalar = DecodeThrough(f.bytes, coding, kv210, width, height, sign * stride, 0, 0);
        ASSERT_EQ(vec.status, 0) << label;
        EXPECT_EQ(vec.end, f.end) << label;
        EXPECT_EQ(vec.rows, scalar.rows) << label;
        EXPECT_TRUE(vec.onlyRows) << label;
        for (int32_t y = 0; y < height; ++y) {
          EXPECT_EQ(std::vector<uint8_t>(vec.rows.begin() + y * stride, vec.rows.begin() + y * stride + static_cast<long>(used)),
                    V210Row(rows[static_cast<size_t>(y)]))
              << label << " row " << y;
        }
      }
    }
  }
}

// The SSE2 "v210" writer against the scalar one, a row written as runs of
// pairs the way the decoders hand them over: runs of every length from 1
// to 14 pairs one after another (so that runs start at every place in a
// group of three and end at every place after it, whole steps of six and
// of three between), and runs of random lengths; the bytes of the row and
// of the words after it the same.
TEST(Ycc422x10Vector, V210WriterRunsAgreeWithTheScalarWriter) {
  using Scalar = vorel::ycc::V210WriterAt<10>;
  using Vector = vorel::ycc::V210WriterSSE<10>;
  constexpr int kPairs = 97;
  std::mt19937 rng(4242);
  std::vector<uint16_t> groups(4 * kPairs);
  for (uint16_t& v : groups) v = static_cast<uint16_t>(rng() & 1023u);
  std::vector<std::vector<int>> splits;
  for (int length = 1; length <= 14; ++length) splits.push_back(std::vector<int>(kPairs, length));
  for (int k = 0; k < 8; ++k) {
    std::vector<int> runs(kPairs);
    for (int& n : runs) n = 1 + static_cast<int>(rng() % 20u);
    splits.push_back(runs);
  }
  const size_t rowBytes = 16 * ((kPairs + 2) / 3) + 32;
  for (size_t s = 0; s < splits.size(); ++s) {
    std::vector<uint8_t> scalar(rowBytes, 0xA5), vec(rowBytes, 0xA5);
    int k0 = 0;
    for (size_t r = 0; k0 < kPairs; ++r) {
      const int n = std::min(splits[s][r], kPairs - k0);
      Scalar::Write(scalar.data(), k0, n, groups.data() + 4 * k0);
      Vector::Write(vec.data(), k0, n, groups.data() + 4 * k0);
      ASSERT_EQ(vec, scalar) << "split " << s << ", the run of " << n << " pairs from pair " << k0;
      k0 += n;
    }
  }
}

// Width 40, height 8, YCbCr10bv422p, every code 16 bits long (residual 512
// in both columns): a row takes 1 + 80 x 16 = 1281 bits and the bound is
// 965 bytes, so the word after the seventh row ends past it: status 4 after
// seven rows, the eighth untouched, the cursor the scalar routine's, in
// every layout.
TEST(Ycc422x10Vector, SixteenBitCodesStopAfterTheSeventhRow) {
  const int32_t width = 40, height = 8;
  const uint32_t bound = VorelYCbCrA10bv4224CodingBufferSize(3, width, height);
  ASSERT_EQ(bound, 965u);
  ASSERT_EQ(vorel::test::CodeWord(kProgressiveCodes, 512, kLuma) >> 24, 16u);
  ASSERT_EQ(vorel::test::CodeWord(kProgressiveCodes, 512, kChroma) >> 24, 16u);
  StreamBuilder b(20 + 2048, 5, 0);
  for (int32_t y = 0; y < height; ++y) {
    b.Bits(0, 1);
    for (int32_t j = 0; j < 4 * PairsOf(width); ++j) b.Code(kProgressiveCodes, j % 2 ? kChroma : kLuma, 512);
  }
  ASSERT_EQ(b.Position(), 160 + 8 * 1281);
  std::vector<uint8_t> frame = b.Finish();
  PutHeader(frame.data(), cf::kYCbCr10bv422p);
  frame.resize(20 + bound);
  for (const PixelFormat format : kPairLayouts) {
    const size_t used = RowBytesOf(format, width);
    const int32_t stride = static_cast<int32_t>((used + 15) / 16 * 16);
    const Through vec = DecodeThrough(frame, cf::kYCbCr10bv422p, format, width, height, stride, 0, kVec | kSse);
    const Through scalar = DecodeThrough(frame, cf::kYCbCr10bv422p, format, width, height, stride, 0, 0);
    EXPECT_EQ(vec.status, kVorelReadBoundExceeded) << FormatText(format);
    EXPECT_EQ(scalar.status, kVorelReadBoundExceeded) << FormatText(format);
    EXPECT_EQ(vec.end, scalar.end) << FormatText(format);
    EXPECT_EQ(vec.rows, scalar.rows) << FormatText(format);
    EXPECT_TRUE(vec.onlyRows) << FormatText(format);
    for (int32_t y = 0; y < height; ++y) {
      const std::vector<uint8_t> row(vec.rows.begin() + y * stride, vec.rows.begin() + (y + 1) * stride);
      EXPECT_EQ(row != std::vector<uint8_t>(static_cast<size_t>(stride), 0x5B), y < 7)
          << FormatText(format) << " row " << y;
    }
  }
}

// A 4:2:2:4 frame decodes to the bytes of the 4:2:2 frame of the same luma
// and chroma codes and raw samples, whatever its alpha codes and raw alpha:
// hand-made rows, raw and coded, of codes of every length, widths about the
// four-pair steps, both scans, through the vector routines.
TEST(Ycc422x10Vector, AlphaCodingsGiveTheBytesOfTheCodingsWithout) {
  std::mt19937 rng(31);
  for (const bool progressive : {false, true}) {
    const vorel::CodeSet1024& codes = progressive ? kProgressiveCodes : kInterlacedCodes;
    const CodingFormat plain = progressive ? cf::kYCbCr10bv422p : cf::kYCbCr10bv422i;
    const CodingFormat alpha = progressive ? cf::kYCbCrA10bv4224p : cf::kYCbCrA10bv4224i;
    for (const int32_t width : {7, 31, 33, 64, 70}) {
      const int32_t height = 5;
      StreamBuilder with(20 + 64 * 1024, 5, 0), without(20 + 64 * 1024, 5, 0);
      for (int32_t y = 0; y < height; ++y) {
        const bool raw = y == 2;
        with.Bits(raw, 1);
        without.Bits(raw, 1);
        for (int32_t k = 0; k < PairsOf(width); ++k) {
          const auto any = [&] { return static_cast<uint32_t>(rng() % 1024); };
          const auto value = [&] { return rng() % 4 == 0 ? any() : static_cast<uint32_t>(rng() % 7 + 1021) % 1024; };
          const Pair p{value(), value(), value(), value(), any(), any()};
          if (raw) {
            PutRawPair(with, p, true);
            PutRawPair(without, p, false);
            continue;
          }
          with.Code(codes, kChroma, p.a0).Code(codes, kLuma, p.y0).Code(codes, kChroma, p.cb);
          with.Code(codes, kChroma, p.a1).Code(codes, kLuma, p.y1).Code(codes, kChroma, p.cr);
          without.Code(codes, kLuma, p.y0).Code(codes, kChroma, p.cb).Code(codes, kLuma, p.y1).Code(codes, kChroma, p.cr);
        }
      }
      std::vector<uint8_t> a = with.Finish(), n = without.Finish();
      PutHeader(a.data(), alpha);
      PutHeader(n.data(), plain);
      for (const PixelFormat format : kPairLayouts) {
        const std::string label = FormatText(format) + " width " + std::to_string(width) +
                                  (progressive ? " progressive" : " interlaced");
        const int32_t stride = static_cast<int32_t>((RowBytesOf(format, width) + 15) / 16 * 16);
        const Through ta = DecodeThrough(a, alpha, format, width, height, stride, 0, kVec | kSse);
        const Through tn = DecodeThrough(n, plain, format, width, height, stride, 0, kVec | kSse);
        const Through scalar = DecodeThrough(n, plain, format, width, height, stride, 0, 0);
        ASSERT_EQ(ta.status, 0) << label;
        ASSERT_EQ(tn.status, 0) << label;
        EXPECT_EQ(ta.rows, tn.rows) << label;
        EXPECT_EQ(tn.rows, scalar.rows) << label;
        EXPECT_TRUE(ta.onlyRows && tn.onlyRows) << label;
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Encoders from the other layouts: the worked values of the conversions, the
// alpha kinds, the clamps, the chroma filter and odd widths, read through
// each layout's pair source as the encoders read it.
namespace {

using namespace vorel;
namespace pf = vorel::pf;
using ycc422_10::RgbSource;
using ycc422_10::YccSource;

// A pair as Y0, Cb, Y1, Cr, A0, A1 (10-bit samples).
using Six = std::array<int, 6>;
Six One(int y, int cb, int cr, int a = 0) { return {y, cb, y, cr, a, a}; }

// The pairs a source gives for one stored row.
template <class Src>
std::vector<Six> PairsOfRow(const std::vector<uint8_t>& row, int32_t width, int32_t matrix = 0) {
  RoutineCall c{};
  c.width = width;
  c.ycbcrMatrix = matrix;
  const Src src(c);
  const int n = (width + 1) / 2;
  constexpr int K = Src::kAlpha ? 6 : 4;
  std::vector<uint16_t> s(static_cast<size_t>(n * K));
  src.Read(row.data(), 0, n, s.data());
  std::vector<Six> out;
  for (int k = 0; k < n; ++k) {
    const uint16_t* p = &s[static_cast<size_t>(k * K)];
    out.push_back(Src::kAlpha ? Six{p[1], p[2], p[4], p[5], p[0], p[3]} : Six{p[0], p[1], p[2], p[3], 0, 0});
  }
  return out;
}
template <class Src>
Six PixelOf(const std::vector<uint8_t>& px, int32_t matrix = 0) {
  return PairsOfRow<Src>(px, 1, matrix)[0];
}

// Pixels of the R'G'B' layouts from A, R, G, B levels.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}
std::vector<uint8_t> Argb8(int a, int r, int g, int b) { return Bytes({a, r, g, b}); }
std::vector<uint8_t> B64a(int a, int r, int g, int b) {
  std::vector<uint8_t> p(8);
  for (int i = 0; i < 4; ++i) pix::StoreBE16(&p[2 * i], static_cast<uint16_t>(std::array<int, 4>{a, r, g, b}[i]));
  return p;
}
std::vector<uint8_t> L64a(int a, int r, int g, int b) {
  std::vector<uint8_t> p(8);
  for (int i = 0; i < 4; ++i) pix::StoreLE16(&p[2 * i], static_cast<uint16_t>(std::array<int, 4>{a, r, g, b}[i]));
  return p;
}
std::vector<uint8_t> A46l(int a, int r, int g, int b) {
  std::vector<uint8_t> p(8);
  for (int i = 0; i < 4; ++i) pix::StoreLE16(&p[2 * i], static_cast<uint16_t>(std::array<int, 4>{b, g, r, a}[i]));
  return p;
}
// "F10k"/"S10k" (R at bit 22) and "F210"/"S210" (R at bit 20), big-endian.
std::vector<uint8_t> Word10(int r, int g, int b, int shift, uint32_t spare = 0) {
  std::vector<uint8_t> p(4);
  pix::StoreBE32(p.data(), (static_cast<uint32_t>(r) << (20 + shift)) | (static_cast<uint32_t>(g) << (10 + shift)) |
                               (static_cast<uint32_t>(b) << shift) | spare);
  return p;
}

// Every full-range R'G'B' layout's reading of one colour given at 8 bits
// (8-bit layouts), widened to 10 and 16 bits by repetition.
struct RgbCase {
  const char* what;
  int a, r, g, b;  // 8-bit levels
};
template <bool kAlpha>
std::vector<std::pair<std::string, Six>> FullRangeReadings(const RgbCase& c, int matrix) {
  const auto w10 = [](int v) { return v * 4 + v / 64; };
  const auto w16 = [](int v) { return v * 257; };
  std::vector<std::pair<std::string, Six>> v = {
      {"32", PixelOf<RgbSource<pf::k32, kAlpha>>(Argb8(c.a, c.r, c.g, c.b), matrix)},
      {"ABGR", PixelOf<RgbSource<pf::kABGR, kAlpha>>(Argb8(c.a, c.b, c.g, c.r), matrix)},
      {"RGBA", PixelOf<RgbSource<pf::kRGBA, kAlpha>>(Argb8(c.r, c.g, c.b, c.a), matrix)},
      {"BGRA", PixelOf<RgbSource<pf::kBGRA, kAlpha>>(Argb8(c.b, c.g, c.r, c.a), matrix)},
      {"b64a", PixelOf<RgbSource<pf::kb64a, kAlpha>>(B64a(w16(c.a), w16(c.r), w16(c.g), w16(c.b)), matrix)},
      {"L64A", PixelOf<RgbSource<pf::kL64A, kAlpha>>(L64a(w16(c.a), w16(c.r), w16(c.g), w16(c.b)), matrix)},
      {"A46L", PixelOf<RgbSource<pf::kA46L, kAlpha>>(A46l(w16(c.a), w16(c.r), w16(c.g), w16(c.b)), matrix)},
  };
  if constexpr (!kAlpha) {
    v.push_back({"24", PixelOf<RgbSource<pf::k24, false>>(Bytes({c.r, c.g, c.b}), matrix)});
    v.push_back({"24BG", PixelOf<RgbSource<pf::k24BG, false>>(Bytes({c.b, c.g, c.r}), matrix)});
    v.push_back({"F10k", PixelOf<RgbSource<pf::kF10k, false>>(Word10(w10(c.r), w10(c.g), w10(c.b), 2, 3), matrix)});
    v.push_back({"F210", PixelOf<RgbSource<pf::kF210, false>>(
                             Word10(w10(c.r), w10(c.g), w10(c.b), 0, 0xC0000000u), matrix)});
  }
  return v;
}

TEST(Ycc422x10Sources, PureRedWhiteBlackAndGreyInEveryRgbLayout) {
  const struct {
    RgbCase c;
    Six want[3];  // BT.601, BT.709, SMPTE 240M
  } cases[] = {
      {{"red", 255, 255, 0, 0}, {One(325, 362, 960, 940), One(250, 410, 960, 940), One(249, 408, 960, 940)}},
      {{"white", 0, 255, 255, 255}, {One(940, 512, 512, 64), One(940, 512, 512, 64), One(940, 512, 512, 64)}},
      {{"black", 128, 0, 0, 0}, {One(64, 512, 512, 504), One(64, 512, 512, 504), One(64, 512, 512, 504)}},
      {{"grey 128", 255, 128, 128, 128}, {One(504, 512, 512, 940), One(504, 512, 512, 940), One(504, 512, 512, 940)}},
  };
  for (const auto& k : cases) {
    for (int m = 0; m < 3; ++m) {
      // Matrix numbers beyond 2 are BT.601 too.
      for (int matrix : m == 0 ? std::vector<int>{0, 3, -1} : std::vector<int>{m}) {
        for (const auto& [name, got] : FullRangeReadings<true>(k.c, matrix)) {
          Six want = k.want[m];
          // 16-bit alpha 0x8080 (128 widened) is A12 2056: (2056 x 876 + 2047) / 4095 + 64.
          if (name == "b64a" || name == "L64A" || name == "A46L") {
            want[4] = want[5] = (k.c.a * 257 / 16 * 876 + 2047) / 4095 + 64;
          }
          EXPECT_EQ(got, want) << k.c.what << " " << name << " matrix " << matrix;
        }
        for (const auto& [name, got] : FullRangeReadings<false>(k.c, matrix)) {
          Six want = k.want[m];
          want[4] = want[5] = 0;
          EXPECT_EQ(got, want) << k.c.what << " " << name << " matrix " << matrix;
        }
      }
    }
  }
  // Pure red at 10 and 16 bits: (1023, 0, 0) and (65535, 0, 0).
  EXPECT_EQ((PixelOf<RgbSource<pf::kF10k, false>>(Word10(1023, 0, 0, 2))), One(325, 362, 960));
  EXPECT_EQ((PixelOf<RgbSource<pf::kF210, false>>(Word10(1023, 0, 0, 0), 1)), One(250, 410, 960));
  EXPECT_EQ((PixelOf<RgbSource<pf::kb64a, false>>(B64a(0, 65535, 0, 0), 2)), One(249, 408, 960));
}

TEST(Ycc422x10Sources, VideoRangeRgbUnderEachMatrixAndBelowBlack) {
  const Six red[3] = {One(325, 362, 960), One(250, 410, 960), One(249, 408, 960)};
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ((PixelOf<RgbSource<pf::kVRGB, false>>(Argb8(0, 235, 16, 16), m)), red[m]) << m;
    EXPECT_EQ((PixelOf<RgbSource<pf::kS10k, false>>(Word10(940, 64, 64, 2), m)), red[m]) << m;
    EXPECT_EQ((PixelOf<RgbSource<pf::kS210, false>>(Word10(940, 64, 64, 0), m)), red[m]) << m;
    EXPECT_EQ((PixelOf<RgbSource<pf::kVRGB, false>>(Argb8(0, 235, 235, 235), m)), One(940, 512, 512)) << m;
    EXPECT_EQ((PixelOf<RgbSource<pf::kVRGB, false>>(Argb8(0, 16, 16, 16), m)), One(64, 512, 512)) << m;
    EXPECT_EQ((PixelOf<RgbSource<pf::kS10k, false>>(Word10(940, 940, 940, 2), m)), One(940, 512, 512)) << m;
    EXPECT_EQ((PixelOf<RgbSource<pf::kS210, false>>(Word10(64, 64, 64, 0), m)), One(64, 512, 512)) << m;
  }
  // Below black, luma rounds half away from zero: under SMPTE 240M the sum
  // 185 x 4 + 615 x (-2) + 76 x 5 = -110 gives -1 and 185 x (-1) + 76 = -109
  // gives 0.
  EXPECT_EQ((PixelOf<RgbSource<pf::kVRGB, false>>(Argb8(0, 20, 14, 21), 2)), One(63, 524, 523));
  EXPECT_EQ((PixelOf<RgbSource<pf::kVRGB, false>>(Argb8(0, 15, 16, 17), 2)), One(64, 514, 509));
  // Full-range alpha of "VRGB" onto the video scale.
  EXPECT_EQ((PixelOf<RgbSource<pf::kVRGB, true>>(Argb8(128, 16, 16, 16))), One(64, 512, 512, 504));
}

TEST(Ycc422x10Sources, AlphaKinds) {
  // a: (A8 x 876 + 127) / 255 + 64; b: (A12 x 876 + 2047) / 4095 + 64, A12
  // the top 12 bits; c: A16 >> 6; d: 4 x A8; e below.
  const int a8[][2] = {{0, 64}, {1, 67}, {128, 504}, {254, 937}, {255, 940}};
  for (const auto& a : a8) {
    EXPECT_EQ((PixelOf<RgbSource<pf::kBGRA, true>>(Argb8(0, 0, 0, a[0]))[4]), a[1]) << a[0];
    EXPECT_EQ((PixelOf<YccSource<pf::kr408, true>>(Bytes({a[0], 0, 128, 128}))[4]), a[1]) << a[0];
  }
  // The same values as a row of 4-byte pixels, converted four at a time.
  std::vector<uint8_t> row;
  for (int i = 0; i < 8; ++i) {
    const std::vector<uint8_t> px = Argb8(0, 0, 0, a8[i % 5][0]);  // "BGRA": alpha in byte 3
    row.insert(row.end(), px.begin(), px.end());
  }
  const std::vector<Six> pairs = PairsOfRow<RgbSource<pf::kBGRA, true>>(row, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pairs[static_cast<size_t>(i / 2)][4 + i % 2], a8[i % 5][1]) << "pixel " << i;
  const int a16[][2] = {{0, 64},       {0x000F, 64},  {0x0010, 64}, {0x8000, 502},
                        {0x800F, 502}, {0xFFF0, 940}, {0xFFFF, 940}};
  for (const auto& a : a16) {
    EXPECT_EQ((PixelOf<RgbSource<pf::kb64a, true>>(B64a(a[0], 0, 0, 0))[4]), a[1]) << a[0];
    EXPECT_EQ((PixelOf<RgbSource<pf::kA46L, true>>(A46l(a[0], 0, 0, 0))[4]), a[1]) << a[0];
  }
  EXPECT_EQ((PixelOf<RgbSource<pf::kb64a, true>>(B64a(0x0020, 0, 0, 0))[4]), (2 * 876 + 2047) / 4095 + 64);
  for (int a : {0, 16, 128, 235, 255}) {
    EXPECT_EQ((PixelOf<YccSource<pf::kv408, true>>(Bytes({128, 16, 128, a}))), One(64, 512, 512, 4 * a)) << a;
    EXPECT_EQ((PixelOf<YccSource<pf::kVUYA, true>>(Bytes({128, 128, 16, a}))), One(64, 512, 512, 4 * a)) << a;
  }
  const auto v416 = [](int cr, int cb, int y, int a) {
    std::vector<uint8_t> p(8);
    for (int i = 0; i < 4; ++i) pix::StoreLE16(&p[2 * i], static_cast<uint16_t>(std::array<int, 4>{cr, cb, y, a}[i]));
    return p;
  };
  // "V416" and "b64a": the low bits below the sample never count.
  EXPECT_EQ((PairsOfRow<YccSource<pf::kV416, true>>(v416(0x803F, 0x7FFF, 0xEB3F, 0x803F), 1)[0]), One(940, 511, 512, 512));
  EXPECT_EQ((PixelOf<RgbSource<pf::kb64a, true>>(B64a(0x800F, 0xFFFF, 0x000F, 0x000F))),
            (PixelOf<RgbSource<pf::kb64a, true>>(B64a(0x8000, 0xFFF0, 0x0000, 0x0000))));
}

// The floats' worked values are rows of Ycc422SourcesFloat.WorkedPixelAndLimits
// (test_ycc422_sources.cpp), with the 8-bit codings' ones.

TEST(Ycc422x10Sources, YCbCr444Layouts) {
  // "r408": Y' = 4 Y + 64, at most 1019; chroma 4 C.
  const int luma[][2] = {{0, 64}, {1, 68}, {219, 940}, {238, 1016}, {239, 1019}, {255, 1019}};
  for (const auto& l : luma) {
    EXPECT_EQ((PixelOf<YccSource<pf::kr408, false>>(Bytes({0, l[0], 100, 200}))), One(l[1], 400, 800)) << l[0];
  }
  // "v408" and "VUYA": every sample times 4; "v410": the fields as stored.
  EXPECT_EQ((PixelOf<YccSource<pf::kv408, true>>(Bytes({100, 200, 50, 255}))), One(800, 400, 200, 1020));
  EXPECT_EQ((PixelOf<YccSource<pf::kVUYA, true>>(Bytes({50, 100, 200, 255}))), One(800, 400, 200, 1020));
  std::vector<uint8_t> v410(4);
  pix::StoreLE32(v410.data(), (1023u << 22) | (4u << 12) | (600u << 2) | 3u);
  EXPECT_EQ((PixelOf<YccSource<pf::kv410, false>>(v410)), One(4, 600, 1023));
}

// Chroma (C[2k - 1] + 2 C[2k] + C[2k + 1] + 2) >> 2 with C[-1] = C[0]; an odd
// width's last pair copies its pixel: (C[2k - 1] + 3 C[2k] + 2) >> 2, Y1 =
// Y0 and A1 = A0.
TEST(Ycc422x10Sources, ChromaFilterAndOddWidths) {
  std::vector<uint8_t> row;
  const int cb[5] = {10, 201, 77, 255, 3}, cr[5] = {250, 0, 131, 9, 64};
  for (int i = 0; i < 5; ++i) {
    const std::vector<uint8_t> px = Bytes({cb[i], 20 + i, cr[i], 30 + i});  // "v408": Cb, Y', Cr, A
    row.insert(row.end(), px.begin(), px.end());
  }
  const auto c = [](const int* v, int i) { return 4 * v[i < 0 ? 0 : i > 4 ? 4 : i]; };
  const auto f = [&](const int* v, int k, int width) {
    const int next = 2 * k + 1 < width ? c(v, 2 * k + 1) : c(v, 2 * k);
    return (c(v, 2 * k - 1) + 2 * c(v, 2 * k) + next + 2) >> 2;
  };
  for (int width = 1; width <= 5; ++width) {
    const std::vector<Six> got = PairsOfRow<YccSource<pf::kv408, true>>(row, width);
    ASSERT_EQ(got.size(), static_cast<size_t>((width + 1) / 2));
    for (int k = 0; k < static_cast<int>(got.size()); ++k) {
      const int odd = 2 * k + 1 < width ? 2 * k + 1 : 2 * k;
      const Six want = {4 * (20 + 2 * k), f(cb, k, width), 4 * (20 + odd), f(cr, k, width), 4 * (30 + 2 * k),
                        4 * (30 + odd)};
      EXPECT_EQ(got[k], want) << "width " << width << " pair " << k;
    }
  }
  // Width 1: the pixel's own chroma; width 3: the last pair's chroma is
  // (C[1] + 3 C[2] + 2) >> 2.
  EXPECT_EQ((PairsOfRow<YccSource<pf::kv408, false>>(row, 1)[0]), One(80, 40, 1000));
  EXPECT_EQ((PairsOfRow<YccSource<pf::kv408, false>>(row, 3)[1][1]), (4 * 201 + 3 * 4 * 77 + 2) >> 2);
}

// Video-range R'G'B' beyond its nominal range gives chroma from -10 to 1035:
// the pair's filtered chroma is clamped to 0..1023 (unclamped values in the
// comments), and the filter works on the unclamped values.
TEST(Ycc422x10Sources, OutOfRangeChromaClampedAfterTheFilter) {
  const struct {
    const char* what;
    Six got, want;
  } cases[] = {
      {"VRGB 0, 0, 255: Cb 1034", PixelOf<RgbSource<pf::kVRGB, false>>(Argb8(0, 0, 0, 255)), One(115, 1023, 428)},
      {"VRGB yellow: Cb -9", PixelOf<RgbSource<pf::kVRGB, false>>(Argb8(0, 255, 255, 0)), One(905, 0, 596)},
      {"VRGB yellow, BT.709: Cb -9", PixelOf<RgbSource<pf::kVRGB, false>>(Argb8(0, 255, 255, 0), 1),
       One(947, 0, 559)},
      {"VRGB cyan: Cr -9", PixelOf<RgbSource<pf::kVRGB, false>>(Argb8(0, 0, 255, 255)), One(716, 687, 0)},
      {"S10k 0, 0, 1023: Cb 1035", PixelOf<RgbSource<pf::kS10k, false>>(Word10(0, 0, 1023, 2)), One(116, 1023, 427)},
      {"S10k grey 1023", PixelOf<RgbSource<pf::kS10k, false>>(Word10(1023, 1023, 1023, 2)), One(1023, 512, 512)},
      {"S210 4, 4, 1019: Cb 1031", PixelOf<RgbSource<pf::kS210, false>>(Word10(4, 4, 1019, 0)), One(119, 1023, 428)},
      {"S210 1019, 1019, 4: Cb -6", PixelOf<RgbSource<pf::kS210, false>>(Word10(1019, 1019, 4, 0)), One(904, 0, 596)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // Blue beyond white beside black: (3 x 1034 + 512 + 2) >> 2 = 904; two
  // such pixels 1034, clamped.
  std::vector<uint8_t> row = Argb8(0, 0, 0, 255);
  const std::vector<uint8_t> black = Argb8(0, 16, 16, 16);
  row.insert(row.end(), black.begin(), black.end());
  EXPECT_EQ((PairsOfRow<RgbSource<pf::kVRGB, false>>(row, 2)[0][1]), (3 * 1034 + 512 + 2) >> 2);
  std::vector<uint8_t> blues = Argb8(0, 0, 0, 255);
  blues.insert(blues.end(), blues.begin(), blues.end());
  EXPECT_EQ((PairsOfRow<RgbSource<pf::kVRGB, false>>(blues, 2)[0][1]), 1023);
}

}  // namespace
