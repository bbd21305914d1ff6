// Readers of the pixel formats that the 10-bit Y'CbCr 4:2:2 codings encode
// from, besides their own layouts: the R'G'B' layouts, the Y'CbCr 4:4:4
// layouts "v410", "v408", "VUYA", "r408" and the floats of "r4fl", each
// pixel converted into 10-bit video-range samples by the shared per-pixel
// readers and the pairs assembled and chroma-filtered by the shared pair
// source (families/common/pixel_pairs.h). Chroma beyond 0..1023, which
// video-range R'G'B' outside its nominal range gives, is clamped after the
// filter, alike in the coded row, the raw row and the row above.
#pragma once

#include "core/pixel_formats.h"
#include "families/common/pixel_pairs.h"
#include "families/common/ycbcr_convention.h"
#include "families/common/ycbcr_readers.h"

namespace vorel::ycc422_10 {

// kAlpha: the routine codes alpha.
template <PixelFormat F, bool kAlpha>
using RgbSource = ycc::Pixels444Source<ycc::RgbPixel<F, ycc::kVideo10>, kAlpha>;
template <PixelFormat F, bool kAlpha>
using YccSource = ycc::Pixels444Source<ycc::YccPixel<F, ycc::kVideo10>, kAlpha>;
template <bool kAlpha>
using FloatSource = ycc::Pixels444Source<ycc::FloatPixel<ycc::kVideo10>, kAlpha>;

}  // namespace vorel::ycc422_10
