// Everything the 10-bit 4:4:4 routine list names: the rows and the readers
// and writers of its layouts, the 4:4:4 pixel source and target shared with
// the 8-bit 4:4:4 family at the 10-bit video convention. The list's
// implementation types are written unqualified.
#pragma once

#include "core/codec.h"
#include "core/coding_format.h"
#include "families/common/ycbcr_readers.h"
#include "families/common/ycbcr_writers.h"
#include "families/ycbcr10_444/rows.h"
#include "families/ycbcr8_444/sources.h"
#include "families/ycbcr8_444/targets.h"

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

// Decoders: the shared per-pixel writers at 10 bits. A: the routine's coding
// carries alpha; a coding without it writes the alphaFill value into "V416"
// (940 << 6 opaque, 64 << 6 for a zero low byte).
template <PixelFormat F, bool A>
using DstYcc = ycc444::PixelTarget<ycc::YccWriter<F, ycc::kVideo10>, A>;
template <bool A> using Dstv410 = DstYcc<pf::kv410, A>;
template <bool A> using DstV416 = DstYcc<pf::kV416, A>;

}  // namespace vorel::ycc444_10

using namespace vorel;             // NOLINT: for the routine list
using namespace vorel::ycc444_10;  // NOLINT
