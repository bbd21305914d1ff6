// Buffer sizes of the 8-bit 4:2:2 codings: coded-size bounds and row buffers,
// in unsigned 32-bit arithmetic.
#include "families/ycbcr8_422/routines.h"
#include "families/ycbcr8_422/rows.h"

extern "C" {

// Width rounds down to whole pairs, with room for three more: width 7 gives 4 * 3 + 12 = 24 bytes.
uint32_t YCbCr8bv422pRowBufferSize(int32_t width) { return vorel::ycc422_8::RowBufferSize(false, width); }
uint32_t YCbCrA8bv4224pRowBufferSize(int32_t width) { return vorel::ycc422_8::RowBufferSize(true, width); }
// Here an odd width rounds up to a pair; 4 x 2 gives 1 + 16 + 16 + 4 = 37 bytes.
uint32_t YCbCr8bv422pCodingBufferSize(int32_t width, int32_t height) {
  return vorel::ycc422_8::Bytes422::CodingBufferSize(false, width, height);
}
uint32_t YCbCrA8bv4224pCodingBufferSize(int32_t width, int32_t height) {
  return vorel::ycc422_8::Bytes422::CodingBufferSize(true, width, height);
}
// The bound has no term for the prediction used, so interlaced frames share the progressive
// answer.
uint32_t YCbCr8bv422iCodingBufferSize(int32_t width, int32_t height) {
  return YCbCr8bv422pCodingBufferSize(width, height);
}
uint32_t YCbCrA8bv4224iCodingBufferSize(int32_t width, int32_t height) {
  return YCbCrA8bv4224pCodingBufferSize(width, height);
}

}  // extern "C"
