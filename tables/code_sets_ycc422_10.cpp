// 10-bit Y'CbCr 4:2:2 table sets: column 0 luma, column 1 chroma (and alpha).
#include "tables/code_sets.h"

namespace vorel {

// Expands run lists into two 1024-symbol code sets at compile time, then derives two multi-code
// tables from each, one per symbol grouping. Luma runs are passed first because the first argument
// becomes column 0, the reverse of the 4:4:4 sets.
constexpr CodeSet1024 kYCbCrA10bv4224iCodes =
    CodeSetFromRuns<CodeSet1024>(lengths::kYCbCrA10bv4224iLuma, lengths::kYCbCrA10bv4224iChroma);
constexpr CodeSet1024 kYCbCrA10bv4224pCodes =
    CodeSetFromRuns<CodeSet1024>(lengths::kYCbCrA10bv4224pLuma, lengths::kYCbCrA10bv4224pChroma);

// Initialised from the set above in a constant expression, so that set must stay defined first.
constexpr MultiCodeTableFor<kGroupLC, 1024> kYCbCrA10bv4224iMultiLC =
    BuildMultiCodeTableFor<kGroupLC>(kYCbCrA10bv4224iCodes);
constexpr MultiCodeTableFor<kGroupLC, 1024> kYCbCrA10bv4224pMultiLC =
    BuildMultiCodeTableFor<kGroupLC>(kYCbCrA10bv4224pCodes);
constexpr MultiCodeTableFor<kGroupCLC, 1024> kYCbCrA10bv4224iMultiCLC =
    BuildMultiCodeTableFor<kGroupCLC>(kYCbCrA10bv4224iCodes);
constexpr MultiCodeTableFor<kGroupCLC, 1024> kYCbCrA10bv4224pMultiCLC =
    BuildMultiCodeTableFor<kGroupCLC>(kYCbCrA10bv4224pCodes);

}  // namespace vorel
