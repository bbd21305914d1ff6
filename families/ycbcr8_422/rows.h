// Coded rows of the 8-bit Y'CbCr 4:2:2 codings "BYRy", "BYRY", "C82i" and "C82p".
//
// A row is a run of pixel pairs: Y0, Cb, Y1, Cr, and with alpha
// A0, Y0, Cb, A1, Y1, Cr. Every sample is coded as the prefix code of its
// residual modulo 256 (luma with column 0, chroma and alpha with column 1).
// Interlaced rows predict from the left; "BYRy" starts each row from the
// first pair of the row above, "C82i" from fixed values. Progressive rows
// after the first predict luma and alpha with (3L + 3U - 2UL) >> 2 and
// chroma with U + ((L - UL) >> 1).
//
// Sources deliver canonical pairs (`Pair`); decoders rebuild pairs into byte
// groups of a `Layout` (the destination itself for the native formats, the
// kept row or a chunk on the stack for the others) and a target writer turns
// groups into pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/bitio.h"
#include "core/frame.h"
#include "tables/code_sets.h"

namespace vorel::ycc422 {

// One pair of coding samples.
struct Pair {
  uint8_t y0, cb, y1, cr, a0, a1;
};

// Byte positions of the samples within a group of `kStride` bytes; -1 for
// a sample the group does not hold.
template <int kStride_, int kY0, int kCb, int kY1, int kCr, int kA0 = -1, int kA1 = -1>
struct Layout {
  static constexpr int kStride = kStride_;
  static constexpr int Y0 = kY0, Cb = kCb, Y1 = kY1, Cr = kCr, A0 = kA0, A1 = kA1;
  static constexpr bool kHasAlpha = kA0 >= 0;
};

// Groups kept by converting decoders and in the stack chunks.
using Canonical4 = Layout<4, 0, 1, 2, 3>;
using Canonical6 = Layout<6, 1, 2, 4, 5, 0, 3>;

// Coding facts.
struct Coding {
  bool alpha;        // "C82i", "C82p"
  bool progressive;  // "BYRY", "C82p"
};

inline int64_t CodingBufferSize(bool alpha, int32_t width, int32_t height) {
  if (width == 0 || height == 0) return 0;
  const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  const uint32_t c = (w + 1) >> 1;
  return alpha ? static_cast<uint32_t>(((h + 7) >> 3) + 6 * c * h + 12 * c + 4)
               : static_cast<uint32_t>(((h + 7) >> 3) + 4 * c * h + 8 * c + 4);
}

// The bound a routine uses: the same formula without wrap-around; a value
// that does not fit 32 bits makes the routine refuse the image.
inline int64_t RoutineBound(bool alpha, int32_t width, int32_t height) {
  const int64_t h = height, c = (static_cast<int64_t>(width) + 1) >> 1;
  return alpha ? ((h + 7) >> 3) + 6 * c * h + 12 * c + 4 : ((h + 7) >> 3) + 4 * c * h + 8 * c + 4;
}

inline uint32_t RowBufferSize(bool alpha, int32_t width) {
  const uint32_t w = static_cast<uint32_t>(width);
  return alpha ? 6 * (w >> 1) + 18 : 4 * (w >> 1) + 12;
}

inline constexpr int kLuma = 0;
inline constexpr int kChroma = 1;

inline int Planar(int l, int u, int ul) { return (3 * l + 3 * u - 2 * ul) >> 2; }
inline int Gradient(int l, int u, int ul) { return u + ((l - ul) >> 1); }

// How a coding reads its chroma bytes in predictions: as unsigned codes
// (video Y'CbCr) or as two's-complement values (the signed-chroma coding).
struct UnsignedChroma {
  static int Of(int b) { return b; }
};
struct SignedChroma {
  static int Of(int b) { return (b ^ 0x80) - 0x80; }
};
template <class C>
inline int ChromaGradient(int l, int u, int ul) {
  return Gradient(C::Of(l), C::Of(u), C::Of(ul));
}

template <int kColumn>
[[gnu::always_inline]] inline uint32_t Decode(const CodeSet256& set, BitReader& rd) {
  const uint32_t next16 = rd.Peek32() >> 16;
  const uint32_t e = set.first[next16 >> 8][kColumn];
  const uint32_t l = FirstLength(e);
  if (l <= 8) {
    rd.Skip(l);
    return FirstValue(e);
  }
  const uint32_t s = set.second[l - 9][next16 & 0xFFu];
  rd.Skip(s >> 8);
  return FirstValue(e) + (s & 0xFFu);
}

// A luma code and the chroma code after it, two at a time when both are
// short (`lc`: the set's luma-chroma pair table).
[[gnu::always_inline]] inline void DecodeLumaChroma(const CodeSet256& set, const uint32_t* lc, BitReader& rd, int& luma, int& chroma) {
  const uint32_t e = lc != nullptr ? lc[rd.Peek32() >> (32 - kPairBits)] : 0u;
  if (PairCount(e) == 2) {
    luma = static_cast<int>(PairFirst(e));
    chroma = static_cast<int>(PairSecond(e));
    rd.Skip(PairTotalLength(e));
    return;
  }
  luma = static_cast<int>(Decode<kLuma>(set, rd));
  chroma = static_cast<int>(Decode<kChroma>(set, rd));
}

template <int kColumn>
inline void Encode(const CodeSet256& set, BitWriter& w, int residual) {
  w.PutCode(set.encode[static_cast<uint8_t>(residual)][kColumn]);
}

template <class L>
inline void Store(unsigned char* g, int y0, int cb, int y1, int cr, int a0, int a1) {
  g[L::Y0] = static_cast<unsigned char>(y0);
  g[L::Cb] = static_cast<unsigned char>(cb);
  g[L::Y1] = static_cast<unsigned char>(y1);
  g[L::Cr] = static_cast<unsigned char>(cr);
  if constexpr (L::kHasAlpha) {
    g[L::A0] = static_cast<unsigned char>(a0);
    g[L::A1] = static_cast<unsigned char>(a1);
  }
}

// Left-to-right prediction state of an interlaced row (and of the first row
// of a progressive frame).
struct LeftState {
  int y, cb, cr, a;
};

// Decodes pairs [0, n) of an interlaced-style row into groups of layout L.
// kAlpha: the coding carries alpha (its codes are passed over when L keeps none).
template <bool kAlpha, class L>
inline void DecodeLeftRow(const CodeSet256& set, const uint32_t* lc, BitReader& rd, unsigned char* g, int n,
                          LeftState& st) {
  int py = st.y, pcb = st.cb, pcr = st.cr, pa = st.a;
  for (int k = 0; k < n; ++k, g += L::kStride) {
    int a0 = 0, a1 = 0;
    rd.Refill();
    if constexpr (kAlpha) {
      a0 = (pa + static_cast<int>(Decode<kChroma>(set, rd))) & 0xFF;
      const int y0 = (py + static_cast<int>(Decode<kLuma>(set, rd))) & 0xFF;
      rd.Refill();
      const int cb = (pcb + static_cast<int>(Decode<kChroma>(set, rd))) & 0xFF;
      a1 = (a0 + static_cast<int>(Decode<kChroma>(set, rd))) & 0xFF;
      rd.Refill();
      const int y1 = (y0 + static_cast<int>(Decode<kLuma>(set, rd))) & 0xFF;
      const int cr = (pcr + static_cast<int>(Decode<kChroma>(set, rd))) & 0xFF;
      Store<L>(g, y0, cb, y1, cr, a0, a1);
      py = y1, pcb = cb, pcr = cr, pa = a1;
    } else {
      int r1, r2, r3, r4;
      DecodeLumaChroma(set, lc, rd, r1, r2);
      rd.Refill();
      DecodeLumaChroma(set, lc, rd, r3, r4);
      const int y0 = (py + r1) & 0xFF;
      const int cb = (pcb + r2) & 0xFF;
      const int y1 = (y0 + r3) & 0xFF;
      const int cr = (pcr + r4) & 0xFF;
      Store<L>(g, y0, cb, y1, cr, a0, a1);
      py = y1, pcb = cb, pcr = cr;
    }
  }
  st = LeftState{py, pcb, pcr, pa};
}

template <bool kAlpha, class L>
inline void DecodeLeftRow(const CodeSet256& set, BitReader& rd, unsigned char* g, int n, LeftState& st) {
  DecodeLeftRow<kAlpha, L>(set, nullptr, rd, g, n, st);
}

// Decodes a progressive row after the first, in place over the kept row
// (layout L), which holds the row above on entry.
template <bool kAlpha, class L, class C = UnsignedChroma>
inline void DecodeAboveRow(const CodeSet256& set, const uint32_t* lc, BitReader& rd, unsigned char* g, int n) {
  // Left (this row) and above-left (row above) values of pair k - 1; at the
  // first pair both stand for the pair above itself.
  int ly = g[L::Y0], lcb = g[L::Cb], lcr = g[L::Cr], la = 0;
  int uly = ly, ulcb = lcb, ulcr = lcr, ula = 0;
  if constexpr (kAlpha && L::kHasAlpha) la = ula = g[L::A0];
  for (int k = 0; k < n; ++k, g += L::kStride) {
    const int uy0 = g[L::Y0], ucb = g[L::Cb], uy1 = g[L::Y1], ucr = g[L::Cr];
    int a0 = 0, a1 = 0;
    rd.Refill();
    if constexpr (kAlpha) {
      if constexpr (L::kHasAlpha) {
        const int ua0 = g[L::A0], ua1 = g[L::A1];
        a0 = (Planar(la, ua0, ula) + static_cast<int>(Decode<kChroma>(set, rd))) & 0xFF;
        const int y0 = (Planar(ly, uy0, uly) + static_cast<int>(Decode<kLuma>(set, rd))) & 0xFF;
        rd.Refill();
        const int cb = (ChromaGradient<C>(lcb, ucb, ulcb) + static_cast<int>(Decode<kChroma>(set, rd))) & 0xFF;
        a1 = (Planar(a0, ua1, ua0) + static_cast<int>(Decode<kChroma>(set, rd))) & 0xFF;
        rd.Refill();
        const int y1 = (Planar(y0, uy1, uy0) + static_cast<int>(Decode<kLuma>(set, rd))) & 0xFF;
        const int cr = (ChromaGradient<C>(lcr, ucr, ulcr) + static_cast<int>(Decode<kChroma>(set, rd))) & 0xFF;
        Store<L>(g, y0, cb, y1, cr, a0, a1);
        ly = y1, lcb = cb, lcr = cr, la = a1;
        uly = uy1, ulcb = ucb, ulcr = ucr, ula = ua1;
      } else {
        // Alpha is not kept: its codes are passed over.
        (void)Decode<kChroma>(set, rd);
        const int y0 = (Planar(ly, uy0, uly) + static_cast<int>(Decode<kLuma>(set, rd))) & 0xFF;
        rd.Refill();
        const int cb = (ChromaGradient<C>(lcb, ucb, ulcb) + static_cast<int>(Decode<kChroma>(set, rd))) & 0xFF;
        (void)Decode<kChroma>(set, rd);
        rd.Refill();
        const int y1 = (Planar(y0, uy1, uy0) + static_cast<int>(Decode<kLuma>(set, rd))) & 0xFF;
        const int cr = (ChromaGradient<C>(lcr, ucr, ulcr) + static_cast<int>(Decode<kChroma>(set, rd))) & 0xFF;
        Store<L>(g, y0, cb, y1, cr, 0, 0);
        ly = y1, lcb = cb, lcr = cr;
        uly = uy1, ulcb = ucb, ulcr = ucr;
      }
    } else {
      int r1, r2, r3, r4;
      DecodeLumaChroma(set, lc, rd, r1, r2);
      rd.Refill();
      DecodeLumaChroma(set, lc, rd, r3, r4);
      const int y0 = (Planar(ly, uy0, uly) + r1) & 0xFF;
      const int cb = (ChromaGradient<C>(lcb, ucb, ulcb) + r2) & 0xFF;
      const int y1 = (Planar(y0, uy1, uy0) + r3) & 0xFF;
      const int cr = (ChromaGradient<C>(lcr, ucr, ulcr) + r4) & 0xFF;
      Store<L>(g, y0, cb, y1, cr, a0, a1);
      ly = y1, lcb = cb, lcr = cr;
      uly = uy1, ulcb = ucb, ulcr = ucr;
    }
  }
}

template <bool kAlpha, class L>
inline void DecodeAboveRow(const CodeSet256& set, BitReader& rd, unsigned char* g, int n) {
  DecodeAboveRow<kAlpha, L>(set, nullptr, rd, g, n);
}

// Takes a raw row's pairs [0, n) into groups of layout L.
template <bool kAlpha, class L>
inline void DecodeRawRow(BitReader& rd, unsigned char* g, int n) {
  for (int k = 0; k < n; ++k, g += L::kStride) {
    if constexpr (kAlpha) {
      const uint32_t hi = rd.Take(24), lo = rd.Take(24);
      Store<L>(g, (hi >> 8) & 0xFF, hi & 0xFF, (lo >> 8) & 0xFF, lo & 0xFF, hi >> 16, lo >> 16);
    } else {
      const uint32_t v = rd.Take(32);
      Store<L>(g, v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, 0, 0);
    }
  }
}

// Encoder side ------------------------------------------------------------

template <bool kAlpha>
inline void EncodeLeftPairs(const CodeSet256& set, BitWriter& w, const Pair* p, int n, LeftState& st) {
  int py = st.y, pcb = st.cb, pcr = st.cr, pa = st.a;
  for (int k = 0; k < n; ++k) {
    const Pair& q = p[k];
    if constexpr (kAlpha) Encode<kChroma>(set, w, q.a0 - pa);
    Encode<kLuma>(set, w, q.y0 - py);
    Encode<kChroma>(set, w, q.cb - pcb);
    if constexpr (kAlpha) Encode<kChroma>(set, w, q.a1 - q.a0);
    Encode<kLuma>(set, w, q.y1 - q.y0);
    Encode<kChroma>(set, w, q.cr - pcr);
    py = q.y1, pcb = q.cb, pcr = q.cr, pa = q.a1;
  }
  st = LeftState{py, pcb, pcr, pa};
}

// Neighbours of pair k - 1 in this row (l) and the row above (ul).
struct AboveState {
  Pair l, ul;
};

template <bool kAlpha, class C = UnsignedChroma>
inline void EncodeAbovePairs(const CodeSet256& set, BitWriter& w, const Pair* p, const Pair* u, int n,
                             AboveState& st) {
  Pair l = st.l, ul = st.ul;
  for (int k = 0; k < n; ++k) {
    const Pair& q = p[k];
    const Pair& a = u[k];
    if constexpr (kAlpha) Encode<kChroma>(set, w, q.a0 - Planar(l.a1, a.a0, ul.a1));
    Encode<kLuma>(set, w, q.y0 - Planar(l.y1, a.y0, ul.y1));
    Encode<kChroma>(set, w, q.cb - ChromaGradient<C>(l.cb, a.cb, ul.cb));
    if constexpr (kAlpha) Encode<kChroma>(set, w, q.a1 - Planar(q.a0, a.a1, a.a0));
    Encode<kLuma>(set, w, q.y1 - Planar(q.y0, a.y1, a.y0));
    Encode<kChroma>(set, w, q.cr - ChromaGradient<C>(l.cr, a.cr, ul.cr));
    l = q;
    ul = a;
  }
  st = AboveState{l, ul};
}

inline void PutRawPair(BitWriter& w, const Pair& q, bool alpha) {
  if (alpha) {
    w.PutBits((static_cast<uint32_t>(q.a0) << 16) | (static_cast<uint32_t>(q.y0) << 8) | q.cb, 24);
    w.PutBits((static_cast<uint32_t>(q.a1) << 16) | (static_cast<uint32_t>(q.y1) << 8) | q.cr, 24);
  } else {
    w.Put((static_cast<uint32_t>(q.y0) << 24) | (static_cast<uint32_t>(q.cb) << 16) |
              (static_cast<uint32_t>(q.y1) << 8) | q.cr,
          32);
  }
}

inline constexpr int kChunk = 256;

// What a coding of this row structure fixes beyond it: its code sets, the
// predictions a row starts from, how it reads chroma bytes and the kept row
// of its progressive decoders. The video Y'CbCr codings:
struct VideoConvention {
  using Chroma = UnsignedChroma;
  static constexpr LeftState kStart{125, 128, 128, 125};
  static const CodeSet256& Codes(bool progressive) {
    return progressive ? kYCbCrA8bv4224pCodes : kYCbCrA8bv4224iCodes;
  }
  static const uint32_t* LumaChroma(bool progressive) {
    return progressive ? kYCbCrA8bv4224pLumaChroma.data() : kYCbCrA8bv4224iLumaChroma.data();
  }
  static int64_t RowBufferBytes(bool alpha, int32_t width) { return RowBufferSize(alpha, width); }
};

// Rows of an encode routine. `Source` turns a stored row into pairs:
//   void Read(const unsigned char* row, int k0, int n, Pair* out) const;
template <bool kAlpha, bool kProgressive, class Source, class Convention = VideoConvention>
struct EncodeRows {
  const CodeSet256& set;
  const Source& src;
  int32_t width;
  int pairs;
  Pair first{};  // first pair of the row coded last ("BYRy" row start, progressive above)

  int64_t Bound(int32_t w, int32_t h) const { return RoutineBound(kAlpha, w, h); }

  void Code(BitWriter& w, const unsigned char* row, const unsigned char* above, int32_t y) {
    Pair cur[kChunk];
    if (!kProgressive || y == 0) {
      LeftState st = kAlpha || y == 0 ? Convention::kStart : LeftState{first.y0, first.cb, first.cr, 125};
      for (int k0 = 0; k0 < pairs; k0 += kChunk) {
        const int n = std::min(kChunk, pairs - k0);
        src.Read(row, k0, n, cur);
        if (k0 == 0) first = cur[0];
        EncodeLeftPairs<kAlpha>(set, w, cur, n, st);
      }
      return;
    }
    Pair up[kChunk];
    // At the first pair the left and above-left neighbours both stand for
    // the pair above: Y0 and A0 take its first pixel, the chroma its chroma.
    Pair seed = first;
    seed.y1 = first.y0;
    seed.a1 = first.a0;
    AboveState st{seed, seed};
    for (int k0 = 0; k0 < pairs; k0 += kChunk) {
      const int n = std::min(kChunk, pairs - k0);
      src.Read(row, k0, n, cur);
      src.Read(above, k0, n, up);
      if (k0 == 0) first = cur[0];
      EncodeAbovePairs<kAlpha, typename Convention::Chroma>(set, w, cur, up, n, st);
    }
  }

  void Raw(BitWriter& w, const unsigned char* row, int32_t) {
    Pair cur[kChunk];
    for (int k0 = 0; k0 < pairs; k0 += kChunk) {
      const int n = std::min(kChunk, pairs - k0);
      src.Read(row, k0, n, cur);
      for (int k = 0; k < n; ++k) PutRawPair(w, cur[k], kAlpha);
    }
  }

  bool TooLong(int64_t words, int64_t codeBits, int32_t w, RawRule rule) const {
    if (rule == RawRule::kBits) return codeBits > static_cast<int64_t>(pairs) * (kAlpha ? 48 : 32);
    return kAlpha ? 4 * words > 3 * static_cast<int64_t>(w) : words > pairs;
  }
};

}  // namespace vorel::ycc422
