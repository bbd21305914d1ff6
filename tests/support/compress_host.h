// The simulated host of the compressors: a sequence of frames coded through
// one compressor as a host codes it, request by request.
//
//   CompressSequence(compressor, frames, settings, options) runs
//     Open;
//     SetSettings with a settings list of the six keys (the codec-type key
//       for verification, "Vect", "Scan", "Dest", "Vide", "Rnge"; "Tul4"
//       keeps only the first three, the rest are ignored);
//     GetMaxCompressionSize for the frame's rectangle: every coded buffer
//       the host hands out has exactly that many bytes (a PlacedBuffer, its
//       guards checked after every frame, poisoned under ASan);
//     PreCompress with a new description (the options' codec type, the
//       frame's width, height and depth, the options' extensions added
//       first) and the first frame as the source pixel map;
//     BandCompress once per frame, one band a frame: condition flags first
//       band and last band, the first frame also first frame; the source
//       pixel map holds the frame's image in its own format, whatever
//       PreCompress asked for (wantedSourcePixelType is returned);
//     Close.
//   A failing step ends the sequence (Close still runs); its result is kept.
//   Everything the instance allocated is released when it returns, so the
//   host's counters read zero once the result (which owns the description)
//   is gone.
//
// Beside it: the sources of the coding choice and the columns that hold them
// (kChoiceSources, InColumn, ForEachChoiceCell), and whether a sequence keeps
// a source's alpha (KeepsAlpha); the compressors in order (CompressorAt) are
// in support/component_kinds.h.
//
// What it returns: each request's result, the buffer size, the wanted
// source format, per frame BandCompress's result, the description's
// dataSize, whether the buffer's guards held and the frame (a CodedFrame of
// decode_host.h: the coding "Drov" names, the size, the bytes up to dataSize
// when the frame was accepted, else none), the description after the last
// frame (extensions, name, cType) and a copy of the instance record before
// Close (its pointers are dangling; read only its values).
//
// The decompress side is decode_host.h's: a returned frame goes to
// HostSequence and FrameInto as it is; DecodeEverywhere (below) runs it
// through every decompressor that serves it into every destination each
// offers, beside the library's decode.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "components/components.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "platform/platform.h"
#include "platform/state.h"
#include "support/buffers.h"
#include "support/component_kinds.h"
#include "support/decode_host.h"

namespace vorel::test {

// The source formats of the compressors' coding choice, as a host's codes
// (32 for 32-bit ARGB; "V210", "uyvy" and "V422" share rows of the choice,
// but no encoder takes them), whether a compressor's column holds one, and
// whether a sequence of the depth keeps its alpha (depth 32 and one of the
// ten formats with alpha).
inline constexpr uint32_t kChoiceSources[] = {
    VOREL_FOURCC('2', 'v', 'u', 'y'), VOREL_FOURCC('y', 'u', 'v', 's'), VOREL_FOURCC('U', 'Y', 'V', 'Y'),
    VOREL_FOURCC('y', 'u', 'v', 'u'), VOREL_FOURCC('v', '2', '1', '0'), VOREL_FOURCC('v', '2', '1', '6'),
    VOREL_FOURCC('Y', '2', '1', '6'), VOREL_FOURCC('v', '4', '1', '0'), VOREL_FOURCC('V', '4', '1', '6'),
    VOREL_FOURCC('r', '4', 'f', 'l'), VOREL_FOURCC('v', '4', '0', '8'), VOREL_FOURCC('V', 'U', 'Y', 'A'),
    VOREL_FOURCC('r', '4', '0', '8'), VOREL_FOURCC('b', '6', '4', 'a'), VOREL_FOURCC('L', '6', '4', 'A'),
    VOREL_FOURCC('A', '4', '6', 'L'), VOREL_FOURCC('b', '4', '8', 'r'), VOREL_FOURCC('F', '1', '0', 'k'),
    VOREL_FOURCC('S', '1', '0', 'k'), VOREL_FOURCC('F', '2', '1', '0'), VOREL_FOURCC('S', '2', '1', '0'),
    VOREL_FOURCC('V', 'R', 'G', 'B'), 32};
inline bool InColumn(const VorelComponent* compressor, uint32_t format) {
  const uint32_t t = compressor->subtype;
  if (t == VOREL_FOURCC('T', 'u', 'l', '4')) return format == VOREL_FOURCC('y', 'u', 'v', 'u');
  if (format == VOREL_FOURCC('y', 'u', 'v', 'u')) return t == 0;
  if (format == VOREL_FOURCC('b', '4', '8', 'r'))
    return t == 0 || t == VOREL_FOURCC('T', 'u', 'l', '7') || t == VOREL_FOURCC('T', 'u', 'l', '1');
  return true;
}
inline bool KeepsAlpha(uint32_t format, int16_t depth) {
  constexpr uint32_t kWithAlpha[] = {32,
                                     VOREL_FOURCC('V', 'R', 'G', 'B'),
                                     VOREL_FOURCC('r', '4', '0', '8'),
                                     VOREL_FOURCC('v', '4', '0', '8'),
                                     VOREL_FOURCC('V', 'U', 'Y', 'A'),
                                     VOREL_FOURCC('V', '4', '1', '6'),
                                     VOREL_FOURCC('r', '4', 'f', 'l'),
                                     VOREL_FOURCC('b', '6', '4', 'a'),
                                     VOREL_FOURCC('L', '6', '4', 'A'),
                                     VOREL_FOURCC('A', '4', '6', 'L')};
  return depth == 32 && std::find(std::begin(kWithAlpha), std::end(kWithAlpha), format) != std::end(kWithAlpha);
}

// Every cell of the coding choice: each compressor (its index), each source
// its column takes, depths 24 and 32, both scans (1 progressive, 2
// interlaced).
template <class Visit>
void ForEachChoiceCell(Visit&& visit) {
  for (size_t i = 0; i < kCompressorCount; ++i)
    for (const uint32_t format : kChoiceSources) {
      if (!InColumn(CompressorAt(i), format)) continue;
      for (const int16_t depth : {int16_t{24}, int16_t{32}})
        for (const int32_t scan : {1, 2}) visit(i, format, depth, scan);
    }
}

// A compressor's settings as a host stores them (SetSettings' list).
struct CompressSettings {
  int32_t verify = 0;
  int32_t vect = 1;
  int32_t scan = 0;  // 0 automatic, 1 progressive, 2 interlaced
  int32_t dest = 1;
  int32_t video = 0;
  int32_t range = 0;
};

// One source frame: the host's pixel-format code and its image.
struct SourceImage {
  uint32_t format = 0;
  int16_t width = 0, height = 0;
  int16_t depth = 24;  // 32: the sequence keeps alpha
  int32_t rowBytes = 0;
  std::vector<uint8_t> pixels;  // rowBytes x height
};

// A noise image of the format at its stored row size rounded up to 16
// bytes (4 bytes a pixel for a code the catalogue does not hold), padding
// included; stable across runs.
inline SourceImage NoiseSource(uint32_t format, int16_t width, int16_t height, int16_t depth, uint32_t seed = 1) {
  SourceImage s;
  s.format = format;
  s.width = width;
  s.height = height;
  s.depth = depth;
  s.rowBytes = DestinationStride(format, width);
  s.pixels.resize(static_cast<size_t>(s.rowBytes) * static_cast<size_t>(height));
  for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = NoiseByte(i, seed ^ format);
  // Float samples: -0.25 to 1.25, past both ends of the range.
  const PixelFormatInfo* info = FindPixelFormat(sf0(0, format, nullptr, 0));
  if (info != nullptr && info->range == SampleRange::kFloat) {
    for (size_t i = 0; i + 4 <= s.pixels.size(); i += 4) {
      const float v = -0.25f + 1.5f * static_cast<float>(NoiseByte(i, seed) | NoiseByte(i + 1, seed) << 8) / 65536.0f;
      std::memcpy(&s.pixels[i], &v, 4);
    }
  }
  return s;
}

// What else the host puts in the sequence.
struct CompressOptions {
  uint32_t descriptionType = 0;  // the description's cType; 0: the compressor's ("Tul0" for the generic one)
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> extensions;  // added before PreCompress
  int32_t gamma = 0x23333;                                            // the source pixel map's, 16.16
};

struct CompressedFrame {
  int32_t result = 0;    // BandCompress
  int32_t dataSize = 0;  // the description's after the call (also when refused)
  bool guardsIntact = true;
  CodedFrame frame;  // bytes empty unless result is 0
};

struct DescriptionDeleter {
  void operator()(VorelHandle h) const { platform::DisposeHandle(h); }
};
using OwnedDescription = std::unique_ptr<std::remove_pointer_t<VorelHandle>, DescriptionDeleter>;

struct CompressedSequence {
  int32_t open = 0, setSettings = 0, maxSize = 0, preCompress = 0, close = 0;
  int32_t bufferBytes = 0;  // GetMaxCompressionSize's answer
  uint32_t wantedSourcePixelType = 0;
  std::vector<CompressedFrame> frames;
  OwnedDescription description;
  VorelCompressorGlobals record{};

  // Whether every request and every frame succeeded.
  bool Succeeded() const {
    if (open != 0 || setSettings != 0 || maxSize != 0 || preCompress != 0 || close != 0) return false;
    for (const CompressedFrame& f : frames)
      if (f.result != 0 || !f.guardsIntact) return false;
    return true;
  }
  VorelImageDescription Fixed() const {
    VorelImageDescription d{};
    if (description != nullptr) std::memcpy(&d, *description, sizeof d);
    return d;
  }
};

// The coding a description's "Drov" names (0 when it has none).
inline CodingFormat DescribedCoding(VorelHandle description) {
  VorelHandle drov = nullptr;
  if (platform::GetImageDescriptionExtension(description, &drov, VOREL_FOURCC('D', 'r', 'o', 'v'), 1) != 0) return 0;
  CodingFormat stored = 0;
  if (platform::GetHandleSize(drov) >= 4) std::memcpy(&stored, *drov, 4);
  platform::DisposeHandle(drov);
  return stored == 0 ? 0 : JU(stored);
}

// The sequence (see the top of this file). `frames` share one format, size
// and depth.
inline CompressedSequence CompressSequence(const VorelComponent* compressor, const std::vector<SourceImage>& frames,
                                           const CompressSettings& settings, const CompressOptions& options = {}) {
  CompressedSequence out;
  if (frames.empty()) return out;
  const SourceImage& first = frames.front();
  VorelInstance instance = nullptr;
  out.open = VorelHostOpen(compressor, &instance);
  if (out.open != 0) return out;
  const auto call = [&](int16_t selector, std::initializer_list<uintptr_t> params) {
    const std::vector<uintptr_t> slots(params);
    return VorelHostCall(instance, selector, slots.size(), slots.data());
  };

  VorelHandle list = platform::NewHandleClear(8);
  int32_t count = 0;
  const uint32_t key = compressor->subtype == 0 ? VOREL_FOURCC('T', 'u', 'l', '0') : compressor->subtype;
  const std::pair<uint32_t, int32_t> records[] = {{key, settings.verify},
                                                  {VOREL_FOURCC('V', 'e', 'c', 't'), settings.vect},
                                                  {VOREL_FOURCC('S', 'c', 'a', 'n'), settings.scan},
                                                  {VOREL_FOURCC('D', 'e', 's', 't'), settings.dest},
                                                  {VOREL_FOURCC('V', 'i', 'd', 'e'), settings.video},
                                                  {VOREL_FOURCC('R', 'n', 'g', 'e'), settings.range}};
  for (auto [k, v] : records) sqB(&count, list, k, v);
  out.setSettings = call(VOREL_COMPRESSOR_SET_SETTINGS, {reinterpret_cast<uintptr_t>(list)});
  platform::DisposeHandle(list);

  const VorelRect rect{0, 0, first.height, first.width};
  if (out.setSettings == 0)
    out.maxSize = call(VOREL_COMPRESSOR_GET_MAX_COMPRESSION_SIZE,
                       {0, reinterpret_cast<uintptr_t>(&rect), static_cast<uintptr_t>(first.depth), 0,
                        reinterpret_cast<uintptr_t>(&out.bufferBytes)});
  if (out.maxSize == 0 && out.bufferBytes <= 0) out.maxSize = VOREL_HOST_BAD_ARGUMENT;
  const size_t bufferBytes = out.bufferBytes > 0 ? static_cast<size_t>(out.bufferBytes) : 0;
  if (out.setSettings == 0 && out.maxSize == 0 && bufferBytes > 0) {
    const uint32_t type = options.descriptionType != 0 ? options.descriptionType
                          : compressor->subtype != 0  ? compressor->subtype
                                                      : VOREL_FOURCC('T', 'u', 'l', '0');
    out.description.reset(VorelHostNewImageDescription(type, first.width, first.height));
    VorelHandle description = out.description.get();
    std::memcpy(*description + offsetof(VorelImageDescription, depth), &first.depth, sizeof first.depth);
    for (const auto& [extension, bytes] : options.extensions) {
      VorelHandle h = platform::NewHandleClear(bytes.size());
      if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
      platform::AddImageDescriptionExtension(description, h, extension);
      platform::DisposeHandle(h);
    }
    VorelCodecCapabilities capabilities{};
    VorelCompressParams params{};
    params.imageDescription = description;
    params.capabilities = &capabilities;
    params.srcPixMap.baseAddr = const_cast<uint8_t*>(first.pixels.data());
    params.srcPixMap.rowBytes = first.rowBytes;
    params.srcPixMap.pixelFormat = first.format;
    params.srcPixMap.gamma = options.gamma;
    params.srcPixMap.cmpCount = 3;
    out.preCompress = call(VOREL_COMPRESSOR_PRE_COMPRESS, {reinterpret_cast<uintptr_t>(&params)});
    out.wantedSourcePixelType = params.wantedSourcePixelType;
    for (size_t n = 0; out.preCompress == 0 && n < frames.size(); ++n) {
      const SourceImage& image = frames[n];
      PlacedBuffer buffer(bufferBytes, 0, 0xA5);
      params.srcPixMap.baseAddr = const_cast<uint8_t*>(image.pixels.data());
      params.srcPixMap.rowBytes = image.rowBytes;
      params.srcPixMap.pixelFormat = image.format;
      params.data = buffer.data();
      params.conditionFlags = 0x3 | (n == 0 ? 0x4u : 0u);  // first and last band; first frame
      CompressedFrame f;
      f.result = call(VOREL_COMPRESSOR_BAND_COMPRESS, {reinterpret_cast<uintptr_t>(&params)});
      f.dataSize = out.Fixed().dataSize;
      f.guardsIntact = buffer.GuardsIntact();
      f.frame.width = image.width;
      f.frame.height = image.height;
      f.frame.coding = DescribedCoding(description);
      if (f.result == 0 && f.dataSize >= 0 && static_cast<size_t>(f.dataSize) <= bufferBytes) {
        const auto* bytes = static_cast<const uint8_t*>(buffer.data());
        f.frame.bytes.assign(bytes, bytes + f.dataSize);
      }
      out.frames.push_back(std::move(f));
      if (out.frames.back().result != 0) break;
    }
  }
  std::memcpy(&out.record, instance->storage, sizeof out.record);
  out.close = VorelHostClose(instance);
  return out;
}

// One destination of DecodeEverywhere: the decompressor, the format, the
// base's answers to the frame, the frame decoded through the decompressor
// and by the family's decode entry point into the same format and stride
// (entryStatus: that decode's status; a non-zero one means the library does
// not serve the destination).
struct DecodedDestination {
  const VorelComponent* decompressor;
  uint32_t format;
  int32_t begin, draw;
  CodecStatus entryStatus;
  const Destination& got;
  const Destination& expected;
};

// The frame through the decompressors that serve it, the generic one and
// the one of its codec type (every other refuses the coding),
// each with a description holding the frame's "Drov" and the compressed
// sequence's "colr" and "gama" (when `compressed` has them), Preflight's
// richest list, every destination offered: `visit` sees each (a frame
// without bytes, or of more than 2^31 - 1, counts as one sequence that
// could not begin). The matrix
// the library's decode takes is the standard as the decompressors pass it
// (none: BT.601). Returns the number
// of sequences that could not begin (0 when all did).
template <class Visit>
int DecodeEverywhere(const CodedFrame& frame, VorelHandle compressed, Visit&& visit) {
  int failed = 0;
  if (frame.bytes.empty() || frame.bytes.size() > INT32_MAX) return 1;
  int32_t matrix = 0;
  if (compressed != nullptr) {
    const int32_t standard = GetImageDescriptionVideoStandard(compressed);
    matrix = standard == 4 ? 0 : standard;
  }
  const auto w = static_cast<int16_t>(frame.width), h = static_cast<int16_t>(frame.height);
  for (const VorelComponent* component : {DecompressorOf(0), DecompressorOf(sf4(frame.coding))}) {
    if (component == nullptr) continue;
    HostSequence sequence(component, frame.coding, w, h);
    if (compressed != nullptr && sequence.Description() != nullptr) {
      for (uint32_t type : {VOREL_FOURCC('c', 'o', 'l', 'r'), VOREL_FOURCC('g', 'a', 'm', 'a')}) {
        VorelHandle copy = nullptr;
        if (platform::GetImageDescriptionExtension(compressed, &copy, type, 1) != 0) continue;
        platform::AddImageDescriptionExtension(sequence.Description(), copy, type);
        platform::DisposeHandle(copy);
      }
    }
    if (sequence.Begin(0, 1) != 0) {
      ++failed;
      continue;
    }
    for (uint32_t format : sequence.Offered()) {
      Destination d(format, DestinationStride(format, frame.width), frame.height);
      PlacedBuffer coded(frame.bytes, 0);
      const size_t i = sequence.Base().Frame(FrameInto(coded.data(), coded.size(), d));
      sequence.Base().Finish();
      CodecStatus status = 0;
      const Destination expected = DecodeByEntry(frame, format, d.rowBytes, true, matrix, &status);
      visit(DecodedDestination{component, format, sequence.Base().Result(i).begin, sequence.Base().Result(i).draw,
                               status, d, expected});
    }
  }
  return failed;
}

}  // namespace vorel::test
