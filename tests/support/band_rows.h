// The decoders that rebuild their progressive rows a band at a time, held
// to the same decoders rebuilding them one row at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/codec.h"
#include "core/pixel_formats.h"
#include "support/coded_frames.h"
#include "support/routines.h"

namespace vorel::test {

// A target with its bands taken away: its rows from above go one at a time.
template <class T>
struct OneRowAtATime : T {
  using T::T;
  template <class C>
  using RowsFromAbove = void;
};

// The decoder whose target rebuilds the progressive rows a band at a time
// against the same decoder rebuilding them one row at a time: pixels,
// status and end cursor, on frames of one band to several and a part, of
// widths around the steps (odd ones whose destination rows are too short
// for a row's codes among them), valid ones with raw rows among coded
// ones, and hostile ones, which end mid-band.
template <class C, class T>
void ExpectBandsAsRowsOneAtATime(const char* what) {
  static_assert(DecodeRows<C, T>::kBands && !DecodeRows<C, OneRowAtATime<T>>::kBands);
  const Routine* r = RoutineFor(Direction::kDecode, C::kCoding, T::kFormat, false);
  ASSERT_NE(r, nullptr) << what;
  std::mt19937 rng(99);
  struct Out {
    std::vector<uint8_t> image;
    CodecStatus status;
    int32_t word;
    uint32_t bit;
  };
  for (int32_t h : {2, 7, 8, 9, 15, 16, 23}) {
    for (int32_t w : {1, 2, 3, 9, 16, 33, 301}) {
      for (const bool hostile : {false, true}) {
        const CodedCursor start{1, 5};
        const PlacedFrame f =
            hostile ? HostileFrame(*r, w, h, start, rng) : ValidFrame(*r, w, h, start, rng);
        const int32_t rowBytes = static_cast<int32_t>(StoredRowBytes(T::kFormat, w)) + 8;
        const auto run = [&](auto decoder) {
          Out o{std::vector<uint8_t>(static_cast<size_t>(rowBytes) * static_cast<size_t>(h), 0xCD), 0, start.wordPos,
                start.bitPos};
          std::vector<uint8_t> rowBuffer(static_cast<size_t>(r->RowBufferBytes(w)));
          std::vector<uint8_t> coded = f.bytes;
          const RoutineCall c{w, h, rowBytes, o.image.data(), 1, &o.word, &o.bit, coded.data(), rowBuffer.data(), 200};
          o.status = decltype(decoder)::Run("bands", c);
          return o;
        };
        const Out bands = run(Decoder<C, T>{});
        const Out rows = run(Decoder<C, OneRowAtATime<T>>{});
        const std::string at = std::string(what) + (hostile ? " hostile" : " valid") + " w" + std::to_string(w) +
                               " h" + std::to_string(h);
        EXPECT_EQ(bands.status, rows.status) << at;
        EXPECT_EQ(bands.word, rows.word) << at;
        EXPECT_EQ(bands.bit, rows.bit) << at;
        EXPECT_TRUE(bands.image == rows.image) << at;
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

}  // namespace vorel::test
