// Every named routine of the 8-bit Y'CbCr 4:2:2 family, and its routine table.
#pragma once

#include <cstddef>

#include "core/coding_format.h"
#include "core/routine.h"

// The lists name formats and codings by these.
using vorel::Fcc;
namespace cf = vorel::cf;

#define X VOREL_DECLARE_ROUTINE
#include "families/ycbcr8_422/routines_native.def"
#include "families/ycbcr8_422/routines_encoders.def"
#include "families/ycbcr8_422/routines_decoders.def"
#include "families/ycbcr8_422/routines_vector.def"
#undef X

// Size functions of the family's codings (unsigned 32-bit arithmetic).
extern "C" {
uint32_t YCbCr8bv422pRowBufferSize(int32_t width);
uint32_t YCbCrA8bv4224pRowBufferSize(int32_t width);
uint32_t YCbCr8bv422pCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCrA8bv4224pCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCr8bv422iCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCrA8bv4224iCodingBufferSize(int32_t width, int32_t height);
}

namespace vorel {
// Every routine of the family: the family's and the universal entry points
// dispatch through it.
extern const RoutineEntry kYCbCrA8bv4224Routines[];
extern const size_t kYCbCrA8bv4224RoutineCount;
}  // namespace vorel
