// The named routines of the 8-bit 4:2:2 family and its routine table.
#include "families/ycbcr8_422/routine_types.h"
#include "families/ycbcr8_422/routines.h"

#define VOREL_FAMILY_LIST "families/ycbcr8_422/routines.def"
#define VOREL_FAMILY_TABLE kYCbCrA8bv4224Routines
#include "core/routine_table.inc"
