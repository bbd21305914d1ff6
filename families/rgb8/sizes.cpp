// Buffer sizes of the 8-bit R'G'B' codings: coded-size bounds and row
// buffers, in unsigned 32-bit arithmetic.
#include "families/rgb8/routines.h"
#include "families/rgb8/rows.h"

extern "C" {

uint32_t RGB8bfpRowBufferSize(int32_t width) { return vorel::rgb8::RowBufferSize(width); }
uint32_t RGBA8bfpRowBufferSize(int32_t width) { return vorel::rgb8::RowBufferSize(width); }
uint32_t RGB8bfpCodingBufferSize(int32_t width, int32_t height) {
  return vorel::rgb8::CodingBufferSize(false, width, height);
}
uint32_t RGBA8bfpCodingBufferSize(int32_t width, int32_t height) {
  return vorel::rgb8::CodingBufferSize(true, width, height);
}
uint32_t RGB8bfiCodingBufferSize(int32_t width, int32_t height) { return RGB8bfpCodingBufferSize(width, height); }
uint32_t RGBA8bfiCodingBufferSize(int32_t width, int32_t height) { return RGBA8bfpCodingBufferSize(width, height); }

}  // extern "C"
