// Readers and writers of the 10-bit 4:2:2 codings' layouts: the 4:2:2 pair
// layouts "v210", "v216" and "Y216", whose samples are the codings' own;
// "V416", the 4:4:4 layout of 16-bit fields with alpha, read here; and the
// writers of every per-pixel layout (R'G'B', Y'CbCr 4:4:4 and floats).
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/resample.h"
#include "core/routine.h"
#include "families/common/pair_targets.h"
#include "families/common/pairs_422.h"
#include "families/common/ycbcr_writers.h"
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

// Decoders into the per-pixel layouts: the shared pixel writers in the
// 10-bit video convention, pairs up-sampled by ycc::PixelTarget (pixel 2k
// takes pair k's chroma, pixel 2k + 1 the rounded 10-bit mean of pairs k
// and k + 1, the last pair's own at the row end; exactly `width` pixels are
// written). Alpha is the coded one for the codings with alpha, else the
// alphaFill value (for "V416" the opaque 940 << 6, or 64 << 6 when the low
// byte of alphaFill is 0). A: the routine's coding carries alpha.
template <PixelFormat F, bool A>
using RgbTarget = ycc::PixelTarget<ycc::RgbWriter<F, ycc::kVideo10>, A>;
template <PixelFormat F, bool A>
using YccTarget = ycc::PixelTarget<ycc::YccWriter<F, ycc::kVideo10>, A>;

using Srcv216 = WideSource<pf::kv216>;
using SrcY216 = WideSource<pf::kY216>;
using Srcv210 = V210Source;
using Dstv216 = WideTarget<pf::kv216>;
using DstY216 = WideTarget<pf::kY216>;
using Dstv210 = V210Target;
template <bool A> using Dst32 = RgbTarget<pf::k32, A>;
template <bool A> using DstABGR = RgbTarget<pf::kABGR, A>;
template <bool A> using DstRGBA = RgbTarget<pf::kRGBA, A>;
template <bool A> using DstBGRA = RgbTarget<pf::kBGRA, A>;
template <bool A> using Dst24 = RgbTarget<pf::k24, A>;
template <bool A> using Dst24BG = RgbTarget<pf::k24BG, A>;
template <bool A> using DstVRGB = RgbTarget<pf::kVRGB, A>;
template <bool A> using Dstb64a = RgbTarget<pf::kb64a, A>;
template <bool A> using DstL64A = RgbTarget<pf::kL64A, A>;
template <bool A> using DstA46L = RgbTarget<pf::kA46L, A>;
template <bool A> using DstF10k = RgbTarget<pf::kF10k, A>;
template <bool A> using DstS10k = RgbTarget<pf::kS10k, A>;
template <bool A> using DstF210 = RgbTarget<pf::kF210, A>;
template <bool A> using DstS210 = RgbTarget<pf::kS210, A>;
template <bool A> using Dstr4fl = YccTarget<pf::kr4fl, A>;
template <bool A> using DstV416 = YccTarget<pf::kV416, A>;
template <bool A> using Dstv410 = YccTarget<pf::kv410, A>;
template <bool A> using Dstv408 = YccTarget<pf::kv408, A>;
template <bool A> using DstVUYA = YccTarget<pf::kVUYA, A>;
template <bool A> using Dstr408 = YccTarget<pf::kr408, A>;

}  // namespace vorel::ycc10
