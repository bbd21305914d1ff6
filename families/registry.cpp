// The list of every family the library holds: the universal entry points
// reach the coding routines through these descriptions.
#include "core/routine_registry.h"
#include "families/rgb10/routines.h"
#include "families/rgb8/routines.h"
#include "families/ycbcr10_422/routines.h"
#include "families/ycbcr10_444/routines.h"
#include "families/ycbcr8_422/routines.h"
#include "families/ycbcr8_422_signed/routines.h"
#include "families/ycbcr8_444/routines.h"

namespace vorel {

const FamilyDescription* const kFamilies[] = {
    &kRGBA8bfFamily,
    &kYCbCrA8bv4224Family,
    &kYCbCr8bw422Family,
    &kYCbCrA8bv4444Family,
    &kYCbCrA10bv4224Family,
    &kYCbCrA10bv4444Family,
    &kRGBA10bfFamily,
};
const size_t kFamilyCount = std::size(kFamilies);

}  // namespace vorel
