// The residuals an encoder codes, worked out a chunk at a time (16 byte
// samples a step where the samples are bytes), against the same residuals
// worked out one unit at a time, for the unit shapes and layouts the
// encoders read: pairs in place and in slot order, pairs with alpha, signed
// chroma, pixels of three and four samples with chained slots.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/unit_rows.h"
#include "families/rgb8/rows.h"
#include "families/ycbcr8_422/formats.h"
#include "families/ycbcr8_422_signed/rows.h"
#include "families/ycbcr8_444/rows.h"

namespace {

using namespace vorel;

// Rows of n units with `extra` readable samples after them; samples drawn
// near one another (as in photographs) or anywhere (wrap-around of every
// prediction).
template <class C, class L, bool kAbove>
void ExpectChunkMatchesUnits(const char* name) {
  std::mt19937 rng(7);
  for (const bool smooth : {true, false}) {
    for (int n = 1; n <= 300; n += (n < 48 ? 1 : 37)) {
      for (const int extra : {0, 1, 17}) {
        const int64_t readEnd = static_cast<int64_t>(n) * L::kStride + extra;
        // The rows sit at the end of their buffers, so that a read past
        // readEnd leaves the buffer (caught under the address sanitizer).
        std::vector<uint8_t> curBuf(static_cast<size_t>(readEnd)), upBuf(static_cast<size_t>(readEnd));
        int walk = 128;
        for (size_t i = 0; i < curBuf.size(); ++i) {
          if (smooth) {
            walk = (walk + static_cast<int>(rng() % 9) - 4) & 255;
            curBuf[i] = static_cast<uint8_t>(walk);
            upBuf[i] = static_cast<uint8_t>(walk + static_cast<int>(rng() % 5) - 2);
          } else {
            curBuf[i] = static_cast<uint8_t>(rng());
            upBuf[i] = static_cast<uint8_t>(rng());
          }
        }
        RowPrediction start;
        for (int c = 0; c < kMaxChannels; ++c) {
          start.left[static_cast<size_t>(c)] = static_cast<int32_t>(rng() & 255);
          start.ul[static_cast<size_t>(c)] = kAbove ? static_cast<int32_t>(rng() & 255) : 0;
        }
        const size_t outSize = static_cast<size_t>(n) * L::kStride + 16;
        std::vector<uint8_t> chunk(outSize, 0), units(outSize, 0);
        RowPrediction a = start, b = start;
        ChunkResiduals<C, kAbove, L>(curBuf.data(), upBuf.data(), n, readEnd, a, chunk.data());
        UnitResiduals<C, kAbove, L>(curBuf.data(), upBuf.data(), 0, n, b, units.data());
        const std::string where = std::string(name) + (kAbove ? " from above" : " from the left") +
                                  (smooth ? " smooth" : " noise") + " n=" + std::to_string(n) +
                                  " extra=" + std::to_string(extra);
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
  ExpectChunkMatchesUnits<C, L, false>(name);
  ExpectChunkMatchesUnits<C, L, true>(name);
}

TEST(ChunkResiduals, PairsInPlaceAndInSlotOrder) {
  using BYRY = ycc422::PairCoding<false, true>;
  ExpectBothScans<BYRY, ycc422::NativeSource<pf::k2vuy>::Layout>("2vuy pairs");
  ExpectBothScans<BYRY, ycc422::NativeSource<pf::kyuvs>::Layout>("yuvs pairs");
  ExpectBothScans<BYRY, SlotOrder<BYRY>>("pairs in slot order");
}

TEST(ChunkResiduals, PairsWithAlphaAndSignedChroma) {
  using C82p = ycc422::PairCoding<true, true>;
  ExpectBothScans<C82p, SlotOrder<C82p>>("pairs with alpha");
  using YbYr = ycc422s::SignedCoding<true>;
  ExpectBothScans<YbYr, ycc422s::YuvuSource::Layout>("signed chroma in place");
}

TEST(ChunkResiduals, PixelsWithChainedSlots) {
  ExpectBothScans<rgb8::RGBp, SlotOrder<rgb8::RGBp>>("R'G'B'");
  ExpectBothScans<rgb8::RGBAp, SlotOrder<rgb8::RGBAp>>("R'G'B'A");
  using YBRp = ycc444::VideoCoding<false, true>;
  using AYBRp = ycc444::VideoCoding<true, true>;
  ExpectBothScans<YBRp, SlotOrder<YBRp>>("4:4:4");
  ExpectBothScans<AYBRp, SlotOrder<AYBRp>>("4:4:4 with alpha");
}

}  // namespace
