// A code of a prefix-code set as the tests read it: (length << 24) | the
// codeword left-aligned in the low 16 bits. The library keeps only the form
// its encoders append (emit: length in bits 16..20, codeword right-aligned),
// so the word is formed from that.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorel::test {

template <class Set>
constexpr uint32_t CodeWord(const Set& set, size_t value, size_t column) {
  const uint32_t e = set.emit[value][column];
  const uint32_t length = (e >> 16) & 31u;
  return (length << 24) | ((e & 0xFFFFu) << (16 - length));
}

}  // namespace vorel::test
