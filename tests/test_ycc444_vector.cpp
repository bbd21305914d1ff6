// Vector decode routines of the 8-bit 4:4:4 codings against their scalar
// twins (same image bytes, cursor and status for every width, height, stride,
// image placement, row-buffer placement and stream), inside their buffers,
// and worked values of the rebuilding and the 4:2:2 packing. (Their own
// checks, every row-buffer phase, strides off 16, frame faults and twins,
// with every family's: test_vector_twins.cpp; the routes the family and
// universal decoders take to them: test_entry.cpp.)
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/bitio.h"
#include "core/codec.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_registry.h"
#include "families/ycbcr8_444/routines.h"
#include "families/ycbcr8_444/rows.h"
#include "families/common/ycc444_targets.h"
#include "support/buffers.h"
#include "support/coding.h"
#include "support/vector_runs.h"
#include "support/images.h"
#include "support/reduced.h"
#include "support/stream.h"
#include "tables/code_sets.h"

using vorel::Fcc;
namespace cf = vorel::cf;

namespace {

using namespace vorel;
using test::PlacedBuffer;

using Twins = test::EntryTwins;
std::vector<Twins> AllTwins() { return test::TwinsIn(kYCbCrA8bv4444Routines); }

// What a coding holds: alpha, scan, sample convention and start values.
struct Coding {
  bool alpha;
  bool progressive;
  bool zeroBased;
  int slots;
  std::array<int, 4> start;  // in coded order: [A,] Y', Cb, Cr
};

Coding CodingOf(CodingFormat c) {
  const CodingInfo* info = FindCoding(c);
  const std::string name = info->name;
  Coding k{info->alpha, !info->interlaced, name.find("bu") != std::string::npos, info->alpha ? 4 : 3, {}};
  const int y = k.zeroBased ? 110 : 125;
  const int a = k.zeroBased ? (k.progressive ? 128 : 110) : 125;
  k.start = k.alpha ? std::array<int, 4>{a, y, 128, 128} : std::array<int, 4>{y, 128, 128, 0};
  return k;
}

const CodeSet256& CodesOf(const Coding& k) { return k.progressive ? kYCbCrA8bv4444pCodes : kYCbCrA8bv4444iCodes; }
// Code-set column of slot j: luma takes column 1, chroma and alpha column 0.
int ColumnOf(const Coding& k, int j) { return j == (k.alpha ? 1 : 0) ? 1 : 0; }

int64_t StoredRow(PixelFormat f, int32_t w) { return StoredRowBytes(f, w); }

// ---------------------------------------------------------------------------
// Streams.

// One row as coded: raw samples or the residuals of the codes, each pixel
// its samples in coded order.
struct Row {
  bool raw;
  std::vector<std::array<int, 4>> pixels;
};

std::vector<uint8_t> StreamOf(const Coding& k, const std::vector<Row>& rows, int32_t startWord = 0,
                              uint32_t startBit = 0, size_t bytes = 0) {
  size_t need = 4 * static_cast<size_t>(startWord) + 64;
  for (const Row& r : rows) need += 8 * r.pixels.size() + 4;  // 16-bit codes at most
  test::StreamBuilder b(bytes != 0 ? bytes : need, startWord, startBit);
  for (const Row& r : rows) {
    b.Bits(r.raw ? 1u : 0u, 1);
    for (const std::array<int, 4>& p : r.pixels) {
      for (int j = 0; j < k.slots; ++j) {
        const uint32_t v = static_cast<uint32_t>(p[static_cast<size_t>(j)]) & 0xFFu;
        if (r.raw) {
          b.Bits(v, 8);
        } else {
          b.Code(CodesOf(k), ColumnOf(k, j), v);
        }
      }
    }
  }
  return b.Finish();
}

// Stream kinds: random bytes; coded rows of small residuals, as photographs
// give; rows raw or coded with residuals of every size; only the longest
// codes, which run past the read bound.
enum class Stream { kRandom, kSmooth, kMixed, kLong };
const char* KindName(Stream s) {
  switch (s) {
    case Stream::kRandom: return "random";
    case Stream::kSmooth: return "smooth";
    case Stream::kMixed: return "mixed";
    case Stream::kLong: return "long";
  }
  return "?";
}

std::vector<uint8_t> MakeStream(CodingFormat c, int32_t w, int32_t h, int32_t startWord, uint32_t startBit,
                                Stream kind, uint32_t seed) {
  const Coding k = CodingOf(c);
  const size_t bytes = 4 * static_cast<size_t>(startWord) +
                       static_cast<size_t>(k.alpha ? YCbCrA8bv4444pCodingBufferSize(w, h)
                                                   : YCbCr8bv444pCodingBufferSize(w, h)) +
                       64;
  std::mt19937 rng(seed);
  if (kind == Stream::kRandom) return test::RandomBytes(bytes, seed);
  std::vector<Row> rows;
  for (int32_t y = 0; y < h; ++y) {
    Row r{kind == Stream::kMixed && rng() % 4 == 0, {}};
    for (int32_t x = 0; x < w; ++x) {
      std::array<int, 4> p{};
      for (int j = 0; j < k.slots; ++j) {
        if (kind == Stream::kLong) {
          p[static_cast<size_t>(j)] = test::LongestResidual(CodesOf(k), ColumnOf(k, j));
        } else if (r.raw || (kind == Stream::kMixed && rng() % 10 < 3)) {
          p[static_cast<size_t>(j)] = static_cast<int>(rng() % 256);
        } else {
          p[static_cast<size_t>(j)] = static_cast<int>(rng() % 7) - 3;
        }
      }
      r.pixels.push_back(p);
    }
    rows.push_back(r);
  }
  // The longest codes fill more than the bound: the builder drops what
  // passes its buffer, the decoders see zero bits there.
  return StreamOf(k, rows, startWord, startBit, bytes);
}

// ---------------------------------------------------------------------------
// Runs.

struct Placement {
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  size_t basePhase;  // of baseAddr past a 16-byte boundary
  size_t rowBufferPhase;
  int32_t startWord;
  uint32_t startBit;
  int32_t alphaFill;
};

std::string Describe(const Placement& p) {
  std::ostringstream s;
  s << "w" << p.width << " h" << p.height << " rb" << p.rowBytes << " base+" << p.basePhase << " rowBuffer+"
    << p.rowBufferPhase << " start (" << p.startWord << ", " << p.startBit << ") fill " << p.alphaFill;
  return s.str();
}

struct Outcome {
  std::vector<uint8_t> image;
  CodecStatus status;
  int32_t word;
  uint32_t bit;
  bool inside;  // nothing stored outside the image block and the row buffer
};

// Runs a routine on an image block (filled with 0xA5) and a row buffer of
// exactly the routine's row-buffer size, each at its phase between guard
// bytes.
Outcome RunOn(const RoutineEntry& e, const Placement& p, const std::vector<uint8_t>& coded) {
  const size_t stride = static_cast<size_t>(std::abs(p.rowBytes));
  PlacedBuffer image(stride * static_cast<size_t>(p.height), p.basePhase, 0xA5);
  std::unique_ptr<PlacedBuffer> rowBuffer;
  if (TakesRowBuffer(e.signature)) {
    rowBuffer = std::make_unique<PlacedBuffer>(static_cast<size_t>(e.rowBufferBytes(p.width)), p.rowBufferPhase, 0x5A);
  }
  PlacedBuffer stream(coded, 0, 0xC3);
  Outcome o{};
  o.word = p.startWord;
  o.bit = p.startBit;
  const RoutineCall call{p.width, p.height, p.rowBytes, image.data(), 0, &o.word, &o.bit, stream.data(),
                         rowBuffer != nullptr ? rowBuffer->data() : nullptr,
                         TakesAlphaFill(e.signature) ? p.alphaFill : 1};
  o.status = e.call(call);
  o.image = image.bytes();
  o.inside = image.GuardsIntact() && (rowBuffer == nullptr || rowBuffer->GuardsIntact());
  return o;
}

// The status a vector routine gives where its twin gives `scalar`: the
// progressive ones also report a stride that is not a multiple of 16.
CodecStatus VectorStatus(const RoutineEntry& v, int32_t rowBytes, CodecStatus scalar) {
  if (v.vector && TakesRowBuffer(v.signature) && std::abs(rowBytes) % 16 != 0 && scalar == kVorelOk) {
    return kVorelMisalignedRowBytes;
  }
  return scalar;
}

void ExpectSame(const Twins& t, const Placement& p, const std::vector<uint8_t>& coded, const std::string& what) {
  const Outcome s = RunOn(*t.scalar, p, coded);
  const Outcome v = RunOn(*t.vec, p, coded);
  const std::string where = std::string(t.vec->name) + " " + what + " " + Describe(p);
  ASSERT_EQ(v.status, VectorStatus(*t.vec, p.rowBytes, s.status)) << where;
  ASSERT_EQ(v.word, s.word) << where;
  ASSERT_EQ(v.bit, s.bit) << where;
  ASSERT_TRUE(v.image == s.image) << where;
  ASSERT_TRUE(v.inside) << where;
  ASSERT_TRUE(s.inside) << where;
}

// A stride of whole 16-byte blocks holding the row, and `extra` blocks more.
int32_t Stride16(PixelFormat f, int32_t width, int extra) {
  return static_cast<int32_t>((StoredRow(f, width) + 15) / 16 * 16 + 16 * extra);
}

constexpr int32_t kFills[] = {1, 0, 0x100, 0x1FF};

// ---------------------------------------------------------------------------

// The property: widths 1 to 65 (every odd width at every base phase) and
// rows of several decoder chunks, heights 1 to 4, both stride signs, every
// base phase, row-buffer phases, raw and coded rows, every start bit.
TEST(Ycc444Vector, SameAsScalarTwinForEveryPlacement) {
  std::vector<int32_t> widths;
  for (int32_t w = 1; w <= 65; ++w) widths.push_back(w);
  uint32_t seed = 1;
  for (const Twins& t : AllTwins()) {
    for (int32_t w : widths) {
      for (int sign : {1, -1}) {
        for (size_t base = 0; base < 16; ++base) {
          ++seed;
          if (!vorel::test::Takes(base, 4, static_cast<size_t>(w) + (sign > 0 ? 0 : 2))) continue;  // reduced: a quarter of the phases
          const Stream kind = seed % 5 == 0 ? Stream::kRandom : seed % 5 == 1 ? Stream::kSmooth : Stream::kMixed;
          const int32_t h = 1 + static_cast<int32_t>(seed % 4);
          const int32_t startWord = static_cast<int32_t>(seed % 3);
          const uint32_t startBit = (seed * 7) % 32;
          // Mostly whole 16-byte blocks; now and then the row and 4 to 12 bytes.
          const int32_t stride = seed % 7 == 0 ? static_cast<int32_t>(StoredRow(t.vec->format, w) + 4 * (1 + seed % 3))
                                               : Stride16(t.vec->format, w, static_cast<int>(seed % 2));
          const std::vector<uint8_t> coded = MakeStream(t.vec->coding, w, h, startWord, startBit, kind, seed);
          const Placement p{w, h, sign * stride, base, (base * 5 + seed) % 16, startWord, startBit, kFills[seed % 4]};
          ExpectSame(t, p, coded, KindName(kind));
        }
      }
    }
  }
}

TEST(Ycc444Vector, SameAsScalarTwinAcrossChunks) {
  // Rows of more than one chunk of the decoders (256 pixels), odd and even,
  // the last chunk ending on every remainder of the eight pixels the vector
  // steps take between two tests.
  uint32_t seed = 500;
  for (const Twins& t : AllTwins()) {
    for (int32_t w : {255, 256, 257, 264, 266, 267, 268, 269, 271, 300, 513, 515, 1030}) {
      for (size_t base : {0u, 4u, 7u, 12u}) {
        ++seed;
        const Stream kind = seed % 3 == 0 ? Stream::kRandom : seed % 3 == 1 ? Stream::kSmooth : Stream::kMixed;
        const std::vector<uint8_t> coded = MakeStream(t.vec->coding, w, 3, 1, seed % 32, kind, seed);
        const int sign = seed % 2 ? 1 : -1;
        const Placement p{w, 3, sign * Stride16(t.vec->format, w, 0), base, (seed * 3) % 16, 1, seed % 32, 1};
        ExpectSame(t, p, coded, KindName(kind));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Worked values, through the vector paths (blocks of four pixels, eight for
// the 4:2:2 packing).

// Decodes `rows` (width 16 or 17) with a routine; the stored rows, top first.
std::vector<std::vector<uint8_t>> DecodeRows(const RoutineEntry& e, const std::vector<Row>& rows,
                                             int32_t alphaFill = 1) {
  const Coding k = CodingOf(e.coding);
  const int32_t w = static_cast<int32_t>(rows[0].pixels.size());
  const int32_t h = static_cast<int32_t>(rows.size());
  const std::vector<uint8_t> coded = StreamOf(k, rows);
  const int32_t stride = Stride16(e.format, w, 0);
  const Outcome o = RunOn(e, {w, h, stride, 0, 0, 0, 0, alphaFill}, coded);
  EXPECT_EQ(o.status, kVorelOk) << e.name;
  EXPECT_TRUE(o.inside) << e.name;
  std::vector<std::vector<uint8_t>> out;
  for (int32_t y = 0; y < h; ++y) {
    const auto* r = o.image.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
    out.emplace_back(r, r + StoredRow(e.format, w));
  }
  return out;
}

// Pixel samples in coded order, from Y', Cb, Cr and A.
std::array<int, 4> Samples(const Coding& k, int y, int cb, int cr, int a) {
  return k.alpha ? std::array<int, 4>{a, y, cb, cr} : std::array<int, 4>{y, cb, cr, 0};
}

// The stored pixel of the native layouts from Y', Cb, Cr and the alpha byte.
std::vector<uint8_t> NativePixel(PixelFormat f, int y, int cb, int cr, int a) {
  if (f == Fcc("v408")) return {static_cast<uint8_t>(cb), static_cast<uint8_t>(y), static_cast<uint8_t>(cr), static_cast<uint8_t>(a)};
  return {static_cast<uint8_t>(a), static_cast<uint8_t>(y), static_cast<uint8_t>(cb), static_cast<uint8_t>(cr)};
}

// A stored pair of the 4:2:2 layouts.
std::vector<uint8_t> Pair(PixelFormat f, int y0, int cb, int y1, int cr) {
  const auto b = [](int v) { return static_cast<uint8_t>(v); };
  if (f == Fcc("2vuy")) return {b(cb), b(y0), b(cr), b(y1)};
  if (f == Fcc("yuvs")) return {b(y0), b(cb), b(y1), b(cr)};
  return {b(y0), b(cr), b(y1), b(cb)};  // "UYVY"
}

std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(Ycc444Vector, PackedPairsFilterChromaAndPlaceLuma) {
  // A raw row of 17 pixels: even ones (A 1, Y' 50, Cb 100, Cr 200), odd ones
  // (2, 60, 110, 210), the last (0, 0, 0, 0). Pair 0 filters with pixel 0
  // standing for pixel -1: Cb (100 + 200 + 110 + 2) >> 2 = 103, Cr 203; the
  // next pairs (110 + 200 + 110 + 2) >> 2 = 105, 205; the last pair is its
  // pixel twice, Cb (110 + 2) >> 2 = 28, Cr 53. Zero-based luma goes 16 up.
  for (const Twins& t : AllTwins()) {
    if (test::PixelsPerUnit(t.vec->format) != 2) continue;
    const Coding k = CodingOf(t.vec->coding);
    Row raw{true, {}};
    for (int x = 0; x < 16; ++x) raw.pixels.push_back(x % 2 ? Samples(k, 60, 110, 210, 2) : Samples(k, 50, 100, 200, 1));
    raw.pixels.push_back(Samples(k, 0, 0, 0, 0));
    const int up = k.zeroBased ? 16 : 0;
    std::vector<std::vector<uint8_t>> pairs{Pair(t.vec->format, 50 + up, 103, 60 + up, 203)};
    for (int j = 1; j < 8; ++j) pairs.push_back(Pair(t.vec->format, 50 + up, 105, 60 + up, 205));
    pairs.push_back(Pair(t.vec->format, up, 28, up, 53));
    for (const RoutineEntry* e : {t.vec, t.scalar}) {
      EXPECT_EQ(DecodeRows(*e, {raw})[0], Join(pairs)) << e->name;
    }
  }
}

TEST(Ycc444Vector, ZeroBasedLumaIntoThe422Layouts) {
  // Y' 0, 16, 219, 220, 238, 239, 240, 255 become 16, 32, 235, 236, 254,
  // 254, 254, 254; the video-range codings keep them.
  const int in[] = {0, 16, 219, 220, 238, 239, 240, 255};
  const int out[] = {16, 32, 235, 236, 254, 254, 254, 254};
  for (const Twins& t : AllTwins()) {
    if (test::PixelsPerUnit(t.vec->format) != 2) continue;
    const Coding k = CodingOf(t.vec->coding);
    Row raw{true, {}};
    for (int x = 0; x < 16; ++x) raw.pixels.push_back(Samples(k, in[x % 8], 128, 128, 7));
    std::vector<std::vector<uint8_t>> pairs;
    for (int j = 0; j < 8; ++j) {
      const int y0 = in[(2 * j) % 8], y1 = in[(2 * j + 1) % 8];
      pairs.push_back(k.zeroBased ? Pair(t.vec->format, out[(2 * j) % 8], 128, out[(2 * j + 1) % 8], 128)
                                  : Pair(t.vec->format, y0, 128, y1, 128));
    }
    for (const RoutineEntry* e : {t.vec, t.scalar}) {
      EXPECT_EQ(DecodeRows(*e, {raw})[0], Join(pairs)) << e->name;
    }
  }
}

TEST(Ycc444Vector, SumsFromTheLeftWrap) {
  // Coded rows from the start values: pixel 0 reaches 250 in every channel,
  // pixel 1 adds 10 (4), pixels 2 to 6 add nothing, pixel 7 reaches 255
  // and pixel 8 adds 1 (0) inside a block of four; the rest add 1. A second
  // coded row starts from the first pixel of the first (250).
  for (const Twins& t : AllTwins()) {
    const Coding k = CodingOf(t.vec->coding);
    Row row{false, {}};
    std::array<int, 4> first{}, reach255{};
    for (int j = 0; j < k.slots; ++j) {
      first[static_cast<size_t>(j)] = 250 - k.start[static_cast<size_t>(j)];
      reach255[static_cast<size_t>(j)] = 251;  // 4 + 251 = 255
    }
    const std::array<int, 4> ten{10, 10, 10, 10}, zero{}, one{1, 1, 1, 1};
    row.pixels = {first, ten, zero, zero, zero, zero, zero, reach255, one};
    while (row.pixels.size() < 16) row.pixels.push_back(one);
    std::vector<int> want{250, 4, 4, 4, 4, 4, 4, 255, 0};
    while (want.size() < 16) want.push_back(want.back() + 1);
    Row second = row;
    second.pixels[0] = zero;  // starts at 250 again: the same row
    const bool native = test::PixelsPerUnit(t.vec->format) == 1;
    const int fill = t.vec->format == Fcc("v408") ? 235 : 255;
    std::vector<std::vector<uint8_t>> pixels;
    for (int x = 0; x < 16; x += native ? 1 : 2) {
      const int v = want[static_cast<size_t>(x)];
      if (native) {
        pixels.push_back(NativePixel(t.vec->format, v, v, v, k.alpha ? v : fill));
      } else {
        // Chroma filtered over pixels x - 1, x, x + 1; luma of zero-based
        // codings 16 up, at most 254.
        const int prev = want[static_cast<size_t>(x > 0 ? x - 1 : 0)], next = want[static_cast<size_t>(x + 1)];
        const int c = (prev + 2 * v + next + 2) >> 2;
        const auto luma = [&](int y) { return k.zeroBased ? (y + 16 > 254 ? 254 : y + 16) : y; };
        pixels.push_back(Pair(t.vec->format, luma(v), c, luma(next), c));
      }
    }
    const std::vector<Row> rows = k.progressive ? std::vector<Row>{row} : std::vector<Row>{row, second};
    for (const RoutineEntry* e : {t.vec, t.scalar}) {
      const auto got = DecodeRows(*e, rows);
      for (const auto& r : got) EXPECT_EQ(r, Join(pixels)) << e->name;
    }
  }
}

TEST(Ycc444Vector, PlanarPredictionsAtTheirExtremes) {
  // Row 0 raw: every sample 255 at even pixels, 0 at odd ones. Row 1 comes
  // back 0 at even pixels and 255 at odd ones: an odd pixel sees L = U = 0
  // and UL = 255, prediction -128, with 127 giving 255; an even one sees
  // L = U = 255, UL = 0, prediction 382, with 130 giving 0; pixel 0 is
  // predicted by the pixel above alone (255 + 1).
  for (const Twins& t : AllTwins()) {
    const Coding k = CodingOf(t.vec->coding);
    if (!k.progressive) continue;
    Row row0{true, {}}, row1{false, {}};
    for (int x = 0; x < 16; ++x) {
      const int v = x % 2 ? 0 : 255;
      row0.pixels.push_back({v, v, v, k.alpha ? v : 0});
      const int r = x == 0 ? 1 : x % 2 ? 127 : 130;
      row1.pixels.push_back({r, r, r, k.alpha ? r : 0});
    }
    const bool native = test::PixelsPerUnit(t.vec->format) == 1;
    const int fill = t.vec->format == Fcc("v408") ? 235 : 255;
    std::vector<std::vector<uint8_t>> want;
    for (int x = 0; x < 16; x += native ? 1 : 2) {
      const int v = x % 2 ? 255 : 0;
      if (native) {
        want.push_back(NativePixel(t.vec->format, v, v, v, k.alpha ? v : fill));
      } else {
        // Pairs of (0, 255): chroma (0 + 0 + 255 + 2) >> 2 = 64 in pair 0,
        // (255 + 0 + 255 + 2) >> 2 = 128 after it.
        const int c = x == 0 ? 64 : 128;
        want.push_back(Pair(t.vec->format, k.zeroBased ? 16 : 0, c, k.zeroBased ? 254 : 255, c));
      }
    }
    for (const RoutineEntry* e : {t.vec, t.scalar}) {
      EXPECT_EQ(DecodeRows(*e, {row0, row1})[1], Join(want)) << e->name;
    }
  }
}

TEST(Ycc444Vector, AlphaFillOfTheNativeLayouts) {
  // Codings without alpha write the fill: "v408" 235 or 16, "r408" 255 or
  // 0, in raw and coded rows alike.
  for (const Twins& t : AllTwins()) {
    const Coding k = CodingOf(t.vec->coding);
    if (test::PixelsPerUnit(t.vec->format) != 1 || k.alpha) continue;
    const bool v408 = t.vec->format == Fcc("v408");
    Row raw{true, std::vector<std::array<int, 4>>(16, std::array<int, 4>{7, 8, 9, 0})};
    Row coded{false, std::vector<std::array<int, 4>>(16, std::array<int, 4>{1, 2, 3, 0})};
    for (int32_t fill : kFills) {
      const int want = (fill & 0xFF) != 0 ? (v408 ? 235 : 255) : (v408 ? 16 : 0);
      for (const auto& r : DecodeRows(*t.vec, {raw, coded, coded}, fill)) {
        for (size_t x = 0; x < 16; ++x) EXPECT_EQ(r[4 * x + (v408 ? 3 : 0)], want) << t.vec->name << " " << fill;
      }
    }
  }
}

TEST(Ycc444Vector, VuyaDecodersMatchTheUnitByUnitRows) {
  // "VUYA" has no vector routine, but its decoders from the video-range
  // codings rebuild rows with the SSE2 steps; the same decoders with the
  // unit-by-unit rows are the reference: every width to 65 and rows of
  // several chunks, both stride signs, padded strides, every base and row
  // buffer phase, every stream kind, with and without alpha, fills included.
  const auto reference = [](const RoutineEntry& e) {
    RoutineEntry r = e;
    const Coding k = CodingOf(e.coding);
    using ycc444::NativeTarget;
    using ycc444_8::VideoCoding;
    r.body = k.alpha ? (k.progressive ? &Decoder<VideoCoding<true, true>, NativeTarget<pf::kVUYA, true>>::Run
                                      : &Decoder<VideoCoding<true, false>, NativeTarget<pf::kVUYA, true>>::Run)
                     : (k.progressive ? &Decoder<VideoCoding<false, true>, NativeTarget<pf::kVUYA, false>>::Run
                                      : &Decoder<VideoCoding<false, false>, NativeTarget<pf::kVUYA, false>>::Run);
    return r;
  };
  std::vector<int32_t> widths;
  for (int32_t w = 1; w <= 65; ++w) widths.push_back(w);
  for (int32_t w : {255, 256, 257, 264, 269, 513, 1030}) widths.push_back(w);
  uint32_t seed = 900;
  int routines = 0;
  for (const RoutineEntry& e : kYCbCrA8bv4444Routines) {
    if (e.direction != Direction::kDecode || e.format != Fcc("VUYA") || CodingOf(e.coding).zeroBased) continue;
    ++routines;
    const RoutineEntry units = reference(e);
    const Twins t{&e, &units};
    for (int32_t w : widths) {
      for (int sign : {1, -1}) {
        ++seed;
        const Stream kind = seed % 4 == 0   ? Stream::kRandom
                            : seed % 4 == 1 ? Stream::kSmooth
                            : seed % 4 == 2 ? Stream::kMixed
                                            : Stream::kLong;
        const int32_t h = 1 + static_cast<int32_t>(seed % 4);
        const int32_t startWord = static_cast<int32_t>(seed % 3);
        const uint32_t startBit = (seed * 7) % 32;
        const int32_t stride = static_cast<int32_t>(StoredRow(e.format, w) + 4 * (seed % 3));
        const std::vector<uint8_t> coded = MakeStream(e.coding, w, h, startWord, startBit, kind, seed);
        const Placement p{w, h, sign * stride, seed % 16, (seed * 5) % 16, startWord, startBit, kFills[seed % 4]};
        ExpectSame(t, p, coded, KindName(kind));
        if (HasFatalFailure()) return;
      }
    }
  }
  EXPECT_EQ(routines, 4);
}

}  // namespace
