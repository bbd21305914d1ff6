// Vector decode targets of the 8-bit Y'CbCr 4:4:4 codings: into "v408" from
// the video-range codings, into "r408" from the zero-based ones, and into
// the 4:2:2 layouts "2vuy", "yuvs" and "UYVY" from all eight.
//
// A vector routine runs the rows of its scalar twin with one of these
// targets (core/vector_codec.h). They rebuild four pixels at a time in SSE2
// registers beside the prefix decoding of the units after them
// (families/common/ycc444_chains.h).
// The 4:2:2 targets also filter the chroma 1, 2, 1 and pack the pairs eight
// pixels at a time. Loads and stores are unaligned and never pass the units
// they are given; what is left of a run goes through the scalar code.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/byte_moves.h"
#include "core/codec.h"
#include "core/pixel_formats.h"
#include "core/unit_rows.h"
#include "core/vector_codec.h"
#include "families/common/pairs_422.h"
#include "families/ycbcr8_444/rows.h"
#include "families/common/ycc444_targets.h"
#include "families/common/ycc444_chains.h"

namespace vorel::ycc444_8 {

// "v408" or "r408" from the codings of its own convention S: the groups are
// the destination pixels (or the kept row, copied out).
template <class S, PixelFormat F, bool kCodingAlpha>
struct NativeTargetSSE : ycc444::NativeTarget<F, kCodingAlpha>, ycc444::PixelRebuild {
  static_assert(std::is_same_v<ycc444::Ycc8Target<S, F, kCodingAlpha>, ycc444::NativeTarget<F, kCodingAlpha>>,
                "the layout holds the coding's own samples");
  using ycc444::NativeTarget<F, kCodingAlpha>::NativeTarget;
};

// A 4:2:2 layout of four bytes a pair. Eight pixels at a time: the chroma of
// each pixel as two 16-bit lanes (Cb, Cr), split into even and odd pixels,
// filtered (C[2k-1] + 2 C[2k] + C[2k+1] + 2) >> 2; the luma of the pair as
// two 16-bit lanes; both moved to the layout's places.
template <PixelFormat F, ycc::Convention kConv>
struct DownsampledTargetSSE
    : ycc::DownsampledTarget<ycc::PairBytesWriter<F>, kConv, ycc444::CanonicalPixel<false>, ycc444::NoRebuild>,
      ycc444::PixelRebuild {
  using Base = ycc::DownsampledTarget<ycc::PairBytesWriter<F>, kConv, ycc444::CanonicalPixel<false>, ycc444::NoRebuild>;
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

}  // namespace vorel::ycc444_8
