// Where each kind of component lies in the host's list (VorelComponentAt):
// the decompressors first, then the compressors, then the transcoders, each
// kind in the order of its entry points (components/kinds.h), so that the
// tests count and place them from the kinds' lists rather than by number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// Compressor i and transcoder t of the list, each counted within its kind
// (the compressors: the generic one, "Tul7", "Tul1", "Tul5", "Tul2", "Tul6",
// "Tul3", "Tul4"; the transcoders: "Tul5", "Tul2", "Tul6", "Tul3", "Tul4").
inline const VorelComponent* CompressorAt(size_t i) { return VorelComponentAt(kFirstCompressor + i); }
inline const VorelComponent* TranscoderAt(size_t t) { return VorelComponentAt(kFirstTranscoder + t); }

// The decompressor of a codec type (the generic one for 0).
inline const VorelComponent* DecompressorOf(uint32_t codecType) {
  for (size_t i = 0; i < kDecompressorCount; ++i)
    if (VorelComponentAt(i)->subtype == codecType) return VorelComponentAt(i);
  return nullptr;
}

// The components of one kind, in the list's order: the keys of the tables
// that hold a row per decompressor, compressor or transcoder.
inline std::vector<const VorelComponent*> ComponentsFrom(size_t first, size_t count) {
  std::vector<const VorelComponent*> list;
  for (size_t i = first; i < first + count; ++i) list.push_back(VorelComponentAt(i));
  return list;
}
inline std::vector<const VorelComponent*> Decompressors() { return ComponentsFrom(0, kDecompressorCount); }
inline std::vector<const VorelComponent*> Compressors() { return ComponentsFrom(kFirstCompressor, kCompressorCount); }
inline std::vector<const VorelComponent*> Transcoders() { return ComponentsFrom(kFirstTranscoder, kTranscoderCount); }
// A component's name, as the tables' failures name it.
inline std::string ComponentName(const VorelComponent* c) { return c->name; }

}  // namespace vorel::test
