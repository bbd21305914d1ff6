// The platform's process-wide state: one record behind one lock, cleared by
// VorelHostReset. Every service takes the lock for its whole call except
// while it runs a component's entry point (a request may call back into the
// platform).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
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

// A dialog of the model: its window, and its items (item n at n - 1), each a
// control but the plain ones.
struct Window {
  bool shown = false;
};
struct Control {
  uint8_t kind;
  int16_t value = 0;
  int16_t hilite = 0;
};
struct Dialog {
  Window window;
  int16_t resourceId;
  int16_t defaultItem = 0, cancelItem = 0;
  std::vector<Control> items;
};
inline constexpr int16_t kHostResFile = 1;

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
  // Resource files: the current one, the components' open ones, the next
  // reference number and the last result.
  int16_t currentResFile = kHostResFile;
  std::map<int16_t, const VorelComponent*> resFiles;
  int16_t nextResFile = kHostResFile + 1;
  int16_t resError = 0;
  // Dialogs alive (in the order made), the current port's dialog, the
  // script of items hit and the log of modal-dialog calls.
  std::vector<Dialog*> dialogs;
  const Dialog* portDialog = nullptr;
  std::deque<int16_t> script;
  std::vector<VorelDialogState> dialogLog;
};

// The one state; its lock is recursive so that a service may call another.
State& TheState();
using Guard = std::lock_guard<std::recursive_mutex>;

// Whether this use of the operation is the one set to fail (takes the lock).
bool Fails(VorelHostOperation operation);

// The simulated base decompressor's component record.
extern const VorelComponent kBaseDecompressor;

// The resource of that type and id among a component's, or null.
const VorelResource* FindComponentResource(const VorelComponent* component, uint32_t type, int16_t id);

// Whether an instance is alive (the lock held).
bool InstanceAlive(State& s, VorelInstance instance);

// A log's length, and a copy of its entry at index when index is below.
template <class Entry>
size_t CopyLogged(const std::vector<Entry>& log, size_t index, Entry* entry) {
  if (entry != nullptr && index < log.size()) *entry = log[index];
  return log.size();
}

// Releases every instance, handle, allocation and object left (the lock held).
void ReleaseEverything(State& s);

}  // namespace vorel::platform
