// What the fuzz targets and the seed writer share beyond tests/support: the
// layout of an input's leading bytes, the coded buffer a caller must provide
// with everything around the bound made unreadable while a routine runs,
// cursor words at any address, and the finding report.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include "support/buffers.h"
#include "support/coding.h"
#include "support/routines.h"

namespace vorel::fuzz {

using test::CodedCursor;
using test::Routine;

// Leading bytes of every routine-level input, then the payload (coded bytes
// or image bytes):
//   0-1   selector, little-endian: the routine (or pixel format) whose name
//         hashes to it (so saved inputs keep their routine as tables grow),
//         else the selector modulo the count
//   2-3   width - 1, little-endian, modulo 1100 (rows of several 256-unit
//         chunks); heights past 4 only for widths up to 128
//   4     height - 1 (mod 64)
//   5     stride form: bit 0 padded by byte 6, bit 1 rows bottom-up (negative stride)
//   6     padding bytes
//   7     start word of the frame (mod 4)
//   8     start bit within it (mod 32)
//   9     cursor form: 0..127 wordPos = start word less (byte 9 mod 8), bitPos
//         the rest; 128..255 bitPos near 2^32 and wordPos far below zero
//   10    ycbcrMatrix (signed)
//   11    alphaFill: bit 0, or -1 when bit 7 is set; decodeFlags for the
//         universal decoder
//   12    image phase (low 4 bits) and row-buffer phase (high 4 bits) from a
//         16-byte boundary
//   13    addresses of the cursor words off a 4-byte boundary: wordPos (bits
//         0-1), bitPos (bits 2-3); coded buffer phase (bits 4-5)
//   14-15 reserved (target-specific)
inline constexpr size_t kHeaderBytes = 16;
inline constexpr int32_t kMaxWidth = 1100;

struct Params {
  uint16_t selector = 0;
  int32_t width = 1;
  int32_t height = 1;
  bool padded = false;
  bool bottomUp = false;
  uint8_t padding = 0;
  int32_t startWord = 0;
  uint32_t startBit = 0;
  uint8_t cursorForm = 0;
  int32_t ycbcrMatrix = 0;
  uint8_t fillByte = 1;
  size_t imagePhase = 0;
  size_t rowBufferPhase = 0;
  size_t wordPosOffset = 0;
  size_t bitPosOffset = 0;
  size_t codedPhase = 0;
  uint8_t extra[2] = {0, 0};

  static Params Read(const uint8_t* d) {
    Params p;
    p.selector = static_cast<uint16_t>(d[0] | (d[1] << 8));
    p.width = 1 + (d[2] | (d[3] << 8)) % kMaxWidth;
    p.height = 1 + d[4] % (p.width > 128 ? 4 : 64);
    p.padded = (d[5] & 1) != 0;
    p.bottomUp = (d[5] & 2) != 0;
    p.padding = p.padded ? d[6] : 0;
    p.startWord = d[7] % 4;
    p.startBit = d[8] % 32u;
    p.cursorForm = d[9];
    p.ycbcrMatrix = static_cast<int8_t>(d[10]);
    p.fillByte = d[11];
    p.imagePhase = d[12] & 15u;
    p.rowBufferPhase = d[12] >> 4;
    p.wordPosOffset = d[13] & 3u;
    p.bitPosOffset = (d[13] >> 2) & 3u;
    p.codedPhase = (d[13] >> 4) & 3u;
    p.extra[0] = d[14];
    p.extra[1] = d[15];
    return p;
  }

  void Write(uint8_t* d) const {
    const int32_t w = width - 1;
    d[0] = static_cast<uint8_t>(selector);
    d[1] = static_cast<uint8_t>(selector >> 8);
    d[2] = static_cast<uint8_t>(w);
    d[3] = static_cast<uint8_t>(w >> 8);
    d[4] = static_cast<uint8_t>(height - 1);
    d[5] = static_cast<uint8_t>((padded ? 1 : 0) | (bottomUp ? 2 : 0));
    d[6] = padding;
    d[7] = static_cast<uint8_t>(startWord);
    d[8] = static_cast<uint8_t>(startBit);
    d[9] = cursorForm;
    d[10] = static_cast<uint8_t>(ycbcrMatrix);
    d[11] = fillByte;
    d[12] = static_cast<uint8_t>(imagePhase | (rowBufferPhase << 4));
    d[13] = static_cast<uint8_t>(wordPosOffset | (bitPosOffset << 2) | (codedPhase << 4));
    d[14] = extra[0];
    d[15] = extra[1];
  }

  int32_t AlphaFill() const { return (fillByte & 0x80) ? -1 : (fillByte & 1); }

  // The cursor handed to a routine: it names word startWord, bit startBit
  // either with a small bitPos or with a bitPos near 2^32 and a wordPos far
  // below zero (the routine forms the sum in 64 bits).
  CodedCursor Start() const {
    if (cursorForm < 128) {
      const int32_t back = cursorForm % 8;  // wordPos may lie before the buffer
      return CodedCursor{startWord - back, startBit + 32u * static_cast<uint32_t>(back)};
    }
    const uint32_t bit = 0xFFFFFFE0u - 32u * (cursorForm & 0x3Fu) + startBit;
    return CodedCursor{startWord - static_cast<int32_t>(bit >> 5), bit};
  }
  // Bits a routine took from its start to `end`.
  int64_t UsedBits(const CodedCursor& end) const {
    return test::EndBit(Start(), end) - (static_cast<int64_t>(startWord) * 32 + startBit);
  }
};

// 16-bit FNV-1a hash of a name: its selector.
inline uint16_t SelectorOfName(const char* name) {
  uint32_t h = 2166136261u;
  for (const char* c = name; *c != 0; ++c) h = (h ^ static_cast<uint8_t>(*c)) * 16777619u;
  return static_cast<uint16_t>(h ^ (h >> 16));
}
inline uint16_t SelectorOf(const Routine& r) { return SelectorOfName(r->name); }

// What a selector picks from a list: the first item whose key is the
// selector, else the selector modulo the count; looked up in a table of
// every selector made once.
template <class T>
class Picker {
 public:
  template <class Key>
  Picker(const std::vector<T>& items, Key key) : items_(items), index_(65536, kNone) {
    for (size_t i = 0; i < items.size(); ++i) {
      uint32_t& at = index_[key(items[i])];
      if (at == kNone) at = static_cast<uint32_t>(i);
    }
    for (size_t s = 0; s < index_.size() && !items.empty(); ++s) {
      if (index_[s] == kNone) index_[s] = static_cast<uint32_t>(s % items.size());
    }
  }
  const T& operator()(uint16_t selector) const { return items_[index_[selector]]; }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  const std::vector<T>& items_;
  std::vector<uint32_t> index_;
};
inline const Routine& Pick(const std::vector<Routine>& routines, uint16_t selector) {
  static const Picker<Routine> decoders(test::RoutinesOf(Direction::kDecode), [](const Routine& r) { return SelectorOf(r); });
  static const Picker<Routine> encoders(test::RoutinesOf(Direction::kEncode), [](const Routine& r) { return SelectorOf(r); });
  if (&routines == &test::RoutinesOf(Direction::kDecode)) return decoders(selector);
  if (&routines == &test::RoutinesOf(Direction::kEncode)) return encoders(selector);
  return Picker<Routine>(routines, [](const Routine& r) { return SelectorOf(r); })(selector);
}

// Stops the run with a message: libFuzzer keeps the input as a finding.
[[noreturn]] inline void Finding(const char* what, const Routine& r, const Params& p, int64_t a = 0, int64_t b = 0) {
  const CodedCursor s = p.Start();
  std::fprintf(stderr,
               "\nFINDING: %s\n  routine %s  width %d height %d  stride %s%s  cursor (%d, %u)  phases image %zu row "
               "buffer %zu coded %zu  values %lld %lld\n",
               what, r->name, p.width, p.height, p.bottomUp ? "bottom-up" : "top-down", p.padded ? " padded" : "",
               s.wordPos, s.bitPos, p.imagePhase, p.rowBufferPhase, p.codedPhase, static_cast<long long>(a),
               static_cast<long long>(b));
  std::abort();
}

// Marks [begin, end) as off limits (or back) for AddressSanitizer.
inline void Poison([[maybe_unused]] uint8_t* begin, [[maybe_unused]] uint8_t* end, [[maybe_unused]] bool on) {
#ifdef VOREL_TEST_ASAN
  if (end > begin) {
    if (on) {
      ASAN_POISON_MEMORY_REGION(begin, static_cast<size_t>(end - begin));
    } else {
      ASAN_UNPOISON_MEMORY_REGION(begin, static_cast<size_t>(end - begin));
    }
  }
#endif
}

// Every buffer an input hands to a routine comes from one mapping made once
// per process: a block is placed at its phase from a 16-byte boundary
// between guard bytes, and everything of the mapping not handed out is
// poisoned, so that under AddressSanitizer a touch of any byte beside the
// blocks is reported where it happens (the guard bytes also hold a value,
// which GuardsIntact checks). Blocks live until the input's Scope ends.
// Nothing is allocated or zeroed afresh per input but the blocks' bytes.
class Arena {
 public:
  static constexpr size_t kBytes = size_t{512} << 20;
  static constexpr size_t kGuardBytes = 64;

  static Arena& Get() {
    static Arena arena;
    return arena;
  }

  // `size` bytes at `phase` (0..15) past a 16-byte boundary filled with
  // `fill`, between guard bytes holding `guard`.
  uint8_t* Take(size_t size, size_t phase, uint8_t fill, uint8_t guard) {
    const size_t lead = (used_ + kGuardBytes + 15) / 16 * 16 + phase;
    const size_t end = lead + size + kGuardBytes;
    if (end > kBytes) {
      std::fprintf(stderr, "fuzz arena: %zu bytes wanted past its %zu\n", end, kBytes);
      std::abort();
    }
    uint8_t* const base = base_ + used_;
    Poison(base, base_ + end, false);
    std::memset(base, guard, lead - used_);
    std::memset(base_ + lead, fill, size);
    std::memset(base_ + lead + size, guard, kGuardBytes);
    Poison(base, base_ + lead, true);
    Poison(base_ + lead + size, base_ + end, true);
    used_ = end;
    return base_ + lead;
  }

  // Whether the guard bytes around a block still hold `guard`.
  static bool GuardsIntact(const uint8_t* data, size_t size, uint8_t guard) {
    uint8_t* const before = const_cast<uint8_t*>(data) - kGuardBytes;
    uint8_t* const after = const_cast<uint8_t*>(data) + size;
    Poison(before, data == nullptr ? before : const_cast<uint8_t*>(data), false);
    Poison(after, after + kGuardBytes, false);
    bool intact = true;
    for (size_t i = 0; i < kGuardBytes; ++i) intact = intact && before[i] == guard && after[i] == guard;
    Poison(before, const_cast<uint8_t*>(data), true);
    Poison(after, after + kGuardBytes, true);
    return intact;
  }

  // Every block taken since `mark` back, poisoned.
  size_t Mark() const { return used_; }
  void Release(size_t mark) {
    Poison(base_ + mark, base_ + used_, true);
    used_ = mark;
  }

  // The blocks of one input (or of one part of it).
  class Scope {
   public:
    Scope() : mark_(Get().Mark()) {}
    ~Scope() { Get().Release(mark_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    size_t mark_;
  };

 private:
  Arena() {
    void* p = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
      std::fprintf(stderr, "fuzz arena: no mapping of %zu bytes\n", kBytes);
      std::abort();
    }
    base_ = static_cast<uint8_t*>(p);
    Poison(base_, base_ + kBytes, true);
  }

  uint8_t* base_ = nullptr;
  size_t used_ = 0;
};

// A block of the arena: `size` bytes at `phase` filled with `fill` between
// guards holding `guard` (the fill by default).
class Block {
 public:
  Block(size_t size, size_t phase, uint8_t fill) : Block(size, phase, fill, fill) {}
  Block(size_t size, size_t phase, uint8_t fill, uint8_t guard)
      : data_(Arena::Get().Take(size, phase, fill, guard)), size_(size), guard_(guard) {}
  // A copy of n bytes at the phase, the rest of `size` zero.
  Block(size_t size, size_t phase, const uint8_t* bytes, size_t n, uint8_t guard = 0) : Block(size, phase, 0, guard) {
    if (n > 0) std::memcpy(data_, bytes, std::min(n, size));
  }

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool GuardsIntact() const { return Arena::GuardsIntact(data_, size_, guard_); }
  bool Same(const Block& o) const { return size_ == o.size_ && std::memcmp(data_, o.data_, size_) == 0; }
  bool AllBytes(uint8_t v) const {
    for (size_t i = 0; i < size_; ++i) {
      if (data_[i] != v) return false;
    }
    return true;
  }

 private:
  uint8_t* data_;
  size_t size_;
  uint8_t guard_;
};

// The coded buffer a caller provides, `phase` bytes past a 16-byte boundary:
// 4 x startWord + B + 20 bytes. Only the bound, bytes 4 x startWord ..
// 4 x startWord + B - 1, may be touched; the words before it and the 20
// bytes after it are poisoned while a routine runs.
class CodedBuffer {
 public:
  CodedBuffer(int64_t startWord, int64_t bound, size_t phase = 0, uint8_t fill = 0)
      : start_(static_cast<size_t>(4 * startWord)), bound_(static_cast<size_t>(bound)),
        storage_(start_ + bound_ + 20, phase, fill) {}
  ~CodedBuffer() { Guard(false); }
  CodedBuffer(const CodedBuffer&) = delete;
  CodedBuffer& operator=(const CodedBuffer&) = delete;

  uint8_t* data() { return storage_.data(); }
  size_t size() const { return storage_.size(); }
  size_t start() const { return start_; }
  size_t bound() const { return bound_; }
  const uint8_t* boundBegin() const { return storage_.data() + start_; }

  // The encoder keeps the bits of the start word ahead of bitPos, so that
  // word stays open; every word before it is closed.
  void Guard(bool on) {
    Poison(storage_.data(), storage_.data() + start_, on);
    Poison(storage_.data() + start_ + bound_, storage_.data() + storage_.size(), on);
  }

 private:
  size_t start_;
  size_t bound_;
  Block storage_;
};

// The cursor words at addresses off a 4-byte boundary as the input says;
// read and written byte-wise.
class CursorWords {
 public:
  CursorWords(const Params& p, const CodedCursor& c) : bytes_(16, 0, 0), wordAt_(p.wordPosOffset), bitAt_(8 + p.bitPosOffset) {
    std::memcpy(bytes_.data() + wordAt_, &c.wordPos, 4);
    std::memcpy(bytes_.data() + bitAt_, &c.bitPos, 4);
  }
  int32_t* wordPos() { return reinterpret_cast<int32_t*>(bytes_.data() + wordAt_); }
  uint32_t* bitPos() { return reinterpret_cast<uint32_t*>(bytes_.data() + bitAt_); }
  CodedCursor Get() const {
    CodedCursor c;
    std::memcpy(&c.wordPos, bytes_.data() + wordAt_, 4);
    std::memcpy(&c.bitPos, bytes_.data() + bitAt_, 4);
    return c;
  }

 private:
  Block bytes_;
  size_t wordAt_, bitAt_;
};

// An image of exactly height x |stride| bytes at the input's phase between
// guards; baseAddr is its lowest byte whatever the sign of the stride. Row
// k in memory order starts at k x |stride|.
struct FuzzImage {
  int32_t width;
  int32_t height;
  int32_t stride;  // signed, as passed
  size_t stored;   // bytes of one stored row
  Block bytes;

  FuzzImage(PixelFormat format, const Params& p, uint8_t fill = 0)
      : width(p.width), height(p.height), stored(static_cast<size_t>(StoredRowBytes(format, p.width))),
        bytes((stored + p.padding) * static_cast<size_t>(p.height), p.imagePhase, fill) {
    const size_t s = stored + p.padding;
    stride = p.bottomUp ? -static_cast<int32_t>(s) : static_cast<int32_t>(s);
  }
  size_t Span() const { return bytes.size() / static_cast<size_t>(height); }
  uint8_t* MemoryRow(int32_t k) { return bytes.data() + static_cast<size_t>(k) * Span(); }
  const uint8_t* MemoryRow(int32_t k) const { return bytes.data() + static_cast<size_t>(k) * Span(); }

  void FillPadding(uint8_t canary) {
    if (Span() == stored) return;
    for (int32_t k = 0; k < height; ++k) std::memset(MemoryRow(k) + stored, canary, Span() - stored);
  }
  bool PaddingIs(uint8_t canary) const {
    if (Span() == stored) return true;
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
  // The image as tests see it (rows in memory order, positive stride).
  test::Image View(PixelFormat format) const {
    test::Image im;
    im.format = format;
    im.width = width;
    im.height = height;
    im.rowBytes = static_cast<int32_t>(Span());
    im.bytes.assign(bytes.data(), bytes.data() + bytes.size());
    return im;
  }
};

// The row buffer a routine needs, exactly, at the input's phase between
// guards; empty for routines that take none.
inline Block RowBufferFor(const Routine& r, const Params& p, uint8_t fill = 0) {
  const size_t n = TakesRowBuffer(r->signature) ? static_cast<size_t>(r.RowBufferBytes(p.width)) : 0;
  return Block(n, p.rowBufferPhase, fill);
}

// Calls a routine with the input's cursor words, image and buffers.
inline CodecStatus CallWith(const Routine& r, const Params& p, FuzzImage& image, CursorWords& cursor,
                            CodedBuffer& coded, Block& rowBuffer, int32_t alphaFill) {
  const RoutineCall c =
      test::CallArguments(*r, p.width, p.height, image.stride, image.bytes.data(), cursor.wordPos(), cursor.bitPos(),
                          coded.data(), rowBuffer.size() > 0 ? rowBuffer.data() : nullptr, p.ycbcrMatrix, alphaFill);
  coded.Guard(true);
  const CodecStatus s = r->call(c);
  coded.Guard(false);
  return s;
}

// Destination formats the universal-decoder target picks from: every format
// a decode routine writes, then the rest of the catalogue.
inline const std::vector<PixelFormat>& AnyDecodeFormats() {
  static const std::vector<PixelFormat> formats = [] {
    std::vector<PixelFormat> v;
    for (const Routine& r : test::RoutinesOf(Direction::kDecode)) {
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
  static const Picker<PixelFormat> formats(AnyDecodeFormats(), [](PixelFormat f) { return SelectorOf(f); });
  return formats(selector);
}

// The decode routines of each (coding, pixel format) pair, in table order.
inline const std::vector<const Routine*>& DecodersOf(CodingFormat coding, PixelFormat format) {
  static const std::map<std::pair<CodingFormat, PixelFormat>, std::vector<const Routine*>> byPair = [] {
    std::map<std::pair<CodingFormat, PixelFormat>, std::vector<const Routine*>> m;
    for (const Routine& dec : test::RoutinesOf(Direction::kDecode)) m[{dec->coding, dec->format}].push_back(&dec);
    return m;
  }();
  static const std::vector<const Routine*> none;
  const auto it = byPair.find({coding, format});
  return it != byPair.end() ? it->second : none;
}

}  // namespace vorel::fuzz
