// Every named routine of the 10-bit Y'CbCr 4:2:2 family, its size functions
// and its routine table.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/routine.h"
#include "core/routine_registry.h"

#define X VOREL_DECLARE_ROUTINE
#include "families/ycbcr10_422/routines.def"
#undef X

// Size functions of the family's codings (unsigned 32-bit arithmetic).
extern "C" {
uint32_t YCbCr10bv422pRowBufferSize(int32_t width);
uint32_t YCbCrA10bv4224pRowBufferSize(int32_t width);
uint32_t YCbCr10bv422pCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCrA10bv4224pCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCr10bv422iCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCrA10bv4224iCodingBufferSize(int32_t width, int32_t height);
}

// The coding the family's encoder writes for `pixelFormat`: YCbCr10bv422p or
// YCbCr10bv422i by the interlaced bit, and for a format that carries alpha
// "CA2p" or "CA2i" when keepAlpha is set too; "BYRY" or "BYRy" for the 8-bit
// 4:2:2 layouts. 0 when the family has no coding for it. Only bits 0 and 1
// of `codingFlags` are read.
extern "C" CodingFormat YCbCrA10bv4224CodingFormatFor(PixelFormat pixelFormat, uint32_t codingFlags);

namespace vorel {
extern const RoutineTable kYCbCrA10bv4224Routines;
extern const FamilyDescription kYCbCrA10bv4224Family;
}  // namespace vorel
