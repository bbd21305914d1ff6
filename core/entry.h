// The steps of every entry point around a coding routine, and the five
// entry points of a family built from its description.
//
// Every entry point refuses null cursor and buffer pointers before touching
// memory (12, 13, 14), reads the caller's cursor once and stores it back
// byte-wise (its pointers may lie off a 4-byte boundary), and reaches the
// coding routines through the families' routine tables.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_registry.h"

namespace vorel {

// 12, 13 or 14 for a null wordPos, bitPos or codedBuffer; else 0.
CodecStatus NullCursor(const int32_t* wordPos, const uint32_t* bitPos, const void* codedBuffer);

// Whether the rows of a frame whose header (FrameHeaderHolds took it) is at
// word wordPos can be coded or decoded from there: for one of the codings
// and a size they take, every word its rows may reach within the coding's
// bound (its family's CodingBufferSize) and the end cursor it would return
// (CursorHolds, from the word after the header, with the bitPos its rows
// start from) lie in the 32-bit range. An entry point refuses (10) a cursor
// that fails, before reading or writing anything more.
bool RowsCursorHolds(int32_t wordPos, uint32_t rowsBitPos, CodingFormat coding, const RoutineCall& call);

// The encode entry points' steps once the coding is chosen: 7 with nothing
// written when there is none; 10 with nothing written when the header's or
// the rows' cursor cannot hold from *wordPos (FrameHeaderHolds,
// RowsCursorHolds); otherwise the header at word *wordPos, the cursor past
// it, and the encode routine of (format, coding), or 7 when it is not
// built. `call` carries the caller's arguments.
CodecStatus EncodeWithHeader(PixelFormat format, CodingFormat coding, const RoutineCall& call);

// How a decode entry point takes the frame header at the cursor, field by
// field; each entry point names the fields it sets.
struct HeaderRule {
  enum class Codings : uint8_t { kAny, kFamilys, kExactly };
  enum class StepOver : uint8_t { kWhenAccepted, kWhenItsCoding, kAlways };
  // Which codings it takes: any, normalised (JU); `family`'s, normalised;
  // or exactly `expected` as stored (a verify-decoder: an `expected` of 0
  // is refused with 7 before anything is read). A header naming none of
  // them gives 7.
  Codings codings = Codings::kAny;
  const FamilyDescription* family = nullptr;
  CodingFormat expected = 0;
  // Whether the header's alternative forms ("Drov", 0xAD) are accepted
  // beside the written one.
  bool takesAlternativeForms = false;
  // Whether a codedBuffer off a 4-byte boundary is read from the boundary
  // below, moving bitPos (on every path past the coding test).
  bool realigns = false;
  // Whether a header naming a coding it does not take ends the call at
  // once, the cursor as it was (else it runs on through the realignment and
  // the cursor store to its 7).
  bool refusesOtherCodingAtOnce = false;
  // When the cursor steps over the header: when it is accepted (its form
  // and coding), when it names a coding it takes, or always.
  StepOver stepsOver = StepOver::kWhenAccepted;
};

// The decode entry points' steps, from the null pointers on: the header by
// `rule` (7 as it says; 10 for a header or rows cursor that cannot hold,
// nothing read past the header), then, for an accepted header, the frame's
// decode routine (DecodeWithVectorChoice).
CodecStatus DecodeWithHeader(const HeaderRule& rule, PixelFormat format, uint32_t decodeFlags, RoutineCall call);

// The same steps up to the decode routine, which is not run: the header is
// taken and the cursor stepped over it by `rule`, and an accepted header
// gives 7 too (nothing past the header is read, and the rows' range is not
// tested). For a verify-decoder that verifies no frame in the layout.
CodecStatus StepOverFrameHeader(const HeaderRule& rule, RoutineCall call);

// Runs the decode routine of (format, coding): its vector form when the pair
// has one, vector code is allowed and |rowBytes| is a multiple of 16 (then
// SSE is required: 7 without it, no scalar fall-back); otherwise the scalar
// form. A vector choice whose routine is missing, or cannot take these
// addresses, runs the scalar twin behind the vector routine's own check, so
// the status is the vector routine's. 7 when the needed routine is not built.
CodecStatus DecodeWithVectorChoice(PixelFormat format, CodingFormat coding, uint32_t decodeFlags,
                                   const RoutineCall& call);

// A family's coding for a pixel format and coding flags (bits 0 and 1 only),
// or 0 when it has none.
CodingFormat FamilyCodingFor(const FamilyDescription& d, PixelFormat format, uint32_t codingFlags);

// The family's entry points; `call` holds the caller's arguments.
CodecStatus FamilyEncode(const FamilyDescription& d, PixelFormat format, uint32_t codingFlags,
                         const RoutineCall& call);
// The decode entry points take their frame through a RoutineCall, so that a
// caller inside the library can end the decoder's read window at
// call.codedBytes (the exported ones pass -1). A frame whose 20 header bytes
// at word wordPos do not lie within those bytes gives 7 with nothing read.
CodecStatus FamilyDecode(const FamilyDescription& d, PixelFormat format, uint32_t decodeFlags, RoutineCall call);
// VorelAnyDecode's steps; call.ycbcrMatrix is the colour matrix.
CodecStatus AnyDecode(PixelFormat format, uint32_t decodeFlags, RoutineCall call);
bool HeaderWithin(int32_t wordPos, int64_t codedBytes);
CodecStatus FamilyRedecode(const FamilyDescription& d, PixelFormat format, uint32_t codingFlags,
                           uint32_t decodeFlags, const RoutineCall& call);

}  // namespace vorel

// The exported entry points of a family: VOREL_FAMILY_ENTRY_POINTS(Name,
// description, MATRIX), MATRIX being VOREL_WITH_MATRIX for families that
// convert colour (their entry points take ycbcrMatrix) or VOREL_NO_MATRIX;
// and vorel::k<Name>EntryPoints, the family description's record of them.
#define VOREL_WITH_MATRIX_PARAM int32_t ycbcrMatrix,
#define VOREL_WITH_MATRIX_ARG ycbcrMatrix
#define VOREL_WITH_MATRIX_PASS ycbcrMatrix,
#define VOREL_WITH_MATRIX_TAKES true
#define VOREL_NO_MATRIX_PARAM
#define VOREL_NO_MATRIX_ARG 0
#define VOREL_NO_MATRIX_PASS
#define VOREL_NO_MATRIX_TAKES false
#define VOREL_CAT2(a, b) a##b
#define VOREL_CAT(a, b) VOREL_CAT2(a, b)

#define VOREL_FAMILY_ENTRY_POINTS(NAME, DESC, MATRIX)                                                             \
  extern "C" {                                                                                                    \
  CodingFormat NAME##CodingFormatFor(PixelFormat pixelFormat, uint32_t codingFlags) {                  \
    return ::vorel::FamilyCodingFor(DESC, pixelFormat, codingFlags);                                             \
  }                                                                                                               \
  VOREL_API CodecStatus Vorel##NAME##Encode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,        \
                                            int32_t height, int32_t rowBytes, const void* baseAddr,              \
                                            VOREL_CAT(MATRIX, _PARAM) int32_t* wordPos, uint32_t* bitPos,        \
                                            void* codedBuffer) {                                                 \
    const ::vorel::RoutineCall call{width,  height, rowBytes,    const_cast<void*>(baseAddr),                   \
                                    VOREL_CAT(MATRIX, _ARG), wordPos, bitPos, codedBuffer, nullptr, 1};         \
    return ::vorel::FamilyEncode(DESC, pixelFormat, codingFlags, call);                                          \
  }                                                                                                               \
  VOREL_API CodecStatus Vorel##NAME##Decode(PixelFormat pixelFormat, int32_t width, int32_t height,              \
                                            int32_t rowBytes, void* baseAddr, VOREL_CAT(MATRIX, _PARAM)         \
                                            int32_t* wordPos, uint32_t* bitPos, const void* codedBuffer,        \
                                            uint32_t decodeFlags, void* rowBuffer) {                             \
    const ::vorel::RoutineCall call{width,  height, rowBytes, baseAddr, VOREL_CAT(MATRIX, _ARG), wordPos,       \
                                    bitPos, const_cast<void*>(codedBuffer), rowBuffer, 1};                      \
    return ::vorel::FamilyDecode(DESC, pixelFormat, decodeFlags, call);                                          \
  }                                                                                                               \
  VOREL_API CodecStatus Vorel##NAME##Redecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,      \
                                              int32_t height, int32_t rowBytes, void* baseAddr,                 \
                                              VOREL_CAT(MATRIX, _PARAM) int32_t* wordPos, uint32_t* bitPos,     \
                                              const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer) { \
    const ::vorel::RoutineCall call{width,  height, rowBytes, baseAddr, VOREL_CAT(MATRIX, _ARG), wordPos,       \
                                    bitPos, const_cast<void*>(codedBuffer), rowBuffer, 1};                      \
    return ::vorel::FamilyRedecode(DESC, pixelFormat, codingFlags, decodeFlags, call);                           \
  }                                                                                                               \
  VOREL_API uint32_t Vorel##NAME##CodingBufferSize(int32_t codingIndex, int32_t width, int32_t height) {         \
    return (DESC).codingBufferSize(codingIndex, width, height);                                                  \
  }                                                                                                               \
  VOREL_API uint32_t Vorel##NAME##ImageBufferSize(uint32_t codingFlags, int32_t width) {                         \
    return (DESC).imageBufferSize(codingFlags, width);                                                           \
  }                                                                                                               \
  }                                                                                                               \
  namespace vorel {                                                                                               \
  constinit const FamilyEntryPoints k##NAME##EntryPoints{                                                         \
      #NAME,                                                                                                      \
      VOREL_CAT(MATRIX, _TAKES),                                                                                  \
      &NAME##CodingFormatFor,                                                                                     \
      [](PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height, int32_t rowBytes,          \
         const void* baseAddr, [[maybe_unused]] int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,          \
         void* codedBuffer) {                                                                                     \
        return Vorel##NAME##Encode(pixelFormat, codingFlags, width, height, rowBytes, baseAddr,                  \
                                   VOREL_CAT(MATRIX, _PASS) wordPos, bitPos, codedBuffer);                       \
      },                                                                                                          \
      [](PixelFormat pixelFormat, int32_t width, int32_t height, int32_t rowBytes, void* baseAddr,                \
         [[maybe_unused]] int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos, const void* codedBuffer,       \
         uint32_t decodeFlags, void* rowBuffer) {                                                                 \
        return Vorel##NAME##Decode(pixelFormat, width, height, rowBytes, baseAddr, VOREL_CAT(MATRIX, _PASS)       \
                                       wordPos, bitPos, codedBuffer, decodeFlags, rowBuffer);                    \
      },                                                                                                          \
      [](PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height, int32_t rowBytes,          \
         void* baseAddr, [[maybe_unused]] int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,                \
         const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer) {                                        \
        return Vorel##NAME##Redecode(pixelFormat, codingFlags, width, height, rowBytes, baseAddr,                \
                                     VOREL_CAT(MATRIX, _PASS) wordPos, bitPos, codedBuffer, decodeFlags,         \
                                     rowBuffer);                                                                 \
      },                                                                                                          \
      &Vorel##NAME##CodingBufferSize,                                                                             \
      &Vorel##NAME##ImageBufferSize,                                                                              \
  };                                                                                                              \
  }
