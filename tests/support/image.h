// Caller memory as tests hand it to routines: an image block of `height`
// rows of |rowBytes| bytes placed `phase` bytes past a 16-byte boundary, its
// rows addressed in the order the routines walk them (a negative rowBytes
// puts the first row at the highest address), and a plain byte buffer with
// the same placement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vorel::test {

class Block {
 public:
  Block(size_t bytes, uint8_t fill, size_t phase = 0) : storage_(bytes + 32, fill), size_(bytes) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(storage_.data());
    data_ = storage_.data() + (16 - p % 16) % 16 + phase;
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  Block(Block&&) = default;
  Block& operator=(Block&&) = default;

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(data_, data_ + size_); }

 private:
  std::vector<uint8_t> storage_;
  size_t size_;
  uint8_t* data_;
};

class ImageBlock {
 public:
  ImageBlock(int32_t height, int32_t rowBytes, uint8_t fill, size_t phase = 0)
      : height_(height), rowBytes_(rowBytes),
        block_(static_cast<size_t>(std::abs(rowBytes)) * static_cast<size_t>(height > 0 ? height : 0), fill, phase) {}

  // The address a routine takes: the lowest row.
  uint8_t* base() { return block_.data(); }
  const uint8_t* base() const { return block_.data(); }
  int32_t rowBytes() const { return rowBytes_; }
  int32_t height() const { return height_; }
  size_t stride() const { return static_cast<size_t>(std::abs(rowBytes_)); }

  // Row k in walking order.
  uint8_t* Row(int32_t k) { return base() + Offset(k); }
  const uint8_t* Row(int32_t k) const { return base() + Offset(k); }

  std::vector<uint8_t> bytes() const { return block_.bytes(); }

 private:
  size_t Offset(int32_t k) const {
    const int32_t at = rowBytes_ < 0 ? height_ - 1 - k : k;
    return static_cast<size_t>(at) * stride();
  }

  int32_t height_;
  int32_t rowBytes_;
  Block block_;
};

}  // namespace vorel::test
