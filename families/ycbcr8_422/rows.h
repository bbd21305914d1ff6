// Coded rows of the 8-bit Y'CbCr 4:2:2 codings "BYRy", "BYRY", "C82i" and "C82p":
// the 4:2:2 pair rows (families/common/pair_rows.h) at 8 bits a sample.
// Interlaced rows of "BYRy" start from the first pair of the row above,
// those of "C82i" from fixed values.
//
// The signed-chroma codings ("Ybyr", "YbYr") are these rows with another
// `Convention`: their code sets, start values and two's-complement chroma in
// the predictions.
#pragma once

#include <array>
#include <cstdint>

#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/size32.h"
#include "core/unit_rows.h"
#include "families/common/pair_rows.h"
#include "tables/code_sets.h"

namespace vorel::ycc422_8 {

using pairs::Canonical4;
using pairs::Canonical4A;
using pairs::Channel422;
using pairs::kA;
using pairs::kA0;
using pairs::kA1;
using pairs::kCb;
using pairs::kCbS;
using pairs::kChroma;
using pairs::kCr;
using pairs::kCrS;
using pairs::kLuma;
using pairs::kPairSlots;
using pairs::kY;
using pairs::kY0;
using pairs::kY1;
using pairs::PairLayout;
using pairs::PairSample;
using pairs::PutPair;

// Row buffer of the progressive decoders: the pairs of `width` >> 1 kept
// with room, in the size functions' unsigned 32-bit arithmetic
// (core/size32.h).
inline Size32 RowSize(bool alpha, int32_t width) {
  const Size32 n = Size32::Of(width) >> 1;
  return alpha ? 6 * n + 18 : 4 * n + 12;
}
inline uint32_t RowBufferSize(bool alpha, int32_t width) { return RowSize(alpha, width).Answer(); }

// What the 8-bit 4:2:2 codings share: byte samples, their bound and their
// raw-row rule (a row goes raw past one word a pair, or with alpha past
// three words for every four pixels).
//
// The coded-size bound: a flag bit a row, every row raw and one more row of
// the longest codes, plus 4 bytes, as the size functions form it in
// unsigned 32-bit arithmetic (core/size32.h), byte by byte; its two
// answers, CodingBufferSize and Bound, are CodedSizeAnswers'.
struct Bytes422 : CodedSizeAnswers<Bytes422> {
  using Sample = uint8_t;
  static constexpr int kBits = 8;
  using Set = CodeSet256;
  static Size32 CodedSize(bool alpha, int32_t width, int32_t height) {
    const Size32 h = Size32::Of(height), c = (Size32::Of(width) + 1) >> 1;
    return alpha ? ((h + 7) >> 3) + 6 * c * h + 12 * c + 4 : ((h + 7) >> 3) + 4 * c * h + 8 * c + 4;
  }
  static bool TooLong(bool alpha, int64_t words, int32_t width) {
    return alpha ? 4 * words > 3 * static_cast<int64_t>(width) : words > ((static_cast<int64_t>(width) + 1) >> 1);
  }
};

// The video Y'CbCr codings. An interlaced row of "BYRy" starts from the
// first pair of the row above, one of "C82i" from fixed values.
struct VideoConvention : Bytes422 {
  static constexpr bool kSignedChroma = false;
  static constexpr std::array<int32_t, kMaxChannels> kStart{125, 128, 128, 125};
  static constexpr bool RowStartFromAbove(bool alpha) { return !alpha; }
  static const CodeSet256& Codes(bool progressive) {
    return progressive ? kYCbCrA8bv4224pCodes : kYCbCrA8bv4224iCodes;
  }
  static const uint64_t* Multi(bool progressive, bool alpha) {
    if (alpha) return progressive ? kYCbCrA8bv4224pMultiCLC.data() : kYCbCrA8bv4224iMultiCLC.data();
    return progressive ? kYCbCrA8bv4224pMultiLC.data() : kYCbCrA8bv4224iMultiLC.data();
  }
  static int64_t RowBufferBytes(bool alpha, int32_t width) { return RowSize(alpha, width).Bytes(); }
  static constexpr CodingFormat Code(bool alpha, bool progressive) {
    return alpha ? (progressive ? cf::kYCbCrA8bv4224p : cf::kYCbCrA8bv4224i)
                 : (progressive ? cf::kYCbCr8bv422p : cf::kYCbCr8bv422i);
  }
};

template <bool kAlpha_, bool kProgressive_, class Convention = VideoConvention>
using PairCoding = pairs::PairCoding<kAlpha_, kProgressive_, Convention>;

}  // namespace vorel::ycc422_8
