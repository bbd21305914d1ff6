// Writers of every pixel layout but "yuvu" (signed chroma, which no R'G'B'
// coding writes) for the decoders of the R'G'B' codings: each stores decoded
// full-range R'G'B' samples (and alpha) of the coding's precision into a
// stored row. The converting writers take the groups of a coding's rows
// (WriterGroups, G below), so that the codings whose rows give the same
// groups share every writer.
//
// Shapes, each configured from the catalogue:
// - PackedTarget: the 8-bit full-range layouts of three or four bytes a
//   pixel, whose bytes the decoder fills directly (the alpha of a coding
//   without alpha is the alphaFill value);
// - PixelsTarget over a pixel writer, one pixel a unit: R'G'B' fields
//   (full range widened or narrowed, video range), Y'CbCr 4:4:4 fields,
//   "r4fl" floats;
// - Pairs422Target, the 4:2:2 layouts: each pixel converted at the layout's
//   working precision, chroma filtered 1, 2, 1 around the pair's even pixel
//   (pixel 0 standing in for pixel -1, and the even pixel for the missing
//   odd one of an odd width).
//
// Exactly the row's stored bytes are written; bits a layout gives no sample
// are written as zero.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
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
#include "families/common/rgb_levels.h"
#include "families/common/ycbcr_writers.h"

namespace vorel::rgbio {

// Groups the converting writers take: R, G, B, and the coded alpha where
// the writer keeps it; the progressive rows of the codings with alpha A, R,
// G, B, their coded order, whether the writer keeps the alpha or not, so
// that they are rebuilt in place a band at a time (the interlaced rows'
// writers measured faster with the others). The 4:2:2 writers take the
// same groups.
using RgbGroups = GroupLayout<3, std::array<int8_t, kMaxSlots>{0, 1, 2, -1, -1, -1}>;
using RgbaGroups = GroupLayout<4, std::array<int8_t, kMaxSlots>{0, 1, 2, 3, -1, -1}>;
using ArgbGroups = GroupLayout<4, std::array<int8_t, kMaxSlots>{1, 2, 3, 0, -1, -1}>;

// The field value a decoder of a coding of C's precision writes into the
// alpha of layout F when its coding has none: opaque when the low byte of
// alphaFill is not 0.
template <class C, PixelFormat F>
inline uint32_t FillOf(const RoutineCall& c) {
  constexpr const PixelFormatInfo& f = kFormatInfo<F>;
  if constexpr (HasAlpha(f)) {
    return pix::AlphaFillValue(f, RgbCodingFacts<C>::kKind, pix::AlphaFillOpaque(static_cast<uint32_t>(c.alphaFill)));
  } else {
    return 0;
  }
}

// ---------------------------------------------------------------------------
// 8-bit full-range R'G'B' layouts, written directly.

template <class C, PixelFormat F>
struct PackedTarget {
  using Sample = typename C::Sample;
  static constexpr PixelFormat kFormat = F;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  static constexpr SamplePlaces kAt = kInfo.places;
  static constexpr bool kHasAlpha = HasAlpha(kInfo);
  static constexpr int kBytes = kInfo.unitBytes;
  static_assert(sizeof(Sample) == 1 && C::kBits == 8 && kInfo.codeBits == 8 && kInfo.range == SampleRange::kFull &&
                kInfo.model == ColourModel::kRGB && kInfo.unit == PixelUnit::kPixel);
  using Layout = GroupLayout<kBytes,
                             std::array<int8_t, kMaxSlots>{kAt.r, kAt.g, kAt.b,
                                                           static_cast<int8_t>(C::kAlpha && kHasAlpha ? kAt.a : -1),
                                                           -1, -1},
                             !C::kAlpha && kHasAlpha ? kAt.a : -1>;
  static constexpr bool kDirect = true;

  Sample fill;
  explicit PackedTarget(const RoutineCall& c) : fill(static_cast<Sample>(FillOf<C, F>(c))) {}
  Sample Fill() const { return fill; }

  void Write(unsigned char* row, int64_t k0, int n, const Sample* groups, int64_t) const {
    std::memcpy(row + kBytes * k0, groups, static_cast<size_t>(kBytes) * static_cast<size_t>(n));
  }
};

// ---------------------------------------------------------------------------
// Pixel writers: Put(p, r, g, b, alphaField) stores one pixel; AlphaField(a)
// is the field value of a coded alpha a.

// R'G'B' layouts: full range widened or narrowed to each field's width
// (shifted, never rounded), video range converted at the working precision;
// alpha is full range.
template <class C, PixelFormat F>
struct RgbFieldsWriter : RgbFieldsFacts<C, F> {
  using B = RgbFieldsFacts<C, F>;
  using typename B::Fields;
  using B::kInfo, B::kAt, B::P, B::kWp, B::kVideo;

  sse::RowStores stores;
  explicit RgbFieldsWriter(const RoutineCall& c) : stores(c.rowBytes, c.height) {}

  static uint32_t Colour(int32_t v, int place) {
    if constexpr (kVideo) {
      return pix::ToField(FullRgbToVideo<P, kWp>(v), kWp, FieldBits<F>(place));
    } else {
      return pix::ToField(v, P, FieldBits<F>(place));
    }
  }
  static uint32_t AlphaField(int32_t a) {
    static_assert(kInfo.alpha == AlphaKind::kFull8 || kInfo.alpha == AlphaKind::kFull16);
    return pix::ToField(a, P, kInfo.codeBits);
  }
  void Put(uint8_t* p, int32_t r, int32_t g, int32_t b, uint32_t alpha) const {
    Fields::StorePixel(p, alpha, Colour(r, kAt.r), Colour(g, kAt.g), Colour(b, kAt.b));
  }

  // Eight pixels at a time where the fields take them with SSE2: 8-bit
  // samples, full range as they are, video range at 8 bits ("VRGB"); 10-bit
  // samples of word lanes (WriterGroups::kWordLanes), full range, narrowed
  // to fields of fewer bits as Colour does, or widened into theirs.
  static constexpr int kColourBits = FieldBits<F>(kAt.r);
  static constexpr int kValueBits = kVideo ? kWp : P == 10 ? std::min(P, kColourBits) : P;
  static constexpr bool kWordLanes = requires { requires C::kWordLanes; };
  static constexpr bool kEight =
      ((P == 8 && kValueBits == 8) ||
       (P == 10 && kWordLanes && !kVideo && FieldBits<F>(kAt.g) == kColourBits && FieldBits<F>(kAt.b) == kColourBits)) &&
      ycc::RgbEightFormOf<F, kValueBits>() != ycc::RgbEightForm::kPixels;
  // Alpha field values of eight coded alphas in 16-bit lanes.
  [[gnu::always_inline]] static __m128i AlphaWords(__m128i a) {
    if constexpr (kInfo.codeBits >= P) {
      return _mm_slli_epi16(a, kInfo.codeBits - P);
    } else {
      return _mm_srli_epi16(a, P - kInfo.codeBits);
    }
  }
  // The samples in 16-bit lanes, 0 .. 2^P - 1, with the alpha field values.
  [[gnu::always_inline]] void PutEight(uint8_t* p, __m128i r, __m128i g, __m128i b, __m128i alpha) const
    requires kEight
  {
    if constexpr (kVideo) {
      using V = ycc::FullToVideoWords<8, 127>;  // FullRgbToVideo<8, 8>
      r = V::Of(r), g = V::Of(g), b = V::Of(b);
    } else if constexpr (kValueBits < P) {
      r = _mm_srli_epi16(r, P - kValueBits), g = _mm_srli_epi16(g, P - kValueBits), b = _mm_srli_epi16(b, P - kValueBits);
    }
    ycc::StoreRgbEight<F, kValueBits>(p, r, g, b, alpha, stores);
  }
};

// Y'CbCr on scale S of `count` pixels of R'G'B' groups of layout L, from
// group g on, into y, cb and cr (RgbRunToYCbCr at the layout's places).
template <int P, int S, Luma L, class Layout, class Sample>
void RgbRunToYCbCr(const Sample* g, int count, const CoefficientSet& k, int32_t* y, int32_t* cb, int32_t* cr) {
  vorel::RgbRunToYCbCr<P, S, L, Layout::kStride, Layout::Pos(kSampleR), Layout::Pos(kSampleG), Layout::Pos(kSampleB)>(
      g, count, k, y, cb, cr);
}

// Y'CbCr 4:4:4 layouts: the colour matrix onto the luma scale of the working
// precision, each value placed into its field; alpha to video or full range.
template <class C, PixelFormat F>
struct YccFieldsWriter : YccFieldsFacts<C, F> {
  using B = YccFieldsFacts<C, F>;
  using typename B::Fields;
  using B::kInfo, B::kAt, B::P, B::kWp, B::S, B::L;

  // Four byte fields filling a 32-bit pixel, values at 8 bits: a run goes
  // eight pixels two stores (the packs clamp as Field does).
  static constexpr bool kBytePixels = kWp == 8 && kInfo.codeBits == 8 && kInfo.unitBytes == 4 &&
                                      !Fields::kPacked && Fields::kHasAlpha &&
                                      (1 << kAt.y | 1 << kAt.cb | 1 << kAt.cr | 1 << kAt.a) == 15;

  // Three packed fields filling a little-endian 32-bit word ("v410"), each
  // at least the values' width: eight pixels two stores.
  static constexpr bool kPackedWord = Fields::kPacked && Fields::kWordBytes == 4 && kInfo.unitBytes == 4 &&
                                      !Fields::kHasAlpha && Fields::kOrder == ByteOrder::kLittle &&
                                      FieldBits<F>(kAt.y) >= kWp && FieldBits<F>(kAt.cb) >= kWp &&
                                      FieldBits<F>(kAt.cr) >= kWp;

  // Four 16-bit fields, values at most 16 bits: eight pixels four stores.
  static constexpr bool kWideFields = ycc::WideFields<Fields>() && FieldBits<F>(kAt.y) == 16 && kWp <= 16;

  // 8-bit samples converted eight pixels at a time in 16-bit lanes and
  // stored at once (PutEight): onto the 219 scale into four byte fields,
  // alpha full range or video range; onto the 876 scale into four 16-bit
  // fields, alpha 10-bit video range, or packed fields of a word.
  static constexpr bool kEightBytes = P == 8 && S == 219 && kBytePixels &&
                                      (kInfo.alpha == AlphaKind::kFull8 || kInfo.alpha == AlphaKind::kVideo8);
  static constexpr bool kEightWide = P == 8 && S == 876 && kWp == 10 &&
                                     ((kWideFields && kInfo.alpha == AlphaKind::kVideo16) || kPackedWord);
  static constexpr bool kEight = kEightBytes || kEightWide;
  struct NoWords {
    explicit NoWords(const CoefficientSet&) {}
  };
  using Words = std::conditional_t<kEight, Rgb8ToYCbCrEight<S, L>, NoWords>;

  CoefficientSet k;
  [[no_unique_address]] Words eight;
  sse::RowStores stores;
  explicit YccFieldsWriter(const RoutineCall& c)
      : k(SelectCoefficients(c.ycbcrMatrix, S)), eight(k), stores(c.rowBytes, c.height) {}

  static uint32_t Field(int32_t v, int place) { return pix::ToField(v, kWp, FieldBits<F>(place)); }
  static uint32_t AlphaField(int32_t a) {
    if constexpr (kInfo.alpha == AlphaKind::kFull8) {
      return pix::ToField(a, P, 8);
    } else {
      static_assert(kInfo.alpha == AlphaKind::kVideo8 || kInfo.alpha == AlphaKind::kVideo16);
      return pix::ToField(FullAlphaToVideo<P, kWp>(a), kWp, kInfo.codeBits);
    }
  }
  void Put(uint8_t* p, int32_t r, int32_t g, int32_t b, uint32_t alpha) const {
    const YCbCr v = RgbToYCbCr<P, S, L>(r, g, b, k);
    PutYCbCr(p, v.y, v.cb, v.cr, alpha);
  }
  // The pixel converted already (runs of pixels are converted at once).
  void PutYCbCr(uint8_t* p, int32_t y, int32_t cb, int32_t cr, uint32_t alpha) const {
    Fields::StorePixel(p, alpha, Field(y, kAt.y), Field(cb, kAt.cb), Field(cr, kAt.cr));
  }
  template <class Layout, class Sample>
  void ConvertRun(const Sample* g, int count, int32_t* y, int32_t* cb, int32_t* cr) const {
    RgbRunToYCbCr<P, S, L, Layout>(g, count, k, y, cb, cr);
  }
  // Alpha field values of eight coded alphas in 16-bit lanes.
  [[gnu::always_inline]] static __m128i AlphaWords(__m128i a) {
    if constexpr (kInfo.alpha == AlphaKind::kFull8) {
      return a;
    } else if constexpr (kInfo.alpha == AlphaKind::kVideo8) {
      return ycc::FullToVideoWords<8, 126>::Of(a);  // FullAlphaToVideo<8, 8>
    } else {
      static_assert(kInfo.alpha == AlphaKind::kVideo16 && kWp == 10);
      return _mm_slli_epi16(ycc::FullToVideoWords<10, 126>::Of(a), kInfo.codeBits - kWp);  // FullAlphaToVideo<8, 10>
    }
  }
  // The samples in 16-bit lanes, 0 .. 255, with the alpha field values.
  [[gnu::always_inline]] void PutEight(uint8_t* p, __m128i r, __m128i g, __m128i b, __m128i alpha) const
    requires kEight
  {
    if constexpr (kEightBytes) {
      __m128i at[4];
      eight.Convert(r, g, b, at[kAt.y], at[kAt.cb], at[kAt.cr]);
      at[kAt.a] = _mm_and_si128(alpha, _mm_set1_epi16(0xFF));  // the value's low byte, as a pixel store takes it
      ycc::StoreBytePixels(p, at, stores);
    } else {
      __m128i y, cb, cr;
      eight.Convert(r, g, b, y, cb, cr);
      PutEightValues(p, y, cb, cr, alpha);
    }
  }
  // Eight pixels of four 16-bit fields or of packed fields from 16-bit
  // lanes of their values (clamped to 0 .. 2^kWp - 1 here, as Field clamps
  // them) and of their alpha field values.
  [[gnu::always_inline]] void PutEightValues(uint8_t* p, __m128i y, __m128i cb, __m128i cr, __m128i alpha) const
    requires(kWideFields || kPackedWord)
  {
    static_assert(kWp <= 15, "values and their clamp in signed 16-bit lanes");
    const __m128i top = _mm_set1_epi16(static_cast<int16_t>(pix::MaxCode(kWp)));
    y = sse::ClampWords(y, top), cb = sse::ClampWords(cb, top), cr = sse::ClampWords(cr, top);
    if constexpr (kWideFields) {
      ycc::StoreWideWords<Fields, 16 - kWp>(p, y, cb, cr, alpha, stores);
    } else {
      static_assert(FieldBits<F>(kAt.y) == FieldBits<F>(kAt.cb) && FieldBits<F>(kAt.y) == FieldBits<F>(kAt.cr));
      ycc::StorePackedWords<Fields, FieldBits<F>(kAt.y), FieldBits<F>(kAt.y) - kWp>(p, y, cb, cr, stores);
    }
  }
  // A run of pixels converted already, with their alpha field values.
  void PutRun(uint8_t* p, const int32_t* y, const int32_t* cb, const int32_t* cr, const uint32_t* alpha,
              int n) const {
    int i = 0;
    if constexpr (kBytePixels) {
      // Eight 32-bit values as 16-bit lanes, saturated.
      const auto words = [](const void* v) {
        const auto* q = static_cast<const uint8_t*>(v);
        return _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16)));
      };
      for (; i + 8 <= n; i += 8, p += 32) {
        __m128i at[4];
        at[kAt.y] = words(y + i), at[kAt.cb] = words(cb + i), at[kAt.cr] = words(cr + i);
        at[kAt.a] = words(alpha + i);
        ycc::StoreBytePixels(p, at, stores);
      }
    } else if constexpr (kWideFields || kPackedWord) {
      // Eight 32-bit values as 16-bit lanes: the samples saturated (the
      // clamp then takes them as Field does), the alpha field values' low
      // 16 bits, sign-extended so that the signed pack keeps them.
      const auto load = [](const void* v) { return _mm_loadu_si128(static_cast<const __m128i*>(v)); };
      const auto words = [&](const int32_t* v) { return _mm_packs_epi32(load(v), load(v + 4)); };
      for (; i + 8 <= n; i += 8, p += 8 * kInfo.unitBytes) {
        PutEightValues(p, words(y + i), words(cb + i), words(cr + i), ycc::Low16Words(alpha + i));
      }
    }
    for (; i < n; ++i, p += kInfo.unitBytes) PutYCbCr(p, y[i], cb[i], cr[i], alpha[i]);
  }
};

// "r4fl": zero-based Y', Cb and Cr on the float scale of the coding, each
// code divided into a float; alpha divided by its full-range maximum.
template <class G>
struct FloatWriter {
  using Facts = RgbCodingFacts<G>;
  using Fields = pix::Fields<pf::kr4fl>;
  static constexpr PixelFormat kFormat = pf::kr4fl;
  static constexpr FloatCoding K = Facts::kFloat;
  static constexpr int S = kFloatCoding<K>.S;

  // 8-bit samples onto the 876 scale: eight pixels converted at a time in
  // 16-bit lanes and written four at a time (PutEight), alpha handed over as
  // the codes.
  static constexpr bool kEight = Facts::P == 8 && S == 876 && !kFloatCoding<K>.videoAlpha;
  struct NoWords {
    explicit NoWords(const CoefficientSet&) {}
  };
  using Words = std::conditional_t<kEight, Rgb8ToYCbCrEight<S, Luma::kZeroBased>, NoWords>;

  CoefficientSet k;
  [[no_unique_address]] Words eight;
  uint32_t fill;  // the alpha field of a coding without alpha
  // Plain stores at every frame size: a 1080p frame of floats is past the
  // streaming size, and streaming it measured 5-9% slower.
  [[no_unique_address]] sse::PlainStores stores;
  explicit FloatWriter(const RoutineCall& c)
      : k(SelectCoefficients(c.ycbcrMatrix, S)), eight(k), fill(FillOf<G, pf::kr4fl>(c)) {}

  static uint32_t AlphaField(int32_t a) { return std::bit_cast<uint32_t>(AlphaToFloat<K>(a)); }
  [[gnu::always_inline]] static __m128i AlphaWords(__m128i a) { return a; }
  // The samples in 16-bit lanes, 0 .. 255, with the alpha codes (unused
  // for a coding without alpha).
  [[gnu::always_inline]] void PutEight(uint8_t* p, __m128i r, __m128i g, __m128i b, __m128i alpha) const
    requires kEight
  {
    __m128i y, cb, cr;
    eight.Convert(r, g, b, y, cb, cr);
    const __m128i none = _mm_setzero_si128();
    const auto field = [&](__m128i codes) {  // AlphaField of four codes in 32-bit lanes
      if constexpr (G::kAlpha) {
        return ycc::AlphaFloats<K>(codes);
      } else {
        return _mm_set1_epi32(static_cast<int32_t>(fill));
      }
    };
    ycc::PutEightFloats<Fields, K>(p, y, cb, cr, field(_mm_unpacklo_epi16(alpha, none)),
                                    field(_mm_unpackhi_epi16(alpha, none)), stores);
  }
  void Put(uint8_t* p, int32_t r, int32_t g, int32_t b, uint32_t alpha) const {
    const YCbCr v = RgbToYCbCr<Facts::P, S, Luma::kZeroBased>(r, g, b, k);
    PutYCbCr(p, v.y, v.cb, v.cr, alpha);
  }
  void PutYCbCr(uint8_t* p, int32_t y, int32_t cb, int32_t cr, uint32_t alpha) const {
    Fields::StorePixel(p, alpha, std::bit_cast<uint32_t>(LumaToFloat<K>(y)),
                       std::bit_cast<uint32_t>(ChromaToFloat<K>(cb)), std::bit_cast<uint32_t>(ChromaToFloat<K>(cr)));
  }
  // Runs of pixels are converted at once, then written four at a time.
  template <class Layout, class Sample>
  void ConvertRun(const Sample* g, int count, int32_t* y, int32_t* cb, int32_t* cr) const {
    RgbRunToYCbCr<Facts::P, S, Luma::kZeroBased, Layout>(g, count, k, y, cb, cr);
  }
  void PutRun(uint8_t* p, const int32_t* y, const int32_t* cb, const int32_t* cr, const uint32_t* alpha,
              int n) const {
    int i = ycc::PutFloatPixels<Fields, K>(p, y, cb, cr, alpha, n, stores);
    for (p += static_cast<int64_t>(i) * 16; i < n; ++i, p += 16) PutYCbCr(p, y[i], cb[i], cr[i], alpha[i]);
  }
};

// Units of one pixel through a pixel writer. Alpha is the coded one when
// both the coding and the layout have it (the groups hold it), else the
// alphaFill value.
template <class G, class Writer>
struct PixelsTarget {
  using Sample = typename G::Sample;
  static constexpr PixelFormat kFormat = Writer::kFormat;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<kFormat>;
  static constexpr int64_t kBytes = kInfo.unitBytes;
  static constexpr bool kCodedAlpha = G::kAlpha;
  using Layout = typename G::Layout;
  static constexpr bool kDirect = false;
  static_assert(kInfo.unit == PixelUnit::kPixel);
  // Writers into Y'CbCr convert a run of pixels at once, a setup and a tail
  // a run, and are written beside the lookups in long pieces; those of
  // R'G'B' fields place eight pixels at a time with SSE2 where the fields
  // allow (PutEight), in pieces of 16 (32 measured 3-8% slower with alpha);
  // the others place every pixel's fields one by one, dear enough for short
  // pieces (see PieceUnits in core/codec.h).
  static constexpr bool kConvertsRuns =
      requires(const Writer& w, const Sample* g, int32_t* v) { w.template ConvertRun<Layout>(g, 1, v, v, v); };
  static constexpr bool kEight = requires(const Writer& w, uint8_t* q, __m128i v) { w.PutEight(q, v, v, v, v); };
  static_assert(!kEight || (sizeof(Sample) == 1 && (Layout::kStride == 3 || Layout::kStride == 4)) ||
                (sizeof(Sample) == 2 && Layout::kStride == 4));
  static constexpr int kPieceUnits = kEight ? 16 : kConvertsRuns ? 32 : 8;

  Writer writer;
  uint32_t fill;
  explicit PixelsTarget(const RoutineCall& c) : writer(c), fill(FillOf<G, kFormat>(c)) {}
  Sample Fill() const { return 0; }

  void Write(unsigned char* row, int64_t k0, int n, const Sample* groups, int64_t) const {
    unsigned char* p = row + kBytes * k0;
    const Sample* g = groups;
    if constexpr (kConvertsRuns && !kEight) {
      constexpr int kBlock = 256;
      int32_t ys[kBlock], cbs[kBlock], crs[kBlock];
      uint32_t alphas[kBlock];
      for (int j0 = 0; j0 < n; j0 += kBlock) {
        const int m = std::min(kBlock, n - j0);
        writer.template ConvertRun<Layout>(g, m, ys, cbs, crs);
        for (int j = 0; j < m; ++j, g += Layout::kStride) {
          alphas[j] = fill;
          if constexpr (kCodedAlpha) alphas[j] = writer.AlphaField(g[Layout::Pos(kSampleA)]);
        }
        writer.PutRun(p, ys, cbs, crs, alphas, m);
        p += kBytes * m;
      }
    } else {
      int j = 0;
      if constexpr (kEight) {
        const __m128i fills = _mm_set1_epi16(static_cast<int16_t>(fill));
        if constexpr (sizeof(Sample) == 1) {
          // Eight pixels of the groups, each sample a byte of its pixel's 32-bit lane.
          for (; j + 8 <= n; j += 8, p += 8 * kBytes, g += 8 * Layout::kStride) {
            const __m128i v0 = colour_sse::FourPixels<Layout::kStride>(g);
            const __m128i v1 = colour_sse::FourPixels<Layout::kStride>(g, 1);
            const auto lanes = [&](int s) { return colour_sse::BytesOfLanes(v0, v1, Layout::Pos(s)); };
            __m128i alpha = fills;
            if constexpr (kCodedAlpha) alpha = writer.AlphaWords(lanes(kSampleA));
            writer.PutEight(p, lanes(kSampleR), lanes(kSampleG), lanes(kSampleB), alpha);
          }
        } else {
          // Eight groups of four 16-bit samples, transposed: sample i of
          // every pixel in at[i].
          for (; j + 8 <= n; j += 8, p += 8 * kBytes, g += 8 * Layout::kStride) {
            const auto load = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + 8 * i)); };
            const __m128i t0 = _mm_unpacklo_epi16(load(0), load(1)), t1 = _mm_unpackhi_epi16(load(0), load(1));
            const __m128i t2 = _mm_unpacklo_epi16(load(2), load(3)), t3 = _mm_unpackhi_epi16(load(2), load(3));
            const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
            const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
            const __m128i at[4] = {_mm_unpacklo_epi64(u0, u2), _mm_unpackhi_epi64(u0, u2), _mm_unpacklo_epi64(u1, u3),
                                   _mm_unpackhi_epi64(u1, u3)};
            __m128i alpha = fills;
            if constexpr (kCodedAlpha) alpha = writer.AlphaWords(at[Layout::Pos(kSampleA)]);
            writer.PutEight(p, at[Layout::Pos(kSampleR)], at[Layout::Pos(kSampleG)], at[Layout::Pos(kSampleB)], alpha);
          }
        }
      }
      for (; j < n; ++j, p += kBytes, g += Layout::kStride) {
        uint32_t alpha = fill;
        if constexpr (kCodedAlpha) alpha = writer.AlphaField(g[Layout::Pos(kSampleA)]);
        writer.Put(p, g[Layout::Pos(kSampleR)], g[Layout::Pos(kSampleG)], g[Layout::Pos(kSampleB)], alpha);
      }
    }
  }
};

// ---------------------------------------------------------------------------
// 4:2:2 layouts.

// Pairs of "2vuy", "yuvs", "UYVY", "v216" and "Y216": one pair a unit,
// values at precision kWp placed into the catalogue's fields.
template <PixelFormat F, int kWp>
struct PairStore {
  using Fields = pix::Fields<F>;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  static constexpr SamplePlaces kAt = kInfo.places;
  static_assert(kInfo.unit == PixelUnit::kPair);
  // Four byte fields a pair, the values at 8 bits: eight pairs two stores.
  static constexpr bool kBytePairs = kInfo.unitBytes == 4 && Fields::kFieldBytes == 1 && !Fields::kPacked &&
                                     kInfo.codeBits == 8 && kWp == 8;
  // Four 16-bit fields a pair: four pairs two stores.
  static constexpr bool kWidePairs = kInfo.unitBytes == 8 && Fields::kFieldBytes == 2 && !Fields::kPacked &&
                                     kWp <= kInfo.codeBits && kInfo.codeBits <= 16 &&
                                     (1 << kAt.y | 1 << kAt.cb | 1 << kAt.y1 | 1 << kAt.cr) == 0x55;

  static uint32_t Field(int32_t v) {
    if constexpr (F == pf::kY216) {
      return pix::WriteY216(v, kWp);
    } else {
      return pix::ToField(v, kWp, kInfo.codeBits);
    }
  }
  static void Put(unsigned char* row, int64_t k, int32_t y0, int32_t cb, int32_t y1, int32_t cr) {
    unsigned char* g = row + k * kInfo.unitBytes;
    Fields::Store(g, kAt.y, Field(y0));
    Fields::Store(g, kAt.cb, Field(cb));
    Fields::Store(g, kAt.y1, Field(y1));
    Fields::Store(g, kAt.cr, Field(cr));
  }
  // Eight pairs at p from their samples in 16-bit lanes (each 0 .. 2^15 - 1),
  // clamped and widened as Field does.
  static void PutEight(unsigned char* p, __m128i y0, __m128i cb, __m128i y1, __m128i cr, const sse::RowStores& stores)
    requires(kBytePairs || kWidePairs)
  {
    if constexpr (kBytePairs) {
      __m128i at[4];
      at[kAt.y] = y0, at[kAt.cb] = cb, at[kAt.y1] = y1, at[kAt.cr] = cr;
      ycc::StoreBytePixels(p, at, stores);
    } else {
      const __m128i top = _mm_set1_epi16(static_cast<int16_t>(pix::MaxCode(kWp)));
      const auto field = [&](__m128i v) {
        v = _mm_slli_epi16(sse::ClampWords(v, top), kInfo.codeBits - kWp);
        return Fields::kOrder == ByteOrder::kBig ? sse::SwapBytes16(v) : v;
      };
      __m128i at[4];
      at[kAt.y / 2] = field(y0), at[kAt.cb / 2] = field(cb), at[kAt.y1 / 2] = field(y1), at[kAt.cr / 2] = field(cr);
      const __m128i lo01 = _mm_unpacklo_epi16(at[0], at[1]), lo23 = _mm_unpacklo_epi16(at[2], at[3]);
      const __m128i hi01 = _mm_unpackhi_epi16(at[0], at[1]), hi23 = _mm_unpackhi_epi16(at[2], at[3]);
      stores.Put(p, _mm_unpacklo_epi32(lo01, lo23));
      stores.Put(p + 16, _mm_unpackhi_epi32(lo01, lo23));
      stores.Put(p + 32, _mm_unpacklo_epi32(hi01, hi23));
      stores.Put(p + 48, _mm_unpackhi_epi32(hi01, hi23));
    }
  }

  // Pairs k0 .. k0 + n - 1 from their samples.
  static void PutRun(unsigned char* row, int64_t k0, int n, const int32_t* y0, const int32_t* cb, const int32_t* y1,
                     const int32_t* cr, const sse::RowStores& stores) {
    unsigned char* p = row + k0 * kInfo.unitBytes;
    const auto load = [](const int32_t* v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v)); };
    int i = 0;
    if constexpr (kBytePairs) {
      // Eight values as 16-bit lanes, saturated (packus then clamps them as Field does).
      const auto words = [&](const int32_t* v) { return _mm_packs_epi32(load(v), load(v + 4)); };
      for (; i + 8 <= n; i += 8, p += 32) {
        __m128i at[4];
        at[kAt.y] = words(y0 + i), at[kAt.cb] = words(cb + i), at[kAt.y1] = words(y1 + i), at[kAt.cr] = words(cr + i);
        ycc::StoreBytePixels(p, at, stores);
      }
    } else if constexpr (kWidePairs) {
      // Each value clamped and widened to its field as Field does, its low
      // 16 bits sign-extended, so that the signed pack keeps them.
      const __m128i top = _mm_set1_epi32(pix::MaxCode(kWp));
      const auto field = [&](const int32_t* v) {
        return _mm_srai_epi32(_mm_slli_epi32(sse::ClampLanes(load(v), top), 16 + kInfo.codeBits - kWp), 16);
      };
      for (; i + 4 <= n; i += 4, p += 32) {
        __m128i at[4];
        at[kAt.y / 2] = field(y0 + i), at[kAt.cb / 2] = field(cb + i);
        at[kAt.y1 / 2] = field(y1 + i), at[kAt.cr / 2] = field(cr + i);
        __m128i f01 = _mm_packs_epi32(at[0], at[1]), f23 = _mm_packs_epi32(at[2], at[3]);
        if constexpr (Fields::kOrder == ByteOrder::kBig) {
          f01 = sse::SwapBytes16(f01);
          f23 = sse::SwapBytes16(f23);
        }
        const __m128i lo = _mm_unpacklo_epi16(f01, f23), hi = _mm_unpackhi_epi16(f01, f23);
        stores.Put(p, _mm_unpacklo_epi16(lo, hi));
        stores.Put(p + 16, _mm_unpackhi_epi16(lo, hi));
      }
    }
    for (; i < n; ++i) Put(row, k0 + i, y0[i], cb[i], y1[i], cr[i]);
  }
};

// Pairs of "v210", the samples Cb Y'0 Cr Y'1 of each in sequence, three
// to a word. A pair goes in as two halves of 20 bits, Cb | Y'0 << 10 and
// Cr | Y'1 << 10 (10-bit codes), from which every word is two fields or a
// field and a half: from a pair on a word's boundary (every third pair)
// three pairs fill four words whole, twelve pairs sixteen words with SSE2;
// the pairs before the first such and after the last go through
// V210Packer, which completes a word begun before the run.
template <int kWp>
struct V210Store {
  static constexpr bool kBytePairs = false, kWidePairs = false;
  static constexpr int kRunPairs = 128;

  // Pairs k0 .. k0 + n - 1 from their samples, each clamped and widened to
  // its code as ToField does.
  static void PutRun(unsigned char* row, int64_t k0, int n, const int32_t* y0, const int32_t* cb, const int32_t* y1,
                     const int32_t* cr, const sse::RowStores&) {
    const auto code = [](int32_t v) { return pix::ToField(v, kWp, 10); };
    for (int i0 = 0; i0 < n; i0 += kRunPairs) {
      const int m = std::min(kRunPairs, n - i0);
      uint32_t lead[kRunPairs], trail[kRunPairs];
      int i = 0;
      if constexpr (kWp == 10) {
        const __m128i top = _mm_set1_epi32(1023);
        const auto half = [&](const int32_t* low, const int32_t* high) {
          const auto load = [&](const int32_t* v) {
            return sse::ClampLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i0 + i)), top);
          };
          return _mm_or_si128(load(low), _mm_slli_epi32(load(high), 10));
        };
        for (; i + 4 <= m; i += 4) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(lead + i), half(cb, y0));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(trail + i), half(cr, y1));
        }
      }
      for (; i < m; ++i) {
        lead[i] = code(cb[i0 + i]) | code(y0[i0 + i]) << 10;
        trail[i] = code(cr[i0 + i]) | code(y1[i0 + i]) << 10;
      }
      PutHalves(row, k0 + i0, m, lead, trail);
    }
  }

  // Pairs k0 .. k0 + n - 1 from their halves.
  static void PutHalves(unsigned char* row, int64_t k0, int n, const uint32_t* lead, const uint32_t* trail) {
    constexpr uint32_t kLow = 1023;
    const auto put = [&](int64_t from, int i0, int i1) {
      pix::V210Packer out(row, pix::V210SampleIndex(from, pix::kV210Cb));
      for (int i = i0; i < i1; ++i) {
        out.Put(lead[i] & kLow);
        out.Put(lead[i] >> 10);
        out.Put(trail[i] & kLow);
        out.Put(trail[i] >> 10);
      }
      out.Finish();
    };
    const int head = static_cast<int>(std::min<int64_t>((3 - k0 % 3) % 3, n));
    if (head > 0) put(k0, 0, head);
    int i = head;
    unsigned char* w = row + 4 * pix::V210SlotOf(pix::V210SampleIndex(k0 + i, pix::kV210Cb)).word;
    // Twelve pairs, four groups of three, in SSE2: both halves dealt out
    // by their place in a group (lane g holds group g's), each group's
    // four words formed in a lane, then turned to a group's words a
    // register.
    const auto deal = [](const uint32_t* v, __m128i (&at)[3]) {
      const auto load = [&](int j) { return _mm_loadu_ps(reinterpret_cast<const float*>(v + j)); };
      const __m128 v0 = load(0), v1 = load(4), v2 = load(8);
      constexpr int kEven = _MM_SHUFFLE(2, 0, 2, 0);
      at[0] = _mm_castps_si128(_mm_shuffle_ps(_mm_shuffle_ps(v0, v0, _MM_SHUFFLE(0, 3, 0, 0)),
                                              _mm_shuffle_ps(v1, v2, _MM_SHUFFLE(0, 1, 0, 2)), kEven));
      at[1] = _mm_castps_si128(_mm_shuffle_ps(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(0, 0, 0, 1)),
                                              _mm_shuffle_ps(v1, v2, _MM_SHUFFLE(0, 2, 0, 3)), kEven));
      at[2] = _mm_castps_si128(_mm_shuffle_ps(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(0, 1, 0, 2)),
                                              _mm_shuffle_ps(v2, v2, _MM_SHUFFLE(0, 3, 0, 0)), kEven));
    };
    const __m128i low = _mm_set1_epi32(kLow);
    const auto words = [](__m128i a, __m128i b) { return _mm_castsi128_ps(_mm_or_si128(a, b)); };
    for (; i + 12 <= n; i += 12, w += 64) {
      __m128i l[3], t[3];
      deal(lead + i, l), deal(trail + i, t);
      __m128 w0 = words(l[0], _mm_slli_epi32(_mm_and_si128(t[0], low), 20));
      __m128 w1 = words(_mm_srli_epi32(t[0], 10), _mm_slli_epi32(l[1], 10));
      __m128 w2 = words(t[1], _mm_slli_epi32(_mm_and_si128(l[2], low), 20));
      __m128 w3 = words(_mm_srli_epi32(l[2], 10), _mm_slli_epi32(t[2], 10));
      _MM_TRANSPOSE4_PS(w0, w1, w2, w3);
      // Plain stores: the words about a run's ends are read back and
      // written again a word at a time (streamed lines would be flushed).
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_castps_si128(w0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 16), _mm_castps_si128(w1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 32), _mm_castps_si128(w2));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 48), _mm_castps_si128(w3));
    }
    for (; i + 3 <= n; i += 3, w += 16) {
      const uint32_t l0 = lead[i], l1 = lead[i + 1], l2 = lead[i + 2];
      const uint32_t t0 = trail[i], t1 = trail[i + 1], t2 = trail[i + 2];
      pix::StoreLE64(w, (l0 | (t0 & kLow) << 20) | uint64_t{t0 >> 10 | l1 << 10} << 32);
      pix::StoreLE64(w + 8, (t1 | (l2 & kLow) << 20) | uint64_t{l2 >> 10 | t2 << 10} << 32);
    }
    if (i < n) put(k0 + i, i, n);
  }
};

// Pair k is written by the call that holds its even pixel 2k; its odd pixel
// is the next unit (the one after the chunk when the chunk ends on pixel
// 2k), and the odd pixel of pair k - 1 the unit before. The alpha of an
// alpha coding is not kept.
template <class G, PixelFormat F>
struct Pairs422Target : Pairs422Facts<G, F> {
  using B = Pairs422Facts<G, F>;
  using typename B::Sample;
  using B::kInfo, B::P, B::kWp, B::S;
  static constexpr ChromaDown kDown = ChromaDown::kSameWidth;
  using Store = std::conditional_t<F == pf::kv210, V210Store<kWp>, PairStore<F, kWp>>;
  using Layout = typename G::Layout;
  static constexpr bool kDirect = false;

  // 8-bit samples: eight pairs at a time, their sixteen pixels converted in
  // 16-bit lanes (EightPairs), stored straight from the lanes into pairs of
  // four byte or 16-bit fields, through a block of the pairs' samples into
  // "v210" (EightPairsOut).
  static constexpr bool kEightPairs = P == 8 && (S == 876 || (S == 219 && Store::kBytePairs));
  struct NoWords {
    explicit NoWords(const CoefficientSet&) {}
  };
  using Words = std::conditional_t<kEightPairs, Rgb8ToYCbCrEight<S, Luma::kVideo>, NoWords>;
  static constexpr int kBlockPairs = 128;
  // Pieces beside the lookups (see PieceUnits in core/codec.h): onto the 876
  // scale long ones, whose blocks of pairs fill "v210" words whole (16 and
  // 64 measured 2-18% slower there); 32 units onto the 219 scale.
  static constexpr int kPieceUnits = S == 876 ? 128 : 32;

  CoefficientSet k;
  [[no_unique_address]] Words eight;
  sse::RowStores stores;
  explicit Pairs422Target(const RoutineCall& c)
      : k(SelectCoefficients(c.ycbcrMatrix, S)), eight(k), stores(c.rowBytes, c.height) {}
  Sample Fill() const { return 0; }

  // Eight pairs' samples in 16-bit lanes.
  struct PairWords {
    __m128i y0, cb, y1, cr;
  };

  // Pairs 0 .. count - 1 of a run (each with its odd pixel) from the pixels
  // at g, the odd pixel of the pair before the run first: y, cb and cr of
  // eight pixels at a time in 16-bit lanes, the pairs' chroma filtered in
  // lanes, the chroma of the last odd pixel carried to the next eight pairs;
  // put(i, words) takes pairs i .. i + 7. Returns the pairs done, a
  // multiple of eight.
  template <class Put>
  int64_t EightPairs(int64_t count, const Sample* g, Put&& put) const
    requires kEightPairs
  {
    constexpr int T = Layout::kStride;
    const YCbCr before = RgbToYCbCr<P, S, Luma::kVideo>(g[Layout::Pos(kSampleR)], g[Layout::Pos(kSampleG)],
                                                        g[Layout::Pos(kSampleB)], k);
    __m128i carryCb = _mm_cvtsi32_si128(before.cb), carryCr = _mm_cvtsi32_si128(before.cr);
    int64_t i = 0;
    for (g += T; i + 8 <= count; i += 8, g += 16 * T) {
      const auto pixels = [&](int j) { return colour_sse::FourPixels<T>(g, j); };
      const __m128i v0 = pixels(0), v1 = pixels(1), v2 = pixels(2), v3 = pixels(3);
      const auto lanes = [&](__m128i a, __m128i b, int s) { return colour_sse::BytesOfLanes(a, b, Layout::Pos(s)); };
      __m128i ya, cba, cra, yb, cbb, crb;
      eight.Convert(lanes(v0, v1, kSampleR), lanes(v0, v1, kSampleG), lanes(v0, v1, kSampleB), ya, cba, cra);
      eight.Convert(lanes(v2, v3, kSampleR), lanes(v2, v3, kSampleG), lanes(v2, v3, kSampleB), yb, cbb, crb);
      put(i, PairWords{EvenWords(ya, yb), Filter121Words<kDown>(cba, cbb, carryCb), OddWords(ya, yb),
                       Filter121Words<kDown>(cra, crb, carryCr)});
    }
    return i;
  }

  // Pairs p .. p + count - 1 (p > 0, each with its odd pixel) from the
  // pixels at g, the odd pixel of pair p - 1 first, eight at a time; returns
  // the pairs written.
  int64_t EightPairsOut(unsigned char* row, int64_t p, int64_t count, const Sample* g) const
    requires kEightPairs
  {
    if constexpr (Store::kBytePairs || Store::kWidePairs) {
      return EightPairs(count, g, [&](int64_t i, const PairWords& w) {
        Store::PutEight(row + (p + i) * kInfo.unitBytes, w.y0, w.cb, w.y1, w.cr, stores);
      });
    } else {
      // A block of pairs at a time: their samples clamped in their lanes
      // and joined into the pairs' halves (see V210Store) by one multiply
      // and add each, then stored.
      static_assert(kWp == 10);
      int64_t done = 0;
      const __m128i top = _mm_set1_epi16(static_cast<int16_t>(pix::MaxCode(kWp)));
      const __m128i byHalf = _mm_set1_epi32(1 | 1024 << 16);  // low + 1024 high
      while (count - done >= 8) {
        const int m = static_cast<int>(std::min<int64_t>(kBlockPairs, count - done));
        uint32_t lead[kBlockPairs], trail[kBlockPairs];
        const auto halves = [&](uint32_t* out, __m128i low, __m128i high) {
          low = sse::ClampWords(low, top), high = sse::ClampWords(high, top);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_madd_epi16(_mm_unpacklo_epi16(low, high), byHalf));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_madd_epi16(_mm_unpackhi_epi16(low, high), byHalf));
        };
        const int n = static_cast<int>(EightPairs(m, g + 2 * done * Layout::kStride, [&](int64_t i, const PairWords& w) {
          halves(lead + i, w.cb, w.y0), halves(trail + i, w.cr, w.y1);
        }));
        Store::PutHalves(row, p + done, n, lead, trail);
        done += n;
      }
      return done;
    }
  }

  // Pairs are written a block at a time: their pixels converted first (the
  // odd pixel of the pair before a block included), then each pair's
  // samples formed, four pairs at a time where the pair before and the odd
  // pixel are there, then stored.
  void Write(unsigned char* row, int64_t k0, int n, const Sample* groups, int64_t units) const {
    const auto unit = [&](int64_t x) { return groups + (x - k0) * Layout::kStride; };
    const auto blocks = [&](int64_t from, int64_t to) { Blocks(row, k0, from, to, groups, units); };
    const int64_t end = k0 + n;
    const int64_t pairs = (end + 1) >> 1;  // pairs whose even pixel is before `end`
    int64_t from = (k0 + 1) >> 1;
    if constexpr (kEightPairs) {
      // Pair 0 has no pair before it; the pairs after `whole` no odd pixel.
      const int64_t whole = std::min(pairs, units / 2), start = std::max<int64_t>(from, 1);
      if (start + 8 <= whole) {
        blocks(from, start);
        from = start + EightPairsOut(row, start, whole - start, unit(2 * start - 1));
      }
    }
    blocks(from, pairs);
  }

 private:
  // Pairs from .. to - 1 a block at a time (see Write).
  void Blocks(unsigned char* row, int64_t k0, int64_t from, int64_t to, const Sample* groups, int64_t units) const {
    int32_t ys[2 * kBlockPairs + 1], cbs[2 * kBlockPairs + 1], crs[2 * kBlockPairs + 1];
    int32_t y0[kBlockPairs], y1[kBlockPairs], cb[kBlockPairs], cr[kBlockPairs];
    const auto unit = [&](int64_t x) { return groups + (x - k0) * Layout::kStride; };
    const auto load = [](const int32_t* v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v)); };
    const auto store = [](int32_t* v, __m128i x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(v), x); };
    const auto evens = [](__m128i a, __m128i b) {
      return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
    };
    const auto odds = [](__m128i a, __m128i b) {
      return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
    };
    for (int64_t p0 = from; p0 < to; p0 += kBlockPairs) {
      const int64_t p1 = std::min<int64_t>(p0 + kBlockPairs, to);
      const int64_t first = p0 > 0 ? 2 * p0 - 1 : 0;
      const int64_t last = std::min<int64_t>(2 * p1 - 1, units - 1);
      RgbRunToYCbCr<P, S, Luma::kVideo, Layout>(unit(first), static_cast<int>(last - first + 1), k, ys, cbs, crs);
      const int m = static_cast<int>(p1 - p0);
      const auto one = [&](int i) {
        const int64_t pair = p0 + i;
        const int64_t e = 2 * pair - first;
        const int64_t o = 2 * pair + 1 < units ? e + 1 : e;  // the odd pixel, or the even one at the row's end
        const int64_t b = pair > 0 ? e - 1 : e;              // the odd pixel of the pair before
        y0[i] = ys[e], y1[i] = ys[o];
        cb[i] = Filter121<kDown>(cbs[b], cbs[e], cbs[o]);
        cr[i] = Filter121<kDown>(crs[b], crs[e], crs[o]);
      };
      int i = 0;
      if (p0 == 0) one(i++);
      // Pairs before `whole` have their odd pixel.
      const int whole = static_cast<int>(std::min<int64_t>(p1, units / 2) - p0);
      for (; i + 4 <= whole; i += 4) {
        const int64_t e = 2 * (p0 + i) - first;
        const auto filtered = [&](const int32_t* c) {
          const __m128i at = load(c + e), after = load(c + e + 4);
          return Filter121Lanes<kDown>(evens(load(c + e - 1), load(c + e + 3)), evens(at, after), odds(at, after));
        };
        const __m128i ya = load(ys + e), yb = load(ys + e + 4);
        store(y0 + i, evens(ya, yb));
        store(y1 + i, odds(ya, yb));
        store(cb + i, filtered(cbs));
        store(cr + i, filtered(crs));
      }
      for (; i < m; ++i) one(i);
      Store::PutRun(row, p0, m, y0, cb, y1, cr, stores);
    }
  }
};

// ---------------------------------------------------------------------------
// The writer of each layout, chosen from the catalogue.

// The groups coding C's rows give a converting writer of layout F: the
// progressive rows of the codings with alpha A, R, G, B, their coded order,
// whether the layout keeps the alpha or not; the others R, G, B and the
// coded alpha where the layout keeps it.
template <class C, PixelFormat F>
using GroupsOf =
    WriterGroups<typename C::Sample, C::kBits,
                 std::conditional_t<C::kAlpha && C::kProgressive, ArgbGroups,
                                    std::conditional_t<C::kAlpha && HasAlpha(kFormatInfo<F>), RgbaGroups, RgbGroups>>,
                 C::kAlpha && HasAlpha(kFormatInfo<F>)>;

template <class C, PixelFormat F, class G = GroupsOf<C, F>>
consteval auto PickTarget() {
  constexpr const PixelFormatInfo& f = kFormatInfo<F>;
  static_assert(f.range != SampleRange::kSignedChroma, "no R'G'B' coding writes signed chroma");
  if constexpr (f.chroma == ChromaSampling::k422) {
    return std::type_identity<Pairs422Target<G, F>>{};
  } else if constexpr (f.range == SampleRange::kFloat) {
    return std::type_identity<PixelsTarget<G, FloatWriter<G>>>{};
  } else if constexpr (f.model == ColourModel::kYCbCr) {
    return std::type_identity<PixelsTarget<G, YccFieldsWriter<G, F>>>{};
  } else if constexpr (C::kBits == 8 && f.codeBits == 8 && f.range == SampleRange::kFull) {
    return std::type_identity<PackedTarget<C, F>>{};
  } else {
    return std::type_identity<PixelsTarget<G, RgbFieldsWriter<G, F>>>{};
  }
}

// The decoders' writer of layout F for coding C, over groups G (a vector
// row rebuild may take others).
template <class C, PixelFormat F, class G = GroupsOf<C, F>>
using TargetOf = typename decltype(PickTarget<C, F, G>())::type;

}  // namespace vorel::rgbio
