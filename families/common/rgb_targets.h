// Writers of every pixel layout for the decoders of the R'G'B' codings: each
// stores decoded full-range R'G'B' samples (and alpha) of the coding's
// precision into a stored row. Interlaced and progressive decoders share
// every writer.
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
#include "families/common/ycbcr8_writers.h"
#include "vector/byte_moves.h"

namespace vorel::rgbio {

// Groups the converting writers take: R, G, B, and the coded alpha where
// the writer keeps it.
using RgbGroups = GroupLayout<3, std::array<int8_t, kMaxSlots>{0, 1, 2, -1, -1, -1}>;
using RgbaGroups = GroupLayout<4, std::array<int8_t, kMaxSlots>{0, 1, 2, 3, -1, -1}>;
static_assert(RgbaGroups::Pos(kSampleR) == 0 && RgbaGroups::Pos(kSampleA) == 3);

// The field value a decoder of coding C writes into the alpha of layout F
// when its coding has none: opaque when the low byte of alphaFill is not 0.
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

  explicit RgbFieldsWriter(const RoutineCall&) {}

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
  // at least the values' width: a run goes four pixels a store.
  static constexpr bool kPackedWord = Fields::kPacked && Fields::kWordBytes == 4 && kInfo.unitBytes == 4 &&
                                      !Fields::kHasAlpha && Fields::kOrder == ByteOrder::kLittle &&
                                      FieldBits<F>(kAt.y) >= kWp && FieldBits<F>(kAt.cb) >= kWp &&
                                      FieldBits<F>(kAt.cr) >= kWp;

  CoefficientSet k;
  sse::RowStores stores;
  explicit YccFieldsWriter(const RoutineCall& c)
      : k(SelectCoefficients(c.ycbcrMatrix, S)), stores(c.rowBytes, c.height) {}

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
  // Four values clamped to 0 .. 2^kWp - 1, as Field clamps them.
  [[gnu::always_inline]] static __m128i Clamped(const int32_t* v) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
    const __m128i top = _mm_set1_epi32(pix::MaxCode(kWp));
    const __m128i low = _mm_andnot_si128(_mm_srai_epi32(x, 31), x);
    return sse::Select(_mm_cmpgt_epi32(low, top), low, top);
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
        ycc8::StoreBytePixels(p, at, stores);
      }
    } else if constexpr (ycc8::WideFields<Fields>() && FieldBits<F>(kAt.y) == 16 && kWp <= 16) {
      // Four 16-bit fields: four pixels two stores.
      for (; i + 4 <= n; i += 4, p += 32) {
        constexpr int kUp = 16 - kWp;
        ycc8::StoreWidePixels<Fields>(p, _mm_slli_epi32(Clamped(y + i), kUp), _mm_slli_epi32(Clamped(cb + i), kUp),
                                      _mm_slli_epi32(Clamped(cr + i), kUp),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i)), stores);
      }
    } else if constexpr (kPackedWord) {
      // Three packed fields of a little-endian 32-bit word: four pixels a
      // store, each value widened to its field and packed in place.
      constexpr int kY = kAt.y + FieldBits<F>(kAt.y) - kWp, kCb = kAt.cb + FieldBits<F>(kAt.cb) - kWp,
                    kCr = kAt.cr + FieldBits<F>(kAt.cr) - kWp;
      for (; i + 4 <= n; i += 4, p += 16) {
        const __m128i yCb = _mm_or_si128(_mm_slli_epi32(Clamped(y + i), kY), _mm_slli_epi32(Clamped(cb + i), kCb));
        stores.Put(p, _mm_or_si128(yCb, _mm_slli_epi32(Clamped(cr + i), kCr)));
      }
    }
    for (; i < n; ++i, p += kInfo.unitBytes) PutYCbCr(p, y[i], cb[i], cr[i], alpha[i]);
  }
};

// "r4fl": zero-based Y', Cb and Cr on the float scale of the coding, each
// code divided into a float; alpha divided by its full-range maximum.
template <class C>
struct FloatWriter {
  using Facts = RgbCodingFacts<C>;
  using Fields = pix::Fields<pf::kr4fl>;
  static constexpr PixelFormat kFormat = pf::kr4fl;
  static constexpr FloatCoding K = Facts::kFloat;
  static constexpr int S = kFloatCoding<K>.S;

  CoefficientSet k;
  explicit FloatWriter(const RoutineCall& c) : k(SelectCoefficients(c.ycbcrMatrix, S)) {}

  static uint32_t AlphaField(int32_t a) { return std::bit_cast<uint32_t>(AlphaToFloat<K>(a)); }
  void Put(uint8_t* p, int32_t r, int32_t g, int32_t b, uint32_t alpha) const {
    const YCbCr v = RgbToYCbCr<Facts::P, S, Luma::kZeroBased>(r, g, b, k);
    Fields::StorePixel(p, alpha, std::bit_cast<uint32_t>(LumaToFloat<K>(v.y)),
                       std::bit_cast<uint32_t>(ChromaToFloat<K>(v.cb)), std::bit_cast<uint32_t>(ChromaToFloat<K>(v.cr)));
  }
};

// Units of one pixel through a pixel writer. Alpha is the coded one when
// both the coding and the layout have it, else the alphaFill value.
template <class C, class Writer>
struct PixelsTarget {
  using Sample = typename C::Sample;
  static constexpr PixelFormat kFormat = Writer::kFormat;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<kFormat>;
  static constexpr int64_t kBytes = kInfo.unitBytes;
  static constexpr bool kCodedAlpha = C::kAlpha && HasAlpha(kInfo);
  using Layout = std::conditional_t<kCodedAlpha, RgbaGroups, RgbGroups>;
  static constexpr bool kDirect = false;
  static_assert(kInfo.unit == PixelUnit::kPixel);
  // Writers into Y'CbCr convert a run of pixels at once, a setup and a tail
  // a run, and are written beside the lookups in long pieces; the others
  // place every pixel's fields one by one, dear enough for short ones (see
  // PieceUnits in core/codec.h).
  static constexpr bool kConvertsRuns =
      requires(const Writer& w, const Sample* g, int32_t* v) { w.template ConvertRun<Layout>(g, 1, v, v, v); };
  static constexpr int kPieceUnits = kConvertsRuns ? 32 : 8;

  Writer writer;
  uint32_t fill;
  explicit PixelsTarget(const RoutineCall& c) : writer(c), fill(FillOf<C, kFormat>(c)) {}
  Sample Fill() const { return 0; }

  void Write(unsigned char* row, int64_t k0, int n, const Sample* groups, int64_t) const {
    unsigned char* p = row + kBytes * k0;
    const Sample* g = groups;
    if constexpr (kConvertsRuns) {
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
      for (int j = 0; j < n; ++j, p += kBytes, g += Layout::kStride) {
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
};

// Pairs of "v210", sample by sample in increasing order: a word is started
// afresh by its first sample, so a row ends on the word of its last sample
// with the fields after it zero, and nothing past that word is written.
template <int kWp>
struct V210Store {
  static void Put(unsigned char* row, int64_t k, int32_t y0, int32_t cb, int32_t y1, int32_t cr) {
    pix::V210WriteSample(row, pix::V210SampleIndex(k, pix::kV210Cb), pix::ToField(cb, kWp, 10));
    pix::V210WriteSample(row, pix::V210SampleIndex(k, pix::kV210Y0), pix::ToField(y0, kWp, 10));
    pix::V210WriteSample(row, pix::V210SampleIndex(k, pix::kV210Cr), pix::ToField(cr, kWp, 10));
    pix::V210WriteSample(row, pix::V210SampleIndex(k, pix::kV210Y1), pix::ToField(y1, kWp, 10));
  }
};

// Pair k is written by the call that holds its even pixel 2k; its odd pixel
// is the next unit (the one after the chunk when the chunk ends on pixel
// 2k), and the odd pixel of pair k - 1 the unit before. The alpha of an
// alpha coding is not kept.
template <class C, PixelFormat F>
struct Pairs422Target : Pairs422Facts<C, F> {
  using B = Pairs422Facts<C, F>;
  using typename B::Sample;
  using B::kInfo, B::P, B::kWp, B::S;
  static constexpr ChromaDown kDown = ChromaDown::kSameWidth;
  using Store = std::conditional_t<F == pf::kv210, V210Store<kWp>, PairStore<F, kWp>>;
  using Layout = RgbGroups;
  static constexpr bool kDirect = false;

  CoefficientSet k;
  explicit Pairs422Target(const RoutineCall& c) : k(SelectCoefficients(c.ycbcrMatrix, S)) {}
  Sample Fill() const { return 0; }

  YCbCr Convert(const Sample* g) const {
    return RgbToYCbCr<P, S, Luma::kVideo>(g[Layout::Pos(kSampleR)], g[Layout::Pos(kSampleG)],
                                          g[Layout::Pos(kSampleB)], k);
  }

  // Pairs are written a block at a time, their pixels converted first (the
  // odd pixel of the pair before a block included).
  void Write(unsigned char* row, int64_t k0, int n, const Sample* groups, int64_t units) const {
    constexpr int kBlockPairs = 128;
    int32_t ys[2 * kBlockPairs + 1], cbs[2 * kBlockPairs + 1], crs[2 * kBlockPairs + 1];
    const auto unit = [&](int64_t x) { return groups + (x - k0) * Layout::kStride; };
    const int64_t end = k0 + n;
    const int64_t pairs = (end + 1) >> 1;  // pairs whose even pixel is before `end`
    for (int64_t p0 = (k0 + 1) >> 1; p0 < pairs; p0 += kBlockPairs) {
      const int64_t p1 = std::min<int64_t>(p0 + kBlockPairs, pairs);
      const int64_t first = p0 > 0 ? 2 * p0 - 1 : 0;
      const int64_t last = std::min<int64_t>(2 * p1 - 1, units - 1);
      RgbRunToYCbCr<P, S, Luma::kVideo, Layout>(unit(first), static_cast<int>(last - first + 1), k, ys, cbs, crs);
      for (int64_t pair = p0; pair < p1; ++pair) {
        const int64_t e = 2 * pair - first;
        const int64_t o = 2 * pair + 1 < units ? e + 1 : e;  // the odd pixel, or the even one at the row's end
        const int64_t b = pair > 0 ? e - 1 : e;              // the odd pixel of the pair before
        Store::Put(row, pair, ys[e], Filter121<kDown>(cbs[b], cbs[e], cbs[o]), ys[o],
                   Filter121<kDown>(crs[b], crs[e], crs[o]));
      }
    }
  }
};

// ---------------------------------------------------------------------------
// The writer of each layout, chosen from the catalogue.

template <class C, PixelFormat F>
consteval auto PickTarget() {
  constexpr const PixelFormatInfo& f = kFormatInfo<F>;
  static_assert(f.range != SampleRange::kSignedChroma, "no R'G'B' coding writes signed chroma");
  if constexpr (f.chroma == ChromaSampling::k422) {
    return std::type_identity<Pairs422Target<C, F>>{};
  } else if constexpr (f.range == SampleRange::kFloat) {
    return std::type_identity<PixelsTarget<C, FloatWriter<C>>>{};
  } else if constexpr (f.model == ColourModel::kYCbCr) {
    return std::type_identity<PixelsTarget<C, YccFieldsWriter<C, F>>>{};
  } else if constexpr (C::kBits == 8 && f.codeBits == 8 && f.range == SampleRange::kFull) {
    return std::type_identity<PackedTarget<C, F>>{};
  } else {
    return std::type_identity<PixelsTarget<C, RgbFieldsWriter<C, F>>>{};
  }
}

// The decoders' writer of layout F for coding C.
template <class C, PixelFormat F>
using TargetOf = typename decltype(PickTarget<C, F>())::type;

}  // namespace vorel::rgbio
