// 10-bit R'G'B' table sets: column 0 chroma (alpha, G-R, B-G), column 1 luma
// (R); and the multi-code tables of the pixel in 10-bit lanes, apart from the
// 8-bit sets so no one file's compile-time evaluation grows long.
#include "tables/code_sets.h"

namespace vorel {

constexpr CodeSet1024 kRGBA10bfiCodes =
    CodeSetFromRuns<CodeSet1024>(lengths::kRGBA10bfiChroma, lengths::kRGBA10bfiLuma);
constexpr CodeSet1024 kRGBA10bfpCodes =
    CodeSetFromRuns<CodeSet1024>(lengths::kRGBA10bfpChroma, lengths::kRGBA10bfpLuma);
constexpr MultiCodeTableFor<kGroupLCC, 1024> kRGBA10bfiMultiLCC = BuildMultiCodeTableFor<kGroupLCC>(kRGBA10bfiCodes);
constexpr MultiCodeTableFor<kGroupLCC, 1024> kRGBA10bfpMultiLCC = BuildMultiCodeTableFor<kGroupLCC>(kRGBA10bfpCodes);
constexpr MultiCodeTableFor<kGroupCLCC, 1024> kRGBA10bfiMultiCLCC =
    BuildMultiCodeTableFor<kGroupCLCC>(kRGBA10bfiCodes);
constexpr MultiCodeTableFor<kGroupCLCC, 1024> kRGBA10bfpMultiCLCC =
    BuildMultiCodeTableFor<kGroupCLCC>(kRGBA10bfpCodes);

}  // namespace vorel
