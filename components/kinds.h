// The components of each kind, in the order of their entry points (Qd_,
// Qd0..Qd6; Qe_, Qe0..Qe6; Qt2..Qt6): their selector tables; the entries
// every kind shares; the exported entry points.
#pragma once

#include <array>
#include <cstdint>

#include "components/dispatch.h"
#include "components/instance.h"

namespace vorel::components {

using TableFunction = const SelectorTable& (*)();

extern const TableFunction kDecompressorTables[8];
extern const TableFunction kCompressorTables[8];
extern const TableFunction kTranscoderTables[5];

// Selectors -6 to -1, alike in every kind: target, register (refused),
// version, can do, close, open.
template <class Record, auto CanDoHandler, auto CloseHandler, auto OpenHandler>
constexpr std::array<SelectorEntry, 6> InstanceSelectors() {
  return {HandlerEntry<&TargetHandler<Record>>(0x3F0), kUnimplemented, HandlerEntry<&VersionHandler<Record>>(0xF0),
          HandlerEntry<CanDoHandler>(0x2F0),           HandlerEntry<CloseHandler>(0x3F0),
          HandlerEntry<OpenHandler>(0x3F0)};
}

}  // namespace vorel::components

// The table array and the exported entry points of a kind: LIST(X, T)
// names each component as X(T, entry point, traits), T the kind's template
// (with its kKind and Table()).
#define VOREL_TABLE_OF(T, name, traits) &T<traits>::Table,
#define VOREL_ENTRY_OF(T, name, traits)                                                              \
  extern "C" VOREL_HOST_API int32_t name(VorelParameters* params, void* storage) {                \
    using Component = ::vorel::components::T<::vorel::components::traits>;                          \
    return ::vorel::components::Dispatch(Component::kKind, Component::Table(), params, storage);  \
  }
#define VOREL_DEFINE_COMPONENTS(LIST, T, tables)                  \
  namespace vorel::components {                                   \
  const TableFunction tables[] = {LIST(VOREL_TABLE_OF, T)};       \
  }                                                               \
  LIST(VOREL_ENTRY_OF, T)
