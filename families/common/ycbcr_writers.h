// Pixel writers of the Y'CbCr decoders: each stores one pixel of a layout
// from the samples of a coding convention (Convention: 8-bit codes on the
// 219 scale, or 10-bit codes on the 876 scale), at the catalogue's places
// and through the core's conversions. The decoded codes are taken as they
// come (0..2^bits - 1, no range check); each conversion clamps into its
// field.
//
// Writer: kFormat, kConv, kUp (how the family's chroma reaches the field: the
// pixel's own chroma through UpEven<kUp>, a 4:2:2 family's mean of two pairs
// through UpMean<kUp>), a constructor taking the call, and
// Put(p, y, cb, cr, alpha) storing one pixel from its luma code, its chroma
// as kUp placed it and its alpha field value (CodedAlphaField, or the fill),
// and PutRun(p, y, cb, cr, alpha, n) storing n such pixels in a row (the
// R'G'B' writers convert them four at a time with SSE2).
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstdint>
#include <type_traits>

#include "core/byte_moves.h"
#include "core/colour.h"
#include "core/colour_sse.h"
#include "core/float_samples.h"
#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "core/routine.h"
#include "families/common/ycbcr_convention.h"

namespace vorel::ycc {

// The low 16 bits of each 32-bit lane, sign-extended so that a saturating
// pack keeps them; Low16Words: eight 32-bit values at v so, as 16-bit lanes.
[[gnu::always_inline]] inline __m128i Low16(__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }
[[gnu::always_inline]] inline __m128i Low16Words(const void* v) {
  const auto* q = static_cast<const __m128i*>(v);
  return _mm_packs_epi32(Low16(_mm_loadu_si128(q)), Low16(_mm_loadu_si128(q + 1)));
}

// The coding's alpha A in the layout's alpha field. Video-scale alpha goes
// into full-range fields by pix::VideoToFull at the field's working
// precision (16-bit fields hold it at their top), into video-range fields
// as the code itself, narrowed by truncation or widened by zero bits.
template <PixelFormat F, Convention kConv = kVideo>
inline uint32_t CodedAlphaField(int32_t a) {
  constexpr const PixelFormatInfo& I = kFormatInfo<F>;
  constexpr int kP = WorkingPrecision(I, kConv.Kind());
  constexpr int kB = kConv.bits;
  static_assert(!kConv.fullAlpha || kB == 8, "full-range alpha codings are 8-bit");
  if constexpr (I.alpha == AlphaKind::kFull8) {
    return static_cast<uint32_t>(kConv.fullAlpha ? a : pix::VideoToFull<8, kB>(a));
  } else if constexpr (I.alpha == AlphaKind::kFull16) {
    static_assert(kP == (kB == 8 ? 9 : 12), "16-bit alpha works at 9 bits from 8-bit codes, at 12 from 10-bit");
    return kConv.fullAlpha ? static_cast<uint32_t>(pix::UAlphaToField16(a))
                           : static_cast<uint32_t>(pix::VideoToFull<kP, kB>(a)) << (16 - kP);
  } else if constexpr (I.alpha == AlphaKind::kVideo8) {
    return static_cast<uint32_t>(kConv.fullAlpha ? pix::AlphaFull8ToVideo8(a) : a >> (kB - 8));
  } else if constexpr (I.alpha == AlphaKind::kVideo16) {
    // Full-range alpha reaches the 16-bit field through the 10-bit video scale.
    return kConv.fullAlpha ? static_cast<uint32_t>(pix::AlphaFull8ToVideo10(a)) << 6
                           : static_cast<uint32_t>(a) << (16 - kB);
  } else if constexpr (I.alpha == AlphaKind::kFloat) {
    return std::bit_cast<uint32_t>(AlphaToFloat<kConv.floats>(a));
  } else {
    return 0;
  }
}

// pix::FullToVideo<8, W, kBias> of eight 8-bit values in 16-bit lanes (W 8
// or 10): (v R + kBias) / 255 + black, R = 219 << (W - 8), as
// (R / 255) v + ((R % 255) v + kBias) / 255 + black, the quotient by a
// 16-bit multiply-and-shift, exact at every value.
template <int W, int32_t kBias>
struct FullToVideoWords {
  static constexpr int32_t kR = 219 << (W - 8), kBlack = 16 << (W - 8);
  static constexpr colour_sse::WordDivisor kBy255 = colour_sse::MakeWordDivisor(255, 255 * (kR % 255) + kBias);
  static_assert([] {
    for (int32_t v = 0; v < 256; ++v) {
      const int32_t x = ((kR % 255) * v + kBias) >> kBy255.pre;
      if ((kR / 255) * v + ((x * kBy255.mul) >> (16 + kBy255.post)) + kBlack != pix::FullToVideo<8, W, kBias>(v)) {
        return false;
      }
    }
    return true;
  }());
  [[gnu::always_inline]] static __m128i Of(__m128i v) {
    const __m128i x = _mm_add_epi16(colour_sse::TimesWords<kR % 255>(v), _mm_set1_epi16(kBias));
    const __m128i q = colour_sse::DivideWords(x, kBy255, _mm_set1_epi16(static_cast<int16_t>(kBy255.mul)));
    return _mm_add_epi16(_mm_add_epi16(colour_sse::TimesWords<kR / 255>(v), q), _mm_set1_epi16(kBlack));
  }
};

// pix::VideoToFull<kFullBits, kBits> of eight kBits-bit codes (8 or 10) in
// 16-bit lanes: min((a' M + R/2) / R, M) with a' = max(a - black, 0),
// M = 2^kFullBits - 1 and R the video range (219 or 876). For 8-bit codes
// as ((a' << shift) + bias) * mul >> (16 + post): one 16-bit multiply, its
// constants found by trying every shift and post, checked at every code.
// 10-bit codes leave no such form at every precision: their numerators
// are formed in 32-bit lanes and divided as colour_sse::TruncatedQuotients.
template <int kFullBits, int kBits = 8>
struct VideoToFullWords {
  static constexpr int32_t kM = (int32_t{1} << kFullBits) - 1;
  static constexpr int32_t kBlack = 16 << (kBits - 8), kR = 219 << (kBits - 8), kTop = (1 << kBits) - 1;
  static constexpr bool kOneMultiply = kBits == 8;
  struct Form {
    int shift, post;
    int32_t mul, bias;
  };
  static constexpr bool Exact(const Form& f) {
    for (int32_t v = 0; v <= kTop - kBlack; ++v) {
      const int64_t x = (int64_t{v} << f.shift) + f.bias;
      const int64_t q = (x * f.mul) >> (16 + f.post), want = (kM * v + kR / 2) / kR;
      // Above M both clamp.
      if (x > 0xFFFF || (q > kM ? kM : q) != (want > kM ? kM : want)) return false;
    }
    return true;
  }
  // The widest shift first (the finest bias), then the largest post whose
  // factor fits 16 bits; the bias near (R/2) / R of a step.
  static constexpr Form Search() {
    for (int shift = 8; shift >= 0; --shift) {
      for (int post = 15; post >= 0; --post) {
        const int64_t unit = int64_t{1} << (16 + post);
        const int64_t step = int64_t{kR} << shift, mul = (kM * unit + step - 1) / step;
        if (mul > 0xFFFF) continue;
        const int64_t bias = (kR / 2) * unit / (kR * mul);
        for (int64_t c = bias > 2 ? bias - 2 : 0; c <= bias + 2; ++c) {
          const Form f{shift, post, static_cast<int32_t>(mul), static_cast<int32_t>(c)};
          if (Exact(f)) return f;
        }
      }
    }
    throw "no 16-bit multiply takes video alpha to full range exactly";
  }
  static constexpr Form kForm = kOneMultiply ? Search() : Form{};
  static_assert(!kOneMultiply || [] {
    for (int32_t a = 0; a <= kTop; ++a) {
      const int32_t v = a < kBlack ? 0 : a - kBlack;
      const int32_t q = static_cast<int32_t>((((int64_t{v} << kForm.shift) + kForm.bias) * kForm.mul) >> (16 + kForm.post));
      if ((q > kM ? kM : q) != pix::VideoToFull<kFullBits, kBits>(a)) return false;
    }
    return true;
  }());
  [[gnu::always_inline]] static __m128i Of(__m128i a) {
    const __m128i v = _mm_subs_epu16(a, _mm_set1_epi16(kBlack));
    if constexpr (!kOneMultiply) {
      // a' M + R/2 as one pmaddwd of (a', 1) and (M, R/2).
      const __m128i factors = _mm_set1_epi32((kR / 2) << 16 | kM);
      const __m128i one = _mm_set1_epi16(1);
      const __m128d r = _mm_set1_pd(colour_sse::ReciprocalUp(kR));
      const __m128i lo = colour_sse::TruncatedQuotients(_mm_madd_epi16(_mm_unpacklo_epi16(v, one), factors), r);
      const __m128i hi = colour_sse::TruncatedQuotients(_mm_madd_epi16(_mm_unpackhi_epi16(v, one), factors), r);
      return _mm_min_epi16(_mm_packs_epi32(lo, hi), _mm_set1_epi16(kM));
    }
    const __m128i x = _mm_add_epi16(_mm_slli_epi16(v, kForm.shift), _mm_set1_epi16(static_cast<int16_t>(kForm.bias)));
    const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<int16_t>(kForm.mul))), kForm.post);
    return _mm_min_epi16(q, _mm_set1_epi16(kM));
  }
};

// CodedAlphaField of eight codes (0..2^bits - 1) in 16-bit lanes, for the
// alpha fields of one or two bytes: the full- and video-range conversions
// above, placed as the field takes them. A float field's words are the
// full-range alpha, the numerator of its float (AlphaFloats).
template <PixelFormat F>
inline constexpr bool kAlphaWords = kFormatInfo<F>.alpha == AlphaKind::kFull8 ||
                                    kFormatInfo<F>.alpha == AlphaKind::kFull16 ||
                                    kFormatInfo<F>.alpha == AlphaKind::kVideo8 ||
                                    kFormatInfo<F>.alpha == AlphaKind::kVideo16 ||
                                    kFormatInfo<F>.alpha == AlphaKind::kFloat;

template <PixelFormat F, Convention kConv = kVideo>
[[gnu::always_inline]] inline __m128i CodedAlphaWords(__m128i a) {
  constexpr AlphaKind kKind = kFormatInfo<F>.alpha;
  constexpr int kP = WorkingPrecision(kFormatInfo<F>, kConv.Kind());
  constexpr int kB = kConv.bits;
  static_assert(kAlphaWords<F>);
  if constexpr (kKind == AlphaKind::kFull8) {
    return kConv.fullAlpha ? a : VideoToFullWords<8, kB>::Of(a);
  } else if constexpr (kKind == AlphaKind::kFull16) {
    static_assert(kP == (kB == 8 ? 9 : 12), "16-bit alpha works at 9 bits from 8-bit codes, at 12 from 10-bit");
    // pix::UAlphaToField16, or the full-range value in the top bits
    return kConv.fullAlpha ? _mm_or_si128(_mm_slli_epi16(a, 8), _mm_slli_epi16(_mm_srli_epi16(a, 7), 7))
                           : _mm_slli_epi16(VideoToFullWords<kP, kB>::Of(a), 16 - kP);
  } else if constexpr (kKind == AlphaKind::kVideo8) {
    return kConv.fullAlpha ? FullToVideoWords<8, 126>::Of(a) : _mm_srli_epi16(a, kB - 8);
  } else if constexpr (kKind == AlphaKind::kVideo16) {
    // Full-range alpha reaches the 16-bit field through the 10-bit video scale.
    return kConv.fullAlpha ? _mm_slli_epi16(FullToVideoWords<10, 126>::Of(a), 6) : _mm_slli_epi16(a, 16 - kB);
  } else {
    // AlphaToFloat's numerator: video-scale alpha taken to full range.
    constexpr FloatCodingTraits t = kFloatCoding<kConv.floats>;
    static_assert(t.alphaMax == kConv.MaxSample() &&
                  (!t.videoAlpha || (t.alphaBlack == 16 << (kB - 8) && t.alphaRange == 219 << (kB - 8))));
    if constexpr (t.videoAlpha) {
      return VideoToFullWords<kB, kB>::Of(a);
    } else {
      return a;
    }
  }
}

// The alpha words of a fill field value (FillAlphaField): the value, or for
// a float field the numerator of its 1.0 or 0.0.
template <PixelFormat F, Convention kConv = kVideo>
inline int16_t FillAlphaWord(uint32_t field) {
  if constexpr (kFormatInfo<F>.alpha == AlphaKind::kFloat) {
    return field == std::bit_cast<uint32_t>(1.0f) ? static_cast<int16_t>(kFloatCoding<kConv.floats>.alphaMax) : 0;
  } else {
    return static_cast<int16_t>(field);
  }
}

// Layouts of four 16-bit fields a pixel, alpha among them ("b64a", "V416"):
// four pixels from a register of each field's values (their low 16 bits, as
// a pixel store takes them), two 16-byte stores.
template <class Place>
constexpr bool WideFields() {
  if constexpr (Place::kPacked || Place::kFieldBytes != 2 || Place::kInfo.unitBytes != 8 || !Place::kHasAlpha) {
    return false;
  } else {
    int seen = 0;
    for (int place : {Place::kFirst, Place::kSecond, Place::kThird, static_cast<int>(Place::kAt.a)}) {
      if (place < 0 || place > 6 || place % 2 != 0) return false;
      seen |= 1 << (place / 2);
    }
    return seen == 15;
  }
}
// Pixels of such a layout from field[i], the i-th 16-bit field of each pixel
// in 16-bit lanes already in the layout's byte order (kPixels of them, 4 or
// 8), 16 bytes a store.
template <class Place, int kPixels, class Stores>
[[gnu::always_inline]] inline void StoreWideLanes(uint8_t* p, const __m128i (&field)[4], const Stores& out) {
  static_assert(WideFields<Place>() && (kPixels == 4 || kPixels == 8));
  const auto put = [&](int at, __m128i v) { out.Put(p + 16 * at, v); };
  const __m128i lo01 = _mm_unpacklo_epi16(field[0], field[1]), lo23 = _mm_unpacklo_epi16(field[2], field[3]);
  put(0, _mm_unpacklo_epi32(lo01, lo23));
  put(1, _mm_unpackhi_epi32(lo01, lo23));
  if constexpr (kPixels == 8) {
    const __m128i hi01 = _mm_unpackhi_epi16(field[0], field[1]), hi23 = _mm_unpackhi_epi16(field[2], field[3]);
    put(2, _mm_unpacklo_epi32(hi01, hi23));
    put(3, _mm_unpackhi_epi32(hi01, hi23));
  }
}

// The values s0, s1, s2 (the layout's first, second and third sample) and a
// in the order of their places.
template <class Place>
[[gnu::always_inline]] inline void ByPlace(__m128i (&at)[4], __m128i s0, __m128i s1, __m128i s2, __m128i a) {
  at[Place::kFirst / 2] = s0;
  at[Place::kSecond / 2] = s1;
  at[Place::kThird / 2] = s2;
  at[Place::kAt.a / 2] = a;
}

// Four pixels from a register of each field's values (32-bit lanes, their
// low 16 bits as a pixel store takes them).
template <class Place, class Stores>
[[gnu::always_inline]] inline void StoreWidePixels(uint8_t* p, __m128i s0, __m128i s1, __m128i s2, __m128i a,
                                                   const Stores& out) {
  __m128i at[4];
  ByPlace<Place>(at, s0, s1, s2, a);
  __m128i f01 = _mm_packs_epi32(Low16(at[0]), Low16(at[1]));  // fields 0 of the four pixels, then 1
  __m128i f23 = _mm_packs_epi32(Low16(at[2]), Low16(at[3]));
  if constexpr (Place::kOrder == ByteOrder::kBig) {
    f01 = sse::SwapBytes16(f01);
    f23 = sse::SwapBytes16(f23);
  }
  const __m128i field[4] = {f01, _mm_srli_si128(f01, 8), f23, _mm_srli_si128(f23, 8)};
  StoreWideLanes<Place, 4>(p, field, out);
}

// Values below 2^(16 - kShift) of 16-bit lanes, shifted up kShift bits, in
// the byte order of Place's fields.
template <class Place, int kShift>
[[gnu::always_inline]] inline __m128i FieldWords(__m128i v) {
  if constexpr (Place::kOrder == ByteOrder::kLittle) {
    return _mm_slli_epi16(v, kShift);
  } else if constexpr (kShift >= 8) {
    return _mm_slli_epi16(v, kShift - 8);  // the low byte is 0, and becomes the high
  } else {
    return _mm_or_si128(_mm_slli_epi16(v, kShift + 8), _mm_srli_epi16(v, 8 - kShift));
  }
}

// Eight pixels from 16-bit lanes of the samples' values (below
// 2^(16 - kShift), shifted up kShift bits into their fields) and of the
// alpha field values.
template <class Place, int kShift, class Stores>
[[gnu::always_inline]] inline void StoreWideWords(uint8_t* p, __m128i s0, __m128i s1, __m128i s2, __m128i a,
                                                  const Stores& out) {
  __m128i at[4];
  if constexpr (Place::kOrder == ByteOrder::kBig) a = sse::SwapBytes16(a);
  ByPlace<Place>(at, FieldWords<Place, kShift>(s0), FieldWords<Place, kShift>(s1), FieldWords<Place, kShift>(s2), a);
  StoreWideLanes<Place, 8>(p, at, out);
}

// Eight 32-bit words of packed fields from 16-bit lanes of the samples'
// values (below 2^kBits once shifted up kShift bits): each word's two
// halves built apart, then interleaved.
template <class Place, int kBits, int kShift, class Stores>
[[gnu::always_inline]] inline void StorePackedWords(uint8_t* p, __m128i s0, __m128i s1, __m128i s2,
                                                    const Stores& out) {
  static_assert(Place::kPacked && Place::kWordBytes == 4);
  __m128i hi = _mm_setzero_si128(), lo = _mm_setzero_si128();
  const auto add = [&]<int kPlace>(__m128i v) {
    static_assert(kPlace >= 0 && kPlace + kBits <= 32);
    if constexpr (kPlace >= 16) {
      hi = _mm_or_si128(hi, _mm_slli_epi16(v, kPlace - 16 + kShift));
    } else {
      lo = _mm_or_si128(lo, _mm_slli_epi16(v, kPlace + kShift));
      if constexpr (kPlace + kBits > 16) hi = _mm_or_si128(hi, _mm_srli_epi16(v, 16 - kPlace - kShift));
    }
  };
  add.template operator()<Place::kFirst>(s0);
  add.template operator()<Place::kSecond>(s1);
  add.template operator()<Place::kThird>(s2);
  __m128i first = lo, second = hi;  // the halves in memory order
  if constexpr (Place::kOrder == ByteOrder::kBig) first = sse::SwapBytes16(hi), second = sse::SwapBytes16(lo);
  out.Put(p, _mm_unpacklo_epi16(first, second));
  out.Put(p + 16, _mm_unpackhi_epi16(first, second));
}

// Eight pixels of four byte fields (alpha among them) from 16-bit lanes of
// the values at each byte place; packus clamps them to 0..255.
template <class Stores>
[[gnu::always_inline]] inline void StoreBytePixels(uint8_t* p, const __m128i (&at)[4], const Stores& out) {
  const __m128i p01 = _mm_packus_epi16(at[0], at[1]), p23 = _mm_packus_epi16(at[2], at[3]);
  const __m128i f01 = _mm_unpacklo_epi8(p01, _mm_srli_si128(p01, 8));
  const __m128i f23 = _mm_unpacklo_epi8(p23, _mm_srli_si128(p23, 8));
  out.Put(p, _mm_unpacklo_epi16(f01, f23));
  out.Put(p + 16, _mm_unpackhi_epi16(f01, f23));
}

// Eight pixels of three byte fields from 16-bit lanes of the values at
// each byte place; packus clamps them to 0..255. Exactly the 24 bytes at p
// are written: the pixels are formed as four bytes (the fourth 0), and each
// 64-bit half's two then squeezed into six bytes, four pixels into twelve.
[[gnu::always_inline]] inline void StoreTriplePixels(uint8_t* p, const __m128i (&at)[3]) {
  const __m128i p01 = _mm_packus_epi16(at[0], at[1]), p2 = _mm_packus_epi16(at[2], at[2]);
  const __m128i f01 = _mm_unpacklo_epi8(p01, _mm_srli_si128(p01, 8));
  const __m128i f2 = _mm_unpacklo_epi8(p2, _mm_setzero_si128());
  const auto squeeze = [](__m128i v) {
    const __m128i first = _mm_set1_epi64x(0xFFFFFF);
    const __m128i t = _mm_or_si128(_mm_and_si128(v, first), _mm_srli_epi64(_mm_andnot_si128(first, v), 8));
    return _mm_or_si128(_mm_move_epi64(t), _mm_slli_si128(_mm_srli_si128(t, 8), 6));
  };
  const __m128i lo = squeeze(_mm_unpacklo_epi16(f01, f2)), hi = squeeze(_mm_unpackhi_epi16(f01, f2));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(lo, _mm_slli_si128(hi, 12)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm_srli_si128(hi, 4));
}

// How StoreRgbEight stores eight R'G'B' pixels of layout F whose values
// have kBits bits: four byte fields filling a 32-bit pixel (alpha among
// them), three filling 24 bits, four 16-bit fields, three packed fields
// filling a 32-bit word without alpha, or a pixel at a time.
enum class RgbEightForm { kBytes4, kBytes3, kWide, kPackedWord, kPixels };
template <PixelFormat F, int kBits>
constexpr RgbEightForm RgbEightFormOf() {
  using Place = pix::Fields<F>;
  constexpr const PixelFormatInfo& I = kFormatInfo<F>;
  constexpr SamplePlaces at = I.places;
  constexpr bool bytes = I.codeBits == 8 && kBits == 8 && !Place::kPacked && Place::kFieldBytes == 1;
  constexpr auto bit = [](int place) { return place < 0 ? 0 : 1 << place; };
  if constexpr (I.model != ColourModel::kRGB || I.codeBits < kBits) {
    return RgbEightForm::kPixels;
  } else if constexpr (bytes && I.unitBytes == 4 && Place::kHasAlpha &&
                       (bit(at.r) | bit(at.g) | bit(at.b) | bit(at.a)) == 15) {
    return RgbEightForm::kBytes4;
  } else if constexpr (bytes && I.unitBytes == 3 && !Place::kHasAlpha && (bit(at.r) | bit(at.g) | bit(at.b)) == 7) {
    return RgbEightForm::kBytes3;
  } else if constexpr (WideFields<Place>()) {
    return RgbEightForm::kWide;
  } else if constexpr (Place::kPacked && Place::kWordBytes == 4 && I.unitBytes == 4 && !Place::kHasAlpha) {
    return RgbEightForm::kPackedWord;
  } else {
    return RgbEightForm::kPixels;
  }
}

// Eight R'G'B' pixels of layout F from 16-bit lanes of values of kBits bits
// (any 16-bit value, clamped to 0 .. 2^kBits - 1), each shifted up into its
// field, and of the alpha field values.
template <PixelFormat F, int kBits, class Stores>
[[gnu::always_inline]] inline void StoreRgbEight(uint8_t* p, __m128i r, __m128i g, __m128i b, __m128i alpha,
                                                 const Stores& stores) {
  using Place = pix::Fields<F>;
  constexpr const PixelFormatInfo& I = kFormatInfo<F>;
  constexpr RgbEightForm kForm = RgbEightFormOf<F, kBits>();
  constexpr int kShift = I.codeBits - kBits;
  if constexpr (kForm == RgbEightForm::kBytes4) {
    __m128i at[4];
    at[Place::kAt.r] = r, at[Place::kAt.g] = g, at[Place::kAt.b] = b;
    at[Place::kAt.a] = _mm_and_si128(alpha, _mm_set1_epi16(0xFF));  // the value's low byte, as a pixel store takes it
    StoreBytePixels(p, at, stores);
  } else if constexpr (kForm == RgbEightForm::kBytes3) {
    __m128i at[3];
    at[Place::kAt.r] = r, at[Place::kAt.g] = g, at[Place::kAt.b] = b;
    StoreTriplePixels(p, at);
  } else {
    const __m128i top = _mm_set1_epi16(static_cast<int16_t>(pix::MaxCode(kBits)));
    r = sse::ClampWords(r, top), g = sse::ClampWords(g, top), b = sse::ClampWords(b, top);
    if constexpr (kForm == RgbEightForm::kWide) {
      StoreWideWords<Place, kShift>(p, r, g, b, alpha, stores);
    } else if constexpr (kForm == RgbEightForm::kPackedWord) {
      StorePackedWords<Place, I.codeBits, kShift>(p, r, g, b, stores);
    } else {
      alignas(16) uint16_t vr[8], vg[8], vb[8], va[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(vr), r);
      _mm_store_si128(reinterpret_cast<__m128i*>(vg), g);
      _mm_store_si128(reinterpret_cast<__m128i*>(vb), b);
      _mm_store_si128(reinterpret_cast<__m128i*>(va), alpha);
      for (int j = 0; j < 8; ++j, p += I.unitBytes) {
        Place::StorePixel(p, va[j], uint32_t{vr[j]} << kShift, uint32_t{vg[j]} << kShift, uint32_t{vb[j]} << kShift);
      }
    }
  }
}

// R'G'B' pixel. The class comes from the catalogue: full range at the
// layout's working precision with the coding (8 or 9 bits from 8-bit codes;
// 8, 10 or 12 from 10-bit codes), or video range at 8 ("VRGB") or 10
// ("S10k", "S210") bits. Chroma reaches every class as a code of the
// coding's precision.
template <PixelFormat F, Convention kConv_ = kVideo>
struct RgbWriter {
  using Place = pix::Fields<F>;
  static constexpr PixelFormat kFormat = F;
  static constexpr Convention kConv = kConv_;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  static constexpr int kP = WorkingPrecision(kInfo, kConv.Kind());
  static constexpr bool kVideo = kInfo.range == SampleRange::kVideo;
  static constexpr int kShift = kInfo.codeBits - kP;  // the value sits at the top of its field
  static constexpr ChromaUp kUp = ChromaUp::kSameWidth;
  static_assert(kShift >= 0 && (kVideo ? kP == 8 || kP == 10 : kP >= 8 && kP <= 12));
  // Full range converts eight pixels at a time in 16-bit lanes (PutEight);
  // video range one at a time.
  static constexpr bool kWords = !kVideo;
  struct NoWords {
    explicit NoWords(int32_t) {}
  };
  using Words = std::conditional_t<kWords, YCbCrToRgbWords<kConv.scale, kP, kConv.luma>, NoWords>;

  CoefficientSet k;
  [[no_unique_address]] Words words;
  // Plain stores at every frame size: streaming them, or deciding each
  // store at run time, measured slower (about 9% into "b64a" from 4:2:2).
  [[no_unique_address]] sse::PlainStores stores;
  explicit RgbWriter(const RoutineCall& c)
      : k(SelectCoefficients(c.ycbcrMatrix, kConv.scale)), words(c.ycbcrMatrix) {}

  Rgb Convert(int32_t y, int32_t cb, int32_t cr) const {
    constexpr int S = kConv.scale;
    if constexpr (!kVideo) {
      return YCbCrSampleToRgb<S, kP, kConv.luma>(y, cb, cr, k);
    } else if constexpr (kP == 8) {
      return YCbCrToVideoRgb<S, VideoRgb::kVrgb, kConv.luma>(y, cb, cr, k);
    } else {
      // The 8-bit decoders add the half divisor whatever the sign into
      // "S10k" and "S210": red -28/112 of a step gives 0, not -1. The
      // 10-bit ones round halves away from zero, as into "VRGB".
      constexpr Rounding kRound = kConv.bits == 8 ? Rounding::kHalfUpTruncate : Rounding::kHalfAway;
      return YCbCrToVideoRgb<S, VideoRgb::kS10k, kConv.luma, kRound>(y, cb, cr, k);
    }
  }
  void Put(uint8_t* p, int32_t y, int32_t cb, int32_t cr, uint32_t alpha) const {
    const Rgb v = Convert(y, cb, cr);
    Place::StorePixel(p, alpha, static_cast<uint32_t>(v.r) << kShift, static_cast<uint32_t>(v.g) << kShift,
                      static_cast<uint32_t>(v.b) << kShift);
  }
  // Eight pixels from 16-bit lanes: luma and chroma codes as kUp places
  // them, and alpha field values.
  [[gnu::always_inline]] void PutEight(uint8_t* p, __m128i y, __m128i cb, __m128i cr, __m128i alpha) const
    requires kWords
  {
    __m128i r, g, b;
    words.Convert(y, cb, cr, r, g, b);
    StoreRgbEight<F, kP>(p, r, g, b, alpha, stores);
  }

  void PutRun(uint8_t* p, const int32_t* y, const int32_t* cb, const int32_t* cr, const uint32_t* alpha,
              int n) const {
    int i = 0;
    if constexpr (kWords) {
      for (; i + 8 <= n; i += 8, p += 8 * kInfo.unitBytes) {
        PutEight(p, Low16Words(y + i), Low16Words(cb + i), Low16Words(cr + i), Low16Words(alpha + i));
      }
    }
    for (; i < n; ++i, p += kInfo.unitBytes) Put(p, y[i], cb[i], cr[i], alpha[i]);
  }
};

// Float pixels of four fields (alpha among them, "r4fl") from Y'CbCr codes on
// the float scale of coding K and alpha field values: the codes divided by F
// four at a time (divps rounds as the scalar division), one store a pixel.
// PutFourFloats: four pixels from 32-bit lanes; PutFloatPixels: a run,
// returning the pixels written, a multiple of four (the rest are the
// caller's). AlphaFloats: the alpha field values of four full-range alpha
// numerators in 32-bit lanes.
template <FloatCoding K>
[[gnu::always_inline]] inline __m128i AlphaFloats(__m128i numerators) {
  return _mm_castps_si128(
      _mm_div_ps(_mm_cvtepi32_ps(numerators), _mm_set1_ps(static_cast<float>(kFloatCoding<K>.alphaMax))));
}
template <class Place, FloatCoding K, class Stores>
[[gnu::always_inline]] inline void PutFourFloats(uint8_t* p, __m128i vy, __m128i vcb, __m128i vcr, __m128i alpha,
                                                 const Stores& stores) {
  static_assert(Place::kFieldBytes == 4 && Place::kInfo.unitBytes == 16 && Place::kHasAlpha);
  constexpr FloatCodingTraits t = kFloatCoding<K>;
  const __m128 by = _mm_set1_ps(static_cast<float>(t.F));
  if constexpr (t.lumaBlack != 0) {
    vy = _mm_sub_epi32(vy, _mm_set1_epi32(t.lumaBlack));
    vy = _mm_andnot_si128(_mm_srai_epi32(vy, 31), vy);  // below black writes 0
  }
  __m128 at[4];
  at[Place::kAt.y / 4] = _mm_div_ps(_mm_cvtepi32_ps(vy), by);
  at[Place::kAt.cb / 4] = _mm_div_ps(_mm_cvtepi32_ps(vcb), by);
  at[Place::kAt.cr / 4] = _mm_div_ps(_mm_cvtepi32_ps(vcr), by);
  at[Place::kAt.a / 4] = _mm_castsi128_ps(alpha);
  _MM_TRANSPOSE4_PS(at[0], at[1], at[2], at[3]);
  for (int j = 0; j < 4; ++j) stores.Put(p + 16 * j, _mm_castps_si128(at[j]));
}
// Eight pixels from 16-bit lanes of codes, alpha as field values of the
// low and the high four pixels.
template <class Place, FloatCoding K, class Stores>
[[gnu::always_inline]] inline void PutEightFloats(uint8_t* p, __m128i y, __m128i cb, __m128i cr, __m128i alphaLo,
                                                  __m128i alphaHi, const Stores& stores) {
  const __m128i none = _mm_setzero_si128();
  const auto lo = [&](__m128i v) { return _mm_unpacklo_epi16(v, none); };
  const auto hi = [&](__m128i v) { return _mm_unpackhi_epi16(v, none); };
  PutFourFloats<Place, K>(p, lo(y), lo(cb), lo(cr), alphaLo, stores);
  PutFourFloats<Place, K>(p + 64, hi(y), hi(cb), hi(cr), alphaHi, stores);
}
template <class Place, FloatCoding K, class Stores>
[[gnu::always_inline]] inline int PutFloatPixels(uint8_t* p, const int32_t* y, const int32_t* cb, const int32_t* cr,
                                                 const uint32_t* alpha, int n, const Stores& stores) {
  const auto load = [](const void* v) { return _mm_loadu_si128(static_cast<const __m128i*>(v)); };
  int i = 0;
  for (; i + 4 <= n; i += 4, p += 64) {
    PutFourFloats<Place, K>(p, load(y + i), load(cb + i), load(cr + i), load(alpha + i), stores);
  }
  return i;
}

// Y'CbCr 4:4:4 pixel: codes widened or narrowed to the field ("v408",
// "VUYA", "r408" 8, "v410" 10, "V416" 16 bits), luma taken to the layout's
// range (video, or zero-based for "r408"), or floats for "r4fl". From 8-bit
// codes, chroma is placed in 8-bit fields and floats as the code (a 4:2:2
// family's odd pixel the rounded mean), in the wider fields as the code
// shifted up (the unrounded sum one bit lower). From 10-bit codes the odd
// pixel's chroma is the rounded 10-bit mean, truncated into 8-bit fields
// and shifted up into 16-bit ones.
template <PixelFormat F, Convention kConv_ = kVideo>
struct YccWriter {
  using Place = pix::Fields<F>;
  static constexpr PixelFormat kFormat = F;
  static constexpr Convention kConv = kConv_;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  static constexpr bool kFloat = kInfo.range == SampleRange::kFloat;
  static constexpr bool kZeroBasedLayout = kInfo.range == SampleRange::kZeroBasedLuma;
  static constexpr int kBits = kInfo.codeBits;
  static constexpr int kCodeBits = kConv.bits;
  static constexpr ChromaUp kUp = kFloat || kBits == kCodeBits ? ChromaUp::kSameWidth
                                  : kCodeBits == 10            ? (kBits == 8 ? ChromaUp::k10To8Field
                                                                             : ChromaUp::k10To16Field)
                                  : kBits == 10                ? ChromaUp::k8To10Field
                                                               : ChromaUp::k8To16Field;
  static_assert(kFloat || kBits == 8 || kBits == 10 || kBits == 16);
  static_assert(kCodeBits == 8 || kConv.luma == vorel::Luma::kVideo, "the 10-bit codings' luma is video");
  // A video luma code in the layout's field of kBits bits.
  static constexpr int32_t ToField(int32_t v) { return kBits >= kCodeBits ? v << (kBits - kCodeBits) : v >> (kCodeBits - kBits); }

  sse::RowStores stores;
  explicit YccWriter(const RoutineCall& c) : stores(c.rowBytes, c.height) {}

  static uint32_t Luma(int32_t y) {
    if constexpr (kFloat) {
      return std::bit_cast<uint32_t>(LumaToFloat<kConv.floats>(y));
    } else if constexpr (kZeroBasedLayout) {
      const int32_t z = kConv.luma == vorel::Luma::kVideo ? pix::VideoToZeroBasedLuma(y, kCodeBits) : y;
      return static_cast<uint32_t>(z >> (kCodeBits - 8));
    } else {
      const int32_t v = kConv.luma == vorel::Luma::kVideo ? y : pix::ZeroBasedToVideoLuma8(y);
      return static_cast<uint32_t>(ToField(v));
    }
  }
  static uint32_t Chroma(int32_t c) {
    if constexpr (kFloat) {
      return std::bit_cast<uint32_t>(ChromaToFloat<kConv.floats>(c));
    } else {
      return static_cast<uint32_t>(c);
    }
  }
  void Put(uint8_t* p, int32_t y, int32_t cb, int32_t cr, uint32_t alpha) const {
    Place::StorePixel(p, alpha, Luma(y), Chroma(cb), Chroma(cr));
  }
  // Layouts of four byte fields (alpha among them) take four pixels a
  // store: each value's low byte (as Put stores it) at its place, luma as
  // the layout's code.
  static constexpr bool kByteLanes =
      !kFloat && kBits == 8 && !Place::kPacked && Place::kHasAlpha && kInfo.unitBytes == 4;
  // Layouts of four 16-bit fields whose luma is the video code widened
  // and whose chroma goes in as placed: four pixels at a time.
  static constexpr bool kWideLanes = !kFloat && !kZeroBasedLayout && kBits == 16 && WideFields<Place>();
  // Layouts of 10-bit fields packed in 32-bit words ("v410") likewise.
  static constexpr bool kPackedLanes = !kFloat && !kZeroBasedLayout && kBits == 10 && Place::kPacked &&
                                       Place::kWordBytes == 4 && kInfo.unitBytes == 4 && !Place::kHasAlpha;
  // The video luma code of luma codes (0..2^bits - 1) in 16-bit lanes, or
  // in 32-bit lanes: zero-based luma gains black, at most 254
  // (pix::ZeroBasedToVideoLuma8).
  template <bool kWords>
  [[gnu::always_inline]] static __m128i VideoLuma(__m128i y) {
    if constexpr (kConv.luma == vorel::Luma::kVideo) {
      return y;
    } else if constexpr (kWords) {
      return _mm_min_epi16(_mm_add_epi16(y, _mm_set1_epi16(16)), _mm_set1_epi16(254));
    } else {
      return _mm_min_epi16(_mm_add_epi32(y, _mm_set1_epi32(16)), _mm_set1_epi32(254));  // high halves stay 0
    }
  }
  // Luma codes (0..2^bits - 1, 16- or 32-bit lanes) as the layout's 8-bit
  // field takes them (Luma): video codes lose black, at least 0
  // (pix::VideoToZeroBasedLuma), for a zero-based layout; 10-bit codes
  // lose their low two bits.
  template <bool kWords>
  [[gnu::always_inline]] static __m128i LayoutLuma(__m128i y) {
    constexpr int kDown = kCodeBits - 8;
    constexpr int16_t kBlack = 16 << kDown;
    if constexpr (!kZeroBasedLayout) {
      return _mm_srli_epi16(VideoLuma<kWords>(y), kDown);  // high halves stay 0
    } else if constexpr (kConv.luma == vorel::Luma::kVideo) {
      return _mm_srli_epi16(_mm_subs_epu16(y, kWords ? _mm_set1_epi16(kBlack) : _mm_set1_epi32(kBlack)), kDown);
    } else {
      return y;
    }
  }
  // Eight pixels from 16-bit lanes (as RgbWriter::PutEight) where the
  // fields take the samples unchanged, luma as its video code, or as floats
  // (the coding's own codes, alpha as CodedAlphaWords gives it).
  [[gnu::always_inline]] void PutEight(uint8_t* p, __m128i y, __m128i cb, __m128i cr, __m128i alpha) const
    requires(kByteLanes || kWideLanes || kPackedLanes || kFloat)
  {
    if constexpr (kFloat) {
      constexpr FloatCoding K = kConv.floats;
      const __m128i none = _mm_setzero_si128();
      PutEightFloats<Place, K>(p, y, cb, cr, AlphaFloats<K>(_mm_unpacklo_epi16(alpha, none)),
                               AlphaFloats<K>(_mm_unpackhi_epi16(alpha, none)), stores);
    } else if constexpr (kByteLanes) {
      __m128i at[4];
      at[Place::kAt.y] = LayoutLuma<true>(y), at[Place::kAt.cb] = cb, at[Place::kAt.cr] = cr;
      at[Place::kAt.a] = _mm_and_si128(alpha, _mm_set1_epi16(0xFF));
      StoreBytePixels(p, at, stores);
    } else if constexpr (kWideLanes) {
      StoreWideWords<Place, 0>(p, _mm_slli_epi16(VideoLuma<true>(y), 16 - kCodeBits), cb, cr, alpha, stores);
    } else {
      (void)alpha;
      StorePackedWords<Place, kBits, 0>(p, _mm_slli_epi16(VideoLuma<true>(y), kBits - kCodeBits), cb, cr, stores);
    }
  }

  void PutRun(uint8_t* p, const int32_t* y, const int32_t* cb, const int32_t* cr, const uint32_t* alpha,
              int n) const {
    int i = 0;
    if constexpr (kWideLanes) {
      const auto load = [](const int32_t* v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v)); };
      for (; i + 4 <= n; i += 4, p += 4 * kInfo.unitBytes) {
        StoreWidePixels<Place>(p, _mm_slli_epi32(VideoLuma<false>(load(y + i)), 16 - kCodeBits), load(cb + i), load(cr + i),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i)), stores);
      }
    }
    if constexpr (kFloat) {
      i = PutFloatPixels<Place, kConv.floats>(p, y, cb, cr, alpha, n, stores);
      p += static_cast<int64_t>(i) * kInfo.unitBytes;
    }
    if constexpr (kByteLanes) {
      const __m128i byte = _mm_set1_epi32(0xFF);
      const auto load = [](const void* v) { return _mm_loadu_si128(static_cast<const __m128i*>(v)); };
      const auto at = [&](__m128i v, int place) { return _mm_slli_epi32(_mm_and_si128(v, byte), 8 * place); };
      for (; i + 4 <= n; i += 4, p += 16) {
        const __m128i w =
            _mm_or_si128(_mm_or_si128(at(LayoutLuma<false>(load(y + i)), Place::kAt.y), at(load(cb + i), Place::kAt.cb)),
                         _mm_or_si128(at(load(cr + i), Place::kAt.cr), at(load(alpha + i), Place::kAt.a)));
        stores.Put(p, w);
      }
    }
    for (; i < n; ++i, p += kInfo.unitBytes) Put(p, y[i], cb[i], cr[i], alpha[i]);
  }
};

// The alpha a decoder whose coding has no alpha writes into the layout of F,
// from the low byte of alphaFill; 0 for a layout without alpha.
template <PixelFormat F, Convention kConv = kVideo>
inline uint32_t FillAlphaField(int32_t alphaFill) {
  constexpr const PixelFormatInfo& I = kFormatInfo<F>;
  if constexpr (HasAlpha(I)) {
    return pix::AlphaFillValue(I, kConv.Kind(), pix::AlphaFillOpaque(static_cast<uint32_t>(alphaFill)));
  } else {
    return 0;
  }
}

}  // namespace vorel::ycc
