// Coded rows of every coding, generic over the coding's unit.
//
// A row is a run of units (a pixel, or a pixel pair of the 4:2:2 codings).
// A unit is a fixed sequence of samples, its slots, in coded order; each
// slot belongs to a channel (Y', Cb, Cr, A or R', G', B', A) and is coded
// with one column of the coding's code set. Each sample is predicted from
// the channel's previous sample (to the left, in this unit or the one
// before) and, after the first row of a progressive frame, from the row
// above; its residual is the sample minus the prediction modulo 2^bits. A
// chained slot codes the difference of its residual and the residual of the
// slot before it (the R'G'B' codings code G - R and B - G of the residuals).
//
// A coding describes its unit with a traits type:
//
//   struct Unit {
//     using Sample = uint8_t;                        // or uint16_t
//     static constexpr int kBits;                    // sample bits: 8 or 10
//     static constexpr int kSlots;                   // samples a unit
//     static constexpr int kPixels;                  // pixels a unit
//     static constexpr std::array<Slot, kSlots> kSlot;
//     static constexpr int kChannels;
//     static constexpr std::array<Channel, kChannels> kChannel;
//     static constexpr int kGroup;                   // codes a group (kSlots is a multiple)
//   };
//
// and a coding (one scan, with or without alpha) adds to its unit:
//
//   static constexpr bool kProgressive;
//   static constexpr bool kTestedStores;  // encoders append through BitWriter::AppendTested
//   static constexpr std::array<int32_t, kMaxChannels> kStart;  // left of a row's first unit
//   static constexpr bool kRowStartFromAbove;   // interlaced rows start from the row above
//   static const Set& Codes();  static const uint64_t* Multi();
//   static int64_t Bound(int32_t width, int32_t height);           // coded-size bound B
//   static bool TooLong(int64_t words, int64_t bits, int32_t width, RawRule);
//
// Raw rows hold every slot's sample at full precision, in slot order.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/bitio.h"
#include "core/code_stream.h"
#include "core/frame.h"

namespace vorel {

struct Slot {
  uint8_t channel;
  uint8_t column;      // code-table column
  bool chained;        // codes its residual less the previous slot's
  uint8_t sample;      // which sample of the unit: its place in a GroupLayout
};

enum class Predictor : uint8_t {
  kPlanar,    // (3 L + 3 U - 2 UL) >> 2
  kGradient,  // U + ((L - UL) >> 1)
};

struct Channel {
  Predictor predictor;
  bool signedValues;  // predictions read the samples as two's complement
};

inline constexpr int kMaxChannels = 4;
inline constexpr int kMaxSlots = 6;

// The units a decoder or encoder handles at a time.
inline constexpr int kChunkUnits = 256;

constexpr int32_t PlanarPrediction(int32_t l, int32_t u, int32_t ul) { return (3 * l + 3 * u - 2 * ul) >> 2; }
constexpr int32_t GradientPrediction(int32_t l, int32_t u, int32_t ul) { return u + ((l - ul) >> 1); }

template <class U>
struct UnitFacts {
  using Sample = typename U::Sample;
  static constexpr int kSlots = U::kSlots;
  static constexpr int kChannels = U::kChannels;
  static constexpr uint32_t kMask = (1u << U::kBits) - 1u;
  static constexpr int kRawBits = U::kSlots * U::kBits;
  static_assert(U::kSlots <= kMaxSlots && U::kChannels <= kMaxChannels);
  static_assert(U::kSlots % U::kGroup == 0, "a unit is a whole number of groups");
  static_assert(U::kBits <= 8 * static_cast<int>(sizeof(Sample)));

  // The columns of one group, the same in every group of the unit.
  static constexpr std::array<uint8_t, 4> GroupColumns() {
    std::array<uint8_t, 4> c{};
    for (int k = 0; k < U::kGroup; ++k) c[static_cast<size_t>(k)] = U::kSlot[static_cast<size_t>(k)].column;
    for (int j = 0; j < U::kSlots; ++j) {
      if (U::kSlot[static_cast<size_t>(j)].column != c[static_cast<size_t>(j % U::kGroup)]) {
        throw "every group of a unit has the same columns";
      }
    }
    return c;
  }
  static constexpr std::array<uint8_t, 4> kGroupColumns = GroupColumns();

  static constexpr int32_t Value(int c, int32_t sample) {
    const uint32_t s = static_cast<uint32_t>(sample);
    if (U::kChannel[static_cast<size_t>(c)].signedValues && U::kBits == 8) {
      return static_cast<int8_t>(static_cast<uint8_t>(s));  // one sign-extending move
    }
    if (U::kChannel[static_cast<size_t>(c)].signedValues) {
      const uint32_t half = (kMask + 1) >> 1;
      return static_cast<int32_t>(s ^ half) - static_cast<int32_t>(half);
    }
    return static_cast<int32_t>(s);
  }
  // Prediction of a sample of channel c from its left (l), above (u) and
  // above-left (ul) samples.
  static constexpr int32_t Predict(int c, int32_t l, int32_t u, int32_t ul) {
    const int32_t L = Value(c, l), Up = Value(c, u), UL = Value(c, ul);
    return U::kChannel[static_cast<size_t>(c)].predictor == Predictor::kPlanar ? PlanarPrediction(L, Up, UL)
                                                                               : GradientPrediction(L, Up, UL);
  }
  // The sample a residual r (0 .. 2^bits - 1) rebuilds over the prediction
  // from the values (Value) to its left (L), above (Up) and above-left (UL).
  // The residual is folded in before the shift, floor((a + 4r) / 4) being
  // floor(a / 4) + r, so the chain through the left sample is one add, one
  // shift and one mask.
  [[gnu::always_inline]] static constexpr int32_t PredictPlus(int c, int32_t L, int32_t Up, int32_t UL, uint32_t r) {
    const int32_t rr = static_cast<int32_t>(r);
    const int32_t p = U::kChannel[static_cast<size_t>(c)].predictor == Predictor::kPlanar
                          ? (3 * L + (3 * Up - 2 * UL + 4 * rr)) >> 2
                          : (Up + rr) + ((L - UL) >> 1);
    return static_cast<int32_t>(static_cast<uint32_t>(p) & kMask);
  }
  // The first slot of each channel; the channel's start in the row above.
  static constexpr std::array<int, kMaxChannels> FirstSlots() {
    std::array<int, kMaxChannels> f{-1, -1, -1, -1};
    for (int j = U::kSlots - 1; j >= 0; --j) f[U::kSlot[static_cast<size_t>(j)].channel] = j;
    return f;
  }
  static constexpr std::array<int, kMaxChannels> kFirstSlot = FirstSlots();
};

// Unrolls f(integral_constant<int, 0>) .. f(integral_constant<int, N - 1>).
// The per-slot bodies are lambdas marked VOREL_INLINE: they run once a
// sample in the hot loops, which must not call.
#define VOREL_INLINE __attribute__((always_inline))
template <class F, int... J>
[[gnu::always_inline]] inline void UnrollEach(F& f, std::integer_sequence<int, J...>) {
  (f(std::integral_constant<int, J>{}), ...);
}
template <int N, class F>
[[gnu::always_inline]] inline void Unroll(F&& f) {
  UnrollEach(f, std::make_integer_sequence<int, N>{});
}

// Where a decoder puts the samples of each unit: a position in a group of
// kStride samples for each sample of the unit (-1: the sample is not kept,
// and its channel is not rebuilt), and a position kFill that takes a value
// fixed for the call (the alpha a coding without alpha leaves to the
// caller), or -1.
template <int kStride_, std::array<int8_t, kMaxSlots> kPos_, int kFill_ = -1>
struct GroupLayout {
  static constexpr int kStride = kStride_;
  static constexpr std::array<int8_t, kMaxSlots> kPos = kPos_;
  static constexpr int kFill = kFill_;
  static constexpr int Pos(int sample) { return kPos[static_cast<size_t>(sample)]; }
};

// The position of slot j of coding C in layout L.
template <class C, class L>
constexpr int SlotPos(int j) {
  return L::Pos(C::kSlot[static_cast<size_t>(j)].sample);
}

// Whether the samples of a group of layout L are C's slots in order.
template <class C, class L>
constexpr bool SlotsInOrder() {
  if (L::kStride != C::kSlots) return false;
  for (int j = 0; j < C::kSlots; ++j) {
    if (SlotPos<C, L>(j) != j) return false;
  }
  return true;
}

// Per-channel prediction state of a row.
struct RowPrediction {
  std::array<int32_t, kMaxChannels> left{};  // last sample of each channel in this row
  std::array<int32_t, kMaxChannels> ul{};    // the sample above it
};

// ---------------------------------------------------------------------------
// Decoding.

// Rebuilds one unit from its codes into the group g of layout L.
// Interlaced rows and the first row of a progressive frame predict from the
// left; later progressive rows from the group, which holds the row above
// (kAbove) and is overwritten in place.
// Stores a rebuilt sample with a store of its own. Left to itself the
// compiler merges a unit's adjacent sample stores into one wide store whose
// value it builds with shifts and ors, more instructions on the rebuild's
// path than the stores they replace; a volatile store is never merged.
template <class Sample>
[[gnu::always_inline]] inline void StoreSample(Sample* at, uint32_t v) {
  *static_cast<volatile Sample*>(at) = static_cast<Sample>(v);
}

// Rows from above keep each channel's left and above-left as values
// (UnitFacts::Value), which a signed channel's chain then takes without a
// conversion; AsValues and AsSamples turn a row's state into and out of
// them.
template <class U>
[[gnu::always_inline]] inline std::array<int32_t, kMaxChannels> AsValues(std::array<int32_t, kMaxChannels> s) {
  for (int c = 0; c < U::kChannels; ++c) s[static_cast<size_t>(c)] = UnitFacts<U>::Value(c, s[static_cast<size_t>(c)]);
  return s;
}
template <class U>
[[gnu::always_inline]] inline std::array<int32_t, kMaxChannels> AsSamples(std::array<int32_t, kMaxChannels> v) {
  for (int c = 0; c < U::kChannels; ++c) {
    v[static_cast<size_t>(c)] = static_cast<int32_t>(static_cast<uint32_t>(v[static_cast<size_t>(c)]) & UnitFacts<U>::kMask);
  }
  return v;
}

template <class U, class L, bool kAbove, class Code>
[[gnu::always_inline]] inline void RebuildUnit(const Code* codes, typename U::Sample* g,
                                               std::array<int32_t, kMaxChannels>& left,
                                               std::array<int32_t, kMaxChannels>& ul, typename U::Sample fill) {
  using F = UnitFacts<U>;
  uint32_t r = 0;
  Unroll<U::kSlots>([&](auto J) VOREL_INLINE {
    constexpr int j = J;
    constexpr Slot s = U::kSlot[j];
    constexpr int c = s.channel;
    constexpr int pos = SlotPos<U, L>(j);
    r = s.chained ? r + codes[j] : codes[j];
    if constexpr (pos >= 0) {
      int32_t v;
      if constexpr (kAbove) {
        const int32_t up = F::Value(c, g[pos]);
        v = F::PredictPlus(c, left[c], up, ul[c], r);
        ul[c] = up;
        StoreSample(g + pos, static_cast<uint32_t>(v));
        v = F::Value(c, v);
      } else {
        // From the left the sums run unreduced, off the chain (a chunk's
        // cannot overflow); ReduceLeft reduces them after each chunk.
        v = static_cast<int32_t>(static_cast<uint32_t>(left[c]) + r);
        StoreSample(g + pos, static_cast<uint32_t>(v) & F::kMask);
      }
      left[c] = v;
    }
  });
  if constexpr (L::kFill >= 0) g[L::kFill] = fill;
}

// Sums from the left reduced to samples.
template <class U>
[[gnu::always_inline]] inline void ReduceLeft(std::array<int32_t, kMaxChannels>& left) {
  for (auto& v : left) v = static_cast<int32_t>(static_cast<uint32_t>(v) & UnitFacts<U>::kMask);
}

// The row's state after units rebuilt with RebuildUnit: from above, their
// values back to samples; from the left, the sums reduced.
template <class U, bool kAbove>
[[gnu::always_inline]] inline void RebuiltState(std::array<int32_t, kMaxChannels> left,
                                                const std::array<int32_t, kMaxChannels>& ul, RowPrediction& st) {
  if constexpr (kAbove) {
    st.left = AsSamples<U>(left);
    st.ul = AsSamples<U>(ul);
  } else {
    ReduceLeft<U>(left);
    st.left = left;
    st.ul = ul;
  }
}

// Rebuilds units [0, n) of a row from their codes into groups of layout L.
template <class U, class L, bool kAbove, class Code>
[[gnu::noinline]] void RebuildUnits(const Code* codes, typename U::Sample* g, int n,
                                                RowPrediction& st, typename U::Sample fill) {
  auto left = kAbove ? AsValues<U>(st.left) : st.left;
  auto ul = kAbove ? AsValues<U>(st.ul) : st.ul;
  for (int k = 0; k < n; ++k, g += L::kStride, codes += U::kSlots) RebuildUnit<U, L, kAbove>(codes, g, left, ul, fill);
  RebuiltState<U, kAbove>(left, ul, st);
}

// Takes the raw samples of units [0, n) into groups of layout L.
template <class U, class L>
inline void TakeRawUnits(BitReader& reader, typename U::Sample* g, int n, typename U::Sample fill) {
  using Sample = typename U::Sample;
  BitReader rd = reader;
  for (int k = 0; k < n; ++k, g += L::kStride) {
    Unroll<U::kSlots>([&](auto J) VOREL_INLINE {
      constexpr int j = J;
      if (rd.Available() < static_cast<unsigned>(U::kBits)) rd.Refill();
      const Sample v = static_cast<Sample>(rd.Peek(U::kBits));
      rd.Skip(U::kBits);
      if constexpr (SlotPos<U, L>(j) >= 0) g[SlotPos<U, L>(j)] = v;
    });
    if constexpr (L::kFill >= 0) g[L::kFill] = fill;
  }
  reader = rd;
}

// Prediction state at the start of a row from the left: the coding's start
// values, or the first samples of the row above (kept in `first`).
template <class C>
inline RowPrediction RowStartState(bool fromAbove, const std::array<int32_t, kMaxChannels>& first) {
  RowPrediction st;
  for (int c = 0; c < C::kChannels; ++c) {
    st.left[static_cast<size_t>(c)] = fromAbove ? first[static_cast<size_t>(c)] : C::kStart[static_cast<size_t>(c)];
  }
  return st;
}

// ---------------------------------------------------------------------------
// Encoding.

// The samples of a unit in slot order: the groups a Source reads into.
template <class C>
constexpr std::array<int8_t, kMaxSlots> SlotOrderPositions() {
  std::array<int8_t, kMaxSlots> pos{-1, -1, -1, -1, -1, -1};
  for (int j = 0; j < C::kSlots; ++j) pos[C::kSlot[static_cast<size_t>(j)].sample] = static_cast<int8_t>(j);
  return pos;
}
template <class C>
using SlotOrder = GroupLayout<C::kSlots, SlotOrderPositions<C>()>;

// The values units code, slot after slot: each sample's residual over its
// prediction (a chained slot: less the slot before's), modulo the code
// set's size, at the sample's place in a group of layout L. `cur` and `up`
// hold units of layout L. Nothing here waits on the bit writer, so the
// predictions of a chunk run on their own, 16 byte samples or 8 16-bit ones
// at a time (ResidualLanes).

// Units [k0, k1) one by one; `st` holds the left and above-left samples of
// each channel before unit k0, and after unit k1 - 1 on return.
template <class C, bool kAbove, class L>
[[gnu::always_inline]] inline void UnitResiduals(const typename C::Sample* cur, const typename C::Sample* up, int k0,
                                                 int k1, RowPrediction& st, typename C::Sample* out) {
  using F = UnitFacts<C>;
  using Sample = typename C::Sample;
  using Set = std::remove_cvref_t<decltype(C::Codes())>;
  constexpr uint32_t kValueMask = static_cast<uint32_t>(Set::kValues - 1);
  static_assert(kValueMask <= static_cast<uint32_t>(static_cast<Sample>(~Sample{0})));
  auto left = st.left;
  auto ul = st.ul;
  for (int k = k0; k < k1; ++k) {
    const Sample* c0 = cur + k * L::kStride;
    const Sample* u0 = up + (kAbove ? k * L::kStride : 0);
    Sample* o = out + k * L::kStride;
    uint32_t prev = 0;
    Unroll<C::kSlots>([&](auto J) VOREL_INLINE {
      constexpr int j = J;
      constexpr Slot s = C::kSlot[j];
      constexpr int c = s.channel;
      constexpr int pos = SlotPos<C, L>(j);
      const int32_t v = c0[pos];
      int32_t pred;
      if constexpr (kAbove) {
        pred = F::Predict(c, left[c], u0[pos], ul[c]);
        ul[c] = u0[pos];
      } else {
        pred = left[c];
      }
      const uint32_t r = (static_cast<uint32_t>(v) - static_cast<uint32_t>(pred)) & F::kMask;
      o[pos] = static_cast<Sample>((s.chained ? r - prev : r) & kValueMask);
      prev = r;
      left[c] = v;
    });
  }
  st.left = left;
  st.ul = ul;
}

// The left and above-left samples of each channel before unit k > 0, read
// off the unit before it.
template <class C, bool kAbove, class L>
inline void StateBefore(const typename C::Sample* cur, const typename C::Sample* up, int k, RowPrediction& st) {
  for (int c = 0; c < C::kChannels; ++c) {
    int last = -1;
    for (int j = 0; j < C::kSlots; ++j) {
      if (C::kSlot[static_cast<size_t>(j)].channel == c) last = j;
    }
    const int at = (k - 1) * L::kStride + SlotPos<C, L>(last);
    st.left[static_cast<size_t>(c)] = cur[at];
    if constexpr (kAbove) st.ul[static_cast<size_t>(c)] = up[at];
  }
}

// What the lanes of a 16-byte step over groups of layout L compute: 16 lanes
// where the samples are bytes, 8 where they are 16-bit. A step starts on a
// group and covers kStep samples (whole groups); lane i holds the sample
// i % kStride of its group. The lanes past kStep are worked out too and
// thrown away (the next step or the units after the steps write them).
// Distances and bounds count samples.
template <class C, class L>
struct ResidualLanes {
  using Sample = typename C::Sample;
  static constexpr int N = 16 / static_cast<int>(sizeof(Sample));  // lanes a step
  static constexpr int S = L::kStride;
  static constexpr uint32_t kMask = UnitFacts<C>::kMask;
  // Lanes of bytes at 8 bits or of 16-bit samples, whose residuals are
  // reduced modulo the code set's size, 2^bits.
  static constexpr bool kVector = (sizeof(Sample) == 1 ? C::kBits == 8 : sizeof(Sample) == 2) &&
                                  std::remove_cvref_t<decltype(C::Codes())>::kValues == (1 << C::kBits) && S <= N;
  static constexpr int kStep = kVector ? N - N % S : 0;

  struct Lane {
    bool used = false;
    bool planar = false;
    bool signedValues = false;
    bool chained = false;
    int left = 0;   // samples back to the previous sample of the channel
    int chain = 0;  // samples back to the previous slot's sample
  };
  static constexpr std::array<Lane, N> Lanes() {
    std::array<Lane, N> lanes{};
    if constexpr (kVector) {
      for (int i = 0; i < N; ++i) {
        const int p = i % S;
        for (int j = 0; j < C::kSlots; ++j) {
          if (SlotPos<C, L>(j) != p) continue;
          const Slot s = C::kSlot[static_cast<size_t>(j)];
          Lane& l = lanes[static_cast<size_t>(i)];
          l.used = true;
          l.planar = C::kChannel[s.channel].predictor == Predictor::kPlanar;
          l.signedValues = C::kChannel[s.channel].signedValues;
          l.chained = s.chained;
          if (s.chained) l.chain = p - SlotPos<C, L>(j - 1);
          int before = -1;  // the channel's slot before j, in this unit or the one before
          for (int q = 1; q <= C::kSlots && before < 0; ++q) {
            const int jj = (j - q + C::kSlots) % C::kSlots;
            if (C::kSlot[static_cast<size_t>(jj)].channel == s.channel) before = jj;
          }
          l.left = p - SlotPos<C, L>(before) + (before >= j ? S : 0);
        }
      }
    }
    return lanes;
  }
  static constexpr std::array<Lane, N> kLane = Lanes();

  // The distinct distances of the lanes' left samples, and of their chained
  // slots' (0: none).
  template <bool kChain>
  static constexpr std::array<int, N> Distances() {
    std::array<int, N> d{};
    int n = 0;
    for (const Lane& l : kLane) {
      const int v = kChain ? (l.chained ? l.chain : 0) : (l.used ? l.left : 0);
      if (v == 0) continue;
      bool seen = false;
      for (int k = 0; k < n; ++k) seen = seen || d[static_cast<size_t>(k)] == v;
      if (!seen) d[static_cast<size_t>(n++)] = v;
    }
    return d;
  }
  static constexpr std::array<int, N> kLeft = Distances<false>();
  static constexpr std::array<int, N> kChain = Distances<true>();
  static constexpr int Count(const std::array<int, N>& d) {
    int n = 0;
    while (n < N && d[static_cast<size_t>(n)] != 0) ++n;
    return n;
  }
  static constexpr int kLefts = Count(kLeft);
  static constexpr int kChains = Count(kChain);
  static constexpr int Max(const std::array<int, N>& d) {
    int m = 0;
    for (int v : d) m = std::max(m, v);
    return m;
  }
  static constexpr int Min(const std::array<int, N>& d) {
    int m = 0;
    for (int v : d) m = std::min(m, v);
    return m;
  }
  // Steps read samples [b - kBack, b + N + kAhead) around their start b.
  static constexpr int kBack = Max(kLeft);
  static constexpr int kAhead = -Min(kLeft);
  // The first unit a step may start on.
  static constexpr int kFirstUnit = (kBack + S - 1) / S;

  template <class Pick>
  static constexpr bool Any(Pick pick) {
    for (const Lane& l : kLane) {
      if (pick(l)) return true;
    }
    return false;
  }
  // Whether the predictions' sums hold in 16-bit lanes: 3L + 3U - 2UL and
  // the steps to it lie in [6 lo - 2 hi, 6 hi - 2 lo] for values in
  // [lo, hi], at 10 bits -2046 .. 6138 (unsigned) and -4094 .. 4090 (signed).
  static constexpr bool PredictionsFit16() {
    for (int c = 0; c < C::kChannels; ++c) {
      const int32_t half = static_cast<int32_t>((kMask + 1) >> 1);
      const bool sv = C::kChannel[static_cast<size_t>(c)].signedValues;
      const int32_t lo = sv ? -half : 0, hi = sv ? half - 1 : static_cast<int32_t>(kMask);
      if (6 * hi - 2 * lo > 32767 || 6 * lo - 2 * hi < -32768) return false;
    }
    return true;
  }
};

#if defined(__SSE2__)
// The operations of a step on lanes of Sample. Predictions run in 16-bit
// lanes, kWide registers a step, and keep the bits kKeep of each.
template <class Sample>
struct SampleLanes;

template <>
struct SampleLanes<uint8_t> {
  static constexpr int kWide = 2;
  static constexpr uint16_t kKeep = 0xFF;  // predictions modulo 256, which pack as bytes
  static __m128i Sub(__m128i a, __m128i b) { return _mm_sub_epi8(a, b); }
  template <int kHalf>
  static __m128i Widen(__m128i x) {
    return kHalf == 0 ? _mm_unpacklo_epi8(x, _mm_setzero_si128()) : _mm_unpackhi_epi8(x, _mm_setzero_si128());
  }
  static __m128i Narrow(const __m128i* p) { return _mm_packus_epi16(p[0], p[1]); }
};

template <>
struct SampleLanes<uint16_t> {
  static constexpr int kWide = 1;
  static constexpr uint16_t kKeep = 0xFFFF;
  static __m128i Sub(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
  template <int>
  static __m128i Widen(__m128i x) {
    return x;
  }
  static __m128i Narrow(const __m128i* p) { return p[0]; }
};

template <class C, class L>
struct ResidualSteps {
  using Lanes = ResidualLanes<C, L>;
  using Lane = typename Lanes::Lane;
  using Sample = typename C::Sample;
  using Ops = SampleLanes<Sample>;
  static constexpr int N = Lanes::N;
  static_assert(Ops::kWide * 8 == N);
  static_assert(Lanes::PredictionsFit16(), "the predictions of these samples overflow 16-bit lanes");
  // Residuals are reduced to the samples' bits in lanes wider than those
  // (bytes wrap by themselves).
  static constexpr bool kReduce = C::kBits < 8 * static_cast<int>(sizeof(Sample));

  // A value for each lane, in lanes of T (16-bit ones fill kWide registers).
  template <class T, class Pick>
  static constexpr std::array<T, N> Table(Pick pick) {
    std::array<T, N> t{};
    for (int i = 0; i < N; ++i) t[static_cast<size_t>(i)] = static_cast<T>(pick(Lanes::kLane[static_cast<size_t>(i)]));
    return t;
  }
  static constexpr Sample kOnes = static_cast<Sample>(~Sample{0});
  static constexpr Sample kHalf = static_cast<Sample>((Lanes::kMask + 1) >> 1);
  template <int kDistance, bool kChain>
  alignas(16) static constexpr std::array<Sample, N> kDistanceMask = Table<Sample>([](const Lane& l) {
    return (kChain ? (l.chained && l.chain == kDistance) : (l.used && l.left == kDistance)) ? kOnes : Sample{0};
  });
  // Signed lanes: the half of the samples' range, flipped at the samples'
  // width and taken off in 16 bits (two's complement values).
  alignas(16) static constexpr std::array<Sample, N> kSignedFlip =
      Table<Sample>([](const Lane& l) { return l.signedValues ? kHalf : Sample{0}; });
  // Which prediction each lane keeps, and its bits kKeep.
  static constexpr bool Planar(const Lane& l) { return l.used && l.planar; }
  static constexpr bool Gradient(const Lane& l) { return l.used && !l.planar; }
  alignas(16) static constexpr std::array<uint16_t, N> kPlanarKeep =
      Table<uint16_t>([](const Lane& l) { return Planar(l) ? Ops::kKeep : 0; });
  alignas(16) static constexpr std::array<uint16_t, N> kGradientKeep =
      Table<uint16_t>([](const Lane& l) { return Gradient(l) ? Ops::kKeep : 0; });
  static constexpr bool kAnyPlanar = Lanes::Any(Planar), kAnyGradient = Lanes::Any(Gradient);
  static constexpr bool kAnySigned = Lanes::Any([](const Lane& l) { return l.used && l.signedValues; });

  template <class T>
  static __m128i Load(const std::array<T, N>& t, int at = 0) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(t.data() + at));
  }
  static __m128i LoadU(const Sample* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  // The bits kKeep of every lane.
  static __m128i Keep(__m128i x) {
    if constexpr (Ops::kKeep != 0xFFFF) x = _mm_and_si128(x, _mm_set1_epi16(static_cast<short>(Ops::kKeep)));
    return x;
  }

  // The samples kLeft[d] back from p in the lanes of that distance.
  [[gnu::always_inline]] static inline __m128i LeftOf(const Sample* p, const __m128i* masks) {
    __m128i v = _mm_setzero_si128();
    Unroll<Lanes::kLefts>([&](auto D) VOREL_INLINE {
      constexpr int d = Lanes::kLeft[D];
      v = _mm_or_si128(v, _mm_and_si128(masks[D], LoadU(p - d)));
    });
    return v;
  }

  // Units [k0, k1) with k0 >= kFirstUnit, a step at a time; returns the
  // unit the steps stop at (the rest are left to UnitResiduals).
  template <bool kAbove>
  static int Run(const Sample* cur, const Sample* up, int k0, int k1, Sample* out, int64_t readEnd) {
    constexpr int S = Lanes::S;
    constexpr int kWide = Ops::kWide;
    __m128i leftMask[Lanes::kLefts > 0 ? Lanes::kLefts : 1];
    Unroll<Lanes::kLefts>([&](auto D) VOREL_INLINE { leftMask[D] = Load(kDistanceMask<Lanes::kLeft[D], false>); });
    __m128i chainMask[Lanes::kChains > 0 ? Lanes::kChains : 1];
    Unroll<Lanes::kChains>([&](auto D) VOREL_INLINE { chainMask[D] = Load(kDistanceMask<Lanes::kChain[D], true>); });
    const __m128i signedFlip = Load(kSignedFlip);
    __m128i planar[kWide], gradient[kWide], signedHalf[kWide];
    Unroll<kWide>([&](auto H) VOREL_INLINE {
      planar[H] = Load(kPlanarKeep, 8 * H);
      gradient[H] = Load(kGradientKeep, 8 * H);
      signedHalf[H] = Ops::template Widen<H>(signedFlip);
    });
    int64_t b = static_cast<int64_t>(k0) * S;
    const int64_t end = static_cast<int64_t>(k1) * S;
    for (; b + Lanes::kStep <= end && b + N + Lanes::kAhead <= readEnd; b += Lanes::kStep) {
      const __m128i v = LoadU(cur + b);
      const __m128i l = LeftOf(cur + b, leftMask);
      __m128i r;
      if constexpr (kAbove) {
        const __m128i u = LoadU(up + b);
        const __m128i ul = LeftOf(up + b, leftMask);
        // Samples as values in 16-bit lanes: two's complement in the signed lanes.
        const auto values = [&](__m128i x, auto H) VOREL_INLINE {
          if constexpr (kAnySigned) {
            return _mm_sub_epi16(Ops::template Widen<H>(_mm_xor_si128(x, signedFlip)), signedHalf[H]);
          } else {
            return Ops::template Widen<H>(x);
          }
        };
        __m128i p[kWide];
        Unroll<kWide>([&](auto H) VOREL_INLINE {
          const __m128i L16 = values(l, H), U16 = values(u, H), UL16 = values(ul, H);
          // 3L + 3U - 2UL as (L + U) + 2 (L + U - UL).
          const auto planarSum = [&]() VOREL_INLINE {
            const __m128i lu = _mm_add_epi16(L16, U16);
            const __m128i d = _mm_sub_epi16(lu, UL16);
            return _mm_srai_epi16(_mm_add_epi16(lu, _mm_add_epi16(d, d)), 2);
          };
          const auto gradientSum = [&]() VOREL_INLINE {
            return _mm_add_epi16(U16, _mm_srai_epi16(_mm_sub_epi16(L16, UL16), 1));
          };
          if constexpr (!kAnyGradient) {
            p[H] = Keep(planarSum());
          } else if constexpr (!kAnyPlanar) {
            p[H] = Keep(gradientSum());
          } else {
            p[H] = _mm_or_si128(_mm_and_si128(planar[H], planarSum()), _mm_and_si128(gradient[H], gradientSum()));
          }
        });
        r = Ops::Sub(v, Ops::Narrow(p));
      } else {
        r = Ops::Sub(v, l);
      }
      __m128i chained = _mm_setzero_si128();
      Unroll<Lanes::kChains>([&](auto D) VOREL_INLINE {
        constexpr int e = Lanes::kChain[D] * static_cast<int>(sizeof(Sample));
        __m128i before;
        if constexpr (e > 0) {
          before = _mm_slli_si128(r, e);
        } else {
          before = _mm_srli_si128(r, -e);
        }
        chained = _mm_or_si128(chained, _mm_and_si128(chainMask[D], before));
      });
      __m128i o = Ops::Sub(r, chained);
      if constexpr (kReduce) o = _mm_and_si128(o, _mm_set1_epi16(static_cast<short>(Lanes::kMask)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), o);
    }
    return static_cast<int>(b / S);
  }
};
#endif

// Units [0, n) of a chunk; `readEnd` bounds the samples of `cur` and `up`
// that may be read (from the chunk's start), at least n groups.
template <class C, bool kAbove, class L>
[[gnu::always_inline]] inline void ChunkResiduals(const typename C::Sample* cur, const typename C::Sample* up, int n,
                                                  int64_t readEnd, RowPrediction& st, typename C::Sample* out) {
#if defined(__SSE2__)
  using Lanes = ResidualLanes<C, L>;
  if constexpr (Lanes::kVector && Lanes::kStep > 0) {
    constexpr int k0 = Lanes::kFirstUnit > 0 ? Lanes::kFirstUnit : 1;
    if (n > k0) {
      UnitResiduals<C, kAbove, L>(cur, up, 0, k0, st, out);
      const int k = ResidualSteps<C, L>::template Run<kAbove>(cur, up, k0, n, out, readEnd);
      if (k > k0) StateBefore<C, kAbove, L>(cur, up, k, st);
      UnitResiduals<C, kAbove, L>(cur, up, k, n, st, out);
      return;
    }
  }
#endif
  (void)readEnd;
  UnitResiduals<C, kAbove, L>(cur, up, 0, n, st, out);
}

// Appends the codes of units [0, n) from their values (ChunkResiduals).
template <class C, class L>
[[gnu::always_inline]] inline void AppendUnitCodes(BitWriter& writer, const typename C::Sample* values, int n) {
  using Sample = typename C::Sample;
  const auto& set = C::Codes();
  // The writer as a local, so that its state stays in registers (its byte
  // stores could alias it where it lies).
  BitWriter w = writer;
  const auto append = [&](uint64_t value, unsigned bits) VOREL_INLINE {
    if constexpr (C::kTestedStores) {
      w.AppendTested(value, bits);
    } else {
      w.Append(value, bits);
    }
  };
  // The codes of a unit go in runs of up to four (at most 64 bits, codes
  // being at most 16 bits long): a run that fits 32 bits, as nearly every
  // run of a photograph does, is one append, a longer one two. A unit of
  // five or six codes takes its last codes into the first run when that
  // run fits 32 bits (the two runs then fit 64).
  constexpr int kRun = 4;
  // Codes [j0, j0 + count) of the unit at `values`, after those in `bits`.
  const auto take = [&](auto j0c, auto countc, const Sample* unit, uint64_t& bits, unsigned& total) VOREL_INLINE {
    constexpr int j0 = decltype(j0c)::value;
    Unroll<decltype(countc)::value>([&](auto J) VOREL_INLINE {
      constexpr int j = j0 + J;
      unsigned len = 0;
      const uint32_t code = PrefixCodeOf(set, C::kSlot[j].column, unit[SlotPos<C, L>(j)], len);
      bits = (bits << len) | code;
      total += len;
    });
  };
  const auto put = [&](uint64_t bits, unsigned total) VOREL_INLINE {
    if (total <= 32) [[likely]] {
      append(bits, total);
    } else {
      append(bits >> 32, total - 32);
      append(bits & 0xFFFFFFFFu, 32);
    }
  };
  using Four = std::integral_constant<int, kRun>;
  for (int k = 0; k < n; ++k, values += L::kStride) {
    if constexpr (C::kSlots > kRun && C::kSlots <= kRun + 2) {
      using Rest = std::integral_constant<int, C::kSlots - kRun>;
      uint64_t bits = 0;
      unsigned total = 0;
      take(std::integral_constant<int, 0>{}, Four{}, values, bits, total);
      if (total <= 32) [[likely]] {
        take(Four{}, Rest{}, values, bits, total);
        put(bits, total);
      } else {
        put(bits, total);
        bits = 0;
        total = 0;
        take(Four{}, Rest{}, values, bits, total);
        append(bits, total);
      }
    } else {
      Unroll<(C::kSlots + kRun - 1) / kRun>([&](auto R) VOREL_INLINE {
        constexpr int j0 = kRun * R;
        uint64_t bits = 0;
        unsigned total = 0;
        take(std::integral_constant<int, j0>{}, std::integral_constant<int, std::min(kRun, C::kSlots - j0)>{},
             values, bits, total);
        put(bits, total);
      });
    }
  }
  writer = w;
}

// Codes units [0, n) (at most kChunkUnits): `cur` and `up` hold units of
// layout L, and `readEnd` samples of each may be read.
template <class C, bool kAbove, class L>
[[gnu::always_inline]] inline void CodeUnits(BitWriter& writer, const typename C::Sample* cur,
                                             const typename C::Sample* up, int n, int64_t readEnd,
                                             RowPrediction& st) {
  alignas(16) typename C::Sample values[kChunkUnits * L::kStride + 16];
  ChunkResiduals<C, kAbove, L>(cur, up, n, readEnd, st, values);
  AppendUnitCodes<C, L>(writer, values, n);
}

template <class C, class L>
inline void PutRawUnits(BitWriter& writer, const typename C::Sample* cur, int n) {
  BitWriter w = writer;
  for (int k = 0; k < n; ++k, cur += L::kStride) {
    Unroll<C::kSlots>([&](auto J) VOREL_INLINE { w.PutBits(cur[SlotPos<C, L>(J)], C::kBits); });
  }
  writer = w;
}

// Whether a Source's units can be coded where they lie: it then has
// `using Layout` (a GroupLayout over the stored row) and kDirect = true.
template <class Source>
constexpr bool ReadsInPlace() {
  if constexpr (requires { Source::kDirect; }) {
    return Source::kDirect;
  } else {
    return false;
  }
}

template <class C, class Source, bool kInPlace>
struct SourceLayout {
  using type = SlotOrder<C>;
};
template <class C, class Source>
struct SourceLayout<C, Source, true> {
  using type = typename Source::Layout;
};

// Rows of an encode routine. `Source` turns units of a stored row into
// samples in slot order:
//   void Read(const unsigned char* row, int64_t k0, int n, Sample* out) const;
// Reads are random access, so a row read again (for a raw rewrite, or as the
// row above) gives the very samples that were coded. A Source whose units
// are the coding's samples at fixed places is read in place instead.
template <class C, class Source>
struct EncodeRows {
  using Sample = typename C::Sample;
  static constexpr bool kInPlace = ReadsInPlace<Source>();
  using L = typename SourceLayout<C, Source, kInPlace>::type;
  const Source& src;
  int64_t units;
  std::array<int32_t, kMaxChannels> first{};  // first samples of the row coded last
  // A progressive coding from a converting source keeps the samples of the
  // row coded last, so that the next row finds its row above converted
  // already (and a row rewritten raw its own samples). Without the memory
  // for a row the rows are read again instead, to the same samples.
  static constexpr bool kKeepsRow = !kInPlace && C::kProgressive;
  std::unique_ptr<Sample[]> last{};

  static int64_t Bound(int32_t w, int32_t h) { return C::Bound(w, h); }

  static std::array<int32_t, kMaxChannels> FirstOf(const Sample* unit) {
    std::array<int32_t, kMaxChannels> f{};
    for (int c = 0; c < C::kChannels; ++c) {
      f[static_cast<size_t>(c)] = unit[SlotPos<C, L>(UnitFacts<C>::kFirstSlot[static_cast<size_t>(c)])];
    }
    return f;
  }

  // Units k0 .. k0 + n - 1 of a row: where they lie, or read into `buf`.
  const Sample* Units(const unsigned char* row, int64_t k0, int n, Sample* buf) const {
    if constexpr (kInPlace) {
      (void)buf;
      (void)n;
      return reinterpret_cast<const Sample*>(row) + k0 * L::kStride;
    } else {
      src.Read(row, k0, n, buf);
      return buf;
    }
  }

  // The samples that may be read from unit k0 on, in the units Units gives
  // (the rest of the row, or the chunk read) and in the row above.
  int64_t Readable(int64_t k0, int n) const {
    return (kInPlace ? units - k0 : static_cast<int64_t>(n)) * L::kStride;
  }

  // Where the kept row holds unit k0, or null.
  Sample* Kept(int64_t k0) const {
    if constexpr (kKeepsRow) {
      return last ? last.get() + k0 * C::kSlots : nullptr;
    } else {
      (void)k0;
      return nullptr;
    }
  }
  void Keep(int64_t k0, int n, const Sample* cur) {
    if (Sample* at = Kept(k0)) std::memcpy(at, cur, sizeof(Sample) * static_cast<size_t>(n) * C::kSlots);
  }

  void Code(BitWriter& w, const unsigned char* row, const unsigned char* above, int32_t y) {
    Sample curBuf[kInPlace ? 1 : kChunkUnits * C::kSlots];
    if constexpr (kKeepsRow) {
      if (y == 0 && !last) last.reset(new (std::nothrow) Sample[static_cast<size_t>(units) * C::kSlots]);
    }
    if (!C::kProgressive || y == 0) {
      RowPrediction st = RowStartState<C>(C::kRowStartFromAbove && y > 0, first);
      for (int64_t k0 = 0; k0 < units; k0 += kChunkUnits) {
        const int n = static_cast<int>(std::min<int64_t>(kChunkUnits, units - k0));
        const Sample* cur = Units(row, k0, n, curBuf);
        if (k0 == 0) first = FirstOf(cur);
        CodeUnits<C, false, L>(w, cur, nullptr, n, Readable(k0, n), st);
        Keep(k0, n, cur);
      }
      return;
    }
    Sample upBuf[kInPlace ? 1 : kChunkUnits * C::kSlots];
    // At the first unit the left and above-left samples both stand for the
    // first sample of their channel in the row above.
    RowPrediction st;
    st.left = first;
    st.ul = first;
    for (int64_t k0 = 0; k0 < units; k0 += kChunkUnits) {
      const int n = static_cast<int>(std::min<int64_t>(kChunkUnits, units - k0));
      const Sample* cur = Units(row, k0, n, curBuf);
      const Sample* kept = Kept(k0);
      const Sample* up = kept != nullptr ? kept : Units(above, k0, n, upBuf);
      if (k0 == 0) first = FirstOf(cur);
      CodeUnits<C, true, L>(w, cur, up, n, Readable(k0, n), st);
      Keep(k0, n, cur);
    }
  }

  // After Code of the same row.
  void Raw(BitWriter& w, const unsigned char* row, int32_t) {
    Sample curBuf[kInPlace ? 1 : kChunkUnits * C::kSlots];
    for (int64_t k0 = 0; k0 < units; k0 += kChunkUnits) {
      const int n = static_cast<int>(std::min<int64_t>(kChunkUnits, units - k0));
      const Sample* kept = Kept(k0);
      PutRawUnits<C, L>(w, kept != nullptr ? kept : Units(row, k0, n, curBuf), n);
    }
  }

  bool TooLong(int64_t words, int64_t codeBits, int32_t width, RawRule rule) const {
    if (rule == RawRule::kBits) return codeBits > units * UnitFacts<C>::kRawBits;
    return C::TooLong(words, width);
  }
};

}  // namespace vorel
