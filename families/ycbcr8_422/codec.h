// Encode and decode routines of the 8-bit Y'CbCr 4:2:2 codings, generic over
// the pixel format's reader (Source) or writer (Target).
//
// Source: static constexpr PixelFormat kFormat; explicit Source(const RoutineCall&);
//         void Read(const unsigned char* row, int k0, int n, Pair* out) const;
// Target: static constexpr PixelFormat kFormat; using Layout (groups it takes);
//         static constexpr bool kDirect (groups are the destination bytes);
//         explicit Target(const RoutineCall&);
//         void Write(unsigned char* row, int k0, int n, const unsigned char* groups, bool hasNext) const;
//         (group n is valid when hasNext, for the odd pixel of the last pair)
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/frame.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_numbers.h"
#include "families/ycbcr8_422/rows.h"

namespace vorel::ycc422 {

inline int PairsOf(int32_t width) { return static_cast<int>((static_cast<int64_t>(width) + 1) >> 1); }

template <bool kAlpha, bool kProgressive, class Source, class Convention = VideoConvention>
struct Encoder {
  static int64_t CodedBound(int32_t w, int32_t h) { return RoutineBound(kAlpha, w, h); }
  static int64_t RowBufferBytes(int32_t) { return 0; }

  static CodecStatus Run(const char* name, const RoutineCall& c) {
    const CheckNumbers n = RoutineCheckNumbers(Source::kFormat, kAlpha);
    const RoutineInfo info{name, n.bitsPerPixel, n.alignMask, CheckKind::kPlain};
    const Source src(c);
    EncodeRows<kAlpha, kProgressive, Source, Convention> rows{Convention::Codes(kProgressive), src, c.width,
                                                             PairsOf(c.width)};
    return EncodeFrame(info, rows, StoredRowBytes(Source::kFormat, c.width), c.width, c.height, c.rowBytes,
                       c.baseAddr, c.wordPos, c.bitPos, c.codedBuffer);
  }
};

// Rows of a decode routine.
template <bool kAlpha, bool kProgressive_, class Target, class Convention = VideoConvention>
struct DecodeRows {
  static constexpr bool kProgressive = kProgressive_;
  using L = typename Target::Layout;

  const CodeSet256& set;
  const uint32_t* lc;  // luma-chroma pair table of the set
  const Target& target;
  int pairs;
  unsigned char* kept;  // progressive: the kept row, 4-byte aligned inside rowBuffer
  int64_t keptOffset;
  LeftState start = Convention::kStart;  // "BYRy": first pair of the row above

  int64_t Bound(int32_t w, int32_t h) const { return RoutineBound(kAlpha, w, h); }
  int64_t RowBufferBytes(int32_t w) const { return Convention::RowBufferBytes(L::kHasAlpha, w); }

  LeftState RowStart(int32_t y) const {
    return (kAlpha || kProgressive || y == 0) ? Convention::kStart : start;
  }

  void Groups(BitReader& rd, bool raw, unsigned char* g, int n, LeftState& st) const {
    if (raw) {
      DecodeRawRow<kAlpha, L>(rd, g, n);
    } else {
      DecodeLeftRow<kAlpha, L>(set, lc, rd, g, n, st);
    }
  }

  void Remember(const unsigned char* g) { start = LeftState{g[L::Y0], g[L::Cb], g[L::Cr], 125}; }

  int64_t Decode(BitReader& rd, bool raw, unsigned char* row, int32_t y) {
    if constexpr (kProgressive) {
      if (raw) {
        DecodeRawRow<kAlpha, L>(rd, kept, pairs);
      } else if (y == 0) {
        LeftState st = RowStart(0);
        DecodeLeftRow<kAlpha, L>(set, lc, rd, kept, pairs, st);
      } else {
        DecodeAboveRow<kAlpha, L, typename Convention::Chroma>(set, lc, rd, kept, pairs);
      }
      target.Write(row, 0, pairs, kept, false);
      return keptOffset + static_cast<int64_t>(pairs) * L::kStride;
    } else if constexpr (Target::kDirect) {
      LeftState st = RowStart(y);
      Groups(rd, raw, row, pairs, st);
      Remember(row);
      return 0;
    } else {
      // A chunk on the stack, one pair ahead for the writers that need the
      // next pair's chroma.
      unsigned char buf[(kChunk + 1) * L::kStride];
      LeftState st = RowStart(y);
      int have = 0;
      for (int k0 = 0; k0 < pairs;) {
        const int n = std::min(kChunk, pairs - k0);
        const bool more = k0 + n < pairs;
        Groups(rd, raw, buf + have * L::kStride, n + (more ? 1 : 0) - have, st);
        if (k0 == 0) Remember(buf);
        target.Write(row, k0, n, buf, more);
        if (more) {
          std::memcpy(buf, buf + n * L::kStride, L::kStride);
          have = 1;
        }
        k0 += n;
      }
      return 0;
    }
  }
};

template <bool kAlpha, bool kProgressive, class Target, class Convention = VideoConvention>
struct Decoder {
  static int64_t CodedBound(int32_t w, int32_t h) { return RoutineBound(kAlpha, w, h); }
  static int64_t RowBufferBytes(int32_t w) {
    return kProgressive ? Convention::RowBufferBytes(Target::Layout::kHasAlpha, w) : 0;
  }

  static CodecStatus Run(const char* name, const RoutineCall& c) {
    const CheckNumbers n = RoutineCheckNumbers(Target::kFormat, kAlpha);
    const RoutineInfo info{name, n.bitsPerPixel, n.alignMask,
                           kProgressive ? CheckKind::kRowBuffer : CheckKind::kPlain};
    const Target target(c);
    unsigned char* kept = nullptr;
    int64_t offset = 0;
    if (kProgressive && c.rowBuffer != nullptr) {
      offset = static_cast<int64_t>((0u - reinterpret_cast<uintptr_t>(c.rowBuffer)) & 3u);
      kept = static_cast<unsigned char*>(c.rowBuffer) + offset;
    }
    DecodeRows<kAlpha, kProgressive, Target, Convention> rows{Convention::Codes(kProgressive),
                                                              Convention::LumaChroma(kProgressive), target, PairsOf(c.width), kept, offset};
    return DecodeFrame(info, rows, StoredRowBytes(Target::kFormat, c.width), c.width, c.height, c.rowBytes,
                       c.baseAddr, c.wordPos, c.bitPos, c.codedBuffer, c.rowBuffer);
  }
};

// Native formats: four bytes a pair at the given positions.
template <uint32_t kFormat_, int kY0, int kCb, int kY1, int kCr>
struct NativeSource {
  static constexpr PixelFormat kFormat = kFormat_;
  explicit NativeSource(const RoutineCall&) {}
  void Read(const unsigned char* row, int k0, int n, Pair* out) const {
    const unsigned char* g = row + 4 * static_cast<int64_t>(k0);
    for (int k = 0; k < n; ++k, g += 4) out[k] = Pair{g[kY0], g[kCb], g[kY1], g[kCr], 0, 0};
  }
};

template <uint32_t kFormat_, int kY0, int kCb, int kY1, int kCr>
struct NativeTarget {
  static constexpr PixelFormat kFormat = kFormat_;
  using Layout = ycc422::Layout<4, kY0, kCb, kY1, kCr>;
  static constexpr bool kDirect = true;
  explicit NativeTarget(const RoutineCall&) {}
  void Write(unsigned char* row, int k0, int n, const unsigned char* groups, bool) const {
    std::memcpy(row + 4 * static_cast<int64_t>(k0), groups, 4 * static_cast<size_t>(n));
  }
};

}  // namespace vorel::ycc422
