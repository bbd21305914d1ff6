// The compressors through the stand-in host, as a hostile host drives them:
// settings lists of any bytes (SetSettings, the settings dialog's merge
// with a scripted dialog, GetSettings), descriptions whose extension area
// holds any bytes, any fixed fields, sources of any size, format and row
// stride through GetMaxCompressionSize, GetCompressionTime, PreCompress
// and BandCompress, and any one platform operation failing. Every platform
// counter is back at zero after each input; a frame the compressor accepts
// fits its buffer, leaves the source alone and decodes, ending where its
// dataSize says.
//
// Leading bytes:
//   0     compressor (mod their count)
//   1     bit 0 depth 32 (else 24), bit 1 a second frame, bit 2 the settings
//         dialog (RequestSettings) over a copy of the list, bit 3 the
//         settings round trip (GetSettings, SetSettings, GetSettings gives
//         the same list), bit 4 host "FXTC", bit 5 a host taking the
//         platform's standard formats only, bit 6 the size queries' rectangle
//         from bytes 24-31 (else the description's), bit 7 idSize from bytes
//         28-31 (else the handle's size)
//   2     source format (mod the list below; past it bytes 24-27 as a code)
//   3     description cType: 0 the compressor's, 1-8 "Tul0".."Tul7", 9 the
//         source format, else bytes 24-27
//   4-5   width, 6-7 height: the description's, little-endian (see byte 22)
//   8     source stride: bits 0-5 bytes past the stored row rounded to 16,
//         bit 6 a stride 1 + bits 0-5 bytes short of the stored row, bit 7
//         negative
//   9     the failing platform operation (mod 12; 11 and above: none)
//   10    its nth use from the compressor's Open on (0: none)
//   11    processor speed x 10
//   12-15 the source gamma, 16.16 little-endian (0: 2.2)
//   16-21 the settings list when its section is empty: verification, "Vect",
//         "Scan", "Dest", "Vide", "Rnge" (signed bytes)
//   22    bits 0-1 how many settings records are written byte-reversed, bit
//         2 width and height as bytes 4-7 hold them (else 1 + width mod 160
//         and 1 + height mod 24)
//   23    reserved
//   24-31 raw codes: a format or cType (24-27), a rectangle (top, left,
//         bottom, right, 16-bit), idSize (28-31)
// then the sections (fuzz_host.h): the settings list's bytes, the
// description's extension bytes, the dialog's item hits (16-bit), and the
// rest laid over the source rows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "components/family_binding.h"
#include "core/byte_order.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "fuzz/fuzz_common.h"
#include "fuzz/fuzz_host.h"
#include "support/compress_host.h"

using namespace vorel;
using namespace vorel::fuzz;

namespace {

constexpr size_t kLead = 32;
// Sources past this many bytes are described and sized but not coded.
constexpr size_t kMaxSourceBytes = size_t{1} << 20;

// The source formats the input picks from: the coding choice's sources,
// the formats folded into 32-bit ARGB, the signed-chroma and deep R'G'B'
// sources, then the rest of the catalogue.
const std::vector<uint32_t>& SourceFormats() {
  static const std::vector<uint32_t> formats = [] {
    std::vector<uint32_t> v(std::begin(test::kChoiceSources), std::end(test::kChoiceSources));
    for (uint32_t f : {24u, VOREL_FOURCC('2', '4', 'B', 'G'), VOREL_FOURCC('A', 'B', 'G', 'R'),
                       VOREL_FOURCC('R', 'G', 'B', 'A'), VOREL_FOURCC('B', 'G', 'R', 'A'),
                       VOREL_FOURCC('b', '4', '8', 'r'), VOREL_FOURCC('y', 'u', 'v', '2'),
                       VOREL_FOURCC('R', '1', '0', 'k'), VOREL_FOURCC('r', '2', '1', '0')})
      v.push_back(f);
    for (const PixelFormatInfo& f : kPixelFormats)
      if (std::find(v.begin(), v.end(), f.code) == v.end()) v.push_back(f.code);
    return v;
  }();
  return formats;
}

// The settings list of the input: its section's bytes as they are (a size
// that is no multiple of 8 included), or the six records of bytes 16-21
// with the first `reversed` written byte-reversed.
VorelHandle SettingsList(const VorelComponent* compressor, const uint8_t* lead, Sections::Span section) {
  if (section.size > 0) return HandleOf(section.data, section.size);
  VorelHandle list = platform::NewHandleClear(8);
  if (list == nullptr) return nullptr;
  const uint32_t key = compressor->subtype == 0 ? VOREL_FOURCC('T', 'u', 'l', '0') : compressor->subtype;
  const uint32_t keys[] = {key,
                           VOREL_FOURCC('V', 'e', 'c', 't'),
                           VOREL_FOURCC('S', 'c', 'a', 'n'),
                           VOREL_FOURCC('D', 'e', 's', 't'),
                           VOREL_FOURCC('V', 'i', 'd', 'e'),
                           VOREL_FOURCC('R', 'n', 'g', 'e')};
  int32_t count = 0;
  const size_t reversed = lead[22] & 3u;
  for (size_t i = 0; i < std::size(keys); ++i) {
    const auto value = static_cast<int32_t>(static_cast<int8_t>(lead[16 + i]));
    if (i < reversed) {
      sqB(&count, list, ByteSwap(keys[i]), static_cast<int32_t>(ByteSwap(static_cast<uint32_t>(value))));
    } else {
      sqB(&count, list, keys[i], value);
    }
  }
  return list;
}

// The input's pixel bytes over the source, repeated; noise where there are none.
void FillFrom(uint8_t* out, size_t n, Sections::Span pixels) {
  if (pixels.size == 0) {
    for (size_t i = 0; i < n; ++i) out[i] = test::NoiseByte(i % 4099, 7);
    return;
  }
  for (size_t at = 0; at < n; at += pixels.size) std::memcpy(out + at, pixels.data, std::min(pixels.size, n - at));
}

std::vector<uint8_t> HandleBytes(VorelHandle h) {
  if (h == nullptr || *h == nullptr) return {};
  return std::vector<uint8_t>(*h, *h + platform::GetHandleSize(h));
}

// A caller whose own resource file is current around the settings dialog.
int32_t CallerEntry(VorelParameters*, void*) { return 0; }
const VorelComponent kCaller{"caller", VOREL_FOURCC('t', 'e', 's', 't'), VOREL_FOURCC('c', 'a', 'l', 'l'),
                             &CallerEntry, nullptr, 0};

// The settings: the hostile list set, the round trip, the dialog's merge.
void Settings(const VorelComponent* compressor, VorelInstance instance, const uint8_t* lead,
              Sections::Span listBytes, Sections::Span script, bool failing) {
  OwnedHandle list(SettingsList(compressor, lead, listBytes));
  const int32_t set = Call(instance, 0x0D, {Slot(list.get())});
  if (set != 0 && set != VOREL_HOST_BAD_ARGUMENT) HostFinding("SetSettings gave an unexpected result", compressor, set);

  if ((lead[1] & 8) != 0) {
    // What GetSettings gives, SetSettings takes, and gives back the same.
    OwnedHandle first(platform::NewHandleClear(8)), second(platform::NewHandleClear(8));
    if (first.get() != nullptr && second.get() != nullptr) {
      const int32_t got = Call(instance, 0x0C, {Slot(first.get())});
      const int32_t back = got == 0 ? Call(instance, 0x0D, {Slot(first.get())}) : 0;
      const int32_t again = got == 0 ? Call(instance, 0x0C, {Slot(second.get())}) : 0;
      if (!failing && (got != 0 || back != 0 || again != 0 || HandleBytes(first.get()) != HandleBytes(second.get())))
        HostFinding("GetSettings and SetSettings do not round trip", compressor, got, back);
    }
  }

  if ((lead[1] & 4) != 0 && list.get() != nullptr) {
    const bool wholeRecords = platform::GetHandleSize(list.get()) % 8 == 0;
    std::vector<int16_t> hits;
    for (size_t i = 0; i + 1 < script.size && hits.size() < 64; i += 2) hits.push_back(Int16At(script.data + i));
    VorelHostScriptDialog(hits.data(), hits.size());
    VorelInstance caller = nullptr;
    if (VorelHostOpen(&kCaller, &caller) != 0) return;
    const int16_t callerFile = platform::OpenComponentResFile(caller);
    const int32_t requested = Call(instance, 0x0B, {Slot(list.get()), 0, 0});
    const VorelHostCounters c = VorelHostGetCounters();
    if (callerFile > 0 && platform::CurResFile() != callerFile)
      HostFinding("the settings dialog left another resource file current", compressor, platform::CurResFile(),
                  callerFile);
    if (c.dialogs != 0 || c.resourceFiles != (callerFile > 0 ? 1 : 0))
      HostFinding("the settings dialog left a dialog or a resource file open", compressor, c.dialogs, c.resourceFiles);
    // A merged list of whole records is one the compressor takes.
    if (requested == 0 && !failing && wholeRecords && Call(instance, 0x0D, {Slot(list.get())}) != 0)
      HostFinding("SetSettings refuses the list the settings dialog merged", compressor);
    if (callerFile > 0) platform::CloseResFile(callerFile);
    VorelHostClose(caller);
  }
}

// A frame the compressor accepted: it fits its buffer, its header names the
// coding the description's "Drov" names (when the description's walk
// reaches one), and it decodes by the library's own entry point from the
// compressor's buffer, ending at its dataSize.
void CheckFrame(const VorelComponent* compressor, const uint8_t* frame, size_t bufferBytes, int32_t dataSize,
                CodingFormat described, int16_t width, int16_t height) {
  if (dataSize <= kFrameHeaderBytes || static_cast<size_t>(dataSize) > bufferBytes)
    HostFinding("an accepted frame's dataSize is outside its buffer", compressor, dataSize,
                static_cast<int64_t>(bufferBytes));
  const CodingFormat coding = JU(FrameHeaderCoding(frame, 0));
  if (described != 0 && described != coding)
    HostFinding("an accepted frame's header and description name other codings", compressor,
                static_cast<int64_t>(coding), static_cast<int64_t>(described));
  const test::Routine* decoder = nullptr;
  for (const test::Routine& r : test::RoutinesOf(Direction::kDecode))
    if (r->coding == coding && !r->vector && (decoder == nullptr || test::IsNative(coding, r->format))) decoder = &r;
  if (decoder == nullptr) HostFinding("an accepted frame's coding has no decoder", compressor, static_cast<int64_t>(coding));
  const Arena::Scope scope;
  const PixelFormat format = (*decoder)->format;
  const auto rowBytes = static_cast<int32_t>((StoredRowBytes(format, width) + 15) / 16 * 16);
  Block image(static_cast<size_t>(rowBytes) * static_cast<size_t>(height), 0, 0);
  Block rows(std::max<size_t>(16, components::BindingOf(0).RowBufferSize(coding, width)), 0, 0);
  Block coded(bufferBytes, 0, frame, bufferBytes);
  int32_t wordPos = 0;
  uint32_t bitPos = 0;
  const CodecStatus s =
      VorelAnyDecode(format, width, height, rowBytes, image.data(), 0, &wordPos, &bitPos, coded.data(), 0, rows.data());
  if (!test::Succeeded(s)) HostFinding("an accepted frame does not decode", compressor, s, static_cast<int64_t>(coding));
  const uint64_t ends = (uint64_t{static_cast<uint32_t>(wordPos)} * 32 + bitPos + 7) / 8;
  if (ends != static_cast<uint64_t>(dataSize))
    HostFinding("an accepted frame's decode ends elsewhere than its dataSize", compressor, static_cast<int64_t>(ends),
                dataSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kLead) return 0;
  const InputScope scope;
  const uint8_t* lead = data;
  const VorelComponent* compressor = test::CompressorAt(lead[0] % test::kCompressorCount);
  const uint8_t flags = lead[1];
  Sections sections(data + kLead, size - kLead);
  const Sections::Span listBytes = sections.Next();
  const Sections::Span extensions = sections.Next();
  const Sections::Span script = sections.Next();
  const Sections::Span pixels = sections.Rest();

  const std::vector<uint32_t>& formats = SourceFormats();
  const uint32_t format = lead[2] < formats.size() ? formats[lead[2]] : Uint32At(lead + 24);
  const uint32_t own = compressor->subtype != 0 ? compressor->subtype : VOREL_FOURCC('T', 'u', 'l', '0');
  const uint8_t typeChoice = lead[3] % 16;
  const uint32_t cType = typeChoice == 0   ? own
                         : typeChoice <= 8 ? VOREL_FOURCC('T', 'u', 'l', '0' + (typeChoice - 1))
                         : typeChoice == 9 ? format
                         : typeChoice == 10 ? Uint32At(lead + 24)
                                            : own;
  const bool rawSize = (lead[22] & 4) != 0;
  const int16_t width = Dimension(Int16At(lead + 4), 160, rawSize);
  const int16_t height = Dimension(Int16At(lead + 6), 24, rawSize);
  const int16_t depth = (flags & 1) != 0 ? 32 : 24;
  if ((flags & 16) != 0) VorelHostSetProcess(VOREL_FOURCC('F', 'X', 'T', 'C'), "");
  if ((flags & 32) != 0) VorelHostSetProcess(VOREL_FOURCC('H', 'w', 'a', 'y'), "");
  VorelHostSetProcessorSpeed(lead[11] * 10);
  const bool failing = lead[9] % 12 < VOREL_OP_COUNT && lead[10] != 0;
  if (failing) VorelHostFailNth(static_cast<VorelHostOperation>(lead[9] % 12), lead[10]);

  {
    VorelInstance instance = nullptr;
    if (VorelHostOpen(compressor, &instance) == 0) {
      Settings(compressor, instance, lead, listBytes, script, failing);

      // The size queries, for the description's rectangle or any other.
      VorelRect rect{0, 0, height, width};
      if ((flags & 64) != 0) rect = VorelRect{Int16At(lead + 24), Int16At(lead + 26), Int16At(lead + 28), Int16At(lead + 30)};
      int32_t bufferBytes = -1;
      const int32_t maxSize = Call(instance, 0x02, {0, Slot(&rect), static_cast<uintptr_t>(depth), 0, Slot(&bufferBytes)});
      if (maxSize != 0 && maxSize != VOREL_HOST_BAD_ARGUMENT)
        HostFinding("GetMaxCompressionSize gave an unexpected result", compressor, maxSize);
      if (maxSize == 0 && bufferBytes < 40) HostFinding("GetMaxCompressionSize is below a frame's overhead", compressor, bufferBytes);
      uint32_t spatial = 0, temporal = 0, time = 0;
      Call(instance, 0x01, {0, Slot(&rect), static_cast<uintptr_t>(depth), Slot(&spatial), Slot(&temporal), Slot(&time)});

      // The description and the source.
      const int32_t idSize = static_cast<int32_t>(Uint32At(lead + 28));
      OwnedHandle description(HostileDescription(cType, width, height, depth, extensions.data, extensions.size,
                                                 (flags & 128) != 0 ? &idSize : nullptr));
      const int32_t stored = test::DestinationStride(format, std::max<int32_t>(width, 1));
      const int32_t pad = lead[8] & 63;
      int32_t rowBytes = (lead[8] & 64) != 0 ? std::max<int32_t>(stored - 1 - pad, 0) : stored + pad;
      const size_t sourceBytes = static_cast<size_t>(rowBytes) * static_cast<size_t>(std::max<int16_t>(height, 0));
      if ((lead[8] & 128) != 0) rowBytes = -rowBytes;
      const bool coded = width > 0 && height > 0 && sourceBytes <= kMaxSourceBytes;
      Block source(coded ? sourceBytes : 0, 0, 0);
      if (coded) FillFrom(source.data(), sourceBytes, pixels);
      const Block original(source.size(), 0, source.data(), source.size());

      VorelCodecCapabilities capabilities{};
      VorelCompressParams params{};
      params.imageDescription = description.get();
      params.capabilities = &capabilities;
      params.srcPixMap.baseAddr = coded ? source.data() : nullptr;
      params.srcPixMap.rowBytes = rowBytes;
      params.srcPixMap.pixelFormat = format;
      const uint32_t gamma = Uint32At(lead + 12);
      params.srcPixMap.gamma = gamma != 0 ? static_cast<int32_t>(gamma) : 0x23333;
      params.srcPixMap.cmpCount = 3;
      const int32_t pre = Call(instance, 0x03, {Slot(&params)});

      // The frames, in a buffer of GetMaxCompressionSize's bytes for the
      // description's own rectangle.
      VorelRect whole{0, 0, height, width};
      int32_t frameBytes = -1;
      const bool sized =
          Call(instance, 0x02, {0, Slot(&whole), static_cast<uintptr_t>(depth), 0, Slot(&frameBytes)}) == 0 &&
          frameBytes > 0 && static_cast<size_t>(frameBytes) <= kMaxSourceBytes * 4;
      const int frames = (flags & 2) != 0 ? 2 : 1;
      for (int n = 0; pre == 0 && coded && sized && description.get() != nullptr && n < frames; ++n) {
        Block buffer(static_cast<size_t>(frameBytes), 0, 0xA5);
        params.data = buffer.data();
        params.conditionFlags = 0x3 | (n == 0 ? 0x4u : 0u);
        const int32_t result = Call(instance, 0x04, {Slot(&params)});
        if (!buffer.GuardsIntact()) HostFinding("BandCompress wrote outside the coded buffer", compressor);
        if (!source.Same(original)) HostFinding("BandCompress changed its source", compressor);
        if (result != 0) break;
        int32_t dataSize = 0;
        std::memcpy(&dataSize, *description.get() + offsetof(VorelImageDescription, dataSize), sizeof dataSize);
        if (!failing)
          CheckFrame(compressor, buffer.data(), buffer.size(), dataSize, test::DescribedCoding(description.get()), width,
                     height);
      }

      VorelHandle text = nullptr;
      Call(instance, 0x1A, {Slot(&text)});
      platform::DisposeHandle(text);
      VorelHostClose(instance);
    }
  }
  ExpectNothingAlive(compressor);
  VorelHostReset();  // what the input published goes with it: its allocations are its frees
  return 0;
}
