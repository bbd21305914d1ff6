// Named coding routines generated from each family's routine list.
//
// Every coding routine has one of a few argument lists. A family's list
// names each routine with its argument list and its implementation type:
//
//   X(kDecP, VorelYCbCr8bv422pTo2vuyDecode, (Decoder<Coding<false, true>, Dst2vuy>))
//
// The implementation type knows the routine's direction, pixel format,
// coding, vector flag and argument list; the list line is checked against
// them at compile time (the argument list, and the name, which the routine
// grammar builds from the coding name, the pixel format's token and the
// direction). VOREL_DEFINE_ROUTINE turns a line into the named C function,
// VOREL_ROUTINE_ENTRY into a row of the family's routine table, which the
// family and universal entry points dispatch through.
//
// The bodies (RunRoutine<Impl>) are instantiated apart, in shards: see
// core/routine_shard.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/codec_api.h"

namespace vorel {

// Every argument any routine takes.
struct RoutineCall {
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  void* baseAddr;
  int32_t ycbcrMatrix;
  int32_t* wordPos;
  uint32_t* bitPos;
  void* codedBuffer;
  void* rowBuffer;
  int32_t alphaFill;
  // Bits an entry point added to bitPos when it moved an unaligned coded
  // buffer back to a word boundary (0 for a direct call): a decoder reads
  // the same bytes as from an aligned copy of the caller's buffer.
  int32_t codedSkewBits = 0;
  // Bytes of the caller's coded buffer, from its start, that a decoder may
  // read (bits past them read as zero, as past the bound); negative: no
  // limit but the bound (the exported entry points).
  int64_t codedBytes = -1;
};

// A routine's body, instantiated in a shard (and emitted there even where
// it is inlined into its one use).
using RoutineBody = CodecStatus (*)(const char* name, const RoutineCall&);
template <class Impl>
[[gnu::used]] CodecStatus RunRoutine(const char* name, const RoutineCall& call);

enum class Direction : uint8_t { kEncode, kDecode };

// Argument lists.
enum class Signature : uint8_t {
  kEnc,       // width, height, rowBytes, baseAddr, wordPos, bitPos, codedBuffer
  kEncM,      // ... baseAddr, ycbcrMatrix, wordPos ...
  kDec,       // interlaced decoder
  kDecF,      // ... codedBuffer, alphaFill
  kDecM,      // ... baseAddr, ycbcrMatrix, wordPos ...
  kDecMF,
  kDecP,      // progressive decoder: ... codedBuffer, rowBuffer
  kDecPF,     // ... rowBuffer, alphaFill
  kDecPM,
  kDecPMF,
};

constexpr bool TakesRowBuffer(Signature s) {
  return s == Signature::kDecP || s == Signature::kDecPF || s == Signature::kDecPM || s == Signature::kDecPMF;
}
constexpr bool TakesMatrix(Signature s) {
  return s == Signature::kEncM || s == Signature::kDecM || s == Signature::kDecMF || s == Signature::kDecPM ||
         s == Signature::kDecPMF;
}
constexpr bool TakesAlphaFill(Signature s) {
  return s == Signature::kDecF || s == Signature::kDecMF || s == Signature::kDecPF || s == Signature::kDecPMF;
}

struct RoutineEntry {
  const char* name;
  PixelFormat format;
  CodingFormat coding;
  Direction direction;
  bool vector;
  Signature signature;
  RoutineBody body;
  // The routine's coded-size bound B for an image (its coding's size query's
  // answer, modulo 2^32 as the query forms it), and the bytes of rowBuffer it
  // may use (0 when it takes none); what a caller allocates. The row buffer
  // is -1 for a width whose row-buffer query wraps, which the routine
  // refuses (10).
  int64_t (*codedBound)(int32_t width, int32_t height);
  int64_t (*rowBufferBytes)(int32_t width);
  // Addresses a vector routine needs 16-byte aligned beyond what its own
  // check tests; the entry points keep to the scalar routine otherwise.
  bool needsAlignedBase;
  bool needsAlignedRowBuffer;

  CodecStatus call(const RoutineCall& c) const { return body(name, c); }
};

template <class T>
struct UnwrapType;
template <class T>
struct UnwrapType<void(T)> {
  using type = T;
};

// The name the routine grammar gives: "Vorel", the coding name, "From" and
// the pixel-format token and "Encode", or "To", the token and "Decode" or
// "DecodeSSE".
constexpr bool RoutineNameIs(std::string_view name, std::string_view codingName, Direction d,
                             std::string_view token, bool vector) {
  const std::string_view tail = d == Direction::kEncode ? "Encode" : vector ? "DecodeSSE" : "Decode";
  const std::string_view joint = d == Direction::kEncode ? "From" : "To";
  std::string_view rest = name;
  for (std::string_view part : {std::string_view("Vorel"), codingName, joint, token, tail}) {
    if (rest.substr(0, part.size()) != part) return false;
    rest.remove_prefix(part.size());
  }
  return rest.empty();
}

// Defaults of the optional facts of an implementation type.
template <class Impl>
constexpr bool NeedsAlignedBase() {
  if constexpr (requires { Impl::kNeedsAlignedBase; }) {
    return Impl::kNeedsAlignedBase;
  } else {
    return false;
  }
}
template <class Impl>
constexpr bool NeedsAlignedRowBuffer() {
  if constexpr (requires { Impl::kNeedsAlignedRowBuffer; }) {
    return Impl::kNeedsAlignedRowBuffer;
  } else {
    return false;
  }
}

}  // namespace vorel

// Parameter lists of each signature.
#define VOREL_PARAMS_kEnc \
  int32_t width, int32_t height, int32_t rowBytes, const void* baseAddr, int32_t* wordPos, uint32_t* bitPos, \
      void* codedBuffer
#define VOREL_PARAMS_kEncM                                                                                   \
  int32_t width, int32_t height, int32_t rowBytes, const void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos, \
      uint32_t* bitPos, void* codedBuffer
#define VOREL_PARAMS_kDec \
  int32_t width, int32_t height, int32_t rowBytes, void* baseAddr, int32_t* wordPos, uint32_t* bitPos, \
      const void* codedBuffer
#define VOREL_PARAMS_kDecF VOREL_PARAMS_kDec, int32_t alphaFill
#define VOREL_PARAMS_kDecM                                                                              \
  int32_t width, int32_t height, int32_t rowBytes, void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos, \
      uint32_t* bitPos, const void* codedBuffer
#define VOREL_PARAMS_kDecMF VOREL_PARAMS_kDecM, int32_t alphaFill
#define VOREL_PARAMS_kDecP VOREL_PARAMS_kDec, void* rowBuffer
#define VOREL_PARAMS_kDecPF VOREL_PARAMS_kDec, void* rowBuffer, int32_t alphaFill
#define VOREL_PARAMS_kDecPM VOREL_PARAMS_kDecM, void* rowBuffer
#define VOREL_PARAMS_kDecPMF VOREL_PARAMS_kDecM, void* rowBuffer, int32_t alphaFill

// The values each signature passes for what it does not take.
#define VOREL_ARG_MATRIX_kEnc 0
#define VOREL_ARG_MATRIX_kEncM ycbcrMatrix
#define VOREL_ARG_MATRIX_kDec 0
#define VOREL_ARG_MATRIX_kDecF 0
#define VOREL_ARG_MATRIX_kDecM ycbcrMatrix
#define VOREL_ARG_MATRIX_kDecMF ycbcrMatrix
#define VOREL_ARG_MATRIX_kDecP 0
#define VOREL_ARG_MATRIX_kDecPF 0
#define VOREL_ARG_MATRIX_kDecPM ycbcrMatrix
#define VOREL_ARG_MATRIX_kDecPMF ycbcrMatrix
#define VOREL_ARG_ROWBUF_kEnc nullptr
#define VOREL_ARG_ROWBUF_kEncM nullptr
#define VOREL_ARG_ROWBUF_kDec nullptr
#define VOREL_ARG_ROWBUF_kDecF nullptr
#define VOREL_ARG_ROWBUF_kDecM nullptr
#define VOREL_ARG_ROWBUF_kDecMF nullptr
#define VOREL_ARG_ROWBUF_kDecP rowBuffer
#define VOREL_ARG_ROWBUF_kDecPF rowBuffer
#define VOREL_ARG_ROWBUF_kDecPM rowBuffer
#define VOREL_ARG_ROWBUF_kDecPMF rowBuffer
#define VOREL_ARG_FILL_kEnc 1
#define VOREL_ARG_FILL_kEncM 1
#define VOREL_ARG_FILL_kDec 1
#define VOREL_ARG_FILL_kDecF alphaFill
#define VOREL_ARG_FILL_kDecM 1
#define VOREL_ARG_FILL_kDecMF alphaFill
#define VOREL_ARG_FILL_kDecP 1
#define VOREL_ARG_FILL_kDecPF alphaFill
#define VOREL_ARG_FILL_kDecPM 1
#define VOREL_ARG_FILL_kDecPMF alphaFill

// The call record built from each signature's parameters.
#define VOREL_CALL(SIG)                                                                                         \
  ::vorel::RoutineCall {                                                                                     \
    width, height, rowBytes, const_cast<void*>(static_cast<const void*>(baseAddr)), VOREL_ARG_MATRIX_##SIG,      \
        wordPos, bitPos, const_cast<void*>(static_cast<const void*>(codedBuffer)), VOREL_ARG_ROWBUF_##SIG,       \
        VOREL_ARG_FILL_##SIG                                                                                  \
  }

// Declaration of a named routine.
#define VOREL_DECLARE_ROUTINE(SIG, NAME, IMPL) extern "C" CodecStatus NAME(VOREL_PARAMS_##SIG);

// Definition of the named C function; its body is instantiated in a shard.
#define VOREL_DEFINE_ROUTINE(SIG, NAME, IMPL)                                              \
  extern "C" CodecStatus NAME(VOREL_PARAMS_##SIG) {                                        \
    return ::vorel::RunRoutine<::vorel::UnwrapType<void IMPL>::type>(#NAME, VOREL_CALL(SIG)); \
  }

// A row of a routine table, with the checks of the list line. IMPL has the
// facts of core/codec.h (RoutineFacts) and static CodedBound(width, height),
// RowBufferBytes(width).
#define VOREL_ROUTINE_ENTRY(SIG, NAME, IMPL)                                                                   \
  {#NAME,                                                                                                      \
   ::vorel::UnwrapType<void IMPL>::type::kFormat,                                                             \
   ::vorel::UnwrapType<void IMPL>::type::kCoding,                                                             \
   ::vorel::UnwrapType<void IMPL>::type::kDirection,                                                          \
   ::vorel::UnwrapType<void IMPL>::type::kVector,                                                             \
   ::vorel::Signature::SIG,                                                                                   \
   &::vorel::RunRoutine<::vorel::UnwrapType<void IMPL>::type>,                                                \
   &::vorel::UnwrapType<void IMPL>::type::CodedBound,                                                         \
   &::vorel::UnwrapType<void IMPL>::type::RowBufferBytes,                                                     \
   ::vorel::NeedsAlignedBase<::vorel::UnwrapType<void IMPL>::type>(),                                         \
   ::vorel::NeedsAlignedRowBuffer<::vorel::UnwrapType<void IMPL>::type>()},

// The checks of a list line: its argument list is the one the
// implementation takes, and its name the one the grammar gives.
#define VOREL_CHECK_ROUTINE(SIG, NAME, IMPL)                                                               \
  static_assert(::vorel::UnwrapType<void IMPL>::type::kSignature == ::vorel::Signature::SIG,               \
                #NAME ": the argument list is not the one its coding and pixel format take");               \
  static_assert(::vorel::RoutineNameIs(#NAME, ::vorel::UnwrapType<void IMPL>::type::CodingName(),            \
                                       ::vorel::UnwrapType<void IMPL>::type::kDirection,                    \
                                       ::vorel::UnwrapType<void IMPL>::type::Token(),                        \
                                       ::vorel::UnwrapType<void IMPL>::type::kVector),                       \
                #NAME ": the name is not the one its coding, pixel format and direction give");
