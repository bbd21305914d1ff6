// What every component's instance handlers share: Version, Target, the
// notice copy, codec information from the resources, and the release of a
// record with its verification buffers.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "components/components.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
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
  } kSlots[] = {{codec_type::kTul1, 1}, {codec_type::kTul2, 2}, {codec_type::kTul3, 4}, {codec_type::kTul4, 6},
                {codec_type::kTul5, 7}, {codec_type::kTul6, 8}, {codec_type::kTul7, 11}};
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

// The names of the codings, which the first frame's description takes
// (after sequence setup's names): in the generic list the coding's group
// base (by codec type, and in "Tul2" by range) plus 1, plus 2 for an alpha
// coding and 1 for an interlaced one; in a family compressor's list its own
// family's codings at 3, plus 4 for the zero-based 8-bit 4:4:4 ones, plus 2
// and 1 as above ("Tul4": 2 plus 1), and another family's codings, which
// its encoder hands some sources to, at 10 plus their generic index (the
// name then says the coding the frame holds); 0 for none ("Tul4" codes no
// other family's).
constexpr int16_t kForeignCodingNames = 10;
constexpr int16_t GenericCodingNameBase(const CodingInfo& c) {
  switch (CodecTypeSlot(c.codecType)) {
    case 11:
      return 4;
    case 1:
      return 10;
    case 7:
      return 16;
    case 2:
      return c.range == SampleRange::kZeroBasedLuma ? 26 : 22;
    case 8:
      return 32;
    case 4:
      return 38;
    default:
      return 44;
  }
}
constexpr int16_t CodingNameIndex(uint32_t listCodecType, const CodingInfo& c) {
  const int16_t step = static_cast<int16_t>((c.alpha ? 2 : 0) + (c.interlaced ? 1 : 0));
  const int16_t generic = static_cast<int16_t>(GenericCodingNameBase(c) + 1 + step);
  if (listCodecType == 0) return generic;
  const bool own = c.codecType == listCodecType;
  if (listCodecType == codec_type::kTul4) return own ? static_cast<int16_t>(2 + step) : 0;
  if (!own) return static_cast<int16_t>(kForeignCodingNames + generic);
  return static_cast<int16_t>(3 + (c.range == SampleRange::kZeroBasedLuma ? 4 : 0) + step);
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

// The description's fixed fields; false for no usable description.
inline bool FixedFields(VorelHandle description, VorelImageDescription* fixed) {
  if (description == nullptr || *description == nullptr ||
      platform::GetHandleSize(description) < sizeof(VorelImageDescription))
    return false;
  std::memcpy(fixed, *description, sizeof *fixed);
  return true;
}

// Writes a value into a description's fixed fields at its byte offset.
template <class T>
void StoreField(VorelHandle description, size_t offset, const T& value) {
  std::memcpy(static_cast<char*>(*description) + offset, &value, sizeof value);
}

// The description's name from entry `index` of the string list, at most
// the name field's 31 characters; left as it was when the entry is missing
// or empty.
inline void WriteIndexedName(VorelInstance self, VorelHandle description, int16_t list, int16_t index) {
  unsigned char name[256];
  name[0] = 0;
  if (platform::GetComponentIndString(self, name, list, index) != 0 || name[0] == 0) return;
  unsigned char field[sizeof(VorelImageDescription::name)]{};
  const size_t length = name[0] < sizeof field - 1 ? name[0] : sizeof field - 1;
  field[0] = static_cast<unsigned char>(length);
  std::memcpy(field + 1, name + 1, length);
  StoreField(description, offsetof(VorelImageDescription, name), field);
}

// The ten pixel formats with an alpha sample: a sequence of depth 32 in one
// of them keeps its alpha, and a decoded destination of one has four
// components.
constexpr bool HasAlphaSample(uint32_t format) {
  constexpr uint32_t kAlphaFormats[] = {32,
                                        VOREL_FOURCC('V', 'R', 'G', 'B'),
                                        VOREL_FOURCC('b', '6', '4', 'a'),
                                        VOREL_FOURCC('L', '6', '4', 'A'),
                                        VOREL_FOURCC('A', '4', '6', 'L'),
                                        VOREL_FOURCC('r', '4', 'f', 'l'),
                                        VOREL_FOURCC('V', '4', '1', '6'),
                                        VOREL_FOURCC('v', '4', '0', '8'),
                                        VOREL_FOURCC('V', 'U', 'Y', 'A'),
                                        VOREL_FOURCC('r', '4', '0', '8')};
  for (uint32_t code : kAlphaFormats)
    if (code == format) return true;
  return false;
}

// A coded frame's size in bytes by its end cursor: the header, the coded
// rows and the 20 bytes the cursor counts after them.
constexpr uint64_t FrameBytes(int32_t wordPos, uint32_t bitPos) {
  return (uint64_t{static_cast<uint32_t>(wordPos)} * 32 + bitPos + 7) >> 3;
}

// Zeroes the bytes of a coded frame of `size` bytes after its last coded
// word, so that stored frames are the same on every run.
inline void ZeroAfterCodedWords(void* data, int32_t wordPos, uint32_t bitPos, uint64_t size) {
  const int64_t end = (int64_t{wordPos} - 5 + (bitPos > 0 ? 1 : 0)) * 4;
  if (end >= 0 && static_cast<uint64_t>(end) < size)
    std::memset(static_cast<char*>(data) + end, 0, static_cast<size_t>(size - static_cast<uint64_t>(end)));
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
