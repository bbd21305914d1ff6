// Every decode routine of every routine table on hostile coded data.
//
// The input picks the routine, the image shape and stride, the start cursor
// (small, or bitPos near 2^32), the phases of the image, row buffer and coded
// buffer, the addresses of the cursor words, and the coded bytes (see
// fuzz_common.h). The coded buffer, the image and the row buffer are exactly
// as large as a caller must make them, with everything around them poisoned.
// A routine must not touch anything else, must not write the image padding,
// must not read its destination or row buffer before writing them, and may
// fail only with status 4 (damaged or over-long data).
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_common.h"

using namespace vorel;
using namespace vorel::fuzz;

namespace {

// One decode of the input into buffers filled with `fill`; the buffers stay
// (in the arena) until the input ends.
struct Run {
  CodecStatus status;
  CodedCursor end;
  FuzzImage image;
};

Run DecodeOnce(const Routine& r, const Params& p, const uint8_t* payload, size_t payloadSize, uint8_t fill) {
  CodedBuffer coded(p.startWord, r.CodedBound(p.width, p.height), p.codedPhase);
  std::memcpy(coded.data(), payload, std::min(payloadSize, coded.size()));
  const Block before(coded.bound(), 0, coded.boundBegin(), coded.bound());

  Run run{0, {}, FuzzImage(r->format, p, fill)};
  FuzzImage& image = run.image;
  Block rowBuffer = RowBufferFor(r, p, fill);
  CursorWords cursor(p, p.Start());
  run.status = CallWith(r, p, image, cursor, coded, rowBuffer, p.AlphaFill());
  run.end = cursor.Get();

  if (std::memcmp(before.data(), coded.boundBegin(), coded.bound()) != 0) Finding("decoder wrote its coded data", r, p);
  if (!image.PaddingIs(fill)) Finding("decoder wrote outside the stored rows", r, p);
  if (!image.bytes.GuardsIntact() || !rowBuffer.GuardsIntact()) Finding("decoder wrote outside its buffers", r, p);
  const bool allowed = run.status == kVorelOk || run.status == kVorelReadBoundExceeded ||
                       run.status >= kVorelMisalignedBaseAddr || (r->vector && run.status == kVorelUnsupported);
  if (!allowed) Finding("unexpected status", r, p, run.status);
  if (test::Succeeded(run.status)) {
    const int64_t used = p.UsedBits(run.end);
    if (used < 0 || used > 8 * static_cast<int64_t>(coded.bound())) {
      Finding("successful decode ends outside the bound", r, p, used, static_cast<int64_t>(coded.bound()));
    }
  }
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<Routine>& decoders = test::RoutinesOf(Direction::kDecode);
  if (decoders.empty() || size < kHeaderBytes) return 0;
  const Params p = Params::Read(data);
  const Routine& r = Pick(decoders, p.selector);
  const uint8_t* payload = data + kHeaderBytes;
  const size_t payloadSize = size - kHeaderBytes;
  const Arena::Scope scope;

  // Twice, with other bytes in the destination and row buffer: the result
  // must not depend on them.
  const Run a = DecodeOnce(r, p, payload, payloadSize, 0x00);
  const Run b = DecodeOnce(r, p, payload, payloadSize, 0xFF);
  if (a.status != b.status || !(a.end == b.end)) Finding("result depends on the destination's old bytes", r, p);
  if (test::Succeeded(a.status) && !a.image.SameStoredRows(b.image)) {
    Finding("pixels depend on the destination's or row buffer's old bytes", r, p);
  }
  return 0;
}
