// Byte rearrangements inside SSE2 registers, described by a table and
// expanded at compile time into shifts, masks and ors (SSE2 has no byte
// shuffle).
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstdint>

#include "core/unit_rows.h"

namespace vorel::sse {

// Where each byte of a 64-bit half comes from: kFrom[b] is the byte of the
// same half that lands at byte b, or -1 for a zero byte.
using ByteSources = std::array<int8_t, 8>;

namespace detail {

// The destination bytes that move by `shift` bytes (towards the high end
// when positive).
constexpr uint64_t MovedBy(const ByteSources& from, int shift) {
  uint64_t mask = 0;
  for (int b = 0; b < 8; ++b) {
    if (from[static_cast<size_t>(b)] >= 0 && b - from[static_cast<size_t>(b)] == shift) mask |= uint64_t{0xFF} << (8 * b);
  }
  return mask;
}

// Whether the bytes moved by `shift` are all that a shift of the whole half
// by `shift` leaves in it, so that no mask is needed.
constexpr bool MovesWhole(const ByteSources& from, int shift) {
  for (int b = 0; b < 8; ++b) {
    const int src = b - shift;
    if (src < 0 || src > 7) continue;
    if (from[static_cast<size_t>(b)] != src) return false;
  }
  return true;
}

}  // namespace detail

// Rearranges the bytes of each 64-bit half of v as kFrom says.
template <ByteSources kFrom>
[[gnu::always_inline]] inline __m128i MoveBytes(__m128i v) {
  __m128i out = _mm_setzero_si128();
  Unroll<15>([&](auto I) VOREL_INLINE {
    constexpr int shift = static_cast<int>(I) - 7;
    constexpr uint64_t mask = detail::MovedBy(kFrom, shift);
    if constexpr (mask != 0) {
      __m128i t = v;
      if constexpr (shift > 0) t = _mm_slli_epi64(v, 8 * shift);
      if constexpr (shift < 0) t = _mm_srli_epi64(v, -8 * shift);
      if constexpr (!detail::MovesWhole(kFrom, shift)) t = _mm_and_si128(t, _mm_set1_epi64x(static_cast<int64_t>(mask)));
      out = _mm_or_si128(out, t);
    }
  });
  return out;
}

// The bits of y where `mask` is set, of x elsewhere.
[[gnu::always_inline]] inline __m128i Select(__m128i mask, __m128i x, __m128i y) {
  return _mm_or_si128(_mm_andnot_si128(mask, x), _mm_and_si128(mask, y));
}

// Signed 16-bit lanes clamped to 0 .. top (top at least 0).
[[gnu::always_inline]] inline __m128i ClampWords(__m128i x, __m128i top) {
  return _mm_min_epi16(_mm_max_epi16(x, _mm_setzero_si128()), top);
}

// Signed 32-bit lanes clamped to 0 .. top (top at least 0).
[[gnu::always_inline]] inline __m128i ClampLanes(__m128i x, __m128i top) {
  const __m128i low = _mm_andnot_si128(_mm_srai_epi32(x, 31), x);
  return Select(_mm_cmpgt_epi32(low, top), low, top);
}

// The two bytes of each 16-bit lane exchanged.
[[gnu::always_inline]] inline __m128i SwapBytes16(__m128i v) {
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}
// The 16-byte stores of a writer: past the caches (movntdq, then a fence
// when the routine ends) for frames of at least kStreamBytes, which would
// leave the caches before anything reads them back, and only where the
// address is 16-byte aligned; plain stores otherwise.
class RowStores {
 public:
  // More than a core's share of the last-level cache on common machines.
  static constexpr int64_t kStreamBytes = int64_t{4} << 20;

  RowStores(int32_t rowBytes, int32_t height)
      : stream_(static_cast<int64_t>(rowBytes < 0 ? -static_cast<int64_t>(rowBytes) : rowBytes) * height >= kStreamBytes) {}
  RowStores(const RowStores&) = delete;
  RowStores& operator=(const RowStores&) = delete;
  ~RowStores() {
    if (stream_) _mm_sfence();
  }

  [[gnu::always_inline]] void Put(uint8_t* p, __m128i v) const {
    if (stream_ && (reinterpret_cast<uintptr_t>(p) & 15) == 0) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
  }

 private:
  bool stream_;
};

// Plain 16-byte stores with RowStores' Put, for the writers whose pixels
// cost so much arithmetic that the stores' line fills hide behind it:
// streaming them measured slower, and a store decided at run time costs
// each store a test and a branch.
struct PlainStores {
  [[gnu::always_inline]] static void Put(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  }
};

// A 32-bit pattern repeated over the register.
inline __m128i Repeat32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }

}  // namespace vorel::sse
