// Everything the signed-chroma routine list names.
#pragma once

#include "core/codec.h"
#include "families/ycbcr8_422_signed/rows.h"
#include "families/ycbcr8_422/vector.h"

namespace vorel::ycc422_8_signed {

// "yuvu" has no vector routine; its decoders rebuild rows from the left
// with the SSE2 steps of the 4:2:2 vector routines all the same (every
// processor these routines run on has SSE2, as the encoders assume): sums
// from the left are the same modulo 256 whether chroma is read signed or
// not; and rows from above with their steps too, seven rows at a time in
// the destination, chroma in the offset domain.
using YuvuRows = ycc422_8::NativeTargetSSE<pf::kyuvu>;

}  // namespace vorel::ycc422_8_signed

using namespace vorel;          // NOLINT: for the routine list
using namespace vorel::ycc422_8_signed;  // NOLINT
