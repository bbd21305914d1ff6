// The universal entry points. The encoder takes its coding from the pixel
// format (Lf), the decoder from the frame header (JU), the verify-decoder
// expects the coding Lf gives; all three find the coding routine in the
// families' routine tables and return 7 for a pair that has none.
#include <cstdint>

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
  // Only the written header form, and the coding word for word; the cursor
  // steps over the header whatever it holds.
  const HeaderRule rule{.codings = HeaderRule::Codings::kExactly,
                        .expected = Lf(pixelFormat, codingFlags),
                        .stepsOver = HeaderRule::StepOver::kAlways};
  const RoutineCall call{width, height, rowBytes, baseAddr, 0, wordPos, bitPos, const_cast<void*>(codedBuffer),
                         rowBuffer, 1};
  // Only the R'G'B' layouts are verified here: in the others the header is
  // taken and no frame decoded.
  const PixelFormatInfo* f = FindPixelFormat(pixelFormat);
  if (f == nullptr || f->model != ColourModel::kRGB) return StepOverFrameHeader(rule, call);
  return DecodeWithHeader(rule, pixelFormat, decodeFlags, call);
}

}  // extern "C"

namespace vorel {

// The header is tested and its coding read before the realignment, which
// happens on every path, a refused header included; a refused header leaves
// wordPos as it was.
CodecStatus AnyDecode(PixelFormat pixelFormat, uint32_t decodeFlags, RoutineCall call) {
  const HeaderRule rule{.codings = HeaderRule::Codings::kAny,
                        .takesAlternativeForms = true,
                        .realigns = true,
                        .stepsOver = HeaderRule::StepOver::kWhenAccepted};
  return DecodeWithHeader(rule, pixelFormat, decodeFlags, call);
}

}  // namespace vorel
