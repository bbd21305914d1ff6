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

constexpr CodeSet256 kYCbCr8bw422iCodes = BuildPrefixCodeSet<256>(
    LengthsFromRuns<256>(lengths::kYCbCr8bw422iLuma), LengthsFromRuns<256>(lengths::kYCbCr8bw422iChroma));
constexpr CodeSet256 kYCbCr8bw422pCodes = BuildPrefixCodeSet<256>(
    LengthsFromRuns<256>(lengths::kYCbCr8bw422pLuma), LengthsFromRuns<256>(lengths::kYCbCr8bw422pChroma));
constexpr std::array<uint32_t, 1u << kPairBits> kYCbCr8bw422iLumaChroma = BuildPairTable(kYCbCr8bw422iCodes, 0, 1);
constexpr std::array<uint32_t, 1u << kPairBits> kYCbCr8bw422pLumaChroma = BuildPairTable(kYCbCr8bw422pCodes, 0, 1);

}  // namespace vorel
