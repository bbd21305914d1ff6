// Where each kind of component lies in the host's list (VorelComponentAt):
// the decompressors first, then the compressors, then the transcoders, each
// kind in the order of its entry points (components/kinds.h), so that the
// tests count and place them from the kinds' tables rather than by number.
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "components/components.h"
#include "components/kinds.h"

namespace vorel::test {

inline constexpr size_t kDecompressorCount = std::extent_v<decltype(components::kDecompressorTables)>;
inline constexpr size_t kCompressorCount = std::extent_v<decltype(components::kCompressorTables)>;
inline constexpr size_t kTranscoderCount = std::extent_v<decltype(components::kTranscoderTables)>;
inline constexpr size_t kFirstCompressor = kDecompressorCount;
inline constexpr size_t kFirstTranscoder = kFirstCompressor + kCompressorCount;
static_assert(kFirstTranscoder + kTranscoderCount == VOREL_COMPONENT_COUNT, "the kinds make up the host's list");

// The kind of component i of the list, in the list's order of kinds.
enum class ComponentKind { kDecompressor, kCompressor, kTranscoder };
constexpr ComponentKind KindAt(size_t i) {
  return i < kFirstCompressor   ? ComponentKind::kDecompressor
         : i < kFirstTranscoder ? ComponentKind::kCompressor
                                : ComponentKind::kTranscoder;
}

// The transcoders, in the list's order.
inline std::vector<const VorelComponent*> Transcoders() {
  std::vector<const VorelComponent*> transcoders;
  for (size_t t = 0; t < kTranscoderCount; ++t) transcoders.push_back(VorelComponentAt(kFirstTranscoder + t));
  return transcoders;
}

}  // namespace vorel::test
