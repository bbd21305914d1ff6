// Writers of the 10-bit 4:2:2 decoders for every per-pixel layout: R'G'B',
// Y'CbCr 4:4:4 ("V416" among them) and floats, the shared pixel writers in
// the 10-bit video convention.
#pragma once

#include <type_traits>

#include "core/codec.h"
#include "core/pixel_formats.h"
#include "families/common/pair_rows.h"
#include "families/common/pair_targets.h"
#include "families/common/ycbcr_writers.h"
#include "families/ycbcr10_422/formats.h"
#include "families/ycbcr10_422/vector.h"

namespace vorel::ycc422_10 {

// Decoders into the per-pixel layouts: the shared pixel writers in the
// 10-bit video convention, pairs up-sampled by ycc::PixelTarget (pixel 2k
// takes pair k's chroma, pixel 2k + 1 the rounded 10-bit mean of pairs k
// and k + 1, the last pair's own at the row end; exactly `width` pixels are
// written). Alpha is the coded one for the codings with alpha, else the
// alphaFill value (for "V416" the opaque 940 << 6, or 64 << 6 when the low
// byte of alphaFill is 0). A: the routine's coding carries alpha.
//
// The writers have no vector routine of their own: their rows from the left
// are rebuilt with the SSE2 steps of the vector routines all the same
// (LeftPairWords), beside the lookups of the units after them, where the
// groups are laid out as those routines' (every processor these routines
// run on has SSE2, as the encoders assume).
template <class Writer, bool kCodingAlpha>
struct PixelTarget : ycc::PixelTarget<Writer, kCodingAlpha> {
  using ycc::PixelTarget<Writer, kCodingAlpha>::PixelTarget;
  template <class C, class L, bool kAbove>
  using RowRebuild = std::conditional_t<!kAbove && std::is_same_v<L, pairs::Canonical4>,
                                        BlockRebuild<C, L, false, LeftPairWords<C>>, UnitRebuild<C, L, kAbove>>;
};
template <PixelFormat F, bool A>
using RgbTarget = PixelTarget<ycc::RgbWriter<F, ycc::kVideo10>, A>;
template <PixelFormat F, bool A>
using YccTarget = PixelTarget<ycc::YccWriter<F, ycc::kVideo10>, A>;

template <bool A> using Dst32 = RgbTarget<pf::k32, A>;
template <bool A> using DstABGR = RgbTarget<pf::kABGR, A>;
template <bool A> using DstRGBA = RgbTarget<pf::kRGBA, A>;
template <bool A> using DstBGRA = RgbTarget<pf::kBGRA, A>;
template <bool A> using Dst24 = RgbTarget<pf::k24, A>;
template <bool A> using Dst24BG = RgbTarget<pf::k24BG, A>;
template <bool A> using DstVRGB = RgbTarget<pf::kVRGB, A>;
template <bool A> using Dstb64a = RgbTarget<pf::kb64a, A>;
template <bool A> using DstL64A = RgbTarget<pf::kL64A, A>;
template <bool A> using DstA46L = RgbTarget<pf::kA46L, A>;
template <bool A> using DstF10k = RgbTarget<pf::kF10k, A>;
template <bool A> using DstS10k = RgbTarget<pf::kS10k, A>;
template <bool A> using DstF210 = RgbTarget<pf::kF210, A>;
template <bool A> using DstS210 = RgbTarget<pf::kS210, A>;
template <bool A> using Dstr4fl = YccTarget<pf::kr4fl, A>;
template <bool A> using DstV416 = YccTarget<pf::kV416, A>;
template <bool A> using Dstv410 = YccTarget<pf::kv410, A>;
template <bool A> using Dstv408 = YccTarget<pf::kv408, A>;
template <bool A> using DstVUYA = YccTarget<pf::kVUYA, A>;
template <bool A> using Dstr408 = YccTarget<pf::kr408, A>;

}  // namespace vorel::ycc422_10
