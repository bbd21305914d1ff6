// The decompressors' frames: BeginBand, DrawBand and EndBand through the
// simulated base decompressor, on its worker threads and inline. What a
// decompressor hands the host is held to the library's own decoders on the
// same frame; the data-loading calls, the header forms, the codings and
// destinations refused, the alpha count, the scratch by width, the slots,
// the "v210" strides, the decode flags, the read window and the record's
// life are tested on their own.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "components/offered_formats.h"
#include "core/coding_format.h"
#include "platform/base_sequence.h"
#include "platform/platform.h"
#include "platform/state.h"
#include "support/decode_host.h"
#include "support/host.h"
#include "support/table_rows.h"

namespace vorel::test {
namespace {

namespace p = vorel::platform;
using p::BaseFrame;
using p::DataLoading;

constexpr int32_t kCodecError = VOREL_COMPONENT_CODEC_ERROR;

std::string Name(uint32_t code) {
  if (code < 256) return std::to_string(code);
  return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
          static_cast<char>(code)};
}

// A code as written: a number ("32") or four characters.
uint32_t Code(const char* text) {
  if (text[0] >= '0' && text[0] <= '9' && text[2] == 0) return static_cast<uint32_t>(std::stoi(text));
  return VOREL_FOURCC(text[0], text[1], text[2], text[3]);
}

// The generic decompressor.
const VorelComponent* Generic() { return DecompressorOf(0); }

// A frame of only the header of the coding (its form as given) and zeros.
std::vector<uint8_t> HeaderFrame(CodingFormat coding, size_t size, bool alternate = false) {
  std::vector<uint8_t> bytes(std::max<size_t>(size, kFrameHeaderBytes));
  WriteFrameHeader(bytes.data(), 0, coding);
  if (alternate) {
    std::memcpy(bytes.data(), "Drov", 4);
    bytes[8] = 0xAD;
  }
  return bytes;
}

class FramesTest : public HostTest {
 protected:
  void TearDown() override {
    sequence.reset();
    EXPECT_TRUE(NothingAlive());
    HostTest::TearDown();
  }
  // A sequence on the decompressor, begun with these workers and frames in flight.
  void Begin(const VorelComponent* component, CodingFormat coding, int16_t width, int16_t height, int workers = 0,
             int inFlight = 1) {
    sequence.reset();
    sequence = std::make_unique<HostSequence>(component, coding, width, height);
    ASSERT_EQ(sequence->Begin(workers, inFlight), 0);
  }
  // One frame of these bytes (host buffer of exactly their size) into a
  // destination; its result once ended.
  p::BaseFrameResult Run(const std::vector<uint8_t>& bytes, uint32_t format, const DataLoading* loading = nullptr,
                         int32_t dataSize = -1, int32_t rowBytes = 0) {
    PlacedBuffer coded(bytes, 0);
    const int32_t height = Height();
    Destination d(format, rowBytes != 0 ? rowBytes : DestinationStride(format, Width()), height);
    BaseFrame frame = FrameInto(coded.data(), coded.size(), d);
    if (dataSize >= 0) frame.dataSize = dataSize;
    frame.loading = loading;
    const size_t i = sequence->Base().Frame(frame);
    sequence->Base().Finish();
    return sequence->Base().Result(i);
  }
  int32_t Width() const {
    VorelImageDescription fixed;
    std::memcpy(&fixed, *sequence->Description(), sizeof fixed);
    return fixed.width;
  }
  int32_t Height() const {
    VorelImageDescription fixed;
    std::memcpy(&fixed, *sequence->Description(), sizeof fixed);
    return fixed.height;
  }
  VorelDecompressorGlobals& Globals() { return sequence->Globals(); }

  std::unique_ptr<HostSequence> sequence;
};

// ---------------------------------------------------------------------------
// End to end: every coding built, through the generic and its family's
// decompressor, into every destination offered, inline and on 8 workers,
// equal to the family's decode entry point and to VorelAnyDecode.

struct EndToEndCase {
  int workers;
  int16_t width, height;
};

TEST_F(FramesTest, EveryCodingIntoEveryOfferedDestination) {
  const EndToEndCase cases[] = {{0, 37, 6}, {8, 37, 6}, {8, 2050, 2}};
  for (const EndToEndCase& c : cases) {
    for (const CodingInfo& info : kCodings) {
      const CodedFrame frame = EncodeFrameOf(info.code, c.width, c.height, 7);
      if (frame.bytes.empty()) continue;  // reported by NotBuiltCodingsAreNotRun
      for (const VorelComponent* component : {Generic(), DecompressorOf(info.codecType)}) {
        SCOPED_TRACE(std::string(info.name) + " " + component->name + " workers " + std::to_string(c.workers) +
                     " width " + std::to_string(c.width));
        // Past the inline area every frame in flight holds one of the 32 slots.
        Begin(component, info.code, c.width, c.height, c.workers, c.width > 2049 ? 32 : p::kMaxFramesInFlight);
        const std::vector<uint32_t> offered = sequence->Offered();
        ASSERT_FALSE(offered.empty());
        PlacedBuffer coded(frame.bytes, 0);
        std::vector<Destination> destinations;
        destinations.reserve(offered.size());
        std::vector<size_t> frames;
        for (uint32_t format : offered) {
          destinations.emplace_back(format, DestinationStride(format, c.width), c.height);
          frames.push_back(sequence->Base().Frame(FrameInto(coded.data(), coded.size(), destinations.back())));
        }
        sequence->Base().Finish();
        for (size_t i = 0; i < offered.size(); ++i) {
          SCOPED_TRACE(Name(offered[i]));
          const p::BaseFrameResult& r = sequence->Base().Result(frames[i]);
          EXPECT_EQ(r.begin, 0);
          EXPECT_EQ(r.end, 0);
          for (bool family : {true, false}) {
            CodecStatus status = 0;
            Destination expected = DecodeByEntry(frame, offered[i], destinations[i].rowBytes, family, 0, &status);
            EXPECT_EQ(r.draw, status == 0 ? 0 : kCodecError) << "entry status " << status;
            EXPECT_EQ(destinations[i].pixels.bytes(), expected.pixels.bytes()) << (family ? "family" : "any");
          }
          EXPECT_TRUE(destinations[i].pixels.GuardsIntact());
        }
        EXPECT_EQ(Globals().slotMask, 0u);
        EXPECT_EQ(Globals().framesInFlight, 0);
      }
    }
  }
}

// The colour matrix DrawBand passes is the one Preflight read from the
// description's "colr" (no "colr": 0).
TEST_F(FramesTest, MatrixFromTheDescription) {
  const CodedFrame frame = EncodeFrameOf(cf::kYCbCr8bv444p, 20, 3, 5);
  ASSERT_FALSE(frame.bytes.empty());
  bool anyDiffers = false;  // so that passing 0 throughout would fail
  for (int32_t standard : {1, 2, 3}) {
    for (const VorelComponent* component : {Generic(), DecompressorOf(Fcc("Tul2"))}) {
      SCOPED_TRACE(std::string(component->name) + " standard " + std::to_string(standard));
      sequence = std::make_unique<HostSequence>(component, cf::kYCbCr8bv444p, 20, 3);
      ASSERT_EQ(SetImageDescriptionVideoStandard(sequence->Description(), standard), 0);
      ASSERT_EQ(sequence->Begin(8, 2), 0);
      EXPECT_EQ(Globals().videoStandard, standard);
      PlacedBuffer coded(frame.bytes, 0);
      Destination d(32, DestinationStride(32, 20), 3);
      const size_t i = sequence->Base().Frame(FrameInto(coded.data(), coded.size(), d));
      sequence->Base().Finish();
      EXPECT_EQ(sequence->Base().Result(i).draw, 0);
      CodecStatus status = 0;
      EXPECT_EQ(d.pixels.bytes(), DecodeByEntry(frame, 32, d.rowBytes, true, standard, &status).pixels.bytes());
      EXPECT_EQ(status, 0);
      anyDiffers |= d.pixels.bytes() != DecodeByEntry(frame, 32, d.rowBytes, true, 0, &status).pixels.bytes();
    }
  }
  EXPECT_TRUE(anyDiffers);
}

// A coding no frame can be made of (its family not built, or no encoder
// into it) is reported as not run; its frames give -8972 at DrawBand.
TEST_F(FramesTest, NotBuiltCodingsAreNotRun) {
  std::string notRun;
  for (const CodingInfo& info : kCodings) {
    if (!EncodeFrameOf(info.code, 8, 2).bytes.empty()) continue;
    notRun += std::string(" ") + info.name;
    if (FamilyOf(info.code) != nullptr) continue;
    Begin(DecompressorOf(info.codecType), info.code, 8, 2);
    const uint32_t format = sequence->Offered().empty() ? 32 : sequence->Offered()[0];
    EXPECT_EQ(Run(HeaderFrame(info.code, 400), format).draw, kCodecError) << info.name;
  }
  if (!notRun.empty()) GTEST_SKIP() << "not run:" << notRun;
}

// ---------------------------------------------------------------------------
// The data-loading function.

struct LoadCase {
  int32_t dataSize, bufferSize;
  int failingCall;
  int16_t status;
  int32_t begin;
  std::vector<int32_t> loads;
};

TEST_F(FramesTest, DataLoadingCalls) {
  const CodedFrame frame = EncodeFrameOf(cf::kYCbCr8bv422p, 64, 8);
  ASSERT_FALSE(frame.bytes.empty());
  const LoadCase cases[] = {
      {10000, 4096, 0, 0, 0, {0, 4096, 4096, 1808}},
      {10000, 4096, 4, VOREL_HOST_END_OF_DATA, 0, {0, 4096, 4096, 1808}},
      {10000, 4096, 3, VOREL_HOST_END_OF_DATA, VOREL_HOST_END_OF_DATA, {0, 4096, 4096}},
      {10000, 4096, 2, VOREL_HOST_END_OF_DATA, VOREL_HOST_END_OF_DATA, {0, 4096}},
      {8192, 4096, 3, VOREL_HOST_END_OF_DATA, 0, {0, 4096, 4096}},
      {8192, 4096, 1, VOREL_HOST_END_OF_DATA, VOREL_HOST_END_OF_DATA, {0}},
      {10000, 4096, 1, -36, -36, {0}},
      {10000, 4096, 4, -36, -36, {0, 4096, 4096, 1808}},
      {10000, 10000, 2, VOREL_HOST_END_OF_DATA, 0, {0, 10000}},
      {10000, 20000, 0, 0, 0, {0, 10000}},
      {10000, 0, 0, 0, VOREL_HOST_BAD_ARGUMENT, {0}},
      {10000, -1, 0, 0, VOREL_HOST_BAD_ARGUMENT, {0}},
  };
  CodecStatus status = 0;
  const uint32_t k2vuy = Fcc("2vuy");
  const Destination expected = DecodeByEntry(frame, k2vuy, DestinationStride(k2vuy, 64), true, 0, &status);
  ASSERT_EQ(status, 0);
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.dataSize) + " by " + std::to_string(c.bufferSize) + ", call " +
                 std::to_string(c.failingCall) + " answers " + std::to_string(c.status));
    Begin(DecompressorOf(Fcc("Tul3")), cf::kYCbCr8bv422p, 64, 8);
    std::vector<uint8_t> bytes = frame.bytes;
    bytes.resize(static_cast<size_t>(c.dataSize), 0);
    const DataLoading loading{c.bufferSize, c.failingCall, c.status};
    PlacedBuffer coded(bytes, 0);
    Destination d(k2vuy, DestinationStride(k2vuy, 64), 8);
    BaseFrame f = FrameInto(coded.data(), coded.size(), d);
    f.loading = &loading;
    const size_t i = sequence->Base().Frame(f);
    sequence->Base().Finish();
    const p::BaseFrameResult& r = sequence->Base().Result(i);
    EXPECT_EQ(r.begin, c.begin);
    EXPECT_EQ(r.loads, c.loads);
    EXPECT_TRUE(r.startedWithNull);
    EXPECT_EQ(r.drawn, c.begin == 0);
    if (c.begin == 0) {
      EXPECT_EQ(d.pixels.bytes(), expected.pixels.bytes());
    }
  }
}

// Without a data-loading function nothing is allocated for the frame: it
// decodes from the host's bytes.
TEST_F(FramesTest, WithoutDataLoadingNothingIsCopied) {
  const CodedFrame frame = EncodeFrameOf(cf::kRGB8bfp, 16, 4);
  Begin(DecompressorOf(Fcc("Tul1")), cf::kRGB8bfp, 16, 4);
  PlacedBuffer coded(frame.bytes, 0);
  Destination d(32, DestinationStride(32, 16), 4);
  p::BaseSequence& base = sequence->Base();
  const int64_t before = VorelHostGetCounters().allocations;
  base.Frame(FrameInto(coded.data(), coded.size(), d));
  EXPECT_EQ(VorelHostGetCounters().allocations, before);
  const auto* record = static_cast<const unsigned char*>(base.RecordOf(0));
  void* copy;
  std::memcpy(&copy, record + 16448, sizeof copy);
  EXPECT_EQ(copy, nullptr);
  base.Finish();
  EXPECT_EQ(base.Result(0).draw, 0);
}

// ---------------------------------------------------------------------------
// dataSize: the frame's bytes, checked before anything is allocated, called
// or read; 0 without a data-loading function means not known.

TEST_F(FramesTest, DataSizeRefusals) {
  const CodedFrame frame = EncodeFrameOf(cf::kRGB8bfp, 16, 4);
  struct Row {
    int32_t dataSize;
    bool loads;
    int32_t begin;
  };
  const Row rows[] = {{1, false, -19},  {19, false, -19}, {19, true, -19}, {0, true, -19},
                      {-1, false, -50}, {-1, true, -50},  {0, false, 0},   {20, false, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.dataSize) + (row.loads ? " loading" : ""));
    Begin(DecompressorOf(Fcc("Tul1")), cf::kRGB8bfp, 16, 4);
    const DataLoading loading{};
    const int64_t before = VorelHostGetCounters().allocations;
    PlacedBuffer coded(frame.bytes, 0);
    Destination d(32, DestinationStride(32, 16), 4);
    BaseFrame f = FrameInto(coded.data(), coded.size(), d);
    f.dataSize = row.dataSize;
    f.loading = row.loads ? &loading : nullptr;
    const size_t i = sequence->Base().Frame(f);
    if (row.begin != 0) {
      EXPECT_EQ(VorelHostGetCounters().allocations, before);
      EXPECT_TRUE(sequence->Base().Result(i).loads.empty());
    }
    sequence->Base().Finish();
    EXPECT_EQ(sequence->Base().Result(i).begin, row.begin);
    EXPECT_EQ(sequence->Base().Result(i).drawn, row.begin == 0);
    EXPECT_EQ(sequence->Base().Result(i).frameType, 1);
  }
}

// The decoder reads nothing past dataSize: a frame cut short decodes as the
// same bytes followed by zeros, from a host buffer of exactly dataSize bytes
// (a read past it is a fault under AddressSanitizer).
TEST_F(FramesTest, ReadWindowEndsAtDataSize) {
  for (const CodingInfo& info : kCodings) {
    const CodedFrame frame = EncodeFrameOf(info.code, 24, 5, 3);
    if (frame.bytes.size() < 48) continue;
    for (const size_t cut : {frame.bytes.size() / 2, frame.bytes.size() - 1, size_t{kFrameHeaderBytes + 1}}) {
      SCOPED_TRACE(std::string(info.name) + " cut at " + std::to_string(cut));
      Begin(Generic(), info.code, 24, 5);
      const uint32_t format = sequence->Offered().front();
      const std::vector<uint8_t> shortFrame(frame.bytes.begin(), frame.bytes.begin() + static_cast<ptrdiff_t>(cut));
      for (bool loading : {false, true}) {
        PlacedBuffer coded(shortFrame, 0);
        Destination d(format, DestinationStride(format, 24), 5);
        BaseFrame f = FrameInto(coded.data(), coded.size(), d);
        const DataLoading chunks{7};
        f.loading = loading ? &chunks : nullptr;
        const size_t i = sequence->Base().Frame(f);
        sequence->Base().Finish();
        CodedFrame padded = frame;
        std::fill(padded.bytes.begin() + static_cast<ptrdiff_t>(cut), padded.bytes.end(), 0);
        padded.bytes.resize(frame.bytes.size() + 64, 0);
        CodecStatus status = 0;
        const Destination expected = DecodeByEntry(padded, format, d.rowBytes, true, 0, &status);
        EXPECT_EQ(sequence->Base().Result(i).draw, status == 0 ? 0 : kCodecError);
        EXPECT_EQ(d.pixels.bytes(), expected.pixels.bytes()) << (loading ? "copied" : "in place");
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Header forms, codings and destinations.

// The alternate header ("Drov", 0xAD) per decompressor; without the
// coding-format extension bytes 0 to 3 are not looked at, bytes 4 to 15 are.
TEST_F(FramesTest, HeaderForms) {
  struct Row {
    const char* codecType;
    CodingFormat coding;
    bool alternate;
  };
  const Row rows[] = {{"Tul0", cf::kRGB8bfp, true},       {"Tul1", cf::kRGB8bfp, true},
                      {"Tul2", cf::kYCbCr8bv444p, true},  {"Tul3", cf::kYCbCr8bv422p, true},
                      {"Tul4", cf::kYCbCr8bw422p, true},  {"Tul5", cf::kYCbCr10bv444p, false},
                      {"Tul6", cf::kYCbCr10bv422p, false}, {"Tul7", cf::kRGB10bfp, false}};
  const auto decompressorOf = [](const Row& row) {
    const uint32_t type = Code(row.codecType);
    return type == Fcc("Tul0") ? Generic() : DecompressorOf(type);
  };
  ExpectRowFor(
      "rows", "decompressor", Decompressors(), ComponentName, rows,
      [&](const Row& row, const VorelComponent* c) { return decompressorOf(row) == c; });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.codecType);
    const VorelComponent* component = decompressorOf(row);
    Begin(component, row.coding, 8, 2);
    const uint32_t format = sequence->Offered().front();
    EXPECT_EQ(Run(HeaderFrame(row.coding, 600), format).begin, 0);
    EXPECT_EQ(Run(HeaderFrame(row.coding, 600, true), format).begin, row.alternate ? 0 : -19);
    std::vector<uint8_t> onlyDrov = HeaderFrame(row.coding, 600);
    std::memcpy(onlyDrov.data(), "Drov", 4);
    EXPECT_EQ(Run(onlyDrov, format).begin, row.alternate ? 0 : -19);
    std::vector<uint8_t> onlyAd = HeaderFrame(row.coding, 600);
    onlyAd[8] = 0xAD;
    EXPECT_EQ(Run(onlyAd, format).begin, row.alternate ? 0 : -19);
    std::vector<uint8_t> wrongStart = HeaderFrame(row.coding, 600);
    std::memcpy(wrongStart.data(), "Tulj", 4);
    EXPECT_EQ(Run(wrongStart, format).begin, -19);
    // Without the extension: the read's error, bytes 0 to 3 not looked at.
    p::RemoveImageDescriptionExtension(sequence->Description(), Fcc("Drov"), 1);
    EXPECT_EQ(Run(wrongStart, format).begin, VOREL_HOST_NO_EXTENSION);
    for (size_t byte : {4, 7, 8, 9, 15}) {
      std::vector<uint8_t> bad = HeaderFrame(row.coding, 600);
      bad[byte] ^= 0x01;
      EXPECT_EQ(Run(bad, format).begin, -19) << "byte " << byte;
    }
  }
}

// Codings of another codec type, and destinations not served for a coding.
TEST_F(FramesTest, ForeignCodingsAndRefusedDestinations) {
  const uint32_t never[] = {Code("24"),   Code("24BG"), Code("ABGR"), Code("RGBA"),
                            Code("BGRA"), Code("L555"), Code("L565")};
  for (size_t c = 0; c < kDecompressorCount; ++c) {
    const VorelComponent* component = VorelComponentAt(c);
    SCOPED_TRACE(component->name);
    for (const CodingInfo& info : kCodings) {
      Begin(component, info.code, 8, 2);
      const bool ours = c == 0 || info.codecType == component->subtype;
      const uint32_t format = ours ? sequence->Offered().front() : 32;
      EXPECT_EQ(Run(HeaderFrame(info.code, 600), format).begin, ours ? 0 : kCodecError) << info.name;
      for (uint32_t refused : never) EXPECT_EQ(Run(HeaderFrame(info.code, 600), refused).begin, kCodecError);
    }
  }
  // "b48r" for the R'G'B' codings only; "yuvu" for the signed-chroma coding
  // only, in the generic decompressor too.
  struct Row {
    const char* codecType;
    CodingFormat coding;
    const char* format;
    int32_t begin;
  };
  const Row rows[] = {{"Tul0", cf::kRGB8bfp, "b48r", 0},          {"Tul1", cf::kRGBA8bfi, "b48r", 0},
                      {"Tul7", cf::kRGB10bfp, "b48r", 0},         {"Tul0", cf::kYCbCr8bv444p, "b48r", kCodecError},
                      {"Tul3", cf::kYCbCr8bv422p, "b48r", kCodecError}, {"Tul0", cf::kRGB10bfp, "yuvu", kCodecError},
                      {"Tul0", cf::kYCbCr8bw422p, "yuvu", 0},     {"Tul0", cf::kYCbCr8bw422p, "2vuy", kCodecError},
                      {"Tul4", cf::kYCbCr8bw422p, "yuvu", 0},     {"Tul4", cf::kYCbCr8bw422p, "2vuy", kCodecError},
                      {"Tul0", cf::kYCbCr8bv422p, "R10k", 0},     {"Tul0", cf::kYCbCr8bv422p, "2Vuy", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.codecType) + " " + Name(row.coding) + " " + row.format);
    const uint32_t type = Code(row.codecType);
    Begin(type == Fcc("Tul0") ? Generic() : DecompressorOf(type), row.coding, 8, 2);
    const uint32_t format = Code(row.format);
    EXPECT_EQ(Run(HeaderFrame(row.coding, 600), format).begin, row.begin);
  }
}

// The destination is recorded normalised with range 0.
TEST_F(FramesTest, DestinationRecordedNormalised) {
  const std::array<std::pair<uint32_t, uint32_t>, 4> rows{{{Fcc("R10k"), Fcc("F10k")},
                                                           {Fcc("r210"), Fcc("S210")},
                                                           {Fcc("2Vuy"), Fcc("2vuy")},
                                                           {32, 32}}};
  for (const auto& [given, recorded] : rows) {
    Begin(Generic(), cf::kYCbCr8bv422p, 8, 2, 0, 2);
    const std::vector<uint8_t> bytes = HeaderFrame(cf::kYCbCr8bv422p, 600);
    PlacedBuffer coded(bytes, 0);
    Destination d(given, DestinationStride(given, 8), 2);
    sequence->Base().Frame(FrameInto(coded.data(), coded.size(), d));
    uint32_t format;
    std::memcpy(&format, static_cast<const unsigned char*>(sequence->Base().RecordOf(0)) + 12, 4);
    EXPECT_EQ(format, recorded) << Name(given);
    sequence->Base().Finish();
  }
}

// The alpha count: 4 for an alpha coding into an alpha destination; else
// as the host set it.
TEST_F(FramesTest, AlphaCount) {
  struct Row {
    CodingFormat coding;
    const char* format;
    int16_t cmpCount;
  };
  const Row rows[] = {{cf::kYCbCrA8bv4224p, "v408", 4}, {cf::kYCbCr8bv422p, "v408", 0},
                      {cf::kYCbCrA8bv4224p, "2vuy", 0}, {cf::kRGBA8bfp, "b64a", 4},
                      {cf::kRGBA8bfp, "r210", 0},       {cf::kRGB8bfp, "b64a", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(Name(row.coding) + " " + row.format);
    Begin(Generic(), row.coding, 8, 2);
    const uint32_t format = Code(row.format);
    EXPECT_EQ(Run(HeaderFrame(row.coding, 600), format).cmpCount, row.cmpCount);
  }
}

// ---------------------------------------------------------------------------
// Scratch and slots.

// Inline up to the width whose bound fills the record's area, a slot from
// there on, by codec type and width alone.
TEST_F(FramesTest, ScratchByWidth) {
  struct Row {
    const char* codecType;
    CodingFormat coding;
    const char* format;
    int16_t width;
    bool slot;
  };
  const Row rows[] = {{"Tul0", cf::kRGB8bfp, "32", 2049, false},       {"Tul0", cf::kRGB8bfp, "32", 2050, true},
                      {"Tul3", cf::kYCbCr8bv422p, "2vuy", 5467, false}, {"Tul3", cf::kYCbCr8bv422p, "2vuy", 5468, true},
                      {"Tul4", cf::kYCbCr8bw422p, "yuvu", 2046, false}, {"Tul4", cf::kYCbCr8bw422p, "yuvu", 2047, true},
                      {"Tul5", cf::kYCbCr10bv444p, "v410", 3840, true}, {"Tul5", cf::kYCbCr10bv444p, "b64a", 3840, true},
                      {"Tul3", cf::kYCbCrA8bv4224p, "2vuy", 6000, true}, {"Tul1", cf::kRGB8bfp, "32", 4101, false},
                      {"Tul1", cf::kRGB8bfp, "32", 4102, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.codecType) + " " + row.format + " " + std::to_string(row.width));
    const uint32_t type = Code(row.codecType);
    Begin(type == Fcc("Tul0") ? Generic() : DecompressorOf(type), row.coding, row.width, 1, 0, 2);
    const uint32_t format = Code(row.format);
    const std::vector<uint8_t> bytes = HeaderFrame(row.coding, 64);
    PlacedBuffer coded(bytes, 0);
    Destination d(format, DestinationStride(format, row.width), 1);
    sequence->Base().Frame(FrameInto(coded.data(), coded.size(), d));
    EXPECT_EQ(sequence->Base().Result(0).begin, 0);
    EXPECT_EQ(Globals().slotMask, row.slot ? 1u : 0u);
    EXPECT_EQ(Globals().framesInFlight, 1);
    sequence->Base().Finish();
    EXPECT_EQ(Globals().slotMask, 0u);
    EXPECT_EQ(Globals().framesInFlight, 0);
  }
}

// A record off a 16-byte boundary: the inline area only when the bound fits
// from its rounded start; else a slot, or -8972 without a pool.
TEST_F(FramesTest, InlineAreaAfterRounding) {
  for (bool pool : {false, true}) {
    SCOPED_TRACE(pool ? "pool" : "no pool");
    Begin(Generic(), cf::kRGB8bfp, pool ? 2050 : 2049, 1);
    if (pool) {
      VorelImageDescription fixed;
      std::memcpy(&fixed, *sequence->Description(), sizeof fixed);
      fixed.width = 2049;
      std::memcpy(*sequence->Description(), &fixed, sizeof fixed);
    }
    std::vector<uint8_t> bytes = HeaderFrame(cf::kRGB8bfp, 64);
    VorelDecompressParams params = sequence->Params();
    params.conditionFlags = 1;
    params.dstPixMap.pixelFormat = 32;
    std::vector<unsigned char> memory(16456 + 32, 0xA5);
    unsigned char* at = memory.data() + (16 - reinterpret_cast<uintptr_t>(memory.data()) % 16) % 16;
    for (size_t offset : {size_t{0}, size_t{8}}) {
      std::vector<uint8_t> pixels(4 * 2049 + 16);
      VorelSubCodecDecompressRecord record{};
      record.baseAddr = pixels.data();
      record.rowBytes = 4 * 2049;
      record.codecData = reinterpret_cast<const char*>(bytes.data());
      record.userDecompressRecord = at + offset;
      int32_t dataSize = static_cast<int32_t>(bytes.size());
      std::memcpy(*sequence->Description() + offsetof(VorelImageDescription, dataSize), &dataSize, 4);
      const int32_t begin = Call(sequence->Instance(), 0x202, {Slot(&params), Slot(&record), 0});
      const bool inlineFits = offset == 0;
      EXPECT_EQ(begin, inlineFits || pool ? 0 : kCodecError) << offset;
      EXPECT_EQ(Globals().slotMask, !inlineFits && pool ? 1u : 0u) << offset;
      EXPECT_EQ(Call(sequence->Instance(), 0x204, {Slot(&record), 0, 0}), 0);
      EXPECT_EQ(Globals().slotMask, 0u);
    }
  }
}

// Direct frame requests on records of the test's own, to hold frames in any order.
class SlotsTest : public FramesTest {
 protected:
  struct Held {
    std::vector<unsigned char> memory = std::vector<unsigned char>(16456 + 16, 0xA5);
    VorelSubCodecDecompressRecord record{};
  };
  void SetUpSequence() {
    Begin(Generic(), cf::kRGB8bfp, 2050, 1);
    bytes = HeaderFrame(cf::kRGB8bfp, 64);
    int32_t dataSize = static_cast<int32_t>(bytes.size());
    std::memcpy(*sequence->Description() + offsetof(VorelImageDescription, dataSize), &dataSize, 4);
    params = sequence->Params();
    params.conditionFlags = 1;
    params.dstPixMap.pixelFormat = 32;
  }
  int32_t BeginOn(Held& h) {
    auto* at = h.memory.data() + (16 - reinterpret_cast<uintptr_t>(h.memory.data()) % 16) % 16;
    h.record.baseAddr = pixels.data();
    h.record.rowBytes = 4 * 2050;
    h.record.codecData = reinterpret_cast<const char*>(bytes.data());
    h.record.userDecompressRecord = at;
    return Call(sequence->Instance(), 0x202, {Slot(&params), Slot(&h.record), 0});
  }
  int32_t EndOn(Held& h) { return Call(sequence->Instance(), 0x204, {Slot(&h.record), 0, 0}); }
  int32_t DrawOn(Held& h) { return Call(sequence->Instance(), 0x203, {Slot(&h.record)}); }

  std::vector<uint8_t> bytes;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(4 * 2050);
  VorelDecompressParams params{};
};

TEST_F(SlotsTest, LowestFreeSlotFirst) {
  SetUpSequence();
  std::array<Held, 4> held;
  for (size_t i = 0; i < 3; ++i) ASSERT_EQ(BeginOn(held[i]), 0);
  EXPECT_EQ(Globals().slotMask, 0b111u);
  EXPECT_EQ(EndOn(held[1]), 0);
  EXPECT_EQ(Globals().slotMask, 0b101u);
  EXPECT_EQ(BeginOn(held[3]), 0);
  EXPECT_EQ(Globals().slotMask, 0b111u);
  EXPECT_EQ(EndOn(held[0]), 0);
  EXPECT_EQ(Globals().slotMask, 0b110u);
  EXPECT_EQ(Globals().framesInFlight, 2);
  EXPECT_EQ(EndOn(held[2]), 0);
  EXPECT_EQ(EndOn(held[3]), 0);
  EXPECT_EQ(Globals().slotMask, 0u);
  EXPECT_EQ(Globals().framesInFlight, 0);
}

// All 32 slots held: the 33rd frame in flight gets -8977 and decodes
// nothing; after any EndBand a slot is free again.
TEST_F(FramesTest, EverySlotHeld) {
  for (int workers : {0, 8}) {
    SCOPED_TRACE(workers);
    Begin(Generic(), cf::kRGB8bfp, 2050, 1, workers, p::kMaxFramesInFlight);
    const std::vector<uint8_t> bytes = HeaderFrame(cf::kRGB8bfp, 64);
    PlacedBuffer coded(bytes, 0);
    std::vector<Destination> d;
    d.reserve(34);
    for (int i = 0; i < 33; ++i) {
      d.emplace_back(32, 4 * 2050, 1);
      sequence->Base().Frame(FrameInto(coded.data(), coded.size(), d.back()));
    }
    EXPECT_EQ(Globals().slotMask, UINT32_MAX);
    EXPECT_EQ(sequence->Base().Result(32).begin, -8977);
    EXPECT_FALSE(sequence->Base().Result(32).drawn);
    // The 34th ends the oldest (slot 0) to make room, then takes slot 0.
    d.emplace_back(32, 4 * 2050, 1);
    sequence->Base().Frame(FrameInto(coded.data(), coded.size(), d.back()));
    EXPECT_EQ(sequence->Base().Result(33).begin, 0);
    EXPECT_EQ(Globals().slotMask, UINT32_MAX);
    sequence->Base().Finish();
    EXPECT_EQ(Globals().slotMask, 0u);
    for (int i = 0; i < 34; ++i) EXPECT_EQ(sequence->Base().Result(static_cast<size_t>(i)).end, 0);
  }
}

// Without the pool Preflight could not make, wide frames get -8972.
TEST_F(FramesTest, NoPoolNoWideFrame) {
  auto s = std::make_unique<HostSequence>(Generic(), cf::kRGB8bfp, 2050, 1);
  VorelHostFailNth(VOREL_OP_ALLOCATE, 1);
  EXPECT_EQ(s->Begin(0, 1), VOREL_HOST_OUT_OF_MEMORY);
  sequence = std::move(s);
  EXPECT_EQ(Run(HeaderFrame(cf::kRGB8bfp, 64), 32).begin, kCodecError);
  EXPECT_EQ(Globals().framesInFlight, 0);
}

// Preflight while a frame is prepared and not ended: -50 and nothing changed.
TEST_F(SlotsTest, PreflightRefusedWhileFramesInFlight) {
  SetUpSequence();
  Held held;
  ASSERT_EQ(BeginOn(held), 0);
  void* const pool = Globals().slots[0];
  const uint32_t mask = Globals().slotMask;
  const int32_t gamma = Globals().gamma;
  VorelImageDescription fixed;
  std::memcpy(&fixed, *sequence->Description(), sizeof fixed);
  fixed.width = 6000;
  std::memcpy(*sequence->Description(), &fixed, sizeof fixed);
  VorelDecompressParams again = sequence->Params();
  EXPECT_EQ(Call(sequence->Instance(), 0x200, {Slot(&again)}), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(Globals().slots[0], pool);
  EXPECT_EQ(Globals().slotMask, mask);
  EXPECT_EQ(Globals().gamma, gamma);
  EXPECT_EQ(EndOn(held), 0);
  EXPECT_EQ(Call(sequence->Instance(), 0x200, {Slot(&again)}), 0);
  EXPECT_NE(Globals().slotSize, 0u);
}

// The record's life: DrawBand refuses a record no successful BeginBand
// prepared; EndBand releases only what the record holds, once.
TEST_F(SlotsTest, RecordLife) {
  SetUpSequence();
  Held untouched;
  auto* at = untouched.memory.data() + (16 - reinterpret_cast<uintptr_t>(untouched.memory.data()) % 16) % 16;
  untouched.record = {pixels.data(), 4 * 2050, reinterpret_cast<const char*>(bytes.data()), {}, at, 0};
  EXPECT_EQ(DrawOn(untouched), kCodecError);
  EXPECT_EQ(EndOn(untouched), 0);  // nothing marked: nothing freed
  // A BeginBand that fails leaves the record empty.
  Held refused;
  params.dstPixMap.pixelFormat = 24;
  EXPECT_EQ(BeginOn(refused), kCodecError);
  EXPECT_EQ(DrawOn(refused), kCodecError);
  EXPECT_EQ(EndOn(refused), 0);
  params.dstPixMap.pixelFormat = 32;
  // A later band (bit 0 of conditionFlags clear) prepares nothing.
  Held later;
  params.conditionFlags = 0;
  EXPECT_EQ(BeginOn(later), 0);
  EXPECT_EQ(DrawOn(later), kCodecError);
  EXPECT_EQ(EndOn(later), 0);
  params.conditionFlags = 1;
  // A failed DrawBand still releases the slot; a second EndBand changes
  // nothing.
  Held failed;
  ASSERT_EQ(BeginOn(failed), 0);
  EXPECT_EQ(Globals().slotMask, 1u);
  failed.record.baseAddr = nullptr;
  EXPECT_EQ(DrawOn(failed), kCodecError);
  EXPECT_EQ(EndOn(failed), 0);
  EXPECT_EQ(EndOn(failed), 0);
  EXPECT_EQ(Globals().slotMask, 0u);
  EXPECT_EQ(Globals().framesInFlight, 0);
  // Null arguments.
  EXPECT_EQ(Call(sequence->Instance(), 0x202, {0, Slot(&failed.record), 0}), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(Call(sequence->Instance(), 0x202, {Slot(&params), 0, 0}), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(Call(sequence->Instance(), 0x203, {0}), kCodecError);
  EXPECT_EQ(Call(sequence->Instance(), 0x204, {0, 0, 0}), VOREL_HOST_BAD_ARGUMENT);
  VorelSubCodecDecompressRecord noFrame{};
  EXPECT_EQ(Call(sequence->Instance(), 0x204, {Slot(&noFrame), 0, 0}), VOREL_HOST_BAD_ARGUMENT);
}

// ---------------------------------------------------------------------------
// DrawBand's own tests.

// The "v210" minimum stride: 4 * ((4 * ((w + 1) / 2) + 2) / 3); negative
// strides refused.
TEST_F(FramesTest, V210Strides) {
  struct Row {
    int16_t width;
    int32_t rowBytes;
    bool passes;
  };
  const Row rows[] = {{1920, 5120, true}, {1920, 5119, false}, {1280, 3416, true}, {1280, 3415, false},
                      {1, 8, true},       {1, 7, false},       {1, -8, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + " " + std::to_string(row.rowBytes));
    const CodedFrame frame = EncodeFrameOf(cf::kYCbCr8bv422p, row.width, 1);
    Begin(DecompressorOf(Fcc("Tul3")), cf::kYCbCr8bv422p, row.width, 1);
    const int32_t stride = row.rowBytes < 0 ? 0 : row.rowBytes;
    PlacedBuffer coded(frame.bytes, 0);
    Destination d(Fcc("v210"), std::max(stride, 16), 1);
    BaseFrame f = FrameInto(coded.data(), coded.size(), d);
    f.rowBytes = row.rowBytes;
    if (row.rowBytes < 0) f.baseAddr = d.pixels.data();
    const size_t i = sequence->Base().Frame(f);
    sequence->Base().Finish();
    const int32_t draw = sequence->Base().Result(i).draw;
    if (row.passes) {
      EXPECT_NE(draw, -2034);
      if (row.rowBytes >= StoredRowBytes(pf::kv210, row.width)) {
        EXPECT_EQ(draw, 0);
      }
    } else {
      EXPECT_EQ(draw, -2034);
      EXPECT_EQ(d.pixels.bytes(), std::vector<uint8_t>(d.pixels.size(), 0x3C));
    }
  }
}

// The decode flags DrawBand builds: vector code only with the MMX and
// vector switches, SSE only with it; a vector pair at a stride of 16 with
// vector code but no SSE is refused by the decoder.
TEST_F(FramesTest, DecodeFlags) {
  CodingFormat coding = 0;
  uint32_t format = 0;
  for (const CodingInfo& info : kCodings)
    for (const PixelFormatInfo& f : kPixelFormats)
      if (coding == 0 && HasVectorDecode(f.code, info.code) && !EncodeFrameOf(info.code, 16, 2).bytes.empty() &&
          components::Serves(0, info.code, f.code)) {
        coding = info.code;
        format = f.code;
      }
  ASSERT_NE(coding, 0u);
  const CodedFrame frame = EncodeFrameOf(coding, 16, 2);
  struct Row {
    int32_t mmx, vector, sse;
    int32_t draw;
  };
  const Row rows[] = {{1, 1, 1, 0}, {1, 1, 0, kCodecError}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.mmx) + std::to_string(row.vector) + std::to_string(row.sse));
    if (row.sse != 0 && IsSSEAvailable() == 0) continue;
    Begin(Generic(), coding, 16, 2);
    Globals().mmxAvailable = row.mmx;
    Globals().vectorEnabled = row.vector;
    Globals().sseAvailable = row.sse;
    const int32_t stride = (DestinationStride(format, 16) + 15) / 16 * 16;
    const p::BaseFrameResult r = Run(frame.bytes, format, nullptr, -1, stride);
    EXPECT_EQ(r.draw, row.draw);
  }
}

}  // namespace
}  // namespace vorel::test
