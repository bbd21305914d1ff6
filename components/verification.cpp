// The comparison of a verified frame with the reference the encoder makes
// of the source in the other scan.
#include "components/verification.h"

#include <climits>
#include <cstddef>
#include <cstring>

#include "core/pixel_formats.h"
#include "platform/platform.h"

namespace vorel::components {
namespace {

// A block of the component's heap for the length of a call (null when it
// cannot be had).
struct Scratch {
  explicit Scratch(uint64_t bytes)
      : block(bytes <= INT32_MAX ? platform::Malloc(static_cast<size_t>(bytes)) : nullptr) {}
  ~Scratch() { platform::Free(block); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  void* block;
};

}  // namespace

int32_t CompareWithReference(const ReferenceCall& r) {
  const uint32_t flags = r.codingFlags ^ VOREL_CODING_INTERLACED;
  const uint64_t imageBytes = static_cast<uint64_t>(r.decodedRowBytes) * static_cast<uint64_t>(r.height);
  Scratch coded(r.codedBytes), image(imageBytes);
  if (coded.block == nullptr || image.block == nullptr) return VOREL_HOST_OUT_OF_MEMORY;
  int32_t wordPos = 0;
  uint32_t bitPos = 0;
  if (r.encoder.Encode(r.format, flags, r.width, r.height, r.rowBytes, r.source, r.matrix, &wordPos, &bitPos,
                       coded.block) != 0)
    return VOREL_COMPONENT_CODEC_ERROR;
  std::memset(image.block, 0, static_cast<size_t>(imageBytes));
  wordPos = 0;
  bitPos = 0;
  if (r.decoder.Redecode(r.layout, flags, r.width, r.height, r.decodedRowBytes, image.block, r.matrix, &wordPos,
                         &bitPos, coded.block, r.decodeFlags, r.rowBuffer) != 0)
    return VOREL_COMPONENT_CODEC_ERROR;
  const auto row = static_cast<size_t>(StoredRowBytes(r.layout, r.width));
  for (int32_t y = 0; y < r.height; ++y) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(r.decodedRowBytes);
    if (std::memcmp(static_cast<const char*>(r.decoded) + at, static_cast<const char*>(image.block) + at, row) != 0)
      return VOREL_COMPONENT_VERIFY_FAILED;
  }
  return 0;
}

}  // namespace vorel::components
