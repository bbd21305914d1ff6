// 4:2:2 chroma resampling. Chroma of a pair is co-sited with its even pixel.
// Down-sampling filters 1, 2, 1 around the even pixel; up-sampling gives the
// odd pixel the mean of its own pair's chroma and the next pair's. Both run
// left to right and hold one pair back, so readers and writers apply them on
// the fly without a row buffer.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace vorel {

// How the filtered sum of four weights reaches the target width.
enum class ChromaDown : uint8_t {
  kSameWidth,      // (sum + 2) >> 2
  kNarrowEncoder,  // 10-bit chroma into an 8-bit coding: (sum + 8) >> 4, one rounding
  kNarrowDecoder,  // 10-bit coding into an 8-bit field: (sum + 2) >> 4, rounds then truncates
  kWiden,          // 8-bit chroma into a 10-bit coding: the sum itself (x 4 before filtering)
};

// How the odd pixel's mean, and the even pixel's own chroma, reach the field.
enum class ChromaUp : uint8_t {
  kSameWidth,    // (a + b + 1) >> 1
  k8To10Field,   // 8-bit 4:2:2 coding into "v410": (a + b) << 1, no rounding
  k8To16Field,   // 8-bit 4:2:2 coding into "V416": (a + b) << 7, no rounding
  k10To16Field,  // 10-bit 4:2:2 coding into "V416": ((a + b + 1) >> 1) << 6
  k10To8Field,   // 10-bit 4:2:2 coding into "v408", "VUYA", "r408": (a + b + 1) >> 3
};

namespace resample_detail {

struct DownForm {
  int32_t round, shift;
};
inline constexpr DownForm kDownForms[] = {{2, 2}, {8, 4}, {2, 4}, {0, 0}};

// mean = ((a + b + round) >> shiftRight) << shiftLeft;
// even = (c << evenLeft) >> evenRight.
struct UpForm {
  int32_t round, shiftRight, shiftLeft, evenLeft, evenRight;
};
inline constexpr UpForm kUpForms[] = {
    {1, 1, 0, 0, 0}, {0, 0, 1, 2, 0}, {0, 0, 7, 8, 0}, {1, 1, 6, 6, 0}, {1, 3, 0, 0, 2},
};

}  // namespace resample_detail

// Chroma of the pair whose even pixel holds `cur`, between the odd pixels
// `prev` (of the pair before) and `next` (of its own pair).
template <ChromaDown V>
constexpr int32_t Filter121(int32_t prev, int32_t cur, int32_t next) {
  constexpr resample_detail::DownForm f = resample_detail::kDownForms[static_cast<int>(V)];
  return (prev + 2 * cur + next + f.round) >> f.shift;
}

// Filter121 of four 32-bit lanes.
template <ChromaDown V>
[[gnu::always_inline]] inline __m128i Filter121Lanes(__m128i prev, __m128i cur, __m128i next) {
  constexpr resample_detail::DownForm f = resample_detail::kDownForms[static_cast<int>(V)];
  const __m128i sum =
      _mm_add_epi32(_mm_add_epi32(prev, next), _mm_add_epi32(_mm_slli_epi32(cur, 1), _mm_set1_epi32(f.round)));
  return _mm_srai_epi32(sum, f.shift);
}

// Eight pairs from sixteen pixels' samples in 16-bit lanes (a: pixels 0-7,
// b: pixels 8-15, each below 2^15): the even pixels', the odd pixels', and
// chroma filtered 1, 2, 1 around each even pixel, the odd pixel before the
// first in lane 0 of `carry`, which then holds the last odd pixel's for the
// next eight pairs.
[[gnu::always_inline]] inline __m128i EvenWords(__m128i a, __m128i b) {
  const __m128i low = _mm_set1_epi32(0xFFFF);
  return _mm_packs_epi32(_mm_and_si128(a, low), _mm_and_si128(b, low));
}
[[gnu::always_inline]] inline __m128i OddWords(__m128i a, __m128i b) {
  return _mm_packs_epi32(_mm_srli_epi32(a, 16), _mm_srli_epi32(b, 16));
}
template <ChromaDown V>
[[gnu::always_inline]] inline __m128i Filter121Words(__m128i a, __m128i b, __m128i& carry) {
  constexpr resample_detail::DownForm f = resample_detail::kDownForms[static_cast<int>(V)];
  const __m128i cur = EvenWords(a, b), next = OddWords(a, b);
  const __m128i prev = _mm_or_si128(_mm_slli_si128(next, 2), carry);
  carry = _mm_srli_si128(next, 14);
  const __m128i sum =
      _mm_add_epi16(_mm_add_epi16(prev, next), _mm_add_epi16(_mm_slli_epi16(cur, 1), _mm_set1_epi16(f.round)));
  return _mm_srli_epi16(sum, f.shift);
}

// Pixel 2k's own chroma C_k placed into the target field.
template <ChromaUp V>
constexpr int32_t UpEven(int32_t c) {
  constexpr resample_detail::UpForm f = resample_detail::kUpForms[static_cast<int>(V)];
  return (c << f.evenLeft) >> f.evenRight;
}

// Pixel 2k + 1 from C_k and C_(k+1), in the target field.
template <ChromaUp V>
constexpr int32_t UpMean(int32_t a, int32_t b) {
  constexpr resample_detail::UpForm f = resample_detail::kUpForms[static_cast<int>(V)];
  return ((a + b + f.round) >> f.shiftRight) << f.shiftLeft;
}

// Pairs k0 .. k0 + n - 1 of a row of 4:4:4 pixels. read(x) gives pixel x
// (a value with int32_t members cb and cr): pixel 2 k0 - 1 first when k0 > 0,
// then once per pixel, left to right; write(j, even, odd, cb, cr) receives
// pair k0 + j: pixel 2k, pixel 2k + 1 (for an odd width the last pair's is a
// copy of pixel 2k, luma and chroma) and the pair's filtered chroma. The row
// starts as if pixel -1 were pixel 0.
template <ChromaDown V, class Read, class Write>
constexpr void DownsamplePairs(int32_t width, int64_t k0, int n, Read&& read, Write&& write) {
  int32_t prevCb = 0, prevCr = 0;
  if (n > 0 && k0 > 0) {
    const auto before = read(2 * k0 - 1);
    prevCb = before.cb;
    prevCr = before.cr;
  }
  for (int j = 0; j < n; ++j) {
    const int64_t x = 2 * (k0 + j);
    const auto even = read(x);
    const auto odd = x + 1 < width ? read(x + 1) : even;
    if (x == 0) {
      prevCb = even.cb;
      prevCr = even.cr;
    }
    write(j, even, odd, Filter121<V>(prevCb, even.cb, odd.cb), Filter121<V>(prevCr, even.cr, odd.cr));
    prevCb = odd.cb;
    prevCr = odd.cr;
  }
}

// One whole row of 4:4:4 pixels to 4:2:2 pairs, as DownsamplePairs.
template <ChromaDown V, class Read, class Write>
constexpr void DownsampleRow(int32_t width, Read&& read, Write&& write) {
  if (width < 1) return;
  DownsamplePairs<V>(width, 0, width / 2 + (width & 1), read, write);
}

// The pixels of one 4:2:2 pair: the up-sampling of every reader and writer
// that turns pairs into pixels (UpsamplePixels, and the 4:2:2 codings'
// per-pixel writer in families/common/pair_targets.h). write(second, cb, cr)
// receives the even pixel (when `even`) with the pair's own chroma, then
// the odd pixel when it is wanted: with `hasNext` (the odd pixel wanted and
// the next pair in the row) the mean of the pair's chroma and the next
// pair's, next(); else, when odd() (asked only then: the odd pixel of the
// row's last pair, which an odd width lacks), the pair's own chroma again.
// cur and next() give values with members cb and cr; the chroma reaches
// write in the target field.
template <ChromaUp V, class Pair, class Next, class Odd, class Write>
[[gnu::always_inline]] constexpr void UpsamplePair(const Pair& cur, bool even, bool hasNext, Odd&& odd, Next&& next,
                                                   Write&& write) {
  const int32_t cb = cur.cb, cr = cur.cr;
  if (even) write(false, UpEven<V>(cb), UpEven<V>(cr));
  if (hasNext) [[likely]] {
    const auto after = next();
    write(true, UpMean<V>(cb, after.cb), UpMean<V>(cr, after.cr));
  } else if (odd()) {
    write(true, UpEven<V>(cb), UpEven<V>(cr));
  }
}

// Pixels x0 .. x0 + n - 1 of a row of `pairs` 4:2:2 pairs (pixels 2k and
// 2k + 1 are pair k's; for an odd width the last pair's odd pixel is not
// asked for), a pair at a time (UpsamplePair). read(k) gives pair k and is
// called once per pair, in order, from the pair of pixel x0 on: the next
// pair before an odd pixel is written, none past the row. write(x, pair,
// second, cb, cr) receives pixel x, its pair (second: x is the pair's odd
// pixel) and its chroma in the target field.
template <ChromaUp V, class Read, class Write>
[[gnu::always_inline]] constexpr void UpsamplePixels(int64_t pairs, int64_t x0, int n, Read&& read, Write&& write) {
  if (n <= 0) return;
  const int64_t last = x0 + n - 1;
  int64_t k = x0 >> 1;
  auto cur = read(k);
  for (;; ++k) {
    auto after = cur;
    const bool odd = 2 * k + 1 <= last;
    UpsamplePair<V>(
        cur, 2 * k >= x0, odd && k + 1 < pairs, [odd]() __attribute__((always_inline)) { return odd; },
        [&]() __attribute__((always_inline)) {
          after = read(k + 1);
          return after;
        },
        [&](bool second, int32_t cb, int32_t cr) __attribute__((always_inline)) {
          write(2 * k + (second ? 1 : 0), cur, second, cb, cr);
        });
    if (2 * k + 1 >= last) return;
    cur = after;
  }
}

}  // namespace vorel
