// Rows predicted from above, rebuilt a band of rows at a time with SSE2
// (see RowsFromAbove in core/codec.h).
//
// The band's rows ride in the 16-bit lanes of SSE2 registers: lane 0 holds
// the row above the band (taken as it is), lane i the band's row i, one
// step behind lane i - 1, so that at every step each lane finds the samples
// above it in the lane before, one step back, and the chain through the
// left samples runs in all lanes at once. A step is a whole number of
// units (a unit's bytes, or two units' where a unit has an odd number of
// bytes, so that a step is whole words). A tile is the steps of 16 bytes a
// row, or of 48: each row's bytes of the tile are loaded, moved into steps
// by 8 x 8 transposes of 16-bit words (register 8g + j then holds word
// 8g + j of every row), rebuilt by the coding's steps, moved back by the
// same transposes and stored. Bytes of a tile past its whole steps go out
// as they came in. Tiles at either end of a row, and those of a band of
// fewer rows, go through a buffer, which reads zeros for bytes outside the
// row (the last step of a row of an odd number of units is half in it).
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/byte_moves.h"

namespace vorel::sse {

// The 8 x 8 transpose of 16-bit words.
inline void TransposeWords(__m128i* r) {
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

// All ones in 16-bit lane `lane` (none for a lane past the eighth).
inline __m128i LaneMask(int64_t lane) {
  alignas(16) uint16_t m[8] = {};
  if (lane >= 0 && lane < 8) m[lane] = 0xFFFF;
  return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
}

// The planar prediction (3L + 3U - 2UL) >> 2 plus the residual r, modulo
// 256, of samples kept scaled by 256 in 16-bit lanes, so that each lane
// wraps as the samples do and masking to the high byte takes the quotient
// by 4 to a sample:
//   (L - L/4 + U - U/4 - UL/2 + r) & 0xFF00,
// 3L/4 being L less a quarter of it, the quarters and halves logical
// shifts: the chain through the left sample is a shift-and-subtract, an add
// and the mask. Lanes of raw rows (0 in `keep`) take `raw`, their sample.
[[gnu::always_inline]] inline __m128i PlanarNext(__m128i left, __m128i u, __m128i ul, __m128i r, __m128i keep,
                                                 __m128i raw) {
  const __m128i off = _mm_add_epi16(_mm_sub_epi16(_mm_sub_epi16(u, _mm_srli_epi16(u, 2)), _mm_srli_epi16(ul, 1)), r);
  return _mm_or_si128(_mm_and_si128(_mm_add_epi16(_mm_sub_epi16(left, _mm_srli_epi16(left, 2)), off), keep), raw);
}

// The planar prediction in bytes, for lanes that hold a sample of some
// channel in each of their bytes (two samples a 16-bit lane): with avg the
// mean of two bytes rounded up (pavgb),
//   (3L + 3U - 2UL) >> 2 = avg(L, avg(L, s)) + q  (modulo 256),
//   q = U - avg(avg(U, 3), UL),  s = (253 - U - 2UL) & 3.
// With Y = U + 2UL + 3, avg(avg(U, 3), UL) is ceil(Y / 4) (each mean stays
// within a byte) and s = 4 ceil(Y / 4) - Y, which is -Y modulo 4, as
// 253 - U - 2UL is; so 3U - 2UL - 3 = 4q + s with 0 <= s <= 3, and
// avg(L, avg(L, s)) = (3L + s + 3) >> 2: the sum is the prediction exactly,
// every step a byte operation.
struct PlanarBytes {
  [[gnu::always_inline]] static inline __m128i Predict(__m128i left, __m128i u, __m128i ul) {
    const __m128i three = _mm_set1_epi8(3);
    const __m128i q = _mm_sub_epi8(u, _mm_avg_epu8(_mm_avg_epu8(u, three), ul));
    const __m128i y = _mm_add_epi8(u, _mm_add_epi8(ul, ul));
    const __m128i s = _mm_and_si128(_mm_sub_epi8(_mm_set1_epi8(static_cast<char>(253)), y), three);
    return _mm_add_epi8(_mm_avg_epu8(left, _mm_avg_epu8(left, s)), q);
  }
  // The prediction plus r in lanes rebuilt (0xFFFF in `keep`), `raw` in
  // the others.
  [[gnu::always_inline]] static inline __m128i Rebuild(__m128i left, __m128i u, __m128i ul, __m128i r, __m128i keep,
                                                       __m128i raw) {
    return _mm_or_si128(_mm_and_si128(_mm_add_epi8(Predict(left, u, ul), r), keep), raw);
  }
};

// A coding's steps (Form):
//   static constexpr int kUnitBytes;      // a step's codes and samples, 4 or 6
//   struct Lanes;                         // what a step hands the next
//   static Lanes Begin(__m128i kept);     // 0xFFFF in the lanes rebuilt, 0 in raw ones (lane 0 among them)
//   template <bool kStart, int kFrom, int kTo>
//   static void Tile(Lanes&, __m128i* words, int64_t t0);
//     the tile's steps t0 + kFrom .. t0 + kTo - 1 (of 0 .. kTileBytes / kUnitBytes - 1):
//     the words of those steps in slot order in, in the layout out; at
//     steps below 8 (kStart), lane t starts its row at step t
//   static __m128i AboveToSlots(__m128i);  // the row above's bytes in slot order
//   static void KeepAbove(Sample* kept, const Sample* groups, int64_t units);
// optionally
//   using Sample;                         // the rows' samples (uint8_t; uint16_t: a lane a sample)
//   static constexpr int kUnitsPerStep;   // the coding's units a step (1)
//   static constexpr int kTileBytes;      // a row's bytes a tile, 16 or 48 (16)
//   static constexpr int kParts;          // the parts a tile is worked in (2)
// and, where the band's rows hold more codes a unit than the form takes
// (the samples then go into other rows, or over the codes' rows from their
// start, see Start):
//   static constexpr int kCodeBytes;         // a unit's codes in a band row
//   static constexpr std::array<int, kUnitBytes> kCodeAt;  // the codes taken, by place
//   static constexpr int kCodeReach;         // the bytes Codes reads from its first unit
//   static __m128i Codes(const uint8_t* p);  // the codes taken of the units at p, in a tile
template <class Form>
constexpr bool kTakesSomeCodes = requires { Form::kCodeBytes; };

// The samples of a form's rows.
template <class Form>
struct BandSampleOf {
  using type = uint8_t;
};
template <class Form>
  requires requires { typename Form::Sample; }
struct BandSampleOf<Form> {
  using type = typename Form::Sample;
};

template <class Form>
struct BandRows {
  using Sample = typename BandSampleOf<Form>::type;
  static constexpr int kRows = 7;
  static constexpr int S = Form::kUnitBytes;
  static_assert(S % sizeof(Sample) == 0);
  static constexpr int kUnitsPerStep = [] {
    if constexpr (requires { Form::kUnitsPerStep; }) {
      return Form::kUnitsPerStep;
    } else {
      return 1;
    }
  }();
  static constexpr int kTileBytes = [] {
    if constexpr (requires { Form::kTileBytes; }) {
      return Form::kTileBytes;
    } else {
      return 16;
    }
  }();
  static constexpr int kTileRegs = kTileBytes / 16;
  static constexpr int kPerTile = kTileBytes / S;
  static constexpr bool kSome = kTakesSomeCodes<Form>;
  // Whether the form takes only some of a unit's codes: its groups, fewer
  // bytes than the codes, may then be rebuilt over the codes' rows.
  static constexpr bool kTakesSomeCodes = kSome;
  static_assert(S % kUnitsPerStep == 0 && kTileBytes % 16 == 0 && ((kUnitsPerStep == 1 && kTileBytes == 16) || !kSome));
  // A unit's codes in the band's rows (row 0, the row above, holds samples).
  static constexpr int kCodeBytes = [] {
    if constexpr (kSome) {
      return Form::kCodeBytes;
    } else {
      return S / kUnitsPerStep;
    }
  }();
  static constexpr int kCodeReach = [] {
    if constexpr (kSome) {
      return Form::kCodeReach;
    } else {
      return kTileBytes;
    }
  }();
  using Lanes = typename Form::Lanes;

  // A tile is worked in kParts parts, each one of the caller's steps: a
  // whole tile (some 250 operations) is more than the processor's window
  // holds beside the lookups it is run among, whose chain then waits for it
  // to retire (two parts of a 16-byte tile decoded " RGB" 20% faster than
  // whole tiles, three or more no faster than two).
  static constexpr int kParts = [] {
    if constexpr (requires { Form::kParts; }) {
      return Form::kParts;
    } else {
      return 2;
    }
  }();

  Lanes lanes{};
  uint8_t* row[8]{};  // the codes of rows 1 .. count
  uint8_t* out[8]{};  // the samples: the row above, and where rows 1 .. count go
  int count = 0;
  int part = 0;  // of the tile in hand
  int64_t units = 0;  // steps a row
  int64_t rowBytes = 0;  // a row's samples
  int64_t rowCodes = 0;  // a row's codes
  int64_t t0 = 0;     // the tile in hand's first step
  int64_t steps = 0;  // lane i works on step t - i at step t: the last lane ends at units - 1 + count
  __m128i r[8 * kTileRegs];  // the tile in hand, between its parts
  alignas(16) uint8_t edge[8][kTileBytes];
  Sample* rows[8]{};  // out, as the caller's

  // A band: codes[1 .. n] its rows' codes (or raw samples), samples[0] the
  // row above it and samples[1 .. n] where its rows are rebuilt (the same
  // rows as the codes' unless the form takes only some codes).
  void Start(Sample* const* codes, Sample* const* samples, const bool* raw, int n, int64_t unitCount) {
    alignas(16) uint16_t kept[8];
    for (int i = 0; i < 8; ++i) {
      row[i] = i <= n ? reinterpret_cast<uint8_t*>(codes[i]) : nullptr;
      rows[i] = i <= n ? samples[i] : nullptr;
      out[i] = reinterpret_cast<uint8_t*>(rows[i]);
      kept[i] = i == 0 || i > n || raw[i] ? 0 : 0xFFFF;
    }
    lanes = Form::Begin(_mm_load_si128(reinterpret_cast<const __m128i*>(kept)));
    count = n;
    units = (unitCount + kUnitsPerStep - 1) / kUnitsPerStep;
    rowBytes = unitCount * (S / kUnitsPerStep);
    rowCodes = unitCount * kCodeBytes;
    t0 = 0;
    part = 0;
    steps = units + n;
  }
  int Rows() const { return count; }
  Sample* const* RowList() const { return rows; }
  void Clear() {
    count = 0;
    t0 = steps = 0;
    part = 0;
  }
  int64_t Steps() const { return t0 < steps ? (steps - t0 + kPerTile - 1) / kPerTile * kParts - part : 0; }
  void Finish() {
    while (t0 < steps) Part();
  }
  [[gnu::always_inline]] inline void Step() {
    if (t0 < steps) Part();
  }
  static void KeepAbove(Sample* kept, const Sample* groups, int64_t n) { Form::KeepAbove(kept, groups, n); }

 private:
  // Whether the tile in hand lies inside the band's rows.
  bool Inside() const {
    return t0 >= 7 && S * t0 + kTileBytes <= rowBytes &&
           kCodeBytes * kUnitsPerStep * (t0 - 1) + kCodeReach <= rowCodes && count == kRows;
  }
  // The bytes of step u in a row (fewer than S for the last one of a row
  // of an odd number of units).
  int StepBytes(int64_t u) const { return static_cast<int>(std::min<int64_t>(S, rowBytes - S * u)); }
  // The codes the form takes of the units at p.
  static __m128i Codes(const uint8_t* p) {
    if constexpr (kSome) {
      return Form::Codes(p);
    } else {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
  }
  void StepCodes(uint8_t* to, const uint8_t* p, int n) {
    if constexpr (kSome) {
      for (int j = 0; j < S; ++j) to[j] = p[Form::kCodeAt[static_cast<size_t>(j)]];
    } else {
      std::memcpy(to, p, static_cast<size_t>(n));
    }
  }
  // Register 8g + i holds bytes 16g .. 16g + 15 of row i's tile, before
  // the transposes and after them again.
  __m128i& At(int i, int g) { return r[8 * g + i]; }
  // A tile's registers of 16 bytes a row (groups) are loaded just before
  // the first step that takes a word of them and stored just after the
  // last, so that the transposes spread over the tile's parts.
  static constexpr int LoadStep(int g) { return 16 * g / S; }
  static constexpr int StoreStep(int g) { return std::min((16 * (g + 1) + S - 1) / S - 1, kPerTile - 1); }
  bool inside = false;  // whether the tile in hand lies inside the band's rows
  void Begin() {
    inside = Inside();
    if (inside) [[likely]] return;
    for (int i = 0; i < 8; ++i) {
      std::memset(edge[i], 0, kTileBytes);
      for (int k = 0; k < kPerTile; ++k) {
        const int64_t u = t0 - i + k;
        if (i > count || u < 0 || u >= units) continue;
        if (i == 0) {
          std::memcpy(&edge[0][S * k], out[0] + S * u, static_cast<size_t>(StepBytes(u)));
        } else {
          StepCodes(&edge[i][S * k], row[i] + kCodeBytes * kUnitsPerStep * u, StepBytes(u));
        }
      }
    }
  }
  void Load(int g) {
    if (inside) [[likely]] {
      At(0, g) = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out[0] + S * t0 + 16 * g));
      for (int i = 1; i < 8; ++i) At(i, g) = Codes(row[i] + kCodeBytes * kUnitsPerStep * (t0 - i) + 16 * g);
    } else {
      for (int i = 0; i < 8; ++i) At(i, g) = _mm_load_si128(reinterpret_cast<const __m128i*>(edge[i] + 16 * g));
    }
    At(0, g) = Form::AboveToSlots(At(0, g));
    TransposeWords(r + 8 * g);
  }
  void Store(int g) {
    TransposeWords(r + 8 * g);
    if (inside) [[likely]] {
      for (int i = 1; i < 8; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(out[i] + S * (t0 - i) + 16 * g), At(i, g));
    } else {
      for (int i = 1; i < 8; ++i) _mm_store_si128(reinterpret_cast<__m128i*>(edge[i] + 16 * g), At(i, g));
    }
  }
  void End() {
    if (!inside) [[unlikely]] {
      for (int i = 1; i <= count; ++i) {
        for (int k = 0; k < kPerTile; ++k) {
          const int64_t u = t0 - i + k;
          if (u >= 0 && u < units) std::memcpy(out[i] + S * u, &edge[i][S * k], static_cast<size_t>(StepBytes(u)));
        }
      }
    }
    t0 += kPerTile;
  }
  template <int P>
  [[gnu::noinline]] void PartOf() {
    constexpr int kFrom = P * kPerTile / kParts, kTo = (P + 1) * kPerTile / kParts;
    if constexpr (P == 0) Begin();
    Unroll<kTileRegs>([&](auto G) VOREL_INLINE {
      if constexpr (LoadStep(G) >= kFrom && LoadStep(G) < kTo) Load(G);
    });
    if (t0 < 8) [[unlikely]] {
      Form::template Tile<true, kFrom, kTo>(lanes, r, t0);
    } else {
      Form::template Tile<false, kFrom, kTo>(lanes, r, t0);
    }
    Unroll<kTileRegs>([&](auto G) VOREL_INLINE {
      if constexpr (StoreStep(G) >= kFrom && StoreStep(G) < kTo) Store(G);
    });
    if constexpr (P == kParts - 1) End();
  }
  [[gnu::always_inline]] inline void Part() {
    Unroll<kParts>([&](auto P) VOREL_INLINE {
      if (part == P) PartOf<P>();
    });
    part = part + 1 == kParts ? 0 : part + 1;
  }
};

}  // namespace vorel::sse
