// Everything the 10-bit 4:2:2 routine list names: the rows, the readers and
// writers of every layout and the vector targets. The list's implementation
// types are written unqualified.
#pragma once

#include "core/codec.h"
#include "core/coding_format.h"
#include "core/vector_codec.h"
#include "families/ycbcr10_422/formats.h"
#include "families/ycbcr10_422/rows.h"
#include "families/ycbcr10_422/sources.h"
#include "families/ycbcr10_422/targets.h"
#include "families/ycbcr10_422/vector.h"

using namespace vorel;        // NOLINT: for the routine list
using namespace vorel::ycc422_10;  // NOLINT
