// Vector decode routines of the 8-bit Y'CbCr 4:2:2 codings into the native
// layouts "2vuy", "yuvs" and "UYVY".
//
// A vector routine runs the frame, prefix decoding, cursor and bounds of its
// scalar twin, and rebuilds the same samples with SSE2: rows from the left
// as running sums, the progressive rows after the first of the codings
// without alpha seven at a time in the destination rows (RowsFromAbove), so
// its pixels, cursor and status are the twin's (the tests hold every vector
// routine to its twin's on valid and hostile frames). What differs besides:
// its own check (the vector alignment mask; progressive routines also flag a
// stride that is not a multiple of 16 with 17), and the kept row (the first,
// or every row of the alpha codings) placed at the destination's offset
// within 16 bytes. The 16-byte accesses are unaligned ones, so no base
// address, stride or row buffer can make them fault, and none passes a
// row's own bytes.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/fourcc.h"
#include "core/codec.h"
#include "core/vector_codec.h"
#include "families/ycbcr8_422/formats.h"
#include "vector/byte_moves.h"

namespace vorel::ycc422 {

// Lane masks and the byte orders of the native layouts.
inline __m128i Bytes4(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return _mm_set1_epi32(static_cast<int>(b0 | (b1 << 8) | (b2 << 16) | (static_cast<uint32_t>(b3) << 24)));
}

// Four pairs from slot order (Y0 Cb Y1 Cr) into the layout at `at`.
template <PixelFormat F>
[[gnu::always_inline]] inline __m128i ToLayout(__m128i v) {
  constexpr SamplePlaces at = kFormatInfo<F>.places;
  if constexpr (at.y == 0 && at.cb == 1 && at.y1 == 2 && at.cr == 3) {
    return v;  // "yuvs"
  } else if constexpr (at.y == 1 && at.cb == 0 && at.y1 == 3 && at.cr == 2) {
    // "2vuy": the bytes of each 16-bit lane swapped.
    return sse::SwapBytes16(v);
  } else {
    static_assert(at.y == 0 && at.cb == 3 && at.y1 == 2 && at.cr == 1, "a layout of the 4:2:2 pairs");
    // "UYVY": Cb and Cr, the high bytes of the two 16-bit halves, exchanged.
    const __m128i turned = _mm_or_si128(_mm_slli_epi32(v, 16), _mm_srli_epi32(v, 16));
    const __m128i high = Bytes4(0, 0xFF, 0, 0xFF);
    return _mm_or_si128(_mm_andnot_si128(high, v), _mm_and_si128(high, turned));
  }
}

// Native layout written directly; the units of a row rebuilt from their
// codes with SSE2 where the predictions allow: a row predicted from the left
// is a running sum in each channel, four pairs at a time. Stores are
// unaligned and never pass the row's own 4 x pairs bytes.
template <PixelFormat kFormat_>
struct NativeTargetSSE : NativeTarget<kFormat_> {
  using NativeTarget<kFormat_>::NativeTarget;

  // Rows from the left, four pairs a step: running sums of the residuals
  // (Y0 Cb Y1 Cr each), luma stepping one sample (two bytes) back, both
  // chromas a pair (four bytes) back; then the last samples of the pairs
  // before are added.
  template <class C>
  struct LeftBlock {
    static_assert(C::kSlots == 4 && sizeof(typename C::Sample) == 1);
    static constexpr int kUnits = 4;
    __m128i carry;

    LeftBlock(const RowPrediction& st, uint8_t)
        : carry(_mm_set1_epi32(static_cast<int>((st.left[kY] & 0xFF) | ((st.left[kCb] & 0xFF) << 8) |
                                                ((st.left[kY] & 0xFF) << 16) |
                                                ((static_cast<uint32_t>(st.left[kCr]) & 0xFF) << 24)))) {}

    [[gnu::always_inline]] inline void Step(const uint8_t* codes, uint8_t* g) {
      const __m128i luma = Bytes4(0xFF, 0, 0xFF, 0);
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes));
      v = _mm_add_epi8(v, _mm_slli_si128(_mm_and_si128(v, luma), 2));
      v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
      v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(g), ToLayout<kFormat_>(_mm_add_epi8(v, carry)));
      // The carry moves on by the four pairs' sums: the last pair's Y1 for
      // luma in every lane, its chromas for theirs. Taken from the sums
      // without the carry, so that only one addition a block is chained.
      const __m128i last = _mm_shuffle_epi32(v, 0xFF);
      const __m128i y1 = _mm_and_si128(last, Bytes4(0, 0, 0xFF, 0));
      carry = _mm_add_epi8(carry, _mm_or_si128(_mm_andnot_si128(luma, last), _mm_or_si128(y1, _mm_srli_epi32(y1, 16))));
    }
    void State(RowPrediction& st) const {
      const uint32_t c = static_cast<uint32_t>(_mm_cvtsi128_si32(carry));
      st.left[kY] = static_cast<int32_t>(c & 0xFF);
      st.left[kCb] = static_cast<int32_t>((c >> 8) & 0xFF);
      st.left[kCr] = static_cast<int32_t>(c >> 24);
    }
  };

  // Rows from above, seven a band, in the 16-bit lanes of SSE2 registers:
  // lane 0 holds the row above the band (taken as it is), lane i the band's
  // row i, one pair behind lane i - 1, so that at every step each lane finds
  // the samples above it in the lane before, one step back. A step rebuilds
  // one pair in every lane; a tile is four steps, its codes moved into steps
  // and its samples back into rows by one 8 x 8 transpose of 16-bit words
  // each way (the words of a pair being Y0 Cb and Y1 Cr in slot order).
  //
  // Luma is kept scaled by 256, so that each lane wraps as the samples do
  // and masking to the high byte takes the quotient by 4 to a sample: with
  // L, U, UL and r scaled, the planar prediction plus r is
  //   (L - L/4 + U - U/4 - UL/2 + r) & 0xFF00,
  // 3L/4 being L less a quarter of it, the quarters and halves logical
  // shifts: the chain through the left sample is a shift-and-subtract, an
  // add and the mask. Chroma runs in bytes, Cb and Cr side by side in a
  // lane: U + r + floor((L - UL) / 2) is (U + r - 128) + avg(L, ~UL), avg
  // rounding up as pavgb does. Signed channels run in the offset domain (the
  // samples plus 128, both predictions having weights that sum to one),
  // entered and left by flipping the top bit. Raw rows, lane 0 among them,
  // keep their samples (the mask of such a lane is zero and its sample is
  // or-ed in).
  template <class C>
    requires(C::kSlots == 4 && sizeof(typename C::Sample) == 1 && C::kProgressive)
  struct RowsFromAbove {
    static constexpr int kRows = 7;
    using L = typename NativeTargetSSE::Layout;
    static constexpr bool kSignedLuma = C::kChannel[kY].signedValues;
    static constexpr bool kSignedChroma = C::kChannel[kCb].signedValues;
    static_assert(C::kChannel[kCr].signedValues == kSignedChroma);

    struct Lanes {
      __m128i y0, y1;  // the last step's luma
      __m128i uy1;     // the last step's luma above Y1, the next Y0's above-left
      __m128i c;       // the last step's chroma, Cb in the low byte of a lane, Cr in the high
      __m128i nuc;     // the last step's chroma above, inverted: the next one's above-left
      __m128i keep;    // 0xFF00 in lanes rebuilt, 0 in raw ones
      __m128i keepc;   // 0xFFFF in lanes rebuilt, 0 in raw ones
    };

    static inline void Transpose(__m128i* r) {
      __m128i a[8], b[8];
      for (int k = 0; k < 4; ++k) {
        a[2 * k] = _mm_unpacklo_epi16(r[2 * k], r[2 * k + 1]);
        a[2 * k + 1] = _mm_unpackhi_epi16(r[2 * k], r[2 * k + 1]);
      }
      for (int k = 0; k < 2; ++k) {
        b[4 * k] = _mm_unpacklo_epi32(a[4 * k], a[4 * k + 2]);
        b[4 * k + 1] = _mm_unpackhi_epi32(a[4 * k], a[4 * k + 2]);
        b[4 * k + 2] = _mm_unpacklo_epi32(a[4 * k + 1], a[4 * k + 3]);
        b[4 * k + 3] = _mm_unpackhi_epi32(a[4 * k + 1], a[4 * k + 3]);
      }
      for (int k = 0; k < 4; ++k) {
        r[2 * k] = _mm_unpacklo_epi64(b[k], b[k + 4]);
        r[2 * k + 1] = _mm_unpackhi_epi64(b[k], b[k + 4]);
      }
    }

    // Sets lane `lane` of x to that of y.
    static inline __m128i Put(__m128i x, __m128i y, __m128i lane) {
      return _mm_or_si128(_mm_andnot_si128(lane, x), _mm_and_si128(lane, y));
    }
    static inline __m128i Words(uint16_t v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }

    // One step: the words of a pair in slot order (w[0]: Y0 Cb, w[1]: Y1 Cr)
    // in, the pair's words in the layout out. `start` is the lane at its
    // first pair (all ones there), whose left and above-left are its above.
    template <bool kStart>
    [[gnu::always_inline]] static inline void PairStep(Lanes& s, __m128i* w, __m128i start) {
      constexpr uint16_t kFlipY = kSignedLuma ? 0x8000 : 0, kFlipC = kSignedChroma ? 0x8080 : 0;
      const __m128i ry0 = _mm_slli_epi16(w[0], 8), ry1 = _mm_slli_epi16(w[1], 8);
      const __m128i rc = _mm_or_si128(_mm_srli_epi16(w[0], 8), _mm_and_si128(w[1], Words(0xFF00)));
      // Luma, planar.
      const __m128i u0 = _mm_slli_si128(s.y0, 2);
      __m128i left = s.y1, ul = s.uy1;
      if constexpr (kStart) {
        left = Put(left, u0, start);
        ul = Put(ul, u0, start);
      }
      const __m128i k0 = _mm_add_epi16(_mm_sub_epi16(_mm_sub_epi16(u0, _mm_srli_epi16(u0, 2)), _mm_srli_epi16(ul, 1)), ry0);
      const __m128i y0 = _mm_or_si128(_mm_and_si128(_mm_add_epi16(_mm_sub_epi16(left, _mm_srli_epi16(left, 2)), k0), s.keep),
                                      _mm_andnot_si128(s.keep, _mm_xor_si128(ry0, Words(kFlipY))));
      const __m128i u1 = _mm_slli_si128(s.y1, 2);
      const __m128i k1 = _mm_add_epi16(_mm_sub_epi16(_mm_sub_epi16(u1, _mm_srli_epi16(u1, 2)), _mm_srli_epi16(u0, 1)), ry1);
      const __m128i y1 = _mm_or_si128(_mm_and_si128(_mm_add_epi16(_mm_sub_epi16(y0, _mm_srli_epi16(y0, 2)), k1), s.keep),
                                      _mm_andnot_si128(s.keep, _mm_xor_si128(ry1, Words(kFlipY))));
      // Chroma, gradient, in bytes.
      const __m128i uc = _mm_slli_si128(s.c, 2);
      const __m128i nuc = _mm_xor_si128(uc, _mm_set1_epi32(-1));
      __m128i lc = s.c, nulc = s.nuc;
      if constexpr (kStart) {
        lc = Put(lc, uc, start);
        nulc = Put(nulc, nuc, start);
      }
      const __m128i kc = _mm_add_epi8(uc, _mm_xor_si128(rc, Words(0x8080)));
      const __m128i c = _mm_or_si128(_mm_and_si128(_mm_add_epi8(_mm_avg_epu8(lc, nulc), kc), s.keepc),
                                     _mm_andnot_si128(s.keepc, _mm_xor_si128(rc, Words(kFlipC))));
      s.y0 = y0;
      s.y1 = y1;
      s.uy1 = u1;
      s.c = c;
      s.nuc = nuc;
      // Out in the layout: each byte of a pair as the low or the high byte
      // of its word.
      const __m128i yo0 = _mm_xor_si128(y0, Words(kFlipY)), yo1 = _mm_xor_si128(y1, Words(kFlipY));
      const __m128i co = _mm_xor_si128(c, Words(kFlipC));
      const auto at = [&](int pos, bool high) VOREL_INLINE {
        if (pos == L::Y0) return high ? yo0 : _mm_srli_epi16(yo0, 8);
        if (pos == L::Y1) return high ? yo1 : _mm_srli_epi16(yo1, 8);
        if (pos == L::Cb) return high ? _mm_slli_epi16(co, 8) : _mm_and_si128(co, Words(0x00FF));
        return high ? _mm_and_si128(co, Words(0xFF00)) : _mm_srli_epi16(co, 8);
      };
      w[0] = _mm_or_si128(at(0, false), at(1, true));
      w[1] = _mm_or_si128(at(2, false), at(3, true));
    }

    // The band (see RowsFromAbove in core/codec.h).
    Lanes s{};
    uint8_t* row[8]{};
    int count = 0;
    int64_t pairs = 0;
    int64_t t0 = 0;     // the next tile's first step
    int64_t steps = 0;  // lane i works on pair t - i at step t: the last lane ends at pairs - 1 + count

    void Start(uint8_t* const* rows, const bool* raw, int n, int64_t units) {
      alignas(16) uint16_t keep[8];
      for (int i = 0; i < 8; ++i) {
        row[i] = i <= n ? rows[i] : nullptr;
        keep[i] = i == 0 || i > n || raw[i] ? 0 : 0xFFFF;
      }
      s.y0 = s.y1 = s.uy1 = s.c = s.nuc = _mm_setzero_si128();
      s.keepc = _mm_load_si128(reinterpret_cast<const __m128i*>(keep));
      s.keep = _mm_slli_epi16(s.keepc, 8);
      count = n;
      pairs = units;
      t0 = 0;
      steps = units + n;
    }
    int64_t Steps() const { return (steps - t0 + 3) / 4; }
    void Finish() {
      while (t0 < steps) Tile();
    }
    [[gnu::always_inline]] inline void Step() {
      if (t0 < steps) Tile();
    }

    // Four steps.
    void Tile() {
      __m128i r[8];
      const bool inside = t0 >= 7 && t0 + 3 < pairs && count == kRows;
      alignas(16) uint8_t edge[8][16];
      if (inside) [[likely]] {
        for (int i = 0; i < 8; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row[i] + 4 * (t0 - i)));
      } else {
        // Pairs outside the row (or lanes past the band's rows) read as zeros.
        for (int i = 0; i < 8; ++i) {
          for (int k = 0; k < 4; ++k) {
            const int64_t p = t0 - i + k;
            uint32_t v = 0;
            if (i <= count && p >= 0 && p < pairs) std::memcpy(&v, row[i] + 4 * p, 4);
            std::memcpy(&edge[i][4 * k], &v, 4);
          }
          r[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(edge[i]));
        }
      }
      // The row above is in the layout; slot order is its own image.
      r[0] = ToLayout<kFormat_>(r[0]);
      Transpose(r);
      if (t0 < 8) [[unlikely]] {
        // Lane i starts its row at step i.
        for (int k = 0; k < 4; ++k) PairStep<true>(s, r + 2 * k, StartLane(static_cast<int>(t0) + k));
      } else {
        for (int k = 0; k < 4; ++k) PairStep<false>(s, r + 2 * k, _mm_setzero_si128());
      }
      Transpose(r);
      if (inside) [[likely]] {
        for (int i = 1; i < 8; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(row[i] + 4 * (t0 - i)), r[i]);
      } else {
        for (int i = 1; i <= count; ++i) {
          _mm_store_si128(reinterpret_cast<__m128i*>(edge[i]), r[i]);
          for (int k = 0; k < 4; ++k) {
            const int64_t p = t0 - i + k;
            if (p >= 0 && p < pairs) std::memcpy(row[i] + 4 * p, &edge[i][4 * k], 4);
          }
        }
      }
      t0 += 4;
    }
    // All ones in lane `lane`.
    static inline __m128i StartLane(int lane) {
      alignas(16) uint16_t m[8] = {};
      m[lane] = 0xFFFF;
      return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
    }
  };

  // Rows of the codings of Y0 Cb Y1 Cr from the left by LeftBlock; rows
  // from above of the alpha codings (whose six codes a pair do not fit the
  // destination's four bytes, so RowsFromAbove cannot take them) as the
  // scalar twin rebuilds them, beside the lookups.
  template <class C, class L, bool kAbove>
  using RowRebuild = std::conditional_t<!kAbove && C::kSlots == 4 && sizeof(typename C::Sample) == 1,
                                        BlockRebuild<C, L, false, LeftBlock<C>>, UnitRebuild<C, L, kAbove>>;
};

using Dst2vuySSE = NativeTargetSSE<pf::k2vuy>;
using DstYuvsSSE = NativeTargetSSE<pf::kyuvs>;
using DstUYVYSSE = NativeTargetSSE<pf::kUYVY>;

}  // namespace vorel::ycc422
