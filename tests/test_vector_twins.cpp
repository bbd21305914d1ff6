// Every vector decode routine of every family against its scalar twin (same
// coding, pixel format and direction): on valid frames from the coding's own
// encoders and on hostile ones, across widths of one unit to several chunks,
// several heights, both stride signs, every image and row-buffer phase, with
// the row buffer exactly as large as the routine says and guarded.
//
// The vector routine's pixels, end cursor and status are its twin's, except
// for its own check (see support/vector_runs.h).
//
// Which forms have vector routines, and the checks of their own each one
// runs, are stated here in tables of codings, layouts and forms, apart
// from the routines' descriptions: the row-buffer phases (and the row the
// forms that keep one leave there), the own checks' statuses, the strides
// off 16 and the frame faults (sums that wrap and predictions at their
// extremes among them) run over those tables, their strides scaled by the
// layout's unit. A family with vector routines adds rows; the forms a
// family lists before their routines are built are stated apart, as
// unbuilt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "support/buffers.h"
#include "support/coded_frames.h"
#include "support/reduced.h"
#include "support/routines.h"
#include "support/stream.h"
#include "support/table_rows.h"
#include "support/vector_runs.h"
#include "tables/code_sets.h"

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
// than four chunks. Rows of 10-bit samples take every width to 66, which
// holds the first steps of four pairs and of three ("v210") with every
// remainder after them, and 1920, a row of several chunks.
std::vector<int32_t> Widths(bool wideSamples) {
  std::vector<int32_t> w;
  if (wideSamples) {
    for (int32_t i = 1; i <= 66; ++i) w.push_back(i);
    w.push_back(1920);
    return w;
  }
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
    for (int32_t w : {1, 16, 17, 31, 64, 65, 257, 513, 1920}) {
      EXPECT_EQ(t.vec->CodedBound(w, 7), t.scalar->CodedBound(w, 7)) << name;
      EXPECT_EQ(t.vec->RowBufferBytes(w), t.scalar->RowBufferBytes(w)) << name;
    }
  }
}

TEST(VectorTwins, SameAsTheScalarTwinOnValidAndHostileFrames) {
  const std::vector<VectorTwin> twins = VectorTwins();
  if (twins.empty()) GTEST_SKIP() << "no vector routine is built";
  constexpr int32_t kHeights[] = {1, 2, 3, 5};
  constexpr int32_t kWideHeights[] = {1, 2, 3, 4, 5};  // rows of 10-bit samples
  std::mt19937 rng(20240611);
  for (const VectorTwin& t : twins) {
    int n = 0;
    const bool wide = FindCoding((*t.vec)->coding)->bits > 8;
    for (int32_t w : Widths(wide)) {
      for (int sign : {1, -1}) {
        for (size_t phase = 0; phase < 16; ++phase, ++n) {
          // Wide rows take fewer phases: their chunks are the point. Reduced,
          // every row takes one phase in eight, turning.
          const size_t every = Reduced() ? 8 : w > 65 ? 4 : 1;
          if (phase % every != static_cast<size_t>(n / 16) % every) continue;
          const int32_t h = wide ? kWideHeights[static_cast<size_t>(n) % std::size(kWideHeights)]
                                 : kHeights[static_cast<size_t>(n) % std::size(kHeights)];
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
          if (!Takes(static_cast<size_t>(n), 2, static_cast<size_t>(h + w))) continue;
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

// ---------------------------------------------------------------------------
// The vector forms as this test states them.

// A coding with vector decoders: its scan, and the codes of one unit in
// stream order (their code-table columns), the unit covering `pixels`
// pixels; a raw row holds each of them in 8 bits, or in 10 for the codings
// of the 10-bit code sets.
struct CodingRow {
  CodingFormat coding;
  bool progressive;  // rows from above: a row buffer, and a stride of whole 16-byte blocks
  const CodeSet256* codes;
  std::vector<int> columns;
  int pixels;
  const CodeSet1024* wideCodes = nullptr;  // in place of codes
  int Bits() const { return wideCodes != nullptr ? 10 : 8; }
  // f(codes) with the row's code set.
  template <class F>
  void WithCodes(F&& f) const {
    if (wideCodes != nullptr) {
      f(*wideCodes);
    } else {
      f(*codes);
    }
  }
};

const CodingRow kCodingRows[] = {
    // R'G'B': [A,] R, G - R, B - G; column 1 codes R.
    {cf::kRGB8bfi, false, &kRGBA8bfiCodes, {1, 0, 0}, 1},
    {cf::kRGB8bfp, true, &kRGBA8bfpCodes, {1, 0, 0}, 1},
    {cf::kRGBA8bfi, false, &kRGBA8bfiCodes, {0, 1, 0, 0}, 1},
    {cf::kRGBA8bfp, true, &kRGBA8bfpCodes, {0, 1, 0, 0}, 1},
    // Y'CbCr 4:4:4 in both conventions: [A,] Y', Cb, Cr; column 1 codes Y'.
    {cf::kYCbCr8bv444i, false, &kYCbCrA8bv4444iCodes, {1, 0, 0}, 1},
    {cf::kYCbCr8bv444p, true, &kYCbCrA8bv4444pCodes, {1, 0, 0}, 1},
    {cf::kYCbCrA8bv4444i, false, &kYCbCrA8bv4444iCodes, {0, 1, 0, 0}, 1},
    {cf::kYCbCrA8bv4444p, true, &kYCbCrA8bv4444pCodes, {0, 1, 0, 0}, 1},
    {cf::kYCbCr8bu444i, false, &kYCbCrA8bv4444iCodes, {1, 0, 0}, 1},
    {cf::kYCbCr8bu444p, true, &kYCbCrA8bv4444pCodes, {1, 0, 0}, 1},
    {cf::kYCbCrA8bu4444i, false, &kYCbCrA8bv4444iCodes, {0, 1, 0, 0}, 1},
    {cf::kYCbCrA8bu4444p, true, &kYCbCrA8bv4444pCodes, {0, 1, 0, 0}, 1},
    // Y'CbCr 4:2:2: a pair [A0,] Y'0, Cb, [A1,] Y'1, Cr; column 0 codes Y'.
    {cf::kYCbCr8bv422i, false, &kYCbCrA8bv4224iCodes, {0, 1, 0, 1}, 2},
    {cf::kYCbCr8bv422p, true, &kYCbCrA8bv4224pCodes, {0, 1, 0, 1}, 2},
    {cf::kYCbCrA8bv4224i, false, &kYCbCrA8bv4224iCodes, {1, 0, 1, 1, 0, 1}, 2},
    {cf::kYCbCrA8bv4224p, true, &kYCbCrA8bv4224pCodes, {1, 0, 1, 1, 0, 1}, 2},
    // The same pairs at 10 bits a sample; column 0 codes Y'.
    {cf::kYCbCr10bv422i, false, nullptr, {0, 1, 0, 1}, 2, &kYCbCrA10bv4224iCodes},
    {cf::kYCbCr10bv422p, true, nullptr, {0, 1, 0, 1}, 2, &kYCbCrA10bv4224pCodes},
    {cf::kYCbCrA10bv4224i, false, nullptr, {1, 0, 1, 1, 0, 1}, 2, &kYCbCrA10bv4224iCodes},
    {cf::kYCbCrA10bv4224p, true, nullptr, {1, 0, 1, 1, 0, 1}, 2, &kYCbCrA10bv4224pCodes},
    // Y'CbCr 4:4:4 at 10 bits a sample: [A,] Y', Cb, Cr; column 1 codes Y'.
    {cf::kYCbCr10bv444i, false, nullptr, {1, 0, 0}, 1, &kYCbCrA10bv4444iCodes},
    {cf::kYCbCr10bv444p, true, nullptr, {1, 0, 0}, 1, &kYCbCrA10bv4444pCodes},
    {cf::kYCbCrA10bv4444i, false, nullptr, {0, 1, 0, 0}, 1, &kYCbCrA10bv4444iCodes},
    {cf::kYCbCrA10bv4444p, true, nullptr, {0, 1, 0, 0}, 1, &kYCbCrA10bv4444pCodes},
    // R'G'B' at 10 bits a sample: [A,] R, G - R, B - G; column 1 codes R.
    {cf::kRGB10bfi, false, nullptr, {1, 0, 0}, 1, &kRGBA10bfiCodes},
    {cf::kRGB10bfp, true, nullptr, {1, 0, 0}, 1, &kRGBA10bfpCodes},
    {cf::kRGBA10bfi, false, nullptr, {0, 1, 0, 0}, 1, &kRGBA10bfiCodes},
    {cf::kRGBA10bfp, true, nullptr, {0, 1, 0, 0}, 1, &kRGBA10bfpCodes},
};

// A layout vector routines write: its unit, and the alignment the vector
// routines want of the image's base and stride (a base off it gives 16,
// a stride off it 17, after the whole frame).
struct LayoutRow {
  PixelFormat format;
  int unitBytes;
  int pixels;  // of a unit
  int alignBytes;
};

const LayoutRow kLayoutRows[] = {
    {pf::k32, 4, 1, 4},   {pf::kv408, 4, 1, 4}, {pf::kr408, 4, 1, 4},
    {pf::k2vuy, 4, 2, 4}, {pf::kyuvs, 4, 2, 4}, {pf::kUYVY, 4, 2, 4},
    {pf::kv216, 8, 2, 8}, {pf::kv210, 16, 6, 4}, {pf::kv410, 4, 1, 4},
    {pf::kb64a, 8, 1, 8}, {pf::kF10k, 4, 1, 4}, {pf::kF210, 4, 1, 4},
};

// The stored row of `width` pixels, as the catalogue packs it (whole units
// of the table's bytes at widths of whole units, which the forms test holds
// it to; a partial unit as the layout packs it).
int64_t RowOf(const LayoutRow& l, int32_t width) { return StoredRowBytes(l.format, width); }

// The vector forms of a family: every coding of the row into every layout.
struct FormRow {
  Family family;
  std::vector<CodingFormat> codings;
  std::vector<PixelFormat> layouts;
  bool alignedRowBuffer;  // the progressive routines are handed a 16-byte aligned row buffer only
  // The progressive routines leave the last row stored in the row buffer,
  // lined up with the destination within 16 bytes where it fits there.
  bool keepsRow = false;
};

const FormRow kFormRows[] = {
    {Family::kRGBA8bf, {cf::kRGB8bfi, cf::kRGB8bfp, cf::kRGBA8bfi, cf::kRGBA8bfp}, {pf::k32}, false, true},
    {Family::kYCbCrA8bv4444,
     {cf::kYCbCr8bv444i, cf::kYCbCr8bv444p, cf::kYCbCrA8bv4444i, cf::kYCbCrA8bv4444p},
     {pf::kv408},
     false,
     true},
    {Family::kYCbCrA8bv4444,
     {cf::kYCbCr8bu444i, cf::kYCbCr8bu444p, cf::kYCbCrA8bu4444i, cf::kYCbCrA8bu4444p},
     {pf::kr408},
     false,
     true},
    {Family::kYCbCrA8bv4444,
     {cf::kYCbCr8bv444i, cf::kYCbCr8bv444p, cf::kYCbCrA8bv4444i, cf::kYCbCrA8bv4444p, cf::kYCbCr8bu444i,
      cf::kYCbCr8bu444p, cf::kYCbCrA8bu4444i, cf::kYCbCrA8bu4444p},
     {pf::k2vuy, pf::kyuvs, pf::kUYVY},
     true},
    {Family::kYCbCrA8bv4224,
     {cf::kYCbCr8bv422i, cf::kYCbCr8bv422p, cf::kYCbCrA8bv4224i, cf::kYCbCrA8bv4224p},
     {pf::k2vuy, pf::kyuvs, pf::kUYVY},
     false,
     true},
    {Family::kYCbCrA10bv4224,
     {cf::kYCbCr10bv422i, cf::kYCbCr10bv422p, cf::kYCbCrA10bv4224i, cf::kYCbCrA10bv4224p},
     {pf::kv216, pf::kv210, pf::k2vuy, pf::kyuvs, pf::kUYVY},
     false},
    {Family::kYCbCrA10bv4444,
     {cf::kYCbCr10bv444i, cf::kYCbCr10bv444p, cf::kYCbCrA10bv4444i, cf::kYCbCrA10bv4444p},
     {pf::kv410, pf::kv408, pf::kv216, pf::kv210, pf::k2vuy, pf::kyuvs, pf::kUYVY},
     false},
    {Family::kRGBA10bf, {cf::kRGB10bfi, cf::kRGB10bfp, cf::kRGBA10bfi, cf::kRGBA10bfp}, {pf::kb64a}, false},
    {Family::kRGBA10bf, {cf::kRGB10bfi, cf::kRGB10bfp, cf::kRGBA10bfi, cf::kRGBA10bfp}, {pf::k32, pf::kF10k, pf::kF210}, true},
};

// Vector forms a family lists whose vector routines are not built yet: the
// entry points run the scalar routine behind the vector routine's own
// check. Their forms, codings and layouts get rows above when the routines
// land.
struct UnbuiltRow {
  Family family;
  std::vector<CodingFormat> codings;
  std::vector<PixelFormat> layouts;
};

const std::vector<UnbuiltRow> kUnbuiltRows = {};

// One form of the tables, with its routine and its twin.
struct Form {
  const FormRow* row;
  const CodingRow* coding;
  const LayoutRow* layout;
  const Routine* vec;     // nullptr where the registry lacks it
  const Routine* scalar;  // likewise
  bool Complete() const { return coding != nullptr && layout != nullptr && vec != nullptr && scalar != nullptr; }
  std::string Name() const {
    return (coding != nullptr ? CodingText(coding->coding) : "a coding without a row") + " into " +
           (layout != nullptr ? FormatText(layout->format) : "a layout without a row");
  }
};

const std::vector<Form>& Forms() {
  static const std::vector<Form> forms = [] {
    std::vector<Form> v;
    for (const FormRow& r : kFormRows) {
      for (CodingFormat c : r.codings) {
        const CodingRow* coding = nullptr;
        for (const CodingRow& k : kCodingRows) coding = k.coding == c ? &k : coding;
        for (PixelFormat f : r.layouts) {
          const LayoutRow* layout = nullptr;
          for (const LayoutRow& l : kLayoutRows) layout = l.format == f ? &l : layout;
          v.push_back({&r, coding, layout, RoutineFor(Direction::kDecode, c, f, true),
                       RoutineFor(Direction::kDecode, c, f, false)});
        }
      }
    }
    return v;
  }();
  return forms;
}

// The own check of a form's vector routine, from the tables: the argument
// refusals in their order, a missing row buffer for the progressive codings,
// then the alignment warnings.
struct OwnArgs {
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  size_t basePhase;  // of the image, from a 16-byte boundary
  bool nullBase = false;
  bool nullRowBuffer = false;
};
CodecStatus OwnCheckOf(const Form& f, const OwnArgs& a) {
  const int64_t stride = std::abs(int64_t{a.rowBytes});
  if (a.width <= 0) return kVorelBadWidth;
  if (a.height <= 0) return kVorelBadHeight;
  if (stride < RowOf(*f.layout, a.width)) return kVorelBadRowBytes;
  if (a.nullBase) return kVorelNullBaseAddr;
  if (f.coding->progressive && a.nullRowBuffer) return kVorelNullRowBuffer;
  if (a.basePhase % static_cast<size_t>(f.layout->alignBytes) != 0) return kVorelMisalignedBaseAddr;
  if (stride % f.layout->alignBytes != 0 || (f.coding->progressive && stride % 16 != 0)) {
    return kVorelMisalignedRowBytes;
  }
  return kVorelOk;
}

// A case of arguments: the image's size and placement, and its strides,
// each from the layout's stored row of the width (in quarters of it) and
// bytes more, with the case's sign; every case runs with each of its
// strides.
struct Stride {
  int quarters;
  int bytes;
};
struct ArgumentCase {
  const char* what;
  int32_t width;
  int32_t height;
  std::vector<Stride> strides;
  int sign;
  size_t basePhase;  // of the image, from a 16-byte boundary
  bool nullBase = false;
  bool nullRowBuffer = false;
};
int32_t RowBytesOf(const Form& f, const ArgumentCase& c, const Stride& s) {
  return c.sign * static_cast<int32_t>(RowOf(*f.layout, c.width) * s.quarters / 4 + s.bytes);
}
OwnArgs ArgsOf(const Form& f, const ArgumentCase& c, const Stride& s) {
  return {c.width, c.height, RowBytesOf(f, c, s), c.basePhase, c.nullBase, c.nullRowBuffer};
}

TEST(VectorTwins, TheVectorRoutinesAreTheFormsOfTheTables) {
  // Every form of the tables is built, with its twin, in its family, and
  // every vector routine is a form of the tables; none needs an aligned
  // base, and only the forms the tables name an aligned row buffer. The
  // layouts' rows are whole units of the tables' bytes.
  std::map<Family, int> stated, built;
  std::set<std::pair<CodingFormat, PixelFormat>> forms;
  for (const Form& f : Forms()) {
    ASSERT_TRUE(f.coding != nullptr && f.layout != nullptr) << f.Name();
    EXPECT_TRUE(forms.emplace(f.coding->coding, f.layout->format).second) << f.Name() << " stated twice";
    ++stated[f.row->family];
    if (f.vec == nullptr || f.scalar == nullptr) {
      ADD_FAILURE() << f.Name() << ": no vector routine or no twin";
      continue;
    }
    EXPECT_EQ(f.vec->family->family, f.row->family) << f.Name();
    EXPECT_FALSE((*f.vec)->needsAlignedBase) << f.Name();
    EXPECT_EQ((*f.vec)->needsAlignedRowBuffer, f.coding->progressive && f.row->alignedRowBuffer) << f.Name();
  }
  for (const LayoutRow& l : kLayoutRows) {
    for (int32_t units : {1, 2, 3, 17}) {
      EXPECT_EQ(RowOf(l, units * l.pixels), int64_t{units} * l.unitBytes) << FormatText(l.format) << " " << units;
    }
  }
  for (const VectorTwin& t : VectorTwins()) ++built[t.vec->family->family];
  ExpectRowFor(
      "kFormRows", "vector routine", VectorTwins(),
      [](const VectorTwin& t) {
        return std::string((*t.vec)->name) + " (" + CodingText((*t.vec)->coding) + " into " +
               FormatText((*t.vec)->format) + ")";
      },
      kFormRows,
      [](const FormRow& r, const VectorTwin& t) {
        return std::count(r.codings.begin(), r.codings.end(), (*t.vec)->coding) != 0 &&
               std::count(r.layouts.begin(), r.layouts.end(), (*t.vec)->format) != 0;
      });
  EXPECT_EQ(built, stated);
}

TEST(VectorTwins, EveryListedFormIsAFormOfTheTablesOrStatedUnbuilt) {
  // The forms the families' descriptions list are the forms of the tables
  // and those stated unbuilt, each once and in its own family; no unbuilt
  // form has a vector routine.
  std::map<std::pair<CodingFormat, PixelFormat>, Family> listed, stated;
  for (size_t i = 0; i < kFamilyCount; ++i) {
    const FamilyDescription& d = *kFamilies[i];
    for (size_t k = 0; k < d.vectorFormCount; ++k) {
      EXPECT_TRUE(listed.emplace(std::pair{d.vectorForms[k].coding, d.vectorForms[k].format}, d.family).second)
          << CodingText(d.vectorForms[k].coding) << " into " << FormatText(d.vectorForms[k].format) << " listed twice";
    }
  }
  for (const Form& f : Forms()) {
    ASSERT_TRUE(f.coding != nullptr && f.layout != nullptr) << f.Name();
    stated.emplace(std::pair{f.coding->coding, f.layout->format}, f.row->family);
  }
  for (const UnbuiltRow& r : kUnbuiltRows) {
    for (const CodingFormat c : r.codings) {
      for (const PixelFormat f : r.layouts) {
        const std::string name = CodingText(c) + " into " + FormatText(f);
        EXPECT_TRUE(stated.emplace(std::pair{c, f}, r.family).second) << name << " stated twice";
        EXPECT_EQ(RoutineFor(Direction::kDecode, c, f, true), nullptr) << name << " is built: give it rows above";
      }
    }
  }
  EXPECT_EQ(listed, stated);
}

TEST(VectorTwins, OwnChecksRefuseBeforeTouchingAnything) {
  // A refusal leaves the image, the row buffer and the cursor as they were;
  // the routine's description gives the tables' check.
  const std::vector<Stride> blocksPast{{4, 32}, {4, 48}};
  const ArgumentCase cases[] = {
      {"width 0", 0, 2, {{4, 64}}, 1, 0},
      {"height 0", 8, 0, blocksPast, 1, 0},
      {"stride three quarters of the row", 8, 2, {{3, 0}}, 1, 0},
      {"stride a byte short of the row", 8, 2, {{4, -1}}, 1, 0},
      {"stride a byte short of half the row", 8, 2, {{2, -1}}, 1, 0},
      {"null base", 8, 2, blocksPast, 1, 0, true},
      {"null row buffer", 8, 2, blocksPast, 1, 0, false, true},
      {"null row buffer, base 2 bytes off", 8, 2, blocksPast, 1, 2, false, true},
      {"base 2 bytes off", 40, 2, {{4, 0}, {4, 16}, {4, 80}}, 1, 2},
      {"base 4 bytes off (off 8)", 40, 2, {{4, 0}, {4, 16}}, 1, 4},
      {"base 6 bytes off", 41, 2, {{4, 12}, {4, 28}}, -1, 6},
      {"base 2 bytes off, stride 4 bytes off 16", 40, 2, {{4, 4}, {4, 20}, {4, 84}}, 1, 2},
      {"stride 2 bytes off a multiple of 4", 8, 2, {{4, 2}}, 1, 0},
      {"stride 4 bytes off 16", 8, 2, {{4, 4}, {4, 20}}, 1, 0},
      {"negative stride 4 bytes off 16", 8, 2, {{4, 4}, {4, 20}}, -1, 0},
      {"stride of whole blocks", 8, 2, {{4, 16}, {4, 32}}, 1, 0},
  };
  std::set<CodecStatus> seen;
  for (const Form& f : Forms()) {
    ASSERT_TRUE(f.Complete()) << f.Name();
    const RoutineEntry& e = **f.vec;
    for (const ArgumentCase& c : cases) {
      for (const Stride& st : c.strides) {
        const int32_t rowBytes = RowBytesOf(f, c, st);
        const CodecStatus want = OwnCheckOf(f, ArgsOf(f, c, st));
        seen.insert(want);
        const size_t imageBytes = std::max<size_t>(512, static_cast<size_t>(std::abs(rowBytes)) * 2);
        const size_t rowBufferBytes = std::max<size_t>(256, static_cast<size_t>(e.rowBufferBytes(c.width)));
        PlacedBuffer image(imageBytes, c.basePhase, 0x11);
        PlacedBuffer rowBuffer(rowBufferBytes, 0, 0x22);
        PlacedBuffer coded(2048, 0, 0);
        CodedCursor cursor{3, 4};
        const RoutineCall call =
            CallArguments(e, c.width, c.height, rowBytes, c.nullBase ? nullptr : image.data(), &cursor.wordPos,
                          &cursor.bitPos, coded.data(), c.nullRowBuffer ? nullptr : rowBuffer.data());
        const std::string where = std::string(e.name) + " " + c.what + " rowBytes " + std::to_string(rowBytes);
        EXPECT_EQ(VectorCheck(e, call), want) << where << " (the routine's description)";
        EXPECT_EQ(e.call(call), want) << where;
        if (Refusal(want)) {
          EXPECT_EQ(cursor, (CodedCursor{3, 4})) << where;
          EXPECT_EQ(image.bytes(), std::vector<uint8_t>(imageBytes, 0x11)) << where;
          EXPECT_EQ(rowBuffer.bytes(), std::vector<uint8_t>(rowBufferBytes, 0x22)) << where;
        }
        EXPECT_TRUE(image.GuardsIntact() && rowBuffer.GuardsIntact()) << where;
      }
    }
  }
  // The cases reach every check.
  EXPECT_EQ(seen, (std::set<CodecStatus>{kVorelOk, kVorelBadWidth, kVorelBadHeight, kVorelBadRowBytes,
                                         kVorelNullBaseAddr, kVorelNullRowBuffer, kVorelMisalignedBaseAddr,
                                         kVorelMisalignedRowBytes}));
}

// Streams for a form's coding: random bytes; hand-made rows of codes, raw
// or coded with residuals of every size (mixed), of 0 and 1 only (the
// shortest codes), of -3 to 3 (smooth), the longest codes only (they run
// past the read bound), half the range and one more then -1 in turn (every
// sum wraps, in one direction and the other), or raw rows of samples 0 and
// the largest in turn, a pixel and a row apart, between coded rows of 0, 1,
// -1 and half the range (every prediction from above at its extremes); and
// valid frames from the coding's encoders.
enum class Stream { kRandom, kMixed, kShort, kSmooth, kLong, kWrapping, kExtremes, kEncoded };
constexpr Stream kStreams[] = {Stream::kRandom, Stream::kMixed,    Stream::kShort,    Stream::kSmooth,
                               Stream::kLong,   Stream::kWrapping, Stream::kExtremes, Stream::kEncoded};
const char* StreamName(Stream s) {
  switch (s) {
    case Stream::kRandom: return "random";
    case Stream::kMixed: return "mixed";
    case Stream::kShort: return "short";
    case Stream::kSmooth: return "smooth";
    case Stream::kLong: return "long codes";
    case Stream::kWrapping: return "sums that wrap";
    case Stream::kExtremes: return "predictions at their extremes";
    case Stream::kEncoded: return "encoded";
  }
  return "?";
}

// The frame in a buffer of exactly the words before `start` and the bound
// (the hand-made rows lose what passes it).
PlacedFrame StreamFrame(const Form& f, int32_t width, int32_t height, CodedCursor start, Stream kind,
                        std::mt19937& rng) {
  if (kind == Stream::kRandom) return HostileFrame(*f.scalar, width, height, start, rng);
  if (kind == Stream::kEncoded) return ValidFrame(*f.scalar, width, height, start, rng);
  const CodingRow& c = *f.coding;
  const uint32_t range = 1u << c.Bits();
  int longest[2] = {};
  c.WithCodes([&](const auto& codes) { longest[0] = LongestResidual(codes, 0), longest[1] = LongestResidual(codes, 1); });
  StreamBuilder s(FrameBufferBytes(*f.scalar, width, height, start.wordPos), start.wordPos, start.bitPos);
  const auto small = [&] { return static_cast<int>(rng() % 7) - 3; };
  const int extremeCodes[] = {0, 1, -1, static_cast<int>(range / 2)};
  int step = 0;
  for (int32_t y = 0; y < height; ++y) {
    const bool raw = (kind == Stream::kMixed && rng() % 4 == 0) || (kind == Stream::kExtremes && y % 2 == 0);
    s.Bits(raw ? 1u : 0u, 1);
    for (int32_t u = 0; u < (width + c.pixels - 1) / c.pixels; ++u) {
      for (int column : c.columns) {
        if (raw) {
          const uint32_t extreme = (u + y / 2) % 2 == 0 ? range - 1 : 0;
          s.Bits(kind == Stream::kExtremes ? extreme : rng() & (range - 1), static_cast<unsigned>(c.Bits()));
          continue;
        }
        ++step;
        const int v = kind == Stream::kLong       ? longest[column]
                      : kind == Stream::kShort    ? static_cast<int>(rng() % 4 == 0)
                      : kind == Stream::kSmooth   ? small()
                      : kind == Stream::kWrapping ? (step % 2 ? static_cast<int>(range / 2) + 1 : -1)
                      : kind == Stream::kExtremes ? extremeCodes[step % 4]
                      : rng() % 4 == 0            ? static_cast<int>(rng() % range)
                                                  : small();
        c.WithCodes([&](const auto& codes) { s.Code(codes, column, static_cast<uint32_t>(v) & (range - 1)); });
      }
    }
  }
  return FrameOf(s.Finish(), start);
}

TEST(VectorTwins, EveryRowBufferPhaseAgainstEveryImagePhase) {
  // The progressive routines keep a row in the row buffer, which is exactly
  // its size: every pair of phases on rows of one block, a partial block
  // and several chunks, a frame for each; and on rows around the 16-byte
  // blocks of every unit size, image phases every 3 bytes and at 4, 5, 8
  // and 11 (every phase for odd widths) against every row-buffer phase,
  // strides a block more than the row, a valid frame and a hand-made
  // one of raw and coded rows from the cursor (1, 3) for all of them, in
  // turn; and rows of one pixel to a few blocks at image phases of 4 bytes,
  // a stride of 144 bytes where the row fits it, a valid frame from the
  // cursor (0, 0). Where the form keeps the last row, it lies in the row
  // buffer at the destination's phase when it fits there.
  struct PhaseRun {
    std::vector<int32_t> widths;
    std::vector<size_t> basePhases;
    int32_t height;
    int extraBlocks;
    bool framePerPlacement;
    int32_t fixedStride = 0;  // else a stride of the row and `extraBlocks`
    bool validOnly = false;   // else mixed rows and negative strides in turn
    CodedCursor sharedStart{1, 3};
  };
  const PhaseRun runs[] = {
      {{1, 7, 32, 33, 600}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 3, 0, true},
      {{2, 4, 16, 64, 300}, {0, 3, 4, 5, 6, 8, 9, 11, 12, 15}, 4, 1, false},
      {{3, 5, 15, 17, 31, 39, 65, 257}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 4, 1, false},
      {{1, 31, 32, 65}, {0, 4, 8, 12}, 3, 0, false, 144, true, CodedCursor{0, 0}},
  };
  std::mt19937 rng(77);
  for (const Form& f : Forms()) {
    ASSERT_TRUE(f.Complete()) << f.Name();
    if (!f.coding->progressive) continue;
    for (const PhaseRun& run : runs) {
      for (const int32_t w : run.widths) {
        const int32_t h = run.height;
        const int32_t rowBlocks = static_cast<int32_t>((RowOf(*f.layout, w) + 15) / 16 * 16);
        const int32_t stride = run.fixedStride != 0 ? run.fixedStride : rowBlocks + 16 * run.extraBlocks;
        if (static_cast<int64_t>(RowOf(*f.layout, w)) > stride) continue;
        std::vector<PlacedFrame> sharedFrames;
        if (!run.framePerPlacement) {
          sharedFrames.push_back(ValidFrame(*f.scalar, w, h, run.sharedStart, rng));
          sharedFrames.push_back(StreamFrame(f, w, h, run.sharedStart, Stream::kMixed, rng));
        }
        for (const size_t base : run.basePhases) {
          for (size_t rb = 0; rb < 16; ++rb) {
            if (!Takes(rb, 4, base + static_cast<size_t>(w))) continue;  // reduced: a quarter of the row-buffer phases
            const Placement p{w, h, (rb % 2 && !run.validOnly ? -1 : 1) * stride, base, rb};
            if (!PlacementAllowed(*f.vec, p)) continue;
            const CodedCursor start{1, static_cast<uint32_t>(rb + base)};
            const bool valid = run.validOnly || (rb / 2) % 2 == 0;
            const PlacedFrame frame = !run.framePerPlacement ? sharedFrames[valid ? 0 : 1]
                                      : valid                ? ValidFrame(*f.scalar, w, h, start, rng)
                                                             : StreamFrame(f, w, h, start, Stream::kMixed, rng);
            TwinOutcome v;
            ExpectSameAsTwin(**f.vec, **f.scalar, p, frame, valid ? "row buffer" : "row buffer, mixed rows",
                             std::nullopt, &v);
            if (HasFatalFailure()) return;
            if (!f.row->keepsRow || v.status != kVorelOk) continue;
            const size_t shift = (base + 16 - rb) % 16, row = static_cast<size_t>(RowOf(*f.layout, w));
            if (shift + row > v.rowBuffer.size()) continue;
            // The last row stored: the lowest in memory for a negative stride.
            const size_t last = p.rowBytes > 0 ? static_cast<size_t>(h - 1) * static_cast<size_t>(stride) : 0;
            EXPECT_TRUE(std::equal(v.image.begin() + static_cast<ptrdiff_t>(last),
                                   v.image.begin() + static_cast<ptrdiff_t>(last + row),
                                   v.rowBuffer.begin() + static_cast<ptrdiff_t>(shift)))
                << (*f.vec)->name << " w" << w << " base+" << base << " rowBuffer+" << rb;
          }
        }
      }
    }
  }
}

TEST(VectorTwins, StridesOffSixteenAndFrameFaults) {
  // Strides of the stored row and bytes more, off 16 and not, either sign,
  // images off a 16-byte boundary, every kind of stream: the interlaced
  // routines give the twin's status, the progressive ones 17 for a stride
  // off 16 after the whole image; streams that pass the read bound give 4
  // after the row that passes it, cursor and rows as the twin's.
  const ArgumentCase cases[] = {
      {"stride the row", 33, 3, {{4, 0}}, 1, 0},
      {"negative stride, the row or 4 bytes more", 40, 3, {{4, 0}, {4, 4}}, -1, 4},
      {"stride 2 off 16", 64, 2, {{4, 2}}, 1, 8},
      {"base off 4 bytes", 64, 3, {{4, 0}}, 1, 2},
      {"base off 4, stride off 16", 35, 2, {{4, 4}, {4, 8}, {4, 12}}, 1, 3},
      {"five rows", 64, 5, {{4, 0}}, 1, 0},
      {"short rows, negative stride off 16", 9, 5, {{4, 8}, {4, 12}}, -1, 12},
      {"stride off 16", 70, 4, {{4, 4}, {4, 8}}, 1, 4},
      {"rows of two chunks, negative stride", 300, 3, {{4, 0}}, -1, 0},
      {"rows of three chunks", 600, 3, {{4, 0}}, 1, 0},
  };
  std::mt19937 rng(5);
  for (const Form& f : Forms()) {
    ASSERT_TRUE(f.Complete()) << f.Name();
    for (const ArgumentCase& c : cases) {
      for (const Stride& st : c.strides) {
        const Placement p{c.width, c.height, RowBytesOf(f, c, st), c.basePhase, 3};
        const CodecStatus own = OwnCheckOf(f, ArgsOf(f, c, st));
        for (Stream kind : kStreams) {
          const PlacedFrame frame = StreamFrame(f, c.width, c.height, CodedCursor{2, 17}, kind, rng);
          ExpectSameAsTwin(**f.vec, **f.scalar, p, frame, std::string(c.what) + ", " + StreamName(kind), own);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
  // The streams of the longest codes do pass the bound, after a row stored.
  for (const Form& f : Forms()) {
    ASSERT_TRUE(f.Complete()) << f.Name();
    const int32_t w = 64, h = 5;
    const int32_t stride = static_cast<int32_t>((RowOf(*f.layout, w) + 15) / 16 * 16);
    const TwinOutcome o =
        RunPlaced(**f.vec, {w, h, stride, 0, 0}, StreamFrame(f, w, h, CodedCursor{}, Stream::kLong, rng));
    EXPECT_EQ(o.status, kVorelReadBoundExceeded) << f.Name();
    EXPECT_NE(o.image[0], 0xA5) << f.Name();
  }
}

}  // namespace
