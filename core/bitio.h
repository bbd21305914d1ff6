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
// never stored by the writer and read as zero by the window, while positions
// keep counting, so statuses and end cursors are those of an unbounded
// stream. Buffers may have any alignment: words are moved with memcpy.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/byte_order.h"

namespace vorel {

inline uint32_t LoadBigEndian32(const unsigned char* p) { return LoadEndian<uint32_t, true>(p); }
inline void StoreBigEndian32(unsigned char* p, uint32_t v) { StoreEndian<uint32_t, true>(p, v); }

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

class BitWriter {
 public:
  BitWriter(void* codedBuffer, const StreamSpan& span)
      : buf_(static_cast<unsigned char*>(codedBuffer)), limit_(span.limitWord), word_(span.startWord),
        used_(span.startBit) {
    if (used_ != 0) {
      // Keep the bits ahead of the start; the rest of the word is rewritten.
      const uint32_t w = LoadBigEndian32(buf_ + 4 * word_);
      acc_ = static_cast<uint64_t>(w & ~(0xFFFFFFFFu >> used_)) << 32;
    }
  }

  // Appends the top k bits (1..32) of `field`; the bits below them are 0.
  inline void Put(uint32_t field, unsigned k) {
    acc_ |= static_cast<uint64_t>(field) << (32 - used_);
    used_ += k;
    if (used_ >= 32) Flush();
  }

  // Appends an encode-table entry: length in bits 24..31, codeword
  // left-aligned in bits 0..15.
  inline void PutCode(uint32_t entry) { Put(entry << 16, entry >> 24); }

  // Appends the low k bits (1..32) of `value`.
  inline void PutBits(uint32_t value, unsigned k) { Put(k == 32 ? value : value << (32 - k), k); }

  int64_t word() const { return word_; }
  unsigned used() const { return used_; }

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
  // sets the end cursor.
  void Finish(int32_t* wordPos, uint32_t* bitPos) {
    Store(word_, static_cast<uint32_t>(acc_ >> 32));
    *wordPos = static_cast<int32_t>(static_cast<uint32_t>(*wordPos) + static_cast<uint32_t>(word_));
    *bitPos = used_;
  }

 private:
  inline void Flush() {
    Store(word_, static_cast<uint32_t>(acc_ >> 32));
    acc_ <<= 32;
    used_ -= 32;
    ++word_;
  }
  inline void Store(int64_t w, uint32_t v) {
    if (w < limit_) StoreBigEndian32(buf_ + 4 * w, v);
  }

  unsigned char* buf_;
  int64_t limit_;
  int64_t word_;
  unsigned used_;
  uint64_t acc_ = 0;
};

class BitReader {
 public:
  BitReader(const void* codedBuffer, const StreamSpan& span)
      : buf_(static_cast<const unsigned char*>(codedBuffer)), limit_(span.limitWord), next_(span.startWord) {
    Refill();
    Refill();
    bits_ <<= span.startBit;
    count_ -= span.startBit;
  }

  // Makes at least 33 bits available.
  inline void Refill() {
    if (count_ <= 32) {
      bits_ |= static_cast<uint64_t>(Load(next_)) << (32 - count_);
      ++next_;
      count_ += 32;
    }
  }

  // The next 32 stream bits; valid after Refill.
  inline uint32_t Peek32() const { return static_cast<uint32_t>(bits_ >> 32); }
  inline void Skip(unsigned k) {
    bits_ <<= k;
    count_ -= static_cast<int>(k);
  }
  // Takes k bits (0..32).
  inline uint32_t Take(unsigned k) {
    if (k == 0) return 0;
    Refill();
    const uint32_t v = Peek32() >> (32 - k);
    Skip(k);
    return v;
  }

  // Index of the word holding the read position, and the bit within it.
  int64_t positionBits() const { return next_ * 32 - count_; }
  int64_t word() const { return positionBits() >> 5; }

  void Finish(int32_t* wordPos, uint32_t* bitPos) const {
    const int64_t p = positionBits();
    *wordPos = static_cast<int32_t>(static_cast<uint32_t>(*wordPos) + static_cast<uint32_t>(p >> 5));
    *bitPos = static_cast<uint32_t>(p & 31);
  }

 private:
  inline uint32_t Load(int64_t w) const { return w < limit_ ? LoadBigEndian32(buf_ + 4 * w) : 0u; }

  const unsigned char* buf_;
  int64_t limit_;
  int64_t next_;
  uint64_t bits_ = 0;
  int count_ = 0;
};

}  // namespace vorel
