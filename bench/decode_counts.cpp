// Instruction counts of the decoders, for callgrind: every coding's decoders
// (scalar, and SSE2 where built) into the layout the benchmark measures it
// on, each decoding one photograph once between a zeroing of callgrind's
// counters and a dump named after the route, so that one run under
//
//   valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file=OUT.%p
//     build/bench/vorel_decode_counts [photo.ppm] [name filter]
//
// writes one dump a route; the dumps' "totals:" lines are the instructions
// of a decode of the frame. The frame: the photograph named (default the
// first of build/photos, scripts/photos.sh), made in each layout through no
// coding measured on that layout, as the benchmark makes its frames.
// Routes whose name ("<coding tag>/<layout>/scalar" or ".../SSE2") does not
// hold the filter are skipped. Every route prints its status, end cursor
// and a hash of the pixels it wrote, to compare builds by. Outside valgrind
// the program only decodes.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/harness.h"

namespace {

using namespace vorel;
using namespace vorel::bench;

std::vector<const FamilyDescription*> FamiliesMeasuredOn(PixelFormat layout, const std::vector<CodingRoutes>& all) {
  std::vector<const FamilyDescription*> out;
  for (const CodingRoutes& c : all) {
    if (c.layout == layout && std::find(out.begin(), out.end(), c.encoder->family) == out.end()) {
      out.push_back(c.encoder->family);
    }
  }
  return out;
}

[[gnu::noinline]] CodecStatus Measured(const Routine& dec, const Coded& c, Image& out, std::vector<uint8_t>& rowBuffer,
                                       CodedCursor& end) {
  return Decode(dec, c, out, rowBuffer, end);
}

}  // namespace

int main(int argc, char** argv) {
  std::string photo = argc > 1 ? argv[1] : "";
  const std::string filter = argc > 2 ? argv[2] : "";
  if (photo.empty()) {
    std::string note;
    const std::optional<FrameSet> set = PhotoSet(PhotoDirectory(argv[0]), note);
    if (!set) {
      std::fprintf(stderr, "vorel_decode_counts: %s\n", note.c_str());
      return 1;
    }
    photo = PhotoDirectory(argv[0]) + "/" + set->files[0] + ".ppm";
  }
  std::string error;
  const Image master = ReadPpm(photo, kFrameWidth, kFrameHeight, error);
  if (master.empty()) {
    std::fprintf(stderr, "vorel_decode_counts: %s\n", error.c_str());
    return 1;
  }
  const std::vector<CodingRoutes> codings = MeasuredCodings();
  for (const CodingRoutes& c : codings) {
    const std::string tag = std::string(CodingTag(c.coding)) + "/" + FormatText(c.layout);
    const Routine* routes[2] = {c.decoder, c.vectorDecoder};
    const char* kinds[2] = {"scalar", "SSE2"};
    bool any = false;
    for (int k = 0; k < 2; ++k) any = any || (routes[k] != nullptr && (tag + "/" + kinds[k]).find(filter) != std::string::npos);
    if (!any) continue;
    const Image frame = ExpressIn(master, c.layout, FamiliesMeasuredOn(c.layout, codings));
    if (frame.empty()) continue;
    const Coded coded = Encode(*c.encoder, frame);
    if (!Succeeded(coded.status)) {
      std::fprintf(stderr, "%s: encode status %d\n", tag.c_str(), coded.status);
      return 1;
    }
    for (int k = 0; k < 2; ++k) {
      const std::string name = tag + "/" + kinds[k];
      if (routes[k] == nullptr || name.find(filter) == std::string::npos) continue;
      Image out = MakeImage(c.layout, frame.width, frame.height);
      std::vector<uint8_t> rowBuffer;
      CodedCursor end;
      CALLGRIND_ZERO_STATS;
      CALLGRIND_START_INSTRUMENTATION;
      const CodecStatus s = Measured(*routes[k], coded, out, rowBuffer, end);
      CALLGRIND_STOP_INSTRUMENTATION;
      CALLGRIND_DUMP_STATS_AT(name.c_str());
      // What the decode gave, to compare between builds: its status, end
      // cursor and a hash of its pixels (FNV-1a).
      uint64_t hash = 14695981039346656037u;
      for (const uint8_t b : out.bytes) hash = (hash ^ b) * 1099511628211u;
      std::printf("%s status %d end %d:%u pixels %016llx\n", name.c_str(), s, end.wordPos, end.bitPos,
                  static_cast<unsigned long long>(hash));
    }
  }
  return 0;
}
