// Writes seed inputs for the fuzz targets: real coded frames (and images)
// for every routine of the routine tables, in the input layout of
// fuzz_common.h, so each target starts from data that reaches deep into
// its routines.
//
//   fuzz_seeds DIR      writes DIR/fuzz_decode, DIR/fuzz_roundtrip, DIR/fuzz_any_decode
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/coding_format.h"
#include "fuzz/fuzz_common.h"

using namespace vorel;
using namespace vorel::fuzz;
namespace fs = std::filesystem;

namespace {

struct Shape {
  const char* tag;
  int32_t width, height;
  bool padded, bottomUp;
  uint8_t padding;
  int32_t wordPos;
  uint32_t bitPos;
  harness::FrameKind kind;
};

// A small plain frame at the start of the buffer, and an odd-sized one with
// padded bottom-up rows starting mid-word.
constexpr Shape kShapes[] = {
    {"plain", 16, 8, false, false, 0, 0, 0, harness::FrameKind::kTexture},
    {"odd", 33, 5, true, true, 12, 1, 37, harness::FrameKind::kGradient},
};

Params ParamsOf(const Shape& s, uint16_t selector) {
  Params p;
  p.selector = selector;
  p.width = s.width;
  p.height = s.height;
  p.padded = s.padded;
  p.bottomUp = s.bottomUp;
  p.padding = s.padding;
  p.wordPos = s.wordPos;
  p.bitPos = s.bitPos;
  p.ycbcrMatrix = 1;
  p.alphaFill = 1;
  return p;
}

void WriteSeed(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / (name + ".seed"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The image of a shape in `format`, stored rows in memory order.
std::vector<uint8_t> ImageBytes(PixelFormat format, const Shape& s) {
  const harness::Image im = harness::MakeFrame(format, s.kind, s.width, s.height);
  std::vector<uint8_t> out;
  if (im.width == 0) return out;
  const size_t n = static_cast<size_t>(im.StoredRowBytes());
  for (int32_t k = 0; k < im.height; ++k) {
    const int32_t y = s.bottomUp ? im.height - 1 - k : k;
    out.insert(out.end(), im.Row(y), im.Row(y) + n);
  }
  return out;
}

// A frame of `coding` coded from the cursor of `p`, preceded by the words
// before it: the bytes up to the end of the frame. Empty when no encoder
// gives the coding.
std::vector<uint8_t> CodedBytes(CodingFormat coding, PixelFormat preferred, const Shape& s, const Params& p,
                                size_t headerWords) {
  std::vector<const Routine*> encoders;
  if (const Routine* e = harness::RoutineFor(Direction::kEncode, coding, preferred, false)) encoders.push_back(e);
  for (const Routine& e : harness::RoutinesOf(Direction::kEncode)) {
    if (e->coding == coding) encoders.push_back(&e);
  }
  for (const Routine* e : encoders) {
    const harness::Image im = harness::MakeFrame((*e)->format, s.kind, s.width, s.height);
    if (im.width == 0) continue;
    std::vector<uint8_t> buf(4 * static_cast<size_t>(p.StartWord() + static_cast<int64_t>(headerWords)) +
                             static_cast<size_t>(e->CodedBound(s.width, s.height)) + 20);
    Cursor c{p.wordPos, p.bitPos};
    if (headerWords != 0) {
      WriteFrameHeader(buf.data(), c.wordPos, coding);
      c.wordPos = PastFrameHeader(c.wordPos);
    }
    const Cursor start = c;
    if (!harness::Succeeded(harness::Call(*e, im.width, im.height, im.rowBytes,
                                          const_cast<uint8_t*>(im.bytes.data()), c, buf.data()))) {
      continue;
    }
    buf.resize(static_cast<size_t>((harness::EndBit(start, c) + 7) / 8));
    return buf;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  int written = 0;

  const std::vector<Routine>& decoders = harness::RoutinesOf(Direction::kDecode);
  for (size_t i = 0; i < decoders.size(); ++i) {
    const Routine& r = decoders[i];
    for (const Shape& s : kShapes) {
      const Params p = ParamsOf(s, SelectorOf(r));
      std::vector<uint8_t> coded = CodedBytes(r->coding, r->format, s, p, 0);
      if (coded.empty()) {
        // No encoder gives this coding yet: raw-looking bits after the cursor.
        coded.assign(4 * static_cast<size_t>(p.StartWord()) + 96, 0);
        for (size_t k = 4 * static_cast<size_t>(p.StartWord()); k < coded.size(); ++k) {
          coded[k] = static_cast<uint8_t>(harness::detail::Hash(static_cast<uint32_t>(k), 7, 11));
        }
      }
      std::vector<uint8_t> seed(kHeaderBytes);
      p.Write(seed.data());
      seed.insert(seed.end(), coded.begin(), coded.end());
      WriteSeed(out / "fuzz_decode", std::string(r->name) + "-" + s.tag, seed);
      ++written;
    }
  }

  const std::vector<Routine>& encoders = harness::RoutinesOf(Direction::kEncode);
  for (size_t i = 0; i < encoders.size(); ++i) {
    const Routine& r = encoders[i];
    for (const Shape& s : kShapes) {
      const std::vector<uint8_t> image = ImageBytes(r->format, s);
      if (image.empty()) continue;
      std::vector<uint8_t> seed(kHeaderBytes);
      ParamsOf(s, SelectorOf(r)).Write(seed.data());
      seed.insert(seed.end(), image.begin(), image.end());
      WriteSeed(out / "fuzz_roundtrip", std::string(r->name) + "-" + s.tag, seed);
      ++written;
    }
  }

  // The universal decoder: one frame per (coding, destination format) pair,
  // header included, scalar and vector flags alike.
  for (const Routine& r : decoders) {
    if (r->vector || r->coding == 0) continue;
    for (const Shape& s : kShapes) {
      const Params p = ParamsOf(s, SelectorOf(r->format));
      const std::vector<uint8_t> coded = CodedBytes(r->coding, r->format, s, p, kFrameHeaderWords);
      if (coded.empty()) continue;
      std::vector<uint8_t> seed(kHeaderBytes + 1);
      p.Write(seed.data());
      seed[9] = s.padded ? 3 : 0;  // decodeFlags: vector allowed, SSE available
      seed[10] = 0;                // codedBuffer on a 4-byte boundary
      seed.insert(seed.end(), coded.begin(), coded.end());
      WriteSeed(out / "fuzz_any_decode", std::string(r->name) + "-" + s.tag, seed);
      ++written;
    }
  }
  std::printf("%d seeds written to %s\n", written, out.c_str());
  return 0;
}
