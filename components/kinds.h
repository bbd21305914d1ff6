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
// The list of a kind with a generic component and one for each family's
// codec type: P_ and P0 to P6, each over the traits kP_, kP0 to kP6.
#define VOREL_GENERIC_AND_FAMILY_COMPONENTS(X, T, P)                                                   \
  X(T, P##_, k##P##_) X(T, P##0, k##P##0) X(T, P##1, k##P##1) X(T, P##2, k##P##2) X(T, P##3, k##P##3) \
      X(T, P##4, k##P##4) X(T, P##5, k##P##5) X(T, P##6, k##P##6)
#define VOREL_DEFINE_COMPONENTS(LIST, T, tables)                  \
  namespace vorel::components {                                   \
  const TableFunction tables[] = {LIST(VOREL_TABLE_OF, T)};       \
  }                                                               \
  LIST(VOREL_ENTRY_OF, T)
