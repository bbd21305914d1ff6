// Argument checks shared by every coding routine, and the status hook.
#include "core/codec_api.h"
#include "core/checks.h"

#include <cstdint>

namespace vorel {

// The tests run in a fixed order and the first one that fails decides the status, so moving a line
// changes what a caller sees when several arguments are wrong. Pointers are only compared and
// masked here, not read through.
CodecStatus CheckArguments(int32_t bitsPerPixel, uint32_t alignMask, int32_t width, int32_t height,
                           int32_t rowBytes, const void* baseAddr, const int32_t* wordPos,
                           const uint32_t* bitPos, const void* codedBuffer, int64_t storedRowBytes) {
  if (width <= 0) return kVorelBadWidth;
  if (height <= 0) return kVorelBadHeight;
  // Widened before the negation, because negating INT32_MIN in 32 bits would overflow. A negative
  // stride is judged by its magnitude.
  const int64_t stride = rowBytes < 0 ? -static_cast<int64_t>(rowBytes) : rowBytes;
  const int64_t strideBits = stride * 8;
  const int64_t usedBits = static_cast<int64_t>(width) * bitsPerPixel;
  // Products that leave the 32-bit range are refused rather than wrapped.
  if (strideBits > INT32_MAX || usedBits > INT32_MAX || usedBits < INT32_MIN) return kVorelBadRowBytes;
  // Compared in bits, so a row may end inside a byte: 5 pixels of 12 bits take 60 bits, which a
  // stride of 8 bytes (64 bits) holds and one of 7 (56 bits) does not.
  if (strideBits < usedBits) return kVorelBadRowBytes;
  if (storedRowBytes > stride) return kVorelBadRowBytes;
  if (baseAddr == nullptr) return kVorelNullBaseAddr;
  if (wordPos == nullptr) return kVorelNullWordPos;
  if (bitPos == nullptr) return kVorelNullBitPos;
  if (codedBuffer == nullptr) return kVorelNullCodedBuffer;
  // The mask is the alignment less one: 15 asks for a multiple of 16, and 0 turns this test and
  // the stride's off.
  if ((reinterpret_cast<uintptr_t>(baseAddr) & alignMask) != 0) return kVorelMisalignedBaseAddr;
  // With the base and the stride both aligned, every row starts aligned.
  if ((static_cast<uint64_t>(stride) & alignMask) != 0) return kVorelMisalignedRowBytes;
  if ((reinterpret_cast<uintptr_t>(wordPos) & 3u) != 0) return kVorelMisalignedWordPos;
  if ((reinterpret_cast<uintptr_t>(bitPos) & 3u) != 0) return kVorelMisalignedBitPos;
  if ((reinterpret_cast<uintptr_t>(codedBuffer) & 3u) != 0) return kVorelMisalignedCodedBuffer;
  return kVorelOk;
}

CodecStatus WithRowBuffer(CodecStatus r, const void* rowBuffer) {
  // The rank goes by number: a status from 1 to 15 is kept, and any other gives way to the null
  // row buffer.
  if (r >= 1 && r <= 15) return r;
  return rowBuffer == nullptr ? kVorelNullRowBuffer : r;
}

// Matters where the routine's own mask is weaker: a stride of 24 passes a mask of 7 but leaves 8
// modulo 16.
CodecStatus WithStride16(CodecStatus r, int32_t rowBytes) {
  const uint64_t stride = rowBytes < 0 ? -static_cast<int64_t>(rowBytes) : rowBytes;
  return (r == kVorelOk && (stride % 16) != 0) ? kVorelMisalignedRowBytes : r;
}

}  // namespace vorel

extern "C" {

CodecStatus AaL(const char* /*routineName*/, int32_t bitsPerPixel, uint32_t alignMask, int32_t width,
                int32_t height, int32_t rowBytes, const void* baseAddr, const int32_t* wordPos,
                const uint32_t* bitPos, const void* codedBuffer) {
  return vorel::CheckArguments(bitsPerPixel, alignMask, width, height, rowBytes, baseAddr, wordPos,
                               bitPos, codedBuffer, 0);
}

CodecStatus Z2(const char* routineName, int32_t bitsPerPixel, uint32_t alignMask, int32_t width,
               int32_t height, int32_t rowBytes, const void* baseAddr, const int32_t* wordPos,
               const uint32_t* bitPos, const void* codedBuffer, const void* rowBuffer) {
  return vorel::WithRowBuffer(AaL(routineName, bitsPerPixel, alignMask, width, height, rowBytes,
                                  baseAddr, wordPos, bitPos, codedBuffer),
                              rowBuffer);
}

CodecStatus Ix(const char* routineName, int32_t bitsPerPixel, uint32_t alignMask, int32_t width,
               int32_t height, int32_t rowBytes, const void* baseAddr, const int32_t* wordPos,
               const uint32_t* bitPos, const void* codedBuffer) {
  return vorel::WithStride16(AaL(routineName, bitsPerPixel, alignMask, width, height, rowBytes,
                                 baseAddr, wordPos, bitPos, codedBuffer),
                             rowBytes);
}

CodecStatus Zc(const char* routineName, int32_t bitsPerPixel, uint32_t alignMask, int32_t width,
               int32_t height, int32_t rowBytes, const void* baseAddr, const int32_t* wordPos,
               const uint32_t* bitPos, const void* codedBuffer, const void* rowBuffer) {
  // The row buffer is tested inside, so when it is null that status is returned whatever the
  // stride's remainder.
  return vorel::WithStride16(Z2(routineName, bitsPerPixel, alignMask, width, height, rowBytes,
                                baseAddr, wordPos, bitPos, codedBuffer, rowBuffer),
                             rowBytes);
}

// Hands the code back unchanged, so a call to it can stand directly in a return.
CodecStatus Vf(const char* /*routineName*/, CodecStatus code) { return code; }

}  // extern "C"
