// The per-pixel target of every Y'CbCr 4:2:2 family: decoded pairs
// up-sampled onto the pixel writers of families/common/ycbcr_writers.h
// (R'G'B' pixels, Y'CbCr 4:4:4 pixels of 8-, 10-, 16-bit fields and
// floats), at the precision of the writer's convention: groups of 8-bit
// samples for the 8-bit codings, of 16-bit samples for the 10-bit ones.
//
// A target turns decoded pairs (groups of Canonical4, or Canonical4A when
// the coding's alpha reaches the layout) into the stored row. Interlaced and
// progressive decoders share every target; the decoder hands over a chunk or
// the kept row together with whether the next pair follows it. A family
// adds the row rebuilds its vector steps give (see families/ycbcr8_422/
// targets.h); without them the rows are rebuilt by the scalar predictions.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/codec.h"
#include "core/pixel_formats.h"
#include "core/resample.h"
#include "core/routine.h"
#include "families/common/pair_rows.h"
#include "families/common/ycbcr_convention.h"
#include "families/common/ycbcr_writers.h"

namespace vorel::ycc {

// Target of the per-pixel layouts: pixel 2k takes pair k's chroma, pixel
// 2k + 1 the mean of pairs k and k + 1 (the last pair's own chroma at the row
// end), and exactly `width` pixels are written. Alpha is the coded one when
// the coding has it and the layout keeps it, else the alphaFill value.
template <class Pixel, bool kCodingAlpha>
struct PixelTarget {
  static constexpr PixelFormat kFormat = Pixel::kFormat;
  static constexpr Convention kConv = Pixel::kConv;
  using Sample = SampleOf<kConv>;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<kFormat>;
  static constexpr bool kFormatAlpha = HasAlpha(kInfo);
  static constexpr bool kCodedAlpha = kCodingAlpha && kFormatAlpha;
  using Layout = std::conditional_t<kCodedAlpha, pairs::Canonical4A, pairs::Canonical4>;
  static constexpr bool kDirect = false;
  // Pixels dear to write (chroma filtered, converted): written beside the
  // lookups in short pieces (see PieceUnits in core/codec.h).
  static constexpr int kPieceUnits = 8;
  static constexpr int64_t kBytes = kInfo.unitBytes;
  static constexpr ChromaUp kUp = Pixel::kUp;
  static constexpr int kCodes = int{1} << kConv.bits;
  static_assert(kInfo.unit == PixelUnit::kPixel);

  Pixel pixel;
  int32_t width;
  uint32_t fill;
  // The field value of every coded alpha sample.
  std::array<uint32_t, kCodedAlpha ? kCodes : 1> alphaField{};

  explicit PixelTarget(const RoutineCall& c)
      : pixel(c), width(c.width), fill(FillAlphaField<kFormat, kConv>(c.alphaFill)) {
    if constexpr (kCodedAlpha) {
      for (int32_t a = 0; a < kCodes; ++a) alphaField[static_cast<size_t>(a)] = CodedAlphaField<kFormat, kConv>(a);
    }
  }

  uint32_t Alpha(const Sample* g, int pos) const {
    if constexpr (kCodedAlpha) {
      return alphaField[g[pos] & (kCodes - 1)];
    } else {
      (void)g;
      (void)pos;
      return fill;
    }
  }

  Sample Fill() const { return 0; }

  // Sample `pos` of pairs from .. from + 3 of groups at g in 32-bit lanes.
  static __m128i PairLanes(const Sample* g, int from, int pos) {
    constexpr int S = Layout::kStride;
    if constexpr (S == 4 && sizeof(Sample) == 1) {
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + 4 * from));
      return _mm_and_si128(_mm_srli_epi32(w, 8 * pos), _mm_set1_epi32(0xFF));
    } else {
      const Sample* q = g + S * from + pos;
      return _mm_setr_epi32(q[0], q[S], q[2 * S], q[3 * S]);
    }
  }

  // The eight pixels of four pairs of groups at g, the pair after them
  // included (its chroma makes the last odd pixel's).
  static void UpPairs(const Sample* g, int32_t* y, int32_t* cb, int32_t* cr) {
    static_assert(Layout::kStride == 4 || Layout::kStride == 6);
    constexpr resample_detail::UpForm f = resample_detail::kUpForms[static_cast<int>(kUp)];
    const auto store = [](int32_t* out, __m128i even, __m128i odd) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(even, odd));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi32(even, odd));
    };
    const auto up = [&](int pos) {
      const __m128i c = PairLanes(g, 0, pos), d = PairLanes(g, 1, pos);
      const __m128i even = _mm_srli_epi32(_mm_slli_epi32(c, f.evenLeft), f.evenRight);
      const __m128i mean =
          _mm_slli_epi32(_mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(c, d), _mm_set1_epi32(f.round)), f.shiftRight),
                         f.shiftLeft);
      return std::pair{even, mean};
    };
    store(y, PairLanes(g, 0, Layout::Y0), PairLanes(g, 0, Layout::Y1));
    const auto [cbEven, cbOdd] = up(Layout::Cb);
    const auto [crEven, crOdd] = up(Layout::Cr);
    store(cb, cbEven, cbOdd);
    store(cr, crEven, crOdd);
  }

  // Writers that take eight pixels in 16-bit lanes (PutEight) are handed
  // them straight from the groups.
  static constexpr bool kEight = requires(const Pixel& p, uint8_t* q, __m128i v) { p.PutEight(q, v, v, v, v); };

  // The first four samples of pairs 0 .. 3 of groups at g (Y0 Cb Y1 Cr
  // first) in 16-bit lanes, and under alpha A0 A1 of each pair: 8-bit
  // samples a 32-bit lane a pair, 16-bit samples two registers of two
  // pairs each.
  static constexpr bool kFour = Layout::Y0 == 0 && Layout::Cb == 1 && Layout::Y1 == 2 && Layout::Cr == 3 &&
                                (Layout::kStride == 4 || (Layout::A0 == 4 && Layout::A1 == 5));

  // Luma, chroma up-sampled and alpha field values of the eight pixels of
  // four pairs of groups at g (the pair after them included), in 16-bit lanes.
  // (Without coded alpha, a is left as it is: the fill.)
  void EightLanes(const Sample* g, __m128i& y, __m128i& cb, __m128i& cr, __m128i& a) const {
    using L = Layout;
    constexpr int S = L::kStride;
    __m128i c, next;  // chroma of pairs 0 .. 3 and 1 .. 4: cb, cr, cb, cr, ...
    if constexpr (kFour && sizeof(Sample) == 1) {
      __m128i v, w;  // the first four bytes of pairs 0 .. 3 and 1 .. 4
      if constexpr (S == 4) {
        v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
        w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + S));
      } else {
        // Four bytes a load, each into its own lane: the loads cost less
        // than the shifts that would part them out of wider ones.
        const auto four = [&](int at) { return colour_sse::FourBytes(g + at); };
        const __m128i q0 = four(0), q1 = four(S), q2 = four(2 * S), q3 = four(3 * S), q4 = four(4 * S);
        v = _mm_unpacklo_epi64(_mm_unpacklo_epi32(q0, q1), _mm_unpacklo_epi32(q2, q3));
        w = _mm_unpacklo_epi64(_mm_unpacklo_epi32(q1, q2), _mm_unpacklo_epi32(q3, q4));
        if constexpr (kCodedAlpha) {
          // The alpha word of each pair (bytes 4 and 5), then one lane a code.
          const __m128i a01 = _mm_unpacklo_epi16(four(4), four(4 + S));
          const __m128i a23 = _mm_unpacklo_epi16(four(4 + 2 * S), four(4 + 3 * S));
          const __m128i codes = _mm_unpacklo_epi8(_mm_unpacklo_epi32(a01, a23), _mm_setzero_si128());
          a = CodedAlphaWords<kFormat, kConv>(codes);
        }
      }
      y = _mm_and_si128(v, _mm_set1_epi16(0xFF));
      c = _mm_srli_epi16(v, 8);
      next = _mm_srli_epi16(w, 8);
    } else if constexpr (kFour) {
      // The first eight bytes of pairs k and k + 1 in one register.
      const auto two = [&](int k) {
        if constexpr (S == 4) {
          return _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + S * k));
        } else {
          const auto eight = [&](int at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(g + at)); };
          return _mm_unpacklo_epi64(eight(S * k), eight(S * (k + 1)));
        }
      };
      const __m128i v0 = two(0), v1 = two(2), w0 = two(1), w1 = two(3);
      const __m128i low = _mm_set1_epi32(0xFFFF);
      y = _mm_packs_epi32(_mm_and_si128(v0, low), _mm_and_si128(v1, low));
      c = _mm_packs_epi32(_mm_srli_epi32(v0, 16), _mm_srli_epi32(v1, 16));
      next = _mm_packs_epi32(_mm_srli_epi32(w0, 16), _mm_srli_epi32(w1, 16));
      if constexpr (kCodedAlpha) {
        // A0 A1 of each pair, one 32-bit load a pair.
        const auto four = [&](int k) { return colour_sse::FourBytes(reinterpret_cast<const uint8_t*>(g + S * k + 4)); };
        a = CodedAlphaWords<kFormat, kConv>(
            _mm_unpacklo_epi64(_mm_unpacklo_epi32(four(0), four(1)), _mm_unpacklo_epi32(four(2), four(3))));
      }
    } else {
      const auto at = [&](int pair, int pos) { return static_cast<int16_t>(g[pair * S + pos]); };
      const auto chroma = [&](int k) {
        return _mm_setr_epi16(at(k, L::Cb), at(k, L::Cr), at(k + 1, L::Cb), at(k + 1, L::Cr), at(k + 2, L::Cb),
                              at(k + 2, L::Cr), at(k + 3, L::Cb), at(k + 3, L::Cr));
      };
      y = _mm_setr_epi16(at(0, L::Y0), at(0, L::Y1), at(1, L::Y0), at(1, L::Y1), at(2, L::Y0), at(2, L::Y1),
                         at(3, L::Y0), at(3, L::Y1));
      c = chroma(0);
      next = chroma(1);
    }
    // Pixel 2k the pair's own chroma, pixel 2k + 1 the mean with the next,
    // as kUp places them in the field (every form fits 16 bits).
    constexpr resample_detail::UpForm f = resample_detail::kUpForms[static_cast<int>(kUp)];
    __m128i even = c, mean;
    if constexpr (kUp == ChromaUp::kSameWidth) {
      mean = _mm_avg_epu16(c, next);
    } else {
      even = _mm_srli_epi16(_mm_slli_epi16(c, f.evenLeft), f.evenRight);
      mean = _mm_add_epi16(_mm_add_epi16(c, next), _mm_set1_epi16(static_cast<int16_t>(f.round)));
      mean = _mm_slli_epi16(_mm_srli_epi16(mean, f.shiftRight), f.shiftLeft);
    }
    const __m128i lo = _mm_shuffle_epi32(_mm_unpacklo_epi16(even, mean), _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i hi = _mm_shuffle_epi32(_mm_unpackhi_epi16(even, mean), _MM_SHUFFLE(3, 1, 2, 0));
    cb = _mm_unpacklo_epi64(lo, hi);
    cr = _mm_unpackhi_epi64(lo, hi);
    if constexpr (kCodedAlpha && !kFour) {
      const auto code = [&](int pair, int pos) { return static_cast<int16_t>(g[pair * S + pos]); };
      a = CodedAlphaWords<kFormat, kConv>(_mm_setr_epi16(code(0, L::A0), code(0, L::A1), code(1, L::A0),
                                                         code(1, L::A1), code(2, L::A0), code(2, L::A1),
                                                         code(3, L::A0), code(3, L::A1)));
    }
  }

  // The pixels of pairs k0 .. k0 + n - 1 (an odd width's last pair holds
  // one), up-sampled, then written as runs of up to kChunkUnits pairs.
  void Write(unsigned char* row, int64_t k0, int n, const Sample* groups, int64_t units) const {
    using L = Layout;
    int32_t y[2 * kChunkUnits], cb[2 * kChunkUnits], cr[2 * kChunkUnits];
    uint32_t alpha[2 * kChunkUnits];
    for (int j0 = 0; j0 < n; j0 += kChunkUnits) {
      const int jn = std::min(n, j0 + kChunkUnits);
      int m = 0;
      const Sample* g = groups + static_cast<int64_t>(j0) * L::kStride;
      int j = j0;
      // Four pairs a step while the pair after them is in the groups.
      const int pairsWithNext = k0 + n < units ? n : n - 1;
      if constexpr (kEight) {
        __m128i va = _mm_set1_epi16(FillAlphaWord<kFormat, kConv>(fill));
        for (; j + 4 <= jn && j + 4 <= pairsWithNext; j += 4, g += 4 * L::kStride) {
          __m128i vy, vcb, vcr;
          EightLanes(g, vy, vcb, vcr, va);
          pixel.PutEight(row + 2 * kBytes * (k0 + j), vy, vcb, vcr, va);
        }
      }
      // The pixels of the arrays start at pair j1.
      const int j1 = j;
      for (; j + 4 <= jn && j + 4 <= pairsWithNext; j += 4, g += 4 * L::kStride, m += 8) {
        UpPairs(g, y + m, cb + m, cr + m);
        if constexpr (kCodedAlpha) {
          for (int i = 0; i < 4; ++i) {
            alpha[m + 2 * i] = Alpha(g + i * L::kStride, L::A0);
            alpha[m + 2 * i + 1] = Alpha(g + i * L::kStride, L::A1);
          }
        } else {
          const __m128i a = _mm_set1_epi32(static_cast<int32_t>(fill));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha + m), a);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha + m + 4), a);
        }
      }
      // The pairs left, a pair at a time (UpsamplePair; the next one is in
      // the groups when it lies in the row).
      struct Chroma {
        int32_t cb, cr;
      };
      for (; j < jn; ++j, g += L::kStride) {
        UpsamplePair<kUp>(
            Chroma{g[L::Cb], g[L::Cr]}, true, j + 1 < n || k0 + n < units,
            [&]() VOREL_INLINE { return 2 * (k0 + j) + 1 < width; },
            [&]() VOREL_INLINE { return Chroma{g[L::kStride + L::Cb], g[L::kStride + L::Cr]}; },
            [&](bool second, int32_t pcb, int32_t pcr) VOREL_INLINE {
              y[m] = g[second ? L::Y1 : L::Y0], cb[m] = pcb, cr[m] = pcr;
              alpha[m] = Alpha(g, second ? L::A1 : L::A0);
              ++m;
            });
      }
      pixel.PutRun(row + 2 * kBytes * (k0 + j1), y, cb, cr, alpha, m);
    }
  }
};

}  // namespace vorel::ycc
