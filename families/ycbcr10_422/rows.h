// Coded rows of the 10-bit Y'CbCr 4:2:2 codings YCbCr10bv422i, YCbCr10bv422p,
// "CA2i" and "CA2p": the 4:2:2 pair rows (families/common/pair_rows.h) at 10
// bits a sample. Every interlaced row starts from fixed values (luma and
// alpha 502, chroma 512); a row goes raw when its coded form takes more
// words than 20 bits a pixel of the width fill (30 with alpha).
#pragma once

#include <array>
#include <cstdint>

#include "core/coding_format.h"
#include "families/common/pair_rows.h"
#include "tables/code_sets.h"

namespace vorel::ycc10 {

// The coded-size bound: every row raw (its flag and 40 or 60 bits a pair)
// and one more row of 16-bit codes (64 or 96 bits a pair), plus 4 bytes;
// unsigned 32-bit arithmetic, 0 for an empty image.
inline uint32_t CodingBufferSize(bool alpha, int32_t width, int32_t height) {
  if (width == 0 || height == 0) return 0;
  const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  const uint32_t c = (w + 1) >> 1;
  return alpha ? ((60 * c * h + 96 * c + h + 7) >> 3) + 4 : ((40 * c * h + 64 * c + h + 7) >> 3) + 4;
}

// The bound a routine uses: the same formula without wrap-around; a value
// that does not fit 32 bits makes the routine refuse the image.
inline int64_t RoutineBound(bool alpha, int32_t width, int32_t height) {
  const int64_t h = height, c = (static_cast<int64_t>(width) + 1) >> 1;
  return alpha ? ((60 * c * h + 96 * c + h + 7) >> 3) + 4 : ((40 * c * h + 64 * c + h + 7) >> 3) + 4;
}

// Row buffer of the progressive decoders: the pairs of `width` >> 1 kept
// (six or four 16-bit samples each) with room, or their "v210" words
// rounded up to 128 bytes, whichever is larger; unsigned 32-bit arithmetic.
inline uint32_t RowBufferSize(bool alpha, int32_t width) {
  const uint32_t n = static_cast<uint32_t>(width) >> 1;
  const uint32_t v210 = (4 * ((4 * n + 2) / 3) + 127) & ~127u;
  const uint32_t pairs = alpha ? 12 * n + 36 : 8 * n + 24;
  return pairs > v210 ? pairs : v210;
}

struct Video10Convention {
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
  static int64_t Bound(bool alpha, int32_t w, int32_t h) { return RoutineBound(alpha, w, h); }
  // The threshold counts the width, not twice the pairs.
  static bool TooLong(bool alpha, int64_t words, int32_t width) {
    return 32 * words > (alpha ? 30 : 20) * static_cast<int64_t>(width);
  }
  static int64_t RowBufferBytes(bool alpha, int32_t width) { return RowBufferSize(alpha, width); }
  static constexpr CodingFormat Code(bool alpha, bool progressive) {
    return alpha ? (progressive ? cf::kYCbCrA10bv4224p : cf::kYCbCrA10bv4224i)
                 : (progressive ? cf::kYCbCr10bv422p : cf::kYCbCr10bv422i);
  }
};

template <bool kAlpha, bool kProgressive>
using Coding10 = pairs::PairCoding<kAlpha, kProgressive, Video10Convention>;

}  // namespace vorel::ycc10
