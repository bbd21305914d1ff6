// Readers of the pixel formats that the 8-bit Y'CbCr 4:2:2 codings encode
// from, besides the native layouts: each turns pairs of a stored row into
// coding samples (Y0, Cb, Y1, Cr, and A0, A1 for the alpha codings).
//
// Reads are random access: pair k of a row depends only on that row, so the
// encoder can derive a row again for a raw rewrite, and the row above again
// for the progressive predictors, and get the very samples it coded.
//
// Two shapes cover every format, built on the shared per-pixel and per-pair
// readers of families/common/ in the 8-bit video-range convention:
// - Pixels444Source (families/common/pixel_pairs.h): one pixel per unit
//   (R'G'B', 4:4:4 Y'CbCr, floats), chroma filtered 1, 2, 1.
// - Wide422Source and V210Source: the 4:2:2 layouts, chroma as stored.
#pragma once

#include <cstdint>

#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "core/routine.h"
#include "families/common/pairs_422.h"
#include "families/common/pixel_pairs.h"
#include "families/common/ycbcr_readers.h"
#include "families/ycbcr8_422/rows.h"
#include "core/codec.h"

namespace vorel::ycc422_8 {

// The per-pixel readers of the video-range convention: R'G'B', Y'CbCr 4:4:4
// (chroma of the wide layouts kept at 10 bits, so that the filter rounds once
// when it reduces it to 8) and floats.
template <PixelFormat F>
using RgbPixel = ycc::RgbPixel<F, ycc::kVideo>;
template <PixelFormat F>
using YccPixel = ycc::YccPixel<F, ycc::kVideo, (kFormatInfo<F>.codeBits > 8 ? 10 : 8)>;
using FloatPixel = ycc::FloatPixel<ycc::kVideo>;

// Pairs from a layout of one pixel per unit (families/common/pixel_pairs.h).
using ycc::Pixels444Source;

// The 4:2:2 layouts, chroma as stored: "v216", "Y216" and "v210" pairs.
using ycc::Pairs422Source;
template <PixelFormat F>
using Wide422Source = Pairs422Source<ycc::WidePairReader<F>>;
using V210Source = Pairs422Source<ycc::V210PairReader>;

// The reader of each format; kAlpha: the routine codes alpha.
template <bool kAlpha> using SrcARGB = Pixels444Source<RgbPixel<pf::k32>, kAlpha>;
template <bool kAlpha> using SrcABGR = Pixels444Source<RgbPixel<pf::kABGR>, kAlpha>;
template <bool kAlpha> using SrcRGBA = Pixels444Source<RgbPixel<pf::kRGBA>, kAlpha>;
template <bool kAlpha> using SrcBGRA = Pixels444Source<RgbPixel<pf::kBGRA>, kAlpha>;
template <bool kAlpha> using SrcVRGB = Pixels444Source<RgbPixel<pf::kVRGB>, kAlpha>;
using SrcRGB24 = Pixels444Source<RgbPixel<pf::k24>, false>;
using SrcBGR24 = Pixels444Source<RgbPixel<pf::k24BG>, false>;
template <bool kAlpha> using Srcb64a = Pixels444Source<RgbPixel<pf::kb64a>, kAlpha>;
template <bool kAlpha> using SrcL64A = Pixels444Source<RgbPixel<pf::kL64A>, kAlpha>;
template <bool kAlpha> using SrcA46L = Pixels444Source<RgbPixel<pf::kA46L>, kAlpha>;
using SrcF10k = Pixels444Source<RgbPixel<pf::kF10k>, false>;
using SrcS10k = Pixels444Source<RgbPixel<pf::kS10k>, false>;
using SrcF210 = Pixels444Source<RgbPixel<pf::kF210>, false>;
using SrcS210 = Pixels444Source<RgbPixel<pf::kS210>, false>;
template <bool kAlpha> using Srcr4fl = Pixels444Source<FloatPixel, kAlpha>;
template <bool kAlpha> using SrcV416 = Pixels444Source<YccPixel<pf::kV416>, kAlpha>;
using Srcv410 = Pixels444Source<YccPixel<pf::kv410>, false>;
template <bool kAlpha> using Srcv408 = Pixels444Source<YccPixel<pf::kv408>, kAlpha>;
template <bool kAlpha> using SrcVUYA = Pixels444Source<YccPixel<pf::kVUYA>, kAlpha>;
template <bool kAlpha> using Srcr408 = Pixels444Source<YccPixel<pf::kr408>, kAlpha>;
using Srcv216 = Wide422Source<pf::kv216>;
using SrcY216 = Wide422Source<pf::kY216>;
using Srcv210 = V210Source;

}  // namespace vorel::ycc422_8
