// Shared steps of the encode, decode and verify-decode entry points.
#include "core/dispatch.h"

#include "core/checks.h"
#include "core/routine_registry.h"

namespace vorel {

// The tests run in a fixed order, so when several pointers are null the status names the first:
// wordPos, then bitPos, then codedBuffer. The pointers are compared but not dereferenced.
CodecStatus NullCursor(const int32_t* wordPos, const uint32_t* bitPos, const void* codedBuffer) {
  if (wordPos == nullptr) return kVorelNullWordPos;
  if (bitPos == nullptr) return kVorelNullBitPos;
  if (codedBuffer == nullptr) return kVorelNullCodedBuffer;
  return kVorelOk;
}

// Adds in unsigned arithmetic, so a cursor near INT32_MAX wraps instead of overflowing a signed
// int. wordPos is dereferenced unchecked and must not be null.
void SkipFrameHeader(int32_t* wordPos) {
  *wordPos = static_cast<int32_t>(static_cast<uint32_t>(*wordPos) + kFrameHeaderWords);
}

CodecStatus EncodeWithHeader(PixelFormat format, CodingFormat coding, const RoutineCall& call) {
  if (coding == 0) return kVorelUnsupported;
  // The header goes out before the routine lookup, so kVorelUnsupported for a missing routine,
  // unlike the return above, comes after the header was written.
  WriteFrameHeader(call.codedBuffer, call.wordPos, coding);
  const RoutineEntry* routine = FindRoutine(Direction::kEncode, format, coding, false);
  return routine != nullptr ? routine->call(call) : kVorelUnsupported;
}

namespace {

// Widens before negating because -INT32_MIN does not fit in 32 bits; here it yields 2147483648.
uint64_t AbsoluteStride(int32_t rowBytes) {
  return static_cast<uint64_t>(rowBytes < 0 ? -static_cast<int64_t>(rowBytes) : static_cast<int64_t>(rowBytes));
}

CodecStatus ScalarBehindVectorCheck(const PixelFormatInfo& f, const CodingInfo& c, const RoutineEntry& scalar,
                                    const RoutineCall& call) {
  const CheckKind kind = c.interlaced ? CheckKind::kPlain : CheckKind::kRowBufferStride16;
  const CodecStatus check =
      RunCheck(kind, CheckBitsPerPixel(f, c.alpha), CheckAlignMask(f, true), call.width, call.height,
               call.rowBytes, call.baseAddr, call.wordPos, call.bitPos, call.codedBuffer, call.rowBuffer,
               StoredRowBytes(f, call.width));
  // These statuses end the call before the scalar routine runs; any other non-zero check result is
  // held back as a warning.
  if ((check >= 1 && check <= 15) || check == kVorelMisalignedRowBytes) return check;
  // A warning is the vector routine's own: its check runs the tests in the
  // same order with its own masks, so it names the first that fails.
  const CodecStatus s = scalar.call(call);
  // A scalar failure outranks the held warning. If the scalar returns OK or an alignment warning
  // of its own, the check's warning replaces it; with a clean check, the scalar status stands.
  const bool warning = s == kVorelOk || (s >= kVorelMisalignedBaseAddr && s <= kVorelMisalignedCodedBuffer);
  return warning && check != kVorelOk ? check : s;
}

}  // namespace

CodecStatus DecodeWithVectorChoice(const PixelFormatInfo& f, const CodingInfo& c, uint32_t decodeFlags,
                                   const RoutineCall& call) {
  const bool vectorAllowed = (decodeFlags & VOREL_DECODE_VECTOR_ALLOWED) != 0;
  const bool sseAvailable = (decodeFlags & VOREL_DECODE_SSE_AVAILABLE) != 0;
  const RoutineEntry* scalar = FindRoutine(Direction::kDecode, f.code, c.code, false);
  // A stride of -1920 passes as 1920, while 1928 leaves remainder 8 and goes scalar. This precedes
  // the SSE test, so calls taking this branch never need SSE.
  if (!HasVectorDecode(f.code, c.code) || !vectorAllowed || AbsoluteStride(call.rowBytes) % 16 != 0) {
    return scalar != nullptr ? scalar->call(call) : kVorelUnsupported;
  }
  if (!sseAvailable) return kVorelUnsupported;
  const RoutineEntry* vector = FindRoutine(Direction::kDecode, f.code, c.code, true);
  if (vector != nullptr && VectorNeedsMet(f.code, c.code, call.baseAddr, call.rowBuffer)) return vector->call(call);
  if (scalar == nullptr) return kVorelUnsupported;
  return ScalarBehindVectorCheck(f, c, *scalar, call);
}

}  // namespace vorel
