// The image transcoders through the stand-in host, as a hostile host drives
// them: source descriptions of any format, size, depth, fixed fields and
// extension bytes through BeginSequence (with the data size the host
// computes, or another), sources of any size through Convert (with their
// size or another), the published values the transcoders read
// (verification, scan, gamma, alpha), sequences begun twice, frames
// converted twice, EndSequence left out, and any one platform operation
// failing. Every platform counter is back at zero after each input; a frame
// Convert accepts decodes by the library's own entry point into the source
// format, ends at its frameSize, and gives back the source's samples where
// the format is native to the coding.
//
// Leading bytes:
//   0     transcoder (mod their count)
//   1     bit 0 publish "Tuli" (byte 12), bit 1 "Scan" (byte 13), bit 2
//         "Gama" (bytes 16-19), bit 3 "Alfa" (byte 14), bit 4 Convert twice,
//         bit 5 Close without EndSequence, bit 6 a second BeginSequence on
//         the instance, bit 7 idSize from bytes 20-23
//   2     source format (mod the list below; past it bytes 24-27 as a code)
//   3     bit 0 depth 32 (else 24), bit 1 width and height as bytes 4-7 hold
//         them (else 1 + width mod 160 and 1 + height mod 24)
//   4-5   width, 6-7 height: the description's, little-endian (see byte 3)
//   8     BeginSequence's dataSize: 0 the source size the host computes from
//         its format; 1, 2, 3 rows of 4 bytes a pixel, 4 bytes a pair, 8
//         bytes a pair; else the host's size plus (byte 8 as a signed byte)
//   9     the failing platform operation (mod 12; 11 and above: none)
//   10    its nth use from the transcoder's Open on (0: none)
//   11    Convert's sourceSize: the sequence's plus (byte 11 as a signed byte)
//   12-14 the published "Tuli", "Scan" and "Alfa" values
//   16-19 "Gama", 20-23 idSize, 24-27 a raw format code
// then a section (fuzz_host.h) of the description's extension bytes, and
// the rest laid over the source.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "fuzz/fuzz_common.h"
#include "fuzz/fuzz_host.h"
#include "support/compress_host.h"

using namespace vorel;
using namespace vorel::fuzz;

namespace {

constexpr size_t kLead = 28;
// Sources past this many bytes are described but not converted.
constexpr int64_t kMaxSourceBytes = int64_t{1} << 20;

// Every transcoder's sources first, then the catalogue.
const std::vector<uint32_t>& SourceFormats() {
  static const std::vector<uint32_t> formats = [] {
    std::vector<uint32_t> v = {VOREL_FOURCC('v', '4', '1', '0'), VOREL_FOURCC('v', '4', '0', '8'),
                               VOREL_FOURCC('r', '4', '0', '8'), VOREL_FOURCC('v', '2', '1', '0'),
                               VOREL_FOURCC('v', '2', '1', '6'), VOREL_FOURCC('Y', '2', '1', '6'),
                               VOREL_FOURCC('2', 'v', 'u', 'y'), VOREL_FOURCC('y', 'u', 'v', 's'),
                               VOREL_FOURCC('y', 'u', 'v', 'u')};
    for (const PixelFormatInfo& f : kPixelFormats)
      if (std::find(v.begin(), v.end(), f.code) == v.end()) v.push_back(f.code);
    return v;
  }();
  return formats;
}

// The bytes of a source row as the host lays it out: the catalogue's stored
// row ("v210" rows padded to 128 bytes), else 4 bytes a pixel.
int64_t HostRowBytes(uint32_t format, int64_t width) {
  const PixelFormat canonical = sf0(0, format, nullptr, 0);
  if (FindPixelFormat(canonical) == nullptr) return 4 * width;
  const int64_t stored = StoredRowBytes(canonical, static_cast<int32_t>(width));
  return canonical == VOREL_FOURCC('v', '2', '1', '0') ? (stored + 127) / 128 * 128 : stored;
}

int64_t DataSizeOf(uint8_t choice, uint32_t format, int16_t width, int16_t height) {
  const int64_t w = width, h = height, pairs = (w + 1) / 2;
  switch (choice) {
    case 0: return HostRowBytes(format, w) * h;
    case 1: return 4 * w * h;
    case 2: return 4 * pairs * h;
    case 3: return 8 * pairs * h;
    default: return HostRowBytes(format, w) * h + static_cast<int8_t>(choice);
  }
}

// A frame Convert accepted: it decodes into the source format at the
// source's stride, ends at frameSize, and where the format is native to the
// coding gives back the source's samples.
void CheckFrame(const VorelComponent* transcoder, const VorelTranscoderGlobals& g, const void* frame,
                int32_t frameSize, const uint8_t* source) {
  const CodingFormat coding = g.codingFormat;
  const PixelFormat format = sf0(0, g.sourceFormat, nullptr, 0);
  const Arena::Scope scope;
  Block image(static_cast<size_t>(g.sourceRowBytes) * static_cast<size_t>(g.height), 0, 0);
  Block rows(std::max<size_t>(16, components::BindingOf(0).RowBufferSize(coding, g.width)), 0, 0);
  int32_t wordPos = 0;
  uint32_t bitPos = 0;
  const CodecStatus s = VorelAnyDecode(format, g.width, g.height, g.sourceRowBytes, image.data(), 0, &wordPos, &bitPos,
                                       frame, 0, rows.data());
  if (!test::Succeeded(s)) HostFinding("a converted frame does not decode", transcoder, s, static_cast<int64_t>(coding));
  const uint64_t ends = (uint64_t{static_cast<uint32_t>(wordPos)} * 32 + bitPos + 7) / 8;
  if (ends != static_cast<uint64_t>(frameSize))
    HostFinding("a converted frame's decode ends elsewhere than its frameSize", transcoder, static_cast<int64_t>(ends),
                frameSize);
  if (!test::IsNative(coding, format)) return;
  test::Image a, b;
  a.format = b.format = format;
  a.width = b.width = g.width;
  a.height = b.height = g.height;
  a.rowBytes = b.rowBytes = g.sourceRowBytes;
  a.bytes.assign(image.data(), image.data() + image.size());
  b.bytes.assign(source, source + image.size());
  if (!test::SameSamples(a, b, test::TraitsOf(coding).alpha))
    HostFinding("a converted frame does not give back the source", transcoder, static_cast<int64_t>(coding));
}

// The input's pixel bytes over the source, repeated; noise where there are none.
void FillFrom(uint8_t* out, size_t n, Sections::Span pixels) {
  if (pixels.size == 0) {
    for (size_t i = 0; i < n; ++i) out[i] = test::NoiseByte(i % 4099, 5);
    return;
  }
  for (size_t at = 0; at < n; at += pixels.size) std::memcpy(out + at, pixels.data, std::min(pixels.size, n - at));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kLead) return 0;
  const InputScope scope;
  const uint8_t* lead = data;
  const uint8_t flags = lead[1];
  const VorelComponent* transcoder = test::TranscoderAt(lead[0] % test::kTranscoderCount);
  Sections sections(data + kLead, size - kLead);
  const Sections::Span extensions = sections.Next();
  const Sections::Span pixels = sections.Rest();

  const std::vector<uint32_t>& formats = SourceFormats();
  const uint32_t format = lead[2] < formats.size() ? formats[lead[2]] : Uint32At(lead + 24);
  const bool rawSize = (lead[3] & 2) != 0;
  const int16_t width = Dimension(Int16At(lead + 4), 160, rawSize);
  const int16_t height = Dimension(Int16At(lead + 6), 24, rawSize);
  const int16_t depth = (lead[3] & 1) != 0 ? 32 : 24;
  if ((flags & 1) != 0) VorelHostPublish(VOREL_FOURCC('T', 'u', 'l', 'i'), lead[12]);
  if ((flags & 2) != 0) VorelHostPublish(VOREL_FOURCC('S', 'c', 'a', 'n'), lead[13]);
  if ((flags & 4) != 0) VorelHostPublish(VOREL_FOURCC('G', 'a', 'm', 'a'), static_cast<int32_t>(Uint32At(lead + 16)));
  if ((flags & 8) != 0) VorelHostPublish(VOREL_FOURCC('A', 'l', 'f', 'a'), lead[14]);
  const bool failing = lead[9] % 12 < VOREL_OP_COUNT && lead[10] != 0;
  if (failing) VorelHostFailNth(static_cast<VorelHostOperation>(lead[9] % 12), lead[10]);

  {
    VorelInstance instance = nullptr;
    if (VorelHostOpen(transcoder, &instance) == 0) {
      const int32_t idSize = static_cast<int32_t>(Uint32At(lead + 20));
      OwnedHandle description(HostileDescription(format, width, height, depth, extensions.data, extensions.size,
                                                 (flags & 128) != 0 ? &idSize : nullptr));
      const int64_t dataSize = DataSizeOf(lead[8], format, width, height);
      OwnedHandle first, second;
      VorelHandle coded = nullptr;
      int32_t begun = Call(instance, 1, {Slot(description.get()), Slot(&coded), 0, static_cast<uintptr_t>(dataSize)});
      if (begun != 0 && coded != nullptr) HostFinding("a refused BeginSequence left a coded description", transcoder, begun);
      if (begun == 0 && coded == nullptr) HostFinding("BeginSequence gave no coded description", transcoder);
      first.reset(coded);
      if ((flags & 64) != 0) {
        coded = nullptr;
        begun = Call(instance, 1, {Slot(description.get()), Slot(&coded), 0, static_cast<uintptr_t>(dataSize)});
        second.reset(coded);
      }

      const auto& g = *static_cast<const VorelTranscoderGlobals*>(instance->storage);
      const int64_t sourceSize = g.sourceSize + static_cast<int8_t>(lead[11]);
      const bool convert = begun == 0 && sourceSize >= 0 && sourceSize <= kMaxSourceBytes;
      Block source(convert ? static_cast<size_t>(sourceSize) : 0, 0, 0);
      if (convert) FillFrom(source.data(), source.size(), pixels);
      const Block original(source.size(), 0, source.data(), source.size());
      for (int n = 0; convert && n < ((flags & 16) != 0 ? 2 : 1); ++n) {
        void* frame = reinterpret_cast<void*>(uintptr_t{1});
        int32_t frameSize = -1;
        const int32_t converted =
            Call(instance, 2, {Slot(source.data()), static_cast<uintptr_t>(sourceSize), Slot(&frame), Slot(&frameSize)});
        if (!source.Same(original)) HostFinding("Convert changed its source", transcoder);
        if (frame == reinterpret_cast<void*>(uintptr_t{1})) HostFinding("Convert left its frame unset", transcoder);
        if (converted == 0 && !failing) CheckFrame(transcoder, g, frame, frameSize, source.data());
        Call(instance, 3, {Slot(frame)});
      }
      if ((flags & 32) == 0) Call(instance, 4, {});
      VorelHostClose(instance);
    }
  }
  ExpectNothingAlive(transcoder);
  VorelHostReset();  // what the input published goes with it: its allocations are its frees
  return 0;
}
