// Exported entry points of the signed-chroma 4:2:2 family: encoder, decoder,
// verify-decoder and the two buffer-size queries.
//
// The entry points handle the frame header, the cursor and the choice of
// routine only; every routine is reached through the family's routine table.
// The family has no vector routines, so the scalar routine always runs.
#include "families/ycbcr8_422_signed/entry.h"

#include <cstddef>
#include <cstdint>

#include "core/coding_format.h"
#include "core/dispatch.h"
#include "core/routine_registry.h"
#include "core/fourcc.h"
#include "families/ycbcr8_422_signed/routines.h"

namespace vorel::ycc422s {
namespace {

// Indexed by the interlaced bit.
constexpr CodingFormat kCodings[2] = {cf::kYCbCr8bw422p, cf::kYCbCr8bw422i};

bool FamilyCoding(CodingFormat coding) { return coding == cf::kYCbCr8bw422p || coding == cf::kYCbCr8bw422i; }

CodecStatus RunDecodeRoutine(PixelFormat format, CodingFormat coding, uint32_t decodeFlags, const RoutineCall& call) {
  const PixelFormatInfo* f = FindPixelFormat(format);
  if (f == nullptr || f->code != Fcc("yuvu")) return kVorelUnsupported;
  return DecodeWithVectorChoice(*f, *FindCoding(coding), decodeFlags, call);
}

}  // namespace

const RoutineEntry* FindRoutine(Direction direction, PixelFormat format, CodingFormat coding) {
  if (!FamilyCoding(coding)) return nullptr;
  return vorel::FindRoutine(direction, format, coding, false);
}

}  // namespace vorel::ycc422s

extern "C" {

CodingFormat YCbCr8bw422CodingFormatFor(PixelFormat pixelFormat, uint32_t codingFlags) {
  if (pixelFormat != vorel::Fcc("yuvu")) return 0;
  return vorel::ycc422s::kCodings[(codingFlags & VOREL_CODING_INTERLACED) != 0 ? 1 : 0];
}

CodecStatus VorelYCbCr8bw422Encode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height,
                                   int32_t rowBytes, const void* baseAddr, int32_t* wordPos, uint32_t* bitPos,
                                   void* codedBuffer) {
  using namespace vorel;
  if (const CodecStatus s = NullCursor(wordPos, bitPos, codedBuffer)) return s;
  const RoutineCall call{width, height, rowBytes, const_cast<void*>(baseAddr), 0, wordPos, bitPos, codedBuffer,
                         nullptr, 1};
  return EncodeWithHeader(pixelFormat, YCbCr8bw422CodingFormatFor(pixelFormat, codingFlags), call);
}

CodecStatus VorelYCbCr8bw422Decode(PixelFormat pixelFormat, int32_t width, int32_t height, int32_t rowBytes,
                                   void* baseAddr, int32_t* wordPos, uint32_t* bitPos, const void* codedBuffer,
                                   uint32_t decodeFlags, void* rowBuffer) {
  using namespace vorel;
  if (const CodecStatus s = NullCursor(wordPos, bitPos, codedBuffer)) return s;
  // The header sits at word wordPos of the buffer as passed, whatever bitPos
  // holds. A coding outside the family leaves the cursor as it was; past
  // that point the cursor steps over the header and is realigned even when
  // the magic is refused.
  const bool magicOk = FrameHeaderMagicOk(codedBuffer, *wordPos, true);
  const CodingFormat coding = JU(FrameHeaderCoding(codedBuffer, *wordPos));
  if (!ycc422s::FamilyCoding(coding)) return kVorelUnsupported;
  SkipFrameHeader(wordPos);
  const void* aligned = RealignCodedBuffer(codedBuffer, bitPos);
  if (!magicOk) return kVorelUnsupported;
  const RoutineCall call{width,  height, rowBytes, baseAddr, 0, wordPos, bitPos, const_cast<void*>(aligned),
                         rowBuffer, 1};
  return ycc422s::RunDecodeRoutine(pixelFormat, coding, decodeFlags, call);
}

CodecStatus VorelYCbCr8bw422Redecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height,
                                     int32_t rowBytes, void* baseAddr, int32_t* wordPos, uint32_t* bitPos,
                                     const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer) {
  using namespace vorel;
  if (const CodecStatus s = NullCursor(wordPos, bitPos, codedBuffer)) return s;
  // Only the frame the encoder wrote for these arguments passes: the written
  // header form and exactly the chosen code, unnormalised. The buffer is used
  // as given.
  const CodingFormat expected = YCbCr8bw422CodingFormatFor(pixelFormat, codingFlags);
  if (expected == 0) return kVorelUnsupported;
  const bool magicOk = FrameHeaderMagicOk(codedBuffer, *wordPos, false);
  if (FrameHeaderCoding(codedBuffer, *wordPos) != expected) return kVorelUnsupported;
  SkipFrameHeader(wordPos);
  if (!magicOk) return kVorelUnsupported;
  const RoutineCall call{width,  height, rowBytes, baseAddr, 0, wordPos, bitPos, const_cast<void*>(codedBuffer),
                         rowBuffer, 1};
  return ycc422s::RunDecodeRoutine(pixelFormat, expected, decodeFlags, call);
}

uint32_t VorelYCbCr8bw422CodingBufferSize(int32_t codingIndex, int32_t width, int32_t height) {
  // 0 is the interlaced coding, any other index the progressive one; the two
  // bounds are equal.
  return codingIndex == 0 ? YCbCr8bw422iCodingBufferSize(width, height)
                          : YCbCr8bw422pCodingBufferSize(width, height);
}

uint32_t VorelYCbCr8bw422ImageBufferSize(uint32_t codingFlags, int32_t width) {
  (void)codingFlags;
  return YCbCr8bw422pRowBufferSize(width);
}

}  // extern "C"
