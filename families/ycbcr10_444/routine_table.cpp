// The named routines of the 10-bit 4:4:4 family and its routine table.
#include "families/ycbcr10_444/routine_types.h"
#include "families/ycbcr10_444/routines.h"

#define VOREL_FAMILY_LIST "families/ycbcr10_444/routines.def"
#define VOREL_FAMILY_TABLE kYCbCrA10bv4444Routines
#include "core/routine_table.inc"
