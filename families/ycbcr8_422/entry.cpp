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
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "families/ycbcr8_422/routines.h"

namespace vorel::ycc422 {
namespace {

// The pixel formats the family codes, whether each carries alpha (so that
// keepAlpha may choose an alpha coding), and whether its decoding has vector
// routines beside the scalar ones. "R10k" and "r210" get a coding but have no
// routine in either direction.
struct FamilyFormat {
  PixelFormat format;
  bool alpha;
  bool vector;
};

constexpr FamilyFormat kFamilyFormats[] = {
    {24, false, false},           {Fcc("24BG"), false, false}, {32, true, false},
    {Fcc("ABGR"), true, false},   {Fcc("RGBA"), true, false},  {Fcc("BGRA"), true, false},
    {Fcc("VRGB"), true, false},   {Fcc("b64a"), true, false},  {Fcc("L64A"), true, false},
    {Fcc("A46L"), true, false},   {Fcc("F10k"), false, false}, {Fcc("S10k"), false, false},
    {Fcc("F210"), false, false},  {Fcc("S210"), false, false}, {Fcc("R10k"), false, false},
    {Fcc("r210"), false, false},  {Fcc("r4fl"), true, false},  {Fcc("V416"), true, false},
    {Fcc("v410"), false, false},  {Fcc("v408"), true, false},  {Fcc("VUYA"), true, false},
    {Fcc("r408"), true, false},   {Fcc("v216"), false, false}, {Fcc("Y216"), false, false},
    {Fcc("v210"), false, false},  {Fcc("2vuy"), false, true},  {Fcc("yuvs"), false, true},
    {Fcc("UYVY"), false, true},
};

// Chosen codings: by the interlaced bit, and for formats with alpha by
// 2 x keepAlpha + interlaced.
constexpr CodingFormat kPlainCodings[2] = {cf::kYCbCr8bv422p, cf::kYCbCr8bv422i};
constexpr CodingFormat kAlphaCodings[4] = {cf::kYCbCr8bv422p, cf::kYCbCr8bv422i, cf::kYCbCrA8bv4224p,
                                           cf::kYCbCrA8bv4224i};

const FamilyFormat* FindFamilyFormat(PixelFormat format) {
  for (const FamilyFormat& f : kFamilyFormats) {
    if (f.format == format) return &f;
  }
  return nullptr;
}

// The coding's facts when it is one of the family's four, else nullptr.
const CodingInfo* FamilyCoding(CodingFormat coding) {
  const CodingInfo* c = FindCoding(coding);
  return (c != nullptr && c->family == Family::kYCbCrA8bv4224) ? c : nullptr;
}

bool CodingCarriesAlpha(CodingFormat coding) {
  return coding == cf::kYCbCrA8bv4224p || coding == cf::kYCbCrA8bv4224i;
}

// The entry points dereference the cursor and read or write the header
// before any routine checks its arguments, so null pointers stop here.
CodecStatus NullCursor(const int32_t* wordPos, const uint32_t* bitPos, const void* codedBuffer) {
  if (wordPos == nullptr) return kVorelNullWordPos;
  if (bitPos == nullptr) return kVorelNullBitPos;
  if (codedBuffer == nullptr) return kVorelNullCodedBuffer;
  return kVorelOk;
}

void SkipHeader(int32_t* wordPos) {
  *wordPos = static_cast<int32_t>(static_cast<uint32_t>(*wordPos) + kFrameHeaderWords);
}

bool StrideMultipleOf16(int32_t rowBytes) {
  const uint64_t stride = rowBytes < 0 ? -static_cast<int64_t>(rowBytes) : rowBytes;
  return stride % 16 == 0;
}

// The vector route while the table lacks the vector routine: the scalar twin
// decodes, behind the vector routine's own argument check, so that refusals
// and warnings are the vector routine's.
CodecStatus ScalarBehindVectorCheck(const RoutineEntry& scalar, PixelFormat format, CodingFormat coding,
                                    bool progressive, const RoutineCall& call) {
  const PixelFormatInfo* f = FindPixelFormat(format);
  if (f == nullptr) return kVorelUnsupported;
  const bool alpha = CodingCarriesAlpha(coding);
  const CodecStatus check =
      RunCheck(progressive ? CheckKind::kRowBufferStride16 : CheckKind::kPlain, CheckBitsPerPixel(*f, alpha),
               CheckAlignMask(*f, true), call.width, call.height, call.rowBytes, call.baseAddr, call.wordPos,
               call.bitPos, call.codedBuffer, call.rowBuffer, StoredRowBytes(*f, call.width));
  if ((check >= 1 && check <= 15) || check == kVorelMisalignedRowBytes) return check;
  const CodecStatus r = scalar.call(call);
  return (r == kVorelOk && check >= 16 && check <= 20) ? check : r;
}

// The decode routine choice shared by the decoder and the verify-decoder:
// the cursor is past the header and `call` carries every argument.
CodecStatus RunDecodeRoutine(PixelFormat format, const CodingInfo& coding, uint32_t decodeFlags, RoutineCall call) {
  const FamilyFormat* f = FindFamilyFormat(format);
  if (f == nullptr) return kVorelUnsupported;
  const bool progressive = !coding.interlaced;
  if (!progressive) call.rowBuffer = nullptr;
  const RoutineEntry* scalar = FindRoutine(Direction::kDecode, format, coding.code, false);
  if (f->vector && (decodeFlags & VOREL_DECODE_VECTOR_ALLOWED) != 0 && StrideMultipleOf16(call.rowBytes)) {
    if ((decodeFlags & VOREL_DECODE_SSE_AVAILABLE) == 0) return kVorelUnsupported;
    if (const RoutineEntry* vector = FindRoutine(Direction::kDecode, format, coding.code, true)) {
      return vector->call(call);
    }
    if (scalar == nullptr) return kVorelUnsupported;
    return ScalarBehindVectorCheck(*scalar, format, coding.code, progressive, call);
  }
  return scalar != nullptr ? scalar->call(call) : kVorelUnsupported;
}

}  // namespace

const RoutineEntry* FindRoutine(Direction direction, PixelFormat format, CodingFormat coding, bool vector) {
  for (size_t i = 0; i < kYCbCrA8bv4224RoutineCount; ++i) {
    const RoutineEntry& e = kYCbCrA8bv4224Routines[i];
    if (e.direction == direction && e.format == format && e.coding == coding && e.vector == vector) return &e;
  }
  return nullptr;
}

bool HasVectorRoute(PixelFormat format) {
  const FamilyFormat* f = FindFamilyFormat(format);
  return f != nullptr && f->vector;
}

}  // namespace vorel::ycc422

extern "C" {

CodingFormat YCbCrA8bv4224CodingFormatFor(PixelFormat pixelFormat, uint32_t codingFlags) {
  const vorel::ycc422::FamilyFormat* f = vorel::ycc422::FindFamilyFormat(pixelFormat);
  if (f == nullptr) return 0;
  const uint32_t interlaced = (codingFlags >> 1) & 1u;
  const uint32_t keepAlpha = codingFlags & 1u;
  return f->alpha ? vorel::ycc422::kAlphaCodings[2 * keepAlpha + interlaced]
                  : vorel::ycc422::kPlainCodings[interlaced];
}

CodecStatus VorelYCbCrA8bv4224Encode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height,
                                     int32_t rowBytes, const void* baseAddr, int32_t ycbcrMatrix,
                                     int32_t* wordPos, uint32_t* bitPos, void* codedBuffer) {
  using namespace vorel;
  if (const CodecStatus s = ycc422::NullCursor(wordPos, bitPos, codedBuffer)) return s;
  const CodingFormat coding = YCbCrA8bv4224CodingFormatFor(pixelFormat, codingFlags);
  if (coding == 0) return kVorelUnsupported;
  WriteFrameHeader(codedBuffer, wordPos, coding);
  const RoutineEntry* routine = ycc422::FindRoutine(Direction::kEncode, pixelFormat, coding, false);
  if (routine == nullptr) return kVorelUnsupported;
  const RoutineCall call{width,  height, rowBytes,    const_cast<void*>(baseAddr), ycbcrMatrix, wordPos,
                         bitPos, codedBuffer, nullptr, 1};
  return routine->call(call);
}

CodecStatus VorelYCbCrA8bv4224Decode(PixelFormat pixelFormat, int32_t width, int32_t height, int32_t rowBytes,
                                     void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                     const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer) {
  using namespace vorel;
  if (const CodecStatus s = ycc422::NullCursor(wordPos, bitPos, codedBuffer)) return s;
  // The header sits at word wordPos of the buffer as passed, whatever bitPos
  // holds; its coding is judged after normalisation.
  const bool magicOk = FrameHeaderMagicOk(codedBuffer, *wordPos, true);
  const CodingInfo* coding = ycc422::FamilyCoding(JU(FrameHeaderCoding(codedBuffer, *wordPos)));
  if (coding != nullptr) ycc422::SkipHeader(wordPos);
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
  if (const CodecStatus s = ycc422::NullCursor(wordPos, bitPos, codedBuffer)) return s;
  // Only the frame the encoder wrote for these arguments passes: its exact
  // code, unnormalised, and the written header form.
  const CodingFormat expected = YCbCrA8bv4224CodingFormatFor(pixelFormat, codingFlags);
  if (expected == 0) return kVorelUnsupported;
  const bool magicOk = FrameHeaderMagicOk(codedBuffer, *wordPos, false);
  if (FrameHeaderCoding(codedBuffer, *wordPos) != expected) return kVorelUnsupported;
  ycc422::SkipHeader(wordPos);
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
