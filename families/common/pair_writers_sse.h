// SSE2 writers of 4:2:2 pairs from 16-bit samples, Y'0 Cb Y'1 Cr a pair,
// which the vector routines of the 10-bit 4:2:2 and 4:4:4 codings store
// their groups with (families/ycbcr10_422/vector.h,
// families/ycbcr10_444/vector.h): whole blocks of pairs with SSE2, the rest
// through the scalar writer of the layout (families/common/pairs_422.h).
// Loads and stores are unaligned and never pass the pairs they are given.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/unit_rows.h"
#include "families/common/pair_lanes.h"
#include "families/common/pairs_422.h"

namespace vorel::ycc {


// "2vuy", "yuvs", "UYVY": four pairs a store, each sample's top 8 bits.
template <PixelFormat F, int kBits>
struct PairBytesWriterSSE : ycc::PairBytesWriter<F, kBits> {
  using Scalar = ycc::PairBytesWriter<F, kBits>;
  using Sample = typename Scalar::Sample;
  static_assert(sizeof(Sample) == 2);

  static void Write(unsigned char* row, int64_t k0, int n, const Sample* pairs) {
    int j = 0;
    for (; j + 4 <= n; j += 4, pairs += 4 * ycc::kPairGroupBytes) {
      const __m128i a = _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs)), Scalar::kShift);
      const __m128i b = _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 8)), Scalar::kShift);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * (k0 + j)), vorel::pairs::ToLayout<F>(_mm_packus_epi16(a, b)));
    }
    if (j < n) Scalar::Write(row, k0 + j, n - j, pairs);
  }
};

// "v216": two pairs a store, Y'0 Cb and Y'1 Cr turned to Cb Y'0 and Cr Y'1
// and placed at the top of their 16-bit fields.
template <PixelFormat F, int kBits>
struct PairWordsWriterSSE : ycc::PairWordsWriter<F, kBits> {
  using Scalar = ycc::PairWordsWriter<F, kBits>;
  using Sample = typename Scalar::Sample;
  static constexpr SamplePlaces kAt = Scalar::kInfo.places;
  static_assert(sizeof(Sample) == 2 && Scalar::kInfo.byteOrder == ByteOrder::kLittle && kAt.cb == 0 && kAt.y == 2 &&
                    kAt.cr == 4 && kAt.y1 == 6,
                "little-endian words Cb Y'0 Cr Y'1");

  static void Write(unsigned char* row, int64_t k0, int n, const Sample* pairs) {
    int j = 0;
    for (; j + 2 <= n; j += 2, pairs += 2 * ycc::kPairGroupBytes) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs));
      const __m128i turned = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 8 * (k0 + j)), _mm_slli_epi16(turned, Scalar::kShift));
    }
    if (j < n) Scalar::Write(row, k0 + j, n - j, pairs);
  }
};

// "v210": six pairs (two groups of three, eight words) a step. One
// multiply-add of each pair's Y'0 Cb and Y'1 Cr makes its halves
// Cb | Y'0 << 10 and Cr | Y'1 << 10 in 32-bit lanes; every three halves
// (a, b, c) of a group make two of its words, a | b << 20 (b's low ten
// bits) and b >> 10 | c << 10, so the halves are dealt out by their place
// in their three and the words of the four threes formed a lane each, then
// interleaved. A group the run begins or ends inside goes through the same
// steps from a copy of its pairs, the pairs outside the run zero: the words
// it shares with the runs before and after take their fields from memory
// and leave theirs zero, as the scalar writer's packer does.
template <int kBits>
struct V210WriterSSE : ycc::V210WriterAt<kBits> {
  using Sample = typename ycc::V210WriterAt<kBits>::Sample;
  static_assert(kBits == 10 && sizeof(Sample) == 2);
  static constexpr int kGroup = 3 * ycc::kPairGroupBytes;  // samples of a group's pairs

  // The words of two groups of three pairs, from the pairs' samples
  // (Y'0 Cb Y'1 Cr) two pairs a register.
  struct Words {
    __m128i first, second;  // the groups' words 0 2 4 6 and 1 3 5 7
    __m128i Group0() const { return _mm_unpacklo_epi32(first, second); }
    __m128i Group1() const { return _mm_unpackhi_epi32(first, second); }
  };
  [[gnu::always_inline]] static inline Words WordsOf(__m128i pairs01, __m128i pairs23, __m128i pairs45) {
    // Y'0 and Cb (Y'1 and Cr) of a pair in a 32-bit lane, weighed 1024 and 1.
    const __m128i weights = _mm_set1_epi32(1024 | 1 << 16);
    const auto halves = [&](__m128i v) VOREL_INLINE { return _mm_castsi128_ps(_mm_madd_epi16(v, weights)); };
    const __m128 h0 = halves(pairs01), h1 = halves(pairs23), h2 = halves(pairs45);  // L0 T0 L1 T1 ...
    const __m128 q = _mm_shuffle_ps(h0, h1, _MM_SHUFFLE(1, 0, 2, 1));  // T0 L1 L2 T2
    const __m128 r = _mm_shuffle_ps(h1, h2, _MM_SHUFFLE(2, 1, 3, 2));  // L3 T3 T4 L5
    const __m128i a = _mm_castps_si128(_mm_shuffle_ps(h0, r, _MM_SHUFFLE(2, 0, 3, 0)));  // L0 T1 L3 T4
    const __m128i b = _mm_castps_si128(_mm_shuffle_ps(q, r, _MM_SHUFFLE(3, 1, 2, 0)));   // T0 L2 T3 L5
    const __m128i c = _mm_castps_si128(_mm_shuffle_ps(q, h2, _MM_SHUFFLE(3, 0, 3, 1)));  // L1 T2 L4 T5
    const __m128i low = _mm_set1_epi32(0x3FF);
    return {_mm_or_si128(a, _mm_slli_epi32(_mm_and_si128(b, low), 20)),
            _mm_or_si128(_mm_srli_epi32(b, 10), _mm_slli_epi32(c, 10))};
  }
  // The four words of the group of three pairs at p.
  [[gnu::always_inline]] static inline __m128i GroupWords(const Sample* p) {
    return WordsOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 2 * ycc::kPairGroupBytes)),
                   _mm_setzero_si128())
        .Group0();
  }

  // Pairs kFrom .. kTo - 1 (0 <= kFrom < kTo <= 3) of the group whose words
  // are at w, from p.
  template <int kFrom, int kTo>
  static void PartOfGroup(unsigned char* w, const Sample* p) {
    alignas(16) Sample group[kGroup] = {};
    std::memcpy(group + kFrom * ycc::kPairGroupBytes, p, sizeof(Sample) * ycc::kPairGroupBytes * (kTo - kFrom));
    alignas(16) uint32_t words[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(words), GroupWords(group));
    // The words holding samples 4 kFrom .. 4 kTo - 1, three to a word; the
    // first one's fields before them are the run's before.
    constexpr int kFirst = 4 * kFrom / 3, kLast = (4 * kTo - 1) / 3;
    if constexpr (kFrom > 0) words[kFirst] |= pix::LoadLE32(w + 4 * kFirst) & ((1u << (10 * (4 * kFrom % 3))) - 1u);
    std::memcpy(w + 4 * kFirst, words + kFirst, 4 * (kLast - kFirst + 1));
  }
  [[gnu::noinline]] static void PartOfGroup(unsigned char* w, const Sample* p, int from, int to) {
    switch (3 * from + to) {
      case 1: return PartOfGroup<0, 1>(w, p);
      case 2: return PartOfGroup<0, 2>(w, p);
      case 5: return PartOfGroup<1, 2>(w, p);
      case 6: return PartOfGroup<1, 3>(w, p);
      default: return PartOfGroup<2, 3>(w, p);
    }
  }

  static void Write(unsigned char* row, int64_t k0, int n, const Sample* pairs) {
    const uint64_t groups = static_cast<uint64_t>(k0) / 3;
    const int into = static_cast<int>(static_cast<uint64_t>(k0) - 3 * groups);  // pairs of its group before k0
    unsigned char* w = row + 16 * groups;
    const Sample* p = pairs;
    int j = 0;
    if (into > 0) {
      j = std::min(n, 3 - into);
      PartOfGroup(w, p, into, into + j);
      w += 16;
      p += j * ycc::kPairGroupBytes;
    }
    const auto load = [&](int at) VOREL_INLINE { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
    for (; j + 6 <= n; j += 6, p += 6 * ycc::kPairGroupBytes, w += 32) {
      const Words v = WordsOf(load(0), load(8), load(16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w), v.Group0());
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 16), v.Group1());
    }
    if (j + 3 <= n) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w), GroupWords(p));
      j += 3, p += kGroup, w += 16;
    }
    if (j < n) PartOfGroup(w, p, 0, n - j);
  }
};

}  // namespace vorel::ycc
