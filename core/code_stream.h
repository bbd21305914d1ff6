// Prefix codes on the coded stream: one reader and one writer for any code
// set, and the entropy stage of every decoder, which turns a run of codes
// into their values before the predictions rebuild samples from them.
//
// A coded unit is a fixed sequence of codes, each from one column of the
// coding's code set; it is made of equal groups (a luma and a chroma code, a
// whole R'G'B' pixel, ...). Runs of groups are decoded with the group's
// multi-code table, which yields up to six codes a lookup (four from a
// 1024-value set), and with the two-level tables where a group does not fit
// the lookup.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/bitio.h"
#include "core/prefix_code.h"

namespace vorel {

// The code of `value` as an encoder appends it: the codeword right-aligned
// in the low bits, its length in `length`.
template <class Set>
[[gnu::always_inline]] inline uint32_t PrefixCodeOf(const Set& set, int column, uint32_t value, unsigned& length) {
  const uint32_t e = set.emit[value & static_cast<uint32_t>(Set::kValues - 1)][static_cast<size_t>(column)];
  length = e >> 16;
  return e & 0xFFFFu;
}

// Decodes one code of `column`; at least 16 bits must be available.
template <class Set>
[[gnu::always_inline]] inline uint32_t TakePrefixCode(const Set& set, int column, BitReader& rd) {
  uint32_t len = 0;
  const uint32_t v = DecodeCode(set, column, static_cast<uint32_t>(rd.Peek(16)), len);
  rd.Skip(len);
  return v;
}

// Lookups a refill. A refill leaves at least 56 bits in the window and a
// lookup takes at most kMultiBits of them, so at least 56 - 3 x 12 = 20
// are left at the next refill: a round's first lookup is indexed by the
// window as it was before the refill (whose top bits the refill leaves as
// they are), and the refill, which waits on the last round's lengths,
// runs beside that lookup instead of ahead of it on the lookups' chain
// (3-9% on the 8-bit decoders of photographs, the only ones then, against
// four lookups a refill ahead of them).
inline constexpr int kRoundLookups = 3;
static_assert(56 - kRoundLookups * kMultiBits >= kMultiBits);

// Codes a decode may store past the codes asked for.
inline constexpr int kCodeSlack = 8;

// A group's codes and its multi-code table (MultiPhases(kSize, values) tables of
// 2^kMultiBits entries, one after the other).
template <class Set, int kSize, std::array<uint8_t, 4> kColumns>
struct GroupCodes {
  static constexpr int kGroupSize = kSize;
  static constexpr int kPhases = MultiPhases(kSize, Set::kValues);
  static constexpr bool kBeside = kMultiCodesBeside<Set::kValues>;
  static constexpr int kPhaseShift = kMultiPhaseShift<Set::kValues>;
  const Set& set;
  const uint64_t* multi;

  // The rest of a group, from the phase whose table offset is `phase`, with
  // the two-level tables; returns the number of codes taken. The next
  // lookup is at phase 0.
  template <class Code>
  [[gnu::always_inline]] inline int SlowGroup(BitReader& rd, Code* out, uint32_t phase) const {
    const int from = static_cast<int>(phase >> kPhaseShift);
    for (int k = from; k < kSize; ++k) {
      if (rd.Available() < 16) rd.Refill();
      out[k - from] = static_cast<Code>(TakePrefixCode(set, kColumns[static_cast<size_t>(k)], rd));
    }
    return kSize - from;
  }

  static constexpr int kMax = kMultiMaxCodes<Set::kValues>;

  // The codes of an entry of a 1024-value set's table, kCodesAt words past
  // it.
  static constexpr size_t kCodesAt = size_t{1} << kMultiBits;

  // Stores the codes of the entry at `at` as one 8-byte store: the 8-bit
  // lanes of a 256-value set's entry e, or the four 16-bit codes beside a
  // 1024-value set's (the codes past its count are garbage, overwritten by
  // the codes that follow).
  template <class Code>
  [[gnu::always_inline]] static inline void StoreLanes(uint64_t e, const uint64_t* at, Code* out) {
    if constexpr (kBeside) {
      static_assert(sizeof(Code) == 2 && kMax == 4);
      std::memcpy(out, at + kCodesAt, 8);
    } else if constexpr (sizeof(Code) == 1) {
      (void)at;
      const uint64_t lanes = MultiLanes(e);
      std::memcpy(out, &lanes, 8);
    } else {
      (void)at;
      for (int k = 0; k < kMax; ++k) out[k] = static_cast<Code>(MultiValue<kMultiLaneBits>(e, k));
    }
  }

  // The table of a phase. Its address is formed from the entry beside the
  // window's shift, so that the next lookup's index is the window's top bits
  // alone: the compiler would otherwise or the phase into the index, one
  // more step on the lookups' chain. (A 1024-value set's phase is its
  // table's offset in bytes.)
  [[gnu::always_inline]] inline const uint64_t* TableAt(uint32_t phase) const {
    if constexpr (kPhases == 1) {
      return multi;
    } else {
      const uint64_t* t;
      if constexpr (kBeside) {
        t = reinterpret_cast<const uint64_t*>(reinterpret_cast<const unsigned char*>(multi) + phase);
      } else {
        t = multi + phase;
      }
#if defined(__GNUC__)
      asm("" : "+r"(t));
#endif
      return t;
    }
  }
  [[gnu::always_inline]] static inline uint64_t Lookup(const BitReader& rd, const uint64_t* table) {
    return table[rd.Peek(kMultiBits)];
  }
  // The count of entry e, taken as a byte of the entry's register rather than
  // by a shift: shifts compete with the window's own for the processor's
  // shift ports, and the lookups' chain feels it (5-11% on the 8-bit 4:2:2
  // decoders without alpha, 2-5% on the other 8-bit ones, the only ones
  // then). Nothing lies above the count in its byte in a one-phase table or
  // over a 1024-value set; the others' entries have the phase there, cut away
  // after. (Loading that byte again from the table measured slower.)
  [[gnu::always_inline]] static inline uint64_t CountOf(uint64_t e) {
    if constexpr (kPhases == 1) {
      return (e >> 8) & 0xFFu;
    } else {
#if defined(__x86_64__) && defined(__GNUC__)
      // The byte as a byte register, then the count's bits of it (the
      // compiler would fold a plain byte read back into the shift).
      if constexpr (kBeside) {
        // (Written as the 32-bit register, which clears the rest.)
        uint64_t b;
        asm("movzbl %h1, %k0" : "=Q"(b) : "Q"(e));
        return b;
      } else {
        uint32_t b;
        asm("movzbl %h1, %0" : "=Q"(b) : "Q"(e));
        return b & 7u;
      }
#else
      return MultiCount(e);
#endif
    }
  }
  // The phase after entry e.
  [[gnu::always_inline]] static inline uint32_t NextPhase(uint64_t e) {
    if constexpr (kBeside) {
      return kPhases == 1 ? 0u : static_cast<uint32_t>(e & (uint64_t{3} << kPhaseShift));
    } else {
      return kPhases == 1 ? 0u : MultiPhaseOffset(e);
    }
  }

  // Decodes `codes` codes (a whole number of groups) into `out`, which has
  // room for kCodeSlack codes past them. The reader is worked on as a local,
  // so its state stays in registers.
  template <class Code>
  [[gnu::noinline]] void Decode(BitReader& reader, Code* out, int64_t codes) const {
    DecodeBeside(reader, out, codes, 0, [](int) {});
  }

  // Decodes `codes` codes as Decode does, and runs side(0) .. side(sides - 1)
  // beside it: kPerRound calls (1 to 6, spread over the round's lookups)
  // every `every` rounds while as many are left, then one a lookup, the rest
  // after the last lookup. Every lookup yields at least one code. A run
  // starts and ends at phase 0.
  template <int kPerRound = kRoundLookups, class Code, class Side>
  [[gnu::always_inline]] inline void DecodeBeside(BitReader& reader, Code* out, int64_t codes, int sides, Side&& side,
                                                  int every = 1) const {
    BitReader rd = reader;
    Code* const end = out + codes;
    int i = 0;
    uint32_t phase = 0;
    const uint64_t* table = multi;
    static_assert(kPerRound >= 1 && kPerRound <= 2 * kRoundLookups);
    // A round of lookups. `used` sums their entries: the low byte, the
    // lengths. kSides: kPerRound, 0 for one call a lookup while any is
    // left, or -1 for none.
    const auto round = [&](auto sidesPerRound) __attribute__((always_inline)) {
      constexpr int kSides = decltype(sidesPerRound)::value;
      const uint64_t first = rd.Peek(kMultiBits);
      rd.Refill();
      uint64_t used = 0;
#pragma GCC unroll 3
      for (int u = 0; u < kRoundLookups; ++u) {
        // Where the entry lies is kept for the codes beside it alone (the
        // 8-bit decoders' registers are allotted otherwise, at a cost).
        const uint64_t* at = nullptr;
        uint64_t e;
        if constexpr (kBeside) {
          at = table + (u == 0 ? first : rd.Peek(kMultiBits));
          e = *at;
        } else {
          e = u == 0 ? table[first] : Lookup(rd, table);
        }
        const uint64_t n = CountOf(e);
        if (n == 0) [[unlikely]] {
          rd.Drop(used);
          used = 0;
          out += SlowGroup(rd, out, phase);
          phase = 0;
          table = multi;
          // Room for the round's other lookups and the next round's first.
          if (rd.Available() < kMultiBits * kRoundLookups) rd.Refill();
        } else {
          StoreLanes(e, at, out);
          out += n;
          rd.ShiftBy(e);
          used += e;
          phase = NextPhase(e);
          table = TableAt(phase);
        }
        if constexpr (kSides > 0) {
          for (int c = u * kSides / kRoundLookups; c < (u + 1) * kSides / kRoundLookups; ++c) side(i++);
        } else if constexpr (kSides == 0) {
          if (i < sides) side(i++);
        }
      }
      rd.Drop(used);
    };
    // The first round's first lookup needs its bits in the window.
    if (rd.Available() < kMultiBits) rd.Refill();
    int wait = 0;
    while (end - out >= kRoundLookups * kMax) {
      if (sides - i >= kPerRound) {
        if (wait > 0) {
          --wait;
          round(std::integral_constant<int, -1>{});
        } else {
          wait = every - 1;
          round(std::integral_constant<int, kPerRound>{});
        }
      } else {
        round(std::integral_constant<int, 0>{});
      }
    }
    // The last codes: an entry that would run past them is not taken (the
    // run ends on a group's end, so the rest of a group always fits).
    while (out < end) {
      rd.Refill();
      const uint64_t* at = nullptr;
      uint64_t e;
      if constexpr (kBeside) {
        at = table + rd.Peek(kMultiBits);
        e = *at;
      } else {
        e = Lookup(rd, table);
      }
      const uint32_t n = MultiCount(e);
      if (n != 0 && n <= static_cast<uint64_t>(end - out)) {
        StoreLanes(e, at, out);
        out += n;
        rd.SkipBy(e);
        phase = NextPhase(e);
        table = TableAt(phase);
      } else {
        out += SlowGroup(rd, out, phase);
        phase = 0;
        table = multi;
      }
      if (i < sides) side(i++);
    }
    for (; i < sides; ++i) side(i);
    reader = rd;
  }
};

}  // namespace vorel
