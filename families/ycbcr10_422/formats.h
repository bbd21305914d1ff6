// Readers and writers of the 10-bit 4:2:2 codings' layouts: the 4:2:2 pair
// layouts "v210", "v216" and "Y216", whose samples are the codings' own;
// the writers of the 8-bit 4:2:2 pair layouts, which keep each code's top
// 8 bits; and the writers of every per-pixel layout (R'G'B', Y'CbCr 4:4:4
// and floats, "V416" among them).
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "core/routine.h"
#include "families/common/pair_targets.h"
#include "families/common/pairs_422.h"
#include "families/common/ycbcr_writers.h"
#include "families/ycbcr10_422/rows.h"

namespace vorel::ycc10 {

inline constexpr int kBits = Video10Convention::kBits;

// "v216" (codes << 6), "Y216" (codes << 4; read clamped to 4..1019) and
// "v210": whole pairs, the second luma of an odd width's last pair included.
template <PixelFormat F>
using WideSource = ycc::Pairs422Source<ycc::WidePairReader<F, kBits>>;
using V210Source = ycc::Pairs422Source<ycc::V210PairReaderAt<kBits>>;
template <PixelFormat F>
using WideTarget = ycc::PairsTargetOf<ycc::PairWordsWriter<F, kBits>>;
using V210Target = ycc::PairsTargetOf<ycc::V210WriterAt<kBits>>;
// "2vuy", "yuvs", "UYVY": the top 8 bits of each code.
template <PixelFormat F>
using BytesTarget = ycc::PairsTargetOf<ycc::PairBytesWriter<F, kBits>>;

// Decoders into the per-pixel layouts: the shared pixel writers in the
// 10-bit video convention, pairs up-sampled by ycc::PixelTarget (pixel 2k
// takes pair k's chroma, pixel 2k + 1 the rounded 10-bit mean of pairs k
// and k + 1, the last pair's own at the row end; exactly `width` pixels are
// written). Alpha is the coded one for the codings with alpha, else the
// alphaFill value (for "V416" the opaque 940 << 6, or 64 << 6 when the low
// byte of alphaFill is 0). A: the routine's coding carries alpha.
template <PixelFormat F, bool A>
using RgbTarget = ycc::PixelTarget<ycc::RgbWriter<F, ycc::kVideo10>, A>;
template <PixelFormat F, bool A>
using YccTarget = ycc::PixelTarget<ycc::YccWriter<F, ycc::kVideo10>, A>;

using Srcv216 = WideSource<pf::kv216>;
using SrcY216 = WideSource<pf::kY216>;
using Srcv210 = V210Source;
using Dstv216 = WideTarget<pf::kv216>;
using DstY216 = WideTarget<pf::kY216>;
using Dstv210 = V210Target;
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
using Dst2vuy = BytesTarget<pf::k2vuy>;
using DstYuvs = BytesTarget<pf::kyuvs>;
using DstUYVY = BytesTarget<pf::kUYVY>;

}  // namespace vorel::ycc10
