// Allocations, handles, published values, the host process and the control
// interface's state calls.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/state.h"

namespace vorel::platform {

// The state is built on the first call, which C++ makes thread-safe, and later calls return the
// same object. Services that call one another thus lock the same mutex, which works because it is
// recursive.
State& TheState() {
  static State state;
  return state;
}

// Counts down one use per call. With remaining at 3, two calls return false (3 to 2, 2 to 1), the
// third reaches 0 and returns true, and later calls return false until a new count is set.
bool Fails(VorelHostOperation operation) {
  State& s = TheState();
  Guard guard(s.lock);
  Failure& f = s.failures[operation];
  if (f.remaining == 0) return false;
  return --f.remaining == 0;
}

void* Calloc(size_t size) {
  State& s = TheState();
  Guard guard(s.lock);
  // The use is counted before the real allocation. Malloc counts against the same operation, so a
  // planned third failure may fall on either function.
  if (Fails(VOREL_OP_ALLOCATE)) return nullptr;
  // A request for 0 bytes gets one byte, so that a null result means failure and not an empty
  // block.
  void* block = std::calloc(size == 0 ? 1 : size, 1);
  if (block != nullptr) s.allocations.insert(block);
  return block;
}

void* Malloc(size_t size) {
  State& s = TheState();
  Guard guard(s.lock);
  if (Fails(VOREL_OP_ALLOCATE)) return nullptr;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) s.allocations.insert(block);
  return block;
}

void Free(void* block) {
  if (block == nullptr) return;
  State& s = TheState();
  Guard guard(s.lock);
  // Frees just the blocks recorded by Calloc and Malloc. A handle's bytes are not in this set and
  // go through DisposeHandle instead.
  if (s.allocations.erase(block) != 0) std::free(block);
}

VorelHandle NewHandleClear(size_t size) {
  State& s = TheState();
  Guard guard(s.lock);
  if (Fails(VOREL_OP_NEW_HANDLE)) {
    s.memError = VOREL_HOST_OUT_OF_MEMORY;
    return nullptr;
  }
  // When the nothrow new returns null the initializer is not run, so calloc has not been called
  // and there are no bytes to free. The other failure, a block without bytes, is undone below.
  auto* block = new (std::nothrow) HandleBlock{static_cast<char*>(std::calloc(size == 0 ? 1 : size, 1)), size};
  if (block == nullptr || block->master == nullptr) {
    if (block != nullptr) delete block;
    s.memError = VOREL_HOST_OUT_OF_MEMORY;
    return nullptr;
  }
  s.handles.insert(block);
  s.memError = 0;
  // The caller gets the address of the master field, not of the bytes. The bytes can move on a
  // resize while the handle keeps its value.
  return &block->master;
}

VorelHandle NewEmptyHandle() {
  State& s = TheState();
  Guard guard(s.lock);
  if (Fails(VOREL_OP_NEW_HANDLE)) {
    s.memError = VOREL_HOST_OUT_OF_MEMORY;
    return nullptr;
  }
  // No bytes are allocated yet. SetHandleSize can still grow this block, because realloc of a null
  // pointer acts as malloc, and DisposeHandle may free the null master.
  auto* block = new HandleBlock{nullptr, 0};
  s.handles.insert(block);
  s.memError = 0;
  return &block->master;
}

namespace {
HandleBlock* BlockOf(State& s, VorelHandle handle) {
  if (handle == nullptr) return nullptr;
  // A handle is the address of its block's first member.
  auto* block = reinterpret_cast<HandleBlock*>(handle);
  // The address is compared with the live blocks and not read through, so a disposed handle gives
  // null here.
  return s.handles.count(block) != 0 ? block : nullptr;
}
}  // namespace

void DisposeHandle(VorelHandle handle) {
  State& s = TheState();
  Guard guard(s.lock);
  HandleBlock* block = BlockOf(s, handle);
  if (block == nullptr) {
    // Disposing of a null handle counts as success; a handle that is not live is an error.
    s.memError = handle == nullptr ? 0 : VOREL_HOST_BAD_ARGUMENT;
    return;
  }
  s.handles.erase(block);
  std::free(block->master);
  delete block;
  s.memError = 0;
}

// An unknown handle gives 0, the same as an empty one, and memError is left unchanged either way.
size_t GetHandleSize(VorelHandle handle) {
  State& s = TheState();
  Guard guard(s.lock);
  HandleBlock* block = BlockOf(s, handle);
  return block == nullptr ? 0 : block->size;
}

void SetHandleSize(VorelHandle handle, size_t size) {
  State& s = TheState();
  Guard guard(s.lock);
  HandleBlock* block = BlockOf(s, handle);
  if (block == nullptr) {
    s.memError = VOREL_HOST_BAD_ARGUMENT;
    return;
  }
  // Just growth uses up a planned failure: shrinking or keeping the size stops at the first test
  // and does not call Fails.
  if (size > block->size && Fails(VOREL_OP_GROW_HANDLE)) {
    s.memError = VOREL_HOST_OUT_OF_MEMORY;
    return;
  }
  // The result goes into a local first, because on failure realloc keeps the old bytes and the
  // block must still point at them. Size 0 asks for one byte, since realloc to zero may free the
  // block.
  auto* bytes = static_cast<char*>(std::realloc(block->master, size == 0 ? 1 : size));
  if (bytes == nullptr) {
    s.memError = VOREL_HOST_OUT_OF_MEMORY;
    return;
  }
  // Needs the old size, so it must run before block->size is updated. Growing from 4 to 10 clears
  // bytes 4 to 9.
  if (size > block->size) std::memset(bytes + block->size, 0, size - block->size);
  // The bytes may have moved, so a pointer taken from *handle before this call must be read again.
  block->master = bytes;
  block->size = size;
  s.memError = 0;
}

int16_t MemError() {
  State& s = TheState();
  Guard guard(s.lock);
  return s.memError;
}

VorelHandle NewString(const unsigned char* text) {
  // The first byte is the character count: a text of 5 takes 6 bytes, and the longest takes 256.
  // Null text takes one byte, which NewHandleClear has zeroed, giving an empty string.
  const size_t size = text == nullptr ? 1 : size_t{1} + text[0];
  VorelHandle handle = NewHandleClear(size);
  if (handle != nullptr && text != nullptr) std::memcpy(*handle, text, size);
  return handle;
}

int16_t HandAndHand(VorelHandle source, VorelHandle destination) {
  State& s = TheState();
  Guard guard(s.lock);
  HandleBlock* from = BlockOf(s, source);
  HandleBlock* to = BlockOf(s, destination);
  if (from == nullptr || to == nullptr) {
    s.memError = VOREL_HOST_BAD_ARGUMENT;
    return s.memError;
  }
  // Both sizes are read before the resize. Appending a 3-byte handle to itself gives at 3 and
  // count 3, and bytes 0 to 2 are copied to 3 to 5; read afterwards, from->size would be 6.
  const size_t at = to->size, count = from->size;  // a handle may be appended to itself
  SetHandleSize(destination, at + count);
  // from->master is read after the resize because source and destination may be the same block. A
  // count of 0 is skipped, as an empty handle's master may be null.
  if (s.memError == 0 && count != 0) std::memcpy(to->master + at, from->master, count);
  return s.memError;
}

int16_t HandToHand(VorelHandle* handle) {
  State& s = TheState();
  Guard guard(s.lock);
  HandleBlock* from = handle != nullptr ? BlockOf(s, *handle) : nullptr;
  if (from == nullptr) {
    s.memError = VOREL_HOST_BAD_ARGUMENT;
    return s.memError;
  }
  // The copy is made before *handle is replaced, so a failure leaves the caller's handle in place,
  // with memError already set by NewHandleClear.
  VorelHandle copy = NewHandleClear(from->size);
  if (copy == nullptr) return s.memError;
  if (from->size != 0) std::memcpy(*copy, from->master, from->size);
  *handle = copy;
  return 0;
}

int16_t Gestalt(uint32_t selector, int32_t* value) {
  State& s = TheState();
  Guard guard(s.lock);
  // VorelHostRead does the same lookup without this test, so reading through the control interface
  // does not use up a planned failure.
  if (Fails(VOREL_OP_READ_VALUE)) return VOREL_HOST_NO_VALUE;
  auto it = s.values.find(selector);
  if (it == s.values.end()) return VOREL_HOST_NO_VALUE;
  if (value != nullptr) *value = it->second;
  return 0;
}

void SetGestaltValue(uint32_t selector, int32_t value) {
  State& s = TheState();
  Guard guard(s.lock);
  s.values[selector] = value;
}

int16_t GetProcessInformation(const ProcessSerialNumber* process, ProcessInfoRec* info) {
  State& s = TheState();
  Guard guard(s.lock);
  if (process == nullptr || info == nullptr || info->infoLength != 60) return VOREL_HOST_BAD_ARGUMENT;
  if (process->high != 0 || process->low != 2) return VOREL_HOST_NO_PROCESS;
  if (Fails(VOREL_OP_PROCESS_QUERY)) return VOREL_HOST_NO_PROCESS;
  info->processType = VOREL_FOURCC('A', 'P', 'P', 'L');
  info->processSignature = s.creator;
  if (info->processName != nullptr) {
    // VorelHostSetProcess cuts the name to 255 characters, so the length fits in one byte and the
    // name with its length byte fits in 256. No terminating zero is written.
    info->processName[0] = static_cast<unsigned char>(s.processName.size());
    std::memcpy(info->processName + 1, s.processName.data(), s.processName.size());
  }
  return 0;
}

int32_t GetCPUSpeed() {
  State& s = TheState();
  Guard guard(s.lock);
  return s.speed;
}

// Deletes what the sets own and then empties them, so no dead pointer stays listed. Storage
// pointers inside instances are not followed; blocks from Calloc or Malloc are freed through
// s.allocations.
void ReleaseEverything(State& s) {
  for (VorelInstanceRecord* instance : s.instances) delete instance;
  s.instances.clear();
  for (HandleBlock* block : s.handles) {
    std::free(block->master);
    delete block;
  }
  s.handles.clear();
  for (void* block : s.allocations) std::free(block);
  s.allocations.clear();
  for (CFObject* object : s.objects) delete object;
  s.objects.clear();
  for (Dialog* dialog : s.dialogs) delete dialog;
  s.dialogs.clear();
  // This pointed into the dialogs just deleted. The resource file entries below refer to
  // components that the state does not own, so they are dropped without a delete.
  s.portDialog = nullptr;
  s.resFiles.clear();
}

}  // namespace vorel::platform

using namespace vorel::platform;

extern "C" {

VOREL_HOST_API void VorelHostReset(void) {
  State& s = TheState();
  Guard guard(s.lock);
  // Objects are released while the sets still list them; the lines after this put back the values
  // a new State starts with, including the one published selector.
  ReleaseEverything(s);
  s.values.clear();
  s.values[VOREL_FOURCC('q', 't', 'i', 'm')] = 0x07000000;
  s.creator = 0x3F3F3F3Fu;
  s.processName.clear();
  s.speed = 0;
  s.failures = {};
  s.memError = 0;
  s.pixelFormats.clear();
  s.videoDescriptions.clear();
  s.baseAvailable = true;
  s.baseCanDo.clear();
  s.baseAnswer = 0;
  s.baseLog.clear();
  s.currentResFile = kHostResFile;
  s.nextResFile = kHostResFile + 1;
  s.resError = 0;
  s.script.clear();
  s.dialogLog.clear();
}

VOREL_HOST_API void VorelHostSetProcess(uint32_t creator, const char* name) {
  State& s = TheState();
  Guard guard(s.lock);
  s.creator = creator;
  // A null name becomes an empty one, and a name of 300 characters keeps its first 255.
  s.processName = name == nullptr ? std::string() : std::string(name, std::min<size_t>(std::strlen(name), 255));
}

VOREL_HOST_API void VorelHostSetProcessorSpeed(int32_t speed) {
  State& s = TheState();
  Guard guard(s.lock);
  s.speed = speed;
}

VOREL_HOST_API void VorelHostPublish(uint32_t selector, int32_t value) { SetGestaltValue(selector, value); }

VOREL_HOST_API void VorelHostRemove(uint32_t selector) {
  State& s = TheState();
  Guard guard(s.lock);
  s.values.erase(selector);
}

VOREL_HOST_API int32_t VorelHostRead(uint32_t selector, int32_t* value) {
  State& s = TheState();
  Guard guard(s.lock);
  auto it = s.values.find(selector);
  if (it == s.values.end()) return VOREL_HOST_NO_VALUE;
  if (value != nullptr) *value = it->second;
  return 0;
}

VOREL_HOST_API void VorelHostFailNth(VorelHostOperation operation, uint32_t n) {
  // The cast turns a negative value into a large one, so a single comparison keeps the index
  // inside the failures array.
  if (static_cast<unsigned>(operation) >= VOREL_OP_COUNT) return;
  State& s = TheState();
  Guard guard(s.lock);
  // Replaces a count still running: 1 makes the next use fail, and 0 cancels the planned failure.
  s.failures[operation].remaining = n;
}

VOREL_HOST_API VorelHandle VorelHostNewHandle(size_t size) { return NewHandleClear(size); }

VOREL_HOST_API size_t VorelHostGetHandleSize(VorelHandle handle) { return GetHandleSize(handle); }

VOREL_HOST_API void VorelHostDisposeHandle(VorelHandle handle) { DisposeHandle(handle); }

VOREL_HOST_API VorelHostCounters VorelHostGetCounters(void) {
  State& s = TheState();
  Guard guard(s.lock);
  // The counts are the sizes of the live collections, so they are zero right after VorelHostReset.
  // Registered pixel formats and video descriptions are not counted.
  return VorelHostCounters{static_cast<int64_t>(s.allocations.size()), static_cast<int64_t>(s.handles.size()),
                           static_cast<int64_t>(s.objects.size()),     static_cast<int64_t>(s.instances.size()),
                           static_cast<int64_t>(s.resFiles.size()),    static_cast<int64_t>(s.dialogs.size())};
}

}  // extern "C"
