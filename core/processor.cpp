// Processor queries: whether vector code may run.
#include <cpuid.h>

#include "core/codec_api.h"
#include "core/processor.h"

extern "C" {

// Every processor the codec runs on has MMX.
int IsMMXAvailable(void) { return 1; }

int IsSSEAvailable(void) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(1, a, b, c, d);
  const uint32_t standardEdx = d;
  __cpuid(0x80000000u, a, b, c, d);
  const uint32_t highestExtended = a;
  uint32_t extendedEdx = 0;
  if (highestExtended >= 0x80000001u) {
    __cpuid(0x80000001u, a, b, c, d);
    extendedEdx = d;
  }
  return vorel::SseAnswer(standardEdx, highestExtended, extendedEdx);
}

}  // extern "C"
