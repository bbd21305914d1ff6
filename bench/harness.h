// What the benchmark and the demo share beyond tests/support: the frame sets
// they measure on (photographs first, when scripts/photos.sh has written
// them, then the synthetic kinds), every frame in every pixel format made on
// first use, and the layout and routes each coding is measured with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/frames.h"
#include "support/coding.h"
#include "support/routines.h"
#include "bench/compressors.h"

namespace vorel::bench {

using namespace vorel::test;

inline constexpr int32_t kFrameWidth = 1920;
inline constexpr int32_t kFrameHeight = 1080;

// The photographs' directory: $VOREL_PHOTOS, else photos/ beside the build
// directory the program lies in (build/photos for build/vorel_demo and
// build/bench/vorel_bench).
inline std::string PhotoDirectory(const char* argv0) {
  if (const char* env = std::getenv("VOREL_PHOTOS")) return env;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::weakly_canonical(fs::path(argv0), ec);
  for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::is_directory(dir / "photos", ec)) return (dir / "photos").string();
    if (fs::exists(dir / "CMakeCache.txt", ec) || dir == dir.parent_path()) break;
  }
  return "build/photos";
}

// A set of frames measured together: its masters in R'G'B' of 8 bits
// ("24") or 16 ("b48r", from 16-bit photographs), or, for the noise kind,
// random bytes in every layout.
struct FrameSet {
  std::string name;
  std::optional<FrameKind> kind;  // empty: photographs
  std::vector<std::string> files;
  std::vector<Image> masters;
  int64_t Pixels() const {
    int64_t n = 0;
    for (const Image& m : masters) n += static_cast<int64_t>(m.width) * m.height;
    return n;
  }
};

// The photographs (*.ppm in `dir`, sorted by name) as one set; none when the
// directory holds none. `note` tells what was found.
inline std::optional<FrameSet> PhotoSet(const std::string& dir, std::string& note) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> files;
  if (fs::is_directory(dir, ec)) {
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
      if (e.path().extension() == ".ppm") files.push_back(e.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  FrameSet set{"photos", std::nullopt, {}, {}};
  for (const std::string& f : files) {
    std::string error;
    Image im = ReadPpm(f, kFrameWidth, kFrameHeight, error);
    if (im.empty()) {
      note += error + "; ";
      continue;
    }
    set.files.push_back(fs::path(f).stem().string());
    set.masters.push_back(std::move(im));
  }
  if (set.masters.empty()) {
    note += "no photographs in " + dir + " (scripts/photos.sh writes them)";
    return std::nullopt;
  }
  note += std::to_string(set.masters.size()) + (set.masters.size() == 1 ? " photograph of " : " photographs of ") +
          std::to_string(kFrameWidth) + "x" + std::to_string(kFrameHeight) + " from " + dir;
  return set;
}

inline FrameSet SyntheticSet(FrameKind kind, int32_t width = kFrameWidth, int32_t height = kFrameHeight) {
  return FrameSet{KindName(kind), kind, {}, {SyntheticMaster(kind, width, height)}};
}

// Every frame of a set in one layout, made on first use and kept; made
// through no coding of the families `exclude` (ExpressIn), so that the
// families measured on them are measured on frames their own routines did
// not make. None when only those families reach the layout.
class FrameStore {
 public:
  const std::vector<Image>& In(const FrameSet& set, PixelFormat format, Families exclude = {}) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& slot = frames_[{&set, format, std::vector<const FamilyDescription*>(exclude.begin(), exclude.end())}];
    if (slot.empty()) {
      for (const Image& m : set.masters) {
        Image im;
        if (set.kind == FrameKind::kNoise) {
          im = MakeImage(format, m.width, m.height);
          FillNoise(im, static_cast<uint32_t>(slot.size()) + 1);
        } else {
          im = ExpressIn(m, format, exclude);
        }
        if (im.empty()) {
          slot.clear();
          break;
        }
        slot.push_back(std::move(im));
      }
    }
    return slot;
  }

 private:
  std::mutex mutex_;
  std::map<std::tuple<const FrameSet*, PixelFormat, std::vector<const FamilyDescription*>>, std::vector<Image>> frames_;
};

// The routes a coding is measured with: its encoder from a native layout
// (without alpha for codings without alpha), the scalar decoder into it and
// the vector decoder into it when built.
struct CodingRoutes {
  CodingFormat coding = 0;
  PixelFormat layout = 0;
  const Routine* encoder = nullptr;
  const Routine* decoder = nullptr;
  const Routine* vectorDecoder = nullptr;
};

// A coding no native layout serves both ways (4:2:2 with alpha) is measured
// on a layout it converts, one with alpha for a coding with alpha.
inline CodingRoutes RoutesOf(CodingFormat coding) {
  CodingRoutes best;
  int bestRank = -1;
  const bool alpha = TraitsOf(coding).alpha;
  for (const Routine& e : RoutinesOf(Direction::kEncode)) {
    if (e->coding != coding) continue;
    const Routine* d = RoutineFor(Direction::kDecode, coding, e->format, false);
    if (d == nullptr) continue;
    const PixelFormatInfo* f = FindPixelFormat(e->format);
    const Routine* v = RoutineFor(Direction::kDecode, coding, e->format, true);
    const int rank = (IsNative(coding, e->format) ? 8 : 0) + (HasAlpha(*f) == alpha ? 4 : 0) + (v != nullptr ? 2 : 0);
    if (rank > bestRank) {
      bestRank = rank;
      best = CodingRoutes{coding, e->format, &e, d, v};
    }
  }
  return best;
}

// Every coding with an encoder and a decoder of one layout, in table order.
inline std::vector<CodingRoutes> MeasuredCodings() {
  std::vector<CodingRoutes> out;
  for (const Routine& e : RoutinesOf(Direction::kEncode)) {
    if (e->coding == 0) continue;
    if (std::any_of(out.begin(), out.end(), [&](const CodingRoutes& c) { return c.coding == e->coding; })) continue;
    const CodingRoutes r = RoutesOf(e->coding);
    if (r.encoder != nullptr) out.push_back(r);
  }
  return out;
}

// A frame's shape for the compressors that code images (QOI, JPEG-LS): none
// when its rows are padded.
inline FrameShape ShapeOf(const Image& f) {
  return f.rowBytes == f.StoredRowBytes() ? FrameShape{f.format, f.width, f.height} : FrameShape{};
}

// Layout groups: layouts of one colour model, chroma sampling and sample
// size, which a family serves with the same code shapes.
inline std::string GroupOf(PixelFormat f) {
  const PixelFormatInfo* i = FindPixelFormat(f);
  if (i == nullptr) return FormatText(f);
  const char* model = i->model == ColourModel::kRGB ? "R'G'B'" : "Y'CbCr";
  const char* chroma = i->chroma == ChromaSampling::k422 ? " 4:2:2" : i->chroma == ChromaSampling::k444 ? " 4:4:4" : "";
  return std::string(model) + chroma + " " + std::to_string(i->componentBits) + "-bit";
}

}  // namespace vorel::bench
