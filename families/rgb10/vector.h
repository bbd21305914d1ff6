// Vector decode targets of the 10-bit R'G'B' codings into 32, "b64a", "F10k"
// and "F210", from all four codings, and the 16-bit-lane rows they rebuild.
//
// A vector routine runs the very rows of its scalar twin (core/vector_codec.h);
// its target takes every pixel as a group of four 16-bit samples A, R, G, B
// (the alpha place 0 under a coding without alpha), so that two pixels fill a
// register, and rebuilds the rows four pixels a step beside the prefix
// decoding of the next chunk (BlockRebuild in core/codec.h):
// - the colour differences of a pixel's codes (G' codes its residual less
//   R's, B' less G's) are undone by shifting the pixel's lanes up one and two
//   places and adding;
// - rows from the left are running sums of each channel, masked to 10 bits
//   (a lane wraps modulo 65536, a multiple of 1024);
// - rows from above chain each pixel to the one before through
//   (3L + 3U - 2UL) >> 2 with the samples scaled by 64 in their lanes: with
//   the low six bits cleared, 64 (3L + T) / 4 is 64L + 16T less a quarter of
//   64L, exactly, where T = 3U - 2UL + 4r is formed ahead for four pixels;
//   the chain through the left pixel is an add, a subtract and a mask.
// The writers pack four pixels a step from the groups: 32 each sample's top 8
// bits, "b64a" each sample << 6 byte-swapped into big-endian words, "F10k"
// and "F210" the samples' fields by lane multipliers into big-endian words;
// what is left of a piece goes through the twin's pixel writer. Loads and
// stores are unaligned and never pass the pixels they are given.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstdint>
#include <type_traits>

#include "core/byte_moves.h"
#include "core/codec.h"
#include "core/pixel_formats.h"
#include "core/unit_rows.h"
#include "families/common/rgb_rows.h"
#include "families/common/rgb_targets.h"
#include "families/common/word_chains.h"

namespace vorel::rgb10 {

// Pixels of an R'G'B' coding of 16-bit samples as 16-bit lanes A, R, G, B,
// two pixels a register.
template <class C>
struct ArgbWordLanes {
  static_assert(sizeof(typename C::Sample) == 2 && C::kPixels == 1 && (C::kSlots == 3 || C::kSlots == 4));
  static_assert(6 * ((1 << C::kBits) - 1) <= 32767 && C::kBits <= 10, "64 x a sample fits a 16-bit lane");
  static constexpr int kFirstColour = C::kSlots - 3;
  static_assert(C::kSlot[kFirstColour].channel == pixels::kR && !C::kSlot[kFirstColour].chained &&
                C::kSlot[kFirstColour + 1].channel == pixels::kG && C::kSlot[kFirstColour + 1].chained &&
                C::kSlot[kFirstColour + 2].channel == pixels::kB && C::kSlot[kFirstColour + 2].chained &&
                (C::kSlots == 3 || (C::kSlot[0].channel == pixels::kA && !C::kSlot[0].chained)));
  static constexpr int16_t kTop = static_cast<int16_t>((1 << C::kBits) - 1);
  static constexpr int16_t kAlphaTop = C::kAlpha ? kTop : 0;

  // The groups the rows rebuild into: A, R, G, B (under a coding without
  // alpha the A place takes the fill, 0).
  using Layout = GroupLayout<4, std::array<int8_t, kMaxSlots>{1, 2, 3, static_cast<int8_t>(C::kAlpha ? 0 : -1), -1, -1},
                             C::kAlpha ? -1 : 0>;

  // The samples' mask: 0 in the alpha lanes under a coding without alpha.
  [[gnu::always_inline]] static inline __m128i Keep() {
    return _mm_setr_epi16(kAlphaTop, kTop, kTop, kTop, kAlphaTop, kTop, kTop, kTop);
  }

  // The residuals of pixels 0 and 1 of `codes`: with w a pixel's codes
  // (0 or A, R, G - R, B - G) without alpha, the lanes of w moved up one and
  // two places added give R, G, B. Three codes a pixel are loaded as four
  // (the fourth, the next pixel's first code, within the codes' slack, leaves
  // with the shift).
  [[gnu::always_inline]] static inline __m128i CodesInGroups(const uint16_t* codes) {
    __m128i v, w;
    if constexpr (C::kSlots == 4) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes));
      w = _mm_and_si128(v, _mm_setr_epi16(0, -1, -1, -1, 0, -1, -1, -1));
    } else {
      v = _mm_slli_epi64(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(codes)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(codes + 3))),
                         16);
      w = v;
    }
    return _mm_add_epi16(_mm_add_epi16(v, _mm_slli_epi64(w, 16)), _mm_slli_epi64(w, 32));
  }

  // A pixel whose channels hold `s`, in both halves.
  static __m128i Word(const std::array<int32_t, kMaxChannels>& s) {
    const auto at = [&](int c) { return static_cast<int16_t>(s[static_cast<size_t>(c)]); };
    const int16_t a = C::kAlpha ? at(pixels::kA) : 0;
    return _mm_and_si128(_mm_setr_epi16(a, at(pixels::kR), at(pixels::kG), at(pixels::kB), a, at(pixels::kR),
                                        at(pixels::kG), at(pixels::kB)),
                         Keep());
  }
  // The channels of the pixel in the low lanes.
  static void Channels(__m128i x, std::array<int32_t, kMaxChannels>& s) {
    alignas(16) uint16_t w[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(w), _mm_and_si128(x, Keep()));
    if constexpr (C::kAlpha) s[pixels::kA] = w[0];
    s[pixels::kR] = w[1];
    s[pixels::kG] = w[2];
    s[pixels::kB] = w[3];
  }
};

// Rows from the left: the 4:4:4 running sums over these lanes.
template <class C>
using LeftArgbWords = pixels::LeftWords<C, typename ArgbWordLanes<C>::Layout, ArgbWordLanes<C>>;

// Rows from above, over the row above in place, a pixel at a time in the low
// four lanes, scaled by 64 (see the top of the file). Under a coding without
// alpha the alpha lanes are 0 above, to the left and in the residuals, so
// they stay 0.
template <class C>
struct AboveArgbWords {
  using P = ArgbWordLanes<C>;
  static constexpr int kUnits = 4;
  __m128i left;    // low lanes: 64 x the pixel to the left
  __m128i upLeft;  // low lanes: the pixel above it

  AboveArgbWords(const RowPrediction& st, uint16_t)
      : left(_mm_slli_epi16(P::Word(st.left), 6)), upLeft(P::Word(st.ul)) {}

  // 16 (3U - 2UL + 4r) = 64U - 16U - 32UL + 64r, modulo 2^16.
  [[gnu::always_inline]] static inline __m128i Terms(__m128i u, __m128i ul, __m128i r) {
    return _mm_add_epi16(_mm_sub_epi16(_mm_sub_epi16(_mm_slli_epi16(u, 6), _mm_slli_epi16(u, 4)), _mm_slli_epi16(ul, 5)),
                         _mm_slli_epi16(r, 6));
  }
  [[gnu::always_inline]] inline __m128i Next(__m128i t) {
    left = _mm_and_si128(_mm_sub_epi16(_mm_add_epi16(left, t), _mm_srli_epi16(left, 2)),
                         _mm_set1_epi16(static_cast<int16_t>(0xFFC0)));
    return left;
  }
  [[gnu::always_inline]] inline void Step(const uint16_t* codes, uint16_t* g) {
    const __m128i u0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
    const __m128i u1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + 8));
    const __m128i ul0 = _mm_unpacklo_epi64(upLeft, u0);
    const __m128i ul1 = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(u0), _mm_castsi128_pd(u1), 1));
    upLeft = _mm_unpackhi_epi64(u1, u1);
    const __m128i t0 = Terms(u0, ul0, P::CodesInGroups(codes));
    const __m128i t1 = Terms(u1, ul1, P::CodesInGroups(codes + 2 * C::kSlots));
    const __m128i p0 = Next(t0);
    const __m128i p1 = Next(_mm_srli_si128(t0, 8));
    const __m128i p2 = Next(t1);
    const __m128i p3 = Next(_mm_srli_si128(t1, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g), _mm_srli_epi16(_mm_unpacklo_epi64(p0, p1), 6));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g + 8), _mm_srli_epi16(_mm_unpacklo_epi64(p2, p3), 6));
  }
  void State(RowPrediction& st) const {
    P::Channels(_mm_srli_epi16(left, 6), st.left);
    P::Channels(upLeft, st.ul);
  }
};

// The rows of the 10-bit R'G'B' vector targets (see BlockRebuild in
// core/codec.h), over the groups of ArgbWordLanes.
struct ArgbWordRows {
  template <class U, class L, bool kAbove>
  using RowRebuild = BlockRebuild<U, L, kAbove, std::conditional_t<kAbove, AboveArgbWords<U>, LeftArgbWords<U>>>;
};

// The layouts of the vector routines, whose scalar twins keep the scalar
// rows.
template <PixelFormat F>
constexpr bool kVectorLayout = F == pf::k32 || F == pf::kb64a || F == pf::kF10k || F == pf::kF210;

// The other layouts' converting writers take the groups of ArgbWordLanes
// and rebuild their rows with the vector routines' steps all the same
// (every processor these routines run on has SSE2, as the encoders assume),
// as the 8-bit R'G'B' family's SseRows does in bytes.
template <class C, PixelFormat F>
using WordGroupsOf = rgbio::WriterGroups<typename C::Sample, C::kBits, typename ArgbWordLanes<C>::Layout,
                                         C::kAlpha && HasAlpha(kFormatInfo<F>), true>;
template <class C, PixelFormat F>
struct WordRowsTarget : rgbio::TargetOf<C, F, WordGroupsOf<C, F>>, ArgbWordRows {
  using Writer = rgbio::TargetOf<C, F, WordGroupsOf<C, F>>;
  using Writer::Writer;
};

// How four pixels of A, R, G, B samples go into layout F.
enum class ArgbPacking { kBytes, kWords, kPackedWords };
template <PixelFormat F>
consteval ArgbPacking PackingOf() {
  constexpr const PixelFormatInfo& f = kFormatInfo<F>;
  static_assert(f.model == ColourModel::kRGB && f.range == SampleRange::kFull && f.unit == PixelUnit::kPixel);
  constexpr SamplePlaces at = f.places;
  if constexpr (f.unitBytes == 4 && f.codeBits == 8) {
    static_assert(at.a == 0 && at.r == 1 && at.g == 2 && at.b == 3, "A, R, G, B bytes");
    return ArgbPacking::kBytes;
  } else if constexpr (f.unitBytes == 8 && f.codeBits == 16) {
    static_assert(at.a == 0 && at.r == 2 && at.g == 4 && at.b == 6 && f.byteOrder == ByteOrder::kBig,
                  "big-endian A, R, G, B words");
    return ArgbPacking::kWords;
  } else {
    static_assert(f.unitBytes == 4 && f.codeBits == 10 && f.byteOrder == ByteOrder::kBig && at.a < 0);
    static_assert(at.r >= 16 && at.r + 10 <= 32 && at.g < 16 && at.g + 10 > 16 && at.b >= 0 && at.b + 10 <= at.g,
                  "R in the high half of the word, G across both, B in the low half");
    return ArgbPacking::kPackedWords;
  }
}

// A vector routine's target into F: the twin's writer for its call's
// facts and for what is left of a piece, the rows of ArgbWordRows.
template <class C, PixelFormat F>
struct ArgbTargetSSE : rgbio::TargetOf<C, F>, ArgbWordRows {
  using Twin = rgbio::TargetOf<C, F>;
  using Twin::Twin;
  using Layout = typename ArgbWordLanes<C>::Layout;
  using Sample = typename C::Sample;
  static constexpr bool kDirect = false;
  static constexpr ArgbPacking kPacking = PackingOf<F>();
  static constexpr int64_t kBytes = kFormatInfo<F>.unitBytes;
  static constexpr SamplePlaces kAt = kFormatInfo<F>.places;
  // The progressive routines into the 4-byte layouts are handed a row buffer
  // on a 16-byte boundary.
  static constexpr bool kNeedsAlignedRowBuffer = kBytes == 4;
  static_assert(sizeof(Sample) == 2 && C::kBits == 10);

  Sample Fill() const { return 0; }

  // Pixels 0 .. 3 of groups g into p.
  [[gnu::always_inline]] inline void Four(uint8_t* p, const Sample* g) const {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + 8));
    const auto& stores = this->writer.stores;
    if constexpr (kPacking == ArgbPacking::kBytes) {
      __m128i b = _mm_packus_epi16(_mm_srli_epi16(v0, 2), _mm_srli_epi16(v1, 2));
      if constexpr (!Twin::kCodedAlpha) b = _mm_or_si128(b, _mm_set1_epi32(static_cast<int>(this->fill)));
      stores.Put(p, b);
    } else if constexpr (kPacking == ArgbPacking::kWords) {
      const __m128i alpha =
          Twin::kCodedAlpha ? _mm_setzero_si128() : _mm_set1_epi64x(static_cast<int64_t>(this->fill & 0xFFFFu));
      stores.Put(p, sse::SwapBytes16(_mm_or_si128(_mm_slli_epi16(v0, 6), alpha)));
      stores.Put(p + 16, sse::SwapBytes16(_mm_or_si128(_mm_slli_epi16(v1, 6), alpha)));
    } else {
      // Lane 1: R's field bits in the word's high half with G's top; lane 2:
      // G's low bits with B's field. Then the two halves of each pixel's
      // word, high first, byte-swapped: the big-endian word.
      const auto mul = [](int bits) { return static_cast<int16_t>(1 << bits); };
      const __m128i low = _mm_setr_epi16(0, mul(kAt.r - 16), mul(kAt.g), mul(kAt.b), 0, mul(kAt.r - 16), mul(kAt.g),
                                         mul(kAt.b));
      const __m128i high = _mm_setr_epi16(0, 0, mul(kAt.g), 0, 0, 0, mul(kAt.g), 0);
      const __m128i third = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
      const auto word = [&](__m128i v) VOREL_INLINE {
        const __m128i q = _mm_or_si128(_mm_mullo_epi16(v, low), _mm_srli_epi64(_mm_mulhi_epu16(v, high), 16));
        const __m128i r = _mm_or_si128(q, _mm_srli_epi64(_mm_and_si128(q, third), 16));
        return _mm_shuffle_epi32(_mm_srli_epi64(r, 16), 0x08);
      };
      stores.Put(p, sse::SwapBytes16(_mm_unpacklo_epi64(word(v0), word(v1))));
    }
  }

  void Write(unsigned char* row, int64_t k0, int n, const Sample* groups, int64_t) const {
    uint8_t* p = row + kBytes * k0;
    const Sample* g = groups;
    int j = 0;
    for (; j + 4 <= n; j += 4, p += 4 * kBytes, g += 16) Four(p, g);
    for (; j < n; ++j, p += kBytes, g += 4) {
      uint32_t alpha = this->fill;
      if constexpr (Twin::kCodedAlpha) alpha = this->writer.AlphaField(g[0]);
      this->writer.Put(p, g[1], g[2], g[3], alpha);
    }
  }
};

}  // namespace vorel::rgb10
