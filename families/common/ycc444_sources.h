// Readers of the pixel formats the Y'CbCr 4:4:4 codings encode from (the
// 8-bit family's, and the 10-bit family's through PixelSource): each turns
// pixels of a stored row into coding samples in slot order (A, Y', Cb, Cr
// for the alpha codings, Y', Cb, Cr otherwise), in the sample convention of
// the routine's coding, clamped into its range (PutPixel), so that the coded
// row, a raw rewrite and the row above all take the same clamped samples.
//
// Reads are random access: pixel x of a row depends only on that row, so the
// encoder can derive a row again for a raw rewrite, and the row above again
// for the progressive predictors, and get the very samples it coded.
//
// Two shapes cover every format:
// - PixelSource: one pixel per unit (R'G'B', Y'CbCr 4:4:4, floats), through
//   the shared per-pixel readers; "v408", "VUYA" and "r408" give their bytes
//   unchanged to the coding of their own convention.
// - UpsampledSource: the 4:2:2 layouts ("v216", "Y216", "v210"); pixel 2k
//   takes pair k's chroma, pixel 2k + 1 the rounded mean of pairs k and k + 1
//   (its own pair's chroma at the row end: UpsamplePixels), and the second
//   luma of the last pair of an odd width is read but not coded.
#pragma once

#include <cstdint>

#include "core/pixel_formats.h"
#include "core/resample.h"
#include "core/routine.h"
#include "families/common/pairs_422.h"
#include "families/common/ycbcr_readers.h"
#include "families/common/ycc444_rows.h"

namespace vorel::ycc444 {

// Stores one pixel's samples in slot order, clamped to the samples of the
// convention kConv (8-bit samples for the 8-bit codings, 16-bit ones
// holding 10 bits for the 10-bit codings).
template <bool kAlpha, ycc::Convention kConv = ycc::kVideo>
[[gnu::always_inline]] inline ycc::SampleOf<kConv>* PutPixel(ycc::SampleOf<kConv>* out, int32_t y, int32_t cb,
                                                             int32_t cr, int32_t a) {
  if constexpr (kAlpha) *out++ = ycc::SampleAt<kConv>(a);
  out[0] = ycc::SampleAt<kConv>(y);
  out[1] = ycc::SampleAt<kConv>(cb);
  out[2] = ycc::SampleAt<kConv>(cr);
  return out + 3;
}

// Pixels of a layout of one pixel per unit; Pixel converts one pixel into
// the samples of its convention, which both 4:4:4 families use: bytes for
// the 8-bit codings, 16-bit samples for the 10-bit ones.
template <class Pixel, bool kAlpha_>
struct PixelSource {
  static constexpr PixelFormat kFormat = Pixel::kFormat;
  static constexpr bool kAlpha = kAlpha_;
  static constexpr ycc::Convention kConv = Pixel::kConvention;
  using Sample = ycc::SampleOf<kConv>;
  static constexpr int64_t kBytes = kFormatInfo<kFormat>.unitBytes;
  static_assert(kFormatInfo<kFormat>.unit == PixelUnit::kPixel);

  Pixel pixel;

  explicit PixelSource(const RoutineCall& c) : pixel(c) {}

  void Read(const unsigned char* row, int64_t k0, int n, Sample* out) const {
    const unsigned char* p = row + k0 * kBytes;
    if constexpr (ycc::ReadsRuns<Pixel>) {
      if (n <= kChunkUnits) {
        // A run converted four pixels at a time.
        int32_t y[kChunkUnits], cb[kChunkUnits], cr[kChunkUnits];
        Sample a[kAlpha ? kChunkUnits : 1] = {};
        pixel.Run(p, n, y, cb, cr);
        if constexpr (kAlpha) Pixel::AlphaRun(p, n, a);
        for (int k = 0; k < n; ++k) out = PutPixel<kAlpha, kConv>(out, y[k], cb[k], cr[k], kAlpha ? a[k] : 0);
        return;
      }
    }
    for (int k = 0; k < n; ++k, p += kBytes) {
      const ycc::PixelSamples s = pixel.template At<kAlpha>(p);
      out = PutPixel<kAlpha, kConv>(out, s.y, s.cb, s.cr, s.a);
    }
  }
};

// Pixels of a 4:2:2 layout read pair by pair (PairReader gives a pair's
// samples at 8 bits).
template <class PairReader>
struct UpsampledSource {
  static constexpr PixelFormat kFormat = PairReader::kFormat;
  static constexpr bool kAlpha = false;
  static constexpr ChromaUp kUp = ChromaUp::kSameWidth;

  int64_t pairs;

  explicit UpsampledSource(const RoutineCall& c) : pairs((static_cast<int64_t>(c.width) + 1) / 2) {}

  void Read(const unsigned char* row, int64_t k0, int n, uint8_t* out) const {
    UpsamplePixels<kUp>(
        pairs, k0, n, [&](int64_t k) { return PairReader::Pair(row, k); },
        [&](int64_t, const ycc::PairSamples& p, bool second, int32_t cb, int32_t cr) {
          out = PutPixel<false>(out, second ? p.y1 : p.y0, cb, cr, 0);
        });
  }
};

// The reader of each format; kAlpha: the routine codes alpha. The full-range
// R'G'B' layouts, "r4fl" and "r408" feed the zero-based codings; the
// video-range R'G'B' and the other Y'CbCr layouts the video-range codings.
// The R'G'B' and float readers take the convention of the routine's coding
// (the 10-bit 4:4:4 codings have one, kVideo10, for both kinds of layout).
template <PixelFormat F, bool kAlpha, ycc::Convention kConv>
using SrcRgb = PixelSource<ycc::RgbPixel<F, kConv>, kAlpha>;
template <PixelFormat F, bool kAlpha>
using SrcRgbU = SrcRgb<F, kAlpha, ycc::kZeroBased>;
template <PixelFormat F, bool kAlpha>
using SrcRgbV = SrcRgb<F, kAlpha, ycc::kVideo>;
template <PixelFormat F, bool kAlpha>
using SrcYccV = PixelSource<ycc::YccPixel<F, ycc::kVideo>, kAlpha>;

template <bool A> using SrcARGB = SrcRgbU<pf::k32, A>;
template <bool A> using SrcABGR = SrcRgbU<pf::kABGR, A>;
template <bool A> using SrcRGBA = SrcRgbU<pf::kRGBA, A>;
template <bool A> using SrcBGRA = SrcRgbU<pf::kBGRA, A>;
using SrcRGB24 = SrcRgbU<pf::k24, false>;
using SrcBGR24 = SrcRgbU<pf::k24BG, false>;
template <bool A> using Srcb64a = SrcRgbU<pf::kb64a, A>;
template <bool A> using SrcL64A = SrcRgbU<pf::kL64A, A>;
template <bool A> using SrcA46L = SrcRgbU<pf::kA46L, A>;
using SrcF10k = SrcRgbU<pf::kF10k, false>;
using SrcF210 = SrcRgbU<pf::kF210, false>;
template <bool A, ycc::Convention kConv = ycc::kZeroBased>
using Srcr4fl = PixelSource<ycc::FloatPixel<kConv>, A>;
template <bool A> using Srcr408 = PixelSource<ycc::YccPixel<pf::kr408, ycc::kZeroBased>, A>;
template <bool A> using SrcVRGB = SrcRgbV<pf::kVRGB, A>;
using SrcS10k = SrcRgbV<pf::kS10k, false>;
using SrcS210 = SrcRgbV<pf::kS210, false>;
template <bool A> using SrcV416 = SrcYccV<pf::kV416, A>;
using Srcv410 = SrcYccV<pf::kv410, false>;
template <bool A> using Srcv408 = SrcYccV<pf::kv408, A>;
template <bool A> using SrcVUYA = SrcYccV<pf::kVUYA, A>;
using Srcv216 = UpsampledSource<ycc::WidePairReader<pf::kv216>>;
using SrcY216 = UpsampledSource<ycc::WidePairReader<pf::kY216>>;
using Srcv210 = UpsampledSource<ycc::V210PairReader>;

}  // namespace vorel::ycc444
