// The own checks of a vector routine, as every family's vector tests state
// them: a table of argument cases with the status an interlaced and a
// progressive routine give, and nothing touched (image, row buffer, cursor)
// when the status refuses before decoding.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "support/buffers.h"
#include "support/images.h"

namespace vorel::test {

struct OwnCheckCase {
  const char* what;
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  bool nullBase;
  bool nullRowBuffer;
  size_t basePhase;  // of the image, from a 16-byte boundary
  CodecStatus interlaced;
  CodecStatus progressive;
};

inline void ExpectOwnChecks(const RoutineEntry& e, bool progressive, std::span<const OwnCheckCase> cases) {
  for (const OwnCheckCase& c : cases) {
    PlacedBuffer image(512, c.basePhase, 0x11);
    PlacedBuffer rowBuffer(256, 0, 0x22);
    PlacedBuffer coded(2048, 0, 0);
    Args a;
    a.width = c.width;
    a.height = c.height;
    a.rowBytes = c.rowBytes;
    a.baseAddr = c.nullBase ? nullptr : image.data();
    a.codedBuffer = coded.data();
    a.rowBuffer = c.nullRowBuffer ? nullptr : rowBuffer.data();
    Cursor cursor{3, 4};
    const CodecStatus want = progressive ? c.progressive : c.interlaced;
    EXPECT_EQ(CallRoutine(e, a, cursor), want) << e.name << " " << c.what;
    if (want >= 1 && want <= 15) {
      EXPECT_EQ(cursor, (Cursor{3, 4})) << e.name << " " << c.what;
      EXPECT_EQ(image.bytes(), std::vector<uint8_t>(512, 0x11)) << e.name << " " << c.what;
      EXPECT_EQ(rowBuffer.bytes(), std::vector<uint8_t>(256, 0x22)) << e.name << " " << c.what;
    }
  }
}

}  // namespace vorel::test
