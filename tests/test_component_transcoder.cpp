// The image transcoders' sequences and frames.
//
// How a host drives a transcoder (components 16 to 20, VorelComponentAt:
// "Tul5", "Tul2", "Tul6", "Tul3", "Tul4"), with VorelHostCall and one
// pointer-sized slot per parameter:
//   1 BeginSequence(source description, VorelHandle* coded, data (unused),
//     data size): the source description is a VorelImageDescription handle
//     whose cType is the source pixel format (normalised by sf0), width and
//     height the frame's; the data size must be the transcoder's required
//     source size (the source row stride times the height). It answers 0 and
//     a new coded description (the caller's, disposed by it) or an error and
//     null. The published "Tuli" (verification), "Scan", "Gama" and, for
//     "Tul2", "Alfa" are read here.
//   2 Convert(source frame, source size, void** frame, int32_t* frameSize):
//     the source rows at the transcoder's stride (SourceRowBytes below); the
//     coded frame is allocated by the transcoder and handed back through
//     *frame even when Convert fails after allocating it; *frameSize and the
//     coded description's dataSize give its size.
//   3 DisposeData(frame): frees a frame Convert handed out.
//   4 EndSequence(): frees the verification blocks; Close frees them too.
// Nothing the transcoder allocated is left once every frame is disposed of
// and the instance closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "components/family_binding.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "platform/platform.h"
#include "platform/state.h"
#include "support/host.h"
#include "support/table_rows.h"

namespace vorel::test {
namespace {

namespace p = vorel::platform;
using components::BindingOf;

using Compare = CodecStatus (*)(uint32_t, uint32_t, int32_t, const void*, int32_t, const void*);

// The transcoders, in the order of their entry points.
struct TranscoderCase {
  const char* codecType;
  int16_t nameList;
  uint8_t bits;   // the most "sgbt" keeps
  bool vector;    // verification may take the vector twins
};
const TranscoderCase kTranscoders[] = {{"Tul5", 21358, 10, false},
                                       {"Tul2", 21348, 8, true},
                                       {"Tul6", 21360, 10, true},
                                       {"Tul3", 21352, 8, true},
                                       {"Tul4", 21356, 8, false}};
static_assert(std::size(kTranscoders) == kTranscoderCount, "kTranscoders has no row for some transcoder");
constexpr size_t kTul5 = 0, kTul2 = 1, kTul6 = 2, kTul3 = 3, kTul4 = 4;

CodingFormat CodingOf(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return CodingBytes(a, b, c, d); }
CodingFormat CodingOf(const char (&s)[5]) { return CodingBytes(s[0], s[1], s[2], s[3]); }

// The coding of a sequence: "Tul2" by sample convention, alpha and scan;
// the others by scan.
CodingFormat ExpectedCoding(size_t t, bool r408, bool alpha, bool interlaced) {
  switch (t) {
    case kTul5:
      return interlaced ? CodingOf(0x79, 0x42, 0x52, 0x0A) : CodingOf(0x59, 0x42, 0x52, 0x0A);
    case kTul6:
      return interlaced ? CodingOf(0xA2, 0x59, 0x52, 0x79) : CodingOf(0xA2, 0x59, 0x52, 0x59);
    case kTul3:
      return interlaced ? CodingOf("BYRy") : CodingOf("BYRY");
    case kTul4:
      return interlaced ? CodingOf("Ybyr") : CodingOf("YbYr");
    default: {
      static const char* const kTul2Codings[8] = {" YBR", " yBR", " YbR", " ybR", "AYBR", "AyBR", "AYbR", "AybR"};
      const char* c = kTul2Codings[(interlaced ? 1 : 0) + (r408 ? 2 : 0) + (alpha ? 4 : 0)];
      return CodingBytes(c[0], c[1], c[2], c[3]);
    }
  }
}

// The source layouts each transcoder codes, with the comparison of a
// decoded frame with an image of samples the coding keeps (without and
// with alpha), whether the verification decode has a vector twin, and
// whether the coding keeps every sample of the layout whole ("v216" and
// "Y216" samples are deeper than the 10-bit coding's).
struct SourceCase {
  size_t transcoder;
  const char* format;
  Compare compare, alphaCompare;
  bool twin;
  bool whole;
};
const SourceCase kSources[] = {
    {kTul5, "v410", i0N, i0N, false, true}, {kTul2, "v408", i0y, i0l, true, true},
    {kTul2, "r408", i0X, i0m, true, true},  {kTul6, "v210", i0H, i0H, true, true},
    {kTul6, "v216", i00, i00, true, false}, {kTul6, "Y216", i0G, i0G, false, false},
    {kTul3, "2vuy", i07, i07, true, true},  {kTul3, "yuvs", i0j, i0j, true, true},
    {kTul4, "yuvu", i0v, i0v, false, true}};

// The row of kSources of a transcoder (its first) or of a transcoder and a
// layout. Without one the test fails, naming the table, and goes on with the
// table's first row.
const SourceCase& SourceOf(size_t t, const char* format = nullptr) {
  const auto isRowOf = [&](const SourceCase& c, size_t k) {
    return c.transcoder == k && (format == nullptr || std::string(c.format) == format);
  };
  const auto name = [&](size_t k) {
    return std::string(kTranscoders[k].codecType) + (format != nullptr ? std::string(" ") + format : "");
  };
  ExpectRowFor("kSources", "transcoder", std::array{t}, name, kSources, isRowOf);
  const auto row =
      std::find_if(std::begin(kSources), std::end(kSources), [&](const SourceCase& c) { return isRowOf(c, t); });
  return row != std::end(kSources) ? *row : kSources[0];
}

// The source row stride a transcoder reads and the verification image's,
// by layout (w4: the width rounded up to a multiple of 4).
int64_t SourceRowBytes(uint32_t format, int64_t w) {
  format = sf0(0, format, nullptr, 0);
  if (format == Fcc("v210")) return (4 * ((4 * ((w + 1) / 2) + 2) / 3) + 127) / 128 * 128;
  if (format == Fcc("v216") || format == Fcc("Y216")) return 8 * ((w + 1) / 2);
  if (format == Fcc("2vuy") || format == Fcc("yuvs") || format == Fcc("yuvu")) return 4 * ((w + 1) / 2);
  return 4 * w;
}
int64_t VerifyRowBytes(uint32_t format, int64_t w) {
  const int64_t w4 = (w + 3) / 4 * 4;
  if (format == Fcc("v210")) return 4 * ((2 * w4 + 2) / 3);
  if (format == Fcc("2vuy") || format == Fcc("yuvs") || format == Fcc("yuvu")) return 2 * w4;
  return 4 * w4;
}

uint32_t FormatOf(const char* s) { return VOREL_FOURCC(s[0], s[1], s[2], s[3]); }
uint32_t CodecTypeOf(size_t t) { return FormatOf(kTranscoders[t].codecType); }

// A source description of a format and size (depth 24 unless given).
VorelHandle SourceDescription(uint32_t format, int16_t width, int16_t height, int16_t depth = 24) {
  VorelHandle d = VorelHostNewImageDescription(format, width, height);
  std::memcpy(*d + offsetof(VorelImageDescription, depth), &depth, sizeof depth);
  return d;
}

VorelImageDescription Fixed(VorelHandle description) {
  VorelImageDescription d;
  std::memcpy(&d, *description, sizeof d);
  return d;
}

// Noise, stable across runs.
std::vector<uint8_t> Noise(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> v(bytes);
  uint32_t x = 0x2545F491u ^ seed;
  for (uint8_t& b : v) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x >> 11);
  }
  return v;
}

// An image of the layout whose samples the coding keeps: noise through the
// family's encode and decode entry points (the 10-bit codings keep 10 bits
// of each 16-bit field).
std::vector<uint8_t> KeptImage(uint32_t codecType, uint32_t format, uint32_t codingFlags, int32_t width,
                               int32_t height, int32_t rowBytes, uint32_t seed) {
  const std::vector<uint8_t> noise = Noise(static_cast<size_t>(rowBytes) * static_cast<size_t>(height), seed);
  const components::FamilyBinding binding = BindingOf(codecType);
  std::vector<uint8_t> coded(64 * noise.size() + 4096);
  int32_t wordPos = 0;
  uint32_t bitPos = 0;
  EXPECT_EQ(binding.Encode(format, codingFlags, width, height, rowBytes, noise.data(), 0, &wordPos, &bitPos,
                           coded.data()),
            0);
  std::vector<uint8_t> image(noise.size(), 0);
  const CodingFormat coding = FrameHeaderCoding(coded.data(), 0);
  std::vector<uint8_t> rows(binding.RowBufferSize(coding, width) + 16);
  wordPos = 0;
  bitPos = 0;
  EXPECT_EQ(binding.Decode(format, width, height, rowBytes, image.data(), 0, &wordPos, &bitPos, coded.data(), 0,
                           rows.data()),
            0);
  return image;
}

class TranscoderTest : public HostTest {
 protected:
  void TearDown() override {
    components::g_afterEncode = nullptr;
    Release();
    EXPECT_TRUE(NothingAlive());
    HostTest::TearDown();
  }
  // Closes the test's instances and disposes of its descriptions.
  void Release() {
    for (VorelInstance instance : open_) VorelHostClose(instance);
    for (VorelHandle h : handles_) p::DisposeHandle(h);
    open_.clear();
    handles_.clear();
  }
  // A fresh host for the next case.
  void Reset() {
    Release();
    VorelHostReset();
  }
  VorelInstance Open(size_t t) {
    VorelInstance instance = nullptr;
    EXPECT_EQ(VorelHostOpen(TranscoderAt(t), &instance), 0);
    open_.push_back(instance);
    return instance;
  }
  static VorelTranscoderGlobals& Record(VorelInstance instance) {
    return *static_cast<VorelTranscoderGlobals*>(instance->storage);
  }
  // A description the test disposes of at its end.
  VorelHandle Keep(VorelHandle h) {
    if (h != nullptr) handles_.push_back(h);
    return h;
  }
  VorelHandle Source(uint32_t format, int16_t width, int16_t height, int16_t depth = 24) {
    return Keep(SourceDescription(format, width, height, depth));
  }
  // BeginSequence; the coded description, when there is one, is kept for
  // disposal.
  int32_t Begin(VorelInstance instance, VorelHandle source, int64_t dataSize, VorelHandle* coded) {
    *coded = reinterpret_cast<VorelHandle>(uintptr_t{1});
    const int32_t result =
        Call(instance, VOREL_TRANSCODER_BEGIN_SEQUENCE,
             {Slot(source), Slot(coded), 0, static_cast<uintptr_t>(static_cast<intptr_t>(dataSize))});
    Keep(*coded);
    return result;
  }
  int32_t BeginSized(VorelInstance instance, VorelHandle source, VorelHandle* coded) {
    const VorelImageDescription d = Fixed(source);
    return Begin(instance, source, SourceRowBytes(d.cType, d.width) * d.height, coded);
  }
  static int32_t Convert(VorelInstance instance, const void* source, int64_t size, void** frame,
                         int32_t* frameSize) {
    return Call(instance, VOREL_TRANSCODER_CONVERT,
                {Slot(source), static_cast<uintptr_t>(static_cast<intptr_t>(size)), Slot(frame), Slot(frameSize)});
  }
  static int32_t Dispose(VorelInstance instance, void* frame) {
    return Call(instance, VOREL_TRANSCODER_DISPOSE_DATA, {Slot(frame)});
  }
  static int32_t End(VorelInstance instance) { return Call(instance, VOREL_TRANSCODER_END_SEQUENCE); }

 private:
  std::vector<VorelInstance> open_;
  std::vector<VorelHandle> handles_;
};

// ---- BeginSequence ---------------------------------------------------------

// The coding, the name and the depth chosen from the source, its "fiel",
// and the published "Scan" and "Alfa".
TEST_F(TranscoderTest, CodingAndNameByScanAlphaAndSource) {
  constexpr int kNone = -1;
  struct Row {
    size_t transcoder;
    const char* format;
    int16_t depth;
    int fields;  // first byte of "fiel", or none
    int scan;    // published "Scan", or none
    int alpha;   // published "Alfa", or none
    bool interlaced, r408, withAlpha;
    int16_t nameIndex, codedDepth;  // codedDepth 0: the source's kept
  };
  const Row rows[] = {
      // No "fiel", no "Scan": interlaced; depth 24 without "Alfa": no alpha.
      {kTul2, "v408", 24, kNone, kNone, kNone, true, false, false, 2, 24},
      {kTul2, "v408", 24, 1, kNone, kNone, false, false, false, 1, 24},
      {kTul2, "r408", 24, 1, kNone, kNone, false, true, false, 3, 24},
      {kTul2, "r408", 24, kNone, kNone, 2, true, true, true, 8, 32},
      {kTul2, "v408", 32, kNone, kNone, kNone, true, false, true, 6, 32},
      {kTul2, "v408", 32, 1, kNone, 1, false, false, false, 1, 24},
      {kTul2, "r408", 32, 2, 1, kNone, false, true, true, 7, 32},
      // "Scan" overrides "fiel"; a "fiel" count other than 1 is interlaced.
      {kTul3, "2vuy", 24, 2, 1, kNone, false, false, false, 1, 0},
      {kTul3, "2vuy", 24, 0, kNone, kNone, true, false, false, 2, 0},
      {kTul3, "yuvs", 24, 3, kNone, kNone, true, false, false, 2, 0},
      {kTul3, "2Vuy", 24, 1, kNone, kNone, false, false, false, 1, 0},
      // A "Scan" other than 2 is progressive; 0 is no value.
      {kTul4, "yuvu", 32, kNone, 7, kNone, false, false, false, 1, 0},
      {kTul4, "yuvu", 24, 1, 0, kNone, false, false, false, 1, 0},
      {kTul5, "v410", 32, kNone, kNone, 2, true, false, false, 2, 0},
      {kTul5, "v410", 24, 1, kNone, kNone, false, false, false, 1, 0},
      {kTul6, "v210", 24, kNone, 2, kNone, true, false, false, 2, 0},
      {kTul6, "v216", 24, 1, kNone, kNone, false, false, false, 1, 0},
      {kTul6, "Y216", 24, kNone, 1, kNone, false, false, false, 1, 0},
  };
  for (const Row& r : rows) {
    const TranscoderCase& t = kTranscoders[r.transcoder];
    SCOPED_TRACE(std::string(t.codecType) + " " + r.format + " depth " + std::to_string(r.depth) + " fiel " +
                 std::to_string(r.fields) + " Scan " + std::to_string(r.scan) + " Alfa " + std::to_string(r.alpha));
    Reset();
    if (r.scan != kNone) p::SetGestaltValue(Fcc("Scan"), r.scan);
    if (r.alpha != kNone) p::SetGestaltValue(Fcc("Alfa"), r.alpha);
    VorelInstance instance = Open(r.transcoder);
    const uint32_t format = FormatOf(r.format);
    const int16_t width = 8, height = 2;
    VorelHandle source = Source(format, width, height, r.depth);
    if (r.fields != kNone) {
      ASSERT_EQ(AddExtension(source, Fcc("fiel"), {uint8_t(r.fields), 0}), 0);
    }
    const std::vector<char> before(*source, *source + p::GetHandleSize(source));
    VorelHandle coded = nullptr;
    ASSERT_EQ(BeginSized(instance, source, &coded), 0);
    ASSERT_NE(coded, nullptr);
    EXPECT_NE(coded, source);
    EXPECT_EQ(Record(instance).codedDescription, coded);
    // The source description is left as it was.
    EXPECT_EQ(std::vector<char>(*source, *source + p::GetHandleSize(source)), before);
    const CodingFormat coding = ExpectedCoding(r.transcoder, r.r408, r.withAlpha, r.interlaced);
    EXPECT_EQ(Record(instance).codingFormat, coding);
    EXPECT_EQ(ExtensionBytes(coded, Fcc("Drov")), (std::vector<uint8_t>{uint8_t(coding), uint8_t(coding >> 8),
                                                                         uint8_t(coding >> 16), uint8_t(coding >> 24)}));
    const VorelImageDescription d = Fixed(coded);
    unsigned char name[256];
    ASSERT_EQ(p::GetComponentIndString(instance, name, t.nameList, r.nameIndex), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.name + 1), d.name[0]),
              std::string(reinterpret_cast<const char*>(name + 1), name[0]));
    EXPECT_EQ(d.depth, r.codedDepth != 0 ? r.codedDepth : r.depth);
    EXPECT_EQ(d.cType, CodecTypeOf(r.transcoder));
    EXPECT_EQ(d.vendor, Fcc("Kvln"));
    EXPECT_EQ(d.temporalQuality, 0u);
    EXPECT_EQ(d.spatialQuality, 0x400u);
    EXPECT_EQ(Record(instance).hasAlpha, r.transcoder != kTul2 ? 0 : r.withAlpha ? 2 : r.alpha != kNone ? r.alpha : 1);
    const uint32_t normal = sf0(0, format, nullptr, 0);
    EXPECT_EQ(ExtensionBytes(coded, Fcc("cspc")), (std::vector<uint8_t>{uint8_t(normal >> 24), uint8_t(normal >> 16),
                                                                         uint8_t(normal >> 8), uint8_t(normal)}));
    // Without a published "Gama" no "gama".
    EXPECT_EQ(ExtensionCount(coded, Fcc("gama")), 0);
  }
}

// The published gamma, "cspc" and "Drov" already in the source description
// replaced rather than doubled; "sgbt" lowered to the transcoder's limit, or
// the limit without one.
TEST_F(TranscoderTest, ExtensionsAndSignificantBits) {
  ExpectRowFor(
      "kTranscoders", "transcoder", Transcoders(), ComponentName,
      kTranscoders,
      [](const TranscoderCase& row, const VorelComponent* c) { return FormatOf(row.codecType) == c->subtype; });
  for (size_t t = 0; t < std::size(kTranscoders); ++t) {
    for (int sgbt : {-1, 6, 8, 10, 12}) {
      SCOPED_TRACE(std::string(kTranscoders[t].codecType) + " sgbt " + std::to_string(sgbt));
      Reset();
      p::SetGestaltValue(Fcc("Gama"), 0x0001C000);
      VorelInstance instance = Open(t);
      const SourceCase& s = SourceOf(t);
      VorelHandle source = Source(FormatOf(s.format), 4, 2);
      ASSERT_EQ(AddExtension(source, Fcc("cspc"), {1, 2, 3, 4}), 0);
      ASSERT_EQ(AddExtension(source, Fcc("Drov"), {9, 9, 9, 9}), 0);
      ASSERT_EQ(AddExtension(source, Fcc("gama"), {0, 2, 0, 0}), 0);
      if (sgbt >= 0) {
        ASSERT_EQ(AddExtension(source, Fcc("sgbt"), {uint8_t(sgbt)}), 0);
      }
      VorelHandle coded = nullptr;
      ASSERT_EQ(BeginSized(instance, source, &coded), 0);
      const uint8_t limit = kTranscoders[t].bits;
      EXPECT_EQ(ExtensionBytes(coded, Fcc("sgbt")),
                std::vector<uint8_t>{sgbt < 0 ? limit : std::min<uint8_t>(uint8_t(sgbt), limit)});
      EXPECT_EQ(ExtensionBytes(coded, Fcc("gama")), (std::vector<uint8_t>{0, 1, 0xC0, 0}));
      const uint32_t format = FormatOf(s.format);
      EXPECT_EQ(ExtensionBytes(coded, Fcc("cspc")), (std::vector<uint8_t>{uint8_t(format >> 24), uint8_t(format >> 16),
                                                                           uint8_t(format >> 8), uint8_t(format)}));
      const CodingFormat coding = Record(instance).codingFormat;
      EXPECT_EQ(ExtensionBytes(coded, Fcc("Drov")), (std::vector<uint8_t>{uint8_t(coding), uint8_t(coding >> 8),
                                                                           uint8_t(coding >> 16), uint8_t(coding >> 24)}));
      for (const char* type : {"sgbt", "gama", "cspc", "Drov"}) {
        EXPECT_EQ(ExtensionCount(coded, FormatOf(type)), 1) << type;
      }
    }
  }
}

// The source size each transcoder requires and the strides it keeps; a
// size one off either way, an odd "Tul2" width, an empty frame and a size
// past 2^31 - 1 are refused with no coded description and no sequence.
TEST_F(TranscoderTest, RequiredSizesAndStrides) {
  struct Row {
    size_t transcoder;
    const char* format;
    int16_t width, height;
    int64_t rowBytes, verifyRowBytes;
  };
  const Row rows[] = {
      {kTul5, "v410", 5, 3, 20, 32},    {kTul2, "v408", 6, 3, 24, 32},    {kTul2, "VUYA", 2, 2, 8, 16},
      {kTul6, "v210", 1920, 2, 5120, 5120}, {kTul6, "v210", 1280, 2, 3456, 3416}, {kTul6, "v210", 7, 2, 128, 24},
      {kTul6, "v216", 5, 3, 24, 32},    {kTul6, "Y216", 6, 3, 24, 32},    {kTul3, "2vuy", 7, 3, 16, 16},
      {kTul3, "yuvs", 36, 2, 72, 72},   {kTul4, "yuvu", 3, 3, 8, 8},      {kTul4, "yuvu", 6, 1, 12, 16},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(kTranscoders[r.transcoder].codecType) + " " + r.format + " width " +
                 std::to_string(r.width));
    VorelInstance instance = Open(r.transcoder);
    VorelHandle source = Source(FormatOf(r.format), r.width, r.height);
    const int64_t required = r.rowBytes * r.height;
    for (int64_t size : {required - 1, required + 1}) {
      VorelHandle coded = nullptr;
      EXPECT_EQ(Begin(instance, source, size, &coded), VOREL_HOST_BAD_ARGUMENT) << size;
      EXPECT_EQ(coded, nullptr);
      EXPECT_EQ(Record(instance).codedDescription, nullptr);
    }
    VorelHandle coded = nullptr;
    ASSERT_EQ(Begin(instance, source, required, &coded), 0);
    EXPECT_EQ(Record(instance).sourceRowBytes, r.rowBytes);
    EXPECT_EQ(Record(instance).verifyImageRowBytes, r.verifyRowBytes);
    EXPECT_EQ(Record(instance).sourceSize, required);
    EXPECT_EQ(Record(instance).width, r.width);
    EXPECT_EQ(Record(instance).height, r.height);
  }
  // "Tul2": an odd width even when the size is four bytes a pixel.
  VorelInstance tul2 = Open(kTul2);
  VorelHandle odd = Source(Fcc("v408"), 721, 2);
  VorelHandle coded = nullptr;
  EXPECT_EQ(Begin(tul2, odd, 4 * 721 * 2, &coded), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(coded, nullptr);
  // Empty frames, and a required size past 2^31 - 1 given exactly (which
  // two bytes a pixel never reach).
  for (size_t t = 0; t < std::size(kTranscoders); ++t) {
    VorelInstance instance = Open(t);
    const SourceCase& s = SourceOf(t);
    const bool twoBytes = t == kTul3 || t == kTul4;
    for (auto [w, h] : {std::pair<int16_t, int16_t>{0, 2}, {2, 0}, {-2, -2}, {32766, 32767}}) {
      if (twoBytes && w == 32766) continue;
      VorelHandle description = Source(FormatOf(s.format), w, h);
      VorelHandle none = nullptr;
      EXPECT_EQ(Begin(instance, description, SourceRowBytes(FormatOf(s.format), w) * h, &none),
                VOREL_HOST_BAD_ARGUMENT)
          << w << " x " << h;
      EXPECT_EQ(none, nullptr);
    }
  }
}

// A verification image past 2^31 - 1 bytes (its stride rounds the width up
// to 4) is refused with -108 before anything is allocated, though the
// source's size passes; without verification the sequence begins.
TEST_F(TranscoderTest, VerificationImagePastTheSizeLimit) {
  constexpr int16_t kSide = 23170;
  const int64_t required = 4 * int64_t{kSide} * kSide;
  ASSERT_LE(required, INT32_MAX);
  ASSERT_GT(VerifyRowBytes(Fcc("v408"), kSide) * kSide, INT32_MAX);
  VorelInstance instance = Open(kTul2);
  VorelHandle source = Source(Fcc("v408"), kSide, kSide);
  const int64_t allocations = VorelHostGetCounters().allocations;
  p::SetGestaltValue(Fcc("Tuli"), 1);
  VorelHandle coded = nullptr;
  EXPECT_EQ(Begin(instance, source, required, &coded), VOREL_HOST_OUT_OF_MEMORY);
  EXPECT_EQ(coded, nullptr);
  EXPECT_EQ(VorelHostGetCounters().allocations, allocations);
  p::SetGestaltValue(Fcc("Tuli"), 0);
  EXPECT_EQ(Begin(instance, source, required, &coded), 0);
  EXPECT_NE(coded, nullptr);
  EXPECT_EQ(VorelHostGetCounters().allocations, allocations);
}

// Null arguments, and every failure of a handle or an allocation: each
// failed BeginSequence hands back no description, records no sequence,
// disposes of the copy it made and leaves the verification blocks of the
// sequence before as they were.
TEST_F(TranscoderTest, BeginSequenceFailures) {
  VorelInstance instance = Open(kTul3);
  VorelHandle source = Source(Fcc("2vuy"), 16, 4);
  VorelHandle coded = nullptr;
  EXPECT_EQ(Call(instance, 1, {0, Slot(&coded), 0, 128}), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(Call(instance, 1, {Slot(source), 0, 0, 128}), VOREL_HOST_BAD_ARGUMENT);
  VorelHandle empty = Keep(p::NewEmptyHandle());
  EXPECT_EQ(Begin(instance, empty, 128, &coded), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(coded, nullptr);
  EXPECT_EQ(Direct(TranscoderAt(kTul3)->entry, nullptr, 1, 4,
                   {Slot(source), Slot(&coded), 0, 128}),
            VOREL_HOST_BAD_ARGUMENT);

  // Each time a sequence with verification first, whose blocks the failure
  // must keep.
  p::SetGestaltValue(Fcc("Tuli"), 1);
  VorelHandle larger = Source(Fcc("2vuy"), 64, 4);
  for (VorelHostOperation op : {VOREL_OP_NEW_HANDLE, VOREL_OP_ALLOCATE, VOREL_OP_GROW_HANDLE}) {
    size_t failures = 0;
    for (uint32_t n = 1; n <= 12; ++n) {
      SCOPED_TRACE(std::to_string(op) + " use " + std::to_string(n));
      ASSERT_EQ(BeginSized(instance, source, &coded), 0);
      void* const image = Record(instance).verifyImage;
      void* const rows = Record(instance).verifyRowBuffer;
      const uint32_t imageSize = Record(instance).verifyImageSize;
      ASSERT_NE(image, nullptr);
      ASSERT_NE(rows, nullptr);
      const int64_t handles = VorelHostGetCounters().handles;
      const int64_t allocations = VorelHostGetCounters().allocations;
      VorelHostFailNth(op, n);
      VorelHandle out = nullptr;
      const int32_t result = Begin(instance, larger, 2 * 64 * 4, &out);
      VorelHostFailNth(op, 0);
      if (result == 0) {
        // Past the last use, or an extension skipped for want of a handle.
        EXPECT_NE(out, nullptr);
        continue;
      }
      ++failures;
      EXPECT_EQ(result, VOREL_HOST_OUT_OF_MEMORY);
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(Record(instance).codedDescription, nullptr);
      EXPECT_EQ(VorelHostGetCounters().handles, handles);
      EXPECT_EQ(VorelHostGetCounters().allocations, allocations);
      EXPECT_EQ(Record(instance).verifyImage, image);
      EXPECT_EQ(Record(instance).verifyRowBuffer, rows);
      EXPECT_EQ(Record(instance).verifyImageSize, imageSize);
      // No sequence: Convert refuses before it allocates.
      std::vector<uint8_t> frame(2 * 64 * 4);
      void* data = nullptr;
      int32_t size = 0;
      EXPECT_EQ(Convert(instance, frame.data(), 2 * 64 * 4, &data, &size), VOREL_HOST_BAD_ARGUMENT);
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(VorelHostGetCounters().allocations, allocations);
    }
    // The copy, the coding-format handle, its add; the image, the row buffer.
    EXPECT_EQ(failures, op == VOREL_OP_GROW_HANDLE ? 1u : 2u) << op;
  }
}

// With verification off nothing is allocated; on, the blocks are kept
// across sequences while their sizes fit, replaced when not, and freed by
// EndSequence and Close.
TEST_F(TranscoderTest, VerificationBlocksAcrossSequences) {
  VorelInstance instance = Open(kTul6);
  VorelHandle coded = nullptr;
  const int64_t allocations = VorelHostGetCounters().allocations;
  ASSERT_EQ(BeginSized(instance, Source(Fcc("v210"), 48, 4), &coded), 0);
  EXPECT_EQ(Record(instance).verifyImage, nullptr);
  EXPECT_EQ(Record(instance).verifyRowBuffer, nullptr);
  EXPECT_EQ(VorelHostGetCounters().allocations, allocations);
  p::SetGestaltValue(Fcc("Tuli"), 1);
  ASSERT_EQ(BeginSized(instance, Source(Fcc("v210"), 48, 4), &coded), 0);
  void* const image = Record(instance).verifyImage;
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(Record(instance).verifyImageSize, 128u * 4u);
  EXPECT_EQ(Record(instance).verifyRowBufferSize,
            BindingOf(Fcc("Tul6")).RowBufferSize(cf::kYCbCr10bv422p, 48));
  EXPECT_NE(Record(instance).verifyRowBufferSize, 0u);
  // The same image size from another source: kept.
  ASSERT_EQ(BeginSized(instance, Source(Fcc("v216"), 32, 4), &coded), 0);
  EXPECT_EQ(Record(instance).verifyImage, image);
  EXPECT_EQ(Record(instance).verifyImageSize, 128u * 4u);
  ASSERT_EQ(BeginSized(instance, Source(Fcc("v216"), 32, 8), &coded), 0);
  EXPECT_EQ(Record(instance).verifyImageSize, 128u * 8u);
  EXPECT_EQ(VorelHostGetCounters().allocations, allocations + 2);
  EXPECT_EQ(End(instance), 0);
  EXPECT_EQ(Record(instance).verifyImage, nullptr);
  EXPECT_EQ(Record(instance).verifyRowBuffer, nullptr);
  EXPECT_EQ(VorelHostGetCounters().allocations, allocations);
  // Ended: Convert has no sequence.
  std::vector<uint8_t> frame(1024);
  void* data = nullptr;
  int32_t size = 0;
  EXPECT_EQ(Convert(instance, frame.data(), 1024, &data, &size), VOREL_HOST_BAD_ARGUMENT);
  // Close frees blocks a sequence left.
  ASSERT_EQ(BeginSized(instance, Source(Fcc("v216"), 32, 8), &coded), 0);
  EXPECT_NE(Record(instance).verifyImage, nullptr);
}

// ---- Convert ---------------------------------------------------------------

// Convert refuses, before it allocates, a call with no sequence, a source
// smaller than the sequence's, and null arguments.
TEST_F(TranscoderTest, ConvertRefusalsBeforeAllocating) {
  for (size_t t = 0; t < std::size(kTranscoders); ++t) {
    SCOPED_TRACE(kTranscoders[t].codecType);
    VorelInstance instance = Open(t);
    const SourceCase& s = SourceOf(t);
    const uint32_t format = FormatOf(s.format);
    const int64_t required = SourceRowBytes(format, 8) * 2;
    std::vector<uint8_t> frame(static_cast<size_t>(required));
    void* data = reinterpret_cast<void*>(uintptr_t{8});
    int32_t size = -7;
    const int64_t allocations = VorelHostGetCounters().allocations;
    EXPECT_EQ(Convert(instance, frame.data(), required, &data, &size), VOREL_HOST_BAD_ARGUMENT);
    EXPECT_EQ(data, nullptr);
    VorelHandle coded = nullptr;
    ASSERT_EQ(BeginSized(instance, Source(format, 8, 2), &coded), 0);
    EXPECT_EQ(Convert(instance, frame.data(), required - 1, &data, &size), VOREL_HOST_BAD_ARGUMENT);
    EXPECT_EQ(Convert(instance, nullptr, required, &data, &size), VOREL_HOST_BAD_ARGUMENT);
    EXPECT_EQ(Convert(instance, frame.data(), required, nullptr, &size), VOREL_HOST_BAD_ARGUMENT);
    EXPECT_EQ(Convert(instance, frame.data(), required, &data, nullptr), VOREL_HOST_BAD_ARGUMENT);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, -7);
    EXPECT_EQ(VorelHostGetCounters().allocations, allocations);
    VorelHostFailNth(VOREL_OP_ALLOCATE, 1);
    EXPECT_EQ(Convert(instance, frame.data(), required, &data, &size), VOREL_HOST_OUT_OF_MEMORY);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(Fixed(coded).dataSize, 0);
    // A larger source is fine.
    frame.resize(frame.size() + 3);
    ASSERT_EQ(Convert(instance, frame.data(), required + 3, &data, &size), 0);
    EXPECT_EQ(Dispose(instance, data), 0);
  }
}

// Every transcoder over every source it codes, both scans, with and
// without alpha ("Tul2") and verification, at widths down to 1 and 2 of
// noise: the frame is its family's encode entry point's on the same image
// up to the last coded word, then zeros up to the reported size (the
// description's dataSize too), which may pass the coding's bound and the
// header by up to the 20 bytes the end cursor counts; the frame decodes
// back to the source exactly; nothing is left once frames are disposed of
// and the sequence ended.
TEST_F(TranscoderTest, FramesEqualTheFamilysEncodeAndDecodeBack) {
  for (const SourceCase& s : kSources) {
    const uint32_t format = FormatOf(s.format);
    const uint32_t codecType = CodecTypeOf(s.transcoder);
    const components::FamilyBinding binding = BindingOf(codecType);
    ASSERT_TRUE(binding.Built()) << kTranscoders[s.transcoder].codecType;
    uint64_t pastBound = 0;  // the most bytes a frame took past the bound and the header
    for (int alpha : {1, 2}) {
      if (alpha == 2 && s.transcoder != kTul2) continue;
      for (int scan : {1, 2}) {
        for (int verify : {0, 1}) {
          for (int16_t width : {int16_t{1}, int16_t{2}, int16_t{5}, int16_t{18}}) {
            if (s.transcoder == kTul2 && width % 2 != 0) continue;
            const int16_t height = width < 3 ? 1 : 3;
            SCOPED_TRACE(std::string(kTranscoders[s.transcoder].codecType) + " " + s.format + " alpha " +
                         std::to_string(alpha) + " scan " + std::to_string(scan) + " verify " +
                         std::to_string(verify) + " width " + std::to_string(width));
            Reset();
            p::SetGestaltValue(Fcc("Scan"), scan);
            p::SetGestaltValue(Fcc("Tuli"), verify);
            p::SetGestaltValue(Fcc("Alfa"), alpha);
            VorelInstance instance = Open(s.transcoder);
            VorelHandle coded = nullptr;
            ASSERT_EQ(BeginSized(instance, Source(format, width, height), &coded), 0);
            const auto rowBytes = static_cast<int32_t>(SourceRowBytes(format, width));
            const uint32_t flags = (alpha == 2 ? VOREL_CODING_KEEP_ALPHA : 0u) | (scan == 2 ? VOREL_CODING_INTERLACED : 0u);
            const std::vector<uint8_t> image = KeptImage(codecType, format, flags, width, height, rowBytes, 77u * width);
            void* data = nullptr;
            int32_t size = 0;
            ASSERT_EQ(Convert(instance, image.data(), static_cast<int64_t>(image.size()), &data, &size), 0);
            ASSERT_NE(data, nullptr);
            const auto* frame = static_cast<const uint8_t*>(data);
            EXPECT_EQ(Fixed(coded).dataSize, size);
            // The family's own encode of the image.
            const CodingFormat coding = Record(instance).codingFormat;
            const uint32_t bound = binding.CodingBufferSize(coding, width, height);
            std::vector<uint8_t> reference(bound + 64, 0);
            int32_t wordPos = 0;
            uint32_t bitPos = 0;
            ASSERT_EQ(binding.Encode(format, flags, width, height, rowBytes, image.data(), 0, &wordPos, &bitPos,
                                     reference.data()),
                      0);
            EXPECT_EQ(FrameHeaderCoding(reference.data(), 0), coding);
            const size_t expectedSize = (static_cast<size_t>(wordPos) * 32 + bitPos + 7) / 8;
            ASSERT_EQ(static_cast<size_t>(size), expectedSize);
            ASSERT_LE(expectedSize, size_t{bound} + 40);
            pastBound = std::max<uint64_t>(pastBound, expectedSize > bound + 20u ? expectedSize - bound - 20 : 0);
            const size_t end = (static_cast<size_t>(wordPos) - 5 + (bitPos > 0 ? 1 : 0)) * 4;
            EXPECT_EQ(0, std::memcmp(frame, reference.data(), end));
            for (size_t k = end; k < expectedSize; ++k) ASSERT_EQ(frame[k], 0) << k;
            // Decoded back.
            std::vector<uint8_t> decoded(image.size() + 16, 0);
            std::vector<uint8_t> rows(binding.RowBufferSize(coding, width) + 16);
            wordPos = 0;
            bitPos = 0;
            ASSERT_EQ(binding.Decode(format, width, height, rowBytes, decoded.data(), 0, &wordPos, &bitPos, frame, 0,
                                     rows.data()),
                      0);
            const Compare compare = alpha == 2 ? s.alphaCompare : s.compare;
            EXPECT_EQ(compare(uint32_t(width), uint32_t(height), rowBytes, image.data(), rowBytes, decoded.data()), 0);
            if (verify != 0) {
              // The verification image is the same decode, alpha included
              // (opaque from the codings without alpha, as the entry points
              // decode them).
              const VorelTranscoderGlobals& g = Record(instance);
              EXPECT_EQ(s.alphaCompare(uint32_t(width), uint32_t(height), g.verifyImageRowBytes, g.verifyImage,
                                       rowBytes, decoded.data()),
                        0);
            }
            EXPECT_EQ(Dispose(instance, data), 0);
            EXPECT_EQ(End(instance), 0);
            // Only the instance record is left.
            EXPECT_EQ(VorelHostGetCounters().allocations, 1);
          }
        }
      }
    }
    // Noise frames this narrow take more than the bound and the header.
    EXPECT_GT(pastBound, 0u) << kTranscoders[s.transcoder].codecType << " " << s.format;
  }
}

// A "Tul2" sequence of a layout it does not code ("VUYA", four bytes a
// pixel) begins with a video-range coding; each frame is allocated, its
// header written, and refused with -8972. A source no transcoder codes
// likewise.
TEST_F(TranscoderTest, SourcesWithoutARoutine) {
  struct Row {
    size_t transcoder;
    const char* format;
    int16_t width;
    int64_t required;
  };
  for (const Row& r : {Row{kTul2, "VUYA", 4, 32}, Row{kTul3, "yuvu", 4, 16}, Row{kTul4, "2vuy", 4, 16},
                       Row{kTul5, "v408", 4, 32}, Row{kTul6, "UYVY", 4, 32}}) {
    SCOPED_TRACE(std::string(kTranscoders[r.transcoder].codecType) + " " + r.format);
    VorelInstance instance = Open(r.transcoder);
    VorelHandle coded = nullptr;
    ASSERT_EQ(Begin(instance, Source(FormatOf(r.format), r.width, 2), r.required, &coded), 0);
    const CodingFormat coding = Record(instance).codingFormat;
    EXPECT_EQ(coding, ExpectedCoding(r.transcoder, false, false, true));
    std::vector<uint8_t> frame(static_cast<size_t>(r.required));
    void* data = nullptr;
    int32_t size = 0;
    EXPECT_EQ(Convert(instance, frame.data(), r.required, &data, &size), VOREL_COMPONENT_CODEC_ERROR);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(FrameHeaderMagicOk(data, 0, false));
    EXPECT_EQ(FrameHeaderCoding(data, 0), coding);
    EXPECT_EQ(Dispose(instance, data), 0);
  }
}

// Verification decodes with the vector twin exactly when vector code is
// allowed, the pair has a twin, the verification stride is a multiple of
// 16 and, for a progressive coding, the source stride too: seen through
// sseAvailable cleared in the record, which fails a chosen twin with -8972
// and leaves the scalar routine's verification at 0.
TEST_F(TranscoderTest, VerificationTakesTheVectorTwinExactlyWhenAllowed) {
  struct Row {
    size_t transcoder;
    const char* format;
    int16_t width;
  };
  const Row rows[] = {
      {kTul3, "2vuy", 36}, {kTul3, "2vuy", 32}, {kTul3, "yuvs", 30}, {kTul3, "yuvs", 32}, {kTul2, "v408", 4},
      {kTul2, "r408", 2},  {kTul2, "v408", 6},  {kTul6, "v210", 48}, {kTul6, "v210", 7},  {kTul6, "v216", 6},
      {kTul6, "v216", 8},  {kTul6, "Y216", 8},  {kTul5, "v410", 4},  {kTul4, "yuvu", 8},
  };
  for (const Row& r : rows) {
    const SourceCase& s = SourceOf(r.transcoder, r.format);
    const uint32_t format = FormatOf(r.format);
    for (int scan : {1, 2}) {
      for (int alpha : {1, 2}) {
        if (alpha == 2 && r.transcoder != kTul2) continue;
        for (int gate = 0; gate < 3; ++gate) {  // 0: vector allowed; 1: no MMX; 2: vector off
          const bool allowed = gate == 0 && kTranscoders[r.transcoder].vector && s.twin;
          const bool strides = VerifyRowBytes(format, r.width) % 16 == 0 &&
                               (scan == 2 || SourceRowBytes(format, r.width) % 16 == 0);
          const bool vector = allowed && strides;
          SCOPED_TRACE(std::string(kTranscoders[r.transcoder].codecType) + " " + r.format + " width " +
                       std::to_string(r.width) + " scan " + std::to_string(scan) + " alpha " +
                       std::to_string(alpha) + " gate " + std::to_string(gate));
          Reset();
          p::SetGestaltValue(Fcc("Scan"), scan);
          p::SetGestaltValue(Fcc("Tuli"), 1);
          p::SetGestaltValue(Fcc("Alfa"), alpha);
          VorelInstance instance = Open(r.transcoder);
          if (gate == 1) Record(instance).mmxAvailable = 0;
          if (gate == 2) Record(instance).vectorEnabled = 0;
          VorelHandle coded = nullptr;
          ASSERT_EQ(BeginSized(instance, Source(format, r.width, 4), &coded), 0);
          const auto rowBytes = static_cast<int32_t>(SourceRowBytes(format, r.width));
          const uint32_t flags =
              (alpha == 2 ? VOREL_CODING_KEEP_ALPHA : 0u) | (scan == 2 ? VOREL_CODING_INTERLACED : 0u);
          const std::vector<uint8_t> image = KeptImage(CodecTypeOf(r.transcoder), format, flags, r.width, 4, rowBytes, 5);
          for (int sse : {1, 0}) {
            Record(instance).sseAvailable = sse;
            void* data = nullptr;
            int32_t size = 0;
            const int32_t result = Convert(instance, image.data(), static_cast<int64_t>(image.size()), &data, &size);
            EXPECT_EQ(result, vector && sse == 0 ? VOREL_COMPONENT_CODEC_ERROR : 0) << "sse " << sse;
            EXPECT_EQ(Dispose(instance, data), 0);
          }
        }
      }
    }
  }
}

// A frame changed between the encode and the verification, through the
// test hook: a header word, the coding word or the end cursor gives -8969,
// a flipped coded bit -8969 or -8972; without verification the frame is
// handed out as it is. A source the coding does not keep whole also as
// noise with every bit in use.
TEST_F(TranscoderTest, ACorruptedFrameFailsVerification) {
  enum Fault { kHeaderWord, kCodingWord, kCursor, kCodedBit };
  static Fault fault = kHeaderWord;
  static size_t at = 0;
  components::g_afterEncode = [](void* data, int32_t* wordPos, uint32_t* bitPos) {
    auto* bytes = static_cast<uint8_t*>(data);
    switch (fault) {
      case kHeaderWord:
        bytes[at] ^= 0x10;
        break;
      case kCodingWord:
        bytes[16 + at % 4] ^= 0x01;
        break;
      case kCursor:
        if (++*bitPos == 32) {
          *bitPos = 0;
          ++*wordPos;
        }
        break;
      case kCodedBit:
        bytes[20 + at / 8] ^= static_cast<uint8_t>(1u << (at % 8));
        break;
    }
  };
  for (const SourceCase& s : kSources) {
    const uint32_t format = FormatOf(s.format);
    for (Fault f : {kHeaderWord, kCodingWord, kCursor, kCodedBit}) {
      for (at = 0; at < (f == kCodedBit ? 64u : 16u); at += 5) {
        if (f == kCursor && at != 0) break;
        // Verification on and off; for a source the coding does not keep
        // whole, of kept samples and then of noise.
        for (int run = 0; run < (s.whole ? 2 : 4); ++run) {
          const int verify = run % 2 == 0 ? 1 : 0;
          const bool noise = run >= 2;
          SCOPED_TRACE(std::string(kTranscoders[s.transcoder].codecType) + " " + s.format + " fault " +
                       std::to_string(f) + " at " + std::to_string(at) + " verify " + std::to_string(verify) +
                       (noise ? " noise" : ""));
          Reset();
          fault = f;
          p::SetGestaltValue(Fcc("Tuli"), verify);
          VorelInstance instance = Open(s.transcoder);
          VorelHandle coded = nullptr;
          ASSERT_EQ(BeginSized(instance, Source(format, 6, 3), &coded), 0);
          const auto rowBytes = static_cast<int32_t>(SourceRowBytes(format, 6));
          // Noise, low bits set, is verified against the encoder's reference.
          const std::vector<uint8_t> image =
              noise ? Noise(static_cast<size_t>(rowBytes) * 3, 9)
                    : KeptImage(CodecTypeOf(s.transcoder), format, VOREL_CODING_INTERLACED, 6, 3, rowBytes, 9);
          void* data = nullptr;
          int32_t size = 0;
          const int32_t result = Convert(instance, image.data(), static_cast<int64_t>(image.size()), &data, &size);
          if (verify == 0) {
            EXPECT_EQ(result, 0);
          } else if (f == kCodedBit) {
            EXPECT_TRUE(result == VOREL_COMPONENT_VERIFY_FAILED || result == VOREL_COMPONENT_CODEC_ERROR) << result;
          } else {
            EXPECT_EQ(result, VOREL_COMPONENT_VERIFY_FAILED);
          }
          if (verify != 0) {
            EXPECT_EQ(Fixed(coded).dataSize, 0);
          }
          EXPECT_EQ(Dispose(instance, data), 0);
        }
      }
    }
  }
}

// A source whose samples are deeper than the coding's ("v216", "Y216":
// noise, low bits set) verifies in both scans, at an odd and an even width
// and with and without the vector twin: the frame is the one coded without
// verification, and the verification image its decode.
TEST_F(TranscoderTest, DeeperSamplesVerifyInBothScans) {
  for (const SourceCase& s : kSources) {
    if (s.whole) continue;
    const uint32_t format = FormatOf(s.format);
    const components::FamilyBinding binding = BindingOf(CodecTypeOf(s.transcoder));
    for (int scan : {1, 2}) {
      for (int16_t width : {int16_t{5}, int16_t{16}}) {
        for (int vectorEnabled : {1, 0}) {
          SCOPED_TRACE(std::string(s.format) + " scan " + std::to_string(scan) + " width " + std::to_string(width) +
                       " vector " + std::to_string(vectorEnabled));
          const int16_t height = 3;
          const auto rowBytes = static_cast<int32_t>(SourceRowBytes(format, width));
          const std::vector<uint8_t> image = Noise(static_cast<size_t>(rowBytes) * height, 31u * width + scan);
          std::vector<uint8_t> frames[2];
          for (int verify : {0, 1}) {
            Reset();
            p::SetGestaltValue(Fcc("Scan"), scan);
            p::SetGestaltValue(Fcc("Tuli"), verify);
            VorelInstance instance = Open(s.transcoder);
            Record(instance).vectorEnabled = vectorEnabled;
            VorelHandle coded = nullptr;
            ASSERT_EQ(BeginSized(instance, Source(format, width, height), &coded), 0);
            void* data = nullptr;
            int32_t size = 0;
            ASSERT_EQ(Convert(instance, image.data(), static_cast<int64_t>(image.size()), &data, &size), 0);
            ASSERT_NE(data, nullptr);
            frames[verify].assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
            if (verify != 0) {
              const VorelTranscoderGlobals& g = Record(instance);
              std::vector<uint8_t> decoded(static_cast<size_t>(rowBytes) * height, 0);
              std::vector<uint8_t> rows(binding.RowBufferSize(g.codingFormat, width) + 16);
              int32_t wordPos = 0;
              uint32_t bitPos = 0;
              ASSERT_EQ(binding.Decode(format, width, height, rowBytes, decoded.data(), 0, &wordPos, &bitPos, data,
                                       0, rows.data()),
                        0);
              EXPECT_EQ(s.compare(uint32_t(width), uint32_t(height), g.verifyImageRowBytes, g.verifyImage, rowBytes,
                                  decoded.data()),
                        0);
              // The noise is not what the coding keeps: the decode differs
              // from the source.
              EXPECT_NE(s.compare(uint32_t(width), uint32_t(height), rowBytes, image.data(), rowBytes,
                                  decoded.data()),
                        0);
            }
            EXPECT_EQ(Dispose(instance, data), 0);
          }
          EXPECT_EQ(frames[1], frames[0]);
        }
      }
    }
  }
}

// The source changed between the encode and the verification (its first
// row's bytes each with bit 6 flipped): the stored frame decodes with the
// encoder's end cursor, so only the comparison with the source (or, where
// the coding does not keep it whole, with the encoder's reference of it)
// can catch it, and does, with -8969, for every source and scan.
TEST_F(TranscoderTest, ASourceChangedAfterTheEncodeFailsVerification) {
  static uint8_t* row = nullptr;
  static size_t rowBytes = 0;
  components::g_afterEncode = [](void*, int32_t*, uint32_t*) {
    for (size_t k = 0; k < rowBytes; ++k) row[k] ^= 0x40;
  };
  for (const SourceCase& s : kSources) {
    const uint32_t format = FormatOf(s.format);
    for (int scan : {1, 2}) {
      SCOPED_TRACE(std::string(kTranscoders[s.transcoder].codecType) + " " + s.format + " scan " +
                   std::to_string(scan));
      Reset();
      p::SetGestaltValue(Fcc("Scan"), scan);
      p::SetGestaltValue(Fcc("Tuli"), 1);
      VorelInstance instance = Open(s.transcoder);
      VorelHandle coded = nullptr;
      ASSERT_EQ(BeginSized(instance, Source(format, 6, 3), &coded), 0);
      const auto stride = static_cast<int32_t>(SourceRowBytes(format, 6));
      std::vector<uint8_t> image = s.whole ? KeptImage(CodecTypeOf(s.transcoder), format,
                                                       scan == 2 ? VOREL_CODING_INTERLACED : 0u, 6, 3, stride, 13)
                                           : Noise(static_cast<size_t>(stride) * 3, 13);
      row = image.data();
      rowBytes = static_cast<size_t>(stride);
      void* data = nullptr;
      int32_t size = 0;
      EXPECT_EQ(Convert(instance, image.data(), static_cast<int64_t>(image.size()), &data, &size),
                VOREL_COMPONENT_VERIFY_FAILED);
      EXPECT_EQ(Fixed(coded).dataSize, 0);
      EXPECT_EQ(Dispose(instance, data), 0);
    }
  }
}

// The reference of a source the coding does not keep whole takes memory
// for its frame and its image: when it cannot be had, -108 and nothing of
// it kept; the next frame has it.
TEST_F(TranscoderTest, ReferenceWithoutMemory) {
  p::SetGestaltValue(Fcc("Tuli"), 1);
  VorelInstance instance = Open(kTul6);
  VorelHandle coded = nullptr;
  ASSERT_EQ(BeginSized(instance, Source(Fcc("v216"), 8, 2), &coded), 0);
  const std::vector<uint8_t> image = Noise(static_cast<size_t>(SourceRowBytes(Fcc("v216"), 8)) * 2, 4);
  const int64_t allocations = VorelHostGetCounters().allocations;
  for (uint32_t n : {2u, 3u}) {  // the frame block is the first
    VorelHostFailNth(VOREL_OP_ALLOCATE, n);
    void* data = nullptr;
    int32_t size = 0;
    EXPECT_EQ(Convert(instance, image.data(), static_cast<int64_t>(image.size()), &data, &size),
              VOREL_HOST_OUT_OF_MEMORY)
        << n;
    VorelHostFailNth(VOREL_OP_ALLOCATE, 0);
    EXPECT_EQ(Fixed(coded).dataSize, 0);
    EXPECT_EQ(Dispose(instance, data), 0);
    EXPECT_EQ(VorelHostGetCounters().allocations, allocations);
  }
  void* data = nullptr;
  int32_t size = 0;
  EXPECT_EQ(Convert(instance, image.data(), static_cast<int64_t>(image.size()), &data, &size), 0);
  EXPECT_EQ(Dispose(instance, data), 0);
}

// The frame block holds the coding's bound, the header and the 20 bytes the
// end cursor counts: a frame of exactly that size is handed out with its
// tail zeroed inside the block (AddressSanitizer sees any byte past it);
// one byte more is refused with -108, its size reported.
TEST_F(TranscoderTest, FrameSizeUpToTheBlockAndOneByteMore) {
  static uint64_t wanted = 0;
  components::g_afterEncode = [](void*, int32_t* wordPos, uint32_t* bitPos) {
    *wordPos = static_cast<int32_t>(wanted / 4);
    *bitPos = static_cast<uint32_t>(wanted % 4) * 8;
  };
  for (const SourceCase& s : kSources) {
    SCOPED_TRACE(std::string(kTranscoders[s.transcoder].codecType) + " " + s.format);
    const uint32_t format = FormatOf(s.format);
    VorelInstance instance = Open(s.transcoder);
    VorelHandle coded = nullptr;
    ASSERT_EQ(BeginSized(instance, Source(format, 6, 3), &coded), 0);
    const CodingFormat coding = Record(instance).codingFormat;
    const uint64_t block = uint64_t{BindingOf(CodecTypeOf(s.transcoder)).CodingBufferSize(coding, 6, 3)} + 40;
    std::vector<uint8_t> image(static_cast<size_t>(SourceRowBytes(format, 6) * 3), 0x40);
    for (uint64_t size : {block, block + 1}) {
      wanted = size;
      void* data = nullptr;
      int32_t reported = 0;
      EXPECT_EQ(Convert(instance, image.data(), static_cast<int64_t>(image.size()), &data, &reported),
                size == block ? 0 : VOREL_HOST_OUT_OF_MEMORY);
      EXPECT_EQ(static_cast<uint64_t>(reported), size);
      EXPECT_EQ(static_cast<uint64_t>(Fixed(coded).dataSize), size);
      if (size == block) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        const uint64_t end = (size / 4 - 5 + (size % 4 != 0 ? 1 : 0)) * 4;
        for (uint64_t k = end; k < size; ++k) ASSERT_EQ(bytes[k], 0) << k;
      }
      EXPECT_EQ(Dispose(instance, data), 0);
    }
  }
}

// Frames outlive nothing: DisposeData before and after EndSequence leaves
// no allocation but the instance record; Close frees what EndSequence
// would have.
TEST_F(TranscoderTest, NothingLeftAfterDisposeEndAndClose) {
  for (size_t t = 0; t < std::size(kTranscoders); ++t) {
    SCOPED_TRACE(kTranscoders[t].codecType);
    Reset();
    p::SetGestaltValue(Fcc("Tuli"), 1);
    const SourceCase& s = SourceOf(t);
    const uint32_t format = FormatOf(s.format);
    VorelInstance instance = nullptr;
    ASSERT_EQ(VorelHostOpen(TranscoderAt(t), &instance), 0);
    VorelHandle source = SourceDescription(format, 8, 2);
    const auto size8x2 = static_cast<uintptr_t>(SourceRowBytes(format, 8) * 2);
    VorelHandle coded[2] = {};
    ASSERT_EQ(Call(instance, 1, {Slot(source), Slot(&coded[0]), 0, size8x2}), 0);
    const auto rowBytes = static_cast<int32_t>(SourceRowBytes(format, 8));
    const std::vector<uint8_t> image = KeptImage(CodecTypeOf(t), format, VOREL_CODING_INTERLACED, 8, 2, rowBytes, 3);
    void* frames[2] = {};
    int32_t size = 0;
    for (void*& f : frames) ASSERT_EQ(Convert(instance, image.data(), static_cast<int64_t>(image.size()), &f, &size), 0);
    EXPECT_EQ(Dispose(instance, frames[0]), 0);
    EXPECT_EQ(End(instance), 0);
    EXPECT_EQ(Dispose(instance, frames[1]), 0);
    EXPECT_EQ(VorelHostGetCounters().allocations, 1);  // the instance record
    // A second sequence closed without EndSequence.
    ASSERT_EQ(Call(instance, 1, {Slot(source), Slot(&coded[1]), 0, size8x2}), 0);
    EXPECT_NE(Record(instance).verifyImage, nullptr);
    EXPECT_EQ(VorelHostClose(instance), 0);
    EXPECT_EQ(VorelHostGetCounters().allocations, 0);
    // The descriptions are the caller's.
    for (VorelHandle h : {source, coded[0], coded[1]}) p::DisposeHandle(h);
    EXPECT_TRUE(NothingAlive());
  }
}

}  // namespace
}  // namespace vorel::test
