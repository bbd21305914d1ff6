// Coded rows of the signed-chroma 4:2:2 codings "Ybyr" (interlaced) and
// "YbYr" (progressive), which code "yuvu" images: pairs Y0 Cb Y1 Cr with
// unsigned luma and two's-complement chroma.
//
// The rows are those of the 8-bit 4:2:2 codings without alpha (sample order,
// codebook columns, raw rows, raw-row threshold, bound), so the left-predicted
// rows and the raw rows come from families/ycbcr8_422. Three things differ:
// the code sets, the neutral start values (Y 128, Cb 0, Cr 0), and the rows
// predicted from the row above, where chroma bytes are sign-extended before
// U + ((L - UL) >> 1) is formed; only these are written here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/bitio.h"
#include "core/fourcc.h"
#include "core/frame.h"
#include "families/ycbcr8_422/codec.h"
#include "tables/ycbcr8w_422_sets.h"

namespace vorel::ycc422s {

using ycc422::AboveState;
using ycc422::kChroma;
using ycc422::kChunk;
using ycc422::kLuma;
using ycc422::LeftState;
using ycc422::Pair;

// "yuvu" pairs hold the coding's samples in coded order.
using Groups = ycc422::Canonical4;
using YuvuSource = ycc422::NativeSource<Fcc("yuvu"), Groups::Y0, Groups::Cb, Groups::Y1, Groups::Cr>;

// Predictions of the first pair of row 0 (alpha is not coded).
inline constexpr LeftState kRowZeroStart{128, 0, 0, 0};

inline const CodeSet256& CodesFor(bool progressive) {
  return progressive ? kYCbCr8bw422pCodes : kYCbCr8bw422iCodes;
}

// A chroma byte as the signed value it holds.
inline int Chroma(int byte) { return (byte ^ 0x80) - 0x80; }

inline int Planar(int l, int u, int ul) { return ycc422::Planar(l, u, ul); }
inline int SignedGradient(int l, int u, int ul) { return ycc422::Gradient(Chroma(l), Chroma(u), Chroma(ul)); }

// Bytes of rowBuffer the progressive decoder may use, and the bound, without
// 32-bit wrap-around (a bound that does not fit 32 bits refuses the image).
inline int64_t RowBufferBytes(int32_t width) { return 4 * ((static_cast<int64_t>(width) + 1) >> 1) + 12; }
inline int64_t Bound(int32_t width, int32_t height) { return ycc422::RoutineBound(false, width, height); }

// Decodes a progressive row after the first in place over the kept row,
// which holds the row above on entry.
inline void DecodeAboveRow(const CodeSet256& set, BitReader& rd, unsigned char* g, int n) {
  using L = Groups;
  // Left (this row) and above-left (row above) values of pair k - 1; at the
  // first pair both stand for the pair above itself.
  int ly = g[L::Y0], lcb = g[L::Cb], lcr = g[L::Cr];
  int uly = ly, ulcb = lcb, ulcr = lcr;
  for (int k = 0; k < n; ++k, g += L::kStride) {
    const int uy0 = g[L::Y0], ucb = g[L::Cb], uy1 = g[L::Y1], ucr = g[L::Cr];
    rd.Refill();
    const int y0 = (Planar(ly, uy0, uly) + static_cast<int>(ycc422::Decode<kLuma>(set, rd))) & 0xFF;
    const int cb = (SignedGradient(lcb, ucb, ulcb) + static_cast<int>(ycc422::Decode<kChroma>(set, rd))) & 0xFF;
    rd.Refill();
    const int y1 = (Planar(y0, uy1, uy0) + static_cast<int>(ycc422::Decode<kLuma>(set, rd))) & 0xFF;
    const int cr = (SignedGradient(lcr, ucr, ulcr) + static_cast<int>(ycc422::Decode<kChroma>(set, rd))) & 0xFF;
    ycc422::Store<L>(g, y0, cb, y1, cr, 0, 0);
    ly = y1, lcb = cb, lcr = cr;
    uly = uy1, ulcb = ucb, ulcr = ucr;
  }
}

inline void EncodeAbovePairs(const CodeSet256& set, BitWriter& w, const Pair* p, const Pair* u, int n,
                             AboveState& st) {
  Pair l = st.l, ul = st.ul;
  for (int k = 0; k < n; ++k) {
    const Pair& q = p[k];
    const Pair& a = u[k];
    ycc422::Encode<kLuma>(set, w, q.y0 - Planar(l.y1, a.y0, ul.y1));
    ycc422::Encode<kChroma>(set, w, q.cb - SignedGradient(l.cb, a.cb, ul.cb));
    ycc422::Encode<kLuma>(set, w, q.y1 - Planar(q.y0, a.y1, a.y0));
    ycc422::Encode<kChroma>(set, w, q.cr - SignedGradient(l.cr, a.cr, ul.cr));
    l = q;
    ul = a;
  }
  st = AboveState{l, ul};
}

// Rows of an encode routine.
template <bool kProgressive>
struct EncodeRows {
  const CodeSet256& set;
  const YuvuSource& src;
  int pairs;
  Pair first{};  // first pair of the row coded last

  int64_t Bound(int32_t w, int32_t h) const { return ycc422s::Bound(w, h); }

  void Code(BitWriter& w, const unsigned char* row, const unsigned char* above, int32_t y) {
    Pair cur[kChunk];
    if (!kProgressive || y == 0) {
      // Interlaced rows after the first start from the first pair of the row
      // before, as the decoder finds it in the image.
      LeftState st = y == 0 ? kRowZeroStart : LeftState{first.y0, first.cb, first.cr, 0};
      for (int k0 = 0; k0 < pairs; k0 += kChunk) {
        const int n = std::min(kChunk, pairs - k0);
        src.Read(row, k0, n, cur);
        if (k0 == 0) first = cur[0];
        ycc422::EncodeLeftPairs<false>(set, w, cur, n, st);
      }
      return;
    }
    Pair up[kChunk];
    // At the first pair L and UL both stand for the pair above: Y0 takes its
    // Y0, the chroma its chroma.
    Pair seed = first;
    seed.y1 = first.y0;
    AboveState st{seed, seed};
    for (int k0 = 0; k0 < pairs; k0 += kChunk) {
      const int n = std::min(kChunk, pairs - k0);
      src.Read(row, k0, n, cur);
      src.Read(above, k0, n, up);
      if (k0 == 0) first = cur[0];
      EncodeAbovePairs(set, w, cur, up, n, st);
    }
  }

  void Raw(BitWriter& w, const unsigned char* row, int32_t) {
    Pair cur[kChunk];
    for (int k0 = 0; k0 < pairs; k0 += kChunk) {
      const int n = std::min(kChunk, pairs - k0);
      src.Read(row, k0, n, cur);
      for (int k = 0; k < n; ++k) ycc422::PutRawPair(w, cur[k], false);
    }
  }

  // Raw when the coded row advanced more whole words than the row has pairs;
  // the re-encode makes a row raw whenever it is longer than 32 bits a pair.
  bool TooLong(int64_t words, int64_t codeBits, int32_t, RawRule rule) const {
    return rule == RawRule::kBits ? codeBits > 32 * static_cast<int64_t>(pairs) : words > pairs;
  }
};

// Rows of a decode routine. The interlaced decoder writes pairs straight
// into the image; the progressive one rebuilds the kept row and copies it.
template <bool kProgressive_>
struct DecodeRows {
  static constexpr bool kProgressive = kProgressive_;

  const CodeSet256& set;
  int pairs;
  unsigned char* kept;  // progressive: 4-byte aligned inside rowBuffer
  int64_t keptOffset;
  LeftState start = kRowZeroStart;  // interlaced: first pair of the row before

  int64_t Bound(int32_t w, int32_t h) const { return ycc422s::Bound(w, h); }
  int64_t RowBufferBytes(int32_t w) const { return ycc422s::RowBufferBytes(w); }

  int64_t Decode(BitReader& rd, bool raw, unsigned char* row, int32_t y) {
    unsigned char* g = kProgressive ? kept : row;
    if (raw) {
      ycc422::DecodeRawRow<false, Groups>(rd, g, pairs);
    } else if (!kProgressive || y == 0) {
      LeftState st = y == 0 ? kRowZeroStart : start;
      ycc422::DecodeLeftRow<false, Groups>(set, rd, g, pairs, st);
    } else {
      DecodeAboveRow(set, rd, g, pairs);
    }
    if constexpr (kProgressive) {
      std::memcpy(row, kept, 4 * static_cast<size_t>(pairs));
      return keptOffset + 4 * static_cast<int64_t>(pairs);
    } else {
      start = LeftState{row[Groups::Y0], row[Groups::Cb], row[Groups::Cr], 0};
      return 0;
    }
  }
};

}  // namespace vorel::ycc422s
