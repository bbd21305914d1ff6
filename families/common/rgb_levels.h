// What the R'G'B' codings share about pixel layouts: the samples of a pixel
// as their rows number them, the precision facts of a coding, and the
// choice of core conversion between a layout's fields and the coding's
// full-range P-bit samples.
//
// Every layout is read and written at its working precision for the coding
// (the catalogue's precision column of the coding's kind): full-range
// R'G'B' fields go straight between their width and P bits; video-range
// R'G'B' and video alpha convert at the working precision; Y'CbCr fields sit
// on the luma scale of that precision (219 at 8 bits, 876 at 10, 3504 at 12).
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/colour.h"
#include "core/float_samples.h"
#include "core/pixel_formats.h"
#include "core/pixel_io.h"

namespace vorel::rgbio {

// The samples of an R'G'B' pixel, as a coding's slots name them
// (Slot::sample) and as the decoders' groups hold them.
enum RgbSample : uint8_t { kSampleR = 0, kSampleG = 1, kSampleB = 2, kSampleA = 3 };

// One pixel at the coding's precision; a is 0 where nothing gives alpha.
struct RgbaSamples {
  int32_t r, g, b, a;
};

template <class>
inline constexpr bool kNoConversion = false;

// Facts of an R'G'B' coding C (its unit, or the groups of its rows: Sample,
// kBits) that the readers and writers need.
template <class C>
struct RgbCodingFacts {
  using Sample = typename C::Sample;
  static constexpr int P = C::kBits;
  static_assert(P == 8 || P == 10, "R'G'B' codings have 8- or 10-bit samples");
  static constexpr CodingKind kKind = P == 8 ? CodingKind::kRGB8 : CodingKind::kRGB10;
  static constexpr FloatCoding kFloat = P == 8 ? FloatCoding::kRgb8 : FloatCoding::kRgb10;
};

// What a converting writer takes from an R'G'B' coding's rows: groups of
// samples of a type and precision at the places of Layout, holding the
// coded alpha (kAlpha) where both the coding and the layout have it. The
// writers are instantiated on these, not on the coding, so that every
// coding whose rows give the same groups shares them: both scans, and a
// coding with alpha into a layout without it.
// kWordLanes_: groups of four 16-bit samples a pixel rebuilt by a family's
// vector steps, which the writers that can take eight pixels in 16-bit
// lanes at a time (PutEight) are handed so.
template <class Sample_, int kBits_, class Layout_, bool kAlpha_, bool kWordLanes_ = false>
struct WriterGroups {
  using Sample = Sample_;
  static constexpr int kBits = kBits_;
  static constexpr bool kWordLanes = kWordLanes_;
  using Layout = Layout_;
  static constexpr bool kAlpha = kAlpha_;
};

// Luma scale of Y'CbCr samples read or written at `bits` bits.
constexpr int YccScale(int bits) { return bits == 8 ? 219 : bits == 10 ? 876 : 3504; }

// Width of the field at `place` of layout F: the packed widths (5, 6 for the
// green of "L565", 10), else the catalogue's code width.
template <PixelFormat F>
constexpr int FieldBits(int place) {
  using Fields = pix::Fields<F>;
  if constexpr (Fields::kPacked) {
    return Fields::PackedBits(place);
  } else {
    return Fields::kInfo.codeBits;
  }
}

// What a pixel reader or writer of layout F for coding C knows of both: the
// layout's fields and catalogue row, the coding's precision P and the
// layout's working precision kWp for it.
template <class C, PixelFormat F>
struct LayoutFacts {
  using Facts = RgbCodingFacts<C>;
  using Fields = pix::Fields<F>;
  static constexpr PixelFormat kFormat = F;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  static constexpr SamplePlaces kAt = kInfo.places;
  static constexpr int P = Facts::P;
  static constexpr int kWp = WorkingPrecision(kInfo, Facts::kKind);
};

// R'G'B' fields of one pixel a unit, full or video range.
template <class C, PixelFormat F>
struct RgbFieldsFacts : LayoutFacts<C, F> {
  using B = LayoutFacts<C, F>;
  static constexpr bool kVideo = B::kInfo.range == SampleRange::kVideo;
  static_assert(B::kInfo.model == ColourModel::kRGB && B::kInfo.unit == PixelUnit::kPixel);
};

// Y'CbCr 4:4:4 fields on the luma scale S of the working precision, video
// or zero-based luma.
template <class C, PixelFormat F>
struct YccFieldsFacts : LayoutFacts<C, F> {
  using B = LayoutFacts<C, F>;
  static constexpr int S = YccScale(B::kWp);
  static constexpr Luma L = B::kInfo.range == SampleRange::kZeroBasedLuma ? Luma::kZeroBased : Luma::kVideo;
  static_assert(B::kInfo.model == ColourModel::kYCbCr && B::kInfo.chroma == ChromaSampling::k444);
  static_assert(B::kInfo.range == SampleRange::kVideo || B::kInfo.range == SampleRange::kZeroBasedLuma);
};

// Y'CbCr 4:2:2 pairs, video range, on the luma scale S of the working
// precision.
template <class C, PixelFormat F>
struct Pairs422Facts : LayoutFacts<C, F> {
  using B = LayoutFacts<C, F>;
  using Sample = typename C::Sample;
  static constexpr int S = YccScale(B::kWp);
  static_assert(B::kInfo.chroma == ChromaSampling::k422 && B::kInfo.range == SampleRange::kVideo);
};

// A video-range R'G'B' value at W bits ("VRGB" 8, "S10k"/"S210" 10) as a
// full-range P-bit sample, and back.
template <int W, int P>
constexpr int32_t VideoRgbToFull(int32_t v) {
  if constexpr (W == 8 && P == 8) {
    return pix::RgbVideo8ToFull8(v);
  } else if constexpr (W == 10 && P == 8) {
    return pix::RgbVideo10ToFull8(v);
  } else if constexpr (W == 10 && P == 10) {
    return pix::RgbVideo10ToFull10(v);
  } else {
    static_assert(kNoConversion<std::integral_constant<int, W * 100 + P>>, "no video-to-full R'G'B' conversion");
    return 0;
  }
}
template <int P, int W>
constexpr int32_t FullRgbToVideo(int32_t v) {
  if constexpr (P == 8 && W == 8) {
    return pix::RgbFull8ToVideo8(v);
  } else if constexpr (P == 8 && W == 10) {
    return pix::RgbFull8ToVideo10(v);
  } else if constexpr (P == 10 && W == 8) {
    return pix::RgbFull10ToVideo8(v);
  } else if constexpr (P == 10 && W == 10) {
    return pix::RgbFull10ToVideo10(v);
  } else {
    static_assert(kNoConversion<std::integral_constant<int, W * 100 + P>>, "no full-to-video R'G'B' conversion");
    return 0;
  }
}

// Video-range alpha at W bits ("v408", "VUYA" 8; "V416" at its working
// precision) as full-range P-bit alpha, and back.
template <int W, int P>
constexpr int32_t VideoAlphaToFull(int32_t a) {
  if constexpr (W == 8 && P == 8) {
    return pix::AlphaVideo8ToFull8(a);
  } else if constexpr (W == 10 && P == 8) {
    return pix::AlphaVideo10ToFull8(a);
  } else if constexpr (W == 8 && P == 10) {
    return pix::AlphaVideo8ToFull10(a);
  } else if constexpr (W == 12 && P == 10) {
    return pix::AlphaVideo12ToFull10(a);
  } else {
    static_assert(kNoConversion<std::integral_constant<int, W * 100 + P>>, "no video-to-full alpha conversion");
    return 0;
  }
}
template <int P, int W>
constexpr int32_t FullAlphaToVideo(int32_t a) {
  if constexpr (P == 8 && W == 8) {
    return pix::AlphaFull8ToVideo8(a);
  } else if constexpr (P == 8 && W == 10) {
    return pix::AlphaFull8ToVideo10(a);
  } else if constexpr (P == 10 && W == 8) {
    return pix::AlphaFull10ToVideo8(a);
  } else if constexpr (P == 10 && W == 12) {
    return pix::AlphaFull10ToVideo12(a);
  } else {
    static_assert(kNoConversion<std::integral_constant<int, W * 100 + P>>, "no full-to-video alpha conversion");
    return 0;
  }
}

}  // namespace vorel::rgbio
