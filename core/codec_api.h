/*
 * vorel: lossless intra-frame video codec.
 *
 * Exported C interface. Plain C99; usable from C++ (the declarations have C
 * linkage). Installed as <vorel/codec_api.h>.
 *
 * Conventions shared by every function here:
 *  - A CodecStatus is 0 on success and non-zero on failure (see VorelStatus).
 *  - Images are caller-owned: `height` rows of |rowBytes| bytes from `baseAddr`
 *    (the lowest address). A negative rowBytes stores the rows bottom-up.
 *  - The coded stream is an array of big-endian 32-bit words addressed by the
 *    cursor (wordPos, bitPos); entry points advance the cursor in place.
 *  - Nothing allocates, logs or keeps state between calls.
 */
#ifndef VOREL_CODEC_API_H
#define VOREL_CODEC_API_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define VOREL_API
#elif defined(VOREL_BUILDING_LIBRARY)
#define VOREL_API __attribute__((visibility("default")))
#else
#define VOREL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Shared types                                                             */
/* ------------------------------------------------------------------------ */

/* Result of every codec entry point, coding routine and comparison. */
typedef int32_t CodecStatus;

/* Values of CodecStatus. */
enum VorelStatus {
  kVorelOk = 0,
  kVorelCodedBoundExceeded = 1,   /* encoder output would pass the coded-size bound */
  kVorelDestinationRow = 2,       /* a destination row would leave the image */
  kVorelRowBufferOverflow = 3,    /* the row buffer would overflow */
  kVorelReadBoundExceeded = 4,    /* decoding would read past the coded-size bound */
  kVorelSourceRow = 5,            /* a source row would leave the image */
  kVorelImagesDiffer = 6,         /* comparison: the two images differ */
  kVorelUnsupported = 7,          /* unsupported format/coding, bad header, no SSE */
  kVorelBadWidth = 8,
  kVorelBadHeight = 9,
  kVorelBadRowBytes = 10,
  kVorelNullBaseAddr = 11,
  kVorelNullWordPos = 12,
  kVorelNullBitPos = 13,
  kVorelNullCodedBuffer = 14,
  kVorelNullRowBuffer = 15,
  kVorelMisalignedBaseAddr = 16,
  kVorelMisalignedRowBytes = 17,
  kVorelMisalignedWordPos = 18,
  kVorelMisalignedBitPos = 19,
  kVorelMisalignedCodedBuffer = 20
};

/* A pixel format: a four-character code read big-endian ("2vuy" is
 * 0x32767579), or one of the numbers 16, 24 and 32. */
typedef uint32_t PixelFormat;

/* A coding format as a 32-bit value: the little-endian reading of its four
 * stored bytes (" RGB" is 0x42475220). */
typedef uint32_t CodingFormat;

/* CodingFlags bits. */
#define VOREL_CODING_KEEP_ALPHA 0x1u
#define VOREL_CODING_INTERLACED 0x2u

/* DecodeFlags bits. */
#define VOREL_DECODE_VECTOR_ALLOWED 0x1u
#define VOREL_DECODE_SSE_AVAILABLE 0x2u
#define VOREL_DECODE_HOST_FLAG 0x4u

/* ------------------------------------------------------------------------ */
/* Argument checks and status hook                                          */
/* ------------------------------------------------------------------------ */

VOREL_API CodecStatus AaL(const char* routineName, int32_t bitsPerPixel, uint32_t alignMask,
                          int32_t width, int32_t height, int32_t rowBytes, const void* baseAddr,
                          const int32_t* wordPos, const uint32_t* bitPos, const void* codedBuffer);
VOREL_API CodecStatus Z2(const char* routineName, int32_t bitsPerPixel, uint32_t alignMask,
                         int32_t width, int32_t height, int32_t rowBytes, const void* baseAddr,
                         const int32_t* wordPos, const uint32_t* bitPos, const void* codedBuffer,
                         const void* rowBuffer);
VOREL_API CodecStatus Ix(const char* routineName, int32_t bitsPerPixel, uint32_t alignMask,
                         int32_t width, int32_t height, int32_t rowBytes, const void* baseAddr,
                         const int32_t* wordPos, const uint32_t* bitPos, const void* codedBuffer);
VOREL_API CodecStatus Zc(const char* routineName, int32_t bitsPerPixel, uint32_t alignMask,
                         int32_t width, int32_t height, int32_t rowBytes, const void* baseAddr,
                         const int32_t* wordPos, const uint32_t* bitPos, const void* codedBuffer,
                         const void* rowBuffer);
VOREL_API CodecStatus Vf(const char* routineName, CodecStatus code);

/* ------------------------------------------------------------------------ */
/* Coding formats                                                           */
/* ------------------------------------------------------------------------ */

/* Coding format chosen for a pixel format and CodingFlags; 0 when none. */
VOREL_API CodingFormat Lf(PixelFormat pixelFormat, uint32_t codingFlags);
/* Canonical coding format for an alias; any other value unchanged. */
VOREL_API CodingFormat JU(CodingFormat codingFormat);
/* Codec type ("Tul1".."Tul7", read big-endian) of a canonical coding; else 0. */
VOREL_API uint32_t sf4(CodingFormat codingFormat);

/* Fixed notice text: 94 characters and a terminating zero. */
VOREL_API const char* NoticeText(void);

/* ------------------------------------------------------------------------ */
/* Pixel-format catalogue                                                   */
/* ------------------------------------------------------------------------ */

/* @@PIXEL_FORMAT_CATALOGUE@@ */

/* ------------------------------------------------------------------------ */
/* Image comparison                                                         */
/* ------------------------------------------------------------------------ */

/* @@IMAGE_COMPARISON@@ */

/* ------------------------------------------------------------------------ */
/* Universal entry points                                                   */
/* ------------------------------------------------------------------------ */

/* @@UNIVERSAL_ENTRY_POINTS@@ */

/* ------------------------------------------------------------------------ */
/* 8-bit Y'CbCr 4:2:2 family (YCbCrA8bv4224, codec type "Tul3")             */
/* ------------------------------------------------------------------------ */

/* @@FAMILY_YCBCRA8BV4224@@ */

/* ------------------------------------------------------------------------ */
/* Signed-chroma 8-bit Y'CbCr 4:2:2 family (YCbCr8bw422, codec type "Tul4") */
/* ------------------------------------------------------------------------ */

/* @@FAMILY_YCBCR8BW422@@ */

#ifdef __cplusplus
}
#endif

#endif /* VOREL_CODEC_API_H */
