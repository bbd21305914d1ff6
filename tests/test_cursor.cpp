// The caller's cursor at every entry point: pointers off a 4-byte boundary,
// a bitPos near 2^32 through the realignment, and a coded buffer off a word
// boundary that must decode exactly as an aligned copy of it.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "support/buffers.h"
#include "support/stream.h"
#include "tables/code_sets.h"

namespace {

using namespace vorel;
using test::PlacedBuffer;

constexpr PixelFormat k2vuy = Fcc("2vuy");

// A smooth 2vuy image.
std::vector<uint8_t> Image2vuy(int width, int height) {
  std::vector<uint8_t> img(static_cast<size_t>(width) * 2 * height);
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(60 + (i * 7) % 50);
  return img;
}

// Cursor words at a chosen byte offset of a scratch area, read and written
// byte-wise.
struct CursorAt {
  alignas(16) unsigned char bytes[32] = {};
  size_t offset;
  explicit CursorAt(size_t off) : offset(off) {}
  int32_t* wordPos() { return reinterpret_cast<int32_t*>(bytes + offset); }
  uint32_t* bitPos() { return reinterpret_cast<uint32_t*>(bytes + offset + 8); }
  void Set(int32_t w, uint32_t b) {
    std::memcpy(bytes + offset, &w, 4);
    std::memcpy(bytes + offset + 8, &b, 4);
  }
  int32_t Word() const {
    int32_t w;
    std::memcpy(&w, bytes + offset, 4);
    return w;
  }
  uint32_t Bit() const {
    uint32_t b;
    std::memcpy(&b, bytes + offset + 8, 4);
    return b;
  }
};

// Cursor pointers off a 4-byte boundary are allowed: the routines code and
// decode the whole frame, then warn (18 for wordPos, 19 for bitPos). Under
// the sanitizer build every access to them must be a byte-wise one.
TEST(Cursor, PointersOffAWordBoundaryAreReadAndStoredByteWise) {
  const int w = 34, h = 5;
  const std::vector<uint8_t> img = Image2vuy(w, h);
  const size_t bytes = 20 + VorelYCbCrA8bv4224CodingBufferSize(0, w, h);
  for (size_t off : {1u, 2u, 3u}) {
    for (uint32_t flags : {0u, 2u}) {
      alignas(16) std::vector<uint8_t> coded(bytes + 64, 0);
      CursorAt enc(off);
      enc.Set(0, 0);
      const CodecStatus s = VorelYCbCrA8bv4224Encode(k2vuy, flags, w, h, 2 * w, img.data(), 0, enc.wordPos(),
                                                     enc.bitPos(), coded.data());
      EXPECT_EQ(s, kVorelMisalignedWordPos) << "offset " << off;
      const int32_t endWord = enc.Word();
      const uint32_t endBit = enc.Bit();
      EXPECT_GT(endWord, 5);

      for (int route = 0; route < 3; ++route) {
        std::vector<uint8_t> out(img.size(), 0);
        std::vector<uint8_t> rowBuffer(VorelYCbCrA8bv4224ImageBufferSize(1, w));
        CursorAt dec(off);
        dec.Set(0, 0);
        CodecStatus d;
        if (route == 0) {
          d = VorelYCbCrA8bv4224Decode(k2vuy, w, h, 2 * w, out.data(), 0, dec.wordPos(), dec.bitPos(), coded.data(),
                                       0, rowBuffer.data());
        } else if (route == 1) {
          d = VorelAnyDecode(k2vuy, w, h, 2 * w, out.data(), 0, dec.wordPos(), dec.bitPos(), coded.data(), 0,
                             rowBuffer.data());
        } else {
          d = VorelYCbCrA8bv4224Redecode(k2vuy, flags, w, h, 2 * w, out.data(), 0, dec.wordPos(), dec.bitPos(),
                                         coded.data(), 0, rowBuffer.data());
        }
        EXPECT_EQ(d, kVorelMisalignedWordPos) << "offset " << off << " route " << route;
        EXPECT_EQ(out, img) << "offset " << off << " route " << route;
        EXPECT_EQ(dec.Word(), endWord);
        EXPECT_EQ(dec.Bit(), endBit);
      }
    }
  }
  // Only the bitPos pointer off its boundary: 19.
  alignas(16) std::vector<uint8_t> coded(bytes + 64, 0);
  alignas(16) unsigned char cur[16] = {};
  int32_t* wp = reinterpret_cast<int32_t*>(cur);
  uint32_t* bp = reinterpret_cast<uint32_t*>(cur + 5);
  EXPECT_EQ(VorelAnyEncode(k2vuy, 0, w, h, 2 * w, img.data(), wp, bp, coded.data()), kVorelMisalignedBitPos);
}

// The length of a code of `column` in `set`.
unsigned LengthOf(const CodeSet256& set, int column, uint32_t value) { return set.encode[value][column] >> 24; }

// A value whose code has `length` bits.
uint32_t ValueOfLength(const CodeSet256& set, int column, unsigned length) {
  for (uint32_t v = 0; v < 256; ++v) {
    if (LengthOf(set, column, v) == length) return v;
  }
  return 0;
}

// A "BYRy" frame of 2 x 9 pixels whose rows of long codes end a few bits
// before the last whole word of the coded-size bound: sound from an aligned
// buffer. Read from a buffer one to three bytes off a word boundary, the
// decoder must give the very same image and status, the same end position
// in the caller's buffer, and read nothing outside it.
TEST(Cursor, UnalignedCodedBufferDecodesAsAnAlignedCopy) {
  const int w = 2, h = 9;
  const uint32_t bound = VorelYCbCrA8bv4224CodingBufferSize(1, w, h);
  ASSERT_EQ(bound, 50u);
  const CodeSet256& set = kYCbCrA8bv4224iCodes;
  const uint32_t luma = ValueOfLength(set, 0, 10), chroma = ValueOfLength(set, 1, 10);
  ASSERT_EQ(LengthOf(set, 0, luma), 10u);
  ASSERT_EQ(LengthOf(set, 1, chroma), 10u);
  test::StreamBuilder b(20 + bound, 5, 0);
  for (int y = 0; y < h; ++y) {
    b.Bits(0, 1).Code(set, 0, luma).Code(set, 1, chroma).Code(set, 0, luma).Code(set, 1, chroma);
  }
  // Nine rows of 41 bits: the frame ends at bit 369 of the rows, in their
  // word 11, the last one wholly inside the 50-byte bound.
  ASSERT_EQ(b.Position() - 5 * 32, 369);
  std::vector<uint8_t> frame = b.Finish();
  WriteFrameHeader(frame.data(), 0, cf::kYCbCr8bv422i);
  frame.resize(20 + bound);

  std::vector<uint8_t> want;
  int64_t wantEnd = 0;
  for (size_t m = 0; m < 4; ++m) {
    for (int route = 0; route < 2; ++route) {
      PlacedBuffer coded(frame, 4 + m);  // exactly the frame, guarded on both sides
      std::vector<uint8_t> out(static_cast<size_t>(2 * w * h), 0);
      int32_t wp = 0;
      uint32_t bp = 0;
      const CodecStatus s =
          route == 0 ? VorelYCbCrA8bv4224Decode(k2vuy, w, h, 2 * w, out.data(), 0, &wp, &bp, coded.data(), 0, nullptr)
                     : VorelAnyDecode(k2vuy, w, h, 2 * w, out.data(), 0, &wp, &bp, coded.data(), 0, nullptr);
      ASSERT_EQ(s, kVorelOk) << "misaligned by " << m << " route " << route;
      // The end position counted from the caller's pointer: the routine
      // counted from the boundary m bytes below it.
      const int64_t end = int64_t{wp} * 32 + bp - 8 * static_cast<int64_t>(m);
      if (m == 0 && route == 0) {
        want = out;
        wantEnd = end;
        EXPECT_EQ(end, (5 + 5) * 32 + 369) << "header words counted twice";
      }
      EXPECT_EQ(out, want) << "misaligned by " << m;
      EXPECT_EQ(end, wantEnd) << "misaligned by " << m;
      EXPECT_TRUE(coded.GuardsIntact());
    }
  }
}

// A bitPos within 24 of 2^32: the realignment's sum must not wrap. The
// stream then starts half a gigabyte into the buffer, which is mapped
// without being backed; only the pages touched are.
TEST(Cursor, RealignmentOfABitPosNearTwoToTheThirtyTwo) {
  const size_t span = (size_t{1} << 29) + (size_t{1} << 16);
  void* map = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (map == MAP_FAILED) GTEST_SKIP() << "no room for a sparse half-gigabyte mapping";
  unsigned char* base = static_cast<unsigned char*>(map);
  // A one-pair "BYRy" frame coded from bit 2^32 - 4 after the header, then
  // read through a pointer three bytes past the mapping's start: the
  // realignment adds 24 bits to bitPos, past 2^32.
  const int w = 2, h = 1;
  alignas(4) const uint8_t pixel[4] = {128, 30, 128, 40};  // 2vuy: Cb Y0 Cr Y1
  unsigned char* caller = base + 3;
  int32_t wp = 0;
  uint32_t bp = 0xFFFFFFFCu;
  ASSERT_EQ(VorelYCbCrA8bv4224Encode(k2vuy, 2, w, h, 4, pixel, 0, &wp, &bp, caller), kVorelMisalignedCodedBuffer);
  const int32_t endWord = wp;
  const uint32_t endBit = bp;
  uint8_t out[4] = {};
  wp = 0;
  bp = 0xFFFFFFFCu;
  const CodecStatus s = VorelYCbCrA8bv4224Decode(k2vuy, w, h, 4, out, 0, &wp, &bp, caller, 0, nullptr);
  EXPECT_EQ(s, kVorelOk);
  EXPECT_EQ(std::memcmp(out, pixel, 4), 0);
  // Three bytes of realignment: bitPos + 24 passes 32, so the buffer moved
  // back three bytes and on a word, to base + 4, one byte after the
  // caller's pointer: the end position is the encoder's less those 8 bits.
  EXPECT_EQ(bp, (endBit + 24) % 32);
  EXPECT_EQ(int64_t{wp} * 32 + bp + 8, int64_t{endWord} * 32 + endBit);
  munmap(map, span);
}

}  // namespace
