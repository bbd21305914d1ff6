// Pixel-format catalogue, normaliser, queries and the pixel I/O building blocks.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/codec_api.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "support/table_rows.h"

namespace {

using vorel::Fcc;
using vorel::PixelFormatInfo;
namespace pf = vorel::pf;
namespace pix = vorel::pix;

// Codes below 256 print as decimal numbers, larger ones as their four bytes from the most
// significant down, in quotes: 0x76323130 prints as "v210" in quotes. The bytes go in unchecked,
// so a code such as 0xFFFFFFFF puts unprintable characters in a failure message.
std::string Name(PixelFormat code) {
  if (code < 256) return std::to_string(code);
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((code >> shift) & 0xFF);
  return "\"" + s + "\"";
}

// The building blocks are usable in constant expressions.
static_assert(vorel::FindPixelFormat(pf::kv210)->unit == vorel::PixelUnit::kGroup6);
// Seven pixels round up to 4 pairs, which hold 16 samples. At three samples to a 32-bit word that
// takes 6 words, hence 24 bytes.
static_assert(vorel::StoredRowBytes(*vorel::FindPixelFormat(pf::kv210), 7) == 24);
// Widening shifts left, 200 << 8 = 0xC800, and narrowing drops the low bits without rounding:
// 0xC8FF >> 7 = 401, although the bits dropped are all ones.
static_assert(pix::ToField(200, 8, 16) == 0xC800 && pix::FromField(0xC8FF, 16, 9) == 401);
// 675 * 219 / 1023 is 144.501, so rounding to the nearest would give 161 once 16 is added. The
// expected 160 pins the result one step lower, and a rewrite as a plain rounded division would
// break it. An alpha of 240 lies above video white, 235, and saturates at 255.
static_assert(pix::RgbFull10ToVideo8(675) == 160 && pix::AlphaVideo8ToFull8(240) == 255);
// A "Y216" field at 10 bits is read as field >> 4 and then held to 4..1019, so 0xFFFF gives 4095
// and then 1019. The alpha field carries the 8-bit value in its high byte and sets bit 7 as well
// once the value reaches 128.
static_assert(pix::ReadY216(0xFFFF, 10) == 1019 && pix::UAlphaToField16(128) == 0x8080);

// ---------------------------------------------------------------------------
// Catalogue

TEST(Catalogue, EveryCodeOnceAndFound) {
  std::set<PixelFormat> seen;
  // The set catches a code listed twice. Comparing addresses rather than contents shows that the
  // lookup returns this very row and no copy or earlier twin of it.
  for (const PixelFormatInfo& f : vorel::kPixelFormats) {
    EXPECT_TRUE(seen.insert(f.code).second) << Name(f.code);
    EXPECT_EQ(vorel::FindPixelFormat(f.code), &f) << Name(f.code);
    EXPECT_TRUE(vorel::InCatalogue(f.code)) << Name(f.code);
  }
  // A layout added to the catalogue changes this count, and also needs a row in
  // StoredRowBytesOfEveryLayout and a place among the known codes of Queries.AllKnownCodes, which
  // both cover the whole table.
  EXPECT_EQ(seen.size(), 31u);
  // Being known elsewhere does not put a code in the catalogue. sf0 turns kR10k, kr210 and
  // 0x59565955 into other codes, and the queries answer for kV210, yet none of them has a row
  // here. A caller has to normalise a code before looking it up.
  for (PixelFormat other : {0u, 3u, pf::kR10k, pf::kr210, pf::k2Vuy, pf::kV210, 0x59565955u}) {
    EXPECT_EQ(vorel::FindPixelFormat(other), nullptr) << Name(other);
    EXPECT_FALSE(vorel::InCatalogue(other)) << Name(other);
  }
}

// Constant evaluation asks InCatalogue, whatever the build's sanitizers.
static_assert(vorel::InCatalogue(pf::kv408) && !vorel::InCatalogue(pf::kR10k));
static_assert(vorel::HasAlpha(vorel::kFormatInfo<pf::kr4fl>));

// A layout with alpha has a `_` token for codings without alpha and the same
// token with the alpha letter for codings with alpha, which use one more
// sample's bits; a layout without alpha has one token.
TEST(Catalogue, TokensAndCheckBitsFollowAlpha) {
  for (const PixelFormatInfo& f : vorel::kPixelFormats) {
    const std::string plain = f.token[0], alpha = f.token[1];
    if (vorel::HasAlpha(f)) {
      // The first underscore marks where the alpha letter goes, and it may stand at either end:
      // "_RGB" and "ARGB" have it at 0, "b64_" and "b64a" at 3. The text before and after it must
      // match, and the letter may be of either case.
      const size_t gap = plain.find('_');
      ASSERT_NE(gap, std::string::npos) << Name(f.code);
      EXPECT_EQ(plain.substr(0, gap), alpha.substr(0, gap)) << Name(f.code);
      EXPECT_EQ(plain.substr(gap + 1), alpha.substr(gap + 1)) << Name(f.code);
      EXPECT_TRUE(alpha[gap] == 'A' || alpha[gap] == 'a') << Name(f.code);
      // The count without alpha covers three samples, so a third of it is one sample: 24 + 8 = 32,
      // 30 + 10 = 40, 96 + 32 = 128.
      EXPECT_EQ(f.bitsPerPixel[1], f.bitsPerPixel[0] + f.bitsPerPixel[0] / 3) << Name(f.code);
    } else {
      EXPECT_EQ(plain, alpha) << Name(f.code);
      EXPECT_EQ(plain.find('_'), std::string::npos) << Name(f.code);
      EXPECT_EQ(f.bitsPerPixel[0], f.bitsPerPixel[1]) << Name(f.code);
    }
  }
}

TEST(Catalogue, CheckNumbersOfSelectedLayouts) {
  // Index 0 of token and bpp is for codings without alpha, index 1 for codings with it. The bits
  // counted are those the check asks for, not those stored: "b48r" takes 6 bytes a pixel but
  // counts 30 bits. A mask is the boundary less one, so 3 stands for 4 bytes and 0 for no
  // boundary.
  struct Row {
    PixelFormat code;
    const char* token[2];
    int32_t bpp[2];
    uint32_t mask, vectorMask;
  };
  const Row rows[] = {
      {pf::k16, {"B555", "B555"}, {15, 15}, 1, 1},      {pf::kL565, {"L565", "L565"}, {16, 16}, 1, 1},
      {pf::k24, {"RGB", "RGB"}, {24, 24}, 0, 0},        {pf::k32, {"_RGB", "ARGB"}, {24, 32}, 3, 3},
      {pf::kb48r, {"b48r", "b48r"}, {30, 30}, 1, 1},    {pf::kb64a, {"b64_", "b64a"}, {30, 40}, 3, 7},
      {pf::kL64A, {"L64_", "L64A"}, {30, 40}, 3, 3},    {pf::kA46L, {"_46L", "A46L"}, {30, 40}, 3, 3},
      {pf::kr4fl, {"_r4fl", "Ar4fl"}, {96, 128}, 3, 3}, {pf::kv216, {"v216", "v216"}, {20, 20}, 3, 7},
      {pf::kY216, {"Y216", "Y216"}, {20, 20}, 3, 3},    {pf::kv210, {"v210", "v210"}, {20, 20}, 3, 3},
      {pf::kVUYA, {"VUY_", "VUYA"}, {24, 32}, 3, 3},    {pf::kyuvu, {"yuvu", "yuvu"}, {16, 16}, 3, 3},
  };
  for (const Row& r : rows) {
    const PixelFormatInfo* f = vorel::FindPixelFormat(r.code);
    // A fatal assertion, since the checks below dereference the pointer.
    ASSERT_NE(f, nullptr) << Name(r.code);
    for (int a = 0; a < 2; ++a) {
      EXPECT_STREQ(vorel::RoutineToken(*f, a == 1), r.token[a]) << Name(r.code);
      EXPECT_EQ(vorel::CheckBitsPerPixel(*f, a == 1), r.bpp[a]) << Name(r.code);
    }
    EXPECT_EQ(vorel::CheckAlignMask(*f, false), r.mask) << Name(r.code);
    EXPECT_EQ(vorel::CheckAlignMask(*f, true), r.vectorMask) << Name(r.code);
  }
}

// The boundary off which each layout's base address and stride warn (16,
// 17), as the header lists them: none for 24 and "24BG", 2 bytes for the
// 16-bit words and "b48r", 4 bytes for every other layout; the vector
// routes into "b64a" and "v216" take the base address on 8 bytes.
TEST(Catalogue, AlignmentBoundaryOfEveryLayout) {
  const std::set<PixelFormat> none = {pf::k24, pf::k24BG};
  const std::set<PixelFormat> two = {pf::k16, pf::kL555, pf::kL565, pf::kb48r};
  const std::set<PixelFormat> eightForVector = {pf::kb64a, pf::kv216};
  for (const PixelFormatInfo& f : vorel::kPixelFormats) {
    // A layout in neither set is expected on 4 bytes. One added to the catalogue with another
    // boundary therefore fails here until it is put in the right set.
    const uint32_t mask = none.count(f.code) ? 0 : two.count(f.code) ? 1 : 3;
    EXPECT_EQ(vorel::CheckAlignMask(f, false), mask) << Name(f.code);
    // For the vector routes just the two listed layouts rise to 8 bytes; the rest keep the mask
    // they have on the scalar ones.
    EXPECT_EQ(vorel::CheckAlignMask(f, true), eightForVector.count(f.code) ? 7 : mask) << Name(f.code);
  }
}

// Row sizes from the layout descriptions: bytes per pixel, bytes per pair, or
// whole "v210" words.
TEST(Catalogue, StoredRowBytesOfEveryLayout) {
  // The kind says what the byte count of a row multiplies: pixels, or pairs with an odd width
  // rounded up. The kV210 row leaves its count at 0, because its sizes come from the word table
  // below.
  enum Kind { kPerPixel, kPerPair, kV210 };
  struct Row {
    PixelFormat code;
    Kind kind;
    int bytes;
  };
  const Row rows[] = {
      {pf::k16, kPerPixel, 2},   {pf::kL555, kPerPixel, 2}, {pf::kL565, kPerPixel, 2},
      {pf::k24, kPerPixel, 3},   {pf::k24BG, kPerPixel, 3}, {pf::k32, kPerPixel, 4},
      {pf::kABGR, kPerPixel, 4}, {pf::kRGBA, kPerPixel, 4}, {pf::kBGRA, kPerPixel, 4},
      {pf::kVRGB, kPerPixel, 4}, {pf::kb48r, kPerPixel, 6}, {pf::kb64a, kPerPixel, 8},
      {pf::kL64A, kPerPixel, 8}, {pf::kA46L, kPerPixel, 8}, {pf::kF10k, kPerPixel, 4},
      {pf::kS10k, kPerPixel, 4}, {pf::kF210, kPerPixel, 4}, {pf::kS210, kPerPixel, 4},
      {pf::kr4fl, kPerPixel, 16}, {pf::kV416, kPerPixel, 8}, {pf::kv410, kPerPixel, 4},
      {pf::kv408, kPerPixel, 4}, {pf::kVUYA, kPerPixel, 4}, {pf::kr408, kPerPixel, 4},
      {pf::kv216, kPerPair, 8},  {pf::kY216, kPerPair, 8},  {pf::kv210, kV210, 0},
      {pf::k2vuy, kPerPair, 4},  {pf::kyuvs, kPerPair, 4},  {pf::kUYVY, kPerPair, 4},
      {pf::kyuvu, kPerPair, 4},
  };
  vorel::test::ExpectRowForEveryLayout("rows", rows,
                                       [](const Row& r, const PixelFormatInfo& f) { return r.code == f.code; });
  // The same 31 that EveryCodeOnceAndFound expects of the catalogue, so the table can hold neither
  // a spare row nor a second one for some layout.
  ASSERT_EQ(std::size(rows), 31u);
  // "v210" words per row for widths 1..13: pairs 1,1,2,2,3,3,4,4,5,5,6,6,7.
  const int v210Words[14] = {0, 2, 2, 3, 3, 4, 4, 6, 6, 7, 7, 8, 8, 10};
  for (const Row& r : rows) {
    const PixelFormatInfo* f = vorel::FindPixelFormat(r.code);
    ASSERT_NE(f, nullptr) << Name(r.code);
    // Thirteen widths run through two whole "v210" groups of six pixels and into a third, so each
    // way a group can be partly filled occurs. Entry 0 of the word table is there just to let the
    // width index it directly.
    for (int32_t width = 1; width <= 13; ++width) {
      // Chroma is shared by two pixels, so a last odd pixel still takes a whole pair: width 7
      // gives 4 pairs, or 16 bytes in "2vuy".
      const int pairs = (width + 1) / 2;
      const int64_t expected = r.kind == kPerPixel  ? int64_t{width} * r.bytes
                               : r.kind == kPerPair ? int64_t{pairs} * r.bytes
                                                    : 4 * v210Words[width];
      EXPECT_EQ(vorel::StoredRowBytes(r.code, width), expected) << Name(r.code) << " width " << width;
      // A stored row always holds the sample bits the argument check counts.
      EXPECT_GE(expected * 8, int64_t{width} * vorel::CheckBitsPerPixel(*f, true)) << Name(r.code);
    }
  }
  // An unknown code and a zero width both give 0 and no error, so a caller has to treat 0 as a
  // refusal and not as a size.
  EXPECT_EQ(vorel::StoredRowBytes(0x12345678u, 4), 0);
  EXPECT_EQ(vorel::StoredRowBytes(pf::kR10k, 4), 0);  // aliases are not layouts
  EXPECT_EQ(vorel::StoredRowBytes(pf::k32, 0), 0);
  EXPECT_EQ(vorel::StoredRowBytes(pf::kv210, 0), 0);
  // The product is 34359738352, far beyond 32 bits, so the width must be widened before it is
  // multiplied.
  EXPECT_EQ(vorel::StoredRowBytes(pf::kr4fl, INT32_MAX), int64_t{INT32_MAX} * 16);
  // INT32_MAX is odd, so the pairs are INT32_MAX / 2 + 1 = 1073741824; adding 1 to the width first
  // would overflow in 32 bits. Four samples a pair, divided by three and rounded up, make
  // 1431655766 words, or 5726623064 bytes.
  EXPECT_EQ(vorel::StoredRowBytes(pf::kv210, INT32_MAX), 4 * ((4 * (int64_t{INT32_MAX} / 2 + 1) + 2) / 3));
}

// ---------------------------------------------------------------------------
// sf0

TEST(Sf0, FixedAliasesWhateverTheOtherArguments) {
  struct Row {
    uint32_t value;
    PixelFormat expected;
  };
  const Row rows[] = {
      {0x32767579u, pf::k2vuy}, {0x32567579u, pf::k2vuy}, {0x32565559u, pf::k2vuy},
      {0x32323459u, pf::k2vuy}, {0x43594448u, pf::k2vuy}, {0x564E5955u, pf::k2vuy},
      {0x59565955u, pf::k2vuy}, {0x32595559u, pf::kyuvs}, {0x564E5559u, pf::kyuvs},
      {0x56595559u, pf::kyuvs}, {0x59555956u, pf::kyuvs}, {0x79757632u, pf::kyuvu},
  };
  // With code 3 and depth 16 these masks select kL555, as BitFieldDescriptorMasks shows. They are
  // passed here to prove that a fixed alias does not look at them, and the null pointer to prove
  // that it does not need them.
  const uint32_t masks[3] = {0x7C00, 0x3E0, 0x1F};
  for (const Row& r : rows) {
    for (uint32_t depth : {0u, 16u, 24u, 32u}) {
      for (int32_t range : {0, 1, 2, -1}) {
        EXPECT_EQ(sf0(depth, r.value, nullptr, range), r.expected) << std::hex << r.value;
        EXPECT_EQ(sf0(depth, r.value, masks, range), r.expected) << std::hex << r.value;
      }
    }
  }
  // "UYVY" read from the most significant byte is a layout of its own.
  EXPECT_EQ(sf0(0, 0x55595659u, nullptr, 0), 0x55595659u);
}

TEST(Sf0, RangeChoices) {
  // One range value departs from the default of each code: 2 for kR10k, which otherwise gives
  // kF10k, 1 for kr210, which otherwise gives kS210, and 2 for 32, which becomes kVRGB. Values
  // such as 3 or -2 fall back to the default. A code that already names its range, such as kS210,
  // ignores the argument.
  struct Row {
    PixelFormat code;
    int32_t range;
    PixelFormat expected;
  };
  const Row rows[] = {
      {pf::kR10k, 0, pf::kF10k}, {pf::kR10k, 1, pf::kF10k}, {pf::kR10k, 2, pf::kS10k},
      {pf::kR10k, 3, pf::kF10k}, {pf::kR10k, -2, pf::kF10k}, {pf::kr210, 0, pf::kS210},
      {pf::kr210, 1, pf::kF210}, {pf::kr210, 2, pf::kS210}, {pf::kr210, 3, pf::kS210},
      {pf::k32, 0, pf::k32},     {pf::k32, 1, pf::k32},     {pf::k32, 2, pf::kVRGB},
      {pf::k32, 3, pf::k32},     {pf::kS210, 1, pf::kS210}, {pf::kF10k, 2, pf::kF10k},
      {pf::kVRGB, 0, pf::kVRGB},
  };
  for (const Row& r : rows) {
    for (uint32_t depth : {0u, 24u}) {
      EXPECT_EQ(sf0(depth, r.code, nullptr, r.range), r.expected) << Name(r.code) << " range " << r.range;
    }
  }
}

TEST(Sf0, BitmapDescriptorsByDepth) {
  // These four codes name no layout here; the depth alone decides. The last of them is the code of
  // the "RGBA" layout too, which is why that layout does not survive normalising.
  const PixelFormat descriptors[] = {0u, 0x20424944u, 0x20524742u, 0x52474241u};
  struct Row {
    uint32_t depth;
    PixelFormat expected;
  };
  // The low byte of the depth is what counts: 0x118 acts as 24, 0xFFFFFF20 as 32, and 0x100 as 0.
  // A depth outside 16, 24 and 32 gives 0 and is not rounded to a neighbour, so 15 does not pass
  // for 16.
  const Row rows[] = {
      {0, 0},       {16, pf::kL555}, {24, pf::k24BG}, {32, pf::kBGRA}, {8, 0},
      {15, 0},      {0x118, pf::k24BG}, {0x110, pf::kL555}, {0xFFFFFF20u, pf::kBGRA}, {0x100, 0},
  };
  for (PixelFormat d : descriptors) {
    for (const Row& r : rows) {
      for (int32_t range : {0, 1, 2}) {
        EXPECT_EQ(sf0(r.depth, d, nullptr, range), r.expected) << std::hex << d << " depth " << r.depth;
      }
    }
  }
}

TEST(Sf0, BitFieldDescriptorMasks) {
  // The masks stand in the order red, green, blue, and all three must match a listed set exactly
  // under the right depth. Changing one bit of one mask, 0x1E for 0x1F, already gives 0.
  struct Row {
    uint32_t depth;
    uint32_t masks[3];
    PixelFormat expected;
  };
  const Row rows[] = {
      {16, {0x7C00, 0x3E0, 0x1F}, pf::kL555},
      {16, {0xF800, 0x7E0, 0x1F}, pf::kL565},
      {24, {0xFF0000, 0xFF00, 0xFF}, pf::kBGRA},
      {24, {0xFF, 0xFF00, 0xFF0000}, pf::kRGBA},
      {24, {0xFF000000, 0xFF0000, 0xFF00}, pf::kABGR},
      {24, {0xFF00, 0xFF0000, 0xFF000000}, pf::k32},
      {0x118, {0xFF0000, 0xFF00, 0xFF}, pf::kBGRA},
      {32, {0xFF0000, 0xFF00, 0xFF}, 0},  // 32-bit masks are listed under depth 24 only
      {16, {0x7C00, 0x3E0, 0x1E}, 0},
      {16, {0x7C00, 0x7E0, 0x1F}, 0},
      {16, {0xFF0000, 0xFF00, 0xFF}, 0},  // a depth-24 set under depth 16
      {24, {0x7C00, 0x3E0, 0x1F}, 0},     // a depth-16 set under depth 24
      {24, {0xFF, 0xFF00, 0xFF}, 0},
      {0, {0x7C00, 0x3E0, 0x1F}, 0},
      {8, {0x7C00, 0x3E0, 0x1F}, 0},
  };
  for (const Row& r : rows) {
    // The range does not touch a result found through masks. The set that gives k32 still gives it
    // at range 2, where passing code 32 directly would give kVRGB.
    for (int32_t range : {0, 2}) {
      EXPECT_EQ(sf0(r.depth, 3, r.masks, range), r.expected)
          << "depth " << r.depth << std::hex << " red " << r.masks[0];
    }
  }
  // Null masks: never read, and an unresolved description gives 0.
  for (uint32_t depth : {0u, 16u, 24u, 32u, 0x118u}) EXPECT_EQ(sf0(depth, 3, nullptr, 0), 0u) << depth;
}

TEST(Sf0, OtherCodesUnchanged) {
  // A code that is neither alias nor descriptor comes back as it went in, including the small
  // numbers around 3 and plain nonsense such as 0xFFFFFFFF. Getting a code back from sf0 therefore
  // does not prove that a layout exists; FindPixelFormat or InCatalogue has to settle that.
  const PixelFormat codes[] = {pf::kV210, 0x32323456u, Fcc("uyvy"), 1u, 2u, 4u, 5u, 0xFFFFFFFFu, Fcc("Tul3"),
                               Fcc("v211")};
  for (PixelFormat c : codes) {
    for (uint32_t depth : {0u, 16u, 24u}) EXPECT_EQ(sf0(depth, c, nullptr, 2), c) << Name(c);
  }
}

// Every canonical code stays itself under any depth and range, except 32 at
// range 2 and "RGBA", which is read as a bitmap descriptor.
TEST(Sf0, CanonicalCodesAndIdempotence) {
  // The set that code 3 turns into "RGBA" at depth 24. The loop shows that it has no effect on
  // canonical codes, and the checks after the loop use it to produce that layout.
  const uint32_t masks[3] = {0xFF, 0xFF00, 0xFF0000};
  for (const PixelFormatInfo& f : vorel::kPixelFormats) {
    for (uint32_t depth : {0u, 16u, 24u, 32u}) {
      for (int32_t range : {0, 1, 2, 3}) {
        PixelFormat expected = f.code;
        if (f.code == pf::k32 && range == 2) expected = pf::kVRGB;
        if (f.code == pf::kRGBA) {
          // The same mapping as in BitmapDescriptorsByDepth, so at depth 0 a canonical layout code
          // turns into 0.
          expected = depth == 16 ? pf::kL555 : depth == 24 ? pf::k24BG : depth == 32 ? pf::kBGRA : 0;
        }
        const PixelFormat once = sf0(depth, f.code, masks, range);
        EXPECT_EQ(once, expected) << Name(f.code) << " depth " << depth << " range " << range;
        // For 32 at range 2 the second pass sees kVRGB, which that range leaves alone, so the
        // result is stable although it differs from the input.
        if (f.code != pf::kRGBA) {
          EXPECT_EQ(sf0(depth, once, masks, range), once) << Name(f.code);
        }
      }
    }
  }
  // "RGBA" obtained from code 3 is a descriptor when normalised again.
  EXPECT_EQ(sf0(24, 3, masks, 0), pf::kRGBA);
  // Normalising twice thus changes the answer: the masks give "RGBA", and a second pass at depth
  // 24 makes it "24BG", a layout of 3 bytes a pixel and not 4. The result of sf0 has to be kept
  // and not passed through it again.
  EXPECT_EQ(sf0(24, pf::kRGBA, masks, 0), pf::k24BG);
  EXPECT_EQ(sf0(0, pf::kRGBA, masks, 0), 0u);
}

TEST(Sf1, BitmapDescriptorWithPositiveHeight) {
  // Both conditions are needed: a descriptor code, here 0, 3 or one of the three long ones, and a
  // height above zero. The original code must be passed, not the one sf0 returns: a descriptor of
  // depth 32 normalises to kBGRA, and for kBGRA the answer is 0.
  struct Row {
    PixelFormat code;
    int32_t height;
    int32_t expected;
  };
  const Row rows[] = {
      {3, 1, 1},           {3, 0, 0},           {3, -480, 0},         {0, 480, 1},
      {0x20424944u, 1, 1}, {0x20524742u, 1, 1}, {0x52474241u, 2, 1},  {0x52474241u, -2, 0},
      {pf::kBGRA, 1, 0},   {pf::k24, 480, 0},   {pf::k24, -480, 0},   {pf::k2vuy, 1, 0},
      {3, INT32_MAX, 1},   {3, INT32_MIN, 0},   {1, 1, 0},            {4, 1, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(sf1(r.code, r.height), r.expected) << Name(r.code) << " " << r.height;
}

// ---------------------------------------------------------------------------
// Per-format queries: the 47 known codes and the default.

TEST(Queries, AllKnownCodes) {
  struct Group {
    std::vector<PixelFormat> codes;
    // Each member holds the expected result of the query of the same name, and size that of
    // PixelFormatSize. That size is bytes per pixel, 4 for "v216" with its 8 bytes a pair, but for
    // "v210" the 3 is no basis for a row: six pixels take 16 bytes and a single one takes 8, so
    // row sizes must come from StoredRowBytes.
    int32_t sfD, sfy, sfA, sfR, sfJ, sfk, size;
  };
  // Aliases answer like the layouts they stand for, without being normalised first. The last group
  // but one is known to sfD alone and gets the defaults elsewhere; the last group is the default
  // itself, 0 throughout except for sfJ, which gives 1.
  const Group groups[] = {
      {{pf::k16, pf::kL555, pf::kL565}, 5, 5, 6, 0, 3, 1, 2},
      {{pf::k24, pf::k24BG}, 8, 8, 9, 0, 3, 1, 3},
      {{pf::k32, pf::kABGR, pf::kRGBA, pf::kBGRA, pf::kVRGB}, 8, 8, 9, 1, 4, 1, 4},
      {{pf::kb48r}, 16, 16, 18, 0, 3, 1, 6},
      {{pf::kb64a, pf::kL64A, pf::kA46L}, 16, 16, 18, 1, 4, 1, 8},
      {{pf::kF10k, pf::kS10k, pf::kR10k, pf::kF210, pf::kS210, pf::kr210}, 10, 10, 12, 0, 3, 1, 4},
      {{pf::kr4fl}, 32, 32, 32, 1, 4, 1, 16},
      {{pf::kV416}, 16, 19, 16, 1, 4, 1, 8},
      {{pf::kv410}, 10, 12, 10, 0, 3, 1, 4},
      {{pf::kv408, pf::kVUYA, pf::kr408}, 8, 10, 8, 1, 4, 1, 4},
      {{pf::kv216, pf::kY216}, 16, 19, 16, 0, 2, 2, 4},
      {{pf::kv210, pf::kV210}, 10, 12, 10, 0, 2, 2, 3},
      {{pf::k2vuy, pf::kyuvs, 0x55595659u, pf::kyuvu, pf::k2Vuy, pf::kyuv2, 0x32565559u, 0x32323459u,
        0x43594448u, 0x564E5955u, 0x59565955u, 0x32595559u, 0x564E5559u, 0x56595559u, 0x59555956u},
       8, 10, 8, 0, 2, 2, 2},
      {{0x32323456u, Fcc("uyvy")}, 8, 0, 0, 0, 1, 0, 0},
      {{0u, 3u, 0x20424944u, 0x20524742u, 1u, 0xFFFFFFFFu, Fcc("Tul3"), Fcc("r211")}, 0, 0, 0, 0, 1, 0, 0},
  };
  std::set<PixelFormat> known;
  for (const Group& g : groups) {
    for (PixelFormat c : g.codes) {
      // A nonzero sfD is what makes a code count as known, which leaves the default group out of
      // the tally. The insertion also catches a code entered in two groups.
      if (g.sfD != 0) {
        EXPECT_TRUE(known.insert(c).second) << Name(c);
      }
      EXPECT_EQ(sfD(c), g.sfD) << Name(c);
      EXPECT_EQ(sfy(c), g.sfy) << Name(c);
      EXPECT_EQ(sfA(c), g.sfA) << Name(c);
      EXPECT_EQ(sfR(c), g.sfR) << Name(c);
      EXPECT_EQ(sfJ(c), g.sfJ) << Name(c);
      EXPECT_EQ(sfk(c), g.sfk) << Name(c);
      EXPECT_EQ(PixelFormatSize(c), g.size) << Name(c);
    }
  }
  // The 31 layouts of the catalogue and 16 further codes.
  EXPECT_EQ(known.size(), 47u);
  // Every layout of the catalogue is among them.
  for (const PixelFormatInfo& f : vorel::kPixelFormats) EXPECT_EQ(known.count(f.code), 1u) << Name(f.code);
}

// ---------------------------------------------------------------------------
// Unaligned fields

TEST(PixelIo, UnalignedLoadsAndStoresByByteOrder) {
  // The field starts at offset 1, so that even an aligned buffer gives an unaligned address. The
  // bytes around it are 0xEE, so a load from the wrong place shows in the result.
  uint8_t buf[9] = {0xEE, 0x12, 0x34, 0x56, 0x78, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(pix::LoadBE16(buf + 1), 0x1234);
  EXPECT_EQ(pix::LoadLE16(buf + 1), 0x3412);
  EXPECT_EQ(pix::LoadBE32(buf + 1), 0x12345678u);
  EXPECT_EQ(pix::LoadLE32(buf + 1), 0x78563412u);
  EXPECT_EQ(pix::Load16(buf + 1, vorel::ByteOrder::kBig), 0x1234);
  EXPECT_EQ(pix::Load32(buf + 1, vorel::ByteOrder::kLittle), 0x78563412u);

  struct Row {
    int size;  // 2 or 4
    vorel::ByteOrder order;
    uint32_t value;
    uint8_t bytes[4];
  };
  const Row rows[] = {
      {2, vorel::ByteOrder::kBig, 0xC800, {0xC8, 0x00}},
      {2, vorel::ByteOrder::kLittle, 0xFF00, {0x00, 0xFF}},
      {4, vorel::ByteOrder::kBig, 0xA1B2C3D4u, {0xA1, 0xB2, 0xC3, 0xD4}},
      {4, vorel::ByteOrder::kLittle, 0xA1B2C3D4u, {0xD4, 0xC3, 0xB2, 0xA1}},
  };
  for (const Row& r : rows) {
    uint8_t out[9];
    // The filler makes a store that is too wide visible: the bytes just before and just after the
    // field must still be 0xEE afterwards.
    std::memset(out, 0xEE, sizeof out);
    if (r.size == 2) {
      pix::Store16(out + 3, r.order, static_cast<uint16_t>(r.value));
      EXPECT_EQ(pix::Load16(out + 3, r.order), r.value);
    } else {
      pix::Store32(out + 3, r.order, r.value);
      EXPECT_EQ(pix::Load32(out + 3, r.order), r.value);
    }
    // Comparing r.size bytes keeps the zeros that pad the two-byte rows out of the check. Loading
    // the value back is not enough, since a load and a store with the same wrong byte order would
    // agree with each other.
    EXPECT_EQ(std::memcmp(out + 3, r.bytes, r.size), 0) << std::hex << r.value;
    EXPECT_EQ(out[2], 0xEE);
    EXPECT_EQ(out[3 + r.size], 0xEE);
  }
}

// ---------------------------------------------------------------------------
// Fields at the working precision

TEST(PixelIo, FieldExamples) {
  // p is the precision of the sample and w the width of the field. The sample is shifted by the
  // difference, to the left for 200 at 8 bits into 10, giving 800, or to the right for 801 at 10
  // bits into 8, giving 200. Clamping is to the sample's own range, so 300 at 8 bits gives 0xFF00
  // and not 0xFFFF.
  struct Store {
    int32_t value;
    int p, w;
    uint32_t field;
  };
  const Store stores[] = {
      {200, 8, 16, 0xC800}, {200, 8, 10, 800},   {200, 8, 5, 25},      {801, 10, 8, 200},
      {801, 10, 16, 0xC840}, {200, 8, 8, 200},   {1023, 10, 16, 0xFFC0},
      // Out-of-range samples are clamped, never wrapped.
      {-5, 8, 16, 0},        {300, 8, 16, 0xFF00}, {1024, 10, 8, 255},  {-1, 10, 10, 0},
  };
  for (const Store& s : stores) {
    EXPECT_EQ(pix::ToField(s.value, s.p, s.w), s.field) << s.value << " P" << s.p << " W" << s.w;
  }
  uint8_t bytes[2];
  pix::StoreBE16(bytes, static_cast<uint16_t>(pix::ToField(200, 8, 16)));
  EXPECT_EQ(bytes[0], 0xC8);
  EXPECT_EQ(bytes[1], 0x00);

  // The reverse direction, again by shifts alone. Widening fills with zeros and does not repeat
  // the top bits, so a full 5-bit field, 31, reads as 992 at 10 bits and not as 1023. Narrowing
  // truncates: 0xC8FF >> 6 = 803.
  struct Read {
    uint32_t field;
    int w, p;
    int32_t value;
  };
  const Read reads[] = {
      {0xC8FF, 16, 10, 803}, {0xC8FF, 16, 8, 200}, {0xC8FF, 16, 9, 401}, {0x00FF, 16, 8, 0},
      {25, 5, 8, 200},       {31, 5, 10, 992},     {0x3F, 6, 8, 252},    {0xFFFF, 16, 10, 1023},
      {0x12345, 16, 8, 0x23},  // bits above the field are not part of it
  };
  for (const Read& r : reads) {
    EXPECT_EQ(pix::FromField(r.field, r.w, r.p), r.value) << std::hex << r.field << std::dec << " P" << r.p;
  }
}

// Every representable sample survives its field at every working precision a
// coding uses with a layout, through memory in the layout's byte order.
TEST(PixelIo, FieldRoundTripsAtEveryWorkingPrecision) {
  struct Pair {
    int p, w;
    vorel::ByteOrder order;
  };
  std::vector<Pair> pairs;
  for (const PixelFormatInfo& f : vorel::kPixelFormats) {
    if (f.code == pf::kY216) continue;  // clamped reading, below
    for (int k = 0; k < vorel::kCodingKindCount; ++k) {
      const int p = f.precision[k];
      // A precision of 0 gives no pair to test. The same pair may be collected from several
      // layouts, which merely repeats the check.
      if (p == 0) continue;
      pairs.push_back({p, f.codeBits, f.byteOrder});
      // Green in "L565" is one bit wider than the 5 bits of the other two samples, so codeBits
      // does not describe it.
      if (f.code == pf::kL565) pairs.push_back({p, 6, f.byteOrder});  // its green
    }
  }
  ASSERT_FALSE(pairs.empty());
  for (const Pair& c : pairs) {
    for (int32_t v = 0; v <= pix::MaxCode(c.p); ++v) {
      const uint32_t field = pix::ToField(v, c.p, c.w);
      ASSERT_LE(field, static_cast<uint32_t>(pix::MaxCode(c.w)));
      uint32_t back = field;
      // A 16-bit field fills a storage unit of its own and can go through memory here. For other
      // widths the field is compared as it is.
      if (c.w == 16) {
        uint8_t mem[2];
        pix::Store16(mem, c.order, static_cast<uint16_t>(field));
        back = pix::Load16(mem, c.order);
      }
      // A narrower field keeps the top W bits of the sample.
      const int drop = c.p > c.w ? c.p - c.w : 0;
      // At P8 and W5 three bits are dropped, so 201 comes back as 200. When the field is at least
      // as wide as the sample, drop is 0 and the sample must return unchanged.
      ASSERT_EQ(pix::FromField(back, c.w, c.p), (v >> drop) << drop)
          << "P" << c.p << " W" << c.w << " v " << v;
    }
    for (uint32_t field = 0; field <= static_cast<uint32_t>(pix::MaxCode(c.w)); ++field) {
      // A field with bits below the sample's precision cannot have come from ToField. At P10 and
      // W16 the low six bits must be zero, so 0xC8FF is skipped: it would read as 803 and be
      // written back as 0xC8C0.
      if (c.w > c.p && (field & static_cast<uint32_t>(pix::MaxCode(c.w - c.p))) != 0) continue;
      ASSERT_EQ(pix::ToField(pix::FromField(field, c.w, c.p), c.p, c.w), field) << "P" << c.p << " W" << c.w;
    }
  }
}

TEST(PixelIo, Y216ClampedRead) {
  // The rows show a 14-bit scale: 8-bit samples sit 6 bits up, 10-bit ones 4, and 12-bit ones 2.
  // The limits grow with the precision: 1..254, 4..1019, 16..4079. For 0xC000 at 10 bits the read
  // gives 3072 and the clamp 1019; masking the two top bits off first would give 0 and then 4.
  struct Row {
    uint32_t field;
    int p;
    int32_t value;
  };
  const Row rows[] = {
      {0x0000, 10, 4},  {0xFFFF, 10, 1019}, {0x0000, 8, 1},    {0xFFFF, 8, 254},  {0x0000, 12, 16},
      {0xFFFF, 12, 4079}, {0xC000, 10, 1019},  // the top bits count: read, then clamp
      {16 * 64, 8, 16}, {235 * 64, 8, 235}, {128 * 64, 8, 128}, {940 * 16, 10, 940},
  };
  for (const Row& r : rows) EXPECT_EQ(pix::ReadY216(r.field, r.p), r.value) << std::hex << r.field;
  // "v216" has no clamp.
  EXPECT_EQ(pix::FromField(0x0000, 16, 10), 0);
  EXPECT_EQ(pix::FromField(0xFFFF, 16, 10), 1023);
  for (int p : {8, 10, 12}) {
    for (int32_t v = 0; v <= pix::MaxCode(p); ++v) {
      const uint32_t field = pix::WriteY216(v, p);
      // The writer must leave the two top bits clear, because the reader counts them and would
      // clamp such a field to the upper limit. The value read back is compared with the clamped
      // sample, since codes outside the limits cannot survive.
      ASSERT_EQ(field >> 14, 0u);
      ASSERT_EQ(pix::ReadY216(field, p), pix::ClampToVideoLimits(v, p)) << "P" << p << " v " << v;
    }
  }
}

// ---------------------------------------------------------------------------
// R'G'B' full <-> video

TEST(PixelIo, RgbRangeExamples) {
  struct Row {
    int32_t (*fn)(int32_t);
    const char* what;
    int32_t in, out;
  };
  // Exact halves from "S10k" go down: (210 - 64) * 1023 / 876 is 170.5 and gives 170, and 502 and
  // 794 likewise give 511 and 852. Their neighbours round to the nearest, 209 to 169 and 211 to
  // 172. The first two rows, 675 and 1016, lie just above a half and still go down.
  const Row rows[] = {
      {pix::RgbFull10ToVideo8, "10-bit full to VRGB", 675, 160},
      {pix::RgbFull10ToVideo8, "10-bit full to VRGB", 1016, 233},
      {pix::RgbFull8ToVideo8, "8-bit full to VRGB", 255, 235},
      {pix::RgbFull8ToVideo8, "8-bit full to VRGB", 0, 16},
      {pix::RgbVideo10ToFull10, "S10k to 10-bit", 210, 170},
      {pix::RgbVideo10ToFull10, "S10k to 10-bit", 502, 511},
      {pix::RgbVideo10ToFull10, "S10k to 10-bit", 794, 852},
      {pix::RgbVideo10ToFull10, "S10k to 10-bit", 209, 169},
      {pix::RgbVideo10ToFull10, "S10k to 10-bit", 211, 172},
      {pix::RgbVideo10ToFull8, "S10k to 8-bit", 64, 0},
      {pix::RgbVideo10ToFull8, "S10k to 8-bit", 940, 255},
      {pix::RgbVideo8ToFull8, "VRGB to 8-bit", 16, 0},
      {pix::RgbVideo8ToFull8, "VRGB to 8-bit", 235, 255},
  };
  for (const Row& r : rows) EXPECT_EQ(r.fn(r.in), r.out) << r.what << " " << r.in;

  // Edge reads: everything below black and above white saturates.
  for (int32_t v = 0; v <= 64; ++v) EXPECT_EQ(pix::RgbVideo10ToFull10(v), 0) << v;
  for (int32_t v = 940; v <= 1023; ++v) EXPECT_EQ(pix::RgbVideo10ToFull10(v), 1023) << v;
  for (int32_t v = 0; v <= 16; ++v) EXPECT_EQ(pix::RgbVideo8ToFull8(v), 0) << v;
  for (int32_t v = 235; v <= 255; ++v) EXPECT_EQ(pix::RgbVideo8ToFull8(v), 255) << v;
  // Stretching the 877 codes 64..940 over 1024 leaves gaps, and 171 is one of them: 210 gives 170
  // and 211 gives 172. Were the half at 210 rounded up, it would land on 171.
  for (int32_t v = 0; v <= 1023; ++v) EXPECT_NE(pix::RgbVideo10ToFull10(v), 171) << v;
}

TEST(PixelIo, RgbRangeResultsStayInRange) {
  struct Row {
    int32_t (*fn)(int32_t);
    const char* what;
    int32_t inMax, outMin, outMax;
  };
  const Row rows[] = {
      {pix::RgbFull8ToVideo8, "8 full -> VRGB", 255, 16, 235},
      {pix::RgbFull10ToVideo8, "10 full -> VRGB", 1023, 16, 235},
      {pix::RgbFull8ToVideo10, "8 full -> S10k", 255, 64, 940},
      {pix::RgbFull10ToVideo10, "10 full -> S10k", 1023, 64, 940},
      {pix::RgbVideo8ToFull8, "VRGB -> 8 full", 255, 0, 255},
      {pix::RgbVideo10ToFull8, "S10k -> 8 full", 1023, 0, 255},
      {pix::RgbVideo10ToFull10, "S10k -> 10 full", 1023, 0, 1023},
  };
  // Fixed results at both ends together with a rise that never reverses keep each value in between
  // inside the range, so no bound has to be checked value by value. For video input the top code
  // lies above white, so the last check also covers saturation.
  for (const Row& r : rows) {
    EXPECT_EQ(r.fn(0), r.outMin) << r.what;
    EXPECT_EQ(r.fn(r.inMax), r.outMax) << r.what;
    for (int32_t v = 1; v <= r.inMax; ++v) ASSERT_GE(r.fn(v), r.fn(v - 1)) << r.what << " " << v;
  }
}

// The shifted form equals the rounded division for every 10-bit value.
TEST(PixelIo, ShiftedFull10ToVideo10EqualsDivision) {
  for (int32_t v = 0; v <= 1023; ++v) {
    // 224475 / 2^18 stands in for 876 / 1023, and 131072 is half of 2^18, for rounding. The
    // largest product, 1023 * 224475, is about 229.6 million and fits 32 bits. Because the factor
    // is just an approximation, the equality is shown for each of the 1024 inputs and says nothing
    // about larger ones.
    ASSERT_EQ((v * 224475 + 131072) >> 18, (v * 876 + 511) / 1023) << v;
    ASSERT_EQ(pix::RgbFull10ToVideo10(v), (v * 876 + 511) / 1023 + 64) << v;
  }
}

// ---------------------------------------------------------------------------
// Alpha

TEST(PixelIo, AlphaExamples) {
  struct Row {
    int32_t (*fn)(int32_t);
    const char* what;
    int32_t in, out;
  };
  // In VideoToFull the first template argument is the full-range precision and the second the
  // video one, so <9, 8> goes from 8-bit video to 9-bit full. Video codes outside black and white
  // saturate: 240 gives the same 255 as 235, and 10 gives 0.
  const Row rows[] = {
      {pix::AlphaFull8ToVideo8, "8 full -> v408", 255, 235},
      {pix::AlphaFull8ToVideo8, "8 full -> v408", 0, 16},
      {pix::AlphaVideo8ToFull8, "v408 -> 8 full", 240, 255},
      {pix::AlphaVideo8ToFull8, "v408 -> 8 full", 10, 0},
      {pix::AlphaVideo8ToFull8, "v408 -> 8 full", 235, 255},
      {pix::VideoToFull<9, 8>, "8 video -> 9 full", 235, 511},
      {pix::AlphaFull9ToVideo8, "9 full -> 8 video", 511, 235},
      {pix::AlphaFull8ToVideo10, "8 full -> 10 video", 255, 940},
      {pix::AlphaFull10ToVideo8, "10 full -> 8 video", 1023, 235},
      {pix::AlphaFull10ToVideo12, "10 full -> 12 video", 1023, 3760},
      {pix::AlphaFull10ToVideo12, "10 full -> 12 video", 0, 256},
      {pix::AlphaFull12ToVideo10, "12 full -> 10 video", 4095, 940},
      {pix::AlphaVideo8ToFull10, "8 video -> 10 full", 235, 1023},
      {pix::AlphaVideo10ToFull8, "10 video -> 8 full", 64, 0},
      {pix::VideoToFull<12, 10>, "10 video -> 12 full", 940, 4095},
      {pix::AlphaVideo12ToFull10, "12 video -> 10 full", 3760, 1023},
      {pix::AlphaVideo12ToFull10, "12 video -> 10 full", 4095, 1023},
      {pix::AlphaVideo12ToFull10, "12 video -> 10 full", 0, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(r.fn(r.in), r.out) << r.what << " " << r.in;

  // An 8-bit `v` coding writing "b64a": 9-bit full alpha, shifted left by 7.
  EXPECT_EQ((pix::ToField(pix::VideoToFull<9, 8>(235), 9, 16)), 0xFF80u);
  EXPECT_EQ((pix::ToField(pix::VideoToFull<9, 8>(16), 9, 16)), 0u);
  // A "b64a" alpha entering an 8-bit `v` coding: read at 9 bits.
  EXPECT_EQ(pix::AlphaFull9ToVideo8(pix::FromField(0xFF80, 16, 9)), 235);
}

// Either rounding constant, floor(M / 2) or one less, gives the same result
// for every input of every full-to-video conversion the codings use.
template <int F, int V>
void ExpectBiasesAgree() {
  // For a rounded division by kM the two constants can part only where the product leaves a
  // remainder of (kM + 1) / 2. At 8 bits that is 128, but a * 219 and 255 are both multiples of 3,
  // so the remainder is one too and 128 cannot occur. Another pair of precisions needs its own
  // run.
  constexpr int32_t kM = (1 << F) - 1;
  for (int32_t a = 0; a <= kM; ++a) {
    ASSERT_EQ((pix::FullToVideo<F, V, kM / 2>(a)), (pix::FullToVideo<F, V, kM / 2 - 1>(a)))
        << F << "->" << V << " " << a;
  }
}
TEST(PixelIo, AlphaRoundingConstantsAgree) {
  ExpectBiasesAgree<8, 8>();
  ExpectBiasesAgree<8, 10>();
  ExpectBiasesAgree<9, 8>();
  ExpectBiasesAgree<10, 8>();
  ExpectBiasesAgree<10, 12>();
  ExpectBiasesAgree<12, 10>();
  // So R'G'B' and alpha agree where their constants differ.
  for (int32_t v = 0; v <= 255; ++v) {
    // This agreement covers 8-bit full input. The loop says nothing about 10-bit input, so the
    // R'G'B' and alpha functions for that are not shown to be interchangeable.
    ASSERT_EQ(pix::RgbFull8ToVideo8(v), pix::AlphaFull8ToVideo8(v)) << v;
    ASSERT_EQ(pix::RgbFull8ToVideo10(v), pix::AlphaFull8ToVideo10(v)) << v;
  }
}

TEST(PixelIo, AlphaConversionsStayInRange) {
  struct Row {
    int32_t (*fn)(int32_t);
    const char* what;
    int32_t inMax, outMin, outMax;
  };
  const Row rows[] = {
      {pix::AlphaFull8ToVideo8, "8f->8v", 255, 16, 235},
      {pix::AlphaFull8ToVideo10, "8f->10v", 255, 64, 940},
      {pix::AlphaFull9ToVideo8, "9f->8v", 511, 16, 235},
      {pix::AlphaFull10ToVideo8, "10f->8v", 1023, 16, 235},
      {pix::AlphaFull10ToVideo12, "10f->12v", 1023, 256, 3760},
      {pix::AlphaFull12ToVideo10, "12f->10v", 4095, 64, 940},
      {pix::AlphaVideo8ToFull8, "8v->8f", 255, 0, 255},
      {pix::VideoToFull<9, 8>, "8v->9f", 255, 0, 511},
      {pix::AlphaVideo8ToFull10, "8v->10f", 255, 0, 1023},
      {pix::AlphaVideo10ToFull8, "10v->8f", 1023, 0, 255},
      {pix::VideoToFull<12, 10>, "10v->12f", 1023, 0, 4095},
      {pix::AlphaVideo12ToFull10, "12v->10f", 4095, 0, 1023},
  };
  // The same argument as in RgbRangeResultsStayInRange: two fixed ends and no step down keep the
  // whole table of results in range. It matters for the narrowing conversions as well, where
  // several inputs share one output.
  for (const Row& r : rows) {
    EXPECT_EQ(r.fn(0), r.outMin) << r.what;
    EXPECT_EQ(r.fn(r.inMax), r.outMax) << r.what;
    for (int32_t v = 1; v <= r.inMax; ++v) ASSERT_GE(r.fn(v), r.fn(v - 1)) << r.what << " " << v;
  }
}

TEST(PixelIo, UAlphaInSixteenBitFields) {
  uint8_t bytes[2];
  pix::StoreBE16(bytes, pix::UAlphaToField16(128));
  EXPECT_EQ(bytes[0], 0x80);
  EXPECT_EQ(bytes[1], 0x80);
  EXPECT_EQ(pix::FromField(pix::LoadBE16(bytes), 16, 8), 128);
  pix::StoreBE16(bytes, pix::UAlphaToField16(255));
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0x80);
  EXPECT_EQ(pix::UAlphaToField16(0), 0u);
  EXPECT_EQ(pix::UAlphaToField16(127), 0x7F00u);
  EXPECT_EQ(pix::UAlphaToField16(1), 0x0100u);
  for (int32_t a = 0; a <= 255; ++a) {
    const uint16_t field = pix::UAlphaToField16(a);
    // The seven clear bits mean that a reader at 9 bits loses nothing: 255 is stored as 0xFF80 and
    // reads there as 511, full opacity, where 0xFF00 would give just 510. A reader at 8 bits gets
    // the original value back.
    ASSERT_EQ(field & 0x7Fu, 0u) << a;
    ASSERT_EQ(pix::FromField(field, 16, 8), a) << a;
  }
}

TEST(PixelIo, AlphaFillValues) {
  using vorel::CodingKind;
  struct Row {
    PixelFormat code;
    CodingKind coding;
    uint32_t opaque, transparent;
  };
  // The fill value is an integer for every layout, so for "r4fl" it carries the bit pattern of the
  // float and not the number 1.
  const uint32_t one = std::bit_cast<uint32_t>(1.0f), zero = std::bit_cast<uint32_t>(0.0f);
  // In the 16-bit layouts the opaque value depends on the coding, as all ones at the precision its
  // alpha has there: 8 bits give 0xFF00, 9 bits 0xFF80, 10 bits 0xFFC0 and 12 bits 0xFFF0.
  // Video-range layouts fill with 235 and 16 in place of 255 and 0. A layout without alpha gives 0
  // for both.
  const Row rows[] = {
      {pf::k32, CodingKind::kRGB8, 255, 0},        {pf::kABGR, CodingKind::kRGB10, 255, 0},
      {pf::kRGBA, CodingKind::kYCbCr8, 255, 0},    {pf::kBGRA, CodingKind::kYCbCr10, 255, 0},
      {pf::kVRGB, CodingKind::kRGB10, 255, 0},     {pf::kr408, CodingKind::kYCbCr10, 255, 0},
      {pf::kb64a, CodingKind::kRGB8, 0xFF00, 0},   {pf::kb64a, CodingKind::kRGB10, 0xFFC0, 0},
      {pf::kb64a, CodingKind::kYCbCr8, 0xFF80, 0}, {pf::kb64a, CodingKind::kYCbCr10, 0xFFF0, 0},
      {pf::kL64A, CodingKind::kRGB8, 0xFF00, 0},   {pf::kA46L, CodingKind::kYCbCr10, 0xFFF0, 0},
      {pf::kv408, CodingKind::kYCbCr8, 235, 16},   {pf::kVUYA, CodingKind::kRGB10, 235, 16},
      {pf::kV416, CodingKind::kRGB8, 0xEB00, 0x1000}, {pf::kV416, CodingKind::kYCbCr10, 0xEB00, 0x1000},
      {pf::kr4fl, CodingKind::kRGB8, one, zero},   {pf::kr4fl, CodingKind::kYCbCr10, one, zero},
      {pf::k2vuy, CodingKind::kYCbCr8, 0, 0},
  };
  for (const Row& r : rows) {
    const PixelFormatInfo* f = vorel::FindPixelFormat(r.code);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pix::AlphaFillValue(*f, r.coding, true), r.opaque) << Name(r.code);
    EXPECT_EQ(pix::AlphaFillValue(*f, r.coding, false), r.transparent) << Name(r.code);
  }
  // In the layout's byte order: FF 00 in "b64a", 00 FF in "L64A".
  uint8_t be[2], le[2];
  // Dereferenced without a check, because both codes stand in the table above, whose loop has
  // already asserted that they are found.
  const PixelFormatInfo& b64a = *vorel::FindPixelFormat(pf::kb64a);
  const PixelFormatInfo& l64a = *vorel::FindPixelFormat(pf::kL64A);
  pix::Store16(be, b64a.byteOrder, static_cast<uint16_t>(pix::AlphaFillValue(b64a, CodingKind::kRGB8, true)));
  pix::Store16(le, l64a.byteOrder, static_cast<uint16_t>(pix::AlphaFillValue(l64a, CodingKind::kRGB8, true)));
  EXPECT_EQ(be[0], 0xFF);
  EXPECT_EQ(be[1], 0x00);
  EXPECT_EQ(le[0], 0x00);
  EXPECT_EQ(le[1], 0xFF);
  // "V416" fill is the video alpha at any precision.
  EXPECT_EQ(0xEB00u, pix::ToField(235, 8, 16));
  // 940 << 6 and 3760 << 4 are both 60160, or 0xEB00, so a single constant serves every precision.
  EXPECT_EQ(0xEB00u, pix::ToField(940, 10, 16));
  EXPECT_EQ(0xEB00u, pix::ToField(3760, 12, 16));
  EXPECT_EQ(0x1000u, pix::ToField(64, 10, 16));
  // Only the low byte of the argument is tested.
  EXPECT_FALSE(pix::AlphaFillOpaque(0x100));
  // 0x100 has a zero low byte and counts as transparent although it is not zero, while 0xFFFFFF80
  // counts as opaque through its 0x80. Any nonzero low byte will do, not just 1 or 255.
  EXPECT_TRUE(pix::AlphaFillOpaque(0x01));
  EXPECT_FALSE(pix::AlphaFillOpaque(0));
  EXPECT_TRUE(pix::AlphaFillOpaque(0xFFFFFF80u));
}

// ---------------------------------------------------------------------------
// Luma between zero-based and video

TEST(PixelIo, ZeroBasedLuma) {
  // The offset of 16 is added and the sum capped at 254: 250 would give 266. In the other
  // direction a code below black, such as 10, stops at 0 and does not go negative.
  EXPECT_EQ(pix::ZeroBasedToVideoLuma8(250), 254);
  EXPECT_EQ(pix::ZeroBasedToVideoLuma8(255), 254);
  EXPECT_EQ(pix::ZeroBasedToVideoLuma8(0), 16);
  EXPECT_EQ(pix::ZeroBasedToVideoLuma8(219), 235);
  EXPECT_EQ(pix::VideoToZeroBasedLuma(10, 8), 0);
  EXPECT_EQ(pix::VideoToZeroBasedLuma(235, 8), 219);
  // 10-bit video luma into the 8-bit "r408" field.
  EXPECT_EQ(pix::ToField(pix::VideoToZeroBasedLuma(60, 10), 10, 8), 0u);
  EXPECT_EQ(pix::ToField(pix::VideoToZeroBasedLuma(940, 10), 10, 8), 219u);
  // The offset comes off at 10 bits and the shift follows, for 940 (940 - 64) >> 2 = 219. Codes
  // above white are not cut back to 219: 1023 gives 239.
  for (int32_t y = 0; y <= 1023; ++y) {
    ASSERT_EQ(pix::ToField(pix::VideoToZeroBasedLuma(y, 10), 10, 8),
              static_cast<uint32_t>(y < 64 ? 0 : (y - 64) >> 2))
        << y;
  }
}

// ---------------------------------------------------------------------------
// "v210"

// Sample `sample` of a row at 8 bits, as the 8-bit codings' readers take it:
// the top 8 bits of its field.
uint32_t V210Sample8(const uint8_t* row, int64_t sample) {
  // Samples are numbered along the row, three to a word, so sample 4 is found in word 1 at shift
  // 10. The slot counts words, hence the factor 4 for the byte offset.
  const pix::V210Slot s = pix::V210SlotOf(sample);
  return pix::V210Field8(pix::LoadLE32(row + 4 * s.word), s.shift);
}

TEST(PixelIo, V210GroupLayout) {
  // Sample k of a group, in row order, and where the layout puts it.
  struct Row {
    // A pair holds four samples and a word three, so the pairs drift across the words: Cb starts
    // at shift 0, 10 and 20 in pairs 0, 1 and 2. After three pairs, or 12 samples, four words are
    // full and pair 3 begins again at shift 0.
    int64_t pair;
    pix::V210Component c;
    int64_t word;
    uint32_t shift;
  };
  const Row rows[] = {
      {0, pix::kV210Cb, 0, 0},  {0, pix::kV210Y0, 0, 10}, {0, pix::kV210Cr, 0, 20}, {0, pix::kV210Y1, 1, 0},
      {1, pix::kV210Cb, 1, 10}, {1, pix::kV210Y0, 1, 20}, {1, pix::kV210Cr, 2, 0},  {1, pix::kV210Y1, 2, 10},
      {2, pix::kV210Cb, 2, 20}, {2, pix::kV210Y0, 3, 0},  {2, pix::kV210Cr, 3, 10}, {2, pix::kV210Y1, 3, 20},
      {3, pix::kV210Cb, 4, 0},
  };
  for (const Row& r : rows) {
    const pix::V210Slot s = pix::V210SlotOf(pix::V210SampleIndex(r.pair, r.c));
    EXPECT_EQ(s.word, r.word) << r.pair << "/" << r.c;
    EXPECT_EQ(s.shift, r.shift) << r.pair << "/" << r.c;
  }
  // A word has 32 bits and three samples use 30, so bits 30 and 31 must not leak into the field at
  // shift 20. The next check does the same for the neighbour above a middle field.
  EXPECT_EQ(pix::V210Field10(0xFFFFFFFFu, 20), 0x3FFu);
  EXPECT_EQ(pix::V210Field8(0x3FF00000u | (0x2A5u << 10), 10), 0x2A5u >> 2);
}

// Rows with whole and partial last groups: each word holds exactly its
// samples, bits beyond them are zero, and nothing past the row is touched.
TEST(PixelIo, V210RowsWithPartialGroups) {
  for (int32_t width : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13}) {
    const int64_t pairs = (width + 1) / 2;
    const int64_t words = vorel::StoredRowBytes(pf::kv210, width) / 4;
    // The eight spare bytes guard the end of the row. Filling everything with 0xFF means that
    // unused bits read as zero only if the writer cleared them.
    std::vector<uint8_t> row(static_cast<size_t>(4 * words + 8), 0xFF);
    const int64_t samples = 4 * pairs;
    // Neighbouring samples get different codes, 5, 42, 79 and so on, so a sample that lands in the
    // wrong slot is noticed.
    auto code = [](int64_t k) { return static_cast<uint32_t>((k * 37 + 5) % 1024); };
    // The samples go in by rising index, and the clearing of unused bits is shown for that order
    // alone. A caller that fills a row in another order has no such assurance from this test.
    for (int64_t k = 0; k < samples; ++k) pix::V210WriteSample(row.data(), k, code(k));
    for (int64_t k = 0; k < samples; ++k) {
      ASSERT_EQ(pix::V210ReadSample10(row.data(), k), code(k)) << width << " " << k;
      ASSERT_EQ(V210Sample8(row.data(), k), code(k) >> 2) << width << " " << k;
    }
    for (int64_t w = 0; w < words; ++w) {
      const uint32_t word = pix::LoadLE32(row.data() + 4 * w);
      uint32_t expected = 0;
      for (int slot = 0; slot < 3; ++slot) {
        const int64_t k = 3 * w + slot;
        // Slots past the last sample add nothing, so the expected word has zeros there and in bits
        // 30 and 31. At width 1 the second word is just the code of sample 3.
        if (k < samples) expected |= code(k) << (10 * slot);
      }
      ASSERT_EQ(word, expected) << "width " << width << " word " << w;
    }
    for (size_t i = static_cast<size_t>(4 * words); i < row.size(); ++i) ASSERT_EQ(row[i], 0xFF) << width;
  }
  // Width 1: word 1 holds only Y'1; width 4: word 2 holds Cr1 and Y'3 only.
  uint8_t row[16];
  std::memset(row, 0xFF, sizeof row);
  for (int64_t k = 0; k < 4; ++k) pix::V210WriteSample(row, k, 0x3FF);
  EXPECT_EQ(pix::LoadLE32(row + 4), 0x3FFu);
  std::memset(row, 0xFF, sizeof row);
  for (int64_t k = 0; k < 8; ++k) pix::V210WriteSample(row, k, 0x3FF);
  // Eight samples end in the middle of word 2, which keeps two fields, or 20 bits. Word 3 belongs
  // to the same group but not to the row, so it must stay as it was.
  EXPECT_EQ(pix::LoadLE32(row + 8), 0xFFFFFu);
  EXPECT_EQ(pix::LoadLE32(row + 12), 0xFFFFFFFFu);
  // Codes above 10 bits are clamped.
  pix::V210WriteSample(row, 1, 5000);
  // Wrapping would have left 5000 & 0x3FF = 904 here, and without a mask the excess bits would
  // have run into the next sample.
  EXPECT_EQ(pix::V210ReadSample10(row, 1), 0x3FFu);
}

// An 8-bit coding meets "v210" at 8 bits: stored as code << 2, read as the top 8 bits.
TEST(PixelIo, V210AtEightBits) {
  uint8_t row[8] = {};
  for (int32_t v = 0; v <= 255; ++v) {
    // Writing all three slots of one word runs each 8-bit value through each shift, 0, 10 and 20.
    // The second word of the buffer is not used.
    for (int64_t k = 0; k < 3; ++k) pix::V210WriteSample(row, k, pix::ToField(v, 8, 10));
    for (int64_t k = 0; k < 3; ++k) ASSERT_EQ(V210Sample8(row, k), static_cast<uint32_t>(v));
    // Reading the whole 10-bit code and narrowing it must agree with taking the top 8 bits
    // directly, so either path may serve an 8-bit coding.
    ASSERT_EQ(pix::FromField(pix::V210ReadSample10(row, 2), 10, 8), v);
  }
}

}  // namespace
