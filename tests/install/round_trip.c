/*
 * Encodes a 64x2 "2vuy" image and decodes it again through the library's general entry points,
 * requiring the same pixels and the same end cursor from both directions.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vorel/codec_api.h>

int main(void) {
  enum { W = 64, H = 2, ROW = 2 * W };                   /* "2vuy": Cb Y'0 Cr Y'1, 2 bytes a pixel */
  const PixelFormat fmt = 0x32767579u;                   /* '2','v','u','y' read big-endian */
  static uint8_t image[H * ROW], back[H * ROW];
  for (int i = 0; i < H * ROW; ++i) image[i] = (uint8_t)(i % 2 ? 16 + i % 200 : 128);
  const uint64_t size = 20 + (uint64_t)VorelYCbCrA8bv4224CodingBufferSize(1, W, H); /* header + "BYRy" bound */
  uint8_t* coded = size <= SIZE_MAX ? malloc((size_t)size) : NULL;                 /* the sum in 64 bits */
  if (coded == NULL) return 1;
  int32_t wordPos = 0;
  uint32_t bitPos = 0;
  CodecStatus s = VorelAnyEncode(fmt, VOREL_CODING_INTERLACED, W, H, ROW, image, &wordPos, &bitPos, coded);
  /* Rounds the end cursor up to whole bytes, then takes off 20: word 30, bit 5 is 965 bits, so 121
     bytes and a length of 101. */
  const int64_t length = ((int64_t)wordPos * 32 + bitPos + 7) / 8 - 20;           /* the header's rule */
  printf("encode %d: %lld bytes\n", (int)s, (long long)length);
  /* The decoder starts at word 0, bit 0, where the encoder started. */
  int32_t readWord = 0;
  uint32_t readBit = 0;
  s = VorelAnyDecode(fmt, W, H, ROW, back, 0, &readWord, &readBit, coded, 0, NULL);
  printf("decode %d: %s\n", (int)s, memcmp(image, back, sizeof image) == 0 ? "same image" : "differs");
  free(coded);
  return s == 0 && readWord == wordPos && readBit == bitPos && memcmp(image, back, sizeof image) == 0 ? 0 : 1;
}
