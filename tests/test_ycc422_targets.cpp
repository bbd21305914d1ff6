// Decoding the 4:2:2 codings of both precisions (the 8-bit family's and the
// 10-bit family's) into the non-native layouts: every routine against a
// reference written from the layout and conversion tables at each
// precision, the worked values, row tails, alpha, twins and statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/byte_moves.h"
#include "core/pixel_formats.h"
#include "core/codec.h"
#include "families/ycbcr8_422/rows.h"
#include "families/ycbcr8_422/routines.h"
#include "families/ycbcr8_422/targets.h"
#include "families/ycbcr10_422/routines.h"
#include "families/ycbcr10_422/rows.h"
#include "families/ycbcr8_422_signed/routine_types.h"
#include "support/band_rows.h"
#include "support/coded_frames.h"
#include "support/reduced.h"
#include "support/routines.h"

using vorel::Fcc;
namespace cf = vorel::cf;

namespace {

using namespace vorel;
using namespace vorel::ycc422_8;

// ---------------------------------------------------------------------------
// Frames.

// One pair of coding samples.
struct Px {
  // The order matters because tests fill this struct by position: {100, 90, 150, 200, 0, 0} is Y0
  // 100, Cb 90, Y1 150, Cr 200 and both alphas 0. The codings without alpha drop a0 and a1 when
  // Encode builds their source image.
  int y0, cb, y1, cr, a0, a1;
};
using Samples = std::vector<std::vector<Px>>;  // [row][pair]

// A coding of either family: its samples' bits (8 or 10) pick the family.
struct CodingCase {
  // Key that FindDecoder matches against the routine tables.
  CodingFormat code;
  // The alpha flag selects six-sample groups instead of four; progressive selects the encoder twin
  // and makes DecodeInto hand over a row buffer.
  bool alpha, progressive;
  const char* name;
  int bits;
};
const CodingCase kBYRy{cf::kYCbCr8bv422i, false, false, "BYRy", 8};
const CodingCase kBYRY{cf::kYCbCr8bv422p, false, true, "BYRY", 8};
const CodingCase kC82i{cf::kYCbCrA8bv4224i, true, false, "C82i", 8};
const CodingCase kC82p{cf::kYCbCrA8bv4224p, true, true, "C82p", 8};
const CodingCase k10i{cf::kYCbCr10bv422i, false, false, "YCbCr10bv422i", 10};
const CodingCase k10p{cf::kYCbCr10bv422p, false, true, "YCbCr10bv422p", 10};
const CodingCase kCA2i{cf::kYCbCrA10bv4224i, true, false, "CA2i", 10};
const CodingCase kCA2p{cf::kYCbCrA10bv4224p, true, true, "CA2p", 10};
// For the tests whose expected numbers are worked out from 8-bit codes; the 10-bit codings would
// need other numbers.
const CodingCase kCodings8[] = {kBYRy, kBYRY, kC82i, kC82p};
const CodingCase kCodings[] = {kBYRy, kBYRY, kC82i, kC82p, k10i, k10p, kCA2i, kCA2p};

// Rows of six-byte groups A0 Y0 Cb A1 Y1 Cr, the alpha codings' pairs as they stand.
struct PairRows {
  // The groups are not v408 pixels: a pair takes 6 bytes here and 8 in v408. Encode therefore
  // gives the image a stride of 8 bytes a pair, that of a full v408 row, and leaves the rest of
  // the row zero.
  static constexpr PixelFormat kFormat = Fcc("v408");
  explicit PairRows(const RoutineCall&) {}
  // Positions count pairs, not pixels: k0 is the first pair wanted and n the number of pairs, so
  // out must hold 6 * n bytes.
  void Read(const unsigned char* row, int64_t k0, int n, uint8_t* out) const {
    std::memcpy(out, row + 6 * k0, 6 * static_cast<size_t>(n));
  }
};
// Rows of the 10-bit codings' groups as they stand, 16-bit samples: A0 Y0 Cb
// A1 Y1 Cr, or without alpha Y0 Cb Y1 Cr.
template <bool kAlpha>
struct PairRows16 {
  // As with PairRows, the format is wider than the groups: two V416 pixels take 16 bytes, a group
  // 12 with alpha or 8 without, and Encode uses 16 bytes a pair as the stride.
  static constexpr PixelFormat kFormat = Fcc("V416");
  // Samples in one pair's group; Encode's own slot count must agree with it or the groups would be
  // read at the wrong offsets.
  static constexpr int kSlots = kAlpha ? 6 : 4;
  explicit PairRows16(const RoutineCall&) {}
  // k0 and n count pairs, and a pair is 2 * kSlots bytes, so pair 3 with alpha starts at byte 36.
  // The samples are copied in the machine's own byte order, the order in which Encode stored them.
  void Read(const unsigned char* row, int64_t k0, int n, uint16_t* out) const {
    std::memcpy(out, row + 2 * kSlots * k0, 2 * kSlots * static_cast<size_t>(n));
  }
};

// A coded frame with the cursor the encoder stopped at. The tests compare a decoder's final cursor
// with it, to show that exactly the coded bits were consumed.
struct Frame {
  std::vector<uint8_t> coded;
  // Whole 32-bit words; together with endBit the length of the stream is endWord * 32 + endBit
  // bits.
  int32_t endWord = 0;
  uint32_t endBit = 0;
  int width = 0, height = 0;
};

// An odd width rounds up: width 7 has 4 pairs, and the last pair's second pixel is coded although
// it lies outside the image. Sample rows must hold this many pairs, since Encode reads them all.
int PairsOfWidth(int width) { return (width + 1) / 2; }

// Codes the samples: the no-alpha codings through the "2vuy" encoders, the
// alpha codings through the family's encoder with a pair source.
// The 10-bit codings through the family's encoder with a pair source.
Frame Encode(const CodingCase& c, int width, const Samples& s) {
  // Three paths build a source image in the group order their encoder reads, then code it from
  // cursor 0. A status other than 0 is recorded as a test failure but the frame is still returned.
  Frame f;
  f.width = width;
  f.height = static_cast<int>(s.size());
  const int pairs = PairsOfWidth(width);
  // The buffer bound depends on alpha and precision but not on progressive: both twins take their
  // size from the same function.
  const uint32_t bound = c.bits == 10 ? ycc422_10::Video10Convention::CodingBufferSize(c.alpha, width, f.height)
                         : c.alpha    ? YCbCrA8bv4224pCodingBufferSize(width, f.height)
                                      : YCbCr8bv422pCodingBufferSize(width, f.height);
  // Zero filled, with 8 bytes of slack beyond the bound.
  f.coded.assign(bound + 8, 0);
  if (c.bits == 10) {
    // The stride stays 16 bytes a pair whichever group size is used, to match the V416 format that
    // PairRows16 declares; with 4 slots half of it is unused.
    const int slots = c.alpha ? 6 : 4, stride = 16 * pairs;
    std::vector<uint8_t> img(static_cast<size_t>(stride) * f.height);
    for (int y = 0; y < f.height; ++y)
      for (int k = 0; k < pairs; ++k) {
        const Px& p = s[y][k];
        // Two group orders: alpha leads each pixel in the alpha codings, while the plain group is
        // Y0 Cb Y1 Cr. They must match what Coding10 expects from PairRows16, which passes groups
        // through unchanged.
        const int alphaFirst[6] = {p.a0, p.y0, p.cb, p.a1, p.y1, p.cr}, plain[4] = {p.y0, p.cb, p.y1, p.cr};
        for (int i = 0; i < slots; ++i) {
          const uint16_t v = static_cast<uint16_t>(c.alpha ? alphaFirst[i] : plain[i]);
          // The image is a byte vector, so the 16-bit sample goes in with memcpy rather than
          // through a cast pointer. It lands in native byte order, as the reader expects.
          std::memcpy(&img[static_cast<size_t>(y) * stride + 2 * (slots * k + i)], &v, 2);
        }
      }
    // Encoders and decoders share this argument struct: the image is the source here, the matrix
    // is 0, the row buffer is null, and the two cursor fields are advanced in place.
    const RoutineCall call{width, f.height, stride, img.data(), 0, &f.endWord, &f.endBit, f.coded.data(), nullptr, 1};
    using ycc422_10::Coding10;
    // Alpha and progressive are template parameters, so the run-time flags have to be spelled out
    // as four instantiations.
    const CodecStatus st =
        c.alpha ? (c.progressive ? Encoder<Coding10<true, true>, PairRows16<true>>::Run("test", call)
                                 : Encoder<Coding10<true, false>, PairRows16<true>>::Run("test", call))
                : (c.progressive ? Encoder<Coding10<false, true>, PairRows16<false>>::Run("test", call)
                                 : Encoder<Coding10<false, false>, PairRows16<false>>::Run("test", call));
    EXPECT_EQ(st, 0);
  } else if (!c.alpha) {
    const int stride = 4 * pairs;
    std::vector<uint8_t> img(static_cast<size_t>(stride) * f.height);
    for (int y = 0; y < f.height; ++y)
      for (int k = 0; k < pairs; ++k) {
        uint8_t* g = &img[static_cast<size_t>(y) * stride + 4 * k];
        const Px& p = s[y][k];
        // "2vuy" byte order: Cb Y0 Cr Y1. The pair (100, 90, 150, 200) becomes the bytes 90 100
        // 200 150.
        g[0] = static_cast<uint8_t>(p.cb), g[1] = static_cast<uint8_t>(p.y0);
        g[2] = static_cast<uint8_t>(p.cr), g[3] = static_cast<uint8_t>(p.y1);
      }
    const CodecStatus st = (c.progressive ? VorelYCbCr8bv422pFrom2vuyEncode : VorelYCbCr8bv422iFrom2vuyEncode)(
        width, f.height, stride, img.data(), &f.endWord, &f.endBit, f.coded.data());
    EXPECT_EQ(st, 0);
  } else {
    const int stride = 8 * pairs;
    std::vector<uint8_t> img(static_cast<size_t>(stride) * f.height);
    for (int y = 0; y < f.height; ++y)
      for (int k = 0; k < pairs; ++k) {
        // Groups are packed 6 bytes apart inside a row whose stride is 8 bytes a pair, so column
        // offsets use 6 and row offsets use the stride.
        uint8_t* g = &img[static_cast<size_t>(y) * stride + 6 * k];
        const Px& p = s[y][k];
        const int v[6] = {p.a0, p.y0, p.cb, p.a1, p.y1, p.cr};
        for (int i = 0; i < 6; ++i) g[i] = static_cast<uint8_t>(v[i]);
      }
    const RoutineCall call{width, f.height, stride, img.data(), 0, &f.endWord, &f.endBit, f.coded.data(), nullptr, 1};
    const CodecStatus st = c.progressive ? Encoder<PairCoding<true, true>, PairRows>::Run("test", call)
                                         : Encoder<PairCoding<true, false>, PairRows>::Run("test", call);
    EXPECT_EQ(st, 0);
  }
  return f;
}

// Rows that alternate between smooth (coded) and noisy (stored raw), over
// every code value.
Samples RandomSamples(std::mt19937& rng, int width, int height, int bits = 8) {
  // The generator is passed by reference and advances, so successive calls in a test give
  // different frames while a fixed seed keeps the whole sequence repeatable.
  Samples s(height, std::vector<Px>(PairsOfWidth(width)));
  // A power of two, which lets the smooth rows wrap with a mask.
  const int codes = 1 << bits;
  for (int y = 0; y < height; ++y) {
    // Rows 1, 4, 7 and so on are noisy. A frame needs at least two rows to hold both kinds; with
    // one row it is smooth.
    const bool noisy = y % 3 == 1;
    int base[6];
    for (int& b : base) b = static_cast<int>(rng() % codes);
    for (Px& p : s[y]) {
      int v[6];
      for (int i = 0; i < 6; ++i) {
        // A smooth sample moves by -2 to 2 from the one before it in the same slot and wraps: at 8
        // bits, 254 + 2 gives 0 and 0 - 2 gives 254. The wrap keeps values in range and also puts
        // large jumps between the extreme codes into otherwise smooth rows.
        v[i] = noisy ? static_cast<int>(rng() % codes) : (base[i] + static_cast<int>(rng() % 5) - 2) & (codes - 1);
        // Makes the smooth row a random walk; without it the samples would stay within 2 codes of
        // the row's first base value.
        if (!noisy) base[i] = v[i];
      }
      p = Px{v[0], v[1], v[2], v[3], v[4], v[5]};
    }
  }
  return s;
}

// ---------------------------------------------------------------------------
// Routines.

const RoutineEntry* FindDecoder(PixelFormat format, CodingFormat coding) {
  // Both tables also hold the codings without alpha, in spite of their names, so the search covers
  // them for any coding. The result is null when nothing matches, and the caller has to check.
  for (const RoutineTable* t : {&kYCbCrA8bv4224Routines, &kYCbCrA10bv4224Routines})
    for (size_t i = 0; i < t->count; ++i) {
      const RoutineEntry& e = t->entries[i];
      // Entries flagged vector are passed over, so that the match is the plain entry for this pair
      // of format and coding.
      if (e.direction == Direction::kDecode && !e.vector && e.format == format && e.coding == coding) return &e;
    }
  return nullptr;
}

// Dereferenced without a check, so the format must be one that FindPixelFormat knows.
const PixelFormatInfo& Info(PixelFormat f) { return *FindPixelFormat(f); }

// The routine keeps 6-byte groups: its coding has alpha and the layout keeps it.
bool KeepsAlpha(PixelFormat f, const CodingCase& c) { return c.alpha && HasAlpha(Info(f)); }

// Bytes of a row that the decoder writes, without stride padding.
int64_t StoredBytes(PixelFormat f, int width) { return StoredRowBytes(Info(f), width); }

// Image bytes hold this value before decoding. A padding byte that no longer holds it was written
// by the routine.
constexpr uint8_t kGuard = 0xA5;

struct Decoded {
  // Stays 0 when no routine was found; in that case rows is empty too.
  CodecStatus status = 0;
  // The cursor starts at word 0, bit 0, the start of the coded buffer, and the routine moves it.
  int32_t word = 0;
  uint32_t bit = 0;
  std::vector<std::vector<uint8_t>> rows;  // each row's stored bytes, in coding order
  bool guardsIntact = true;                // stride padding untouched
};

// Tests fill this by position: row bytes, matrix, alpha fill, row buffer offset. {stored + 8, 1,
// 0x100, 1} means 8 padding bytes, BT.709, transparent fill and a row buffer shifted by one byte.
struct DecodeArgs {
  int32_t rowBytes = 0;  // 0: exactly one stored row; negative: bottom-up
  // 1 is BT.709, 2 is SMPTE 240M, and any other value acts as BT.601.
  int32_t matrix = 0;
  int32_t alphaFill = 1;
  // Moves the row buffer pointer off its natural alignment, to show that the progressive routines
  // accept a buffer at any of the offsets used.
  int rowBufferOffset = 0;
};

// Decodes `frame` into `format` through the routine table, into an image of
// exactly |rowBytes| x height bytes prefilled with guard bytes.
Decoded DecodeInto(PixelFormat format, const CodingCase& c, const Frame& frame, DecodeArgs a) {
  Decoded d;
  const RoutineEntry* e = FindDecoder(format, c.code);
  EXPECT_NE(e, nullptr);
  // EXPECT_NE records the failure without stopping, so this return is what keeps a null entry from
  // being called.
  if (e == nullptr) return d;
  const int64_t stored = StoredBytes(format, frame.width);
  const int32_t stride = a.rowBytes == 0 ? static_cast<int32_t>(stored) : a.rowBytes;
  // Distance between rows in memory; the sign of the stride says only which way the rows run.
  const size_t abs = static_cast<size_t>(stride < 0 ? -stride : stride);
  std::vector<uint8_t> image(abs * frame.height, kGuard);
  // The row buffer size follows the groups the routine keeps, not the coding: an alpha coding
  // decoded into a layout without alpha gets the size of the plain coding.
  const uint32_t keep = c.bits == 10           ? ycc422_10::RowBufferSize(KeepsAlpha(format, c), frame.width)
                        : KeepsAlpha(format, c) ? YCbCrA8bv4224pRowBufferSize(frame.width)
                                                : YCbCr8bv422pRowBufferSize(frame.width);
  // The offset is added to the size so that the routine still has its full buffer after the
  // pointer is shifted.
  std::vector<uint8_t> rowBuffer(keep + a.rowBufferOffset);
  // image.data() is passed for both signs of stride. With a negative stride it is still the lowest
  // address, not the address of the top row. The const_cast is needed because encoders write
  // through the same coded pointer; a decoder reads from it.
  const RoutineCall call{frame.width, frame.height, stride, image.data(), a.matrix, &d.word, &d.bit,
                         const_cast<uint8_t*>(frame.coded.data()),
                         c.progressive ? rowBuffer.data() + a.rowBufferOffset : nullptr, a.alphaFill};
  d.status = e->call(call);
  for (int i = 0; i < frame.height; ++i) {
    // Undoes the bottom-up order so that rows[i] is coding row i. With 5 rows and a negative
    // stride, row 0 is found at 4 * abs and row 4 at offset 0.
    const size_t at = (stride > 0 ? static_cast<size_t>(i) : static_cast<size_t>(frame.height - 1 - i)) * abs;
    d.rows.emplace_back(image.begin() + static_cast<ptrdiff_t>(at),
                        image.begin() + static_cast<ptrdiff_t>(at + static_cast<size_t>(stored)));
    // Checks the bytes between the stored row and the next one; with rowBytes 0 there are none and
    // the flag stays true.
    for (size_t j = at + static_cast<size_t>(stored); j < at + abs; ++j) d.guardsIntact &= image[j] == kGuard;
  }
  return d;
}

// ---------------------------------------------------------------------------
// Reference: the conversion and layout tables, transcribed directly, at each
// precision: the values of a pixel's fields, then the layout's packing.

struct Weights {
  // kr + kb + kg is the scale, 219 or 876, and dr and db are the scale less kr and kb. For BT.601
  // at 8 bits: 65 + 24 + 130 = 219, 219 - 65 = 154 and 219 - 24 = 195. RefRgb relies on this sum
  // when it solves for green.
  int kr, kb, kg, dr, db;
};
// Luma weights and chroma divisors on the 219 (8-bit) or 876 (10-bit) scale.
Weights WeightsOf(int matrix, int bits = 8) {
  if (bits == 10) {
    if (matrix == 1) return {186, 63, 627, 690, 813};
    if (matrix == 2) return {185, 76, 615, 691, 800};
    // BT.601 is the fallback, so 0, 3, -1 and 7 all arrive here; WorkedRgbValues tests this for
    // the 8-bit weights.
    return {261, 99, 516, 615, 777};
  }
  if (matrix == 1) return {46, 15, 158, 173, 204};
  if (matrix == 2) return {46, 19, 154, 173, 200};
  return {65, 24, 130, 154, 195};
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
// Integer division truncates toward zero, so the half is added with the sign of n: HalfAway(56,
// 112) is 1 and HalfAway(-56, 112) is -1. The divisor d must be positive.
int HalfAway(int n, int d) { return n >= 0 ? (n + d / 2) / d : (n - d / 2) / d; }

// R'G'B' classes: full range at 8 or 9 bits (8-bit codes) or 8, 10, 12 bits
// (10-bit codes); video range at 8 or 10 bits.
enum class Cls { kFull8, kFull9, kFull10, kFull12, kVideo8, kVideo10 };

struct Rgb3 {
  int r, g, b;
};
// Red and blue come from luma and chroma first; green is then solved from the luma equation using
// the rounded, still unclamped red and blue. Clamping earlier would change green. It takes 8-bit
// codes.
Rgb3 RefRgb(Cls cls, int y, int cb, int cr, int matrix) {
  const Weights k = WeightsOf(matrix);
  const int yd = y - 16;
  // Red above black, scaled by 112 so that the arithmetic stays in integers. For Y 100, Cr 200
  // under BT.601: 72 * 154 + 112 * 84 = 20496.
  const int xr = (cr - 128) * k.dr + 112 * yd;
  const int xb = (cb - 128) * k.db + 112 * yd;
  switch (cls) {
    case Cls::kFull8: {
      // 85 / 8176 is 255 / (112 * 219) reduced by 3. For xr 20496: (1742160 + 4088) / 8176 = 213.
      // The half is added whatever the sign, so negative values truncate toward zero.
      const int r = (85 * xr + 4088) / 8176, b = (85 * xb + 4088) / 8176;
      // The weights sum to 219, so 255 * yd = kr * r + kg * g + kb * b. With yd 84, r 213 and b 21
      // under BT.601: (21420 - 13845 - 504 + 65) / 130 = 54.
      const int g = (255 * yd - k.kr * r - k.kb * b + k.kg / 2) / k.kg;
      return {Clamp(r, 0, 255), Clamp(g, 0, 255), Clamp(b, 0, 255)};
    }
    case Cls::kFull9: {
      // 7 / 336 is 511 / (112 * 219) reduced: both come to 1 / 48.
      const int r = (7 * xr + 168) / 336, b = (7 * xb + 168) / 336;
      const int g = (511 * yd - k.kr * r - k.kb * b + k.kg / 2) / k.kg;
      return {Clamp(r, 0, 511), Clamp(g, 0, 511), Clamp(b, 0, 511)};
    }
    case Cls::kVideo8: {
      const int r = HalfAway(xr, 112), b = HalfAway(xb, 112);
      const int g = HalfAway(219 * yd - k.kr * r - k.kb * b, k.kg);
      // Black is added after rounding, and the clamp to 1..254 keeps out the codes 0 and 255.
      return {Clamp(r + 16, 1, 254), Clamp(g + 16, 1, 254), Clamp(b + 16, 1, 254)};
    }
    case Cls::kVideo10: {
      // Unlike kVideo8, the half is added whatever the sign. For xr -28 this gives (-112 + 56) /
      // 112 = 0, where rounding halves away from zero would give -1.
      const int r = (4 * xr + 56) / 112, b = (4 * xb + 56) / 112;
      const int g = (876 * yd - k.kr * r - k.kb * b + k.kg / 2) / k.kg;
      return {Clamp(r + 64, 4, 1019), Clamp(g + 64, 4, 1019), Clamp(b + 64, 4, 1019)};
    }
    default:
      break;
  }
  // kFull10 and kFull12 exist for 10-bit codes, so meeting one here means RgbClassOf was asked
  // with the wrong bits.
  ADD_FAILURE() << "no 8-bit R'G'B' class " << static_cast<int>(cls);
  return {};
}

// The same from 10-bit codes on the 876 scale: y = Y - 64, r = Cr - 512,
// b = Cb - 512; full range at P bits with a = M / 3, R and B by 130816
// (65408 added whatever the sign), G from the unclamped R and B, then the
// clamps; video range by 448 (10 bits) or 1792 ("VRGB"), halves away from
// zero, then black and the clamps.
Rgb3 RefRgb10(Cls cls, int y, int cb, int cr, int matrix) {
  const Weights k = WeightsOf(matrix, 10);
  const int yd = y - 64;
  // Same form as the 8-bit sum with 448 = 4 * 112. At 876 steps of luma above black, with neutral
  // chroma, xr is 448 * 876.
  const int xr = (cr - 512) * k.dr + 448 * yd;
  const int xb = (cb - 512) * k.db + 448 * yd;
  if (cls == Cls::kVideo8 || cls == Cls::kVideo10) {
    const bool ten = cls == Cls::kVideo10;
    // Dividing by 448 leaves the value on the 876 scale; 1792 is 4 * 448 and brings it down to the
    // 219 scale of 8-bit video range.
    const int r = HalfAway(xr, ten ? 448 : 1792), b = HalfAway(xb, ten ? 448 : 1792);
    const int g = HalfAway((ten ? 876 : 219) * yd - k.kr * r - k.kb * b, k.kg);
    const int black = ten ? 64 : 16, lo = ten ? 4 : 1, hi = ten ? 1019 : 254;
    return {Clamp(r + black, lo, hi), Clamp(g + black, lo, hi), Clamp(b + black, lo, hi)};
  }
  const int p = cls == Cls::kFull8 ? 8 : cls == Cls::kFull10 ? 10 : 12;
  // 130816 is 448 * 876 / 3, so multiplying by a third of M scales to the full range. The division
  // is exact for the three values used: 255 / 3 = 85, 1023 / 3 = 341 and 4095 / 3 = 1365.
  const int m = (1 << p) - 1, a = m / 3;
  const int r = (xr * a + 65408) / 130816, b = (xb * a + 65408) / 130816;
  const int g = (m * yd - k.kr * r - k.kb * b + (k.kg >> 1)) / k.kg;
  return {Clamp(r, 0, m), Clamp(g, 0, m), Clamp(b, 0, m)};
}

// These helpers build and read values byte by byte, so the expected rows depend neither on the
// machine's byte order nor on alignment.
void PutLE16(uint8_t* p, uint32_t v) { p[0] = v & 0xFF, p[1] = (v >> 8) & 0xFF; }
void PutBE16(uint8_t* p, uint32_t v) { p[0] = (v >> 8) & 0xFF, p[1] = v & 0xFF; }
void PutLE32(uint8_t* p, uint32_t v) { PutLE16(p, v & 0xFFFF), PutLE16(p + 2, v >> 16); }
void PutBE32(uint8_t* p, uint32_t v) { PutBE16(p, v >> 16), PutBE16(p + 2, v & 0xFFFF); }
uint32_t LE16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t BE16(const uint8_t* p) { return (p[0] << 8) | p[1]; }
uint32_t LE32(const uint8_t* p) { return LE16(p) | (LE16(p + 2) << 16); }
uint32_t BE32(const uint8_t* p) { return (BE16(p) << 16) | BE16(p + 2); }
// Floats are compared by their bits, so a result must be exact; a nearby value fails.
uint32_t FloatBits(float f) { return std::bit_cast<uint32_t>(f); }

// Video-scale alpha A to 0..m.
int FullAlpha(int a, int m) { return Clamp(((a - 16) * m + 109) / 219, 0, m); }
// The same from 10-bit codes: ((A - 64) M + 438) / 876, clamped.
int FullAlpha10(int a, int m) { return Clamp(((a - 64) * m + 438) / 876, 0, m); }

// One pixel's inputs: luma, alpha, and its two chroma sources (the same pair
// twice for an even pixel or the last pair's odd pixel).
struct PixelIn {
  // Both values are raw codes at the coding's precision, with the video-range offset still in
  // them.
  int y, a;
  int cb0, cb1, cr0, cr1;
  // True when the pixel takes its own pair's chroma alone. RefRow then fills both sources from the
  // same pair, and the means skip their averaging.
  bool own;
};
// Despite the name it also serves 10-bit codes. The mean rounds up: 0 and 255 give 128.
int Mean8(int a, int b, bool own) { return own ? a : (a + b + 1) >> 1; }
// Scales the mean to a field of the given width without rounding, keeping the half. For codes 0
// and 255 in 10 bits it gives 255 << 1 = 510; a pixel's own 255 gives 255 << 2 = 1020. It needs
// bits of at least 9 and takes 8-bit codes.
int Wide(int a, int b, bool own, int bits) { return own ? a << (bits - 8) : (a + b) << (bits - 9); }

// A pixel's field values as its layout stores them: R'G'B' each at the top
// of its field (rgb16: in a 16-bit field, rgb10: in a 10-bit one, else the
// byte), alpha as its field holds it, Y'CbCr the field values (floats as
// their bits).
struct FieldValues {
  // Fields that a layout does not have stay 0 or are simply not read by Pack.
  uint32_t r = 0, g = 0, b = 0, a = 0, y = 0, cb = 0, cr = 0;
};

// The R'G'B' class of a layout and the shift that puts its values at the top
// of its fields, by the coding's bits.
struct RgbClass {
  Cls cls;
  int shift;
};
RgbClass RgbClassOf(PixelFormat f, int bits) {
  const bool wide = f == Fcc("b64a") || f == Fcc("L64A") || f == Fcc("A46L");
  const bool ten = f == Fcc("F10k") || f == Fcc("F210");
  // The video-range layouts are settled first because their class does not depend on the coding's
  // bits.
  if (f == Fcc("S10k") || f == Fcc("S210")) return {Cls::kVideo10, 0};
  if (f == Fcc("VRGB")) return {Cls::kVideo8, 0};
  // 8-bit codes give nine significant bits in the wider fields: white is 511 << 7 = 0xFF80 in 16
  // bits and 511 << 1 = 1022 in 10.
  if (bits == 8) return wide ? RgbClass{Cls::kFull9, 7} : ten ? RgbClass{Cls::kFull9, 1} : RgbClass{Cls::kFull8, 0};
  // 10-bit codes give twelve significant bits in 16-bit fields, so white is 4095 << 4 = 0xFFF0,
  // and fill a 10-bit field exactly.
  return wide ? RgbClass{Cls::kFull12, 4} : ten ? RgbClass{Cls::kFull10, 0} : RgbClass{Cls::kFull8, 0};
}

// The field values of a pixel from codes of `bits` bits (8 or 10). The odd
// pixel's chroma is the rounded mean at the codes' precision; 8-bit codes
// go into the wider fields of "v410" and "V416" as the unrounded sum,
// 10-bit codes into 8-bit fields as (C[k] + C[k + 1] + 1) >> 3.
FieldValues Values(PixelFormat f, const PixelIn& in, bool codedAlpha, bool opaque, int matrix, int bits) {
  FieldValues v;
  const int cb = Mean8(in.cb0, in.cb1, in.own), cr = Mean8(in.cr0, in.cr1, in.own);
  // Black is 16 or 64, and top is the largest code, 255 or 1023.
  const int black = 16 << (bits - 8), top = (1 << bits) - 1;
  // Luma counted from black, with codes below black floored at 0. There is no upper limit: an
  // 8-bit 255 gives 239.
  const int zero = in.y > black ? in.y - black : 0;
  const PixelFormatInfo& info = Info(f);
  if (info.model == ColourModel::kRGB) {
    const RgbClass c = RgbClassOf(f, bits);
    const Rgb3 x = bits == 10 ? RefRgb10(c.cls, in.y, cb, cr, matrix) : RefRgb(c.cls, in.y, cb, cr, matrix);
    v.r = uint32_t(x.r) << c.shift, v.g = uint32_t(x.g) << c.shift, v.b = uint32_t(x.b) << c.shift;
  }
  // Expands video-scale alpha to 0..m. With 8-bit codes, 126 into 255 gives (110 * 255 + 109) /
  // 219 = 128, and codes below 16 or above 235 clamp to the ends.
  const auto full = [&](int m) { return bits == 10 ? FullAlpha10(in.a, m) : FullAlpha(in.a, m); };
  // The 16-bit alpha field has no more precision than the colour fields beside it, so opaque is
  // 0xFF80 for 8-bit codings and 0xFFF0 for 10-bit ones.
  const int p16 = bits == 10 ? 12 : 9;  // the 16-bit alpha's precision
  switch (info.alpha) {
    case AlphaKind::kFull8: v.a = codedAlpha ? full(255) : opaque ? 255 : 0; break;
    case AlphaKind::kFull16:
      v.a = codedAlpha ? full((1 << p16) - 1) << (16 - p16) : opaque ? ((1u << p16) - 1) << (16 - p16) : 0;
      break;
    // Video-scale alpha is passed through without clamping, so a coded 0 or 255 survives. Only the
    // constant fill uses 16 and 235.
    case AlphaKind::kVideo8: v.a = codedAlpha ? in.a >> (bits - 8) : opaque ? 235 : 16; break;
    case AlphaKind::kVideo16: v.a = codedAlpha ? in.a << (16 - bits) : opaque ? 0xEB00 : 0x1000; break;
    case AlphaKind::kFloat:
      // Alpha is rounded to an integer at the coding's precision before the division. An 8-bit 126
      // gives 128 / 255 and not 110 / 219.
      v.a = FloatBits(codedAlpha ? static_cast<float>(full(top)) / static_cast<float>(top) : opaque ? 1.0f : 0.0f);
      break;
    case AlphaKind::kNone: break;
  }
  if (f == Fcc("r4fl")) {
    const float t = static_cast<float>(top);
    // The divisor is the largest code and not the luma range, so 8-bit white comes out as 219 /
    // 255.
    v.y = FloatBits(static_cast<float>(zero) / t);
    v.cb = FloatBits(static_cast<float>(cb) / t), v.cr = FloatBits(static_cast<float>(cr) / t);
  } else if (f == Fcc("v410") || f == Fcc("V416")) {
    const int w = f == Fcc("v410") ? 10 : 16;
    v.y = uint32_t(in.y) << (w - bits);
    if (bits == 8) {
      v.cb = Wide(in.cb0, in.cb1, in.own, w), v.cr = Wide(in.cr0, in.cr1, in.own, w);
    } else {
      // Here the mean was already rounded at 10 bits, so V416 receives it with six zero bits below
      // and v410 receives it as it is.
      v.cb = cb << (w - 10), v.cr = cr << (w - 10);
    }
  } else if (bits == 8) {
    v.y = f == Fcc("r408") ? zero : in.y, v.cb = cb, v.cr = cr;
  } else {
    const auto field8 = [&](int c0, int c1) { return in.own ? c0 >> 2 : (c0 + c1 + 1) >> 3; };
    // Codes are cut to 8 bits by truncation: 943 gives 235, just as 940 does. For "r408" black is
    // subtracted before the cut.
    v.y = (f == Fcc("r408") ? zero : in.y) >> 2, v.cb = field8(in.cb0, in.cb1), v.cr = field8(in.cr0, in.cr1);
  }
  return v;
}

// The bytes of one pixel of a per-pixel layout from its field values.
void Pack(PixelFormat f, uint8_t* p, const FieldValues& v) {
  // Keeps the low byte, so a value must already fit its field when it gets here.
  const auto u8 = [](uint32_t x) { return static_cast<uint8_t>(x); };
  switch (f) {
    case 32: case Fcc("VRGB"): p[0] = u8(v.a), p[1] = u8(v.r), p[2] = u8(v.g), p[3] = u8(v.b); return;
    case Fcc("ABGR"): p[0] = u8(v.a), p[1] = u8(v.b), p[2] = u8(v.g), p[3] = u8(v.r); return;
    case Fcc("RGBA"): p[0] = u8(v.r), p[1] = u8(v.g), p[2] = u8(v.b), p[3] = u8(v.a); return;
    case Fcc("BGRA"): p[0] = u8(v.b), p[1] = u8(v.g), p[2] = u8(v.r), p[3] = u8(v.a); return;
    case 24: p[0] = u8(v.r), p[1] = u8(v.g), p[2] = u8(v.b); return;
    case Fcc("24BG"): p[0] = u8(v.b), p[1] = u8(v.g), p[2] = u8(v.r); return;
    case Fcc("b64a"): PutBE16(p, v.a), PutBE16(p + 2, v.r), PutBE16(p + 4, v.g), PutBE16(p + 6, v.b); return;
    case Fcc("L64A"): PutLE16(p, v.a), PutLE16(p + 2, v.r), PutLE16(p + 4, v.g), PutLE16(p + 6, v.b); return;
    case Fcc("A46L"): PutLE16(p, v.b), PutLE16(p + 2, v.g), PutLE16(p + 4, v.r), PutLE16(p + 6, v.a); return;
    // Three 10-bit fields sit at the top of a big-endian word, leaving the low two bits zero;
    // ReadRgb checks those bits.
    case Fcc("F10k"): case Fcc("S10k"): PutBE32(p, (v.r << 22) | (v.g << 12) | (v.b << 2)); return;
    // The same fields two bits lower, so here it is the top two bits that are zero.
    case Fcc("F210"): case Fcc("S210"): PutBE32(p, (v.r << 20) | (v.g << 10) | v.b); return;
    case Fcc("v408"): p[0] = u8(v.cb), p[1] = u8(v.y), p[2] = u8(v.cr), p[3] = u8(v.a); return;
    case Fcc("VUYA"): p[0] = u8(v.cr), p[1] = u8(v.cb), p[2] = u8(v.y), p[3] = u8(v.a); return;
    case Fcc("r408"): p[0] = u8(v.a), p[1] = u8(v.y), p[2] = u8(v.cb), p[3] = u8(v.cr); return;
    case Fcc("v410"): PutLE32(p, (v.cb << 2) | (v.y << 12) | (v.cr << 22)); return;
    case Fcc("V416"): PutLE16(p, v.cr), PutLE16(p + 2, v.cb), PutLE16(p + 4, v.y), PutLE16(p + 6, v.a); return;
    case Fcc("r4fl"): PutLE32(p, v.a), PutLE32(p + 4, v.y), PutLE32(p + 8, v.cb), PutLE32(p + 12, v.cr); return;
    // The pair-based layouts v216, Y216 and v210 end up here if they are passed by mistake; RefRow
    // packs them itself.
    default:
      ADD_FAILURE() << "no reference pixel for " << f;
  }
}

// The bytes of one pixel of a per-pixel layout.
void RefPixel(PixelFormat f, uint8_t* p, const PixelIn& in, bool codedAlpha, int alphaFill, int matrix, int bits = 8) {
  // Only the low byte of the fill counts, so 0x100 means transparent and 0x101 opaque.
  const bool opaque = (alphaFill & 0xFF) != 0;
  Pack(f, p, Values(f, in, codedAlpha, opaque, matrix, bits));
}

// The stored row the decoder must write for one row of pairs.
std::vector<uint8_t> RefRow(PixelFormat f, const CodingCase& c, const std::vector<Px>& row, int width, int matrix,
                            int alphaFill) {
  // The pair-based layouts are handled first, because they store whole pairs; the remaining ones
  // go pixel by pixel and drop the extra pixel of an odd width.
  const int pairs = PairsOfWidth(width);
  std::vector<uint8_t> out;
  if (f == Fcc("v216") || f == Fcc("Y216")) {
    // The code at the top of 16 bits, or of 14 for "Y216".
    const int s = (f == Fcc("v216") ? 16 : 14) - c.bits;
    // Whole pairs are stored, so width 1 takes 8 bytes and still carries Y1.
    out.resize(8 * static_cast<size_t>(pairs));
    for (int k = 0; k < pairs; ++k) {
      const Px& p = row[k];
      PutLE16(&out[8 * k], p.cb << s), PutLE16(&out[8 * k + 2], p.y0 << s);
      PutLE16(&out[8 * k + 4], p.cr << s), PutLE16(&out[8 * k + 6], p.y1 << s);
    }
    return out;
  }
  if (f == Fcc("v210")) {
    std::vector<uint32_t> samples;
    for (const Px& p : row) samples.insert(samples.end(), {uint32_t(p.cb), uint32_t(p.y0), uint32_t(p.cr), uint32_t(p.y1)});
    // Three samples to a word, with the count rounded up and no padding to a larger block. Width 7
    // has 4 pairs, 16 samples, 6 words and so 24 bytes.
    const size_t words = (samples.size() + 2) / 3;
    out.resize(4 * words);
    for (size_t w = 0; w < words; ++w) {
      uint32_t v = 0;
      // The first sample takes the lowest ten bits. 8-bit codes are shifted up by 2 to fill the
      // field, and slots past the last sample stay zero.
      for (size_t i = 0; i < 3 && 3 * w + i < samples.size(); ++i) v |= (samples[3 * w + i] << (10 - c.bits)) << (10 * i);
      PutLE32(&out[4 * w], v);
    }
    return out;
  }
  const int bytes = Info(f).unitBytes;
  out.resize(static_cast<size_t>(bytes) * width);
  const bool coded = KeepsAlpha(f, c);
  for (int x = 0; x < width; ++x) {
    const int k = x / 2;
    const Px& p = row[k];
    const bool odd = x & 1;
    // An odd pixel averages with the next pair, except in the last pair, which has no neighbour.
    // At width 3, pixel 1 uses pairs 0 and 1, while pixel 2 is even and uses pair 1 alone.
    const bool own = !odd || k + 1 == pairs;
    const Px& q = own ? p : row[k + 1];
    const PixelIn in{odd ? p.y1 : p.y0, odd ? p.a1 : p.a0, p.cb, q.cb, p.cr, q.cr, own};
    RefPixel(f, &out[static_cast<size_t>(bytes) * x], in, coded, alphaFill, matrix, c.bits);
  }
  return out;
}

// The 23 layouts of these routines.
const PixelFormat kFormats[] = {
    Fcc("b64a"), Fcc("L64A"), Fcc("A46L"), Fcc("F10k"), Fcc("S10k"), Fcc("F210"), Fcc("S210"), 32,
    Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA"), 24,          Fcc("24BG"), Fcc("VRGB"), Fcc("r4fl"), Fcc("V416"),
    Fcc("v410"), Fcc("v408"), Fcc("VUYA"), Fcc("r408"), Fcc("v216"), Fcc("Y216"), Fcc("v210"),
};

std::string Name(PixelFormat f) {
  // Small codes such as 24 and 32 are numbers and not four characters, so they are printed in
  // decimal.
  if (f < 256) return std::to_string(f);
  return std::string{char(f >> 24), char(f >> 16), char(f >> 8), char(f)};
}

// ---------------------------------------------------------------------------
// Every routine against the reference.

TEST(Ycc422Decoders, EveryRoutineIsInTheTableWithItsArgumentList) {
  int found = 0;
  for (const CodingCase& c : kCodings)
    for (PixelFormat f : kFormats) {
      const RoutineEntry* e = FindDecoder(f, c.code);
      ASSERT_NE(e, nullptr) << c.name << " " << Name(f);
      ++found;
      const bool rgb = Info(f).model == ColourModel::kRGB;
      // A routine takes an alpha fill only when the layout has alpha and the coding supplies none.
      const bool fill = !c.alpha && HasAlpha(Info(f));
      // Indexed by progressive, then R'G'B' (which adds the matrix), then alpha fill. A
      // progressive R'G'B' routine with fill is therefore kDecPMF.
      const Signature expected[2][2][2] = {
          {{Signature::kDec, Signature::kDecF}, {Signature::kDecM, Signature::kDecMF}},
          {{Signature::kDecP, Signature::kDecPF}, {Signature::kDecPM, Signature::kDecPMF}}};
      EXPECT_EQ(e->signature, expected[c.progressive][rgb][fill]) << e->name;
      const std::string family = c.bits == 10 ? (c.alpha ? "VorelYCbCrA10bv4224" : "VorelYCbCr10bv422")
                                              : (c.alpha ? "VorelYCbCrA8bv4224" : "VorelYCbCr8bv422");
      const std::string prefix =
          family + (c.progressive ? "p" : "i") + "To" + RoutineToken(Info(f), c.alpha) + "Decode";
      EXPECT_EQ(std::string(e->name), prefix);
    }
  // 23 layouts times 4 codings is 92 for each precision.
  EXPECT_EQ(found, 2 * 92);
}

TEST(Ycc422Decoders, EveryRoutineWritesTheReferenceRowsAndNothingElse) {
  std::mt19937 rng(4221);
  const int widths[] = {1, 2, 3, 7, 10, 12, 33, 515, 1100};
  int n = 0;
  for (const CodingCase& c : kCodings) {
    for (int width : widths) {
      // At least 3 rows, so that every frame holds both smooth and noisy rows.
      const int height = width > 100 ? 3 : 5;
      const Samples s = RandomSamples(rng, width, height, c.bits);
      const Frame frame = Encode(c, width, s);
      for (PixelFormat f : kFormats) {
        const int32_t stored = static_cast<int32_t>(StoredBytes(f, width));
        // Three shapes of call: an exact stride with opaque fill, 8 padding bytes with a fill
        // whose low byte is 0, and a bottom-up image. The last two also shift the row buffer, by 1
        // and 3 bytes.
        const DecodeArgs argsList[] = {{0, n % 3, 1, 0}, {stored + 8, 1, 0x100, 1}, {-(stored + 8), 2, 0, 3}};
        for (const DecodeArgs& a : argsList) {
          ++n;
          const Decoded d = DecodeInto(f, c, frame, a);
          SCOPED_TRACE(std::string(c.name) + " into " + Name(f) + " width " + std::to_string(width) +
                       " rowBytes " + std::to_string(a.rowBytes));
          ASSERT_EQ(d.status, 0);
          // A decoder that wrote correct rows but read too few or too many bits would be caught
          // here.
          EXPECT_EQ(d.word, frame.endWord);
          EXPECT_EQ(d.bit, frame.endBit);
          EXPECT_TRUE(d.guardsIntact);
          for (int y = 0; y < height; ++y)
            ASSERT_EQ(d.rows[y], RefRow(f, c, s[y], width, a.matrix, a.alphaFill)) << "row " << y;
        }
      }
    }
  }
}

// Frames of at least sse::RowStores::kStreamBytes take, in the writers
// that stream, the stores that bypass the caches on rows that start on 16
// bytes (here every other row, |rowBytes| an odd multiple of 8), plain
// stores elsewhere: the same rows, streamed or not (R'G'B' never is).
TEST(Ycc422Decoders, FramesPastTheStreamingSizeWriteTheReferenceRows) {
  std::mt19937 rng(4096);
  const int width = 515;
  size_t n = 0;
  for (const CodingCase* c : {&kBYRy, &kC82p, &k10i, &kCA2p}) {
    for (PixelFormat f : {pf::k32, pf::kb64a, pf::kF10k, pf::kr4fl, pf::kv408, pf::kV416, pf::kv410}) {
      ++n;
      const int64_t stored = StoredBytes(f, width);
      // Rounding up to 16 and adding 8 makes the stride an odd multiple of 8. For a 2060-byte row
      // it is 2064 + 8 = 2072, so neighbouring rows differ by 8 in their alignment to 16.
      const int32_t stride = static_cast<int32_t>(((stored + 15) / 16) * 16 + 8);
      // The division rounds down, so the two extra rows carry the image past kStreamBytes by at
      // least one stride.
      const int height = static_cast<int>(sse::RowStores::kStreamBytes / stride) + 2;
      const Samples s = RandomSamples(rng, width, height, c->bits);
      const Frame frame = Encode(*c, width, s);
      for (int32_t rowBytes : {stride, -stride}) {
        if (!vorel::test::Takes(rowBytes < 0 ? 1 : 0, 2, n)) continue;  // reduced: one stride sign, turning
        const Decoded d = DecodeInto(f, *c, frame, {rowBytes, 1, 0x100, 0});
        SCOPED_TRACE(std::string(c->name) + " into " + Name(f) + " rowBytes " + std::to_string(rowBytes));
        ASSERT_EQ(d.status, 0);
        EXPECT_TRUE(d.guardsIntact);
        for (int y = 0; y < height; ++y) ASSERT_EQ(d.rows[y], RefRow(f, *c, s[y], width, 1, 0x100)) << "row " << y;
      }
    }
  }
}

TEST(Ycc422Decoders, InterlacedAndProgressiveTwinsWriteTheSameBytes) {
  std::mt19937 rng(99);
  for (int bits : {8, 10})
  for (bool alpha : {false, true}) {
    const CodingCase& ci = bits == 10 ? (alpha ? kCA2i : k10i) : alpha ? kC82i : kBYRy;
    const CodingCase& cp = bits == 10 ? (alpha ? kCA2p : k10p) : alpha ? kC82p : kBYRY;
    for (int width : {1, 2, 5, 16, 41}) {
      const Samples s = RandomSamples(rng, width, 6, bits);
      // Each twin codes the same samples into its own frame, and each frame is decoded by its own
      // routine.
      const Frame fi = Encode(ci, width, s), fp = Encode(cp, width, s);
      for (PixelFormat f : kFormats)
        for (int matrix : {0, 1, 2})
          for (int fill : {1, 256}) {
            // Bottom-up with 4 padding bytes. The cast comes before the negation, so the sign
            // applies to the padded size.
            const int32_t stride = -static_cast<int32_t>(StoredBytes(f, width) + 4);
            const Decoded di = DecodeInto(f, ci, fi, {stride, matrix, fill, 0});
            const Decoded dp = DecodeInto(f, cp, fp, {stride, matrix, fill, 2});
            ASSERT_EQ(di.status, 0);
            ASSERT_EQ(dp.status, 0);
            ASSERT_EQ(di.rows, dp.rows) << ci.name << " " << Name(f) << " width " << width;
          }
    }
  }
}

// The alpha codings' routines into the layouts without alpha write the
// bytes of the no-alpha coding's routines for the same Y'CbCr samples,
// whatever the alpha codes (random here, raw and coded rows).
TEST(Ycc422Decoders, LayoutsWithoutAlphaIgnoreTheCodedAlpha) {
  std::mt19937 rng(404);
  for (int bits : {8, 10})
    for (bool progressive : {false, true}) {
      const CodingCase& ca = bits == 10 ? (progressive ? kCA2p : kCA2i) : progressive ? kC82p : kC82i;
      const CodingCase& cp = bits == 10 ? (progressive ? k10p : k10i) : progressive ? kBYRY : kBYRy;
      for (int width : {1, 2, 5, 16, 41}) {
        const Samples s = RandomSamples(rng, width, 6, bits);
        // One set of samples feeds both codings; the plain one simply leaves out a0 and a1.
        const Frame fa = Encode(ca, width, s), fp = Encode(cp, width, s);
        for (PixelFormat f : kFormats) {
          if (HasAlpha(Info(f))) continue;
          for (int matrix : {0, 1, 2}) {
            const Decoded da = DecodeInto(f, ca, fa, {0, matrix, 1, 0});
            const Decoded dp = DecodeInto(f, cp, fp, {0, matrix, 1, 0});
            ASSERT_EQ(da.status, 0);
            ASSERT_EQ(dp.status, 0);
            // The alpha bits are not written to the image but must still be consumed, so the
            // cursor has to end where the encoder's did.
            EXPECT_EQ(da.word, fa.endWord);
            EXPECT_EQ(da.bit, fa.endBit);
            ASSERT_EQ(da.rows, dp.rows) << ca.name << " " << Name(f) << " width " << width;
          }
        }
      }
    }
}

// ---------------------------------------------------------------------------
// Worked values.

// One row of pairs decoded from `coding` into `format`; the row's stored bytes.
std::vector<uint8_t> DecodeRow(PixelFormat f, const CodingCase& c, const std::vector<Px>& pairs, int width,
                               int matrix = 0, int alphaFill = 1) {
  // The vector must hold exactly the pairs of the given width, as Encode reads that many and a
  // v210 row is compared whole.
  const Frame frame = Encode(c, width, Samples{pairs});
  const Decoded d = DecodeInto(f, c, frame, {0, matrix, alphaFill, 0});
  EXPECT_EQ(d.status, 0);
  // Falls back to an empty row when no routine was found; callers that index the result depend on
  // the routine being in the table.
  return d.rows.empty() ? std::vector<uint8_t>{} : d.rows[0];
}

// Alpha, red, green, blue fields of R'G'B' pixel x, as stored (no shift undone).
struct Argb {
  uint32_t a, r, g, b;
};
// The inverse of Pack for the R'G'B' layouts. Layouts without alpha report 0, and the word layouts
// also check that their unused bits are zero.
Argb ReadRgb(PixelFormat f, const std::vector<uint8_t>& row, int x) {
  const uint8_t* p = row.data() + static_cast<size_t>(Info(f).unitBytes) * x;
  switch (f) {
    case 32: case Fcc("VRGB"): return {p[0], p[1], p[2], p[3]};
    case Fcc("ABGR"): return {p[0], p[3], p[2], p[1]};
    case Fcc("RGBA"): return {p[3], p[0], p[1], p[2]};
    case Fcc("BGRA"): return {p[3], p[2], p[1], p[0]};
    case 24: return {0, p[0], p[1], p[2]};
    case Fcc("24BG"): return {0, p[2], p[1], p[0]};
    case Fcc("b64a"): return {BE16(p), BE16(p + 2), BE16(p + 4), BE16(p + 6)};
    case Fcc("L64A"): return {LE16(p), LE16(p + 2), LE16(p + 4), LE16(p + 6)};
    case Fcc("A46L"): return {LE16(p + 6), LE16(p + 4), LE16(p + 2), LE16(p)};
    case Fcc("F10k"): case Fcc("S10k"): {
      const uint32_t w = BE32(p);
      EXPECT_EQ(w & 3u, 0u);
      return {0, w >> 22, (w >> 12) & 0x3FF, (w >> 2) & 0x3FF};
    }
    case Fcc("F210"): case Fcc("S210"): {
      const uint32_t w = BE32(p);
      EXPECT_EQ(w >> 30, 0u);
      return {0, (w >> 20) & 0x3FF, (w >> 10) & 0x3FF, w & 0x3FF};
    }
  }
  ADD_FAILURE() << "not an R'G'B' layout";
  return {};
}

TEST(Ycc422Decoders, WorkedRgbValues) {
  struct Case {
    const char* what;
    PixelFormat format;
    Px pair;
    int width, matrix, x;
    uint32_t r, g, b;
  };
  // Under BT.601 pixel 1 has luma 150, which makes red 271 before the clamp. Green is then (34170
  // - 17615 - 1896 + 65) / 130 = 113; with red clamped to 255 first it would be 121.
  const Px worked{100, 90, 150, 200, 0, 0};
  const Px black{16, 128, 16, 128, 0, 0};
  const Px white{235, 128, 235, 128, 0, 0};
  // The low-luma rows separate the rounding rules. For {0, 1, 0, 128}, red is -18 and blue -275,
  // so green is (-4080 + 1170 + 6600 + 65) / 130 = 28; rounding both down to -19 and -276 would
  // give 29.
  const Case cases[] = {
      {"BT.601 pixel 0", 32, worked, 2, 0, 0, 213, 54, 21},
      {"BT.601 pixel 1: G from the unclamped red 271", 32, worked, 2, 0, 1, 255, 113, 79},
      {"BT.709 pixel 0", 32, worked, 2, 1, 0, 227, 68, 17},
      {"SMPTE 240M pixel 0", 32, worked, 2, 2, 0, 227, 69, 19},
      {"matrix 3 is BT.601", 32, worked, 2, 3, 0, 213, 54, 21},
      {"matrix -1 is BT.601", 32, worked, 2, -1, 0, 213, 54, 21},
      {"matrix 7 is BT.601", 32, worked, 2, 7, 1, 255, 113, 79},
      {"negative red and blue truncate toward zero", 32, {0, 1, 0, 128, 0, 0}, 1, 0, 0, 0, 28, 0},
      {"VRGB rounds halves away from zero", Fcc("VRGB"), {10, 128, 10, 132, 0, 0}, 1, 0, 0, 15, 7, 10},
      {"S10k adds the half whatever the sign", Fcc("S10k"), {2, 128, 2, 138, 0, 0}, 1, 0, 0, 64, 4, 9},
      {"S210 likewise", Fcc("S210"), {2, 128, 2, 138, 0, 0}, 1, 0, 0, 64, 4, 9},
      {"black, full 8", 24, black, 2, 0, 1, 0, 0, 0},
      {"black, full 9", Fcc("b64a"), black, 2, 0, 0, 0, 0, 0},
      {"black, F10k", Fcc("F10k"), black, 2, 0, 0, 0, 0, 0},
      {"black, VRGB", Fcc("VRGB"), black, 2, 0, 0, 16, 16, 16},
      {"black, S10k", Fcc("S10k"), black, 2, 0, 0, 64, 64, 64},
      {"white, full 8", Fcc("24BG"), white, 2, 0, 0, 255, 255, 255},
      {"white, 16-bit field", Fcc("L64A"), white, 2, 0, 1, 0xFF80, 0xFF80, 0xFF80},
      {"white, top nine bits of F10k", Fcc("F10k"), white, 2, 0, 0, 1022, 1022, 1022},
      {"white, top nine bits of F210", Fcc("F210"), white, 2, 1, 0, 1022, 1022, 1022},
      {"white, VRGB", Fcc("VRGB"), white, 2, 0, 0, 235, 235, 235},
      {"white, S210", Fcc("S210"), white, 2, 2, 0, 940, 940, 940},
  };
  for (const Case& t : cases) {
    // The expected numbers must hold for all four 8-bit codings. The alpha ones carry the pair's
    // alpha of 0, which must not affect the colours.
    for (const CodingCase& c : kCodings8) {
      const std::vector<uint8_t> row = DecodeRow(t.format, c, {t.pair}, t.width, t.matrix);
      const Argb v = ReadRgb(t.format, row, t.x);
      EXPECT_EQ(v.r, t.r) << t.what << " (" << c.name << ")";
      EXPECT_EQ(v.g, t.g) << t.what << " (" << c.name << ")";
      EXPECT_EQ(v.b, t.b) << t.what << " (" << c.name << ")";
    }
  }
}

TEST(Ycc422Decoders, WorkedValuesThroughTheNamedFunctions) {
  // Pixel 0 of the worked pair under BT.709, and alphaFill 256 as zero.
  const Frame fi = Encode(kBYRy, 2, {{{100, 90, 150, 200, 0, 0}}});
  const Frame fp = Encode(kBYRY, 2, {{{100, 90, 150, 200, 0, 0}}});
  // Aligned to 16 so that the calls can return 0; UnalignedImagesDecodeCompletely shows this
  // layout returning status 16 from an odd address.
  alignas(16) uint8_t out[8];
  int32_t wp = 0;
  uint32_t bp = 0;
  ASSERT_EQ(VorelYCbCr8bv422iTo_RGBDecode(2, 1, 8, out, 1, &wp, &bp, fi.coded.data(), 256), 0);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 227, 68, 17}));
  // The cursor is both input and output, so it goes back to the start before the next decode.
  wp = 0, bp = 0;
  std::vector<uint8_t> rowBuffer(YCbCr8bv422pRowBufferSize(2));
  ASSERT_EQ(VorelYCbCr8bv422pTo_RGBDecode(2, 1, 8, out, 1, &wp, &bp, fp.coded.data(), rowBuffer.data(), 255), 0);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{255, 227, 68, 17}));
  wp = 0, bp = 0;
  ASSERT_EQ(VorelYCbCr8bv422pTo_v408Decode(2, 1, 8, out, &wp, &bp, fp.coded.data(), rowBuffer.data(), 256), 0);
  // Cb Y Cr A for each pixel. Both pixels share chroma 90 and 200 because there is no next pair,
  // and the transparent fill is 16, the bottom of the video scale.
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{90, 100, 200, 16, 90, 150, 200, 16}));
  EXPECT_EQ(wp, fp.endWord);
  EXPECT_EQ(bp, fp.endBit);
}

// Alpha field of pixel 0 in any layout with alpha, as stored.
uint32_t AlphaField(PixelFormat f, const std::vector<uint8_t>& row) {
  const uint8_t* p = row.data();
  switch (f) {
    case Fcc("v408"): case Fcc("VUYA"): return p[3];
    case Fcc("r408"): return p[0];
    case Fcc("V416"): return LE16(p + 6);
    case Fcc("r4fl"): return LE32(p);
  }
  // The R'G'B' layouts; one without alpha would read as 0 here.
  return ReadRgb(f, row, 0).a;
}

TEST(Ycc422Decoders, AlphaFillTestsItsLowByte) {
  struct Case {
    PixelFormat format;
    uint32_t opaque, transparent;
  };
  // Opaque in a 16-bit full-range field is 0xFF80, the top nine bits, because the codings tested
  // here are 8-bit.
  const Case cases[] = {
      {32, 255, 0},          {Fcc("ABGR"), 255, 0},   {Fcc("RGBA"), 255, 0},
      {Fcc("BGRA"), 255, 0}, {Fcc("VRGB"), 255, 0},   {Fcc("b64a"), 0xFF80, 0},
      {Fcc("L64A"), 0xFF80, 0}, {Fcc("A46L"), 0xFF80, 0}, {Fcc("v408"), 235, 16},
      {Fcc("VUYA"), 235, 16},   {Fcc("V416"), 0xEB00, 0x1000}, {Fcc("r408"), 255, 0},
      {Fcc("r4fl"), FloatBits(1.0f), FloatBits(0.0f)},
  };
  for (const Case& t : cases)
    for (const CodingCase& c : {kBYRy, kBYRY})
      for (int fill : {1, 255, 0x101, 0, 256, 0x7F00}) {
        // 1, 255 and 0x101 have a nonzero low byte and are opaque; 0, 256 and 0x7F00 are
        // transparent although the last two are not zero.
        const uint32_t expected = (fill & 0xFF) ? t.opaque : t.transparent;
        EXPECT_EQ(AlphaField(t.format, DecodeRow(t.format, c, {{50, 60, 70, 80, 0, 0}}, 2, 0, fill)), expected)
            << Name(t.format) << " " << c.name << " alphaFill " << fill;
      }
}

TEST(Ycc422Decoders, CodedAlphaInEachAlphaField) {
  struct Case {
    int a;
    uint32_t full8, full16, video8, video16;
  };
  // The 16-bit values are computed at nine bits and then shifted, not widened from the 8-bit
  // result: 126 gives (110 * 511 + 109) / 219 = 257, where doubling 128 would give 256.
  const Case cases[] = {
      {0, 0, 0, 0, 0},           {16, 0, 0, 16, 0x1000},          {17, 1, 2 << 7, 17, 0x1100},
      {126, 128, 257 << 7, 126, 126 << 8}, {234, 254, 509 << 7, 234, 234 << 8}, {235, 255, 511 << 7, 235, 0xEB00},
      {255, 255, 511 << 7, 255, 0xFF00},
  };
  for (const Case& t : cases)
    for (const CodingCase& c : {kC82i, kC82p}) {
      const std::vector<Px> pairs{{100, 128, 100, 128, t.a, t.a}};
      for (PixelFormat f : {PixelFormat{32}, Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA"), Fcc("VRGB"), Fcc("r408")})
        EXPECT_EQ(AlphaField(f, DecodeRow(f, c, pairs, 1)), t.full8) << Name(f) << " A " << t.a;
      for (PixelFormat f : {Fcc("b64a"), Fcc("L64A"), Fcc("A46L")})
        EXPECT_EQ(AlphaField(f, DecodeRow(f, c, pairs, 1)), t.full16) << Name(f) << " A " << t.a;
      for (PixelFormat f : {Fcc("v408"), Fcc("VUYA")})
        EXPECT_EQ(AlphaField(f, DecodeRow(f, c, pairs, 1)), t.video8) << Name(f) << " A " << t.a;
      EXPECT_EQ(AlphaField(Fcc("V416"), DecodeRow(Fcc("V416"), c, pairs, 1)), t.video16) << "A " << t.a;
      EXPECT_EQ(AlphaField(Fcc("r4fl"), DecodeRow(Fcc("r4fl"), c, pairs, 1)),
                FloatBits(static_cast<float>(t.full8) / 255.0f))
          << "A " << t.a;
    }
}

TEST(Ycc422Decoders, ZeroBasedLumaOfR408AndR4fl) {
  struct Case {
    int y, z;
  };
  // Codes up to 16 give 0, and codes above 235 keep counting past 219.
  const Case cases[] = {{0, 0}, {10, 0}, {16, 0}, {17, 1}, {235, 219}, {236, 220}, {255, 239}};
  for (const Case& t : cases)
    for (const CodingCase& c : kCodings8) {
      const std::vector<Px> pairs{{t.y, 128, t.y, 128, 200, 200}};
      EXPECT_EQ(DecodeRow(Fcc("r408"), c, pairs, 2)[1], t.z) << c.name << " Y " << t.y;
      const std::vector<uint8_t> f = DecodeRow(Fcc("r4fl"), c, pairs, 2);
      // Each pixel is 16 bytes with luma as its second float, so offsets 4 and 20 are the lumas of
      // pixels 0 and 1.
      EXPECT_EQ(LE32(&f[4]), FloatBits(static_cast<float>(t.z) / 255.0f)) << c.name << " Y " << t.y;
      EXPECT_EQ(LE32(&f[20]), FloatBits(static_cast<float>(t.z) / 255.0f)) << c.name << " Y " << t.y;
    }
}

TEST(Ycc422Decoders, OddPixelChromaInEachField) {
  // Cb 0 next to 255 (and Cr 255 next to 0); the last pair's odd pixel keeps its own.
  const std::vector<Px> pairs{{128, 0, 128, 255, 235, 235}, {128, 255, 128, 0, 235, 235}};
  struct Case {
    PixelFormat format;
    // Extracts the Cb field of pixel x; the lambdas in the table capture nothing, so they convert
    // to this plain function pointer.
    uint32_t (*cb)(const std::vector<uint8_t>&, int);
    uint32_t mean, lastOwn;
  };
  // The 8-bit fields round the mean of 0 and 255 to 128. The wider ones keep the half: 510 is 2 *
  // 255 in v410, and 255 << 7 is half of 255 << 8 in V416. In r4fl the mean is rounded first,
  // giving 128 / 255.
  const Case cases[] = {
      {Fcc("v408"), [](const std::vector<uint8_t>& r, int x) -> uint32_t { return r[4 * x]; }, 128, 255},
      {Fcc("VUYA"), [](const std::vector<uint8_t>& r, int x) -> uint32_t { return r[4 * x + 1]; }, 128, 255},
      {Fcc("r408"), [](const std::vector<uint8_t>& r, int x) -> uint32_t { return r[4 * x + 2]; }, 128, 255},
      {Fcc("v410"), [](const std::vector<uint8_t>& r, int x) -> uint32_t { return (LE32(&r[4 * x]) >> 2) & 0x3FF; },
       510, 1020},
      {Fcc("V416"), [](const std::vector<uint8_t>& r, int x) -> uint32_t { return LE16(&r[8 * x + 2]); }, 255 << 7,
       255 << 8},
      {Fcc("r4fl"), [](const std::vector<uint8_t>& r, int x) -> uint32_t { return LE32(&r[16 * x + 8]); },
       FloatBits(128.0f / 255.0f), FloatBits(1.0f)},
  };
  for (const Case& t : cases)
    for (const CodingCase& c : kCodings8) {
      const std::vector<uint8_t> row = DecodeRow(t.format, c, pairs, 4);
      EXPECT_EQ(t.cb(row, 1), t.mean) << Name(t.format) << " " << c.name;
      EXPECT_EQ(t.cb(row, 3), t.lastOwn) << Name(t.format) << " " << c.name;
    }
}

TEST(Ycc422Decoders, OddPixelChromaIsTheRounded8BitMeanInEveryRgbClass) {
  // Width 3: pixel 1 takes Cb (100 + 101 + 1) >> 1 = 101, pixel 2 pair 1's
  // chroma; pair 1's Y1 is dropped.
  const std::vector<Px> pairs{{80, 100, 90, 120, 0, 0}, {100, 101, 110, 131, 0, 0}};
  struct Case {
    PixelFormat format;
    Cls cls;
    int shift;
  };
  const Case cases[] = {{32, Cls::kFull8, 0},
                        {Fcc("b64a"), Cls::kFull9, 7},
                        {Fcc("F10k"), Cls::kFull9, 1},
                        {Fcc("S10k"), Cls::kVideo10, 0},
                        {Fcc("VRGB"), Cls::kVideo8, 0}};
  EXPECT_EQ(DecodeRow(Fcc("v408"), kBYRy, pairs, 3)[4], 101);
  for (const Case& t : cases)
    for (int matrix : {0, 1, 2}) {
      const std::vector<uint8_t> row = DecodeRow(t.format, kBYRy, pairs, 3, matrix);
      ASSERT_EQ(row.size(), 3u * Info(t.format).unitBytes);
      // Cr of pixel 1 is (120 + 131 + 1) >> 1 = 126. Pixel 2 is even and takes 101 and 131 from
      // pair 1 as they stand.
      const Rgb3 p1 = RefRgb(t.cls, 90, 101, 126, matrix), p2 = RefRgb(t.cls, 100, 101, 131, matrix);
      const Argb v1 = ReadRgb(t.format, row, 1), v2 = ReadRgb(t.format, row, 2);
      EXPECT_EQ(v1.r, uint32_t(p1.r) << t.shift) << Name(t.format);
      EXPECT_EQ(v1.g, uint32_t(p1.g) << t.shift) << Name(t.format);
      EXPECT_EQ(v1.b, uint32_t(p1.b) << t.shift) << Name(t.format);
      EXPECT_EQ(v2.g, uint32_t(p2.g) << t.shift) << Name(t.format);
    }
}

TEST(Ycc422Decoders, V210RowTails) {
  struct Case {
    int width;
    size_t bytes;
  };
  // Widths 1 and 2 both have one pair, so they have the same size: 4 samples in 2 words, 8 bytes.
  // Width 10 has 20 samples, 7 words and 28 bytes, with one slot of the last word empty.
  const Case cases[] = {{1, 8}, {2, 8}, {3, 12}, {5, 16}, {6, 16}, {7, 24}, {10, 28}, {12, 32}};
  std::mt19937 rng(210);
  for (const Case& t : cases)
    for (const CodingCase& c : kCodings) {
      const Samples s = RandomSamples(rng, t.width, 3, c.bits);
      const Frame frame = Encode(c, t.width, s);
      // Leaves 16 guard bytes after the row, so a writer that stores whole 16-byte blocks past a
      // short tail is noticed.
      const int32_t stride = static_cast<int32_t>(t.bytes) + 16;
      const Decoded d = DecodeInto(Fcc("v210"), c, frame, {stride, 0, 1, 0});
      ASSERT_EQ(d.status, 0);
      EXPECT_TRUE(d.guardsIntact) << "width " << t.width;
      for (int y = 0; y < 3; ++y) {
        ASSERT_EQ(d.rows[y].size(), t.bytes);
        for (size_t w = 0; w < t.bytes; w += 4) EXPECT_EQ(LE32(&d.rows[y][w]) >> 30, 0u);
        EXPECT_EQ(d.rows[y], RefRow(Fcc("v210"), c, s[y], t.width, 0, 1));
      }
    }
  // Width 1: word 0 Cb0 Y0 Cr0, word 1 Y1 alone.
  const std::vector<uint8_t> row = DecodeRow(Fcc("v210"), kBYRy, {{100, 90, 150, 200, 0, 0}}, 1);
  EXPECT_EQ(LE32(&row[0]), (90u << 2) | (100u << 12) | (200u << 22));
  EXPECT_EQ(LE32(&row[4]), 150u << 2);
}

TEST(Ycc422Decoders, RawAlphaRowsEndOnTheSameCursorInEveryLayout) {
  std::mt19937 rng(5);
  for (const CodingCase& c : {kC82i, kC82p, kCA2i, kCA2p})
    for (int width : {2, 4, 8}) {
      Samples s(4, std::vector<Px>(PairsOfWidth(width)));
      // All six samples are drawn independently from the full code range, which is what drives the
      // rows to be stored raw.
      const uint32_t codes = 1u << c.bits;
      for (auto& row : s)
        for (Px& p : row) p = Px{int(rng() % codes), int(rng() % codes), int(rng() % codes), int(rng() % codes),
                                 int(rng() % codes), int(rng() % codes)};
      // The raw size can be checked by hand: at width 2 and 8 bits a row is 1 + 6 * 8 = 49 bits,
      // so four rows end at bit 196, which is word 6, bit 4.
      const Frame frame = Encode(c, width, s);
      // Every row raw: 1 + 6 samples' bits a pair.
      EXPECT_EQ(int64_t{frame.endWord} * 32 + frame.endBit, 4 * (1 + 6 * c.bits * PairsOfWidth(width)));
      for (PixelFormat f : {Fcc("v210"), Fcc("v216"), Fcc("v410"), Fcc("r408"), Fcc("v408"), PixelFormat{24},
                            PixelFormat{32}, Fcc("b64a"), Fcc("r4fl")}) {
        const Decoded d = DecodeInto(f, c, frame, {});
        ASSERT_EQ(d.status, 0);
        EXPECT_EQ(d.word, frame.endWord) << Name(f);
        EXPECT_EQ(d.bit, frame.endBit) << Name(f);
      }
    }
}

TEST(Ycc422Decoders, AlphaAndPlainCodingsGiveTheSameRgb) {
  // "C82p" into 24 (4-byte kept groups) and 32 (6-byte groups), and "BYRY"
  // with the same Y'CbCr samples: the same R'G'B' bytes; "CA2p" and
  // YCbCr10bv422p alike.
  std::mt19937 rng(24);
  for (const auto& [ca, cp] : {std::pair{kC82p, kBYRY}, std::pair{kCA2p, k10p}})
  for (int width : {1, 6, 13}) {
    const Samples s = RandomSamples(rng, width, 5, ca.bits);
    const Frame alpha = Encode(ca, width, s), plain = Encode(cp, width, s);
    for (int matrix : {0, 1, 2}) {
      // The same frame goes through a routine that drops alpha and one that keeps it. Their
      // cursors must agree, and the plain coding's rows serve as an independent check of the
      // colours.
      const Decoded d24 = DecodeInto(24, ca, alpha, {0, matrix, 1, 0});
      const Decoded d32 = DecodeInto(32, ca, alpha, {0, matrix, 1, 0});
      const Decoded p24 = DecodeInto(24, cp, plain, {0, matrix, 1, 0});
      ASSERT_EQ(d24.status, 0);
      ASSERT_EQ(d32.status, 0);
      EXPECT_EQ(d24.word, d32.word);
      EXPECT_EQ(d24.bit, d32.bit);
      EXPECT_EQ(d24.rows, p24.rows);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < width; ++x)
          for (int i = 0; i < 3; ++i) ASSERT_EQ(d24.rows[y][3 * x + i], d32.rows[y][4 * x + 1 + i]);
    }
  }
}

// ---------------------------------------------------------------------------
// Statuses.

TEST(Ycc422Decoders, ArgumentStatuses) {
  for (const CodingCase& coding : {kC82p, kCA2p}) {
  // Width 7 needs 4 pairs in each of the 2 rows.
  const Frame frame = Encode(coding, 7, Samples(2, std::vector<Px>(4, Px{50, 60, 70, 80, 90, 100})));
  struct Case {
    const char* what;
    PixelFormat format;
    int32_t width, rowBytes;
    bool rowBuffer;
    CodecStatus expected;
  };
  // The strides fall just short of the row: 7 pixels of "r4fl" need 112 bytes and 108 are given, a
  // v210 row needs 24 and gets 20. The second case has two faults, and its status shows that the
  // width is tested before the row buffer.
  const Case cases[] = {
      {"no row buffer", Fcc("r408"), 7, 28, false, 15},
      {"width 0 before the row buffer", Fcc("r408"), 0, 28, false, 8},
      {"stride below a v210 row", Fcc("v210"), 7, 20, true, 10},
      {"stride below a 24 row", 24, 7, 20, true, 10},
      {"stride below an r4fl row", Fcc("r4fl"), 7, 108, true, 10},
      {"stride below a b64a row", Fcc("b64a"), 7, 52, true, 10},
      {"stride below a v216 row", Fcc("v216"), 7, 28, true, 10},
      {"stride below a V416 row", Fcc("V416"), 7, 52, true, 10},
      {"stride below a v410 row", Fcc("v410"), 7, 24, true, 10},
      {"stride below an F10k row", Fcc("F10k"), 7, 24, true, 10},
      {"stride below a 32 row", 32, 7, 24, true, 10},
  };
  for (const Case& t : cases) {
    std::vector<uint8_t> image(256, kGuard);
    std::vector<uint8_t> rowBuffer(coding.bits == 10 ? ycc422_10::RowBufferSize(true, 7)
                                                     : YCbCrA8bv4224pRowBufferSize(7));
    // Nonzero start values, so that a routine that reset the cursor before rejecting its arguments
    // would be caught.
    int32_t wp = 3;
    uint32_t bp = 5;
    const RoutineCall call{t.width, 2, t.rowBytes, image.data(), 0, &wp, &bp,
                           const_cast<uint8_t*>(frame.coded.data()), t.rowBuffer ? rowBuffer.data() : nullptr, 1};
    EXPECT_EQ(FindDecoder(t.format, coding.code)->call(call), t.expected) << t.what << " " << coding.name;
    EXPECT_EQ(wp, 3) << t.what;
    EXPECT_EQ(bp, 5u) << t.what;
    // A rejected call must leave the image alone, padding and rows alike.
    EXPECT_EQ(image, std::vector<uint8_t>(256, kGuard)) << t.what;
  }
  }
}

TEST(Ycc422Decoders, UnalignedImagesDecodeCompletely) {
  std::mt19937 rng(16);
  const Samples s = RandomSamples(rng, 5, 3);  // 8-bit codes, 10-bit codes too
  for (const CodingCase& c : kCodings) {
    const Frame frame = Encode(c, 5, s);
    struct Case {
      PixelFormat format;
      CodecStatus expected;
    };
    // Status 16 reports the alignment but does not stop the work: the cursor and the rows are
    // checked for all four layouts in the same way.
    for (const Case& t : {Case{24, 0}, Case{Fcc("24BG"), 0}, Case{32, 16}, Case{Fcc("v210"), 16}}) {
      const int32_t stride = static_cast<int32_t>(StoredBytes(t.format, 5)) + 4;
      std::vector<uint8_t> image(static_cast<size_t>(stride) * 3 + 1);
      // Sized for the larger of the two families, so one buffer serves all codings, with a byte
      // added for the odd start.
      std::vector<uint8_t> rowBuffer(std::max(YCbCrA8bv4224pRowBufferSize(5), ycc422_10::RowBufferSize(true, 5)) + 1);
      int32_t wp = 0;
      uint32_t bp = 0;
      // Image and row buffer both start one byte into their vectors; the coded data keeps its own
      // start.
      const RoutineCall call{5, 3, stride, image.data() + 1, 0, &wp, &bp, const_cast<uint8_t*>(frame.coded.data()),
                             c.progressive ? rowBuffer.data() + 1 : nullptr, 1};
      EXPECT_EQ(FindDecoder(t.format, c.code)->call(call), t.expected) << Name(t.format) << " " << c.name;
      EXPECT_EQ(wp, frame.endWord);
      for (int y = 0; y < 3; ++y) {
        const std::vector<uint8_t> row(image.begin() + 1 + y * stride,
                                       image.begin() + 1 + y * stride + StoredBytes(t.format, 5));
        EXPECT_EQ(row, RefRow(t.format, c, s[y], 5, 0, 1)) << Name(t.format) << " " << c.name << " row " << y;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Rows from above a band at a time.

TEST(RowsFromAbove, BandsGiveTheRowsOneAtATime) {
  using BYRY = PairCoding<false, true>;
  using C82p = PairCoding<true, true>;
  // The flag on the layouts that take one follows the coding's alpha: false with BYRY and true
  // with C82p.
  test::ExpectBandsAsRowsOneAtATime<BYRY, Dst2vuySSE>("BYRY 2vuy SSE2");
  test::ExpectBandsAsRowsOneAtATime<BYRY, DstUYVYSSE>("BYRY UYVY SSE2");
  test::ExpectBandsAsRowsOneAtATime<BYRY, Dst32<false>>("BYRY 32");
  test::ExpectBandsAsRowsOneAtATime<BYRY, Dst24<false>>("BYRY 24");
  test::ExpectBandsAsRowsOneAtATime<BYRY, Dstb64a<false>>("BYRY b64a");
  test::ExpectBandsAsRowsOneAtATime<BYRY, Dstv408<false>>("BYRY v408");
  // The alpha codings' bands into the layouts that keep no alpha take their
  // codes from rows of their own.
  test::ExpectBandsAsRowsOneAtATime<C82p, Dst2vuySSE>("C82p 2vuy SSE2");
  test::ExpectBandsAsRowsOneAtATime<C82p, DstYuvsSSE>("C82p yuvs SSE2");
  test::ExpectBandsAsRowsOneAtATime<C82p, DstUYVYSSE>("C82p UYVY SSE2");
  test::ExpectBandsAsRowsOneAtATime<C82p, Dst32<true>>("C82p 32");
  test::ExpectBandsAsRowsOneAtATime<C82p, Dstv408<true>>("C82p v408");
  test::ExpectBandsAsRowsOneAtATime<C82p, DstRGBA<true>>("C82p RGBA");
  test::ExpectBandsAsRowsOneAtATime<C82p, Dstr4fl<true>>("C82p r4fl");
  test::ExpectBandsAsRowsOneAtATime<ycc422_8_signed::SignedCoding<true>, ycc422_8_signed::YuvuRows>("YbYr yuvu");
}

}  // namespace
