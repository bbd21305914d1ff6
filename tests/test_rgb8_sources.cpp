// The 8-bit R'G'B' encoders of every layout beyond the 8-bit packed ones:
// the samples each reads (seen by decoding its frame into 32, which is
// lossless), their worked values, layouts that must give the same frame,
// the bytes each reads, and the property that a converting encoder writes
// the frame the packed encoder writes for the converted pixels, computed
// here from the conversion formulas.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/bitio.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "families/rgb8/routines.h"
#include "support/images.h"
#include "support/ycc_reference.h"

namespace {

using vorel::Cursor;
using vorel::Fcc;
using vorel::test::Args;
using vorel::test::CallRoutine;
using vorel::test::GuardedImage;
using vorel::test::RoutineNamed;
namespace pf = vorel::pf;

using Rgba = std::array<int, 4>;  // A, R, G, B

// ---------------------------------------------------------------------------
// Reference conversions, from the formulas.

int Clamp255(int64_t v) { return vorel::test::ClampTo(v, 255); }

// Y'CbCr on scale 219 or 876 to R'G'B': divisions truncate toward zero,
// green comes from the unclamped red and blue.
Rgba YccToRgb(int scale, int32_t ycbcrMatrix, int64_t y, int64_t cb, int64_t cr, bool zeroBased) {
  // The leading zero stands for alpha, which no Y'CbCr conversion produces; callers whose layout
  // stores alpha overwrite v[0] afterwards, and the others keep the 0 that CodedPixels also
  // expects.
  const std::array<int, 3> v = vorel::test::YccToRgbRef(8, scale, ycbcrMatrix, y, cb, cr, zeroBased);
  return {0, v[0], v[1], v[2]};
}

// The tables below fix the rounding: 17 is 1 * 255 / 219 = 1.16 and gives 1, 128 is 112 * 255 /
// 219 = 130.4 and gives 130. Codes below 16 give 0 and codes above 235 give 255.
int VideoToFull8(int v) { return vorel::test::VideoAlphaRef(8, 219, v); }   // "VRGB", 8-bit video alpha
// The 10-bit range runs from 64 to 940 and halves round up: 502 is 438 * 255 / 876 = 127.5 and
// gives 128, while 65 is 0.29 and gives 0.
int VideoToFull10(int v) { return vorel::test::VideoAlphaRef(8, 876, v); }  // "S10k", 10-bit video alpha

using vorel::test::FloatCode;

// The top byte is widened to unsigned before its shift because a byte promotes to int, and 0x80 or
// more shifted left by 24 would not fit a signed int.
uint32_t LE32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint32_t BE32(const uint8_t* p) { return p[3] | p[2] << 8 | p[1] << 16 | static_cast<uint32_t>(p[0]) << 24; }
// The result is an int from 0 to 65535, never negative, so the right shifts applied to it below
// bring in zero bits.
int LE16(const uint8_t* p) { return p[0] | p[1] << 8; }
int BE16(const uint8_t* p) { return p[1] | p[0] << 8; }

// One pixel of a layout of one pixel a unit, converted.
Rgba ConvertPixel(PixelFormat f, const uint8_t* p, int32_t m) {
  // The cases differ in byte order, field positions and range, but each returns A, R, G, B at 8
  // bits. A layout without stored alpha returns 0 for it, so whole pixels can be compared with
  // what CodedPixels decodes with an alpha fill of 0.
  switch (f) {
    case pf::kb64a:
      // Reduction to 8 bits keeps the high byte and does not round: 0x00FF becomes 0 and 0x7FFF
      // becomes 127.
      return {BE16(p) >> 8, BE16(p + 2) >> 8, BE16(p + 4) >> 8, BE16(p + 6) >> 8};
    case pf::kL64A:
      return {LE16(p) >> 8, LE16(p + 2) >> 8, LE16(p + 4) >> 8, LE16(p + 6) >> 8};
    case pf::kA46L:
      // The words run B, G, R, A in memory, so the offsets count down to give A, R, G, B.
      return {LE16(p + 6) >> 8, LE16(p + 4) >> 8, LE16(p + 2) >> 8, LE16(p) >> 8};
    case pf::kb48r:
      return {0, BE16(p) >> 8, BE16(p + 2) >> 8, BE16(p + 4) >> 8};
    case pf::kF10k: {
      // Red, green and blue sit at bits 22, 12 and 2 of a big-endian word, and bits 0-1 hold no
      // sample. Dropping two more bits takes a field from 10 to 8 bits, so 3 gives 0 and 1020
      // gives 255.
      const uint32_t w = BE32(p);
      return {0, static_cast<int>((w >> 22) & 1023) >> 2, static_cast<int>((w >> 12) & 1023) >> 2,
              static_cast<int>((w >> 2) & 1023) >> 2};
    }
    case pf::kF210: {
      // Here the fields are packed to the bottom of the word, at bits 20, 10 and 0, and the unused
      // bits are 30-31.
      const uint32_t w = BE32(p);
      return {0, static_cast<int>((w >> 20) & 1023) >> 2, static_cast<int>((w >> 10) & 1023) >> 2,
              static_cast<int>(w & 1023) >> 2};
    }
    case pf::kS10k: {
      // Same field positions as "F10k", but the samples are expanded from video range, so 210
      // gives 43 here and 52 there.
      const uint32_t w = BE32(p);
      return {0, VideoToFull10((w >> 22) & 1023), VideoToFull10((w >> 12) & 1023), VideoToFull10((w >> 2) & 1023)};
    }
    case pf::kS210: {
      const uint32_t w = BE32(p);
      return {0, VideoToFull10((w >> 20) & 1023), VideoToFull10((w >> 10) & 1023), VideoToFull10(w & 1023)};
    }
    case pf::kVRGB:
      // Only the colours are expanded; alpha passes through as stored, so a stored 16 stays 16 and
      // does not become 0.
      return {p[0], VideoToFull8(p[1]), VideoToFull8(p[2]), VideoToFull8(p[3])};
    case pf::kv408: {
      // The bytes are Cb, Y', Cr, A, while YccToRgb takes luma first, hence the order 1, 0, 2.
      // Alpha is on the video scale like luma: 16 gives 0 and 235 gives 255.
      Rgba v = YccToRgb(219, m, p[1], p[0], p[2], false);
      v[0] = VideoToFull8(p[3]);
      return v;
    }
    case pf::kVUYA: {
      // The bytes are Cr, Cb, Y', A, the reverse of the argument order for the three colour
      // samples.
      Rgba v = YccToRgb(219, m, p[2], p[1], p[0], false);
      v[0] = VideoToFull8(p[3]);
      return v;
    }
    case pf::kr408: {
      // The bytes are A, Y', Cb, Cr. Luma is zero-based, with black at 0 and white at 219, and
      // alpha is full range, so it is copied without expansion.
      Rgba v = YccToRgb(219, m, p[1], p[2], p[3], true);
      v[0] = p[0];
      return v;
    }
    case pf::kv410: {
      // The word is little-endian with Cb at bits 2-11, Y' at bits 12-21 and Cr at bits 22-31.
      // Bits 0-1 hold no sample.
      const uint32_t w = LE32(p);
      return YccToRgb(876, m, (w >> 12) & 1023, (w >> 2) & 1023, (w >> 22) & 1023, false);
    }
    case pf::kV416: {
      // The little-endian words are Cr, Cb, Y', A. Their top ten bits are the working precision,
      // so alpha 0x103F shifts to 64 and gives 0, and 0xEB00 shifts to 940 and gives 255.
      Rgba v = YccToRgb(876, m, LE16(p + 4) >> 6, LE16(p + 2) >> 6, LE16(p) >> 6, false);
      v[0] = VideoToFull10(LE16(p + 6) >> 6);
      return v;
    }
    case pf::kr4fl: {
      // Each float is assembled from bytes and then reinterpreted, so the read needs no alignment
      // of p and does not depend on the byte order of the host.
      const auto at = [&](int k) { return std::bit_cast<float>(LE32(p + 4 * k)); };
      // Colour samples become codes on a scale of 1023 with zero-based luma: 876 / 1023 is white
      // and 512 / 1023 is neutral chroma.
      Rgba v = YccToRgb(876, m, FloatCode(at(1), 1023.0f), FloatCode(at(2), 1023.0f), FloatCode(at(3), 1023.0f), true);
      // Alpha has its own scale of 255 and is clamped after the conversion, since inputs such as
      // 2.0 or -0.5 lie outside the range; they give 255 and 0.
      v[0] = Clamp255(FloatCode(at(0), 255.0f));
      return v;
    }
    default:
      // A layout added to kSources without a reference here fails the test by name, where a silent
      // zero pixel could be mistaken for black.
      ADD_FAILURE() << "no pixel reference for " << f;
      return {};
  }
}

// The samples of two neighbouring pixels that share one chroma pair. They are 8-bit or 10-bit
// codes depending on the layout, and ConvertRow has to pick the scale that fits.
struct Pair {
  int y0, cb, y1, cr;
};

// Pair k of a 4:2:2 row at its working precision.
Pair LoadPair(PixelFormat f, const uint8_t* row, int64_t k) {
  switch (f) {
    case pf::k2vuy: {
      const uint8_t* g = row + 4 * k;
      // The bytes are Cb, Y'0, Cr, Y'1, so the indices are swapped within each half to reach the
      // member order of Pair.
      return {g[1], g[0], g[3], g[2]};
    }
    case pf::kyuvs: {
      const uint8_t* g = row + 4 * k;
      return {g[0], g[1], g[2], g[3]};
    }
    case pf::kUYVY: {
      const uint8_t* g = row + 4 * k;
      // As read here, the bytes are Y'0, Cr, Y'1, Cb: luma lies where "yuvs" has it and the two
      // chroma bytes are exchanged.
      return {g[0], g[3], g[2], g[1]};
    }
    case pf::kv216: {
      const uint8_t* g = row + 8 * k;
      // The words are Cb, Y'0, Cr, Y'1, and the low six bits of each are dropped to reach 10 bits.
      return {LE16(g + 2) >> 6, LE16(g) >> 6, LE16(g + 6) >> 6, LE16(g + 4) >> 6};
    }
    case pf::kY216: {
      const uint8_t* g = row + 8 * k;
      // These samples keep their value above four low bits and are then limited to 4..1019, so a
      // stored 0 becomes 4 and 0xFFFF, which shifts to 4095, becomes 1019. That limit is why
      // all-ones input gives another green here than for "v216".
      const auto c = [](int v) { return std::clamp(v >> 4, 4, 1019); };
      return {c(LE16(g + 2)), c(LE16(g)), c(LE16(g + 6)), c(LE16(g + 4))};
    }
    case pf::kv210: {
      // Samples are packed three to a little-endian word, 10 bits each from the bottom up. Sample
      // i is in word i / 3 at bit 10 * (i % 3), so sample 4 is at bits 10-19 of word 1.
      const auto s = [&](int64_t i) { return static_cast<int>((LE32(row + 4 * (i / 3)) >> (10 * (i % 3))) & 1023); };
      // The samples run Cb, Y'0, Cr, Y'1 for each pair. Four samples do not fit one word, so a
      // pair straddles words: pair 0 takes the whole of word 0 and the lowest field of word 1.
      return {s(4 * k + 1), s(4 * k), s(4 * k + 3), s(4 * k + 2)};
    }
    default:
      ADD_FAILURE() << "no pair reference for " << f;
      return {};
  }
}

// This list must name the same layouts as LoadPair. A 4:2:2 layout left out here would go to
// ConvertPixel and end in its failure branch.
bool Is422(PixelFormat f) {
  return f == pf::k2vuy || f == pf::kyuvs || f == pf::kUYVY || f == pf::kv216 || f == pf::kY216 || f == pf::kv210;
}

// A row of a layout converted to pixels.
std::vector<Rgba> ConvertRow(PixelFormat f, const uint8_t* row, int32_t width, int32_t m) {
  std::vector<Rgba> out;
  if (!Is422(f)) {
    // Outside 4:2:2 a unit is one pixel, so the unit size is also the step from pixel to pixel.
    const int bytes = vorel::FindPixelFormat(f)->unitBytes;
    for (int32_t x = 0; x < width; ++x) out.push_back(ConvertPixel(f, row + x * bytes, m));
    return out;
  }
  // The scale follows the precision LoadPair returns: 219 steps from black to white at 8 bits, and
  // four times that, 876, at 10 bits.
  const int scale = f == pf::k2vuy || f == pf::kyuvs || f == pf::kUYVY ? 219 : 876;
  // UpSampledPixel fetches pairs by index through this callback and relies on the order y0, cb,
  // y1, cr.
  const auto load = [&](int64_t k) {
    const Pair p = LoadPair(f, row, k);
    return std::array<int64_t, 4>{p.y0, p.cb, p.y1, p.cr};
  };
  for (int32_t x = 0; x < width; ++x) {
    // The width is passed along because the last pixel has no following pair to take chroma from.
    // An odd pixel inside the row does use the next pair, as the three-pixel "2vuy" case in
    // WorkedFourTwoTwoPixels shows.
    const std::array<int64_t, 3> ycc = vorel::test::UpSampledPixel(x, width, load);
    out.push_back(YccToRgb(scale, m, ycc[0], ycc[1], ycc[2], false));
  }
  return out;
}

// ---------------------------------------------------------------------------
// The layouts and their routines.

struct Source {
  // The first token names the encoder that drops alpha and the second the one that codes it. Where
  // `alpha` is false the second is empty, so it must not be used to build a routine name.
  PixelFormat format;
  const char* token[2];
  bool alpha;
};
// Each format appears once. The tests find a row by scanning the table and keeping the match, and
// the pointer stays null for a format that is not listed.
const Source kSources[] = {
    {pf::kb64a, {"b64_", "b64a"}, true},    {pf::kL64A, {"L64_", "L64A"}, true},    {pf::kA46L, {"_46L", "A46L"}, true},
    {pf::kb48r, {"b48r", ""}, false},       {pf::kF10k, {"F10k", ""}, false},       {pf::kS10k, {"S10k", ""}, false},
    {pf::kF210, {"F210", ""}, false},       {pf::kS210, {"S210", ""}, false},       {pf::kVRGB, {"_VRGB", "AVRGB"}, true},
    {pf::kr4fl, {"_r4fl", "Ar4fl"}, true},  {pf::kV416, {"_V416", "AV416"}, true},  {pf::kv410, {"v410", ""}, false},
    {pf::kv408, {"_v408", "Av408"}, true},  {pf::kVUYA, {"VUY_", "VUYA"}, true},    {pf::kr408, {"_r408", "Ar408"}, true},
    {pf::kv216, {"v216", ""}, false},       {pf::kY216, {"Y216", ""}, false},       {pf::kv210, {"v210", ""}, false},
    {pf::k2vuy, {"2vuy", ""}, false},       {pf::kyuvs, {"yuvs", ""}, false},       {pf::kUYVY, {"UYVY", ""}, false},
};

struct CodingCase {
  const char* name;
  bool alpha;
  bool progressive;
};
// ReadPixels picks entries 0 and 2 by index, the interlaced codings without and with alpha, so
// reordering this table would change what it tests.
const CodingCase kCodingCases[] = {
    {"RGB8bfi", false, false}, {"RGB8bfp", false, true}, {"RGBA8bfi", true, false}, {"RGBA8bfp", true, true}};

// Builds the registered routine name: the case "RGBA8bfp" with the token "b64a" gives
// "VorelRGBA8bfpFromb64aEncode".
std::string Encoder(const CodingCase& c, const char* token) {
  return std::string("Vorel") + c.name + "From" + token + "Encode";
}

int64_t StoredBytes(PixelFormat f, int32_t width) { return vorel::StoredRowBytes(f, width); }

// Random source bytes; "r4fl" gets floats near the sample range and a few
// special values.
std::vector<uint8_t> RandomSource(PixelFormat f, size_t bytes, uint32_t seed) {
  std::vector<uint8_t> v = vorel::test::RandomBytes(bytes, seed);
  if (f != pf::kr4fl) return v;
  std::mt19937 rng(seed);
  // The range reaches below 0 and above 1 so that codes past both ends of the scale occur and the
  // clamping is exercised.
  std::uniform_real_distribution<float> d(-0.3f, 1.3f);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 0.0f, 1.0f, 512.0f / 1023.0f, 1e10f};
  // About one float in sixteen is replaced by a special value. Uniformly random bit patterns would
  // be of little use here, as most of them are far too large or too small for a sample.
  for (size_t i = 0; i + 4 <= bytes; i += 4) {
    const float x = rng() % 16 == 0 ? specials[rng() % 7] : d(rng);
    std::memcpy(v.data() + i, &x, 4);
  }
  return v;
}

struct Encoded {
  CodecStatus status;
  Cursor end;
  std::vector<uint8_t> coded;
};

Encoded Encode(const std::string& name, const GuardedImage& image, int32_t width, int32_t matrix, Cursor start = {0, 0},
               size_t bytes = 0) {
  const vorel::RoutineEntry* e = RoutineNamed(name);
  EXPECT_NE(e, nullptr) << name;
  // The size comes from the RGBA8bfp bound whatever the coding, plus the words skipped before the
  // start. Two encodes of the same width, height and start therefore give vectors of equal length,
  // which the tests can compare whole.
  if (bytes == 0) bytes = 8 + static_cast<size_t>(RGBA8bfpCodingBufferSize(width, image.height())) + 4 * start.wordPos + 8;
  // The buffer starts as zeros so that bytes no encoder writes compare equal. The status 7 stands
  // until the call replaces it, so a missing routine cannot look like success, which is 0.
  Encoded out{7, start, std::vector<uint8_t>(bytes, 0)};
  if (e == nullptr) return out;
  Args a;
  a.width = width;
  a.height = image.height();
  a.rowBytes = image.rowBytes();
  // Args has one non-const image pointer because decoders write through the same field, so the
  // const has to be cast away for an encoder.
  a.baseAddr = const_cast<unsigned char*>(image.base());
  a.ycbcrMatrix = matrix;
  a.codedBuffer = out.coded.data();
  // out.end goes in holding the start cursor and comes back as the position the routine left it
  // at.
  out.status = CallRoutine(*e, a, out.end);
  return out;
}

// The pixels a converting encoder coded: its frame decoded into 32.
std::vector<std::vector<Rgba>> CodedPixels(const CodingCase& c, const Encoded& e, int32_t width, int32_t height) {
  GuardedImage out(height, 4 * width);
  std::vector<uint8_t> rowBuffer(4 * static_cast<size_t>(width) + 12);
  Args a;
  a.width = width;
  a.height = height;
  a.rowBytes = 4 * width;
  a.baseAddr = out.base();
  a.codedBuffer = const_cast<uint8_t*>(e.coded.data());
  a.rowBuffer = rowBuffer.data();
  // With a fill of 0, pixels of a coding without alpha come back with A = 0, the value the
  // expected pixels hold for it.
  a.alphaFill = 0;
  // Decoding begins at the very start of the buffer, so the frame passed in must have been encoded
  // with the default start.
  Cursor d{0, 0};
  const std::string name = std::string("Vorel") + c.name + "To" + (c.alpha ? "ARGB" : "_RGB") + "Decode";
  EXPECT_EQ(CallRoutine(*RoutineNamed(name), a, d), 0) << name;
  // The decoder has to stop exactly where the encoder stopped; a frame that decodes to the right
  // pixels but has another length fails here.
  EXPECT_EQ(d, e.end) << name;
  std::vector<std::vector<Rgba>> px(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = out.Row(y) + 4 * x;
      px[static_cast<size_t>(y)].push_back({p[0], p[1], p[2], p[3]});
    }
  }
  return px;
}

// The samples a source row converts to, as coded by the interlaced coding.
std::vector<Rgba> ReadPixels(PixelFormat f, bool alpha, const std::vector<uint8_t>& row, int32_t width,
                             int32_t matrix = 0) {
  const Source* s = nullptr;
  // The scan keeps the last match and leaves s null for a format not in kSources, so f must be one
  // of the listed formats.
  for (const Source& k : kSources) s = k.format == f ? &k : s;
  const CodingCase& c = kCodingCases[alpha ? 2 : 0];
  // The image is a single row whose stride is the size of the given bytes. The row must therefore
  // be long enough for the width and meet the stride alignment of its layout.
  GuardedImage image(1, static_cast<int32_t>(row.size()));
  image.Fill(row, row.size());
  const Encoded e = Encode(Encoder(c, s->token[alpha ? 1 : 0]), image, width, matrix);
  EXPECT_EQ(e.status, 0);
  return CodedPixels(c, e, width, 1)[0];
}

// The values may have bits set beyond the sample, but must fit 16 bits, since the casts keep two
// bytes of each.
std::vector<uint8_t> Words16(std::initializer_list<int> v, bool little) {
  std::vector<uint8_t> out;
  for (int x : v) {
    if (little) {
      out.push_back(static_cast<uint8_t>(x));
      out.push_back(static_cast<uint8_t>(x >> 8));
    } else {
      out.push_back(static_cast<uint8_t>(x >> 8));
      out.push_back(static_cast<uint8_t>(x));
    }
  }
  return out;
}
std::vector<uint8_t> Word32(uint32_t w, bool little) {
  return little ? std::vector<uint8_t>{static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                                       static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 24)}
                : std::vector<uint8_t>{static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16),
                                       static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
}
// Writes the little-endian float layout that the "r4fl" case of ConvertPixel reads back.
std::vector<uint8_t> Floats(std::initializer_list<float> v) {
  std::vector<uint8_t> out;
  for (float f : v) {
    const auto w = Word32(std::bit_cast<uint32_t>(f), true);
    out.insert(out.end(), w.begin(), w.end());
  }
  return out;
}

// ---------------------------------------------------------------------------
// The worked values.

TEST(Rgb8Sources, SixteenBitSamplesTakeTheirHighByte) {
  // The values sit on both sides of a change of the high byte. 0x00FF giving 0 and 0x7FFF giving
  // 127 would both fail if the encoder rounded.
  const int values[] = {0x00FF, 0x0100, 0x7FFF, 0x8000, 0xFFFF};
  const int want[] = {0, 1, 127, 128, 255};
  for (int i = 0; i < 5; ++i) {
    const int v = values[i];
    struct Layout {
      PixelFormat f;
      std::vector<uint8_t> pixel;
    };
    // Green has its low six bits flipped in each layout. That leaves the high byte alone, so
    // 0x00FF becomes 0x00C0 and still has to give 0.
    const Layout layouts[] = {{pf::kb64a, Words16({v, v, v ^ 0x3F, v}, false)},
                              {pf::kL64A, Words16({v, v, v ^ 0x3F, v}, true)},
                              {pf::kA46L, Words16({v, v ^ 0x3F, v, v}, true)},
                              {pf::kb48r, Words16({v, v ^ 0x3F, v}, false)}};
    for (const Layout& l : layouts) {
      for (const bool alpha : {false, true}) {
        if (alpha && l.f == pf::kb48r) continue;
        const Rgba got = ReadPixels(l.f, alpha, l.pixel, 1)[0];
        EXPECT_EQ(got, (Rgba{alpha ? want[i] : 0, want[i], want[i], want[i]})) << l.f << " " << v;
      }
    }
  }
}

TEST(Rgb8Sources, TenBitFieldsFullAndVideoRange) {
  struct Case {
    int field;
    int full;   // F10k, F210
    int video;  // S10k, S210
  };
  // The full-range column is the field shifted right by 2, so 502 gives 125. The video column is
  // (field - 64) * 255 / 876 rounded to nearest: 66 is 0.58 and gives 1, 210 is 42.5 and gives 43,
  // 938 is 254.4 and gives 254, and 939 is 254.7 and gives 255.
  const Case cases[] = {{0, 0, 0},       {3, 0, 0},         {64, 16, 0},      {65, 16, 0},     {66, 16, 1},
                        {210, 52, 43},   {502, 125, 128},   {794, 198, 213},  {938, 234, 254}, {939, 234, 255},
                        {940, 235, 255}, {942, 235, 255},   {1020, 255, 255}, {1023, 255, 255}};
  for (const Case& k : cases) {
    const uint32_t v = static_cast<uint32_t>(k.field);
    // The unused bits set: they are ignored.
    const uint32_t k10 = v << 22 | v << 12 | v << 2 | 3u;
    const uint32_t k210 = 3u << 30 | v << 20 | v << 10 | v;
    EXPECT_EQ(ReadPixels(pf::kF10k, false, Word32(k10, false), 1)[0], (Rgba{0, k.full, k.full, k.full})) << k.field;
    EXPECT_EQ(ReadPixels(pf::kF210, false, Word32(k210, false), 1)[0], (Rgba{0, k.full, k.full, k.full})) << k.field;
    EXPECT_EQ(ReadPixels(pf::kS10k, false, Word32(k10, false), 1)[0], (Rgba{0, k.video, k.video, k.video})) << k.field;
    EXPECT_EQ(ReadPixels(pf::kS210, false, Word32(k210, false), 1)[0], (Rgba{0, k.video, k.video, k.video}))
        << k.field;
  }
}

TEST(Rgb8Sources, VideoRangeVrgb) {
  // 234 is 218 * 255 / 219 = 253.8 and gives 254, one below white; the ends 0 and 255 check the
  // clamping.
  const int bytes[] = {0, 16, 17, 128, 234, 235, 255};
  const int want[] = {0, 0, 1, 130, 254, 255, 255};
  // The alphas are unrelated to the colour bytes, and expanding them would show: 16 would turn
  // into 0 and 235 into 255.
  const int alphas[] = {0, 16, 235, 255, 7, 128, 99};
  for (int i = 0; i < 7; ++i) {
    const std::vector<uint8_t> px = {static_cast<uint8_t>(alphas[i]), static_cast<uint8_t>(bytes[i]),
                                     static_cast<uint8_t>(bytes[i]), static_cast<uint8_t>(bytes[i])};
    // Alpha is coded as stored.
    EXPECT_EQ(ReadPixels(pf::kVRGB, true, px, 1)[0], (Rgba{alphas[i], want[i], want[i], want[i]})) << bytes[i];
    EXPECT_EQ(ReadPixels(pf::kVRGB, false, px, 1)[0], (Rgba{0, want[i], want[i], want[i]})) << bytes[i];
  }
}

TEST(Rgb8Sources, BlackAndWhiteUnderEveryMatrix) {
  struct Case {
    PixelFormat f;
    std::vector<uint8_t> black, white;
  };
  // Chroma is neutral in each case, so the matrix has nothing to act on and luma alone decides the
  // result. The low bits set in the "v410" and "V416" samples must not matter: 0x1000 | 63 still
  // shifts down to 64, which is black, and 0xEB00 | 33 to 940, which is white.
  const Case cases[] = {
      {pf::kv408, {128, 16, 128, 235}, {128, 235, 128, 235}},
      {pf::kVUYA, {128, 128, 16, 235}, {128, 128, 235, 235}},
      {pf::kr408, {255, 0, 128, 128}, {255, 219, 128, 128}},
      {pf::kv410, Word32(512u << 22 | 64u << 12 | 512u << 2 | 3u, true), Word32(512u << 22 | 940u << 12 | 512u << 2, true)},
      {pf::kV416, Words16({0x8000 | 63, 0x8000 | 63, 0x1000 | 63, 0xEB00}, true),
       Words16({0x8000 | 1, 0x8000, 0xEB00 | 33, 0xEB00}, true)},
      {pf::kr4fl, Floats({1.0f, 0.0f, 512.0f / 1023.0f, 512.0f / 1023.0f}),
       Floats({1.0f, 876.0f / 1023.0f, 512.0f / 1023.0f, 512.0f / 1023.0f})},
  };
  for (const Case& k : cases) {
    // Matrices 0, 1 and 2 give different colours in the 4:2:2 cases further down; 3 and -1 are
    // outside that set and must still convert.
    for (const int32_t m : {0, 1, 2, 3, -1}) {
      EXPECT_EQ(ReadPixels(k.f, false, k.black, 1, m)[0], (Rgba{0, 0, 0, 0})) << k.f << " matrix " << m;
      EXPECT_EQ(ReadPixels(k.f, false, k.white, 1, m)[0], (Rgba{0, 255, 255, 255})) << k.f << " matrix " << m;
    }
  }
}

// Truncation toward zero: Y' 16, Cb 128, Cr 16 gives red -178 and green 89
// (a floor division would give -179 and 90).
TEST(Rgb8Sources, YCbCrDivisionsTruncateTowardZero) {
  // Red is clamped to 0 in the result, yet green is 89 because it is worked out from the unclamped
  // -178. With red clamped first, the pixel would come out black.
  EXPECT_EQ(ReadPixels(pf::kv408, false, {128, 16, 16, 0}, 1, 0)[0], (Rgba{0, 0, 89, 0}));
  // The matrix numbers other than 0 in this list are expected to convert just as matrix 0 does.
  for (const int32_t m : {0, 3, 4, 7, -1}) {
    EXPECT_EQ(ReadPixels(pf::kv408, false, {128, 16, 16, 0}, 1, m)[0], (Rgba{0, 0, 89, 0})) << m;
  }
}

TEST(Rgb8Sources, AlphaOfTheYCbCrLayouts) {
  struct Case {
    PixelFormat f;
    int stored;
    int coded;
  };
  // The video-scale alphas clamp at both ends and expand in between: 126 is 110 * 255 / 219 =
  // 128.1 and gives 128. "r408" holds full-range alpha, so 77 stays 77.
  const Case cases[] = {
      {pf::kv408, 16, 0},       {pf::kv408, 17, 1},       {pf::kv408, 126, 128},   {pf::kv408, 235, 255},
      {pf::kv408, 0, 0},        {pf::kv408, 15, 0},       {pf::kv408, 236, 255},   {pf::kv408, 255, 255},
      {pf::kVUYA, 16, 0},       {pf::kVUYA, 126, 128},    {pf::kVUYA, 235, 255},   {pf::kV416, 0x1000, 0},
      {pf::kV416, 0xEB00, 255}, {pf::kV416, 0xFFFF, 255}, {pf::kV416, 0x103F, 0},  {pf::kr408, 0, 0},
      {pf::kr408, 77, 77},      {pf::kr408, 255, 255},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> px;
    // The narrowed value suits the layouts with 8-bit alpha. "V416" needs all 16 bits and takes
    // k.stored itself, because 0xEB00 would be cut to 0 here.
    const uint8_t a = static_cast<uint8_t>(k.stored);
    if (k.f == pf::kv408) px = {128, 16, 128, a};
    if (k.f == pf::kVUYA) px = {128, 128, 16, a};
    if (k.f == pf::kr408) px = {a, 0, 128, 128};
    if (k.f == pf::kV416) px = Words16({0x8000, 0x8000, 0x1000, k.stored}, true);
    EXPECT_EQ(ReadPixels(k.f, true, px, 1)[0][0], k.coded) << k.f << " " << k.stored;
  }
}

TEST(Rgb8Sources, FloatAlphaAndCodes) {
  struct Case {
    float alpha;
    int coded;
  };
  // 0.5 * 255 is 127.5 and codes as 127, so the fraction is dropped. NaN codes as 0, and the
  // infinities go to the end of the range on their side.
  const Case cases[] = {{1.0f, 255},
                        {0.5f, 127},
                        {2.0f, 255},
                        {-0.5f, 0},
                        {std::numeric_limits<float>::quiet_NaN(), 0},
                        {-std::numeric_limits<float>::infinity(), 0},
                        {std::numeric_limits<float>::infinity(), 255},
                        {1e10f, 255},
                        {128.0f / 255.0f, 128}};
  for (const Case& k : cases) {
    // Zero luma with neutral chroma is black in this layout, which leaves alpha as the one
    // component that varies.
    const Rgba got = ReadPixels(pf::kr4fl, true, Floats({k.alpha, 0.0f, 512.0f / 1023.0f, 512.0f / 1023.0f}), 1)[0];
    EXPECT_EQ(got, (Rgba{k.coded, 0, 0, 0})) << k.alpha;
  }
  // Every code k / 1023 reads back as k: grey luma steps through all of
  // them, checked against the formula.
  std::vector<uint8_t> row;
  // One row of 1024 pixels covers the codes, which also runs the encoder over a row far longer
  // than those of the other tests.
  for (int code = 0; code < 1024; ++code) {
    const auto px = Floats({0.0f, static_cast<float>(code) / 1023.0f, 512.0f / 1023.0f, 512.0f / 1023.0f});
    row.insert(row.end(), px.begin(), px.end());
  }
  const std::vector<Rgba> got = ReadPixels(pf::kr4fl, false, row, 1024);
  for (int code = 0; code < 1024; ++code) {
    EXPECT_EQ(got[static_cast<size_t>(code)], YccToRgb(876, 0, code, 512, 512, true)) << code;
  }
  // Luma is zero-based with white at 876, so code 1023 lies well above white and has to clamp to
  // 255.
  EXPECT_EQ(got[1023], (Rgba{0, 255, 255, 255}));
  // NaN and infinities in the colour samples convert without fault.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // 1e30 does not fit a 64-bit integer, and converting such a float, an infinity or a NaN straight
  // to an integer is undefined in C++. The encoder has to give the same codes as FloatCode for
  // them.
  for (const std::array<float, 3>& ycc : {std::array<float, 3>{nan, nan, nan}, {inf, -inf, inf}, {-inf, 1e30f, -1e30f}}) {
    const auto px = Floats({1.0f, ycc[0], ycc[1], ycc[2]});
    const Rgba want = YccToRgb(876, 0, FloatCode(ycc[0], 1023.0f), FloatCode(ycc[1], 1023.0f),
                               FloatCode(ycc[2], 1023.0f), true);
    EXPECT_EQ(ReadPixels(pf::kr4fl, false, px, 1)[0], want);
  }
}

TEST(Rgb8Sources, WorkedFourTwoTwoPixels) {
  struct Case {
    PixelFormat f;
    std::vector<uint8_t> row;
    int32_t width;
    int32_t matrix;
    std::vector<Rgba> want;
  };
  const std::vector<uint8_t> zero16(8, 0), ones16(8, 0xFF);
  // In the width 3 rows, pixel 1 gets chroma between its own pair and the next: red goes from 168
  // to 176 because Cr rises from 150 to 160. Those two rows differ in the last luma byte, which
  // lies past the width and must not count. In the final two cases chroma is 512 and 1019 for both
  // layouts, but "Y216" raises luma 0 to 4, hence red 185 against 184.
  const Case cases[] = {
      {pf::k2vuy, {100, 120, 150, 130}, 2, 0, {{0, 156, 114, 64}, {0, 168, 126, 76}}},
      {pf::k2vuy, {100, 120, 150, 130, 103, 140, 160, 77}, 3, 0, {{0, 156, 114, 64}, {0, 176, 121, 80}, {0, 196, 128, 94}}},
      {pf::k2vuy, {100, 120, 150, 130, 103, 140, 160, 200}, 3, 0, {{0, 156, 114, 64}, {0, 176, 121, 80}, {0, 196, 128, 94}}},
      {pf::k2vuy, {100, 120, 150, 250}, 1, 0, {{0, 156, 114, 64}}},
      {pf::k2vuy, {0, 0, 0, 0}, 2, 0, {{0, 0, 131, 0}, {0, 0, 131, 0}}},
      {pf::k2vuy, {0, 0, 0, 0}, 2, 1, {{0, 0, 74, 0}, {0, 0, 74, 0}}},
      {pf::k2vuy, {0, 0, 0, 0}, 2, 2, {{0, 0, 83, 0}, {0, 0, 83, 0}}},
      {pf::k2vuy, {255, 255, 255, 255}, 2, 0, {{0, 255, 129, 255}, {0, 255, 129, 255}}},
      {pf::kv216, zero16, 2, 0, {{0, 0, 134, 0}, {0, 0, 134, 0}}},
      {pf::kY216, zero16, 2, 0, {{0, 0, 134, 0}, {0, 0, 134, 0}}},
      {pf::kv210, zero16, 2, 0, {{0, 0, 134, 0}, {0, 0, 134, 0}}},
      {pf::kv216, ones16, 2, 0, {{0, 255, 127, 255}, {0, 255, 127, 255}}},
      {pf::kY216, ones16, 2, 0, {{0, 255, 126, 255}, {0, 255, 126, 255}}},
      {pf::kv210, ones16, 2, 0, {{0, 255, 127, 255}, {0, 255, 127, 255}}},
      {pf::kv210, Word32(0x3FFFFFFFu, true), 1, 0, {{0, 255, 127, 255}}},
      {pf::kY216, Words16({8192, 0, 16304, 0}, true), 2, 0, {{0, 185, 0, 0}, {0, 185, 0, 0}}},
      {pf::kv216, Words16({32768, 0, 65216, 0}, true), 2, 0, {{0, 184, 0, 0}, {0, 184, 0, 0}}},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> row = k.row;
    // The first word already holds Cb, Y'0 and Cr. The padding word supplies Y'1, which a row of
    // width 1 has no pixel for.
    if (k.f == pf::kv210 && row.size() < 8) row.resize(8, 0);  // a one-pair row holds two words
    EXPECT_EQ(ReadPixels(k.f, false, row, k.width, k.matrix), k.want) << k.f << " width " << k.width;
  }
  // Neutral chroma: white and black under every matrix.
  for (const int32_t m : {0, 1, 2, 3, 4, 7, -1}) {
    // The checks here alternate between pixels 0 and 1, so the luma position of both halves of a
    // unit is covered.
    EXPECT_EQ(ReadPixels(pf::k2vuy, false, {128, 235, 128, 235}, 2, m)[1], (Rgba{0, 255, 255, 255}));
    EXPECT_EQ(ReadPixels(pf::kyuvs, false, {16, 128, 16, 128}, 2, m)[0], (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(ReadPixels(pf::kv216, false, Words16({512 << 6, 940 << 6, 512 << 6, 940 << 6}, true), 2, m)[0],
              (Rgba{0, 255, 255, 255}));
    EXPECT_EQ(ReadPixels(pf::kY216, false, Words16({512 << 4, 64 << 4, 512 << 4, 64 << 4}, true), 2, m)[1],
              (Rgba{0, 0, 0, 0}));
  }
}

// ---------------------------------------------------------------------------
// Equal frames.

TEST(Rgb8Sources, LayoutsOfOneSampleSetGiveOneFrame) {
  // Nine pixels take five pairs, so the last pair of each row is half used and its second luma
  // must not affect the frame.
  const int32_t width = 9, height = 4;
  std::mt19937 rng(3);
  for (const CodingCase& c : kCodingCases) {
    // None of the 4:2:2 layouts has an alpha encoder, so there is no routine to call for these
    // codings.
    if (c.alpha) continue;
    // 4:2:2 pairs at 8 bits and at 10.
    std::vector<std::array<int, 4>> pairs8, pairs10;  // y0, cb, y1, cr
    for (int i = 0; i < 5 * height; ++i) {
      pairs8.push_back({static_cast<int>(rng() % 256), static_cast<int>(rng() % 256), static_cast<int>(rng() % 256),
                        static_cast<int>(rng() % 256)});
      pairs10.push_back({static_cast<int>(rng() % 1024), static_cast<int>(rng() % 1024),
                         static_cast<int>(rng() % 1024), static_cast<int>(rng() % 1024)});
    }
    std::vector<uint8_t> first;
    for (const PixelFormat f : {pf::k2vuy, pf::kyuvs, pf::kUYVY}) {
      GuardedImage image(height, 20);
      for (int y = 0; y < height; ++y) {
        for (int k = 0; k < 5; ++k) {
          const auto& p = pairs8[static_cast<size_t>(y * 5 + k)];
          uint8_t* g = image.Row(y) + 4 * k;
          // The positions come from the format table, not from LoadPair, so this test checks the
          // encoders against the table independently of the reference above.
          const vorel::SamplePlaces at = vorel::FindPixelFormat(f)->places;
          g[at.y] = static_cast<uint8_t>(p[0]);
          g[at.cb] = static_cast<uint8_t>(p[1]);
          g[at.y1] = static_cast<uint8_t>(p[2]);
          g[at.cr] = static_cast<uint8_t>(p[3]);
        }
      }
      const Source* s = nullptr;
      for (const Source& k : kSources) s = k.format == f ? &k : s;
      const Encoded e = Encode(Encoder(c, s->token[0]), image, width, 1);
      ASSERT_EQ(e.status, 0);
      // The first layout sets the frame and is compared with itself; the comparison has force from
      // the second layout on.
      if (first.empty()) first = e.coded;
      EXPECT_EQ(e.coded, first) << f;
    }
    // "v216" values and the "v210" fields equal to them shifted right by 6.
    GuardedImage v216(height, 40), v210(height, 48);
    for (int y = 0; y < height; ++y) {
      std::vector<uint32_t> samples;
      for (int k = 0; k < 5; ++k) {
        const auto& p = pairs10[static_cast<size_t>(y * 5 + k)];
        // Random low six bits are added to Cb. "v210" has no room for them, so the two frames can
        // be equal only if the "v216" encoder drops them.
        const auto w = Words16({p[1] << 6 | static_cast<int>(rng() % 64), p[0] << 6, p[3] << 6, p[2] << 6}, true);
        std::memcpy(v216.Row(y) + 8 * k, w.data(), 8);
        samples.insert(samples.end(), {static_cast<uint32_t>(p[1]), static_cast<uint32_t>(p[0]),
                                       static_cast<uint32_t>(p[3]), static_cast<uint32_t>(p[2])});
      }
      for (size_t i = 0; i < 12; ++i) {
        uint32_t w = static_cast<uint32_t>(rng() % 4) << 30;  // bits 30-31: ignored
        for (size_t j = 0; j < 3 && 3 * i + j < samples.size(); ++j) w |= samples[3 * i + j] << (10 * j);
        const auto b = Word32(w, true);
        // The loop runs past the samples, but only the seven words that carry them, bytes 0 to 27,
        // are stored.
        if (4 * i < 28) std::memcpy(v210.Row(y) + 4 * i, b.data(), 4);
      }
    }
    const Encoded a = Encode(Encoder(c, "v216"), v216, width, 2);
    const Encoded b = Encode(Encoder(c, "v210"), v210, width, 2);
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.coded, b.coded) << c.name;
    EXPECT_EQ(a.end, b.end) << c.name;
  }
}

// The variants of one layout holding the same samples give one frame:
// "b64a", "L64A" and "A46L"; "F10k" and "F210"; "S10k" and "S210".
TEST(Rgb8Sources, LayoutVariantsGiveOneFrame) {
  const int32_t width = 6, height = 3;
  std::mt19937 rng(21);
  std::vector<std::array<int, 4>> samples;  // A, R, G, B at 16 or 10 bits
  for (int i = 0; i < width * height; ++i) {
    samples.push_back({static_cast<int>(rng() & 0xFFFF), static_cast<int>(rng() & 0xFFFF),
                       static_cast<int>(rng() & 0xFFFF), static_cast<int>(rng() & 0xFFFF)});
  }
  const auto image = [&](PixelFormat f) {
    std::vector<uint8_t> bytes;
    for (const auto& s : samples) {
      const int a = s[0], r = s[1], g = s[2], b = s[3];
      // The 10-bit layouts take the low ten bits of the same random values, so one sample list
      // serves all three groups.
      const uint32_t r10 = r & 1023, g10 = g & 1023, b10 = b & 1023;
      std::vector<uint8_t> px;
      if (f == pf::kb64a) px = Words16({a, r, g, b}, false);
      if (f == pf::kL64A) px = Words16({a, r, g, b}, true);
      if (f == pf::kA46L) px = Words16({b, g, r, a}, true);
      if (f == pf::kF10k || f == pf::kS10k) px = Word32(r10 << 22 | g10 << 12 | b10 << 2, false);
      if (f == pf::kF210 || f == pf::kS210) px = Word32(r10 << 20 | g10 << 10 | b10, false);
      bytes.insert(bytes.end(), px.begin(), px.end());
    }
    return bytes;
  };
  const std::vector<std::vector<PixelFormat>> groups = {
      {pf::kb64a, pf::kL64A, pf::kA46L}, {pf::kF10k, pf::kF210}, {pf::kS10k, pf::kS210}};
  for (const auto& group : groups) {
    for (const CodingCase& c : kCodingCases) {
      std::vector<uint8_t> first;
      Cursor firstEnd{};
      for (const PixelFormat f : group) {
        const Source* s = nullptr;
        for (const Source& x : kSources) s = x.format == f ? &x : s;
        // The 10-bit layouts have no alpha encoder, so under an alpha coding their groups pass
        // without a comparison.
        if (c.alpha && !s->alpha) continue;
        const int32_t stride = static_cast<int32_t>(StoredBytes(f, width));
        GuardedImage img(height, stride);
        img.Fill(image(f), static_cast<size_t>(stride));
        const Encoded e = Encode(Encoder(c, s->token[c.alpha ? 1 : 0]), img, width, 0);
        ASSERT_EQ(e.status, 0);
        // The first layout of the group provides the reference frame and end cursor for the rest.
        if (first.empty()) {
          first = e.coded;
          firstEnd = e.end;
        }
        EXPECT_EQ(e.coded, first) << f << " " << c.name;
        EXPECT_EQ(e.end, firstEnd) << f << " " << c.name;
      }
    }
  }
}

// "b48r" needs even addresses only; the 8-byte layouts need 4-byte ones,
// and their rows whole: a "b64a" row of width 4 takes 32 bytes, so a
// stride of 14 (enough for 30 bits a pixel) is refused.
TEST(Rgb8Sources, AlignmentAndStrideOfTheWideLayouts) {
  struct Case {
    const char* name;
    size_t phase;
    int32_t stride;
    CodecStatus status;
  };
  // A stride of 26 is even but no multiple of 4: "b48r" accepts it, whereas 34 is refused for
  // "b64a" although it exceeds the 32 bytes a row needs. A stride of 31 is both too short and
  // misaligned and must report the length, so the size check takes precedence.
  const Case cases[] = {{"VorelRGB8bfiFromb48rEncode", 2, 24, kVorelOk},
                        {"VorelRGB8bfpFromb48rEncode", 2, 26, kVorelOk},
                        {"VorelRGB8bfiFromb48rEncode", 1, 24, kVorelMisalignedBaseAddr},
                        {"VorelRGB8bfiFromb64_Encode", 2, 32, kVorelMisalignedBaseAddr},
                        {"VorelRGBA8bfpFromb64aEncode", 0, 34, kVorelMisalignedRowBytes},
                        {"VorelRGB8bfiFromb64_Encode", 0, 14, kVorelBadRowBytes},
                        {"VorelRGB8bfiFromb64_Encode", 0, -14, kVorelBadRowBytes},
                        {"VorelRGB8bfiFromb64_Encode", 0, 31, kVorelBadRowBytes}};
  for (const Case& k : cases) {
    GuardedImage img(2, k.stride, k.phase);
    img.Fill(vorel::test::RandomBytes(64, 3), 32);
    const Encoded e = Encode(k.name, img, 4, 0);
    EXPECT_EQ(e.status, k.status) << k.name << " " << k.stride;
    // A call refused for its stride must leave the cursor where it was and write nothing to the
    // coded buffer.
    if (k.status == kVorelBadRowBytes) {
      EXPECT_EQ(e.end, (Cursor{0, 0}));
      EXPECT_EQ(e.coded, std::vector<uint8_t>(e.coded.size(), 0));
    }
  }
}

// What a coding without alpha never reads, and bits no sample holds, change
// nothing; "b64a", "L64A" and "A46L" holding the same samples give one frame.
TEST(Rgb8Sources, IgnoredBitsChangeNoFrame) {
  const int32_t width = 7, height = 3;
  struct Case {
    PixelFormat f;
    bool alphaCoding;
    // Bytes of the unit that may change, as (byte, mask).
    std::vector<std::pair<int, uint8_t>> ignored;
  };
  // The bytes follow the storage order. "b64a" is big-endian, so the low halves are the odd bytes,
  // and in "L64A" they are the even ones. The two spare bits are in byte 3 for the big-endian
  // "F10k" but in byte 0 for the little-endian "v410". Alpha is listed whole where the coding
  // drops it, and for its spare low bits where it is coded.
  const Case cases[] = {
      {pf::kb64a, false, {{0, 0xFF}, {1, 0xFF}, {3, 0xFF}, {5, 0xFF}, {7, 0xFF}}},
      {pf::kb64a, true, {{1, 0xFF}, {3, 0xFF}, {5, 0xFF}, {7, 0xFF}}},
      {pf::kL64A, false, {{0, 0xFF}, {1, 0xFF}, {2, 0xFF}, {4, 0xFF}, {6, 0xFF}}},
      {pf::kA46L, false, {{6, 0xFF}, {7, 0xFF}, {0, 0xFF}}},
      {pf::kVRGB, false, {{0, 0xFF}}},
      {pf::kF10k, false, {{3, 0x03}}},
      {pf::kS10k, false, {{3, 0x03}}},
      {pf::kF210, false, {{0, 0xC0}}},
      {pf::kS210, false, {{0, 0xC0}}},
      {pf::kv410, false, {{0, 0x03}}},
      {pf::kV416, false, {{0, 0x3F}, {2, 0x3F}, {4, 0x3F}, {6, 0xFF}, {7, 0xFF}}},
      {pf::kV416, true, {{0, 0x3F}, {2, 0x3F}, {4, 0x3F}, {6, 0x3F}}},
      {pf::kv408, false, {{3, 0xFF}}},
      {pf::kVUYA, false, {{3, 0xFF}}},
      {pf::kr408, false, {{0, 0xFF}}},
      {pf::kr4fl, false, {{0, 0xFF}, {1, 0xFF}, {2, 0xFF}, {3, 0xFF}}},
      {pf::kb48r, false, {{1, 0xFF}, {3, 0xFF}, {5, 0xFF}}},
  };
  for (const Case& k : cases) {
    const int bytes = vorel::FindPixelFormat(k.f)->unitBytes;
    const int32_t stride = width * bytes;
    GuardedImage image(height, stride), changed(height, stride);
    const std::vector<uint8_t> src = RandomSource(k.f, static_cast<size_t>(stride * height), k.f);
    image.Fill(src, static_cast<size_t>(stride));
    std::vector<uint8_t> other = src;
    std::mt19937 rng(9);
    for (size_t i = 0; i < other.size(); i += static_cast<size_t>(bytes)) {
      // The XOR with a masked random byte flips bits inside the mask and leaves the sample bits of
      // the unit as they were.
      for (const auto& [b, mask] : k.ignored) other[i + static_cast<size_t>(b)] ^= static_cast<uint8_t>(rng() & mask);
    }
    changed.Fill(other, static_cast<size_t>(stride));
    const Source* s = nullptr;
    for (const Source& x : kSources) s = x.format == k.f ? &x : s;
    for (const CodingCase& c : kCodingCases) {
      // Each case names whether alpha is coded, because the set of ignored bits depends on it;
      // both row orders of that kind are then run.
      if (c.alpha != k.alphaCoding) continue;
      const std::string name = Encoder(c, s->token[c.alpha ? 1 : 0]);
      const Encoded a = Encode(name, image, width, 0);
      const Encoded b = Encode(name, changed, width, 0);
      ASSERT_EQ(a.status, 0) << name;
      EXPECT_EQ(a.coded, b.coded) << name;
    }
  }
}

// Each encoder reads exactly the row's stored bytes: an image whose last row
// ends at the end of its allocation reads nothing past it.
TEST(Rgb8Sources, ReadsExactlyTheStoredRow) {
  for (const Source& s : kSources) {
    for (const CodingCase& c : kCodingCases) {
      if (c.alpha && !s.alpha) continue;
      for (int32_t width = 1; width <= 13; ++width) {
        const int32_t height = 2;
        const int64_t stored = StoredBytes(s.format, width);
        for (const int32_t sign : {1, -1}) {
          // The vector is exactly the stored rows long, with no padding after the last one, so a
          // read past the row is a read past the heap block, which a memory checker can report.
          std::vector<uint8_t> exact = RandomSource(s.format, static_cast<size_t>(stored * height), 5);
          Args a;
          a.width = width;
          a.height = height;
          a.rowBytes = sign * static_cast<int32_t>(stored);
          a.baseAddr = exact.data();
          std::vector<uint8_t> coded(8 + RGBA8bfpCodingBufferSize(width, height));
          a.codedBuffer = coded.data();
          a.ycbcrMatrix = 2;
          Cursor cur{0, 0};
          const CodecStatus st = CallRoutine(*RoutineNamed(Encoder(c, s.token[c.alpha ? 1 : 0])), a, cur);
          // Strides of odd widths may break an alignment mask: a warning.
          EXPECT_TRUE(st == 0 || st == kVorelMisalignedRowBytes) << s.format << " width " << width << " " << st;
        }
      }
    }
  }
  // "v210" rows of widths 1 to 8 take 8, 8, 12, 12, 16, 16, 24 and 24 bytes.
  const int64_t v210[] = {8, 8, 12, 12, 16, 16, 24, 24};
  for (int32_t w = 1; w <= 8; ++w) EXPECT_EQ(StoredBytes(pf::kv210, w), v210[w - 1]);
}

// ---------------------------------------------------------------------------
// The property: a converting encoder writes the frame the packed encoder
// writes for the converted pixels.

TEST(Rgb8Sources, ConvertingEncodersEqualThePackedEncoderOnConvertedPixels) {
  // The seed drives more than the source bytes: the height, matrix and stride padding below are
  // taken from it, so changing its start or its step changes which combinations run.
  uint32_t seed = 100;
  for (const Source& s : kSources) {
    for (const CodingCase& c : kCodingCases) {
      if (c.alpha && !s.alpha) continue;
      const std::string name = Encoder(c, s.token[c.alpha ? 1 : 0]);
      const std::string packed = std::string("Vorel") + c.name + "From" + (c.alpha ? "ARGB" : "_RGB") + "Encode";
      for (const int32_t width : {1, 2, 3, 4, 5, 6, 7, 12, 13, 31}) {
        // The seed advances by two for each width and is even at this point, so the height
        // alternates between 1 and 3.
        const int32_t height = 1 + static_cast<int32_t>(seed % 4);
        // The matrix number runs over -1 to 3, which takes in numbers outside the three that give
        // distinct colours.
        const int32_t matrix = static_cast<int32_t>(seed % 5) - 1;
        const int64_t stored = StoredBytes(s.format, width);
        for (const int32_t sign : {1, -1}) {
          ++seed;
          // The seed is odd on the first pass and even on the second, so positive strides get 4
          // bytes of padding and negative ones are tight.
          const int32_t stride = sign * static_cast<int32_t>(stored + 4 * (seed % 2));
          GuardedImage src(height, stride);
          src.Fill(RandomSource(s.format, static_cast<size_t>(stored * height), seed), static_cast<size_t>(stored));
          // The converted pixels as a 32 image of the same row order.
          GuardedImage argb(height, sign * 4 * width);
          for (int32_t y = 0; y < height; ++y) {
            // Rows are taken through Row(y) on both images, so the reference pairs the same
            // logical rows for either sign of the stride.
            const std::vector<Rgba> px = ConvertRow(s.format, src.Row(y), width, matrix);
            for (int32_t x = 0; x < width; ++x) {
              // The components are already clamped to 0..255 and in the A, R, G, B order of the
              // packed layout, so the cast loses nothing.
              for (int b = 0; b < 4; ++b) argb.Row(y)[4 * x + b] = static_cast<uint8_t>(px[static_cast<size_t>(x)][b]);
            }
          }
          // The second start lies off a word boundary, so the encoders must also agree when the
          // frame does not begin at the start of the buffer.
          for (const Cursor start : {Cursor{0, 0}, Cursor{1, 19}}) {
            const Encoded got = Encode(name, src, width, matrix, start);
            // The packed encoder gets pixels that are already R'G'B', so the matrix belongs to the
            // converting call and 0 is passed here.
            const Encoded want = Encode(packed, argb, width, 0, start);
            const std::string label = name + " width " + std::to_string(width) + " stride " + std::to_string(stride);
            EXPECT_EQ(got.status, want.status) << label;
            EXPECT_EQ(got.end, want.end) << label;
            EXPECT_EQ(got.coded, want.coded) << label;
          }
        }
      }
    }
  }
}

// A row rewritten raw carries the converted samples its coded attempt had,
// and the next interlaced row starts from them.
TEST(Rgb8Sources, RawRowsHoldConvertedSamples) {
  const int32_t width = 6, height = 3;
  for (const CodingCase& c : kCodingCases) {
    if (c.alpha) continue;
    // One layout for each kind of conversion: 8-bit 4:2:2 with upsampled chroma, video-range
    // R'G'B', and 10-bit Y'CbCr with a sample set for each pixel.
    for (const PixelFormat f : {pf::k2vuy, pf::kS10k, pf::kv410}) {
      const int64_t stored = StoredBytes(f, width);
      GuardedImage src(height, static_cast<int32_t>(stored));
      src.Fill(RandomSource(f, static_cast<size_t>(stored * height), 31), static_cast<size_t>(stored));
      const Source* s = nullptr;
      for (const Source& x : kSources) s = x.format == f ? &x : s;
      const Encoded e = Encode(Encoder(c, s->token[0]), src, width, 0);
      ASSERT_EQ(e.status, 0);
      // Random bytes code as noise: every row raw.
      vorel::BitReader rd(e.coded.data(), vorel::StreamSpan::Make(0, 0, static_cast<int64_t>(e.coded.size())));
      for (int32_t y = 0; y < height; ++y) {
        // A row opens with one flag bit, 1 for raw, followed by 8 bits for each of R, G and B. The
        // rows follow each other without padding, so a raw row of 6 pixels takes 1 + 6 * 24 = 145
        // bits and the next flag is read straight after it.
        ASSERT_EQ(rd.Take(1), 1u) << "row " << y << " raw";
        const std::vector<Rgba> px = ConvertRow(f, src.Row(y), width, 0);
        for (int32_t x = 0; x < width; ++x) {
          // Counting starts at 1 because component 0 is alpha, which these codings do not store.
          // The reads must stay in this order, since each Take moves the reader on.
          for (int b = 1; b < 4; ++b) EXPECT_EQ(static_cast<int>(rd.Take(8)), px[static_cast<size_t>(x)][b]) << f;
        }
      }
    }
  }
}

}  // namespace
