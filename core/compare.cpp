// Image comparison: are two images of one pixel format the same picture?
//
// Every comparison is one masked-unit row loop: a row is a run of fixed-size
// units (a pixel, a pixel pair or a packed "v210" word) compared bit for bit
// under the layout's mask, which drops alpha when the caller coded without it
// and the bits a packed format leaves unused. The layouts below are the only
// thing that differs between the exported loops.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "core/codec_api.h"
#include "core/fourcc.h"

namespace vorel {
namespace {

// How a loop's first argument becomes the units of one row.
enum class Span : uint8_t {
  kPixel,       // one unit per pixel
  kPair,        // one unit per pixel pair; an odd width's last pair is whole
  kV210Pairs,   // packed "v210" words, the argument counting pixel pairs
  kV210Pixels,  // packed "v210" words, the argument counting pixels
};

constexpr uint32_t kMaxUnitBytes = 16;

struct Layout {
  uint32_t unitBytes;                       // 4, 6, 8 or 16
  std::array<uint8_t, kMaxUnitBytes> keep;  // per unit byte, the bits compared
  Span span;
};

constexpr Layout KeepBytes(uint32_t unitBytes, uint32_t first, uint32_t last,
                           Span span = Span::kPixel) {
  Layout l{unitBytes, {}, span};
  for (uint32_t i = first; i <= last; ++i) l.keep[i] = 0xFF;
  return l;
}
constexpr Layout Whole(uint32_t unitBytes, Span span = Span::kPixel) {
  return KeepBytes(unitBytes, 0, unitBytes - 1, span);
}
// A whole unit except some unused bits of one byte.
constexpr Layout WholeBut(uint32_t unitBytes, uint32_t byte, uint8_t unusedBits,
                          Span span = Span::kPixel) {
  Layout l = Whole(unitBytes, span);
  l.keep[byte] = static_cast<uint8_t>(~unusedBits);
  return l;
}

constexpr Layout kWhole16 = Whole(16);
constexpr Layout kLast12Of16 = KeepBytes(16, 4, 15);  // "r4fl" without its alpha float
constexpr Layout kWhole8 = Whole(8);
constexpr Layout kLast6Of8 = KeepBytes(8, 2, 7);   // "b64a", "L64A" without alpha
constexpr Layout kFirst6Of8 = KeepBytes(8, 0, 5);  // "A46L" without alpha
constexpr Layout kWhole6 = Whole(6);
constexpr Layout kWhole4 = Whole(4);
constexpr Layout kFirst3Of4 = KeepBytes(4, 0, 2);  // alpha last ("v408", "VUYA")
constexpr Layout kLast3Of4 = KeepBytes(4, 1, 3);   // alpha first (32, "r408")
// Two unused bits of a 10-bit triple, by where the word's byte order puts them.
constexpr Layout kLowBitsOfByte0 = WholeBut(4, 0, 0x03);   // little-endian, bits 0-1 ("v410")
constexpr Layout kHighBitsOfByte0 = WholeBut(4, 0, 0xC0);  // big-endian, bits 30-31 ("r210")
constexpr Layout kLowBitsOfByte3 = WholeBut(4, 3, 0x03);   // big-endian, bits 0-1 ("R10k")
constexpr Layout kPair4 = Whole(4, Span::kPair);
constexpr Layout kPair8 = Whole(8, Span::kPair);
// "v210": little-endian words of three 10-bit fields, bits 30-31 unused.
constexpr Layout kV210ByPairs = WholeBut(4, 3, 0xC0, Span::kV210Pairs);
constexpr Layout kV210ByWidth = WholeBut(4, 3, 0xC0, Span::kV210Pixels);

// The mask of the bytes [offset, offset + sizeof(W)) of a unit as a word in
// the processor's byte order, so a plain load can be compared under it.
template <typename W>
constexpr W NativeMask(const std::array<uint8_t, kMaxUnitBytes>& keep, uint32_t offset) {
  W w = 0;
  for (uint32_t i = 0; i < sizeof(W); ++i) {
    const uint32_t shift = 8 * (std::endian::native == std::endian::little
                                    ? i
                                    : static_cast<uint32_t>(sizeof(W)) - 1 - i);
    w = static_cast<W>(w | static_cast<W>(static_cast<W>(keep[offset + i]) << shift));
  }
  return w;
}

template <typename W>
inline W LoadWord(const unsigned char* p) {
  W w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Widest word that still fits in the rest of a unit (units are even-sized).
template <uint32_t Left>
using ChunkWord =
    std::conditional_t<(Left >= 8), uint64_t, std::conditional_t<(Left >= 4), uint32_t, uint16_t>>;

// Non-zero when the masked units differ; word-wide loads, no early exit inside a unit.
template <const Layout& L, uint32_t Offset = 0>
inline uint64_t UnitDifference(const unsigned char* a, const unsigned char* b) {
  if constexpr (Offset >= L.unitBytes) {
    return 0;
  } else {
    using W = ChunkWord<L.unitBytes - Offset>;
    constexpr W kMask = NativeMask<W>(L.keep, Offset);
    uint64_t d = 0;
    if constexpr (kMask != 0) {
      d = static_cast<W>((LoadWord<W>(a + Offset) ^ LoadWord<W>(b + Offset)) & kMask);
    }
    return d | UnitDifference<L, Offset + sizeof(W)>(a, b);
  }
}

// Whole units of a row, then at most one partial last "v210" word.
struct RowPlan {
  uint64_t units;
  uint32_t tailMask;  // native-order mask of the partial word; 0 when there is none
};

// Partial last "v210" words: one remaining pair leaves Y1 (bits 0-9), two
// remaining pairs leave Cr1 and Y3 (bits 0-19); the other fields lie beyond
// the row's last pair.
constexpr std::array<uint8_t, kMaxUnitBytes> kV210OneField = {0xFF, 0x03};
constexpr std::array<uint8_t, kMaxUnitBytes> kV210TwoFields = {0xFF, 0xFF, 0x0F};

template <const Layout& L>
constexpr RowPlan PlanRow(uint32_t count) {
  switch (L.span) {
    case Span::kPixel:
      return {count, 0};
    case Span::kPair:
      return {(uint64_t{count} + 1) / 2, 0};
    case Span::kV210Pairs:
    case Span::kV210Pixels:
      break;
  }
  const uint64_t pairs = L.span == Span::kV210Pixels ? (uint64_t{count} + 1) / 2 : count;
  const uint64_t words = (4 * pairs + 2) / 3;  // modulo 4 it is 0, 2 or 3, never 1
  switch (words % 4) {
    case 2:
      return {words - 1, NativeMask<uint32_t>(kV210OneField, 0)};
    case 3:
      return {words - 1, NativeMask<uint32_t>(kV210TwoFields, 0)};
    default:
      return {words, 0};
  }
}

// The one row loop. Row k of an image starts at its first row plus k times its
// own signed stride; bytes after a row's last compared unit are never read.
template <const Layout& L>
CodecStatus CompareImages(uint32_t count, uint32_t height, int32_t rowBytesA, const void* imageA,
                          int32_t rowBytesB, const void* imageB) {
  static_assert(L.unitBytes % 2 == 0 && L.unitBytes <= kMaxUnitBytes);
  const RowPlan plan = PlanRow<L>(count);
  if (height == 0 || (plan.units == 0 && plan.tailMask == 0)) return kVorelOk;

  const auto* rowA = static_cast<const unsigned char*>(imageA);
  const auto* rowB = static_cast<const unsigned char*>(imageB);
  for (uint32_t y = 0; y < height; ++y) {
    // Step only between rows, so no pointer is ever formed beyond the last row.
    if (y != 0) {
      rowA += rowBytesA;
      rowB += rowBytesB;
    }
    const unsigned char* a = rowA;
    const unsigned char* b = rowB;
    for (uint64_t u = 0; u < plan.units; ++u, a += L.unitBytes, b += L.unitBytes) {
      if (UnitDifference<L>(a, b) != 0) return kVorelImagesDiffer;
    }
    if (plan.tailMask != 0 &&
        ((LoadWord<uint32_t>(a) ^ LoadWord<uint32_t>(b)) & plan.tailMask) != 0) {
      return kVorelImagesDiffer;
    }
  }
  return kVorelOk;
}

using CompareFn = CodecStatus (*)(uint32_t, uint32_t, int32_t, const void*, int32_t, const void*);

// What i0F compares per pixel format; formats without alpha use one layout twice.
struct FormatComparison {
  PixelFormat format;
  CompareFn withAlpha;
  CompareFn withoutAlpha;
};

constexpr FormatComparison kFormatComparisons[] = {
    {32, &CompareImages<kWhole4>, &CompareImages<kLast3Of4>},
    {Fcc("r408"), &CompareImages<kWhole4>, &CompareImages<kLast3Of4>},
    {Fcc("v408"), &CompareImages<kWhole4>, &CompareImages<kFirst3Of4>},
    {Fcc("VUYA"), &CompareImages<kWhole4>, &CompareImages<kFirst3Of4>},
    {Fcc("b64a"), &CompareImages<kWhole8>, &CompareImages<kLast6Of8>},
    {Fcc("L64A"), &CompareImages<kWhole8>, &CompareImages<kLast6Of8>},
    {Fcc("r4fl"), &CompareImages<kWhole16>, &CompareImages<kLast12Of16>},
    {Fcc("b48r"), &CompareImages<kWhole6>, &CompareImages<kWhole6>},
    {Fcc("R10k"), &CompareImages<kLowBitsOfByte3>, &CompareImages<kLowBitsOfByte3>},
    {Fcc("r210"), &CompareImages<kHighBitsOfByte0>, &CompareImages<kHighBitsOfByte0>},
    {Fcc("v410"), &CompareImages<kLowBitsOfByte0>, &CompareImages<kLowBitsOfByte0>},
    {Fcc("v216"), &CompareImages<kPair8>, &CompareImages<kPair8>},
    {Fcc("Y216"), &CompareImages<kPair8>, &CompareImages<kPair8>},
    {Fcc("2vuy"), &CompareImages<kPair4>, &CompareImages<kPair4>},
    {Fcc("UYVY"), &CompareImages<kPair4>, &CompareImages<kPair4>},
    {Fcc("yuvs"), &CompareImages<kPair4>, &CompareImages<kPair4>},
    {Fcc("yuvu"), &CompareImages<kPair4>, &CompareImages<kPair4>},
    {Fcc("v210"), &CompareImages<kV210ByWidth>, &CompareImages<kV210ByWidth>},
};

}  // namespace
}  // namespace vorel

extern "C" CodecStatus i0F(PixelFormat pixelFormat, int32_t compareAlpha, uint32_t width,
                           uint32_t height, int32_t rowBytesA, const void* imageA,
                           int32_t rowBytesB, const void* imageB) {
  const auto* end = std::end(vorel::kFormatComparisons);
  const auto* entry =
      std::find_if(std::begin(vorel::kFormatComparisons), end,
                   [pixelFormat](const auto& e) { return e.format == pixelFormat; });
  if (entry == end) return kVorelUnsupported;  // before either image is touched
  const vorel::CompareFn compare = compareAlpha != 0 ? entry->withAlpha : entry->withoutAlpha;
  return compare(width, height, rowBytesA, imageA, rowBytesB, imageB);
}

// The per-layout loops: exported name and layout. Names on one line behave alike.
#define VOREL_COMPARE_LOOPS(X)                                                                  \
  X(i0P, kWhole16) X(i0C, kWhole16)                                                             \
  X(i01, kLast12Of16) X(i0n, kLast12Of16)                                                       \
  X(i0z, kWhole8) X(i08, kWhole8) X(i05, kWhole8)                                               \
  X(i0B, kLast6Of8) X(i0d, kLast6Of8)                                                           \
  X(i0f, kFirst6Of8) X(i0K, kFirst6Of8)                                                         \
  X(i0S, kWhole6) X(i0p, kWhole6)                                                               \
  X(i03, kWhole4) X(i0U, kWhole4) X(i0l, kWhole4) X(ImageVUYACompare, kWhole4) X(i0m, kWhole4)  \
  X(i0k, kLowBitsOfByte0) X(i0E, kLowBitsOfByte0) X(i0N, kLowBitsOfByte0)                       \
  X(i0s, kHighBitsOfByte0) X(i0r, kHighBitsOfByte0)                                             \
  X(i0W, kFirst3Of4) X(i0y, kFirst3Of4) X(ImageVUY_Compare, kFirst3Of4)                         \
  X(i0R, kLast3Of4) X(i0a, kLast3Of4) X(i0X, kLast3Of4)                                         \
  X(i07, kPair4) X(i0j, kPair4) X(ImageUYVYCompare, kPair4) X(i0v, kPair4)                      \
  X(i00, kPair8) X(i0G, kPair8)                                                                 \
  X(i0e, kV210ByPairs)                                                                          \
  X(i0H, kV210ByWidth)

#define VOREL_DEFINE_COMPARE_LOOP(name, layout)                                                \
  extern "C" CodecStatus name(uint32_t count, uint32_t height, int32_t rowBytesA,              \
                              const void* imageA, int32_t rowBytesB, const void* imageB) {     \
    return vorel::CompareImages<vorel::layout>(count, height, rowBytesA, imageA, rowBytesB,    \
                                               imageB);                                        \
  }

VOREL_COMPARE_LOOPS(VOREL_DEFINE_COMPARE_LOOP)

#undef VOREL_DEFINE_COMPARE_LOOP
#undef VOREL_COMPARE_LOOPS
