// Readers and writers of the 10-bit 4:2:2 codings' layouts: the 4:2:2 pair
// layouts "v210", "v216" and "Y216", whose samples are the codings' own;
// and the writers of the 8-bit 4:2:2 pair layouts, which keep each code's
// top 8 bits. The per-pixel layouts' writers are in targets.h.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "core/routine.h"
#include "families/common/pairs_422.h"
#include "families/ycbcr10_422/rows.h"

namespace vorel::ycc422_10 {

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

using Srcv216 = WideSource<pf::kv216>;
using SrcY216 = WideSource<pf::kY216>;
using Srcv210 = V210Source;
using Dstv216 = WideTarget<pf::kv216>;
using DstY216 = WideTarget<pf::kY216>;
using Dstv210 = V210Target;
using Dst2vuy = BytesTarget<pf::k2vuy>;
using DstYuvs = BytesTarget<pf::kyuvs>;
using DstUYVY = BytesTarget<pf::kUYVY>;

}  // namespace vorel::ycc422_10
