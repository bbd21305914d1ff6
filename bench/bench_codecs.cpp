// Encode and decode speed of every coding built so far, one routine per
// coding, direction, implementation type and pixel-format group, on the
// built-in frames at 1920x1080 and 3840x2160. Speeds count bytes of
// uncompressed image; the counter `ratio` is coded bytes / image bytes.
//
// Benchmarks are registered from the routine tables, so routines that land
// in a table are measured without a change here.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/harness.h"

namespace {

using namespace vorel;
using namespace vorel::harness;

struct FrameSize {
  int32_t width;
  int32_t height;
};
constexpr FrameSize kSizes[] = {{1920, 1080}, {3840, 2160}};

std::string SizeText(FrameSize s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// Pixel-format groups: layouts of one colour model, chroma sampling and
// sample size, which the routines serve with the same code shapes; one
// routine per coding, direction and group is measured.
std::string GroupOf(PixelFormat f) {
  const PixelFormatInfo* i = FindPixelFormat(f);
  if (i == nullptr) return FormatText(f);
  return std::to_string(static_cast<int>(i->model)) + "/" + std::to_string(static_cast<int>(i->chroma)) + "/" +
         std::to_string(i->componentBits);
}

// Frames and coded frames, made on first use and kept.
const Image& Master(FrameKind kind, FrameSize s) {
  static std::map<std::pair<FrameKind, int32_t>, Image> cache;
  const auto key = std::make_pair(kind, s.width);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, MasterFrame(kind, s.width, s.height)).first;
  return it->second;
}

// Frames in other pixel formats are dropped now and then (a 3840x2160
// "r4fl" frame alone takes 130 MB) and made again when needed.
const Image& Frame(PixelFormat format, FrameKind kind, FrameSize s) {
  static std::map<std::tuple<PixelFormat, FrameKind, int32_t>, Image> cache;
  static size_t cachedBytes = 0;
  const auto key = std::make_tuple(format, kind, s.width);
  auto it = cache.find(key);
  if (it == cache.end()) {
    if (cachedBytes > (size_t{1} << 30)) {
      cache.clear();
      cachedBytes = 0;
    }
    it = cache.emplace(key, FrameFromMaster(Master(kind, s), format, kind)).first;
    cachedBytes += it->second.bytes.size();
  }
  return it->second;
}

// The coded frame a decoder of `coding` into `format` is measured on: coded
// by the coding's native route when it has one, else from `format`, else
// from the first pixel format an encoder of the coding reads.
const Coded* CodedFrame(CodingFormat coding, PixelFormat format, FrameKind kind, FrameSize s) {
  std::vector<const Routine*> encoders;
  if (const NativeRoute route = NativeRouteOf(coding)) encoders.push_back(route.encoder);
  if (const Routine* e = RoutineFor(Direction::kEncode, coding, format, false)) encoders.push_back(e);
  for (const Routine& e : RoutinesOf(Direction::kEncode)) {
    if (e->coding == coding) encoders.push_back(&e);
  }
  static std::map<std::tuple<const Routine*, FrameKind, int32_t>, Coded> cache;
  for (const Routine* e : encoders) {
    const auto key = std::make_tuple(e, kind, s.width);
    auto it = cache.find(key);
    if (it == cache.end()) {
      Coded c;
      const Image& im = Frame((*e)->format, kind, s);
      if (im.width != 0) c = Encode(*e, im);
      if (!Succeeded(c.status)) c.bytes.clear();
      it = cache.emplace(key, std::move(c)).first;
    }
    if (!it->second.bytes.empty()) return &it->second;
  }
  return nullptr;
}

void EncodeBench(benchmark::State& state, const Routine* r, FrameKind kind, FrameSize s) {
  const Image& im = Frame((*r)->format, kind, s);
  if (im.width == 0) {
    state.SkipWithError("no frame in this pixel format");
    return;
  }
  Coded c;
  EncodeInto(*r, im, c);
  if (!Succeeded(c.status)) {
    state.SkipWithError(("encode status " + std::to_string(c.status)).c_str());
    return;
  }
  for (auto _ : state) {
    EncodeInto(*r, im, c);
    benchmark::DoNotOptimize(c.bytes.data());
    benchmark::ClobberMemory();
  }
  const double bytes = static_cast<double>(im.UncompressedBytes());
  state.SetBytesProcessed(state.iterations() * im.UncompressedBytes());
  state.counters["ratio"] = static_cast<double>(c.Size()) / bytes;
}

void DecodeBench(benchmark::State& state, const Routine* r, FrameKind kind, FrameSize s) {
  const Coded* c = CodedFrame((*r)->coding, (*r)->format, kind, s);
  if (c == nullptr) {
    state.SkipWithError("no encoder gives this coding");
    return;
  }
  Image out = MakeImage((*r)->format, s.width, s.height);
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
  const double bytes = static_cast<double>(out.UncompressedBytes());
  state.SetBytesProcessed(state.iterations() * out.UncompressedBytes());
  state.counters["ratio"] = static_cast<double>(c->Size()) / bytes;
}

int RegisterCodecBenchmarks() {
  std::set<std::string> seen;
  std::set<CodingFormat> encodable;
  for (const Routine& e : RoutinesOf(Direction::kEncode)) encodable.insert(e->coding);
  int n = 0;
  for (const Routine& r : AllRoutines()) {
    const bool encode = r->direction == Direction::kEncode;
    if (!encode && encodable.count(r->coding) == 0) continue;  // nothing to feed it
    const std::string key = std::string(encode ? "E" : "D") + std::to_string(r->coding) + "/" +
                            GroupOf(r->format) + (r->vector ? "/v" : "");
    if (!seen.insert(key).second) continue;
    for (FrameSize s : kSizes) {
      for (FrameKind k : kFrameKinds) {
        const std::string name = std::string(encode ? "Encode/" : "Decode/") + CodingText(r->coding) + "/" +
                                 FormatText(r->format) + (r->vector ? "/vector/" : "/") + SizeText(s) + "/" +
                                 KindName(k);
        benchmark::RegisterBenchmark(name.c_str(), encode ? &EncodeBench : &DecodeBench, &r, k, s)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
        ++n;
      }
    }
  }
  return n;
}

const int kRegistered = RegisterCodecBenchmarks();

}  // namespace
