// Table sets, evaluated at compile time into read-only data.
#include "tables/code_sets.h"

namespace vorel {

// Each run list is expanded to 256 code lengths, one list per column. Luma must come first here,
// because kGroupLC and kGroupCLC pick column 0 for luma and column 1 for chroma. Swapped lists
// would still compile but would pair the codes wrongly. The extern declaration in the header gives
// these constexpr objects external linkage.
constexpr CodeSet256 kYCbCrA8bv4224iCodes = BuildPrefixCodeSet<256>(
    LengthsFromRuns<256>(lengths::kYCbCrA8bv4224iLuma), LengthsFromRuns<256>(lengths::kYCbCrA8bv4224iChroma));
constexpr CodeSet256 kYCbCrA8bv4224pCodes = BuildPrefixCodeSet<256>(
    LengthsFromRuns<256>(lengths::kYCbCrA8bv4224pLuma), LengthsFromRuns<256>(lengths::kYCbCrA8bv4224pChroma));

// The multi-code tables are computed from the sets above during compilation, so the sets must be
// defined first. kGroupLC takes one code from column 0, then one from column 1.
constexpr MultiCodeTableFor<kGroupLC> kYCbCrA8bv4224iMultiLC = BuildMultiCodeTableFor<kGroupLC>(kYCbCrA8bv4224iCodes);
constexpr MultiCodeTableFor<kGroupLC> kYCbCrA8bv4224pMultiLC = BuildMultiCodeTableFor<kGroupLC>(kYCbCrA8bv4224pCodes);
// kGroupCLC is {1, 0, 1}: the leading alpha code is read with the chroma column, then come luma
// and chroma.
constexpr MultiCodeTableFor<kGroupCLC> kYCbCrA8bv4224iMultiCLC = BuildMultiCodeTableFor<kGroupCLC>(kYCbCrA8bv4224iCodes);
constexpr MultiCodeTableFor<kGroupCLC> kYCbCrA8bv4224pMultiCLC = BuildMultiCodeTableFor<kGroupCLC>(kYCbCrA8bv4224pCodes);

// Same column order as above, but this family has no alpha, so just the LC tables are built from
// it.
constexpr CodeSet256 kYCbCr8bw422iCodes = BuildPrefixCodeSet<256>(
    LengthsFromRuns<256>(lengths::kYCbCr8bw422iLuma), LengthsFromRuns<256>(lengths::kYCbCr8bw422iChroma));
constexpr CodeSet256 kYCbCr8bw422pCodes = BuildPrefixCodeSet<256>(
    LengthsFromRuns<256>(lengths::kYCbCr8bw422pLuma), LengthsFromRuns<256>(lengths::kYCbCr8bw422pChroma));
constexpr MultiCodeTableFor<kGroupLC> kYCbCr8bw422iMultiLC = BuildMultiCodeTableFor<kGroupLC>(kYCbCr8bw422iCodes);
constexpr MultiCodeTableFor<kGroupLC> kYCbCr8bw422pMultiLC = BuildMultiCodeTableFor<kGroupLC>(kYCbCr8bw422pCodes);

// The # operator turns the table's identifier into the name a test can report. Set and group must
// be the ones the table was built from: data() yields a bare pointer, so the compiler cannot catch
// a mismatch in a row.
#define VOREL_MULTI(set, group, table) {#table, &set, group, table.data()}
const MultiCodeTableOf<CodeSet256> kMultiTables256[] = {
    VOREL_MULTI(kYCbCrA8bv4224iCodes, kGroupLC, kYCbCrA8bv4224iMultiLC),
    VOREL_MULTI(kYCbCrA8bv4224pCodes, kGroupLC, kYCbCrA8bv4224pMultiLC),
    VOREL_MULTI(kYCbCrA8bv4224iCodes, kGroupCLC, kYCbCrA8bv4224iMultiCLC),
    VOREL_MULTI(kYCbCrA8bv4224pCodes, kGroupCLC, kYCbCrA8bv4224pMultiCLC),
    VOREL_MULTI(kYCbCr8bw422iCodes, kGroupLC, kYCbCr8bw422iMultiLC),
    VOREL_MULTI(kYCbCr8bw422pCodes, kGroupLC, kYCbCr8bw422pMultiLC),
    VOREL_MULTI(kRGBA8bfiCodes, kGroupLCC, kRGBA8bfiMultiLCC),
    VOREL_MULTI(kRGBA8bfpCodes, kGroupLCC, kRGBA8bfpMultiLCC),
    VOREL_MULTI(kRGBA8bfiCodes, kGroupCLCC, kRGBA8bfiMultiCLCC),
    VOREL_MULTI(kRGBA8bfpCodes, kGroupCLCC, kRGBA8bfpMultiCLCC),
    VOREL_MULTI(kYCbCrA8bv4444iCodes, kGroupLCC, kYCbCrA8bv4444iMultiLCC),
    VOREL_MULTI(kYCbCrA8bv4444pCodes, kGroupLCC, kYCbCrA8bv4444pMultiLCC),
    VOREL_MULTI(kYCbCrA8bv4444iCodes, kGroupCLCC, kYCbCrA8bv4444iMultiCLCC),
    VOREL_MULTI(kYCbCrA8bv4444pCodes, kGroupCLCC, kYCbCrA8bv4444pMultiCLCC),
};
// The span takes its length from the array, so a new row is counted without another change. A
// table without a row is not reached through it.
const std::span<const MultiCodeTableOf<CodeSet256>> kMultiCodeTables256{kMultiTables256};
// A separate array is needed because CodeSet1024 makes a different row type. The groups are the
// same objects as for 256 values; the value count comes from the set.
const MultiCodeTableOf<CodeSet1024> kMultiTables1024[] = {
    VOREL_MULTI(kYCbCrA10bv4224iCodes, kGroupLC, kYCbCrA10bv4224iMultiLC),
    VOREL_MULTI(kYCbCrA10bv4224pCodes, kGroupLC, kYCbCrA10bv4224pMultiLC),
    VOREL_MULTI(kYCbCrA10bv4224iCodes, kGroupCLC, kYCbCrA10bv4224iMultiCLC),
    VOREL_MULTI(kYCbCrA10bv4224pCodes, kGroupCLC, kYCbCrA10bv4224pMultiCLC),
    VOREL_MULTI(kYCbCrA10bv4444iCodes, kGroupLCC, kYCbCrA10bv4444iMultiLCC),
    VOREL_MULTI(kYCbCrA10bv4444pCodes, kGroupLCC, kYCbCrA10bv4444pMultiLCC),
    VOREL_MULTI(kYCbCrA10bv4444iCodes, kGroupCLCC, kYCbCrA10bv4444iMultiCLCC),
    VOREL_MULTI(kYCbCrA10bv4444pCodes, kGroupCLCC, kYCbCrA10bv4444pMultiCLCC),
    VOREL_MULTI(kRGBA10bfiCodes, kGroupLCC, kRGBA10bfiMultiLCC),
    VOREL_MULTI(kRGBA10bfpCodes, kGroupLCC, kRGBA10bfpMultiLCC),
    VOREL_MULTI(kRGBA10bfiCodes, kGroupCLCC, kRGBA10bfiMultiCLCC),
    VOREL_MULTI(kRGBA10bfpCodes, kGroupCLCC, kRGBA10bfpMultiCLCC),
};
// The span refers to the array and copies nothing, which works because the array lives as long as
// the program.
const std::span<const MultiCodeTableOf<CodeSet1024>> kMultiCodeTables1024{kMultiTables1024};
#undef VOREL_MULTI

}  // namespace vorel
