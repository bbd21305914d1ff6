// What the demo, the benchmarks and the fuzz targets share: every routine
// table, the buffer sizes each routine works with, calls through the table,
// built-in frames in any pixel format, and the losslessness test.
//
// Nothing here names a routine: routines are found by walking the tables by
// direction, pixel format, coding and implementation type, so routines that
// land in a table are picked up by every tool.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_registry.h"
#include "families/ycbcr8_422/routines.h"
#include "families/ycbcr8_422_signed/routines.h"

using vorel::Fcc;
namespace cf = vorel::cf;

namespace vorel::harness {

// ---------------------------------------------------------------------------
// Routine tables and their buffer sizes.

// A family's routine table. Each routine carries its own coded-size bound
// and row-buffer size, what a caller allocates for it.
struct FamilyTable {
  const RoutineEntry* entries;
  size_t count;
};

// Every routine table of the registry, which the universal entry points
// dispatch through.
inline const std::vector<FamilyTable>& Tables() {
  static const std::vector<FamilyTable> tables = [] {
    std::vector<FamilyTable> v;
    for (size_t i = 0; i < kFamilyCount; ++i) {
      v.push_back(FamilyTable{kFamilies[i]->routines->entries, kFamilies[i]->routines->count});
    }
    return v;
  }();
  return tables;
}

// One routine and the table it came from.
struct Routine {
  const RoutineEntry* entry;
  const FamilyTable* table;

  const RoutineEntry& operator*() const { return *entry; }
  const RoutineEntry* operator->() const { return entry; }
  int64_t CodedBound(int32_t w, int32_t h) const { return entry->codedBound(w, h); }
  int64_t RowBufferBytes(int32_t w) const { return entry->rowBufferBytes(w); }
};

using vorel::TakesAlphaFill;
using vorel::TakesMatrix;
using vorel::TakesRowBuffer;

// Every routine of every table, in table order.
inline const std::vector<Routine>& AllRoutines() {
  static const std::vector<Routine> all = [] {
    std::vector<Routine> v;
    for (const FamilyTable& t : Tables()) {
      for (size_t i = 0; i < t.count; ++i) v.push_back(Routine{&t.entries[i], &t});
    }
    return v;
  }();
  return all;
}

inline const std::vector<Routine>& RoutinesOf(Direction d) {
  static const std::vector<Routine> enc = [] {
    std::vector<Routine> v;
    for (const Routine& r : AllRoutines()) {
      if (r->direction == Direction::kEncode) v.push_back(r);
    }
    return v;
  }();
  static const std::vector<Routine> dec = [] {
    std::vector<Routine> v;
    for (const Routine& r : AllRoutines()) {
      if (r->direction == Direction::kDecode) v.push_back(r);
    }
    return v;
  }();
  return d == Direction::kEncode ? enc : dec;
}

// First routine with this direction, coding, pixel format and implementation type.
inline const Routine* RoutineFor(Direction d, CodingFormat coding, PixelFormat format, bool vector) {
  for (const Routine& r : RoutinesOf(d)) {
    if (r->coding == coding && r->format == format && r->vector == vector) return &r;
  }
  return nullptr;
}

// Calls a routine through its table row with the arguments its own argument
// list takes; the others get the values the named C function passes.
struct Cursor {
  int32_t wordPos = 0;
  uint32_t bitPos = 0;
  int64_t Bits() const { return static_cast<int64_t>(wordPos) * 32 + bitPos; }
  bool operator==(const Cursor&) const = default;
};

// Bit offset from the buffer's start of the end of a routine that started at
// `start`: a routine adds the index of its end word, counted from the
// buffer's start, to the caller's wordPos.
inline int64_t EndBit(const Cursor& start, const Cursor& end) {
  return (static_cast<int64_t>(end.wordPos) - start.wordPos) * 32 + end.bitPos;
}

inline CodecStatus Call(const Routine& r, int32_t width, int32_t height, int32_t rowBytes, void* baseAddr,
                        Cursor& cursor, void* codedBuffer, void* rowBuffer = nullptr, int32_t ycbcrMatrix = 0,
                        int32_t alphaFill = 1) {
  const Signature s = r->signature;
  const RoutineCall call{width,
                         height,
                         rowBytes,
                         baseAddr,
                         TakesMatrix(s) ? ycbcrMatrix : 0,
                         &cursor.wordPos,
                         &cursor.bitPos,
                         codedBuffer,
                         TakesRowBuffer(s) ? rowBuffer : nullptr,
                         TakesAlphaFill(s) ? alphaFill : 1};
  return r->call(call);
}

// Statuses 16 to 20 report misalignment after a successful run.
inline bool Succeeded(CodecStatus s) { return s == kVorelOk || s >= kVorelMisalignedBaseAddr; }

// ---------------------------------------------------------------------------
// Names.

inline std::string FormatText(PixelFormat f) {
  if (f < 0x01000000u) return std::to_string(f);
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((f >> shift) & 0xFFu);
  return s;
}

inline std::string CodingText(CodingFormat c) {
  if (const CodingInfo* info = FindCoding(c)) return info->name;
  if (c == 0) return "(row form)";
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", c);
  return buf;
}

// ---------------------------------------------------------------------------
// What a coding holds, read from its name: model, alpha, bits, sample
// convention, chroma sampling. A pixel format is native to a coding when
// its stored samples are the coding's samples, so a round trip gives back
// its bytes exactly.

struct CodingTraits {
  bool known = false;
  ColourModel model = ColourModel::kRGB;
  bool alpha = false;
  int bits = 0;
  SampleRange range = SampleRange::kFull;
  ChromaSampling chroma = ChromaSampling::kNone;
};

inline CodingTraits TraitsOf(CodingFormat c) {
  CodingTraits t;
  const CodingInfo* info = FindCoding(c);
  if (info == nullptr) return t;
  std::string n = info->name;
  if (n.rfind("YCbCr", 0) == 0) {
    t.model = ColourModel::kYCbCr;
    n = n.substr(5);
  } else if (n.rfind("RGB", 0) == 0) {
    n = n.substr(3);
  } else {
    return t;
  }
  t.alpha = info->alpha;
  if (t.alpha) n = n.substr(1);
  size_t i = 0;
  while (i < n.size() && n[i] >= '0' && n[i] <= '9') t.bits = t.bits * 10 + (n[i++] - '0');
  if (i + 1 >= n.size() || n[i] != 'b') return t;
  switch (n[i + 1]) {
    case 'f': t.range = SampleRange::kFull; break;
    case 'v': t.range = SampleRange::kVideo; break;
    case 'u': t.range = SampleRange::kZeroBasedLuma; break;
    case 'w': t.range = SampleRange::kSignedChroma; break;
    default: return t;
  }
  const std::string sampling = n.substr(i + 2);
  t.chroma = sampling.rfind("422", 0) == 0 ? ChromaSampling::k422
             : sampling.rfind("444", 0) == 0 ? ChromaSampling::k444
                                             : ChromaSampling::kNone;
  t.known = true;
  return t;
}

inline bool IsNative(CodingFormat coding, PixelFormat format) {
  const CodingTraits t = TraitsOf(coding);
  const PixelFormatInfo* f = FindPixelFormat(format);
  return t.known && f != nullptr && f->model == t.model && f->chroma == t.chroma && f->componentBits == t.bits &&
         f->range == t.range;
}

// ---------------------------------------------------------------------------
// Images.

struct Image {
  PixelFormat format = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;  // positive: rows top first
  std::vector<uint8_t> bytes;

  int64_t StoredRowBytes() const { return vorel::StoredRowBytes(format, width); }
  int64_t UncompressedBytes() const { return StoredRowBytes() * height; }
  uint8_t* Row(int32_t y) { return bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(rowBytes); }
  const uint8_t* Row(int32_t y) const {
    return bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
  }
};

inline Image MakeImage(PixelFormat format, int32_t width, int32_t height) {
  Image im;
  im.format = format;
  im.width = width;
  im.height = height;
  im.rowBytes = static_cast<int32_t>(vorel::StoredRowBytes(format, width));
  im.bytes.assign(static_cast<size_t>(im.rowBytes) * static_cast<size_t>(height), 0);
  return im;
}

// Equal stored samples; alpha is compared only when the coding carries it
// (decoders of codings without alpha write the fill value). Units the
// comparison helpers do not know are compared byte for byte.
inline bool SameSamples(const Image& a, const Image& b, bool compareAlpha) {
  if (a.width != b.width || a.height != b.height || a.format != b.format) return false;
  const CodecStatus s = i0F(a.format, compareAlpha ? 1 : 0, static_cast<uint32_t>(a.width),
                            static_cast<uint32_t>(a.height), a.rowBytes, a.bytes.data(), b.rowBytes, b.bytes.data());
  if (s != kVorelUnsupported) return s == kVorelOk;
  // Layouts i0F does not compare: every stored byte, but the alpha field of
  // each pixel when alpha is left out.
  const PixelFormatInfo* f = FindPixelFormat(a.format);
  const bool skipAlpha = !compareAlpha && f != nullptr && HasAlpha(*f) && f->unit == PixelUnit::kPixel;
  const size_t alphaAt = skipAlpha ? static_cast<size_t>(f->places.a) : 0;
  const size_t alphaBytes = skipAlpha ? (f->codeBits <= 8 ? 1u : f->codeBits <= 16 ? 2u : 4u) : 0;
  const size_t n = static_cast<size_t>(a.StoredRowBytes());
  for (int32_t y = 0; y < a.height; ++y) {
    for (size_t i = 0; i < n; ++i) {
      const size_t inUnit = skipAlpha ? i % f->unitBytes : 0;
      if (skipAlpha && inUnit >= alphaAt && inUnit < alphaAt + alphaBytes) continue;
      if (a.Row(y)[i] != b.Row(y)[i]) return false;
    }
  }
  return true;
}

// A coded frame and the cursor at its end (it starts at word 0, bit 0).
struct Coded {
  std::vector<uint8_t> bytes;
  Cursor end;
  CodecStatus status = kVorelOk;
  int64_t Size() const { return (end.Bits() + 7) / 8; }
};

// Encodes into `c`, whose buffer is kept from call to call (the bound plus
// the header bytes a caller provides).
inline void EncodeInto(const Routine& enc, const Image& im, Coded& c) {
  const size_t size = static_cast<size_t>(enc.CodedBound(im.width, im.height)) + kFrameHeaderBytes;
  if (c.bytes.size() != size) c.bytes.assign(size, 0);
  c.end = Cursor{};
  c.status = Call(enc, im.width, im.height, im.rowBytes, const_cast<uint8_t*>(im.bytes.data()), c.end,
                  c.bytes.data());
}

inline Coded Encode(const Routine& enc, const Image& im) {
  Coded c;
  EncodeInto(enc, im, c);
  return c;
}

// Decodes into `out` (already shaped); rowBuffer is sized for the routine.
inline CodecStatus Decode(const Routine& dec, const Coded& c, Image& out, std::vector<uint8_t>& rowBuffer,
                          Cursor& end) {
  if (TakesRowBuffer(dec->signature)) rowBuffer.resize(static_cast<size_t>(dec.RowBufferBytes(out.width)));
  end = Cursor{};
  return Call(dec, out.width, out.height, out.rowBytes, out.bytes.data(), end, const_cast<uint8_t*>(c.bytes.data()),
              rowBuffer.data());
}

// ---------------------------------------------------------------------------
// Built-in frames.

enum class FrameKind { kGradient, kTexture, kBars, kNoise };
inline constexpr FrameKind kFrameKinds[] = {FrameKind::kGradient, FrameKind::kTexture, FrameKind::kBars,
                                            FrameKind::kNoise};

inline const char* KindName(FrameKind k) {
  switch (k) {
    case FrameKind::kGradient: return "gradient";
    case FrameKind::kTexture: return "texture";
    case FrameKind::kBars: return "bars";
    case FrameKind::kNoise: return "noise";
  }
  return "?";
}

namespace detail {

inline uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  return h;
}

// Smoothly interpolated lattice noise in -1..1 with cells of `cell` pixels.
inline double ValueNoise(int32_t x, int32_t y, int cell, uint32_t seed) {
  const int32_t cx = x / cell, cy = y / cell;
  const double fx = static_cast<double>(x % cell) / cell, fy = static_cast<double>(y % cell) / cell;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto v = [&](int32_t i, int32_t j) {
    return static_cast<double>(Hash(static_cast<uint32_t>(i), static_cast<uint32_t>(j), seed) >> 8) / 8388608.0 - 1.0;
  };
  const double top = v(cx, cy) + (v(cx + 1, cy) - v(cx, cy)) * sx;
  const double bottom = v(cx, cy + 1) + (v(cx + 1, cy + 1) - v(cx, cy + 1)) * sx;
  return top + (bottom - top) * sy;
}

// Noise shaped like natural images: octaves whose amplitude falls with
// frequency, plus a little sensor grain.
inline double Texture(int32_t x, int32_t y, uint32_t seed, double amplitude) {
  static constexpr int kCells[] = {256, 128, 64, 32, 16, 8, 4, 2};
  static constexpr double kWeights[] = {1.0, 0.62, 0.38, 0.24, 0.15, 0.09, 0.06, 0.035};
  double s = 0;
  for (size_t o = 0; o < std::size(kCells); ++o) s += kWeights[o] * ValueNoise(x, y, kCells[o], seed + 17 * o);
  const double grain = static_cast<double>(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed ^ 0xA5u) & 3u) - 1.5;
  return amplitude * s / 2.6 + grain;
}

inline uint8_t Clamp8(double v, int lo, int hi) {
  const long r = std::lround(v);
  return static_cast<uint8_t>(r < lo ? lo : r > hi ? hi : r);
}

// 75% colour bars: white, yellow, cyan, green, magenta, red, blue, black.
inline constexpr uint8_t kBars[8][3] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
                                        {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128}};

}  // namespace detail

// The master frames are written as "2vuy" (Cb, Y'0, Cr, Y'1 a pair); frames
// in other pixel formats are made from them by the codec's own routines.
inline constexpr PixelFormat kMasterFormat = Fcc("2vuy");

inline void FillMaster(Image& im, FrameKind kind, uint32_t seed) {
  const int32_t pairs = (im.width + 1) / 2;
  for (int32_t y = 0; y < im.height; ++y) {
    uint8_t* p = im.Row(y);
    for (int32_t k = 0; k < pairs; ++k, p += 4) {
      const int32_t x = 2 * k;
      uint8_t y0 = 0, y1 = 0, cb = 0, cr = 0;
      switch (kind) {
        case FrameKind::kGradient: {
          auto luma = [&](int32_t xx) { return 16.0 + 219.0 * (0.65 * xx / im.width + 0.35 * y / im.height); };
          y0 = detail::Clamp8(luma(x), 16, 235);
          y1 = detail::Clamp8(luma(x + 1), 16, 235);
          cb = detail::Clamp8(16.0 + 224.0 * x / im.width, 16, 240);
          cr = detail::Clamp8(240.0 - 224.0 * y / im.height, 16, 240);
          break;
        }
        case FrameKind::kTexture: {
          y0 = detail::Clamp8(120 + detail::Texture(x, y, seed, 95), 16, 235);
          y1 = detail::Clamp8(120 + detail::Texture(x + 1, y, seed, 95), 16, 235);
          cb = detail::Clamp8(128 + detail::Texture(x, y, seed + 101, 30), 16, 240);
          cr = detail::Clamp8(128 + detail::Texture(x, y, seed + 202, 30), 16, 240);
          break;
        }
        case FrameKind::kBars: {
          const uint8_t* b = detail::kBars[static_cast<int64_t>(x) * 8 / im.width];
          y0 = y1 = b[0];
          cb = b[1];
          cr = b[2];
          break;
        }
        case FrameKind::kNoise: {
          const uint32_t h = detail::Hash(static_cast<uint32_t>(k), static_cast<uint32_t>(y), seed);
          cb = static_cast<uint8_t>(h);
          y0 = static_cast<uint8_t>(h >> 8);
          cr = static_cast<uint8_t>(h >> 16);
          y1 = static_cast<uint8_t>(h >> 24);
          break;
        }
      }
      p[0] = cb;
      p[1] = y0;
      p[2] = cr;
      p[3] = y1;
    }
  }
}

// Random bytes over every stored row.
inline void FillNoise(Image& im, uint32_t seed) {
  const int64_t n = im.StoredRowBytes();
  for (int32_t y = 0; y < im.height; ++y) {
    uint8_t* p = im.Row(y);
    for (int64_t i = 0; i < n; ++i) {
      p[i] = static_cast<uint8_t>(detail::Hash(static_cast<uint32_t>(i), static_cast<uint32_t>(y), seed) >> 11);
    }
  }
}

// Re-expresses a master frame in `format`: encoded from the master format and
// decoded into `format` through a coding that has both routines (codings
// without alpha and interlaced ones first). Returns false when no coding links them.
inline bool FromMaster(const Image& master, PixelFormat format, Image& out) {
  const Routine* bestEnc = nullptr;
  const Routine* bestDec = nullptr;
  int bestRank = 1 << 30;
  for (const Routine& e : RoutinesOf(Direction::kEncode)) {
    if (e->format != master.format) continue;
    const Routine* d = RoutineFor(Direction::kDecode, e->coding, format, false);
    if (d == nullptr) continue;
    const CodingInfo* info = FindCoding(e->coding);
    const int rank = (TraitsOf(e->coding).alpha ? 2 : 0) + (info != nullptr && info->interlaced ? 0 : 1);
    if (rank < bestRank) {
      bestRank = rank;
      bestEnc = &e;
      bestDec = d;
    }
  }
  if (bestEnc == nullptr) return false;
  const Coded c = Encode(*bestEnc, master);
  if (!Succeeded(c.status)) return false;
  out = MakeImage(format, master.width, master.height);
  std::vector<uint8_t> rowBuffer;
  Cursor end;
  return Succeeded(Decode(*bestDec, c, out, rowBuffer, end));
}

inline Image MasterFrame(FrameKind kind, int32_t width, int32_t height, uint32_t seed = 1) {
  Image master = MakeImage(kMasterFormat, width, height);
  FillMaster(master, kind, seed);
  return master;
}

// A built-in frame of `kind` in `format`: the master frame itself, random
// bytes for the noise frame, or the master frame re-expressed. Empty (width
// 0) when the format cannot be made.
inline Image FrameFromMaster(const Image& master, PixelFormat format, FrameKind kind, uint32_t seed = 1) {
  if (format == master.format) return master;
  Image im = MakeImage(format, master.width, master.height);
  if (kind == FrameKind::kNoise) {
    FillNoise(im, seed);
    return im;
  }
  if (FromMaster(master, format, im)) return im;
  // No coding links the two formats: a layout of the master's unit size
  // takes the master's bytes as they stand (each field keeps its smoothness).
  const PixelFormatInfo* f = FindPixelFormat(format);
  const PixelFormatInfo* m = FindPixelFormat(master.format);
  if (f == nullptr || m == nullptr || f->unit != m->unit || f->unitBytes != m->unitBytes) return Image{};
  im = MakeImage(format, master.width, master.height);
  im.bytes = master.bytes;
  return im;
}

inline Image MakeFrame(PixelFormat format, FrameKind kind, int32_t width, int32_t height, uint32_t seed = 1) {
  return FrameFromMaster(MasterFrame(kind, width, height, seed), format, kind, seed);
}

// The encoder and scalar decoder of `coding` for a pixel format native to
// it, when both exist: the route on which its coded samples can be checked
// exactly whatever pixel format a frame was coded from.
struct NativeRoute {
  const Routine* encoder = nullptr;
  const Routine* decoder = nullptr;
  explicit operator bool() const { return encoder != nullptr && decoder != nullptr; }
};

inline NativeRoute NativeRouteOf(CodingFormat coding) {
  for (const Routine& e : RoutinesOf(Direction::kEncode)) {
    if (e->coding != coding || !IsNative(coding, e->format)) continue;
    if (const Routine* d = RoutineFor(Direction::kDecode, coding, e->format, false)) return NativeRoute{&e, d};
  }
  return NativeRoute{};
}

// Whether a coded frame (from word 0, bit 0) holds exactly the samples that
// the coding's native route decodes and codes again to the same bits.
// `scratch` and `again` keep their buffers from call to call.
inline bool CodedSamplesKept(const NativeRoute& route, const Coded& c, int32_t width, int32_t height,
                             Image& scratch, Coded& again) {
  if (scratch.format != (*route.decoder)->format || scratch.width != width || scratch.height != height) {
    scratch = MakeImage((*route.decoder)->format, width, height);
  }
  std::vector<uint8_t> rowBuffer;
  Cursor end;
  if (!Succeeded(Decode(*route.decoder, c, scratch, rowBuffer, end)) || !(end == c.end)) return false;
  EncodeInto(*route.encoder, scratch, again);
  const size_t n = static_cast<size_t>(c.Size());
  return Succeeded(again.status) && again.end == c.end && std::memcmp(again.bytes.data(), c.bytes.data(), n) == 0;
}

}  // namespace vorel::harness
