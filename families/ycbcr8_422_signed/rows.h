// The signed-chroma 4:2:2 codings "Ybyr" (interlaced) and "YbYr"
// (progressive) code "yuvu" images: pairs Y0 Cb Y1 Cr with unsigned luma and
// two's-complement chroma. Their rows are those of the 8-bit 4:2:2 codings
// without alpha; they differ in their code sets, their neutral start values
// (Y 128, Cb 0, Cr 0), and in reading chroma as signed values in the
// predictions from the row above.
#pragma once

#include <cstdint>

#include "core/size32.h"
#include "families/ycbcr8_422/formats.h"
#include "families/ycbcr8_422/rows.h"
#include "tables/code_sets.h"

namespace vorel::ycc422_8_signed {

// Row buffer of the progressive decoders: the whole pairs of an odd width
// kept, with room, as the size functions form it (core/size32.h).
inline Size32 RowSize(int32_t width) { return 4 * ((Size32::Of(width) + 1) >> 1) + 12; }

struct SignedConvention : ycc422_8::Bytes422 {
  static constexpr bool kSignedChroma = true;
  static constexpr bool RowStartFromAbove(bool) { return true; }
  static constexpr std::array<int32_t, kMaxChannels> kStart{128, 0, 0, 0};
  static const CodeSet256& Codes(bool progressive) { return progressive ? kYCbCr8bw422pCodes : kYCbCr8bw422iCodes; }
  static const uint64_t* Multi(bool progressive, bool) {
    return progressive ? kYCbCr8bw422pMultiLC.data() : kYCbCr8bw422iMultiLC.data();
  }
  static int64_t RowBufferBytes(bool, int32_t width) { return RowSize(width).Bytes(); }
  static constexpr CodingFormat Code(bool, bool progressive) {
    return progressive ? cf::kYCbCr8bw422p : cf::kYCbCr8bw422i;
  }
};

template <bool kProgressive>
using SignedCoding = ycc422_8::PairCoding<false, kProgressive, SignedConvention>;

// "yuvu" pairs hold the coding's samples in coded order (the decoders
// write them with YuvuRows, routine_types.h).
using YuvuSource = ycc422_8::NativeSource<pf::kyuvu>;
using YuvuTarget = ycc422_8::NativeTarget<pf::kyuvu>;

}  // namespace vorel::ycc422_8_signed
