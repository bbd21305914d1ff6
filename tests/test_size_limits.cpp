// Sizes at the 32-bit limit, over the family registry: no routine, family
// entry point or universal entry point stores or loads outside the bound its
// family's size query answers for the call's width and height.
//
// Every size query answers in unsigned 32-bit arithmetic. Where a step of it
// wraps, its answer is not the coded-size bound; there every routine and
// entry point of the coding refuses the image with 10, touching neither the
// coded buffer (past the header an entry point writes or reads), nor the
// image, nor the row buffer. Each is mapped as a caller sizes it from the
// header (a coded buffer of 20 + CodingBufferSize bytes ending at an
// inaccessible page, an image of the stored rows, a row buffer of
// ImageBufferSize bytes), reserving no memory, and after the call none of
// their pages is resident.
//
// kLimits holds, for every coding of every family, the first height at which
// its query wraps at width 65536 and what it answers there, and the first
// width at which it wraps in a single row: a width-limited case wherever a
// routine of the coding takes a row that wide (the 8-bit codings wrap only
// past the widest row stride the argument checks allow).
//
// One frame a row below the limit for one coding of each family codes and
// decodes within its buffers (about 10^8 pixels for the 10-bit codings, 10^9
// for the 8-bit ones): in the optimised build only, where CTest runs them as
// tests of their own (VOREL_LARGE_FRAMES).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/bitio.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_registry.h"
#include "support/mapped.h"
#include "support/routines.h"
#include "support/size_queries.h"

namespace {

using namespace vorel;
using vorel::test::MappedBytes;
using vorel::test::ExactBound;
using vorel::test::Query;
using vorel::test::RoundUp;
using vorel::test::RowBufferQuery;

constexpr int32_t kWideRow = 65536;

struct Limit {
  const char* coding;     // the coding's name
  int32_t height;         // first height at which the query wraps at width 65536
  uint32_t answer;        // the query's answer there
  int32_t width;          // first width at which it wraps at height 1
  bool widthLimited;      // some routine of the coding takes a row that wide
};
const Limit kLimits[] = {
    {"RGB8bfp", 21844, 133807, 477218588, false},
    {"RGB8bfi", 21844, 133807, 477218588, false},
    {"RGBA8bfp", 16382, 2052, 357913941, false},
    {"RGBA8bfi", 16382, 2052, 357913941, false},
    {"YCbCr8bv444p", 21844, 133807, 477218588, false},
    {"YCbCr8bv444i", 21844, 133807, 477218588, false},
    {"YCbCrA8bv4444p", 16382, 2052, 357913941, false},
    {"YCbCrA8bv4444i", 16382, 2052, 357913941, false},
    {"YCbCr8bu444p", 21844, 133807, 477218588, false},
    {"YCbCr8bu444i", 21844, 133807, 477218588, false},
    {"YCbCrA8bu4444p", 16382, 2052, 357913941, false},
    {"YCbCrA8bu4444i", 16382, 2052, 357913941, false},
    {"YCbCr8bv422p", 32766, 4100, 715827881, false},
    {"YCbCr8bv422i", 32766, 4100, 715827881, false},
    {"YCbCrA8bv4224p", 21844, 133807, 477218587, false},
    {"YCbCrA8bv4224i", 21844, 133807, 477218587, false},
    {"YCbCr8bw422p", 32766, 4100, 715827881, false},
    {"YCbCr8bw422i", 32766, 4100, 715827881, false},
    {"YCbCr10bv444p", 2183, 16661, 55063684, true},
    {"YCbCr10bv444i", 2183, 16661, 55063684, true},
    {"YCbCrA10bv4444p", 1637, 65745, 41297763, true},
    {"YCbCrA10bv4444i", 1637, 65745, 41297763, true},
    {"YCbCr10bv422p", 3276, 131486, 82595525, true},
    {"YCbCr10bv422i", 3276, 131486, 82595525, true},
    {"YCbCrA10bv4224p", 2183, 16661, 55063683, true},
    {"YCbCrA10bv4224i", 2183, 16661, 55063683, true},
    {"RGB10bfp", 2183, 16661, 55063684, true},
    {"RGB10bfi", 2183, 16661, 55063684, true},
    {"RGBA10bfp", 1637, 65745, 41297763, true},
    {"RGBA10bfi", 1637, 65745, 41297763, true},
};

const Limit* LimitOf(const CodingInfo& c) {
  for (const Limit& l : kLimits)
    if (std::string(l.coding) == c.name) return &l;
  return nullptr;
}

// The coding of a routine: its own, or for a routine reached only by name
// (whose rows are a coding's in another form) the coding its name starts
// with.
const CodingInfo& CodingOf(const RoutineEntry& r) {
  if (const CodingInfo* c = FindCoding(r.coding)) return *c;
  const std::string name = r.name;
  const CodingInfo* best = nullptr;
  for (const CodingInfo& c : kCodings)
    if (name.rfind(std::string("Vorel") + c.name, 0) == 0 && (best == nullptr || strlen(c.name) > strlen(best->name)))
      best = &c;
  return *best;
}

// The query answers the exact bound below each limit and wraps at it; the
// issue's examples among them.
TEST(SizeLimits, EveryCodingsQueryWrapsFirstAtItsLimits) {
  for (const CodingInfo& c : kCodings) {
    SCOPED_TRACE(c.name);
    const Limit* l = LimitOf(c);
    ASSERT_NE(l, nullptr) << "every coding of every family has a row";
    EXPECT_EQ(Query(c, kWideRow, l->height - 1), ExactBound(c, kWideRow, l->height - 1));
    EXPECT_NE(Query(c, kWideRow, l->height), ExactBound(c, kWideRow, l->height));
    EXPECT_EQ(Query(c, kWideRow, l->height), l->answer);
    EXPECT_EQ(Query(c, l->width - 1, 1), ExactBound(c, l->width - 1, 1));
    EXPECT_NE(Query(c, l->width, 1), ExactBound(c, l->width, 1));
  }
  EXPECT_EQ(Query(*FindCoding(cf::kRGBA10bfp), kWideRow, 1636), 536608977u);
  EXPECT_EQ(Query(*FindCoding(cf::kRGBA10bfp), kWideRow, 1637), 65745u);
  EXPECT_EQ(Query(*FindCoding(cf::kYCbCrA10bv4224p), kWideRow, 2183), 16661u);
}

// ---------------------------------------------------------------------------
// Refusals.

// Buffers of one call as a caller sizes them from the header, mapped; the
// coded buffer's first 20 bytes (a header) marked.
struct CallBuffers {
  MappedBytes coded;
  MappedBytes image;
  MappedBytes rowBuffer;
  int32_t rowBytes;

  CallBuffers(const CodingInfo& c, PixelFormat format, int32_t width, int32_t height)
      : coded(size_t{kFrameHeaderBytes} + Query(c, width, height)),
        image(RoundUp(size_t(RowBytesOf(format, width)) * size_t(height), vorel::test::PageBytes())),
        rowBuffer(RowBufferQuery(c, width)),
        rowBytes(RowBytesOf(format, width)) {
    coded.Mark(kFrameHeaderBytes, 0xA5);
  }
  bool Valid() const { return coded.Valid() && image.Valid() && rowBuffer.Valid(); }
  // The stored row rounded up to 16 bytes, as the vector routes take it.
  static int32_t RowBytesOf(PixelFormat format, int32_t width) {
    return static_cast<int32_t>(RoundUp(size_t(StoredRowBytes(format, width)), 16));
  }
  // Nothing touched but the header bytes `header` (0 or 20).
  ::testing::AssertionResult Untouched(size_t header) const {
    if (!coded.UntouchedFrom(header)) return ::testing::AssertionFailure() << "coded buffer touched";
    if (!image.UntouchedFrom(0)) return ::testing::AssertionFailure() << "image touched";
    if (!rowBuffer.UntouchedFrom(0)) return ::testing::AssertionFailure() << "row buffer touched";
    return ::testing::AssertionSuccess();
  }
};

RoutineCall CallOf(CallBuffers& b, int32_t width, int32_t height, Cursor& c) {
  return RoutineCall{width, height, b.rowBytes, b.image.data(), 0, &c.wordPos, &c.bitPos, b.coded.data(),
                     b.rowBuffer.data(), 1};
}

// Whether a routine's argument checks take a row of this width (a null base
// address is then what they refuse, with 11, rather than the stride).
bool TakesWidth(const RoutineEntry& r, int32_t width) {
  Cursor c;
  uint32_t word = 0;
  const int32_t rowBytes = CallBuffers::RowBytesOf(r.format, width);
  const RoutineCall call{width, 1, rowBytes, nullptr, 0, &c.wordPos, &c.bitPos, &word, &word, 1};
  return r.call(call) == kVorelNullBaseAddr;
}

struct Size {
  int32_t width, height;
};

// The sizes at which a routine must refuse: the wrapping height at width
// 65536, and the wrapping width where its checks take such a row.
std::vector<Size> RefusedSizes(const RoutineEntry& r, const Limit& l) {
  std::vector<Size> sizes{{kWideRow, l.height}};
  if (TakesWidth(r, l.width)) sizes.push_back({l.width, 1});
  return sizes;
}

std::string Where(const std::string& what, Size s) {
  return what + " at " + std::to_string(s.width) + " x " + std::to_string(s.height);
}

// Every routine of every coding, encoders and decoders, scalar and vector,
// at each of its coding's limits: 10, the cursor as it was, nothing
// touched.
TEST(SizeLimits, EveryRoutineRefusesWhereItsQueryWraps) {
  std::vector<std::string> widthLimited;
  for (const vorel::test::Routine& r : vorel::test::AllRoutines()) {
    const CodingInfo& c = CodingOf(*r);
    const Limit* l = LimitOf(c);
    ASSERT_NE(l, nullptr) << c.name;
    for (const Size s : RefusedSizes(*r, *l)) {
      SCOPED_TRACE(Where(r->name, s));
      if (s.height == 1) widthLimited.push_back(c.name);
      CallBuffers b(c, r->format, s.width, s.height);
      ASSERT_TRUE(b.Valid());
      Cursor cursor{5, 0};
      EXPECT_EQ(r->call(CallOf(b, s.width, s.height, cursor)), kVorelBadRowBytes);
      EXPECT_EQ(cursor, (Cursor{5, 0}));
      EXPECT_TRUE(b.Untouched(0));
    }
  }
  // The width-limited cases are those the table names.
  for (const Limit& l : kLimits) {
    const bool taken = std::find(widthLimited.begin(), widthLimited.end(), l.coding) != widthLimited.end();
    EXPECT_EQ(taken, l.widthLimited) << l.coding;
  }
}

// The coding flags under which a family's encoder, or the universal one
// (Lf), chooses `coding` for a pixel format; -1 when none does.
int32_t FlagsChoosing(const FamilyDescription& d, PixelFormat format, CodingFormat coding) {
  for (uint32_t flags = 0; flags < 4; ++flags)
    if (d.entryPoints->codingFormatFor(format, flags) == coding) return static_cast<int32_t>(flags);
  return -1;
}
int32_t AnyFlagsChoosing(PixelFormat format, CodingFormat coding) {
  for (uint32_t flags = 0; flags < 4; ++flags)
    if (Lf(format, flags) == coding) return static_cast<int32_t>(flags);
  return -1;
}

// The header bytes an encoder writes for `coding`.
std::vector<uint8_t> HeaderOf(CodingFormat coding) {
  std::vector<uint8_t> h(kFrameHeaderBytes);
  WriteFrameHeader(h.data(), 0, coding);
  return h;
}

// The family entry points and the universal ones at each limit of every
// coding, for every layout its routines take: every encoder that chooses
// the coding for the layout writes the header, steps the cursor over it and
// refuses; every decoder and verify-decoder that reaches the coding's
// routine steps over that header and refuses, by the scalar and the vector
// route.
TEST(SizeLimits, EveryEntryPointRefusesWhereTheQueryWraps) {
  for (const vorel::test::Routine& r : vorel::test::AllRoutines()) {
    if (r->vector || FindCoding(r->coding) == nullptr) continue;
    const CodingInfo& c = *FindCoding(r->coding);
    const std::vector<uint8_t> written = HeaderOf(c.code);
    const int32_t anyFlags = AnyFlagsChoosing(r->format, c.code);
    for (const Size s : RefusedSizes(*r, *LimitOf(c))) {
      SCOPED_TRACE(Where(r->name, s));
      CallBuffers b(c, r->format, s.width, s.height);
      ASSERT_TRUE(b.Valid());
      const auto header = [&] { return std::vector<uint8_t>(b.coded.data(), b.coded.data() + kFrameHeaderBytes); };
      const auto refused = [&](const char* entry, CodecStatus status, const Cursor& cursor) {
        EXPECT_EQ(status, kVorelBadRowBytes) << entry;
        EXPECT_EQ(cursor, (Cursor{5, 0})) << entry;
        EXPECT_EQ(header(), written) << entry;
        EXPECT_TRUE(b.Untouched(kFrameHeaderBytes)) << entry;
      };
      if (r->direction == Direction::kEncode) {
        for (size_t i = 0; i < kFamilyCount; ++i) {
          const FamilyEntryPoints& e = *kFamilies[i]->entryPoints;
          const int32_t flags = FlagsChoosing(*kFamilies[i], r->format, c.code);
          if (flags < 0) continue;
          Cursor cursor;
          refused(e.name,
                  e.encode(r->format, static_cast<uint32_t>(flags), s.width, s.height, b.rowBytes, b.image.data(), 0,
                           &cursor.wordPos, &cursor.bitPos, b.coded.data()),
                  cursor);
        }
        if (anyFlags >= 0) {
          Cursor cursor;
          refused("VorelAnyEncode",
                  VorelAnyEncode(r->format, static_cast<uint32_t>(anyFlags), s.width, s.height, b.rowBytes,
                                 b.image.data(), &cursor.wordPos, &cursor.bitPos, b.coded.data()),
                  cursor);
        }
        continue;
      }
      std::memcpy(b.coded.data(), written.data(), written.size());
      for (const uint32_t decodeFlags : {0u, VOREL_DECODE_VECTOR_ALLOWED | VOREL_DECODE_SSE_AVAILABLE}) {
        SCOPED_TRACE("decode flags " + std::to_string(decodeFlags));
        Cursor cursor;
        const FamilyEntryPoints& owner = *FamilyOf(c.code)->entryPoints;
        refused(owner.name,
                owner.decode(r->format, s.width, s.height, b.rowBytes, b.image.data(), 0, &cursor.wordPos,
                             &cursor.bitPos, b.coded.data(), decodeFlags, b.rowBuffer.data()),
                cursor);
        cursor = Cursor{};
        refused("VorelAnyDecode",
                VorelAnyDecode(r->format, s.width, s.height, b.rowBytes, b.image.data(), 0, &cursor.wordPos,
                               &cursor.bitPos, b.coded.data(), decodeFlags, b.rowBuffer.data()),
                cursor);
        for (size_t i = 0; i < kFamilyCount; ++i) {
          const FamilyEntryPoints& e = *kFamilies[i]->entryPoints;
          const int32_t flags = FlagsChoosing(*kFamilies[i], r->format, c.code);
          if (flags < 0) continue;
          cursor = Cursor{};
          refused(e.name,
                  e.redecode(r->format, static_cast<uint32_t>(flags), s.width, s.height, b.rowBytes, b.image.data(),
                             0, &cursor.wordPos, &cursor.bitPos, b.coded.data(), decodeFlags, b.rowBuffer.data()),
                  cursor);
        }
        if (anyFlags >= 0 && FindPixelFormat(r->format)->model == ColourModel::kRGB) {
          cursor = Cursor{};
          refused("VorelAnyRedecode",
                  VorelAnyRedecode(r->format, static_cast<uint32_t>(anyFlags), s.width, s.height, b.rowBytes,
                                   b.image.data(), &cursor.wordPos, &cursor.bitPos, b.coded.data(), decodeFlags,
                                   b.rowBuffer.data()),
                  cursor);
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// A row below the limit.

// One coding of each family (with alpha, where it has one: the fewest
// pixels at the limit) and a layout its encoder codes it from.
struct LargeFrame {
  const char* family;
  CodingFormat coding;
  PixelFormat format;
  uint32_t codingFlags;
};
const LargeFrame kLargeFrames[] = {
    {"RGBA8bf", cf::kRGBA8bfp, pf::k32, VOREL_CODING_KEEP_ALPHA},
    {"YCbCrA8bv4224", cf::kYCbCrA8bv4224p, pf::kv408, VOREL_CODING_KEEP_ALPHA},
    {"YCbCr8bw422", cf::kYCbCr8bw422p, pf::kyuvu, 0},
    {"YCbCrA8bv4444", cf::kYCbCrA8bv4444p, pf::kv408, VOREL_CODING_KEEP_ALPHA},
    {"YCbCrA10bv4224", cf::kYCbCrA10bv4224p, pf::kV416, VOREL_CODING_KEEP_ALPHA},
    {"YCbCrA10bv4444", cf::kYCbCrA10bv4444p, pf::kV416, VOREL_CODING_KEEP_ALPHA},
    {"RGBA10bf", cf::kRGBA10bfp, pf::kb64a, VOREL_CODING_KEEP_ALPHA},
};

TEST(SizeLimits, EveryFamilyHasALargeFrame) {
  for (size_t i = 0; i < kFamilyCount; ++i) {
    const FamilyEntryPoints& e = *kFamilies[i]->entryPoints;
    const auto row = std::find_if(std::begin(kLargeFrames), std::end(kLargeFrames),
                                  [&](const LargeFrame& f) { return std::string(f.family) == e.name; });
    ASSERT_NE(row, std::end(kLargeFrames)) << e.name;
    EXPECT_EQ(e.codingFormatFor(row->format, row->codingFlags), row->coding) << e.name;
  }
}

class LargeFrameTest : public ::testing::TestWithParam<LargeFrame> {};

// An image of zeros, 65536 pixels wide and a row below the coding's limit,
// coded by the family's encoder into a coded buffer of exactly 20 +
// CodingBufferSize bytes before an inaccessible page, then decoded by the
// universal decoder (the vector route) over the image filled with 0xFF,
// with a row buffer of ImageBufferSize bytes: every sample comes back, the
// decoder ends on the encoder's cursor and the frame lies within the bound.
// The image's rows share a ring of 64 rows.
TEST_P(LargeFrameTest, ARowBelowTheLimitCodesAndDecodesWithinItsBuffers) {
  if (std::getenv("VOREL_LARGE_FRAMES") == nullptr)
    GTEST_SKIP() << "run by CTest's large-frame tests, in the optimised build only";
  const LargeFrame& p = GetParam();
  const CodingInfo& c = *FindCoding(p.coding);
  const FamilyEntryPoints& e = *FamilyOf(p.coding)->entryPoints;
  const int32_t width = kWideRow, height = LimitOf(c)->height - 1;
  const uint32_t bound = Query(c, width, height);
  ASSERT_EQ(bound, ExactBound(c, width, height));
  const auto rowBytes = static_cast<int32_t>(RoundUp(size_t(StoredRowBytes(p.format, width)), vorel::test::PageBytes()));
  vorel::test::RingImage image(rowBytes, height, 64);
  MappedBytes coded(size_t{kFrameHeaderBytes} + bound), rowBuffer(RowBufferQuery(c, width));
  ASSERT_TRUE(image.Valid() && coded.Valid() && rowBuffer.Valid());

  Cursor end;
  ASSERT_EQ(e.encode(p.format, p.codingFlags, width, height, rowBytes, image.data(), 0, &end.wordPos, &end.bitPos,
                     coded.data()),
            kVorelOk);
  const uint64_t used = (uint64_t(static_cast<uint32_t>(end.wordPos)) * 32 + end.bitPos + 7) / 8 - kFrameHeaderBytes;
  EXPECT_LE(used, coded.size());

  std::memset(image.period(), 0xFF, image.periodBytes());
  Cursor at;
  EXPECT_EQ(VorelAnyDecode(p.format, width, height, rowBytes, image.data(), 0, &at.wordPos, &at.bitPos, coded.data(),
                           VOREL_DECODE_VECTOR_ALLOWED | VOREL_DECODE_SSE_AVAILABLE, rowBuffer.data()),
            kVorelOk);
  EXPECT_EQ(at, end);
  const std::vector<uint8_t> zeros(image.periodBytes(), 0);
  EXPECT_EQ(std::memcmp(image.period(), zeros.data(), zeros.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Families, LargeFrameTest, ::testing::ValuesIn(kLargeFrames),
                         [](const ::testing::TestParamInfo<LargeFrame>& row) { return std::string(row.param.family); });

}  // namespace
