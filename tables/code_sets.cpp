// Table sets, evaluated at compile time into read-only data.
#include "tables/code_sets.h"

namespace vorel {

constexpr CodeSet256 kYCbCrA8bv4224iCodes = BuildPrefixCodeSet<256>(
    LengthsFromRuns<256>(lengths::kYCbCrA8bv4224iLuma), LengthsFromRuns<256>(lengths::kYCbCrA8bv4224iChroma));
constexpr CodeSet256 kYCbCrA8bv4224pCodes = BuildPrefixCodeSet<256>(
    LengthsFromRuns<256>(lengths::kYCbCrA8bv4224pLuma), LengthsFromRuns<256>(lengths::kYCbCrA8bv4224pChroma));

constexpr std::array<uint32_t, 1u << kPairBits> kYCbCrA8bv4224iLumaChroma =
    BuildPairTable(kYCbCrA8bv4224iCodes, 0, 1);
constexpr std::array<uint32_t, 1u << kPairBits> kYCbCrA8bv4224pLumaChroma =
    BuildPairTable(kYCbCrA8bv4224pCodes, 0, 1);

}  // namespace vorel
