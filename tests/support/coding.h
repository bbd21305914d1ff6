// Images and coded frames as tests, fuzz targets, the benchmark and the demo
// hand them to routines: images in any pixel format, their comparison, and
// encoding and decoding through a routine-table row.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/codec_api.h"
#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "support/routines.h"

namespace vorel::test {

struct Image {
  PixelFormat format = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;  // positive: rows top first
  std::vector<uint8_t> bytes;

  bool empty() const { return width == 0; }
  int64_t StoredRowBytes() const { return vorel::StoredRowBytes(format, width); }
  int64_t UncompressedBytes() const { return StoredRowBytes() * height; }
  uint8_t* Row(int32_t y) { return bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(rowBytes); }
  const uint8_t* Row(int32_t y) const {
    return bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
  }
};

// The pixels of one unit of `format`: 1, 2 for a 4:2:2 pair, 6 for a "v210"
// group.
inline int PixelsPerUnit(PixelFormat format) {
  const PixelUnit u = FindPixelFormat(format)->unit;
  return u == PixelUnit::kPixel ? 1 : u == PixelUnit::kPair ? 2 : 6;
}

inline Image MakeImage(PixelFormat format, int32_t width, int32_t height) {
  Image im;
  im.format = format;
  im.width = width;
  im.height = height;
  im.rowBytes = static_cast<int32_t>(vorel::StoredRowBytes(format, width));
  im.bytes.assign(static_cast<size_t>(im.rowBytes) * static_cast<size_t>(height), 0);
  return im;
}

// Bytes of one field of the layout's alpha sample (0 without alpha).
inline size_t AlphaFieldBytes(const PixelFormatInfo& f) {
  if (!HasAlpha(f) || f.places.a < 0) return 0;
  return f.codeBits <= 8 ? 1u : f.codeBits <= 16 ? 2u : 4u;
}

// Equal stored samples; alpha is compared only when asked (decoders of
// codings without alpha write the fill value). Layouts the library's
// comparison does not know are compared byte for byte, less the alpha field
// of each pixel when alpha is left out.
inline bool SameSamples(const Image& a, const Image& b, bool compareAlpha) {
  if (a.width != b.width || a.height != b.height || a.format != b.format) return false;
  // "F10k" and "F210" are the words of "R10k" and "r210", unused bits and
  // all, which the library's comparison knows.
  const PixelFormat compared = a.format == pf::kF10k ? pf::kR10k : a.format == pf::kF210 ? pf::kr210 : a.format;
  const CodecStatus s = i0F(compared, compareAlpha ? 1 : 0, static_cast<uint32_t>(a.width),
                            static_cast<uint32_t>(a.height), a.rowBytes, a.bytes.data(), b.rowBytes, b.bytes.data());
  if (s != kVorelUnsupported) return s == kVorelOk;
  const PixelFormatInfo* f = FindPixelFormat(a.format);
  const bool skipAlpha = !compareAlpha && f != nullptr && f->unit == PixelUnit::kPixel && AlphaFieldBytes(*f) > 0;
  const size_t alphaAt = skipAlpha ? static_cast<size_t>(f->places.a) : 0;
  const size_t alphaBytes = skipAlpha ? AlphaFieldBytes(*f) : 0;
  const size_t n = static_cast<size_t>(a.StoredRowBytes());
  for (int32_t y = 0; y < a.height; ++y) {
    if (!skipAlpha) {
      if (std::memcmp(a.Row(y), b.Row(y), n) != 0) return false;
      continue;
    }
    for (size_t i = 0; i < n; ++i) {
      const size_t inUnit = i % f->unitBytes;
      if (inUnit >= alphaAt && inUnit < alphaAt + alphaBytes) continue;
      if (a.Row(y)[i] != b.Row(y)[i]) return false;
    }
  }
  return true;
}

// How far the colour samples of two images of one layout lie apart, in
// steps of an 8-bit sample: bytes as they are, 16-bit fields / 256, 10-bit
// fields (of a 32-bit word, or of the "v210" words) / 4, floats x 255; alpha
// is left out. "v210" rows are compared over their 4:2:2 samples, four to a
// pair, and nothing else of their words. `comparable` is false for layouts
// whose samples are read otherwise (the 5-bit R'G'B' words).
struct SampleDistance {
  bool comparable = false;
  int64_t samples = 0;
  double maxDiff = 0;
  int64_t over[4] = {0, 0, 0, 0};  // samples more than 0, 1, 2, 3 steps apart
  double sumDiff = 0;

  double Mean() const { return samples == 0 ? 0 : sumDiff / static_cast<double>(samples); }
  // Share of samples more than `k` (0..3) steps apart.
  double ShareOver(int k) const { return samples == 0 ? 0 : static_cast<double>(over[k]) / static_cast<double>(samples); }
  void Add(double diff) {
    ++samples;
    sumDiff += diff;
    maxDiff = std::max(maxDiff, diff);
    for (int j = 0; j < 4; ++j) over[j] += diff > j ? 1 : 0;
  }
};

namespace detail {

// Whether a layout's samples are fields FieldCode reads: bytes, 16-bit
// fields (the 14-bit codes of "Y216" included) or 10-bit fields of a 32-bit
// unit.
inline bool HasIntegerFields(const PixelFormatInfo& f) {
  return f.unit != PixelUnit::kGroup6 && (f.codeBits == 8 || f.codeBits == 14 || f.codeBits == 16 ||
                                          (f.codeBits == 10 && f.unitBytes == 4));
}

// The code of the sample field at the catalogue's place `at` of a unit of
// a layout with integer fields: a byte, a 16-bit field at a byte offset, or
// the 10 bits at a bit offset of the unit's 32-bit word.
inline uint32_t FieldCode(const PixelFormatInfo& f, const uint8_t* unit, int at) {
  switch (f.codeBits) {
    case 8: return unit[at];
    case 10: return (pix::Load32(unit, f.byteOrder) >> at) & 1023u;
    default: return pix::Load16(unit + at, f.byteOrder);
  }
}

// Writes `code` into the field FieldCode reads; the other bits of the unit
// stay as they are.
inline void SetFieldCode(const PixelFormatInfo& f, uint8_t* unit, int at, uint32_t code) {
  switch (f.codeBits) {
    case 8: unit[at] = static_cast<uint8_t>(code); break;
    case 10: {
      const uint32_t w = pix::Load32(unit, f.byteOrder) & ~(1023u << at);
      pix::Store32(unit, f.byteOrder, w | (code & 1023u) << at);
      break;
    }
    default: pix::Store16(unit + at, f.byteOrder, static_cast<uint16_t>(code)); break;
  }
}

// One colour sample of a unit in 8-bit steps; `at` is the catalogue's place.
inline double SampleAt(const PixelFormatInfo& f, const uint8_t* unit, int at) {
  if (f.codeBits == 32) {
    float v;
    std::memcpy(&v, unit + at, 4);
    return static_cast<double>(v) * 255.0;
  }
  const double steps = f.codeBits == 8 ? 1.0 : f.codeBits == 10 ? 4.0 : 256.0;
  return FieldCode(f, unit, at) / steps;
}

}  // namespace detail

inline SampleDistance DistanceOf(const Image& a, const Image& b) {
  SampleDistance d;
  const PixelFormatInfo* f = FindPixelFormat(a.format);
  if (f == nullptr || a.format != b.format || a.width != b.width || a.height != b.height ||
      !(detail::HasIntegerFields(*f) || f->codeBits == 32 || f->unit == PixelUnit::kGroup6)) {
    return d;
  }
  d.comparable = true;
  if (f->unit == PixelUnit::kGroup6) {
    const int64_t samples = 4 * ((int64_t{a.width} + 1) / 2);
    for (int32_t y = 0; y < a.height; ++y) {
      for (int64_t s = 0; s < samples; ++s) {
        const double sa = pix::V210ReadSample10(a.Row(y), s), sb = pix::V210ReadSample10(b.Row(y), s);
        d.Add(std::abs(sa - sb) / 4.0);
      }
    }
    return d;
  }
  const SamplePlaces& p = f->places;
  const int places[] = {p.r, p.g, p.b, p.y, p.y1, p.cb, p.cr};
  const int64_t units = a.StoredRowBytes() / f->unitBytes;
  for (int32_t y = 0; y < a.height; ++y) {
    for (int64_t k = 0; k < units; ++k) {
      const uint8_t* ua = a.Row(y) + k * f->unitBytes;
      const uint8_t* ub = b.Row(y) + k * f->unitBytes;
      for (int at : places) {
        if (at >= 0) d.Add(std::abs(detail::SampleAt(*f, ua, at) - detail::SampleAt(*f, ub, at)));
      }
    }
  }
  return d;
}

// A coded frame and the cursor at its end (it starts at word 0, bit 0).
struct Coded {
  std::vector<uint8_t> bytes;
  CodedCursor end;
  CodecStatus status = kVorelOk;
  int64_t Size() const { return (end.Bits() + 7) / 8; }
};

// The colour matrix the tools code with: BT.709, as for HD frames.
inline constexpr int32_t kToolMatrix = 1;

// Encodes into `c`, whose buffer is kept from call to call (the bound plus
// the header bytes a caller provides).
inline void EncodeInto(const Routine& enc, const Image& im, Coded& c, int32_t ycbcrMatrix = kToolMatrix) {
  const size_t size = static_cast<size_t>(enc.CodedBound(im.width, im.height)) + kFrameHeaderBytes;
  if (c.bytes.size() != size) c.bytes.assign(size, 0);
  c.end = CodedCursor{};
  c.status = Call(enc, im.width, im.height, im.rowBytes, const_cast<uint8_t*>(im.bytes.data()), c.end,
                  c.bytes.data(), nullptr, ycbcrMatrix);
}

inline Coded Encode(const Routine& enc, const Image& im, int32_t ycbcrMatrix = kToolMatrix) {
  Coded c;
  EncodeInto(enc, im, c, ycbcrMatrix);
  return c;
}

// Decodes into `out` (already shaped); rowBuffer is sized for the routine.
inline CodecStatus Decode(const Routine& dec, const Coded& c, Image& out, std::vector<uint8_t>& rowBuffer,
                          CodedCursor& end, int32_t ycbcrMatrix = kToolMatrix) {
  if (TakesRowBuffer(dec->signature)) rowBuffer.resize(static_cast<size_t>(dec.RowBufferBytes(out.width)));
  end = CodedCursor{};
  return Call(dec, out.width, out.height, out.rowBytes, out.bytes.data(), end, const_cast<uint8_t*>(c.bytes.data()),
              rowBuffer.data(), ycbcrMatrix);
}

// The encoder and scalar decoder of `coding` for a pixel format native to
// it, when both exist: the route on which its coded samples can be checked
// exactly whatever pixel format a frame was coded from.
struct NativeRoute {
  const Routine* encoder = nullptr;
  const Routine* decoder = nullptr;
  explicit operator bool() const { return encoder != nullptr && decoder != nullptr; }
  PixelFormat format() const { return (*decoder)->format; }
};

inline NativeRoute NativeRouteOf(CodingFormat coding) {
  for (const Routine& e : RoutinesOf(Direction::kEncode)) {
    if (e->coding != coding || !IsNative(coding, e->format)) continue;
    if (const Routine* d = RoutineFor(Direction::kDecode, coding, e->format, false)) return NativeRoute{&e, d};
  }
  return NativeRoute{};
}

// Decodes a coded frame (from word 0, bit 0) through the native route into
// `samples`; false when it does not decode or ends elsewhere.
inline bool DecodeNative(const NativeRoute& route, const Coded& c, int32_t width, int32_t height, Image& samples) {
  if (samples.format != route.format() || samples.width != width || samples.height != height) {
    samples = MakeImage(route.format(), width, height);
  }
  std::vector<uint8_t> rowBuffer;
  CodedCursor end;
  return Succeeded(Decode(*route.decoder, c, samples, rowBuffer, end)) && end == c.end;
}

// Whether a coded frame (from word 0, bit 0) holds exactly the samples that
// the coding's native route decodes and codes again to the same bits.
// `scratch` and `again` keep their buffers from call to call.
inline bool CodedSamplesKept(const NativeRoute& route, const Coded& c, int32_t width, int32_t height, Image& scratch,
                             Coded& again) {
  if (!DecodeNative(route, c, width, height, scratch)) return false;
  EncodeInto(*route.encoder, scratch, again);
  const size_t n = static_cast<size_t>(c.Size());
  return Succeeded(again.status) && again.end == c.end && std::memcmp(again.bytes.data(), c.bytes.data(), n) == 0;
}

}  // namespace vorel::test
