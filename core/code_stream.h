// Prefix codes on the coded stream: one reader and one writer for any code
// set, and the entropy stage of every decoder, which turns a run of codes
// into their values before the predictions rebuild samples from them.
//
// A coded unit is a fixed sequence of codes, each from one column of the
// coding's code set; it is made of equal groups (a luma and a chroma code, a
// whole R'G'B' pixel, ...). Runs of groups are decoded with the group's
// multi-code table, which yields up to four codes a lookup, and with the
// two-level tables where a group does not fit the lookup.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "core/bitio.h"
#include "tables/prefix_code.h"

namespace vorel {

// Encodes `value` (taken modulo the set's size) with column `column`.
template <class Set>
[[gnu::always_inline]] inline void PutPrefixCode(const Set& set, BitWriter& w, int column, uint32_t value) {
  w.PutCode(set.encode[value & static_cast<uint32_t>(Set::kValues - 1)][static_cast<size_t>(column)]);
}

// Decodes one code of `column`; at least 16 bits must be available.
template <class Set>
[[gnu::always_inline]] inline uint32_t TakePrefixCode(const Set& set, int column, BitReader& rd) {
  uint32_t len = 0;
  const uint32_t v = DecodeCode(set, column, static_cast<uint32_t>(rd.Peek(16)), len);
  rd.Skip(len);
  return v;
}

// A group's codes and its multi-code table.
template <class Set, int kSize, std::array<uint8_t, 4> kColumns>
struct GroupCodes {
  static constexpr int kGroupSize = kSize;
  static constexpr int kLane = kLaneBits<Set::kValues>;
  const Set& set;
  const MultiCodeTable<Set::kValues>& multi;

  template <class Code>
  [[gnu::always_inline]] inline void SlowGroup(BitReader& rd, Code* out) const {
    for (int k = 0; k < kSize; ++k) {
      if (rd.Available() < 16) rd.Refill();
      out[k] = static_cast<Code>(TakePrefixCode(set, kColumns[static_cast<size_t>(k)], rd));
    }
  }

  // Stores the four lanes of an entry (the codes past its count are garbage,
  // overwritten by the codes that follow).
  template <class Code>
  [[gnu::always_inline]] static inline void StoreLanes(uint64_t e, Code* out) {
    if constexpr (sizeof(Code) == 1 && kLane == 8) {
      const uint32_t four = static_cast<uint32_t>(e);
      std::memcpy(out, &four, 4);
    } else {
      for (int k = 0; k < kMultiMaxCodes; ++k) out[k] = static_cast<Code>(MultiValue<kLane>(e, k));
    }
  }

  // Decodes `codes` codes (a whole number of groups) into `out`, which has
  // room for three more. The reader is worked on as a local.
  template <class Code>
  inline void Decode(BitReader& reader, Code* out, int64_t codes) const {
    BitReader rd = reader;
    Code* const end = out + codes;
    // Four lookups of at most kMultiBits bits fit one refill.
    static_assert(4 * kMultiBits <= 56);
    while (end - out >= kMultiMaxCodes * 4) {
      rd.Refill();
      for (int i = 0; i < 4; ++i) {
        const uint64_t e = multi[rd.Peek(kMultiBits)];
        const uint32_t n = MultiCount(e);
        if (n == 0) [[unlikely]] {
          SlowGroup(rd, out);
          out += kSize;
          if (rd.Available() < kMultiBits * 3) rd.Refill();
          continue;
        }
        StoreLanes(e, out);
        out += n;
        rd.Skip(MultiLength(e));
      }
    }
    while (end - out >= kMultiMaxCodes) {
      rd.Refill();
      const uint64_t e = multi[rd.Peek(kMultiBits)];
      const uint32_t n = MultiCount(e);
      if (n == 0) {
        SlowGroup(rd, out);
        out += kSize;
      } else {
        StoreLanes(e, out);
        out += n;
        rd.Skip(MultiLength(e));
      }
    }
    while (out < end) {
      SlowGroup(rd, out);
      out += kSize;
    }
    reader = rd;
  }
};

}  // namespace vorel
