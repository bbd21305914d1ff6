// 10-bit Y'CbCr 4:2:2 table sets: column 0 luma, column 1 chroma (and alpha).
#include "tables/code_sets.h"

namespace vorel {

constexpr CodeSet1024 kYCbCrA10bv4224iCodes =
    CodeSetFromRuns<CodeSet1024>(lengths::kYCbCrA10bv4224iLuma, lengths::kYCbCrA10bv4224iChroma);
constexpr CodeSet1024 kYCbCrA10bv4224pCodes =
    CodeSetFromRuns<CodeSet1024>(lengths::kYCbCrA10bv4224pLuma, lengths::kYCbCrA10bv4224pChroma);

}  // namespace vorel
