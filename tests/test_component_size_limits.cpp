// The components at the sizes where a coding's size query wraps (see
// test_size_limits.cpp), at the widest frame a description holds (32767
// pixels) and at 16384 x 16384: the compressors' largest frame is the
// largest 32-bit answer of their codings, and every compressor, transcoder
// and decompressor keeps to its coding's answer as the routines do: a frame
// that does not fit in it fails as a failed encode or decode does, within
// the buffers sized by the answers; one that fits codes. A compressor
// records no frame size wrapped to 32 bits.
//
// At width 32767 the 10-bit codings wrap at 3276 rows (with alpha, 4368 for
// the 4:2:2 ones) and 4368 (6552), the 8-bit 4:4:4 and R'G'B' codings with
// alpha at 32767; the other 8-bit codings wrap only past the tallest
// description.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "components/components.h"
#include "components/family_binding.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "platform/platform.h"
#include "platform/state.h"
#include "support/decode_host.h"
#include "support/host.h"
#include "support/mapped.h"
#include "support/size_queries.h"

namespace vorel::test {
namespace {

namespace p = vorel::platform;

constexpr int16_t kWidest = 32767;
constexpr int32_t kRefused = -50;

uint32_t Code(const char* s) {
  if (s[0] >= '0' && s[0] <= '9') return static_cast<uint32_t>(std::stoi(s));
  return VOREL_FOURCC(s[0], s[1], s[2], s[3]);
}

// The coding's query at the widest row and `height` is not its bound.
::testing::AssertionResult Wraps(CodingFormat coding, int32_t height) {
  const CodingInfo& c = *FindCoding(coding);
  if (Query(c, kWidest, height) != ExactBound(c, kWidest, height)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << c.name << " takes " << kWidest << " x " << height;
}

using ComponentSizeLimitsTest = InstancesTest;

// ---------------------------------------------------------------------------
// Compressors.

constexpr size_t kQe_ = kFirstCompressor, kQe0 = kQe_ + 1, kQe1 = kQe_ + 2, kQe2 = kQe_ + 3, kQe3 = kQe_ + 4,
                 kQe4 = kQe_ + 5;

VorelCompressorGlobals& CompressorRecord(VorelInstance instance) {
  return *static_cast<VorelCompressorGlobals*>(instance->storage);
}

VorelRect Rect(int16_t width, int16_t height) { return VorelRect{0, 0, height, width}; }

// The largest frame where some coding of the compressor's set wraps (and,
// for the generic compressor, one pixel wide, where none does): the
// largest 32-bit answer of the set's codings, + 40, or -50 where that
// passes 2^31 - 1, at depth 24 and 32. The values by the header's formulas, each step modulo
// 2^32. At width 32767 and 3276 rows:
// ((30 x 32767 x 3276 + 48 x 32767 + 3276 + 7) >> 3) + 4 and
// 4 x 32767 x 3276 + 8 x 32767 + ((3276 + 7) >> 3) + 4.
constexpr int32_t kRgb10At3276 = 402739611, kRgba8At3276 = 429641318;
// At 16384 x 16384 the 10-bit codings' answers wrap, to 134,285,316 to
// 469,862,404, and the largest is that of the 8-bit codings with alpha,
// 4 x 16384^2 + 8 x 16384 + ((16384 + 7) >> 3) + 4.
constexpr int32_t kRgba8At16384 = 1073874948;
// At 32767 x 6550: 4 x 32767 x 6550 + 8 x 32767 + ((6550 + 7) >> 3) + 4.
constexpr int32_t kRgba8At6550 = 858758359;
struct MaxRow {
  size_t compressor;
  const char* sequence;  // the generic compressor's codec type (null: none set)
  int16_t width, height;
  CodingFormat wrapping;  // a coding of the set whose answer wraps there (0: none does)
  int32_t answer;
};
const MaxRow kMaxRows[] = {
    // "ArGX" and "ARGX" wrap, to 115,098: the generic compressor without a
    // family's codec type counts every coding its encoder may write, the
    // 8-bit ones with alpha the largest; with "Tul7" its set has "rGBX" and
    // "RGBX" too.
    {kQe_, "Tul0", kWidest, 3276, cf::kRGBA10bfp, kRgba8At3276 + 40},
    {kQe_, nullptr, kWidest, 3276, cf::kRGBA10bfp, kRgba8At3276 + 40},
    {kQe_, "Tul7", kWidest, 3276, cf::kRGBA10bfp, kRgb10At3276 + 40},
    {kQe_, "Tul0", 16384, 16384, cf::kRGBA10bfp, kRgba8At16384 + 40},
    {kQe_, nullptr, 16384, 16384, cf::kYCbCr10bv422p, kRgba8At16384 + 40},
    {kQe_, "Tul0", kWidest, 6550, cf::kRGBA10bfp, kRgba8At6550 + 40},
    {kQe_, nullptr, kWidest, 6550, cf::kRGBA10bfp, kRgba8At6550 + 40},
    // One pixel wide nothing wraps. The 10-bit 4:2:2 codings with alpha,
    // which the generic encoder never writes, would be the largest there;
    // of those it writes the 10-bit R'G'B' ones with alpha are:
    // ((41 x height + 71) >> 3) + 4.
    {kQe_, nullptr, 1, 1, 0, 18 + 40},
    {kQe_, "Tul0", 1, 2, 0, 23 + 40},
    {kQe_, nullptr, 1, 1080, 0, 5547 + 40},
    {kQe_, "Tul0", 1, kWidest, 0, 167943 + 40},
    {kQe_, nullptr, 1, kWidest, 0, 167943 + 40},
    // "Tul7" and "Tul1": "RGBX" and "ARGB", "ARGB" the larger:
    // 4 x 32767 x 3276 + 8 x 32767 + 410 + 4.
    {kQe0, nullptr, kWidest, 3276, cf::kRGBA10bfp, kRgba8At3276 + 40},
    // "Tul5", "Tul2", "Tul6", "Tul3": the 8-bit 4:4:4 codings with alpha.
    {kQe2, nullptr, kWidest, 3276, cf::kYCbCrA10bv4444p, kRgba8At3276 + 40},
    // "Tul6" and "Tul3": "C82p", 6 x 16384 x 4368 + 12 x 16384 + 546 + 4.
    {kQe4, nullptr, kWidest, 4368, cf::kYCbCrA10bv4224p, 429589030 + 40},
    // With alpha the 8-bit codings wrap (to 4096), without it they pass
    // 2^31 - 1: 3 x 32767^2 + 6 x 32767 + 4096 + 4.
    {kQe1, nullptr, kWidest, kWidest, cf::kRGBA8bfp, kRefused},
    {kQe3, nullptr, kWidest, kWidest, cf::kYCbCrA8bv4444p, kRefused},
};

int32_t MaxSize(VorelInstance instance, const VorelRect* rect, int32_t* size, int16_t depth = 32) {
  return Call(instance, 2, {0, Slot(rect), static_cast<uintptr_t>(depth), 0, Slot(size)});
}

::testing::AssertionResult WrapsAt(CodingFormat coding, int32_t width, int32_t height) {
  const CodingInfo& c = *FindCoding(coding);
  if (Query(c, width, height) != ExactBound(c, width, height)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << c.name << " takes " << width << " x " << height;
}

TEST_F(ComponentSizeLimitsTest, LargestFrameIsTheLargestAnswerOfTheSet) {
  for (const MaxRow& r : kMaxRows) {
    SCOPED_TRACE(std::to_string(r.compressor) + " at " + std::to_string(r.width) + " x " + std::to_string(r.height) +
                 " for " + (r.sequence != nullptr ? r.sequence : "no codec type"));
    if (r.wrapping != 0) {
      ASSERT_TRUE(WrapsAt(r.wrapping, r.width, r.height));
    }
    VorelInstance instance = Open(r.compressor);
    if (r.sequence != nullptr) CompressorRecord(instance).codecType = Code(r.sequence);
    const VorelRect rect = Rect(r.width, r.height);
    for (int16_t depth : {int16_t{24}, int16_t{32}}) {
      SCOPED_TRACE("depth " + std::to_string(depth));
      int32_t size = -1;
      EXPECT_EQ(MaxSize(instance, &rect, &size, depth), r.answer < 0 ? r.answer : 0);
      EXPECT_EQ(size, r.answer < 0 ? -1 : r.answer);
    }
  }
}

// A frame (of zeros) whose coding, the row's or its other scan's, has a
// wrapped answer it does not fit in, coded with verification on into a
// coded buffer of the size the compressor answers (or, where it answers
// -50, of the coding's own answer and the header) before an inaccessible
// page: its rows are coded up to the answer, then -8972, as for any frame
// past its bound, with nothing stored past the buffer, no size recorded
// and no verification buffer made.
struct CompressRow {
  size_t compressor;
  const char* sequence;
  const char* source;
  int16_t height;
  CodingFormat coding;
};
const CompressRow kCompressRows[] = {
    {kQe_, "Tul7", "b64a", 3276, cf::kRGBA10bfi},        {kQe0, nullptr, "b64a", 3276, cf::kRGBA10bfi},
    {kQe2, nullptr, "V416", 3276, cf::kYCbCrA10bv4444p}, {kQe4, nullptr, "V416", 4368, cf::kYCbCrA10bv4224p},
    {kQe1, nullptr, "32", kWidest, cf::kRGBA8bfi},        {kQe3, nullptr, "v408", kWidest, cf::kYCbCrA8bv4444p},
};

VorelCompressParams ParamsOf(VorelHandle description, void* source, int32_t rowBytes, uint32_t format, void* data) {
  VorelCompressParams params{};
  params.imageDescription = description;
  params.srcPixMap.baseAddr = source;
  params.srcPixMap.rowBytes = rowBytes;
  params.srcPixMap.pixelFormat = format;
  params.srcPixMap.cmpCount = 4;
  params.data = data;
  params.conditionFlags = 0x5;
  return params;
}

VorelHandle DescriptionOf(const char* codecType, int16_t width, int16_t height, int16_t depth) {
  VorelHandle description = VorelHostNewImageDescription(Code(codecType), width, height);
  std::memcpy(*description + offsetof(VorelImageDescription, depth), &depth, sizeof depth);
  return description;
}

TEST_F(ComponentSizeLimitsTest, BandCompressStopsWhereTheFramePassesTheWrappedAnswer) {
  for (const CompressRow& r : kCompressRows) {
    SCOPED_TRACE(std::string(r.source) + " through component " + std::to_string(r.compressor));
    ASSERT_TRUE(Wraps(r.coding, r.height));
    VorelInstance instance = Open(r.compressor);
    VorelCompressorGlobals& g = CompressorRecord(instance);
    if (r.sequence != nullptr) g.codecType = Code(r.sequence);
    g.destSetting = 1;
    g.verifySetting = 1;
    const VorelRect rect = Rect(kWidest, r.height);
    int32_t size = 0;
    if (MaxSize(instance, &rect, &size) != 0) size = kFrameHeaderBytes + static_cast<int32_t>(Query(*FindCoding(r.coding), kWidest, r.height));
    const uint32_t format = Code(r.source);
    const auto rowBytes = static_cast<int32_t>(RoundUp(size_t(StoredRowBytes(format, kWidest)), 16));
    MappedBytes source(size_t(rowBytes) * size_t(r.height)), data(static_cast<size_t>(size));
    ASSERT_TRUE(source.Valid() && data.Valid());
    VorelHandle description = DescriptionOf(r.sequence != nullptr ? r.sequence : "Tul0", kWidest, r.height, 32);
    VorelCompressParams params = ParamsOf(description, source.data(), rowBytes, format, data.data());
    EXPECT_EQ(Call(instance, 4, {Slot(&params)}), VOREL_COMPONENT_CODEC_ERROR);
    EXPECT_TRUE(Wraps(g.codingFormat, r.height));
    EXPECT_FALSE(data.UntouchedFrom(kFrameHeaderBytes)) << "rows coded up to the answer";
    VorelImageDescription fixed;
    std::memcpy(&fixed, *description, sizeof fixed);
    EXPECT_EQ(fixed.dataSize, 0);
    EXPECT_EQ(g.verifyImage, nullptr);
    EXPECT_EQ(g.verifyImageSize, 0u);
    p::DisposeHandle(description);
  }
}

// A flat frame that fits only in its coding's wrapped answer: 32767 x 6550
// pixels of "b64a" with alpha through the "Tul7" compressor, into "ARGX",
// whose answer there (536,511,297 bytes) is about half its exact bound,
// into a coded buffer of the size the compressor answers: it codes, and
// its size is within the header, the answer and the 20 bytes after it.
// Optimised build only (CTest's large-frame tests).
TEST_F(ComponentSizeLimitsTest, BandCompressCodesAFrameThatFitsInTheWrappedAnswer) {
  if (std::getenv("VOREL_LARGE_FRAMES") == nullptr)
    GTEST_SKIP() << "run by CTest's large-frame tests, in the optimised build only";
  const int16_t width = kWidest, height = 6550;
  ASSERT_TRUE(Wraps(cf::kRGBA10bfp, height));
  const uint32_t answer = Query(*FindCoding(cf::kRGBA10bfp), width, height);
  ASSERT_EQ(answer, 536511297u);
  VorelInstance instance = Open(kQe0);
  CompressorRecord(instance).destSetting = 1;
  const VorelRect rect = Rect(width, height);
  int32_t size = 0;
  ASSERT_EQ(MaxSize(instance, &rect, &size), 0);
  // The set's largest answer there is "ARGB"'s, 858,758,359.
  EXPECT_EQ(size, 858758359 + 40);
  const int32_t rowBytes = 8 * 32768;
  vorel::test::RingImage source(rowBytes, height, 64);
  MappedBytes data(static_cast<size_t>(size));
  ASSERT_TRUE(source.Valid() && data.Valid());
  const uint8_t pixel[8] = {0xFF, 0xC0, 0x80, 0x40, 0x40, 0x00, 0x20, 0xC0};  // A R' G' B', 16-bit BE
  for (size_t i = 0; i < source.periodBytes(); i += sizeof pixel) std::memcpy(source.period() + i, pixel, sizeof pixel);
  VorelHandle description = DescriptionOf("Tul7", width, height, 32);
  VorelCompressParams params = ParamsOf(description, source.data(), rowBytes, Code("b64a"), data.data());
  EXPECT_EQ(Call(instance, 4, {Slot(&params)}), 0);
  EXPECT_EQ(CompressorRecord(instance).codingFormat, cf::kRGBA10bfp);
  VorelImageDescription fixed;
  std::memcpy(&fixed, *description, sizeof fixed);
  EXPECT_GT(fixed.dataSize, int32_t{kFrameHeaderBytes} + static_cast<int32_t>(answer / 2));
  EXPECT_LE(fixed.dataSize, int32_t{kFrameHeaderBytes} + static_cast<int32_t>(answer) + 20);
  EXPECT_EQ(std::memcmp(data.data(), "Tuli", 4), 0);
  p::DisposeHandle(description);
}

// The frame size a description records is a 32-bit count: a frame past
// 2^31 - 1 bytes (an end cursor the test hook moves there) is recorded as
// 2^31 - 1, not wrapped, and refused.
TEST_F(ComponentSizeLimitsTest, BandCompressRecordsNoWrappedSize) {
  static int64_t wanted = 0;
  components::g_afterEncode = [](void*, int32_t* wordPos, uint32_t* bitPos) {
    *wordPos = static_cast<int32_t>(wanted / 4);
    *bitPos = 0;
  };
  for (const int64_t size : {int64_t{1} << 31, int64_t{1} << 32}) {
    SCOPED_TRACE(size);
    wanted = size;
    VorelInstance instance = Open(kQe1);
    CompressorRecord(instance).destSetting = 1;
    std::vector<uint8_t> source(16 * 9 * 5), data(4096);
    VorelHandle description = VorelHostNewImageDescription(Code("Tul1"), 9, 5);
    VorelCompressParams params{};
    params.imageDescription = description;
    params.srcPixMap.baseAddr = source.data();
    params.srcPixMap.rowBytes = 16 * 9;
    params.srcPixMap.pixelFormat = 32;
    params.srcPixMap.cmpCount = 3;
    params.data = data.data();
    params.conditionFlags = 0x5;
    EXPECT_EQ(Call(instance, 4, {Slot(&params)}), VOREL_HOST_OUT_OF_MEMORY);
    VorelImageDescription fixed;
    std::memcpy(&fixed, *description, sizeof fixed);
    EXPECT_EQ(fixed.dataSize, INT32_MAX);
    p::DisposeHandle(description);
  }
  components::g_afterEncode = nullptr;
}

// ---------------------------------------------------------------------------
// Transcoders.

constexpr size_t kQt2 = kFirstTranscoder, kQt4 = kQt2 + 2;

// A sequence whose coding's answer wraps begins (its source and
// verification sizes fit), and Convert codes its frame of zeros into a
// block of that answer, the header and the 20 bytes after the coded data;
// the frame does not fit in the answer, so Convert answers -8972, as for
// any frame past its bound.
struct ConvertRow {
  size_t transcoder;
  const char* source;
  int32_t rowBytes;  // the stride the transcoder takes its source at
  int16_t height;
  CodingFormat coding;
};
const ConvertRow kConvertRows[] = {
    {kQt2, "v410", 4 * kWidest, 4368, cf::kYCbCr10bv444i},
    {kQt4, "v216", 8 * ((kWidest + 1) / 2), 6552, cf::kYCbCr10bv422i},
};

TEST_F(ComponentSizeLimitsTest, ConvertKeepsToTheWrappedAnswer) {
  for (const ConvertRow& r : kConvertRows) {
    SCOPED_TRACE(r.source);
    ASSERT_TRUE(Wraps(r.coding, r.height));
    VorelInstance instance = Open(r.transcoder);
    VorelHandle sourceDescription = VorelHostNewImageDescription(Code(r.source), kWidest, r.height);
    const int64_t sourceSize = int64_t{r.rowBytes} * r.height;
    VorelHandle coded = nullptr;
    const int32_t begun =
        Call(instance, 1, {Slot(sourceDescription), Slot(&coded), 0, static_cast<uintptr_t>(sourceSize)});
    p::DisposeHandle(sourceDescription);
    ASSERT_EQ(begun, 0);
    const CodingFormat coding = static_cast<VorelTranscoderGlobals*>(instance->storage)->codingFormat;
    EXPECT_TRUE(Wraps(coding, r.height));
    MappedBytes source(static_cast<size_t>(sourceSize));
    ASSERT_TRUE(source.Valid());
    void* frame = nullptr;
    int32_t frameSize = -1;
    EXPECT_EQ(Call(instance, 2,
                   {Slot(source.data()), static_cast<uintptr_t>(sourceSize), Slot(&frame), Slot(&frameSize)}),
              VOREL_COMPONENT_CODEC_ERROR);
    ASSERT_NE(frame, nullptr);
    EXPECT_GE(malloc_usable_size(frame), size_t{kFrameHeaderBytes} + Query(*FindCoding(coding), kWidest, r.height) + 20);
    EXPECT_EQ(std::memcmp(frame, "Tuli", 4), 0);
    EXPECT_EQ(Call(instance, 3, {Slot(frame)}), 0);
    p::DisposeHandle(coded);
  }
}

// ---------------------------------------------------------------------------
// Decompressors.

constexpr size_t kQd_ = 0, kQd0 = 1, kQd2 = 3, kQd4 = 5;

// A frame of a coding whose answer wraps, its header and 64 zero bytes:
// the decoder reads zeros past them until it passes the answer, and
// DrawBand answers -8972, as for any frame past its bound, having written
// only rows of the destination.
struct DrawRow {
  size_t decompressor;
  int16_t height;
  CodingFormat coding;
};
const DrawRow kDrawRows[] = {
    {kQd_, 3276, cf::kRGBA10bfp},        {kQd0, 3276, cf::kRGBA10bfi},       {kQd0, 4368, cf::kRGB10bfp},
    {kQd2, 3276, cf::kYCbCrA10bv4444p},  {kQd2, 4368, cf::kYCbCr10bv444i},   {kQd4, 4368, cf::kYCbCrA10bv4224p},
    {kQd4, 6552, cf::kYCbCr10bv422i},
};

TEST_F(ComponentSizeLimitsTest, DrawBandStopsWhereTheFramePassesTheWrappedAnswer) {
  for (const DrawRow& r : kDrawRows) {
    SCOPED_TRACE(std::string(FindCoding(r.coding)->name) + " through component " + std::to_string(r.decompressor));
    ASSERT_TRUE(Wraps(r.coding, r.height));
    HostSequence sequence(VorelComponentAt(r.decompressor), r.coding, kWidest, r.height);
    ASSERT_EQ(sequence.Begin(0, 1), 0);
    std::vector<uint8_t> bytes(kFrameHeaderBytes + 64, 0);
    WriteFrameHeader(bytes.data(), 0, r.coding);
    for (const uint32_t format : sequence.Offered()) {
      SCOPED_TRACE(std::to_string(format));
      const int32_t rowBytes = DestinationStride(format, kWidest);
      if (rowBytes == 0) continue;
      MappedBytes destination(size_t(rowBytes) * size_t(r.height));
      ASSERT_TRUE(destination.Valid());
      p::BaseFrame frame{reinterpret_cast<const char*>(bytes.data()), bytes.size(), static_cast<int32_t>(bytes.size()),
                         destination.data(), rowBytes, format};
      const size_t i = sequence.Base().Frame(frame);
      sequence.Base().Finish();
      EXPECT_EQ(sequence.Base().Result(i).begin, 0);
      EXPECT_EQ(sequence.Base().Result(i).draw, VOREL_COMPONENT_CODEC_ERROR);
      EXPECT_FALSE(destination.UntouchedFrom(0)) << "rows decoded up to the answer";
    }
  }
}

}  // namespace
}  // namespace vorel::test
