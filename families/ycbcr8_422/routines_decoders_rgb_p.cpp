// Named decoders of the 8-bit 4:2:2 progressive codings into the R'G'B' layouts.
#include "core/coding_format.h"
#include "families/ycbcr8_422/targets.h"

using namespace vorel;
using namespace vorel::ycc422;

#define VOREL_YCC422_DECODERS_PART 2
#define X VOREL_DEFINE_ROUTINE
#include "families/ycbcr8_422/routines_decoders.def"
#undef X
