// Worked frames of the 10-bit Y'CbCr 4:4:4 family ("Tul5") through its
// exported functions: the progressive worked frame's bytes and cursor, the
// planar predictor below 0, above 1023 and its rounding, the constant
// image's rows, round trips of "v410" and "V416" through the family's and
// the universal entry points, the verify-decoder's cursor on the frames
// the encoder writes for every layout it routes to other families, and the
// decoders into "v408" and the 4:2:2 layouts against rows of the rules;
// the vector decoders' worked values, bound and routes.
// What every family's entry points share is in
// test_entry.cpp; the coded rows against the reference coder in
// test_reference.cpp.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "support/buffers.h"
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

// The decoder's header cases before any routine runs, on a header alone
// (a routine that runs stops at the null base address, 11): the
// byte-reversed codes of the codings without alpha are those codings;
// "Drov", 0xAD and other families' codings are 7; a buffer off a 4-byte
// boundary is read from the boundary below with bitPos grown by 8 bits a
// byte (32 less and a word on past 32, exactly 32 kept); the vector route
// for "v410" with a stride of a multiple of 16 needs SSE (7 without it).
TEST(Ycc444x10Entry, DecoderHeaderAliasesRealignmentAndVectorChoice) {

  constexpr uint32_t kVec = VOREL_DECODE_VECTOR_ALLOWED, kSse = VOREL_DECODE_SSE_AVAILABLE;
  const CodingFormat p10 = cf::kYCbCr10bv444p;
  const vorel::test::DecoderHeaderCase cases[] = {
      {"0A 52 42 59", vorel::CodingBytes(0x0A, 0x52, 0x42, 0x59), "Tuli", 0xFF, kv410, 0, 32, 0, 0, 11, {5, 0}},
      {"0A 52 42 79", vorel::CodingBytes(0x0A, 0x52, 0x42, 0x79), "Tuli", 0xFF, kv410, 0, 32, 0, 0, 11, {5, 0}},
      {"CA4i", cf::kYCbCrA10bv4444i, "Tuli", 0xFF, kV416, 0, 64, 0, 0, 11, {5, 0}},
      {"p4AC", vorel::Coding("p4AC"), "Tuli", 0xFF, kV416, 0, 64, 0, 0, 7, {0, 0}},
      {"AYBR", cf::kYCbCrA8bv4444p, "Tuli", 0xFF, kv410, 0, 32, 0, 0, 7, {0, 0}},
      {"CA2p", cf::kYCbCrA10bv4224p, "Tuli", 0xFF, kv410, 0, 32, 0, 0, 7, {0, 0}},
      {"Drov", p10, "Drov", 0xFF, kv410, 0, 32, 0, 0, 7, {5, 0}},
      {"0xAD", p10, "Tuli", 0xAD, kv410, 0, 32, 0, 0, 7, {5, 0}},
      {"target yuvu", p10, "Tuli", 0xFF, Fcc("yuvu"), 0, 32, 0, 0, 7, {5, 0}},
      {"target 24, not built", p10, "Tuli", 0xFF, 24, 0, 32, 0, 0, 7, {5, 0}},
      {"vector", p10, "Tuli", 0xFF, kv410, kVec | kSse, 4096, 0, 0, 11, {5, 0}},
      {"vector, negative", p10, "Tuli", 0xFF, kv410, kVec | kSse, -4096, 0, 0, 11, {5, 0}},
      {"scalar, stride", p10, "Tuli", 0xFF, kv410, kVec | kSse, 4100, 0, 0, 11, {5, 0}},
      {"vector without SSE", p10, "Tuli", 0xFF, kv410, kVec, 4096, 0, 0, 7, {5, 0}},
      {"SSE alone", p10, "Tuli", 0xFF, kv410, kSse, 4096, 0, 0, 11, {5, 0}},
      {"2 above, bit 20", p10, "Tuli", 0xFF, kv410, 0, 32, 2, 20, 11, {5, 4}},
      {"2 above, bit 16", p10, "Tuli", 0xFF, kv410, 0, 32, 2, 16, 11, {5, 32}},
      {"1 above, bit 8", p10, "Tuli", 0xFF, kv410, 0, 32, 1, 8, 11, {5, 16}},
      {"AYBR, 3 above, bit 16", cf::kYCbCrA8bv4444p, "Tuli", 0xFF, kv410, 0, 32, 3, 16, 7, {0, 8}},
  };
  vorel::test::ExpectDecoderHeaderCases(cases, VorelYCbCrA10bv4444ImageBufferSize(kKeepAlpha, 8),
                                        &VorelYCbCrA10bv4444Decode);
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
// rebuild rows from above), the bound, rows outside the image, and the
// routes to them. (Against their scalar twins, with their own checks:
// test_vector_twins.cpp.)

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
        if (vorel::FirstLength(set.encode[v][c]) == 16) longest[c] = v;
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

// With vector code allowed, SSE present and a stride of whole 16-byte
// blocks, the family decoder and the universal decoder give the vector
// routine's results, and the verify-decoder too for "v410" of the codings
// without alpha; a base 4 bytes off 8 warns with 16 after the whole image
// into "v216" (the vector routine's mask 7), which its twin would not.
TEST(Ycc444x10Vector, DecodersRouteToTheVectorRoutines) {
  constexpr uint32_t kVec = VOREL_DECODE_VECTOR_ALLOWED | VOREL_DECODE_SSE_AVAILABLE;
  std::mt19937 rng(4477);
  const int32_t width = 21, height = 3;
  const std::vector<PixelRow> rows = RandomRows(rng, width, height, true);
  const RowsImage in(kV416, rows);
  for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
    const Frame f = EncodeFrame(kV416, flags, width, in.image);
    ASSERT_EQ(f.status, 0);
    for (const PixelFormat format : kVectorLayouts) {
      for (const size_t phase : {0u, 4u}) {
        const size_t used = RowBytesOf(format, width);
        const int32_t stride = static_cast<int32_t>((used + 15) / 16 * 16);
        const std::string name = RoutineName(flags, format, true);
        // The vector routine itself.
        GuardedImage direct(height, stride, phase);
        std::vector<uint8_t> coded = f.bytes;
        std::vector<uint8_t> rowBuffer(VorelYCbCrA10bv4444ImageBufferSize(flags, width));
        vorel::test::Args a;
        a.width = width, a.height = height, a.rowBytes = stride, a.baseAddr = direct.base();
        a.codedBuffer = coded.data(), a.rowBuffer = rowBuffer.data();
        Cursor end{5, 0};
        const CodecStatus want = vorel::test::CallRoutine(*vorel::test::RoutineNamed(name), a, end);
        EXPECT_EQ(want, format == Fcc("v216") && phase == 4 ? 16 : 0) << name;
        for (const char* entry : {"family", "universal", "verify"}) {
          const bool alpha = (flags & kKeepAlpha) != 0;
          if (std::string(entry) == "verify" && (format != kv410 || alpha)) continue;
          GuardedImage out(height, stride, phase);
          Cursor c{0, 0};
          CodecStatus s;
          if (std::string(entry) == "family") {
            s = VorelYCbCrA10bv4444Decode(format, width, height, stride, out.base(), 0, &c.wordPos, &c.bitPos,
                                          coded.data(), kVec, rowBuffer.data());
          } else if (std::string(entry) == "universal") {
            s = VorelAnyDecode(format, width, height, stride, out.base(), 0, &c.wordPos, &c.bitPos, coded.data(), kVec,
                               rowBuffer.data());
          } else {
            s = VorelYCbCrA10bv4444Redecode(format, flags, width, height, stride, out.base(), 0, &c.wordPos,
                                            &c.bitPos, coded.data(), kVec, rowBuffer.data());
          }
          EXPECT_EQ(s, want) << name << " " << entry;
          EXPECT_EQ(c, end) << name << " " << entry;
          EXPECT_EQ(out.Packed(used), direct.Packed(used)) << name << " " << entry;
        }
      }
    }
  }
}

// A destination row outside the image (a negative stride larger than the
// base address, row 0 on a page near address 0) gives 2 after row 0, as in
// the twins: the same row 0 and cursor.
TEST(Ycc444x10Vector, RowsThatWouldWrapTheAddressSpace) {
  const vorel::test::WrappingRows wrap;
  if (!wrap.Valid()) GTEST_SKIP() << "no page at the low address this test needs";
  const int32_t width = 21, height = 2;
  std::mt19937 rng(2477);
  const RowsImage in(kV416, RandomRows(rng, width, height, true));
  for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
    const Frame f = EncodeFrame(kV416, flags, width, in.image);
    ASSERT_EQ(f.status, 0);
    for (const PixelFormat format : kVectorLayouts) {
      const size_t used = RowBytesOf(format, width);
      std::vector<uint8_t> row0[2];
      Cursor end[2];
      for (const bool vector : {false, true}) {
        const std::string name = RoutineName(flags, format, vector);
        std::memset(wrap.Row0(), 0xA5, used);
        std::vector<uint8_t> coded = f.bytes;
        std::vector<uint8_t> rowBuffer(VorelYCbCrA10bv4444ImageBufferSize(flags, width));
        vorel::test::Args a;
        a.width = width, a.height = height, a.rowBytes = -vorel::test::WrappingRows::kStride;
        a.baseAddr = vorel::test::WrappingRows::Base();
        a.codedBuffer = coded.data(), a.rowBuffer = rowBuffer.data();
        end[vector] = {5, 0};
        EXPECT_EQ(vorel::test::CallRoutine(*vorel::test::RoutineNamed(name), a, end[vector]), kVorelDestinationRow)
            << name;
        row0[vector].assign(wrap.Row0(), wrap.Row0() + used);
      }
      EXPECT_EQ(end[1], end[0]) << RoutineName(flags, format, true);
      EXPECT_EQ(row0[1], row0[0]) << RoutineName(flags, format, true);
      EXPECT_NE(row0[1], std::vector<uint8_t>(used, 0xA5)) << RoutineName(flags, format, true);
    }
  }
}

}  // namespace
