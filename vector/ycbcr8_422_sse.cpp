// Named vector decode routines of the 8-bit 4:2:2 codings.
#include "vector/ycbcr8_422_sse.h"

#include "core/coding_format.h"
#include "families/ycbcr8_422/routines.h"

using namespace vorel;
using namespace vorel::ycc422;

#define X VOREL_DEFINE_ROUTINE
#include "families/ycbcr8_422/routines_vector.def"
#undef X
