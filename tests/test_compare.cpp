// Image comparison: which bits of which bytes each comparison looks at, the
// row walk with signed strides, and the formats i0F refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/codec_api.h"
#include "core/fourcc.h"

namespace {

using vorel::Fcc;
using Bytes = std::vector<uint8_t>;
using LoopFn = CodecStatus (*)(uint32_t, uint32_t, int32_t, const void*, int32_t, const void*);
using Compare = std::function<CodecStatus(uint32_t width, uint32_t height, int32_t rowBytesA,
                                          const void* imageA, int32_t rowBytesB,
                                          const void* imageB)>;

// Binds the format and alpha flag so that i0F takes the same six arguments as the per-layout loops
// and can go through the same checker. The lambda captures by value because it outlives this
// call's parameters.
Compare ViaI0F(PixelFormat format, int32_t compareAlpha) {
  return [=](uint32_t w, uint32_t h, int32_t sa, const void* a, int32_t sb, const void* b) {
    return i0F(format, compareAlpha, w, h, sa, a, sb, b);
  };
}

// Repeatable pseudo-random bytes: the same n and seed always give the same buffer, so a failure
// can be reproduced.
Bytes Noise(size_t n, uint32_t seed) {
  Bytes out(n);
  for (uint8_t& b : out) {
    seed = seed * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of a generator that wraps at 2^32 repeat after
    // very short periods.
    b = static_cast<uint8_t>(seed >> 24);
  }
  return out;
}

// The kept bits of one unit repeated over a row.
Bytes RepeatUnit(const Bytes& unitKeep, size_t units) {
  Bytes row;
  for (size_t i = 0; i < units; ++i) row.insert(row.end(), unitKeep.begin(), unitKeep.end());
  return row;
}

Bytes Fill(size_t n, uint8_t value) { return Bytes(n, value); }

// The first argument is taken by value and extended, so the caller's mask is left alone.
// Concat(Fill(2, 0), Fill(6, 0xFF)) gives two ignored bytes followed by six compared ones.
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Little-endian bytes of "v210" word masks.
Bytes V210Keep(const std::vector<uint32_t>& words) {
  Bytes out;
  for (uint32_t w : words) {
    // The lowest byte goes first, whatever the host's byte order: 0x3FF becomes FF 03 00 00, so
    // bits 10 to 31 of that word are expected to be ignored.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }
  return out;
}

// Two images of `height` rows, each row `rowKeep.size()` bytes with no padding,
// in buffers of exactly that size: every bit is flipped in turn in image B and
// the comparison must report 6 exactly when the bit is one it keeps.
void ExpectFindsExactlyKeptBits(const Compare& compare, uint32_t width, const Bytes& rowKeep,
                                const std::string& what, uint32_t height = 2) {
  const size_t rowBytes = rowKeep.size();
  const Bytes a = Noise(rowBytes * height, static_cast<uint32_t>(rowBytes * 31 + width));
  Bytes b = a;
  const auto stride = static_cast<int32_t>(rowBytes);
  // The untouched copies must compare equal before any flip means anything. A failed ASSERT leaves
  // only this helper, and the calling test carries on with its next case.
  ASSERT_EQ(compare(width, height, stride, a.data(), stride, b.data()), kVorelOk) << what;
  int mismatches = 0;
  std::string first;
  for (size_t i = 0; i < b.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      b[i] = static_cast<uint8_t>(b[i] ^ (1u << bit));
      // Rows are packed, so the remainder gives the position inside the row: with 8-byte rows,
      // byte 11 of the image is byte 3 of row 1. Every row is held to the same mask.
      const bool kept = ((rowKeep[i % rowBytes] >> bit) & 1u) != 0;
      const CodecStatus got = compare(width, height, stride, a.data(), stride, b.data());
      // The exact status is checked in both directions: an ignored bit must give kVorelOk, and any
      // code other than kVorelImagesDiffer for a kept bit also counts as wrong.
      if (got != (kept ? kVorelImagesDiffer : kVorelOk)) {
        // Only the first wrong bit is described and the rest are counted, so a wrong mask yields
        // one failure message instead of one for each bit.
        if (mismatches++ == 0) {
          first = "byte " + std::to_string(i) + " bit " + std::to_string(bit) + " gave " +
                  std::to_string(got);
        }
      }
      // Undoes the flip, so that images A and B differ in exactly one bit at every comparison.
      b[i] = static_cast<uint8_t>(b[i] ^ (1u << bit));
    }
  }
  EXPECT_EQ(mismatches, 0) << what << ": first wrong answer at " << first;
}

// ---------------------------------------------------------------------------
// i0F: refused formats, empty images, masks per format and alpha flag.

TEST(I0F, UnhandledFormatsGive7WithoutReading) {
  // Some entries are near misses of handled codes: "2VUY" differs from the handled "2vuy" only in
  // letter case, so codes have to match exactly.
  const PixelFormat unhandled[] = {16,           Fcc("L555"), Fcc("L565"), 24,
                                   Fcc("24BG"),  Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA"),
                                   Fcc("VRGB"),  Fcc("A46L"), Fcc("F10k"), Fcc("S10k"),
                                   Fcc("F210"),  Fcc("S210"), Fcc("V416"), 0,
                                   Fcc("2VUY"),  Fcc("v211"), 0xFFFFFFFFu};
  for (PixelFormat f : unhandled) {
    for (int32_t alpha : {0, 1}) {
      // The size is non-zero and both images are null, so the format has to be refused before any
      // row is touched.
      EXPECT_EQ(i0F(f, alpha, 64, 64, 256, nullptr, -256, nullptr), kVorelUnsupported) << f;
      // Refusal takes precedence over the empty-image rule: a handled format of zero size gives
      // kVorelOk, an unhandled one must still give kVorelUnsupported.
      EXPECT_EQ(i0F(f, alpha, 0, 0, 0, nullptr, 0, nullptr), kVorelUnsupported) << f;
    }
  }
}

// Every code here also needs its bits described: in FormatMasks(), or for "v210" in V210Rows(),
// because its row is not one repeated unit.
const PixelFormat kHandled[] = {
    32,          Fcc("r408"), Fcc("v408"), Fcc("VUYA"), Fcc("b64a"), Fcc("L64A"),
    Fcc("r4fl"), Fcc("b48r"), Fcc("R10k"), Fcc("r210"), Fcc("v410"), Fcc("v216"),
    Fcc("Y216"), Fcc("2vuy"), Fcc("UYVY"), Fcc("yuvs"), Fcc("yuvu"), Fcc("v210")};

TEST(I0F, ZeroWidthOrHeightComparesNothing) {
  for (PixelFormat f : kHandled) {
    for (int32_t alpha : {0, 1}) {
      // Only one dimension is zero in each call, and the images are null, so either zero alone
      // must be enough to stop any read.
      EXPECT_EQ(i0F(f, alpha, 0, 100, 64, nullptr, -64, nullptr), kVorelOk) << f;
      EXPECT_EQ(i0F(f, alpha, 100, 0, 64, nullptr, -64, nullptr), kVorelOk) << f;
    }
  }
}

struct FormatMask {
  const char* name;
  PixelFormat format;
  // Two for the 4:2:2 layouts, where a pair of pixels shares one unit, otherwise one. The tests
  // use it to turn a width into a number of units.
  size_t pixelsPerUnit;
  Bytes keepWithAlpha;     // bits compared per unit byte, compareAlpha non-zero
  Bytes keepWithoutAlpha;  // and with compareAlpha zero
};

// Masks are in memory order, so a zero byte in the second mask shows where alpha is stored: first
// in "r408", last in "v408". Formats without alpha carry the same mask twice, which makes the test
// demand that the flag changes nothing for them.
std::vector<FormatMask> FormatMasks() {
  const Bytes all4 = Fill(4, 0xFF), all6 = Fill(6, 0xFF), all8 = Fill(8, 0xFF);
  const Bytes all16 = Fill(16, 0xFF);
  return {
      {"32", 32, 1, all4, {0x00, 0xFF, 0xFF, 0xFF}},
      {"r408", Fcc("r408"), 1, all4, {0x00, 0xFF, 0xFF, 0xFF}},
      {"v408", Fcc("v408"), 1, all4, {0xFF, 0xFF, 0xFF, 0x00}},
      {"VUYA", Fcc("VUYA"), 1, all4, {0xFF, 0xFF, 0xFF, 0x00}},
      {"b64a", Fcc("b64a"), 1, all8, Concat(Fill(2, 0), Fill(6, 0xFF))},
      {"L64A", Fcc("L64A"), 1, all8, Concat(Fill(2, 0), Fill(6, 0xFF))},
      {"r4fl", Fcc("r4fl"), 1, all16, Concat(Fill(4, 0), Fill(12, 0xFF))},
      {"b48r", Fcc("b48r"), 1, all6, all6},
      // Unused bits: big-endian bits 0-1, big-endian bits 30-31, little-endian bits 0-1.
      {"R10k", Fcc("R10k"), 1, {0xFF, 0xFF, 0xFF, 0xFC}, {0xFF, 0xFF, 0xFF, 0xFC}},
      {"r210", Fcc("r210"), 1, {0x3F, 0xFF, 0xFF, 0xFF}, {0x3F, 0xFF, 0xFF, 0xFF}},
      {"v410", Fcc("v410"), 1, {0xFC, 0xFF, 0xFF, 0xFF}, {0xFC, 0xFF, 0xFF, 0xFF}},
      {"v216", Fcc("v216"), 2, all8, all8},
      {"Y216", Fcc("Y216"), 2, all8, all8},
      {"2vuy", Fcc("2vuy"), 2, all4, all4},
      {"UYVY", Fcc("UYVY"), 2, all4, all4},
      {"yuvs", Fcc("yuvs"), 2, all4, all4},
      {"yuvu", Fcc("yuvu"), 2, all4, all4},
  };
}

// Widths 1 and 3 put the last pixel of an odd width into a pair whose second
// pixel lies beyond the width: that pair is compared whole in every 4:2:2 layout.
TEST(I0F, ComparesExactlyTheFormatsBitsWithAndWithoutAlpha) {
  for (const FormatMask& m : FormatMasks()) {
    for (uint32_t width : {1u, 3u, 4u}) {
      // Rounds up to whole units: with two pixels per unit, width 3 gives (3 + 1) / 2 = 2 units
      // and width 1 gives 1.
      const size_t units = (width + m.pixelsPerUnit - 1) / m.pixelsPerUnit;
      // The -1 checks that any non-zero flag turns alpha comparison on, not just 1.
      for (int32_t alpha : {1, -1, 0}) {
        const Bytes& keep = alpha != 0 ? m.keepWithAlpha : m.keepWithoutAlpha;
        ExpectFindsExactlyKeptBits(ViaI0F(m.format, alpha), width, RepeatUnit(keep, units),
                                   std::string(m.name) + " width " + std::to_string(width) +
                                       " alpha " + std::to_string(alpha));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// "v210": which words and bits of a row are compared.

struct V210Row {
  uint32_t width;
  // One mask per 32-bit word. The count also sets the size of the test row: width 2 has two words,
  // so 8 bytes, and nothing is allocated for the rest of a 16-byte block.
  std::vector<uint32_t> wordKeep;
};

// Three 10-bit fields fill bits 0 to 29; differences in bits 30 and 31 must be ignored.
const uint32_t kWhole = 0x3FFFFFFF;

// Six pixels fill four words, after which the pattern starts again: width 8 is the four whole
// words of width 6 followed by the two masks of width 2.
std::vector<V210Row> V210Rows() {
  return {
      // One pair: word 0 whole, of word 1 only Y1 (bits 0-9).
      {2, {kWhole, 0x3FF}},
      // Two pairs: two whole words, of word 2 Cr1 and Y3 (bits 0-19).
      {4, {kWhole, kWhole, 0xFFFFF}},
      {6, {kWhole, kWhole, kWhole, kWhole}},
      {8, {kWhole, kWhole, kWhole, kWhole, kWhole, 0x3FF}},
      {10, {kWhole, kWhole, kWhole, kWhole, kWhole, kWhole, 0xFFFFF}},
      {12, {kWhole, kWhole, kWhole, kWhole, kWhole, kWhole, kWhole, kWhole}},
      // Odd widths: the last pixel is inside the image, so its pair counts.
      {1, {kWhole, 0x3FF}},
      {3, {kWhole, kWhole, 0xFFFFF}},
      {5, {kWhole, kWhole, kWhole, kWhole}},
      {7, {kWhole, kWhole, kWhole, kWhole, kWhole, 0x3FF}},
  };
}

TEST(V210, ComparesTheRowsWordsAndFieldsOnly) {
  for (const V210Row& r : V210Rows()) {
    const Bytes keep = V210Keep(r.wordKeep);
    const std::string w = " width " + std::to_string(r.width);
    // "v210" has no alpha, so both flag values are held to the same mask.
    for (int32_t alpha : {0, 1}) {
      ExpectFindsExactlyKeptBits(ViaI0F(Fcc("v210"), alpha), r.width, keep, "i0F" + w);
    }
    // i0H is given the width in pixels, odd widths included, and must round up to the pair itself.
    // For i0e the test does the rounding: width 5 becomes 3 pairs, the same as width 6.
    ExpectFindsExactlyKeptBits(i0H, r.width, keep, "i0H" + w);
    // i0e counts pixel pairs.
    ExpectFindsExactlyKeptBits(i0e, (r.width + 1) / 2, keep, "i0e" + w);
  }
}

TEST(V210, ZeroPairsCompareNothing) {
  // The row count is non-zero and the images are null, so zero pairs alone must prevent any read.
  EXPECT_EQ(i0e(0, 5, 16, nullptr, 16, nullptr), kVorelOk);
}

// ---------------------------------------------------------------------------
// The per-layout loops.

struct Loop {
  const char* name;
  LoopFn fn;
  size_t pixelsPerUnit;
  // A single mask is enough here, since these functions take no alpha flag: whether alpha counts
  // is fixed by the function chosen.
  Bytes keep;
};

// Several functions share a mask because only the position of the compared bits matters here, not
// what they mean. A new entry is picked up by both Loops tests.
std::vector<Loop> Loops() {
  const Bytes all4 = Fill(4, 0xFF), all6 = Fill(6, 0xFF), all8 = Fill(8, 0xFF);
  const Bytes all16 = Fill(16, 0xFF);
  const Bytes last12 = Concat(Fill(4, 0), Fill(12, 0xFF));
  const Bytes last6of8 = Concat(Fill(2, 0), Fill(6, 0xFF));
  const Bytes first6of8 = Concat(Fill(6, 0xFF), Fill(2, 0));
  const Bytes v410 = {0xFC, 0xFF, 0xFF, 0xFF};
  const Bytes r210 = {0x3F, 0xFF, 0xFF, 0xFF};
  const Bytes first3 = {0xFF, 0xFF, 0xFF, 0x00};
  const Bytes last3 = {0x00, 0xFF, 0xFF, 0xFF};
  return {
      {"i0P", i0P, 1, all16},
      {"i0C", i0C, 1, all16},
      {"i01", i01, 1, last12},
      {"i0n", i0n, 1, last12},
      {"i0z", i0z, 1, all8},
      {"i08", i08, 1, all8},
      {"i05", i05, 1, all8},
      {"i0B", i0B, 1, last6of8},
      {"i0d", i0d, 1, last6of8},
      {"i0f", i0f, 1, first6of8},
      {"i0K", i0K, 1, first6of8},
      {"i0S", i0S, 1, all6},
      {"i0p", i0p, 1, all6},
      {"i03", i03, 1, all4},
      {"i0U", i0U, 1, all4},
      {"i0l", i0l, 1, all4},
      {"ImageVUYACompare", ImageVUYACompare, 1, all4},
      {"i0m", i0m, 1, all4},
      {"i0k", i0k, 1, v410},
      {"i0E", i0E, 1, v410},
      {"i0N", i0N, 1, v410},
      {"i0s", i0s, 1, r210},
      {"i0r", i0r, 1, r210},
      {"i0W", i0W, 1, first3},
      {"i0y", i0y, 1, first3},
      {"ImageVUY_Compare", ImageVUY_Compare, 1, first3},
      {"i0R", i0R, 1, last3},
      {"i0a", i0a, 1, last3},
      {"i0X", i0X, 1, last3},
      {"i07", i07, 2, all4},
      {"i0j", i0j, 2, all4},
      {"ImageUYVYCompare", ImageUYVYCompare, 2, all4},
      {"i0v", i0v, 2, all4},
      {"i00", i00, 2, all8},
      {"i0G", i0G, 2, all8},
  };
}

TEST(Loops, CompareExactlyTheirLayoutsBits) {
  for (const Loop& l : Loops()) {
    for (uint32_t width : {1u, 3u, 4u}) {
      const size_t units = (width + l.pixelsPerUnit - 1) / l.pixelsPerUnit;
      ExpectFindsExactlyKeptBits(l.fn, width, RepeatUnit(l.keep, units),
                                 std::string(l.name) + " width " + std::to_string(width));
    }
  }
}

TEST(Loops, ZeroWidthOrHeightComparesNothing) {
  // i0e and i0H are added by hand because their rows have no repeating unit and so do not fit the
  // Loop table. For i0e the 7 passed as width means pairs, which makes no difference to an empty
  // image.
  std::vector<std::pair<const char*, LoopFn>> all;
  for (const Loop& l : Loops()) all.emplace_back(l.name, l.fn);
  all.emplace_back("i0e", i0e);
  all.emplace_back("i0H", i0H);
  for (const auto& [name, fn] : all) {
    EXPECT_EQ(fn(0, 7, 64, nullptr, 64, nullptr), kVorelOk) << name;
    EXPECT_EQ(fn(7, 0, 64, nullptr, 64, nullptr), kVorelOk) << name;
  }
}

// ---------------------------------------------------------------------------
// "r4fl" compares bit patterns, not numbers.

struct FloatCase {
  const char* what;
  // Alpha comes first, matching the "r4fl" mask that drops the first four of 16 bytes when the
  // flag is zero.
  float a[4];  // A, Y', Cb, Cr
  float b[4];
  // Expected raw status codes: 0 for equal, 6 for different.
  CodecStatus withAlpha;
  CodecStatus withoutAlpha;
};

// A float comparison would fail in both directions: +0.0 equals -0.0 although the sign bits
// differ, and a NaN is unequal to itself although its bits are the same.
TEST(R4fl, ComparesBitPatterns) {
  // The tags 1 and 2 are there to give two NaNs with different payload bits; the "two NaN codes"
  // case depends on that difference.
  const float nan = std::nanf("1");
  const float otherNan = std::nanf("2");
  const FloatCase cases[] = {
      {"+0.0 and -0.0 in Y'", {1, 0.0f, 0, 0}, {1, -0.0f, 0, 0}, 6, 6},
      {"+0.0 and -0.0 in Cr", {1, 0.5f, 0, 0.0f}, {1, 0.5f, 0, -0.0f}, 6, 6},
      {"+0.0 and -0.0 in alpha", {0.0f, 0.5f, 0, 0}, {-0.0f, 0.5f, 0, 0}, 6, 0},
      {"1.0 and 0.0 in alpha", {1.0f, 0.5f, 0, 0}, {0.0f, 0.5f, 0, 0}, 6, 0},
      {"one NaN code on both sides", {1, nan, 0, 0}, {1, nan, 0, 0}, 0, 0},
      {"two NaN codes", {1, nan, 0, 0}, {1, otherNan, 0, 0}, 6, 6},
      {"equal pixels", {0.25f, 0.5f, -0.1f, 0.1f}, {0.25f, 0.5f, -0.1f, 0.1f}, 0, 0},
  };
  for (const FloatCase& c : cases) {
    Bytes a(16), b(16);
    std::memcpy(a.data(), c.a, 16);
    std::memcpy(b.data(), c.b, 16);
    EXPECT_EQ(i0F(Fcc("r4fl"), 1, 1, 1, 16, a.data(), 16, b.data()), c.withAlpha) << c.what;
    EXPECT_EQ(i0F(Fcc("r4fl"), 0, 1, 1, 16, a.data(), 16, b.data()), c.withoutAlpha) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Row walk: signed strides, padding, images in opposite directions.

// An image of `height` logical rows of `rowBytes` bytes stored `stride` apart;
// with a negative stride the first row is the highest in memory. The buffer
// ends exactly where the highest row ends, and the padding holds noise.
class StoredImage {
 public:
  // Takes packed rows and spreads them out by the stride. The height must be at least 1, because
  // height - 1 is unsigned, and the stride's magnitude must be at least rowBytes or the rows would
  // overwrite each other.
  StoredImage(const Bytes& rows, size_t rowBytes, uint32_t height, int32_t stride, uint32_t seed)
      : rowBytes_(rowBytes), height_(height), stride_(stride) {
    const size_t step = static_cast<size_t>(std::abs(stride));
    // The last row gets no padding: 4 rows of 20 bytes at stride 27 or -27 need 3 * 27 + 20 = 101
    // bytes. The noise has to be written before the rows are copied over it.
    data_ = Noise((height - 1) * step + rowBytes, seed);
    for (uint32_t k = 0; k < height; ++k) std::memcpy(Row(k), &rows[k * rowBytes], rowBytes);
  }
  // Finds logical row k from the start of the buffer. With height 4 and stride -27, row 0 lies at
  // offset 81 and row 3 at offset 0, so stepping from First() by the signed stride visits the rows
  // in logical order.
  uint8_t* Row(uint32_t k) {
    const size_t step = static_cast<size_t>(std::abs(stride_));
    return data_.data() + (stride_ >= 0 ? k : height_ - 1 - k) * step;
  }
  const void* First() { return Row(0); }
  int32_t Stride() const { return stride_; }
  size_t RowBytes() const { return rowBytes_; }

 private:
  size_t rowBytes_;
  uint32_t height_;
  int32_t stride_;
  // Owns the pixels; pointers from Row() and First() are good only while this object lives.
  Bytes data_;
};

struct StrideCase {
  const char* name;
  PixelFormat format;
  uint32_t width;
  // Includes the whole last pair of an odd width: "2vuy" at width 5 takes 3 pairs of 4 bytes, so
  // 12.
  size_t rowBytes;  // the stored row
};

TEST(Strides, SignedAndMixedStridesWalkTheSameRows) {
  const StrideCase formats[] = {
      {"32", 32, 5, 20},
      {"r4fl", Fcc("r4fl"), 3, 48},
      {"2vuy odd width", Fcc("2vuy"), 5, 12},
      {"v216 odd width", Fcc("v216"), 3, 16},
      {"v210 width 8", Fcc("v210"), 8, 24},
      {"v210 width 1", Fcc("v210"), 1, 8},
  };
  struct Strides {
    // For a 20-byte row, {0, 7, 1, -1} gives image A a stride of 20 and image B a stride of -27.
    int32_t padA, padB;  // stride = sign * (rowBytes + pad)
    int32_t signA, signB;
  };
  const Strides strideCases[] = {
      {0, 0, 1, 1},  {0, 0, -1, -1}, {0, 7, 1, -1},  {13, 0, -1, 1},
      {4, 36, -1, -1}, {100, 3, 1, 1}, {0, 100, -1, 1},
  };
  const uint32_t height = 4;
  for (const StrideCase& f : formats) {
    const Bytes rows = Noise(f.rowBytes * height, 77);
    for (const Strides& s : strideCases) {
      // Made signed before the multiplication, so that a sign of -1 gives a negative stride
      // instead of an unsigned wraparound.
      const auto row = static_cast<int32_t>(f.rowBytes);
      const int32_t strideA = s.signA * (row + s.padA);
      const int32_t strideB = s.signB * (row + s.padB);
      StoredImage a(rows, f.rowBytes, height, strideA, 1);
      // Same rows as image A but another noise seed, so the padding differs and a comparison that
      // strays into it would report a difference.
      StoredImage b(rows, f.rowBytes, height, strideB, 2);
      const std::string what = std::string(f.name) + " strides " + std::to_string(strideA) +
                               ", " + std::to_string(strideB);
      EXPECT_EQ(i0F(f.format, 1, f.width, height, a.Stride(), a.First(), b.Stride(), b.First()),
                kVorelOk)
          << what;
      // A change in any one row is found, and only the rows asked for are walked.
      for (uint32_t k = 0; k < height; ++k) {
        // Bit 0 of a row's first byte is compared in all the listed formats, but for "32" and
        // "r4fl" it belongs to alpha, so the calls here must keep the alpha flag at 1.
        b.Row(k)[0] ^= 0x01;
        EXPECT_EQ(i0F(f.format, 1, f.width, height, a.Stride(), a.First(), b.Stride(), b.First()),
                  kVorelImagesDiffer)
            << what << " row " << k;
        // A height of k covers rows 0 to k - 1, so the changed row is the first one outside and
        // must go unnoticed. With k = 0 nothing is compared.
        EXPECT_EQ(i0F(f.format, 1, f.width, k, a.Stride(), a.First(), b.Stride(), b.First()),
                  kVorelOk)
            << what << " first " << k << " rows";
        // Restores the row, so that the next pass again has a single changed row.
        b.Row(k)[0] ^= 0x01;
      }
    }
  }
}

}  // namespace
