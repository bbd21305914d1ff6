// Coded rows of the 10-bit Y'CbCr 4:4:4 codings YCbCr10bv444i, YCbCr10bv444p,
// "CA4i" and "CA4p": the pixel rows (families/common/pixel_coding.h) at 10
// bits a sample. A unit is one pixel: Y', Cb, Cr, and with alpha A, Y', Cb,
// Cr; luma is coded with column 1 of the code sets, chroma and alpha with
// column 0. Every interlaced row starts from fixed values (luma and alpha
// 502, chroma 512); a row goes raw when its coded form takes more words than
// 30 bits a pixel fill (40 with alpha).
#pragma once

#include <array>
#include <cstdint>

#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/unit_rows.h"
#include "families/common/pixel_coding.h"
#include "families/common/ycc444_rows.h"
#include "tables/code_sets.h"

namespace vorel::ycc444_10 {

// The coded-size bound, in unsigned 32-bit arithmetic (0 for an empty
// image), and the row buffer of the progressive decoders: those of every
// 10-bit pixel coding (pixels::Words444).
inline uint32_t CodingBufferSize(bool alpha, int32_t width, int32_t height) {
  return pixels::Words444::CodingBufferSize(alpha, width, height);
}
inline uint32_t RowBufferSize(int32_t width) { return pixels::Words444::RowBufferSize(width); }

struct Video10Traits : ycc444::YccPixelTraits<pixels::Words444> {
  static constexpr CodingFormat Code(bool alpha, bool progressive) {
    return alpha ? (progressive ? cf::kYCbCrA10bv4444p : cf::kYCbCrA10bv4444i)
                 : (progressive ? cf::kYCbCr10bv444p : cf::kYCbCr10bv444i);
  }
  static constexpr std::array<int32_t, kMaxChannels> Start(bool) { return {502, 512, 512, 502}; }
  static const CodeSet1024& Codes(bool progressive) {
    return progressive ? kYCbCrA10bv4444pCodes : kYCbCrA10bv4444iCodes;
  }
  static const uint64_t* Multi(bool alpha, bool progressive) {
    if (alpha) return progressive ? kYCbCrA10bv4444pMultiCLCC.data() : kYCbCrA10bv4444iMultiCLCC.data();
    return progressive ? kYCbCrA10bv4444pMultiLCC.data() : kYCbCrA10bv4444iMultiLCC.data();
  }
};

template <bool kAlpha, bool kProgressive>
using Coding10 = pixels::PixelCoding<kAlpha, kProgressive, Video10Traits>;

}  // namespace vorel::ycc444_10
