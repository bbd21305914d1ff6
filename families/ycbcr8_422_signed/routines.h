// Every named routine of the signed-chroma 4:2:2 family, its size functions
// and its description.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/routine.h"
#include "core/routine_registry.h"

#define X VOREL_DECLARE_ROUTINE
#include "families/ycbcr8_422_signed/routines.def"
#undef X

// Size functions of the family's codings (unsigned 32-bit arithmetic).
extern "C" {
uint32_t YCbCr8bw422pRowBufferSize(int32_t width);
uint32_t YCbCr8bw422pCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCr8bw422iCodingBufferSize(int32_t width, int32_t height);

// "YbYr" for "yuvu" when the interlaced bit of `codingFlags` is clear, "Ybyr"
// when it is set; every other bit is ignored. 0 for any other pixel format.
CodingFormat YCbCr8bw422CodingFormatFor(PixelFormat pixelFormat, uint32_t codingFlags);
}

namespace vorel {
extern const RoutineTable kYCbCr8bw422Routines;
extern const FamilyDescription kYCbCr8bw422Family;
}  // namespace vorel
