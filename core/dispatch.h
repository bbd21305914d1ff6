// What every entry point does around a coding routine: refusing null cursor
// and buffer pointers before touching memory, stepping over the frame header,
// and choosing between a decode routine's scalar and vector forms.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/routine.h"

namespace vorel {

// 12, 13 or 14 for a null wordPos, bitPos or codedBuffer; else 0.
CodecStatus NullCursor(const int32_t* wordPos, const uint32_t* bitPos, const void* codedBuffer);

// Moves the cursor past the five header words.
void SkipFrameHeader(int32_t* wordPos);

// The encode entry points' steps once the coding is chosen: 7 with nothing
// written when there is none; otherwise the header at word *wordPos, the
// cursor past it, and the encode routine of (format, coding), or 7 when it is
// not built. `call` carries the caller's arguments.
CodecStatus EncodeWithHeader(PixelFormat format, CodingFormat coding, const RoutineCall& call);

// Runs the decode routine of (format, coding) from the routine registry: its
// vector form when the pair has one, vector code is allowed and |rowBytes|
// is a multiple of 16 (then SSE is required: 7 without it, no scalar
// fall-back); otherwise the scalar form. A vector choice whose routine is
// missing, or cannot take these addresses, runs the scalar twin behind the
// vector routine's own check, so the status is the vector routine's. 7 when
// the needed routine is not built.
CodecStatus DecodeWithVectorChoice(const PixelFormatInfo& format, const CodingInfo& coding, uint32_t decodeFlags,
                                   const RoutineCall& call);

}  // namespace vorel
