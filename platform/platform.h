// The stand-in host platform's services, as the component layer calls them.
// Every call takes the one process-wide lock (platform/state.h); results are
// platform codes (platform/host_control.h). Any call that can fail has a
// VorelHostOperation and fails on its nth use when the control interface
// says so.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host_control.h"

namespace vorel::platform {

// Allocation hook for every component allocation (counted; VOREL_OP_ALLOCATE).
void* Calloc(size_t size);
void* Malloc(size_t size);
void Free(void* block);

// Handles (counted; VOREL_OP_NEW_HANDLE). A failed NewHandleClear gives null
// and MemError -108; MemError reports the last handle call of any thread.
VorelHandle NewHandleClear(size_t size);
VorelHandle NewEmptyHandle();  // a handle whose master pointer is null
void DisposeHandle(VorelHandle handle);
size_t GetHandleSize(VorelHandle handle);
int16_t MemError();

// Published values (VOREL_OP_READ_VALUE): 0 and the value, or
// VOREL_HOST_NO_VALUE with *value untouched.
int16_t Gestalt(uint32_t selector, int32_t* value);
void SetGestaltValue(uint32_t selector, int32_t value);

// The current process: serial number {0, 2}; the record's length must be 60
// and its name buffer (256 bytes) receives a length-prefixed name.
struct ProcessSerialNumber {
  uint32_t high;
  uint32_t low;
};
struct ProcessInfoRec {
  uint32_t infoLength;
  unsigned char* processName;
  uint32_t processType;
  uint32_t processSignature;  // creator code
  void* fileSpec;
};
int16_t GetProcessInformation(const ProcessSerialNumber* process, ProcessInfoRec* info);
int32_t GetCPUSpeed();

// Component instances (counted; VOREL_OP_OPEN_INSTANCE).
void SetComponentInstanceStorage(VorelInstance instance, void* storage);
int32_t OpenADefaultComponent(uint32_t type, uint32_t subtype, VorelInstance* instance);
int32_t CloseComponent(VorelInstance instance);
int32_t ComponentSetTarget(VorelInstance instance, VorelInstance target);
int32_t DelegateComponentCall(VorelParameters* params, VorelInstance instance);
int32_t CallComponentCanDo(VorelInstance instance, int16_t selector);

// The instance's component resources (VOREL_OP_GET_RESOURCE): a new handle
// with a copy of the bytes, disposed of by the caller, or
// VOREL_HOST_RESOURCE_NOT_FOUND. An indexed string (1-based) of a string
// list as a length-prefixed string into a 256-byte buffer
// (VOREL_OP_GET_STRING).
int16_t GetComponentResource(VorelInstance instance, uint32_t type, int16_t id, VorelHandle* handle);
int16_t GetComponentIndString(VorelInstance instance, unsigned char* text, int16_t listId, int16_t index);

// Pixel-format registry of the image layer: a 100-byte record per format.
inline constexpr size_t kPixelFormatInfoSize = 100;
// 0 and the registered record when the format is known (built-in or
// registered), else VOREL_HOST_NOT_REGISTERED; the record's first 4 bytes
// (its size) must be 100 on entry, else -50.
int16_t ICMGetPixelFormatInfo(uint32_t format, uint8_t* info);
// Registers the record (VOREL_OP_SET_PIXEL_FORMAT); a known format is
// replaced.
int16_t ICMSetPixelFormatInfo(uint32_t format, const uint8_t* info);

// Dictionaries and numbers (counted; VOREL_OP_NEW_DICTIONARY,
// VOREL_OP_NEW_NUMBER), released with CFRelease.
struct CFObject;
using CFDictionaryRef = CFObject*;
using CFNumberRef = CFObject*;
using CFStringRef = uint32_t;  // keys are constants of their own
inline constexpr CFStringRef kCVPixelFormatConstant = 1;
inline constexpr CFStringRef kCVPixelFormatBlockWidth = 2;
inline constexpr CFStringRef kCVPixelFormatBlockHeight = 3;
inline constexpr CFStringRef kCVPixelFormatBitsPerBlock = 4;
inline constexpr int kCFNumberSInt32Type = 3;
CFDictionaryRef CFDictionaryCreateMutable();
CFNumberRef CFNumberCreate(int type, const int32_t* value);  // only kCFNumberSInt32Type
void CFDictionarySetValue(CFDictionaryRef dictionary, CFStringRef key, CFNumberRef number);
void CFRelease(CFObject* object);
// Takes a copy of the dictionary's values as the format's description; 0.
int32_t CVPixelFormatDescriptionRegisterDescriptionWithPixelFormatType(CFDictionaryRef dictionary, uint32_t format);

// What the registries hold of a format, for tests.
struct VideoDescription {
  bool registered;
  int32_t constant, blockWidth, blockHeight, bitsPerBlock;  // -1 for a key not stored
};
VideoDescription CoreVideoDescription(uint32_t format);
// The formats the image layer knows without registration.
bool IsBuiltInPixelFormat(uint32_t format);

}  // namespace vorel::platform
