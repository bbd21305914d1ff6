// The named routines of the 10-bit 4:2:2 family and its routine table.
#include "families/ycbcr10_422/routine_types.h"
#include "families/ycbcr10_422/routines.h"

#define VOREL_FAMILY_LIST "families/ycbcr10_422/routines.def"
#define VOREL_FAMILY_TABLE kYCbCrA10bv4224Routines
#include "core/routine_table.inc"
