// Buffer sizes as the exported size queries form them.
//
// A size query (CodingBufferSize, ImageBufferSize) answers in unsigned
// 32-bit arithmetic: every step of its formula wraps modulo 2^32. Size32
// carries that answer through the steps together with whether any step
// wrapped, so that one formula, written once over Size32, gives both the
// query's answer (Answer) and the exact size (Bytes): the exact size where
// no step wrapped, and -1 where one did.
//
// The coded-size bound the routines keep to is the answer, at every size:
// a caller who sizes the coded buffer by the query is never passed, and a
// frame that does not fit in a wrapped answer stops with 1 or 4. The row
// buffer a progressive decoder uses is the exact size, and a width whose
// row-buffer query wraps is refused with 10.
//
// The terms of every size formula are sums of products of non-negative
// values of at least 1 (a routine's width and height), so a step wraps
// exactly where the exact value of the formula passes 2^32 - 1 (for a
// formula in bits, where the count of bits does): Bytes is -1 exactly
// where the answer differs from the exact size.
#pragma once

#include <cstdint>

namespace vorel {

class Size32 {
 public:
  // Implicit, for the constants of a formula.
  constexpr Size32(uint32_t value) : value_(value) {}
  // A width or height as the queries take it, unsigned.
  static constexpr Size32 Of(int32_t v) { return Size32(static_cast<uint32_t>(v)); }

  // The query's answer, modulo 2^32.
  constexpr uint32_t Answer() const { return value_; }
  // The exact size, or -1 where a step wrapped.
  constexpr int64_t Bytes() const { return wrapped_ ? -1 : static_cast<int64_t>(value_); }

  friend constexpr Size32 operator+(Size32 a, Size32 b) { return Step(uint64_t{a.value_} + b.value_, a, b); }
  friend constexpr Size32 operator*(Size32 a, Size32 b) { return Step(uint64_t{a.value_} * b.value_, a, b); }
  friend constexpr Size32 operator/(Size32 a, uint32_t d) { return Size32(a.value_ / d, a.wrapped_); }
  friend constexpr Size32 operator>>(Size32 a, int n) { return Size32(a.value_ >> n, a.wrapped_); }
  friend constexpr Size32 operator&(Size32 a, uint32_t mask) { return Size32(a.value_ & mask, a.wrapped_); }
  // The larger answer, as a query compares its two candidates; a wrap in
  // either makes the result inexact (the exact larger is then past 32 bits).
  friend constexpr Size32 Larger(Size32 a, Size32 b) {
    return Size32(a.value_ > b.value_ ? a.value_ : b.value_, a.wrapped_ || b.wrapped_);
  }

 private:
  constexpr Size32(uint32_t value, bool wrapped) : value_(value), wrapped_(wrapped) {}
  static constexpr Size32 Step(uint64_t exact, Size32 a, Size32 b) {
    return Size32(static_cast<uint32_t>(exact), a.wrapped_ || b.wrapped_ || exact > UINT32_MAX);
  }

  uint32_t value_;
  bool wrapped_ = false;
};

// The two answers of a coded-size bound that Sizes::CodedSize(alpha, width,
// height) forms over Size32: Bound, the routines' bound, the answer at every
// size (also where a step wraps); CodingBufferSize, the size query's, the
// same but 0 for a zero width or height. Sizes derives from it.
template <class Sizes>
struct CodedSizeAnswers {
  static int64_t Bound(bool alpha, int32_t width, int32_t height) {
    return Sizes::CodedSize(alpha, width, height).Answer();
  }
  static uint32_t CodingBufferSize(bool alpha, int32_t width, int32_t height) {
    return width == 0 || height == 0 ? 0 : Sizes::CodedSize(alpha, width, height).Answer();
  }
};

}  // namespace vorel
