// Where each kind of component lies in the host's list (VorelComponentAt):
// the decompressors first, then the compressors, then the transcoders, each
// kind in the order of its entry points (components/kinds.h), so that the
// tests count and place them from the kinds' lists rather than by number.
#pragma once

#include <cstddef>
#include <vector>

#include "components/components.h"
#include "components/kinds.h"

namespace vorel::test {

using components::kCompressorCount;
using components::kDecompressorCount;
using components::kFirstCompressor;
using components::kFirstTranscoder;
using components::kTranscoderCount;
static_assert(kFirstTranscoder + kTranscoderCount == VOREL_COMPONENT_COUNT, "the kinds make up the host's list");

// The kind of component i of the list, in the list's order of kinds.
using ComponentKind = components::Kind;
using components::KindAt;

// The transcoders, in the list's order.
inline std::vector<const VorelComponent*> Transcoders() {
  std::vector<const VorelComponent*> transcoders;
  for (size_t t = 0; t < kTranscoderCount; ++t) transcoders.push_back(VorelComponentAt(kFirstTranscoder + t));
  return transcoders;
}

}  // namespace vorel::test
