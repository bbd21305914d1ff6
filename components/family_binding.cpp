// The family binding: every call goes to the family the registry holds for
// the codec type, or answers as a family not built.
#include "components/family_binding.h"

#include <algorithm>

#include "core/coding_format.h"

namespace vorel::components {
namespace {

// 7 for every coding call of a family not built.
constexpr CodecStatus kNotBuilt = 7;

// A bound below 0 becomes 0 and one past 4294967295 stays at 4294967295; a plain cast would wrap,
// turning 4294967296 into a size of 0.
uint32_t Clamp(int64_t bytes) {
  return static_cast<uint32_t>(std::clamp<int64_t>(bytes, 0, UINT32_MAX));
}

}  // namespace

AfterEncode g_afterEncode = nullptr;

// Looks at the codec type alone, not at the family pointer, which is null both for the generic
// binding and for a family not built. The calls below use it to tell those two cases apart.
bool FamilyBinding::Generic() const { return codecType == 0 || codecType == codec_type::kTul0; }

CodecStatus FamilyBinding::Decode(PixelFormat pixelFormat, int32_t width, int32_t height, int32_t rowBytes,
                                  void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                  const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer) const {
  // This test has to come before the null test: a generic binding holds no family, so the other
  // order would answer 7 for it.
  if (Generic())
    return VorelAnyDecode(pixelFormat, width, height, rowBytes, baseAddr, ycbcrMatrix, wordPos, bitPos, codedBuffer,
                          decodeFlags, rowBuffer);
  if (family == nullptr) return kNotBuilt;
  return family->entryPoints->decode(pixelFormat, width, height, rowBytes, baseAddr, ycbcrMatrix, wordPos, bitPos,
                                     codedBuffer, decodeFlags, rowBuffer);
}

// Fills a RoutineCall itself instead of going through the entry point table, because the byte
// limit travels in that record.
CodecStatus FamilyBinding::DecodeWithin(PixelFormat pixelFormat, int32_t width, int32_t height, int32_t rowBytes,
                                        void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                        const void* codedBuffer, int64_t codedBytes, uint32_t decodeFlags,
                                        void* rowBuffer) const {
  // Past this line the family is non-null whenever the binding is not generic, which the next line
  // and the final dispatch rely on.
  if (!Generic() && family == nullptr) return kNotBuilt;
  // A family whose entry points take no matrix gets 0 in the record, whatever the caller passed.
  const bool matrix = Generic() || family->entryPoints->takesMatrix;
  RoutineCall call{width,  height, rowBytes, baseAddr, matrix ? ycbcrMatrix : 0, wordPos,
                   bitPos, const_cast<void*>(codedBuffer), rowBuffer, 1};
  // Set by name after the positional list above; a negative value passes through unchanged and
  // means no limit.
  call.codedBytes = codedBytes;
  return Generic() ? AnyDecode(pixelFormat, decodeFlags, call) : FamilyDecode(*family, pixelFormat, decodeFlags, call);
}

CodecStatus FamilyBinding::Encode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height,
                                  int32_t rowBytes, const void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos,
                                  uint32_t* bitPos, void* codedBuffer) const {
  // The universal encoder has no matrix parameter, so ycbcrMatrix is dropped on this path and
  // reaches only a family's own encoder.
  if (Generic())
    return VorelAnyEncode(pixelFormat, codingFlags, width, height, rowBytes, baseAddr, wordPos, bitPos, codedBuffer);
  if (family == nullptr) return kNotBuilt;
  return family->entryPoints->encode(pixelFormat, codingFlags, width, height, rowBytes, baseAddr, ycbcrMatrix,
                                     wordPos, bitPos, codedBuffer);
}

CodecStatus FamilyBinding::Redecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height,
                                    int32_t rowBytes, void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos,
                                    uint32_t* bitPos, const void* codedBuffer, uint32_t decodeFlags,
                                    void* rowBuffer) const {
  // As in Encode, the matrix is not passed on in the generic case.
  if (Generic())
    return VorelAnyRedecode(pixelFormat, codingFlags, width, height, rowBytes, baseAddr, wordPos, bitPos,
                            codedBuffer, decodeFlags, rowBuffer);
  if (family == nullptr) return kNotBuilt;
  return family->entryPoints->redecode(pixelFormat, codingFlags, width, height, rowBytes, baseAddr, ycbcrMatrix,
                                       wordPos, bitPos, codedBuffer, decodeFlags, rowBuffer);
}

uint32_t FamilyBinding::CodingBufferSize(CodingFormat coding, int32_t width, int32_t height) const {
  // The generic binding takes the coding's own family as owner, while a family binding keeps
  // itself and lets the next test turn away codings of other families.
  const FamilyDescription* owner = Generic() ? FamilyOf(coding) : family;
  if (owner == nullptr || FamilyOf(coding) != owner) return 0;
  int64_t bound = 0;
  // Several routines can serve one coding, so the largest bound is taken and the buffer fits
  // whichever of them runs. Routines without a bound function are skipped, and the answer stays 0
  // if none has one.
  for (const RoutineEntry& r : *owner->routines)
    if (r.coding == coding && r.codedBound != nullptr) bound = std::max(bound, r.codedBound(width, height));
  return Clamp(bound);
}

uint32_t FamilyBinding::RowBufferSize(CodingFormat coding, int32_t width) const {
  const FamilyDescription* owner = Generic() ? FamilyOf(coding) : family;
  if (owner == nullptr || FamilyOf(coding) != owner) return 0;
  // Starting from 0 means that a negative answer from a routine never lowers the result.
  int64_t bytes = 0;
  for (const RoutineEntry& r : *owner->routines)
    if (r.coding == coding && r.rowBufferBytes != nullptr) bytes = std::max(bytes, r.rowBufferBytes(width));
  return Clamp(bytes);
}

const RoutineEntry* FamilyBinding::Routine(Direction direction, PixelFormat format, CodingFormat coding,
                                           bool vector) const {
  const FamilyDescription* owner = FamilyOf(coding);
  // The owner is known to be non-null at the comparison, so a binding whose family is not built
  // fails it and gets null too.
  if (owner == nullptr || (!Generic() && owner != family)) return nullptr;
  return FindRoutine(direction, format, coding, vector);
}

FamilyBinding BindingOf(uint32_t codecType) {
  FamilyBinding binding{codecType, nullptr};
  // The lookup is left out for the generic types, which keeps the family null for them as the
  // struct promises.
  if (!binding.Generic()) binding.family = FamilyOfCodecType(codecType);
  return binding;
}

}  // namespace vorel::components
