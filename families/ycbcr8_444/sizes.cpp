// Buffer sizes of the 8-bit 4:4:4 codings: coded-size bounds and row buffers,
// in unsigned 32-bit arithmetic.
#include "families/ycbcr8_444/routines.h"
#include "families/ycbcr8_444/rows.h"

extern "C" {

// The flag says whether the coding carries alpha. The sample convention isn't passed on, so the bv
// and bu bounds agree for equal dimensions.
uint32_t YCbCr8bv444pCodingBufferSize(int32_t width, int32_t height) {
  return vorel::ycc444_8::CodingBufferSize(false, width, height);
}
uint32_t YCbCr8bu444pCodingBufferSize(int32_t width, int32_t height) {
  return vorel::ycc444_8::CodingBufferSize(false, width, height);
}
// With true the bound covers four samples a pixel instead of three.
uint32_t YCbCrA8bv4444pCodingBufferSize(int32_t width, int32_t height) {
  return vorel::ycc444_8::CodingBufferSize(true, width, height);
}
uint32_t YCbCrA8bu4444pCodingBufferSize(int32_t width, int32_t height) {
  return vorel::ycc444_8::CodingBufferSize(true, width, height);
}
// Forwards to the progressive bound, so a change there moves this one too.
uint32_t YCbCr8bv444iCodingBufferSize(int32_t width, int32_t height) {
  return YCbCr8bv444pCodingBufferSize(width, height);
}
// Forwards to the bv function although this coding is bu; that holds only while both progressive
// functions make the same call.
uint32_t YCbCr8bu444iCodingBufferSize(int32_t width, int32_t height) {
  return YCbCr8bv444pCodingBufferSize(width, height);
}
uint32_t YCbCrA8bv4444iCodingBufferSize(int32_t width, int32_t height) {
  return YCbCrA8bv4444pCodingBufferSize(width, height);
}
uint32_t YCbCrA8bu4444iCodingBufferSize(int32_t width, int32_t height) {
  return YCbCrA8bu4444pCodingBufferSize(width, height);
}
// No alpha flag here: a 1920-pixel row needs 4 * 1920 + 12 = 7692 bytes in all four codings.
uint32_t YCbCr8bv444pRowBufferSize(int32_t width) { return vorel::ycc444_8::RowBufferSize(width); }
uint32_t YCbCr8bu444pRowBufferSize(int32_t width) { return vorel::ycc444_8::RowBufferSize(width); }
uint32_t YCbCrA8bv4444pRowBufferSize(int32_t width) { return vorel::ycc444_8::RowBufferSize(width); }
uint32_t YCbCrA8bu4444pRowBufferSize(int32_t width) { return vorel::ycc444_8::RowBufferSize(width); }

}  // extern "C"
