// The bodies of the named routines, compiled in shards.
//
// A family's routine lists are included by N generated source files (see
// vorel_routine_shards in CMakeLists.txt); file k instantiates the body of
// every line whose place in the lists is k modulo N, so the routines of a
// family compile in parallel and no file grows with the family. The named
// functions and the routine table, compiled elsewhere, only refer to the
// bodies.
//
// A shard file defines VOREL_SHARD_INDEX and VOREL_SHARD_COUNT, includes
// this header and the family's implementation headers, then:
//
//   VOREL_SHARD_BEGIN
//   #define X VOREL_SHARD_ROUTINE
//   #include "families/<family>/routines.def"
//   #undef X
#pragma once

#include "core/routine.h"

namespace vorel {

template <class Impl>
CodecStatus RunRoutine(const char* name, const RoutineCall& call) {
  return Impl::Run(name, call);
}

template <bool kHere, class Impl>
struct ShardPick {};
template <class Impl>
struct ShardPick<true, Impl> {
  static CodecStatus Use(const char* name, const RoutineCall& call) { return RunRoutine<Impl>(name, call); }
};

}  // namespace vorel

#define VOREL_SHARD_BEGIN static constexpr int kVorelShardBase = __COUNTER__;

#define VOREL_SHARD_ROUTINE(SIG, NAME, IMPL)                                                                   \
  template struct ::vorel::ShardPick<((__COUNTER__ - kVorelShardBase - 1) % VOREL_SHARD_COUNT) ==             \
                                         VOREL_SHARD_INDEX,                                                   \
                                     ::vorel::UnwrapType<void IMPL>::type>;
