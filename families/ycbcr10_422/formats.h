// Readers and writers of the 10-bit 4:2:2 codings' own layouts: the 4:2:2
// pair layouts "v210", "v216" and "Y216", whose samples are the codings' own,
// and "V416", the 4:4:4 layout of 16-bit fields with alpha; and the writers
// of the 8-bit 4:2:2 pair layouts, which keep each code's top 8 bits.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "core/routine.h"
#include "families/common/pairs_422.h"
#include "families/ycbcr10_422/rows.h"

namespace vorel::ycc10 {

inline constexpr int kBits = Video10Convention::kBits;

// "v216" (codes << 6), "Y216" (codes << 4; read clamped to 4..1019) and
// "v210": whole pairs, the second luma of an odd width's last pair included.
template <PixelFormat F>
using WideSource = ycc::Pairs422Source<ycc::WidePairReader<F, kBits>>;
using V210Source = ycc::Pairs422Source<ycc::V210PairReaderAt<kBits>>;
template <PixelFormat F>
using WideTarget = ycc::PairsTargetOf<ycc::PairWordsWriter<F, kBits>>;
using V210Target = ycc::PairsTargetOf<ycc::V210WriterAt<kBits>>;
// "2vuy", "yuvs", "UYVY": the top 8 bits of each code.
template <PixelFormat F>
using BytesTarget = ycc::PairsTargetOf<ycc::PairBytesWriter<F, kBits>>;

// "V416": little-endian 16-bit Cr, Cb, Y', A a pixel, each 10-bit code << 6.
struct V416Fields {
  static constexpr PixelFormat kFormat = pf::kV416;
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<kFormat>;
  static constexpr SamplePlaces kAt = kInfo.places;
  static constexpr int kShift = 16 - kBits;
  static constexpr int64_t kBytes = kInfo.unitBytes;
  static_assert(kInfo.unit == PixelUnit::kPixel && kInfo.byteOrder == ByteOrder::kLittle);

  struct Pixel {
    int32_t y, cb, cr, a;
  };
  static Pixel At(const unsigned char* p) {
    return {static_cast<int32_t>(pix::LoadLE16(p + kAt.y) >> kShift),
            static_cast<int32_t>(pix::LoadLE16(p + kAt.cb) >> kShift),
            static_cast<int32_t>(pix::LoadLE16(p + kAt.cr) >> kShift),
            static_cast<int32_t>(pix::LoadLE16(p + kAt.a) >> kShift)};
  }
  // Fields already in place (chroma up-sampled onto the field, alpha the
  // coded one shifted, or the fill).
  static void Put(unsigned char* p, uint32_t y16, uint32_t cb16, uint32_t cr16, uint32_t a16) {
    pix::StoreLE16(p + kAt.y, static_cast<uint16_t>(y16));
    pix::StoreLE16(p + kAt.cb, static_cast<uint16_t>(cb16));
    pix::StoreLE16(p + kAt.cr, static_cast<uint16_t>(cr16));
    pix::StoreLE16(p + kAt.a, static_cast<uint16_t>(a16));
  }
};

// Encoders from "V416": each sample's top 10 bits; chroma filtered 1, 2, 1
// around the even pixel of each pair; alpha where the coding has it.
template <bool kAlpha_>
struct V416Source {
  static constexpr PixelFormat kFormat = pf::kV416;
  static constexpr bool kAlpha = kAlpha_;
  int32_t width;

  explicit V416Source(const RoutineCall& c) : width(c.width) {}

  void Read(const unsigned char* row, int64_t k0, int n, uint16_t* out) const {
    using P = V416Fields::Pixel;
    ycc::PairsFromPixels<kAlpha, ChromaDown::kSameWidth>(
        [](const unsigned char* p) VOREL_INLINE { return V416Fields::At(p); }, V416Fields::kBytes, width, row, k0, n,
        out, [](uint16_t* o, const P& even, const P& odd, int32_t cb, int32_t cr) VOREL_INLINE {
          pairs::PutPair<kAlpha>(o, even.y, cb, odd.y, cr, even.a, odd.a);
        });
  }
};

// Decoders into "V416": pixel 2k takes pair k's chroma, pixel 2k + 1 the
// rounded mean of pairs k and k + 1 (the last pair's own at the row end);
// exactly `width` pixels are written. Alpha is the coded one (<< 6), or for
// the codings without alpha the opaque 940 << 6, or 64 << 6 when the low
// byte of alphaFill is 0.
template <bool kCodingAlpha>
struct V416Target {
  static constexpr PixelFormat kFormat = pf::kV416;
  using Layout = std::conditional_t<kCodingAlpha, pairs::Canonical4A, pairs::Canonical4>;
  static constexpr bool kDirect = false;
  static constexpr int kPieceUnits = 8;
  static constexpr int S = Layout::kStride;
  static constexpr ChromaUp kUp = ChromaUp::k10To16Field;
  static constexpr int kShift = V416Fields::kShift;

  int32_t width;
  uint32_t fill;

  explicit V416Target(const RoutineCall& c)
      : width(c.width), fill(((c.alphaFill & 0xFF) != 0 ? 940u : 64u) << kShift) {}
  uint16_t Fill() const { return 0; }

  uint32_t Alpha(const uint16_t* g, int pos) const {
    if constexpr (kCodingAlpha) {
      return static_cast<uint32_t>(g[pos]) << kShift;
    } else {
      (void)g;
      (void)pos;
      return fill;
    }
  }

  void Write(unsigned char* row, int64_t k0, int n, const uint16_t* groups, int64_t units) const {
    unsigned char* p = row + 2 * V416Fields::kBytes * k0;
    for (int j = 0; j < n; ++j, groups += S, p += 2 * V416Fields::kBytes) {
      const int64_t k = k0 + j;
      const uint16_t* next = k + 1 < units ? groups + S : groups;
      V416Fields::Put(p, uint32_t{groups[Layout::Y0]} << kShift, UpEven<kUp>(groups[Layout::Cb]),
                      UpEven<kUp>(groups[Layout::Cr]), Alpha(groups, Layout::A0));
      if (2 * k + 1 < width) {
        V416Fields::Put(p + V416Fields::kBytes, uint32_t{groups[Layout::Y1]} << kShift,
                        UpMean<kUp>(groups[Layout::Cb], next[Layout::Cb]),
                        UpMean<kUp>(groups[Layout::Cr], next[Layout::Cr]), Alpha(groups, Layout::A1));
      }
    }
  }
};

using Srcv216 = WideSource<pf::kv216>;
using SrcY216 = WideSource<pf::kY216>;
using Srcv210 = V210Source;
using Dstv216 = WideTarget<pf::kv216>;
using DstY216 = WideTarget<pf::kY216>;
using Dstv210 = V210Target;
using Dst2vuy = BytesTarget<pf::k2vuy>;
using DstYuvs = BytesTarget<pf::kyuvs>;
using DstUYVY = BytesTarget<pf::kUYVY>;

}  // namespace vorel::ycc10
