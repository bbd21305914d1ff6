// A reference coder: the coded rows of every coding, written from the row
// rules alone, bit by bit, and driven by a table of what each coding is
// (`ReferenceCoding`: sample bits, slots and their chaining, each channel's
// prediction, signedness and start value, where a row starts, the raw-row
// rule, the code set). It calls none of the library's coding code; of the
// library it reads only the code sets' codes, which are data.
//
// The table rows are written here from each coding's definition, not taken
// from the library's traits, so that the library is held to an independent
// reading. It is generic over sample precision: a coding of 10-bit samples
// and a 1024-value code set is one more row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "tables/code_sets.h"

namespace vorel::test {

// ---------------------------------------------------------------------------
// The table.

// The prediction of a channel in the progressive rows after the first (the
// others predict every sample from the one before it of its channel).
enum class RefAbove : uint8_t {
  kPlanar,    // (3L + 3U - 2UL) >> 2
  kGradient,  // U + ((L - UL) >> 1)
};

struct RefChannel {
  RefAbove above = RefAbove::kPlanar;
  bool isSigned = false;  // two's-complement samples in the predictions
};

// Which sample of the pixels a slot codes (a layout's place for it).
enum class RefSample : uint8_t { kR, kG, kB, kY, kY1, kCb, kCr, kA, kA1 };

// One coded sample of a unit, in coded order.
struct RefSlot {
  RefSample sample = RefSample::kR;
  int channel = 0;
  int column = 0;        // code-set column
  bool chained = false;  // codes its residual less the slot before's
};

// A coded row is rewritten raw when `wordsTimes` x the words it crosses
// exceeds `limitTimes` x the row's pixels (or units).
struct RefRawRule {
  int wordsTimes = 1;
  int limitTimes = 1;
  bool perUnit = false;
};

// A code set of any size: emit[value][column] holds the length in bits
// 16..20 and the code right-aligned in bits 0..15.
struct RefCodes {
  int values = 0;
  const std::array<uint32_t, 2>* emit = nullptr;

  template <class Set>
  static RefCodes Of(const Set& set) {
    return RefCodes{Set::kValues, set.emit.data()};
  }
};

struct ReferenceCoding {
  CodingFormat code = 0;
  bool progressive = false;
  int bits = 8;    // per sample
  int pixels = 1;  // per unit
  std::vector<RefSlot> slots;
  std::vector<RefChannel> channels;
  std::vector<int32_t> start;  // per channel: the left of the first row's first unit
  bool rowStartFromAbove = true;  // later rows of the interlaced scan start from the row above
  RefRawRule raw;
  RefCodes codes;

  int Slots() const { return static_cast<int>(slots.size()); }
  int64_t Units(int32_t width) const { return (static_cast<int64_t>(width) + pixels - 1) / pixels; }
  // The coded-size bound: a flag bit a row and every row raw, room for one
  // more row of the longest (16-bit) codes, and a word.
  int64_t Bound(int32_t width, int32_t height) const {
    const int64_t samples = Units(width) * Slots();
    return (samples * bits * height + samples * 16 + height + 7) / 8 + 4;
  }
};

namespace ref_detail {

enum : int { kR = 0, kG = 1, kB = 2, kA = 3 };  // R'G'B' channels
enum : int { kY = 0, kCb = 1, kCr = 2 };       // Y'CbCr channels (alpha kA)

// A unit of one pixel: three samples, and with alpha an alpha sample first
// (column 0); every channel planar, rows starting from the row above.
inline ReferenceCoding Pixel(CodingFormat code, bool alpha, bool progressive, std::vector<RefSlot> three,
                             std::vector<int32_t> start, RefCodes codes) {
  ReferenceCoding c;
  c.code = code;
  c.progressive = progressive;
  c.slots = std::move(three);
  if (alpha) c.slots.insert(c.slots.begin(), RefSlot{RefSample::kA, kA, 0, false});
  c.channels.assign(4, RefChannel{});
  c.start = std::move(start);
  // Raw past 32 x words > 24 bits a pixel, 32 with alpha.
  c.raw = alpha ? RefRawRule{1, 1, false} : RefRawRule{4, 3, false};
  c.codes = codes;
  return c;
}

// R' in the luma column; G' less R's residual, B' less G's.
inline std::vector<RefSlot> RgbSlots() {
  return {{RefSample::kR, kR, 1, false}, {RefSample::kG, kG, 0, true}, {RefSample::kB, kB, 0, true}};
}

inline ReferenceCoding Rgb8(CodingFormat code, bool alpha, bool progressive) {
  return Pixel(code, alpha, progressive, RgbSlots(), {128, 128, 128, 128},
               RefCodes::Of(progressive ? kRGBA8bfpCodes : kRGBA8bfiCodes));
}

// A pixel unit at 10 bits: every interlaced row, and the first progressive
// one, starts from the start values; raw past 32 x words > 30 bits a pixel,
// 40 with alpha.
inline ReferenceCoding TenBitPixel(ReferenceCoding c, bool alpha) {
  c.bits = 10;
  c.rowStartFromAbove = false;
  c.raw = alpha ? RefRawRule{4, 5, false} : RefRawRule{16, 15, false};
  return c;
}

inline ReferenceCoding Rgb10(CodingFormat code, bool alpha, bool progressive) {
  // Every sample starts from 512.
  return TenBitPixel(Pixel(code, alpha, progressive, RgbSlots(), {512, 512, 512, 512},
                           RefCodes::Of(progressive ? kRGBA10bfpCodes : kRGBA10bfiCodes)),
                     alpha);
}

inline ReferenceCoding Ycc444(CodingFormat code, bool alpha, bool progressive, bool zeroBased) {
  // Zero-based luma starts from 110, its alpha from 110 interlaced and 128
  // progressive; video luma and alpha from 125; chroma from 128.
  return Pixel(code, alpha, progressive,
               {{RefSample::kY, kY, 1, false}, {RefSample::kCb, kCb, 0, false}, {RefSample::kCr, kCr, 0, false}},
               zeroBased ? std::vector<int32_t>{110, 128, 128, progressive ? 128 : 110}
                         : std::vector<int32_t>{125, 128, 128, 125},
               RefCodes::Of(progressive ? kYCbCrA8bv4444pCodes : kYCbCrA8bv4444iCodes));
}

// Pairs of any precision: [A0,] Y'0, Cb, [A1,] Y'1, Cr, luma in column 0,
// chroma and alpha in column 1; luma and alpha planar, chroma gradient.
inline ReferenceCoding Pairs(CodingFormat code, bool alpha, bool progressive, int bits, bool signedChroma,
                             std::vector<int32_t> start, bool rowStartFromAbove, RefRawRule raw, RefCodes codes) {
  ReferenceCoding c;
  c.code = code;
  c.progressive = progressive;
  c.bits = bits;
  c.pixels = 2;
  const RefSlot y0{RefSample::kY, kY, 0, false}, cb{RefSample::kCb, kCb, 1, false}, y1{RefSample::kY1, kY, 0, false},
      cr{RefSample::kCr, kCr, 1, false};
  c.slots = alpha ? std::vector<RefSlot>{{RefSample::kA, kA, 1, false}, y0, cb, {RefSample::kA1, kA, 1, false}, y1, cr}
                  : std::vector<RefSlot>{y0, cb, y1, cr};
  const RefChannel chroma{RefAbove::kGradient, signedChroma};
  c.channels = {RefChannel{}, chroma, chroma, RefChannel{}};
  c.start = std::move(start);
  c.rowStartFromAbove = rowStartFromAbove;
  c.raw = raw;
  c.codes = codes;
  return c;
}

inline ReferenceCoding Ycc422(CodingFormat code, bool alpha, bool progressive, bool signedChroma) {
  // With alpha every row starts from the start values; raw past 32 x words
  // > 24 bits a pixel with alpha, > 32 bits a pair without.
  return Pairs(code, alpha, progressive, 8, signedChroma,
               signedChroma ? std::vector<int32_t>{128, 0, 0, 0} : std::vector<int32_t>{125, 128, 128, 125}, !alpha,
               alpha ? RefRawRule{4, 3, false} : RefRawRule{1, 1, true},
               signedChroma ? RefCodes::Of(progressive ? kYCbCr8bw422pCodes : kYCbCr8bw422iCodes)
                            : RefCodes::Of(progressive ? kYCbCrA8bv4224pCodes : kYCbCrA8bv4224iCodes));
}

inline ReferenceCoding Ycc422Ten(CodingFormat code, bool alpha, bool progressive) {
  // Every interlaced row, and the first progressive one, starts from Y' 502,
  // Cb and Cr 512, A 502; raw past 32 x words > 20 bits a pixel, 30 with
  // alpha.
  return Pairs(code, alpha, progressive, 10, false, {502, 512, 512, 502}, false,
               alpha ? RefRawRule{16, 15, false} : RefRawRule{8, 5, false},
               RefCodes::Of(progressive ? kYCbCrA10bv4224pCodes : kYCbCrA10bv4224iCodes));
}

inline ReferenceCoding Ycc444Ten(CodingFormat code, bool alpha, bool progressive) {
  // Y' and A start from 502, Cb and Cr from 512.
  return TenBitPixel(
      Pixel(code, alpha, progressive,
            {{RefSample::kY, kY, 1, false}, {RefSample::kCb, kCb, 0, false}, {RefSample::kCr, kCr, 0, false}},
            {502, 512, 512, 502}, RefCodes::Of(progressive ? kYCbCrA10bv4444pCodes : kYCbCrA10bv4444iCodes)),
      alpha);
}

}  // namespace ref_detail

// Every coding the reference coder knows.
inline const std::vector<ReferenceCoding>& ReferenceCodings() {
  using namespace ref_detail;
  static const std::vector<ReferenceCoding> all = {
      Rgb8(cf::kRGB8bfi, false, false),
      Rgb8(cf::kRGB8bfp, false, true),
      Rgb8(cf::kRGBA8bfi, true, false),
      Rgb8(cf::kRGBA8bfp, true, true),
      Ycc444(cf::kYCbCr8bv444i, false, false, false),
      Ycc444(cf::kYCbCr8bv444p, false, true, false),
      Ycc444(cf::kYCbCrA8bv4444i, true, false, false),
      Ycc444(cf::kYCbCrA8bv4444p, true, true, false),
      Ycc444(cf::kYCbCr8bu444i, false, false, true),
      Ycc444(cf::kYCbCr8bu444p, false, true, true),
      Ycc444(cf::kYCbCrA8bu4444i, true, false, true),
      Ycc444(cf::kYCbCrA8bu4444p, true, true, true),
      Ycc422(cf::kYCbCr8bv422i, false, false, false),
      Ycc422(cf::kYCbCr8bv422p, false, true, false),
      Ycc422(cf::kYCbCrA8bv4224i, true, false, false),
      Ycc422(cf::kYCbCrA8bv4224p, true, true, false),
      Ycc422(cf::kYCbCr8bw422i, false, false, true),
      Ycc422(cf::kYCbCr8bw422p, false, true, true),
      Ycc422Ten(cf::kYCbCr10bv422i, false, false),
      Ycc422Ten(cf::kYCbCr10bv422p, false, true),
      Ycc422Ten(cf::kYCbCrA10bv4224i, true, false),
      Ycc422Ten(cf::kYCbCrA10bv4224p, true, true),
      Ycc444Ten(cf::kYCbCr10bv444i, false, false),
      Ycc444Ten(cf::kYCbCr10bv444p, false, true),
      Ycc444Ten(cf::kYCbCrA10bv4444i, true, false),
      Ycc444Ten(cf::kYCbCrA10bv4444p, true, true),
      Rgb10(cf::kRGB10bfi, false, false),
      Rgb10(cf::kRGB10bfp, false, true),
      Rgb10(cf::kRGBA10bfi, true, false),
      Rgb10(cf::kRGBA10bfp, true, true),
  };
  return all;
}

// The table row of a coding, or nullptr.
inline const ReferenceCoding* ReferenceFor(CodingFormat code) {
  for (const ReferenceCoding& c : ReferenceCodings()) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

// The table row of a coding the caller takes to have one. Without it the
// lookup throws, naming the table and the coding, and the test that asked
// fails there instead of reading past the table.
inline const ReferenceCoding& ReferenceRow(CodingFormat code) {
  if (const ReferenceCoding* c = ReferenceFor(code)) return *c;
  const CodingInfo* info = FindCoding(code);
  throw std::out_of_range("ReferenceCodings has no row for coding " +
                          (info != nullptr ? std::string(info->name) : std::to_string(code)));
}

// ---------------------------------------------------------------------------
// The coder.

// Samples in coded order: each row its units' samples in slot order.
struct RefImage {
  int32_t width = 0;  // pixels
  std::vector<std::vector<int32_t>> rows;

  int32_t height() const { return static_cast<int32_t>(rows.size()); }

  // From rows of pixels of any type, for a coding whose unit is one pixel,
  // each pixel giving its samples in slot order.
  template <class P, class SamplesOf>
  static RefImage Of(const std::vector<std::vector<P>>& pixels, SamplesOf samplesOf) {
    RefImage img{pixels.empty() ? 0 : static_cast<int32_t>(pixels[0].size()), {}};
    for (const std::vector<P>& row : pixels) {
      std::vector<int32_t> samples;
      for (const P& p : row) {
        const std::vector<int32_t> unit = samplesOf(p);
        samples.insert(samples.end(), unit.begin(), unit.end());
      }
      img.rows.push_back(samples);
    }
    return img;
  }
};

// Which raw-row rule a frame is coded with: the words a row crosses, the
// bits it holds, or the words and then, if the frame passes its bound, the
// bits (what an encoder does).
enum class RefRule { kWords, kBits, kWordsThenBits };

struct RefFrame {
  std::vector<uint8_t> bytes;  // the buffer: what was before the start, the frame, zeros to its end word's end
  int64_t startBit = 0;        // from the buffer's start
  int64_t endBit = 0;
  bool boundPassed = false;  // the rule's frame passed the bound (then it is cut off there)
  bool bitRule = false;      // the frame is the bit rule's
  // Of each row coded: the words its coded attempt crosses (from its flag's
  // word), and whether it went raw.
  std::vector<int64_t> rowWords;
  std::vector<bool> rowRaw;

  int64_t Bits() const { return endBit - startBit; }
  // The frame's bits as '0' and '1'.
  std::string BitText() const {
    std::string s;
    for (int64_t i = startBit; i < endBit; ++i) s += ((bytes[static_cast<size_t>(i >> 3)] >> (7 - (i & 7))) & 1) ? '1' : '0';
    return s;
  }
  // The end cursor of a routine that started at wordPos: the caller's
  // wordPos plus the index of the end word counted from the buffer's start.
  int32_t EndWordPos(int32_t wordPos) const { return wordPos + static_cast<int32_t>(endBit / 32); }
  uint32_t EndBitPos() const { return static_cast<uint32_t>(endBit % 32); }
};

namespace ref_detail {

class BitPlacer {
 public:
  BitPlacer(std::vector<uint8_t> bytes, int64_t pos) : bytes_(std::move(bytes)), pos_(pos) {}
  void Put(uint32_t value, int n) {
    Grow(pos_ + n);
    for (int i = n - 1; i >= 0; --i, ++pos_) {
      uint8_t& b = bytes_[static_cast<size_t>(pos_ >> 3)];
      const uint8_t m = static_cast<uint8_t>(0x80u >> (pos_ & 7));
      b = ((value >> i) & 1u) ? static_cast<uint8_t>(b | m) : static_cast<uint8_t>(b & ~m);
    }
  }
  void PutCode(const RefCodes& codes, int column, uint32_t value) {
    const uint32_t e = codes.emit[value][static_cast<size_t>(column)];
    Put(e & 0xFFFFu, static_cast<int>((e >> 16) & 31u));
  }
  int64_t pos() const { return pos_; }
  void Seek(int64_t p) { pos_ = p; }
  // Zeros from the position to the end of its word.
  std::vector<uint8_t> Finish() {
    const int64_t end = (pos_ | 31) + 1;
    Grow(end);
    for (int64_t p = pos_; p < end; ++p) bytes_[static_cast<size_t>(p >> 3)] &= static_cast<uint8_t>(~(0x80u >> (p & 7)));
    return std::move(bytes_);
  }

 private:
  void Grow(int64_t bits) {
    const size_t need = static_cast<size_t>((bits + 7) >> 3);
    if (need > bytes_.size()) bytes_.resize(need, 0);
  }
  std::vector<uint8_t> bytes_;
  int64_t pos_;
};

// A sample as the predictions take it.
inline int32_t Value(const ReferenceCoding& c, int channel, int32_t sample) {
  if (!c.channels[static_cast<size_t>(channel)].isSigned) return sample;
  const int32_t half = 1 << (c.bits - 1);
  return sample >= half ? sample - 2 * half : sample;
}

// One pass over the frame with one raw-row rule.
inline RefFrame CodePass(const ReferenceCoding& c, const RefImage& img, int64_t startBit, int64_t boundBytes,
                         const std::vector<uint8_t>& before, bool bitRule) {
  const int32_t mask = (1 << c.bits) - 1;
  const int64_t units = c.Units(img.width);
  const int n = c.Slots();
  const int64_t startWord = startBit >> 5;
  BitPlacer out(before, startBit);
  RefFrame f;
  f.startBit = startBit;
  f.bitRule = bitRule;
  // The word holding the position ends past the bound.
  const auto passed = [&] { return 4 * ((out.pos() >> 5) + 1) > 4 * startWord + boundBytes; };
  const size_t channels = c.channels.size();
  for (size_t y = 0; y < img.rows.size(); ++y) {
    const std::vector<int32_t>& row = img.rows[y];
    const std::vector<int32_t>* above = y > 0 ? &img.rows[y - 1] : nullptr;
    const bool fromAbove = c.progressive && above != nullptr;
    // The left and above-left sample of each channel.
    std::vector<int32_t> left(channels), ul(channels);
    std::vector<bool> seen(channels, false);
    for (size_t ch = 0; ch < channels; ++ch) left[ch] = Value(c, static_cast<int>(ch), c.start[ch]);
    if (!c.progressive && above != nullptr && c.rowStartFromAbove) {
      // The first sample of each channel in the row above.
      std::vector<bool> taken(channels, false);
      for (int s = 0; s < n; ++s) {
        const size_t ch = static_cast<size_t>(c.slots[static_cast<size_t>(s)].channel);
        if (!taken[ch]) left[ch] = Value(c, static_cast<int>(ch), (*above)[static_cast<size_t>(s)]);
        taken[ch] = true;
      }
    }
    const int64_t rowStart = out.pos();
    out.Put(0, 1);
    int64_t codeBits = 0;
    for (int64_t k = 0; k < units; ++k) {
      int32_t previous = 0;
      for (int s = 0; s < n; ++s) {
        const RefSlot& slot = c.slots[static_cast<size_t>(s)];
        const size_t ch = static_cast<size_t>(slot.channel);
        const size_t at = static_cast<size_t>(k * n + s);
        const int32_t v = Value(c, slot.channel, row[at]);
        int32_t p = left[ch];
        if (fromAbove) {
          const int32_t u = Value(c, slot.channel, (*above)[at]);
          const int32_t l = seen[ch] ? left[ch] : u;
          const int32_t a = seen[ch] ? ul[ch] : u;
          p = c.channels[ch].above == RefAbove::kPlanar ? (3 * l + 3 * u - 2 * a) >> 2 : u + ((l - a) >> 1);
          ul[ch] = u;
        }
        const int32_t residual = (v - p) & mask;
        const int32_t coded = slot.chained ? (residual - previous) & mask : residual;
        previous = residual;
        const int64_t at0 = out.pos();
        out.PutCode(c.codes, slot.column, static_cast<uint32_t>(coded));
        codeBits += out.pos() - at0;
        left[ch] = v;
        seen[ch] = true;
      }
    }
    const int64_t words = (out.pos() >> 5) - (rowStart >> 5);
    const int64_t count = c.raw.perUnit ? units : img.width;
    const int64_t rawBits = units * n * c.bits;
    const bool tooLong = bitRule ? codeBits > rawBits : c.raw.wordsTimes * words > c.raw.limitTimes * count;
    f.rowWords.push_back(words);
    f.rowRaw.push_back(tooLong);
    if (tooLong) {
      if (passed()) {
        f.boundPassed = true;
        break;
      }
      out.Seek(rowStart);
      out.Put(1, 1);
      for (const int32_t v : row) out.Put(static_cast<uint32_t>(v & mask), c.bits);
    }
    if (passed()) {
      f.boundPassed = true;
      break;
    }
  }
  f.endBit = out.pos();
  f.bytes = out.Finish();
  return f;
}

}  // namespace ref_detail

// The frame of `img` coded from bit `startBit` of a buffer that held
// `before` (its bits before the start are kept); `boundBytes` < 0 takes the
// coding's bound.
inline RefFrame ReferenceEncode(const ReferenceCoding& c, const RefImage& img, int64_t startBit,
                                RefRule rule = RefRule::kWordsThenBits, const std::vector<uint8_t>& before = {},
                                int64_t boundBytes = -1) {
  const int64_t bound = boundBytes >= 0 ? boundBytes : c.Bound(img.width, img.height());
  RefFrame f = ref_detail::CodePass(c, img, startBit, bound, before, rule == RefRule::kBits);
  if (rule == RefRule::kWordsThenBits && f.boundPassed) f = ref_detail::CodePass(c, img, startBit, bound, before, true);
  return f;
}

}  // namespace vorel::test
