// Readers and writers of the native 8-bit 4:2:2 layouts: four bytes a pair,
// the samples at the positions the catalogue gives.
#pragma once

#include <cstring>

#include "core/codec.h"
#include "core/pixel_formats.h"
#include "families/ycbcr8_422/rows.h"

namespace vorel::ycc422_8 {

template <PixelFormat F>
struct NativeSource {
  static constexpr PixelFormat kFormat = F;
  static constexpr bool kAlpha = false;
  static constexpr SamplePlaces kAt = kFormatInfo<F>.places;
  // Encoders code the pairs where they lie.
  using Layout = PairLayout<4, kAt.y, kAt.cb, kAt.y1, kAt.cr>;
  static constexpr bool kDirect = true;
  explicit NativeSource(const RoutineCall&) {}
  void Read(const unsigned char* row, int64_t k0, int n, uint8_t* out) const {
    const unsigned char* g = row + 4 * k0;
    for (int k = 0; k < n; ++k, g += 4, out += 4) {
      PutPair<false>(out, g[kAt.y], g[kAt.cb], g[kAt.y1], g[kAt.cr], 0, 0);
    }
  }
};

// Decoders of every coding write these layouts directly; the alpha of an
// alpha coding is not kept.
template <PixelFormat F>
struct NativeTarget {
  static constexpr PixelFormat kFormat = F;
  static constexpr SamplePlaces kAt = kFormatInfo<F>.places;
  using Layout = PairLayout<4, kAt.y, kAt.cb, kAt.y1, kAt.cr>;
  static constexpr bool kDirect = true;
  explicit NativeTarget(const RoutineCall&) {}
  uint8_t Fill() const { return 0; }
  void Write(unsigned char* row, int64_t k0, int n, const unsigned char* groups, int64_t) const {
    std::memcpy(row + 4 * k0, groups, 4 * static_cast<size_t>(n));
  }
};

using Src2vuy = NativeSource<pf::k2vuy>;
using SrcYuvs = NativeSource<pf::kyuvs>;
using SrcUYVY = NativeSource<pf::kUYVY>;
using Dst2vuy = NativeTarget<pf::k2vuy>;
using DstYuvs = NativeTarget<pf::kyuvs>;
using DstUYVY = NativeTarget<pf::kUYVY>;

}  // namespace vorel::ycc422_8
