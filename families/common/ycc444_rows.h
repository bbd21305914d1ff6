// What the Y'CbCr 4:4:4 pixel codings share at every precision, over the
// pixel rows of families/common/pixel_coding.h.
//
// A unit is one pixel: Y', Cb, Cr, and with alpha A first. Luma is coded
// with column 1 of the code sets, chroma and alpha with column 0.
#pragma once

#include <array>
#include <cstdint>

#include "core/coding_format.h"
#include "core/unit_rows.h"
#include "families/common/pixel_coding.h"

namespace vorel::ycc444 {

enum Channel444 : uint8_t { kY = 0, kCb = 1, kCr = 2, kA = 3 };
// The samples of a pixel, as layouts place them.
enum PixelSample : uint8_t { kYS = 0, kCbS = 1, kCrS = 2, kAS = 3 };

inline constexpr int kChroma = 0;
inline constexpr int kLuma = 1;

// The Y'CbCr 4:4:4 part of a family's traits over the precision P
// (Bytes444, Words444): the model and the slots.
template <class P>
struct YccPixelTraits : P {
  static constexpr ColourModel kModel = ColourModel::kYCbCr;
  static constexpr bool TestedStores(bool) { return false; }
  // Coded samples of one pixel, in coded order.
  template <bool kAlpha>
  static constexpr std::array<Slot, kAlpha ? 4 : 3> kSlots = [] {
    constexpr Slot y{kY, kLuma, false, kYS}, cb{kCb, kChroma, false, kCbS}, cr{kCr, kChroma, false, kCrS};
    if constexpr (kAlpha) {
      return std::array<Slot, 4>{{{kA, kChroma, false, kAS}, y, cb, cr}};
    } else {
      return std::array<Slot, 3>{{y, cb, cr}};
    }
  }();
};

// Groups of one pixel, by the byte position of each sample (-1: not kept),
// with the byte that takes the alpha fill (-1: none).
template <int kPosY, int kPosCb, int kPosCr, int kPosA, int kPosFill = -1>
struct PixelLayout : GroupLayout<4, std::array<int8_t, kMaxSlots>{kPosY, kPosCb, kPosCr, kPosA, -1, -1}, kPosFill> {
  static constexpr int Y = kPosY, Cb = kPosCb, Cr = kPosCr, A = kPosA;
};

// Groups kept by the converting decoders, in their stack chunks and kept rows.
template <bool kKeepAlpha>
using CanonicalPixel = PixelLayout<0, 1, 2, kKeepAlpha ? 3 : -1>;

}  // namespace vorel::ycc444
