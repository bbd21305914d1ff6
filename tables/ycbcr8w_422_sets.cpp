// Table sets of the signed-chroma 4:2:2 codings, evaluated at compile time
// into read-only data.
#include "tables/ycbcr8w_422_sets.h"

namespace vorel {

constexpr PrefixCodeSet<256> kYCbCr8bw422iCodes = BuildPrefixCodeSet<256>(
    LengthsFromRuns<256>(lengths::kYCbCr8bw422iLuma), LengthsFromRuns<256>(lengths::kYCbCr8bw422iChroma));
constexpr PrefixCodeSet<256> kYCbCr8bw422pCodes = BuildPrefixCodeSet<256>(
    LengthsFromRuns<256>(lengths::kYCbCr8bw422pLuma), LengthsFromRuns<256>(lengths::kYCbCr8bw422pChroma));

}  // namespace vorel
