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
#include "support/compress_host.h"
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

// A section of the component targets' inputs: a 16-bit little-endian length
// and the bytes.
void AddSection(std::vector<uint8_t>& seed, const std::vector<uint8_t>& bytes) {
  seed.push_back(static_cast<uint8_t>(bytes.size()));
  seed.push_back(static_cast<uint8_t>(bytes.size() >> 8));
  seed.insert(seed.end(), bytes.begin(), bytes.end());
}
void Put16(uint8_t* d, int32_t v) {
  d[0] = static_cast<uint8_t>(v);
  d[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* d, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[i] = static_cast<uint8_t>(v >> (8 * i));
}
// An extension record as a description holds it: big-endian size and type,
// then the data.
void AddExtension(std::vector<uint8_t>& area, uint32_t type, std::vector<uint8_t> data) {
  const uint32_t size = 8 + static_cast<uint32_t>(data.size());
  for (uint32_t v : {size, type})
    for (int shift = 24; shift >= 0; shift -= 8) area.push_back(static_cast<uint8_t>(v >> shift));
  area.insert(area.end(), data.begin(), data.end());
}
// One extension of every type the components read, well formed: two
// fields, a colour description, a gamma, a source format, significant
// bits, a range choice.
std::vector<uint8_t> EveryExtension(uint32_t sourceFormat, int variant) {
  std::vector<uint8_t> area;
  AddExtension(area, VOREL_FOURCC('f', 'i', 'e', 'l'), {static_cast<uint8_t>(variant % 2 + 1), 0});
  AddExtension(area, VOREL_FOURCC('c', 'o', 'l', 'r'), {'n', 'c', 'l', 'c', 0, 1, 0, 1, 0, 1});
  AddExtension(area, VOREL_FOURCC('g', 'a', 'm', 'a'), {0, 2, 0x33, 0x33});
  AddExtension(area, VOREL_FOURCC('c', 's', 'p', 'c'),
               {static_cast<uint8_t>(sourceFormat >> 24), static_cast<uint8_t>(sourceFormat >> 16),
                static_cast<uint8_t>(sourceFormat >> 8), static_cast<uint8_t>(sourceFormat)});
  AddExtension(area, VOREL_FOURCC('s', 'g', 'b', 't'), {static_cast<uint8_t>(8 + 2 * (variant % 2))});
  AddExtension(area, VOREL_FOURCC('R', 'n', 'g', 'e'), {static_cast<uint8_t>(variant % 3)});
  return area;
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

  // The compressors (fuzz_compress.cpp's leading bytes): every source of
  // each compressor's column at 18 x 4, depth 32 for every other one, with
  // verification, a second frame or the settings round trip on some; then
  // per compressor the settings dialog over lists of each kind with item
  // scripts, and every extension.
  const std::vector<uint8_t> none;
  for (size_t c = 0; c < test::kCompressorCount; ++c) {
    const VorelComponent* compressor = test::CompressorAt(c);
    int k = 0;
    for (size_t f = 0; f < std::size(test::kChoiceSources); ++f) {
      if (!test::InColumn(compressor, test::kChoiceSources[f])) continue;
      std::vector<uint8_t> seed(32, 0);
      seed[0] = static_cast<uint8_t>(c);
      seed[1] = static_cast<uint8_t>((k % 2 != 0 ? 1 : 0) | (k % 3 == 0 ? 2 : 0) | (k % 4 == 1 ? 8 : 0));
      seed[2] = static_cast<uint8_t>(f);
      Put16(&seed[4], (k % 5 == 0 ? 17 : 18) - 1);
      Put16(&seed[6], 4 - 1);
      seed[16] = static_cast<uint8_t>(k % 2);  // verification
      seed[17] = 1;                             // "Vect"
      seed[18] = static_cast<uint8_t>(k % 3);   // "Scan"
      seed[19] = 1;                             // "Dest"
      AddSection(seed, none);
      AddSection(seed, none);
      AddSection(seed, none);
      WriteSeed(out / "fuzz_compress", std::string(compressor->name) + "-" + std::to_string(f), seed);
      ++written;
      ++k;
    }
    // The dialog: OK at once, items then OK, revert then OK, Cancel; over
    // the compressor's list, one with records byte-reversed, and a foreign one.
    const std::vector<std::vector<int16_t>> scripts = {{1}, {7, 9, 12, 16, 19, 25, 1}, {6, 3, 1}, {2}};
    for (size_t n = 0; n < scripts.size(); ++n) {
      std::vector<uint8_t> seed(32, 0);
      seed[0] = static_cast<uint8_t>(c);
      seed[1] = 4 | 8;
      Put16(&seed[4], 8 - 1);
      Put16(&seed[6], 2 - 1);
      seed[17] = 1;
      seed[22] = static_cast<uint8_t>(n % 3);
      std::vector<uint8_t> list;
      if (n == 3) {
        list.assign(16, 0);
        Put32(&list[0], VOREL_FOURCC('f', 'o', 'r', 'n'));
      }
      AddSection(seed, list);
      AddSection(seed, none);
      std::vector<uint8_t> hits;
      for (int16_t item : scripts[n]) hits.insert(hits.end(), {static_cast<uint8_t>(item), static_cast<uint8_t>(item >> 8)});
      AddSection(seed, hits);
      WriteSeed(out / "fuzz_compress", std::string(compressor->name) + "-dialog-" + std::to_string(n), seed);
      ++written;
    }
    for (int variant = 0; variant < 2; ++variant) {
      std::vector<uint8_t> seed(32, 0);
      seed[0] = static_cast<uint8_t>(c);
      seed[1] = static_cast<uint8_t>(variant == 0 ? 0 : 1);
      seed[2] = 0;  // "2vuy"
      Put16(&seed[4], 20 - 1);
      Put16(&seed[6], 3 - 1);
      seed[17] = 1;
      AddSection(seed, none);
      AddSection(seed, EveryExtension(VOREL_FOURCC('2', 'v', 'u', 'y'), variant));
      AddSection(seed, none);
      WriteSeed(out / "fuzz_compress", std::string(compressor->name) + "-extensions-" + std::to_string(variant), seed);
      ++written;
    }
    // Sizes as the description holds them: none wide, the largest, and one
    // past 2^31 - 1 bytes of source but not of coded frame.
    const int16_t sizes[][2] = {{0, 5}, {32767, 32767}, {-3, 2}, {12000, 12000}};
    for (size_t n = 0; n < std::size(sizes); ++n) {
      std::vector<uint8_t> seed(32, 0);
      seed[0] = static_cast<uint8_t>(c);
      seed[1] = 1;
      Put16(&seed[4], sizes[n][0]);
      Put16(&seed[6], sizes[n][1]);
      seed[16] = 1;  // verification
      seed[17] = 1;
      seed[22] = 4;
      AddSection(seed, none);
      AddSection(seed, none);
      AddSection(seed, none);
      WriteSeed(out / "fuzz_compress", std::string(compressor->name) + "-size-" + std::to_string(n), seed);
      ++written;
    }
  }

  // The transcoders (fuzz_transcode.cpp's leading bytes): each source of
  // each at 8 x 3 and 9 x 2, with and without verification, "Scan" or a
  // "fiel", and for the 8-bit 4:4:4 one each alpha choice.
  struct TranscoderSource {
    size_t transcoder;
    uint8_t format;  // index into the target's list
  };
  const TranscoderSource sources[] = {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 6}, {3, 7}, {4, 8}};
  for (const TranscoderSource& t : sources) {
    for (int variant = 0; variant < 4; ++variant) {
      std::vector<uint8_t> seed(28, 0);
      seed[0] = static_cast<uint8_t>(t.transcoder);
      seed[1] = static_cast<uint8_t>((variant % 2 == 0 ? 1 : 0) | (variant == 1 ? 2 : 0) | (variant == 2 ? 8 | 16 : 0));
      seed[2] = t.format;
      seed[3] = static_cast<uint8_t>(variant == 3 ? 1 : 0);
      Put16(&seed[4], (variant == 3 ? 9 : 8) - 1);
      Put16(&seed[6], (variant == 3 ? 2 : 3) - 1);
      seed[12] = 1;                                       // "Tuli"
      seed[13] = static_cast<uint8_t>(variant % 2 + 1);   // "Scan"
      seed[14] = 2;                                       // "Alfa"
      AddSection(seed, variant == 3 ? EveryExtension(0, variant) : none);
      WriteSeed(out / "fuzz_transcode",
                std::to_string(t.transcoder) + "-" + std::to_string(t.format) + "-" + std::to_string(variant), seed);
      ++written;
    }
  }
  // Sizes as the description holds them, with verification: none wide, the
  // largest, and one whose source passes 2^31 - 1 bytes.
  for (size_t t = 0; t < 5; ++t) {
    const int16_t sizes[][2] = {{0, 5}, {32767, 32767}, {30000, 20000}};
    for (size_t n = 0; n < std::size(sizes); ++n) {
      std::vector<uint8_t> seed(28, 0);
      seed[0] = static_cast<uint8_t>(t);
      seed[1] = 1;
      seed[2] = sources[t == 0 ? 0 : t == 1 ? 1 : t == 2 ? 3 : t == 3 ? 6 : 8].format;
      seed[3] = 2;
      Put16(&seed[4], sizes[n][0]);
      Put16(&seed[6], sizes[n][1]);
      seed[12] = 1;
      AddSection(seed, none);
      WriteSeed(out / "fuzz_transcode", std::to_string(t) + "-size-" + std::to_string(n), seed);
      ++written;
    }
  }
  std::printf("%d seeds written to %s\n", written, out.c_str());
  return 0;
}
