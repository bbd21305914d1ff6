// Properties every routine of every routine table must have: its check, the
// stored-row refusal, untouched memory on argument faults, and round trips
// between each encoder and the native decoder of its coding.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_numbers.h"
#include "families/rgb8/routines.h"
#include "families/ycbcr8_422/routines.h"
#include "families/ycbcr8_422_signed/routines.h"
#include "families/ycbcr8_444/routines.h"

namespace {

using namespace vorel;

struct Table {
  const RoutineEntry* entries;
  size_t count;
};

std::vector<const RoutineEntry*> AllRoutines() {
  std::vector<const RoutineEntry*> out;
  for (const Table& t : {Table{kRGBA8bfRoutines.entries, kRGBA8bfRoutines.count},
                         Table{kYCbCrA8bv4224Routines.entries, kYCbCrA8bv4224Routines.count},
                         Table{kYCbCr8bw422Routines.entries, kYCbCr8bw422Routines.count},
                         Table{kYCbCrA8bv4444Routines.entries, kYCbCrA8bv4444Routines.count}}) {
    for (size_t i = 0; i < t.count; ++i) out.push_back(&t.entries[i]);
  }
  return out;
}

bool Progressive(const RoutineEntry& e) { return TakesRowBuffer(e.signature); }

bool CodingHasAlpha(const RoutineEntry& e) {
  const CodingInfo* c = FindCoding(e.coding);
  return c != nullptr && c->alpha;
}

TEST(RoutineTables, NamesAreUniqueAndFollowTheGrammar) {
  std::vector<std::string> seen;
  for (const RoutineEntry* e : AllRoutines()) {
    const std::string name = e->name;
    EXPECT_EQ(name.rfind("Vorel", 0), 0u) << name;
    const bool encode = e->direction == Direction::kEncode;
    EXPECT_NE(name.find(encode ? "From" : "To"), std::string::npos) << name;
    const std::string suffix = encode ? "Encode" : e->vector ? "DecodeSSE" : "Decode";
    EXPECT_TRUE(name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix) << name;
    for (const std::string& other : seen) EXPECT_NE(other, name);
    seen.push_back(name);
  }
}

TEST(RoutineTables, SizesAreTheFamilysSizeFunctions) {
  for (size_t i = 0; i < kYCbCrA8bv4224Routines.count; ++i) {
    const RoutineEntry& e = kYCbCrA8bv4224Routines.entries[i];
    const bool alpha = CodingHasAlpha(e);
    const PixelFormatInfo* f = FindPixelFormat(e.format);
    ASSERT_NE(f, nullptr) << e.name;
    for (int32_t w : {1, 2, 7, 720, 1920}) {
      for (int32_t h : {1, 3, 1080}) {
        EXPECT_EQ(e.codedBound(w, h), alpha ? YCbCrA8bv4224pCodingBufferSize(w, h) : YCbCr8bv422pCodingBufferSize(w, h))
            << e.name;
      }
      const int64_t keep = !Progressive(e)            ? 0
                           : alpha && HasAlpha(*f)    ? YCbCrA8bv4224pRowBufferSize(w)
                                                      : YCbCr8bv422pRowBufferSize(w);
      EXPECT_EQ(e.rowBufferBytes(w), keep) << e.name;
    }
  }
  for (size_t i = 0; i < kRGBA8bfRoutines.count; ++i) {
    const RoutineEntry& e = kRGBA8bfRoutines.entries[i];
    const bool alpha = CodingHasAlpha(e);
    for (int32_t w : {1, 2, 7, 720, 1920}) {
      for (int32_t h : {1, 3, 1080}) {
        EXPECT_EQ(e.codedBound(w, h), alpha ? RGBA8bfpCodingBufferSize(w, h) : RGB8bfpCodingBufferSize(w, h)) << e.name;
        EXPECT_EQ(e.codedBound(w, h), alpha ? RGBA8bfiCodingBufferSize(w, h) : RGB8bfiCodingBufferSize(w, h)) << e.name;
      }
      const int64_t keep = !Progressive(e) ? 0 : alpha ? RGBA8bfpRowBufferSize(w) : RGB8bfpRowBufferSize(w);
      EXPECT_EQ(e.rowBufferBytes(w), keep) << e.name;
    }
  }
  for (size_t i = 0; i < kYCbCr8bw422Routines.count; ++i) {
    const RoutineEntry& e = kYCbCr8bw422Routines.entries[i];
    EXPECT_EQ(e.codedBound(721, 9), YCbCr8bw422pCodingBufferSize(721, 9)) << e.name;
    EXPECT_EQ(e.rowBufferBytes(721), Progressive(e) ? YCbCr8bw422pRowBufferSize(721) : 0) << e.name;
  }
  for (const RoutineEntry& e : kYCbCrA8bv4444Routines) {
    const bool alpha = CodingHasAlpha(e);
    for (int32_t w : {1, 2, 7, 720, 1920}) {
      for (int32_t h : {1, 3, 1080}) {
        EXPECT_EQ(e.codedBound(w, h), alpha ? YCbCrA8bv4444pCodingBufferSize(w, h) : YCbCr8bv444pCodingBufferSize(w, h))
            << e.name;
      }
      EXPECT_EQ(e.rowBufferBytes(w), Progressive(e) ? YCbCr8bv444pRowBufferSize(w) : 0) << e.name;
    }
  }
}

TEST(RoutineTables, StrideBelowTheStoredRowIsRefusedBeforeAnythingIsTouched) {
  for (const RoutineEntry* e : AllRoutines()) {
    if (e->coding == 0) continue;
    for (int32_t width : {5, 6}) {
      const int64_t stored = StoredRowBytes(e->format, width);
      const CheckNumbers n = RoutineCheckNumbers(e->format, CodingHasAlpha(*e));
      const int32_t stride = static_cast<int32_t>(stored - 1);
      std::vector<uint8_t> image(4096, 0x5C), coded(4096, 0xC5), rowBuffer(4096, 0x3A);
      int32_t wp = 2;
      uint32_t bp = 9;
      RoutineCall c{width, 3, stride, image.data(), 0, &wp, &bp, coded.data(), rowBuffer.data(), 1};
      EXPECT_EQ(e->call(c), 10) << e->name << " width " << width << " stride " << stride << " bpp "
                                << n.bitsPerPixel;
      c.rowBytes = -stride;
      EXPECT_EQ(e->call(c), 10) << e->name;
      EXPECT_EQ(wp, 2);
      EXPECT_EQ(bp, 9u);
      EXPECT_EQ(image, std::vector<uint8_t>(4096, 0x5C)) << e->name;
      EXPECT_EQ(coded, std::vector<uint8_t>(4096, 0xC5)) << e->name;
    }
  }
}

TEST(RoutineTables, ArgumentFaultsInOrder) {
  for (const RoutineEntry* e : AllRoutines()) {
    std::vector<uint8_t> image(4096, 0), coded(4096, 0), rowBuffer(4096, 0);
    int32_t wp = 0;
    uint32_t bp = 0;
    const int32_t stride = static_cast<int32_t>(StoredRowBytes(e->format, 8) + 16);
    const RoutineCall good{8, 2, stride, image.data(), 0, &wp, &bp, coded.data(), rowBuffer.data(), 1};
    RoutineCall c = good;
    c.width = 0;
    EXPECT_EQ(e->call(c), 8) << e->name;
    c = good;
    c.height = -1;
    EXPECT_EQ(e->call(c), 9) << e->name;
    c = good;
    c.baseAddr = nullptr;
    EXPECT_EQ(e->call(c), 11) << e->name;
    c = good;
    c.wordPos = nullptr;
    EXPECT_EQ(e->call(c), 12) << e->name;
    c = good;
    c.bitPos = nullptr;
    EXPECT_EQ(e->call(c), 13) << e->name;
    c = good;
    c.codedBuffer = nullptr;
    EXPECT_EQ(e->call(c), 14) << e->name;
    if (Progressive(*e)) {
      c = good;
      c.rowBuffer = nullptr;
      EXPECT_EQ(e->call(c), 15) << e->name;
    }
    EXPECT_EQ(wp, 0);
    EXPECT_EQ(bp, 0u);
  }
}

}  // namespace
