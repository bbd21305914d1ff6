// Every named routine of the 10-bit Y'CbCr 4:4:4 family, its size functions
// and its routine table.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/routine.h"
#include "core/routine_registry.h"

#define X VOREL_DECLARE_ROUTINE
#include "families/ycbcr10_444/routines.def"
#undef X

// Size functions of the family's codings (unsigned 32-bit arithmetic).
extern "C" {
uint32_t YCbCr10bv444pRowBufferSize(int32_t width);
uint32_t YCbCrA10bv4444pRowBufferSize(int32_t width);
uint32_t YCbCr10bv444pCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCrA10bv4444pCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCr10bv444iCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCrA10bv4444iCodingBufferSize(int32_t width, int32_t height);
}

// The coding the family's encoder writes for `pixelFormat`: YCbCr10bv444p or
// YCbCr10bv444i by the interlaced bit, and for a format that carries alpha
// "CA4p" or "CA4i" when keepAlpha is set too; the 8-bit 4:4:4 codings for
// "v408", "VUYA" and "r408", the 10-bit 4:2:2 codings for "v210", "v216" and
// "Y216", the 8-bit 4:2:2 codings for "2vuy", "yuvs" and "UYVY". 0 when the
// family has no coding for it. Only bits 0 and 1 of `codingFlags` are read.
extern "C" CodingFormat YCbCrA10bv4444CodingFormatFor(PixelFormat pixelFormat, uint32_t codingFlags);

namespace vorel {
extern const RoutineTable kYCbCrA10bv4444Routines;
extern const FamilyDescription kYCbCrA10bv4444Family;
}  // namespace vorel
