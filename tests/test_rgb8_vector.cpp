// Vector decode routines of the 8-bit R'G'B' codings into 32 against their
// scalar twins: the same image bytes, cursor and status for every width,
// height, stride, image and row-buffer placement and stream (hand-made,
// random, coded from images), nothing touched outside the image rows and
// the row buffer's size; the values they rebuild where the sums and
// predictions wrap; the alpha they fill. The decoders into the other
// layouts of R'G'B' bytes, which rebuild their rows with the same SSE2
// steps, against the scalar decoders into 32; those that rebuild their
// progressive rows a band at a time against themselves a row at a time.
// (Their own checks, every row-buffer phase and the row kept there, strides
// off 16, frame faults and twins, with every family's: test_vector_twins.cpp;
// the decoders' routes to them: test_entry.cpp.)
#include <gtest/gtest.h>

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "families/rgb8/routines.h"
#include "families/rgb8/routine_types.h"
#include "support/band_rows.h"
#include "support/buffers.h"
#include "support/vector_runs.h"
#include "support/images.h"
#include "support/stream.h"
#include "tables/code_sets.h"
#include "core/row_bands.h"

namespace {

using namespace vorel;
using test::PlacedBuffer;
using test::StreamBuilder;

using Twins = test::EntryTwins;
std::vector<Twins> AllTwins() { return test::TwinsIn(kRGBA8bfRoutines); }

bool IsAlpha(CodingFormat c) { return c == cf::kRGBA8bfi || c == cf::kRGBA8bfp; }
bool IsProgressive(CodingFormat c) { return c == cf::kRGB8bfp || c == cf::kRGBA8bfp; }
const CodeSet256& CodesOf(CodingFormat c) { return IsProgressive(c) ? kRGBA8bfpCodes : kRGBA8bfiCodes; }
uint32_t Bound(CodingFormat c, int32_t w, int32_t h) {
  return IsAlpha(c) ? RGBA8bfpCodingBufferSize(w, h) : RGB8bfpCodingBufferSize(w, h);
}

constexpr int kChroma = 0;  // code-table column of A, G - R, B - G
constexpr int kLuma = 1;    // of R

// A pixel's residuals (alpha ignored without alpha), coded in stream order:
// A, R, then G less R and B less G.
struct Residuals {
  int a, r, g, b;
};
void PutPixel(StreamBuilder& s, CodingFormat c, const Residuals& p) {
  const CodeSet256& set = CodesOf(c);
  if (IsAlpha(c)) s.Code(set, kChroma, static_cast<uint32_t>(p.a & 255));
  s.Code(set, kLuma, static_cast<uint32_t>(p.r & 255));
  s.Code(set, kChroma, static_cast<uint32_t>((p.g - p.r) & 255));
  s.Code(set, kChroma, static_cast<uint32_t>((p.b - p.g) & 255));
}

// Stream kinds: random bits; rows raw or coded with mostly small residuals;
// coded rows of residuals 0 and 1 only (the shortest codes, several pixels
// a lookup); only the longest codes (they run past the read bound).
enum class Stream { kRandom, kMixed, kShort, kLong };

// A frame's rows from word startWord, bit startBit of a buffer of exactly
// 4 x startWord + the bound bytes.
std::vector<uint8_t> MakeStream(CodingFormat c, int32_t w, int32_t h, int32_t startWord, uint32_t startBit,
                                Stream kind, uint32_t seed) {
  std::mt19937 rng(seed);
  const size_t bytes = 4 * static_cast<size_t>(startWord) + Bound(c, w, h);
  if (kind == Stream::kRandom) return test::RandomBytes(bytes, seed);
  StreamBuilder s(bytes, startWord, startBit);
  const CodeSet256& set = CodesOf(c);
  const int longLuma = test::LongestResidual(set, kLuma), longChroma = test::LongestResidual(set, kChroma);
  const auto small = [&]() {
    if (kind == Stream::kShort) return static_cast<int>(rng() % 4 == 0);
    return rng() % 8 != 0 ? static_cast<int>(rng() % 7) - 3 : static_cast<int>(rng() % 256);
  };
  for (int32_t y = 0; y < h; ++y) {
    const bool raw = kind == Stream::kMixed && rng() % 4 == 0;
    s.Bits(raw ? 1u : 0u, 1);
    for (int32_t x = 0; x < w; ++x) {
      if (raw) {
        s.Bits(rng(), IsAlpha(c) ? 32 : 24);
      } else if (kind == Stream::kLong) {
        // Residuals whose chained codes are the longest: G - R and B - G.
        PutPixel(s, c, {longChroma, longLuma, longLuma + longChroma, longLuma + 2 * longChroma});
      } else {
        const int r = small();
        const int g = r + small();
        PutPixel(s, c, {small(), r, g, g + small()});
      }
    }
  }
  return s.Finish();
}

// Smooth pixel rows (with noise rows that the encoder writes raw), coded by
// the scalar encoder of the coding from 32.
std::vector<uint8_t> EncodedStream(CodingFormat c, int32_t w, int32_t h, int32_t startWord, uint32_t startBit,
                                   uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> pixels(4 * static_cast<size_t>(w) * static_cast<size_t>(h));
  size_t i = 0;
  for (int32_t y = 0; y < h; ++y) {
    const bool noise = rng() % 5 == 0;
    int s[4] = {static_cast<int>(rng() & 255), static_cast<int>(rng() & 255), static_cast<int>(rng() & 255),
                static_cast<int>(rng() & 255)};
    for (int32_t x = 0; x < w; ++x) {
      for (int& v : s) {
        v = noise ? static_cast<int>(rng() & 255) : (v + static_cast<int>(rng() % 5) - 2) & 255;
        pixels[i++] = static_cast<uint8_t>(v);
      }
    }
  }
  const std::string name = std::string("Vorel") + FindCoding(c)->name + (IsAlpha(c) ? "FromARGBEncode" : "From_RGBEncode");
  const RoutineEntry* enc = test::RoutineNamed(name);
  EXPECT_NE(enc, nullptr) << name;
  PlacedBuffer source(pixels, 0);
  PlacedBuffer coded(4 * static_cast<size_t>(startWord) + Bound(c, w, h), 0, 0);
  test::Args a;
  a.width = w;
  a.height = h;
  a.rowBytes = 4 * w;
  a.baseAddr = source.data();
  a.codedBuffer = coded.data();
  Cursor cursor{startWord, startBit};
  EXPECT_EQ(test::CallRoutine(*enc, a, cursor), 0) << name;
  return coded.bytes();
}

struct Placement {
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  size_t basePhase;       // of baseAddr past a 16-byte boundary
  size_t rowBufferPhase;  // of rowBuffer
  int32_t startWord;
  uint32_t startBit;
  int32_t alphaFill = 1;
};

struct Outcome {
  std::vector<uint8_t> image;
  std::vector<uint8_t> rowBuffer;
  CodecStatus status;
  Cursor end;
  bool untouchedOutside;  // nothing written outside the image block and the row buffer's size
};

// Runs a routine on an image block (0xA5, rows and padding) and a row buffer
// of exactly the routine's row-buffer size, each at its phase between guard
// bytes, and a coded buffer of exactly its bytes (under AddressSanitizer a
// load or store past any of them is reported where it happens).
Outcome RunRoutine(const RoutineEntry& e, const Placement& p, const std::vector<uint8_t>& coded) {
  const size_t stride = static_cast<size_t>(std::abs(p.rowBytes));
  PlacedBuffer image(stride * static_cast<size_t>(p.height), p.basePhase, 0xA5);
  PlacedBuffer rowBuffer(static_cast<size_t>(e.rowBufferBytes(p.width)), p.rowBufferPhase, 0x5A);
  PlacedBuffer codedBuffer(coded, 0);
  Outcome o{};
  o.end = Cursor{p.startWord, p.startBit};
  test::Args a;
  a.width = p.width;
  a.height = p.height;
  a.rowBytes = p.rowBytes;
  a.baseAddr = image.data();
  a.codedBuffer = codedBuffer.data();
  a.rowBuffer = rowBuffer.data();
  a.alphaFill = p.alphaFill;
  o.status = test::CallRoutine(e, a, o.end);
  o.image = image.bytes();
  o.rowBuffer = rowBuffer.bytes();
  o.untouchedOutside = image.GuardsIntact() && rowBuffer.GuardsIntact() && codedBuffer.bytes() == coded;
  return o;
}

// The status a vector routine gives where its twin gives `scalar`: the
// progressive ones also flag a stride that is not a multiple of 16.
CodecStatus VectorStatus(CodingFormat c, int32_t rowBytes, CodecStatus scalar) {
  if (IsProgressive(c) && std::abs(rowBytes) % 16 != 0 && scalar == kVorelOk) return kVorelMisalignedRowBytes;
  return scalar;
}

std::string Where(const Twins& t, const Placement& p, const std::string& what) {
  return std::string(t.vec->name) + " " + what + " w" + std::to_string(p.width) + " h" + std::to_string(p.height) +
         " rb" + std::to_string(p.rowBytes) + " base+" + std::to_string(p.basePhase) + " rowBuffer+" +
         std::to_string(p.rowBufferPhase) + " start " + std::to_string(p.startWord) + ":" +
         std::to_string(p.startBit) + " fill " + std::to_string(p.alphaFill);
}

// The vector routine's outcome, after checking it against its twin's.
Outcome ExpectSame(const Twins& t, const Placement& p, const std::vector<uint8_t>& coded, const std::string& what) {
  const Outcome s = RunRoutine(*t.scalar, p, coded);
  const Outcome v = RunRoutine(*t.vec, p, coded);
  const std::string where = Where(t, p, what);
  EXPECT_EQ(v.status, VectorStatus(t.vec->coding, p.rowBytes, s.status)) << where;
  EXPECT_EQ(v.end, s.end) << where;
  EXPECT_TRUE(v.image == s.image) << where;
  EXPECT_TRUE(v.untouchedOutside) << where;
  EXPECT_TRUE(s.untouchedOutside) << where;
  return v;
}

// The smallest stride of 4 x width bytes that is a multiple of 16, plus
// `extra` bytes.
int32_t Stride16(int32_t width, int32_t extra) { return (4 * width + 15) / 16 * 16 + extra; }

TEST(Rgb8Vector, SameAsScalarTwinForEveryPlacement) {
  // Widths 1 to 65 at every base phase, both stride signs, strides a
  // multiple of 16 and not, raw and coded rows; and rows longer than the
  // 256 pixels the rows are decoded a chunk at a time, of several chunks
  // ending on every remainder of the eight pixels the vector steps take
  // between two tests.
  std::vector<int32_t> widths;
  for (int32_t w = 1; w <= 65; ++w) widths.push_back(w);
  for (int32_t w : {255, 256, 257, 260, 264, 266, 267, 269, 270, 271, 300, 513, 515, 771, 1030}) widths.push_back(w);
  uint32_t seed = 1;
  for (const Twins& t : AllTwins()) {
    for (int32_t w : widths) {
      for (int sign : {1, -1}) {
        for (size_t base = 0; base < 16; base += w > 65 ? 5 : 1) {
          ++seed;
          const int32_t h = 1 + static_cast<int32_t>(seed % 4);
          const int32_t startWord = static_cast<int32_t>(seed % 3);
          const uint32_t startBit = (seed * 7) % 32;
          const Stream kind = seed % 4 == 0 ? Stream::kRandom : seed % 4 == 1 ? Stream::kShort : Stream::kMixed;
          const std::vector<uint8_t> coded = MakeStream(t.vec->coding, w, h, startWord, startBit, kind, seed);
          // Every other stride is 4 bytes off a multiple of 16.
          const int32_t stride = Stride16(w, seed % 2 == 0 ? 0 : seed % 4 == 1 ? 4 : 16);
          const Placement p{w, h, sign * stride, base, (base * 5 + seed) % 16, startWord, startBit};
          ExpectSame(t, p, coded, kind == Stream::kRandom ? "random" : kind == Stream::kShort ? "short" : "mixed");
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

TEST(Rgb8Vector, SameAsScalarTwinOnCodedImages) {
  // Frames the encoder codes from smooth rows with noise rows among them
  // (written raw), as wide as a few chunks.
  uint32_t seed = 40;
  for (const Twins& t : AllTwins()) {
    for (int32_t w : {7, 16, 64, 255, 256, 700, 1920}) {
      for (size_t base : {0u, 4u, 9u}) {
        ++seed;
        const int32_t h = w > 700 ? 3 : 6;
        const std::vector<uint8_t> coded = EncodedStream(t.vec->coding, w, h, 1, 9, seed);
        const Placement p{w, h, (seed % 2 ? -1 : 1) * Stride16(w, 0), base, seed % 16, 1, 9};
        ExpectSame(t, p, coded, "coded image");
      }
    }
  }
}

TEST(Rgb8Vector, DecodersIntoOtherByteLayoutsWriteTheScalarPixelsOf32) {
  // The layouts of R'G'B' bytes other than 32 (pixels of three bytes take
  // twelve bytes a step, those of four are rearranged in their lanes):
  // every width to 65 and rows of several chunks, both stride signs,
  // strides of the stored row or a little more, every stream kind. Each
  // pixel holds the samples of the scalar decoder into 32 (alpha, or the
  // fill, where the layout has a place for it); status and cursor are its;
  // the padding and everything around the image stay untouched.
  std::vector<int32_t> widths;
  for (int32_t w = 1; w <= 65; ++w) widths.push_back(w);
  for (int32_t w : {255, 256, 257, 260, 264, 266, 267, 269, 270, 271, 300, 513, 515, 771, 1030}) widths.push_back(w);
  const SamplePlaces at32 = FindPixelFormat(pf::k32)->places;
  uint32_t seed = 500;
  for (PixelFormat format : {pf::k24, pf::k24BG, pf::kABGR, pf::kRGBA, pf::kBGRA}) {
    const PixelFormatInfo& info = *FindPixelFormat(format);
    const int bytes = info.unitBytes;
    std::vector<std::pair<int, int>> places{{info.places.r, at32.r}, {info.places.g, at32.g}, {info.places.b, at32.b}};
    if (info.places.a >= 0) places.emplace_back(info.places.a, at32.a);
    for (const Twins& t : AllTwins()) {
      const CodingFormat c = t.scalar->coding;
      const RoutineEntry* dec = nullptr;
      for (const RoutineEntry& e : kRGBA8bfRoutines) {
        if (!e.vector && e.direction == Direction::kDecode && e.coding == c && e.format == format) dec = &e;
      }
      ASSERT_NE(dec, nullptr) << FindCoding(c)->name << " into " << info.token[1];
      for (int32_t w : widths) {
        for (int sign : {1, -1}) {
          for (size_t base = 0; base < 16; base += bytes == 4 ? 4 : w > 65 ? 7 : 5) {  // 4-byte pixels are aligned
            ++seed;
            const int32_t h = 1 + static_cast<int32_t>(seed % 4);
            const int32_t startWord = static_cast<int32_t>(seed % 3);
            const uint32_t startBit = (seed * 7) % 32;
            const Stream kind = static_cast<Stream>(seed % 4);
            const std::vector<uint8_t> coded = seed % 9 == 0 ? EncodedStream(c, w, h, startWord, startBit, seed)
                                                             : MakeStream(c, w, h, startWord, startBit, kind, seed);
            const int32_t stride = bytes * (w + static_cast<int32_t>(seed % 3));
            const Placement p{w, h, sign * stride, base, (base * 3 + seed) % 16, startWord, startBit};
            const Placement p32{w, h, sign * Stride16(w, 0), 0, 0, startWord, startBit};
            const Outcome o = RunRoutine(*dec, p, coded);
            const Outcome o32 = RunRoutine(*t.scalar, p32, coded);
            const std::string where = Where(Twins{dec, t.scalar}, p, "against the scalar decoder into 32");
            ASSERT_TRUE(o.untouchedOutside) << where;
            ASSERT_EQ(o.status, o32.status) << where;
            ASSERT_EQ(o.end, o32.end) << where;
            for (int32_t y = 0; y < h; ++y) {
              const uint8_t* row = o.image.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
              const uint8_t* row32 = o32.image.data() + static_cast<size_t>(y) * static_cast<size_t>(Stride16(w, 0));
              for (int32_t x = 0; x < w; ++x) {
                for (const auto& [place, place32] : places) {
                  ASSERT_EQ(row[bytes * x + place], row32[4 * x + place32]) << where << " row " << y << " pixel " << x;
                }
              }
              ASSERT_TRUE(std::all_of(row + bytes * w, row + stride, [](uint8_t v) { return v == 0xA5; })) << where;
            }
          }
        }
      }
    }
  }
}

// Decodes one frame with a routine into a 16-byte aligned image of stride
// 4 x width (a multiple of 16 for the widths used here).
std::vector<uint8_t> DecodeSimple(const RoutineEntry& e, int32_t width, int32_t height,
                                  const std::vector<uint8_t>& coded, int32_t alphaFill = 1) {
  Placement p{width, height, 4 * width, 0, 0, 0, 0, alphaFill};
  const Outcome o = RunRoutine(e, p, coded);
  EXPECT_EQ(o.status, 0) << e.name;
  return o.image;
}

TEST(Rgb8Vector, LeftSumsWrap) {
  // One row of 32 pixels from 128: pixel 0 rebuilds 250 (R residual 122 in
  // every channel), pixel 1 adds 10 to 4, pixels 2 to 8 add nothing; pixel 9
  // codes R 200 and G - R 100, so that G's residual is 44, and B - G 0.
  // Pixels 10 to 31 add 255 to every channel: each is one less.
  for (const Twins& t : AllTwins()) {
    if (IsProgressive(t.vec->coding)) continue;
    StreamBuilder s(512);
    s.Bits(0, 1);
    for (int x = 0; x < 32; ++x) {
      Residuals r{0, 0, 0, 0};
      if (x == 0) r = {122, 122, 122, 122};
      if (x == 1) r = {10, 10, 10, 10};
      if (x == 9) r = {0, 200, 44, 44};
      if (x >= 10) r = {255, 255, 255, 255};
      PutPixel(s, t.vec->coding, r);
    }
    const std::vector<uint8_t> coded = s.Finish();
    for (const RoutineEntry* e : {t.vec, t.scalar}) {
      const std::vector<uint8_t> image = DecodeSimple(*e, 32, 1, coded);
      const bool alpha = IsAlpha(e->coding);
      const auto pixel = [&](int x) { return std::vector<int>(image.begin() + 4 * x, image.begin() + 4 * x + 4); };
      EXPECT_EQ(pixel(0), (std::vector<int>{alpha ? 250 : 255, 250, 250, 250})) << e->name;
      EXPECT_EQ(pixel(1), (std::vector<int>{alpha ? 4 : 255, 4, 4, 4})) << e->name;
      EXPECT_EQ(pixel(8), (std::vector<int>{alpha ? 4 : 255, 4, 4, 4})) << e->name;
      EXPECT_EQ(pixel(9), (std::vector<int>{alpha ? 4 : 255, 204, 48, 48})) << e->name;
      for (int x = 10; x < 32; ++x) {
        const int k = x - 9;
        EXPECT_EQ(pixel(x), (std::vector<int>{alpha ? (4 - k) & 255 : 255, 204 - k, 48 - k, 48 - k})) << e->name << " x " << x;
      }
    }
  }
}

TEST(Rgb8Vector, PlanarPredictionsAtTheirExtremes) {
  // Row 0 raw, every channel alternating 255, 0 (or 0, 255); row 1 coded so
  // that every sample rebuilds to 0 (or 255). At odd pixels L = U = 0 and
  // UL = 255 predict (0 - 510) >> 2 = -128, taken as 128, so the residual for
  // 0 is 128; with L = U = 255 and UL = 0 the prediction 1530 >> 2 = 382 is
  // taken as 126, and 129 rebuilds 255. At even pixels the predictions are
  // 765 >> 2 = 191 and (765 - 510) >> 2 = 63; pixel 0 predicts its sample
  // above.
  for (const Twins& t : AllTwins()) {
    if (!IsProgressive(t.vec->coding)) continue;
    const bool alpha = IsAlpha(t.vec->coding);
    for (int target : {0, 255}) {
      const int32_t w = 40;
      StreamBuilder s(1024);
      s.Bits(1, 1);
      for (int x = 0; x < w; ++x) {
        const uint32_t v = (x % 2 == 0) == (target == 0) ? 255u : 0u;
        s.Bits(v * 0x01010101u, alpha ? 32 : 24);
      }
      s.Bits(0, 1);
      for (int x = 0; x < w; ++x) {
        int res;
        if (x == 0) {
          res = target == 0 ? 1 : 255;  // 0 - 255, 255 - 0
        } else if (x % 2 == 1) {
          res = target == 0 ? 128 : 129;
        } else {
          res = target == 0 ? 65 : 192;  // 0 - 191, 255 - 63
        }
        PutPixel(s, t.vec->coding, {res, res, res, res});
      }
      const std::vector<uint8_t> coded = s.Finish();
      for (const RoutineEntry* e : {t.vec, t.scalar}) {
        for (int32_t fill : {1, 0}) {
          const std::vector<uint8_t> image = DecodeSimple(*e, w, 2, coded, fill);
          for (int x = 0; x < w; ++x) {
            const uint8_t* p = image.data() + 4 * w + 4 * x;
            const int a = alpha ? target : fill != 0 ? 255 : 0;
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{a, target, target, target}))
                << e->name << " x " << x << " fill " << fill;
          }
        }
      }
    }
  }
}

TEST(Rgb8Vector, PlanarPredictionInBytesIsExact) {
  // Every left, above and above-left sample, sixteen above-lefts a register.
  const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  int64_t wrong = 0;
  std::string first;
  for (int left = 0; left < 256; ++left) {
    for (int up = 0; up < 256; ++up) {
      for (int ul0 = 0; ul0 < 256; ul0 += 16) {
        const __m128i ul = _mm_add_epi8(_mm_set1_epi8(static_cast<char>(ul0)), lanes);
        alignas(16) uint8_t got[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(got),
                        vorel::sse::PlanarBytes::Predict(_mm_set1_epi8(static_cast<char>(left)),
                                                         _mm_set1_epi8(static_cast<char>(up)), ul));
        for (int k = 0; k < 16; ++k) {
          const int want = ((3 * left + 3 * up - 2 * (ul0 + k)) >> 2) & 0xFF;
          if (got[k] != want && wrong++ == 0) {
            first = "L " + std::to_string(left) + " U " + std::to_string(up) + " UL " + std::to_string(ul0 + k) +
                    ": " + std::to_string(got[k]) + ", not " + std::to_string(want);
          }
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << first;
}

TEST(Rgb8Vector, AlphaFillInEveryPixel) {
  // The codings without alpha write 255 when the low byte of alphaFill is
  // not 0, else 0, in every pixel: raw and coded rows, rows from the left
  // and from above, inside and outside the 16-byte steps.
  for (const Twins& t : AllTwins()) {
    if (IsAlpha(t.vec->coding)) continue;
    for (int32_t fill : {1, 255, 257, -1, 0, 256, 0x1100}) {
      const int want = (fill & 0xFF) != 0 ? 255 : 0;
      for (uint32_t seed : {3u, 4u}) {
        const int32_t w = 37, h = 6;
        const std::vector<uint8_t> coded = seed == 3 ? MakeStream(t.vec->coding, w, h, 0, 5, Stream::kMixed, seed)
                                                     : EncodedStream(t.vec->coding, w, h, 0, 5, seed);
        const Placement p{w, h, 160, 4, 0, 0, 5, fill};
        const Outcome o = ExpectSame(t, p, coded, "alpha fill");
        for (int32_t y = 0; y < h; ++y) {
          for (int32_t x = 0; x < w; ++x) {
            ASSERT_EQ(o.image[160 * static_cast<size_t>(y) + 4 * static_cast<size_t>(x)], want)
                << t.vec->name << " fill " << fill << " seed " << seed << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(Rgb8Vector, BandsGiveTheRowsOneAtATime) {
  // Pixels of three bytes straddle the words of a tile, and a tile holds
  // five of them and a byte it leaves as it was.
  test::ExpectBandsAsRowsOneAtATime<rgb8::RGBp, rgb8::PackedTargetSSE<rgb8::RGBp, pf::k24>>(" RGB 24");
  // Pixels of four bytes, two words a step (the vector routines into 32).
  test::ExpectBandsAsRowsOneAtATime<rgb8::RGBAp, rgb8::ArgbSSE<rgb8::RGBAp>>("ARGB 32");
  // The converting writers take the band's rows from the band store, in
  // pieces beside the lookups of the next band: pairs (v210 words begun by
  // one piece and finished by the next), floats and video-range pixels.
  test::ExpectBandsAsRowsOneAtATime<rgb8::RGBp, rgb8::SseRows<rgbio::TargetOf<rgb8::RGBp, pf::kv210>>>(" RGB v210");
  test::ExpectBandsAsRowsOneAtATime<rgb8::RGBp, rgb8::SseRows<rgbio::TargetOf<rgb8::RGBp, pf::k2vuy>>>(" RGB 2vuy");
  test::ExpectBandsAsRowsOneAtATime<rgb8::RGBp, rgb8::SseRows<rgbio::TargetOf<rgb8::RGBp, pf::kr4fl>>>(" RGB r4fl");
  test::ExpectBandsAsRowsOneAtATime<rgb8::RGBp, rgb8::SseRows<rgbio::TargetOf<rgb8::RGBp, pf::kVRGB>>>(" RGB VRGB");
  // The codings with alpha convert from groups in their coded order, the
  // alpha kept ("b64a") or dropped ("v410").
  test::ExpectBandsAsRowsOneAtATime<rgb8::RGBAp, rgb8::SseRows<rgbio::TargetOf<rgb8::RGBAp, pf::kb64a>>>("ARGB b64a");
  test::ExpectBandsAsRowsOneAtATime<rgb8::RGBAp, rgb8::SseRows<rgbio::TargetOf<rgb8::RGBAp, pf::kv410>>>("ARGB v410");
  test::ExpectBandsAsRowsOneAtATime<rgb8::RGBAp, rgb8::SseRows<rgbio::TargetOf<rgb8::RGBAp, pf::kv210>>>("ARGB v210");
}

}  // namespace
