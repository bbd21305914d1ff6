// The universal entry points. The encoder takes its coding from the pixel
// format (Lf), the decoder from the frame header (JU), the verify-decoder
// expects the coding Lf gives; all three find the coding routine in the
// routine registry and return 7 for a pair whose routine is not built.
#include <cstdint>
#include <cstring>

#include "core/checks.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/routine_registry.h"

namespace vorel {
namespace {

// Null cursor or buffer pointers are answered before anything is read or
// written through them.
CodecStatus NullPointers(const int32_t* wordPos, const uint32_t* bitPos, const void* codedBuffer) {
  if (wordPos == nullptr) return kVorelNullWordPos;
  if (bitPos == nullptr) return kVorelNullBitPos;
  if (codedBuffer == nullptr) return kVorelNullCodedBuffer;
  return kVorelOk;
}

void SkipHeader(int32_t* wordPos) {
  *wordPos = static_cast<int32_t>(static_cast<uint32_t>(*wordPos) + kFrameHeaderWords);
}

bool IsRGBCoding(const CodingInfo& c) { return c.family == Family::kRGBA8bf || c.family == Family::kRGBA10bf; }

// An alpha coding names its alpha right after the colour model.
bool CodingHasAlpha(const CodingInfo& c) {
  return std::strncmp(c.name, "RGBA", 4) == 0 || std::strncmp(c.name, "YCbCrA", 6) == 0;
}

// The pairs a decoder serves at all: the R'G'B' codings decode into every
// layout but "yuvu", which only the signed-chroma codings serve; the other
// Y'CbCr codings have no routines into the 5- and 6-bit layouts or "b48r".
bool Served(const PixelFormatInfo& f, const CodingInfo& c) {
  if (c.family == Family::kYCbCr8bw422) return f.code == pf::kyuvu;
  if (f.code == pf::kyuvu) return false;
  if (IsRGBCoding(c)) return true;
  return f.code != pf::k16 && f.code != pf::kL555 && f.code != pf::kL565 && f.code != pf::kb48r;
}

uint64_t AbsoluteStride(int32_t rowBytes) {
  return static_cast<uint64_t>(rowBytes < 0 ? -static_cast<int64_t>(rowBytes) : static_cast<int64_t>(rowBytes));
}

// A vector choice whose vector routine is missing, or cannot take these
// addresses, runs the scalar twin behind the vector routine's own check, so
// the status is the one the vector routine would give.
CodecStatus ScalarBehindVectorCheck(const PixelFormatInfo& f, const CodingInfo& c, const RoutineEntry& scalar,
                                    const RoutineCall& call) {
  const CheckKind kind = c.interlaced ? CheckKind::kPlain : CheckKind::kRowBufferStride16;
  const CodecStatus check =
      RunCheck(kind, CheckBitsPerPixel(f, CodingHasAlpha(c)), CheckAlignMask(f, true), call.width, call.height,
               call.rowBytes, call.baseAddr, call.wordPos, call.bitPos, call.codedBuffer, call.rowBuffer,
               StoredRowBytes(f, call.width));
  if ((check >= 1 && check <= 15) || check == kVorelMisalignedRowBytes) return check;
  const CodecStatus s = scalar.call(call);
  return s == kVorelOk ? check : s;
}

// Runs the decode routine of a served pair: the vector form when the pair
// has one, vector code is allowed and the stride is a multiple of 16 (then
// SSE is required, with no scalar fall-back); else the scalar routine.
CodecStatus DecodePair(const PixelFormatInfo& f, const CodingInfo& c, uint32_t decodeFlags,
                       const RoutineCall& call) {
  const bool vectorAllowed = (decodeFlags & VOREL_DECODE_VECTOR_ALLOWED) != 0;
  const bool sseAvailable = (decodeFlags & VOREL_DECODE_SSE_AVAILABLE) != 0;
  const RoutineEntry* scalar = FindRoutine(Direction::kDecode, f.code, c.code, false);
  if (!HasVectorDecode(f.code, c.code) || !vectorAllowed || AbsoluteStride(call.rowBytes) % 16 != 0) {
    return scalar != nullptr ? scalar->call(call) : kVorelUnsupported;
  }
  if (!sseAvailable) return kVorelUnsupported;
  const RoutineEntry* vector = FindRoutine(Direction::kDecode, f.code, c.code, true);
  if (vector != nullptr && VectorNeedsMet(f.code, c.code, call.baseAddr, call.rowBuffer)) return vector->call(call);
  if (scalar == nullptr) return kVorelUnsupported;
  return ScalarBehindVectorCheck(f, c, *scalar, call);
}

}  // namespace
}  // namespace vorel

extern "C" {

CodecStatus VorelAnyEncode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height,
                           int32_t rowBytes, const void* baseAddr, int32_t* wordPos, uint32_t* bitPos,
                           void* codedBuffer) {
  using namespace vorel;
  if (const CodecStatus s = NullPointers(wordPos, bitPos, codedBuffer)) return s;
  const CodingFormat coding = Lf(pixelFormat, codingFlags);
  if (coding == 0) return kVorelUnsupported;
  WriteFrameHeader(codedBuffer, wordPos, coding);
  const RoutineEntry* routine = FindRoutine(Direction::kEncode, pixelFormat, coding, false);
  if (routine == nullptr) return kVorelUnsupported;
  const RoutineCall call{width, height, rowBytes, const_cast<void*>(baseAddr), 0, wordPos, bitPos, codedBuffer,
                         nullptr, 1};
  return routine->call(call);
}

CodecStatus VorelAnyDecode(PixelFormat pixelFormat, int32_t width, int32_t height, int32_t rowBytes,
                           void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                           const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer) {
  using namespace vorel;
  if (const CodecStatus s = NullPointers(wordPos, bitPos, codedBuffer)) return s;
  // The header is tested and its coding read before the realignment, which
  // happens on every path, a refused header included.
  const bool headerOk = FrameHeaderMagicOk(codedBuffer, *wordPos, true);
  const CodingFormat coding = JU(FrameHeaderCoding(codedBuffer, *wordPos));
  const void* realigned = RealignCodedBuffer(codedBuffer, bitPos);
  if (!headerOk) return kVorelUnsupported;
  SkipHeader(wordPos);
  const PixelFormatInfo* f = FindPixelFormat(pixelFormat);
  const CodingInfo* c = FindCoding(coding);
  if (f == nullptr || c == nullptr || !Served(*f, *c)) return kVorelUnsupported;
  const RoutineCall call{width, height, rowBytes, baseAddr, ycbcrMatrix, wordPos, bitPos, const_cast<void*>(realigned),
                         rowBuffer, 1};
  return DecodePair(*f, *c, decodeFlags, call);
}

CodecStatus VorelAnyRedecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height,
                             int32_t rowBytes, void* baseAddr, int32_t* wordPos, uint32_t* bitPos,
                             const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer) {
  using namespace vorel;
  if (const CodecStatus s = NullPointers(wordPos, bitPos, codedBuffer)) return s;
  const CodingFormat expected = Lf(pixelFormat, codingFlags);
  if (expected == 0) return kVorelUnsupported;
  // Only the written header form, and the coding word for word.
  const bool headerOk = FrameHeaderMagicOk(codedBuffer, *wordPos, false) &&
                        FrameHeaderCoding(codedBuffer, *wordPos) == expected;
  SkipHeader(wordPos);
  if (!headerOk) return kVorelUnsupported;
  // Only the R'G'B' layouts are verified here.
  const PixelFormatInfo* f = FindPixelFormat(pixelFormat);
  const CodingInfo* c = FindCoding(expected);
  if (f == nullptr || c == nullptr || f->model != ColourModel::kRGB || !Served(*f, *c)) return kVorelUnsupported;
  const RoutineCall call{width, height, rowBytes, baseAddr, 0, wordPos, bitPos, const_cast<void*>(codedBuffer),
                         rowBuffer, 1};
  return DecodePair(*f, *c, decodeFlags, call);
}

}  // extern "C"
