// The tests' own support: buffers placed at a chosen phase, with guards;
// the sample comparison of images, masters of 8 and 16 bits, samples moved
// between layouts and frames made without chosen families;
// the reference coder at a precision no coding of the table has yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/pixel_io.h"
#include "support/buffers.h"
#include "support/coding.h"
#include "support/frames.h"
#include "support/reference_coder.h"
#include "support/stream.h"
#include "tables/code_sets.h"

namespace {

using namespace vorel;
using vorel::test::CodingText;
using vorel::test::FormatText;
using vorel::test::PhaseOf;
using vorel::test::PlacedBuffer;

TEST(PlacedBuffer, StartsAtTheChosenPhaseFilled) {
  for (size_t phase : {0u, 1u, 2u, 3u, 4u, 8u, 15u, 16u, 21u}) {
    for (size_t size : {0u, 1u, 17u, 100u}) {
      const PlacedBuffer b(size, phase, 0x5A, 0xC6);
      EXPECT_EQ(PhaseOf(b.data()), phase % 16) << "phase " << phase << " size " << size;
      EXPECT_EQ(b.size(), size);
      EXPECT_EQ(b.bytes(), std::vector<uint8_t>(size, 0x5A)) << "phase " << phase << " size " << size;
      EXPECT_TRUE(b.GuardsIntact()) << "phase " << phase << " size " << size;
    }
  }
}

TEST(PlacedBuffer, GuardsSeeAnyStoreOutsideAndNoneInside) {
  const size_t size = 9;
  for (size_t phase : {0u, 5u}) {
    PlacedBuffer b(size, phase, 0x00, 0xC6);
    uint8_t* const d = b.data();
    d[0] = 0xFF;
    d[size - 1] = 0xFF;
    EXPECT_TRUE(b.GuardsIntact()) << "phase " << phase;
    const size_t g = PlacedBuffer::kGuardBytes;
#ifdef VOREL_TEST_ASAN
    // The guards are poisoned instead: a touch there is reported at once.
    // (Poison covers whole 8-byte granules, so a guard byte that shares one
    // with the buffer's first byte stays open.)
    for (uint8_t* p : {d - phase - 1, d + size, d - g, d + size + g - 1}) {
      EXPECT_TRUE(__asan_address_is_poisoned(p)) << "byte " << (p - d) << " phase " << phase;
    }
    EXPECT_FALSE(__asan_address_is_poisoned(d));
    EXPECT_FALSE(__asan_address_is_poisoned(d + size - 1));
#else
    for (uint8_t* p : {d - 1, d + size, d - g, d + size + g - 1}) {
      *p = 0x00;
      EXPECT_FALSE(b.GuardsIntact()) << "byte " << (p - d) << " phase " << phase;
      *p = 0xC6;
      EXPECT_TRUE(b.GuardsIntact()) << "byte " << (p - d) << " phase " << phase;
    }
#endif
  }
}

TEST(PlacedBuffer, HoldsACopyAndKeepsItsAddressWhenMoved) {
  const std::vector<uint8_t> src = {1, 2, 3, 4, 5};
  PlacedBuffer a(src, 2, 0xC6);
  EXPECT_EQ(PhaseOf(a.data()), 2u);
  EXPECT_EQ(a.bytes(), src);
  const uint8_t* const at = a.data();
  const PlacedBuffer b(std::move(a));
  EXPECT_EQ(b.data(), at);
  EXPECT_EQ(b.bytes(), src);
  EXPECT_TRUE(b.GuardsIntact());
}

// ---------------------------------------------------------------------------
// DistanceOf on "v210": the 4:2:2 samples of the words, nothing else.

// Two "v210" images of 7 pixels (four pairs: the last word holds one
// sample) and two rows, their rows padded with bytes that differ.
struct V210Pair {
  test::Image a, b;
  V210Pair() {
    a = test::MakeImage(pf::kv210, 7, 2);
    a.rowBytes += 8;
    a.bytes.assign(static_cast<size_t>(a.rowBytes) * 2, 0x11);
    for (int32_t y = 0; y < 2; ++y) {
      for (int64_t s = 0; s < 16; ++s) pix::V210WriteSample(a.Row(y), s, static_cast<uint32_t>(s * 61 + y * 11 + 40));
    }
    b = a;
    for (int32_t y = 0; y < 2; ++y) std::fill(b.Row(y) + b.StoredRowBytes(), b.Row(y) + b.rowBytes, 0x99);
  }
  // Moves one sample of `b` by `delta` codes, the rest of its word kept.
  void Shift(int32_t y, int64_t sample, int delta) {
    uint8_t* w = b.Row(y) + 4 * (sample / 3);
    const uint32_t shift = static_cast<uint32_t>(sample % 3) * 10;
    const uint32_t word = pix::LoadLE32(w);
    const uint32_t v = static_cast<uint32_t>(static_cast<int>((word >> shift) & 1023u) + delta);
    pix::StoreLE32(w, (word & ~(1023u << shift)) | v << shift);
  }
};

TEST(DistanceOf, V210ComparesEverySampleAndNothingElse) {
  struct Case {
    const char* name;
    std::function<void(V210Pair&)> change;
    double maxDiff;
    int64_t over[4];
  };
  const Case cases[] = {
      {"same samples", [](V210Pair&) {}, 0, {0, 0, 0, 0}},
      {"last Y' of the partial last word, one code up",
       [](V210Pair& p) { p.Shift(1, 15, +1); }, 0.25, {1, 0, 0, 0}},
      {"first Cb, eight codes down", [](V210Pair& p) { p.Shift(0, 0, -8); }, 2.0, {1, 1, 0, 0}},
      {"a Cr in the middle, thirteen codes up", [](V210Pair& p) { p.Shift(0, 6, +13); }, 3.25, {1, 1, 1, 1}},
      {"two samples", [](V210Pair& p) { p.Shift(0, 4, +2); p.Shift(1, 9, -6); }, 1.5, {2, 1, 0, 0}},
      // Bits 30-31 of a word and the empty fields of the partial last word.
      {"bits outside the samples", [](V210Pair& p) {
         p.b.Row(0)[3] |= 0xC0;
         p.b.Row(1)[4 * 5 + 1] |= 0xFC;
         p.b.Row(1)[4 * 5 + 3] |= 0xFF;
       }, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    V210Pair p;
    c.change(p);
    const test::SampleDistance d = test::DistanceOf(p.a, p.b);
    EXPECT_TRUE(d.comparable) << c.name;
    EXPECT_EQ(d.samples, 2 * 16) << c.name;
    EXPECT_DOUBLE_EQ(d.maxDiff, c.maxDiff) << c.name;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(d.over[k], c.over[k]) << c.name << " over " << k;
    EXPECT_EQ(test::DistanceOf(p.b, p.a).maxDiff, d.maxDiff) << c.name;
  }
}

// ---------------------------------------------------------------------------
// Rearranged: samples moved between layouts of one kind and field width.

TEST(Rearranged, MovesFieldsOfEveryWidthByTheirPlaces) {
  struct Case {
    PixelFormat from, to;
    std::vector<uint8_t> unit;      // every unit of the source
    std::vector<uint8_t> expected;  // every unit of the result; empty: refused
  };
  const Case cases[] = {
      // 8-bit fields, and chroma into two's complement.
      {pf::k32, pf::kBGRA, {0xFF, 0x11, 0x22, 0x33}, {0x33, 0x22, 0x11, 0xFF}},
      {pf::k2vuy, pf::kyuvs, {0x80, 0x10, 0x90, 0xEB}, {0x10, 0x80, 0xEB, 0x90}},
      {pf::k2vuy, pf::kyuvu, {0x80, 0x10, 0x90, 0xEB}, {0x10, 0x00, 0xEB, 0x10}},
      // 10-bit fields of a big-endian word: R, G, B at 22, 12, 2 and at 20,
      // 10, 0; the bits outside the fields neither read nor written.
      {pf::kF10k, pf::kF210, {0x55, 0x6A, 0xA3, 0xC3}, {0x15, 0x5A, 0xA8, 0xF0}},
      {pf::kF210, pf::kF10k, {0xD5, 0x5A, 0xA8, 0xF0}, {0x55, 0x6A, 0xA3, 0xC0}},
      {pf::kS10k, pf::kS210, {0xFF, 0xC0, 0x18, 0x00}, {0x3F, 0xF0, 0x06, 0x00}},
      // 16-bit fields in either byte order; alpha where both have it, zero
      // where the source has none.
      {pf::kb64a, pf::kA46L, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0},
       {0xF0, 0xDE, 0xBC, 0x9A, 0x78, 0x56, 0x34, 0x12}},
      {pf::kb64a, pf::kL64A, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0},
       {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xF0, 0xDE}},
      {pf::kb48r, pf::kb64a, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, {0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}},
      {pf::kb64a, pf::kb48r, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}, {0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}},
      // Refused: another convention, field width, unit, chroma or model.
      {pf::kF10k, pf::kS10k, {0x55, 0x6A, 0xA3, 0xC3}, {}},
      {pf::kb48r, pf::kF10k, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, {}},
      {pf::kv216, pf::kY216, {1, 2, 3, 4, 5, 6, 7, 8}, {}},
      {pf::k2vuy, pf::kv210, {0x80, 0x10, 0x90, 0xEB}, {}},
      {pf::kv410, pf::kF10k, {0x55, 0x6A, 0xA3, 0xC3}, {}},
      {pf::kV416, pf::kb64a, {1, 2, 3, 4, 5, 6, 7, 8}, {}},
  };
  for (const Case& c : cases) {
    const PixelFormatInfo& f = *FindPixelFormat(c.from);
    const std::string name = FormatText(c.from) + " to " + FormatText(c.to);
    ASSERT_EQ(c.unit.size(), f.unitBytes) << name;
    // Two units a row, two rows, the rows padded with bytes no unit holds.
    test::Image from = test::MakeImage(c.from, 2 * test::PixelsPerUnit(c.from), 2);
    from.rowBytes += 5;
    from.bytes.assign(static_cast<size_t>(from.rowBytes) * 2, 0xEE);
    for (int32_t y = 0; y < 2; ++y) {
      for (size_t k = 0; k < 2; ++k) std::copy(c.unit.begin(), c.unit.end(), from.Row(y) + k * c.unit.size());
    }
    const test::Image out = test::Rearranged(from, c.to);
    if (c.expected.empty()) {
      EXPECT_TRUE(out.empty()) << name;
      continue;
    }
    ASSERT_EQ(out.format, c.to) << name;
    ASSERT_EQ(out.width, from.width) << name;
    ASSERT_EQ(out.height, 2) << name;
    ASSERT_EQ(static_cast<size_t>(out.StoredRowBytes()), 2 * c.expected.size()) << name;
    for (int32_t y = 0; y < 2; ++y) {
      for (size_t k = 0; k < 2; ++k) {
        const uint8_t* u = out.Row(y) + k * c.expected.size();
        EXPECT_EQ(std::vector<uint8_t>(u, u + c.expected.size()), c.expected) << name << " row " << y << " unit " << k;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Masters of 8 and 16 bits.

// A P6 file of `header` and `body` in the tests' scratch directory.
std::string WritePpm(const std::string& name, const std::string& header, const std::vector<uint8_t>& body) {
  const std::string path = (std::filesystem::path(::testing::TempDir()) / ("vorel_support_" + name + ".ppm")).string();
  std::ofstream out(path, std::ios::binary);
  out << header;
  out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
  return path;
}

// Big-endian 16-bit samples.
std::vector<uint8_t> Be16(std::initializer_list<uint32_t> samples) {
  std::vector<uint8_t> out;
  for (uint32_t v : samples) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

TEST(ReadPpm, ReadsEightAndSixteenBitFilesAndRefusesFaults) {
  struct Case {
    const char* name;
    std::string header;
    std::vector<uint8_t> body;
    int32_t width, height;           // asked for (0: the whole image)
    PixelFormat format;              // 0: refused
    std::vector<uint8_t> expected;   // the image's stored rows, top first
  };
  const Case cases[] = {
      {"8-bit", "P6\n2 1\n255\n", {1, 2, 3, 250, 251, 252}, 0, 0, pf::k24, {1, 2, 3, 250, 251, 252}},
      {"8-bit with a comment, its centre", "P6\n# made by hand\n3 1\n255\n", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, 1,
       pf::k24, {4, 5, 6}},
      {"16-bit of maxval 65535", "P6\n2 1\n65535\n", Be16({0, 1, 0x1234, 0xFFFF, 0x8000, 0x00FF}), 0, 0, pf::kb48r,
       Be16({0, 1, 0x1234, 0xFFFF, 0x8000, 0x00FF})},
      {"10-bit samples scaled to 16 bits", "P6\n2 1\n1023\n", Be16({0, 1, 512, 1023, 700, 1023}), 0, 0, pf::kb48r,
       Be16({0, 64, 32800, 65535, 44843, 65535})},
      {"16-bit, its centre", "P6\n3 3\n65535\n",
       Be16({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 0xABCD, 0x0102, 0xFEDC, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9}), 1, 1,
       pf::kb48r, Be16({0xABCD, 0x0102, 0xFEDC})},
      {"maxval below 255", "P6\n1 1\n100\n", {1, 2, 3}, 0, 0, 0, {}},
      {"maxval above 65535", "P6\n1 1\n65536\n", Be16({1, 2, 3}), 0, 0, 0, {}},
      {"16-bit cut short", "P6\n2 1\n65535\n", Be16({1, 2, 3, 4, 5}), 0, 0, 0, {}},
      {"a sample above maxval", "P6\n1 1\n1023\n", Be16({1, 1024, 3}), 0, 0, 0, {}},
      {"smaller than asked", "P6\n1 1\n65535\n", Be16({1, 2, 3}), 2, 1, 0, {}},
      {"not P6", "P5\n1 1\n255\n", {1, 2, 3}, 0, 0, 0, {}},
  };
  int file = 0;
  for (const Case& c : cases) {
    const std::string path = WritePpm(std::to_string(file++), c.header, c.body);
    std::string error;
    const test::Image im = test::ReadPpm(path, c.width, c.height, error);
    std::filesystem::remove(path);
    if (c.format == 0) {
      EXPECT_TRUE(im.empty()) << c.name;
      EXPECT_FALSE(error.empty()) << c.name;
      continue;
    }
    ASSERT_FALSE(im.empty()) << c.name << ": " << error;
    EXPECT_EQ(im.format, c.format) << c.name;
    const size_t n = static_cast<size_t>(im.StoredRowBytes());
    std::vector<uint8_t> rows;
    for (int32_t y = 0; y < im.height; ++y) rows.insert(rows.end(), im.Row(y), im.Row(y) + n);
    EXPECT_EQ(rows, c.expected) << c.name;
  }
}

// A 16-bit synthetic master is the 8-bit one's picture (each 8-bit sample
// v as v x 257) with the steps between: a gradient takes more than 256
// values in a channel, where the 8-bit one cannot.
TEST(SyntheticMaster, SixteenBitsHoldTheSamePictureFiner) {
  constexpr int32_t kW = 640, kH = 8;
  for (test::FrameKind kind : {test::FrameKind::kGradient, test::FrameKind::kTexture, test::FrameKind::kBars}) {
    const test::Image m8 = test::SyntheticMaster(kind, kW, kH, 3);
    const test::Image m16 = test::SyntheticMaster(kind, kW, kH, 3, test::kMasterFormat16);
    ASSERT_EQ(m8.format, test::kMasterFormat);
    ASSERT_EQ(m16.format, pf::kb48r);
    ASSERT_EQ(m16.width, kW);
    ASSERT_EQ(m16.height, kH);
    double worst = 0;
    std::set<uint32_t> reds;
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t i = 0; i < 3 * kW; ++i) {
        const uint32_t wide = pix::LoadBE16(m16.Row(y) + 2 * i);
        worst = std::max(worst, std::abs(wide / 257.0 - m8.Row(y)[i]));
        if (i % 3 == 0) reds.insert(wide);
      }
    }
    EXPECT_LE(worst, 0.5 + 0.5 / 257) << test::KindName(kind);
    if (kind == test::FrameKind::kGradient) {
      EXPECT_GT(reds.size(), 256u);
    }
    // Expressed in an 8-bit layout through a coding, it is the 8-bit
    // master, give or take the rounding.
    const test::SampleDistance d = test::DistanceOf(test::ExpressIn(m16, test::kMasterFormat), m8);
    EXPECT_TRUE(d.comparable) << test::KindName(kind);
    EXPECT_LE(d.maxDiff, 1.0) << test::KindName(kind);
  }
  const test::Image noise = test::SyntheticMaster(test::FrameKind::kNoise, 5, 3, 1, test::kMasterFormat16);
  EXPECT_EQ(noise.format, pf::kb48r);
  EXPECT_EQ(noise.bytes.size(), 5u * 3 * 6);
  EXPECT_TRUE(test::SyntheticMaster(test::FrameKind::kBars, 4, 4, 1, pf::k32).empty());
}

// ---------------------------------------------------------------------------
// Frames made without chosen families.

// For every layout: with the family of each best link found excluded in
// turn, every next link is of a family not yet excluded; with every family
// excluded there is no link, nor a frame but in the master's own layout.
TEST(LinkCoding, TakesNoCodingOfAnExcludedFamily) {
  std::vector<const FamilyDescription*> all(kFamilies, kFamilies + kFamilyCount);
  int linked = 0, relinked = 0;
  for (const PixelFormatInfo& f : kPixelFormats) {
    std::vector<const FamilyDescription*> excluded;
    for (CodingFormat c = test::LinkCoding(test::kMasterFormat, f.code); c != 0;
         c = test::LinkCoding(test::kMasterFormat, f.code, test::Families(excluded))) {
      const FamilyDescription* family = FamilyOf(c);
      ASSERT_NE(family, nullptr) << FormatText(f.code);
      EXPECT_EQ(std::find(excluded.begin(), excluded.end(), family), excluded.end())
          << FormatText(f.code) << " through " << CodingText(c) << ", whose family is excluded";
      if (std::find(excluded.begin(), excluded.end(), family) != excluded.end()) break;
      linked += excluded.empty();
      relinked += !excluded.empty();
      excluded.push_back(family);
    }
    EXPECT_EQ(test::LinkCoding(test::kMasterFormat, f.code, test::Families(all)), 0u) << FormatText(f.code);
    if (f.code != test::kMasterFormat) {
      const test::Image master = test::SyntheticMaster(test::FrameKind::kBars, 8, 2);
      EXPECT_TRUE(test::ExpressIn(master, f.code, test::Families(all)).empty()) << FormatText(f.code);
    }
  }
  // Layouts that several families link to are what the exclusion is for.
  EXPECT_GT(linked, 0);
  EXPECT_GT(relinked, 0);
}

// 10-bit samples through a 1024-value code set: rows of the 8-bit R'G'B'
// coding's shape at 10 bits, read back with the set's own decoding. From the
// start 512, the pixel (513, 514, 516) codes R 1, G - R 1, B - G 2; the next,
// (1, 1000, 3), has residuals of 16-bit codes, crosses its word and goes raw,
// 10 bits a sample; the one after it repeats it and codes zeros.
TEST(ReferenceCoder, TenBitSamplesThroughAThousandValueCodeSet) {
  using namespace vorel::test;
  ReferenceCoding c = ReferenceRow(vorel::cf::kRGB8bfi);
  c.bits = 10;
  c.start = {512, 512, 512, 512};
  c.codes = RefCodes::Of(vorel::kRGBA10bfiCodes);
  const RefImage img{1, {{513, 514, 516}, {1, 1000, 3}, {1, 1000, 3}}};
  const RefFrame f = ReferenceEncode(c, img, 7);
  EXPECT_EQ(f.rowRaw, (std::vector<bool>{false, true, false}));
  StreamReader in(f.bytes.data(), f.bytes.size(), 0, 7);
  const auto codes = [&] {
    std::vector<uint32_t> v;
    for (const int column : {1, 0, 0}) v.push_back(in.Code(vorel::kRGBA10bfiCodes, column));
    return v;
  };
  EXPECT_EQ(in.Bits(1), 0u);
  EXPECT_EQ(codes(), (std::vector<uint32_t>{1, 1, 2}));
  EXPECT_EQ(in.Bits(1), 1u);
  EXPECT_EQ((std::vector<uint32_t>{in.Bits(10), in.Bits(10), in.Bits(10)}), (std::vector<uint32_t>{1, 1000, 3}));
  EXPECT_EQ(in.Bits(1), 0u);
  EXPECT_EQ(codes(), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(in.Position(), f.endBit);
}

}  // namespace
