// The compressors' frame coding: the first frame's description, the frame
// each compressor writes against its family's own encode, verification with
// a corrupted stream, the size bound, and nothing alive after Close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "components/family_binding.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "platform/platform.h"
#include "platform/state.h"
#include "support/compress_host.h"
#include "support/decode_host.h"
#include "support/host.h"
#include "support/table_rows.h"

namespace vorel::test {
namespace {

namespace p = vorel::platform;
using components::BindingOf;

constexpr size_t kCompressors = 8;
static_assert(kCompressors == kCompressorCount,
              "kCodecTypes and the other tables of a row per compressor have no row for some compressor");
const char* const kCodecTypes[] = {"Tul0", "Tul7", "Tul1", "Tul5", "Tul2", "Tul6", "Tul3", "Tul4"};
static_assert(std::size(kCodecTypes) == kCompressors, "kCodecTypes has no row for some compressor");
constexpr size_t kGeneric = 0, kTul2 = 4, kTul4 = 7;
uint32_t Code(const char* s) { return VOREL_FOURCC(s[0], s[1], s[2], s[3]); }
// The codec type a compressor's own encode entry point belongs to (0: the
// universal one).
uint32_t EncoderOf(size_t i) { return i == kGeneric ? 0 : Code(kCodecTypes[i]); }

constexpr uint32_t kFirst = 0x5;  // first band of the first frame

// A frame to code: the description, the source image and the coded buffer.
struct Frame {
  VorelHandle description = nullptr;
  VorelCompressParams params{};
  std::vector<uint8_t> source, data;

  Frame(size_t compressor, int16_t width, int16_t height, uint32_t format, int16_t depth) {
    description = VorelHostNewImageDescription(Code(kCodecTypes[compressor]), width, height);
    std::memcpy(*description + offsetof(VorelImageDescription, depth), &depth, sizeof depth);
    const int32_t rowBytes = 16 * width + 16;
    source.resize(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
    uint32_t x = 0x12345678u ^ format;
    for (uint8_t& b : source) {
      x = x * 1103515245u + 12345u;
      b = static_cast<uint8_t>(x >> 23);
    }
    data.assign(static_cast<size_t>(width) * height * 40 + 4096, 0xEE);
    params.imageDescription = description;
    params.srcPixMap.baseAddr = source.data();
    params.srcPixMap.rowBytes = rowBytes;
    params.srcPixMap.pixelFormat = format;
    params.srcPixMap.gamma = 0x23333;
    params.srcPixMap.cmpCount = 3;
    params.data = data.data();
    params.conditionFlags = kFirst;
  }
  ~Frame() { p::DisposeHandle(description); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  VorelImageDescription Fixed() const {
    VorelImageDescription d;
    std::memcpy(&d, *description, sizeof d);
    return d;
  }
};

void StoreDataSize(Frame& f, int32_t size) {
  std::memcpy(*f.description + offsetof(VorelImageDescription, dataSize), &size, sizeof size);
}

class BandCompressTest : public HostTest {
 protected:
  void TearDown() override {
    components::g_afterEncode = nullptr;
    for (VorelInstance instance : open_) VorelHostClose(instance);
    EXPECT_TRUE(NothingAlive());
    HostTest::TearDown();
  }
  VorelInstance Open(size_t i) {
    VorelInstance instance = nullptr;
    EXPECT_EQ(VorelHostOpen(CompressorAt(i), &instance), 0);
    open_.push_back(instance);
    // The generic compressor's sequence codec type, as PreCompress takes
    // it from the description.
    if (i == kGeneric) Record(instance).codecType = Code("Tul0");
    return instance;
  }
  static VorelCompressorGlobals& Record(VorelInstance instance) {
    return *static_cast<VorelCompressorGlobals*>(instance->storage);
  }
  static int32_t Compress(VorelInstance instance, Frame& f) {
    const int32_t result = Call(instance, 4, {Slot(&f.params)});
    EXPECT_EQ(Record(instance).busy, 0);
    return result;
  }

 private:
  std::vector<VorelInstance> open_;
};

TEST_F(BandCompressTest, NullArgumentsLeaveBusyAlone) {
  for (size_t i = 0; i < kCompressors; ++i) {
    VorelInstance instance = Open(i);
    Record(instance).busy = 3;
    VorelCompressParams none{};
    EXPECT_EQ(Call(instance, 4, {Slot(&none)}), VOREL_HOST_BAD_ARGUMENT);
    VorelHandle empty = p::NewEmptyHandle();
    none.imageDescription = empty;
    EXPECT_EQ(Call(instance, 4, {Slot(&none)}), VOREL_HOST_BAD_ARGUMENT);
    p::DisposeHandle(empty);
    EXPECT_EQ(Record(instance).busy, 3);
    Record(instance).busy = 0;
    // No instance record.
    Frame f(i, 4, 2, 32, 24);
    EXPECT_EQ(Direct(CompressorAt(i)->entry, nullptr, 4, 1, {Slot(&f.params)}), VOREL_HOST_BAD_ARGUMENT);
  }
}

// BandCompress codes the format the source pixel map names on the frame,
// whatever PreCompress asked for: "b64a" handed to a sequence begun on
// "2vuy" gives the frame of a sequence begun on "b64a". It codes what
// PreCompress asks for but "V210", "uyvy" and the Windows "V422" read
// little-endian (no encoder reads them) and "UYVY" in "Tul4", and refuses
// the formats for which PreCompress asks for 32 as they are (-8972; -108 in
// the generic compressor for those its encoder codes outside its choice of
// codings, whose frames have no bound).
TEST_F(BandCompressTest, CodesTheFormatThePixelMapNames) {
  struct Coded {
    int32_t preCompress, result;
    uint32_t wanted;
    std::vector<uint8_t> frame;
  };
  const auto sequence = [&](size_t i, uint32_t pixMap, uint32_t given) {
    VorelInstance instance = Open(i);
    Frame f(i, 8, 2, pixMap, 24);
    for (size_t k = 0; k < f.source.size(); ++k) f.source[k] = NoiseByte(k, 7);  // the same for every format
    VorelCodecCapabilities capabilities{};
    f.params.capabilities = &capabilities;
    Coded c;
    c.preCompress = Call(instance, VOREL_COMPRESSOR_PRE_COMPRESS, {Slot(&f.params)});
    c.wanted = f.params.wantedSourcePixelType;
    f.params.srcPixMap.pixelFormat = given;
    c.result = Compress(instance, f);
    if (c.result == 0) c.frame.assign(f.data.begin(), f.data.begin() + f.Fixed().dataSize);
    return c;
  };
  for (size_t i = 0; i < kCompressors; ++i) {
    SCOPED_TRACE(kCodecTypes[i]);
    if (i == kTul4) {
      const Coded asked = sequence(i, Code("UYVY"), Code("UYVY"));
      EXPECT_EQ(asked.preCompress, 0);
      EXPECT_EQ(asked.wanted, Code("UYVY"));
      EXPECT_EQ(asked.result, VOREL_COMPONENT_CODEC_ERROR);
      const Coded own = sequence(i, Code("yuvu"), Code("yuvu"));
      ASSERT_EQ(own.result, 0);
      EXPECT_EQ(sequence(i, Code("UYVY"), Code("yuvu")).frame, own.frame);
      EXPECT_EQ(sequence(i, Code("yuvu"), Code("yuv2")).frame, own.frame);
      EXPECT_EQ(sequence(i, Code("yuvu"), Code("2vuy")).result, VOREL_COMPONENT_CODEC_ERROR);
      continue;
    }
    const Coded own = sequence(i, Code("b64a"), Code("b64a"));
    ASSERT_EQ(own.result, 0);
    const Coded handed = sequence(i, Code("2vuy"), Code("b64a"));
    EXPECT_EQ(handed.wanted, Code("2vuy"));
    EXPECT_EQ(handed.result, 0);
    EXPECT_EQ(handed.frame, own.frame);
    for (const uint32_t unread : {Code("V210"), Code("uyvy"), uint32_t{0x32323456}}) {
      const Coded c = sequence(i, unread, unread);
      EXPECT_EQ(c.preCompress, 0) << unread;
      EXPECT_EQ(c.wanted, unread) << unread;
      EXPECT_EQ(c.result, VOREL_COMPONENT_CODEC_ERROR) << unread;
    }
    for (const uint32_t folded : {16u, Code("L555"), Code("L565"), 24u, Code("24BG"), Code("ABGR"), Code("RGBA"),
                                  Code("BGRA")}) {
      const bool bound = folded == 24 || folded == Code("24BG") || folded == Code("ABGR") || folded == Code("BGRA");
      const Coded c = sequence(i, folded, folded);
      EXPECT_EQ(c.wanted, 32u) << folded;
      EXPECT_EQ(c.result, i == kGeneric && bound ? VOREL_HOST_OUT_OF_MEMORY : VOREL_COMPONENT_CODEC_ERROR) << folded;
      EXPECT_EQ(sequence(i, folded, 32).result, 0) << folded;
    }
  }
}

// What the first frame learns from the description stays in the instance:
// a later frame reads none of the description's extensions.
TEST_F(BandCompressTest, FirstFrameValuesStayInTheInstance) {
  constexpr size_t kTul3 = 6;
  VorelInstance instance = Open(kTul3);
  Record(instance).destSetting = 1;
  Frame f(kTul3, 8, 2, Code("2vuy"), 24);
  ASSERT_EQ(AddExtension(f.description, Code("fiel"), {1, 0}), 0);
  ASSERT_EQ(AddExtension(f.description, Code("Rnge"), {2}), 0);
  ASSERT_EQ(SetImageDescriptionVideoStandard(f.description, 1), 0);
  ASSERT_EQ(Compress(instance, f), 0);
  EXPECT_EQ(Record(instance).scanSetting, 1);
  EXPECT_EQ(Record(instance).rangeSetting, 2);
  EXPECT_EQ(Record(instance).videoSetting, 1);
  EXPECT_EQ(Record(instance).codingFormat, cf::kYCbCr8bv422p);
  // A later frame with a description that would say otherwise.
  Frame later(kTul3, 8, 2, Code("2vuy"), 24);
  later.params.conditionFlags = 0x1;  // first band only
  ASSERT_EQ(AddExtension(later.description, Code("fiel"), {2, 0}), 0);
  ASSERT_EQ(SetImageDescriptionVideoStandard(later.description, 2), 0);
  ASSERT_EQ(Compress(instance, later), 0);
  EXPECT_EQ(Record(instance).scanSetting, 1);
  EXPECT_EQ(Record(instance).videoSetting, 1);
  EXPECT_EQ(ExtensionCount(later.description, Code("Drov")), 0);
  EXPECT_EQ(std::vector<uint8_t>(later.data.begin() + 16, later.data.begin() + 20),
            std::vector<uint8_t>(f.data.begin() + 16, f.data.begin() + 20));
}

// A source of each compressor; `exact` where the coding holds the source's
// own samples, so that the verification decodes it back as it is (the
// "Tul7" source's 16-bit samples are coded in 10 bits).
struct Exact {
  size_t compressor;
  const char* format;
  int16_t depth;
  bool exact;
};
const Exact kExact[] = {{0, "\0\0\0 ", 24, true}, {0, "\0\0\0 ", 32, true}, {1, "b64a", 24, false},
                        {1, "b64a", 32, false},   {2, "\0\0\0 ", 24, true}, {2, "\0\0\0 ", 32, true},
                        {3, "v410", 24, true},    {4, "v408", 24, true},    {4, "v408", 32, true},
                        {5, "v210", 24, true},    {6, "2vuy", 24, true},    {7, "yuvu", 24, true}};
uint32_t FormatOf(const char* s) { return s[0] == 0 ? 32 : Code(s); }

// The frame's bytes: those of the family's own encode of the same image,
// then zeros up to the size; "Drov" is the header's coding; a second run
// gives the same bytes.
TEST_F(BandCompressTest, FramesEqualTheFamilysEncode) {
  ExpectRowFor(
      "kExact", "compressor", Compressors(), ComponentName, kExact,
      [](const Exact& e, const VorelComponent* c) { return CompressorAt(e.compressor) == c; });
  for (const Exact& e : kExact) {
    for (int scan : {1, 2}) {
      for (int verify : {0, 1}) {
        if (verify != 0 && !e.exact) continue;
        SCOPED_TRACE(std::string(kCodecTypes[e.compressor]) + " " + std::to_string(FormatOf(e.format)) + " depth " +
                     std::to_string(e.depth) + " scan " + std::to_string(scan) + " verify " +
                     std::to_string(verify));
        VorelInstance instance = Open(e.compressor);
        Record(instance).scanSetting = scan;
        Record(instance).verifySetting = verify;
        Record(instance).destSetting = 1;
        Frame f(e.compressor, 9, 5, FormatOf(e.format), e.depth);
        const int32_t result = Compress(instance, f);
        if (!BindingOf(EncoderOf(e.compressor)).Built()) {
          EXPECT_EQ(result, VOREL_COMPONENT_CODEC_ERROR);
          continue;
        }
        ASSERT_EQ(result, 0);
        const VorelImageDescription d = f.Fixed();
        const bool alpha = e.depth == 32;
        std::vector<uint8_t> reference(f.data.size(), 0);
        int32_t wordPos = 0;
        uint32_t bitPos = 0;
        const int32_t matrix = e.compressor == kGeneric || e.compressor == kTul4 ? 0 : Record(instance).videoSetting;
        ASSERT_EQ(BindingOf(EncoderOf(e.compressor))
                      .Encode(FormatOf(e.format), (alpha ? VOREL_CODING_KEEP_ALPHA : 0u) |
                                                      (scan == 2 ? VOREL_CODING_INTERLACED : 0u),
                              9, 5, f.params.srcPixMap.rowBytes, f.source.data(), matrix, &wordPos, &bitPos,
                              reference.data()),
                  0);
        const size_t size = (static_cast<size_t>(wordPos) * 32 + bitPos + 7) / 8;
        ASSERT_EQ(static_cast<size_t>(d.dataSize), size);
        const size_t end = (static_cast<size_t>(wordPos) - 5 + (bitPos > 0 ? 1 : 0)) * 4;
        EXPECT_EQ(0, std::memcmp(f.data.data(), reference.data(), end));
        for (size_t k = end; k < size; ++k) ASSERT_EQ(f.data[k], 0) << k;
        EXPECT_EQ(ExtensionBytes(f.description, Code("Drov")),
                  std::vector<uint8_t>(f.data.begin() + 16, f.data.begin() + 20));
        EXPECT_EQ(ExtensionCount(f.description, Code("Drov")), 1);
        // Coded again as a later frame: the same bytes.
        const std::vector<uint8_t> first(f.data.begin(), f.data.begin() + static_cast<ptrdiff_t>(size));
        std::fill(f.data.begin(), f.data.end(), uint8_t{0x5A});
        f.params.conditionFlags = 0;
        ASSERT_EQ(Compress(instance, f), 0);
        EXPECT_EQ(first, std::vector<uint8_t>(f.data.begin(), f.data.begin() + static_cast<ptrdiff_t>(size)));
      }
    }
  }
}

// Every cell of every compressor's coding choice: the frame is coded and
// "Drov" names the coding the frame's header carries; a format outside the
// column is refused.
TEST_F(BandCompressTest, DrovIsTheHeadersCodingInEveryCell) {
  const std::vector<std::string> all = {"2vuy", "yuvs", "UYVY", "yuvu", "v210", "v216", "Y216", "v410",
                                        "V416", "r4fl", "v408", "VUYA", "r408", "b64a", "L64A", "A46L",
                                        "b48r", "F10k", "S10k", "F210", "S210", "VRGB", "\0\0\0 "};
  // The formats each column leaves out.
  const std::vector<std::string> left[] = {
      {},
      {"yuvu"},
      {"yuvu"},
      {"yuvu", "b48r"},
      {"yuvu", "b48r"},
      {"yuvu", "b48r"},
      {"yuvu", "b48r"},
      {"2vuy", "yuvs", "UYVY", "v210", "v216", "Y216", "v410", "V416", "r4fl", "v408", "VUYA", "r408", "b64a",
       "L64A", "A46L", "b48r", "F10k", "S10k", "F210", "S210", "VRGB", "\0\0\0 "}};
  static_assert(std::size(left) == kCompressors, "left has no row for some compressor");
  for (size_t i = 0; i < kCompressors; ++i) {
    for (const std::string& name : all) {
      const bool in = std::find(left[i].begin(), left[i].end(), name) == left[i].end();
      for (int16_t depth : {int16_t{24}, int16_t{32}}) {
        for (int scan : {1, 2}) {
          SCOPED_TRACE(std::string(kCodecTypes[i]) + " " + name + " depth " + std::to_string(depth) + " scan " +
                       std::to_string(scan));
          VorelInstance instance = Open(i);
          Record(instance).scanSetting = scan;
          Record(instance).destSetting = 1;
          Frame f(i, 7, 3, FormatOf(name.c_str()), depth);
          const int32_t result = Compress(instance, f);
          if (!in) {
            EXPECT_EQ(result, VOREL_COMPONENT_CODEC_ERROR);
            continue;
          }
          ASSERT_EQ(result, 0);
          EXPECT_EQ(ExtensionBytes(f.description, Code("Drov")),
                    std::vector<uint8_t>(f.data.begin() + 16, f.data.begin() + 20));
          const CodingFormat coding = Record(instance).codingFormat;
          const CodingInfo* info = FindCoding(coding);
          ASSERT_NE(info, nullptr);
          EXPECT_EQ(info->interlaced, scan == 2);
          if (i != kGeneric) {
            EXPECT_EQ(f.Fixed().cType, info->codecType);
          }
        }
      }
    }
  }
}

// The "v210" stride, the verification buffers made at the frame (-108 when
// they cannot be), and "sgbt" in the description.
TEST_F(BandCompressTest, StrideBuffersAndSignificantBits) {
  constexpr size_t kTul6 = 5, kTul3 = 6;
  struct Stride {
    int16_t width;
    int32_t least;
  };
  for (const Stride& r : {Stride{1, 8}, Stride{6, 16}, Stride{1920, 5120}}) {
    for (int32_t rowBytes : {r.least - 1, r.least}) {
      VorelInstance instance = Open(kTul6);
      Record(instance).destSetting = 1;
      Frame f(kTul6, r.width, 8, Code("v210"), 24);
      f.params.srcPixMap.rowBytes = rowBytes;
      // One byte short: refused before anything is coded; else coded (a
      // frame of width 1 may still fail the size test after it).
      const int32_t result = Compress(instance, f);
      if (rowBytes < r.least) {
        EXPECT_EQ(result, VOREL_COMPONENT_BAD_ROW_BYTES) << r.width;
        EXPECT_EQ(f.Fixed().dataSize, 0);
      } else {
        EXPECT_NE(result, VOREL_COMPONENT_BAD_ROW_BYTES) << r.width;
        EXPECT_GT(f.Fixed().dataSize, 0);
      }
    }
  }
  // Verification switched on after sequence setup: the buffers are made at
  // the frame, or the frame is refused when they cannot be.
  VorelInstance instance = Open(kTul3);
  Record(instance).destSetting = 1;
  Record(instance).verifySetting = 1;
  Frame f(kTul3, 8, 2, Code("2vuy"), 24);
  VorelHostFailNth(VOREL_OP_ALLOCATE, 1);
  EXPECT_EQ(Compress(instance, f), VOREL_HOST_OUT_OF_MEMORY);
  EXPECT_EQ(f.Fixed().dataSize, 0);
  f.params.conditionFlags = 0;
  EXPECT_EQ(Compress(instance, f), 0);
  EXPECT_NE(Record(instance).verifyImage, nullptr);
  // "sgbt" of 16: the generic compressor's gate refuses an 8-bit source;
  // a family compressor writes its coding's depth.
  for (size_t i : {kGeneric, kTul3}) {
    VorelInstance c = Open(i);
    Record(c).destSetting = 0;
    Frame g(i, 8, 2, i == kGeneric ? 32 : Code("2vuy"), 24);
    ASSERT_EQ(AddExtension(g.description, Code("sgbt"), {16}), 0);
    EXPECT_EQ(Compress(c, g), i == kGeneric ? VOREL_COMPONENT_CODEC_ERROR : 0);
    EXPECT_EQ(ExtensionBytes(g.description, Code("sgbt")), std::vector<uint8_t>{uint8_t(i == kGeneric ? 16 : 8)});
  }
}

// The encoder's warnings end the frame with -8972 like its faults, though
// it coded the frame: data off a 4-byte boundary (20), a source base
// address or stride off its layout's boundary (16, 17: 4 bytes for "v410"
// and 32, 2 for "b48r"); nothing is recorded. On the boundary the same
// frame codes.
TEST_F(BandCompressTest, EncoderWarningsEndTheFrame) {
  constexpr size_t kTul7 = 1, kTul5 = 3;
  struct Row {
    size_t compressor;
    const char* format;
    size_t dataOffset, baseOffset;
    int32_t strideOffset;
    int32_t result;
  };
  const Row rows[] = {
      {kTul5, "v410", 0, 0, 0, 0},
      {kTul5, "v410", 1, 0, 0, VOREL_COMPONENT_CODEC_ERROR},
      {kTul5, "v410", 2, 0, 0, VOREL_COMPONENT_CODEC_ERROR},
      {kTul5, "v410", 4, 0, 0, 0},
      {kTul5, "v410", 0, 2, 0, VOREL_COMPONENT_CODEC_ERROR},
      {kTul5, "v410", 0, 0, 2, VOREL_COMPONENT_CODEC_ERROR},
      {kGeneric, "32", 3, 0, 0, VOREL_COMPONENT_CODEC_ERROR},
      {kGeneric, "32", 0, 1, 0, VOREL_COMPONENT_CODEC_ERROR},
      {kGeneric, "32", 0, 4, 4, 0},
      {kTul7, "b48r", 0, 2, 2, 0},
      {kTul7, "b48r", 0, 1, 0, VOREL_COMPONENT_CODEC_ERROR},
      {kTul7, "b48r", 0, 0, 1, VOREL_COMPONENT_CODEC_ERROR},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(kCodecTypes[r.compressor]) + " " + r.format + " data +" + std::to_string(r.dataOffset) +
                 ", base +" + std::to_string(r.baseOffset) + ", stride +" + std::to_string(r.strideOffset));
    VorelInstance instance = Open(r.compressor);
    const uint32_t format = std::string(r.format) == "32" ? 32 : Code(r.format);
    Frame f(r.compressor, 64, 64, format, 24);
    f.params.data = f.data.data() + r.dataOffset;
    f.params.srcPixMap.baseAddr = f.source.data() + r.baseOffset;
    f.params.srcPixMap.rowBytes -= 16 - r.strideOffset;
    EXPECT_EQ(Compress(instance, f), r.result);
    if (r.result == 0) {
      EXPECT_GT(f.Fixed().dataSize, 0);
    } else {
      EXPECT_EQ(f.Fixed().dataSize, 0);
    }
  }
}

// End to end: each compressor's frames, with and without verification,
// decoded through the generic decompressor and the one of the frame's codec
// type into every destination offered, equal to the library's decode of the
// frame; into the source's own format (where offered), equal to the source.
TEST_F(BandCompressTest, CompressedFramesDecodeThroughTheDecompressors) {
  constexpr int16_t kWidth = 11, kHeight = 4;
  for (const Exact& e : kExact) {
    for (int scan : {1, 2}) {
      for (int verify : {0, 1}) {
        if (verify != 0 && !e.exact) continue;
        VorelInstance instance = Open(e.compressor);
        Record(instance).scanSetting = scan;
        Record(instance).verifySetting = verify;
        Record(instance).destSetting = 1;
        Frame f(e.compressor, kWidth, kHeight, FormatOf(e.format), e.depth);
        ASSERT_EQ(Compress(instance, f), 0);
        CodedFrame frame;
        std::memcpy(&frame.coding, f.data.data() + 16, 4);
        frame.coding = JU(frame.coding);
        frame.width = kWidth;
        frame.height = kHeight;
        frame.bytes.assign(f.data.begin(), f.data.begin() + f.Fixed().dataSize);
        const uint32_t source = FormatOf(e.format);
        for (const VorelComponent* component : {VorelComponentAt(0), DecompressorOf(sf4(frame.coding))}) {
          SCOPED_TRACE(std::string(kCodecTypes[e.compressor]) + " depth " + std::to_string(e.depth) + " scan " +
                       std::to_string(scan) + " verify " + std::to_string(verify) + " " + component->name);
          HostSequence sequence(component, frame.coding, kWidth, kHeight);
          ASSERT_EQ(sequence.Begin(0, 1), 0);
          const std::vector<uint32_t> offered = sequence.Offered();
          ASSERT_FALSE(offered.empty());
          bool sourceOffered = false;
          for (uint32_t format : offered) {
            Destination d(format, DestinationStride(format, kWidth), kHeight);
            PlacedBuffer coded(frame.bytes, 0);
            const size_t i = sequence.Base().Frame(FrameInto(coded.data(), coded.size(), d));
            sequence.Base().Finish();
            ASSERT_EQ(sequence.Base().Result(i).begin, 0) << format;
            CodecStatus status = 0;
            const Destination expected = DecodeByEntry(frame, format, d.rowBytes, true, 0, &status);
            if (status != 0) continue;
            EXPECT_EQ(sequence.Base().Result(i).draw, 0) << format;
            EXPECT_EQ(d.pixels.bytes(), expected.pixels.bytes()) << format;
            if (e.exact && format == source) {
              sourceOffered = true;
              const auto* image = static_cast<const uint8_t*>(d.pixels.data());
              EXPECT_EQ(e.compressor == kTul4
                            ? i0v(kWidth, kHeight, f.params.srcPixMap.rowBytes, f.source.data(), d.rowBytes, image)
                            : i0F(source, e.depth == 32 ? 2 : 0, kWidth, kHeight, f.params.srcPixMap.rowBytes,
                                  f.source.data(), d.rowBytes, image),
                        0);
            }
          }
          if (e.exact && component != VorelComponentAt(0)) {
            EXPECT_TRUE(sourceOffered);
          }
        }
      }
    }
  }
}

// A coded bit flipped between the encode and the verification is caught,
// for every compressor, source its column takes (in the coding's own
// layout or converted by the encoder), depth and scan; the same frame
// unflipped is accepted.
TEST_F(BandCompressTest, AFlippedBitFailsVerification) {
  static size_t bit = 0;
  static bool flip = false;
  components::g_afterEncode = [](void* data, int32_t*, uint32_t*) {
    if (flip) static_cast<uint8_t*>(data)[20 + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
  };
  ForEachChoiceCell([&](size_t i, uint32_t format, int16_t depth, int32_t scan) {
    if (depth == 32 && !KeepsAlpha(format, depth)) return;
    for (bit = 0; bit < 72; bit += 7) {
      for (bool flipped : {false, true}) {
        if (!flipped && bit != 0) continue;
        flip = flipped;
        SCOPED_TRACE(std::string(kCodecTypes[i]) + " " + std::to_string(format) + " depth " + std::to_string(depth) +
                     " scan " + std::to_string(scan) + " bit " + std::to_string(bit) + (flipped ? " flipped" : ""));
        VorelInstance instance = Open(i);
        Record(instance).verifySetting = 1;
        Record(instance).destSetting = 1;
        Record(instance).scanSetting = scan;
        Frame f(i, 9, 5, format, depth);
        const int32_t result = Compress(instance, f);
        if (!flipped) {
          EXPECT_EQ(result, 0);
          continue;
        }
        EXPECT_TRUE(result == VOREL_COMPONENT_VERIFY_FAILED || result == VOREL_COMPONENT_CODEC_ERROR) << result;
        EXPECT_EQ(f.Fixed().dataSize, 0);
      }
    }
  });
}

// Bottom-up sources (a negative stride; the base address is the lowest
// byte): with verification on, every cell codes the frame it codes from
// the same rows stored top-down, and its verification compares the rows
// it coded ("v210" refuses a negative stride before coding anything).
TEST_F(BandCompressTest, BottomUpSourcesVerify) {
  constexpr int16_t kWidth = 9, kHeight = 5;
  ForEachChoiceCell([&](size_t i, uint32_t format, int16_t depth, int32_t scan) {
    if (depth == 32 && !KeepsAlpha(format, depth)) return;
    SCOPED_TRACE(std::string(kCodecTypes[i]) + " " + std::to_string(format) + " depth " + std::to_string(depth) +
                 " scan " + std::to_string(scan));
    Frame down(i, kWidth, kHeight, format, depth), up(i, kWidth, kHeight, format, depth);
    const auto stride = static_cast<size_t>(down.params.srcPixMap.rowBytes);
    for (size_t y = 0; y < kHeight; ++y)
      std::memcpy(&up.source[(kHeight - 1 - y) * stride], &down.source[y * stride], stride);
    up.params.srcPixMap.rowBytes = -down.params.srcPixMap.rowBytes;
    int32_t results[2];
    Frame* frames[] = {&down, &up};
    for (size_t k = 0; k < 2; ++k) {
      VorelInstance instance = Open(i);
      Record(instance).verifySetting = 1;
      Record(instance).destSetting = 1;
      Record(instance).scanSetting = scan;
      results[k] = Compress(instance, *frames[k]);
    }
    ASSERT_EQ(results[0], 0);
    if (format == Code("v210") || format == Code("V210")) {
      EXPECT_EQ(results[1], VOREL_COMPONENT_BAD_ROW_BYTES);
      return;
    }
    ASSERT_EQ(results[1], 0);
    const int32_t size = down.Fixed().dataSize;
    ASSERT_EQ(up.Fixed().dataSize, size);
    EXPECT_EQ(std::memcmp(up.data.data(), down.data.data(), static_cast<size_t>(size)), 0);
  });
}

// A stored frame beyond its coded data: the header and the 20 bytes every
// frame carries after it.
constexpr uint64_t kFrameOverhead = 40;

// The source changed between the encode and the verification (its first
// row's bytes each with bit 6 flipped): the stored frame decodes with the
// encoder's end cursor, so only the comparison with the source as the
// encoder reads it can catch it, and does, with -8969, for every compressor,
// source, depth and scan.
TEST_F(BandCompressTest, ASourceChangedAfterTheEncodeFailsVerification) {
  static uint8_t* row = nullptr;
  static size_t rowBytes = 0;
  components::g_afterEncode = [](void*, int32_t*, uint32_t*) {
    for (size_t k = 0; k < rowBytes; ++k) row[k] ^= 0x40;
  };
  ForEachChoiceCell([&](size_t i, uint32_t format, int16_t depth, int32_t scan) {
    if (depth == 32 && !KeepsAlpha(format, depth)) return;
    SCOPED_TRACE(std::string(kCodecTypes[i]) + " " + std::to_string(format) + " depth " + std::to_string(depth) +
                 " scan " + std::to_string(scan));
    VorelInstance instance = Open(i);
    Record(instance).verifySetting = 1;
    Record(instance).destSetting = 1;
    Record(instance).scanSetting = scan;
    Frame f(i, 9, 5, format, depth);
    row = f.source.data();
    rowBytes = static_cast<size_t>(f.params.srcPixMap.rowBytes);
    EXPECT_EQ(Compress(instance, f), VOREL_COMPONENT_VERIFY_FAILED);
    EXPECT_EQ(f.Fixed().dataSize, 0);
  });
}

// A converted source's verification takes memory for the frame's second
// encode and its image: when it cannot be had, -108 with nothing recorded
// and nothing kept; the next frame has it.
TEST_F(BandCompressTest, ConvertedSourceVerificationWithoutMemory) {
  constexpr size_t kTul3 = 6;
  VorelInstance instance = Open(kTul3);
  Record(instance).destSetting = 1;
  Record(instance).verifySetting = 1;
  Frame f(kTul3, 8, 2, Code("v408"), 24);
  ASSERT_EQ(Compress(instance, f), 0);  // the verification buffers made
  const VorelHostCounters before = VorelHostGetCounters();
  for (uint32_t n : {1u, 2u}) {
    f.params.conditionFlags = 0;
    StoreDataSize(f, 0);
    VorelHostFailNth(VOREL_OP_ALLOCATE, n);
    EXPECT_EQ(Compress(instance, f), VOREL_HOST_OUT_OF_MEMORY) << n;
    EXPECT_EQ(f.Fixed().dataSize, 0);
    EXPECT_EQ(VorelHostGetCounters().allocations, before.allocations);
  }
  VorelHostFailNth(VOREL_OP_ALLOCATE, 0);
  EXPECT_EQ(Compress(instance, f), 0);
}

// A recorded size of the coded-size bound, the header and the 20 bytes
// after the coded data passes; one byte more is refused with the size
// recorded; a coding none of the column's leaves only those 40 bytes.
TEST_F(BandCompressTest, SizeBoundAndOneByteMore) {
  static uint64_t wanted = 0;
  components::g_afterEncode = [](void*, int32_t* wordPos, uint32_t* bitPos) {
    *wordPos = static_cast<int32_t>(wanted / 4);
    *bitPos = static_cast<uint32_t>(wanted % 4) * 8;
  };
  for (const Exact& e : kExact) {
    if (!BindingOf(EncoderOf(e.compressor)).Built()) continue;
    SCOPED_TRACE(kCodecTypes[e.compressor]);
    VorelInstance instance = Open(e.compressor);
    Record(instance).destSetting = 1;
    Frame probe(e.compressor, 9, 5, FormatOf(e.format), e.depth);
    wanted = 40;
    ASSERT_EQ(Compress(instance, probe), 0);
    const CodingFormat coding = Record(instance).codingFormat;
    const auto expectBound = [&](uint64_t bound) {
      for (const uint64_t size : {bound, bound + 1}) {
        Frame f(e.compressor, 9, 5, FormatOf(e.format), e.depth);
        f.params.conditionFlags = 0;
        wanted = size;
        EXPECT_EQ(Compress(instance, f), size == bound ? 0 : VOREL_HOST_OUT_OF_MEMORY) << size;
        EXPECT_EQ(static_cast<uint64_t>(f.Fixed().dataSize), size);
      }
    };
    expectBound(BindingOf(sf4(coding)).CodingBufferSize(coding, 9, 5) + kFrameOverhead);
    // The instance's coding one the column never chooses: no coding for
    // the generic compressor, the signed-chroma 4:2:2 coding for the
    // R'G'B' columns, the 10-bit R'G'B' one for the rest.
    const bool rgbColumn = e.compressor == 1 || e.compressor == 2;
    Record(instance).codingFormat = e.compressor == kGeneric ? CodingFormat{0x12345678}
                                    : rgbColumn              ? cf::kYCbCr8bw422p
                                                             : cf::kRGB10bfp;
    expectBound(kFrameOverhead);
  }
}

// Frames of one and two pixels' width of noise: their coded data may reach
// the coded-size bound, and the stored frame the bound and 40 bytes; every
// compressor codes them and, where its source is the coding's own layout,
// verifies them.
TEST_F(BandCompressTest, NarrowNoiseFramesFit) {
  for (const Exact& e : kExact) {
    for (int16_t width : {int16_t{1}, int16_t{2}}) {
      for (int scan : {1, 2}) {
        SCOPED_TRACE(std::string(kCodecTypes[e.compressor]) + " width " + std::to_string(width) + " scan " +
                     std::to_string(scan));
        VorelInstance instance = Open(e.compressor);
        Record(instance).destSetting = 1;
        Record(instance).scanSetting = scan;
        Record(instance).verifySetting = e.exact ? 1 : 0;
        Frame f(e.compressor, width, 6, FormatOf(e.format), e.depth);
        EXPECT_EQ(Compress(instance, f), 0);
        const CodingFormat coding = Record(instance).codingFormat;
        EXPECT_LE(static_cast<uint64_t>(f.Fixed().dataSize),
                  BindingOf(sf4(coding)).CodingBufferSize(coding, width, 6) + kFrameOverhead);
      }
    }
  }
}

// The first frame's description: "cspc", "colr" from "Vide" (or "Vide" from
// "colr"), "gama" only without "colr", the scan rule without "fiel", the
// codec type and "sgbt".
TEST_F(BandCompressTest, FirstFrameDescription) {
  struct Row {
    size_t compressor;
    const char* format;
    int scanWithoutFields;
    const char* codecType;
    uint8_t bits;
  };
  const Row rows[] = {{0, "\0\0\0 ", 1, "Tul0", 8}, {1, "b64a", 1, "Tul7", 10}, {2, "\0\0\0 ", 1, "Tul1", 8},
                      {3, "2vuy", 2, "Tul3", 8},    {4, "v408", 2, "Tul2", 8},  {5, "v210", 2, "Tul6", 10},
                      {6, "2vuy", 2, "Tul3", 8},    {7, "yuvu", 2, "Tul4", 8}};
  ExpectRowFor(
      "rows", "compressor", Compressors(), ComponentName, rows,
      [](const Row& r, const VorelComponent* c) { return CompressorAt(r.compressor) == c; });
  for (const Row& r : rows) {
    SCOPED_TRACE(kCodecTypes[r.compressor]);
    VorelInstance instance = Open(r.compressor);
    Record(instance).destSetting = 1;
    Record(instance).videoSetting = 1;
    Frame f(r.compressor, 9, 5, FormatOf(r.format), 24);
    const int32_t result = Compress(instance, f);
    if (!BindingOf(EncoderOf(r.compressor)).Built()) continue;
    ASSERT_EQ(result, 0);
    EXPECT_EQ(Record(instance).scanSetting, r.scanWithoutFields);
    const uint32_t format = FormatOf(r.format);
    EXPECT_EQ(ExtensionBytes(f.description, Code("cspc")),
              (std::vector<uint8_t>{uint8_t(format >> 24), uint8_t(format >> 16), uint8_t(format >> 8), uint8_t(format)}));
    const bool colour = r.compressor != kTul4;
    EXPECT_EQ(ExtensionCount(f.description, Code("colr")), colour ? 1 : 0);
    EXPECT_EQ(ExtensionCount(f.description, Code("gama")), colour ? 0 : 1);
    if (colour) {
      EXPECT_EQ(GetImageDescriptionVideoStandard(f.description), 1);
    }
    if (r.compressor != kGeneric) {
      EXPECT_EQ(f.Fixed().cType, Code(r.codecType));
    }
    EXPECT_EQ(ExtensionBytes(f.description, Code("sgbt")), std::vector<uint8_t>{r.bits});
    // A second first frame replaces every extension, never doubling one.
    ASSERT_EQ(Compress(instance, f), 0);
    for (const char* type : {"Drov", "cspc", "sgbt"}) EXPECT_EQ(ExtensionCount(f.description, Code(type)), 1) << type;
  }
}

// The description's name names the coding the frame holds: another
// family's coding in a family compressor, the video-range coding "Tul2"
// writes for "S10k", the zero-based alpha coding, and the generic
// compressor's 8-bit R'G'B' names for a source outside its choice (whose
// frame then fails at the encoder).
TEST_F(BandCompressTest, NamesTheCoding) {
  struct Row {
    size_t compressor;
    const char* format;
    int16_t depth;
    int scan;
    const char* name;
    int32_t result;
  };
  const Row rows[] = {{3, "2vuy", 24, 1, "Vorel YCbCr8bv422p", 0},
                      {kTul2, "S10k", 24, 1, "Vorel YCbCr8bv444p", 0},
                      {kTul2, "r4fl", 32, 2, "Vorel YCbCrA8bu4444i", 0},
                      {2, "v210", 24, 2, "Vorel RGB8bfi", 0},
                      {kTul4, "yuvu", 24, 2, "Vorel YCbCr8bw422i", 0},
                      {kGeneric, "abcd", 32, 2, "Vorel RGBA8bfi", VOREL_COMPONENT_CODEC_ERROR}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(kCodecTypes[r.compressor]) + " " + r.format);
    VorelInstance instance = Open(r.compressor);
    Record(instance).destSetting = 1;
    Record(instance).scanSetting = r.scan;
    Frame f(r.compressor, 8, 2, Code(r.format), r.depth);
    EXPECT_EQ(Compress(instance, f), r.result);
    const VorelImageDescription d = f.Fixed();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.name + 1), d.name[0]), r.name);
  }
}

// With "Dest" off the precision gate refuses a 16-bit source; a "colr" in
// the description sets "Vide".
TEST_F(BandCompressTest, PrecisionGateAndTheDescriptionsStandard) {
  for (size_t i = 0; i < kCompressors - 1; ++i) {
    SCOPED_TRACE(kCodecTypes[i]);
    VorelInstance instance = Open(i);
    Record(instance).destSetting = 0;
    Frame f(i, 8, 2, Code("b64a"), 24);
    EXPECT_EQ(Compress(instance, f), VOREL_COMPONENT_CODEC_ERROR);
  }
  VorelInstance instance = Open(kTul2);
  Record(instance).destSetting = 1;
  Frame f(kTul2, 8, 2, Code("v408"), 24);
  ASSERT_EQ(SetImageDescriptionVideoStandard(f.description, 2), 0);
  const int32_t result = Compress(instance, f);
  if (BindingOf(Code("Tul2")).Built()) {
    EXPECT_EQ(result, 0);
  }
  EXPECT_EQ(Record(instance).videoSetting, 2);
}

}  // namespace
}  // namespace vorel::test
