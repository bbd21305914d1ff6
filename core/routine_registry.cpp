// The list of every family's routine table, and the facts about vector
// decode forms that the dispatch needs before those routines exist.
#include "core/routine_registry.h"

#include <cstdint>

#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "families/ycbcr8_422/routines.h"
#include "families/ycbcr8_422_signed/routines.h"

namespace vorel {

// One line per family table.
const RoutineTable kRoutineTables[] = {
    {kYCbCrA8bv4224Routines, &kYCbCrA8bv4224RoutineCount},
    {kYCbCr8bw422Routines, &kYCbCr8bw422RoutineCount},
};
const size_t kRoutineTableCount = sizeof(kRoutineTables) / sizeof(kRoutineTables[0]);

const RoutineEntry* FindRoutine(Direction direction, PixelFormat format, CodingFormat coding, bool vector) {
  for (const RoutineTable& t : kRoutineTables) {
    for (size_t i = 0; i < *t.count; ++i) {
      const RoutineEntry& e = t.entries[i];
      if (e.format == format && e.coding == coding && e.direction == direction && e.vector == vector) return &e;
    }
  }
  return nullptr;
}

namespace {

// A set of (coding, pixel format) pairs: every listed coding with every
// listed format. Unused places hold 0, which is neither.
struct PairSet {
  CodingFormat codings[4];
  PixelFormat formats[7];
};

template <size_t N>
bool Contains(const PairSet (&sets)[N], PixelFormat format, CodingFormat coding) {
  if (format == 0 || coding == 0) return false;
  for (const PairSet& s : sets) {
    bool codingListed = false;
    for (CodingFormat c : s.codings) codingListed = codingListed || c == coding;
    if (!codingListed) continue;
    for (PixelFormat f : s.formats) {
      if (f == format) return true;
    }
  }
  return false;
}

using namespace pf;

constexpr PairSet kVectorDecodes[] = {
    {{cf::kRGB8bfp, cf::kRGB8bfi, cf::kRGBA8bfp, cf::kRGBA8bfi}, {k32}},
    {{cf::kRGB10bfp, cf::kRGB10bfi, cf::kRGBA10bfp, cf::kRGBA10bfi}, {k32, kb64a, kF10k, kF210}},
    {{cf::kYCbCr8bv444p, cf::kYCbCr8bv444i, cf::kYCbCrA8bv4444p, cf::kYCbCrA8bv4444i},
     {kv408, k2vuy, kyuvs, kUYVY}},
    {{cf::kYCbCr8bu444p, cf::kYCbCr8bu444i, cf::kYCbCrA8bu4444p, cf::kYCbCrA8bu4444i},
     {kr408, k2vuy, kyuvs, kUYVY}},
    {{cf::kYCbCr10bv444p, cf::kYCbCr10bv444i, cf::kYCbCrA10bv4444p, cf::kYCbCrA10bv4444i},
     {kv410, kv408, kv216, kv210, k2vuy, kyuvs, kUYVY}},
    {{cf::kYCbCr8bv422p, cf::kYCbCr8bv422i, cf::kYCbCrA8bv4224p, cf::kYCbCrA8bv4224i}, {k2vuy, kyuvs, kUYVY}},
    {{cf::kYCbCr10bv422p, cf::kYCbCr10bv422i, cf::kYCbCrA10bv4224p, cf::kYCbCrA10bv4224i},
     {kv216, kv210, k2vuy, kyuvs, kUYVY}},
};

// Vector routines that store whole 16-byte groups from the row start.
constexpr PairSet kBaseAddr16[] = {
    {{cf::kYCbCr10bv444p, cf::kYCbCrA10bv4444p}, {kv410, kv408, kv216, kv210, k2vuy, kyuvs, kUYVY}},
    {{cf::kYCbCr10bv444i, cf::kYCbCrA10bv4444i}, {kv216, kv210}},
    {{cf::kYCbCr10bv422p, cf::kYCbCrA10bv4224p}, {kUYVY, k2vuy, kyuvs, kv210}},
    {{cf::kYCbCr10bv422i, cf::kYCbCrA10bv4224i}, {kv210}},
};

// Progressive vector routines that keep the previous row with aligned loads.
constexpr PairSet kRowBuffer16[] = {
    {{cf::kYCbCr8bv444p, cf::kYCbCrA8bv4444p, cf::kYCbCr8bu444p, cf::kYCbCrA8bu4444p}, {k2vuy, kyuvs, kUYVY}},
    {{cf::kRGB10bfp, cf::kRGBA10bfp}, {kF10k, kF210, k32}},
};

bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }

}  // namespace

bool HasVectorDecode(PixelFormat format, CodingFormat coding) { return Contains(kVectorDecodes, format, coding); }

bool VectorNeedsMet(PixelFormat format, CodingFormat coding, const void* baseAddr, const void* rowBuffer) {
  if (Contains(kBaseAddr16, format, coding) && !Aligned16(baseAddr)) return false;
  if (Contains(kRowBuffer16, format, coding) && !Aligned16(rowBuffer)) return false;
  return true;
}

}  // namespace vorel
