// The universal entry points: step order and cursor effects, header forms,
// realignment, vector choice, null pointers, and dispatch to the routine of
// every pair of the dispatch tables through the routine registry. A pair
// whose routine no family has built yet answers 7; the expectations follow
// the registry, so they change by themselves as families land.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/codec_api.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_registry.h"
#include "families/ycbcr8_422/routines.h"
#include "support/buffers.h"
#include "support/coded_frames.h"
#include "support/routines.h"
#include "support/stream.h"
#include "support/table_rows.h"

using vorel::Fcc;
namespace cf = vorel::cf;

namespace {

using vorel::Coding;
using vorel::CodingBytes;
using vorel::Direction;
using vorel::RoutineCall;
using vorel::RoutineEntry;
using vorel::Signature;
using vorel::test::PlacedBuffer;
using vorel::test::PutHeader;

// ---------------------------------------------------------------------------
// The dispatch tables, as the expectation.

enum class Model { kRGB, kYCbCr };

// One row for a pixel format on the test's side. The library's answers are compared with these
// rows, so a row must state what the format is and must not be computed from the library's own
// tables.
struct FormatRow {
  // The codes 16, 24 and 32 are plain numbers and the rest are four-character codes, so a label
  // prints a format in hex and not as text.
  PixelFormat code;
  // DecodeName and EncodeName index this by the coding's alpha, not by the format's. A format
  // without alpha repeats one token, while 32 is "_RGB" beside a coding without alpha and "ARGB"
  // beside one with it.
  const char* token[2];  // in routine names: coding without alpha, with alpha
  // Gives the first half of the column DecodeSignature reads from kLists: 0 for R'G'B' and 2 for
  // Y'CbCr. EncodeName's callers also compare it with the coding's model to tell kEnc from kEncM.
  Model model;
  bool alpha;
};

// Row order matters only for the first row, which FormatNamed returns after reporting an unknown
// code. The tests loop over this table to form pairs, so a format missing here would go untested;
// ExpectRowForEveryLayout is called to catch that.
const FormatRow kFormats[] = {
    {16, {"B555", "B555"}, Model::kRGB, false},
    {Fcc("L555"), {"L555", "L555"}, Model::kRGB, false},
    {Fcc("L565"), {"L565", "L565"}, Model::kRGB, false},
    {24, {"RGB", "RGB"}, Model::kRGB, false},
    {Fcc("24BG"), {"BGR", "BGR"}, Model::kRGB, false},
    {32, {"_RGB", "ARGB"}, Model::kRGB, true},
    {Fcc("ABGR"), {"_BGR", "ABGR"}, Model::kRGB, true},
    {Fcc("RGBA"), {"RGB_", "RGBA"}, Model::kRGB, true},
    {Fcc("BGRA"), {"BGR_", "BGRA"}, Model::kRGB, true},
    {Fcc("VRGB"), {"_VRGB", "AVRGB"}, Model::kRGB, true},
    {Fcc("b48r"), {"b48r", "b48r"}, Model::kRGB, false},
    {Fcc("b64a"), {"b64_", "b64a"}, Model::kRGB, true},
    {Fcc("L64A"), {"L64_", "L64A"}, Model::kRGB, true},
    {Fcc("A46L"), {"_46L", "A46L"}, Model::kRGB, true},
    {Fcc("F10k"), {"F10k", "F10k"}, Model::kRGB, false},
    {Fcc("S10k"), {"S10k", "S10k"}, Model::kRGB, false},
    {Fcc("F210"), {"F210", "F210"}, Model::kRGB, false},
    {Fcc("S210"), {"S210", "S210"}, Model::kRGB, false},
    {Fcc("r4fl"), {"_r4fl", "Ar4fl"}, Model::kYCbCr, true},
    {Fcc("V416"), {"_V416", "AV416"}, Model::kYCbCr, true},
    {Fcc("v410"), {"v410", "v410"}, Model::kYCbCr, false},
    {Fcc("v408"), {"_v408", "Av408"}, Model::kYCbCr, true},
    {Fcc("VUYA"), {"VUY_", "VUYA"}, Model::kYCbCr, true},
    {Fcc("r408"), {"_r408", "Ar408"}, Model::kYCbCr, true},
    {Fcc("v216"), {"v216", "v216"}, Model::kYCbCr, false},
    {Fcc("Y216"), {"Y216", "Y216"}, Model::kYCbCr, false},
    {Fcc("v210"), {"v210", "v210"}, Model::kYCbCr, false},
    {Fcc("2vuy"), {"2vuy", "2vuy"}, Model::kYCbCr, false},
    {Fcc("yuvs"), {"yuvs", "yuvs"}, Model::kYCbCr, false},
    {Fcc("UYVY"), {"UYVY", "UYVY"}, Model::kYCbCr, false},
    {Fcc("yuvu"), {"yuvu", "yuvu"}, Model::kYCbCr, false},
};

// Codes no entry point serves: host aliases the caller folds first, and strangers.
const PixelFormat kStrangers[] = {Fcc("R10k"), Fcc("r210"), Fcc("2Vuy"), Fcc("yuv2"), 0u, 0xFFFFFFFFu};

// The pixel formats each kind of coding is decoded into.
enum class Targets { kAllButYuvu, kYCbCr26, kYuvuOnly };

// These are the formats of kFormats less five: 16, "L555", "L565", "b48r" and "yuvu". With 31 rows
// there, 26 remain, and PairServed refuses the five for a coding whose targets are kYCbCr26.
const PixelFormat kYCbCr26[] = {24,           Fcc("24BG"), 32,           Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA"),
                                Fcc("VRGB"), Fcc("b64a"), Fcc("L64A"), Fcc("A46L"), Fcc("F10k"), Fcc("S10k"),
                                Fcc("F210"), Fcc("S210"), Fcc("r4fl"), Fcc("V416"), Fcc("v410"), Fcc("v408"),
                                Fcc("VUYA"), Fcc("r408"), Fcc("v216"), Fcc("Y216"), Fcc("v210"), Fcc("2vuy"),
                                Fcc("yuvs"), Fcc("UYVY")};

// One row for a coding, holding what is needed to work out a pair's routine without asking the
// library: the name part, the two indices for the argument list and the set of formats it decodes
// into.
struct CodingRow {
  // Stands between "Vorel" and "To" or "From" in a routine name, so it has to match the registry
  // letter for letter. The other tables refer to a coding by this text too, which is how
  // CodingNamed and Listed find it.
  const char* name;
  // The canonical code only. CodingOf compares for equality and folds no alias, so looking up "RGB
  // " finds nothing although " RGB" has a row.
  CodingFormat code;
  Model model;
  bool alpha;
  // True for the names ending in p and false for those ending in i. It is the third index into
  // kLists, where the progressive list number is the interlaced one plus 1.
  bool progressive;
  Targets targets;
};

// Rows come in pairs, progressive before interlaced, that otherwise differ only in name and code.
// The first row doubles as CodingNamed's fallback after a failure.
const CodingRow kCodings[] = {
    {"RGB8bfp", Coding(" RGB"), Model::kRGB, false, true, Targets::kAllButYuvu},
    {"RGB8bfi", Coding(" rGB"), Model::kRGB, false, false, Targets::kAllButYuvu},
    {"RGBA8bfp", Coding("ARGB"), Model::kRGB, true, true, Targets::kAllButYuvu},
    {"RGBA8bfi", Coding("ArGB"), Model::kRGB, true, false, Targets::kAllButYuvu},
    {"RGB10bfp", Coding("RGBX"), Model::kRGB, false, true, Targets::kAllButYuvu},
    {"RGB10bfi", Coding("rGBX"), Model::kRGB, false, false, Targets::kAllButYuvu},
    {"RGBA10bfp", Coding("ARGX"), Model::kRGB, true, true, Targets::kAllButYuvu},
    {"RGBA10bfi", Coding("ArGX"), Model::kRGB, true, false, Targets::kAllButYuvu},
    {"YCbCr8bv444p", Coding(" YBR"), Model::kYCbCr, false, true, Targets::kYCbCr26},
    {"YCbCr8bv444i", Coding(" yBR"), Model::kYCbCr, false, false, Targets::kYCbCr26},
    {"YCbCrA8bv4444p", Coding("AYBR"), Model::kYCbCr, true, true, Targets::kYCbCr26},
    {"YCbCrA8bv4444i", Coding("AyBR"), Model::kYCbCr, true, false, Targets::kYCbCr26},
    {"YCbCr8bu444p", Coding(" YbR"), Model::kYCbCr, false, true, Targets::kYCbCr26},
    {"YCbCr8bu444i", Coding(" ybR"), Model::kYCbCr, false, false, Targets::kYCbCr26},
    {"YCbCrA8bu4444p", Coding("AYbR"), Model::kYCbCr, true, true, Targets::kYCbCr26},
    {"YCbCrA8bu4444i", Coding("AybR"), Model::kYCbCr, true, false, Targets::kYCbCr26},
    {"YCbCr10bv444p", CodingBytes(0x59, 0x42, 0x52, 0x0A), Model::kYCbCr, false, true, Targets::kYCbCr26},
    {"YCbCr10bv444i", CodingBytes(0x79, 0x42, 0x52, 0x0A), Model::kYCbCr, false, false, Targets::kYCbCr26},
    {"YCbCrA10bv4444p", Coding("CA4p"), Model::kYCbCr, true, true, Targets::kYCbCr26},
    {"YCbCrA10bv4444i", Coding("CA4i"), Model::kYCbCr, true, false, Targets::kYCbCr26},
    {"YCbCr8bv422p", Coding("BYRY"), Model::kYCbCr, false, true, Targets::kYCbCr26},
    {"YCbCr8bv422i", Coding("BYRy"), Model::kYCbCr, false, false, Targets::kYCbCr26},
    {"YCbCrA8bv4224p", Coding("C82p"), Model::kYCbCr, true, true, Targets::kYCbCr26},
    {"YCbCrA8bv4224i", Coding("C82i"), Model::kYCbCr, true, false, Targets::kYCbCr26},
    {"YCbCr10bv422p", CodingBytes(0xA2, 0x59, 0x52, 0x59), Model::kYCbCr, false, true, Targets::kYCbCr26},
    {"YCbCr10bv422i", CodingBytes(0xA2, 0x59, 0x52, 0x79), Model::kYCbCr, false, false, Targets::kYCbCr26},
    {"YCbCrA10bv4224p", Coding("CA2p"), Model::kYCbCr, true, true, Targets::kYCbCr26},
    {"YCbCrA10bv4224i", Coding("CA2i"), Model::kYCbCr, true, false, Targets::kYCbCr26},
    {"YCbCr8bw422p", Coding("YbYr"), Model::kYCbCr, false, true, Targets::kYuvuOnly},
    {"YCbCr8bw422i", Coding("Ybyr"), Model::kYCbCr, false, false, Targets::kYuvuOnly},
};
// Only the number of rows is compared at compile time. Two rows with the same code would still
// pass here; that the codes themselves match is checked at run time through
// ExpectRowForEveryCoding.
static_assert(std::size(kCodings) == std::size(vorel::kCodings), "kCodings has no row for some coding");

// Argument lists 1..8 by [coding model][coding alpha][progressive][column],
// the columns being R'G'B' formats without and with alpha, then Y'CbCr
// formats without and with alpha.
constexpr int kLists[2][2][2][4] = {
    {{{1, 5, 3, 7}, {2, 6, 4, 8}}, {{1, 1, 3, 3}, {2, 2, 4, 4}}},
    {{{3, 7, 1, 5}, {4, 8, 2, 6}}, {{3, 3, 1, 1}, {4, 4, 2, 2}}},
};
// Slot 0 is filler so that list numbers 1 to 8 index directly; kLists never holds 0. Read together
// with kLists, P goes with a progressive coding, M with a coding and format of different models,
// and F with a format that has alpha fed by a coding that has none.
constexpr Signature kListSignature[9] = {Signature::kDec,  Signature::kDec,   Signature::kDecP,
                                         Signature::kDecM, Signature::kDecPM, Signature::kDecF,
                                         Signature::kDecPF, Signature::kDecMF, Signature::kDecPMF};

// The pairs with a vector routine: each listed coding with each listed format.
struct VectorRow {
  // Unused places are null pointers, as in the row of kNeedsRowBuffer16 that names two codings.
  // Listed tests for null before it compares text.
  const char* codings[4];
  // Unused places are 0, which Listed skips. Without that skip the code 0, one of kStrangers,
  // would match a short row. The longest row fills seven places, so an eighth format needs a
  // larger array.
  PixelFormat formats[7];
};
// A pair counts as listed only when coding and format stand in the same row. "r408" is thus a
// vector target of the 8bu codings and not of the 8bv ones, and "v408" the other way round.
const VectorRow kVectorForms[] = {
    {{"RGB8bfp", "RGB8bfi", "RGBA8bfp", "RGBA8bfi"}, {32}},
    {{"RGB10bfp", "RGB10bfi", "RGBA10bfp", "RGBA10bfi"}, {32, Fcc("b64a"), Fcc("F10k"), Fcc("F210")}},
    {{"YCbCr8bv444p", "YCbCr8bv444i", "YCbCrA8bv4444p", "YCbCrA8bv4444i"},
     {Fcc("v408"), Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY")}},
    {{"YCbCr8bu444p", "YCbCr8bu444i", "YCbCrA8bu4444p", "YCbCrA8bu4444i"},
     {Fcc("r408"), Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY")}},
    {{"YCbCr10bv444p", "YCbCr10bv444i", "YCbCrA10bv4444p", "YCbCrA10bv4444i"},
     {Fcc("v410"), Fcc("v408"), Fcc("v216"), Fcc("v210"), Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY")}},
    {{"YCbCr8bv422p", "YCbCr8bv422i", "YCbCrA8bv4224p", "YCbCrA8bv4224i"}, {Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY")}},
    {{"YCbCr10bv422p", "YCbCr10bv422i", "YCbCrA10bv4224p", "YCbCrA10bv4224i"},
     {Fcc("v216"), Fcc("v210"), Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY")}},
};

// Vector routines that need a 16-byte aligned baseAddr or rowBuffer. None
// needs an aligned base: the 10-bit ones' 16-byte stores are unaligned
// ones.
const std::vector<VectorRow> kNeedsBase16 = {};
// The codings here are progressive ones only. SixteenByteNeedsOfVectorRoutines compares in both
// directions, so a vector routine left out of this table is expected to have needsAlignedRowBuffer
// false.
const VectorRow kNeedsRowBuffer16[] = {
    {{"YCbCr8bv444p", "YCbCrA8bv4444p", "YCbCr8bu444p", "YCbCrA8bu4444p"}, {Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY")}},
    {{"RGB10bfp", "RGBA10bfp"}, {Fcc("F10k"), Fcc("F210"), 32}},
};

// The universal encoder's table: the coding for codingFlags 0, 1, 2, 3.
struct EncodeRow {
  // A format without a row has no coding at all: EncodedCoding answers null for it. Of kFormats
  // that is so for 16, "L555" and "L565".
  PixelFormat format;
  // Indexed by codingFlags & 3. Bit 0 picks the coding with alpha and bit 1 the interlaced one, so
  // a format without alpha repeats its entries: for 24, flags 0 and 1 both give "RGB8bfp".
  const char* codings[4];
};
// The formats are the 28 of kFormats that can be coded. ExpectRowForEveryLayout, filtered by
// CodedFrom, is called on this table so that a layout gaining an encoder without gaining a row
// here is noticed.
const EncodeRow kEncodes[] = {
    {24, {"RGB8bfp", "RGB8bfp", "RGB8bfi", "RGB8bfi"}},
    {Fcc("24BG"), {"RGB8bfp", "RGB8bfp", "RGB8bfi", "RGB8bfi"}},
    {32, {"RGB8bfp", "RGBA8bfp", "RGB8bfi", "RGBA8bfi"}},
    {Fcc("ABGR"), {"RGB8bfp", "RGBA8bfp", "RGB8bfi", "RGBA8bfi"}},
    {Fcc("BGRA"), {"RGB8bfp", "RGBA8bfp", "RGB8bfi", "RGBA8bfi"}},
    {Fcc("RGBA"), {"RGB8bfp", "RGBA8bfp", "RGB8bfi", "RGBA8bfi"}},
    {Fcc("VRGB"), {"RGB8bfp", "RGBA8bfp", "RGB8bfi", "RGBA8bfi"}},
    {Fcc("b48r"), {"RGB10bfp", "RGB10bfp", "RGB10bfi", "RGB10bfi"}},
    {Fcc("b64a"), {"RGB10bfp", "RGBA10bfp", "RGB10bfi", "RGBA10bfi"}},
    {Fcc("L64A"), {"RGB10bfp", "RGBA10bfp", "RGB10bfi", "RGBA10bfi"}},
    {Fcc("A46L"), {"RGB10bfp", "RGBA10bfp", "RGB10bfi", "RGBA10bfi"}},
    {Fcc("F10k"), {"RGB10bfp", "RGB10bfp", "RGB10bfi", "RGB10bfi"}},
    {Fcc("S10k"), {"RGB10bfp", "RGB10bfp", "RGB10bfi", "RGB10bfi"}},
    {Fcc("F210"), {"RGB10bfp", "RGB10bfp", "RGB10bfi", "RGB10bfi"}},
    {Fcc("S210"), {"RGB10bfp", "RGB10bfp", "RGB10bfi", "RGB10bfi"}},
    {Fcc("v408"), {"YCbCr8bv444p", "YCbCrA8bv4444p", "YCbCr8bv444i", "YCbCrA8bv4444i"}},
    {Fcc("VUYA"), {"YCbCr8bv444p", "YCbCrA8bv4444p", "YCbCr8bv444i", "YCbCrA8bv4444i"}},
    {Fcc("r408"), {"YCbCr8bu444p", "YCbCrA8bu4444p", "YCbCr8bu444i", "YCbCrA8bu4444i"}},
    {Fcc("v410"), {"YCbCr10bv444p", "YCbCr10bv444p", "YCbCr10bv444i", "YCbCr10bv444i"}},
    {Fcc("r4fl"), {"YCbCr10bv444p", "YCbCrA10bv4444p", "YCbCr10bv444i", "YCbCrA10bv4444i"}},
    {Fcc("V416"), {"YCbCr10bv444p", "YCbCrA10bv4444p", "YCbCr10bv444i", "YCbCrA10bv4444i"}},
    {Fcc("2vuy"), {"YCbCr8bv422p", "YCbCr8bv422p", "YCbCr8bv422i", "YCbCr8bv422i"}},
    {Fcc("yuvs"), {"YCbCr8bv422p", "YCbCr8bv422p", "YCbCr8bv422i", "YCbCr8bv422i"}},
    {Fcc("UYVY"), {"YCbCr8bv422p", "YCbCr8bv422p", "YCbCr8bv422i", "YCbCr8bv422i"}},
    {Fcc("v210"), {"YCbCr10bv422p", "YCbCr10bv422p", "YCbCr10bv422i", "YCbCr10bv422i"}},
    {Fcc("v216"), {"YCbCr10bv422p", "YCbCr10bv422p", "YCbCr10bv422i", "YCbCr10bv422i"}},
    {Fcc("Y216"), {"YCbCr10bv422p", "YCbCr10bv422p", "YCbCr10bv422i", "YCbCr10bv422i"}},
    {Fcc("yuvu"), {"YCbCr8bw422p", "YCbCr8bw422p", "YCbCr8bw422i", "YCbCr8bw422i"}},
};

// For names written in this file, where a miss is a typing mistake. The failure is non-fatal and a
// reference must still be returned, so the caller goes on with the first row and may report
// further mismatches caused by the first one.
const CodingRow& CodingNamed(const std::string& name) {
  for (const CodingRow& c : kCodings) {
    if (name == c.name) return c;
  }
  ADD_FAILURE() << "no coding " << name;
  return kCodings[0];
}
// Returns null for a code outside kCodings, which is an ordinary answer here: the registry tests
// use it to skip routines that belong to no pair.
const CodingRow* CodingOf(CodingFormat code) {
  for (const CodingRow& c : kCodings) {
    if (c.code == code) return &c;
  }
  return nullptr;
}
// Returns null for a stranger, and PairServed treats that as not served. Callers that dereference
// the result have to check it or ask PairServed first.
const FormatRow* FormatOf(PixelFormat code) {
  for (const FormatRow& f : kFormats) {
    if (f.code == code) return &f;
  }
  return nullptr;
}
// The reference form of FormatOf, for formats known to be in the table. A miss is reported as a
// test failure and the first row stands in, so that the caller never dereferences null.
const FormatRow& FormatNamed(PixelFormat code) {
  const FormatRow* f = FormatOf(code);
  if (f == nullptr) ADD_FAILURE() << "no format " << code;
  return f != nullptr ? *f : kFormats[0];
}

// Takes a pointer and a count so that an empty std::vector can be searched as well: with n of 0
// the loop does not run and the pointer is not read.
bool Listed(const VectorRow* rows, size_t n, const CodingRow& c, PixelFormat f) {
  for (size_t i = 0; i < n; ++i) {
    bool codingListed = false;
    for (const char* name : rows[i].codings) {
      // Building a std::string makes this a comparison of text. Two equal literals need not share
      // an address, so comparing the pointers could miss a match.
      codingListed = codingListed || (name != nullptr && name == std::string(c.name));
    }
    // The search goes on with the next row when either the coding or the format misses, so one
    // coding's formats may be spread over several rows.
    if (!codingListed) continue;
    for (PixelFormat g : rows[i].formats) {
      if (g != 0 && g == f) return true;
    }
  }
  return false;
}
// Takes the row count from the array type, so the fixed tables can be passed without a size that
// could fall out of step with them.
template <size_t N>
bool Listed(const VectorRow (&rows)[N], const CodingRow& c, PixelFormat f) {
  return Listed(rows, N, c, f);
}

// Answers for the scalar routine only; whether a vector form exists is a question for Listed.
// Unknown formats are turned away before the switch, because "anything but yuvu" would otherwise
// let the strangers through.
bool PairServed(const CodingRow& c, PixelFormat f) {
  if (FormatOf(f) == nullptr) return false;
  switch (c.targets) {
    case Targets::kAllButYuvu:
      return f != Fcc("yuvu");
    case Targets::kYuvuOnly:
      return f == Fcc("yuvu");
    case Targets::kYCbCr26:
      for (PixelFormat g : kYCbCr26) {
        if (g == f) return true;
      }
      return false;
  }
  // Not reached for the three enumerators above; it gives the function a return value on the path
  // after the switch.
  return false;
}

// Worked case: "RGB8bfi" into "VUYA". The format is Y'CbCr with alpha, so the column is 2 + 1 = 3;
// the coding is R'G'B' without alpha and interlaced, so the entry is kLists[0][0][0][3] = 7, which
// is kDecMF.
Signature DecodeSignature(const CodingRow& c, const FormatRow& f) {
  const int column = (f.model == Model::kRGB ? 0 : 2) + (f.alpha ? 1 : 0);
  return kListSignature[kLists[c.model == Model::kRGB ? 0 : 1][c.alpha][c.progressive][column]];
}

// The coding's alpha selects the token: "RGB8bfi" into "VUYA" gives "VorelRGB8bfiToVUY_Decode",
// while "RGBA8bfi" would give "VUYA" in the same place. The vector twin differs only in its
// ending, DecodeSSE.
std::string DecodeName(const CodingRow& c, const FormatRow& f, bool vector) {
  return std::string("Vorel") + c.name + "To" + f.token[c.alpha ? 1 : 0] + (vector ? "DecodeSSE" : "Decode");
}
// Takes no vector flag, as the encoders expected here have scalar names only. "YCbCrA8bu4444p"
// from "r4fl" gives "VorelYCbCrA8bu4444pFromAr4flEncode".
std::string EncodeName(const CodingRow& c, const FormatRow& f) {
  return std::string("Vorel") + c.name + "From" + f.token[c.alpha ? 1 : 0] + "Encode";
}

// Whether some family's routines code from the layout: the layouts the
// universal encoder takes.
bool CodedFrom(const vorel::PixelFormatInfo& f) {
  // The answer comes from the encoders actually listed, not from kEncodes, because it decides
  // which layouts kEncodes must cover. One encoder is enough, whatever its coding.
  const std::vector<vorel::test::Routine>& encoders = vorel::test::RoutinesOf(Direction::kEncode);
  return std::any_of(encoders.begin(), encoders.end(),
                     [&](const vorel::test::Routine& r) { return r->format == f.code; });
}

// The routine of that name in any listed table: whether it is built yet.
const RoutineEntry* Built(const std::string& name) {
  // Searches by name and not through FindRoutine, so that the expectation does not depend on the
  // key lookup under test. The result points into the family's own table and is null when no
  // routine has that name.
  for (size_t t = 0; t < vorel::kFamilyCount; ++t) {
    for (const RoutineEntry& e : *vorel::kFamilies[t]->routines) {
      if (name == e.name) return &e;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Memory and frames.

constexpr size_t kPayloadWords = 2048;

// A frame at word 0: the header, then zero bits (each residual the shortest
// code of 0, so every coding decodes a flat image) or random bits.
std::vector<uint32_t> MakeFrame(CodingFormat coding, uint32_t seed) {
  // Five words of header, 20 bytes, come before the payload. The payload is far longer than the
  // small images here need, so that a decoder fed random bits has plenty to read.
  std::vector<uint32_t> words(5 + kPayloadWords, 0u);
  // Seed 0 is reserved for the zero payload and is never given to the generator. Other seeds give
  // a repeatable payload, so two frames made with the same seed differ only in their header.
  if (seed != 0) {
    std::mt19937 rng(seed);
    for (size_t i = 5; i < words.size(); ++i) words[i] = static_cast<uint32_t>(rng());
  }
  PutHeader(reinterpret_cast<unsigned char*>(words.data()), coding);
  return words;
}

// ---------------------------------------------------------------------------
// Running a decode.

constexpr uint8_t kImageFill = 0x5A;
// Differs from the image fill, so that a row buffer fill byte copied into the image does not look
// like an untouched image byte.
constexpr uint8_t kRowBufferFill = 0x33;
// Differs from both other fills. A routine that copied fill bytes past the end of its area would
// still change the guard.
constexpr uint8_t kGuardFill = 0xC6;
// One size for the scenes run through RunDecode. The widest of them is 64 pixels, which leaves 64
// bytes of row buffer per pixel.
constexpr size_t kRowBufferBytes = 4096;

// The geometry and placement of one decode. The same Scene has to be used for the entry point and
// for the direct call, since ExpectSame compares whole buffers and so needs equal sizes, strides
// and alignment.
struct Scene {
  PixelFormat format;
  int32_t width = 8;
  int32_t height = 3;
  // May be negative. The memory needed is the same, so ImageBytes takes the absolute value, and
  // RunDecode still passes the lowest address of the image as base.
  int32_t rowBytes = 256;
  // Moves the image start off its boundary by this many bytes. The value 4 breaks an 8-byte
  // alignment check while keeping 4-byte alignment.
  size_t basePhase = 0;
  size_t rowBufferPhase = 0;
};

// What one decode left behind. The image and row buffer are copies, as the guarded buffers they
// came from are gone once RunDecode returns.
struct Outcome {
  CodecStatus status;
  // The cursor after the call. RunDecode loads it with the starting cursor and passes its address,
  // so a call that refuses early leaves the starting values here.
  int32_t wordPos;
  uint32_t bitPos;
  std::vector<uint8_t> image;
  std::vector<uint8_t> rowBuffer;
};

// Covers the padding after each row as well, so the comparisons also notice a store between the
// end of a row and the next one. For a stride of -4096 and 2 rows this is 8192 bytes.
size_t ImageBytes(const Scene& s) { return static_cast<size_t>(std::abs(s.rowBytes)) * static_cast<size_t>(s.height); }

// `call(base, wordPos, bitPos, rowBuffer)` on fresh memory from cursor (word, bit);
// nothing may be stored outside the image or the row buffer.
template <class Call>
Outcome RunDecode(const Scene& s, int32_t word, uint32_t bit, Call&& call) {
  // Both buffers are new and filled with known bytes for every run. A byte the decoder does not
  // touch is therefore the same in two runs, which is what makes comparing whole buffers
  // meaningful.
  PlacedBuffer image(ImageBytes(s), s.basePhase, kImageFill, kGuardFill);
  PlacedBuffer rowBuffer(kRowBufferBytes, s.rowBufferPhase, kRowBufferFill, kGuardFill);
  Outcome o{0, word, bit, {}, {}};
  o.status = call(image.data(), &o.wordPos, &o.bitPos, rowBuffer.data());
  // Checked here, so that every test going through RunDecode also checks its bounds, whatever
  // status the call returned.
  EXPECT_TRUE(image.GuardsIntact()) << "stored outside the image, format " << std::hex << s.format;
  EXPECT_TRUE(rowBuffer.GuardsIntact()) << "stored outside the row buffer, format " << std::hex << s.format;
  o.image = image.bytes();
  o.rowBuffer = rowBuffer.bytes();
  return o;
}

// Calls a registry routine directly, past the entry point's header, flag and realignment steps.
// The caller must therefore supply the cursor as it stands after the header and a buffer already
// on a 4-byte boundary.
CodecStatus CallRoutine(const RoutineEntry& e, const Scene& s, void* base, int32_t* wordPos, uint32_t* bitPos,
                        const void* coded, void* rowBuffer, int32_t matrix) {
  // The const_cast is needed because one RoutineCall type serves both directions, and for an
  // encoder the coded buffer is the output.
  const RoutineCall call{s.width, s.height, s.rowBytes, base, matrix, wordPos, bitPos, const_cast<void*>(coded),
                         rowBuffer, 1};
  return e.call(call);
}

// The strictest form of agreement: status, cursor and every byte of both buffers, padding
// included. It suits two runs over the same Scene; runs with different strides have to be compared
// row by row.
void ExpectSame(const Outcome& got, const Outcome& want, const std::string& label) {
  EXPECT_EQ(got.status, want.status) << label;
  EXPECT_EQ(got.wordPos, want.wordPos) << label;
  EXPECT_EQ(got.bitPos, want.bitPos) << label;
  // Compared inside EXPECT_TRUE, so a mismatch prints the label and not thousands of bytes.
  EXPECT_TRUE(got.image == want.image) << label << ": image differs";
  EXPECT_TRUE(got.rowBuffer == want.rowBuffer) << label << ": row buffer differs";
}

// Refused by the entry: 7, the cursor where the entry left it, no byte written.
void ExpectRefused(const Outcome& got, const Scene& s, int32_t word, uint32_t bit, const std::string& label) {
  // The caller passes the cursor it expects, since that depends on how far the entry point got: at
  // the start for a bad header, five words on for a pair without a routine.
  EXPECT_EQ(got.status, kVorelUnsupported) << label;
  EXPECT_EQ(got.wordPos, word) << label;
  EXPECT_EQ(got.bitPos, bit) << label;
  // The expected image is built from the fill byte, so a single stored byte fails the check unless
  // it happens to equal the fill.
  EXPECT_TRUE(got.image == std::vector<uint8_t>(ImageBytes(s), kImageFill)) << label << ": image written";
  EXPECT_TRUE(got.rowBuffer == std::vector<uint8_t>(kRowBufferBytes, kRowBufferFill))
      << label << ": row buffer written";
}

// The format goes out as eight hex digits, because codes such as 16 or 0xFFFFFFFF have no readable
// characters: 24 appears as 00000018. Eight digits and the terminator fit easily in the 16 bytes.
std::string Label(const CodingRow& c, PixelFormat f, uint32_t flags, int32_t rowBytes) {
  char fmt[16];
  std::snprintf(fmt, sizeof fmt, "%08x", static_cast<unsigned>(f));
  return std::string(c.name) + " into " + fmt + " flags " + std::to_string(flags) + " stride " +
         std::to_string(rowBytes);
}

// The outcome expected of the dispatch rules alone. Whether the routine named is built yet is a
// separate question, answered through Built by the functions that use the route.
enum class Route { kScalar, kVector, kRefused };

// The test's own statement of the dispatch rule. An unserved pair is refused whatever the flags; a
// pair without a vector form is scalar whatever the flags and stride; only the remaining pairs
// look at both.
Route ExpectedRoute(const CodingRow& c, PixelFormat f, uint32_t flags, int32_t rowBytes) {
  if (!PairServed(c, f)) return Route::kRefused;
  // All three conditions are needed to leave the scalar route. "RGB8bfi" into 32 with flags 1 is
  // refused at stride 4096, yet decoded by the scalar routine at 4100, because 4100 % 16 is 4. The
  // absolute value makes -4096 count like 4096.
  if (Listed(kVectorForms, c, f) && (flags & 1u) != 0 && std::abs(rowBytes) % 16 == 0) {
    // With the vector form asked for, bit 1 decides between running it and refusing; there is no
    // quiet fallback to scalar here. Higher bits play no part: flags 5 refuse as 1 does, and 7
    // goes the vector way as 3 does.
    return (flags & 2u) != 0 ? Route::kVector : Route::kRefused;
  }
  return Route::kScalar;
}

// VorelAnyDecode of a frame of `c` from cursor (0, 0) behaves as the routine
// the route names, called from (5, 0); a route to a routine that is not built
// (a vector route falls back on the scalar twin then) is refused with 7.
// Returns whether a built routine was compared.
bool ExpectRoute(const CodingRow& c, PixelFormat format, uint32_t flags, int32_t rowBytes, Route route,
                 const std::vector<uint32_t>& frame, int32_t height = 2) {
  Scene s{format};
  s.rowBytes = rowBytes;
  s.height = height;
  const std::string label = Label(c, format, flags, rowBytes);
  // The frame starts at word 0 of an aligned buffer with a good header, so the entry point has to
  // step over five words and leave bitPos as it is.
  const Outcome any = RunDecode(s, 0, 0, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
    return VorelAnyDecode(format, s.width, s.height, s.rowBytes, base, 1, wp, bp, frame.data(), flags, rb);
  });
  const RoutineEntry* routine = nullptr;
  if (route != Route::kRefused) {
    const FormatRow& f = FormatNamed(format);
    routine = Built(DecodeName(c, f, false));
    // The scalar routine was chosen first and is replaced only when the vector one exists, which
    // gives the fallback on the scalar twin.
    if (route == Route::kVector && Built(DecodeName(c, f, true)) != nullptr) routine = Built(DecodeName(c, f, true));
  }
  if (routine == nullptr) {
    // The header was valid, so even a refusal leaves the cursor at word 5.
    ExpectRefused(any, s, 5, 0, label);
    return false;
  }
  // The same frame and Scene, entered just after the header. A random payload may well make the
  // routine report an error; that is fine, as the entry point must report the same one.
  const Outcome direct = RunDecode(s, 5, 0, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
    return CallRoutine(*routine, s, base, wp, bp, frame.data(), rb, 1);
  });
  ExpectSame(any, direct, label + " (" + routine->name + ")");
  return true;
}

// ---------------------------------------------------------------------------
// The registry.

TEST(RoutineRegistry, ListsTheFamilyTablesAndFindsTheirRoutinesByKey) {
  ASSERT_GE(vorel::kFamilyCount, 1u);
  // One lookup: the three key parts varied here and the routine name they must lead to. The fourth
  // key part, the vector flag, is false for the whole table.
  struct Case {
    Direction direction;
    PixelFormat format;
    CodingFormat coding;
    const char* name;
  };
  // The names are written out by hand, so this table also fixes the naming rule that DecodeName
  // and EncodeName build on: "VUY_" for a coding without alpha, "B555" for 16, "BGR" for "24BG".
  const Case cases[] = {
      {Direction::kDecode, Fcc("2vuy"), Coding("BYRy"), "VorelYCbCr8bv422iTo2vuyDecode"},
      {Direction::kDecode, Fcc("UYVY"), Coding("C82p"), "VorelYCbCrA8bv4224pToUYVYDecode"},
      {Direction::kEncode, Fcc("yuvs"), Coding("BYRY"), "VorelYCbCr8bv422pFromyuvsEncode"},
      {Direction::kDecode, Fcc("24BG"), Coding(" YBR"), "VorelYCbCr8bv444pToBGRDecode"},
      {Direction::kEncode, Fcc("VUYA"), Coding("AyBR"), "VorelYCbCrA8bv4444iFromVUYAEncode"},
      {Direction::kEncode, Fcc("r4fl"), Coding("AYbR"), "VorelYCbCrA8bu4444pFromAr4flEncode"},
      {Direction::kDecode, Fcc("VUYA"), Coding(" rGB"), "VorelRGB8bfiToVUY_Decode"},
      {Direction::kDecode, 16, Coding(" RGB"), "VorelRGB8bfpToB555Decode"},
      {Direction::kEncode, Fcc("b48r"), Coding(" RGB"), "VorelRGB8bfpFromb48rEncode"},
      {Direction::kEncode, 32, Coding("ArGB"), "VorelRGBA8bfiFromARGBEncode"},
  };
  for (const Case& c : cases) {
    const RoutineEntry* e = vorel::FindRoutine(c.direction, c.format, c.coding, false);
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_STREQ(e->name, c.name);
  }
  // The key includes direction and vector flag.
  EXPECT_EQ(vorel::FindRoutine(Direction::kEncode, Fcc("2vuy"), Coding("BYRy"), true), nullptr);
  // "C82i" is a coding with alpha and "2vuy" has none, so no encoder leads from one to the other,
  // although the decoder in the opposite direction is a served pair.
  EXPECT_EQ(vorel::FindRoutine(Direction::kEncode, Fcc("2vuy"), Coding("C82i"), false), nullptr);
  EXPECT_EQ(vorel::FindRoutine(Direction::kDecode, Fcc("yuvu"), Coding("BYRY"), false), nullptr);
}

// What the dispatch assumes of every listed routine of a served pair: its
// name, argument list and vector flag are those of its pair, and its key is
// its own.
TEST(RoutineRegistry, EveryRoutineOfAPairHasItsPairsNameArgumentListAndKey) {
  // The two table checks come first because the loop below skips routines whose coding or format
  // has no row. With a row missing, such routines would go unchecked without any failure.
  vorel::test::ExpectRowForEveryCoding(
      "kCodings", kCodings, [](const CodingRow& row, const vorel::CodingInfo& c) { return row.code == c.code; });
  vorel::test::ExpectRowForEveryLayout(
      "kFormats", kFormats, [](const FormatRow& row, const vorel::PixelFormatInfo& f) { return row.code == f.code; });
  // Counts the routines really compared. The lower bound at the end keeps the test from passing
  // when the family lists are empty or every entry was skipped.
  size_t checked = 0;
  for (size_t t = 0; t < vorel::kFamilyCount; ++t) {
    for (const RoutineEntry& e : *vorel::kFamilies[t]->routines) {
      const CodingRow* c = CodingOf(e.coding);
      const FormatRow* f = FormatOf(e.format);
      if (c == nullptr || f == nullptr) continue;  // a family's own routines, outside the pairs
      ++checked;
      if (e.direction == Direction::kDecode) {
        EXPECT_TRUE(PairServed(*c, f->code)) << e.name << " decodes a pair the tables do not serve";
        // DecodeName returns a std::string, so this compares text even though the entry holds a
        // character pointer.
        EXPECT_EQ(e.name, DecodeName(*c, *f, e.vector));
        EXPECT_EQ(e.signature, DecodeSignature(*c, *f)) << e.name;
        if (e.vector) {
          EXPECT_TRUE(Listed(kVectorForms, *c, f->code)) << e.name << " is a vector form of a pair without one";
        }
      } else {
        EXPECT_EQ(e.name, EncodeName(*c, *f));
        // An encoder's argument list has two forms only: kEncM when the coding and the format
        // differ in model, kEnc when they agree.
        EXPECT_EQ(e.signature, c->model == f->model ? Signature::kEnc : Signature::kEncM) << e.name;
      }
      // Looks the routine up by its own key. If two entries shared a key the lookup could return
      // only one of them, and the other entry would meet a foreign name in the comparison below.
      const RoutineEntry* found = vorel::FindRoutine(e.direction, e.format, e.coding, e.vector);
      ASSERT_NE(found, nullptr) << e.name;
      EXPECT_STREQ(found->name, e.name) << "two routines share a key";
    }
  }
  EXPECT_GE(checked, 18u);
}

// The vector forms of every family built are those of the table above.
TEST(RoutineRegistry, VectorFormsAreThoseOfTheTables) {
  size_t vectorPairs = 0;
  for (const CodingRow& c : kCodings) {
    // A coding whose family is not registered cannot report vector forms yet, so its rows in
    // kVectorForms are left out until it lands.
    if (vorel::FamilyOf(c.code) == nullptr) continue;
    for (const FormatRow& f : kFormats) {
      const bool listed = Listed(kVectorForms, c, f.code);
      vectorPairs += listed ? 1 : 0;
      // An equality, so it fails in both directions: a vector form missing from the library and
      // one missing from the table.
      EXPECT_EQ(vorel::HasVectorDecode(f.code, c.code), listed) << Label(c, f.code, 0, 0);
    }
    for (PixelFormat f : kStrangers) EXPECT_FALSE(vorel::HasVectorDecode(f, c.code));
  }
  EXPECT_GE(vectorPairs, 12u);
  EXPECT_FALSE(vorel::HasVectorDecode(0, 0));
}

// A vector routine that needs a 16-byte aligned base address or row buffer
// says so in its table row; the entry points then keep to its scalar twin.
TEST(RoutineRegistry, SixteenByteNeedsOfVectorRoutines) {
  size_t vectorRoutines = 0;
  for (size_t t = 0; t < vorel::kFamilyCount; ++t) {
    for (const RoutineEntry& e : *vorel::kFamilies[t]->routines) {
      const CodingRow* c = CodingOf(e.coding);
      // Scalar routines are passed over here, as are vector routines of codings outside kCodings,
      // for which the two tables have nothing to say.
      if (!e.vector || c == nullptr) continue;
      ++vectorRoutines;
      // kNeedsBase16 is empty, so this expects needsAlignedBase to be false for each routine that
      // gets here. A routine that starts to need an aligned base has to be added to that table.
      EXPECT_EQ(e.needsAlignedBase, Listed(kNeedsBase16.data(), kNeedsBase16.size(), *c, e.format)) << e.name;
      EXPECT_EQ(e.needsAlignedRowBuffer, Listed(kNeedsRowBuffer16, *c, e.format)) << e.name;
    }
  }
  EXPECT_GE(vectorRoutines, 12u);
}

// ---------------------------------------------------------------------------
// VorelAnyDecode: dispatch.

TEST(AnyDecode, EveryPairReachesItsRoutineWithItsArgumentListOrIsRefused) {
  // Advances once per coding, so each coding gets a random payload of its own and the same one on
  // every run.
  uint32_t seed = 1;
  size_t reached = 0;
  for (const CodingRow& c : kCodings) {
    // The zero payload shows the flat image; the random one drives the routine through irregular
    // data. Agreement with the direct call is required for both, whether or not the random bits
    // form a sensible image.
    for (const uint32_t payloadSeed : {0u, seed++}) {
      const std::vector<uint32_t> frame = MakeFrame(c.code, payloadSeed);
      for (const FormatRow& f : kFormats) {
        // Flags of 0 keep every served pair on the scalar route although 256 is a multiple of 16.
        // The stride leaves 32 bytes for each of the 8 pixels.
        reached += ExpectRoute(c, f.code, 0, 256, ExpectedRoute(c, f.code, 0, 256), frame, 3) ? 1 : 0;
      }
      for (PixelFormat f : kStrangers) ExpectRoute(c, f, 0, 256, Route::kRefused, frame, 3);
    }
  }
  EXPECT_GE(reached, 2u * 12u);  // at least the native 8-bit 4:2:2 decoders
}

// Runs every pair under 14 combinations of flags and stride, including unserved pairs, for which
// none of the combinations may make a difference.
TEST(AnyDecode, VectorChoiceByFlagsAndStrideForEveryPair) {
  struct Row {
    uint32_t flags;
    int32_t rowBytes;
  };
  // For a pair with a vector form, four rows choose it (flags 3 or 7 with 4096, -4096 or 4112),
  // three are refused (flags 1 or 5 with 4096, flags 1 with -4112) and the other seven stay
  // scalar. 4104 matters because it is a multiple of 8 but not of 16.
  const Row rows[] = {{0, 4096},  {1, 4096},  {2, 4096},  {3, 4096},  {3, -4096}, {7, 4096},  {5, 4096},
                      {4, 4096},  {1, 4100},  {3, 4100},  {3, 4104},  {3, 4112},  {1, -4112}, {6, -4096}};
  size_t reached = 0;
  for (const CodingRow& c : kCodings) {
    const std::vector<uint32_t> frame = MakeFrame(c.code, 0);
    for (const FormatRow& f : kFormats) {
      for (const Row& r : rows) {
        const Route route = ExpectedRoute(c, f.code, r.flags, r.rowBytes);
        reached += ExpectRoute(c, f.code, r.flags, r.rowBytes, route, frame) ? 1 : 0;
      }
    }
  }
  EXPECT_GE(reached, 12u * 12u);
}

// The routes are written out by hand and compared with ExpectedRoute as well as with the library.
// The other tests lean on ExpectedRoute, so an error shared by it and the dispatch would show up
// only here.
TEST(AnyDecode, RoutesOfTheWorkedCases) {
  struct Case {
    const char* coding;
    PixelFormat format;
    uint32_t flags;
    int32_t rowBytes;
    Route route;
  };
  // Neighbouring rows differ in one input where possible. For "YCbCr8bu444p" into "2vuy", stride
  // 1920 is 120 x 16 and takes the vector route, 1928 leaves 8 over and stays scalar, and 1920
  // with flags 1 is refused.
  const Case cases[] = {
      {"RGB8bfi", 32, 3, 4096, Route::kVector},
      {"RGB8bfi", 32, 3, -4096, Route::kVector},
      {"RGB8bfi", 32, 1, 4096, Route::kRefused},
      {"RGB8bfi", 32, 1, 4100, Route::kScalar},
      {"RGB8bfi", 32, 3, 4100, Route::kScalar},
      {"RGB8bfi", 32, 0, 4096, Route::kScalar},
      {"RGB8bfp", 24, 1, 4096, Route::kScalar},
      {"RGB8bfp", Fcc("b64a"), 3, 4096, Route::kScalar},
      {"RGBA10bfp", Fcc("b64a"), 3, 4096, Route::kVector},
      {"RGBA10bfp", Fcc("b64a"), 3, 4104, Route::kScalar},
      {"RGB10bfi", Fcc("F10k"), 1, 2048, Route::kRefused},
      {"RGB10bfi", Fcc("S10k"), 1, 2048, Route::kScalar},
      {"RGB8bfp", Fcc("yuvu"), 0, 256, Route::kRefused},
      {"YCbCr8bu444i", Fcc("r408"), 3, 4096, Route::kVector},
      {"YCbCr8bu444i", Fcc("r408"), 0, 4096, Route::kScalar},
      {"YCbCrA8bv4444i", Fcc("r408"), 3, 4096, Route::kScalar},
      {"YCbCr8bu444p", Fcc("2vuy"), 3, 1920, Route::kVector},
      {"YCbCr8bu444p", Fcc("2vuy"), 3, 1928, Route::kScalar},
      {"YCbCr8bu444p", Fcc("2vuy"), 1, 1920, Route::kRefused},
      {"YCbCr8bu444p", Fcc("v408"), 3, 1920, Route::kScalar},
      {"YCbCr8bv444p", Fcc("r408"), 3, 1920, Route::kScalar},
      {"YCbCrA8bv4444p", Fcc("v408"), 7, -1920, Route::kVector},
      {"YCbCr8bv444i", 24, 3, 4096, Route::kScalar},
      {"YCbCr10bv444p", Fcc("v210"), 3, 4096, Route::kVector},
      {"YCbCr10bv444p", Fcc("v210"), 1, 4096, Route::kRefused},
      {"YCbCr10bv444p", Fcc("v210"), 3, 4100, Route::kScalar},
      {"YCbCrA10bv4444p", Fcc("v408"), 3, 4096, Route::kVector},
      {"YCbCr8bv444p", 16, 0, 256, Route::kRefused},
      {"YCbCr8bw422p", Fcc("yuvu"), 3, 4096, Route::kScalar},
      {"YCbCr8bw422i", Fcc("yuvu"), 3, 4096, Route::kScalar},
      {"YCbCr8bw422p", Fcc("2vuy"), 0, 256, Route::kRefused},
      {"YCbCr8bv422p", Fcc("yuvu"), 0, 256, Route::kRefused},
      {"YCbCr8bv422p", 16, 0, 256, Route::kRefused},
      {"YCbCr10bv422p", Fcc("v210"), 3, 4096, Route::kVector},
      {"YCbCr10bv422p", Fcc("v210"), 3, 4104, Route::kScalar},
      {"YCbCrA10bv4224i", Fcc("UYVY"), 1, 4096, Route::kRefused},
      {"YCbCrA10bv4224i", Fcc("v410"), 1, 4096, Route::kScalar},
      {"YCbCr8bv422i", Fcc("2vuy"), 3, 4096, Route::kVector},
      {"YCbCr8bv422p", Fcc("UYVY"), 1, 4096, Route::kRefused},
      {"YCbCr8bv422p", Fcc("UYVY"), 7, -4096, Route::kVector},
      {"YCbCrA8bv4224p", Fcc("yuvs"), 2, 4096, Route::kScalar},
  };
  for (const Case& k : cases) {
    const CodingRow& c = CodingNamed(k.coding);
    EXPECT_EQ(ExpectedRoute(c, k.format, k.flags, k.rowBytes), k.route) << Label(c, k.format, k.flags, k.rowBytes);
    // Passes the hand-written route and not the computed one, so the library is still held to the
    // table if ExpectedRoute is wrong.
    ExpectRoute(c, k.format, k.flags, k.rowBytes, k.route, MakeFrame(c.code, 0));
  }
}

TEST(AnyDecode, ArgumentListsOfTheWorkedCases) {
  struct Case {
    const char* coding;
    PixelFormat format;
    // A list number from 1 to 8, turned into a Signature through kListSignature.
    int list;
  };
  // Pins the kLists table by example. "YCbCr8bv422p" into 32 is progressive, of different models,
  // and goes from no alpha to alpha: column 1 of kLists[1][0][1], which is 8, kDecPMF.
  const Case cases[] = {
      {"RGB8bfi", Fcc("VUYA"), 7},     {"RGBA8bfi", Fcc("VUYA"), 3},       {"RGB8bfp", 16, 2},
      {"RGBA10bfp", Fcc("b64a"), 2},   {"YCbCr8bv444p", Fcc("24BG"), 4},   {"YCbCr8bu444i", Fcc("r408"), 5},
      {"YCbCrA10bv4444i", Fcc("V416"), 1}, {"YCbCrA8bv4224i", Fcc("v408"), 1}, {"YCbCr8bv422i", Fcc("v408"), 5},
      {"YCbCr8bv422p", 32, 8},         {"YCbCr10bv422p", Fcc("v210"), 2},  {"YCbCr8bw422p", Fcc("yuvu"), 2},
      {"YCbCr8bw422i", Fcc("yuvu"), 1},
  };
  for (const Case& k : cases) {
    const CodingRow& c = CodingNamed(k.coding);
    const FormatRow& f = FormatNamed(k.format);
    EXPECT_EQ(DecodeSignature(c, f), kListSignature[k.list]) << Label(c, k.format, 0, 0);
    // The computed signature is checked for each case, the registered one only where the routine
    // exists, so the table can name pairs ahead of their families.
    if (const RoutineEntry* e = Built(DecodeName(c, f, false))) {
      EXPECT_EQ(e->signature, kListSignature[k.list]) << e->name;
    }
  }
}

// A vector choice runs the vector routine, or where it is not built the
// scalar twin behind the vector routine's check: the "b64a" and "v216"
// vector routines take an 8-byte mask, so a baseAddr 4 bytes off gives 16
// after the decode.
TEST(AnyDecode, VectorChoiceKeepsTheVectorMaskOfB64aAndV216) {
  size_t pairs = 0;
  for (const CodingRow& c : kCodings) {
    for (PixelFormat format : {Fcc("b64a"), Fcc("v216")}) {
      if (!Listed(kVectorForms, c, format)) continue;
      ++pairs;
      const FormatRow& f = FormatNamed(format);
      const RoutineEntry* scalar = Built(DecodeName(c, f, false));
      // Neither comparison is possible without the scalar routine. The pair has already been
      // counted, so the total at the end does not depend on what is built.
      if (scalar == nullptr) continue;
      const std::vector<uint32_t> frame = MakeFrame(c.code, 0);
      Scene s{format};
      // With flags 3 below, this stride satisfies the 16-byte rule, so the vector route is chosen
      // and only the base address is at fault.
      s.rowBytes = 4096;
      s.height = 2;
      // Four bytes past the boundary satisfies a 4-byte mask and fails an 8-byte one, which tells
      // the vector routine's check from a weaker one.
      s.basePhase = 4;
      const Outcome any = RunDecode(s, 0, 0, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
        return VorelAnyDecode(format, s.width, s.height, s.rowBytes, base, 1, wp, bp, frame.data(), 3, rb);
      });
      const RoutineEntry* vector = Built(DecodeName(c, f, true));
      Outcome want = RunDecode(s, 5, 0, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
        return CallRoutine(vector != nullptr ? *vector : *scalar, s, base, wp, bp, frame.data(), rb, 1);
      });
      // The scalar routine may accept this address and return kVorelOk. The entry point must still
      // answer as the vector routine would, so only the expected status is replaced; the image,
      // row buffer and cursor of the scalar decode stay as the expectation.
      if (vector == nullptr && want.status == kVorelOk) want.status = kVorelMisalignedBaseAddr;
      EXPECT_EQ(want.status, kVorelMisalignedBaseAddr) << Label(c, format, 3, 4096);
      ExpectSame(any, want, Label(c, format, 3, 4096));
    }
  }
  // The count comes from kVectorForms alone: four codings go into "b64a", and "v216" is listed for
  // the four 10-bit 4:4:4 codings and the four 10-bit 4:2:2 ones, 4 + 8 = 12.
  EXPECT_EQ(pairs, 12u);
}

// ---------------------------------------------------------------------------
// VorelAnyDecode: header, normalisation, realignment, cursor on refusal.

struct Realign {
  size_t phase;    // codedBuffer past a 4-byte boundary
  uint32_t bitIn;
  // May be 32, one past the last bit of a word: the cursor then stands at the end of the word and
  // is not carried into the next one.
  uint32_t bitOut;
  int shift;       // buffer handed on, relative to codedBuffer
};
// The bit position counted from the lower boundary is 8 x phase + bitIn. Up to 32 the buffer moves
// back: phase 1, bit 24 gives 32 with shift -1. Above 32 it moves forward and 32 is taken off:
// phase 3, bit 20 gives 44, so bit 12 with shift 1. Either way 8 x shift + bitOut equals bitIn, so
// the same bit is meant.
const Realign kRealigns[] = {{0, 0, 0, 0},  {0, 31, 31, 0}, {1, 0, 8, -1},  {1, 24, 32, -1}, {1, 25, 1, 3},
                             {2, 16, 32, -2}, {2, 17, 1, 2}, {3, 8, 32, -3}, {3, 20, 12, 1},  {3, 9, 1, 1}};

TEST(AnyDecode, RefusalsAndTheCursorTheyLeave) {
  struct Case {
    const char* what;
    PixelFormat format;
    CodingFormat coding;
    // An index into the 20-byte header. The values used, 0, 5, 8 and 15, lie ahead of the coding
    // in bytes 16 to 19, so the coding itself stays readable.
    int badByte;  // header byte changed, or -1
    uint32_t flags;
    int32_t rowBytes;
    bool advanced;  // wordPos moved past the header
  };
  // The two groups separate the order of checks. While the magic is bad nothing later matters and
  // wordPos stays; once it is good the header is stepped over first, and the coding, the pair and
  // the flags are judged after that.
  const Case cases[] = {
      {"bad magic, known coding", Fcc("2vuy"), Coding("BYRy"), 0, 0, 256, false},
      {"bad magic, unknown coding", Fcc("2vuy"), Coding("p28C"), 5, 0, 256, false},
      {"bad magic, zero coding", Fcc("2vuy"), 0, 8, 0, 256, false},
      {"bad magic, unknown format", Fcc("R10k"), Coding("BYRy"), 15, 0, 256, false},
      {"reversed alpha coding", Fcc("2vuy"), Coding("p28C"), -1, 0, 256, true},
      {"zero coding", Fcc("2vuy"), 0, -1, 0, 256, true},
      {"no pixel format normalised", Fcc("2Vuy"), Coding("BYRy"), -1, 0, 256, true},
      {"R'G'B' layout from 4:2:2", 16, Coding("BYRY"), -1, 0, 256, true},
      {"yuvu from R'G'B'", Fcc("yuvu"), Coding(" RGB"), -1, 0, 256, true},
      {"vector without SSE", Fcc("2vuy"), Coding("BYRy"), -1, 1, 4096, true},
      {"vector without SSE, negative stride", Fcc("UYVY"), Coding("C82p"), -1, 5, -2048, true},
  };
  for (const Case& k : cases) {
    for (const Realign& r : kRealigns) {
      const std::string label = std::string(k.what) + " phase " + std::to_string(r.phase) + " bit " +
                                std::to_string(r.bitIn);
      // Room for two words ahead of the header, the five header words and the payload. The buffer
      // lies r.phase bytes past a boundary, so the header lies off it too.
      PlacedBuffer coded(4 * (7 + kPayloadWords), r.phase, 0);
      // Byte 8 is word 2, where the cursor starts. An entry point that looked at word 0 instead of
      // the cursor would find no header.
      PutHeader(coded.data() + 8, k.coding);
      if (k.badByte >= 0) coded.data()[8 + k.badByte] ^= 0x01;
      // Kept to show that a refused decode leaves the coded bytes alone, the bytes ahead of the
      // header among them.
      const std::vector<uint8_t> before = coded.bytes();
      Scene s{k.format};
      s.rowBytes = k.rowBytes;
      const Outcome o = RunDecode(s, 2, r.bitIn, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
        return VorelAnyDecode(k.format, s.width, s.height, s.rowBytes, base, 1, wp, bp, coded.data(), k.flags, rb);
      });
      // bitPos is expected in its realigned form even when the header was bad, so realignment
      // comes before the header check. wordPos is 2 or, past the header, 7; moving the buffer does
      // not change it.
      ExpectRefused(o, s, k.advanced ? 7 : 2, r.bitOut, label);
      EXPECT_TRUE(coded.bytes() == before) << label;
    }
  }
}

// The routine's own check answers after the entry's steps: a null baseAddr
// gives 11 with the cursor past the header and bitPos realigned.
TEST(AnyDecode, RoutineCheckStatusComesBackWithTheCursorTheEntryLeft) {
  size_t reached = 0;
  for (const CodingRow& c : kCodings) {
    // Two bytes past a boundary, so a bit position of 0 has to come back as 16.
    PlacedBuffer coded(4 * (5 + kPayloadWords), 2, 0);
    PutHeader(coded.data(), c.code);
    for (const FormatRow& f : kFormats) {
      // 0 and 3 with stride 4096 cover the scalar route and, where a vector form exists, the
      // vector one. Neither is refused for lack of SSE, so a refusal here has to do with the pair.
      for (const uint32_t flags : {0u, 3u}) {
        int32_t word = 0;
        uint32_t bit = 0;
        std::vector<uint8_t> rowBuffer(kRowBufferBytes, kRowBufferFill);
        const CodecStatus s =
            VorelAnyDecode(f.code, 8, 2, 4096, nullptr, 0, &word, &bit, coded.data(), flags, rowBuffer.data());
        const bool refused = ExpectedRoute(c, f.code, flags, 4096) == Route::kRefused ||
                             Built(DecodeName(c, f, false)) == nullptr;
        reached += refused ? 0 : 1;
        // A refusal answers before the routine sees the null base, so an unserved pair gives 7 and
        // not 11.
        EXPECT_EQ(s, refused ? kVorelUnsupported : kVorelNullBaseAddr) << Label(c, f.code, flags, 4096);
        // The cursor is the same in both outcomes, as the entry point has finished its own steps
        // by the time either answer is given.
        EXPECT_EQ(word, 5);
        EXPECT_EQ(bit, 16u);
      }
    }
  }
  EXPECT_GE(reached, 24u);
}

TEST(AnyDecode, AcceptsDrovAndAdInAnyCombinationAndRefusesEveryOtherByte) {
  const std::vector<uint32_t> frame = MakeFrame(Coding("BYRy"), 0);
  Scene s{Fcc("2vuy")};
  // Runs one frame variant under otherwise equal conditions, so that outcomes can be compared as a
  // whole.
  auto run = [&](const std::vector<uint32_t>& f) {
    return RunDecode(s, 0, 0, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
      return VorelAnyDecode(s.format, s.width, s.height, s.rowBytes, base, 0, wp, bp, f.data(), 0, rb);
    });
  };
  // The header form PutHeader writes by default, used as the reference for the other forms.
  const Outcome written = run(frame);
  EXPECT_EQ(written.status, Built("VorelYCbCr8bv422iTo2vuyDecode") ? kVorelOk : kVorelUnsupported);
  struct Form {
    const char* lead;
    uint8_t byte8;
  };
  // With the default pair "Tuli" and 0xFF these are the four combinations of the two lead texts
  // and the two values of byte 8.
  for (const Form& form : {Form{"Drov", 0xFF}, Form{"Tuli", 0xAD}, Form{"Drov", 0xAD}}) {
    std::vector<uint32_t> f = frame;
    PutHeader(reinterpret_cast<unsigned char*>(f.data()), Coding("BYRy"), form.lead, form.byte8);
    ExpectSame(run(f), written, std::string(form.lead) + " " + std::to_string(form.byte8));
  }
  // Bytes 0 to 15 come before the coding. Each is changed in a single bit, low, high and the one
  // that switches the case of an ASCII letter, so the comparison has to be exact and sensitive to
  // case. None of these changes turns one accepted form into another.
  for (int byte = 0; byte < 16; ++byte) {
    for (const uint8_t flip : {0x01, 0x80, 0x20}) {
      std::vector<uint32_t> f = frame;
      reinterpret_cast<unsigned char*>(f.data())[byte] ^= flip;
      // Refused at (0, 0): with a bad magic the cursor does not move past the header.
      ExpectRefused(run(f), s, 0, 0, "byte " + std::to_string(byte));
    }
  }
}

TEST(AnyDecode, AliasesOfACodingReachTheSameRoutine) {
  struct Case {
    CodingFormat alias;
    CodingFormat canonical;
    PixelFormat format;
  };
  // Each alias is set beside the canonical coding with a format that coding decodes into, so the
  // comparison reaches a routine wherever one is built; otherwise both frames have to be refused
  // alike.
  const Case cases[] = {
      {Coding("RGB "), Coding(" RGB"), 24},
      {Coding("BGr3"), Coding(" rGB"), 32},
      {Coding("XGrA"), Coding("ArGX"), Fcc("b64a")},
      {Coding("YRYB"), Coding("BYRY"), Fcc("2vuy")},
      {Coding("YBYR"), Coding("BYRY"), Fcc("UYVY")},
      {Coding("yRYB"), Coding("BYRy"), Fcc("yuvs")},
      {Coding("YByR"), Coding("BYRy"), Fcc("2vuy")},
      {Coding("RbyA"), Coding("AybR"), Fcc("r408")},
      {CodingBytes(0x82, 0x59, 0x72, 0x59), CodingBytes(0xA2, 0x59, 0x52, 0x59), Fcc("v210")},
      {CodingBytes(0x79, 0x52, 0x59, 0xA2), CodingBytes(0xA2, 0x59, 0x52, 0x79), Fcc("v216")},
      {CodingBytes(0x0A, 0x52, 0x42, 0x59), CodingBytes(0x59, 0x42, 0x52, 0x0A), Fcc("v410")},
      {Coding("rybY"), Coding("Ybyr"), Fcc("yuvu")},
  };
  for (const Case& k : cases) {
    // Looked up here only for the label and to catch a mistyped canonical code; the alias itself
    // has no row in kCodings.
    const CodingRow* row = CodingOf(k.canonical);
    ASSERT_NE(row, nullptr) << "kCodings has no row for coding " << vorel::test::CodingText(k.canonical);
    for (uint32_t seed : {0u, 99u}) {
      // The same seed gives the two frames the same payload, so the coding in the header is the
      // only difference between them.
      const std::vector<uint32_t> alias = MakeFrame(k.alias, seed);
      const std::vector<uint32_t> canonical = MakeFrame(k.canonical, seed);
      Scene s{k.format};
      auto run = [&](const std::vector<uint32_t>& f) {
        return RunDecode(s, 0, 0, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
          return VorelAnyDecode(s.format, s.width, s.height, s.rowBytes, base, 2, wp, bp, f.data(), 0, rb);
        });
      };
      ExpectSame(run(alias), run(canonical), Label(*row, k.format, 0, 256) + " by alias");
    }
  }
}

// ---------------------------------------------------------------------------
// Round trips of the 8-bit 4:2:2 layouts through the universal entry points.

struct Native {
  PixelFormat format;
  int pos[4];  // bytes of Y'0, Cb, Y'1, Cr in a pair
};
// Tests further down refer to rows by index, 0 for "2vuy" and 1 for "yuvs", so the order must
// stay. The positions of "2vuy" mean that its four bytes run Cb, Y'0, Cr, Y'1.
const Native kNatives[] = {
    {Fcc("2vuy"), {1, 0, 3, 2}},
    {Fcc("yuvs"), {0, 1, 2, 3}},
    {Fcc("UYVY"), {0, 3, 2, 1}},
};

// Repeatable for a given seed, as std::mt19937 yields the same sequence on every implementation.
// Padding bytes are random as well, so code that took padding for samples would be likely to show.
std::vector<uint8_t> RandomImage(size_t bytes, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(bytes);
  for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// The size in 32-bit words of a buffer for one encoded frame. The bound is in bytes and its
// division rounds down, losing at most 3 bytes; the two extra words make up for that and leave at
// least one word to spare.
uint32_t CodedWords(bool interlaced, int32_t width, int32_t height) {
  const uint32_t bound = interlaced ? YCbCr8bv422iCodingBufferSize(width, height)
                                    : YCbCr8bv422pCodingBufferSize(width, height);
  return 5 + bound / 4 + 2;
}

// Y'0, Cb, Y'1, Cr of every pair of two native images agree.
void ExpectSameSamples(const Native& a, const uint8_t* imageA, int32_t strideA, const Native& b,
                       const uint8_t* imageB, int32_t strideB, int32_t width, int32_t height,
                       const std::string& label) {
  // Rounded up, so width 7 compares 4 pairs. The second luma byte of the last pair counts too,
  // although it lies outside an image of odd width: the round trip has to keep it. Strides must be
  // positive here, as they are turned into size_t.
  const int32_t pairs = (width + 1) / 2;
  int mismatches = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t k = 0; k < pairs; ++k) {
      const uint8_t* pa = imageA + static_cast<size_t>(y) * static_cast<size_t>(strideA) + 4 * static_cast<size_t>(k);
      const uint8_t* pb = imageB + static_cast<size_t>(y) * static_cast<size_t>(strideB) + 4 * static_cast<size_t>(k);
      // Each sample is fetched through its own layout's positions, so images in different byte
      // orders can be compared. Mismatches are counted and reported once per image.
      for (int i = 0; i < 4; ++i) mismatches += pa[a.pos[i]] != pb[b.pos[i]] ? 1 : 0;
    }
  }
  EXPECT_EQ(mismatches, 0) << label;
}

// A caller decoding frames it did not write sizes its buffers for every
// family (the guide in codec_api.h): 20 + the largest CodingBufferSize(0, ..)
// and the largest ImageBufferSize(keepAlpha, ..) over the families. Every
// decoder of every coding, valid frames and hostile ones, stays within
// buffers of exactly those sizes (guarded, and poisoned under
// AddressSanitizer), the frame placed at the end of the coded buffer.
TEST(AnyDecode, BuffersSizedForEveryFamilyHoldEveryCoding) {
  using namespace vorel::test;
  // Applies one size function to every registered family and keeps the maximum, which is what a
  // caller that does not yet know the coding has to allocate.
  const auto largest = [](auto size) {
    uint32_t most = 0;
    for (size_t i = 0; i < vorel::kFamilyCount; ++i) most = std::max(most, size(*vorel::kFamilies[i]));
    return most;
  };
  std::mt19937 rng(8);
  int decoded = 0;
  for (const Routine& r : RoutinesOf(Direction::kDecode)) {
    // Vector routines are left out because the decode below passes flags of 0, which selects the
    // scalar ones.
    if (r->vector || vorel::FamilyOf(r->coding) == nullptr) continue;
    // Widths with odd values and one-pixel rows, where a size formula that rounds wrongly is most
    // likely to come out short.
    for (const int32_t w : {1, 2, 3, 17, 64}) {
      const int32_t h = 3;
      const uint32_t coded = 20 + largest([&](const vorel::FamilyDescription& d) { return d.codingBufferSize(0, w, h); });
      const uint32_t rowBuffer = largest([&](const vorel::FamilyDescription& d) {
        return d.imageBufferSize(VOREL_CODING_KEEP_ALPHA, w);
      });
      // The maximum has to cover this routine's own bound. Checked before decoding and fatal, so a
      // short size is reported as such and not as a broken guard.
      ASSERT_GE(coded, 20 + r.CodedBound(w, h)) << r->name;
      ASSERT_GE(rowBuffer, static_cast<uint32_t>(r.RowBufferBytes(w))) << r->name;
      for (const bool hostile : {false, true}) {
        const PlacedFrame f = hostile ? HostileFrame(r, w, h, CodedCursor{0, 0}, rng)
                                      : ValidFrame(r, w, h, CodedCursor{0, 0}, rng);
        PlacedBuffer buffer(coded, 0, 0x5A);
        vorel::WriteFrameHeader(buffer.data(), 0, r->coding);
        // Limited to the space after the 20-byte header, because a hostile frame may be longer
        // than the bound allows. The rest of the buffer keeps its fill.
        std::memcpy(buffer.data() + 20, f.bytes.data(), std::min<size_t>(f.bytes.size(), coded - 20));
        // Three bytes off the boundary: the scalar decoders must not count on an aligned row
        // buffer.
        PlacedBuffer rows(rowBuffer, 3, 0xA5);
        // The smallest stride that holds a row, so there is no padding to hide a store past the
        // end of the last row.
        const int32_t stride = static_cast<int32_t>(vorel::StoredRowBytes(r->format, w));
        PlacedBuffer image(static_cast<size_t>(stride) * h, 0, 0);
        int32_t word = 0;
        uint32_t bit = 0;
        const CodecStatus s = VorelAnyDecode(r->format, w, h, stride, image.data(), 1, &word, &bit, buffer.data(), 0,
                                             rows.data());
        // Only a valid frame has to decode. For a hostile one no particular status is expected;
        // staying within the three buffers is the requirement.
        if (!hostile && f.valid) {
          EXPECT_TRUE(Succeeded(s)) << r->name << " width " << w << " status " << s;
          ++decoded;
        }
        EXPECT_TRUE(buffer.GuardsIntact() && rows.GuardsIntact() && image.GuardsIntact()) << r->name << " width " << w;
      }
    }
  }
  EXPECT_GT(decoded, 0);
}

// Encodes a random image once per source, flags and size, then decodes the frame into every known
// format and stranger, by the scalar route, the vector choice and the choice without SSE.
TEST(AnyRoundTrip, NativeLayoutsEncodeAndDecodeIntoEveryServedFormat) {
  struct Size {
    int32_t width;
    int32_t height;
  };
  const Size sizes[] = {{1, 1}, {7, 5}, {33, 4}, {64, 3}};
  for (const Native& src : kNatives) {
    // 0xFFFFFFFC has the low two bits clear and must act as 0, and 7 must act as 3, so the encoder
    // has to ignore the higher bits.
    for (const uint32_t flags : {0u, 1u, 2u, 3u, 0xFFFFFFFCu, 0x7u}) {
      const CodingRow& coding = CodingNamed((flags & 2u) ? "YCbCr8bv422i" : "YCbCr8bv422p");
      ASSERT_NE(Built(EncodeName(coding, FormatNamed(src.format))), nullptr);
      for (const Size& size : sizes) {
        // Whole pairs plus 4 bytes of padding: width 7 gives 4 pairs, 16 bytes, and a stride of
        // 20.
        const int32_t srcStride = ((size.width + 1) / 2) * 4 + 4;
        const std::vector<uint8_t> image =
            RandomImage(static_cast<size_t>(srcStride) * static_cast<size_t>(size.height),
                        flags * 131u + static_cast<uint32_t>(size.width));
        std::vector<uint32_t> coded(CodedWords((flags & 2u) != 0, size.width, size.height), 0u);
        int32_t encWord = 0;
        uint32_t encBit = 0;
        ASSERT_EQ(VorelAnyEncode(src.format, flags, size.width, size.height, srcStride, image.data(), &encWord, &encBit,
                                 coded.data()),
                  kVorelOk);
        const unsigned char* header = reinterpret_cast<const unsigned char*>(coded.data());
        EXPECT_EQ(std::memcmp(header, "Tuli", 4), 0);
        // Bytes 16 to 19 of the header hold the coding. It is read byte by byte, so the check does
        // not depend on the host's byte order.
        EXPECT_EQ(CodingBytes(header[16], header[17], header[18], header[19]), coding.code);

        std::vector<PixelFormat> targets;
        for (const FormatRow& f : kFormats) targets.push_back(f.code);
        targets.insert(targets.end(), std::begin(kStrangers), std::end(kStrangers));
        for (const PixelFormat target : targets) {
          const std::string label = Label(coding, target, flags, 0) + " from " + std::to_string(src.format) + " w" +
                                    std::to_string(size.width);
          // A multiple of 16 with 16 spare bytes at the end of a row: width 7 gives 112 + 16 =
          // 128. Sixteen bytes per pixel is ample for the formats decoded here.
          const int32_t stride16 = (size.width * 16 + 15) / 16 * 16 + 16;
          auto decode = [&](uint32_t decodeFlags, int32_t rowBytes) {
            Scene s{target};
            s.width = size.width;
            s.height = size.height;
            s.rowBytes = rowBytes;
            return RunDecode(s, 0, 0, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
              return VorelAnyDecode(target, s.width, s.height, s.rowBytes, base, 1, wp, bp, coded.data(),
                                    decodeFlags, rb);
            });
          };
          // Four bytes more than a multiple of 16 rules the vector route out by stride as well as
          // by flags.
          const Outcome scalar = decode(0, stride16 + 4);
          // Null for a stranger. The order of the tests on the next line matters: PairServed is
          // false for strangers, so the pointer is not dereferenced.
          const FormatRow* f = FormatOf(target);
          if (!PairServed(coding, target) || Built(DecodeName(coding, *f, false)) == nullptr) {
            Scene s{target};
            s.width = size.width;
            s.height = size.height;
            s.rowBytes = stride16 + 4;
            ExpectRefused(scalar, s, 5, 0, label);
            continue;
          }
          EXPECT_EQ(scalar.status, kVorelOk) << label;
          // The decoder must stop at the very bit where the encoder stopped. A decoder reading a
          // code too long or too short would usually show here even when the image looks right.
          EXPECT_EQ(scalar.wordPos, encWord) << label;
          EXPECT_EQ(scalar.bitPos, encBit) << label;
          for (const Native& dst : kNatives) {
            if (dst.format == target) {
              ExpectSameSamples(src, image.data(), srcStride, dst, scalar.image.data(), stride16 + 4, size.width,
                                size.height, label);
            }
          }
          // The vector choice gives the same rows and cursor, and without SSE 7.
          const Outcome vector = decode(3, stride16);
          EXPECT_EQ(vector.status, kVorelOk) << label;
          EXPECT_EQ(vector.wordPos, encWord) << label;
          EXPECT_EQ(vector.bitPos, encBit) << label;
          // The two images have different strides, so they are compared row by row over the
          // shorter one. That includes the padding, which must be untouched in both.
          for (int32_t y = 0; y < size.height; ++y) {
            EXPECT_EQ(std::memcmp(vector.image.data() + static_cast<size_t>(y) * static_cast<size_t>(stride16),
                                  scalar.image.data() + static_cast<size_t>(y) * static_cast<size_t>(stride16 + 4),
                                  static_cast<size_t>(stride16)),
                      0)
                << label << " row " << y;
          }
          const Outcome noSse = decode(1, stride16);
          // Stride 16 x n with flags 1 asks for the vector form without SSE. Where one exists the
          // call is refused after the header; where none exists the flags have no effect and the
          // result equals the earlier decode in full.
          if (Listed(kVectorForms, coding, target)) {
            EXPECT_EQ(noSse.status, kVorelUnsupported) << label;
            EXPECT_EQ(noSse.wordPos, 5) << label;
          } else {
            ExpectSame(noSse, vector, label + " flags 1");
          }
        }
      }
    }
  }
}

// "yuvu" has codings of its own, decoded into "yuvu" alone.
TEST(AnyRoundTrip, SignedChromaLayoutOnlyIntoItself) {
  const Native yuvu{Fcc("yuvu"), {0, 1, 2, 3}};
  for (const uint32_t flags : {0u, 3u}) {
    const CodingRow& coding = CodingNamed((flags & 2u) ? "YCbCr8bw422i" : "YCbCr8bw422p");
    // Both directions have to be built for the round trip. If either is missing, the encoder is
    // expected to refuse and the widths that follow are passed over.
    const bool built = Built(EncodeName(coding, FormatNamed(yuvu.format))) != nullptr &&
                       Built(DecodeName(coding, FormatNamed(yuvu.format), false)) != nullptr;
    for (const int32_t width : {1, 6, 33}) {
      const int32_t height = 3;
      const int32_t stride = ((width + 1) / 2) * 4 + 8;
      const std::vector<uint8_t> image =
          RandomImage(static_cast<size_t>(stride) * height, static_cast<uint32_t>(width) + flags);
      // One 32-bit word for every byte of the image, plus the header and some slack. That is far
      // more than a byte of image should need, so no size function has to be asked.
      std::vector<uint32_t> coded(5 + static_cast<size_t>(stride) * height + 64, 0u);
      int32_t encWord = 0;
      uint32_t encBit = 0;
      const CodecStatus enc =
          VorelAnyEncode(yuvu.format, flags, width, height, stride, image.data(), &encWord, &encBit, coded.data());
      EXPECT_EQ(enc, built ? kVorelOk : kVorelUnsupported);
      if (!built) continue;
      for (const FormatRow& f : kFormats) {
        const std::string label = Label(coding, f.code, flags, stride) + " w" + std::to_string(width);
        Scene s{f.code};
        s.width = width;
        s.height = height;
        // A multiple of 16, so with flags 3 the decode meets the conditions for a vector route.
        // "yuvu" has no vector form, and the scalar routine has to be used all the same.
        s.rowBytes = 16 * stride;
        const Outcome o = RunDecode(s, 0, 0, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
          return VorelAnyDecode(f.code, width, height, s.rowBytes, base, 0, wp, bp, coded.data(), 3, rb);
        });
        if (f.code != yuvu.format) {
          // The header is valid and known, so the refusal comes after it, at word 5.
          ExpectRefused(o, s, 5, 0, label);
          continue;
        }
        EXPECT_EQ(o.status, kVorelOk) << label;
        EXPECT_EQ(o.wordPos, encWord) << label;
        EXPECT_EQ(o.bitPos, encBit) << label;
        ExpectSameSamples(yuvu, image.data(), stride, yuvu, o.image.data(), s.rowBytes, width, height, label);
      }
    }
  }
}

// A misaligned coded buffer: the encoder writes the frame at the buffer's own
// address (and warns with 20); the decoder reads it through the boundary next
// to it with the cursor moved to the same bit, and hands the routine exactly
// that buffer and cursor.
TEST(AnyRoundTrip, RealignedCodedBufferReadsTheSameBits) {
  // An odd width with a stride of 32: 7 pairs take 28 bytes and 4 bytes of padding remain.
  const int32_t width = 13;
  const int32_t height = 4;
  const int32_t stride = 32;
  const std::vector<uint8_t> image = RandomImage(static_cast<size_t>(stride) * height, 5);
  const RoutineEntry* routine = Built("VorelYCbCr8bv422pToyuvsDecode");
  ASSERT_NE(routine, nullptr);
  for (const Realign& r : kRealigns) {
    const std::string label = "phase " + std::to_string(r.phase) + " bit " + std::to_string(r.bitIn);
    PlacedBuffer coded(4 * (CodedWords(false, width, height) + 2), r.phase, 0);
    int32_t word = 0;
    uint32_t bit = r.bitIn;
    // The warning for a misaligned buffer does not stop the encoder: the frame is complete and is
    // decoded below. An aligned buffer gives kVorelOk.
    EXPECT_EQ(VorelAnyEncode(Fcc("yuvs"), 0, width, height, stride, image.data(), &word, &bit, coded.data()),
              r.phase == 0 ? kVorelOk : kVorelMisalignedCodedBuffer)
        << label;
    EXPECT_EQ(std::memcmp(coded.data(), "Tuli", 4), 0) << label;
    Scene s{Fcc("yuvs")};
    s.width = width;
    s.height = height;
    s.rowBytes = stride;
    const Outcome any = RunDecode(s, 0, r.bitIn, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
      return VorelAnyDecode(s.format, width, height, stride, base, 0, wp, bp, coded.data(), 0, rb);
    });
    EXPECT_EQ(any.status, kVorelOk) << label;
    ExpectSameSamples(kNatives[1], image.data(), stride, kNatives[1], any.image.data(), stride, width, height, label);
    // r.phase + r.shift is a multiple of 4 in each row of kRealigns, so the routine gets an
    // aligned pointer. The match with the entry point's result covers the final cursor too, which
    // is relative to that moved buffer.
    const Outcome direct = RunDecode(s, 5, r.bitOut, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
      return CallRoutine(*routine, s, base, wp, bp, coded.data() + r.shift, rb, 0);
    });
    ExpectSame(any, direct, label);
  }
}

TEST(AnyRoundTrip, CursorStartingInsideTheBuffer) {
  const int32_t width = 10;
  const int32_t height = 3;
  const int32_t stride = 24;
  const std::vector<uint8_t> image = RandomImage(static_cast<size_t>(stride) * height, 11);
  // Filled with 0xA5, so that bytes and single bits the encoder should leave alone can be
  // recognised afterwards.
  std::vector<uint8_t> coded(4 * (3 + CodedWords(true, width, height)), 0xA5);
  int32_t word = 3;
  uint32_t bit = 12;
  ASSERT_EQ(VorelAnyEncode(Fcc("2vuy"), 2, width, height, stride, image.data(), &word, &bit, coded.data()), kVorelOk);
  // Words 0-2 untouched, the header in words 3-7, the 12 bits already in
  // word 8 kept ahead of the coded rows.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(coded[static_cast<size_t>(i)], 0xA5) << i;
  // The length is passed explicitly because the header contains a zero byte, which would end a
  // string comparison. Word 3 starts at byte 12.
  EXPECT_EQ(std::memcmp(coded.data() + 12, "Tuli\x0D\x0A\x00\x0A\xFFKelvaneBYRy", 20), 0);
  // Twelve bits ahead of the coded rows are the whole of byte 32 and the upper half of byte 33, as
  // bits are filled from the top. The lower half of byte 33 already belongs to the frame and is
  // masked out.
  EXPECT_EQ(coded[32], 0xA5);
  EXPECT_EQ(coded[33] & 0xF0, 0xA0);

  Scene s{Fcc("2vuy")};
  s.width = width;
  s.height = height;
  s.rowBytes = stride;
  // Decodes from the cursor the encoder was given. Both calls count words from the buffer start,
  // so the final cursors can be compared directly.
  const Outcome o = RunDecode(s, 3, 12, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
    return VorelAnyDecode(s.format, width, height, stride, base, 0, wp, bp, coded.data(), 0, rb);
  });
  EXPECT_EQ(o.status, kVorelOk);
  EXPECT_EQ(o.wordPos, word);
  EXPECT_EQ(o.bitPos, bit);
  ExpectSameSamples(kNatives[0], image.data(), stride, kNatives[0], o.image.data(), stride, width, height, "2vuy");
}

// The encoder passes a negative stride on: the rows are coded bottom-up in
// memory, as the image flipped would be coded with a positive stride.
TEST(AnyRoundTrip, NegativeStrideCodesTheLastRowInMemoryFirst) {
  const int32_t width = 9;
  const int32_t height = 4;
  const int32_t stride = 20;
  const std::vector<uint8_t> image = RandomImage(static_cast<size_t>(stride) * height, 3);
  std::vector<uint8_t> flipped(image.size());
  for (int32_t y = 0; y < height; ++y) {
    // Copies whole rows, padding included, so row 0 of the flipped image is row 3 of the original.
    std::memcpy(flipped.data() + static_cast<size_t>(y) * stride,
                image.data() + static_cast<size_t>(height - 1 - y) * stride, static_cast<size_t>(stride));
  }
  for (const uint32_t flags : {0u, 2u}) {
    std::vector<uint32_t> a(CodedWords(flags != 0, width, height), 0u);
    // Both buffers start as zeros, so comparing them whole is fair to the words neither encoder
    // reached.
    std::vector<uint32_t> b(a.size(), 0u);
    int32_t wa = 0, wb = 0;
    uint32_t ba = 0, bb = 0;
    // The base is the lowest address of the image although the stride is negative; it is not the
    // address of the first row coded.
    EXPECT_EQ(VorelAnyEncode(Fcc("UYVY"), flags, width, height, -stride, image.data(), &wa, &ba, a.data()), kVorelOk);
    EXPECT_EQ(VorelAnyEncode(Fcc("UYVY"), flags, width, height, stride, flipped.data(), &wb, &bb, b.data()), kVorelOk);
    EXPECT_EQ(a, b);
    EXPECT_EQ(wa, wb);
    EXPECT_EQ(ba, bb);
  }
}

// ---------------------------------------------------------------------------
// VorelAnyEncode.

constexpr size_t kCodedBytes = 4096;
// A nonzero fill, so that zero bytes written by the encoder can be told from bytes it left alone.
constexpr uint8_t kCodedFill = 0xC3;

// The encoding counterpart of Outcome: status, final cursor and a copy of the whole coded buffer.
struct Encoded {
  CodecStatus status;
  int32_t wordPos;
  uint32_t bitPos;
  std::vector<uint8_t> coded;
};

TEST(AnyEncode, EveryFormatOfTheTableReachesItsRoutineOrWritesOnlyTheHeader) {
  const int32_t width = 8, height = 3, stride = 256;
  const std::vector<uint8_t> image = RandomImage(static_cast<size_t>(stride) * height, 17);
  vorel::test::ExpectRowForEveryLayout(
      "kEncodes", kEncodes, [](const EncodeRow& row, const vorel::PixelFormatInfo& f) { return row.format == f.code; },
      CodedFrom);
  for (const EncodeRow& row : kEncodes) {
    const FormatRow& f = FormatNamed(row.format);
    // The last four values carry extra high bits: 0xFC acts as 0, 0xFFFFFFFD as 1, 0x80000002 as 2
    // and 7 as 3.
    for (const uint32_t flags : {0u, 1u, 2u, 3u, 0xFCu, 0xFFFFFFFDu, 0x80000002u, 0x7u}) {
      const CodingRow& c = CodingNamed(row.codings[flags & 3u]);
      const std::string label = EncodeName(c, f) + " flags " + std::to_string(flags);
      PlacedBuffer any(kCodedBytes, 0, kCodedFill);
      Encoded got{0, 0, 0, {}};
      got.status =
          VorelAnyEncode(f.code, flags, width, height, stride, image.data(), &got.wordPos, &got.bitPos, any.data());
      got.coded = any.bytes();

      // The expectation is built by hand in a second buffer: the header first, then the routine
      // called from word 5. Comparing the whole buffers also shows any store past the end of the
      // frame.
      PlacedBuffer want(kCodedBytes, 0, kCodedFill);
      PutHeader(want.data(), c.code);
      // These values hold when the routine is not built: status 7, the cursor past a header that
      // was written anyway, and the rest of the buffer still filled.
      Encoded expected{kVorelUnsupported, 5, 0, {}};
      if (const RoutineEntry* routine = Built(EncodeName(c, f))) {
        EXPECT_EQ(routine->direction, Direction::kEncode) << label;
        // The row buffer is null because VorelAnyEncode takes none, so no encoder may depend on
        // one.
        const RoutineCall call{width,  height,      stride,  const_cast<uint8_t*>(image.data()), 0, &expected.wordPos,
                               &expected.bitPos, want.data(), nullptr, 1};
        expected.status = routine->call(call);
      }
      expected.coded = want.bytes();
      EXPECT_EQ(got.status, expected.status) << label;
      EXPECT_EQ(got.wordPos, expected.wordPos) << label;
      EXPECT_EQ(got.bitPos, expected.bitPos) << label;
      EXPECT_TRUE(got.coded == expected.coded) << label << ": coded bytes differ";
    }
  }
}

TEST(AnyEncode, FormatsWithoutARoutineOrACoding) {
  struct Case {
    PixelFormat format;
    uint32_t flags;
    CodingFormat header;  // 0: nothing written
  };
  // Two kinds of refusal. "R10k" and "r210" have a coding but no routine under that code, so the
  // header is written and the cursor moves; the other formats have no coding, so there is nothing
  // to write.
  const Case cases[] = {
      {Fcc("R10k"), 0, Coding("RGBX")}, {Fcc("R10k"), 1, Coding("RGBX")}, {Fcc("R10k"), 2, Coding("rGBX")},
      {Fcc("R10k"), 3, Coding("rGBX")}, {Fcc("r210"), 0, Coding("RGBX")}, {Fcc("r210"), 3, Coding("rGBX")},
      {16, 0, 0},           {Fcc("L555"), 1, 0},  {Fcc("L565"), 2, 0},  {Fcc("yuv2"), 0, 0},
      {Fcc("2Vuy"), 3, 0},  {0, 0, 0},            {0xFFFFFFFFu, 2, 0},  {Fcc("RGBX"), 0, 0},
  };
  const std::vector<uint8_t> image(4096, 0x40);
  for (const Case& k : cases) {
    const std::string label = std::to_string(k.format) + " flags " + std::to_string(k.flags);
    PlacedBuffer coded(256, 0, kCodedFill);
    int32_t word = 2;
    uint32_t bit = 9;
    EXPECT_EQ(VorelAnyEncode(k.format, k.flags, 8, 2, 64, image.data(), &word, &bit, coded.data()), kVorelUnsupported)
        << label;
    PlacedBuffer want(256, 0, kCodedFill);
    // The cursor starts at word 2, which is byte 8. With no header expected, the buffer must keep
    // its fill throughout.
    if (k.header != 0) PutHeader(want.data() + 8, k.header);
    EXPECT_EQ(word, k.header != 0 ? 7 : 2) << label;
    // Bit 9 comes back unchanged in both kinds: the buffer is aligned and no coded bits are
    // written.
    EXPECT_EQ(bit, 9u) << label;
    EXPECT_TRUE(coded.bytes() == want.bytes()) << label;
  }
}

// The header goes first and unchecked; the routine's own check follows.
TEST(AnyEncode, RoutineStatusesAfterTheHeader) {
  ASSERT_NE(Built("VorelYCbCr8bv422pFrom2vuyEncode"), nullptr);
  struct Case {
    int32_t width;
    int32_t height;
    int32_t rowBytes;
    bool image;
    CodecStatus status;
  };
  // Each case breaks one argument and leaves the others valid. In the third, 40 pixels take 20
  // pairs of 4 bytes, 80 in all, against a stride of 8.
  const Case cases[] = {
      {0, 2, 64, true, kVorelBadWidth},
      {4, 0, 64, true, kVorelBadHeight},
      {40, 2, 8, true, kVorelBadRowBytes},
      {4, 2, 64, false, kVorelNullBaseAddr},
  };
  const std::vector<uint8_t> image(256, 0x80);
  for (const Case& k : cases) {
    PlacedBuffer coded(256, 0, kCodedFill);
    int32_t word = 1;
    uint32_t bit = 3;
    EXPECT_EQ(VorelAnyEncode(Fcc("2vuy"), 0, k.width, k.height, k.rowBytes, k.image ? image.data() : nullptr, &word,
                             &bit, coded.data()),
              k.status);
    PlacedBuffer want(256, 0, kCodedFill);
    PutHeader(want.data() + 4, Coding("BYRY"));
    // The cursor has moved from word 1 to word 6 in spite of the error, so a caller that wants to
    // retry has to restore it.
    EXPECT_EQ(word, 6);
    EXPECT_EQ(bit, 3u);
    EXPECT_TRUE(coded.bytes() == want.bytes()) << k.status;
  }
}

// ---------------------------------------------------------------------------
// VorelAnyRedecode.

const PixelFormat kRedecodeFormats[] = {24,           32,           Fcc("24BG"), Fcc("ABGR"), Fcc("RGBA"),
                                        Fcc("BGRA"), Fcc("VRGB"), Fcc("b64a"), Fcc("L64A"), Fcc("A46L"),
                                        Fcc("b48r"), Fcc("F10k"), Fcc("S10k"), Fcc("F210"), Fcc("S210")};

// Returns null for a format without a coding. The result goes into CodingNamed, which builds a
// std::string from it, so callers must pass a format that kEncodes lists.
const char* EncodedCoding(PixelFormat format, uint32_t flags) {
  for (const EncodeRow& row : kEncodes) {
    if (row.format == format) return row.codings[flags & 3u];
  }
  return nullptr;
}

// Redecode of a frame of `coding` into `format` from cursor (0, 0) behaves as
// the routine the route names, called from (5, 0) on the same buffer.
void ExpectRedecodeRoute(PixelFormat format, uint32_t codingFlags, uint32_t decodeFlags, int32_t rowBytes, Route route,
                         const std::vector<uint32_t>& frame, const std::string& label) {
  // Mirrors ExpectRoute, except that the coding is worked out from the format and codingFlags and
  // not taken from the frame. The frame passed in has to carry that very coding, or the entry
  // point refuses it.
  Scene s{format};
  s.rowBytes = rowBytes;
  s.height = 2;
  const Outcome any = RunDecode(s, 0, 0, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
    return VorelAnyRedecode(format, codingFlags, s.width, s.height, s.rowBytes, base, wp, bp, frame.data(), decodeFlags,
                            rb);
  });
  const RoutineEntry* routine = nullptr;
  if (route != Route::kRefused) {
    const CodingRow& c = CodingNamed(EncodedCoding(format, codingFlags));
    const FormatRow& f = FormatNamed(format);
    routine = Built(DecodeName(c, f, false));
    if (route == Route::kVector && Built(DecodeName(c, f, true)) != nullptr) routine = Built(DecodeName(c, f, true));
  }
  if (routine == nullptr) {
    ExpectRefused(any, s, 5, 0, label);
    return;
  }
  // The matrix argument is 0 because VorelAnyRedecode has none to pass on.
  const Outcome direct = RunDecode(s, 5, 0, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
    return CallRoutine(*routine, s, base, wp, bp, frame.data(), rb, 0);
  });
  ExpectSame(any, direct, label + " (" + routine->name + ")");
}

TEST(AnyRedecode, EveryRGBFormatReachesTheRoutineOfItsCodingByTheVectorRule) {
  struct Row {
    uint32_t flags;
    int32_t rowBytes;
  };
  // Fewer rows than for VorelAnyDecode, but with one or more for each outcome: scalar by flags,
  // scalar by stride, vector, and refusal with flags 1 at stride 4096.
  const Row rows[] = {{0, 4096}, {1, 4096}, {2, 4096}, {3, 4096}, {3, -4096}, {7, 4096}, {1, 4100}, {3, 4104}};
  // The filter asks for R'G'B' layouts that have an encoder, since redecoding means checking a
  // frame coded from the same layout.
  vorel::test::ExpectRowForEveryLayout(
      "kRedecodeFormats", kRedecodeFormats,
      [](PixelFormat format, const vorel::PixelFormatInfo& f) { return format == f.code; },
      [](const vorel::PixelFormatInfo& f) { return f.model == vorel::ColourModel::kRGB && CodedFrom(f); });
  for (const PixelFormat format : kRedecodeFormats) {
    for (const uint32_t codingFlags : {0u, 1u, 2u, 3u, 0xFFFFFFFCu}) {
      const CodingRow& c = CodingNamed(EncodedCoding(format, codingFlags));
      const std::vector<uint32_t> frame = MakeFrame(c.code, 0);
      for (const Row& r : rows) {
        const std::string label = Label(c, format, r.flags, r.rowBytes) + " codingFlags " + std::to_string(codingFlags);
        ExpectRedecodeRoute(format, codingFlags, r.flags, r.rowBytes, ExpectedRoute(c, format, r.flags, r.rowBytes),
                            frame, label);
      }
    }
  }
}

TEST(AnyRedecode, RefusalsAndTheCursorTheyLeave) {
  struct Case {
    const char* what;
    PixelFormat format;
    uint32_t codingFlags;
    const char* lead;
    uint8_t byte8;
    CodingFormat coding;
    bool advanced;
  };
  // Only a format without a coding leaves wordPos alone, even when the header is bad as well. In
  // the other cases the cursor moves past the header first. The header must then match exactly:
  // "Drov", 0xAD and aliases, which VorelAnyDecode accepts, are refused here.
  const Case cases[] = {
      {"no coding for L565", Fcc("L565"), 0, "Tuli", 0xFF, Coding(" RGB"), false},
      {"no coding for 16", 16, 2, "Tuli", 0xFF, Coding(" rGB"), false},
      {"no coding, bad header", Fcc("yuv2"), 0, "Drov", 0xAD, 0, false},
      {"4:2:2 layout", Fcc("2vuy"), 0, "Tuli", 0xFF, Coding("BYRY"), true},
      {"4:4:4 layout", Fcc("VUYA"), 0, "Tuli", 0xFF, Coding(" YBR"), true},
      {"unfolded 10-bit layout", Fcc("R10k"), 0, "Tuli", 0xFF, Coding("RGBX"), true},
      {"Drov", 24, 0, "Drov", 0xFF, Coding(" RGB"), true},
      {"0xAD", 24, 0, "Tuli", 0xAD, Coding(" RGB"), true},
      {"alias not folded", 24, 0, "Tuli", 0xFF, Coding("RGB "), true},
      {"keepAlpha differs", 32, 1, "Tuli", 0xFF, Coding(" RGB"), true},
      {"keepAlpha differs the other way", 32, 0, "Tuli", 0xFF, Coding("ARGB"), true},
      {"scan differs", Fcc("b64a"), 2, "Tuli", 0xFF, Coding("RGBX"), true},
      {"vector without SSE", 32, 2, "Tuli", 0xFF, Coding(" rGB"), true},
  };
  for (const Case& k : cases) {
    // The values are written as size_t{0} and size_t{3} because a braced list in a range loop
    // needs elements of one type.
    for (const size_t phase : {size_t{0}, size_t{3}}) {
      const std::string label = std::string(k.what) + " phase " + std::to_string(phase);
      PlacedBuffer coded(4 * (7 + kPayloadWords), phase, 0);
      PutHeader(coded.data() + 8, k.coding, k.lead, k.byte8);
      Scene s{k.format};
      s.rowBytes = 64;  // 4 x width of a 32 image, a multiple of 16
      // Every case decodes with flags 1. That is the reason for refusal only in the last one,
      // where the format, the coding and the header agree.
      const Outcome o = RunDecode(s, 2, 6, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
        return VorelAnyRedecode(k.format, k.codingFlags, s.width, s.height, s.rowBytes, base, wp, bp, coded.data(), 1,
                                rb);
      });
      // The verify-decoder never moves bitPos, a misaligned buffer included.
      ExpectRefused(o, s, k.advanced ? 7 : 2, 6, label);
    }
  }
}

// Whether two images of a full-range R'G'B' layout of 8- or 10-bit fields
// hold the same colour samples, and the same alpha when `alpha` is set.
bool SameSamples(PixelFormat format, bool alpha, int32_t width, int32_t height, int32_t stride, const uint8_t* a,
                 const uint8_t* b) {
  const vorel::PixelFormatInfo* f = vorel::FindPixelFormat(format);
  // The field reader below knows 8-bit bytes and 10-bit fields in a 32-bit word only. Another
  // layout is reported as a failure, and false is returned so that the caller does not take it for
  // a match.
  if (f == nullptr || (f->codeBits != 8 && f->codeBits != 10)) {
    ADD_FAILURE() << "no 8- or 10-bit R'G'B' layout: " << format;
    return false;
  }
  std::vector<int> places = {f->places.r, f->places.g, f->places.b};
  // A negative place means the layout has no alpha, so asking for alpha on such a layout compares
  // the three colours alone.
  if (alpha && f->places.a >= 0) places.push_back(f->places.a);
  // A place has two meanings: for 8-bit layouts a byte offset in the pixel, for 10-bit ones the
  // shift of the field's lowest bit in the 32-bit word.
  const auto field = [&](const uint8_t* unit, int place) -> uint32_t {
    if (f->codeBits == 8) return unit[place];
    // The word is put together from bytes in the layout's own order, so the result does not depend
    // on the host's. The bits outside the compared fields are ignored.
    const uint32_t word = f->byteOrder == vorel::ByteOrder::kLittle
                              ? uint32_t{unit[0]} | uint32_t{unit[1]} << 8 | uint32_t{unit[2]} << 16 | uint32_t{unit[3]} << 24
                              : uint32_t{unit[3]} | uint32_t{unit[2]} << 8 | uint32_t{unit[1]} << 16 | uint32_t{unit[0]} << 24;
    return (word >> place) & 0x3FFu;
  };
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * f->unitBytes;
      for (int place : places) {
        if (field(a + at, place) != field(b + at, place)) return false;
      }
    }
  }
  return true;
}

TEST(AnyRedecode, RoundTripsOfTheRGBFormatsOnceBuilt) {
  // A row of 8 pixels in 96 bytes allows 12 bytes per pixel and leaves padding in the layouts
  // tested.
  const int32_t width = 8, height = 3, stride = 96;
  for (const PixelFormat format : kRedecodeFormats) {
    for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
      const CodingRow& c = CodingNamed(EncodedCoding(format, flags));
      const FormatRow& f = FormatNamed(format);
      const std::string label = Label(c, format, flags, stride);
      // Mixing the flags into the seed gives the four runs of a format different images.
      const std::vector<uint8_t> image = RandomImage(static_cast<size_t>(stride) * height, format ^ flags);
      PlacedBuffer coded(kCodedBytes, 0, 0);
      int32_t encWord = 0;
      uint32_t encBit = 0;
      const CodecStatus enc =
          VorelAnyEncode(format, flags, width, height, stride, image.data(), &encWord, &encBit, coded.data());
      // A missing encoder must still answer 7. Without an encoded frame there is nothing to
      // decode, so the loop moves on.
      if (Built(EncodeName(c, f)) == nullptr) {
        EXPECT_EQ(enc, kVorelUnsupported) << label;
        continue;
      }
      ASSERT_EQ(enc, kVorelOk) << label;
      Scene s{format};
      s.rowBytes = stride;
      const Outcome o = RunDecode(s, 0, 0, [&](void* base, int32_t* wp, uint32_t* bp, void* rb) {
        return VorelAnyRedecode(format, flags, width, height, stride, base, wp, bp, coded.data(), 0, rb);
      });
      // The encoder may be built before its decoder. The frame is then valid but must be refused
      // after its header.
      if (Built(DecodeName(c, f, false)) == nullptr) {
        ExpectRefused(o, s, 5, 0, label);
        continue;
      }
      EXPECT_EQ(o.status, kVorelOk) << label;
      EXPECT_EQ(o.wordPos, encWord) << label;
      EXPECT_EQ(o.bitPos, encBit) << label;
      // The full-range 8- and 10-bit layouts come back exactly.
      const bool exact = format == 24 || format == 32 || format == Fcc("24BG") || format == Fcc("ABGR") ||
                         format == Fcc("RGBA") || format == Fcc("BGRA") || format == Fcc("F10k") ||
                         format == Fcc("F210");
      // Alpha is compared only when it was coded, which is when bit 0 of the flags is set. For the
      // formats not listed the status and cursor are still checked, but no exact return of the
      // samples is required.
      if (exact) {
        EXPECT_TRUE(SameSamples(format, (flags & 1u) != 0, width, height, stride, image.data(), o.image.data()))
            << label;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Null pointers: 12, 13, 14 before anything is read or written.

TEST(AnyEntryPoints, NullCursorOrBufferIsAnsweredFirst) {
  // Separate bits, so one number can say that several pointers are null at once.
  enum Which { kWordPos = 1, kBitPos = 2, kCoded = 4 };
  struct Case {
    int nulls;
    CodecStatus status;
  };
  // The combined cases fix the order of the checks: wordPos before bitPos, and bitPos before the
  // coded buffer. With all three null the answer is the one for wordPos.
  const Case cases[] = {{kWordPos, kVorelNullWordPos},          {kBitPos, kVorelNullBitPos},
                        {kCoded, kVorelNullCodedBuffer},        {kWordPos | kBitPos | kCoded, kVorelNullWordPos},
                        {kBitPos | kCoded, kVorelNullBitPos},   {kWordPos | kCoded, kVorelNullWordPos}};
  const std::vector<uint8_t> image(1024, 0x40);
  for (const Case& k : cases) {
    // Formats with and without a coding are mixed, so the null checks must come before the format
    // is looked at. The 32 is unsigned because a braced list needs elements of one type.
    for (const PixelFormat format : {Fcc("2vuy"), 32u, Fcc("L565"), Fcc("R10k")}) {
      const std::string label = std::to_string(k.nulls) + " format " + std::to_string(format);
      PlacedBuffer coded(64, 1, 0);  // misaligned: a realignment would move bitPos
      PutHeader(coded.data(), Coding("BYRY"));
      const std::vector<uint8_t> before = coded.bytes();
      int32_t word = 0;
      uint32_t bit = 0;
      int32_t* wp = (k.nulls & kWordPos) ? nullptr : &word;
      uint32_t* bp = (k.nulls & kBitPos) ? nullptr : &bit;
      void* cb = (k.nulls & kCoded) ? nullptr : coded.data();
      std::vector<uint8_t> out(1024, kImageFill);
      std::vector<uint8_t> rowBuffer(1024, kRowBufferFill);
      // One null combination goes to all three entry points, and their answers have to agree. The
      // buffers are reused between the calls, which works because none of them may write anything.
      EXPECT_EQ(VorelAnyEncode(format, 0, 8, 2, 64, image.data(), wp, bp, cb), k.status) << label;
      EXPECT_EQ(VorelAnyDecode(format, 8, 2, 64, out.data(), 0, wp, bp, cb, 3, rowBuffer.data()), k.status) << label;
      EXPECT_EQ(VorelAnyRedecode(format, 0, 8, 2, 64, out.data(), wp, bp, cb, 3, rowBuffer.data()), k.status)
          << label;
      EXPECT_EQ(word, 0) << label;
      // With the buffer one byte past a boundary a realignment would have turned 0 into 8, so 0
      // shows that the null check came first.
      EXPECT_EQ(bit, 0u) << label;
      EXPECT_TRUE(coded.bytes() == before) << label;
      EXPECT_TRUE(out == std::vector<uint8_t>(1024, kImageFill)) << label;
      EXPECT_TRUE(rowBuffer == std::vector<uint8_t>(1024, kRowBufferFill)) << label;
    }
  }
}

}  // namespace
