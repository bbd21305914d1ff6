// The host matrix: every compressor and transcoder over every source it
// takes, every scan, alpha and verification setting, at a few small sizes;
// every coded sequence then decoded through each of the eight
// decompressors, into every destination the ones that serve it offer
// (every other sequence inline, the rest on the base's worker threads),
// against the library's own decode of the frame (and against the source
// where the path keeps its samples).
//
// It prints what it verified, what was refused and why, and what it could
// not run; it fails on any mismatch and on anything of the platform still
// alive after a case. `--threaded` decodes on worker threads only (the
// ThreadSanitizer run), `--quiet` leaves out the examples of each refusal.
// Reduced (support/reduced.h) each source runs at one of the sizes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "components/components.h"
#include "components/family_binding.h"
#include "components/offered_formats.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "platform/base_sequence.h"
#include "platform/platform.h"
#include "support/coding.h"
#include "support/compress_host.h"
#include "support/decode_host.h"
#include "support/host.h"
#include "support/reduced.h"
#include "support/routines.h"
#include "support/table_rows.h"

namespace vorel::test {
namespace {

namespace p = vorel::platform;
using components::BindingOf;

struct Size {
  int16_t width, height;
};
// An odd width (which the 8-bit 4:4:4 transcoder refuses), and one past the
// vector routines' 16-pixel steps.
constexpr Size kSizes[] = {{9, 5}, {34, 4}};
constexpr int kWorkers = 3;
constexpr int32_t kChunkBytes = 100;
constexpr int32_t kGamma = 0x23333;

std::string FormatName(uint32_t code) {
  if (code < 256) return std::to_string(code);
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>(code >> shift);
    s += c >= 32 && c < 127 ? c : '?';
  }
  return "'" + s + "'";
}

// ---------------------------------------------------------------------------
// What the program found.

struct Tally {
  size_t sequences = 0;         // coded sequences decoded
  size_t verified = 0;          // pairs equal to the library's decode
  size_t againstSource = 0;     // of them, also equal to the source
  size_t decodes = 0;           // component decodes run
  std::map<std::string, std::set<std::string>> refusedWhat;  // reason -> examples
  std::map<std::string, size_t> refused;                     // reason -> count
  std::map<std::string, size_t> notRun;                      // what is missing -> count
  std::vector<std::string> failures;
  bool quiet = false;

  void Refuse(const std::string& reason, const std::string& example) {
    ++refused[reason];
    if (refusedWhat[reason].size() < 12) refusedWhat[reason].insert(example);
  }
  void Fail(const std::string& what) {
    if (failures.size() < 200) std::fprintf(stderr, "MISMATCH %s\n", what.c_str());
    failures.push_back(what);
  }
};

// Everything the platform holds must be released at the end of a case.
void ExpectNothingAlive(Tally& tally, const std::string& name) {
  const VorelHostCounters c = VorelHostGetCounters();
  if (c.allocations != 0 || c.handles != 0 || c.registryObjects != 0 || c.instances != 0)
    tally.Fail(name + ": alive after the case: " + std::to_string(c.allocations) + " allocations, " +
               std::to_string(c.handles) + " handles, " + std::to_string(c.registryObjects) +
               " registry objects, " + std::to_string(c.instances) + " instances");
}

// ---------------------------------------------------------------------------
// The decode side: a coded sequence through every decompressor.

// A coded sequence of one frame: its description (the producer's, kept by
// the caller), its bytes, and the source it was coded from.
struct Coded {
  std::string name;
  VorelHandle description;
  std::vector<uint8_t> bytes;
  uint32_t source;  // normalised
  const uint8_t* sourceImage;
  int32_t sourceRowBytes;
};

CodingFormat HeaderCoding(const std::vector<uint8_t>& bytes) {
  CodingFormat c = 0;
  std::memcpy(&c, bytes.data() + 16, 4);
  return JU(c);
}

// The library's decode of the frame into a format, once per sequence.
struct EntryDecode {
  CodecStatus status;
  std::vector<uint8_t> pixels;
};

// Whether the decode into `format` must give back the source: the format is
// the source's and holds the coding's samples as they are.
bool KeepsSource(const Coded& s, CodingFormat coding, uint32_t format) {
  return format == s.source && IsNative(coding, format);
}

// The decoded samples against the source's (alpha only where the coding
// keeps it), through the test support's comparison of any layout.
bool SameAsSource(const Coded& s, CodingFormat coding, int32_t width, int32_t height, const Destination& d) {
  const auto view = [&](const uint8_t* pixels, int32_t rowBytes) {
    Image im;
    im.format = s.source;
    im.width = width;
    im.height = height;
    im.rowBytes = rowBytes;
    im.bytes.assign(pixels, pixels + static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
    return im;
  };
  return SameSamples(view(s.sourceImage, s.sourceRowBytes), view(d.pixels.data(), d.rowBytes),
                     FindCoding(coding)->alpha);
}

void ThroughEveryDecompressor(const Coded& s, bool alternate, Tally& tally) {
  // Every other sequence decodes inline (DrawBand as the request), the
  // rest on the base's worker threads; every other pair of them has its
  // frames copied through the host's data-loading function, a chunk of
  // kChunkBytes at a time.
  const bool inlineRun = alternate && tally.sequences % 2 == 0;
  const platform::DataLoading loading{kChunkBytes, 0, VOREL_HOST_END_OF_DATA};
  const platform::DataLoading* loader = tally.sequences / 2 % 2 == 1 ? &loading : nullptr;
  ++tally.sequences;
  VorelImageDescription fixed;
  std::memcpy(&fixed, *s.description, sizeof fixed);
  CodedFrame frame{HeaderCoding(s.bytes), fixed.width, fixed.height, s.bytes};
  const CodingInfo* info = FindCoding(frame.coding);
  if (info == nullptr) {
    tally.Fail(s.name + ": the frame's header names no coding");
    return;
  }
  if (static_cast<int64_t>(s.bytes.size()) != fixed.dataSize) {
    tally.Fail(s.name + ": dataSize " + std::to_string(fixed.dataSize) + " for a frame of " +
               std::to_string(s.bytes.size()) + " bytes");
    return;
  }
  int32_t matrix = GetImageDescriptionVideoStandard(s.description);
  if (matrix == 4) matrix = 0;
  std::map<uint32_t, EntryDecode> expected;
  const auto libraryDecode = [&](uint32_t format, int32_t rowBytes) -> const EntryDecode& {
    auto found = expected.find(format);
    if (found != expected.end()) return found->second;
    CodecStatus status = 0;
    const Destination d = DecodeByEntry(frame, format, rowBytes, true, matrix, &status);
    return expected.emplace(format, EntryDecode{status, d.pixels.bytes()}).first->second;
  };
  const PlacedBuffer coded(s.bytes, 0);
  for (size_t k = 0; k < kDecompressorCount; ++k) {
    const VorelComponent* decompressor = VorelComponentAt(k);
    const bool serves = decompressor->subtype == 0 || decompressor->subtype == info->codecType;
    // A frame the decompressor refuses at BeginBand never reaches a worker:
    // it runs inline.
    const int workers = !serves || inlineRun ? 0 : kWorkers;
    const std::string pair = s.name + " -> " + decompressor->name + (workers == 0 ? " inline" : " threaded");
    HostSequence sequence(decompressor, s.description);
    if (const int32_t begun = sequence.Begin(workers, platform::kMaxFramesInFlight); begun != 0) {
      tally.Fail(pair + ": Preflight " + std::to_string(begun));
      continue;
    }
    const std::vector<uint32_t> offered = sequence.Offered();
    if (!serves) {
      // Another codec type's coding: nothing offered, the frame refused.
      Destination d(32, DestinationStride(32, frame.width), frame.height);
      const size_t i = sequence.Base().Frame(FrameInto(coded.data(), coded.size(), d));
      sequence.Base().Finish();
      ++tally.decodes;
      if (!offered.empty() || sequence.Base().Result(i).begin != VOREL_COMPONENT_CODEC_ERROR)
        tally.Fail(pair + ": a coding of another codec type was not refused (offered " +
                   std::to_string(offered.size()) + ", BeginBand " +
                   std::to_string(sequence.Base().Result(i).begin) + ")");
      else
        tally.Refuse("BeginBand -8972: the coding is of another codec type", decompressor->name);
      continue;
    }
    if (offered.empty()) {
      tally.Fail(pair + ": nothing offered");
      continue;
    }
    std::deque<Destination> destinations;
    std::vector<size_t> frames;
    for (uint32_t format : offered) {
      destinations.emplace_back(format, DestinationStride(format, frame.width), frame.height);
      platform::BaseFrame f = FrameInto(coded.data(), coded.size(), destinations.back());
      f.loading = loader;
      frames.push_back(sequence.Base().Frame(f));
    }
    sequence.Base().Finish();
    for (size_t f = 0; f < offered.size(); ++f) {
      ++tally.decodes;
      const uint32_t format = offered[f];
      const Destination& d = destinations[f];
      const platform::BaseFrameResult& r = sequence.Base().Result(frames[f]);
      const std::string where = pair + " into " + FormatName(format);
      if (r.begin != 0 || (loader != nullptr) == r.loads.empty()) {
        tally.Fail(where + ": BeginBand " + std::to_string(r.begin) + " for an offered format, " +
                   std::to_string(r.loads.size()) + " data-loading calls");
        continue;
      }
      const EntryDecode& e = libraryDecode(format, d.rowBytes);
      if (e.status != 0) {
        // The library has no decoder of the coding into the format.
        if (r.draw != VOREL_COMPONENT_CODEC_ERROR)
          tally.Fail(where + ": DrawBand " + std::to_string(r.draw) + " where the library answers " +
                     std::to_string(e.status));
        else
          tally.Refuse("DrawBand -8972: the library decodes the coding into no such format",
                       FormatName(format));
        continue;
      }
      if (r.draw != 0 || d.pixels.bytes() != e.pixels || !d.pixels.GuardsIntact()) {
        tally.Fail(where + ": DrawBand " + std::to_string(r.draw) + ", not the library's decode");
        continue;
      }
      if (KeepsSource(s, frame.coding, format)) {
        if (!SameAsSource(s, frame.coding, frame.width, frame.height, d)) {
          tally.Fail(where + ": not the source");
          continue;
        }
        ++tally.againstSource;
      }
      ++tally.verified;
    }
  }
}

// ---------------------------------------------------------------------------
// The producers' shared steps.

std::vector<uint8_t> Noise(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> image(bytes);
  for (size_t i = 0; i < image.size(); ++i) image[i] = NoiseByte(i, seed);
  return image;
}

// The frame a producer wrote must be the library's encode of the same
// image: the bytes up to the last coded word, zeros after them.
bool SameAsLibraryEncode(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& library, int32_t wordPos,
                         uint32_t bitPos) {
  const size_t size = (static_cast<size_t>(wordPos) * 32 + bitPos + 7) / 8;
  const size_t end = (static_cast<size_t>(wordPos) - 5 + (bitPos > 0 ? 1 : 0)) * 4;
  if (frame.size() != size || library.size() < end) return false;
  if (!std::equal(frame.begin(), frame.begin() + static_cast<ptrdiff_t>(end), library.begin())) return false;
  return std::all_of(frame.begin() + static_cast<ptrdiff_t>(end), frame.end(), [](uint8_t b) { return b == 0; });
}

struct LibraryFrame {
  CodecStatus status = 0;
  std::vector<uint8_t> bytes;
  int32_t wordPos = 0;
  uint32_t bitPos = 0;
};

LibraryFrame LibraryEncode(uint32_t encoder, uint32_t format, uint32_t codingFlags, Size size, int32_t rowBytes,
                           const uint8_t* image, int32_t matrix, CodingFormat coding) {
  LibraryFrame f;
  const components::FamilyBinding binding = BindingOf(encoder);
  f.bytes.assign(kFrameHeaderBytes + BindingOf(sf4(coding)).CodingBufferSize(coding, size.width, size.height) + 64,
                 0);
  f.status = binding.Encode(format, codingFlags, size.width, size.height, rowBytes, image, matrix, &f.wordPos,
                            &f.bitPos, f.bytes.data());
  return f;
}

// ---------------------------------------------------------------------------
// Compressors.

uint32_t CodecTypeOf(size_t i) {
  return i == 0 ? VOREL_FOURCC('T', 'u', 'l', '0') : CompressorAt(i)->subtype;
}

// The sources a host could hand a compressor: every format of the
// catalogue and every code a decompressor offers.
std::vector<uint32_t> CandidateSources() {
  std::set<uint32_t> codes;
  for (const PixelFormatInfo& f : kPixelFormats) codes.insert(f.code);
  for (const CodingInfo& c : kCodings) {
    uint32_t out[128];
    const size_t n = components::OfferedFormats(0, c.code, components::ListKind::kFull, {false, true}, out, 128);
    codes.insert(out, out + n);
  }
  return {codes.begin(), codes.end()};
}

// One sequence of one frame through a compressor, as the simulated host
// codes it (compress_host.h). Verification must accept every frame the
// encoder codes, and its frame is the one coded without it. Whether
// PreCompress takes the source is read from the first run (scan automatic,
// no alpha, no verification, the first size run); false when it does not.
bool RunCompressor(size_t i, uint32_t format, Size size, bool firstSize, int scan, int16_t depth, int32_t video,
                   int verify, std::vector<uint8_t>& unverified, bool alternate, Tally& tally) {
  const std::string name = std::string(CompressorAt(i)->name) + " " + FormatName(format) + " " +
                           std::to_string(size.width) + "x" + std::to_string(size.height) + " scan " +
                           std::to_string(scan) + " depth " + std::to_string(depth) + " video " +
                           std::to_string(video) + " verify " + std::to_string(verify);
  const bool probe = scan == 0 && depth == 24 && verify == 0 && firstSize;
  bool taken = true;
  VorelHostReset();
  {
    CompressSettings settings;
    settings.verify = verify;
    settings.scan = scan;
    // The colour matrices in turn (a description's "colr", the decoders'
    // matrix).
    settings.video = video;
    const SourceImage source = NoiseSource(format, size.width, size.height, depth);
    const CompressedSequence c = CompressSequence(CompressorAt(i), {source}, settings);
    const uint32_t normal = sf0(0, format, nullptr, 0);
    const CodingFormat coding = c.record.codingFormat;
    const uint32_t encoder = i == 0 ? 0 : CodecTypeOf(i);
    const int32_t matrix = i == 0 || i == 7 ? 0 : c.record.videoSetting;
    const int32_t result = c.frames.empty() ? 0 : c.frames.front().result;
    if (probe && c.preCompress == VOREL_COMPONENT_CODEC_ERROR && c.frames.empty()) {
      taken = false;
      tally.Refuse("PreCompress -8972: the compressor takes no such source",
                   std::string(CompressorAt(i)->name) + " " + FormatName(format));
    } else if (c.open != 0 || c.setSettings != 0 || c.maxSize != 0 || c.preCompress != 0 || c.close != 0 ||
               c.frames.size() != 1) {
      tally.Fail(name + ": a request failed (Open " + std::to_string(c.open) + ", SetSettings " +
                 std::to_string(c.setSettings) + ", GetMaxCompressionSize " + std::to_string(c.maxSize) +
                 ", PreCompress " + std::to_string(c.preCompress) + ", Close " + std::to_string(c.close) + ")");
    } else if (c.wantedSourcePixelType != format) {
      taken = false;
      if (!probe)
        tally.Fail(name + ": PreCompress asks for " + FormatName(c.wantedSourcePixelType) +
                   " where it took the source before");
      else
        tally.Refuse("PreCompress asks the host for another source format (not coded)",
                     std::string(CompressorAt(i)->name) + " " + FormatName(format) + " -> " +
                         FormatName(c.wantedSourcePixelType));
    } else if (coding == 0 && result == VOREL_COMPONENT_CODEC_ERROR) {
      tally.Refuse("BandCompress -8972: the compressor's coding choice has no coding of the source",
                   std::string(CompressorAt(i)->name) + " " + FormatName(format));
    } else if (FindCoding(coding) == nullptr) {
      tally.Fail(name + ": coding " + std::to_string(coding));
    } else if (!BindingOf(encoder).Built() || !BindingOf(sf4(coding)).Built()) {
      ++tally.notRun["compressor frames: the coding's family is not built"];
    } else {
      const bool alpha = KeepsAlpha(normal, depth);
      const LibraryFrame library = LibraryEncode(encoder, normal, CodingFlagsOf(coding), size, source.rowBytes,
                                                 source.pixels.data(), matrix, coding);
      const int32_t wanted = library.status != 0 ? VOREL_COMPONENT_CODEC_ERROR : 0;
      const std::vector<uint8_t>& frame = c.frames.front().frame.bytes;
      if (FindCoding(coding)->interlaced != (c.record.scanSetting == 2) || FindCoding(coding)->alpha != alpha) {
        tally.Fail(name + ": coding " + std::to_string(coding) + " for scan " + std::to_string(c.record.scanSetting) +
                   (alpha ? " with alpha" : " without alpha"));
      } else if (result != wanted || !c.frames.front().guardsIntact) {
        tally.Fail(name + ": BandCompress " + std::to_string(result) + " where the library's encode gives " +
                   std::to_string(wanted) + (c.frames.front().guardsIntact ? "" : "; written past the buffer"));
      } else if (result != 0) {
        tally.Refuse("BandCompress -8972: the encoder codes no such source",
                     std::string(CompressorAt(i)->name) + " " + FormatName(format));
      } else if (!SameAsLibraryEncode(frame, library.bytes, library.wordPos, library.bitPos)) {
        tally.Fail(name + ": the frame is not the library's encode of the source");
      } else if (verify != 0 && frame != unverified) {
        tally.Fail(name + ": not the frame coded without verification");
      } else {
        if (verify == 0) unverified = frame;
        ThroughEveryDecompressor(Coded{name, c.description.get(), frame, normal, source.pixels.data(), source.rowBytes},
                                 alternate, tally);
      }
    }
  }
  ExpectNothingAlive(tally, name);
  return taken;
}

void RunCompressors(bool alternate, Tally& tally) {
  const std::vector<uint32_t> candidates = CandidateSources();
  for (size_t i = 0; i < kCompressorCount; ++i) {
    for (const uint32_t& format : candidates) {
      bool taken = true, first = true;
      for (size_t z = 0; z < std::size(kSizes) && taken; ++z) {
        // Reduced: one size a source, turning from source to source.
        if (!Takes(z, std::size(kSizes), i + static_cast<size_t>(&format - candidates.data()))) continue;
        for (int scan : {0, 1, 2})
          for (int16_t depth : {int16_t{24}, int16_t{32}})
            for (std::vector<uint8_t> unverified; int verify : {0, 1})
              if (taken)
                taken = RunCompressor(i, format, kSizes[z], first, scan, depth,
                                      static_cast<int32_t>(z + static_cast<size_t>(scan) + (depth == 32 ? 1 : 0)) % 3,
                                      verify, unverified, alternate, tally);
        first = false;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Transcoders.

// A transcoder's sources, each with the row stride its frames have and the
// rule on the width; "VUYA" is of the size the 8-bit 4:4:4 transcoder
// takes but of no coding it has.
struct TranscoderSource {
  size_t transcoder;  // 0 "Tul5", 1 "Tul2", 2 "Tul6", 3 "Tul3", 4 "Tul4"
  uint32_t format;
  int32_t (*rowBytes)(int32_t width);
  bool served;
};
int32_t FourPerPixel(int32_t w) { return 4 * w; }
int32_t TwoPerPixel(int32_t w) { return 4 * ((w + 1) >> 1); }  // an odd width's last pair whole
int32_t V210Row(int32_t w) { return (4 * ((4 * ((w + 1) >> 1) + 2) / 3) + 127) & ~127; }
int32_t SixteenBitPairs(int32_t w) { return 8 * ((w + 1) >> 1); }
const TranscoderSource kTranscoderSources[] = {
    {0, VOREL_FOURCC('v', '4', '1', '0'), FourPerPixel, true},
    {1, VOREL_FOURCC('v', '4', '0', '8'), FourPerPixel, true},
    {1, VOREL_FOURCC('r', '4', '0', '8'), FourPerPixel, true},
    {1, VOREL_FOURCC('V', 'U', 'Y', 'A'), FourPerPixel, false},
    {2, VOREL_FOURCC('v', '2', '1', '0'), V210Row, true},
    {2, VOREL_FOURCC('v', '2', '1', '6'), SixteenBitPairs, true},
    {2, VOREL_FOURCC('Y', '2', '1', '6'), SixteenBitPairs, true},
    {3, VOREL_FOURCC('2', 'v', 'u', 'y'), TwoPerPixel, true},
    {3, VOREL_FOURCC('y', 'u', 'v', 's'), TwoPerPixel, true},
    {4, VOREL_FOURCC('y', 'u', 'v', 'u'), TwoPerPixel, true},
};
constexpr size_t kTranscoderTul2 = 1;

// scan 0: none published (no "fiel": interlaced); alpha 0: none published
// (the source description's depth, 24, says no alpha).
void RunTranscoder(const TranscoderSource& source, Size size, int scan, int alpha, int verify, bool alternate,
                   Tally& tally) {
  const VorelComponent* component = TranscoderAt(source.transcoder);
  const std::string name = std::string(component->name) + " " + FormatName(source.format) + " " +
                           std::to_string(size.width) + "x" + std::to_string(size.height) + " scan " +
                           std::to_string(scan) + " alpha " + std::to_string(alpha) + " verify " +
                           std::to_string(verify);
  const std::string example = std::string(component->name) + " " + FormatName(source.format);
  VorelHostReset();
  VorelHostPublish(VOREL_FOURCC('T', 'u', 'l', 'i'), verify);
  VorelHostPublish(VOREL_FOURCC('G', 'a', 'm', 'a'), kGamma);
  if (scan != 0) VorelHostPublish(VOREL_FOURCC('S', 'c', 'a', 'n'), scan);
  if (alpha != 0) VorelHostPublish(VOREL_FOURCC('A', 'l', 'f', 'a'), alpha);
  VorelInstance instance = nullptr;
  if (VorelHostOpen(component, &instance) != 0) {
    tally.Fail(name + ": Open");
    return;
  }
  const int32_t rowBytes = source.rowBytes(size.width);
  const std::vector<uint8_t> image = Noise(static_cast<size_t>(rowBytes) * static_cast<size_t>(size.height),
                                           source.format);
  VorelHandle described = VorelHostNewImageDescription(source.format, size.width, size.height);
  VorelHandle coded = described;
  const int32_t begun = Call(instance, 1, {Slot(described), Slot(&coded), Slot(image.data()), image.size()});
  const bool odd = source.transcoder == kTranscoderTul2 && size.width % 2 != 0;
  if (begun == VOREL_COMPONENT_NOT_IMPLEMENTED) {
    ++tally.notRun["transcoder sequences: BeginSequence not built"];
  } else if (odd) {
    if (begun != VOREL_HOST_BAD_ARGUMENT || coded != nullptr)
      tally.Fail(name + ": BeginSequence " + std::to_string(begun) + " for an odd width");
    else
      tally.Refuse("BeginSequence -50: the 8-bit 4:4:4 transcoder takes no odd width", example);
  } else if (begun != 0 || coded == nullptr || coded == described) {
    tally.Fail(name + ": BeginSequence " + std::to_string(begun));
  } else {
    void* frame = nullptr;
    int64_t frameSize = 0;
    const int32_t converted = Call(instance, 2, {Slot(image.data()), image.size(), Slot(&frame), Slot(&frameSize)});
    std::vector<uint8_t> bytes;
    if (frame != nullptr && converted == 0 && frameSize >= kFrameHeaderBytes && frameSize <= INT32_MAX)
      bytes.assign(static_cast<uint8_t*>(frame), static_cast<uint8_t*>(frame) + frameSize);
    if (frame != nullptr) Call(instance, 3, {Slot(frame)});
    const uint32_t normal = sf0(0, source.format, nullptr, 0);
    if (!source.served) {
      if (converted != VOREL_COMPONENT_CODEC_ERROR)
        tally.Fail(name + ": Convert " + std::to_string(converted) + " for a source of no coding");
      else
        tally.Refuse("Convert -8972: the transcoder has no coding of the source", example);
    } else if (converted == VOREL_COMPONENT_CODEC_ERROR && !BindingOf(component->subtype).Built()) {
      ++tally.notRun["transcoder frames: the codec type's family is not built"];
    } else if (converted != 0 || bytes.size() < kFrameHeaderBytes) {
      tally.Fail(name + ": Convert " + std::to_string(converted));
    } else {
      const CodingFormat coding = HeaderCoding(bytes);
      const CodingInfo* info = FindCoding(coding);
      const bool interlaced = scan != 1;
      const bool withAlpha = alpha == 2;
      if (info == nullptr || info->codecType != component->subtype || info->interlaced != interlaced ||
          info->alpha != withAlpha) {
        tally.Fail(name + ": coding " + std::to_string(coding));
      } else {
        const LibraryFrame library = LibraryEncode(component->subtype, normal, CodingFlagsOf(coding), size,
                                                   rowBytes, image.data(), 0, coding);
        if (library.status != 0 || !SameAsLibraryEncode(bytes, library.bytes, library.wordPos, library.bitPos))
          tally.Fail(name + ": the frame is not the library's encode of the source");
        else
          ThroughEveryDecompressor(Coded{name, coded, bytes, normal, image.data(), rowBytes}, alternate, tally);
      }
    }
    Call(instance, 4);
  }
  VorelHostClose(instance);
  if (coded != described) p::DisposeHandle(coded);
  p::DisposeHandle(described);
  ExpectNothingAlive(tally, name);
}

void RunTranscoders(bool alternate, Tally& tally) {
  const auto ofTranscoder = [](const TranscoderSource& source, const VorelComponent* c) {
    return TranscoderAt(source.transcoder) == c;
  };
  for (const std::string& missing :
       RowsMissing("kTranscoderSources", "transcoder", Transcoders(), ComponentName, kTranscoderSources, ofTranscoder))
    tally.Fail(missing);
  for (const TranscoderSource& source : kTranscoderSources)
    for (size_t z = 0; z < std::size(kSizes); ++z)
      // Reduced: one size a source, turning from source to source.
      if (const Size size = kSizes[z]; Takes(z, std::size(kSizes), static_cast<size_t>(&source - kTranscoderSources)))
      for (int scan : {0, 1, 2})
        for (int alpha : source.transcoder == kTranscoderTul2 ? std::vector<int>{0, 1, 2} : std::vector<int>{0})
          for (int verify : {0, 1}) RunTranscoder(source, size, scan, alpha, verify, alternate, tally);
}

}  // namespace
}  // namespace vorel::test

int main(int argc, char** argv) {
  using namespace vorel::test;
  bool alternate = true;  // false: every decode on worker threads
  Tally tally;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--threaded") alternate = false;
    else if (arg == "--quiet") tally.quiet = true;
    else {
      std::fprintf(stderr, "usage: %s [--threaded] [--quiet]\n", argv[0]);
      return 2;
    }
  }
  RunCompressors(alternate, tally);
  RunTranscoders(alternate, tally);
  VorelHostReset();

  std::printf("host matrix: %zu coded sequences, %zu decodes through the decompressors (%s; every other pair "
              "of sequences through the data-loading function)\n",
              tally.sequences, tally.decodes,
              alternate ? "every other sequence inline, the rest on worker threads" : "on worker threads");
  std::printf("verified pairs (sequence, decompressor, destination): %zu equal to the library's decode, %zu of them "
              "also to the source\n",
              tally.verified, tally.againstSource);
  size_t refused = 0;
  for (const auto& [reason, n] : tally.refused) refused += n;
  std::printf("refused as the components' rules say: %zu\n", refused);
  for (const auto& [reason, n] : tally.refused) {
    std::printf("  %zu  %s", n, reason.c_str());
    if (!tally.quiet) {
      std::printf(" (e.g.");
      for (const std::string& e : tally.refusedWhat[reason]) std::printf(" %s;", e.c_str());
      std::printf(")");
    }
    std::printf("\n");
  }
  size_t missing = 0;
  for (const auto& [what, n] : tally.notRun) missing += n;
  std::printf("not run, something missing (never counted as passed): %zu\n", missing);
  for (const auto& [what, n] : tally.notRun) std::printf("  %zu  %s\n", n, what.c_str());
  std::printf("mismatches: %zu\n", tally.failures.size());
  return tally.failures.empty() ? 0 : 1;
}
