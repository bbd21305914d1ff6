// Properties every routine of every family's routine table must have, found
// through the registry of families: its name, its family, its sizes against
// the family's size queries, its check and the stored-row refusal with
// untouched memory, rows that would wrap the address space, and round trips
// between each encoder and the decoders of its coding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/coding_format.h"
#include "core/entry.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_numbers.h"
#include "support/buffers.h"
#include "support/coded_frames.h"
#include "support/coding.h"
#include "support/routines.h"
#include "support/stream.h"

namespace {

using namespace vorel;
using namespace vorel::test;

bool Progressive(const RoutineEntry& e) { return TakesRowBuffer(e.signature); }

bool CodingHasAlpha(const RoutineEntry& e) {
  const CodingInfo* c = FindCoding(e.coding);
  return c != nullptr && c->alpha;
}

TEST(RoutineTables, EveryFamilyHasRoutinesAndEveryRoutineIsFound) {
  ASSERT_GT(kFamilyCount, 0u);
  for (size_t i = 0; i < kFamilyCount; ++i) EXPECT_GT(kFamilies[i]->routines->count, 0u) << "family " << i;
  for (const Routine& r : AllRoutines()) {
    if (r->coding == 0) continue;
    EXPECT_EQ(FindRoutine(r->direction, r->format, r->coding, r->vector), r.entry) << r->name;
  }
}

// A family's description carries its codec type and its exported entry
// points, the seam through which tests and components reach a family: the
// codec type is every coding's of the family and finds it again, and the
// entry points answer as the family's own description does.
TEST(RoutineTables, DescriptionsCarryCodecTypeAndEntryPoints) {
  std::set<uint32_t> types;
  for (size_t i = 0; i < kFamilyCount; ++i) {
    const FamilyDescription& d = *kFamilies[i];
    ASSERT_NE(d.entryPoints, nullptr) << "family " << i;
    const FamilyEntryPoints& e = *d.entryPoints;
    ASSERT_NE(e.name, nullptr);
    EXPECT_TRUE(types.insert(d.codecType).second) << e.name << ": codec type shared";
    EXPECT_EQ(FamilyOfCodecType(d.codecType), &d) << e.name;
    int codings = 0;
    for (const CodingInfo& c : kCodings) {
      if (c.family != d.family) continue;
      ++codings;
      EXPECT_EQ(c.codecType, d.codecType) << e.name << " " << c.name;
      EXPECT_EQ(FamilyOf(c.code), &d) << c.name;
      EXPECT_EQ(e.codingBufferSize(CodingIndex(c.code), 33, 7), d.codingBufferSize(CodingIndex(c.code), 33, 7))
          << c.name;
    }
    EXPECT_GT(codings, 0) << e.name;
    for (const PixelFormatInfo& f : kPixelFormats) {
      for (uint32_t flags = 0; flags < 4; ++flags) {
        EXPECT_EQ(e.codingFormatFor(f.code, flags), FamilyCodingFor(d, f.code, flags)) << e.name << " " << f.code;
      }
      EXPECT_EQ(e.imageBufferSize(0, 33), d.imageBufferSize(0, 33)) << e.name;
    }
    // Null cursor words are refused first by every entry point, with the
    // same statuses.
    int32_t word = 0;
    uint32_t bit = 0;
    uint8_t buffer[64] = {};
    EXPECT_EQ(e.encode(0, 0, 1, 1, 4, buffer, 0, nullptr, &bit, buffer), 12) << e.name;
    EXPECT_EQ(e.decode(0, 1, 1, 4, buffer, 0, &word, nullptr, buffer, 0, nullptr), 13) << e.name;
    EXPECT_EQ(e.redecode(0, 0, 1, 1, 4, buffer, 0, &word, &bit, nullptr, 0, nullptr), 14) << e.name;
  }
  for (const CodingInfo& c : kCodings) {
    if (FamilyOf(c.code) == nullptr) {
      EXPECT_EQ(FamilyOfCodecType(c.codecType), nullptr) << c.name;
    }
  }
}

TEST(RoutineTables, NamesAreUniqueAndFollowTheGrammar) {
  std::set<std::string> seen;
  for (const Routine& r : AllRoutines()) {
    const std::string name = r->name;
    EXPECT_TRUE(seen.insert(name).second) << name << " twice";
    const PixelFormatInfo* f = FindPixelFormat(r->format);
    ASSERT_NE(f, nullptr) << name;
    if (const CodingInfo* c = FindCoding(r->coding)) {
      EXPECT_TRUE(RoutineNameIs(name, c->name, r->direction, RoutineToken(*f, c->alpha), r->vector)) << name;
    } else {
      // Routines of a row form name no coding; the frame of the name holds.
      EXPECT_EQ(name.rfind("Vorel", 0), 0u) << name;
      const std::string suffix = r->direction == Direction::kEncode ? "Encode" : r->vector ? "DecodeSSE" : "Decode";
      EXPECT_TRUE(name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix) << name;
    }
  }
}

TEST(RoutineTables, RoutinesBelongToTheirFamilyAndTakeTheirArgumentList) {
  for (const Routine& r : AllRoutines()) {
    const CodingInfo* c = FindCoding(r->coding);
    if (c == nullptr) continue;
    EXPECT_EQ(c->family, r.family->family) << r->name;
    const PixelFormatInfo* f = FindPixelFormat(r->format);
    ASSERT_NE(f, nullptr) << r->name;
    const CodingTraits t = TraitsOf(r->coding);
    ASSERT_TRUE(t.known) << r->name;
    // A routine takes the colour matrix exactly when it converts models,
    // alphaFill exactly when it writes alpha its coding lacks, and a row
    // buffer exactly when it decodes a progressive coding.
    EXPECT_EQ(TakesMatrix(r->signature), f->model != t.model) << r->name;
    const bool decode = r->direction == Direction::kDecode;
    EXPECT_EQ(TakesAlphaFill(r->signature), decode && HasAlpha(*f) && !c->alpha) << r->name;
    EXPECT_EQ(TakesRowBuffer(r->signature), decode && !c->interlaced) << r->name;
    if (r->vector) {
      EXPECT_TRUE(decode) << r->name;
    }
  }
}

TEST(RoutineTables, SizesAreTheFamilysSizeQueries) {
  // The coded-size bound of every routine is its family's CodingBufferSize
  // for its coding; a progressive decoder's row buffer fits the family's
  // ImageBufferSize for its coding's flags (and so for keepAlpha, which
  // serves every frame of the family), and some decoder of the coding needs
  // all of it.
  std::map<std::pair<CodingFormat, int32_t>, int64_t> largest;
  for (const Routine& r : AllRoutines()) {
    if (r->coding == 0) continue;
    const int32_t index = CodingIndex(r->coding);
    const uint32_t flags = CodingFlagsOf(r->coding);
    for (int32_t w : {1, 2, 7, 720, 1920}) {
      for (int32_t h : {1, 3, 1080}) {
        EXPECT_EQ(r.CodedBound(w, h), r.family->codingBufferSize(index, w, h)) << r->name << " " << w << "x" << h;
      }
      if (!Progressive(*r)) {
        EXPECT_EQ(r.RowBufferBytes(w), 0) << r->name;
        continue;
      }
      EXPECT_LE(r.RowBufferBytes(w), r.family->imageBufferSize(flags, w)) << r->name << " width " << w;
      EXPECT_LE(r.RowBufferBytes(w), r.family->imageBufferSize(VOREL_CODING_KEEP_ALPHA, w)) << r->name;
      int64_t& most = largest[{r->coding, w}];
      most = std::max(most, r.RowBufferBytes(w));
    }
  }
  for (const auto& [key, most] : largest) {
    const FamilyDescription* d = FamilyOf(key.first);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(most, d->imageBufferSize(CodingFlagsOf(key.first), key.second))
        << CodingText(key.first) << " width " << key.second;
  }
}

TEST(RoutineTables, StrideBelowTheStoredRowIsRefusedBeforeAnythingIsTouched) {
  for (const Routine& r : AllRoutines()) {
    if (r->coding == 0) continue;
    for (int32_t width : {5, 6, 7, 300}) {
      const int64_t stored = StoredRowBytes(r->format, width);
      const CheckNumbers n = RoutineCheckNumbers(r->format, CodingHasAlpha(*r));
      const int32_t stride = static_cast<int32_t>(stored - 1);
      std::vector<uint8_t> image(16384, 0x5C), coded(16384, 0xC5), rowBuffer(16384, 0x3A);
      CodedCursor cursor{2, 9};
      EXPECT_EQ(Call(r, width, 3, stride, image.data(), cursor, coded.data(), rowBuffer.data()), 10)
          << r->name << " width " << width << " stride " << stride << " bpp " << n.bitsPerPixel;
      EXPECT_EQ(Call(r, width, 3, -stride, image.data(), cursor, coded.data(), rowBuffer.data()), 10) << r->name;
      EXPECT_EQ(cursor, (CodedCursor{2, 9})) << r->name;
      EXPECT_EQ(image, std::vector<uint8_t>(16384, 0x5C)) << r->name;
      EXPECT_EQ(coded, std::vector<uint8_t>(16384, 0xC5)) << r->name;
    }
  }
}

TEST(RoutineTables, ArgumentFaultsInOrder) {
  // Frames of 8 x 2 pixels with rows a block longer than stored, and of
  // 7 x 3 with rows of the stored bytes' 4-byte words.
  struct Shape {
    int32_t width, height;
    int32_t unit, pad;
  };
  for (const Routine& r : AllRoutines()) {
    for (const Shape sh : {Shape{8, 2, 1, 16}, Shape{7, 3, 4, 0}}) {
      std::vector<uint8_t> image(4096, 0), coded(4096, 0), rowBuffer(4096, 0);
      int32_t wp = 0;
      uint32_t bp = 0;
      const int32_t stored = static_cast<int32_t>(StoredRowBytes(r->format, sh.width));
      const int32_t stride = (stored + sh.unit - 1) / sh.unit * sh.unit + sh.pad;
      const RoutineCall good{sh.width, sh.height, stride, image.data(), 0, &wp, &bp, coded.data(), rowBuffer.data(), 1};
      const std::string where = std::string(r->name) + " " + std::to_string(sh.width) + "x" + std::to_string(sh.height);
      // Each fault alone gives its status.
      using Spoil = void (*)(RoutineCall&);
      const std::pair<CodecStatus, Spoil> faults[] = {
          {8, [](RoutineCall& c) { c.width = 0; }},         {9, [](RoutineCall& c) { c.height = -1; }},
          {9, [](RoutineCall& c) { c.height = 0; }},        {11, [](RoutineCall& c) { c.baseAddr = nullptr; }},
          {12, [](RoutineCall& c) { c.wordPos = nullptr; }}, {13, [](RoutineCall& c) { c.bitPos = nullptr; }},
          {14, [](RoutineCall& c) { c.codedBuffer = nullptr; }},
          {15, [](RoutineCall& c) { c.rowBuffer = nullptr; }},
      };
      for (const auto& [status, spoil] : faults) {
        if (status == 15 && !Progressive(*r)) continue;
        RoutineCall c = good;
        spoil(c);
        EXPECT_EQ(r->call(c), status) << where << " fault " << status;
      }
      EXPECT_EQ(wp, 0) << where;
      EXPECT_EQ(bp, 0u) << where;
    }
  }
}

// The alignment warnings come after the whole frame, which is the frame of
// aligned arguments, for every routine: 16 a base address off the layout's
// alignment, 17 a stride off it (or, for the vector routines of the
// progressive codings, off 16), 18 and 19 the cursor's words off a word
// boundary (they are read and stored byte-wise), 20 a coded buffer off one;
// the lowest when several apply, a vector routine's own before its twin's
// (its stride off 16 only where no other applies).
// The same coded bytes at the given address, or the same rows (the padding
// untouched), and the same cursor, in buffers of exactly the frame's and the
// image's bytes, with strides from the rows' 16-byte blocks or, on two
// small frames, from the stored row itself and from its 4-byte words.
struct WarningCase {
  size_t basePhase;
  int32_t pad;  // bytes after each row
  size_t wordPosPhase, bitPosPhase, codedPhase;
  int32_t sign = 1;  // of the stride
};
const WarningCase kWarningCases[] = {
    {2, 0, 0, 0, 0},     {1, 0, 0, 0, 0},    {4, 0, 0, 0, 0},    {0, 2, 0, 0, 0},
    {0, 4, 0, 0, 0},     {0, 8, 0, 0, 0},    {0, 2, 0, 0, 0, -1}, {0, 8, 0, 0, 0, -1},
    {0, 0, 1, 0, 0},     {0, 0, 2, 0, 0},    {0, 0, 0, 2, 0},    {0, 0, 3, 1, 0},
    {0, 0, 0, 0, 1},     {0, 0, 0, 0, 2},    {0, 0, 0, 0, 3, -1}, {2, 2, 1, 1, 1}};

// The status of a case: the lowest warning whose test the case fails.
CodecStatus WarningOf(const RoutineEntry& r, const WarningCase& k, int32_t rowBytes, bool vector) {
  const PixelFormatInfo& f = *FindPixelFormat(r.format);
  const uint32_t mask = CheckAlignMask(f, vector);
  const uint32_t stride = static_cast<uint32_t>(std::abs(rowBytes));
  if ((k.basePhase & mask) != 0) return kVorelMisalignedBaseAddr;
  if ((stride & mask) != 0) return kVorelMisalignedRowBytes;
  if (k.wordPosPhase % 4 != 0) return kVorelMisalignedWordPos;
  if (k.bitPosPhase % 4 != 0) return kVorelMisalignedBitPos;
  if (k.codedPhase % 4 != 0) return kVorelMisalignedCodedBuffer;
  // A progressive vector routine's stride off 16 only where nothing else is.
  if (vector && Progressive(r) && stride % 16 != 0) return kVorelMisalignedRowBytes;
  return kVorelOk;
}

TEST(RoutineTables, AlignmentWarningsComeAfterTheWholeFrame) {
  struct Shape {
    int32_t width, height;
    CodedCursor start;
    int32_t strideUnit = 16;  // the strides: the stored row rounded up to this, and the pad
  };
  const Shape shapes[] = {{11, 3, {1, 5}}, {9, 3, {5, 0}}, {5, 3, {0, 0}}, {3, 2, {0, 0}, 1}, {7, 3, {0, 0}, 4}};
  std::mt19937 rng(5);
  for (const Routine& r : AllRoutines()) {
    if (r->coding == 0) continue;
    const bool encode = r->direction == Direction::kEncode;
    for (const Shape& sh : shapes) {
      const int32_t w = sh.width, h = sh.height;
      const size_t stored = static_cast<size_t>(StoredRowBytes(r->format, w));
      const int32_t aligned = static_cast<int32_t>((stored + 15) / 16 * 16);
      const Image im = MixedImage(r->format, w, h, rng);
      // The coded buffer: exactly the words before the cursor and the bound;
      // a decoder's holds a frame of its coding.
      const PlacedFrame frame = encode ? PlacedFrame{std::vector<uint8_t>(FrameBufferBytes(r, w, h, sh.start.wordPos)),
                                                     sh.start, sh.start, true}
                                       : ValidFrame(r, w, h, sh.start, rng);
      // Runs the routine with the image at `basePhase`, rows of `rowBytes`,
      // the cursor's words and the coded buffer at their phases.
      struct Run {
        CodecStatus status;
        CodedCursor end;
        std::vector<uint8_t> coded;
        std::vector<uint8_t> rows;  // the stored bytes of each row, top first
        bool untouched;             // guards, and a decoder's padding
      };
      const auto run = [&](const WarningCase& k, int32_t rowBytes) {
        const size_t stride = static_cast<size_t>(std::abs(rowBytes));
        PlacedBuffer image(stride * static_cast<size_t>(h), k.basePhase, 0xA5);
        const auto row = [&](int32_t y) {
          return image.data() + (rowBytes > 0 ? static_cast<size_t>(y) : static_cast<size_t>(h - 1 - y)) * stride;
        };
        if (encode) {
          for (int32_t y = 0; y < h; ++y) std::memcpy(row(y), im.Row(y), stored);
        }
        PlacedBuffer coded(frame.bytes, k.codedPhase, 0xC5);
        PlacedBuffer rowBuffer(static_cast<size_t>(std::max<int64_t>(r.RowBufferBytes(w), 1)), 0, 0x33);
        alignas(16) uint8_t cursor[32] = {};
        std::memcpy(cursor + k.wordPosPhase, &sh.start.wordPos, 4);
        std::memcpy(cursor + 16 + k.bitPosPhase, &sh.start.bitPos, 4);
        const RoutineCall call =
            CallArguments(*r, w, h, rowBytes, image.data(), reinterpret_cast<int32_t*>(cursor + k.wordPosPhase),
                          reinterpret_cast<uint32_t*>(cursor + 16 + k.bitPosPhase), coded.data(), rowBuffer.data(), 2);
        Run o{r->call(call), {}, coded.bytes(), {}, image.GuardsIntact() && coded.GuardsIntact()};
        std::memcpy(&o.end.wordPos, cursor + k.wordPosPhase, 4);
        std::memcpy(&o.end.bitPos, cursor + 16 + k.bitPosPhase, 4);
        for (int32_t y = 0; y < h; ++y) {
          o.rows.insert(o.rows.end(), row(y), row(y) + stored);
          if (!encode) o.untouched = o.untouched && std::all_of(row(y) + stored, row(y) + stride, [](uint8_t b) { return b == 0xA5; });
        }
        return o;
      };
      const Run want = run(WarningCase{0, 0, 0, 0, 0}, aligned);
      const std::string shape = std::string(r->name) + " " + std::to_string(w) + "x" + std::to_string(h);
      ASSERT_EQ(want.status, kVorelOk) << shape;
      if (!encode) {
        EXPECT_EQ(want.end, frame.end) << shape;
      }
      for (const WarningCase& k : kWarningCases) {
        const int32_t unit = sh.strideUnit;
        const int32_t rowBytes = k.sign * ((static_cast<int32_t>(stored) + unit - 1) / unit * unit + k.pad);
        const CodecStatus scalar = WarningOf(*r, k, rowBytes, false);
        const CodecStatus vector = r->vector ? WarningOf(*r, k, rowBytes, true) : kVorelOk;
        const std::string where = shape + " base+" + std::to_string(k.basePhase) + " pad " + std::to_string(k.pad) +
                                  " word+" + std::to_string(k.wordPosPhase) + " bit+" + std::to_string(k.bitPosPhase) +
                                  " coded+" + std::to_string(k.codedPhase) + " stride " + std::to_string(rowBytes);
        const Run got = run(k, rowBytes);
        EXPECT_EQ(got.status, vector != kVorelOk ? vector : scalar) << where;
        EXPECT_EQ(got.end, want.end) << where;
        EXPECT_TRUE(got.untouched) << where;
        if (encode) {
          EXPECT_TRUE(got.coded == want.coded) << where;
        } else {
          EXPECT_TRUE(got.rows == want.rows) << where;
        }
      }
    }
  }
}

// Rows given by their samples for the wrapping-rows table: 10-bit codes in
// 16-bit fields (code << 6), one list of fields per pixel in the layout's
// order, big- or little-endian.
std::vector<uint8_t> Fields16(const std::vector<std::vector<uint32_t>>& pixels, bool bigEndian) {
  std::vector<uint8_t> out;
  for (const std::vector<uint32_t>& p : pixels) {
    for (const uint32_t v : p) {
      const uint32_t f = v << 6;
      out.push_back(static_cast<uint8_t>(bigEndian ? f >> 8 : f));
      out.push_back(static_cast<uint8_t>(bigEndian ? f : f >> 8));
    }
  }
  return out;
}

// "F10k" words from R, G, B codes: big-endian, R from bit 22.
std::vector<uint8_t> F10kWords(const std::vector<std::vector<uint32_t>>& pixels) {
  std::vector<uint8_t> out;
  for (const std::vector<uint32_t>& p : pixels) {
    const uint32_t w = p[0] << 22 | p[1] << 12 | p[2] << 2;
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }
  return out;
}

// Row 0 of a smooth walk of 10-bit Y', Cb, Cr, A samples from 500 (steps of
// -4 to 4, now and then a jump) as "V416" (Cr, Cb, Y', A little-endian).
std::vector<uint8_t> SmoothWalkV416(uint32_t seed, int32_t width) {
  std::mt19937 rng(seed);
  uint32_t walk[4] = {500, 500, 500, 500};
  std::vector<std::vector<uint32_t>> pixels;
  for (int32_t x = 0; x < width; ++x) {
    for (uint32_t& w : walk) w = (w + rng() % 9 - 4 + (rng() % 32 == 0 ? rng() : 0)) & 1023;
    pixels.push_back({walk[2], walk[1], walk[0], walk[3]});
  }
  return Fields16(pixels, false);
}

// Statuses 2 and 5 come only from row addresses that wrap the address space:
// a negative stride larger than the base address (the checks keep strides
// below 2^28), row 0 at base + (height - 1) x |rowBytes| on a page of its
// own. Every encoder stops with 5 after coding row 0, on the cursor and with
// the bits of the frame of that row alone (the row stays coded: the row
// checks come before a rewrite of a row raw, so only rows that code shorter
// than raw are compared); every decoder, scalar and vector, stops with 2
// after storing row 0 as it stores the frame of that row alone (into the
// encoder's layout, where native, the row itself), on that frame's cursor,
// which is the encoder's. Rows of one byte repeated (every sample alike,
// every field 0 among them), of bytes counting up from 40, and rows given by
// their samples in the layouts they are given in, in frames from the
// cursors (5, 0) and (0, 0). (Routines of a row form, whose rows no encoder
// writes, aside.)
TEST(RoutineTables, RowsThatWouldWrapTheAddressSpaceStopAfterRowZero) {
  const WrappingRows wrap;
  if (!wrap.Valid()) GTEST_SKIP() << "no page at the low address this test needs";
  const int32_t wrapStride = -WrappingRows::kStride;
  struct Row {
    std::string what;
    int32_t width;
    std::vector<uint8_t> bytes;
  };
  const auto rowOf = [](int kind, size_t bytes) {
    std::vector<uint8_t> row(bytes);
    for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(kind == 0 ? 0x00 : kind == 1 ? 0x55 : 40 + i);
    return row;
  };
  struct GivenRow {
    PixelFormat format;
    Row row;
  };
  // R', G', B' around mid-grey with alpha near 1000, and one with R' and G'
  // at the range's ends; a smooth walk of 21 Y'CbCr pixels.
  const GivenRow given[] = {
      {pf::kb64a, {"b64a R'G'B' near 512", 3, Fields16({{1000, 510, 512, 514}, {1001, 511, 512, 513}, {1002, 512, 512, 512}}, true)}},
      {pf::kF10k, {"F10k R'G'B' near 512", 3, F10kWords({{510, 512, 514}, {511, 512, 513}, {512, 512, 512}})}},
      {pf::kb64a, {"b64a R' 1023, G' 0", 3, Fields16({{1000, 510, 512, 514}, {1001, 511, 512, 513}, {1002, 1023, 0, 3}}, true)}},
      {pf::kV416, {"V416 smooth walk", 21, SmoothWalkV416(2477, 21)}},
  };
  // The frames every decoder has run on: coding, row, start word.
  std::set<std::tuple<CodingFormat, std::string, int32_t>> decoded;
  for (const Routine& enc : RoutinesOf(Direction::kEncode)) {
    if (enc->coding == 0) continue;
    std::vector<Row> rows;
    for (const int32_t width : {3, 4, 5, 21}) {
      for (int kind = 0; kind < 3; ++kind) {
        rows.push_back({"width " + std::to_string(width) + " row kind " + std::to_string(kind), width,
                        rowOf(kind, static_cast<size_t>(StoredRowBytes(enc->format, width)))});
      }
    }
    for (const GivenRow& g : given) {
      if (g.format == enc->format) rows.push_back(g.row);
    }
    for (const CodedCursor start : {CodedCursor{5, 0}, CodedCursor{0, 0}}) {
      for (const Row& r : rows) {
        const int32_t width = r.width;
        const std::vector<uint8_t>& row = r.bytes;
        const std::string where = std::string(enc->name) + " " + r.what + " from word " + std::to_string(start.wordPos);
        const size_t used = row.size();
        ASSERT_EQ(used, static_cast<size_t>(StoredRowBytes(enc->format, width))) << where;
        // The frame of row 0 alone, in ordinary memory.
        const size_t frameBytes = 4 * static_cast<size_t>(start.wordPos) + static_cast<size_t>(enc.CodedBound(width, 2));
        PlacedBuffer oneImage(row, 0);
        PlacedBuffer one(frameBytes, 0, 0);
        CodedCursor oneEnd = start;
        ASSERT_TRUE(Succeeded(Call(enc, width, 1, static_cast<int32_t>(used), oneImage.data(), oneEnd, one.data())))
            << where;
        const bool coded = BitString(one.data(), start.Bits(), 1) == "0";
        // Rows of a byte repeated code shorter than raw once they hold a few
        // units, and so do the given rows.
        if (r.what.find("row kind 2") == std::string::npos && width >= 5) {
          EXPECT_TRUE(coded) << where;
        }
        std::copy(row.begin(), row.end(), wrap.Row0());
        PlacedBuffer wrapped(frameBytes, 0, 0);
        CodedCursor wrappedEnd = start;
        EXPECT_EQ(Call(enc, width, 2, wrapStride, WrappingRows::Base(), wrappedEnd, wrapped.data()), kVorelSourceRow)
            << where;
        if (coded) {
          EXPECT_EQ(wrappedEnd, oneEnd) << where;
          const size_t upTo = static_cast<size_t>((oneEnd.Bits() + 7) / 8);
          EXPECT_EQ(std::memcmp(wrapped.data(), one.data(), upTo), 0) << where;
        }
        // Every decoder of the coding on the frame of that row, once per
        // coding, row and start.
        if (!coded || !decoded.emplace(enc->coding, r.what, start.wordPos).second) {
          continue;
        }
        const std::vector<uint8_t> frame = one.bytes();
        for (const Routine& dec : RoutinesOf(Direction::kDecode)) {
          if (dec->coding != enc->coding) continue;
          const std::string at = std::string(dec->name) + " " + r.what + " from word " + std::to_string(start.wordPos);
          const size_t stored = static_cast<size_t>(StoredRowBytes(dec->format, width));
          const int32_t stride = static_cast<int32_t>((stored + 15) / 16 * 16);
          PlacedBuffer rowBuffer(static_cast<size_t>(std::max<int64_t>(dec.RowBufferBytes(width), 1)), 0, 0x33);
          PlacedBuffer coded1(frame, 0);
          PlacedBuffer out(static_cast<size_t>(stride), 0, 0xA5);
          CodedCursor outEnd = start;
          ASSERT_TRUE(Succeeded(Call(dec, width, 1, stride, out.data(), outEnd, coded1.data(), rowBuffer.data())))
              << at;
          EXPECT_EQ(outEnd, oneEnd) << at;
          std::fill(wrap.Row0(), wrap.Row0() + stored, uint8_t{0xA5});
          PlacedBuffer coded2(frame, 0);
          CodedCursor wrappedOut = start;
          EXPECT_EQ(Call(dec, width, 2, wrapStride, WrappingRows::Base(), wrappedOut, coded2.data(), rowBuffer.data()),
                    kVorelDestinationRow)
              << at;
          EXPECT_EQ(wrappedOut, outEnd) << at;
          EXPECT_EQ(std::vector<uint8_t>(wrap.Row0(), wrap.Row0() + stored),
                    std::vector<uint8_t>(out.data(), out.data() + stored))
              << at;
          EXPECT_NE(std::vector<uint8_t>(wrap.Row0(), wrap.Row0() + stored), std::vector<uint8_t>(stored, 0xA5)) << at;
          // Into the encoder's layout, native to the coding: the row itself.
          if (dec->format == enc->format && IsNative(enc->coding, enc->format)) {
            Image got = MakeImage(enc->format, width, 1), want = MakeImage(enc->format, width, 1);
            std::copy(wrap.Row0(), wrap.Row0() + stored, got.bytes.begin());
            want.bytes = row;
            EXPECT_TRUE(SameSamples(got, want, TraitsOf(enc->coding).alpha)) << at;
          }
        }
      }
    }
  }
}

TEST(RoutineTables, EveryEncoderRoundTripsThroughEveryDecoderOfItsCodingAndFormat) {
  // Byte for byte where the layout is native to the coding; elsewhere the
  // coded samples survive the coding's native route, and every decoder of
  // the pair (scalar and vector) gives the same pixels.
  std::mt19937 rng(11);
  for (const Routine& enc : RoutinesOf(Direction::kEncode)) {
    if (enc->coding == 0) continue;
    const NativeRoute route = NativeRouteOf(enc->coding);
    for (int32_t w : {1, 6, 37, 600}) {
      const int32_t h = w > 100 ? 2 : 4;
      const Image im = MixedImage(enc->format, w, h, rng);
      const Coded c = Encode(enc, im);
      ASSERT_TRUE(Succeeded(c.status)) << enc->name << " width " << w;
      ASSERT_LE(c.Size(), enc.CodedBound(w, h)) << enc->name;
      std::vector<uint8_t> first;
      int decoders = 0;
      for (const Routine& dec : RoutinesOf(Direction::kDecode)) {
        if (dec->coding != enc->coding || dec->format != enc->format) continue;
        Image out = MakeImage(dec->format, w, h);
        std::vector<uint8_t> rowBuffer;
        CodedCursor end;
        const CodecStatus s = Decode(dec, c, out, rowBuffer, end);
        ASSERT_TRUE(Succeeded(s)) << dec->name << " width " << w << " status " << s;
        EXPECT_EQ(end, c.end) << dec->name;
        if (IsNative(enc->coding, enc->format)) {
          EXPECT_TRUE(SameSamples(out, im, TraitsOf(enc->coding).alpha)) << dec->name << " width " << w;
        }
        if (decoders++ == 0) {
          first = out.bytes;
        } else {
          EXPECT_TRUE(out.bytes == first) << dec->name << " differs from its twin, width " << w;
        }
      }
      if (!IsNative(enc->coding, enc->format) && route) {
        Image scratch;
        Coded again;
        EXPECT_TRUE(CodedSamplesKept(route, c, w, h, scratch, again)) << enc->name << " width " << w;
      }
    }
  }
}

}  // namespace
