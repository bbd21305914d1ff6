// Named coding routines generated from each family's routine list.
//
// Every coding routine has one of a few argument lists. A family's list
// names each routine with its kind, pixel format, coding and implementation
// type; VOREL_DEFINE_ROUTINE turns a line into the named C function and a
// uniform thunk, and VOREL_ROUTINE_ENTRY into a row of the family's routine
// table, which the family and universal entry points dispatch through.
#pragma once

#include <cstdint>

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
};

using RoutineThunk = CodecStatus (*)(const RoutineCall&);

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
  RoutineThunk call;
  // The routine's coded-size bound B for an image, and the bytes of
  // rowBuffer it may use (0 when it takes none); what a caller allocates.
  int64_t (*codedBound)(int32_t width, int32_t height);
  int64_t (*rowBufferBytes)(int32_t width);
};

template <class T>
struct UnwrapType;
template <class T>
struct UnwrapType<void(T)> {
  using type = T;
};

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

// The call record built from each signature's parameters.
#define VOREL_CALL_kEnc {width, height, rowBytes, const_cast<void*>(baseAddr), 0, wordPos, bitPos, codedBuffer, nullptr, 1}
#define VOREL_CALL_kEncM \
  {width, height, rowBytes, const_cast<void*>(baseAddr), ycbcrMatrix, wordPos, bitPos, codedBuffer, nullptr, 1}
#define VOREL_CALL_kDec {width, height, rowBytes, baseAddr, 0, wordPos, bitPos, const_cast<void*>(codedBuffer), nullptr, 1}
#define VOREL_CALL_kDecF \
  {width, height, rowBytes, baseAddr, 0, wordPos, bitPos, const_cast<void*>(codedBuffer), nullptr, alphaFill}
#define VOREL_CALL_kDecM \
  {width, height, rowBytes, baseAddr, ycbcrMatrix, wordPos, bitPos, const_cast<void*>(codedBuffer), nullptr, 1}
#define VOREL_CALL_kDecMF \
  {width, height, rowBytes, baseAddr, ycbcrMatrix, wordPos, bitPos, const_cast<void*>(codedBuffer), nullptr, alphaFill}
#define VOREL_CALL_kDecP \
  {width, height, rowBytes, baseAddr, 0, wordPos, bitPos, const_cast<void*>(codedBuffer), rowBuffer, 1}
#define VOREL_CALL_kDecPF \
  {width, height, rowBytes, baseAddr, 0, wordPos, bitPos, const_cast<void*>(codedBuffer), rowBuffer, alphaFill}
#define VOREL_CALL_kDecPM \
  {width, height, rowBytes, baseAddr, ycbcrMatrix, wordPos, bitPos, const_cast<void*>(codedBuffer), rowBuffer, 1}
#define VOREL_CALL_kDecPMF                                                                                       \
  {width, height, rowBytes, baseAddr, ycbcrMatrix, wordPos, bitPos, const_cast<void*>(codedBuffer), rowBuffer, \
   alphaFill}

#define VOREL_DIRECTION_kEnc ::vorel::Direction::kEncode
#define VOREL_DIRECTION_kEncM ::vorel::Direction::kEncode
#define VOREL_DIRECTION_kDec ::vorel::Direction::kDecode
#define VOREL_DIRECTION_kDecF ::vorel::Direction::kDecode
#define VOREL_DIRECTION_kDecM ::vorel::Direction::kDecode
#define VOREL_DIRECTION_kDecMF ::vorel::Direction::kDecode
#define VOREL_DIRECTION_kDecP ::vorel::Direction::kDecode
#define VOREL_DIRECTION_kDecPF ::vorel::Direction::kDecode
#define VOREL_DIRECTION_kDecPM ::vorel::Direction::kDecode
#define VOREL_DIRECTION_kDecPMF ::vorel::Direction::kDecode

// Declaration of a named routine and of its thunk.
#define VOREL_DECLARE_ROUTINE(SIG, NAME, FORMAT, CODING, VECTOR, IMPL) \
  extern "C" CodecStatus NAME(VOREL_PARAMS_##SIG);                     \
  namespace vorel::thunk {                                             \
  CodecStatus NAME(const ::vorel::RoutineCall& call);                  \
  }

// Definition: the named C function and its thunk. IMPL is a parenthesised
// type with `static CodecStatus Run(const char* name, const RoutineCall&)`.
#define VOREL_DEFINE_ROUTINE(SIG, NAME, FORMAT, CODING, VECTOR, IMPL)         \
  extern "C" CodecStatus NAME(VOREL_PARAMS_##SIG) {                            \
    const ::vorel::RoutineCall call VOREL_CALL_##SIG;                          \
    return ::vorel::UnwrapType<void IMPL>::type::Run(#NAME, call);             \
  }                                                                            \
  namespace vorel::thunk {                                                     \
  CodecStatus NAME(const ::vorel::RoutineCall& call) {                         \
    return ::vorel::UnwrapType<void IMPL>::type::Run(#NAME, call);             \
  }                                                                            \
  }

// A row of a routine table. IMPL also has static CodedBound(width, height)
// and RowBufferBytes(width).
#define VOREL_ROUTINE_ENTRY(SIG, NAME, FORMAT, CODING, VECTOR, IMPL)                                  \
  {#NAME,                                                                                         \
   FORMAT,                                                                                        \
   CODING,                                                                                        \
   VOREL_DIRECTION_##SIG,                                                                         \
   VECTOR,                                                                                        \
   ::vorel::Signature::SIG,                                                                       \
   &::vorel::thunk::NAME,                                                                         \
   &::vorel::UnwrapType<void IMPL>::type::CodedBound,                                             \
   &::vorel::UnwrapType<void IMPL>::type::RowBufferBytes},
