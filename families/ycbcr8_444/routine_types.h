// Everything the 8-bit 4:4:4 routine list names: the rows, the readers and
// writers of every layout and the vector routines. The list's implementation
// types are written unqualified.
#pragma once

#include <type_traits>

#include "core/codec.h"
#include "core/coding_format.h"
#include "families/ycbcr8_444/rows.h"
#include "families/common/ycc444_sources.h"
#include "families/common/ycc444_targets.h"
#include "families/ycbcr8_444/vector.h"

namespace vorel::ycc444_8 {

// "VUYA" has no vector routine; its decoders from the codings of its own
// convention rebuild their rows with the SSE2 steps of the "v408" vector
// routines all the same (every processor these routines run on has SSE2,
// as the encoders assume): the steps take any layout of four bytes a
// pixel, the fill in the place a coding without alpha leaves.
template <class S, bool A>
using DstVUYARows = std::conditional_t<std::is_same_v<ycc444::DstVUYA<S, A>, ycc444::NativeTarget<pf::kVUYA, A>>,
                                       NativeTargetSSE<S, pf::kVUYA, A>, ycc444::DstVUYA<S, A>>;

}  // namespace vorel::ycc444_8

using namespace vorel;            // NOLINT: for the routine list
using namespace vorel::ycc444;    // NOLINT
using namespace vorel::ycc444_8;  // NOLINT
