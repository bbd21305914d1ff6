// Readers of every pixel layout but "yuvu" (signed chroma, which no R'G'B'
// coding reads) for the encoders of the R'G'B' codings: each turns pixels of
// a stored row into full-range R'G'B' samples (and alpha) at the coding's
// precision, in the coding's slot order.
//
// Reads are random access: pixel x of a row depends only on that row, so an
// encoder that reads a row again (for a raw rewrite, or as the row above in
// a progressive frame) gets the very samples it coded.
//
// Two shapes cover them, each configured from the catalogue:
// - PixelsSource over a pixel reader, one pixel a unit: R'G'B' fields
//   (full or video range), Y'CbCr 4:4:4 fields, "r4fl" floats;
// - Pairs422Source, the 4:2:2 layouts: pixel 2k takes pair k's chroma,
//   pixel 2k + 1 the mean of pairs k and k + 1 (its own pair's at the end of
//   the row), at the layout's working precision, then the colour matrix.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "core/byte_moves.h"
#include "core/codec.h"
#include "core/colour.h"
#include "core/colour_sse.h"
#include "core/float_samples.h"
#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "core/routine.h"
#include "core/unit_rows.h"
#include "families/common/pairs_422.h"
#include "families/common/rgb_levels.h"

namespace vorel::rgbio {

// Puts one pixel's samples into the slots of coding C.
template <class C>
[[gnu::always_inline]] inline void PutSlots(typename C::Sample* out, const RgbaSamples& s) {
  const int32_t v[4] = {s.r, s.g, s.b, s.a};
  Unroll<C::kSlots>([&](auto J) {
    out[J] = static_cast<typename C::Sample>(v[C::kSlot[static_cast<size_t>(J)].sample]);
  });
}

// Pixels j0 .. j1 - 1 of eight whose samples lie in 16-bit lanes of r, g and
// b (any 16-bit values, clamped here to 0 .. 2^P - 1), into the slots of C.
template <class C>
[[gnu::always_inline]] inline void PutEightSlots(typename C::Sample* out, __m128i r, __m128i g, __m128i b, int j0,
                                                 int j1) {
  static_assert(!C::kAlpha && sizeof(typename C::Sample) == 2);
  const __m128i top = _mm_set1_epi16(static_cast<int16_t>((1 << C::kBits) - 1));
  alignas(16) int16_t vr[8], vg[8], vb[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(vr), sse::ClampWords(r, top));
  _mm_store_si128(reinterpret_cast<__m128i*>(vg), sse::ClampWords(g, top));
  _mm_store_si128(reinterpret_cast<__m128i*>(vb), sse::ClampWords(b, top));
  for (int j = j0; j < j1; ++j, out += C::kSlots) PutSlots<C>(out, RgbaSamples{vr[j], vg[j], vb[j], 0});
}

// ---------------------------------------------------------------------------
// Pixel readers: At<kAlpha>(p) gives the pixel at p; alpha only when asked.

// R'G'B' layouts: full-range fields taken from their width to P bits,
// video-range fields converted to full range; alpha is full range.
template <class C, PixelFormat F>
struct RgbFieldsPixel : RgbFieldsFacts<C, F> {
  using B = RgbFieldsFacts<C, F>;
  using typename B::Fields;
  using B::kInfo, B::kAt, B::P, B::kWp, B::kVideo;
  static_assert(kVideo || kWp == P, "full-range fields are read at the coding's precision");

  explicit RgbFieldsPixel(const RoutineCall&) {}

  static int32_t Colour(const uint8_t* p, int place) {
    const int32_t v = pix::FromField(Fields::Load(p, place), FieldBits<F>(place), kWp);
    if constexpr (kVideo) {
      return VideoRgbToFull<kWp, P>(v);
    } else {
      return v;
    }
  }

  template <bool kAlpha>
  RgbaSamples At(const uint8_t* p) const {
    int32_t a = 0;
    if constexpr (kAlpha) {
      static_assert(kInfo.alpha == AlphaKind::kFull8 || kInfo.alpha == AlphaKind::kFull16);
      a = pix::FromField(Fields::Load(p, kAt.a), kInfo.codeBits, P);
    }
    return {Colour(p, kAt.r), Colour(p, kAt.g), Colour(p, kAt.b), a};
  }
};

// Y'CbCr 4:4:4 layouts: the fields at the working precision on its luma
// scale, through the colour matrix; alpha from video or full range.
template <class C, PixelFormat F>
struct YccFieldsPixel : YccFieldsFacts<C, F> {
  using B = YccFieldsFacts<C, F>;
  using typename B::Fields;
  using B::kInfo, B::kAt, B::P, B::kWp, B::S, B::L;

  // Into 10-bit samples, eight pixels at a time in 16-bit lanes
  // (YCbCrToRgbByDoubles, YCbCrSampleToRgb's results), from three 10-bit
  // fields of a little-endian 32-bit word on the 876 scale ("v410"), or
  // from byte fields of a 32-bit pixel on the 219 scale ("v408", "VUYA",
  // "r408": their colour, not their alpha).
  static constexpr bool kPackedWord = kWp == 10 && Fields::kPacked && Fields::kWordBytes == 4 &&
                                      kInfo.unitBytes == 4 && Fields::kOrder == ByteOrder::kLittle &&
                                      !Fields::kHasAlpha && FieldBits<F>(kAt.y) == 10 &&
                                      FieldBits<F>(kAt.cb) == 10 && FieldBits<F>(kAt.cr) == 10;
  static constexpr bool kBytes =
      kWp == 8 && !Fields::kPacked && Fields::kFieldBytes == 1 && kInfo.codeBits == 8 && kInfo.unitBytes == 4;
  static constexpr bool kWords = P == 10 && (kPackedWord || kBytes);
  struct NoWords {
    explicit NoWords(int32_t) {}
  };
  using Words = std::conditional_t<kWords, YCbCrToRgbByDoubles<S, P, L>, NoWords>;

  CoefficientSet k;
  [[no_unique_address]] Words words;
  explicit YccFieldsPixel(const RoutineCall& c) : k(SelectCoefficients(c.ycbcrMatrix, S)), words(c.ycbcrMatrix) {}

  // Pixels 0 .. 7 at p, unclamped.
  [[gnu::always_inline]] void Eight(const uint8_t* p, __m128i& r, __m128i& g, __m128i& b) const
    requires kWords
  {
    const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i ten = _mm_set1_epi32(0x3FF);
    const auto field = [&](int place) {
      if constexpr (kBytes) {
        return colour_sse::BytesOfLanes(w0, w1, place);
      } else {
        const __m128i at = _mm_cvtsi32_si128(place);
        return _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(w0, at), ten), _mm_and_si128(_mm_srl_epi32(w1, at), ten));
      }
    };
    words.Convert(field(kAt.y), field(kAt.cb), field(kAt.cr), r, g, b);
  }

  static int32_t Field(const uint8_t* p, int place) {
    return pix::FromField(Fields::Load(p, place), FieldBits<F>(place), kWp);
  }

  template <bool kAlpha>
  RgbaSamples At(const uint8_t* p) const {
    const Rgb v = YCbCrSampleToRgb<S, P, L>(Field(p, kAt.y), Field(p, kAt.cb), Field(p, kAt.cr), k);
    int32_t a = 0;
    if constexpr (kAlpha) {
      if constexpr (kInfo.alpha == AlphaKind::kFull8) {
        a = pix::FromField(Fields::Load(p, kAt.a), 8, P);
      } else {
        static_assert(kInfo.alpha == AlphaKind::kVideo8 || kInfo.alpha == AlphaKind::kVideo16);
        a = VideoAlphaToFull<kWp, P>(Field(p, kAt.a));
      }
    }
    return {v.r, v.g, v.b, a};
  }
};

// "r4fl": Y', Cb, Cr and alpha floats through the float rules of the coding.
template <class C>
struct FloatPixel {
  using Facts = RgbCodingFacts<C>;
  using Fields = pix::Fields<pf::kr4fl>;
  static constexpr PixelFormat kFormat = pf::kr4fl;
  static constexpr SamplePlaces kAt = Fields::kAt;
  static constexpr FloatCoding K = Facts::kFloat;

  CoefficientSet k;
  explicit FloatPixel(const RoutineCall& c) : k(SelectCoefficients(c.ycbcrMatrix, kFloatCoding<K>.S)) {}

  static float Value(const uint8_t* p, int place) { return std::bit_cast<float>(Fields::Load(p, place)); }

  template <bool kAlpha>
  RgbaSamples At(const uint8_t* p) const {
    const Rgb v = FloatToRgb<K>(Value(p, kAt.y), Value(p, kAt.cb), Value(p, kAt.cr), k);
    return {v.r, v.g, v.b, kAlpha ? FloatToAlpha<K>(Value(p, kAt.a)) : 0};
  }
};

// Units of one pixel read by a pixel reader.
template <class C, class Pixel>
struct PixelsSource {
  using Sample = typename C::Sample;
  static constexpr PixelFormat kFormat = Pixel::kFormat;
  static constexpr int64_t kBytes = kFormatInfo<kFormat>.unitBytes;
  static_assert(kFormatInfo<kFormat>.unit == PixelUnit::kPixel);
  static_assert(!C::kAlpha || HasAlpha(kFormatInfo<kFormat>), "an alpha coding reads alpha");

  Pixel pixel;
  explicit PixelsSource(const RoutineCall& c) : pixel(c) {}

  // Readers that take the colour of eight pixels at once (Eight) are handed
  // them so, under a coding without alpha.
  static constexpr bool kEight =
      !C::kAlpha && requires(const Pixel& x, const uint8_t* q, __m128i& v) { x.Eight(q, v, v, v); };

  void Read(const unsigned char* row, int64_t k0, int n, Sample* out) const {
    const unsigned char* p = row + k0 * kBytes;
    int k = 0;
    if constexpr (kEight) {
      for (; k + 8 <= n; k += 8, p += 8 * kBytes, out += 8 * C::kSlots) {
        __m128i r, g, b;
        pixel.Eight(p, r, g, b);
        PutEightSlots<C>(out, r, g, b, 0, 8);
      }
    }
    for (; k < n; ++k, p += kBytes, out += C::kSlots) {
      PutSlots<C>(out, pixel.template At<C::kAlpha>(p));
    }
  }
};

// ---------------------------------------------------------------------------
// 4:2:2 layouts.

struct PairSamples {
  int32_t y0, cb, y1, cr;
};

// Pairs of "2vuy", "yuvs", "UYVY", "v216" and "Y216" at precision kWp: one
// pair a unit, fields at the catalogue's places; "Y216" takes the whole
// field and clamps it to the video limits.
template <PixelFormat F, int kWp>
struct PairFields {
  using Fields = pix::Fields<F>;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  static constexpr SamplePlaces kAt = kInfo.places;
  static_assert(kInfo.unit == PixelUnit::kPair);

  static int32_t Field(const uint8_t* g, int place) {
    const uint32_t v = Fields::Load(g, place);
    if constexpr (F == pf::kY216) {
      return pix::ReadY216(v, kWp);
    } else {
      return pix::FromField(v, kInfo.codeBits, kWp);
    }
  }
  static PairSamples Load(const unsigned char* row, int64_t k) {
    const unsigned char* g = row + k * kInfo.unitBytes;
    return {Field(g, kAt.y), Field(g, kAt.cb), Field(g, kAt.y1), Field(g, kAt.cr)};
  }
};

// Pairs of "v210": the samples Cb Y'0 Cr Y'1 of each pair in sequence,
// three 10-bit fields a word. A pair lies in the row's words even when it
// ends a partial group, so nothing past the row is read.
template <int kWp>
struct V210Fields {
  static int32_t Field(const unsigned char* row, int64_t k, pix::V210Component c) {
    return pix::FromField(pix::V210ReadSample10(row, pix::V210SampleIndex(k, c)), 10, kWp);
  }
  static PairSamples Load(const unsigned char* row, int64_t k) {
    return {Field(row, k, pix::kV210Y0), Field(row, k, pix::kV210Cb), Field(row, k, pix::kV210Y1),
            Field(row, k, pix::kV210Cr)};
  }
};

template <class C, PixelFormat F>
struct Pairs422Source : Pairs422Facts<C, F> {
  using B = Pairs422Facts<C, F>;
  using typename B::Sample;
  using B::kInfo, B::P, B::kWp, B::S;
  static constexpr ChromaUp kUp = ChromaUp::kSameWidth;
  using Pairs = std::conditional_t<F == pf::kv210, V210Fields<kWp>, PairFields<F, kWp>>;
  static_assert(!C::kAlpha, "4:2:2 layouts have no alpha");

  // Into 10-bit samples the pixels go eight at a time in 16-bit lanes
  // (YCbCrToRgbByDoubles, YCbCrSampleToRgb's results), from the codes of
  // every working precision (8, 10 or 12 bits).
  static constexpr bool kWords = P == 10;
  struct NoWords {
    explicit NoWords(int32_t) {}
  };
  using Words = std::conditional_t<kWords, YCbCrToRgbByDoubles<S, P, Luma::kVideo>, NoWords>;

  CoefficientSet k;
  [[no_unique_address]] Words words;
  int64_t pairs;
  explicit Pairs422Source(const RoutineCall& c)
      : k(SelectCoefficients(c.ycbcrMatrix, S)), words(c.ycbcrMatrix), pairs((static_cast<int64_t>(c.width) + 1) >> 1) {}

  void Read(const unsigned char* row, int64_t k0, int n, Sample* out) const {
    if constexpr (kWords) {
      for (int j0 = 0; j0 < n; j0 += kBlock) {
        ReadBlock(row, k0 + j0, std::min(kBlock, n - j0), out + static_cast<int64_t>(j0) * C::kSlots);
      }
    } else {
      ReadPixels(row, k0, n, out);
    }
  }

  // Pixels x0 .. x0 + m - 1 (m at most kBlock) in 16-bit lanes: the pairs
  // they lie in, and the one after them (the chroma of the last odd pixel),
  // read into planes; each odd pixel's chroma the rounded mean of its pair's
  // and the next pair's, UpMean's (the pair after the row's last standing in
  // with that pair's own chroma, whose mean with itself is UpEven's); then
  // eight pixels a conversion. The planes run on a register past the pixels
  // (zeros, converted and thrown away).
  static constexpr int kBlock = 256;
  void ReadBlock(const unsigned char* row, int64_t x0, int m, Sample* out) const
    requires kWords
  {
    constexpr int kPad = 16;
    alignas(16) uint16_t ys[kBlock + 2 + kPad], cbs[kBlock / 2 + 2 + kPad], crs[kBlock / 2 + 2 + kPad];
    alignas(16) uint16_t cbx[kBlock + 2 + kPad], crx[kBlock + 2 + kPad];
    const int64_t p0 = x0 >> 1;
    const int count = static_cast<int>(((x0 + m - 1) >> 1) + 1 - p0);  // the pairs of the pixels
    const int loaded = static_cast<int>(std::min<int64_t>(count + 1, pairs - p0));
    const auto put = [&](int j, int32_t y0, int32_t cb, int32_t y1, int32_t cr) {
      ys[2 * j] = static_cast<uint16_t>(y0), ys[2 * j + 1] = static_cast<uint16_t>(y1);
      cbs[j] = static_cast<uint16_t>(cb), crs[j] = static_cast<uint16_t>(cr);
    };
    if constexpr (F == pf::kv210) {
      ycc::V210PairReaderAt<kWp>::Pairs(row, p0, loaded, [&](int j, const auto& s) { put(j, s.y0, s.cb, s.y1, s.cr); });
    } else {
      for (int j = 0; j < loaded; ++j) {
        const PairSamples s = Pairs::Load(row, p0 + j);
        put(j, s.y0, s.cb, s.y1, s.cr);
      }
    }
    if (loaded == count) cbs[count] = cbs[count - 1], crs[count] = crs[count - 1];
    std::fill(ys + 2 * count, ys + 2 * count + kPad, uint16_t{0});
    std::fill(cbs + count + 1, cbs + count + 1 + kPad, uint16_t{0});
    std::fill(crs + count + 1, crs + count + 1 + kPad, uint16_t{0});
    const auto load = [](const uint16_t* v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v)); };
    const auto loadl = [](const uint16_t* v) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)); };
    const auto store = [](uint16_t* v, __m128i x) { _mm_store_si128(reinterpret_cast<__m128i*>(v), x); };
    for (int j = 0; j < count + 4; j += 4) {
      const __m128i cb = loadl(cbs + j), cr = loadl(crs + j);
      store(cbx + 2 * j, _mm_unpacklo_epi16(cb, _mm_avg_epu16(cb, loadl(cbs + j + 1))));
      store(crx + 2 * j, _mm_unpacklo_epi16(cr, _mm_avg_epu16(cr, loadl(crs + j + 1))));
    }
    const int i0 = static_cast<int>(x0 & 1);
    for (int j = 0; j < m; j += 8, out += 8 * C::kSlots) {
      __m128i r, g, b;
      words.Convert(load(ys + i0 + j), load(cbx + i0 + j), load(crx + i0 + j), r, g, b);
      PutEightSlots<C>(out, r, g, b, 0, std::min(8, m - j));
    }
  }

  void ReadPixels(const unsigned char* row, int64_t k0, int n, Sample* out) const {
    UpsamplePixels<kUp>(
        pairs, k0, n, [&](int64_t at) { return Pairs::Load(row, at); },
        [&](int64_t, const PairSamples& p, bool second, int32_t cb, int32_t cr) {
          const Rgb v = YCbCrSampleToRgb<S, P, Luma::kVideo>(second ? p.y1 : p.y0, cb, cr, k);
          PutSlots<C>(out, RgbaSamples{v.r, v.g, v.b, 0});
          out += C::kSlots;
        });
  }
};

// ---------------------------------------------------------------------------
// The reader of each layout, chosen from the catalogue.

template <class C, PixelFormat F>
consteval auto PickSource() {
  constexpr const PixelFormatInfo& f = kFormatInfo<F>;
  static_assert(f.range != SampleRange::kSignedChroma, "no R'G'B' coding reads signed chroma");
  if constexpr (f.chroma == ChromaSampling::k422) {
    return std::type_identity<Pairs422Source<C, F>>{};
  } else if constexpr (f.range == SampleRange::kFloat) {
    return std::type_identity<PixelsSource<C, FloatPixel<C>>>{};
  } else if constexpr (f.model == ColourModel::kYCbCr) {
    return std::type_identity<PixelsSource<C, YccFieldsPixel<C, F>>>{};
  } else {
    return std::type_identity<PixelsSource<C, RgbFieldsPixel<C, F>>>{};
  }
}

// The encoders' reader of layout F for coding C.
template <class C, PixelFormat F>
using SourceOf = typename decltype(PickSource<C, F>())::type;

}  // namespace vorel::rgbio
