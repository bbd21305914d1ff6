// Reads and writes of the image-description extensions, and the five
// exported functions over "Drov", "colr" and "fiel".
#include "components/extensions.h"

#include <cstring>

#include "platform/platform.h"

namespace vorel::components {

// Each byte is widened before its shift, so a top byte of 0x80 or more cannot run into the sign
// bit of an int. Bytes 00 01 00 00 give 65536.
uint32_t LoadBigEndian32(const uint8_t* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

void StoreBigEndian32(uint8_t* bytes, uint32_t value) {
  // The shifts run 24, 16, 8, 0, the inverse of LoadBigEndian32.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Reuses the handle of the first extension of this type when there is one, otherwise a zeroed new
// one, and overwrites its first layout.size bytes. The bytes argument must hold at least that
// many.
int16_t ReplaceExtension(VorelHandle description, const ExtensionLayout& layout, const uint8_t* bytes) {
  VorelHandle handle = nullptr;
  if (platform::GetImageDescriptionExtension(description, &handle, layout.type, 1) == 0 && handle != nullptr) {
    platform::RemoveImageDescriptionExtension(description, layout.type, 1);
    // Only a short record is resized; a longer one keeps its length and the bytes past
    // layout.size.
    if (platform::GetHandleSize(handle) < layout.size) platform::SetHandleSize(handle, layout.size);
    // The size is read again because the resize above reports nothing here; without this the copy
    // could run past the block.
    if (*handle == nullptr || platform::GetHandleSize(handle) < layout.size) {
      platform::DisposeHandle(handle);
      return 0;
    }
  } else {
    platform::DisposeHandle(handle);
    handle = platform::NewHandleClear(layout.size);
    if (handle == nullptr) return 0;
  }
  std::memcpy(*handle, bytes, layout.size);
  const int16_t result = platform::AddImageDescriptionExtension(description, handle, layout.type);
  // The handle still belongs to this function after the add, so it is released whether or not the
  // add succeeded.
  platform::DisposeHandle(handle);
  return result;
}

// On success the caller owns the returned handle and must dispose of it; on failure the output
// stays null and whatever was fetched has been released.
int16_t ReadExtension(VorelHandle description, const ExtensionLayout& layout, VorelHandle* handle) {
  *handle = nullptr;
  VorelHandle found = nullptr;
  const int16_t result = platform::GetImageDescriptionExtension(description, &found, layout.type, 1);
  if (result != 0) {
    platform::DisposeHandle(found);
    return result;
  }
  // A record shorter than its layout is reported as if it were absent, so callers can read
  // layout.size bytes without a check of their own.
  if (*found == nullptr || platform::GetHandleSize(found) < layout.size) {
    platform::DisposeHandle(found);
    return VOREL_HOST_NO_EXTENSION;
  }
  *handle = found;
  return 0;
}

// Copies the record out and releases the handle, leaving the caller nothing to free. The buffer is
// written only when the result is 0.
int16_t ReadExtensionBytes(VorelHandle description, const ExtensionLayout& layout, uint8_t* bytes) {
  VorelHandle handle = nullptr;
  const int16_t result = ReadExtension(description, layout, &handle);
  if (result != 0) return result;
  std::memcpy(bytes, *handle, layout.size);
  platform::DisposeHandle(handle);
  return 0;
}

// Must succeed before Write, which uses the handle and the had flag set here. A missing record
// becomes a zeroed new one with had false; other errors are passed on.
int32_t CodingFormatWrite::Fetch(VorelHandle description) {
  int32_t result = sqU(description, &handle);
  had = result == 0;
  if (result == VOREL_HOST_NO_EXTENSION) {
    handle = platform::NewHandleClear(extension::kCodingFormat.size);
    result = handle != nullptr ? 0 : platform::MemError();
  }
  return result;
}

int32_t CodingFormatWrite::Write(VorelHandle description, uint32_t coding) {
  // Stored lowest byte first, unlike the big-endian helpers: 0x01020304 becomes 04 03 02 01.
  for (size_t i = 0; i < 4; ++i) reinterpret_cast<uint8_t*>(*handle)[i] = static_cast<uint8_t>(coding >> (8 * i));
  // Removal comes before the add, and only if Fetch found a record to replace.
  if (had) platform::RemoveImageDescriptionExtension(description, extension::kCodingFormat.type, 1);
  const int32_t result = sqv(description, handle);
  platform::DisposeHandle(handle);
  // Write consumes the handle, so another Write needs a new Fetch.
  handle = nullptr;
  return result;
}

// Leaves the output untouched when the record is missing or short.
bool ReadGamma(VorelHandle description, int32_t* gamma) {
  uint8_t bytes[extension::kGamma.size];
  if (ReadExtensionBytes(description, extension::kGamma, bytes) != 0) return false;
  *gamma = static_cast<int32_t>(LoadBigEndian32(bytes));
  return true;
}

namespace {

// The handle itself is tested first, since the second test dereferences it.
bool NullDescription(VorelHandle description) { return description == nullptr || *description == nullptr; }

constexpr uint32_t kNclc = VOREL_FOURCC('n', 'c', 'l', 'c');

struct ColourCodes {
  uint16_t primaries, transfer, matrix;
};

// The codes written for a video standard (compared as unsigned).
constexpr ColourCodes CodesOf(int32_t videoStandard) {
  // Zero, negative values and values above 4 all take the default. Standards 0 to 3 read back as
  // themselves through GetImageDescriptionVideoStandard: 3 writes primaries 5 and matrix 6, which
  // that function maps to 3 again.
  switch (static_cast<uint32_t>(videoStandard)) {
    case 1:
      return {1, 1, 1};
    case 2:
      return {6, 7, 7};
    case 3:
      return {5, 1, 6};
    case 4:
      return {2, 2, 2};
    default:
      return {6, 1, 6};
  }
}

void StoreBigEndian16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value >> 8);
  bytes[1] = static_cast<uint8_t>(value);
}

}  // namespace

}  // namespace vorel::components

using namespace vorel::components;
namespace p = vorel::platform;

extern "C" {

// Ownership of the handle passes to the caller on success, as with ReadExtension.
VOREL_HOST_API int32_t sqU(VorelHandle description, VorelHandle* data) {
  if (data == nullptr) return VOREL_HOST_BAD_ARGUMENT;
  return ReadExtension(description, extension::kCodingFormat, data);
}

// The caller keeps the handle; CodingFormatWrite::Write disposes of it after this returns.
VOREL_HOST_API int32_t sqv(VorelHandle description, VorelHandle data) {
  return p::AddImageDescriptionExtension(description, data, extension::kCodingFormat.type);
}

// Answers 4 for a null description, a missing or short record, or an unknown tag.
VOREL_HOST_API int32_t GetImageDescriptionVideoStandard(VorelHandle description) {
  constexpr int32_t kNone = 4;
  if (NullDescription(description)) return kNone;
  uint8_t c[extension::kColour.size];
  if (ReadExtensionBytes(description, extension::kColour, c) != 0) return kNone;
  uint16_t primaries, matrix;
  // The tag reveals the byte order of the record, so the codes after it are read in the same
  // order.
  if (LoadBigEndian32(c) == kNclc) {
    primaries = static_cast<uint16_t>(c[4] << 8 | c[5]);
    matrix = static_cast<uint16_t>(c[8] << 8 | c[9]);
  } else if ((uint32_t{c[3]} << 24 | uint32_t{c[2]} << 16 | uint32_t{c[1]} << 8 | c[0]) == kNclc) {
    // In a record starting with the bytes "clcn", primaries stored as 06 00 read as 6.
    primaries = static_cast<uint16_t>(c[5] << 8 | c[4]);
    matrix = static_cast<uint16_t>(c[9] << 8 | c[8]);
  } else {
    return kNone;
  }
  // The matrix decides first; primaries matter only for other matrix codes, so primaries 6 with
  // matrix 6 gives 0. The transfer code is not consulted.
  if (matrix == 1) return 1;
  if (matrix == 7) return 2;
  return primaries == 6 ? 0 : 3;
}

VOREL_HOST_API int32_t SetImageDescriptionVideoStandard(VorelHandle description, int32_t videoStandard) {
  if (NullDescription(description)) return 0;
  constexpr size_t kSize = extension::kColour.size;
  // The first "colr" as it is (a shorter one enlarged), or a new record.
  VorelHandle colour = nullptr;
  if (p::GetImageDescriptionExtension(description, &colour, extension::kColour.type, 1) == 0) {
    if (p::GetHandleSize(colour) < kSize) p::SetHandleSize(colour, kSize);
    if (p::GetHandleSize(colour) < kSize) {
      p::DisposeHandle(colour);
      return 0;
    }
  } else {
    colour = p::NewHandleClear(kSize);
    if (colour == nullptr) return 0;
  }
  // Taken only once the size is settled, because resizing a handle can move its block.
  auto* bytes = reinterpret_cast<uint8_t*>(*colour);
  // Written as single bytes, the tag has the same order on any host and matches the big-endian
  // codes below.
  bytes[0] = 'n';
  bytes[1] = 'c';
  bytes[2] = 'l';
  bytes[3] = 'c';
  const ColourCodes codes = CodesOf(videoStandard);
  StoreBigEndian16(bytes + 4, codes.primaries);
  StoreBigEndian16(bytes + 6, codes.transfer);
  StoreBigEndian16(bytes + 8, codes.matrix);
  p::AddImageDescriptionExtension(description, colour, extension::kColour.type);
  p::DisposeHandle(colour);
  return 0;
}

// Answers 0 when there is no usable record, 2 for interlaced and 1 otherwise.
VOREL_HOST_API int32_t GetImageDescriptionScan(VorelHandle description) {
  if (NullDescription(description)) return 0;
  uint8_t count = 0;
  // The extension's size must stay 1, since that many bytes are copied into the single count
  // variable.
  if (ReadExtensionBytes(description, extension::kField, &count) != 0) return 0;
  return Interlaced(count, FieldRule::kProgressiveWhenOne) ? 2 : 1;
}

}  // extern "C"
