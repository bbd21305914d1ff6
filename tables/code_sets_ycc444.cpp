// Y'CbCr 4:4:4 table sets: column 0 chroma (Cb, Cr, alpha), column 1 luma;
// and the multi-code tables of the pixel at both precisions.
#include "tables/code_sets.h"

namespace vorel {

// Turns run lists into code sets at compile time and each set into two multi-code tables, one per
// symbol grouping, for 256 symbols and then for 1024. A table reads its set in a constant
// expression, so the set has to be defined before it.
constexpr CodeSet256 kYCbCrA8bv4444iCodes =
    CodeSetFromRuns<CodeSet256>(lengths::kYCbCrA8bv4444iChroma, lengths::kYCbCrA8bv4444iLuma);
constexpr CodeSet256 kYCbCrA8bv4444pCodes =
    CodeSetFromRuns<CodeSet256>(lengths::kYCbCrA8bv4444pChroma, lengths::kYCbCrA8bv4444pLuma);
constexpr MultiCodeTableFor<kGroupLCC> kYCbCrA8bv4444iMultiLCC = BuildMultiCodeTableFor<kGroupLCC>(kYCbCrA8bv4444iCodes);
constexpr MultiCodeTableFor<kGroupLCC> kYCbCrA8bv4444pMultiLCC = BuildMultiCodeTableFor<kGroupLCC>(kYCbCrA8bv4444pCodes);
constexpr MultiCodeTableFor<kGroupCLCC> kYCbCrA8bv4444iMultiCLCC = BuildMultiCodeTableFor<kGroupCLCC>(kYCbCrA8bv4444iCodes);
constexpr MultiCodeTableFor<kGroupCLCC> kYCbCrA8bv4444pMultiCLCC = BuildMultiCodeTableFor<kGroupCLCC>(kYCbCrA8bv4444pCodes);

// Chroma runs go first, since the first argument becomes column 0; the 4:2:2 sets pass luma first,
// so an argument order copied from there would swap the columns.
constexpr CodeSet1024 kYCbCrA10bv4444iCodes =
    CodeSetFromRuns<CodeSet1024>(lengths::kYCbCrA10bv4444iChroma, lengths::kYCbCrA10bv4444iLuma);
constexpr CodeSet1024 kYCbCrA10bv4444pCodes =
    CodeSetFromRuns<CodeSet1024>(lengths::kYCbCrA10bv4444pChroma, lengths::kYCbCrA10bv4444pLuma);
constexpr MultiCodeTableFor<kGroupLCC, 1024> kYCbCrA10bv4444iMultiLCC =
    BuildMultiCodeTableFor<kGroupLCC>(kYCbCrA10bv4444iCodes);
constexpr MultiCodeTableFor<kGroupLCC, 1024> kYCbCrA10bv4444pMultiLCC =
    BuildMultiCodeTableFor<kGroupLCC>(kYCbCrA10bv4444pCodes);
// The table type spells out 1024, while the builder is given only the group and takes the size
// from the set passed in.
constexpr MultiCodeTableFor<kGroupCLCC, 1024> kYCbCrA10bv4444iMultiCLCC =
    BuildMultiCodeTableFor<kGroupCLCC>(kYCbCrA10bv4444iCodes);
constexpr MultiCodeTableFor<kGroupCLCC, 1024> kYCbCrA10bv4444pMultiCLCC =
    BuildMultiCodeTableFor<kGroupCLCC>(kYCbCrA10bv4444pCodes);

}  // namespace vorel
