// Writers of the 8-bit Y'CbCr 4:2:2 decoders for every layout other than the
// native 4:2:2 ones: R'G'B' pixels, Y'CbCr 4:4:4 pixels (8-, 10-, 16-bit and
// float), 16-bit 4:2:2 pairs and "v210" groups. The per-pixel and per-pair
// targets are the shared ones of families/common/ in the video-range
// convention (ycc::PixelTarget up-samples the pairs onto the pixel writers);
// this file gives them the rows the family's vector steps rebuild.
//
// The decoded codes are taken as they come (0..255, no range check); each
// conversion clamps into its field.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "core/codec.h"
#include "families/common/pair_targets.h"
#include "families/common/pairs_422.h"
#include "families/common/ycbcr_writers.h"
#include "families/ycbcr8_422/rows.h"
#include "families/ycbcr8_422/vector.h"

namespace vorel::ycc422_8 {

// The per-pixel writers of the video-range convention.
template <PixelFormat F>
using RgbWriter = ycc::RgbWriter<F, ycc::kVideo>;
template <PixelFormat F>
using YccWriter = ycc::YccWriter<F, ycc::kVideo>;

// The converting writers have no vector routine of their own: their rows
// from the left are rebuilt with the SSE2 steps of the vector routines all
// the same, beside the lookups of the units after them (every processor
// these routines run on has SSE2, as the encoders assume), the steps of
// "yuvs", whose pairs are laid out as the writers' groups. The native
// layouts keep the scalar rows, their vector routines' twins.
template <class C, class L, bool kAbove>
using ConvertingRebuild =
    std::conditional_t<!kAbove && sizeof(typename C::Sample) == 1 && std::is_same_v<L, Canonical4> &&
                           (C::kSlots == 4 || C::kSlots == 6),
                       BlockRebuild<C, L, false, NativeTargetSSE<pf::kyuvs>::LeftBlock<C>>, UnitRebuild<C, L, kAbove>>;
static_assert(kFormatInfo<pf::kyuvs>.places.y == Canonical4::Y0 && kFormatInfo<pf::kyuvs>.places.cb == Canonical4::Cb &&
                  kFormatInfo<pf::kyuvs>.places.y1 == Canonical4::Y1 && kFormatInfo<pf::kyuvs>.places.cr == Canonical4::Cr,
              "the writers' groups are laid out as \"yuvs\" pairs");

// The row above a band of the converting writers' rows, kept in slot order
// (one type for every writer, so that they share their rows).
struct AboveInSlots {
  static __m128i ToSlots(__m128i v) { return v; }
};

// Target of the per-pixel layouts (ycc::PixelTarget), with the rows the
// vector steps rebuild: from the left as the converting writers' are, and
// progressive rows after the first a band at a time (see RowsFromAbove in
// core/codec.h), where the groups keep every sample of a pair (so their
// rows hold its codes) and the destination row holds them too: rebuilt
// over the codes, then written over in place. The row above a band is
// kept in slot order (AboveInSlots).
template <class Pixel, bool kCodingAlpha>
struct PixelTarget : ycc::PixelTarget<Pixel, kCodingAlpha> {
  using Base = ycc::PixelTarget<Pixel, kCodingAlpha>;
  using Base::Base;
  using Layout = typename Base::Layout;

  template <class C, class L, bool kAbove>
  using RowRebuild = ConvertingRebuild<C, L, kAbove>;

  template <class C>
    requires(C::kSlots == Layout::kStride && sizeof(typename C::Sample) == 1 && C::kProgressive)
  using RowsFromAbove = sse::BandRows<PairBand<C, Layout, AboveInSlots>>;
};

// The 4:2:2 layouts "v216", "Y216" and "v210": every pair of the row
// written from its group, the rows rebuilt as the converting writers' are.
template <class PairWriter>
struct PairsTarget : ycc::PairsTargetOf<PairWriter> {
  using ycc::PairsTargetOf<PairWriter>::PairsTargetOf;
  template <class C, class L, bool kAbove>
  using RowRebuild = ConvertingRebuild<C, L, kAbove>;
};
template <PixelFormat F>
using PairWordsTarget = PairsTarget<ycc::PairWordsWriter<F>>;
using V210Target = PairsTarget<ycc::V210Writer>;

// The writers of each layout; A: the routine's coding carries alpha.
template <bool A> using Dst32 = PixelTarget<RgbWriter<pf::k32>, A>;
template <bool A> using DstABGR = PixelTarget<RgbWriter<pf::kABGR>, A>;
template <bool A> using DstRGBA = PixelTarget<RgbWriter<pf::kRGBA>, A>;
template <bool A> using DstBGRA = PixelTarget<RgbWriter<pf::kBGRA>, A>;
template <bool A> using Dst24 = PixelTarget<RgbWriter<pf::k24>, A>;
template <bool A> using Dst24BG = PixelTarget<RgbWriter<pf::k24BG>, A>;
template <bool A> using DstVRGB = PixelTarget<RgbWriter<pf::kVRGB>, A>;
template <bool A> using Dstb64a = PixelTarget<RgbWriter<pf::kb64a>, A>;
template <bool A> using DstL64A = PixelTarget<RgbWriter<pf::kL64A>, A>;
template <bool A> using DstA46L = PixelTarget<RgbWriter<pf::kA46L>, A>;
template <bool A> using DstF10k = PixelTarget<RgbWriter<pf::kF10k>, A>;
template <bool A> using DstS10k = PixelTarget<RgbWriter<pf::kS10k>, A>;
template <bool A> using DstF210 = PixelTarget<RgbWriter<pf::kF210>, A>;
template <bool A> using DstS210 = PixelTarget<RgbWriter<pf::kS210>, A>;
template <bool A> using Dstr4fl = PixelTarget<YccWriter<pf::kr4fl>, A>;
template <bool A> using DstV416 = PixelTarget<YccWriter<pf::kV416>, A>;
template <bool A> using Dstv410 = PixelTarget<YccWriter<pf::kv410>, A>;
template <bool A> using Dstv408 = PixelTarget<YccWriter<pf::kv408>, A>;
template <bool A> using DstVUYA = PixelTarget<YccWriter<pf::kVUYA>, A>;
template <bool A> using Dstr408 = PixelTarget<YccWriter<pf::kr408>, A>;
using Dstv216 = PairWordsTarget<pf::kv216>;
using DstY216 = PairWordsTarget<pf::kY216>;
using Dstv210 = V210Target;

}  // namespace vorel::ycc422_8
