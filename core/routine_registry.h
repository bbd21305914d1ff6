// Every family's routine table in one place. The universal entry points find
// their coding routines here, so a family's routines are reached as soon as
// its table is listed in routine_registry.cpp, and a pair whose routine is
// not built yet is simply not found.
#pragma once

#include <cstddef>

#include "core/codec_api.h"
#include "core/routine.h"

namespace vorel {

struct RoutineTable {
  const RoutineEntry* entries;
  const size_t* count;  // defined beside the table, in the family's own unit
};

extern const RoutineTable kRoutineTables[];
extern const size_t kRoutineTableCount;

// The routine for (direction, pixel format, coding, vector), or nullptr when
// no listed table holds it.
const RoutineEntry* FindRoutine(Direction direction, PixelFormat format, CodingFormat coding, bool vector);

// Whether decoding `coding` into `format` has a vector form at all, built or
// not: the decoders choose it by the flags and the stride alone.
bool HasVectorDecode(PixelFormat format, CodingFormat coding);

// Some vector decode routines also need a 16-byte aligned `baseAddr` or
// `rowBuffer`, which their own checks do not test; false when a need is
// broken, and the caller then keeps to the scalar routine.
bool VectorNeedsMet(PixelFormat format, CodingFormat coding, const void* baseAddr, const void* rowBuffer);

}  // namespace vorel
