// Selector tables, their lookup and the entry points' dispatch; handlers
// reached through typed thunks.
//
// A selector table is constant data: the negative entries (selector i - N
// for entry i) and up to three ranges of non-negative selectors (range r
// holds r x 256 + i). An entry is empty (absent), unimplemented (answered
// with 0x80008002), no-error (answered with 0) or a handler: a thunk that
// lays the request's parameter slots out as the handler's typed arguments,
// with the procedure-information word kept beside it as data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "components/components.h"

namespace vorel::components {

using Thunk = int32_t (*)(void* storage, const VorelParameters* params);

enum class EntryKind : uint8_t { kEmpty, kUnimplemented, kNoError, kHandler };

struct SelectorEntry {
  EntryKind kind = EntryKind::kEmpty;
  Thunk thunk = nullptr;
  uint32_t procInfo = 0;
  uint8_t arity = 0;  // parameters after the storage the handler takes
};

struct SelectorRange {
  int16_t count;
  const SelectorEntry* entries;  // null when count is 0
};

struct SelectorTable {
  int32_t negativeCount;
  const SelectorEntry* negative;
  int32_t rangeCount;  // 3 (decompressors, compressors) or 1 (transcoders)
  SelectorRange ranges[3];
};

enum class Kind : uint8_t { kDecompressor, kCompressor, kTranscoder };

// The entry of a selector, or null when the selector is absent from the
// table or its entry is empty.
const SelectorEntry* Lookup(const SelectorTable& table, int16_t selector);

// What an entry point does with a request.
int32_t Dispatch(Kind kind, const SelectorTable& table, VorelParameters* params, void* storage);

// The CanDo answer of a component of this kind for a selector.
int32_t CanDo(Kind kind, const SelectorTable& table, void* storage, int16_t selector);

// Parameters (after the storage) a procedure-information word describes:
// two bits per parameter from bit 6 on, the storage first.
constexpr uint8_t ProcInfoArity(uint32_t procInfo) {
  uint8_t n = 0;
  for (uint32_t word = procInfo >> 6; word != 0; word >>= 2) ++n;
  return n == 0 ? 0 : static_cast<uint8_t>(n - 1);
}

// A parameter slot as the handler's argument type.
template <class T>
T FromSlot(uintptr_t slot) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(slot);
  } else {
    return static_cast<T>(slot);
  }
}

template <auto Handler>
struct ThunkOf;
template <class Record, class... Args, int32_t (*Handler)(Record*, Args...)>
struct ThunkOf<Handler> {
  static constexpr uint8_t kArity = sizeof...(Args);
  static int32_t Call(void* storage, const VorelParameters* params) {
    if (params->paramSize / sizeof(uintptr_t) < kArity) return VOREL_HOST_BAD_ARGUMENT;
    return Spread(storage, params, std::index_sequence_for<Args...>{});
  }
  template <size_t... I>
  static int32_t Spread(void* storage, const VorelParameters* params, std::index_sequence<I...>) {
    return Handler(static_cast<Record*>(storage), FromSlot<Args>(params->params[I])...);
  }
};

template <auto Handler>
constexpr SelectorEntry HandlerEntry(uint32_t procInfo) {
  return SelectorEntry{EntryKind::kHandler, &ThunkOf<Handler>::Call, procInfo, ThunkOf<Handler>::kArity};
}
inline constexpr SelectorEntry kUnimplemented{EntryKind::kUnimplemented, nullptr, 0, 0};
inline constexpr SelectorEntry kNoError{EntryKind::kNoError, nullptr, 0, 0};

// A request answered with -8962 whatever its parameters (it takes those its
// procedure information names).
template <size_t>
using Slot = uintptr_t;
template <class Record, class Sequence>
struct PendingHandler;
template <class Record, size_t... I>
struct PendingHandler<Record, std::index_sequence<I...>> {
  static int32_t Handle(Record*, Slot<I>...) { return VOREL_COMPONENT_NOT_IMPLEMENTED; }
};
template <class Record, uint32_t ProcInfo>
constexpr SelectorEntry AnswersNotImplemented() {
  return HandlerEntry<&PendingHandler<Record, std::make_index_sequence<ProcInfoArity(ProcInfo)>>::Handle>(ProcInfo);
}

// The selector tables of the components, by index (VorelComponentAt).
const SelectorTable& SelectorTableOf(size_t component);

}  // namespace vorel::components
