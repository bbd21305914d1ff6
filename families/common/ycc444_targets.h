// Writers of the Y'CbCr 4:4:4 decoders at either precision: one per kind of
// layout, shared by the interlaced and progressive decoders of every sample
// convention.
//
// - NativeTarget: "v408" and "VUYA" from the 8-bit video-range codings,
//   "r408" from the 8-bit zero-based ones. The samples are the layout's
//   own, so the decoder rebuilds them in the destination row itself (or
//   copies the kept row), with the alpha fill where the coding has no
//   alpha.
// - PixelTarget: every other per-pixel layout (R'G'B', Y'CbCr 4:4:4 of the
//   other convention or wider fields, floats) through the shared per-pixel
//   writers.
// - DownsampledTarget: the 4:2:2 layouts, through the 4:2:2 writer the
//   4:4:4 codings share (families/common/downsampled_target.h).
//
// The decoded codes are taken as they come (0..255, or 0..1023 at 10 bits;
// no range check); each conversion clamps into its field.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/codec.h"
#include "core/colour_sse.h"
#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "families/common/downsampled_target.h"
#include "families/common/pairs_422.h"
#include "families/common/ycbcr_writers.h"
#include "families/common/ycc444_chains.h"
#include "families/common/ycc444_rows.h"

namespace vorel::ycc444 {

// A layout that holds the coding's samples as they are: the groups are the
// destination pixels.
template <PixelFormat F, bool kCodingAlpha>
struct NativeTarget {
  static constexpr PixelFormat kFormat = F;
  static constexpr SamplePlaces kAt = kFormatInfo<F>.places;
  using Layout = PixelLayout<kAt.y, kAt.cb, kAt.cr, kCodingAlpha ? kAt.a : -1, kCodingAlpha ? -1 : kAt.a>;
  static constexpr bool kDirect = true;
  static_assert(kFormatInfo<F>.unit == PixelUnit::kPixel && kFormatInfo<F>.unitBytes == 4 && kAt.a >= 0);

  uint8_t fill;
  explicit NativeTarget(const RoutineCall& c) : fill(static_cast<uint8_t>(ycc::FillAlphaField<F>(c.alphaFill))) {}
  uint8_t Fill() const { return fill; }
  void Write(unsigned char* row, int64_t k0, int n, const unsigned char* groups, int64_t) const {
    std::memcpy(row + 4 * k0, groups, 4 * static_cast<size_t>(n));
  }
};

// The converting writers have no vector routine of their own: their rows
// are rebuilt with the SSE2 steps of the vector routines all the same
// (PixelRebuild), beside the lookups of the units after them (every
// processor these routines run on has SSE2, as the encoders assume). The
// layouts with vector routines keep the scalar rows, their twins
// (NoRebuild: the scalar UnitRebuild).
struct NoRebuild {};

// A per-pixel layout written through Writer (core conversions at the
// catalogue's places), from the samples of the writer's convention: bytes
// for the 8-bit codings, 16-bit samples for the 10-bit ones ("v410" and
// "v408" from those the scalar twins of vector routines). Alpha is the coded
// one when the coding has it and the layout keeps it, else the alphaFill
// value.
template <class Writer, bool kCodingAlpha>
struct PixelTarget : std::conditional_t<Writer::kConv.bits <= 8 || (Writer::kFormat != pf::kv410 &&
                                                                     Writer::kFormat != pf::kv408),
                                        PixelRebuild, NoRebuild> {
  static constexpr PixelFormat kFormat = Writer::kFormat;
  static constexpr ycc::Convention kConv = Writer::kConv;
  using Sample = ycc::SampleOf<kConv>;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<kFormat>;
  static constexpr bool kCodedAlpha = kCodingAlpha && HasAlpha(kInfo);
  using Layout = CanonicalPixel<kCodedAlpha>;
  static constexpr bool kDirect = false;
  static constexpr int64_t kBytes = kInfo.unitBytes;
  static constexpr ChromaUp kUp = Writer::kUp;
  static_assert(kInfo.unit == PixelUnit::kPixel);

  Writer writer;
  uint32_t fill;

  explicit PixelTarget(const RoutineCall& c) : writer(c), fill(ycc::FillAlphaField<kFormat, kConv>(c.alphaFill)) {}
  Sample Fill() const { return 0; }

  // Writers that take eight pixels in 16-bit lanes (PutEight) are handed
  // them straight from the groups.
  static constexpr bool kEight = requires(const Writer& w, uint8_t* q, __m128i v) { w.PutEight(q, v, v, v, v); };
  // "v410" from 10-bit samples takes its words from the groups themselves,
  // four pixels a store: Y' and Cb, side by side in a group, weighed by
  // their places in the word in one multiply-add (each weight a power of
  // two that a 16-bit lane holds), Cr beside them by its place less 16 (the
  // fourth sample by 0), then shifted up into place.
  static constexpr SamplePlaces kAt = kInfo.places;
  static constexpr bool kWordGroups =
      kFormat == pf::kv410 && sizeof(Sample) == 2 && kConv.bits == 10 && kUp == ChromaUp::kSameWidth &&
      !kCodedAlpha && Layout::kStride == 4 && Layout::Y / 2 == 0 && Layout::Cb / 2 == 0 && Layout::Cr / 2 == 1 &&
      kAt.y <= 14 && kAt.cb <= 14 && kAt.cr >= 16 && kAt.cr - 16 <= 14 && kInfo.byteOrder == ByteOrder::kLittle;

  uint32_t Alpha(const Sample* g) const {
    if constexpr (kCodedAlpha) {
      return ycc::CodedAlphaField<kFormat, kConv>(g[Layout::A]);
    } else {
      (void)g;
      return fill;
    }
  }

  // The samples of the eight groups at g in 16-bit lanes, by their place in
  // the group: from bytes each place picked out of two loads, from 16-bit
  // samples four loads of two groups each transposed.
  struct EightLanes {
    __m128i y, cb, cr, a;
  };
  static EightLanes Lanes(const Sample* g) {
    using L = Layout;
    static_assert(L::kStride == 4);
    const auto load = [&](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + at)); };
    if constexpr (sizeof(Sample) == 1) {
      const __m128i v0 = load(0), v1 = load(16);
      const auto place = [&](int pos) { return pos >= 0 ? colour_sse::BytesOfLanes(v0, v1, pos) : __m128i{}; };
      return {place(L::Y), place(L::Cb), place(L::Cr), place(L::A)};
    } else {
      const __m128i r0 = load(0), r1 = load(8), r2 = load(16), r3 = load(24);
      const __m128i t0 = _mm_unpacklo_epi16(r0, r1), t1 = _mm_unpackhi_epi16(r0, r1);
      const __m128i t2 = _mm_unpacklo_epi16(r2, r3), t3 = _mm_unpackhi_epi16(r2, r3);
      const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
      const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
      const __m128i at[4] = {_mm_unpacklo_epi64(u0, u2), _mm_unpackhi_epi64(u0, u2), _mm_unpacklo_epi64(u1, u3),
                             _mm_unpackhi_epi64(u1, u3)};
      const auto place = [&](int pos) { return pos >= 0 ? at[pos] : __m128i{}; };
      return {place(L::Y), place(L::Cb), place(L::Cr), place(L::A)};
    }
  }

  // Runs of up to kChunkUnits pixels.
  void Write(unsigned char* row, int64_t k0, int n, const Sample* groups, int64_t) const {
    using L = Layout;
    int32_t y[kChunkUnits], cb[kChunkUnits], cr[kChunkUnits];
    uint32_t alpha[kChunkUnits];
    for (int j0 = 0; j0 < n; j0 += kChunkUnits) {
      const int m = std::min(kChunkUnits, n - j0);
      int j = 0;
      if constexpr (kWordGroups) {
        constexpr auto w = [](int pos) -> int16_t {
          return static_cast<int16_t>(pos % 4 == L::Y    ? 1 << kAt.y
                                      : pos % 4 == L::Cb ? 1 << kAt.cb
                                      : pos % 4 == L::Cr ? 1 << (kAt.cr - 16)
                                                         : 0);
        };
        const __m128i weights = _mm_setr_epi16(w(0), w(1), w(2), w(3), w(4), w(5), w(6), w(7));
        const auto words = [&](const Sample* at) VOREL_INLINE {
          return _mm_castsi128_ps(_mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), weights));
        };
        for (; j + 4 <= m; j += 4, groups += 4 * L::kStride) {
          const __m128 a = words(groups), b = words(groups + 2 * L::kStride);  // two pixels' low and high parts each
          const __m128i low = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
          const __m128i high = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
          writer.stores.Put(row + kBytes * (k0 + j0 + j), _mm_or_si128(low, _mm_slli_epi32(high, 16)));
        }
      } else if constexpr (kEight) {
        constexpr resample_detail::UpForm f = resample_detail::kUpForms[static_cast<int>(kUp)];
        const auto up = [&](__m128i c) { return _mm_srli_epi16(_mm_slli_epi16(c, f.evenLeft), f.evenRight); };
        __m128i va = _mm_set1_epi16(ycc::FillAlphaWord<kFormat, kConv>(fill));
        for (; j + 8 <= m; j += 8, groups += 8 * L::kStride) {
          const EightLanes v = Lanes(groups);
          if constexpr (kCodedAlpha) va = ycc::CodedAlphaWords<kFormat, kConv>(v.a);
          writer.PutEight(row + kBytes * (k0 + j0 + j), v.y, up(v.cb), up(v.cr), va);
        }
      }
      const int j1 = j;
      for (; j < m; ++j, groups += L::kStride) {
        alpha[j - j1] = Alpha(groups);
        y[j - j1] = groups[L::Y], cb[j - j1] = UpEven<kUp>(groups[L::Cb]), cr[j - j1] = UpEven<kUp>(groups[L::Cr]);
      }
      writer.PutRun(row + kBytes * (k0 + j0 + j1), y, cb, cr, alpha, m - j1);
    }
  }
};

// The writers of each layout; A: the routine's coding carries alpha; S: its
// sample convention (VideoSamples or ZeroBasedSamples, or the 10-bit
// family's Video10Samples).
template <class S, PixelFormat F, bool A>
using RgbTarget = PixelTarget<ycc::RgbWriter<F, S::kSamples>, A>;
template <class S, PixelFormat F, bool A>
using YccTarget = PixelTarget<ycc::YccWriter<F, S::kSamples>, A>;
// The 4:2:2 layouts pair by pair through PairWriter (the layouts of bytes
// have vector routines, DownsampledTargetSSE).
template <class PairWriter>
using PairRebuild =
    std::conditional_t<std::is_same_v<PairWriter, ycc::PairBytesWriter<PairWriter::kFormat>>, NoRebuild, PixelRebuild>;
template <class S, class PairWriter>
using PairTarget = ycc::DownsampledTarget<PairWriter, S::kSamples, CanonicalPixel<false>, PairRebuild<PairWriter>>;

template <class S, bool A> using Dst32 = RgbTarget<S, pf::k32, A>;
template <class S, bool A> using DstABGR = RgbTarget<S, pf::kABGR, A>;
template <class S, bool A> using DstRGBA = RgbTarget<S, pf::kRGBA, A>;
template <class S, bool A> using DstBGRA = RgbTarget<S, pf::kBGRA, A>;
template <class S, bool A> using Dst24 = RgbTarget<S, pf::k24, A>;
template <class S, bool A> using Dst24BG = RgbTarget<S, pf::k24BG, A>;
template <class S, bool A> using DstVRGB = RgbTarget<S, pf::kVRGB, A>;
template <class S, bool A> using Dstb64a = RgbTarget<S, pf::kb64a, A>;
template <class S, bool A> using DstL64A = RgbTarget<S, pf::kL64A, A>;
template <class S, bool A> using DstA46L = RgbTarget<S, pf::kA46L, A>;
template <class S, bool A> using DstF10k = RgbTarget<S, pf::kF10k, A>;
template <class S, bool A> using DstS10k = RgbTarget<S, pf::kS10k, A>;
template <class S, bool A> using DstF210 = RgbTarget<S, pf::kF210, A>;
template <class S, bool A> using DstS210 = RgbTarget<S, pf::kS210, A>;
template <class S, bool A> using Dstr4fl = YccTarget<S, pf::kr4fl, A>;
template <class S, bool A> using DstV416 = YccTarget<S, pf::kV416, A>;
template <class S, bool A> using Dstv410 = YccTarget<S, pf::kv410, A>;
// "v408" and "VUYA" hold the 8-bit video-range samples, "r408" the 8-bit
// zero-based ones; the 10-bit samples reach them through the writers.
template <class S, PixelFormat F, bool A>
using Ycc8Target = std::conditional_t<S::kSamples.bits == 8 && S::kSamples.luma == (F == pf::kr408 ? Luma::kZeroBased
                                                                                                   : Luma::kVideo),
                                      NativeTarget<F, A>, YccTarget<S, F, A>>;
template <class S, bool A> using Dstv408 = Ycc8Target<S, pf::kv408, A>;
template <class S, bool A> using DstVUYA = Ycc8Target<S, pf::kVUYA, A>;
template <class S, bool A> using Dstr408 = Ycc8Target<S, pf::kr408, A>;
template <class S> using Dstv216 = PairTarget<S, ycc::PairWordsWriter<pf::kv216>>;
template <class S> using DstY216 = PairTarget<S, ycc::PairWordsWriter<pf::kY216>>;
template <class S> using Dstv210 = PairTarget<S, ycc::V210Writer>;
template <class S> using Dst2vuy = PairTarget<S, ycc::PairBytesWriter<pf::k2vuy>>;
template <class S> using DstYuvs = PairTarget<S, ycc::PairBytesWriter<pf::kyuvs>>;
template <class S> using DstUYVY = PairTarget<S, ycc::PairBytesWriter<pf::kUYVY>>;

}  // namespace vorel::ycc444
