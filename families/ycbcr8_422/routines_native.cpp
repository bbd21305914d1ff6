// Named routines of the 8-bit 4:2:2 codings for the native layouts.
#include "core/coding_format.h"
#include "families/ycbcr8_422/formats.h"
#include "families/ycbcr8_422/third_form.h"

using namespace vorel;
using namespace vorel::ycc422;

#define X VOREL_DEFINE_ROUTINE
#include "families/ycbcr8_422/routines_native.def"
#undef X
