// Buffer sizes of the 10-bit R'G'B' codings: coded-size bounds and row
// buffers, in unsigned 32-bit arithmetic. Both scans of a coding share its
// bound; every coding takes the same row buffer.
#include "families/rgb10/routines.h"
#include "families/rgb10/rows.h"

extern "C" {

uint32_t RGB10bfpRowBufferSize(int32_t width) { return vorel::rgb10::RowBufferSize(width); }
uint32_t RGBA10bfpRowBufferSize(int32_t width) { return vorel::rgb10::RowBufferSize(width); }
uint32_t RGB10bfpCodingBufferSize(int32_t width, int32_t height) {
  return vorel::rgb10::CodingBufferSize(false, width, height);
}
uint32_t RGBA10bfpCodingBufferSize(int32_t width, int32_t height) {
  return vorel::rgb10::CodingBufferSize(true, width, height);
}
uint32_t RGB10bfiCodingBufferSize(int32_t width, int32_t height) { return RGB10bfpCodingBufferSize(width, height); }
uint32_t RGBA10bfiCodingBufferSize(int32_t width, int32_t height) { return RGBA10bfpCodingBufferSize(width, height); }

}  // extern "C"
