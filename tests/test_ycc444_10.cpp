// Worked frames of the 10-bit Y'CbCr 4:4:4 family ("Tul5") through its
// exported functions: the progressive worked frame's bytes and cursor, the
// planar predictor below 0, above 1023 and its rounding, the constant
// image's rows, round trips of "v410" and "V416" through the family's and
// the universal entry points, and the verify-decoder's cursor on the frames
// the encoder writes for every layout it routes to other families. What every family's entry points share is in
// test_entry.cpp; the coded rows against the reference coder in
// test_reference.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
// for "v410" with a stride of a multiple of 16 needs SSE (7 without it),
// and runs the scalar routine behind its check until the vector routines
// land.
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

}  // namespace
