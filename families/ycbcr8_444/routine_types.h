// Everything the 8-bit 4:4:4 routine list names: the rows, the readers and
// writers of every layout and the vector routines. The list's implementation
// types are written unqualified.
#pragma once

#include "core/codec.h"
#include "core/coding_format.h"
#include "families/ycbcr8_444/rows.h"
#include "families/ycbcr8_444/sources.h"
#include "families/ycbcr8_444/targets.h"
#include "vector/ycbcr8_444_sse.h"

using namespace vorel;          // NOLINT: for the routine list
using namespace vorel::ycc444;  // NOLINT
