// The universal decoder, and each family's decoder, on hostile coded frames,
// header included.
//
// Leading bytes as in fuzz_common.h, except that the selector picks the
// destination pixel format (PickFormat: every format a decode routine
// writes, then the rest of the catalogue), byte 11 holds decodeFlags, byte 14
// the offset (0..15) of codedBuffer from a 16-byte boundary, and byte 15 the
// entry point: the universal decoder, or (bit 7 set) the decoder of family
// (byte 15 mod the family count), which meets the other families' frames
// too. Then the coded bytes from that offset on; the header lies at the start
// word. The coded buffer is sized from the coding its header names, exactly
// as a caller sizes it; the image and row buffer exactly as the routines
// that serve the pair need them, at the input's phases, between guards.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/coding_format.h"
#include "core/entry.h"
#include "fuzz/fuzz_common.h"

using namespace vorel;
using namespace vorel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes) return 0;
  const Params p = Params::Read(data);
  const PixelFormat format = PickFormat(p.selector);
  const uint32_t decodeFlags = p.fillByte & 7u;
  const size_t offset = p.extra[0] & 15u;
  const bool family = (p.extra[1] & 0x80) != 0;
  const uint8_t* payload = data + kHeaderBytes;
  const size_t payloadSize = size - kHeaderBytes;
  const Arena::Scope scope;

  // The coding named by the header at the start word, read from the payload.
  const size_t headerAt = 4 * static_cast<size_t>(p.startWord);
  CodingFormat coding = 0;
  if (payloadSize >= headerAt + kFrameHeaderBytes) {
    for (int i = 3; i >= 0; --i) coding = (coding << 8) | payload[headerAt + 16 + static_cast<size_t>(i)];
  }
  const CodingFormat canonical = JU(coding);
  int64_t bound = 0, rowBufferBytes = 0;
  for (const Routine* v : DecodersOf(canonical, format)) {
    bound = std::max(bound, v->CodedBound(p.width, p.height));
    if (TakesRowBuffer((*v)->signature)) rowBufferBytes = std::max(rowBufferBytes, v->RowBufferBytes(p.width));
  }

  // From the 16-byte boundary plus the offset: the header, then the bound.
  const size_t codedBytes = headerAt + kFrameHeaderBytes + static_cast<size_t>(bound);
  Block coded(codedBytes, offset, payload, payloadSize);
  const Block before(codedBytes, 0, coded.data(), codedBytes);

  FuzzImage image(format, p);
  image.FillPadding(0xC3);
  Block rowBuffer(static_cast<size_t>(rowBufferBytes), p.rowBufferPhase, 0);
  // The header's word: wordPos names it and bitPos is within that word, or
  // bitPos is near 2^32 with wordPos far below (the header is still found
  // at wordPos, so only the small form reaches the rows in step).
  CursorWords cursor(p, test::CodedCursor{p.startWord, p.startBit});
  void* rb = rowBuffer.size() > 0 ? rowBuffer.data() : nullptr;
  CodecStatus s;
  if (family) {
    const FamilyDescription& d = *kFamilies[p.extra[1] % kFamilyCount];
    const RoutineCall call{p.width, p.height, image.stride, image.bytes.data(), p.ycbcrMatrix,
                           cursor.wordPos(), cursor.bitPos(), coded.data(), rb, 1};
    s = FamilyDecode(d, format, decodeFlags, call);
  } else {
    s = VorelAnyDecode(format, p.width, p.height, image.stride, image.bytes.data(), p.ycbcrMatrix, cursor.wordPos(),
                       cursor.bitPos(), coded.data(), decodeFlags, rb);
  }
  (void)s;
  if (!coded.Same(before)) {
    std::fprintf(stderr, "FINDING: the decoder wrote its coded buffer (format 0x%08X)\n", format);
    std::abort();
  }
  if (!image.PaddingIs(0xC3) || !image.bytes.GuardsIntact() || !rowBuffer.GuardsIntact() || !coded.GuardsIntact()) {
    std::fprintf(stderr, "FINDING: the decoder wrote outside the stored rows or its buffers (format 0x%08X)\n", format);
    std::abort();
  }
  return 0;
}
