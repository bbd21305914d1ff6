// The named routines of the 8-bit R'G'B' family and its routine table.
#include "families/rgb8/routine_types.h"
#include "families/rgb8/routines.h"

#define VOREL_FAMILY_LIST "families/rgb8/routines.def"
#define VOREL_FAMILY_TABLE kRGBA8bfRoutines
#include "core/routine_table.inc"
