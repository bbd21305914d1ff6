// Memory for frames near the 32-bit size limits, mapped rather than
// allocated.
//
// MappedBytes: anonymous memory reserved lazily (MAP_NORESERVE), so that an
// image or buffer of gigabytes costs nothing until it is touched, and which
// tells afterwards whether a call touched it: a page read or written is
// resident, one never touched is not (mincore). The bytes end at most 3
// bytes before an inaccessible page (a store or load past them faults, also
// without AddressSanitizer, which is told of those last bytes too); they
// start on a 4-byte boundary.
//
// RingImage: an image of any height whose rows all lie in a few megabytes
// of memory, mapped again and again one after another (a decoder writes
// every row, and its rows then cost no more than one period of them).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "support/buffers.h"

namespace vorel::test {

inline size_t PageBytes() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }
inline size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

class MappedBytes {
 public:
  explicit MappedBytes(size_t size) : size_(size) {
    const size_t page = PageBytes();
    const size_t body = RoundUp(size + 3, page);
    span_ = body + page;
    void* p = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return;
    map_ = static_cast<uint8_t*>(p);
    mprotect(map_ + body, page, PROT_NONE);
    data_ = map_ + body - RoundUp(size, 4);
#ifdef VOREL_TEST_ASAN
    ASAN_POISON_MEMORY_REGION(data_ + size_, static_cast<size_t>(map_ + body - (data_ + size_)));
#endif
  }
  ~MappedBytes() {
    if (map_ == nullptr) return;
#ifdef VOREL_TEST_ASAN
    ASAN_UNPOISON_MEMORY_REGION(data_ + size_, static_cast<size_t>(map_ + span_ - PageBytes() - (data_ + size_)));
#endif
    munmap(map_, span_);
  }
  MappedBytes(const MappedBytes&) = delete;
  MappedBytes& operator=(const MappedBytes&) = delete;

  bool Valid() const { return map_ != nullptr; }
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

  // Fills the first `n` bytes, and the rest of the pages they lie in, with
  // `pattern`: the bytes a test writes or lets a call write (a frame
  // header) before UntouchedFrom.
  void Mark(size_t n, uint8_t pattern) {
    marked_ = std::min(size_, RoundUp(static_cast<size_t>(data_ + n - map_), PageBytes()) - static_cast<size_t>(data_ - map_));
    pattern_ = pattern;
    std::memset(data_, pattern, marked_);
  }

  // Whether no byte from `from` on was touched: the marked bytes among them
  // still hold the pattern and no page after them is resident.
  bool UntouchedFrom(size_t from) const {
    for (size_t i = from; i < marked_; ++i)
      if (data_[i] != pattern_) return false;
    const size_t page = PageBytes();
    const size_t first = RoundUp(static_cast<size_t>(data_ + std::max(from, marked_) - map_), page);
    const size_t end = RoundUp(static_cast<size_t>(data_ + size_ - map_), page);
    if (first >= end) return true;
    std::vector<unsigned char> resident((end - first) / page);
    if (mincore(map_ + first, end - first, resident.data()) != 0) return false;
    // Linux answers 1 for a resident page and 0 for any other.
    return std::memchr(resident.data(), 1, resident.size()) == nullptr;
  }

 private:
  size_t size_;
  size_t span_ = 0;
  uint8_t* map_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t marked_ = 0;
  uint8_t pattern_ = 0;
};

class RingImage {
 public:
  // `rows` rows of `rowBytes` (a multiple of the page size) bytes, every
  // `periodRows` of them in the same memory.
  RingImage(int32_t rowBytes, int32_t rows, int32_t periodRows) : rowBytes_(rowBytes) {
    const size_t period = static_cast<size_t>(rowBytes) * static_cast<size_t>(periodRows);
    const size_t periods = (static_cast<size_t>(rows) + static_cast<size_t>(periodRows) - 1) / periodRows;
    span_ = period * periods;
    period_ = period;
    fd_ = memfd_create("vorel-ring-image", 0);
    if (fd_ < 0 || ftruncate(fd_, static_cast<off_t>(period)) != 0) return;
    void* p = mmap(nullptr, span_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return;
    base_ = static_cast<uint8_t*>(p);
    for (size_t k = 0; k < periods; ++k) {
      if (mmap(base_ + k * period, period, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd_, 0) == MAP_FAILED) {
        munmap(base_, span_);
        base_ = nullptr;
        return;
      }
    }
  }
  ~RingImage() {
    if (base_ != nullptr) munmap(base_, span_);
    if (fd_ >= 0) close(fd_);
  }
  RingImage(const RingImage&) = delete;
  RingImage& operator=(const RingImage&) = delete;

  bool Valid() const { return base_ != nullptr; }
  uint8_t* data() const { return base_; }
  int32_t rowBytes() const { return rowBytes_; }
  // The memory every period of rows shares.
  uint8_t* period() const { return base_; }
  size_t periodBytes() const { return period_; }

 private:
  int32_t rowBytes_;
  size_t span_ = 0;
  size_t period_ = 0;
  int fd_ = -1;
  uint8_t* base_ = nullptr;
};

}  // namespace vorel::test
