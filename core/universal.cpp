// The universal entry points. The encoder takes its coding from the pixel
// format (Lf), the decoder from the frame header (JU), the verify-decoder
// expects the coding Lf gives; all three find the coding routine in the
// families' routine tables and return 7 for a pair that has none.
#include <cstdint>

#include "core/bitio.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/entry.h"
#include "core/pixel_formats.h"

extern "C" {

CodecStatus VorelAnyEncode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height,
                           int32_t rowBytes, const void* baseAddr, int32_t* wordPos, uint32_t* bitPos,
                           void* codedBuffer) {
  using namespace vorel;
  if (const CodecStatus s = NullCursor(wordPos, bitPos, codedBuffer)) return s;
  const RoutineCall call{width, height, rowBytes, const_cast<void*>(baseAddr), 0, wordPos, bitPos, codedBuffer,
                         nullptr, 1};
  return EncodeWithHeader(pixelFormat, Lf(pixelFormat, codingFlags), call);
}

CodecStatus VorelAnyDecode(PixelFormat pixelFormat, int32_t width, int32_t height, int32_t rowBytes,
                           void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                           const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer) {
  const vorel::RoutineCall call{width,  height, rowBytes, baseAddr, ycbcrMatrix, wordPos,
                                bitPos, const_cast<void*>(codedBuffer), rowBuffer, 1};
  return vorel::AnyDecode(pixelFormat, decodeFlags, call);
}

CodecStatus VorelAnyRedecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height,
                             int32_t rowBytes, void* baseAddr, int32_t* wordPos, uint32_t* bitPos,
                             const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer) {
  using namespace vorel;
  if (const CodecStatus s = NullCursor(wordPos, bitPos, codedBuffer)) return s;
  const CodingFormat expected = Lf(pixelFormat, codingFlags);
  if (expected == 0) return kVorelUnsupported;
  Cursor cursor = LoadCursor(wordPos, bitPos);
  if (!FrameHeaderHolds(cursor.wordPos)) return kVorelBadRowBytes;
  // Only the written header form, and the coding word for word; the cursor
  // steps over the header whatever it holds.
  const bool headerOk = FrameHeaderMagicOk(codedBuffer, cursor.wordPos, false) &&
                        FrameHeaderCoding(codedBuffer, cursor.wordPos) == expected;
  // Only the R'G'B' layouts are verified here.
  const PixelFormatInfo* f = FindPixelFormat(pixelFormat);
  const bool verified = f != nullptr && f->model == ColourModel::kRGB;
  const RoutineCall call{width, height, rowBytes, baseAddr, 0, wordPos, bitPos, const_cast<void*>(codedBuffer),
                         rowBuffer, 1};
  if (headerOk && verified && !FrameCursorHolds(cursor.wordPos, cursor.bitPos, expected, call))
    return kVorelBadRowBytes;
  cursor.wordPos = PastFrameHeader(cursor.wordPos);
  StoreCursor(wordPos, bitPos, cursor);
  if (!headerOk || !verified) return kVorelUnsupported;
  return DecodeWithVectorChoice(pixelFormat, expected, decodeFlags, call);
}

}  // extern "C"

namespace vorel {

CodecStatus AnyDecode(PixelFormat pixelFormat, uint32_t decodeFlags, RoutineCall call) {
  if (const CodecStatus s = NullCursor(call.wordPos, call.bitPos, call.codedBuffer)) return s;
  Cursor cursor = LoadCursor(call.wordPos, call.bitPos);
  if (!HeaderWithin(cursor.wordPos, call.codedBytes)) return kVorelUnsupported;
  if (!FrameHeaderHolds(cursor.wordPos)) return kVorelBadRowBytes;
  // The header is tested and its coding read before the realignment, which
  // happens on every path, a refused header included; a refused header
  // leaves wordPos as it was.
  const bool headerOk = FrameHeaderMagicOk(call.codedBuffer, cursor.wordPos, true);
  const CodingFormat coding = JU(FrameHeaderCoding(call.codedBuffer, cursor.wordPos));
  const Realigned r = RealignCodedBuffer(call.codedBuffer, cursor.bitPos);
  if (headerOk && !FrameCursorHolds(cursor.wordPos, r.bitPos, coding, call)) return kVorelBadRowBytes;
  cursor.bitPos = r.bitPos;
  if (headerOk) cursor.wordPos = PastFrameHeader(cursor.wordPos);
  StoreCursor(call.wordPos, call.bitPos, cursor);
  if (!headerOk) return kVorelUnsupported;
  call.codedBuffer = const_cast<void*>(r.buffer);
  call.codedSkewBits = r.skewBits;
  return DecodeWithVectorChoice(pixelFormat, coding, decodeFlags, call);
}

}  // namespace vorel
