// The residuals an encoder codes, worked out a chunk at a time (16 byte
// samples or 8 16-bit ones a step), against the same residuals worked out
// one unit at a time, for the unit shapes and layouts the encoders read:
// pairs in place and in slot order, pairs with alpha, signed chroma, pixels
// of three and four samples with chained slots, groups with unused samples,
// at 8 and at 10 bits.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/unit_rows.h"
#include "families/rgb8/rows.h"
#include "families/ycbcr10_422/rows.h"
#include "families/ycbcr8_422/formats.h"
#include "families/ycbcr8_422_signed/rows.h"
#include "families/ycbcr8_444/rows.h"
#include "tables/code_sets.h"

namespace {

using namespace vorel;

// Rows of n units with `extra` readable samples after them; samples drawn
// near one another (as in photographs), anywhere (wrap-around of every
// prediction), or at the ends of the unsigned and signed ranges (the
// largest and smallest prediction sums).
enum class Draw { kSmooth, kNoise, kExtremes };

template <class C, class L, bool kAbove>
void ExpectChunkMatchesUnits(const char* name) {
  using Sample = typename C::Sample;
  constexpr uint32_t kMask = UnitFacts<C>::kMask;
  constexpr uint32_t kHalf = (kMask + 1) >> 1;
  constexpr std::array<uint32_t, 4> kEnds{0, kMask, kHalf - 1, kHalf};
  std::mt19937 rng(7);
  std::vector<int> lengths;
  for (int n = 1; n <= 300; n += (n < 48 ? 1 : 37)) lengths.push_back(n);
  lengths.push_back(kChunkUnits);
  for (const Draw draw : {Draw::kSmooth, Draw::kNoise, Draw::kExtremes}) {
    for (const int n : lengths) {
      for (const int extra : {0, 1, 17}) {
        const int64_t readEnd = static_cast<int64_t>(n) * L::kStride + extra;
        // The rows sit at the end of their buffers, so that a read past
        // readEnd leaves the buffer (caught under the address sanitizer).
        std::vector<Sample> curBuf(static_cast<size_t>(readEnd)), upBuf(static_cast<size_t>(readEnd));
        uint32_t walk = kHalf;
        for (size_t i = 0; i < curBuf.size(); ++i) {
          switch (draw) {
            case Draw::kSmooth:
              walk = (walk + rng() % 9 - 4) & kMask;
              curBuf[i] = static_cast<Sample>(walk);
              upBuf[i] = static_cast<Sample>((walk + rng() % 5 - 2) & kMask);
              break;
            case Draw::kNoise:
              curBuf[i] = static_cast<Sample>(rng() & kMask);
              upBuf[i] = static_cast<Sample>(rng() & kMask);
              break;
            case Draw::kExtremes:
              curBuf[i] = static_cast<Sample>(kEnds[rng() % 4]);
              upBuf[i] = static_cast<Sample>(kEnds[rng() % 4]);
              break;
          }
        }
        RowPrediction start;
        for (int c = 0; c < kMaxChannels; ++c) {
          start.left[static_cast<size_t>(c)] = static_cast<int32_t>(rng() & kMask);
          start.ul[static_cast<size_t>(c)] = kAbove ? static_cast<int32_t>(rng() & kMask) : 0;
        }
        const size_t outSize = static_cast<size_t>(n) * L::kStride + 16;
        std::vector<Sample> chunk(outSize, 0), units(outSize, 0);
        RowPrediction a = start, b = start;
        ChunkResiduals<C, kAbove, L>(curBuf.data(), upBuf.data(), n, readEnd, a, chunk.data());
        UnitResiduals<C, kAbove, L>(curBuf.data(), upBuf.data(), 0, n, b, units.data());
        const char* drawn = draw == Draw::kSmooth ? " smooth" : draw == Draw::kNoise ? " noise" : " extremes";
        const std::string where = std::string(name) + (kAbove ? " from above" : " from the left") + drawn +
                                  " n=" + std::to_string(n) + " extra=" + std::to_string(extra);
        for (int k = 0; k < n; ++k) {
          for (int j = 0; j < C::kSlots; ++j) {
            const size_t at = static_cast<size_t>(k * L::kStride + SlotPos<C, L>(j));
            ASSERT_EQ(chunk[at], units[at]) << where << " unit " << k << " slot " << j;
          }
        }
        for (int c = 0; c < C::kChannels; ++c) {
          ASSERT_EQ(a.left[static_cast<size_t>(c)], b.left[static_cast<size_t>(c)]) << where << " channel " << c;
          if (kAbove) {
            ASSERT_EQ(a.ul[static_cast<size_t>(c)], b.ul[static_cast<size_t>(c)]) << where << " channel " << c;
          }
        }
      }
    }
  }
}

template <class C, class L>
void ExpectBothScans(const char* name) {
  static_assert(ResidualLanes<C, L>::kStep > 0, "the case runs the steps");
  ExpectChunkMatchesUnits<C, L, false>(name);
  ExpectChunkMatchesUnits<C, L, true>(name);
}

// A layout of N-sample groups holding a unit's samples at kPos (the rest
// unused).
template <int N, int... kPos>
using Groups = GroupLayout<N, std::array<int8_t, kMaxSlots>{kPos...}>;

// A 10-bit pixel coding as the 10-bit R'G'B' rows have it: R', G' - R',
// B' - G' (alpha first), every channel planar.
template <bool kAlpha>
struct Rgb10 {
  using Sample = uint16_t;
  static constexpr int kBits = 10;
  static constexpr int kPixels = 1;
  static constexpr int kSlots = kAlpha ? 4 : 3;
  static constexpr std::array<Slot, kSlots> kSlot = rgb8::RgbTraits::kSlots<kAlpha>;
  static constexpr int kChannels = kSlots;
  static constexpr std::array<Channel, kMaxChannels> kChannel{
      {{Predictor::kPlanar, false}, {Predictor::kPlanar, false}, {Predictor::kPlanar, false}, {Predictor::kPlanar, false}}};
  static constexpr int kGroup = kSlots;
  static const CodeSet1024& Codes() { return kRGBA10bfpCodes; }
};

// 10-bit pairs whose chroma the predictions read as two's complement, as
// the signed-chroma codings do at 8 bits: the signed 16-bit lanes.
struct SignedPairs10 {
  using Sample = uint16_t;
  static constexpr int kBits = 10;
  static constexpr int kSlots = 4;
  static constexpr std::array<Slot, kSlots> kSlot = ycc422_8::kPairSlots<false>;
  static constexpr int kChannels = 3;
  static constexpr std::array<Channel, kMaxChannels> kChannel{
      {{Predictor::kPlanar, false}, {Predictor::kGradient, true}, {Predictor::kGradient, true}, {}}};
  static constexpr int kGroup = 2;
  static const CodeSet1024& Codes() { return kYCbCrA10bv4224pCodes; }
};

TEST(ChunkResiduals, PairsInPlaceAndInSlotOrder) {
  using BYRY = ycc422_8::PairCoding<false, true>;
  ExpectBothScans<BYRY, ycc422_8::NativeSource<pf::k2vuy>::Layout>("2vuy pairs");
  ExpectBothScans<BYRY, ycc422_8::NativeSource<pf::kyuvs>::Layout>("yuvs pairs");
  ExpectBothScans<BYRY, SlotOrder<BYRY>>("pairs in slot order");
}

TEST(ChunkResiduals, PairsWithAlphaAndSignedChroma) {
  using C82p = ycc422_8::PairCoding<true, true>;
  ExpectBothScans<C82p, SlotOrder<C82p>>("pairs with alpha");
  using YbYr = ycc422_8_signed::SignedCoding<true>;
  ExpectBothScans<YbYr, ycc422_8_signed::YuvuSource::Layout>("signed chroma in place");
}

TEST(ChunkResiduals, PixelsWithChainedSlots) {
  ExpectBothScans<rgb8::RGBp, SlotOrder<rgb8::RGBp>>("R'G'B'");
  ExpectBothScans<rgb8::RGBAp, SlotOrder<rgb8::RGBAp>>("R'G'B'A");
  using YBRp = ycc444_8::VideoCoding<false, true>;
  using AYBRp = ycc444_8::VideoCoding<true, true>;
  ExpectBothScans<YBRp, SlotOrder<YBRp>>("4:4:4");
  ExpectBothScans<AYBRp, SlotOrder<AYBRp>>("4:4:4 with alpha");
}

// Groups wider than the unit: the unused samples lie between the lanes
// that take their left samples across them.
TEST(ChunkResiduals, GroupsWithUnusedSamples) {
  ExpectBothScans<rgb8::RGBp, Groups<4, 1, 2, 3>>("R'G'B' in 4-byte pixels");
  ExpectBothScans<rgb8::RGBp, Groups<5, 4, 0, 2>>("R'G'B' in 5-byte groups");
  using BYRY = ycc422_8::PairCoding<false, true>;
  ExpectBothScans<BYRY, Groups<6, 1, 0, 4, 2>>("pairs in 6-byte groups");
}

TEST(ChunkResiduals, TenBitPixelsWithChainedSlots) {
  ExpectBothScans<Rgb10<false>, SlotOrder<Rgb10<false>>>("10-bit R'G'B'");
  ExpectBothScans<Rgb10<true>, SlotOrder<Rgb10<true>>>("10-bit R'G'B'A");
  ExpectBothScans<Rgb10<false>, Groups<4, 1, 2, 3>>("10-bit R'G'B' in 4-sample pixels");
  ExpectBothScans<Rgb10<true>, Groups<4, 3, 2, 1, 0>>("10-bit R'G'B'A reversed in place");
  ExpectBothScans<Rgb10<false>, Groups<5, 4, 0, 2>>("10-bit R'G'B' in 5-sample groups");
  ExpectBothScans<Rgb10<false>, Groups<8, 7, 0, 3>>("10-bit R'G'B' in 8-sample groups");
}

TEST(ChunkResiduals, TenBitPairsInSlotOrderAndInPlace) {
  using Pairs10 = ycc422_10::Coding10<false, true>;
  using Pairs10A = ycc422_10::Coding10<true, true>;
  ExpectBothScans<Pairs10, SlotOrder<Pairs10>>("10-bit pairs in slot order");
  ExpectBothScans<Pairs10A, SlotOrder<Pairs10A>>("10-bit pairs with alpha in slot order");
  ExpectBothScans<Pairs10, pairs::PairLayout<4, 1, 0, 3, 2>>("10-bit pairs in place, chroma first");
  ExpectBothScans<Pairs10, pairs::PairLayout<6, 0, 2, 3, 5>>("10-bit pairs in 6-sample groups");
  ExpectBothScans<Pairs10A, pairs::PairLayout<8, 1, 2, 5, 6, 0, 4>>("10-bit pairs with alpha in 8-sample groups");
}

TEST(ChunkResiduals, TenBitPairsWithSignedChroma) {
  ExpectBothScans<SignedPairs10, SlotOrder<SignedPairs10>>("10-bit signed chroma in slot order");
  ExpectBothScans<SignedPairs10, Groups<4, 1, 0, 3, 2>>("10-bit signed chroma in place");
}

}  // namespace
