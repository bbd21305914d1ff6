// Readers and writers of the native 8-bit 4:2:2 layouts.
#pragma once

#include "core/fourcc.h"
#include "families/ycbcr8_422/codec.h"

namespace vorel::ycc422 {

// Byte positions of Y0, Cb, Y1, Cr in a four-byte pair.
using Src2vuy = NativeSource<Fcc("2vuy"), 1, 0, 3, 2>;
using SrcYuvs = NativeSource<Fcc("yuvs"), 0, 1, 2, 3>;
using SrcUYVY = NativeSource<Fcc("UYVY"), 0, 3, 2, 1>;
using Dst2vuy = NativeTarget<Fcc("2vuy"), 1, 0, 3, 2>;
using DstYuvs = NativeTarget<Fcc("yuvs"), 0, 1, 2, 3>;
using DstUYVY = NativeTarget<Fcc("UYVY"), 0, 3, 2, 1>;

}  // namespace vorel::ycc422
