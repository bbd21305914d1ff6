// The components as the host knows them, the tables by component, and the
// codec-information copy every GetCodecInfo makes.
#include <cstring>
#include <iterator>
#include <string_view>

#include "components/dispatch.h"
#include "components/instance.h"
#include "components/kinds.h"

namespace vorel::components {
namespace {

// These three types tell the host what a component does. The table below stores them, and
// ListIsTheKinds derives them again from each index, so a row placed in the wrong group stops the
// build.
constexpr uint32_t kDecompressorType = VOREL_FOURCC('i', 'm', 'd', 'c');
constexpr uint32_t kCompressorType = VOREL_FOURCC('i', 'm', 'c', 'o');
constexpr uint32_t kTranscoderType = VOREL_FOURCC('i', 'm', 't', 'c');

// Every component carries the same resource list, so a component's own codec information is picked
// out by the id passed to CopyCodecInfo. Being constexpr, it lets the static_assert read the
// finished table.
constexpr VorelComponent Component(const char* name, uint32_t type, uint32_t codecType, VorelEntryPoint entry) {
  return VorelComponent{name, type, codecType, entry, kResources, kResourceCount};
}

// A row's index is its identity: decompressors take 0 to 7, compressors 8 to 15, transcoders 16 to
// 20. The digit in a name is not the codec type's number (Qd0 serves kTul7, Qd2 kTul5), and the
// check below compares only names and types, so keep codec type and entry point matched by hand.
constexpr VorelComponent kComponents[VOREL_COMPONENT_COUNT] = {
    Component("Qd_", kDecompressorType, 0, &Qd_),
    Component("Qd0", kDecompressorType, codec_type::kTul7, &Qd0),
    Component("Qd1", kDecompressorType, codec_type::kTul1, &Qd1),
    Component("Qd2", kDecompressorType, codec_type::kTul5, &Qd2),
    Component("Qd3", kDecompressorType, codec_type::kTul2, &Qd3),
    Component("Qd4", kDecompressorType, codec_type::kTul6, &Qd4),
    Component("Qd5", kDecompressorType, codec_type::kTul3, &Qd5),
    Component("Qd6", kDecompressorType, codec_type::kTul4, &Qd6),
    Component("Qe_", kCompressorType, 0, &Qe_),
    Component("Qe0", kCompressorType, codec_type::kTul7, &Qe0),
    Component("Qe1", kCompressorType, codec_type::kTul1, &Qe1),
    Component("Qe2", kCompressorType, codec_type::kTul5, &Qe2),
    Component("Qe3", kCompressorType, codec_type::kTul2, &Qe3),
    Component("Qe4", kCompressorType, codec_type::kTul6, &Qe4),
    Component("Qe5", kCompressorType, codec_type::kTul3, &Qe5),
    Component("Qe6", kCompressorType, codec_type::kTul4, &Qe6),
    Component("Qt2", kTranscoderType, codec_type::kTul5, &Qt2),
    Component("Qt3", kTranscoderType, codec_type::kTul2, &Qt3),
    Component("Qt4", kTranscoderType, codec_type::kTul6, &Qt4),
    Component("Qt5", kTranscoderType, codec_type::kTul3, &Qt5),
    Component("Qt6", kTranscoderType, codec_type::kTul4, &Qt6),
};

// The host's list is the kinds' lists, in their order: each entry has the
// name and type of the component its place gives.
#define VOREL_NAME_OF(T, name, traits) #name,
// The length is deduced from the kinds' lists, so adding a component there but not to kComponents
// shows up as a size mismatch.
constexpr const char* kComponentNames[] = {VOREL_DECOMPRESSORS(VOREL_NAME_OF, ) VOREL_COMPRESSORS(VOREL_NAME_OF, )
                                               VOREL_TRANSCODERS(VOREL_NAME_OF, )};
#undef VOREL_NAME_OF
constexpr bool ListIsTheKinds() {
  if (std::size(kComponentNames) != std::size(kComponents)) return false;
  for (size_t i = 0; i < std::size(kComponents); ++i) {
    const Kind kind = KindAt(i);
    const uint32_t type = kind == Kind::kDecompressor ? kDecompressorType
                          : kind == Kind::kCompressor ? kCompressorType
                                                      : kTranscoderType;
    // string_view compares the characters; comparing the bare pointers would not compare the
    // names.
    if (kComponents[i].type != type || std::string_view(kComponents[i].name) != kComponentNames[i]) return false;
  }
  return true;
}
static_assert(ListIsTheKinds(), "kComponents lists each kind's components, in the kinds' order");

}  // namespace

// The index must be below VOREL_COMPONENT_COUNT, as nothing here checks it. Each kind's array
// starts at 0, hence the subtraction: index 17 (Qt3), behind 8 decompressors and 8 compressors, is
// place 1 among the transcoders.
const SelectorTable& SelectorTableOf(size_t component) {
  if (component < kFirstCompressor) return kDecompressorTables[component]();
  if (component < kFirstTranscoder) return kCompressorTables[component - kFirstCompressor]();
  return kTranscoderTables[component - kFirstTranscoder]();
}

// Writes info only when it returns 0; on a failure the caller's record is left as it was.
int32_t CopyCodecInfo(VorelInstance self, int16_t id, VorelCodecInfo* info) {
  VorelHandle resource = nullptr;
  const int16_t loaded = platform::GetComponentResource(self, kCodecInfoType, id, &resource);
  if (loaded != 0) return loaded;
  int32_t result = VOREL_HOST_RESOURCE_NOT_FOUND;
  // A longer resource is accepted and only its first 72 bytes are copied; an empty or shorter one
  // keeps the not-found result.
  if (*resource != nullptr && platform::GetHandleSize(resource) >= sizeof(VorelCodecInfo)) {
    std::memcpy(info, *resource, sizeof(VorelCodecInfo));
    result = 0;
  }
  // Reached with or without a copy, so a loaded handle is released on both paths.
  platform::DisposeHandle(resource);
  return result;
}

}  // namespace vorel::components

// The record is static, so the caller never frees it. A host can count up from 0 until it gets
// null.
extern "C" VOREL_HOST_API const VorelComponent* VorelComponentAt(size_t index) {
  return index < VOREL_COMPONENT_COUNT ? &vorel::components::kComponents[index] : nullptr;
}
