// A coding's size queries as a caller reaches them (its family's exported
// CodingBufferSize and ImageBufferSize), and its coded-size bound as the
// header writes it, in exact arithmetic: where the two differ, the query
// has wrapped.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/routine_registry.h"

namespace vorel::test {

// The coding's index in its family's CodingBufferSize: 0 interlaced with
// alpha, 1 interlaced, 2 progressive with alpha, 3 progressive.
inline int32_t CodingIndex(const CodingInfo& c) { return c.alpha ? (c.interlaced ? 0 : 2) : (c.interlaced ? 1 : 3); }

inline uint32_t Query(const CodingInfo& c, int32_t width, int32_t height) {
  return FamilyOf(c.code)->entryPoints->codingBufferSize(CodingIndex(c), width, height);
}
inline uint32_t RowBufferQuery(const CodingInfo& c, int32_t width) {
  return FamilyOf(c.code)->entryPoints->imageBufferSize(c.alpha ? VOREL_CODING_KEEP_ALPHA : 0u, width);
}

// The bound as the header writes it, exactly: a flag bit a row, every row
// raw, one more row of 16-bit codes and 4 bytes, over the coding's units
// (pixels, or pixel pairs in 4:2:2). The byte-wise formulas of the 8-bit
// codings are this one with the bits counted in bytes. Exact for widths up
// to 2^31 and heights up to 2^20.
inline uint64_t ExactBound(const CodingInfo& c, int32_t width, int32_t height) {
  const bool pairs = c.chroma == ChromaSampling::k422;
  const uint64_t samples = pairs ? (c.alpha ? 6 : 4) : (c.alpha ? 4 : 3);
  const uint64_t units = pairs ? (uint64_t(width) + 1) / 2 : uint64_t(width);
  const uint64_t h = uint64_t(height);
  return ((samples * static_cast<uint64_t>(c.bits) * units * h + 16 * samples * units + h + 7) >> 3) + 4;
}

}  // namespace vorel::test
