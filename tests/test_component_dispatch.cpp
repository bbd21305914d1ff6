// Every selector from -10 to 0x310 on every entry point: what the entry
// point answers (its handler, 0, 0x80008002 or the base decompressor's
// answer), what CanDo answers, and the procedure-information word of every
// table entry. The expected tables are written here from the components'
// request lists, never read from the selector tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "components/dispatch.h"
#include "support/host.h"

namespace vorel::test {
namespace {

using components::EntryKind;

// What an entry holds: a handler built here, a handler that answers -8962
// until its change lands, a handler that answers -8962 for good, the 0
// marker or the unimplemented marker.
enum class Expect { kAbsent, kBuilt, kPending, kNotImplemented, kNoError, kUnimplemented };
// One expected table entry. A selector missing from a Table is treated as {kAbsent, 0}, so kAbsent
// is never stored in the tables themselves.
struct Row {
  Expect expect;
  // Stays 0 for the two markers, which take no parameters through a handler; for handlers it is
  // the word that Arity decodes.
  uint32_t procInfo;
};
using Table = std::map<int, Row>;

// Gaps matter here: a selector left out, such as 0x001 or 0x207, must be passed to the base, while
// a listed kUnimplemented one, such as -7, must be refused without reaching it.
Table DecompressorTable() {
  Table t{{-8, {Expect::kBuilt, 0xFF0}},  {-7, {Expect::kUnimplemented, 0}}, {-6, {Expect::kBuilt, 0x3F0}},
          {-5, {Expect::kUnimplemented, 0}}, {-4, {Expect::kBuilt, 0xF0}},       {-3, {Expect::kBuilt, 0x2F0}},
          {-2, {Expect::kBuilt, 0x3F0}},     {-1, {Expect::kBuilt, 0x3F0}},      {0x000, {Expect::kBuilt, 0x3F0}},
          {0x008, {Expect::kBuilt, 0x3FFF0}},   {0x028, {Expect::kBuilt, 0x3FF0}},
          {0x029, {Expect::kBuilt, 0x3F0}},     {0x200, {Expect::kBuilt, 0x3F0}},
          {0x201, {Expect::kBuilt, 0x3F0}},     {0x202, {Expect::kBuilt, 0x3FF0}},
          {0x203, {Expect::kBuilt, 0x3F0}},     {0x204, {Expect::kBuilt, 0x3BF0}},
          {0x205, {Expect::kNoError, 0}},       {0x206, {Expect::kNoError, 0}}};
  return t;
}

// For compressors a listed kUnimplemented selector and an absent one answer the same from outside:
// the bad-selector code, and 0 from CanDo. Only the Lookup checks in the SelectorTables tests tell
// them apart, since a marker has an entry and an absent selector gives null.
Table CompressorTable() {
  Table t{{-6, {Expect::kBuilt, 0x3F0}}, {-5, {Expect::kUnimplemented, 0}}, {-4, {Expect::kBuilt, 0xF0}},
          {-3, {Expect::kBuilt, 0x2F0}}, {-2, {Expect::kBuilt, 0x3F0}},       {-1, {Expect::kBuilt, 0x3F0}},
          {0x000, {Expect::kBuilt, 0x3F0}}};
  const std::pair<int, uint32_t> built[] = {{0x01, 0xFEFF0}, {0x02, 0x3EFF0}, {0x03, 0x3F0}, {0x04, 0x3F0},
                                            {0x07, 0x3F0},   {0x0B, 0x3FF0},  {0x0C, 0x3F0}, {0x0D, 0x3F0},
                                            {0x1A, 0x3F0}};
  // The groups filled in below share no selector. Assignment through t[s] overwrites silently, so
  // a selector added to two groups would keep the one assigned last.
  for (auto [s, p] : built) t[s] = {Expect::kBuilt, p};
  // Trim image and the fifteen requests the compressors answer with -8962.
  const std::pair<int, uint32_t> notImplemented[] = {
      {0x0A, 0x3FFFFF0}, {0x11, 0x3FFF0}, {0x12, 0x3F0}, {0x14, 0xFFF0},  {0x15, 0xFFFFFF0}, {0x16, 0xFEFF0},
      {0x17, 0x3F0},     {0x18, 0xFFF0},  {0x1B, 0x3F0}, {0x1C, 0x3F0},   {0x1D, 0xEFFF0},   {0x1E, 0xFF0},
      {0x1F, 0x3F0},     {0x20, 0x3FF0},  {0x21, 0x3FF0}, {0x22, 0x3F0}};
  for (auto [s, p] : notImplemented) t[s] = {Expect::kNotImplemented, p};
  // With these, 0x00 to 0x22 is filled without a gap: 35 entries, the first count that RangeCounts
  // expects of a compressor.
  for (int s : {0x05, 0x06, 0x08, 0x09, 0x0E, 0x0F, 0x10, 0x13, 0x19}) t[s] = {Expect::kUnimplemented, 0};
  for (int s = 0x200; s <= 0x206; ++s) t[s] = {Expect::kUnimplemented, 0};
  return t;
}

// Selectors 1 to 4 are numbered per kind: 0x001 takes four parameters here but six in a
// compressor, so a row can't be copied between the tables.
Table TranscoderTable() {
  return Table{{-6, {Expect::kBuilt, 0x3F0}},     {-5, {Expect::kUnimplemented, 0}}, {-4, {Expect::kBuilt, 0xF0}},
               {-3, {Expect::kBuilt, 0x2F0}},     {-2, {Expect::kBuilt, 0x3F0}},       {-1, {Expect::kBuilt, 0x3F0}},
               {0x000, {Expect::kUnimplemented, 0}}, {0x001, {Expect::kBuilt, 0xFFF0}},
               {0x002, {Expect::kBuilt, 0xFFF0}},    {0x003, {Expect::kBuilt, 0x3F0}},
               {0x004, {Expect::kBuilt, 0xF0}}};
}

// Parameters after the storage, read off a procedure-information word.
int Arity(uint32_t procInfo) {
  // Counts the two-bit fields above the low six bits; the first belongs to the storage and is
  // taken off at the end. 0x3BF0 >> 6 is 0xEF, eight bits or four fields, so the arity is 3. 0xF0
  // >> 6 is 3, one field, so the arity is 0. A marker's word 0 would give -1, so call this for
  // handler rows only.
  int fields = 0;
  for (uint32_t w = procInfo >> 6; w != 0; w >>= 2) ++fields;
  return fields - 1;
}

// Differs from 0, the version and the error codes the tests compare with, so a decompressor
// returning it must have passed the request on.
constexpr int32_t kBaseAnswer = 0x0BA5E;

struct Component {
  // The position that VorelComponentAt, KindAt and SelectorTableOf all take, kept so that the
  // tests can reach the component's own table.
  size_t index;
  std::string name;
  bool decompressor;
  Table table;
};

std::vector<Component> Components() {
  std::vector<Component> all;
  for (size_t i = 0; i < VOREL_COMPONENT_COUNT; ++i) {
    const std::string name = VorelComponentAt(i)->name;
    const ComponentKind kind = KindAt(i);
    const Table t = kind == ComponentKind::kDecompressor ? DecompressorTable()
                    : kind == ComponentKind::kCompressor ? CompressorTable()
                                                         : TranscoderTable();
    all.push_back({i, name, kind == ComponentKind::kDecompressor, t});
  }
  return all;
}

class SelectorTest : public HostTest {};

TEST_F(SelectorTest, EverySelectorOfEveryEntryPoint) {
  for (const Component& c : Components()) {
    SCOPED_TRACE(c.name);
    // Reset comes before the base answers are set, so each component starts from the same host
    // state.
    VorelHostReset();
    VorelHostSetBaseAnswer(kBaseAnswer);
    // The base answers can-do 1 for odd selectors, 0 for even ones.
    for (int s = -10; s <= 0x310; ++s) VorelHostSetBaseCanDo(static_cast<int16_t>(s), s & 1);
    const VorelComponent* component = VorelComponentAt(c.index);
    // One instance serves the whole selector loop. Built handlers that take parameters are called
    // below with too few, so a lifecycle request met on the way is refused and the instance stays
    // open until the close after the loop.
    VorelInstance instance = nullptr;
    ASSERT_EQ(VorelHostOpen(component, &instance), 0);
    for (int s = -10; s <= 0x310; ++s) {
      SCOPED_TRACE(s);
      const auto selector = static_cast<int16_t>(s);
      auto it = c.table.find(s);
      const Row row = it == c.table.end() ? Row{Expect::kAbsent, 0} : it->second;
      // The number of base requests so far, which is also the index the next one will get.
      const size_t logged = VorelHostBaseLog(0, nullptr);
      const int32_t bare = Call(instance, selector);
      switch (row.expect) {
        case Expect::kAbsent:
          if (c.decompressor) {
            EXPECT_EQ(bare, kBaseAnswer);
            VorelBaseRequest last{};
            // A total of logged + 1 means the call made exactly one base request, and index logged
            // is that request.
            ASSERT_EQ(VorelHostBaseLog(logged, &last), logged + 1);
            EXPECT_EQ(last.selector, selector);
          } else {
            EXPECT_EQ(bare, VOREL_HOST_BAD_SELECTOR);
          }
          break;
        case Expect::kUnimplemented:
          EXPECT_EQ(bare, VOREL_HOST_BAD_SELECTOR);
          break;
        case Expect::kNoError:
          EXPECT_EQ(bare, 0);
          break;
        case Expect::kBuilt:
        case Expect::kPending:
        case Expect::kNotImplemented: {
          // The arity comes from the expected word, so the handler's own parameter check is tested
          // against this file and not against its table.
          const int arity = Arity(row.procInfo);
          if (arity == 0) {
            // Version, a transcoder's EndSequence (nothing to end), or -8962.
            const int32_t answer = s == -4                        ? VOREL_COMPONENT_VERSION
                                   : row.expect == Expect::kBuilt ? 0
                                                                  : VOREL_COMPONENT_NOT_IMPLEMENTED;
            EXPECT_EQ(bare, answer);
          } else {
            // Fewer parameters than the handler takes.
            EXPECT_EQ(bare, VOREL_HOST_BAD_ARGUMENT);
            // One slot short is the closest wrong count: with arity 3 the call passes 2. A built
            // handler isn't called with all slots here, because zeros would be real arguments to
            // it.
            const std::vector<uintptr_t> slots(static_cast<size_t>(arity), 0);
            EXPECT_EQ(VorelHostCall(instance, selector, slots.size() - 1, slots.data()), VOREL_HOST_BAD_ARGUMENT);
            // A refusing handler checks the parameter count first: one slot short gives the
            // bad-argument code, and only the full count gives -8962.
            if (row.expect == Expect::kPending || row.expect == Expect::kNotImplemented) {
              EXPECT_EQ(VorelHostCall(instance, selector, slots.size(), slots.data()),
                        VOREL_COMPONENT_NOT_IMPLEMENTED);
            }
          }
          break;
        }
      }
      // Checked before the CanDo calls below, which may consult the base themselves. Unimplemented
      // markers are included: a decompressor refuses them on its own.
      if (row.expect != Expect::kAbsent) {
        EXPECT_EQ(VorelHostBaseLog(0, nullptr), logged);
      }
      // CanDo: 1 for a handler or the 0 marker; otherwise 0, or in a
      // decompressor the base's answer.
      const bool implemented = row.expect == Expect::kBuilt || row.expect == Expect::kPending ||
                               row.expect == Expect::kNotImplemented || row.expect == Expect::kNoError;
      // A decompressor asks the base even about its own unimplemented markers. For -7, calling the
      // selector is refused, yet CanDo answers -7 & 1 = 1; for 0x300 it answers 0.
      const int32_t expected = implemented ? 1 : c.decompressor ? (s & 1) : 0;
      // The cast through intptr_t sign-extends, so a negative selector fills the whole slot as a
      // negative value.
      EXPECT_EQ(Call(instance, -3, {static_cast<uintptr_t>(static_cast<intptr_t>(s))}), expected);
      // Without storage (no base open) a decompressor answers 0.
      EXPECT_EQ(Direct(component->entry, nullptr, -3, 1, {static_cast<uintptr_t>(static_cast<intptr_t>(s))}),
                implemented ? 1 : 0);
    }
    EXPECT_EQ(VorelHostClose(instance), 0);
    EXPECT_TRUE(NothingAlive());
  }
}

// A decompressor's CanDo of a selector it passes on is the base's answer
// read as 1 or 0: any answer but 1 reads as 0.
TEST_F(SelectorTest, TheBaseCanDoReadsAsOneOrZero) {
  // Component 0 has to be a decompressor, since the other kinds don't consult the base. 0x300 is
  // in no decompressor row, so CanDo has to pass it on.
  VorelInstance instance = nullptr;
  ASSERT_EQ(VorelHostOpen(VorelComponentAt(0), &instance), 0);
  // 2, -1 and 0x100 are nonzero, so a plain truth test would read them as 1 and fail here.
  for (const int32_t answer : {1, 0, 2, -1, 0x100, VOREL_HOST_BAD_SELECTOR}) {
    SCOPED_TRACE(answer);
    VorelHostSetBaseCanDo(0x300, answer);
    EXPECT_EQ(Call(instance, VOREL_REQUEST_CAN_DO, {0x300}), answer == 1 ? 1 : 0);
  }
  EXPECT_EQ(VorelHostClose(instance), 0);
  EXPECT_TRUE(NothingAlive());
}

// The requests <vorel/host_control.h> names: each is a handler of the kinds
// that answer it (a selector of the tables above) taking the slots the
// header lists, and the refused ones are the tables' unimplemented entries.
TEST(SelectorTables, NamedRequests) {
  // Each flag is 1 shifted by the ComponentKind value, so the order decompressor, compressor,
  // transcoder must match that enum; RangeCounts indexes its rows by the same order.
  enum : unsigned { kD = 1, kC = 2, kT = 4, kAll = 7 };
  struct Named {
    const char* name;
    int selector;
    unsigned kinds;
    int slots;  // -1: refused
  };
  const Named named[] = {
      {"OPEN", VOREL_REQUEST_OPEN, kAll, 1},
      {"CLOSE", VOREL_REQUEST_CLOSE, kAll, 1},
      {"CAN_DO", VOREL_REQUEST_CAN_DO, kAll, 1},
      {"VERSION", VOREL_REQUEST_VERSION, kAll, 0},
      {"REGISTER", VOREL_REQUEST_REGISTER, kAll, -1},
      {"TARGET", VOREL_REQUEST_TARGET, kAll, 1},
      {"GET_CODEC_INFO", VOREL_REQUEST_GET_CODEC_INFO, kD | kC, 1},
      {"UNREGISTER", VOREL_DECOMPRESSOR_UNREGISTER, kD, -1},
      {"GET_MP_WORK_FUNCTION", VOREL_DECOMPRESSOR_GET_MP_WORK_FUNCTION, kD, 2},
      {"GET_COMPRESSED_IMAGE_SIZE", VOREL_DECOMPRESSOR_GET_COMPRESSED_IMAGE_SIZE, kD, 5},
      {"REQUEST_GAMMA_LEVEL", VOREL_DECOMPRESSOR_REQUEST_GAMMA_LEVEL, kD, 3},
      {"GET_SOURCE_DATA_GAMMA_LEVEL", VOREL_DECOMPRESSOR_GET_SOURCE_DATA_GAMMA_LEVEL, kD, 1},
      {"PREFLIGHT", VOREL_DECOMPRESSOR_PREFLIGHT, kD, 1},
      {"INITIALIZE", VOREL_DECOMPRESSOR_INITIALIZE, kD, 1},
      {"BEGIN_BAND", VOREL_DECOMPRESSOR_BEGIN_BAND, kD, 3},
      {"DRAW_BAND", VOREL_DECOMPRESSOR_DRAW_BAND, kD, 1},
      {"END_BAND", VOREL_DECOMPRESSOR_END_BAND, kD, 3},
      {"GET_COMPRESSION_TIME", VOREL_COMPRESSOR_GET_COMPRESSION_TIME, kC, 6},
      {"GET_MAX_COMPRESSION_SIZE", VOREL_COMPRESSOR_GET_MAX_COMPRESSION_SIZE, kC, 5},
      {"PRE_COMPRESS", VOREL_COMPRESSOR_PRE_COMPRESS, kC, 1},
      {"BAND_COMPRESS", VOREL_COMPRESSOR_BAND_COMPRESS, kC, 1},
      {"BUSY", VOREL_COMPRESSOR_BUSY, kC, 1},
      {"REQUEST_SETTINGS", VOREL_COMPRESSOR_REQUEST_SETTINGS, kC, 3},
      {"GET_SETTINGS", VOREL_COMPRESSOR_GET_SETTINGS, kC, 1},
      {"SET_SETTINGS", VOREL_COMPRESSOR_SET_SETTINGS, kC, 1},
      {"GET_SETTINGS_AS_TEXT", VOREL_COMPRESSOR_GET_SETTINGS_AS_TEXT, kC, 1},
      {"BEGIN_SEQUENCE", VOREL_TRANSCODER_BEGIN_SEQUENCE, kT, 4},
      {"CONVERT", VOREL_TRANSCODER_CONVERT, kT, 4},
      {"DISPOSE_DATA", VOREL_TRANSCODER_DISPOSE_DATA, kT, 1},
      {"END_SEQUENCE", VOREL_TRANSCODER_END_SEQUENCE, kT, 0},
  };
  for (const Component& c : Components()) {
    const unsigned kind = 1u << static_cast<int>(KindAt(c.index));  // kD, kC or kT
    for (const Named& n : named) {
      // Needed because kinds reuse selector numbers: looking up a transcoder's request in a
      // compressor's table would find a different handler.
      if ((n.kinds & kind) == 0) continue;
      SCOPED_TRACE(c.name + " " + n.name);
      auto it = c.table.find(n.selector);
      // Must stop the test here, as the iterator is dereferenced below.
      ASSERT_NE(it, c.table.end());
      const components::SelectorEntry* entry =
          components::Lookup(components::SelectorTableOf(c.index), static_cast<int16_t>(n.selector));
      ASSERT_NE(entry, nullptr);
      if (n.slots < 0) {
        EXPECT_EQ(it->second.expect, Expect::kUnimplemented);
        EXPECT_EQ(entry->kind, EntryKind::kUnimplemented);
      } else {
        EXPECT_EQ(it->second.expect, Expect::kBuilt);
        EXPECT_EQ(entry->kind, EntryKind::kHandler);
        // Ties the header's slot count to the table; the next test ties the same arity to the
        // procedure-information word.
        EXPECT_EQ(entry->arity, n.slots);
      }
    }
  }
}

TEST(SelectorTables, ProcedureInformationWordsAndMarkers) {
  for (const Component& c : Components()) {
    SCOPED_TRACE(c.name);
    const components::SelectorTable& table = components::SelectorTableOf(c.index);
    // The negative entries run from -1 down without a gap, to -8 in a decompressor and to -6 in
    // the others.
    EXPECT_EQ(table.negativeCount, c.decompressor ? 8 : 6);
    EXPECT_EQ(table.rangeCount, KindAt(c.index) == ComponentKind::kTranscoder ? 1 : 3);
    for (int s = -10; s <= 0x310; ++s) {
      SCOPED_TRACE(s);
      auto it = c.table.find(s);
      const Row row = it == c.table.end() ? Row{Expect::kAbsent, 0} : it->second;
      const components::SelectorEntry* entry = components::Lookup(table, static_cast<int16_t>(s));
      if (row.expect == Expect::kAbsent) {
        EXPECT_EQ(entry, nullptr);
        continue;
      }
      ASSERT_NE(entry, nullptr);
      // Covers the markers too, whose word must be 0.
      EXPECT_EQ(entry->procInfo, row.procInfo);
      switch (row.expect) {
        case Expect::kUnimplemented:
          EXPECT_EQ(entry->kind, EntryKind::kUnimplemented);
          break;
        case Expect::kNoError:
          EXPECT_EQ(entry->kind, EntryKind::kNoError);
          break;
        // A handler that only answers -8962 is still a kHandler entry, which is why CanDo answers
        // 1 for it.
        default:
          EXPECT_EQ(entry->kind, EntryKind::kHandler);
          EXPECT_EQ(entry->arity, Arity(row.procInfo));
          // Arity shifts the low six bits away, so they are checked separately: 0x3F0 & 0x3F is
          // 0x30.
          EXPECT_EQ(entry->procInfo & 0x3F, 0x30u);
      }
    }
  }
}

// The shapes: range counts as the request lists give them.
TEST(SelectorTables, RangeCounts) {
  for (const Component& c : Components()) {
    SCOPED_TRACE(c.name);
    const components::SelectorTable& t = components::SelectorTableOf(c.index);
    // Counts are slots, not requests: a decompressor's add up to 77 while its expected table has
    // 11 selectors from 0 up. A transcoder has one range, so the zeros after its 5 are not read.
    const int16_t expected[3][3] = {{61, 0, 16}, {35, 0, 7}, {5, 0, 0}};
    const int kind = static_cast<int>(KindAt(c.index));
    for (int r = 0; r < t.rangeCount; ++r) {
      EXPECT_EQ(t.ranges[r].count, expected[kind][r]);
      // An empty range must have a null entry pointer, and a range with slots must not.
      EXPECT_EQ(t.ranges[r].entries == nullptr, t.ranges[r].count == 0);
    }
  }
}

class TargetTest : public HostTest {};

// Version and Target of every component; Target refuses a null storage and
// stores nothing.
TEST_F(TargetTest, VersionAndTarget) {
  for (size_t i = 0; i < VOREL_COMPONENT_COUNT; ++i) {
    const VorelComponent* c = VorelComponentAt(i);
    SCOPED_TRACE(c->name);
    VorelInstance instance = nullptr;
    ASSERT_EQ(VorelHostOpen(c, &instance), 0);
    EXPECT_EQ(Call(instance, -4), VOREL_COMPONENT_VERSION);
    // Version needs no storage, so it answers the same without an instance; Target on the next
    // line has nowhere to write and is refused.
    EXPECT_EQ(Direct(c->entry, nullptr, -4, 0), VOREL_COMPONENT_VERSION);
    EXPECT_EQ(Direct(c->entry, nullptr, -6, 1, {0x1234}), VOREL_HOST_BAD_ARGUMENT);
    EXPECT_EQ(Call(instance, -6, {0x5678}), 0);
    EXPECT_EQ(VorelHostClose(instance), 0);
  }
  EXPECT_TRUE(NothingAlive());
}

// What Target stores, read from each kind's record.
TEST(TargetRecords, TargetLandsInTheRecord) {
  // The records are zeroed, so a target found in one afterwards was put there by the call.
  VorelDecompressorGlobals d{};
  VorelCompressorGlobals e{};
  VorelTranscoderGlobals t{};
  // An arbitrary number, not the address of an object: it is stored and compared as an integer,
  // never dereferenced here.
  const uintptr_t target = 0x5678;
  // The record is passed straight in as the storage, without opening an instance, so its fields
  // can be read back.
  EXPECT_EQ(Direct(&Qd5, &d, -6, 1, {target}), 0);
  EXPECT_EQ(Direct(&Qe5, &e, -6, 1, {target}), 0);
  EXPECT_EQ(Direct(&Qt5, &t, -6, 1, {target}), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(d.target), target);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(e.target), target);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(t.target), target);
}

TEST(Dispatch, NullParameterBlockIsRefused) {
  // Without a parameter block there is no selector to read, so the refusal has to come before any
  // table lookup, and for decompressors before the base is asked.
  for (size_t i = 0; i < VOREL_COMPONENT_COUNT; ++i)
    EXPECT_EQ(VorelComponentAt(i)->entry(nullptr, nullptr), VOREL_HOST_BAD_ARGUMENT);
}

}  // namespace
}  // namespace vorel::test
