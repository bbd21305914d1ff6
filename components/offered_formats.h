// What a decompressor offers the host at preflight: the destination pixel
// formats of a coding, most preferred first, by the kind of list and two
// conditions; and the row-buffer bound by which it sizes its scratch pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/codec_api.h"

namespace vorel::components {

enum class ListKind : uint8_t {
  kFull,      // every other host
  kStandard,  // a host that takes only the platform's standard formats
  kFxtc,      // a host whose creator code is "FXTC": R'G'B' formats only
};

struct OfferConditions {
  bool highAccuracy;  // accuracy above normal quality
  bool otherModels;   // formats of the other colour model may follow
};

// The offered formats for a folded coding in the decompressor of the codec
// type (0 or "Tul0": every coding), written to out (at most capacity);
// the number of formats. A coding the decompressor does not serve gets none.
size_t OfferedFormats(uint32_t codecType, CodingFormat coding, ListKind kind, OfferConditions conditions,
                      uint32_t* out, size_t capacity);

// Whether the decompressor of the codec type serves the folded coding into
// the (normalised) format: the format is in one of the lists it could offer
// for the coding, under any host and conditions.
bool Serves(uint32_t codecType, CodingFormat coding, uint32_t format);

// The largest progressive row buffer of the codings of the codec type (every
// coding for 0 or "Tul0") at a width of at least 1.
uint64_t RowBufferBound(uint32_t codecType, int32_t width);

}  // namespace vorel::components
