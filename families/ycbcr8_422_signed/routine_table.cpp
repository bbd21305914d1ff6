// The family's routine table, generated from its routine list.
#include "families/ycbcr8_422_signed/codec.h"
#include "families/ycbcr8_422_signed/routines.h"

namespace vorel {
using namespace ycc422s;

const RoutineEntry kYCbCr8bw422Routines[] = {
#define X VOREL_ROUTINE_ENTRY
#include "families/ycbcr8_422_signed/routines.def"
#undef X
};
const size_t kYCbCr8bw422RoutineCount = sizeof(kYCbCr8bw422Routines) / sizeof(kYCbCr8bw422Routines[0]);

}  // namespace vorel
