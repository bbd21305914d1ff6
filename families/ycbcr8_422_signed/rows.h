// The signed-chroma 4:2:2 codings "Ybyr" (interlaced) and "YbYr"
// (progressive) code "yuvu" images: pairs Y0 Cb Y1 Cr with unsigned luma and
// two's-complement chroma. Their rows are those of the 8-bit 4:2:2 codings
// without alpha; they differ in their code sets, their neutral start values
// (Y 128, Cb 0, Cr 0), and in reading chroma as signed values in the
// predictions from the row above.
#pragma once

#include <cstdint>

#include "core/fourcc.h"
#include "families/ycbcr8_422/codec.h"
#include "tables/code_sets.h"

namespace vorel::ycc422s {

struct SignedConvention {
  using Chroma = ycc422::SignedChroma;
  static constexpr ycc422::LeftState kStart{128, 0, 0, 0};
  static const CodeSet256& Codes(bool progressive) { return progressive ? kYCbCr8bw422pCodes : kYCbCr8bw422iCodes; }
  static const uint32_t* LumaChroma(bool progressive) {
    return progressive ? kYCbCr8bw422pLumaChroma.data() : kYCbCr8bw422iLumaChroma.data();
  }
  // The kept row covers the whole pairs of an odd width.
  static int64_t RowBufferBytes(bool, int32_t width) { return 4 * ((static_cast<int64_t>(width) + 1) >> 1) + 12; }
};

// "yuvu" pairs hold the coding's samples in coded order.
using YuvuSource = ycc422::NativeSource<Fcc("yuvu"), 0, 1, 2, 3>;
using YuvuTarget = ycc422::NativeTarget<Fcc("yuvu"), 0, 1, 2, 3>;

template <bool kProgressive>
using SignedEncoder = ycc422::Encoder<false, kProgressive, YuvuSource, SignedConvention>;
template <bool kProgressive>
using SignedDecoder = ycc422::Decoder<false, kProgressive, YuvuTarget, SignedConvention>;

}  // namespace vorel::ycc422s
