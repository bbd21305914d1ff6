// Frames through the simulated base decompressor and a decompressor, with
// hostile data and descriptions: dataSize from 0 to twice the frame, flipped
// bits, foreign, alternate and short headers, failing data-loading calls,
// destinations offered and refused, inline and on worker threads. The host
// buffer holds exactly dataSize bytes (the coding's bound and the header
// when dataSize is 0) between guards; nothing may read outside it and
// everything must be released at the end.
//
// Leading bytes:
//   0     decompressor (mod their count)
//   1     coding of the description's coding-format extension (mod the
//         number of codings)
//   2     bit 0 a data-loading function, bit 1 no coding-format extension,
//         bit 2 the alternate header form, bit 3 the header names the coding
//         of byte 3, bit 4 two worker threads, bit 5 a destination no
//         decompressor serves, bit 6 the loader's failure is -36, not -39
//   3     the header's coding when bit 3 of byte 2 is set (mod the number
//         of codings)
//   4     width - 1 (mod 96), 5 height - 1 (mod 8)
//   6     the offered destination (mod their count)
//   7-8   dataSize: little-endian, mod (2 * frame + 1)
//   9     chunk size (byte + 1; 0 when 255 and bit 7 of byte 11 set: refused)
//   10    the loader's failing call (0: none)
//   11    bits 0-3 the number of bits flipped; bit 7 see byte 9
//   12-15 seed of the flipped positions
// then the frame's bytes after its 20-byte header.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/coding_format.h"
#include "fuzz/fuzz_common.h"
#include "support/component_kinds.h"
#include "support/decode_host.h"

using namespace vorel;
using namespace vorel::test;
using vorel::fuzz::Arena;
using vorel::fuzz::Block;

namespace {

constexpr size_t kLead = 16;

bool NothingLeft() {
  const VorelHostCounters c = VorelHostGetCounters();
  return c.allocations == 0 && c.handles == 0 && c.registryObjects == 0 && c.instances == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kLead) return 0;
  VorelHostReset();
  const Arena::Scope scope;
  const size_t codingCount = std::size(kCodings);
  const VorelComponent* component = VorelComponentAt(data[0] % test::kDecompressorCount);
  const CodingFormat described = kCodings[data[1] % codingCount].code;
  const uint8_t flags = data[2];
  const CodingFormat headed = (flags & 8) != 0 ? kCodings[data[3] % codingCount].code : described;
  const int16_t width = static_cast<int16_t>(data[4] % 96 + 1);
  const int16_t height = static_cast<int16_t>(data[5] % 8 + 1);

  // The frame: a header of its form, the payload, bits flipped anywhere.
  std::vector<uint8_t> frame(kFrameHeaderBytes + (size - kLead));
  WriteFrameHeader(frame.data(), 0, headed);
  if ((flags & 4) != 0) {
    std::memcpy(frame.data(), "Drov", 4);
    frame[8] = 0xAD;
  }
  if (size > kLead) std::memcpy(frame.data() + kFrameHeaderBytes, data + kLead, size - kLead);
  uint32_t seed;
  std::memcpy(&seed, data + 12, 4);
  for (int i = 0; i < (data[11] & 15); ++i) {
    seed = seed * 1103515245u + 12345u;
    const size_t bit = (seed >> 8) % (8 * frame.size());
    frame[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
  }
  const uint32_t span = 2 * static_cast<uint32_t>(frame.size()) + 1;
  const int32_t dataSize = static_cast<int32_t>((data[7] | uint32_t{data[8]} << 8) % span);
  // The coding the frame's header names now, whose bound sizes the host's
  // buffer when dataSize is not known.
  const CodingFormat named = JU(uint32_t{frame[16]} | uint32_t{frame[17]} << 8 | uint32_t{frame[18]} << 16 |
                                uint32_t{frame[19]} << 24);
  const size_t hostBytes =
      dataSize != 0 ? static_cast<size_t>(dataSize)
                    : kFrameHeaderBytes + components::BindingOf(0).CodingBufferSize(named, width, height);

  {
    HostSequence sequence(component, described, width, height);
    if ((flags & 2) != 0) platform::RemoveImageDescriptionExtension(sequence.Description(), VOREL_FOURCC('D', 'r', 'o', 'v'), 1);
    sequence.Begin((flags & 16) != 0 ? 2 : 0, 2);
    const std::vector<uint32_t> offered = sequence.Offered();
    const uint32_t format = (flags & 32) != 0 || offered.empty() ? VOREL_FOURCC('L', '5', '6', '5')
                                                                 : offered[data[6] % offered.size()];
    // The host's bytes: the frame, cut at hostBytes or followed by zeros.
    const Block coded(hostBytes, 0, frame.data(), frame.size());
    const int32_t rowBytes = DestinationStride(format, width);
    Block pixels(static_cast<size_t>(rowBytes) * static_cast<size_t>(height), 0, 0x3C);
    platform::BaseFrame f{reinterpret_cast<const char*>(coded.data()), coded.size(), dataSize, pixels.data(),
                          rowBytes, format};
    const bool refusedChunk = data[9] == 255 && (data[11] & 0x80) != 0;
    const platform::DataLoading loading{refusedChunk ? 0 : data[9] + 1, data[10],
                                        static_cast<int16_t>((flags & 64) != 0 ? -36 : VOREL_HOST_END_OF_DATA)};
    if ((flags & 1) != 0) f.loading = &loading;
    sequence.Base().Frame(f);
    sequence.Base().Frame(f);  // a second frame in flight beside the first
    sequence.Base().Finish();
    if (!pixels.GuardsIntact()) std::abort();
  }
  if (!NothingLeft()) std::abort();
  VorelHostReset();
  return 0;
}
