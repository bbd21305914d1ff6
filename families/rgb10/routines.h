// Every named routine of the 10-bit R'G'B' family, its size functions and
// its routine table.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/routine.h"
#include "core/routine_registry.h"

#define X VOREL_DECLARE_ROUTINE
#include "families/rgb10/routines.def"
#undef X

// Size functions of the family's codings (unsigned 32-bit arithmetic).
extern "C" {
uint32_t RGB10bfpRowBufferSize(int32_t width);
uint32_t RGBA10bfpRowBufferSize(int32_t width);
uint32_t RGB10bfpCodingBufferSize(int32_t width, int32_t height);
uint32_t RGBA10bfpCodingBufferSize(int32_t width, int32_t height);
uint32_t RGB10bfiCodingBufferSize(int32_t width, int32_t height);
uint32_t RGBA10bfiCodingBufferSize(int32_t width, int32_t height);

// The coding the family's encoder writes for `pixelFormat`: "RGBX" or "rGBX"
// by the interlaced bit, and for a format of the alpha list "ARGX" or "ArGX"
// when keepAlpha is set too; the 8-bit R'G'B' codings for 24, "24BG", 32,
// "ABGR", "RGBA", "BGRA" and "VRGB". 0 when the family has no coding for it.
// Only bits 0 and 1 of `codingFlags` are read.
CodingFormat RGBA10bfCodingFormatFor(PixelFormat pixelFormat, uint32_t codingFlags);
}

namespace vorel {
extern const RoutineTable kRGBA10bfRoutines;
extern const FamilyDescription kRGBA10bfFamily;
}  // namespace vorel
