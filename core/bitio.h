// Bit writer and bit window over the coded stream.
//
// The coded stream is an array of 32-bit words stored most significant byte
// first and used from the most significant bit down, so it is a plain
// MSB-first bit string over bytes. A routine starts at word
// s = wordPos + bitPos / 32, bit bitPos % 32, and on return adds the index of
// the word holding its end position to wordPos and stores the bit within that
// word in bitPos.
//
// Both sides are confined to the coded-size bound: words at or beyond
// limitWord (the first word not wholly inside bytes 4s .. 4s + B - 1) are
// never stored by the writer and never loaded by the window, which reads
// them as zero, while positions keep counting, so statuses and end cursors
// are those of an unbounded stream. Buffers may have any alignment: words
// are moved with memcpy.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/byte_order.h"

namespace vorel {

inline uint32_t LoadBigEndian32(const unsigned char* p) { return LoadEndian<uint32_t, true>(p); }
inline void StoreBigEndian32(unsigned char* p, uint32_t v) { StoreEndian<uint32_t, true>(p, v); }
inline uint64_t LoadBigEndian64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

// The caller's cursor. The pointers a caller hands over may lie off a 4-byte
// boundary (the checks only warn about it), so the cursor is read once and
// stored once, byte-wise.
struct Cursor {
  int32_t wordPos = 0;
  uint32_t bitPos = 0;
  bool operator==(const Cursor&) const = default;
};
inline Cursor LoadCursor(const int32_t* wordPos, const uint32_t* bitPos) {
  Cursor c;
  std::memcpy(&c.wordPos, wordPos, sizeof c.wordPos);
  std::memcpy(&c.bitPos, bitPos, sizeof c.bitPos);
  return c;
}
inline void StoreCursor(int32_t* wordPos, uint32_t* bitPos, const Cursor& c) {
  std::memcpy(wordPos, &c.wordPos, sizeof c.wordPos);
  std::memcpy(bitPos, &c.bitPos, sizeof c.bitPos);
}

// Where a routine starts and how far it may go.
struct StreamSpan {
  int64_t startWord;  // s
  uint32_t startBit;  // bits of word s already used
  int64_t limitWord;  // first word outside the bound
  int64_t boundBytes;  // B

  static StreamSpan Make(int32_t wordPos, uint32_t bitPos, int64_t boundBytes) {
    StreamSpan s;
    s.startWord = static_cast<int64_t>(wordPos) + static_cast<int64_t>(bitPos >> 5);
    s.startBit = bitPos & 31u;
    s.boundBytes = boundBytes;
    s.limitWord = s.startWord + boundBytes / 4;
    return s;
  }

  // The bound test after a row: the word holding the position must end
  // within the bound.
  bool Passed(int64_t word) const { return 4 * (word + 1) > 4 * startWord + boundBytes; }
};

// The most bits one row of any coding takes, a row's worth past the bound
// included: its flag bit and at most four samples a pixel (six for the one
// pair of a row one pixel wide), each in at most 16 bits.
inline int64_t RowBitsAtMost(int32_t width) { return 64 * (static_cast<int64_t>(width) + 1) + 1; }

// Whether a routine started at (wordPos, bitPos) with a coded-size bound of
// `boundBytes` can return its end cursor: every word it may reach (the
// bound, and one row past it where it stops with 1 or 4) has an index a
// 32-bit int holds, and so has the end cursor, wordPos plus the index of the
// end word (wordPos counted twice). Two words more cover a decoder's
// realigned buffer. A cursor that fails is refused with 10 before anything
// is read or written; the routine runs from every other one.
inline bool CursorHolds(int64_t wordPos, uint32_t bitPos, int64_t boundBytes, int32_t width) {
  const int64_t first = wordPos + (bitPos >> 5);
  const int64_t last = first + (31 + 8 * boundBytes + RowBitsAtMost(width)) / 32 + 2;
  return last <= INT32_MAX && wordPos + last <= INT32_MAX && wordPos + first >= INT32_MIN;
}

// The end cursor of a routine that started at `start` and ended at bit
// `endBits` from the start of its coded buffer: the index of the end word is
// added to wordPos. The sum is formed in 64 bits; CursorHolds admitted only
// starts whose sums a 32-bit int holds.
inline Cursor EndCursor(const Cursor& start, int64_t endBits) {
  return Cursor{static_cast<int32_t>(static_cast<int64_t>(start.wordPos) + (endBits >> 5)),
                static_cast<uint32_t>(endBits & 31)};
}

class BitWriter {
 public:
  BitWriter(void* codedBuffer, const StreamSpan& span)
      : buf_(static_cast<unsigned char*>(codedBuffer)), limit_(span.limitWord), word_(span.startWord),
        used_(span.startBit) {
    if (used_ != 0 && word_ < limit_) {
      // Keep the bits ahead of the start; the rest of the word is rewritten.
      acc_ = LoadBigEndian32(buf_ + 4 * word_) >> (32 - used_);
    }
  }

  // Appends the low k bits (0..32) of `value`; the bits above them must be 0.
  // The pending bits sit right-aligned in a 64-bit register, fewer than 32
  // of them between calls. Every call stores the word being filled (its
  // pending bits, zeros after them) and moves on when it is whole, without
  // a branch on the lengths: the word is stored again until it is whole, and
  // Finish stores it as the last call did.
  [[gnu::always_inline]] inline void Append(uint64_t value, unsigned k) {
    acc_ = (acc_ << k) | value;
    used_ += k;
    // The first 32 pending bits, left-aligned (used_ >= 1 here unless
    // nothing is pending, when the shifts give zeros).
    const uint32_t front = static_cast<uint32_t>(((acc_ << 1) << (63 - used_)) >> 32);
    Store(word_, front);
    const unsigned whole = used_ >> 5;
    word_ += whole;
    used_ &= 31u;
  }

  // The same, storing a word only once it is whole, behind a test on the
  // count of pending bits. Where codes are short the test is well predicted
  // and this is the faster (a coding says so: kTestedStores in core/unit_rows.h).
  [[gnu::always_inline]] inline void AppendTested(uint64_t value, unsigned k) {
    acc_ = (acc_ << k) | value;
    used_ += k;
    if (used_ >= 32) {
      used_ -= 32;
      Store(word_, static_cast<uint32_t>(acc_ >> used_));
      ++word_;
    }
  }

  // Appends the top k bits (1..32) of `field`.
  [[gnu::always_inline]] inline void Put(uint32_t field, unsigned k) {
    Append(k == 32 ? field : field >> (32 - k), k);
  }

  // Appends the low k bits (1..32) of `value`.
  [[gnu::always_inline]] inline void PutBits(uint32_t value, unsigned k) {
    Append(k == 32 ? value : value & ((1u << k) - 1u), k);
  }

  int64_t word() const { return word_; }
  unsigned used() const { return used_; }
  int64_t positionBits() const { return word_ * 32 + used_; }

  struct Mark {
    int64_t word;
    unsigned used;
    uint64_t acc;
  };
  Mark mark() const { return Mark{word_, used_, acc_}; }
  // Goes back to a mark: the bits ahead of it in its word are kept, the rest
  // will be written again.
  void rewind(const Mark& m) {
    word_ = m.word;
    used_ = m.used;
    acc_ = m.acc;
  }

  // Stores the partly filled word (all zeros when no bit of it is used) and
  // returns the end cursor of a routine that started at `start`.
  Cursor Finish(const Cursor& start) {
    Store(word_, static_cast<uint32_t>(acc_ << (32 - used_)));
    return EndCursor(start, positionBits());
  }
  // The same on a caller's cursor pointers.
  void Finish(int32_t* wordPos, uint32_t* bitPos) { StoreCursor(wordPos, bitPos, Finish(LoadCursor(wordPos, bitPos))); }

 private:
  inline void Store(int64_t w, uint32_t v) {
    if (w < limit_) StoreBigEndian32(buf_ + 4 * w, v);
  }

  unsigned char* buf_;
  int64_t limit_;
  int64_t word_;
  unsigned used_;
  uint64_t acc_ = 0;
};

// The bit window: a 64-bit register holding the next stream bits at its top.
// A refill tops it up to at least 56 bits with one unaligned 8-byte load;
// within 8 bytes of the end of the bound the bytes are gathered one by one
// and those past the bound read as zero.
//
// The reader is a small value: hot loops copy it into a local, so that its
// state stays in registers while they store pixels, and copy it back.
class BitReader {
 public:
  // A window over `codedBuffer`, starting at the span's start.
  BitReader(const void* codedBuffer, const StreamSpan& span)
      : BitReader(static_cast<const unsigned char*>(codedBuffer), span.startWord * 32 + span.startBit,
                  4 * span.limitWord) {}

  // A window over bytes [firstByte, endByte) of `base`, where firstByte is the
  // byte holding bit `startBits`.
  BitReader(const unsigned char* base, int64_t startBits, int64_t endByte)
      : base_(base), end_(endByte), fastEnd_(endByte - 8), next_(startBits >> 3) {
    Refill();
    const unsigned skip = static_cast<unsigned>(startBits & 7);
    bits_ <<= skip;
    count_ -= skip;
  }

  // Makes at least 56 bits available.
  [[gnu::always_inline]] inline void Refill() {
    const uint64_t v = next_ <= fastEnd_ ? LoadBigEndian64(base_ + next_) : SlowLoad(next_);
    bits_ |= v >> count_;
    next_ += (63 - count_) >> 3;
    count_ |= 56;
  }

  // The next n stream bits (1..56 after a refill), as the low bits.
  [[gnu::always_inline]] inline uint64_t Peek(unsigned n) const { return bits_ >> (64 - n); }
  // The next 32 stream bits; valid after Refill.
  [[gnu::always_inline]] inline uint32_t Peek32() const { return static_cast<uint32_t>(bits_ >> 32); }
  // The window register: the next bits from the top.
  [[gnu::always_inline]] inline uint64_t Bits() const { return bits_; }
  [[gnu::always_inline]] inline unsigned Available() const { return count_; }
  [[gnu::always_inline]] inline void Skip(unsigned k) {
    bits_ <<= k;
    count_ -= k;
  }
  // Skips the number of bits in the low six bits of `e` (the shift takes
  // its count modulo 64, so nothing else of `e` has to be cut away first).
  [[gnu::always_inline]] inline void SkipBy(uint64_t e) {
    bits_ <<= (e & 63u);
    count_ -= static_cast<unsigned>(e & 63u);
  }
  // The two halves of SkipBy, for a run of lookups between refills: the
  // window steps over each entry's codes at once, while the count of
  // available bits drops once for the run (by the low byte of the sum of
  // its entries, whose lengths fill that byte without a carry out of it).
  [[gnu::always_inline]] inline void ShiftBy(uint64_t e) { bits_ <<= (e & 63u); }
  [[gnu::always_inline]] inline void Drop(uint64_t lengths) { count_ -= static_cast<unsigned>(lengths & 0xFFu); }
  // Takes k bits (0..32).
  inline uint32_t Take(unsigned k) {
    if (k == 0) return 0;
    if (count_ < k) Refill();
    const uint32_t v = static_cast<uint32_t>(Peek(k));
    Skip(k);
    return v;
  }

  // Bits from the base to the read position, and the index of the word
  // holding it.
  int64_t positionBits() const { return next_ * 8 - count_; }
  int64_t word() const { return positionBits() >> 5; }

 private:
  // Eight bytes from `at`, those at or past the end of the window as zero.
  uint64_t SlowLoad(int64_t at) const {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
      v <<= 8;
      if (at + i < end_) v |= base_[at + i];
    }
    return v;
  }

  const unsigned char* base_;
  int64_t end_;
  int64_t fastEnd_;
  int64_t next_;  // next byte to load
  uint64_t bits_ = 0;
  unsigned count_ = 0;
};

}  // namespace vorel
