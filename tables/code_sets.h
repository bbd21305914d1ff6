// The constant prefix-code table sets of every family and scan, built at
// compile time from the code-length files beside this one.
#pragma once

#include <span>
#include <tuple>

#include "core/prefix_code.h"
#include "tables/ycbcr8_422_i.h"
#include "tables/ycbcr8_422_p.h"
#include "tables/ycbcr8w_422_i.h"
#include "tables/ycbcr8w_422_p.h"
#include "tables/rgb8_i.h"
#include "tables/rgb8_p.h"
#include "tables/rgb10_i.h"
#include "tables/rgb10_p.h"
#include "tables/ycbcr8_444_i.h"
#include "tables/ycbcr8_444_p.h"
#include "tables/ycbcr10_444_i.h"
#include "tables/ycbcr10_444_p.h"
#include "tables/ycbcr10_422_i.h"
#include "tables/ycbcr10_422_p.h"

namespace vorel {

using CodeSet256 = PrefixCodeSet<256>;

// The groups the multi-code tables are built for (every table with its set
// and group is listed below, for the tests).
inline constexpr CodeGroup kGroupLC{2, {0, 1}};         // luma, chroma (4:2:2 pairs)
inline constexpr CodeGroup kGroupCLC{3, {1, 0, 1}};     // alpha, luma, chroma (4:2:2:4 half pairs)
inline constexpr CodeGroup kGroupLCC{3, {1, 0, 0}};     // a pixel: luma, two chromas
inline constexpr CodeGroup kGroupCLCC{4, {0, 1, 0, 0}};  // a pixel with alpha

// The multi-code table of a group, over a set of 256 or 1024 values.
template <const CodeGroup& kGroup, int kValues = 256>
using MultiCodeTableFor = MultiCodeTable<kValues, MultiPhases(kGroup.size, kValues)>;
template <const CodeGroup& kGroup, class Set>
constexpr MultiCodeTableFor<kGroup, Set::kValues> BuildMultiCodeTableFor(const Set& set) {
  return BuildMultiCodeTable<MultiPhases(kGroup.size, Set::kValues)>(set, kGroup);
}

// 8-bit Y'CbCr 4:2:2: column 0 luma, column 1 chroma (and alpha).
extern const CodeSet256 kYCbCrA8bv4224iCodes;
extern const CodeSet256 kYCbCrA8bv4224pCodes;
// Multi-code tables: luma and chroma codes (LC), and with alpha, chroma,
// luma and chroma codes (CLC).
extern const MultiCodeTableFor<kGroupLC> kYCbCrA8bv4224iMultiLC;
extern const MultiCodeTableFor<kGroupLC> kYCbCrA8bv4224pMultiLC;
extern const MultiCodeTableFor<kGroupCLC> kYCbCrA8bv4224iMultiCLC;
extern const MultiCodeTableFor<kGroupCLC> kYCbCrA8bv4224pMultiCLC;

// Signed-chroma 8-bit 4:2:2: column 0 luma, column 1 chroma.
extern const CodeSet256 kYCbCr8bw422iCodes;
extern const CodeSet256 kYCbCr8bw422pCodes;
extern const MultiCodeTableFor<kGroupLC> kYCbCr8bw422iMultiLC;
extern const MultiCodeTableFor<kGroupLC> kYCbCr8bw422pMultiLC;

}  // namespace vorel

namespace vorel {

// The 10-bit sets need at most 24 subtables; 40 leaves room and matches the
// 8-bit sets.
using CodeSet1024 = PrefixCodeSet<1024, 40>;

// Builds a set at compile time from the run lists of its two columns.
template <class Set, size_t R0, size_t R1>
constexpr Set CodeSetFromRuns(const CodeRun (&col0)[R0], const CodeRun (&col1)[R1]) {
  constexpr int n = Set::kValues;
  constexpr int maxSub = static_cast<int>(std::tuple_size_v<decltype(Set::second)>);
  return BuildPrefixCodeSet<n, maxSub>(LengthsFromRuns<n>(col0), LengthsFromRuns<n>(col1));
}

// 8-bit R'G'B': column 0 chroma (alpha, G-R, B-G), column 1 luma (R).
extern const CodeSet256 kRGBA8bfiCodes;
extern const CodeSet256 kRGBA8bfpCodes;
// Multi-code tables of a whole pixel: the luma code and two chroma codes
// (LCC), and with alpha an alpha code first (CLCC).
extern const MultiCodeTableFor<kGroupLCC> kRGBA8bfiMultiLCC;
extern const MultiCodeTableFor<kGroupLCC> kRGBA8bfpMultiLCC;
extern const MultiCodeTableFor<kGroupCLCC> kRGBA8bfiMultiCLCC;
extern const MultiCodeTableFor<kGroupCLCC> kRGBA8bfpMultiCLCC;

// 10-bit R'G'B': column 0 chroma, column 1 luma, with multi-code tables as
// the 8-bit pixel sets have, in 10-bit lanes.
extern const CodeSet1024 kRGBA10bfiCodes;
extern const CodeSet1024 kRGBA10bfpCodes;
extern const MultiCodeTableFor<kGroupLCC, 1024> kRGBA10bfiMultiLCC;
extern const MultiCodeTableFor<kGroupLCC, 1024> kRGBA10bfpMultiLCC;
extern const MultiCodeTableFor<kGroupCLCC, 1024> kRGBA10bfiMultiCLCC;
extern const MultiCodeTableFor<kGroupCLCC, 1024> kRGBA10bfpMultiCLCC;

// 8-bit Y'CbCr 4:4:4 (both sample conventions): column 0 chroma (Cb, Cr,
// alpha), column 1 luma.
extern const CodeSet256 kYCbCrA8bv4444iCodes;
extern const CodeSet256 kYCbCrA8bv4444pCodes;
// Multi-code tables of a pixel: luma and two chroma codes (LCC), and with
// alpha, alpha, luma and two chroma codes (CLCC).
extern const MultiCodeTableFor<kGroupLCC> kYCbCrA8bv4444iMultiLCC;
extern const MultiCodeTableFor<kGroupLCC> kYCbCrA8bv4444pMultiLCC;
extern const MultiCodeTableFor<kGroupCLCC> kYCbCrA8bv4444iMultiCLCC;
extern const MultiCodeTableFor<kGroupCLCC> kYCbCrA8bv4444pMultiCLCC;

// 10-bit Y'CbCr 4:4:4: column 0 chroma, column 1 luma, with multi-code
// tables as the 8-bit pixel sets have, in 10-bit lanes.
extern const CodeSet1024 kYCbCrA10bv4444iCodes;
extern const CodeSet1024 kYCbCrA10bv4444pCodes;
extern const MultiCodeTableFor<kGroupLCC, 1024> kYCbCrA10bv4444iMultiLCC;
extern const MultiCodeTableFor<kGroupLCC, 1024> kYCbCrA10bv4444pMultiLCC;
extern const MultiCodeTableFor<kGroupCLCC, 1024> kYCbCrA10bv4444iMultiCLCC;
extern const MultiCodeTableFor<kGroupCLCC, 1024> kYCbCrA10bv4444pMultiCLCC;

// 10-bit Y'CbCr 4:2:2: column 0 luma, column 1 chroma (and alpha), with
// multi-code tables as the 8-bit 4:2:2 sets have, in 10-bit lanes.
extern const CodeSet1024 kYCbCrA10bv4224iCodes;
extern const CodeSet1024 kYCbCrA10bv4224pCodes;
extern const MultiCodeTableFor<kGroupLC, 1024> kYCbCrA10bv4224iMultiLC;
extern const MultiCodeTableFor<kGroupLC, 1024> kYCbCrA10bv4224pMultiLC;
extern const MultiCodeTableFor<kGroupCLC, 1024> kYCbCrA10bv4224iMultiCLC;
extern const MultiCodeTableFor<kGroupCLC, 1024> kYCbCrA10bv4224pMultiCLC;

// Every multi-code table of the sets of one size, with its set and group,
// for the tests.
template <class Set>
struct MultiCodeTableOf {
  const char* name;
  const Set* set;
  CodeGroup group;
  const uint64_t* table;  // MultiPhases(group.size, Set::kValues) tables of 2^kMultiBits entries (and their codes)
};
extern const std::span<const MultiCodeTableOf<CodeSet256>> kMultiCodeTables256;
extern const std::span<const MultiCodeTableOf<CodeSet1024>> kMultiCodeTables1024;

}  // namespace vorel
