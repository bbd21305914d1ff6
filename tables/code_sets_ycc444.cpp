// Y'CbCr 4:4:4 table sets: column 0 chroma (Cb, Cr, alpha), column 1 luma.
#include "tables/code_sets.h"

namespace vorel {

constexpr CodeSet256 kYCbCrA8bv4444iCodes =
    CodeSetFromRuns<CodeSet256>(lengths::kYCbCrA8bv4444iChroma, lengths::kYCbCrA8bv4444iLuma);
constexpr CodeSet256 kYCbCrA8bv4444pCodes =
    CodeSetFromRuns<CodeSet256>(lengths::kYCbCrA8bv4444pChroma, lengths::kYCbCrA8bv4444pLuma);
constexpr CodeSet1024 kYCbCrA10bv4444iCodes =
    CodeSetFromRuns<CodeSet1024>(lengths::kYCbCrA10bv4444iChroma, lengths::kYCbCrA10bv4444iLuma);
constexpr CodeSet1024 kYCbCrA10bv4444pCodes =
    CodeSetFromRuns<CodeSet1024>(lengths::kYCbCrA10bv4444pChroma, lengths::kYCbCrA10bv4444pLuma);

}  // namespace vorel
