// 4:2:2 layouts pair by pair, at the precision of the coding they serve (8 or
// 10 bits a sample): readers that give a stored pair's samples at that
// precision, and writers that store pairs of video-range codes of it. Pairs
// travel as groups of four samples Y'0, Cb, Y'1, Cr.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "core/routine.h"
#include "families/common/pair_rows.h"
#include "families/common/ycbcr_convention.h"

namespace vorel::ycc {

// Places of the samples in a pair group.
inline constexpr int kPairY0 = 0, kPairCb = 1, kPairY1 = 2, kPairCr = 3;
inline constexpr int kPairGroupBytes = 4;

// The samples of a pair at kBits bits.
template <int kBits>
using PairSample = std::conditional_t<(kBits > 8), uint16_t, uint8_t>;
template <int kBits>
struct PairSamplesAt {
  PairSample<kBits> y0, cb, y1, cr;
};
using PairSamples = PairSamplesAt<8>;

// ---------------------------------------------------------------------------
// Readers: Pair(row, k) gives pair k of a stored row.

// "v216" and "Y216": 8 bytes a pair, Cb, Y0, Cr, Y1 as 16-bit values.
// "v216" takes the top kBits bits; "Y216" takes its code clamped to the
// video limits (1..254 at 8 bits, 4..1019 at 10).
template <PixelFormat F, int kBits = 8>
struct WidePairReader {
  static constexpr PixelFormat kFormat = F;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  static_assert(kInfo.unit == PixelUnit::kPair && kInfo.unitBytes == 8);
  using Sample = PairSample<kBits>;

  static Sample SampleAt(const uint8_t* g, int pos) {
    const uint32_t v = pix::Load16(g + pos, kInfo.byteOrder);
    if constexpr (F == pf::kY216) {
      return static_cast<Sample>(pix::ReadY216(v, kBits));
    } else {
      return static_cast<Sample>(pix::FromField(v, kInfo.codeBits, kBits));
    }
  }

  static PairSamplesAt<kBits> Pair(const unsigned char* row, int64_t k) {
    const unsigned char* g = row + 8 * k;
    constexpr SamplePlaces at = kInfo.places;
    return {SampleAt(g, at.y), SampleAt(g, at.cb), SampleAt(g, at.y1), SampleAt(g, at.cr)};
  }
};

// "v210": each sample its 10 bits, or their top 8. A pair's four samples lie
// in two consecutive words, both inside the row's words even when the pair
// ends a partial group, so nothing past the row's last word is read.
template <int kBits>
struct V210PairReaderAt {
  static constexpr PixelFormat kFormat = pf::kv210;
  static_assert(kBits == 8 || kBits == 10);
  using Sample = PairSample<kBits>;

  static PairSamplesAt<kBits> Pair(const unsigned char* row, int64_t pair) {
    const int64_t lo = pix::V210SlotOf(pix::V210SampleIndex(pair, pix::kV210Cb)).word;
    const uint32_t words[2] = {pix::LoadLE32(row + 4 * lo), pix::LoadLE32(row + 4 * (lo + 1))};
    const auto sample = [&](pix::V210Component c) {
      const pix::V210Slot s = pix::V210SlotOf(pix::V210SampleIndex(pair, c));
      const uint32_t w = words[s.word - lo];
      return static_cast<Sample>(kBits == 8 ? pix::V210Field8(w, s.shift) : pix::V210Field10(w, s.shift));
    };
    return {sample(pix::kV210Y0), sample(pix::kV210Cb), sample(pix::kV210Y1), sample(pix::kV210Cr)};
  }

  static Sample Field(uint32_t word, uint32_t shift) {
    return static_cast<Sample>(kBits == 8 ? pix::V210Field8(word, shift) : pix::V210Field10(word, shift));
  }

  // Pairs k0 .. k0 + n - 1 as groups of four samples Y'0, Cb, Y'1, Cr: up to
  // a group's start one by one, then whole groups of three pairs from their
  // four words, then the rest one by one.
  template <class Put>
  static void Pairs(const unsigned char* row, int64_t k0, int n, Put&& put) {
    const int head = static_cast<int>(std::min<int64_t>(n, (3 - k0 % 3) % 3));
    int j = 0;
    for (; j < head; ++j) put(j, Pair(row, k0 + j));
    const unsigned char* w = row + 16 * ((k0 + j) / 3);
    for (; j + 3 <= n; j += 3, w += 16) {
      const uint32_t w0 = pix::LoadLE32(w), w1 = pix::LoadLE32(w + 4), w2 = pix::LoadLE32(w + 8),
                     w3 = pix::LoadLE32(w + 12);
      put(j, PairSamplesAt<kBits>{Field(w0, 10), Field(w0, 0), Field(w1, 0), Field(w0, 20)});
      put(j + 1, PairSamplesAt<kBits>{Field(w1, 20), Field(w1, 10), Field(w2, 10), Field(w2, 0)});
      put(j + 2, PairSamplesAt<kBits>{Field(w3, 0), Field(w2, 20), Field(w3, 20), Field(w3, 10)});
    }
    for (; j < n; ++j) put(j, Pair(row, k0 + j));
  }
};
using V210PairReader = V210PairReaderAt<8>;

// ---------------------------------------------------------------------------
// Writers: Write(row, k0, n, pairs) stores pairs k0 .. k0 + n - 1 from n pair
// groups; nothing of the row beyond those pairs is touched.

// "2vuy", "yuvs", "UYVY": four bytes a pair at the catalogue's places, each
// the top 8 bits of its kBits-bit code (wider codes lose their low bits).
template <PixelFormat F, int kBits = 8>
struct PairBytesWriter {
  static constexpr PixelFormat kFormat = F;
  static constexpr SamplePlaces kAt = kFormatInfo<F>.places;
  static constexpr int kShift = kBits - 8;
  static_assert(kFormatInfo<F>.unit == PixelUnit::kPair && kFormatInfo<F>.unitBytes == 4 && kShift >= 0);
  using Sample = PairSample<kBits>;
  static constexpr int kSampleBits = kBits;

  static unsigned char Byte(const Sample* pair, int at) { return static_cast<unsigned char>(pair[at] >> kShift); }

  static void Write(unsigned char* row, int64_t k0, int n, const Sample* pairs) {
    unsigned char* p = row + 4 * k0;
    for (int j = 0; j < n; ++j, p += 4, pairs += kPairGroupBytes) {
      p[kAt.y] = Byte(pairs, kPairY0);
      p[kAt.cb] = Byte(pairs, kPairCb);
      p[kAt.y1] = Byte(pairs, kPairY1);
      p[kAt.cr] = Byte(pairs, kPairCr);
    }
  }
};

// "v216" and "Y216": each pair one unit of four 16-bit words Cb, Y0, Cr, Y1,
// the kBits-bit codes placed at the top of their field.
template <PixelFormat F, int kBits = 8>
struct PairWordsWriter {
  static constexpr PixelFormat kFormat = F;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  static constexpr int kShift = kInfo.codeBits - kBits;
  static_assert(kInfo.unit == PixelUnit::kPair && kInfo.unitBytes == 8);
  using Sample = PairSample<kBits>;
  static constexpr int kSampleBits = kBits;

  static void Write(unsigned char* row, int64_t k0, int n, const Sample* pairs) {
    unsigned char* p = row + 8 * k0;
    for (int j = 0; j < n; ++j, pairs += kPairGroupBytes, p += 8) {
      constexpr SamplePlaces at = kInfo.places;
      pix::Store16(p + at.cb, kInfo.byteOrder, static_cast<uint16_t>(pairs[kPairCb] << kShift));
      pix::Store16(p + at.y, kInfo.byteOrder, static_cast<uint16_t>(pairs[kPairY0] << kShift));
      pix::Store16(p + at.cr, kInfo.byteOrder, static_cast<uint16_t>(pairs[kPairCr] << kShift));
      pix::Store16(p + at.y1, kInfo.byteOrder, static_cast<uint16_t>(pairs[kPairY1] << kShift));
    }
  }
};

// "v210": the samples Cb Y0 Cr Y1 of each pair in sequence, three 10-bit
// codes to a word (8-bit codes as v << 2). Runs of pairs may start and end
// inside a word: a word begun by the run before is read back and completed.
// A row ends on its last sample's word, the fields after that sample and
// bits 30-31 zero.
template <int kBits>
struct V210WriterAt {
  static constexpr PixelFormat kFormat = pf::kv210;
  static_assert(kBits == 8 || kBits == 10);
  static constexpr int kShift = 10 - kBits;
  using Sample = PairSample<kBits>;
  static constexpr int kSampleBits = kBits;

  // The groups hold samples of kBits bits, as the rows rebuild them.
  static uint32_t Code(const Sample* pair, int at) { return uint32_t{pair[at]} << kShift; }

  // Pairs through the packer, sample by sample.
  static void Pack(unsigned char* row, int64_t k0, int n, const Sample* pairs) {
    pix::V210Packer out(row, pix::V210SampleIndex(k0, pix::kV210Cb));
    for (int j = 0; j < n; ++j, pairs += kPairGroupBytes) {
      out.Put(Code(pairs, kPairCb));
      out.Put(Code(pairs, kPairY0));
      out.Put(Code(pairs, kPairCr));
      out.Put(Code(pairs, kPairY1));
    }
    out.Finish();
  }

  // The pairs up to a group's start through the packer, then whole groups
  // of three pairs as their four words, then the rest through the packer.
  static void Write(unsigned char* row, int64_t k0, int n, const Sample* pairs) {
    const int head = static_cast<int>(std::min<int64_t>(n, (3 - k0 % 3) % 3));
    if (head > 0) Pack(row, k0, head, pairs);
    int j = head;
    unsigned char* w = row + 16 * ((k0 + j) / 3);
    for (const Sample* p = pairs + j * kPairGroupBytes; j + 3 <= n; j += 3, w += 16, p += 3 * kPairGroupBytes) {
      const Sample* a = p;
      const Sample* b = p + kPairGroupBytes;
      const Sample* c = p + 2 * kPairGroupBytes;
      pix::StoreLE32(w, Code(a, kPairCb) | Code(a, kPairY0) << 10 | Code(a, kPairCr) << 20);
      pix::StoreLE32(w + 4, Code(a, kPairY1) | Code(b, kPairCb) << 10 | Code(b, kPairY0) << 20);
      pix::StoreLE32(w + 8, Code(b, kPairCr) | Code(b, kPairY1) << 10 | Code(c, kPairCb) << 20);
      pix::StoreLE32(w + 12, Code(c, kPairY0) | Code(c, kPairCr) << 10 | Code(c, kPairY1) << 20);
    }
    if (j < n) Pack(row, k0 + j, n - j, pairs + j * kPairGroupBytes);
  }
};
using V210Writer = V210WriterAt<8>;

// ---------------------------------------------------------------------------
// Sources and targets of the 4:2:2 layouts for the pair rows, at the
// precision of the pair reader or writer: the rows' groups are Canonical4.

// Encoders: every pair of the row read by its PairReader, chroma as stored.
template <class PairReader>
struct Pairs422Source {
  static constexpr PixelFormat kFormat = PairReader::kFormat;
  static constexpr bool kAlpha = false;
  using Sample = typename PairReader::Sample;

  explicit Pairs422Source(const RoutineCall&) {}

  void Read(const unsigned char* row, int64_t k0, int n, Sample* out) const {
    const auto put = [out](int k, const auto& p) VOREL_INLINE {
      pairs::PutPair<false>(out + 4 * k, p.y0, p.cb, p.y1, p.cr, 0, 0);
    };
    if constexpr (requires { PairReader::Pairs(row, k0, n, put); }) {
      PairReader::Pairs(row, k0, n, put);
    } else {
      for (int k = 0; k < n; ++k) put(k, PairReader::Pair(row, k0 + k));
    }
  }
};

// Decoders: every pair of the row written from its group.
template <class PairWriter>
struct PairsTargetOf {
  static constexpr PixelFormat kFormat = PairWriter::kFormat;
  using Layout = pairs::Canonical4;
  using Sample = typename PairWriter::Sample;
  static constexpr bool kDirect = false;
  // "v210" packs three pairs into four words: pieces of whole groups (see
  // PieceUnits in core/codec.h).
  static constexpr int kPieceUnits = kFormat == pf::kv210 ? 12 : 32;
  static_assert(Layout::Y0 == kPairY0 && Layout::Cb == kPairCb && Layout::Y1 == kPairY1 && Layout::Cr == kPairCr &&
                    Layout::kStride == kPairGroupBytes,
                "the pair writers take Canonical4 groups");

  explicit PairsTargetOf(const RoutineCall&) {}
  Sample Fill() const { return 0; }

  void Write(unsigned char* row, int64_t k0, int n, const Sample* groups, int64_t) const {
    PairWriter::Write(row, k0, n, groups);
  }
};

// Pairs from a layout of one pixel a unit: `at(p)` gives the pixel at p (a
// value with members y, cb, cr, a at the precision `put` takes), chroma
// filtered 1, 2, 1 around the pair's even pixel (kFilter, DownsamplePairs).
// Pairs k0 .. k0 + n - 1 go to `out` through put(out, even, odd, cb, cr).
template <bool kAlpha, ChromaDown kFilter, class Sample, class PixelAt, class Put>
[[gnu::always_inline]] inline void PairsFromPixels(PixelAt&& at, int64_t pixelBytes, int32_t width,
                                                   const unsigned char* row, int64_t k0, int n, Sample* out,
                                                   Put&& put) {
  DownsamplePairs<kFilter>(
      width, k0, n, [&](int64_t x) VOREL_INLINE { return at(row + x * pixelBytes); },
      [&](int j, const auto& even, const auto& odd, int32_t cb, int32_t cr) VOREL_INLINE {
        put(out + static_cast<int64_t>(j) * (kAlpha ? 6 : 4), even, odd, cb, cr);
      });
}

}  // namespace vorel::ycc
