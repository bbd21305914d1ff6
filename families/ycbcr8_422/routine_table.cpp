// The family's routine table, generated from its routine lists.
#include "families/ycbcr8_422/formats.h"
#include "families/ycbcr8_422/routines.h"
#include "families/ycbcr8_422/sources.h"
#include "families/ycbcr8_422/targets.h"
#include "families/ycbcr8_422/third_form.h"
#include "vector/ycbcr8_422_sse.h"

namespace vorel {
using namespace ycc422;

const RoutineEntry kYCbCrA8bv4224Routines[] = {
#define X VOREL_ROUTINE_ENTRY
#include "families/ycbcr8_422/routines_native.def"
#include "families/ycbcr8_422/routines_encoders.def"
#include "families/ycbcr8_422/routines_decoders.def"
#include "families/ycbcr8_422/routines_vector.def"
#undef X
};
const size_t kYCbCrA8bv4224RoutineCount = sizeof(kYCbCrA8bv4224Routines) / sizeof(kYCbCrA8bv4224Routines[0]);

}  // namespace vorel
