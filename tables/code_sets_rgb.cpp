// 8-bit R'G'B' table sets: column 0 chroma (alpha, G-R, B-G), column 1 luma
// (R).
// Kept apart from the other families so no one file's compile-time
// evaluation grows long.
#include "tables/code_sets.h"

namespace vorel {

constexpr CodeSet256 kRGBA8bfiCodes = CodeSetFromRuns<CodeSet256>(lengths::kRGBA8bfiChroma, lengths::kRGBA8bfiLuma);
constexpr CodeSet256 kRGBA8bfpCodes = CodeSetFromRuns<CodeSet256>(lengths::kRGBA8bfpChroma, lengths::kRGBA8bfpLuma);

// A pixel's codes: R with column 1, G - R and B - G with column 0, and alpha
// first, with column 0.
constexpr MultiCodeTableFor<kGroupLCC> kRGBA8bfiMultiLCC = BuildMultiCodeTableFor<kGroupLCC>(kRGBA8bfiCodes);
constexpr MultiCodeTableFor<kGroupLCC> kRGBA8bfpMultiLCC = BuildMultiCodeTableFor<kGroupLCC>(kRGBA8bfpCodes);
constexpr MultiCodeTableFor<kGroupCLCC> kRGBA8bfiMultiCLCC = BuildMultiCodeTableFor<kGroupCLCC>(kRGBA8bfiCodes);
constexpr MultiCodeTableFor<kGroupCLCC> kRGBA8bfpMultiCLCC = BuildMultiCodeTableFor<kGroupCLCC>(kRGBA8bfpCodes);

}  // namespace vorel
