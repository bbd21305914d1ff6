// Encoders of the 4:4:4 codings from the layouts other than their own: for
// the 8-bit codings the converted samples (worked conversions under the
// three matrices, reductions, clamps, 4:2:2 up-sampling, floats) and worked
// frames; for both 4:4:4 families (rows of one table: the routine table and
// the samples' bits) layouts that must give identical frames, routines
// without alpha that must ignore it, and every converting encoder against
// the native encoder of its coding on samples converted here from the
// conversion rules of each precision. The 10-bit family's worked
// conversions are in test_ycc444_10.cpp; the faults and warnings every
// routine shares in test_routine_tables.cpp.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>
#include <string>
#include <vector>

#include "core/coding_format.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_registry.h"
#include "families/ycbcr10_444/routines.h"
#include "families/ycbcr8_444/routines.h"
#include "support/buffers.h"
#include "support/code_words.h"
#include "support/image.h"
#include "support/routines.h"
#include "tables/code_sets.h"

namespace {

using namespace vorel;
using test::FormatText;
using test::ImageBlock;

// Samples of one pixel, brace-initialised by position as A, Y, Cb, Cr in the tables and helpers
// below, whatever the byte order of the layout. The fields are int, so a reference value outside
// 0..255 shows up as itself in a comparison instead of wrapping to a code that might match.
struct Pix {
  int a, y, cb, cr;
  // Alpha takes part in the comparison, so a test that doesn't care about it has to level it
  // first: Convert sets it to 0, and the up-sampling test copies it from the result.
  bool operator==(const Pix&) const = default;
};
// gtest finds this by argument-dependent lookup and prints failed pixels through it; without it a
// mismatch would be shown as raw bytes.
std::ostream& operator<<(std::ostream& o, const Pix& p) {
  return o << "(A " << p.a << ", Y " << p.y << ", Cb " << p.cb << ", Cr " << p.cr << ")";
}

// Decides which 8-bit codings a layout is tested with: a listed layout goes to the bu codings, any
// other to the bv ones. A layout missing from the list would be looked up under the wrong coding,
// and Routine would report it or the expected luma would be off by the black level.
bool ZeroBasedSource(PixelFormat f) {
  for (PixelFormat u : {24u, Fcc("24BG"), 32u, Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA"), Fcc("b64a"), Fcc("L64A"),
                        Fcc("A46L"), Fcc("F10k"), Fcc("F210"), Fcc("r4fl"), Fcc("r408")}) {
    if (f == u) return true;
  }
  return false;
}

// Maps the three flags to one of the eight 8-bit codings. The outer choice is the luma convention,
// then alpha, then the scan.
CodingFormat CodingOf(bool zeroBased, bool alpha, bool interlaced) {
  if (zeroBased) {
    return alpha ? (interlaced ? cf::kYCbCrA8bu4444i : cf::kYCbCrA8bu4444p)
                 : (interlaced ? cf::kYCbCr8bu444i : cf::kYCbCr8bu444p);
  }
  return alpha ? (interlaced ? cf::kYCbCrA8bv4444i : cf::kYCbCrA8bv4444p)
               : (interlaced ? cf::kYCbCr8bv444i : cf::kYCbCr8bv444p);
}

// Looks a routine up and still returns a usable reference when there is none: the failure is
// recorded without stopping the test, and the "v408" entry of the same direction stands in. That
// entry is dereferenced unchecked, so it must exist for both encode and decode.
const RoutineEntry& Routine(Direction d, PixelFormat f, CodingFormat c) {
  const RoutineEntry* e = FindRoutine(d, f, c, false);
  if (e == nullptr) {
    ADD_FAILURE() << "no routine for " << FormatText(f);
    return *FindRoutine(d, pf::kv408, cf::kYCbCr8bv444i, false);
  }
  return *e;
}

// Result of one encode. word and bit are the cursor the routine leaves: word counts 32-bit units
// and bit the bits used in the next one, so (1, 17) means 49 bits. buf is the whole buffer, not
// cut to the coded length.
struct Coded {
  CodecStatus status;
  int32_t word;
  uint32_t bit;
  std::vector<uint8_t> buf;
};

// Codes an image with alpha, scan and luma convention all settled by the coding passed in. The
// status is returned rather than checked here, so each caller has to test it if it matters.
Coded Encode(PixelFormat f, CodingFormat c, const ImageBlock& img, int32_t width, int32_t matrix) {
  // The buffer size depends on width and height alone, for example 64 + 48 + 48 + 2 = 162 bytes
  // for 3 x 2, and the bytes start at zero. Two encodes of the same size can therefore be compared
  // buffer against buffer, the unused tail included.
  Coded o{0, 0, 0, std::vector<uint8_t>(64 + 8 * static_cast<size_t>(width) * static_cast<size_t>(img.height()) +
                                             16 * static_cast<size_t>(width) + static_cast<size_t>(img.height()),
                                         0)};
  // The call takes a mutable image pointer because decoders write through the same field, hence
  // the const_cast. The cursor pointers refer to members of o, which start at 0 and stay in place
  // while the call runs.
  const RoutineCall call{width, img.height(), img.rowBytes(), const_cast<uint8_t*>(img.base()), matrix, &o.word,
                         &o.bit, o.buf.data(), nullptr, 1};
  o.status = Routine(Direction::kEncode, f, c).call(call);
  return o;
}

// The coding samples of a frame: decoded into the layout of the coding's own
// convention, which holds them unchanged.
std::vector<std::vector<Pix>> Samples(CodingFormat c, const Coded& o, int32_t width, int32_t height) {
  // The codings are compared through their FindCoding entries, not as raw values. The result picks
  // both the layout to decode into and the byte order used to read it back below.
  const bool zeroBased = FindCoding(c) == FindCoding(cf::kYCbCr8bu444i) || FindCoding(c) == FindCoding(cf::kYCbCr8bu444p) ||
                         FindCoding(c) == FindCoding(cf::kYCbCrA8bu4444i) ||
                         FindCoding(c) == FindCoding(cf::kYCbCrA8bu4444p);
  const PixelFormat f = zeroBased ? pf::kr408 : pf::kv408;
  ImageBlock img(height, 4 * width, 0);
  std::vector<uint8_t> rowBuffer(4 * static_cast<size_t>(width) + 12);
  int32_t word = 0;
  uint32_t bit = 0;
  // Decoding begins at word 0, bit 0, as the encoder did. No matrix matters here because the
  // layout holds the samples unconverted, so 0 is passed.
  const RoutineCall call{width, height, 4 * width, img.base(), 0, &word, &bit, const_cast<uint8_t*>(o.buf.data()),
                         rowBuffer.data(), 1};
  EXPECT_EQ(Routine(Direction::kDecode, f, c).call(call), 0);
  // The decoder must stop exactly where the encoder did. This catches a frame whose samples look
  // right although bits were left over or read twice.
  EXPECT_EQ(word, o.word);
  EXPECT_EQ(bit, o.bit);
  std::vector<std::vector<Pix>> s(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = img.Row(y) + 4 * x;
      // "r408" stores A, Y, Cb, Cr and "v408" stores Cb, Y, Cr, A; both are put into the A, Y, Cb,
      // Cr order of Pix.
      s[static_cast<size_t>(y)].push_back(zeroBased ? Pix{p[0], p[1], p[2], p[3]} : Pix{p[3], p[1], p[0], p[2]});
    }
  }
  return s;
}

// One row of pixels through the interlaced encoder of the format's
// convention, with alpha when `alpha` (else alpha 0).
std::vector<Pix> Convert(PixelFormat f, const std::vector<uint8_t>& row, int32_t width, int32_t matrix,
                         bool alpha = false) {
  // The vector's size becomes the row stride, so the caller must pass a complete stored row: 3
  // bytes for one pixel of format 24, 16 for one pixel of "r4fl", and whole pairs for the 4:2:2
  // layouts.
  ImageBlock img(1, static_cast<int32_t>(row.size()), 0);
  std::memcpy(img.base(), row.data(), row.size());
  const CodingFormat c = CodingOf(ZeroBasedSource(f), alpha, true);
  const Coded o = Encode(f, c, img, width, matrix);
  EXPECT_EQ(o.status, 0) << FormatText(f);
  std::vector<Pix> s = Samples(c, o, width, 1)[0];
  // A coding without alpha carries none, so whatever the decoder wrote there is replaced by 0.
  // This is why the expected pixels in the tests without alpha begin with 0.
  if (!alpha) {
    for (Pix& p : s) p.a = 0;  // the decoder's fill
  }
  return s;
}

// ---------------------------------------------------------------------------
// Layout writing helpers.

void BE16(uint8_t* p, uint32_t v) {
  // The casts keep the low 16 bits of v and drop the rest, here and in LE16: 0x12345 is stored as
  // 0x23, 0x45. Callers that need a clean field must pass a value that fits.
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void LE16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void BE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void LE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetBE16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
uint32_t GetLE16(const uint8_t* p) { return static_cast<uint32_t>(p[1] << 8 | p[0]); }
uint32_t GetBE32(const uint8_t* p) {
  // The bytes are widened to uint32_t before shifting. A plain uint8_t would be promoted to int,
  // and a byte of 0x80 or more shifted by 24 would land in the sign bit.
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}
uint32_t GetLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// One R'G'B' pixel of a layout, values at the layout's own precision.
std::vector<uint8_t> RgbPixel(PixelFormat f, uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0) {
  // The size of the returned vector is part of the result, since callers use it as the row length.
  // It starts at 8 bytes, which the 16-bit layouts keep; the 8-bit branches replace it with 3 or 4
  // bytes, and the 10-bit ones shrink it to 4. Layouts without an alpha field ignore a.
  std::vector<uint8_t> p(8, 0);
  if (f == 24) {
    p = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
  } else if (f == Fcc("24BG")) {
    p = {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
  } else if (f == 32 || f == Fcc("VRGB")) {
    p = {static_cast<uint8_t>(a), static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
  } else if (f == Fcc("ABGR")) {
    p = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
  } else if (f == Fcc("RGBA")) {
    p = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a)};
  } else if (f == Fcc("BGRA")) {
    p = {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), static_cast<uint8_t>(a)};
  } else if (f == Fcc("b64a")) {
    BE16(&p[0], a), BE16(&p[2], r), BE16(&p[4], g), BE16(&p[6], b);
  } else if (f == Fcc("L64A")) {
    LE16(&p[0], a), LE16(&p[2], r), LE16(&p[4], g), LE16(&p[6], b);
  } else if (f == Fcc("A46L")) {
    LE16(&p[0], b), LE16(&p[2], g), LE16(&p[4], r), LE16(&p[6], a);
  } else if (f == Fcc("F10k") || f == Fcc("S10k")) {
    p.resize(4);
    // Red is in bits 22-31, green in 12-21 and blue in 2-11 of a big-endian word, leaving bits 0
    // and 1 zero. Full red, 1023, gives FF C0 00 00.
    BE32(&p[0], r << 22 | g << 12 | b << 2);
  } else if (f == Fcc("F210") || f == Fcc("S210")) {
    p.resize(4);
    // The same three fields sit two bits lower than in "F10k", so the unused bits are 30 and 31.
    // Full red gives 3F F0 00 00.
    BE32(&p[0], r << 20 | g << 10 | b);
  }
  return p;
}

// ---------------------------------------------------------------------------
// Reference conversions, from the rules of each layout.

struct Matrix {
  // Luma weights and chroma divisors in steps of the 219-code luma range. Each row keeps kr + kg +
  // kb = 219, dr = 219 - kr and db = 219 - kb: under matrix 0, 65 + 130 + 24 = 219, 219 - 65 = 154
  // and 219 - 24 = 195. Changing one weight alone would tint greys.
  int kr, kg, kb, dr, db;
};
Matrix MatrixOf(int32_t m) {
  if (m == 1) return {46, 158, 15, 173, 204};
  if (m == 2) return {46, 154, 19, 173, 200};
  // Any number other than 1 or 2 falls back to this row. The matrix values 3 and -1 in the first
  // test rely on it.
  return {65, 130, 24, 154, 195};
}
// Adding 128 * d before dividing keeps the numerator positive for colours in range, so the
// truncating division with d / 2 rounds to nearest. Red under matrix 0: x 219, y 65, d 154 gives
// (17248 + 19712 + 77) / 154 = 240.
int Chroma(int x, int y, int d) { return ((x - y) * 112 + 128 * d + d / 2) / d; }
// Rounds to nearest for either sign, because C++ division truncates towards zero. h is half of d,
// rounded down if d is odd. With d 4 and h 2, n = 2 gives 1 and n = -2 gives -1.
int HalfAway(int n, int h, int d) { return n >= 0 ? (n + h) / d : (n - h) / d; }
int Clamp8(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Full-range R'G'B' at 8 bits (p 8) or 9 bits (p 9), zero-based luma.
Pix FullRgb(int r, int g, int b, int p, const Matrix& k) {
  const int m = (1 << p) - 1;
  // The weights add up to 219, so full white gives 219 and no black offset is added. Grey 128 at 8
  // bits: (219 * 128 + 127) / 255 = 110.
  const int y = (k.kr * r + k.kg * g + k.kb * b + m / 2) / m;
  // Scales red to the 0..219 range of y before the difference is taken. 73/85 is 219/255 and 3/7
  // is 219/511 in lowest terms. Grey 128 gives 9386 / 85 = 110, equal to its luma, so chroma comes
  // out at exactly 128.
  const int rs = p == 8 ? (73 * r + 42) / 85 : (3 * r + 3) / 7;
  const int bs = p == 8 ? (73 * b + 42) / 85 : (3 * b + 3) / 7;
  return {0, y, Chroma(bs, y, k.db), Chroma(rs, y, k.dr)};
}
// "VRGB" (8 bits, black 16) or "S10k"/"S210" (10 bits, black 64), clamped.
Pix VideoRgb(int r, int g, int b, bool tenBits, const Matrix& k) {
  // Black is subtracted first, so the differences can be negative for codes below black. That is
  // why the divisions here go through HalfAway.
  const int black = tenBits ? 64 : 16;
  const int dr = r - black, dg = g - black, db = b - black;
  const int s = k.kr * dr + k.kg * dg + k.kb * db;
  // At 10 bits a luma step is four codes, hence 876 = 4 * 219. "S10k" grey 500: 436 above black, s
  // = 95484, (95484 + 438) / 876 = 109, and adding 16 gives 125.
  const int y = tenBits ? HalfAway(s, 438, 876) : HalfAway(s, 109, 219);
  const int rs = tenBits ? HalfAway(dr, 2, 4) : dr;
  const int bs = tenBits ? HalfAway(db, 2, 4) : db;
  // Codes outside the nominal range can push chroma past a byte. "VRGB" 0, 0, 255 under matrix 0
  // has y 12 and a blue difference of 239, so Cb is 258 and is cut to 255.
  return {0, Clamp8(y + 16), Clamp8(Chroma(bs, y, k.db)), Clamp8(Chroma(rs, y, k.dr))};
}
// Reference for one float sample: scaled by 255 in single precision, truncated towards zero, then
// held in lo..hi. 0.5 gives 127.5 and so 127; -0.25 gives -63 and so lo. NaN ends at lo for the
// two ranges used here.
int FloatCode(float v, int lo, int hi) {
  const float p = v * 255.0f;
  if (std::isnan(p)) return lo > 0 ? lo : 0;
  // Both limits are tested before the cast because converting a float outside the int range is
  // undefined behaviour. The upper test is >= since 2147483648 itself doesn't fit, while
  // -2147483648 does.
  if (p >= 2147483648.0f) return hi;
  if (p < -2147483648.0f) return lo;
  const int c = static_cast<int>(p);
  return c < lo ? lo : c > hi ? hi : c;
}

// The R'G'B' (and alpha) fields of pixel x of a stored row of an R'G'B'
// layout, at the layout's own precision (bits 8, 10 or 16; video: black 16
// or 64); ok false for the other layouts.
struct RgbFields {
  bool ok;
  int bits;
  bool video;
  int r, g, b, a;
};
// The inverse of RgbPixel for pixel x of a row. Alpha is 0 for layouts that have none. Reference
// and Reference10 both start here, so a wrong byte place in it would affect the expected values of
// both families.
RgbFields ReadRgb(PixelFormat f, const uint8_t* row, int32_t x) {
  if (f == 24 || f == Fcc("24BG")) {
    const uint8_t* p = row + 3 * x;
    return f == 24 ? RgbFields{true, 8, false, p[0], p[1], p[2], 0} : RgbFields{true, 8, false, p[2], p[1], p[0], 0};
  }
  const uint8_t* p4 = row + 4 * x;
  const uint8_t* p8 = row + 8 * x;
  if (f == 32 || f == Fcc("ABGR") || f == Fcc("RGBA") || f == Fcc("BGRA") || f == Fcc("VRGB")) {
    // Each row lists the byte places of R, G, B and A within the four-byte pixel. Format 32 and
    // "VRGB" share the first row; the video flag alone tells them apart.
    const int at[4][4] = {{1, 2, 3, 0}, {3, 2, 1, 0}, {0, 1, 2, 3}, {2, 1, 0, 3}};  // R, G, B, A
    const int i = f == 32 || f == Fcc("VRGB") ? 0 : f == Fcc("ABGR") ? 1 : f == Fcc("RGBA") ? 2 : 3;
    return {true, 8, f == Fcc("VRGB"), p4[at[i][0]], p4[at[i][1]], p4[at[i][2]], p4[at[i][3]]};
  }
  if (f == Fcc("b64a") || f == Fcc("L64A") || f == Fcc("A46L")) {
    uint32_t r, g, b, a;
    if (f == Fcc("b64a")) {
      a = GetBE16(p8), r = GetBE16(p8 + 2), g = GetBE16(p8 + 4), b = GetBE16(p8 + 6);
    } else if (f == Fcc("L64A")) {
      a = GetLE16(p8), r = GetLE16(p8 + 2), g = GetLE16(p8 + 4), b = GetLE16(p8 + 6);
    } else {
      b = GetLE16(p8), g = GetLE16(p8 + 2), r = GetLE16(p8 + 4), a = GetLE16(p8 + 6);
    }
    return {true, 16, false, static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), static_cast<int>(a)};
  }
  if (f == Fcc("F10k") || f == Fcc("S10k") || f == Fcc("F210") || f == Fcc("S210")) {
    const uint32_t v = GetBE32(p4);
    const bool k10 = f == Fcc("F10k") || f == Fcc("S10k");
    // The mask drops the two bits outside the fields, so stray bits there cannot reach the
    // expected samples.
    return {true, 10, f == Fcc("S10k") || f == Fcc("S210"), static_cast<int>((v >> (k10 ? 22 : 20)) & 1023),
            static_cast<int>((v >> (k10 ? 12 : 10)) & 1023), static_cast<int>((v >> (k10 ? 2 : 0)) & 1023), 0};
  }
  // ok false sends the caller on to its float and Y'CbCr branches; the zeros beside it are not
  // used.
  return {false, 0, false, 0, 0, 0, 0};
}

// The coding samples the rules give for pixel x of a stored row of `f`.
Pix Reference(PixelFormat f, const uint8_t* row, int32_t x, int32_t width, int32_t matrix) {
  // The checks run from R'G'B' to floats, to the 4:4:4 Y'CbCr layouts, and whatever remains is
  // taken as 4:2:2. An unknown layout would therefore be read as pairs instead of being rejected.
  // width matters for the 4:2:2 layouts alone, where the last pixel has no following pair.
  const Matrix k = MatrixOf(matrix);
  if (const RgbFields c = ReadRgb(f, row, x); c.ok) {
    Pix s;
    if (c.bits == 8) {
      s = c.video ? VideoRgb(c.r, c.g, c.b, false, k) : FullRgb(c.r, c.g, c.b, 8, k);
      // Video alpha is scaled to 16..235: 0 gives 16, 7 gives (1533 + 126) / 255 + 16 = 22, and
      // 255 gives 219 + 16 = 235. The other 8-bit layouts pass alpha through.
      s.a = c.video ? (c.a * 219 + 126) / 255 + 16 : c.a;
    } else if (c.bits == 16) {
      // Colour keeps 9 of its 16 bits while alpha keeps its top 8. 128 * 257 shifted right by 7 is
      // 257, which gives luma (219 * 257 + 255) / 511 = 110.
      s = FullRgb(c.r >> 7, c.g >> 7, c.b >> 7, 9, k);
      s.a = c.a >> 8;
    } else {
      // Full-range colour drops its lowest bit to reach 9 bits, so 512 and 513 convert alike; the
      // video layouts use all ten bits. Alpha stays at the 0 both functions return.
      s = c.video ? VideoRgb(c.r, c.g, c.b, true, k) : FullRgb(c.r >> 1, c.g >> 1, c.b >> 1, 9, k);
    }
    return s;
  }
  const uint8_t* p4 = row + 4 * x;
  const uint8_t* p8 = row + 8 * x;
  if (f == Fcc("r4fl")) {
    const uint8_t* q = row + 16 * x;
    const auto fl = [&](int at) { return std::bit_cast<float>(GetLE32(q + at)); };
    // The four little-endian floats are A, Y, Cb and Cr. Alpha and luma may reach 0 and 255, but
    // chroma is kept within 1..254.
    return {FloatCode(fl(0), 0, 255), FloatCode(fl(4), 0, 255), FloatCode(fl(8), 1, 254), FloatCode(fl(12), 1, 254)};
  }
  if (f == Fcc("v408")) return {p4[3], p4[1], p4[0], p4[2]};
  if (f == Fcc("VUYA")) return {p4[3], p4[2], p4[1], p4[0]};
  if (f == Fcc("r408")) return {p4[0], p4[1], p4[2], p4[3]};
  if (f == Fcc("V416")) {
    // The 16-bit samples are stored as Cr, Cb, Y, A with the low byte first, so the odd bytes are
    // the top 8 bits and the reduction is a plain truncation.
    return {static_cast<int>(p8[7]), static_cast<int>(p8[5]), static_cast<int>(p8[3]), static_cast<int>(p8[1])};
  }
  if (f == Fcc("v410")) {
    const uint32_t v = GetLE32(p4);
    // Cb, Y and Cr are 10-bit fields starting at bits 2, 12 and 22. Shifting two further, by 4, 14
    // and 24, leaves the top 8 bits of each: a Y of 503 gives 125.
    return {0, static_cast<int>((v >> 14) & 255), static_cast<int>((v >> 4) & 255), static_cast<int>((v >> 24) & 255)};
  }
  // 4:2:2 layouts: pair k's samples at 8 bits.
  const int pairs = (width + 1) / 2;
  const auto pair = [&](int kk) -> std::array<int, 4> {  // Y0, Cb, Y1, Cr
    if (f == Fcc("v210")) {
      int v[4];
      for (int i = 0; i < 4; ++i) {
        // Turns the order returned, Y0 Cb Y1 Cr, into the stored order, Cb Y0 Cr Y1. Three samples
        // share a word: Cr of pair 1 is sample 6, so it lies in word 2 at slot 0.
        const int sample = 4 * kk + (i == 0 ? 1 : i == 1 ? 0 : i == 2 ? 3 : 2);  // Cb Y0 Cr Y1 in the row
        const uint32_t word = GetLE32(row + 4 * (sample / 3));
        v[i] = static_cast<int>((word >> (10 * (sample % 3) + 2)) & 255);
      }
      return {v[0], v[1], v[2], v[3]};
    }
    const uint8_t* g = row + 8 * kk;
    const uint32_t fields[4] = {GetLE16(g + 2), GetLE16(g), GetLE16(g + 6), GetLE16(g + 4)};
    std::array<int, 4> out{};
    for (int i = 0; i < 4; ++i) {
      if (f == Fcc("Y216")) {
        // "Y216" is brought down by 6 bits, not 8, and then clamped, so stored values from 254 *
        // 64 upwards all give 254 and values below 128 give 1.
        const int v = static_cast<int>(fields[i] >> 6);
        out[static_cast<size_t>(i)] = v < 1 ? 1 : v > 254 ? 254 : v;
      } else {
        out[static_cast<size_t>(i)] = static_cast<int>(fields[i] >> 8);
      }
    }
    return out;
  };
  const std::array<int, 4> cur = pair(x / 2);
  if (x % 2 == 0) return {0, cur[0], cur[1], cur[3]};
  // An odd pixel lies between two pairs and takes the mean of their chroma, halves rounded up: 16
  // and 17 give (16 + 17 + 1) >> 1 = 17. The test also keeps pair() from reading past the row for
  // the last pixel of an even width.
  if (x / 2 + 1 < pairs) {
    const std::array<int, 4> next = pair(x / 2 + 1);
    return {0, cur[2], (cur[1] + next[1] + 1) >> 1, (cur[3] + next[3] + 1) >> 1};
  }
  return {0, cur[2], cur[1], cur[3]};
}

// ---------------------------------------------------------------------------
// Worked conversions.

TEST(Ycc444Sources, EightBitRgbUnderTheThreeMatrices) {
  struct Case {
    int r, g, b;
    int32_t matrix;
    Pix want;
  };
  // Worked by hand for 200, 100, 50 under matrix 0: y = 27327 / 255 = 107; red scales to 172 and
  // blue to 43; Cb = (-64 * 112 + 24960 + 97) / 195 = 91 and Cr = (65 * 112 + 19712 + 77) / 154 =
  // 175.
  const Case cases[] = {
      {0, 0, 0, 0, {0, 0, 128, 128}},          {128, 128, 128, 1, {0, 110, 128, 128}},
      {255, 255, 255, 2, {0, 219, 128, 128}},  {255, 0, 0, 0, {0, 65, 91, 240}},
      {0, 255, 0, 0, {0, 130, 53, 33}},        {0, 0, 255, 0, {0, 24, 240, 111}},
      {255, 255, 0, 0, {0, 195, 16, 145}},     {0, 255, 255, 0, {0, 154, 165, 16}},
      {255, 0, 255, 0, {0, 89, 203, 223}},     {200, 100, 50, 0, {0, 107, 91, 175}},
      {255, 0, 0, 1, {0, 46, 103, 240}},       {0, 0, 255, 1, {0, 15, 240, 118}},
      {200, 100, 50, 1, {0, 101, 96, 174}},    {0, 255, 0, 1, {0, 158, 41, 26}},
      {255, 0, 0, 2, {0, 46, 102, 240}},       {0, 0, 255, 2, {0, 19, 240, 116}},
      {200, 100, 50, 2, {0, 100, 96, 175}},    {0, 255, 0, 2, {0, 154, 42, 28}},
      {255, 0, 0, 3, {0, 65, 91, 240}},        {255, 0, 0, -1, {0, 65, 91, 240}},
  };
  for (const Case& c : cases) {
    for (PixelFormat f : {24u, Fcc("24BG"), 32u, Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA")}) {
      // The same colour must give the same samples from six byte orders. Alpha 77 is stored where
      // the layout has a place for it, and must leave the result of these routines without alpha
      // untouched.
      EXPECT_EQ(Convert(f, RgbPixel(f, c.r, c.g, c.b, 77), 1, c.matrix)[0], c.want)
          << FormatText(f) << " " << c.r << "," << c.g << "," << c.b << " matrix " << c.matrix;
    }
  }
  // Alpha bytes as they are.
  for (int a : {0, 1, 127, 255}) {
    EXPECT_EQ(Convert(32, RgbPixel(32, 128, 128, 128, static_cast<uint32_t>(a)), 1, 0, true)[0],
              (Pix{a, 110, 128, 128}));
  }
}

TEST(Ycc444Sources, SixteenAndTenBitRgb) {
  struct Case {
    PixelFormat format;
    uint32_t r, g, b, a;
    int32_t matrix;
    Pix want;  // the alpha routine's samples
  };
  // Alpha values are picked around the byte boundary: 0x00FF and 1 give 0, 0x80FF gives 128 and
  // 0xFF00 gives 255, so an encoder that rounded alpha instead of taking its high byte would fail.
  const Case cases[] = {
      {Fcc("b64a"), 65535, 65535, 65535, 65535, 0, {255, 219, 128, 128}},
      {Fcc("L64A"), 0, 0, 0, 0, 1, {0, 0, 128, 128}},
      {Fcc("A46L"), 128 * 257, 128 * 257, 128 * 257, 0x00FF, 2, {0, 110, 128, 128}},
      {Fcc("b64a"), 65535, 0, 0, 0xFF00, 0, {255, 65, 91, 240}},
      {Fcc("L64A"), 0, 65535, 0, 0x80FF, 0, {128, 130, 53, 33}},
      {Fcc("A46L"), 0, 0, 65535, 1, 0, {0, 24, 240, 111}},
      {Fcc("b64a"), 65535, 0, 0, 0, 1, {0, 46, 103, 240}},
      {Fcc("b64a"), 0, 0, 65535, 0, 1, {0, 15, 240, 118}},
      {Fcc("L64A"), 65535, 0, 0, 0, 2, {0, 46, 102, 240}},
      {Fcc("A46L"), 0, 0, 65535, 0, 2, {0, 19, 240, 116}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(c.format, RgbPixel(c.format, c.r, c.g, c.b, c.a), 1, c.matrix, true)[0], c.want)
        << FormatText(c.format) << " " << c.r << "," << c.g << "," << c.b;
  }
  struct TenCase {
    uint32_t r, g, b;
    int32_t matrix;
    Pix want;
  };
  const TenCase tens[] = {
      {0, 0, 0, 0, {0, 0, 128, 128}},        {1023, 1023, 1023, 1, {0, 219, 128, 128}},
      {512, 512, 512, 2, {0, 110, 128, 128}}, {1023, 0, 0, 0, {0, 65, 91, 240}},
      {0, 1023, 0, 0, {0, 130, 53, 33}},      {0, 0, 1023, 0, {0, 24, 240, 111}},
      {0, 0, 1023, 1, {0, 15, 240, 118}},     {0, 0, 1023, 2, {0, 19, 240, 116}},
      {513, 512, 513, 0, {0, 110, 128, 128}},  // the low bit is not read
  };
  for (const TenCase& c : tens) {
    for (PixelFormat f : {Fcc("F10k"), Fcc("F210")}) {
      EXPECT_EQ(Convert(f, RgbPixel(f, c.r, c.g, c.b), 1, c.matrix)[0], c.want) << FormatText(f) << " " << c.r;
    }
  }
  // Bits outside the fields are not read either.
  std::vector<uint8_t> f10k = RgbPixel(Fcc("F10k"), 200, 300, 400);
  // The low two bits of the "F10k" word lie in its last byte, since the word is big-endian; the
  // unused bits of "F210" are the top two of its first byte.
  f10k[3] |= 3;
  std::vector<uint8_t> f210 = RgbPixel(Fcc("F210"), 200, 300, 400);
  f210[0] |= 0xC0;
  EXPECT_EQ(Convert(Fcc("F10k"), f10k, 1, 0), Convert(Fcc("F10k"), RgbPixel(Fcc("F10k"), 200, 300, 400), 1, 0));
  EXPECT_EQ(Convert(Fcc("F210"), f210, 1, 0), Convert(Fcc("F210"), RgbPixel(Fcc("F210"), 200, 300, 400), 1, 0));
}

TEST(Ycc444Sources, VideoRangeRgb) {
  struct Case {
    PixelFormat format;
    uint32_t r, g, b;
    int32_t matrix;
    Pix want;
  };
  // The values below black and above white check that luma is not held to 16..235: "S10k" 0 gives
  // -16 + 16 = 0, and 1023 gives 239 + 16 = 255.
  const Case cases[] = {
      {Fcc("S10k"), 64, 64, 64, 0, {0, 16, 128, 128}},     {Fcc("S210"), 940, 940, 940, 1, {0, 235, 128, 128}},
      {Fcc("S10k"), 500, 500, 500, 2, {0, 125, 128, 128}}, {Fcc("S210"), 940, 64, 64, 0, {0, 81, 91, 240}},
      {Fcc("S10k"), 0, 0, 0, 0, {0, 0, 128, 128}},         {Fcc("S10k"), 1023, 1023, 1023, 0, {0, 255, 128, 128}},
      {Fcc("S210"), 1022, 1022, 1022, 1, {0, 255, 128, 128}},
      {Fcc("VRGB"), 16, 16, 16, 0, {0, 16, 128, 128}},     {Fcc("VRGB"), 235, 235, 235, 2, {0, 235, 128, 128}},
      {Fcc("VRGB"), 125, 125, 125, 1, {0, 125, 128, 128}}, {Fcc("VRGB"), 235, 16, 16, 0, {0, 81, 91, 240}},
      {Fcc("VRGB"), 235, 16, 16, 1, {0, 62, 103, 240}},    {Fcc("VRGB"), 235, 16, 16, 2, {0, 62, 102, 240}},
      // Beyond the nominal range chroma reaches 258: clamped, not wrapped.
      {Fcc("VRGB"), 0, 0, 255, 0, {0, 28, 255, 108}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(c.format, RgbPixel(c.format, c.r, c.g, c.b), 1, c.matrix)[0], c.want)
        << FormatText(c.format) << " " << c.r << "," << c.g << "," << c.b << " matrix " << c.matrix;
  }
  // For grey the weights add up to 219, so s is 219 * (v - 16) and luma must come back as v
  // itself.
  for (int v = 16; v <= 235; v += 7) {
    EXPECT_EQ(Convert(Fcc("VRGB"), RgbPixel(Fcc("VRGB"), v, v, v), 1, 0)[0], (Pix{0, v, 128, 128}));
  }
  struct AlphaCase {
    uint32_t a;
    int want;
  };
  for (const AlphaCase& c : {AlphaCase{0, 16}, AlphaCase{7, 22}, AlphaCase{127, 125}, AlphaCase{128, 126},
                             AlphaCase{255, 235}}) {
    EXPECT_EQ(Convert(Fcc("VRGB"), RgbPixel(Fcc("VRGB"), 235, 16, 16, c.a), 1, 1, true)[0].a, c.want) << c.a;
  }
  // Within the nominal range "S10k" at four times a "VRGB" pixel gives its samples.
  std::mt19937 rng(10);
  for (int i = 0; i < 2000; ++i) {
    // The components run from 16 to 235. Four times such a value, less 64, is four times its
    // distance from black, so the sum over 876 and the sum over 219 round to the same luma and the
    // pixels must match exactly.
    const uint32_t r = 16 + rng() % 220, g = 16 + rng() % 220, b = 16 + rng() % 220;
    const int32_t m = static_cast<int32_t>(rng() % 3);
    EXPECT_EQ(Convert(Fcc("S10k"), RgbPixel(Fcc("S10k"), 4 * r, 4 * g, 4 * b), 1, m),
              Convert(Fcc("VRGB"), RgbPixel(Fcc("VRGB"), r, g, b), 1, m))
        << r << "," << g << "," << b;
  }
}

TEST(Ycc444Sources, DeepYCbCrReductions) {
  struct Case {
    PixelFormat format;
    std::vector<uint8_t> pixel;
    bool alpha;
    Pix want;
  };
  std::vector<uint8_t> v410(4), v410b(4), ones(4, 0xFF);
  // Y 64, Cb 512 and Cr 512 lose two bits each and become 16, 128 and 128. The second word uses
  // 503 and 515 and also sets bits 0 and 1; rounding would turn 503 into 126, truncation gives
  // 125.
  LE32(v410.data(), 512u << 2 | 64u << 12 | 512u << 22);
  LE32(v410b.data(), 515u << 2 | 503u << 12 | 515u << 22 | 3u);
  std::vector<uint8_t> v416(8), v416b(8), v416c(8);
  LE16(&v416[0], 0x8000), LE16(&v416[2], 0x8000), LE16(&v416[4], 0x7D00), LE16(&v416[6], 0x7D00);
  LE16(&v416b[0], 0x80FF), LE16(&v416b[2], 0x80FF), LE16(&v416b[4], 0x7DFF), LE16(&v416b[6], 0x7DFF);
  // Sets the samples to Cr 0, Cb 0xFFFF, Y 0x10FF and A 0xFFFF, all different in the high byte
  // except Cb and A. It shows that the ends 0 and 255 are passed on unclamped and that a low byte
  // of 0xFF doesn't round Y up from 16.
  LE16(&v416c[0], 0x0000), LE16(&v416c[2], 0xFFFF), LE16(&v416c[4], 0x10FF), LE16(&v416c[6], 0xFFFF);
  const Case cases[] = {
      {Fcc("v410"), v410, false, {0, 16, 128, 128}},
      {Fcc("v410"), v410b, false, {0, 125, 128, 128}},
      {Fcc("v410"), ones, false, {0, 255, 255, 255}},
      {Fcc("V416"), v416, true, {125, 125, 128, 128}},
      {Fcc("V416"), v416b, true, {125, 125, 128, 128}},
      {Fcc("V416"), v416c, true, {255, 16, 255, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(c.format, c.pixel, 1, 0, c.alpha)[0], c.want) << FormatText(c.format);
  }
}

TEST(Ycc444Sources, Floats) {
  struct Case {
    float y, cb, cr, a;
    Pix want;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The last three rows cover values whose product with 255 doesn't fit an int, infinities and
  // NaN. Too large ends at the upper limit, too small at the lower, and NaN at 0 for luma and
  // alpha and 1 for chroma.
  const Case cases[] = {
      {1.0f, 0.0f, 1.0f, 1.0f, {255, 255, 1, 254}},
      {0.5f, 128.0f / 255.0f, 0.5f, 0.5f, {127, 127, 128, 127}},
      {-0.25f, -0.5f, 2.0f, -0.25f, {0, 0, 1, 254}},
      {2.0f, 1e10f, -1e10f, 2.0f, {255, 255, 254, 1}},
      {inf, -inf, inf, -inf, {0, 255, 1, 254}},
      {nan, nan, nan, nan, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> px(16);
    // The case lists luma first, while the stored pixel begins with alpha, so the four writes
    // reorder the values.
    LE32(&px[0], std::bit_cast<uint32_t>(c.a));
    LE32(&px[4], std::bit_cast<uint32_t>(c.y));
    LE32(&px[8], std::bit_cast<uint32_t>(c.cb));
    LE32(&px[12], std::bit_cast<uint32_t>(c.cr));
    EXPECT_EQ(Convert(Fcc("r4fl"), px, 1, 0, true)[0], c.want) << c.y << " " << c.cb << " " << c.cr << " " << c.a;
    // Without alpha bytes 0-3 are never read.
    px[0] = px[1] = px[2] = px[3] = 0x7F;
    Pix plain = c.want;
    plain.a = 0;
    // Luma and chroma must be the same as in the call with alpha. Convert sets alpha to 0, so the
    // expected pixel does too.
    EXPECT_EQ(Convert(Fcc("r4fl"), px, 1, 0)[0], plain);
  }
  // Every code c of each sample comes back from the float nearest c / 255.
  for (int c = 0; c < 256; ++c) {
    std::vector<uint8_t> px(16);
    // The division is done in single precision, and the product with 255 must truncate back to
    // exactly c. A value that landed a hair below c would lose a whole code.
    const float v = static_cast<float>(c) / 255.0f;
    for (int i = 0; i < 4; ++i) LE32(&px[4 * static_cast<size_t>(i)], std::bit_cast<uint32_t>(v));
    const int chroma = c < 1 ? 1 : c > 254 ? 254 : c;
    EXPECT_EQ(Convert(Fcc("r4fl"), px, 1, 0, true)[0], (Pix{c, c, chroma, chroma})) << c;
    const float below = std::nextafter(v, -1.0f);
    for (int i = 0; i < 4; ++i) LE32(&px[4 * static_cast<size_t>(i)], std::bit_cast<uint32_t>(below));
    // One float step lower must already give c - 1, which separates truncation from rounding.
    // Codes 2 to 254 are checked, and luma alone, as chroma has its own limits.
    if (c > 1 && c < 255) {
      EXPECT_EQ(Convert(Fcc("r4fl"), px, 1, 0, true)[0].y, c - 1) << c;
    }
  }
}

// 4:2:2 layouts: pixel 2k takes pair k's chroma, pixel 2k + 1 the rounded
// mean of pairs k and k + 1, the last pixel of an even width its own pair's;
// the second luma of an odd width's last pair is not coded.
TEST(Ycc444Sources, UpSampledFourTwoTwo) {
  // Pairs (Y0, Cb, Y1, Cr) at 8 bits.
  const int pairs[4][4] = {{10, 100, 20, 50}, {30, 200, 40, 61}, {50, 0, 60, 255}, {70, 17, 80, 16}};
  for (PixelFormat f : {Fcc("v216"), Fcc("Y216"), Fcc("v210")}) {
    for (int32_t w : {1, 2, 3, 6, 7}) {
      const int n = (w + 1) / 2;
      std::vector<uint8_t> row;
      if (f == Fcc("v210")) {
        // Room for 4 * n samples at three to a word, rounded up: four pairs are 16 samples, so 6
        // words or 24 bytes. The words start at zero because the samples are merged in with OR.
        row.assign(4 * static_cast<size_t>((4 * n + 2) / 3), 0);
        for (int k = 0; k < n; ++k) {
          const int p[4] = {pairs[k % 4][1], pairs[k % 4][0], pairs[k % 4][3], pairs[k % 4][2]};  // Cb Y0 Cr Y1
          for (int i = 0; i < 4; ++i) {
            const int sample = 4 * k + i;
            uint8_t* word = &row[4 * static_cast<size_t>(sample / 3)];
            // Each 8-bit value goes into the top of its 10-bit slot with the lowest bit set as
            // well, so a reduction that let the low bits through would be noticed.
            LE32(word, GetLE32(word) | static_cast<uint32_t>(p[i] << 2 | 1) << (10 * (sample % 3)));
          }
        }
      } else {
        row.assign(8 * static_cast<size_t>(n), 0);
        const int shift = f == Fcc("Y216") ? 6 : 8;
        for (int k = 0; k < n; ++k) {
          const int* p = pairs[k % 4];
          // Cb also gets its low six bits set. For both shifts they lie below the bits that are
          // kept, so the expected value stays the same.
          LE16(&row[8 * static_cast<size_t>(k)], static_cast<uint32_t>(p[1] << shift | 0x3F));
          LE16(&row[8 * static_cast<size_t>(k) + 2], static_cast<uint32_t>(p[0] << shift));
          LE16(&row[8 * static_cast<size_t>(k) + 4], static_cast<uint32_t>(p[3] << shift));
          LE16(&row[8 * static_cast<size_t>(k) + 6], static_cast<uint32_t>(p[2] << shift));
        }
      }
      const std::vector<Pix> got = Convert(f, row, w, 0);
      for (int32_t x = 0; x < w; ++x) {
        const int* p = pairs[(x / 2) % 4];
        const int* q = pairs[(x / 2 + 1) % 4];
        // Clamping must come before averaging. For "Y216" pixel 3, Cb 200 and 0 become 200 and 1,
        // with the mean 101; averaging the unclamped values would give 100.
        const auto clampY216 = [&](int v) { return f == Fcc("Y216") ? (v < 1 ? 1 : v > 254 ? 254 : v) : v; };
        Pix want{255, clampY216(x % 2 ? p[2] : p[0]), clampY216(p[1]), clampY216(p[3])};
        // An odd pixel with another pixel after it has a following pair. q is worked out for the
        // last pixel too, but its values are not used there.
        if (x % 2 == 1 && x + 1 < w) {
          want.cb = (clampY216(p[1]) + clampY216(q[1]) + 1) >> 1;
          want.cr = (clampY216(p[3]) + clampY216(q[3]) + 1) >> 1;
        }
        // Alpha is copied from the result, so it always matches and the comparison covers luma and
        // chroma.
        want.a = got[static_cast<size_t>(x)].a;
        EXPECT_EQ(got[static_cast<size_t>(x)], want) << FormatText(f) << " w" << w << " x" << x;
      }
    }
  }
  // Chroma 16 and 17 give 17 between them; "Y216" clamps to 1..254 and
  // "v216", "v210" do not clamp.
  std::vector<uint8_t> v216(16, 0);
  // Cb is 16 in pair 0 and 17 in pair 1, with low bits that must be dropped. The lumas 0xFFFF and
  // 0x00FF must reach 255 and 0.
  LE16(&v216[0], 0x1000), LE16(&v216[8], 0x11FF), LE16(&v216[2], 0xFFFF), LE16(&v216[6], 0x00FF);
  const std::vector<Pix> a = Convert(Fcc("v216"), v216, 4, 0);
  EXPECT_EQ(a[1].cb, 17);
  EXPECT_EQ(a[0].y, 255);
  EXPECT_EQ(a[1].y, 0);
  std::vector<uint8_t> y216(8, 0);
  // Y0 63 reduces to 0 and is raised to 1, Cb 127 reduces to 1, Cr 0xFFFF reduces to 1023 and is
  // cut to 254, and Y1 254 * 64 gives 254 unclamped.
  LE16(&y216[2], 63), LE16(&y216[6], 254 * 64), LE16(&y216[0], 127), LE16(&y216[4], 0xFFFF);
  const std::vector<Pix> b = Convert(Fcc("Y216"), y216, 2, 0);
  EXPECT_EQ(b[0], (Pix{0, 1, 1, 254}));
  EXPECT_EQ(b[1].y, 254);
}

// ---------------------------------------------------------------------------
// Worked frames.

struct FrameCase {
  const char* what;
  PixelFormat format;
  bool alpha, interlaced;
  int32_t width, height, matrix;
  std::vector<uint8_t> row;  // every row
  int32_t word;
  uint32_t bit;
  std::vector<uint8_t> bytes;  // from the start, empty: not checked
};

TEST(Ycc444Sources, WorkedFrames) {
  std::vector<uint8_t> v410(4), v410b(4), v416(8), v416b(8);
  LE32(v410.data(), 512u << 2 | 500u << 12 | 512u << 22);
  LE32(v410b.data(), 515u << 2 | 503u << 12 | 515u << 22 | 3u);
  LE16(&v416[0], 0x8000), LE16(&v416[2], 0x8000), LE16(&v416[4], 0x7D00), LE16(&v416[6], 0x7D00);
  // Copies each high byte and sets each low byte to 0xFF. The frame must stay the same as with
  // v416, since the 8-bit codings read the high bytes alone.
  for (int i = 0; i < 8; i += 2) v416b[static_cast<size_t>(i)] = 0xFF, v416b[static_cast<size_t>(i) + 1] = v416[static_cast<size_t>(i) + 1];
  const auto cat = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<uint8_t> grey = RgbPixel(32, 128, 128, 128, 255);
  const std::vector<uint8_t> grey3 = cat(cat(grey, grey), grey);
  // The start-value cases hold exactly the samples prediction begins from, 125 for luma and alpha
  // and 128 for chroma in the bv codings, and code as zero bits: 6 without alpha, 7 with it.
  // "b64a" does the same with 110 for luma and alpha. In the grey and white cases the layout and
  // matrix change but the bytes must not, as grey doesn't depend on the weights.
  const FrameCase cases[] = {
      {"v410 start values", Fcc("v410"), false, true, 1, 1, 0, v410, 0, 6, {0, 0, 0, 0}},
      {"v410 start values, low bits", Fcc("v410"), false, false, 1, 1, 0, v410b, 0, 6, {0, 0, 0, 0}},
      {"V416 start values", Fcc("V416"), true, true, 1, 1, 0, v416, 0, 7, {0, 0, 0, 0}},
      {"V416 start values, low bytes", Fcc("V416"), true, false, 1, 1, 0, v416b, 0, 7, {0, 0, 0, 0}},
      {"V416 without alpha", Fcc("V416"), false, false, 1, 1, 0, v416b, 0, 6, {0, 0, 0, 0}},
      {"opaque grey, interlaced", 32, true, true, 3, 2, 0, grey3, 1, 21, {}},
      {"opaque grey, progressive", 32, true, false, 3, 2, 0, grey3, 1, 21, {}},
      {"black, interlaced", 24, false, true, 2, 2, 0, std::vector<uint8_t>(6, 0), 1, 2, {}},
      {"black, progressive", 24, false, false, 2, 2, 0, std::vector<uint8_t>(6, 0), 1, 3, {}},
      {"black column", 24, false, true, 1, 4, 0, std::vector<uint8_t>(3, 0), 1, 23, {}},
      {"grey and white", 24, false, true, 2, 1, 1, {128, 128, 128, 255, 255, 255}, 0, 23, {0x02, 0x50, 0x18, 0x00}},
      {"grey and white, 24BG", Fcc("24BG"), false, true, 2, 1, 2, {128, 128, 128, 255, 255, 255}, 0, 23,
       {0x02, 0x50, 0x18, 0x00}},
      {"grey and white, BGRA", Fcc("BGRA"), false, true, 2, 1, 0, {128, 128, 128, 9, 255, 255, 255, 9}, 0, 23,
       {0x02, 0x50, 0x18, 0x00}},
      {"red and blue", 24, false, true, 2, 1, 0, {255, 0, 0, 0, 0, 255}, 1, 17,
       {0xA0, 0xAD, 0xF8, 0x0C, 0x78, 0x37, 0x80, 0x00}},
      {"b64a start values", Fcc("b64a"), true, true, 1, 1, 0, RgbPixel(Fcc("b64a"), 128 * 257, 128 * 257, 128 * 257, 110 * 256),
       0, 7, {0, 0, 0, 0}},
      {"L64A red", Fcc("L64A"), false, true, 1, 1, 0, RgbPixel(Fcc("L64A"), 65535, 0, 0, 0), 0, 25, {0xA0, 0xAD, 0xF8, 0x00}},
      {"VRGB red", Fcc("VRGB"), false, true, 1, 1, 0, RgbPixel(Fcc("VRGB"), 235, 16, 16, 7), 0, 25,
       {0xA8, 0xAD, 0xF8, 0x00}},
      {"VRGB red with alpha 7", Fcc("VRGB"), true, true, 1, 1, 1, RgbPixel(Fcc("VRGB"), 235, 16, 16, 7), 1, 29, {}},
  };
  for (const FrameCase& k : cases) {
    ImageBlock img(k.height, static_cast<int32_t>(k.row.size()), 0);
    for (int32_t y = 0; y < k.height; ++y) std::memcpy(img.Row(y), k.row.data(), k.row.size());
    const CodingFormat c = CodingOf(ZeroBasedSource(k.format), k.alpha, k.interlaced);
    const Coded o = Encode(k.format, c, img, k.width, k.matrix);
    EXPECT_EQ(o.status, 0) << k.what;
    EXPECT_EQ(o.word, k.word) << k.what;
    EXPECT_EQ(o.bit, k.bit) << k.what;
    if (!k.bytes.empty()) {
      // The expected bytes may run past the last coded bit: "red and blue" ends after 32 + 17 = 49
      // bits, yet eight bytes are compared, so the rest must still be zero.
      EXPECT_EQ(std::vector<uint8_t>(o.buf.begin(), o.buf.begin() + static_cast<std::ptrdiff_t>(k.bytes.size())), k.bytes)
          << k.what;
    }
  }
}

// The first alpha residual of the opaque grey frame and of "b64a" alpha
// 65535: 145 from the interlaced start 110, 127 from the progressive 128.
TEST(Ycc444Sources, AlphaStartsOfTheZeroBasedScans) {
  for (const bool interlaced : {true, false}) {
    for (PixelFormat f : {32u, Fcc("b64a")}) {
      const std::vector<uint8_t> px =
          f == 32 ? RgbPixel(32, 128, 128, 128, 255) : RgbPixel(f, 128 * 257, 128 * 257, 128 * 257, 65535);
      ImageBlock img(1, static_cast<int32_t>(px.size()), 0);
      std::memcpy(img.base(), px.data(), px.size());
      const Coded o = Encode(f, CodingOf(true, true, interlaced), img, 1, 0);
      // The zero-based codings are checked against the code words of the bv sets; only the start
      // value of alpha differs between the two conventions here.
      const CodeSet256& set = interlaced ? kYCbCrA8bv4444iCodes : kYCbCrA8bv4444pCodes;
      const uint32_t e = vorel::test::CodeWord(set, interlaced ? 145 : 127, 0);
      // CodeWord returns the length in the top byte and the code left-aligned in the low 16 bits,
      // so shifting right by 16 - len leaves the bare code.
      const uint32_t len = e >> 24;
      const uint32_t first = GetBE32(o.buf.data());
      EXPECT_EQ(first >> 31, 0u);
      // One zero bit comes before the alpha code. Shifting it out and keeping the top len bits
      // isolates the code, which needs len between 1 and 16 to keep both shifts valid.
      EXPECT_EQ((first << 1) >> (32 - len), (e & 0xFFFF) >> (16 - len)) << FormatText(f) << " " << interlaced;
    }
  }
}

// ---------------------------------------------------------------------------
// Both 4:4:4 families as rows: the routine table, the samples' bits, the
// coding each source takes, the native layout of a coding (whose encoder
// codes its samples as they are) and the conversion rules at that precision.

bool FourTenBitCoding(CodingFormat c) {
  return c == cf::kYCbCr10bv444i || c == cf::kYCbCr10bv444p || c == cf::kYCbCrA10bv4444i ||
         c == cf::kYCbCrA10bv4444p;
}

// The 10-bit family has one luma convention, so the layout makes no difference there; at 8 bits it
// selects the bu or the bv codings.
CodingFormat CodingFor(int bits, PixelFormat f, bool alpha, bool interlaced) {
  if (bits == 8) return CodingOf(ZeroBasedSource(f), alpha, interlaced);
  return alpha ? (interlaced ? cf::kYCbCrA10bv4444i : cf::kYCbCrA10bv4444p)
               : (interlaced ? cf::kYCbCr10bv444i : cf::kYCbCr10bv444p);
}

// The layout chosen here must agree with PutNative and GetNative, which write and read the pixel
// by it. Another 10-bit native layout would need all three changed together.
PixelFormat NativeOf(CodingFormat c) {
  if (FourTenBitCoding(c)) return Fcc("V416");
  const bool zeroBased = c == cf::kYCbCr8bu444i || c == cf::kYCbCr8bu444p || c == cf::kYCbCrA8bu4444i ||
                         c == cf::kYCbCrA8bu4444p;
  return zeroBased ? pf::kr408 : pf::kv408;
}

// Pixel p's samples in the native layout of coding c.
void PutNative(CodingFormat c, const Pix& p, uint8_t* q) {
  const PixelFormat f = NativeOf(c);
  if (f == Fcc("V416")) {
    // Ten-bit samples go into the top of each 16-bit field, leaving the low six bits zero: 512 is
    // stored as 0x8000. Alpha is written even for a coding without it.
    LE16(q, static_cast<uint32_t>(p.cr) << 6), LE16(q + 2, static_cast<uint32_t>(p.cb) << 6);
    LE16(q + 4, static_cast<uint32_t>(p.y) << 6), LE16(q + 6, static_cast<uint32_t>(p.a) << 6);
  } else if (f == pf::kr408) {
    q[0] = static_cast<uint8_t>(p.a), q[1] = static_cast<uint8_t>(p.y), q[2] = static_cast<uint8_t>(p.cb),
    q[3] = static_cast<uint8_t>(p.cr);
  } else {
    q[0] = static_cast<uint8_t>(p.cb), q[1] = static_cast<uint8_t>(p.y), q[2] = static_cast<uint8_t>(p.cr),
    q[3] = static_cast<uint8_t>(p.a);
  }
}
// Undoes PutNative, so a pixel written and read back is unchanged. At 10 bits the low six bits of
// each field are dropped, and differences there would go unnoticed.
Pix GetNative(CodingFormat c, const uint8_t* q) {
  const PixelFormat f = NativeOf(c);
  if (f == Fcc("V416")) {
    return {static_cast<int>(GetLE16(q + 6) >> 6), static_cast<int>(GetLE16(q + 4) >> 6),
            static_cast<int>(GetLE16(q + 2) >> 6), static_cast<int>(GetLE16(q) >> 6)};
  }
  return f == pf::kr408 ? Pix{q[0], q[1], q[2], q[3]} : Pix{q[3], q[1], q[0], q[2]};
}

// The 10-bit conversion rules: the luma weights and chroma divisors on the
// 876 scale, chroma around 512 with half-divisor rounding, luma from black 64.
Matrix MatrixOf10(int32_t m) {
  // Built like the 8-bit rows on four times the scale: the weights add up to 876 and each divisor
  // is 876 less its weight, as in 186 + 627 + 63 = 876, 876 - 186 = 690 and 876 - 63 = 813.
  if (m == 1) return {186, 627, 63, 690, 813};
  if (m == 2) return {185, 615, 76, 691, 800};
  return {261, 516, 99, 615, 777};
}
// Red under matrix 0 has x 876, y 261 and d 615, giving (275520 + 314880 + 307) / 615 = 960. y is
// passed without the black offset.
int Chroma10(int x, int y, int d) { return ((x - y) * 448 + 512 * d + d / 2) / d; }
int Clamp10(int v) { return v < 0 ? 0 : v > 1023 ? 1023 : v; }
// Full-range R'G'B' at p bits (8, 10 or 12).
Pix FullRgb10(int r, int g, int b, int p, const Matrix& k) {
  const int m = (1 << p) - 1;
  // y stays on the 0..876 scale for the chroma differences, and 64 is added only on return, so
  // white gives 940. Adding it earlier would shift both chroma samples.
  const int y = (k.kr * r + k.kg * g + k.kb * b + m / 2) / m;
  const int rs = (876 * r + m / 2) / m, bs = (876 * b + m / 2) / m;
  return {0, y + 64, Chroma10(bs, y, k.db), Chroma10(rs, y, k.dr)};
}
// "VRGB" (8 bits, black 16, four steps a code) or "S10k"/"S210" (10 bits,
// black 64); chroma beyond 0..1023 clamped.
Pix VideoRgb10(int r, int g, int b, bool tenBits, const Matrix& k) {
  // An 8-bit difference of 219 must count as 876, so the chroma inputs are multiplied by 4. Luma
  // needs no such step, as its weights already add up to 876 while the sum is divided by 219: grey
  // v gives 4 * (v - 16) + 64 = 4 * v.
  const int black = tenBits ? 64 : 16, step = tenBits ? 1 : 4;
  const int dr = r - black, dg = g - black, db = b - black;
  const int s = k.kr * dr + k.kg * dg + k.kb * db;
  const int y = tenBits ? HalfAway(s, 438, 876) : HalfAway(s, 109, 219);
  // Luma needs no clamp: the extreme inputs 0 and 1023 give -64 + 64 = 0 and 959 + 64 = 1023, and
  // the 8-bit ones stay within 0..1020. Chroma has no such bound.
  return {0, y + 64, Clamp10(Chroma10(step * db, y, k.db)), Clamp10(Chroma10(step * dr, y, k.dr))};
}
// t: the single-precision product by 1023 truncated, NaN 0, saturated.
int64_t FloatTimes1023(float v) {
  const float p = v * 1023.0f;
  if (std::isnan(p)) return 0;
  if (p >= 2147483648.0f) return 2147483647;
  if (p < -2147483648.0f) return -2147483647 - 1;
  return static_cast<int64_t>(p);
}
int Clamp4To1019(int64_t v) { return static_cast<int>(v < 4 ? 4 : v > 1019 ? 1019 : v); }

// The unnamed parameter is the width, kept so that the signature fits Family444::reference. No
// layout here looks at neighbouring pixels; one that isn't R'G'B', float or "V416" is read as
// "v410".
Pix Reference10(PixelFormat f, const uint8_t* row, int32_t x, int32_t, int32_t matrix) {
  const Matrix k = MatrixOf10(matrix);
  if (const RgbFields c = ReadRgb(f, row, x); c.ok) {
    Pix s;
    if (c.bits == 8) {
      s = c.video ? VideoRgb10(c.r, c.g, c.b, false, k) : FullRgb10(c.r, c.g, c.b, 8, k);
      // Alpha is scaled to 64..940 for the 8-bit layouts, "VRGB" included: 0 gives 64 and 255
      // gives 876 + 64 = 940.
      s.a = (876 * c.a + 127) / 255 + 64;
    } else if (c.bits == 16) {
      // Colour and alpha both keep 12 of their 16 bits here, unlike the 8-bit rules, which take 9
      // and 8.
      s = FullRgb10(c.r >> 4, c.g >> 4, c.b >> 4, 12, k);
      s.a = (876 * (c.a >> 4) + 2047) / 4095 + 64;
    } else {
      s = c.video ? VideoRgb10(c.r, c.g, c.b, true, k) : FullRgb10(c.r, c.g, c.b, 10, k);
    }
    return s;
  }
  const uint8_t* p4 = row + 4 * x;
  const uint8_t* p8 = row + 8 * x;
  if (f == Fcc("r4fl")) {
    const uint8_t* q = row + 16 * x;
    const auto t = [&](int at) { return FloatTimes1023(std::bit_cast<float>(GetLE32(q + at))); };
    // Alpha is scaled to 876 steps above 64, luma is just moved up by 64, and chroma is used as it
    // is. An alpha of 1.0 gives 896658 / 1023 + 64 = 940, while a luma of 1.0 gives 1087 and is
    // cut to 1019.
    return {Clamp4To1019((t(0) * 876 + 510) / 1023 + 64), Clamp4To1019(t(4) + 64), Clamp4To1019(t(8)),
            Clamp4To1019(t(12))};
  }
  if (f == Fcc("V416")) {
    return {static_cast<int>(GetLE16(p8 + 6) >> 6), static_cast<int>(GetLE16(p8 + 4) >> 6),
            static_cast<int>(GetLE16(p8 + 2) >> 6), static_cast<int>(GetLE16(p8) >> 6)};
  }
  // "v410"
  const uint32_t v = GetLE32(p4);
  return {0, static_cast<int>((v >> 12) & 1023), static_cast<int>((v >> 2) & 1023), static_cast<int>(v >> 22)};
}

// What the shared tests need to know about one family. The routine table is held by reference, so
// it has to outlive the rows; reference gives the expected samples at the family's precision.
struct Family444 {
  const char* name;
  const RoutineTable& routines;
  int bits;
  Pix (*reference)(PixelFormat, const uint8_t*, int32_t, int32_t, int32_t);
  size_t encoders;               // encode routines in the table
  std::vector<int32_t> widths;   // of the random images
};

const std::vector<Family444>& Families() {
  // Built once, on first use. The order matters: the bound test takes the 10-bit family as index
  // 1. The encoder counts make the comparison test fail if a routine is added or lost without this
  // row being updated.
  static const std::vector<Family444> rows = [] {
    std::vector<int32_t> tens;
    for (int32_t w = 1; w <= 40; ++w) tens.push_back(w);
    tens.insert(tens.end(), {257, 514});
    return std::vector<Family444>{
        {"8-bit 4:4:4", kYCbCrA8bv4444Routines, 8, &Reference, 72, {1, 2, 3, 7, 16, 33, 257, 514}},
        {"10-bit 4:4:4", kYCbCrA10bv4444Routines, 10, &Reference10, 54, tens},
    };
  }();
  return rows;
}

// Random rows of a layout: smooth runs and noise; floats near the codes.
std::vector<uint8_t> RandomRow(PixelFormat f, size_t bytes, std::mt19937& rng, int bits) {
  // Draws from the caller's generator, so the contents depend on the seed and on the calls made
  // before. Adding a draw here changes the images of every later call in that test.
  std::vector<uint8_t> row(bytes);
  if (f == Fcc("r4fl")) {
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
      float v;
      switch (rng() % 8) {
        case 0:
          // Any bit pattern at all, so NaN, infinities and huge values turn up. The next case
          // gives exact quotients from slightly below 0 to slightly above 1, and the default
          // spreads over -0.3 to about 1.7.
          v = std::bit_cast<float>(static_cast<uint32_t>(rng()));
          break;
        case 1:
          v = bits == 8 ? static_cast<float>(static_cast<int>(rng() % 300) - 20) / 255.0f
                        : static_cast<float>(static_cast<int>(rng() % 1200) - 90) / 1023.0f;
          break;
        default:
          v = static_cast<float>(rng() % 2000) / 1000.0f - 0.3f;
      }
      LE32(&row[i], std::bit_cast<uint32_t>(v));
    }
    return row;
  }
  // Smooth runs that code, and noise.
  int base = static_cast<int>(rng() % 256);
  const bool noisy = rng() % 3 == 0;
  for (uint8_t& b : row) {
    // The walk moves by at most 4 per byte and wraps when cast, giving small differences between
    // neighbours. About one row in three ignores it and takes independent bytes.
    base += static_cast<int>(rng() % 9) - 4;
    b = static_cast<uint8_t>(noisy ? rng() : static_cast<uint32_t>(base));
  }
  return row;
}

// ---------------------------------------------------------------------------
// Layouts that hold the same pixels code the same frame.

TEST(Ycc444Sources, LayoutsOfTheSamePixelsGiveOneFrame) {
  for (const Family444& fam : Families()) {
    std::mt19937 rng(21);
    const int32_t w = 9, h = 4;
    struct Pixel {
      uint32_t r, g, b, a;
    };
    std::vector<Pixel> pixels(static_cast<size_t>(w * h));
    for (Pixel& p : pixels) {
      for (uint32_t* v : {&p.r, &p.g, &p.b, &p.a}) *v = static_cast<uint32_t>(rng() & 0xFFFF);
    }
    // eight: the samples' top 8 bits; ten: their top 10 bits.
    enum Depth { kEight, kTen, kSixteen };
    const auto frame = [&](PixelFormat f, Depth d, bool alpha, bool interlaced, int32_t m) {
      const size_t bytes = f == 24 || f == Fcc("24BG") ? 3 : d == kSixteen ? 8 : 4;
      // Each row has four extra bytes of 0x99 after its pixels. An encoder that read into them, or
      // ignored the stride, would no longer match its partners.
      ImageBlock img(h, static_cast<int32_t>(bytes) * w + 4, 0x99);
      for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
          const Pixel& p = pixels[static_cast<size_t>(y * w + x)];
          // The three depths come from the same 16-bit values by truncation: 0xABCD is 0xAB at 8
          // bits and 0x2AF at 10.
          const int shift = d == kEight ? 8 : d == kTen ? 6 : 0;
          const std::vector<uint8_t> px = RgbPixel(f, p.r >> shift, p.g >> shift, p.b >> shift, p.a >> shift);
          std::memcpy(img.Row(y) + bytes * static_cast<size_t>(x), px.data(), bytes);
        }
      }
      return Encode(f, CodingFor(fam.bits, f, alpha, interlaced), img, w, m);
    };
    for (const bool interlaced : {true, false}) {
      for (const int32_t m : {0, 1, 2}) {
        const std::string label = std::string(fam.name) + (interlaced ? " interlaced" : " progressive") +
                                  " matrix " + std::to_string(m);
        // Frames are compared within one depth only. The reductions differ between depths, so a
        // "b64a" frame need not equal that of format 24 for the same pixels.
        const Coded plain = frame(24, kEight, false, interlaced, m);
        for (PixelFormat f : {Fcc("24BG"), 32u, Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA")}) {
          const Coded o = frame(f, kEight, false, interlaced, m);
          EXPECT_EQ(o.buf, plain.buf) << FormatText(f) << " " << label;
          EXPECT_EQ(o.word, plain.word);
          EXPECT_EQ(o.bit, plain.bit);
        }
        const Coded alpha = frame(32, kEight, true, interlaced, m);
        for (PixelFormat f : {Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA")}) {
          EXPECT_EQ(frame(f, kEight, true, interlaced, m).buf, alpha.buf) << FormatText(f) << " " << label;
        }
        for (const bool a : {false, true}) {
          const Coded wide = frame(Fcc("b64a"), kSixteen, a, interlaced, m);
          EXPECT_EQ(frame(Fcc("L64A"), kSixteen, a, interlaced, m).buf, wide.buf) << label;
          EXPECT_EQ(frame(Fcc("A46L"), kSixteen, a, interlaced, m).buf, wide.buf) << label;
        }
        EXPECT_EQ(frame(Fcc("F210"), kTen, false, interlaced, m).buf, frame(Fcc("F10k"), kTen, false, interlaced, m).buf)
            << label;
        EXPECT_EQ(frame(Fcc("S210"), kTen, false, interlaced, m).buf, frame(Fcc("S10k"), kTen, false, interlaced, m).buf)
            << label;
      }
    }
  }
}

// The routines without alpha code the same frame whatever the source's
// alpha holds (NaN floats included); the 8-bit "VRGB" routines of the
// video-range codings among them.
TEST(Ycc444Sources, RoutinesWithoutAlphaIgnoreTheSourcesAlpha) {
  std::mt19937 rng(5);
  for (const Family444& fam : Families()) {
    size_t checked = 0;
    for (const RoutineEntry& e : fam.routines) {
      // Keeps the encoders whose coding has no alpha but whose layout does. FindCoding and
      // FindPixelFormat are dereferenced unchecked, so each table entry must name a registered
      // coding and layout.
      if (e.direction != Direction::kEncode || FindCoding(e.coding)->alpha) continue;
      const PixelFormatInfo* info = FindPixelFormat(e.format);
      if (info->alpha == AlphaKind::kNone) continue;
      ++checked;
      const int32_t w = 11, h = 3;
      const int64_t stored = StoredRowBytes(e.format, w);
      // The byte places of alpha in a pixel.
      const std::vector<int> places = [&]() -> std::vector<int> {
        const PixelFormat f = e.format;
        if (f == Fcc("r4fl")) return {0, 1, 2, 3};
        if (f == 32 || f == Fcc("ABGR") || f == Fcc("VRGB") || f == Fcc("r408")) return {0};
        if (f == Fcc("RGBA") || f == Fcc("BGRA") || f == Fcc("v408") || f == Fcc("VUYA")) return {3};
        if (f == Fcc("b64a") || f == Fcc("L64A")) return {0, 1};
        if (f == Fcc("A46L") || f == Fcc("V416")) return {6, 7};
        return {};
      }();
      // A layout with alpha that the list above doesn't know fails here; with no places to change,
      // the two images would be identical and the test would prove nothing.
      ASSERT_FALSE(places.empty()) << e.name;
      const int unit = static_cast<int>(info->unitBytes);
      ImageBlock a(h, static_cast<int32_t>(stored), 0), b(h, static_cast<int32_t>(stored), 0);
      for (int32_t y = 0; y < h; ++y) {
        const std::vector<uint8_t> row = RandomRow(e.format, static_cast<size_t>(stored), rng, fam.bits);
        std::memcpy(a.Row(y), row.data(), row.size());
        std::memcpy(b.Row(y), row.data(), row.size());
        for (int32_t x = 0; x < w; ++x) {
          for (const int i : places) {
            a.Row(y)[unit * x + i] = static_cast<uint8_t>(rng());
            // For floats the bytes FF FF FF 7F form the little-endian pattern 0x7FFFFFFF, a NaN,
            // against random alpha bytes in the other image. The colour bytes of the two images
            // stay equal.
            b.Row(y)[unit * x + i] = e.format == Fcc("r4fl") ? (i == 3 ? 0x7F : 0xFF) : static_cast<uint8_t>(rng());
          }
        }
      }
      for (const int32_t m : {0, 2}) {
        const Coded ca = Encode(e.format, e.coding, a, w, m), cb = Encode(e.format, e.coding, b, w, m);
        EXPECT_EQ(ca.status, 0) << e.name;
        EXPECT_EQ(ca.buf, cb.buf) << e.name;
        EXPECT_EQ(ca.word, cb.word) << e.name;
        EXPECT_EQ(ca.bit, cb.bit) << e.name;
      }
    }
    // Guards against a filter that skips the whole table and lets the test pass without a single
    // comparison.
    EXPECT_GT(checked, 0u) << fam.name;
  }
}

// ---------------------------------------------------------------------------
// Every converting encoder codes what the native encoder of its coding codes
// from the samples the conversion rules give, over random images of every
// layout, both scans, both stride signs, and rows read from memory that ends
// where the image ends; the native decoder gives those samples back and ends
// on the encoder's cursor.

TEST(Ycc444Sources, EveryConvertingEncoderEqualsTheNativeEncoderOnTheConvertedSamples) {
  for (const Family444& fam : Families()) {
    std::mt19937 rng(444);
    size_t routines = 0;
    for (const RoutineEntry& e : fam.routines) {
      if (e.direction != Direction::kEncode) continue;
      const PixelFormat native = NativeOf(e.coding);
      const int64_t nativeBytes = StoredRowBytes(native, 1);
      ++routines;
      for (int32_t w : fam.widths) {
        // Heights run from 1 to 4 with the width, w 7 giving 4, and drop to 2 for the wide images
        // to limit the work.
        const int32_t h = w > 256 ? 2 : 1 + w % 4;
        const int64_t stored = StoredRowBytes(e.format, w);
        for (const int32_t sign : {1, -1}) {
          for (const int32_t matrix : {0, 1, 2}) {
            const std::string label = std::string(e.name) + " w" + std::to_string(w) + " sign " +
                                      std::to_string(sign) + " matrix " + std::to_string(matrix);
            // The image in memory of exactly its size.
            const int32_t rb = sign * static_cast<int32_t>(stored);
            // No padding after the rows, so a read beyond the last pixel leaves the allocation,
            // where a memory checker can see it.
            std::vector<uint8_t> mem(static_cast<size_t>(stored) * static_cast<size_t>(h));
            for (int32_t y = 0; y < h; ++y) {
              const std::vector<uint8_t> row = RandomRow(e.format, static_cast<size_t>(stored), rng, fam.bits);
              std::memcpy(mem.data() + static_cast<size_t>(y) * static_cast<size_t>(stored), row.data(), row.size());
            }
            const int32_t wantBytes = static_cast<int32_t>(nativeBytes) * w;
            ImageBlock want(h, wantBytes, 0);
            const bool alpha = FindCoding(e.coding)->alpha;
            for (int32_t y = 0; y < h; ++y) {
              // With a negative stride the base still points at the lowest address, and picture
              // row 0 is the last stored row: with three rows, y 0 reads row 2.
              const int32_t at = sign > 0 ? y : h - 1 - y;
              const uint8_t* row = mem.data() + static_cast<size_t>(at) * static_cast<size_t>(stored);
              for (int32_t x = 0; x < w; ++x) {
                Pix p = fam.reference(e.format, row, x, w, matrix);
                if (fam.bits == 10 && !alpha) p.a = 940;  // what the decoder writes without alpha
                PutNative(e.coding, p, want.Row(y) + nativeBytes * x);
              }
            }
            const size_t bytes = 64 + 8 * static_cast<size_t>(w) * static_cast<size_t>(h) + 16 * static_cast<size_t>(w);
            std::vector<uint8_t> a(bytes, 0), b(bytes, 0);
            int32_t wa = 0, wb = 0;
            uint32_t ba = 0, bb = 0;
            const RoutineCall ca{w, h, rb, mem.data(), matrix, &wa, &ba, a.data(), nullptr, 1};
            ASSERT_EQ(e.call(ca), 0) << label;
            // The reference image is always stored top down with a positive stride and needs no
            // matrix, so a difference in the output comes from the conversion or row order of the
            // routine under test.
            const RoutineCall cb{w, h, wantBytes, want.base(), 0, &wb, &bb, b.data(), nullptr, 1};
            ASSERT_EQ(Routine(Direction::kEncode, native, e.coding).call(cb), 0) << label;
            // Equal over the whole buffer, so bytes written beyond the coded data would count as a
            // difference too. It stops the test at once, since later combinations would mostly
            // repeat the failure.
            ASSERT_EQ(a, b) << label;
            EXPECT_EQ(wa, wb) << label;
            EXPECT_EQ(ba, bb) << label;
            // The native decoder: the samples, and the encoder's cursor.
            ImageBlock out(h, wantBytes, 0x5A);
            std::vector<uint8_t> rowBuffer(8 * static_cast<size_t>(w) + 32);
            int32_t wd = 0;
            uint32_t bd = 0;
            const RoutineCall cd{w, h, wantBytes, out.base(), 0, &wd, &bd, a.data(), rowBuffer.data(), 1};
            ASSERT_EQ(Routine(Direction::kDecode, native, e.coding).call(cd), 0) << label;
            EXPECT_EQ(wd, wa) << label;
            EXPECT_EQ(bd, ba) << label;
            // HasFailure covers the whole test so far, so after any failure the pixel comparison
            // is skipped from the next row on, which keeps the report short.
            for (int32_t y = 0; y < h && !HasFailure(); ++y) {
              for (int32_t x = 0; x < w; ++x) {
                const Pix got = GetNative(e.coding, out.Row(y) + nativeBytes * x);
                Pix expect = GetNative(e.coding, want.Row(y) + nativeBytes * x);
                if (fam.bits == 8 && !alpha) expect.a = got.a;  // the decoder's fill
                EXPECT_EQ(got, expect) << label << " x" << x << " y" << y;
              }
            }
          }
        }
      }
    }
    EXPECT_EQ(routines, fam.encoders) << fam.name;
  }
}

// ---------------------------------------------------------------------------
// The 10-bit converting encoders' bound and rows that would wrap.

int64_t BoundOf(CodingFormat c, int32_t w, int32_t h) {
  // The size in bits is rounded up to bytes, plus 4 bytes. Without alpha, 5 x 9 pixels need 1350 +
  // 240 + 9 + 7 = 1606, shifted to 200, so 204 bytes; with alpha it is 271. The products are taken
  // in 64 bits. Other codings get -1, which must not be used as a size.
  const bool alpha = FindCoding(c)->alpha;
  if (FourTenBitCoding(c)) {
    const int64_t ww = w, hh = h;
    return alpha ? ((40 * ww * hh + 64 * ww + hh + 7) >> 3) + 4 : ((30 * ww * hh + 48 * ww + hh + 7) >> 3) + 4;
  }
  return -1;
}

// Noise in every row of every 10-bit converting encoder, in a coded buffer
// of exactly the coding's bound: the rows go raw and the frame fits (status
// 1 never comes from these encoders). Status 5 comes only from row
// addresses that wrap the address space: a negative stride larger than the
// base address; row 0 at base + (height - 1) x |rowBytes| is coded and the
// encoder stops, as the "V416" encoder does on the same samples.
TEST(Ycc444SourcesStatuses, TenBitBoundAndSourceRowThatWouldWrapTheAddressSpace) {
  const Family444& fam = Families()[1];
  const test::WrappingRows wrap;
  std::mt19937 rng(29);
  const int32_t width = 5;
  size_t checked = 0;
  for (const RoutineEntry& e : fam.routines) {
    // "V416" and "v410" are left out: the first is the reference the others are held against.
    if (e.direction != Direction::kEncode || e.format == Fcc("V416") || e.format == Fcc("v410")) continue;
    SCOPED_TRACE(e.name);
    const int64_t stored = StoredRowBytes(e.format, width);
    // Noise: every row raw, in exactly the bound.
    const int32_t h = 9;
    std::vector<uint8_t> noise(static_cast<size_t>(stored) * h);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> exact(static_cast<size_t>(BoundOf(e.coding, width, h)));
    int32_t nw = 0;
    uint32_t nb = 0;
    const RoutineCall cn{width, h, static_cast<int32_t>(stored), noise.data(), 0, &nw, &nb, exact.data(), nullptr, 1};
    EXPECT_EQ(e.call(cn), 0);
    // word counts full 32-bit units, and a started one occupies 4 bytes more, so this is the space
    // the frame takes in the exact buffer.
    EXPECT_LE(4 * static_cast<int64_t>(nw) + (nb > 0 ? 4 : 0), static_cast<int64_t>(exact.size()));
    // Without the low page the wrapping half cannot run, but the noise half above has already been
    // checked for this routine.
    if (!wrap.Valid()) continue;
    ++checked;
    const std::vector<uint8_t> row = RandomRow(e.format, static_cast<size_t>(stored), rng, fam.bits);
    std::memcpy(wrap.Row0(), row.data(), row.size());
    const PixelFormat native = NativeOf(e.coding);
    std::vector<uint8_t> ref(static_cast<size_t>(StoredRowBytes(native, width)));
    for (int32_t x = 0; x < width; ++x) {
      Pix p = fam.reference(e.format, row.data(), x, width, 1);
      PutNative(e.coding, p, ref.data() + 8 * x);
    }
    // The converted row lies 2048 bytes after the source row, and the second call's base moves by
    // the same amount, so both encoders meet the wrap at the same row. The longest source row,
    // five float pixels, is 80 bytes, so the two don't overlap.
    std::memcpy(wrap.Row0(2048), ref.data(), ref.size());
    const int64_t bound = BoundOf(e.coding, width, 2);
    std::vector<uint8_t> a(static_cast<size_t>(bound), 0), b(static_cast<size_t>(bound), 0);
    int32_t wa = 0, wb = 0;
    uint32_t ba = 0, bb = 0;
    const RoutineCall ca{width, 2, -test::WrappingRows::kStride, test::WrappingRows::Base(), 1, &wa, &ba, a.data(),
                         nullptr, 1};
    EXPECT_EQ(e.call(ca), kVorelSourceRow);
    const RoutineCall cb{width, 2, -test::WrappingRows::kStride, test::WrappingRows::Base(2048), 1, &wb, &bb,
                         b.data(), nullptr, 1};
    EXPECT_EQ(Routine(Direction::kEncode, native, e.coding).call(cb), kVorelSourceRow);
    // Both encoders must leave the same cursor and bytes when they stop, so row 0 is coded in full
    // and nothing of the row that wraps gets into the buffer.
    EXPECT_EQ(wa, wb);
    EXPECT_EQ(ba, bb);
    EXPECT_EQ(a, b);
  }
  // The skip comes after the loop, so the noise checks have run for every routine even where the
  // page is unavailable.
  if (!wrap.Valid()) GTEST_SKIP() << "no page at the low address status 5 needs";
  // The 10-bit family has 54 encoders; the six that read "V416" or "v410" are skipped, which
  // leaves 48.
  EXPECT_EQ(checked, 48u);
}

}  // namespace
