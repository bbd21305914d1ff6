// What every component's instance handlers share: Version, Target, the
// notice copy, codec information from the resources, and the release of a
// record with its verification buffers.
#pragma once

#include <cstdint>
#include <cstring>

#include "components/components.h"
#include "core/codec_api.h"
#include "platform/platform.h"

namespace vorel::components {

inline constexpr uint32_t kQuickTimeVersionSelector = VOREL_FOURCC('q', 't', 'i', 'm');
inline constexpr uint32_t kCodecInfoType = VOREL_FOURCC('c', 'd', 'c', 'i');
inline constexpr int16_t kDecompressorInfoBase = 21280;
inline constexpr int16_t kCompressorInfoBase = 21312;

// The slot k of a codec type in the resource ids (base + 2k): 0 for the
// generic components and for any other value.
constexpr int16_t CodecTypeSlot(uint32_t codecType) {
  constexpr struct {
    uint32_t codecType;
    int16_t k;
  } kSlots[] = {{VOREL_FOURCC('T', 'u', 'l', '1'), 1}, {VOREL_FOURCC('T', 'u', 'l', '2'), 2},
                {VOREL_FOURCC('T', 'u', 'l', '3'), 4}, {VOREL_FOURCC('T', 'u', 'l', '4'), 6},
                {VOREL_FOURCC('T', 'u', 'l', '5'), 7}, {VOREL_FOURCC('T', 'u', 'l', '6'), 8},
                {VOREL_FOURCC('T', 'u', 'l', '7'), 11}};
  for (const auto& s : kSlots)
    if (s.codecType == codecType) return s.k;
  return 0;
}
constexpr int16_t CodecInfoId(int16_t base, uint32_t codecType) {
  return static_cast<int16_t>(base + 2 * CodecTypeSlot(codecType));
}

// A compressor's names (the description's name at sequence setup): list
// 21313 + 2k, index 1 (2 for a source with alpha) in a family compressor's
// list; in the generic compressor's list the codec type's pair follows this
// base (the generic pair itself at 1 and 2).
constexpr int16_t CompressorNameBase(uint32_t codecType) {
  constexpr int16_t kBases[] = {0, 8, 20, 0, 36, 0, 42, 14, 30, 0, 0, 2};  // by slot k
  return kBases[CodecTypeSlot(codecType)];
}
constexpr int16_t CompressorNameList(uint32_t codecType) {
  return static_cast<int16_t>(CodecInfoId(kCompressorInfoBase, codecType) + 1);
}

template <class Record>
int32_t VersionHandler(Record*) {
  return VOREL_COMPONENT_VERSION;
}

template <class Record>
int32_t TargetHandler(Record* record, VorelInstance target) {
  if (record == nullptr) return VOREL_HOST_BAD_ARGUMENT;
  record->target = target;
  return 0;
}

// The notice text with its terminating zero.
template <class Record>
void CopyNotice(Record* record) {
  static_assert(sizeof(record->notice) == 95);
  std::memcpy(record->notice, NoticeText(), sizeof(record->notice));
}

// The 72 bytes of the "cdci" resource `id`: the loader's error, or -192 when
// the resource holds fewer.
int32_t CopyCodecInfo(VorelInstance self, int16_t id, VorelCodecInfo* info);

// Frees a record and the verification buffers it owns.
template <class Record>
int32_t CloseWithBuffers(Record* record) {
  if (record == nullptr) return 0;
  platform::Free(record->verifyImage);
  record->verifyImage = nullptr;
  platform::Free(record->verifyRowBuffer);
  record->verifyRowBuffer = nullptr;
  platform::Free(record);
  return 0;
}

// Allocates a zero-filled record of the component.
template <class Record>
Record* NewRecord() {
  return static_cast<Record*>(platform::Calloc(sizeof(Record)));
}

// Reads the media framework's version; false when it cannot be read.
inline bool ReadFrameworkVersion(uint32_t* version) {
  int32_t value = 0;
  if (platform::Gestalt(kQuickTimeVersionSelector, &value) != 0) return false;
  *version = static_cast<uint32_t>(value);
  return true;
}

// The shared resource file of every component.
extern const VorelResource kResources[];
inline constexpr size_t kResourceCount = 45;

// The transcoders' registration of their source formats (0 or the last
// format's registration result).
int32_t RegisterSourceFormats(const uint32_t* formats, size_t count);

}  // namespace vorel::components
