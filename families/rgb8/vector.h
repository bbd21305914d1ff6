// Vector decode routines of the 8-bit R'G'B' codings into pixel format 32
// (A, R, G, B bytes), and the SSE2 rows of the decoders into the other
// layouts of R'G'B' bytes (24, 24BG, ABGR, RGBA, BGRA), which have no
// vector routine of their own.
//
// A vector routine runs the very rows of its scalar twin (same prefix
// decoding, same predictions, same cursor and bounds; see
// core/vector_codec.h), so its pixels, cursor and status are the twin's by
// construction. Its target rebuilds the pixels from their codes with SSE2:
// - rows predicted from the left: the in-pixel chaining (G' codes its
//   residual less R's, B' less G's) undone in the bytes of each pixel, then
//   running sums of each channel over four pixels a register, the last
//   pixel carried to the next register;
// - rows predicted from above (3L + 3U - 2UL) >> 2: serial along the row,
//   but the channels of a pixel are independent, so one pixel's channels
//   ride in the 16-bit lanes of a register, and everything off the chain
//   through the left pixel (3U - 2UL + 4r) is computed ahead for four
//   pixels at a time.
// Both run four pixels a step beside the prefix decoding of the next chunk,
// which spends most of its time waiting for its lookups: the steps fill
// that wait. The decoders into 24, and the vector routines of the codings with
// alpha into 32, rebuild the progressive rows seven rows at a time instead
// (PixelBand), the chain through the left pixel then serving seven pixels.
// All 16-byte accesses are unaligned ones, so no base address, stride or row
// buffer can make them fault; loads and stores never pass the row's own
// bytes (pixels of three bytes move twelve bytes a step, as two 8-byte
// loads and an 8-byte and a 4-byte store; the last pixels of a row that do
// not fill a step are rebuilt one at a time), and code loads stay within
// the codes decoded plus their slack.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/byte_moves.h"
#include "core/code_stream.h"
#include "core/codec.h"
#include "core/colour_sse.h"
#include "core/unit_rows.h"
#include "core/vector_codec.h"
#include "core/row_bands.h"
#include "families/common/rgb_targets.h"
#include "families/rgb8/rows.h"

namespace vorel::rgb8 {

// The pixel layouts the SSE2 rows write: R, G, B bytes of pixels of three
// or four bytes in any order, the fourth byte alpha or, under a coding
// without alpha, the fill value.
template <class L>
constexpr bool IsPackedLayout() {
  if (L::kStride != 3 && L::kStride != 4) return false;
  const int a = L::Pos(rgbio::kSampleA) >= 0 ? L::Pos(rgbio::kSampleA) : L::kFill;
  int seen = 0;
  for (int p : {L::Pos(rgbio::kSampleR), L::Pos(rgbio::kSampleG), L::Pos(rgbio::kSampleB), a}) {
    if (p >= L::kStride || (p >= 0 && (seen >> p & 1))) return false;
    if (p >= 0) seen |= 1 << p;
  }
  return seen == (1 << L::kStride) - 1;
}
// The layout of pixel format 32, whose pixels are the lanes themselves.
template <class L>
constexpr bool IsArgbLayout() {
  return L::kStride == 4 && L::Pos(rgbio::kSampleR) == 1 && L::Pos(rgbio::kSampleG) == 2 &&
         L::Pos(rgbio::kSampleB) == 3 && (L::Pos(rgbio::kSampleA) == 0 || L::kFill == 0);
}

namespace sse {

// The residuals of four pixels from their codes, as four lanes of (alpha or
// 0, R, G, B): with w a pixel's codes (R, G - R, B - G) from its lowest
// byte, G = (G - R) + R and B = (B - G) + (G - R) + R modulo 256 are the
// bytes of w << 8, w << 16 and w << 24 added. Pixels of three codes are
// loaded four bytes each (the last byte, the next pixel's first code,
// within the codes' slack, leaves with the shifts); pixels of four codes
// have alpha below and take w = the lane >> 8.
template <class C, class Code>
[[gnu::always_inline]] inline __m128i Residuals(const Code* codes) {
  static_assert(sizeof(Code) == 1 && kCodeSlack >= 1);
  __m128i w;
  __m128i v;
  if constexpr (C::kSlots == 4) {
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes));
    w = _mm_srli_epi32(v, 8);
  } else {
    static_assert(C::kSlots == 3);
    const auto pixel = [&](int k) VOREL_INLINE { return colour_sse::FourBytes(codes + 3 * k); };
    w = _mm_unpacklo_epi64(_mm_unpacklo_epi32(pixel(0), pixel(1)), _mm_unpacklo_epi32(pixel(2), pixel(3)));
    v = _mm_slli_epi32(w, 8);
  }
  return _mm_add_epi8(_mm_add_epi8(v, _mm_slli_epi32(w, 16)), _mm_slli_epi32(w, 24));
}

// Four pixels of layout L at g as lanes of A, R, G, B bytes (Load), and
// back (Store). Pixels of four bytes move as a register, their bytes
// rearranged within each lane unless they are in lane order already.
// Pixels of three bytes take two overlapping 8-byte loads, bytes 0 .. 7 and
// 4 .. 11, the second shifted so that each half holds two pixels from its
// low byte, and are spread into lanes with 0 for alpha (which such a layout
// does not keep: its lane is never stored); stored, each half gives its six
// bytes and the two halves are joined into twelve, stored as eight and four.
template <class L>
struct PixelLanes {
  static_assert(IsPackedLayout<L>());
  static constexpr int S = L::kStride;
  // The byte of a pixel that holds lane byte k (A, R, G, B), or -1.
  static constexpr int PlaceOf(int k) {
    constexpr int kSample[4] = {rgbio::kSampleA, rgbio::kSampleR, rgbio::kSampleG, rgbio::kSampleB};
    const int p = L::Pos(kSample[k]);
    return k == 0 && p < 0 ? L::kFill : p;
  }
  // Two pixels of a half as lanes, and lanes as two pixels.
  static constexpr vorel::sse::ByteSources Spread() {
    vorel::sse::ByteSources from{};
    for (int b = 0; b < 8; ++b) {
      const int place = PlaceOf(b % 4);
      from[static_cast<size_t>(b)] = static_cast<int8_t>(place < 0 ? -1 : b / 4 * S + place);
    }
    return from;
  }
  static constexpr vorel::sse::ByteSources Gather() {
    vorel::sse::ByteSources from{};
    for (int b = 0; b < 8; ++b) {
      from[static_cast<size_t>(b)] = -1;
      for (int k = 0; k < 4 && b < 2 * S; ++k) {
        if (PlaceOf(k) == b % S) from[static_cast<size_t>(b)] = static_cast<int8_t>(b / S * 4 + k);
      }
    }
    return from;
  }
  static constexpr bool kInLaneOrder = IsArgbLayout<L>();

  [[gnu::always_inline]] static inline __m128i Load(const uint8_t* g) {
    if constexpr (S == 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
      if constexpr (kInLaneOrder) return v;
      else return vorel::sse::MoveBytes<Spread()>(v);
    } else {
      const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(g));
      const __m128i high = _mm_srli_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(g + 4)), 16);
      return vorel::sse::MoveBytes<Spread()>(_mm_unpacklo_epi64(low, high));
    }
  }
  [[gnu::always_inline]] static inline void Store(uint8_t* g, __m128i v) {
    if constexpr (S == 4) {
      if constexpr (!kInLaneOrder) v = vorel::sse::MoveBytes<Gather()>(v);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(g), v);
    } else {
      const __m128i halves = vorel::sse::MoveBytes<Gather()>(v);
      const __m128i bytes = _mm_or_si128(_mm_move_epi64(halves), _mm_slli_si128(_mm_srli_si128(halves, 8), 6));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(g), bytes);
      const uint32_t last = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 8)));
      std::memcpy(g + 8, &last, 4);
    }
  }
};

}  // namespace sse

// The channels of a pixel in the byte order of pixel format 32: alpha (the
// fill under a coding without alpha), R, G, B.
template <class C>
inline uint32_t LaneOf(const std::array<int32_t, kMaxChannels>& s, uint8_t fill) {
  const uint32_t a = C::kAlpha ? static_cast<uint32_t>(s[kA]) : fill;
  return (a & 0xFFu) | ((static_cast<uint32_t>(s[kR]) & 0xFFu) << 8) | ((static_cast<uint32_t>(s[kG]) & 0xFFu) << 16) |
         ((static_cast<uint32_t>(s[kB]) & 0xFFu) << 24);
}
template <class C>
inline void FromLane(uint32_t lane, std::array<int32_t, kMaxChannels>& s) {
  if constexpr (C::kAlpha) s[kA] = static_cast<int32_t>(lane & 0xFFu);
  s[kR] = static_cast<int32_t>((lane >> 8) & 0xFFu);
  s[kG] = static_cast<int32_t>((lane >> 16) & 0xFFu);
  s[kB] = static_cast<int32_t>(lane >> 24);
}

// Rows from the left: running sums of each channel, four pixels a
// register. Each pixel adds the one a lane before it, then the pair two
// lanes before, then the last pixel of the registers before (`carry`).
// Under a coding without alpha the alpha bytes of the codes are 0 and the
// carry's is the fill, so the sums leave the fill there.
template <class C, class L>
struct LeftBlock {
  static constexpr int kUnits = 4;
  __m128i carry;

  LeftBlock(const RowPrediction& st, uint8_t fill) : carry(_mm_set1_epi32(static_cast<int>(LaneOf<C>(st.left, fill)))) {}

  template <class Code>
  [[gnu::always_inline]] inline void Step(const Code* codes, uint8_t* g) {
    __m128i v = sse::Residuals<C>(codes);
    v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
    v = _mm_add_epi8(v, carry);
    carry = _mm_shuffle_epi32(v, 0xFF);
    sse::PixelLanes<L>::Store(g, v);
  }
  void State(RowPrediction& st) const { FromLane<C>(static_cast<uint32_t>(_mm_cvtsi128_si32(carry)), st.left); }
};

// Rows from above, over the row above in place: (3L + 3U - 2UL) >> 2 plus
// the residual r, modulo 256, which only hangs on 3L + 3U - 2UL + 4r modulo
// 1024. Each pixel's channels ride in 16-bit lanes scaled by 64, so that a
// lane holds exactly that sum's low ten bits at its top: the sample is the
// lane's high byte, and with the low byte cleared 64 x 3 x sample is the
// lane less a quarter of it. The terms
// 64 (3U - 2UL + 4r) are formed ahead for four pixels at a time, from the
// bytes widened into the high byte of each lane (256U, 256UL, 256r). Under
// a coding without alpha the alpha lane predicts the fill from the fill
// (the row above holds it) with residual 0: it stays.
template <class C, class L>
struct AboveBlock {
  static constexpr int kUnits = 4;
  __m128i left;   // lanes 0 .. 3: 256 x the pixel to the left
  __m128i above;  // lanes 4 .. 7: 256 x the pixel above that

  // 256 x the channels of a pixel, in lanes 0 .. 3 and again in 4 .. 7.
  static __m128i High(const std::array<int32_t, kMaxChannels>& s, uint8_t fill) {
    return _mm_unpacklo_epi8(_mm_setzero_si128(), _mm_set1_epi32(static_cast<int>(LaneOf<C>(s, fill))));
  }

  AboveBlock(const RowPrediction& st, uint8_t fill) : left(High(st.left, fill)), above(High(st.ul, fill)) {}

  // 64 (3U - 2UL + 4r) = 256U - 64U - 128UL + 256r, modulo 2^16.
  [[gnu::always_inline]] static __m128i Terms(__m128i u, __m128i ul, __m128i r) {
    return _mm_add_epi16(_mm_sub_epi16(_mm_sub_epi16(u, _mm_srli_epi16(u, 2)), _mm_srli_epi16(ul, 1)), r);
  }
  // The next pixel: 256L + t - 64L, the quarter taken beside the add, so
  // that the chain through the left pixel is three one-cycle operations (a
  // multiply-high by 0.75 made it seven cycles, 2-6% slower).
  [[gnu::always_inline]] __m128i Next(__m128i t) {
    left = _mm_and_si128(_mm_sub_epi16(_mm_add_epi16(left, t), _mm_srli_epi16(left, 2)), _mm_set1_epi16(-256));
    return left;
  }
  template <class Code>
  [[gnu::always_inline]] inline void Step(const Code* codes, uint8_t* g) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i u = sse::PixelLanes<L>::Load(g);
    const __m128i r = sse::Residuals<C>(codes);
    const __m128i u01 = _mm_unpacklo_epi8(zero, u);
    const __m128i u23 = _mm_unpackhi_epi8(zero, u);
    const __m128i ul01 = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(above), _mm_castsi128_pd(u01), 1));
    const __m128i ul23 = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(u01), _mm_castsi128_pd(u23), 1));
    above = u23;
    const __m128i t01 = Terms(u01, ul01, _mm_unpacklo_epi8(zero, r));
    const __m128i t23 = Terms(u23, ul23, _mm_unpackhi_epi8(zero, r));
    const __m128i p0 = Next(t01);
    const __m128i p1 = Next(_mm_srli_si128(t01, 8));
    const __m128i p2 = Next(t23);
    const __m128i p3 = Next(_mm_srli_si128(t23, 8));
    const __m128i v = _mm_packus_epi16(_mm_srli_epi16(_mm_unpacklo_epi64(p0, p1), 8),
                                       _mm_srli_epi16(_mm_unpacklo_epi64(p2, p3), 8));
    sse::PixelLanes<L>::Store(g, v);
  }
  void State(RowPrediction& st) const {
    const __m128i zero = _mm_setzero_si128();
    FromLane<C>(static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_srli_epi16(left, 8), zero))), st.left);
    FromLane<C>(
        static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_srli_epi16(_mm_srli_si128(above, 8), 8), zero))),
        st.ul);
  }
};

// The steps of the progressive rows from above a band at a time (see
// core/row_bands.h), pixels of three or four codes in a layout whose bytes
// are the slots in order (R, G, B: 24; A, R, G, B: 32), so that a row's codes
// become its pixels in place. A step is a whole number of words: a pixel of
// four bytes, two of three. Each word holds two samples of different
// channels, so of chains of their own, rebuilt in its two bytes at once
// (sse::PlanarBytes): the left of a word is the pair of samples a pixel
// before, a word of the step before (four bytes a pixel), or the high byte
// of one word and the low byte of the next (three: the words [R0 G0],
// [B0 R1], [G1 B1] take [B R] [G B] [R G] from the step before and their
// own step, joined by a shift and an or), and its above-left the lane
// before's left one step back. The residuals are the codes chained (G' adds
// R's, B' adds G's) across the bytes; raw rows (lane 0, the row above,
// among them) keep their samples. Pixels of three bytes go in tiles of 48
// bytes, eight steps of six, each step a part of its own (with four parts
// " RGB" decoded 7-9% slower). Against a slot a register scaled by 256, "ARGB"
// decodes 6% faster so and " RGB" 3-8%.
template <class C, class L>
struct PixelBand {
  static constexpr int kSlots = C::kSlots;
  static constexpr int kUnitsPerStep = kSlots % 2 == 0 ? 1 : 2;
  static constexpr int kUnitBytes = kSlots * kUnitsPerStep;
  static constexpr int kTileBytes = kSlots % 2 == 0 ? 16 : 48;
  static constexpr int kParts = kSlots % 2 == 0 ? 2 : 8;
  static constexpr int kWords = kUnitBytes / 2;
  static_assert(L::kStride == kSlots && (kSlots == 3 || kSlots == 4) && sizeof(typename C::Sample) == 1);
  static_assert(SlotsInOrder<C, L>(), "the layout's bytes are the slots in order");
  static_assert([] {
    for (const Slot& slot : C::kSlot) {
      const Channel& c = C::kChannel[slot.channel];
      if (c.predictor != Predictor::kPlanar || c.signedValues) return false;
    }
    return !C::kSlot[0].chained;
  }());

  struct Lanes {
    __m128i v[kWords];   // the last step's words
    __m128i ul[kWords];  // the above-left of the step to come's words
    __m128i keep;        // 0xFFFF in lanes rebuilt, 0 in raw ones
  };

  static Lanes Begin(__m128i kept) {
    Lanes s;
    for (int m = 0; m < kWords; ++m) s.v[m] = s.ul[m] = _mm_setzero_si128();
    s.keep = kept;
    return s;
  }
  static __m128i AboveToSlots(__m128i v) { return v; }
  static void KeepAbove(uint8_t* kept, const uint8_t* groups, int64_t units) {
    if (kept != groups) std::memcpy(kept, groups, static_cast<size_t>(units) * kSlots);
  }

  // The bytes of word m of a step that belong to its first pixel.
  static constexpr uint16_t FirstPixel(int m) {
    return static_cast<uint16_t>((2 * m < kSlots ? 0x00FF : 0) | (2 * m + 1 < kSlots ? 0xFF00 : 0));
  }

  // Step k of a tile: its words in place.
  template <int k, bool kStart>
  [[gnu::always_inline]] static inline void Step(Lanes& s, __m128i* w, __m128i start) {
    __m128i last[kWords];
    for (int m = 0; m < kWords; ++m) last[m] = s.v[m];
    __m128i r = _mm_setzero_si128();
    Unroll<kWords>([&](auto M) VOREL_INLINE {
      constexpr int m = M, b = 2 * m;
      // Word j of this step (j >= 0, already rebuilt) or of the last one.
      const auto word = [&](auto J) VOREL_INLINE {
        if constexpr (J() >= 0) {
          return s.v[J()];
        } else {
          return last[kWords + J()];
        }
      };
      __m128i& out = w[kWords * k + m];
      const __m128i code = out;
      r = C::kSlot[b % kSlots].chained ? _mm_add_epi8(code, _mm_srli_epi16(r, 8)) : code;
      if constexpr (C::kSlot[(b + 1) % kSlots].chained) r = _mm_add_epi8(r, _mm_slli_epi16(r, 8));
      __m128i left;
      if constexpr (kSlots % 2 == 0) {
        left = word(std::integral_constant<int, m - kSlots / 2>{});
      } else {
        left = _mm_or_si128(_mm_srli_epi16(word(std::integral_constant<int, m - (kSlots + 1) / 2>{}), 8),
                            _mm_slli_epi16(word(std::integral_constant<int, m - (kSlots - 1) / 2>{}), 8));
      }
      const __m128i u = _mm_slli_si128(last[m], 2);
      __m128i ul = s.ul[m];
      s.ul[m] = _mm_slli_si128(left, 2);
      if constexpr (kStart && FirstPixel(m) != 0) {
        const __m128i first = FirstPixel(m) == 0xFFFF ? start : _mm_and_si128(start, _mm_set1_epi16(FirstPixel(m)));
        left = vorel::sse::Select(first, left, u);
        ul = vorel::sse::Select(first, ul, u);
      }
      s.v[m] = vorel::sse::PlanarBytes::Rebuild(left, u, ul, r, s.keep, _mm_andnot_si128(s.keep, code));
      out = s.v[m];
    });
  }

  template <bool kStart, int kFrom, int kTo>
  [[gnu::always_inline]] static inline void Tile(Lanes& s, __m128i* words, int64_t t0) {
    Unroll<kTo - kFrom>([&](auto K) VOREL_INLINE {
      constexpr int k = kFrom + K;
      Step<k, kStart>(s, words, kStart ? vorel::sse::LaneMask(t0 + k) : _mm_setzero_si128());
    });
  }
};

// A target whose groups are pixels of R'G'B' bytes (the caller's row
// itself, or the rows a converting writer takes them from), its rows
// rebuilt with SSE2 four pixels a step a chunk behind the prefix decoding
// (see BlockRebuild in core/codec.h).
template <class Target>
struct SseRows : Target {
  using Layout = typename Target::Layout;
  using Target::Target;
  static_assert(IsPackedLayout<Layout>(), "pixels of R, G, B bytes and alpha or fill");

  template <class U, class L, bool kAbove>
  using RowRebuild = BlockRebuild<U, L, kAbove, std::conditional_t<kAbove, AboveBlock<U, L>, LeftBlock<U, L>>>;

  // The progressive rows after the first a band at a time, where the
  // layout's bytes are the slots in order (a tile worked in parts leaves
  // the lookups room beside it even where its registers spill, as they do
  // for four codes a pixel: "ARGB" into 32 decodes 18% faster so than a
  // pixel at a time, AboveBlock).
  template <class U>
    requires(U::kProgressive && SlotsInOrder<U, Layout>())
  using RowsFromAbove = vorel::sse::BandRows<PixelBand<U, Layout>>;
};

// A layout of R'G'B' bytes written directly.
template <class C, PixelFormat F>
using PackedTargetSSE = SseRows<rgbio::PackedTarget<C, F>>;

// The vector routines' target.
template <class C>
using ArgbSSE = PackedTargetSSE<C, pf::k32>;

}  // namespace vorel::rgb8
