/* The exported interface compiles as strict C99 and links. */
#include "core/codec_api.h"

#include <stdio.h>

int main(void) {
  int32_t word = 0;
  uint32_t bit = 0;
  uint32_t buffer[8] = {0};
  unsigned char image[16] = {0};
  CodecStatus s = AaL("c99", 16, 3u, 2, 2, 4, image, &word, &bit, buffer);
  if (s != kVorelOk && s != kVorelMisalignedBaseAddr) {
    printf("AaL gave %d\n", (int)s);
    return 1;
  }
  if (Vf("c99", 4) != 4) return 1;
  printf("c99 interface ok\n");
  return 0;
}
