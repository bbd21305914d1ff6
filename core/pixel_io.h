// Building blocks of every pixel reader and writer: unaligned field access,
// moving samples between the working precision and a field, range
// conversions inside one colour model, alpha fill and "v210" packing.
//
// Samples are signed 32-bit integers; fields are unsigned. Every function is
// exact integer arithmetic with no lookup table, so all families give
// bit-identical pixels. Inputs are the field or working-precision values
// named at each function; within those ranges no intermediate overflows.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/byte_order.h"
#include "core/pixel_formats.h"

namespace vorel::pix {

// ---------------------------------------------------------------------------
// Unaligned 16- and 32-bit fields in either byte order (and 64-bit stores).

inline uint16_t LoadLE16(const uint8_t* p) { return LoadEndian<uint16_t, false>(p); }
inline uint16_t LoadBE16(const uint8_t* p) { return LoadEndian<uint16_t, true>(p); }
inline uint32_t LoadLE32(const uint8_t* p) { return LoadEndian<uint32_t, false>(p); }
inline uint32_t LoadBE32(const uint8_t* p) { return LoadEndian<uint32_t, true>(p); }
inline void StoreLE16(uint8_t* p, uint16_t v) { StoreEndian<uint16_t, false>(p, v); }
inline void StoreBE16(uint8_t* p, uint16_t v) { StoreEndian<uint16_t, true>(p, v); }
inline void StoreLE32(uint8_t* p, uint32_t v) { StoreEndian<uint32_t, false>(p, v); }
inline void StoreBE32(uint8_t* p, uint32_t v) { StoreEndian<uint32_t, true>(p, v); }
inline void StoreLE64(uint8_t* p, uint64_t v) { StoreEndian<uint64_t, false>(p, v); }

// 16-bit field in the byte order a layout names (kNone reads as big-endian).
inline uint16_t Load16(const uint8_t* p, ByteOrder order) {
  return order == ByteOrder::kLittle ? LoadLE16(p) : LoadBE16(p);
}
inline void Store16(uint8_t* p, ByteOrder order, uint16_t v) {
  if (order == ByteOrder::kLittle) {
    StoreLE16(p, v);
  } else {
    StoreBE16(p, v);
  }
}
inline uint32_t Load32(const uint8_t* p, ByteOrder order) {
  return order == ByteOrder::kLittle ? LoadLE32(p) : LoadBE32(p);
}
inline void Store32(uint8_t* p, ByteOrder order, uint32_t v) {
  if (order == ByteOrder::kLittle) {
    StoreLE32(p, v);
  } else {
    StoreBE32(p, v);
  }
}

// ---------------------------------------------------------------------------
// Samples and fields.

constexpr int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Largest code of `bits` bits (1..31).
constexpr int32_t MaxCode(int bits) { return static_cast<int32_t>((uint32_t{1} << bits) - 1u); }

// Stores a P-bit sample into a field of width W (1..31): shifted up with zero
// low bits when W > P, truncated when W < P. A sample outside 0..2^P - 1 is
// clamped first, so the result always fits the field.
constexpr uint32_t ToField(int32_t value, int p, int w) {
  const uint32_t v = static_cast<uint32_t>(Clamp(value, 0, MaxCode(p)));
  return w >= p ? v << (w - p) : v >> (p - w);
}

// Reads the low W bits of `field` at precision P (1..31): the low bits are
// dropped without rounding when W > P, zero bits appended when W < P.
constexpr int32_t FromField(uint32_t field, int w, int p) {
  const uint32_t v = field & static_cast<uint32_t>(MaxCode(w));
  return static_cast<int32_t>(w >= p ? v >> (w - p) : v << (p - w));
}

// Video-range limits of P-bit values (P >= 8) that the clamps keep:
// 2^(P-8) .. 2^P - 2^(P-8) - 1 (1..254 at 8 bits, 4..1019 at 10, 16..4079 at 12).
constexpr int32_t VideoClampMin(int p) { return int32_t{1} << (p - 8); }
constexpr int32_t VideoClampMax(int p) { return (int32_t{1} << p) - VideoClampMin(p) - 1; }
constexpr int32_t ClampToVideoLimits(int32_t v, int p) {
  return Clamp(v, VideoClampMin(p), VideoClampMax(p));
}

// "Y216": the code sits at 14 - P below the top of the 16-bit field. The read
// takes the whole field (its top two bits included) and clamps to the video limits.
inline constexpr int kY216CodeBits = FindPixelFormat(pf::kY216)->codeBits;
constexpr int32_t ReadY216(uint32_t field, int p) {
  return ClampToVideoLimits(static_cast<int32_t>((field & 0xFFFFu) >> (kY216CodeBits - p)), p);
}
constexpr uint32_t WriteY216(int32_t value, int p) { return ToField(value, p, kY216CodeBits); }

// ---------------------------------------------------------------------------
// Full range <-> video range within one colour model.
//
// Full range at F bits: 0..M, M = 2^F - 1. Video range at V bits: black
// B = 16 << (V - 8), span R = 219 << (V - 8).

// Full to video: (a * R + bias) / M + B, for a in 0..M. The bias is
// floor(M / 2) or one less; both give the same result at every precision used.
template <int FullBits, int VideoBits, int32_t Bias = ((int32_t{1} << FullBits) - 1) / 2>
constexpr int32_t FullToVideo(int32_t a) {
  static_assert(FullBits >= 8 && FullBits <= 12 && VideoBits >= 8 && VideoBits <= 12);
  constexpr int32_t kM = (int32_t{1} << FullBits) - 1;
  constexpr int32_t kR = 219 << (VideoBits - 8);
  constexpr int32_t kB = 16 << (VideoBits - 8);
  return (a * kR + Bias) / kM + kB;
}

// Video to full: ((a - B) * M + floor(R / 2)) / R, truncating toward zero,
// clamped to 0..M; a is any V-bit field value.
template <int FullBits, int VideoBits>
constexpr int32_t VideoToFull(int32_t a) {
  static_assert(FullBits >= 8 && FullBits <= 12 && VideoBits >= 8 && VideoBits <= 12);
  constexpr int32_t kM = (int32_t{1} << FullBits) - 1;
  constexpr int32_t kR = 219 << (VideoBits - 8);
  constexpr int32_t kB = 16 << (VideoBits - 8);
  return Clamp(((a - kB) * kM + kR / 2) / kR, 0, kM);
}

// R'G'B' samples. The multiply-and-shift forms are exact definitions, not
// approximations of a division: they round differently at some inputs.
constexpr int32_t RgbFull8ToVideo8(int32_t v) { return FullToVideo<8, 8, 127>(v); }  // 0..255 -> "VRGB"
constexpr int32_t RgbFull10ToVideo8(int32_t v) {  // 0..1023 -> "VRGB"
  return ((v * 56118 + 131072) >> 18) + 16;
}
constexpr int32_t RgbFull8ToVideo10(int32_t v) { return FullToVideo<8, 10, 127>(v); }  // -> "S10k", "S210"
constexpr int32_t RgbFull10ToVideo10(int32_t v) {  // 0..1023 -> "S10k", "S210"
  return ((v * 224475 + 131072) >> 18) + 64;
}
constexpr int32_t RgbVideo8ToFull8(int32_t v) { return VideoToFull<8, 8>(v); }     // "VRGB" 0..255
constexpr int32_t RgbVideo10ToFull8(int32_t v) { return VideoToFull<8, 10>(v); }   // "S10k" 0..1023
constexpr int32_t RgbVideo10ToFull10(int32_t v) {                                  // "S10k" 0..1023
  return Clamp(((v - 64) * 306133 + 131072) >> 18, 0, 1023);
}

// Alpha, one function per conversion the codings use.
constexpr int32_t AlphaFull8ToVideo8(int32_t a) { return FullToVideo<8, 8, 126>(a); }
constexpr int32_t AlphaFull8ToVideo10(int32_t a) { return FullToVideo<8, 10, 126>(a); }
constexpr int32_t AlphaFull9ToVideo8(int32_t a) { return FullToVideo<9, 8, 254>(a); }
constexpr int32_t AlphaFull10ToVideo8(int32_t a) { return FullToVideo<10, 8, 510>(a); }
constexpr int32_t AlphaFull10ToVideo12(int32_t a) { return FullToVideo<10, 12, 510>(a); }
constexpr int32_t AlphaFull12ToVideo10(int32_t a) { return FullToVideo<12, 10, 2047>(a); }
constexpr int32_t AlphaVideo8ToFull8(int32_t a) { return VideoToFull<8, 8>(a); }
constexpr int32_t AlphaVideo8ToFull10(int32_t a) { return VideoToFull<10, 8>(a); }
constexpr int32_t AlphaVideo10ToFull8(int32_t a) { return VideoToFull<8, 10>(a); }
constexpr int32_t AlphaVideo12ToFull10(int32_t a) { return VideoToFull<10, 12>(a); }

// Luma between zero-based ("r408", the `u` codings) and video. Zero-based
// P-bit y (8-bit luma widened with zero low bits) gives video y + black, at
// most the video limit 2^P - 2^(P-8) - 1: 8-bit y + 16 at most 254, 10-bit
// y + 64 at most 1019; a P-bit video luma gives Y' - black, at least 0
// (still P bits: the "r408" field takes it by ToField).
constexpr int32_t ZeroBasedToVideoLuma(int32_t y, int p) {
  const int32_t v = y + (int32_t{16} << (p - 8));
  return v > VideoClampMax(p) ? VideoClampMax(p) : v;
}
constexpr int32_t ZeroBasedToVideoLuma8(int32_t y) { return ZeroBasedToVideoLuma(y, 8); }
constexpr int32_t VideoToZeroBasedLuma(int32_t y, int p) {
  const int32_t z = y - (int32_t{16} << (p - 8));
  return z < 0 ? 0 : z;
}

// Alpha of the `u` coding in a 16-bit field: the 8-bit a widened to 9 bits by
// repeating its top bit, stored at the top (128 -> 0x8080, 255 -> 0xFF80); read
// back as the field's top 8 bits (FromField(field, 16, 8)).
constexpr uint16_t UAlphaToField16(int32_t a) {
  const uint32_t v = static_cast<uint32_t>(Clamp(a, 0, 255));
  return static_cast<uint16_t>(((v << 1) | (v >> 7)) << 7);
}

// ---------------------------------------------------------------------------
// Alpha fill: what a decoder whose coding has no alpha writes into a layout's
// alpha. Only the low byte of the routine's alphaFill argument counts.

constexpr bool AlphaFillOpaque(uint32_t alphaFill) { return (alphaFill & 0xFFu) != 0; }

// Field value to write; P is the working precision of the coding with the
// layout (it matters only for kFull16: all ones in the top P bits). For
// kFloat the value is the bit pattern of 1.0f or 0.0f; for kNone it is 0.
constexpr uint32_t AlphaFillValue(AlphaKind kind, int p, bool opaque) {
  switch (kind) {
    case AlphaKind::kFull8:
      return opaque ? 255u : 0u;
    case AlphaKind::kFull16:
      return opaque ? static_cast<uint32_t>(MaxCode(p)) << (16 - p) : 0u;
    case AlphaKind::kVideo8:
      return opaque ? 235u : 16u;
    case AlphaKind::kVideo16:
      return opaque ? 0xEB00u : 0x1000u;
    case AlphaKind::kFloat:
      return std::bit_cast<uint32_t>(opaque ? 1.0f : 0.0f);
    case AlphaKind::kNone:
      break;
  }
  return 0;
}
constexpr uint32_t AlphaFillValue(const PixelFormatInfo& f, CodingKind coding, bool opaque) {
  return AlphaFillValue(f.alpha, WorkingPrecision(f, coding), opaque);
}

// ---------------------------------------------------------------------------
// "v210": a row is the 4:2:2 samples Cb0 Y'0 Cr0 Y'1 Cb1 Y'2 ... (four per
// pair), packed three to a little-endian word at bits 0, 10 and 20, bits 30-31
// zero. A row of `pairs` pairs takes (4 * pairs + 2) / 3 words; the last word
// of a partial group holds fewer samples and zeros elsewhere.

// Position of a sample within its pair.
enum V210Component : int { kV210Cb = 0, kV210Y0 = 1, kV210Cr = 2, kV210Y1 = 3 };

// Index of a sample within the row: 4 per pair.
constexpr int64_t V210SampleIndex(int64_t pair, V210Component c) { return 4 * pair + c; }

struct V210Slot {
  int64_t word;    // word index within the row
  uint32_t shift;  // 0, 10 or 20
};
constexpr V210Slot V210SlotOf(int64_t sample) {
  return {sample / 3, static_cast<uint32_t>(sample % 3) * 10u};
}

// A sample of a word at 10 bits, or at 8 bits (its top 8 bits).
constexpr uint32_t V210Field10(uint32_t word, uint32_t shift) { return (word >> shift) & 0x3FFu; }
constexpr uint32_t V210Field8(uint32_t word, uint32_t shift) { return (word >> (shift + 2)) & 0xFFu; }

// Sample `sample` of the row at `row`, at 10 bits.
inline uint32_t V210ReadSample10(const uint8_t* row, int64_t sample) {
  const V210Slot s = V210SlotOf(sample);
  return V210Field10(LoadLE32(row + 4 * s.word), s.shift);
}

// Writes a 10-bit code (clamped to 1023) as sample `sample` of the row. The
// first sample of a word starts the word afresh (its other bits zero); the
// second and third replace their own field. Writing the samples of each word
// in increasing order, as a row writer does, leaves exactly the row's words,
// partial last word included, and touches nothing past them.
inline void V210WriteSample(uint8_t* row, int64_t sample, uint32_t code10) {
  const V210Slot s = V210SlotOf(sample);
  uint8_t* p = row + 4 * s.word;
  const uint32_t v = code10 > 0x3FFu ? 0x3FFu : code10;
  if (s.shift == 0) {
    StoreLE32(p, v);
  } else {
    const uint32_t keep = LoadLE32(p) & ~(0x3FFu << s.shift) & 0x3FFFFFFFu;
    StoreLE32(p, keep | (v << s.shift));
  }
}

// Runs of samples written in increasing order from sample `first` of a row,
// a word at a time: a word begun before the run is read back and completed
// (the samples before `first` kept), and Finish stores the run's last word,
// the fields after its last sample and bits 30-31 zero. The rows' words
// come out as V210WriteSample leaves them.
class V210Packer {
 public:
  V210Packer(uint8_t* row, int64_t first) {
    const V210Slot s = V210SlotOf(first);
    w_ = row + 4 * s.word;
    shift_ = s.shift;
    acc_ = shift_ == 0 ? 0u : LoadLE32(w_) & ((1u << shift_) - 1u);
  }
  // The next sample's 10-bit code, 1023 at most.
  [[gnu::always_inline]] void Put(uint32_t code10) {
    acc_ |= code10 << shift_;
    shift_ += 10;
    if (shift_ == 30) {
      StoreLE32(w_, acc_);
      w_ += 4;
      acc_ = 0;
      shift_ = 0;
    }
  }
  void Finish() {
    if (shift_ != 0) StoreLE32(w_, acc_);
  }

 private:
  uint8_t* w_;
  uint32_t shift_;
  uint32_t acc_;
};

// ---------------------------------------------------------------------------
// The fields of a catalogue layout, at the places the catalogue gives.

template <PixelFormat F>
struct Fields {
  static constexpr const PixelFormatInfo& kInfo = kFormatInfo<F>;
  static constexpr SamplePlaces kAt = kInfo.places;
  static constexpr ByteOrder kOrder = kInfo.byteOrder;
  // Fields packed into one 16- or 32-bit word of the unit (places are bit
  // offsets), or one field of 1, 2 or 4 bytes each (places are byte offsets).
  static constexpr bool kPacked = kInfo.codeBits == 5 || kInfo.codeBits == 10;
  static constexpr int kWordBytes = kInfo.codeBits == 5 ? 2 : 4;
  static constexpr int kFieldBytes = kInfo.codeBits <= 8 ? 1 : kInfo.codeBits <= 16 ? 2 : 4;
  static constexpr bool kHasAlpha = kAt.a >= 0;

  // Width of the packed field at bit `place` (6 for the green of "L565").
  static constexpr int PackedBits(int place) {
    return kInfo.codeBits == 10 ? 10 : (F == pf::kL565 && place == kAt.g) ? 6 : 5;
  }

  static uint32_t LoadWord(const uint8_t* unit) {
    if constexpr (kWordBytes == 2) {
      return Load16(unit, kOrder);
    } else {
      return Load32(unit, kOrder);
    }
  }
  static void StoreWord(uint8_t* unit, uint32_t w) {
    if constexpr (kWordBytes == 2) {
      Store16(unit, kOrder, static_cast<uint16_t>(w));
    } else {
      Store32(unit, kOrder, w);
    }
  }

  // The raw value of the field at `place`.
  static uint32_t Load(const uint8_t* unit, int place) {
    if constexpr (kPacked) {
      return (LoadWord(unit) >> place) & static_cast<uint32_t>(MaxCode(PackedBits(place)));
    } else if constexpr (kFieldBytes == 1) {
      return unit[place];
    } else if constexpr (kFieldBytes == 2) {
      return Load16(unit + place, kOrder);
    } else {
      return Load32(unit + place, kOrder);
    }
  }
  // Stores a field of 1, 2 or 4 bytes; packed fields go through Pack and StoreWord.
  static void Store(uint8_t* unit, int place, uint32_t v) {
    static_assert(!kPacked);
    if constexpr (kFieldBytes == 1) {
      unit[place] = static_cast<uint8_t>(v);
    } else if constexpr (kFieldBytes == 2) {
      Store16(unit + place, kOrder, static_cast<uint16_t>(v));
    } else {
      Store32(unit + place, kOrder, v);
    }
  }
  static constexpr uint32_t Pack(int place, uint32_t v) { return v << place; }

  // A pixel's three colour samples (R', G', B' or Y', Cb, Cr) and its alpha.
  static constexpr int kFirst = kInfo.model == ColourModel::kRGB ? kAt.r : kAt.y;
  static constexpr int kSecond = kInfo.model == ColourModel::kRGB ? kAt.g : kAt.cb;
  static constexpr int kThird = kInfo.model == ColourModel::kRGB ? kAt.b : kAt.cr;
  static void StorePixel(uint8_t* unit, uint32_t alpha, uint32_t s0, uint32_t s1, uint32_t s2) {
    if constexpr (kPacked) {
      StoreWord(unit, Pack(kFirst, s0) | Pack(kSecond, s1) | Pack(kThird, s2));
    } else {
      Store(unit, kFirst, s0);
      Store(unit, kSecond, s1);
      Store(unit, kThird, s2);
      if constexpr (kHasAlpha) Store(unit, kAt.a, alpha);
    }
  }
};

}  // namespace vorel::pix
