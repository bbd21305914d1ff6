// The components at the sizes where a coding's size query wraps (see
// test_size_limits.cpp), at the widest frame a description holds (32767
// pixels): the compressors' largest frame counts only the codings that take
// the size, and every compressor, transcoder and decompressor whose coding
// refuses the size answers as a failed encode or decode does, touching
// neither the source, nor the destination, nor the coded data past its
// header, and allocating nothing for the frame. A compressor records no
// frame size wrapped to 32 bits.
//
// At that width the 10-bit codings wrap at 3276 rows (with alpha, 4368 for
// the 4:2:2 ones) and 4368 (6552), the 8-bit 4:4:4 codings with alpha at
// 32767; the other 8-bit codings wrap only past the tallest description.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <cstdint>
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

constexpr size_t kQe_ = 8, kQe0 = 9, kQe1 = 10, kQe2 = 11, kQe3 = 12, kQe4 = 13;

VorelCompressorGlobals& CompressorRecord(VorelInstance instance) {
  return *static_cast<VorelCompressorGlobals*>(instance->storage);
}

VorelRect Rect(int16_t width, int16_t height) { return VorelRect{0, 0, height, width}; }

// The largest frame at the widest row and a height where some coding of
// the compressor's set wraps: the largest bound of the codings that take
// the size, + 40, or -50 when none does or that passes 2^31 - 1. The
// values by the header's formulas at width 32767.
// ((30 x 32767 x 3276 + 48 x 32767 + 3276 + 7) >> 3) + 4 and
// 4 x 32767 x 3276 + 8 x 32767 + ((3276 + 7) >> 3) + 4.
constexpr int32_t kRgb10At3276 = 402739611, kRgba8At3276 = 429641318;
struct MaxRow {
  size_t compressor;
  const char* sequence;  // the generic compressor's codec type
  int16_t height;
  CodingFormat wrapping;  // a coding of the set that refuses the size
  int32_t answer;
};
const MaxRow kMaxRows[] = {
    // "ArGX" and "ARGX", the generic compressor's set without a codec
    // type, both refuse; with "Tul7" its set has "rGBX" and "RGBX" too.
    {kQe_, "Tul0", 3276, cf::kRGBA10bfp, kRefused},
    {kQe_, "Tul7", 3276, cf::kRGBA10bfp, kRgb10At3276 + 40},
    // "Tul7" and "Tul1": "RGBX" and "ARGB" take it, "ARGB" the larger:
    // 4 x 32767 x 3276 + 8 x 32767 + 410 + 4.
    {kQe0, nullptr, 3276, cf::kRGBA10bfp, kRgba8At3276 + 40},
    // "Tul5", "Tul2", "Tul6", "Tul3": the 8-bit 4:4:4 codings with alpha.
    {kQe2, nullptr, 3276, cf::kYCbCrA10bv4444p, kRgba8At3276 + 40},
    // "Tul6" and "Tul3": "C82p", 6 x 16384 x 4368 + 12 x 16384 + 546 + 4.
    {kQe4, nullptr, 4368, cf::kYCbCrA10bv4224p, 429589030 + 40},
    // Without alpha the 8-bit codings take it, past 2^31 - 1.
    {kQe1, nullptr, kWidest, cf::kRGBA8bfp, kRefused},
    {kQe3, nullptr, kWidest, cf::kYCbCrA8bv4444p, kRefused},
};

int32_t MaxSize(VorelInstance instance, const VorelRect* rect, int32_t* size) {
  return Call(instance, 2, {0, Slot(rect), 32, 0, Slot(size)});
}

TEST_F(ComponentSizeLimitsTest, LargestFrameCountsOnlyTheCodingsThatTakeTheSize) {
  for (const MaxRow& r : kMaxRows) {
    SCOPED_TRACE(std::to_string(r.compressor) + " height " + std::to_string(r.height));
    ASSERT_TRUE(Wraps(r.wrapping, r.height));
    VorelInstance instance = Open(r.compressor);
    if (r.sequence != nullptr) CompressorRecord(instance).codecType = Code(r.sequence);
    const VorelRect rect = Rect(kWidest, r.height);
    int32_t size = -1;
    EXPECT_EQ(MaxSize(instance, &rect, &size), r.answer < 0 ? r.answer : 0);
    EXPECT_EQ(size, r.answer < 0 ? -1 : r.answer);
  }
}

// A frame whose coding (the row's or its other scan, of the same bound)
// refuses the size, into a coded buffer of the size
// the compressor answers (or, where it refuses, of the coding's own query
// and the header): -8972, with verification on, the header written and
// nothing else touched, no size recorded and no verification buffer made.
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

TEST_F(ComponentSizeLimitsTest, BandCompressRefusesWhereTheCodingsQueryWraps) {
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
    data.Mark(kFrameHeaderBytes, 0xEE);
    VorelHandle description = VorelHostNewImageDescription(Code(r.sequence != nullptr ? r.sequence : "Tul0"), kWidest, r.height);
    const int16_t depth = 32;
    std::memcpy(*description + offsetof(VorelImageDescription, depth), &depth, sizeof depth);
    VorelCompressParams params{};
    params.imageDescription = description;
    params.srcPixMap.baseAddr = source.data();
    params.srcPixMap.rowBytes = rowBytes;
    params.srcPixMap.pixelFormat = format;
    params.srcPixMap.cmpCount = 4;
    params.data = data.data();
    params.conditionFlags = 0x5;
    EXPECT_EQ(Call(instance, 4, {Slot(&params)}), VOREL_COMPONENT_CODEC_ERROR);
    EXPECT_TRUE(Wraps(g.codingFormat, r.height));
    VorelImageDescription fixed;
    std::memcpy(&fixed, *description, sizeof fixed);
    EXPECT_EQ(fixed.dataSize, 0);
    EXPECT_TRUE(source.UntouchedFrom(0));
    EXPECT_TRUE(data.UntouchedFrom(kFrameHeaderBytes));
    EXPECT_EQ(g.verifyImage, nullptr);
    EXPECT_EQ(g.verifyImageSize, 0u);
    p::DisposeHandle(description);
  }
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

constexpr size_t kQt2 = 16, kQt4 = 18;

// A sequence whose coding refuses the size begins (its source and
// verification sizes fit), and Convert answers -8972 with the source
// untouched and the frame block no more than its header and the 20 bytes
// after it.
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

TEST_F(ComponentSizeLimitsTest, ConvertRefusesWhereTheCodingsQueryWraps) {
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
    EXPECT_TRUE(Wraps(static_cast<VorelTranscoderGlobals*>(instance->storage)->codingFormat, r.height));
    MappedBytes source(static_cast<size_t>(sourceSize));
    ASSERT_TRUE(source.Valid());
    void* frame = nullptr;
    int32_t frameSize = -1;
    EXPECT_EQ(Call(instance, 2,
                   {Slot(source.data()), static_cast<uintptr_t>(sourceSize), Slot(&frame), Slot(&frameSize)}),
              VOREL_COMPONENT_CODEC_ERROR);
    EXPECT_TRUE(source.UntouchedFrom(0));
    EXPECT_NE(frame, nullptr);
    if (frame != nullptr) {
      EXPECT_LE(malloc_usable_size(frame), size_t{4096});
    }
    EXPECT_EQ(Call(instance, 3, {Slot(frame)}), 0);
    p::DisposeHandle(coded);
  }
}

// ---------------------------------------------------------------------------
// Decompressors.

constexpr size_t kQd_ = 0, kQd0 = 1, kQd2 = 3, kQd4 = 5;

// A frame of a coding that refuses the size, its header and 64 zero bytes:
// DrawBand answers -8972 with the destination untouched.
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

TEST_F(ComponentSizeLimitsTest, DrawBandRefusesWhereTheCodingsQueryWraps) {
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
      EXPECT_TRUE(destination.UntouchedFrom(0));
    }
  }
}

}  // namespace
}  // namespace vorel::test
