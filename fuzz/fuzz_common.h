// Shared by the fuzz targets and the seed-corpus writer: the layout of an
// input's leading bytes, buffers of exactly the sizes a caller must provide
// with everything around them made unreadable, and the finding report.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define VOREL_FUZZ_ASAN 1
#endif
#endif

#include "bench/harness.h"

namespace vorel::fuzz {

using harness::Cursor;
using harness::Routine;

// Leading bytes of every routine-level input, then the payload (coded bytes
// or image bytes):
//   0-1  routine selector, little-endian: the routine whose name hashes to
//        it (so saved inputs keep their routine as tables grow), else the
//        selector modulo the routine count
//   2    width - 1 (mod 64)       3  height - 1 (mod 64)
//   4    stride form: bit 0 padded by byte 5, bit 1 rows bottom-up (negative stride)
//   5    padding bytes
//   6    wordPos (mod 4)          7  bitPos (mod 64)
//   8    ycbcrMatrix (signed)     9  alphaFill: bit 0, or -1 when bit 7 is set
inline constexpr size_t kHeaderBytes = 10;

struct Params {
  uint16_t selector = 0;
  int32_t width = 1;
  int32_t height = 1;
  bool padded = false;
  bool bottomUp = false;
  uint8_t padding = 0;
  int32_t wordPos = 0;
  uint32_t bitPos = 0;
  int32_t ycbcrMatrix = 0;
  int32_t alphaFill = 1;

  static Params Read(const uint8_t* d) {
    Params p;
    p.selector = static_cast<uint16_t>(d[0] | (d[1] << 8));
    p.width = 1 + d[2] % 64;
    p.height = 1 + d[3] % 64;
    p.padded = (d[4] & 1) != 0;
    p.bottomUp = (d[4] & 2) != 0;
    p.padding = p.padded ? d[5] : 0;
    p.wordPos = d[6] % 4;
    p.bitPos = d[7] % 64u;
    p.ycbcrMatrix = static_cast<int8_t>(d[8]);
    p.alphaFill = (d[9] & 0x80) ? -1 : (d[9] & 1);
    return p;
  }

  void Write(uint8_t* d) const {
    d[0] = static_cast<uint8_t>(selector);
    d[1] = static_cast<uint8_t>(selector >> 8);
    d[2] = static_cast<uint8_t>(width - 1);
    d[3] = static_cast<uint8_t>(height - 1);
    d[4] = static_cast<uint8_t>((padded ? 1 : 0) | (bottomUp ? 2 : 0));
    d[5] = padding;
    d[6] = static_cast<uint8_t>(wordPos);
    d[7] = static_cast<uint8_t>(bitPos);
    d[8] = static_cast<uint8_t>(ycbcrMatrix);
    d[9] = static_cast<uint8_t>(alphaFill < 0 ? 0x80 : alphaFill);
  }

  // The word a routine starts in.
  int64_t StartWord() const { return wordPos + static_cast<int64_t>(bitPos >> 5); }
  Cursor Start() const { return Cursor{wordPos, bitPos}; }
  // Bits a routine took from its start to `end`.
  int64_t UsedBits(const Cursor& end) const {
    return harness::EndBit(Start(), end) - (static_cast<int64_t>(wordPos) * 32 + bitPos);
  }
};

// 16-bit FNV-1a hash of a routine's name: its selector.
inline uint16_t SelectorOf(const Routine& r) {
  uint32_t h = 2166136261u;
  for (const char* c = r->name; *c != 0; ++c) h = (h ^ static_cast<uint8_t>(*c)) * 16777619u;
  return static_cast<uint16_t>(h ^ (h >> 16));
}

inline const Routine& Pick(const std::vector<Routine>& routines, uint16_t selector) {
  for (const Routine& r : routines) {
    if (SelectorOf(r) == selector) return r;
  }
  return routines[selector % routines.size()];
}

// Stops the run with a message: libFuzzer keeps the input as a finding.
[[noreturn]] inline void Finding(const char* what, const Routine& r, const Params& p, int64_t a = 0, int64_t b = 0) {
  std::fprintf(stderr,
               "\nFINDING: %s\n  routine %s  width %d height %d  stride %s%s  cursor (%d, %u)  values %lld %lld\n",
               what, r->name, p.width, p.height, p.bottomUp ? "bottom-up" : "top-down", p.padded ? " padded" : "",
               p.wordPos, p.bitPos, static_cast<long long>(a), static_cast<long long>(b));
  std::abort();
}

// Marks [begin, end) of a buffer as off limits (or back): every load or store
// there is reported by AddressSanitizer.
inline void Poison(uint8_t* begin, uint8_t* end, bool on) {
#ifdef VOREL_FUZZ_ASAN
  if (end > begin) {
    if (on) {
      ASAN_POISON_MEMORY_REGION(begin, static_cast<size_t>(end - begin));
    } else {
      ASAN_UNPOISON_MEMORY_REGION(begin, static_cast<size_t>(end - begin));
    }
  }
#else
  (void)begin, (void)end, (void)on;
#endif
}

// The coded buffer a caller provides: 4 x startWord + B + 20 bytes. Only the
// bound, bytes 4 x startWord .. 4 x startWord + B - 1, may be touched; the
// words before it and the 20 bytes after it are poisoned while a routine runs.
class CodedBuffer {
 public:
  CodedBuffer(int64_t startWord, int64_t bound)
      : start_(static_cast<size_t>(4 * startWord)), bound_(static_cast<size_t>(bound)),
        bytes_(start_ + bound_ + 20, 0) {}
  ~CodedBuffer() { Guard(false); }
  CodedBuffer(const CodedBuffer&) = delete;
  CodedBuffer& operator=(const CodedBuffer&) = delete;

  uint8_t* data() { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  size_t start() const { return start_; }
  size_t bound() const { return bound_; }
  const uint8_t* boundBegin() const { return bytes_.data() + start_; }

  // The encoder keeps the bits of the start word ahead of bitPos, so that
  // word stays open; every word before it is closed.
  void Guard(bool on) {
    Poison(bytes_.data(), bytes_.data() + start_, on);
    Poison(bytes_.data() + start_ + bound_, bytes_.data() + bytes_.size(), on);
  }

 private:
  size_t start_;
  size_t bound_;
  std::vector<uint8_t> bytes_;
};

// An image of exactly height x |stride| bytes; baseAddr is its lowest byte
// whatever the sign of the stride. Row k in memory order starts at k x |stride|.
struct FuzzImage {
  int32_t width;
  int32_t height;
  int32_t stride;  // signed, as passed
  size_t stored;   // bytes of one stored row
  std::vector<uint8_t> bytes;

  FuzzImage(PixelFormat format, const Params& p)
      : width(p.width), height(p.height), stored(static_cast<size_t>(StoredRowBytes(format, p.width))) {
    const size_t s = stored + p.padding;
    stride = p.bottomUp ? -static_cast<int32_t>(s) : static_cast<int32_t>(s);
    bytes.assign(s * static_cast<size_t>(p.height), 0);
  }
  size_t Span() const { return bytes.size() / static_cast<size_t>(height); }
  uint8_t* MemoryRow(int32_t k) { return bytes.data() + static_cast<size_t>(k) * Span(); }
  const uint8_t* MemoryRow(int32_t k) const { return bytes.data() + static_cast<size_t>(k) * Span(); }

  // Fills the padding after each stored row with `canary`.
  void FillPadding(uint8_t canary) {
    for (int32_t k = 0; k < height; ++k) std::memset(MemoryRow(k) + stored, canary, Span() - stored);
  }
  bool PaddingIs(uint8_t canary) const {
    for (int32_t k = 0; k < height; ++k) {
      for (size_t i = stored; i < Span(); ++i) {
        if (MemoryRow(k)[i] != canary) return false;
      }
    }
    return true;
  }
  bool SameStoredRows(const FuzzImage& o) const {
    for (int32_t k = 0; k < height; ++k) {
      if (std::memcmp(MemoryRow(k), o.MemoryRow(k), stored) != 0) return false;
    }
    return true;
  }
  // The harness's image view (rows in memory order, positive stride) for the
  // comparison helpers.
  harness::Image View(PixelFormat format) const {
    harness::Image im;
    im.format = format;
    im.width = width;
    im.height = height;
    im.rowBytes = static_cast<int32_t>(Span());
    im.bytes = bytes;
    return im;
  }
};

// The row buffer a progressive decode routine needs, exactly; empty (and
// passed as null) for the others.
inline std::vector<uint8_t> RowBufferFor(const Routine& r, int32_t width) {
  if (!harness::TakesRowBuffer(r->signature)) return {};
  return std::vector<uint8_t>(static_cast<size_t>(r.RowBufferBytes(width)), 0);
}

// Destination formats the universal-decoder target picks from: every format
// a decode routine writes, then the rest of the catalogue.
inline const std::vector<PixelFormat>& AnyDecodeFormats() {
  static const std::vector<PixelFormat> formats = [] {
    std::vector<PixelFormat> v;
    for (const Routine& r : harness::RoutinesOf(Direction::kDecode)) {
      if (std::find(v.begin(), v.end(), r->format) == v.end()) v.push_back(r->format);
    }
    for (const PixelFormatInfo& f : kPixelFormats) {
      if (std::find(v.begin(), v.end(), f.code) == v.end()) v.push_back(f.code);
    }
    return v;
  }();
  return formats;
}

// A pixel format's selector, and the format a selector picks (as for routines).
inline uint16_t SelectorOf(PixelFormat f) {
  uint32_t h = 2166136261u;
  for (int shift = 24; shift >= 0; shift -= 8) h = (h ^ ((f >> shift) & 0xFFu)) * 16777619u;
  return static_cast<uint16_t>(h ^ (h >> 16));
}
inline PixelFormat PickFormat(uint16_t selector) {
  const std::vector<PixelFormat>& formats = AnyDecodeFormats();
  for (PixelFormat f : formats) {
    if (SelectorOf(f) == selector) return f;
  }
  return formats[selector % formats.size()];
}

}  // namespace vorel::fuzz
