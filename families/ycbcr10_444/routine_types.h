// Everything the 10-bit 4:4:4 routine list names: the rows, the readers
// and writers of its layouts and the vector targets, the 4:4:4 pixel source
// and targets shared with
// the 8-bit 4:4:4 family at the 10-bit video convention. The list's
// implementation types are written unqualified.
#pragma once

#include "core/codec.h"
#include "core/coding_format.h"
#include "core/vector_codec.h"
#include "families/common/ycbcr_readers.h"
#include "families/common/ycbcr_writers.h"
#include "families/ycbcr10_444/rows.h"
#include "families/common/ycc444_sources.h"
#include "families/common/ycc444_targets.h"
#include "families/ycbcr10_444/vector.h"

namespace vorel::ycc444_10 {

// Encoders: each pixel's samples at 10 bits ("v410" as stored, "V416" its
// top 10 bits, the others converted), alpha where the coding has it.
template <PixelFormat F, bool kAlpha>
using SrcYcc = ycc444::PixelSource<ycc::YccPixel<F, ycc::kVideo10>, kAlpha>;
using Srcv410 = SrcYcc<pf::kv410, false>;
template <bool A> using SrcV416 = SrcYcc<pf::kV416, A>;
// Every R'G'B' layout, full range or video range, and "r4fl" onto the
// 10-bit video convention.
template <PixelFormat F, bool kAlpha>
using SrcRgb = ycc444::SrcRgb<F, kAlpha, ycc::kVideo10>;
template <bool A> using Srcr4fl = ycc444::Srcr4fl<A, ycc::kVideo10>;

// Decoders: the 8-bit 4:4:4 family's per-pixel target and its aliases at
// the 10-bit video convention, through the shared writers. A: the routine's
// coding carries alpha; a coding without it writes the alphaFill value
// (from its low byte) into the layouts with alpha, and an alpha coding into
// a layout without alpha reads the alpha codes for their length only.
struct Video10Samples {
  static constexpr ycc::Convention kSamples = ycc::kVideo10;
};
using S10 = Video10Samples;
template <bool A> using Dstv410 = ycc444::Dstv410<S10, A>;
template <bool A> using DstV416 = ycc444::DstV416<S10, A>;
template <bool A> using Dst32 = ycc444::Dst32<S10, A>;
template <bool A> using DstABGR = ycc444::DstABGR<S10, A>;
template <bool A> using DstRGBA = ycc444::DstRGBA<S10, A>;
template <bool A> using DstBGRA = ycc444::DstBGRA<S10, A>;
template <bool A> using Dst24 = ycc444::Dst24<S10, A>;
template <bool A> using Dst24BG = ycc444::Dst24BG<S10, A>;
template <bool A> using DstVRGB = ycc444::DstVRGB<S10, A>;
template <bool A> using Dstb64a = ycc444::Dstb64a<S10, A>;
template <bool A> using DstL64A = ycc444::DstL64A<S10, A>;
template <bool A> using DstA46L = ycc444::DstA46L<S10, A>;
template <bool A> using DstF10k = ycc444::DstF10k<S10, A>;
template <bool A> using DstS10k = ycc444::DstS10k<S10, A>;
template <bool A> using DstF210 = ycc444::DstF210<S10, A>;
template <bool A> using DstS210 = ycc444::DstS210<S10, A>;
template <bool A> using Dstr4fl = ycc444::Dstr4fl<S10, A>;
template <bool A> using DstVUYA = ycc444::DstVUYA<S10, A>;
template <bool A> using Dstr408 = ycc444::Dstr408<S10, A>;
// "v408": each code's top 8 bits.
template <bool A> using Dstv408 = ycc444::Dstv408<S10, A>;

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
using Dstv216SSE = DownsampledTargetSSE<Dstv216, ycc::PairWordsWriterSSE<pf::kv216, 10>>;
using Dstv210SSE = DownsampledTargetSSE<Dstv210, ycc::V210WriterSSE<10>>;
using Dst2vuySSE = DownsampledTargetSSE<Dst2vuy, ycc::PairBytesWriterSSE<pf::k2vuy, 10>>;
using DstYuvsSSE = DownsampledTargetSSE<DstYuvs, ycc::PairBytesWriterSSE<pf::kyuvs, 10>>;
using DstUYVYSSE = DownsampledTargetSSE<DstUYVY, ycc::PairBytesWriterSSE<pf::kUYVY, 10>>;

}  // namespace vorel::ycc444_10

using namespace vorel;             // NOLINT: for the routine list
using namespace vorel::ycc444_10;  // NOLINT
