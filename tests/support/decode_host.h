// The simulated host of the decompressors: frames coded by the library's
// own encode entry points, and a sequence decoded through the base
// decompressor (platform/base_sequence.h) into each format a decompressor
// offers, beside the same frame decoded by the family's decode entry point
// and by VorelAnyDecode into the same destination and stride.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "components/components.h"
#include "components/family_binding.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/processor.h"
#include "core/routine_registry.h"
#include "platform/base_sequence.h"
#include "platform/platform.h"
#include "platform/state.h"
#include "support/buffers.h"

namespace vorel::test {

struct CodedFrame {
  CodingFormat coding = 0;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bytes;  // empty: the coding's family is not built
};

// Noise from a seed, stable across runs.
inline uint8_t NoiseByte(size_t i, uint32_t seed) {
  uint32_t x = static_cast<uint32_t>(i) * 0x9E3779B1u ^ seed * 0x85EBCA77u;
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  return static_cast<uint8_t>(x);
}

// A frame of the coding from its family's encode entry point, from a noise
// image in the first integer layout the family codes into it.
inline CodedFrame EncodeFrameOf(CodingFormat coding, int32_t width, int32_t height, uint32_t seed = 1) {
  CodedFrame frame{coding, width, height, {}};
  const FamilyDescription* family = FamilyOf(coding);
  if (family == nullptr) return frame;
  const uint32_t bound = components::BindingOf(FindCoding(coding)->codecType).CodingBufferSize(coding, width, height);
  for (const PixelFormatInfo& f : kPixelFormats) {
    if (f.range == SampleRange::kFloat) continue;
    for (uint32_t flags = 0; flags < 4; ++flags) {
      if (family->entryPoints->codingFormatFor(f.code, flags) != coding) continue;
      const int32_t rowBytes = static_cast<int32_t>((StoredRowBytes(f, width) + 15) / 16 * 16);
      std::vector<uint8_t> image(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
      for (size_t i = 0; i < image.size(); ++i) image[i] = NoiseByte(i, seed);
      std::vector<uint8_t> coded(kFrameHeaderBytes + bound + 4);
      int32_t wordPos = 0;
      uint32_t bitPos = 0;
      const CodecStatus s = family->entryPoints->encode(f.code, flags, width, height, rowBytes, image.data(), 0,
                                                        &wordPos, &bitPos, coded.data());
      if (s != 0) continue;
      coded.resize(std::min(coded.size(), 4 * static_cast<size_t>(wordPos) + (bitPos != 0 ? 4 : 0)));
      frame.bytes = std::move(coded);
      return frame;
    }
  }
  return frame;
}

// The flags a decompressor's DrawBand builds on this processor (Open sets
// the vector switch).
inline uint32_t DrawFlags() {
  if (IsMMXAvailable() == 0) return 0;
  return IsSSEAvailable() != 0 ? 3 : 1;
}

// The destination stride of a format at a width: its stored row rounded up
// to 16 bytes (0 for a format the catalogue does not hold).
inline int32_t DestinationStride(uint32_t format, int32_t width) {
  const PixelFormat canonical = sf0(0, format, nullptr, 0);
  const PixelFormatInfo* f = FindPixelFormat(canonical);
  const int64_t stride = f == nullptr ? 4 * static_cast<int64_t>(width) : StoredRowBytes(*f, width);
  return static_cast<int32_t>((stride + 15) / 16 * 16);
}

// One destination of a decoded frame.
struct Destination {
  uint32_t format;
  int32_t rowBytes;
  PlacedBuffer pixels;
  Destination(uint32_t f, int32_t stride, int32_t height)
      : format(f), rowBytes(stride), pixels(static_cast<size_t>(stride) * static_cast<size_t>(height), 0, 0x3C) {}
};

// The frame decoded by an entry point into a fresh destination: the
// family's (family true) or VorelAnyDecode, with DrawBand's flags and matrix.
inline Destination DecodeByEntry(const CodedFrame& frame, uint32_t format, int32_t rowBytes, bool family,
                                 int32_t matrix, CodecStatus* status) {
  Destination d(format, rowBytes, frame.height);
  const PixelFormat canonical = sf0(0, format, nullptr, 0);
  PlacedBuffer rows(std::max<size_t>(16, components::BindingOf(0).RowBufferSize(frame.coding, frame.width)), 0, 0);
  PlacedBuffer coded(std::vector<uint8_t>(frame.bytes), 0);
  int32_t wordPos = 0;
  uint32_t bitPos = 0;
  const FamilyDescription* f = FamilyOf(frame.coding);
  *status = family ? f->entryPoints->decode(canonical, frame.width, frame.height, rowBytes, d.pixels.data(), matrix,
                                            &wordPos, &bitPos, coded.data(), DrawFlags(), rows.data())
                   : VorelAnyDecode(canonical, frame.width, frame.height, rowBytes, d.pixels.data(), matrix, &wordPos,
                                    &bitPos, coded.data(), DrawFlags(), rows.data());
  return d;
}

// A decompressor instance with a description of the frame: the
// coding-format extension, the size, and Preflight with the richest list
// (normal accuracy, other colour models).
class HostSequence {
 public:
  HostSequence(const VorelComponent* component, CodingFormat coding, int16_t width, int16_t height) {
    opened_ = VorelHostOpen(component, &instance_);
    if (opened_ != 0) return;
    description_ = VorelHostNewImageDescription(component->subtype, width, height);
    VorelHandle drov = platform::NewHandleClear(4);
    std::memcpy(*drov, &coding, 4);  // stored order on a little-endian processor
    platform::AddImageDescriptionExtension(description_, drov, VOREL_FOURCC('D', 'r', 'o', 'v'));
    platform::DisposeHandle(drov);
    Prepare();
  }
  // A sequence of a description the caller keeps (a compressor's or a
  // transcoder's coded description).
  HostSequence(const VorelComponent* component, VorelHandle description) : ownsDescription_(false) {
    opened_ = VorelHostOpen(component, &instance_);
    if (opened_ != 0) return;
    description_ = description;
    Prepare();
  }
  ~HostSequence() {
    base_.reset();
    if (instance_ != nullptr) VorelHostClose(instance_);
    if (ownsDescription_) platform::DisposeHandle(description_);
  }
  HostSequence(const HostSequence&) = delete;
  HostSequence& operator=(const HostSequence&) = delete;

  // Begins the sequence on a base with these workers and frames in flight.
  int32_t Begin(int workers, int inFlight) {
    if (opened_ != 0) return opened_;
    base_ = std::make_unique<platform::BaseSequence>(instance_, workers, inFlight);
    return base_->Begin(params_);
  }
  std::vector<uint32_t> Offered() const {
    std::vector<uint32_t> list;
    if (params_.wantedDestinationPixelTypes == nullptr) return list;
    const auto* codes = reinterpret_cast<const uint32_t*>(*params_.wantedDestinationPixelTypes);
    const size_t n = platform::GetHandleSize(params_.wantedDestinationPixelTypes) / 4;
    for (size_t i = 0; i < n && codes[i] != 0; ++i) list.push_back(codes[i]);
    return list;
  }
  platform::BaseSequence& Base() { return *base_; }
  VorelInstance Instance() const { return instance_; }
  VorelHandle Description() const { return description_; }
  VorelDecompressorGlobals& Globals() const { return *static_cast<VorelDecompressorGlobals*>(instance_->storage); }
  VorelDecompressParams& Params() { return params_; }

 private:
  void Prepare() {
    params_.imageDescription = description_;
    params_.capabilities = &capabilities_;
    params_.accuracy = 0x200;
    params_.frameTime = &frameTime_;
  }

  bool ownsDescription_ = true;
  int32_t opened_ = 0;
  VorelInstance instance_ = nullptr;
  VorelHandle description_ = nullptr;
  VorelCodecCapabilities capabilities_{};
  int32_t frameTime_ = 0;
  VorelDecompressParams params_{};
  std::unique_ptr<platform::BaseSequence> base_;
};

// A frame of the host's bytes into a destination.
inline platform::BaseFrame FrameInto(const uint8_t* bytes, size_t size, Destination& d) {
  return platform::BaseFrame{reinterpret_cast<const char*>(bytes), size, static_cast<int32_t>(size),
                             d.pixels.data(), d.rowBytes, d.format};
}

}  // namespace vorel::test
