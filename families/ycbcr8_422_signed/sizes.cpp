// Buffer sizes of the signed-chroma 4:2:2 codings, in unsigned 32-bit
// arithmetic.
#include "families/ycbcr8_422/rows.h"
#include "families/ycbcr8_422_signed/routines.h"

extern "C" {

uint32_t YCbCr8bw422pRowBufferSize(int32_t width) {
  const uint32_t pairs = (static_cast<uint32_t>(width) + 1) >> 1;
  return 4 * pairs + 12;
}

// The bound of the 8-bit 4:2:2 codings without alpha: a flag bit a row,
// every row raw, and the longest-code room of one row.
uint32_t YCbCr8bw422pCodingBufferSize(int32_t width, int32_t height) {
  return static_cast<uint32_t>(vorel::ycc422::CodingBufferSize(false, width, height));
}

uint32_t YCbCr8bw422iCodingBufferSize(int32_t width, int32_t height) {
  return YCbCr8bw422pCodingBufferSize(width, height);
}

}  // extern "C"
