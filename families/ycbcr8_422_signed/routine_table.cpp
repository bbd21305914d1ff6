// The named routines of the signed-chroma 4:2:2 family and its routine table.
#include "families/ycbcr8_422_signed/routine_types.h"
#include "families/ycbcr8_422_signed/routines.h"

#define VOREL_FAMILY_LIST "families/ycbcr8_422_signed/routines.def"
#define VOREL_FAMILY_TABLE kYCbCr8bw422Routines
#include "core/routine_table.inc"
