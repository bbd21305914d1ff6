// Vector decode targets of the 8-bit Y'CbCr 4:4:4 codings: into "v408" from
// the video-range codings, into "r408" from the zero-based ones, and into
// the 4:2:2 layouts "2vuy", "yuvs" and "UYVY" from all eight.
//
// A vector routine runs the rows of its scalar twin with one of these
// targets (core/vector_codec.h). They rebuild four pixels at a time in SSE2
// registers, a pixel a 32-bit lane in the layout's byte order, beside the
// prefix decoding of the units after them:
// - rows predicted from the left are running sums in each channel: prefix
//   sums over the packed codes, moved to the layout and added to the last
//   pixel before them;
// - rows predicted from above chain each pixel to the one before through
//   (3L + 3U - 2UL) >> 2 on every channel at once. With 3U - 2UL - 3 + 4r =
//   4q + s (0 <= s <= 3), computed ahead for four pixels in 16-bit lanes,
//   the chain is L' = avg(L, avg(L, s)) + q in bytes, where avg rounds up:
//   avg(L, avg(L, s)) = (3L + s + 3) >> 2 exactly, so the new sample is
//   (3L + 3U - 2UL + 4r) >> 2 modulo 256.
// The 4:2:2 targets also filter the chroma 1, 2, 1 and pack the pairs eight
// pixels at a time. Loads and stores are unaligned and never pass the units
// they are given; what is left of a run goes through the scalar code.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/codec.h"
#include "core/pixel_formats.h"
#include "core/unit_rows.h"
#include "core/vector_codec.h"
#include "families/common/pairs_422.h"
#include "families/ycbcr8_444/rows.h"
#include "families/ycbcr8_444/targets.h"
#include "vector/byte_moves.h"

namespace vorel::ycc444 {

// A coding's pixels in a layout L of 4-byte groups: which code lands where,
// and the group of one pixel as a 32-bit word.
template <class C, class L>
struct PixelLanes {
  static_assert(L::kStride == 4 && C::kPixels == 1 && sizeof(typename C::Sample) == 1);
  static_assert(C::kSlots == 3 || C::kSlots == 4);

  // Codes of two pixels (kSlots bytes each) to their two groups.
  static constexpr sse::ByteSources kCodesToGroups = [] {
    sse::ByteSources from{-1, -1, -1, -1, -1, -1, -1, -1};
    for (int u = 0; u < 2; ++u) {
      for (int j = 0; j < C::kSlots; ++j) {
        const int p = SlotPos<C, L>(j);
        if (p >= 0) from[static_cast<size_t>(4 * u + p)] = static_cast<int8_t>(u * C::kSlots + j);
      }
    }
    return from;
  }();

  // The group of a pixel whose channels hold `v`, with `fill` at the fill place.
  static uint32_t Word(const std::array<int32_t, kMaxChannels>& v, uint8_t fill) {
    uint32_t w = 0;
    if constexpr (L::kFill >= 0) w = uint32_t{fill} << (8 * L::kFill);
    for (int j = 0; j < C::kSlots; ++j) {
      const int p = SlotPos<C, L>(j);
      if (p >= 0) w |= (static_cast<uint32_t>(v[C::kSlot[static_cast<size_t>(j)].channel]) & 0xFFu) << (8 * p);
    }
    return w;
  }
  // The channels the layout keeps, from a group.
  static void Channels(uint32_t w, std::array<int32_t, kMaxChannels>& v) {
    for (int j = 0; j < C::kSlots; ++j) {
      const int p = SlotPos<C, L>(j);
      if (p >= 0) v[C::kSlot[static_cast<size_t>(j)].channel] = static_cast<int32_t>((w >> (8 * p)) & 0xFFu);
    }
  }
};

// Packed codes of four pixels as the groups place them (0 where a group
// keeps no channel).
template <class C, class L>
[[gnu::always_inline]] inline __m128i CodesInGroups(__m128i packed) {
  if constexpr (C::kSlots == 3) packed = _mm_unpacklo_epi64(packed, _mm_srli_si128(packed, 6));
  return sse::MoveBytes<PixelLanes<C, L>::kCodesToGroups>(packed);
}

// The planar chain of a row predicted from above, four pixels at a time in
// lane 0 of a register; the pixels above and above-left are read from the
// groups before the groups are rebuilt over them.
template <class C, class L>
struct AboveChain {
  using P = PixelLanes<C, L>;
  static constexpr int kUnits = 4;
  __m128i left;
  __m128i upLeftCarry;  // lane 0: the pixel above the last one rebuilt

  AboveChain(const RowPrediction& st, uint8_t fill)
      : left(_mm_cvtsi32_si128(static_cast<int>(P::Word(st.left, fill)))),
        upLeftCarry(_mm_cvtsi32_si128(static_cast<int>(P::Word(st.ul, fill)))) {}

  // Pixels 0 .. 3 of g from their packed codes.
  template <class Code>
  [[gnu::always_inline]] inline void Step(const Code* codes, uint8_t* g) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i three = _mm_set1_epi16(3);
    const __m128i low = _mm_set1_epi16(0xFF);
    // 3U - 2UL - 3 = U + 2 (U - UL) - 3, in 16-bit lanes.
    const auto off = [&](__m128i u, __m128i ul) VOREL_INLINE {
      const __m128i d = _mm_sub_epi16(u, ul);
      return _mm_sub_epi16(_mm_add_epi16(u, _mm_add_epi16(d, d)), three);
    };
    const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
    const __m128i upLeft = _mm_or_si128(_mm_slli_si128(up, 4), upLeftCarry);
    upLeftCarry = _mm_srli_si128(up, 12);
    const __m128i tlo = off(_mm_unpacklo_epi8(up, zero), _mm_unpacklo_epi8(upLeft, zero));
    const __m128i thi = off(_mm_unpackhi_epi8(up, zero), _mm_unpackhi_epi8(upLeft, zero));
    const __m128i s = _mm_packus_epi16(_mm_and_si128(tlo, three), _mm_and_si128(thi, three));
    __m128i q = _mm_packus_epi16(_mm_and_si128(_mm_srli_epi16(tlo, 2), low), _mm_and_si128(_mm_srli_epi16(thi, 2), low));
    q = _mm_add_epi8(q, CodesInGroups<C, L>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes))));
    __m128i px[4];
    Unroll<4>([&](auto I) VOREL_INLINE {
      constexpr int i = I;
      const __m128i si = _mm_srli_si128(s, 4 * i);
      const __m128i qi = _mm_srli_si128(q, 4 * i);
      left = _mm_add_epi8(_mm_avg_epu8(left, _mm_avg_epu8(left, si)), qi);
      px[i] = left;
    });
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g),
                     _mm_unpacklo_epi64(_mm_unpacklo_epi32(px[0], px[1]), _mm_unpacklo_epi32(px[2], px[3])));
  }

  void State(RowPrediction& st) const {
    P::Channels(static_cast<uint32_t>(_mm_cvtsi128_si32(left)), st.left);
    P::Channels(static_cast<uint32_t>(_mm_cvtsi128_si32(upLeftCarry)), st.ul);
  }
};

// The running sums of a row predicted from the left, four pixels at a time:
// prefix sums over the packed codes, moved to the groups, plus the last
// pixel before them (carried in every lane, with the fill at its place,
// where the codes in groups hold 0).
template <class C, class L>
struct LeftChain {
  using P = PixelLanes<C, L>;
  static constexpr int kUnits = 4;
  __m128i carry;

  LeftChain(const RowPrediction& st, uint8_t fill) : carry(sse::Repeat32(P::Word(st.left, fill))) {}

  template <class Code>
  [[gnu::always_inline]] inline void Step(const Code* codes, uint8_t* g) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes));
    v = _mm_add_epi8(v, _mm_slli_si128(v, C::kSlots));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 2 * C::kSlots));
    const __m128i x = _mm_add_epi8(CodesInGroups<C, L>(v), carry);
    carry = _mm_shuffle_epi32(x, 0xFF);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g), x);
  }

  void State(RowPrediction& st) const { P::Channels(static_cast<uint32_t>(_mm_cvtsi128_si32(carry)), st.left); }
};

// The rebuilding of the vector targets (see BlockRebuild in core/codec.h):
// four pixels a step, a chunk behind the decoding.
struct PixelRebuild {
  template <class C, class L, bool kAbove>
  using RowRebuild = BlockRebuild<C, L, kAbove, std::conditional_t<kAbove, AboveChain<C, L>, LeftChain<C, L>>>;
};

// "v408" or "r408" from the codings of its own convention S: the groups are
// the destination pixels (or the kept row, copied out).
template <class S, PixelFormat F, bool kCodingAlpha>
struct NativeTargetSSE : NativeTarget<F, kCodingAlpha>, PixelRebuild {
  static_assert(std::is_same_v<Ycc8Target<S, F, kCodingAlpha>, NativeTarget<F, kCodingAlpha>>,
                "the layout holds the coding's own samples");
  using NativeTarget<F, kCodingAlpha>::NativeTarget;
};

// A 4:2:2 layout of four bytes a pair. Eight pixels at a time: the chroma of
// each pixel as two 16-bit lanes (Cb, Cr), split into even and odd pixels,
// filtered (C[2k-1] + 2 C[2k] + C[2k+1] + 2) >> 2; the luma of the pair as
// two 16-bit lanes; both moved to the layout's places.
template <PixelFormat F, ycc8::Convention kConv>
struct DownsampledTargetSSE : DownsampledTarget<ycc8::PairBytesWriter<F>, kConv>, PixelRebuild {
  using Base = DownsampledTarget<ycc8::PairBytesWriter<F>, kConv>;
  using Base::Base;
  // The entry points hand the progressive routines of these layouts only a
  // 16-byte aligned row buffer (they keep to the scalar twin behind the
  // vector check otherwise), as the dispatch rule of these routines has it;
  // the routines themselves take any.
  static constexpr bool kNeedsAlignedRowBuffer = true;
  using L = typename Base::Layout;
  static constexpr SamplePlaces kAt = kFormatInfo<F>.places;
  static_assert(L::kStride == 4 && L::Y == 0 && L::Cb == 1 && L::Cr == 2);

  // Cb and Cr of a pixel to the low bytes of its two 16-bit lanes.
  static constexpr sse::ByteSources kChroma{L::Cb, -1, L::Cr, -1, 4 + L::Cb, -1, 4 + L::Cr, -1};
  // Luma (Y'0, Y'1) and chroma (Cb, Cr) of a pair, from the low bytes of its 16-bit lanes to their places.
  static constexpr sse::ByteSources Places(int first, int second) {
    sse::ByteSources from{-1, -1, -1, -1, -1, -1, -1, -1};
    for (int h = 0; h < 2; ++h) {
      from[static_cast<size_t>(4 * h + first)] = static_cast<int8_t>(4 * h);
      from[static_cast<size_t>(4 * h + second)] = static_cast<int8_t>(4 * h + 2);
    }
    return from;
  }
  static constexpr sse::ByteSources kLumaPlaces = Places(kAt.y, kAt.y1);
  static constexpr sse::ByteSources kChromaPlaces = Places(kAt.cb, kAt.cr);

  // Pixels k0 .. k0 + n - 1 (k0 even); groups[-1] is pixel k0 - 1 when k0 > 0.
  void Write(unsigned char* row, int64_t k0, int n, const unsigned char* groups, int64_t units) const {
    uint32_t before;
    std::memcpy(&before, k0 > 0 ? groups - L::kStride : groups, 4);
    __m128i prevOdd = sse::MoveBytes<kChroma>(_mm_cvtsi32_si128(static_cast<int>(before)));
    const __m128i lumaOnly = sse::Repeat32(0xFFu);
    const __m128i two = _mm_set1_epi16(2);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(groups + 4 * i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(groups + 4 * i + 16));
      // Pixels 0 2 1 3 and 4 6 5 7: the even ones, then the odd ones.
      const __m128i ca = _mm_shuffle_epi32(sse::MoveBytes<kChroma>(a), 0xD8);
      const __m128i cb = _mm_shuffle_epi32(sse::MoveBytes<kChroma>(b), 0xD8);
      const __m128i even = _mm_unpacklo_epi64(ca, cb);
      const __m128i odd = _mm_unpackhi_epi64(ca, cb);
      const __m128i oddBefore = _mm_or_si128(_mm_slli_si128(odd, 4), prevOdd);
      prevOdd = _mm_srli_si128(odd, 12);
      const __m128i sum = _mm_add_epi16(_mm_add_epi16(even, even), _mm_add_epi16(_mm_add_epi16(odd, oddBefore), two));
      const __m128i chroma = _mm_srli_epi16(sum, 2);
      __m128i luma = _mm_packs_epi32(_mm_and_si128(a, lumaOnly), _mm_and_si128(b, lumaOnly));
      if constexpr (kConv.luma == Luma::kZeroBased) {
        // min(Y' + 16, 254): Y' + 17 saturated at 255, less 1.
        luma = _mm_sub_epi8(_mm_adds_epu8(luma, sse::Repeat32(0x00110011u)), sse::Repeat32(0x00010001u));
      }
      const __m128i out = _mm_or_si128(sse::MoveBytes<kLumaPlaces>(luma), sse::MoveBytes<kChromaPlaces>(chroma));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * (k0 + i)), out);
    }
    if (i < n) Base::Write(row, k0 + i, n - i, groups + L::kStride * i, units);
  }
};

// The vector targets of each layout; S: the coding's sample convention, A:
// the coding carries alpha.
template <class S, bool A>
using Dstv408SSE = NativeTargetSSE<S, pf::kv408, A>;
template <class S, bool A>
using Dstr408SSE = NativeTargetSSE<S, pf::kr408, A>;
template <class S>
using Dst2vuySSE = DownsampledTargetSSE<pf::k2vuy, S::kSamples>;
template <class S>
using DstYuvsSSE = DownsampledTargetSSE<pf::kyuvs, S::kSamples>;
template <class S>
using DstUYVYSSE = DownsampledTargetSSE<pf::kUYVY, S::kSamples>;

}  // namespace vorel::ycc444
