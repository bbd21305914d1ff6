// Describing the codec's own pixel formats to the platform: sq3,
// RegisterPixelFormat, and the transcoders' own descriptions of their
// source formats.
#include <cstring>

#include "components/instance.h"

namespace vorel::components {
namespace {

using platform::CFDictionaryRef;

// Tells the platform how the codec's pixel formats are laid out, through two entry paths that
// share the same lookup and store helpers. sq3 walks a fixed table and hands each row to
// RegisterPixelFormat, while RegisterSourceFormats describes just the formats its caller lists,
// from a smaller table. Both leave a format the platform already knows untouched, so the first
// description stands. The QuickTime version decides how much is filled in: newer versions get more
// fields, and above the last threshold RegisterPixelFormat also registers a Core Video dictionary.
constexpr uint32_t kVersion60 = 0x05FFFFFF;  // above: 6.0 or later
constexpr uint32_t kVersion65 = 0x064FFFFF;  // above: 6.5 or later
constexpr uint32_t kVersion70 = 0x06FFFFFF;  // above: 7.0 or later

struct FormatRow {
  uint32_t format;
  bool alpha;
  int16_t bitsPerPixel, components, bitsPerComponent;
  int32_t gamma;
  // Used only for the Core Video dictionary; the older description takes bitsPerPixel instead.
  int32_t blockWidth, blockHeight, bitsPerBlock;
};

// 16.16 fixed point: 0x23333 is 144179, and 144179 / 65536 is about 2.2.
constexpr int32_t kGamma22 = 0x23333;
// Bits per pixel and block size are separate facts: 'v210' counts 20 bits per pixel, yet its block
// stores 6 pixels in 128 bits, about 21.3 each with padding.
constexpr FormatRow kOwnFormats[] = {
    {VOREL_FOURCC('F', '1', '0', 'k'), false, 30, 3, 10, 0, 1, 1, 32},
    {VOREL_FOURCC('R', '1', '0', 'k'), false, 30, 3, 10, 0, 1, 1, 32},
    {VOREL_FOURCC('S', '1', '0', 'k'), false, 30, 3, 10, 0, 1, 1, 32},
    {VOREL_FOURCC('F', '2', '1', '0'), false, 30, 3, 10, 0, 1, 1, 32},
    {VOREL_FOURCC('r', '2', '1', '0'), false, 30, 3, 10, 0, 1, 1, 32},
    {VOREL_FOURCC('S', '2', '1', '0'), false, 30, 3, 10, 0, 1, 1, 32},
    {VOREL_FOURCC('V', 'R', 'G', 'B'), true, 32, 4, 8, 0, 1, 1, 32},
    {VOREL_FOURCC('V', '4', '1', '6'), true, 64, 4, 16, kGamma22, 1, 1, 64},
    {VOREL_FOURCC('v', '4', '1', '0'), false, 30, 3, 10, kGamma22, 1, 1, 32},
    {VOREL_FOURCC('V', 'U', 'Y', 'A'), true, 32, 4, 8, kGamma22, 1, 1, 32},
    {VOREL_FOURCC('v', '2', '1', '0'), false, 20, 3, 10, kGamma22, 6, 1, 128},
    {VOREL_FOURCC('v', '2', '1', '6'), false, 32, 3, 16, kGamma22, 2, 1, 64},
    {VOREL_FOURCC('Y', '2', '1', '6'), false, 32, 3, 16, kGamma22, 2, 1, 64},
    {VOREL_FOURCC('2', 'V', 'u', 'y'), false, 16, 3, 8, kGamma22, 2, 1, 32},
};

// Whether the platform knows the format already.
bool Known(uint32_t format) {
  // The structure's size goes in before the call; the contents returned are dropped, as only the
  // zero result matters.
  VorelPixelFormatInfo info{};
  info.size = sizeof(info);
  return platform::ICMGetPixelFormatInfo(format, reinterpret_cast<uint8_t*>(&info)) == 0;
}

int16_t SetInfo(uint32_t format, const VorelPixelFormatInfo& info) {
  return platform::ICMSetPixelFormatInfo(format, reinterpret_cast<const uint8_t*>(&info));
}

// Returns 0 once the value is set. The number created here is released here, so the caller has
// only the dictionary to release.
int32_t SetDictionaryNumber(CFDictionaryRef dictionary, platform::CFStringRef key, int32_t value) {
  platform::CFNumberRef number = platform::CFNumberCreate(platform::kCFNumberSInt32Type, &value);
  if (number == nullptr) return VOREL_COMPONENT_DICTIONARY_FAILED;
  platform::CFDictionarySetValue(dictionary, key, number);
  platform::CFRelease(number);
  return 0;
}

// The source formats' own descriptions (the transcoders').
struct SourceRow {
  uint32_t format;
  int16_t bitsPerPixel, horizontalSubsampling, bitsPerComponent;
};
// No component count is kept, as all four rows share the 3 set below. 'v410' has 32 bits per pixel
// here but 30 in kOwnFormats, so the path that registers it first decides which figure the
// platform holds.
constexpr SourceRow kSourceFormats[] = {
    {VOREL_FOURCC('v', '4', '1', '0'), 32, 1, 10},
    {VOREL_FOURCC('v', '2', '1', '0'), 20, 0, 10},
    {VOREL_FOURCC('v', '2', '1', '6'), 32, 0, 16},
    {VOREL_FOURCC('Y', '2', '1', '6'), 32, 0, 16},
};

}  // namespace

// Returns the outcome of the last listed format found in the table: a known one gives 0, a new one
// its SetInfo result. Formats outside the table are skipped and leave the result alone.
int32_t RegisterSourceFormats(const uint32_t* formats, size_t count) {
  if (count == 0) return 0;
  int32_t value = 0;
  platform::Gestalt(kQuickTimeVersionSelector, &value);  // 0 assumed when it cannot be read
  const auto version = static_cast<uint32_t>(value);
  int32_t result = 0;
  for (size_t i = 0; i < count; ++i) {
    const SourceRow* row = nullptr;
    for (const SourceRow& r : kSourceFormats)
      if (r.format == formats[i]) row = &r;
    if (row == nullptr) continue;
    if (Known(row->format)) {
      result = 0;
      continue;
    }
    VorelPixelFormatInfo info{};
    info.size = sizeof(info);
    info.bitsPerPixel[0] = row->bitsPerPixel;
    info.defaultGammaLevel = kGamma22;
    // Fields beyond the version's reach stay zero from the initialiser.
    if (version > kVersion60) {
      info.horizontalSubsampling[0] = row->horizontalSubsampling;
      info.verticalSubsampling[0] = 1;
    }
    if (version > kVersion65) {
      info.componentCount = 3;
      info.bitsPerComponent = row->bitsPerComponent;
    }
    result = SetInfo(row->format, info);
  }
  return result;
}

}  // namespace vorel::components

using namespace vorel::components;

extern "C" {

VOREL_HOST_API int32_t RegisterPixelFormat(uint32_t format, int32_t hasAlpha, int32_t bitsPerPixel,
                                           int32_t components, int32_t bitsPerComponent, int32_t defaultGamma,
                                           int32_t blockWidth, int32_t blockHeight, int32_t bitsPerBlock,
                                           uint32_t frameworkVersion) {
  namespace p = vorel::platform;
  if (Known(format)) return 0;
  VorelPixelFormatInfo info{};
  info.size = sizeof(info);
  info.formatFlags = hasAlpha != 0 ? 0x80u : 0u;
  info.bitsPerPixel[0] = static_cast<int16_t>(bitsPerPixel);
  info.defaultGammaLevel = defaultGamma;
  if (frameworkVersion > kVersion60) {
    info.horizontalSubsampling[0] = 1;
    info.verticalSubsampling[0] = 1;
  }
  if (frameworkVersion > kVersion65) {
    info.componentCount = static_cast<int16_t>(components);
    info.bitsPerComponent = static_cast<int16_t>(bitsPerComponent);
  }
  const int16_t set = SetInfo(format, info);
  // Up to this threshold the older description is all there is, and its result is returned; above
  // it the result comes from the dictionary steps.
  if (frameworkVersion <= kVersion70) return set;
  p::CFDictionaryRef dictionary = p::CFDictionaryCreateMutable();
  if (dictionary == nullptr) return VOREL_COMPONENT_DICTIONARY_FAILED;
  // The first failing step skips the later ones and the registration, but the release below still
  // runs.
  int32_t result = SetDictionaryNumber(dictionary, p::kCVPixelFormatConstant, static_cast<int32_t>(format));
  if (result == 0) result = SetDictionaryNumber(dictionary, p::kCVPixelFormatBlockWidth, blockWidth);
  if (result == 0) result = SetDictionaryNumber(dictionary, p::kCVPixelFormatBlockHeight, blockHeight);
  if (result == 0) result = SetDictionaryNumber(dictionary, p::kCVPixelFormatBitsPerBlock, bitsPerBlock);
  if (result == 0) p::CVPixelFormatDescriptionRegisterDescriptionWithPixelFormatType(dictionary, format);
  p::CFRelease(dictionary);
  return result;
}

// Row results are not collected, so a row that fails does not stop those after it. If the version
// cannot be read, value stays 0 and only the basic fields are set.
VOREL_HOST_API void sq3(void) {
  int32_t value = 0;
  vorel::platform::Gestalt(kQuickTimeVersionSelector, &value);  // every caller has just read it
  for (const FormatRow& row : kOwnFormats)
    RegisterPixelFormat(row.format, row.alpha, row.bitsPerPixel, row.components, row.bitsPerComponent, row.gamma,
                        row.blockWidth, row.blockHeight, row.bitsPerBlock, static_cast<uint32_t>(value));
}

}  // extern "C"
