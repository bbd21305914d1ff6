// Every coding of the registry against the reference coder
// (support/reference_coder.h), through every routine of the coding's native
// layouts: the encoders write the reference frame of the samples they read
// bit for bit, with the bits before the start kept and the cursor at its
// end; the decoders give back the frame's samples (the layouts' fields and
// their resampling written here from the layouts' definitions). Then, over
// the same routines, the raw-row threshold on both of its sides and the
// alignment warnings that come after a whole frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "support/buffers.h"
#include "support/images.h"
#include "support/reduced.h"
#include "support/reference_coder.h"
#include "support/routines.h"
#include "support/table_rows.h"

namespace {

using namespace vorel;
using namespace vorel::test;

// ---------------------------------------------------------------------------
// How a layout holds a coding's samples.

// A unit of a layout (`pixels` pixels) is a run of positions, each holding
// one sample or none. The positions of a row, unit after unit, lie in
// fields of `fieldBytes` bytes (little-endian, or big-endian where
// `bigEndian` says), `perField` to a field from bit
// `shift` on, `step` bits apart. A decoder stores a code of `bits` bits
// there, the field's other bits zero; an encoder takes `readBits` bits from
// there and clamps them to low..high. A decoder of a coding without alpha
// fills an alpha position's field with `fill`: transparent, opaque.
struct Fields {
  int pixels = 1;
  std::vector<std::optional<RefSample>> positions;
  int fieldBytes = 1;
  int perField = 1;
  int step = 0;
  int shift = 0;
  int bits = 8;
  int readBits = 8;
  int32_t low = 0;
  int32_t high = 255;
  std::array<uint32_t, 2> fill = {0, 255};
  bool bigEndian = false;

  int Positions() const { return static_cast<int>(positions.size()); }
  int64_t Units(int32_t width) const { return (int64_t{width} + pixels - 1) / pixels; }
  int64_t RowBytes(int32_t width) const {
    return (Units(width) * Positions() + perField - 1) / perField * fieldBytes;
  }
  int PositionOf(RefSample s) const {
    for (int i = 0; i < Positions(); ++i) {
      if (positions[static_cast<size_t>(i)] == s) return i;
    }
    return -1;
  }
  // The field of a row's position n, and where the position lies in it.
  int64_t FieldOf(int64_t n) const { return n / perField; }
  int BitOf(int64_t n) const { return shift + step * static_cast<int>(n % perField); }
  // Byte i of a field holds its bits 8 x Weight(i) and up.
  int Weight(int i) const { return bigEndian ? fieldBytes - 1 - i : i; }
  uint32_t Field(const uint8_t* row, int64_t field) const {
    uint32_t v = 0;
    for (int i = 0; i < fieldBytes; ++i) v |= uint32_t{row[field * fieldBytes + i]} << (8 * Weight(i));
    return v;
  }
  void SetField(uint8_t* row, int64_t field, uint32_t v) const {
    for (int i = 0; i < fieldBytes; ++i) row[field * fieldBytes + i] = static_cast<uint8_t>(v >> (8 * Weight(i)));
  }
};

// The layouts of one sample a byte, at the catalogue's places.
int PlaceOf(const PixelFormatInfo& f, RefSample s) {
  const SamplePlaces& p = f.places;
  switch (s) {
    case RefSample::kR: return p.r;
    case RefSample::kG: return p.g;
    case RefSample::kB: return p.b;
    case RefSample::kY: return p.y;
    case RefSample::kY1: return p.y1;
    case RefSample::kCb: return p.cb;
    case RefSample::kCr: return p.cr;
    case RefSample::kA: return HasAlpha(f) ? p.a : -1;
    case RefSample::kA1: return -1;  // no native layout holds a pair's second alpha
  }
  return -1;
}

Fields ByteFieldsOf(const PixelFormatInfo& f) {
  Fields out;
  out.pixels = f.unit == PixelUnit::kPair ? 2 : 1;
  out.positions.assign(f.unitBytes, std::nullopt);
  for (const RefSample s : {RefSample::kR, RefSample::kG, RefSample::kB, RefSample::kY, RefSample::kY1, RefSample::kCb,
                            RefSample::kCr, RefSample::kA, RefSample::kA1}) {
    const int p = PlaceOf(f, s);
    if (p >= 0) out.positions[static_cast<size_t>(p)] = s;
  }
  // Opaque and transparent at the alpha field's range.
  const bool video = f.alpha == AlphaKind::kVideo8;
  out.fill = {video ? 16u : 0u, video ? 235u : 255u};
  return out;
}

// The 10-bit Y'CbCr layouts: "v216" and "Y216" pairs of 16-bit fields Cb,
// Y'0, Cr, Y'1, the code from bit 6, or from bit 4 where the encoder takes
// 12 bits and clamps them to 4..1019; "v210" 32-bit words of three 10-bit
// fields, the pairs' Cb, Y'0, Cr, Y'1 in turn; "V416" pixels of 16-bit
// fields Cr, Cb, Y', A, the code from bit 6, alpha filled with 0x1000 or
// 0xEB00 (the video range's ends); "v410" pixels of one 32-bit word, Cb,
// Y', Cr from bit 2, 10 bits apart (a layout of the 4:4:4 codings only).
Fields TenBitFields(PixelFormat format) {
  using S = RefSample;
  Fields f;
  f.bits = f.readBits = 10;
  f.high = 1023;
  f.fieldBytes = 2;
  f.pixels = 2;
  f.positions = {S::kCb, S::kY, S::kCr, S::kY1};
  if (format == pf::kv216) {
    f.shift = 6;
  } else if (format == pf::kY216) {
    f.shift = 4;
    f.readBits = 12;
    f.low = 4;
    f.high = 1019;
  } else if (format == pf::kv210) {
    f.fieldBytes = 4;
    f.perField = 3;
    f.step = 10;
  } else if (format == pf::kv410) {
    f.pixels = 1;
    f.positions = {S::kCb, S::kY, S::kCr};
    f.fieldBytes = 4;
    f.perField = 3;
    f.step = 10;
    f.shift = 2;
  } else if (format == pf::kV416) {
    f.pixels = 1;
    f.positions = {S::kCr, S::kCb, S::kY, S::kA};
    f.shift = 6;
    f.fill = {0x1000, 0xEB00};
  } else {
    f.positions.clear();
  }
  return f;
}

// The 10-bit full-range R'G'B' layouts: "b64a" and "b48r" pixels of
// big-endian 16-bit fields A, R, G, B or R, G, B, "L64A" and "A46L" of
// little-endian ones A, R, G, B or B, G, R, A, the code from bit 6, alpha
// filled with 0 or 0xFFC0; "F10k" and "F210" pixels of one big-endian 32-bit
// word, B, G, R from bit 2 or bit 0, 10 bits apart.
Fields RgbTenBitFields(PixelFormat format) {
  using S = RefSample;
  Fields f;
  f.bits = f.readBits = 10;
  f.high = 1023;
  f.fieldBytes = 2;
  f.shift = 6;
  f.fill = {0, 0xFFC0};
  f.bigEndian = format != pf::kL64A && format != pf::kA46L;
  if (format == pf::kb64a || format == pf::kL64A) {
    f.positions = {S::kA, S::kR, S::kG, S::kB};
  } else if (format == pf::kA46L) {
    f.positions = {S::kB, S::kG, S::kR, S::kA};
  } else if (format == pf::kb48r) {
    f.positions = {S::kR, S::kG, S::kB};
  } else if (format == pf::kF10k || format == pf::kF210) {
    f.positions = {S::kB, S::kG, S::kR};
    f.fieldBytes = 4;
    f.perField = 3;
    f.step = 10;
    f.shift = format == pf::kF10k ? 2 : 0;
  }
  return f;
}

// How a layout holds a coding's samples, if the test knows: the 10-bit
// layouts for 10-bit video Y'CbCr codings (4:4:4 pixels for 4:2:2 pairs
// too) and for the 10-bit R'G'B' codings, the byte layouts native to an
// 8-bit coding.
std::optional<Fields> FieldsFor(const ReferenceCoding& c, const PixelFormatInfo& f) {
  const CodingInfo* coding = FindCoding(c.code);
  if (coding == nullptr) return std::nullopt;
  if (c.bits == 10 && coding->model == ColourModel::kRGB) {
    Fields t = RgbTenBitFields(f.code);
    if (t.positions.empty()) return std::nullopt;
    return t;
  }
  if (c.bits == 10) {
    Fields t = TenBitFields(f.code);
    const bool videoYcc = coding->model == ColourModel::kYCbCr && coding->range == SampleRange::kVideo;
    if (!videoYcc || t.positions.empty() || t.pixels > c.pixels) return std::nullopt;
    if (f.code == pf::kv410 && c.pixels != 1) return std::nullopt;
    return t;
  }
  if (c.bits == 8 && IsNative(c.code, f.code) && f.codeBits == 8 && f.unit != PixelUnit::kGroup6) {
    return ByteFieldsOf(f);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// A coding's native layouts and their routines.

struct NativeLayout {
  CodingFormat coding;
  const PixelFormatInfo* info;
  const Routine* encoder;                // nullptr: the coding is not written from this layout
  std::vector<const Routine*> decoders;  // scalar and vector
  Fields fields;
  bool resampled = false;  // pixels of a coding's pairs

  int64_t StoredRowBytes(int32_t width) const { return fields.RowBytes(width); }
  // Whether the layout holds a slot's sample (4:4:4 pixels hold both of a
  // pair's lumas and alphas).
  bool Holds(RefSample s) const {
    if (resampled && s == RefSample::kY1) s = RefSample::kY;
    if (resampled && s == RefSample::kA1) s = RefSample::kA;
    return fields.PositionOf(s) >= 0;
  }
};

std::vector<NativeLayout> NativeLayoutsOf(const ReferenceCoding& c) {
  std::vector<NativeLayout> out;
  for (const Routine& r : AllRoutines()) {
    if (r->coding != c.code) continue;
    const PixelFormatInfo* info = FindPixelFormat(r->format);
    const std::optional<Fields> fields = info != nullptr ? FieldsFor(c, *info) : std::nullopt;
    if (!fields) continue;
    auto at = std::find_if(out.begin(), out.end(), [&](const NativeLayout& n) { return n.info->code == r->format; });
    if (at == out.end()) {
      out.push_back(NativeLayout{c.code, info, nullptr, {}, *fields, fields->pixels < c.pixels});
      at = out.end() - 1;
    }
    if (r->direction == Direction::kEncode && !r->vector) at->encoder = &r;
    if (r->direction == Direction::kDecode) at->decoders.push_back(&r);
  }
  return out;
}

// Every coding of the registry, once.
std::vector<CodingFormat> RegistryCodings() {
  std::vector<CodingFormat> out;
  for (const Routine& r : AllRoutines()) {
    if (r->coding != 0 && std::find(out.begin(), out.end(), r->coding) == out.end()) out.push_back(r->coding);
  }
  return out;
}

// Rows of smooth samples (coded), noise (raw) and flat samples, chosen row
// by row.
RefImage RandomSamples(const ReferenceCoding& c, int32_t width, int32_t height, std::mt19937& rng) {
  const int32_t mask = (1 << c.bits) - 1;
  const size_t n = static_cast<size_t>(c.Units(width) * c.Slots());
  RefImage img{width, {}};
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t mode = rng() % 3;
    std::vector<int32_t> row(n);
    for (size_t i = 0; i < n; ++i) {
      const size_t s = static_cast<size_t>(c.Slots());
      const int32_t was = i < s ? static_cast<int32_t>(rng()) & mask : row[i - s];
      row[i] = mode == 0 ? (was + static_cast<int32_t>(rng() % 7) - 3) & mask
               : mode == 1 ? static_cast<int32_t>(rng()) & mask
                           : was;
    }
    img.rows.push_back(row);
  }
  return img;
}

// A coded row's samples at the layout's positions, none where the layout
// or the coding lacks one. Pixels of a coding's pairs take their own luma
// and alpha, an even pixel its pair's chroma, an odd one the rounded mean of
// its pair's and the next pair's, or its own pair's at the row's end.
std::vector<std::optional<int32_t>> LayoutSamples(const ReferenceCoding& c, const NativeLayout& l,
                                                  const std::vector<int32_t>& row, int32_t width) {
  const size_t n = static_cast<size_t>(c.Slots());
  const auto slot = [&](int64_t k, RefSample s) -> std::optional<int32_t> {
    for (size_t i = 0; i < n; ++i) {
      if (c.slots[i].sample == s) return row[static_cast<size_t>(k) * n + i];
    }
    return std::nullopt;
  };
  std::vector<std::optional<int32_t>> out;
  for (int64_t u = 0; u < l.fields.Units(width); ++u) {
    for (const std::optional<RefSample>& p : l.fields.positions) {
      if (!p || !l.resampled) {
        out.push_back(p ? slot(u, *p) : std::nullopt);
        continue;
      }
      const int64_t k = u / 2;
      const bool odd = u % 2 != 0;
      switch (*p) {
        case RefSample::kY: out.push_back(slot(k, odd ? RefSample::kY1 : RefSample::kY)); break;
        case RefSample::kA: out.push_back(slot(k, odd ? RefSample::kA1 : RefSample::kA)); break;
        case RefSample::kCb:
        case RefSample::kCr: {
          const int32_t here = *slot(k, *p);
          out.push_back(odd && k + 1 < c.Units(width) ? (here + *slot(k + 1, *p) + 1) >> 1 : here);
          break;
        }
        default: out.push_back(std::nullopt);
      }
    }
  }
  return out;
}

// Writes samples at their positions of a row, clearing first the bits an
// encoder reads there.
void PutSamples(const Fields& f, const std::vector<std::optional<int32_t>>& samples, uint8_t* row) {
  for (size_t n = 0; n < samples.size(); ++n) {
    if (!samples[n]) continue;
    const int64_t field = f.FieldOf(static_cast<int64_t>(n));
    const int bit = f.BitOf(static_cast<int64_t>(n));
    const uint32_t clear = ~(((1u << f.readBits) - 1) << bit);
    f.SetField(row, field, (f.Field(row, field) & clear) | static_cast<uint32_t>(*samples[n]) << bit);
  }
}

// The coded row an encoder takes from a stored row: every position's code
// as read and clamped; pixels of a coding's pairs give a pair the luma and
// alpha of its two pixels (the last pixel again past an odd width's end)
// and chroma filtered 1-2-1 over the odd pixels beside the even one (pixel
// 0 standing in for the one before the row, the last for the one after).
std::vector<int32_t> CodedRowOf(const ReferenceCoding& c, const NativeLayout& l, const uint8_t* row, int32_t width) {
  const Fields& f = l.fields;
  std::vector<int32_t> read;
  for (int64_t n = 0; n < f.Units(width) * f.Positions(); ++n) {
    const int32_t v = static_cast<int32_t>((f.Field(row, f.FieldOf(n)) >> f.BitOf(n)) & ((1u << f.readBits) - 1));
    read.push_back(std::clamp(v, f.low, f.high));
  }
  const auto at = [&](int64_t unit, RefSample s) {
    return read.at(static_cast<size_t>(unit * f.Positions() + f.PositionOf(s)));
  };
  std::vector<int32_t> out;
  for (int64_t k = 0; k < c.Units(width); ++k) {
    for (const RefSlot& s : c.slots) {
      if (!l.resampled) {
        out.push_back(at(k, s.sample));
        continue;
      }
      const int64_t x = 2 * k, next = std::min<int64_t>(x + 1, width - 1), before = std::max<int64_t>(x - 1, 0);
      switch (s.sample) {
        case RefSample::kY1: out.push_back(at(next, RefSample::kY)); break;
        case RefSample::kA1: out.push_back(at(next, RefSample::kA)); break;
        case RefSample::kCb:
        case RefSample::kCr:
          out.push_back((at(before, s.sample) + 2 * at(x, s.sample) + at(next, s.sample) + 2) >> 2);
          break;
        default: out.push_back(at(x, s.sample));
      }
    }
  }
  return out;
}

// The image of the samples in the layout, in a guarded block; every bit the
// samples leave (padding, a field the coding does not hold, the bits beside
// a code) is noise. With `loudReads`, one field in eight also has noise,
// not all zero, in the bits an encoder reads above the code ("Y216"), which
// changes what it codes.
void Store(const ReferenceCoding& c, const NativeLayout& l, const RefImage& img, GuardedImage& out, std::mt19937& rng,
           bool loudReads) {
  const Fields& f = l.fields;
  for (int32_t y = 0; y < img.height(); ++y) {
    unsigned char* row = out.Row(y);
    for (size_t i = 0; i < static_cast<size_t>(std::abs(out.rowBytes())); ++i) row[i] = static_cast<uint8_t>(rng());
    const std::vector<std::optional<int32_t>> samples =
        LayoutSamples(c, l, img.rows[static_cast<size_t>(y)], img.width);
    PutSamples(f, samples, row);
    if (!loudReads || f.readBits == f.bits) continue;
    for (size_t n = 0; n < samples.size(); ++n) {
      if (!samples[n] || rng() % 8 != 0) continue;
      const int64_t field = f.FieldOf(static_cast<int64_t>(n));
      const uint32_t above = rng() % ((1u << (f.readBits - f.bits)) - 1) + 1;  // not all zero
      const int at = f.BitOf(static_cast<int64_t>(n)) + f.bits;
      f.SetField(row, field, f.Field(row, field) | above << at);
    }
  }
}

// The samples the layout's encoder codes from an image of `img` (its own
// reading of the layout, whatever the noise).
RefImage EncoderView(const ReferenceCoding& c, const NativeLayout& l, const RefImage& img) {
  RefImage out{img.width, {}};
  std::vector<uint8_t> row(static_cast<size_t>(l.StoredRowBytes(img.width)));
  for (const std::vector<int32_t>& samples : img.rows) {
    std::fill(row.begin(), row.end(), uint8_t{0});
    PutSamples(l.fields, LayoutSamples(c, l, samples, img.width), row.data());
    out.rows.push_back(CodedRowOf(c, l, row.data(), img.width));
  }
  return out;
}

// Where the decoded image differs from the samples ("" where it does not):
// every field that holds one of the coding's samples, whole.
std::string Mismatch(const ReferenceCoding& c, const NativeLayout& l, const RefImage& img, const GuardedImage& out) {
  const Fields& f = l.fields;
  std::vector<uint8_t> want(static_cast<size_t>(l.StoredRowBytes(img.width)));
  for (int32_t y = 0; y < img.height(); ++y) {
    std::fill(want.begin(), want.end(), uint8_t{0});
    const std::vector<std::optional<int32_t>> samples =
        LayoutSamples(c, l, img.rows[static_cast<size_t>(y)], img.width);
    PutSamples(f, samples, want.data());
    for (size_t n = 0; n < samples.size(); ++n) {
      if (!samples[n]) continue;
      const int64_t field = f.FieldOf(static_cast<int64_t>(n));
      const uint32_t got = f.Field(out.Row(y), field), expected = f.Field(want.data(), field);
      if (got != expected) {
        return "row " + std::to_string(y) + " field " + std::to_string(field) + " (position " + std::to_string(n) +
               "): " + std::to_string(got) + " for " + std::to_string(expected);
      }
    }
  }
  return "";
}

// A stride of at least the stored row, with `pad` more bytes, rounded up to
// a multiple of 16 for a vector routine (whose own check asks it of
// progressive codings) and to the layout's alignment otherwise.
int32_t StrideFor(const NativeLayout& l, const Routine& r, int32_t width, int32_t pad) {
  const int64_t stored = l.StoredRowBytes(width) + pad;
  const int64_t align = r->vector ? 16 : static_cast<int64_t>(l.info->alignMask) + 1;
  return static_cast<int32_t>((stored + align - 1) / align * align);
}

// A stride: its sign, and the bytes past the stored row (and a unit more).
struct Stride {
  int32_t sign;
  int32_t pad;
  bool unitMore = false;
};

struct Start {
  int32_t wordPos;
  uint32_t bitPos;
  int64_t Bit() const { return 32 * static_cast<int64_t>(wordPos) + bitPos; }
  // The bytes of a buffer that holds the words before the start and the bound.
  size_t BufferBytes(int64_t bound) const { return static_cast<size_t>(4 * (Bit() / 32) + bound); }
};

// Where the alpha field of a layout decoded from a coding without alpha
// differs from the fill: opaque for an alphaFill whose low byte is not 0,
// transparent otherwise, at the field's range ("" where it does not).
std::string AlphaFillMismatch(const NativeLayout& l, const GuardedImage& out, int32_t width, int32_t alphaFill) {
  const Fields& f = l.fields;
  const int a = f.PositionOf(RefSample::kA);
  if (FindCoding(l.coding)->alpha || a < 0) return "";
  const uint32_t fill = f.fill[(alphaFill & 0xFF) != 0 ? 1 : 0];
  for (int32_t y = 0; y < out.height(); ++y) {
    for (int64_t x = 0; x < f.Units(width); ++x) {
      const uint32_t got = f.Field(out.Row(y), f.FieldOf(x * f.Positions() + a));
      if (got != fill) return "alpha " + std::to_string(got) + " at row " + std::to_string(y) + " unit " + std::to_string(x);
    }
  }
  return "";
}

// The encoder wrote the reference frame of what it reads from the image of
// the samples into a buffer of exactly the bound from its start word: its
// status, the bits before the start, the frame, zeros to the end of its end
// word, the end cursor.
void ExpectEncodes(const NativeLayout& l, const Routine& enc, const ReferenceCoding& c, const RefImage& img,
                   int32_t stride, Start start, std::mt19937& rng, bool loudReads, const std::string& label) {
  const size_t bytes = start.BufferBytes(c.Bound(img.width, img.height()));
  const std::vector<uint8_t> before = RandomBytes(bytes, static_cast<uint32_t>(rng()));
  GuardedImage src(img.height(), stride);
  Store(c, l, img, src, rng, loudReads);
  RefImage read{img.width, {}};
  for (int32_t y = 0; y < img.height(); ++y) read.rows.push_back(CodedRowOf(c, l, src.Row(y), img.width));
  const RefFrame ref = ReferenceEncode(c, read, start.Bit(), RefRule::kWordsThenBits, before);
  ASSERT_FALSE(ref.boundPassed) << label;
  std::vector<uint8_t> coded = before;
  CodedCursor cursor{start.wordPos, start.bitPos};
  ASSERT_EQ(Call(enc, img.width, img.height(), stride, src.base(), cursor, coded.data()), kVorelOk) << label;
  EXPECT_EQ(cursor, (CodedCursor{ref.EndWordPos(start.wordPos), ref.EndBitPos()})) << label;
  const size_t upTo = static_cast<size_t>((ref.endBit / 32 + 1) * 4);
  ASSERT_LE(upTo, coded.size()) << label;
  const auto differ = std::mismatch(coded.begin(), coded.begin() + static_cast<std::ptrdiff_t>(upTo), ref.bytes.begin());
  EXPECT_EQ(differ.first - coded.begin(), static_cast<std::ptrdiff_t>(upTo)) << label << ": first differing byte";
}

// The decoder gave back the frame's samples from a buffer of exactly the
// bound, wrote nothing but the stored rows (and inside its row buffer, of
// exactly its size one byte past a 16-byte boundary), filled the alpha of a
// coding without it, and ended where the frame ends.
void ExpectDecodes(const ReferenceCoding& c, const NativeLayout& l, const Routine& dec, const RefImage& img,
                   const RefFrame& ref, int32_t stride, Start start, int32_t alphaFill, const std::string& label) {
  GuardedImage out(img.height(), stride);
  PlacedBuffer rowBuffer(TakesRowBuffer(dec->signature) ? static_cast<size_t>(dec.RowBufferBytes(img.width)) : 0, 1,
                         0x5A, 0xE7);
  CodedCursor cursor{start.wordPos, start.bitPos};
  std::vector<uint8_t> coded = ref.bytes;
  coded.resize(start.BufferBytes(dec.CodedBound(img.width, img.height())), 0);
  const RoutineCall call = CallArguments(*dec, img.width, img.height(), stride, out.base(), &cursor.wordPos,
                                         &cursor.bitPos, coded.data(), rowBuffer.data(), 0, alphaFill);
  if (dec->vector) {
    ASSERT_EQ(VectorCheck(*dec, call), kVorelOk) << label << ": the arguments must pass the vector routine's check";
  }
  ASSERT_EQ(dec->call(call), kVorelOk) << label;
  EXPECT_EQ(cursor, (CodedCursor{ref.EndWordPos(start.wordPos), ref.EndBitPos()})) << label;
  EXPECT_EQ(Mismatch(c, l, img, out), "") << label;
  EXPECT_EQ(AlphaFillMismatch(l, out, img.width, alphaFill), "") << label;
  EXPECT_TRUE(out.OnlyRowsWritten(static_cast<size_t>(l.StoredRowBytes(img.width)))) << label;
  EXPECT_TRUE(rowBuffer.GuardsIntact()) << label;
}

// Strides of the stored row, and of 8 bytes or a unit more, either sign.
const std::vector<Stride> kStrides = {{1, 0}, {-1, 8}, {1, 0, true}, {-1, 0, true}};

// Every routine of the coding's native layouts (or those `only` picks) on
// one image from one start: each encoder at each stride (on images with
// `loudReads`, see Store), each decoder on the reference frame.
void ExpectRoutines(const ReferenceCoding& c, const std::vector<NativeLayout>& layouts, const RefImage& img,
                    Start start, std::mt19937& rng, const std::string& what,
                    const std::vector<Stride>& strides = kStrides, int32_t alphaFill = 1,
                    const std::function<bool(const Routine*)>& only = nullptr, bool loudReads = true) {
  const RefFrame ref = ReferenceEncode(c, img, start.Bit());
  ASSERT_FALSE(ref.boundPassed) << what;
  const auto runs = [&](const Routine* r) { return !only || only(r); };
  for (const NativeLayout& l : layouts) {
    for (const Stride& s : strides) {
      const int32_t pad = s.pad + (s.unitMore ? l.info->unitBytes : 0);
      const std::string at = what + " stride " + (s.sign > 0 ? "+" : "-") + " pad " + std::to_string(pad);
      if (l.encoder != nullptr && runs(l.encoder)) {
        ExpectEncodes(l, *l.encoder, c, img, s.sign * StrideFor(l, *l.encoder, img.width, pad), start, rng, loudReads,
                      std::string((*l.encoder)->name) + " " + at);
      }
      for (const Routine* dec : l.decoders) {
        if (!runs(dec)) continue;
        ExpectDecodes(c, l, *dec, img, ref, s.sign * StrideFor(l, *dec, img.width, pad), start, alphaFill,
                      std::string((*dec)->name) + " " + at);
      }
    }
  }
}

std::string CaseText(int32_t w, int32_t h, Start s) {
  return std::to_string(w) + "x" + std::to_string(h) + " from (" + std::to_string(s.wordPos) + ", " +
         std::to_string(s.bitPos) + ")";
}

// ---------------------------------------------------------------------------
// The table and the registry.

// Every coding of the registry has a row, and every row's coding is in the
// registry, with routines to hold it to: an encoder or a decoder of a
// native layout, every native layout among them, every slot held by each
// encoder's layout, the stored row of the fields the catalogue's.
TEST(ReferenceCoder, TheTableCoversTheRegistry) {
  const std::vector<CodingFormat> registry = RegistryCodings();
  ExpectRowFor("ReferenceCodings", "coding", registry, CodingText, ReferenceCodings(),
               [](const ReferenceCoding& row, CodingFormat code) { return row.code == code; });
  for (const CodingFormat code : registry) {
    const ReferenceCoding* c = ReferenceFor(code);
    if (c == nullptr) continue;
    const CodingInfo* info = FindCoding(code);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(c->bits, info->bits) << CodingText(code);
    EXPECT_EQ(c->progressive, !info->interlaced) << CodingText(code);
    EXPECT_EQ(c->codes.values, 1 << c->bits) << CodingText(code);
    const std::vector<NativeLayout> layouts = NativeLayoutsOf(*c);
    EXPECT_FALSE(layouts.empty()) << CodingText(code);
    for (const NativeLayout& l : layouts) {
      for (const int32_t w : {1, 2, 3, 4, 5, 6, 7, 13}) {
        EXPECT_EQ(l.StoredRowBytes(w), StoredRowBytes(l.info->code, w)) << FormatText(l.info->code) << " width " << w;
      }
      if (l.encoder == nullptr) continue;
      for (const RefSlot& s : c->slots) {
        EXPECT_TRUE(l.Holds(s.sample)) << CodingText(code) << " from " << FormatText(l.info->code);
      }
    }
    for (const Routine& r : AllRoutines()) {
      if (r->coding != code || !IsNative(code, r->format)) continue;
      const auto driven = [&](const NativeLayout& l) { return l.info->code == r->format; };
      EXPECT_TRUE(std::any_of(layouts.begin(), layouts.end(), driven))
          << CodingText(code) << ": the test does not know how " << FormatText(r->format) << " holds the samples";
    }
  }
  for (const ReferenceCoding& c : ReferenceCodings()) {
    EXPECT_NE(std::find(registry.begin(), registry.end(), c.code), registry.end()) << CodingText(c.code);
  }
}

// The coded-size bound of the definition is every routine's bound.
TEST(ReferenceCoder, BoundsOfEveryRoutine) {
  for (const Routine& r : AllRoutines()) {
    const ReferenceCoding* c = ReferenceFor(r->coding);
    if (c == nullptr) continue;
    for (const int32_t w : {1, 2, 3, 7, 1920}) {
      for (const int32_t h : {1, 7, 8, 9, 1080}) {
        EXPECT_EQ(r.CodedBound(w, h), c->Bound(w, h)) << r->name << " " << w << "x" << h;
      }
    }
  }
}

// Random frames: widths around the chunks and the vector steps, heights,
// both stride signs, starts inside and past the first word. Every encoder
// writes the reference frame of what it reads, so the layouts that hold the
// same samples alike give one frame, whatever noise the bits the coding
// does not hold (an alpha field, padding, the bits beside a code) carry.
TEST(ReferenceCoder, EveryNativeRoutineCodesTheReferenceFrame) {
  const int32_t widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 16, 23, 30, 31, 37, 40, 256, 257, 300};
  const Start starts[] = {{0, 0}, {2, 0}, {0, 13}, {2, 13}, {0, 31}, {1, 40}};
  for (const ReferenceCoding& c : ReferenceCodings()) {
    const std::vector<NativeLayout> layouts = NativeLayoutsOf(c);
    std::mt19937 rng(c.code);
    for (const int32_t w : widths) {
      // Rows of several chunks at three heights from two start bits; the
      // short rows at every height from every start.
      const bool wide = w >= 256;
      for (const int32_t h : {1, 2, 3, 4, 5}) {
        if (wide && (h == 3 || h == 4)) continue;
        for (const Start& s : starts) {
          if (!wide && !Takes(static_cast<size_t>(&s - starts), 3, static_cast<size_t>(w + h))) continue;
          if (wide && s.wordPos != 0) continue;
          if (wide && s.bitPos != 0 && s.bitPos != 13) continue;
          const RefImage img = RandomSamples(c, w, h, rng);
          ExpectRoutines(c, layouts, img, s, rng, CodingText(c.code) + " " + CaseText(w, h, s));
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

// Every width to 40 (every remainder of the chunks and vector steps of
// small rows), three frames each of several heights, strides of 0 to 12
// bytes more than the stored row either way, and each alphaFill.
TEST(ReferenceCoder, EveryWidthToFortyThroughEveryNativeRoutine) {
  std::vector<Stride> strides;
  for (const int32_t pad : {0, 4, 8, 12}) strides.insert(strides.end(), {Stride{1, pad}, Stride{-1, pad}});
  const struct {
    Start start;
    int32_t alphaFill;
  } frames[] = {{{0, 0}, 0}, {{1, 5}, 1}, {{0, 0}, 0x100}};
  for (const ReferenceCoding& c : ReferenceCodings()) {
    const std::vector<NativeLayout> layouts = NativeLayoutsOf(c);
    std::mt19937 rng(c.code + 40);
    for (int32_t w = 1; w <= 40; ++w) {
      std::vector<int32_t> heights = {1, 2, 5};
      if (std::find(heights.begin(), heights.end(), 1 + w % 6) == heights.end()) heights.push_back(1 + w % 6);
      for (const int32_t h : heights) {
        for (const auto& f : frames) {
          if (!Takes(static_cast<size_t>(&f - frames), 3, static_cast<size_t>(w + h))) continue;
          const RefImage img = RandomSamples(c, w, h, rng);
          ExpectRoutines(c, layouts, img, f.start, rng,
                         CodingText(c.code) + " " + CaseText(w, h, f.start) + " alphaFill " + std::to_string(f.alphaFill),
                         strides, f.alphaFill);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The raw-row threshold.

// A row stays coded while the words it crosses are within the raw rule's
// limit, however many bits it holds, and goes raw one word past it. Rows of
// loud units (long codes) among quiet ones, from every start bit, are sought
// until each width has a row of either kind, and each routine of the native
// layouts a row of either kind of what it codes (an encoder what it reads
// from the image of the samples, without loud reads); each routine is held
// to its rows.
TEST(ReferenceCoder, RawRowThresholdOnBothSides) {
  struct Target {
    const NativeLayout* layout;
    const Routine* routine;
    bool found[2];
  };
  for (const ReferenceCoding& c : ReferenceCodings()) {
    const std::vector<NativeLayout> layouts = NativeLayoutsOf(c);
    std::mt19937 rng(c.code ^ 0x5EEDu);
    const int32_t mask = (1 << c.bits) - 1;
    for (int32_t w = 1; w <= 8; ++w) {
      const int64_t units = c.Units(w);
      const int64_t count = c.raw.perUnit ? units : w;
      const int64_t limit = c.raw.limitTimes * count / c.raw.wordsTimes;  // the most words a coded row crosses
      bool found[2] = {false, false};  // at the limit, one past it
      std::vector<Target> targets;
      for (const NativeLayout& l : layouts) {
        if (l.encoder != nullptr) targets.push_back({&l, l.encoder, {false, false}});
        for (const Routine* d : l.decoders) targets.push_back({&l, d, {false, false}});
      }
      const auto done = [&] {
        return found[0] && found[1] &&
               std::all_of(targets.begin(), targets.end(), [](const Target& t) { return t.found[0] && t.found[1]; });
      };
      // 0 at the limit, 1 one past it, else -1.
      const auto sideOf = [&](const RefFrame& f) {
        return f.rowWords[0] == limit ? 0 : f.rowWords[0] == limit + 1 ? 1 : -1;
      };
      for (int trial = 0; trial < 20000 && !done(); ++trial) {
        const uint32_t bit = rng() % 32;
        const uint32_t loudness = rng() % 9;
        RefImage img{w, {std::vector<int32_t>(static_cast<size_t>(units * c.Slots()))}};
        int32_t walk = static_cast<int32_t>(rng()) & mask;
        for (int32_t& v : img.rows[0]) {
          walk = rng() % 8 < loudness ? static_cast<int32_t>(rng()) & mask : walk;
          v = walk;
        }
        const RefFrame ref = ReferenceEncode(c, img, bit, RefRule::kWords);
        const int64_t words = ref.rowWords[0];
        const bool raw = ref.rowRaw[0];
        const int side = sideOf(ref);
        if (side >= 0) {
          // The flag of the frame tells which form it holds.
          EXPECT_EQ((ref.bytes[bit >> 3] >> (7 - (bit & 7))) & 1, raw ? 1 : 0);
          EXPECT_EQ(raw, words > limit) << CodingText(c.code) << " width " << w << " words " << words;
          found[side] = true;
        }
        std::vector<const Routine*> newly;
        for (Target& t : targets) {
          int at = side;
          if ((*t.routine)->direction == Direction::kEncode) {
            const RefImage view = EncoderView(c, *t.layout, img);
            if (view.rows != img.rows) at = sideOf(ReferenceEncode(c, view, bit, RefRule::kWords));
          }
          if (at < 0 || t.found[at]) continue;
          t.found[at] = true;
          newly.push_back(t.routine);
        }
        if (newly.empty()) continue;
        ExpectRoutines(c, layouts, img, Start{0, bit}, rng,
                       CodingText(c.code) + " width " + std::to_string(w) + " words " + std::to_string(words), kStrides,
                       1, [&](const Routine* r) { return std::find(newly.begin(), newly.end(), r) != newly.end(); },
                       false);
      }
      EXPECT_TRUE(found[0] && found[1]) << CodingText(c.code) << " width " << w << ": rows on both sides";
      for (const Target& t : targets) {
        EXPECT_TRUE(t.found[0] && t.found[1]) << (*t.routine)->name << " width " << w << ": rows on both sides";
      }
    }
  }
}

// The samples of an interlaced first row from the codes of its slots: each
// sample is its channel's left sample plus its residual, and a chained
// slot's residual its code plus the slot before's residual.
RefImage FirstRowOfCodes(const ReferenceCoding& c, int32_t width, const std::vector<int32_t>& codes) {
  const int32_t mask = (1 << c.bits) - 1;
  std::vector<int32_t> left = c.start;
  std::vector<int32_t> row;
  int32_t previous = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    const RefSlot& slot = c.slots[i % c.slots.size()];
    const int32_t residual = slot.chained ? (codes[i] + previous) & mask : codes[i];
    previous = residual;
    int32_t& l = left[static_cast<size_t>(slot.channel)];
    l = (l + residual) & mask;
    row.push_back(l);
  }
  return RefImage{width, {row}};
}

// Worked rows at the threshold: the crossed words, not the bits, decide.
// Each row's raw flag and the frame's length are worked out by hand; the
// reference coder and every routine of the native layouts are held to them.
TEST(ReferenceCoder, RawRowThresholdWorkedRows) {
  struct Worked {
    const char* what;
    CodingFormat coding;
    RefImage img;
    uint32_t startBit;
    std::vector<bool> raw;  // per row
    int64_t bits;           // of the frame
  };
  std::vector<Worked> table;
  const ReferenceCoding& rgb = ReferenceRow(cf::kRGB8bfi);
  // R'G'B': codes R, G - R, B - G of 15 + 16 + 16 bits, 25 bits (16, 45, 0),
  // 7 bits (0, 1, 0), 8 bits (0, 2, 0), 5 bits (0, 0, 0); four pixels stay
  // coded while 4 x words <= 12.
  using Codes = std::vector<int32_t>;
  const Codes longest{109, 45, 45}, zero{0, 0, 0};
  const auto row = [](std::initializer_list<Codes> pixels) {
    Codes out;
    for (const Codes& p : pixels) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const struct {
    uint32_t startBit;
    Codes codes;
    bool raw;
    int64_t bits;
  } rgbRows[] = {
      {0, row({longest, longest, zero, zero}), false, 1 + 47 + 47 + 5 + 5},  // 105 bits, 3 words
      {0, row({longest, longest, {16, 45, 0}, {0, 1, 0}}), false, 1 + 47 + 47 + 25 + 7},  // ends at bit 31 of word 3
      {0, row({longest, longest, {16, 45, 0}, {0, 2, 0}}), true, 1 + 96},                 // ends on word 4
      {0, row({longest, longest, longest, zero}), true, 1 + 96},
      {31, row({longest, {16, 45, 0}, {0, 2, 0}, zero}), false, 1 + 47 + 25 + 8 + 5},  // the flag fills word 0
      {31, row({longest, longest, zero, {0, 2, 0}}), true, 1 + 96},
  };
  for (const auto& r : rgbRows) {
    table.push_back({"R'G'B' four pixels", cf::kRGB8bfi, FirstRowOfCodes(rgb, 4, r.codes), r.startBit, {r.raw}, r.bits});
  }
  // R'G'B'A: loud pixels of codes 45, 109, 45, 45 (63 bits), quiet ones of
  // zeros (6 bits); raw once the row crosses more words than it has pixels.
  const ReferenceCoding& rgba = ReferenceRow(cf::kRGBA8bfi);
  for (int32_t width = 1; width <= 6; ++width) {
    for (int32_t loud = 0; loud <= width; ++loud) {
      Codes codes;
      for (int32_t x = 0; x < width; ++x) {
        const Codes pixel = x < loud ? Codes{45, 109, 45, 45} : Codes{0, 0, 0, 0};
        codes.insert(codes.end(), pixel.begin(), pixel.end());
      }
      const int64_t codeBits = loud * 63 + (width - loud) * 6;
      const bool raw = (1 + codeBits) / 32 > width;
      table.push_back({"R'G'B'A loud pixels", cf::kRGBA8bfi, FirstRowOfCodes(rgba, width, codes), 0, {raw},
                       raw ? 1 + 32 * width : 1 + codeBits});
    }
  }
  // Y'CbCr 4:4:4 with alpha: one pixel of 61 bits completes one word and
  // stays coded; without alpha its 45 bits go raw (4 x 1 > 3).
  table.push_back({"AyBR one pixel", cf::kYCbCrA8bv4444i, RefImage{1, {{22, 62, 103, 240}}}, 0, {false}, 61});
  table.push_back({" yBR one pixel", cf::kYCbCr8bv444i, RefImage{1, {{62, 103, 240}}}, 0, {true}, 25});
  // Four black one-pixel rows: rows 0-2 coded (18, 6, 6 bits); row 3 starts
  // at bit 30, its 6 bits end in the next word, and it goes raw.
  table.push_back({" ybR black column", cf::kYCbCr8bu444i,
                   RefImage{1, {{0, 128, 128}, {0, 128, 128}, {0, 128, 128}, {0, 128, 128}}}, 0,
                   {false, false, false, true}, 18 + 6 + 6 + 25});
  // 4:2:2: one pair of codes 128, 128, 128 (16 bits each) and Cr predicted
  // exactly is 1 + 49 bits, one completed word: coded, though longer than
  // its 33-bit raw form; a 16-bit Cr code completes a second word: raw.
  table.push_back({"BYRy one pair", cf::kYCbCr8bv422i, RefImage{2, {{253, 0, 125, 128}}}, 0, {false}, 50});
  table.push_back({"BYRy one pair", cf::kYCbCr8bv422i, RefImage{2, {{253, 0, 125, 0}}}, 0, {true}, 33});
  // Signed chroma, the flag at bit 31 of word 0: 31 code bits (Y0 15, Cb 12,
  // Y1 3, Cr 1) end in word 1 and stay coded; Cb of 13 bits ends in word 2.
  table.push_back({"Ybyr one pair", cf::kYCbCr8bw422i, RefImage{1, {{233, 16, 233, 0}}}, 31, {false}, 32});
  table.push_back({"Ybyr one pair", cf::kYCbCr8bw422i, RefImage{1, {{233, 19, 233, 0}}}, 31, {true}, 33});
  // 10-bit 4:2:2, width 8: sixteen 10-bit codes are 161 bits, five words
  // (32 x 5 <= 20 x 8): coded; sixteen 12-bit codes cross six: raw, again
  // 161 bits. Interlaced luma 52 and chroma 20 are 10 bits, 106 and 34 12
  // bits; progressive 51 and 13, 99 and 22.
  const auto pairsOf = [](int32_t luma, int32_t chroma) {
    Codes codes;
    for (int k = 0; k < 4; ++k) codes.insert(codes.end(), {luma, chroma, luma, chroma});
    return codes;
  };
  const struct {
    CodingFormat coding;
    int32_t luma, chroma;
    bool raw;
  } tenBitRows[] = {{cf::kYCbCr10bv422i, 52, 20, false}, {cf::kYCbCr10bv422i, 106, 34, true},
                    {cf::kYCbCr10bv422p, 51, 13, false}, {cf::kYCbCr10bv422p, 99, 22, true}};
  for (const auto& r : tenBitRows) {
    table.push_back({"10-bit 4:2:2 width 8", r.coding,
                     FirstRowOfCodes(ReferenceRow(r.coding), 8, pairsOf(r.luma, r.chroma)), 0, {r.raw}, 161});
  }
  // With alpha, width 2: A0, Y'0 and Cb of 16 bits (500), A1 and Y'1 of
  // residual 0 (2 and 3 bits interlaced, 2 and 4 progressive), and Cr of 9
  // bits (14) or 8 bits (8) end the row at bit 63, in word 1 (32 x 1 <= 30 x
  // 2): coded; a Cr one bit longer (20 or 11) ends it in word 2: raw, 61 bits.
  const struct {
    CodingFormat coding;
    int32_t cr;
    bool raw;
  } alphaRows[] = {{cf::kYCbCrA10bv4224i, 14, false}, {cf::kYCbCrA10bv4224i, 20, true},
                   {cf::kYCbCrA10bv4224p, 8, false}, {cf::kYCbCrA10bv4224p, 11, true}};
  for (const auto& r : alphaRows) {
    table.push_back({"10-bit 4:2:2:4 one pair", r.coding,
                     FirstRowOfCodes(ReferenceRow(r.coding), 2, {500, 500, 500, 0, 0, r.cr}), 0, {r.raw},
                     r.raw ? 61 : 63});
  }
  // Samples at the start values code a pair in 3 + 2 + 3 + 2 bits (with
  // alpha 2 + 3 + 2 + 2 + 3 + 2).
  table.push_back({"10-bit 4:2:2 at the start values", cf::kYCbCr10bv422i, RefImage{2, {{502, 512, 502, 512}}}, 0,
                   {false}, 11});
  table.push_back({"10-bit 4:2:2:4 at the start values", cf::kYCbCrA10bv4224i,
                   RefImage{4, {{502, 502, 512, 502, 502, 512, 502, 502, 512, 502, 502, 512}}}, 0, {false}, 29});
  // Every interlaced row starts from the start values: two rows of Y' 600
  // and chroma 600 each take 1 + 11 + 15 + 3 + 15 bits (residuals 98, 88,
  // 0, 88). Progressive, the second row is its samples above: 1 + 4 + 2 + 4
  // + 2 bits, after a first row of 1 + 11 + 16 + 4 + 16.
  const std::vector<int32_t> flat{600, 600, 600, 600};
  table.push_back({"10-bit 4:2:2 two equal rows", cf::kYCbCr10bv422i, RefImage{2, {flat, flat}}, 0, {false, false},
                   90});
  table.push_back({"10-bit 4:2:2 two equal rows", cf::kYCbCr10bv422p, RefImage{2, {flat, flat}}, 0, {false, false},
                   61});
  // 10-bit 4:4:4, width 16 without alpha: a row stays coded while its coded
  // pass completes at most 15 words (32 x 15 <= 30 x 16). Nine pixels of
  // 16-bit codes (residual 500), five of Y' residual 1 (5 + 2 + 2 bits) and
  // two at their left (3 + 2 + 2) are 1 + 491 bits: from bit 0 or bit 8 it
  // completes 15 words and stays coded, longer than its 481-bit raw form;
  // ten loud pixels and six quiet ones (523 bits) complete 16: raw.
  const ReferenceCoding& ten444 = ReferenceRow(cf::kYCbCr10bv444i);
  const Codes loud{500, 500, 500}, one{1, 0, 0};
  Codes tie, pastTie;
  for (int x = 0; x < 16; ++x) {
    const Codes& p = x < 9 ? loud : x < 14 ? one : zero;
    tie.insert(tie.end(), p.begin(), p.end());
    const Codes& q = x < 10 ? loud : zero;
    pastTie.insert(pastTie.end(), q.begin(), q.end());
  }
  for (const uint32_t bit : {0u, 8u}) {
    table.push_back({"10-bit 4:4:4 width 16", cf::kYCbCr10bv444i, FirstRowOfCodes(ten444, 16, tie), bit, {false}, 492});
    table.push_back(
        {"10-bit 4:4:4 width 16", cf::kYCbCr10bv444i, FirstRowOfCodes(ten444, 16, pastTie), bit, {true}, 481});
  }
  // With alpha, width 4: 40 x 4 = 160 bits, five words. Two pixels of 16-bit
  // codes, one of a 16-bit alpha code with the rest at their left (16 + 3 +
  // 2 + 2) and one at its left (2 + 3 + 2 + 2) are 1 + 160 bits, five words:
  // coded; three loud pixels complete six: raw, 1 + 160 bits.
  const ReferenceCoding& ten4444 = ReferenceRow(cf::kYCbCrA10bv4444i);
  const Codes loudA{500, 500, 500, 500}, alphaOnly{500, 0, 0, 0}, zeroA{0, 0, 0, 0};
  const auto pixelsOf = [](std::initializer_list<Codes> pixels) {
    Codes out;
    for (const Codes& p : pixels) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  table.push_back({"10-bit 4:4:4:4 width 4", cf::kYCbCrA10bv4444i,
                   FirstRowOfCodes(ten4444, 4, pixelsOf({loudA, loudA, alphaOnly, zeroA})), 0, {false}, 161});
  table.push_back({"10-bit 4:4:4:4 width 4", cf::kYCbCrA10bv4444i,
                   FirstRowOfCodes(ten4444, 4, pixelsOf({loudA, loudA, loudA, zeroA})), 0, {true}, 161});
  // Samples at the start values code a pixel in 3 + 2 + 2 bits interlaced,
  // with alpha 2 + 3 + 2 + 2: 1 + 7 x width and 1 + 9 x width bits.
  for (const int32_t width : {1, 5}) {
    std::vector<int32_t> plain, alpha;
    for (int32_t x = 0; x < width; ++x) {
      plain.insert(plain.end(), {502, 512, 512});
      alpha.insert(alpha.end(), {502, 502, 512, 512});
    }
    table.push_back({"10-bit 4:4:4 at the start values", cf::kYCbCr10bv444i, RefImage{width, {plain}}, 0, {false},
                     1 + 7 * width});
    table.push_back({"10-bit 4:4:4:4 at the start values", cf::kYCbCrA10bv4444i, RefImage{width, {alpha}}, 0,
                     {false}, 1 + 9 * width});
  }
  // Two equal rows of four pixels of Y', Cb, Cr 600: interlaced each row
  // starts from the start values, 1 + 11 + 16 + 16 + 3 x 7 bits (residuals
  // 98, 88, 88, then 0). Progressive the first row is 1 + 11 + 16 + 16 + 3 x
  // 8, the second its samples above, 1 + 8 x 4; with alpha 600 too the
  // first row is 1 + 16 + 11 + 16 + 16 + 3 x 10, the second 1 + 10 x 4.
  const std::vector<int32_t> flat444(12, 600), flat4444(16, 600);
  table.push_back(
      {"10-bit 4:4:4 two equal rows", cf::kYCbCr10bv444i, RefImage{4, {flat444, flat444}}, 0, {false, false}, 130});
  table.push_back(
      {"10-bit 4:4:4 two equal rows", cf::kYCbCr10bv444p, RefImage{4, {flat444, flat444}}, 0, {false, false}, 101});
  table.push_back({"10-bit 4:4:4:4 two equal rows", cf::kYCbCrA10bv4444p, RefImage{4, {flat4444, flat4444}}, 0,
                   {false, false}, 131});
  // 10-bit R'G'B', width 1 (30 raw bits): from bit 0 a coded row of 31 bits
  // (flag, a 16-bit R code, two 7-bit ones) stays in its word and stays
  // coded; one of 32 (a 7-bit and an 8-bit difference) reaches the next word:
  // raw, 31 bits. From bit 31 a coded row of 30 bits (7 and 6) crosses a word
  // boundary although it is shorter than its raw form: raw.
  const ReferenceCoding& rgb10 = ReferenceRow(cf::kRGB10bfi);
  table.push_back({"10-bit R'G'B' width 1", cf::kRGB10bfi, FirstRowOfCodes(rgb10, 1, {500, 6, 6}), 0, {false}, 31});
  table.push_back({"10-bit R'G'B' width 1", cf::kRGB10bfi, FirstRowOfCodes(rgb10, 1, {500, 6, 12}), 0, {true}, 31});
  table.push_back({"10-bit R'G'B' width 1", cf::kRGB10bfi, FirstRowOfCodes(rgb10, 1, {500, 6, 4}), 31, {true}, 31});
  table.push_back({"10-bit R'G'B' width 1", cf::kRGB10bfi, FirstRowOfCodes(rgb10, 1, {500, 6, 4}), 0, {false}, 30});
  // Width 16 (480 raw bits, 15 words) from bit 0: nine pixels of 16-bit
  // codes, six of a 7-bit R code and one of an 8-bit one, the differences
  // 0 (2 bits), are 511 bits: 15 words, coded, 30 bits longer than raw; a
  // seventh 8-bit R code makes 512: raw, 481 bits.
  for (const int eightBit : {1, 2}) {
    Codes wide;
    for (int x = 0; x < 16; ++x) {
      const int32_t r = x < 9 ? 500 : x < 16 - eightBit ? 9 : 13;
      const int32_t d = x < 9 ? 500 : 0;
      wide.insert(wide.end(), {r, d, d});
    }
    table.push_back({"10-bit R'G'B' width 16", cf::kRGB10bfi, FirstRowOfCodes(rgb10, 16, wide), 0, {eightBit == 2},
                     eightBit == 1 ? 511 : 481});
  }

  std::mt19937 rng(68);
  for (const Worked& k : table) {
    const ReferenceCoding& c = ReferenceRow(k.coding);
    const std::string label = std::string(k.what) + " width " + std::to_string(k.img.width) + " from bit " +
                              std::to_string(k.startBit) + " of " + std::to_string(k.bits) + " bits";
    const RefFrame ref = ReferenceEncode(c, k.img, k.startBit);
    EXPECT_EQ(ref.rowRaw, k.raw) << label;
    EXPECT_EQ(ref.Bits(), k.bits) << label;
    ExpectRoutines(c, NativeLayoutsOf(c), k.img, Start{0, k.startBit}, rng, label);
  }
}

// Frames whose rows stay coded under the word rule, longer than raw, until
// the word rule's frame passes the bound: an encoder codes the frame again
// under the bit rule, and that frame fits. Such frames are built a row at a
// time, each row the one among rows of random steps from the row above that
// ends latest under the word rule; every routine of the native layouts is
// held to each frame built. Every coding gives one but the 10-bit 4:2:2:4
// codings and the 10-bit pixel codings without alpha (4:4:4 and R'G'B'),
// for which none is found: the rows that stay coded outgrow their raw form
// by little against the room their bound leaves (their worked frames of
// width 16 are in TenBitPixelFrameRecodedUnderTheBitRule).
TEST(ReferenceCoder, FramesRecodedUnderTheBitRule) {
  constexpr int64_t kUnbounded = int64_t{1} << 40;
  const CodingFormat neverRecoded[] = {cf::kYCbCrA10bv4224i, cf::kYCbCrA10bv4224p, cf::kYCbCr10bv444i,
                                       cf::kYCbCr10bv444p,        cf::kRGB10bfi,        cf::kRGB10bfp};
  for (const ReferenceCoding& c : ReferenceCodings()) {
    const std::vector<NativeLayout> layouts = NativeLayoutsOf(c);
    std::mt19937 rng(c.code ^ 0xB175u);
    const int32_t mask = (1 << c.bits) - 1;
    bool built = false;
    for (int attempt = 0; attempt < 12 && !built; ++attempt) {
      const int32_t w = 1 + attempt % 4, height = 16;
      const uint32_t bit = rng() % 32;
      RefImage img{w, {}};
      for (int32_t y = 0; y < height; ++y) {
        std::vector<int32_t> best;
        int64_t bestEnd = -1;
        for (int trial = 0; trial < 200; ++trial) {
          const int32_t step = 1 + static_cast<int32_t>(rng() % 64);
          std::vector<int32_t> row(static_cast<size_t>(c.Units(w) * c.Slots()));
          for (size_t i = 0; i < row.size(); ++i) {
            const int32_t above = y > 0 ? img.rows[static_cast<size_t>(y - 1)][i] : mask / 2;
            row[i] = (above + static_cast<int32_t>(rng() % static_cast<uint32_t>(2 * step + 1)) - step) & mask;
          }
          img.rows.push_back(row);
          const int64_t end = ReferenceEncode(c, img, bit, RefRule::kWords, {}, kUnbounded).endBit;
          img.rows.pop_back();
          if (end > bestEnd) best = row, bestEnd = end;
        }
        img.rows.push_back(best);
      }
      if (!ReferenceEncode(c, img, bit, RefRule::kWords).boundPassed) continue;
      const RefFrame ref = ReferenceEncode(c, img, bit);
      EXPECT_TRUE(ref.bitRule && !ref.boundPassed) << CodingText(c.code) << " width " << w;
      built = true;
      ExpectRoutines(c, layouts, img, Start{0, bit}, rng,
                     CodingText(c.code) + " recoded, width " + std::to_string(w) + " from bit " + std::to_string(bit));
      if (HasFatalFailure()) return;
    }
    if (std::find(std::begin(neverRecoded), std::end(neverRecoded), c.code) == std::end(neverRecoded)) {
      EXPECT_TRUE(built) << CodingText(c.code) << ": no frame passes the bound under the word rule";
    }
  }
}

// The 10-bit pixel codings without alpha, width 16, from bit 0: rows
// alternate between one whose coded pass is 511 bits (it completes 15
// words, within 30 x 16 / 32, and stands: nine pixels of 16-bit codes, the
// others of short luma codes and the shortest chroma ones; 4:4:4: five of an
// 8-bit luma code, one of a 7-bit one and one at its left; R'G'B': six of a
// 7-bit one and one of an 8-bit one) and one of 16-bit codes only (769 bits:
// raw, 481 bits from bit 31), 31 words a pair of rows. With 34 rows the word
// rule's frame passes the bound at the last raw rewrite, with 40 in the last
// row's coded pass: both frames are coded again under the bit rule, every
// row raw, and fit.
TEST(ReferenceCoder, TenBitPixelFrameRecodedUnderTheBitRule) {
  struct Run {
    int pixels;
    int32_t luma;
  };
  struct Case {
    CodingFormat coding;
    std::vector<Run> quiet;  // after the nine loud pixels, chroma codes 0
  };
  const Case cases[] = {{cf::kYCbCr10bv444i, {{5, 21}, {1, 12}, {1, 0}}}, {cf::kRGB10bfi, {{6, 9}, {1, 13}}}};
  for (const Case& k : cases) {
    const ReferenceCoding& c = ReferenceRow(k.coding);
    std::vector<int32_t> standing, loud;
    for (int x = 0; x < 9; ++x) standing.insert(standing.end(), {500, 500, 500});
    for (const Run& r : k.quiet) {
      for (int x = 0; x < r.pixels; ++x) standing.insert(standing.end(), {r.luma, 0, 0});
    }
    for (int x = 0; x < 16; ++x) loud.insert(loud.end(), {500, 500, 500});
    ASSERT_EQ(standing.size(), loud.size()) << CodingText(k.coding);
    const RefImage a = FirstRowOfCodes(c, 16, standing), b = FirstRowOfCodes(c, 16, loud);
    ASSERT_EQ(ReferenceEncode(c, RefImage{16, {a.rows[0]}}, 0, RefRule::kWords).Bits(), 511) << CodingText(k.coding);
    ASSERT_EQ(ReferenceEncode(c, RefImage{16, {b.rows[0]}}, 31, RefRule::kWords).Bits(), 481) << CodingText(k.coding);
    std::mt19937 rng(1634);
    for (const int32_t height : {34, 40}) {
      RefImage img{16, {}};
      for (int32_t y = 0; y < height; ++y) img.rows.push_back(y % 2 == 0 ? a.rows[0] : b.rows[0]);
      const std::string label = CodingText(k.coding) + " width 16, " + std::to_string(height) + " rows";
      EXPECT_TRUE(ReferenceEncode(c, img, 0, RefRule::kWords).boundPassed) << label;
      const RefFrame ref = ReferenceEncode(c, img, 0);
      EXPECT_TRUE(ref.bitRule && !ref.boundPassed) << label;
      EXPECT_EQ(ref.rowRaw, std::vector<bool>(static_cast<size_t>(height), true)) << label;
      EXPECT_EQ(ref.Bits(), 481 * height) << label;
      ExpectRoutines(c, NativeLayoutsOf(c), img, Start{0, 0}, rng, label);
    }
  }
}

// ---------------------------------------------------------------------------
// Warnings after the frame.

// The alignment warnings come after the whole frame, which is the frame of
// aligned arguments: 16 the base address, 17 the stride, 18 and 19 the
// cursor's words, 20 the coded buffer; the lowest when several apply. Every
// scalar routine of every native layout.
TEST(ReferenceCoder, AlignmentWarningsComeAfterTheWholeFrame) {
  struct Case {
    size_t basePhase;
    int32_t pad;  // bytes after each row
    size_t wordPosPhase, bitPosPhase, codedPhase;
    CodecStatus status;
    bool needsAlignedLayout;  // the layout asks for an alignment of base and stride
    int32_t sign = 1;         // of the stride
  };
  const Case cases[] = {{0, 0, 0, 0, 0, kVorelOk, false},
                        {0, 0, 0, 0, 0, kVorelOk, false, -1},
                        {1, 0, 0, 0, 0, kVorelMisalignedBaseAddr, true},
                        {2, 0, 0, 0, 0, kVorelMisalignedBaseAddr, true},
                        {0, 2, 0, 0, 0, kVorelMisalignedRowBytes, true},
                        {0, 2, 0, 0, 0, kVorelMisalignedRowBytes, true, -1},
                        {0, 0, 1, 0, 0, kVorelMisalignedWordPos, false},
                        {0, 0, 0, 2, 0, kVorelMisalignedBitPos, false},
                        {0, 0, 0, 0, 3, kVorelMisalignedCodedBuffer, false},
                        {0, 0, 0, 0, 1, kVorelMisalignedCodedBuffer, false},
                        {0, 0, 0, 0, 2, kVorelMisalignedCodedBuffer, false, -1},
                        {1, 2, 1, 1, 1, kVorelMisalignedBaseAddr, true}};
  std::vector<std::pair<Case, int32_t>> runs;  // each case with each alphaFill
  for (const Case& k : cases) {
    for (const int32_t fill : {0, 1}) runs.push_back({k, fill});
  }
  const int32_t width = 9, height = 4;
  const uint32_t startBit = 5;
  for (const ReferenceCoding& c : ReferenceCodings()) {
    std::mt19937 rng(c.code + 17);
    const RefImage img = RandomSamples(c, width, height, rng);
    const RefFrame decoded = ReferenceEncode(c, img, startBit);
    for (const NativeLayout& l : NativeLayoutsOf(c)) {
      // What the layout's encoder codes from the image of the samples.
      const RefFrame encoded = l.encoder != nullptr ? ReferenceEncode(c, EncoderView(c, l, img), startBit) : decoded;
      std::vector<const Routine*> routines = l.decoders;
      if (l.encoder != nullptr) routines.push_back(l.encoder);
      for (const Routine* r : routines) {
        if ((*r)->vector) continue;
        const bool encode = (*r)->direction == Direction::kEncode;
        const RefFrame& ref = encode ? encoded : decoded;
        const CodedCursor end{ref.EndWordPos(0), ref.EndBitPos()};
        // Decoders of a coding without alpha fill a layout's alpha field:
        // opaque for alphaFill 1, transparent for 0.
        for (const auto& [k, alphaFill] : runs) {
          // A layout's own alignment sees only the offsets its mask holds
          // ("b48r" asks for 2 bytes).
          if (k.needsAlignedLayout && ((k.basePhase | static_cast<size_t>(k.pad)) & l.info->alignMask) == 0) continue;
          const std::string label = std::string((*r)->name) + " status " + std::to_string(k.status) + " alphaFill " +
                                    std::to_string(alphaFill);
          const int32_t stride = k.sign * (static_cast<int32_t>(l.StoredRowBytes(width)) + k.pad);
          GuardedImage image(height, stride, k.basePhase);
          if (encode) Store(c, l, img, image, rng, false);
          // The cursor's words at the phases asked for.
          alignas(16) uint8_t cursor[32] = {};
          auto* wp = reinterpret_cast<int32_t*>(cursor + k.wordPosPhase);
          auto* bp = reinterpret_cast<uint32_t*>(cursor + 16 + k.bitPosPhase);
          std::memcpy(cursor + 16 + k.bitPosPhase, &startBit, 4);
          std::vector<uint8_t> coded(std::max(ref.bytes.size(), static_cast<size_t>(c.Bound(width, height))) + 16, 0);
          if (!encode) std::memcpy(coded.data() + k.codedPhase, ref.bytes.data(), ref.bytes.size());
          std::vector<uint8_t> rowBuffer(static_cast<size_t>((*r).RowBufferBytes(width)));
          const RoutineCall call = CallArguments(**r, width, height, stride, image.base(), wp, bp,
                                                 coded.data() + k.codedPhase, rowBuffer.data(), 0, alphaFill);
          EXPECT_EQ((*r)->call(call), k.status) << label;
          CodedCursor got;
          std::memcpy(&got.wordPos, cursor + k.wordPosPhase, 4);
          std::memcpy(&got.bitPos, cursor + 16 + k.bitPosPhase, 4);
          EXPECT_EQ(got, end) << label;
          if (encode) {
            const size_t upTo = static_cast<size_t>((ref.endBit / 32 + 1) * 4);
            EXPECT_EQ(std::memcmp(coded.data() + k.codedPhase, ref.bytes.data(), upTo), 0) << label;
          } else {
            EXPECT_EQ(Mismatch(c, l, img, image), "") << label;
            EXPECT_TRUE(image.OnlyRowsWritten(static_cast<size_t>(l.StoredRowBytes(width)))) << label;
            EXPECT_EQ(AlphaFillMismatch(l, image, width, alphaFill), "") << label;
          }
        }
      }
    }
  }
}

}  // namespace
