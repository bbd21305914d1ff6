// The codec family of each codec type, as the components' handlers reach
// it: read from the family registry, so a family that lands is bound here
// with no edit. The generic components ("Tul0", codec type 0) reach every
// family through the universal entry points. A family not built answers 7
// to every coding call and 0 to its size queries; a handler turns every
// non-zero status into -8972 (ComponentResult).
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "components/components.h"
#include "core/entry.h"
#include "core/routine_registry.h"

namespace vorel::components {

struct FamilyBinding {
  uint32_t codecType;                // a family's, or "Tul0" (0 is "Tul0")
  const FamilyDescription* family;   // null for "Tul0" and while the family is not built

  bool Generic() const;
  bool Built() const { return Generic() || family != nullptr; }

  // The family's decode, encode and verify-decode entry points (the
  // universal ones for "Tul0"); the colour matrix goes where they take one.
  CodecStatus Decode(PixelFormat pixelFormat, int32_t width, int32_t height, int32_t rowBytes, void* baseAddr,
                     int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos, const void* codedBuffer,
                     uint32_t decodeFlags, void* rowBuffer) const;
  // The same decode with the decoder reading no byte of codedBuffer from
  // codedBytes on (bits past them read as zero; negative: no limit), through
  // the library's internal path (no copy of the frame).
  CodecStatus DecodeWithin(PixelFormat pixelFormat, int32_t width, int32_t height, int32_t rowBytes, void* baseAddr,
                           int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos, const void* codedBuffer,
                           int64_t codedBytes, uint32_t decodeFlags, void* rowBuffer) const;
  CodecStatus Encode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height, int32_t rowBytes,
                     const void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                     void* codedBuffer) const;
  CodecStatus Redecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height,
                       int32_t rowBytes, void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                       const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer) const;

  // A coding's coded-size bound (without the 20 header bytes), its size
  // query's 32-bit answer, which its routines keep to at every size, and
  // its progressive row-buffer size, the exact value; 0 for a coding of
  // another family, a family not built, or a width whose row-buffer query
  // wraps (the routines refuse it).
  uint32_t CodingBufferSize(CodingFormat coding, int32_t width, int32_t height) const;
  uint32_t RowBufferSize(CodingFormat coding, int32_t width) const;

  // The coding routine the transcoders call directly, or null.
  const RoutineEntry* Routine(Direction direction, PixelFormat format, CodingFormat coding, bool vector) const;
};

FamilyBinding BindingOf(uint32_t codecType);

// Tests only: called by a compressor after every successful encode, before
// verification and the size test, with the coded buffer and the end cursor
// (which it may change); null in a host.
using AfterEncode = void (*)(void* data, int32_t* wordPos, uint32_t* bitPos);
extern AfterEncode g_afterEncode;

// A handler's result for a codec status: 0, or -8972 for any failure.
constexpr int32_t ComponentResult(CodecStatus status) { return status == 0 ? 0 : VOREL_COMPONENT_CODEC_ERROR; }

}  // namespace vorel::components
