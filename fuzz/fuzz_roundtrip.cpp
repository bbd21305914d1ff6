// Every encode routine of every routine table on arbitrary images, decoded
// again by every decode routine of the same coding and pixel format.
//
// The input picks the encoder, the image shape and stride, the start cursor,
// the phases of the image, row buffer and coded buffer, the addresses of the
// cursor words, and the image bytes (see fuzz_common.h). The encoder must
// succeed (a valid image always encodes), stay inside its bound, keep the
// bits ahead of the start, and leave its source alone; every matching
// decoder must succeed, end at the encoder's end cursor and give back the
// image: byte for byte for pixel formats native to the coding, and the same
// pixels as each other (vector and scalar twins alike) for the rest, whose
// coded samples must survive the coding's native route.
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "fuzz/fuzz_common.h"

using namespace vorel;
using namespace vorel::fuzz;

namespace {

uint32_t Word(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) |
         p[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<Routine>& encoders = test::RoutinesOf(Direction::kEncode);
  if (encoders.empty() || size < kHeaderBytes) return 0;
  const Params p = Params::Read(data);
  const Routine& enc = Pick(encoders, p.selector);
  const uint8_t* payload = data + kHeaderBytes;
  const size_t payloadSize = size - kHeaderBytes;
  const Arena::Scope scope;

  // The source: the payload laid over the stored rows in memory order, the
  // rest zero; padding holds a canary.
  FuzzImage src(enc->format, p);
  src.FillPadding(0xA7);
  for (size_t i = 0, k = 0; k < static_cast<size_t>(p.height); ++k) {
    const size_t n = std::min(src.stored, payloadSize > i ? payloadSize - i : 0);
    std::memcpy(src.MemoryRow(static_cast<int32_t>(k)), payload + i, n);
    i += n;
  }
  const Block original(src.bytes.size(), 0, src.bytes.data(), src.bytes.size());

  const int64_t bound = enc.CodedBound(p.width, p.height);
  CodedBuffer coded(p.startWord, bound, p.codedPhase, 0x5A);
  const uint32_t keptBefore = Word(coded.boundBegin());

  CursorWords encCursor(p, p.Start());
  Block none(0, 0, 0);
  const CodecStatus es = CallWith(enc, p, src, encCursor, coded, none, 1);
  const CodedCursor encEnd = encCursor.Get();
  if (!test::Succeeded(es)) Finding("valid image did not encode", enc, p, es);
  if (!src.bytes.Same(original)) Finding("encoder changed its source", enc, p);
  if (!src.bytes.GuardsIntact()) Finding("encoder wrote outside its source", enc, p);
  const int64_t used = p.UsedBits(encEnd);
  if (used < 0 || used > 8 * bound) Finding("encoded frame passes the bound", enc, p, used, bound);
  const uint32_t aheadMask = p.startBit == 0 ? 0u : ~(0xFFFFFFFFu >> p.startBit);
  if (((keptBefore ^ Word(coded.boundBegin())) & aheadMask) != 0) Finding("encoder changed the bits ahead of its start", enc, p);

  const bool native = test::IsNative(enc->coding, enc->format);
  const bool alpha = test::TraitsOf(enc->coding).alpha;
  std::optional<Block> firstPixels;  // in the arena until the input ends
  const test::Image source = native ? src.View(enc->format) : test::Image{};
  for (const Routine* decoder : DecodersOf(enc->coding, enc->format)) {
    const Routine& dec = *decoder;
    FuzzImage out(dec->format, p);
    out.FillPadding(0xA7);
    Block rowBuffer = RowBufferFor(dec, p);
    CursorWords decCursor(p, p.Start());
    const CodecStatus ds = CallWith(dec, p, out, decCursor, coded, rowBuffer, 1);
    if (!test::Succeeded(ds)) Finding("coded frame did not decode", dec, p, ds);
    if (!(decCursor.Get() == encEnd)) Finding("end cursors differ", dec, p, decCursor.Get().Bits(), encEnd.Bits());
    if (!out.PaddingIs(0xA7)) Finding("decoder wrote outside the stored rows", dec, p);
    if (native && !test::SameSamples(out.View(dec->format), source, alpha)) {
      Finding("round trip is not lossless", dec, p);
    }
    if (!firstPixels) {
      firstPixels = out.bytes;
    } else if (!firstPixels->Same(out.bytes)) {
      Finding("decoders of one coding and pixel format give different pixels", dec, p);
    }
  }

  // Pixel formats not native to the coding: the coded samples must survive
  // the coding's native route, decoded and coded again to the same bits.
  static std::map<CodingFormat, test::NativeRoute> routes;
  auto it = routes.find(enc->coding);
  if (it == routes.end()) it = routes.emplace(enc->coding, test::NativeRouteOf(enc->coding)).first;
  const test::NativeRoute& route = it->second;
  if (native || !route) return 0;
  FuzzImage samples(route.format(), p);
  Block rowBuffer = RowBufferFor(*route.decoder, p);
  CursorWords decCursor(p, p.Start());
  const CodecStatus ds = CallWith(*route.decoder, p, samples, decCursor, coded, rowBuffer, 1);
  if (!test::Succeeded(ds) || !(decCursor.Get() == encEnd)) Finding("native route did not decode the frame", *route.decoder, p, ds);
  CodedBuffer again(p.startWord, route.encoder->CodedBound(p.width, p.height), p.codedPhase, 0x5A);
  CursorWords againCursor(p, p.Start());
  const CodecStatus as = CallWith(*route.encoder, p, samples, againCursor, again, none, 1);
  if (!test::Succeeded(as) || !(againCursor.Get() == encEnd)) {
    Finding("coded samples changed through the native route", *route.encoder, p, againCursor.Get().Bits(), encEnd.Bits());
  }
  const size_t from = coded.start();
  const size_t to = static_cast<size_t>((test::EndBit(p.Start(), encEnd) + 7) / 8);
  if (to > from && std::memcmp(coded.data() + from, again.data() + from, to - from) != 0) {
    Finding("coded samples changed through the native route", enc, p);
  }
  return 0;
}
