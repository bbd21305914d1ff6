// The universal entry points. The encoder takes its coding from the pixel
// format (Lf), the decoder from the frame header (JU), the verify-decoder
// expects the coding Lf gives; all three find the coding routine in the
// routine registry and return 7 for a pair whose routine is not built.
#include <cstdint>
#include <cstring>

#include "core/checks.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/dispatch.h"
#include "core/pixel_formats.h"
#include "core/routine_registry.h"

namespace vorel {
namespace {

bool IsRGBCoding(const CodingInfo& c) { return c.family == Family::kRGBA8bf || c.family == Family::kRGBA10bf; }

// The pairs a decoder serves at all: the R'G'B' codings decode into every
// layout but "yuvu", which only the signed-chroma codings serve; the other
// Y'CbCr codings have no routines into the 5- and 6-bit layouts or "b48r".
bool Served(const PixelFormatInfo& f, const CodingInfo& c) {
  if (c.family == Family::kYCbCr8bw422) return f.code == pf::kyuvu;
  if (f.code == pf::kyuvu) return false;
  if (IsRGBCoding(c)) return true;
  return f.code != pf::k16 && f.code != pf::kL555 && f.code != pf::kL565 && f.code != pf::kb48r;
}

}  // namespace
}  // namespace vorel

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
  using namespace vorel;
  if (const CodecStatus s = NullCursor(wordPos, bitPos, codedBuffer)) return s;
  // The header is tested and its coding read before the realignment, which
  // happens on every path, a refused header included.
  const bool headerOk = FrameHeaderMagicOk(codedBuffer, *wordPos, true);
  const CodingFormat coding = JU(FrameHeaderCoding(codedBuffer, *wordPos));
  const void* realigned = RealignCodedBuffer(codedBuffer, bitPos);
  if (!headerOk) return kVorelUnsupported;
  SkipFrameHeader(wordPos);
  const PixelFormatInfo* f = FindPixelFormat(pixelFormat);
  const CodingInfo* c = FindCoding(coding);
  if (f == nullptr || c == nullptr || !Served(*f, *c)) return kVorelUnsupported;
  const RoutineCall call{width, height, rowBytes, baseAddr, ycbcrMatrix, wordPos, bitPos, const_cast<void*>(realigned),
                         rowBuffer, 1};
  return DecodeWithVectorChoice(*f, *c, decodeFlags, call);
}

CodecStatus VorelAnyRedecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width, int32_t height,
                             int32_t rowBytes, void* baseAddr, int32_t* wordPos, uint32_t* bitPos,
                             const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer) {
  using namespace vorel;
  if (const CodecStatus s = NullCursor(wordPos, bitPos, codedBuffer)) return s;
  const CodingFormat expected = Lf(pixelFormat, codingFlags);
  if (expected == 0) return kVorelUnsupported;
  // Only the written header form, and the coding word for word.
  const bool headerOk = FrameHeaderMagicOk(codedBuffer, *wordPos, false) &&
                        FrameHeaderCoding(codedBuffer, *wordPos) == expected;
  SkipFrameHeader(wordPos);
  if (!headerOk) return kVorelUnsupported;
  // Only the R'G'B' layouts are verified here.
  const PixelFormatInfo* f = FindPixelFormat(pixelFormat);
  const CodingInfo* c = FindCoding(expected);
  if (f == nullptr || c == nullptr || f->model != ColourModel::kRGB || !Served(*f, *c)) return kVorelUnsupported;
  const RoutineCall call{width, height, rowBytes, baseAddr, 0, wordPos, bitPos, const_cast<void*>(codedBuffer),
                         rowBuffer, 1};
  return DecodeWithVectorChoice(*f, *c, decodeFlags, call);
}

}  // extern "C"
