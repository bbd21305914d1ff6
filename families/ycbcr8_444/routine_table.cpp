// The named routines of the 8-bit 4:4:4 family and its routine table.
#include "families/ycbcr8_444/routine_types.h"
#include "families/ycbcr8_444/routines.h"

#define VOREL_FAMILY_LIST "families/ycbcr8_444/routines.def"
#define VOREL_FAMILY_TABLE kYCbCrA8bv4444Routines
#include "core/routine_table.inc"
