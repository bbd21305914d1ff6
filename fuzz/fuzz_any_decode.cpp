// The universal decoder on hostile coded frames, header included.
//
// Leading bytes as in fuzz_common.h, except that the selector picks the
// destination pixel format (PickFormat: every format a decode routine
// writes, then the rest of the catalogue), byte 9 holds decodeFlags, and byte 10 the offset
// (0..3) of codedBuffer from a 4-byte boundary; then the coded bytes from
// that boundary on. The coded buffer is sized from the coding its header
// names, exactly as a caller sizes it; the image and row buffer exactly as
// the routine that serves the pair needs them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/coding_format.h"
#include "fuzz/fuzz_common.h"

using namespace vorel;
using namespace vorel::fuzz;

namespace {

constexpr size_t kLeading = kHeaderBytes + 1;

// The routine that serves the pair, scalar or vector, for its sizes.
const Routine* Serving(CodingFormat coding, PixelFormat format) {
  const CodingFormat c = JU(coding);
  for (const Routine& r : harness::RoutinesOf(Direction::kDecode)) {
    if (r->coding == c && r->format == format) return &r;
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kLeading) return 0;
  const Params p = Params::Read(data);
  const PixelFormat format = PickFormat(p.selector);
  const uint32_t decodeFlags = data[9] & 7u;
  const size_t offset = data[10] & 3u;
  const uint8_t* payload = data + kLeading;
  const size_t payloadSize = size - kLeading;

  // The coding named by the header at the cursor, read from the payload.
  const size_t headerAt = offset + static_cast<size_t>(4 * p.wordPos);
  CodingFormat coding = 0;
  if (payloadSize >= headerAt + kFrameHeaderBytes) {
    for (int i = 3; i >= 0; --i) coding = (coding << 8) | payload[headerAt + 16 + static_cast<size_t>(i)];
  }
  const Routine* r = Serving(coding, format);
  int64_t bound = 0, rowBufferBytes = 0;
  for (const Routine& v : harness::RoutinesOf(Direction::kDecode)) {
    if (r != nullptr && v->coding == (*r)->coding && v->format == format) {
      bound = std::max(bound, v.CodedBound(p.width, p.height));
      if (harness::TakesRowBuffer(v->signature)) rowBufferBytes = std::max(rowBufferBytes, v.RowBufferBytes(p.width));
    }
  }

  // From the 4-byte boundary: the header, the start word's offset and the bound.
  std::vector<uint8_t> coded(offset + 4 * static_cast<size_t>(p.StartWord()) + kFrameHeaderBytes +
                             static_cast<size_t>(bound));
  std::memcpy(coded.data(), payload, std::min(payloadSize, coded.size()));
  const std::vector<uint8_t> before = coded;

  FuzzImage image(format, p);
  image.FillPadding(0xC3);
  std::vector<uint8_t> rowBuffer(static_cast<size_t>(rowBufferBytes));
  int32_t wordPos = p.wordPos;
  uint32_t bitPos = p.bitPos;
  const CodecStatus s = VorelAnyDecode(format, p.width, p.height, image.stride, image.bytes.data(), p.ycbcrMatrix,
                                       &wordPos, &bitPos, coded.data() + offset, decodeFlags,
                                       rowBuffer.empty() ? nullptr : rowBuffer.data());
  (void)s;
  if (coded != before) std::abort();
  if (!image.PaddingIs(0xC3)) {
    std::fprintf(stderr, "FINDING: VorelAnyDecode wrote outside the stored rows (format 0x%08X)\n", format);
    std::abort();
  }
  return 0;
}
