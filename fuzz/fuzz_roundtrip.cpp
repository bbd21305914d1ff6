// Every encode routine of every routine table on arbitrary images, decoded
// again by every decode routine of the same coding and pixel format.
//
// The input picks the encoder, the image shape and stride, the start cursor
// and the image bytes (see fuzz_common.h). The encoder must succeed (a valid
// image always encodes), stay inside its bound, keep the bits ahead of the
// start, and leave its source alone; every matching decoder must succeed,
// end at the encoder's end cursor and give back the image: byte for byte for
// pixel formats native to the coding, and the same pixels as each other
// (vector and scalar twins alike) for the rest.
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "fuzz/fuzz_common.h"

using namespace vorel;
using namespace vorel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<Routine>& encoders = harness::RoutinesOf(Direction::kEncode);
  if (encoders.empty() || size < kHeaderBytes) return 0;
  const Params p = Params::Read(data);
  const Routine& enc = Pick(encoders, p.selector);
  const uint8_t* payload = data + kHeaderBytes;
  const size_t payloadSize = size - kHeaderBytes;

  // The source: the payload laid over the stored rows in memory order, the
  // rest zero; padding holds a canary.
  FuzzImage src(enc->format, p);
  src.FillPadding(0xA7);
  for (size_t i = 0, k = 0; k < static_cast<size_t>(p.height); ++k) {
    const size_t n = std::min(src.stored, payloadSize > i ? payloadSize - i : 0);
    std::memcpy(src.MemoryRow(static_cast<int32_t>(k)), payload + i, n);
    i += n;
  }
  const std::vector<uint8_t> original = src.bytes;

  const int64_t bound = enc.CodedBound(p.width, p.height);
  CodedBuffer coded(p.StartWord(), bound);
  std::memset(coded.data(), 0x5A, coded.size());
  const uint32_t startBit = p.bitPos & 31u;
  const uint8_t* startByte = coded.boundBegin();
  const uint32_t keptBefore = (static_cast<uint32_t>(startByte[0]) << 24) | (static_cast<uint32_t>(startByte[1]) << 16) |
                              (static_cast<uint32_t>(startByte[2]) << 8) | startByte[3];

  Cursor encEnd{p.wordPos, p.bitPos};
  coded.Guard(true);
  const CodecStatus es = harness::Call(enc, p.width, p.height, src.stride, src.bytes.data(), encEnd, coded.data(),
                                       nullptr, p.ycbcrMatrix, p.alphaFill);
  coded.Guard(false);
  if (!harness::Succeeded(es)) Finding("valid image did not encode", enc, p, es);
  if (src.bytes != original) Finding("encoder changed its source", enc, p);
  const int64_t used = p.UsedBits(encEnd);
  if (used < 0 || used > 8 * bound) Finding("encoded frame passes the bound", enc, p, used, bound);
  const uint32_t keptAfter = (static_cast<uint32_t>(startByte[0]) << 24) | (static_cast<uint32_t>(startByte[1]) << 16) |
                             (static_cast<uint32_t>(startByte[2]) << 8) | startByte[3];
  const uint32_t aheadMask = startBit == 0 ? 0u : ~(0xFFFFFFFFu >> startBit);
  if (((keptBefore ^ keptAfter) & aheadMask) != 0) Finding("encoder changed the bits ahead of its start", enc, p);

  const bool native = harness::IsNative(enc->coding, enc->format);
  const bool alpha = harness::TraitsOf(enc->coding).alpha;
  std::vector<uint8_t> firstPixels;
  for (const Routine& dec : harness::RoutinesOf(Direction::kDecode)) {
    if (dec->coding != enc->coding || dec->format != enc->format) continue;
    FuzzImage out(dec->format, p);
    out.FillPadding(0xA7);
    std::vector<uint8_t> rowBuffer = RowBufferFor(dec, p.width);
    Cursor decEnd{p.wordPos, p.bitPos};
    coded.Guard(true);
    const CodecStatus ds = harness::Call(dec, p.width, p.height, out.stride, out.bytes.data(), decEnd, coded.data(),
                                         rowBuffer.data(), p.ycbcrMatrix, 1);
    coded.Guard(false);
    if (dec->vector && ds == kVorelUnsupported) continue;  // no vector unit here
    if (!harness::Succeeded(ds)) Finding("coded frame did not decode", dec, p, ds);
    if (!(decEnd == encEnd)) Finding("end cursors differ", dec, p, decEnd.Bits(), encEnd.Bits());
    if (!out.PaddingIs(0xA7)) Finding("decoder wrote outside the stored rows", dec, p);
    if (native && !harness::SameSamples(out.View(dec->format), src.View(enc->format), alpha)) {
      Finding("round trip is not lossless", dec, p);
    }
    if (firstPixels.empty()) {
      firstPixels = out.bytes;
    } else if (firstPixels != out.bytes) {
      Finding("decoders of one coding and pixel format give different pixels", dec, p);
    }
  }

  // Pixel formats not native to the coding: the coded samples must survive
  // the coding's native route, decoded and coded again to the same bits.
  static std::map<CodingFormat, harness::NativeRoute> routes;
  auto it = routes.find(enc->coding);
  if (it == routes.end()) it = routes.emplace(enc->coding, harness::NativeRouteOf(enc->coding)).first;
  const harness::NativeRoute& route = it->second;
  if (native || !route) return 0;
  FuzzImage samples((*route.decoder)->format, p);
  std::vector<uint8_t> rowBuffer = RowBufferFor(*route.decoder, p.width);
  Cursor decEnd{p.wordPos, p.bitPos};
  coded.Guard(true);
  const CodecStatus ds = harness::Call(*route.decoder, p.width, p.height, samples.stride, samples.bytes.data(),
                                       decEnd, coded.data(), rowBuffer.data(), 0, 1);
  coded.Guard(false);
  if (!harness::Succeeded(ds) || !(decEnd == encEnd)) Finding("native route did not decode the frame", *route.decoder, p, ds);
  CodedBuffer again(p.StartWord(), route.encoder->CodedBound(p.width, p.height));
  std::memset(again.data(), 0x5A, again.size());
  Cursor againEnd{p.wordPos, p.bitPos};
  again.Guard(true);
  const CodecStatus as = harness::Call(*route.encoder, p.width, p.height, samples.stride, samples.bytes.data(),
                                       againEnd, again.data(), nullptr, 0, 1);
  again.Guard(false);
  if (!harness::Succeeded(as) || !(againEnd == encEnd)) {
    Finding("coded samples changed through the native route", *route.encoder, p, againEnd.Bits(), encEnd.Bits());
  }
  const size_t from = coded.start();
  const size_t to = static_cast<size_t>((harness::EndBit(p.Start(), encEnd) + 7) / 8);
  if (to > from && std::memcmp(coded.data() + from, again.data() + from, to - from) != 0) {
    Finding("coded samples changed through the native route", enc, p);
  }
  return 0;
}
