// The tests' own support: buffers placed at a chosen phase, with guards;
// the reference coder at a precision no coding of the table has yet.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "support/buffers.h"
#include "support/reference_coder.h"
#include "support/stream.h"
#include "tables/code_sets.h"

namespace {

using vorel::test::PhaseOf;
using vorel::test::PlacedBuffer;

TEST(PlacedBuffer, StartsAtTheChosenPhaseFilled) {
  for (size_t phase : {0u, 1u, 2u, 3u, 4u, 8u, 15u, 16u, 21u}) {
    for (size_t size : {0u, 1u, 17u, 100u}) {
      const PlacedBuffer b(size, phase, 0x5A, 0xC6);
      EXPECT_EQ(PhaseOf(b.data()), phase % 16) << "phase " << phase << " size " << size;
      EXPECT_EQ(b.size(), size);
      EXPECT_EQ(b.bytes(), std::vector<uint8_t>(size, 0x5A)) << "phase " << phase << " size " << size;
      EXPECT_TRUE(b.GuardsIntact()) << "phase " << phase << " size " << size;
    }
  }
}

TEST(PlacedBuffer, GuardsSeeAnyStoreOutsideAndNoneInside) {
  const size_t size = 9;
  for (size_t phase : {0u, 5u}) {
    PlacedBuffer b(size, phase, 0x00, 0xC6);
    uint8_t* const d = b.data();
    d[0] = 0xFF;
    d[size - 1] = 0xFF;
    EXPECT_TRUE(b.GuardsIntact()) << "phase " << phase;
    const size_t g = PlacedBuffer::kGuardBytes;
#ifdef VOREL_TEST_ASAN
    // The guards are poisoned instead: a touch there is reported at once.
    // (Poison covers whole 8-byte granules, so a guard byte that shares one
    // with the buffer's first byte stays open.)
    for (uint8_t* p : {d - phase - 1, d + size, d - g, d + size + g - 1}) {
      EXPECT_TRUE(__asan_address_is_poisoned(p)) << "byte " << (p - d) << " phase " << phase;
    }
    EXPECT_FALSE(__asan_address_is_poisoned(d));
    EXPECT_FALSE(__asan_address_is_poisoned(d + size - 1));
#else
    for (uint8_t* p : {d - 1, d + size, d - g, d + size + g - 1}) {
      *p = 0x00;
      EXPECT_FALSE(b.GuardsIntact()) << "byte " << (p - d) << " phase " << phase;
      *p = 0xC6;
      EXPECT_TRUE(b.GuardsIntact()) << "byte " << (p - d) << " phase " << phase;
    }
#endif
  }
}

TEST(PlacedBuffer, HoldsACopyAndKeepsItsAddressWhenMoved) {
  const std::vector<uint8_t> src = {1, 2, 3, 4, 5};
  PlacedBuffer a(src, 2, 0xC6);
  EXPECT_EQ(PhaseOf(a.data()), 2u);
  EXPECT_EQ(a.bytes(), src);
  const uint8_t* const at = a.data();
  const PlacedBuffer b(std::move(a));
  EXPECT_EQ(b.data(), at);
  EXPECT_EQ(b.bytes(), src);
  EXPECT_TRUE(b.GuardsIntact());
}

// 10-bit samples through a 1024-value code set: rows of the 8-bit R'G'B'
// coding's shape at 10 bits, read back with the set's own decoding. From the
// start 512, the pixel (513, 514, 516) codes R 1, G - R 1, B - G 2; the next,
// (1, 1000, 3), has residuals of 16-bit codes, crosses its word and goes raw,
// 10 bits a sample; the one after it repeats it and codes zeros.
TEST(ReferenceCoder, TenBitSamplesThroughAThousandValueCodeSet) {
  using namespace vorel::test;
  ReferenceCoding c = *ReferenceFor(vorel::cf::kRGB8bfi);
  c.bits = 10;
  c.start = {512, 512, 512, 512};
  c.codes = RefCodes::Of(vorel::kRGBA10bfiCodes);
  const RefImage img{1, {{513, 514, 516}, {1, 1000, 3}, {1, 1000, 3}}};
  const RefFrame f = ReferenceEncode(c, img, 7);
  EXPECT_EQ(f.rowRaw, (std::vector<bool>{false, true, false}));
  StreamReader in(f.bytes.data(), f.bytes.size(), 0, 7);
  const auto codes = [&] {
    std::vector<uint32_t> v;
    for (const int column : {1, 0, 0}) v.push_back(in.Code(vorel::kRGBA10bfiCodes, column));
    return v;
  };
  EXPECT_EQ(in.Bits(1), 0u);
  EXPECT_EQ(codes(), (std::vector<uint32_t>{1, 1, 2}));
  EXPECT_EQ(in.Bits(1), 1u);
  EXPECT_EQ((std::vector<uint32_t>{in.Bits(10), in.Bits(10), in.Bits(10)}), (std::vector<uint32_t>{1, 1000, 3}));
  EXPECT_EQ(in.Bits(1), 0u);
  EXPECT_EQ(codes(), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(in.Position(), f.endBit);
}

}  // namespace
