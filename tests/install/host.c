/*
 * Sends a small "2vuy" image through a compressor component and back through the matching
 * decompressor, using host requests alone. The image description handle links the two halves:
 * after compression it gives the coded size and the codec type by which the decompressor is looked
 * up, and it is then passed on to that decompressor. Failed requests are gathered in one flag
 * instead of ending the run. The exit status is zero only if no gathered request failed, the
 * decoded bytes equal the source and the host counters add up to zero.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vorel/components.h>

/* A request with its parameter slots. */
#define SEND(instance, selector, ...)                                                       \
  VorelHostCall(instance, selector, sizeof((uintptr_t[]){__VA_ARGS__}) / sizeof(uintptr_t), \
                (uintptr_t[]){__VA_ARGS__})
/* SEND builds an array of uintptr_t, and C does not convert a pointer to an integer there without
   a cast; plain integers need none. */
#define P(x) ((uintptr_t)(x))

/* Returns the first component that matches both type and codec type, or NULL when none does. */
static const VorelComponent* Find(uint32_t type, uint32_t codecType) {
  for (size_t i = 0; i < VOREL_COMPONENT_COUNT; ++i) {
    const VorelComponent* c = VorelComponentAt(i);
    if (c->type == type && c->subtype == codecType) return c;
  }
  return NULL;
}

int main(void) {
  enum { W = 64, H = 2, ROW = 2 * W };                   /* "2vuy": Cb Y'0 Cr Y'1, 2 bytes a pixel */
  static uint8_t image[H * ROW], back[H * ROW];
  /* Even bytes (chroma) are a constant 128; odd bytes (luma) run from 17 to 215, then start over:
     i = 199 gives 215, i = 201 gives 17. */
  for (int i = 0; i < H * ROW; ++i) image[i] = (uint8_t)(i % 2 ? 16 + i % 200 : 128);
  const uint32_t tul3 = VOREL_FOURCC('T', 'u', 'l', '3');
  int failed = 0;

  /* Code the frame through the "Tul3" compressor. */
  VorelInstance co = NULL, de = NULL;
  failed |= VorelHostOpen(Find(VOREL_FOURCC('i', 'm', 'c', 'o'), tul3), &co) != 0;
  VorelRect rect = {0, 0, H, W};
  int32_t size = 0;
  /* The answer comes back through the last parameter and sizes the coded buffer allocated next. */
  failed |= SEND(co, VOREL_COMPRESSOR_GET_MAX_COMPRESSION_SIZE, 0, P(&rect), 24, 0, P(&size)) != 0;
  uint8_t* data = malloc((size_t)size);
  VorelHandle description = VorelHostNewImageDescription(tul3, W, H);
  VorelCodecCapabilities capabilities = {0};
  VorelCompressParams cp = {0};
  cp.imageDescription = description;
  cp.capabilities = &capabilities;
  cp.srcPixMap.baseAddr = image;
  cp.srcPixMap.rowBytes = ROW;
  cp.srcPixMap.pixelFormat = VOREL_FOURCC('2', 'v', 'u', 'y');
  failed |= SEND(co, VOREL_COMPRESSOR_PRE_COMPRESS, P(&cp)) != 0;
  /* Only the label changes here, not the image bytes, so the round trip relies on the compressor
     asking for "2vuy". */
  cp.srcPixMap.pixelFormat = cp.wantedSourcePixelType; /* "2vuy" */
  cp.data = data;
  cp.conditionFlags = 5; /* first band of the first frame */
  failed |= SEND(co, VOREL_COMPRESSOR_BAND_COMPRESS, P(&cp)) != 0;
  VorelImageDescription d;
  /* The handle is a pointer to a pointer, so one dereference reaches the record; it is copied
     after the band is coded because the coded size is read from it. */
  memcpy(&d, *description, sizeof d);
  printf("coded %d bytes as \"%c%c%c%c\"\n", (int)d.dataSize, (char)(d.cType >> 24), (char)(d.cType >> 16),
         (char)(d.cType >> 8), (char)d.cType);

  /* Decode it through the decompressor of the description's codec type. */
  failed |= VorelHostOpen(Find(VOREL_FOURCC('i', 'm', 'd', 'c'), d.cType), &de) != 0;
  /* Initialize fills this in, and its decompressRecordSize is needed below to allocate the record
     the band requests use. */
  VorelDecompressCapabilities declared = {0};
  failed |= SEND(de, VOREL_DECOMPRESSOR_INITIALIZE, P(&declared)) != 0;
  VorelDecompressParams dp = {0};
  dp.imageDescription = description;
  dp.capabilities = &capabilities;
  failed |= SEND(de, VOREL_DECOMPRESSOR_PREFLIGHT, P(&dp)) != 0;
  dp.conditionFlags = 1;
  dp.dstPixMap.pixelFormat = VOREL_FOURCC('2', 'v', 'u', 'y');
  VorelSubCodecDecompressRecord frame = {0};
  frame.baseAddr = back;
  frame.rowBytes = ROW;
  frame.codecData = (const char*)data;
  frame.userDecompressRecord = malloc((size_t)declared.decompressRecordSize); /* 16-byte aligned */
  failed |= SEND(de, VOREL_DECOMPRESSOR_BEGIN_BAND, P(&dp), P(&frame), 0) != 0;
  failed |= SEND(de, VOREL_DECOMPRESSOR_DRAW_BAND, P(&frame)) != 0;
  failed |= SEND(de, VOREL_DECOMPRESSOR_END_BAND, P(&frame), 0, 0) != 0;

  /* Both instances and the handle are released before the counters are read, or they would be
     counted as left alive. */
  VorelHostClose(de);
  VorelHostClose(co);
  VorelHostDisposeHandle(description);
  free(frame.userDecompressRecord);
  free(data);
  const VorelHostCounters c = VorelHostGetCounters();
  const long long alive = c.allocations + c.handles + c.registryObjects + c.instances + c.resourceFiles + c.dialogs;
  const int same = memcmp(image, back, sizeof image) == 0;
  printf("decoded: %s; %lld left alive\n", same ? "same image" : "differs", alive);
  return failed || !same || alive != 0;
}
