// Opening and closing every component: the records Open fills, every
// failure of Open with nothing left alive after Close, codec information,
// the registration of the codec's pixel formats, the host-process checks
// and the family binding.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "components/family_binding.h"
#include "core/codec_api.h"
#include "core/fourcc.h"
#include "core/routine_registry.h"
#include "platform/platform.h"
#include "platform/state.h"
#include "support/host.h"
#include "support/table_rows.h"

namespace vorel::test {
namespace {

namespace p = vorel::platform;

// Nothing checks the cast: Record has to be the globals type of the component's kind, which is why
// the callers switch on KindAt or use a component whose kind they know. The storage must already
// be there, so call this only after an Open that answered 0. The instance keeps ownership, and the
// pointer is of no use after VorelHostClose.
template <class Record>
Record* RecordOf(VorelInstance instance) {
  return static_cast<Record*>(instance->storage);
}

// The argument is an index into the component table, not a codec type; a decompressor, a
// compressor or a transcoder can match.
bool IsTul4(size_t i) { return VorelComponentAt(i)->subtype == Fcc("Tul4"); }

class OpenTest : public HostTest {};

// What Open records, by kind; the "Tul4" components skip the host checks.
TEST_F(OpenTest, RecordsAfterOpen) {
  for (size_t i = 0; i < VOREL_COMPONENT_COUNT; ++i) {
    const VorelComponent* c = VorelComponentAt(i);
    SCOPED_TRACE(c->name);
    VorelHostReset();
    // The creator code is what makes the checked components record hostIsFXTC as 1. The "Tul4"
    // ones must still record 0 under this same process, so the 0 shows that the check was skipped
    // and not that it found another host.
    VorelHostSetProcess(Fcc("FXTC"), "Finisher");
    // An exact version is published so that quickTimeVersion can be compared bit for bit with what
    // Open read.
    VorelHostPublish(Fcc("qtim"), 0x07608000);
    VorelInstance instance = nullptr;
    ASSERT_EQ(VorelHostOpen(c, &instance), 0);
    const bool plain = IsTul4(i);
    switch (KindAt(i)) {
      case ComponentKind::kDecompressor: {
        const auto* g = RecordOf<VorelDecompressorGlobals>(instance);
        EXPECT_EQ(g->self, instance);
        EXPECT_EQ(g->target, instance);
        ASSERT_NE(g->wantedFormats, nullptr);
        // The list's size depends on the component: 16 bytes for "Tul4", 512 for the other
        // decompressors. The assertion before this one stops the test if there is no handle to
        // measure.
        EXPECT_EQ(p::GetHandleSize(g->wantedFormats), plain ? 16u : 512u);
        EXPECT_EQ(g->vectorEnabled, 1);
        EXPECT_EQ(g->mmxAvailable, 1);
        EXPECT_EQ(g->sseAvailable, IsSSEAvailable());
        EXPECT_EQ(g->hostFlag, 0);
        EXPECT_EQ(g->hostIsFXTC, plain ? 0 : 1);
        EXPECT_EQ(g->applePixelFormatsOnly, 0);
        EXPECT_EQ(g->quickTimeVersion, 0x07608000u);
        EXPECT_EQ(std::memcmp(g->notice, NoticeText(), 95), 0);
        ASSERT_NE(g->baseCodec, nullptr);
        // The base was opened, then targeted at this instance.
        VorelBaseRequest first{}, second{};
        // VorelHostBaseLog answers the number of logged requests and fills the record for the
        // given index. Exactly two are wanted here, so entry 1 exists when it is read next.
        ASSERT_EQ(VorelHostBaseLog(0, &first), 2u);
        VorelHostBaseLog(1, &second);
        EXPECT_EQ(first.selector, -1);
        EXPECT_EQ(second.selector, -6);
        // Selector -6 carries the new target as its first parameter. It has to be this instance,
        // the same one that self and target hold.
        EXPECT_EQ(second.params[0], Slot(instance));
        break;
      }
      case ComponentKind::kCompressor: {
        const auto* g = RecordOf<VorelCompressorGlobals>(instance);
        EXPECT_EQ(g->self, instance);
        EXPECT_EQ(g->target, instance);
        EXPECT_EQ(g->vectorEnabled, 1);
        EXPECT_EQ(g->mmxAvailable, 1);
        EXPECT_EQ(g->sseAvailable, IsSSEAvailable());
        EXPECT_EQ(g->hostIsFXTC, plain ? 0 : 1);
        // In this set-up destSetting goes together with hostIsFXTC: both are 1 for the checked
        // compressors and both 0 for "Tul4".
        EXPECT_EQ(g->destSetting, plain ? 0 : 1);
        EXPECT_EQ(g->quickTimeVersion, 0x07608000u);
        // The codec type is still 0 right after Open. CodecInfoFromTheComponentsResource writes
        // this field itself to stand in for a chosen codec.
        EXPECT_EQ(g->codecType, 0u);
        EXPECT_EQ(std::memcmp(g->notice, NoticeText(), 95), 0);
        // With a null record the call only counts; 0 means that a compressor sends no request to a
        // base decompressor while it opens.
        EXPECT_EQ(VorelHostBaseLog(0, nullptr), 0u);
        break;
      }
      case ComponentKind::kTranscoder: {
        const auto* g = RecordOf<VorelTranscoderGlobals>(instance);
        EXPECT_EQ(g->self, instance);
        EXPECT_EQ(g->target, instance);
        EXPECT_EQ(g->vectorEnabled, 1);
        EXPECT_EQ(g->mmxAvailable, 1);
        EXPECT_EQ(g->sseAvailable, IsSSEAvailable());
        EXPECT_EQ(std::memcmp(g->notice, NoticeText(), 95), 0);
        break;
      }
    }
    // Closing inside the loop lets NothingAlive judge this component alone, under the SCOPED_TRACE
    // that names it.
    EXPECT_EQ(VorelHostClose(instance), 0);
    EXPECT_TRUE(NothingAlive());
  }
}

// A failure set up before Open, and Open's answer.
struct OpenFailure {
  const char* what;
  VorelHostOperation operation;  // VOREL_OP_COUNT: none injected
  // Counts from 1 among the calls of that operation. In an Open, instance 1 is the component's own
  // and instance 2 the base decompressor's.
  uint32_t nth;
  bool removeVersion;
  bool noBase;
  int32_t decompressor, compressor, transcoder;  // VOREL_OP_COUNT: kind not concerned
};
// A marker, not an answer to compare with: the loop replaces it by a result that depends on the
// component's subtype before it checks anything.
constexpr int32_t kSame = 1;  // the kind opens (0)

// The last three columns are the answers by kind. In "base decompressor instance not made", for
// example, the second instance fails: a decompressor answers -108, while the other two kinds make
// no second instance and open with 0. The "registration" rows expect 0 from decompressors and
// compressors, because a format that could not be registered does not stop them from opening.
// "Version unreadable" there uses read 2, as read 1 is the one whose failure gives -2093 in an
// earlier row.
const OpenFailure kOpenFailures[] = {
    {"host cannot make the instance", VOREL_OP_OPEN_INSTANCE, 1, false, false, -108, -108, -108},
    {"record not allocated", VOREL_OP_ALLOCATE, 1, false, false, -108, -108, -108},
    {"format list not allocated", VOREL_OP_NEW_HANDLE, 1, false, false, -108, 0, 0},
    {"framework version unreadable", VOREL_OP_READ_VALUE, 1, false, false, -2093, -2093, 0},
    {"no framework version", VOREL_OP_COUNT, 0, true, false, -2093, -2093, 0},
    {"no base decompressor", VOREL_OP_COUNT, 0, false, true, VOREL_HOST_NO_COMPONENT, 0, 0},
    {"base decompressor instance not made", VOREL_OP_OPEN_INSTANCE, 2, false, false, -108, 0, 0},
    {"process query fails", VOREL_OP_PROCESS_QUERY, 1, false, false, 0, 0, 0},
    {"registration: record refused", VOREL_OP_SET_PIXEL_FORMAT, 1, false, false, 0, 0, kSame},
    {"registration: no dictionary", VOREL_OP_NEW_DICTIONARY, 1, false, false, 0, 0, 0},
    {"registration: no number", VOREL_OP_NEW_NUMBER, 3, false, false, 0, 0, 0},
    {"registration: version unreadable", VOREL_OP_READ_VALUE, 2, false, false, 0, 0, 0},
};

TEST_F(OpenTest, FailuresOfOpenLeaveNothing) {
  for (const OpenFailure& f : kOpenFailures) {
    for (size_t i = 0; i < VOREL_COMPONENT_COUNT; ++i) {
      const VorelComponent* c = VorelComponentAt(i);
      SCOPED_TRACE(std::string(f.what) + ", " + c->name);
      VorelHostReset();
      if (f.removeVersion) VorelHostRemove(Fcc("qtim"));
      if (f.noBase) VorelHostSetBaseAvailable(0);
      // Rows with VOREL_OP_COUNT inject nothing; their failure comes from the removed version or
      // the absent base set just above.
      if (f.operation != VOREL_OP_COUNT) VorelHostFailNth(f.operation, f.nth);
      int32_t expected = KindAt(i) == ComponentKind::kDecompressor ? f.decompressor
                         : KindAt(i) == ComponentKind::kCompressor ? f.compressor
                                                          : f.transcoder;
      if (expected == kSame) {
        // The transcoders that register their sources answer with the
        // registration of the last one; the first is refused here.
        const uint32_t t = c->subtype;
        // "Tul5" registers one source, so the refused first registration is also its last and
        // becomes the answer. "Tul6" registers three, and the third one succeeds, giving 0. The
        // other transcoders answer 0 as well.
        expected = t == Fcc("Tul5") ? VOREL_HOST_NOT_REGISTERED : 0;
      }
      VorelInstance instance = nullptr;
      const int32_t opened = VorelHostOpen(c, &instance);
      EXPECT_EQ(opened, expected);
      if (opened == 0) {
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(VorelHostClose(instance), 0);
      } else {
        // A failed Open must hand out no instance, so the caller has nothing to close and
        // NothingAlive below has to hold without a Close.
        EXPECT_EQ(instance, nullptr);
        // No base decompressor was left open or opened after the failure.
        if (expected == -2093) {
          // Selector -1 is the base's open request, as RecordsAfterOpen shows. A decompressor must
          // therefore have its version before it touches the base; opening the base first would
          // leave such an entry in this log.
          for (size_t k = 0; k < VorelHostBaseLog(0, nullptr); ++k) {
            VorelBaseRequest r{};
            VorelHostBaseLog(k, &r);
            EXPECT_NE(r.selector, -1);
          }
        }
      }
      EXPECT_TRUE(NothingAlive());
    }
  }
}

// A compressor whose version read fails releases its record before it
// returns: the Close that follows finds no storage.
TEST_F(OpenTest, CompressorReleasesItsRecordWhenTheVersionFails) {
  VorelHostRemove(Fcc("qtim"));
  // The instance record lives on the stack and the entry point is called directly, not through
  // VorelHostOpen. No host Close can tidy up in between, so NothingAlive sees just what the entry
  // itself released.
  VorelInstanceRecord self{VorelComponentAt(kFirstCompressor), nullptr, nullptr};
  EXPECT_EQ(Direct(&Qe_, nullptr, -1, 1, {Slot(&self)}), -2093);
  EXPECT_TRUE(NothingAlive());
  EXPECT_EQ(Direct(&Qe_, nullptr, -2, 1, {Slot(&self)}), 0);
}

TEST_F(OpenTest, CloseWithoutStorageAnswersZero) {
  // Selector -2 is Close. It gets a null storage pointer and a zero instance, the state left by an
  // Open that failed early, and has to accept both.
  for (size_t i = 0; i < VOREL_COMPONENT_COUNT; ++i)
    EXPECT_EQ(Direct(VorelComponentAt(i)->entry, nullptr, -2, 1, {0}), 0) << VorelComponentAt(i)->name;
}

// The "Tul5" and "Tul6" transcoders answer with the last source format's
// registration.
TEST_F(OpenTest, TranscoderAnswersTheLastRegistration) {
  struct Case {
    size_t component;
    uint32_t nth;
    int32_t expected;
  };
  // Offsets from the first transcoder in the component table; reordering the table breaks these
  // cases.
  const size_t tul5 = kFirstTranscoder, tul6 = kFirstTranscoder + 2;
  // nth is the registration that is refused. For "Tul6", refusing number 1 or 2 is hidden by the
  // success of number 3, so the answer is 0; only a refusal of number 3 shows. "Tul5" has a single
  // registration, so number 1 decides.
  const Case cases[] = {
      {tul5, 1, VOREL_HOST_NOT_REGISTERED}, {tul6, 1, 0}, {tul6, 2, 0}, {tul6, 3, VOREL_HOST_NOT_REGISTERED}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.nth);
    VorelHostReset();
    VorelHostFailNth(VOREL_OP_SET_PIXEL_FORMAT, k.nth);
    VorelInstance instance = nullptr;
    EXPECT_EQ(VorelHostOpen(VorelComponentAt(k.component), &instance), k.expected);
    // Open can answer an error here, and then there may be no instance to close.
    if (instance != nullptr) VorelHostClose(instance);
    EXPECT_TRUE(NothingAlive());
  }
}

// Codec information: the "cdci" resource of the component's id (the
// generic compressor's by its codec type), 72 bytes.
int16_t ExpectedInfoId(size_t i, uint32_t codecType) {
  // The steps are uneven (1, 2, 4, 6, 7, 8, 11), so the id can't be computed from the digit in the
  // codec type. A zero type and "Tul0" both fall through to 0.
  const int k = codecType == Fcc("Tul1")   ? 1
                : codecType == Fcc("Tul2") ? 2
                : codecType == Fcc("Tul3") ? 4
                : codecType == Fcc("Tul4") ? 6
                : codecType == Fcc("Tul5") ? 7
                : codecType == Fcc("Tul6") ? 8
                : codecType == Fcc("Tul7") ? 11
                                           : 0;
  // Decompressors count from 21280 and compressors from 21312, two ids per step. "Tul3" has k = 4,
  // which gives 21288 for its decompressor and 21320 for its compressor, the ids used in
  // CodecInfoNeedsAWholeRecord. Transcoders have no place in this scheme, so the caller stops
  // before them.
  return static_cast<int16_t>((i < kFirstCompressor ? 21280 : 21312) + 2 * k);
}

// Searches the component's own table directly, so the expected bytes do not pass through the code
// under test. Type and id must both match; the result points into that table and is null when
// there is no match.
const VorelResource* FindResource(const VorelComponent* c, uint32_t type, int16_t id) {
  for (size_t k = 0; k < c->resourceCount; ++k)
    if (c->resources[k].type == type && c->resources[k].id == id) return &c->resources[k];
  return nullptr;
}

TEST_F(OpenTest, CodecInfoFromTheComponentsResource) {
  const uint32_t codecTypes[] = {0, Fcc("Tul0"), Fcc("Tul1"), Fcc("Tul2"), Fcc("Tul3"),
                                 Fcc("Tul4"), Fcc("Tul5"), Fcc("Tul6"), Fcc("Tul7")};
  // The lambda is the matching rule: an entry of the list covers a family when the codec types are
  // equal. A new family needs an entry here and a step in ExpectedInfoId.
  ExpectRowForEveryFamily("codecTypes", codecTypes,
                          [](uint32_t codecType, const FamilyDescription& d) { return codecType == d.codecType; });
  for (size_t i = 0; i < kFirstTranscoder; ++i) {
    const VorelComponent* c = VorelComponentAt(i);
    for (uint32_t generic : codecTypes) {
      SCOPED_TRACE(std::string(c->name) + " " + std::to_string(generic));
      VorelInstance instance = nullptr;
      ASSERT_EQ(VorelHostOpen(c, &instance), 0);
      // Sets the field in the open record to choose a codec for the generic compressor; the other
      // components are identified by their subtype.
      if (i == kFirstCompressor) RecordOf<VorelCompressorGlobals>(instance)->codecType = generic;
      const int16_t id = ExpectedInfoId(i, i == kFirstCompressor ? generic : c->subtype);
      const VorelResource* r = FindResource(c, Fcc("cdci"), id);
      ASSERT_NE(r, nullptr);
      ASSERT_EQ(r->size, 72u);
      const auto* name = static_cast<const unsigned char*>(r->bytes);
      // The record begins with a length-prefixed name: the first byte counts the characters, at
      // most 31, so prefix and text fit in 32 bytes.
      EXPECT_LE(name[0], 31);
      VorelCodecInfo info;
      // A fill of 0xEE makes bytes that the call leaves unwritten show up in the 72-byte
      // comparison; with a zeroed record, an unwritten zero field would pass unnoticed.
      std::memset(&info, 0xEE, sizeof(info));
      EXPECT_EQ(Call(instance, 0, {Slot(&info)}), 0);
      EXPECT_EQ(std::memcmp(&info, r->bytes, 72), 0);
      EXPECT_EQ(Call(instance, 0, {0}), VOREL_HOST_BAD_ARGUMENT);
      // The failure is set after Open, so number 1 is the next resource read, the one made by this
      // request. The same holds for the handle below, although a decompressor already made one for
      // its format list while opening.
      VorelHostFailNth(VOREL_OP_GET_RESOURCE, 1);
      EXPECT_EQ(Call(instance, 0, {Slot(&info)}), -108);
      VorelHostFailNth(VOREL_OP_NEW_HANDLE, 1);
      EXPECT_EQ(Call(instance, 0, {Slot(&info)}), -108);
      VorelHostClose(instance);
      EXPECT_TRUE(NothingAlive());
      // Only component 8 goes through the whole list of codec types. For the others the id depends
      // on the subtype alone, so further rounds would repeat the first.
      if (i != 8) break;
    }
    VorelCodecInfo info{};
    // The destination is valid this time but the storage is null, so the refusal comes from the
    // missing record.
    EXPECT_EQ(Direct(c->entry, nullptr, 0, 1, {Slot(&info)}), VOREL_HOST_BAD_ARGUMENT);
  }
}

// A resource too short for 72 bytes, or none: -192.
TEST_F(OpenTest, CodecInfoNeedsAWholeRecord) {
  static const uint8_t kShort[10] = {};
  // The ids are those of "Tul3", k = 4: 21288 for the decompressor, with 10 bytes of the 72, and
  // 21320 for the compressor, present but empty. The third component has no resources at all. All
  // three must give the same answer.
  const VorelResource shortInfo[] = {{Fcc("cdci"), 21288, sizeof(kShort), kShort}, {Fcc("cdci"), 21320, 0, nullptr}};
  const VorelComponent decompressor{"short", Fcc("imdc"), Fcc("Tul3"), &Qd5, shortInfo, 2};
  const VorelComponent compressor{"empty", Fcc("imco"), Fcc("Tul3"), &Qe5, shortInfo, 2};
  const VorelComponent none{"none", Fcc("imco"), Fcc("Tul3"), &Qe5, nullptr, 0};
  for (const VorelComponent* c : {&decompressor, &compressor, &none}) {
    SCOPED_TRACE(c->name);
    VorelInstance instance = nullptr;
    // Open still answers 0: the resource is not needed until codec information is asked for.
    ASSERT_EQ(VorelHostOpen(c, &instance), 0);
    VorelCodecInfo info{};
    EXPECT_EQ(Call(instance, 0, {Slot(&info)}), VOREL_HOST_RESOURCE_NOT_FOUND);
    VorelHostClose(instance);
    EXPECT_TRUE(NothingAlive());
  }
}

TEST(Resources, NameListsOfTheTranscoders) {
  const struct {
    int16_t id;
    int count;
  } lists[] = {{21348, 8}, {21352, 2}, {21356, 2}, {21358, 2}, {21360, 2}};
  // This test has no fixture of its own, so it resets the host both before and after its work.
  VorelHostReset();
  for (size_t i = kFirstTranscoder; i < VOREL_COMPONENT_COUNT; ++i) {
    VorelInstance instance = nullptr;
    ASSERT_EQ(VorelHostOpen(VorelComponentAt(i), &instance), 0);
    for (const auto& l : lists) {
      unsigned char text[256];
      // String indexes start at 1. Asking for count + 1 after the loop and expecting a failure
      // fixes the exact length of each list, so an added string must be counted in the table above
      // too.
      for (int k = 1; k <= l.count; ++k) {
        ASSERT_EQ(p::GetComponentIndString(instance, text, l.id, static_cast<int16_t>(k)), 0) << l.id << " " << k;
        EXPECT_GT(text[0], 0);
        EXPECT_LE(text[0], 31);
      }
      EXPECT_EQ(p::GetComponentIndString(instance, text, l.id, static_cast<int16_t>(l.count + 1)),
                VOREL_HOST_RESOURCE_NOT_FOUND);
    }
    VorelHostClose(instance);
  }
  VorelHostReset();
}

// ---------------------------------------------------------------------------
// Registration of the codec's own pixel formats.

struct FormatRow {
  const char* format;
  bool alpha;
  // The block values are checked only in the video layer's description. A block can be larger than
  // its pixels need: "v210" holds 6 pixels of 20 bits, 120 bits, in a block of 128, while "v216"
  // fills its 64 bits exactly with 2 pixels of 32.
  int bpp, components, bitsPerComponent, gamma, blockWidth, blockHeight, bitsPerBlock;
};
const FormatRow kFormats[] = {
    {"F10k", false, 30, 3, 10, 0, 1, 1, 32},       {"R10k", false, 30, 3, 10, 0, 1, 1, 32},
    {"S10k", false, 30, 3, 10, 0, 1, 1, 32},       {"F210", false, 30, 3, 10, 0, 1, 1, 32},
    {"r210", false, 30, 3, 10, 0, 1, 1, 32},       {"S210", false, 30, 3, 10, 0, 1, 1, 32},
    {"VRGB", true, 32, 4, 8, 0, 1, 1, 32},         {"V416", true, 64, 4, 16, 0x23333, 1, 1, 64},
    {"v410", false, 30, 3, 10, 0x23333, 1, 1, 32}, {"VUYA", true, 32, 4, 8, 0x23333, 1, 1, 32},
    {"v210", false, 20, 3, 10, 0x23333, 6, 1, 128}, {"v216", false, 32, 3, 16, 0x23333, 2, 1, 64},
    {"Y216", false, 32, 3, 16, 0x23333, 2, 1, 64}, {"2Vuy", false, 16, 3, 8, 0x23333, 2, 1, 32},
};
// Reads exactly four characters without looking for the end of the string, so shorter text must
// not be passed.
uint32_t Code(const char* s) { return VOREL_FOURCC(s[0], s[1], s[2], s[3]); }

// Asks the registry whether a format is known and, on request, returns its record. The record is
// cleared and given its size of 100 before the query, so values from an earlier call can't satisfy
// a comparison. A caller that wants only the answer leaves info out and a local record is used.
bool Known(uint32_t format, VorelPixelFormatInfo* info = nullptr) {
  VorelPixelFormatInfo local{};
  VorelPixelFormatInfo& r = info != nullptr ? *info : local;
  r = VorelPixelFormatInfo{};
  r.size = 100;
  return p::ICMGetPixelFormatInfo(format, reinterpret_cast<uint8_t*>(&r)) == 0;
}

// The record a row gives at a framework version.
VorelPixelFormatInfo Expected(const FormatRow& row, uint32_t version) {
  VorelPixelFormatInfo e{};
  e.size = 100;
  e.formatFlags = row.alpha ? 0x80 : 0;
  e.bitsPerPixel[0] = static_cast<int16_t>(row.bpp);
  e.defaultGammaLevel = row.gamma;
  // Fields fill up by version. At 0x064FFFFF the subsampling is 1 but the component fields stay 0;
  // at 0x06500000 both are set; at 0x05FFFFFF neither is. Just the first element of each array is
  // written.
  if (version >= 0x06000000) e.horizontalSubsampling[0] = e.verticalSubsampling[0] = 1;
  if (version >= 0x06500000) {
    e.componentCount = static_cast<int16_t>(row.components);
    e.bitsPerComponent = static_cast<int16_t>(row.bitsPerComponent);
  }
  return e;
}

class RegistrationTest : public HostTest {};

TEST_F(RegistrationTest, FourteenRowsAtEveryVersionTier) {
  static_assert(sizeof(VorelPixelFormatInfo) == 100);
  // The values come in pairs on both sides of 6.0, 6.5 and 7.0, so a comparison that is off by one
  // at any of these limits fails.
  for (uint32_t version : {0x05FFFFFFu, 0x06000000u, 0x064FFFFFu, 0x06500000u, 0x06FFFFFFu, 0x07000000u,
                           0x07700000u}) {
    SCOPED_TRACE(version);
    VorelHostReset();
    VorelHostPublish(Fcc("qtim"), static_cast<int32_t>(version));
    sq3();
    for (const FormatRow& row : kFormats) {
      SCOPED_TRACE(row.format);
      VorelPixelFormatInfo info{};
      ASSERT_TRUE(Known(Code(row.format), &info));
      const VorelPixelFormatInfo e = Expected(row, version);
      // Compares the full 100 bytes, so a field written at too early a version is caught as well
      // as a missing one.
      EXPECT_EQ(std::memcmp(&info, &e, sizeof(e)), 0);
      const p::VideoDescription d = p::CoreVideoDescription(Code(row.format));
      // The video layer gets a description only from 7.0 on, while the record above exists at
      // every version tested.
      EXPECT_EQ(d.registered, version >= 0x07000000);
      if (d.registered) {
        EXPECT_EQ(static_cast<uint32_t>(d.constant), Code(row.format));
        EXPECT_EQ(d.blockWidth, row.blockWidth);
        EXPECT_EQ(d.blockHeight, row.blockHeight);
        EXPECT_EQ(d.bitsPerBlock, row.bitsPerBlock);
      }
    }
    EXPECT_TRUE(NothingAlive());
  }
}

// A format known before, registered earlier or built in, is left alone in
// both registries, even when its description differs.
TEST_F(RegistrationTest, KnownFormatsAreLeftAlone) {
  VorelPixelFormatInfo earlier{};
  earlier.size = 100;
  // 99 is a depth that no row of kFormats has, so finding it later proves that the record was not
  // replaced.
  earlier.bitsPerPixel[0] = 99;
  ASSERT_EQ(p::ICMSetPixelFormatInfo(Code("v210"), reinterpret_cast<const uint8_t*>(&earlier)), 0);
  sq3();
  VorelPixelFormatInfo info{};
  ASSERT_TRUE(Known(Code("v210"), &info));
  EXPECT_EQ(std::memcmp(&info, &earlier, sizeof(info)), 0);
  // A format known to the first registry is skipped before the video layer is reached. "v216" next
  // to it is still described, so the skip does not end the pass over the other formats.
  EXPECT_FALSE(p::CoreVideoDescription(Code("v210")).registered);
  EXPECT_TRUE(p::CoreVideoDescription(Code("v216")).registered);
  // Built in: nothing is stored for it anywhere.
  ASSERT_TRUE(p::IsBuiltInPixelFormat(Code("2vuy")));
  // The arguments follow the columns of kFormats: format, alpha, bits per pixel, components, bits
  // per component, gamma, block width, block height and bits per block, then the version. "2vuy"
  // is a different code from the table's "2Vuy"; the answer is 0 although nothing gets registered.
  EXPECT_EQ(RegisterPixelFormat(Code("2vuy"), 0, 16, 3, 8, 0x23333, 2, 1, 32, 0x07000000), 0);
  EXPECT_FALSE(p::CoreVideoDescription(Code("2vuy")).registered);
  // A second sq3 changes nothing.
  sq3();
  ASSERT_TRUE(Known(Code("v210"), &info));
  EXPECT_EQ(info.bitsPerPixel[0], 99);
  EXPECT_TRUE(NothingAlive());
}

// From 7.0 on a refused record is still described to the video layer;
// before, the refusal is the answer.
TEST_F(RegistrationTest, RefusedRecord) {
  VorelHostFailNth(VOREL_OP_SET_PIXEL_FORMAT, 1);
  // At 7.0 the answer is that of the video description, so the refused record is visible only
  // through Known.
  EXPECT_EQ(RegisterPixelFormat(Code("VUYA"), 1, 32, 4, 8, 0x23333, 1, 1, 32, 0x07000000), 0);
  EXPECT_FALSE(Known(Code("VUYA")));
  EXPECT_TRUE(p::CoreVideoDescription(Code("VUYA")).registered);
  VorelHostFailNth(VOREL_OP_SET_PIXEL_FORMAT, 1);
  // One below 7.0 there is no second step to replace the refusal, and the video layer hears
  // nothing of the format.
  EXPECT_EQ(RegisterPixelFormat(Code("V416"), 1, 64, 4, 16, 0x23333, 1, 1, 64, 0x06FFFFFF), VOREL_HOST_NOT_REGISTERED);
  EXPECT_FALSE(Known(Code("V416")));
  EXPECT_FALSE(p::CoreVideoDescription(Code("V416")).registered);
  EXPECT_TRUE(NothingAlive());
}

// -4960 when the dictionary or any of its four numbers cannot be made;
// nothing is described and nothing is left alive; the next call tries again.
TEST_F(RegistrationTest, DictionaryFailures) {
  struct Case {
    VorelHostOperation operation;
    uint32_t nth;
  } cases[] = {{VOREL_OP_NEW_DICTIONARY, 1}, {VOREL_OP_NEW_NUMBER, 1}, {VOREL_OP_NEW_NUMBER, 2},
               {VOREL_OP_NEW_NUMBER, 3},     {VOREL_OP_NEW_NUMBER, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.nth);
    // Gives every round a host where "v216" is unknown; a known format is answered with 0 before a
    // dictionary is made.
    VorelHostReset();
    VorelHostFailNth(k.operation, k.nth);
    EXPECT_EQ(RegisterPixelFormat(Code("v216"), 0, 32, 3, 16, 0x23333, 2, 1, 64, 0x07000000),
              VOREL_COMPONENT_DICTIONARY_FAILED);
    EXPECT_FALSE(p::CoreVideoDescription(Code("v216")).registered);
    // In the last case the dictionary and three numbers already exist when the fourth fails, so
    // this covers the release of a partly built description.
    EXPECT_TRUE(NothingAlive());
  }
}

// Between a decompressor and a transcoder the first registrant's
// description stays.
TEST_F(RegistrationTest, FirstRegistrantWins) {
  struct Case {
    size_t first, second;
    const char* format;
    int16_t bpp, horizontal;
  };
  // The "Tul5" and "Tul6" transcoders; the "Tul2" compressor.
  const size_t tul5 = kFirstTranscoder, tul6 = kFirstTranscoder + 2, tul2 = kFirstCompressor + 4;
  // The expected values tell the two registrants apart. For "v410" the depth does it: 32 from the
  // transcoder, 30 from the decompressor. For "v210" both give 20, so the horizontal subsampling
  // decides: 0 from the transcoder, 1 from the decompressor.
  const Case cases[] = {
      {tul5, 3, "v410", 32, 1},     // "Tul5" transcoder, then decompressor
      {3, tul5, "v410", 30, 1},     // decompressor, then transcoder
      {tul6, 5, "v210", 20, 0},     // "Tul6" transcoder, then decompressor
      {tul6, tul2, "v216", 32, 0},  // "Tul6" transcoder, then a compressor
      {5, tul6, "v210", 20, 1},     // decompressor, then transcoder
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.format) + " " + VorelComponentAt(k.first)->name);
    VorelHostReset();
    // The first component is closed before the second opens. Its registration must outlive it, and
    // NothingAlive does not count a registered format as something left alive.
    for (size_t i : {k.first, k.second}) {
      VorelInstance instance = nullptr;
      ASSERT_EQ(VorelHostOpen(VorelComponentAt(i), &instance), 0);
      VorelHostClose(instance);
    }
    VorelPixelFormatInfo info{};
    ASSERT_TRUE(Known(Code(k.format), &info));
    EXPECT_EQ(info.bitsPerPixel[0], k.bpp);
    EXPECT_EQ(info.horizontalSubsampling[0], k.horizontal);
    EXPECT_TRUE(NothingAlive());
  }
}

// The "Tul4" components and the transcoders without sources to register
// describe nothing.
TEST_F(RegistrationTest, NothingFromTheTul4Components) {
  // Components 7, 15 and 20 are the "Tul4" ones; 17 and 19 are transcoders that have no sources to
  // register.
  for (size_t i : {size_t{7}, size_t{15}, size_t{20}, size_t{17}, size_t{19}}) {
    SCOPED_TRACE(VorelComponentAt(i)->name);
    VorelHostReset();
    VorelInstance instance = nullptr;
    ASSERT_EQ(VorelHostOpen(VorelComponentAt(i), &instance), 0);
    VorelHostClose(instance);
    for (const FormatRow& row : kFormats) {
      EXPECT_FALSE(Known(Code(row.format))) << row.format;
      EXPECT_FALSE(p::CoreVideoDescription(Code(row.format)).registered) << row.format;
    }
  }
}

// ---------------------------------------------------------------------------
// Host-process checks.

TEST_F(OpenTest, HostProcessChecks) {
  struct Case {
    const char* creator;
    const char* name;
    bool queryFails;
    int32_t fxtc, appleOnly;
  } cases[] = {
      {"FXTC", "Finisher", false, 1, 0},
      {"FXTC", "Finisher", true, 0, 0},
      {"Hway", "anything", false, 0, 1},
      {"TVOD", "", false, 0, 1},
      {"TVOD", "Viewer", true, 0, 0},
      {"????", "QTPlayerHelper", false, 0, 1},
      {"????", "QTPlayerHelper2", false, 0, 0},
      {"????", "QTPlayerHelpe", false, 0, 0},
      {"????", "qtplayerhelper", false, 0, 0},
      {"????", "", false, 0, 0},
      {"????", "QTPlayerHelper", true, 0, 0},
      {"APPL", "QTPlayerHelper", false, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.creator) + " " + k.name + (k.queryFails ? " (query fails)" : ""));
    VorelHostSetProcess(Code(k.creator), k.name);
    if (k.queryFails) VorelHostFailNth(VOREL_OP_PROCESS_QUERY, 1);
    EXPECT_EQ(su5(), k.fxtc);
    // An injected failure is used up by one query, so it is set again for the second check.
    if (k.queryFails) VorelHostFailNth(VOREL_OP_PROCESS_QUERY, 1);
    EXPECT_EQ(ApplePixelFormatsOnly(), k.appleOnly);
    EXPECT_EQ(suz(), 0);
  }
  for (int32_t speed : {0, 1, 2400, 0x7FFFFFFF}) {
    VorelHostSetProcessorSpeed(speed);
    EXPECT_EQ(su9(), speed);
  }
}

// A decompressor records what the host checks answered at Open.
TEST_F(OpenTest, DecompressorRecordsThePixelFormatCheck) {
  VorelHostSetProcess(Code("????"), "QTPlayerHelper");
  VorelInstance instance = nullptr;
  ASSERT_EQ(VorelHostOpen(VorelComponentAt(6), &instance), 0);
  EXPECT_EQ(RecordOf<VorelDecompressorGlobals>(instance)->applePixelFormatsOnly, 1);
  EXPECT_EQ(RecordOf<VorelDecompressorGlobals>(instance)->hostIsFXTC, 0);
  VorelHostClose(instance);
  // The process is still the one that gave 1 for component 6, so the 0 below comes from the
  // skipped check and not from a different host.
  ASSERT_EQ(VorelHostOpen(VorelComponentAt(7), &instance), 0);  // "Tul4": no checks
  EXPECT_EQ(RecordOf<VorelDecompressorGlobals>(instance)->applePixelFormatsOnly, 0);
  VorelHostClose(instance);
  EXPECT_TRUE(NothingAlive());
}

// ---------------------------------------------------------------------------
// Family binding.

TEST(FamilyBinding, EveryCodecTypeFromTheRegistry) {
  // "Tul0" is left out because it gives the generic binding, and the test expects Generic to be
  // false for each entry.
  const char* const codecTypes[] = {"Tul1", "Tul2", "Tul3", "Tul4", "Tul5", "Tul6", "Tul7"};
  ExpectRowForEveryFamily("codecTypes", codecTypes,
                          [](const char* t, const FamilyDescription& d) { return Code(t) == d.codecType; });
  for (const char* t : codecTypes) {
    SCOPED_TRACE(t);
    const components::FamilyBinding b = components::BindingOf(Code(t));
    EXPECT_EQ(b.family, FamilyOfCodecType(Code(t)));
    EXPECT_FALSE(b.Generic());
    EXPECT_EQ(b.Built(), b.family != nullptr);
    for (const CodingInfo& c : kCodings) {
      if (c.codecType != Code(t)) continue;
      SCOPED_TRACE(c.name);
      // A codec type without a built family still gets a usable binding: the sizes are 0 and the
      // three coding calls answer 7, which ComponentResult turns into the component's codec error.
      // Callers need no null check of their own.
      if (b.family == nullptr) {
        EXPECT_EQ(b.CodingBufferSize(c.code, 64, 4), 0u);
        EXPECT_EQ(b.RowBufferSize(c.code, 64), 0u);
        int32_t word = 0;
        uint32_t bit = 0;
        uint8_t buffer[64] = {};
        EXPECT_EQ(b.Decode(Code("2vuy"), 2, 2, 4, buffer, 0, &word, &bit, buffer, 0, nullptr), 7);
        EXPECT_EQ(b.Encode(Code("2vuy"), 0, 2, 2, 4, buffer, 0, &word, &bit, buffer), 7);
        EXPECT_EQ(b.Redecode(Code("2vuy"), 0, 2, 2, 4, buffer, 0, &word, &bit, buffer, 0, nullptr), 7);
        EXPECT_EQ(components::ComponentResult(7), VOREL_COMPONENT_CODEC_ERROR);
        continue;
      }
      // The family's own size query covers each of its codings.
      const int32_t index = (c.interlaced ? 0 : 2) + (c.alpha ? 0 : 1);
      const uint32_t bound = b.CodingBufferSize(c.code, 64, 4);
      EXPECT_GT(bound, 0u);
      // The size for a single coding may be smaller than the family's own answer but not larger,
      // so a buffer of the family's size holds it.
      EXPECT_LE(bound, b.family->codingBufferSize(index, 64, 4));
      EXPECT_LE(b.RowBufferSize(c.code, 64), b.family->imageBufferSize(VOREL_CODING_KEEP_ALPHA, 64));
      // A coding of another family has no size in this binding.
      for (const CodingInfo& other : kCodings)
        if (other.codecType != c.codecType) {
          EXPECT_EQ(b.CodingBufferSize(other.code, 64, 4), 0u);
        }
    }
  }
  EXPECT_EQ(components::ComponentResult(0), 0);
}

// The binding's entry points are the family's: a round trip through the
// "Tul3" binding and through the generic one.
TEST(FamilyBinding, RoundTripThroughTheBinding) {
  constexpr int32_t kWidth = 16, kHeight = 2, kRowBytes = 2 * kWidth;
  std::vector<uint8_t> source(kRowBytes * kHeight);
  // Gives values from 16 to 215, which fit in a byte: i = 28 gives 16 + 196 = 212, and i = 29
  // wraps to 16 + 3 = 19.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(16 + (i * 7) % 200);
  for (const char* t : {"Tul3", "Tul0"}) {
    SCOPED_TRACE(t);
    const components::FamilyBinding b = components::BindingOf(Code(t));
    ASSERT_TRUE(b.Built());
    const uint32_t size = b.CodingBufferSize(Coding("BYRy"), kWidth, kHeight);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> coded(size + 20 + 16);
    // Word and bit are the position in the coded data, passed by address so that the call can move
    // them on. The decoder gets its own pair, starting again from 0.
    int32_t word = 0;
    uint32_t bit = 0;
    ASSERT_EQ(b.Encode(Code("2vuy"), VOREL_CODING_INTERLACED, kWidth, kHeight, kRowBytes, source.data(), 0, &word,
                       &bit, coded.data()),
              0);
    std::vector<uint8_t> decoded(source.size());
    int32_t readWord = 0;
    uint32_t readBit = 0;
    ASSERT_EQ(b.Decode(Code("2vuy"), kWidth, kHeight, kRowBytes, decoded.data(), 0, &readWord, &readBit,
                       coded.data(), 0, nullptr),
              0);
    EXPECT_EQ(decoded, source);
    // The decoder must stop at the word where the encoder stopped; equal pixels alone would not
    // show that it read too much or too little.
    EXPECT_EQ(readWord, word);
    EXPECT_NE(b.Routine(Direction::kDecode, Code("2vuy"), Coding("BYRy"), false), nullptr);
  }
  // The routines of another family are not this binding's.
  EXPECT_EQ(components::BindingOf(Code("Tul1")).Routine(Direction::kDecode, Code("2vuy"), Coding("BYRy"), false),
            nullptr);
}

}  // namespace
}  // namespace vorel::test
