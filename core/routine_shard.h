// The bodies of the named routines, compiled in shards.
//
// A family's routine lists are included by N generated source files (see
// vorel_routine_shards in CMakeLists.txt); each line's body is instantiated
// in the file its shard key names (a hash of the key type, modulo N). A
// routine's key is the rows it runs (`Impl::ShardKey`): the routines that
// share a coding's rows and frame, as every converting route of a coding
// with one kind of groups does, land in one file, which compiles those
// rows once; the named functions and the routine table, compiled
// elsewhere, only refer to the bodies.
//
// A shard file defines VOREL_SHARD_INDEX and VOREL_SHARD_COUNT, includes
// this header and the family's implementation headers, then:
//
//   #define X VOREL_SHARD_ROUTINE
//   #include "families/<family>/routines.def"
//   #undef X
#pragma once

#include <cstdint>
#include <string_view>

#include "core/routine.h"

namespace vorel {

template <class Impl>
CodecStatus RunRoutine(const char* name, const RoutineCall& call) {
  return Impl::Run(name, call);
}

// A hash of a type's name, the same in every file a compiler builds.
template <class T>
constexpr uint32_t TypeNameHash() {
  uint32_t h = 2166136261u;  // FNV-1a
  for (const char ch : std::string_view(__PRETTY_FUNCTION__)) {
    h ^= static_cast<unsigned char>(ch);
    h *= 16777619u;
  }
  return h;
}

template <class Impl>
constexpr int ShardOf(int count) {
  if constexpr (requires { typename Impl::ShardKey; }) {
    return static_cast<int>(TypeNameHash<typename Impl::ShardKey>() % static_cast<uint32_t>(count));
  } else {
    return static_cast<int>(TypeNameHash<Impl>() % static_cast<uint32_t>(count));
  }
}

template <bool kHere, class Impl>
struct ShardPick {};
template <class Impl>
struct ShardPick<true, Impl> {
  static CodecStatus Use(const char* name, const RoutineCall& call) { return RunRoutine<Impl>(name, call); }
};

}  // namespace vorel

#define VOREL_SHARD_ROUTINE(SIG, NAME, IMPL)                                                                    \
  template struct ::vorel::ShardPick<::vorel::ShardOf<::vorel::UnwrapType<void IMPL>::type>(VOREL_SHARD_COUNT) == \
                                         VOREL_SHARD_INDEX,                                                     \
                                     ::vorel::UnwrapType<void IMPL>::type>;
