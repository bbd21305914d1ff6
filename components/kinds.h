// The components of each kind, in the order of their entry points: the
// lists they come from, and the counts taken from them; their selector
// tables; the entries every kind shares; the exported entry points.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "components/dispatch.h"
#include "components/instance.h"

// The components of a kind: LIST(X, T) names each component as X(T,
// entry point, traits), T the kind's template (with its kKind and Table());
// the traits are defined where the kind is. A kind with a generic component
// and one for each family's codec type lists P_ and P0 to P6, each over the
// traits kP_, kP0 to kP6.
#define VOREL_GENERIC_AND_FAMILY_COMPONENTS(X, T, P)                                                   \
  X(T, P##_, k##P##_) X(T, P##0, k##P##0) X(T, P##1, k##P##1) X(T, P##2, k##P##2) X(T, P##3, k##P##3) \
      X(T, P##4, k##P##4) X(T, P##5, k##P##5) X(T, P##6, k##P##6)
#define VOREL_DECOMPRESSORS(X, T) VOREL_GENERIC_AND_FAMILY_COMPONENTS(X, T, Qd)
#define VOREL_COMPRESSORS(X, T) VOREL_GENERIC_AND_FAMILY_COMPONENTS(X, T, Qe)
#define VOREL_TRANSCODERS(X, T) X(T, Qt2, kQt2) X(T, Qt3, kQt3) X(T, Qt4, kQt4) X(T, Qt5, kQt5) X(T, Qt6, kQt6)
#define VOREL_ONE_OF(T, name, traits) +1

namespace vorel::components {

// Each kind's count, from its list; the host's list (kComponents) holds the
// decompressors, then the compressors, then the transcoders, each kind in
// its list's order.
inline constexpr size_t kDecompressorCount = 0 VOREL_DECOMPRESSORS(VOREL_ONE_OF, );
inline constexpr size_t kCompressorCount = 0 VOREL_COMPRESSORS(VOREL_ONE_OF, );
inline constexpr size_t kTranscoderCount = 0 VOREL_TRANSCODERS(VOREL_ONE_OF, );
#undef VOREL_ONE_OF
inline constexpr size_t kFirstCompressor = kDecompressorCount;
inline constexpr size_t kFirstTranscoder = kFirstCompressor + kCompressorCount;
// The kind of component i of the host's list.
constexpr Kind KindAt(size_t i) {
  return i < kFirstCompressor ? Kind::kDecompressor : i < kFirstTranscoder ? Kind::kCompressor : Kind::kTranscoder;
}

using TableFunction = const SelectorTable& (*)();

extern const TableFunction kDecompressorTables[kDecompressorCount];
extern const TableFunction kCompressorTables[kCompressorCount];
extern const TableFunction kTranscoderTables[kTranscoderCount];

// Selectors -6 to -1, alike in every kind: target, register (refused),
// version, can do, close, open.
template <class Record, auto CanDoHandler, auto CloseHandler, auto OpenHandler>
constexpr std::array<SelectorEntry, 6> InstanceSelectors() {
  return {HandlerEntry<&TargetHandler<Record>>(0x3F0), kUnimplemented, HandlerEntry<&VersionHandler<Record>>(0xF0),
          HandlerEntry<CanDoHandler>(0x2F0),           HandlerEntry<CloseHandler>(0x3F0),
          HandlerEntry<OpenHandler>(0x3F0)};
}

}  // namespace vorel::components

// The table array and the exported entry points of a kind, from its list.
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
