// What the component-level fuzz targets share: the input's sections, the
// host's side of a sequence (a description with the input's extension
// bytes, settings lists), the check that the platform holds nothing once
// an input ends, and the finding report.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "components/components.h"
#include "fuzz/fuzz_common.h"
#include "platform/platform.h"

namespace vorel::fuzz {

// What every input starts from: the host reset, the arena's blocks handed
// out afresh.
struct InputScope {
  InputScope() { VorelHostReset(); }
  Arena::Scope arena;
};

// A request to an open instance, its parameters as a list.
inline int32_t Call(VorelInstance instance, int16_t selector, std::initializer_list<uintptr_t> params) {
  const std::vector<uintptr_t> slots(params);
  return VorelHostCall(instance, selector, slots.size(), slots.data());
}
template <class T>
uintptr_t Slot(T* p) {
  return reinterpret_cast<uintptr_t>(p);
}

// The input after its leading bytes, read as sections: each a 16-bit
// little-endian length and that many bytes (cut short at the input's end),
// and then the rest.
class Sections {
 public:
  Sections(const uint8_t* data, size_t size) : at_(data), left_(size) {}
  struct Span {
    const uint8_t* data;
    size_t size;
  };
  Span Next() {
    if (left_ < 2) return Rest();
    const size_t n = std::min<size_t>(at_[0] | size_t{at_[1]} << 8, left_ - 2);
    const Span s{at_ + 2, n};
    at_ += 2 + n;
    left_ -= 2 + n;
    return s;
  }
  Span Rest() {
    const Span s{at_, left_};
    at_ += left_;
    left_ = 0;
    return s;
  }

 private:
  const uint8_t* at_;
  size_t left_;
};

inline int16_t Int16At(const uint8_t* d) { return static_cast<int16_t>(d[0] | d[1] << 8); }
inline uint32_t Uint32At(const uint8_t* d) {
  return uint32_t{d[0]} | uint32_t{d[1]} << 8 | uint32_t{d[2]} << 16 | uint32_t{d[3]} << 24;
}

// A width or height: the input's value as it is (any, 0 and negative
// included) when `raw`, else 1 + its value modulo `small`, so that most
// inputs stay small and quick while any size remains reachable.
inline int16_t Dimension(int16_t value, int small, bool raw) {
  return raw ? value : static_cast<int16_t>(1 + static_cast<uint16_t>(value) % small);
}

// Stops the run with a message: libFuzzer keeps the input as a finding.
[[noreturn]] inline void HostFinding(const char* what, const VorelComponent* component, int64_t a = 0, int64_t b = 0) {
  std::fprintf(stderr, "\nFINDING: %s\n  component %s  values %lld %lld\n", what,
               component != nullptr ? component->name : "-", static_cast<long long>(a), static_cast<long long>(b));
  std::abort();
}

// Every counter of the platform at zero: allocations, handles, registry
// objects, instances, resource files and dialogs.
inline bool NothingAlive() {
  const VorelHostCounters c = VorelHostGetCounters();
  return c.allocations == 0 && c.handles == 0 && c.registryObjects == 0 && c.instances == 0 &&
         c.resourceFiles == 0 && c.dialogs == 0;
}
inline void ExpectNothingAlive(const VorelComponent* component) {
  const VorelHostCounters c = VorelHostGetCounters();
  if (!NothingAlive()) {
    std::fprintf(stderr, "\nalive: %lld allocations, %lld handles, %lld registry objects, %lld instances, %lld "
                 "resource files, %lld dialogs\n",
                 static_cast<long long>(c.allocations), static_cast<long long>(c.handles),
                 static_cast<long long>(c.registryObjects), static_cast<long long>(c.instances),
                 static_cast<long long>(c.resourceFiles), static_cast<long long>(c.dialogs));
    HostFinding("the platform holds something after the input", component);
  }
}

// A handle the target disposes of when it goes.
class OwnedHandle {
 public:
  explicit OwnedHandle(VorelHandle h = nullptr) : h_(h) {}
  ~OwnedHandle() { platform::DisposeHandle(h_); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  VorelHandle get() const { return h_; }
  void reset(VorelHandle h) {
    platform::DisposeHandle(h_);
    h_ = h;
  }

 private:
  VorelHandle h_;
};

// A handle holding these bytes (null when none can be made).
inline VorelHandle HandleOf(const uint8_t* bytes, size_t n) {
  VorelHandle h = platform::NewHandleClear(n);
  if (h != nullptr && n > 0) std::memcpy(*h, bytes, n);
  return h;
}

// A description of the codec type and size whose extension area holds the
// input's bytes as they are (a walk over them stops where a size does not
// fit); idSize follows the handle's size unless `idSize` is given. Null when
// no handle can be made.
inline VorelHandle HostileDescription(uint32_t codecType, int16_t width, int16_t height, int16_t depth,
                                      const uint8_t* extensions, size_t n, const int32_t* idSize = nullptr) {
  VorelHandle d = VorelHostNewImageDescription(codecType, width, height);
  if (d == nullptr) return nullptr;
  constexpr size_t kFixed = sizeof(VorelImageDescription);
  if (n > 0) {
    platform::SetHandleSize(d, kFixed + n);
    if (platform::GetHandleSize(d) == kFixed + n) std::memcpy(*d + kFixed, extensions, n);
  }
  const int32_t size = idSize != nullptr ? *idSize : static_cast<int32_t>(platform::GetHandleSize(d));
  std::memcpy(*d + offsetof(VorelImageDescription, idSize), &size, sizeof size);
  std::memcpy(*d + offsetof(VorelImageDescription, depth), &depth, sizeof depth);
  return d;
}

}  // namespace vorel::fuzz
