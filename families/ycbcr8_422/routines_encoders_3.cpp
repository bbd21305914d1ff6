// Named encode routines from the converted layouts, section 3 of the list.
#define VOREL_ENCODERS_SECTION 3

#include "core/coding_format.h"
#include "families/ycbcr8_422/codec.h"
#include "families/ycbcr8_422/sources.h"

using namespace vorel;
using namespace vorel::ycc422;

#define X VOREL_DEFINE_ROUTINE
#include "families/ycbcr8_422/routines_encoders.def"
#undef X
