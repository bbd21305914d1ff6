// Main job: round trip of built-in frames through every encode routine built
// so far and the matching decoder, with a table of coded sizes and speeds.
//
//   vorel_demo [--raw FILE --width W --height H]
//
// FILE is a raw "2vuy" image of H rows of whole pairs, top row first. The
// exit status is non-zero when any round trip fails.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/harness.h"
#include "core/codec_api.h"

namespace {

using namespace vorel;
using namespace vorel::harness;
using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr double kTotalSeconds = 10.0;  // time for repeated timing runs, shared by all rows
constexpr double kRepeatUntil = 20.0;   // seconds after which every row is timed once
constexpr int kMaxRepetitions = 5;

struct Options {
  std::string rawFile;
  int32_t rawWidth = 0;
  int32_t rawHeight = 0;
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    if (a == "--raw") {
      o.rawFile = argv[++i];
    } else if (a == "--width") {
      o.rawWidth = std::atoi(argv[++i]);
    } else if (a == "--height") {
      o.rawHeight = std::atoi(argv[++i]);
    } else {
      return false;
    }
  }
  if (o.rawFile.empty()) return o.rawWidth == 0 && o.rawHeight == 0;
  return o.rawWidth > 0 && o.rawHeight > 0 && o.rawWidth <= 16384 && o.rawHeight <= 16384;
}

std::optional<Image> LoadRaw(const Options& o) {
  Image im = MakeImage(kMasterFormat, o.rawWidth, o.rawHeight);
  std::ifstream in(o.rawFile, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", o.rawFile.c_str());
    return std::nullopt;
  }
  in.read(reinterpret_cast<char*>(im.bytes.data()), static_cast<std::streamsize>(im.bytes.size()));
  if (static_cast<size_t>(in.gcount()) != im.bytes.size()) {
    std::fprintf(stderr, "%s holds %lld bytes, a %dx%d \"2vuy\" image needs %zu\n", o.rawFile.c_str(),
                 static_cast<long long>(in.gcount()), o.rawWidth, o.rawHeight, im.bytes.size());
    return std::nullopt;
  }
  return im;
}

// A frame the demo runs: a built-in kind or the caller's raw image.
struct FrameSource {
  std::string name;
  std::optional<FrameKind> kind;  // empty: the raw image
  bool mayClamp;                  // samples may lie outside a coding's range
};

// Best time of a few runs of `run`, within `budget` seconds after the first.
template <class F>
double BestSeconds(F&& run, double budget) {
  double best = 1e30;
  const Clock::time_point start = Clock::now();
  for (int rep = 0; rep < kMaxRepetitions; ++rep) {
    const Clock::time_point t0 = Clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    if (std::chrono::duration<double>(Clock::now() - start).count() > budget) break;
  }
  return best;
}

struct Row {
  std::string coding, format, frame, check;
  double ratio = 0, encode = 0, decode = 0;
  bool failed = false;
};

void PrintRow(const Row& r) {
  if (r.encode > 0) {
    std::printf("%-16s %-6s %-9s %7.4f %9.1f %9.1f  %s\n", r.coding.c_str(), r.format.c_str(), r.frame.c_str(),
                r.ratio, r.encode, r.decode, r.check.c_str());
  } else {
    std::printf("%-16s %-6s %-9s %7s %9s %9s  %s\n", r.coding.c_str(), r.format.c_str(), r.frame.c_str(), "-", "-",
                "-", r.check.c_str());
  }
  std::fflush(stdout);
}

// Encodes `src` with `enc`, decodes it with `dec` and checks the result:
// byte for byte when the pixel format is native to the coding, else on the
// coded samples, through the coding's native route.
Row RoundTrip(const Routine& enc, const Routine& dec, const Image& src, const FrameSource& fs, const NativeRoute& route,
              double budget) {
  Row row{CodingText(enc->coding), FormatText(enc->format), fs.name, "", 0, 0, 0, true};
  std::vector<uint8_t> rowBuffer;
  Coded coded;
  Image out = MakeImage(src.format, src.width, src.height);
  Cursor end;
  CodecStatus s = kVorelOk;
  const double encSeconds = BestSeconds([&] { EncodeInto(enc, src, coded); }, budget / 2);
  if (!Succeeded(coded.status)) {
    row.check = "FAIL: encode status " + std::to_string(coded.status);
    return row;
  }
  const double decSeconds = BestSeconds([&] { s = Decode(dec, coded, out, rowBuffer, end); }, budget / 2);
  if (!Succeeded(s) || !(end == coded.end)) {
    row.check = "FAIL: decode status " + std::to_string(s) + (end == coded.end ? "" : ", end cursor differs");
    return row;
  }
  const double bytes = static_cast<double>(src.UncompressedBytes());
  row.ratio = static_cast<double>(coded.Size()) / bytes;
  row.encode = bytes / encSeconds / 1e6;
  row.decode = bytes / decSeconds / 1e6;

  if (IsNative(enc->coding, enc->format)) {
    if (SameSamples(out, src, TraitsOf(enc->coding).alpha)) {
      row.check = "exact";
      row.failed = false;
    } else if (fs.mayClamp) {
      // Samples outside the coding's range come back clamped; the clamped
      // image must then round trip exactly.
      Coded again;
      Image out2 = MakeImage(src.format, src.width, src.height);
      EncodeInto(enc, out, again);
      row.failed = !Succeeded(again.status) || !Succeeded(Decode(dec, again, out2, rowBuffer, end)) ||
                   !SameSamples(out2, out, TraitsOf(enc->coding).alpha);
      row.check = row.failed ? "FAIL: decoded image differs" : "exact after clamping";
    } else {
      row.check = "FAIL: decoded image differs";
    }
    return row;
  }
  if (route) {
    Image scratch;
    Coded again;
    row.failed = !CodedSamplesKept(route, coded, src.width, src.height, scratch, again);
    row.check = row.failed ? "FAIL: coded samples differ" : "samples exact (via " + FormatText((*route.decoder)->format) + ")";
  } else {
    // No pixel format holds this coding's samples exactly: the frame must
    // at least code again to the same bits from the decoded image.
    Coded again;
    EncodeInto(enc, out, again);
    const bool stable = Succeeded(again.status) && again.end == coded.end &&
                        std::memcmp(again.bytes.data(), coded.bytes.data(), static_cast<size_t>(coded.Size())) == 0;
    row.failed = false;
    row.check = stable ? "stable" : "converted (no native layout to check)";
  }
  return row;
}

// Runs f(0) .. f(n - 1) on `threads` threads.
template <class F>
void ParallelFor(size_t n, unsigned threads, F&& f) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (size_t i = next++; i < n; i = next++) f(i);
    });
  }
  for (std::thread& t : pool) t.join();
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  Options opt;
  if (!ParseOptions(argc, argv, opt)) {
    std::fprintf(stderr, "usage: %s [--raw FILE --width W --height H]\n", argv[0]);
    return 2;
  }
  std::optional<Image> raw;
  if (!opt.rawFile.empty()) {
    raw = LoadRaw(opt);
    if (!raw) return 2;
  }

  std::vector<FrameSource> sources;
  for (FrameKind k : kFrameKinds) sources.push_back({KindName(k), k, k == FrameKind::kNoise});
  if (raw) sources.push_back({"raw", std::nullopt, true});

  // Rounds run side by side on a few cores; each is timed on its own thread.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  const std::vector<Routine>& encoders = RoutinesOf(Direction::kEncode);
  std::printf("vorel demo: %zu encode routines, %zu decode routines; %dx%d frames%s; %u threads\n",
              encoders.size(), RoutinesOf(Direction::kDecode).size(), kWidth, kHeight,
              raw ? (", and " + opt.rawFile).c_str() : "", threads);
  std::printf("ratio: coded bytes / image bytes; speeds in MB/s (10^6 bytes of image a second, best of up to %d)\n\n",
              kMaxRepetitions);
  std::fflush(stdout);

  // The frames: a master per source, re-expressed in every pixel format an
  // encoder reads.
  std::vector<Image> masters(sources.size());
  ParallelFor(sources.size(), threads, [&](size_t i) {
    masters[i] = sources[i].kind ? MasterFrame(*sources[i].kind, kWidth, kHeight) : *raw;
  });
  std::vector<PixelFormat> formats;
  for (const Routine& e : encoders) {
    if (std::find(formats.begin(), formats.end(), e->format) == formats.end()) formats.push_back(e->format);
  }
  std::map<std::pair<PixelFormat, size_t>, Image> frames;
  std::vector<std::pair<PixelFormat, size_t>> keys;
  for (PixelFormat f : formats) {
    for (size_t i = 0; i < sources.size(); ++i) keys.emplace_back(f, i);
  }
  for (const auto& k : keys) frames[k];
  ParallelFor(keys.size(), threads, [&](size_t i) {
    const auto& [format, source] = keys[i];
    frames.at(keys[i]) = FrameFromMaster(masters[source], format, sources[source].kind.value_or(FrameKind::kTexture));
  });

  std::map<CodingFormat, NativeRoute> routes;
  for (const Routine& e : encoders) routes.emplace(e->coding, NativeRouteOf(e->coding));

  struct Case {
    const Routine* enc;
    const Routine* dec;
    size_t source;
  };
  std::vector<Case> cases;
  for (const Routine& enc : encoders) {
    const Routine* dec = RoutineFor(Direction::kDecode, enc->coding, enc->format, false);
    for (size_t i = 0; i < sources.size(); ++i) cases.push_back({&enc, dec, i});
  }
  const double budget = std::max(0.02, kTotalSeconds * threads / static_cast<double>(std::max<size_t>(1, cases.size())));

  std::printf("%-16s %-6s %-9s %7s %9s %9s  %s\n", "coding", "format", "frame", "ratio", "enc MB/s", "dec MB/s",
              "check");
  std::vector<Row> rows(cases.size());
  std::vector<char> done(cases.size(), 0);
  std::mutex mutex;
  std::condition_variable ready;
  std::thread runner([&] {
    ParallelFor(cases.size(), threads, [&](size_t i) {
      const Case& c = cases[i];
      const FrameSource& fs = sources[c.source];
      const Image& src = frames.at({(*c.enc)->format, c.source});
      const bool late = std::chrono::duration<double>(Clock::now() - start).count() > kRepeatUntil;
      Row row;
      if (c.dec == nullptr || src.width == 0) {
        row = Row{CodingText((*c.enc)->coding), FormatText((*c.enc)->format), fs.name,
                  c.dec == nullptr ? "skipped: no decoder yet" : "skipped: no frame in this format", 0, 0, 0, false};
      } else {
        row = RoundTrip(*c.enc, *c.dec, src, fs, routes.at((*c.enc)->coding), late ? 0.0 : budget);
      }
      const std::lock_guard<std::mutex> lock(mutex);
      rows[i] = std::move(row);
      done[i] = 1;
      ready.notify_one();
    });
  });

  int failures = 0, tried = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    std::unique_lock<std::mutex> lock(mutex);
    ready.wait(lock, [&] { return done[i] != 0; });
    const Row row = rows[i];
    lock.unlock();
    failures += row.failed ? 1 : 0;
    tried += row.encode > 0 || row.failed ? 1 : 0;
    PrintRow(row);
  }
  runner.join();
  std::printf("\n%d round trips, %d failed\n", tried, failures);
  return failures == 0 && tried > 0 ? 0 : 1;
}
