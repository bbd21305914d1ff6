// Coded streams as tests see them: a reader that takes bits and prefix
// codes from a cursor and never reads past the buffer it is given, and a
// builder for hand-made streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/bitio.h"
#include "core/code_stream.h"
#include "core/prefix_code.h"

namespace vorel::test {

class StreamReader {
 public:
  // The stream from word wordPos, bit bitPos of a buffer of `bytes` bytes;
  // bits past the buffer read as zero.
  StreamReader(const void* buffer, size_t bytes, int32_t wordPos = 0, uint32_t bitPos = 0)
      : rd_(static_cast<const unsigned char*>(buffer),
            static_cast<int64_t>(wordPos) * 32 + static_cast<int64_t>(bitPos), static_cast<int64_t>(bytes)) {}

  // Takes k bits (0..32).
  uint32_t Bits(unsigned k) { return rd_.Take(k); }

  // Takes one prefix code of `column` of `set`.
  template <class Set>
  uint32_t Code(const Set& set, int column) {
    if (rd_.Available() < 16) rd_.Refill();
    return TakePrefixCode(set, column, rd_);
  }

  // Bits from the start of the buffer to the read position.
  int64_t Position() const { return rd_.positionBits(); }

 private:
  BitReader rd_;
};

// `count` stream bits from bit `fromBit` of a buffer, as '0' and '1'.
inline std::string BitString(const void* buffer, int64_t fromBit, int64_t count) {
  const auto* b = static_cast<const unsigned char*>(buffer);
  std::string s;
  for (int64_t i = fromBit; i < fromBit + count; ++i) s += ((b[i >> 3] >> (7 - (i & 7))) & 1) ? '1' : '0';
  return s;
}

// One row of a coded frame as the stream holds it: raw, or coded; its
// values are the raw samples or the codes' values in stream order.
struct StreamRow {
  bool raw;
  std::vector<uint32_t> values;
};

// Reads `rows` rows of `samples` samples each: raw rows take `bits` bits a
// sample, coded rows a code of column columns[i % columns.size()].
template <class Set>
std::vector<StreamRow> ReadStreamRows(StreamReader& in, const Set& set, const std::vector<int>& columns, int samples,
                                      int rows, unsigned bits) {
  std::vector<StreamRow> out;
  for (int r = 0; r < rows; ++r) {
    StreamRow row{in.Bits(1) != 0, {}};
    for (int i = 0; i < samples; ++i) {
      row.values.push_back(row.raw ? in.Bits(bits) : in.Code(set, columns[static_cast<size_t>(i) % columns.size()]));
    }
    out.push_back(row);
  }
  return out;
}

// Appends the code of `value` (taken modulo the set's size) in column
// `column`, as the encoders append it (PrefixCodeOf).
template <class Set>
void PutPrefixCode(const Set& set, BitWriter& w, int column, uint32_t value) {
  unsigned length = 0;
  const uint32_t code = PrefixCodeOf(set, column, value, length);
  w.Append(code, length);
}

// Builds a stream from word wordPos, bit bitPos of a buffer it owns.
class StreamBuilder {
 public:
  explicit StreamBuilder(size_t bytes, int32_t wordPos = 0, uint32_t bitPos = 0)
      : bytes_(bytes, 0), start_{wordPos, bitPos},
        w_(bytes_.data(), StreamSpan::Make(wordPos, bitPos, static_cast<int64_t>(bytes) - 4 * int64_t{wordPos})) {}

  StreamBuilder& Bits(uint32_t value, unsigned k) {
    if (k > 0) w_.PutBits(value, k);
    return *this;
  }
  template <class Set>
  StreamBuilder& Code(const Set& set, int column, uint32_t value) {
    PutPrefixCode(set, w_, column, value);
    return *this;
  }

  int64_t Position() const { return w_.positionBits(); }

  // The bytes, with the last word completed, and the end cursor.
  std::vector<uint8_t> Finish(Cursor* end = nullptr) {
    const Cursor c = w_.Finish(start_);
    if (end != nullptr) *end = c;
    return bytes_;
  }

 private:
  std::vector<uint8_t> bytes_;
  Cursor start_;
  BitWriter w_;
};

// A frame header at `at` in any of its forms: the lead ("Tuli", or "Drov"
// and others a decoder may refuse), byte 8 (0xFF as written), the coding's
// stored bytes.
inline void PutHeader(unsigned char* at, uint32_t coding, const char* lead = "Tuli", uint8_t byte8 = 0xFF) {
  static const uint8_t kFixed[4] = {0x0D, 0x0A, 0x00, 0x0A};
  std::memcpy(at, lead, 4);
  std::memcpy(at + 4, kFixed, 4);
  at[8] = byte8;
  std::memcpy(at + 9, "Kelvane", 7);
  for (int i = 0; i < 4; ++i) at[16 + i] = static_cast<uint8_t>(coding >> (8 * i));
}

}  // namespace vorel::test
