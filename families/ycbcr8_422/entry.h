// Entry points of the 8-bit Y'CbCr 4:2:2 family: the coding choice shared by
// the encoder and the verify-decoder, and the routine lookup all three
// entry points dispatch through.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/routine.h"

extern "C" {
// The coding format the family's encoder writes for `pixelFormat`: "BYRY" or
// "BYRy" by the interlaced bit, and for a format that carries alpha "C82p" or
// "C82i" when keepAlpha is set too. 0 when the family has no coding for it.
// Only bits 0 and 1 of `codingFlags` are read.
CodingFormat YCbCrA8bv4224CodingFormatFor(PixelFormat pixelFormat, uint32_t codingFlags);
}

namespace vorel::ycc422 {

// The routine of the family's table for this direction, pixel format, coding
// and vector flag; nullptr while the table holds none.
const RoutineEntry* FindRoutine(Direction direction, PixelFormat format, CodingFormat coding, bool vector);

}  // namespace vorel::ycc422
