// A shifted-row form of the 8-bit 4:2:2 interlaced coding, decoded into "2vuy".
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
#include <string_view>

#include "core/codec.h"
#include "core/code_stream.h"
#include "families/ycbcr8_422/formats.h"

namespace vorel::ycc422_8 {

struct ShiftedRows {
  static constexpr bool kProgressive = false;
  using C = PairCoding<false, false>;
  static constexpr SamplePlaces kAt = kFormatInfo<pf::k2vuy>.places;
  int64_t pairs;

  static int64_t Bound(int32_t w, int32_t h) { return C::Bound(w, h); }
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
    const auto place = [s](uint32_t v) { return static_cast<unsigned char>(std::min<uint32_t>(v << s, 255)); };
    unsigned char* g = row;
    if (n & 1u) {
      const unsigned bits = 8 - s;
      for (int64_t k = 0; k < pairs; ++k, g += 4) {
        g[kAt.y] = place(rd.Take(bits));
        g[kAt.cb] = place(rd.Take(bits));
        g[kAt.y1] = place(rd.Take(bits));
        g[kAt.cr] = place(rd.Take(bits));
      }
      return 0;
    }
    const CodeSet256& set = C::Codes();
    uint32_t py = 125u >> s, pcb = 128u >> s, pcr = 128u >> s;
    for (int64_t k = 0; k < pairs; ++k, g += 4) {
      rd.Refill();
      const uint32_t y0 = (py + TakePrefixCode(set, kLuma, rd)) & 0xFFu;
      const uint32_t cb = (pcb + TakePrefixCode(set, kChroma, rd)) & 0xFFu;
      rd.Refill();
      const uint32_t y1 = (y0 + TakePrefixCode(set, kLuma, rd)) & 0xFFu;
      const uint32_t cr = (pcr + TakePrefixCode(set, kChroma, rd)) & 0xFFu;
      g[kAt.y] = place(y0);
      g[kAt.cb] = place(cb);
      g[kAt.y1] = place(y1);
      g[kAt.cr] = place(cr);
      py = y1, pcb = cb, pcr = cr;
    }
    return 0;
  }
};

struct ShiftedRowDecoder : RoutineFacts<PairCoding<false, false>, pf::k2vuy, Direction::kDecode> {
  // Not a coding format of its own: only reached by name.
  static constexpr CodingFormat kCoding = 0;
  static constexpr std::string_view CodingName() { return "YCbCr8bv422ir"; }
  static int64_t RowBufferBytes(int32_t) { return 0; }

  static CodecStatus Run(const char* name, const RoutineCall& c) {
    const CheckNumbers n = RoutineCheckNumbers(pf::k2vuy, false);
    const RoutineInfo info{name, n.bitsPerPixel, n.alignMask, CheckKind::kPlain};
    ShiftedRows rows{UnitsOf<ShiftedRows::C>(c.width)};
    return DecodeFrame(info, rows, StoredRowBytes(pf::k2vuy, c.width), c);
  }
};

}  // namespace vorel::ycc422_8
