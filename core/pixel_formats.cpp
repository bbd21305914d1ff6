// Pixel-format catalogue: stored rows, the normaliser sf0 and the per-format queries.
#include "core/pixel_formats.h"

#include "core/fourcc.h"

namespace vorel {
namespace {

// Codes whose layout never depends on the other arguments. The values are as
// hosts hand them over; Windows codes arrive with their bytes in memory order,
// so most read backwards here (0x59565955 is "UYVY" in memory).
struct FixedAlias {
  PixelFormat value;
  PixelFormat result;
};
constexpr FixedAlias kFixedAliases[] = {
    {0x32767579u, pf::k2vuy},  // "2vuy" itself
    {0x32567579u, pf::k2vuy},  // "2Vuy"
    {0x32565559u, pf::k2vuy},  // "YUV2" in memory
    {0x32323459u, pf::k2vuy},  // "Y422"
    {0x43594448u, pf::k2vuy},  // "HDYC"
    {0x564E5955u, pf::k2vuy},  // "UYNV"
    {0x59565955u, pf::k2vuy},  // "UYVY"
    {0x32595559u, pf::kyuvs},  // "YUY2"
    {0x564E5559u, pf::kyuvs},  // "YUNV"
    {0x56595559u, pf::kyuvs},  // "YUYV"
    {0x59555956u, pf::kyuvs},  // "VYUY"
    {0x79757632u, pf::kyuvu},  // "yuv2", "2vuy" in memory
};

// Codes whose full- or video-range form the range setting picks.
struct RangeChoice {
  PixelFormat code;
  PixelFormat video;  // range 2
  PixelFormat full;   // range 1
  PixelFormat other;  // any other range, automatic (0) included
};
constexpr RangeChoice kRangeChoices[] = {
    {pf::kR10k, pf::kS10k, pf::kF10k, pf::kF10k},
    {pf::kr210, pf::kS210, pf::kF210, pf::kS210},
    {pf::k32, pf::kVRGB, pf::k32, pf::k32},
};

// Bitmap descriptions: a compression code with a depth (and, for code 3, masks).
constexpr PixelFormat kBitFields = 3;
constexpr PixelFormat kDescriptors[] = {0, 0x20424944u /* "DIB " */, 0x20524742u /* "BGR " */,
                                        0x52474241u /* "ABGR", also the "RGBA" layout */};

struct MaskRow {
  uint32_t depth;
  uint32_t red, green, blue;
  PixelFormat result;
};
// The 32-bit mask sets are listed under depth 24, as hosts describe them.
constexpr MaskRow kMaskRows[] = {
    {16, 0x7C00u, 0x3E0u, 0x1Fu, pf::kL555},
    {16, 0xF800u, 0x7E0u, 0x1Fu, pf::kL565},
    {24, 0xFF0000u, 0xFF00u, 0xFFu, pf::kBGRA},
    {24, 0xFFu, 0xFF00u, 0xFF0000u, pf::kRGBA},
    {24, 0xFF000000u, 0xFF0000u, 0xFF00u, pf::kABGR},
    {24, 0xFF00u, 0xFF0000u, 0xFF000000u, pf::k32},
};

// Codes the bits-per-component query knows and nothing else does.
constexpr PixelFormat kComponentBitsOnly[] = {0x32323456u /* "V422" */, Fcc("uyvy")};

constexpr bool IsDescriptor(PixelFormat code) {
  for (PixelFormat d : kDescriptors) {
    if (d == code) return true;
  }
  return false;
}

constexpr PixelFormat DescriptorFormat(uint32_t depth) {
  switch (depth) {
    case 16:
      return pf::kL555;
    case 24:
      return pf::k24BG;
    case 32:
      return pf::kBGRA;
    default:
      return 0;
  }
}

PixelFormat BitFieldFormat(uint32_t depth, const uint32_t* masks) {
  if ((depth != 16 && depth != 24) || masks == nullptr) return 0;
  for (const MaskRow& row : kMaskRows) {
    if (row.depth == depth && row.red == masks[0] && row.green == masks[1] && row.blue == masks[2]) {
      return row.result;
    }
  }
  return 0;
}

// The layout the queries describe for a code: its own entry, or the entry of
// the code it folds to ("R10k" and "r210" at the automatic range).
constexpr const PixelFormatInfo* DescribedFormat(PixelFormat code) {
  if (const PixelFormatInfo* f = FindPixelFormat(code)) return f;
  for (const FixedAlias& a : kFixedAliases) {
    if (a.value == code) return FindPixelFormat(a.result);
  }
  for (const RangeChoice& r : kRangeChoices) {
    if (r.code == code) return FindPixelFormat(r.other);
  }
  if (code == pf::kV210) return FindPixelFormat(pf::kv210);
  return nullptr;
}

static_assert(DescribedFormat(pf::kR10k) == FindPixelFormat(pf::kF10k));
static_assert(DescribedFormat(0x59565955u) == FindPixelFormat(pf::k2vuy));

}  // namespace

int64_t StoredRowBytes(PixelFormat format, int32_t width) {
  const PixelFormatInfo* f = FindPixelFormat(format);
  return f == nullptr ? 0 : StoredRowBytes(*f, width);
}

}  // namespace vorel

extern "C" {

PixelFormat sf0(uint32_t depth, PixelFormat pixelFormat, const uint32_t* masks, int32_t range) {
  using namespace vorel;
  for (const FixedAlias& a : kFixedAliases) {
    if (a.value == pixelFormat) return a.result;
  }
  for (const RangeChoice& r : kRangeChoices) {
    if (r.code == pixelFormat) return range == 2 ? r.video : range == 1 ? r.full : r.other;
  }
  const uint32_t bitmapDepth = depth & 0xFFu;
  if (IsDescriptor(pixelFormat)) return DescriptorFormat(bitmapDepth);
  if (pixelFormat == kBitFields) return BitFieldFormat(bitmapDepth, masks);
  return pixelFormat;
}

int32_t sf1(PixelFormat pixelFormat, int32_t height) {
  const bool bitmap = vorel::IsDescriptor(pixelFormat) || pixelFormat == vorel::kBitFields;
  return (bitmap && height > 0) ? 1 : 0;
}

int32_t sfD(PixelFormat pixelFormat) {
  if (const vorel::PixelFormatInfo* f = vorel::DescribedFormat(pixelFormat)) return f->componentBits;
  for (PixelFormat code : vorel::kComponentBitsOnly) {
    if (code == pixelFormat) return 8;
  }
  return 0;
}

int32_t sfy(PixelFormat pixelFormat) {
  const vorel::PixelFormatInfo* f = vorel::DescribedFormat(pixelFormat);
  return f == nullptr ? 0 : f->rgbBitsNeeded;
}

int32_t sfA(PixelFormat pixelFormat) {
  const vorel::PixelFormatInfo* f = vorel::DescribedFormat(pixelFormat);
  return f == nullptr ? 0 : f->ycbcrBitsNeeded;
}

int32_t sfR(PixelFormat pixelFormat) {
  const vorel::PixelFormatInfo* f = vorel::DescribedFormat(pixelFormat);
  return (f != nullptr && vorel::HasAlpha(*f)) ? 1 : 0;
}

int32_t sfJ(PixelFormat pixelFormat) {
  const vorel::PixelFormatInfo* f = vorel::DescribedFormat(pixelFormat);
  return f == nullptr ? 1 : f->samplesPerPixel;
}

int32_t sfk(PixelFormat pixelFormat) {
  const vorel::PixelFormatInfo* f = vorel::DescribedFormat(pixelFormat);
  return f == nullptr ? 0 : vorel::ChromaFactor(*f);
}

int32_t PixelFormatSize(PixelFormat pixelFormat) {
  const vorel::PixelFormatInfo* f = vorel::DescribedFormat(pixelFormat);
  return f == nullptr ? 0 : f->sizeBytes;
}

}  // extern "C"
