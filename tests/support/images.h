// Caller memory as tests hand it to coding routines: an image of `height`
// rows at a given stride, placed at a chosen phase past a 16-byte boundary
// inside a block whose every other byte holds a guard value, so that a test
// can tell exactly which bytes a routine wrote; and the routines of the
// registry, found by name and called with one argument record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/bitio.h"
#include "core/routine.h"
#include "core/routine_registry.h"

namespace vorel::test {

class GuardedImage {
 public:
  static constexpr size_t kGuardBytes = 64;

  // `phase`: bytes past a 16-byte boundary of the image's lowest address.
  GuardedImage(int32_t height, int32_t rowBytes, size_t phase = 0, uint8_t guard = 0xA5)
      : height_(height), rowBytes_(rowBytes), guard_(guard),
        bytes_(static_cast<size_t>(std::abs(rowBytes)) * static_cast<size_t>(height)),
        storage_(bytes_ + 2 * kGuardBytes + 32, guard) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(storage_.data()) + kGuardBytes;
    offset_ = kGuardBytes + (16 - p % 16) % 16 + phase;
  }
  GuardedImage(const GuardedImage&) = delete;
  GuardedImage& operator=(const GuardedImage&) = delete;

  // The lowest address: what a routine takes as baseAddr.
  unsigned char* base() { return storage_.data() + offset_; }
  const unsigned char* base() const { return storage_.data() + offset_; }
  int32_t rowBytes() const { return rowBytes_; }
  int32_t height() const { return height_; }

  // Row y in coded order: the first row at the lowest address for a
  // positive stride, at the highest for a negative one.
  unsigned char* Row(int32_t y) {
    const size_t r = static_cast<size_t>(std::abs(rowBytes_));
    return base() + (rowBytes_ >= 0 ? static_cast<size_t>(y) : static_cast<size_t>(height_ - 1 - y)) * r;
  }
  const unsigned char* Row(int32_t y) const { return const_cast<GuardedImage*>(this)->Row(y); }

  // Copies `rowBytesUsed` bytes (at most a stride) of every row from a
  // top-down packed image.
  void Fill(const std::vector<uint8_t>& packed, size_t rowBytesUsed) {
    const size_t n = std::min(rowBytesUsed, static_cast<size_t>(std::abs(rowBytes_)));
    for (int32_t y = 0; y < height_; ++y) {
      std::memcpy(Row(y), packed.data() + static_cast<size_t>(y) * rowBytesUsed, n);
    }
  }
  // The first `rowBytesUsed` bytes of every row, top-down.
  std::vector<uint8_t> Packed(size_t rowBytesUsed) const {
    std::vector<uint8_t> out(rowBytesUsed * static_cast<size_t>(height_));
    for (int32_t y = 0; y < height_; ++y) std::memcpy(out.data() + y * rowBytesUsed, Row(y), rowBytesUsed);
    return out;
  }

  // Whether every byte outside the first `rowBytesUsed` bytes of each row
  // (the guards around the image and each row's padding) still holds the
  // guard value.
  bool OnlyRowsWritten(size_t rowBytesUsed) const {
    const unsigned char* start = base();
    for (size_t i = 0; i < storage_.size(); ++i) {
      const unsigned char* p = storage_.data() + i;
      bool inRow = false;
      if (p >= start && p < start + bytes_) {
        const size_t within = static_cast<size_t>(p - start) % static_cast<size_t>(std::abs(rowBytes_));
        inRow = within < rowBytesUsed;
      }
      if (!inRow && *p != guard_) return false;
    }
    return true;
  }

 private:
  int32_t height_;
  int32_t rowBytes_;
  uint8_t guard_;
  size_t bytes_;
  std::vector<uint8_t> storage_;
  size_t offset_ = 0;
};

inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// The routine of that name in any family's table, or nullptr.
inline const RoutineEntry* RoutineNamed(const std::string& name) {
  for (size_t t = 0; t < kFamilyCount; ++t) {
    for (const RoutineEntry& e : *kFamilies[t]->routines) {
      if (name == e.name) return &e;
    }
  }
  return nullptr;
}

// Every argument a routine may take; those its argument list lacks are
// passed as its named C function passes them.
struct Args {
  int32_t width = 1;
  int32_t height = 1;
  int32_t rowBytes = 0;
  void* baseAddr = nullptr;
  int32_t ycbcrMatrix = 0;
  void* codedBuffer = nullptr;
  void* rowBuffer = nullptr;
  int32_t alphaFill = 1;
};

inline CodecStatus CallRoutine(const RoutineEntry& e, const Args& a, Cursor& cursor) {
  const Signature s = e.signature;
  const RoutineCall call{a.width,
                         a.height,
                         a.rowBytes,
                         a.baseAddr,
                         TakesMatrix(s) ? a.ycbcrMatrix : 0,
                         &cursor.wordPos,
                         &cursor.bitPos,
                         a.codedBuffer,
                         TakesRowBuffer(s) ? a.rowBuffer : nullptr,
                         TakesAlphaFill(s) ? a.alphaFill : 1};
  return e.call(call);
}

}  // namespace vorel::test
