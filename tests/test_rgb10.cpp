// Worked frames of the 10-bit R'G'B' family ("Tul7") through its exported
// functions: its codings' size functions, the row of one pixel of 512s and
// its cursor, the bytes of the packed words and 16-bit fields the decoders
// write, the alpha fill, the planar predictor below 0, above 1023 and a
// residual that wraps, a frame of 16-bit codes stopped at the bound, rows
// that would wrap the address space, bounds past 32 bits refused, round
// trips of every layout built
// through the family's and the universal entry points, sibling layouts of
// one sample set, and the verify-decoder's cursor on the frames the encoder
// hands to the 8-bit family. What every family's entry points share is in
// test_entry.cpp; the coded rows against the reference coder in
// test_reference.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "families/common/pixel_coding.h"
#include "families/rgb10/routines.h"
#include "support/buffers.h"
#include "support/entry_frames.h"
#include "support/images.h"
#include "support/routines.h"
#include "support/stream.h"
#include "tables/code_sets.h"

namespace {

namespace cf = vorel::cf;
namespace pf = vorel::pf;
using vorel::Cursor;
using vorel::test::FormatText;
using vorel::test::GuardedImage;
using vorel::test::StreamBuilder;
using vorel::test::StreamReader;

constexpr uint32_t kKeepAlpha = VOREL_CODING_KEEP_ALPHA, kInterlaced = VOREL_CODING_INTERLACED;
constexpr int kChroma = 0, kLuma = 1;  // code-table columns

// The codingIndex of CodingBufferSize.
int32_t IndexOf(bool alpha, bool interlaced) { return (alpha ? 0 : 1) + (interlaced ? 0 : 2); }

// A pixel's samples, 10-bit full-range codes.
struct Pixel {
  uint32_t r, g, b, a;
};
using PixelRow = std::vector<Pixel>;

void PutBE(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}
void PutLE(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Full range to "S10k" / "S210" video range, and back, as the layouts define
// them.
uint32_t ToVideo(uint32_t v) { return ((v * 224475 + 131072) >> 18) + 64; }

// A stored row of `format` from 10-bit samples: the 16-bit layouts hold
// code << 6 | low, "b64a" and "b48r" big-endian A, R, G, B and R, G, B,
// "L64A" little-endian A, R, G, B, "A46L" little-endian B, G, R, A; the
// packed words are big-endian, R, G, B from bit 22 ("F10k", "S10k") or bit
// 20 ("F210", "S210"), the video layouts at video range.
std::vector<uint8_t> StoredRow(PixelFormat format, const PixelRow& row, uint32_t low = 0) {
  const bool packed = format == pf::kF10k || format == pf::kS10k || format == pf::kF210 || format == pf::kS210;
  const size_t bytes = packed ? 4 : format == pf::kb48r ? 6 : 8;
  std::vector<uint8_t> out(bytes * row.size());
  for (size_t x = 0; x < row.size(); ++x) {
    uint8_t* p = &out[bytes * x];
    const Pixel& s = row[x];
    const auto f16 = [&](uint32_t v) { return v << 6 | low; };
    if (format == pf::kb64a) {
      for (const uint32_t v : {s.a, s.r, s.g, s.b}) PutBE(p, f16(v), 2), p += 2;
    } else if (format == pf::kb48r) {
      for (const uint32_t v : {s.r, s.g, s.b}) PutBE(p, f16(v), 2), p += 2;
    } else if (format == pf::kL64A) {
      for (const uint32_t v : {s.a, s.r, s.g, s.b}) PutLE(p, f16(v), 2), p += 2;
    } else if (format == pf::kA46L) {
      for (const uint32_t v : {s.b, s.g, s.r, s.a}) PutLE(p, f16(v), 2), p += 2;
    } else {
      const bool video = format == pf::kS10k || format == pf::kS210;
      const int from = format == pf::kF10k || format == pf::kS10k ? 22 : 20;
      const auto v = [&](uint32_t c) { return video ? ToVideo(c) : c; };
      PutBE(p, v(s.r) << from | v(s.g) << (from - 10) | v(s.b) << (from - 20) | low, 4);
    }
  }
  return out;
}

std::vector<uint8_t> Stored(PixelFormat format, const std::vector<PixelRow>& rows, uint32_t low = 0) {
  std::vector<uint8_t> v;
  for (const PixelRow& r : rows) {
    const std::vector<uint8_t> b = StoredRow(format, r, low);
    v.insert(v.end(), b.begin(), b.end());
  }
  return v;
}

size_t PixelBytes(PixelFormat format) {
  return format == pf::kb48r ? 6 : format == pf::kb64a || format == pf::kL64A || format == pf::kA46L ? 8 : 4;
}

// The coding the family writes for a layout and flags.
CodingFormat CodingOf(PixelFormat format, uint32_t flags) { return RGBA10bfCodingFormatFor(format, flags); }

// Encodes `rows` of `format` through the family's encoder from `start` into
// a buffer of exactly the words before, the header and the coding's bound.
vorel::test::EntryFrame EncodeRows(PixelFormat format, uint32_t flags, const std::vector<PixelRow>& rows,
                                   int32_t stride = 0, Cursor start = {}, uint32_t low = 0) {
  const int32_t width = static_cast<int32_t>(rows.front().size()), height = static_cast<int32_t>(rows.size());
  const size_t used = PixelBytes(format) * static_cast<size_t>(width);
  if (stride == 0) stride = static_cast<int32_t>(used);
  GuardedImage image(height, stride);
  image.Fill(Stored(format, rows, low), used);
  const CodingFormat coding = CodingOf(format, flags);
  const vorel::CodingInfo* info = vorel::FindCoding(coding);
  const uint32_t bound = VorelRGBA10bfCodingBufferSize(IndexOf(info->alpha, info->interlaced), width, height);
  return vorel::test::EncodeEntryFrame(bound, start, [&](int32_t* w, uint32_t* b, void* coded) {
    return VorelRGBA10bfEncode(format, flags, width, height, stride, image.base(), 0, w, b, coded);
  });
}

struct Decoded {
  CodecStatus status;
  Cursor end;
  std::vector<uint8_t> bytes;  // the rows, packed
  bool onlyRows;
};

// Decodes a frame at word 0 through the family's decoder into `format`.
Decoded DecodeRows(const std::vector<uint8_t>& coded, PixelFormat format, int32_t width, int32_t height,
                   int32_t stride = 0) {
  const size_t used = PixelBytes(format) * static_cast<size_t>(width);
  if (stride == 0) stride = static_cast<int32_t>(used);
  GuardedImage out(height, stride);
  std::vector<uint8_t> rowBuffer(VorelRGBA10bfImageBufferSize(0, width));
  Decoded d{0, {}, {}, false};
  d.status = VorelRGBA10bfDecode(format, width, height, stride, out.base(), 0, &d.end.wordPos, &d.end.bitPos,
                                 coded.data(), 0, rowBuffer.data());
  d.bytes = out.Packed(used);
  d.onlyRows = out.OnlyRowsWritten(used);
  return d;
}

std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (const int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// ---------------------------------------------------------------------------
// Sizes.

// The six size functions of the codings: both scans of a coding share its
// bound, every coding the row buffer of 8 x width + 24 bytes.
TEST(Rgb10Sizes, BoundsAndRowBuffersOfEveryCoding) {
  struct Case {
    int32_t width, height;
    uint32_t plain, alpha, rowBuffer;
  };
  const Case cases[] = {{1, 1, 14, 18, 32},         {2, 1, 24, 31, 40},         {0, 5, 0, 0, 24},
                        {5, 0, 0, 0, 64},           {16, 1, 161, 213, 152},     {1920, 1080, 7787659, 10383499, 15384}};
  for (const Case& k : cases) {
    const std::string label = std::to_string(k.width) + "x" + std::to_string(k.height);
    EXPECT_EQ(RGB10bfiCodingBufferSize(k.width, k.height), k.plain) << label;
    EXPECT_EQ(RGB10bfpCodingBufferSize(k.width, k.height), k.plain) << label;
    EXPECT_EQ(RGBA10bfiCodingBufferSize(k.width, k.height), k.alpha) << label;
    EXPECT_EQ(RGBA10bfpCodingBufferSize(k.width, k.height), k.alpha) << label;
    EXPECT_EQ(RGB10bfpRowBufferSize(k.width), k.rowBuffer) << label;
    EXPECT_EQ(RGBA10bfpRowBufferSize(k.width), k.rowBuffer) << label;
  }
}

// ---------------------------------------------------------------------------
// Worked rows.

// A 1 x 1 image of R, G, B 512 coded interlaced without alpha from the
// cursor (0, 0): the header, then the flag 0, the luma code of residual 0
// (3 bits) and twice the chroma one (2 bits), eight zero bits; word 5 is
// stored as zero and the cursor ends at (10, 8). The frame decodes back to
// the word 80 20 08 00.
TEST(Rgb10Worked, OnePixelOf512s) {
  ASSERT_EQ(vorel::kRGBA10bfiCodes.encode[0][kLuma] >> 24, 3u);
  ASSERT_EQ(vorel::kRGBA10bfiCodes.encode[0][kChroma] >> 24, 2u);
  const vorel::test::EntryFrame f = EncodeRows(pf::kF10k, kInterlaced, {{{512, 512, 512, 0}}});
  ASSERT_EQ(f.status, 0);
  EXPECT_TRUE(f.guards);
  EXPECT_EQ(f.end, (Cursor{10, 8}));
  EXPECT_EQ(std::vector<uint8_t>(f.bytes.begin() + 16, f.bytes.begin() + 20), Bytes({'r', 'G', 'B', 'X'}));
  EXPECT_EQ(std::vector<uint8_t>(f.bytes.begin() + 20, f.bytes.begin() + 24), Bytes({0, 0, 0, 0}));
  const Decoded d = DecodeRows(f.bytes, pf::kF10k, 1, 1);
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.end, (Cursor{10, 8}));
  EXPECT_EQ(d.bytes, Bytes({0x80, 0x20, 0x08, 0x00}));
}

// The words the decoders write into the packed layouts for one pixel, from
// frames of every coding (the "F10k" source holds the samples exactly).
TEST(Rgb10Worked, PackedWordsOfOnePixel) {
  struct Case {
    Pixel p;
    std::vector<uint8_t> f10k, f210, s10k, s210;
  };
  const Case cases[] = {
      {{512, 512, 512, 0}, Bytes({0x80, 0x20, 0x08, 0x00}), Bytes({0x20, 0x08, 0x02, 0x00}),
       Bytes({0x7D, 0x9F, 0x67, 0xD8}), Bytes({0x1F, 0x67, 0xD9, 0xF6})},
      {{0, 0, 0, 0}, Bytes({0, 0, 0, 0}), Bytes({0, 0, 0, 0}), Bytes({0x10, 0x04, 0x01, 0x00}),
       Bytes({0x04, 0x01, 0x00, 0x40})},
      {{1023, 1023, 1023, 0}, Bytes({0xFF, 0xFF, 0xFF, 0xFC}), Bytes({0x3F, 0xFF, 0xFF, 0xFF}),
       Bytes({0xEB, 0x3A, 0xCE, 0xB0}), Bytes({0x3A, 0xCE, 0xB3, 0xAC})},
      {{1023, 0, 0, 0}, Bytes({0xFF, 0xC0, 0x00, 0x00}), Bytes({0x3F, 0xF0, 0x00, 0x00}), {}, {}},
      {{0, 1023, 0, 0}, Bytes({0x00, 0x3F, 0xF0, 0x00}), Bytes({0x00, 0x0F, 0xFC, 0x00}), {}, {}},
      {{0, 0, 1023, 0}, Bytes({0x00, 0x00, 0x0F, 0xFC}), Bytes({0x00, 0x00, 0x03, 0xFF}), {}, {}},
      {{1, 2, 3, 0}, Bytes({0x00, 0x40, 0x20, 0x0C}), Bytes({0x00, 0x10, 0x08, 0x03}), {}, {}},
  };
  for (const Case& k : cases) {
    for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
      // "b64a" with keepAlpha writes the alpha codings; the others cannot.
      const PixelFormat source = flags & 1u ? pf::kb64a : pf::kF10k;
      const vorel::test::EntryFrame f = EncodeRows(source, flags, {{k.p}});
      ASSERT_EQ(f.status, 0);
      const std::string label = "pixel " + std::to_string(k.p.r) + "," + std::to_string(k.p.g) + "," +
                                std::to_string(k.p.b) + " flags " + std::to_string(flags);
      const std::pair<PixelFormat, const std::vector<uint8_t>*> want[] = {
          {pf::kF10k, &k.f10k}, {pf::kF210, &k.f210}, {pf::kS10k, &k.s10k}, {pf::kS210, &k.s210}};
      for (const auto& [format, bytes] : want) {
        if (bytes->empty()) continue;
        const Decoded d = DecodeRows(f.bytes, format, 1, 1);
        EXPECT_EQ(d.status, 0) << label << " " << FormatText(format);
        EXPECT_EQ(d.end, f.end) << label << " " << FormatText(format);
        EXPECT_EQ(d.bytes, *bytes) << label << " " << FormatText(format);
      }
    }
  }
}

// A coded row of (1023, 1023, 1023) twice and (511, 512, 513) into the
// video layouts: the second pixel, of residuals 0, repeats the first, as
// the prediction keeps the full-range samples. Raw rows of 1023s keep the
// spare bits 0 although the stream bits after each pixel are ones.
TEST(Rgb10Worked, VideoWordsAndSpareBits) {
  const PixelRow row = {{1023, 1023, 1023, 0}, {1023, 1023, 1023, 0}, {511, 512, 513, 0}};
  const vorel::test::EntryFrame f = EncodeRows(pf::kF10k, kInterlaced, {row});
  ASSERT_EQ(f.status, 0);
  EXPECT_EQ(DecodeRows(f.bytes, pf::kS10k, 3, 1).bytes,
            Bytes({0xEB, 0x3A, 0xCE, 0xB0, 0xEB, 0x3A, 0xCE, 0xB0, 0x7D, 0x9F, 0x67, 0xDC}));
  EXPECT_EQ(DecodeRows(f.bytes, pf::kS210, 3, 1).bytes,
            Bytes({0x3A, 0xCE, 0xB3, 0xAC, 0x3A, 0xCE, 0xB3, 0xAC, 0x1F, 0x67, 0xD9, 0xF7}));
  // Two raw rows of two pixels of ones.
  StreamBuilder b(64, 5, 0);
  for (int y = 0; y < 2; ++y) {
    b.Bits(1, 1);
    for (int x = 0; x < 2; ++x) b.Bits(0x3FFFFFFFu, 30);
  }
  std::vector<uint8_t> frame = b.Finish();
  vorel::test::PutHeader(frame.data(), cf::kRGB10bfi);
  EXPECT_EQ(DecodeRows(frame, pf::kF10k, 2, 2).bytes,
            Bytes({0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF, 0xFC}));
  EXPECT_EQ(DecodeRows(frame, pf::kF210, 2, 2).bytes,
            Bytes({0x3F, 0xFF, 0xFF, 0xFF, 0x3F, 0xFF, 0xFF, 0xFF, 0x3F, 0xFF, 0xFF, 0xFF, 0x3F, 0xFF, 0xFF, 0xFF}));
}

// The 16-bit layouts: sample 0 is the field 0x0000, 1023 0xFFC0, the low six
// bits zero; a coding without alpha writes alpha 0xFFC0 for an alphaFill
// whose low byte is not 0 and 0 for one whose low byte is 0.
TEST(Rgb10Worked, SixteenBitFieldsAndTheAlphaFill) {
  const PixelRow row = {{0, 1023, 0, 1023}, {1023, 0, 1023, 0}};
  const PixelFormat layouts[] = {pf::kb64a, pf::kL64A, pf::kA46L, pf::kb48r};
  for (const bool progressive : {false, true}) {
    const vorel::test::EntryFrame f = EncodeRows(pf::kb48r, progressive ? 0 : kInterlaced, {row});
    ASSERT_EQ(f.status, 0);
    const CodingFormat coding = progressive ? cf::kRGB10bfp : cf::kRGB10bfi;
    for (const PixelFormat format : layouts) {
      for (const int32_t fill : {1, 0, 0x100, 0x1FF}) {
        const vorel::test::Routine* r = vorel::test::RoutineFor(vorel::Direction::kDecode, coding, format, false);
        ASSERT_NE(r, nullptr) << FormatText(format);
        const int32_t stride = static_cast<int32_t>(2 * PixelBytes(format));
        GuardedImage out(1, stride);
        std::vector<uint8_t> rowBuffer(VorelRGBA10bfImageBufferSize(0, 2));
        // The rows after the header.
        int32_t word = 5;
        uint32_t bit = 0;
        std::vector<uint8_t> coded = f.bytes;
        vorel::RoutineCall call{2, 1, stride, out.base(), 0, &word, &bit, coded.data(), rowBuffer.data(), fill};
        EXPECT_EQ((*r)->call(call), 0) << FormatText(format);
        EXPECT_EQ((Cursor{word, bit}), f.end) << FormatText(format);
        PixelRow want = row;
        for (Pixel& p : want) p.a = (fill & 0xFF) != 0 ? 1023 : 0;
        EXPECT_EQ(out.Packed(static_cast<size_t>(stride)), StoredRow(format, want))
            << FormatText(format) << " alphaFill " << fill << (progressive ? " progressive" : " interlaced");
      }
    }
  }
}

// Progressive predictions outside the sample range, and a residual that
// wraps: L = U = 0 with UL = 1023 predict -512, so residual 0 gives 512; L =
// U = 1023 with UL = 0 predict 1534, so residual 0 gives 510; in a first
// row a prediction of 1000 and residual 100 give 76.
TEST(Rgb10Worked, PredictionsBeyondTheRangeAndWrappingResiduals) {
  struct Case {
    const char* what;
    uint32_t corner;  // row 0: corner, then its opposite; so does row 1
    uint32_t want;    // the sample at (1, 1), residual 0
  };
  const Case cases[] = {{"prediction -512", 1023, 512}, {"prediction 1534", 0, 510}};
  for (const bool alpha : {false, true}) {
    const vorel::CodeSet1024& set = vorel::kRGBA10bfpCodes;
    for (const Case& k : cases) {
      const uint32_t other = 1023 - k.corner;
      StreamBuilder b(128, 5, 0);
      // Row 0 raw: (corner, other).
      b.Bits(1, 1);
      for (const uint32_t v : {k.corner, other}) {
        for (int s = 0; s < (alpha ? 4 : 3); ++s) b.Bits(v, 10);
      }
      // Row 1, pixel 0: P = U = corner, the residual other - corner in
      // every sample (G - R and B - G 0). Pixel 1: L = U = other, UL =
      // corner; residual 0.
      b.Bits(0, 1);
      for (const uint32_t r : {(other - k.corner) & 1023u, 0u}) {
        if (alpha) b.Code(set, kChroma, r);
        b.Code(set, kLuma, r).Code(set, kChroma, 0).Code(set, kChroma, 0);
      }
      std::vector<uint8_t> frame = b.Finish();
      vorel::test::PutHeader(frame.data(), alpha ? cf::kRGBA10bfp : cf::kRGB10bfp);
      const Decoded d = DecodeRows(frame, pf::kb64a, 2, 2);
      ASSERT_EQ(d.status, 0) << k.what;
      const Pixel c{k.corner, k.corner, k.corner, alpha ? k.corner : 1023};
      const Pixel o{other, other, other, alpha ? other : 1023};
      const Pixel w{k.want, k.want, k.want, alpha ? k.want : 1023};
      EXPECT_EQ(d.bytes, Stored(pf::kb64a, {{c, o}, {o, w}})) << k.what << (alpha ? " with alpha" : "");
    }
  }
  // Interlaced: 1000 from 512 (residual 488), then residual 100: 76.
  const vorel::CodeSet1024& set = vorel::kRGBA10bfiCodes;
  StreamBuilder b(64, 5, 0);
  b.Bits(0, 1);
  for (const uint32_t r : {488u, 100u}) b.Code(set, kLuma, r).Code(set, kChroma, 0).Code(set, kChroma, 0);
  std::vector<uint8_t> frame = b.Finish();
  vorel::test::PutHeader(frame.data(), cf::kRGB10bfi);
  const Decoded d = DecodeRows(frame, pf::kF10k, 2, 1);
  ASSERT_EQ(d.status, 0);
  EXPECT_EQ(d.bytes, Stored(pf::kF10k, {{{1000, 1000, 1000, 0}, {76, 76, 76, 0}}}));
}

// Width 4, height 8, every code 16 bits long (R residual 500, G - R and B -
// G 500): 193 bits a row (with alpha 257) from (5, 0), against a bound of
// 149 bytes (197): the decoder stops with status 4 after the row whose next
// word passes the bound, with the cursor where that row ends as read (the
// bits of the words not wholly inside the bound as zero), its rows written
// and the later rows not, in both scans.
TEST(Rgb10Entry, SixteenBitCodesStopAtTheBound) {
  for (const CodingFormat coding : {cf::kRGB10bfi, cf::kRGB10bfp, cf::kRGBA10bfi, cf::kRGBA10bfp}) {
    const vorel::CodingInfo& info = *vorel::FindCoding(coding);
    const int32_t w = 4, h = 8;
    const uint32_t bound = VorelRGBA10bfCodingBufferSize(IndexOf(info.alpha, info.interlaced), w, h);
    ASSERT_EQ(bound, info.alpha ? 197u : 149u);
    const vorel::CodeSet1024& set = info.interlaced ? vorel::kRGBA10bfiCodes : vorel::kRGBA10bfpCodes;
    ASSERT_EQ(set.encode[500][kLuma] >> 24, 16u);
    ASSERT_EQ(set.encode[500][kChroma] >> 24, 16u);
    StreamBuilder b(20 + 4096, 5, 0);
    for (int32_t y = 0; y < h; ++y) {
      b.Bits(0, 1);
      for (int32_t x = 0; x < w; ++x) {
        if (info.alpha) b.Code(set, kChroma, 500);
        b.Code(set, kLuma, 500).Code(set, kChroma, 500).Code(set, kChroma, 500);
      }
    }
    ASSERT_EQ(b.Position(), 160 + 8 * (info.alpha ? 257 : 193));
    std::vector<uint8_t> frame = b.Finish();
    vorel::test::PutHeader(frame.data(), coding);
    // Without alpha the real bits would leave the cursor at (52, 7) after
    // the seventh row (bit 160 + 7 x 193); the decoder reads zero bits past
    // the bound instead.
    frame.resize(20 + bound);
    // The decoder reads the words wholly inside the bound; the rest as zero.
    StreamReader in(frame.data(), 20 + bound / 4 * 4, 5, 0);
    const std::vector<int> columns = info.alpha ? std::vector<int>{0, 1, 0, 0} : std::vector<int>{1, 0, 0};
    int64_t rowEnd[8];
    for (int32_t y = 0; y < h; ++y) {
      vorel::test::ReadStreamRows(in, set, columns, w * (info.alpha ? 4 : 3), 1, 10);
      rowEnd[y] = in.Position();
    }
    int k = 0;
    while (4 * ((rowEnd[k] >> 5) + 1) <= 20 + static_cast<int64_t>(bound)) ++k;
    EXPECT_EQ(k, 6) << vorel::test::CodingTag(coding);  // the seventh row
    for (const PixelFormat format : {pf::kF10k, pf::kb64a}) {
      const size_t used = PixelBytes(format) * static_cast<size_t>(w);
      GuardedImage out(h, static_cast<int32_t>(used));
      std::fill(out.base(), out.base() + used * static_cast<size_t>(h), uint8_t{0x5B});
      std::vector<uint8_t> rowBuffer(VorelRGBA10bfImageBufferSize(0, w));
      Cursor c{};
      EXPECT_EQ(VorelRGBA10bfDecode(format, w, h, static_cast<int32_t>(used), out.base(), 0, &c.wordPos, &c.bitPos,
                                    frame.data(), 0, rowBuffer.data()),
                kVorelReadBoundExceeded)
          << vorel::test::CodingTag(coding);
      EXPECT_EQ(c, (Cursor{5 + static_cast<int32_t>(rowEnd[k] >> 5), static_cast<uint32_t>(rowEnd[k] & 31)}))
          << vorel::test::CodingTag(coding);
      for (int32_t y = 0; y < h; ++y) {
        EXPECT_EQ(std::vector<uint8_t>(out.Row(y), out.Row(y) + used) != std::vector<uint8_t>(used, 0x5B), y <= k)
            << vorel::test::CodingTag(coding) << " " << FormatText(format) << " row " << y;
      }
    }
  }
}

// Statuses 2 and 5 come only from row addresses that wrap the address space:
// a negative stride larger than the base address. Row 0 lies at base +
// (height - 1) x |rowBytes|; the encoder stops with 5 after coding it, with
// the cursor and bits of the frame of that row alone, and the decoder with
// 2 after storing it, on the same cursor, in every coding. The row stays
// coded (a row to be rewritten raw would stop before its rewrite).
TEST(Rgb10Entry, RowsThatWouldWrapTheAddressSpace) {
  const vorel::test::WrappingRows wrap;
  if (!wrap.Valid()) GTEST_SKIP() << "no page at the low address this test needs";
  const PixelRow row = {{510, 512, 514, 1000}, {511, 512, 513, 1001}, {512, 512, 512, 1002}};
  for (const CodingFormat coding : {cf::kRGB10bfi, cf::kRGB10bfp, cf::kRGBA10bfi, cf::kRGBA10bfp}) {
    const vorel::CodingInfo& info = *vorel::FindCoding(coding);
    const PixelFormat format = info.alpha ? pf::kb64a : pf::kF10k;
    const std::vector<uint8_t> stored = StoredRow(format, row);
    const uint32_t flags = (info.alpha ? kKeepAlpha : 0u) | (info.interlaced ? kInterlaced : 0u);
    const vorel::test::EntryFrame one = EncodeRows(format, flags, {row});
    ASSERT_EQ(one.status, 0);
    std::copy(stored.begin(), stored.end(), wrap.Row0());
    std::vector<uint8_t> coded(512, 0);
    std::vector<uint8_t> rowBuffer(VorelRGBA10bfImageBufferSize(0, 3));
    Cursor c{5, 0};
    vorel::RoutineCall call{3, 2, -vorel::test::WrappingRows::kStride, vorel::test::WrappingRows::Base(), 0,
                            &c.wordPos, &c.bitPos, coded.data(), rowBuffer.data(), 1};
    const vorel::test::Routine* enc = vorel::test::RoutineFor(vorel::Direction::kEncode, coding, format, false);
    const vorel::test::Routine* dec = vorel::test::RoutineFor(vorel::Direction::kDecode, coding, format, false);
    ASSERT_TRUE(enc != nullptr && dec != nullptr);
    EXPECT_EQ((*enc)->call(call), kVorelSourceRow) << (*enc)->name;
    EXPECT_EQ(c, one.end) << (*enc)->name;
    // The row's bytes: its words end five words before the end cursor's.
    const size_t codedBytes = 4 * static_cast<size_t>(one.end.wordPos - 10) + (one.end.bitPos > 0 ? 4 : 0);
    EXPECT_EQ(std::vector<uint8_t>(coded.begin() + 20, coded.begin() + 20 + static_cast<long>(codedBytes)),
              std::vector<uint8_t>(one.bytes.begin() + 20, one.bytes.begin() + 20 + static_cast<long>(codedBytes)))
        << (*enc)->name;
    std::fill(wrap.Row0(), wrap.Row0() + stored.size(), uint8_t{0});
    Cursor d{5, 0};
    call.wordPos = &d.wordPos;
    call.bitPos = &d.bitPos;
    EXPECT_EQ((*dec)->call(call), kVorelDestinationRow) << (*dec)->name;
    EXPECT_EQ(d, one.end) << (*dec)->name;
    EXPECT_EQ(std::vector<uint8_t>(wrap.Row0(), wrap.Row0() + stored.size()), stored) << (*dec)->name;
  }
}

// A frame whose coded-size bound passes 32 bits is refused with 10 after
// the argument checks, before anything is read or written: the cursor
// stays: 65536 x 65536 pixels, and without alpha 65536 x 17475, the first
// height past 32 bits at that width (17474 rows fit).
TEST(Rgb10Entry, BoundsPastThirtyTwoBitsAreRefused) {
  ASSERT_GT(vorel::pixels::Words444::Bound(false, 65536, 17475), int64_t{0xFFFFFFFF});
  ASSERT_LE(vorel::pixels::Words444::Bound(false, 65536, 17474), int64_t{0xFFFFFFFF});
  uint8_t pixel[8] = {}, word[64] = {}, rowBuffer[64] = {};
  for (const CodingFormat coding : {cf::kRGB10bfi, cf::kRGB10bfp, cf::kRGBA10bfi, cf::kRGBA10bfp}) {
    const vorel::CodingInfo& info = *vorel::FindCoding(coding);
    const PixelFormat format = info.alpha ? pf::kb64a : pf::kF10k;
    for (const vorel::Direction d : {vorel::Direction::kEncode, vorel::Direction::kDecode}) {
      const vorel::test::Routine* r = vorel::test::RoutineFor(d, coding, format, false);
      ASSERT_NE(r, nullptr);
      for (const int32_t height : {65536, info.alpha ? 65536 : 17475}) {
        Cursor c{5, 3};
        const vorel::RoutineCall call{65536, height, 65536 * 8, pixel, 0, &c.wordPos, &c.bitPos, word, rowBuffer, 1};
        EXPECT_EQ((*r)->call(call), kVorelBadRowBytes) << (*r)->name << " height " << height;
        EXPECT_EQ(c, (Cursor{5, 3})) << (*r)->name;
      }
    }
  }
  EXPECT_EQ(std::vector<uint8_t>(std::begin(word), std::end(word)), std::vector<uint8_t>(64, 0));
}

// ---------------------------------------------------------------------------
// Round trips.

// Random rows of samples (smooth, noise or flat), the video layouts' within
// 64..940 once converted (their full-range samples are those of video
// samples).
std::vector<PixelRow> RandomRows(int32_t width, int32_t height, std::mt19937& rng, bool video) {
  std::vector<PixelRow> rows;
  for (int32_t y = 0; y < height; ++y) {
    const auto any = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
    const uint32_t mode = any(3);
    PixelRow row(static_cast<size_t>(width));
    Pixel last{any(1024), any(1024), any(1024), any(1024)};
    for (Pixel& p : row) {
      const auto next = [&](uint32_t v) {
        return mode == 0 ? (v + any(9) + 1020) % 1024 : mode == 1 ? any(1024) : v;
      };
      p = {next(last.r), next(last.g), next(last.b), next(last.a)};
      last = p;
    }
    if (video) {
      // The full-range samples of video samples: what "S10k" gives back.
      for (Pixel& p : row) {
        for (uint32_t* v : {&p.r, &p.g, &p.b}) {
          const uint32_t s = 64 + *v % 877;
          *v = static_cast<uint32_t>(std::clamp(((static_cast<int32_t>(s) - 64) * 306133 + 131072) >> 18, 0, 1023));
        }
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Every layout built, both scans, alpha kept or not, strides of both signs:
// the family encoder and the universal one write the same frame from a
// stored image whose bits below the codes are set; the family and the
// universal decoders and verify-decoders read it back into rows of the
// opposite stride, low bits 0 and alpha coded or 0xFFC0, and end on the
// encoder's cursor, writing nothing past the rows.
TEST(Rgb10RoundTrip, EveryLayoutThroughEveryEntryPoint) {
  const PixelFormat layouts[] = {pf::kb64a, pf::kL64A, pf::kA46L, pf::kb48r,
                                 pf::kF10k, pf::kS10k, pf::kF210, pf::kS210};
  std::vector<int32_t> widths;
  for (int32_t w = 1; w <= 40; ++w) widths.push_back(w);
  widths.push_back(1920);
  std::mt19937 rng(78);
  for (const PixelFormat format : layouts) {
    const bool video = format == pf::kS10k || format == pf::kS210;
    const bool alphaLayout = format != pf::kb48r && PixelBytes(format) == 8;
    // The bits a stored field holds below or beside the codes.
    const uint32_t low = PixelBytes(format) != 4                       ? 0x2Au
                         : format == pf::kF10k || format == pf::kS10k ? 3u
                                                                      : 0xC0000000u;
    for (const int32_t width : widths) {
      const int32_t height = width == 1920 ? 2 : 1 + static_cast<int32_t>(rng() % 5);
      for (uint32_t flags = 0; flags < 4; ++flags) {
        if (width > 8 && width < 40 && (width + flags) % 3 != 0) continue;  // a third of the middle widths
        const std::vector<PixelRow> rows = RandomRows(width, height, rng, video);
        const size_t used = PixelBytes(format) * static_cast<size_t>(width);
        const int32_t stride = (width + static_cast<int32_t>(flags)) % 2 ? static_cast<int32_t>(used + 4)
                                                                       : -static_cast<int32_t>(used);
        const std::string label = FormatText(format) + " " + std::to_string(width) + "x" + std::to_string(height) +
                                  " flags " + std::to_string(flags);
        const vorel::test::EntryFrame f = EncodeRows(format, flags, rows, stride, {0, 0}, low);
        ASSERT_EQ(f.status, 0) << label;
        EXPECT_TRUE(f.guards) << label;
        GuardedImage image(height, stride);
        image.Fill(Stored(format, rows, low), used);
        std::vector<uint8_t> any(f.bytes.size(), 0xC5);
        Cursor anyEnd{};
        EXPECT_EQ(VorelAnyEncode(format, flags, width, height, stride, image.base(), &anyEnd.wordPos, &anyEnd.bitPos,
                                 any.data()),
                  0)
            << label;
        EXPECT_EQ(anyEnd, f.end) << label;
        EXPECT_EQ(any, f.bytes) << label;
        std::vector<PixelRow> want = rows;
        const bool alphaKept = alphaLayout && (flags & 1u) != 0;
        for (PixelRow& r : want) {
          for (Pixel& p : r) p.a = alphaKept ? p.a : 1023;
        }
        const std::vector<uint8_t> wantBytes = Stored(format, want);
        for (int d = 0; d < 4; ++d) {
          GuardedImage out(height, -stride);
          std::vector<uint8_t> rowBuffer(VorelRGBA10bfImageBufferSize(flags, width));
          Cursor c{};
          CodecStatus s = 0;
          void* const rb = rowBuffer.data();
          const void* const coded = f.bytes.data();
          if (d == 0) {
            s = VorelRGBA10bfDecode(format, width, height, -stride, out.base(), 0, &c.wordPos, &c.bitPos, coded, 0, rb);
          } else if (d == 1) {
            s = VorelAnyDecode(format, width, height, -stride, out.base(), 0, &c.wordPos, &c.bitPos, coded, 0, rb);
          } else if (d == 2) {
            s = VorelRGBA10bfRedecode(format, flags, width, height, -stride, out.base(), 0, &c.wordPos, &c.bitPos,
                                      coded, 0, rb);
          } else {
            s = VorelAnyRedecode(format, flags, width, height, -stride, out.base(), &c.wordPos, &c.bitPos, coded, 0,
                                 rb);
          }
          ASSERT_EQ(s, 0) << label << " decoder " << d;
          EXPECT_EQ(c, f.end) << label << " decoder " << d;
          ASSERT_EQ(out.Packed(used), wantBytes) << label << " decoder " << d;
          EXPECT_TRUE(out.OnlyRowsWritten(used)) << label << " decoder " << d;
        }
      }
    }
  }
}

// Sibling layouts of one sample set give one frame: the 16-bit layouts in
// every coding they share, the packed words in both scans.
TEST(Rgb10RoundTrip, SiblingLayoutsGiveOneFrame) {
  const std::vector<std::vector<PixelFormat>> groups = {
      {pf::kb64a, pf::kL64A, pf::kA46L}, {pf::kb64a, pf::kb48r}, {pf::kF10k, pf::kF210, pf::kb48r}, {pf::kS10k, pf::kS210}};
  std::mt19937 rng(7878);
  for (const std::vector<PixelFormat>& g : groups) {
    const bool video = g.front() == pf::kS10k;
    for (const int32_t width : {1, 7, 16, 33}) {
      const std::vector<PixelRow> rows = RandomRows(width, 4, rng, video);
      for (uint32_t flags = 0; flags < 4; ++flags) {
        if ((flags & 1u) != 0 && std::find(g.begin(), g.end(), pf::kb48r) != g.end()) continue;
        if ((flags & 1u) != 0 && PixelBytes(g.front()) == 4) continue;
        const vorel::test::EntryFrame first = EncodeRows(g.front(), flags, rows);
        ASSERT_EQ(first.status, 0);
        for (size_t i = 1; i < g.size(); ++i) {
          const vorel::test::EntryFrame f = EncodeRows(g[i], flags, rows);
          EXPECT_EQ(f.status, 0);
          EXPECT_EQ(f.end, first.end) << FormatText(g[i]) << " width " << width << " flags " << flags;
          EXPECT_EQ(f.bytes, first.bytes) << FormatText(g[i]) << " width " << width << " flags " << flags;
        }
      }
    }
  }
}

// The 8-bit R'G'B' layouts: the encoder writes the 8-bit codings; the
// family's decoder refuses those frames with 7, wordPos unchanged; its
// verify-decoder reads them (through the 8-bit family's routines, into the
// layouts those decode) and ends on the encoder's cursor, for every flag
// value.
TEST(Rgb10Redecode, EightBitFramesEndOnTheEncodersCursor) {
  std::mt19937 rng(1078);
  for (const PixelFormat format : {pf::k24, pf::k24BG, pf::k32, pf::kABGR, pf::kRGBA, pf::kBGRA, pf::kVRGB}) {
    const vorel::PixelFormatInfo& info = *vorel::FindPixelFormat(format);
    for (uint32_t flags = 0; flags < 4; ++flags) {
      const int32_t width = 9, height = 3;
      const size_t used = static_cast<size_t>(info.unitBytes) * static_cast<size_t>(width);
      GuardedImage image(height, static_cast<int32_t>(used));
      std::vector<uint8_t> pixels(used * height);
      for (uint8_t& v : pixels) v = static_cast<uint8_t>(rng() % 32 + 100);
      image.Fill(pixels, used);
      const CodingFormat coding = CodingOf(format, flags);
      EXPECT_EQ(vorel::FindCoding(coding)->family, vorel::Family::kRGBA8bf) << FormatText(format);
      const vorel::CodingInfo* c = vorel::FindCoding(coding);
      const uint32_t bound = VorelRGBA8bfCodingBufferSize(IndexOf(c->alpha, c->interlaced), width, height);
      const vorel::test::EntryFrame f = vorel::test::EncodeEntryFrame(bound, {}, [&](int32_t* w, uint32_t* b, void* p) {
        return VorelRGBA10bfEncode(format, flags, width, height, static_cast<int32_t>(used), image.base(), 0, w, b, p);
      });
      const std::string label = FormatText(format) + " flags " + std::to_string(flags);
      ASSERT_EQ(f.status, 0) << label;
      GuardedImage out(height, static_cast<int32_t>(used));
      std::vector<uint8_t> rowBuffer(VorelRGBA8bfImageBufferSize(flags, width));
      Cursor c1{};
      EXPECT_EQ(VorelRGBA10bfRedecode(format, flags, width, height, static_cast<int32_t>(used), out.base(), 0,
                                      &c1.wordPos, &c1.bitPos, f.bytes.data(), 0, rowBuffer.data()),
                0)
          << label;
      EXPECT_EQ(c1, f.end) << label;
      Cursor c2{};
      EXPECT_EQ(VorelRGBA10bfDecode(format, width, height, static_cast<int32_t>(used), out.base(), 0, &c2.wordPos,
                                    &c2.bitPos, f.bytes.data(), 0, rowBuffer.data()),
                kVorelUnsupported)
          << label;
      EXPECT_EQ(c2, (Cursor{0, 0})) << label;
    }
  }
}

// ---------------------------------------------------------------------------
// Decoders into 32.

// Each sample's top 8 bits, v >> 2, truncated: (1023, 512, 3) and (2, 257,
// 1020) give A, R, G, B bytes (., 255, 128, 0) and (., 0, 64, 255); alpha is
// the coded one's top bits under the alpha codings (515 and 1 give 128 and
// 0), else 255 for an alphaFill whose low byte is not 0, 0 for 0x100; both
// scans, the cursor the encoder's.
TEST(Rgb10Worked, TopEightBitsInto32) {
  const PixelRow row = {{1023, 512, 3, 515}, {2, 257, 1020, 1}};
  for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
    const bool alpha = (flags & kKeepAlpha) != 0;
    const vorel::test::EntryFrame f = EncodeRows(pf::kb64a, flags, {row, row});
    ASSERT_EQ(f.status, 0);
    const CodingFormat coding = CodingOf(pf::kb64a, flags);
    const vorel::test::Routine* r = vorel::test::RoutineFor(vorel::Direction::kDecode, coding, pf::k32, false);
    ASSERT_NE(r, nullptr) << flags;
    for (const int32_t fill : {1, 0x100}) {
      const uint8_t a0 = alpha ? 128 : (fill & 0xFF) != 0 ? 255 : 0, a1 = alpha ? 0 : a0;
      const std::vector<uint8_t> want = Bytes({a0, 255, 128, 0, a1, 0, 64, 255});
      GuardedImage out(2, 8);
      std::vector<uint8_t> rowBuffer(VorelRGBA10bfImageBufferSize(0, 2));
      int32_t word = 5;
      uint32_t bit = 0;
      std::vector<uint8_t> coded = f.bytes;
      vorel::RoutineCall call{2, 2, 8, out.base(), 0, &word, &bit, coded.data(), rowBuffer.data(), fill};
      EXPECT_EQ((*r)->call(call), 0) << flags;
      EXPECT_EQ((Cursor{word, bit}), f.end) << flags;
      std::vector<uint8_t> both = want;
      both.insert(both.end(), want.begin(), want.end());
      EXPECT_EQ(out.Packed(8), both) << "flags " << flags << " alphaFill " << fill;
    }
  }
}

// ---------------------------------------------------------------------------
// Vector decoders into 32, "b64a", "F10k" and "F210".

// The stored row of a vector routine's layout, 32 included (A, R, G, B
// bytes, each sample's top 8 bits).
std::vector<uint8_t> VectorRow(PixelFormat format, const PixelRow& row) {
  if (format != pf::k32) return StoredRow(format, row);
  std::vector<uint8_t> out;
  for (const Pixel& p : row) {
    for (const uint32_t v : {p.a, p.r, p.g, p.b}) out.push_back(static_cast<uint8_t>(v >> 2));
  }
  return out;
}

// A frame's rows (from word 5) through the vector routine of `coding` into
// `format`, the image `phase` bytes past a 16-byte boundary, rows a whole
// number of 16-byte blocks apart, the row buffer of exactly the family's
// size on a 16-byte boundary.
Decoded DecodeVector(CodingFormat coding, PixelFormat format, const std::vector<uint8_t>& frame, int32_t width,
                     int32_t height, size_t phase, int32_t fill = 1) {
  Decoded d{-1, {}, {}, false};
  const vorel::test::Routine* r = vorel::test::RoutineFor(vorel::Direction::kDecode, coding, format, true);
  EXPECT_NE(r, nullptr) << FormatText(format);
  if (r == nullptr) return d;
  const size_t used = PixelBytes(format) * static_cast<size_t>(width);
  const int32_t stride = static_cast<int32_t>((used + 15) / 16 * 16);
  GuardedImage out(height, stride, phase);
  const size_t rowBytes = VorelRGBA10bfImageBufferSize(0, width);
  std::vector<uint8_t> storage(rowBytes + 16);
  uint8_t* rowBuffer = storage.data() + (16 - reinterpret_cast<uintptr_t>(storage.data()) % 16) % 16;
  d.end = {5, 0};
  std::vector<uint8_t> coded = frame;
  vorel::RoutineCall call{width,      height, stride, out.base(), 0, &d.end.wordPos, &d.end.bitPos, coded.data(),
                          rowBuffer, fill};
  d.status = (*r)->call(call);
  d.bytes = out.Packed(used);
  d.onlyRows = out.OnlyRowsWritten(used);
  return d;
}

// Rows of 10-bit samples: a smooth one, noise (a raw row), a smooth one.
std::vector<PixelRow> SmoothNoiseSmooth(int32_t width, std::mt19937& rng) {
  std::vector<PixelRow> rows(3, PixelRow(static_cast<size_t>(width)));
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t v = static_cast<uint32_t>(37 * x + 100) % 1024;
    rows[0][x] = {v, (v + 300) % 1024, (1023 - v), (v * 3) % 1024};
    const auto noise = [&] { return static_cast<uint32_t>(rng() % 1024); };
    rows[1][x] = {noise(), noise(), noise(), noise()};
    rows[2][x] = {(v + 5) % 1024, (v + 290) % 1024, (1020 - v) % 1024, (v * 3 + 1) % 1024};
  }
  return rows;
}

// The head, body and tail of the rows the vector stores divide: "b64a" at
// width 16 from 8 bytes past a 16-byte boundary (1, 12, 3), the 4-byte
// layouts from 4 past (3, 12, 1), width 17 on the boundary (0, 16, 1), "b64a"
// at width 19 (0, 16, 3) and 20 (0, 20, 0). Every coding, a raw row between
// coded ones; the pixels are the source's, alpha the coded one or the
// alphaFill's (0 for 0x100, in every pixel), and every routine ends on the
// encoder's cursor ("F10k" and "F210" read the alpha codes for their length
// only, as the "b64a" routine ends where the frame does).
TEST(Rgb10Vector, HeadBodyAndTailOfEveryPlacement) {
  struct Case {
    std::vector<PixelFormat> formats;
    int32_t width;
    size_t phase;
  };
  const Case cases[] = {{{pf::kb64a}, 16, 8},
                        {{pf::k32, pf::kF10k, pf::kF210}, 16, 4},
                        {{pf::k32, pf::kb64a, pf::kF10k, pf::kF210}, 17, 0},
                        {{pf::kb64a}, 19, 0},
                        {{pf::kb64a}, 20, 0}};
  std::mt19937 rng(82);
  for (const Case& k : cases) {
    const std::vector<PixelRow> rows = SmoothNoiseSmooth(k.width, rng);
    for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
      const bool alpha = (flags & kKeepAlpha) != 0;
      const vorel::test::EntryFrame f = EncodeRows(pf::kb64a, flags, rows);
      ASSERT_EQ(f.status, 0);
      for (const PixelFormat format : k.formats) {
        for (const int32_t fill : {1, 0x100}) {
          if (alpha && fill != 1) continue;
          std::vector<PixelRow> want = rows;
          for (PixelRow& r : want) {
            for (Pixel& p : r) p.a = alpha ? p.a : fill == 1 ? 1023 : 0;
          }
          const std::string label = FormatText(format) + " width " + std::to_string(k.width) + " phase " +
                                    std::to_string(k.phase) + " flags " + std::to_string(flags) + " alphaFill " +
                                    std::to_string(fill);
          const Decoded d = DecodeVector(CodingOf(pf::kb64a, flags), format, f.bytes, k.width, 3, k.phase, fill);
          EXPECT_EQ(d.status, 0) << label;
          EXPECT_EQ(d.end, f.end) << label;
          EXPECT_TRUE(d.onlyRows) << label;
          std::vector<uint8_t> bytes;
          for (const PixelRow& r : want) {
            const std::vector<uint8_t> b = VectorRow(format, r);
            bytes.insert(bytes.end(), b.begin(), b.end());
          }
          EXPECT_EQ(d.bytes, bytes) << label;
        }
      }
    }
  }
}

// A row of red residuals 1023 (G - R and B - G 0): every sample one less
// than the one before, 511, 510, 509 ... 492 over width 20, through the
// steps and past them, alpha 512 throughout; in every layout, on and off a
// 16-byte boundary.
TEST(Rgb10Vector, RedResidualsOf1023CountDown) {
  const int32_t width = 20;
  for (const bool alpha : {false, true}) {
    StreamBuilder b(256, 5, 0);
    b.Bits(0, 1);
    for (int32_t x = 0; x < width; ++x) {
      if (alpha) b.Code(vorel::kRGBA10bfiCodes, kChroma, 0);
      b.Code(vorel::kRGBA10bfiCodes, kLuma, 1023)
          .Code(vorel::kRGBA10bfiCodes, kChroma, 0)
          .Code(vorel::kRGBA10bfiCodes, kChroma, 0);
    }
    const std::vector<uint8_t> frame = b.Finish();
    PixelRow want;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t v = 511 - static_cast<uint32_t>(x);
      want.push_back({v, v, v, alpha ? 512u : 1023u});
    }
    for (const PixelFormat format : {pf::k32, pf::kb64a, pf::kF10k, pf::kF210}) {
      for (const size_t phase : {size_t{0}, size_t{4}, size_t{8}}) {
        if (format == pf::kb64a && phase == 4) continue;
        const Decoded d = DecodeVector(alpha ? cf::kRGBA10bfi : cf::kRGB10bfi, format, frame, width, 1, phase);
        EXPECT_EQ(d.status, 0) << FormatText(format);
        EXPECT_EQ(d.bytes, VectorRow(format, want)) << FormatText(format) << " phase " << phase
                                                     << (alpha ? " with alpha" : "");
      }
    }
  }
}

// L = U = 0 with UL = 1023 predict -512 at pixel 9 of a row of 20, inside
// the steps: residual 5 gives 517, and the pixels after it follow from it
// (L 517, U = UL = 0: (3 x 517) >> 2 = 387, and so on). Row 0 is raw, 0 but
// for 1023 at pixel 8; row 1 codes residual 257 at pixel 8 (767 + 257 = 0
// modulo 1024), 5 at pixel 9, 0 elsewhere.
TEST(Rgb10Vector, PredictionMinus512InsideTheSteps) {
  const int32_t width = 20;
  for (const bool alpha : {false, true}) {
    const vorel::CodeSet1024& set = vorel::kRGBA10bfpCodes;
    StreamBuilder b(512, 5, 0);
    b.Bits(1, 1);
    PixelRow row0(width, Pixel{0, 0, 0, 0});
    row0[8] = {1023, 1023, 1023, 1023};
    for (const Pixel& p : row0) b.Bits(p.a, alpha ? 10 : 0).Bits(p.r, 10).Bits(p.g, 10).Bits(p.b, 10);
    b.Bits(0, 1);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t r = x == 8 ? 257 : x == 9 ? 5 : 0;
      if (alpha) b.Code(set, kChroma, r);
      b.Code(set, kLuma, r).Code(set, kChroma, 0).Code(set, kChroma, 0);
    }
    const std::vector<uint8_t> frame = b.Finish();
    PixelRow row1;
    int32_t left = 0;
    for (int32_t x = 0; x < width; ++x) {
      const int32_t up = static_cast<int32_t>(row0[x].r), ul = x > 0 ? static_cast<int32_t>(row0[x - 1].r) : up;
      const int32_t l = x > 0 ? left : up;
      const int32_t p = (3 * (l + up) - 2 * ul) >> 2;
      left = (p + (x == 8 ? 257 : x == 9 ? 5 : 0)) & 1023;
      const uint32_t v = static_cast<uint32_t>(left);
      row1.push_back({v, v, v, alpha ? v : 1023u});
    }
    ASSERT_EQ(row1[8].r, 0u);
    ASSERT_EQ(row1[9].r, 517u);
    ASSERT_EQ(row1[10].r, 387u);
    for (Pixel& p : row0) p.a = alpha ? p.a : 1023;
    for (const PixelFormat format : {pf::k32, pf::kb64a, pf::kF10k, pf::kF210}) {
      const Decoded d = DecodeVector(alpha ? cf::kRGBA10bfp : cf::kRGB10bfp, format, frame, width, 2, 0);
      EXPECT_EQ(d.status, 0) << FormatText(format);
      std::vector<uint8_t> want = VectorRow(format, row0);
      const std::vector<uint8_t> second = VectorRow(format, row1);
      want.insert(want.end(), second.begin(), second.end());
      EXPECT_EQ(d.bytes, want) << FormatText(format) << (alpha ? " with alpha" : "");
    }
  }
}

}  // namespace
