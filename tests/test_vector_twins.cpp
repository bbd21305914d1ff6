// Every vector decode routine of every family against its scalar twin (same
// coding, pixel format and direction): on valid frames from the coding's own
// encoders and on hostile ones, across widths of one unit to several chunks,
// several heights, both stride signs, every image and row-buffer phase, with
// the row buffer exactly as large as the routine says and guarded.
//
// The vector routine's pixels, end cursor and status are its twin's, except
// for its own check (see support/vector_runs.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/pixel_formats.h"
#include "support/buffers.h"
#include "support/coded_frames.h"
#include "support/routines.h"
#include "support/vector_runs.h"

namespace {

using namespace vorel;
using namespace vorel::test;

using Placement = TwinPlacement;

void ExpectTwins(const VectorTwin& t, const Placement& p, const PlacedFrame& f, const char* what) {
  ExpectSameAsTwin(**t.vec, **t.scalar, p, f, what);
}

// Widths of one unit to four chunks and more, in pixels: every width to 65,
// then around the 16-byte blocks and the 256-unit chunks of both one-pixel
// and two-pixel units, rows of two chunks ending on every remainder of the
// eight units the vector blocks take between two tests, and one of more
// than four chunks.
std::vector<int32_t> Widths() {
  std::vector<int32_t> w;
  for (int32_t i = 1; i <= 65; ++i) w.push_back(i);
  for (int32_t i : {127, 128, 129, 255, 256, 257, 300, 511, 512, 513, 514, 515, 516, 517, 518, 519, 700, 1024,
                    1025, 1026, 1027, 1029, 1031, 1033, 1035, 1037, 1100, 2100}) {
    w.push_back(i);
  }
  return w;
}

// Strides: a multiple of 16 (just enough, or a block more), the stored row
// itself, or a little more; with either sign.
int32_t StrideFor(const Routine& r, int32_t width, int form) {
  const int32_t stored = static_cast<int32_t>(StoredRowBytes(r->format, width));
  const int32_t up16 = (stored + 15) / 16 * 16;
  switch (form % 4) {
    case 0: return up16;
    case 1: return up16 + 16;
    case 2: return stored;
    default: return stored + 4;
  }
}

bool PlacementAllowed(const Routine& vec, const Placement& p) {
  // Addresses a vector routine needs 16-byte aligned beyond its own check
  // are never handed to it: the entry points take its twin then.
  if (vec->needsAlignedBase && p.basePhase != 0) return false;
  if (vec->needsAlignedRowBuffer && p.rowBufferPhase != 0) return false;
  return true;
}

TEST(VectorTwins, EveryVectorRoutineHasAScalarTwinOfTheSameShape) {
  std::vector<const Routine*> missing;
  const std::vector<VectorTwin> twins = VectorTwins(&missing);
  for (const Routine* r : missing) ADD_FAILURE() << (*r)->name << " has no scalar twin";
  for (const VectorTwin& t : twins) {
    const std::string name = (*t.vec)->name;
    EXPECT_EQ(name, std::string((*t.scalar)->name) + "SSE");
    EXPECT_EQ((*t.vec)->signature, (*t.scalar)->signature) << name;
    EXPECT_EQ(t.vec->family, t.scalar->family) << name;
    EXPECT_EQ((*t.vec)->direction, Direction::kDecode) << name;
    EXPECT_TRUE(HasVectorDecode((*t.vec)->format, (*t.vec)->coding)) << name << " is not a listed vector form";
    for (int32_t w : {1, 31, 64, 65, 513, 1920}) {
      EXPECT_EQ(t.vec->CodedBound(w, 7), t.scalar->CodedBound(w, 7)) << name;
    }
  }
}

TEST(VectorTwins, SameAsTheScalarTwinOnValidAndHostileFrames) {
  const std::vector<VectorTwin> twins = VectorTwins();
  if (twins.empty()) GTEST_SKIP() << "no vector routine is built";
  constexpr int32_t kHeights[] = {1, 2, 3, 5};
  std::mt19937 rng(20240611);
  for (const VectorTwin& t : twins) {
    int n = 0;
    for (int32_t w : Widths()) {
      for (int sign : {1, -1}) {
        for (size_t phase = 0; phase < 16; ++phase, ++n) {
          // Wide rows take fewer phases: their chunks are the point.
          if (w > 65 && phase % 4 != static_cast<size_t>(n / 16) % 4) continue;
          const int32_t h = kHeights[static_cast<size_t>(n) % std::size(kHeights)];
          const Placement p{w, h, sign * StrideFor(*t.vec, w, n / 3), phase, (phase * 7 + static_cast<size_t>(w)) % 16};
          if (!PlacementAllowed(*t.vec, p)) continue;
          const CodedCursor start{static_cast<int32_t>(n % 3), static_cast<uint32_t>((n * 7) % 32)};
          ExpectTwins(t, p, ValidFrame(*t.scalar, w, h, start, rng), "valid");
          if (n % 2 == 0) ExpectTwins(t, p, HostileFrame(*t.scalar, w, h, start, rng), "hostile");
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

TEST(VectorTwins, RowsFromAboveInBandsOfSeveralRows) {
  // Progressive routines may rebuild the rows after the first several at a
  // time in the destination: frames of one band, a band and a row, several
  // bands and a part, across widths around the four-pair steps, with raw
  // rows among coded ones, damaged rows and frames that stop mid-band.
  std::mt19937 rng(4242);
  for (const VectorTwin& t : VectorTwins()) {
    if (!TakesRowBuffer((*t.vec)->signature)) continue;
    int n = 0;
    for (int32_t h : {6, 7, 8, 9, 14, 15, 16, 17, 23}) {
      for (int32_t w : {1, 2, 3, 7, 8, 9, 14, 15, 16, 17, 18, 30, 33, 64, 515}) {
        for (int sign : {1, -1}) {
          ++n;
          const Placement p{w, h, sign * StrideFor(*t.vec, w, n), static_cast<size_t>(n % 16),
                            static_cast<size_t>((n * 5) % 16)};
          if (!PlacementAllowed(*t.vec, p)) continue;
          const CodedCursor start{static_cast<int32_t>(n % 2), static_cast<uint32_t>((n * 11) % 32)};
          ExpectTwins(t, p, ValidFrame(*t.scalar, w, h, start, rng), "valid");
          ExpectTwins(t, p, HostileFrame(*t.scalar, w, h, start, rng), "hostile");
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

TEST(VectorTwins, EveryRowBufferPhaseAgainstEveryImagePhase) {
  // The progressive routines keep a row in the row buffer: every pair of
  // phases, on rows of one block, a partial block and several chunks.
  std::mt19937 rng(77);
  for (const VectorTwin& t : VectorTwins()) {
    if (!TakesRowBuffer((*t.vec)->signature)) continue;
    for (int32_t w : {1, 7, 32, 33, 600}) {
      for (size_t base = 0; base < 16; ++base) {
        for (size_t rb = 0; rb < 16; ++rb) {
          const Placement p{w, 3, (rb % 2 ? -1 : 1) * StrideFor(*t.vec, w, 0), base, rb};
          if (!PlacementAllowed(*t.vec, p)) continue;
          ExpectTwins(t, p, ValidFrame(*t.scalar, w, 3, CodedCursor{1, static_cast<uint32_t>(rb + base)}, rng),
                      "row buffer");
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

}  // namespace
