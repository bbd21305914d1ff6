// Sizes at the 32-bit limit, over the family registry: every routine,
// family entry point and universal entry point keeps to the bound its
// family's size query answers for the call's width and height, also where
// that answer has wrapped.
//
// Every size query answers in unsigned 32-bit arithmetic, each step of its
// formula modulo 2^32 (for the 10-bit codings the count of bits wraps before
// it is made bytes, so their answer is then not the bound modulo 2^32), and
// the routines keep to that answer all the same: a frame that fits codes and
// decodes, an encoder whose frame does not fit stops with 1, a decoder that
// reads past the answer with 4. The buffers are mapped as a caller sizes them
// from the header (a coded buffer of exactly 20 + CodingBufferSize bytes
// ending at an inaccessible page, an image of the stored rows, a row buffer
// of ImageBufferSize bytes), reserving no memory: a store or load past the
// coded buffer faults.
//
// kLimits holds, for every coding of every family, the first height at which
// its query wraps at width 65536 and what it answers there, and the first
// width at which it wraps in a single row.
//
// The frames of about 10^8 to 10^9 pixels (one a row below the limit for one
// coding of each family, and two that fit only in a wrapped answer) run in
// the optimised build only, where CTest runs them as tests of their own
// (VOREL_LARGE_FRAMES).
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
#include "support/reduced.h"
#include "support/routines.h"
#include "support/size_queries.h"
#include "support/table_rows.h"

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
};
const Limit kLimits[] = {
    {"RGB8bfp", 21844, 133807, 477218588},
    {"RGB8bfi", 21844, 133807, 477218588},
    {"RGBA8bfp", 16382, 2052, 357913941},
    {"RGBA8bfi", 16382, 2052, 357913941},
    {"YCbCr8bv444p", 21844, 133807, 477218588},
    {"YCbCr8bv444i", 21844, 133807, 477218588},
    {"YCbCrA8bv4444p", 16382, 2052, 357913941},
    {"YCbCrA8bv4444i", 16382, 2052, 357913941},
    {"YCbCr8bu444p", 21844, 133807, 477218588},
    {"YCbCr8bu444i", 21844, 133807, 477218588},
    {"YCbCrA8bu4444p", 16382, 2052, 357913941},
    {"YCbCrA8bu4444i", 16382, 2052, 357913941},
    {"YCbCr8bv422p", 32766, 4100, 715827881},
    {"YCbCr8bv422i", 32766, 4100, 715827881},
    {"YCbCrA8bv4224p", 21844, 133807, 477218587},
    {"YCbCrA8bv4224i", 21844, 133807, 477218587},
    {"YCbCr8bw422p", 32766, 4100, 715827881},
    {"YCbCr8bw422i", 32766, 4100, 715827881},
    {"YCbCr10bv444p", 2183, 16661, 55063684},
    {"YCbCr10bv444i", 2183, 16661, 55063684},
    {"YCbCrA10bv4444p", 1637, 65745, 41297763},
    {"YCbCrA10bv4444i", 1637, 65745, 41297763},
    {"YCbCr10bv422p", 3276, 131486, 82595525},
    {"YCbCr10bv422i", 3276, 131486, 82595525},
    {"YCbCrA10bv4224p", 2183, 16661, 55063683},
    {"YCbCrA10bv4224i", 2183, 16661, 55063683},
    {"RGB10bfp", 2183, 16661, 55063684},
    {"RGB10bfi", 2183, 16661, 55063684},
    {"RGBA10bfp", 1637, 65745, 41297763},
    {"RGBA10bfi", 1637, 65745, 41297763},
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

// The query answers the exact bound below each limit and wraps at it, and
// its answer at the first wrapping height is the table's (worked out by the
// header's formulas, each step modulo 2^32).
TEST(SizeLimits, EveryCodingsQueryWrapsFirstAtItsLimits) {
  vorel::test::ExpectRowForEveryCoding("kLimits", kLimits,
                                       [](const Limit& l, const CodingInfo& c) { return std::string(l.coding) == c.name; });
  for (const CodingInfo& c : kCodings) {
    SCOPED_TRACE(c.name);
    const Limit* l = LimitOf(c);
    if (l == nullptr) continue;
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
// At the first wrapping height.

struct Size {
  int32_t width, height;
};

std::string Where(const std::string& what, Size s) {
  return what + " at " + std::to_string(s.width) + " x " + std::to_string(s.height);
}

// Fast noise for images and coded rows.
void FillNoise(uint8_t* p, size_t n, uint64_t seed) {
  for (size_t i = 0; i < n; i += 8) {
    seed += 0x9E3779B97F4A7C15u;
    uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    std::memcpy(p + i, &z, std::min<size_t>(8, n - i));
  }
}

// Where the routines run at a limit: the first height at which the
// coding's query wraps at the row's width. At full size the row is 65536
// pixels wide and the height the table's; reduced (under the sanitizers,
// tests/support/reduced.h), where a row of that width costs a hundred
// times more, 4096 pixels wide, at that width's own first wrapping height.
struct AtLimit {
  int32_t width, height;
};
AtLimit LimitAt(const CodingInfo& c, const Limit& l) {
  if (!vorel::test::Reduced()) return {kWideRow, l.height};
  constexpr int32_t kNarrowRow = 4096;
  int32_t low = 1, high = 1 << 20;  // takes low, wraps at high
  while (high - low > 1) {
    const int32_t mid = (low + high) / 2;
    (Query(c, kNarrowRow, mid) == ExactBound(c, kNarrowRow, mid) ? low : high) = mid;
  }
  return {kNarrowRow, high};
}

// The images of one layout at a width, `tallest` rows: rows of noise for
// the encoders (every row goes raw, and a raw row is larger than every
// answer at the first wrapping height, so no frame fits), and a
// destination for the decoders; their rows lie in two megapixels of
// memory.
struct LayoutImages {
  int32_t width, tallest, rowBytes;
  vorel::test::RingImage noise;
  vorel::test::RingImage destination;

  LayoutImages(PixelFormat format, int32_t width_, int32_t tallest_)
      : width(width_),
        tallest(tallest_),
        rowBytes(static_cast<int32_t>(RoundUp(size_t(StoredRowBytes(format, width)), vorel::test::PageBytes()))),
        noise(rowBytes, tallest, (1 << 21) / width),
        destination(rowBytes, tallest, (1 << 21) / width) {
    if (noise.Valid()) FillNoise(noise.period(), noise.periodBytes(), format);
  }
  bool Valid() const { return noise.Valid() && destination.Valid(); }
};

// The coded buffer and row buffer of one call as a caller sizes them from
// the header: the header's 20 bytes, then noise for the decoders' rows.
struct CodedBuffers {
  MappedBytes coded;
  MappedBytes rowBuffer;
  uint32_t answer;

  CodedBuffers(const CodingInfo& c, AtLimit at)
      : coded(size_t{kFrameHeaderBytes} + Query(c, at.width, at.height)),
        rowBuffer(RowBufferQuery(c, at.width)),
        answer(Query(c, at.width, at.height)) {
    if (coded.Valid()) FillNoise(coded.data(), coded.size(), c.code);
  }
  bool Valid() const { return coded.Valid() && rowBuffer.Valid(); }
};

// A routine that stops with a fault leaves its end cursor up to a row past
// the coded buffer, though it stored and loaded nothing there: at most
// 8 x width + 12 bytes past 20 + the answer, counted from the header's word
// 0 (the rows start at word `start`, which the end word counts twice).
::testing::AssertionResult WithinARowOfTheBuffer(const Cursor& end, int32_t start, uint32_t answer, int32_t width) {
  const int64_t endBytes = (int64_t{end.wordPos} - start) * 4 + (end.bitPos + 7) / 8;
  const int64_t most = int64_t{kFrameHeaderBytes} + answer + 8 * int64_t{width} + 12;
  if (endBytes > most) return ::testing::AssertionFailure() << "end at byte " << endBytes << ", past " << most;
  return ::testing::AssertionSuccess();
}
// An encoder stopped with 1 where its frame passed the answer: its end
// word lies past the bound's last word, counted from the rows' start word
// `start` and added to it, unwrapped, and within a row of the buffer.
::testing::AssertionResult StoppedPastTheAnswer(CodecStatus s, const Cursor& end, int32_t start, uint32_t answer,
                                                int32_t width) {
  if (s != kVorelCodedBoundExceeded) return ::testing::AssertionFailure() << "status " << s;
  const int64_t endWord = int64_t{end.wordPos} - start;
  if (endWord < start + int64_t{answer} / 4 - 1) return ::testing::AssertionFailure() << "end word " << endWord;
  return WithinARowOfTheBuffer(end, start, answer, width);
}
// A decoder stopped with a fault of 1 to 5, its cursor not before the rows'
// start (counted twice) and within a row of the buffer.
::testing::AssertionResult StoppedWithAFault(CodecStatus s, const Cursor& end, int32_t start, uint32_t answer,
                                             int32_t width) {
  if (s < kVorelCodedBoundExceeded || s > kVorelSourceRow) return ::testing::AssertionFailure() << "status " << s;
  if (end.wordPos < 2 * start) return ::testing::AssertionFailure() << "end word " << end.wordPos;
  return WithinARowOfTheBuffer(end, start, answer, width);
}

// The routines of every coding that has a limit, by layout.
std::vector<std::pair<PixelFormat, std::vector<vorel::test::Routine>>> RoutinesByLayout() {
  std::vector<std::pair<PixelFormat, std::vector<vorel::test::Routine>>> byLayout;
  for (const vorel::test::Routine& r : vorel::test::AllRoutines()) {
    auto at = std::find_if(byLayout.begin(), byLayout.end(), [&](const auto& e) { return e.first == r->format; });
    if (at == byLayout.end()) at = byLayout.insert(byLayout.end(), {r->format, {}});
    at->second.push_back(r);
  }
  return byLayout;
}

// Calls f(routine, its coding, where it runs, the layout's images, the
// call's coded buffers) for every routine at its coding's first wrapping
// height; the images of a layout are made once for all its routines.
template <class F>
void AtEveryLimit(F&& f) {
  for (const auto& [format, routines] : RoutinesByLayout()) {
    std::vector<AtLimit> limits;
    for (const vorel::test::Routine& r : routines) {
      const Limit* l = LimitOf(CodingOf(*r));
      ASSERT_NE(l, nullptr) << CodingOf(*r).name;
      limits.push_back(LimitAt(CodingOf(*r), *l));
    }
    int32_t tallest = 0;
    for (const AtLimit& at : limits) tallest = std::max(tallest, at.height);
    const LayoutImages images(format, limits.front().width, tallest);
    ASSERT_TRUE(images.Valid());
    for (size_t i = 0; i < routines.size(); ++i) {
      const vorel::test::Routine& r = routines[i];
      const CodingInfo& c = CodingOf(*r);
      const AtLimit at = limits[i];
      SCOPED_TRACE(Where(r->name, {at.width, at.height}));
      ASSERT_NE(Query(c, at.width, at.height), ExactBound(c, at.width, at.height));
      CodedBuffers b(c, at);
      ASSERT_TRUE(b.Valid());
      f(r, c, at, images, b);
    }
  }
}

// Every routine of every coding, encoders and decoders, scalar and vector,
// at its coding's first wrapping height (at width 65536; see LimitAt), with
// a coded buffer of exactly 20 + the wrapped answer before an inaccessible
// page: the encoders stop with 1 once their frame passes the answer, the
// decoders of noise rows with a fault of 1 to 5, neither refusing the size
// nor touching a byte past the buffer.
TEST(SizeLimits, EveryRoutineKeepsToTheWrappedAnswer) {
  AtEveryLimit([](const vorel::test::Routine& r, const CodingInfo&, AtLimit l, const LayoutImages& images,
                  CodedBuffers& b) {
    const bool encoder = r->direction == Direction::kEncode;
    Cursor cursor{5, 0};
    const RoutineCall call{l.width,
                           l.height,
                           images.rowBytes,
                           (encoder ? images.noise : images.destination).data(),
                           0,
                           &cursor.wordPos,
                           &cursor.bitPos,
                           b.coded.data(),
                           b.rowBuffer.data(),
                           1};
    const CodecStatus s = r->call(call);
    if (encoder) {
      EXPECT_TRUE(StoppedPastTheAnswer(s, cursor, 5, b.answer, l.width));
    } else {
      EXPECT_TRUE(StoppedWithAFault(s, cursor, 5, b.answer, l.width));
    }
  });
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

// The family entry points and the universal ones at the first wrapping
// height of every coding (at width 65536; see LimitAt), for every layout
// its routines take: every encoder that chooses the coding for the layout
// writes the header and stops with 1 past the answer; every decoder and
// verify-decoder that reaches the coding's routine, by the scalar and the
// vector route, steps over the header and stops with a fault of 1 to 5 in
// the noise rows after it.
TEST(SizeLimits, EveryEntryPointKeepsToTheWrappedAnswer) {
  AtEveryLimit([](const vorel::test::Routine& r, const CodingInfo& c, AtLimit l, const LayoutImages& images,
                  CodedBuffers& b) {
    if (r->vector || FindCoding(r->coding) == nullptr) return;
    const PixelFormat format = r->format;
    const std::vector<uint8_t> written = HeaderOf(c.code);
    const int32_t anyFlags = AnyFlagsChoosing(format, c.code);
    const auto header = [&] { return std::vector<uint8_t>(b.coded.data(), b.coded.data() + kFrameHeaderBytes); };
    if (r->direction == Direction::kEncode) {
      const auto stopped = [&](const char* entry, CodecStatus status, const Cursor& cursor) {
        EXPECT_TRUE(StoppedPastTheAnswer(status, cursor, 5, b.answer, l.width)) << entry;
        EXPECT_EQ(header(), written) << entry;
      };
      for (size_t i = 0; i < kFamilyCount; ++i) {
        const FamilyEntryPoints& e = *kFamilies[i]->entryPoints;
        const int32_t flags = FlagsChoosing(*kFamilies[i], format, c.code);
        if (flags < 0) continue;
        Cursor cursor;
        stopped(e.name,
                e.encode(format, static_cast<uint32_t>(flags), l.width, l.height, images.rowBytes, images.noise.data(),
                         0, &cursor.wordPos, &cursor.bitPos, b.coded.data()),
                cursor);
      }
      if (anyFlags >= 0) {
        Cursor cursor;
        stopped("VorelAnyEncode",
                VorelAnyEncode(format, static_cast<uint32_t>(anyFlags), l.width, l.height, images.rowBytes,
                               images.noise.data(), &cursor.wordPos, &cursor.bitPos, b.coded.data()),
                cursor);
      }
      return;
    }
    std::memcpy(b.coded.data(), written.data(), written.size());
    const auto stopped = [&](const char* entry, CodecStatus status, const Cursor& cursor) {
      EXPECT_TRUE(StoppedWithAFault(status, cursor, 5, b.answer, l.width)) << entry;
    };
    uint8_t* destination = images.destination.data();
    for (const uint32_t decodeFlags : {0u, VOREL_DECODE_VECTOR_ALLOWED | VOREL_DECODE_SSE_AVAILABLE}) {
      SCOPED_TRACE("decode flags " + std::to_string(decodeFlags));
      Cursor cursor;
      const FamilyEntryPoints& owner = *FamilyOf(c.code)->entryPoints;
      stopped(owner.name,
              owner.decode(format, l.width, l.height, images.rowBytes, destination, 0, &cursor.wordPos, &cursor.bitPos,
                           b.coded.data(), decodeFlags, b.rowBuffer.data()),
              cursor);
      cursor = Cursor{};
      stopped("VorelAnyDecode",
              VorelAnyDecode(format, l.width, l.height, images.rowBytes, destination, 0, &cursor.wordPos,
                             &cursor.bitPos, b.coded.data(), decodeFlags, b.rowBuffer.data()),
              cursor);
      for (size_t i = 0; i < kFamilyCount; ++i) {
        const FamilyEntryPoints& e = *kFamilies[i]->entryPoints;
        const int32_t flags = FlagsChoosing(*kFamilies[i], format, c.code);
        if (flags < 0) continue;
        cursor = Cursor{};
        stopped(e.name,
                e.redecode(format, static_cast<uint32_t>(flags), l.width, l.height, images.rowBytes, destination, 0,
                           &cursor.wordPos, &cursor.bitPos, b.coded.data(), decodeFlags, b.rowBuffer.data()),
                cursor);
      }
      if (anyFlags >= 0 && FindPixelFormat(format)->model == ColourModel::kRGB) {
        cursor = Cursor{};
        stopped(
            "VorelAnyRedecode",
            VorelAnyRedecode(format, static_cast<uint32_t>(anyFlags), l.width, l.height, images.rowBytes, destination,
                             &cursor.wordPos, &cursor.bitPos, b.coded.data(), decodeFlags, b.rowBuffer.data()),
            cursor);
      }
    }
  });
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
  vorel::test::ExpectRowForEveryFamily("kLargeFrames", kLargeFrames, [](const LargeFrame& f, const FamilyDescription& d) {
    return std::string(f.family) == d.entryPoints->name;
  });
  for (const LargeFrame& f : kLargeFrames) {
    const FamilyDescription* d = FamilyOf(f.coding);
    ASSERT_NE(d, nullptr) << f.family;
    EXPECT_STREQ(d->entryPoints->name, f.family);
    EXPECT_EQ(d->entryPoints->codingFormatFor(f.format, f.codingFlags), f.coding) << f.family;
  }
}

// Fills an image of `height` rows whose rows share a ring of 64 with
// `pixel` (one pixel of the layout, repeated; none leaves zeros), codes it
// with the family's encoder into a coded buffer of exactly 20 + `bound`
// bytes before an inaccessible page, then decodes it with the universal
// decoder (the vector route) over the image filled with 0xFF, with a row
// buffer of ImageBufferSize bytes: every stored row comes back and the
// decoder ends on the encoder's cursor. Returns the frame's bytes by the
// header's rule (the header and the coded rows), -1 where it did not code.
int64_t RoundTripInRing(const CodingInfo& c, PixelFormat format, uint32_t codingFlags, int32_t width, int32_t height,
                        uint32_t bound, const std::vector<uint8_t>& pixel) {
  const FamilyEntryPoints& e = *FamilyOf(c.code)->entryPoints;
  const auto rowBytes =
      static_cast<int32_t>(RoundUp(size_t(StoredRowBytes(format, width)), vorel::test::PageBytes()));
  vorel::test::RingImage image(rowBytes, height, 64);
  MappedBytes coded(size_t{kFrameHeaderBytes} + bound), rowBuffer(RowBufferQuery(c, width));
  if (!image.Valid() || !coded.Valid() || !rowBuffer.Valid()) {
    ADD_FAILURE() << "no room for the mappings";
    return -1;
  }
  for (size_t i = 0; !pixel.empty() && i < image.periodBytes(); i += pixel.size())
    std::memcpy(image.period() + i, pixel.data(), pixel.size());
  const std::vector<uint8_t> source(image.period(), image.period() + image.periodBytes());

  Cursor end;
  const CodecStatus s = e.encode(format, codingFlags, width, height, rowBytes, image.data(), 0, &end.wordPos,
                                 &end.bitPos, coded.data());
  EXPECT_EQ(s, kVorelOk);
  if (s != kVorelOk || end.wordPos <= 0) return -1;

  std::memset(image.period(), 0xFF, image.periodBytes());
  Cursor at;
  EXPECT_EQ(VorelAnyDecode(format, width, height, rowBytes, image.data(), 0, &at.wordPos, &at.bitPos, coded.data(),
                           VOREL_DECODE_VECTOR_ALLOWED | VOREL_DECODE_SSE_AVAILABLE, rowBuffer.data()),
            kVorelOk);
  EXPECT_EQ(at, end);
  const size_t stored = size_t(StoredRowBytes(format, width));
  for (size_t row = 0; row < image.periodBytes() / size_t(rowBytes); ++row) {
    const size_t offset = row * size_t(rowBytes);
    if (std::memcmp(image.period() + offset, source.data() + offset, stored) != 0) {
      ADD_FAILURE() << "row " << row << " of the ring differs";
      break;
    }
  }
  return (int64_t{end.wordPos} * 32 + end.bitPos + 7) / 8 - kFrameHeaderBytes;
}

class LargeFrameTest : public ::testing::TestWithParam<LargeFrame> {};

// An image of zeros, 65536 pixels wide and a row below the coding's limit,
// coded by the family's encoder into a coded buffer of exactly 20 +
// CodingBufferSize bytes and decoded back (RoundTripInRing): the frame lies
// within the bound.
TEST_P(LargeFrameTest, ARowBelowTheLimitCodesAndDecodesWithinItsBuffers) {
  if (std::getenv("VOREL_LARGE_FRAMES") == nullptr)
    GTEST_SKIP() << "run by CTest's large-frame tests, in the optimised build only";
  const LargeFrame& p = GetParam();
  const CodingInfo& c = *FindCoding(p.coding);
  const Limit* l = LimitOf(c);
  ASSERT_NE(l, nullptr) << "kLimits has no row for coding " << c.name;
  const int32_t width = kWideRow, height = l->height - 1;
  const uint32_t bound = Query(c, width, height);
  ASSERT_EQ(bound, ExactBound(c, width, height));
  const int64_t frame = RoundTripInRing(c, p.format, p.codingFlags, width, height, bound, {});
  EXPECT_GE(frame, 0);
  EXPECT_LE(frame, int64_t{kFrameHeaderBytes} + bound);
}

INSTANTIATE_TEST_SUITE_P(Families, LargeFrameTest, ::testing::ValuesIn(kLargeFrames),
                         [](const ::testing::TestParamInfo<LargeFrame>& row) { return std::string(row.param.family); });

// ---------------------------------------------------------------------------
// Frames that fit only in a wrapped answer.

// A flat image of 32767 x 6550 pixels of a layout with alpha, coded with
// alpha in a 10-bit coding whose answer there has wrapped (to about half
// its exact bound, 20 bits a pixel) and still holds the frame: 13 bits a
// pixel into "ARGX", 10 into "CA4p".
struct WrappedFrame {
  const char* name;
  CodingFormat coding;
  PixelFormat format;
  uint32_t codingFlags;
  uint8_t pixel[8];  // one pixel of the layout, in memory order
};
const WrappedFrame kWrappedFrames[] = {
    // "b64a": A R' G' B', 16-bit BE; into "ARGX".
    {"ARGX_from_b64a",
     cf::kRGBA10bfp,
     pf::kb64a,
     VOREL_CODING_KEEP_ALPHA,
     {0xFF, 0xC0, 0x80, 0x40, 0x40, 0x00, 0x20, 0xC0}},
    // "V416": Cr Cb Y' A, 16-bit LE; into "CA4p".
    {"CA4p_from_V416",
     cf::kYCbCrA10bv4444p,
     pf::kV416,
     VOREL_CODING_KEEP_ALPHA,
     {0x40, 0x70, 0x00, 0x90, 0xC0, 0x5A, 0x00, 0xE0}},
};

class WrappedFrameTest : public ::testing::TestWithParam<WrappedFrame> {};

// Coded by the family's encoder into a coded buffer of exactly 20 + the
// wrapped answer and decoded back (RoundTripInRing): the frame lies within
// the answer, and fills more than half of it.
TEST_P(WrappedFrameTest, CodesAndDecodesWithinTheWrappedAnswer) {
  if (std::getenv("VOREL_LARGE_FRAMES") == nullptr)
    GTEST_SKIP() << "run by CTest's large-frame tests, in the optimised build only";
  const WrappedFrame& p = GetParam();
  const CodingInfo& c = *FindCoding(p.coding);
  const int32_t width = 32767, height = 6550;
  const uint32_t answer = Query(c, width, height);
  ASSERT_EQ(answer, 536511297u);
  ASSERT_EQ(ExactBound(c, width, height), 1073382209u);
  const int64_t frame = RoundTripInRing(c, p.format, p.codingFlags, width, height, answer,
                                        std::vector<uint8_t>(std::begin(p.pixel), std::end(p.pixel)));
  EXPECT_LE(frame, int64_t{kFrameHeaderBytes} + answer);
  EXPECT_GT(frame, int64_t{answer} / 2) << "a frame that the answer holds, not one far below it";
}

INSTANTIATE_TEST_SUITE_P(Wrapped, WrappedFrameTest, ::testing::ValuesIn(kWrappedFrames),
                         [](const ::testing::TestParamInfo<WrappedFrame>& row) { return std::string(row.param.name); });

}  // namespace
