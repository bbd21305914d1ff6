// 4:2:2 layouts at 8 bits a sample, pair by pair: readers that give a stored
// pair's samples reduced to 8 bits, and writers that store pairs of 8-bit
// video-range codes. Pairs travel as 4-byte groups Y'0, Cb, Y'1, Cr.
#pragma once

#include <cstdint>

#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/routine.h"
#include "families/common/ycbcr8_convention.h"

namespace vorel::ycc8 {

// Places of the samples in a pair group.
inline constexpr int kPairY0 = 0, kPairCb = 1, kPairY1 = 2, kPairCr = 3;
inline constexpr int kPairGroupBytes = 4;

struct PairSamples {
  uint8_t y0, cb, y1, cr;
};

// ---------------------------------------------------------------------------
// Readers: Pair(row, k) gives pair k of a stored row.

// "v216" and "Y216": 8 bytes a pair, Cb, Y0, Cr, Y1 as 16-bit values.
// "v216" takes the high byte; "Y216" takes value >> 6 clamped to 1..254.
template <PixelFormat F>
struct WidePairReader {
  static constexpr PixelFormat kFormat = F;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  static_assert(kInfo.unit == PixelUnit::kPair && kInfo.unitBytes == 8);

  static uint8_t Sample(const uint8_t* g, int pos) {
    const uint32_t v = pix::Load16(g + pos, kInfo.byteOrder);
    if constexpr (F == pf::kY216) {
      return Sample8(pix::ReadY216(v, 8));
    } else {
      return Sample8(pix::FromField(v, kInfo.codeBits, 8));
    }
  }

  static PairSamples Pair(const unsigned char* row, int64_t k) {
    const unsigned char* g = row + 8 * k;
    constexpr SamplePlaces at = kInfo.places;
    return {Sample(g, at.y), Sample(g, at.cb), Sample(g, at.y1), Sample(g, at.cr)};
  }
};

// "v210": each sample the top 8 of its 10 bits. A pair's four samples lie in
// two consecutive words, both inside the row's words even when the pair ends
// a partial group, so nothing past the row's last word is read.
struct V210PairReader {
  static constexpr PixelFormat kFormat = pf::kv210;

  static PairSamples Pair(const unsigned char* row, int64_t pair) {
    const int64_t lo = pix::V210SlotOf(pix::V210SampleIndex(pair, pix::kV210Cb)).word;
    const uint32_t words[2] = {pix::LoadLE32(row + 4 * lo), pix::LoadLE32(row + 4 * (lo + 1))};
    const auto sample = [&](pix::V210Component c) {
      const pix::V210Slot s = pix::V210SlotOf(pix::V210SampleIndex(pair, c));
      return static_cast<uint8_t>(pix::V210Field8(words[s.word - lo], s.shift));
    };
    return {sample(pix::kV210Y0), sample(pix::kV210Cb), sample(pix::kV210Y1), sample(pix::kV210Cr)};
  }
};

// ---------------------------------------------------------------------------
// Writers: Write(row, k0, n, pairs) stores pairs k0 .. k0 + n - 1 from n pair
// groups; nothing of the row beyond those pairs is touched.

// "2vuy", "yuvs", "UYVY": four bytes a pair at the catalogue's places.
template <PixelFormat F>
struct PairBytesWriter {
  static constexpr PixelFormat kFormat = F;
  static constexpr SamplePlaces kAt = kFormatInfo<F>.places;
  static_assert(kFormatInfo<F>.unit == PixelUnit::kPair && kFormatInfo<F>.unitBytes == 4);

  static void Write(unsigned char* row, int64_t k0, int n, const unsigned char* pairs) {
    unsigned char* p = row + 4 * k0;
    for (int j = 0; j < n; ++j, p += 4, pairs += kPairGroupBytes) {
      p[kAt.y] = pairs[kPairY0];
      p[kAt.cb] = pairs[kPairCb];
      p[kAt.y1] = pairs[kPairY1];
      p[kAt.cr] = pairs[kPairCr];
    }
  }
};

// "v216" and "Y216": each pair one unit of four 16-bit words Cb, Y0, Cr, Y1,
// the codes placed at the top of their field.
template <PixelFormat F>
struct PairWordsWriter {
  static constexpr PixelFormat kFormat = F;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  static constexpr int kShift = kInfo.codeBits - 8;
  static_assert(kInfo.unit == PixelUnit::kPair && kInfo.unitBytes == 8);

  static void Write(unsigned char* row, int64_t k0, int n, const unsigned char* pairs) {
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
// codes (v << 2) to a word. Runs of pairs may start and end inside a word: a
// word begun by the run before is read back and completed. A row ends on its
// last sample's word, the fields after that sample and bits 30-31 zero.
struct V210Writer {
  static constexpr PixelFormat kFormat = pf::kv210;

  static void Write(unsigned char* row, int64_t k0, int n, const unsigned char* pairs) {
    pix::V210Packer out(row, pix::V210SampleIndex(k0, pix::kV210Cb));
    for (int j = 0; j < n; ++j, pairs += kPairGroupBytes) {
      out.Put(uint32_t{pairs[kPairCb]} << 2);
      out.Put(uint32_t{pairs[kPairY0]} << 2);
      out.Put(uint32_t{pairs[kPairCr]} << 2);
      out.Put(uint32_t{pairs[kPairY1]} << 2);
    }
    out.Finish();
  }
};

}  // namespace vorel::ycc8
