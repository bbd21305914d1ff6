// The image-description extensions the components read and write: their
// types and stored sizes, and the reads every handler makes of them. An
// extension shorter than its layout reads as absent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "components/components.h"

namespace vorel::components {

struct ExtensionLayout {
  uint32_t type;
  size_t size;  // the bytes a reader takes
};

namespace extension {
// The coding format: its four bytes in stored order.
inline constexpr ExtensionLayout kCodingFormat{VOREL_FOURCC('D', 'r', 'o', 'v'), 4};
// The colour description: "nclc", then primaries, transfer function and
// matrix codes, each 16 bits, all big-endian (or all little-endian).
inline constexpr ExtensionLayout kColour{VOREL_FOURCC('c', 'o', 'l', 'r'), 10};
// Byte 0 the field count (byte 1, the field order, is read by nobody).
inline constexpr ExtensionLayout kField{VOREL_FOURCC('f', 'i', 'e', 'l'), 1};
// The source gamma, 16.16 fixed point, big-endian.
inline constexpr ExtensionLayout kGamma{VOREL_FOURCC('g', 'a', 'm', 'a'), 4};
// Significant bits per sample, one byte.
inline constexpr ExtensionLayout kSignificantBits{VOREL_FOURCC('s', 'g', 'b', 't'), 1};
// The coded source's pixel format, big-endian.
inline constexpr ExtensionLayout kSourceFormat{VOREL_FOURCC('c', 's', 'p', 'c'), 4};
// The source's range choice, byte 0.
inline constexpr ExtensionLayout kRange{VOREL_FOURCC('R', 'n', 'g', 'e'), 1};
}  // namespace extension

// The first extension of the layout's type as a new handle (the caller's):
// 0; VOREL_HOST_NO_EXTENSION with *handle null when there is none or it is
// shorter than the layout; or the platform's error, *handle null.
int16_t ReadExtension(VorelHandle description, const ExtensionLayout& layout, VorelHandle* handle);

// The same read, copying the layout's bytes out and disposing of the handle.
int16_t ReadExtensionBytes(VorelHandle description, const ExtensionLayout& layout, uint8_t* bytes);

// The source gamma of "gama"; false (and *gamma untouched) without one.
bool ReadGamma(VorelHandle description, int32_t* gamma);

uint32_t LoadBigEndian32(const uint8_t* bytes);
void StoreBigEndian32(uint8_t* bytes, uint32_t value);

// Replaces the first extension of the layout's type by the layout's bytes:
// the description's copy when it has one (the old extension removed), else
// a new zeroed handle; no handle skips the extension. The add's result.
int16_t ReplaceExtension(VorelHandle description, const ExtensionLayout& layout, const uint8_t* bytes);

// The coding-format extension rewritten in two steps: Fetch takes the
// description's copy of it (sqU) or, when there is none, a new cleared
// handle (MemError when it cannot be made; any other error of sqU as it
// is); Write stores the coding's four bytes in stored order, removes the
// description's old one, adds the new (sqv's result) and disposes of the
// handle. A successful Fetch is always followed by Write.
struct CodingFormatWrite {
  VorelHandle handle = nullptr;
  bool had = false;
  int32_t Fetch(VorelHandle description);
  int32_t Write(VorelHandle description, uint32_t coding);
};

// The two readings of a "fiel" field count in use.
enum class FieldRule : uint8_t {
  kProgressiveWhenOne,  // progressive exactly when the count is 1
  kInterlacedWhenTwo,   // interlaced exactly when the count is 2
};
constexpr bool Interlaced(uint8_t fieldCount, FieldRule rule) {
  return rule == FieldRule::kProgressiveWhenOne ? fieldCount != 1 : fieldCount == 2;
}

}  // namespace vorel::components
