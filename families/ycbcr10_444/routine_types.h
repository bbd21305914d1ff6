// Everything the 10-bit 4:4:4 routine list names: the rows, the readers
// and writers of its layouts and the vector targets, the 4:4:4 pixel source and target shared with
// the 8-bit 4:4:4 family at the 10-bit video convention. The list's
// implementation types are written unqualified.
#pragma once

#include "core/codec.h"
#include "core/coding_format.h"
#include "core/vector_codec.h"
#include "families/common/ycbcr_readers.h"
#include "families/common/ycbcr_writers.h"
#include "families/ycbcr10_444/rows.h"
#include "families/ycbcr8_444/sources.h"
#include "families/ycbcr8_444/targets.h"
#include "vector/ycbcr10_444_sse.h"

namespace vorel::ycc444_10 {

// Encoders: each pixel's samples at 10 bits ("v410" as stored, "V416" its
// top 10 bits), alpha where the coding has it.
template <PixelFormat F, bool kAlpha>
using SrcYcc = ycc444::PixelSource<ycc::YccPixel<F, ycc::kVideo10>, kAlpha>;
using Srcv410 = SrcYcc<pf::kv410, false>;
template <bool A> using SrcV416 = SrcYcc<pf::kV416, A>;

// Decoders: the shared per-pixel writers at 10 bits. A: the routine's coding
// carries alpha; a coding without it writes the alphaFill value into "V416"
// (940 << 6 opaque, 64 << 6 for a zero low byte).
template <PixelFormat F, bool A>
using DstYcc = ycc444::PixelTarget<ycc::YccWriter<F, ycc::kVideo10>, A>;
template <bool A> using Dstv410 = DstYcc<pf::kv410, A>;
template <bool A> using DstV416 = DstYcc<pf::kV416, A>;
// "v408": each code's top 8 bits.
template <bool A> using Dstv408 = DstYcc<pf::kv408, A>;

// The 4:2:2 layouts: chroma filtered at 10 bits into "v216", "Y216" and
// "v210", into 8-bit fields for "2vuy", "yuvs" and "UYVY" (see
// families/common/downsampled_target.h). The alpha codings' alpha is
// decoded and not written.
template <class PairWriter>
using DstPairs = ycc::DownsampledTarget<PairWriter, ycc::kVideo10, ycc444::CanonicalPixel<false>, ycc444::NoRebuild>;
template <PixelFormat F> using DstWords = DstPairs<ycc::PairWordsWriter<F, 10>>;
template <PixelFormat F> using DstBytes = DstPairs<ycc::PairBytesWriter<F>>;
using Dstv216 = DstWords<pf::kv216>;
using DstY216 = DstWords<pf::kY216>;
using Dstv210 = DstPairs<ycc::V210WriterAt<10>>;
using Dst2vuy = DstBytes<pf::k2vuy>;
using DstYuvs = DstBytes<pf::kyuvs>;
using DstUYVY = DstBytes<pf::kUYVY>;

// The vector targets: the twins' writers over rows rebuilt in 16-bit lanes,
// the 4:2:2 layouts filtered and stored with SSE2.
template <bool A> using Dstv410SSE = PixelTargetSSE<Dstv410<A>>;
template <bool A> using Dstv408SSE = PixelTargetSSE<Dstv408<A>>;
using Dstv216SSE = DownsampledTargetSSE<Dstv216, ycc10::PairWordsWriterSSE<pf::kv216, 10>>;
using Dstv210SSE = DownsampledTargetSSE<Dstv210, ycc10::V210WriterSSE<10>>;
using Dst2vuySSE = DownsampledTargetSSE<Dst2vuy, ycc10::PairBytesWriterSSE<pf::k2vuy, 10>>;
using DstYuvsSSE = DownsampledTargetSSE<DstYuvs, ycc10::PairBytesWriterSSE<pf::kyuvs, 10>>;
using DstUYVYSSE = DownsampledTargetSSE<DstUYVY, ycc10::PairBytesWriterSSE<pf::kUYVY, 10>>;

}  // namespace vorel::ycc444_10

using namespace vorel;             // NOLINT: for the routine list
using namespace vorel::ycc444_10;  // NOLINT
