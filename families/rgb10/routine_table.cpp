// The named routines of the 10-bit R'G'B' family and its routine table.
#include "families/rgb10/routine_types.h"
#include "families/rgb10/routines.h"

#define VOREL_FAMILY_LIST "families/rgb10/routines.def"
#define VOREL_FAMILY_TABLE kRGBA10bfRoutines
#include "core/routine_table.inc"
