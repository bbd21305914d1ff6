// Every family, described once: its routine table, its coding choice, how
// its decoder treats a frame of another family, its vector decode forms and
// its buffer-size queries, its codec type and its exported entry points. The
// family entry points (core/entry.h) and the universal entry points are built
// from these descriptions alone.
//
// The list of families (kFamilies) lives with the families
// (families/registry.cpp): the core includes no family.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/routine.h"

namespace vorel {

struct RoutineTable {
  const RoutineEntry* entries;
  size_t count;
  const RoutineEntry* begin() const { return entries; }
  const RoutineEntry* end() const { return entries + count; }
};

// The coding an encoder writes for a pixel format: by the interlaced bit of
// the coding flags, and for a format with alpha by 2 x keepAlpha + interlaced.
struct CodingChoice {
  PixelFormat format;
  bool hasAlpha;
  CodingFormat codes[4];  // progressive, interlaced; with keepAlpha: progressive, interlaced
};

// The same four codings for every format of a list; the formats' alpha is
// the catalogue's ("R10k" and "r210", which it does not hold, have none).
template <size_t N>
constexpr std::array<CodingChoice, N> SameChoice(const PixelFormat (&formats)[N], CodingFormat progressive,
                                                 CodingFormat interlaced, CodingFormat alphaProgressive,
                                                 CodingFormat alphaInterlaced) {
  std::array<CodingChoice, N> rows{};
  for (size_t i = 0; i < N; ++i) {
    const bool alpha = InCatalogue(formats[i]) && HasAlpha(*FindPixelFormat(formats[i]));
    rows[i] = CodingChoice{formats[i], alpha,
                           {progressive, interlaced, alphaProgressive, alphaInterlaced}};
  }
  return rows;
}

// Whether a family's CodingBufferSize index names a coding with alpha: 0
// interlaced with alpha, 1 interlaced, 2 progressive with alpha, 3
// progressive; every other index takes the alpha bound.
constexpr bool CodingIndexHasAlpha(int32_t codingIndex) { return codingIndex != 1 && codingIndex != 3; }

// A family's CodingBufferSize over the sizes P of its codings: the bound of
// the alpha kind the index names (P::CodingBufferSize(alpha, width, height)).
template <class P>
uint32_t CodingBufferSizeOfIndex(int32_t codingIndex, int32_t width, int32_t height) {
  return P::CodingBufferSize(CodingIndexHasAlpha(codingIndex), width, height);
}

// Lists of choices as one.
template <size_t... N>
constexpr std::array<CodingChoice, (N + ...)> JoinChoices(const std::array<CodingChoice, N>&... parts) {
  std::array<CodingChoice, (N + ...)> rows{};
  size_t i = 0;
  ((
       [&] {
         for (const CodingChoice& c : parts) rows[i++] = c;
       }()),
   ...);
  return rows;
}

// A pair that decodes with a vector routine when the decode flags and the
// row stride allow it, whether that routine is built or not.
struct VectorForm {
  CodingFormat coding;
  PixelFormat format;
};

// Every coding of a list into every layout of another, coding by coding.
template <size_t N, size_t M>
constexpr std::array<VectorForm, N * M> EveryVectorForm(const CodingFormat (&codings)[N],
                                                        const PixelFormat (&formats)[M]) {
  std::array<VectorForm, N * M> forms{};
  size_t i = 0;
  for (const CodingFormat c : codings) {
    for (const PixelFormat f : formats) forms[i++] = {c, f};
  }
  return forms;
}

// A family's exported entry points and size queries (Vorel<name>Encode and
// the rest), with one argument list for every family: the colour matrix is
// passed on where the family's entry points take one (takesMatrix) and
// dropped where they do not. Components and tests reach every family's
// entry points through these.
struct FamilyEntryPoints {
  const char* name;  // "RGBA8bf": Vorel<name>Encode, ...
  bool takesMatrix;
  CodingFormat (*codingFormatFor)(PixelFormat pixelFormat, uint32_t codingFlags);
  CodecStatus (*encode)(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height,
                        int32_t rowBytes, const void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos,
                        uint32_t* bitPos, void* codedBuffer);
  CodecStatus (*decode)(PixelFormat pixelFormat, int32_t width, int32_t height, int32_t rowBytes, void* baseAddr,
                        int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos, const void* codedBuffer,
                        uint32_t decodeFlags, void* rowBuffer);
  CodecStatus (*redecode)(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height,
                          int32_t rowBytes, void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                          const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer);
  uint32_t (*codingBufferSize)(int32_t codingIndex, int32_t width, int32_t height);
  uint32_t (*imageBufferSize)(uint32_t codingFlags, int32_t width);
};

struct FamilyDescription {
  Family family;
  uint32_t codecType;  // big-endian: every coding of the family carries it
  const FamilyEntryPoints* entryPoints;
  const RoutineTable* routines;
  const CodingChoice* choices;
  size_t choiceCount;
  // The decoder accepts the header's alternative forms ("Drov", 0xAD).
  bool lenientHeader;
  // The decoder moves a frame of another family's coding back to a word
  // boundary before refusing it (else it refuses it with the cursor as given).
  bool realignForeignCoding;
  const VectorForm* vectorForms;
  size_t vectorFormCount;
  uint32_t (*codingBufferSize)(int32_t codingIndex, int32_t width, int32_t height);
  uint32_t (*imageBufferSize)(uint32_t codingFlags, int32_t width);
};

extern const FamilyDescription* const kFamilies[];
extern const size_t kFamilyCount;

// The routine for (direction, pixel format, coding, vector), or nullptr when
// no family's table holds it.
const RoutineEntry* FindRoutine(Direction direction, PixelFormat format, CodingFormat coding, bool vector);

// Whether decoding `coding` into `format` has a vector form at all, built or
// not: the decoders choose it by the flags and the stride alone.
bool HasVectorDecode(PixelFormat format, CodingFormat coding);

// The family whose coding this is, or nullptr.
const FamilyDescription* FamilyOf(CodingFormat coding);

// The family of a codec type, or nullptr where no family built has it.
const FamilyDescription* FamilyOfCodecType(uint32_t codecType);

}  // namespace vorel
