// Every named routine of the 8-bit Y'CbCr 4:4:4 family, its size functions
// and its routine table.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/routine.h"
#include "core/routine_registry.h"

#define X VOREL_DECLARE_ROUTINE
#include "families/ycbcr8_444/routines.def"
#undef X

// Size functions of the family's codings (unsigned 32-bit arithmetic). The
// interlaced bounds equal the progressive ones; every row buffer is 4 bytes a
// pixel and 12 more.
extern "C" {
uint32_t YCbCr8bv444pCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCr8bu444pCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCrA8bv4444pCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCrA8bu4444pCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCr8bv444iCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCr8bu444iCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCrA8bv4444iCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCrA8bu4444iCodingBufferSize(int32_t width, int32_t height);
uint32_t YCbCr8bv444pRowBufferSize(int32_t width);
uint32_t YCbCr8bu444pRowBufferSize(int32_t width);
uint32_t YCbCrA8bv4444pRowBufferSize(int32_t width);
uint32_t YCbCrA8bu4444pRowBufferSize(int32_t width);
}

// The coding the family's encoder writes for `pixelFormat` and the coding
// flags (bits 0 and 1 only): the zero-based codings for the full-range
// R'G'B' layouts, "R10k", "r4fl" and "r408", the video-range codings for the
// video-range R'G'B' layouts, "r210" and the other Y'CbCr layouts, the alpha
// codings with keepAlpha for a format that carries alpha, and "BYRY" or
// "BYRy" for "2vuy", "yuvs" and "UYVY". 0 when the family has no coding for it.
extern "C" CodingFormat YCbCrA8bv4444CodingFormatFor(PixelFormat pixelFormat, uint32_t codingFlags);

namespace vorel {
extern const RoutineTable kYCbCrA8bv4444Routines;
extern const FamilyDescription kYCbCrA8bv4444Family;
}  // namespace vorel
