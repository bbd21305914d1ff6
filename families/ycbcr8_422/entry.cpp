// Exported entry points of the 8-bit Y'CbCr 4:2:2 family: encoder, decoder,
// verify-decoder and the two buffer-size queries.
//
// The entry points only handle the frame header, the cursor and the choice
// of routine; every routine is reached through the family's routine table,
// so a pair whose routine has not been built yet answers 7 like a pair the
// family does not serve.
#include "families/ycbcr8_422/entry.h"

#include <cstddef>
#include <cstdint>

#include "core/checks.h"
#include "core/coding_format.h"
#include "core/dispatch.h"
#include "core/routine_registry.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "families/ycbcr8_422/routines.h"

namespace vorel::ycc422 {
namespace {

// The pixel formats the family codes; whether one carries alpha (so that
// keepAlpha may choose an alpha coding) is the catalogue's. "R10k" and "r210"
// get a coding but have no routine in either direction.
constexpr PixelFormat kFamilyFormats[] = {
    24,           Fcc("24BG"), 32,           Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA"), Fcc("VRGB"),
    Fcc("b64a"),  Fcc("L64A"), Fcc("A46L"),  Fcc("F10k"), Fcc("S10k"), Fcc("F210"), Fcc("S210"),
    Fcc("R10k"),  Fcc("r210"), Fcc("r4fl"),  Fcc("V416"), Fcc("v410"), Fcc("v408"), Fcc("VUYA"),
    Fcc("r408"),  Fcc("v216"), Fcc("Y216"),  Fcc("v210"), Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY"),
};

// Chosen codings: by the interlaced bit, and for formats with alpha by
// 2 x keepAlpha + interlaced.
constexpr CodingFormat kPlainCodings[2] = {cf::kYCbCr8bv422p, cf::kYCbCr8bv422i};
constexpr CodingFormat kAlphaCodings[4] = {cf::kYCbCr8bv422p, cf::kYCbCr8bv422i, cf::kYCbCrA8bv4224p,
                                           cf::kYCbCrA8bv4224i};

bool FamilyServes(PixelFormat format) {
  for (PixelFormat f : kFamilyFormats) {
    if (f == format) return true;
  }
  return false;
}

// The coding's facts when it is one of the family's four, else nullptr.
const CodingInfo* FamilyCoding(CodingFormat coding) {
  const CodingInfo* c = FindCoding(coding);
  return (c != nullptr && c->family == Family::kYCbCrA8bv4224) ? c : nullptr;
}

// The decode routine choice shared by the decoder and the verify-decoder:
// the cursor is past the header and `call` carries every argument.
CodecStatus RunDecodeRoutine(PixelFormat format, const CodingInfo& coding, uint32_t decodeFlags,
                             const RoutineCall& call) {
  const PixelFormatInfo* f = FindPixelFormat(format);
  if (!FamilyServes(format) || f == nullptr) return kVorelUnsupported;
  return DecodeWithVectorChoice(*f, coding, decodeFlags, call);
}

}  // namespace

const RoutineEntry* FindRoutine(Direction direction, PixelFormat format, CodingFormat coding, bool vector) {
  const CodingInfo* c = FindCoding(coding);
  if (c == nullptr || c->family != Family::kYCbCrA8bv4224) return nullptr;
  return vorel::FindRoutine(direction, format, coding, vector);
}

}  // namespace vorel::ycc422

extern "C" {

CodingFormat YCbCrA8bv4224CodingFormatFor(PixelFormat pixelFormat, uint32_t codingFlags) {
  using namespace vorel;
  if (!ycc422::FamilyServes(pixelFormat)) return 0;
  const PixelFormatInfo* f = FindPixelFormat(pixelFormat);
  const uint32_t interlaced = (codingFlags >> 1) & 1u;
  const uint32_t keepAlpha = codingFlags & 1u;
  return f != nullptr && HasAlpha(*f) ? ycc422::kAlphaCodings[2 * keepAlpha + interlaced]
                                      : ycc422::kPlainCodings[interlaced];
}

CodecStatus VorelYCbCrA8bv4224Encode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height,
                                     int32_t rowBytes, const void* baseAddr, int32_t ycbcrMatrix,
                                     int32_t* wordPos, uint32_t* bitPos, void* codedBuffer) {
  using namespace vorel;
  if (const CodecStatus s = NullCursor(wordPos, bitPos, codedBuffer)) return s;
  const RoutineCall call{width,  height, rowBytes,    const_cast<void*>(baseAddr), ycbcrMatrix, wordPos,
                         bitPos, codedBuffer, nullptr, 1};
  return EncodeWithHeader(pixelFormat, YCbCrA8bv4224CodingFormatFor(pixelFormat, codingFlags), call);
}

CodecStatus VorelYCbCrA8bv4224Decode(PixelFormat pixelFormat, int32_t width, int32_t height, int32_t rowBytes,
                                     void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                     const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer) {
  using namespace vorel;
  if (const CodecStatus s = NullCursor(wordPos, bitPos, codedBuffer)) return s;
  // The header sits at word wordPos of the buffer as passed, whatever bitPos
  // holds; its coding is judged after normalisation.
  const bool magicOk = FrameHeaderMagicOk(codedBuffer, *wordPos, true);
  const CodingInfo* coding = ycc422::FamilyCoding(JU(FrameHeaderCoding(codedBuffer, *wordPos)));
  if (coding != nullptr) SkipFrameHeader(wordPos);
  // Realigned on every path, a refused frame included.
  const void* aligned = RealignCodedBuffer(codedBuffer, bitPos);
  if (coding == nullptr || !magicOk) return kVorelUnsupported;
  const RoutineCall call{width,  height, rowBytes, baseAddr, ycbcrMatrix, wordPos, bitPos, const_cast<void*>(aligned),
                         rowBuffer, 1};
  return ycc422::RunDecodeRoutine(pixelFormat, *coding, decodeFlags, call);
}

CodecStatus VorelYCbCrA8bv4224Redecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                       int32_t height, int32_t rowBytes, void* baseAddr, int32_t ycbcrMatrix,
                                       int32_t* wordPos, uint32_t* bitPos, const void* codedBuffer,
                                       uint32_t decodeFlags, void* rowBuffer) {
  using namespace vorel;
  if (const CodecStatus s = NullCursor(wordPos, bitPos, codedBuffer)) return s;
  // Only the frame the encoder wrote for these arguments passes: its exact
  // code, unnormalised, and the written header form.
  const CodingFormat expected = YCbCrA8bv4224CodingFormatFor(pixelFormat, codingFlags);
  if (expected == 0) return kVorelUnsupported;
  const bool magicOk = FrameHeaderMagicOk(codedBuffer, *wordPos, false);
  if (FrameHeaderCoding(codedBuffer, *wordPos) != expected) return kVorelUnsupported;
  SkipFrameHeader(wordPos);
  if (!magicOk) return kVorelUnsupported;
  const RoutineCall call{width,  height, rowBytes, baseAddr, ycbcrMatrix, wordPos, bitPos, const_cast<void*>(codedBuffer),
                         rowBuffer, 1};
  return ycc422::RunDecodeRoutine(pixelFormat, *FindCoding(expected), decodeFlags, call);
}

uint32_t VorelYCbCrA8bv4224CodingBufferSize(int32_t codingIndex, int32_t width, int32_t height) {
  // 0 "C82i", 1 "BYRy", 2 "C82p", 3 "BYRY"; any other index takes the alpha bound.
  switch (static_cast<uint32_t>(codingIndex)) {
    case 1: return YCbCr8bv422iCodingBufferSize(width, height);
    case 3: return YCbCr8bv422pCodingBufferSize(width, height);
    case 0: return YCbCrA8bv4224iCodingBufferSize(width, height);
    default: return YCbCrA8bv4224pCodingBufferSize(width, height);
  }
}

uint32_t VorelYCbCrA8bv4224ImageBufferSize(uint32_t codingFlags, int32_t width) {
  return (codingFlags & VOREL_CODING_KEEP_ALPHA) != 0 ? YCbCrA8bv4224pRowBufferSize(width)
                                                      : YCbCr8bv422pRowBufferSize(width);
}

}  // extern "C"
