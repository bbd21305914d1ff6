// Decoding the 4:4:4 codings of both precisions (the 8-bit family's and the
// 10-bit family's) into every layout: each scalar decoder against rows
// written here from the conversion and placement rules at its coding's
// precision, progressive decoders against their interlaced twins; for the
// 8-bit codings the worked values of the R'G'B' and Y'CbCr targets, 4:2:2
// filtering and "v210" row tails, and the Y'CbCr paths that can come back
// exactly (the 10-bit family's worked values are in test_ycc444_10.cpp).
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/coding_format.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_registry.h"
#include "families/ycbcr10_444/routines.h"
#include "families/ycbcr8_444/routines.h"
#include "support/image.h"
#include "support/routines.h"

namespace {

using namespace vorel;
using test::FormatText;
using test::ImageBlock;

// One pixel in the codes of its coding, 0 to 255 or 0 to 1023. The brace lists throughout rely on
// the order alpha, luma, Cb, Cr, and codings without alpha ignore `a`.
struct Pix {
  int a, y, cb, cr;
};
using Samples = std::vector<std::vector<Pix>>;

// A coding of either family: its samples' bits (8 or 10) pick the family.
struct CodingCase {
  CodingFormat code;
  // `zeroBased` codings store luma with black at 0 and white at 219, and alpha over the full 0 to
  // 255; the others put black at 16 (64 at 10 bits) and alpha on that same video scale.
  bool alpha, interlaced, zeroBased;
  int bits;
};
// Each entry stands next to its scan twin, which differs only in `interlaced`. Twin() depends on
// both halves being here, and CaseOf() hands out references into this table.
const CodingCase kCodings[] = {
    {cf::kYCbCr8bv444i, false, true, false, 8},    {cf::kYCbCr8bv444p, false, false, false, 8},
    {cf::kYCbCrA8bv4444i, true, true, false, 8},   {cf::kYCbCrA8bv4444p, true, false, false, 8},
    {cf::kYCbCr8bu444i, false, true, true, 8},     {cf::kYCbCr8bu444p, false, false, true, 8},
    {cf::kYCbCrA8bu4444i, true, true, true, 8},    {cf::kYCbCrA8bu4444p, true, false, true, 8},
    {cf::kYCbCr10bv444i, false, true, false, 10},  {cf::kYCbCr10bv444p, false, false, false, 10},
    {cf::kYCbCrA10bv4444i, true, true, false, 10}, {cf::kYCbCrA10bv4444p, true, false, false, 10},
};

// The two families: their routine tables, how many scalar and vector
// decoders each has, and the row buffer of a progressive decoder.
struct FamilyCase {
  const RoutineTable* routines;
  // Expected counts of decoders in the table. Without them a routine dropped from the table would
  // go unnoticed, because the tests walk only what the table holds.
  size_t scalarDecoders, vectorDecoders;
  // The row buffer takes `rowBufferPerPixel` * width + `rowBufferExtra` bytes: at width 7 that is
  // 4 * 7 + 12 = 40 for the 8-bit family and 8 * 7 + 24 = 80 for the 10-bit one.
  int32_t rowBufferPerPixel, rowBufferExtra;
};
const FamilyCase kFamilies[] = {{&kYCbCrA8bv4444Routines, 208, 32, 4, 12}, {&kYCbCrA10bv4444Routines, 104, 28, 8, 24}};
// Searches by coding and returns a reference into kCodings. A coding that is not listed gives the
// first entry, so a new coding has to be added to the table before its decoders are tested.
const CodingCase& CaseOf(CodingFormat c) {
  for (const CodingCase& k : kCodings) {
    if (k.code == c) return k;
  }
  return kCodings[0];
}
// Finds the entry that agrees in alpha, luma base and bits but has the other scan. The fallback to
// `c` itself would turn the twin comparison into a comparison with the same coding, so keep the
// table in pairs.
const CodingCase& Twin(const CodingCase& c) {
  for (const CodingCase& k : kCodings) {
    if (k.alpha == c.alpha && k.zeroBased == c.zeroBased && k.bits == c.bits && k.interlaced != c.interlaced) return k;
  }
  return c;
}

// Looks up a routine that the callers expect to return a clean status at strides where
// CleanStatus() lets a vector routine warn.
const RoutineEntry& Routine(Direction d, PixelFormat f, CodingFormat c) {
  const RoutineEntry* e = FindRoutine(d, f, c, false);
  if (e == nullptr) {
    // ADD_FAILURE records the failure but does not leave the function, so a reference to some
    // existing routine still has to be returned; the test then goes on, already marked as failed.
    ADD_FAILURE() << "no routine for " << FormatText(f);
    return *FindRoutine(d, pf::kv408, cf::kYCbCr8bv444i, false);
  }
  return *e;
}

// Keeps the low 16 bits of `v`, low byte first, whatever the byte order of the host.
void PutLE16(uint8_t* q, int v) {
  q[0] = static_cast<uint8_t>(v);
  q[1] = static_cast<uint8_t>(v >> 8);
}

// A frame of the samples, coded by the native encoder of the coding: "v408"
// or "r408" at 8 bits, "V416" (the codes at the top of each word) at 10.
std::vector<uint8_t> Frame(const CodingCase& c, const Samples& s) {
  // Takes the size from the samples, so there must be at least one row and the rows must be of
  // equal width.
  const int32_t w = static_cast<int32_t>(s[0].size()), h = static_cast<int32_t>(s.size());
  const int32_t bytes = c.bits == 10 ? 8 : 4;
  ImageBlock img(h, bytes * w, 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const Pix& p = s[static_cast<size_t>(y)][static_cast<size_t>(x)];
      uint8_t* q = img.Row(y) + bytes * x;
      if (c.bits == 10) {
        // Word order Cr, Cb, Y, A. The shift by 6 puts a 10-bit code at the top of its word: 1023
        // becomes 0xFFC0.
        PutLE16(q, p.cr << 6), PutLE16(q + 2, p.cb << 6), PutLE16(q + 4, p.y << 6), PutLE16(q + 6, p.a << 6);
      } else if (c.zeroBased) {
        // "r408" order: A, Y, Cb, Cr, with luma and alpha already in the zero-based form.
        q[0] = static_cast<uint8_t>(p.a), q[1] = static_cast<uint8_t>(p.y), q[2] = static_cast<uint8_t>(p.cb),
        q[3] = static_cast<uint8_t>(p.cr);
      } else {
        // "v408" order: Cb, Y, Cr, A.
        q[0] = static_cast<uint8_t>(p.cb), q[1] = static_cast<uint8_t>(p.y), q[2] = static_cast<uint8_t>(p.cr),
        q[3] = static_cast<uint8_t>(p.a);
      }
    }
  }
  // Room for the raw samples of two rows more than the frame has, plus 64 bytes and one byte per
  // row, so that noisy rows that do not compress still fit. Zero filling gives unwritten bytes a
  // known value.
  const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h + 2);
  std::vector<uint8_t> coded(64 + static_cast<size_t>(bytes) * pixels + static_cast<size_t>(h), 0);
  int32_t word = 0;
  uint32_t bit = 0;
  // The arguments run width, height, stride, image, matrix, word and bit position, coded data, row
  // buffer, alpha fill. The final position is written to locals and dropped, since the decoders
  // start again from zero.
  const RoutineCall call{w, h, bytes * w, img.base(), 0, &word, &bit, coded.data(), nullptr, 1};
  // The native layout holds the coding's own codes, so the samples reach the coder unconverted.
  // ReferenceRow() computes from those samples and not from the coded data, so a conversion at
  // this point would break every comparison with it.
  const PixelFormat native = c.bits == 10 ? pf::kV416 : c.zeroBased ? pf::kr408 : pf::kv408;
  EXPECT_EQ(Routine(Direction::kEncode, native, c.code).call(call), 0);
  return coded;
}

// What one decode leaves behind: its status, the position in the coded data where it stopped, the
// image with its padding, and the row buffer.
struct Decoded {
  CodecStatus status;
  int32_t word;
  uint32_t bit;
  ImageBlock image;
  std::vector<uint8_t> rowBuffer;
};

// Runs one routine from the start of `coded` into a fresh image. `basePhase` shifts the image's
// base address and `rowBufferPhase` the start of the row buffer, both in bytes; a negative
// `rowBytes` asks for a bottom-up image.
Decoded Decode(const RoutineEntry& e, const std::vector<uint8_t>& coded, int32_t w, int32_t h, int32_t rowBytes,
               int32_t matrix, int32_t alphaFill, size_t basePhase = 0, size_t rowBufferPhase = 0) {
  // The image is filled with 0xC7 and the row buffer with 0x3D so that stray writes show up. The
  // buffer's 8 * w + 32 bytes hold the larger family's 8 * w + 24 and still leave 8 bytes for a
  // shifted start and for checking past the end.
  Decoded d{0, 0, 0, ImageBlock(h, rowBytes, 0xC7, basePhase),
            std::vector<uint8_t>(8 * static_cast<size_t>(w) + 32, 0x3D)};
  // Encoders and decoders share this call structure, which holds the coded data through a
  // non-const pointer, so the input has to be cast here.
  const RoutineCall call{w,       h,       rowBytes, d.image.base(), matrix, &d.word, &d.bit, const_cast<uint8_t*>(coded.data()),
                         d.rowBuffer.data() + rowBufferPhase, alphaFill};
  d.status = e.call(call);
  return d;
}

// The status of a decode without faults: the vector routines also report a
// stride off their layout's alignment (8 bytes "v216", 4 the others), and
// the progressive ones a stride that is not a multiple of 16.
CodecStatus CleanStatus(const RoutineEntry& e, int32_t rowBytes) {
  // Scalar routines accept the strides that the callers pass here, so only the vector ones can
  // warn.
  if (!e.vector) return kVorelOk;
  const int32_t stride = std::abs(rowBytes);
  const int32_t align = e.format == pf::kv216 ? 8 : 4;
  // The `||` binds tighter than `?:`, so either condition gives the warning. A stride of 12 is
  // fine for the 4-byte layouts but not for "v216", and a progressive vector routine rejects it in
  // both cases because 12 is not a multiple of 16.
  return stride % align != 0 || (TakesRowBuffer(e.signature) && stride % 16 != 0) ? kVorelMisalignedRowBytes
                                                                                    : kVorelOk;
}

// ---------------------------------------------------------------------------
// The rows the rules give.

struct Matrix {
  // The three weights add up to the scale, 219 or 876, and the divisors follow from them: `dr` is
  // the scale less `kr` and `db` the scale less `kb`. For 65, 130, 24 they are 219 - 65 = 154 and
  // 219 - 24 = 195. Change them together, or neutral grey no longer gives equal R, G and B.
  int kr, kg, kb, dr, db;
};
// Luma weights and chroma divisors on the 219 (8-bit codes) or the 876
// (10-bit codes) scale.
Matrix MatrixOf(int32_t m, int bits) {
  if (bits == 10) {
    if (m == 1) return {186, 627, 63, 690, 813};
    if (m == 2) return {185, 615, 76, 691, 800};
    return {261, 516, 99, 615, 777};
  }
  if (m == 1) return {46, 158, 15, 173, 204};
  if (m == 2) return {46, 154, 19, 173, 200};
  return {65, 130, 24, 154, 195};
}
int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
// Rounds n / d with halves away from zero; `h` is half of `d`. The half takes the sign of `n`
// because integer division truncates towards zero: with d = 112, n = 56 gives 1 and n = -56 gives
// -1, while -55 gives 0.
int HalfAway(int n, int h, int d) { return n >= 0 ? (n + h) / d : (n - h) / d; }

// Full range at 8 or 9 bits from 8-bit codes, at 8, 10 or 12 bits from
// 10-bit codes; video range at 8 or 10 bits.
enum class RgbClass { kFull8, kFull9, kFull10, kFull12, kVideo10, kVideo8 };
// R and B come first from luma and one chroma each, then G is solved from the luma equation using
// the rounded R and B. Clamping comes last, so out-of-range R and B still take part in G.
std::array<int, 3> ToRgb8(const Pix& p, bool zeroBased, RgbClass cls, const Matrix& k) {
  const int y = zeroBased ? p.y : p.y - 16;
  // `nr` and `nb` are R and B above black on the 219 scale, times 112, which keeps them whole
  // numbers. For red (Y 81, Cr 240, matrix 0): 112 * 154 + 112 * 65 = 112 * 219, which is full
  // red.
  const int nr = (p.cr - 128) * k.dr + 112 * y;
  const int nb = (p.cb - 128) * k.db + 112 * y;
  int r, g, b;
  switch (cls) {
    case RgbClass::kFull8:
      // Scaling from 219 to 255 is 85 / 73, and 73 * 112 = 8176. The half is added whatever the
      // sign and the division then truncates, so negative results land nearer to zero than with
      // HalfAway().
      r = (85 * nr + 4088) / 8176, b = (85 * nb + 4088) / 8176;
      // Solves 255 * y = kr * R + kg * G + kb * B for G, which holds because the weights add up to
      // the 219 of luma's own scale.
      g = (255 * y - k.kr * r - k.kb * b + k.kg / 2) / k.kg;
      return {Clamp(r, 0, 255), Clamp(g, 0, 255), Clamp(b, 0, 255)};
    case RgbClass::kFull9:
      // 511 / 219 is exactly 7 / 3, so the divisor is 3 * 112 = 336.
      r = (7 * nr + 168) / 336, b = (7 * nb + 168) / 336;
      g = (511 * y - k.kr * r - k.kb * b + k.kg / 2) / k.kg;
      return {Clamp(r, 0, 511), Clamp(g, 0, 511), Clamp(b, 0, 511)};
    case RgbClass::kVideo10:
      // The 10-bit video scale is four times the 219 one. Black is added after G is solved, since
      // the luma equation works on values above black.
      r = (4 * nr + 56) / 112, b = (4 * nb + 56) / 112;
      g = (876 * y - k.kr * r - k.kb * b + k.kg / 2) / k.kg;
      return {Clamp(r + 64, 4, 1019), Clamp(g + 64, 4, 1019), Clamp(b + 64, 4, 1019)};
    case RgbClass::kVideo8:
      // Unlike the 10-bit video case, halves go away from zero here: `nr` = -154 gives -1 through
      // (-154 - 56) / 112, and G follows the same rule.
      r = HalfAway(nr, 56, 112), b = HalfAway(nb, 56, 112);
      g = HalfAway(219 * y - k.kr * r - k.kb * b, k.kg / 2, k.kg);
      return {Clamp(r + 16, 1, 254), Clamp(g + 16, 1, 254), Clamp(b + 16, 1, 254)};
    default:
      break;
  }
  // The 10-bit and 12-bit full-range classes are asked for only with 10-bit codes. The failure
  // marks the test, and the zeros returned just let it finish.
  ADD_FAILURE() << "no such class from 8-bit codes";
  return {};
}
// From 10-bit codes: full range at P bits with a = (2^P - 1) / 3, R and B
// by 130816 after adding 65408 whatever the sign, G from the unclamped R and
// B, then the clamps; video range by 448 (10 bits) or 1792 (8 bits), halves
// away from zero, then black and the clamps.
std::array<int, 3> ToRgb10(const Pix& p, RgbClass cls, const Matrix& k) {
  const int y = p.y - 64;
  const int nr = (p.cr - 512) * k.dr + 448 * y;
  const int nb = (p.cb - 512) * k.db + 448 * y;
  if (cls == RgbClass::kVideo10 || cls == RgbClass::kVideo8) {
    const bool ten = cls == RgbClass::kVideo10;
    // 448 removes only the factor in `nr` and `nb`; 1792 is four times that and also brings the
    // 876 scale down to the 219 of 8-bit video.
    const int d = ten ? 448 : 1792;
    const int r = HalfAway(nr, d / 2, d), b = HalfAway(nb, d / 2, d);
    // The weights add up to 876, so luma times 876 stays on the 10-bit scale and luma times 219
    // gives a quarter of it, matching the R and B from the chosen divisor.
    const int g = HalfAway((ten ? 876 : 219) * y - k.kr * r - k.kb * b, k.kg / 2, k.kg);
    const int black = ten ? 64 : 16, lo = ten ? 4 : 1, hi = ten ? 1019 : 254;
    return {Clamp(r + black, lo, hi), Clamp(g + black, lo, hi), Clamp(b + black, lo, hi)};
  }
  // Whatever is neither 8 nor 10 bits counts as 12, so kFull9 must not be asked for with 10-bit
  // codes; ReferenceRow() picks kFull12 or kFull10 there.
  const int bits = cls == RgbClass::kFull8 ? 8 : cls == RgbClass::kFull10 ? 10 : 12;
  // 255, 1023 and 4095 all divide by 3 without remainder, giving 85, 341 and 1365.
  const int m = (1 << bits) - 1, a = m / 3;
  // 876 * 448 / 3 = 130816, so the factor 3 taken out of the maximum is taken out of the divisor
  // too. That keeps the product within int: at 12 bits it peaks at about 1.15 thousand million.
  const int r = (nr * a + 65408) / 130816, b = (nb * a + 65408) / 130816;
  const int g = (m * y - k.kr * r - k.kb * b + k.kg / 2) / k.kg;
  return {Clamp(r, 0, m), Clamp(g, 0, m), Clamp(b, 0, m)};
}
// The matrix is looked up at the coding's precision because the 8-bit and 10-bit weights are on
// different scales and cannot be exchanged.
std::array<int, 3> ToRgb(const Pix& p, const CodingCase& c, RgbClass cls, int32_t matrix) {
  const Matrix k = MatrixOf(matrix, c.bits);
  return c.bits == 10 ? ToRgb10(p, cls, k) : ToRgb8(p, c.zeroBased, cls, k);
}

// Video-scale alpha (16 .. 235 or 64 .. 940) to full range at `bits`.
int FullAlpha(int a, const CodingCase& c, int bits) {
  const int m = (1 << bits) - 1;
  return c.bits == 10 ? Clamp(((a - 64) * m + 438) / 876, 0, m) : Clamp((m * (a - 16) + 109) / 219, 0, m);
}
// Full-range 8-bit alpha: the fill for codings without alpha, the code itself for zero-based ones,
// a scaled value otherwise.
int Full8Alpha(const Pix& p, const CodingCase& c, bool opaque) {
  if (!c.alpha) return opaque ? 255 : 0;
  return c.zeroBased ? p.a : FullAlpha(p.a, c, 8);
}
int Full16Alpha(const Pix& p, const CodingCase& c, bool opaque) {
  // The opaque fills are full-scale values at the colour fields' precision: 0xFFF0 is 4095 << 4
  // and 0xFF80 is 511 << 7, so opaque alpha equals white in the same pixel.
  if (!c.alpha) return c.bits == 10 ? (opaque ? 0xFFF0 : 0) : (opaque ? 0xFF80 : 0);
  // Widens 8 bits to 9 by repeating the top bit at the bottom, so 255 reaches 511: 127 gives 254
  // (0x7F00) and 128 gives 257 (0x8080).
  if (c.zeroBased) return (2 * p.a + p.a / 128) << 7;
  return c.bits == 10 ? FullAlpha(p.a, c, 12) << 4 : FullAlpha(p.a, c, 9) << 7;
}
// Adding 16 would take zero-based luma past the top, so it stops at 254: 219 gives 235, while 238
// and 250 both give 254.
int VideoLuma(const Pix& p, const CodingCase& c) { return c.zeroBased ? std::min(p.y + 16, 254) : p.y; }
// Video luma and chroma codes on the 10-bit scale.
int Luma10(const Pix& p, const CodingCase& c) { return c.bits == 10 ? p.y : VideoLuma(p, c) << 2; }
int Chroma10(int v, const CodingCase& c) { return c.bits == 10 ? v : v << 2; }
// Zero-based luma in an 8-bit field.
int ZeroLuma(const Pix& p, const CodingCase& c) {
  // The two low bits are dropped before black is subtracted, and codes below black stop at 0: 67
  // gives 16 - 16 = 0 and 68 gives 1.
  if (c.bits == 10) return std::max((p.y >> 2) - 16, 0);
  return c.zeroBased ? p.y : std::max(p.y - 16, 0);
}
// 8-bit alpha on the video scale. Without alpha the fill is white or black level, 235 or 16;
// 10-bit codes are cut to their top 8 bits without rounding.
int Video8Alpha(const Pix& p, const CodingCase& c, bool opaque) {
  if (!c.alpha) return opaque ? 235 : 16;
  if (c.bits == 10) return p.a >> 2;
  // Squeezes 0 to 255 into 16 to 235: 128 gives (28032 + 126) / 255 + 16 = 126, and 127 gives 125.
  return c.zeroBased ? (p.a * 219 + 126) / 255 + 16 : p.a;
}

void PutBE16(uint8_t* q, int v) {
  q[0] = static_cast<uint8_t>(v >> 8);
  q[1] = static_cast<uint8_t>(v);
}
void PutLE32(uint8_t* q, uint32_t v) {
  for (int i = 0; i < 4; ++i) q[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutBE32(uint8_t* q, uint32_t v) {
  for (int i = 0; i < 4; ++i) q[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
// Yields the bits of the single-precision quotient, so that rows compare byte for byte with no
// tolerance.
uint32_t FloatBits(int v, int scale) {
  return std::bit_cast<uint32_t>(static_cast<float>(v) / static_cast<float>(scale));
}

// The stored row of `f` the rules give for a row of coding samples.
std::vector<uint8_t> ReferenceRow(PixelFormat f, const std::vector<Pix>& px, const CodingCase& c, int32_t matrix,
                                  int32_t alphaFill) {
  const int w = static_cast<int>(px.size());
  // Only the low byte of the fill counts, so 0x100 is transparent and 0x1FF opaque.
  const bool opaque = (alphaFill & 0xFF) != 0;
  const bool ten = c.bits == 10;
  // Starting from zeros settles the bits that no sample covers, such as the two spare bits of
  // "v410" words and the unused fields in the last "v210" word.
  std::vector<uint8_t> row(static_cast<size_t>(StoredRowBytes(f, w)), 0);
  const bool pair422 = f == Fcc("2vuy") || f == Fcc("yuvs") || f == Fcc("UYVY") || f == Fcc("v216") ||
                       f == Fcc("Y216") || f == Fcc("v210");
  if (pair422) {
    // The filter at the coding's precision, its values on the 10-bit scale:
    // 8-bit fields take their top 8 bits, 16-bit fields them shifted up.
    const int pairs = (w + 1) / 2;
    std::vector<int> samples;  // Cb Y0 Cr Y1 per pair
    for (int kk = 0; kk < pairs; ++kk) {
      const Pix& even = px[static_cast<size_t>(2 * kk)];
      // With an odd width the last pair has no second pixel, so the even one stands in for it, in
      // luma as well as in the filter.
      const Pix& odd = 2 * kk + 1 < w ? px[static_cast<size_t>(2 * kk + 1)] : even;
      // The filter is centred on the even pixel and reaches one to the left; the first pair uses
      // pixel 0 there.
      const Pix& prev = kk == 0 ? even : px[static_cast<size_t>(2 * kk - 1)];
      // The filter rounds at the coding's own precision and only then moves to the 10-bit scale.
      // The order matters: 8-bit 50, 50, 51 gives 203 / 4 = 50, then 200, while scaling first
      // would give 806 / 4 = 201.
      const int cb = Chroma10((prev.cb + 2 * even.cb + odd.cb + 2) / 4, c);
      const int cr = Chroma10((prev.cr + 2 * even.cr + odd.cr + 2) / 4, c);
      const int y0 = Luma10(even, c), y1 = Luma10(odd, c);
      // A pair takes 8 bytes in the 16-bit layouts and 4 in the 8-bit ones. "v210" does not write
      // through `q`; its samples are only collected here and packed after the loop.
      uint8_t* q = row.data() + (f == Fcc("v216") || f == Fcc("Y216") ? 8 : 4) * kk;
      const auto byte = [](int v) { return static_cast<uint8_t>(v >> 2); };
      if (f == Fcc("2vuy")) {
        q[0] = byte(cb), q[1] = byte(y0), q[2] = byte(cr), q[3] = byte(y1);
      } else if (f == Fcc("yuvs")) {
        q[0] = byte(y0), q[1] = byte(cb), q[2] = byte(y1), q[3] = byte(cr);
      } else if (f == Fcc("UYVY")) {
        // Luma comes first and Cr before Cb, so the tag does not spell out the byte order: Y 90,
        // Cb 33, Cr 77 gives 90, 77, 90, 33.
        q[0] = byte(y0), q[1] = byte(cr), q[2] = byte(y1), q[3] = byte(cb);
      } else if (f == Fcc("v216") || f == Fcc("Y216")) {
        // "v216" holds the 10-bit value at the top of each word, while "Y216" holds it two bits
        // lower: 940 becomes 0xEB00 in the first and 0x3AC0 in the second.
        const int sh = f == Fcc("v216") ? 6 : 4;
        PutLE16(q, cb << sh), PutLE16(q + 2, y0 << sh), PutLE16(q + 4, cr << sh), PutLE16(q + 6, y1 << sh);
      }
      samples.insert(samples.end(), {cb, y0, cr, y1});
    }
    if (f == Fcc("v210")) {
      // Packs three samples to a word, the first in the low bits, running on across pair
      // boundaries. The last word may get only one or two samples and keeps zeros in the rest.
      for (size_t i = 0; i < samples.size(); i += 3) {
        uint32_t word = 0;
        for (size_t j = 0; j < 3 && i + j < samples.size(); ++j) {
          word |= static_cast<uint32_t>(samples[i + j]) << (10 * j);
        }
        PutLE32(row.data() + 4 * (i / 3), word);
      }
    }
    return row;
  }
  for (int x = 0; x < w; ++x) {
    const Pix& p = px[static_cast<size_t>(x)];
    uint8_t* q4 = row.data() + 4 * x;
    uint8_t* q8 = row.data() + 8 * x;
    if (f == 24 || f == Fcc("24BG")) {
      const auto v = ToRgb(p, c, RgbClass::kFull8, matrix);
      uint8_t* q = row.data() + 3 * x;
      // 24 stores R first and "24BG" stores B first; G is in the middle for both.
      q[0] = static_cast<uint8_t>(f == 24 ? v[0] : v[2]), q[1] = static_cast<uint8_t>(v[1]),
      q[2] = static_cast<uint8_t>(f == 24 ? v[2] : v[0]);
    } else if (f == 32 || f == Fcc("ABGR") || f == Fcc("RGBA") || f == Fcc("BGRA")) {
      const auto v = ToRgb(p, c, RgbClass::kFull8, matrix);
      const int a = Full8Alpha(p, c, opaque);
      // Byte position of R, G, B and A in each layout, one row per tag in the order chosen by `i`
      // below.
      const int at[4][4] = {{1, 2, 3, 0}, {3, 2, 1, 0}, {0, 1, 2, 3}, {2, 1, 0, 3}};  // R, G, B, A
      const int i = f == 32 ? 0 : f == Fcc("ABGR") ? 1 : f == Fcc("RGBA") ? 2 : 3;
      q4[at[i][0]] = static_cast<uint8_t>(v[0]), q4[at[i][1]] = static_cast<uint8_t>(v[1]),
      q4[at[i][2]] = static_cast<uint8_t>(v[2]), q4[at[i][3]] = static_cast<uint8_t>(a);
    } else if (f == Fcc("VRGB")) {
      const auto v = ToRgb(p, c, RgbClass::kVideo8, matrix);
      // Colour is on the video scale in this layout, but alpha is full range, as in the full-range
      // 8-bit layouts.
      q4[0] = static_cast<uint8_t>(Full8Alpha(p, c, opaque)), q4[1] = static_cast<uint8_t>(v[0]),
      q4[2] = static_cast<uint8_t>(v[1]), q4[3] = static_cast<uint8_t>(v[2]);
    } else if (f == Fcc("b64a") || f == Fcc("L64A") || f == Fcc("A46L")) {
      // 9 bits from 8-bit codes, 12 from 10-bit ones, at the top of the field.
      const auto v = ToRgb(p, c, ten ? RgbClass::kFull12 : RgbClass::kFull9, matrix);
      // Both shifts fill the word from the top: 12 + 4 and 9 + 7 make 16 bits.
      const int sh = ten ? 4 : 7;
      const int a = Full16Alpha(p, c, opaque);
      if (f == Fcc("b64a")) {
        PutBE16(q8, a), PutBE16(q8 + 2, v[0] << sh), PutBE16(q8 + 4, v[1] << sh), PutBE16(q8 + 6, v[2] << sh);
      } else if (f == Fcc("L64A")) {
        PutLE16(q8, a), PutLE16(q8 + 2, v[0] << sh), PutLE16(q8 + 4, v[1] << sh), PutLE16(q8 + 6, v[2] << sh);
      } else {
        // The word order is the exact reverse of "L64A": B, G, R, A.
        PutLE16(q8, v[2] << sh), PutLE16(q8 + 2, v[1] << sh), PutLE16(q8 + 4, v[0] << sh), PutLE16(q8 + 6, a);
      }
    } else if (f == Fcc("F10k") || f == Fcc("F210") || f == Fcc("S10k") || f == Fcc("S210")) {
      const bool video = f == Fcc("S10k") || f == Fcc("S210");
      auto v = ToRgb(p, c, video ? RgbClass::kVideo10 : ten ? RgbClass::kFull10 : RgbClass::kFull9, matrix);
      // 8-bit codes give 9-bit values here, moved up one bit into the 10-bit fields, so white is
      // 511 * 2 = 1022 and not 1023.
      if (!video && !ten) v = {v[0] << 1, v[1] << 1, v[2] << 1};
      const bool k10 = f == Fcc("F10k") || f == Fcc("S10k");
      // The "k" layouts leave the two low bits of the word empty and the other two leave the two
      // high bits empty. 1023 << 22 does not fit in a positive int; C++20, which std::bit_cast
      // needs anyway, defines the shift modulo 2^32, so the cast yields the intended bits.
      PutBE32(q4, k10 ? static_cast<uint32_t>(v[0] << 22 | v[1] << 12 | v[2] << 2)
                      : static_cast<uint32_t>(v[0] << 20 | v[1] << 10 | v[2]));
    } else if (f == Fcc("v408") || f == Fcc("VUYA")) {
      // 10-bit codes lose their two low bits with no rounding, and 8-bit codes come back unchanged
      // after the round trip through the 10-bit scale.
      const int yv = Luma10(p, c) >> 2, cb = Chroma10(p.cb, c) >> 2, cr = Chroma10(p.cr, c) >> 2;
      if (f == Fcc("v408")) {
        q4[0] = static_cast<uint8_t>(cb), q4[1] = static_cast<uint8_t>(yv), q4[2] = static_cast<uint8_t>(cr);
      } else {
        q4[0] = static_cast<uint8_t>(cr), q4[1] = static_cast<uint8_t>(cb), q4[2] = static_cast<uint8_t>(yv);
      }
      q4[3] = static_cast<uint8_t>(Video8Alpha(p, c, opaque));
    } else if (f == Fcc("r408")) {
      q4[0] = static_cast<uint8_t>(Full8Alpha(p, c, opaque)), q4[1] = static_cast<uint8_t>(ZeroLuma(p, c)),
      q4[2] = static_cast<uint8_t>(Chroma10(p.cb, c) >> 2), q4[3] = static_cast<uint8_t>(Chroma10(p.cr, c) >> 2);
    } else if (f == Fcc("V416")) {
      int a;
      if (!c.alpha) {
        // 235 and 16 in the top byte, which are the same words as the 10-bit levels 940 and 64
        // shifted up by 6.
        a = opaque ? 0xEB00 : 0x1000;
      } else if (ten) {
        a = p.a << 6;
      } else {
        // Zero-based alpha goes to the 10-bit video scale in one step, not through the 8-bit
        // value: 127 gives 436 + 64 = 500, stored as 32000.
        a = c.zeroBased ? ((p.a * 876 + 126) / 255 + 64) << 6 : p.a << 8;
      }
      PutLE16(q8, Chroma10(p.cr, c) << 6), PutLE16(q8 + 2, Chroma10(p.cb, c) << 6), PutLE16(q8 + 4, Luma10(p, c) << 6),
          PutLE16(q8 + 6, a);
    } else if (f == Fcc("v410")) {
      // Cb at bit 2, luma at bit 12 and Cr at bit 22; the two low bits stay zero.
      PutLE32(q4, static_cast<uint32_t>(Chroma10(p.cb, c) << 2 | Luma10(p, c) << 12 | Chroma10(p.cr, c) << 22));
    } else if (f == Fcc("r4fl")) {
      // Values over 255 from 8-bit codes, over 1023 from 10-bit ones.
      uint8_t* q = row.data() + 16 * x;
      const int scale = ten ? 1023 : 255;
      if (!c.alpha) {
        PutLE32(q, std::bit_cast<uint32_t>(opaque ? 1.0f : 0.0f));
      } else {
        PutLE32(q, FloatBits(c.zeroBased ? p.a : FullAlpha(p.a, c, ten ? 10 : 8), scale));
      }
      // 10-bit luma keeps its full precision here, so black is subtracted directly and ZeroLuma(),
      // which cuts to 8 bits, is used only for 8-bit codes. Both stop at 0.
      PutLE32(q + 4, FloatBits(ten ? std::max(p.y - 64, 0) : ZeroLuma(p, c), scale));
      // Chroma is divided as it stands, without centring it on zero, so neutral 128 is stored as
      // 128 / 255.
      PutLE32(q + 8, FloatBits(p.cb, scale));
      PutLE32(q + 12, FloatBits(p.cr, scale));
    }
  }
  return row;
}

// Rows that alternate between smooth (coded) and noisy (stored raw), over
// every code of `bits`.
Samples RandomSamples(std::mt19937& rng, int32_t w, int32_t h, int bits = 8) {
  const int codes = 1 << bits;
  Samples s(static_cast<size_t>(h), std::vector<Pix>(static_cast<size_t>(w)));
  for (int32_t y = 0; y < h; ++y) {
    // Row 1 and each third row after it are noisy, so a one-row frame has smooth samples only, and
    // frames of two rows or more hold both kinds.
    const bool noisy = y % 3 == 1;
    int base[4];
    for (int& b : base) b = static_cast<int>(rng() % codes);
    for (Pix& p : s[static_cast<size_t>(y)]) {
      int v[4];
      for (int i = 0; i < 4; ++i) {
        // Smooth rows walk by -4 to +4 per pixel. The mask wraps at the ends instead of clamping,
        // so 2 - 4 becomes 254 at 8 bits and the walk can cross from one end of the range to the
        // other.
        v[i] = noisy ? static_cast<int>(rng() % codes) : (base[i] + static_cast<int>(rng() % 9) - 4) & (codes - 1);
        if (!noisy) base[i] = v[i];
      }
      p = {v[0], v[1], v[2], v[3]};
    }
  }
  return s;
}

// ---------------------------------------------------------------------------
// Every decoder against the rules; every progressive decoder against its
// interlaced twin.

TEST(Ycc444Targets, EveryDecoderWritesTheRowsOfTheRules) {
  // A fixed seed makes a failing case repeatable.
  std::mt19937 rng(25);
  for (const FamilyCase& family : kFamilies) {
    size_t routines = 0, vectorRoutines = 0;
    for (const RoutineEntry& e : *family.routines) {
      if (e.direction != Direction::kDecode) continue;
      // Counts scalar and vector decoders apart, for the totals checked after the loop.
      ++(e.vector ? vectorRoutines : routines);
      const CodingCase& c = CaseOf(e.coding);
      // The twin comes from Routine(), so a vector decoder is compared across the scans with a
      // routine that is not held to the vector stride rules.
      const RoutineEntry& twin = Routine(Direction::kDecode, e.format, Twin(c).code);
      // Small widths cover odd pixels and the partial groups at the ends of rows, down to a single
      // pixel. The height follows from the width and runs from 1 to 4.
      for (int32_t w : {1, 2, 3, 4, 5, 6, 7, 8, 13, 40}) {
        const int32_t h = 1 + w % 4;
        const Samples s = RandomSamples(rng, w, h, c.bits);
        const std::vector<uint8_t> coded = Frame(c, s);
        const std::vector<uint8_t> twinCoded = Frame(Twin(c), s);
        const int32_t stored = static_cast<int32_t>(StoredRowBytes(e.format, w));
        // One top-down and one bottom-up stride, leaving 4 and 8 spare bytes per row. The two
        // together hit both outcomes of CleanStatus() for vector routines.
        for (const int32_t rowBytes : {stored + 4, -(stored + 8)}) {
          for (const int32_t matrix : {0, 1, 2}) {
            // 0x100 has a zero low byte, so it must act as transparent although the value itself
            // is not zero.
            for (const int32_t fill : {1, 0x100}) {
              const std::string label = std::string(e.name) + " w" + std::to_string(w) + " stride " +
                                        std::to_string(rowBytes) + " matrix " + std::to_string(matrix) + " fill " +
                                        std::to_string(fill);
              const Decoded d = Decode(e, coded, w, h, rowBytes, matrix, fill);
              ASSERT_EQ(d.status, CleanStatus(e, rowBytes)) << label;
              for (int32_t y = 0; y < h; ++y) {
                const std::vector<uint8_t> want = ReferenceRow(e.format, s[static_cast<size_t>(y)], c, matrix, fill);
                const uint8_t* got = d.image.Row(y);
                ASSERT_EQ(std::vector<uint8_t>(got, got + stored), want) << label << " row " << y;
                // The bytes between the stored row and the stride must still hold the fill from
                // Decode().
                for (size_t i = static_cast<size_t>(stored); i < d.image.stride(); ++i) {
                  ASSERT_EQ(got[i], 0xC7) << label << " past the row";
                }
              }
              const Decoded t = Decode(twin, twinCoded, w, h, rowBytes, matrix, fill);
              // Expects a clean status even at strides where `e` itself may warn, which is why the
              // statuses are not compared with each other.
              ASSERT_EQ(t.status, 0) << label;
              // Compares the entire images, padding included, so both must leave the same bytes
              // alone.
              ASSERT_EQ(t.image.bytes(), d.image.bytes()) << label << " and its twin " << twin.name;
            }
          }
        }
      }
    }
    EXPECT_EQ(routines, family.scalarDecoders);
    EXPECT_EQ(vectorRoutines, family.vectorDecoders);
  }
}

// Rows longer than the decoders' chunks: the 4:2:2 filter and every other
// writer carry across chunk boundaries, odd and even widths.
TEST(Ycc444Targets, RowsAcrossChunks) {
  std::mt19937 rng(256);
  for (const FamilyCase& family : kFamilies) {
    for (const RoutineEntry& e : *family.routines) {
      if (e.direction != Direction::kDecode) continue;
      const CodingCase& c = CaseOf(e.coding);
      // One below, at and above 256, then 513 and 700 for rows that run over more than one such
      // boundary.
      for (int32_t w : {255, 256, 257, 513, 700}) {
        const int32_t h = 2;
        const Samples s = RandomSamples(rng, w, h, c.bits);
        const std::vector<uint8_t> coded = Frame(c, s);
        const int32_t stored = static_cast<int32_t>(StoredRowBytes(e.format, w));
        // Only one matrix, stride and fill here: the combinations are covered by the test above,
        // and this one is about row length.
        const Decoded d = Decode(e, coded, w, h, stored + 12, 1, 1);
        ASSERT_EQ(d.status, CleanStatus(e, stored + 12)) << e.name;
        for (int32_t y = 0; y < h; ++y) {
          const std::vector<uint8_t> want = ReferenceRow(e.format, s[static_cast<size_t>(y)], c, 1, 1);
          ASSERT_EQ(std::vector<uint8_t>(d.image.Row(y), d.image.Row(y) + stored), want) << e.name << " w" << w;
        }
      }
    }
  }
}

// The progressive decoders keep within their row-buffer size from wherever
// the row buffer starts, from its first 4-byte boundary on, and write the
// same pixels for every placement.
TEST(Ycc444Targets, ProgressiveDecodersKeepInsideTheRowBuffer) {
  std::mt19937 rng(3);
  for (const FamilyCase& family : kFamilies) {
    for (const RoutineEntry& e : *family.routines) {
      if (e.direction != Direction::kDecode || !TakesRowBuffer(e.signature)) continue;
      const CodingCase& c = CaseOf(e.coding);
      const int32_t w = 7, h = 3;
      const Samples s = RandomSamples(rng, w, h, c.bits);
      const std::vector<uint8_t> coded = Frame(c, s);
      const int32_t stride = static_cast<int32_t>(StoredRowBytes(e.format, w));
      // The size that the routine reports is what callers allocate by, so it is pinned to the
      // family's formula.
      EXPECT_EQ(e.rowBufferBytes(w), family.rowBufferPerPixel * w + family.rowBufferExtra) << e.name;
      const Decoded ref = Decode(e, coded, w, h, stride, 0, 1);
      // Starts the buffer 0 to 3 bytes into the allocation. The allocation itself is aligned to at
      // least 4, so offsets in it and addresses share their 4-byte boundaries.
      for (size_t phase = 0; phase < 4; ++phase) {
        const Decoded d = Decode(e, coded, w, h, stride, 0, 1, 0, phase);
        EXPECT_EQ(d.image.bytes(), ref.image.bytes()) << e.name;
        for (size_t i = 0; i < d.rowBuffer.size(); ++i) {
          // Bytes before the first 4-byte boundary at or after `phase` are checked, then the index
          // jumps over the region the decoder may use. With phase 1 and a 40-byte buffer, bytes 0
          // to 3 and those from 41 on must be untouched.
          if (i == (phase + 3) / 4 * 4) i = phase + static_cast<size_t>(e.rowBufferBytes(w));
          // The index may have been moved on in this pass, past the loop's own test, so it is
          // checked again.
          if (i < d.rowBuffer.size()) {
            EXPECT_EQ(d.rowBuffer[i], 0x3D) << e.name << " " << i;
          }
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Worked values.

struct One {
  Pix pixel;
  std::vector<uint8_t> row;
};
// The stored pixel of `f` decoded from a one-pixel frame of `c`.
std::vector<uint8_t> DecodeOne(PixelFormat f, const CodingCase& c, const Pix& p, int32_t matrix = 0,
                               int32_t fill = 1, int32_t w = 1) {
  const Samples s(1, std::vector<Pix>(static_cast<size_t>(w), p));
  const std::vector<uint8_t> coded = Frame(c, s);
  const int32_t stored = static_cast<int32_t>(StoredRowBytes(f, w));
  const Decoded d = Decode(Routine(Direction::kDecode, f, c.code), coded, w, 1, stored, matrix, fill);
  EXPECT_EQ(d.status, 0);
  // With one row and a positive stride, the base address is the start of that row.
  return std::vector<uint8_t>(d.image.base(), d.image.base() + stored);
}
uint32_t BE32At(const std::vector<uint8_t>& b) {
  return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
}
uint32_t LE16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint32_t>(b[at] | b[at + 1] << 8); }
uint32_t BE16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint32_t>(b[at] << 8 | b[at + 1]); }
uint32_t LE32At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}

// R, G, B of one pixel in 32 (8 bits), "b64a" (16-bit fields), "F10k"
// (10-bit fields), "S10k" and "VRGB".
struct RgbWant {
  // Fields as they are stored, not as values on one common scale: `b64a` holds the 16-bit words,
  // and `f10k` and `s10k` the 10-bit fields after unpacking.
  std::array<int, 3> full8, b64a, f10k, s10k, vrgb;
};
// Decodes the pixel into five layouts, which cover the rounding and clamping rules of the R'G'B'
// classes used with 8-bit codes. Alpha is skipped here and checked in RgbAlpha.
void ExpectRgb(const CodingCase& c, const Pix& p, int32_t matrix, const RgbWant& want, const std::string& label) {
  const std::vector<uint8_t> a = DecodeOne(32, c, p, matrix);
  EXPECT_EQ((std::array<int, 3>{a[1], a[2], a[3]}), want.full8) << label << " 32";
  const std::vector<uint8_t> b = DecodeOne(Fcc("b64a"), c, p, matrix);
  EXPECT_EQ((std::array<int, 3>{static_cast<int>(BE16At(b, 2)), static_cast<int>(BE16At(b, 4)),
                                static_cast<int>(BE16At(b, 6))}),
            want.b64a)
      << label << " b64a";
  // The fields sit at bits 22, 12 and 2 of a big-endian word; the unsigned shift leaves the top
  // field clean without a mask.
  const uint32_t f = BE32At(DecodeOne(Fcc("F10k"), c, p, matrix));
  EXPECT_EQ((std::array<int, 3>{static_cast<int>(f >> 22), static_cast<int>((f >> 12) & 1023),
                                static_cast<int>((f >> 2) & 1023)}),
            want.f10k)
      << label << " F10k";
  const uint32_t s = BE32At(DecodeOne(Fcc("S10k"), c, p, matrix));
  EXPECT_EQ((std::array<int, 3>{static_cast<int>(s >> 22), static_cast<int>((s >> 12) & 1023),
                                static_cast<int>((s >> 2) & 1023)}),
            want.s10k)
      << label << " S10k";
  const std::vector<uint8_t> v = DecodeOne(Fcc("VRGB"), c, p, matrix);
  EXPECT_EQ((std::array<int, 3>{v[1], v[2], v[3]}), want.vrgb) << label << " VRGB";
}

TEST(Ycc444Targets, RgbEdgeValues) {
  const CodingCase& v = CaseOf(cf::kYCbCr8bv444i);
  const CodingCase& u = CaseOf(cf::kYCbCr8bu444p);
  // Neutral chroma gives the same result under each matrix, so one expected value serves them all,
  // including the selectors 5 and -1 that stand for no matrix of their own.
  for (const int32_t m : {0, 1, 2, 5, -1}) {
    const std::string label = "matrix " + std::to_string(m);
    const RgbWant black{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {64, 64, 64}, {16, 16, 16}};
    const RgbWant white{{255, 255, 255}, {0xFF80, 0xFF80, 0xFF80}, {1022, 1022, 1022}, {940, 940, 940}, {235, 235, 235}};
    ExpectRgb(v, {0, 16, 128, 128}, m, black, label + " v black");
    ExpectRgb(u, {0, 0, 128, 128}, m, black, label + " u black");
    ExpectRgb(v, {0, 235, 128, 128}, m, white, label + " v white");
    ExpectRgb(u, {0, 219, 128, 128}, m, white, label + " u white");
    // Luma beyond the nominal range with neutral chroma.
    ExpectRgb(v, {0, 0, 128, 128}, m, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {4, 4, 4}, {1, 1, 1}}, label + " v 0");
    // Luma 255 is 239 above black: 4 * 239 + 64 = 1020 is cut to 1019 and 239 + 16 = 255 to 254.
    ExpectRgb(v, {0, 255, 128, 128}, m,
              {{255, 255, 255}, {0xFF80, 0xFF80, 0xFF80}, {1022, 1022, 1022}, {1019, 1019, 1019}, {254, 254, 254}},
              label + " v 255");
    // The highest zero-based luma that needs no clamp in video range: 4 * 238 + 64 = 1016 and 238
    // + 16 = 254.
    ExpectRgb(u, {0, 238, 128, 128}, m,
              {{255, 255, 255}, {0xFF80, 0xFF80, 0xFF80}, {1022, 1022, 1022}, {1016, 1016, 1016}, {254, 254, 254}},
              label + " u 238");
    // One step further the clamp sets in: 4 * 239 + 64 = 1020, stored as 1019.
    EXPECT_EQ(BE32At(DecodeOne(Fcc("S10k"), u, {0, 239, 128, 128}, m)) >> 22, 1019u);
  }
  // BT.601 red, mid grey at 8 and 9 bits, green from the unclamped red and
  // blue, rounding of negative values.
  ExpectRgb(v, {0, 81, 90, 240}, 0, {{255, 0, 0}, {0xFF80, 0, 0}, {1022, 0, 0}, {940, 65, 60}, {235, 16, 15}}, "red");
  // At 9 bits luma 110 gives R and B = 86408 / 336 = 257 but G = (56210 - 89 * 257 + 65) / 130 =
  // 256, so grey is not exactly neutral: 0x8080 beside 0x8000.
  ExpectRgb(v, {0, 126, 128, 128}, 0, {{128, 128, 128}, {0x8080, 0x8000, 0x8080}, {514, 512, 514}, {504, 504, 504},
                                       {126, 126, 126}}, "grey 601");
  // With these weights G rounds to 257 like R and B; for matrix 1 it is (56210 - 61 * 257 + 79) /
  // 158 = 257.
  for (const int32_t m : {1, 2}) {
    const std::vector<uint8_t> b = DecodeOne(Fcc("b64a"), v, {0, 126, 128, 128}, m);
    EXPECT_EQ(BE16At(b, 2), 0x8080u);
    EXPECT_EQ(BE16At(b, 4), 0x8080u);
    EXPECT_EQ(BE16At(b, 6), 0x8080u);
  }
  // R is far below zero and must reach G unclamped: at 8 bits R = -1461992 / 8176 = -178, so G =
  // (65 * 178 + 65) / 130 = 89. Clamping R first would give G = 0.
  ExpectRgb(v, {0, 16, 128, 16}, 0, {{0, 89, 0}, {0, 179 << 7, 0}, {0, 358, 0}, {4, 372, 64}, {1, 93, 16}}, "green");
  // One chroma step below neutral makes `nr` = -154. "S10k" gets (-616 + 56) / 112 = -5, so 59,
  // and "VRGB" gets -210 / 112 = -1, so 15; G comes out as 3 and 1 above black.
  ExpectRgb(v, {0, 16, 128, 127}, 0, {{0, 1, 0}, {0, 1 << 7, 0}, {0, 2, 0}, {59, 67, 64}, {15, 17, 16}}, "rounding");
}

TEST(Ycc444Targets, RgbAlpha) {
  struct Case {
    CodingFormat coding;
    int a;
    int full8, full16;
  };
  // Video-scale alpha 17 is one step above black: 364 / 219 = 1 at 8 bits and 620 / 219 = 2 at 9
  // bits, stored as 0x0100. The zero-based 127 and 128 lie on either side of the repeated top bit.
  const Case cases[] = {
      {cf::kYCbCrA8bv4444i, 0, 0, 0},        {cf::kYCbCrA8bv4444i, 16, 0, 0},     {cf::kYCbCrA8bv4444i, 17, 1, 0x0100},
      {cf::kYCbCrA8bv4444i, 126, 128, 0x8080}, {cf::kYCbCrA8bv4444i, 128, 130, 0x8280},
      {cf::kYCbCrA8bv4444i, 235, 255, 0xFF80}, {cf::kYCbCrA8bv4444p, 250, 255, 0xFF80},
      {cf::kYCbCrA8bu4444i, 0, 0, 0},        {cf::kYCbCrA8bu4444i, 127, 127, 0x7F00},
      {cf::kYCbCrA8bu4444p, 128, 128, 0x8080}, {cf::kYCbCrA8bu4444p, 255, 255, 0xFF80},
  };
  for (const Case& k : cases) {
    const CodingCase& c = CaseOf(k.coding);
    const Pix p{k.a, 100, 120, 130};
    EXPECT_EQ(DecodeOne(32, c, p)[0], k.full8) << k.a;
    EXPECT_EQ(DecodeOne(Fcc("VRGB"), c, p)[0], k.full8) << k.a;
    EXPECT_EQ(DecodeOne(Fcc("RGBA"), c, p)[3], k.full8) << k.a;
    EXPECT_EQ(BE16At(DecodeOne(Fcc("b64a"), c, p), 0), static_cast<uint32_t>(k.full16)) << k.a;
    EXPECT_EQ(LE16At(DecodeOne(Fcc("A46L"), c, p), 6), static_cast<uint32_t>(k.full16)) << k.a;
  }
  for (const CodingFormat coding : {cf::kYCbCr8bv444p, cf::kYCbCr8bu444i}) {
    const CodingCase& c = CaseOf(coding);
    // Pairs of fills that differ only above the low byte must give the same alpha: 1 and 0x1FF are
    // opaque, 0x100 and 0 transparent.
    for (const int32_t fill : {1, 0x1FF, 0x100, 0}) {
      const bool opaque = (fill & 0xFF) != 0;
      EXPECT_EQ(DecodeOne(Fcc("BGRA"), c, {0, 90, 90, 90}, 0, fill)[3], opaque ? 255 : 0);
      EXPECT_EQ(LE16At(DecodeOne(Fcc("L64A"), c, {0, 90, 90, 90}, 0, fill), 0), opaque ? 0xFF80u : 0u);
    }
  }
  // An alpha coding into a layout without alpha gives the colour of its
  // alpha sibling and reads the same bits, at either precision.
  std::mt19937 rng(9);
  const Samples s = RandomSamples(rng, 9, 3);
  const Samples s10 = RandomSamples(rng, 9, 3, 10);
  for (const CodingFormat coding :
       {cf::kYCbCrA8bv4444i, cf::kYCbCrA8bu4444p, cf::kYCbCrA10bv4444i, cf::kYCbCrA10bv4444p}) {
    const CodingCase& c = CaseOf(coding);
    const std::vector<uint8_t> coded = Frame(c, c.bits == 10 ? s10 : s);
    const Decoded withAlpha = Decode(Routine(Direction::kDecode, 32, coding), coded, 9, 3, 36, 1, 1);
    const Decoded plain = Decode(Routine(Direction::kDecode, 24, coding), coded, 9, 3, 27, 1, 1);
    // Equal end positions show that the alpha samples are still read from the coded data when the
    // layout has no place for them; skipping them would put the decoder out of step.
    EXPECT_EQ(withAlpha.word, plain.word);
    EXPECT_EQ(withAlpha.bit, plain.bit);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 9; ++x) {
        // 32 keeps alpha in byte 0, so its colour starts one byte later than in 24.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(withAlpha.image.Row(y)[4 * x + 1 + i], plain.image.Row(y)[3 * x + i]);
      }
    }
  }
}

TEST(Ycc444Targets, YCbCrPlacement) {
  const CodingCase& vA = CaseOf(cf::kYCbCrA8bv4444i);
  const CodingCase& uA = CaseOf(cf::kYCbCrA8bu4444p);
  const CodingCase& u = CaseOf(cf::kYCbCr8bu444i);
  // u luma 238 and 219 in every video-range target.
  for (const int y : {219, 238, 250}) {
    // 219 is white and maps to 235; 238 just reaches 254, and 250 is held there.
    const int yv = y == 219 ? 235 : 254;
    const Pix p{128, y, 128, 128};
    EXPECT_EQ(DecodeOne(Fcc("v408"), uA, p)[1], yv);
    EXPECT_EQ(DecodeOne(Fcc("VUYA"), uA, p)[2], yv);
    EXPECT_EQ(DecodeOne(Fcc("2vuy"), u, p)[1], yv);
    EXPECT_EQ(DecodeOne(Fcc("yuvs"), u, p)[0], yv);
    EXPECT_EQ(DecodeOne(Fcc("UYVY"), u, p)[2], yv);
    // An 8-bit code ends up in the top byte, since it moves up 2 bits to the 10-bit scale and 6
    // more into the word. "Y216" shifts by 4 instead of 6, hence `yv` << 6 there.
    EXPECT_EQ(LE16At(DecodeOne(Fcc("V416"), uA, p), 4), static_cast<uint32_t>(yv << 8));
    EXPECT_EQ(LE16At(DecodeOne(Fcc("v216"), u, p), 2), static_cast<uint32_t>(yv << 8));
    EXPECT_EQ(LE16At(DecodeOne(Fcc("Y216"), u, p), 2), static_cast<uint32_t>(yv << 6));
    EXPECT_EQ((LE32At(DecodeOne(Fcc("v410"), u, p), 0) >> 12) & 1023, static_cast<uint32_t>(yv * 4));
    EXPECT_EQ((LE32At(DecodeOne(Fcc("v210"), u, p), 0) >> 10) & 1023, static_cast<uint32_t>(yv * 4));
  }
  // v luma below 16 and at 255 into the zero-based targets.
  for (const int y : {0, 10, 16, 255}) {
    // Codes below black have no zero-based counterpart and become 0.
    const int z = y < 16 ? 0 : y - 16;
    EXPECT_EQ(DecodeOne(Fcc("r408"), vA, {200, y, 128, 128})[1], z) << y;
    EXPECT_EQ(LE32At(DecodeOne(Fcc("r4fl"), vA, {200, y, 128, 128}), 4),
              std::bit_cast<uint32_t>(static_cast<float>(z) / 255.0f))
        << y;
  }
  // v alpha into "r408" and "r4fl"; u alpha into "v408", "VUYA", "V416".
  const int vAlpha[][2] = {{0, 0}, {16, 0}, {17, 1}, {126, 128}, {235, 255}, {255, 255}};
  for (const auto& a : vAlpha) {
    EXPECT_EQ(DecodeOne(Fcc("r408"), vA, {a[0], 100, 128, 128})[0], a[1]) << a[0];
    EXPECT_EQ(LE32At(DecodeOne(Fcc("r4fl"), vA, {a[0], 100, 128, 128}), 0),
              std::bit_cast<uint32_t>(static_cast<float>(a[1]) / 255.0f));
  }
  // Coded alpha, its 8-bit video value, and the "V416" word. The word comes from its own 10-bit
  // scaling, for example 127 to 500 << 6 = 32000.
  const int uAlpha[][3] = {{0, 16, 4096}, {128, 126, 32256}, {255, 235, 60160}, {127, 125, 32000}};
  for (const auto& a : uAlpha) {
    EXPECT_EQ(DecodeOne(Fcc("v408"), uA, {a[0], 100, 128, 128})[3], a[1]) << a[0];
    EXPECT_EQ(DecodeOne(Fcc("VUYA"), uA, {a[0], 100, 128, 128})[3], a[1]) << a[0];
    EXPECT_EQ(LE16At(DecodeOne(Fcc("V416"), uA, {a[0], 100, 128, 128}), 6), static_cast<uint32_t>(a[2])) << a[0];
  }
  // Alpha fill of the codings without alpha.
  for (const CodingFormat coding : {cf::kYCbCr8bv444p, cf::kYCbCr8bu444p, cf::kYCbCr8bv444i}) {
    const CodingCase& c = CaseOf(coding);
    for (const int32_t fill : {1, 0x1FF, 0x100}) {
      const bool opaque = fill != 0x100;
      const Pix p{0, 100, 110, 120};
      EXPECT_EQ(DecodeOne(Fcc("v408"), c, p, 0, fill)[3], opaque ? 235 : 16);
      EXPECT_EQ(DecodeOne(Fcc("VUYA"), c, p, 0, fill)[3], opaque ? 235 : 16);
      EXPECT_EQ(DecodeOne(Fcc("r408"), c, p, 0, fill)[0], opaque ? 255 : 0);
      EXPECT_EQ(LE16At(DecodeOne(Fcc("V416"), c, p, 0, fill), 6), opaque ? 0xEB00u : 0x1000u);
      EXPECT_EQ(LE32At(DecodeOne(Fcc("r4fl"), c, p, 0, fill), 0), std::bit_cast<uint32_t>(opaque ? 1.0f : 0.0f));
    }
  }
  // Floats are single-precision divisions by 255.
  const std::pair<int, uint32_t> floats[] = {{1, 0x3B808081}, {128, 0x3F008081}, {219, 0x3F5BDBDC},
                                             {239, 0x3F6FEFF0}, {255, 0x3F800000}};
  for (const auto& [code, bits] : floats) {
    const std::vector<uint8_t> r = DecodeOne(Fcc("r4fl"), uA, {code, code, code, code});
    EXPECT_EQ(LE32At(r, 0), bits) << code;
    EXPECT_EQ(LE32At(r, 4), bits) << code;
    EXPECT_EQ(LE32At(r, 8), bits) << code;
    EXPECT_EQ(LE32At(r, 12), bits) << code;
  }
}

// 4:2:2 targets: the 1, 2, 1 filter with pixel 0 standing in for pixel -1;
// an odd width's last pair copies its pixel and reads nothing for it.
TEST(Ycc444Targets, FourTwoTwoFilter) {
  const CodingCase& c = CaseOf(cf::kYCbCr8bv444i);
  {
    // Three different pixels make two pairs, the second without a partner, so a stride of 8 fits
    // exactly.
    const Samples s = {{{0, 50, 100, 10}, {0, 60, 200, 20}, {0, 70, 0, 30}}};
    const std::vector<uint8_t> coded = Frame(c, s);
    const Decoded d = Decode(Routine(Direction::kDecode, Fcc("2vuy"), c.code), coded, 3, 1, 8, 0, 1);
    const uint8_t* r = d.image.base();
    EXPECT_EQ(r[0], 125);  // (100 + 200 + 200 + 2) / 4
    EXPECT_EQ(r[4], 50);   // (200 + 0 + 0 + 2) / 4
    EXPECT_EQ(r[1], 50);
    EXPECT_EQ(r[3], 60);
    EXPECT_EQ(r[5], 70);
    EXPECT_EQ(r[7], 70);  // the copied pixel
  }
  {
    // With a single pixel all taps of the filter fall on it, so chroma passes through unchanged.
    const Samples s = {{{0, 90, 33, 77}}};
    const std::vector<uint8_t> r = DecodeOne(Fcc("UYVY"), c, s[0][0]);
    EXPECT_EQ(r, (std::vector<uint8_t>{90, 77, 90, 33}));
  }
}

// "v210" rows end on the word of their last sample; nothing past is written.
TEST(Ycc444Targets, V210RowTails) {
  const CodingCase& c = CaseOf(cf::kYCbCr8bv444p);
  std::mt19937 rng(1);
  const struct {
    int32_t width;
    int32_t bytes;
  } cases[] = {{1, 8}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {6, 16}, {7, 24}, {8, 24}, {10, 28}};
  // Width 7 makes 4 pairs, so 16 samples, 6 words and 24 bytes. Widths 5 and 6 make 12 samples,
  // which fill 4 words with nothing left over.
  for (const auto& k : cases) {
    const Samples s = RandomSamples(rng, k.width, 2);
    const std::vector<uint8_t> coded = Frame(c, s);
    // A stride of 64 leaves filled bytes after even the longest row, so a write past the last word
    // is caught.
    const Decoded d = Decode(Routine(Direction::kDecode, Fcc("v210"), c.code), coded, k.width, 2, 64, 0, 1);
    for (int32_t y = 0; y < 2; ++y) {
      const uint8_t* r = d.image.Row(y);
      for (int i = k.bytes; i < 64; ++i) EXPECT_EQ(r[i], 0xC7) << k.width;
      for (int i = 0; i < k.bytes; i += 4) {
        const uint32_t word = static_cast<uint32_t>(r[i] | r[i + 1] << 8 | r[i + 2] << 16 | r[i + 3] << 24);
        // Three 10-bit samples take 30 bits; the top two must stay zero.
        EXPECT_EQ(word >> 30, 0u);
      }
      // The last word holds only the row's samples.
      const int samples = 4 * ((k.width + 1) / 2);
      // When the samples do not fill the last word, the bits above them must be zero: width 1 has
      // 4 samples, so the last word holds one and nothing above bit 9.
      if (samples % 3 != 0) {
        const uint8_t* last = r + k.bytes - 4;
        const uint32_t word = static_cast<uint32_t>(last[0] | last[1] << 8 | last[2] << 16 | last[3] << 24);
        EXPECT_EQ(word >> (10 * (samples % 3)), 0u) << k.width;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Y'CbCr paths that keep every sample come back exactly: the video-range
// codings through "V416" (with alpha) and "v410", the zero-based codings
// through "r4fl" (chroma 1 to 254, the floats' range).
TEST(Ycc444Targets, LosslessYCbCrPaths) {
  std::mt19937 rng(77);
  struct Path {
    CodingFormat coding;
    PixelFormat via;
  };
  // The path must hold every sample the coding has, which is why the codings with alpha do not go
  // through "v410". "r4fl" has zero-based luma, so only the zero-based codings keep their lowest
  // codes through it.
  const Path paths[] = {{cf::kYCbCrA8bv4444i, Fcc("V416")}, {cf::kYCbCrA8bv4444p, Fcc("V416")},
                        {cf::kYCbCr8bv444p, Fcc("V416")},   {cf::kYCbCr8bv444i, Fcc("v410")},
                        {cf::kYCbCr8bv444p, Fcc("v410")},   {cf::kYCbCrA8bu4444i, Fcc("r4fl")},
                        {cf::kYCbCrA8bu4444p, Fcc("r4fl")}, {cf::kYCbCr8bu444i, Fcc("r4fl")}};
  for (const Path& path : paths) {
    const CodingCase& c = CaseOf(path.coding);
    for (int32_t w : {1, 5, 17}) {
      Samples s = RandomSamples(rng, w, 4);
      if (path.via == Fcc("r4fl")) {
        for (auto& row : s) {
          // Chroma 0 and 255 would not survive the trip through the floats, so they are taken out
          // of the samples before coding.
          for (Pix& p : row) p.cb = Clamp(p.cb, 1, 254), p.cr = Clamp(p.cr, 1, 254);
        }
      }
      const std::vector<uint8_t> coded = Frame(c, s);
      const int32_t stride = static_cast<int32_t>(StoredRowBytes(path.via, w));
      const Decoded d = Decode(Routine(Direction::kDecode, path.via, c.code), coded, w, 4, stride, 0, 1);
      ASSERT_EQ(d.status, 0);
      std::vector<uint8_t> again(coded.size(), 0);
      int32_t word = 0;
      uint32_t bit = 0;
      // Encodes the decoded image again from the start into a zeroed buffer of the same size, with
      // fresh positions.
      const RoutineCall call{w, 4, stride, const_cast<uint8_t*>(d.image.base()), 0, &word, &bit, again.data(), nullptr, 1};
      ASSERT_EQ(Routine(Direction::kEncode, path.via, c.code).call(call), 0) << FormatText(path.via);
      // Encoder and decoder must end at the same place, or the length of the coded data would
      // differ even if the common part matched.
      EXPECT_EQ(word, d.word) << FormatText(path.via);
      EXPECT_EQ(bit, d.bit) << FormatText(path.via);
      // `word` counts 32-bit words and the one at that index may be partly filled, so it is
      // included: position 3 compares 16 bytes.
      EXPECT_TRUE(std::equal(again.begin(), again.begin() + 4 * (word + 1), coded.begin())) << FormatText(path.via) << " w" << w;
    }
  }
}

// A misaligned base address or stride: the whole image is decoded, then the
// warning; the 24-bit layouts take any.
TEST(Ycc444Targets, MisalignedDestinationWarnsAfterTheImage) {
  std::mt19937 rng(4);
  const Samples s = RandomSamples(rng, 6, 3);
  const Samples s10 = RandomSamples(rng, 6, 3, 10);
  for (const FamilyCase& family : kFamilies) {
    for (const RoutineEntry& e : *family.routines) {
      if (e.direction != Direction::kDecode) continue;
      const CodingCase& c = CaseOf(e.coding);
      const std::vector<uint8_t> coded = Frame(c, c.bits == 10 ? s10 : s);
      const int32_t stored = static_cast<int32_t>(StoredRowBytes(e.format, 6));
      // The reference for the other two. Its status is not checked because a vector decoder may
      // warn about this stride.
      const Decoded aligned = Decode(e, coded, 6, 3, stored + 4, 0, 1);
      // Same stride with the base address moved by 2 bytes, so only the address is at fault.
      const Decoded shifted = Decode(e, coded, 6, 3, stored + 4, 0, 1, 2);
      // Strides of `stored` + 2 are off the 4-byte alignment while the base address stays good.
      const Decoded odd = Decode(e, coded, 6, 3, stored + 2, 0, 1);
      const bool any = e.format == 24 || e.format == Fcc("24BG");
      EXPECT_EQ(shifted.status, any ? 0 : kVorelMisalignedBaseAddr) << e.name;
      EXPECT_EQ(odd.status, any ? 0 : kVorelMisalignedRowBytes) << e.name;
      EXPECT_EQ(shifted.image.bytes(), aligned.image.bytes()) << e.name;
      EXPECT_EQ(shifted.word, aligned.word);
      EXPECT_EQ(shifted.bit, aligned.bit);
      for (int32_t y = 0; y < 3; ++y) {
        // The strides differ, so the images are compared row by row over the stored bytes and not
        // as a whole.
        EXPECT_EQ(std::memcmp(odd.image.Row(y), aligned.image.Row(y), static_cast<size_t>(stored)), 0) << e.name;
      }
    }
  }
}

}  // namespace
