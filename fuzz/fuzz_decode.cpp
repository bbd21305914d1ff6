// Every decode routine of every routine table on hostile coded data.
//
// The input picks the routine, the image shape and stride, the start cursor
// and the coded bytes (see fuzz_common.h). The coded buffer, the image and
// the row buffer are exactly as large as a caller must make them, with the
// bytes outside the coded-size bound poisoned. A routine must not touch
// anything else, must not write the image padding, must not read its
// destination or row buffer before writing them, and may fail only with
// status 4 (damaged or over-long data).
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_common.h"

using namespace vorel;
using namespace vorel::fuzz;

namespace {

struct Run {
  CodecStatus status;
  Cursor end;
  FuzzImage image;
};

Run DecodeOnce(const Routine& r, const Params& p, const uint8_t* payload, size_t payloadSize, uint8_t fill) {
  CodedBuffer coded(p.StartWord(), r.CodedBound(p.width, p.height));
  std::memcpy(coded.data(), payload, std::min(payloadSize, coded.size()));
  const std::vector<uint8_t> before(coded.boundBegin(), coded.boundBegin() + coded.bound());

  Run run{0, Cursor{p.wordPos, p.bitPos}, FuzzImage(r->format, p)};
  std::memset(run.image.bytes.data(), fill, run.image.bytes.size());
  std::vector<uint8_t> rowBuffer = RowBufferFor(r, p.width);
  if (!rowBuffer.empty()) std::memset(rowBuffer.data(), fill, rowBuffer.size());

  coded.Guard(true);
  run.status = harness::Call(r, p.width, p.height, run.image.stride, run.image.bytes.data(), run.end, coded.data(),
                             rowBuffer.data(), p.ycbcrMatrix, p.alphaFill);
  coded.Guard(false);

  if (std::memcmp(before.data(), coded.boundBegin(), coded.bound()) != 0) Finding("decoder wrote its coded data", r, p);
  if (!run.image.PaddingIs(fill)) Finding("decoder wrote outside the stored rows", r, p);
  const bool allowed = run.status == kVorelOk || run.status == kVorelReadBoundExceeded ||
                       run.status >= kVorelMisalignedBaseAddr || (r->vector && run.status == kVorelUnsupported);
  if (!allowed) Finding("unexpected status", r, p, run.status);
  if (harness::Succeeded(run.status)) {
    const int64_t used = p.UsedBits(run.end);
    if (used < 0 || used > 8 * static_cast<int64_t>(coded.bound())) {
      Finding("successful decode ends outside the bound", r, p, used, static_cast<int64_t>(coded.bound()));
    }
  }
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<Routine>& decoders = harness::RoutinesOf(Direction::kDecode);
  if (decoders.empty() || size < kHeaderBytes) return 0;
  const Params p = Params::Read(data);
  const Routine& r = Pick(decoders, p.selector);
  const uint8_t* payload = data + kHeaderBytes;
  const size_t payloadSize = size - kHeaderBytes;

  // Twice, with other bytes in the destination and row buffer: the result
  // must not depend on them.
  const Run a = DecodeOnce(r, p, payload, payloadSize, 0x00);
  const Run b = DecodeOnce(r, p, payload, payloadSize, 0xFF);
  if (a.status != b.status || !(a.end == b.end)) Finding("result depends on the destination's old bytes", r, p);
  if (harness::Succeeded(a.status) && !a.image.SameStoredRows(b.image)) {
    Finding("pixels depend on the destination's or row buffer's old bytes", r, p);
  }
  return 0;
}
