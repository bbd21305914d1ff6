// The tools' frames: the references that the demo sets a coding's
// conversions against are made by codings of other families that keep every
// sample the layout holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/frames.h"

namespace {

using namespace vorel;
using namespace vorel::test;

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 16;
constexpr FrameKind kReferenceKinds[] = {FrameKind::kGradient, FrameKind::kTexture, FrameKind::kBars};

// A Y'CbCr 4:4:4 coding codes the master's R'G'B' samples into its own
// layout; another family's conversion of the same samples into that layout
// must give the same samples exactly. A reference made through a 4:2:2
// coding loses half the chroma and lies up to 57 steps away on the bars.
TEST(References, FullChromaCodingsMeetAFullChromaReferenceExactly) {
  int compared = 0;
  for (const Routine& enc : RoutinesOf(Direction::kEncode)) {
    const CodingTraits t = TraitsOf(enc->coding);
    if (enc->format != kMasterFormat || t.model != ColourModel::kYCbCr || t.chroma != ChromaSampling::k444) continue;
    for (const Routine& dec : RoutinesOf(Direction::kDecode)) {
      if (dec->coding != enc->coding || dec->vector || !IsNative(dec->coding, dec->format)) continue;
      const CodingFormat link = LinkCoding(kMasterFormat, dec->format, enc.family);
      SCOPED_TRACE(CodingText(enc->coding) + " into " + FormatText(dec->format) + ", reference by " + CodingText(link));
      ASSERT_NE(link, 0u);
      EXPECT_NE(TraitsOf(link).chroma, ChromaSampling::k422);
      for (FrameKind kind : kReferenceKinds) {
        SCOPED_TRACE(KindName(kind));
        const Image master = SyntheticMaster(kind, kWidth, kHeight);
        const Coded coded = Encode(enc, master);
        ASSERT_TRUE(Succeeded(coded.status));
        Image own = MakeImage(dec->format, kWidth, kHeight);
        std::vector<uint8_t> rowBuffer;
        CodedCursor end;
        ASSERT_TRUE(Succeeded(Decode(dec, coded, own, rowBuffer, end)));
        const Image reference = ExpressIn(master, dec->format, enc.family);
        ASSERT_FALSE(reference.empty());
        const SampleDistance d = DistanceOf(own, reference);
        ASSERT_TRUE(d.comparable);
        EXPECT_EQ(d.maxDiff, 0) << "largest difference " << d.maxDiff << ", mean " << d.Mean();
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 0);
}

// Where the layout subsamples chroma itself, a coding of its own model and
// sampling still makes its reference.
TEST(References, FourTwoTwoLayoutsTakeFourTwoTwoCodings) {
  for (PixelFormat layout : {pf::k2vuy, pf::kyuvs, pf::kUYVY}) {
    SCOPED_TRACE(FormatText(layout));
    const CodingFormat link = LinkCoding(kMasterFormat, layout);
    ASSERT_NE(link, 0u);
    EXPECT_EQ(TraitsOf(link).chroma, ChromaSampling::k422);
    EXPECT_EQ(TraitsOf(link).model, ColourModel::kYCbCr);
  }
}

}  // namespace
