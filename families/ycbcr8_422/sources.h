// Readers of the pixel formats that the 8-bit Y'CbCr 4:2:2 codings encode
// from, besides the native layouts: each turns pairs of a stored row into
// coding samples (Y0, Cb, Y1, Cr, and A0, A1 for the alpha codings).
//
// Reads are random access: pair k of a row depends only on that row, so the
// encoder can derive a row again for a raw rewrite, and the row above again
// for the progressive predictors, and get the very samples it coded.
//
// Two shapes cover every format:
// - Pixels444Source: one pixel per unit (R'G'B', 4:4:4 Y'CbCr, floats).
//   A Pixel policy converts one pixel; chroma is filtered 1, 2, 1 around
//   the pair's even pixel, pixel 0 standing in for pixel -1 and, for an odd
//   width, the last pixel for the missing one.
// - Wide422Source and V210Source: the 4:2:2 layouts, chroma as stored.
#pragma once

#include <bit>
#include <cstdint>

#include "core/colour.h"
#include "core/float_samples.h"
#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "core/routine.h"
#include "families/ycbcr8_422/rows.h"
#include "core/codec.h"

namespace vorel::ycc422 {

// A coding sample from a converted value. Video-range R'G'B' beyond its
// nominal range and the 10-bit chroma filter at the top of its range give
// values outside 0..255; they are clamped, never wrapped, and since every
// use of a sample (coded row, raw row, prediction) reads it through the same
// reader, all of them see the same clamped value.
constexpr uint8_t Sample8(int32_t v) { return static_cast<uint8_t>(pix::Clamp(v, 0, 255)); }

// One converted pixel before chroma filtering; chroma may still be at 10 bits.
struct PixelSamples {
  int32_t y, cb, cr, a;
};

// R'G'B' layouts: R', G', B' (and A) at the given positions, converted on the
// 219 scale at the layout's working precision with the 8-bit Y'CbCr codings:
// 8 bits, 9 for the 16-bit and the full-range 10-bit layouts, and the video
// scales of "VRGB" (8 bits) and "S10k"/"S210" (10 bits).
template <PixelFormat F>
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
      v = RgbToYCbCr<kP, 219, Luma::kVideo>(r, g, b, k);
    } else if constexpr (kP == 8) {
      v = VideoRgbToYCbCr<VideoRgb::kVrgb, 219, Luma::kVideo>(r, g, b, k);
    } else {
      v = VideoRgbToYCbCr<VideoRgb::kS10k, 219, Luma::kVideo>(r, g, b, k);
    }
    int32_t a = 0;
    if constexpr (kAlpha) {
      static_assert(kA >= 0, "the layout has no alpha");
      // Full-range alpha at 8 or 9 bits onto the video scale 16..235.
      const int32_t level = Level(p, kA);
      a = kP == 8 ? pix::AlphaFull8ToVideo8(level) : pix::AlphaFull9ToVideo8(level);
    }
    return {v.y, v.cb, v.cr, a};
  }
};

// Y'CbCr 4:4:4 layouts: luma and alpha reduced to 8 bits; chroma of the wide
// layouts ("v410", "V416") kept at 10 bits, so that the filter rounds once
// when it reduces it to 8.
template <PixelFormat F>
struct YccPixel {
  using Fields = pix::Fields<F>;
  static constexpr int kY = Fields::kAt.y, kCb = Fields::kAt.cb, kCr = Fields::kAt.cr, kA = Fields::kAt.a;
  static constexpr int kFieldBits = Fields::kInfo.codeBits;
  static constexpr PixelFormat kFormat = F;
  static constexpr bool kWide = kFieldBits > 8;
  static constexpr ChromaDown kFilter = kWide ? ChromaDown::kNarrowEncoder : ChromaDown::kSameWidth;
  static constexpr int kChromaBits = kWide ? 10 : 8;
  static_assert(Fields::kInfo.model == ColourModel::kYCbCr && Fields::kInfo.chroma == ChromaSampling::k444);

  explicit YccPixel(const RoutineCall&) {}

  template <bool kAlpha>
  PixelSamples At(const uint8_t* p) const {
    int32_t y = pix::FromField(Fields::Load(p, kY), kFieldBits, 8);
    if constexpr (Fields::kInfo.range == SampleRange::kZeroBasedLuma) y = pix::ZeroBasedToVideoLuma8(y);
    const int32_t cb = pix::FromField(Fields::Load(p, kCb), kFieldBits, kChromaBits);
    const int32_t cr = pix::FromField(Fields::Load(p, kCr), kFieldBits, kChromaBits);
    int32_t a = 0;
    if constexpr (kAlpha) {
      static_assert(kA >= 0, "the layout has no alpha");
      // Video-range alpha is taken as its top 8 bits; full-range alpha ("r408")
      // is mapped onto 16..235.
      a = pix::FromField(Fields::Load(p, kA), kFieldBits, 8);
      if constexpr (Fields::kInfo.alpha == AlphaKind::kFull8) a = pix::AlphaFull8ToVideo8(a);
    }
    return {y, cb, cr, a};
  }
};

// "r4fl": A, Y', Cb, Cr floats, scaled to 8-bit codes, truncated and clamped
// to 1..254.
struct FloatPixel {
  static constexpr PixelFormat kFormat = pf::kr4fl;
  static constexpr ChromaDown kFilter = ChromaDown::kSameWidth;
  static constexpr FloatCoding kCoding = FloatCoding::kYCbCr8v;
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
    constexpr ChromaDown kFilter = Pixel::kFilter;
    int64_t x = 2 * k0;
    const unsigned char* p = row + x * kBytes;
    // Unfiltered chroma of pixel 2k - 1; pixel 0 stands in at the row start.
    int32_t prevCb = 0, prevCr = 0;
    if (n > 0 && x > 0) {
      const PixelSamples before = pixel.template At<false>(p - kBytes);
      prevCb = before.cb;
      prevCr = before.cr;
    }
    for (int k = 0; k < n; ++k, x += 2, p += 2 * kBytes, out += kAlpha ? 6 : 4) {
      const PixelSamples even = pixel.template At<kAlpha>(p);
      const PixelSamples odd = x + 1 < width ? pixel.template At<kAlpha>(p + kBytes) : even;
      if (x == 0) {
        prevCb = even.cb;
        prevCr = even.cr;
      }
      PutPair<kAlpha>(out, Sample8(even.y), Sample8(Filter121<kFilter>(prevCb, even.cb, odd.cb)), Sample8(odd.y),
                      Sample8(Filter121<kFilter>(prevCr, even.cr, odd.cr)), Sample8(even.a), Sample8(odd.a));
      prevCb = odd.cb;
      prevCr = odd.cr;
    }
  }
};

// "v216" and "Y216": 8 bytes a pair, Cb, Y0, Cr, Y1 as 16-bit values.
// "v216" takes the high byte; "Y216" takes value >> 6 clamped to 1..254.
template <PixelFormat F>
struct Wide422Source {
  static constexpr PixelFormat kFormat = F;
  static constexpr bool kAlpha = false;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  static_assert(kInfo.unit == PixelUnit::kPair && kInfo.unitBytes == 8);

  explicit Wide422Source(const RoutineCall&) {}

  static uint8_t Sample(const uint8_t* g, int pos) {
    const uint32_t v = pix::Load16(g + pos, kInfo.byteOrder);
    if constexpr (F == pf::kY216) {
      return Sample8(pix::ReadY216(v, 8));
    } else {
      return Sample8(pix::FromField(v, kInfo.codeBits, 8));
    }
  }

  void Read(const unsigned char* row, int64_t k0, int n, uint8_t* out) const {
    const unsigned char* g = row + 8 * k0;
    constexpr SamplePlaces at = kInfo.places;
    for (int k = 0; k < n; ++k, g += 8, out += 4) {
      PutPair<false>(out, Sample(g, at.y), Sample(g, at.cb), Sample(g, at.y1), Sample(g, at.cr), 0, 0);
    }
  }
};

// "v210": each sample the top 8 of its 10 bits. A pair's four samples lie in
// two consecutive words, both inside the row's words even when the pair ends
// a partial group, so nothing past the row's last word is read.
struct V210Source {
  static constexpr PixelFormat kFormat = pf::kv210;
  static constexpr bool kAlpha = false;

  explicit V210Source(const RoutineCall&) {}

  void Read(const unsigned char* row, int64_t k0, int n, uint8_t* out) const {
    for (int k = 0; k < n; ++k, out += 4) {
      const int64_t pair = k0 + k;
      const int64_t lo = pix::V210SlotOf(pix::V210SampleIndex(pair, pix::kV210Cb)).word;
      const uint32_t words[2] = {pix::LoadLE32(row + 4 * lo), pix::LoadLE32(row + 4 * (lo + 1))};
      const auto sample = [&](pix::V210Component c) {
        const pix::V210Slot s = pix::V210SlotOf(pix::V210SampleIndex(pair, c));
        return static_cast<uint8_t>(pix::V210Field8(words[s.word - lo], s.shift));
      };
      PutPair<false>(out, sample(pix::kV210Y0), sample(pix::kV210Cb), sample(pix::kV210Y1), sample(pix::kV210Cr), 0, 0);
    }
  }
};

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
