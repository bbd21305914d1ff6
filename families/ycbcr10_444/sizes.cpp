// Buffer sizes of the 10-bit 4:4:4 codings: coded-size bounds and row
// buffers, in unsigned 32-bit arithmetic. Both scans of a coding share its
// bound; every coding takes the same row buffer.
#include "families/ycbcr10_444/routines.h"
#include "families/ycbcr10_444/rows.h"

extern "C" {

uint32_t YCbCr10bv444pRowBufferSize(int32_t width) { return vorel::ycc444_10::RowBufferSize(width); }
uint32_t YCbCrA10bv4444pRowBufferSize(int32_t width) { return vorel::ycc444_10::RowBufferSize(width); }
uint32_t YCbCr10bv444pCodingBufferSize(int32_t width, int32_t height) {
  return vorel::ycc444_10::CodingBufferSize(false, width, height);
}
uint32_t YCbCrA10bv4444pCodingBufferSize(int32_t width, int32_t height) {
  return vorel::ycc444_10::CodingBufferSize(true, width, height);
}
uint32_t YCbCr10bv444iCodingBufferSize(int32_t width, int32_t height) {
  return YCbCr10bv444pCodingBufferSize(width, height);
}
uint32_t YCbCrA10bv4444iCodingBufferSize(int32_t width, int32_t height) {
  return YCbCrA10bv4444pCodingBufferSize(width, height);
}

}  // extern "C"
