// A third row form of the 8-bit 4:2:2 interlaced coding, decoded into "2vuy".
//
// Each row starts with a run of n one bits closed by a zero bit; s = n >> 1
// is the row's shift. Odd n: the row is raw, four samples of 8 - s bits a
// pair. Even n: the row is coded with the interlaced codebooks, its
// predictions starting from 125 >> s, 128 >> s, 128 >> s. Every sample is
// stored shifted left by s; a coded sample that the shift takes past the
// 8-bit field is clamped to 255, never wrapped. A shift above 7 has no
// meaning: such a row is damaged, and the frame stops with status 4 after it.
#pragma once

#include <algorithm>

#include "families/ycbcr8_422/codec.h"

namespace vorel::ycc422 {

struct ThirdFormRows {
  static constexpr bool kProgressive = false;
  using L = Layout<4, 1, 0, 3, 2>;  // "2vuy"
  const CodeSet256& set;
  int pairs;

  int64_t Bound(int32_t w, int32_t h) const { return RoutineBound(false, w, h); }
  int64_t RowBufferBytes(int32_t) const { return 0; }

  // `first` is the row's first bit, already taken by the frame.
  int64_t Decode(BitReader& rd, bool first, unsigned char* row, int32_t) const {
    uint32_t n = 0;
    if (first) {
      n = 1;
      // Count the rest of the run of ones; beyond the bound the stream reads
      // as zeros, which ends it.
      for (;;) {
        rd.Refill();
        const uint32_t peek = rd.Peek32();
        const uint32_t ones = peek == 0xFFFFFFFFu ? 32u : static_cast<uint32_t>(__builtin_clz(~peek));
        if (ones < 32) {
          rd.Skip(ones + 1);
          n += ones;
          break;
        }
        rd.Skip(32);
        n = n > 0xFFFFFF00u ? n : n + 32;
      }
    }
    const uint32_t s = n >> 1;
    if (s > 7) return -1;
    const auto place = [s](int v) { return std::min(v << s, 255); };
    unsigned char* g = row;
    if (n & 1u) {
      const unsigned bits = 8 - s;
      for (int k = 0; k < pairs; ++k, g += 4) {
        const uint32_t y0 = rd.Take(bits), cb = rd.Take(bits), y1 = rd.Take(bits), cr = rd.Take(bits);
        Store<L>(g, static_cast<int>(y0 << s), static_cast<int>(cb << s), static_cast<int>(y1 << s),
                 static_cast<int>(cr << s), 0, 0);
      }
      return 0;
    }
    int py = 125 >> s, pcb = 128 >> s, pcr = 128 >> s;
    for (int k = 0; k < pairs; ++k, g += 4) {
      rd.Refill();
      const int y0 = (py + static_cast<int>(ycc422::Decode<kLuma>(set, rd))) & 0xFF;
      const int cb = (pcb + static_cast<int>(ycc422::Decode<kChroma>(set, rd))) & 0xFF;
      rd.Refill();
      const int y1 = (y0 + static_cast<int>(ycc422::Decode<kLuma>(set, rd))) & 0xFF;
      const int cr = (pcr + static_cast<int>(ycc422::Decode<kChroma>(set, rd))) & 0xFF;
      Store<L>(g, place(y0), place(cb), place(y1), place(cr), 0, 0);
      py = y1, pcb = cb, pcr = cr;
    }
    return 0;
  }
};

struct ThirdFormDecoder {
  static int64_t CodedBound(int32_t w, int32_t h) { return RoutineBound(false, w, h); }
  static int64_t RowBufferBytes(int32_t) { return 0; }

  static CodecStatus Run(const char* name, const RoutineCall& c) {
    const CheckNumbers n = RoutineCheckNumbers(Fcc("2vuy"), false);
    const RoutineInfo info{name, n.bitsPerPixel, n.alignMask, CheckKind::kPlain};
    ThirdFormRows rows{kYCbCrA8bv4224iCodes, PairsOf(c.width)};
    return DecodeFrame(info, rows, StoredRowBytes(Fcc("2vuy"), c.width), c.width, c.height, c.rowBytes, c.baseAddr,
                       c.wordPos, c.bitPos, c.codedBuffer, nullptr);
  }
};

}  // namespace vorel::ycc422
