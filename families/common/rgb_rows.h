// What the R'G'B' pixel codings share at every precision, over the pixel
// rows of families/common/pixel_coding.h.
//
// A unit is one pixel: R', G', B', and with alpha A first. R' is coded with
// column 1 (luma) of the code set, A, G' and B' with column 0; G' codes its
// residual less R's and B' its residual less G's. A row's first pixel is
// predicted from the middle of the sample range (128 at 8 bits, 512 at 10)
// in every row that does not start from the row above.
#pragma once

#include <array>
#include <cstdint>

#include "core/coding_format.h"
#include "core/unit_rows.h"
#include "families/common/pixel_coding.h"
#include "families/common/rgb_levels.h"

namespace vorel::pixels {

// Channels: one per sample.
enum RgbChannel : uint8_t { kR = 0, kG = 1, kB = 2, kA = 3 };

inline constexpr int kRgbChroma = 0;  // code-table column of A, G - R, B - G
inline constexpr int kRgbLuma = 1;    // of R

// The R'G'B' part of a family's traits over the precision P (Bytes444,
// Words444): the model, the slots and the start values.
template <class P>
struct RgbPixelTraits : P {
  static constexpr ColourModel kModel = ColourModel::kRGB;
  // Coded samples of one pixel, in coded order.
  template <bool kAlpha>
  static constexpr std::array<Slot, kAlpha ? 4 : 3> kSlots = [] {
    constexpr Slot r{kR, kRgbLuma, false, rgbio::kSampleR};
    constexpr Slot g{kG, kRgbChroma, true, rgbio::kSampleG};
    constexpr Slot b{kB, kRgbChroma, true, rgbio::kSampleB};
    if constexpr (kAlpha) {
      return std::array<Slot, 4>{{{kA, kRgbChroma, false, rgbio::kSampleA}, r, g, b}};
    } else {
      return std::array<Slot, 3>{{r, g, b}};
    }
  }();
  static constexpr std::array<int32_t, kMaxChannels> Start(bool) {
    constexpr int32_t middle = 1 << (P::kBits - 1);
    return {middle, middle, middle, middle};
  }
};

}  // namespace vorel::pixels
