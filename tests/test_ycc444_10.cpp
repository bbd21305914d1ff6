// Worked frames of the 10-bit Y'CbCr 4:4:4 family ("Tul5") through its
// exported functions: the progressive worked frame's bytes and cursor, the
// planar predictor below 0, above 1023 and its rounding, the constant
// image's rows, round trips of "v410" and "V416" through the family's and
// the universal entry points, and the verify-decoder's cursor on the frames
// the encoder writes for every layout it routes to other families, and the
// worked conversions of the encoders from the R'G'B' layouts and "r4fl"
// (their properties over random images, as a row of both 4:4:4 families,
// are in test_ycc444_sources.cpp), the decoders into "v408" and the 4:2:2
// layouts against rows of the rules; the vector decoders' worked values and
// bound. What every family's entry points share (the header cases and the
// vector routes among them) is in test_entry.cpp; the coded rows against
// the reference coder in test_reference.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_registry.h"
#include "support/buffers.h"
#include "support/code_words.h"
#include "support/entry_frames.h"
#include "support/images.h"
#include "support/routines.h"
#include "support/stream.h"
#include "tables/code_sets.h"

namespace {

namespace cf = vorel::cf;
using vorel::Cursor;
using vorel::Fcc;
using vorel::test::FormatText;
using vorel::test::GuardedImage;
using vorel::test::PlacedBuffer;
using vorel::test::StreamReader;

const PixelFormat kv410 = Fcc("v410"), kV416 = Fcc("V416");
// codingFlags
constexpr uint32_t kKeepAlpha = VOREL_CODING_KEEP_ALPHA, kInterlaced = VOREL_CODING_INTERLACED;

// The codingIndex of CodingBufferSize.
int32_t IndexOf(bool alpha, bool interlaced) { return (alpha ? 0 : 1) + (interlaced ? 0 : 2); }

// A pixel's samples, 10-bit codes.
struct Pixel {
  uint32_t y, cb, cr, a;
};
using PixelRow = std::vector<Pixel>;

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// "v410": a little-endian word a pixel, Cb from bit 2, Y' from bit 12, Cr
// from bit 22, `low` in bits 0 and 1.
std::vector<uint8_t> V410Row(const PixelRow& row, uint32_t low = 0) {
  std::vector<uint8_t> b(4 * row.size());
  for (size_t x = 0; x < row.size(); ++x) Put32(&b[4 * x], row[x].cb << 2 | row[x].y << 12 | row[x].cr << 22 | low);
  return b;
}

// "V416": per pixel the 16-bit words Cr, Cb, Y', A, each code shifted up by
// 6 with `low` below.
std::vector<uint8_t> V416Row(const PixelRow& row, uint32_t low = 0) {
  std::vector<uint8_t> b(8 * row.size());
  for (size_t x = 0; x < row.size(); ++x) {
    const uint32_t s[4] = {row[x].cr, row[x].cb, row[x].y, row[x].a};
    for (size_t i = 0; i < 4; ++i) Put16(&b[8 * x + 2 * i], s[i] << 6 | low);
  }
  return b;
}

std::vector<uint8_t> Stored(PixelFormat format, const std::vector<PixelRow>& rows) {
  std::vector<uint8_t> v;
  for (const PixelRow& r : rows) {
    const std::vector<uint8_t> b = format == kv410 ? V410Row(r) : V416Row(r);
    v.insert(v.end(), b.begin(), b.end());
  }
  return v;
}

size_t RowBytesOf(PixelFormat format, int32_t width) {
  return static_cast<size_t>(vorel::StoredRowBytes(format, width));
}

// A frame coded from `start` into a buffer of exactly the words before the
// rows and the coding's bound, with guards around it that the encoder must
// leave alone.
using Frame = vorel::test::EntryFrame;
Frame EncodeFrame(PixelFormat format, uint32_t flags, int32_t width, const GuardedImage& image, Cursor start = {},
                  bool universal = false) {
  const bool alpha = format == kV416 && (flags & kKeepAlpha) != 0;
  const uint32_t bound =
      VorelYCbCrA10bv4444CodingBufferSize(IndexOf(alpha, (flags & kInterlaced) != 0), width, image.height());
  return vorel::test::EncodeEntryFrame(bound, start, [&](int32_t* wordPos, uint32_t* bitPos, void* coded) {
    return universal ? VorelAnyEncode(format, flags, width, image.height(), image.rowBytes(), image.base(), wordPos,
                                      bitPos, coded)
                     : VorelYCbCrA10bv4444Encode(format, flags, width, image.height(), image.rowBytes(),
                                                 image.base(), 1, wordPos, bitPos, coded);
  });
}

// A frame decoded from `start` into `out` with a row buffer of exactly the
// family's size: the status and the end cursor.
using Decoded = vorel::test::EntryDecoded;
Decoded DecodeInto(PixelFormat format, uint32_t flags, int32_t width, const Frame& f, GuardedImage& out,
                   Cursor start = {}, bool universal = false) {
  return vorel::test::DecodeEntryFrame(
      f, VorelYCbCrA10bv4444ImageBufferSize(flags, width), start,
      [&](int32_t* wordPos, uint32_t* bitPos, const void* coded, void* rowBuffer) {
        return universal ? VorelAnyDecode(format, width, out.height(), out.rowBytes(), out.base(), 0, wordPos,
                                          bitPos, coded, 0, rowBuffer)
                         : VorelYCbCrA10bv4444Decode(format, width, out.height(), out.rowBytes(), out.base(), 0,
                                                     wordPos, bitPos, coded, 0, rowBuffer);
      });
}

// An image of these rows, stored without padding.
struct RowsImage {
  RowsImage(PixelFormat format, const std::vector<PixelRow>& rows)
      : used(RowBytesOf(format, static_cast<int32_t>(rows.front().size()))),
        image(static_cast<int32_t>(rows.size()), static_cast<int32_t>(used)) {
    image.Fill(Stored(format, rows), used);
  }
  size_t used;
  GuardedImage image;
};

// ---------------------------------------------------------------------------
// Worked frames.

// The progressive worked frame: 2 x 2 pixels from the cursor (0, 0), the
// rows after the header at word 5: row 0 (502, 512, 512), (510, 512, 500)
// codes residuals 0, 0, 0 and 8, 0, 1012 in 27 bits; row 1 (506, 520, 512),
// (508, 516, 504) its pixels above in column 0 (4, 8, 0) and predictions
// 511, 518, 503 in column 1 (1021, 1022, 1) in 28. Words 5 and 6 hold the
// 55 bits, the cursor ends in word 6 at bit 23, and decoding gives the
// pixels back on the same cursor.
TEST(Ycc444x10Worked, ProgressiveTwoByTwoFrame) {
  // (Alpha opaque, as a coding without alpha decodes into "V416".)
  const std::vector<PixelRow> rows = {{{502, 512, 512, 940}, {510, 512, 500, 940}},
                                      {{506, 520, 512, 940}, {508, 516, 504, 940}}};
  for (const PixelFormat format : {kv410, kV416}) {
    const RowsImage in(format, rows);
    const GuardedImage& image = in.image;
    const Frame f = EncodeFrame(format, 0, 2, image);
    ASSERT_EQ(f.status, 0) << FormatText(format);
    EXPECT_TRUE(f.guards);
    EXPECT_EQ(f.end, (Cursor{11, 23})) << FormatText(format);
    const std::vector<uint8_t> header(f.bytes.begin() + 16, f.bytes.begin() + 20);
    EXPECT_EQ(header, (std::vector<uint8_t>{0x59, 0x42, 0x52, 0x0A}));
    const std::vector<uint8_t> words(f.bytes.begin() + 20, f.bytes.begin() + 28);
    EXPECT_EQ(words, (std::vector<uint8_t>{0x00, 0x22, 0x57, 0x42, 0xD3, 0x1D, 0xD4, 0x00})) << FormatText(format);
    GuardedImage out(2, image.rowBytes());
    const Decoded d = DecodeInto(format, 0, 2, f, out);
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.end, f.end);
    EXPECT_EQ(out.Packed(RowBytesOf(format, 2)), image.Packed(RowBytesOf(format, 2))) << FormatText(format);
  }
}

// The residuals of a frame of coded rows of `width` pixels without alpha
// (Y' in column 1, Cb and Cr in column 0), read back with the coding's codes.
std::vector<uint32_t> Residuals(const Frame& f, const vorel::CodeSet1024& set, int32_t width, int32_t height) {
  StreamReader r(f.bytes.data(), f.bytes.size(), 5, 0);
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < height; ++y) {
    EXPECT_EQ(r.Bits(1), 0u) << "row " << y << " raw";
    for (int32_t i = 0; i < 3 * width; ++i) out.push_back(r.Code(set, i % 3 == 0 ? 1 : 0));
  }
  return out;
}

// Planar prediction without a clamp, rounded down: in a 2 x 2 progressive
// frame the last pixel's luma is predicted by (3L + 3U - 2UL) >> 2 of the
// lumas left of, above and above-left of it. L = U = 64 and UL = 960 give
// -384 (a sample of 64 then has residual 448); L = U = 960 and UL = 64 give
// 1408 (960: residual 576); 3L + 3U - 2UL = -1 gives -1, and 7 gives 1.
// Chroma stays at 512, every row coded.
TEST(Ycc444x10Worked, PlanarPredictionBeyondTheRangeAndItsRounding) {
  struct Case {
    const char* what;
    uint32_t ul, u, l, sample;
    uint32_t residual;
  };
  const Case cases[] = {
      {"below 0", 960, 64, 64, 64, 448},
      {"above 1023", 64, 960, 960, 960, 576},
      {"-1 stays -1", 2, 0, 1, 0, 1},      // 3 + 0 - 4 = -1: 0 - (-1)
      {"7 rounds to 1", 1, 1, 2, 0, 1023},  // 6 + 3 - 2 = 7: 0 - 1
  };
  for (const Case& k : cases) {
    const auto px = [](uint32_t y) { return Pixel{y, 512, 512, 0}; };
    const std::vector<PixelRow> rows = {{px(k.ul), px(k.u)}, {px(k.l), px(k.sample)}};
    const RowsImage in(kV416, rows);
    const Frame f = EncodeFrame(kV416, 0, 2, in.image);
    ASSERT_EQ(f.status, 0) << k.what;
    const std::vector<uint32_t> got = Residuals(f, vorel::kYCbCrA10bv4444pCodes, 2, 2);
    // Column 0 of row 1 is predicted by the pixel above.
    EXPECT_EQ(got[6], (k.l - k.ul) & 1023u) << k.what;
    EXPECT_EQ(got[9], k.residual) << k.what;
    for (const size_t chroma : {7u, 8u, 10u, 11u}) EXPECT_EQ(got[chroma], 0u) << k.what;
  }
}

// An image of one colour: interlaced every row costs 1 + 7 x width bits
// past its first pixel's difference, progressive every row after the first
// 1 + 8 x width (1 + 10 x width with alpha), all of them coded.
TEST(Ycc444x10Worked, ConstantImageRows) {
  const int32_t width = 6, height = 4;
  const Pixel grey{600, 600, 600, 600};
  const std::vector<PixelRow> rows(height, PixelRow(width, grey));
  struct Case {
    uint32_t flags;
    int64_t firstRow, laterRow;
  };
  // First pixel: luma residual 98 (11 bits either scan), chroma and alpha 88
  // and 98 (16 bits); the others at their left.
  const Case cases[] = {{kInterlaced, 1 + 43 + 7 * 5, 1 + 43 + 7 * 5},
                        {kInterlaced | kKeepAlpha, 1 + 59 + 9 * 5, 1 + 59 + 9 * 5},
                        {0, 1 + 43 + 8 * 5, 1 + 8 * width},
                        {kKeepAlpha, 1 + 59 + 10 * 5, 1 + 10 * width}};
  for (const Case& k : cases) {
    const RowsImage in(kV416, rows);
    const Frame f = EncodeFrame(kV416, k.flags, width, in.image);
    ASSERT_EQ(f.status, 0);
    const int64_t bits = k.firstRow + (height - 1) * k.laterRow;
    EXPECT_EQ(f.end, (Cursor{static_cast<int32_t>(5 + 5 + bits / 32), static_cast<uint32_t>(bits % 32)}))
        << "flags " << k.flags;
  }
}

// ---------------------------------------------------------------------------
// Round trips.

// Random images of widths 1 to 40 and heights 1 to 5, both scans, both
// stride signs, through the family's and the universal entry points:
// "v410" comes back with bits 0 and 1 of each word cleared; "V416" with the
// low 6 bits of each word cleared, alpha kept with keepAlpha and 0xEB00
// without. Decoders end on the encoder's cursor, and so does the
// verify-decoder.
TEST(Ycc444x10RoundTrip, V410AndV416ThroughTheEntryPoints) {
  std::mt19937 rng(74);
  for (const PixelFormat format : {kv410, kV416}) {
    for (int32_t width = 1; width <= 40; ++width) {
      const int32_t height = 1 + width % 5;
      const size_t used = RowBytesOf(format, width);
      for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
        for (const int32_t sign : {1, -1}) {
          for (const bool universal : {false, true}) {
            const std::string label = FormatText(format) + " width " + std::to_string(width) + " flags " +
                                      std::to_string(flags) + (sign < 0 ? " stride -" : " stride +") +
                                      (universal ? " universal" : " family");
            std::vector<uint8_t> src(used * static_cast<size_t>(height));
            // Smooth samples with noise, so that rows stay coded and go raw.
            uint32_t walk = rng() & 0xFFFF;
            for (uint8_t& b : src) {
              walk = (walk + (rng() % 7) - 3 + (rng() % 16 == 0 ? rng() : 0)) & 0xFFFF;
              b = static_cast<uint8_t>(walk);
            }
            GuardedImage image(height, sign * static_cast<int32_t>(used));
            image.Fill(src, used);
            const Cursor start{1, 7};
            const Frame f = EncodeFrame(format, flags, width, image, start, universal);
            ASSERT_EQ(f.status, 0) << label;
            EXPECT_TRUE(f.guards) << label;
            GuardedImage out(height, sign * static_cast<int32_t>(used));
            const Decoded d = DecodeInto(format, flags, width, f, out, start, universal);
            ASSERT_EQ(d.status, 0) << label;
            EXPECT_EQ(d.end, f.end) << label;
            std::vector<uint8_t> want = image.Packed(used);
            if (format == kv410) {
              for (size_t i = 0; i < want.size(); i += 4) want[i] &= 0xFC;
            } else {
              for (size_t i = 0; i < want.size(); i += 2) want[i] &= 0xC0;
              if ((flags & kKeepAlpha) == 0) {
                for (size_t i = 6; i < want.size(); i += 8) want[i] = 0x00, want[i + 1] = 0xEB;
              }
            }
            EXPECT_EQ(out.Packed(used), want) << label;
            // The verify-decoder from the same start.
            const PlacedBuffer coded(f.bytes, 0);
            PlacedBuffer rowBuffer(VorelYCbCrA10bv4444ImageBufferSize(flags, width), 0, 0x33);
            GuardedImage again(height, sign * static_cast<int32_t>(used));
            Cursor c = start;
            EXPECT_EQ(VorelYCbCrA10bv4444Redecode(format, flags, width, height, again.rowBytes(), again.base(), 0,
                                                  &c.wordPos, &c.bitPos, coded.data(), 0, rowBuffer.data()),
                      0)
                << label;
            EXPECT_EQ(c, f.end) << label;
            if (HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

// The layouts the family's encoder hands to other families' codings: the
// verify-decoder routes each frame to that family and ends on the
// encoder's cursor, for every flags value, both scans and with or without
// alpha, from a cursor inside a word.
TEST(Ycc444x10Redecode, OtherFamiliesFramesEndOnTheEncodersCursor) {
  const PixelFormat routed[] = {Fcc("v408"), Fcc("VUYA"), Fcc("r408"), Fcc("v210"), Fcc("v216"),
                                Fcc("Y216"), Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY")};
  const int32_t width = 7, height = 3;
  for (const PixelFormat format : routed) {
    const size_t used = RowBytesOf(format, width);
    GuardedImage image(height, static_cast<int32_t>(used));
    image.Fill(vorel::test::RandomBytes(used * height, format), used);
    for (uint32_t flags = 0; flags < 4; ++flags) {
      const std::string label = FormatText(format) + " flags " + std::to_string(flags);
      std::vector<uint8_t> coded(1 << 14, 0);
      Cursor end{1, 13};
      ASSERT_EQ(VorelYCbCrA10bv4444Encode(format, flags, width, height, image.rowBytes(), image.base(), 1,
                                          &end.wordPos, &end.bitPos, coded.data()),
                0)
          << label;
      std::vector<uint8_t> rowBuffer(1 << 12);
      GuardedImage out(height, static_cast<int32_t>(used));
      Cursor c{1, 13};
      EXPECT_EQ(VorelYCbCrA10bv4444Redecode(format, flags, width, height, out.rowBytes(), out.base(), 1, &c.wordPos,
                                            &c.bitPos, coded.data(), 0, rowBuffer.data()),
                0)
          << label;
      EXPECT_EQ(c, end) << label;
      // The family's own decoder refuses those codings.
      Cursor d{1, 13};
      EXPECT_EQ(VorelYCbCrA10bv4444Decode(format, width, height, out.rowBytes(), out.base(), 1, &d.wordPos, &d.bitPos,
                                          coded.data(), 0, rowBuffer.data()),
                kVorelUnsupported)
          << label;
      EXPECT_EQ(d, (Cursor{1, 13})) << label;
    }
  }
}

// ---------------------------------------------------------------------------
// Decoders into the R'G'B' layouts, "r4fl", "VUYA" and "r408": worked
// values of single pixels, and 8-bit R'G'B' coming back exactly.

const CodingFormat kCodings10[] = {cf::kYCbCr10bv444i, cf::kYCbCr10bv444p, cf::kYCbCrA10bv4444i,
                                   cf::kYCbCrA10bv4444p};
bool CodingAlpha(CodingFormat c) { return c == cf::kYCbCrA10bv4444i || c == cf::kYCbCrA10bv4444p; }

// A row of pixels (10-bit codes) coded by the "V416" encoder of `coding`
// and decoded by its routine into `format`: the stored row.
std::vector<uint8_t> DecodeRow(PixelFormat format, CodingFormat coding, const PixelRow& row, int32_t matrix = 0,
                               int32_t alphaFill = 1) {
  const int32_t w = static_cast<int32_t>(row.size());
  std::vector<uint8_t> in = V416Row(row);
  std::vector<uint8_t> coded(64 + 16 * row.size(), 0);
  int32_t word = 0;
  uint32_t bit = 0;
  const vorel::RoutineEntry* enc = vorel::FindRoutine(vorel::Direction::kEncode, kV416, coding, false);
  const vorel::RoutineEntry* dec = vorel::FindRoutine(vorel::Direction::kDecode, format, coding, false);
  EXPECT_NE(dec, nullptr) << FormatText(format);
  if (enc == nullptr || dec == nullptr) return {};
  EXPECT_EQ(enc->call({w, 1, 8 * w, in.data(), 0, &word, &bit, coded.data(), nullptr, 1}), 0);
  const size_t stored = RowBytesOf(format, w);
  std::vector<uint8_t> out(stored, 0xC7), rowBuffer(8 * row.size() + 24);
  int32_t dw = 0;
  uint32_t db = 0;
  EXPECT_EQ(dec->call({w, 1, static_cast<int32_t>(stored), out.data(), matrix, &dw, &db, coded.data(), rowBuffer.data(),
                       alphaFill}),
            0)
      << FormatText(format);
  EXPECT_EQ(dw, word);
  EXPECT_EQ(db, bit);
  return out;
}

uint32_t Be16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

// R', G', B' and alpha of a layout's first pixel as field values (16-bit
// fields as stored; -1 where the layout has no alpha).
struct RgbField {
  uint32_t r, g, b;
  int64_t a;
};
RgbField RgbOf(PixelFormat f, const std::vector<uint8_t>& v) {
  const uint8_t* p = v.data();
  if (f == 32 || f == Fcc("VRGB")) return {p[1], p[2], p[3], p[0]};
  if (f == Fcc("ABGR")) return {p[3], p[2], p[1], p[0]};
  if (f == Fcc("RGBA")) return {p[0], p[1], p[2], p[3]};
  if (f == Fcc("BGRA")) return {p[2], p[1], p[0], p[3]};
  if (f == 24) return {p[0], p[1], p[2], -1};
  if (f == Fcc("24BG")) return {p[2], p[1], p[0], -1};
  if (f == Fcc("b64a")) return {Be16(p + 2), Be16(p + 4), Be16(p + 6), Be16(p)};
  if (f == Fcc("L64A")) return {Le16(p + 2), Le16(p + 4), Le16(p + 6), Le16(p)};
  if (f == Fcc("A46L")) return {Le16(p + 4), Le16(p + 2), Le16(p), Le16(p + 6)};
  const uint32_t w = Be32(p);
  if (f == Fcc("F10k") || f == Fcc("S10k")) return {w >> 22, (w >> 12) & 1023, (w >> 2) & 1023, -1};
  return {(w >> 20) & 1023, (w >> 10) & 1023, w & 1023, -1};  // "F210", "S210"
}

// The fourteen layouts by class: the value triples of each class.
enum Class { kFull8, kFull10, kFull12, kVideo10, kVideo8 };
struct Layout {
  PixelFormat format;
  Class cls;
};
const Layout kRgbLayouts[] = {
    {32, kFull8},           {Fcc("ABGR"), kFull8},  {Fcc("RGBA"), kFull8},  {Fcc("BGRA"), kFull8},
    {24, kFull8},           {Fcc("24BG"), kFull8},  {Fcc("VRGB"), kVideo8}, {Fcc("b64a"), kFull12},
    {Fcc("L64A"), kFull12}, {Fcc("A46L"), kFull12}, {Fcc("F10k"), kFull10}, {Fcc("F210"), kFull10},
    {Fcc("S10k"), kVideo10}, {Fcc("S210"), kVideo10}};
// 12-bit values sit at the top of their 16-bit fields.
uint32_t Field(Class cls, uint32_t v) { return cls == kFull12 ? v << 4 : v; }

// Each pixel's R', G', B' by class (8, 10, 12 bits full range; 10 and 8
// bits video range) and matrix: black and white, luma below black and above
// white, red beyond the range entering green unclamped, the rounding of
// sums just below 0 (R 0, not -1, and green computed with that 0), and a
// colour. Every coding and every layout of the class.
TEST(Ycc444x10Rgb, ValuesByClassAndMatrix) {
  struct Case {
    const char* what;
    Pixel p;
    std::vector<int32_t> matrices;
    std::array<std::array<uint32_t, 3>, 5> want;  // by Class
  };
  const std::vector<int32_t> all = {0, 1, 2, 3, 4, -1, 0x101};
  const Case cases[] = {
      {"black", {64, 512, 512, 0}, all, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {64, 64, 64}, {16, 16, 16}}}},
      {"white", {940, 512, 512, 0}, all,
       {{{255, 255, 255}, {1023, 1023, 1023}, {4095, 4095, 4095}, {940, 940, 940}, {235, 235, 235}}}},
      {"luma 0", {0, 512, 512, 0}, all, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {4, 4, 4}, {1, 1, 1}}}},
      {"luma 1023", {1023, 512, 512, 0}, all,
       {{{255, 255, 255}, {1023, 1023, 1023}, {4095, 4095, 4095}, {1019, 1019, 1019}, {254, 254, 254}}}},
      {"red below 0, BT.601", {64, 512, 0, 0}, {0},
       {{{0, 103, 0}, {0, 415, 0}, {0, 1662, 0}, {4, 420, 64}, {1, 105, 16}}}},
      {"red below 0, BT.709", {64, 512, 0, 0}, {1},
       {{{0, 68, 0}, {0, 273, 0}, {0, 1093, 0}, {4, 298, 64}, {1, 74, 16}}}},
      {"red below 0, SMPTE 240M", {64, 512, 0, 0}, {2},
       {{{0, 69, 0}, {0, 277, 0}, {0, 1110, 0}, {4, 302, 64}, {1, 75, 16}}}},
      {"red above, BT.709", {300, 512, 1023, 0}, {1},
       {{{255, 1, 69}, {1023, 3, 276}, {4095, 12, 1103}, {1019, 67, 300}, {254, 17, 75}}}},
      {"colour, BT.601", {502, 300, 700, 0}, {0},
       {{{203, 110, 20}, {813, 441, 82}, {3254, 1767, 329}, {760, 442, 134}, {190, 110, 34}}}},
      {"colour, BT.709", {502, 300, 700, 0}, {1},
       {{{212, 114, 16}, {850, 456, 62}, {3401, 1827, 249}, {792, 455, 117}, {198, 114, 29}}}},
      {"colour, SMPTE 240M", {502, 300, 700, 0}, {2},
       {{{212, 116, 17}, {850, 464, 69}, {3403, 1858, 278}, {792, 462, 123}, {198, 115, 31}}}},
  };
  for (const Case& k : cases) {
    for (const int32_t m : k.matrices) {
      for (const CodingFormat coding : kCodings10) {
        for (const Layout& l : kRgbLayouts) {
          const RgbField got = RgbOf(l.format, DecodeRow(l.format, coding, {k.p}, m));
          const std::array<uint32_t, 3>& want = k.want[l.cls];
          EXPECT_EQ((std::array<uint32_t, 3>{got.r, got.g, got.b}),
                    (std::array<uint32_t, 3>{Field(l.cls, want[0]), Field(l.cls, want[1]), Field(l.cls, want[2])}))
              << k.what << " matrix " << m << " " << FormatText(l.format) << " from " << FormatText(coding);
        }
      }
    }
  }
  // Red's or blue's sum (N a + 65408) just below 0: the value is 0, and
  // green the value with that 0 (with -1 green would be 1, 6 and 29 from
  // red, 1, 2 and 279 from blue).
  struct Rounding {
    Pixel p;
    PixelFormat format;
    std::array<uint32_t, 3> want;
  };
  const Rounding rounding[] = {{{64, 512, 509, 0}, 32, {0, 0, 0}},
                               {{67, 512, 509, 0}, Fcc("F10k"), {0, 5, 4}},
                               {{68, 512, 509, 0}, Fcc("b64a"), {0, 28 << 4, 19 << 4}},
                               {{65, 509, 512, 0}, 32, {0, 0, 0}},
                               {{65, 511, 512, 0}, Fcc("F10k"), {1, 1, 0}},
                               {{114, 483, 512, 0}, Fcc("b64a"), {234 << 4, 278 << 4, 0}}};
  for (const Rounding& k : rounding) {
    for (const CodingFormat coding : kCodings10) {
      const RgbField got = RgbOf(k.format, DecodeRow(k.format, coding, {k.p}, 0));
      EXPECT_EQ((std::array<uint32_t, 3>{got.r, got.g, got.b}), k.want) << FormatText(k.format);
    }
  }
}

// Alpha: the alpha codings' A to 8 bits and to 12 bits at the top of the
// 16-bit fields (((A - 64) M + 438) / 876, clamped), into "r408" as into the
// 8-bit R'G'B' fields, into "r4fl" the 10-bit value over 1023, into "VUYA"
// the code's top 8 bits; the codings without alpha write the alphaFill
// value from its low byte.
TEST(Ycc444x10Rgb, AlphaCodedAndFilled) {
  struct Case {
    uint32_t a;
    uint32_t a8, a12, a10, vuya;
  };
  const Case cases[] = {{0, 0, 0, 0, 0},           {63, 0, 0, 0, 15},           {64, 0, 0, 0, 16},
                        {65, 0, 5, 1, 16},         {66, 1, 9, 2, 16},           {502, 128, 2048, 512, 125},
                        {938, 254, 4086, 1021, 234}, {939, 255, 4090, 1022, 234}, {940, 255, 4095, 1023, 235},
                        {1023, 255, 4095, 1023, 255}};
  for (const CodingFormat coding : {cf::kYCbCrA10bv4444i, cf::kYCbCrA10bv4444p}) {
    for (const Case& k : cases) {
      const Pixel p{500, 400, 600, k.a};
      for (const Layout& l : kRgbLayouts) {
        const RgbField got = RgbOf(l.format, DecodeRow(l.format, coding, {p}));
        const int64_t want = l.cls == kFull12 ? static_cast<int64_t>(k.a12 << 4)
                             : l.format == 32 || l.format == Fcc("ABGR") || l.format == Fcc("RGBA") ||
                                     l.format == Fcc("BGRA") || l.format == Fcc("VRGB")
                                 ? static_cast<int64_t>(k.a8)
                                 : -1;
        EXPECT_EQ(got.a, want) << "A " << k.a << " " << FormatText(l.format);
      }
      EXPECT_EQ(DecodeRow(Fcc("r408"), coding, {p})[0], k.a8) << "A " << k.a;
      EXPECT_EQ(DecodeRow(Fcc("VUYA"), coding, {p})[3], k.vuya) << "A " << k.a;
      EXPECT_EQ(Le32(DecodeRow(Fcc("r4fl"), coding, {p}).data()),
                std::bit_cast<uint32_t>(static_cast<float>(k.a10) / 1023.0f))
          << "A " << k.a;
    }
  }
  struct Fill {
    int32_t alphaFill;
    bool opaque;
  };
  const Fill fills[] = {{1, true}, {2, true}, {255, true}, {0x1FF, true}, {0, false}, {256, false}};
  for (const CodingFormat coding : {cf::kYCbCr10bv444i, cf::kYCbCr10bv444p}) {
    for (const Fill& k : fills) {
      const Pixel p{500, 400, 600, 0};
      for (const Layout& l : kRgbLayouts) {
        const RgbField got = RgbOf(l.format, DecodeRow(l.format, coding, {p}, 0, k.alphaFill));
        const int64_t want = l.cls == kFull12 ? (k.opaque ? 0xFFF0 : 0)
                             : l.cls == kFull8 || l.cls == kVideo8
                                 ? (l.format == 24 || l.format == Fcc("24BG") ? -1 : (k.opaque ? 255 : 0))
                                 : -1;
        EXPECT_EQ(got.a, want) << "alphaFill " << k.alphaFill << " " << FormatText(l.format);
      }
      EXPECT_EQ(DecodeRow(Fcc("r408"), coding, {p}, 0, k.alphaFill)[0], k.opaque ? 255 : 0);
      EXPECT_EQ(DecodeRow(Fcc("VUYA"), coding, {p}, 0, k.alphaFill)[3], k.opaque ? 235 : 16);
      EXPECT_EQ(Le32(DecodeRow(Fcc("r4fl"), coding, {p}, 0, k.alphaFill).data()),
                std::bit_cast<uint32_t>(k.opaque ? 1.0f : 0.0f));
    }
  }
}

// Y'CbCr values: "r408" luma is the code's top 8 bits less 16, at least 0
// (67 gives 0, 68 gives 1, 1023 gives 239), chroma the top 8 bits; "VUYA"
// the top 8 bits of each; "r4fl" luma max(Y - 64, 0) and chroma the codes,
// over 1023.
TEST(Ycc444x10Rgb, YCbCrValues) {
  struct Case {
    Pixel p;
    std::array<uint32_t, 3> r408;  // Y', Cb, Cr
    std::array<uint32_t, 3> vuya;  // Y', Cb, Cr
    std::array<int, 3> r4fl;       // numerators over 1023
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {{63, 3, 4, 0}, {0, 0, 1}, {15, 0, 1}, {0, 3, 4}},
      {{67, 512, 512, 0}, {0, 128, 128}, {16, 128, 128}, {3, 512, 512}},
      {{68, 511, 513, 0}, {1, 127, 128}, {17, 127, 128}, {4, 511, 513}},
      {{940, 64, 960, 0}, {219, 16, 240}, {235, 16, 240}, {876, 64, 960}},
      {{1023, 1023, 1023, 0}, {239, 255, 255}, {255, 255, 255}, {959, 1023, 1023}},
  };
  for (const CodingFormat coding : kCodings10) {
    for (const Case& k : cases) {
      const std::vector<uint8_t> r = DecodeRow(Fcc("r408"), coding, {k.p});
      EXPECT_EQ((std::array<uint32_t, 3>{r[1], r[2], r[3]}), k.r408) << "Y " << k.p.y;
      const std::vector<uint8_t> v = DecodeRow(Fcc("VUYA"), coding, {k.p});
      EXPECT_EQ((std::array<uint32_t, 3>{v[2], v[1], v[0]}), k.vuya) << "Y " << k.p.y;
      const std::vector<uint8_t> f = DecodeRow(Fcc("r4fl"), coding, {k.p});
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Le32(f.data() + 4 + 4 * i), std::bit_cast<uint32_t>(static_cast<float>(k.r4fl[i]) / 1023.0f))
            << "Y " << k.p.y << " field " << i;
      }
    }
  }
  EXPECT_EQ(Le32(DecodeRow(Fcc("r4fl"), cf::kYCbCr10bv444p, {{1023, 1023, 1023, 0}}).data() + 8),
            std::bit_cast<uint32_t>(1.0f));
}

// 8-bit R'G'B' comes back exactly from the samples the encoder's formulas
// give: Y = (Kr R + Kg G + Kb B + 127) / 255, R' and B' on the 876 scale
// (292 v + 42) / 85, Cb = ((B' - Y) 448 + 512 Db + Db / 2) / Db and Cr
// likewise, Y' = Y + 64, alpha (876 a + 127) / 255 + 64; "VRGB" (16 .. 235)
// from r = R - 16 etc., Y the sum over 219 halves away from zero, R' = 4r,
// B' = 4b. Into 24, 32 (alpha kept) and "VRGB", every matrix, a lattice of
// colours with every value of each component.
TEST(Ycc444x10Rgb, EightBitRgbComesBackExactly) {
  struct Weights {
    int kr, kg, kb, dr, db;
  };
  const auto weights = [](int32_t m) {
    if (m == 1) return Weights{186, 627, 63, 690, 813};
    if (m == 2) return Weights{185, 615, 76, 691, 800};
    return Weights{261, 516, 99, 615, 777};
  };
  const auto halfAway = [](int n, int d) { return n >= 0 ? (n + d / 2) / d : (n - d / 2) / d; };
  struct Rgba {
    int r, g, b, a;
  };
  for (const bool video : {false, true}) {
    // Every value of each component against a lattice of the other two.
    std::vector<Rgba> colours;
    const int lo = video ? 16 : 0, hi = video ? 235 : 255;
    for (int v = lo; v <= hi; ++v) {
      for (int u = lo; u <= hi; u += 17) {
        for (int t = lo; t <= hi; t += 31) {
          const int a = (v + 3 * u + 7 * t) & 255;
          colours.push_back({v, u, t, a});
          colours.push_back({u, v, t, a});
          colours.push_back({t, u, v, a});
        }
      }
    }
    const int32_t width = 256;
    const int32_t height = static_cast<int32_t>((colours.size() + width - 1) / width);
    colours.resize(static_cast<size_t>(width * height), Rgba{lo, lo, lo, 0});
    for (const int32_t m : {0, 1, 2}) {
      const Weights k = weights(m);
      std::vector<PixelRow> rows(static_cast<size_t>(height), PixelRow(width));
      for (size_t i = 0; i < colours.size(); ++i) {
        const Rgba& c = colours[i];
        int y, rs, bs;
        if (video) {
          const int r = c.r - 16, g = c.g - 16, b = c.b - 16;
          y = halfAway(k.kr * r + k.kg * g + k.kb * b, 219), rs = 4 * r, bs = 4 * b;
        } else {
          y = (k.kr * c.r + k.kg * c.g + k.kb * c.b + 127) / 255;
          rs = (292 * c.r + 42) / 85, bs = (292 * c.b + 42) / 85;
        }
        const int cb = ((bs - y) * 448 + 512 * k.db + k.db / 2) / k.db;
        const int cr = ((rs - y) * 448 + 512 * k.dr + k.dr / 2) / k.dr;
        const int a = (876 * c.a + 127) / 255 + 64;
        rows[i / width][i % width] = {static_cast<uint32_t>(y + 64), static_cast<uint32_t>(cb),
                                      static_cast<uint32_t>(cr), static_cast<uint32_t>(a)};
      }
      const std::vector<PixelFormat> targets =
          video ? std::vector<PixelFormat>{Fcc("VRGB")} : std::vector<PixelFormat>{24, 32};
      for (const CodingFormat coding : kCodings10) {
        for (const PixelFormat f : targets) {
          size_t wrong = 0;
          for (int32_t y = 0; y < height && wrong < 5; ++y) {
            const std::vector<uint8_t> out = DecodeRow(f, coding, rows[static_cast<size_t>(y)], m);
            const size_t bytes = f == 24 ? 3 : 4;
            for (int32_t x = 0; x < width; ++x) {
              const Rgba& c = colours[static_cast<size_t>(y * width + x)];
              const auto at = out.begin() + static_cast<ptrdiff_t>(bytes * x);
              const RgbField got = RgbOf(f, std::vector<uint8_t>(at, at + static_cast<ptrdiff_t>(bytes)));
              const bool alphaBack = f == 24 || !CodingAlpha(coding) || got.a == c.a;
              if (got.r != static_cast<uint32_t>(c.r) || got.g != static_cast<uint32_t>(c.g) ||
                  got.b != static_cast<uint32_t>(c.b) || !alphaBack) {
                ADD_FAILURE() << FormatText(f) << " from " << FormatText(coding) << " matrix " << m << ": " << c.r
                              << " " << c.g << " " << c.b << " alpha " << c.a << " gives " << got.r << " " << got.g
                              << " " << got.b << " alpha " << got.a;
                ++wrong;
              }
            }
          }
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The converting encoders: worked conversions from every R'G'B' layout and
// "r4fl", read back through the "V416" decoder, and the 8-bit R'G'B' that
// the decoders' formulas give back from them.

struct Codes {
  int y, cb, cr, a;
  bool operator==(const Codes&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Codes& c) {
  return o << "(Y " << c.y << ", Cb " << c.cb << ", Cr " << c.cr << ", A " << c.a << ")";
}

// Rows of `format` (each `width` pixels, stored without padding) through the
// family's encoder and back through the "V416" decoder: each pixel's codes
// (A 0 without alpha), and whether the first row went raw.
struct Through {
  std::vector<std::vector<Codes>> rows;
  bool firstRaw;
};
Through EncodeAndRead(PixelFormat format, const std::vector<std::vector<uint8_t>>& rows, int32_t width,
                      int32_t matrix, uint32_t flags) {
  const int32_t height = static_cast<int32_t>(rows.size());
  const bool alpha = (flags & kKeepAlpha) != 0;
  std::vector<uint8_t> src;
  for (const auto& r : rows) src.insert(src.end(), r.begin(), r.end());
  const int32_t stride = static_cast<int32_t>(rows.front().size());
  std::vector<uint32_t> coded(
      (VorelYCbCrA10bv4444CodingBufferSize(IndexOf(alpha, (flags & kInterlaced) != 0), width, height) + 3) / 4 + 8);
  int32_t word = 0;
  uint32_t bit = 0;
  EXPECT_EQ(VorelYCbCrA10bv4444Encode(format, flags, width, height, stride, src.data(), matrix, &word, &bit,
                                      coded.data()),
            0)
      << FormatText(format);
  std::vector<uint8_t> out(8 * static_cast<size_t>(width) * static_cast<size_t>(height));
  std::vector<uint8_t> rowBuffer(VorelYCbCrA10bv4444ImageBufferSize(flags, width));
  int32_t dw = 0;
  uint32_t db = 0;
  EXPECT_EQ(VorelYCbCrA10bv4444Decode(kV416, width, height, 8 * width, out.data(), 0, &dw, &db, coded.data(), 0,
                                      rowBuffer.data()),
            0);
  EXPECT_EQ(dw, word);
  EXPECT_EQ(db, bit);
  Through t{{}, false};
  const auto get = [&](size_t at) { return static_cast<int>((out[at] | out[at + 1] << 8) >> 6); };
  for (int32_t y = 0; y < height; ++y) {
    std::vector<Codes> r;
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = 8 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
      r.push_back({get(at + 4), get(at + 2), get(at), alpha ? get(at + 6) : 0});
    }
    t.rows.push_back(r);
  }
  // The first row's flag: the first bit after the five words of the header.
  StreamReader r(reinterpret_cast<const uint8_t*>(coded.data()), 4 * coded.size(), 5, 0);
  t.firstRaw = r.Bits(1) == 1;
  return t;
}
// One pixel, interlaced.
Codes One(PixelFormat format, const std::vector<uint8_t>& pixel, int32_t matrix, bool alpha = false) {
  return EncodeAndRead(format, {pixel}, 1, matrix, kInterlaced | (alpha ? kKeepAlpha : 0)).rows[0][0];
}

// Pixels of each R'G'B' layout, values at the layout's own precision.
std::vector<uint8_t> Rgb(PixelFormat f, uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0) {
  const auto be16 = [](uint32_t v) { return std::vector<uint8_t>{static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; };
  const auto le16 = [](uint32_t v) { return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; };
  const auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  const auto u8 = [](uint32_t v) { return static_cast<uint8_t>(v); };
  const auto be32 = [](uint32_t v) {
    return std::vector<uint8_t>{static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                                static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  };
  if (f == 24) return {u8(r), u8(g), u8(b)};
  if (f == Fcc("24BG")) return {u8(b), u8(g), u8(r)};
  if (f == 32 || f == Fcc("VRGB")) return {u8(a), u8(r), u8(g), u8(b)};
  if (f == Fcc("ABGR")) return {u8(a), u8(b), u8(g), u8(r)};
  if (f == Fcc("RGBA")) return {u8(r), u8(g), u8(b), u8(a)};
  if (f == Fcc("BGRA")) return {u8(b), u8(g), u8(r), u8(a)};
  if (f == Fcc("b64a")) return cat({be16(a), be16(r), be16(g), be16(b)});
  if (f == Fcc("L64A")) return cat({le16(a), le16(r), le16(g), le16(b)});
  if (f == Fcc("A46L")) return cat({le16(b), le16(g), le16(r), le16(a)});
  if (f == Fcc("F10k") || f == Fcc("S10k")) return be32(r << 22 | g << 12 | b << 2);
  return be32(r << 20 | g << 10 | b);  // "F210", "S210"
}

const PixelFormat kEightBitFull[] = {24, Fcc("24BG"), 32, Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA")};
const PixelFormat kEightBitAlpha[] = {32, Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA"), Fcc("VRGB")};
const PixelFormat kSixteenBit[] = {Fcc("b64a"), Fcc("L64A"), Fcc("A46L")};

// The eight colours under the three matrices: full-range 0 and 255 (16-bit
// 0 and 65535, 10-bit 0 and 1023) and video-range 16 and 235 ("S10k",
// "S210" 64 and 940) give the same samples; matrices 3, 4 and -1 are BT.601.
TEST(Ycc444x10Sources, EightColoursUnderTheThreeMatrices) {
  struct Case {
    int r, g, b;  // 0 or 1
    Codes want[3];
  };
  const Case cases[] = {
      {0, 0, 0, {{64, 512, 512, 0}, {64, 512, 512, 0}, {64, 512, 512, 0}}},
      {1, 1, 1, {{940, 512, 512, 0}, {940, 512, 512, 0}, {940, 512, 512, 0}}},
      {1, 0, 0, {{325, 362, 960, 0}, {250, 410, 960, 0}, {249, 408, 960, 0}}},
      {0, 1, 0, {{580, 214, 136, 0}, {691, 166, 105, 0}, {679, 168, 113, 0}}},
      {0, 0, 1, {{163, 960, 440, 0}, {127, 960, 471, 0}, {140, 960, 463, 0}}},
      {1, 1, 0, {{841, 64, 584, 0}, {877, 64, 553, 0}, {864, 64, 561, 0}}},
      {0, 1, 1, {{679, 662, 64, 0}, {754, 614, 64, 0}, {755, 616, 64, 0}}},
      {1, 0, 1, {{424, 810, 888, 0}, {313, 858, 919, 0}, {325, 856, 911, 0}}},
  };
  struct Levels {
    PixelFormat format;
    uint32_t lo, hi;
  };
  std::vector<Levels> levels;
  for (const PixelFormat f : kEightBitFull) levels.push_back({f, 0, 255});
  for (const PixelFormat f : kSixteenBit) levels.push_back({f, 0, 65535});
  levels.insert(levels.end(), {{Fcc("VRGB"), 16, 235}, {Fcc("F10k"), 0, 1023}, {Fcc("F210"), 0, 1023},
                               {Fcc("S10k"), 64, 940}, {Fcc("S210"), 64, 940}});
  for (const Case& c : cases) {
    for (const Levels& l : levels) {
      const auto v = [&](int on) { return on ? l.hi : l.lo; };
      const std::vector<uint8_t> px = Rgb(l.format, v(c.r), v(c.g), v(c.b), 0x5A);
      for (const int32_t m : {0, 1, 2, 3, 4, -1}) {
        const Codes want = c.want[m == 1 || m == 2 ? m : 0];
        EXPECT_EQ(One(l.format, px, m), want) << FormatText(l.format) << " " << c.r << c.g << c.b << " matrix " << m;
      }
    }
  }
}

// The rounding terms and greys of 8-bit R'G'B', the symmetric rounding of
// "VRGB" luma about black, and its codes outside 16..235 as they are.
TEST(Ycc444x10Sources, EightBitRoundingGreysAndVideoRange) {
  struct Case {
    PixelFormat format;
    int r, g, b;
    Codes want;
  };
  std::vector<Case> cases;
  for (const PixelFormat f : kEightBitFull) {
    cases.push_back({f, 2, 2, 2, {71, 512, 512, 0}});
    cases.push_back({f, 128, 128, 128, {504, 512, 512, 0}});
    cases.push_back({f, 0, 0, 1, {64, 514, 512, 0}});
  }
  const PixelFormat vrgb = Fcc("VRGB");
  cases.push_back({vrgb, 128, 128, 128, {512, 512, 512, 0}});
  cases.push_back({vrgb, 0, 0, 0, {0, 512, 512, 0}});
  cases.push_back({vrgb, 255, 255, 255, {1020, 512, 512, 0}});
  cases.push_back({vrgb, 15, 16, 16, {63, 513, 510, 0}});
  cases.push_back({vrgb, 17, 16, 16, {65, 511, 514, 0}});
  for (const Case& c : cases) {
    for (const int32_t m : {0, 1, 2}) {
      EXPECT_EQ(One(c.format, Rgb(c.format, c.r, c.g, c.b, 0xC3), m), c.want)
          << FormatText(c.format) << " " << c.r << "," << c.g << "," << c.b << " matrix " << m;
    }
  }
  // Every "VRGB" grey v in 16..235 gives 4 v.
  for (int v = 16; v <= 235; ++v) EXPECT_EQ(One(vrgb, Rgb(vrgb, v, v, v), 0), (Codes{4 * v, 512, 512, 0})) << v;
}

// Alpha bytes onto the video scale, "VRGB" among them; the byte orders of
// full red.
TEST(Ycc444x10Sources, EightBitAlphaAndByteOrders) {
  const std::pair<int, int> alphas[] = {{0, 64}, {1, 67}, {2, 71}, {128, 504}, {254, 937}, {255, 940}};
  for (const PixelFormat f : kEightBitAlpha) {
    for (const auto& [a, want] : alphas) {
      EXPECT_EQ(One(f, Rgb(f, 255, 255, 255, static_cast<uint32_t>(a)), 0, true).a, want) << FormatText(f) << " " << a;
    }
  }
  const std::pair<PixelFormat, std::vector<uint8_t>> reds[] = {
      {24, {0xFF, 0x00, 0x00}},           {Fcc("24BG"), {0x00, 0x00, 0xFF}},   {32, {0x77, 0xFF, 0x00, 0x00}},
      {Fcc("ABGR"), {0x77, 0x00, 0x00, 0xFF}}, {Fcc("RGBA"), {0xFF, 0x00, 0x00, 0x77}},
      {Fcc("BGRA"), {0x00, 0x00, 0xFF, 0x77}}, {Fcc("VRGB"), {0x77, 0xEB, 0x10, 0x10}},
  };
  for (const auto& [f, bytes] : reds) EXPECT_EQ(One(f, bytes, 0), (Codes{325, 362, 960, 0})) << FormatText(f);
}

// 10-bit R'G'B': mid-grey, the half steps of "S10k" luma, codes outside
// 64..940, pad bits, byte orders.
TEST(Ycc444x10Sources, TenBitRgb) {
  for (const int32_t m : {0, 1, 2}) {
    for (const PixelFormat f : {Fcc("F10k"), Fcc("F210")}) {
      EXPECT_EQ(One(f, Rgb(f, 512, 512, 512), m), (Codes{502, 512, 512, 0})) << FormatText(f);
    }
    for (const PixelFormat f : {Fcc("S10k"), Fcc("S210")}) {
      EXPECT_EQ(One(f, Rgb(f, 0, 0, 0), m), (Codes{0, 512, 512, 0})) << FormatText(f);
      EXPECT_EQ(One(f, Rgb(f, 1023, 1023, 1023), m), (Codes{1023, 512, 512, 0})) << FormatText(f);
    }
  }
  EXPECT_EQ(One(Fcc("S10k"), Rgb(Fcc("S10k"), 66, 64, 72), 0).y, 66);  // S = 1314, 1.5 steps
  EXPECT_EQ(One(Fcc("S10k"), Rgb(Fcc("S10k"), 0, 23, 442), 0).y, 63);  // S = -438, -0.5 steps
  const std::pair<std::vector<uint8_t>, Codes> words[] = {
      {{0xFF, 0xC0, 0x00, 0x00}, {325, 362, 960, 0}}, {{0x00, 0x00, 0x0F, 0xFC}, {163, 960, 440, 0}},
      {{0xFF, 0xC0, 0x00, 0x03}, {325, 362, 960, 0}},
  };
  for (const auto& [bytes, want] : words) EXPECT_EQ(One(Fcc("F10k"), bytes, 0), want);
  const std::pair<std::vector<uint8_t>, Codes> words210[] = {
      {{0x3F, 0xF0, 0x00, 0x00}, {325, 362, 960, 0}}, {{0x00, 0x00, 0x03, 0xFF}, {163, 960, 440, 0}},
      {{0xFF, 0xF0, 0x00, 0x00}, {325, 362, 960, 0}},
  };
  for (const auto& [bytes, want] : words210) EXPECT_EQ(One(Fcc("F210"), bytes, 0), want);
  // Pad bits of the video-range layouts are not read either.
  std::vector<uint8_t> s10k = Rgb(Fcc("S10k"), 300, 500, 700), s210 = Rgb(Fcc("S210"), 300, 500, 700);
  const Codes plain10k = One(Fcc("S10k"), s10k, 1), plain210 = One(Fcc("S210"), s210, 1);
  EXPECT_EQ(plain10k, plain210);
  s10k[3] |= 3;
  s210[0] |= 0xC0;
  EXPECT_EQ(One(Fcc("S10k"), s10k, 1), plain10k);
  EXPECT_EQ(One(Fcc("S210"), s210, 1), plain210);
}

// 16-bit R'G'B': the 12-bit cut, the rounding terms, alpha samples and the
// bytes of the three layouts.
TEST(Ycc444x10Sources, SixteenBitRgb) {
  for (const PixelFormat f : kSixteenBit) {
    for (const int32_t m : {0, 1, 2}) {
      const Codes black = One(f, Rgb(f, 0, 0, 0), m), white = One(f, Rgb(f, 65535, 65535, 65535), m);
      for (const uint32_t v : {1u, 15u}) EXPECT_EQ(One(f, Rgb(f, v, v, v), m), black) << FormatText(f) << " " << v;
      for (const uint32_t v : {65520u, 65534u}) EXPECT_EQ(One(f, Rgb(f, v, v, v), m), white) << FormatText(f) << " " << v;
      for (const uint32_t v : {32752u, 32768u}) {
        EXPECT_EQ(One(f, Rgb(f, v, v, v), m), (Codes{502, 512, 512, 0})) << FormatText(f) << " " << v;
      }
      EXPECT_EQ(One(f, Rgb(f, 48, 48, 48), m), (Codes{65, 512, 512, 0})) << FormatText(f);
      EXPECT_EQ(One(f, Rgb(f, 47, 47, 47), m), (Codes{64, 512, 512, 0})) << FormatText(f);
      EXPECT_EQ(One(f, Rgb(f, 0, 0, 48), m), (Codes{64, 513, 512, 0})) << FormatText(f);
      EXPECT_EQ(One(f, Rgb(f, 0, 0, 255), m), (Codes{64, 514, 512, 0})) << FormatText(f);
    }
    const std::pair<uint32_t, int> alphas[] = {{0, 64},    {15, 64},    {16, 64},    {47, 64},    {48, 65},
                                               {32767, 502}, {32768, 502}, {65280, 937}, {65520, 940}, {65535, 940}};
    for (const auto& [a, want] : alphas) EXPECT_EQ(One(f, Rgb(f, 0, 0, 0, a), 0, true).a, want) << FormatText(f) << " " << a;
  }
  const std::vector<uint8_t> mixed = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
  const std::vector<uint8_t> third = {0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};
  const std::vector<uint8_t> first = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  struct Case {
    PixelFormat format;
    const std::vector<uint8_t>& bytes;
    Codes want;
  };
  const Case cases[] = {
      {Fcc("b64a"), mixed, {550, 672, 374, 126}}, {Fcc("L64A"), mixed, {660, 643, 378, 242}},
      {Fcc("A46L"), mixed, {519, 352, 650, 888}}, {Fcc("b64a"), third, {324, 362, 959, 64}},
      {Fcc("L64A"), third, {65, 511, 513, 64}},   {Fcc("A46L"), third, {66, 511, 511, 64}},
      {Fcc("b64a"), first, {64, 512, 512, 937}},  {Fcc("L64A"), first, {64, 512, 512, 67}},
      {Fcc("A46L"), first, {64, 514, 512, 64}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(One(c.format, c.bytes, 0, true), c.want) << FormatText(c.format);
    Codes plain = c.want;
    plain.a = 0;
    EXPECT_EQ(One(c.format, c.bytes, 0), plain) << FormatText(c.format);
  }
}

// "r4fl": the product by 1023 truncated, the offset and the clamp to
// 4..1019; NaN gives 0 before them (Y' 64, chroma 4, alpha 64), and the
// routines without alpha never read the alpha float.
TEST(Ycc444x10Sources, Floats) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float y, cb, cr, a;
    Codes want;
  };
  const Case cases[] = {
      {0.0f, 0.5f, 512.0f / 1023.0f, 1.0f, {64, 511, 512, 940}},
      {876.0f / 1023.0f, 0.0f, 1.0f, 0.0f, {940, 4, 1019, 64}},
      {1.0f, -0.25f, 0.5f, 0.5f, {1019, 4, 511, 502}},
      {-1.0f, 1.0f, 0.0f, 1.1f, {4, 1019, 4, 1019}},
      {-0.0004f, 0.5f, 0.5f, 2.0f, {64, 511, 511, 1019}},
      {0.0f, 0.5f, 0.5f, -1.0f, {64, 511, 511, 4}},
      {0.0f, 0.5f, 0.5f, -0.001f, {64, 511, 511, 64}},
      {0.0f, 0.5f, 0.5f, -0.002f, {64, 511, 511, 63}},
      {1.0e10f, -1.0e10f, 1.0e10f, 2500.0f, {1019, 4, 1019, 1019}},
      {inf, -inf, inf, -inf, {1019, 4, 1019, 4}},
      {-inf, inf, -inf, inf, {4, 1019, 4, 1019}},
      {nan, nan, nan, nan, {64, 4, 4, 64}},
  };
  const auto pixel = [](float y, float cb, float cr, float a) {
    std::vector<uint8_t> px(16);
    const float v[4] = {a, y, cb, cr};
    for (int i = 0; i < 4; ++i) Put32(&px[4 * static_cast<size_t>(i)], std::bit_cast<uint32_t>(v[i]));
    return px;
  };
  for (const Case& c : cases) {
    EXPECT_EQ(One(Fcc("r4fl"), pixel(c.y, c.cb, c.cr, c.a), 0, true), c.want) << c.y << " " << c.cb << " " << c.a;
    Codes plain = c.want;
    plain.a = 0;
    for (const float a : {c.a, nan, 7.0f}) EXPECT_EQ(One(Fcc("r4fl"), pixel(c.y, c.cb, c.cr, a), 0), plain);
  }
  // k / 1023 comes back as code k for every code 4..1019 of chroma, and of
  // luma written as (code - 64) / 1023; every alpha code a from
  // m / 1023, m = ((a - 64) 1023 + 438) / 876. A row of them at a time.
  std::vector<uint8_t> row;
  std::vector<Codes> want;
  for (int k = 4; k <= 1019; ++k) {
    const int a = 64 + (k - 4) * 876 / 1015;
    const float fa = static_cast<float>(((a - 64) * 1023 + 438) / 876) / 1023.0f;
    const std::vector<uint8_t> px = pixel(static_cast<float>(k - 64) / 1023.0f, static_cast<float>(k) / 1023.0f,
                                          static_cast<float>(1023 - k) / 1023.0f, fa);
    row.insert(row.end(), px.begin(), px.end());
    want.push_back({k, k, 1023 - k, a});
  }
  const int32_t width = static_cast<int32_t>(want.size());
  EXPECT_EQ(EncodeAndRead(Fcc("r4fl"), {row}, width, 0, kInterlaced | kKeepAlpha).rows[0], want);
  for (int a = 64; a <= 940; ++a) {
    const float fa = static_cast<float>(((a - 64) * 1023 + 438) / 876) / 1023.0f;
    EXPECT_EQ(One(Fcc("r4fl"), pixel(0.0f, 0.5f, 0.5f, fa), 0, true).a, a) << a;
  }
}

// Video-range R'G'B' beyond its nominal range gives chroma from -10 to
// 1035: clamped to 0..1023 alike in a coded row, a raw row and the row
// above of the progressive scan (the edge cases that would wrap to 1015
// and 10 give 0 and 1023).
TEST(Ycc444x10Sources, VideoRangeChromaClampedInCodedRawAndProgressiveRows) {
  struct Case {
    PixelFormat format;
    int r, g, b;
    int32_t matrix;
    Codes want;
  };
  const Case cases[] = {
      {Fcc("VRGB"), 0, 0, 249, 0, {113, 1021, 430, 0}},   {Fcc("VRGB"), 250, 0, 0, 1, {212, 395, 1023, 0}},
      {Fcc("VRGB"), 0, 0, 255, 0, {115, 1023, 428, 0}},   {Fcc("VRGB"), 255, 255, 0, 0, {905, 0, 596, 0}},
      {Fcc("VRGB"), 1, 1, 254, 0, {118, 1023, 429, 0}},   {Fcc("S10k"), 0, 0, 1023, 0, {116, 1023, 427, 0}},
      {Fcc("S10k"), 1023, 1023, 0, 0, {907, 0, 597, 0}},  {Fcc("S10k"), 4, 4, 1019, 0, {119, 1023, 428, 0}},
      {Fcc("S10k"), 0, 0, 1000, 0, {113, 1023, 430, 0}},  {Fcc("S10k"), 0, 0, 1001, 0, {113, 1023, 430, 0}},
      {Fcc("S10k"), 1000, 0, 0, 1, {212, 395, 1023, 0}},  {Fcc("S210"), 1023, 1023, 0, 0, {907, 0, 597, 0}},
      {Fcc("S210"), 0, 0, 1023, 0, {116, 1023, 427, 0}},
  };
  std::mt19937 rng(75);
  for (const Case& c : cases) {
    const std::string label = FormatText(c.format) + " " + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                              std::to_string(c.b) + " matrix " + std::to_string(c.matrix);
    const std::vector<uint8_t> px = Rgb(c.format, c.r, c.g, c.b, 255);
    // A coded row of the pixel only.
    const int32_t width = 16;
    std::vector<uint8_t> rowOf;
    for (int32_t x = 0; x < width; ++x) rowOf.insert(rowOf.end(), px.begin(), px.end());
    const Through coded = EncodeAndRead(c.format, {rowOf}, width, c.matrix, kInterlaced);
    EXPECT_FALSE(coded.firstRaw) << label;
    EXPECT_EQ(coded.rows[0], std::vector<Codes>(width, c.want)) << label;
    // A raw row: the pixel among noise.
    std::vector<uint8_t> noise;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t top = c.format == Fcc("VRGB") ? 256 : 1024;
      if (x == 5) {
        noise.insert(noise.end(), px.begin(), px.end());
        continue;
      }
      const std::vector<uint8_t> n = Rgb(c.format, rng() % top, rng() % top, rng() % top, 255);
      noise.insert(noise.end(), n.begin(), n.end());
    }
    for (const uint32_t scan : {kInterlaced, 0u}) {
      const Through raw = EncodeAndRead(c.format, {noise}, width, c.matrix, scan);
      EXPECT_TRUE(raw.firstRaw) << label;
      EXPECT_EQ(raw.rows[0][5], c.want) << label;
    }
    // The row above of the progressive scan: rows of the pixel, and a noisy
    // row below it; every row comes back.
    const Through prog = EncodeAndRead(c.format, {rowOf, rowOf, noise}, width, c.matrix, 0);
    for (int y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < width; ++x) EXPECT_EQ(prog.rows[static_cast<size_t>(y)][static_cast<size_t>(x)], c.want) << label;
    }
    EXPECT_EQ(prog.rows[2], EncodeAndRead(c.format, {noise}, width, c.matrix, kInterlaced).rows[0]) << label;
  }
}

// 8-bit R'G'B' comes back exactly: the samples the encoders give from 24,
// from 32 with alpha and from "VRGB" within 16..235, under each matrix,
// taken back to 8-bit R'G'B' (and alpha) by the decoders' conversion
// (written here), are the source's bytes. Every R', G' pair with B' from a
// set of values, both scans.
struct Back8 {
  int r, g, b, a;
  bool operator==(const Back8&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Back8& c) {
  return o << "(R " << c.r << ", G " << c.g << ", B " << c.b << ", A " << c.a << ")";
}
Back8 DecodeFormulas(const Codes& c, int32_t matrix, bool video) {
  const int kr = matrix == 1 ? 186 : matrix == 2 ? 185 : 261, kb = matrix == 1 ? 63 : matrix == 2 ? 76 : 99;
  const int kg = 876 - kr - kb, dr = 876 - kr, db = 876 - kb;
  const int nr = (c.y - 64) * 448 + (c.cr - 512) * dr, nb = (c.y - 64) * 448 + (c.cb - 512) * db;
  const auto clamp = [](int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; };
  const auto away = [](int n, int h, int d) { return n >= 0 ? (n + h) / d : (n - h) / d; };
  const int a = clamp(((c.a - 64) * 255 + 438) / 876, 0, 255);
  if (!video) {
    const int r = (nr * 85 + 65408) / 130816, b = (nb * 85 + 65408) / 130816;
    const int g = ((c.y - 64) * 255 - kr * r - kb * b + kg / 2) / kg;
    return {clamp(r, 0, 255), clamp(g, 0, 255), clamp(b, 0, 255), a};
  }
  const int r0 = away(nr, 896, 1792), b0 = away(nb, 896, 1792);
  const int g0 = away((c.y - 64) * 219 - kr * r0 - kb * b0, kg / 2, kg);
  return {clamp(r0 + 16, 1, 254), clamp(g0 + 16, 1, 254), clamp(b0 + 16, 1, 254), a};
}

TEST(Ycc444x10Sources, EightBitRgbComesBackThroughTheDecodersConversion) {
  std::mt19937 rng(403);
  struct Source {
    PixelFormat format;
    bool alpha;
    int lo, hi;
  };
  const Source sources[] = {{24, false, 0, 255}, {32, true, 0, 255}, {Fcc("VRGB"), true, 16, 235}};
  for (const Source& s : sources) {
    const int n = s.hi - s.lo + 1;
    std::vector<int> blues = {s.lo, s.lo + 1, (s.lo + s.hi) / 2, s.hi - 1, s.hi};
    for (int i = 0; i < 4; ++i) blues.push_back(s.lo + static_cast<int>(rng() % static_cast<uint32_t>(n)));
    for (const int32_t m : {0, 1, 2}) {
      for (size_t bi = 0; bi < blues.size(); ++bi) {
        const int b = blues[bi];
        std::vector<std::vector<uint8_t>> rows;
        std::vector<std::vector<Back8>> want;
        for (int g = s.lo; g <= s.hi; ++g) {
          std::vector<uint8_t> row;
          std::vector<Back8> w;
          for (int r = s.lo; r <= s.hi; ++r) {
            const int a = s.alpha ? static_cast<int>(rng() % 256) : 0;
            const std::vector<uint8_t> px = Rgb(s.format, r, g, b, static_cast<uint32_t>(a));
            row.insert(row.end(), px.begin(), px.end());
            w.push_back({r, g, b, a});
          }
          rows.push_back(row);
          want.push_back(w);
        }
        const uint32_t flags = (bi % 2 == 0 ? kInterlaced : 0) | (s.alpha ? kKeepAlpha : 0);
        const Through t = EncodeAndRead(s.format, rows, n, m, flags);
        for (size_t y = 0; y < rows.size(); ++y) {
          for (size_t x = 0; x < static_cast<size_t>(n); ++x) {
            Back8 got = DecodeFormulas(t.rows[y][x], m, s.format == Fcc("VRGB"));
            if (!s.alpha) got.a = 0;
            ASSERT_EQ(got, want[y][x]) << FormatText(s.format) << " matrix " << m << " " << t.rows[y][x];
          }
        }
      }
    }
  }
}

// Full-range and video-range layouts agree at the nominal points: random
// images of black and white components give the same samples from 32 (0, 255)
// and "VRGB" (16, 235), from "F10k" and "S10k", "F210" and "S210" (0, 1023
// and 64, 940), both scans, each matrix.
TEST(Ycc444x10Sources, FullAndVideoRangeAgreeAtTheNominalPoints) {
  std::mt19937 rng(304);
  const struct {
    PixelFormat full, video;
    uint32_t hi, vlo, vhi;
  } pairs[] = {{32, Fcc("VRGB"), 255, 16, 235}, {Fcc("F10k"), Fcc("S10k"), 1023, 64, 940},
               {Fcc("F210"), Fcc("S210"), 1023, 64, 940}};
  const int32_t width = 13, height = 4;
  for (const auto& p : pairs) {
    std::vector<std::vector<uint8_t>> full, video;
    for (int32_t y = 0; y < height; ++y) {
      std::vector<uint8_t> f, v;
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t on = rng() % 8, a = rng() % 256;
        const auto pick = [&](int bit, uint32_t lo, uint32_t hi) { return (on >> bit) & 1 ? hi : lo; };
        const std::vector<uint8_t> pf = Rgb(p.full, pick(0, 0, p.hi), pick(1, 0, p.hi), pick(2, 0, p.hi), a);
        const std::vector<uint8_t> pv = Rgb(p.video, pick(0, p.vlo, p.vhi), pick(1, p.vlo, p.vhi), pick(2, p.vlo, p.vhi), a);
        f.insert(f.end(), pf.begin(), pf.end());
        v.insert(v.end(), pv.begin(), pv.end());
      }
      full.push_back(f);
      video.push_back(v);
    }
    for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
      for (const int32_t m : {0, 1, 2}) {
        const Through a = EncodeAndRead(p.full, full, width, m, flags);
        const Through b = EncodeAndRead(p.video, video, width, m, flags);
        EXPECT_EQ(a.rows, b.rows) << FormatText(p.full) << " flags " << flags << " matrix " << m;
      }
    }
  }
}

// The universal encoder reaches the four "r4fl" routines: its frames are
// the family encoder's, for every flags value.
TEST(Ycc444x10Sources, UniversalEncoderFromFloats) {
  std::mt19937 rng(307);
  const int32_t width = 9, height = 3;
  std::vector<uint8_t> src(16 * width * height);
  for (size_t i = 0; i < src.size(); i += 4) {
    Put32(&src[i], std::bit_cast<uint32_t>(static_cast<float>(rng() % 1100) / 1023.0f - 0.05f));
  }
  for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
    const uint32_t bound =
        VorelYCbCrA10bv4444CodingBufferSize(IndexOf((flags & kKeepAlpha) != 0, (flags & kInterlaced) != 0), width,
                                            height);
    std::vector<uint8_t> a(bound + 32, 0), b(bound + 32, 0);
    int32_t wa = 0, wb = 0;
    uint32_t ba = 0, bb = 0;
    ASSERT_EQ(VorelAnyEncode(Fcc("r4fl"), flags, width, height, 16 * width, src.data(), &wa, &ba, a.data()), 0);
    ASSERT_EQ(VorelYCbCrA10bv4444Encode(Fcc("r4fl"), flags, width, height, 16 * width, src.data(), 1, &wb, &bb,
                                        b.data()),
              0);
    EXPECT_EQ(a, b) << flags;
    EXPECT_EQ(wa, wb);
    EXPECT_EQ(ba, bb);
    EXPECT_GT(wa, 5);
  }
}

// ---------------------------------------------------------------------------
// The converting encoders and decoders together.

// 8-bit R'G'B' comes back exactly through the family's entry points under
// each matrix, both scans, both stride signs, raw and coded rows: 24, 32
// with its alpha kept (and without, the colour samples), "VRGB" within
// 16..235.
TEST(Ycc444x10RoundTrip, EightBitRgbThroughTheEncodersAndDecoders) {
  struct RgbLayout {
    PixelFormat format;
    uint32_t keep;  // the flag that keeps alpha
    bool video;     // samples within 16..235
  };
  const RgbLayout layouts[] = {{vorel::pf::k24, 0, false},
                            {vorel::pf::k32, kKeepAlpha, false},
                            {vorel::pf::k32, 0, false},
                            {vorel::pf::kVRGB, kKeepAlpha, true}};
  std::mt19937 rng(7576);
  for (const RgbLayout& l : layouts) {
    const bool alphaKept = l.keep != 0;
    for (const int32_t matrix : {0, 1, 2}) {
      for (const int32_t width : {1, 2, 7, 16, 33}) {
        const int32_t height = 1 + width % 4;
        const size_t used = RowBytesOf(l.format, width);
        for (const uint32_t scan : {kInterlaced, 0u}) {
          const uint32_t flags = scan | l.keep;
          for (const int32_t sign : {1, -1}) {
            const std::string label = FormatText(l.format) + (alphaKept ? " alpha" : "") + " matrix " +
                                      std::to_string(matrix) + " width " + std::to_string(width) + " flags " +
                                      std::to_string(flags) + (sign < 0 ? " stride -" : " stride +");
            // Noise in the first row (raw), a smooth walk after (coded).
            std::vector<uint8_t> src(used * static_cast<size_t>(height));
            uint32_t walk = rng() & 0xFF;
            for (size_t i = 0; i < src.size(); ++i) {
              walk = i < used ? rng() & 0xFF : (walk + rng() % 5 + 254) & 0xFF;
              src[i] = static_cast<uint8_t>(l.video ? 16 + walk % 220 : walk);
            }
            GuardedImage image(height, sign * static_cast<int32_t>(used));
            image.Fill(src, used);
            const uint32_t bound = VorelYCbCrA10bv4444CodingBufferSize(IndexOf(alphaKept, scan != 0), width, height);
            const Cursor start{1, 5};
            const Frame f = vorel::test::EncodeEntryFrame(bound, start, [&](int32_t* w, uint32_t* b, void* coded) {
              return VorelYCbCrA10bv4444Encode(l.format, flags, width, height, image.rowBytes(), image.base(), matrix,
                                               w, b, coded);
            });
            ASSERT_EQ(f.status, 0) << label;
            EXPECT_TRUE(f.guards) << label;
            GuardedImage out(height, sign * static_cast<int32_t>(used));
            const Decoded d = vorel::test::DecodeEntryFrame(
                f, VorelYCbCrA10bv4444ImageBufferSize(flags, width), start,
                [&](int32_t* w, uint32_t* b, const void* coded, void* rowBuffer) {
                  return VorelYCbCrA10bv4444Decode(l.format, width, height, out.rowBytes(), out.base(), matrix, w, b,
                                                   coded, 1, rowBuffer);
                });
            ASSERT_EQ(d.status, 0) << label;
            EXPECT_EQ(d.end, f.end) << label;
            std::vector<uint8_t> want = image.Packed(used), got = out.Packed(used);
            if (l.format == vorel::pf::k32 && !alphaKept) {
              for (size_t i = 0; i < want.size(); i += 4) want[i] = got[i];  // the fill, not the source's alpha
            }
            EXPECT_EQ(got, want) << label;
            if (HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Decoders into "v408" and the 4:2:2 layouts, through the family's decoder
// without the vector flags.

const PixelFormat kv408 = Fcc("v408");
const PixelFormat kPairLayouts[] = {Fcc("v216"), Fcc("Y216"), Fcc("v210"), Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY")};

// The stored row of "v408" or of a 4:2:2 layout the rules give for a row of
// pixels. "v408": each code's top 8 bits, alpha the coded one (`alpha`) or
// 235. 4:2:2: pair k of pixels 2k and 2k + 1 (a copy of 2k past an odd
// width), chroma (C[2k-1] + 2 C[2k] + C[2k+1] + 2) >> 2 with C[-1] = C[0],
// and (sum + 2) >> 4 into the 8-bit layouts, whose luma is Y' >> 2.
std::vector<uint8_t> RuleRow(PixelFormat f, const PixelRow& row, bool alpha) {
  std::vector<uint8_t> b;
  const auto byte = [](uint32_t v) { return static_cast<uint8_t>(v); };
  if (f == kv408) {
    for (const Pixel& p : row) b.insert(b.end(), {byte(p.cb >> 2), byte(p.y >> 2), byte(p.cr >> 2), byte(alpha ? p.a >> 2 : 235)});
    return b;
  }
  const bool narrow = f == Fcc("2vuy") || f == Fcc("yuvs") || f == Fcc("UYVY");
  const size_t w = row.size(), c = (w + 1) / 2;
  std::vector<uint32_t> v210;  // Cb Y'0 Cr Y'1 a pair
  uint32_t prevCb = row[0].cb, prevCr = row[0].cr;
  for (size_t k = 0; k < c; ++k) {
    const Pixel& e = row[2 * k];
    const Pixel& o = 2 * k + 1 < w ? row[2 * k + 1] : e;
    const uint32_t sumCb = prevCb + 2 * e.cb + o.cb + 2, sumCr = prevCr + 2 * e.cr + o.cr + 2;
    prevCb = o.cb, prevCr = o.cr;
    if (narrow) {
      const uint8_t cb = byte(sumCb >> 4), cr = byte(sumCr >> 4), y0 = byte(e.y >> 2), y1 = byte(o.y >> 2);
      if (f == Fcc("2vuy")) b.insert(b.end(), {cb, y0, cr, y1});
      if (f == Fcc("yuvs")) b.insert(b.end(), {y0, cb, y1, cr});
      if (f == Fcc("UYVY")) b.insert(b.end(), {y0, cr, y1, cb});
      continue;
    }
    const uint32_t at[4] = {sumCb >> 2, e.y, sumCr >> 2, o.y};
    if (f == Fcc("v210")) {
      v210.insert(v210.end(), at, at + 4);
      continue;
    }
    const int shift = f == Fcc("v216") ? 6 : 4;
    for (const uint32_t s : at) {
      b.resize(b.size() + 2);
      Put16(&b[b.size() - 2], s << shift);
    }
  }
  for (size_t i = 0; i < v210.size(); i += 3) {
    uint32_t word = 0;
    for (size_t j = 0; j < 3 && i + j < v210.size(); ++j) word |= v210[i + j] << (10 * j);
    b.resize(b.size() + 4);
    Put32(&b[b.size() - 4], word);
  }
  return b;
}

// Rows of random pixels: smooth with noise (the rows stay coded) or
// uniform (they go raw).
std::vector<PixelRow> RandomRows(std::mt19937& rng, int32_t width, int32_t height, bool smooth) {
  std::vector<PixelRow> rows(static_cast<size_t>(height), PixelRow(static_cast<size_t>(width)));
  uint32_t walk[4] = {500, 500, 500, 500};
  for (PixelRow& r : rows) {
    for (Pixel& p : r) {
      uint32_t* s[4] = {&p.y, &p.cb, &p.cr, &p.a};
      for (size_t i = 0; i < 4; ++i) {
        walk[i] = smooth ? (walk[i] + rng() % 9 - 4 + (rng() % 32 == 0 ? rng() : 0)) & 1023 : rng() & 1023;
        *s[i] = walk[i];
      }
    }
  }
  return rows;
}

// Every coding into "v408" and every 4:2:2 layout, even and odd widths
// (those past a chunk's 256 pixels among them), raw and coded rows, both
// stride signs: the rows of the rules, nothing past a row's stored size
// written, and the encoder's cursor at the end, the cursor of a 4:4:4
// target (an odd width reads nothing for its last pair's copy). The rule
// gives progressive and interlaced routines the same rows, and the alpha
// codings' 4:2:2 rows those of the codings without alpha.
TEST(Ycc444x10Pairs, EveryLayoutWritesTheRowsOfTheRules) {
  std::mt19937 rng(77);
  const int32_t widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 16, 17, 33, 64, 65, 300, 513};
  for (const int32_t width : widths) {
    const int32_t height = 3;
    for (const bool smooth : {true, false}) {
      const std::vector<PixelRow> rows = RandomRows(rng, width, height, smooth);
      const RowsImage in(kV416, rows);
      for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
        const Frame f = EncodeFrame(kV416, flags, width, in.image);
        ASSERT_EQ(f.status, 0);
        const bool alpha = (flags & kKeepAlpha) != 0;
        for (const PixelFormat format : {kv408, kPairLayouts[0], kPairLayouts[1], kPairLayouts[2], kPairLayouts[3],
                                         kPairLayouts[4], kPairLayouts[5]}) {
          const size_t used = RowBytesOf(format, width);
          std::vector<uint8_t> want;
          for (const PixelRow& r : rows) {
            const std::vector<uint8_t> b = RuleRow(format, r, alpha);
            ASSERT_EQ(b.size(), used) << FormatText(format) << " width " << width;
            want.insert(want.end(), b.begin(), b.end());
          }
          for (const int32_t sign : {1, -1}) {
            const std::string label = FormatText(format) + " width " + std::to_string(width) + " flags " +
                                      std::to_string(flags) + (smooth ? " smooth" : " noise") +
                                      (sign < 0 ? " stride -" : " stride +");
            GuardedImage out(height, sign * static_cast<int32_t>(used + 8));
            const Decoded d = DecodeInto(format, flags, width, f, out);
            ASSERT_EQ(d.status, 0) << label;
            EXPECT_EQ(d.end, f.end) << label;
            EXPECT_EQ(out.Packed(used), want) << label;
            EXPECT_TRUE(out.OnlyRowsWritten(used)) << label;
            if (HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

// "v210" rows: widths 1 to 7 and 13 take 2, 2, 3, 3, 4, 4, 6 and 10 words,
// the fields after the last sample and bits 30-31 zero; width 1 is word 0
// Cb | Y' << 10 | Cr << 20 and word 1 Y' alone. An all-1023 frame gives
// "2vuy" bytes of 255 (the chroma filter's 4095 + 2 >> 4) and "v216" words
// of 65472. "v408" alpha of the codings without alpha: 235 for a fill of
// 1, 16 for 0x100 (its low byte only).
TEST(Ycc444x10Pairs, WorkedRows) {
  struct WidthCase {
    int32_t width;
    size_t words;
  };
  const WidthCase widths[] = {{1, 2}, {2, 2}, {3, 3}, {4, 3}, {5, 4}, {6, 4}, {7, 6}, {13, 10}};
  for (const WidthCase& k : widths) {
    const Pixel px{700, 300, 900, 940};
    const std::vector<PixelRow> rows(2, PixelRow(static_cast<size_t>(k.width), px));
    const RowsImage in(kV416, rows);
    for (const uint32_t flags : {0u, 3u}) {
      const Frame f = EncodeFrame(kV416, flags, k.width, in.image);
      ASSERT_EQ(f.status, 0);
      EXPECT_EQ(RowBytesOf(Fcc("v210"), k.width), 4 * k.words) << k.width;
      GuardedImage out(2, 64);
      ASSERT_EQ(DecodeInto(Fcc("v210"), flags, k.width, f, out).status, 0);
      EXPECT_TRUE(out.OnlyRowsWritten(4 * k.words)) << k.width;
      const uint32_t c = static_cast<uint32_t>(k.width + 1) / 2, fields = 4 * c % 3;
      const unsigned char* last = out.Row(1) + 4 * (k.words - 1);
      const uint32_t w = last[0] | last[1] << 8 | last[2] << 16 | static_cast<uint32_t>(last[3]) << 24;
      EXPECT_EQ(w >> (fields == 0 ? 30 : 10 * fields), 0u) << k.width;
      if (k.width == 1) {
        EXPECT_EQ(out.Packed(8), (std::vector<uint8_t>{0x2C, 0xF1, 0x4A, 0x38, 0xBC, 0x02, 0x00, 0x00,
                                                       0x2C, 0xF1, 0x4A, 0x38, 0xBC, 0x02, 0x00, 0x00}));
      }
    }
  }

  const int32_t width = 5, height = 2;
  const std::vector<PixelRow> white(height, PixelRow(width, Pixel{1023, 1023, 1023, 1023}));
  const RowsImage in(kV416, white);
  const Frame f = EncodeFrame(kV416, 0, width, in.image);
  ASSERT_EQ(f.status, 0);
  GuardedImage vuy(height, 16), v216(height, 32);
  ASSERT_EQ(DecodeInto(Fcc("2vuy"), 0, width, f, vuy).status, 0);
  ASSERT_EQ(DecodeInto(Fcc("v216"), 0, width, f, v216).status, 0);
  EXPECT_EQ(vuy.Packed(12), std::vector<uint8_t>(24, 255));
  std::vector<uint8_t> words(48);
  for (size_t i = 0; i < words.size(); i += 2) Put16(&words[i], 65472);
  EXPECT_EQ(v216.Packed(24), words);

  for (const bool progressive : {false, true}) {
    const Frame g = EncodeFrame(kV416, progressive ? 0 : kInterlaced, width, in.image);
    const vorel::RoutineEntry* e = vorel::test::RoutineNamed(progressive ? "VorelYCbCr10bv444pTo_v408Decode"
                                                                         : "VorelYCbCr10bv444iTo_v408Decode");
    ASSERT_NE(e, nullptr);
    for (const int32_t fill : {1, 0x100}) {
      GuardedImage out(height, 4 * width);
      std::vector<uint8_t> rowBuffer(VorelYCbCrA10bv4444ImageBufferSize(0, width));
      std::vector<uint8_t> coded = g.bytes;
      vorel::test::Args a;
      a.width = width, a.height = height, a.rowBytes = out.rowBytes(), a.baseAddr = out.base();
      a.codedBuffer = coded.data(), a.rowBuffer = rowBuffer.data(), a.alphaFill = fill;
      Cursor cur{5, 0};
      ASSERT_EQ(vorel::test::CallRoutine(*e, a, cur), 0);
      EXPECT_EQ(cur, g.end);
      for (int32_t x = 0; x < width; ++x) EXPECT_EQ(out.Row(0)[4 * x + 3], fill == 1 ? 235 : 16) << fill;
    }
  }
}

// ---------------------------------------------------------------------------
// The vector routines into "v410", "v408" and the 4:2:2 layouts: worked
// values through their 16-bit lanes (rows of 17 pixels: four steps of four
// pixels, a pixel after them; three rows, so that the progressive ones
// rebuild rows from above) and the bound. (Against their scalar twins, with
// their own checks: test_vector_twins.cpp.)

const PixelFormat kVectorLayouts[] = {kv410, kv408, Fcc("v216"), Fcc("v210"), Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY")};

// The routine of a coding (by its flags) into a layout, the vector one or its twin.
std::string RoutineName(uint32_t flags, PixelFormat format, bool vector) {
  const bool alpha = (flags & kKeepAlpha) != 0;
  std::string token = FormatText(format);
  if (format == kv408) token = alpha ? "Av408" : "_v408";
  return std::string(alpha ? "VorelYCbCrA10bv4444" : "VorelYCbCr10bv444") + ((flags & kInterlaced) ? "i" : "p") +
         "To" + token + (vector ? "DecodeSSE" : "Decode");
}

struct RoutineRun {
  CodecStatus status;
  Cursor end;
  std::vector<uint8_t> rows;  // top first, the stored bytes of each
};
// Runs the routine of that name on a frame coded from the cursor (5, 0),
// into an image of `height` rows of 64 bytes more than the stored row,
// filled with 0xA5.
RoutineRun RunRoutine(const std::string& name, PixelFormat format, int32_t width, int32_t height,
                      const std::vector<uint8_t>& frame, int32_t fill = 1) {
  const vorel::RoutineEntry* e = vorel::test::RoutineNamed(name);
  EXPECT_NE(e, nullptr) << name;
  if (e == nullptr) return {};
  const size_t used = RowBytesOf(format, width);
  GuardedImage out(height, static_cast<int32_t>((used + 64 + 15) / 16 * 16));
  std::vector<uint8_t> rowBuffer(VorelYCbCrA10bv4444ImageBufferSize(0, width));
  std::vector<uint8_t> coded = frame;
  vorel::test::Args a;
  a.width = width, a.height = height, a.rowBytes = out.rowBytes(), a.baseAddr = out.base();
  a.codedBuffer = coded.data(), a.rowBuffer = rowBuffer.data(), a.alphaFill = fill;
  RoutineRun r{0, {5, 0}, {}};
  r.status = vorel::test::CallRoutine(*e, a, r.end);
  r.rows = out.Packed(used);
  return r;
}

// Values through every vector routine that writes them, for every coding:
// "v410" Y' 1023 with chroma 0 is the word 0x003FF000; "v408" keeps each
// code's top 8 bits (1023, 3, 502 give 255, 0, 125), its fill 16 for
// 0x100 from the codings without alpha; "v216" of width 2 with Cb 100, 300
// has Cb' 150 << 6 = 0x2580; a frame of zero residuals (every pixel 502,
// 512, 512) is "2vuy" 128, 125, 128, 125; chroma 1023 then 0 is 191 in the
// 8-bit layouts ((1023 + 2046 + 2) >> 4); chroma alternating 0 and 1023 is
// 256 in the first "v210" pair, then 512. The twin writes the same.
TEST(Ycc444x10Vector, WorkedValues) {
  struct Case {
    const char* what;
    PixelFormat format;
    int32_t width;
    std::vector<Pixel> cycle;  // the row's pixels, repeated
    int32_t fill;
    size_t at;     // a byte of the stored row
    size_t every;  // and every this many bytes after it (0: that byte only)
    std::vector<uint8_t> want;
  };
  const Pixel zero{502, 512, 512, 502};
  const std::vector<Pixel> highLow = {{500, 1023, 1023, 940}, {500, 0, 0, 940}};
  const std::vector<Pixel> lowHigh = {{0, 0, 0, 940}, {0, 1023, 1023, 940}};
  const Case cases[] = {
      {"v410 white, chroma 0", kv410, 17, {{1023, 0, 0, 940}}, 1, 0, 4, {0x00, 0xF0, 0x3F, 0x00}},
      {"v408 top bits", kv408, 17, {{1023, 3, 502, 940}}, 1, 0, 4, {0, 255, 125, 235}},
      {"v408 fill 0x100", kv408, 17, {{1023, 3, 502, 64}}, 0x100, 3, 4, {16}},
      {"v216 Cb 100, 300", Fcc("v216"), 2, {{500, 100, 512, 940}, {500, 300, 512, 940}}, 1, 0, 0, {0x80, 0x25}},
      {"v216 Cb 100, 300 wide", Fcc("v216"), 18, {{500, 100, 512, 940}, {500, 300, 512, 940}}, 1, 0, 0, {0x80, 0x25}},
      {"2vuy zero residuals", Fcc("2vuy"), 17, {zero}, 1, 0, 4, {128, 125, 128, 125}},
      {"2vuy 1023 then 0", Fcc("2vuy"), 17, highLow, 1, 0, 0, {191, 125, 191}},
      {"yuvs 1023 then 0", Fcc("yuvs"), 17, highLow, 1, 1, 0, {191}},
      {"UYVY 1023 then 0", Fcc("UYVY"), 17, highLow, 1, 1, 0, {191}},
      // Luma 0: word 0 holds Cb'(0) 256 in bits 0-9, word 1 Cb'(1) 512 in bits 10-19.
      {"v210 0, 1023", Fcc("v210"), 17, lowHigh, 1, 0, 0, {0x00, 0x01}},
      {"v210 then 512", Fcc("v210"), 17, lowHigh, 1, 4, 0, {0x00, 0x00, 0x08}},
  };
  for (const Case& k : cases) {
    PixelRow row;
    for (int32_t x = 0; x < k.width; ++x) row.push_back(k.cycle[static_cast<size_t>(x) % k.cycle.size()]);
    const int32_t height = 3;
    const RowsImage in(kV416, std::vector<PixelRow>(height, row));
    for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
      const bool alpha = (flags & kKeepAlpha) != 0;
      if (k.fill != 1 && alpha) continue;
      const Frame f = EncodeFrame(kV416, flags, k.width, in.image);
      ASSERT_EQ(f.status, 0) << k.what;
      const RoutineRun v = RunRoutine(RoutineName(flags, k.format, true), k.format, k.width, height, f.bytes, k.fill);
      const RoutineRun s = RunRoutine(RoutineName(flags, k.format, false), k.format, k.width, height, f.bytes, k.fill);
      const std::string label = std::string(k.what) + " flags " + std::to_string(flags);
      EXPECT_EQ(v.status, 0) << label;
      EXPECT_EQ(v.end, f.end) << label;
      const size_t used = v.rows.size() / height;
      for (int32_t y = 0; y < height; ++y) {
        for (size_t at = k.at; at + k.want.size() <= used; at += k.every) {
          const auto from = v.rows.begin() + static_cast<int64_t>(y * used + at);
          EXPECT_EQ(std::vector<uint8_t>(from, from + static_cast<int64_t>(k.want.size())), k.want)
              << label << " row " << y << " byte " << at;
          if (k.every == 0) break;
        }
      }
      EXPECT_EQ(v.rows, s.rows) << label;
    }
  }
}

// A 20 x 12 frame of 16-bit codes (1 + 60 x 16 bits a row, 1 + 80 x 16
// with alpha) passes the bound (1026 bytes, 1366 with alpha) in its ninth
// row: status 4 after that row, nine rows written, the rest untouched, and
// the twin's cursor.
TEST(Ycc444x10Vector, CodesPastTheBoundStopAfterTheNinthRow) {
  const int32_t width = 20, height = 12;
  for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
    const bool alpha = (flags & kKeepAlpha) != 0, interlaced = (flags & kInterlaced) != 0;
    const vorel::CodeSet1024& set = interlaced ? vorel::kYCbCrA10bv4444iCodes : vorel::kYCbCrA10bv4444pCodes;
    // A value of a 16-bit code in each column.
    uint32_t longest[2] = {1024, 1024};
    for (uint32_t v = 0; v < 1024; ++v) {
      for (size_t c = 0; c < 2; ++c) {
        if (vorel::FirstLength(vorel::test::CodeWord(set, v, c)) == 16) longest[c] = v;
      }
    }
    ASSERT_TRUE(longest[0] < 1024 && longest[1] < 1024);
    vorel::test::StreamBuilder b(8192, 5, 0);
    for (int32_t y = 0; y < height; ++y) {
      b.Bits(0, 1);
      for (int32_t i = 0; i < width * (alpha ? 4 : 3); ++i) {
        const int column = i % (alpha ? 4 : 3) == (alpha ? 1 : 0) ? 1 : 0;
        b.Code(set, column, longest[column]);
      }
    }
    const std::vector<uint8_t> frame = b.Finish();
    for (const PixelFormat format : kVectorLayouts) {
      const std::string label = RoutineName(flags, format, true);
      const RoutineRun v = RunRoutine(label, format, width, height, frame);
      const RoutineRun s = RunRoutine(RoutineName(flags, format, false), format, width, height, frame);
      EXPECT_EQ(v.status, 4) << label;
      EXPECT_EQ(v.end, s.end) << label;
      EXPECT_EQ(v.rows, s.rows) << label;
      const size_t used = v.rows.size() / height;
      EXPECT_NE(std::vector<uint8_t>(v.rows.begin() + 8 * static_cast<int64_t>(used), v.rows.begin() + 9 * static_cast<int64_t>(used)),
                std::vector<uint8_t>(used, 0xA5))
          << label << ": the ninth row is written";
      EXPECT_EQ(std::vector<uint8_t>(v.rows.begin() + 9 * static_cast<int64_t>(used), v.rows.end()),
                std::vector<uint8_t>(3 * used, 0xA5))
          << label << ": no row after the ninth";
    }
  }
}

}  // namespace
