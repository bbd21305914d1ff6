// Every coding built against memcpy, lz4 and zstd -1 (and QOI and JPEG-LS on
// the layouts they take, where built) on the same frames, in one run: the
// photographs (when scripts/photos.sh has written them) and the synthetic
// kinds, 1920x1080.
//
//   <set>/<layout>/<codec>/<direction>        one frame set, all its frames an iteration
//   <set>/convert/<coding>/<layout>/<dir.>    one converting routine per coding, direction and layout group
//                                             (and the encoders from 32 and 24 each of the codings measured
//                                             on "v210", "v410" and "V416")
//   <set>/convert/zstd -1/<layout>/encode     zstd -1 on the raw frames of a layout a converting encoder reads
//   <set>/parallel/<coding>/<direction>       frames on N threads at once, each thread its own output
//
// Speeds count bytes of uncompressed image in the layout coded (bytes_per_second),
// and pixels (counter Mpix/s); counter `ratio` is image bytes / coded bytes.
// Routines are found through the registry of families, so codings that land
// are measured without a change here. Frames are made from the masters
// through codings of families other than those measured on them
// (ExpressIn), so that no family is measured on frames it made itself; a
// layout only those families reach is skipped and says so.
// scripts/bench.sh turns the JSON output into docs/PERFORMANCE.md.
//
// VOREL_CORE=<n> runs the process's one-thread benchmarks on logical core n:
// on a shared host one core can run a third slower than the others for
// minutes, and a process stays on the core it starts on. The threads of the
// multi-thread benchmarks then run each on a core of its own, the first on
// that core. The context entry `core` says where the one-thread benchmarks
// ran.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "bench/compressors.h"
#include "bench/harness.h"
#include "core/processor.h"

namespace {

using namespace vorel;
using namespace vorel::bench;

FrameStore gFrames;
std::vector<FrameSet> gSets;
// The families whose codings are measured on each layout (RegisterAll).
std::map<PixelFormat, std::vector<const FamilyDescription*>> gMeasuredOn;

std::vector<const FamilyDescription*> MeasuredOn(PixelFormat layout) {
  const auto it = gMeasuredOn.find(layout);
  return it == gMeasuredOn.end() ? std::vector<const FamilyDescription*>{} : it->second;
}

// The families through none of whose codings the frames in `format` that
// routine `r` is measured on are made: in the layout its coding is measured
// on, every family measured there (the codings and compressors of one
// layout share its frames); in another layout, its own family.
std::vector<const FamilyDescription*> MadeWithout(const Routine& r, PixelFormat format) {
  if (format == RoutesOf(r->coding).layout) return MeasuredOn(format);
  return {r.family};
}

// The cores the process was given and the one its one-thread benchmarks
// run on (VOREL_CORE), when it could be pinned.
struct Placement {
  int core = -1;  // -1: not pinned
#if defined(__linux__)
  cpu_set_t given{};
  cpu_set_t one{};
#endif
};
Placement gPlacement;

// Pins the calling (main) thread to VOREL_CORE; says what it did, for the
// context of the results.
std::string PlaceMainThread() {
  const char* text = std::getenv("VOREL_CORE");
  if (text == nullptr || *text == '\0') return "any (VOREL_CORE not set)";
#if defined(__linux__)
  char* end = nullptr;
  const long core = std::strtol(text, &end, 10);
  if (*end != '\0' || core < 0 || core >= CPU_SETSIZE) return std::string("any (VOREL_CORE=") + text + " is no core)";
  if (sched_getaffinity(0, sizeof gPlacement.given, &gPlacement.given) != 0) return "any (the process's cores unknown)";
  if (!CPU_ISSET(static_cast<int>(core), &gPlacement.given)) {
    return std::string("any (core ") + text + " not given to the process)";
  }
  CPU_ZERO(&gPlacement.one);
  CPU_SET(static_cast<int>(core), &gPlacement.one);
  if (sched_setaffinity(0, sizeof gPlacement.one, &gPlacement.one) != 0) return "any (pinning refused)";
  gPlacement.core = static_cast<int>(core);
  return text;
#else
  return "any (pinning is built for Linux only)";
#endif
}

// For the life of a benchmark function: thread i of a multi-thread benchmark
// (started by the pinned main thread, so pinned alike) runs on the i-th of
// the process's cores counted from the main thread's, each thread on a core
// of its own while there are cores enough, and the main thread is pinned
// again after. A thread placed at once runs at once: left to the
// scheduler, the threads all start on the main thread's core and wait
// there to be spread. A thread that cannot be placed fails the benchmark
// rather than run stacked on the main thread's core.
class Spread {
 public:
  explicit Spread(benchmark::State& state) : on_(gPlacement.core >= 0 && state.threads() > 1) {
#if defined(__linux__)
    if (!on_) return;
    std::vector<int> given;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
      if (CPU_ISSET(c, &gPlacement.given)) given.push_back(c);
    }
    const size_t first = static_cast<size_t>(std::find(given.begin(), given.end(), gPlacement.core) - given.begin());
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(given[(first + static_cast<size_t>(state.thread_index())) % given.size()], &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) state.SkipWithError("a thread could not be placed on its core");
#endif
  }
  ~Spread() {
#if defined(__linux__)
    if (on_) sched_setaffinity(0, sizeof gPlacement.one, &gPlacement.one);
#endif
  }
  Spread(const Spread&) = delete;
  Spread& operator=(const Spread&) = delete;

 private:
  bool on_;
};

void Counters(benchmark::State& state, const std::vector<Image>& frames, int64_t coded) {
  int64_t bytes = 0, pixels = 0;
  for (const Image& f : frames) {
    bytes += f.UncompressedBytes();
    pixels += static_cast<int64_t>(f.width) * f.height;
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["Mpix/s"] =
      benchmark::Counter(static_cast<double>(pixels) / 1e6 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  if (coded > 0) state.counters["ratio"] = static_cast<double>(bytes) / static_cast<double>(coded);
  state.counters["frames"] = static_cast<double>(frames.size());
}

// Encode: every frame of the set, each into its own buffer.
void EncodeBench(benchmark::State& state, const Routine* enc, const FrameSet* set) {
  const Spread spread(state);
  const std::vector<Image>& frames = gFrames.In(*set, (*enc)->format, MadeWithout(*enc, (*enc)->format));
  if (frames.empty()) {
    state.SkipWithError("no frame in this layout from a family not measured on it");
    return;
  }
  std::vector<Coded> coded(frames.size());
  for (size_t i = 0; i < frames.size(); ++i) EncodeInto(*enc, frames[i], coded[i]);
  int64_t total = 0;
  for (const Coded& c : coded) {
    if (!Succeeded(c.status)) {
      state.SkipWithError(("encode status " + std::to_string(c.status)).c_str());
      return;
    }
    total += c.Size();
  }
  for (auto _ : state) {
    for (size_t i = 0; i < frames.size(); ++i) EncodeInto(*enc, frames[i], coded[i]);
    benchmark::ClobberMemory();
  }
  Counters(state, frames, total);
}

// The set's frames coded by the coding's native encoder (its frames are
// in that layout), kept for every decoder of the coding.
const std::vector<Coded>* CodedSet(const FrameSet& set, CodingFormat coding) {
  static std::map<std::pair<const FrameSet*, CodingFormat>, std::vector<Coded>> cache;
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find({&set, coding});
  if (it != cache.end()) return it->second.empty() ? nullptr : &it->second;
  std::vector<Coded>& out = cache[{&set, coding}];
  const CodingRoutes routes = RoutesOf(coding);
  if (routes.encoder == nullptr) return nullptr;
  for (const Image& im : gFrames.In(set, routes.layout, MadeWithout(*routes.encoder, routes.layout))) {
    out.push_back(Encode(*routes.encoder, im));
    if (!Succeeded(out.back().status)) {
      out.clear();
      return nullptr;
    }
  }
  return out.empty() ? nullptr : &out;
}

void DecodeBench(benchmark::State& state, const Routine* dec, const FrameSet* set) {
  const Spread spread(state);
  const std::vector<Coded>* coded = CodedSet(*set, (*dec)->coding);
  const PixelFormat layout = RoutesOf((*dec)->coding).layout;
  const std::vector<Image>& shapes = gFrames.In(*set, layout, MadeWithout(*dec, layout));
  if (coded == nullptr || shapes.empty()) {
    state.SkipWithError("no coded frames");
    return;
  }
  std::vector<Image> out;
  for (const Image& s : shapes) out.push_back(MakeImage((*dec)->format, s.width, s.height));
  std::vector<uint8_t> rowBuffer;
  int64_t total = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    CodedCursor end;
    const CodecStatus s = Decode(*dec, (*coded)[i], out[i], rowBuffer, end);
    if (!Succeeded(s) || !(end == (*coded)[i].end)) {
      state.SkipWithError(("decode status " + std::to_string(s)).c_str());
      return;
    }
    total += (*coded)[i].Size();
  }
  for (auto _ : state) {
    for (size_t i = 0; i < out.size(); ++i) {
      CodedCursor end;
      benchmark::DoNotOptimize(Decode(*dec, (*coded)[i], out[i], rowBuffer, end));
    }
    benchmark::ClobberMemory();
  }
  Counters(state, out, total);
}

// A general-purpose compressor on the raw bytes of the same frames.
void CompressBench(benchmark::State& state, const Compressor* z, PixelFormat layout, const FrameSet* set,
                   bool decode) {
  const std::vector<Image>& frames = gFrames.In(*set, layout, MeasuredOn(layout));
  if (frames.empty()) {
    state.SkipWithError("no frame in this layout from a family not measured on it");
    return;
  }
  std::vector<std::vector<uint8_t>> packed(frames.size());
  std::vector<size_t> sizes(frames.size());
  std::vector<FrameShape> shapes(frames.size());
  int64_t total = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    shapes[i] = ShapeOf(frames[i]);
    packed[i].resize(z->bound(frames[i].bytes.size()));
    sizes[i] =
        z->compress(frames[i].bytes.data(), frames[i].bytes.size(), shapes[i], packed[i].data(), packed[i].size());
    total += static_cast<int64_t>(sizes[i]);
  }
  std::vector<uint8_t> out(frames[0].bytes.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    if (sizes[i] == 0 ||
        !z->decompress(packed[i].data(), sizes[i], shapes[i], out.data(), frames[i].bytes.size()) ||
        out != frames[i].bytes) {
      state.SkipWithError("compressor round trip failed");
      return;
    }
  }
  for (auto _ : state) {
    for (size_t i = 0; i < frames.size(); ++i) {
      if (decode) {
        benchmark::DoNotOptimize(
            z->decompress(packed[i].data(), sizes[i], shapes[i], out.data(), frames[i].bytes.size()));
      } else {
        benchmark::DoNotOptimize(z->compress(frames[i].bytes.data(), frames[i].bytes.size(), shapes[i],
                                             packed[i].data(), packed[i].size()));
      }
    }
    benchmark::ClobberMemory();
  }
  Counters(state, frames, total);
}

// Each repetition's least time is the command line's (--benchmark_min_time):
// scripts/bench.sh runs the figures held to the bar in many short
// repetitions and everything else in one longer one.
void Register(const std::string& name, auto fn, auto... args) {
  benchmark::RegisterBenchmark(name.c_str(), fn, args...)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Layouts measured beside the one a coding is measured on, for every coding
// they are native to that is coded from them and decoded into them: "F210",
// the other word of the 10-bit R'G'B' codings beside "F10k".
constexpr PixelFormat kAlsoMeasured[] = {pf::kF210};

std::vector<CodingRoutes> AlsoMeasured(const std::vector<CodingRoutes>& codings) {
  std::vector<CodingRoutes> out;
  for (const CodingRoutes& c : codings) {
    for (const PixelFormat f : kAlsoMeasured) {
      const Routine* e = RoutineFor(Direction::kEncode, c.coding, f, false);
      const Routine* d = RoutineFor(Direction::kDecode, c.coding, f, false);
      if (f == c.layout || !IsNative(c.coding, f) || e == nullptr || d == nullptr) continue;
      out.push_back(CodingRoutes{c.coding, f, e, d, RoutineFor(Direction::kDecode, c.coding, f, true)});
    }
  }
  return out;
}

void RegisterAll() {
  const std::vector<CodingRoutes> codings = MeasuredCodings();
  std::vector<CodingRoutes> measured = codings;
  for (const CodingRoutes& c : AlsoMeasured(codings)) measured.push_back(c);
  for (const CodingRoutes& c : measured) {
    std::vector<const FamilyDescription*>& on = gMeasuredOn[c.layout];
    if (std::find(on.begin(), on.end(), c.encoder->family) == on.end()) on.push_back(c.encoder->family);
  }
  const bool sse = IsSSEAvailable() != 0;
  for (const FrameSet& set : gSets) {
    std::vector<PixelFormat> layouts;
    for (const CodingRoutes& c : measured) {
      if (std::find(layouts.begin(), layouts.end(), c.layout) == layouts.end()) layouts.push_back(c.layout);
    }
    for (PixelFormat layout : layouts) {
      const std::string at = set.name + "/" + FormatText(layout) + "/";
      for (const Compressor& z : Compressors()) {
        if (!z.Takes(FrameShape{layout, kFrameWidth, kFrameHeight})) continue;
        Register(at + z.name + "/encode", &CompressBench, &z, layout, &set, false);
        Register(at + z.name + "/decode", &CompressBench, &z, layout, &set, true);
      }
      for (const CodingRoutes& c : measured) {
        if (c.layout != layout) continue;
        const std::string tag = CodingTag(c.coding);
        Register(at + tag + "/encode", &EncodeBench, c.encoder, &set);
        Register(at + tag + "/decode", &DecodeBench, c.decoder, &set);
        if (c.vectorDecoder != nullptr && sse) Register(at + tag + "/decode vector", &DecodeBench, c.vectorDecoder, &set);
      }
    }
  }
  if (gSets.empty()) return;
  const FrameSet& first = gSets.front();

  // Converting routines: one per coding, direction and layout group, every
  // decoder into the layouts the converting decoders are held to the bar in
  // (32, 24, "VRGB", "L565", "b64a", "F10k", "r4fl", "v410") besides, and
  // zstd -1 on the raw frames of each layout they convert (a converting
  // encoder is held to zstd on the layout the caller's frames are in).
  const PixelFormat barred[] = {pf::k32,   pf::k24,   pf::kVRGB, pf::kL565,
                                pf::kb64a, pf::kF10k, pf::kr4fl, pf::kv410};
  std::set<std::string> seen;
  std::set<PixelFormat> converted;
  for (const Routine& r : AllRoutines()) {
    if (r->coding == 0 || r->vector || IsNative(r->coding, r->format) || r->format == RoutesOf(r->coding).layout) continue;
    const bool encode = r->direction == Direction::kEncode;
    // Each converting routine stands for its group of layouts, except those
    // measured apart: the decoders into the layouts above, and the encoders
    // from 32 and from 24 of the codings measured on "v210", "v410" and
    // "V416" (the 10-bit Y'CbCr codings).
    const PixelFormat on = RoutesOf(r->coding).layout;
    const bool held = encode ? (on == pf::kv210 || on == pf::kv410 || on == pf::kV416) &&
                                   (r->format == pf::k32 || r->format == pf::k24)
                             : std::find(std::begin(barred), std::end(barred), r->format) != std::end(barred);
    const std::string key = std::to_string(r->coding) + (encode ? "E" : "D");
    const bool groupFirst = seen.insert(key + GroupOf(r->format)).second;
    if (!(held ? seen.insert(key + FormatText(r->format)).second : groupFirst)) continue;
    if (RoutesOf(r->coding).encoder == nullptr) continue;
    const std::string name = first.name + "/convert/" + CodingTag(r->coding) + "/" + FormatText(r->format) +
                             (encode ? "/encode" : "/decode");
    if (encode) {
      Register(name, &EncodeBench, &r, &first);
    } else {
      Register(name, &DecodeBench, &r, &first);
    }
    if (!encode || !converted.insert(r->format).second) continue;
    for (const Compressor& z : Compressors()) {
      if (std::string(z.name) != "zstd -1" || !z.Takes(FrameShape{r->format, kFrameWidth, kFrameHeight})) continue;
      Register(first.name + "/convert/" + z.name + "/" + FormatText(r->format) + "/encode", &CompressBench, &z,
               r->format, &first, false);
    }
  }

  // Every SSE2 decoder and its scalar twin, into the twin's layout, on the
  // same coded frames.
  for (const VectorTwin& t : VectorTwins()) {
    const std::string at = first.name + "/twins/" + CodingTag((*t.vec)->coding) + "/" + FormatText((*t.vec)->format);
    Register(at + "/scalar", &DecodeBench, t.scalar, &first);
    Register(at + "/SSE2", &DecodeBench, t.vec, &first);
  }

  // Frames in parallel: N threads, each coding every frame of the set into
  // its own output; the rate is the sum over threads in real time.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<int> threads;
  for (int n = 1; n < cores; n *= 2) threads.push_back(n);
  threads.push_back(cores);
  for (const CodingRoutes& c : codings) {
    const std::string at = first.name + "/parallel/" + CodingTag(c.coding);
    for (int n : threads) {
      benchmark::RegisterBenchmark((at + "/encode").c_str(), &EncodeBench, c.encoder, &first)
          ->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(n);
      benchmark::RegisterBenchmark((at + "/decode").c_str(), &DecodeBench, c.decoder, &first)
          ->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(n);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::AddCustomContext("core", PlaceMainThread());
  std::string note;
  if (std::optional<FrameSet> photos = PhotoSet(PhotoDirectory(argv[0]), note)) gSets.push_back(std::move(*photos));
  for (FrameKind k : kFrameKinds) gSets.push_back(SyntheticSet(k));
  benchmark::AddCustomContext("frames", note);
  benchmark::AddCustomContext("compressors missing", MissingCompressors());
  std::string codings;
  std::set<CodingFormat> named;
  for (const Routine& r : AllRoutines()) {
    if (r->coding == 0 || !named.insert(r->coding).second) continue;
    codings += (codings.empty() ? "" : ", ") + std::string("\"") + CodingTag(r->coding) + "\" " + CodingText(r->coding);
  }
  benchmark::AddCustomContext("codings", codings);
  std::fprintf(stderr, "vorel_bench: %s\n", note.c_str());
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
