// Decode speed of the vector routines against their scalar twins on natural
// photographs: binary PPM files (P6, 8 bits a sample) in the directory named
// by the environment variable VOREL_PHOTOS, each cut to its centre
// 1920x1080. Nothing is registered when the variable is unset.
//
// For every pair a family decodes with a vector routine, each photograph is
// taken as R'G'B' ("24") into the pixel format native to the coding by the
// codec's own routines, coded by the coding's native encoder, then decoded
// by the scalar routine and by the vector routine. On a shared machine, time
// single decodes, interleaved, and compare the best of each pair:
//   VOREL_PHOTOS=dir VOREL_PHOTO_ITERATIONS=1 vorel_bench --benchmark_filter=Photo/
//       --benchmark_repetitions=30 --benchmark_enable_random_interleaving=true
// (VOREL_PHOTO_ITERATIONS: that many decodes a repetition instead of at
// least 0.1 s of them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/harness.h"

namespace {

using namespace vorel;
using namespace vorel::harness;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// A binary PPM's centre kWidth x kHeight as a "24" image; width 0 when the
// file is not one or is smaller.
Image ReadPhoto(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  in >> magic;
  auto number = [&]() {
    int64_t v = -1;
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
    in >> v;
    return v;
  };
  const int64_t w = number(), h = number(), maxValue = number();
  in.get();
  if (magic != "P6" || maxValue != 255 || w < kWidth || h < kHeight) return Image{};
  std::vector<uint8_t> all(static_cast<size_t>(w * h * 3));
  if (!in.read(reinterpret_cast<char*>(all.data()), static_cast<std::streamsize>(all.size()))) return Image{};
  Image im = MakeImage(pf::k24, kWidth, kHeight);
  const int64_t x0 = (w - kWidth) / 2, y0 = (h - kHeight) / 2;
  for (int32_t y = 0; y < kHeight; ++y) {
    std::memcpy(im.Row(y), all.data() + ((y0 + y) * w + x0) * 3, static_cast<size_t>(kWidth) * 3);
  }
  return im;
}

struct Photo {
  std::string name;
  Image rgb;
};

const std::vector<Photo>& Photos() {
  static const std::vector<Photo> photos = [] {
    std::vector<Photo> v;
    const char* dir = std::getenv("VOREL_PHOTOS");
    if (dir == nullptr) return v;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      if (e.path().extension() == ".ppm") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      Image im = ReadPhoto(f.string());
      if (im.width != 0) v.push_back({f.stem().string(), std::move(im)});
    }
    return v;
  }();
  return photos;
}

// A photograph coded in `coding` from its native layout, made on first use.
const Coded* CodedPhoto(CodingFormat coding, size_t photo) {
  static std::map<std::pair<CodingFormat, size_t>, std::unique_ptr<Coded>> cache;
  auto& slot = cache[{coding, photo}];
  if (slot == nullptr) {
    slot = std::make_unique<Coded>();
    const NativeRoute route = NativeRouteOf(coding);
    Image native;
    if (route && FromMaster(Photos()[photo].rgb, (*route.encoder)->format, native)) {
      *slot = Encode(*route.encoder, native);
      if (!Succeeded(slot->status)) slot->bytes.clear();
    }
  }
  return slot->bytes.empty() ? nullptr : slot.get();
}

void PhotoDecode(benchmark::State& state, const Routine* r, size_t photo) {
  const Coded* c = CodedPhoto((*r)->coding, photo);
  if (c == nullptr) {
    state.SkipWithError("no native route for this coding");
    return;
  }
  Image out = MakeImage((*r)->format, kWidth, kHeight);
  std::vector<uint8_t> rowBuffer;
  Cursor end;
  CodecStatus status = Decode(*r, *c, out, rowBuffer, end);
  if (!Succeeded(status) || !(end == c->end)) {
    state.SkipWithError(("decode status " + std::to_string(status)).c_str());
    return;
  }
  for (auto _ : state) {
    status = Decode(*r, *c, out, rowBuffer, end);
    benchmark::DoNotOptimize(out.bytes.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * out.UncompressedBytes());
  state.counters["ratio"] = static_cast<double>(c->Size()) / static_cast<double>(out.UncompressedBytes());
}

int RegisterPhotoBenchmarks() {
  int n = 0;
  if (std::getenv("VOREL_PHOTOS") == nullptr) return n;
  const char* fixed = std::getenv("VOREL_PHOTO_ITERATIONS");
  const int64_t iterations = fixed != nullptr ? std::atoll(fixed) : 0;
  // Every pair a family lists as decoded by a vector routine.
  for (size_t f = 0; f < kFamilyCount; ++f) {
    for (size_t i = 0; i < kFamilies[f]->vectorFormCount; ++i) {
      const VectorForm form = kFamilies[f]->vectorForms[i];
      std::vector<const Routine*> pair;
      for (bool vector : {false, true}) {
        if (const Routine* r = RoutineFor(Direction::kDecode, form.coding, form.format, vector)) pair.push_back(r);
      }
      for (size_t p = 0; p < Photos().size(); ++p) {
        for (const Routine* r : pair) {
          const std::string name = std::string("Photo/") + CodingText(form.coding) + "/" + FormatText(form.format) +
                                   "/" + Photos()[p].name + ((*r)->vector ? "/vector" : "/scalar");
          auto* b = benchmark::RegisterBenchmark(name.c_str(), &PhotoDecode, r, p)->Unit(benchmark::kMillisecond);
          if (iterations > 0) {
            b->Iterations(iterations);
          } else {
            b->MinTime(0.1);
          }
          ++n;
        }
      }
    }
  }
  return n;
}

const int kRegistered = RegisterPhotoBenchmarks();

}  // namespace
