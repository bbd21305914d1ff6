// Writers of the 8-bit Y'CbCr 4:2:2 decoders for every layout other than the
// native 4:2:2 ones: R'G'B' pixels, Y'CbCr 4:4:4 pixels (8-, 10-, 16-bit and
// float), 16-bit 4:2:2 pairs and "v210" groups. The per-pixel and per-pair
// stores are the shared ones of families/common/ in the video-range
// convention; this file up-samples the pairs onto them.
//
// A writer turns decoded pairs (byte groups of Canonical4, or Canonical4A when
// the coding's alpha reaches the layout) into the stored row. Interlaced and
// progressive decoders share every writer; the decoder hands over a chunk or
// the kept row together with whether the next pair follows it.
//
// The decoded codes are taken as they come (0..255, no range check); each
// conversion clamps into its field.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "core/codec.h"
#include "families/common/pairs_422.h"
#include "families/common/ycbcr_writers.h"
#include "families/ycbcr8_422/rows.h"
#include "vector/ycbcr8_422_sse.h"

namespace vorel::ycc422 {

// The per-pixel writers of the video-range convention.
template <PixelFormat F>
using RgbWriter = ycc::RgbWriter<F, ycc::kVideo>;
template <PixelFormat F>
using YccWriter = ycc::YccWriter<F, ycc::kVideo>;

// The converting writers have no vector routine of their own: their rows
// from the left are rebuilt with the SSE2 steps of the vector routines all
// the same, beside the lookups of the units after them (every processor
// these routines run on has SSE2, as the encoders assume), the steps of
// "yuvs", whose pairs are laid out as the writers' groups. The native
// layouts keep the scalar rows, their vector routines' twins.
template <class C, class L, bool kAbove>
using ConvertingRebuild =
    std::conditional_t<!kAbove && sizeof(typename C::Sample) == 1 && std::is_same_v<L, Canonical4> &&
                           (C::kSlots == 4 || C::kSlots == 6),
                       BlockRebuild<C, L, false, NativeTargetSSE<pf::kyuvs>::LeftBlock<C>>, UnitRebuild<C, L, kAbove>>;
static_assert(kFormatInfo<pf::kyuvs>.places.y == Canonical4::Y0 && kFormatInfo<pf::kyuvs>.places.cb == Canonical4::Cb &&
                  kFormatInfo<pf::kyuvs>.places.y1 == Canonical4::Y1 && kFormatInfo<pf::kyuvs>.places.cr == Canonical4::Cr,
              "the writers' groups are laid out as \"yuvs\" pairs");

// The row above a band of the converting writers' rows, kept in slot order
// (one type for every writer, so that they share their rows).
struct AboveInSlots {
  static __m128i ToSlots(__m128i v) { return v; }
};

// Target of the per-pixel layouts: pixel 2k takes pair k's chroma, pixel
// 2k + 1 the mean of pairs k and k + 1 (the last pair's own chroma at the row
// end), and exactly `width` pixels are written. Alpha is the coded one when
// the coding has it and the layout keeps it, else the alphaFill value.
template <class Pixel, bool kCodingAlpha>
struct PixelTarget {
  static constexpr PixelFormat kFormat = Pixel::kFormat;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<kFormat>;
  static constexpr bool kFormatAlpha = HasAlpha(kInfo);
  static constexpr bool kCodedAlpha = kCodingAlpha && kFormatAlpha;
  using Layout = std::conditional_t<kCodedAlpha, Canonical4A, Canonical4>;
  static constexpr bool kDirect = false;
  // Pixels dear to write (chroma filtered, converted): written beside the
  // lookups in short pieces (see PieceUnits in core/codec.h).
  static constexpr int kPieceUnits = 8;
  static constexpr int64_t kBytes = kInfo.unitBytes;
  static constexpr ChromaUp kUp = Pixel::kUp;
  static_assert(kInfo.unit == PixelUnit::kPixel);

  template <class C, class L, bool kAbove>
  using RowRebuild = ConvertingRebuild<C, L, kAbove>;

  Pixel pixel;
  int32_t width;
  uint32_t fill;
  // The field value of every coded alpha sample.
  std::array<uint32_t, kCodedAlpha ? 256 : 1> alphaField{};

  explicit PixelTarget(const RoutineCall& c)
      : pixel(c),
        width(c.width),
        fill(ycc::FillAlphaField<kFormat>(c.alphaFill)) {
    if constexpr (kCodedAlpha) {
      for (int32_t a = 0; a < 256; ++a) {
        alphaField[static_cast<size_t>(a)] = ycc::CodedAlphaField<kFormat, Pixel::kConv>(a);
      }
    }
  }

  uint32_t Alpha(const unsigned char* g, int pos) const {
    if constexpr (kCodedAlpha) {
      return alphaField[g[pos]];
    } else {
      (void)g;
      (void)pos;
      return fill;
    }
  }

  uint8_t Fill() const { return 0; }

  // Progressive rows after the first a band at a time (see RowsFromAbove in
  // core/codec.h), where the groups keep every sample of a pair (so their
  // rows hold its codes) and the destination row holds them too: rebuilt
  // over the codes, then written over in place. The row above a band is
  // kept in slot order (AboveInSlots).
  template <class C>
    requires(C::kSlots == Layout::kStride && sizeof(typename C::Sample) == 1 && C::kProgressive)
  using RowsFromAbove = sse::BandRows<PairBand<C, Layout, AboveInSlots>>;

  // The eight pixels of four pairs of groups at g, the pair after them
  // included (its chroma makes the last odd pixel's).
  static void UpPairs(const unsigned char* g, int32_t* y, int32_t* cb, int32_t* cr) {
    constexpr int S = Layout::kStride;
    static_assert(S == 4 || S == 6);
    constexpr resample_detail::UpForm f = resample_detail::kUpForms[static_cast<int>(kUp)];
    // Sample `pos` of pairs 0 .. 3 (from = 0) or 1 .. 4 (from = 1) in lanes.
    const auto lanes = [&](int from, int pos) {
      if constexpr (S == 4) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + 4 * from));
        return _mm_and_si128(_mm_srli_epi32(w, 8 * pos), _mm_set1_epi32(0xFF));
      } else {
        const unsigned char* q = g + S * from + pos;
        return _mm_setr_epi32(q[0], q[S], q[2 * S], q[3 * S]);
      }
    };
    const auto store = [](int32_t* out, __m128i even, __m128i odd) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(even, odd));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi32(even, odd));
    };
    const auto up = [&](int pos) {
      const __m128i c = lanes(0, pos), d = lanes(1, pos);
      const __m128i even = _mm_srli_epi32(_mm_slli_epi32(c, f.evenLeft), f.evenRight);
      const __m128i mean =
          _mm_slli_epi32(_mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(c, d), _mm_set1_epi32(f.round)), f.shiftRight),
                         f.shiftLeft);
      return std::pair{even, mean};
    };
    store(y, lanes(0, Layout::Y0), lanes(0, Layout::Y1));
    const auto [cbEven, cbOdd] = up(Layout::Cb);
    const auto [crEven, crOdd] = up(Layout::Cr);
    store(cb, cbEven, cbOdd);
    store(cr, crEven, crOdd);
  }

  // Writers that take eight pixels in 16-bit lanes (PutEight) are handed
  // them straight from the groups.
  static constexpr bool kEight = requires(const Pixel& p, uint8_t* q, __m128i v) { p.PutEight(q, v, v, v, v); };

  // Luma, chroma up-sampled and alpha field values of the eight pixels of
  // four pairs of groups at g (the pair after them included), in 16-bit lanes.
  // (Without coded alpha, a is left as it is: the fill.)
  void EightLanes(const unsigned char* g, __m128i& y, __m128i& cb, __m128i& cr, __m128i& a) const {
    using L = Layout;
    constexpr int S = L::kStride;
    __m128i c, next;  // chroma of pairs 0 .. 3 and 1 .. 4: cb, cr, cb, cr, ...
    constexpr bool kFour = L::Y0 == 0 && L::Cb == 1 && L::Y1 == 2 && L::Cr == 3;  // Y0 Cb Y1 Cr first
    if constexpr (kFour && (S == 4 || (S == 6 && L::A0 == 4 && L::A1 == 5))) {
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
          a = ycc::CodedAlphaWords<kFormat, Pixel::kConv>(codes);
        }
      }
      y = _mm_and_si128(v, _mm_set1_epi16(0xFF));
      c = _mm_srli_epi16(v, 8);
      next = _mm_srli_epi16(w, 8);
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
    if constexpr (kCodedAlpha && !(kFour && S == 6)) {
      const auto code = [&](int pair, int pos) { return static_cast<int16_t>(g[pair * S + pos]); };
      a = ycc::CodedAlphaWords<kFormat, Pixel::kConv>(
          _mm_setr_epi16(code(0, L::A0), code(0, L::A1), code(1, L::A0), code(1, L::A1), code(2, L::A0),
                         code(2, L::A1), code(3, L::A0), code(3, L::A1)));
    }
  }

  // The pixels of pairs k0 .. k0 + n - 1 (an odd width's last pair holds
  // one), up-sampled, then written as runs of up to kChunkUnits pairs.
  void Write(unsigned char* row, int64_t k0, int n, const unsigned char* groups, int64_t units) const {
    using L = Layout;
    int32_t y[2 * kChunkUnits], cb[2 * kChunkUnits], cr[2 * kChunkUnits];
    uint32_t alpha[2 * kChunkUnits];
    for (int j0 = 0; j0 < n; j0 += kChunkUnits) {
      const int jn = std::min(n, j0 + kChunkUnits);
      int m = 0;
      const unsigned char* g = groups + static_cast<int64_t>(j0) * L::kStride;
      int j = j0;
      // Four pairs a step while the pair after them is in the groups.
      const int pairsWithNext = k0 + n < units ? n : n - 1;
      if constexpr (kEight) {
        __m128i va = _mm_set1_epi16(ycc::FillAlphaWord<kFormat>(fill));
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
            alpha[m + 2 * i] = alphaField[g[i * L::kStride + L::A0]];
            alpha[m + 2 * i + 1] = alphaField[g[i * L::kStride + L::A1]];
          }
        } else {
          const __m128i a = _mm_set1_epi32(static_cast<int32_t>(fill));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha + m), a);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha + m + 4), a);
        }
      }
      for (; j < jn; ++j, g += L::kStride) {
        const int32_t pcb = g[L::Cb], pcr = g[L::Cr];
        y[m] = g[L::Y0], cb[m] = UpEven<kUp>(pcb), cr[m] = UpEven<kUp>(pcr), alpha[m] = Alpha(g, L::A0);
        ++m;
        if (j + 1 < n || k0 + n < units) {
          const unsigned char* next = g + L::kStride;
          y[m] = g[L::Y1], cb[m] = UpMean<kUp>(pcb, next[L::Cb]), cr[m] = UpMean<kUp>(pcr, next[L::Cr]);
          alpha[m] = Alpha(g, L::A1);
          ++m;
        } else if (2 * (k0 + j) + 1 < width) {
          y[m] = g[L::Y1], cb[m] = UpEven<kUp>(pcb), cr[m] = UpEven<kUp>(pcr), alpha[m] = Alpha(g, L::A1);
          ++m;
        }
      }
      pixel.PutRun(row + 2 * kBytes * (k0 + j1), y, cb, cr, alpha, m);
    }
  }
};

// The 4:2:2 layouts "v216", "Y216" and "v210": every pair of the row
// written from its group, the rows rebuilt as the converting writers' are.
template <class PairWriter>
struct PairsTarget : ycc::PairsTargetOf<PairWriter> {
  using ycc::PairsTargetOf<PairWriter>::PairsTargetOf;
  template <class C, class L, bool kAbove>
  using RowRebuild = ConvertingRebuild<C, L, kAbove>;
};
template <PixelFormat F>
using PairWordsTarget = PairsTarget<ycc::PairWordsWriter<F>>;
using V210Target = PairsTarget<ycc::V210Writer>;

// The writers of each layout; A: the routine's coding carries alpha.
template <bool A> using Dst32 = PixelTarget<RgbWriter<pf::k32>, A>;
template <bool A> using DstABGR = PixelTarget<RgbWriter<pf::kABGR>, A>;
template <bool A> using DstRGBA = PixelTarget<RgbWriter<pf::kRGBA>, A>;
template <bool A> using DstBGRA = PixelTarget<RgbWriter<pf::kBGRA>, A>;
template <bool A> using Dst24 = PixelTarget<RgbWriter<pf::k24>, A>;
template <bool A> using Dst24BG = PixelTarget<RgbWriter<pf::k24BG>, A>;
template <bool A> using DstVRGB = PixelTarget<RgbWriter<pf::kVRGB>, A>;
template <bool A> using Dstb64a = PixelTarget<RgbWriter<pf::kb64a>, A>;
template <bool A> using DstL64A = PixelTarget<RgbWriter<pf::kL64A>, A>;
template <bool A> using DstA46L = PixelTarget<RgbWriter<pf::kA46L>, A>;
template <bool A> using DstF10k = PixelTarget<RgbWriter<pf::kF10k>, A>;
template <bool A> using DstS10k = PixelTarget<RgbWriter<pf::kS10k>, A>;
template <bool A> using DstF210 = PixelTarget<RgbWriter<pf::kF210>, A>;
template <bool A> using DstS210 = PixelTarget<RgbWriter<pf::kS210>, A>;
template <bool A> using Dstr4fl = PixelTarget<YccWriter<pf::kr4fl>, A>;
template <bool A> using DstV416 = PixelTarget<YccWriter<pf::kV416>, A>;
template <bool A> using Dstv410 = PixelTarget<YccWriter<pf::kv410>, A>;
template <bool A> using Dstv408 = PixelTarget<YccWriter<pf::kv408>, A>;
template <bool A> using DstVUYA = PixelTarget<YccWriter<pf::kVUYA>, A>;
template <bool A> using Dstr408 = PixelTarget<YccWriter<pf::kr408>, A>;
using Dstv216 = PairWordsTarget<pf::kv216>;
using DstY216 = PairWordsTarget<pf::kY216>;
using Dstv210 = V210Target;

}  // namespace vorel::ycc422
