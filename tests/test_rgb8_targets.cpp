// The R'G'B' decoders into every layout, the 8-bit codings' and the 10-bit
// ones' as rows of the same tables: the stored bytes of every decoder
// against a reference store computed here from the formulas at the coding's
// precision (the decoded pixels taken from the lossless decode into 32 or
// "b64a", which hold the samples exactly), interlaced and progressive
// writing the same bytes in rows coded and raw, the alpha codings' layouts
// without alpha writing the bytes of the codings without it, guard bytes
// around every row, single-precision divisions into "r4fl", the 10-bit
// verify-decoder into the Y'CbCr and float layouts; for the 8-bit codings
// the worked values and the lossless round trips through the wide R'G'B'
// layouts (the 10-bit codings' worked values are in test_rgb10.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/bitio.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "families/rgb10/routines.h"
#include "families/rgb8/routines.h"
#include "support/images.h"
#include "support/reference_coder.h"
#include "support/routines.h"

namespace {

using vorel::Cursor;
using vorel::Fcc;
using vorel::test::Args;
using vorel::test::CallRoutine;
using vorel::test::FormatText;
using vorel::test::GuardedImage;
using vorel::test::RoutineNamed;
namespace pf = vorel::pf;

using Rgba = std::array<int, 4>;  // A, R, G, B

struct CodingCase {
  const char* name;
  bool alpha;
  bool progressive;
  int bits;  // of a sample
  CodingFormat code;
};
const CodingCase kRGBi{"RGB8bfi", false, false, 8, vorel::cf::kRGB8bfi},
    kRGBp{"RGB8bfp", false, true, 8, vorel::cf::kRGB8bfp}, kRGBAi{"RGBA8bfi", true, false, 8, vorel::cf::kRGBA8bfi},
    kRGBAp{"RGBA8bfp", true, true, 8, vorel::cf::kRGBA8bfp};
const CodingCase kCodingCases[] = {kRGBi, kRGBp, kRGBAi, kRGBAp};
const CodingCase kRGB10i{"RGB10bfi", false, false, 10, vorel::cf::kRGB10bfi},
    kRGB10p{"RGB10bfp", false, true, 10, vorel::cf::kRGB10bfp},
    kRGBA10i{"RGBA10bfi", true, false, 10, vorel::cf::kRGBA10bfi},
    kRGBA10p{"RGBA10bfp", true, true, 10, vorel::cf::kRGBA10bfp};
// Each family's codings: without alpha interlaced, progressive, then with
// alpha.
const CodingCase kFamilyCases[][4] = {{kRGBi, kRGBp, kRGBAi, kRGBAp}, {kRGB10i, kRGB10p, kRGBA10i, kRGBA10p}};

// Every target but the six 8-bit packed layouts (those are the reference
// decode) with the coding's tokens; 32 and 24 too, as plain targets.
struct Target {
  PixelFormat format;
  const char* token[2];
};
const Target kTargets[] = {
    {32, {"_RGB", "ARGB"}},         {pf::kABGR, {"_BGR", "ABGR"}},   {pf::kRGBA, {"RGB_", "RGBA"}},
    {pf::kBGRA, {"BGR_", "BGRA"}},  {24, {"RGB", "RGB"}},            {pf::k24BG, {"BGR", "BGR"}},
    {pf::kVRGB, {"_VRGB", "AVRGB"}}, {pf::kb64a, {"b64_", "b64a"}},  {pf::kL64A, {"L64_", "L64A"}},
    {pf::kA46L, {"_46L", "A46L"}},  {pf::kb48r, {"b48r", "b48r"}},   {pf::kF10k, {"F10k", "F10k"}},
    {pf::kS10k, {"S10k", "S10k"}},  {pf::kF210, {"F210", "F210"}},   {pf::kS210, {"S210", "S210"}},
    {16, {"B555", "B555"}},         {pf::kL555, {"L555", "L555"}},   {pf::kL565, {"L565", "L565"}},
    {pf::kr4fl, {"_r4fl", "Ar4fl"}}, {pf::kV416, {"_V416", "AV416"}}, {pf::kv410, {"v410", "v410"}},
    {pf::kv408, {"_v408", "Av408"}}, {pf::kVUYA, {"VUY_", "VUYA"}},  {pf::kr408, {"_r408", "Ar408"}},
    {pf::kv216, {"v216", "v216"}},  {pf::kY216, {"Y216", "Y216"}},   {pf::kv210, {"v210", "v210"}},
    {pf::k2vuy, {"2vuy", "2vuy"}},  {pf::kyuvs, {"yuvs", "yuvs"}},   {pf::kUYVY, {"UYVY", "UYVY"}},
};

// The layout the coding decodes losslessly and is coded from here: 32 at 8
// bits, "b64a" at 10.
const Target kNative8{32, {"_RGB", "ARGB"}}, kNative10{pf::kb64a, {"b64_", "b64a"}};
const Target& NativeOf(const CodingCase& c) { return c.bits == 8 ? kNative8 : kNative10; }

// The targets the 10-bit family's rows take: the R'G'B' layouts, the
// Y'CbCr and float layouts; 32 once its decoders (built with the family's
// vector routines) are in the table.
const PixelFormat kTenBitTargets[] = {pf::kABGR, pf::kRGBA, pf::kBGRA, 24, pf::k24BG, pf::kVRGB,
                                      pf::kb64a, pf::kL64A, pf::kA46L, pf::kb48r, pf::kF10k, pf::kS10k,
                                      pf::kF210, pf::kS210, 16, pf::kL555, pf::kL565,
                                      pf::kr4fl, pf::kV416, pf::kv410, pf::kv408, pf::kVUYA, pf::kr408,
                                      pf::kv216, pf::kY216, pf::kv210, pf::k2vuy, pf::kyuvs, pf::kUYVY};
const PixelFormat kTenBitOnceBuilt[] = {32};

std::string Decoder(const CodingCase& c, const Target& t) {
  return std::string("Vorel") + c.name + "To" + t.token[c.alpha ? 1 : 0] + "Decode";
}
std::string Encoder(const CodingCase& c) {
  return std::string("Vorel") + c.name + "From" + NativeOf(c).token[c.alpha ? 1 : 0] + "Encode";
}

// Whether the coding's rows take the target.
bool Serves(const CodingCase& c, const Target& t) {
  if (c.bits == 8) return true;
  const auto in = [&](const auto& list) { return std::find(std::begin(list), std::end(list), t.format) != std::end(list); };
  return in(kTenBitTargets) || (in(kTenBitOnceBuilt) && RoutineNamed(Decoder(c, t)) != nullptr);
}

int64_t Stored(PixelFormat f, int32_t width) { return vorel::StoredRowBytes(f, width); }
bool HasAlpha(PixelFormat f) { return vorel::HasAlpha(*vorel::FindPixelFormat(f)); }

// ---------------------------------------------------------------------------
// The reference store, from the formulas.

struct Matrix {
  int Kr, Kg, Kb, Dr, Db;
};
// By scale 219, 876 and 3504, then BT.601, BT.709 and SMPTE 240M.
const Matrix kMatrices[3][3] = {
    {{65, 130, 24, 154, 195}, {46, 158, 15, 173, 204}, {46, 154, 19, 173, 200}},
    {{261, 516, 99, 615, 777}, {186, 627, 63, 690, 813}, {185, 615, 76, 691, 800}},
    {{1047, 2058, 399, 2457, 3105}, {744, 2508, 252, 2760, 3252}, {742, 2458, 304, 2762, 3200}}};

struct Ycc {
  int y, cb, cr;
};

// The luma scale of a layout's Y'CbCr: 219 for the 8-bit layouts, 876 for
// "v410" and "v210", for the other wide layouts 876 from 8-bit samples and
// 3504 from 10-bit ones.
int ScaleOf(PixelFormat f, int bits) {
  if (f == pf::kv410 || f == pf::kv210) return 876;
  if (f == pf::kV416 || f == pf::kv216 || f == pf::kY216 || f == pf::kr4fl) return bits == 8 ? 876 : 3504;
  return 219;
}
// The bits of the codes on a scale.
int CodeBits(int scale) { return scale == 219 ? 8 : scale == 876 ? 10 : 12; }
// A sample of `bits` taken onto the luma scale, to the nearest: (S x X +
// D / 2) / D with D the samples' maximum, that is (S / 3 x X + 42) / 85 at 8
// bits and (S / 3 x X + 170) / 341 at 10.
int OnScale(int scale, int x, int bits) {
  const int d = (1 << bits) - 1;
  return (scale * x + d / 2) / d;
}
// The video-range code on a scale of a full-range sample of `bits` (alpha,
// R'G'B'), to the nearest; R'G'B' samples of 10 bits ("VRGB", "S10k",
// "S210") go by their multiply and shift, which rounds differently at a few
// samples (675 and 1016 into "VRGB").
int VideoOf(int scale, int x, int bits, bool rgb = false) {
  if (rgb && bits == 10) return ((x * (scale == 219 ? 56118 : 224475) + 131072) >> 18) + scale * 16 / 219;
  return OnScale(scale, x, bits) + scale * 16 / 219;
}
// A full-range sample of `bits` bits in a field of w bits: shifted, never
// rounded.
int Field(int v, int bits, int w) { return w >= bits ? v << (w - bits) : v >> (bits - w); }

// R'G'B' samples of `bits` to Y'CbCr on scale 219, 876 or 3504: Y
// zero-based or video.
Ycc ToYcc(int scale, int32_t m, const Rgba& p, bool zeroBased, int bits = 8) {
  const Matrix& k = kMatrices[scale == 219 ? 0 : scale == 876 ? 1 : 2][m == 1 ? 1 : m == 2 ? 2 : 0];
  const int d = (1 << bits) - 1;
  const int r = p[1], g = p[2], b = p[3];
  const int y = (k.Kr * r + k.Kg * g + k.Kb * b + d / 2) / d;
  const int c = scale * 112 / 219, zero = scale * 128 / 219;
  const int rs = OnScale(scale, r, bits), bs = OnScale(scale, b, bits);
  const int cb = ((bs - y) * c + zero * k.Db + k.Db / 2) / k.Db;
  const int cr = ((rs - y) * c + zero * k.Dr + k.Dr / 2) / k.Dr;
  // Every value in range without a clamp.
  EXPECT_TRUE(y >= 0 && y <= scale && cb >= zero - c && cb <= zero + c && cr >= zero - c && cr <= zero + c)
      << scale << ": " << y << " " << cb << " " << cr;
  return {zeroBased ? y : y + scale * 16 / 219, cb, cr};
}

void Put16(std::vector<uint8_t>& out, int v, bool little) {
  if (little) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  } else {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  }
}
void Put32(std::vector<uint8_t>& out, uint32_t v, bool little) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (little ? 8 * i : 24 - 8 * i)));
}
void PutFloat(std::vector<uint8_t>& out, float f) { Put32(out, std::bit_cast<uint32_t>(f), true); }

// The stored bytes of one row of samples of `bits`: `alpha` is each
// pixel's coded alpha when the coding has it, else the fill applies (opaque
// or not).
std::vector<uint8_t> ReferenceRow(PixelFormat f, const std::vector<Rgba>& px, bool codedAlpha, bool opaque,
                                  int32_t m, int bits = 8) {
  std::vector<uint8_t> out;
  const int top = (1 << bits) - 1;
  const auto alphaOf = [&](const Rgba& p) { return codedAlpha ? p[0] : opaque ? top : 0; };
  const size_t n = px.size();
  const int scale = ScaleOf(f, bits), codeBits = CodeBits(scale);
  if (f == pf::kv216 || f == pf::kY216 || f == pf::kv210 || f == pf::k2vuy || f == pf::kyuvs || f == pf::kUYVY) {
    std::vector<uint32_t> v210;  // samples in sequence
    Ycc before{};
    for (size_t k = 0; 2 * k < n; ++k) {
      const Ycc even = ToYcc(scale, m, px[2 * k], false, bits);
      const Ycc odd = 2 * k + 1 < n ? ToYcc(scale, m, px[2 * k + 1], false, bits) : even;
      if (k == 0) before = even;
      const int cb = (before.cb + 2 * even.cb + odd.cb + 2) >> 2, cr = (before.cr + 2 * even.cr + odd.cr + 2) >> 2;
      before = odd;
      const int y0 = even.y, y1 = odd.y;
      if (f == pf::k2vuy) out.insert(out.end(), {uint8_t(cb), uint8_t(y0), uint8_t(cr), uint8_t(y1)});
      if (f == pf::kyuvs) out.insert(out.end(), {uint8_t(y0), uint8_t(cb), uint8_t(y1), uint8_t(cr)});
      if (f == pf::kUYVY) out.insert(out.end(), {uint8_t(y0), uint8_t(cr), uint8_t(y1), uint8_t(cb)});
      if (f == pf::kv216 || f == pf::kY216) {
        const int s = (f == pf::kv216 ? 16 : 14) - codeBits;  // "Y216" holds 14-bit codes
        for (int v : {cb, y0, cr, y1}) Put16(out, v << s, true);
      }
      if (f == pf::kv210) v210.insert(v210.end(), {uint32_t(cb), uint32_t(y0), uint32_t(cr), uint32_t(y1)});
    }
    for (size_t i = 0; i < v210.size(); i += 3) {
      uint32_t w = 0;
      for (size_t j = 0; j < 3 && i + j < v210.size(); ++j) w |= v210[i + j] << (10 * j);
      Put32(out, w, true);
    }
    return out;
  }
  for (const Rgba& p : px) {
    const int a = alphaOf(p), r = p[1], g = p[2], b = p[3];
    // The fields of 8, 16, 10, 5 and 6 bits.
    const auto u8 = [&](int v) { return uint8_t(Field(v, bits, 8)); };
    const auto f16 = [&](int v) { return Field(v, bits, 16); };
    const auto f10 = [&](int v) { return uint32_t(Field(v, bits, 10)); };
    const auto f5 = [&](int v) { return Field(v, bits, 5); };
    const auto v8 = [&](int v) { return uint8_t(VideoOf(219, v, bits, true)); };
    const auto v10 = [&](int v) { return uint32_t(VideoOf(876, v, bits, true)); };
    switch (f) {
      case 32: out.insert(out.end(), {u8(a), u8(r), u8(g), u8(b)}); break;
      case pf::kABGR: out.insert(out.end(), {u8(a), u8(b), u8(g), u8(r)}); break;
      case pf::kRGBA: out.insert(out.end(), {u8(r), u8(g), u8(b), u8(a)}); break;
      case pf::kBGRA: out.insert(out.end(), {u8(b), u8(g), u8(r), u8(a)}); break;
      case 24: out.insert(out.end(), {u8(r), u8(g), u8(b)}); break;
      case pf::k24BG: out.insert(out.end(), {u8(b), u8(g), u8(r)}); break;
      case pf::kVRGB: out.insert(out.end(), {u8(a), v8(r), v8(g), v8(b)}); break;
      case pf::kb64a: for (int v : {a, r, g, b}) Put16(out, f16(v), false); break;
      case pf::kL64A: for (int v : {a, r, g, b}) Put16(out, f16(v), true); break;
      case pf::kA46L: for (int v : {b, g, r, a}) Put16(out, f16(v), true); break;
      case pf::kb48r: for (int v : {r, g, b}) Put16(out, f16(v), false); break;
      case pf::kF10k: Put32(out, f10(r) << 22 | f10(g) << 12 | f10(b) << 2, false); break;
      case pf::kF210: Put32(out, f10(r) << 20 | f10(g) << 10 | f10(b), false); break;
      case pf::kS10k: Put32(out, v10(r) << 22 | v10(g) << 12 | v10(b) << 2, false); break;
      case pf::kS210: Put32(out, v10(r) << 20 | v10(g) << 10 | v10(b), false); break;
      case 16: Put16(out, f5(r) << 10 | f5(g) << 5 | f5(b), false); break;
      case pf::kL555: Put16(out, f5(r) << 10 | f5(g) << 5 | f5(b), true); break;
      case pf::kL565: Put16(out, f5(r) << 11 | Field(g, bits, 6) << 5 | f5(b), true); break;
      case pf::kr4fl: {
        // One single-precision division of each code, alpha by its maximum.
        const Ycc v = ToYcc(scale, m, p, true, bits);
        const float codes = static_cast<float>((1 << codeBits) - 1);
        PutFloat(out, static_cast<float>(a) / static_cast<float>(top));
        PutFloat(out, static_cast<float>(v.y) / codes);
        PutFloat(out, static_cast<float>(v.cb) / codes);
        PutFloat(out, static_cast<float>(v.cr) / codes);
        break;
      }
      case pf::kV416: {
        const Ycc v = ToYcc(scale, m, p, false, bits);
        const int s = 16 - codeBits;
        for (int x : {v.cr << s, v.cb << s, v.y << s, VideoOf(scale, a, bits) << s}) Put16(out, x, true);
        break;
      }
      case pf::kv410: {
        const Ycc v = ToYcc(scale, m, p, false, bits);
        Put32(out, uint32_t(v.cr) << 22 | uint32_t(v.y) << 12 | uint32_t(v.cb) << 2, true);
        break;
      }
      case pf::kv408: {
        const Ycc v = ToYcc(scale, m, p, false, bits);
        out.insert(out.end(), {uint8_t(v.cb), uint8_t(v.y), uint8_t(v.cr), uint8_t(VideoOf(scale, a, bits))});
        break;
      }
      case pf::kVUYA: {
        const Ycc v = ToYcc(scale, m, p, false, bits);
        out.insert(out.end(), {uint8_t(v.cr), uint8_t(v.cb), uint8_t(v.y), uint8_t(VideoOf(scale, a, bits))});
        break;
      }
      case pf::kr408: {
        // Full-range alpha narrowed, never rounded.
        const Ycc v = ToYcc(scale, m, p, true, bits);
        out.insert(out.end(), {uint8_t(a >> (bits - 8)), uint8_t(v.y), uint8_t(v.cb), uint8_t(v.cr)});
        break;
      }
      default:
        ADD_FAILURE() << "no reference store for " << f;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Frames and decodes.

// A row of samples of `bits` bits, smooth (small steps, coded) or noise
// (raw where the coding's rule says so), by a coin when `smooth` < 0.
std::vector<Rgba> RandomPixels(std::mt19937& rng, size_t n, int bits = 8, int smooth = -1) {
  const int top = (1 << bits) - 1, step = 4 << (bits - 8);
  std::vector<Rgba> px;
  Rgba v{static_cast<int>(rng() & top), static_cast<int>(rng() & top), static_cast<int>(rng() & top),
         static_cast<int>(rng() & top)};
  const bool even = smooth < 0 ? rng() % 2 == 0 : smooth != 0;
  for (size_t i = 0; i < n; ++i) {
    for (int& s : v) {
      s = even ? (s + static_cast<int>(rng() % (2 * step + 1)) - step) & top : static_cast<int>(rng() & top);
    }
    px.push_back(v);
  }
  return px;
}

struct Frame {
  std::vector<uint8_t> coded;
  Cursor start;
  Cursor end;
  std::vector<std::vector<Rgba>> pixels;  // rows top-down as coded
};

// The rows of samples of `bits` as 32 stores them (A, R, G, B bytes; 8
// bits) or "b64a" (big-endian A, R, G, B 16-bit fields, each the sample's
// field; 10 bits), row after row.
std::vector<uint8_t> SourceBytes(int bits, const std::vector<std::vector<Rgba>>& rows) {
  std::vector<uint8_t> out;
  for (const auto& row : rows) {
    for (const Rgba& p : row) {
      for (const int v : p) {
        if (bits == 8) {
          out.push_back(static_cast<uint8_t>(v));
        } else {
          Put16(out, Field(v, bits, 16), false);
        }
      }
    }
  }
  return out;
}

// The frame of the rows coded from the coding's lossless layout: A, R, G, B
// a byte each in 32, or a big-endian 16-bit field each in "b64a".
Frame EncodeFrame(const CodingCase& c, const std::vector<std::vector<Rgba>>& rows, Cursor start = {0, 0}) {
  const int32_t height = static_cast<int32_t>(rows.size()), width = static_cast<int32_t>(rows[0].size());
  const int32_t bytes = c.bits == 8 ? 4 : 8;
  GuardedImage image(height, bytes * width);
  image.Fill(SourceBytes(c.bits, rows), static_cast<size_t>(bytes * width));
  const uint32_t bound = c.bits == 8 ? RGBA8bfpCodingBufferSize(width, height) : RGBA10bfpCodingBufferSize(width, height);
  Frame f{std::vector<uint8_t>(16 + 4 * static_cast<size_t>(start.wordPos) + bound), start, start, rows};
  Args a;
  a.width = width;
  a.height = height;
  a.rowBytes = bytes * width;
  a.baseAddr = image.base();
  a.codedBuffer = f.coded.data();
  EXPECT_EQ(CallRoutine(*RoutineNamed(Encoder(c)), a, f.end), 0);
  return f;
}

struct Decoded {
  CodecStatus status;
  Cursor end;
  std::vector<uint8_t> rows;  // the stored bytes of each row, top-down
  bool onlyRows;
};

// Decodes f through the named routine, with a row buffer of exactly the
// coding's size.
Decoded Decode(const std::string& name, const Frame& f, int32_t rowBytes, int32_t matrix, int32_t alphaFill,
               size_t phase = 0) {
  const int32_t height = static_cast<int32_t>(f.pixels.size()), width = static_cast<int32_t>(f.pixels[0].size());
  const vorel::RoutineEntry* e = RoutineNamed(name);
  EXPECT_NE(e, nullptr) << name;
  GuardedImage out(height, rowBytes, phase);
  const bool tenBits = e != nullptr && vorel::FindCoding(e->coding)->family == vorel::Family::kRGBA10bf;
  std::vector<uint8_t> rowBuffer(tenBits ? RGB10bfpRowBufferSize(width) : RGBA8bfpRowBufferSize(width));
  Args a;
  a.width = width;
  a.height = height;
  a.rowBytes = rowBytes;
  a.baseAddr = out.base();
  a.ycbcrMatrix = matrix;
  a.codedBuffer = const_cast<uint8_t*>(f.coded.data());
  a.rowBuffer = rowBuffer.data();
  a.alphaFill = alphaFill;
  Decoded d{7, f.start, {}, false};
  if (e != nullptr) d.status = CallRoutine(*e, a, d.end);
  const size_t stored = static_cast<size_t>(Stored(e != nullptr ? e->format : 0, width));
  d.rows = out.Packed(stored);
  d.onlyRows = out.OnlyRowsWritten(stored);
  return d;
}

// ---------------------------------------------------------------------------
// Every decoder against the reference store.

// The pixels of a frame as the coding's lossless decode into its layout
// gives them back (alpha as the layout holds it), rows top-down.
std::vector<std::vector<Rgba>> LosslessPixels(const CodingCase& c, const Frame& f) {
  const int32_t width = static_cast<int32_t>(f.pixels[0].size());
  const int fieldBytes = c.bits == 8 ? 1 : 2;
  const Decoded d = Decode(Decoder(c, NativeOf(c)), f, 4 * fieldBytes * width, 0, 1);
  EXPECT_EQ(d.status, kVorelOk) << Decoder(c, NativeOf(c));
  std::vector<std::vector<Rgba>> rows;
  for (size_t y = 0; y < f.pixels.size(); ++y) {
    std::vector<Rgba> row;
    for (int32_t x = 0; x < width; ++x) {
      Rgba p{};
      for (int b = 0; b < 4; ++b) {
        const uint8_t* at = d.rows.data() + (y * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 * fieldBytes +
                            static_cast<size_t>(fieldBytes * b);
        p[static_cast<size_t>(b)] = fieldBytes == 1 ? at[0] : (at[0] << 8 | at[1]) >> (16 - c.bits);
      }
      row.push_back(p);
    }
    rows.push_back(row);
  }
  return rows;
}

// One random frame of the coding at `width`, decoded by every decoder of
// the coding's targets at strides 4 bytes past the stored row, both signs,
// and base addresses off the layout's alignment (those decode in full with
// a warning): its stored bytes are the reference store of the pixels of the
// lossless decode, which are the frame's own.
void EveryTargetStoresTheReferenceRow(const CodingCase& c, int32_t width, std::mt19937& rng) {
  const int32_t height = width > 100 ? 2 : 3;
  std::vector<std::vector<Rgba>> rows;
  for (int32_t y = 0; y < height; ++y) rows.push_back(RandomPixels(rng, static_cast<size_t>(width), c.bits));
  const Frame f = EncodeFrame(c, rows, {0, static_cast<uint32_t>(rng() % 32)});
  const std::vector<std::vector<Rgba>> pixels = LosslessPixels(c, f);
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) {
      for (size_t b = c.alpha ? 0 : 1; b < 4; ++b) {
        ASSERT_EQ(pixels[y][x][b], rows[y][x][b]) << c.name << " width " << width << " row " << y << " pixel " << x;
      }
    }
  }
  for (const Target& t : kTargets) {
    if (!Serves(c, t)) continue;
    const std::string name = Decoder(c, t);
    const int64_t stored = Stored(t.format, width);
    const int32_t m = static_cast<int32_t>(rng() % 4);
    const int32_t fill = static_cast<int32_t>(rng() % 3) * 255 + (rng() % 2 ? 256 : 0);  // 0, 255, 510, 256...
    const bool opaque = (fill & 0xFF) != 0;
    for (const int32_t sign : {1, -1}) {
      const int32_t stride = sign * static_cast<int32_t>(stored + 4);
      const size_t phase = static_cast<size_t>(width % 4);
      const bool misaligned = (phase & vorel::FindPixelFormat(t.format)->alignMask) != 0;
      const Decoded d = Decode(name, f, stride, m, fill, phase);
      const std::string label = name + " width " + std::to_string(width) + " stride " + std::to_string(stride);
      ASSERT_EQ(d.status, misaligned ? kVorelMisalignedBaseAddr : kVorelOk) << label;
      EXPECT_EQ(d.end, f.end) << label;
      EXPECT_TRUE(d.onlyRows) << label << ": a byte outside the rows was written";
      std::vector<uint8_t> want;
      for (const auto& row : pixels) {
        const std::vector<uint8_t> r = ReferenceRow(t.format, row, c.alpha, opaque, m, c.bits);
        want.insert(want.end(), r.begin(), r.end());
      }
      EXPECT_EQ(d.rows, want) << label;
    }
  }
}

TEST(Rgb8Targets, EveryDecoderStoresTheReferenceRow) {
  std::mt19937 rng(5);
  for (const auto& family : kFamilyCases) {
    for (const CodingCase& c : family) {
      for (const int32_t width : {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 19, 300, 515, 768}) {
        EveryTargetStoresTheReferenceRow(c, width, rng);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Whether each row of the frame of `rows` goes raw, by the reference coder.
std::vector<bool> RawRows(const CodingCase& c, const std::vector<std::vector<Rgba>>& rows) {
  const vorel::test::RefImage img = vorel::test::RefImage::Of(rows, [&](const Rgba& p) {
    return c.alpha ? std::vector<int32_t>{p[0], p[1], p[2], p[3]} : std::vector<int32_t>{p[1], p[2], p[3]};
  });
  return vorel::test::ReferenceEncode(vorel::test::ReferenceRow(c.code), img, 0).rowRaw;
}

// The two scans decode the same samples to the same bytes, in rows coded
// and raw, at either stride sign; a coding with alpha writes the bytes of
// the one without into the layouts that do not keep alpha, whatever its
// alpha holds; each decoder ends on the encoder's cursor. Nothing past the
// rows is written.
TEST(Rgb8Targets, InterlacedAndProgressiveWriteTheSameBytes) {
  std::mt19937 rng(8);
  for (const auto& family : kFamilyCases) {
    const CodingCase &ci = family[0], &cp = family[1], &cai = family[2], &cap = family[3];
    std::map<std::string, std::array<int, 2>> kinds;  // rows coded and raw, by coding
    for (const int32_t width : {1, 2, 3, 8, 9, 33}) {
      std::vector<std::vector<Rgba>> rows;
      // Smooth rows and noise in turn.
      for (int y = 0; y < 4; ++y) rows.push_back(RandomPixels(rng, static_cast<size_t>(width), ci.bits, y % 2 == 0));
      auto otherAlpha = rows;
      for (auto& row : otherAlpha) {
        for (Rgba& p : row) p[0] = static_cast<int>(rng() & ((1u << ci.bits) - 1));
      }
      for (const CodingCase* c : {&ci, &cp, &cai, &cap}) {
        for (const bool raw : RawRows(*c, rows)) ++kinds[c->name][raw ? 1 : 0];
      }
      const Frame fi = EncodeFrame(ci, rows), fp = EncodeFrame(cp, rows);
      const Frame fai = EncodeFrame(cai, rows), fap = EncodeFrame(cap, rows);
      const Frame fai2 = EncodeFrame(cai, otherAlpha), fap2 = EncodeFrame(cap, otherAlpha);
      for (const Target& t : kTargets) {
        if (!Serves(ci, t)) continue;
        const int32_t stored = static_cast<int32_t>(Stored(t.format, width));
        for (const int32_t stride : {stored, -stored}) {
          const std::string at = " width " + std::to_string(width) + " stride " + std::to_string(stride);
          for (const int32_t m : {0, 1, 2}) {
            const Decoded i = Decode(Decoder(ci, t), fi, stride, m, 1);
            const Decoded p = Decode(Decoder(cp, t), fp, stride, m, 1);
            EXPECT_EQ(i.rows, p.rows) << Decoder(cp, t) << at;
            const Decoded ai = Decode(Decoder(cai, t), fai, stride, m, 1);
            const Decoded ap = Decode(Decoder(cap, t), fap, stride, m, 1);
            EXPECT_EQ(ai.rows, ap.rows) << Decoder(cap, t) << at;
            for (const Decoded* d : {&i, &p, &ai, &ap}) EXPECT_TRUE(d->onlyRows) << Decoder(ci, t) << at;
            // Each on the encoder's cursor.
            EXPECT_EQ(i.end, fi.end) << Decoder(ci, t) << at;
            EXPECT_EQ(p.end, fp.end) << Decoder(cp, t) << at;
            EXPECT_EQ(ai.end, fai.end) << Decoder(cai, t) << at;
            EXPECT_EQ(ap.end, fap.end) << Decoder(cap, t) << at;
            if (!HasAlpha(t.format)) {
              // Alpha only moves the position: the same bytes as without it.
              EXPECT_EQ(ai.rows, i.rows) << Decoder(cai, t) << at;
              EXPECT_EQ(Decode(Decoder(cai, t), fai2, stride, m, 1).rows, i.rows) << Decoder(cai, t) << at;
              const Decoded ap2 = Decode(Decoder(cap, t), fap2, stride, m, 1);
              EXPECT_EQ(ap2.rows, i.rows) << Decoder(cap, t) << at;
              EXPECT_EQ(ap2.end, fap2.end) << Decoder(cap, t) << at;
            }
          }
        }
      }
    }
    for (const auto& [coding, n] : kinds) {
      EXPECT_GT(n[0], 0) << coding << ": no coded row";
      EXPECT_GT(n[1], 0) << coding << ": no raw row";
    }
  }
}

// ---------------------------------------------------------------------------
// Worked values.

// One pixel decoded into a layout; `alpha` < 0: a coding without alpha.
std::vector<uint8_t> OnePixel(PixelFormat f, const Rgba& p, bool codingAlpha, int32_t m = 0, int32_t fill = 1,
                              bool progressive = false) {
  const CodingCase& c = codingAlpha ? (progressive ? kRGBAp : kRGBAi) : (progressive ? kRGBp : kRGBi);
  const Frame fr = EncodeFrame(c, {{p}});
  for (const Target& t : kTargets) {
    if (t.format == f) return Decode(Decoder(c, t), fr, static_cast<int32_t>(Stored(f, 1)), m, fill).rows;
  }
  ADD_FAILURE() << f;
  return {};
}

using Bytes = std::vector<uint8_t>;

TEST(Rgb8Targets, WorkedRgbStores) {
  struct Case {
    PixelFormat f;
    Bytes pixel;  // R 200, G 100, B 50, coded alpha 77
  };
  const Case cases[] = {
      {24, {0xc8, 0x64, 0x32}},
      {pf::k24BG, {0x32, 0x64, 0xc8}},
      {32, {0x4d, 0xc8, 0x64, 0x32}},
      {pf::kABGR, {0x4d, 0x32, 0x64, 0xc8}},
      {pf::kRGBA, {0xc8, 0x64, 0x32, 0x4d}},
      {pf::kBGRA, {0x32, 0x64, 0xc8, 0x4d}},
      {pf::kVRGB, {0x4d, 0xbc, 0x66, 0x3b}},
      {pf::kb64a, {0x4d, 0, 0xc8, 0, 0x64, 0, 0x32, 0}},
      {pf::kL64A, {0, 0x4d, 0, 0xc8, 0, 0x64, 0, 0x32}},
      {pf::kA46L, {0, 0x32, 0, 0x64, 0, 0xc8, 0, 0x4d}},
      {pf::kb48r, {0xc8, 0, 0x64, 0, 0x32, 0}},
      {pf::kF10k, {0xc8, 0x19, 0x03, 0x20}},
      {pf::kS10k, {0xbb, 0xd9, 0x83, 0xb0}},
      {pf::kF210, {0x32, 0x06, 0x40, 0xc8}},
      {pf::kS210, {0x2e, 0xf6, 0x60, 0xec}},
      {16, {0x65, 0x86}},
      {pf::kL555, {0x86, 0x65}},
      {pf::kL565, {0x26, 0xcb}},
  };
  for (const Case& k : cases) {
    for (const bool progressive : {false, true}) {
      EXPECT_EQ(OnePixel(k.f, {77, 200, 100, 50}, true, 0, 1, progressive), k.pixel) << k.f;
    }
  }
  struct Other {
    PixelFormat f;
    Rgba p;
    Bytes bytes;
  };
  const Other others[] = {
      {pf::kF10k, {0, 255, 255, 255}, {0xff, 0x3f, 0xcf, 0xf0}}, {pf::kF210, {0, 255, 255, 255}, {0x3f, 0xcf, 0xf3, 0xfc}},
      {pf::kS10k, {0, 255, 255, 255}, {0xeb, 0x3a, 0xce, 0xb0}}, {pf::kS210, {0, 255, 255, 255}, {0x3a, 0xce, 0xb3, 0xac}},
      {pf::kS10k, {0, 0, 0, 0}, {0x10, 0x04, 0x01, 0x00}},       {pf::kS210, {0, 0, 0, 0}, {0x04, 0x01, 0x00, 0x40}},
      {pf::kF10k, {0, 1, 2, 3}, {0x01, 0x00, 0x80, 0x30}},       {pf::kS10k, {0, 1, 2, 3}, {0x10, 0xc4, 0x71, 0x28}},
      {pf::kF210, {0, 1, 2, 3}, {0x00, 0x40, 0x20, 0x0c}},       {pf::kS210, {0, 1, 2, 3}, {0x04, 0x31, 0x1c, 0x4a}},
      {16, {0, 255, 255, 255}, {0x7f, 0xff}},                    {pf::kL555, {0, 255, 255, 255}, {0xff, 0x7f}},
      {pf::kL565, {0, 255, 255, 255}, {0xff, 0xff}},             {16, {0, 8, 4, 7}, {0x04, 0x00}},
      {pf::kL555, {0, 8, 4, 7}, {0x00, 0x04}},                   {pf::kL565, {0, 8, 4, 7}, {0x20, 0x08}},
      {16, {0, 0, 255, 0}, {0x03, 0xe0}},                        {pf::kL555, {0, 0, 255, 0}, {0xe0, 0x03}},
      {pf::kL565, {0, 0, 255, 0}, {0xe0, 0x07}},                 {pf::kVRGB, {0, 255, 255, 255}, {0xff, 0xeb, 0xeb, 0xeb}},
      {pf::kVRGB, {0, 0, 0, 0}, {0xff, 0x10, 0x10, 0x10}},       {pf::kVRGB, {0, 128, 128, 128}, {0xff, 0x7e, 0x7e, 0x7e}},
      {pf::kb64a, {0, 1, 128, 254}, {0xff, 0, 0x01, 0, 0x80, 0, 0xfe, 0}},
      {pf::kL64A, {0, 1, 128, 254}, {0, 0xff, 0, 0x01, 0, 0x80, 0, 0xfe}},
      {pf::kA46L, {0, 1, 128, 254}, {0, 0xfe, 0, 0x80, 0, 0x01, 0, 0xff}},
      {pf::kb48r, {0, 1, 128, 254}, {0x01, 0, 0x80, 0, 0xfe, 0}},
  };
  for (const Other& k : others) {
    for (const bool progressive : {false, true}) {
      EXPECT_EQ(OnePixel(k.f, k.p, false, 0, 1, progressive), k.bytes) << k.f;
    }
  }
  // Video range and 10-bit levels of single samples.
  const int samples[] = {0, 1, 2, 3, 4, 127, 128, 254, 255};
  const int vrgb[] = {16, 17, 18, 19, 19, 125, 126, 234, 235};
  const int s10[] = {64, 67, 71, 74, 78, 500, 504, 937, 940};
  for (int i = 0; i < 9; ++i) {
    const int v = samples[i];
    EXPECT_EQ(OnePixel(pf::kVRGB, {0, v, v, v}, false)[1], vrgb[i]) << v;
    const Bytes w = OnePixel(pf::kF210, {0, v, v, v}, false);
    const Bytes s = OnePixel(pf::kS210, {0, v, v, v}, false);
    EXPECT_EQ((w[2] & 3) << 8 | w[3], 4 * v) << v;
    EXPECT_EQ((s[2] & 3) << 8 | s[3], s10[i]) << v;
  }
}

TEST(Rgb8Targets, AlphaFills) {
  struct Case {
    PixelFormat f;
    size_t at;   // first byte of the alpha field
    Bytes opaque, transparent;
  };
  const Case cases[] = {
      {32, 0, {0xff}, {0}},           {pf::kABGR, 0, {0xff}, {0}},       {pf::kRGBA, 3, {0xff}, {0}},
      {pf::kBGRA, 3, {0xff}, {0}},    {pf::kVRGB, 0, {0xff}, {0}},       {pf::kb64a, 0, {0xff, 0}, {0, 0}},
      {pf::kL64A, 0, {0, 0xff}, {0, 0}}, {pf::kA46L, 6, {0, 0xff}, {0, 0}}, {pf::kv408, 3, {235}, {16}},
      {pf::kVUYA, 3, {235}, {16}},     {pf::kr408, 0, {255}, {0}},        {pf::kV416, 6, {0x00, 0xeb}, {0x00, 0x10}},
      {pf::kr4fl, 0, {0, 0, 0x80, 0x3f}, {0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    for (const int32_t fill : {1, 255, 257, -1, 0, 256, 512}) {
      const bool opaque = (fill & 0xFF) != 0;
      for (const bool progressive : {false, true}) {
        const Bytes px = OnePixel(k.f, {0, 10, 20, 30}, false, 0, fill, progressive);
        const Bytes& want = opaque ? k.opaque : k.transparent;
        EXPECT_EQ(Bytes(px.begin() + static_cast<std::ptrdiff_t>(k.at),
                        px.begin() + static_cast<std::ptrdiff_t>(k.at + want.size())),
                  want)
            << k.f << " fill " << fill;
      }
    }
  }
}

TEST(Rgb8Targets, WorkedYCbCrValues) {
  // Pure and secondary colours on the 876 scale (Y + 64, Cb, Cr), read from
  // "v410", and on the 219 scale (Y, Cb, Cr), read from "r408".
  struct Colour {
    Rgba p;
    std::array<std::array<int, 3>, 3> s876, s219;  // by matrix
  };
  const Colour colours[] = {
      {{0, 255, 0, 0}, {{{325, 362, 960}, {250, 410, 960}, {249, 408, 960}}}, {{{65, 91, 240}, {46, 103, 240}, {46, 102, 240}}}},
      {{0, 0, 255, 0}, {{{580, 214, 136}, {691, 166, 105}, {679, 168, 113}}}, {{{130, 53, 33}, {158, 41, 26}, {154, 42, 28}}}},
      {{0, 0, 0, 255}, {{{163, 960, 440}, {127, 960, 471}, {140, 960, 463}}}, {{{24, 240, 111}, {15, 240, 118}, {19, 240, 116}}}},
      {{0, 255, 255, 0}, {{{841, 64, 584}, {877, 64, 553}, {864, 64, 561}}}, {{{195, 16, 145}, {204, 16, 138}, {200, 16, 140}}}},
      {{0, 0, 255, 255}, {{{679, 662, 64}, {754, 614, 64}, {755, 616, 64}}}, {{{154, 165, 16}, {173, 153, 16}, {173, 154, 16}}}},
      {{0, 255, 0, 255}, {{{424, 810, 888}, {313, 858, 919}, {325, 856, 911}}}, {{{89, 203, 223}, {61, 215, 230}, {65, 214, 228}}}},
  };
  for (const Colour& k : colours) {
    for (int m = 0; m < 3; ++m) {
      const Bytes v = OnePixel(pf::kv410, k.p, false, m);
      const uint32_t w = v[0] | v[1] << 8 | v[2] << 16 | static_cast<uint32_t>(v[3]) << 24;
      EXPECT_EQ((std::array<int, 3>{static_cast<int>((w >> 12) & 1023), static_cast<int>((w >> 2) & 1023),
                                    static_cast<int>((w >> 22) & 1023)}),
                k.s876[static_cast<size_t>(m)])
          << m;
      const Bytes r = OnePixel(pf::kr408, k.p, false, m);
      EXPECT_EQ((std::array<int, 3>{r[1], r[2], r[3]}), k.s219[static_cast<size_t>(m)]) << m;
    }
  }
  struct Case {
    PixelFormat f;
    Rgba p;
    bool alpha;
    int32_t m;
    Bytes bytes;
  };
  const Case cases[] = {
      {pf::kv410, {0, 0, 0, 0}, false, 0, {0x00, 0x08, 0x04, 0x80}},
      {pf::kv410, {0, 255, 255, 255}, false, 1, {0x00, 0xc8, 0x3a, 0x80}},
      {pf::kv410, {0, 255, 0, 0}, false, 0, {0xa8, 0x55, 0x14, 0xf0}},
      {pf::kv408, {0, 0, 0, 0}, false, 2, {128, 16, 128, 235}},
      {pf::kVUYA, {0, 0, 0, 0}, false, 0, {128, 128, 16, 235}},
      {pf::kr408, {0, 0, 0, 0}, false, 1, {255, 0, 128, 128}},
      {pf::kr408, {0, 255, 255, 255}, false, 0, {255, 219, 128, 128}},
      {pf::kV416, {0, 0, 0, 0}, false, 0, {0, 0x80, 0, 0x80, 0, 0x10, 0, 0xeb}},
      {pf::kV416, {255, 255, 0, 0}, true, 0, {0x00, 0xf0, 0x80, 0x5a, 0x40, 0x51, 0x00, 0xeb}},
      {pf::kV416, {0, 0, 0, 0}, true, 0, {0, 0x80, 0, 0x80, 0, 0x10, 0, 0x10}},
      {pf::kv408, {255, 255, 0, 0}, true, 0, {91, 81, 240, 235}},
      {pf::kVUYA, {255, 255, 0, 0}, true, 0, {240, 91, 81, 235}},
      {pf::kr408, {255, 255, 0, 0}, true, 0, {255, 65, 91, 240}},
      {pf::kv408, {0, 0, 0, 255}, false, 0, {240, 40, 111, 235}},
      {pf::kr4fl, {0, 0, 0, 0}, false, 0, {0, 0, 0x80, 0x3f, 0, 0, 0, 0, 0x08, 0x20, 0, 0x3f, 0x08, 0x20, 0, 0x3f}},
  };
  for (const Case& k : cases) {
    for (const bool progressive : {false, true}) {
      EXPECT_EQ(OnePixel(k.f, k.p, k.alpha, k.m, 1, progressive), k.bytes) << k.f;
    }
  }
  // Coded alpha onto each alpha field.
  struct Alpha {
    int a;
    int video8;
    int v416;
    uint32_t r4fl;
  };
  const Alpha alphas[] = {{0, 16, 64 << 6, 0}, {1, 17, 67 << 6, std::bit_cast<uint32_t>(1.0f / 255.0f)},
                          {128, 126, 504 << 6, 0x3F008081u}, {254, 234, 937 << 6, std::bit_cast<uint32_t>(254.0f / 255.0f)},
                          {255, 235, 940 << 6, 0x3F800000u}};
  for (const Alpha& k : alphas) {
    const Rgba p{k.a, 1, 2, 3};
    EXPECT_EQ(OnePixel(pf::kv408, p, true)[3], k.video8) << k.a;
    EXPECT_EQ(OnePixel(pf::kVUYA, p, true)[3], k.video8) << k.a;
    EXPECT_EQ(OnePixel(pf::kr408, p, true)[0], k.a) << k.a;
    const Bytes v = OnePixel(pf::kV416, p, true);
    EXPECT_EQ(v[6] | v[7] << 8, k.v416) << k.a;
    const Bytes f = OnePixel(pf::kr4fl, p, true);
    EXPECT_EQ(f[0] | f[1] << 8 | f[2] << 16 | static_cast<uint32_t>(f[3]) << 24, k.r4fl) << k.a;
    EXPECT_EQ(OnePixel(pf::kVRGB, p, true)[0], k.a) << k.a;
    EXPECT_EQ(OnePixel(pf::kb64a, p, true)[0], k.a) << k.a;
  }
}

// Each float is one single-precision division of the code, which a multiply
// by the reciprocal would miss for some codes that occur here: every grey
// of 8 bits (codes / 1023, alpha / 255) and of 10 bits (codes / 4095, alpha
// / 1023), the two scans.
TEST(Rgb8Targets, FloatsAreDividedNotMultiplied) {
  const Target r4fl{pf::kr4fl, {"_r4fl", "Ar4fl"}};
  for (const CodingCase& c : {kRGBAi, kRGBAp, kRGBA10i, kRGBA10p}) {
    const int n = 1 << c.bits, scale = c.bits == 8 ? 876 : 3504;
    const float codes = c.bits == 8 ? 1023.0f : 4095.0f, alphas = static_cast<float>(n - 1);
    std::vector<Rgba> greys;
    for (int v = 0; v < n; ++v) greys.push_back({v, v, v, v});
    const Frame f = EncodeFrame(c, {greys});
    const Decoded d = Decode(Decoder(c, r4fl), f, 16 * n, 0, 1);
    int differ = 0;
    for (int v = 0; v < n; ++v) {
      const uint8_t* p = d.rows.data() + 16 * v;
      const auto at = [&](int k) {
        return std::bit_cast<float>(static_cast<uint32_t>(p[4 * k] | p[4 * k + 1] << 8 | p[4 * k + 2] << 16 |
                                                          static_cast<uint32_t>(p[4 * k + 3]) << 24));
      };
      const int y = OnScale(scale, v, c.bits);  // the grey's zero-based luma
      const float zero = static_cast<float>(scale * 128 / 219);
      EXPECT_EQ(at(1), static_cast<float>(y) / codes) << c.name << " " << v;
      EXPECT_EQ(at(0), static_cast<float>(v) / alphas) << c.name << " " << v;
      EXPECT_EQ(at(2), zero / codes) << c.name << " " << v;
      EXPECT_EQ(at(3), zero / codes) << c.name << " " << v;
      differ += static_cast<float>(y) * (1.0f / codes) != static_cast<float>(y) / codes ? 1 : 0;
      differ += static_cast<float>(v) * (1.0f / alphas) != static_cast<float>(v) / alphas ? 1 : 0;
    }
    EXPECT_GT(differ, 0) << c.name << ": the row holds codes where a reciprocal multiply rounds differently";
  }
}

TEST(Rgb8Targets, WorkedFourTwoTwoRows) {
  const Rgba red{0, 255, 0, 0}, green{0, 0, 255, 0}, blue{0, 0, 0, 255}, white{0, 255, 255, 255};
  struct Case {
    PixelFormat f;
    std::vector<Rgba> row;
    int32_t m;
    Bytes bytes;
  };
  const auto words16 = [](std::initializer_list<int> v, int shift) {
    Bytes b;
    for (int x : v) Put16(b, x << shift, true);
    return b;
  };
  const auto words32 = [](std::initializer_list<std::array<uint32_t, 3>> v) {
    Bytes b;
    for (const auto& w : v) Put32(b, w[0] | w[1] << 10 | w[2] << 20, true);
    return b;
  };
  const Case cases[] = {
      {pf::k2vuy, {red}, 0, {91, 81, 240, 81}},
      {pf::kyuvs, {red}, 0, {81, 91, 81, 240}},
      {pf::kUYVY, {red}, 0, {81, 240, 81, 91}},
      {pf::k2vuy, {red}, 1, {103, 62, 240, 62}},
      {pf::k2vuy, {red}, 2, {102, 62, 240, 62}},
      {pf::k2vuy, {red, blue}, 0, {128, 81, 208, 40}},
      {pf::k2vuy, {red, blue, green}, 0, {128, 81, 208, 40, 100, 146, 53, 146}},
      {pf::k2vuy, {red, white, blue}, 0, {0x64, 0x51, 0xD4, 0xEB, 0xD4, 0x28, 0x73, 0x28}},
      {pf::kyuvs, {red, white, blue}, 0, {0x51, 0x64, 0xEB, 0xD4, 0x28, 0xD4, 0x28, 0x73}},
      {pf::kUYVY, {red, white, blue}, 0, {0x51, 0xD4, 0xEB, 0x64, 0x28, 0x73, 0x28, 0xD4}},
      {pf::kv216, {red, blue}, 0, words16({512, 325, 830, 163}, 6)},
      {pf::kY216, {red, blue}, 0, words16({512, 325, 830, 163}, 4)},
      {pf::kv216, {red, white, blue}, 0, words16({400, 325, 848, 940, 848, 163, 458, 163}, 6)},
      {pf::kY216, {red, white, blue}, 0, words16({400, 325, 848, 940, 848, 163, 458, 163}, 4)},
      {pf::kv210, {red, white, blue}, 0, words32({{400, 325, 848}, {940, 848, 163}, {458, 163, 0}})},
      {pf::kv210, {{0, 0, 0, 0}}, 0, words32({{512, 64, 512}, {64, 0, 0}})},
  };
  for (const Case& k : cases) {
    for (const CodingCase& c : kCodingCases) {
      const Frame f = EncodeFrame(c, {k.row});
      for (const Target& t : kTargets) {
        if (t.format != k.f) continue;
        const Decoded d = Decode(Decoder(c, t), f, static_cast<int32_t>(Stored(k.f, static_cast<int32_t>(k.row.size()))),
                                 k.m, 1);
        EXPECT_EQ(d.rows, k.bytes) << Decoder(c, t) << " width " << k.row.size();
      }
    }
  }
  // "v210" rows of widths 1 to 13 take 8, 8, 12, 12, 16, 16, 24, 24, 28, 28,
  // 32, 32 and 40 bytes, bits 30 and 31 of every word zero; black fills every
  // full group with 512, 64, 512 and 64, 512, 64.
  const int64_t lengths[] = {8, 8, 12, 12, 16, 16, 24, 24, 28, 28, 32, 32, 40};
  for (int32_t w = 1; w <= 13; ++w) {
    EXPECT_EQ(Stored(pf::kv210, w), lengths[w - 1]);
    const Frame f = EncodeFrame(kRGBp, {std::vector<Rgba>(static_cast<size_t>(w), Rgba{0, 255, 255, 255})});
    const Decoded d = Decode("VorelRGB8bfpTov210Decode", f, static_cast<int32_t>(lengths[w - 1]), 0, 1);
    ASSERT_EQ(d.rows.size(), static_cast<size_t>(lengths[w - 1]));
    EXPECT_TRUE(d.onlyRows);
    for (size_t i = 3; i < d.rows.size(); i += 4) EXPECT_EQ(d.rows[i] & 0xC0, 0) << w;
    if (w % 6 == 0) {
      for (size_t i = 0; i < d.rows.size(); i += 8) {
        const uint32_t w0 = d.rows[i] | d.rows[i + 1] << 8 | d.rows[i + 2] << 16 | uint32_t(d.rows[i + 3]) << 24;
        const uint32_t w1 = d.rows[i + 4] | d.rows[i + 5] << 8 | d.rows[i + 6] << 16 | uint32_t(d.rows[i + 7]) << 24;
        EXPECT_EQ(w0, 512u | 940u << 10 | 512u << 20);
        EXPECT_EQ(w1, 940u | 512u << 10 | 940u << 20);
      }
    }
  }
}

// The first pair of each row takes nothing from the row before.
TEST(Rgb8Targets, FourTwoTwoRowsStartAfresh) {
  const Rgba red{0, 255, 0, 0}, blue{0, 0, 0, 255};
  for (const CodingCase& c : kCodingCases) {
    const Frame one = EncodeFrame(c, {{red, red}, {blue, blue}});
    const Frame two = EncodeFrame(c, {{red, blue}, {blue, blue}});
    for (const Target& t : kTargets) {
      const vorel::PixelFormatInfo* info = vorel::FindPixelFormat(t.format);
      if (info->chroma != vorel::ChromaSampling::k422) continue;
      const int32_t stride = static_cast<int32_t>(Stored(t.format, 2));
      const Decoded a = Decode(Decoder(c, t), one, stride, 0, 1), b = Decode(Decoder(c, t), two, stride, 0, 1);
      EXPECT_EQ(Bytes(a.rows.begin() + stride, a.rows.end()), Bytes(b.rows.begin() + stride, b.rows.end()))
          << Decoder(c, t);
      EXPECT_NE(Bytes(a.rows.begin(), a.rows.begin() + stride), Bytes(b.rows.begin(), b.rows.begin() + stride));
    }
  }
}

// ---------------------------------------------------------------------------
// Lossless paths: decoding into the 16-bit and 10-bit R'G'B' layouts and
// coding them again gives the 8-bit samples back; "VRGB" keeps 220 levels.

TEST(Rgb8Targets, WideLayoutsRoundTripExactly) {
  std::vector<Rgba> all;
  for (int v = 0; v < 256; ++v) all.push_back({255 - v, v, (v * 7) & 255, (v * 13 + 5) & 255});
  struct Case {
    PixelFormat f;
    const char* token[2];
    bool keepsAlpha;
  };
  const Case cases[] = {{pf::kb64a, {"b64_", "b64a"}, true}, {pf::kL64A, {"L64_", "L64A"}, true},
                        {pf::kA46L, {"_46L", "A46L"}, true}, {pf::kb48r, {"b48r", "b48r"}, false},
                        {pf::kF10k, {"F10k", "F10k"}, false}, {pf::kF210, {"F210", "F210"}, false},
                        {pf::kS10k, {"S10k", "S10k"}, false}, {pf::kS210, {"S210", "S210"}, false}};
  for (const Case& k : cases) {
    for (const CodingCase& c : kCodingCases) {
      if (c.alpha && !k.keepsAlpha) continue;
      const Frame f = EncodeFrame(c, {all, all});
      const int32_t stride = static_cast<int32_t>(Stored(k.f, 256));
      const Target t{k.f, {k.token[0], k.token[1]}};
      const Decoded d = Decode(Decoder(c, t), f, stride, 0, 1);
      ASSERT_EQ(d.status, 0);
      // Code the decoded image again from the wide layout.
      GuardedImage wide(2, stride);
      wide.Fill(d.rows, static_cast<size_t>(stride));
      std::vector<uint8_t> coded(f.coded.size());
      Cursor e{0, 0};
      Args a;
      a.width = 256;
      a.height = 2;
      a.rowBytes = stride;
      a.baseAddr = wide.base();
      a.codedBuffer = coded.data();
      const std::string encoder = std::string("Vorel") + c.name + "From" + k.token[c.alpha ? 1 : 0] + "Encode";
      ASSERT_EQ(CallRoutine(*RoutineNamed(encoder), a, e), 0) << encoder;
      EXPECT_EQ(e, f.end) << encoder;
      EXPECT_EQ(coded, f.coded) << encoder;
    }
  }
  // "VRGB": 36 of the 256 values come back changed, 4 as 3 and 131 as 132.
  std::vector<Rgba> greys;
  for (int v = 0; v < 256; ++v) greys.push_back({0, v, v, v});
  const Frame f = EncodeFrame(kRGBi, {greys});
  const Decoded d = Decode("VorelRGB8bfiTo_VRGBDecode", f, 4 * 256, 0, 1);
  GuardedImage vrgb(1, 4 * 256);
  vrgb.Fill(d.rows, 4 * 256);
  std::vector<uint8_t> coded(f.coded.size());
  Cursor e{0, 0};
  Args a;
  a.width = 256;
  a.height = 1;
  a.rowBytes = 4 * 256;
  a.baseAddr = vrgb.base();
  a.codedBuffer = coded.data();
  ASSERT_EQ(CallRoutine(*RoutineNamed("VorelRGB8bfiFrom_VRGBEncode"), a, e), 0);
  Frame back{coded, {0, 0}, e, {std::vector<Rgba>(256)}};
  const Decoded argb = Decode("VorelRGB8bfiTo_RGBDecode", back, 4 * 256, 0, 1);
  int changed = 0;
  for (int v = 0; v < 256; ++v) changed += argb.rows[static_cast<size_t>(4 * v + 1)] != v ? 1 : 0;
  EXPECT_EQ(changed, 36);
  EXPECT_EQ(argb.rows[4 * 4 + 1], 3);
  EXPECT_EQ(argb.rows[4 * 131 + 1], 132);
}

// ---------------------------------------------------------------------------
// The 10-bit codings' verify-decoder.

// Frames of every Y'CbCr and float layout of the 10-bit family's choice,
// flags 0 to 3, under each matrix, go back through VorelRGBA10bfRedecode
// into their own layout to the reference bytes of the frame's samples (read
// through the lossless decode into "b64a"), on the encoder's cursor: the
// frames coded from "b64a" in the coding the choice names, and, where the
// registry holds the family's encoder from the layout, the frames that
// encoder codes from the layout's image.
TEST(Rgb8Targets, TenBitVerifyDecoderOfEveryYCbCrLayout) {
  std::mt19937 rng(81);
  for (const PixelFormat f : kTenBitTargets) {
    if (vorel::FindPixelFormat(f)->model == vorel::ColourModel::kRGB) continue;
    for (uint32_t flags = 0; flags < 4; ++flags) {
      const CodingFormat coding = RGBA10bfCodingFormatFor(f, flags);
      const bool alpha = vorel::FindCoding(coding)->alpha;
      const bool encoder = vorel::FindRoutine(vorel::Direction::kEncode, f, coding, false) != nullptr;
      for (const int32_t width : {1, 2, 5, 6, 13}) {
        const int32_t height = 3, m = static_cast<int32_t>(rng() % 3);
        const size_t used = static_cast<size_t>(std::clamp<int64_t>(Stored(f, width), 1, 1 << 20));
        const int32_t stride = static_cast<int32_t>(used);
        std::vector<std::vector<Rgba>> rows;
        for (int32_t y = 0; y < height; ++y) rows.push_back(RandomPixels(rng, static_cast<size_t>(width), 10));
        // Each frame from word 0, in a buffer of its header and bound.
        std::vector<std::pair<std::vector<uint8_t>, Cursor>> frames;
        const auto encode = [&](PixelFormat from, uint32_t fromFlags, const GuardedImage& image, int32_t rowBytes) {
          std::vector<uint8_t> coded(20 + RGBA10bfpCodingBufferSize(width, height));
          Cursor e{};
          EXPECT_EQ(VorelRGBA10bfEncode(from, fromFlags, width, height, rowBytes, image.base(), m, &e.wordPos,
                                        &e.bitPos, coded.data()),
                    0)
              << FormatText(from);
          frames.push_back({coded, e});
        };
        GuardedImage source(height, 8 * width);
        source.Fill(SourceBytes(10, rows), static_cast<size_t>(8 * width));
        encode(pf::kb64a, alpha ? flags | 1u : flags & ~1u, source, 8 * width);
        const std::vector<uint8_t> native = frames.front().first;
        if (encoder) {
          // The layout's image: the native frame decoded into it.
          GuardedImage image(height, stride);
          std::vector<uint8_t> rowBuffer(RGB10bfpRowBufferSize(width));
          Cursor d{};
          ASSERT_EQ(VorelRGBA10bfDecode(f, width, height, stride, image.base(), m, &d.wordPos, &d.bitPos,
                                        native.data(), 0, rowBuffer.data()),
                    0);
          encode(f, flags, image, stride);
        }
        for (const auto& [coded, end] : frames) {
          const std::string label = FormatText(f) + " flags " + std::to_string(flags) + " width " +
                                    std::to_string(width) + (&coded == &frames.front().first ? " native" : " encoder");
          // The frame's samples.
          GuardedImage wide(height, 8 * width);
          std::vector<uint8_t> rowBuffer(RGB10bfpRowBufferSize(width));
          Cursor w{};
          ASSERT_EQ(VorelRGBA10bfDecode(pf::kb64a, width, height, 8 * width, wide.base(), 0, &w.wordPos, &w.bitPos,
                                        coded.data(), 0, rowBuffer.data()),
                    0)
              << label;
          std::vector<uint8_t> want;
          for (int32_t y = 0; y < height; ++y) {
            std::vector<Rgba> px(static_cast<size_t>(width));
            for (int32_t x = 0; x < width; ++x) {
              for (int s = 0; s < 4; ++s) {
                const uint8_t* q = wide.Row(y) + 8 * x + 2 * s;
                px[static_cast<size_t>(x)][static_cast<size_t>(s)] = (q[0] << 8 | q[1]) >> 6;
              }
            }
            const std::vector<uint8_t> r = ReferenceRow(f, px, alpha, true, m, 10);
            want.insert(want.end(), r.begin(), r.end());
          }
          GuardedImage out(height, stride);
          Cursor r{};
          EXPECT_EQ(VorelRGBA10bfRedecode(f, flags, width, height, stride, out.base(), m, &r.wordPos, &r.bitPos,
                                          coded.data(), 0, rowBuffer.data()),
                    0)
              << label;
          EXPECT_EQ(r, end) << label;
          EXPECT_EQ(out.Packed(used), want) << label;
          EXPECT_TRUE(out.OnlyRowsWritten(used)) << label;
        }
      }
    }
  }
}

}  // namespace
