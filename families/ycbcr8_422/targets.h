// Writers of the 8-bit Y'CbCr 4:2:2 decoders for every layout other than the
// native 4:2:2 ones: R'G'B' pixels, Y'CbCr 4:4:4 pixels (8-, 10-, 16-bit and
// float), 16-bit 4:2:2 pairs and "v210" groups.
//
// A writer turns decoded pairs (byte groups of Canonical4, or Canonical6 when
// the coding's alpha reaches the layout) into the stored row. Interlaced and
// progressive decoders share every writer; the decoder hands over a chunk or
// the kept row together with whether the next pair follows it.
//
// The decoded codes are taken as they come (0..255, no range check); each
// conversion clamps into its field.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "core/colour.h"
#include "core/float_samples.h"
#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "core/codec.h"
#include "families/ycbcr8_422/rows.h"

namespace vorel::ycc422 {

namespace targets_detail {

// The coding's video-scale alpha A in the layout's alpha field.
template <PixelFormat F>
inline uint32_t CodedAlphaField(int32_t a) {
  constexpr const PixelFormatInfo& I = kFormatInfo<F>;
  if constexpr (I.alpha == AlphaKind::kFull8) {
    return static_cast<uint32_t>(pix::AlphaVideo8ToFull8(a));
  } else if constexpr (I.alpha == AlphaKind::kFull16) {
    static_assert(WorkingPrecision(I, CodingKind::kYCbCr8) == 9, "16-bit alpha works at 9 bits");
    return static_cast<uint32_t>(pix::AlphaVideo8ToFull9(a)) << 7;
  } else if constexpr (I.alpha == AlphaKind::kVideo8) {
    return static_cast<uint32_t>(a);
  } else if constexpr (I.alpha == AlphaKind::kVideo16) {
    return static_cast<uint32_t>(a) << 8;
  } else if constexpr (I.alpha == AlphaKind::kFloat) {
    return std::bit_cast<uint32_t>(AlphaToFloat<FloatCoding::kYCbCr8v>(a));
  } else {
    return 0;
  }
}

}  // namespace targets_detail

// Pixel writers: kFormat, the chroma up-sampling variant kUp, a constructor
// taking the call, and Put(p, y, cb, cr, alpha) storing one pixel from its
// luma code, its chroma as kUp placed it and its alpha field value.

// R'G'B' pixel. The class comes from the catalogue: full range at the
// family's working precision (8 or 9 bits), or video range at 8 ("VRGB") or
// 10 ("S10k", "S210") bits. Every class up-samples with the rounded 8-bit mean.
template <PixelFormat F>
struct RgbWriter {
  using Place = pix::Fields<F>;
  static constexpr PixelFormat kFormat = F;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  static constexpr int kP = WorkingPrecision(kInfo, CodingKind::kYCbCr8);
  static constexpr bool kVideo = kInfo.range == SampleRange::kVideo;
  static constexpr int kShift = kInfo.codeBits - kP;  // the value sits at the top of its field
  static constexpr ChromaUp kUp = ChromaUp::kSameWidth;
  static_assert(kShift >= 0 && (kVideo ? kP == 8 || kP == 10 : kP == 8 || kP == 9));

  CoefficientSet k;
  explicit RgbWriter(const RoutineCall& c) : k(SelectCoefficients(c.ycbcrMatrix, 219)) {}

  Rgb Convert(int32_t y, int32_t cb, int32_t cr) const {
    if constexpr (!kVideo) {
      return YCbCrToRgb<219, kP, Luma::kVideo>(y, cb, cr, k);
    } else if constexpr (kP == 8) {
      return YCbCrToVideoRgb<219, VideoRgb::kVrgb, Luma::kVideo>(y, cb, cr, k);
    } else {
      // The decoders of this family add the half divisor whatever the
      // sign into "S10k" and "S210": red -28/112 of a step gives 0, not -1.
      return YCbCrToVideoRgb<219, VideoRgb::kS10k, Luma::kVideo, Rounding::kHalfUpTruncate>(y, cb, cr, k);
    }
  }
  void Put(uint8_t* p, int32_t y, int32_t cb, int32_t cr, uint32_t alpha) const {
    const Rgb v = Convert(y, cb, cr);
    Place::StorePixel(p, alpha, static_cast<uint32_t>(v.r) << kShift, static_cast<uint32_t>(v.g) << kShift,
                      static_cast<uint32_t>(v.b) << kShift);
  }
};

// Y'CbCr 4:4:4 pixel: codes widened to the field ("v410" 10, "V416" 16
// bits), luma made zero-based for "r408", or floats for "r4fl". The odd
// pixel's chroma is the rounded mean in 8-bit fields and floats, the unrounded
// sum one bit lower in the wider fields.
template <PixelFormat F>
struct YccWriter {
  using Place = pix::Fields<F>;
  static constexpr PixelFormat kFormat = F;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  static constexpr bool kFloat = kInfo.range == SampleRange::kFloat;
  static constexpr int kBits = kInfo.codeBits;
  static constexpr ChromaUp kUp = kFloat || kBits == 8 ? ChromaUp::kSameWidth
                                  : kBits == 10        ? ChromaUp::k8To10Field
                                                       : ChromaUp::k8To16Field;
  static_assert(kFloat || kBits == 8 || kBits == 10 || kBits == 16);

  explicit YccWriter(const RoutineCall&) {}

  static uint32_t Luma(int32_t y) {
    if constexpr (kFloat) {
      return std::bit_cast<uint32_t>(LumaToFloat<FloatCoding::kYCbCr8v>(y));
    } else if constexpr (kInfo.range == SampleRange::kZeroBasedLuma) {
      return static_cast<uint32_t>(pix::VideoToZeroBasedLuma(y, 8));
    } else {
      return static_cast<uint32_t>(y) << (kBits - 8);
    }
  }
  static uint32_t Chroma(int32_t c) {
    if constexpr (kFloat) {
      return std::bit_cast<uint32_t>(ChromaToFloat<FloatCoding::kYCbCr8v>(c));
    } else {
      return static_cast<uint32_t>(c);
    }
  }
  void Put(uint8_t* p, int32_t y, int32_t cb, int32_t cr, uint32_t alpha) const {
    Place::StorePixel(p, alpha, Luma(y), Chroma(cb), Chroma(cr));
  }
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
  using Layout = std::conditional_t<kCodedAlpha, Canonical6, Canonical4>;
  static constexpr bool kDirect = false;
  static constexpr int64_t kBytes = kInfo.unitBytes;
  static constexpr ChromaUp kUp = Pixel::kUp;
  static_assert(kInfo.unit == PixelUnit::kPixel);

  Pixel pixel;
  int32_t width;
  uint32_t fill;

  explicit PixelTarget(const RoutineCall& c)
      : pixel(c),
        width(c.width),
        fill(kFormatAlpha ? pix::AlphaFillValue(kInfo, CodingKind::kYCbCr8,
                                                pix::AlphaFillOpaque(static_cast<uint32_t>(c.alphaFill)))
                          : 0u) {}

  uint32_t Alpha(const unsigned char* g, int pos) const {
    if constexpr (kCodedAlpha) {
      return targets_detail::CodedAlphaField<kFormat>(g[pos]);
    } else {
      (void)g;
      (void)pos;
      return fill;
    }
  }

  uint8_t Fill() const { return 0; }

  void Write(unsigned char* row, int64_t k0, int n, const unsigned char* groups, int64_t units) const {
    using L = Layout;
    const bool hasNext = k0 + n < units;
    unsigned char* p = row + 2 * kBytes * k0;
    const unsigned char* g = groups;
    for (int j = 0; j < n; ++j, g += L::kStride) {
      const int32_t cb = g[L::Cb], cr = g[L::Cr];
      pixel.Put(p, g[L::Y0], UpEven<kUp>(cb), UpEven<kUp>(cr), Alpha(g, L::A0));
      p += kBytes;
      if (j + 1 < n || hasNext) {
        const unsigned char* next = g + L::kStride;
        pixel.Put(p, g[L::Y1], UpMean<kUp>(cb, next[L::Cb]), UpMean<kUp>(cr, next[L::Cr]), Alpha(g, L::A1));
        p += kBytes;
      } else if (2 * (k0 + j) + 1 < width) {
        pixel.Put(p, g[L::Y1], UpEven<kUp>(cb), UpEven<kUp>(cr), Alpha(g, L::A1));
      }
    }
  }
};

// "v216" and "Y216": each pair one unit of four 16-bit words Cb, Y0, Cr, Y1,
// the codes placed at the top of their field; every pair of the row is written.
template <PixelFormat F>
struct PairWordsTarget {
  static constexpr PixelFormat kFormat = F;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  using Layout = Canonical4;
  static constexpr bool kDirect = false;
  static constexpr int kShift = kInfo.codeBits - 8;
  static_assert(kInfo.unit == PixelUnit::kPair && kInfo.unitBytes == 8);

  explicit PairWordsTarget(const RoutineCall&) {}
  uint8_t Fill() const { return 0; }

  void Write(unsigned char* row, int64_t k0, int n, const unsigned char* groups, int64_t) const {
    using L = Layout;
    unsigned char* p = row + 8 * k0;
    const unsigned char* g = groups;
    for (int j = 0; j < n; ++j, g += L::kStride, p += 8) {
      constexpr SamplePlaces at = kInfo.places;
      pix::Store16(p + at.cb, kInfo.byteOrder, static_cast<uint16_t>(g[L::Cb] << kShift));
      pix::Store16(p + at.y, kInfo.byteOrder, static_cast<uint16_t>(g[L::Y0] << kShift));
      pix::Store16(p + at.cr, kInfo.byteOrder, static_cast<uint16_t>(g[L::Cr] << kShift));
      pix::Store16(p + at.y1, kInfo.byteOrder, static_cast<uint16_t>(g[L::Y1] << kShift));
    }
  }
};

// "v210": the samples Cb Y0 Cr Y1 of each pair in sequence, three 10-bit
// codes (v << 2) to a word. Chunks may start and end inside a word: a word
// begun by the chunk before is read back and completed. A row ends on its
// last sample's word, the fields after that sample and bits 30-31 zero.
struct V210Target {
  static constexpr PixelFormat kFormat = pf::kv210;
  using Layout = Canonical4;
  static constexpr bool kDirect = false;

  explicit V210Target(const RoutineCall&) {}
  uint8_t Fill() const { return 0; }

  void Write(unsigned char* row, int64_t k0, int n, const unsigned char* groups, int64_t) const {
    using L = Layout;
    const pix::V210Slot first = pix::V210SlotOf(pix::V210SampleIndex(k0, pix::kV210Cb));
    unsigned char* w = row + 4 * first.word;
    uint32_t shift = first.shift;
    uint32_t acc = shift == 0 ? 0u : pix::LoadLE32(w) & ((1u << shift) - 1u);
    const auto put = [&](uint32_t code8) {
      acc |= (code8 << 2) << shift;
      shift += 10;
      if (shift == 30) {
        pix::StoreLE32(w, acc);
        w += 4;
        acc = 0;
        shift = 0;
      }
    };
    const unsigned char* g = groups;
    for (int j = 0; j < n; ++j, g += L::kStride) {
      put(g[L::Cb]);
      put(g[L::Y0]);
      put(g[L::Cr]);
      put(g[L::Y1]);
    }
    if (shift != 0) pix::StoreLE32(w, acc);
  }
};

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
