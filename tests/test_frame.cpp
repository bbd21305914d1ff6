// The frame shared by every coding routine: cursor rules, bound, raw-row
// framing, after-row tests and the re-encode that keeps valid images codable.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "core/bitio.h"
#include "core/frame.h"
#include "families/ycbcr8_422/formats.h"
#include "families/ycbcr8_422/routines.h"
#include "support/buffers.h"
#include "support/stream.h"

// The nothrow array allocation, made to fail on request: a progressive
// encoder from a converting source asks it for the row it keeps.
namespace {
bool gRefuseArrays = false;
int gRefusedArrays = 0;
}  // namespace

void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  if (gRefuseArrays) {
    ++gRefusedArrays;
    return nullptr;
  }
  try {
    return ::operator new[](n);
  } catch (...) {
    return nullptr;
  }
}

namespace {

using namespace vorel;

std::vector<uint8_t> ReadBytes(const void* p, size_t n) {
  std::vector<uint8_t> v(n);
  std::memcpy(v.data(), p, n);
  return v;
}

TEST(BitWriter, KeepsBitsAheadOfStartAndSetsCursorByAddingTheEndWord) {
  struct Case {
    int32_t wordPos;
    uint32_t bitPos;
    int64_t firstWord;  // word of the first new bit
    unsigned firstBit;
  };
  const Case cases[] = {{0, 13, 0, 13}, {0, 31, 0, 31}, {5, 40, 6, 8}, {3, 0, 3, 0}, {2, 64, 4, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> buf(64, 0xFF);
    const StreamSpan span = StreamSpan::Make(c.wordPos, c.bitPos, 40);
    BitWriter w(buf.data(), span);
    w.PutBits(0, 3);  // three zero bits
    int32_t wp = c.wordPos;
    uint32_t bp = c.bitPos;
    w.Finish(&wp, &bp);
    const int64_t endBit = c.firstWord * 32 + c.firstBit + 3;
    EXPECT_EQ(wp, c.wordPos + endBit / 32);
    EXPECT_EQ(bp, static_cast<uint32_t>(endBit % 32));
    // Bits ahead of the start survive as ones; the three new bits are zero
    // and the rest of the word is cleared.
    const uint32_t word = LoadBigEndian32(buf.data() + 4 * (endBit / 32));
    if (c.firstBit + 3 <= 32) {
      const uint32_t keep = c.firstBit ? ~(0xFFFFFFFFu >> c.firstBit) : 0u;
      EXPECT_EQ(word, keep) << "wordPos " << c.wordPos << " bitPos " << c.bitPos;
    }
    // Nothing before the start word is touched.
    for (int64_t i = 0; i < 4 * c.firstWord; ++i) EXPECT_EQ(buf[static_cast<size_t>(i)], 0xFF);
  }
}

TEST(BitWriter, EndingOnAWordBoundaryStoresAZeroWord) {
  std::vector<uint8_t> buf(16, 0xEE);
  BitWriter w(buf.data(), StreamSpan::Make(0, 0, 16));
  w.Put(0xA5A5A5A5u, 32);
  int32_t wp = 0;
  uint32_t bp = 0;
  w.Finish(&wp, &bp);
  EXPECT_EQ(wp, 1);
  EXPECT_EQ(bp, 0u);
  EXPECT_EQ(ReadBytes(buf.data(), 8), (std::vector<uint8_t>{0xA5, 0xA5, 0xA5, 0xA5, 0, 0, 0, 0}));
}

TEST(BitWriter, NeverStoresOutsideTheBound) {
  // B = 8 bytes from word 1: words 1 and 2 may be stored, word 3 may not.
  std::vector<uint8_t> buf(16, 0x11);
  BitWriter w(buf.data(), StreamSpan::Make(1, 0, 8));
  for (int i = 0; i < 3; ++i) w.Put(0xFFFFFFFFu, 32);
  int32_t wp = 1;
  uint32_t bp = 0;
  w.Finish(&wp, &bp);
  EXPECT_EQ(wp, 1 + 4);  // the cursor counts on
  EXPECT_EQ(ReadBytes(buf.data(), 4), (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11}));
  EXPECT_EQ(ReadBytes(buf.data() + 12, 4), (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11}));
}

TEST(BitReader, ReadsZerosBeyondTheBoundAndAtAnyAlignment) {
  alignas(8) uint8_t raw[24];
  for (int i = 0; i < 24; ++i) raw[i] = static_cast<uint8_t>(0xF0 + i);
  for (int shift = 0; shift < 4; ++shift) {
    std::vector<uint8_t> buf(32, 0);
    std::memcpy(buf.data() + shift, raw, 16);
    BitReader rd(buf.data() + shift, StreamSpan::Make(0, 0, 8));
    EXPECT_EQ(rd.Take(32), LoadBigEndian32(raw));
    EXPECT_EQ(rd.Take(32), LoadBigEndian32(raw + 4));
    EXPECT_EQ(rd.Take(32), 0u) << "word 2 lies beyond the bound";
  }
}

TEST(Realign, KeepsTheReadPosition) {
  struct Case {
    unsigned misalign;
    uint32_t bitPos;
    int pointerMove;  // from the given pointer
    uint32_t newBitPos;
  };
  const Case cases[] = {{0, 5, 0, 5},   {1, 0, -1, 8},  {2, 0, -2, 16},
                        {3, 0, -3, 24},  {1, 30, 3, 6},  {2, 16, -2, 32},
                        {3, 17, 1, 9},   {1, 0xFFFFFFFFu, 3, 0xFFFFFFFFu - 24},
                        {3, 0xFFFFFFF0u, 1, 0xFFFFFFF0u - 8}};
  alignas(16) uint8_t buf[32];
  for (const Case& c : cases) {
    const Realigned r = RealignCodedBuffer(buf + 4 + c.misalign, c.bitPos);
    EXPECT_EQ(static_cast<const uint8_t*>(r.buffer) - (buf + 4 + c.misalign), c.pointerMove);
    EXPECT_EQ(r.bitPos, c.newBitPos) << "bitPos " << c.bitPos << " misaligned by " << c.misalign;
    EXPECT_EQ(static_cast<int64_t>(r.bitPos) - c.bitPos, r.skewBits);
  }
}

TEST(ImageWalk, SpanOfTheNextRowStart) {
  // Fake addresses: only the arithmetic is exercised.
  const void* base = reinterpret_cast<const void*>(uintptr_t{0x10000});
  const ImageWalk down = ImageWalk::Make(base, 3, 100);
  EXPECT_FALSE(down.NextOutside(down.Row(0)));
  EXPECT_FALSE(down.NextOutside(down.Row(2)));
  EXPECT_TRUE(down.NextOutside(down.Row(3)));
  const ImageWalk up = ImageWalk::Make(base, 3, -100);
  EXPECT_EQ(up.Row(0), 0x10000u + 200);
  EXPECT_FALSE(up.NextOutside(up.Row(2)));
  EXPECT_TRUE(up.NextOutside(up.Row(3)));
  // A row start off the walk is caught on either side.
  EXPECT_TRUE(down.NextOutside(0x10000u - 1));
  EXPECT_TRUE(up.NextOutside(0x10000u + 301));
}

// A random-content image of width 2 that the coding's own raw-row threshold
// cannot fit in the bound: rows stay coded while up to 30 bits longer than raw.
std::vector<uint8_t> NoiseUYVY(int height, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> img(static_cast<size_t>(height) * 4);
  for (auto& b : img) b = static_cast<uint8_t>(rng());
  return img;
}

TEST(ReEncode, ValidImagesAlwaysEncodeAndDecodeBack) {
  int reencoded = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    for (int scan = 0; scan < 2; ++scan) {
      const int height = 120;
      const std::vector<uint8_t> img = NoiseUYVY(height, seed);
      const uint32_t bound = YCbCr8bv422iCodingBufferSize(2, height);
      // Exactly the bound from word 5, as a compressor allocates it.
      std::vector<uint8_t> coded(20 + bound, 0);
      int32_t wp = 5;
      uint32_t bp = 0;
      auto enc = scan ? VorelYCbCr8bv422pFromUYVYEncode : VorelYCbCr8bv422iFromUYVYEncode;
      ASSERT_EQ(enc(2, height, 4, img.data(), &wp, &bp, coded.data()), 0) << "seed " << seed;
      const int32_t endWord = wp;
      const uint32_t endBit = bp;

      // The coding's own raw-row threshold alone ends in status 1 for such images.
      {
        std::vector<uint8_t> scratch(20 + bound, 0);
        const ycc422_8::SrcUYVY src(RoutineCall{});
        Cursor cursor{5, 0};
        const RoutineInfo info{"test", 16, 3, CheckKind::kPlain};
        const StreamSpan span = StreamSpan::Make(5, 0, bound);
        const ImageWalk walk = ImageWalk::Make(img.data(), height, 4);
        CodecStatus s;
        if (scan) {
          EncodeRows<ycc422_8::PairCoding<false, true>, ycc422_8::SrcUYVY> rows{src, 1};
          s = EncodePass(info, rows, RawRule::kWords, walk, span, 2, height, cursor, scratch.data(), 0);
        } else {
          EncodeRows<ycc422_8::PairCoding<false, false>, ycc422_8::SrcUYVY> rows{src, 1};
          s = EncodePass(info, rows, RawRule::kWords, walk, span, 2, height, cursor, scratch.data(), 0);
        }
        if (s == 1) ++reencoded;
        EXPECT_TRUE(s == 0 || s == 1);
      }

      std::vector<uint8_t> out(img.size(), 0);
      std::vector<uint8_t> rowBuffer(YCbCr8bv422pRowBufferSize(2));
      wp = 5;
      bp = 0;
      const CodecStatus s = scan ? VorelYCbCr8bv422pToUYVYDecode(2, height, 4, out.data(), &wp, &bp, coded.data(),
                                                                  rowBuffer.data())
                                 : VorelYCbCr8bv422iToUYVYDecode(2, height, 4, out.data(), &wp, &bp, coded.data());
      ASSERT_EQ(s, 0);
      EXPECT_EQ(out, img);
      EXPECT_EQ(wp, endWord);
      EXPECT_EQ(bp, endBit);
    }
  }
  EXPECT_GT(reencoded, 0) << "some images must need the re-encode";
}

TEST(KeptRow, WithoutMemoryForTheRowTheFrameIsTheSame) {
  // "v216" converts; rows of three chunks of pairs (the last one short),
  // smooth rows and rows of noise.
  const int32_t width = 1100, height = 24, rowBytes = width * 4;
  std::mt19937 rng(7);
  std::vector<uint8_t> img(static_cast<size_t>(rowBytes) * height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t i = 0; i < rowBytes; ++i) {
      img[static_cast<size_t>(y) * rowBytes + i] =
          y % 3 == 2 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>((i & 1) ? 64 + ((i + y) >> 5) % 128 : (i * 7) & 0xFF);
    }
  }
  const uint32_t bound = YCbCr8bv422pCodingBufferSize(width, height);
  const auto encode = [&](bool refuse, std::vector<uint8_t>& coded, int32_t& wp, uint32_t& bp) {
    coded.assign(bound + 8, 0);
    wp = 0;
    bp = 0;
    gRefuseArrays = refuse;
    const CodecStatus s = VorelYCbCr8bv422pFromv216Encode(width, height, rowBytes, img.data(), &wp, &bp, coded.data());
    gRefuseArrays = false;
    return s;
  };
  std::vector<uint8_t> kept, reread;
  int32_t wpKept = 0, wpReread = 0;
  uint32_t bpKept = 0, bpReread = 0;
  ASSERT_EQ(encode(false, kept, wpKept, bpKept), 0);
  gRefusedArrays = 0;
  ASSERT_EQ(encode(true, reread, wpReread, bpReread), 0);
  EXPECT_GT(gRefusedArrays, 0) << "the encoder asked for no row";
  EXPECT_EQ(kept, reread);
  EXPECT_EQ(wpKept, wpReread);
  EXPECT_EQ(bpKept, bpReread);
}

TEST(ReEncode, FramesThatFitStayBitIdentical) {
  // A smooth image never passes the bound: its frame is exactly what the
  // threshold rule gives, rows coded.
  std::vector<uint8_t> img(16 * 4 * 8);
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(120 + (i % 7));
  const uint32_t bound = YCbCr8bv422iCodingBufferSize(32, 4);
  std::vector<uint8_t> a(bound + 4, 0), b(bound + 4, 0);
  int32_t wp = 0;
  uint32_t bp = 0;
  ASSERT_EQ(VorelYCbCr8bv422iFrom2vuyEncode(32, 4, 64, img.data(), &wp, &bp, a.data()), 0);
  const ycc422_8::Src2vuy src(RoutineCall{});
  EncodeRows<ycc422_8::PairCoding<false, false>, ycc422_8::Src2vuy> rows{src, 16};
  Cursor end{0, 0};
  ASSERT_EQ(EncodePass(RoutineInfo{"t", 16, 3, CheckKind::kPlain}, rows, RawRule::kWords,
                       ImageWalk::Make(img.data(), 4, 64), StreamSpan::Make(0, 0, bound), 32, 4, end, b.data(), 0),
            0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(wp, end.wordPos);
  EXPECT_EQ(bp, end.bitPos);
}

TEST(Statuses, ArgumentFaultsLeaveEverythingUntouched) {
  std::vector<uint8_t> img(64, 0x80), coded(64, 0x5A);
  int32_t wp = 3;
  uint32_t bp = 7;
  EXPECT_EQ(VorelYCbCr8bv422iFrom2vuyEncode(0, 1, 4, img.data(), &wp, &bp, coded.data()), 8);
  EXPECT_EQ(VorelYCbCr8bv422iFrom2vuyEncode(2, 0, 4, img.data(), &wp, &bp, coded.data()), 9);
  EXPECT_EQ(VorelYCbCr8bv422iFrom2vuyEncode(3, 1, 6, img.data(), &wp, &bp, coded.data()), 10)
      << "a stride below the stored row (two whole pairs) is refused";
  EXPECT_EQ(VorelYCbCr8bv422iFrom2vuyEncode(2, 1, 4, nullptr, &wp, &bp, coded.data()), 11);
  EXPECT_EQ(VorelYCbCr8bv422iTo2vuyDecode(2, 1, 4, img.data(), nullptr, &bp, coded.data()), 12);
  EXPECT_EQ(VorelYCbCr8bv422iTo2vuyDecode(2, 1, 4, img.data(), &wp, nullptr, coded.data()), 13);
  EXPECT_EQ(VorelYCbCr8bv422iTo2vuyDecode(2, 1, 4, img.data(), &wp, &bp, nullptr), 14);
  EXPECT_EQ(VorelYCbCr8bv422pTo2vuyDecode(2, 1, 4, img.data() + 2, &wp, &bp, coded.data(), nullptr), 15);
  EXPECT_EQ(wp, 3);
  EXPECT_EQ(bp, 7u);
  EXPECT_EQ(coded, std::vector<uint8_t>(64, 0x5A));
  EXPECT_EQ(img, std::vector<uint8_t>(64, 0x80));
}

TEST(Statuses, WarningsComeAfterACompleteFrame) {
  alignas(16) uint8_t img[4 * 4 + 4];
  for (int i = 0; i < 20; ++i) img[i] = static_cast<uint8_t>(i * 13);
  alignas(16) uint8_t coded[256] = {};
  alignas(16) uint8_t ref[256] = {};
  int32_t wp = 0;
  uint32_t bp = 0;
  ASSERT_EQ(VorelYCbCr8bv422iFrom2vuyEncode(4, 2, 8, img, &wp, &bp, ref), 0);
  const int32_t endWord = wp;
  // Misaligned base: 16 after the whole frame, same bytes as an aligned copy.
  const vorel::test::PlacedBuffer moved(std::vector<uint8_t>(img, img + 16), 2);
  wp = 0;
  bp = 0;
  EXPECT_EQ(VorelYCbCr8bv422iFrom2vuyEncode(4, 2, 8, moved.data(), &wp, &bp, coded), 16);
  EXPECT_EQ(std::memcmp(coded, ref, 64), 0);
  EXPECT_EQ(wp, endWord);
  // Misaligned coded buffer: 20, the same bytes at the given address.
  std::memset(coded, 0, sizeof coded);
  wp = 0;
  bp = 0;
  EXPECT_EQ(VorelYCbCr8bv422iFrom2vuyEncode(4, 2, 8, img, &wp, &bp, coded + 1), 20);
  EXPECT_EQ(std::memcmp(coded + 1, ref, 64), 0);
  EXPECT_EQ(wp, endWord);
  // Decoding from the misaligned buffer (no realignment here) also gives 20.
  alignas(16) uint8_t out[16] = {};
  wp = 0;
  bp = 0;
  EXPECT_EQ(VorelYCbCr8bv422iTo2vuyDecode(4, 2, 8, out, &wp, &bp, coded + 1), 20);
  EXPECT_EQ(std::memcmp(out, img, 16), 0);
  EXPECT_EQ(wp, endWord);
}

TEST(Statuses, DamagedFramesStopAtTheBoundWithoutReadingPastIt) {
  // Every pair coded with 16-bit codes: the frame runs past the bound long
  // before its last row. The buffer ends exactly at the bound.
  for (int scan = 0; scan < 2; ++scan) {
    const int width = 8, height = 64;
    const uint32_t bound = YCbCr8bv422iCodingBufferSize(width, height);
    std::vector<uint8_t> big(4 * bound, 0);
    {
      const CodeSet256& set = scan ? kYCbCrA8bv4224pCodes : kYCbCrA8bv4224iCodes;
      BitWriter w(big.data(), StreamSpan::Make(0, 0, 4 * bound));
      for (int y = 0; y < height; ++y) {
        w.Put(0, 1);
        for (int k = 0; k < 4 * width / 2; ++k) test::PutPrefixCode(set, w, k & 1, 127);
      }
      int32_t a = 0;
      uint32_t b = 0;
      w.Finish(&a, &b);
    }
    std::vector<uint8_t> coded(big.begin(), big.begin() + bound);
    std::vector<uint8_t> out(static_cast<size_t>(width) * 2 * height);
    std::vector<uint8_t> rowBuffer(YCbCr8bv422pRowBufferSize(width));
    int32_t wp = 0;
    uint32_t bp = 0;
    const CodecStatus s = scan ? VorelYCbCr8bv422pTo2vuyDecode(width, height, width * 2, out.data(), &wp, &bp,
                                                                coded.data(), rowBuffer.data())
                               : VorelYCbCr8bv422iTo2vuyDecode(width, height, width * 2, out.data(), &wp, &bp,
                                                                coded.data());
    EXPECT_EQ(s, 4);
    // Stopped after the first row whose end lies past the last whole word of
    // the bound; beyond it the window saw zero bits (short codes).
    const int64_t rowBits = 1 + 16 * 2 * width;
    const int64_t lastRowStart = ((8 * int64_t{bound} - 32) / rowBits) * rowBits;
    const int64_t end = int64_t{wp} * 32 + bp;
    EXPECT_GE(end, 8 * int64_t{bound} - 32);
    EXPECT_LT(end, lastRowStart + rowBits);
  }
}

// Rows that take a fixed number of bits and report a chosen kept-row size.
struct FixedRows {
  static constexpr bool kProgressive = true;
  int64_t keptBytes;
  int64_t keptLimit;
  int decoded = 0;
  int64_t Bound(int32_t, int32_t) const { return 64; }
  int64_t RowBufferBytes(int32_t) const { return keptLimit; }
  int64_t Decode(BitReader& rd, bool, unsigned char*, int32_t) {
    rd.Take(7);
    ++decoded;
    return keptBytes;
  }
};

TEST(DecodeFrame, RowBufferTestComesFirstAndStopsAfterTheRow) {
  alignas(16) uint8_t img[16] = {};
  alignas(16) uint8_t coded[64] = {};
  alignas(16) uint8_t rowBuffer[8] = {};
  for (const auto& [kept, limit, status, rows] :
       {std::tuple{8, 8, 0, 4}, std::tuple{9, 8, 3, 1}, std::tuple{0, 8, 0, 4}}) {
    FixedRows r{kept, limit};
    int32_t wp = 0;
    uint32_t bp = 0;
    const RoutineInfo info{"t", 16, 3, CheckKind::kRowBuffer};
    const RoutineCall call{2, 4, 4, img, 0, &wp, &bp, coded, rowBuffer, 1};
    EXPECT_EQ(DecodeFrame(info, r, 4, call), status);
    EXPECT_EQ(r.decoded, rows);
    EXPECT_EQ(int64_t{wp} * 32 + bp, 8 * rows) << "cursor after the last row decoded";
  }
  // A missing row buffer is refused before anything is read.
  FixedRows r{0, 8};
  int32_t wp = 0;
  uint32_t bp = 0;
  const RoutineCall call{2, 4, 4, img, 0, &wp, &bp, coded, nullptr, 1};
  EXPECT_EQ(DecodeFrame(RoutineInfo{"t", 16, 3, CheckKind::kRowBuffer}, r, 4, call), 15);
  EXPECT_EQ(r.decoded, 0);
}

TEST(ShiftedRows, ShiftsAndDamagedRows) {
  // Row 0: n = 2 (shift 1, coded): all-zero residuals give 125 >> 1 and 128 >> 1, stored << 1.
  // Row 1: n = 3 (shift 1, raw): samples of 7 bits.
  std::vector<uint8_t> coded(64, 0);
  BitWriter w(coded.data(), StreamSpan::Make(0, 0, 64));
  w.PutBits(0b110, 3);
  w.PutBits(0, 3), w.PutBits(0, 1), w.PutBits(0, 3), w.PutBits(0, 1);  // one pair, all residuals 0
  w.PutBits(0b1110, 4);
  w.PutBits(0x7F, 7), w.PutBits(0x01, 7), w.PutBits(0x40, 7), w.PutBits(0x00, 7);
  int32_t a = 0;
  uint32_t b = 0;
  w.Finish(&a, &b);
  alignas(16) uint8_t out[8] = {};
  int32_t wp = 0;
  uint32_t bp = 0;
  ASSERT_EQ(VorelYCbCr8bv422irTo2vuyDecode(2, 2, 4, out, &wp, &bp, coded.data()), 0);
  const uint8_t expected[8] = {128, 124, 128, 124, 2, 254, 0, 128};  // "2vuy": Cb Y0 Cr Y1
  EXPECT_EQ(std::memcmp(out, expected, 8), 0);
  EXPECT_EQ(int64_t{wp} * 32 + bp, 3 + 8 + 4 + 28);

  // A run of 16 ones means a shift of 8: the frame stops with status 4.
  std::vector<uint8_t> bad(64, 0);
  bad[0] = 0xFF, bad[1] = 0xFF;
  wp = 0;
  bp = 0;
  EXPECT_EQ(VorelYCbCr8bv422irTo2vuyDecode(2, 2, 4, out, &wp, &bp, bad.data()), 4);
  // A run of ones to the end of the buffer ends at the bound.
  std::vector<uint8_t> ones(YCbCr8bv422iCodingBufferSize(2, 2), 0xFF);
  wp = 0;
  bp = 0;
  EXPECT_EQ(VorelYCbCr8bv422irTo2vuyDecode(2, 2, 4, out, &wp, &bp, ones.data()), 4);
}

}  // namespace
