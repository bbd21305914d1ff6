// The 4:2:2 writer of the Y'CbCr 4:4:4 codings: decoded pixels filtered into
// pairs and stored through a pair writer of families/common/pairs_422.h, at
// the precision of the coding (groups of bytes for the 8-bit codings, of
// 16-bit samples for the 10-bit ones) and of the writer (8-bit or 10-bit
// pair samples).
//
// Pair k's chroma is the 1, 2, 1 filter around pixel 2k, pixel 0 standing in
// for pixel -1 at the row start; for an odd width the last pair's second
// pixel is a copy of its first and consumes no bits. Into pair samples of
// the coding's precision the filter keeps it ((sum + 2) >> 2); from 10-bit
// samples into 8-bit pair samples the sum is rounded at 10 bits and
// truncated to 8 ((sum + 2) >> 4), and luma keeps its top 8 bits.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "core/codec.h"
#include "core/colour_sse.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "families/common/pairs_422.h"
#include "families/common/ycbcr_convention.h"
#include "families/common/ycbcr_writers.h"

namespace vorel::ycc {

// PairWriter: the layout's pair writer; kConv: the coding's samples (luma
// taken to the video range); L: the decoder's groups, one pixel a group
// with Y, Cb and Cr; Rebuild: the row rebuilds the target chooses (an empty
// base keeps the scalar predictions).
template <class PairWriter, Convention kConv, class L, class Rebuild>
struct DownsampledTarget : Rebuild {
  static constexpr PixelFormat kFormat = PairWriter::kFormat;
  using Layout = L;
  using Sample = SampleOf<kConv>;
  using Out = typename PairWriter::Sample;
  static constexpr bool kDirect = false;
  // Bits the luma drops on its way into the pair samples.
  static constexpr int kDrop = kConv.bits - PairWriter::kSampleBits;
  static_assert(kDrop == 0 || (kDrop == 2 && kConv.bits == 10));
  static constexpr ChromaDown kDown = kDrop == 0 ? ChromaDown::kSameWidth : ChromaDown::kNarrowDecoder;
  // A chunk of the decoder starts on a pair: its first pixel is even.
  static_assert(kChunkUnits % 2 == 0);

  explicit DownsampledTarget(const RoutineCall&) {}
  Sample Fill() const { return 0; }

  static Out VideoLuma(Sample y) {
    if constexpr (kConv.luma == Luma::kVideo) {
      return static_cast<Out>(y >> kDrop);
    } else {
      static_assert(kConv.bits == 8);
      return static_cast<Out>(pix::ZeroBasedToVideoLuma8(y));
    }
  }

  // Pixels k0 .. k0 + n - 1 (k0 even); groups[-1] is pixel k0 - 1 when k0 > 0.
  void Write(unsigned char* row, int64_t k0, int n, const Sample* groups, int64_t) const {
    constexpr int kBlock = 64;
    Out pairs[kBlock * kPairGroupBytes];
    const Sample* prev = k0 > 0 ? groups - L::kStride : groups;
    const int total = (n + 1) / 2;
    for (int j0 = 0; j0 < total; j0 += kBlock) {
      const int m = std::min(kBlock, total - j0);
      Out* out = pairs;
      int j = j0;
      if constexpr (sizeof(Sample) == 1) {
        // Eight pairs at a time while their odd pixels are there, the
        // samples in 16-bit lanes.
        const sse::PlainStores plain;
        __m128i carryCb = _mm_cvtsi32_si128(prev[L::Cb]), carryCr = _mm_cvtsi32_si128(prev[L::Cr]);
        for (; j + 8 <= j0 + m && 2 * j + 16 <= n; j += 8, out += 8 * kPairGroupBytes) {
          const Sample* q = groups + 2 * j * L::kStride;
          const auto pixels = [&](int i) { return colour_sse::FourPixels<L::kStride>(q, i); };
          const __m128i v0 = pixels(0), v1 = pixels(1), v2 = pixels(2), v3 = pixels(3);
          const auto lanes = [&](__m128i a, __m128i b, int at) { return colour_sse::BytesOfLanes(a, b, at); };
          const __m128i ya = lanes(v0, v1, L::Y), yb = lanes(v2, v3, L::Y);
          const auto luma = [](__m128i y) {
            if constexpr (kConv.luma == Luma::kVideo) {
              return y;
            } else {
              return _mm_min_epi16(_mm_add_epi16(y, _mm_set1_epi16(16)), _mm_set1_epi16(254));  // ZeroBasedToVideoLuma8
            }
          };
          __m128i at[4];
          at[kPairY0] = luma(EvenWords(ya, yb)), at[kPairY1] = luma(OddWords(ya, yb));
          at[kPairCb] = Filter121Words<kDown>(lanes(v0, v1, L::Cb), lanes(v2, v3, L::Cb), carryCb);
          at[kPairCr] = Filter121Words<kDown>(lanes(v0, v1, L::Cr), lanes(v2, v3, L::Cr), carryCr);
          StoreBytePixels(out, at, plain);
          prev = q + 15 * L::kStride;
        }
      }
      for (; j < j0 + m; ++j, out += kPairGroupBytes) {
        const Sample* even = groups + 2 * j * L::kStride;
        const Sample* odd = 2 * j + 1 < n ? even + L::kStride : even;
        out[kPairY0] = VideoLuma(even[L::Y]);
        out[kPairY1] = VideoLuma(odd[L::Y]);
        out[kPairCb] = static_cast<Out>(Filter121<kDown>(prev[L::Cb], even[L::Cb], odd[L::Cb]));
        out[kPairCr] = static_cast<Out>(Filter121<kDown>(prev[L::Cr], even[L::Cr], odd[L::Cr]));
        prev = odd;
      }
      PairWriter::Write(row, k0 / 2 + j0, m, pairs);
    }
  }
};

}  // namespace vorel::ycc
