// Vector decode routines of the 10-bit Y'CbCr 4:2:2 codings into the pair
// layouts "v216", "v210", "2vuy", "yuvs" and "UYVY".
//
// A vector routine runs the frame, prefix decoding, cursor and bounds of its
// scalar twin (core/vector_codec.h) and rebuilds the same samples with SSE2
// in 16-bit lanes: rows from the left as running sums, four pairs a step
// (LeftPairWords); the progressive rows after the first seven at a time, a
// row a lane (PairWordsBand, over the band driver of core/row_bands.h,
// the alpha codings' luma and chroma codes alone, PairWordsOfSix);
// then writes the groups out eight or twelve pairs at a time (the writers
// of families/common/pair_writers_sse.h). Every sum is masked to the samples' bits: a lane wraps modulo
// 65536, a multiple of the samples' range, so the masked sum is the sample
// the twin's wrapping sums give. The 16-byte accesses are unaligned ones, so
// no base address, stride or row buffer can make them fault, and none passes
// a row's own bytes.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "core/codec.h"
#include "core/pixel_io.h"
#include "core/unit_rows.h"
#include "families/common/pair_lanes.h"
#include "families/common/pair_writers_sse.h"
#include "families/common/pairs_422.h"
#include "families/ycbcr10_422/formats.h"
#include "core/row_bands.h"

namespace vorel::ycc422_10 {

using pairs::kA;
using pairs::kCb;
using pairs::kCr;
using pairs::kY;

// The samples' mask in every lane.
template <class C>
inline __m128i SampleMask() {
  return _mm_set1_epi16(static_cast<int16_t>((1u << C::kBits) - 1u));
}

// The Y0 Cb Y1 Cr codes of two pairs at p, 16-bit codes: one 16-byte load
// for the codings without alpha, four 4-byte loads of Y0 Cb and Y1 Cr
// otherwise; nothing past the two pairs' codes is read.
template <class C>
[[gnu::always_inline]] inline __m128i TwoPairCodes(const uint16_t* p) {
  if constexpr (C::kSlots == 4) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else {
    constexpr std::array<int, 4> at = pairs::kLumaChromaAt<C>;
    static_assert(C::kSlots == 6 && at[1] == at[0] + 1 && at[3] == at[2] + 1, "Y0 Cb and Y1 Cr side by side");
    const auto two = [](const uint16_t* q) VOREL_INLINE {
      int32_t v;
      std::memcpy(&v, q, sizeof v);
      return _mm_cvtsi32_si128(v);
    };
    const __m128i a = _mm_unpacklo_epi32(two(p + at[0]), two(p + at[2]));
    const __m128i b = _mm_unpacklo_epi32(two(p + C::kSlots + at[0]), two(p + C::kSlots + at[2]));
    return _mm_unpacklo_epi64(a, b);
  }
}

// Rows from the left, four pairs a step (see BlockRebuild in core/codec.h):
// the groups Y0 Cb Y1 Cr of two pairs a register. Running sums of the
// residuals, luma a sample (two lanes) back, each chroma a pair (four
// lanes) back; the pairs of the second register take the first's last
// sums, and all of them the carry, the last samples of the pairs before.
// The carry runs unmasked (it wraps as the lanes do); only what is stored
// is masked. The alpha codings' alpha, which the groups keep no place for,
// is not rebuilt: the row's alpha state stays as it came.
template <class C>
struct LeftPairWords {
  static_assert((C::kSlots == 4 || C::kSlots == 6) && sizeof(typename C::Sample) == 2);
  static constexpr int kUnits = 4;
  __m128i carry;  // Y'1 in the luma lanes, Cb and Cr in theirs
  int32_t alpha = 0;

  LeftPairWords(const RowPrediction& st, uint16_t) {
    const auto w = [&](int c) { return static_cast<int16_t>(st.left[static_cast<size_t>(c)]); };
    carry = _mm_set_epi16(w(kCr), w(kY), w(kCb), w(kY), w(kCr), w(kY), w(kCb), w(kY));
    if constexpr (C::kSlots == 6) alpha = st.left[kA];
  }

  // The lanes of the luma samples, Y'0 and Y'1 of each pair.
  static __m128i LumaLanes() { return _mm_set1_epi32(0xFFFF); }

  // The sums of a register's two pairs, from their residuals.
  [[gnu::always_inline]] static inline __m128i Sums(__m128i v) {
    v = _mm_add_epi16(v, _mm_slli_si128(_mm_and_si128(v, LumaLanes()), 4));
    return _mm_add_epi16(v, _mm_slli_si128(v, 8));
  }
  // The last pair's sums in every pair: its Y'1 in the luma lanes, its Cb
  // and Cr in theirs.
  [[gnu::always_inline]] static inline __m128i Last(__m128i v) {
    return sse::Select(LumaLanes(), _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 2, 3, 2)), _mm_shuffle_epi32(v, 0xFF));
  }

  [[gnu::always_inline]] inline void Step(const uint16_t* codes, uint16_t* g) {
    const __m128i mask = SampleMask<C>();
    const __m128i a = Sums(TwoPairCodes<C>(codes));
    const __m128i b = _mm_add_epi16(Sums(TwoPairCodes<C>(codes + 2 * C::kSlots)), Last(a));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g), _mm_and_si128(_mm_add_epi16(a, carry), mask));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g + 8), _mm_and_si128(_mm_add_epi16(b, carry), mask));
    carry = _mm_add_epi16(carry, Last(b));
  }
  void State(RowPrediction& st) const {
    alignas(16) uint16_t c[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(c), _mm_and_si128(carry, SampleMask<C>()));
    st.left[kY] = c[0];
    st.left[kCb] = c[1];
    st.left[kCr] = c[3];
    if constexpr (C::kSlots == 6) st.left[kA] = alpha;
  }
};

// The steps of the progressive rows from above a band at a time (see
// core/row_bands.h), pairs without alpha, a pair's four 16-bit samples a
// step, groups in slot order (Y0 Cb Y1 Cr): at each step a register of
// each sample, a row in each lane. Luma is planar, (3L + 3U - 2UL) >> 2,
// chroma the gradient U + ((L - UL) >> 1), both in 16-bit lanes with
// logical shifts: a negative numerator wraps to itself plus 65536, whose
// shifted excess (16384 or 32768) is a multiple of the samples' range, so
// the masked sum is the twin's sample. Raw rows, lane 0 among them, keep
// their samples (the mask of such a lane is zero and its sample or-ed in).
template <class C>
struct PairWordsBand {
  static_assert(C::kSlots == 4 && sizeof(typename C::Sample) == 2);
  using Sample = uint16_t;
  static constexpr int kUnitBytes = 8;

  struct Lanes {
    __m128i y0, y1, u1;  // the last step's luma, and the sample above its Y'1
    __m128i cb, cr;      // the last step's chroma
    __m128i ucb, ucr;    // and the chroma above it
    __m128i keep;        // the samples' mask in lanes rebuilt, 0 in raw ones
    __m128i rawLanes;    // all ones in raw lanes
  };

  static Lanes Begin(__m128i kept) {
    Lanes s;
    s.y0 = s.y1 = s.u1 = s.cb = s.cr = s.ucb = s.ucr = _mm_setzero_si128();
    s.keep = _mm_and_si128(kept, SampleMask<C>());
    s.rawLanes = _mm_xor_si128(kept, _mm_set1_epi32(-1));
    return s;
  }

  static __m128i AboveToSlots(__m128i v) { return v; }
  static void KeepAbove(uint16_t* kept, const uint16_t* groups, int64_t units) {
    if (kept != groups) std::memcpy(kept, groups, static_cast<size_t>(units) * kUnitBytes);
  }

  // Rebuilt lanes: the prediction plus the residual r, masked; raw lanes: r.
  [[gnu::always_inline]] static inline __m128i Out(const Lanes& s, __m128i p, __m128i r) {
    return _mm_or_si128(_mm_and_si128(_mm_add_epi16(p, r), s.keep), _mm_and_si128(r, s.rawLanes));
  }
  [[gnu::always_inline]] static inline __m128i Planar(__m128i left, __m128i u, __m128i ul) {
    const __m128i t = _mm_add_epi16(left, u);
    return _mm_srli_epi16(_mm_sub_epi16(_mm_add_epi16(t, _mm_add_epi16(t, t)), _mm_add_epi16(ul, ul)), 2);
  }
  [[gnu::always_inline]] static inline __m128i Gradient(__m128i left, __m128i u, __m128i ul) {
    return _mm_add_epi16(u, _mm_srli_epi16(_mm_sub_epi16(left, ul), 1));
  }

  // One step: a pair's words in slot order in, rebuilt out. A lane that
  // starts its row here (`start`) takes the samples above as its left and
  // above-left, so that the prediction is the sample above.
  template <bool kStart>
  [[gnu::always_inline]] static inline void PairStep(Lanes& s, __m128i* w, __m128i start) {
    const __m128i u0 = _mm_slli_si128(s.y0, 2), u1 = _mm_slli_si128(s.y1, 2);
    const __m128i ucb = _mm_slli_si128(s.cb, 2), ucr = _mm_slli_si128(s.cr, 2);
    __m128i left = s.y1, ul = s.u1, lcb = s.cb, ulcb = s.ucb, lcr = s.cr, ulcr = s.ucr;
    if constexpr (kStart) {
      left = sse::Select(start, left, u0);
      ul = sse::Select(start, ul, u0);
      lcb = sse::Select(start, lcb, ucb);
      ulcb = sse::Select(start, ulcb, ucb);
      lcr = sse::Select(start, lcr, ucr);
      ulcr = sse::Select(start, ulcr, ucr);
    }
    const __m128i y0 = Out(s, Planar(left, u0, ul), w[0]);
    const __m128i y1 = Out(s, Planar(y0, u1, u0), w[2]);
    const __m128i cb = Out(s, Gradient(lcb, ucb, ulcb), w[1]);
    const __m128i cr = Out(s, Gradient(lcr, ucr, ulcr), w[3]);
    w[0] = s.y0 = y0;
    w[1] = s.cb = cb;
    w[2] = s.y1 = y1;
    w[3] = s.cr = cr;
    s.u1 = u1;
    s.ucb = ucb;
    s.ucr = ucr;
  }

  template <bool kStart, int kFrom, int kTo>
  [[gnu::always_inline]] static inline void Tile(Lanes& s, __m128i* words, int64_t t0) {
    Unroll<kTo - kFrom>([&](auto K) VOREL_INLINE {
      constexpr int k = kFrom + K;
      if constexpr (kStart) {
        PairStep<true>(s, words + 4 * k, sse::LaneMask(t0 + k));
      } else {
        PairStep<false>(s, words + 4 * k, _mm_setzero_si128());
      }
    });
  }
};

// The same steps over the six codes a pair of an alpha coding, of which
// they take Y0 Cb Y1 Cr (see BandRows in core/row_bands.h), the groups
// rebuilt over the codes' rows (they keep no alpha, whose samples nothing
// reads).
template <class C>
struct LumaChromaWords : pairs::LumaChroma<C> {
  static constexpr int kBits = C::kBits;
};
template <class C>
struct PairWordsOfSix : PairWordsBand<LumaChromaWords<C>> {
  static_assert(C::kSlots == 6 && sizeof(typename C::Sample) == 2);
  static constexpr int kCodeBytes = 2 * C::kSlots;
  static constexpr std::array<int, 8> kCodeAt = [] {
    std::array<int, 8> at{};
    for (size_t j = 0; j < 4; ++j) {
      at[2 * j] = 2 * pairs::kLumaChromaAt<C>[j];
      at[2 * j + 1] = 2 * pairs::kLumaChromaAt<C>[j] + 1;
    }
    return at;
  }();
  static constexpr int kCodeReach = 2 * kCodeBytes;
  static __m128i Codes(const uint8_t* p) { return TwoPairCodes<C>(reinterpret_cast<const uint16_t*>(p)); }
};

// The target of a vector routine: the scalar target of the writer's
// layout with the writer's vector stores, rows from the left by
// LeftPairWords and the progressive rows after the first by bands
// (PairWordsBand, or PairWordsOfSix for the alpha codings).
template <class Writer>
struct PairsTargetSSE : ycc::PairsTargetOf<Writer> {
  using ycc::PairsTargetOf<Writer>::PairsTargetOf;

  template <class C, class L, bool kAbove>
  using RowRebuild =
      std::conditional_t<!kAbove, BlockRebuild<C, L, false, LeftPairWords<C>>, UnitRebuild<C, L, kAbove>>;
  template <class C>
    requires((C::kSlots == 4 || C::kSlots == 6) && C::kProgressive)
  using RowsFromAbove = sse::BandRows<std::conditional_t<C::kSlots == 6, PairWordsOfSix<C>, PairWordsBand<C>>>;
};

template <PixelFormat F>
using BytesTargetSSE = PairsTargetSSE<ycc::PairBytesWriterSSE<F, kBits>>;
using Dstv216SSE = PairsTargetSSE<ycc::PairWordsWriterSSE<pf::kv216, kBits>>;
using Dstv210SSE = PairsTargetSSE<ycc::V210WriterSSE<kBits>>;
using Dst2vuySSE = BytesTargetSSE<pf::k2vuy>;
using DstYuvsSSE = BytesTargetSSE<pf::kyuvs>;
using DstUYVYSSE = BytesTargetSSE<pf::kUYVY>;

}  // namespace vorel::ycc422_10
