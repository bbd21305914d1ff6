// A vector decode routine run beside its scalar twin on one coded frame:
// the image and the row buffer (exactly the routine's size) at chosen
// phases between guards, the coded buffer guarded too. The vector routine's
// pixels, end cursor and status must be its twin's, except for its own
// check (the catalogue's vector alignment mask and, for the progressive
// codings, 17 for a stride that is not a multiple of 16): where that check
// refuses, nothing is touched; where it warns, its warning takes the place
// of the twin's success or warning. A caller that states the own check from
// a table of its own passes it: the routine's description must give the same.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/routine.h"
#include "support/buffers.h"
#include "support/coded_frames.h"
#include "support/routines.h"
#include "tables/code_sets.h"

namespace vorel::test {

struct TwinPlacement {
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  size_t basePhase;       // of baseAddr from a 16-byte boundary
  size_t rowBufferPhase;  // of rowBuffer from one
};

struct TwinOutcome {
  CodecStatus status = 0;
  CodedCursor end;
  std::vector<uint8_t> image;
  std::vector<uint8_t> rowBuffer;  // its bytes after the run
  bool guardsIntact = true;        // and the coded bytes as they were
  CodecStatus vectorCheck = 0;
};

// A hand-made stream as a frame starting at `start` (its validity unknown).
inline PlacedFrame FrameOf(std::vector<uint8_t> bytes, CodedCursor start = {}) {
  PlacedFrame f;
  f.bytes = std::move(bytes);
  f.start = start;
  return f;
}

inline std::string DescribeRun(const RoutineEntry& r, const TwinPlacement& p, const PlacedFrame& f,
                               const std::string& what) {
  return std::string(r.name) + " " + what + " w" + std::to_string(p.width) + " h" + std::to_string(p.height) +
         " rowBytes " + std::to_string(p.rowBytes) + " base+" + std::to_string(p.basePhase) + " rowBuffer+" +
         std::to_string(p.rowBufferPhase) + " cursor (" + std::to_string(f.start.wordPos) + ", " +
         std::to_string(f.start.bitPos) + ")";
}

// One run of `r` on the frame: the image filled with 0xA5, the row buffer
// with 0x5A. With a negative stride the routine starts at the last row in
// memory. Nothing may be stored past the buffers' guards, nor into the
// coded bytes.
inline TwinOutcome RunPlaced(const RoutineEntry& r, const TwinPlacement& p, const PlacedFrame& f) {
  const size_t stride = static_cast<size_t>(std::abs(p.rowBytes));
  PlacedBuffer image(stride * static_cast<size_t>(p.height), p.basePhase, 0xA5);
  PlacedBuffer rowBuffer(static_cast<size_t>(r.rowBufferBytes(p.width)), p.rowBufferPhase, 0x5A);
  PlacedBuffer coded(f.bytes, 0);
  TwinOutcome o;
  o.end = f.start;
  const RoutineCall call = CallArguments(r, p.width, p.height, p.rowBytes, image.data(), &o.end.wordPos,
                                         &o.end.bitPos, coded.data(), rowBuffer.data(), 1, 1);
  if (r.vector) o.vectorCheck = VectorCheck(r, call);
  o.status = r.call(call);
  o.image = image.bytes();
  o.rowBuffer = rowBuffer.bytes();
  o.guardsIntact =
      image.GuardsIntact() && rowBuffer.GuardsIntact() && coded.GuardsIntact() && coded.bytes() == f.bytes;
  return o;
}

// The vector routine's outcome goes to `vectorOutcome` where one is given.
inline void ExpectSameAsTwin(const RoutineEntry& vec, const RoutineEntry& scalar, const TwinPlacement& p,
                             const PlacedFrame& f, const std::string& what,
                             std::optional<CodecStatus> ownCheck = std::nullopt,
                             TwinOutcome* vectorOutcome = nullptr) {
  const TwinOutcome s = RunPlaced(scalar, p, f);
  const TwinOutcome v = RunPlaced(vec, p, f);
  if (vectorOutcome != nullptr) *vectorOutcome = v;
  const std::string where = DescribeRun(vec, p, f, what);
  if (ownCheck.has_value()) {
    ASSERT_EQ(v.vectorCheck, *ownCheck) << where << " (its own check)";
  }
  ASSERT_TRUE(s.guardsIntact) << where << " (scalar twin)";
  ASSERT_TRUE(v.guardsIntact) << where;
  ASSERT_EQ(v.status, VectorStatusFor(v.vectorCheck, s.status)) << where << " twin " << s.status;
  if (Refusal(v.vectorCheck)) {
    ASSERT_EQ(v.end, f.start) << where;
    ASSERT_EQ(v.image, std::vector<uint8_t>(v.image.size(), 0xA5)) << where;
    return;
  }
  ASSERT_EQ(v.end, s.end) << where;
  ASSERT_TRUE(v.image == s.image) << where;
  if (f.valid) {
    ASSERT_TRUE(Succeeded(s.status)) << where << " twin " << s.status;
    ASSERT_EQ(s.end, f.end) << where;
  }
}

// The vector routines of one family's table, each with its scalar twin.
struct EntryTwins {
  const RoutineEntry* vec;
  const RoutineEntry* scalar;
};
inline std::vector<EntryTwins> TwinsIn(const RoutineTable& table) {
  std::vector<EntryTwins> out;
  for (const RoutineEntry& v : table) {
    if (!v.vector) continue;
    for (const RoutineEntry& s : table) {
      if (!s.vector && s.format == v.format && s.coding == v.coding && s.direction == v.direction) {
        out.push_back({&v, &s});
      }
    }
  }
  return out;
}

// The residual with the longest code of a column.
template <class Set>
int LongestResidual(const Set& set, int column) {
  int best = 0;
  for (int v = 0; v < static_cast<int>(set.emit.size()); ++v) {
    if (((set.emit[v][column] >> 16) & 31u) > ((set.emit[best][column] >> 16) & 31u)) best = v;
  }
  return best;
}

}  // namespace vorel::test
