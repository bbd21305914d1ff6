// Buffer sizes of the 10-bit 4:2:2 codings: coded-size bounds and row
// buffers, in unsigned 32-bit arithmetic. Both scans of a coding share its
// bound.
#include "families/ycbcr10_422/routines.h"
#include "families/ycbcr10_422/rows.h"

extern "C" {

uint32_t YCbCr10bv422pRowBufferSize(int32_t width) { return vorel::ycc422_10::RowBufferSize(false, width); }
uint32_t YCbCrA10bv4224pRowBufferSize(int32_t width) { return vorel::ycc422_10::RowBufferSize(true, width); }
uint32_t YCbCr10bv422pCodingBufferSize(int32_t width, int32_t height) {
  return vorel::ycc422_10::Video10Convention::CodingBufferSize(false, width, height);
}
uint32_t YCbCrA10bv4224pCodingBufferSize(int32_t width, int32_t height) {
  return vorel::ycc422_10::Video10Convention::CodingBufferSize(true, width, height);
}
uint32_t YCbCr10bv422iCodingBufferSize(int32_t width, int32_t height) {
  return YCbCr10bv422pCodingBufferSize(width, height);
}
uint32_t YCbCrA10bv4224iCodingBufferSize(int32_t width, int32_t height) {
  return YCbCrA10bv4224pCodingBufferSize(width, height);
}

}  // extern "C"
