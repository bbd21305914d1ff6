// Vector decode routines of the 8-bit Y'CbCr 4:2:2 codings into the native
// layouts "2vuy", "yuvs" and "UYVY".
//
// A vector routine runs the very rows of its scalar twin (same prefix
// decoding, same predictions, same cursor and bounds), so its pixels, cursor
// and status are the twin's by construction. What differs: its own check
// (the vector alignment mask; progressive routines also flag a stride that
// is not a multiple of 16 with 17), the kept row placed at the destination's
// offset within 16 bytes, and the pixels going out 16 bytes at a time with
// SSE2. The 16-byte accesses are unaligned ones, so no base address, stride
// or row buffer can make them fault.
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

  // Rows of the codings of Y0 Cb Y1 Cr from the left by LeftBlock; rows
  // from above as the scalar twin rebuilds them, beside the lookups (their
  // chain through the left samples leaves nothing a vector step would take
  // off the lookups' time).
  template <class C, class L, bool kAbove>
  using RowRebuild = std::conditional_t<!kAbove && C::kSlots == 4 && sizeof(typename C::Sample) == 1,
                                        BlockRebuild<C, L, false, LeftBlock<C>>, UnitRebuild<C, L, kAbove>>;
};

using Dst2vuySSE = NativeTargetSSE<pf::k2vuy>;
using DstYuvsSSE = NativeTargetSSE<pf::kyuvs>;
using DstUYVYSSE = NativeTargetSSE<pf::kUYVY>;

}  // namespace vorel::ycc422
