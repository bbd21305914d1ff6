// Pixel readers of the Y'CbCr encoders: each converts one stored pixel of a
// layout into the samples of a coding convention (Convention: 8 bits on the
// 219 scale, or 10 bits on the 876 scale), from the catalogue's places and
// the core's conversions. The families put the samples into their units (a
// pixel, or a pair after chroma filtering).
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

// Full-range alpha of P bits onto the video scale of a convention's samples.
template <int P, Convention kConv>
constexpr int32_t AlphaFullToVideo(int32_t a) {
  if constexpr (kConv.bits == 8) {
    static_assert(P == 8 || P == 9);
    return P == 8 ? pix::AlphaFull8ToVideo8(a) : pix::AlphaFull9ToVideo8(a);
  } else {
    static_assert(kConv.bits == 10 && (P == 8 || P == 12));
    return P == 8 ? pix::AlphaFull8ToVideo10(a) : pix::AlphaFull12ToVideo10(a);
  }
}

// R'G'B' layouts: R', G', B' (and A) at the given positions, converted on the
// convention's scale at the layout's working precision with its codings: for
// the 8-bit codings 8 bits, 9 for the 16-bit and the full-range 10-bit
// layouts; for the 10-bit codings 8, 10 for the full-range 10-bit layouts and
// 12 for the 16-bit ones; and the video scales of "VRGB" (8 bits) and
// "S10k"/"S210" (10 bits). Alpha goes onto the video scale, or for
// full-range alpha codings is taken as its top bits.
template <PixelFormat F, Convention kConv = kVideo>
struct RgbPixel {
  using Fields = pix::Fields<F>;
  using Sample = SampleOf<kConv>;
  static constexpr int kR = Fields::kAt.r, kG = Fields::kAt.g, kB = Fields::kAt.b, kA = Fields::kAt.a;
  static constexpr int kFieldBits = Fields::kInfo.codeBits;
  static constexpr PixelFormat kFormat = F;
  static constexpr Convention kConvention = kConv;
  static constexpr ChromaDown kFilter = ChromaDown::kSameWidth;
  static constexpr int kP =
      WorkingPrecision(Fields::kInfo, kConv.bits > 8 ? CodingKind::kYCbCr10 : CodingKind::kYCbCr8);
  static constexpr bool kVideo = Fields::kInfo.range == SampleRange::kVideo;
  static_assert(Fields::kInfo.model == ColourModel::kRGB);
  static_assert(kVideo ? (kP == 8 || kP == 10)
                       : (kConv.bits == 8 ? (kP == 8 || kP == 9) : (kP == 8 || kP == 10 || kP == 12)));
  static_assert(!kConv.fullAlpha || kConv.bits == 8, "full-range alpha codings are 8-bit");

  CoefficientSet k;
  explicit RgbPixel(const RoutineCall& c) : k(SelectCoefficients(c.ycbcrMatrix, kConv.scale)) {}

  static int32_t Level(const uint8_t* p, int pos) { return pix::FromField(Fields::Load(p, pos), kFieldBits, kP); }

  template <bool kAlpha>
  PixelSamples At(const uint8_t* p) const {
    const int32_t r = Level(p, kR), g = Level(p, kG), b = Level(p, kB);
    YCbCr v;
    if constexpr (!kVideo) {
      v = RgbToYCbCr<kP, kConv.scale, kConv.luma>(r, g, b, k);
    } else if constexpr (kP == 8) {
      v = VideoRgbToYCbCr<VideoRgb::kVrgb, kConv.scale, kConv.luma>(r, g, b, k);
    } else {
      v = VideoRgbToYCbCr<VideoRgb::kS10k, kConv.scale, kConv.luma>(r, g, b, k);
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
      return pix::FromField(Fields::Load(p, kA), kFieldBits, kConv.bits);
    } else {
      // Full-range alpha at the working precision onto the video scale.
      return AlphaFullToVideo<kP, kConv>(Level(p, kA));
    }
  }

  // The alpha of `count` pixels from p on, as Alpha gives it, clamped to the
  // samples' range: four at a time with SSE2 for 8-bit fields in 4-byte
  // pixels.
  static void AlphaRun(const uint8_t* p, int count, Sample* a) {
    constexpr int kUnit = Fields::kInfo.unitBytes;
    int i = 0;
    if constexpr (kP == 8 && kFieldBits == 8 && !Fields::kPacked && kUnit == 4) {
      const __m128i byte = _mm_set1_epi32(0xFF);
      for (; i + 4 <= count; i += 4) {
        __m128i v = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * kUnit)), 8 * kA),
                                  byte);
        if constexpr (!kConv.fullAlpha) {
          // AlphaFull8ToVideo8 or AlphaFull8ToVideo10: (a R + 126) / 255 + black.
          constexpr int32_t kRange = 219 << (kConv.bits - 8), kBlack = 16 << (kConv.bits - 8);
          static_assert(AlphaFullToVideo<8, kConv>(255) == kBlack + kRange && AlphaFullToVideo<8, kConv>(0) == kBlack);
          static_assert(AlphaFullToVideo<8, kConv>(128) == (128 * kRange + 126) / 255 + kBlack);
          const __m128i n =
              _mm_madd_epi16(_mm_or_si128(v, _mm_set1_epi32(1 << 16)), _mm_set1_epi32(kRange | (126 << 16)));
          v = _mm_add_epi32(colour_sse::DivideNonNegativeLanes(n, colour_sse::Reciprocal36(255)),
                            _mm_set1_epi32(kBlack));
        }
        const __m128i w = _mm_packs_epi32(v, v);
        if constexpr (sizeof(Sample) == 1) {
          const int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(w, w));
          std::memcpy(a + i, &four, 4);
        } else {
          _mm_storel_epi64(reinterpret_cast<__m128i*>(a + i), w);  // within 0 .. 2^bits - 1 already
        }
      }
    }
    for (; i < count; ++i) a[i] = SampleAt<kConv>(Alpha(p + i * kUnit));
  }

  // Runs of 8-bit full-range pixels convert eight at a time: Run gives the
  // y, cb and cr of `count` pixels from p on, as At does one by one.
  static constexpr bool kRuns = !kVideo && kP == 8 && kFieldBits == 8 && !Fields::kPacked;
  void Run(const uint8_t* p, int count, int32_t* y, int32_t* cb, int32_t* cr) const {
    static_assert(kRuns);
    RgbRunToYCbCr<8, kConv.scale, kConv.luma, Fields::kInfo.unitBytes, kR, kG, kB>(p, count, k, y, cb, cr);
  }
};

// A pixel reader that converts runs of pixels (Run, AlphaRun).
template <class Pixel>
concept ReadsRuns = requires { requires Pixel::kRuns; };

// Y'CbCr 4:4:4 layouts: luma and alpha taken to the convention's bits (the
// low bits dropped, or zero bits appended) and to its ranges; chroma taken to
// kChromaBits (the convention's bits, or 10 for an 8-bit family that filters
// the chroma of the wide layouts "v410", "V416" and rounds once when it
// reduces it to 8).
template <PixelFormat F, Convention kConv = kVideo, int kChromaBits = kConv.bits>
struct YccPixel {
  using Fields = pix::Fields<F>;
  static constexpr int kY = Fields::kAt.y, kCb = Fields::kAt.cb, kCr = Fields::kAt.cr, kA = Fields::kAt.a;
  static constexpr int kFieldBits = Fields::kInfo.codeBits;
  static constexpr PixelFormat kFormat = F;
  static constexpr Convention kConvention = kConv;
  static constexpr ChromaDown kFilter =
      kChromaBits > kConv.bits ? ChromaDown::kNarrowEncoder : ChromaDown::kSameWidth;
  static constexpr bool kZeroBasedLayout = Fields::kInfo.range == SampleRange::kZeroBasedLuma;
  static constexpr bool kFullAlphaLayout = Fields::kInfo.alpha == AlphaKind::kFull8;
  static_assert(Fields::kInfo.model == ColourModel::kYCbCr && Fields::kInfo.chroma == ChromaSampling::k444);
  static_assert(kChromaBits == kConv.bits || (kConv.bits == 8 && kChromaBits == 10 && kFieldBits > 8));

  explicit YccPixel(const RoutineCall&) {}

  template <bool kAlpha>
  PixelSamples At(const uint8_t* p) const {
    int32_t y = pix::FromField(Fields::Load(p, kY), kFieldBits, kConv.bits);
    if constexpr (kZeroBasedLayout && kConv.luma == Luma::kVideo) y = pix::ZeroBasedToVideoLuma(y, kConv.bits);
    if constexpr (!kZeroBasedLayout && kConv.luma == Luma::kZeroBased) y = pix::VideoToZeroBasedLuma(y, kConv.bits);
    const int32_t cb = pix::FromField(Fields::Load(p, kCb), kFieldBits, kChromaBits);
    const int32_t cr = pix::FromField(Fields::Load(p, kCr), kFieldBits, kChromaBits);
    int32_t a = 0;
    if constexpr (kAlpha) {
      static_assert(kA >= 0, "the layout has no alpha");
      // Alpha at the convention's bits, or where the layout's range and the
      // coding's differ, its 8-bit level onto the other range.
      if constexpr (kFullAlphaLayout && !kConv.fullAlpha) {
        a = AlphaFullToVideo<8, kConv>(pix::FromField(Fields::Load(p, kA), kFieldBits, 8));
      } else if constexpr (!kFullAlphaLayout && kConv.fullAlpha) {
        static_assert(kConv.bits == 8, "full-range alpha codings are 8-bit");
        a = pix::AlphaVideo8ToFull8(pix::FromField(Fields::Load(p, kA), kFieldBits, 8));
      } else {
        a = pix::FromField(Fields::Load(p, kA), kFieldBits, kConv.bits);
      }
    }
    return {y, cb, cr, a};
  }
};

// "r4fl": A, Y', Cb, Cr floats, scaled to the convention's codes, truncated
// and clamped as its float coding says.
template <Convention kConv = kVideo>
struct FloatPixel {
  static constexpr PixelFormat kFormat = pf::kr4fl;
  static constexpr Convention kConvention = kConv;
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
