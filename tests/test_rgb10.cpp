// Worked frames of the 10-bit R'G'B' family ("Tul7") through its exported
// functions: the row of one pixel of 512s and its cursor, the bytes of the
// packed words and 16-bit fields the decoders write, the alpha fill, the
// planar predictor below 0, above 1023 and a residual that wraps, a frame of
// 16-bit codes stopped at the bound, bounds past 32 bits refused, round
// trips of every layout built through the family's and the universal entry
// points, sibling layouts of one sample set, and the verify-decoder's cursor
// on the frames the encoder hands to the 8-bit family. What every family's
// entry points share (their sizes among them) is in test_entry.cpp; what
// every routine shares (rows that would wrap the address space, the
// alignment warnings) in test_routine_tables.cpp; the coded rows against
// the reference coder in test_reference.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "families/common/pixel_coding.h"
#include "families/common/rgb_sources.h"
#include "families/rgb10/rows.h"
#include "families/rgb10/routines.h"
#include "support/buffers.h"
#include "support/code_words.h"
#include "support/entry_frames.h"
#include "support/images.h"
#include "support/routines.h"
#include "support/stream.h"
#include "support/ycc_reference.h"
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

size_t PixelBytes(PixelFormat format) { return static_cast<size_t>(vorel::FindPixelFormat(format)->unitBytes); }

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
  const size_t used = static_cast<size_t>(vorel::StoredRowBytes(format, width));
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
// Worked rows.

// A 1 x 1 image of R, G, B 512 coded interlaced without alpha from the
// cursor (0, 0): the header, then the flag 0, the luma code of residual 0
// (3 bits) and twice the chroma one (2 bits), eight zero bits; word 5 is
// stored as zero and the cursor ends at (10, 8). The frame decodes back to
// the word 80 20 08 00.
TEST(Rgb10Worked, OnePixelOf512s) {
  ASSERT_EQ(vorel::test::CodeWord(vorel::kRGBA10bfiCodes, 0, kLuma) >> 24, 3u);
  ASSERT_EQ(vorel::test::CodeWord(vorel::kRGBA10bfiCodes, 0, kChroma) >> 24, 2u);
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
// and the later rows not, in both scans, into R'G'B', Y'CbCr and float
// layouts.
TEST(Rgb10Entry, SixteenBitCodesStopAtTheBound) {
  for (const CodingFormat coding : {cf::kRGB10bfi, cf::kRGB10bfp, cf::kRGBA10bfi, cf::kRGBA10bfp}) {
    const vorel::CodingInfo& info = *vorel::FindCoding(coding);
    const int32_t w = 4, h = 8;
    const uint32_t bound = VorelRGBA10bfCodingBufferSize(IndexOf(info.alpha, info.interlaced), w, h);
    ASSERT_EQ(bound, info.alpha ? 197u : 149u);
    const vorel::CodeSet1024& set = info.interlaced ? vorel::kRGBA10bfiCodes : vorel::kRGBA10bfpCodes;
    ASSERT_EQ(vorel::test::CodeWord(set, 500, kLuma) >> 24, 16u);
    ASSERT_EQ(vorel::test::CodeWord(set, 500, kChroma) >> 24, 16u);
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
    // The packed words, the 16-bit fields, and the 8-bit and 16-bit-pixel
    // layouts (32 once its decoders are built), the Y'CbCr and float layouts.
    for (const PixelFormat format : {pf::kF10k, pf::kb64a, pf::kr4fl, pf::kv408, pf::kv210, pf::kUYVY, pf::k32,
                                     pf::kABGR, pf::kRGBA, pf::kBGRA, pf::k24, pf::k24BG, pf::kVRGB, pf::k16,
                                     pf::kL555, pf::kL565}) {
      if (format == pf::k32 && vorel::test::RoutineFor(vorel::Direction::kDecode, coding, format, false) == nullptr) {
        continue;
      }
      const size_t used = static_cast<size_t>(vorel::StoredRowBytes(format, w));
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

// A coded-size bound past 32 bits is the size query's answer, each step
// modulo 2^32, and every routine keeps to that answer (what they do there
// is a row of the registry-wide table, tests/test_size_limits.cpp): 65536 x
// 65536 pixels, and without alpha 65536 x 17475, the first height whose
// exact bound passes 32 bits at that width (the query wraps from far lower
// heights on, where a step of it does).
TEST(Rgb10Entry, BoundsPastThirtyTwoBitsAreTheWrappedAnswer) {
  // ((30 x 65536 x 17475 + 48 x 65536 + 17475 + 7) >> 3) + 4 modulo 2^32,
  // formed step by step: 30 x 65536 x 17475 = 34,357,248,000 wraps first.
  ASSERT_EQ(vorel::pixels::Words444::Bound(false, 65536, 17475), 84109);
  for (const CodingFormat coding : {cf::kRGB10bfi, cf::kRGB10bfp, cf::kRGBA10bfi, cf::kRGBA10bfp}) {
    const vorel::CodingInfo& info = *vorel::FindCoding(coding);
    const PixelFormat format = info.alpha ? pf::kb64a : pf::kF10k;
    const int32_t index = info.alpha ? (info.interlaced ? 0 : 2) : (info.interlaced ? 1 : 3);
    for (const vorel::Direction d : {vorel::Direction::kEncode, vorel::Direction::kDecode}) {
      const vorel::test::Routine* r = vorel::test::RoutineFor(d, coding, format, false);
      ASSERT_NE(r, nullptr);
      for (const int32_t height : {65536, info.alpha ? 65536 : 17475}) {
        EXPECT_EQ(r->CodedBound(65536, height), int64_t{VorelRGBA10bfCodingBufferSize(index, 65536, height)})
            << (*r)->name << " height " << height;
      }
    }
  }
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
// ---------------------------------------------------------------------------
// Decoders into the Y'CbCr and float layouts: worked values.

using Bytes8 = std::vector<uint8_t>;

uint32_t Le32(const Bytes8& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint32_t Le16(const Bytes8& b, size_t at) { return b[at] | b[at + 1] << 8; }

// A frame of `rows` in the coding of `flags` (bit 0 keepAlpha, bit 1
// interlaced), coded from "b64a", which holds the samples exactly.
vorel::test::EntryFrame YccFrame(uint32_t flags, const std::vector<PixelRow>& rows) {
  return EncodeRows(pf::kb64a, flags, rows);
}

// The frame of one pixel p, with alpha a, in the coding of `flags`, and
// the pixel's label.
vorel::test::EntryFrame YccPixelFrame(Pixel p, uint32_t a, uint32_t flags) {
  p.a = a;
  return YccFrame(flags, {{p}});
}
std::string PixelLabel(const Pixel& p, uint32_t flags, int32_t m) {
  return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + " flags " +
         std::to_string(flags) + " matrix " + std::to_string(m);
}

// The rows of `frame` (its header at word 0) decoded by `r` from (5, 0) at
// a stride of `sign` x the stored row, under `matrix`.
Decoded DecodeBy(const vorel::test::Routine& r, const std::vector<uint8_t>& frame, int32_t width, int32_t height,
                 int32_t alphaFill = 1, int32_t sign = 1, int32_t matrix = 0) {
  const size_t stored = static_cast<size_t>(vorel::StoredRowBytes(r->format, width));
  const int32_t stride = sign * static_cast<int32_t>(stored);
  GuardedImage out(height, stride);
  std::vector<uint8_t> rowBuffer(VorelRGBA10bfImageBufferSize(0, width));
  std::vector<uint8_t> coded = frame;
  Decoded w{0, {5, 0}, {}, false};
  const vorel::RoutineCall call{width,    height, stride, out.base(), matrix, &w.end.wordPos, &w.end.bitPos,
                                coded.data(), rowBuffer.data(), alphaFill};
  w.status = r->call(call);
  w.bytes = out.Packed(stored);
  w.onlyRows = out.OnlyRowsWritten(stored);
  return w;
}

// Decodes the rows after a header at word 0 through the coding's routine
// into `format`, one stored row a stride, with `matrix` and `fill`; with
// fill 1 the family decoder and VorelAnyDecode, which pass 1, must write
// the same bytes and end on the same cursor.
Decoded YccDecode(const std::vector<uint8_t>& frame, PixelFormat format, int32_t width, int32_t height,
                  int32_t matrix = 0, int32_t fill = 1) {
  const CodingFormat coding = static_cast<CodingFormat>(Le32(frame, 16));
  const vorel::test::Routine* r = vorel::test::RoutineFor(vorel::Direction::kDecode, coding, format, false);
  Decoded d{kVorelUnsupported, {}, {}, false};
  if (r == nullptr) {
    ADD_FAILURE() << "no decoder into " << FormatText(format);
    return d;
  }
  d = DecodeBy(*r, frame, width, height, fill, 1, matrix);
  const int32_t stride = static_cast<int32_t>(vorel::StoredRowBytes(format, width));
  std::vector<uint8_t> rowBuffer(VorelRGBA10bfImageBufferSize(0, width));
  if (fill == 1) {
    for (const bool any : {false, true}) {
      GuardedImage other(height, stride);
      Cursor e{};
      const CodecStatus s =
          any ? VorelAnyDecode(format, width, height, stride, other.base(), matrix, &e.wordPos, &e.bitPos,
                               frame.data(), 0, rowBuffer.data())
              : VorelRGBA10bfDecode(format, width, height, stride, other.base(), matrix, &e.wordPos, &e.bitPos,
                                    frame.data(), 0, rowBuffer.data());
      EXPECT_EQ(s, d.status) << FormatText(format) << (any ? " through VorelAnyDecode" : "");
      EXPECT_EQ(e, d.end) << FormatText(format);
      EXPECT_EQ(other.Packed(static_cast<size_t>(stride)), d.bytes) << FormatText(format);
    }
  }
  return d;
}

// Little-endian 16-bit words, each code << shift.
Bytes8 Words16(std::initializer_list<int> codes, int shift) {
  Bytes8 out;
  for (const int v : codes) out.push_back(static_cast<uint8_t>(v << shift)), out.push_back(static_cast<uint8_t>((v << shift) >> 8));
  return out;
}
// "v210" words of three 10-bit fields (bits 0-9, 10-19, 20-29).
Bytes8 V210Words(std::initializer_list<std::array<uint32_t, 3>> words) {
  Bytes8 out;
  for (const auto& w : words) {
    const uint32_t v = w[0] | w[1] << 10 | w[2] << 20;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  return out;
}

constexpr Pixel kBlack{0, 0, 0, 0}, kWhite{1023, 1023, 1023, 0}, kRed{1023, 0, 0, 0}, kGreen{0, 1023, 0, 0},
    kBlue{0, 0, 1023, 0}, kGrey{512, 512, 512, 0};

// One pixel on each luma scale under each matrix, in every coding: (Y',
// Cb, Cr) on the 876 scale from "v410", on the 3504 scale from "V416"
// (codes << 4), on the 219 scale from "v408"; matrices 0, 3 and -1 are
// BT.601. A value of -1 is not given.
TEST(Rgb10YccWorked, PixelsOnEveryScale) {
  using Three = std::array<int, 3>;
  struct Case {
    Pixel p;
    std::array<Three, 3> s876, s3504, s219;  // BT.601, BT.709, SMPTE 240M
  };
  const Three none{-1, -1, -1};
  const auto same = [](Three v) { return std::array<Three, 3>{v, v, v}; };
  const Case cases[] = {
      {kBlack, same({64, 512, 512}), same({256, 2048, 2048}), same({16, 128, 128})},
      {kWhite, same({940, 512, 512}), same({3760, 2048, 2048}), same({235, 128, 128})},
      {kGrey, same({502, 512, 512}), same({2010, 2048, 2048}), same({126, 128, 128})},
      {kRed,
       {{{325, 362, 960}, {250, 410, 960}, {249, 408, 960}}},
       {{{1303, 1444, 3840}, {1000, 1638, 3840}, {998, 1632, 3840}}},
       {{{81, 91, 240}, {62, 103, 240}, {62, 102, 240}}}},
      {kGreen,
       {{{580, 214, 136}, {691, 166, 105}, {679, 168, 113}}},
       {{{2314, 860, 547}, {2764, 666, 420}, {2714, 672, 453}}},
       {{{146, 53, 33}, {174, 41, 26}, {170, 42, 28}}}},
      {kBlue,
       {{{163, 960, 440}, {127, 960, 471}, {140, 960, 463}}},
       {{{655, 3840, 1757}, {508, 3840, 1884}, {560, 3840, 1851}}},
       {{{40, 240, 111}, {31, 240, 118}, {35, 240, 116}}}},
      {{100, 200, 300, 0}, same(none), same(none), {{{55, 142, 115}, {56, 141, 116}, {56, 141, 116}}}},
      // Yellow's Cb and cyan's Cr are the bottom of the range.
      {{1023, 1023, 0, 0}, same({-1, 64, -1}), same({-1, 256, -1}), same({-1, 16, -1})},
      {{0, 1023, 1023, 0}, same({-1, -1, 64}), same({-1, -1, 256}), same({-1, -1, 16})},
  };
  for (const Case& k : cases) {
    for (uint32_t flags = 0; flags < 4; ++flags) {
      const vorel::test::EntryFrame f = YccPixelFrame(k.p, 700, flags);
      ASSERT_EQ(f.status, 0);
      for (const int32_t m : {0, 1, 2, 3, -1}) {
        const size_t mi = m == 1 ? 1 : m == 2 ? 2 : 0;
        const std::string label = PixelLabel(k.p, flags, m);
        const uint32_t v410 = Le32(YccDecode(f.bytes, pf::kv410, 1, 1, m).bytes, 0);
        const Bytes8 v416 = YccDecode(f.bytes, pf::kV416, 1, 1, m).bytes;
        const Bytes8 v408 = YccDecode(f.bytes, pf::kv408, 1, 1, m).bytes;
        const Three got[3] = {{static_cast<int>(v410 >> 12 & 1023), static_cast<int>(v410 >> 2 & 1023),
                               static_cast<int>(v410 >> 22)},
                              {static_cast<int>(Le16(v416, 4) >> 4), static_cast<int>(Le16(v416, 2) >> 4),
                               static_cast<int>(Le16(v416, 0) >> 4)},
                              {v408[1], v408[0], v408[2]}};
        const Three* want[3] = {&k.s876[mi], &k.s3504[mi], &k.s219[mi]};
        for (int s = 0; s < 3; ++s) {
          for (int j = 0; j < 3; ++j) {
            if ((*want[s])[j] >= 0) {
              EXPECT_EQ(got[s][j], (*want[s])[j]) << label << " scale " << s << " value " << j;
            }
          }
        }
        EXPECT_EQ(v410 & 3u, 0u) << label;
        for (const size_t at : {0, 2, 4, 6}) EXPECT_EQ(Le16(v416, at) & 15u, 0u) << label;
      }
    }
  }
}

// The bytes of the 4:4:4 layouts of one word a pixel, alphaFill 1 (the
// alpha codings with alpha 1023 write the same), in every coding.
TEST(Rgb10YccWorked, WordsOfTheFourFourFourLayouts) {
  struct Case {
    Pixel p;
    int32_t matrix;  // -1: any
    Bytes8 v410, v408, vuya, r408;
  };
  const Case cases[] = {
      {kBlack, -1, {0x00, 0x08, 0x04, 0x80}, {0x80, 0x10, 0x80, 0xEB}, {0x80, 0x80, 0x10, 0xEB}, {0xFF, 0x00, 0x80, 0x80}},
      {kWhite, -1, {0x00, 0xC8, 0x3A, 0x80}, {0x80, 0xEB, 0x80, 0xEB}, {0x80, 0x80, 0xEB, 0xEB}, {0xFF, 0xDB, 0x80, 0x80}},
      {kGrey, -1, {0x00, 0x68, 0x1F, 0x80}, {0x80, 0x7E, 0x80, 0xEB}, {0x80, 0x80, 0x7E, 0xEB}, {0xFF, 0x6E, 0x80, 0x80}},
      {kRed, 0, {0xA8, 0x55, 0x14, 0xF0}, {0x5B, 0x51, 0xF0, 0xEB}, {0xF0, 0x5B, 0x51, 0xEB}, {0xFF, 0x41, 0x5B, 0xF0}},
      {kRed, 1, {0x68, 0xA6, 0x0F, 0xF0}, {0x67, 0x3E, 0xF0, 0xEB}, {0xF0, 0x67, 0x3E, 0xEB}, {0xFF, 0x2E, 0x67, 0xF0}},
      {kRed, 2, {0x60, 0x96, 0x0F, 0xF0}, {0x66, 0x3E, 0xF0, 0xEB}, {0xF0, 0x66, 0x3E, 0xEB}, {0xFF, 0x2E, 0x66, 0xF0}},
      {kGreen, 0, {0x58, 0x43, 0x24, 0x22}, {0x35, 0x92, 0x21, 0xEB}, {0x21, 0x35, 0x92, 0xEB}, {0xFF, 0x82, 0x35, 0x21}},
      {kBlue, 0, {0x00, 0x3F, 0x0A, 0x6E}, {0xF0, 0x28, 0x6F, 0xEB}, {0x6F, 0xF0, 0x28, 0xEB}, {0xFF, 0x18, 0xF0, 0x6F}},
  };
  for (const Case& k : cases) {
    for (uint32_t flags = 0; flags < 4; ++flags) {
      const vorel::test::EntryFrame f = YccPixelFrame(k.p, 1023, flags);
      ASSERT_EQ(f.status, 0);
      for (const int32_t m : k.matrix < 0 ? std::vector<int32_t>{0, 1, 2} : std::vector<int32_t>{k.matrix}) {
        const std::string label = PixelLabel(k.p, flags, m);
        EXPECT_EQ(YccDecode(f.bytes, pf::kv410, 1, 1, m).bytes, k.v410) << label;
        EXPECT_EQ(YccDecode(f.bytes, pf::kv408, 1, 1, m).bytes, k.v408) << label;
        EXPECT_EQ(YccDecode(f.bytes, pf::kVUYA, 1, 1, m).bytes, k.vuya) << label;
        EXPECT_EQ(YccDecode(f.bytes, pf::kr408, 1, 1, m).bytes, k.r408) << label;
      }
    }
  }
}

// The alpha a coding without alpha writes: opaque for an alphaFill whose
// low byte is not 0 (1, 127, 255, -1), else transparent (0, 256, 512); the
// black pixel entire in the byte layouts.
TEST(Rgb10YccWorked, AlphaFill) {
  struct Case {
    PixelFormat f;
    size_t at;
    Bytes8 opaque, transparent;
  };
  const Case cases[] = {
      {pf::kr4fl, 0, {0, 0, 0x80, 0x3F}, {0, 0, 0, 0}},     {pf::kV416, 6, {0x00, 0xEB}, {0x00, 0x10}},
      {pf::kv408, 0, {0x80, 0x10, 0x80, 0xEB}, {0x80, 0x10, 0x80, 0x10}},
      {pf::kVUYA, 0, {0x80, 0x80, 0x10, 0xEB}, {0x80, 0x80, 0x10, 0x10}},
      {pf::kr408, 0, {0xFF, 0x00, 0x80, 0x80}, {0x00, 0x00, 0x80, 0x80}},
  };
  for (const uint32_t flags : {0u, 2u}) {
    const vorel::test::EntryFrame f = YccFrame(flags, {{kBlack}});
    for (const Case& k : cases) {
      for (const int32_t fill : {1, 127, 255, -1, 0, 256, 512}) {
        const Bytes8 px = YccDecode(f.bytes, k.f, 1, 1, 0, fill).bytes;
        const Bytes8& want = (fill & 0xFF) != 0 ? k.opaque : k.transparent;
        EXPECT_EQ(Bytes8(px.begin() + static_cast<long>(k.at), px.begin() + static_cast<long>(k.at + want.size())), want)
            << FormatText(k.f) << " fill " << fill << " flags " << flags;
      }
    }
  }
}

// Coded alpha onto each alpha field: video range (S(A) + 16) in "v408" and
// "VUYA", (As + 256) x 16 in "V416", A >> 2 in "r408", A / 1023 in "r4fl";
// -1: not given.
TEST(Rgb10YccWorked, CodedAlpha) {
  struct Case {
    uint32_t a;
    int video, r408, v416;
  };
  const Case cases[] = {{0, 16, 0, 0x1000},   {1, 16, 0, 0x1030},   {2, 16, 0, -1},      {3, 17, 0, -1},
                        {4, 17, 1, -1},       {511, 125, 127, -1},  {512, 126, 128, 0x7DA0}, {1000, 230, 250, -1},
                        {1020, 234, 255, -1}, {1021, 235, 255, -1}, {1022, 235, 255, 0xEAD0}, {1023, 235, 255, 0xEB00}};
  for (const uint32_t flags : {1u, 3u}) {
    for (const Case& k : cases) {
      const vorel::test::EntryFrame f = YccFrame(flags, {{{100, 200, 300, k.a}}});
      const std::string label = "alpha " + std::to_string(k.a) + " flags " + std::to_string(flags);
      EXPECT_EQ(YccDecode(f.bytes, pf::kv408, 1, 1).bytes[3], k.video) << label;
      EXPECT_EQ(YccDecode(f.bytes, pf::kVUYA, 1, 1).bytes[3], k.video) << label;
      EXPECT_EQ(YccDecode(f.bytes, pf::kr408, 1, 1).bytes[0], k.r408) << label;
      if (k.v416 >= 0) {
        EXPECT_EQ(Le16(YccDecode(f.bytes, pf::kV416, 1, 1).bytes, 6), static_cast<uint32_t>(k.v416)) << label;
      }
      EXPECT_EQ(Le32(YccDecode(f.bytes, pf::kr4fl, 1, 1).bytes, 0),
                std::bit_cast<uint32_t>(static_cast<float>(k.a) / 1023.0f))
          << label;
    }
  }
  // "r4fl" of white opaque and black transparent: alpha, then Y / 4095, Cb
  // and Cr 2048 / 4095.
  const auto floats = [](float a, float y) {
    Bytes8 out;
    for (const float v : {a, y, 2048.0f / 4095.0f, 2048.0f / 4095.0f}) {
      const uint32_t w = std::bit_cast<uint32_t>(v);
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    return out;
  };
  for (const uint32_t flags : {1u, 3u}) {
    EXPECT_EQ(YccDecode(YccFrame(flags, {{{1023, 1023, 1023, 1023}}}).bytes, pf::kr4fl, 1, 1).bytes,
              floats(1.0f, 3504.0f / 4095.0f));
    EXPECT_EQ(YccDecode(YccFrame(flags, {{kBlack}}).bytes, pf::kr4fl, 1, 1).bytes, floats(0.0f, 0.0f));
  }
}

// Rows of the 4:2:2 layouts (BT.601 unless given), in every coding (the
// alpha of the alpha codings dropped): pairs filtered 1, 2, 1 about the
// even pixel, the first pair its own left neighbour, an odd width's last
// pixel repeated.
TEST(Rgb10YccWorked, FourTwoTwoRows) {
  struct Case {
    PixelFormat f;
    PixelRow row;
    int32_t matrix;
    Bytes8 bytes;
  };
  const Case cases[] = {
      {pf::kv216, {kRed, kBlack, kWhite}, 0, Words16({1595, 1303, 3392, 256, 2048, 3760, 2048, 3760}, 4)},
      {pf::kY216, {kRed, kBlack, kWhite}, 0, Words16({1595, 1303, 3392, 256, 2048, 3760, 2048, 3760}, 2)},
      {pf::kv216, {kWhite, kRed, kBlack, kBlack}, 0, Words16({1897, 3760, 2496, 1303, 1897, 256, 2496, 256}, 4)},
      {pf::kv216, {kRed, kGreen, kBlue}, 0, Words16({1298, 1303, 3017, 2314, 3095, 655, 1455, 655}, 4)},
      {pf::kY216, {kRed, kGreen, kBlue}, 0, Words16({1298, 1303, 3017, 2314, 3095, 655, 1455, 655}, 2)},
      {pf::kv216, {kRed}, 0, Words16({1444, 1303, 3840, 1303}, 4)},
      {pf::kv216, {kRed, kGreen, kBlue}, 0,
       {0x20, 0x51, 0x70, 0x51, 0x90, 0xBC, 0xA0, 0x90, 0x70, 0xC1, 0xF0, 0x28, 0xF0, 0x5A, 0xF0, 0x28}},
      {pf::kY216, {kRed, kGreen, kBlue}, 0,
       {0x48, 0x14, 0x5C, 0x14, 0x24, 0x2F, 0x28, 0x24, 0x5C, 0x30, 0x3C, 0x0A, 0xBC, 0x16, 0x3C, 0x0A}},
      {pf::kv216, {kBlue, kRed, kGreen}, 0, Words16({51856, 10480, 36448, 20848, 16096, 37024, 21920, 37024}, 0)},
      {pf::k2vuy, {kRed, kGreen, kBlue}, 0, {82, 81, 188, 146, 193, 40, 92, 40}},
      {pf::kyuvs, {kRed, kGreen, kBlue}, 0, {81, 82, 146, 188, 40, 193, 40, 92}},
      {pf::kUYVY, {kRed, kGreen, kBlue}, 0, {81, 188, 146, 82, 40, 92, 40, 193}},
      {pf::k2vuy, {kRed, kBlue, kGreen}, 0, {128, 81, 208, 40, 100, 146, 53, 146}},
      {pf::kyuvs, {kRed, kBlue, kGreen}, 0, {81, 128, 40, 208, 146, 100, 146, 53}},
      {pf::kUYVY, {kRed, kBlue, kGreen}, 0, {81, 208, 40, 128, 146, 53, 146, 100}},
      {pf::k2vuy, {kRed, kBlue, kGreen, kWhite}, 0, {128, 81, 208, 40, 119, 146, 76, 235}},
      {pf::k2vuy, {kRed}, 0, {91, 81, 240, 81}},
      {pf::kyuvs, {kRed}, 0, {81, 91, 81, 240}},
      {pf::kUYVY, {kRed}, 0, {81, 240, 81, 91}},
      {pf::k2vuy, {kBlack, kBlack}, 2, {128, 16, 128, 16}},
      {pf::kyuvs, {kBlack, kBlack}, 1, {16, 128, 16, 128}},
      {pf::kUYVY, {kBlack, kBlack}, 0, {16, 128, 16, 128}},
      {pf::k2vuy, {kRed, kBlue}, 0, {128, 81, 208, 40}},
      {pf::kyuvs, {kRed, kBlue}, 0, {81, 128, 40, 208}},
      {pf::kUYVY, {kRed, kBlue}, 0, {81, 208, 40, 128}},
      {pf::k2vuy, {kRed, kBlue, kWhite}, 1, {137, 62, 210, 31, 156, 235, 126, 235}},
      {pf::kyuvs, {kRed, kBlue, kWhite}, 1, {62, 137, 31, 210, 235, 156, 235, 126}},
      // Uniform white, blue under BT.601 and red under BT.709 into "UYVY".
      {pf::kUYVY, {kWhite, kWhite}, 2, {235, 128, 235, 128}},
      {pf::kUYVY, {kBlue, kBlue}, 0, {40, 111, 40, 240}},
      {pf::kUYVY, {kRed, kRed}, 1, {62, 240, 62, 103}},
      // "v210": the row red, blue, green, white, black, red, green, blue cut
      // at widths 1 to 8.
      {pf::kv210, {kRed}, 0, V210Words({{362, 325, 960}, {325, 0, 0}})},
      {pf::kv210, {kRed, kBlue}, 0, V210Words({{512, 325, 830}, {163, 0, 0}})},
      {pf::kv210, {kRed, kBlue, kGreen}, 0, V210Words({{512, 325, 830}, {163, 401, 580}, {212, 580, 0}})},
      {pf::kv210, {kRed, kBlue, kGreen, kWhite}, 0, V210Words({{512, 325, 830}, {163, 475, 580}, {306, 940, 0}})},
      {pf::kv210, {kRed, kBlue, kGreen, kWhite, kBlack}, 0,
       V210Words({{512, 325, 830}, {163, 475, 580}, {306, 940, 512}, {64, 512, 64}})},
      {pf::kv210, {kRed, kBlue, kGreen, kWhite, kBlack, kRed}, 0,
       V210Words({{512, 325, 830}, {163, 475, 580}, {306, 940, 475}, {64, 624, 325}})},
      {pf::kv210, {kRed, kBlue, kGreen, kWhite, kBlack, kRed, kGreen}, 0,
       V210Words({{512, 325, 830}, {163, 475, 580}, {306, 940, 475}, {64, 624, 325}, {251, 580, 342}, {580, 0, 0}})},
      {pf::kv210, {kRed, kBlue, kGreen, kWhite, kBlack, kRed, kGreen, kBlue}, 0,
       V210Words({{512, 325, 830}, {163, 475, 580}, {306, 940, 475}, {64, 624, 325}, {438, 580, 418}, {163, 0, 0}})},
      {pf::kv210, {kRed, kBlue}, 1, V210Words({{548, 250, 838}, {127, 0, 0}})},
      {pf::kv210, {kRed, kBlue}, 2, V210Words({{546, 249, 836}, {140, 0, 0}})},
      {pf::kv210, {kRed, kBlue}, 3, V210Words({{512, 325, 830}, {163, 0, 0}})},
      {pf::kv210, {kRed, kRed, kRed}, 0, V210Words({{362, 325, 960}, {325, 362, 325}, {960, 325, 0}})},
      {pf::kv210, {kRed, kBlue, kRed}, 0, V210Words({{512, 325, 830}, {163, 512, 325}, {830, 325, 0}})},
      {pf::kv210, {kRed, kRed, kRed, kRed, kRed, kRed, kBlue, kBlue}, 0,
       V210Words({{362, 325, 960}, {325, 362, 325}, {960, 325, 362}, {325, 960, 325}, {811, 163, 570}, {163, 0, 0}})},
      {pf::kv210, {kGrey, kRed}, 0, V210Words({{475, 502, 624}, {325, 0, 0}})},
      {pf::kv210, {kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kRed}, 0,
       V210Words({{512, 64, 512}, {64, 512, 64}, {512, 64, 512}, {64, 512, 64}, {400, 325, 848}, {325, 0, 0}})},
      {pf::kv210, {kRed, kGreen, kBlue}, 0, V210Words({{325, 325, 754}, {580, 774, 163}, {364, 163, 0}})},
  };
  for (const Case& k : cases) {
    for (uint32_t flags = 0; flags < 4; ++flags) {
      PixelRow row = k.row;
      for (Pixel& p : row) p.a = 333;
      const vorel::test::EntryFrame f = YccFrame(flags, {row});
      const int32_t width = static_cast<int32_t>(row.size());
      const Decoded d = YccDecode(f.bytes, k.f, width, 1, k.matrix);
      const std::string label = FormatText(k.f) + " width " + std::to_string(width) + " matrix " +
                                std::to_string(k.matrix) + " flags " + std::to_string(flags);
      EXPECT_EQ(d.status, 0) << label;
      EXPECT_EQ(d.end, f.end) << label;
      EXPECT_EQ(d.bytes, k.bytes) << label;
    }
  }
}

// "v210" rows of widths 1 to 13 take 8, 8, 12, 12, 16, 16, 24, 24, 28, 28,
// 32, 32 and 40 bytes; with a stride past that, nothing after them is
// written, and bits 30 and 31 of every word are 0.
TEST(Rgb10YccWorked, V210RowLengths) {
  const int64_t lengths[] = {8, 8, 12, 12, 16, 16, 24, 24, 28, 28, 32, 32, 40};
  for (int32_t w = 1; w <= 13; ++w) {
    ASSERT_EQ(vorel::StoredRowBytes(pf::kv210, w), lengths[w - 1]);
    for (uint32_t flags = 0; flags < 4; ++flags) {
      const std::vector<PixelRow> rows(2, PixelRow(static_cast<size_t>(w), kWhite));
      const vorel::test::EntryFrame f = YccFrame(flags, rows);
      for (const int32_t sign : {1, -1}) {
        const int32_t stride = sign * static_cast<int32_t>(lengths[w - 1] + 20);
        GuardedImage out(2, stride);
        std::vector<uint8_t> rowBuffer(VorelRGBA10bfImageBufferSize(0, w));
        Cursor c{};
        ASSERT_EQ(VorelRGBA10bfDecode(pf::kv210, w, 2, stride, out.base(), 0, &c.wordPos, &c.bitPos, f.bytes.data(),
                                      0, rowBuffer.data()),
                  0);
        EXPECT_EQ(c, f.end) << w;
        EXPECT_TRUE(out.OnlyRowsWritten(static_cast<size_t>(lengths[w - 1]))) << "width " << w << " flags " << flags;
        const Bytes8 b = out.Packed(static_cast<size_t>(lengths[w - 1]));
        for (size_t i = 3; i < b.size(); i += 4) EXPECT_EQ(b[i] & 0xC0, 0) << w;
      }
    }
  }
}

// Hand-made frames of two rows: a raw first row, then a coded row of every
// residual 0, predicted from the row above.
TEST(Rgb10YccWorked, FramesOfARawRowAndAPredictedRow) {
  const auto frame = [](bool alpha, const std::vector<Pixel>& raw) {
    StreamBuilder b(256, 5, 0);
    b.Bits(1, 1);
    for (const Pixel& p : raw) {
      if (alpha) b.Bits(p.a, 10);
      b.Bits(p.r, 10).Bits(p.g, 10).Bits(p.b, 10);
    }
    b.Bits(0, 1);
    const vorel::CodeSet1024& set = vorel::kRGBA10bfpCodes;
    for (size_t x = 0; x < raw.size(); ++x) {
      if (alpha) b.Code(set, kChroma, 0);
      b.Code(set, kLuma, 0).Code(set, kChroma, 0).Code(set, kChroma, 0);
    }
    std::vector<uint8_t> f = b.Finish();
    vorel::test::PutHeader(f.data(), alpha ? cf::kRGBA10bfp : cf::kRGB10bfp);
    return f;
  };
  // Without alpha: the second row is (1023, 0, 0), (255, 0, 767).
  const std::vector<uint8_t> two = frame(false, {kRed, kBlue});
  EXPECT_EQ(YccDecode(two, pf::kV416, 2, 2).bytes,
            Bytes8(Words16({3840, 1444, 1303, 3760, 1757, 3840, 655, 3760, 3840, 1444, 1303, 3760, 2276, 3241, 816, 3760},
                           4)));
  const Bytes8 v216 = YccDecode(two, pf::kv216, 2, 2).bytes;
  EXPECT_EQ(Bytes8(v216.begin() + 8, v216.end()), Words16({1893, 1303, 3449, 816}, 4));
  // With alpha, width 3: the second row is (100, 1023, 0, 0), (775, 255,
  // 767, 0), (83, 191, 63, 767).
  const std::vector<uint8_t> three = frame(true, {{1023, 0, 0, 100}, {0, 1023, 0, 1000}, {0, 0, 1023, 3}});
  EXPECT_EQ(YccDecode(three, pf::kv410, 3, 2).bytes,
            Bytes({0xA8, 0x55, 0x14, 0xF0, 0x58, 0x43, 0x24, 0x22, 0x00, 0x3F, 0x0A, 0x6E,
                   0xA8, 0x55, 0x14, 0xF0, 0xEC, 0x43, 0xA0, 0x55, 0x84, 0xBC, 0xCD, 0x81}));
  EXPECT_EQ(YccDecode(three, pf::kv408, 3, 2).bytes,
            Bytes({0x5B, 0x51, 0xF0, 0x25, 0x35, 0x92, 0x21, 0xE6, 0xF0, 0x28, 0x6F, 0x11,
                   0x5B, 0x51, 0xF0, 0x25, 0x3F, 0x82, 0x55, 0xB6, 0xC8, 0x36, 0x82, 0x22}));
  // With alpha, width 2: the second row is (100, 1023, 0, 0), (775, 255, 0, 767).
  const std::vector<uint8_t> pair = frame(true, {{1023, 0, 0, 100}, {0, 0, 1023, 1000}});
  EXPECT_EQ(YccDecode(pair, pf::kVUYA, 2, 2).bytes,
            Bytes({240, 91, 81, 37, 111, 240, 40, 230, 240, 91, 81, 37, 143, 203, 50, 182}));
  EXPECT_EQ(YccDecode(pair, pf::kr408, 2, 2).bytes,
            Bytes({25, 65, 91, 240, 250, 24, 240, 111, 25, 65, 91, 240, 193, 34, 203, 143}));
}

// An odd width's repeated last pixel keeps no row-buffer entry: the
// progressive decoders into the 4:2:2 layouts write no byte of the row
// buffer past 8 x width (its size is 8 x width + 24), as the decoders into
// "b64a" do not.
TEST(Rgb10YccWorked, OddWidthsKeepNoRowBufferEntryForTheRepeatedPixel) {
  std::mt19937 rng(811);
  for (const uint32_t flags : {0u, 1u}) {
    for (const int32_t w : {1, 3, 5, 7, 13}) {
      std::vector<PixelRow> rows = RandomRows(w, 3, rng, false);
      const vorel::test::EntryFrame f = YccFrame(flags, rows);
      for (const PixelFormat format : {pf::kb64a, pf::kv216, pf::kY216, pf::kv210, pf::k2vuy, pf::kyuvs, pf::kUYVY}) {
        const int32_t stride = static_cast<int32_t>(vorel::StoredRowBytes(format, w));
        GuardedImage out(3, stride);
        std::vector<uint8_t> rowBuffer(VorelRGBA10bfImageBufferSize(flags, w), 0xA5);
        ASSERT_EQ(rowBuffer.size(), 8 * static_cast<size_t>(w) + 24);
        Cursor c{};
        ASSERT_EQ(VorelRGBA10bfDecode(format, w, 3, stride, out.base(), 0, &c.wordPos, &c.bitPos, f.bytes.data(), 0,
                                      rowBuffer.data()),
                  0);
        EXPECT_EQ(c, f.end) << FormatText(format) << " width " << w;
        EXPECT_EQ(std::vector<uint8_t>(rowBuffer.begin() + 8 * w, rowBuffer.end()), std::vector<uint8_t>(24, 0xA5))
            << FormatText(format) << " width " << w << " flags " << flags;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Decoders into the 8-bit and 16-bit-pixel R'G'B' layouts. What they share
// with every decoder of the R'G'B' codings (every byte against the "b64a"
// decode of the same frame, the two scans alike, alpha skipped, guard bytes)
// is in test_rgb8_targets.cpp.

// The layouts, 32 among them once its decoders (built with the family's
// vector routines) are in the table.
const PixelFormat kNarrowLayouts[] = {pf::k32, pf::kABGR, pf::kRGBA, pf::kBGRA, pf::k24,
                                      pf::k24BG, pf::kVRGB, pf::k16, pf::kL555, pf::kL565};

// The decoder of `coding` into `format`: nullptr only into 32 before its
// routines are built.
const vorel::test::Routine* NarrowDecoder(CodingFormat coding, PixelFormat format) {
  const vorel::test::Routine* r = vorel::test::RoutineFor(vorel::Direction::kDecode, coding, format, false);
  if (r == nullptr && format != pf::k32) {
    ADD_FAILURE() << "no decoder of " << vorel::test::CodingTag(coding) << " into " << FormatText(format);
  }
  return r;
}

// A frame of one pixel: a raw row, or a coded one (each sample predicted
// from 512, R's residual coded, then G's less R's and B's less G's).
std::vector<uint8_t> OnePixelFrame(CodingFormat coding, const Pixel& p, bool raw) {
  const vorel::CodingInfo& info = *vorel::FindCoding(coding);
  const vorel::CodeSet1024& set = info.interlaced ? vorel::kRGBA10bfiCodes : vorel::kRGBA10bfpCodes;
  StreamBuilder b(64, 5, 0);
  b.Bits(raw ? 1 : 0, 1);
  if (raw) {
    if (info.alpha) b.Bits(p.a, 10);
    b.Bits(p.r, 10).Bits(p.g, 10).Bits(p.b, 10);
  } else {
    const auto residual = [](uint32_t v) { return (v - 512) & 1023u; };
    if (info.alpha) b.Code(set, kChroma, residual(p.a));
    b.Code(set, kLuma, residual(p.r))
        .Code(set, kChroma, (residual(p.g) - residual(p.r)) & 1023u)
        .Code(set, kChroma, (residual(p.b) - residual(p.g)) & 1023u);
  }
  std::vector<uint8_t> frame = b.Finish();
  vorel::test::PutHeader(frame.data(), coding);
  return frame;
}

// One pixel through every scan, raw and coded, of the codings with or
// without alpha: the bytes `want` in `format` (each frame first checked
// against its "b64a" decode), on the cursor of the "b64a" decoder.
void ExpectPixel(const Pixel& p, bool alpha, PixelFormat format, const std::vector<uint8_t>& want,
                 int32_t alphaFill = 1) {
  for (const CodingFormat coding : alpha ? std::vector<CodingFormat>{cf::kRGBA10bfi, cf::kRGBA10bfp}
                                         : std::vector<CodingFormat>{cf::kRGB10bfi, cf::kRGB10bfp}) {
    const vorel::test::Routine* r = NarrowDecoder(coding, format);
    if (r == nullptr) return;
    for (const bool raw : {true, false}) {
      const std::vector<uint8_t> frame = OnePixelFrame(coding, p, raw);
      const std::string label = FormatText(format) + " " + vorel::test::CodingTag(coding) + (raw ? " raw" : " coded") +
                                " pixel " + std::to_string(p.r) + "," + std::to_string(p.g) + "," +
                                std::to_string(p.b) + "," + std::to_string(p.a);
      const Decoded wide = DecodeBy(*vorel::test::RoutineFor(vorel::Direction::kDecode, coding, pf::kb64a, false),
                                    frame, 1, 1);
      ASSERT_EQ(wide.bytes, StoredRow(pf::kb64a, {{p.r, p.g, p.b, alpha ? p.a : 1023}})) << label;
      const Decoded w = DecodeBy(*r, frame, 1, 1, alphaFill);
      EXPECT_EQ(w.status, 0) << label;
      EXPECT_EQ(w.end, wide.end) << label;
      EXPECT_EQ(w.bytes, want) << label;
      EXPECT_TRUE(w.onlyRows) << label;
    }
  }
}

// The pixels' bytes in every layout; truncation into the bytes (1023 gives
// 255 and 3 gives 0), "VRGB" through its multiply and shift, the 5- and
// 6-bit fields the samples' top bits.
TEST(Rgb10Narrow, BytesOfPixels) {
  struct Case {
    Pixel p;  // A is the coded alpha of the alpha codings
    bool alpha;
    PixelFormat format;
    std::vector<uint8_t> want;
  };
  const Case cases[] = {
      // (1023, 512, 3), opaque fill.
      {{1023, 512, 3, 0}, false, pf::k32, Bytes({255, 255, 128, 0})},
      {{1023, 512, 3, 0}, false, pf::kABGR, Bytes({255, 0, 128, 255})},
      {{1023, 512, 3, 0}, false, pf::kRGBA, Bytes({255, 128, 0, 255})},
      {{1023, 512, 3, 0}, false, pf::kBGRA, Bytes({0, 128, 255, 255})},
      {{1023, 512, 3, 0}, false, pf::k24, Bytes({255, 128, 0})},
      {{1023, 512, 3, 0}, false, pf::k24BG, Bytes({0, 128, 255})},
      // Five pixels into "VRGB", 16, "L555", "L565".
      {{1023, 512, 3, 0}, false, pf::kVRGB, Bytes({255, 235, 126, 17})},
      {{1023, 512, 3, 0}, false, pf::k16, Bytes({0x7E, 0x00})},
      {{1023, 512, 3, 0}, false, pf::kL555, Bytes({0x00, 0x7E})},
      {{1023, 512, 3, 0}, false, pf::kL565, Bytes({0x00, 0xFC})},
      {{1023, 0, 0, 0}, false, pf::kVRGB, Bytes({255, 235, 16, 16})},
      {{1023, 0, 0, 0}, false, pf::k16, Bytes({0x7C, 0x00})},
      {{1023, 0, 0, 0}, false, pf::kL555, Bytes({0x00, 0x7C})},
      {{1023, 0, 0, 0}, false, pf::kL565, Bytes({0x00, 0xF8})},
      {{0, 1023, 0, 0}, false, pf::kVRGB, Bytes({255, 16, 235, 16})},
      {{0, 1023, 0, 0}, false, pf::k16, Bytes({0x03, 0xE0})},
      {{0, 1023, 0, 0}, false, pf::kL555, Bytes({0xE0, 0x03})},
      {{0, 1023, 0, 0}, false, pf::kL565, Bytes({0xE0, 0x07})},
      {{0, 0, 1023, 0}, false, pf::kVRGB, Bytes({255, 16, 16, 235})},
      {{0, 0, 1023, 0}, false, pf::k16, Bytes({0x00, 0x1F})},
      {{0, 0, 1023, 0}, false, pf::kL555, Bytes({0x1F, 0x00})},
      {{0, 0, 1023, 0}, false, pf::kL565, Bytes({0x1F, 0x00})},
      {{100, 200, 300, 0}, false, pf::kVRGB, Bytes({255, 37, 59, 80})},
      {{100, 200, 300, 0}, false, pf::k16, Bytes({0x0C, 0xC9})},
      {{100, 200, 300, 0}, false, pf::kL555, Bytes({0xC9, 0x0C})},
      {{100, 200, 300, 0}, false, pf::kL565, Bytes({0x89, 0x19})},
      {{1023, 0, 1023, 0}, false, pf::k16, Bytes({0x7C, 0x1F})},
      {{1023, 0, 1023, 0}, false, pf::kL555, Bytes({0x1F, 0x7C})},
      {{1023, 0, 1023, 0}, false, pf::kL565, Bytes({0x1F, 0xF8})},
      {{512, 512, 512, 0}, false, pf::k16, Bytes({0x42, 0x10})},
      {{512, 512, 512, 0}, false, pf::kL555, Bytes({0x10, 0x42})},
      {{512, 512, 512, 0}, false, pf::kL565, Bytes({0x10, 0x84})},
      // A 1023, R 512, G 511, B 3 of the alpha codings.
      {{512, 511, 3, 1023}, true, pf::k32, Bytes({0xFF, 0x80, 0x7F, 0x00})},
      {{512, 511, 3, 1023}, true, pf::kABGR, Bytes({0xFF, 0x00, 0x7F, 0x80})},
      {{512, 511, 3, 1023}, true, pf::kRGBA, Bytes({0x80, 0x7F, 0x00, 0xFF})},
      {{512, 511, 3, 1023}, true, pf::kBGRA, Bytes({0x00, 0x7F, 0x80, 0xFF})},
      {{512, 511, 3, 1023}, true, pf::k24, Bytes({0x80, 0x7F, 0x00})},
      {{512, 511, 3, 1023}, true, pf::k24BG, Bytes({0x00, 0x7F, 0x80})},
      // R, G, B all 31 and all 32, and R 32, G 16, B 32.
      {{31, 31, 31, 700}, true, pf::k16, Bytes({0x00, 0x00})},
      {{31, 31, 31, 700}, true, pf::kL555, Bytes({0x00, 0x00})},
      {{31, 31, 31, 700}, true, pf::kL565, Bytes({0x20, 0x00})},
      {{32, 32, 32, 5}, true, pf::k16, Bytes({0x04, 0x21})},
      {{32, 32, 32, 5}, true, pf::kL555, Bytes({0x21, 0x04})},
      {{32, 32, 32, 5}, true, pf::kL565, Bytes({0x41, 0x08})},
      {{32, 16, 32, 1023}, true, pf::k16, Bytes({0x04, 0x01})},
      {{32, 16, 32, 1023}, true, pf::kL555, Bytes({0x01, 0x04})},
      {{32, 16, 32, 1023}, true, pf::kL565, Bytes({0x21, 0x08})},
      {{1023, 1023, 1023, 0}, true, pf::k16, Bytes({0x7F, 0xFF})},
      {{1023, 1023, 1023, 0}, true, pf::kL555, Bytes({0xFF, 0x7F})},
      {{1023, 1023, 1023, 0}, true, pf::kL565, Bytes({0xFF, 0xFF})},
      // "VRGB" with coded alpha: A >> 2; A 1023, R 1023, G 512, B 0 and A
      // 1023, R 0, G 0, B 1023 into the byte layouts.
      {{1023, 1023, 1023, 1023}, true, pf::kVRGB, Bytes({0xFF, 0xEB, 0xEB, 0xEB})},
      {{0, 0, 0, 0}, true, pf::kVRGB, Bytes({0x00, 0x10, 0x10, 0x10})},
      {{512, 512, 512, 4}, true, pf::kVRGB, Bytes({1, 126, 126, 126})},
      {{512, 512, 512, 3}, true, pf::kVRGB, Bytes({0, 126, 126, 126})},
      {{1023, 512, 0, 1023}, true, pf::k24, Bytes({255, 128, 0})},
      {{1023, 512, 0, 1023}, true, pf::k24BG, Bytes({0, 128, 255})},
      {{1023, 512, 0, 1023}, true, pf::kVRGB, Bytes({255, 235, 126, 16})},
      {{0, 0, 1023, 1023}, true, pf::k24, Bytes({0, 0, 255})},
      {{0, 0, 1023, 1023}, true, pf::k24BG, Bytes({255, 0, 0})},
      {{0, 0, 1023, 1023}, true, pf::kVRGB, Bytes({255, 16, 16, 235})},
      {{514, 3, 1020, 1023}, true, pf::k32, Bytes({255, 128, 0, 255})},
      {{514, 3, 1020, 1023}, true, pf::kABGR, Bytes({255, 255, 0, 128})},
      {{514, 3, 1020, 1023}, true, pf::kRGBA, Bytes({128, 0, 255, 255})},
      {{514, 3, 1020, 1023}, true, pf::kBGRA, Bytes({255, 0, 128, 255})},
  };
  for (const Case& k : cases) {
    ExpectPixel(k.p, k.alpha, k.format, k.want);
    if (HasFatalFailure()) return;
  }
}

// Single samples (grey pixels): into the bytes of 24 the top 8 bits; into
// "VRGB" by the multiply and shift, which is below the rounded quotient at
// 675 and 1016; into the 5-bit fields of "L555" and the 6-bit green of
// "L565" the top bits.
TEST(Rgb10Narrow, SingleSamples) {
  struct Case {
    uint32_t v;
    int byte, video, five, six;  // -1: not stated
  };
  const Case cases[] = {{0, 0, 16, 0, 0},        {1, 0, 16, -1, -1},      {2, 0, 16, -1, -1},
                        {3, 0, 17, -1, -1},      {15, -1, -1, 0, 0},      {16, -1, -1, 0, 1},
                        {31, -1, -1, 0, 1},      {32, -1, -1, 1, 2},      {63, -1, -1, 1, 3},
                        {64, -1, -1, 2, 4},      {511, -1, 125, -1, -1},  {512, 128, 126, -1, -1},
                        {513, 128, -1, -1, -1},  {515, 128, -1, -1, -1},  {675, -1, 160, -1, -1},
                        {1016, -1, 233, -1, -1}, {1019, 254, -1, -1, -1}, {1020, 255, 234, -1, -1},
                        {1021, 255, 235, -1, -1}, {1022, 255, 235, -1, -1}, {1023, 255, 235, 31, 63}};
  for (const Case& k : cases) {
    const Pixel p{k.v, k.v, k.v, 0};
    const std::vector<uint8_t> frame = OnePixelFrame(cf::kRGB10bfi, p, true);
    const std::string label = "sample " + std::to_string(k.v);
    if (k.byte >= 0) {
      EXPECT_EQ(DecodeBy(*NarrowDecoder(cf::kRGB10bfi, pf::k24), frame, 1, 1).bytes, Bytes({k.byte, k.byte, k.byte}))
          << label;
    }
    if (k.video >= 0) {
      EXPECT_EQ(DecodeBy(*NarrowDecoder(cf::kRGB10bfi, pf::kVRGB), frame, 1, 1).bytes,
                Bytes({255, k.video, k.video, k.video}))
          << label;
    }
    if (k.five >= 0) {
      const std::vector<uint8_t> w = DecodeBy(*NarrowDecoder(cf::kRGB10bfi, pf::kL555), frame, 1, 1).bytes;
      const int word = w[0] | w[1] << 8;
      EXPECT_EQ(word, k.five << 10 | k.five << 5 | k.five) << label;
      const std::vector<uint8_t> g = DecodeBy(*NarrowDecoder(cf::kRGB10bfi, pf::kL565), frame, 1, 1).bytes;
      EXPECT_EQ(((g[0] | g[1] << 8) >> 5) & 63, k.six) << label;
    }
  }
}

// A coding without alpha writes 255 into the alpha byte for an alphaFill
// whose low byte is not 0, else 0, in both scans.
TEST(Rgb10Narrow, AlphaFill) {
  struct Case {
    PixelFormat format;
    size_t at;  // the alpha byte
  };
  const Case cases[] = {{pf::k32, 0}, {pf::kABGR, 0}, {pf::kRGBA, 3}, {pf::kBGRA, 3}, {pf::kVRGB, 0}};
  const Pixel p{100, 200, 300, 0};
  for (const Case& k : cases) {
    for (const int32_t fill : {1, 255, 0x201, -1, 0, 256, 0x300}) {
      for (const CodingFormat coding : {cf::kRGB10bfi, cf::kRGB10bfp}) {
        const vorel::test::Routine* r = NarrowDecoder(coding, k.format);
        if (r == nullptr) continue;
        const Decoded w = DecodeBy(*r, OnePixelFrame(coding, p, false), 1, 1, fill);
        ASSERT_EQ(w.status, 0);
        EXPECT_EQ(w.bytes[k.at], (fill & 0xFF) != 0 ? 255 : 0) << FormatText(k.format) << " alphaFill " << fill;
      }
    }
  }
}

// Rows after the first predict from the 10-bit samples, not from what the
// layout keeps: (1023, 1023, 1023, 1023) then R's residual 1 gives 0 (1023
// + 1 wraps), not 255; 1021 then residuals 0 gives 1021 ("VRGB" 235, not
// the 234 of 1020); a row of (31, 15, 31), (1023, 1023, 1023) then residuals
// 0 gives (31, 15, 31), (775, 771, 775).
TEST(Rgb10Narrow, ProgressiveRowsPredictFromTheSamples) {
  struct Case {
    const char* what;
    std::vector<Pixel> row0;                    // raw
    std::vector<std::array<uint32_t, 4>> codes;  // row 1: A, R, G - R, B - G residuals a pixel
    PixelFormat format;
    std::vector<uint8_t> want;  // row 1
  };
  const std::vector<Pixel> ones = {{1023, 1023, 1023, 1023}};
  const std::vector<Pixel> edge = {{31, 15, 31, 200}, {1023, 1023, 1023, 900}};
  const std::vector<std::array<uint32_t, 4>> plusOne = {{0, 1, 0, 0}}, zero = {{0, 0, 0, 0}},
                                              zeros = {{0, 0, 0, 0}, {0, 0, 0, 0}};
  const Case cases[] = {
      {"1023 + 1", ones, plusOne, pf::k32, Bytes({255, 0, 0, 0})},
      {"1023 + 1", ones, plusOne, pf::kABGR, Bytes({255, 0, 0, 0})},
      {"1023 + 1", ones, plusOne, pf::kRGBA, Bytes({0, 0, 0, 255})},
      {"1023 + 1", ones, plusOne, pf::kBGRA, Bytes({0, 0, 0, 255})},
      {"1023 + 1", ones, plusOne, pf::k24, Bytes({0, 0, 0})},
      {"1023 + 1", ones, plusOne, pf::kVRGB, Bytes({255, 16, 16, 16})},
      {"1021", {{1021, 1021, 1021, 1023}}, zero, pf::kVRGB, Bytes({255, 235, 235, 235})},
      {"1021", {{1021, 1021, 1021, 1023}}, zero, pf::k24BG, Bytes({255, 255, 255})},
      {"1021", {{1021, 1021, 1021, 1023}}, zero, pf::kL565, Bytes({0xFF, 0xFF})},
      {"775, 771, 775", edge, zeros, pf::k16, Bytes({0x00, 0x00, 0x63, 0x18})},
      {"775, 771, 775", edge, zeros, pf::kL555, Bytes({0x00, 0x00, 0x18, 0x63})},
      {"775, 771, 775", edge, zeros, pf::kL565, Bytes({0x00, 0x00, 0x18, 0xC6})},
  };
  for (const Case& k : cases) {
    for (const CodingFormat coding : {cf::kRGBA10bfp, cf::kRGB10bfp}) {
      const bool alpha = coding == cf::kRGBA10bfp;
      const vorel::CodeSet1024& set = vorel::kRGBA10bfpCodes;
      StreamBuilder b(128, 5, 0);
      b.Bits(1, 1);
      for (const Pixel& p : k.row0) {
        if (alpha) b.Bits(p.a, 10);
        b.Bits(p.r, 10).Bits(p.g, 10).Bits(p.b, 10);
      }
      b.Bits(0, 1);
      for (const auto& c : k.codes) {
        if (alpha) b.Code(set, kChroma, c[0]);
        b.Code(set, kLuma, c[1]).Code(set, kChroma, c[2]).Code(set, kChroma, c[3]);
      }
      std::vector<uint8_t> frame = b.Finish();
      vorel::test::PutHeader(frame.data(), coding);
      const vorel::test::Routine* r = NarrowDecoder(coding, k.format);
      if (r == nullptr) continue;
      const int32_t width = static_cast<int32_t>(k.row0.size());
      const Decoded w = DecodeBy(*r, frame, width, 2, 1);
      const std::string label = std::string(k.what) + " " + FormatText(k.format) + " " + vorel::test::CodingTag(coding);
      ASSERT_EQ(w.status, 0) << label;
      EXPECT_EQ(std::vector<uint8_t>(w.bytes.begin() + static_cast<std::ptrdiff_t>(w.bytes.size() / 2), w.bytes.end()),
                k.want)
          << label;
    }
  }
}

// Random frames of every coding, coded and raw rows, into rows of exactly
// the stored size (heap blocks of exactly the image, for the sanitizers),
// both stride signs, a base address off the layout's alignment (16) and a
// stride off it (17): the family decoder and the universal one give the
// routine's bytes, status and cursor, the encoder's cursor.
TEST(Rgb10Narrow, EntryPointsGiveTheRoutinesBytesStatusAndCursor) {
  std::mt19937 rng(80);
  for (uint32_t flags = 0; flags < 4; ++flags) {
    const CodingFormat coding = CodingOf(pf::kb64a, flags);
    for (const int32_t width : {1, 2, 7, 16, 33}) {
      const int32_t height = 1 + width % 3;
      const std::vector<PixelRow> rows = RandomRows(width, height, rng, false);
      const vorel::test::EntryFrame f = EncodeRows(pf::kb64a, flags, rows);
      ASSERT_EQ(f.status, 0);
      for (const PixelFormat format : kNarrowLayouts) {
        const vorel::test::Routine* r = NarrowDecoder(coding, format);
        if (r == nullptr) continue;
        const int32_t stored = static_cast<int32_t>(vorel::StoredRowBytes(format, width));
        const int32_t mask = static_cast<int32_t>(vorel::FindPixelFormat(format)->alignMask);
        struct Shape {
          int32_t stride;
          size_t offset;
        };
        for (const Shape s : {Shape{stored, 0}, Shape{-stored, 0}, Shape{stored + 1, 0}, Shape{-stored, 1}}) {
          const std::string label = std::string((*r)->name) + " width " + std::to_string(width) + " stride " +
                                    std::to_string(s.stride) + " offset " + std::to_string(s.offset);
          const CodecStatus want = (static_cast<int32_t>(s.offset) & mask) != 0   ? kVorelMisalignedBaseAddr
                                   : (std::abs(s.stride) & mask) != 0 ? kVorelMisalignedRowBytes
                                                                       : kVorelOk;
          const size_t span = static_cast<size_t>(height - 1) * static_cast<size_t>(std::abs(s.stride)) +
                              static_cast<size_t>(stored);
          std::vector<uint8_t> images[3];
          Cursor ends[3];
          for (int e = 0; e < 3; ++e) {
            std::vector<uint8_t> block(s.offset + span, 0x6D);
            std::vector<uint8_t> rowBuffer(VorelRGBA10bfImageBufferSize(flags, width));
            void* base = block.data() + s.offset;
            Cursor& c = ends[e];
            c = {0, 0};
            CodecStatus got = 0;
            if (e == 0) {
              std::vector<uint8_t> coded = f.bytes;
              c = {5, 0};
              const vorel::RoutineCall call{width,    height, s.stride, base, 0, &c.wordPos, &c.bitPos, coded.data(),
                                            rowBuffer.data(), 1};
              got = (*r)->call(call);
            } else if (e == 1) {
              got = VorelRGBA10bfDecode(format, width, height, s.stride, base, 0, &c.wordPos, &c.bitPos, f.bytes.data(),
                                        0, rowBuffer.data());
            } else {
              got = VorelAnyDecode(format, width, height, s.stride, base, 0, &c.wordPos, &c.bitPos, f.bytes.data(), 0,
                                   rowBuffer.data());
            }
            EXPECT_EQ(got, want) << label << " entry " << e;
            EXPECT_EQ(c, f.end) << label << " entry " << e;
            images[e] = std::move(block);
          }
          EXPECT_EQ(images[1], images[0]) << label;
          EXPECT_EQ(images[2], images[0]) << label;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Encoders from the Y'CbCr layouts and "r4fl": worked pixels, random images
// against a reference conversion from the formulas (support/ycc_reference.h)
// read back through the decoders into "b64a", byte orders of one sample set,
// bits the encoders ignore, and the statuses with exactly sized buffers.

using Argb = std::array<int, 4>;  // A, R, G, B at 10 bits

struct YccLayout {
  PixelFormat format;
  bool alpha;  // has an alpha coding
};
const YccLayout kYccLayouts[] = {{pf::kr4fl, true}, {pf::kV416, true}, {pf::kv410, false}, {pf::kv408, true},
                                 {pf::kVUYA, true}, {pf::kr408, true}, {pf::kv216, false}, {pf::kY216, false},
                                 {pf::kv210, false}, {pf::k2vuy, false}, {pf::kyuvs, false}, {pf::kUYVY, false}};

uint32_t LE32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
int64_t LE16(const uint8_t* p) { return p[0] | p[1] << 8; }

// One 4:4:4 or float pixel as the formulas convert it: 8-bit fields on the
// 219 scale, "v410" on 876, "V416" (top 12 bits) and "r4fl" (products with
// 4095) on 3504; alpha from video range, x 4 for "r408", x 1023 for floats.
Argb RefPixel(PixelFormat f, const uint8_t* p, int32_t m) {
  using vorel::test::VideoAlphaRef;
  using vorel::test::YccToRgbRef;
  std::array<int, 3> v{};
  int a = 0;
  if (f == pf::kv410) {
    const uint32_t w = LE32(p);
    v = YccToRgbRef(10, 876, m, (w >> 12) & 1023, (w >> 2) & 1023, (w >> 22) & 1023, false);
  } else if (f == pf::kv408 || f == pf::kVUYA) {
    const bool vuya = f == pf::kVUYA;
    v = YccToRgbRef(10, 219, m, p[vuya ? 2 : 1], p[vuya ? 1 : 0], p[vuya ? 0 : 2], false);
    a = VideoAlphaRef(10, 219, p[3]);
  } else if (f == pf::kr408) {
    v = YccToRgbRef(10, 219, m, p[1], p[2], p[3], true);
    a = 4 * p[0];
  } else if (f == pf::kV416) {
    v = YccToRgbRef(10, 3504, m, LE16(p + 4) >> 4, LE16(p + 2) >> 4, LE16(p) >> 4, false);
    a = VideoAlphaRef(10, 3504, LE16(p + 6) >> 4);
  } else if (f == pf::kr4fl) {
    const auto at = [&](int k) { return vorel::test::FloatCode(std::bit_cast<float>(LE32(p + 4 * k)), 4095.0f); };
    v = YccToRgbRef(10, 3504, m, at(1), at(2), at(3), true);
    a = vorel::test::ClampTo(vorel::test::FloatCode(std::bit_cast<float>(LE32(p)), 1023.0f), 1023);
  } else {
    ADD_FAILURE() << "no reference for " << FormatText(f);
  }
  return {a, v[0], v[1], v[2]};
}

// Pair k of a 4:2:2 row at its working precision: the 8-bit layouts as
// stored, "v210" fields, "v216" >> 4 and "Y216" >> 2 clamped to 16..4079.
std::array<int64_t, 4> RefPair(PixelFormat f, const uint8_t* row, int64_t k) {
  if (f == pf::kv210) {
    const auto s = [&](int64_t i) { return static_cast<int64_t>((LE32(row + 4 * (i / 3)) >> (10 * (i % 3))) & 1023); };
    return {s(4 * k + 1), s(4 * k), s(4 * k + 3), s(4 * k + 2)};
  }
  if (f == pf::kv216 || f == pf::kY216) {
    const uint8_t* g = row + 8 * k;
    const auto c = [&](int at) { return f == pf::kv216 ? LE16(g + at) >> 4 : std::clamp<int64_t>(LE16(g + at) >> 2, 16, 4079); };
    return {c(2), c(0), c(6), c(4)};
  }
  // Bytes of Y0, Cb, Y1, Cr: "2vuy" Cb Y0 Cr Y1, "yuvs" Y0 Cb Y1 Cr,
  // "UYVY" Y0 Cr Y1 Cb.
  const uint8_t* g = row + 4 * k;
  const std::array<int, 4> at = f == pf::k2vuy ? std::array<int, 4>{1, 0, 3, 2}
                                : f == pf::kyuvs ? std::array<int, 4>{0, 1, 2, 3}
                                                 : std::array<int, 4>{0, 3, 2, 1};
  return {g[at[0]], g[at[1]], g[at[2]], g[at[3]]};
}

bool Pairs422(PixelFormat f) { return vorel::FindPixelFormat(f)->chroma == vorel::ChromaSampling::k422; }

std::vector<Argb> RefRow(PixelFormat f, const uint8_t* row, int32_t width, int32_t m) {
  std::vector<Argb> out;
  const int scale = f == pf::kv210 ? 876 : f == pf::kv216 || f == pf::kY216 ? 3504 : 219;
  for (int32_t x = 0; x < width; ++x) {
    if (!Pairs422(f)) {
      out.push_back(RefPixel(f, row + x * vorel::FindPixelFormat(f)->unitBytes, m));
      continue;
    }
    const auto ycc = vorel::test::UpSampledPixel(x, width, [&](int64_t k) { return RefPair(f, row, k); });
    const std::array<int, 3> v = vorel::test::YccToRgbRef(10, scale, m, ycc[0], ycc[1], ycc[2], false);
    out.push_back({0, v[0], v[1], v[2]});
  }
  return out;
}

// An image of exactly its rows, `phase` bytes into its allocation: the last
// row ends the allocation.
struct ExactImage {
  int32_t height, stride;
  size_t used, phase;
  std::vector<uint8_t> bytes;
  ExactImage(int32_t h, int32_t s, size_t u, size_t p = 0)
      : height(h), stride(s), used(u), phase(p),
        bytes(p + static_cast<size_t>(std::abs(s)) * static_cast<size_t>(h - 1) + u) {}
  uint8_t* base() { return bytes.data() + phase; }
  uint8_t* Row(int32_t y) {
    const size_t r = static_cast<size_t>(std::abs(stride));
    return base() + (stride >= 0 ? static_cast<size_t>(y) : static_cast<size_t>(height - 1 - y)) * r;
  }
};

// Random stored rows: bytes, or for "r4fl" floats near the sample range with
// NaN, infinities, 0.5 and products past 32 bits among them.
void FillRandom(PixelFormat f, ExactImage& image, std::mt19937& rng) {
  for (int32_t y = 0; y < image.height; ++y) {
    uint8_t* row = image.Row(y);
    for (size_t i = 0; i < image.used; ++i) row[i] = static_cast<uint8_t>(rng());
    if (f != pf::kr4fl) continue;
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 0.5f, 1e10f, -1e10f};
    std::uniform_real_distribution<float> d(-0.3f, 1.3f);
    for (size_t i = 0; i + 4 <= image.used; i += 4) {
      const float v = rng() % 16 == 0 ? specials[rng() % 6] : d(rng);
      std::memcpy(row + i, &v, 4);
    }
  }
}

// Encodes through the family's encoder from `start` into a buffer of exactly
// the words before, the header and the coding's bound.
vorel::test::EntryFrame EncodeYcc(PixelFormat f, uint32_t flags, int32_t width, int32_t height, int32_t stride,
                                  const void* base, int32_t matrix, Cursor start = {}) {
  const vorel::CodingInfo* info = vorel::FindCoding(CodingOf(f, flags));
  const uint32_t bound = VorelRGBA10bfCodingBufferSize(IndexOf(info->alpha, info->interlaced), width, height);
  return vorel::test::EncodeEntryFrame(bound, start, [&](int32_t* w, uint32_t* b, void* coded) {
    return VorelRGBA10bfEncode(f, flags, width, height, stride, base, matrix, w, b, coded);
  });
}

// A frame read back into "b64a" from `start` by the family's decoder (0) or
// the universal one (1): the pixels, top-down, and the cursor.
struct ReadBack {
  CodecStatus status;
  Cursor end;
  std::vector<std::vector<Argb>> rows;
};
ReadBack DecodeToB64a(const vorel::test::EntryFrame& e, int decoder, int32_t width, int32_t height, uint32_t flags,
                      Cursor start = {}) {
  GuardedImage out(height, 8 * width);
  std::vector<uint8_t> rowBuffer(VorelRGBA10bfImageBufferSize(flags, width));
  ReadBack r{0, start, {}};
  r.status = decoder == 0 ? VorelRGBA10bfDecode(pf::kb64a, width, height, 8 * width, out.base(), 0, &r.end.wordPos,
                                                &r.end.bitPos, e.bytes.data(), 0, rowBuffer.data())
                          : VorelAnyDecode(pf::kb64a, width, height, 8 * width, out.base(), 0, &r.end.wordPos,
                                           &r.end.bitPos, e.bytes.data(), 0, rowBuffer.data());
  for (int32_t y = 0; y < height; ++y) {
    std::vector<Argb> row;
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = out.Row(y) + 8 * x;
      const auto s = [&](int k) { return (p[2 * k] << 8 | p[2 * k + 1]) >> 6; };
      row.push_back({s(0), s(1), s(2), s(3)});
    }
    r.rows.push_back(row);
  }
  return r;
}

// The pixels one stored row codes as, alpha only when `alpha`; the frame
// through the family's decoder.
std::vector<Argb> CodedRow(PixelFormat f, bool alpha, const std::vector<uint8_t>& row, int32_t width,
                           int32_t matrix = 0) {
  ExactImage image(1, static_cast<int32_t>(row.size()), row.size());
  image.bytes = row;
  const uint32_t flags = alpha ? kKeepAlpha | kInterlaced : kInterlaced;
  const vorel::test::EntryFrame e = EncodeYcc(f, flags, width, 1, image.stride, image.bytes.data(), matrix);
  EXPECT_EQ(e.status, 0) << FormatText(f);
  ReadBack r = DecodeToB64a(e, 0, width, 1, flags);
  EXPECT_EQ(r.status, 0) << FormatText(f);
  if (!alpha) {
    for (Argb& p : r.rows[0]) p[0] = 0;
  }
  return r.rows[0];
}

std::vector<uint8_t> LE16s(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (const int x : v) {
    out.push_back(static_cast<uint8_t>(x));
    out.push_back(static_cast<uint8_t>(x >> 8));
  }
  return out;
}
std::vector<uint8_t> LE32s(std::initializer_list<uint32_t> v) {
  std::vector<uint8_t> out;
  for (const uint32_t w : v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }
  return out;
}
std::vector<uint8_t> FloatPixel(float a, float y, float cb, float cr) {
  return LE32s({std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(cb),
                std::bit_cast<uint32_t>(cr)});
}
uint32_t V410(uint32_t y, uint32_t cb, uint32_t cr) { return cr << 22 | y << 12 | cb << 2; }
// A "v210" row of pairs {y0, cb, y1, cr}, its fields in sequence Cb Y0 Cr Y1.
std::vector<uint8_t> V210Row(const std::vector<std::array<uint32_t, 4>>& pairs) {
  std::vector<uint32_t> fields;
  for (const auto& p : pairs) fields.insert(fields.end(), {p[1], p[0], p[3], p[2]});
  const size_t words = (4 * pairs.size() + 2) / 3;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < words; ++i) {
    uint32_t w = 0;
    for (size_t j = 0; j < 3 && 3 * i + j < fields.size(); ++j) w |= fields[3 * i + j] << (10 * j);
    const auto b = LE32s({w});
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

TEST(Rgb10YccSources, WorkedPixels) {
  struct Case {
    const char* what;
    PixelFormat f;
    bool alpha;
    std::vector<uint8_t> row;
    int32_t width;
    std::vector<int32_t> matrices;
    std::vector<Argb> want;
  };
  const std::vector<int32_t> all = {0, 1, 2, 3, -1}, bt601 = {0, 3, -1, 5};
  const float third = 3504.0f / 4095.0f, neutral = 2048.0f / 4095.0f;
  const std::vector<uint8_t> zero16(8, 0);
  const Case cases[] = {
      {"V416 black", pf::kV416, true, LE16s({0x8000, 0x8000, 0x1000, 0x1000}), 1, all, {{0, 0, 0, 0}}},
      {"V416 white", pf::kV416, true, LE16s({0x8000, 0x8000, 0xEB00, 0xEB00}), 1, all, {{1023, 1023, 1023, 1023}}},
      {"V416 grey", pf::kV416, false, LE16s({0x8000, 0x8000, 0x7D80, 0}), 1, all, {{0, 512, 511, 512}}},
      {"V416 all zero", pf::kV416, true, LE16s({0, 0, 0, 0}), 1, bt601, {{0, 0, 543, 0}}},
      {"V416 above white", pf::kV416, true, LE16s({0xF000, 0x8000, 0x8000, 0xEB00}), 1, bt601, {{1023, 1023, 158, 523}}},
      {"V416 above white", pf::kV416, true, LE16s({0xF000, 0x8000, 0x8000, 0xEB00}), 1, {1}, {{1023, 1023, 284, 523}}},
      {"V416 above white", pf::kV416, true, LE16s({0xF000, 0x8000, 0x8000, 0xEB00}), 1, {2}, {{1023, 1023, 280, 523}}},
      {"V416 alpha", pf::kV416, true, LE16s({0x8000, 0x8000, 0x1000, 0x8000}), 1, {0}, {{523, 0, 0, 0}}},
      {"V416 alpha", pf::kV416, true, LE16s({0x8000, 0x8000, 0x1000, 0x0FFF}), 1, {0}, {{0, 0, 0, 0}}},
      {"V416 alpha", pf::kV416, true, LE16s({0x8000, 0x8000, 0x1000, 0xFFFF}), 1, {0}, {{1023, 0, 0, 0}}},
      {"r4fl white", pf::kr4fl, true, FloatPixel(1.0f, third, neutral, neutral), 1, all, {{1023, 1023, 1023, 1023}}},
      {"r4fl above white", pf::kr4fl, false, FloatPixel(1.0f, 1.0f, neutral, neutral), 1, all, {{0, 1023, 1023, 1023}}},
      {"r4fl chroma 0.5", pf::kr4fl, false, FloatPixel(0, third, 0.5f, 0.5f), 1, all, {{0, 1023, 1023, 1022}}},
      {"r4fl chroma 0.5", pf::kr4fl, false, FloatPixel(0, 0.0f, 0.5f, 0.5f), 1, all, {{0, 0, 0, 0}}},
      {"r4fl alpha 0.5", pf::kr4fl, true, FloatPixel(0.5f, 0, neutral, neutral), 1, {0}, {{511, 0, 0, 0}}},
      {"r4fl alpha 2", pf::kr4fl, true, FloatPixel(2.0f, 0, neutral, neutral), 1, {0}, {{1023, 0, 0, 0}}},
      {"r4fl alpha -1", pf::kr4fl, true, FloatPixel(-1.0f, 0, neutral, neutral), 1, {0}, {{0, 0, 0, 0}}},
      {"r4fl alpha NaN", pf::kr4fl, true, FloatPixel(std::numeric_limits<float>::quiet_NaN(), 0, neutral, neutral), 1,
       {0}, {{0, 0, 0, 0}}},
      {"r4fl alpha inf", pf::kr4fl, true, FloatPixel(std::numeric_limits<float>::infinity(), 0, neutral, neutral), 1,
       {0}, {{1023, 0, 0, 0}}},
      {"r4fl NaN luma", pf::kr4fl, false, FloatPixel(0, std::numeric_limits<float>::quiet_NaN(), neutral, neutral), 1,
       {0}, {{0, 0, 0, 0}}},
      {"r4fl infinite luma", pf::kr4fl, false, FloatPixel(0, std::numeric_limits<float>::infinity(), neutral, neutral),
       1, {0}, {{0, 1023, 1023, 1023}}},
      {"r4fl luma past 32 bits", pf::kr4fl, false, FloatPixel(0, -1e10f, neutral, neutral), 1, {0}, {{0, 0, 0, 0}}},
      {"r4fl", pf::kr4fl, true, FloatPixel(0.25f, 0.5f, 0.25f, 0.75f), 1, bt601, {{255, 1007, 490, 79}}},
      {"r4fl", pf::kr4fl, true, FloatPixel(0.25f, 0.5f, 0.25f, 0.75f), 1, {1}, {{255, 1023, 516, 55}}},
      {"r4fl", pf::kr4fl, true, FloatPixel(0.25f, 0.5f, 0.25f, 0.75f), 1, {2}, {{255, 1023, 525, 63}}},
      {"v410 all 1023", pf::kv410, false, LE32s({0xFFFFFFFFu}), 1, bt601, {{0, 1023, 507, 1023}}},
      {"v410 all 1023", pf::kv410, false, LE32s({0xFFFFFFFFu}), 1, {1}, {{0, 1023, 738, 1023}}},
      {"v410 all 1023", pf::kv410, false, LE32s({0xFFFFFFFFu}), 1, {2}, {{0, 1023, 711, 1023}}},
      {"v410 all 0", pf::kv410, false, LE32s({0}), 1, bt601, {{0, 0, 539, 0}}},
      {"v410 all 0", pf::kv410, false, LE32s({0}), 1, {1}, {{0, 0, 307, 0}}},
      {"v410 all 0", pf::kv410, false, LE32s({3}), 1, {2}, {{0, 0, 334, 0}}},
      {"v410 black", pf::kv410, false, LE32s({V410(64, 512, 512)}), 1, all, {{0, 0, 0, 0}}},
      {"v410 white", pf::kv410, false, LE32s({V410(940, 512, 512)}), 1, all, {{0, 1023, 1023, 1023}}},
      {"v410 grey", pf::kv410, false, LE32s({V410(400, 512, 512)}), 1, all, {{0, 392, 393, 392}}},
      {"v408 grey", pf::kv408, false, {128, 100, 128, 0}, 1, all, {{0, 392, 393, 392}}},
      {"VUYA grey", pf::kVUYA, false, {128, 128, 100, 0}, 1, all, {{0, 392, 393, 392}}},
      {"r408 grey", pf::kr408, false, {0, 100, 128, 128}, 1, all, {{0, 467, 467, 467}}},
      {"v408 black", pf::kv408, true, {128, 16, 128, 235}, 1, all, {{1023, 0, 0, 0}}},
      {"VUYA white", pf::kVUYA, true, {128, 128, 235, 16}, 1, all, {{0, 1023, 1023, 1023}}},
      {"r408 white", pf::kr408, true, {255, 219, 128, 128}, 1, all, {{1020, 1023, 1023, 1023}}},
      {"v408 (81, 90, 240)", pf::kv408, false, {90, 81, 240, 0}, 1, bt601, {{0, 1023, 1, 0}}},
      {"v408 (81, 90, 240)", pf::kv408, false, {90, 81, 240, 0}, 1, {1}, {{0, 1023, 99, 0}}},
      {"v408 (81, 90, 240)", pf::kv408, false, {90, 81, 240, 0}, 1, {2}, {{0, 1023, 101, 0}}},
      {"v216 (16, 16, 16)", pf::kv216, false, LE16s({16 << 4, 16 << 4, 16 << 4, 16 << 4}), 2, bt601,
       {{0, 0, 542, 0}, {0, 0, 542, 0}}},
      {"v216 (200, 1500, 1507)", pf::kv216, false, LE16s({1500 << 4, 200 << 4, 1507 << 4, 200 << 4}), 1, bt601,
       {{0, 0, 147, 0}}},
      {"v216 (800, 3600, 400)", pf::kv216, false, LE16s({3600 << 4 | 15, 800 << 4, 400 << 4, 0}), 1, {0},
       {{0, 0, 342, 944}}},
      {"Y216 (800, 3600, 400)", pf::kY216, false, LE16s({3600 << 2 | 3, 800 << 2, 400 << 2, 0}), 1, {0},
       {{0, 0, 342, 944}}},
      {"Y216 all 0 reads 16", pf::kY216, false, zero16, 2, bt601, {{0, 0, 542, 0}, {0, 0, 542, 0}}},
      {"Y216 all 63 reads 16", pf::kY216, false, LE16s({63, 63, 63, 63}), 1, bt601, {{0, 0, 542, 0}}},
      {"v216 white", pf::kv216, false, LE16s({2048 << 4, 3760 << 4, 2048 << 4, 256 << 4}), 2, all,
       {{0, 1023, 1023, 1023}, {0, 0, 0, 0}}},
      {"v210 (200, 900, 100)", pf::kv210, false, V210Row({{200, 900, 200, 100}}), 1, {0}, {{0, 0, 342, 945}}},
      {"v210 (940, 960, 960)", pf::kv210, false, V210Row({{940, 960, 940, 960}}), 1, {0}, {{0, 1023, 486, 1023}}},
      {"v210 (0, 0, 0)", pf::kv210, false, V210Row({{0, 0, 0, 0}}), 1, bt601, {{0, 0, 539, 0}}},
      {"v210 (64, 512, 0)", pf::kv210, false, V210Row({{64, 512, 64, 0}}), 1, bt601, {{0, 0, 415, 0}}},
      {"v210 (64, 512, 1023)", pf::kv210, false, V210Row({{64, 512, 64, 1023}}), 1, bt601, {{0, 819, 0, 0}}},
      {"2vuy (128, 160, 96)", pf::k2vuy, false, {160, 128, 96, 128}, 1, bt601, {{0, 318, 578, 783}}},
      {"2vuy (128, 160, 96)", pf::k2vuy, false, {160, 128, 96, 128}, 1, {1}, {{0, 292, 565, 795}}},
      {"2vuy (128, 160, 96)", pf::k2vuy, false, {160, 128, 96, 128}, 1, {2}, {{0, 292, 559, 790}}},
      {"2vuy (100, 16, 128)", pf::k2vuy, false, {16, 100, 128, 100}, 2, bt601, {{0, 392, 561, 0}, {0, 392, 561, 0}}},
      {"2vuy (0, 0, 128)", pf::k2vuy, false, {0, 0, 128, 0}, 1, bt601, {{0, 0, 117, 0}}},
      {"2vuy greys", pf::k2vuy, false, {128, 126, 128, 100}, 2, all, {{0, 514, 514, 514}, {0, 392, 393, 392}}},
      {"yuvs clamps", pf::kyuvs, false, {255, 128, 0, 128}, 2, all, {{0, 1023, 1023, 1023}, {0, 0, 0, 0}}},
  };
  for (const Case& k : cases) {
    for (const int32_t m : k.matrices) {
      EXPECT_EQ(CodedRow(k.f, k.alpha, k.row, k.width, m), k.want) << k.what << " matrix " << m;
    }
  }
}

TEST(Rgb10YccSources, AlphaOfThe8BitLayouts) {
  struct Case {
    PixelFormat f;
    int stored, coded;
  };
  const Case cases[] = {{pf::kv408, 0, 0},      {pf::kv408, 16, 0},     {pf::kv408, 17, 5},    {pf::kv408, 126, 514},
                        {pf::kv408, 235, 1023}, {pf::kv408, 255, 1023}, {pf::kVUYA, 16, 0},    {pf::kVUYA, 17, 5},
                        {pf::kVUYA, 126, 514},  {pf::kVUYA, 235, 1023}, {pf::kr408, 0, 0},     {pf::kr408, 1, 4},
                        {pf::kr408, 128, 512},  {pf::kr408, 255, 1020}};
  for (const Case& k : cases) {
    const uint8_t a = static_cast<uint8_t>(k.stored);
    const std::vector<uint8_t> px = k.f == pf::kr408 ? std::vector<uint8_t>{a, 0, 128, 128}
                                    : k.f == pf::kv408 ? std::vector<uint8_t>{128, 16, 128, a}
                                                       : std::vector<uint8_t>{128, 128, 16, a};
    EXPECT_EQ(CodedRow(k.f, true, px, 1)[0][0], k.coded) << FormatText(k.f) << " " << k.stored;
  }
}

// Every luma code k / 4095 and alpha code k / 1023 reads back through the
// formula: grey luma steps through all of them.
TEST(Rgb10YccSources, FloatCodesReadBack) {
  std::vector<uint8_t> row;
  for (int k = 0; k < 4096; ++k) {
    const auto px = FloatPixel(static_cast<float>(k % 1024) / 1023.0f, static_cast<float>(k) / 4095.0f,
                               2048.0f / 4095.0f, 2048.0f / 4095.0f);
    row.insert(row.end(), px.begin(), px.end());
  }
  const std::vector<Argb> got = CodedRow(pf::kr4fl, true, row, 4096);
  for (int k = 0; k < 4096; ++k) {
    const std::array<int, 3> v = vorel::test::YccToRgbRef(10, 3504, 0, k, 2048, 2048, true);
    EXPECT_EQ(got[static_cast<size_t>(k)], (Argb{k % 1024, v[0], v[1], v[2]})) << k;
  }
}

// Chroma of the 4:2:2 pixels at the row's end and across "v210" groups:
// pair k's chroma {k, 0, 0, 0} marks which pair a pixel took it from.
TEST(Rgb10YccSources, FourTwoTwoChromaAtGroupEdges) {
  for (const int32_t width : {1, 2, 3, 6, 7, 8, 12, 13}) {
    std::vector<std::array<uint32_t, 4>> pairs;
    for (int32_t k = 0; k < (width + 1) / 2; ++k) {
      pairs.push_back({static_cast<uint32_t>(100 + 7 * k), static_cast<uint32_t>(300 + 40 * k),
                       static_cast<uint32_t>(900 - 5 * k), static_cast<uint32_t>(700 - 31 * k)});
    }
    const std::vector<uint8_t> row = V210Row(pairs);
    EXPECT_EQ(static_cast<int64_t>(row.size()), vorel::StoredRowBytes(pf::kv210, width)) << width;
    EXPECT_EQ(CodedRow(pf::kv210, false, row, width, 1), RefRow(pf::kv210, row.data(), width, 1)) << width;
  }
  // Cb 100 and 101 average to 101.
  const std::vector<Argb> got = CodedRow(pf::k2vuy, false, {100, 120, 150, 130, 101, 140, 150, 77}, 3);
  EXPECT_EQ(got[1], RefRow(pf::k2vuy, std::vector<uint8_t>{101, 130, 150, 130}.data(), 1, 0)[0]);
}

// Random images of every Y'CbCr layout, alpha kept or not, both scans,
// strides of both signs and the last row ending its allocation, encoded
// from a cursor inside a word: the family's and the universal decoders
// read the frame back into "b64a" as the reference converts the image, and
// end on the encoder's cursor.
TEST(Rgb10YccSources, RandomImagesDecodeToTheReference) {
  std::vector<int32_t> widths;
  for (int32_t w = 1; w <= 40; ++w) widths.push_back(w);
  widths.push_back(1920);
  std::mt19937 rng(79);
  uint32_t n = 0;
  for (const YccLayout& l : kYccLayouts) {
    for (const int32_t width : widths) {
      const int32_t height = width == 1920 ? 2 : 1 + static_cast<int32_t>(rng() % 5);
      for (uint32_t flags = 0; flags < 4; ++flags, ++n) {
        if (width > 13 && width < 40 && (width + flags) % 3 != 0) continue;  // a third of the middle widths
        const bool alpha = l.alpha && (flags & kKeepAlpha) != 0;
        const int32_t matrix = static_cast<int32_t>(n % 5) - 1;
        const size_t used = static_cast<size_t>(vorel::StoredRowBytes(l.format, width));
        const int32_t stride = (n % 2 ? 1 : -1) * static_cast<int32_t>(used + 4 * (n / 2 % 2));
        ExactImage image(height, stride, used);
        FillRandom(l.format, image, rng);
        const Cursor start{1, 19};
        const uint8_t* base = image.bytes.data();
        const vorel::test::EntryFrame e = EncodeYcc(l.format, flags, width, height, stride, base, matrix, start);
        const std::string label = FormatText(l.format) + " " + std::to_string(width) + "x" + std::to_string(height) +
                                  " flags " + std::to_string(flags) + " stride " + std::to_string(stride);
        ASSERT_EQ(e.status, used % 4 == 0 && stride % 4 == 0 ? kVorelOk : kVorelMisalignedRowBytes) << label;
        EXPECT_TRUE(e.guards) << label;
        for (int d = 0; d < 2; ++d) {
          const ReadBack r = DecodeToB64a(e, d, width, height, flags, start);
          ASSERT_EQ(r.status, 0) << label << " decoder " << d;
          EXPECT_EQ(r.end, e.end) << label << " decoder " << d;
          for (int32_t y = 0; y < height; ++y) {
            std::vector<Argb> want = RefRow(l.format, image.Row(y), width, matrix);
            std::vector<Argb> got = r.rows[static_cast<size_t>(y)];
            for (size_t x = 0; x < want.size(); ++x) {
              if (!alpha) want[x][0] = got[x][0] = 0;
            }
            ASSERT_EQ(got, want) << label << " decoder " << d << " row " << y;
          }
        }
      }
    }
  }
}

// Byte orders of one sample set give one frame ("v408" and "VUYA", alpha
// kept or not; "2vuy", "yuvs" and "UYVY"); bits outside the fields, the
// alpha of a source coded without it and the odd width's last luma change
// nothing.
TEST(Rgb10YccSources, OneFramePerSampleSet) {
  const int32_t width = 9, height = 3;
  std::mt19937 rng(791);
  const auto frame = [&](PixelFormat f, uint32_t flags, const std::vector<uint8_t>& packed) {
    const size_t used = static_cast<size_t>(vorel::StoredRowBytes(f, width));
    ExactImage image(height, static_cast<int32_t>(used), used);
    image.bytes = packed;
    return EncodeYcc(f, flags, width, height, image.stride, image.bytes.data(), 2);
  };
  // Samples of one pixel or pair, placed by the catalogue.
  const auto place = [&](PixelFormat f, const std::vector<std::array<uint8_t, 5>>& units) {
    const vorel::PixelFormatInfo& info = *vorel::FindPixelFormat(f);
    std::vector<uint8_t> v(units.size() * static_cast<size_t>(info.unitBytes));
    for (size_t i = 0; i < units.size(); ++i) {
      uint8_t* g = v.data() + i * static_cast<size_t>(info.unitBytes);
      g[info.places.y] = units[i][0];
      g[info.places.cb] = units[i][1];
      g[info.places.cr] = units[i][2];
      if (info.unit == vorel::PixelUnit::kPair) g[info.places.y1] = units[i][3];
      if (info.unit != vorel::PixelUnit::kPair) g[info.places.a] = units[i][4];
    }
    return v;
  };
  std::vector<std::array<uint8_t, 5>> units(static_cast<size_t>(width * height));
  for (auto& u : units) {
    for (uint8_t& b : u) b = static_cast<uint8_t>(rng());
  }
  for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
    EXPECT_EQ(frame(pf::kv408, flags, place(pf::kv408, units)).bytes,
              frame(pf::kVUYA, flags, place(pf::kVUYA, units)).bytes)
        << flags;
  }
  std::vector<std::array<uint8_t, 5>> pairs(units.begin(), units.begin() + 5 * height);
  for (const uint32_t flags : {0u, 2u}) {
    const std::vector<uint8_t> a = frame(pf::k2vuy, flags, place(pf::k2vuy, pairs)).bytes;
    EXPECT_EQ(frame(pf::kyuvs, flags, place(pf::kyuvs, pairs)).bytes, a) << flags;
    EXPECT_EQ(frame(pf::kUYVY, flags, place(pf::kUYVY, pairs)).bytes, a) << flags;
  }
  // (byte, mask) of each unit that may change, for the codings without
  // alpha ("v210" per word: bits 30 and 31; the odd width's last Y1).
  struct Ignored {
    PixelFormat f;
    std::vector<std::pair<int, uint8_t>> bits;
  };
  const Ignored ignored[] = {
      {pf::kv410, {{0, 0x03}}},
      {pf::kV416, {{0, 0x0F}, {2, 0x0F}, {4, 0x0F}, {6, 0xFF}, {7, 0xFF}}},
      {pf::kv408, {{3, 0xFF}}},
      {pf::kVUYA, {{3, 0xFF}}},
      {pf::kr408, {{0, 0xFF}}},
      {pf::kr4fl, {{0, 0xFF}, {1, 0xFF}, {2, 0xFF}, {3, 0xFF}}},
      {pf::kv216, {{0, 0x0F}, {2, 0x0F}, {4, 0x0F}, {6, 0x0F}}},
      {pf::kY216, {{0, 0x03}, {2, 0x03}, {4, 0x03}, {6, 0x03}}},
      {pf::kv210, {{3, 0xC0}}},
  };
  for (const Ignored& k : ignored) {
    const size_t used = static_cast<size_t>(vorel::StoredRowBytes(k.f, width));
    ExactImage image(height, static_cast<int32_t>(used), used);
    FillRandom(k.f, image, rng);
    std::vector<uint8_t> other = image.bytes;
    const size_t unit = k.f == pf::kv210 ? 4 : static_cast<size_t>(vorel::FindPixelFormat(k.f)->unitBytes);
    for (size_t i = 0; i + unit <= other.size(); i += unit) {
      for (const auto& [b, mask] : k.bits) other[i + static_cast<size_t>(b)] ^= static_cast<uint8_t>(rng() & mask);
    }
    for (const uint32_t flags : {0u, 2u}) {
      EXPECT_EQ(frame(k.f, flags, image.bytes).bytes, frame(k.f, flags, other).bytes) << FormatText(k.f);
    }
  }
  // The odd width's last luma: Y1 of the last pair of every row, at its
  // bytes from the pair's start.
  const std::pair<PixelFormat, std::vector<int>> lastLuma[] = {
      {pf::k2vuy, {3}}, {pf::kyuvs, {2}}, {pf::kUYVY, {2}}, {pf::kv216, {6, 7}}, {pf::kY216, {6, 7}}};
  for (const auto& [f, at] : lastLuma) {
    const size_t used = static_cast<size_t>(vorel::StoredRowBytes(f, width));
    const size_t pair = static_cast<size_t>(vorel::FindPixelFormat(f)->unitBytes);
    ExactImage image(height, static_cast<int32_t>(used), used);
    FillRandom(f, image, rng);
    std::vector<uint8_t> other = image.bytes;
    for (int32_t y = 0; y < height; ++y) {
      for (const int b : at) other[static_cast<size_t>(y) * used + used - pair + static_cast<size_t>(b)] ^= 0x5A;
    }
    EXPECT_EQ(frame(f, 2, image.bytes).bytes, frame(f, 2, other).bytes) << FormatText(f);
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

// ---------------------------------------------------------------------------
// The encoders' readers that convert eight pixels at a time (the 4:2:2
// layouts; "v410", "v408", "VUYA" and "r408" under a coding without alpha):
// every run of a row, from any pixel (odd ones too, which the encoders' runs
// of 256 never start on), gives the samples of the readers' pixel-at-a-time
// forms, on random rows of exactly their bytes (sanitizer builds see every
// byte read past them) under every matrix.

template <PixelFormat F>
void EightPixelReaderGivesThePixelSamples() {
  using Unit = vorel::rgb10::RGBi::Unit;
  constexpr bool kPairs = vorel::kFormatInfo<F>.unit != vorel::PixelUnit::kPixel;
  using Source = std::conditional_t<kPairs, vorel::rgbio::Pairs422Source<Unit, F>,
                                    vorel::rgbio::PixelsSource<Unit, vorel::rgbio::YccFieldsPixel<Unit, F>>>;
  if constexpr (kPairs) {
    static_assert(Source::kWords);
  } else {
    static_assert(Source::kEight);
  }
  std::mt19937 rng(F);
  for (int32_t matrix = 0; matrix < 3; ++matrix) {
    for (const int32_t width : {1, 2, 3, 7, 8, 9, 15, 16, 17, 23, 24, 25, 33, 40, 300, 517}) {
      vorel::RoutineCall c{};
      c.width = width;
      c.ycbcrMatrix = matrix;
      const Source source(c);
      std::vector<uint8_t> row(static_cast<size_t>(vorel::StoredRowBytes(F, width)));
      for (uint8_t& b : row) b = static_cast<uint8_t>(rng());
      const auto read = [&](int64_t k0, int n, bool eight) {
        std::vector<uint16_t> out(3 * static_cast<size_t>(n));
        if (eight) {
          source.Read(row.data(), k0, n, out.data());
        } else if constexpr (kPairs) {
          source.ReadPixels(row.data(), k0, n, out.data());
        } else {
          for (int k = 0; k < n; ++k) source.Read(row.data(), k0 + k, 1, out.data() + 3 * k);
        }
        return out;
      };
      const std::vector<uint16_t> whole = read(0, width, false);
      for (int32_t k0 = 0; k0 < width; k0 += width > 40 ? 37 : 1) {
        for (int32_t n = 1; k0 + n <= width; n += width > 40 ? 29 : 1) {
          const std::vector<uint16_t> got = read(k0, n, true);
          ASSERT_TRUE(std::equal(got.begin(), got.end(), whole.begin() + 3 * k0))
              << FormatText(F) << " matrix " << matrix << " width " << width << " pixels " << k0 << " + " << n;
        }
      }
    }
  }
}

TEST(Rgb10YccSources, EightPixelReadersGiveThePixelSamples) {
  EightPixelReaderGivesThePixelSamples<pf::kv210>();
  EightPixelReaderGivesThePixelSamples<pf::kv216>();
  EightPixelReaderGivesThePixelSamples<pf::kY216>();
  EightPixelReaderGivesThePixelSamples<pf::k2vuy>();
  EightPixelReaderGivesThePixelSamples<pf::kyuvs>();
  EightPixelReaderGivesThePixelSamples<pf::kUYVY>();
  EightPixelReaderGivesThePixelSamples<pf::kv410>();
  EightPixelReaderGivesThePixelSamples<pf::kv408>();
  EightPixelReaderGivesThePixelSamples<pf::kVUYA>();
  EightPixelReaderGivesThePixelSamples<pf::kr408>();
}

}  // namespace
