// Routine lookup over every family's table.
#include "core/routine_registry.h"

namespace vorel {

const RoutineEntry* FindRoutine(Direction direction, PixelFormat format, CodingFormat coding, bool vector) {
  // Coding 0 is refused before the search, so it finds nothing even if a table row carries it.
  if (coding == 0) return nullptr;
  for (size_t i = 0; i < kFamilyCount; ++i) {
    for (const RoutineEntry& e : *kFamilies[i]->routines) {
      // The vector flag must match exactly: asking for a vector routine no table holds gives
      // nullptr, not the scalar one, so falling back is up to the caller.
      if (e.format == format && e.coding == coding && e.direction == direction && e.vector == vector) return &e;
    }
  }
  return nullptr;
}

bool HasVectorDecode(PixelFormat format, CodingFormat coding) {
  for (size_t i = 0; i < kFamilyCount; ++i) {
    const FamilyDescription& d = *kFamilies[i];
    for (size_t k = 0; k < d.vectorFormCount; ++k) {
      // Reads the declared forms, not the routine tables, so this can be true where FindRoutine
      // with vector set returns nullptr.
      if (d.vectorForms[k].coding == coding && d.vectorForms[k].format == format) return true;
    }
  }
  return false;
}

const FamilyDescription* FamilyOf(CodingFormat coding) {
  const CodingInfo* c = FindCoding(coding);
  if (c == nullptr) return nullptr;
  for (size_t i = 0; i < kFamilyCount; ++i) {
    if (kFamilies[i]->family == c->family) return kFamilies[i];
  }
  // Reached when the catalogue knows the coding but kFamilies has no entry for its family.
  return nullptr;
}

const FamilyDescription* FamilyOfCodecType(uint32_t codecType) {
  for (size_t i = 0; i < kFamilyCount; ++i) {
    if (kFamilies[i]->codecType == codecType) return kFamilies[i];
  }
  return nullptr;
}

}  // namespace vorel
