// Component instances, requests, delegation, resources and the simulated
// base decompressor; the control interface's open, call and close.
#include <cstring>
#include <new>

#include "platform/state.h"

namespace vorel::platform {

// Keeps the set of live component instances and carries requests to them. A request is packed into
// a parameter block by Block, and Run looks the instance up under the state's lock, then calls its
// entry point with the lock released. Open and Close wrap the instance's lifetime around the
// requests -1 and -2. The base decompressor is a component like the others, reached the same way,
// whose entry point logs requests and gives preset answers. Instance pointers are checked against
// the set before they are dereferenced.
bool InstanceAlive(State& s, VorelInstance instance) {
  return instance != nullptr && s.instances.count(instance) != 0;
}

namespace {

// Null stands both for a failure reported by Fails and for exhausted memory, so Open answers out
// of memory for either.
VorelInstance NewInstance(const VorelComponent* component) {
  State& s = TheState();
  Guard guard(s.lock);
  if (Fails(VOREL_OP_OPEN_INSTANCE)) return nullptr;
  auto* instance = new (std::nothrow) VorelInstanceRecord{component, nullptr, nullptr};
  if (instance != nullptr) s.instances.insert(instance);
  return instance;
}

void DeleteInstance(VorelInstance instance) {
  State& s = TheState();
  Guard guard(s.lock);
  // Only the call that takes the pointer out of the set deletes it, so a repeated or concurrent
  // close cannot free it twice.
  if (s.instances.erase(instance) != 0) delete instance;
}

VorelParameters Block(int16_t selector, size_t count, const uintptr_t* params) {
  // Zeroed first, so slots past count read as zero.
  VorelParameters block{};
  block.selector = selector;
  if (count > VOREL_MAX_PARAMETERS) count = VOREL_MAX_PARAMETERS;
  // A size in bytes, not a count: two parameters of 8 bytes give 16, which BaseEntry divides back
  // to 2.
  block.paramSize = static_cast<uint8_t>(count * sizeof(uintptr_t));
  for (size_t i = 0; i < count; ++i) block.params[i] = params[i];
  return block;
}

// Runs an instance's entry point without the lock (the request may call
// back into the platform from any thread).
int32_t Run(VorelInstance instance, VorelParameters* block) {
  VorelEntryPoint entry;
  void* storage;
  {
    State& s = TheState();
    Guard guard(s.lock);
    // A closed or null instance is answered here. The storage passed on is the one set before this
    // request; what the request itself sets reaches the next one.
    if (!InstanceAlive(s, instance)) return VOREL_HOST_BAD_ARGUMENT;
    entry = instance->component->entry;
    storage = instance->storage;
  }
  return entry(block, storage);
}

int32_t Request(VorelInstance instance, int16_t selector, size_t count, const uintptr_t* params) {
  // The block is local, so what the component writes into it is dropped.
  VorelParameters block = Block(selector, count, params);
  return Run(instance, &block);
}

// Opens an instance: Open, and Close after a failed Open.
int32_t Open(const VorelComponent* component, VorelInstance* out) {
  if (out != nullptr) *out = nullptr;
  if (component == nullptr || component->entry == nullptr || out == nullptr) return VOREL_HOST_BAD_ARGUMENT;
  VorelInstance instance = NewInstance(component);
  if (instance == nullptr) return VOREL_HOST_OUT_OF_MEMORY;
  const uintptr_t self = reinterpret_cast<uintptr_t>(instance);
  // The instance is already in the live set, so the component can set its storage from within its
  // open request.
  const int32_t result = Request(instance, -1, 1, &self);
  if (result != 0) {
    // Lets the component release what a partial open left in its storage. Its answer is ignored,
    // as the caller needs the open's error.
    Request(instance, -2, 1, &self);
    DeleteInstance(instance);
    return result;
  }
  *out = instance;
  return 0;
}

int32_t Close(VorelInstance instance) {
  {
    State& s = TheState();
    Guard guard(s.lock);
    if (!InstanceAlive(s, instance)) return VOREL_HOST_BAD_ARGUMENT;
  }
  const uintptr_t self = reinterpret_cast<uintptr_t>(instance);
  // The instance stays alive during this request and is deleted whatever the answer, which the
  // caller still gets.
  const int32_t result = Request(instance, -2, 1, &self);
  DeleteInstance(instance);
  return result;
}

// The base decompressor: logs every request and answers can-do as set; it
// keeps no storage.
int32_t BaseEntry(VorelParameters* params, void*) {
  State& s = TheState();
  Guard guard(s.lock);
  VorelBaseRequest logged{};
  logged.selector = params->selector;
  logged.count = static_cast<uint8_t>(params->paramSize / sizeof(uintptr_t));
  // Only the first four values are kept, while count still tells how many were passed.
  for (size_t i = 0; i < 4 && i < logged.count; ++i) logged.params[i] = params->params[i];
  s.baseLog.push_back(logged);
  switch (params->selector) {
    case -1:  // open
    case -2:  // close
      return 0;
    case -3: {  // can do
      if (logged.count < 1) return VOREL_HOST_BAD_ARGUMENT;
      // The selector arrived widened to a whole slot; the cast brings back the signed 16-bit key.
      // A selector without a set answer gives 0.
      auto it = s.baseCanDo.find(static_cast<int16_t>(params->params[0]));
      return it == s.baseCanDo.end() ? 0 : it->second;
    }
    case -6:  // target
      return 0;
    default:
      return s.baseAnswer;
  }
}

}  // namespace

// Its address is what IsBase recognizes a base instance by. It has no resources, so a lookup on it
// finds none.
const VorelComponent kBaseDecompressor{"base image decompressor", VOREL_FOURCC('i', 'm', 'd', 'c'),
                                       VOREL_FOURCC('b', 'a', 's', 'e'), &BaseEntry, nullptr, 0};

void SetComponentInstanceStorage(VorelInstance instance, void* storage) {
  State& s = TheState();
  Guard guard(s.lock);
  if (InstanceAlive(s, instance)) instance->storage = storage;
}

int32_t OpenADefaultComponent(uint32_t type, uint32_t subtype, VorelInstance* instance) {
  {
    State& s = TheState();
    Guard guard(s.lock);
    if (instance != nullptr) *instance = nullptr;
    // The block ends before Open, so the open request runs without this lock.
    if (type != kBaseDecompressor.type || subtype != kBaseDecompressor.subtype || !s.baseAvailable)
      return VOREL_HOST_NO_COMPONENT;
  }
  return Open(&kBaseDecompressor, instance);
}

int32_t CloseComponent(VorelInstance instance) { return Close(instance); }

int32_t ComponentSetTarget(VorelInstance instance, VorelInstance target) {
  const uintptr_t param = reinterpret_cast<uintptr_t>(target);
  return Request(instance, -6, 1, &param);
}

int32_t DelegateComponentCall(VorelParameters* params, VorelInstance instance) {
  if (params == nullptr) return VOREL_HOST_BAD_ARGUMENT;
  // Runs the caller's own block, so the selector and parameters pass on unchanged and the caller
  // sees what the target writes into it.
  return Run(instance, params);
}

int32_t CallComponentCanDo(VorelInstance instance, int16_t selector) {
  // Sign-extended, so -1 fills the slot with ones and reads back as -1.
  const uintptr_t param = static_cast<uintptr_t>(static_cast<intptr_t>(selector));
  const int32_t answer = Request(instance, -3, 1, &param);
  // Only exactly 1 counts as yes; an error code or another nonzero answer becomes 0.
  return answer == 1 ? 1 : 0;
}

namespace {
bool IsBase(State& s, VorelInstance instance) {
  return InstanceAlive(s, instance) && instance->component == &kBaseDecompressor;
}

// The base's work function: runs the draw procedure handed to it with its
// storage, without the lock (as an entry point runs).
int32_t BaseWorkFunction(void* reference, void* decompressRecord) {
  VorelDrawBandProc draw;
  void* storage;
  {
    State& s = TheState();
    Guard guard(s.lock);
    auto* base = static_cast<VorelInstance>(reference);
    // Checked on each call, since the base may have been closed after its work function was handed
    // out.
    if (!IsBase(s, base) || base->drawProc == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    draw = base->drawProc;
    storage = base->drawStorage;
  }
  return draw(storage, decompressRecord);
}
}  // namespace

int32_t ImageCodecGetBaseMPWorkFunction(VorelInstance base, VorelWorkFunction* work, void** reference,
                                        VorelDrawBandProc draw, void* storage) {
  State& s = TheState();
  Guard guard(s.lock);
  if (!IsBase(s, base) || work == nullptr || reference == nullptr) return VOREL_HOST_BAD_ARGUMENT;
  // Kept in the instance and read at call time, so a later call here also changes what an earlier
  // work function and reference pair draws with. A null draw is accepted, and the work function
  // then answers a bad argument.
  base->drawProc = draw;
  base->drawStorage = storage;
  *work = &BaseWorkFunction;
  *reference = base;
  return 0;
}

// A null component has no resources, and with duplicates the first match wins. The result points
// into the component's own table, so callers copy from it.
const VorelResource* FindComponentResource(const VorelComponent* c, uint32_t type, int16_t id) {
  for (size_t i = 0; c != nullptr && i < c->resourceCount; ++i)
    if (c->resources[i].type == type && c->resources[i].id == id) return &c->resources[i];
  return nullptr;
}

namespace {
const VorelResource* FindResource(State& s, VorelInstance instance, uint32_t type, int16_t id) {
  return InstanceAlive(s, instance) ? FindComponentResource(instance->component, type, id) : nullptr;
}
}  // namespace

int16_t GetComponentResource(VorelInstance instance, uint32_t type, int16_t id, VorelHandle* handle) {
  State& s = TheState();
  Guard guard(s.lock);
  if (handle == nullptr) return VOREL_HOST_BAD_ARGUMENT;
  *handle = nullptr;
  if (Fails(VOREL_OP_GET_RESOURCE)) return VOREL_HOST_OUT_OF_MEMORY;
  const VorelResource* r = FindResource(s, instance, type, id);
  if (r == nullptr) return VOREL_HOST_RESOURCE_NOT_FOUND;
  // The caller gets a copy, so changing it leaves the component's resource as it was.
  VorelHandle copy = NewHandleClear(r->size);
  if (copy == nullptr) return VOREL_HOST_OUT_OF_MEMORY;
  if (r->size != 0) std::memcpy(*copy, r->bytes, r->size);
  *handle = copy;
  return 0;
}

// The list is a two-byte count, high byte first, then strings that each follow their length byte.
// For the second string of 00 02 01 41 02 42 43, at goes from 2 to 4 and the three bytes 02 42 43
// are copied. The text buffer may need 256 bytes, and holds an empty string on failure.
int16_t GetComponentIndString(VorelInstance instance, unsigned char* text, int16_t listId, int16_t index) {
  State& s = TheState();
  Guard guard(s.lock);
  if (text == nullptr) return VOREL_HOST_BAD_ARGUMENT;
  text[0] = 0;
  if (Fails(VOREL_OP_GET_STRING)) return VOREL_HOST_OUT_OF_MEMORY;
  const VorelResource* r = FindResource(s, instance, VOREL_FOURCC('S', 'T', 'R', '#'), listId);
  if (r == nullptr || r->size < 2) return VOREL_HOST_RESOURCE_NOT_FOUND;
  const auto* bytes = static_cast<const unsigned char*>(r->bytes);
  const int count = bytes[0] << 8 | bytes[1];
  if (index < 1 || index > count) return VOREL_HOST_RESOURCE_NOT_FOUND;
  size_t at = 2;
  for (int i = 1; i < index; ++i) {
    // The count may promise more strings than the bytes hold, so each length byte is checked
    // before it is read.
    if (at >= r->size) return VOREL_HOST_RESOURCE_NOT_FOUND;
    at += 1 + bytes[at];
  }
  if (at >= r->size || at + 1 + bytes[at] > r->size) return VOREL_HOST_RESOURCE_NOT_FOUND;
  std::memcpy(text, bytes + at, 1 + bytes[at]);
  return 0;
}

}  // namespace vorel::platform

using namespace vorel::platform;

extern "C" {

VOREL_HOST_API int32_t VorelHostOpen(const VorelComponent* component, VorelInstance* instance) {
  return Open(component, instance);
}

VOREL_HOST_API int32_t VorelHostCall(VorelInstance instance, int16_t selector, size_t count,
                                     const uintptr_t* params) {
  // Too many parameters are refused here, where Block would cut them off silently.
  if (count > VOREL_MAX_PARAMETERS || (count != 0 && params == nullptr)) return VOREL_HOST_BAD_ARGUMENT;
  return Request(instance, selector, count, params);
}

VOREL_HOST_API int32_t VorelHostClose(VorelInstance instance) { return Close(instance); }

VOREL_HOST_API void VorelHostSetBaseAvailable(int available) {
  State& s = TheState();
  Guard guard(s.lock);
  s.baseAvailable = available != 0;
}

VOREL_HOST_API void VorelHostSetBaseCanDo(int16_t selector, int32_t answer) {
  State& s = TheState();
  Guard guard(s.lock);
  // Replaces an earlier answer for the selector.
  s.baseCanDo[selector] = answer;
}

VOREL_HOST_API void VorelHostSetBaseAnswer(int32_t answer) {
  State& s = TheState();
  Guard guard(s.lock);
  s.baseAnswer = answer;
}

VOREL_HOST_API size_t VorelHostBaseLog(size_t index, VorelBaseRequest* request) {
  State& s = TheState();
  Guard guard(s.lock);
  return CopyLogged(s.baseLog, index, request);
}

}  // extern "C"

extern "C" VOREL_HOST_API int32_t VorelHostBaseDrawProcedure(VorelInstance base, VorelDrawBandProc* proc,
                                                             void** storage) {
  using namespace vorel::platform;
  State& s = TheState();
  Guard guard(s.lock);
  if (!IsBase(s, base)) return VOREL_HOST_BAD_ARGUMENT;
  // Either output may be null when not wanted. The procedure is null until
  // ImageCodecGetBaseMPWorkFunction has set one.
  if (proc != nullptr) *proc = base->drawProc;
  if (storage != nullptr) *storage = base->drawStorage;
  return 0;
}
