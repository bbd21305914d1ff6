// Table sets, evaluated at compile time into read-only data.
#include "tables/code_sets.h"

namespace vorel {

constexpr CodeSet256 kYCbCrA8bv4224iCodes = BuildPrefixCodeSet<256>(
    LengthsFromRuns<256>(lengths::kYCbCrA8bv4224iLuma), LengthsFromRuns<256>(lengths::kYCbCrA8bv4224iChroma));
constexpr CodeSet256 kYCbCrA8bv4224pCodes = BuildPrefixCodeSet<256>(
    LengthsFromRuns<256>(lengths::kYCbCrA8bv4224pLuma), LengthsFromRuns<256>(lengths::kYCbCrA8bv4224pChroma));

constexpr CodeGroup kLC{2, {0, 1}};
constexpr CodeGroup kCLC{3, {1, 0, 1}};
constexpr MultiCodeTable<256> kYCbCrA8bv4224iMultiLC = BuildMultiCodeTable(kYCbCrA8bv4224iCodes, kLC);
constexpr MultiCodeTable<256> kYCbCrA8bv4224pMultiLC = BuildMultiCodeTable(kYCbCrA8bv4224pCodes, kLC);
constexpr MultiCodeTable<256> kYCbCrA8bv4224iMultiCLC = BuildMultiCodeTable(kYCbCrA8bv4224iCodes, kCLC);
constexpr MultiCodeTable<256> kYCbCrA8bv4224pMultiCLC = BuildMultiCodeTable(kYCbCrA8bv4224pCodes, kCLC);

constexpr CodeSet256 kYCbCr8bw422iCodes = BuildPrefixCodeSet<256>(
    LengthsFromRuns<256>(lengths::kYCbCr8bw422iLuma), LengthsFromRuns<256>(lengths::kYCbCr8bw422iChroma));
constexpr CodeSet256 kYCbCr8bw422pCodes = BuildPrefixCodeSet<256>(
    LengthsFromRuns<256>(lengths::kYCbCr8bw422pLuma), LengthsFromRuns<256>(lengths::kYCbCr8bw422pChroma));
constexpr MultiCodeTable<256> kYCbCr8bw422iMultiLC = BuildMultiCodeTable(kYCbCr8bw422iCodes, kLC);
constexpr MultiCodeTable<256> kYCbCr8bw422pMultiLC = BuildMultiCodeTable(kYCbCr8bw422pCodes, kLC);

}  // namespace vorel
