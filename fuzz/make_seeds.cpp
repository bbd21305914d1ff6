// Writes seed inputs for the fuzz targets: real coded frames (and images)
// for every routine of the routine tables, in the input layout of
// fuzz_common.h, so each target starts from data that reaches deep into
// its routines.
//
//   fuzz_seeds DIR      writes DIR/<target>/ for every fuzz target
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/coding_format.h"
#include "fuzz/fuzz_common.h"
#include "support/frames.h"

using namespace vorel;
using namespace vorel::fuzz;
namespace fs = std::filesystem;

namespace {

struct Shape {
  const char* tag;
  int32_t width, height;
  bool padded, bottomUp;
  uint8_t padding;
  int32_t startWord;
  uint32_t startBit;
  uint8_t cursorForm;
  uint8_t phases;     // image (low 4 bits), row buffer (high 4 bits)
  uint8_t pointers;   // cursor word offsets and coded phase
  test::FrameKind kind;
};

// A small plain frame at the start of the buffer; an odd-sized one with
// padded bottom-up rows starting mid-word, misplaced buffers and cursor
// words; and one of two chunks and more with bitPos near 2^32.
constexpr Shape kShapes[] = {
    {"plain", 16, 8, false, false, 0, 0, 0, 0, 0x00, 0x00, test::FrameKind::kTexture},
    {"odd", 33, 5, true, true, 12, 1, 5, 3, 0x75, 0x1D, test::FrameKind::kGradient},
    {"wide", 600, 2, false, false, 0, 2, 29, 200, 0x3C, 0x26, test::FrameKind::kTexture},
};

Params ParamsOf(const Shape& s, uint16_t selector) {
  Params p;
  p.selector = selector;
  p.width = s.width;
  p.height = s.height;
  p.padded = s.padded;
  p.bottomUp = s.bottomUp;
  p.padding = s.padding;
  p.startWord = s.startWord;
  p.startBit = s.startBit;
  p.cursorForm = s.cursorForm;
  p.ycbcrMatrix = 1;
  p.fillByte = 1;
  p.imagePhase = s.phases & 15u;
  p.rowBufferPhase = s.phases >> 4;
  p.wordPosOffset = s.pointers & 3u;
  p.bitPosOffset = (s.pointers >> 2) & 3u;
  p.codedPhase = (s.pointers >> 4) & 3u;
  return p;
}

void WriteSeed(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / (name + ".seed"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The image of a shape in `format`, stored rows in memory order.
std::vector<uint8_t> ImageBytes(PixelFormat format, const Shape& s) {
  const test::Image im = test::MakeFrame(format, s.kind, s.width, s.height);
  std::vector<uint8_t> out;
  if (im.empty()) return out;
  const size_t n = static_cast<size_t>(im.StoredRowBytes());
  for (int32_t k = 0; k < im.height; ++k) {
    const int32_t y = s.bottomUp ? im.height - 1 - k : k;
    out.insert(out.end(), im.Row(y), im.Row(y) + n);
  }
  return out;
}

// A frame of `coding` coded from word startWord (plus `headerWords` for a
// header written there first), bit startBit, preceded by the words before
// it: the bytes up to the end of the frame. Empty when no encoder gives it.
std::vector<uint8_t> CodedBytes(CodingFormat coding, PixelFormat preferred, const Shape& s, size_t headerWords) {
  std::vector<const Routine*> encoders;
  if (const Routine* e = test::RoutineFor(Direction::kEncode, coding, preferred, false)) encoders.push_back(e);
  for (const Routine& e : test::RoutinesOf(Direction::kEncode)) {
    if (e->coding == coding) encoders.push_back(&e);
  }
  for (const Routine* e : encoders) {
    const test::Image im = test::MakeFrame((*e)->format, s.kind, s.width, s.height);
    if (im.empty()) continue;
    std::vector<uint8_t> buf(4 * (static_cast<size_t>(s.startWord) + headerWords) +
                             static_cast<size_t>(e->CodedBound(s.width, s.height)) + 20);
    if (headerWords != 0) WriteFrameHeader(buf.data(), s.startWord, coding);
    const CodedCursor start{s.startWord + static_cast<int32_t>(headerWords), s.startBit};
    CodedCursor c = start;
    if (!test::Succeeded(test::Call(*e, im.width, im.height, im.rowBytes, const_cast<uint8_t*>(im.bytes.data()), c,
                                    buf.data(), nullptr, 1))) {
      continue;
    }
    buf.resize(static_cast<size_t>((test::EndBit(CodedCursor{}, c) + 7) / 8));
    return buf;
  }
  return {};
}

std::vector<uint8_t> Seed(const Params& p, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> seed(kHeaderBytes);
  p.Write(seed.data());
  seed.insert(seed.end(), payload.begin(), payload.end());
  return seed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  int written = 0;

  for (const Routine& r : test::RoutinesOf(Direction::kDecode)) {
    for (const Shape& s : kShapes) {
      std::vector<uint8_t> coded = CodedBytes(r->coding, r->format, s, 0);
      if (coded.empty()) {
        // No encoder gives this coding yet: random bits after the cursor.
        coded.assign(4 * static_cast<size_t>(s.startWord) + 96, 0);
        for (size_t k = 0; k < coded.size(); ++k) {
          coded[k] = static_cast<uint8_t>(test::detail::Hash(static_cast<uint32_t>(k), 7, 11));
        }
      }
      const std::vector<uint8_t> seed = Seed(ParamsOf(s, SelectorOf(r)), coded);
      WriteSeed(out / "fuzz_decode", std::string(r->name) + "-" + s.tag, seed);
      ++written;
      if (r->vector) {
        WriteSeed(out / "fuzz_vector_twins", std::string(r->name) + "-" + s.tag, seed);
        ++written;
      }
    }
  }

  for (const Routine& r : test::RoutinesOf(Direction::kEncode)) {
    for (const Shape& s : kShapes) {
      const std::vector<uint8_t> image = ImageBytes(r->format, s);
      if (image.empty()) continue;
      WriteSeed(out / "fuzz_roundtrip", std::string(r->name) + "-" + s.tag, Seed(ParamsOf(s, SelectorOf(r)), image));
      ++written;
    }
  }

  // The universal and family decoders: one frame per (coding, destination
  // format) pair, header included, scalar and vector flags alike.
  for (const Routine& r : test::RoutinesOf(Direction::kDecode)) {
    if (r->vector || r->coding == 0) continue;
    for (const Shape& s : kShapes) {
      if (s.cursorForm >= 128) continue;
      Params p = ParamsOf(s, SelectorOf(r->format));
      p.fillByte = s.padded ? 3 : 0;  // decodeFlags: vector allowed, SSE available
      p.extra[0] = s.pointers >> 4;    // codedBuffer phase
      p.extra[1] = s.padded ? 0x80 : 0;
      const std::vector<uint8_t> coded = CodedBytes(r->coding, r->format, s, kFrameHeaderWords);
      if (coded.empty()) continue;
      WriteSeed(out / "fuzz_any_decode", std::string(r->name) + "-" + s.tag, Seed(p, coded));
      ++written;
    }
  }
  // Frames through the simulated base and each decompressor: every coding's
  // frame of 18 x 4 after the leading bytes of fuzz_frames.cpp (the
  // decompressor, the described coding, no flags but two worker threads on
  // every other decompressor, dataSize the frame's size).
  constexpr Shape kFrameShape{"frame", 18, 4, false, false, 0, 0, 0, 0, 0x00, 0x00, test::FrameKind::kTexture};
  for (size_t ci = 0; ci < std::size(kCodings); ++ci) {
    const std::vector<uint8_t> coded = CodedBytes(kCodings[ci].code, PixelFormat{}, kFrameShape, kFrameHeaderWords);
    if (coded.size() <= static_cast<size_t>(kFrameHeaderBytes)) continue;
    for (uint8_t d = 0; d < 8; ++d) {
      std::vector<uint8_t> seed(16, 0);
      seed[0] = d;
      seed[1] = static_cast<uint8_t>(ci);
      seed[2] = (d & 1) != 0 ? 16 : 0;
      seed[4] = kFrameShape.width - 1;
      seed[5] = kFrameShape.height - 1;
      seed[7] = static_cast<uint8_t>(coded.size());
      seed[8] = static_cast<uint8_t>(coded.size() >> 8);
      seed.insert(seed.end(), coded.begin() + kFrameHeaderBytes, coded.end());
      WriteSeed(out / "fuzz_frames", std::string(kCodings[ci].name) + "-" + std::to_string(d), seed);
      ++written;
    }
  }
  std::printf("%d seeds written to %s\n", written, out.c_str());
  return 0;
}
