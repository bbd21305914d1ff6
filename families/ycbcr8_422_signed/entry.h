// Entry points of the signed-chroma 4:2:2 family: the coding choice shared by
// the encoder and the verify-decoder, and the routine lookup the three coding
// entry points dispatch through.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/routine.h"

extern "C" {
// "YbYr" for "yuvu" when the interlaced bit of `codingFlags` is clear, "Ybyr"
// when it is set; every other bit is ignored. 0 for any other pixel format.
CodingFormat YCbCr8bw422CodingFormatFor(PixelFormat pixelFormat, uint32_t codingFlags);
}

namespace vorel::ycc422s {

// The routine of the family's table for this direction, pixel format and
// coding; nullptr when the table holds none.
const RoutineEntry* FindRoutine(Direction direction, PixelFormat format, CodingFormat coding);

}  // namespace vorel::ycc422s
