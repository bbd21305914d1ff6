// Y'CbCr 4:4:4 table sets: column 0 chroma (Cb, Cr, alpha), column 1 luma;
// and the multi-code tables of the 8-bit pixel.
#include "tables/code_sets.h"

namespace vorel {

constexpr CodeSet256 kYCbCrA8bv4444iCodes =
    CodeSetFromRuns<CodeSet256>(lengths::kYCbCrA8bv4444iChroma, lengths::kYCbCrA8bv4444iLuma);
constexpr CodeSet256 kYCbCrA8bv4444pCodes =
    CodeSetFromRuns<CodeSet256>(lengths::kYCbCrA8bv4444pChroma, lengths::kYCbCrA8bv4444pLuma);
constexpr MultiCodeTable<256> kYCbCrA8bv4444iMultiLCC = BuildMultiCodeTable(kYCbCrA8bv4444iCodes, kGroupLCC);
constexpr MultiCodeTable<256> kYCbCrA8bv4444pMultiLCC = BuildMultiCodeTable(kYCbCrA8bv4444pCodes, kGroupLCC);
constexpr MultiCodeTable<256> kYCbCrA8bv4444iMultiCLCC = BuildMultiCodeTable(kYCbCrA8bv4444iCodes, kGroupCLCC);
constexpr MultiCodeTable<256> kYCbCrA8bv4444pMultiCLCC = BuildMultiCodeTable(kYCbCrA8bv4444pCodes, kGroupCLCC);

constexpr CodeSet1024 kYCbCrA10bv4444iCodes =
    CodeSetFromRuns<CodeSet1024>(lengths::kYCbCrA10bv4444iChroma, lengths::kYCbCrA10bv4444iLuma);
constexpr CodeSet1024 kYCbCrA10bv4444pCodes =
    CodeSetFromRuns<CodeSet1024>(lengths::kYCbCrA10bv4444pChroma, lengths::kYCbCrA10bv4444pLuma);

}  // namespace vorel
