// Memory the tests hand to routines, placed on purpose.
//
// Routines warn about a misaligned image, coded buffer or row buffer, and the
// vector routes want 16-byte aligned memory, so a test's outcome must never
// hang on where the compiler or the allocator happened to put its bytes:
// fixed-size fixtures are declared alignas(16), and memory whose offset from
// a 16-byte boundary matters to the test comes from PlacedBuffer, which
// states that offset.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define VOREL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOREL_TEST_ASAN 1
#endif
#endif
#ifdef VOREL_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace vorel::test {

// Offset of an address from the 16-byte boundary below it.
inline size_t PhaseOf(const void* p) { return static_cast<size_t>(reinterpret_cast<uintptr_t>(p) % 16); }

// `size` bytes starting `phase` bytes past a 16-byte boundary, filled with
// `fill`, between guard bytes: every byte of the allocation outside the
// buffer (at least kGuardBytes on each side) holds `guard`, by default the
// fill itself. GuardsIntact() tells whether a call stored outside the buffer;
// under AddressSanitizer the guards are also poisoned, so that any load or
// store there is reported where it happens.
class PlacedBuffer {
 public:
  static constexpr size_t kGuardBytes = 64;

  PlacedBuffer(size_t size, size_t phase, uint8_t fill) : PlacedBuffer(size, phase, fill, fill) {}
  PlacedBuffer(size_t size, size_t phase, uint8_t fill, uint8_t guard)
      : storage_(kGuardBytes + 15 + phase + size + kGuardBytes, guard), size_(size), guard_(guard) {
    uint8_t* const lead = storage_.data() + kGuardBytes;
    data_ = lead + (16 - PhaseOf(lead)) % 16 + phase;
    std::fill_n(data_, size, fill);
    Poison(true);
  }
  // A copy of `bytes` at the phase.
  PlacedBuffer(const std::vector<uint8_t>& bytes, size_t phase, uint8_t guard = 0)
      : PlacedBuffer(bytes.size(), phase, 0, guard) {
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
  }

  PlacedBuffer(const PlacedBuffer&) = delete;
  PlacedBuffer& operator=(const PlacedBuffer&) = delete;
  // A move keeps the storage, and so data(), where it is.
  PlacedBuffer(PlacedBuffer&& other) noexcept
      : storage_(std::move(other.storage_)), size_(other.size_), guard_(other.guard_), data_(other.data_) {
    other.storage_.clear();
  }
  PlacedBuffer& operator=(PlacedBuffer&&) = delete;
  ~PlacedBuffer() { Poison(false); }

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(data_, data_ + size_); }

  bool GuardsIntact() const {
    Poison(false);
    bool intact = true;
    for (const uint8_t* p = storage_.data(); p != data_; ++p) intact = intact && *p == guard_;
    for (const uint8_t* p = data_ + size_; p != storage_.data() + storage_.size(); ++p) intact = intact && *p == guard_;
    Poison(true);
    return intact;
  }

 private:
  // Marks the guards (not) addressable for AddressSanitizer; nothing otherwise.
  void Poison([[maybe_unused]] bool on) const {
#ifdef VOREL_TEST_ASAN
    if (storage_.empty()) return;
    const uint8_t* const end = storage_.data() + storage_.size();
    if (on) {
      ASAN_POISON_MEMORY_REGION(storage_.data(), static_cast<size_t>(data_ - storage_.data()));
      ASAN_POISON_MEMORY_REGION(data_ + size_, static_cast<size_t>(end - (data_ + size_)));
    } else {
      ASAN_UNPOISON_MEMORY_REGION(storage_.data(), storage_.size());
    }
#endif
  }

  std::vector<uint8_t> storage_;
  size_t size_;
  uint8_t guard_;
  uint8_t* data_;
};

// Row addresses that wrap the address space (statuses 2 and 5) need an
// image whose row 0 lies high and whose base address lies low: with the
// stride kStride (below the 2^28 the checks allow) and the base address
// kBase, one page mapped where row 0 of a two-row image at stride -kStride
// lies. Valid() is false when that page cannot be had, and the test skips.
class WrappingRows {
 public:
  static constexpr uintptr_t kBase = 0x01000000u;
  static constexpr int32_t kStride = 0x08000000;
  WrappingRows() {
    void* want = reinterpret_cast<void*>(kBase + static_cast<uintptr_t>(kStride));
    void* p = mmap(want, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == MAP_FAILED) return;
    if (p != want) {
      munmap(p, kPage);
      return;
    }
    page_ = static_cast<uint8_t*>(p);
  }
  ~WrappingRows() {
    if (page_ != nullptr) munmap(page_, kPage);
  }
  WrappingRows(const WrappingRows&) = delete;
  WrappingRows& operator=(const WrappingRows&) = delete;

  bool Valid() const { return page_ != nullptr; }
  // Row 0 (4096 bytes of it) of the image at Base(offset), stride -kStride.
  uint8_t* Row0(size_t offset = 0) const { return page_ + offset; }
  static void* Base(size_t offset = 0) { return reinterpret_cast<void*>(kBase + offset); }

 private:
  static constexpr size_t kPage = 4096;
  uint8_t* page_ = nullptr;
};

}  // namespace vorel::test
