// Every named routine of the signed-chroma 4:2:2 family, its size functions
// and its routine table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/coding_format.h"
#include "core/routine.h"

// The list names formats and codings by these.
using vorel::Fcc;
namespace cf = vorel::cf;

#define X VOREL_DECLARE_ROUTINE
#include "families/ycbcr8_422_signed/routines.def"
#undef X

// Size functions of the family's codings (unsigned 32-bit arithmetic).
extern "C" {
uint32_t YCbCr8bw422pRowBufferSize(int32_t width);
uint32_t YCbCr8bw422pCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCr8bw422iCodingBufferSize(int32_t width, int32_t height);
}

namespace vorel {
// Every routine of the family: the family's and the universal entry points
// dispatch through it.
extern const RoutineEntry kYCbCr8bw422Routines[];
extern const size_t kYCbCr8bw422RoutineCount;
}  // namespace vorel
