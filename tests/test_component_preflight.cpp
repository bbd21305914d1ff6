// The decompressors' requests that work on the instance record before any
// frame: Initialize, the work function, the two gamma requests, the
// compressed image size, and Preflight: its refusals, what it records and
// declares, the lists it offers (against the lists below, transcribed from
// the decompressors' request description, less the codes no decoder writes),
// and the scratch pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "components/family_binding.h"
#include "components/offered_formats.h"
#include "core/coding_format.h"
#include "platform/platform.h"
#include "platform/state.h"
#include "support/host.h"
#include "support/table_rows.h"

namespace vorel::test {
namespace {

namespace p = vorel::platform;
using Codes = std::vector<uint32_t>;

// The 16.16 fixed-point value nearest below 2.2: 0x23333 / 65536 = 2.19999. It is the number that
// the big-endian "gama" bytes 00 02 33 33 give, so the tests can compare it with what the
// decompressor read from a description.
constexpr int32_t kGamma22 = 0x23333;

// One request's parameters, the record's and the description's state.
class DecompressorTest : public HostTest {
 protected:
  // The instance and the description must both be released before NothingAlive is asked, or they
  // would themselves count as leaks. A test that made no description passes null to DisposeHandle
  // here.
  void TearDown() override {
    if (instance != nullptr) {
      EXPECT_EQ(VorelHostClose(instance), 0);
    }
    instance = nullptr;
    p::DisposeHandle(description);
    description = nullptr;
    EXPECT_TRUE(NothingAlive());
    HostTest::TearDown();
  }
  // Gives the test a fresh record: whatever an earlier sequence left (gamma, pool, mask) goes with
  // the closed instance. The description and params are untouched and can be used with the new
  // instance. The ASSERT leaves only this helper, not the calling test.
  void Open(size_t component) {
    if (instance != nullptr) VorelHostClose(instance);
    instance = nullptr;
    ASSERT_EQ(VorelHostOpen(VorelComponentAt(component), &instance), 0);
  }
  // The reference points into the open instance's storage, so it must be taken anew after each
  // Open.
  VorelDecompressorGlobals& Record() { return *static_cast<VorelDecompressorGlobals*>(instance->storage); }
  // A new description of the size with a "Drov" of these four bytes.
  void Describe(int16_t width, int16_t height, CodingFormat coding) {
    // The old description goes first, so a test can call this repeatedly without leaking.
    // Extensions added to the old one, such as "gama" or "colr", are gone too and must be added
    // again.
    p::DisposeHandle(description);
    description = VorelHostNewImageDescription(Fcc("Tul0"), width, height);
    uint8_t stored[4];
    std::memcpy(stored, &coding, 4);  // the processor is little-endian, like the stored order
    ASSERT_EQ(AddExtension(description, Fcc("Drov"), {stored[0], stored[1], stored[2], stored[3]}), 0);
    // The former handle is disposed of, so params has to be pointed at the new one before the next
    // Preflight.
    params.imageDescription = description;
  }
  // Swaps the coding inside the present description: the handle, the size and the other extensions
  // stay, so params needs no update. The old "Drov" is removed first, leaving one extension of
  // that type.
  void SetCoding(CodingFormat coding) {
    p::RemoveImageDescriptionExtension(description, Fcc("Drov"), 1);
    uint8_t stored[4];
    std::memcpy(stored, &coding, 4);
    ASSERT_EQ(AddExtension(description, Fcc("Drov"), {stored[0], stored[1], stored[2], stored[3]}), 0);
  }
  // The same params object goes to each call, so fields that an earlier Preflight wrote keep their
  // values unless the test resets them.
  int32_t Preflight() { return Call(instance, 0x200, {Slot(&params)}); }
  // Copies the codes up to the terminating 0 out of the record's own list, not through params. An
  // empty result therefore means that the first entry is 0. It needs a record whose wantedFormats
  // is already allocated.
  Codes Offered() {
    Codes list;
    const auto* codes = reinterpret_cast<const uint32_t*>(*Record().wantedFormats);
    const size_t capacity = p::GetHandleSize(Record().wantedFormats) / 4;
    // The handle's size in 4-byte codes bounds the search, so a list without its 0 ends in a
    // failed expectation at i == capacity instead of a read past the block.
    size_t i = 0;
    for (; i < capacity && codes[i] != 0; ++i) list.push_back(codes[i]);
    EXPECT_LT(i, capacity) << "no terminating 0";
    return list;
  }

  VorelInstance instance = nullptr;
  VorelHandle description = nullptr;
  VorelCodecCapabilities capabilities{};
  // Accuracy 0x200 is the highest value that the expected lists still treat as normal, and the
  // null fourth field asks for no other colour models. A test that sets nothing else gets segments
  // A and B.
  VorelDecompressParams params{nullptr, &capabilities, 0x200, nullptr, nullptr, nullptr, 0, 0, 0, {}};
};

// The tests branch on this because the component departs from the others: its per-frame record is
// 4144 bytes instead of 16456, it leaves videoStandard alone, its choice of list ignores the host,
// and its preferred pixel size is fixed.
bool IsTul4(size_t component) { return VorelComponentAt(component)->subtype == Fcc("Tul4"); }

// Initialize: the record size when it is 0, the per-frame record, the
// asynchronous flag, and the multi-buffer flag from version 7 on; nothing
// else.
TEST_F(DecompressorTest, InitializeByVersion) {
  // recordSize is what the caller puts in the record before the request, expectedSize what must be
  // there afterwards.
  struct Row {
    uint32_t version;
    int32_t recordSize, expectedSize;
    bool multiBuffer;
  };
  // 0x06FFFFFF and 0x07000000 are the two sides of the version 7 boundary. A size of 0 becomes 32,
  // while 48 and 40 come back as they were, so a size that the caller has set is kept.
  const Row rows[] = {{0x06FFFFFF, 0, 32, false}, {0x07000000, 0, 32, true}, {0x06500000, 48, 48, false},
                      {0x07608000, 40, 40, true}};
  for (size_t c = 0; c < kDecompressorCount; ++c) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(VorelComponentAt(c)->name) + " " + std::to_string(row.version));
      // Published before the instance is opened, so the row's version holds whether it is read at
      // open or at the request.
      VorelHostPublish(Fcc("qtim"), static_cast<int32_t>(row.version));
      Open(c);
      VorelDecompressCapabilities caps;
      // With every byte at 0xEE, any field the request writes stands out, and any it leaves alone
      // can be proved untouched.
      std::memset(&caps, 0xEE, sizeof caps);
      caps.recordSize = row.recordSize;
      EXPECT_EQ(Call(instance, 0x201, {Slot(&caps)}), 0);
      EXPECT_EQ(caps.recordSize, row.expectedSize);
      EXPECT_EQ(caps.decompressRecordSize, IsTul4(c) ? 4144 : 16456);
      EXPECT_EQ(caps.canAsync, 1);
      // Below version 7 the flag keeps its 0xEE: the request does not clear it to 0, it does not
      // write it at all.
      EXPECT_EQ(caps.multiBufferAware, row.multiBuffer ? 1 : 0xEE);
      const auto* bytes = reinterpret_cast<const uint8_t*>(&caps);
      // Bytes 0 to 8 and byte 19 belong to the fields checked above; the rest must still hold the
      // fill pattern.
      for (size_t b = 9; b < sizeof caps; ++b)
        if (b != 19) {
          EXPECT_EQ(bytes[b], 0xEE) << "byte " << b;
        }
      // Both a null capabilities pointer and a call made without an instance are refused with the
      // same error.
      EXPECT_EQ(Call(instance, 0x201, {0}), VOREL_HOST_BAD_ARGUMENT);
      EXPECT_EQ(Direct(VorelComponentAt(c)->entry, nullptr, 0x201, 1, {Slot(&caps)}), VOREL_HOST_BAD_ARGUMENT);
    }
  }
}

// The work function: the decompressor's own draw procedure and its record,
// the same both times; the base runs it with that record.
TEST_F(DecompressorTest, WorkFunctionHandsTheSameProcedureAndStorage) {
  // Gathers one draw procedure per decompressor for the pairwise comparison after the loop.
  std::vector<VorelDrawBandProc> procs;
  for (size_t c = 0; c < kDecompressorCount; ++c) {
    SCOPED_TRACE(VorelComponentAt(c)->name);
    Open(c);
    // The record holds no procedure until the first request for the work function; further down it
    // must equal the one handed to the base.
    EXPECT_EQ(Record().drawBandProc, nullptr);
    // Everything is kept twice because the request is made twice: a second call must give the same
    // answers as the first.
    VorelWorkFunction work[2] = {};
    void* reference[2] = {};
    VorelDrawBandProc proc[2] = {};
    void* storage[2] = {};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Call(instance, -8, {Slot(&work[i]), Slot(&reference[i])}), 0);
      // The reference returned by the request is the base codec's instance. Asking the base what
      // it was given shows the procedure and storage that it will use when the work function runs.
      ASSERT_EQ(VorelHostBaseDrawProcedure(static_cast<VorelInstance>(reference[i]), &proc[i], &storage[i]), 0);
    }
    // Stops here on null, since the comparisons below would be satisfied by two null procedures.
    ASSERT_NE(proc[0], nullptr);
    EXPECT_EQ(proc[0], proc[1]);
    // The storage handed over is the decompressor's own record, not the base's, so its draw
    // procedure finds its own state when the base calls it.
    EXPECT_EQ(storage[0], instance->storage);
    EXPECT_EQ(storage[1], instance->storage);
    EXPECT_EQ(work[0], work[1]);
    EXPECT_EQ(reference[0], Record().baseCodec);
    EXPECT_EQ(Record().drawBandProc, proc[0]);
    // It runs the decompressor's DrawBand, which refuses a null frame record.
    EXPECT_EQ(work[0](reference[0], nullptr), VOREL_COMPONENT_CODEC_ERROR);
    procs.push_back(proc[0]);
    // Without an instance there is no record to keep the procedure in, so the request is refused.
    EXPECT_EQ(Direct(VorelComponentAt(c)->entry, nullptr, -8, 2, {Slot(&work[0]), Slot(&reference[0])}),
              VOREL_HOST_BAD_ARGUMENT);
  }
  // Compares each pair of components once. Two decompressors that shared one draw procedure would
  // show up here with their indices.
  for (size_t a = 0; a < procs.size(); ++a)
    for (size_t b = a + 1; b < procs.size(); ++b) EXPECT_NE(procs[a], procs[b]) << a << " " << b;
}

// The answer is taken from the description alone: the data pointer, the buffer size and the data
// procedure must have no effect on it.
TEST_F(DecompressorTest, CompressedImageSizeWhateverTheData) {
  Open(0);
  Describe(16, 16, cf::kYCbCr8bv422p);
  int32_t dataSize = 12345;
  // Writes the data size field straight into the image description, at byte 44; the request has to
  // return this number.
  std::memcpy(*description + 44, &dataSize, 4);
  const uint8_t bytes[4] = {1, 2, 3, 4};
  struct Args {
    uintptr_t data, bufferSize, dataProc;
  };
  // The addresses 0x10 and 0x1234 lead to nothing usable, so a request that read the data or
  // called the procedure would crash instead of returning 12345.
  const Args args[] = {{0, 0, 0}, {Slot(bytes), 4, 0}, {Slot(bytes), 0xFFFFFFFF, 0x1234}, {0x10, 1, 0}};
  for (const Args& a : args) {
    int32_t size = -1;
    EXPECT_EQ(Call(instance, 0x008, {Slot(description), a.data, a.bufferSize, a.dataProc, Slot(&size)}), 0);
    EXPECT_EQ(size, 12345);
    // Reset before the second call, so that the first call's 12345 cannot pass for its answer.
    size = -1;
    // Unlike the other requests tested here, this one needs no instance and answers when called
    // without one.
    EXPECT_EQ(Direct(&Qd6, nullptr, 0x008, 5, {Slot(description), a.data, a.bufferSize, a.dataProc, Slot(&size)}),
              0);
    EXPECT_EQ(size, 12345);
  }
  // Three refusals: no description, a handle with no bytes, and nowhere to put the result. The
  // size stays at -1, so a refused request writes nothing.
  VorelHandle empty = p::NewEmptyHandle();
  int32_t size = -1;
  EXPECT_EQ(Call(instance, 0x008, {0, 0, 0, 0, Slot(&size)}), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(Call(instance, 0x008, {Slot(empty), 0, 0, 0, Slot(&size)}), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(Call(instance, 0x008, {Slot(description), 0, 0, 0, 0}), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(size, -1);
  // The fixture knows only its own description, so this handle has to be released here for
  // TearDown to find nothing alive.
  p::DisposeHandle(empty);
}

// The gamma requests before any preflight, after one with "gama", after one
// without.
TEST_F(DecompressorTest, GammaRequestsAcrossPreflights) {
  for (size_t c = 0; c < kDecompressorCount; ++c) {
    SCOPED_TRACE(VorelComponentAt(c)->name);
    Open(c);
    // Reads the recorded source gamma through the request itself. The -1 start value shows up if
    // the request returns 0 but writes nothing.
    auto source = [&] {
      int32_t g = -1;
      EXPECT_EQ(Call(instance, 0x029, {Slot(&g)}), 0);
      return g;
    };
    // Asks whether a source and destination gamma can be handled. The expectations below give 1
    // only when both equal the gamma in the record.
    auto match = [&](int32_t s, int32_t d) {
      int32_t m = -1;
      EXPECT_EQ(Call(instance, 0x028, {static_cast<uintptr_t>(s), static_cast<uintptr_t>(d), Slot(&m)}), 0);
      return m;
    };
    // A fresh record has gamma 0, and 0 is compared like any other value: 0 with 0 matches, 2.2
    // with 2.2 does not.
    EXPECT_EQ(source(), 0);
    EXPECT_EQ(match(0, 0), 1);
    EXPECT_EQ(match(kGamma22, kGamma22), 0);
    Describe(16, 16, cf::kYCbCr8bv422p);
    ASSERT_EQ(AddExtension(description, Fcc("gama"), {0x00, 0x02, 0x33, 0x33}), 0);
    ASSERT_EQ(Preflight(), 0);
    EXPECT_EQ(source(), kGamma22);
    EXPECT_EQ(match(kGamma22, kGamma22), 1);
    // Three ways to miss with 2.2 recorded: only the source agrees, the two agree with each other
    // but not with the record, and the 0 pair that matched before the preflight.
    EXPECT_EQ(match(kGamma22, 0x10000), 0);
    EXPECT_EQ(match(0x10000, 0x10000), 0);
    EXPECT_EQ(match(0, 0), 0);
    // The new description has no "gama". A preflight without one keeps the gamma recorded earlier
    // and does not fall back to 0.
    Describe(16, 16, cf::kYCbCr8bv422p);
    ASSERT_EQ(Preflight(), 0);
    EXPECT_EQ(source(), kGamma22);
    EXPECT_EQ(match(kGamma22, kGamma22), 1);
    // Null result pointers are refused for both requests, and so are calls without an instance.
    EXPECT_EQ(Call(instance, 0x029, {0}), VOREL_HOST_BAD_ARGUMENT);
    EXPECT_EQ(Call(instance, 0x028, {0, 0, 0}), VOREL_HOST_BAD_ARGUMENT);
    int32_t out = 0;
    EXPECT_EQ(Direct(VorelComponentAt(c)->entry, nullptr, 0x029, 1, {Slot(&out)}), VOREL_HOST_BAD_ARGUMENT);
    EXPECT_EQ(Direct(VorelComponentAt(c)->entry, nullptr, 0x028, 3, {0, 0, Slot(&out)}), VOREL_HOST_BAD_ARGUMENT);
  }
}

// What Preflight leaves when it refuses: nothing changed.
struct Snapshot {
  // Copies of the bytes, so they keep the state from before the call. The wanted handle is stored
  // only as a pointer; the codes it leads to are compared through list.
  std::vector<uint8_t> record, list;
  VorelHandle wanted;
  int16_t offscreen;
  VorelCodecCapabilities capabilities;
};

TEST_F(DecompressorTest, RefusalsChangeNothing) {
  // Each value damages one thing in an otherwise valid request, so the result can be put down to
  // that fault alone.
  enum Fault { kNoParams, kNoDescription, kEmptyDescription, kNoCapabilities, kZeroWidth, kNegativeWidth, kZeroHeight,
               kNoCoding, kShortCoding };
  struct Row {
    const char* what;
    Fault fault;
    int32_t result;
  };
  // Bad parameters, an unusable description and sizes of 0 or less all give -50. A coding
  // extension that is absent or shorter than its 4 bytes gives the no-extension error: 3 bytes
  // count as none.
  const Row rows[] = {{"no parameters", kNoParams, -50},
                      {"no description", kNoDescription, -50},
                      {"description without bytes", kEmptyDescription, -50},
                      {"no capabilities record", kNoCapabilities, -50},
                      {"width 0", kZeroWidth, -50},
                      {"width -5", kNegativeWidth, -50},
                      {"height 0", kZeroHeight, -50},
                      {"no \"Drov\"", kNoCoding, VOREL_HOST_NO_EXTENSION},
                      {"\"Drov\" of 3 bytes", kShortCoding, VOREL_HOST_NO_EXTENSION}};
  for (size_t c = 0; c < kDecompressorCount; ++c) {
    Open(c);
    // An earlier sequence: gamma, a pool, a list.
    Describe(3000, 8, cf::kYCbCr8bw422p);
    ASSERT_EQ(AddExtension(description, Fcc("gama"), {0x00, 0x02, 0x33, 0x33}), 0);
    ASSERT_EQ(AddExtension(description, Fcc("colr"), {'n', 'c', 'l', 'c', 0, 1, 0, 1, 0, 1}), 0);
    // For the list only null or non-null matters here, so any address will do. Non-null asks for
    // the other colour models as well.
    params.frameTime = &params;
    ASSERT_EQ(Preflight(), 0);
    // Bits in the mask make the pool look in use, so a refusal that reset or rebuilt it would
    // change the record.
    Record().slotMask = 0x5;
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(VorelComponentAt(c)->name) + ": " + row.what);
      VorelCodecCapabilities caps;
      std::memset(&caps, 0x5A, sizeof caps);
      // Accuracy, capabilities record and remaining fields differ from the earlier sequence, so
      // values copied from this request would be noticed.
      params = {nullptr, &caps, 0x201, &params, nullptr, nullptr, 77, 0, 0, {}};
      VorelHandle empty = p::NewEmptyHandle();
      VorelHandle d = VorelHostNewImageDescription(Fcc("Tul0"), 40, 40);
      // "Drov" is left out only for its own fault; the short one has its first three bytes.
      if (row.fault != kNoCoding) {
        const std::vector<uint8_t> coding = row.fault == kShortCoding ? std::vector<uint8_t>{'B', 'Y', 'R'}
                                                                      : std::vector<uint8_t>{'B', 'Y', 'R', 'Y'};
        ASSERT_EQ(AddExtension(d, Fcc("Drov"), coding), 0);
      }
      // Gamma 1.0 (0x10000) against the 2.2 already recorded: if the request stored it before
      // finding the fault, the record's bytes would differ.
      ASSERT_EQ(AddExtension(d, Fcc("gama"), {0x00, 0x01, 0x00, 0x00}), 0);
      // Taken only after the last extension has been added, because growing the handle can move
      // its block and leave this pointer stale.
      auto* fixed = reinterpret_cast<VorelImageDescription*>(*d);
      params.imageDescription = d;
      if (row.fault == kNoDescription) params.imageDescription = nullptr;
      if (row.fault == kEmptyDescription) params.imageDescription = empty;
      if (row.fault == kNoCapabilities) params.capabilities = nullptr;
      if (row.fault == kZeroWidth) fixed->width = 0;
      if (row.fault == kNegativeWidth) fixed->width = -5;
      if (row.fault == kZeroHeight) fixed->height = 0;
      // This points at the live record; the comparisons after the call set it against the copy in
      // the snapshot.
      const auto* r = reinterpret_cast<const uint8_t*>(instance->storage);
      // Taken after the fault is in place and as the last step before the request, so any
      // difference found later was made by the request.
      const Snapshot before{{r, r + sizeof(VorelDecompressorGlobals)},
                            {*Record().wantedFormats,
                             *Record().wantedFormats + p::GetHandleSize(Record().wantedFormats)},
                            params.wantedDestinationPixelTypes,
                            params.preferredOffscreenPixelSize,
                            caps};
      // The first fault is the parameter pointer itself, which cannot be expressed inside params,
      // so 0 is passed in its place.
      const int32_t result =
          row.fault == kNoParams ? Call(instance, 0x200, {0}) : Call(instance, 0x200, {Slot(&params)});
      EXPECT_EQ(result, row.result);
      EXPECT_EQ(std::memcmp(before.record.data(), r, before.record.size()), 0);
      EXPECT_EQ(std::memcmp(before.list.data(), *Record().wantedFormats, before.list.size()), 0);
      EXPECT_EQ(params.wantedDestinationPixelTypes, before.wanted);
      EXPECT_EQ(params.preferredOffscreenPixelSize, before.offscreen);
      EXPECT_EQ(std::memcmp(&before.capabilities, &caps, sizeof caps), 0);
      p::DisposeHandle(d);
      p::DisposeHandle(empty);
    }
    // The loop's capabilities record and descriptions no longer exist, so params goes back to the
    // fixture's objects. With these valid parameters the refusal that follows can only come from
    // the missing instance.
    params = {description, &capabilities, 0x200, nullptr, nullptr, nullptr, 0, 0, 0, {}};
    EXPECT_EQ(Direct(VorelComponentAt(c)->entry, nullptr, 0x200, 1, {Slot(&params)}), VOREL_HOST_BAD_ARGUMENT);
  }
}

// Video standard and capabilities as Preflight records and declares them.
TEST_F(DecompressorTest, VideoStandardAndCapabilities) {
  struct Row {
    std::vector<uint8_t> colr;  // empty: none
    int32_t recorded;
  };
  // The three numbers after "nclc" decide the value: 6,1,6 gives 0, 1,1,1 gives 1 and 6,7,7 gives
  // 2. The other combinations tried, 5,1,6 and 2,2,2, give 3. No "colr" gives 0, and so does one
  // of type "prof", even though its numbers are 1,1,1.
  const Row rows[] = {{{}, 0},
                      {{'n', 'c', 'l', 'c', 0, 6, 0, 1, 0, 6}, 0},
                      {{'n', 'c', 'l', 'c', 0, 1, 0, 1, 0, 1}, 1},
                      {{'n', 'c', 'l', 'c', 0, 6, 0, 7, 0, 7}, 2},
                      {{'n', 'c', 'l', 'c', 0, 5, 0, 1, 0, 6}, 3},
                      {{'n', 'c', 'l', 'c', 0, 2, 0, 2, 0, 2}, 3},
                      {{'p', 'r', 'o', 'f', 0, 1, 0, 1, 0, 1}, 0}};
  for (size_t c = 0; c < kDecompressorCount; ++c) {
    Open(c);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(VorelComponentAt(c)->name) + " " + std::to_string(row.recorded));
      // No row expects 9, so it shows whether Preflight wrote the field, and it is what must
      // remain in the decompressor that does not write it.
      Record().videoStandard = 9;
      Describe(20, 11, cf::kYCbCr8bv422p);
      if (!row.colr.empty()) {
        ASSERT_EQ(AddExtension(description, Fcc("colr"), row.colr), 0);
      }
      // Fields that Preflight declares must lose this pattern; pad, time and flags2 must keep it.
      std::memset(&capabilities, 0x5A, sizeof capabilities);
      ASSERT_EQ(Preflight(), 0);
      // The signed-chroma decompressor reads no video standard.
      EXPECT_EQ(Record().videoStandard, IsTul4(c) ? 9 : row.recorded);
      EXPECT_EQ(capabilities.flags, 0x12000);
      EXPECT_EQ(capabilities.wantedPixelSize, 0);
      EXPECT_EQ(capabilities.extendWidth, 0);
      EXPECT_EQ(capabilities.extendHeight, 0);
      // Both band figures equal the image height of 11, so the image is handed over as a single
      // band.
      EXPECT_EQ(capabilities.bandMin, 11);
      EXPECT_EQ(capabilities.bandInc, 11);
      EXPECT_EQ(capabilities.pad, 0x5A5A);
      EXPECT_EQ(capabilities.time, 0x5A5A5A5Au);
      EXPECT_EQ(capabilities.flags2, 0x5A5A5A5A);
    }
  }
}

// One table row as text: the progressive and interlaced names of a pair, in that order, and four
// cells that CellCodes parses. Both codings of the pair share the cells.
struct ListRow {
  const char* pair;
  const char* segments[4];  // A always; B unless both; C with other models; D with other models at normal accuracy
};

// The lists, transcribed: runs, then the full, standard-formats and FXTC
// lists of the generic decompressor, cell by cell.
// The runs: name, then the codes.
const char* const kRuns[][2] = {
    {R"(`run2vuy`)", R"("2vuy" (0x32767579), "2Vuy" (0x32567579), "2VUY" (0x32565559), "uyvy" (0x75797679), )"
        R"("CYDH" (0x43594448), "224Y" (0x32323459), "VNYU" (0x564E5955), "YVYU" (0x59565955))"},
    {R"(`runYuvs`)", R"("yuvs" (0x79757673), "YUYV" (0x59555956), "224V" (0x32323456), "VNUY" (0x564E5559), )"
        R"("2YUY" (0x32595559), "VYUY" (0x56595559), "UYVY" (0x55595659))"},
    {R"(`runYuvu`)", R"("yuvu" (0x79757675), "yuv2" (0x79757632))"},
};
// The lists for hosts that get every format. Order matters within a cell: codes are offered in
// this order, and the first one sets the preferred offscreen pixel size. A cell split over two
// literals ends its first part with ", " so that the joined text still separates. The RGB10bf pair
// must stay first, since a later test takes it as generic[0].
const ListRow kFullRows[] = {
    {R"(`RGB10bfp`, `RGB10bfi`)",
     {R"("F10k", "F210", "R10k", "r210", "S10k", "S210", "b48r", "b64a", "L64A", "A46L")",
      R"(32, "VRGB", 16)",
      R"("r4fl", "V416")",
      R"("v410", "r408", "v408", "VUYA", "v216", "Y216", "v210", "V210", `run2vuy`, `runYuvs`, )"
      R"(`runYuvu`)"}},
    {R"(`RGBA10bfp`, `RGBA10bfi`)",
     {R"("b64a", "L64A", "A46L", "b48r", "F10k", "F210", "R10k", "r210", "S10k", "S210")",
      R"(32, "VRGB", 16)",
      R"("r4fl", "V416")",
      R"("r408", "v408", "VUYA", "v410", "v216", "Y216", "v210", "V210", `run2vuy`, `runYuvu`)"}},
    {R"(`RGB8bfp`, `RGB8bfi`)",
     {R"(32, "VRGB", "F10k", "F210", "R10k", "r210", "S10k", "S210", "b48r", "b64a", "L64A", )"
      R"("A46L")",
      R"(16)",
      R"("r4fl", "v410", "V416")",
      R"("r408", "v408", "VUYA", "v210", "V210", "v216", "Y216", `run2vuy`, `runYuvs`, )"
      R"(`runYuvu`)"}},
    {R"(`RGBA8bfp`, `RGBA8bfi`)",
     {R"(32, "b64a", "L64A", "A46L", "VRGB", "F10k", "F210", "R10k", "r210", "S10k", "S210", )"
      R"("b48r")",
      R"(16)",
      R"("r4fl", "V416", "v410")",
      R"("r408", "v408", "VUYA", "v210", "V210", "v216", "Y216", `run2vuy`, `runYuvs`, )"
      R"(`runYuvu`)"}},
    {R"(`YCbCr8bv444p`, `YCbCr8bv444i`)",
     {R"("v408", "VUYA", "v410", "V416", "r4fl", "r408")",
      R"(`run2vuy`, `runYuvs`, `runYuvu`, "v210", "V210", "v216", "Y216")",
      R"("b48r", "b64a", "L64A", "A46L", "S10k", "S210", "R10k", "r210", "F10k", "F210")",
      R"("VRGB", 32)"}},
    {R"(`YCbCrA8bv4444p`, `YCbCrA8bv4444i`)",
     {R"("v408", "VUYA", "V416", "r408", "r4fl", "v410")",
      R"(`run2vuy`, `runYuvs`, `runYuvu`, "v210", "V210", "v216", "Y216")",
      R"("b64a", "L64A", "A46L", "S10k", "S210", "R10k", "r210", "F10k", "F210")",
      R"("VRGB", 32)"}},
    {R"(`YCbCr8bu444p`, `YCbCr8bu444i`)",
     {R"("r408", "v408", "VUYA", "v410", "V416", "r4fl")",
      R"(`run2vuy`, `runYuvs`, `runYuvu`, "v210", "V210", "v216", "Y216")",
      R"("b48r", "b64a", "L64A", "A46L", "S10k", "S210", "R10k", "r210", "F10k", "F210")",
      R"("VRGB", 32)"}},
    {R"(`YCbCrA8bu4444p`, `YCbCrA8bu4444i`)",
     {R"("r408", "v408", "VUYA", "V416", "r4fl", "v410")",
      R"(`run2vuy`, `runYuvs`, `runYuvu`, "v210", "V210", "v216", "Y216")",
      R"("b64a", "L64A", "A46L", "S10k", "S210", "R10k", "r210", "F10k", "F210")",
      R"("VRGB", 32)"}},
    {R"(`YCbCr10bv444p`, `YCbCr10bv444i`)",
     {R"("v410", "V416", "r4fl")",
      R"("v408", "VUYA", "r408", "v210", "V210", "v216", "Y216", `run2vuy`, `runYuvs`, )"
      R"(`runYuvu`)",
      R"("b48r", "b64a", "L64A", "A46L")",
      R"("S10k", "S210", "R10k", "r210", "F10k", "F210", "VRGB", 32)"}},
    {R"(`YCbCrA10bv4444p`, `YCbCrA10bv4444i`)",
     {R"("V416", "r4fl", "v410")",
      R"("v408", "VUYA", "r408", "v210", "V210", "v216", "Y216", `run2vuy`, `runYuvs`, )"
      R"(`runYuvu`)",
      R"("b64a", "L64A", "A46L", "b48r")",
      R"("VRGB", 32, "S10k", "S210", "R10k", "r210", "F10k", "F210")"}},
    {R"(`YCbCr8bv422p`, `YCbCr8bv422i`)",
     {R"(`run2vuy`, `runYuvs`, `runYuvu`, "v210", "V210", "v216", "Y216", "v408", "VUYA", )"
      R"("v410", "V416", "r408", "r4fl")",
      R"(none)",
      R"("S10k", "S210", "R10k", "r210", "F10k", "F210", "b48r", "b64a", "L64A", "A46L")",
      R"("VRGB", 32)"}},
    {R"(`YCbCrA8bv4224p`, `YCbCrA8bv4224i`)",
     {R"("v408", "VUYA", "V416", "r408", "r4fl", `run2vuy`, `runYuvs`, `runYuvu`, "v210", )"
      R"("V210", "v216", "Y216", "v410")",
      R"(none)",
      R"("b64a", "L64A", "A46L", "S10k", "S210", "R10k", "r210", "F10k", "F210", "b48r")",
      R"("VRGB", 32)"}},
    {R"(`YCbCr10bv422p`, `YCbCr10bv422i`)",
     {R"("v210", "V210", "v216", "Y216", "v410", "V416", "r4fl")",
      R"(`run2vuy`, `runYuvs`, `runYuvu`, "v408", "VUYA", "r408")",
      R"("b48r", "b64a", "L64A", "A46L")",
      R"("S10k", "S210", "R10k", "r210", "F10k", "F210", "VRGB", 32)"}},
    {R"(`YCbCrA10bv4224p`, `YCbCrA10bv4224i`)",
     {R"("V416", "r4fl", "v210", "V210", "v216", "Y216", "v410")",
      R"("v408", "VUYA", "r408", `run2vuy`, `runYuvs`, `runYuvu`)",
      R"("b64a", "L64A", "A46L", "b48r")",
      R"("VRGB", 32, "S10k", "S210", "R10k", "r210", "F10k", "F210")"}},
    {R"(`YCbCr8bw422p`, `YCbCr8bw422i`)",
     {R"(`runYuvu`)",
      R"(none)",
      R"(none)",
      R"(none)"}},
};
// The lists for hosts restricted to the standard formats, with rows in the same order as
// kFullRows. They cannot be derived by filtering the full ones: for RGBA10bf, cell D has `runYuvs`
// here but not there.
const ListRow kStandardRows[] = {
    {R"(`RGB10bfp`, `RGB10bfi`)",
     {R"("b48r", "b64a")",
      R"(32, 16)",
      R"("r4fl")",
      R"("r408", "v408", "v210", "V210", `run2vuy`, `runYuvs`, `runYuvu`)"}},
    {R"(`RGBA10bfp`, `RGBA10bfi`)",
     {R"("b64a", "b48r")",
      R"(32, 16)",
      R"("r4fl")",
      R"("r408", "v408", "v210", "V210", `run2vuy`, `runYuvs`, `runYuvu`)"}},
    {R"(`RGB8bfp`, `RGB8bfi`)",
     {R"(32, "b48r", "b64a")",
      R"(16)",
      R"("r4fl")",
      R"("r408", "v408", "v210", "V210", `run2vuy`, `runYuvs`, `runYuvu`)"}},
    {R"(`RGBA8bfp`, `RGBA8bfi`)",
     {R"(32, "b64a", "b48r")",
      R"(16)",
      R"("r4fl")",
      R"("r408", "v408", "v210", "V210", `run2vuy`, `runYuvs`, `runYuvu`)"}},
    {R"(`YCbCr8bv444p`, `YCbCr8bv444i`)",
     {R"("v408", "r408", "r4fl")",
      R"(`run2vuy`, `runYuvs`, `runYuvu`, "v210", "V210")",
      R"("b48r", "b64a")",
      R"(32)"}},
    {R"(`YCbCrA8bv4444p`, `YCbCrA8bv4444i`)",
     {R"("v408", "r408", "r4fl")",
      R"(`run2vuy`, `runYuvs`, `runYuvu`, "v210", "V210")",
      R"("b64a", "b48r")",
      R"(32)"}},
    {R"(`YCbCr8bu444p`, `YCbCr8bu444i`)",
     {R"("r408", "v408", "r4fl")",
      R"(`run2vuy`, `runYuvs`, `runYuvu`, "v210", "V210")",
      R"("b48r", "b64a")",
      R"(32)"}},
    {R"(`YCbCrA8bu4444p`, `YCbCrA8bu4444i`)",
     {R"("r408", "v408", "r4fl")",
      R"(`run2vuy`, `runYuvs`, `runYuvu`, "v210", "V210")",
      R"("b64a", "b48r")",
      R"(32)"}},
    {R"(`YCbCr10bv444p`, `YCbCr10bv444i`)",
     {R"("r4fl")",
      R"("v408", "r408", "v210", "V210", `run2vuy`, `runYuvs`, `runYuvu`)",
      R"("b48r", "b64a")",
      R"(32)"}},
    {R"(`YCbCrA10bv4444p`, `YCbCrA10bv4444i`)",
     {R"("r4fl")",
      R"("v408", "r408", "v210", "V210", `run2vuy`, `runYuvs`, `runYuvu`)",
      R"("b64a", "b48r")",
      R"(32)"}},
    {R"(`YCbCr8bv422p`, `YCbCr8bv422i`)",
     {R"(`run2vuy`, `runYuvs`, `runYuvu`, "v210", "V210", "v408", "r408", "r4fl")",
      R"(none)",
      R"("b48r", "b64a")",
      R"(32)"}},
    {R"(`YCbCrA8bv4224p`, `YCbCrA8bv4224i`)",
     {R"("v408", "r408", "r4fl", `run2vuy`, `runYuvs`, `runYuvu`, "v210", "V210")",
      R"(none)",
      R"("b64a", "b48r")",
      R"(32)"}},
    {R"(`YCbCr10bv422p`, `YCbCr10bv422i`)",
     {R"("v210", "V210", "r4fl")",
      R"(`run2vuy`, `runYuvs`, `runYuvu`, "v408", "r408")",
      R"("b48r", "b64a")",
      R"(32)"}},
    {R"(`YCbCrA10bv4224p`, `YCbCrA10bv4224i`)",
     {R"("r4fl", "v210", "V210")",
      R"("v408", "r408", `run2vuy`, `runYuvs`, `runYuvu`)",
      R"("b64a", "b48r")",
      R"(32)"}},
    {R"(`YCbCr8bw422p`, `YCbCr8bw422i`)",
     {R"(`runYuvu`)",
      R"(none)",
      R"(none)",
      R"(none)"}},
};
// The lists for the FXTC host, again in kFullRows order. C and D are empty in all rows, and
// Expected uses B under another rule here: at normal accuracy only, whatever the frame time.
const ListRow kFxtcRows[] = {
    {R"(`RGB10bfp`, `RGB10bfi`)",
     {R"("F10k", "F210", "R10k", "r210", "S10k", "S210", "b48r", "b64a", "L64A", "A46L")",
      R"(32, "VRGB", 16)",
      R"(none)",
      R"(none)"}},
    {R"(`RGBA10bfp`, `RGBA10bfi`)",
     {R"("b64a", "L64A", "A46L", "b48r", "F10k", "F210", "R10k", "r210", "S10k", "S210")",
      R"(32, "VRGB", 16)",
      R"(none)",
      R"(none)"}},
    {R"(`RGB8bfp`, `RGB8bfi`)",
     {R"(32, "VRGB", "F10k", "F210", "R10k", "r210", "S10k", "S210", "b48r", "b64a", "L64A", )"
      R"("A46L")",
      R"(16)",
      R"(none)",
      R"(none)"}},
    {R"(`RGBA8bfp`, `RGBA8bfi`)",
     {R"(32, "b64a", "L64A", "A46L", "VRGB", "F10k", "F210", "R10k", "r210", "S10k", "S210", )"
      R"("b48r")",
      R"(16)",
      R"(none)",
      R"(none)"}},
    {R"(`YCbCr8bv444p`, `YCbCr8bv444i`)",
     {R"("S10k", "S210", "R10k", "r210", "F10k", "F210", "b48r", "b64a", "L64A", "A46L")",
      R"("VRGB", 32)",
      R"(none)",
      R"(none)"}},
    {R"(`YCbCrA8bv4444p`, `YCbCrA8bv4444i`)",
     {R"("b64a", "L64A", "A46L", "b48r", "S10k", "S210", "R10k", "r210", "F10k", "F210")",
      R"("VRGB", 32)",
      R"(none)",
      R"(none)"}},
    {R"(`YCbCr8bu444p`, `YCbCr8bu444i`)",
     {R"("S10k", "S210", "R10k", "r210", "F10k", "F210", "b48r", "b64a", "L64A", "A46L")",
      R"("VRGB", 32)",
      R"(none)",
      R"(none)"}},
    {R"(`YCbCrA8bu4444p`, `YCbCrA8bu4444i`)",
     {R"("b64a", "L64A", "A46L", "b48r", "S10k", "S210", "R10k", "r210", "F10k", "F210")",
      R"("VRGB", 32)",
      R"(none)",
      R"(none)"}},
    {R"(`YCbCr10bv444p`, `YCbCr10bv444i`)",
     {R"("b48r", "b64a", "L64A", "A46L")",
      R"("S10k", "S210", "R10k", "r210", "F10k", "F210", "VRGB", 32)",
      R"(none)",
      R"(none)"}},
    {R"(`YCbCrA10bv4444p`, `YCbCrA10bv4444i`)",
     {R"("b64a", "L64A", "A46L", "b48r")",
      R"("VRGB", 32, "S10k", "S210", "R10k", "r210", "F10k", "F210")",
      R"(none)",
      R"(none)"}},
    {R"(`YCbCr8bv422p`, `YCbCr8bv422i`)",
     {R"("S10k", "S210", "R10k", "r210", "F10k", "F210", "b48r", "b64a", "L64A", "A46L")",
      R"("VRGB", 32)",
      R"(none)",
      R"(none)"}},
    {R"(`YCbCrA8bv4224p`, `YCbCrA8bv4224i`)",
     {R"("b64a", "L64A", "A46L", "b48r")",
      R"("VRGB", 32, "S10k", "S210", "R10k", "r210", "F10k", "F210")",
      R"(none)",
      R"(none)"}},
    {R"(`YCbCr10bv422p`, `YCbCr10bv422i`)",
     {R"("b48r", "b64a", "L64A", "A46L")",
      R"("S10k", "S210", "R10k", "r210", "F10k", "F210", "VRGB", 32)",
      R"(none)",
      R"(none)"}},
    {R"(`YCbCrA10bv4224p`, `YCbCrA10bv4224i`)",
     {R"("b64a", "L64A", "A46L", "b48r")",
      R"("VRGB", 32, "S10k", "S210", "R10k", "r210", "F10k", "F210")",
      R"(none)",
      R"(none)"}},
    {R"(`YCbCr8bw422p`, `YCbCr8bw422i`)",
     {R"(`runYuvu`)",
      R"(none)",
      R"(none)",
      R"(none)"}},
};

// The offered lists as transcribed above, read into codes.
std::map<std::string, Codes> RunCodes() {
  // Turns the run texts into codes, keyed by run name without the back quotes, and checks each
  // spelled code against its hexadecimal value.
  std::map<std::string, Codes> runs;
  for (const auto& run : kRuns) {
    Codes codes;
    std::string_view text = run[1];
    // "2vuy" (0x32767579), ...: each code with its value, which must agree.
    while (!text.empty()) {
      const size_t open = text.find('"');
      // No quote left means only trailing text remains after the last code, and the run is
      // complete.
      if (open == std::string_view::npos) break;
      const std::string_view name = text.substr(open + 1, 4);
      const size_t hex = text.find("(0x", open);
      const uint32_t value = static_cast<uint32_t>(std::stoul(std::string(text.substr(hex + 3, 8)), nullptr, 16));
      // Guards the transcription: '2', 'v', 'u', 'y' are 0x32, 0x76, 0x75 and 0x79, first
      // character in the top byte, which gives 0x32767579.
      EXPECT_EQ(value, VOREL_FOURCC(name[0], name[1], name[2], name[3])) << name;
      codes.push_back(value);
      // Skips the whole value: 3 characters for "(0x", 8 digits and the closing bracket make 12.
      text = text.substr(hex + 12);
    }
    // Drops the leading back quote and takes 7 characters, the length of each run name in the
    // table. A name of another length would be cut or keep its closing quote.
    runs[std::string(run[0]).substr(1, 7)] = codes;
  }
  return runs;
}

// A cell: quoted codes, the numbers 32 and 16, `run` names, or none.
Codes CellCodes(std::string_view cell) {
  // Parsed once, on first use, so a mismatch in the run table is reported in whichever test first
  // reads a cell.
  static const std::map<std::string, Codes> runs = RunCodes();
  Codes codes;
  if (cell == "none") return codes;
  while (!cell.empty()) {
    // Takes one token at a time up to ", ". For the last token there is no separator: substr then
    // takes the rest, and the cell becomes empty, which ends the loop. The cell 32, "VRGB", 16
    // yields the three codes 32, VRGB and 16.
    const size_t comma = cell.find(", ");
    const std::string_view token = cell.substr(0, comma);
    cell = comma == std::string_view::npos ? std::string_view() : cell.substr(comma + 2);
    if (token.front() == '`') {
      // A run expands in place, so its codes keep their position among the neighbours. A name that
      // is not in kRuns makes at() throw.
      const Codes& run = runs.at(std::string(token.substr(1, token.size() - 2)));
      codes.insert(codes.end(), run.begin(), run.end());
    } else if (token.front() == '"') {
      // Character 0 is the opening quote, so the code is in characters 1 to 4.
      codes.push_back(VOREL_FOURCC(token[1], token[2], token[3], token[4]));
    } else {
      // What is neither quoted nor a run is a plain number, 32 or 16, which is its own code.
      codes.push_back(static_cast<uint32_t>(std::stoul(std::string(token))));
    }
  }
  return codes;
}

// Matches the name exactly. A name that is not in kCodings is reported as a test failure and gives
// 0.
CodingFormat CodingNamed(std::string_view name) {
  for (const CodingInfo& c : kCodings)
    if (name == c.name) return c.code;
  ADD_FAILURE() << "no coding " << name;
  return 0;
}

// A parsed row. codecType tells which family decompressor serves the pair, and rgb decides whether
// "b48r" may stay in its lists.
struct PairLists {
  CodingFormat progressive, interlaced;
  uint32_t codecType;
  bool rgb;
  Codes segments[3][4];  // full, standard, FXTC; A to D
};

// GenericLists runs all three tables with one index taken from kFullRows, so a shorter table would
// be read past its end.
static_assert(std::size(kStandardRows) == std::size(kFullRows), "kStandardRows has no row for some pair of kFullRows");
static_assert(std::size(kFxtcRows) == std::size(kFullRows), "kFxtcRows has no row for some pair of kFullRows");

std::vector<PairLists> GenericLists() {
  std::vector<PairLists> pairs;
  const ListRow* tables[3] = {kFullRows, kStandardRows, kFxtcRows};
  for (size_t row = 0; row < std::size(kFullRows); ++row) {
    PairLists pair{};
    const std::string_view names = kFullRows[row].pair;
    const size_t comma = names.find(", ");
    // For "`RGB10bfp`, `RGB10bfi`" the comma is at 10: characters 1 to 8 are the first name. The
    // second starts at 13 and has 22 - 10 - 4 = 8 characters.
    pair.progressive = CodingNamed(names.substr(1, comma - 2));
    pair.interlaced = CodingNamed(names.substr(comma + 3, names.size() - comma - 4));
    // Codec type and colour model are looked up for the progressive coding only and then used for
    // both codings of the pair.
    pair.codecType = FindCoding(pair.progressive)->codecType;
    pair.rgb = FindCoding(pair.progressive)->model == ColourModel::kRGB;
    for (int k = 0; k < 3; ++k) {
      // The tables are joined by row number, so a row out of order would give a pair another
      // pair's lists; comparing the names catches that.
      EXPECT_EQ(std::string_view(tables[k][row].pair), names);
      for (int s = 0; s < 4; ++s) pair.segments[k][s] = CellCodes(tables[k][row].segments[s]);
    }
    pairs.push_back(pair);
  }
  return pairs;
}

// Removes each occurrence of the given codes and keeps the order of the rest. Codes that are not
// in the list are ignored.
void Drop(Codes& codes, std::initializer_list<uint32_t> gone) {
  std::erase_if(codes, [&](uint32_t c) { return std::find(gone.begin(), gone.end(), c) != gone.end(); });
}

// A family decompressor's lists: the generic ones with the family's changes.
PairLists FamilyLists(PairLists pair, uint32_t codecType) {
  const uint32_t yuvu = Fcc("yuvu"), yuv2 = Fcc("yuv2"), b48r = Fcc("b48r");
  // General removals first, for all kinds and segments: "yuvu" and "yuv2" stay only with Tul4, and
  // "b48r" only with Tul7, Tul1 and Tul4. The cells replaced further down come after this step, so
  // they must not name a code that their family drops.
  for (auto& kind : pair.segments) {
    for (Codes& segment : kind) {
      if (codecType != Fcc("Tul4")) Drop(segment, {yuvu, yuv2});
      if (codecType != Fcc("Tul7") && codecType != Fcc("Tul1") && codecType != Fcc("Tul4")) Drop(segment, {b48r});
    }
  }
  auto& full = pair.segments[0];
  auto& standard = pair.segments[1];
  // Compared with the generic cell after the removals, this one gains `runYuvs`, which the full
  // table does not list for this pair.
  if (codecType == Fcc("Tul7") && pair.progressive == cf::kRGBA10bfp) {
    full[3] = CellCodes(R"("r408", "v408", "VUYA", "v410", "v216", "Y216", "v210", "V210", `run2vuy`, `runYuvs`)");
  }
  // In the full list "v410" moves ahead of "r4fl". In the standard list "v408" moves from B to A,
  // so it is offered even at high accuracy with other models, where B is left out.
  if (codecType == Fcc("Tul5") && pair.progressive == cf::kYCbCrA10bv4444p) {
    full[0] = CellCodes(R"("V416", "v410", "r4fl")");
    standard[0] = CellCodes(R"("r4fl", "v408")");
    standard[1] = CellCodes(R"("r408", "v210", "V210", `run2vuy`, `runYuvs`)");
  }
  // This drops the pair's 32 from the standard list, the only code its cell D had.
  if (codecType == Fcc("Tul6") && pair.progressive == cf::kYCbCr10bv422p) standard[3].clear();
  // With the same two codes in A for every kind and nothing in B to D, neither the host, the
  // accuracy nor the frame time can change this list.
  if (codecType == Fcc("Tul4")) {
    for (auto& kind : pair.segments) {
      kind[0] = {yuvu, yuv2};
      kind[1].clear();
      kind[2].clear();
      kind[3].clear();
    }
  }
  return pair;
}

// Less the codes no decoder writes for the coding.
void DropUndecodable(Codes& codes, const PairLists& pair) {
  // These three go for every coding. "yuvu" and "yuv2" survive only for the YCbCr8bw422 pair, and
  // "b48r" only for RGB codings.
  Drop(codes, {Fcc("V210"), Fcc("uyvy"), Fcc("224V")});
  if (pair.progressive != cf::kYCbCr8bw422p) Drop(codes, {Fcc("yuvu"), Fcc("yuv2")});
  if (!pair.rgb) Drop(codes, {Fcc("b48r")});
}

// Builds the list a preflight should offer. kind selects the table (0 full, 1 standard, 2 FXTC),
// high means accuracy above 0x200, and other means that other colour models are wanted.
Codes Expected(const PairLists& pair, int kind, bool high, bool other) {
  const Codes* s = pair.segments[kind];
  Codes list = s[0];
  const bool fxtc = kind == 2;
  // Full and standard: A and B without other models, A and C with them at high accuracy, all four
  // with them at normal accuracy. FXTC: A, and B when the accuracy is normal.
  const bool b = fxtc ? !high : !(other && high);
  const bool cSeg = !fxtc && other;
  const bool d = !fxtc && other && !high;
  if (b) list.insert(list.end(), s[1].begin(), s[1].end());
  if (cSeg) list.insert(list.end(), s[2].begin(), s[2].end());
  if (d) list.insert(list.end(), s[3].begin(), s[3].end());
  // Done after joining the segments, so the remaining codes keep their order and the first
  // survivor moves to the front.
  DropUndecodable(list, pair);
  return list;
}

// Turns a list into text so that a failed comparison shows readable codes. Values up to 32 print
// as numbers, others as four characters from the top byte down. Each entry is followed by a space,
// including the last, hence the trailing space in the expected strings.
std::string Names(const Codes& codes) {
  std::string s;
  for (uint32_t c : codes) {
    if (c <= 32) {
      s += std::to_string(c);
    } else {
      for (int i = 3; i >= 0; --i) s += static_cast<char>(c >> (8 * i));
    }
    s += ' ';
  }
  return s;
}

// Every pair x kind x condition x decompressor, and codings it does not
// serve; the kind follows the host process.
TEST_F(DecompressorTest, OfferedListsFollowTheTable) {
  const std::vector<PairLists> generic = GenericLists();
  // A coding is covered when it is either half of some pair, so a coding without a row in the
  // tables is not passed over.
  ExpectRowForEveryCoding("kFullRows", generic, [](const PairLists& pair, const CodingInfo& c) {
    return pair.progressive == c.code || pair.interlaced == c.code;
  });
  ASSERT_EQ(generic.size(), 15u);
  struct Host {
    uint32_t creator;
    const char* name;
    int kind;
  };
  const Host hosts[] = {{Fcc("ABCD"), "Player", 0},
                        {Fcc("TVOD"), "", 1},
                        {Fcc("Hway"), "", 1},
                        {Fcc("FXTC"), "Finisher", 2},
                        {Fcc("????"), "QTPlayerHelper", 1}};
  // Codings with no row: 0, an arbitrary number, and a codec type used where a coding belongs.
  const CodingFormat foreign[] = {0, 0x12345678, Fcc("Tul3")};
  for (size_t c = 0; c < kDecompressorCount; ++c) {
    const uint32_t codecType = VorelComponentAt(c)->subtype;
    for (const Host& host : hosts) {
      // Set before Open, so the new instance belongs to this host from the start.
      VorelHostSetProcess(host.creator, host.name);
      Open(c);
      // The signed-chroma decompressor reads no host.
      const int kind = IsTul4(c) ? 0 : host.kind;
      // The coding given here is only a first one, replaced by SetCoding for each case. A width of
      // 64 is far below the point where a pool is needed.
      Describe(64, 8, cf::kRGB8bfp);
      for (const PairLists& pair : generic) {
        // The component with subtype 0 serves all pairs with the generic lists; a family component
        // serves only the pairs of its own codec type.
        const bool served = codecType == 0 || pair.codecType == codecType;
        const PairLists lists = codecType == 0 ? pair : FamilyLists(pair, codecType);
        for (CodingFormat coding : {pair.progressive, pair.interlaced}) {
          SetCoding(coding);
          // 0x200 and 0x201 are the two sides of the limit. 0xFFFFFFFF must count as high, which
          // it would not if the accuracy were compared as a signed number.
          for (uint32_t accuracy : {0x200u, 0x201u, 0u, 0xFFFFFFFFu}) {
            for (bool frameTime : {false, true}) {
              SCOPED_TRACE(std::string(VorelComponentAt(c)->name) + " host " + host.name + " coding " +
                           FindCoding(coding)->name + " accuracy " + std::to_string(accuracy) + " frame time " +
                           std::to_string(frameTime));
              params.accuracy = accuracy;
              params.frameTime = frameTime ? &params : nullptr;
              // Cleared each time, so the handle found after the call must have been put there by
              // this Preflight.
              params.wantedDestinationPixelTypes = nullptr;
              ASSERT_EQ(Preflight(), 0);
              // A coding that the component does not serve is not an error: Preflight still
              // returns 0 and offers an empty list.
              const Codes expected =
                  served ? Expected(lists, kind, accuracy > 0x200, frameTime) : Codes{};
              EXPECT_EQ(Names(Offered()), Names(expected));
              EXPECT_EQ(params.wantedDestinationPixelTypes, Record().wantedFormats);
              // The preferred size follows the first code actually offered, or 0 for an empty
              // list. Tul4 is different: it uses "yuvu" even when it offers nothing.
              const uint32_t first = IsTul4(c) ? Fcc("yuvu") : expected.empty() ? 0 : expected[0];
              EXPECT_EQ(params.preferredOffscreenPixelSize, p::QTGetPixelSize(first));
            }
          }
        }
      }
      for (CodingFormat coding : foreign) {
        SetCoding(coding);
        ASSERT_EQ(Preflight(), 0);
        EXPECT_TRUE(Offered().empty());
        // Even for an unknown coding Tul4 reports the 16 bits of "yuvu", while the others report
        // 0.
        EXPECT_EQ(params.preferredOffscreenPixelSize, IsTul4(c) ? 16 : 0);
      }
    }
  }
}

// The lists' own figures: 40 codes at most before the ruled codes go, the
// example lists of the generic decompressor.
TEST(OfferedLists, Examples) {
  const std::vector<PairLists> generic = GenericLists();
  // Counts all four segments of each list before any code is dropped. RGB10bf in the full table
  // has 10 + 3 + 2 + 25 = 40.
  size_t longest = 0;
  for (const PairLists& pair : generic)
    for (int k = 0; k < 3; ++k) {
      size_t n = 0;
      for (const Codes& s : pair.segments[k]) n += s.size();
      longest = std::max(longest, n);
    }
  EXPECT_EQ(longest, 40u);
  uint32_t list[128];
  const auto names = [&](size_t n) { return Names(Codes(list, list + n)); };
  // The flags are high accuracy, then other models. High accuracy alone gives A and B, and high
  // accuracy with other models gives A and C, so 32, VRGB and 16 make way for r4fl and V416.
  EXPECT_EQ(names(components::OfferedFormats(0, cf::kRGB10bfp, components::ListKind::kFull, {true, false}, list, 128)),
            "F10k F210 R10k r210 S10k S210 b48r b64a L64A A46L 32 VRGB 16 ");
  EXPECT_EQ(names(components::OfferedFormats(0, cf::kRGB10bfp, components::ListKind::kFull, {true, true}, list, 128)),
            "F10k F210 R10k r210 S10k S210 b48r b64a L64A A46L r4fl V416 ");
  // Less "V210", "uyvy", "224V" and the "yuvu" run: 40 - 5.
  EXPECT_EQ(components::OfferedFormats(0, cf::kRGB10bfp, components::ListKind::kFull, {false, true}, list, 128), 35u);
  // The capacity bounds what is written.
  EXPECT_EQ(components::OfferedFormats(0, cf::kRGB10bfp, components::ListKind::kFull, {false, true}, list, 3), 3u);
}

// The FXTC host's list wins over the standard-formats one.
TEST_F(DecompressorTest, FxtcHostWinsOverStandardFormats) {
  VorelHostSetProcess(Fcc("FXTC"), "Finisher");
  Open(0);
  // Set after Open, because opening makes a new record. The record now asks for standard formats
  // while the host asks for the FXTC list.
  Record().applePixelFormatsOnly = 1;
  Describe(64, 8, cf::kYCbCr8bv422p);
  params.frameTime = &params;
  ASSERT_EQ(Preflight(), 0);
  // A and B of the FXTC row for this coding, less "b48r", which goes because the coding is not
  // RGB. The frame time adds nothing, since C and D are empty.
  EXPECT_EQ(Names(Offered()), "S10k S210 R10k r210 F10k F210 b64a L64A A46L VRGB 32 ");
}

// Before version 7 the other models follow the final destination: none, or
// a pixel base address that is not negative as a 32-bit value.
TEST_F(DecompressorTest, OtherModelsBeforeVersion7) {
  // port tells whether a final destination is given, base is its pixel address, and otherModels is
  // the expected outcome.
  struct Row {
    uint32_t version;
    bool port;
    uintptr_t base;
    bool frameTime;
    bool otherModels;
  };
  // Only the low 32 bits count, read as signed. 0x7FFFFFFF is positive and gives other models;
  // 0x80000000 is negative and does not, even with a frame time. 1 << 32 has low bits of 0 and
  // passes, but with 0x80000000 added it fails. From 0x07000000 on, the base is ignored and the
  // frame time alone decides.
  const Row rows[] = {
      {0x06500000, false, 0, false, true},           {0x06500000, true, 0, false, true},
      {0x06500000, true, 0x7FFFFFFF, false, true},   {0x06500000, true, 0x80000000, true, false},
      {0x06FFFFFF, true, 0xFFFFFFFF, true, false},   {0x06FFFFFF, true, uintptr_t{1} << 32, false, true},
      {0x06FFFFFF, true, (uintptr_t{1} << 32) | 0x80000000u, false, false},
      {0x07000000, true, 0x80000000, true, true},    {0x07000000, false, 0, false, false},
  };
  const std::vector<PairLists> generic = GenericLists();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.version) + " base " + std::to_string(row.base));
    VorelHostPublish(Fcc("qtim"), static_cast<int32_t>(row.version));
    Open(0);
    Describe(64, 8, cf::kRGB10bfp);
    // The base addresses in the rows do not belong to real pixels, so Preflight may judge the
    // address but must not read through it.
    VorelPixMap pixMap{reinterpret_cast<void*>(row.base), 256, 32, 0, 4, {}};
    VorelPort port{&pixMap};
    params.finalDestinationPort = row.port ? &port : nullptr;
    params.frameTime = row.frameTime ? &params : nullptr;
    // Normal accuracy makes the two outcomes differ clearly: A and B without other models, all
    // four segments with them.
    params.accuracy = 0;
    ASSERT_EQ(Preflight(), 0);
    EXPECT_EQ(Names(Offered()), Names(Expected(generic[0], 0, false, row.otherModels)));
  }
  // The signed-chroma decompressor's list, whatever the destination.
  VorelHostPublish(Fcc("qtim"), 0x06500000);
  Open(7);
  Describe(64, 8, cf::kYCbCr8bw422p);
  // This port has no pixel map at all, so the decompressor must reach its list without following
  // the port.
  VorelPort noMap{nullptr};
  params.finalDestinationPort = &noMap;
  ASSERT_EQ(Preflight(), 0);
  EXPECT_EQ(Names(Offered()), "yuvu yuv2 ");
}

// The row-buffer bound covers every built decoder's row buffer at every
// width, and equals the largest of its codec type's.
TEST(RowBufferBound, CoversEveryBuiltCoding) {
  const uint32_t codecTypes[] = {Fcc("Tul1"), Fcc("Tul2"), Fcc("Tul3"), Fcc("Tul4"),
                                 Fcc("Tul5"), Fcc("Tul6"), Fcc("Tul7")};
  ExpectRowForEveryFamily("codecTypes", codecTypes,
                          [](uint32_t codecType, const FamilyDescription& d) { return codecType == d.codecType; });
  for (uint32_t codecType : codecTypes) {
    const components::FamilyBinding binding = components::BindingOf(codecType);
    // A family whose binding is not built has no row-buffer size to compare with.
    if (!binding.Built()) continue;
    // Every width up to 299, then steps of 37, which reach odd and even widths up to 9000 without
    // testing each one.
    for (int32_t w = 1; w <= 9000; w += (w < 300 ? 1 : 37)) {
      uint64_t largest = 0;
      for (const CodingInfo& c : kCodings) {
        // The maximum is taken over the progressive codings of this codec type only.
        if (c.codecType != codecType || c.interlaced) continue;
        const uint64_t rows = binding.RowBufferSize(c.code, w);
        largest = std::max(largest, rows);
      }
      ASSERT_EQ(components::RowBufferBound(codecType, w), largest) << codecType << " width " << w;
      // Codec type 0 stands for the decompressor that serves all families, so its bound may not be
      // below any family's.
      ASSERT_GE(components::RowBufferBound(0, w), largest);
    }
  }
}

// Where the pool starts, the slot size (the bound rounded up to 16), the 32
// slots in one 16-byte aligned block.
TEST_F(DecompressorTest, PoolStartsAtTheWidths) {
  // noPool is a width that must still work without a pool, pool a wider one that must create it.
  struct Row {
    size_t component;
    int16_t noPool, pool;
    uint32_t slotSize;
  };
  // For component 0 the need is 8 * width + 24 bytes: 2050 gives 16424, rounded up to 16432, and
  // 4000 gives 32024, rounded up to 32032. In most rows the two widths are neighbours and mark the
  // exact start; the last two rows check larger sizes instead.
  const Row rows[] = {{0, 2049, 2050, 16432}, {1, 2049, 2050, 16432}, {2, 4101, 4102, 16432},
                      {3, 2049, 2050, 16432}, {4, 4101, 4102, 16432}, {5, 2731, 2732, 16432},
                      {6, 5467, 5468, 16432}, {7, 2046, 2047, 4112},  {0, 2049, 4000, 32032},
                      {7, 2045, 32767, 65552}};
  ExpectRowFor(
      "rows", "decompressor", Decompressors(), ComponentName, rows,
      [](const Row& row, const VorelComponent* c) { return VorelComponentAt(row.component) == c; });
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(VorelComponentAt(row.component)->name) + " " + std::to_string(row.pool));
    // Each row needs a new record: a pool left by an earlier row would still be there, and the
    // check for no pool would fail.
    Open(row.component);
    Describe(row.noPool, 4, cf::kYCbCr8bv422p);
    ASSERT_EQ(Preflight(), 0);
    EXPECT_EQ(Record().slots[0], nullptr);
    EXPECT_EQ(Record().slotSize, 0u);
    // The same instance goes on, so this also covers a pool that is created by a later preflight.
    Describe(row.pool, 4, cf::kYCbCr8bv422p);
    ASSERT_EQ(Preflight(), 0);
    const VorelDecompressorGlobals& g = Record();
    ASSERT_NE(g.slots[0], nullptr);
    EXPECT_EQ(g.slotSize, row.slotSize);
    EXPECT_EQ(g.slotMask, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(g.slots[0]) % 16, 0u);
    // Slot k starts k * slotSize bytes into the block. As the block is aligned to 16 and the slot
    // size is a multiple of 16, each slot is aligned too.
    for (size_t k = 0; k < 32; ++k)
      EXPECT_EQ(static_cast<char*>(g.slots[k]), static_cast<char*>(g.slots[0]) + k * row.slotSize) << k;
    // The whole block is the decompressor's to write.
    std::memset(g.slots[0], 0xA5, 32 * size_t{g.slotSize});
    EXPECT_EQ(VorelHostGetCounters().allocations, 2);  // the record and the block
  }
}

// The pool grows and never shrinks; the mask is cleared only with a new
// block; a failed allocation gives -108 and leaves none, after the list.
TEST_F(DecompressorTest, PoolGrowsNeverShrinksAndFailsClean) {
  Open(0);
  Describe(3000, 4, cf::kYCbCr8bv422p);
  ASSERT_EQ(Preflight(), 0);
  const uint32_t first = Record().slotSize;
  // 8 * 3000 + 24 = 24024, which is not a multiple of 16 and rounds up to 24032.
  EXPECT_EQ(first, (8 * 3000 + 24 + 15) / 16 * 16);
  // The first and last slots are marked as taken, so a preflight that cleared the mask while
  // keeping the block would be seen.
  Record().slotMask = 0x80000001u;
  void* block = Record().slots[0];
  // None of these needs more than 24032 bytes. 100 would need no pool on its own, yet the block,
  // its slot size and the mask must stay as they are.
  for (int16_t width : {2900, 2050, 100, 3000}) {
    Describe(width, 4, cf::kYCbCr8bv422p);
    ASSERT_EQ(Preflight(), 0);
    EXPECT_EQ(Record().slots[0], block);
    EXPECT_EQ(Record().slotSize, first);
    EXPECT_EQ(Record().slotMask, 0x80000001u);
  }
  // A need 8 bytes past the slot: the next multiple of 16.
  Describe(3002, 4, cf::kYCbCr8bv422p);
  ASSERT_EQ(Preflight(), 0);
  // 8 * 3002 + 24 = 24040 does not fit into 24032 and rounds up to 24048. The larger block is new,
  // so no slot in it is taken and the mask starts again from 0.
  EXPECT_EQ(Record().slotSize, first + 16);
  EXPECT_EQ(Record().slotMask, 0u);

  // A nonzero mask and an existing pool of 24048-byte slots, so the failure below has something to
  // clear.
  Record().slotMask = 3;
  Describe(5000, 6, cf::kRGB10bfp);
  ASSERT_EQ(AddExtension(description, Fcc("gama"), {0x00, 0x01, 0x80, 0x00}), 0);
  ASSERT_EQ(AddExtension(description, Fcc("colr"), {'n', 'c', 'l', 'c', 0, 1, 0, 1, 0, 1}), 0);
  // Armed as the last step before Preflight, so that nothing in the preparation can use up the one
  // failure.
  VorelHostFailNth(VOREL_OP_ALLOCATE, 1);
  EXPECT_EQ(Preflight(), VOREL_HOST_OUT_OF_MEMORY);
  // The old, smaller pool is given up too: all slots are null, and the record is not left with a
  // size or mask for a block that is gone.
  for (void* slot : Record().slots) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(Record().slotSize, 0u);
  EXPECT_EQ(Record().slotMask, 0u);
  EXPECT_EQ(VorelHostGetCounters().allocations, 1);  // the record alone
  // Written before the pool: gamma, video standard, capabilities, the list.
  EXPECT_EQ(Record().gamma, 0x18000);
  EXPECT_EQ(Record().videoStandard, 1);
  EXPECT_EQ(capabilities.bandMin, 6);
  EXPECT_EQ(params.wantedDestinationPixelTypes, Record().wantedFormats);
  // The list is complete as well, beginning with the first code for RGB10bf.
  EXPECT_EQ(Offered().front(), Fcc("F10k"));
  // The next preflight makes a pool again.
  ASSERT_EQ(Preflight(), 0);
  EXPECT_EQ(Record().slotSize, (8u * 5000 + 24 + 15) / 16 * 16);
}

}  // namespace
}  // namespace vorel::test
