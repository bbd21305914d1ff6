// The platform's process-wide state: one record behind one lock, cleared by
// VorelHostReset. Every service takes the lock for its whole call except
// while it runs a component's entry point (a request may call back into the
// platform).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/host_control.h"
#include "platform/platform.h"

namespace vorel::platform {

struct CFObject {
  bool isDictionary;
  int32_t number;                       // a number's value
  std::map<CFStringRef, int32_t> values;  // a dictionary's (numbers are copied in)
};

struct HandleBlock {
  char* master;  // first member: a VorelHandle is the address of this field
  size_t size;
};

struct Failure {
  uint32_t remaining = 0;  // 0: none set; else the use that fails, counted down
};

}  // namespace vorel::platform

struct VorelInstanceRecord {
  const VorelComponent* component;
  void* storage;
  VorelInstance target;
  // What a decompressor handed to a base instance for its work function.
  VorelDrawBandProc drawProc = nullptr;
  void* drawStorage = nullptr;
  // A decompressor's per-frame record size, from its Initialize, which the
  // base sends once per instance (0 until then).
  int32_t frameRecordSize = 0;
};

namespace vorel::platform {

struct State {
  std::recursive_mutex lock;
  std::map<uint32_t, int32_t> values{{VOREL_FOURCC('q', 't', 'i', 'm'), 0x07000000}};
  uint32_t creator = 0x3F3F3F3Fu;
  std::string processName;
  int32_t speed = 0;
  std::array<Failure, VOREL_OP_COUNT> failures{};
  std::set<void*> allocations;
  std::set<HandleBlock*> handles;
  std::set<CFObject*> objects;
  std::set<VorelInstanceRecord*> instances;
  int16_t memError = 0;
  std::map<uint32_t, std::array<uint8_t, kPixelFormatInfoSize>> pixelFormats;
  std::map<uint32_t, std::map<CFStringRef, int32_t>> videoDescriptions;
  bool baseAvailable = true;
  std::map<int16_t, int32_t> baseCanDo;
  int32_t baseAnswer = 0;
  std::vector<VorelBaseRequest> baseLog;
};

// The one state; its lock is recursive so that a service may call another.
State& TheState();
using Guard = std::lock_guard<std::recursive_mutex>;

// Whether this use of the operation is the one set to fail (takes the lock).
bool Fails(VorelHostOperation operation);

// The simulated base decompressor's component record.
extern const VorelComponent kBaseDecompressor;

// Releases every instance, handle, allocation and object left (the lock held).
void ReleaseEverything(State& s);

}  // namespace vorel::platform
