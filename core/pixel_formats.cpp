// Pixel-format catalogue.
#include "core/pixel_formats.h"

#include "core/fourcc.h"

namespace vorel {

int64_t StoredRowBytes(PixelFormat format, int32_t width) {
  const int64_t w = width;
  const int64_t pairs = (w + 1) / 2;
  switch (format) {
    case Fcc("2vuy"):
    case Fcc("yuvs"):
    case Fcc("UYVY"):
    case Fcc("yuvu"):
      return 4 * pairs;
    default:
      return 0;
  }
}

}  // namespace vorel
