// The answer of IsSSEAvailable from the processor's feature words, apart from
// the CPUID instruction so that every processor's answer can be tested.
#pragma once

#include <cstdint>

namespace vorel {

// standardEdx: EDX of function 1. highestExtended: EAX of function
// 0x80000000. extendedEdx: EDX of function 0x80000001, read only when the
// highest extended function reaches it.
constexpr int SseAnswer(uint32_t standardEdx, uint32_t highestExtended, uint32_t extendedEdx) {
  const uint32_t extended = highestExtended >= 0x80000001u ? extendedEdx : 0u;
  // SSE, or on AMD processors the MMX extensions; SSE2 alone does not count.
  return ((standardEdx & 0x02000000u) != 0 || (extended & 0x00400000u) != 0) ? 1 : 0;
}

}  // namespace vorel
