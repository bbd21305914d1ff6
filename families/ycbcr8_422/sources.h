// Readers of the pixel formats that the 8-bit Y'CbCr 4:2:2 codings encode
// from, besides the native layouts: each turns pairs of a stored row into
// coding samples (Y0, Cb, Y1, Cr, and A0, A1 for the alpha codings).
//
// Reads are random access: pair k of a row depends only on that row, so the
// encoder can derive a row again for a raw rewrite, and the row above again
// for the progressive predictors, and get the very samples it coded.
//
// Two shapes cover every format, built on the shared per-pixel and per-pair
// readers of families/common/ in the video-range convention:
// - Pixels444Source: one pixel per unit (R'G'B', 4:4:4 Y'CbCr, floats).
//   A Pixel policy converts one pixel; chroma is filtered 1, 2, 1 around
//   the pair's even pixel, pixel 0 standing in for pixel -1 and, for an odd
//   width, the last pixel for the missing one.
// - Wide422Source and V210Source: the 4:2:2 layouts, chroma as stored.
#pragma once

#include <algorithm>
#include <cstdint>

#include <emmintrin.h>

#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "core/routine.h"
#include "families/common/pairs_422.h"
#include "families/common/ycbcr_readers.h"
#include "families/ycbcr8_422/rows.h"
#include "core/codec.h"

namespace vorel::ycc422 {

// The per-pixel readers of the video-range convention: R'G'B', Y'CbCr 4:4:4
// (chroma of the wide layouts kept at 10 bits, so that the filter rounds once
// when it reduces it to 8) and floats.
using ycc::PixelSamples;
using ycc::Sample8;
template <PixelFormat F>
using RgbPixel = ycc::RgbPixel<F, ycc::kVideo>;
template <PixelFormat F>
using YccPixel = ycc::YccPixel<F, ycc::kVideo, (kFormatInfo<F>.codeBits > 8 ? 10 : 8)>;
using FloatPixel = ycc::FloatPixel<ycc::kVideo>;

// Pairs from a layout of one pixel per unit.
template <class Pixel, bool kAlpha_>
struct Pixels444Source {
  static constexpr PixelFormat kFormat = Pixel::kFormat;
  static constexpr bool kAlpha = kAlpha_;
  static constexpr int64_t kBytes = kFormatInfo<kFormat>.unitBytes;

  Pixel pixel;
  int32_t width;

  explicit Pixels444Source(const RoutineCall& c) : pixel(c), width(c.width) {}

  void Read(const unsigned char* row, int64_t k0, int n, uint8_t* out) const {
    if constexpr (ycc::ReadsRuns<Pixel>) {
      if (n > 0 && n <= kChunkUnits) {
        ReadRun(row, k0, n, out);
        return;
      }
    }
    ycc::PairsFromPixels<kAlpha, Pixel::kFilter>(
        [&](const unsigned char* at) VOREL_INLINE { return pixel.template At<kAlpha>(at); }, kBytes, width, row, k0,
        n, out, [](uint8_t* o, const PixelSamples& even, const PixelSamples& odd, int32_t cb, int32_t cr) VOREL_INLINE {
          PutPair<kAlpha>(o, Sample8(even.y), Sample8(cb), Sample8(odd.y), Sample8(cr), Sample8(even.a),
                          Sample8(odd.a));
        });
  }

 private:
  // The same pairs from pixels converted a run at a time, then filtered,
  // clamped and packed eight pixels at a time. The run holds pixel
  // 2 k0 - 1 in front (pixel 0 again at the row start) and, for an odd
  // width, the last pixel again after it, so that every pair finds its
  // three chroma samples in place.
  void ReadRun(const unsigned char* row, int64_t k0, int n, uint8_t* out) const {
    constexpr resample_detail::DownForm f = resample_detail::kDownForms[static_cast<int>(Pixel::kFilter)];
    constexpr int kMost = 2 * kChunkUnits + 16;
    const int64_t x0 = 2 * k0;
    const int64_t end = std::min<int64_t>(x0 + 2 * static_cast<int64_t>(n), width);
    const int64_t first = x0 > 0 ? x0 - 1 : 0;
    if (end <= x0) return;  // no pixel of the row: nothing to read
    // Entry i + 2 holds pixel x0 + i. The steps read entry 0 and up to
    // eight entries past the last pixel, in lanes they throw away.
    alignas(16) int32_t y[kMost], cb[kMost], cr[kMost];
    for (int32_t* c : {y, cb, cr}) {
      c[0] = 0;
      std::fill(c + 2 * n + 2, c + 2 * n + 10, 0);
    }
    const int64_t at = first - x0 + 2;
    pixel.Run(row + first * kBytes, static_cast<int>(end - first), y + at, cb + at, cr + at);
    if (x0 == 0) {
      y[1] = y[2];
      cb[1] = cb[2];
      cr[1] = cr[2];
    }
    const int pixels = static_cast<int>(end - x0);  // 2n, or 2n - 1 for an odd width
    if (pixels < 2 * n) {
      y[pixels + 2] = y[pixels + 1];
      cb[pixels + 2] = cb[pixels + 1];
      cr[pixels + 2] = cr[pixels + 1];
    }
    // Pixel i's luma, and its pair's Cb (even i) or Cr (odd i), as bytes.
    alignas(16) uint8_t ys[kMost], cs[kMost];
    const __m128i round = _mm_set1_epi32(f.round);
    const __m128i even = _mm_setr_epi32(-1, 0, -1, 0);
    const auto chroma = [&](int i) {
      // Lanes of pixels i .. i + 3: the Cb filter at an even pixel, the Cr
      // filter at the even pixel before an odd one; `filter` centres its
      // lanes on entries c + 1 .. c + 4.
      const auto filter = [&](const int32_t* c) {
        const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 1));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 2));
        return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(prev, _mm_add_epi32(cur, cur)), _mm_add_epi32(next, round)),
                              f.shift);
      };
      const __m128i fcb = filter(cb + i + 1);
      const __m128i fcr = filter(cr + i);
      return _mm_or_si128(_mm_and_si128(even, fcb), _mm_andnot_si128(even, fcr));
    };
    for (int i = 0; i < 2 * n; i += 8) {
      const __m128i y16 = _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i + 2)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i + 6)));
      const __m128i c16 = _mm_packs_epi32(chroma(i), chroma(i + 4));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(ys + i), _mm_packus_epi16(y16, y16));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(cs + i), _mm_packus_epi16(c16, c16));
    }
    // Pixel i's alpha; the missing pixel of an odd width takes the last's.
    alignas(16) uint8_t as[kAlpha ? kMost : 1];
    if constexpr (kAlpha) {
      Pixel::AlphaRun(row + x0 * kBytes, pixels, as);
      if (pixels < 2 * n) as[pixels] = as[pixels - 1];
    }
    for (int k = 0; k < n; ++k, out += kAlpha ? 6 : 4) {
      const int e = 2 * k;
      PutPair<kAlpha>(out, ys[e], cs[e], ys[e + 1], cs[e + 1], kAlpha ? as[e] : 0, kAlpha ? as[e + 1] : 0);
    }
  }
};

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

}  // namespace vorel::ycc422
