// Coded rows of the 10-bit Y'CbCr 4:2:2 codings YCbCr10bv422i, YCbCr10bv422p,
// "CA2i" and "CA2p": the 4:2:2 pair rows (families/common/pair_rows.h) at 10
// bits a sample. Every interlaced row starts from fixed values (luma and
// alpha 502, chroma 512); a row goes raw when its coded form takes more
// words than 20 bits a pixel of the width fill (30 with alpha).
#pragma once

#include <array>
#include <cstdint>

#include "core/coding_format.h"
#include "core/size32.h"
#include "families/common/pair_rows.h"
#include "tables/code_sets.h"

namespace vorel::ycc422_10 {

// Row buffer of the progressive decoders: the pairs of `width` >> 1 kept
// (six or four 16-bit samples each) with room, or their "v210" words
// rounded up to 128 bytes, whichever is larger; in the size functions'
// unsigned 32-bit arithmetic (core/size32.h).
inline Size32 RowSize(bool alpha, int32_t width) {
  const Size32 n = Size32::Of(width) >> 1;
  const Size32 v210 = (4 * ((4 * n + 2) / 3) + 127) & ~127u;
  return Larger(alpha ? 12 * n + 36 : 8 * n + 24, v210);
}
inline uint32_t RowBufferSize(bool alpha, int32_t width) { return RowSize(alpha, width).Answer(); }

// The 10-bit video Y'CbCr codings.
//
// The coded-size bound: every row raw (its flag and 40 or 60 bits a pair)
// and one more row of 16-bit codes (64 or 96 bits a pair), plus 4 bytes, as
// the size functions form it in unsigned 32-bit arithmetic; its two
// answers, CodingBufferSize and Bound, are CodedSizeAnswers'.
struct Video10Convention : CodedSizeAnswers<Video10Convention> {
  using Sample = uint16_t;
  static constexpr int kBits = 10;
  using Set = CodeSet1024;
  static constexpr bool kSignedChroma = false;
  static constexpr std::array<int32_t, kMaxChannels> kStart{502, 512, 512, 502};
  static constexpr bool RowStartFromAbove(bool) { return false; }
  static const CodeSet1024& Codes(bool progressive) {
    return progressive ? kYCbCrA10bv4224pCodes : kYCbCrA10bv4224iCodes;
  }
  static const uint64_t* Multi(bool progressive, bool alpha) {
    if (alpha) return progressive ? kYCbCrA10bv4224pMultiCLC.data() : kYCbCrA10bv4224iMultiCLC.data();
    return progressive ? kYCbCrA10bv4224pMultiLC.data() : kYCbCrA10bv4224iMultiLC.data();
  }
  static Size32 CodedSize(bool alpha, int32_t width, int32_t height) {
    const Size32 h = Size32::Of(height), c = (Size32::Of(width) + 1) >> 1;
    return alpha ? ((60 * c * h + 96 * c + h + 7) >> 3) + 4 : ((40 * c * h + 64 * c + h + 7) >> 3) + 4;
  }
  // The threshold counts the width, not twice the pairs.
  static bool TooLong(bool alpha, int64_t words, int32_t width) {
    return 32 * words > (alpha ? 30 : 20) * static_cast<int64_t>(width);
  }
  static int64_t RowBufferBytes(bool alpha, int32_t width) { return RowSize(alpha, width).Bytes(); }
  static constexpr CodingFormat Code(bool alpha, bool progressive) {
    return alpha ? (progressive ? cf::kYCbCrA10bv4224p : cf::kYCbCrA10bv4224i)
                 : (progressive ? cf::kYCbCr10bv422p : cf::kYCbCr10bv422i);
  }
};

template <bool kAlpha, bool kProgressive>
using Coding10 = pairs::PairCoding<kAlpha, kProgressive, Video10Convention>;

}  // namespace vorel::ycc422_10
