// Coding formats: the chooser Lf, the normaliser JU, codec types, the frame
// header and the notice text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "core/routine_registry.h"
#include "support/table_rows.h"

using vorel::Fcc;
namespace cf = vorel::cf;

namespace {

using namespace vorel;

// One spelling of a coding and the code that JU must fold it to. Several rows may share a
// canonical code, as "RGB " and "BGR " do.
struct Alias {
  CodingFormat alias, canonical;
};

// Letter case matters: "RGB " folds to kRGB8bfp but "rGB " to kRGB8bfi. A new canonical code that
// does not start with "C" also needs its byte reversal here, while the reversal of one that does
// must stay out; the first JU test checks both.
const Alias kAliases[] = {
    {Coding("RGB "), cf::kRGB8bfp}, {Coding("BGR "), cf::kRGB8bfp}, {Coding(" BGR"), cf::kRGB8bfp},
    {Coding("RGB3"), cf::kRGB8bfp}, {Coding("BGR3"), cf::kRGB8bfp}, {Coding("rGB "), cf::kRGB8bfi},
    {Coding("BGr "), cf::kRGB8bfi}, {Coding(" BGr"), cf::kRGB8bfi}, {Coding("rGB3"), cf::kRGB8bfi},
    {Coding("BGr3"), cf::kRGB8bfi}, {Coding("RGBA"), cf::kRGBA8bfp}, {Coding("BGRA"), cf::kRGBA8bfp},
    {Coding("ABGR"), cf::kRGBA8bfp}, {Coding("rGBA"), cf::kRGBA8bfi}, {Coding("BGrA"), cf::kRGBA8bfi},
    {Coding("ABGr"), cf::kRGBA8bfi}, {Coding("XBGR"), cf::kRGB10bfp}, {Coding(" RGX"), cf::kRGB10bfp},
    {Coding("XBGr"), cf::kRGB10bfi}, {Coding(" rGX"), cf::kRGB10bfi}, {Coding("XGRA"), cf::kRGBA10bfp},
    {Coding("XGrA"), cf::kRGBA10bfi}, {Coding("RBY "), cf::kYCbCr8bv444p}, {Coding("RBy "), cf::kYCbCr8bv444i},
    {Coding("RBYA"), cf::kYCbCrA8bv4444p}, {Coding("RByA"), cf::kYCbCrA8bv4444i},
    {Coding("RbY "), cf::kYCbCr8bu444p}, {Coding("Rby "), cf::kYCbCr8bu444i},
    {Coding("RbYA"), cf::kYCbCrA8bu4444p}, {Coding("RbyA"), cf::kYCbCrA8bu4444i},
    {CodingBytes(0x0A, 0x52, 0x42, 0x59), cf::kYCbCr10bv444p}, {CodingBytes(0x0A, 0x52, 0x42, 0x79), cf::kYCbCr10bv444i},
    {Coding("YRYB"), cf::kYCbCr8bv422p}, {Coding("YBYR"), cf::kYCbCr8bv422p},
    {Coding("yRYB"), cf::kYCbCr8bv422i}, {Coding("YByR"), cf::kYCbCr8bv422i},
    {CodingBytes(0x82, 0x59, 0x52, 0x59), cf::kYCbCr10bv422p}, {CodingBytes(0x82, 0x59, 0x72, 0x59), cf::kYCbCr10bv422p},
    {CodingBytes(0x59, 0x52, 0x59, 0xA2), cf::kYCbCr10bv422p}, {CodingBytes(0x82, 0x59, 0x52, 0x79), cf::kYCbCr10bv422i},
    {CodingBytes(0x82, 0x59, 0x72, 0x79), cf::kYCbCr10bv422i}, {CodingBytes(0x79, 0x52, 0x59, 0xA2), cf::kYCbCr10bv422i},
    {Coding("rYbY"), cf::kYCbCr8bw422p}, {Coding("rybY"), cf::kYCbCr8bw422i},
};

// The codes that JU must return unchanged and that sf4 must give a nonzero type. Order does not
// matter, since the tests only search or walk the table.
const CodingFormat kCanonical[] = {
    cf::kRGB8bfp,         cf::kRGB8bfi,         cf::kRGBA8bfp,        cf::kRGBA8bfi,        cf::kYCbCr8bv444p,
    cf::kYCbCr8bv444i,    cf::kYCbCrA8bv4444p,  cf::kYCbCrA8bv4444i,  cf::kYCbCr8bu444p,    cf::kYCbCr8bu444i,
    cf::kYCbCrA8bu4444p,  cf::kYCbCrA8bu4444i,  cf::kYCbCr8bv422p,    cf::kYCbCr8bv422i,    cf::kYCbCrA8bv4224p,
    cf::kYCbCrA8bv4224i,  cf::kYCbCr8bw422p,    cf::kYCbCr8bw422i,    cf::kYCbCr10bv444p,   cf::kYCbCr10bv444i,
    cf::kYCbCrA10bv4444p, cf::kYCbCrA10bv4444i, cf::kYCbCr10bv422p,   cf::kYCbCr10bv422i,   cf::kYCbCrA10bv4224p,
    cf::kYCbCrA10bv4224i, cf::kRGB10bfp,        cf::kRGB10bfi,        cf::kRGBA10bfp,       cf::kRGBA10bfi,
};

// Swaps the four bytes end for end, so the text "C82p" becomes "p28C". Applying it twice gives the
// value back.
uint32_t Reversed(uint32_t v) { return __builtin_bswap32(v); }

// Works in both directions: each alias row must fold as the table says, and each canonical code
// must have, or must lack, a reversed spelling according to its first letter.
TEST(JU, FoldsEveryAliasAndNothingElse) {
  vorel::test::ExpectRowForEveryCoding("kCanonical", kCanonical,
                                       [](CodingFormat code, const CodingInfo& c) { return code == c.code; });
  for (const Alias& a : kAliases) EXPECT_EQ(JU(a.alias), a.canonical) << std::hex << a.alias;
  std::set<uint32_t> aliases;
  // Kept as a set for the absence check below, where a reversal must not appear as an alias.
  for (const Alias& a : kAliases) aliases.insert(a.alias);
  // Every canonical code but the six beginning with "C" has its reversal among the aliases.
  const auto startsWithC = [](CodingFormat c) { return (c & 0xFF) == 'C'; };
  std::vector<CodingFormat> reversible;
  std::copy_if(std::begin(kCanonical), std::end(kCanonical), std::back_inserter(reversible),
               [&](CodingFormat c) { return !startsWithC(c); });
  // This only establishes that a row with the reversed spelling exists; that the row folds to its
  // canonical code is covered by the loop over kAliases above.
  vorel::test::ExpectRowFor("kAliases", "the reversal of coding", reversible, vorel::test::CodingText, kAliases,
                            [](const Alias& a, CodingFormat c) { return a.alias == Reversed(c); });
  for (CodingFormat c : kCanonical) {
    // Canonical codes are fixed points, so normalising an already normalised value changes
    // nothing.
    EXPECT_EQ(JU(c), c);
    if (startsWithC(c)) {
      EXPECT_EQ(aliases.count(Reversed(c)), 0u) << "kAliases has a row for the reversal of coding "
                                                << vorel::test::CodingText(c);
      // With no alias to match, the reversed value has to come back as it went in, neither folded
      // nor turned into 0.
      EXPECT_EQ(JU(Reversed(c)), Reversed(c));
    }
  }
  // Unknown values pass through too, including 0, all ones and "2vuy", which the Lf table uses as
  // a pixel format.
  for (uint32_t v : {0u, 1u, 0xFFFFFFFFu, Coding("2vuy"), Coding("p28C")}) EXPECT_EQ(JU(v), v);
}

TEST(Sf4, CodecTypesOfCanonicalCodesOnly) {
  const struct {
    CodingFormat code;
    const char* type;
  } cases[] = {{cf::kRGB8bfp, "Tul1"},      {cf::kYCbCrA8bu4444i, "Tul2"}, {cf::kYCbCr8bv422i, "Tul3"},
               {cf::kYCbCr8bw422p, "Tul4"}, {cf::kYCbCr10bv444i, "Tul5"},  {cf::kYCbCrA10bv4224i, "Tul6"},
               {cf::kRGBA10bfi, "Tul7"}};
  // Rows are matched by the address of the family description, so FamilyOf has to return a pointer
  // to the very object that is handed to the predicate, not to an equal copy.
  vorel::test::ExpectRowForEveryFamily(
      "cases", cases, [](const auto& row, const FamilyDescription& d) { return FamilyOf(row.code) == &d; });
  // Fcc is given an array of five chars, as a string literal would be, but type has decayed to a
  // pointer. The cast restores the array type, which holds only while each type string is four
  // characters plus its terminator.
  for (const auto& c : cases) EXPECT_EQ(sf4(c.code), Fcc(*reinterpret_cast<const char(*)[5]>(c.type)));
  for (CodingFormat c : kCanonical) EXPECT_NE(sf4(c), 0u);
  // sf4 does not normalise: the alias "ABGR" gives 0 until JU has folded it to kRGBA8bfp, which
  // then gives "Tul1". Callers holding an alias must run JU first.
  EXPECT_EQ(sf4(Coding("ABGR")), 0u);
  EXPECT_EQ(sf4(JU(Coding("ABGR"))), Fcc("Tul1"));
  EXPECT_EQ(sf4(Coding("CA2i")), Fcc("Tul6"));
  EXPECT_EQ(sf4(0), 0u);
}

TEST(Lf, ChooserTable) {
  const struct {
    PixelFormat format;
    // Bit 0 selects the code with alpha where the format has one, and bit 1 moves from the "p"
    // code to the "i" code. For 32, flags 1 give kRGBA8bfp and flags 2 give kRGB8bfi; for 24, bit
    // 0 changes nothing.
    CodingFormat codes[4];  // flags 0, 1, 2, 3
  } rows[] = {
      {24, {cf::kRGB8bfp, cf::kRGB8bfp, cf::kRGB8bfi, cf::kRGB8bfi}},
      {Fcc("24BG"), {cf::kRGB8bfp, cf::kRGB8bfp, cf::kRGB8bfi, cf::kRGB8bfi}},
      {32, {cf::kRGB8bfp, cf::kRGBA8bfp, cf::kRGB8bfi, cf::kRGBA8bfi}},
      {Fcc("ABGR"), {cf::kRGB8bfp, cf::kRGBA8bfp, cf::kRGB8bfi, cf::kRGBA8bfi}},
      {Fcc("BGRA"), {cf::kRGB8bfp, cf::kRGBA8bfp, cf::kRGB8bfi, cf::kRGBA8bfi}},
      {Fcc("RGBA"), {cf::kRGB8bfp, cf::kRGBA8bfp, cf::kRGB8bfi, cf::kRGBA8bfi}},
      {Fcc("VRGB"), {cf::kRGB8bfp, cf::kRGBA8bfp, cf::kRGB8bfi, cf::kRGBA8bfi}},
      {Fcc("R10k"), {cf::kRGB10bfp, cf::kRGB10bfp, cf::kRGB10bfi, cf::kRGB10bfi}},
      {Fcc("b48r"), {cf::kRGB10bfp, cf::kRGB10bfp, cf::kRGB10bfi, cf::kRGB10bfi}},
      {Fcc("b64a"), {cf::kRGB10bfp, cf::kRGBA10bfp, cf::kRGB10bfi, cf::kRGBA10bfi}},
      {Fcc("A46L"), {cf::kRGB10bfp, cf::kRGBA10bfp, cf::kRGB10bfi, cf::kRGBA10bfi}},
      {Fcc("VUYA"), {cf::kYCbCr8bv444p, cf::kYCbCrA8bv4444p, cf::kYCbCr8bv444i, cf::kYCbCrA8bv4444i}},
      {Fcc("r408"), {cf::kYCbCr8bu444p, cf::kYCbCrA8bu4444p, cf::kYCbCr8bu444i, cf::kYCbCrA8bu4444i}},
      {Fcc("v410"), {cf::kYCbCr10bv444p, cf::kYCbCr10bv444p, cf::kYCbCr10bv444i, cf::kYCbCr10bv444i}},
      {Fcc("r4fl"), {cf::kYCbCr10bv444p, cf::kYCbCrA10bv4444p, cf::kYCbCr10bv444i, cf::kYCbCrA10bv4444i}},
      {Fcc("2vuy"), {cf::kYCbCr8bv422p, cf::kYCbCr8bv422p, cf::kYCbCr8bv422i, cf::kYCbCr8bv422i}},
      {Fcc("Y216"), {cf::kYCbCr10bv422p, cf::kYCbCr10bv422p, cf::kYCbCr10bv422i, cf::kYCbCr10bv422i}},
      {Fcc("yuvu"), {cf::kYCbCr8bw422p, cf::kYCbCr8bw422p, cf::kYCbCr8bw422i, cf::kYCbCr8bw422i}},
      {16, {0, 0, 0, 0}},
      {Fcc("L565"), {0, 0, 0, 0}},
      {Fcc("yuv2"), {0, 0, 0, 0}},
  };
  for (const auto& r : rows) {
    // Running to 15 shows that bits 2 and 3 have no effect: flags 13 must give the same code as
    // flags 1. Formats without a coding give 0 whatever the flags.
    for (uint32_t flags = 0; flags < 16; ++flags) {
      EXPECT_EQ(Lf(r.format, flags), r.codes[flags & 3]) << std::hex << r.format << " flags " << flags;
    }
  }
}

TEST(FrameHeader, WrittenAtTheWordWhateverBitPosAndCheckedStrictlyOrLeniently) {
  // The 0xEE fill makes a stray write visible on either side of the header.
  std::vector<uint8_t> buf(64, 0xEE);
  WriteFrameHeader(buf.data(), 3, cf::kYCbCrA8bv4224p);
  // Positions count 32-bit words: word 3 is byte 12, and the 20-byte header takes five words, so
  // the next position is 8.
  EXPECT_EQ(PastFrameHeader(3), 8);
  EXPECT_EQ(PastFrameHeader(INT32_MAX), INT32_MIN + 4) << "the cursor wraps as a 32-bit value";
  const uint8_t expected[20] = {'T', 'u', 'l', 'i', 0x0D, 0x0A, 0x00, 0x0A, 0xFF, 'K',
                                'e', 'l', 'v', 'a', 'n', 'e', 'C', '8', '2', 'p'};
  EXPECT_EQ(std::memcmp(buf.data() + 12, expected, 20), 0);
  // Bytes 11 and 32 are the direct neighbours of the header, which fills bytes 12 to 31.
  EXPECT_EQ(buf[11], 0xEE);
  EXPECT_EQ(buf[32], 0xEE);
  EXPECT_EQ(FrameHeaderCoding(buf.data(), 3), cf::kYCbCrA8bv4224p);

  // Offsets count from the start of the header, and -1 leaves it untouched. At offset 8 the
  // lenient check also takes 0xAD in place of 0xFF, but not 0xFE. Offset 15 is the last byte
  // checked; offset 16 begins the coding, which neither check looks at.
  const struct {
    int offset;
    uint8_t value;
    bool strict, lenient;
  } changes[] = {{-1, 0, true, true},         {0, 'D', false, false}, {8, 0xAD, false, true},
                 {8, 0xFE, false, false},     {4, 0x0A, false, false}, {15, 'E', false, false},
                 {16, 'X', true, true}};
  for (const auto& c : changes) {
    // A fresh copy for each case keeps the changes from adding up.
    std::vector<uint8_t> b = buf;
    if (c.offset >= 0) b[12 + c.offset] = c.value;
    EXPECT_EQ(FrameHeaderMagicOk(b.data(), 3, false), c.strict) << c.offset;
    EXPECT_EQ(FrameHeaderMagicOk(b.data(), 3, true), c.lenient) << c.offset;
  }
  std::vector<uint8_t> drov = buf;
  // The lenient check accepts "Drov" as a whole in place of "Tuli"; changing the first letter
  // alone, as in the table above, is refused.
  std::memcpy(drov.data() + 12, "Drov", 4);
  EXPECT_FALSE(FrameHeaderMagicOk(drov.data(), 3, false));
  EXPECT_TRUE(FrameHeaderMagicOk(drov.data(), 3, true));
  // Byte 20 is header offset 8, so both lenient variations are now present at once and must still
  // be accepted together.
  drov[20] = 0xAD;
  EXPECT_TRUE(FrameHeaderMagicOk(drov.data(), 3, true));
}

TEST(NoticeText, NinetyFourCharactersAtAFixedAddress) {
  const char* a = NoticeText();
  // EXPECT_EQ on char pointers compares addresses, not text, so this requires the same storage on
  // each call.
  EXPECT_EQ(a, NoticeText());
  char copy[95];
  // 95 bytes are the 94 characters and the terminator, so the text's storage must be at least that
  // long.
  std::memcpy(copy, a, 95);
  EXPECT_EQ(std::strlen(copy), 94u);
}

}  // namespace
