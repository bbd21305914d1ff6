// Encoders of the 8- and 10-bit 4:2:2 codings from the converted layouts:
// the 8-bit readers' samples (worked conversions, mappings, reductions,
// clamps, chroma filter, odd widths; the 10-bit ones are worked in
// test_ycc422_10.cpp), the named routines of both family tables, frames that
// decode to the 8-bit readers' samples and equal the native encoder's frame
// on those samples, 10-bit frames that equal the "V416" encoder's frame on
// the pixels converted here from the codings' formulas, layouts that must
// give identical frames, the alpha the routines without alpha ignore, and
// the 10-bit encoders' row 0 before a row that would wrap the address space
// against the "V416" encoder's. The tests over both families take their rows
// from kFamilies; the faults and warnings every routine shares are in
// test_routine_tables.cpp.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/codec.h"
#include "families/ycbcr10_422/routines.h"
#include "families/ycbcr10_422/rows.h"
#include "families/ycbcr10_422/sources.h"
#include "tables/code_sets.h"
#include "families/ycbcr8_422/routines.h"
#include "families/ycbcr8_422/sources.h"
#include "support/buffers.h"
#include "support/code_words.h"
#include "support/routines.h"

using vorel::Fcc;
namespace cf = vorel::cf;

namespace {

using namespace vorel;
using namespace vorel::ycc422_8;
using test::FormatText;

// Pair samples as Y0, Cb, Y1, Cr, A0, A1.
using Six = std::array<int, 6>;
// A reader's samples of one pair, in its coding's slot order.
template <class Src, class Sample>
Six S(const Sample* p) {
  if constexpr (Src::kAlpha) {
    return {p[1], p[2], p[4], p[5], p[0], p[3]};
  } else {
    return {p[0], p[1], p[2], p[3], 0, 0};
  }
}
template <class Src>
constexpr int kSlotsOf = Src::kAlpha ? 6 : 4;
int PairsOf(int width) { return (width + 1) / 2; }
Six Plain(int y0, int cb, int y1, int cr) { return {y0, cb, y1, cr, 0, 0}; }
// In the alpha codings' order A0, Y0, Cb, A1, Y1, Cr.
Six Alpha(int a0, int y0, int cb, int a1, int y1, int cr) { return {y0, cb, y1, cr, a0, a1}; }
Six NoAlpha(Six s) { return {s[0], s[1], s[2], s[3], 0, 0}; }

// ---------------------------------------------------------------------------
// Readers.

using ReadFn = std::vector<Six> (*)(const uint8_t* row, int width, int matrix);

template <class Src>
std::vector<Six> ReadRow(const uint8_t* row, int width, int matrix) {
  RoutineCall c{};
  c.width = width;
  c.ycbcrMatrix = matrix;
  const Src src(c);
  const int n = PairsOf(width);
  constexpr int K = kSlotsOf<Src>;
  std::vector<typename Src::Sample> pairs(static_cast<size_t>(n * K));
  src.Read(row, 0, n, pairs.data());
  std::vector<Six> out;
  for (int k = 0; k < n; ++k) out.push_back(S<Src>(pairs.data() + K * k));
  return out;
}

// The same row read in pieces, starting anywhere.
template <class Src>
std::vector<Six> ReadRowInPieces(const uint8_t* row, int width, int matrix, int a, int b) {
  RoutineCall c{};
  c.width = width;
  c.ycbcrMatrix = matrix;
  const Src src(c);
  const int n = PairsOf(width);
  constexpr int K = kSlotsOf<Src>;
  std::vector<typename Src::Sample> pairs(static_cast<size_t>(n * K));
  src.Read(row, b, n - b, pairs.data() + K * b);
  src.Read(row, 0, a, pairs.data());
  src.Read(row, a, b - a, pairs.data() + K * a);
  std::vector<Six> out;
  for (int k = 0; k < n; ++k) out.push_back(S<Src>(pairs.data() + K * k));
  return out;
}

// 8-bit R'G'B' layouts: bytes per pixel, positions of R, G, B, A (-1: none).
struct Rgb8Layout {
  PixelFormat format;
  ReadFn read;  // reader of the routine without alpha
  ReadFn readAlpha;
  int bytes, r, g, b, a;
};
const Rgb8Layout kRgb8Layouts[] = {
    {32, ReadRow<SrcARGB<false>>, ReadRow<SrcARGB<true>>, 4, 1, 2, 3, 0},
    {Fcc("ABGR"), ReadRow<SrcABGR<false>>, ReadRow<SrcABGR<true>>, 4, 3, 2, 1, 0},
    {Fcc("RGBA"), ReadRow<SrcRGBA<false>>, ReadRow<SrcRGBA<true>>, 4, 0, 1, 2, 3},
    {Fcc("BGRA"), ReadRow<SrcBGRA<false>>, ReadRow<SrcBGRA<true>>, 4, 2, 1, 0, 3},
    {24, ReadRow<SrcRGB24>, nullptr, 3, 0, 1, 2, -1},
    {Fcc("24BG"), ReadRow<SrcBGR24>, nullptr, 3, 2, 1, 0, -1},
};
const Rgb8Layout kVrgbLayout = {Fcc("VRGB"), ReadRow<SrcVRGB<false>>, ReadRow<SrcVRGB<true>>, 4, 1, 2, 3, 0};

// Pixels as A, R, G, B levels.
struct Argb {
  int a, r, g, b;
};

std::vector<uint8_t> Rgb8Row(const Rgb8Layout& l, const std::vector<Argb>& px) {
  std::vector<uint8_t> row(px.size() * static_cast<size_t>(l.bytes));
  for (size_t i = 0; i < px.size(); ++i) {
    uint8_t* p = &row[i * static_cast<size_t>(l.bytes)];
    p[l.r] = static_cast<uint8_t>(px[i].r);
    p[l.g] = static_cast<uint8_t>(px[i].g);
    p[l.b] = static_cast<uint8_t>(px[i].b);
    if (l.a >= 0) p[l.a] = static_cast<uint8_t>(px[i].a);
  }
  return row;
}

// 16-bit layouts: byte offsets of R, G, B, A.
struct Rgb16Layout {
  PixelFormat format;
  ReadFn read, readAlpha;
  bool bigEndian;
  int r, g, b, a;
};
const Rgb16Layout kRgb16Layouts[] = {
    {Fcc("b64a"), ReadRow<Srcb64a<false>>, ReadRow<Srcb64a<true>>, true, 2, 4, 6, 0},
    {Fcc("L64A"), ReadRow<SrcL64A<false>>, ReadRow<SrcL64A<true>>, false, 2, 4, 6, 0},
    {Fcc("A46L"), ReadRow<SrcA46L<false>>, ReadRow<SrcA46L<true>>, false, 4, 2, 0, 6},
};

std::vector<uint8_t> Rgb16Row(const Rgb16Layout& l, const std::vector<Argb>& px) {
  std::vector<uint8_t> row(px.size() * 8);
  for (size_t i = 0; i < px.size(); ++i) {
    uint8_t* p = &row[i * 8];
    const auto put = [&](int pos, int v) {
      if (l.bigEndian) {
        pix::StoreBE16(p + pos, static_cast<uint16_t>(v));
      } else {
        pix::StoreLE16(p + pos, static_cast<uint16_t>(v));
      }
    };
    put(l.r, px[i].r);
    put(l.g, px[i].g);
    put(l.b, px[i].b);
    put(l.a, px[i].a);
  }
  return row;
}

// Packed 10-bit layouts: bit offsets of R, G, B in the big-endian word and
// the two bits no field uses.
struct Rgb10Layout {
  PixelFormat format;
  ReadFn read;
  bool video;
  int r, g, b;
  uint32_t unused;
};
const Rgb10Layout kRgb10Layouts[] = {
    {Fcc("F10k"), ReadRow<SrcF10k>, false, 22, 12, 2, 0x3u},
    {Fcc("F210"), ReadRow<SrcF210>, false, 20, 10, 0, 0xC0000000u},
    {Fcc("S10k"), ReadRow<SrcS10k>, true, 22, 12, 2, 0x3u},
    {Fcc("S210"), ReadRow<SrcS210>, true, 20, 10, 0, 0xC0000000u},
};

std::vector<uint8_t> Rgb10Row(const Rgb10Layout& l, const std::vector<Argb>& px, uint32_t unusedBits = 0) {
  std::vector<uint8_t> row(px.size() * 4);
  for (size_t i = 0; i < px.size(); ++i) {
    const uint32_t w = (static_cast<uint32_t>(px[i].r) << l.r) | (static_cast<uint32_t>(px[i].g) << l.g) |
                       (static_cast<uint32_t>(px[i].b) << l.b) | (unusedBits & l.unused);
    pix::StoreBE32(&row[i * 4], w);
  }
  return row;
}

// One pixel's pair (width 1): Y1 = Y0, A1 = A0, the pixel's own chroma.
Six One(int y, int cb, int cr, int a = 0) { return {y, cb, y, cr, a, a}; }

TEST(Ycc422SourcesRgb8, WorkedThreePixelRowUnderEachMatrix) {
  const std::vector<Argb> px = {{255, 255, 0, 0}, {128, 0, 255, 0}, {0, 0, 0, 255}};
  const std::vector<Argb> video = {{255, 235, 16, 16}, {128, 16, 235, 16}, {0, 16, 16, 235}};
  const std::vector<Six> expected[3] = {
      {Alpha(235, 81, 82, 126, 146, 188), Alpha(16, 40, 193, 16, 40, 92)},
      {Alpha(235, 62, 88, 126, 174, 187), Alpha(16, 31, 190, 16, 31, 95)},
      {Alpha(235, 62, 87, 126, 170, 187), Alpha(16, 35, 191, 16, 35, 94)},
  };
  for (int m = 0; m < 3; ++m) {
    const std::vector<Six> plain = {NoAlpha(expected[m][0]), NoAlpha(expected[m][1])};
    for (const Rgb8Layout& l : kRgb8Layouts) {
      const std::vector<uint8_t> row = Rgb8Row(l, px);
      EXPECT_EQ(l.read(row.data(), 3, m), plain) << FormatText(l.format) << " matrix " << m;
      if (l.readAlpha) {
        EXPECT_EQ(l.readAlpha(row.data(), 3, m), expected[m]) << FormatText(l.format) << " matrix " << m;
      }
    }
    const std::vector<uint8_t> row = Rgb8Row(kVrgbLayout, video);
    EXPECT_EQ(kVrgbLayout.read(row.data(), 3, m), plain) << "VRGB matrix " << m;
    EXPECT_EQ(kVrgbLayout.readAlpha(row.data(), 3, m), expected[m]) << "VRGB matrix " << m;
  }
}

// Colours at the corners of the cube, one pixel wide, as Y', Cb, Cr.
struct Corner {
  int matrix;
  int r, g, b;  // 0 or 1
  int y, cb, cr;
};
const Corner kCorners[] = {
    {0, 0, 0, 0, 16, 128, 128},
    {1, 0, 0, 0, 16, 128, 128},
    {2, 0, 0, 0, 16, 128, 128},
    {0, 1, 1, 1, 235, 128, 128},
    {1, 1, 1, 1, 235, 128, 128},
    {2, 1, 1, 1, 235, 128, 128},
    {0, 1, 0, 0, 81, 91, 240},
    {0, 0, 1, 0, 146, 53, 33},
    {0, 0, 0, 1, 40, 240, 111},
    {0, 1, 1, 0, 211, 16, 145},
    {0, 0, 1, 1, 170, 165, 16},
    {0, 1, 0, 1, 105, 203, 223},
    {1, 1, 0, 0, 62, 103, 240},
    {1, 0, 1, 0, 174, 41, 26},
    {1, 0, 0, 1, 31, 240, 118},
    {2, 1, 0, 0, 62, 102, 240},
    {2, 0, 1, 0, 170, 42, 28},
    {2, 0, 0, 1, 35, 240, 116},
    // Every matrix number but 1 and 2 is BT.601.
    {3, 1, 0, 0, 81, 91, 240},
    {4, 1, 0, 0, 81, 91, 240},
    {-1, 1, 0, 0, 81, 91, 240},
};

TEST(Ycc422SourcesRgb, CornersInEveryLayoutAndMatrix) {
  for (const Corner& c : kCorners) {
    const Six want = One(c.y, c.cb, c.cr);
    const auto lv = [&](int bit, int lo, int hi) { return bit ? hi : lo; };
    for (const Rgb8Layout& l : kRgb8Layouts) {
      const std::vector<uint8_t> row = Rgb8Row(l, {{255, lv(c.r, 0, 255), lv(c.g, 0, 255), lv(c.b, 0, 255)}});
      EXPECT_EQ(l.read(row.data(), 1, c.matrix)[0], want) << FormatText(l.format);
    }
    const std::vector<uint8_t> vrow = Rgb8Row(kVrgbLayout, {{0, lv(c.r, 16, 235), lv(c.g, 16, 235), lv(c.b, 16, 235)}});
    EXPECT_EQ(kVrgbLayout.read(vrow.data(), 1, c.matrix)[0], want) << "VRGB";
    for (const Rgb16Layout& l : kRgb16Layouts) {
      const std::vector<uint8_t> row =
          Rgb16Row(l, {{0xFFFF, lv(c.r, 0, 0xFFFF), lv(c.g, 0, 0xFFFF), lv(c.b, 0, 0xFFFF)}});
      EXPECT_EQ(l.read(row.data(), 1, c.matrix)[0], want) << FormatText(l.format);
    }
    for (const Rgb10Layout& l : kRgb10Layouts) {
      const int lo = l.video ? 64 : 0, hi = l.video ? 940 : 1023;
      const std::vector<uint8_t> row = Rgb10Row(l, {{0, lv(c.r, lo, hi), lv(c.g, lo, hi), lv(c.b, lo, hi)}});
      EXPECT_EQ(l.read(row.data(), 1, c.matrix)[0], want) << FormatText(l.format);
    }
  }
}

TEST(Ycc422SourcesRgb8, GreysPixelsAndAlpha) {
  const Rgb8Layout& argb = kRgb8Layouts[0];
  // Every grey has neutral chroma; "VRGB" keeps its code as Y'.
  for (int v = 0; v < 256; ++v) {
    const std::vector<uint8_t> row = Rgb8Row(argb, {{0, v, v, v}});
    const Six s = argb.read(row.data(), 1, v % 3)[0];
    EXPECT_EQ(s[1], 128) << v;
    EXPECT_EQ(s[3], 128) << v;
    const std::vector<uint8_t> vrow = Rgb8Row(kVrgbLayout, {{0, v, v, v}});
    EXPECT_EQ(kVrgbLayout.read(vrow.data(), 1, v % 3)[0], One(v, 128, 128)) << v;
  }
  const struct {
    Argb px;
    Six want;
  } cases[] = {
      {{0, 1, 1, 1}, One(17, 128, 128)},
      {{0, 2, 2, 2}, One(18, 128, 128)},
      {{0, 200, 10, 30}, One(75, 109, 210)},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> row = Rgb8Row(argb, {c.px});
    EXPECT_EQ(argb.read(row.data(), 1, 0)[0], c.want);
  }
  // Full-range alpha onto 16..235, in every four-byte layout, "VRGB" too.
  const int alpha[][2] = {{0, 16}, {1, 17}, {127, 125}, {128, 126}, {254, 234}, {255, 235}};
  for (const auto& a : alpha) {
    for (const Rgb8Layout* l : {&kRgb8Layouts[0], &kRgb8Layouts[1], &kRgb8Layouts[2], &kRgb8Layouts[3], &kVrgbLayout}) {
      const std::vector<uint8_t> row = Rgb8Row(*l, {{a[0], 16, 16, 16}});
      EXPECT_EQ(l->readAlpha(row.data(), 1, 0)[0][4], a[1]) << FormatText(l->format) << " alpha " << a[0];
      EXPECT_EQ(l->readAlpha(row.data(), 1, 0)[0][5], a[1]);
    }
  }
}

TEST(Ycc422SourcesRgb16, WorkedPixelAndLevels) {
  // A 0x4321, R 0x1234, G 0xABCD, B 0x7F80 under BT.601.
  const std::vector<uint8_t> bytes[3] = {{0x43, 0x21, 0x12, 0x34, 0xAB, 0xCD, 0x7F, 0x80},
                                         {0x21, 0x43, 0x34, 0x12, 0xCD, 0xAB, 0x80, 0x7F},
                                         {0x80, 0x7F, 0xCD, 0xAB, 0x34, 0x12, 0x21, 0x43}};
  for (int i = 0; i < 3; ++i) {
    const Rgb16Layout& l = kRgb16Layouts[i];
    EXPECT_EQ(l.readAlpha(bytes[i].data(), 1, 0)[0], One(120, 131, 63, 73)) << FormatText(l.format);
    EXPECT_EQ(Rgb16Row(l, {{0x4321, 0x1234, 0xABCD, 0x7F80}}), bytes[i]);
  }
  const struct {
    int level;
    Six want;
  } greys[] = {
      {0xFFFF, One(235, 128, 128, 235)}, {0, One(16, 128, 128, 16)},      {0x8000, One(126, 128, 128, 126)},
      {0x0080, One(16, 128, 128, 16)},   {0x0100, One(17, 128, 128, 17)}, {0x007F, One(16, 128, 128, 16)},
  };
  for (const Rgb16Layout& l : kRgb16Layouts) {
    for (const auto& g : greys) {
      const std::vector<uint8_t> row = Rgb16Row(l, {{g.level, g.level, g.level, g.level}});
      for (int m = 0; m < 3; ++m) EXPECT_EQ(l.readAlpha(row.data(), 1, m)[0], g.want) << g.level;
    }
  }
}

TEST(Ycc422SourcesRgb10, LevelsAndIgnoredBits) {
  // The word FF C0 00 00: R' 1023.
  const uint8_t red[4] = {0xFF, 0xC0, 0x00, 0x00};
  EXPECT_EQ(kRgb10Layouts[0].read(red, 1, 0)[0], One(81, 91, 240));
  const struct {
    int layout;  // kRgb10Layouts
    Argb px;
    Six want;
  } cases[] = {
      {2, {0, 940, 64, 64}, One(81, 91, 240)},     {0, {0, 0, 0, 1023}, One(40, 240, 111)},
      {0, {0, 1023, 1023, 0}, One(211, 16, 145)},  {0, {0, 3, 3, 3}, One(16, 128, 128)},
      {0, {0, 4, 4, 4}, One(17, 128, 128)},        {0, {0, 1022, 1022, 1022}, One(235, 128, 128)},
      {2, {0, 64, 64, 64}, One(16, 128, 128)},     {2, {0, 66, 66, 66}, One(17, 128, 128)},
      {2, {0, 940, 940, 940}, One(235, 128, 128)},
  };
  for (const auto& c : cases) {
    for (int twin : {0, 1}) {
      const Rgb10Layout& l = kRgb10Layouts[c.layout + twin];
      for (uint32_t unused : {0u, 0xFFFFFFFFu}) {
        const std::vector<uint8_t> row = Rgb10Row(l, {c.px}, unused);
        EXPECT_EQ(l.read(row.data(), 1, 0)[0], c.want) << FormatText(l.format) << " " << c.px.r;
      }
    }
  }
}

// Conversions that leave 0..255 from out-of-range video R'G'B' and from the
// 10-bit chroma filter: the samples are clamped (the unclamped value in the
// comment).
TEST(Ycc422SourcesClamp, OutOfRangeValuesAreClamped) {
  const struct {
    const char* what;
    ReadFn read;
    std::vector<uint8_t> row;
    int matrix;
    Six want;
  } cases[] = {
      {"VRGB blue: Cb 258", kVrgbLayout.read, Rgb8Row(kVrgbLayout, {{0, 0, 0, 255}}), 0, One(28, 255, 108)},
      {"VRGB yellow: Cb -1", kVrgbLayout.read, Rgb8Row(kVrgbLayout, {{0, 255, 255, 0}}), 0, One(227, 0, 148)},
      {"VRGB yellow, BT.709: Cb -2", kVrgbLayout.read, Rgb8Row(kVrgbLayout, {{0, 255, 255, 0}}), 1, One(238, 0, 139)},
      {"VRGB cyan: Cr -1", kVrgbLayout.read, Rgb8Row(kVrgbLayout, {{0, 0, 255, 255}}), 0, One(179, 172, 0)},
      {"S10k grey 1023: Y' 256", kRgb10Layouts[2].read, Rgb10Row(kRgb10Layouts[2], {{0, 1023, 1023, 1023}}), 0,
       One(255, 128, 128)},
      {"S10k blue: Cb 259", kRgb10Layouts[2].read, Rgb10Row(kRgb10Layouts[2], {{0, 0, 0, 1023}}), 0, One(28, 255, 108)},
      {"S210 4, 4, 1019: Cb 258", kRgb10Layouts[3].read, Rgb10Row(kRgb10Layouts[3], {{0, 4, 4, 1019}}), 0,
       One(29, 255, 108)},
      {"S210 1019, 1019, 4: Cb -1", kRgb10Layouts[3].read, Rgb10Row(kRgb10Layouts[3], {{0, 1019, 1019, 4}}), 0,
       One(227, 0, 148)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.row.data(), 1, c.matrix)[0], c.want) << c.what;

  // The filter works on the unclamped values and its result is clamped:
  // blue beside black gives (3 x 258 + 128 + 2) >> 2 = 226, two blues 258.
  const std::vector<uint8_t> row = Rgb8Row(kVrgbLayout, {{0, 0, 0, 255}, {0, 16, 16, 16}});
  EXPECT_EQ(kVrgbLayout.read(row.data(), 2, 0)[0], Plain(28, 226, 16, 113));
  const std::vector<uint8_t> blues = Rgb8Row(kVrgbLayout, {{0, 0, 0, 255}, {0, 0, 0, 255}});
  EXPECT_EQ(kVrgbLayout.read(blues.data(), 2, 0)[0], Plain(28, 255, 28, 108));
}

// ---------------------------------------------------------------------------
// "r4fl".

std::vector<uint8_t> FloatRow(const std::vector<std::array<float, 4>>& px) {  // A, Y', Cb, Cr
  std::vector<uint8_t> row(px.size() * 16);
  for (size_t i = 0; i < px.size(); ++i)
    for (int j = 0; j < 4; ++j) pix::StoreLE32(&row[i * 16 + 4 * j], std::bit_cast<uint32_t>(px[i][j]));
  return row;
}

// The floats of both families: the 8-bit codings' codes over 255, the
// 10-bit codings' over 1023, truncated, offset and clamped.
TEST(Ycc422SourcesFloat, WorkedPixelAndLimits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    int bits;
    std::array<float, 4> px;  // A, Y', Cb, Cr
    int a, y, cb, cr;
  } cases[] = {
      {8, {0.5f, 0.5f, 0.5f, 1.0f}, 125, 143, 127, 254},
      {8, {0.0f, 0.0f, 0.0f, 128.0f / 255}, 16, 16, 1, 128},
      {8, {1.0f, 219.0f / 255, 1.0f, 128.0f / 255}, 235, 235, 254, 128},
      {8, {0.999f, 1.0f, 2.0f, -1.0f}, 234, 254, 254, 1},
      {8, {-0.1f, -0.5f, 0.5f, 0.5f}, 1, 1, 127, 127},
      {8, {2.0f, -0.001f, 0.5f, 0.5f}, 254, 16, 127, 127},
      {8, {1.0f, -15.0f / 255, 0.5f, 0.5f}, 235, 1, 127, 127},
      // Values with no truncated integer: NaN reads as 0, the rest saturate.
      {8, {nan, nan, nan, nan}, 16, 16, 1, 1},
      {8, {inf, inf, -inf, 1e30f}, 254, 254, 1, 254},
      {10, {0.5f, 0.5f, 0.5f, 0.5f}, 502, 575, 511, 511},
      {10, {1.0f, 1.0f, 1.0f, 1.0f}, 940, 1019, 1019, 1019},
      {10, {0.0f, -0.01f, 3.0f / 1023, 3.9f / 1023}, 64, 54, 4, 4},
      {10, {1.0f, 876.0f / 1023, 4.0f / 1023, 1019.0f / 1023}, 940, 940, 4, 1019},
      // Alpha -511: (-511 x 876 + 510) / 1023 = -437, + 64, clamped.
      {10, {-0.5f, -1.0f, -1.0f, 2.0f}, 4, 4, 4, 1019},
      // NaN gives 0 before the offset and the clamps; infinities and
      // products beyond 32 bits saturate, alpha computed without overflow.
      {10, {nan, nan, nan, nan}, 64, 64, 4, 4},
      {10, {inf, inf, -inf, 1e30f}, 1019, 1019, 4, 1019},
      {10, {-inf, -1e30f, inf, -1e30f}, 4, 4, 1019, 4},
      {10, {3e9f, 0.0f, 0.5f, 0.5f}, 1019, 64, 511, 511},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> row = FloatRow({c.px});
    const bool ten = c.bits == 10;
    const Six withAlpha = ten ? ReadRow<ycc422_10::FloatSource<true>>(row.data(), 1, 0)[0]
                              : ReadRow<Srcr4fl<true>>(row.data(), 1, 0)[0];
    const Six without = ten ? ReadRow<ycc422_10::FloatSource<false>>(row.data(), 1, 0)[0]
                            : ReadRow<Srcr4fl<false>>(row.data(), 1, 0)[0];
    EXPECT_EQ(withAlpha, One(c.y, c.cb, c.cr, c.a)) << c.bits << ": " << c.px[0] << " " << c.px[1];
    EXPECT_EQ(without, One(c.y, c.cb, c.cr)) << c.bits << ": " << c.px[0] << " " << c.px[1];
  }
}

TEST(Ycc422SourcesFloat, CodesOverTwoFiftyFiveComeBack) {
  for (int k = -16; k <= 255; ++k) {
    const float v = static_cast<float>(k) / 255.0f;
    const std::vector<uint8_t> row = FloatRow({{1.0f, v, v, v}});
    const Six s = ReadRow<Srcr4fl<false>>(row.data(), 1, 0)[0];
    if (k >= -15 && k <= 238) {
      EXPECT_EQ(s[0], k + 16) << k;
    }
    if (k >= 1 && k <= 254) {
      EXPECT_EQ(s[1], k) << k;
    }
  }
  for (int level = 16; level <= 235; ++level) {
    const float a = static_cast<float>(((level - 16) * 255 + 109) / 219) / 255.0f;
    const std::vector<uint8_t> row = FloatRow({{a, 0.0f, 0.5f, 0.5f}});
    EXPECT_EQ(ReadRow<Srcr4fl<true>>(row.data(), 1, 0)[0][4], level) << level;
  }
}

// ---------------------------------------------------------------------------
// 8-bit Y'CbCr 4:4:4.

TEST(Ycc422SourcesYcc8, WorkedRowInThreeLayouts) {
  const std::vector<Six> want = {Alpha(235, 16, 129, 235, 20, 128), Alpha(16, 100, 100, 16, 100, 182)};
  const std::vector<Six> plain = {NoAlpha(want[0]), NoAlpha(want[1])};
  const std::vector<uint8_t> v408 = {128, 16, 128, 235, 130, 20, 126, 235, 90, 100, 200, 16};
  const std::vector<uint8_t> vuya = {128, 128, 16, 235, 126, 130, 20, 235, 200, 90, 100, 16};
  const std::vector<uint8_t> r408 = {255, 0, 128, 128, 255, 4, 130, 126, 0, 84, 90, 200};
  EXPECT_EQ(ReadRow<Srcv408<true>>(v408.data(), 3, 0), want);
  EXPECT_EQ(ReadRow<SrcVUYA<true>>(vuya.data(), 3, 0), want);
  EXPECT_EQ(ReadRow<Srcr408<true>>(r408.data(), 3, 0), want);
  EXPECT_EQ(ReadRow<Srcv408<false>>(v408.data(), 3, 0), plain);
  EXPECT_EQ(ReadRow<SrcVUYA<false>>(vuya.data(), 3, 0), plain);
  EXPECT_EQ(ReadRow<Srcr408<false>>(r408.data(), 3, 0), plain);
  // One pixel: Y1 = Y0, A1 = A0, the pixel's own chroma.
  EXPECT_EQ(ReadRow<Srcv408<true>>(v408.data() + 8, 1, 0)[0], One(100, 90, 200, 16));
}

TEST(Ycc422SourcesYcc8, R408LumaAndAlphaMapsV408AlphaAsStored) {
  const int luma[][2] = {{0, 16}, {219, 235}, {220, 236}, {238, 254}, {239, 254}, {255, 254}};
  for (const auto& l : luma) {
    const uint8_t px[4] = {255, static_cast<uint8_t>(l[0]), 128, 128};
    EXPECT_EQ(ReadRow<Srcr408<false>>(px, 1, 0)[0][0], l[1]) << l[0];
  }
  const int alpha[][2] = {{0, 16}, {127, 125}, {128, 126}, {255, 235}};
  for (const auto& a : alpha) {
    const uint8_t px[4] = {static_cast<uint8_t>(a[0]), 100, 128, 128};
    EXPECT_EQ(ReadRow<Srcr408<true>>(px, 1, 0)[0][4], a[1]) << a[0];
  }
  for (int a : {0, 16, 235, 255}) {
    const uint8_t v408[4] = {128, 100, 128, static_cast<uint8_t>(a)};
    const uint8_t vuya[4] = {128, 128, 100, static_cast<uint8_t>(a)};
    EXPECT_EQ(ReadRow<Srcv408<true>>(v408, 1, 0)[0], One(100, 128, 128, a));
    EXPECT_EQ(ReadRow<SrcVUYA<true>>(vuya, 1, 0)[0], One(100, 128, 128, a));
  }
}

// ---------------------------------------------------------------------------
// "v410" and "V416".

struct Ycc10 {
  int y, cb, cr;  // 10-bit codes
};
std::vector<uint8_t> V410Row(const std::vector<Ycc10>& px, uint32_t low = 0) {
  std::vector<uint8_t> row(px.size() * 4);
  for (size_t i = 0; i < px.size(); ++i)
    pix::StoreLE32(&row[i * 4], (static_cast<uint32_t>(px[i].cr) << 22) | (static_cast<uint32_t>(px[i].y) << 12) |
                                    (static_cast<uint32_t>(px[i].cb) << 2) | (low & 3u));
  return row;
}
struct Ycc16 {
  int cr, cb, y, a;
};
std::vector<uint8_t> V416Row(const std::vector<Ycc16>& px) {
  std::vector<uint8_t> row(px.size() * 8);
  for (size_t i = 0; i < px.size(); ++i) {
    pix::StoreLE16(&row[i * 8], static_cast<uint16_t>(px[i].cr));
    pix::StoreLE16(&row[i * 8 + 2], static_cast<uint16_t>(px[i].cb));
    pix::StoreLE16(&row[i * 8 + 4], static_cast<uint16_t>(px[i].y));
    pix::StoreLE16(&row[i * 8 + 6], static_cast<uint16_t>(px[i].a));
  }
  return row;
}

TEST(Ycc422SourcesWide444, WorkedRowInBothLayouts) {
  const std::vector<Six> want = {Alpha(235, 16, 129, 235, 20, 127), Alpha(16, 100, 100, 16, 100, 181)};
  const std::vector<Six> plain = {NoAlpha(want[0]), NoAlpha(want[1])};
  const std::vector<uint8_t> v410 = V410Row({{64, 512, 512}, {80, 520, 500}, {400, 360, 800}}, 3);
  const std::vector<uint8_t> v416 =
      V416Row({{0x8000, 0x8000, 0x1000, 0xEB00}, {0x7D00, 0x8200, 0x1400, 0xEB00}, {0xC800, 0x5A00, 0x6400, 0x1000}});
  EXPECT_EQ(ReadRow<Srcv410>(v410.data(), 3, 0), plain);
  EXPECT_EQ(ReadRow<SrcV416<false>>(v416.data(), 3, 0), plain);
  EXPECT_EQ(ReadRow<SrcV416<true>>(v416.data(), 3, 0), want);
}

TEST(Ycc422SourcesWide444, FlatChromaLumaAndAlpha) {
  // Flat chroma c gives (c + 2) >> 2; 1023 would give 256 and is clamped.
  const int chroma[][2] = {{0, 0}, {1, 0}, {2, 1}, {515, 129}, {1021, 255}, {1022, 255}, {1023, 255}};
  for (const auto& c : chroma) {
    for (int width : {1, 2, 3, 4}) {
      const std::vector<uint8_t> row = V410Row(std::vector<Ycc10>(static_cast<size_t>(width), {515, c[0], c[0]}));
      for (const Six& s : ReadRow<Srcv410>(row.data(), width, 0)) EXPECT_EQ(s, Plain(128, c[1], 128, c[1])) << c[0];
    }
  }
  const std::vector<uint8_t> top = V410Row({{1023, 0, 1023}});
  EXPECT_EQ(ReadRow<Srcv410>(top.data(), 1, 0)[0], One(255, 0, 255));
  // "V416": low bits never count; alpha is its high byte.
  const struct {
    Ycc16 px;
    Six want;
  } cases[] = {
      {{0x803F, 0x803F, 0xEBFF, 0xEBFF}, One(235, 128, 128, 235)},
      {{0x8000, 0x8000, 0xEB00, 0xEB00}, One(235, 128, 128, 235)},
      {{0x8000, 0x8000, 0x1000, 0x1000}, One(16, 128, 128, 16)},
      {{0x8000, 0x8000, 0x1000, 0x0000}, One(16, 128, 128, 0)},
      {{0xFFFF, 0xFFC0, 0x1000, 0xFFFF}, One(16, 255, 255, 255)},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> row = V416Row({c.px});
    EXPECT_EQ(ReadRow<SrcV416<true>>(row.data(), 1, 0)[0], c.want);
  }
}

// ---------------------------------------------------------------------------
// "v216", "Y216", "v210".

std::vector<uint8_t> Wide422Row(const std::vector<std::array<int, 4>>& pairs) {  // Cb, Y0, Cr, Y1
  std::vector<uint8_t> row(pairs.size() * 8);
  for (size_t i = 0; i < pairs.size(); ++i)
    for (int j = 0; j < 4; ++j) pix::StoreLE16(&row[i * 8 + 2 * j], static_cast<uint16_t>(pairs[i][j]));
  return row;
}

TEST(Ycc422SourcesWide422, WorkedPairsAndReductions) {
  const std::vector<uint8_t> v216 = {0x00, 0x80, 0x00, 0x10, 0xFF, 0x7F, 0x00, 0xEB};
  const std::vector<uint8_t> y216 = {0x00, 0x20, 0x00, 0x04, 0xFF, 0x1F, 0xC0, 0x3A};
  EXPECT_EQ(ReadRow<Srcv216>(v216.data(), 2, 0)[0], Plain(16, 128, 235, 127));
  EXPECT_EQ(ReadRow<SrcY216>(y216.data(), 2, 0)[0], Plain(16, 128, 235, 127));
  const int v216Values[][2] = {{0x00FF, 0}, {0x7FFF, 127}, {0x8000, 128}, {0x80FF, 128}, {0xFF00, 255}, {0xFFFF, 255}};
  for (const auto& v : v216Values) {
    const std::vector<uint8_t> row = Wide422Row({{v[0], v[0], v[0], v[0]}});
    EXPECT_EQ(ReadRow<Srcv216>(row.data(), 2, 0)[0], Plain(v[1], v[1], v[1], v[1])) << v[0];
  }
  const int y216Values[][2] = {{0, 1},       {127, 1},     {128, 2},     {1024, 16},
                               {15040, 235}, {16319, 254}, {16320, 254}, {65535, 254}};
  for (const auto& v : y216Values) {
    const std::vector<uint8_t> row = Wide422Row({{v[0], v[0], v[0], v[0]}});
    EXPECT_EQ(ReadRow<SrcY216>(row.data(), 2, 0)[0], Plain(v[1], v[1], v[1], v[1])) << v[0];
  }
  // An odd width reads the whole last pair: Y1 is the stored second luma.
  const std::vector<uint8_t> odd = Wide422Row({{0x8000, 0x1000, 0x8000, 0x1000}, {0x8000, 0x2000, 0x8000, 0x5000}});
  EXPECT_EQ(ReadRow<Srcv216>(odd.data(), 3, 0)[1], Plain(32, 128, 80, 128));
  EXPECT_EQ(ReadRow<Srcv216>(odd.data() + 8, 1, 0)[0], Plain(32, 128, 80, 128));
}

std::vector<uint8_t> V210Words(const std::vector<std::array<uint32_t, 3>>& words, uint32_t top = 0) {
  std::vector<uint8_t> row(words.size() * 4);
  for (size_t i = 0; i < words.size(); ++i)
    pix::StoreLE32(&row[i * 4], words[i][0] | (words[i][1] << 10) | (words[i][2] << 20) | (top << 30));
  return row;
}

TEST(Ycc422SourcesV210, GroupWalkAndPartialGroups) {
  const std::vector<std::array<uint32_t, 3>> group = {{512, 64, 512}, {940, 400, 1023}, {600, 500, 300}, {3, 700, 4}};
  const std::vector<Six> want = {Plain(16, 128, 235, 128), Plain(255, 100, 125, 150), Plain(0, 75, 1, 175)};
  for (uint32_t top : {0u, 3u}) {
    const std::vector<uint8_t> row = V210Words(group, top);
    EXPECT_EQ(ReadRow<Srcv210>(row.data(), 6, 0), want);
    // Width 3 and 4: two pairs from exactly three words.
    const std::vector<uint8_t> three(row.begin(), row.begin() + 12);
    EXPECT_EQ(ReadRow<Srcv210>(three.data(), 3, 0), (std::vector<Six>{want[0], want[1]}));
    EXPECT_EQ(ReadRow<Srcv210>(three.data(), 4, 0), (std::vector<Six>{want[0], want[1]}));
    // Width 1 and 2: one pair from two words.
    const std::vector<uint8_t> two(row.begin(), row.begin() + 8);
    EXPECT_EQ(ReadRow<Srcv210>(two.data(), 1, 0), (std::vector<Six>{want[0]}));
  }
  // Width 7 and 8: one group and the first two words of the next, 24 bytes.
  std::vector<std::array<uint32_t, 3>> six = group;
  six.push_back({4, 8, 1023});
  six.push_back({12, 0, 0});
  const std::vector<uint8_t> row = V210Words(six);
  std::vector<Six> seven = want;
  seven.push_back(Plain(2, 1, 3, 255));
  EXPECT_EQ(ReadRow<Srcv210>(row.data(), 7, 0), seven);
  EXPECT_EQ(ReadRow<Srcv210>(row.data(), 8, 0), seven);
}

// ---------------------------------------------------------------------------
// Every routine of the list, by format and coding alpha, with its reader.

struct Kind {
  PixelFormat format;
  bool alpha;
  ReadFn read;
  std::vector<Six> (*pieces)(const uint8_t*, int, int, int, int);
};

template <class Src>
constexpr Kind K(PixelFormat f, bool alpha) {
  return Kind{f, alpha, ReadRow<Src>, ReadRowInPieces<Src>};
}

const Kind kKinds[] = {
    K<SrcRGB24>(24, false),
    K<SrcBGR24>(Fcc("24BG"), false),
    K<SrcARGB<false>>(32, false),
    K<SrcARGB<true>>(32, true),
    K<SrcABGR<false>>(Fcc("ABGR"), false),
    K<SrcABGR<true>>(Fcc("ABGR"), true),
    K<SrcRGBA<false>>(Fcc("RGBA"), false),
    K<SrcRGBA<true>>(Fcc("RGBA"), true),
    K<SrcBGRA<false>>(Fcc("BGRA"), false),
    K<SrcBGRA<true>>(Fcc("BGRA"), true),
    K<SrcVRGB<false>>(Fcc("VRGB"), false),
    K<SrcVRGB<true>>(Fcc("VRGB"), true),
    K<Srcb64a<false>>(Fcc("b64a"), false),
    K<Srcb64a<true>>(Fcc("b64a"), true),
    K<SrcL64A<false>>(Fcc("L64A"), false),
    K<SrcL64A<true>>(Fcc("L64A"), true),
    K<SrcA46L<false>>(Fcc("A46L"), false),
    K<SrcA46L<true>>(Fcc("A46L"), true),
    K<SrcF10k>(Fcc("F10k"), false),
    K<SrcS10k>(Fcc("S10k"), false),
    K<SrcF210>(Fcc("F210"), false),
    K<SrcS210>(Fcc("S210"), false),
    K<Srcr4fl<false>>(Fcc("r4fl"), false),
    K<Srcr4fl<true>>(Fcc("r4fl"), true),
    K<SrcV416<false>>(Fcc("V416"), false),
    K<SrcV416<true>>(Fcc("V416"), true),
    K<Srcv410>(Fcc("v410"), false),
    K<Srcv408<false>>(Fcc("v408"), false),
    K<Srcv408<true>>(Fcc("v408"), true),
    K<SrcVUYA<false>>(Fcc("VUYA"), false),
    K<SrcVUYA<true>>(Fcc("VUYA"), true),
    K<Srcr408<false>>(Fcc("r408"), false),
    K<Srcr408<true>>(Fcc("r408"), true),
    K<Srcv216>(Fcc("v216"), false),
    K<SrcY216>(Fcc("Y216"), false),
    K<Srcv210>(Fcc("v210"), false),
};

const PixelFormatInfo& Info(PixelFormat f) { return *FindPixelFormat(f); }
bool IsRgb(PixelFormat f) { return Info(f).model == ColourModel::kRGB; }

// The two 4:2:2 families whose encoders read the converted layouts: the
// samples' bits, the codings' names and codes, and the coded-size bound the
// routines use.
struct Family422 {
  const char* name;
  int bits;
  const char* codingName[2];   // without, with alpha
  CodingFormat coding[2][2];   // [alpha][progressive]
  int64_t (*bound)(bool alpha, int32_t width, int32_t height);
  CodingFormat Coding(bool alpha, bool progressive) const { return coding[alpha ? 1 : 0][progressive ? 1 : 0]; }
};
const Family422 k8Bit{"8-bit",
                      8,
                      {"YCbCr8bv422", "YCbCrA8bv4224"},
                      {{cf::kYCbCr8bv422i, cf::kYCbCr8bv422p}, {cf::kYCbCrA8bv4224i, cf::kYCbCrA8bv4224p}},
                      &Bytes422::Bound};
const Family422 k10Bit{"10-bit",
                       10,
                       {"YCbCr10bv422", "YCbCrA10bv4224"},
                       {{cf::kYCbCr10bv422i, cf::kYCbCr10bv422p}, {cf::kYCbCrA10bv4224i, cf::kYCbCrA10bv4224p}},
                       &ycc422_10::Video10Convention::Bound};
const Family422* const kFamilies[] = {&k8Bit, &k10Bit};

const RoutineEntry& RoutineFor(const Family422& fam, PixelFormat f, bool alpha, bool progressive) {
  const RoutineEntry* e = FindRoutine(Direction::kEncode, f, fam.Coding(alpha, progressive), false);
  if (e == nullptr) {
    ADD_FAILURE() << "no " << fam.name << " routine for " << FormatText(f);
    static const RoutineEntry none{};
    return none;
  }
  return *e;
}

// Each family has an encoder of every kind, 72 in all, each in the family's
// routine table, which its encode entry point reaches.
TEST(Ycc422SourcesTable, SeventyTwoNamedRoutines) {
  for (const Family422* fam : kFamilies) {
    int count = 0;
    for (const Kind& k : kKinds) {
      for (bool progressive : {false, true}) {
        const RoutineEntry* e = FindRoutine(Direction::kEncode, k.format, fam->Coding(k.alpha, progressive), false);
        ASSERT_NE(e, nullptr) << fam->name << " " << FormatText(k.format);
        const std::string name = "Vorel" + std::string(fam->codingName[k.alpha ? 1 : 0]) + (progressive ? "p" : "i") +
                                 "From" + RoutineToken(Info(k.format), k.alpha) + "Encode";
        EXPECT_EQ(e->name, name);
        EXPECT_EQ(e->signature, IsRgb(k.format) ? Signature::kEncM : Signature::kEnc) << name;
        ++count;
      }
    }
    EXPECT_EQ(count, 72) << fam->name;
  }
  const struct {
    PixelFormat format;
    CodingFormat coding;
    const char* name;
  } names[] = {
      {32, cf::kYCbCrA8bv4224p, "VorelYCbCrA8bv4224pFromARGBEncode"},
      {Fcc("VUYA"), cf::kYCbCr8bv422i, "VorelYCbCr8bv422iFromVUY_Encode"},
      {32, cf::kYCbCrA10bv4224p, "VorelYCbCrA10bv4224pFromARGBEncode"},
      {Fcc("VUYA"), cf::kYCbCr10bv422i, "VorelYCbCr10bv422iFromVUY_Encode"},
      {Fcc("A46L"), cf::kYCbCr10bv422p, "VorelYCbCr10bv422pFrom_46LEncode"},
      {24, cf::kYCbCr10bv422i, "VorelYCbCr10bv422iFromRGBEncode"},
      {Fcc("r4fl"), cf::kYCbCrA10bv4224i, "VorelYCbCrA10bv4224iFromAr4flEncode"},
  };
  for (const auto& n : names) {
    const RoutineEntry* e = FindRoutine(Direction::kEncode, n.format, n.coding, false);
    ASSERT_NE(e, nullptr) << n.name;
    EXPECT_STREQ(e->name, n.name);
  }
  // The universal encoder writes a 10-bit 4:2:2 coding only from the
  // layouts of its own samples: never from a converted one.
  for (const Kind& k : kKinds) {
    if (Info(k.format).chroma == ChromaSampling::k422) continue;
    for (uint32_t flags = 0; flags < 4; ++flags) {
      const CodingFormat c = Lf(k.format, flags);
      for (bool alpha : {false, true}) {
        for (bool progressive : {false, true}) {
          EXPECT_NE(c, k10Bit.Coding(alpha, progressive)) << FormatText(k.format) << " flags " << flags;
        }
      }
    }
  }
}

TEST(Ycc422SourcesTable, ReadsAreRandomAccess) {
  std::mt19937 rng(11);
  for (const Kind& k : kKinds) {
    for (int width : {37, 600}) {
      std::vector<uint8_t> row(static_cast<size_t>(StoredRowBytes(k.format, width)));
      for (uint8_t& b : row) b = static_cast<uint8_t>(rng());
      const int n = PairsOf(width);
      const std::vector<Six> whole = k.read(row.data(), width, 1);
      for (const auto& [a, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{5, n - 1}, std::pair{n / 2, n}}) {
        EXPECT_EQ(k.pieces(row.data(), width, 1, a, b), whole) << FormatText(k.format) << " " << a << " " << b;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Frames.

struct Frame {
  CodecStatus status;
  int32_t wordPos;
  uint32_t bitPos;
  std::vector<uint8_t> bytes;  // up to and including the end word
};

Frame Finish(CodecStatus s, int32_t wp, uint32_t bp, std::vector<uint8_t> coded) {
  if (s <= 0 || s >= 16) coded.resize(std::min(coded.size(), static_cast<size_t>(wp + 1) * 4));
  return Frame{s, wp, bp, coded};
}

size_t BufferBytes(const Family422& fam, bool alpha, int width, int height) {
  return static_cast<size_t>(fam.bound(alpha, width, height)) + 64;
}

Frame EncodeWith(const Family422& fam, const RoutineEntry& e, bool alpha, int width, int height, int32_t rowBytes,
                 const void* base, int matrix) {
  std::vector<uint8_t> coded(BufferBytes(fam, alpha, width, height), 0xA5);
  int32_t wp = 0;
  uint32_t bp = 0;
  const RoutineCall c{width, height, rowBytes, const_cast<void*>(base), matrix, &wp, &bp, coded.data(), nullptr, 1};
  const CodecStatus s = e.call(c);
  return Finish(s, wp, bp, std::move(coded));
}

// The coding's pairs as they stand, 6 bytes a pair: A0 Y0 Cb A1 Y1 Cr.
struct PairRows {
  static constexpr PixelFormat kFormat = pf::kV416;  // 8 bytes a pixel: room for the pairs
  explicit PairRows(const RoutineCall&) {}
  void Read(const unsigned char* row, int64_t k0, int n, uint8_t* out) const {
    std::memcpy(out, row + 6 * k0, 6 * static_cast<size_t>(n));
  }
};
struct PairTarget {
  static constexpr PixelFormat kFormat = pf::kV416;
  using Layout = PairLayout<6, 1, 2, 4, 5, 0, 3>;  // A0 Y0 Cb A1 Y1 Cr
  static constexpr bool kDirect = true;
  explicit PairTarget(const RoutineCall&) {}
  uint8_t Fill() const { return 0; }
  void Write(unsigned char* row, int64_t k0, int n, const unsigned char* groups, int64_t) const {
    std::memcpy(row + 6 * static_cast<size_t>(k0), groups, 6 * static_cast<size_t>(n));
  }
};

// The frame of the native encoder ("2vuy") or, for the alpha codings, of the
// same coding fed the pairs as they stand.
Frame EncodePairs(bool alpha, bool progressive, int width, int height, const std::vector<std::vector<Six>>& rows) {
  const int pairs = PairsOf(width);
  std::vector<uint8_t> coded(BufferBytes(k8Bit, alpha, width, height), 0xA5);
  int32_t wp = 0;
  uint32_t bp = 0;
  CodecStatus s;
  if (!alpha) {
    const int stride = 4 * pairs;
    std::vector<uint8_t> img(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
      for (int k = 0; k < pairs; ++k) {
        const Six& p = rows[y][k];
        uint8_t* g = &img[static_cast<size_t>(y) * stride + 4 * k];
        g[0] = static_cast<uint8_t>(p[1]), g[1] = static_cast<uint8_t>(p[0]);
        g[2] = static_cast<uint8_t>(p[3]), g[3] = static_cast<uint8_t>(p[2]);
      }
    s = (progressive ? VorelYCbCr8bv422pFrom2vuyEncode : VorelYCbCr8bv422iFrom2vuyEncode)(
        width, height, stride, img.data(), &wp, &bp, coded.data());
  } else {
    const int stride = 8 * width;
    std::vector<uint8_t> img(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
      for (int k = 0; k < pairs; ++k) {
        const Six& p = rows[y][k];
        uint8_t* g = &img[static_cast<size_t>(y) * stride + 6 * k];
        const int order[6] = {4, 0, 1, 5, 2, 3};
        for (int i = 0; i < 6; ++i) g[i] = static_cast<uint8_t>(p[order[i]]);
      }
    const RoutineCall c{width, height, stride, img.data(), 0, &wp, &bp, coded.data(), nullptr, 1};
    s = progressive ? Encoder<PairCoding<true, true>, PairRows>::Run("pairs", c) : Encoder<PairCoding<true, false>, PairRows>::Run("pairs", c);
  }
  return Finish(s, wp, bp, std::move(coded));
}

// Decodes a frame into pairs, with the native decoders for the codings
// without alpha.
std::vector<std::vector<Six>> DecodePairs(bool alpha, bool progressive, int width, int height, const Frame& f) {
  const int pairs = PairsOf(width);
  std::vector<uint8_t> coded = f.bytes;
  coded.resize(coded.size() + 64, 0);
  int32_t wp = 0;
  uint32_t bp = 0;
  std::vector<std::vector<Six>> out(static_cast<size_t>(height));
  if (!alpha) {
    const int stride = 4 * pairs;
    std::vector<uint8_t> img(static_cast<size_t>(stride) * height);
    std::vector<uint8_t> rowBuffer(YCbCr8bv422pRowBufferSize(width));
    const CodecStatus s =
        progressive
            ? VorelYCbCr8bv422pTo2vuyDecode(width, height, stride, img.data(), &wp, &bp, coded.data(), rowBuffer.data())
            : VorelYCbCr8bv422iTo2vuyDecode(width, height, stride, img.data(), &wp, &bp, coded.data());
    EXPECT_EQ(s, 0);
    for (int y = 0; y < height; ++y)
      for (int k = 0; k < pairs; ++k) {
        const uint8_t* g = &img[static_cast<size_t>(y) * stride + 4 * k];
        out[y].push_back(Plain(g[1], g[0], g[3], g[2]));
      }
  } else {
    const int stride = 8 * width;
    std::vector<uint8_t> img(static_cast<size_t>(stride) * height);
    std::vector<uint8_t> rowBuffer(YCbCrA8bv4224pRowBufferSize(width));
    const RoutineCall c{width, height, stride, img.data(), 0, &wp, &bp, coded.data(), rowBuffer.data(), 1};
    const CodecStatus s = progressive ? Decoder<PairCoding<true, true>, PairTarget>::Run("pairs", c)
                                      : Decoder<PairCoding<true, false>, PairTarget>::Run("pairs", c);
    EXPECT_EQ(s, 0);
    for (int y = 0; y < height; ++y)
      for (int k = 0; k < pairs; ++k) {
        const uint8_t* g = &img[static_cast<size_t>(y) * stride + 6 * k];
        out[y].push_back(Alpha(g[0], g[1], g[2], g[3], g[4], g[5]));
      }
  }
  EXPECT_EQ(wp, f.wordPos);
  EXPECT_EQ(bp, f.bitPos);
  return out;
}

// Test images: noise, or runs (pixels repeated from the left and rows from
// above, so that rows stay coded). "r4fl" gets floats near the code range;
// a "v210" group in runs repeats one pair.
void FreshUnit(PixelFormat f, bool runs, std::mt19937& rng, uint8_t* p, size_t n) {
  if (f == pf::kv210 && runs) {
    uint32_t v[4];
    for (uint32_t& x : v) x = static_cast<uint32_t>(rng() & 0x3FFu);
    for (int64_t i = 0; i < 12; ++i) pix::V210WriteSample(p, i, v[i % 4]);
    return;
  }
  if (f == pf::kr4fl) {
    for (size_t i = 0; i + 4 <= n; i += 4) {
      const uint32_t r = rng();
      float v = static_cast<float>(static_cast<int>(r % 300) - 20) / 255.0f;
      if (r % 97 == 0) v = std::numeric_limits<float>::quiet_NaN();
      if (r % 89 == 0) v = -std::numeric_limits<float>::infinity();
      if (r % 83 == 0) v = 3e9f;
      pix::StoreLE32(p + i, std::bit_cast<uint32_t>(v));
    }
    return;
  }
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(rng());
}

void FillImage(PixelFormat f, bool runs, std::mt19937& rng, uint8_t* img, int height, size_t stride) {
  const size_t unit = Info(f).unitBytes;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = img + static_cast<size_t>(y) * stride;
    if (runs && y > 0 && rng() % 3 == 0) {
      std::memcpy(row, row - stride, stride);
      FreshUnit(f, runs, rng, row + unit * (rng() % (stride / unit)), unit);
      continue;
    }
    for (size_t u = 0; u + unit <= stride; u += unit) {
      if (runs && u > 0 && rng() % 8 != 0) {
        std::memcpy(row + u, row + u - unit, unit);
      } else {
        FreshUnit(f, runs, rng, row + u, unit);
      }
    }
  }
}

// Every routine: the frame decodes to the reader's pairs, with odd widths,
// both stride signs and more pairs than one reading chunk, and equals the
// native encoder's frame on those pairs.
TEST(Ycc422SourcesFrames, DecodeToTheReadersPairsAndEqualTheNativeFrame) {
  std::mt19937 rng(3);
  const int widths[] = {1, 2, 3, 6, 7, 11, 520};
  for (const Kind& k : kKinds) {
    for (bool progressive : {false, true}) {
      const RoutineEntry& e = RoutineFor(k8Bit, k.format, k.alpha, progressive);
      int matrix = 0;
      int codedFrames = 0;
      for (int width : widths) {
        for (int height : {1, 2, 5}) {
          for (bool runs : {false, true}) {
            for (int sign : {1, -1}) {
              SCOPED_TRACE(std::string(e.name) + " width " + std::to_string(width) + " height " +
                           std::to_string(height) + (runs ? " runs" : " noise") + (sign < 0 ? " bottom-up" : ""));
              const size_t stride = (static_cast<size_t>(StoredRowBytes(k.format, width)) + 3) / 4 * 4 + 8;
              std::vector<uint8_t> img(stride * height);
              FillImage(k.format, runs, rng, img.data(), height, stride);
              matrix = (matrix + 1) % 4;
              const int32_t rowBytes = sign * static_cast<int32_t>(stride);
              const Frame f = EncodeWith(k8Bit, e, k.alpha, width, height, rowBytes, img.data(), matrix);
              ASSERT_EQ(f.status, 0);
              std::vector<std::vector<Six>> want;
              for (int y = 0; y < height; ++y) {
                const size_t row = sign > 0 ? static_cast<size_t>(y) : static_cast<size_t>(height - 1 - y);
                want.push_back(k.read(&img[row * stride], width, matrix));
              }
              ASSERT_EQ(DecodePairs(k.alpha, progressive, width, height, f), want);
              const Frame native = EncodePairs(k.alpha, progressive, width, height, want);
              ASSERT_EQ(native.status, 0);
              EXPECT_EQ(f.wordPos, native.wordPos);
              EXPECT_EQ(f.bitPos, native.bitPos);
              ASSERT_EQ(f.bytes, native.bytes);
              const int64_t rawBits = height * (1 + static_cast<int64_t>(PairsOf(width)) * (k.alpha ? 48 : 32));
              if (f.wordPos * 32 + static_cast<int64_t>(f.bitPos) < rawBits) ++codedFrames;
            }
          }
        }
      }
      // Coded rows were met, not only raw ones.
      EXPECT_GT(codedFrames, 0) << e.name;
    }
  }
}

// ---------------------------------------------------------------------------
// Layouts that hold the same samples give the same frame.

// An image of `width` x `height` logical pixels written into one layout.
using Writer = std::vector<uint8_t> (*)(const std::vector<std::array<int, 4>>& px);

struct Group {
  const char* what;
  std::vector<PixelFormat> formats;
  std::vector<Writer> writers;
  bool alpha;  // the group also has alpha codings
  bool rgb;
  std::array<int, 4> (*logical)(std::mt19937&);
  bool pairsUnit;  // logical values are per pair (4:2:2 layouts)
  int onlyBits = 0;  // the group's layouts hold the same samples only for this family's bits (0: both)
};

template <int kLayout>
std::vector<uint8_t> WriteRgb8(const std::vector<std::array<int, 4>>& px) {
  std::vector<Argb> v;
  for (const auto& p : px) v.push_back({p[0], p[1], p[2], p[3]});
  return Rgb8Row(kRgb8Layouts[kLayout], v);
}
template <int kLayout>
std::vector<uint8_t> WriteRgb16(const std::vector<std::array<int, 4>>& px) {
  std::vector<Argb> v;
  for (const auto& p : px) v.push_back({p[0], p[1], p[2], p[3]});
  return Rgb16Row(kRgb16Layouts[kLayout], v);
}
template <int kLayout>
std::vector<uint8_t> WriteRgb10(const std::vector<std::array<int, 4>>& px) {
  std::vector<Argb> v;
  for (const auto& p : px) v.push_back({p[0], p[1], p[2], p[3]});
  return Rgb10Row(kRgb10Layouts[kLayout], v, 0xFFFFFFFFu);
}
// Y', Cb, Cr, alpha index (0..3) into {0, 127, 128, 255} (r408) and
// {16, 125, 126, 235} (v408, VUYA).
constexpr int kR408Alpha[4] = {0, 127, 128, 255};
constexpr int kV408Alpha[4] = {16, 125, 126, 235};
std::vector<uint8_t> WriteV408(const std::vector<std::array<int, 4>>& px) {
  std::vector<uint8_t> row;
  for (const auto& p : px)
    row.insert(row.end(), {uint8_t(p[1]), uint8_t(p[0]), uint8_t(p[2]), uint8_t(kV408Alpha[p[3]])});
  return row;
}
std::vector<uint8_t> WriteVUYA(const std::vector<std::array<int, 4>>& px) {
  std::vector<uint8_t> row;
  for (const auto& p : px)
    row.insert(row.end(), {uint8_t(p[2]), uint8_t(p[1]), uint8_t(p[0]), uint8_t(kV408Alpha[p[3]])});
  return row;
}
std::vector<uint8_t> WriteR408(const std::vector<std::array<int, 4>>& px) {
  std::vector<uint8_t> row;
  for (const auto& p : px)
    row.insert(row.end(), {uint8_t(kR408Alpha[p[3]]), uint8_t(p[0] - 16), uint8_t(p[1]), uint8_t(p[2])});
  return row;
}
// Y' (8 bits), Cb, Cr (10 bits), noise for the low bits.
std::vector<uint8_t> WriteV410(const std::vector<std::array<int, 4>>& px) {
  std::vector<Ycc10> v;
  for (const auto& p : px) v.push_back({(p[0] << 2) | (p[3] & 3), p[1], p[2]});
  return V410Row(v, 3);
}
std::vector<uint8_t> WriteV416(const std::vector<std::array<int, 4>>& px) {
  std::vector<Ycc16> v;
  for (const auto& p : px)
    v.push_back({(p[2] << 6) | (p[3] & 63), (p[1] << 6) | (p[3] & 63), (p[0] << 8) | p[3], 0x8000 | p[3]});
  return V416Row(v);
}
// Pairs: Cb, Y0, Cr, Y1 samples 1..254.
std::vector<uint8_t> WriteV216(const std::vector<std::array<int, 4>>& px) {
  std::vector<std::array<int, 4>> v;
  for (const auto& p : px) v.push_back({p[0] * 256 + 0x7F, p[1] * 256, p[2] * 256 + 0xFF, p[3] * 256 + 1});
  return Wide422Row(v);
}
std::vector<uint8_t> WriteY216(const std::vector<std::array<int, 4>>& px) {
  std::vector<std::array<int, 4>> v;
  for (const auto& p : px) v.push_back({p[0] * 64, p[1] * 64, p[2] * 64, p[3] * 64});
  return Wide422Row(v);
}
std::vector<uint8_t> WriteV210(const std::vector<std::array<int, 4>>& px) {
  // Samples in row order Cb Y0 Cr Y1 ..., three to a word, low bits noise.
  std::vector<uint32_t> samples;
  for (const auto& p : px)
    for (int i = 0; i < 4; ++i) samples.push_back(static_cast<uint32_t>(p[i] * 4 + (i & 3)));
  std::vector<uint8_t> row(4 * ((samples.size() + 2) / 3), 0);
  for (size_t i = 0; i < samples.size(); ++i) pix::V210WriteSample(row.data(), static_cast<int64_t>(i), samples[i]);
  return row;
}

std::array<int, 4> RandomArgb8(std::mt19937& r) {
  return {int(r() % 256), int(r() % 256), int(r() % 256), int(r() % 256)};
}
std::array<int, 4> RandomArgb16(std::mt19937& r) {
  return {int(r() % 65536), int(r() % 65536), int(r() % 65536), int(r() % 65536)};
}
std::array<int, 4> RandomRgb10(std::mt19937& r) { return {0, int(r() % 1024), int(r() % 1024), int(r() % 1024)}; }
std::array<int, 4> RandomYcc8(std::mt19937& r) {
  return {16 + int(r() % 220), int(r() % 256), int(r() % 256), int(r() % 4)};
}
std::array<int, 4> RandomYcc10(std::mt19937& r) {
  return {int(r() % 256), int(r() % 1024), int(r() % 1024), int(r() % 256)};
}
std::array<int, 4> RandomPair(std::mt19937& r) {
  return {1 + int(r() % 254), 1 + int(r() % 254), 1 + int(r() % 254), 1 + int(r() % 254)};
}

TEST(Ycc422SourcesFrames, LayoutsHoldingTheSameSamplesGiveTheSameFrame) {
  const Group groups[] = {
      {"8-bit R'G'B'A",
       {32, Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA")},
       {WriteRgb8<0>, WriteRgb8<1>, WriteRgb8<2>, WriteRgb8<3>},
       true,
       true,
       RandomArgb8,
       false},
      {"8-bit R'G'B'",
       {32, Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA"), 24, Fcc("24BG")},
       {WriteRgb8<0>, WriteRgb8<1>, WriteRgb8<2>, WriteRgb8<3>, WriteRgb8<4>, WriteRgb8<5>},
       false,
       true,
       RandomArgb8,
       false},
      {"16-bit R'G'B'A",
       {Fcc("b64a"), Fcc("L64A"), Fcc("A46L")},
       {WriteRgb16<0>, WriteRgb16<1>, WriteRgb16<2>},
       true,
       true,
       RandomArgb16,
       false},
      {"full-range 10-bit",
       {Fcc("F10k"), Fcc("F210")},
       {WriteRgb10<0>, WriteRgb10<1>},
       false,
       true,
       RandomRgb10,
       false},
      {"video-range 10-bit",
       {Fcc("S10k"), Fcc("S210")},
       {WriteRgb10<2>, WriteRgb10<3>},
       false,
       true,
       RandomRgb10,
       false},
      {"8-bit Y'CbCrA",
       {Fcc("v408"), Fcc("VUYA"), Fcc("r408")},
       {WriteV408, WriteVUYA, WriteR408},
       true,
       false,
       RandomYcc8,
       false},
      // The low-bit noise of these two groups is below 8 bits, not below 10.
      {"wide Y'CbCr 4:4:4", {Fcc("v410"), Fcc("V416")}, {WriteV410, WriteV416}, false, false, RandomYcc10, false, 8},
      {"wide Y'CbCr 4:2:2",
       {Fcc("v216"), Fcc("Y216"), Fcc("v210")},
       {WriteV216, WriteY216, WriteV210},
       false,
       false,
       RandomPair,
       true,
       8},
  };
  std::mt19937 rng(5);
  for (const Family422* fam : kFamilies) {
    for (const Group& g : groups) {
      if (g.onlyBits != 0 && g.onlyBits != fam->bits) continue;
      for (int width : {1, 5, 8}) {
        const int height = 3;
        const int units = g.pairsUnit ? PairsOf(width) : width;
        std::vector<std::vector<std::array<int, 4>>> logical(height);
        for (auto& row : logical)
          for (int i = 0; i < units; ++i) row.push_back(g.logical(rng));
        for (bool alpha : {false, true}) {
          if (alpha && !g.alpha) continue;
          for (bool progressive : {false, true}) {
            for (int matrix : {0, 1, 2}) {
              if (matrix > 0 && !g.rgb) continue;
              std::vector<Frame> frames;
              for (size_t i = 0; i < g.formats.size(); ++i) {
                std::vector<uint8_t> img;
                size_t stride = 0;
                for (const auto& row : logical) {
                  std::vector<uint8_t> bytes = g.writers[i](row);
                  stride = (static_cast<size_t>(StoredRowBytes(g.formats[i], width)) + 3) / 4 * 4;
                  bytes.resize(stride, 0);
                  img.insert(img.end(), bytes.begin(), bytes.end());
                }
                frames.push_back(EncodeWith(*fam, RoutineFor(*fam, g.formats[i], alpha, progressive), alpha, width,
                                            height, static_cast<int32_t>(stride), img.data(), matrix));
                ASSERT_EQ(frames.back().status, 0) << FormatText(g.formats[i]);
              }
              for (size_t i = 1; i < frames.size(); ++i) {
                EXPECT_EQ(frames[i].bytes, frames[0].bytes)
                    << fam->name << " " << g.what << ": " << FormatText(g.formats[i]) << " width " << width
                    << (alpha ? " alpha" : "") << (progressive ? " progressive" : "") << " matrix " << matrix;
                EXPECT_EQ(frames[i].bitPos, frames[0].bitPos);
              }
            }
          }
        }
      }
    }
  }
}

// The routines without alpha never depend on the alpha samples.
TEST(Ycc422SourcesFrames, AlphaIgnoredWithoutAlphaCoding) {
  const struct {
    PixelFormat format;
    int unit;
    std::vector<int> alphaBytes;
  } layouts[] = {
      {32, 4, {0}},
      {Fcc("ABGR"), 4, {0}},
      {Fcc("RGBA"), 4, {3}},
      {Fcc("BGRA"), 4, {3}},
      {Fcc("VRGB"), 4, {0}},
      {Fcc("b64a"), 8, {0, 1}},
      {Fcc("L64A"), 8, {0, 1}},
      {Fcc("A46L"), 8, {6, 7}},
      {Fcc("r4fl"), 16, {0, 1, 2, 3}},
      {Fcc("V416"), 8, {6, 7}},
      {Fcc("v408"), 4, {3}},
      {Fcc("VUYA"), 4, {3}},
      {Fcc("r408"), 4, {0}},
  };
  std::mt19937 rng(9);
  for (const Family422* fam : kFamilies) {
    for (const auto& l : layouts) {
      const int width = 7, height = 4, stride = 8 * l.unit;
      std::vector<uint8_t> img(static_cast<size_t>(stride) * height);
      FillImage(l.format, true, rng, img.data(), height, static_cast<size_t>(stride));
      for (bool progressive : {false, true}) {
        const RoutineEntry& e = RoutineFor(*fam, l.format, false, progressive);
        const Frame before = EncodeWith(*fam, e, false, width, height, stride, img.data(), 0);
        std::vector<uint8_t> other = img;
        for (size_t p = 0; p < other.size(); p += static_cast<size_t>(l.unit))
          for (int b : l.alphaBytes) other[p + static_cast<size_t>(b)] = static_cast<uint8_t>(rng());
        const Frame after = EncodeWith(*fam, e, false, width, height, stride, other.data(), 0);
        EXPECT_EQ(after.bytes, before.bytes) << e.name;
        // The alpha routine of the same layout does read it.
        const RoutineEntry& withAlpha = RoutineFor(*fam, l.format, true, progressive);
        EXPECT_NE(EncodeWith(*fam, withAlpha, true, width, height, stride, other.data(), 0).bytes,
                  EncodeWith(*fam, withAlpha, true, width, height, stride, img.data(), 0).bytes)
            << withAlpha.name;
      }
    }
  }
}



// ---------------------------------------------------------------------------
// The 10-bit codings: each pixel's samples written from the codings'
// formulas, and the frames of the "V416" encoder on them.

// Y', Cb, Cr (chroma before the filter) and A of one pixel, 10 bits.
struct Px10 {
  int y, cb, cr, a;
};

// Luma weights on the 876 scale by ycbcrMatrix: 1 BT.709, 2 SMPTE 240M,
// any other BT.601.
struct Weights {
  int kr, kg, kb;
};
Weights WeightsOf(int matrix) {
  return matrix == 1 ? Weights{186, 627, 63} : matrix == 2 ? Weights{185, 615, 76} : Weights{261, 516, 99};
}
// ((X' - Y) 448 + D 512 + D / 2) / D, truncated toward zero.
int Chroma10(int x, int y, int d) { return ((x - y) * 448 + d * 512 + d / 2) / d; }

// Full-range R'G'B' at n bits.
Px10 FullRgb10(int r, int g, int b, int n, int matrix) {
  const Weights k = WeightsOf(matrix);
  const int m = (1 << n) - 1, h = m >> 1, t3 = m / 3, t = t3 >> 1;
  const int y = (k.kr * r + k.kg * g + k.kb * b + h) / m;
  return {y + 64, Chroma10((292 * b + t) / t3, y, 876 - k.kb), Chroma10((292 * r + t) / t3, y, 876 - k.kr), 0};
}
// Video-range R'G'B': "VRGB" (8 bits) or "S10k"/"S210" (10 bits); luma
// rounded half away from zero.
Px10 VideoRgb10(int r, int g, int b, bool eightBit, int matrix) {
  const Weights k = WeightsOf(matrix);
  const int black = eightBit ? 16 : 64, d = eightBit ? 219 : 876, s = eightBit ? 4 : 1;
  r -= black, g -= black, b -= black;
  const int sum = k.kr * r + k.kg * g + k.kb * b;
  const int y = sum >= 0 ? (sum + d / 2) / d : (sum - d / 2) / d;
  return {y + 64, Chroma10(s * b, y, 876 - k.kb), Chroma10(s * r, y, 876 - k.kr), 0};
}
int AlphaOf8(int a8) { return (a8 * 876 + 127) / 255 + 64; }
int AlphaOf16(int a16) { return ((a16 >> 4) * 876 + 2047) / 4095 + 64; }
int Clamp10(int64_t v, int lo, int hi) { return static_cast<int>(v < lo ? lo : v > hi ? hi : v); }
// A float times 1023 in single precision, truncated; NaN 0, saturated.
int64_t FloatCode(float f) {
  const float p = f * 1023.0f;
  if (std::isnan(p)) return 0;
  if (p >= 2147483648.0f) return INT32_MAX;
  if (p < -2147483648.0f) return INT32_MIN;
  return static_cast<int64_t>(p);
}

Px10 Reference10(PixelFormat f, const uint8_t* p, int matrix) {
  const auto be16 = [&](int at) { return (p[at] << 8) | p[at + 1]; };
  const auto le16 = [&](int at) { return p[at] | (p[at + 1] << 8); };
  // 10-bit fields of the pixel's one big- or little-endian word (4-byte
  // layouts only: a 3-byte pixel is read byte by byte).
  const auto be = [&](int lo) {
    const uint32_t w = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    return static_cast<int>((w >> lo) & 0x3FFu);
  };
  const auto le = [&](int lo) {
    const uint32_t w = (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    return static_cast<int>((w >> lo) & 0x3FFu);
  };
  const auto with = [](Px10 v, int a) { return Px10{v.y, v.cb, v.cr, a}; };
  switch (f) {
    case 32: return with(FullRgb10(p[1], p[2], p[3], 8, matrix), AlphaOf8(p[0]));
    case Fcc("ABGR"): return with(FullRgb10(p[3], p[2], p[1], 8, matrix), AlphaOf8(p[0]));
    case Fcc("RGBA"): return with(FullRgb10(p[0], p[1], p[2], 8, matrix), AlphaOf8(p[3]));
    case Fcc("BGRA"): return with(FullRgb10(p[2], p[1], p[0], 8, matrix), AlphaOf8(p[3]));
    case Fcc("VRGB"): return with(VideoRgb10(p[1], p[2], p[3], true, matrix), AlphaOf8(p[0]));
    case 24: return FullRgb10(p[0], p[1], p[2], 8, matrix);
    case Fcc("24BG"): return FullRgb10(p[2], p[1], p[0], 8, matrix);
    case Fcc("b64a"):
      return with(FullRgb10(be16(2) >> 4, be16(4) >> 4, be16(6) >> 4, 12, matrix), AlphaOf16(be16(0)));
    case Fcc("L64A"):
      return with(FullRgb10(le16(2) >> 4, le16(4) >> 4, le16(6) >> 4, 12, matrix), AlphaOf16(le16(0)));
    case Fcc("A46L"):
      return with(FullRgb10(le16(4) >> 4, le16(2) >> 4, le16(0) >> 4, 12, matrix), AlphaOf16(le16(6)));
    case Fcc("F10k"): return FullRgb10(be(22), be(12), be(2), 10, matrix);
    case Fcc("S10k"): return VideoRgb10(be(22), be(12), be(2), false, matrix);
    case Fcc("F210"): return FullRgb10(be(20), be(10), be(0), 10, matrix);
    case Fcc("S210"): return VideoRgb10(be(20), be(10), be(0), false, matrix);
    case Fcc("r4fl"): {
      float v[4];  // A, Y', Cb, Cr
      std::memcpy(v, p, sizeof v);
      const int64_t a = FloatCode(v[0]);
      return {Clamp10(FloatCode(v[1]) + 64, 4, 1019), Clamp10(FloatCode(v[2]), 4, 1019),
              Clamp10(FloatCode(v[3]), 4, 1019), Clamp10((a * 876 + 510) / 1023 + 64, 4, 1019)};
    }
    case Fcc("v410"): return {le(12), le(2), le(22), 0};
    case Fcc("v408"): return {4 * p[1], 4 * p[0], 4 * p[2], 4 * p[3]};
    case Fcc("VUYA"): return {4 * p[2], 4 * p[1], 4 * p[0], 4 * p[3]};
    case Fcc("r408"): return {std::min(4 * p[1] + 64, 1019), 4 * p[2], 4 * p[3], AlphaOf8(p[0])};
    default: ADD_FAILURE() << "no reference for " << FormatText(f); return {};
  }
}

// A frame into a coded buffer of exactly the routine's bound, the whole
// buffer kept.
Frame EncodeExact(const RoutineEntry& e, int64_t bound, int width, int height, int32_t rowBytes, const uint8_t* base,
                  int matrix) {
  std::vector<uint8_t> coded(static_cast<size_t>(bound), 0xA5);
  int32_t wp = 0;
  uint32_t bp = 0;
  const RoutineCall c{width, height, rowBytes, const_cast<uint8_t*>(base), matrix, &wp, &bp, coded.data(), nullptr, 1};
  const CodecStatus s = e.call(c);
  return Frame{s, wp, bp, std::move(coded)};
}

// An image of `height` rows of exactly `stride` bytes (the base address
// is its lowest row for either stride sign).
struct Image10 {
  std::vector<uint8_t> bytes;
  size_t stride;
  int height;
  uint8_t* Row(int y) { return &bytes[static_cast<size_t>(y) * stride]; }
};

// The "V416" image of the reference pixels of `src` (read at `matrix`),
// each sample << 6 over low bits of noise, which the encoder ignores.
Image10 V416Of(PixelFormat f, const Image10& src, int width, int matrix, std::mt19937& rng) {
  const size_t unit = Info(f).unitBytes;
  Image10 out{std::vector<uint8_t>(static_cast<size_t>(8 * width) * src.height), static_cast<size_t>(8 * width),
              src.height};
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Px10 v = Reference10(f, &src.bytes[y * src.stride + x * unit], matrix);
      EXPECT_TRUE(v.y >= 0 && v.y <= 1023 && v.cb >= 0 && v.cb <= 1023 && v.cr >= 0 && v.cr <= 1023)
          << FormatText(f) << " pixel " << x << " row " << y << " outside 10 bits";
      uint8_t* q = out.Row(y) + 8 * x;
      const int s[4] = {v.cr, v.cb, v.y, v.a};
      for (int i = 0; i < 4; ++i) pix::StoreLE16(q + 2 * i, static_cast<uint16_t>((s[i] << 6) | (rng() & 63u)));
    }
  }
  return out;
}

// Video-range R'G'B' kept inside its nominal range (the "V416" image cannot
// hold the chroma beyond it).
void KeepVideoInRange(PixelFormat f, Image10& img, int width) {
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = img.Row(y) + 4 * x;
      if (f == pf::kVRGB) {
        for (int i = 1; i < 4; ++i) p[i] = static_cast<uint8_t>(16 + p[i] % 220);
      } else if (f == pf::kS10k || f == pf::kS210) {
        const int lo = f == pf::kS10k ? 2 : 0;
        uint32_t w = pix::LoadBE32(p);
        for (int c = 0; c < 3; ++c) {
          const int at = lo + 10 * c;
          const uint32_t v = 64 + ((w >> at) & 0x3FFu) % 877;
          w = (w & ~(0x3FFu << at)) | (v << at);
        }
        pix::StoreBE32(p, w);
      }
    }
  }
}

// The kinds of the 10-bit converting encoders: every kind but the 4:2:2
// layouts and "V416", whose own encoder is the one compared with.
bool Converts10(const Kind& k) {
  return Info(k.format).chroma != ChromaSampling::k422 && k.format != pf::kV416;
}

// Every converting encoder of the 10-bit codings codes the frame that the
// "V416" encoder of its coding codes from the pixels converted here: widths
// 1 to 40 and two of more pairs than a reading chunk holds, noise and runs,
// both scans and stride signs, every matrix, rows
// exactly as long as the layout's pixels, coded buffers of exactly the
// bound.
TEST(Ycc422SourcesFrames, TenBitEncodersEqualTheV416FrameOfTheConvertedPixels) {
  std::mt19937 rng(17);
  int routines = 0;
  for (const Kind& k : kKinds) {
    if (!Converts10(k)) continue;
    for (bool progressive : {false, true}) {
      const RoutineEntry& e = RoutineFor(k10Bit, k.format, k.alpha, progressive);
      const RoutineEntry& v416 = RoutineFor(k10Bit, pf::kV416, k.alpha, progressive);
      ++routines;
      int matrix = 0;
      const auto check = [&](int width, int height, bool runs, int sign) {
        SCOPED_TRACE(std::string(e.name) + " width " + std::to_string(width) + " height " + std::to_string(height) +
                     (runs ? " runs" : " noise") + (sign < 0 ? " bottom-up" : "") + " matrix " +
                     std::to_string(matrix));
        const size_t stride = static_cast<size_t>(StoredRowBytes(k.format, width));
        Image10 img{std::vector<uint8_t>(stride * height), stride, height};
        FillImage(k.format, runs, rng, img.bytes.data(), height, stride);
        KeepVideoInRange(k.format, img, width);
        const Image10 ref = V416Of(k.format, img, width, matrix, rng);
        const int64_t bound = k10Bit.bound(k.alpha, width, height);
        const int32_t s = sign;
        const Frame got =
            EncodeExact(e, bound, width, height, s * static_cast<int32_t>(stride), img.bytes.data(), matrix);
        const Frame want =
            EncodeExact(v416, bound, width, height, s * static_cast<int32_t>(ref.stride), ref.bytes.data(), matrix);
        EXPECT_EQ(got.status, want.status);
        EXPECT_EQ(got.wordPos, want.wordPos);
        EXPECT_EQ(got.bitPos, want.bitPos);
        EXPECT_EQ(got.bytes, want.bytes);
        EXPECT_EQ(got.status, 0);
      };
      for (int width = 1; width <= 40; ++width) {
        for (int sign : {1, -1}) {
          matrix = (matrix + 1) % 4;
          check(width, 3, width % 2 == 0, sign);
        }
      }
      // Rows of more pairs than one reading chunk.
      check(520, 2, true, 1);
      check(523, 2, false, -1);
    }
  }
  EXPECT_EQ(routines, 62);
}

// Video-range R'G'B' beyond its nominal range gives chroma below 0 and above
// 1023: the pair's filtered chroma is clamped to 0..1023 alike in the coded
// row, the raw row and the row above, so that the frame is the "V416"
// encoder's on the clamped samples. Rows of one colour each (the filter
// keeps a flat row's chroma): one pixel wide, the two colours beyond the
// range in turn, every row goes raw; eight wide, each colour twice, rows
// stay coded and the second of each pair predicts from the first above.
TEST(Ycc422SourcesFrames, TenBitChromaBeyondTheRangeClampedInCodedRawAndAboveRows) {
  struct Colour {
    int r, g, b;
  };
  const struct {
    PixelFormat format;
    std::vector<Colour> colours;  // the first two beyond the chroma range
  } layouts[] = {
      {pf::kVRGB, {{0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {16, 100, 235}, {128, 128, 128}}},
      {pf::kS10k, {{0, 0, 1023}, {1019, 1019, 4}, {4, 1023, 1023}, {64, 400, 940}, {512, 512, 512}}},
      {pf::kS210, {{4, 4, 1019}, {1023, 1023, 0}, {0, 1023, 1023}, {940, 64, 500}, {64, 64, 64}}},
  };
  for (const auto& l : layouts) {
    const auto pixel = [&](uint8_t* p, const Colour& c) {
      if (l.format == pf::kVRGB) {
        const int v[4] = {255, c.r, c.g, c.b};
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v[i]);
      } else {
        const int at = l.format == pf::kS10k ? 2 : 0;
        pix::StoreBE32(p, (static_cast<uint32_t>(c.r) << (at + 20)) | (static_cast<uint32_t>(c.g) << (at + 10)) |
                              (static_cast<uint32_t>(c.b) << at));
      }
    };
    // The first two colours are beyond the chroma range under every matrix.
    for (int c = 0; c < 2; ++c) {
      for (int m = 0; m < 3; ++m) {
        uint8_t p[4];
        pixel(p, l.colours[static_cast<size_t>(c)]);
        const Px10 v = Reference10(l.format, p, m);
        EXPECT_TRUE(v.cb > 1023 || v.cr > 1023 || v.cb < 0 || v.cr < 0) << FormatText(l.format) << " " << c << " " << m;
      }
    }
    for (const auto& [width, repeat] : {std::pair{1, 1}, std::pair{8, 2}}) {
      const int height = 10;
      Image10 img{std::vector<uint8_t>(static_cast<size_t>(4 * width * height)), static_cast<size_t>(4 * width),
                  height};
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          // One pixel wide: the two colours beyond the range in turn.
          const size_t n = width == 1 ? 2 : l.colours.size();
          pixel(img.Row(y) + 4 * x, l.colours[static_cast<size_t>(y / repeat) % n]);
        }
      for (bool progressive : {false, true}) {
        for (int matrix : {0, 1, 2}) {
          for (int sign : {1, -1}) {
            SCOPED_TRACE(FormatText(l.format) + " width " + std::to_string(width) +
                         (progressive ? " progressive" : "") +
                         " matrix " + std::to_string(matrix) + (sign < 0 ? " bottom-up" : ""));
            // The reference pixels with their chroma clamped.
            Image10 ref{std::vector<uint8_t>(static_cast<size_t>(8 * width * height)), static_cast<size_t>(8 * width),
                        height};
            for (int y = 0; y < height; ++y) {
              for (int x = 0; x < width; ++x) {
                const Px10 v = Reference10(l.format, img.Row(y) + 4 * x, matrix);
                const int c[4] = {Clamp10(v.cr, 0, 1023), Clamp10(v.cb, 0, 1023), v.y, 0};
                for (int i = 0; i < 4; ++i) {
                  pix::StoreLE16(ref.Row(y) + 8 * x + 2 * i, static_cast<uint16_t>(c[i] << 6));
                }
              }
            }
            const int64_t bound = k10Bit.bound(false, width, height);
            const Frame got = EncodeExact(RoutineFor(k10Bit, l.format, false, progressive), bound, width, height,
                                          sign * static_cast<int32_t>(img.stride), img.bytes.data(), matrix);
            const Frame want = EncodeExact(RoutineFor(k10Bit, pf::kV416, false, progressive), bound, width, height,
                                           sign * static_cast<int32_t>(ref.stride), ref.bytes.data(), matrix);
            EXPECT_EQ(got.status, 0);
            EXPECT_EQ(got.wordPos, want.wordPos);
            EXPECT_EQ(got.bitPos, want.bitPos);
            EXPECT_EQ(got.bytes, want.bytes);
            const int64_t bits = 32 * static_cast<int64_t>(got.wordPos) + got.bitPos;
            const int64_t raw = height * (1 + 40 * static_cast<int64_t>((width + 1) / 2));
            if (width == 1) {
              EXPECT_EQ(bits, raw) << "every row raw";
            } else {
              EXPECT_LT(bits, raw) << "rows coded";
            }
          }
        }
      }
    }
  }
}

// Luma and alpha of "v408" and "VUYA" are their 8-bit codes times 4 in the
// 10-bit codings, and come back exactly through the codings' decoders into
// the same layout (chroma is filtered and does not). The decoders are looked
// up in the registry; the test is skipped while one is missing.
TEST(Ycc422SourcesFrames, TenBitV408AndVuyaLumaAndAlphaComeBackThroughTheDecoders) {
  const struct {
    PixelFormat format;
    int y, a;  // byte places
  } layouts[] = {{pf::kv408, 1, 3}, {pf::kVUYA, 2, 3}};
  std::mt19937 rng(31);
  for (const auto& l : layouts) {
    for (bool alpha : {false, true}) {
      for (bool progressive : {false, true}) {
        const RoutineEntry* dec = FindRoutine(Direction::kDecode, l.format, k10Bit.Coding(alpha, progressive), false);
        if (dec == nullptr) {
          GTEST_SKIP() << "no decoder of " << test::CodingText(k10Bit.Coding(alpha, progressive)) << " into "
                       << FormatText(l.format) << " yet";
        }
        const RoutineEntry& enc = RoutineFor(k10Bit, l.format, alpha, progressive);
        for (int width : {1, 2, 7, 40}) {
          const int height = 4;
          SCOPED_TRACE(std::string(enc.name) + " width " + std::to_string(width));
          const size_t stride = static_cast<size_t>(4 * width);
          std::vector<uint8_t> img(stride * height);
          FillImage(l.format, width % 2 == 0, rng, img.data(), height, stride);
          const Frame f =
              EncodeExact(enc, k10Bit.bound(alpha, width, height), width, height, static_cast<int32_t>(stride),
                          img.data(), 0);
          ASSERT_EQ(f.status, 0);
          std::vector<uint8_t> out(img.size(), 0);
          std::vector<uint8_t> rowBuffer(alpha ? YCbCrA10bv4224pRowBufferSize(width)
                                               : YCbCr10bv422pRowBufferSize(width));
          int32_t wp = 0;
          uint32_t bp = 0;
          const RoutineCall c{width, height, static_cast<int32_t>(stride), out.data(), 0, &wp, &bp,
                              const_cast<uint8_t*>(f.bytes.data()), rowBuffer.data(), 1};
          ASSERT_EQ(dec->call(c), 0);
          EXPECT_EQ(wp, f.wordPos);
          EXPECT_EQ(bp, f.bitPos);
          for (size_t p = 0; p < img.size(); p += 4) {
            ASSERT_EQ(out[p + l.y], img[p + l.y]) << "pixel " << p / 4;
            if (alpha) {
              ASSERT_EQ(out[p + l.a], img[p + l.a]) << "pixel " << p / 4;
            }
          }
        }
      }
    }
  }
}

// Interlaced rows of one pair whose codes take 57 bits stay coded when they
// start in the first 7 bits of a word (the threshold counts whole words),
// 16 bits more than their raw form. Eight such rows fit the bound: four
// coded, four raw (4 x 57 + 4 x 41 bits). Sixty-four would pass it, and the
// frame is coded again with every row raw, which fits a coded buffer of
// exactly the bound: status 1 never comes from these encoders. The
// converting encoder gives the frame of the "V416" encoder both times.
TEST(Ycc422SourcesFrames, TenBitRowsJustAboveTheirRawSizeStayInTheBound) {
  // Y0 502 + 351 (a 16-bit code), Cb 512 + 99 (16), Y1 Y0 + 106 (12), Cr
  // 512 + 34 (12), both pixels of the pair the same chroma.
  EXPECT_EQ(vorel::test::CodeWord(kYCbCrA10bv4224iCodes, 351, 0) >> 24, 16u);
  EXPECT_EQ(vorel::test::CodeWord(kYCbCrA10bv4224iCodes, 99, 1) >> 24, 16u);
  EXPECT_EQ(vorel::test::CodeWord(kYCbCrA10bv4224iCodes, 106, 0) >> 24, 12u);
  EXPECT_EQ(vorel::test::CodeWord(kYCbCrA10bv4224iCodes, 34, 1) >> 24, 12u);
  const int width = 2;
  for (const auto& [height, bits] : {std::pair{8, 4 * 57 + 4 * 41}, std::pair{64, 64 * 41}}) {
    Image10 img{std::vector<uint8_t>(static_cast<size_t>(8 * height)), 8, height};
    for (int y = 0; y < height; ++y) {
      pix::StoreLE32(img.Row(y), (546u << 22) | (853u << 12) | (611u << 2));
      pix::StoreLE32(img.Row(y) + 4, (546u << 22) | (959u << 12) | (611u << 2));
    }
    std::mt19937 rng(19);
    const Image10 ref = V416Of(pf::kv410, img, width, 0, rng);
    const int64_t bound = k10Bit.bound(false, width, height);
    for (int sign : {1, -1}) {
      SCOPED_TRACE("height " + std::to_string(height) + (sign < 0 ? " bottom-up" : ""));
      const Frame got = EncodeExact(RoutineFor(k10Bit, pf::kv410, false, false), bound, width, height, sign * 8,
                                    img.bytes.data(), 0);
      const Frame want = EncodeExact(RoutineFor(k10Bit, pf::kV416, false, false), bound, width, height, sign * 16,
                                     ref.bytes.data(), 0);
      EXPECT_EQ(got.status, 0);
      EXPECT_EQ(32 * static_cast<int64_t>(got.wordPos) + got.bitPos, bits);
      EXPECT_EQ(got.wordPos, want.wordPos);
      EXPECT_EQ(got.bitPos, want.bitPos);
      EXPECT_EQ(got.bytes, want.bytes);
    }
  }
}

// Status 5 comes only from row addresses that wrap the address space: a
// negative stride larger than the base address. Row 0 lies at base +
// (height - 1) x |rowBytes|; each converting encoder codes it and stops
// (a row too long coded stays coded: the check comes before the rewrite),
// as the "V416" encoder does on the same pixels.
TEST(Ycc422SourcesStatuses, TenBitSourceRowThatWouldWrapTheAddressSpace) {
  const test::WrappingRows wrap;
  if (!wrap.Valid()) GTEST_SKIP() << "no page at the low address this test needs";
  const int32_t stride = test::WrappingRows::kStride;
  std::mt19937 rng(23);
  const int width = 5;
  for (const Kind& k : kKinds) {
    if (!Converts10(k)) continue;
    for (bool progressive : {false, true}) {
      const RoutineEntry& e = RoutineFor(k10Bit, k.format, k.alpha, progressive);
      SCOPED_TRACE(e.name);
      const size_t bytes = static_cast<size_t>(StoredRowBytes(k.format, width));
      Image10 img{std::vector<uint8_t>(bytes), bytes, 1};
      FillImage(k.format, false, rng, img.bytes.data(), 1, bytes);
      KeepVideoInRange(k.format, img, width);
      std::memcpy(wrap.Row0(), img.bytes.data(), bytes);
      const int64_t bound = k10Bit.bound(k.alpha, width, 2);
      const Frame got = EncodeExact(e, bound, width, 2, -stride, static_cast<const uint8_t*>(wrap.Base()), 1);
      EXPECT_EQ(got.status, kVorelSourceRow);
      // The "V416" encoder on the same pixels, its row 0 in the same page.
      const Image10 ref = V416Of(k.format, img, width, 1, rng);
      std::memcpy(wrap.Row0(2048), ref.bytes.data(), ref.stride);
      const Frame want = EncodeExact(RoutineFor(k10Bit, pf::kV416, k.alpha, progressive), bound, width, 2, -stride,
                                     static_cast<const uint8_t*>(wrap.Base(2048)), 1);
      EXPECT_EQ(want.status, kVorelSourceRow);
      EXPECT_EQ(got.wordPos, want.wordPos);
      EXPECT_EQ(got.bitPos, want.bitPos);
      EXPECT_EQ(got.bytes, want.bytes);
    }
  }
}

}  // namespace
