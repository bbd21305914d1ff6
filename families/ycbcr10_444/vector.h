// Vector decode targets of the 10-bit Y'CbCr 4:4:4 codings: into "v410" and
// "v408", and into the 4:2:2 layouts "v216", "v210", "2vuy", "yuvs" and
// "UYVY", from all four codings.
//
// A vector routine runs the rows of its scalar twin with one of these
// targets (core/vector_codec.h). They rebuild four pixels at a time in
// 16-bit lanes beside the prefix decoding of the units after them
// (PixelRebuild, families/common/ycc444_chains.h). The 4:2:2 targets
// filter the chroma 1, 2, 1 sixteen pixels at a time in 16-bit lanes and
// store the pairs with the 10-bit 4:2:2 routines' writers
// (families/common/pair_writers_sse.h): into the 8-bit layouts each 10-bit
// sample's top 8 bits, the chroma's (sum + 2) >> 2 truncated as the twin's
// (sum + 2) >> 4. Loads and stores are unaligned and never pass the units
// they are given; what is left of a run goes through the scalar code.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "core/codec.h"
#include "core/resample.h"
#include "families/common/downsampled_target.h"
#include "families/common/pair_writers_sse.h"
#include "families/common/pairs_422.h"
#include "families/common/ycc444_chains.h"

namespace vorel::ycc444_10 {

// "v410" and "v408": the twin's per-pixel writer over rows rebuilt in
// 16-bit lanes.
template <class Target>
struct PixelTargetSSE : Target, ycc444::PixelRebuild {
  using Target::Target;
};

// A 4:2:2 layout through VectorWriter (a 10-bit pair writer with SSE2
// stores), the twin Target's writer for what is left.
template <class Target, class VectorWriter>
struct DownsampledTargetSSE : Target, ycc444::PixelRebuild {
  using Target::Target;
  using L = typename Target::Layout;
  static_assert(L::kStride == 4 && L::Y == 0 && L::Cb == 1 && L::Cr == 2 && sizeof(typename Target::Sample) == 2);
  static_assert(VectorWriter::kFormat == Target::kFormat && VectorWriter::kSampleBits == 10);
  static constexpr int kRunPairs = 48;
  // "v210" packs three pairs into four words: pieces of whole groups from
  // the chunk's start (see PieceUnits in core/codec.h).
  static constexpr int kPieceUnits = Target::kFormat == pf::kv210 ? 48 : 32;

  // The Y', Cb and Cr of eight pixels at g in 16-bit lanes: four loads of
  // two groups each, transposed.
  struct Eight {
    __m128i y, cb, cr;
  };
  [[gnu::always_inline]] static inline Eight Lanes(const uint16_t* g) {
    const auto load = [&](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + at)); };
    const __m128i r0 = load(0), r1 = load(8), r2 = load(16), r3 = load(24);
    const __m128i t0 = _mm_unpacklo_epi16(r0, r1), t1 = _mm_unpackhi_epi16(r0, r1);
    const __m128i t2 = _mm_unpacklo_epi16(r2, r3), t3 = _mm_unpackhi_epi16(r2, r3);
    const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
    const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
    return {_mm_unpacklo_epi64(u0, u2), _mm_unpackhi_epi64(u0, u2), _mm_unpacklo_epi64(u1, u3)};
  }

  // Pixels k0 .. k0 + n - 1 (k0 even); groups[-1] is pixel k0 - 1 when k0 > 0.
  void Write(unsigned char* row, int64_t k0, int n, const uint16_t* groups, int64_t units) const {
    alignas(16) uint16_t pairs[kRunPairs * ycc::kPairGroupBytes];
    const uint16_t* before = k0 > 0 ? groups - L::kStride : groups;
    __m128i carryCb = _mm_cvtsi32_si128(before[L::Cb]), carryCr = _mm_cvtsi32_si128(before[L::Cr]);
    int i = 0;
    while (i + 16 <= n) {
      const int i0 = i;
      uint16_t* out = pairs;
      for (; i + 16 <= n && i - i0 < 2 * kRunPairs; i += 16, out += 8 * ycc::kPairGroupBytes) {
        const Eight a = Lanes(groups + L::kStride * i), b = Lanes(groups + L::kStride * (i + 8));
        const __m128i y0 = EvenWords(a.y, b.y), y1 = OddWords(a.y, b.y);
        const __m128i cb = Filter121Words<ChromaDown::kSameWidth>(a.cb, b.cb, carryCb);
        const __m128i cr = Filter121Words<ChromaDown::kSameWidth>(a.cr, b.cr, carryCr);
        // Y'0 Cb Y'1 Cr a pair.
        const __m128i lead0 = _mm_unpacklo_epi16(y0, cb), lead1 = _mm_unpackhi_epi16(y0, cb);
        const __m128i trail0 = _mm_unpacklo_epi16(y1, cr), trail1 = _mm_unpackhi_epi16(y1, cr);
        const auto store = [&](int at, __m128i v) VOREL_INLINE {
          _mm_store_si128(reinterpret_cast<__m128i*>(out + at), v);
        };
        store(0, _mm_unpacklo_epi32(lead0, trail0));
        store(8, _mm_unpackhi_epi32(lead0, trail0));
        store(16, _mm_unpacklo_epi32(lead1, trail1));
        store(24, _mm_unpackhi_epi32(lead1, trail1));
      }
      VectorWriter::Write(row, (k0 + i0) / 2, (i - i0) / 2, pairs);
    }
    if (i < n) Target::Write(row, k0 + i, n - i, groups + L::kStride * i, units);
  }
};

}  // namespace vorel::ycc444_10
