// Everything the 8-bit R'G'B' routine list names: the codings' rows, the
// reader or writer of every layout and the vector routines. The list's
// implementation types are written unqualified.
#pragma once

#include <type_traits>

#include "core/codec.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "families/common/rgb_sources.h"
#include "families/common/rgb_targets.h"
#include "families/rgb8/rows.h"
#include "families/rgb8/vector.h"

namespace vorel::rgb8 {

template <class C, PixelFormat F>
using Enc = Encoder<C, rgbio::SourceOf<typename C::Unit, F>>;
// Layouts of R'G'B' bytes written directly that have no vector routine of
// their own rebuild their rows with the SSE2 steps of the vector routines
// all the same (every processor these routines run on has SSE2, as the
// encoders assume), and so do the rows of the other layouts, in the groups
// their writers convert from: a band at a time, or beside the lookups of
// the units after them. 32 keeps the scalar rows, its vector routines'
// twins.
template <class C, PixelFormat F>
constexpr bool kSseRows =
    F != pf::k32 && (std::is_same_v<rgbio::TargetOf<C, F>, rgbio::PackedTarget<C, F>> ||
                     IsPackedLayout<typename rgbio::TargetOf<C, F>::Layout>());
template <class C, PixelFormat F>
using Dec = Decoder<C, std::conditional_t<kSseRows<C, F>, SseRows<rgbio::TargetOf<C, F>>, rgbio::TargetOf<C, F>>>;
// The vector decoders into 32.
template <class C>
using DecSSE = VectorDecoder<C, ArgbSSE<C>>;

}  // namespace vorel::rgb8

using namespace vorel;        // NOLINT: for the routine list
using namespace vorel::rgb8;  // NOLINT
