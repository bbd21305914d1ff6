// Worked frames of the 8-bit 4:4:4 family through its entry points: the
// bits of a one-pixel frame after a header at the cursor, and a frame whose
// coded rows pass the bound. The entry points' behaviour shared by every
// family is in test_entry.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "families/ycbcr8_444/routines.h"
#include "support/image.h"
#include "support/routines.h"
#include "support/stream.h"
#include "tables/code_sets.h"

namespace {

using namespace vorel;
using test::CodingTag;
using test::ImageBlock;

const CodingFormat kEightCodings[] = {cf::kYCbCr8bv444p, cf::kYCbCr8bv444i, cf::kYCbCrA8bv4444p, cf::kYCbCrA8bv4444i,
                                      cf::kYCbCr8bu444p, cf::kYCbCr8bu444i, cf::kYCbCrA8bu4444p, cf::kYCbCrA8bu4444i};

// The coding's index for VorelYCbCrA8bv4444CodingBufferSize.
int32_t IndexOf(CodingFormat c) {
  const CodingInfo* info = FindCoding(c);
  if (info->alpha) return info->interlaced ? 0 : 2;
  return info->interlaced ? 1 : 3;
}

// A start cursor (3, 0) puts the header in bytes 12 to 31 and the first row
// flag in word 8; with bitPos 12 the rows keep the 12 bits already in word 8.
TEST(Ycc444EntryEncode, HeaderAtTheCursor) {
  const std::vector<uint8_t> image = {128, 125, 128, 125};  // "v408" start values
  for (const uint32_t bit : {0u, 12u}) {
    std::vector<uint8_t> coded(128, 0xFF);
    int32_t word = 3;
    uint32_t b = bit;
    ASSERT_EQ(VorelYCbCrA8bv4444Encode(Fcc("v408"), 1, 1, 1, 4, image.data(), 0, &word, &b, coded.data()), 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(coded[static_cast<size_t>(i)], 0xFF);
    EXPECT_EQ(std::memcmp(coded.data() + 12, "Tuli\x0D\x0A\x00\x0A\xFFKelvaneAYBR", 20), 0);
    // Seven 0 bits after the bits kept in word 8; the routine, started with
    // wordPos 8, adds the index of its end word (8) to it.
    EXPECT_EQ(word, 16);
    EXPECT_EQ(b, bit + 7);
    EXPECT_EQ(coded[32], bit == 0 ? 0x00 : 0xFF);
    EXPECT_EQ(coded[33], bit == 0 ? 0x00 : 0xF0);
    EXPECT_EQ(coded[36], 0xFF);
  }
}

// A frame whose coded rows pass the bound: rows 0 to k decoded, 4, the
// cursor after row k. The buffer holds exactly the header and the bound, so
// any load past it would leave the buffer.
TEST(Ycc444Entry, DecoderPassingTheBoundStopsAfterTheRow) {
  for (const CodingFormat coding : kEightCodings) {
    const CodingInfo& info = *FindCoding(coding);
    const int32_t w = 3, h = 12;
    const uint32_t bound = VorelYCbCrA8bv4444CodingBufferSize(IndexOf(coding), w, h);
    const CodeSet256& set = info.interlaced ? kYCbCrA8bv4444iCodes : kYCbCrA8bv4444pCodes;
    const int slots = info.alpha ? 4 : 3;
    // Rows of residual 128 everywhere: 16-bit codes, twice a raw row's length.
    test::StreamBuilder b(20 + bound, 5, 0);
    int64_t rowEnd[12];
    for (int r = 0; r < h; ++r) {
      b.Bits(0, 1);
      for (int j = 0; j < w * slots; ++j) b.Code(set, info.alpha ? (j % 4 == 1 ? 1 : 0) : (j % 3 == 0 ? 1 : 0), 128);
      rowEnd[r] = b.Position();
    }
    std::vector<uint8_t> frame = b.Finish();
    WriteFrameHeader(frame.data(), 0, coding);
    frame.resize(20 + bound);
    // The rows as the decoder reads them: the bits past the bound as zero.
    test::StreamReader in(frame.data(), frame.size(), 5, 0);
    const std::vector<int> columns = info.alpha ? std::vector<int>{0, 1, 0, 0} : std::vector<int>{1, 0, 0};
    for (int r = 0; r < h; ++r) {
      test::ReadStreamRows(in, set, columns, w * slots, 1, 8);
      rowEnd[r] = in.Position();
    }
    int k = 0;
    while (4 * ((rowEnd[k] >> 5) + 1) <= 20 + static_cast<int64_t>(bound)) ++k;
    ASSERT_LT(k, h - 2);
    const PixelFormat f = info.code == cf::kYCbCr8bu444p || info.code == cf::kYCbCr8bu444i ||
                                  info.code == cf::kYCbCrA8bu4444p || info.code == cf::kYCbCrA8bu4444i
                              ? Fcc("r408")
                              : Fcc("v408");
    ImageBlock out(h, 12, 0x5B);
    std::vector<uint8_t> rowBuffer(VorelYCbCrA8bv4444ImageBufferSize(0, w));
    int32_t word = 0;
    uint32_t bit = 0;
    EXPECT_EQ(VorelYCbCrA8bv4444Decode(f, w, h, 12, out.base(), 0, &word, &bit, frame.data(), 0, rowBuffer.data()),
              kVorelReadBoundExceeded)
        << CodingTag(coding);
    EXPECT_EQ(word, 5 + static_cast<int32_t>(rowEnd[k] >> 5)) << CodingTag(coding);
    EXPECT_EQ(bit, static_cast<uint32_t>(rowEnd[k] & 31)) << CodingTag(coding);
    for (int32_t y = 0; y < h; ++y) {
      EXPECT_EQ(std::vector<uint8_t>(out.Row(y), out.Row(y) + 12) != std::vector<uint8_t>(12, 0x5B), y <= k)
          << CodingTag(coding) << " row " << y;
    }
  }
}

}  // namespace
