// The image layer's pixel-format registry, dictionaries and numbers, and the
// video layer's registry of format descriptions.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/state.h"

namespace vorel::platform {
namespace {

// Formats the image layer knows without registration.
// The built-in formats with their bits per pixel.
constexpr struct {
  uint32_t format;
  int16_t bits;
} kBuiltIn[] = {
    {VOREL_FOURCC('2', 'v', 'u', 'y'), 16},  {VOREL_FOURCC('y', 'u', 'v', 's'), 16},
    {VOREL_FOURCC('y', 'u', 'v', 'u'), 16},  {VOREL_FOURCC('A', 'R', 'G', 'B'), 32},
    {VOREL_FOURCC('B', 'G', 'R', 'A'), 32},  {VOREL_FOURCC('R', 'G', 'B', 'A'), 32},
    {VOREL_FOURCC('A', 'B', 'G', 'R'), 32},  {VOREL_FOURCC('r', '4', '0', '8'), 32},
    {VOREL_FOURCC('v', '4', '0', '8'), 32},  {VOREL_FOURCC('b', '6', '4', 'a'), 64},
    {VOREL_FOURCC('b', '4', '8', 'r'), 48},  {VOREL_FOURCC('r', '4', 'f', 'l'), 128},
};

// The record is a plain byte buffer with no promised alignment, so its size is copied out instead
// of read through a cast pointer. Both callers test info for null first.
uint32_t LoadSize(const uint8_t* info) {
  uint32_t size;
  std::memcpy(&size, info, 4);
  return size;
}

// Takes no lock itself; the callers hold it. Entering the object in s.objects is what lets Alive
// and CFRelease accept it later. A failed allocation comes back as null and leaves the set as it
// was.
CFObject* NewObject(bool dictionary, int32_t number) {
  State& s = TheState();
  auto* object = new (std::nothrow) CFObject{dictionary, number, {}};
  if (object != nullptr) s.objects.insert(object);
  return object;
}

// Looks the pointer up by its value without reading through it, so a pointer that was already
// released can be tested too.
bool Alive(State& s, CFObject* object) { return object != nullptr && s.objects.count(object) != 0; }

}  // namespace

bool IsBuiltInPixelFormat(uint32_t format) {
  return std::any_of(std::begin(kBuiltIn), std::end(kBuiltIn), [format](const auto& b) { return b.format == format; });
}

int16_t QTGetPixelSize(uint32_t format) {
  // A small number is its own depth: 24 gives 24, and 0 gives 0. Four-character codes lie far
  // above 32, so the two ranges do not meet.
  if (format <= 32) return static_cast<int16_t>(format);
  // The constant table comes first and needs no lock. A record registered for one of these formats
  // therefore does not change the answer: 'b64a' stays 64.
  for (const auto& b : kBuiltIn)
    if (b.format == format) return b.bits;
  State& s = TheState();
  Guard guard(s.lock);
  auto it = s.pixelFormats.find(format);
  if (it == s.pixelFormats.end()) return 0;
  int16_t bits;  // the record's first bitsPerPixel, after its size and flags
  std::memcpy(&bits, it->second.data() + 8, sizeof bits);
  return bits;
}

int16_t ICMGetPixelFormatInfo(uint32_t format, uint8_t* info) {
  State& s = TheState();
  Guard guard(s.lock);
  // The null test must come before LoadSize, which reads four bytes. The size is the caller's
  // statement that the buffer holds the 100 bytes copied below.
  if (info == nullptr || LoadSize(info) != kPixelFormatInfoSize) return VOREL_HOST_BAD_ARGUMENT;
  // A built-in format is reported as known with info left as the caller passed it.
  if (IsBuiltInPixelFormat(format)) return 0;
  auto it = s.pixelFormats.find(format);
  if (it == s.pixelFormats.end()) return VOREL_HOST_NOT_REGISTERED;
  std::memcpy(info, it->second.data(), kPixelFormatInfoSize);
  return 0;
}

int16_t ICMSetPixelFormatInfo(uint32_t format, const uint8_t* info) {
  State& s = TheState();
  Guard guard(s.lock);
  if (info == nullptr || LoadSize(info) != kPixelFormatInfoSize) return VOREL_HOST_BAD_ARGUMENT;
  // Tested after the arguments, so a bad call does not use up a planned failure, and before
  // operator[] below, so a failed call adds no empty record.
  if (Fails(VOREL_OP_SET_PIXEL_FORMAT)) return VOREL_HOST_NOT_REGISTERED;
  std::memcpy(s.pixelFormats[format].data(), info, kPixelFormatInfoSize);
  return 0;
}

CFDictionaryRef CFDictionaryCreateMutable() {
  State& s = TheState();
  Guard guard(s.lock);
  if (Fails(VOREL_OP_NEW_DICTIONARY)) return nullptr;
  return NewObject(true, 0);
}

CFNumberRef CFNumberCreate(int type, const int32_t* value) {
  State& s = TheState();
  Guard guard(s.lock);
  if (type != kCFNumberSInt32Type || value == nullptr) return nullptr;
  if (Fails(VOREL_OP_NEW_NUMBER)) return nullptr;
  return NewObject(false, *value);
}

void CFDictionarySetValue(CFDictionaryRef dictionary, CFStringRef key, CFNumberRef number) {
  State& s = TheState();
  Guard guard(s.lock);
  // Alive must come before the isDictionary reads, which would otherwise touch a released object.
  // A wrong or swapped argument is ignored silently.
  if (!Alive(s, dictionary) || !dictionary->isDictionary || !Alive(s, number) || number->isDictionary) return;
  dictionary->values[key] = number->number;  // the value is copied: the number stays the caller's
}

void CFRelease(CFObject* object) {
  State& s = TheState();
  Guard guard(s.lock);
  // There is no reference count: the first release ends the object. Null or an already released
  // pointer erases nothing, so nothing is deleted.
  if (s.objects.erase(object) != 0) delete object;
}

int32_t CVPixelFormatDescriptionRegisterDescriptionWithPixelFormatType(CFDictionaryRef dictionary, uint32_t format) {
  State& s = TheState();
  Guard guard(s.lock);
  if (!Alive(s, dictionary) || !dictionary->isDictionary) return VOREL_HOST_BAD_ARGUMENT;
  // The whole map is copied, so the dictionary may be changed or released afterwards. Registering
  // the format again replaces the old description; keys are not merged.
  s.videoDescriptions[format] = dictionary->values;
  return 0;
}

VideoDescription CoreVideoDescription(uint32_t format) {
  State& s = TheState();
  Guard guard(s.lock);
  VideoDescription d{false, -1, -1, -1, -1};
  auto it = s.videoDescriptions.find(format);
  if (it == s.videoDescriptions.end()) return d;
  d.registered = true;
  // Uses find, since operator[] would add the missing key to the stored description. With just
  // block width 2 stored, blockWidth is 2 and the other three are -1.
  auto value = [&](CFStringRef key) {
    auto v = it->second.find(key);
    return v == it->second.end() ? -1 : v->second;
  };
  d.constant = value(kCVPixelFormatConstant);
  d.blockWidth = value(kCVPixelFormatBlockWidth);
  d.blockHeight = value(kCVPixelFormatBlockHeight);
  d.bitsPerBlock = value(kCVPixelFormatBitsPerBlock);
  return d;
}

}  // namespace vorel::platform
