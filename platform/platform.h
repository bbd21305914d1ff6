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
// Resizes the handle's bytes, keeping what fits; new bytes are zero. MemError
// tells the outcome: 0, -50 for no handle, -108 when it cannot grow
// (VOREL_OP_GROW_HANDLE; the handle is unchanged).
void SetHandleSize(VorelHandle handle, size_t size);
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

// The base decompressor's work function: records the draw procedure and
// storage in the base instance and hands back its work function and
// reference (the base itself); 0, or -50 when base is not a live base
// decompressor.
int32_t ImageCodecGetBaseMPWorkFunction(VorelInstance base, VorelWorkFunction* work, void** reference,
                                        VorelDrawBandProc draw, void* storage);

// Image-description extensions (platform/image_description.cpp). The
// description is a handle of a VorelImageDescription with its extensions
// after the fixed fields; a description that is null, has no master pointer
// or is shorter than the fixed fields gives -50.
// The index-th (1-based) extension of the type as a new handle holding a
// copy of its data: 0, VOREL_HOST_NO_EXTENSION (and *extension null), or
// -108 when the handle cannot be made.
int16_t GetImageDescriptionExtension(VorelHandle description, VorelHandle* extension, uint32_t type,
                                     int32_t index);
// Appends an extension with a copy of the handle's bytes (an extension of
// the same type already there stays): 0, -50, or -108 when the description
// cannot grow.
int16_t AddImageDescriptionExtension(VorelHandle description, VorelHandle extension, uint32_t type);
// Removes the index-th extension of the type: 0 or VOREL_HOST_NO_EXTENSION.
int16_t RemoveImageDescriptionExtension(VorelHandle description, uint32_t type, int32_t index);
// The number of extensions of the type.
int16_t CountImageDescriptionExtensionType(VorelHandle description, uint32_t type, int32_t* count);

// Ports and pixel maps (nothing reads through a base address), the pixel
// size of a format (a number up to 32 is its own size; a registered format
// its record's first bitsPerPixel; the built-in formats their own; else 0).
VorelPixMap* GetPortPixMap(VorelPort* port);
void* GetPixBaseAddr(const VorelPixMap* pixMap);
int32_t QTGetPixMapPtrGammaLevel(const VorelPixMap* pixMap);
int32_t QTGetPixMapPtrRowBytes(const VorelPixMap* pixMap);
int16_t QTGetPixelSize(uint32_t format);

// A pixel map's bounds: true, or false and an empty rectangle without a
// pixel map.
bool GetPixBounds(const VorelPixMap* pixMap, VorelRect* bounds);

// Strings in handles: a new handle holding a length-prefixed string (its
// length byte, then its characters; counted, VOREL_OP_NEW_HANDLE: null and
// MemError -108), and one handle's bytes appended to another's (MemError's
// code: 0, -50 without both handles, -108 when the destination cannot grow,
// VOREL_OP_GROW_HANDLE, the destination unchanged).
VorelHandle NewString(const unsigned char* text);
int16_t HandAndHand(VorelHandle source, VorelHandle destination);
// Replaces *handle by a new handle holding a copy of its bytes (counted,
// VOREL_OP_NEW_HANDLE); the original stays the caller's. MemError's code:
// 0, -50 without a handle, -108 (*handle unchanged).
int16_t HandToHand(VorelHandle* handle);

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
