// Encode and decode routines of the signed-chroma 4:2:2 codings: the 8-bit
// 4:2:2 routines with the signed convention.
#pragma once

#include "families/ycbcr8_422_signed/rows.h"
