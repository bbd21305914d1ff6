// Everything the 10-bit R'G'B' routine list names: the codings' rows, the
// reader or writer of every layout, the ones the 8-bit R'G'B' family takes,
// at the coding's precision, and the vector routines. The list's
// implementation types are written unqualified.
#pragma once

#include <type_traits>

#include "core/codec.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/vector_codec.h"
#include "families/common/rgb_sources.h"
#include "families/common/rgb_targets.h"
#include "families/rgb10/rows.h"
#include "families/rgb10/vector.h"

namespace vorel::rgb10 {

template <class C, PixelFormat F>
using Enc = Encoder<C, rgbio::SourceOf<typename C::Unit, F>>;
// Layouts without a vector routine rebuild their rows with its SSE2 steps
// (WordRowsTarget); the vector routines' layouts keep the scalar rows, their
// twins.
template <class C, PixelFormat F>
using Dec = Decoder<C, std::conditional_t<kVectorLayout<F>, rgbio::TargetOf<C, F>, WordRowsTarget<C, F>>>;
// The vector decoders into 32, "b64a", "F10k" and "F210".
template <class C, PixelFormat F>
using DecSSE = VectorDecoder<C, ArgbTargetSSE<C, F>>;

}  // namespace vorel::rgb10

using namespace vorel;         // NOLINT: for the routine list
using namespace vorel::rgb10;  // NOLINT
