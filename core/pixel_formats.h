// Pixel-format catalogue: the 31 layouts the coding routines read and write.
#pragma once

#include <cstdint>

#include "core/codec_api.h"

namespace vorel {

// Bytes of one stored row of `format` for `width` pixels (whole pairs for
// the 4:2:2 layouts, whole words for "v210"); 0 for a format outside the
// catalogue. Every coding routine refuses with status 10 a |rowBytes| below it.
int64_t StoredRowBytes(PixelFormat format, int32_t width);

}  // namespace vorel
