// The compressors' queries, settings and sequence setup: the estimates and
// coded-size bounds of every compressor, the settings lists and their
// functions, the publication of settings, the settings text, and the source
// format, published values, name and verification buffers PreCompress
// leaves, with every failure injected and nothing alive after Close.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "components/family_binding.h"
#include "components/settings_dialog.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "platform/platform.h"
#include "platform/state.h"
#include "support/host.h"
#include "support/table_rows.h"

namespace vorel::test {
namespace {

namespace p = vorel::platform;

// The compressors, index 0 to 7 (Qe_, Qe0..Qe6) as CompressorAt counts
// them.
constexpr size_t kCompressors = 8;
// Ties the hand-written 8 to the library's own count. The tables below are indexed by compressor
// without a bounds check in the loops, so a ninth compressor has to stop the build here; otherwise
// it would go untested, or a loop extended to it would read past their ends.
static_assert(kCompressors == kCompressorCount,
              "kNames, kCodecTypes and the other tables of a row per compressor have no row for some compressor");
const char* const kNames[] = {"Qe_", "Qe0", "Qe1", "Qe2", "Qe3", "Qe4", "Qe5", "Qe6"};
// Each compressor's codec type, which is also the key that must stand first in its settings list.
// The order follows the compressors and not the digits: index 1 is "Tul7" and index 7 is "Tul4".
// Index 0 holds "Tul0", the generic compressor's list key, although its record carries a codec
// type of 0 until one is taken over.
const char* const kCodecTypes[] = {"Tul0", "Tul7", "Tul1", "Tul5", "Tul2", "Tul6", "Tul3", "Tul4"};
static_assert(std::size(kNames) == kCompressors, "kNames has no row for some compressor");
static_assert(std::size(kCodecTypes) == kCompressors, "kCodecTypes has no row for some compressor");
// Positions in the per-compressor tables, named by codec type. A test that singles out a
// compressor uses these instead of digits, because the digit in the codec type is not the index:
// kTul4 is 7, for example.
constexpr size_t kGeneric = 0, kTul7 = 1, kTul1 = 2, kTul5 = 3, kTul2 = 4, kTul6 = 5, kTul3 = 6, kTul4 = 7;

// Reads exactly four characters by index and never looks for a terminator, so a code that starts
// with zero bytes, as two rows of kFallbacks do, comes out whole. A shorter string would be read
// past its end.
uint32_t Code(const char* s) { return VOREL_FOURCC(s[0], s[1], s[2], s[3]); }

// The fixture of most tests here. Open makes a live instance from a compressor index, and Record
// exposes the globals behind it, so a test can put an instance into a state directly (a codec
// type, a setting, no vector code) and then see what a call made through the component's entry
// does with it.
class CompressorTest : public InstancesTest {
 protected:
  // The qualified call matters: this declaration hides the base class's Open, so an unqualified
  // one would call itself without end. Compressor index 0 is component kFirstCompressor in the
  // base class's numbering.
  VorelInstance Open(size_t i) { return InstancesTest::Open(kFirstCompressor + i); }
  // Returns a reference into the instance's own storage and not a copy. Writes through it are seen
  // by the next call, and references taken before a call show what that call changed. It is only
  // usable while the instance is open.
  static VorelCompressorGlobals& Record(VorelInstance instance) {
    return *static_cast<VorelCompressorGlobals*>(instance->storage);
  }
};

// ---------------------------------------------------------------------------
// Compression time.

int32_t Time(VorelInstance instance, VorelPixMapHandle source, const VorelRect* rect, uint32_t* time,
             uint32_t* spatial = nullptr, uint32_t* temporal = nullptr) {
  // Selector 1 takes its six arguments in this order: source, rectangle, depth, the two qualities,
  // time. The quality pointers default to null, so the calls that ask for the time alone also
  // check that absent quality pointers are accepted.
  return Call(instance, 1, {Slot(source), Slot(rect), 32, Slot(spatial), Slot(temporal), Slot(time)});
}

// Takes the corners as left, top, right, bottom and stores them in the structure's order of top,
// left, bottom, right. Rect(10, 20, 730, 506) is therefore 720 wide and 486 high; filling the
// structure directly in the argument order would swap the axes.
VorelRect Rect(int16_t left, int16_t top, int16_t right, int16_t bottom) { return VorelRect{top, left, bottom, right}; }

// The estimates, worked from the compressors' figures at 720 x 486 and at
// the largest rectangle (65535 x 65535, whose products pass 32 bits), speed 7.
struct TimeRow {
  // Index as in kNames. The generic compressor has several rows, because its estimate follows the
  // codec type in its record; a family compressor has one.
  size_t compressor;
  const char* codecType;  // the generic compressor's sequence, else null
  uint32_t at720, atLargest;
};
// The first row worked through: 720 x 486 x 24 = 8,398,080, + 2, / 864000 = 9 in whole numbers,
// then 9 x 1000 / 7 = 1285. The cut to 9 comes before the speed is applied; carrying 9.72 through
// would give 1388. At 16 bits a pixel the same steps give 6 and then 857.
const TimeRow kTimes[] = {
    {kGeneric, nullptr, 1285, 17043000},  // 24 bits per pixel, + 2, / 864000
    {kGeneric, "Tul3", 857, 11362000},   {kGeneric, "Tul4", 857, 11362000},  {kGeneric, "Tul5", 1714, 21303714},
    {kGeneric, "Tul7", 1714, 21303714},  {kGeneric, "Tul6", 1142, 14202428}, {kGeneric, "Tul1", 1285, 17043000},
    {kTul7, nullptr, 2714, 34086000},    {kTul1, nullptr, 1285, 17043000},   {kTul5, nullptr, 1714, 22724000},
    {kTul2, nullptr, 1285, 17043000},    {kTul6, nullptr, 2428, 30298571},   {kTul3, nullptr, 857, 11362000},
    {kTul4, nullptr, 857, 11362000},
};

// Runs each row on an instance of its own, first on an ordinary rectangle and then on the largest
// one the coordinates allow. The codec type is written straight into the record, so no sequence
// setup is involved in the estimate.
TEST_F(CompressorTest, CompressionTimeFromEachCompressorsFigure) {
  // A row counts for a component when CompressorAt of its index is that very component. This ties
  // the indexes in kTimes to the order of the component list, which the loop below takes for
  // granted.
  ExpectRowFor(
      "kTimes", "compressor", Compressors(), ComponentName, kTimes,
      [](const TimeRow& row, const VorelComponent* c) { return CompressorAt(row.compressor) == c; });
  // The expected times contain a division by this speed, so the table holds for 7 only. It has to
  // be set before the first estimate is asked for.
  VorelHostSetProcessorSpeed(7);
  for (const TimeRow& row : kTimes) {
    SCOPED_TRACE(std::string(kNames[row.compressor]) + " " + (row.codecType ? row.codecType : ""));
    VorelInstance instance = Open(row.compressor);
    // Only the generic compressor's rows name a codec type. Its row without one leaves the field
    // at the 0 it has after Open, and that row expects the 24-bit figure.
    if (row.codecType != nullptr) Record(instance).codecType = Code(row.codecType);
    // All three start at 1, a value no row expects, so an output that the call leaves unwritten
    // cannot pass for a right answer.
    uint32_t time = 1, spatial = 1, temporal = 1;
    // The origin is away from zero on both axes, so an estimate that took right and bottom for the
    // width and height would give a different time than the 720 x 486 one.
    const VorelRect r = Rect(10, 20, 730, 506);
    EXPECT_EQ(Time(instance, nullptr, &r, &time, &spatial, &temporal), 0);
    EXPECT_EQ(time, row.at720);
    EXPECT_EQ(spatial, 0x400u);
    EXPECT_EQ(temporal, 0u);
    // 32767 - (-32768) = 65535 on each side, which a 16-bit difference cannot hold. The area,
    // 4,294,836,225, still fits 32 unsigned bits, but not once it is multiplied by the bits per
    // pixel, so the estimate needs 64-bit products.
    const VorelRect largest = Rect(-32768, -32768, 32767, 32767);
    EXPECT_EQ(Time(instance, nullptr, &largest, &time), 0);
    EXPECT_EQ(time, row.atLargest);
    Close(instance);
  }
}

// Follows the choice of size on one instance: a rectangle if there is one, else the bounds of the
// pixel map, else nothing. The time goes back to 99 before each case that expects a stored value,
// which tells a stored 0 from an output left alone.
TEST_F(CompressorTest, CompressionTimeOfEmptySourcesAndWithoutSpeed) {
  VorelHostSetProcessorSpeed(7);
  VorelInstance instance = Open(kTul3);
  VorelPixMap map{};
  map.bounds = Rect(0, 0, 720, 486);
  // A handle is a pointer to a master pointer, so the address of this local stands in for a real
  // pixel map handle without allocating anything.
  VorelPixMap* master = &map;
  uint32_t time = 99, spatial = 1, temporal = 1;
  // Without a rectangle the pixel map's bounds; with neither, 0.
  EXPECT_EQ(Time(instance, &master, nullptr, &time), 0);
  // The bounds are 720 x 486 and this compressor's figure is 16 bits a pixel: 5,598,722 / 864000 =
  // 6, and 6000 / 7 = 857, as in kTimes.
  EXPECT_EQ(time, 857u);
  time = 99;
  EXPECT_EQ(Time(instance, nullptr, nullptr, &time), 0);
  EXPECT_EQ(time, 0u);
  // A handle that exists but whose master pointer is null counts as no source at all. It gives 0
  // with success, like a null handle.
  VorelPixMap* none = nullptr;
  time = 99;
  EXPECT_EQ(Time(instance, &none, nullptr, &time), 0);
  EXPECT_EQ(time, 0u);
  // Empty and negative rectangles: 0, the qualities still stored.
  for (const VorelRect& r : {Rect(5, 5, 5, 400), Rect(0, 0, 720, 0), Rect(720, 0, 0, 486), Rect(0, 486, 720, 0)}) {
    time = 99;
    spatial = temporal = 1;
    // The pixel map is passed along with the empty rectangle. The 0 therefore also shows that a
    // rectangle which is present decides alone; falling back to the map's bounds would give 857.
    EXPECT_EQ(Time(instance, &master, &r, &time, &spatial, &temporal), 0);
    EXPECT_EQ(time, 0u);
    EXPECT_EQ(spatial, 0x400u);
    EXPECT_EQ(temporal, 0u);
  }
  // With a speed of 0 there is nothing to divide by. The call still succeeds and stores 0, so a
  // host that does not know its speed gets no estimate and no error.
  VorelHostSetProcessorSpeed(0);
  time = 99;
  EXPECT_EQ(Time(instance, &master, nullptr, &time), 0);
  EXPECT_EQ(time, 0u);
  // The time is the one output that must be present. Asking for a quality alone is refused.
  EXPECT_EQ(Time(instance, &master, nullptr, nullptr, &spatial), VOREL_HOST_BAD_ARGUMENT);
  // Direct calls the component's entry with null storage, here with selector 1 and its six
  // arguments. The time pointer is good, so the refusal comes from the missing record.
  EXPECT_EQ(Direct(&Qe5, nullptr, 1, 6, {0, 0, 0, 0, 0, Slot(&time)}), VOREL_HOST_BAD_ARGUMENT);
}

// ---------------------------------------------------------------------------
// Largest coded frame.

// A stored frame beyond its coded data: the 20-byte header and the 20
// bytes every frame carries after its coded data.
constexpr uint64_t kFrameOverhead = 40;

// Selector 2 takes five arguments, with the rectangle second and the result last. The source stays
// 0 throughout, so the answers in these tests can depend only on the rectangle, the compressor and
// its record.
int32_t MaxSize(VorelInstance instance, const VorelRect* rect, int32_t* size) {
  return Call(instance, 2, {0, Slot(rect), 32, 0, Slot(size)});
}

// The codings of each codec type's set, as the compressors consult them.
std::vector<CodingFormat> SetOf(const char* codecType) {
  // Written out by hand, apart from the compressors' own tables, so that a coding added or dropped
  // on their side shows as a difference. The map is built on the first call and each caller gets a
  // copy of a set.
  static const std::map<std::string, std::vector<CodingFormat>> sets = {
      {"Tul7", {cf::kRGBA10bfi, cf::kRGBA10bfp, cf::kRGB10bfi, cf::kRGB10bfp}},
      {"Tul1", {cf::kRGBA8bfi, cf::kRGBA8bfp, cf::kRGB8bfi, cf::kRGB8bfp}},
      {"Tul5", {cf::kYCbCrA10bv4444p, cf::kYCbCrA10bv4444i, cf::kYCbCr10bv444p, cf::kYCbCr10bv444i}},
      {"Tul2",
       {cf::kYCbCrA8bv4444p, cf::kYCbCrA8bv4444i, cf::kYCbCr8bv444p, cf::kYCbCr8bv444i, cf::kYCbCrA8bu4444p,
        cf::kYCbCrA8bu4444i, cf::kYCbCr8bu444p, cf::kYCbCr8bu444i}},
      {"Tul6", {cf::kYCbCrA10bv4224p, cf::kYCbCrA10bv4224i, cf::kYCbCr10bv422p, cf::kYCbCr10bv422i}},
      {"Tul3", {cf::kYCbCrA8bv4224p, cf::kYCbCrA8bv4224i, cf::kYCbCr8bv422p, cf::kYCbCr8bv422i}},
      {"Tul4", {cf::kYCbCr8bw422p, cf::kYCbCr8bw422i}},
  };
  // The generic compressor without a family's codec type: every coding its
  // encoder may write, of every codec type; it never writes the 4:2:2
  // codings with alpha.
  if (std::string(codecType) == "Tul0") {
    // Of the 30 codings in the table these four are left out, so the "Tul0" answer holds 26. They
    // stay in the "Tul3" and "Tul6" sets, which a family compressor does consult.
    const CodingFormat never[] = {cf::kYCbCrA8bv4224p, cf::kYCbCrA8bv4224i, cf::kYCbCrA10bv4224p,
                                  cf::kYCbCrA10bv4224i};
    std::vector<CodingFormat> all;
    for (const auto& [type, set] : sets)
      for (CodingFormat c : set)
        if (std::find(std::begin(never), std::end(never), c) == std::end(never)) all.push_back(c);
    return all;
  }
  const auto set = sets.find(codecType);
  if (set != sets.end()) return set->second;
  // Records the failure without stopping the test and hands back an empty set. LargestOf then
  // answers 0 for it, which the size test also rejects.
  ADD_FAILURE() << "SetOf's sets has no row for codec type " << codecType;
  return {};
}

// Takes the sizes from the library's own bindings, so what the callers test is which codings a
// compressor takes into account, not the size of a single coding. The sums are kept in 64 bits
// because the callers add the overhead and compare against the 32-bit limit. An empty list gives
// 0.
uint64_t LargestOf(const std::vector<const char*>& codecTypes, int32_t w, int32_t h) {
  uint64_t largest = 0;
  for (const char* t : codecTypes)
    for (CodingFormat c : SetOf(t))
      largest = std::max<uint64_t>(largest, components::BindingOf(sf4(c)).CodingBufferSize(c, w, h));
  return largest;
}

TEST_F(CompressorTest, MaxCompressionSizeOfEachCompressorsSets) {
  // The families whose codings enter each compressor's bound. A family's bound can cover other
  // families too: "Tul5" also takes in "Tul2", "Tul6" and "Tul3", while "Tul4" has only its own.
  // Row 0 is empty because the generic compressor's set follows the sequence and is filled in
  // below.
  const std::vector<const char*> covered[] = {
      {}, {"Tul7", "Tul1"}, {"Tul1"}, {"Tul5", "Tul2", "Tul6", "Tul3"}, {"Tul2", "Tul3"}, {"Tul6", "Tul3"},
      {"Tul3"}, {"Tul4"}};
  static_assert(std::size(covered) == kCompressors, "covered has no row for some compressor");
  const char* sequences[] = {"Tul0", "Tul1", "Tul2", "Tul3", "Tul4", "Tul5", "Tul6", "Tul7"};
  ExpectRowForEveryFamily("sequences", sequences,
                          [](const char* t, const FamilyDescription& d) { return Code(t) == d.codecType; });
  for (size_t i = 0; i < kCompressors; ++i) {
    for (const char* sequence : sequences) {
      SCOPED_TRACE(std::string(kNames[i]) + " " + sequence);
      VorelInstance instance = Open(i);
      std::vector<const char*> set = covered[i];
      if (i == kGeneric) {
        // "Tul0" stands for the state without a codec type, so the record gets 0 and not the code.
        // Any other sequence puts its own code there and narrows the bound to that one family.
        Record(instance).codecType = std::string(sequence) == "Tul0" ? 0 : Code(sequence);
        set = {sequence};
      }
      for (auto [w, h] : {std::pair{720, 486}, std::pair{1, 1}, std::pair{4000, 3000}}) {
        // Shifted off the origin to -3 and 7, so only differences of the coordinates give the
        // right size. The widest case ends at 3997 and stays within 16 bits.
        const VorelRect r = Rect(-3, 7, static_cast<int16_t>(w - 3), static_cast<int16_t>(h + 7));
        int32_t size = -1;
        EXPECT_EQ(MaxSize(instance, &r, &size), 0);
        const uint64_t expected = LargestOf(set, w, h);
        // Guards the comparison below: with an empty set both sides could agree on the bare
        // overhead and the row would prove nothing.
        EXPECT_GT(expected, 0u);
        EXPECT_EQ(static_cast<uint64_t>(size), expected + kFrameOverhead);
      }
      Close(instance);
      // Only the generic compressor reads the codec type from its record. For the others one round
      // is enough, since the remaining sequences would repeat it.
      if (i != kGeneric) break;
    }
  }
}

// Covers both ends of the rectangle's range. No area leaves just the overhead of a stored frame;
// the full 65535 x 65535 gives answers that have wrapped, and they are fixed here as exact numbers
// so that a change of the arithmetic shows.
TEST_F(CompressorTest, MaxCompressionSizeOfEmptyAndLargestRectangles) {
  for (size_t i = 0; i < kCompressors; ++i) {
    SCOPED_TRACE(kNames[i]);
    VorelInstance instance = Open(i);
    int32_t size = -1;
    for (const VorelRect& r : {Rect(0, 0, 0, 10), Rect(0, 0, 10, 0), Rect(10, 0, 0, 10), Rect(0, 10, 10, 0)}) {
      size = -1;
      EXPECT_EQ(MaxSize(instance, &r, &size), 0);
      // Zero and negative extents alike count as no coded data, so exactly 40 bytes remain. A
      // negative width must not reach the product, where it would turn into a huge or negative
      // size.
      EXPECT_EQ(static_cast<uint64_t>(size), kFrameOverhead);
    }
    // At 65535 x 65535 every coding's answer wraps, each modulo 2^32 step
    // by step: the 10-bit 4:4:4 and R'G'B' codings without alpha to
    // 536,780,802 (the largest), the 8-bit 4:2:2 ones with alpha to 204,804,
    // without 139,268, the 8-bit 4:4:4 and R'G'B' ones to 8,193: each set's
    // largest answer + 40.
    const int32_t largestAnswers[] = {536780842, 536780842, 8233, 536780842, 204844, 204844, 204844, 139308};
    static_assert(std::size(largestAnswers) == kCompressors, "largestAnswers has no row for some compressor");
    const VorelRect largest = Rect(-32768, -32768, 32767, 32767);
    size = -1;
    EXPECT_EQ(MaxSize(instance, &largest, &size), 0);
    EXPECT_EQ(size, largestAnswers[i]);
    size = -1;
    // Unlike the time estimate, this call has no pixel map to fall back on: a missing rectangle is
    // an error and not a size of 0. A missing result pointer is refused as well.
    EXPECT_EQ(MaxSize(instance, nullptr, &size), VOREL_HOST_BAD_ARGUMENT);
    EXPECT_EQ(MaxSize(instance, &largest, nullptr), VOREL_HOST_BAD_ARGUMENT);
    EXPECT_EQ(Direct(CompressorAt(i)->entry, nullptr, 2, 5, {0, Slot(&largest), 0, 0, Slot(&size)}),
              VOREL_HOST_BAD_ARGUMENT);
    Close(instance);
  }
}

// The largest frame that fits: a bound + 40 of at most 2^31 - 1 is
// answered, the next height's is not (the edge found by bisection).
TEST_F(CompressorTest, MaxCompressionSizeAtTheEdge) {
  // The "Tul7" compressor's bound covers the "Tul1" codings too, so the search below has to use
  // both sets to find the same edge as the component.
  VorelInstance instance = Open(kTul7);
  const std::vector<const char*> set = {"Tul7", "Tul1"};
  const int32_t w = 32767;
  // Works in 64 bits, so the sum with the overhead cannot wrap and the comparison with 2^31 - 1 is
  // exact.
  auto fits = [&](int32_t h) { return LargestOf(set, w, h) + kFrameOverhead <= INT32_MAX; };
  // The search keeps low as a height that fits and high as one that does not, and halves the gap
  // until they are neighbours: from 1 and 32767 it tries 16384 first. The two assertions that
  // follow establish this start; without them the loop could end on a pair that is no edge.
  int32_t low = 1, high = 32767;  // fits(low), !fits(high)
  ASSERT_TRUE(fits(low));
  ASSERT_FALSE(fits(high));
  while (high - low > 1) (fits((low + high) / 2) ? low : high) = (low + high) / 2;
  int32_t size = 0;
  const VorelRect edge = Rect(0, 0, static_cast<int16_t>(w), static_cast<int16_t>(low));
  EXPECT_EQ(MaxSize(instance, &edge, &size), 0);
  EXPECT_EQ(static_cast<uint64_t>(size), LargestOf(set, w, low) + kFrameOverhead);
  const VorelRect past = Rect(0, 0, static_cast<int16_t>(w), static_cast<int16_t>(high));
  // One line more than the last height that fits. The answer would not fit the signed 32-bit
  // result, so the call refuses instead of storing a negative or wrapped size.
  EXPECT_EQ(MaxSize(instance, &past, &size), VOREL_HOST_BAD_ARGUMENT);
}

// Selector 7 answers from the record's busy field: 0 after Open and 1 while the field is 1.
// Without a record the answer is -1, so a caller can tell a missing instance from an idle one.
TEST_F(CompressorTest, BusyWithoutARecordAndAfterOpen) {
  for (size_t i = 0; i < kCompressors; ++i) {
    VorelInstance instance = Open(i);
    EXPECT_EQ(Call(instance, 7, {0}), 0);
    EXPECT_EQ(Direct(CompressorAt(i)->entry, nullptr, 7, 1, {0}), -1);
    Record(instance).busy = 1;
    EXPECT_EQ(Call(instance, 7, {0}), 1);
    // Puts the instance back to idle, so it is not left marked busy when it is later closed.
    Record(instance).busy = 0;
  }
}

// ---------------------------------------------------------------------------
// Settings lists.

using Records = std::vector<std::pair<uint32_t, int32_t>>;

// The bytes of records in little-endian order (the processor's), or with
// every key and value byte-reversed.
std::vector<uint8_t> Bytes(const Records& records, bool reversed = false) {
  // A record is eight bytes, the key and then the value. Reversing acts on each 32-bit word by
  // itself and keeps their order: "Scan" is 0x5363616E, stored natively as 6E 61 63 53 and
  // reversed as 53 63 61 6E, still followed by its value.
  std::vector<uint8_t> bytes;
  for (auto [key, value] : records)
    for (uint32_t word : {key, static_cast<uint32_t>(value)})
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(word >> (reversed ? 24 - 8 * b : 8 * b)));
  return bytes;
}

VorelHandle HandleOf(const std::vector<uint8_t>& bytes) {
  // The caller owns the handle and must dispose it. An empty vector gives a real block of size 0,
  // which SetSettings accepts as a list without records; a handle from NewEmptyHandle, by
  // contrast, is refused. The copy is skipped for it because data() may then be null.
  VorelHandle h = p::NewHandleClear(bytes.size());
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}
// Copies the contents out, so the result can be compared after the handle has been resized,
// rewritten or disposed.
std::vector<uint8_t> BytesOf(VorelHandle h) { return std::vector<uint8_t>(*h, *h + p::GetHandleSize(h)); }

// The list functions work on a plain handle and a count, so this fixture opens no component. The
// tests build the bytes themselves, which lets them use lists that GetSettings would not write.
class SettingsListTest : public HostTest {};

// Compares two lookups over one list: sqx, which knows only the native byte order, and sqH, which
// also hands out the value and falls back to reversed keys. Both answer the index of the record
// found, or -1.
TEST_F(SettingsListTest, LookupsVisitOnlyTheRecordsTheyMay) {
  const Records records = {{Fcc("Scan"), 1}, {Fcc("Vect"), 2}, {Fcc("Scan"), 3}, {0x6E616353 /* "Scan" reversed */, 0x04000000}};
  VorelHandle h = HandleOf(Bytes(records));
  int32_t value = -7;
  struct Row {
    int32_t count;
    uint32_t key;
    int32_t sqx, sqH, value;
  };
  // Each row gives the index expected from sqx and from sqH, and the value left afterwards, where
  // -7 means untouched. The count is cut to what the handle holds, and 0 or less visits nothing.
  // With a count of 2 only records 0 and 1 are seen, so "Scan" is found at 0 with value 1 and not
  // at 2 with value 3.
  const Row rows[] = {
      {4, Fcc("Scan"), 2, 2, 3},           // the last native record wins over the reversed one
      {2, Fcc("Scan"), 0, 0, 1},           // the count bounds the search
      {100, Fcc("Scan"), 2, 2, 3},         // a count beyond the handle visits its four records
      {4, Fcc("Vect"), 1, 1, 2},           {0, Fcc("Scan"), -1, -1, -7},  {-1, Fcc("Scan"), -1, -1, -7},
      {INT32_MIN, Fcc("Vect"), -1, -1, -7}, {4, Fcc("Dest"), -1, -1, -7},
      {4, 0x6E616353, 3, 3, 0x04000000},   // the reversed key as a key of its own
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.count) + " " + std::to_string(row.key));
    // Reset for every row, because a failed lookup must leave the value as it was; without this a
    // value from the row before could hide a stray write.
    value = -7;
    EXPECT_EQ(sqx(row.count, h, row.key), row.sqx);
    EXPECT_EQ(sqH(row.count, h, row.key, &value), row.sqH);
    EXPECT_EQ(value, row.value);
  }
  // Only sqH reads a byte-reversed key, taking its value reversed.
  VorelHandle reversed = HandleOf(Bytes({{Fcc("Rnge"), 2}}, true));
  // The stored bytes spell "Rnge" in the other order. Read natively the key is a different number,
  // so sqx and sq0 do not find it. sqH does and also turns the value: its bytes 00 00 00 02 would
  // natively be 33,554,432, and the answer is 2.
  EXPECT_EQ(sqx(1, reversed, Fcc("Rnge")), -1);
  EXPECT_EQ(sq0(1, reversed, Fcc("Rnge"), 9), -1);
  EXPECT_EQ(sqH(1, reversed, Fcc("Rnge"), &value), 0);
  EXPECT_EQ(value, 2);
  // Reading a reversed record leaves its bytes in the order they came in. Turning them in place
  // would change a list that the caller may only have wanted looked at.
  EXPECT_EQ(BytesOf(reversed), Bytes({{Fcc("Rnge"), 2}}, true));
  // Null handles and pointers.
  value = -7;
  VorelHandle empty = p::NewEmptyHandle();
  // Both kinds of absence are tried, no handle at all and a handle without a block. The count
  // claims four records in each case, so the count alone must not lead to a read.
  for (VorelHandle none : {VorelHandle{nullptr}, empty}) {
    EXPECT_EQ(sqx(4, none, Fcc("Scan")), -1);
    EXPECT_EQ(sqH(4, none, Fcc("Scan"), &value), -1);
    EXPECT_EQ(sq0(4, none, Fcc("Scan"), 1), -1);
  }
  // The key is in the list, yet without a place for the value the lookup reports -1 and not the
  // index.
  EXPECT_EQ(sqH(4, h, Fcc("Scan"), nullptr), -1);
  EXPECT_EQ(value, -7);
  p::DisposeHandle(h);
  p::DisposeHandle(reversed);
  p::DisposeHandle(empty);
}

// sq0 overwrites the value of an existing record and answers its index, or -1. It does not add
// records: an absent key leaves the bytes as they are, so a caller has to append with sqB instead.
TEST_F(SettingsListTest, ReplaceChangesOnlyTheLastNativeRecord) {
  const Records records = {{Fcc("Scan"), 1}, {Fcc("Scan"), 3}, {Fcc("Vect"), 2}};
  VorelHandle h = HandleOf(Bytes(records));
  // Two records share the key. The lookups take the later one, so the replacement must change that
  // one; changing record 0 would have no effect on what is read back.
  EXPECT_EQ(sq0(3, h, Fcc("Scan"), 5), 1);
  EXPECT_EQ(BytesOf(h), Bytes({{Fcc("Scan"), 1}, {Fcc("Scan"), 5}, {Fcc("Vect"), 2}}));
  // "Vect" is at index 2 and the count admits only record 0, so the record is out of reach
  // although the handle holds it.
  EXPECT_EQ(sq0(1, h, Fcc("Vect"), 5), -1);  // beyond the count
  EXPECT_EQ(sq0(-2, h, Fcc("Scan"), 6), -1);
  EXPECT_EQ(sq0(3, h, Fcc("Dest"), 6), -1);
  EXPECT_EQ(BytesOf(h), Bytes({{Fcc("Scan"), 1}, {Fcc("Scan"), 5}, {Fcc("Vect"), 2}}));
  p::DisposeHandle(h);
}

// sqB sizes the handle to count + 1 records and writes the new one at the end, so the caller's
// count and not the old handle size decides what survives. It raises the count only on success.
TEST_F(SettingsListTest, AppendResizesToTheCountAndKeepsItOnFailure) {
  VorelHandle h = HandleOf(Bytes({{Fcc("Scan"), 1}, {Fcc("Vect"), 2}, {Fcc("Dest"), 3}}));
  int32_t count = 0;
  // The handle comes in with three records, but a count of 0 makes the new size 8 bytes. The old
  // records are cut off, which is how an old list can be rewritten from its start.
  EXPECT_EQ(sqB(&count, h, Fcc("Vide"), 4), 0);  // a count of 0: exactly one record
  EXPECT_EQ(count, 1);
  EXPECT_EQ(BytesOf(h), Bytes({{Fcc("Vide"), 4}}));
  count = 3;  // beyond the handle's records: the new bytes are zero
  // The handle holds one record and the count claims three, so it grows to 32 bytes with records 1
  // and 2 zeroed. The new record lands at index 3, and no leftover memory shows up in the gap.
  EXPECT_EQ(sqB(&count, h, Fcc("Rnge"), -5), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(BytesOf(h), Bytes({{Fcc("Vide"), 4}, {0, 0}, {0, 0}, {Fcc("Rnge"), -5}}));
  // The next growth is made to fail. The fifth record needs 40 bytes, so nothing may be written,
  // and the unchanged count keeps the list valid for a second try.
  VorelHostFailNth(VOREL_OP_GROW_HANDLE, 1);
  EXPECT_EQ(sqB(&count, h, Fcc("Scan"), 6), VOREL_HOST_OUT_OF_MEMORY);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(BytesOf(h), Bytes({{Fcc("Vide"), 4}, {0, 0}, {0, 0}, {Fcc("Rnge"), -5}}));
  // A negative count has no place to write to, and for INT32_MAX neither the raised count nor the
  // byte size fits 32 bits. Both are refused before the handle is touched.
  for (int32_t bad : {-1, INT32_MAX}) {
    count = bad;
    EXPECT_EQ(sqB(&count, h, Fcc("Scan"), 6), VOREL_HOST_BAD_ARGUMENT);
    EXPECT_EQ(count, bad);
  }
  EXPECT_EQ(sqB(nullptr, h, Fcc("Scan"), 6), VOREL_HOST_BAD_ARGUMENT);
  count = 0;
  EXPECT_EQ(sqB(&count, nullptr, Fcc("Scan"), 6), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(count, 0);
  // Four records of eight bytes: none of the refused calls above has resized the handle.
  EXPECT_EQ(p::GetHandleSize(h), 32u);
  // An empty handle grows.
  VorelHandle empty = p::NewEmptyHandle();
  // The count is 0 again from the null handle case, so the first append also gives the handle its
  // block.
  EXPECT_EQ(sqB(&count, empty, Fcc("Scan"), 6), 0);
  EXPECT_EQ(BytesOf(empty), Bytes({{Fcc("Scan"), 6}}));
  p::DisposeHandle(h);
  p::DisposeHandle(empty);
  EXPECT_TRUE(NothingAlive());
}

// ---------------------------------------------------------------------------
// GetSettings, SetSettings and their publication.

int32_t GetSettings(VorelInstance instance, VorelHandle h) { return Call(instance, 0x0C, {Slot(h)}); }
// Selectors 0x0C and 0x0D each take one settings handle. It stays the test's own: the component
// fills or reads it, and the test disposes it.
int32_t SetSettings(VorelInstance instance, VorelHandle h) { return Call(instance, 0x0D, {Slot(h)}); }

// The records GetSettings writes, from the record's six settings.
Records Expected(size_t i, const VorelCompressorGlobals& g) {
  // The record order is fixed: codec type, "Vect" only with vector code, "Scan", then the three
  // that the "Tul4" compressor lacks. Later tests rely on positions in it, such as index 2 for
  // "Scan".
  Records r = {{Code(kCodecTypes[i]), g.verifySetting}};
  if (g.mmxAvailable) r.push_back({Fcc("Vect"), g.vectorEnabled});
  r.push_back({Fcc("Scan"), g.scanSetting});
  if (i == kTul4) return r;
  r.insert(r.end(), {{Fcc("Dest"), g.destSetting}, {Fcc("Vide"), g.videoSetting}, {Fcc("Rnge"), g.rangeSetting}});
  return r;
}

TEST_F(CompressorTest, GetSettingsBytesOfEveryCompressor) {
  for (size_t i = 0; i < kCompressors; ++i) {
    for (bool mmx : {true, false}) {
      SCOPED_TRACE(std::string(kNames[i]) + (mmx ? " with" : " without") + " vector code");
      VorelInstance instance = Open(i);
      VorelCompressorGlobals& g = Record(instance);
      // Overrides what Open found out about the processor, so both shapes of the list are tested
      // on any machine.
      g.mmxAvailable = mmx;
      // 64 bytes are more than the longest list of 48, so a call that only overwrote the front
      // would leave 0xEE bytes behind and fail the comparison.
      VorelHandle h = HandleOf(std::vector<uint8_t>(64, 0xEE));  // earlier contents are discarded
      // Defaults.
      Records defaults = {{Code(kCodecTypes[i]), 0}};
      if (mmx) defaults.push_back({Fcc("Vect"), 1});
      defaults.push_back({Fcc("Scan"), 0});
      if (i != kTul4) defaults.insert(defaults.end(), {{Fcc("Dest"), 1}, {Fcc("Vide"), 0}, {Fcc("Rnge"), 0}});
      // The defaults are spelled out above and not taken from the record, so this also fixes the
      // values that Open starts with. "Vect" and "Dest" start at 1, the others at 0.
      EXPECT_EQ(GetSettings(instance, h), 0);
      EXPECT_EQ(BytesOf(h), Bytes(defaults));
      // Five records make 40 bytes and "Vect" adds the sixth, 48 in all. The "Tul4" compressor has
      // two or three records, so 16 or 24 bytes.
      EXPECT_EQ(p::GetHandleSize(h), (i == kTul4 ? 16u : 40u) + (mmx ? 8u : 0u));
      // Values as they come, negative ones among them.
      g.verifySetting = 1;
      g.vectorEnabled = 0;
      g.scanSetting = 2;
      if (i != kTul4) {
        g.destSetting = -3;
        g.videoSetting = 9;
        g.rangeSetting = 2;
      }
      EXPECT_EQ(GetSettings(instance, h), 0);
      // Values outside the known choices, such as -3 and 9, come back as they are. GetSettings
      // copies the fields and does not correct them.
      EXPECT_EQ(BytesOf(h), Bytes(Expected(i, g)));
      p::DisposeHandle(h);
      Close(instance);
    }
  }
}

// GetSettings makes its appends one after another and answers the result of the last. A failure in
// the middle therefore shows only in the list. The counts in this test assume six appends, so they
// need the vector code flag as Open sets it to be non-zero.
TEST_F(CompressorTest, GetSettingsAnswersTheLastAppend) {
  VorelInstance instance = Open(kTul3);
  VorelHandle h = p::NewHandleClear(0);
  // The third append fails: the count stays, the rest follow it.
  VorelHostFailNth(VOREL_OP_GROW_HANDLE, 3);
  // The third append is "Scan". It leaves no gap, since the count does not move and "Dest" takes
  // its place; the later appends succeed, so the result is 0 with five records.
  EXPECT_EQ(GetSettings(instance, h), 0);
  EXPECT_EQ(BytesOf(h), Bytes({{Fcc("Tul3"), 0}, {Fcc("Vect"), 1}, {Fcc("Dest"), 1}, {Fcc("Vide"), 0},
                               {Fcc("Rnge"), 0}}));
  p::DisposeHandle(h);
  h = p::NewHandleClear(0);
  VorelHostFailNth(VOREL_OP_GROW_HANDLE, 6);
  // Now the sixth and last append, "Rnge", fails, and its error is the answer. The five records
  // before it stay, which makes 40 bytes.
  EXPECT_EQ(GetSettings(instance, h), VOREL_HOST_OUT_OF_MEMORY);
  EXPECT_EQ(p::GetHandleSize(h), 40u);
  VorelHandle empty = p::NewEmptyHandle();
  // A handle without a block is refused here, although sqB itself can append to one. GetSettings
  // needs a handle with a block, even one of size 0.
  EXPECT_EQ(GetSettings(instance, empty), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(GetSettings(instance, nullptr), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(Direct(&Qe5, nullptr, 0x0C, 1, {Slot(h)}), VOREL_HOST_BAD_ARGUMENT);
  p::DisposeHandle(h);
  p::DisposeHandle(empty);
}

// What SetSettings of each compressor publishes: all six, "Vect" only
// ("Tul7", "Tul1"), or the first three ("Tul4").
enum Published : uint8_t { kAll = 0x3F, kVectOnly = 0x02, kThree = 0x07 };
// Bit k of a mask belongs to kSelectors[k]: 0x02 is "Vect" alone and 0x07 is "Tuli", "Vect" and
// "Scan". Adding a selector means widening the masks as well.
const Published kPublished[] = {kAll, kVectOnly, kVectOnly, kAll, kAll, kAll, kAll, kThree};
static_assert(std::size(kPublished) == kCompressors, "kPublished has no row for some compressor");
// The order matches the settings in a list, except that the first is published as "Tuli" by each
// compressor that publishes it, while in the list its key is the compressor's own codec type.
const uint32_t kSelectors[6] = {Fcc("Tuli"), Fcc("Vect"), Fcc("Scan"), Fcc("Dest"), Fcc("Vide"), Fcc("Rnge")};

// Checks three things for each setting: whether it is taken into the record, whether it is
// published, and that a round trip or an empty list changes nothing. The two masks, what a
// compressor keeps and what it publishes, differ, so a setting can be taken without being
// published.
TEST_F(CompressorTest, SetSettingsReadsAndPublishesTheMatrix) {
  for (size_t i = 0; i < kCompressors; ++i) {
    for (bool mmx : {true, false}) {
      SCOPED_TRACE(std::string(kNames[i]) + (mmx ? " with" : " without") + " vector code");
      // Clears what the previous compressor published. Otherwise its values would still be there,
      // and a setting that this compressor keeps to itself would seem published.
      VorelHostReset();
      VorelInstance instance = Open(i);
      VorelCompressorGlobals& g = Record(instance);
      g.mmxAvailable = mmx;
      // Every key with a value of its own; the list in the other byte order.
      const int32_t values[6] = {1, 0, 2, 0, 3, 1};
      Records list;
      // All six keys go in for every compressor, also those it has no use for, so the test sees
      // unknown keys being passed over. Each value differs from its default where that setting is
      // used.
      for (size_t k = 0; k < 6; ++k) list.push_back({k == 0 ? Code(kCodecTypes[i]) : kSelectors[k], values[k]});
      VorelHandle h = HandleOf(Bytes(list, true));
      ASSERT_EQ(SetSettings(instance, h), 0);
      // Pointers into the record, in the order of kSelectors. They are read again after each call,
      // so they show the current settings and not a copy.
      const int32_t* fields[6] = {&g.verifySetting, &g.vectorEnabled, &g.scanSetting,
                                  &g.destSetting,   &g.videoSetting,  &g.rangeSetting};
      // The "Tul4" compressor leaves its destination field at 0, where the others start at 1.
      const int32_t defaults[6] = {0, 1, 0, i == kTul4 ? 0 : 1, 0, 0};
      for (size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // A setting is taken if the compressor has it: the "Tul4" one only the first three, and
        // "Vect" only with vector code. For "Tul4" without vector code that leaves indexes 0 and
        // 2.
        const bool kept = (k < 3 || i != kTul4) && (k != 1 || mmx);
        EXPECT_EQ(*fields[k], kept ? values[k] : defaults[k]);
        int32_t published = -99;
        // Publishing needs both the setting and its bit. "Tul7" takes verification 1 into its
        // record, yet bit 0 is not in its mask, so "Tuli" has no value.
        const bool publishes = kept && (kPublished[i] & (1 << k)) != 0;
        EXPECT_EQ(VorelHostRead(kSelectors[k], &published), publishes ? 0 : VOREL_HOST_NO_VALUE);
        if (publishes) {
          EXPECT_EQ(published, values[k]);
        }
      }
      // GetSettings then SetSettings on the same handle changes nothing.
      ASSERT_EQ(GetSettings(instance, h), 0);
      const std::vector<uint8_t> before = BytesOf(h);
      // The first call read a byte-reversed list; GetSettings has since rewritten the handle in
      // native order, so this call checks the native reading with the same values.
      ASSERT_EQ(SetSettings(instance, h), 0);
      ASSERT_EQ(GetSettings(instance, h), 0);
      EXPECT_EQ(BytesOf(h), before);
      // A list without records sets nothing and publishes the settings as
      // they are.
      for (uint32_t selector : kSelectors) p::SetGestaltValue(selector, -7);
      VorelHandle none = p::NewHandleClear(0);
      ASSERT_EQ(SetSettings(instance, none), 0);
      for (size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const bool kept = (k < 3 || i != kTul4) && (k != 1 || mmx);
        EXPECT_EQ(*fields[k], kept ? values[k] : defaults[k]);
        int32_t published = -99;
        EXPECT_EQ(VorelHostRead(kSelectors[k], &published), 0);
        // Each selector was set to -7 just before the call. One that still reads -7 was not
        // written, so this tells a setting published again with its old value from one left alone.
        EXPECT_EQ(published, kept && (kPublished[i] & (1 << k)) != 0 ? values[k] : -7);
      }
      ASSERT_EQ(GetSettings(instance, h), 0);
      EXPECT_EQ(BytesOf(h), before);
      p::DisposeHandle(none);
      p::DisposeHandle(h);
      Close(instance);
    }
  }
}

// A refused list must leave no trace, so the checks after the refusals cover both the record and
// the published values. The second half then shows which lists are accepted and which of several
// records counts.
TEST_F(CompressorTest, SetSettingsRefusalsChangeAndPublishNothing) {
  VorelInstance instance = Open(kTul3);
  const VorelCompressorGlobals& g = Record(instance);
  // The third list is one whole record and half of another, 12 bytes, and is refused although the
  // whole record is good. In the first two the trouble is the first key, and the good records
  // after it are not used either.
  const std::vector<std::vector<uint8_t>> refused = {
      Bytes({{Fcc("Vect"), 0}, {Fcc("Tul3"), 1}}),  // the codec-type key not first
      Bytes({{Fcc("Tul5"), 1}, {Fcc("Scan"), 2}}),  // another compressor's list
      [] {
        std::vector<uint8_t> b = Bytes({{Fcc("Tul3"), 1}});
        b.resize(12);
        return b;
      }(),
  };
  for (const std::vector<uint8_t>& bytes : refused) {
    VorelHandle h = HandleOf(bytes);
    EXPECT_EQ(SetSettings(instance, h), VOREL_HOST_BAD_ARGUMENT);
    p::DisposeHandle(h);
  }
  VorelHandle empty = p::NewEmptyHandle();
  EXPECT_EQ(SetSettings(instance, empty), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(SetSettings(instance, nullptr), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(Direct(&Qe5, nullptr, 0x0D, 1, {Slot(empty)}), VOREL_HOST_BAD_ARGUMENT);
  // Verification is still 0 and vector code still 1, the values from Open, although the refused
  // lists carried other ones.
  EXPECT_EQ(g.verifySetting, 0);
  EXPECT_EQ(g.vectorEnabled, 1);
  for (uint32_t selector : kSelectors) EXPECT_EQ(VorelHostRead(selector, nullptr), VOREL_HOST_NO_VALUE);
  // No records: accepted, the current values published (every compressor:
  // SetSettingsReadsAndPublishesTheMatrix).
  VorelHandle none = p::NewHandleClear(0);
  EXPECT_EQ(SetSettings(instance, none), 0);
  int32_t value = -1;
  EXPECT_EQ(VorelHostRead(Fcc("Dest"), &value), 0);
  EXPECT_EQ(value, 1);
  // The last record of a key wins; a native record wins over a reversed one.
  std::vector<uint8_t> mixed = Bytes({{Fcc("Tul3"), 1}, {Fcc("Scan"), 1}, {Fcc("Scan"), 2}});
  // The list now ends with a reversed "Vide" of 3, a reversed "Dest" of 0 and then a native "Vide"
  // of 1. "Vide" reads 1 because the native record wins, and "Dest" reads 0 from the reversed
  // record, the only one it has.
  const std::vector<uint8_t> reversed = Bytes({{Fcc("Vide"), 3}, {Fcc("Dest"), 0}}, true);
  mixed.insert(mixed.end(), reversed.begin(), reversed.end());
  const std::vector<uint8_t> native = Bytes({{Fcc("Vide"), 1}});
  mixed.insert(mixed.end(), native.begin(), native.end());
  VorelHandle h = HandleOf(mixed);
  EXPECT_EQ(SetSettings(instance, h), 0);
  EXPECT_EQ(g.verifySetting, 1);
  EXPECT_EQ(g.scanSetting, 2);
  EXPECT_EQ(g.videoSetting, 1);
  EXPECT_EQ(g.destSetting, 0);
  p::DisposeHandle(h);
  p::DisposeHandle(none);
  p::DisposeHandle(empty);
}

// "Tul7" and "Tul1" publish neither "Tuli" nor "Scan": a transcoder keeps
// what the last other compressor published.
TEST_F(CompressorTest, RgbCompressorsLeaveTheTranscodersValues) {
  // This compressor publishes all six settings, so "Tuli" becomes 1 and "Scan" 2 before the others
  // run.
  VorelInstance ycc = Open(kTul3);
  VorelHandle h = HandleOf(Bytes({{Fcc("Tul3"), 1}, {Fcc("Scan"), 2}}));
  ASSERT_EQ(SetSettings(ycc, h), 0);
  p::DisposeHandle(h);
  for (size_t i : {kTul7, kTul1}) {
    VorelInstance rgb = Open(i);
    // Both values differ from the published ones, 0 against 1 and 1 against 2, so writing either
    // would show. The published values are not reset between the two compressors.
    h = HandleOf(Bytes({{Code(kCodecTypes[i]), 0}, {Fcc("Scan"), 1}}));
    ASSERT_EQ(SetSettings(rgb, h), 0);
    p::DisposeHandle(h);
    int32_t verify = -1, scan = -1;
    EXPECT_EQ(VorelHostRead(Fcc("Tuli"), &verify), 0);
    EXPECT_EQ(VorelHostRead(Fcc("Scan"), &scan), 0);
    EXPECT_EQ(verify, 1);
    EXPECT_EQ(scan, 2);
  }
}

// ---------------------------------------------------------------------------
// Settings as text.

// The counted strings of the entries of a list, one after another.
std::vector<uint8_t> Pieces(VorelInstance instance, int16_t list, const std::vector<int16_t>& entries) {
  // A counted string starts with its length, so a piece of n characters adds n + 1 bytes. The
  // length byte is kept, since the text under test is such strings strung together without
  // separators. Entries count from 1.
  std::vector<uint8_t> text;
  for (int16_t e : entries) {
    unsigned char piece[256];
    p::GetComponentIndString(instance, piece, list, e);
    text.insert(text.end(), piece, piece + 1 + piece[0]);
  }
  return text;
}

// Selector 0x1A stores a new handle through the pointer, and the caller disposes it.
int32_t AsText(VorelInstance instance, VorelHandle* text) { return Call(instance, 0x1A, {Slot(text)}); }

TEST_F(CompressorTest, SettingsTextPiecesInOrder) {
  struct Row {
    size_t compressor;
    int32_t scan, verify, vect, dest, video, range, alpha;
    bool mmx;
    std::vector<int16_t> family, tul4;  // entries of a family compressor, of "Tul4"
  };
  // The first piece is entry 1 + scan, with a scan other than 1 or 2 counted as 0, and 3 more when
  // alpha is 2. In the second row scan 1 and alpha 2 give 5, verify 1 gives 8, vector 0 gives 9,
  // dest 0 gives 11, video 3 gives 14 and range 1 gives 18. Without vector code the third piece is
  // left out, and unknown video and range values fall to 13 and 20.
  const Row rows[] = {
      {kTul3, 0, 0, 1, 1, 0, 0, 1, true, {1, 7, 10, 12, 13, 20}, {1, 7, 10}},
      {kTul3, 1, 1, 0, 0, 3, 1, 2, true, {5, 8, 9, 11, 14, 18}, {2, 8, 9}},
      {kTul3, 2, 5, 1, 7, 1, 2, 1, false, {3, 8, 12, 15, 19}, {3, 8}},
      {kTul3, 9, 0, 0, 1, 2, 9, 2, true, {4, 7, 9, 12, 16, 20}, {1, 7, 9}},
      {kTul3, -1, 0, 1, 1, 4, -2, 2, false, {4, 7, 12, 17, 20}, {1, 7}},
      {kTul3, 1, 0, 1, 1, 7, 0, 3, true, {2, 7, 10, 12, 13, 20}, {2, 7, 10}},
      {kTul3, 1, 0, 1, 1, -1, 0, 1, true, {2, 7, 10, 12, 13, 20}, {2, 7, 10}},
  };
  for (size_t i = 0; i < kCompressors; ++i) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(kNames[i]) + " scan " + std::to_string(row.scan) + " video " +
                   std::to_string(row.video));
      VorelInstance instance = Open(i);
      VorelCompressorGlobals& g = Record(instance);
      // With this codec type the generic compressor takes the "Tul6" texts, so row 0 of the lists
      // below carries the same number as the "Tul6" row.
      if (i == kGeneric) g.codecType = Fcc("Tul6");
      g.scanSetting = row.scan;
      g.verifySetting = row.verify;
      g.vectorEnabled = row.vect;
      g.mmxAvailable = row.mmx;
      // The "Tul4" compressor has no such settings and its text stops after three pieces, so the
      // fields are left as Open made them.
      if (i != kTul4) {
        g.destSetting = row.dest;
        g.videoSetting = row.video;
        g.rangeSetting = row.range;
        g.hasAlpha = row.alpha;
      }
      VorelHandle text = nullptr;
      ASSERT_EQ(AsText(instance, &text), 0);
      ASSERT_NE(text, nullptr);
      const int16_t lists[] = {21328, 21334, 21314, 21326, 21316, 21328, 21320, 21324};
      static_assert(std::size(lists) == kCompressors, "lists has no row for some compressor");
      const int16_t list = lists[i];
      EXPECT_EQ(BytesOf(text), Pieces(instance, list, i == kTul4 ? row.tul4 : row.family));
      p::DisposeHandle(text);
      Close(instance);
    }
  }
}

// "Form" and "Alfa" stand in for a record field that is 0, and land in it.
TEST_F(CompressorTest, SettingsTextReadsThePublishedValues) {
  VorelHostPublish(Fcc("Form"), static_cast<int32_t>(Fcc("Tul3")));
  VorelHostPublish(Fcc("Alfa"), 2);
  VorelInstance generic = Open(kGeneric);
  VorelHandle text = nullptr;
  ASSERT_EQ(AsText(generic, &text), 0);
  // The published codec type is now in the record as well, not only used for this one text, so
  // later calls on the instance go by it.
  EXPECT_EQ(Record(generic).codecType, Fcc("Tul3"));
  EXPECT_EQ(Record(generic).hasAlpha, 2);
  // List 21320 is the one for "Tul3", picked through "Form". The first entry is 4 and not 1
  // because the published alpha of 2 adds 3.
  EXPECT_EQ(BytesOf(text), Pieces(generic, 21320, {4, 7, 10, 12, 13, 20}));
  p::DisposeHandle(text);
  // Without "Form" the generic list; the "Tul4" compressor reads no "Alfa".
  VorelHostRemove(Fcc("Form"));
  // A new instance is needed, because the first one now carries "Tul3" in its record. "Alfa" is
  // still published, so the generic list also starts with entry 4.
  VorelInstance other = Open(kGeneric);
  ASSERT_EQ(AsText(other, &text), 0);
  EXPECT_EQ(Record(other).codecType, 0u);
  EXPECT_EQ(BytesOf(text), Pieces(other, 21312, {4, 7, 10, 12, 13, 20}));
  p::DisposeHandle(text);
  VorelInstance tul4 = Open(kTul4);
  ASSERT_EQ(AsText(tul4, &text), 0);
  EXPECT_EQ(Record(tul4).hasAlpha, 0);
  EXPECT_EQ(BytesOf(text), Pieces(tul4, 21324, {1, 7, 10}));
  p::DisposeHandle(text);
}

// A missing entry adds an empty piece; only the last lookup's result is
// answered; a handle that cannot be made leaves no text.
TEST_F(CompressorTest, SettingsTextLookupFailures) {
  // A list of 12 entries: the video standard and range pieces are missing.
  static const uint8_t kShortList[] = {0, 12, 1, 'a', 1, 'b', 1, 'c', 1, 'd', 1, 'e', 1, 'f',
                                       1, 'g', 1, 'h', 1, 'i', 1, 'j', 1, 'k', 1, 'l'};
  // The resource is laid out as a two-byte count, most significant byte first, and then the
  // counted strings: 12 entries of one letter, entry 1 "a" to entry 12 "l". The array must outlive
  // the instance that looks strings up in it.
  const VorelResource resources[] = {{Fcc("STR#"), 21320, sizeof kShortList, kShortList}};
  const VorelComponent component{"short", Fcc("imco"), Fcc("Tul3"), &Qe5, resources, 1};
  VorelInstance instance = nullptr;
  ASSERT_EQ(VorelHostOpen(&component, &instance), 0);
  VorelHandle text = nullptr;
  // The defaults ask for entries 1, 7, 10, 12, 13 and 20, and the last two are missing. The error
  // is that of the final lookup, yet a text is made, so a caller has to dispose it in spite of the
  // error.
  EXPECT_EQ(AsText(instance, &text), VOREL_HOST_RESOURCE_NOT_FOUND);
  const std::vector<uint8_t> expected = {1, 'a', 1, 'g', 1, 'j', 1, 'l', 0, 0};
  EXPECT_EQ(BytesOf(text), expected);
  p::DisposeHandle(text);
  EXPECT_EQ(VorelHostClose(instance), 0);

  instance = Open(kTul3);
  // The second lookup fails: an empty piece, and the last one's 0.
  VorelHostFailNth(VOREL_OP_GET_STRING, 2);
  // The failed lookup is not the last one, so the call answers 0 and the gap shows only as a zero
  // length byte in the text.
  ASSERT_EQ(AsText(instance, &text), 0);
  std::vector<uint8_t> withEmpty = Pieces(instance, 21320, {1});
  withEmpty.push_back(0);
  const std::vector<uint8_t> rest = Pieces(instance, 21320, {10, 12, 13, 20});
  withEmpty.insert(withEmpty.end(), rest.begin(), rest.end());
  EXPECT_EQ(BytesOf(text), withEmpty);
  p::DisposeHandle(text);
  VorelHostFailNth(VOREL_OP_GET_STRING, 6);
  EXPECT_EQ(AsText(instance, &text), -108);
  // Same rule as with the short list: the failing lookup is the last of six, its error is
  // answered, and the text still exists.
  ASSERT_NE(text, nullptr);
  p::DisposeHandle(text);
  // Every handle of the text failing in turn: -108, no text, nothing left.
  for (uint32_t n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    VorelHostFailNth(VOREL_OP_NEW_HANDLE, n);
    // A non-null value that is not a handle; it is never followed. It only shows that the failing
    // call stores null instead of leaving the caller's old value, which the caller might then
    // dispose.
    text = reinterpret_cast<VorelHandle>(Slot(&withEmpty));
    EXPECT_EQ(AsText(instance, &text), VOREL_HOST_OUT_OF_MEMORY);
    EXPECT_EQ(text, nullptr);
    // Six pieces take five growths, since the first piece has nothing to be joined to. There is no
    // sixth growth to fail, so the last round repeats the fifth.
    VorelHostFailNth(VOREL_OP_GROW_HANDLE, n < 6 ? n : 5);
    EXPECT_EQ(AsText(instance, &text), VOREL_HOST_OUT_OF_MEMORY);
    EXPECT_EQ(text, nullptr);
    // Turns the injection off again, so a count that has not been used up cannot make a later call
    // fail.
    VorelHostFailNth(VOREL_OP_GROW_HANDLE, 0);
  }
  // No record: -50 and no text; no text pointer: -50.
  text = reinterpret_cast<VorelHandle>(Slot(&withEmpty));
  // With null storage the output is still set to null first. A caller that looks only at the text
  // pointer therefore finds no stale handle.
  EXPECT_EQ(Direct(&Qe5, nullptr, 0x1A, 1, {Slot(&text)}), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(AsText(instance, nullptr), VOREL_HOST_BAD_ARGUMENT);
}

// ---------------------------------------------------------------------------
// Sequence setup.

// A host's sequence: its description, capabilities and parameters.
struct Sequence {
  VorelHandle description = nullptr;
  VorelCodecCapabilities capabilities{};
  VorelCompressParams params{};

  // Builds a setup request with every output preset to a value that the component would not leave
  // by chance: flags -1, sizes 7, a band increment of 5 and the kUnset format. A field that still
  // holds its preset afterwards was not written.
  Sequence(const char* codecType, int16_t width, int16_t height, uint32_t pixelFormat, int16_t depth = 24) {
    description = VorelHostNewImageDescription(Code(codecType), width, height);
    // The depth goes in through its byte offset because the description lives in a handle, with
    // extensions possibly following the fixed part.
    std::memcpy(*description + offsetof(VorelImageDescription, depth), &depth, sizeof depth);
    capabilities.flags = -1;
    capabilities.wantedPixelSize = capabilities.extendWidth = capabilities.extendHeight = 7;
    capabilities.bandInc = 5;
    params.imageDescription = description;
    params.capabilities = &capabilities;
    params.srcPixMap.pixelFormat = pixelFormat;
    params.srcPixMap.gamma = 0x23333;
    params.srcPixMap.cmpCount = 3;
    params.wantedSourcePixelType = kUnset;
  }
  // Frees the description that the constructor made, whatever params.imageDescription points to by
  // then. Tests that check that nothing is alive must let the Sequence go out of scope first,
  // hence their inner blocks.
  ~Sequence() { p::DisposeHandle(description); }
  // params points at this object's own capabilities, and the description has one owner. A copy
  // would point into the original and dispose the description twice.
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;

  // A snapshot of the fixed part only. Take it again after each call, because it does not follow
  // later changes to the description.
  VorelImageDescription Fixed() const {
    VorelImageDescription d;
    std::memcpy(&d, *description, sizeof d);
    return d;
  }
  // Marks a wanted format that the call did not write. The tests tell three outcomes apart with
  // it: a format chosen, the fallback asked for, or the field left alone.
  static constexpr uint32_t kUnset = 0xDEADBEEF;
};

// Selector 3 takes a pointer to the parameters. Asking Busy here puts the check behind every setup
// made through this helper, the refused and the failing ones included, so an early return that
// forgets to clear the flag is caught.
int32_t PreCompress(VorelInstance instance, Sequence& s) {
  const int32_t result = Call(instance, 3, {Slot(&s.params)});
  EXPECT_EQ(Call(instance, 7, {0}), 0);  // Busy is 0 after every return
  return result;
}

const char* const kFallbacks[] = {"\0\0\0 ", "b64a", "\0\0\0 ", "r4fl", "v408", "v210", "2vuy", "yuvu"};
static_assert(std::size(kFallbacks) == kCompressors, "kFallbacks has no row for some compressor");
// Indexes 0 and 2 answer 32 directly. The strings in their rows hold the same number: three zero
// bytes and a space, whose code is 32.
uint32_t FallbackOf(size_t i) { return i == kGeneric || i == kTul1 ? 32 : Code(kFallbacks[i]); }

// The wanted source format without "cspc", from the accepted sets.
const char* const kRgbSet[] = {"A46L", "F10k", "F210", "L64A", "R10k", "S10k", "S210", "VRGB", "b64a", "r210"};
// Codes are compared byte for byte, so "2VUY", "2Vuy" and "2vuy" are three separate entries, and
// an upper or lower case variant that is not listed is not accepted.
const char* const kYccSet[] = {"224V", "224Y", "2VUY", "2Vuy", "2YUY", "2vuy", "CYDH", "UYVY", "V210",
                               "V416", "VNUY", "VNYU", "VUYA", "VYUY", "Y216", "YUYV", "YVYU", "r408",
                               "r4fl", "uyvy", "v210", "v216", "v408", "v410", "yuvs"};
struct Host {
  // The name only labels a trace. The creator code and process name are what the simulated host
  // reports, and the two flags say what the component is expected to make of them.
  const char* name;
  uint32_t creator;
  const char* process;
  bool fxtc, standardOnly;
};
const Host kHosts[] = {{"plain", Fcc("abcd"), "Editor", false, false},
                       {"FXTC", Fcc("FXTC"), "Finisher", true, false},
                       {"standard formats only", Fcc("Hway"), "Helper", false, true}};

// A second, simpler statement of the rule to compare the component with: an accepted format is
// asked for as it is, any other becomes 32. It does not hold for the "Tul4" compressor, whose
// caller handles it apart.
uint32_t WantedFromPixMap(size_t i, uint32_t source, const Host& host) {
  std::vector<uint32_t> rgb = {32}, ycc;
  for (const char* c : kRgbSet) rgb.push_back(Code(c));
  for (const char* c : kYccSet) ycc.push_back(Code(c));
  if (i == kGeneric || i == kTul7 || i == kTul1) rgb.push_back(Fcc("b48r"));
  // The two extra Y'CbCr formats are taken by the generic compressor alone. A "yuvu" source
  // therefore stays "yuvu" there and becomes 32 for "Tul3".
  if (i == kGeneric) ycc.insert(ycc.end(), {Fcc("yuv2"), Fcc("yuvu")});
  const auto in = [](const std::vector<uint32_t>& set, uint32_t c) {
    return std::find(set.begin(), set.end(), c) != set.end();
  };
  // On an "FXTC" host the Y'CbCr formats are not offered, so "2vuy" ends as 32 there, while "b64a"
  // stays on every host.
  uint32_t f = in(rgb, source) || (in(ycc, source) && !host.fxtc) ? source : 32;
  // The replacement comes after the choice, and for this one compressor only. A "v410" source
  // turns into "v408" for "Tul5" on such a host and stays "v410" for "Tul2".
  if (i == kTul5 && host.standardOnly && f == Fcc("v410")) f = Fcc("v408");
  return f;
}

// Goes through every combination of host, compressor and source format. The sources are the
// accepted sets plus numbers and codes that some or all of the compressors do not take.
TEST_F(CompressorTest, WantedSourceFormatOfEverySourceCompressorAndHost) {
  std::vector<uint32_t> sources = {0, 16, 24, 32, Fcc("b48r"), Fcc("yuv2"), Fcc("yuvu"), Fcc("L565"),
                                   Fcc("24BG"), Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA")};
  for (const char* c : kRgbSet) sources.push_back(Code(c));
  for (const char* c : kYccSet) sources.push_back(Code(c));
  for (const Host& host : kHosts) {
    VorelHostReset();
    // Set after the reset, which would undo it, and before the instances are opened.
    VorelHostSetProcess(host.creator, host.process);
    for (size_t i = 0; i < kCompressors; ++i) {
      VorelInstance instance = Open(i);
      for (uint32_t source : sources) {
        SCOPED_TRACE(std::string(host.name) + " " + kNames[i] + " " + std::to_string(source));
        Sequence s(kCodecTypes[i], 16, 4, source);
        if (i != kTul4) {
          ASSERT_EQ(PreCompress(instance, s), 0);
          EXPECT_EQ(s.params.wantedSourcePixelType, WantedFromPixMap(i, source, host));
          continue;
        }
        // "Tul4": the normalised format; "UYVY" kept, none refused, else "yuvu".
        const uint32_t normal = sf0(0, source, nullptr, 0);
        // The component's own sf0 gives the normalised format, so this part checks only what is
        // made of it. A result of 0 is an error and leaves the wanted format unwritten; there is
        // no quiet fall back to 32 as with the other compressors.
        EXPECT_EQ(PreCompress(instance, s), normal == 0 ? VOREL_COMPONENT_CODEC_ERROR : 0);
        EXPECT_EQ(s.params.wantedSourcePixelType, normal == 0             ? Sequence::kUnset
                                                  : normal == Fcc("UYVY") ? Fcc("UYVY")
                                                                          : Fcc("yuvu"));
      }
      Close(instance);
    }
  }
}

// Worked examples, the signed-chroma compressor's among them, with and
// without "cspc".
TEST_F(CompressorTest, WantedSourceFormatExamples) {
  struct Row {
    size_t compressor;
    const char* source;  // the pixel map's
    const char* cspc;    // null: none
    bool fxtc;
    int32_t result;
    // A "-" says that the field must still hold kUnset after the call.
    const char* wanted;  // null: 32
  };
  // "cspc" goes before the pixel map and is judged more strictly. An "L565" pixel map just gives
  // 32, but an "L565" in "cspc" ends the setup with -8972. In the other direction "b48r" in "cspc"
  // is asked for even though the pixel map says "2vuy".
  const Row rows[] = {
      {kGeneric, "L565", nullptr, false, 0, nullptr},
      {kGeneric, "2vuy", "L565", false, -8972, "-"},
      {kGeneric, "2vuy", nullptr, true, 0, nullptr},
      {kGeneric, "v210", "2vuy", true, -8972, "-"},
      {kGeneric, "2vuy", "2vuy", false, 0, "2vuy"},
      {kGeneric, "2vuy", "BGRA", true, 0, nullptr},   // "cspc" folded into 32
      {kTul3, "L565", "b48r", false, -8972, "-"},
      {kTul1, "2vuy", "b48r", true, 0, "b48r"},
      {kTul3, "yuvu", nullptr, false, 0, nullptr},
      {kTul4, "2vuy", nullptr, false, 0, "yuvu"},
      {kTul4, "UYVY", nullptr, false, 0, "UYVY"},
      {kTul4, "yuvu", nullptr, true, 0, "yuvu"},
      {kTul4, "RGBA", nullptr, false, -8972, "-"},
      {kTul4, "2vuy", "2vuy", false, -8972, "-"},
      {kTul4, "2vuy", "UYVY", false, 0, "UYVY"},
      {kTul4, "2vuy", "yuvu", false, 0, "yuvu"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(kNames[row.compressor]) + " " + row.source + " " + (row.cspc ? row.cspc : "-"));
    VorelHostReset();
    if (row.fxtc) VorelHostSetProcess(Fcc("FXTC"), "Finisher");
    VorelInstance instance = Open(row.compressor);
    Sequence s(kCodecTypes[row.compressor], 16, 4, Code(row.source));
    if (row.cspc != nullptr) {
      // The extension stores the code most significant byte first, so its four characters stand in
      // reading order whatever the processor's own order is.
      const uint32_t c = Code(row.cspc);
      ASSERT_EQ(AddExtension(s.description, Fcc("cspc"),
                             {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)}),
                0);
    }
    EXPECT_EQ(PreCompress(instance, s), row.result);
    const uint32_t wanted = row.wanted == nullptr           ? 32
                            : std::string(row.wanted) == "-" ? Sequence::kUnset
                                                             : Code(row.wanted);
    EXPECT_EQ(s.params.wantedSourcePixelType, wanted);
    Close(instance);
  }
}

// What PreCompress writes: capabilities, qualities, the record's facts and
// the published values, by compressor.
TEST_F(CompressorTest, CapabilitiesQualitiesAndPublishedValues) {
  // Each compressor is set up at both depths, on a host without published values. The three kinds
  // show side by side: the signed-chroma one keeps no alpha, the two R'G'B' ones no gamma, and the
  // generic one alone takes over and publishes the codec type.
  for (size_t i = 0; i < kCompressors; ++i) {
    for (int16_t depth : {int16_t{24}, int16_t{32}}) {
      SCOPED_TRACE(std::string(kNames[i]) + " depth " + std::to_string(depth));
      VorelHostReset();
      VorelInstance instance = Open(i);
      const char* sequenceType = i == kGeneric ? "Tul3" : kCodecTypes[i];
      Sequence s(sequenceType, 16, 6, 32, depth);
      ASSERT_EQ(PreCompress(instance, s), 0);
      EXPECT_EQ(s.capabilities.flags, 0);
      EXPECT_EQ(s.capabilities.wantedPixelSize, 0);
      EXPECT_EQ(s.capabilities.extendWidth, 0);
      EXPECT_EQ(s.capabilities.extendHeight, 0);
      // The sequence is 6 lines high and 6 is expected here, while the band increment keeps the 5
      // from the Sequence constructor: the call fills bandMin and leaves bandInc alone.
      EXPECT_EQ(s.capabilities.bandMin, 6);
      EXPECT_EQ(s.capabilities.bandInc, 5);
      EXPECT_EQ(s.Fixed().temporalQuality, 0u);
      EXPECT_EQ(s.Fixed().spatialQuality, 0x400u);
      const VorelCompressorGlobals& g = Record(instance);
      int32_t alfa = -1, gama = -1, form = -1;
      const bool signedChroma = i == kTul4, rgb = i == kTul7 || i == kTul1;
      // Alpha is 2 at a depth of 32 and 1 at 24. The 0 of the "Tul4" compressor means that it was
      // not determined at all, which is also why "Alfa" has no value then.
      EXPECT_EQ(g.hasAlpha, signedChroma ? 0 : depth == 32 ? 2 : 1);
      EXPECT_EQ(VorelHostRead(Fcc("Alfa"), &alfa), signedChroma ? VOREL_HOST_NO_VALUE : 0);
      if (!signedChroma) {
        EXPECT_EQ(alfa, g.hasAlpha);
      }
      // The count is written back into the caller's pixel map: a depth of 32 raises the 3 of the
      // Sequence to 4, so the host delivers the alpha component too.
      EXPECT_EQ(s.params.srcPixMap.cmpCount, depth == 32 && !signedChroma ? 4 : 3);
      EXPECT_EQ(g.gamma, rgb ? 0 : 0x23333);
      EXPECT_EQ(VorelHostRead(Fcc("Gama"), &gama), rgb ? VOREL_HOST_NO_VALUE : 0);
      if (!rgb) {
        EXPECT_EQ(gama, 0x23333);
      }
      EXPECT_EQ(VorelHostRead(Fcc("Form"), &form), i == kGeneric ? 0 : VOREL_HOST_NO_VALUE);
      // Only the generic record remembers the sequence's codec type, and it publishes the same
      // code as "Form". A family compressor's field stays 0, since its type is fixed.
      EXPECT_EQ(g.codecType, i == kGeneric ? Fcc("Tul3") : 0u);
      if (i == kGeneric) {
        EXPECT_EQ(form, static_cast<int32_t>(Fcc("Tul3")));
      }
      Close(instance);
    }
  }
}

// The description's name: the list entry by codec type and alpha.
TEST_F(CompressorTest, NameIndexes) {
  struct Row {
    size_t compressor;
    const char* sequence;
    int16_t depth;
    int16_t list, index;
  };
  // In the generic list the entries come in pairs, without and with alpha: "Tul3" uses 37 at a
  // depth of 24 and 38 at 32. An unknown type such as "Xyz1" takes the pair of "Tul0". A family
  // compressor has its own list with entries 1 and 2; the "Tul4" one stays at 1 even at a depth of
  // 32, because it tracks no alpha.
  const Row rows[] = {
      {kGeneric, "Tul3", 32, 21313, 38}, {kGeneric, "Tul3", 24, 21313, 37}, {kGeneric, "Tul0", 24, 21313, 1},
      {kGeneric, "Tul0", 32, 21313, 2},  {kGeneric, "Tul7", 32, 21313, 4},  {kGeneric, "Tul1", 24, 21313, 9},
      {kGeneric, "Tul5", 32, 21313, 16}, {kGeneric, "Tul2", 24, 21313, 21}, {kGeneric, "Tul6", 32, 21313, 32},
      {kGeneric, "Tul4", 32, 21313, 44}, {kGeneric, "Xyz1", 24, 21313, 1},  {kTul7, "Tul7", 32, 21335, 2},
      {kTul1, "Tul1", 24, 21315, 1},     {kTul5, "Tul5", 32, 21327, 2},     {kTul2, "Tul2", 24, 21317, 1},
      {kTul6, "Tul6", 32, 21329, 2},     {kTul3, "Tul3", 32, 21321, 2},     {kTul4, "Tul4", 32, 21325, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(kNames[row.compressor]) + " " + row.sequence + " " + std::to_string(row.depth));
    VorelInstance instance = Open(row.compressor);
    Sequence s(row.sequence, 16, 2, 32, row.depth);
    ASSERT_EQ(PreCompress(instance, s), 0);
    unsigned char name[256];
    ASSERT_EQ(p::GetComponentIndString(instance, name, row.list, row.index), 0);
    // Makes the comparison below meaningful: an empty expected name would match a failed lookup,
    // and one over 31 characters would be cut in the description and could not match.
    ASSERT_GT(name[0], 0);
    ASSERT_LE(name[0], 31);
    const VorelImageDescription d = s.Fixed();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.name + 1), d.name[0]),
              std::string(reinterpret_cast<const char*>(name + 1), name[0]));
    Close(instance);
  }
}

// A host's own name list: a name longer than the field keeps 31 characters;
// a failed lookup leaves an empty name.
TEST_F(CompressorTest, NameFitsTheField) {
  // A count of 1, then a length of 40 and the 40 characters. That is more than the name field
  // holds after its own length byte.
  static const uint8_t kLong[] = {0, 1, 40, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n',
                                  'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '0', '1', '2', '3',
                                  '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D'};
  const VorelResource resources[] = {{Fcc("STR#"), 21321, sizeof kLong, kLong}};
  const VorelComponent component{"long", Fcc("imco"), Fcc("Tul3"), &Qe5, resources, 1};
  VorelInstance instance = nullptr;
  ASSERT_EQ(VorelHostOpen(&component, &instance), 0);
  Sequence s("Tul3", 16, 2, 32);
  ASSERT_EQ(PreCompress(instance, s), 0);
  VorelImageDescription d = s.Fixed();
  EXPECT_EQ(d.name[0], 31);
  // The characters start at offset 3, behind the two-byte count and the length. The first 31 are
  // kept, and the length byte in the field says 31 and not 40.
  EXPECT_EQ(std::memcmp(d.name + 1, kLong + 3, 31), 0);
  // The same description is used again and holds the long name from before, so a length of 0 shows
  // that the failed lookup clears the name. The setup itself still succeeds.
  VorelHostFailNth(VOREL_OP_GET_STRING, 1);
  ASSERT_EQ(PreCompress(instance, s), 0);
  d = s.Fixed();
  EXPECT_EQ(d.name[0], 0);
  EXPECT_EQ(VorelHostClose(instance), 0);
}

// The verification buffers' sizes at worked sizes.
TEST_F(CompressorTest, VerificationBufferSizes) {
  struct Row {
    size_t compressor;
    const char* sequence;
    int16_t width, height;
    int32_t stride;
    uint32_t image, rows;
  };
  const Row rows[] = {
      {kTul3, "Tul3", 720, 486, 11520, 5598720, 2178},   {kGeneric, "Tul3", 720, 486, 11520, 5598720, 2178},
      {kTul6, "Tul6", 720, 486, 11520, 5598720, 4356},   {kTul5, "Tul5", 720, 486, 11520, 5598720, 5784},
      {kTul4, "Tul4", 720, 486, 1440, 699840, 1452},     {kTul3, "Tul3", 641, 1, 10304, 10304, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(kNames[row.compressor]) + " " + std::to_string(row.width));
    VorelInstance instance = Open(row.compressor);
    // The buffers are made only when verification is on, so it is switched on in the record before
    // the setup.
    Record(instance).verifySetting = 1;
    Sequence s(row.sequence, row.width, row.height, 32);
    ASSERT_EQ(PreCompress(instance, s), 0);
    const VorelCompressorGlobals& g = Record(instance);
    EXPECT_NE(g.verifyImage, nullptr);
    EXPECT_NE(g.verifyRowBuffer, nullptr);
    EXPECT_EQ(g.verifyImageRowBytes, row.stride);
    EXPECT_EQ(g.verifyImageSize, row.image);
    if (row.rows != 0) {
      EXPECT_EQ(g.verifyRowBufferSize, row.rows);
    }
    Close(instance);
  }
}

// Each family compressor's row buffer covers the progressive codings of the
// families its encoder hands sources to; the generic compressor's covers
// every progressive coding for "Tul0".
TEST_F(CompressorTest, VerificationRowBufferCoversTheCodings) {
  // The same families as in the size test, and with the same reason for the empty row 0: the
  // generic compressor is checked after the loop.
  const std::vector<const char*> covered[] = {
      {}, {"Tul7", "Tul1"}, {"Tul1"}, {"Tul5", "Tul2", "Tul6", "Tul3"}, {"Tul2", "Tul3"}, {"Tul6", "Tul3"},
      {"Tul3"}, {"Tul4"}};
  static_assert(std::size(covered) == kCompressors, "covered has no row for some compressor");
  // Interlaced codings are passed over, so the expected size is the largest need among the
  // progressive ones. m is the padded width, not the width of the picture.
  auto rowBuffer = [](const std::vector<const char*>& types, int32_t m) {
    uint64_t largest = 0;
    for (const char* t : types)
      for (CodingFormat c : SetOf(t))
        if (!FindCoding(c)->interlaced)
          largest = std::max<uint64_t>(largest, components::BindingOf(sf4(c)).RowBufferSize(c, m));
    return largest;
  };
  for (int16_t width : {int16_t{33}, int16_t{1920}}) {
    // Rounds up to a multiple of 4: 33 becomes 36 and 1920 stays. The odd width makes the
    // difference between padded and real width visible in the sizes.
    const int32_t m = (width + 3) & ~3;
    uint64_t everything = 0;
    for (size_t i = 0; i < kCompressors; ++i) {
      SCOPED_TRACE(std::string(kNames[i]) + " " + std::to_string(width));
      VorelInstance instance = Open(i);
      Record(instance).verifySetting = 1;
      Sequence s(kCodecTypes[i], width, 2, 32);
      ASSERT_EQ(PreCompress(instance, s), 0);
      if (i != kGeneric) {
        EXPECT_EQ(Record(instance).verifyRowBufferSize, rowBuffer(covered[i], m));
        // Collects the need of each family on its own. After the loop this is the largest over all
        // seven, which is what the generic compressor has to provide while it does not know the
        // family.
        everything = std::max<uint64_t>(everything, rowBuffer({kCodecTypes[i]}, m));
      }
      Close(instance);
    }
    VorelInstance generic = Open(kGeneric);
    Record(generic).verifySetting = 1;
    Sequence s("Tul0", width, 2, 32);
    ASSERT_EQ(PreCompress(generic, s), 0);
    EXPECT_EQ(Record(generic).verifyRowBufferSize, everything);
    // Keeps the comparison from passing on small numbers. For a width of 33 the limit is 8 x 36 +
    // 24 = 312 bytes.
    EXPECT_GE(everything, uint64_t(8 * m + 24));
    Close(generic);
  }
}

// Follows the two buffers through five setups on one instance. They are kept while their sizes
// match, also while verification is off, and replaced when the image size changes.
TEST_F(CompressorTest, VerificationBuffersAcrossSequences) {
  VorelInstance instance = Open(kTul3);
  VorelCompressorGlobals& g = Record(instance);
  g.verifySetting = 1;
  Sequence first("Tul3", 640, 480, 32);
  ASSERT_EQ(PreCompress(instance, first), 0);
  void* const image = g.verifyImage;
  void* const rows = g.verifyRowBuffer;
  // 640 pixels of 16 bytes. With 480 lines the image takes 4,915,200 bytes.
  EXPECT_EQ(g.verifyImageRowBytes, 10240);
  const int64_t allocations = VorelHostGetCounters().allocations;
  // The same size again, then the same image size at another width.
  ASSERT_EQ(PreCompress(instance, first), 0);
  EXPECT_EQ(g.verifyImage, image);
  EXPECT_EQ(g.verifyRowBuffer, rows);
  // 480 x 640 needs the same 4,915,200 bytes, so the image block is kept. The stride must still
  // change to 7,680; a setup that skipped everything for an equal size would leave rows of the old
  // width.
  Sequence turned("Tul3", 480, 640, 32);
  ASSERT_EQ(PreCompress(instance, turned), 0);
  EXPECT_EQ(g.verifyImage, image);
  EXPECT_EQ(g.verifyImageSize, 4915200u);
  EXPECT_EQ(g.verifyImageRowBytes, 7680);
  EXPECT_NE(g.verifyRowBufferSize, 0u);
  EXPECT_EQ(VorelHostGetCounters().allocations, allocations);
  // Verification off leaves the buffers of an earlier sequence.
  g.verifySetting = 0;
  Sequence small("Tul3", 16, 2, 32);
  ASSERT_EQ(PreCompress(instance, small), 0);
  // The small sequence would need far less, but with verification off the buffers are neither
  // resized nor freed.
  EXPECT_EQ(g.verifyImage, image);
  EXPECT_EQ(g.verifyImageSize, 4915200u);
  // On again at another size: both replaced.
  g.verifySetting = 1;
  ASSERT_EQ(PreCompress(instance, small), 0);
  // 16 pixels of 16 bytes on 2 lines: 512 bytes.
  EXPECT_EQ(g.verifyImageSize, 16u * 16u * 2u);
  // The count of allocations is the same as before although both buffers are new, so the old ones
  // were freed. A replaced buffer that was not freed would raise it.
  EXPECT_EQ(VorelHostGetCounters().allocations, allocations);
}

// The two "fiel" rules; without "fiel" the scan of the sequence before.
TEST_F(CompressorTest, FieldRules) {
  // The field scan has two sources, the "fiel" extension of this sequence or what the sequence
  // before left. One instance is used for the whole series, so the second source can be seen.
  for (size_t i = 0; i < kCompressors; ++i) {
    SCOPED_TRACE(kNames[i]);
    const bool twoRule = i == kTul7 || i == kTul1;
    VorelInstance instance = Open(i);
    for (uint8_t count : {uint8_t{1}, uint8_t{2}, uint8_t{0}, uint8_t{3}}) {
      Sequence s(kCodecTypes[i], 16, 2, 32);
      ASSERT_EQ(AddExtension(s.description, Fcc("fiel"), {count, 0}), 0);
      ASSERT_EQ(PreCompress(instance, s), 0);
      // Counts 1 and 2 are taken as they are. Anything else becomes 1 for the two R'G'B'
      // compressors and 2 for the rest: a count of 0 gives 1 for "Tul7" and 2 for "Tul3".
      const int32_t expected = count == 1 ? 1 : count == 2 ? 2 : twoRule ? 1 : 2;
      EXPECT_EQ(Record(instance).fieldScan, expected);
      Sequence none(kCodecTypes[i], 16, 2, 32);
      ASSERT_EQ(PreCompress(instance, none), 0);
      EXPECT_EQ(Record(instance).fieldScan, expected);
    }
    Close(instance);
  }
}

TEST_F(CompressorTest, RangeFromTheDescription) {
  for (size_t i = 0; i < kCompressors; ++i) {
    SCOPED_TRACE(kNames[i]);
    VorelInstance instance = Open(i);
    Sequence s(kCodecTypes[i], 16, 2, 32);
    // One byte with its top bit set. It must arrive as 254; reading it as a signed byte would
    // store -2.
    ASSERT_EQ(AddExtension(s.description, Fcc("Rnge"), {0xFE}), 0);
    ASSERT_EQ(PreCompress(instance, s), 0);
    EXPECT_EQ(Record(instance).rangeSetting, i == kTul4 ? 0 : 0xFE);
    Sequence two(kCodecTypes[i], 16, 2, 32);
    ASSERT_EQ(AddExtension(two.description, Fcc("Rnge"), {2}), 0);
    ASSERT_EQ(PreCompress(instance, two), 0);
    if (i != kTul4) {
      VorelHandle h = p::NewHandleClear(0);
      ASSERT_EQ(GetSettings(instance, h), 0);
      int32_t range = -1;
      // "Rnge" is the sixth record and so has index 5. That holds only when the list includes
      // "Vect", as it does with the vector code flag that Open sets here.
      EXPECT_EQ(sqH(6, h, Fcc("Rnge"), &range), 5);
      EXPECT_EQ(range, 2);
      p::DisposeHandle(h);
      // A refused "cspc" reads no range.
      Sequence refused(kCodecTypes[i], 16, 2, 32);
      ASSERT_EQ(AddExtension(refused.description, Fcc("cspc"), {'L', '5', '6', '5'}), 0);
      ASSERT_EQ(AddExtension(refused.description, Fcc("Rnge"), {1}), 0);
      EXPECT_EQ(PreCompress(instance, refused), VOREL_COMPONENT_CODEC_ERROR);
      // The range is still 2 from the sequence before and not the 1 of this description. The
      // refusal over "cspc" ends the setup before the range is read.
      EXPECT_EQ(Record(instance).rangeSetting, 2);
    }
    Close(instance);
  }
}

// Missing arguments and empty descriptions: -50 with the fallback format,
// nothing of the record changed.
TEST_F(CompressorTest, RefusedArgumentsAskForTheFallback) {
  // On this host a Y'CbCr format is normally not asked for, yet the refusals below still return
  // each compressor's fallback unchanged, the Y'CbCr ones included. A failing allocation on such a
  // host behaves differently; see VerificationAllocationFailures.
  VorelHostSetProcess(Fcc("FXTC"), "Finisher");
  for (size_t i = 0; i < kCompressors; ++i) {
    SCOPED_TRACE(kNames[i]);
    VorelInstance instance = Open(i);
    VorelCompressorGlobals& g = Record(instance);
    // With verification on, a setup that went ahead would allocate. The unchanged count at the end
    // therefore shows that the arguments were refused before that.
    g.verifySetting = 1;
    const int64_t allocations = VorelHostGetCounters().allocations;
    // The format is put back to kUnset before each call; otherwise the fallback from the case
    // before would still stand there and a call that wrote nothing would pass.
    auto expectFallback = [&](Sequence& s) {
      s.params.wantedSourcePixelType = Sequence::kUnset;
      EXPECT_EQ(PreCompress(instance, s), VOREL_HOST_BAD_ARGUMENT);
      EXPECT_EQ(s.params.wantedSourcePixelType, FallbackOf(i));
    };
    // One side zero or negative is enough for a refusal, whichever side it is.
    for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-4, 4}, std::pair{4, -1}}) {
      Sequence s(kCodecTypes[i], static_cast<int16_t>(w), static_cast<int16_t>(h), 32);
      expectFallback(s);
    }
    Sequence s(kCodecTypes[i], 16, 2, 32);
    s.params.capabilities = nullptr;
    expectFallback(s);
    // Restored before the next pointer is taken away, so that each case has exactly one thing
    // missing.
    s.params.capabilities = &s.capabilities;
    s.params.imageDescription = nullptr;
    expectFallback(s);
    VorelHandle empty = p::NewEmptyHandle();
    // The handle exists but has no block behind it, which must count as no description. It is
    // disposed by hand, as the Sequence frees only the description it made itself.
    s.params.imageDescription = empty;
    expectFallback(s);
    p::DisposeHandle(empty);
    EXPECT_EQ(g.hasAlpha, 0);
    EXPECT_EQ(g.codecType, 0u);
    EXPECT_EQ(VorelHostGetCounters().allocations, allocations);
    EXPECT_EQ(VorelHostRead(Fcc("Alfa"), nullptr), VOREL_HOST_NO_VALUE);
    // The parameters are complete again, so in the next call only the record is missing. The
    // fallback is still written, because it depends on the compressor alone.
    s.params.imageDescription = s.description;
    EXPECT_EQ(Direct(CompressorAt(i)->entry, nullptr, 3, 1, {Slot(&s.params)}), VOREL_HOST_BAD_ARGUMENT);
    EXPECT_EQ(s.params.wantedSourcePixelType, FallbackOf(i));
    // Without parameters there is no field to put the fallback in, so the error code is the whole
    // answer.
    EXPECT_EQ(Call(instance, 3, {0}), VOREL_HOST_BAD_ARGUMENT);
    Close(instance);
  }
}

// Each allocation of a sequence setup failing in turn: -108 with the
// fallback format, or -8972 with the format unchanged where an "FXTC" host
// refuses a Y'CbCr fallback; a buffer too large is refused before anything
// is allocated; nothing alive after Close.
TEST_F(CompressorTest, VerificationAllocationFailures) {
  for (bool fxtc : {false, true}) {
    VorelHostReset();
    if (fxtc) VorelHostSetProcess(Fcc("FXTC"), "Finisher");
    for (size_t i = 0; i < kCompressors; ++i) {
      // These are the four whose fallback is a Y'CbCr format that an "FXTC" host does not take.
      // The fallback of "Tul4" is not in the list, since that compressor asks for "yuvu" on such a
      // host too.
      const bool refused = fxtc && (i == kTul5 || i == kTul2 || i == kTul6 || i == kTul3);
      for (uint32_t nth : {1u, 2u}) {
        SCOPED_TRACE(std::string(kNames[i]) + (fxtc ? " FXTC" : "") + " allocation " + std::to_string(nth));
        VorelInstance instance = Open(i);
        VorelCompressorGlobals& g = Record(instance);
        g.verifySetting = 1;
        {
          Sequence s(kCodecTypes[i], 64, 4, 32);
          ASSERT_EQ(AddExtension(s.description, Fcc("Rnge"), {2}), 0);
          VorelHostFailNth(VOREL_OP_ALLOCATE, nth);  // the image, then the row buffer
          EXPECT_EQ(PreCompress(instance, s), refused ? VOREL_COMPONENT_CODEC_ERROR : VOREL_HOST_OUT_OF_MEMORY);
          EXPECT_EQ(s.params.wantedSourcePixelType, refused ? Sequence::kUnset : FallbackOf(i));
          // What was allocated stays recorded; the range is not read.
          EXPECT_EQ(g.verifyImage != nullptr, nth == 2);
          // The row buffer is there when the first allocation failed: a missing image does not
          // stop the second attempt. Both results are kept in the record, and the error is
          // reported afterwards.
          EXPECT_EQ(g.verifyRowBuffer != nullptr, nth == 1);
          EXPECT_EQ(g.rangeSetting, 0);
          // The qualities were written before the buffers were tried, so they stay in the
          // description even though the setup failed.
          EXPECT_EQ(s.Fixed().spatialQuality, 0x400u);
          // Allowed again, the next sequence keeps what it has and adds the rest.
          void* const kept = nth == 1 ? g.verifyRowBuffer : g.verifyImage;
          ASSERT_EQ(PreCompress(instance, s), 0);
          EXPECT_EQ(s.params.wantedSourcePixelType, i == kTul4 ? Fcc("yuvu") : 32u);
          // The next setup must reuse the block that survived. Allocating both again without
          // freeing it would lose a block, which the check after Close would find.
          EXPECT_EQ(nth == 1 ? g.verifyRowBuffer : g.verifyImage, kept);
          EXPECT_NE(g.verifyImage, nullptr);
          EXPECT_NE(g.verifyRowBuffer, nullptr);
          // Only a setup that gets past the buffers reads the range, so the 2 from the extension
          // arrives on the second try.
          EXPECT_EQ(g.rangeSetting, i == kTul4 ? 0 : 2);
        }
        Close(instance);
        EXPECT_TRUE(NothingAlive());
      }
      // Too large (an image past 2^31 - 1 bytes; the "Tul4" compressor's,
      // two bytes a pixel, cannot pass it): refused before anything is
      // allocated.
      if (i == kTul4) continue;
      SCOPED_TRACE(std::string(kNames[i]) + " too large");
      VorelInstance instance = Open(i);
      Record(instance).verifySetting = 1;
      const int64_t allocations = VorelHostGetCounters().allocations;
      // The width is padded to 32,768, so a row takes 524,288 bytes, and 4,100 rows come to
      // 2,149,580,800, just over 2^31 - 1. For "Tul4" even 32,767 rows of 65,536 bytes are
      // 2,147,418,112 and still fit.
      Sequence s(kCodecTypes[i], 32767, 4100, 32);
      EXPECT_EQ(PreCompress(instance, s), refused ? VOREL_COMPONENT_CODEC_ERROR : VOREL_HOST_OUT_OF_MEMORY);
      EXPECT_EQ(s.params.wantedSourcePixelType, refused ? Sequence::kUnset : FallbackOf(i));
      EXPECT_EQ(VorelHostGetCounters().allocations, allocations);
      EXPECT_EQ(Record(instance).verifyImage, nullptr);
      Close(instance);
    }
  }
}

// An extension read failing (its handle cannot be made) reads as absent:
// the reads are "fiel", then "cspc", then "Rnge".
TEST_F(CompressorTest, ExtensionReadFailuresReadAsAbsent) {
  struct Row {
    uint32_t nth;
    int32_t result, fieldScan, range;
    uint32_t wanted;
  };
  // The number says which handle allocation fails, and each extension that is present takes one.
  // In the first row the lost "fiel" leaves the scan at 0 and the bad "cspc" then ends the setup
  // before the range. In the second the bad "cspc" itself is lost, so the setup succeeds with
  // "2vuy" and goes on to read the range.
  const Row rows[] = {
      {1, VOREL_COMPONENT_CODEC_ERROR, 0, 0, Sequence::kUnset},  // no "fiel"; "cspc" "L565" refused
      {2, 0, 2, 1, Fcc("2vuy")},                                  // no "cspc": the pixel map's format
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.nth);
    VorelInstance instance = Open(kGeneric);
    {
      Sequence s("Tul3", 16, 2, Fcc("2vuy"));
      ASSERT_EQ(AddExtension(s.description, Fcc("fiel"), {2, 0}), 0);
      ASSERT_EQ(AddExtension(s.description, Fcc("cspc"), {'L', '5', '6', '5'}), 0);
      ASSERT_EQ(AddExtension(s.description, Fcc("Rnge"), {1}), 0);
      VorelHostFailNth(VOREL_OP_NEW_HANDLE, row.nth);
      EXPECT_EQ(PreCompress(instance, s), row.result);
      EXPECT_EQ(Record(instance).fieldScan, row.fieldScan);
      EXPECT_EQ(Record(instance).rangeSetting, row.range);
      EXPECT_EQ(s.params.wantedSourcePixelType, row.wanted);
    }
    Close(instance);
  }
  VorelInstance instance = Open(kGeneric);
  Sequence s("Tul3", 16, 2, Fcc("2vuy"));
  ASSERT_EQ(AddExtension(s.description, Fcc("fiel"), {2, 0}), 0);
  ASSERT_EQ(AddExtension(s.description, Fcc("Rnge"), {1}), 0);
  VorelHostFailNth(VOREL_OP_NEW_HANDLE, 3);  // fiel, the absent "cspc" (no handle), Rnge
  // This description has no "cspc", and looking for an absent extension makes no handle. "Rnge" is
  // therefore the second one made and the one that fails, which leaves the range at 0 while the
  // scan of 2 has been read.
  VorelHostFailNth(VOREL_OP_NEW_HANDLE, 2);
  EXPECT_EQ(PreCompress(instance, s), 0);
  EXPECT_EQ(Record(instance).fieldScan, 2);
  EXPECT_EQ(Record(instance).rangeSetting, 0);
}

// The counterpart of the pixel map test for a format given in "cspc". The exchange of "v410" for
// "v408" applies to that source as well, and again to the "Tul5" compressor only.
TEST_F(CompressorTest, StandardFormatsHostGetsV408) {
  VorelHostSetProcess(Fcc("Hway"), "Helper");
  for (size_t i : {kTul5, kTul2, kGeneric}) {
    SCOPED_TRACE(kNames[i]);
    VorelInstance instance = Open(i);
    Sequence s(kCodecTypes[i], 16, 2, 32);
    ASSERT_EQ(AddExtension(s.description, Fcc("cspc"), {'v', '4', '1', '0'}), 0);
    ASSERT_EQ(PreCompress(instance, s), 0);
    EXPECT_EQ(s.params.wantedSourcePixelType, i == kTul5 ? Fcc("v408") : Fcc("v410"));
    Close(instance);
  }
}

// ---------------------------------------------------------------------------
// The simulated host: settings kept between sessions and a sequence set up
// with them, for every compressor.

TEST_F(CompressorTest, SimulatedHostSettingsRoundTripAndSequenceSetup) {
  for (size_t i = 0; i < kCompressors; ++i) {
    SCOPED_TRACE(kNames[i]);
    VorelHostReset();
    // A first session chooses settings and keeps their list.
    VorelInstance first = Open(i);
    VorelHandle kept = p::NewHandleClear(0);
    ASSERT_EQ(GetSettings(first, kept), 0);
    // Each record takes eight bytes, so the size of the handle gives the count that the list
    // functions need.
    int32_t count = static_cast<int32_t>(p::GetHandleSize(kept) / 8);
    // sq0 answers the index it changed, so these two checks also fix the layout: the codec type at
    // 0, and "Scan" at 2 behind "Vect".
    ASSERT_EQ(sq0(count, kept, Code(kCodecTypes[i]), 1), 0);
    ASSERT_EQ(sq0(count, kept, Fcc("Scan"), 2), 2);
    ASSERT_EQ(SetSettings(first, kept), 0);
    Close(first);
    // A second session takes them back and sets up a sequence.
    VorelInstance second = Open(i);
    // The new instance starts from its defaults; what joins the sessions is the list, which
    // belongs to the test and outlives the first instance.
    ASSERT_EQ(SetSettings(second, kept), 0);
    VorelHandle again = p::NewHandleClear(0);
    ASSERT_EQ(GetSettings(second, again), 0);
    EXPECT_EQ(BytesOf(again), BytesOf(kept));
    {
    Sequence s(i == kGeneric ? "Tul2" : kCodecTypes[i], 720, 486, i == kTul4 ? Fcc("2vuy") : Fcc("v408"));
    ASSERT_EQ(AddExtension(s.description, Fcc("fiel"), {1, 0}), 0);
    ASSERT_EQ(PreCompress(second, s), 0);
    const VorelCompressorGlobals& g = Record(second);
    EXPECT_EQ(g.verifySetting, 1);
    EXPECT_EQ(g.scanSetting, 2);
    // The setting says 2 and the description's "fiel" says 1. They are separate fields, and a
    // setup must not let one overwrite the other.
    EXPECT_EQ(g.fieldScan, 1);
    EXPECT_NE(g.verifyImage, nullptr);
    EXPECT_NE(g.verifyRowBuffer, nullptr);
    EXPECT_EQ(s.params.wantedSourcePixelType, i == kTul4 ? Fcc("yuvu") : Fcc("v408"));
    int32_t verify = -1;
    // "Tuli" comes from SetSettings in this session, so it is missing for the two compressors that
    // publish only "Vect".
    EXPECT_EQ(VorelHostRead(Fcc("Tuli"), &verify), i == kTul7 || i == kTul1 ? VOREL_HOST_NO_VALUE : 0);
    VorelHandle text = nullptr;
    ASSERT_EQ(AsText(second, &text), 0);
    EXPECT_GT(p::GetHandleSize(text), 0u);
    p::DisposeHandle(text);
    }
    p::DisposeHandle(kept);
    p::DisposeHandle(again);
    Close(second);
    EXPECT_TRUE(NothingAlive());
  }
}

// ---------------------------------------------------------------------------
// Settings dialog.

constexpr int16_t kDialogIds[] = {21312, 21334, 21314, 21326, 21316, 21328, 21320, 21324};
static_assert(std::size(kDialogIds) == kCompressors, "kDialogIds has no row for some compressor");

// A caller whose own resource file (holding no dialog) is current.
int32_t CallerEntry(VorelParameters*, void*) { return 0; }
const VorelComponent kCaller{"caller", Fcc("test"), Fcc("call"), &CallerEntry, nullptr, 0};

// Adds a second component whose resource file is current during each request, as it would be for a
// calling program. Request scripts the user's hits, notes where the dialog log stands, makes the
// call and checks that the caller's file is current again. Modal and State then read the log from
// that mark.
class SettingsDialogTest : public CompressorTest {
 protected:
  void SetUp() override {
    CompressorTest::SetUp();
    ASSERT_EQ(VorelHostOpen(&kCaller, &caller_), 0);
    callerFile_ = p::OpenComponentResFile(caller_);
    ASSERT_GT(callerFile_, 0);
  }
  // Goes backwards through SetUp: the file belongs to the caller's instance, so it is closed
  // before that instance, and the base class cleans up last.
  void TearDown() override {
    p::CloseResFile(callerFile_);
    VorelHostClose(caller_);
    CompressorTest::TearDown();
  }

  // RequestSettings with the items the user hits (Cancel once they are used
  // up). Every return leaves the caller's file current, no other file open
  // and no dialog alive.
  int32_t Request(VorelInstance instance, VorelHandle settings, const std::vector<int16_t>& hits = {}) {
    // The hits must be in place before the call, since the dialog runs inside it and there is no
    // later moment to supply them.
    VorelHostScriptDialog(hits.data(), hits.size());
    // Asked with a null pointer, the log only gives its length. That length is the index of the
    // first entry the coming request will add.
    first_ = VorelHostDialogLog(0, nullptr);
    const int32_t result = Call(instance, 0x0B, {Slot(settings), 0, 0});
    ExpectCallerCurrent();
    return result;
  }
  // Exactly one file may be open, the caller's own. This runs after each request, the failing ones
  // included, so it covers the clean-up on early returns too.
  void ExpectCallerCurrent() const {
    EXPECT_EQ(p::CurResFile(), callerFile_);
    EXPECT_EQ(VorelHostGetCounters().resourceFiles, 1);
    EXPECT_EQ(VorelHostGetCounters().dialogs, 0);
  }
  // The modal calls of the last request, and the dialog as the k-th found it.
  size_t Modal() const { return VorelHostDialogLog(0, nullptr) - first_; }
  // k counts from the last request, not from the start of the log. State k is the dialog as it
  // stood when hit k was delivered, so the effect of a hit shows in State(k + 1). An index out of
  // range fails the test and returns a zeroed state.
  VorelDialogState State(size_t k) const {
    VorelDialogState state{};
    EXPECT_LT(k, Modal());
    VorelHostDialogLog(first_ + k, &state);
    return state;
  }
  // The number the next resource file opened takes (the caller's file is
  // current again afterwards).
  int16_t NextFileNumber() {
    // Opens a file just to learn its number. File numbers go up by one, so the difference between
    // two calls tells how many files were opened in between, the second probe's own included.
    // Closing the file does not make the caller's current again, which is why that is done by
    // hand.
    const int16_t file = p::OpenComponentResFile(caller_);
    p::CloseResFile(file);
    p::UseResFile(callerFile_);
    return static_cast<int16_t>(file + 1);
  }

  VorelInstance caller_ = nullptr;
  int16_t callerFile_ = 0;
  size_t first_ = 0;
};

// The items on (value non-zero) and dimmed (highlight 254) in a logged dialog.
std::vector<int16_t> On(const VorelDialogState& d) {
  // Item numbers start at 1 while the array starts at 0, hence the + 1. The loop also stops at the
  // array's capacity, in case a dialog reports more items than the log can hold.
  std::vector<int16_t> on;
  for (int16_t i = 0; i < d.itemCount && i < VOREL_DIALOG_MAX_ITEMS; ++i)
    if (d.items[i].value != 0) on.push_back(static_cast<int16_t>(i + 1));
  return on;
}
std::vector<int16_t> Dimmed(const VorelDialogState& d) {
  std::vector<int16_t> dimmed;
  for (int16_t i = 0; i < d.itemCount && i < VOREL_DIALOG_MAX_ITEMS; ++i)
    if (d.items[i].hilite == 254) dimmed.push_back(static_cast<int16_t>(i + 1));
  return dimmed;
}
// Compares what a user could see of the items: their kind, value and highlight. The other fields
// of the logged state are not taken into account.
bool SameItems(const VorelDialogState& a, const VorelDialogState& b) {
  if (a.itemCount != b.itemCount) return false;
  for (int i = 0; i < a.itemCount && i < VOREL_DIALOG_MAX_ITEMS; ++i)
    if (a.items[i].kind != b.items[i].kind || a.items[i].value != b.items[i].value ||
        a.items[i].hilite != b.items[i].hilite)
      return false;
  return true;
}

// The six settings' records of a compressor (the "Tul4" one: the first
// three; "Vect" only with vector code).
Records SettingsRecords(size_t i, bool mmx, std::array<int32_t, 6> v) {
  // The same layout as Expected, but from plain numbers in the order verification, vector, scan,
  // destination, video, range. The dialog tests need this because the list and the instance's own
  // settings can differ there.
  Records r = {{Code(kCodecTypes[i]), v[0]}};
  if (mmx) r.push_back({Fcc("Vect"), v[1]});
  r.push_back({Fcc("Scan"), v[2]});
  if (i != kTul4) r.insert(r.end(), {{Fcc("Dest"), v[3]}, {Fcc("Vide"), v[4]}, {Fcc("Rnge"), v[5]}});
  return r;
}
// With one item on in each group, the first three numbers belong to the first three groups, the
// ones the "Tul4" dialog has. A list with fewer than three would be padded with zeros, so give it
// at least one item a group.
std::vector<int16_t> FirstGroups(size_t i, std::vector<int16_t> items) {
  if (i == kTul4) items.resize(3);
  return items;
}

// An empty list: the starting values appended in order (the scan from the
// last sequence's field information, not the setting), the dialog opened
// on them, and the records kept after Cancel; the instance's settings and
// the published values left alone.
TEST_F(SettingsDialogTest, EmptyListOpensOnTheStartingValuesAndKeepsThemAfterCancel) {
  struct Start {
    const char* name;
    bool fresh;
    std::array<int32_t, 6> values;  // verify, vector, field scan, dest, video, range
    std::vector<int16_t> on;
  };
  // How values map to items: verification 0 and 1 to 6 and 7, vector 0 and 1 to 8 and 9, scan 1,
  // 2, 0 to 11, 12, 13, destination 0 and 1 to 15 and 16, video 0, 3, 1, 2, 4 to 18 up to 22,
  // range 1, 2, 0 to 24, 25, 26. The second row, {1, 0, 2, 0, 3, 2}, is thus 7, 8, 12, 15, 19 and
  // 25.
  const Start starts[] = {{"fresh from Open", true, {0, 1, 0, 1, 0, 0}, {6, 9, 13, 16, 18, 26}},
                          {"changed", false, {1, 0, 2, 0, 3, 2}, {7, 8, 12, 15, 19, 25}},
                          {"changed again", false, {1, 1, 1, 1, 2, 1}, {7, 9, 11, 16, 21, 24}},
                          {"video 4", false, {0, 0, 0, 0, 4, 0}, {6, 8, 13, 15, 22, 26}},
                          {"video 1", false, {0, 0, 0, 0, 1, 0}, {6, 8, 13, 15, 20, 26}}};
  for (size_t i = 0; i < kCompressors; ++i) {
    for (bool mmx : {true, false}) {
      for (const Start& start : starts) {
        SCOPED_TRACE(std::string(kNames[i]) + (mmx ? " with" : " without") + " vector code, " + start.name);
        VorelInstance instance = Open(i);
        VorelCompressorGlobals& g = Record(instance);
        g.mmxAvailable = mmx;
        if (!start.fresh) {
          g.verifySetting = start.values[0];
          g.vectorEnabled = start.values[1];
          g.fieldScan = start.values[2];
          // Chosen so that it differs from the field scan in each row (2 against 1, 1 against 2, 3
          // against 0). A dialog that opened on the setting would show another item or none.
          g.scanSetting = 3 - start.values[2];
          if (i != kTul4) {
            g.destSetting = start.values[3];
            g.videoSetting = start.values[4];
            g.rangeSetting = start.values[5];
          }
        }
        const VorelCompressorGlobals before = g;
        VorelHandle h = p::NewHandleClear(0);
        // No hits are scripted, so the first one delivered is Cancel. The result is still 0, which
        // means that a caller cannot tell Cancel from OK by it.
        ASSERT_EQ(Request(instance, h), 0);
        EXPECT_EQ(BytesOf(h), Bytes(SettingsRecords(i, mmx, start.values)));
        EXPECT_EQ(p::GetHandleSize(h), (i == kTul4 ? 16u : 40u) + (mmx ? 8u : 0u));
        ASSERT_EQ(Modal(), 1u);
        const VorelDialogState d = State(0);
        EXPECT_EQ(d.resourceId, kDialogIds[i]);
        EXPECT_EQ(d.itemCount, i == kTul4 ? 13 : 26);
        EXPECT_EQ(d.defaultItem, 1);
        EXPECT_EQ(d.cancelItem, 2);
        EXPECT_EQ(d.shown, 1);
        EXPECT_EQ(d.portCurrent, 1);
        // The items follow from the values through the mapping above. For "Tul4" the list is cut
        // to the three groups that its dialog has.
        EXPECT_EQ(On(d), FirstGroups(i, start.on));
        EXPECT_EQ(Dimmed(d), (mmx ? std::vector<int16_t>{} : std::vector<int16_t>{8, 9}));
        EXPECT_EQ(std::memcmp(&before, &g, sizeof g), 0);
        // A request edits only the caller's list. Publishing is left to SetSettings, so no
        // selector may have a value here.
        for (const char* selector : {"Tuli", "Vect", "Scan", "Dest", "Vide", "Rnge", "Form"})
          EXPECT_EQ(VorelHostRead(Code(selector), nullptr), VOREL_HOST_NO_VALUE) << selector;
        p::DisposeHandle(h);
        Close(instance);
      }
    }
  }
}

TEST_F(SettingsDialogTest, Tul3VerifiedAndInterlacedFromAFreshInstance) {
  VorelInstance instance = Open(kTul3);
  Record(instance).mmxAvailable = 1;
  VorelHandle h = p::NewHandleClear(0);
  // Item 7 turns verification on, 12 sets the scan to 2, and 1 is OK.
  ASSERT_EQ(Request(instance, h, {7, 12, 1}), 0);
  EXPECT_EQ(BytesOf(h), Bytes({{Fcc("Tul3"), 1},
                               {Fcc("Vect"), 1},
                               {Fcc("Scan"), 2},
                               {Fcc("Dest"), 1},
                               {Fcc("Vide"), 0},
                               {Fcc("Rnge"), 0}}));
  // OK changes the list and nothing else. The instance takes the new values only when the host
  // passes the list to SetSettings.
  EXPECT_EQ(Record(instance).verifySetting, 0);
  EXPECT_EQ(Record(instance).scanSetting, 0);
  p::DisposeHandle(h);
}

// Clicks: each group kept exclusive, an item already on left on, every
// other number ignored; OK reads the items back.
TEST_F(SettingsDialogTest, ClicksAndWhatOkWritesBack) {
  struct Clicks {
    std::vector<int16_t> hits;        // before OK
    std::vector<int16_t> on;          // the items on when OK is hit
    std::array<int32_t, 6> written;
  };
  // In the third row the clicks 7 and 6 cancel out, 19, 20 and 22 leave only the last on and write
  // video 4, and 13 after 11 gives scan 0. The last row holds numbers that lie between the groups,
  // past the end or below zero, and its result is the opening state.
  const Clicks rows[] = {
      {{7, 8, 11, 15, 21, 24}, {7, 8, 11, 15, 21, 24}, {1, 0, 1, 0, 2, 1}},
      {{6, 9, 12, 16, 18, 25}, {6, 9, 12, 16, 18, 25}, {0, 1, 2, 1, 0, 2}},
      {{7, 6, 19, 20, 22, 26, 11, 13}, {6, 9, 13, 16, 22, 26}, {0, 1, 0, 1, 4, 0}},
      {{19}, {6, 9, 13, 16, 19, 26}, {0, 1, 0, 1, 3, 0}},
      {{20, 20, 9, 16}, {6, 9, 13, 16, 20, 26}, {0, 1, 0, 1, 1, 0}},
      {{12, 11}, {6, 9, 11, 16, 18, 26}, {0, 1, 1, 1, 0, 0}},
      {{0, 4, 5, 10, 14, 17, 23, 27, 40, -1, -32768}, {6, 9, 13, 16, 18, 26}, {0, 1, 0, 1, 0, 0}},
  };
  for (size_t i : {kGeneric, kTul5, kTul4}) {
    for (const Clicks& row : rows) {
      SCOPED_TRACE(std::string(kNames[i]) + " after " + std::to_string(row.hits.size()) + " clicks from " +
                   std::to_string(row.hits[0]));
      VorelInstance instance = Open(i);
      Record(instance).mmxAvailable = 1;
      VorelHandle h = p::NewHandleClear(0);
      std::vector<int16_t> hits = row.hits;
      hits.push_back(1);
      ASSERT_EQ(Request(instance, h, hits), 0);
      // One call of the dialog per hit: ignored numbers keep the loop going, and only OK ends it.
      ASSERT_EQ(Modal(), hits.size());
      const VorelDialogState last = State(hits.size() - 1);
      EXPECT_EQ(On(last), FirstGroups(i, row.on));  // the "Tul4" dialog holds the first three groups only
      EXPECT_EQ(BytesOf(h), Bytes(SettingsRecords(i, true, row.written)));
      // Each click shows at the next call; an ignored number changes nothing.
      for (size_t k = 0; k + 1 < hits.size(); ++k) {
        const int16_t hit = hits[k];
        const VorelDialogState after = State(k + 1);
        // The numbers of the selectable items. The gaps at 10, 14, 17 and 23 belong to no group,
        // so hitting them has to leave every item as it was.
        const bool inGroup = (hit >= 6 && hit <= 9) || (hit >= 11 && hit <= 13) || (hit >= 15 && hit <= 16) ||
                             (hit >= 18 && hit <= 22) || (hit >= 24 && hit <= 26);
        if (!inGroup) {
          EXPECT_TRUE(SameItems(State(k), after)) << "after " << hit;
        } else if (hit <= last.itemCount) {
          // An item that was hit is on at the next call, also if it was on before: the items
          // select and do not toggle. For the "Tul4" dialog the check stops at its 13 items.
          EXPECT_NE(after.items[hit - 1].value, 0) << hit;
        }
      }
      p::DisposeHandle(h);
      Close(instance);
    }
  }
}

// Revert sets every group again from the working values: the list's where
// it has them, not the instance's and not the defaults; the dimmed items
// stay dimmed.
TEST_F(SettingsDialogTest, RevertReturnsToTheOpeningState) {
  for (size_t i : {kGeneric, kTul1, kTul4}) {
    for (bool mmx : {true, false}) {
      SCOPED_TRACE(std::string(kNames[i]) + (mmx ? " with" : " without") + " vector code");
      VorelInstance instance = Open(i);
      VorelCompressorGlobals& g = Record(instance);
      g.mmxAvailable = mmx;
      g.verifySetting = 0;
      g.fieldScan = 1;
      g.vectorEnabled = 0;
      // Every value differs from the instance's or from the default, so the opening state tells
      // where it came from. Without vector code the list has no "Vect", and the instance's 0 is
      // used.
      const Records list = SettingsRecords(i, mmx, {1, 1, 2, 0, 2, 1});
      VorelHandle h = HandleOf(Bytes(list));
      const std::vector<int16_t> hits = {6, 9, 8, 11, 16, 22, 26, 3, 7, 3, 1};
      ASSERT_EQ(Request(instance, h, hits), 0);
      ASSERT_EQ(Modal(), hits.size());
      // The list's 1, 1, 2, 0, 2, 1 give 7, 9, 12, 15, 21 and 24. Without vector code the second
      // is 8, from the instance's 0.
      const std::vector<int16_t> opening = FirstGroups(i, {7, mmx ? int16_t{9} : int16_t{8}, 12, 15, 21, 24});
      EXPECT_EQ(On(State(0)), opening);
      // Hit 3 is Revert and stands at positions 7 and 9. State 7 is the changed dialog just before
      // the first one; states 8 and 10 come right after each and must equal the opening.
      EXPECT_FALSE(SameItems(State(0), State(7)));
      EXPECT_TRUE(SameItems(State(0), State(8)));
      EXPECT_TRUE(SameItems(State(0), State(10)));
      EXPECT_EQ(BytesOf(h), Bytes(list));
      p::DisposeHandle(h);
      Close(instance);
    }
  }
}

// The merge: what the dialog opens on, and the list after Cancel or OK.
TEST_F(SettingsDialogTest, MergeOfTheList) {
  const uint32_t K = Fcc("Tul2");
  // The instance's values: verify 0, vector 1, field scan 1, dest 1, video 3, range 2.
  const Records starting = {{K, 0}, {Fcc("Vect"), 1}, {Fcc("Scan"), 1},
                            {Fcc("Dest"), 1}, {Fcc("Vide"), 3}, {Fcc("Rnge"), 2}};
  struct Merge {
    const char* name;
    std::vector<uint8_t> list;
    std::vector<int16_t> on;  // at opening
    std::vector<int16_t> hits;
    std::vector<uint8_t> after;
  };
  auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Five records without "Rnge". The dialog shows item 25 for the missing one, from the instance's
  // range of 2, and the record is appended at the end even if the user cancels.
  const Records five = {{K, 1}, {Fcc("Vect"), 0}, {Fcc("Scan"), 2}, {Fcc("Dest"), 0}, {Fcc("Vide"), 1}};
  const Records six = {{K, 1}, {Fcc("Vect"), 0}, {Fcc("Scan"), 2}, {Fcc("Dest"), 0}, {Fcc("Vide"), 0}, {Fcc("Rnge"), 1}};
  const Records twice = {{K, 0},           {Fcc("Vide"), 1}, {Fcc("Scan"), 1}, {Fcc("Vide"), 2},
                         {Fcc("Vect"), 1}, {Fcc("Dest"), 1}, {Fcc("Rnge"), 0}};
  Records twiceWritten = twice;
  twiceWritten[3].second = 3;
  // None of these values except the first two has an item. A non-zero verification counts as on,
  // but the other four groups open with nothing selected. If OK finds such a group it writes the
  // last alternative: scan 0, destination 0, video 4, range 0. Cancel leaves the odd values in the
  // list.
  const Records outside = {{K, 5}, {Fcc("Vect"), 1}, {Fcc("Scan"), 5}, {Fcc("Dest"), -1}, {Fcc("Vide"), 7}, {Fcc("Rnge"), 9}};
  // The right keys are all there, but the first is another compressor's codec type. The list is
  // then dropped as a whole and built anew from the instance's values, so none of its settings
  // carries over.
  const Records foreign = {{Fcc("Tul3"), 1}, {Fcc("Vect"), 0}, {Fcc("Scan"), 2}, {Fcc("Dest"), 0},
                           {Fcc("Vide"), 1}, {Fcc("Rnge"), 1}, {Fcc("Tul3"), 1}};
  Records fiveThenRange = five;
  fiveThenRange.push_back({Fcc("Rnge"), 2});
  Records sixChosen = six;
  sixChosen[0].second = 0;
  sixChosen[2].second = 1;
  // A native record beside a byte-reversed one of the same key: the native one is read and written.
  const std::vector<uint8_t> mixed = join(join(Bytes({{K, 0}}), Bytes({{Fcc("Scan"), 2}}, true)),
                                          Bytes({{Fcc("Scan"), 1}, {Fcc("Vect"), 1}, {Fcc("Dest"), 1},
                                                 {Fcc("Vide"), 0}, {Fcc("Rnge"), 0}}));
  const std::vector<uint8_t> mixedWritten = join(join(Bytes({{K, 0}}), Bytes({{Fcc("Scan"), 2}}, true)),
                                                 Bytes({{Fcc("Scan"), 2}, {Fcc("Vect"), 1}, {Fcc("Dest"), 1},
                                                        {Fcc("Vide"), 0}, {Fcc("Rnge"), 0}}));
  // The first key decides how a list is treated. A byte-reversed type key is accepted and the list
  // comes out in native order even after Cancel. With a native first key, reversed records further
  // on stay as they are. Three stray bytes after the last whole record are cut off before the
  // missing records are appended.
  const Merge rows[] = {
      {"no Rnge record", Bytes(five), {7, 8, 12, 15, 20, 25}, {}, Bytes(fiveThenRange)},
      {"no Rnge record, OK", Bytes(five), {7, 8, 12, 15, 20, 25}, {26, 1}, Bytes([&] {
         Records r = fiveThenRange;
         r[5].second = 0;
         return r;
       }())},
      {"another compressor's list", Bytes(foreign), {6, 9, 11, 16, 19, 25}, {}, Bytes(starting)},
      {"a foreign key first", join(Bytes({{Fcc("abcd"), 1}}), Bytes(six)), {6, 9, 11, 16, 19, 25}, {},
       Bytes(starting)},
      {"byte-reversed", Bytes(six, true), {7, 8, 12, 15, 18, 24}, {}, Bytes(six)},
      {"byte-reversed, OK", Bytes(six, true), {7, 8, 12, 15, 18, 24}, {6, 11, 1}, Bytes(sixChosen)},
      {"byte-reversed type key only", join(Bytes({{K, 1}}, true), Bytes({six.begin() + 1, six.end()})),
       {7, 8, 12, 15, 18, 24}, {}, Bytes(six)},
      {"part of a record after two", join(Bytes({six.begin(), six.begin() + 2}), {1, 2, 3}),
       {7, 8, 11, 16, 19, 25}, {}, Bytes({{K, 1}, {Fcc("Vect"), 0}, {Fcc("Scan"), 1},
                                          {Fcc("Dest"), 1}, {Fcc("Vide"), 3}, {Fcc("Rnge"), 2}})},
      {"two records of one key", Bytes(twice), {6, 9, 11, 16, 21, 26}, {}, Bytes(twice)},
      {"two records of one key, OK", Bytes(twice), {6, 9, 11, 16, 21, 26}, {19, 1}, Bytes(twiceWritten)},
      {"values outside their groups", Bytes(outside), {7, 9}, {}, Bytes(outside)},
      {"values outside their groups, OK", Bytes(outside), {7, 9}, {1},
       Bytes({{K, 1}, {Fcc("Vect"), 1}, {Fcc("Scan"), 0}, {Fcc("Dest"), 0}, {Fcc("Vide"), 4}, {Fcc("Rnge"), 0}})},
      {"native beside byte-reversed, OK", mixed, {6, 9, 11, 16, 18, 26}, {12, 1}, mixedWritten},
  };
  for (const Merge& row : rows) {
    SCOPED_TRACE(row.name);
    VorelInstance instance = Open(kTul2);
    VorelCompressorGlobals& g = Record(instance);
    g.mmxAvailable = 1;
    // Together with the defaults of the other settings this gives the values in starting, where
    // the scan is the field scan of 1 and not the setting.
    g.fieldScan = 1;
    g.videoSetting = 3;
    g.rangeSetting = 2;
    VorelHandle h = HandleOf(row.list);
    ASSERT_EQ(Request(instance, h, row.hits), 0);
    // Without hits the dialog is still called once, and that call delivers Cancel.
    ASSERT_EQ(Modal(), row.hits.empty() ? 1u : row.hits.size());
    EXPECT_EQ(On(State(0)), row.on);
    EXPECT_EQ(BytesOf(h), row.after);
    p::DisposeHandle(h);
    Close(instance);
  }
}

// Without vector code "Vect" is neither read, appended nor written; its
// items show the instance's value, dimmed.
TEST_F(SettingsDialogTest, VectorItemsWithoutVectorCode) {
  VorelInstance instance = Open(kTul6);
  VorelCompressorGlobals& g = Record(instance);
  g.mmxAvailable = 0;
  g.vectorEnabled = 1;
  const Records list = {{Fcc("Tul6"), 0}, {Fcc("Vect"), 7}, {Fcc("Scan"), 0},
                        {Fcc("Dest"), 1}, {Fcc("Vide"), 0}, {Fcc("Rnge"), 0}};
  VorelHandle h = HandleOf(Bytes(list));
  // Item 8 is dimmed and hit all the same; the point is that the list's "Vect" of 7 does not
  // change, whatever the items say.
  ASSERT_EQ(Request(instance, h, {8, 7, 1}), 0);
  // Item 9 stands for the instance's 1. The 7 in the list would match no item, so the group would
  // be empty if the list were read.
  EXPECT_EQ(On(State(0)), (std::vector<int16_t>{6, 9, 13, 16, 18, 26}));
  EXPECT_EQ(Dimmed(State(0)), (std::vector<int16_t>{8, 9}));
  Records written = list;
  written[0].second = 1;
  EXPECT_EQ(BytesOf(h), Bytes(written));
  p::DisposeHandle(h);
}

// The scan item at opening follows the field information of the last
// sequence (a list without "Scan").
TEST_F(SettingsDialogTest, ScanOpensOnTheLastSequencesFields) {
  for (uint8_t fields : {uint8_t{1}, uint8_t{2}}) {
    SCOPED_TRACE(fields);
    VorelInstance instance = Open(kTul3);
    Sequence s("Tul3", 16, 2, Fcc("2vuy"));
    ASSERT_EQ(AddExtension(s.description, Fcc("fiel"), {fields, 0}), 0);
    ASSERT_EQ(PreCompress(instance, s), 0);
    // The setup changes the field scan, not the setting. If the dialog used the setting, item 13
    // would be on, which the last check rules out.
    EXPECT_EQ(Record(instance).scanSetting, 0);
    VorelHandle h = p::NewHandleClear(0);
    ASSERT_EQ(Request(instance, h), 0);
    const std::vector<int16_t> on = On(State(0));
    EXPECT_NE(std::find(on.begin(), on.end(), fields == 1 ? 11 : 12), on.end());
    EXPECT_EQ(std::find(on.begin(), on.end(), 13), on.end());
    p::DisposeHandle(h);
    Close(instance);
  }
}

// The generic compressor without a codec type takes the published "Form"
// and keeps it; a value that is no codec type of the system, or none, shows
// the generic dialog. Its records are keyed "Tul0" whatever it shows.
TEST_F(SettingsDialogTest, GenericDialogChosenFromForm) {
  struct FormRow {
    const char* form;      // published, or null
    const char* codecType; // the instance's before, or null
    int16_t id;
    uint32_t after;
  };
  // A type already in the record wins over "Form", as the row with "Tul1" published and "Tul3" in
  // the record shows. "abcd" is stored in the record although it selects no dialog of its own, so
  // the generic one appears.
  const FormRow rows[] = {
      {nullptr, nullptr, 21312, 0},       {"Tul1", nullptr, 21314, Fcc("Tul1")},
      {"Tul2", nullptr, 21316, Fcc("Tul2")}, {"Tul3", nullptr, 21320, Fcc("Tul3")},
      {"Tul4", nullptr, 21324, Fcc("Tul4")}, {"Tul5", nullptr, 21326, Fcc("Tul5")},
      {"Tul6", nullptr, 21328, Fcc("Tul6")}, {"Tul7", nullptr, 21334, Fcc("Tul7")},
      {"abcd", nullptr, 21312, Fcc("abcd")}, {"Tul1", "Tul3", 21320, Fcc("Tul3")},
      {nullptr, "Tul6", 21328, Fcc("Tul6")},
  };
  for (const FormRow& row : rows) {
    SCOPED_TRACE(std::string(row.form ? row.form : "no Form") + " / " + (row.codecType ? row.codecType : "0"));
    VorelInstance instance = Open(kGeneric);
    // Removes what the row before published, since the values outlive the instances.
    VorelHostRemove(Fcc("Form"));
    if (row.form != nullptr) VorelHostPublish(Fcc("Form"), static_cast<int32_t>(Code(row.form)));
    if (row.codecType != nullptr) Record(instance).codecType = Code(row.codecType);
    VorelHandle h = p::NewHandleClear(0);
    ASSERT_EQ(Request(instance, h), 0);
    EXPECT_EQ(State(0).resourceId, row.id);
    EXPECT_EQ(Record(instance).codecType, row.after);
    uint32_t key;
    // The first four bytes of the list, copied out in the processor's order. The key is the
    // compressor's own and does not follow the dialog that was shown, so the list fits this
    // compressor's SetSettings again.
    std::memcpy(&key, *h, sizeof key);
    EXPECT_EQ(key, Fcc("Tul0"));
    p::DisposeHandle(h);
    Close(instance);
  }
}

// With "Form" "Tul4" the generic compressor shows the three-group dialog
// and still sets, handles and reads all six groups: the items it lacks read
// as off.
TEST_F(SettingsDialogTest, GenericWithTheTul4DialogReadsSixGroups) {
  VorelHostPublish(Fcc("Form"), static_cast<int32_t>(Fcc("Tul4")));
  VorelInstance instance = Open(kGeneric);
  Record(instance).mmxAvailable = 1;
  VorelHandle h = p::NewHandleClear(0);
  // The dialog has 13 items, so the hits on 15 and 21 find nothing to turn on. Reading back then
  // writes destination 0, video 4 and range 0, the values for a group with no item on, in place of
  // the starting 1, 0 and 0.
  ASSERT_EQ(Request(instance, h, {7, 12, 15, 21, 1}), 0);
  EXPECT_EQ(State(0).itemCount, 13);
  EXPECT_EQ(BytesOf(h), Bytes({{Fcc("Tul0"), 1},
                               {Fcc("Vect"), 1},
                               {Fcc("Scan"), 2},
                               {Fcc("Dest"), 0},
                               {Fcc("Vide"), 4},
                               {Fcc("Rnge"), 0}}));
  p::DisposeHandle(h);
}

// The "Tul4" compressor given a dialog with every group still sets, acts on
// and reads only its three.
TEST_F(SettingsDialogTest, Tul4HandlesOnlyItsThreeSettings) {
  const VorelComponent* generic = CompressorAt(kGeneric);
  const VorelResource* full = nullptr;
  for (size_t r = 0; r < generic->resourceCount; ++r)
    if (generic->resources[r].type == Fcc("DITL") && generic->resources[r].id == 21312) full = &generic->resources[r];
  ASSERT_NE(full, nullptr);
  // The generic compressor's full dialog under the number that the "Tul4" compressor loads. The
  // bytes are shared with the original resource, not copied.
  const VorelResource resources[] = {{Fcc("DITL"), 21324, full->size, full->bytes}};
  const VorelComponent withFullDialog{"Qe6 with every group", Fcc("imco"), Fcc("Tul4"), &Qe6, resources, 1};
  VorelInstance instance = nullptr;
  ASSERT_EQ(VorelHostOpen(&withFullDialog, &instance), 0);
  Record(instance).mmxAvailable = 1;
  VorelHandle h = p::NewHandleClear(0);
  ASSERT_EQ(Request(instance, h, {15, 21, 24, 16, 7, 12, 1}), 0);
  EXPECT_EQ(State(0).itemCount, 26);
  // The dialog holds 26 items, yet only the first three groups get a selection. The remaining
  // groups stay empty because this compressor does not set them.
  EXPECT_EQ(On(State(0)), (std::vector<int16_t>{6, 9, 13}));
  EXPECT_EQ(On(State(6)), (std::vector<int16_t>{7, 9, 12}));
  EXPECT_EQ(BytesOf(h), Bytes({{Fcc("Tul4"), 1}, {Fcc("Vect"), 1}, {Fcc("Scan"), 2}}));
  p::DisposeHandle(h);
  EXPECT_EQ(VorelHostClose(instance), 0);
}

// Null storage, settings handle or master pointer: -50, with nothing opened
// and the list untouched.
TEST_F(SettingsDialogTest, NullArguments) {
  VorelInstance instance = Open(kTul5);
  VorelHandle h = HandleOf(Bytes({{Fcc("abcd"), 1}}));
  // Taken before the refused calls. Opening and closing the component's file would leave no trace
  // in the count of open files, but it would use up a number.
  const int16_t next = NextFileNumber();
  VorelHostScriptDialog(nullptr, 0);
  // Set by hand, because Direct does not pass through Request and so does not move the mark.
  first_ = VorelHostDialogLog(0, nullptr);
  EXPECT_EQ(Direct(&Qe2, nullptr, 0x0B, 3, {Slot(h), 0, 0}), VOREL_HOST_BAD_ARGUMENT);
  ExpectCallerCurrent();
  EXPECT_EQ(Request(instance, nullptr), VOREL_HOST_BAD_ARGUMENT);
  VorelHandle empty = p::NewEmptyHandle();
  EXPECT_EQ(Request(instance, empty), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(Modal(), 0u);
  // Had one of the refused calls opened a file, the difference would be at least 2.
  EXPECT_EQ(NextFileNumber(), next + 1);  // only the probe's file was opened since
  EXPECT_EQ(BytesOf(h), Bytes({{Fcc("abcd"), 1}}));
  p::DisposeHandle(empty);
  p::DisposeHandle(h);
}

// A Resource Manager error pending on entry is the result: the component's
// file opened and closed, the list untouched, no dialog, and the generic
// compressor's codec type not taken from "Form".
TEST_F(SettingsDialogTest, PendingResourceError) {
  for (int16_t pending : {int16_t{-199}, int16_t{-32768}, int16_t{1}}) {
    SCOPED_TRACE(pending);
    VorelInstance instance = Open(kGeneric);
    VorelHostPublish(Fcc("Form"), static_cast<int32_t>(Fcc("Tul1")));
    const std::vector<uint8_t> list = Bytes({{Fcc("abcd"), 1}, {Fcc("Scan"), 2}});
    VorelHandle h = HandleOf(list);
    const int16_t next = NextFileNumber();
    // Set right before the request, since other resource calls could replace the pending error.
    // The probe for the file number must therefore come first.
    VorelHostSetResError(pending);
    // The pending value comes back unchanged, a positive one too: anything other than 0 counts as
    // an error.
    EXPECT_EQ(Request(instance, h, {7, 1}), pending);
    EXPECT_EQ(Modal(), 0u);
    EXPECT_EQ(BytesOf(h), list);
    // "Form" is published and the record has no codec type, so a request that got further would
    // have stored "Tul1" here.
    EXPECT_EQ(Record(instance).codecType, 0u);
    EXPECT_EQ(NextFileNumber(), next + 2);  // the component's file took one number
    p::DisposeHandle(h);
    Close(instance);
  }
}

// An append that fails ends the merge with its error and no dialog; the
// records appended before it stay, and a later request completes the list.
TEST_F(SettingsDialogTest, FailedAppendStopsTheMerge) {
  const Records all = SettingsRecords(kTul5, true, {0, 1, 0, 1, 0, 0});
  for (uint32_t nth = 1; nth <= 6; ++nth) {
    SCOPED_TRACE(nth);
    VorelInstance instance = Open(kTul5);
    Record(instance).mmxAvailable = 1;
    VorelHandle h = p::NewHandleClear(0);
    VorelHostFailNth(VOREL_OP_GROW_HANDLE, nth);
    EXPECT_EQ(Request(instance, h, {7, 1}), VOREL_HOST_OUT_OF_MEMORY);
    EXPECT_EQ(Modal(), 0u);
    // The append that fails is the nth, so the nth - 1 records before it are in the list, complete
    // and in order.
    EXPECT_EQ(BytesOf(h), Bytes({all.begin(), all.begin() + (nth - 1)}));
    VorelHostFailNth(VOREL_OP_GROW_HANDLE, 0);
    // The partial list starts with the right key and is therefore accepted. Only the missing
    // records are added, and the result equals that of a request that never failed.
    EXPECT_EQ(Request(instance, h, {7, 1}), 0);
    Records written = all;
    written[0].second = 1;
    EXPECT_EQ(BytesOf(h), Bytes(written));
    p::DisposeHandle(h);
    Close(instance);
  }
}

// The dialog cannot be loaded (the component's file lacks it, the load
// fails, or no file of the component can be opened): -192, the appended
// records kept, the caller's file current and open.
TEST_F(SettingsDialogTest, DialogThatCannotBeLoaded) {
  const VorelComponent withoutDialogs{"Qe5 without dialogs", Fcc("imco"), Fcc("Tul3"), &Qe5, nullptr, 0};
  const Records appended = SettingsRecords(kTul3, true, {0, 1, 0, 1, 0, 0});
  // The three ways: a component without resources, a failing first load, and a record whose self
  // is null, so that no file can be opened for it. The caller's file holds no dialog, so a search
  // in it finds nothing either.
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    VorelInstance instance = nullptr;
    ASSERT_EQ(VorelHostOpen(how == 0 ? &withoutDialogs : CompressorAt(kTul3), &instance), 0);
    Record(instance).mmxAvailable = 1;
    if (how == 1) VorelHostFailNth(VOREL_OP_GET_RESOURCE, 1);
    if (how == 2) Record(instance).self = nullptr;
    VorelHandle h = p::NewHandleClear(0);
    EXPECT_EQ(Request(instance, h, {7, 1}), VOREL_HOST_RESOURCE_NOT_FOUND);
    EXPECT_EQ(Modal(), 0u);
    // The list is completed before the dialog is loaded, so the starting values are in it in spite
    // of the error.
    EXPECT_EQ(BytesOf(h), Bytes(appended));
    p::DisposeHandle(h);
    EXPECT_EQ(VorelHostClose(instance), 0);
  }
}

// The item functions on a dialog of the model: a label or an item the
// dialog lacks reads 0 and takes nothing, a value is set from its low 16
// bits, and a highlight is active or dimmed by the flag.
TEST_F(SettingsDialogTest, ItemFunctions) {
  VorelInstance instance = Open(kTul1);
  // The component's file has to be current before the dialog is asked for, because the dialog is
  // found by number in the open files and the caller's has none.
  const int16_t file = p::OpenComponentResFile(instance);
  p::DialogRef d = p::GetNewDialog(21314, nullptr, -1);
  ASSERT_NE(d, nullptr);
  using components::EnableDialogItem;
  using components::GetDialogItemValue;
  using components::SetDialogItemValue;
  // Only the low 16 bits count, and the control holds them to the range 0 to 1. 0x10000 has a low
  // half of 0 and reads 0; -65535 is 0xFFFF0001 and reads 1; 2 is cut to 1, and -1 is raised to 0.
  const std::pair<int32_t, int32_t> values[] = {{1, 1}, {0x10000, 0}, {0x10001, 1}, {0x7FFF0000, 0}, {-65535, 1},
                                                {2, 1}, {-1, 0}};
  for (auto [set, read] : values) {
    SetDialogItemValue(d, 7, set);
    EXPECT_EQ(GetDialogItemValue(d, 7), read) << set;
  }
  // 4, 5 and 10 exist but are not controls; 0, 27 and -1 lie outside the dialog. Setting and
  // dimming them must have no effect, and the logged state below confirms it for the first three.
  for (int16_t item : {4, 5, 10, 0, 27, -1}) {
    SetDialogItemValue(d, item, 1);
    EnableDialogItem(d, item, 0);
    EXPECT_EQ(GetDialogItemValue(d, item), 0) << item;
  }
  // All three functions accept a null dialog: reading gives 0 and the other two do nothing.
  EXPECT_EQ(GetDialogItemValue(nullptr, 7), 0);
  SetDialogItemValue(nullptr, 7, 1);
  EnableDialogItem(nullptr, 7, 0);
  SetDialogItemValue(d, 1, 1);  // a button is a control too
  EXPECT_EQ(GetDialogItemValue(d, 1), 1);
  EnableDialogItem(d, 8, 0);
  EnableDialogItem(d, 9, 0);
  // The flag is only tested for zero, so -5 makes item 9 active again. Item 11 ends active as
  // well, which leaves 8 as the one dimmed item.
  EnableDialogItem(d, 9, -5);
  EnableDialogItem(d, 11, 0);
  EnableDialogItem(d, 11, 1);
  first_ = VorelHostDialogLog(0, nullptr);
  VorelHostScriptDialog(nullptr, 0);
  int16_t hit = 0;
  // The highlight can be read only through the log, and the log gets an entry when the dialog
  // runs. The script is empty, so the call ends at once with Cancel.
  p::ModalDialog(nullptr, &hit);
  EXPECT_EQ(Dimmed(State(0)), (std::vector<int16_t>{8}));
  for (int16_t item : {4, 5, 10}) EXPECT_EQ(State(0).items[item - 1].value, 0) << item;
  // The dialog goes before the file it was loaded from, and the caller's file is made current
  // again for the next resource call and TearDown.
  p::DisposeDialog(d);
  p::CloseResFile(file);
  p::UseResFile(callerFile_);
}

}  // namespace
}  // namespace vorel::test
