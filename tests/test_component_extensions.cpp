// Image descriptions and their extensions: the platform's description
// handle, the five exported functions over "Drov", "colr" and "fiel", the
// two field-count rules, and every extension type cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "components/extensions.h"
#include "platform/platform.h"
#include "support/host.h"

namespace vorel::test {
namespace {

namespace p = vorel::platform;
using Bytes = std::vector<uint8_t>;

// Fixture that gives each test a fresh "Tul3" description of 64 by 32 pixels with no extensions.
// The leak check in TearDown covers the whole test, so a test must dispose the handles it makes
// and the ones the read functions hand back to it, but not description itself.
class DescriptionTest : public HostTest {
 protected:
  // The fatal assertion makes gtest skip the test body when the description cannot be made, so the
  // tests dereference the handle without checking it again.
  void SetUp() override {
    HostTest::SetUp();
    description = VorelHostNewImageDescription(Fcc("Tul3"), 64, 32);
    ASSERT_NE(description, nullptr);
  }
  // The description has to go before NothingAlive is asked, or the fixture's own handle would
  // count as a leak.
  void TearDown() override {
    p::DisposeHandle(description);
    EXPECT_TRUE(NothingAlive());
    HostTest::TearDown();
  }
  // Reads the description's own size field, its first four bytes, in native byte order. The handle
  // is dereferenced at each call, so the value is still right if the block has moved while
  // growing.
  int32_t IdSize() const {
    int32_t size;
    std::memcpy(&size, *description, sizeof size);
    return size;
  }
  VorelHandle description = nullptr;
};

// Follows the two sizes that must agree, the handle's and the one stored in the description, while
// extensions are added and removed.
TEST_F(DescriptionTest, ExtensionsLiveInTheHandle) {
  EXPECT_EQ(p::GetHandleSize(description), 86u);
  EXPECT_EQ(IdSize(), 86);
  // A non-null marker, never dereferenced: the null expected below can then only come from the
  // failed call clearing it.
  VorelHandle data = reinterpret_cast<VorelHandle>(1);
  EXPECT_EQ(p::GetImageDescriptionExtension(description, &data, Fcc("gama"), 1), VOREL_HOST_NO_EXTENSION);
  EXPECT_EQ(data, nullptr);

  ASSERT_EQ(AddExtension(description, Fcc("gama"), {0, 2, 0x33, 0x33}), 0);
  ASSERT_EQ(AddExtension(description, Fcc("fiel"), {2, 9}), 0);
  // An extension costs eight bytes besides its data: 4 + 8 = 12 for "gama" and 2 + 8 = 10 for
  // "fiel", so 86 grows to 108.
  EXPECT_EQ(IdSize(), 86 + 12 + 10);
  EXPECT_EQ(static_cast<size_t>(IdSize()), p::GetHandleSize(description));

  // A copy of the handle's bytes is a description with the same extensions.
  VorelHandle copy = p::NewHandleClear(p::GetHandleSize(description));
  std::memcpy(*copy, *description, p::GetHandleSize(description));
  EXPECT_EQ(ExtensionBytes(copy, Fcc("gama")), (Bytes{0, 2, 0x33, 0x33}));
  EXPECT_EQ(ExtensionBytes(copy, Fcc("fiel")), (Bytes{2, 9}));
  p::DisposeHandle(copy);

  // A second of the same type stays beside the first; removing takes index 1.
  ASSERT_EQ(AddExtension(description, Fcc("gama"), {0, 1, 0, 0}), 0);
  EXPECT_EQ(ExtensionCount(description, Fcc("gama")), 2);
  EXPECT_EQ(ExtensionBytes(description, Fcc("gama"), 2), (Bytes{0, 1, 0, 0}));
  // Indexes count from 1 within one type. Taking out the first "gama" moves the second down to
  // index 1, leaves "fiel" alone and brings the size from 120 back to 108.
  EXPECT_EQ(p::RemoveImageDescriptionExtension(description, Fcc("gama"), 1), 0);
  EXPECT_EQ(ExtensionCount(description, Fcc("gama")), 1);
  EXPECT_EQ(ExtensionBytes(description, Fcc("gama")), (Bytes{0, 1, 0, 0}));
  EXPECT_EQ(ExtensionBytes(description, Fcc("fiel")), (Bytes{2, 9}));
  EXPECT_EQ(IdSize(), 86 + 12 + 10);
  EXPECT_EQ(p::RemoveImageDescriptionExtension(description, Fcc("cspc"), 1), VOREL_HOST_NO_EXTENSION);
}

// Bad descriptions are refused with an argument error, and a failed allocation leaves the
// description as it was.
TEST_F(DescriptionTest, RefusalsAndFailures) {
  VorelHandle empty = p::NewEmptyHandle();
  VorelHandle shortHandle = p::NewHandleClear(40);
  VorelHandle data = nullptr;
  // The cast gives the list one element type, as a bare nullptr would stop its deduction. The
  // 40-byte handle stands for a block too small to hold the 86 bytes of a description.
  for (VorelHandle bad : {static_cast<VorelHandle>(nullptr), empty, shortHandle}) {
    EXPECT_EQ(p::GetImageDescriptionExtension(bad, &data, Fcc("gama"), 1), VOREL_HOST_BAD_ARGUMENT);
    EXPECT_EQ(p::AddImageDescriptionExtension(bad, shortHandle, Fcc("gama")), VOREL_HOST_BAD_ARGUMENT);
    EXPECT_EQ(p::RemoveImageDescriptionExtension(bad, Fcc("gama"), 1), VOREL_HOST_BAD_ARGUMENT);
  }
  p::DisposeHandle(empty);
  p::DisposeHandle(shortHandle);

  ASSERT_EQ(AddExtension(description, Fcc("gama"), {1, 2, 3, 4}), 0);
  // The copy cannot be made: -108, no handle.
  VorelHostFailNth(VOREL_OP_NEW_HANDLE, 1);
  // The armed failure hits the copy made for the caller, as reading returns a new handle and not a
  // pointer into the description.
  EXPECT_EQ(p::GetImageDescriptionExtension(description, &data, Fcc("gama"), 1), VOREL_HOST_OUT_OF_MEMORY);
  EXPECT_EQ(data, nullptr);
  // The description cannot grow: -108, unchanged.
  VorelHandle extra = p::NewHandleClear(4);
  VorelHostFailNth(VOREL_OP_GROW_HANDLE, 1);
  EXPECT_EQ(p::AddImageDescriptionExtension(description, extra, Fcc("cspc")), VOREL_HOST_OUT_OF_MEMORY);
  // The failure armed above was used up by the refused "cspc", so this add succeeds with the same
  // data handle. It also shows that the refused call left the description fit to grow.
  EXPECT_EQ(sqv(description, extra), 0);
  VorelHostFailNth(VOREL_OP_GROW_HANDLE, 1);
  EXPECT_EQ(sqv(description, extra), VOREL_HOST_OUT_OF_MEMORY);
  p::DisposeHandle(extra);
  EXPECT_EQ(ExtensionCount(description, Fcc("cspc")), 0);
  EXPECT_EQ(ExtensionCount(description, Fcc("Drov")), 1);
  // The four bytes of "gama" and the four of "Drov" take 12 each. Neither refused add left a trace
  // in the size.
  EXPECT_EQ(IdSize(), 86 + 12 + 12);
}

TEST_F(DescriptionTest, CodingFormatReadAndAdded) {
  VorelHandle data = reinterpret_cast<VorelHandle>(1);
  EXPECT_EQ(sqU(description, &data), VOREL_HOST_NO_EXTENSION);
  EXPECT_EQ(data, nullptr);
  VorelHandle coding = p::NewHandleClear(4);
  std::memcpy(*coding, "BYRY", 4);
  EXPECT_EQ(sqv(description, coding), 0);
  // Disposed before the read below, so the bytes found there must be the description's own copy.
  p::DisposeHandle(coding);
  ASSERT_EQ(sqU(description, &data), 0);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::memcmp(*data, "BYRY", 4), 0);
  p::DisposeHandle(data);
}

// The colour record of each video standard, and what it reads back as.
struct StandardRow {
  // The value given to Set; 7 and -1 lie outside 0 to 4 and are written as 0 is.
  int32_t written;
  Bytes codes;  // primaries, transfer, matrix, big-endian
  // Differs from the written value for 4 as well: its codes 2, 2, 2 match no standard and read as
  // 3, because 4 is the answer when there is no usable record.
  int32_t readBack;
};
// The codes are three 16-bit numbers, so {0, 5, 0, 1, 0, 6} is primaries 5, transfer 1, matrix 6.
// Rows 0 and 3 differ in the primaries alone, which must therefore decide when the matrix is 6.
const StandardRow kStandards[] = {
    {0, {0, 6, 0, 1, 0, 6}, 0}, {1, {0, 1, 0, 1, 0, 1}, 1}, {2, {0, 6, 0, 7, 0, 7}, 2},
    {3, {0, 5, 0, 1, 0, 6}, 3}, {4, {0, 2, 0, 2, 0, 2}, 3}, {7, {0, 6, 0, 1, 0, 6}, 0},
    {-1, {0, 6, 0, 1, 0, 6}, 0},
};

TEST_F(DescriptionTest, VideoStandardWrittenAndReadBack) {
  for (const StandardRow& row : kStandards) {
    SCOPED_TRACE(row.written);
    VorelHandle d = VorelHostNewImageDescription(Fcc("Tul3"), 8, 8);
    EXPECT_EQ(GetImageDescriptionVideoStandard(d), 4);
    EXPECT_EQ(SetImageDescriptionVideoStandard(d, row.written), 0);
    Bytes expected{'n', 'c', 'l', 'c'};
    expected.insert(expected.end(), row.codes.begin(), row.codes.end());
    EXPECT_EQ(ExtensionBytes(d, Fcc("colr")), expected);
    EXPECT_EQ(GetImageDescriptionVideoStandard(d), row.readBack);
    p::DisposeHandle(d);
  }
}

// "colr" records as a source description brings them.
struct ColourRow {
  const char* what;
  Bytes colr;
  // 3 means a readable record whose codes are not recognised, 4 no readable record at all.
  int32_t standard;
};
// The rows fix the order of the decision: matrix 7 gives 2 and matrix 1 gives 1 whatever the
// primaries, then primaries 6 give 0, and the rest give 3. The type sets the byte order of the
// codes: under "nclc" the bytes 6, 0 are 0x0600, not 6, and match nothing.
const ColourRow kColours[] = {
    {"matrix 7 decides over primaries", {'n', 'c', 'l', 'c', 0, 1, 0, 7, 0, 7}, 2},
    {"matrix 1 decides over primaries 6", {'n', 'c', 'l', 'c', 0, 6, 0, 1, 0, 1}, 1},
    {"primaries 6, matrix 2", {'n', 'c', 'l', 'c', 0, 6, 0, 2, 0, 2}, 0},
    {"primaries 5, matrix 7", {'n', 'c', 'l', 'c', 0, 5, 0, 1, 0, 7}, 2},
    {"no known code", {'n', 'c', 'l', 'c', 0, 9, 0, 9, 0, 9}, 3},
    {"little-endian throughout, BT.709", {'c', 'l', 'c', 'n', 1, 0, 1, 0, 1, 0}, 1},
    {"little-endian throughout, matrix 7", {'c', 'l', 'c', 'n', 6, 0, 1, 0, 7, 0}, 2},
    {"little-endian throughout, primaries 6", {'c', 'l', 'c', 'n', 6, 0, 1, 0, 6, 0}, 0},
    {"little-endian codes under a big-endian type", {'n', 'c', 'l', 'c', 6, 0, 1, 0, 1, 0}, 3},
    {"another colour type", {'p', 'r', 'o', 'f', 0, 1, 0, 1, 0, 1}, 4},
    {"nine bytes", {'n', 'c', 'l', 'c', 0, 1, 0, 1, 0}, 4},
};

TEST_F(DescriptionTest, VideoStandardOfColourRecords) {
  for (const ColourRow& row : kColours) {
    SCOPED_TRACE(row.what);
    // A new description for each row, because a record added beside an earlier one would not be
    // the one read.
    VorelHandle d = VorelHostNewImageDescription(Fcc("Tul3"), 8, 8);
    ASSERT_EQ(AddExtension(d, Fcc("colr"), row.colr), 0);
    EXPECT_EQ(GetImageDescriptionVideoStandard(d), row.standard);
    p::DisposeHandle(d);
  }
}

// Set adds a "colr" beside the first, written over a copy of it: the first
// still decides the reading.
TEST_F(DescriptionTest, SecondColourRecord) {
  ASSERT_EQ(AddExtension(description, Fcc("colr"), {'p', 'r', 'o', 'f', 0, 1, 0, 1, 0, 1, 0xAB, 0xCD}), 0);
  EXPECT_EQ(SetImageDescriptionVideoStandard(description, 1), 0);
  EXPECT_EQ(ExtensionCount(description, Fcc("colr")), 2);
  // Still 4 although a valid BT.709 record now exists: the "prof" record at index 1 is the one
  // looked at, and the search does not go on to the next.
  EXPECT_EQ(GetImageDescriptionVideoStandard(description), 4);
  // The bytes past the tenth of the copy stay.
  EXPECT_EQ(ExtensionBytes(description, Fcc("colr"), 2), (Bytes{'n', 'c', 'l', 'c', 0, 1, 0, 1, 0, 1, 0xAB, 0xCD}));

  VorelHandle d = VorelHostNewImageDescription(Fcc("Tul3"), 8, 8);
  ASSERT_EQ(AddExtension(d, Fcc("colr"), {'n', 'c', 'l', 'c', 0, 1, 0, 1, 0, 1}), 0);
  ASSERT_EQ(AddExtension(d, Fcc("colr"), {'n', 'c', 'l', 'c', 0, 6, 0, 7, 0, 7}), 0);
  // Both records are valid here, so 1 and not 2 shows that position decides and not the latest
  // addition.
  EXPECT_EQ(GetImageDescriptionVideoStandard(d), 1);
  p::DisposeHandle(d);
}

// A shorter "colr" reads as none; Set writes an enlarged copy of it.
TEST_F(DescriptionTest, ShortColourRecordIsEnlarged) {
  ASSERT_EQ(AddExtension(description, Fcc("colr"), {'n', 'c', 'l', 'c', 0, 1}), 0);
  EXPECT_EQ(GetImageDescriptionVideoStandard(description), 4);
  EXPECT_EQ(SetImageDescriptionVideoStandard(description, 2), 0);
  EXPECT_EQ(ExtensionCount(description, Fcc("colr")), 2);
  // The six-byte copy was grown to the ten bytes a record needs before the codes for standard 2
  // were written. The short original keeps index 1, which is why the reading below stays 4.
  EXPECT_EQ(ExtensionBytes(description, Fcc("colr"), 2), (Bytes{'n', 'c', 'l', 'c', 0, 6, 0, 7, 0, 7}));
  EXPECT_EQ(GetImageDescriptionVideoStandard(description), 4);
}

// Set returns 0 even when it has added nothing, so a caller learns the outcome only by looking at
// the description; the extension counts do that here.
TEST_F(DescriptionTest, SetVideoStandardDoesNothingWithoutDescriptionOrMemory) {
  VorelHandle empty = p::NewEmptyHandle();
  EXPECT_EQ(SetImageDescriptionVideoStandard(nullptr, 1), 0);
  EXPECT_EQ(SetImageDescriptionVideoStandard(empty, 1), 0);
  EXPECT_EQ(GetImageDescriptionVideoStandard(nullptr), 4);
  EXPECT_EQ(GetImageDescriptionVideoStandard(empty), 4);
  p::DisposeHandle(empty);
  VorelHostFailNth(VOREL_OP_NEW_HANDLE, 1);
  EXPECT_EQ(SetImageDescriptionVideoStandard(description, 1), 0);
  EXPECT_EQ(ExtensionCount(description, Fcc("colr")), 0);
  // A short copy that cannot be enlarged: nothing added.
  ASSERT_EQ(AddExtension(description, Fcc("colr"), {'n', 'c'}), 0);
  VorelHostFailNth(VOREL_OP_GROW_HANDLE, 1);
  EXPECT_EQ(SetImageDescriptionVideoStandard(description, 1), 0);
  EXPECT_EQ(ExtensionCount(description, Fcc("colr")), 1);
}

// GetImageDescriptionScan and the two field-count rules.
TEST_F(DescriptionTest, FieldCountRules) {
  struct Row {
    uint8_t count;
    int32_t scan;
    // Expected results of kProgressiveWhenOne and kInterlacedWhenTwo, in that order.
    bool interlacedUnlessOne, interlacedWhenTwo;
  };
  // The rules agree on counts 1 and 2 and part on 0 and 3, which the first calls interlaced and
  // the second does not. The exported scan follows the first: 1 for a count of one, 2 otherwise.
  const Row rows[] = {{1, 1, false, false}, {2, 2, true, true}, {0, 2, true, false}, {3, 2, true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.count));
    VorelHandle d = VorelHostNewImageDescription(Fcc("Tul3"), 8, 8);
    ASSERT_EQ(AddExtension(d, Fcc("fiel"), {row.count, 0}), 0);
    EXPECT_EQ(GetImageDescriptionScan(d), row.scan);
    p::DisposeHandle(d);
    EXPECT_EQ(components::Interlaced(row.count, components::FieldRule::kProgressiveWhenOne), row.interlacedUnlessOne);
    EXPECT_EQ(components::Interlaced(row.count, components::FieldRule::kInterlacedWhenTwo), row.interlacedWhenTwo);
  }
  // Without a "fiel" extension the scan is 0, distinct from both progressive and interlaced.
  EXPECT_EQ(GetImageDescriptionScan(description), 0);
  EXPECT_EQ(GetImageDescriptionScan(nullptr), 0);
}

// Every extension type cut short reads as absent, in the module and in the
// exported readers; at its full length it reads.
TEST_F(DescriptionTest, EveryExtensionCutShort) {
  namespace e = components::extension;
  const components::ExtensionLayout layouts[] = {e::kCodingFormat, e::kColour,     e::kField, e::kGamma,
                                                 e::kSignificantBits, e::kSourceFormat, e::kRange};
  for (const components::ExtensionLayout& layout : layouts) {
    SCOPED_TRACE(layout.type);
    // Runs from an empty extension up to and including the full size, so the last pass is the one
    // that must read.
    for (size_t size = 0; size <= layout.size; ++size) {
      SCOPED_TRACE(size);
      VorelHandle d = VorelHostNewImageDescription(Fcc("Tul3"), 8, 8);
      Bytes bytes(size);
      // Rising non-zero bytes from 0x41, so a zeroed or shifted result cannot pass for the data.
      for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(0x41 + i);
      // The colour type must be a real one, or the full-length record would read as 4 just like
      // the short ones. The codes stay 0x4546, 0x4748 and 0x494A, which match no standard, hence
      // the 3 expected below.
      if (layout.type == e::kColour.type && size >= 4) std::memcpy(bytes.data(), "nclc", 4);
      ASSERT_EQ(AddExtension(d, layout.type, bytes), 0);
      const bool whole = size == layout.size;
      // Has to hold the largest layout in the list; a layout of more than 16 bytes needs a larger
      // buffer here.
      uint8_t read[16] = {};
      EXPECT_EQ(components::ReadExtensionBytes(d, layout, read), whole ? 0 : VOREL_HOST_NO_EXTENSION);
      if (whole) {
        EXPECT_EQ(std::memcmp(read, bytes.data(), size), 0);
      }
      VorelHandle data = reinterpret_cast<VorelHandle>(1);
      const int16_t r = components::ReadExtension(d, layout, &data);
      EXPECT_EQ(r, whole ? 0 : VOREL_HOST_NO_EXTENSION);
      // A handle comes back exactly when the read succeeds, and the marker is cleared otherwise.
      // The dispose below relies on that, since it runs in both cases.
      EXPECT_EQ(data == nullptr, !whole);
      p::DisposeHandle(data);
      if (layout.type == e::kCodingFormat.type) {
        EXPECT_EQ(sqU(d, &data), whole ? 0 : VOREL_HOST_NO_EXTENSION);
        EXPECT_EQ(data == nullptr, !whole);
        p::DisposeHandle(data);
      }
      if (layout.type == e::kColour.type) {
        EXPECT_EQ(GetImageDescriptionVideoStandard(d), whole ? 3 : 4);
      }
      if (layout.type == e::kField.type) {
        // The full record's count byte is 0x41, which is not one, so the scan is 2.
        EXPECT_EQ(GetImageDescriptionScan(d), whole ? 2 : 0);
      }
      if (layout.type == e::kGamma.type) {
        // Unlike the handle readers, ReadGamma leaves its output alone on failure, so the 7 must
        // survive. On success the bytes 0x41 to 0x44 are taken as a big-endian number.
        int32_t gamma = 7;
        EXPECT_EQ(components::ReadGamma(d, &gamma), whole);
        EXPECT_EQ(gamma, whole ? 0x41424344 : 7);
      }
      p::DisposeHandle(d);
    }
  }
}

}  // namespace
}  // namespace vorel::test
