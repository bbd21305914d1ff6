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

namespace vorel::ycc422 {

// A coding sample from a converted value. Video-range R'G'B' beyond its
// nominal range and the 10-bit chroma filter at the top of its range give
// values outside 0..255; they are clamped, never wrapped, and since every
// use of a sample (coded row, raw row, prediction) reads it through the same
// reader, all of them see the same clamped value.
constexpr uint8_t Sample8(int32_t v) { return static_cast<uint8_t>(pix::Clamp(v, 0, 255)); }

// Field access of a catalogue layout. `pos` is the byte offset of a byte or
// 16-bit field, and the bit offset within the unit's 32-bit word for the
// packed 10-bit layouts.
template <PixelFormat F>
struct FieldsOf {
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  static constexpr int kBits = kInfo.codeBits;
  static_assert(kBits == 8 || kBits == 10 || kBits == 16, "byte, packed 10-bit or 16-bit fields");

  static uint32_t At(const uint8_t* p, int pos) {
    if constexpr (kBits == 8) {
      return p[pos];
    } else if constexpr (kBits == 10) {
      return (pix::Load32(p, kInfo.byteOrder) >> pos) & 0x3FFu;
    } else {
      return pix::Load16(p + pos, kInfo.byteOrder);
    }
  }
};

// One converted pixel before chroma filtering; chroma may still be at 10 bits.
struct PixelSamples {
  int32_t y, cb, cr, a;
};

// R'G'B' layouts: R', G', B' (and A) at the given positions, converted on the
// 219 scale at the layout's working precision with the 8-bit Y'CbCr codings:
// 8 bits, 9 for the 16-bit and the full-range 10-bit layouts, and the video
// scales of "VRGB" (8 bits) and "S10k"/"S210" (10 bits).
template <PixelFormat F, int kR, int kG, int kB, int kA = -1>
struct RgbPixel {
  using Fields = FieldsOf<F>;
  static constexpr PixelFormat kFormat = F;
  static constexpr ChromaDown kFilter = ChromaDown::kSameWidth;
  static constexpr int kP = WorkingPrecision(Fields::kInfo, CodingKind::kYCbCr8);
  static constexpr bool kVideo = Fields::kInfo.range == SampleRange::kVideo;
  static_assert(Fields::kInfo.model == ColourModel::kRGB);
  static_assert(kVideo ? (kP == 8 || kP == 10) : (kP == 8 || kP == 9));

  CoefficientSet k;
  explicit RgbPixel(const RoutineCall& c) : k(SelectCoefficients(c.ycbcrMatrix, 219)) {}

  static int32_t Level(const uint8_t* p, int pos) { return pix::FromField(Fields::At(p, pos), Fields::kBits, kP); }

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
template <PixelFormat F, int kY, int kCb, int kCr, int kA = -1>
struct YccPixel {
  using Fields = FieldsOf<F>;
  static constexpr PixelFormat kFormat = F;
  static constexpr bool kWide = Fields::kBits > 8;
  static constexpr ChromaDown kFilter = kWide ? ChromaDown::kNarrowEncoder : ChromaDown::kSameWidth;
  static constexpr int kChromaBits = kWide ? 10 : 8;
  static_assert(Fields::kInfo.model == ColourModel::kYCbCr && Fields::kInfo.chroma == ChromaSampling::k444);

  explicit YccPixel(const RoutineCall&) {}

  template <bool kAlpha>
  PixelSamples At(const uint8_t* p) const {
    int32_t y = pix::FromField(Fields::At(p, kY), Fields::kBits, 8);
    if constexpr (Fields::kInfo.range == SampleRange::kZeroBasedLuma) y = pix::ZeroBasedToVideoLuma8(y);
    const int32_t cb = pix::FromField(Fields::At(p, kCb), Fields::kBits, kChromaBits);
    const int32_t cr = pix::FromField(Fields::At(p, kCr), Fields::kBits, kChromaBits);
    int32_t a = 0;
    if constexpr (kAlpha) {
      static_assert(kA >= 0, "the layout has no alpha");
      // Video-range alpha is taken as its top 8 bits; full-range alpha ("r408")
      // is mapped onto 16..235.
      a = pix::FromField(Fields::At(p, kA), Fields::kBits, 8);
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
  static constexpr ByteOrder kOrder = kFormatInfo<kFormat>.byteOrder;

  explicit FloatPixel(const RoutineCall&) {}

  static float Value(const uint8_t* p, int index) { return std::bit_cast<float>(pix::Load32(p + 4 * index, kOrder)); }

  template <bool kAlpha>
  PixelSamples At(const uint8_t* p) const {
    return {FloatToLuma<kCoding>(Value(p, 1)), FloatToChroma<kCoding>(Value(p, 2)), FloatToChroma<kCoding>(Value(p, 3)),
            kAlpha ? FloatToAlpha<kCoding>(Value(p, 0)) : 0};
  }
};

// Pairs from a layout of one pixel per unit.
template <class Pixel, bool kAlpha>
struct Pixels444Source {
  static constexpr PixelFormat kFormat = Pixel::kFormat;
  static constexpr int64_t kBytes = kFormatInfo<kFormat>.unitBytes;

  Pixel pixel;
  int32_t width;

  explicit Pixels444Source(const RoutineCall& c) : pixel(c), width(c.width) {}

  void Read(const unsigned char* row, int k0, int n, Pair* out) const {
    constexpr ChromaDown kFilter = Pixel::kFilter;
    int64_t x = 2 * static_cast<int64_t>(k0);
    const unsigned char* p = row + x * kBytes;
    // Unfiltered chroma of pixel 2k - 1; pixel 0 stands in at the row start.
    int32_t prevCb = 0, prevCr = 0;
    if (n > 0 && x > 0) {
      const PixelSamples before = pixel.template At<false>(p - kBytes);
      prevCb = before.cb;
      prevCr = before.cr;
    }
    for (int k = 0; k < n; ++k, x += 2, p += 2 * kBytes) {
      const PixelSamples even = pixel.template At<kAlpha>(p);
      const PixelSamples odd = x + 1 < width ? pixel.template At<kAlpha>(p + kBytes) : even;
      if (x == 0) {
        prevCb = even.cb;
        prevCr = even.cr;
      }
      out[k] = Pair{Sample8(even.y), Sample8(Filter121<kFilter>(prevCb, even.cb, odd.cb)),
                    Sample8(odd.y),  Sample8(Filter121<kFilter>(prevCr, even.cr, odd.cr)),
                    Sample8(even.a), Sample8(odd.a)};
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

  void Read(const unsigned char* row, int k0, int n, Pair* out) const {
    const unsigned char* g = row + 8 * static_cast<int64_t>(k0);
    for (int k = 0; k < n; ++k, g += 8) out[k] = Pair{Sample(g, 2), Sample(g, 0), Sample(g, 6), Sample(g, 4), 0, 0};
  }
};

// "v210": each sample the top 8 of its 10 bits. A pair's four samples lie in
// two consecutive words, both inside the row's words even when the pair ends
// a partial group, so nothing past the row's last word is read.
struct V210Source {
  static constexpr PixelFormat kFormat = pf::kv210;

  explicit V210Source(const RoutineCall&) {}

  void Read(const unsigned char* row, int k0, int n, Pair* out) const {
    for (int k = 0; k < n; ++k) {
      const int64_t pair = static_cast<int64_t>(k0) + k;
      const int64_t lo = pix::V210SlotOf(pix::V210SampleIndex(pair, pix::kV210Cb)).word;
      const uint32_t words[2] = {pix::LoadLE32(row + 4 * lo), pix::LoadLE32(row + 4 * (lo + 1))};
      const auto sample = [&](pix::V210Component c) {
        const pix::V210Slot s = pix::V210SlotOf(pix::V210SampleIndex(pair, c));
        return static_cast<uint8_t>(pix::V210Field8(words[s.word - lo], s.shift));
      };
      out[k] = Pair{sample(pix::kV210Y0), sample(pix::kV210Cb), sample(pix::kV210Y1), sample(pix::kV210Cr), 0, 0};
    }
  }
};

// The reader of each format; kAlpha: the routine codes alpha.
template <bool kAlpha>
using SrcARGB = Pixels444Source<RgbPixel<pf::k32, 1, 2, 3, 0>, kAlpha>;
template <bool kAlpha>
using SrcABGR = Pixels444Source<RgbPixel<pf::kABGR, 3, 2, 1, 0>, kAlpha>;
template <bool kAlpha>
using SrcRGBA = Pixels444Source<RgbPixel<pf::kRGBA, 0, 1, 2, 3>, kAlpha>;
template <bool kAlpha>
using SrcBGRA = Pixels444Source<RgbPixel<pf::kBGRA, 2, 1, 0, 3>, kAlpha>;
template <bool kAlpha>
using SrcVRGB = Pixels444Source<RgbPixel<pf::kVRGB, 1, 2, 3, 0>, kAlpha>;
using SrcRGB24 = Pixels444Source<RgbPixel<pf::k24, 0, 1, 2>, false>;
using SrcBGR24 = Pixels444Source<RgbPixel<pf::k24BG, 2, 1, 0>, false>;
// 16-bit samples: byte offsets of R, G, B, A.
template <bool kAlpha>
using Srcb64a = Pixels444Source<RgbPixel<pf::kb64a, 2, 4, 6, 0>, kAlpha>;
template <bool kAlpha>
using SrcL64A = Pixels444Source<RgbPixel<pf::kL64A, 2, 4, 6, 0>, kAlpha>;
template <bool kAlpha>
using SrcA46L = Pixels444Source<RgbPixel<pf::kA46L, 4, 2, 0, 6>, kAlpha>;
// Packed 10-bit words: bit offsets of R, G, B.
using SrcF10k = Pixels444Source<RgbPixel<pf::kF10k, 22, 12, 2>, false>;
using SrcS10k = Pixels444Source<RgbPixel<pf::kS10k, 22, 12, 2>, false>;
using SrcF210 = Pixels444Source<RgbPixel<pf::kF210, 20, 10, 0>, false>;
using SrcS210 = Pixels444Source<RgbPixel<pf::kS210, 20, 10, 0>, false>;
template <bool kAlpha>
using Srcr4fl = Pixels444Source<FloatPixel, kAlpha>;
// Y'CbCr 4:4:4: positions of Y', Cb, Cr, A (bit offsets in the "v410" word).
template <bool kAlpha>
using SrcV416 = Pixels444Source<YccPixel<pf::kV416, 4, 2, 0, 6>, kAlpha>;
using Srcv410 = Pixels444Source<YccPixel<pf::kv410, 12, 2, 22>, false>;
template <bool kAlpha>
using Srcv408 = Pixels444Source<YccPixel<pf::kv408, 1, 0, 2, 3>, kAlpha>;
template <bool kAlpha>
using SrcVUYA = Pixels444Source<YccPixel<pf::kVUYA, 2, 1, 0, 3>, kAlpha>;
template <bool kAlpha>
using Srcr408 = Pixels444Source<YccPixel<pf::kr408, 1, 2, 3, 0>, kAlpha>;
using Srcv216 = Wide422Source<pf::kv216>;
using SrcY216 = Wide422Source<pf::kY216>;
using Srcv210 = V210Source;

}  // namespace vorel::ycc422
