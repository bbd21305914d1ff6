// 4:2:2 pairs from the layouts of one pixel a unit (R'G'B', Y'CbCr 4:4:4,
// floats), for the encoders of every Y'CbCr 4:2:2 coding: a per-pixel reader
// of families/common/ycbcr_readers.h converts each pixel into the samples of
// its convention (8 or 10 bits), and the pair takes the luma (and alpha) of
// its two pixels and the chroma filtered 1, 2, 1 around its even pixel,
// pixel 0 standing in for pixel -1 and, for an odd width, the last pixel for
// the missing one. The samples are clamped into the convention's range after
// the filter (SampleAt).
//
// Reads are random access: pair k of a row depends only on that row, so the
// encoder can derive a row again for a raw rewrite, and the row above again
// for the progressive predictors, and get the very samples it coded.
#pragma once

#include <algorithm>
#include <cstdint>

#include <emmintrin.h>

#include "core/pixel_formats.h"
#include "core/resample.h"
#include "core/routine.h"
#include "core/unit_rows.h"
#include "families/common/pair_rows.h"
#include "families/common/pairs_422.h"
#include "families/common/ycbcr_readers.h"

namespace vorel::ycc {

// Pairs from a layout of one pixel per unit, at the precision of the pixel
// reader's convention.
template <class Pixel, bool kAlpha_>
struct Pixels444Source {
  static constexpr PixelFormat kFormat = Pixel::kFormat;
  static constexpr Convention kConv = Pixel::kConvention;
  static constexpr bool kAlpha = kAlpha_;
  static constexpr int64_t kBytes = kFormatInfo<kFormat>.unitBytes;
  using Sample = SampleOf<kConv>;

  Pixel pixel;
  int32_t width;

  explicit Pixels444Source(const RoutineCall& c) : pixel(c), width(c.width) {}

  void Read(const unsigned char* row, int64_t k0, int n, Sample* out) const {
    if constexpr (ReadsRuns<Pixel>) {
      if (n > 0 && n <= kChunkUnits) {
        ReadRun(row, k0, n, out);
        return;
      }
    }
    PairsFromPixels<kAlpha, Pixel::kFilter>(
        [&](const unsigned char* at) VOREL_INLINE { return pixel.template At<kAlpha>(at); }, kBytes, width, row, k0,
        n, out, [](Sample* o, const PixelSamples& even, const PixelSamples& odd, int32_t cb, int32_t cr) VOREL_INLINE {
          pairs::PutPair<kAlpha>(o, SampleAt<kConv>(even.y), SampleAt<kConv>(cb), SampleAt<kConv>(odd.y),
                                 SampleAt<kConv>(cr), SampleAt<kConv>(even.a), SampleAt<kConv>(odd.a));
        });
  }

 private:
  // Eight 32-bit values in two registers as samples, clamped into the
  // convention's range, stored at `to`.
  static void StoreEight(Sample* to, __m128i lo, __m128i hi) {
    const __m128i w = _mm_packs_epi32(lo, hi);
    if constexpr (sizeof(Sample) == 1) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(w, w));
    } else {
      const __m128i top = _mm_set1_epi16(static_cast<int16_t>(kConv.MaxSample()));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_min_epi16(_mm_max_epi16(w, _mm_setzero_si128()), top));
    }
  }

  // The same pairs from pixels converted a run at a time, then filtered,
  // clamped and packed eight pixels at a time. The run holds pixel
  // 2 k0 - 1 in front (pixel 0 again at the row start) and, for an odd
  // width, the last pixel again after it, so that every pair finds its
  // three chroma samples in place.
  void ReadRun(const unsigned char* row, int64_t k0, int n, Sample* out) const {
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
    // Pixel i's luma, and its pair's Cb (even i) or Cr (odd i), as samples.
    alignas(16) Sample ys[kMost], cs[kMost];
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
      StoreEight(ys + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i + 2)),
                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i + 6)));
      StoreEight(cs + i, chroma(i), chroma(i + 4));
    }
    // Pixel i's alpha; the missing pixel of an odd width takes the last's.
    alignas(16) Sample as[kAlpha ? kMost : 1];
    if constexpr (kAlpha) {
      Pixel::AlphaRun(row + x0 * kBytes, pixels, as);
      if (pixels < 2 * n) as[pixels] = as[pixels - 1];
    }
    for (int k = 0; k < n; ++k, out += kAlpha ? 6 : 4) {
      const int e = 2 * k;
      pairs::PutPair<kAlpha>(out, ys[e], cs[e], ys[e + 1], cs[e + 1], kAlpha ? as[e] : 0, kAlpha ? as[e + 1] : 0);
    }
  }
};

}  // namespace vorel::ycc
