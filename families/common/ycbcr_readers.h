// Pixel readers of the 8-bit Y'CbCr encoders: each converts one stored pixel
// of a layout into the samples of a coding convention (Convention), from the
// catalogue's places and the core's conversions. The families put the
// samples into their units (a pixel, or a pair after chroma filtering).
//
// Every reader is a function of the one pixel it reads, so a row read again
// gives the very samples it gave before.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/colour.h"
#include "core/colour_sse.h"
#include "core/float_samples.h"
#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "core/routine.h"
#include "families/common/ycbcr_convention.h"

namespace vorel::ycc {

// R'G'B' layouts: R', G', B' (and A) at the given positions, converted on the
// 219 scale at the layout's working precision with the 8-bit Y'CbCr codings:
// 8 bits, 9 for the 16-bit and the full-range 10-bit layouts, and the video
// scales of "VRGB" (8 bits) and "S10k"/"S210" (10 bits). Alpha goes onto the
// video scale, or for full-range alpha codings is taken as its top 8 bits.
template <PixelFormat F, Convention kConv = kVideo>
struct RgbPixel {
  using Fields = pix::Fields<F>;
  static constexpr int kR = Fields::kAt.r, kG = Fields::kAt.g, kB = Fields::kAt.b, kA = Fields::kAt.a;
  static constexpr int kFieldBits = Fields::kInfo.codeBits;
  static constexpr PixelFormat kFormat = F;
  static constexpr ChromaDown kFilter = ChromaDown::kSameWidth;
  static constexpr int kP = WorkingPrecision(Fields::kInfo, CodingKind::kYCbCr8);
  static constexpr bool kVideo = Fields::kInfo.range == SampleRange::kVideo;
  static_assert(Fields::kInfo.model == ColourModel::kRGB);
  static_assert(kVideo ? (kP == 8 || kP == 10) : (kP == 8 || kP == 9));

  CoefficientSet k;
  explicit RgbPixel(const RoutineCall& c) : k(SelectCoefficients(c.ycbcrMatrix, 219)) {}

  static int32_t Level(const uint8_t* p, int pos) { return pix::FromField(Fields::Load(p, pos), kFieldBits, kP); }

  template <bool kAlpha>
  PixelSamples At(const uint8_t* p) const {
    const int32_t r = Level(p, kR), g = Level(p, kG), b = Level(p, kB);
    YCbCr v;
    if constexpr (!kVideo) {
      v = RgbToYCbCr<kP, 219, kConv.luma>(r, g, b, k);
    } else if constexpr (kP == 8) {
      v = VideoRgbToYCbCr<VideoRgb::kVrgb, 219, kConv.luma>(r, g, b, k);
    } else {
      v = VideoRgbToYCbCr<VideoRgb::kS10k, 219, kConv.luma>(r, g, b, k);
    }
    if constexpr (kAlpha) {
      return {v.y, v.cb, v.cr, Alpha(p)};
    } else {
      return {v.y, v.cb, v.cr, 0};
    }
  }

  static int32_t Alpha(const uint8_t* p) {
    static_assert(kA >= 0, "the layout has no alpha");
    if constexpr (kConv.fullAlpha) {
      return pix::FromField(Fields::Load(p, kA), kFieldBits, 8);
    } else {
      // Full-range alpha at 8 or 9 bits onto the video scale 16..235.
      const int32_t level = Level(p, kA);
      return kP == 8 ? pix::AlphaFull8ToVideo8(level) : pix::AlphaFull9ToVideo8(level);
    }
  }

  // The alpha of `count` pixels from p on, as Alpha gives it, clamped to 8
  // bits: four at a time with SSE2 for 8-bit fields in 4-byte pixels.
  static void AlphaRun(const uint8_t* p, int count, uint8_t* a) {
    constexpr int kUnit = Fields::kInfo.unitBytes;
    int i = 0;
    if constexpr (kP == 8 && kFieldBits == 8 && !Fields::kPacked && kUnit == 4) {
      const __m128i byte = _mm_set1_epi32(0xFF);
      for (; i + 4 <= count; i += 4) {
        __m128i v = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * kUnit)), 8 * kA),
                                  byte);
        if constexpr (!kConv.fullAlpha) {
          // AlphaFull8ToVideo8: (a 219 + 126) / 255 + 16.
          static_assert(pix::AlphaFull8ToVideo8(255) == 235 && pix::AlphaFull8ToVideo8(0) == 16);
          const __m128i n = _mm_madd_epi16(_mm_or_si128(v, _mm_set1_epi32(1 << 16)), _mm_set1_epi32(219 | (126 << 16)));
          v = _mm_add_epi32(colour_sse::DivideNonNegativeLanes(n, colour_sse::Reciprocal36(255)), _mm_set1_epi32(16));
        }
        const __m128i w = _mm_packs_epi32(v, v);
        const int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(w, w));
        std::memcpy(a + i, &four, 4);
      }
    }
    for (; i < count; ++i) a[i] = Sample8(Alpha(p + i * kUnit));
  }

  // Runs of 8-bit full-range pixels convert four at a time: Run gives the
  // y, cb and cr of `count` pixels from p on, as At does one by one.
  static constexpr bool kRuns = !kVideo && kP == 8 && kFieldBits == 8 && !Fields::kPacked;
  void Run(const uint8_t* p, int count, int32_t* y, int32_t* cb, int32_t* cr) const {
    static_assert(kRuns);
    RgbRunToYCbCr<8, 219, kConv.luma, Fields::kInfo.unitBytes, kR, kG, kB>(p, count, k, y, cb, cr);
  }
};

// A pixel reader that converts runs of pixels (Run, AlphaRun).
template <class Pixel>
concept ReadsRuns = requires { requires Pixel::kRuns; };

// Y'CbCr 4:4:4 layouts: luma and alpha reduced to 8 bits and taken to the
// convention's ranges; chroma reduced to kChromaBits (8, or 10 for a family
// that filters the chroma of the wide layouts "v410", "V416" and rounds once
// when it reduces it to 8).
template <PixelFormat F, Convention kConv = kVideo, int kChromaBits = 8>
struct YccPixel {
  using Fields = pix::Fields<F>;
  static constexpr int kY = Fields::kAt.y, kCb = Fields::kAt.cb, kCr = Fields::kAt.cr, kA = Fields::kAt.a;
  static constexpr int kFieldBits = Fields::kInfo.codeBits;
  static constexpr PixelFormat kFormat = F;
  static constexpr ChromaDown kFilter = kChromaBits > 8 ? ChromaDown::kNarrowEncoder : ChromaDown::kSameWidth;
  static constexpr bool kZeroBasedLayout = Fields::kInfo.range == SampleRange::kZeroBasedLuma;
  static constexpr bool kFullAlphaLayout = Fields::kInfo.alpha == AlphaKind::kFull8;
  static_assert(Fields::kInfo.model == ColourModel::kYCbCr && Fields::kInfo.chroma == ChromaSampling::k444);
  static_assert(kChromaBits == 8 || (kChromaBits == 10 && kFieldBits > 8));

  explicit YccPixel(const RoutineCall&) {}

  template <bool kAlpha>
  PixelSamples At(const uint8_t* p) const {
    int32_t y = pix::FromField(Fields::Load(p, kY), kFieldBits, 8);
    if constexpr (kZeroBasedLayout && kConv.luma == Luma::kVideo) y = pix::ZeroBasedToVideoLuma8(y);
    if constexpr (!kZeroBasedLayout && kConv.luma == Luma::kZeroBased) y = pix::VideoToZeroBasedLuma(y, 8);
    const int32_t cb = pix::FromField(Fields::Load(p, kCb), kFieldBits, kChromaBits);
    const int32_t cr = pix::FromField(Fields::Load(p, kCr), kFieldBits, kChromaBits);
    int32_t a = 0;
    if constexpr (kAlpha) {
      static_assert(kA >= 0, "the layout has no alpha");
      // Alpha as its top 8 bits, then onto the other range where the
      // layout's and the coding's differ.
      a = pix::FromField(Fields::Load(p, kA), kFieldBits, 8);
      if constexpr (kFullAlphaLayout && !kConv.fullAlpha) a = pix::AlphaFull8ToVideo8(a);
      if constexpr (!kFullAlphaLayout && kConv.fullAlpha) a = pix::AlphaVideo8ToFull8(a);
    }
    return {y, cb, cr, a};
  }
};

// "r4fl": A, Y', Cb, Cr floats, scaled to 8-bit codes, truncated and clamped
// as the convention's float coding says.
template <Convention kConv = kVideo>
struct FloatPixel {
  static constexpr PixelFormat kFormat = pf::kr4fl;
  static constexpr ChromaDown kFilter = ChromaDown::kSameWidth;
  static constexpr FloatCoding kCoding = kConv.floats;
  explicit FloatPixel(const RoutineCall&) {}

  using Fields = pix::Fields<kFormat>;
  static float Value(const uint8_t* p, int place) { return std::bit_cast<float>(Fields::Load(p, place)); }

  template <bool kAlpha>
  PixelSamples At(const uint8_t* p) const {
    constexpr SamplePlaces at = Fields::kAt;
    return {FloatToLuma<kCoding>(Value(p, at.y)), FloatToChroma<kCoding>(Value(p, at.cb)),
            FloatToChroma<kCoding>(Value(p, at.cr)), kAlpha ? FloatToAlpha<kCoding>(Value(p, at.a)) : 0};
  }
};

}  // namespace vorel::ycc
