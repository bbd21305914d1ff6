// The long property tests run at full size in the Release suite and reduced
// under the sanitizers, where every routine runs several times slower: the
// sanitizer build's CTest sets VOREL_TESTS_REDUCED (tests/CMakeLists.txt).
// A reduced walk keeps every case of its tables (every routine, coding,
// layout and width) and takes one in n of a case's placements (phases,
// starts, stride signs), the one taken turning from case to case, so that
// across the walk every placement is still taken.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace vorel::test {

inline bool Reduced() {
  static const bool reduced = std::getenv("VOREL_TESTS_REDUCED") != nullptr;
  return reduced;
}

// Whether placement `i` of a case is taken: always at full size; reduced,
// one in `n`, the one whose index is `turn` modulo n.
inline bool Takes(size_t i, size_t n, size_t turn) { return !Reduced() || i % n == turn % n; }

}  // namespace vorel::test
