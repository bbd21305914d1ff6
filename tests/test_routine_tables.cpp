// Properties every routine of every family's routine table must have, found
// through the registry of families: its name, its family, its sizes against
// the family's size queries, its check and the stored-row refusal with
// untouched memory, and round trips between each encoder and the decoders
// of its coding.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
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
    for (int32_t width : {5, 6, 300}) {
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
  for (const Routine& r : AllRoutines()) {
    std::vector<uint8_t> image(4096, 0), coded(4096, 0), rowBuffer(4096, 0);
    int32_t wp = 0;
    uint32_t bp = 0;
    const int32_t stride = static_cast<int32_t>(StoredRowBytes(r->format, 8) + 16);
    const RoutineCall good{8, 2, stride, image.data(), 0, &wp, &bp, coded.data(), rowBuffer.data(), 1};
    RoutineCall c = good;
    c.width = 0;
    EXPECT_EQ(r->call(c), 8) << r->name;
    c = good;
    c.height = -1;
    EXPECT_EQ(r->call(c), 9) << r->name;
    c = good;
    c.baseAddr = nullptr;
    EXPECT_EQ(r->call(c), 11) << r->name;
    c = good;
    c.wordPos = nullptr;
    EXPECT_EQ(r->call(c), 12) << r->name;
    c = good;
    c.bitPos = nullptr;
    EXPECT_EQ(r->call(c), 13) << r->name;
    c = good;
    c.codedBuffer = nullptr;
    EXPECT_EQ(r->call(c), 14) << r->name;
    if (Progressive(*r)) {
      c = good;
      c.rowBuffer = nullptr;
      EXPECT_EQ(r->call(c), 15) << r->name;
    }
    EXPECT_EQ(wp, 0);
    EXPECT_EQ(bp, 0u);
  }
}

TEST(RoutineTables, CursorPointersOffAWordBoundaryAreWarnedAfterTheFrame) {
  // wordPos and bitPos may lie anywhere: the routines read and store them
  // byte-wise and warn with 18 and 19 after the whole frame, which is the
  // one they give with aligned pointers.
  std::mt19937 rng(5);
  for (const Routine& r : RoutinesOf(Direction::kEncode)) {
    if (r->coding == 0) continue;
    const int32_t w = 11, h = 3;
    const Image im = MixedImage(r->format, w, h, rng);
    const size_t size = static_cast<size_t>(r.CodedBound(w, h)) + 8;
    PlacedBuffer aligned(size, 0, 0), cursorBytes(16, 0, 0);
    CodedCursor expected{1, 5};
    const CodecStatus s0 = Call(r, w, h, im.rowBytes, const_cast<uint8_t*>(im.bytes.data()), expected,
                                aligned.data());
    ASSERT_TRUE(Succeeded(s0)) << r->name;
    for (const auto& [wordOff, bitOff] : {std::pair<size_t, size_t>{1, 0}, {0, 2}, {3, 1}}) {
      const std::string where = std::string(r->name) + " word+" + std::to_string(wordOff) + " bit+" +
                                std::to_string(bitOff);
      PlacedBuffer coded(size, 0, 0);
      uint8_t* wordAt = cursorBytes.data() + wordOff;
      uint8_t* bitAt = cursorBytes.data() + 8 + bitOff;
      const int32_t word = 1;
      const uint32_t bit = 5;
      std::memcpy(wordAt, &word, 4);
      std::memcpy(bitAt, &bit, 4);
      const RoutineCall c = CallArguments(*r, w, h, im.rowBytes, const_cast<uint8_t*>(im.bytes.data()),
                                          reinterpret_cast<int32_t*>(wordAt), reinterpret_cast<uint32_t*>(bitAt),
                                          coded.data());
      const CodecStatus s = r->call(c);
      const CodecStatus warning = wordOff != 0 ? kVorelMisalignedWordPos : kVorelMisalignedBitPos;
      EXPECT_EQ(s, s0 == kVorelOk ? warning : s0) << where;
      CodedCursor end;
      std::memcpy(&end.wordPos, wordAt, 4);
      std::memcpy(&end.bitPos, bitAt, 4);
      EXPECT_EQ(end, expected) << where;
      EXPECT_EQ(coded.bytes(), aligned.bytes()) << where;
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
