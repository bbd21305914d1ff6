// Image descriptions and their extensions, ports and pixel maps.
//
// A description is one handle: the fixed fields, then every extension as a
// big-endian size (8 + data), a big-endian type and the data, so a copy of
// the handle copies its extensions. idSize is kept equal to the handle's
// size.
#include <cstddef>
#include <cstring>

#include "platform/state.h"

namespace vorel::platform {
namespace {

// Looks up, copies, appends, cuts out and counts the extensions held in a description handle,
// makes new descriptions, and reads fields of ports and pixel maps. The four extension calls take
// the state lock and check the handle before touching its bytes; get, remove and count then walk
// the extensions from the end of the fixed fields. Places are kept as offsets, not pointers, and
// the two calls that resize the handle finish by rewriting idSize. The port and pixel-map readers
// take no lock.
constexpr size_t kFixed = sizeof(VorelImageDescription);
static_assert(kFixed == 86 && offsetof(VorelImageDescription, dataSize) == 44);
constexpr size_t kAtomHeader = 8;

// Works byte by byte, so p needs no alignment; the unsigned view keeps bytes of 0x80 and above
// from sign-extending.
uint32_t LoadBig(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

void StoreBig(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (24 - 8 * i));
}

bool Usable(VorelHandle description) {
  return description != nullptr && *description != nullptr && GetHandleSize(description) >= kFixed;
}

// An extension's place in the handle: its header's offset and its data size.
struct Place {
  size_t at;
  size_t dataSize;
};

// The index-th extension of the type (1-based); at is 0 when there is none.
// Extensions whose size does not fit the handle end the walk.
Place Find(VorelHandle description, uint32_t type, int32_t index) {
  const char* bytes = *description;
  const size_t end = GetHandleSize(description);
  int32_t seen = 0;
  // A header is read only when 8 bytes remain. With 4 data bytes, an extension at 86 has size 12
  // and the next starts at 98.
  for (size_t at = kFixed; end - at >= kAtomHeader;) {
    const size_t size = LoadBig(bytes + at);
    // A size below 8 could stall the walk (0 would loop forever); one beyond the remaining bytes
    // would make end - at wrap around.
    if (size < kAtomHeader || size > end - at) break;
    // seen advances only on a type match, so an index below 1 finds nothing.
    if (LoadBig(bytes + at + 4) == type && ++seen == index) return Place{at, size - kAtomHeader};
    at += size;
  }
  return Place{0, 0};
}

void UpdateSize(VorelHandle description) {
  const auto size = static_cast<int32_t>(GetHandleSize(description));
  std::memcpy(*description + offsetof(VorelImageDescription, idSize), &size, sizeof size);
}

}  // namespace

int16_t GetImageDescriptionExtension(VorelHandle description, VorelHandle* extension, uint32_t type,
                                     int32_t index) {
  State& s = TheState();
  Guard guard(s.lock);
  // Cleared before the checks, so every failure leaves the caller with null.
  if (extension != nullptr) *extension = nullptr;
  if (!Usable(description) || extension == nullptr) return VOREL_HOST_BAD_ARGUMENT;
  const Place place = Find(description, type, index);
  if (place.at == 0) return VOREL_HOST_NO_EXTENSION;
  VorelHandle copy = NewHandleClear(place.dataSize);
  if (copy == nullptr) return VOREL_HOST_OUT_OF_MEMORY;
  std::memcpy(*copy, *description + place.at + kAtomHeader, place.dataSize);
  *extension = copy;
  return 0;
}

int16_t AddImageDescriptionExtension(VorelHandle description, VorelHandle extension, uint32_t type) {
  State& s = TheState();
  Guard guard(s.lock);
  if (!Usable(description) || extension == nullptr) return VOREL_HOST_BAD_ARGUMENT;
  const size_t dataSize = GetHandleSize(extension);
  const size_t at = GetHandleSize(description);
  // May move the bytes, so the writes below go through *description again. On failure nothing has
  // been written and idSize still holds.
  SetHandleSize(description, at + kAtomHeader + dataSize);
  if (MemError() != 0) return VOREL_HOST_OUT_OF_MEMORY;
  StoreBig(*description + at, static_cast<uint32_t>(kAtomHeader + dataSize));
  StoreBig(*description + at + 4, type);
  // An empty extension handle may have a null master pointer, so it is not read.
  if (dataSize != 0) std::memcpy(*description + at + kAtomHeader, *extension, dataSize);
  UpdateSize(description);
  return 0;
}

int16_t RemoveImageDescriptionExtension(VorelHandle description, uint32_t type, int32_t index) {
  State& s = TheState();
  Guard guard(s.lock);
  if (!Usable(description)) return VOREL_HOST_BAD_ARGUMENT;
  const Place place = Find(description, type, index);
  if (place.at == 0) return VOREL_HOST_NO_EXTENSION;
  const size_t size = GetHandleSize(description);
  const size_t gone = kAtomHeader + place.dataSize;
  // Closes the gap before shrinking, which would otherwise cut off the tail. In 110 bytes,
  // removing 12 at 86 moves the 12 from 98 down, leaving 98.
  std::memmove(*description + place.at, *description + place.at + gone, size - place.at - gone);
  SetHandleSize(description, size - gone);
  UpdateSize(description);
  return 0;
}

int16_t CountImageDescriptionExtensionType(VorelHandle description, uint32_t type, int32_t* count) {
  State& s = TheState();
  Guard guard(s.lock);
  if (!Usable(description) || count == nullptr) return VOREL_HOST_BAD_ARGUMENT;
  // Probes index 1, 2 and so on until one is missing, restarting the walk each time.
  int32_t n = 0;
  while (Find(description, type, n + 1).at != 0) ++n;
  *count = n;
  return 0;
}

VorelPixMap* GetPortPixMap(VorelPort* port) { return port == nullptr ? nullptr : port->pixMap; }
void* GetPixBaseAddr(const VorelPixMap* pixMap) { return pixMap == nullptr ? nullptr : pixMap->baseAddr; }
int32_t QTGetPixMapPtrGammaLevel(const VorelPixMap* pixMap) { return pixMap == nullptr ? 0 : pixMap->gamma; }
int32_t QTGetPixMapPtrRowBytes(const VorelPixMap* pixMap) { return pixMap == nullptr ? 0 : pixMap->rowBytes; }

// A null map gives an all-zero rectangle and false; bounds itself must not be null.
bool GetPixBounds(const VorelPixMap* pixMap, VorelRect* bounds) {
  *bounds = pixMap == nullptr ? VorelRect{} : pixMap->bounds;
  return pixMap != nullptr;
}

}  // namespace vorel::platform

extern "C" VOREL_HOST_API VorelHandle VorelHostNewImageDescription(uint32_t codecType, int16_t width,
                                                                   int16_t height) {
  using namespace vorel::platform;
  VorelHandle description = NewHandleClear(sizeof(VorelImageDescription));
  if (description == nullptr) return nullptr;
  VorelImageDescription fixed{};
  // With no extensions yet, idSize is 86, the handle's full size.
  fixed.idSize = static_cast<int32_t>(sizeof fixed);
  fixed.cType = codecType;
  fixed.width = width;
  fixed.height = height;
  fixed.depth = 24;
  std::memcpy(*description, &fixed, sizeof fixed);
  return description;
}
