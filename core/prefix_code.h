// Prefix-code tables built at compile time from code-length lists.
//
// A codebook gives every residual value 0..N-1 a code of 1 to 16 bits. The
// codewords increase with the value, so the lengths alone define the code:
// value 0 has the all-zero word of its length and each next value takes the
// first free word of its own length. A table set holds two codebooks
// (column 0 and column 1) in three tables:
//  - emit: per value and column, the code as the encoders append it, length
//    in bits 16..20 and the codeword right-aligned in bits 0..15;
//  - first level: per 8-bit prefix and column, either (length <= 8, value)
//    or (selector >= 9, smallest value under the prefix);
//  - second level: subtables of 256 entries (total length << 8 | addend),
//    selector s naming subtable s - 9, identical subtables stored once and
//    numbered by first need (column 0 rows 0..255, then column 1).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace vorel {

// One run of a code-length list: values lo..hi share length len.
struct CodeRun {
  int lo;
  int hi;
  int len;
};

template <int N>
using CodeLengths = std::array<uint8_t, N>;

template <int N, size_t R>
constexpr CodeLengths<N> LengthsFromRuns(const CodeRun (&runs)[R]) {
  CodeLengths<N> out{};
  int next = 0;
  for (const CodeRun& r : runs) {
    if (r.lo != next || r.hi < r.lo || r.len < 1 || r.len > 16) throw "code-length runs must cover 0..N-1 in order";
    for (int v = r.lo; v <= r.hi; ++v) out[static_cast<size_t>(v)] = static_cast<uint8_t>(r.len);
    next = r.hi + 1;
  }
  if (next != N) throw "code-length runs must cover 0..N-1";
  return out;
}

// First-level entry: bits 24..31 length (<= 8) or selector (>= 9),
// bits 0..15 value or base.
constexpr uint32_t FirstLength(uint32_t e) { return e >> 24; }
constexpr uint32_t FirstValue(uint32_t e) { return e & 0xFFFFu; }

template <int N, int MaxSub = 40>
struct PrefixCodeSet {
  static constexpr int kValues = N;
  std::array<std::array<uint32_t, 2>, N> emit{};         // [value][column]
  std::array<std::array<uint32_t, 2>, 256> first{};      // [prefix][column]
  std::array<std::array<uint16_t, 256>, MaxSub> second{};  // [selector - 9][next 8 bits]
  int subtables = 0;
  std::array<int, 2> longPrefixes{};  // prefixes needing a second level, per column
};

namespace detail {

// Start pattern (16-bit, left-aligned) of every value; checks alignment and
// completeness.
template <int N>
constexpr std::array<uint32_t, N + 1> CodeStarts(const CodeLengths<N>& len) {
  std::array<uint32_t, N + 1> start{};
  uint32_t s = 0;
  for (int v = 0; v < N; ++v) {
    const uint32_t size = 1u << (16 - len[static_cast<size_t>(v)]);
    if (s % size != 0) throw "code lengths are not aligned";
    start[static_cast<size_t>(v)] = s;
    s += size;
  }
  if (s != 65536u) throw "code lengths are not complete";
  start[N] = s;
  return start;
}

}  // namespace detail

template <int N, int MaxSub = 40>
constexpr PrefixCodeSet<N, MaxSub> BuildPrefixCodeSet(const CodeLengths<N>& col0, const CodeLengths<N>& col1) {
  PrefixCodeSet<N, MaxSub> set{};
  const CodeLengths<N>* cols[2] = {&col0, &col1};
  std::array<uint32_t, N + 1> starts[2] = {detail::CodeStarts<N>(col0), detail::CodeStarts<N>(col1)};

  for (int c = 0; c < 2; ++c) {
    const CodeLengths<N>& len = *cols[c];
    for (int v = 0; v < N; ++v) {
      const uint32_t l = len[static_cast<size_t>(v)];
      set.emit[static_cast<size_t>(v)][static_cast<size_t>(c)] = (l << 16) | (starts[c][static_cast<size_t>(v)] >> (16 - l));
    }
  }

  for (int c = 0; c < 2; ++c) {
    const CodeLengths<N>& len = *cols[c];
    const auto& st = starts[c];
    int owner = 0;
    for (int i = 0; i < 256; ++i) {
      const uint32_t pattern = static_cast<uint32_t>(i) << 8;
      while (st[static_cast<size_t>(owner) + 1] <= pattern) ++owner;
      const int l = len[static_cast<size_t>(owner)];
      if (l <= 8) {
        set.first[static_cast<size_t>(i)][static_cast<size_t>(c)] =
            (static_cast<uint32_t>(l) << 24) | static_cast<uint32_t>(owner);
        continue;
      }
      ++set.longPrefixes[static_cast<size_t>(c)];
      // Candidate subtable for this prefix.
      std::array<uint16_t, 256> cand{};
      int u = owner;
      for (int j = 0; j < 256; ++j) {
        const uint32_t p = pattern | static_cast<uint32_t>(j);
        while (st[static_cast<size_t>(u) + 1] <= p) ++u;
        cand[static_cast<size_t>(j)] =
            static_cast<uint16_t>((len[static_cast<size_t>(u)] << 8) | (u - owner));
      }
      int sel = -1;
      for (int k = 0; k < set.subtables && sel < 0; ++k) {
        bool same = true;
        for (int j = 0; j < 256 && same; ++j) same = set.second[static_cast<size_t>(k)][static_cast<size_t>(j)] == cand[static_cast<size_t>(j)];
        if (same) sel = k;
      }
      if (sel < 0) {
        if (set.subtables >= MaxSub) throw "too many second-level subtables";
        sel = set.subtables++;
        set.second[static_cast<size_t>(sel)] = cand;
      }
      set.first[static_cast<size_t>(i)][static_cast<size_t>(c)] =
          (static_cast<uint32_t>(sel + 9) << 24) | static_cast<uint32_t>(owner);
    }
  }
  return set;
}

// Decodes one code of column c from the next 16 stream bits (left-aligned in
// the low 16 bits of `next16`). Returns the value; sets `length`.
template <class Set>
constexpr uint32_t DecodeCode(const Set& set, int c, uint32_t next16, uint32_t& length) {
  const uint32_t e = set.first[next16 >> 8][static_cast<size_t>(c)];
  const uint32_t l = FirstLength(e);
  if (l <= 8) {
    length = l;
    return FirstValue(e);
  }
  const uint32_t s = set.second[l - 9][next16 & 0xFFu];
  length = s >> 8;
  return FirstValue(e) + (s & 0xFFu);
}

}  // namespace vorel

namespace vorel {

// Several codes at once. A group is the code-table columns of a run of
// consecutive codes (a luma code and a chroma code, say); a multi-code table
// for a group is indexed by the next kMultiBits stream bits. Groups of one
// or two codes have one table, whose entries hold as many whole groups as
// lie within those bits (count 0 when not even one group does). Longer
// groups (a whole pixel) often do not fit the bits whole, so their tables
// have a phase for every code of the group: the phase-p table starts at the
// group's p-th column, an entry holds as many codes as lie within the bits,
// wherever they end in the group, and says the phase the next lookup takes.
// Up to six codes of a 256-value set or four of a 1024-value set, in stream
// order. Decoders take the common short codes a table entry at a time and
// fall back to the two-level tables for the others. An entry:
//   bits 0..5: total length of the codes (so that a shift by the entry
//   itself, which takes its count modulo 64, steps over them),
//   bits 8..10: number of codes,
// and over a 256-value set
//   bits 12..13: the next lookup's phase, as its table's offset
//   (phase << kMultiBits entries, kept in place),
//   bits 16..63: lanes of 8 bits, the codes as a decoder stores them;
// over a 1024-value set, whose four 10-bit codes would have to be spread
// into 16-bit codes on every lookup,
//   bits 16..17: the next lookup's phase, as its table's offset in bytes
//   (phase << 16, kept in place; nothing lies above the count in its byte),
// and a phase's table is its 2^kMultiBits entries followed by as many words
// of codes (64 KB): an entry's codes lie 2^kMultiBits words past it, its
// four codes as 16-bit values in order, as a decoder stores them
// (MultiCodeOf). A lookup reads an entry as it reads a 256-value set's, and
// the codes lie at a fixed distance from it, off the lookups' chain.
inline constexpr int kMultiBits = 12;
inline constexpr uint64_t kMultiPhaseBits = uint64_t{3} << kMultiBits;
static_assert(kMultiBits >= 11 && kMultiBits <= 14, "the phase bits lie between the count and the lanes");

inline constexpr int kMultiLaneBits = 8;
template <int N>
inline constexpr int kMultiMaxCodes = N <= 256 ? 6 : 4;
// Whether a set's multi-code tables keep their codes beside the entries.
template <int N>
inline constexpr bool kMultiCodesBeside = N > 256;
// Where an entry's phase lies, and the words of a phase's table.
template <int N>
inline constexpr int kMultiPhaseShift = kMultiCodesBeside<N> ? 16 : kMultiBits;
template <int N>
inline constexpr size_t kMultiPhaseWords = size_t{kMultiCodesBeside<N> ? 2u : 1u} << kMultiBits;
static_assert(kMultiPhaseWords<1024> * sizeof(uint64_t) == size_t{1} << kMultiPhaseShift<1024>,
              "a phase's table and its codes fill the phase's offset");

struct CodeGroup {
  int size;  // 1..4 codes
  std::array<uint8_t, 4> column;
};

// The number of phases of a group's multi-code table over a set of `values`
// values. A pair of 10-bit codes (a luma and a chroma code) takes more than
// kMultiBits bits on many rows, where a table of whole groups would leave
// the lookup to the two-level tables: those groups take phases too.
constexpr int MultiPhases(int groupSize, int values = 256) {
  return groupSize >= 3 || (groupSize == 2 && values > 256) ? groupSize : 1;
}

constexpr uint32_t MultiCount(uint64_t e) { return static_cast<uint32_t>(e >> 8) & 7u; }
// The offset of the next phase's table over a 256-value set.
constexpr uint32_t MultiPhaseOffset(uint64_t e) { return static_cast<uint32_t>(e & kMultiPhaseBits); }
constexpr uint64_t MultiLanes(uint64_t e) { return e >> 16; }
template <int L>
constexpr uint32_t MultiValue(uint64_t e, int k) {
  return static_cast<uint32_t>(MultiLanes(e) >> (L * k)) & ((1u << L) - 1u);
}

// Where code k (0..3) of a word of codes lies: the word's bytes in memory
// are the four codes as 16-bit values in order.
constexpr int MultiCodeShift(int k) { return 16 * (std::endian::native == std::endian::little ? k : 3 - k); }
constexpr uint32_t MultiCodeOf(uint64_t word, int k) { return static_cast<uint32_t>(word >> MultiCodeShift(k)) & 0xFFFFu; }

template <int N, int kPhases = 1>
using MultiCodeTable = std::array<uint64_t, static_cast<size_t>(kPhases) * kMultiPhaseWords<N>>;

// The table of group g with `kPhases` phases: 1 (whole groups) or g.size.
template <int kPhases, class Set>
constexpr MultiCodeTable<Set::kValues, kPhases> BuildMultiCodeTable(const Set& set, CodeGroup g) {
  constexpr bool kBeside = kMultiCodesBeside<Set::kValues>;
  // The codes gather in lanes of L bits: the entry's own, or 16-bit ones
  // for the codes beside it.
  constexpr int L = kBeside ? 16 : kMultiLaneBits;
  constexpr int kMax = kMultiMaxCodes<Set::kValues>;
  static_assert(L * kMax <= 64);
  constexpr uint32_t kMask = (1u << kMultiBits) - 1u;
  if (g.size < 1 || g.size > 4) throw "a group holds one to four codes";
  if (kPhases != 1 && kPhases != g.size) throw "a table has one phase or one a code of its group";
  MultiCodeTable<Set::kValues, kPhases> t{};
  for (int phase = 0; phase < kPhases; ++phase) {
    for (uint32_t i = 0; i <= kMask; ++i) {
      uint64_t lanes = 0;
      uint32_t used = 0;
      int codes = 0;
      int at = phase;  // column of the next code in the group
      for (;;) {
        // Whole groups (one phase), or single codes.
        const int take = kPhases == 1 ? g.size : 1;
        if (codes + take > kMax) break;
        uint64_t takeLanes = 0;
        uint32_t takeBits = 0;
        bool fits = true;
        for (int k = 0; k < take && fits; ++k) {
          const uint32_t from = used + takeBits;
          const uint32_t rest = (i << from) & kMask;  // remaining bits, left-aligned in kMultiBits
          uint32_t len = 0;
          const int column = g.column[static_cast<size_t>((at + k) % g.size)];
          const uint32_t v = DecodeCode(set, column, rest << (16 - kMultiBits), len);
          if (from + len > static_cast<uint32_t>(kMultiBits)) {
            fits = false;
          } else {
            takeLanes |= static_cast<uint64_t>(v) << (L * (codes + k));
            takeBits += len;
          }
        }
        if (!fits) break;
        lanes |= takeLanes;
        used += takeBits;
        codes += take;
        at = (at + take) % g.size;
      }
      const size_t index = static_cast<size_t>(phase) * kMultiPhaseWords<Set::kValues> + i;
      const uint64_t head = (static_cast<uint64_t>(kPhases == 1 ? 0 : at) << kMultiPhaseShift<Set::kValues>) |
                            (static_cast<uint64_t>(codes) << 8) | used;
      if constexpr (kBeside) {
        uint64_t word = 0;
        for (int k = 0; k < kMax; ++k) word |= ((lanes >> (L * k)) & 0xFFFFu) << MultiCodeShift(k);
        t[index] = head;
        t[index + (size_t{1} << kMultiBits)] = word;
      } else {
        t[index] = (lanes << 16) | head;
      }
    }
  }
  return t;
}

}  // namespace vorel
