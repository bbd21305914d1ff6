// Frames for the tools: built-in synthetic frames and photographs read from
// binary PPM files, each made as an R'G'B' master of 8 or 16 bits and
// expressed in any pixel format through the library's own routines, each
// layout in its own colour model and chroma sampling:
//
//   an R'G'B' layout     through an R'G'B' coding (the master's samples as they are),
//   a 4:4:4 layout       through a Y'CbCr 4:4:4 coding (converted, full chroma),
//   a 4:2:2 layout       through a Y'CbCr 4:2:2 coding (converted and resampled),
//
// always encoded from the master's layout and decoded into the wanted one. A
// layout no coding links to the master's takes the samples of a linked
// layout of its own kind (Rearranged).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "support/coding.h"
#include "support/routines.h"

namespace vorel::test {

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

// The masters' layouts: "24", R', G', B' bytes (a binary PPM's own order),
// and for masters of more than 8 bits "b48r", the same order in big-endian
// 16-bit fields (a 16-bit binary PPM's).
inline constexpr PixelFormat kMasterFormat = pf::k24;
inline constexpr PixelFormat kMasterFormat16 = pf::kb48r;

// Families through none of whose codings a frame is made (ExpressIn).
using Families = std::span<const FamilyDescription* const>;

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
  for (size_t o = 0; o < std::size(kCells); ++o) {
    s += kWeights[o] * ValueNoise(x, y, kCells[o], seed + 17 * static_cast<uint32_t>(o));
  }
  const double grain =
      static_cast<double>(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed ^ 0xA5u) & 3u) - 1.5;
  return amplitude * s / 2.6 + grain;
}

// `v` rounded into 0..max.
inline long RoundInto(double v, long max) {
  const long r = std::lround(v);
  return r < 0 ? 0 : r > max ? max : r;
}

// 75% colour bars: white, yellow, cyan, green, magenta, red, blue, black.
inline constexpr uint8_t kBars[8][3] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                        {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {0, 0, 0}};

}  // namespace detail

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

// A synthetic master: R'G'B' of a kind (noise: random bytes), in
// kMasterFormat, or in kMasterFormat16 with the same picture at 16 bits (an
// 8-bit sample v as v x 257, and the finer steps between); empty for any
// other layout.
inline Image SyntheticMaster(FrameKind kind, int32_t width, int32_t height, uint32_t seed = 1,
                             PixelFormat format = kMasterFormat) {
  if (format != kMasterFormat && format != kMasterFormat16) return {};
  Image im = MakeImage(format, width, height);
  if (kind == FrameKind::kNoise) {
    FillNoise(im, seed);
    return im;
  }
  const bool wide = format == kMasterFormat16;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = im.Row(y);
    for (int32_t x = 0; x < width; ++x) {
      double rgb[3] = {0, 0, 0};  // in 8-bit steps
      switch (kind) {
        case FrameKind::kGradient: {
          const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
          rgb[0] = 255.0 * (0.15 + 0.8 * u * (1 - 0.4 * v));
          rgb[1] = 255.0 * (0.1 + 0.45 * u + 0.4 * v);
          rgb[2] = 255.0 * (0.9 - 0.7 * v);
          break;
        }
        case FrameKind::kTexture: {
          const double luma = 118 + detail::Texture(x, y, seed, 100);
          const double warm = detail::Texture(x, y, seed + 101, 30);
          const double green = detail::Texture(x, y, seed + 202, 24);
          rgb[0] = luma + warm;
          rgb[1] = luma + green;
          rgb[2] = luma - warm - 0.5 * green;
          break;
        }
        case FrameKind::kBars: {
          const uint8_t* b = detail::kBars[static_cast<int64_t>(x) * 8 / width];
          for (int c = 0; c < 3; ++c) rgb[c] = b[c];
          break;
        }
        case FrameKind::kNoise: break;
      }
      for (int c = 0; c < 3; ++c) {
        if (wide) {
          pix::StoreBE16(p, static_cast<uint16_t>(detail::RoundInto(rgb[c] * 257.0, 65535)));
          p += 2;
        } else {
          *p++ = static_cast<uint8_t>(detail::RoundInto(rgb[c], 255));
        }
      }
    }
  }
  return im;
}

// ---------------------------------------------------------------------------
// Photographs: binary PPM (P6) files of 8 bits (maxval 255) or more (maxval
// 256..65535, two bytes a sample, big-endian).

// The image of a P6 file, its centre `width` x `height` when it is larger
// (0 keeps the whole image): in kMasterFormat for maxval 255, else in
// kMasterFormat16 with each sample v scaled to v x 65535 / maxval, rounded.
// Empty on any fault, with `error` set.
inline Image ReadPpm(const std::string& path, int32_t width, int32_t height, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return {};
  }
  std::string magic;
  long fields[3] = {0, 0, 0};
  in >> magic;
  for (long& v : fields) {
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
    in >> v;
  }
  in.get();
  const long w = fields[0], h = fields[1], maxval = fields[2];
  if (!in || magic != "P6" || (maxval != 255 && (maxval < 256 || maxval > 65535)) || w <= 0 || h <= 0 ||
      w > 65536 || h > 65536) {
    error = path + " is not a binary PPM of maxval 255 or 256..65535";
    return {};
  }
  const int32_t outW = width > 0 ? width : static_cast<int32_t>(w);
  const int32_t outH = height > 0 ? height : static_cast<int32_t>(h);
  if (outW > w || outH > h) {
    error = path + " is smaller than " + std::to_string(outW) + "x" + std::to_string(outH);
    return {};
  }
  const size_t pixelBytes = maxval > 255 ? 6 : 3;
  std::vector<uint8_t> all(static_cast<size_t>(w) * static_cast<size_t>(h) * pixelBytes);
  in.read(reinterpret_cast<char*>(all.data()), static_cast<std::streamsize>(all.size()));
  if (static_cast<size_t>(in.gcount()) != all.size()) {
    error = path + " is cut short";
    return {};
  }
  if (maxval > 255) {
    for (size_t i = 0; i < all.size(); i += 2) {
      const uint32_t v = pix::LoadBE16(all.data() + i);
      if (v > static_cast<uint32_t>(maxval)) {
        error = path + " holds a sample above its maxval";
        return {};
      }
      const uint32_t m = static_cast<uint32_t>(maxval);
      pix::StoreBE16(all.data() + i, static_cast<uint16_t>((v * 65535u + m / 2) / m));
    }
  }
  Image im = MakeImage(maxval > 255 ? kMasterFormat16 : kMasterFormat, outW, outH);
  const size_t x0 = static_cast<size_t>((w - outW) / 2), y0 = static_cast<size_t>((h - outH) / 2);
  for (int32_t y = 0; y < outH; ++y) {
    std::memcpy(im.Row(y), all.data() + ((y0 + static_cast<size_t>(y)) * static_cast<size_t>(w) + x0) * pixelBytes,
                static_cast<size_t>(outW) * pixelBytes);
  }
  return im;
}

// ---------------------------------------------------------------------------
// Expressing a master in another layout.

// How well a coding carries a layout's samples: first that it keeps every
// chroma sample the layout has (a 4:2:2 coding takes half of a 4:4:4 or
// R'G'B' layout's away, whatever its model: an R'G'B' coding serves a 4:4:4
// layout better than a 4:2:2 Y'CbCr one), that a Y'CbCr coding keeps a
// Y'CbCr layout's samples as they are (an R'G'B' coding serves a 10-bit
// Y'CbCr layout better than an 8-bit Y'CbCr coding, and a layout of one
// range better than a Y'CbCr coding of the other), and that a layout of
// 8-bit samples takes an 8-bit coding from 8-bit samples `from` (one of
// another model before a 10-bit one of its own); then the same model, the
// same chroma sampling, enough bits, the same convention, no alpha,
// interlaced; higher is better.
inline int LinkRank(CodingFormat coding, PixelFormat format, PixelFormat from = 0) {
  const CodingTraits t = TraitsOf(coding);
  const PixelFormatInfo* f = FindPixelFormat(format);
  if (!t.known || f == nullptr) return -1000;
  const bool keepsChroma = t.chroma != ChromaSampling::k422 || f->chroma == ChromaSampling::k422;
  const bool modelMatches = t.model == f->model;
  int rank = (keepsChroma ? 0 : -200) + (modelMatches ? 0 : -100);
  if (modelMatches) {
    rank += t.chroma == f->chroma ? 40 : 0;
    rank += t.bits >= f->componentBits ? 10 : t.bits >= 8 ? 5 : 0;
    rank += t.range == f->range ? 4 : 0;
    // An 8-bit Y'CbCr coding takes the low bits of a 10-bit Y'CbCr layout
    // away, and a Y'CbCr coding of another range rescales the layout's
    // samples; an R'G'B' coding of the master's samples keeps them.
    if (f->model == ColourModel::kYCbCr &&
        ((t.bits < f->componentBits && f->componentBits == 10) || t.range != f->range)) {
      rank -= 150;
    }
  }
  // From 8-bit samples into 8-bit samples, a coding of more bits converts
  // them at its own precision and cuts the result back, rounding otherwise
  // than the 8-bit codings do (from samples of more bits, such as floats,
  // it keeps what an 8-bit coding would cut first).
  const PixelFormatInfo* source = from == 0 ? nullptr : FindPixelFormat(from);
  if (f->codeBits == 8 && t.bits > 8 && (source == nullptr || source->codeBits <= 8)) rank -= 200;
  rank += t.alpha ? 0 : 2;
  rank += t.interlaced ? 1 : 0;
  return rank;
}

// The coding that links a master layout to `format` best: an encoder reads
// the master's layout and a scalar decoder writes `format`; none of the
// families `exclude`.
inline CodingFormat LinkCoding(PixelFormat masterFormat, PixelFormat format, Families exclude = {}) {
  CodingFormat best = 0;
  int bestRank = -1 << 20;
  for (const Routine& e : RoutinesOf(Direction::kEncode)) {
    if (e->format != masterFormat || RoutineFor(Direction::kDecode, e->coding, format, false) == nullptr) continue;
    if (std::find(exclude.begin(), exclude.end(), e.family) != exclude.end()) continue;
    const int rank = LinkRank(e->coding, format, masterFormat);
    if (rank > bestRank) {
      bestRank = rank;
      best = e->coding;
    }
  }
  return best;
}

// The same, through no coding of the family `exclude`, when given.
inline CodingFormat LinkCoding(PixelFormat masterFormat, PixelFormat format, const FamilyDescription* exclude) {
  return LinkCoding(masterFormat, format, exclude == nullptr ? Families{} : Families(&exclude, 1));
}

// The samples of an image moved into another layout of the same model,
// chroma sampling, unit and field width (bytes, 10-bit fields of a 32-bit
// word, 16-bit fields), by the catalogue's sample places; chroma into two's
// complement where the target keeps it signed. Bits of the target's units
// that hold no sample of the source are zero. Empty when the layouts differ
// otherwise.
inline Image Rearranged(const Image& from, PixelFormat format) {
  const PixelFormatInfo* a = FindPixelFormat(from.format);
  const PixelFormatInfo* b = FindPixelFormat(format);
  if (a == nullptr || b == nullptr || a->model != b->model || a->chroma != b->chroma || a->unit != b->unit ||
      a->codeBits != b->codeBits || !detail::HasIntegerFields(*a) || !detail::HasIntegerFields(*b) ||
      (a->range != b->range && !(a->range == SampleRange::kVideo && b->range == SampleRange::kSignedChroma))) {
    return {};
  }
  Image out = MakeImage(format, from.width, from.height);
  const int64_t units = from.StoredRowBytes() / a->unitBytes;
  const std::pair<int8_t, int8_t> moves[] = {{a->places.r, b->places.r},   {a->places.g, b->places.g},
                                             {a->places.b, b->places.b},   {a->places.y, b->places.y},
                                             {a->places.y1, b->places.y1}, {a->places.cb, b->places.cb},
                                             {a->places.cr, b->places.cr}, {a->places.a, b->places.a}};
  const bool signedChroma = b->range == SampleRange::kSignedChroma && a->range != b->range;
  // Two's complement of a chroma sample: its code with the top bit flipped.
  const uint32_t half = 1u << ((b->codeBits == 8 || b->codeBits == 10 ? b->codeBits : 16) - 1);
  for (int32_t y = 0; y < from.height; ++y) {
    for (int64_t k = 0; k < units; ++k) {
      const uint8_t* s = from.Row(y) + k * a->unitBytes;
      uint8_t* d = out.Row(y) + k * b->unitBytes;
      for (size_t i = 0; i < std::size(moves); ++i) {
        const auto [at, to] = moves[i];
        if (at < 0 || to < 0) continue;
        const bool chroma = i == 5 || i == 6;
        const uint32_t code = detail::FieldCode(*a, s, at);
        detail::SetFieldCode(*b, d, to, signedChroma && chroma ? code ^ half : code);
      }
    }
  }
  return out;
}

// The master in `format`: the master itself, or encoded from its layout and
// decoded into `format` through the best linking coding (none of the
// families `exclude`); a layout no coding links to the master's takes the
// samples of a linked layout of its own kind (Rearranged). Empty when none
// of that reaches it.
inline Image ExpressIn(const Image& master, PixelFormat format, Families exclude) {
  if (format == master.format) return master;
  const CodingFormat coding = LinkCoding(master.format, format, exclude);
  if (coding == 0) {
    for (const PixelFormatInfo& f : kPixelFormats) {
      if (f.code == format || LinkCoding(master.format, f.code, exclude) == 0) continue;
      Image im = Rearranged(ExpressIn(master, f.code, exclude), format);
      if (!im.empty()) return im;
    }
    return {};
  }
  const Routine* enc = RoutineFor(Direction::kEncode, coding, master.format, false);
  const Routine* dec = RoutineFor(Direction::kDecode, coding, format, false);
  const Coded c = Encode(*enc, master);
  if (!Succeeded(c.status)) return {};
  Image out = MakeImage(format, master.width, master.height);
  std::vector<uint8_t> rowBuffer;
  CodedCursor end;
  if (!Succeeded(Decode(*dec, c, out, rowBuffer, end))) return {};
  return out;
}

// The same, through no coding of the family `exclude`, when given.
inline Image ExpressIn(const Image& master, PixelFormat format, const FamilyDescription* exclude = nullptr) {
  return ExpressIn(master, format, exclude == nullptr ? Families{} : Families(&exclude, 1));
}

// A built-in frame of `kind` in `format`: random bytes for the noise frame,
// else the synthetic master expressed in `format`. Empty when the format
// cannot be made.
inline Image MakeFrame(PixelFormat format, FrameKind kind, int32_t width, int32_t height, uint32_t seed = 1) {
  if (kind == FrameKind::kNoise) {
    Image im = MakeImage(format, width, height);
    FillNoise(im, seed);
    return im;
  }
  return ExpressIn(SyntheticMaster(kind, width, height, seed), format);
}

}  // namespace vorel::test
