// Internal forms of the argument checks used by the coding routines.
#pragma once

#include <cstdint>

#include "core/codec_api.h"

namespace vorel {

// The exported checks' tests, plus one more right after the row-stride test: a stored
// row of the routine's pixel format (storedRowBytes) must fit in |rowBytes|.
// AaL itself passes 0 there.
CodecStatus CheckArguments(int32_t bitsPerPixel, uint32_t alignMask, int32_t width, int32_t height,
                           int32_t rowBytes, const void* baseAddr, const int32_t* wordPos,
                           const uint32_t* bitPos, const void* codedBuffer, int64_t storedRowBytes);

// Z2's rule: a missing row buffer outranks success and the alignment warnings.
CodecStatus WithRowBuffer(CodecStatus r, const void* rowBuffer);

// Ix's and Zc's rule: a stride that is not a multiple of 16 gives 17 after success.
CodecStatus WithStride16(CodecStatus r, int32_t rowBytes);

// Which check a routine runs.
enum class CheckKind { kPlain, kRowBuffer, kRowBufferStride16 };

inline CodecStatus RunCheck(CheckKind kind, int32_t bitsPerPixel, uint32_t alignMask, int32_t width,
                            int32_t height, int32_t rowBytes, const void* baseAddr,
                            const int32_t* wordPos, const uint32_t* bitPos, const void* codedBuffer,
                            const void* rowBuffer, int64_t storedRowBytes) {
  CodecStatus r = CheckArguments(bitsPerPixel, alignMask, width, height, rowBytes, baseAddr, wordPos,
                                 bitPos, codedBuffer, storedRowBytes);
  if (kind == CheckKind::kPlain) return r;
  r = WithRowBuffer(r, rowBuffer);
  if (kind == CheckKind::kRowBuffer) return r;
  return WithStride16(r, rowBytes);
}

}  // namespace vorel
