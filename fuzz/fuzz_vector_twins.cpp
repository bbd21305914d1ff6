// Every vector decode routine and its scalar twin on the same hostile input.
//
// The input picks the twins (selector), the image shape, stride sign and
// padding, the start cursor, the phases of the image, row buffer and coded
// buffer, the addresses of the cursor words, and the coded bytes (see
// fuzz_common.h). Both run on fresh buffers of exactly the sizes each needs,
// placed alike. The vector routine must give its twin's pixels, end cursor
// and status, except for its own check: where that refuses, nothing is
// touched; where it warns, its warning takes the place of the twin's.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_common.h"

using namespace vorel;
using namespace vorel::fuzz;

namespace {

struct Run {
  CodecStatus status;
  CodecStatus vectorCheck;
  CodedCursor end;
  Block image;  // in the arena until the input ends
};

Run RunOnce(const Routine& r, const Params& p, const uint8_t* payload, size_t payloadSize) {
  CodedBuffer coded(p.startWord, r.CodedBound(p.width, p.height), p.codedPhase);
  std::memcpy(coded.data(), payload, std::min(payloadSize, coded.size()));
  FuzzImage image(r->format, p, 0xA5);
  Block rowBuffer = RowBufferFor(r, p, 0x5A);
  CursorWords cursor(p, p.Start());
  Run run{0, 0, {}, image.bytes};
  if (r->vector) {
    run.vectorCheck = test::VectorCheck(
        *r, test::CallArguments(*r, p.width, p.height, image.stride, image.bytes.data(), cursor.wordPos(),
                                cursor.bitPos(), coded.data(), rowBuffer.size() > 0 ? rowBuffer.data() : nullptr));
  }
  run.status = CallWith(r, p, image, cursor, coded, rowBuffer, p.AlphaFill());
  if (!image.bytes.GuardsIntact() || !rowBuffer.GuardsIntact()) Finding("routine wrote outside its buffers", r, p);
  run.end = cursor.Get();
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<test::VectorTwin> twins = test::VectorTwins();
  static const Picker<test::VectorTwin> pick(twins, [](const test::VectorTwin& v) { return SelectorOf(*v.vec); });
  if (twins.empty() || size < kHeaderBytes) return 0;
  const Params p = Params::Read(data);
  const test::VectorTwin& t = pick(p.selector);
  const Routine& vec = *t.vec;
  // Addresses a vector routine needs 16-byte aligned beyond its own check
  // are never handed to it.
  if ((vec->needsAlignedBase && p.imagePhase != 0) || (vec->needsAlignedRowBuffer && p.rowBufferPhase != 0)) return 0;
  const uint8_t* payload = data + kHeaderBytes;
  const size_t payloadSize = size - kHeaderBytes;
  const Arena::Scope scope;

  const Run s = RunOnce(*t.scalar, p, payload, payloadSize);
  const Run v = RunOnce(vec, p, payload, payloadSize);
  if (vec->vector && v.status == kVorelUnsupported) return 0;  // no vector unit here
  if (v.status != test::VectorStatusFor(v.vectorCheck, s.status)) Finding("status differs from the twin's", vec, p, v.status, s.status);
  if (test::Refusal(v.vectorCheck)) {
    if (!(v.end == p.Start())) Finding("refusal moved the cursor", vec, p);
    if (!v.image.AllBytes(0xA5)) Finding("refusal touched the image", vec, p);
    return 0;
  }
  if (!(v.end == s.end)) Finding("end cursor differs from the twin's", vec, p, v.end.Bits(), s.end.Bits());
  if (!v.image.Same(s.image)) Finding("pixels differ from the twin's", vec, p);
  return 0;
}
