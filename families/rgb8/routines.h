// Every named routine of the 8-bit R'G'B' family, its size functions and its
// routine table.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/routine.h"
#include "core/routine_registry.h"

#define X VOREL_DECLARE_ROUTINE
#include "families/rgb8/routines.def"
#undef X

// Size functions of the family's codings (unsigned 32-bit arithmetic).
extern "C" {
uint32_t RGB8bfpRowBufferSize(int32_t width);
uint32_t RGBA8bfpRowBufferSize(int32_t width);
uint32_t RGB8bfpCodingBufferSize(int32_t width, int32_t height);
uint32_t RGBA8bfpCodingBufferSize(int32_t width, int32_t height);
uint32_t RGB8bfiCodingBufferSize(int32_t width, int32_t height);
uint32_t RGBA8bfiCodingBufferSize(int32_t width, int32_t height);

// The coding the family's encoder writes for `pixelFormat`: " RGB" or " rGB"
// by the interlaced bit, and for a format that carries alpha "ARGB" or
// "ArGB" when keepAlpha is set too. 0 when the family has no coding for it
// (16, "L555", "L565", "yuvu" and every unknown code). Only bits 0 and 1 of
// `codingFlags` are read.
CodingFormat RGBA8bfCodingFormatFor(PixelFormat pixelFormat, uint32_t codingFlags);
}

namespace vorel {
extern const RoutineTable kRGBA8bfRoutines;
extern const FamilyDescription kRGBA8bfFamily;
}  // namespace vorel
