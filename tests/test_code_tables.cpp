// The fourteen prefix-code table sets: every codebook follows the code rule
// from its run list, every 16-bit pattern decodes in every column, and the
// per-set figures (length ranges, long-code prefixes, subtables) hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "tables/code_sets.h"
#include "core/code_stream.h"
#include "support/code_words.h"
#include "support/stream.h"
#include "support/table_rows.h"

namespace {

using vorel::CodeRun;
using vorel::CodeSet1024;
using vorel::CodeSet256;
namespace lengths = vorel::lengths;
using namespace vorel;

using SetRef = std::variant<const CodeSet256*, const CodeSet1024*>;

struct SetCase {
  const char* name;
  SetRef set;
  std::span<const CodeRun> runs[2];  // column 0, column 1
  int minLength[2];
  int maxLength[2];
  int longPrefixes[2];
  int subtables;
};

// Column 0 is chroma for the R'G'B' and 4:4:4 families, luma for the 4:2:2 ones.
const SetCase kSets[] = {
    {"RGBA10bfi", &vorel::kRGBA10bfiCodes, {lengths::kRGBA10bfiChroma, lengths::kRGBA10bfiLuma},
     {2, 3}, {16, 16}, {16, 43}, 23},
    {"RGBA10bfp", &vorel::kRGBA10bfpCodes, {lengths::kRGBA10bfpChroma, lengths::kRGBA10bfpLuma},
     {3, 4}, {16, 16}, {13, 50}, 24},
    {"RGBA8bfi", &vorel::kRGBA8bfiCodes, {lengths::kRGBA8bfiChroma, lengths::kRGBA8bfiLuma},
     {1, 3}, {16, 15}, {7, 20}, 14},
    {"RGBA8bfp", &vorel::kRGBA8bfpCodes, {lengths::kRGBA8bfpChroma, lengths::kRGBA8bfpLuma},
     {2, 3}, {16, 16}, {5, 17}, 12},
    {"YCbCrA10bv4444i", &vorel::kYCbCrA10bv4444iCodes,
     {lengths::kYCbCrA10bv4444iChroma, lengths::kYCbCrA10bv4444iLuma}, {2, 3}, {16, 16}, {13, 52}, 24},
    {"YCbCrA10bv4444p", &vorel::kYCbCrA10bv4444pCodes,
     {lengths::kYCbCrA10bv4444pChroma, lengths::kYCbCrA10bv4444pLuma}, {2, 4}, {16, 16}, {9, 45}, 21},
    {"YCbCrA8bv4444i", &vorel::kYCbCrA8bv4444iCodes,
     {lengths::kYCbCrA8bv4444iChroma, lengths::kYCbCrA8bv4444iLuma}, {1, 3}, {16, 16}, {4, 18}, 12},
    {"YCbCrA8bv4444p", &vorel::kYCbCrA8bv4444pCodes,
     {lengths::kYCbCrA8bv4444pChroma, lengths::kYCbCrA8bv4444pLuma}, {1, 3}, {16, 16}, {3, 15}, 12},
    {"YCbCrA10bv4224i", &vorel::kYCbCrA10bv4224iCodes,
     {lengths::kYCbCrA10bv4224iLuma, lengths::kYCbCrA10bv4224iChroma}, {3, 2}, {16, 16}, {52, 17}, 24},
    {"YCbCrA10bv4224p", &vorel::kYCbCrA10bv4224pCodes,
     {lengths::kYCbCrA10bv4224pLuma, lengths::kYCbCrA10bv4224pChroma}, {4, 2}, {16, 16}, {45, 11}, 21},
    {"YCbCrA8bv4224i", &vorel::kYCbCrA8bv4224iCodes,
     {lengths::kYCbCrA8bv4224iLuma, lengths::kYCbCrA8bv4224iChroma}, {3, 1}, {16, 16}, {18, 6}, 13},
    {"YCbCrA8bv4224p", &vorel::kYCbCrA8bv4224pCodes,
     {lengths::kYCbCrA8bv4224pLuma, lengths::kYCbCrA8bv4224pChroma}, {3, 1}, {16, 16}, {15, 4}, 12},
    {"YCbCr8bw422i", &vorel::kYCbCr8bw422iCodes, {lengths::kYCbCr8bw422iLuma, lengths::kYCbCr8bw422iChroma},
     {3, 1}, {15, 16}, {20, 6}, 15},
    {"YCbCr8bw422p", &vorel::kYCbCr8bw422pCodes, {lengths::kYCbCr8bw422pLuma, lengths::kYCbCr8bw422pChroma},
     {3, 1}, {16, 16}, {17, 4}, 12},
};

template <class F>
void WithSet(const SetCase& c, F&& f) {
  std::visit([&](const auto* s) { f(*s); }, c.set);
}

// Code length of every value, straight from a run list.
std::vector<int> LengthsOf(std::span<const CodeRun> runs) {
  std::vector<int> len;
  for (const CodeRun& r : runs) len.insert(len.end(), static_cast<size_t>(r.hi - r.lo + 1), r.len);
  return len;
}

// Left-aligned 16-bit start of every value's code by the code rule, plus the
// end (65536 for a complete code).
std::vector<uint32_t> StartsOf(const std::vector<int>& len) {
  std::vector<uint32_t> start{0};
  for (int l : len) start.push_back(start.back() + (1u << (16 - l)));
  return start;
}

uint32_t Length(uint32_t word) { return word >> 24; }
uint32_t Codeword(uint32_t word) { return word & 0xFFFFu; }

TEST(CodeTables, EmitTablesFollowTheCodeRuleOfTheRunLists) {
  // Every family of the registry codes with a set for each scan, named by
  // the family and the scan.
  std::vector<std::string> sets;
  for (size_t i = 0; i < vorel::kFamilyCount; ++i) {
    for (const char* scan : {"i", "p"}) sets.push_back(vorel::kFamilies[i]->entryPoints->name + std::string(scan));
  }
  vorel::test::ExpectRowFor(
      "kSets", "code set", sets, [](const std::string& s) { return s; }, kSets,
      [](const SetCase& c, const std::string& s) { return s == c.name; });
  for (const SetCase& c : kSets) {
    WithSet(c, [&](const auto& set) {
      for (int col = 0; col < 2; ++col) {
        SCOPED_TRACE(std::string(c.name) + " column " + std::to_string(col));
        const std::vector<int> len = LengthsOf(c.runs[col]);
        ASSERT_EQ(len.size(), static_cast<size_t>(set.kValues));
        uint64_t kraft = 0;
        uint32_t expected = 0;
        for (int v = 0; v < set.kValues; ++v) {
          const uint32_t w = vorel::test::CodeWord(set, static_cast<size_t>(v), static_cast<size_t>(col));
          const uint32_t size = 1u << (16 - Length(w));
          ASSERT_EQ(Length(w), static_cast<uint32_t>(len[static_cast<size_t>(v)])) << "value " << v;
          ASSERT_EQ(Codeword(w), expected) << "value " << v;
          ASSERT_EQ(w & 0x00FF0000u, 0u) << "value " << v;  // no codeword bit past its length
          kraft += size;
          expected += size;
        }
        EXPECT_EQ(kraft, 65536u);  // complete
      }
    });
  }
}

TEST(CodeTables, LengthRangesLongPrefixesAndSubtablesPerSet) {
  for (const SetCase& c : kSets) {
    SCOPED_TRACE(c.name);
    WithSet(c, [&](const auto& set) {
      for (int col = 0; col < 2; ++col) {
        int lo = 16;
        int hi = 0;
        for (size_t v = 0; v < set.emit.size(); ++v) {
          const int l = static_cast<int>(Length(vorel::test::CodeWord(set, v, static_cast<size_t>(col))));
          lo = std::min(lo, l);
          hi = std::max(hi, l);
        }
        int prefixes = 0;
        for (const auto& row : set.first) prefixes += vorel::FirstLength(row[static_cast<size_t>(col)]) > 8 ? 1 : 0;
        EXPECT_EQ(lo, c.minLength[col]) << "column " << col;
        EXPECT_EQ(hi, c.maxLength[col]) << "column " << col;
        EXPECT_EQ(prefixes, c.longPrefixes[col]) << "column " << col;
        EXPECT_EQ(set.longPrefixes[static_cast<size_t>(col)], c.longPrefixes[col]) << "column " << col;
      }
      EXPECT_EQ(set.subtables, c.subtables);
    });
  }
}

// Selectors are numbered by first need, column 0 rows 0..255 then column 1,
// and no subtable is stored twice.
TEST(CodeTables, SelectorsNumberedByFirstNeedAndSubtablesDistinct) {
  for (const SetCase& c : kSets) {
    SCOPED_TRACE(c.name);
    WithSet(c, [&](const auto& set) {
      uint32_t next = 9;
      for (int col = 0; col < 2; ++col) {
        for (const auto& row : set.first) {
          const uint32_t f = vorel::FirstLength(row[static_cast<size_t>(col)]);
          if (f <= 8) continue;
          ASSERT_LE(f, next);
          if (f == next) ++next;
        }
      }
      EXPECT_EQ(next, 9u + static_cast<uint32_t>(c.subtables));
      std::set<std::array<uint16_t, 256>> distinct(set.second.begin(), set.second.begin() + set.subtables);
      EXPECT_EQ(distinct.size(), static_cast<size_t>(set.subtables));
    });
  }
}

// Each 16-bit pattern decodes to the value whose code range holds it, with
// that code's length; base plus addend never leaves 0..N-1.
TEST(CodeTables, EveryPatternDecodesInEveryColumn) {
  for (const SetCase& c : kSets) {
    WithSet(c, [&](const auto& set) {
      for (int col = 0; col < 2; ++col) {
        SCOPED_TRACE(std::string(c.name) + " column " + std::to_string(col));
        const std::vector<int> len = LengthsOf(c.runs[col]);
        const std::vector<uint32_t> start = StartsOf(len);
        uint32_t v = 0;
        for (uint32_t p = 0; p < 65536u; ++p) {
          while (start[v + 1] <= p) ++v;
          uint32_t got = 0;
          const uint32_t value = vorel::DecodeCode(set, col, p, got);
          ASSERT_LT(value, static_cast<uint32_t>(set.kValues)) << "pattern " << p;
          ASSERT_EQ(value, v) << "pattern " << p;
          ASSERT_EQ(got, static_cast<uint32_t>(len[v])) << "pattern " << p;
        }
        for (const auto& row : set.first) {
          const uint32_t e = row[static_cast<size_t>(col)];
          if (vorel::FirstLength(e) <= 8) continue;
          for (uint16_t s : set.second[vorel::FirstLength(e) - 9]) {
            ASSERT_GE(s >> 8, 9u);
            ASSERT_LE(s >> 8, 16u);
            ASSERT_LT(vorel::FirstValue(e) + (s & 0xFFu), static_cast<uint32_t>(set.kValues));
          }
        }
      }
    });
  }
}

TEST(CodeTables, EncodeThenDecodeWithAnyTail) {
  for (const SetCase& c : kSets) {
    WithSet(c, [&](const auto& set) {
      for (int col = 0; col < 2; ++col) {
        SCOPED_TRACE(std::string(c.name) + " column " + std::to_string(col));
        for (int v = 0; v < set.kValues; ++v) {
          const uint32_t w = vorel::test::CodeWord(set, static_cast<size_t>(v), static_cast<size_t>(col));
          const uint32_t n = Length(w);
          const uint32_t code = Codeword(w);  // the code's bits on top of 16, zeros below
          for (uint32_t tail = 0; tail < (1u << (16 - n)); ++tail) {
            uint32_t got = 0;
            ASSERT_EQ(vorel::DecodeCode(set, col, code | tail, got), static_cast<uint32_t>(v)) << "tail " << tail;
            ASSERT_EQ(got, n);
          }
        }
      }
    });
  }
}

// Value 0 (code of at most 4 bits) fills first-level row 0, value N-1 (at
// most 5 bits) row 255; a 1-bit code fills rows 0..127.
TEST(CodeTables, ShortestCodesAtBothEnds) {
  for (const SetCase& c : kSets) {
    SCOPED_TRACE(c.name);
    WithSet(c, [&](const auto& set) {
      const uint32_t last = static_cast<uint32_t>(set.kValues - 1);
      for (size_t col = 0; col < 2; ++col) {
        EXPECT_LE(Length(vorel::test::CodeWord(set, 0, col)), 4u);
        EXPECT_LE(Length(vorel::test::CodeWord(set, last, col)), 5u);
        EXPECT_EQ(set.first[0][col], (Length(vorel::test::CodeWord(set, 0, col)) << 24) | 0u);
        EXPECT_EQ(set.first[255][col], (Length(vorel::test::CodeWord(set, last, col)) << 24) | last);
        if (c.minLength[col] != 1) continue;
        EXPECT_EQ(Length(vorel::test::CodeWord(set, 0, col)), 1u);
        for (size_t row = 0; row < 256; ++row) {
          EXPECT_EQ(set.first[row][col] == ((1u << 24) | 0u), row < 128) << "row " << row;
        }
      }
    });
  }
}

TEST(CodeTables, WorkedExampleInterlacedRGBA10bfColumn0) {
  const CodeSet1024& s = vorel::kRGBA10bfiCodes;
  EXPECT_EQ(vorel::test::CodeWord(s, 0, 0), (2u << 24) | 0x0000u);
  EXPECT_EQ(vorel::test::CodeWord(s, 1, 0), (3u << 24) | 0x4000u);
  for (size_t row = 0; row < 64; ++row) EXPECT_EQ(s.first[row][0], (2u << 24) | 0u) << row;
  for (size_t row = 64; row < 96; ++row) EXPECT_EQ(s.first[row][0], (3u << 24) | 1u) << row;
  EXPECT_EQ(s.first[152][0], (9u << 24) | 16u);
  for (size_t j = 0; j < 256; ++j) EXPECT_EQ(s.second[0][j], j < 128 ? (9u << 8) | 0u : (9u << 8) | 1u) << j;
  EXPECT_EQ(vorel::test::CodeWord(s, 16, 0), (9u << 24) | (152u << 8));
  EXPECT_EQ(vorel::test::CodeWord(s, 17, 0), (9u << 24) | (152u << 8) | 0x80u);
}

TEST(CodeTables, CodeRuleExample) {
  static constexpr vorel::CodeLengths<5> kLengths = {2, 3, 3, 2, 2};
  static constexpr auto kSet = vorel::BuildPrefixCodeSet<5>(kLengths, kLengths);
  const uint32_t words[] = {0x0000, 0x4000, 0x6000, 0x8000, 0xC000};
  for (size_t v = 0; v < 5; ++v) {
    EXPECT_EQ(vorel::test::CodeWord(kSet, v, 0), (static_cast<uint32_t>(kLengths[v]) << 24) | words[v]) << v;
    EXPECT_EQ(vorel::test::CodeWord(kSet, v, 1), vorel::test::CodeWord(kSet, v, 0)) << v;
  }
  const auto build = [](vorel::CodeLengths<5> len) { return vorel::BuildPrefixCodeSet<5>(len, kLengths); };
  EXPECT_ANY_THROW(build({3, 2, 3, 2, 2}));  // complete, but the 2-bit code would start at 0x2000
  EXPECT_ANY_THROW(build({2, 3, 3, 2, 3}));  // incomplete
  EXPECT_ANY_THROW(build({1, 1, 3, 3, 3}));  // over-full
  EXPECT_NO_THROW(build({2, 3, 3, 2, 2}));
  static constexpr CodeRun kGap[] = {{0, 1, 2}, {3, 4, 2}};
  EXPECT_ANY_THROW(vorel::LengthsFromRuns<5>(kGap));
}

// The progressive luma codes of the 10-bit 4:4:4 and 4:2:2 sets are one code,
// each set carrying its own tables; no other two of the 28 codebooks agree.
TEST(CodeTables, OnlyTheProgressiveTenBitLumaCodesCoincide) {
  const CodeSet1024& a = vorel::kYCbCrA10bv4444pCodes;
  const CodeSet1024& b = vorel::kYCbCrA10bv4224pCodes;
  for (size_t v = 0; v < 1024; ++v) ASSERT_EQ(vorel::test::CodeWord(a, v, 1), vorel::test::CodeWord(b, v, 0)) << v;
  for (uint32_t p = 0; p < 65536u; ++p) {
    uint32_t la = 0;
    uint32_t lb = 0;
    ASSERT_EQ(vorel::DecodeCode(a, 1, p, la), vorel::DecodeCode(b, 0, p, lb)) << p;
    ASSERT_EQ(la, lb) << p;
  }

  std::vector<std::pair<std::string, std::vector<int>>> books;
  for (const SetCase& c : kSets) {
    for (int col = 0; col < 2; ++col) {
      books.emplace_back(std::string(c.name) + "/" + std::to_string(col), LengthsOf(c.runs[col]));
    }
  }
  ASSERT_EQ(books.size(), 28u);
  std::vector<std::string> same;
  for (size_t i = 0; i < books.size(); ++i) {
    for (size_t j = i + 1; j < books.size(); ++j) {
      if (books[i].second == books[j].second) same.push_back(books[i].first + "=" + books[j].first);
    }
  }
  EXPECT_EQ(same, std::vector<std::string>{"YCbCrA10bv4444p/1=YCbCrA10bv4224p/0"});
}

// Codewords the family descriptions list as checks of their lengths.
TEST(CodeTables, ListedCodewords) {
  struct Case {
    const char* set;
    int column;
    int value;
    const char* bits;
  };
  const Case cases[] = {
      {"RGBA8bfi", 0, 0, "0"},           {"RGBA8bfi", 0, 1, "100"},          {"RGBA8bfi", 0, 2, "1010"},
      {"RGBA8bfi", 0, 3, "10110"},       {"RGBA8bfi", 0, 254, "11011"},      {"RGBA8bfi", 0, 255, "111"},
      {"RGBA8bfi", 1, 0, "000"},         {"RGBA8bfi", 1, 1, "0010"},         {"RGBA8bfi", 1, 2, "0011"},
      {"RGBA8bfi", 1, 255, "1111"},      {"RGBA8bfp", 0, 0, "00"},           {"RGBA8bfp", 0, 1, "01"},
      {"RGBA8bfp", 0, 2, "1000"},        {"RGBA8bfp", 0, 254, "110"},        {"RGBA8bfp", 0, 255, "111"},
      {"RGBA8bfp", 1, 0, "000"},         {"RGBA8bfp", 1, 1, "001"},          {"RGBA8bfp", 1, 2, "0100"},
      {"RGBA8bfp", 1, 128, "1001101110111010"},                              {"RGBA8bfp", 1, 255, "1111"},
      {"RGBA10bfi", 0, 0, "00"},         {"RGBA10bfi", 0, 1, "010"},         {"RGBA10bfi", 0, 2, "0110"},
      {"RGBA10bfi", 0, 3, "0111"},       {"RGBA10bfi", 0, 1021, "1100"},     {"RGBA10bfi", 0, 1022, "1101"},
      {"RGBA10bfi", 0, 1023, "111"},     {"RGBA10bfi", 1, 0, "000"},         {"RGBA10bfi", 1, 1, "0010"},
      {"RGBA10bfi", 1, 2, "0011"},       {"RGBA10bfi", 1, 3, "0100"},        {"RGBA10bfi", 1, 1021, "1101"},
      {"RGBA10bfi", 1, 1022, "1110"},    {"RGBA10bfi", 1, 1023, "1111"},     {"RGBA10bfp", 0, 0, "000"},
      {"RGBA10bfp", 0, 1, "0010"},       {"RGBA10bfp", 0, 2, "0011"},        {"RGBA10bfp", 0, 3, "01000"},
      {"RGBA10bfp", 0, 1021, "1101"},    {"RGBA10bfp", 0, 1022, "1110"},     {"RGBA10bfp", 0, 1023, "1111"},
      {"RGBA10bfp", 1, 0, "0000"},       {"RGBA10bfp", 1, 1, "00010"},       {"RGBA10bfp", 1, 2, "00011"},
      {"RGBA10bfp", 1, 3, "00100"},      {"RGBA10bfp", 1, 1021, "11101"},    {"RGBA10bfp", 1, 1022, "11110"},
      {"RGBA10bfp", 1, 1023, "11111"},   {"YCbCrA8bv4444i", 0, 0, "0"},      {"YCbCrA8bv4444i", 0, 1, "100"},
      {"YCbCrA8bv4444i", 0, 2, "10100"}, {"YCbCrA8bv4444i", 0, 254, "10111"}, {"YCbCrA8bv4444i", 0, 255, "11"},
      {"YCbCrA8bv4444i", 1, 0, "000"},   {"YCbCrA8bv4444i", 1, 1, "001"},    {"YCbCrA8bv4444i", 1, 2, "0100"},
      {"YCbCrA8bv4444i", 1, 255, "111"}, {"YCbCrA8bv4444p", 0, 0, "0"},      {"YCbCrA8bv4444p", 0, 1, "10"},
      {"YCbCrA8bv4444p", 0, 2, "1100"},  {"YCbCrA8bv4444p", 0, 255, "111"},  {"YCbCrA8bv4444p", 1, 0, "000"},
      {"YCbCrA8bv4444p", 1, 1, "001"},   {"YCbCrA8bv4444p", 1, 255, "111"},  {"YCbCrA10bv4444i", 0, 0, "00"},
      {"YCbCrA10bv4444i", 0, 1, "010"},  {"YCbCrA10bv4444i", 0, 4, "10000"}, {"YCbCrA10bv4444i", 0, 1022, "1101"},
      {"YCbCrA10bv4444i", 0, 1023, "111"},                                   {"YCbCrA10bv4444i", 1, 0, "000"},
      {"YCbCrA10bv4444i", 1, 1, "00100"},                                    {"YCbCrA10bv4444i", 1, 2, "00101"},
      {"YCbCrA10bv4444i", 1, 4, "001110"},                                   {"YCbCrA10bv4444i", 1, 1023, "11111"},
      {"YCbCrA10bv4444p", 0, 0, "00"},   {"YCbCrA10bv4444p", 0, 3, "1000"},  {"YCbCrA10bv4444p", 0, 4, "10010"},
      {"YCbCrA10bv4444p", 0, 1023, "111"},                                   {"YCbCrA10bv4444p", 1, 0, "0000"},
      {"YCbCrA10bv4444p", 1, 1, "00010"},                                    {"YCbCrA10bv4444p", 1, 3, "00100"},
      {"YCbCrA10bv4444p", 1, 1023, "11111"},                                 {"YCbCrA10bv4224i", 0, 0, "000"},
      {"YCbCrA10bv4224i", 0, 1, "00100"},                                    {"YCbCrA10bv4224i", 0, 3, "00110"},
      {"YCbCrA10bv4224i", 0, 4, "001110"},                                   {"YCbCrA10bv4224i", 0, 1021, "11101"},
      {"YCbCrA10bv4224i", 0, 1023, "11111"},                                 {"YCbCrA10bv4224i", 1, 0, "00"},
      {"YCbCrA10bv4224i", 1, 1, "0100"}, {"YCbCrA10bv4224i", 1, 3, "0110"},  {"YCbCrA10bv4224i", 1, 4, "01110"},
      {"YCbCrA10bv4224i", 1, 1023, "111"},                                   {"YCbCrA10bv4224p", 0, 0, "0000"},
      {"YCbCrA10bv4224p", 0, 1, "00010"},                                    {"YCbCrA10bv4224p", 0, 6, "00111"},
      {"YCbCrA10bv4224p", 0, 7, "010000"},                                   {"YCbCrA10bv4224p", 0, 1019, "11011"},
      {"YCbCrA10bv4224p", 0, 1023, "11111"},                                 {"YCbCrA10bv4224p", 1, 0, "00"},
      {"YCbCrA10bv4224p", 1, 1, "010"},  {"YCbCrA10bv4224p", 1, 2, "011"},   {"YCbCrA10bv4224p", 1, 3, "1000"},
      {"YCbCrA10bv4224p", 1, 4, "10010"},                                    {"YCbCrA10bv4224p", 1, 5, "100110"},
      {"YCbCrA10bv4224p", 1, 1021, "1100"},                                  {"YCbCrA10bv4224p", 1, 1022, "1101"},
      {"YCbCrA10bv4224p", 1, 1023, "111"},
  };
  for (const Case& t : cases) {
    const SetCase* c = nullptr;
    for (const SetCase& s : kSets) c = std::string(s.name) == t.set ? &s : c;
    ASSERT_NE(c, nullptr) << t.set;
    WithSet(*c, [&](const auto& set) {
      const uint32_t w = vorel::test::CodeWord(set, static_cast<size_t>(t.value), static_cast<size_t>(t.column));
      std::string bits;
      for (uint32_t i = 0; i < Length(w); ++i) bits += ((w >> (15 - i)) & 1u) ? '1' : '0';
      EXPECT_EQ(bits, t.bits) << t.set << " column " << t.column << " value " << t.value;
    });
  }
}

// Every entry of every multi-code table holds exactly the codes the
// two-level tables read from the same bits: for groups of one code, or of
// two of a 256-value set, as many whole groups as lie within the index bits
// and the entry's lanes; for the others, from each phase's column on, as
// many single codes as lie within them, with the phase the next code takes.
// No more, no fewer.
// How many codes an entry holds, and where, follow the set's size: in the
// 8-bit lanes of a 256-value set's entries, after the entries of a phase of
// a 1024-value set's table.
template <class Set>
uint32_t CodeAt(const MultiCodeTableOf<Set>& m, size_t index, size_t k) {
  if constexpr (kMultiCodesBeside<Set::kValues>) {
    return MultiCodeOf(m.table[index + (size_t{1} << kMultiBits)], static_cast<int>(k));
  } else {
    return MultiValue<kMultiLaneBits>(m.table[index], static_cast<int>(k));
  }
}

template <class Set>
void ExpectEntriesAreTheCodesTheBitsHold(std::span<const MultiCodeTableOf<Set>> tables) {
  constexpr size_t kMaxCodes = static_cast<size_t>(kMultiMaxCodes<Set::kValues>);
  for (const MultiCodeTableOf<Set>& m : tables) {
    const int phases = MultiPhases(m.group.size, Set::kValues);
    const int take = phases == 1 ? m.group.size : 1;
    int withCodes = 0, partial = 0;
    for (int phase = 0; phase < phases; ++phase) {
      for (uint32_t i = 0; i < (1u << kMultiBits); ++i) {
        const size_t index = static_cast<size_t>(phase) * kMultiPhaseWords<Set::kValues> + i;
        const uint64_t e = m.table[index];
        uint32_t used = 0;
        int at = phase;
        std::vector<uint32_t> values;
        for (;;) {
          if (values.size() + static_cast<size_t>(take) > kMaxCodes) break;
          uint32_t bits = used;
          std::vector<uint32_t> run;
          bool fits = true;
          for (int k = 0; k < take && fits; ++k) {
            uint32_t len = 0;
            const uint32_t next16 = ((i << bits) << (16 - kMultiBits)) & 0xFFFFu;
            run.push_back(DecodeCode(*m.set, m.group.column[static_cast<size_t>((at + k) % m.group.size)], next16, len));
            bits += len;
            fits = bits <= static_cast<uint32_t>(kMultiBits);
          }
          if (!fits) break;
          used = bits;
          at = (at + take) % m.group.size;
          values.insert(values.end(), run.begin(), run.end());
        }
        const std::string where = std::string(m.name) + " phase " + std::to_string(phase) + " entry " + std::to_string(i);
        ASSERT_EQ(MultiCount(e), values.size()) << where;
        // One-phase decoders, and all over 1024-value sets, take the count as
        // the whole byte it lies in.
        if (phases == 1 || kMultiCodesBeside<Set::kValues>) {
          ASSERT_EQ((e >> 8) & 0xFFu, values.size()) << where;
        }
        if (values.empty()) continue;
        ++withCodes;
        partial += values.size() % static_cast<size_t>(m.group.size) != 0;
        // The bits taken in bits 0..5, the next phase in the two bits at
        // kMultiPhaseShift.
        EXPECT_EQ(e & 63u, used) << where;
        EXPECT_EQ((e >> kMultiPhaseShift<Set::kValues>) & 3u, static_cast<uint64_t>(phases == 1 ? 0 : at)) << where;
        // Nothing lies outside the entry's fields (below a 256-value set's lanes).
        const uint64_t fields = 63u | (7u << 8) | (uint64_t{3} << kMultiPhaseShift<Set::kValues>);
        if constexpr (kMultiCodesBeside<Set::kValues>) {
          EXPECT_EQ(e & ~fields, 0u) << where;
        } else {
          EXPECT_EQ(e & ~fields & 0xFFFFu, 0u) << where;
        }
        for (size_t k = 0; k < values.size(); ++k) {
          EXPECT_EQ(CodeAt(m, index, k), values[k]) << where << " code " << k;
        }
      }
    }
    EXPECT_GT(withCodes, 1000 * phases) << m.name;
    // Entries that end inside a group are what the phases are for.
    if (phases > 1) {
      EXPECT_GT(partial, 0) << m.name;
    } else {
      EXPECT_EQ(partial, 0) << m.name;
    }
  }
}

TEST(MultiCodeTables, EntriesAreTheCodesTheBitsHold) {
  ASSERT_FALSE(kMultiCodeTables256.empty());
  ExpectEntriesAreTheCodesTheBitsHold(kMultiCodeTables256);
}

TEST(MultiCodeTables, EntriesAreTheCodesTheBitsHoldFor1024ValueSets) {
  if (kMultiCodeTables1024.empty()) {
    GTEST_SKIP() << "no 1024-value set has a multi-code table yet: the 1024-value list has nothing to verify";
  }
  ExpectEntriesAreTheCodesTheBitsHold(kMultiCodeTables1024);
}

// Runs of codes of every group shape decode to what was coded: short and
// long codes mixed so that lookups end at every phase and long codes start
// at every phase, runs of every length up to a few lookups past the fast
// loop, and the reader left exactly after the run; alike with steps beside
// the lookups.
template <int kSize, std::array<uint8_t, 4> kColumns, class Set>
void DecodeRunsOf(const Set& set, const uint64_t* multi, const char* name) {
  constexpr uint32_t kTop = Set::kValues - 1;
  using Code = std::conditional_t<(Set::kValues <= 256), uint8_t, uint16_t>;
  const GroupCodes<Set, kSize, kColumns> groups{set, multi};
  uint32_t seed = 12345;
  const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int groupsInRun = 1; groupsInRun <= 24; ++groupsInRun) {
    for (int mix = 0; mix < 4; ++mix) {
      const int codes = groupsInRun * kSize;
      std::vector<uint32_t> values(static_cast<size_t>(codes));
      for (uint32_t& v : values) {
        const uint32_t r = next() >> 8;
        // mix 0: short codes only (values -2 .. 2); 3: mostly long ones.
        v = (r % 4) < static_cast<uint32_t>(mix) ? (r >> 4) & kTop : ((r >> 4) % 5 + kTop - 1) & kTop;
      }
      test::StreamBuilder b(4 * static_cast<size_t>(codes) + 64);
      b.Bits(5, 3);  // start off a byte boundary
      b.Bits(0x9E3779B9u, 32);  // what precedes the run
      b.Bits(0x1A5, 10);
      for (int k = 0; k < codes; ++k) b.Code(set, kColumns[static_cast<size_t>(k % kSize)], values[static_cast<size_t>(k)]);
      const int64_t endBits = b.Position();
      b.Bits(0x2A5, 10);  // what follows the run
      const std::vector<uint8_t> bytes = b.Finish();
      BitReader rd(bytes.data(), 45, static_cast<int64_t>(bytes.size()));
      std::vector<Code> out(static_cast<size_t>(codes + kCodeSlack), 0);
      groups.Decode(rd, out.data(), codes);
      for (int k = 0; k < codes; ++k) {
        ASSERT_EQ(out[static_cast<size_t>(k)], values[static_cast<size_t>(k)])
            << name << " run of " << groupsInRun << " groups, mix " << mix << ", code " << k;
      }
      EXPECT_EQ(rd.positionBits(), endBits) << name << " run of " << groupsInRun << " groups, mix " << mix;
      EXPECT_EQ(rd.Take(10), 0x2A5u) << name;
      // The same run with a caller's steps beside it: the same codes and
      // cursor, and every step run once, in order, however many there are
      // and however far apart they are asked to be. The reader comes to the
      // run with fewer bits in its window than a lookup takes.
      const auto beside = [&](auto perRound) {
        constexpr int kPerRound = decltype(perRound)::value;
        for (const int sides : {0, 1, 5, 200}) {
          for (const int every : {1, 3, 64}) {
            BitReader r2(bytes.data(), 3, static_cast<int64_t>(bytes.size()));
            ASSERT_EQ(r2.Take(32), 0x9E3779B9u);
            ASSERT_EQ(r2.Take(10), 0x1A5u);
            ASSERT_LT(r2.Available(), static_cast<unsigned>(kMultiBits));
            std::vector<Code> out2(static_cast<size_t>(codes + kCodeSlack), 0);
            std::vector<int> ran;
            groups.template DecodeBeside<kPerRound>(r2, out2.data(), codes, sides, [&](int i) { ran.push_back(i); },
                                                    every);
            const std::string where = std::string(name) + " run of " + std::to_string(groupsInRun) + " mix " +
                                      std::to_string(mix) + " sides " + std::to_string(sides) + " every " +
                                      std::to_string(every) + " per round " + std::to_string(kPerRound);
            ASSERT_TRUE(std::equal(values.begin(), values.end(), out2.begin())) << where;
            EXPECT_EQ(r2.positionBits(), endBits) << where;
            ASSERT_EQ(ran.size(), static_cast<size_t>(sides)) << where;
            for (int i = 0; i < sides; ++i) ASSERT_EQ(ran[static_cast<size_t>(i)], i) << where;
          }
        }
      };
      beside(std::integral_constant<int, 1>{});
      beside(std::integral_constant<int, 3>{});
      beside(std::integral_constant<int, 4>{});
      beside(std::integral_constant<int, 6>{});
    }
  }
}

TEST(MultiCodeTables, RunsOfEveryGroupShapeDecode) {
  DecodeRunsOf<2, std::array<uint8_t, 4>{0, 1}>(kYCbCrA8bv4224pCodes, kYCbCrA8bv4224pMultiLC.data(), "LC");
  DecodeRunsOf<3, std::array<uint8_t, 4>{1, 0, 1}>(kYCbCrA8bv4224iCodes, kYCbCrA8bv4224iMultiCLC.data(), "CLC");
  DecodeRunsOf<3, std::array<uint8_t, 4>{1, 0, 0}>(kRGBA8bfiCodes, kRGBA8bfiMultiLCC.data(), "LCC");
  DecodeRunsOf<4, std::array<uint8_t, 4>{0, 1, 0, 0}>(kYCbCrA8bv4444pCodes, kYCbCrA8bv4444pMultiCLCC.data(),
                                                      "CLCC");
}

// The same over the 1024-value sets, whose codes lie beside the entries:
// every group shape and every number of phases they have.
TEST(MultiCodeTables, RunsOfEveryGroupShapeDecodeFor1024ValueSets) {
  DecodeRunsOf<2, std::array<uint8_t, 4>{0, 1}>(kYCbCrA10bv4224pCodes, kYCbCrA10bv4224pMultiLC.data(), "LC");
  DecodeRunsOf<3, std::array<uint8_t, 4>{1, 0, 1}>(kYCbCrA10bv4224iCodes, kYCbCrA10bv4224iMultiCLC.data(),
                                                   "CLC");
  DecodeRunsOf<3, std::array<uint8_t, 4>{1, 0, 0}>(kRGBA10bfiCodes, kRGBA10bfiMultiLCC.data(), "LCC");
  DecodeRunsOf<4, std::array<uint8_t, 4>{0, 1, 0, 0}>(kYCbCrA10bv4444pCodes, kYCbCrA10bv4444pMultiCLCC.data(),
                                                      "CLCC");
}

}  // namespace
