// Pixel-format catalogue: the 31 layouts the coding routines read and write.
//
// kPixelFormats is the one description of every layout: routine-name tokens,
// the numbers each routine passes to its argument check, the unit and its
// size, the sample convention, alpha, chroma sampling, the working precision
// of each kind of coding, and the answers of the exported per-format queries.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/fourcc.h"

namespace vorel {

// Pixel-format codes.
namespace pf {
// The 18 R'G'B' layouts.
inline constexpr PixelFormat k16 = 16;
inline constexpr PixelFormat kL555 = Fcc("L555");
inline constexpr PixelFormat kL565 = Fcc("L565");
inline constexpr PixelFormat k24 = 24;
inline constexpr PixelFormat k24BG = Fcc("24BG");
inline constexpr PixelFormat k32 = 32;
inline constexpr PixelFormat kABGR = Fcc("ABGR");
inline constexpr PixelFormat kRGBA = Fcc("RGBA");
inline constexpr PixelFormat kBGRA = Fcc("BGRA");
inline constexpr PixelFormat kVRGB = Fcc("VRGB");
inline constexpr PixelFormat kb48r = Fcc("b48r");
inline constexpr PixelFormat kb64a = Fcc("b64a");
inline constexpr PixelFormat kL64A = Fcc("L64A");
inline constexpr PixelFormat kA46L = Fcc("A46L");
inline constexpr PixelFormat kF10k = Fcc("F10k");
inline constexpr PixelFormat kS10k = Fcc("S10k");
inline constexpr PixelFormat kF210 = Fcc("F210");
inline constexpr PixelFormat kS210 = Fcc("S210");
// The 13 Y'CbCr layouts.
inline constexpr PixelFormat kr4fl = Fcc("r4fl");
inline constexpr PixelFormat kV416 = Fcc("V416");
inline constexpr PixelFormat kv410 = Fcc("v410");
inline constexpr PixelFormat kv408 = Fcc("v408");
inline constexpr PixelFormat kVUYA = Fcc("VUYA");
inline constexpr PixelFormat kr408 = Fcc("r408");
inline constexpr PixelFormat kv216 = Fcc("v216");
inline constexpr PixelFormat kY216 = Fcc("Y216");
inline constexpr PixelFormat kv210 = Fcc("v210");
inline constexpr PixelFormat k2vuy = Fcc("2vuy");
inline constexpr PixelFormat kyuvs = Fcc("yuvs");
inline constexpr PixelFormat kUYVY = Fcc("UYVY");  // 0x55595659: Y'0, Cr, Y'1, Cb
inline constexpr PixelFormat kyuvu = Fcc("yuvu");
// Codes that hosts use for the layouts above (folded by sf0, described by the queries).
inline constexpr PixelFormat kR10k = Fcc("R10k");
inline constexpr PixelFormat kr210 = Fcc("r210");
inline constexpr PixelFormat k2Vuy = Fcc("2Vuy");
inline constexpr PixelFormat kyuv2 = Fcc("yuv2");
inline constexpr PixelFormat kV210 = Fcc("V210");
}  // namespace pf

// What one unit of a row holds: a pixel, a pair sharing one Cb and one Cr,
// or the six pixels of a "v210" group.
enum class PixelUnit : uint8_t { kPixel, kPair, kGroup6 };

enum class ColourModel : uint8_t { kRGB, kYCbCr };

// Convention of the colour samples (alpha has its own, below).
enum class SampleRange : uint8_t {
  kFull,           // black 0, white 2^n - 1
  kVideo,          // black 16 << (n - 8), white 235 << (n - 8); chroma 128 +- 112
  kZeroBasedLuma,  // "r408": luma 0..219, chroma as video
  kSignedChroma,   // "yuvu": chroma in two's complement, 0 neutral
  kFloat,          // "r4fl": 32-bit floats
};

// Alpha channel and its convention; also fixes the fill values that decoders
// of codings without alpha write (see pix::AlphaFillValue).
enum class AlphaKind : uint8_t {
  kNone,
  kFull8,    // 8-bit field, 0..255
  kFull16,   // 16-bit field holding a full-range code in its top P bits
  kVideo8,   // 8-bit field, 16..235
  kVideo16,  // 16-bit field holding a video-range code in its top P bits
  kFloat,    // 0.0..1.0
};

// kNone for the R'G'B' layouts.
enum class ChromaSampling : uint8_t { kNone, k444, k422 };

// Byte order of multi-byte fields; kNone where every field is one byte.
enum class ByteOrder : uint8_t { kNone, kBig, kLittle };

// The four kinds of coding that meet the layouts; indexes PixelFormatInfo::precision.
// The `u` codings count as kYCbCr8. The signed-chroma coding only meets "yuvu".
enum class CodingKind : uint8_t { kRGB8, kRGB10, kYCbCr8, kYCbCr10 };
inline constexpr int kCodingKindCount = 4;

// Where each sample of a unit lies, -1 where the layout has none: the byte
// offset of a byte or 16-bit field, the offset of a 32-bit float, or for the
// packed layouts the bit offset of the field in the unit's 16- or 32-bit
// word. R'G'B' layouts give r, g, b; Y'CbCr 4:4:4 layouts y, cb, cr; pair
// layouts y (the first pixel's luma), y1, cb, cr; "v210" packs its own way.
struct SamplePlaces {
  int8_t r = -1, g = -1, b = -1;
  int8_t y = -1, y1 = -1, cb = -1, cr = -1;
  int8_t a = -1;
};

constexpr SamplePlaces RgbAt(int r, int g, int b, int a = -1) {
  SamplePlaces s;
  s.r = static_cast<int8_t>(r), s.g = static_cast<int8_t>(g), s.b = static_cast<int8_t>(b);
  s.a = static_cast<int8_t>(a);
  return s;
}
constexpr SamplePlaces YccAt(int y, int cb, int cr, int a = -1) {
  SamplePlaces s;
  s.y = static_cast<int8_t>(y), s.cb = static_cast<int8_t>(cb), s.cr = static_cast<int8_t>(cr);
  s.a = static_cast<int8_t>(a);
  return s;
}
constexpr SamplePlaces PairAt(int y0, int cb, int y1, int cr) {
  SamplePlaces s;
  s.y = static_cast<int8_t>(y0), s.cb = static_cast<int8_t>(cb), s.y1 = static_cast<int8_t>(y1);
  s.cr = static_cast<int8_t>(cr);
  return s;
}

struct PixelFormatInfo {
  PixelFormat code;
  // Routine-name token and sample bits per pixel for the argument check:
  // [0] for routines whose coding has no alpha, [1] for those whose coding has
  // alpha. Formats without alpha hold the same value twice.
  const char* token[2];
  int32_t bitsPerPixel[2];
  uint32_t alignMask;        // scalar routines
  uint32_t vectorAlignMask;  // vector routines
  PixelUnit unit;
  uint8_t unitBytes;
  ColourModel model;
  SampleRange range;
  AlphaKind alpha;
  ChromaSampling chroma;
  ByteOrder byteOrder;
  // Width W of the code in a sample field: 5 in the 16-bit R'G'B' words (green
  // of "L565" is 6), 8, 10, 16, 14 for "Y216" (shifted by 14 - P), 32 for floats.
  uint8_t codeBits;
  // Working precision P of each coding kind with this layout; 0 where the
  // kind never meets it or uses rules of its own ("r4fl", "yuvu").
  uint8_t precision[kCodingKindCount];
  // Answers of the per-format queries.
  uint8_t componentBits;    // sfD
  uint8_t rgbBitsNeeded;    // sfy
  uint8_t ycbcrBitsNeeded;  // sfA
  uint8_t samplesPerPixel;  // sfJ
  uint8_t sizeBytes;        // PixelFormatSize: bytes per pixel, rounded up
  SamplePlaces places;
};

namespace catalogue_detail {
using U = PixelUnit;
using M = ColourModel;
using S = SampleRange;
using A = AlphaKind;
using C = ChromaSampling;
using O = ByteOrder;

// clang-format off
inline constexpr PixelFormatInfo kRows[] = {
    // code       tokens              bpp       align  unit       bytes model  range              alpha        chroma   order       W   P: RGB8 RGB10 Y8 Y10   sfD sfy sfA sfJ size  places
    {pf::k16,    {"B555",  "B555"},  {15, 15},  1, 1, U::kPixel,  2,  M::kRGB,   S::kFull,          A::kNone,    C::kNone, O::kBig,    5,  {8, 10, 0, 0},      5,  5,  6,  3,  2, RgbAt(10, 5, 0)},
    {pf::kL555,  {"L555",  "L555"},  {15, 15},  1, 1, U::kPixel,  2,  M::kRGB,   S::kFull,          A::kNone,    C::kNone, O::kLittle, 5,  {8, 10, 0, 0},      5,  5,  6,  3,  2, RgbAt(10, 5, 0)},
    {pf::kL565,  {"L565",  "L565"},  {16, 16},  1, 1, U::kPixel,  2,  M::kRGB,   S::kFull,          A::kNone,    C::kNone, O::kLittle, 5,  {8, 10, 0, 0},      5,  5,  6,  3,  2, RgbAt(11, 5, 0)},
    {pf::k24,    {"RGB",   "RGB"},   {24, 24},  0, 0, U::kPixel,  3,  M::kRGB,   S::kFull,          A::kNone,    C::kNone, O::kNone,   8,  {8, 10, 8, 8},      8,  8,  9,  3,  3, RgbAt(0, 1, 2)},
    {pf::k24BG,  {"BGR",   "BGR"},   {24, 24},  0, 0, U::kPixel,  3,  M::kRGB,   S::kFull,          A::kNone,    C::kNone, O::kNone,   8,  {8, 10, 8, 8},      8,  8,  9,  3,  3, RgbAt(2, 1, 0)},
    {pf::k32,    {"_RGB",  "ARGB"},  {24, 32},  3, 3, U::kPixel,  4,  M::kRGB,   S::kFull,          A::kFull8,   C::kNone, O::kNone,   8,  {8, 10, 8, 8},      8,  8,  9,  4,  4, RgbAt(1, 2, 3, 0)},
    {pf::kABGR,  {"_BGR",  "ABGR"},  {24, 32},  3, 3, U::kPixel,  4,  M::kRGB,   S::kFull,          A::kFull8,   C::kNone, O::kNone,   8,  {8, 10, 8, 8},      8,  8,  9,  4,  4, RgbAt(3, 2, 1, 0)},
    {pf::kRGBA,  {"RGB_",  "RGBA"},  {24, 32},  3, 3, U::kPixel,  4,  M::kRGB,   S::kFull,          A::kFull8,   C::kNone, O::kNone,   8,  {8, 10, 8, 8},      8,  8,  9,  4,  4, RgbAt(0, 1, 2, 3)},
    {pf::kBGRA,  {"BGR_",  "BGRA"},  {24, 32},  3, 3, U::kPixel,  4,  M::kRGB,   S::kFull,          A::kFull8,   C::kNone, O::kNone,   8,  {8, 10, 8, 8},      8,  8,  9,  4,  4, RgbAt(2, 1, 0, 3)},
    {pf::kVRGB,  {"_VRGB", "AVRGB"}, {24, 32},  3, 3, U::kPixel,  4,  M::kRGB,   S::kVideo,         A::kFull8,   C::kNone, O::kNone,   8,  {8, 8, 8, 8},       8,  8,  9,  4,  4, RgbAt(1, 2, 3, 0)},
    {pf::kb48r,  {"b48r",  "b48r"},  {30, 30},  1, 1, U::kPixel,  6,  M::kRGB,   S::kFull,          A::kNone,    C::kNone, O::kBig,    16, {8, 10, 9, 12},     16, 16, 18, 3,  6, RgbAt(0, 2, 4)},
    {pf::kb64a,  {"b64_",  "b64a"},  {30, 40},  3, 7, U::kPixel,  8,  M::kRGB,   S::kFull,          A::kFull16,  C::kNone, O::kBig,    16, {8, 10, 9, 12},     16, 16, 18, 4,  8, RgbAt(2, 4, 6, 0)},
    {pf::kL64A,  {"L64_",  "L64A"},  {30, 40},  3, 3, U::kPixel,  8,  M::kRGB,   S::kFull,          A::kFull16,  C::kNone, O::kLittle, 16, {8, 10, 9, 12},     16, 16, 18, 4,  8, RgbAt(2, 4, 6, 0)},
    {pf::kA46L,  {"_46L",  "A46L"},  {30, 40},  3, 3, U::kPixel,  8,  M::kRGB,   S::kFull,          A::kFull16,  C::kNone, O::kLittle, 16, {8, 10, 9, 12},     16, 16, 18, 4,  8, RgbAt(4, 2, 0, 6)},
    {pf::kF10k,  {"F10k",  "F10k"},  {30, 30},  3, 3, U::kPixel,  4,  M::kRGB,   S::kFull,          A::kNone,    C::kNone, O::kBig,    10, {8, 10, 9, 10},     10, 10, 12, 3,  4, RgbAt(22, 12, 2)},
    {pf::kS10k,  {"S10k",  "S10k"},  {30, 30},  3, 3, U::kPixel,  4,  M::kRGB,   S::kVideo,         A::kNone,    C::kNone, O::kBig,    10, {10, 10, 10, 10},   10, 10, 12, 3,  4, RgbAt(22, 12, 2)},
    {pf::kF210,  {"F210",  "F210"},  {30, 30},  3, 3, U::kPixel,  4,  M::kRGB,   S::kFull,          A::kNone,    C::kNone, O::kBig,    10, {8, 10, 9, 10},     10, 10, 12, 3,  4, RgbAt(20, 10, 0)},
    {pf::kS210,  {"S210",  "S210"},  {30, 30},  3, 3, U::kPixel,  4,  M::kRGB,   S::kVideo,         A::kNone,    C::kNone, O::kBig,    10, {10, 10, 10, 10},   10, 10, 12, 3,  4, RgbAt(20, 10, 0)},
    {pf::kr4fl,  {"_r4fl", "Ar4fl"}, {96, 128}, 3, 3, U::kPixel,  16, M::kYCbCr, S::kFloat,         A::kFloat,   C::k444,  O::kLittle, 32, {0, 0, 0, 0},       32, 32, 32, 4,  16, YccAt(4, 8, 12, 0)},
    {pf::kV416,  {"_V416", "AV416"}, {30, 40},  3, 3, U::kPixel,  8,  M::kYCbCr, S::kVideo,         A::kVideo16, C::k444,  O::kLittle, 16, {10, 12, 8, 10},    16, 19, 16, 4,  8, YccAt(4, 2, 0, 6)},
    {pf::kv410,  {"v410",  "v410"},  {30, 30},  3, 3, U::kPixel,  4,  M::kYCbCr, S::kVideo,         A::kNone,    C::k444,  O::kLittle, 10, {10, 10, 8, 10},    10, 12, 10, 3,  4, YccAt(12, 2, 22)},
    {pf::kv408,  {"_v408", "Av408"}, {24, 32},  3, 3, U::kPixel,  4,  M::kYCbCr, S::kVideo,         A::kVideo8,  C::k444,  O::kNone,   8,  {8, 8, 8, 10},      8,  10, 8,  4,  4, YccAt(1, 0, 2, 3)},
    {pf::kVUYA,  {"VUY_",  "VUYA"},  {24, 32},  3, 3, U::kPixel,  4,  M::kYCbCr, S::kVideo,         A::kVideo8,  C::k444,  O::kNone,   8,  {8, 8, 8, 10},      8,  10, 8,  4,  4, YccAt(2, 1, 0, 3)},
    {pf::kr408,  {"_r408", "Ar408"}, {24, 32},  3, 3, U::kPixel,  4,  M::kYCbCr, S::kZeroBasedLuma, A::kFull8,   C::k444,  O::kNone,   8,  {8, 8, 8, 10},      8,  10, 8,  4,  4, YccAt(1, 2, 3, 0)},
    {pf::kv216,  {"v216",  "v216"},  {20, 20},  3, 7, U::kPair,   8,  M::kYCbCr, S::kVideo,         A::kNone,    C::k422,  O::kLittle, 16, {10, 12, 8, 10},    16, 19, 16, 2,  4, PairAt(2, 0, 6, 4)},
    {pf::kY216,  {"Y216",  "Y216"},  {20, 20},  3, 3, U::kPair,   8,  M::kYCbCr, S::kVideo,         A::kNone,    C::k422,  O::kLittle, 14, {10, 12, 8, 10},    16, 19, 16, 2,  4, PairAt(2, 0, 6, 4)},
    {pf::kv210,  {"v210",  "v210"},  {20, 20},  3, 3, U::kGroup6, 16, M::kYCbCr, S::kVideo,         A::kNone,    C::k422,  O::kLittle, 10, {10, 10, 8, 10},    10, 12, 10, 2,  3, SamplePlaces{}},
    {pf::k2vuy,  {"2vuy",  "2vuy"},  {16, 16},  3, 3, U::kPair,   4,  M::kYCbCr, S::kVideo,         A::kNone,    C::k422,  O::kNone,   8,  {8, 8, 8, 10},      8,  10, 8,  2,  2, PairAt(1, 0, 3, 2)},
    {pf::kyuvs,  {"yuvs",  "yuvs"},  {16, 16},  3, 3, U::kPair,   4,  M::kYCbCr, S::kVideo,         A::kNone,    C::k422,  O::kNone,   8,  {8, 8, 8, 10},      8,  10, 8,  2,  2, PairAt(0, 1, 2, 3)},
    {pf::kUYVY,  {"UYVY",  "UYVY"},  {16, 16},  3, 3, U::kPair,   4,  M::kYCbCr, S::kVideo,         A::kNone,    C::k422,  O::kNone,   8,  {8, 8, 8, 10},      8,  10, 8,  2,  2, PairAt(0, 3, 2, 1)},
    {pf::kyuvu,  {"yuvu",  "yuvu"},  {16, 16},  3, 3, U::kPair,   4,  M::kYCbCr, S::kSignedChroma,  A::kNone,    C::k422,  O::kNone,   8,  {0, 0, 0, 0},       8,  10, 8,  2,  2, PairAt(0, 1, 2, 3)},
};
// clang-format on
}  // namespace catalogue_detail

inline constexpr const auto& kPixelFormats = catalogue_detail::kRows;

inline constexpr int kPixelFormatCount = static_cast<int>(sizeof(kPixelFormats) / sizeof(kPixelFormats[0]));
static_assert(kPixelFormatCount == 31, "the catalogue holds 31 layouts");

// The catalogue entry of a canonical code, or nullptr (aliases are not folded here).
constexpr const PixelFormatInfo* FindPixelFormat(PixelFormat code) {
  for (const PixelFormatInfo& f : kPixelFormats) {
    if (f.code == code) return &f;
  }
  return nullptr;
}

// Whether the catalogue holds `code`. Code evaluated at compile time asks
// this rather than comparing FindPixelFormat's result with nullptr: GCC's
// null-pointer sanitizer makes that comparison non-constant.
constexpr bool InCatalogue(PixelFormat code) {
  for (const PixelFormatInfo& f : kPixelFormats) {
    if (f.code == code) return true;
  }
  return false;
}

// The catalogue entry of a format known at compile time (an unknown code
// does not compile).
template <PixelFormat F>
inline constexpr const PixelFormatInfo& kFormatInfo = *FindPixelFormat(F);

constexpr bool HasAlpha(const PixelFormatInfo& f) { return f.alpha != AlphaKind::kNone; }

// Horizontal chroma subsampling factor: 2 for 4:2:2, else 1.
constexpr int ChromaFactor(const PixelFormatInfo& f) { return f.chroma == ChromaSampling::k422 ? 2 : 1; }

// Token and check numbers of a routine whose coding does (or does not) carry alpha.
constexpr const char* RoutineToken(const PixelFormatInfo& f, bool codingHasAlpha) {
  return f.token[codingHasAlpha ? 1 : 0];
}
constexpr int32_t CheckBitsPerPixel(const PixelFormatInfo& f, bool codingHasAlpha) {
  return f.bitsPerPixel[codingHasAlpha ? 1 : 0];
}
constexpr uint32_t CheckAlignMask(const PixelFormatInfo& f, bool vectorRoutine) {
  return vectorRoutine ? f.vectorAlignMask : f.alignMask;
}

// Working precision P of a coding kind with this layout; 0 where none.
constexpr int WorkingPrecision(const PixelFormatInfo& f, CodingKind kind) {
  return f.precision[static_cast<int>(kind)];
}

// Bytes of one stored row of `width` pixels: width x unit bytes for one-pixel
// units, whole pairs for the 4:2:2 layouts, and 4 x ((4 x pairs + 2) / 3)
// bytes of whole 32-bit words for "v210"; 0 for width <= 0.
constexpr int64_t StoredRowBytes(const PixelFormatInfo& f, int32_t width) {
  if (width <= 0) return 0;
  const int64_t w = width;
  const int64_t pairs = (w + 1) / 2;
  switch (f.unit) {
    case PixelUnit::kPixel:
      return w * f.unitBytes;
    case PixelUnit::kPair:
      return pairs * f.unitBytes;
    case PixelUnit::kGroup6:
      return 4 * ((4 * pairs + 2) / 3);
  }
  return 0;
}

// Bytes of one stored row of `format` for `width` pixels (whole pairs for
// the 4:2:2 layouts, whole words for "v210"); 0 for a format outside the
// catalogue. Every coding routine refuses with status 10 a |rowBytes| below it.
int64_t StoredRowBytes(PixelFormat format, int32_t width);

}  // namespace vorel
