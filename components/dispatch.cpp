// Lookup, dispatch and CanDo over the constant selector tables.
#include "components/dispatch.h"

#include "platform/platform.h"

namespace vorel::components {

// The result points into the constant table, so callers must not free it; null covers both an
// out-of-range selector and an empty entry.
const SelectorEntry* Lookup(const SelectorTable& table, int16_t selector) {
  const SelectorEntry* entry = nullptr;
  if (selector < 0) {
    // With negativeCount 5, selector -5 gives entry 0 and -1 gives entry 4, while -6 gives -1 and
    // is rejected.
    const int32_t i = selector + table.negativeCount;
    if (i < 0) return nullptr;
    entry = &table.negative[i];
  } else {
    // Selector 0x0102 splits into range 1, entry 2.
    const int32_t r = selector >> 8;
    if (r >= table.rangeCount) return nullptr;
    const SelectorRange& range = table.ranges[r];
    const int16_t i = static_cast<int16_t>(selector & 0xFF);
    // This check also keeps the null entries pointer of a range with count 0 from being read.
    if (i >= range.count) return nullptr;
    entry = &range.entries[i];
  }
  return entry->kind == EntryKind::kEmpty ? nullptr : entry;
}

namespace {
// The cast holds only for decompressor storage, so both callers test the kind first.
VorelInstance BaseOf(void* storage) {
  return storage == nullptr ? nullptr : static_cast<VorelDecompressorGlobals*>(storage)->baseCodec;
}
}  // namespace

int32_t Dispatch(Kind kind, const SelectorTable& table, VorelParameters* params, void* storage) {
  if (params == nullptr) return VOREL_HOST_BAD_ARGUMENT;
  const SelectorEntry* entry = Lookup(table, params->selector);
  if (entry == nullptr) {
    // Only absent or empty entries reach the base codec; an unimplemented one is answered below.
    if (kind == Kind::kDecompressor) return platform::DelegateComponentCall(params, BaseOf(storage));
    return VOREL_HOST_BAD_SELECTOR;
  }
  switch (entry->kind) {
    case EntryKind::kNoError:
      return 0;
    case EntryKind::kHandler:
      if (entry->procInfo != 0) return entry->thunk(storage, params);
      return VOREL_HOST_BAD_SELECTOR;
    default:
      return VOREL_HOST_BAD_SELECTOR;
  }
}

int32_t CanDo(Kind kind, const SelectorTable& table, void* storage, int16_t selector) {
  const SelectorEntry* entry = Lookup(table, selector);
  // A no-error entry counts as supported.
  if (entry != nullptr && entry->kind != EntryKind::kUnimplemented) return 1;
  if (kind != Kind::kDecompressor) return 0;
  const VorelInstance base = BaseOf(storage);
  return base == nullptr ? 0 : platform::CallComponentCanDo(base, selector);
}

}  // namespace vorel::components
