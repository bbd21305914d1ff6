// Named routines of the signed-chroma 4:2:2 codings.
#include "core/coding_format.h"
#include "families/ycbcr8_422_signed/codec.h"
#include "families/ycbcr8_422_signed/routines.h"

using namespace vorel;
using namespace vorel::ycc422s;

#define X VOREL_DEFINE_ROUTINE
#include "families/ycbcr8_422_signed/routines.def"
#undef X
