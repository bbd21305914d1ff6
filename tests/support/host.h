// The stand-in host as the component tests drive it: a fixture that resets
// it, requests with their parameters as a list, and the counters as one
// comparable value.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "components/components.h"
#include "platform/platform.h"
#include "support/component_kinds.h"

namespace vorel::test {

inline int32_t Call(VorelInstance instance, int16_t selector, std::initializer_list<uintptr_t> params = {}) {
  const std::vector<uintptr_t> slots(params);
  return VorelHostCall(instance, selector, slots.size(), slots.data());
}

template <class T>
uintptr_t Slot(T* pointer) {
  return reinterpret_cast<uintptr_t>(pointer);
}

// A request straight to an entry point, with `count` parameter slots.
inline int32_t Direct(VorelEntryPoint entry, void* storage, int16_t selector, size_t count,
                      std::initializer_list<uintptr_t> params = {}) {
  VorelParameters block{};
  block.selector = selector;
  block.paramSize = static_cast<uint8_t>(count * sizeof(uintptr_t));
  size_t i = 0;
  for (uintptr_t p : params) block.params[i++] = p;
  return entry(&block, storage);
}


inline ::testing::AssertionResult NothingAlive() {
  const VorelHostCounters c = VorelHostGetCounters();
  if (c.allocations == 0 && c.handles == 0 && c.registryObjects == 0 && c.instances == 0 && c.resourceFiles == 0 &&
      c.dialogs == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "alive: " << c.allocations << " allocations, " << c.handles
                                       << " handles, " << c.registryObjects << " registry objects, "
                                       << c.instances << " instances, " << c.resourceFiles << " resource files, "
                                       << c.dialogs << " dialogs";
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { VorelHostReset(); }
  void TearDown() override { VorelHostReset(); }
};

// A HostTest whose instances, opened by component index, are closed after
// the test, which then leaves nothing alive.
class InstancesTest : public HostTest {
 protected:
  void TearDown() override {
    for (VorelInstance instance : open_) VorelHostClose(instance);
    EXPECT_TRUE(NothingAlive());
    HostTest::TearDown();
  }
  VorelInstance Open(size_t component) {
    VorelInstance instance = nullptr;
    EXPECT_EQ(VorelHostOpen(VorelComponentAt(component), &instance), 0);
    open_.push_back(instance);
    return instance;
  }
  // Closes one of them before the test ends.
  void Close(VorelInstance instance) {
    open_.erase(std::find(open_.begin(), open_.end(), instance));
    EXPECT_EQ(VorelHostClose(instance), 0);
  }

 private:
  std::vector<VorelInstance> open_;
};

constexpr uint32_t Fcc(const char (&s)[5]) { return VOREL_FOURCC(s[0], s[1], s[2], s[3]); }

// Adds an extension holding these bytes to a description; the platform's result.
inline int16_t AddExtension(VorelHandle description, uint32_t type, const std::vector<uint8_t>& bytes) {
  VorelHandle data = platform::NewHandleClear(bytes.size());
  if (data == nullptr) return platform::MemError();
  for (size_t i = 0; i < bytes.size(); ++i) (*data)[i] = static_cast<char>(bytes[i]);
  const int16_t result = platform::AddImageDescriptionExtension(description, data, type);
  platform::DisposeHandle(data);
  return result;
}

// The data of the index-th extension of the type; empty when there is none.
inline std::vector<uint8_t> ExtensionBytes(VorelHandle description, uint32_t type, int32_t index = 1) {
  VorelHandle data = nullptr;
  if (platform::GetImageDescriptionExtension(description, &data, type, index) != 0) return {};
  std::vector<uint8_t> bytes(*data, *data + platform::GetHandleSize(data));
  platform::DisposeHandle(data);
  return bytes;
}

inline int32_t ExtensionCount(VorelHandle description, uint32_t type) {
  int32_t count = -1;
  platform::CountImageDescriptionExtensionType(description, type, &count);
  return count;
}

}  // namespace vorel::test
