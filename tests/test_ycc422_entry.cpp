// Entry points of the 8-bit 4:2:2 family: coding choice, frame header
// acceptance, realignment of the coded buffer, refusals and the cursor they
// leave, the vector route, buffer sizes, and round trips through the
// exported encoder, decoder and verify-decoder.
//
// Pairs whose routine is still missing from the family table answer 7; the
// expectations here ask the table, so they follow as routines are added.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "families/ycbcr8_422/routines.h"
#include "support/routines.h"

using vorel::Fcc;
namespace cf = vorel::cf;

namespace {

using vorel::Coding;
using vorel::Direction;
using vorel::test::CodingTag;
using vorel::test::FormatText;

// These bits go in the decoders' flags argument; the two VOREL_CODING bits below go in the coding
// flags of the chooser, the encoder and the verify-decoder. The verify-decoder takes both kinds in
// separate arguments, so a bit of one kind must not be passed in the place of the other.
constexpr uint32_t kVec = VOREL_DECODE_VECTOR_ALLOWED;
constexpr uint32_t kSse = VOREL_DECODE_SSE_AVAILABLE;
constexpr uint32_t kHost = VOREL_DECODE_HOST_FLAG;
constexpr uint32_t kKeepAlpha = VOREL_CODING_KEEP_ALPHA;
constexpr uint32_t kInterlaced = VOREL_CODING_INTERLACED;

const CodingFormat kBYRY = Coding("BYRY");
const CodingFormat kBYRy = Coding("BYRy");
const CodingFormat kC82p = Coding("C82p");
const CodingFormat kC82i = Coding("C82i");
// The dispatch and verify-decoder tests walk this list, so a coding added to the family has to be
// added here to be covered. The aliases stay out, since they have tests of their own.
const CodingFormat kFamilyCodings[] = {kBYRY, kBYRy, kC82p, kC82i};

// The formats the family reads and writes, by whether they carry alpha.
const PixelFormat kAlphaFormats[] = {32,           Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA"), Fcc("VRGB"),
                                     Fcc("b64a"), Fcc("L64A"), Fcc("A46L"), Fcc("r4fl"), Fcc("V416"),
                                     Fcc("v408"), Fcc("VUYA"), Fcc("r408")};
// R10k and r210 stand here because the chooser gives them a coding, yet the routine table has no
// entry for them. Tests that walk this list therefore expect 7 for those two, or leave them out
// first.
const PixelFormat kPlainFormats[] = {24,           Fcc("24BG"), Fcc("F10k"), Fcc("S10k"), Fcc("F210"),
                                     Fcc("S210"), Fcc("R10k"), Fcc("r210"), Fcc("v410"), Fcc("v216"),
                                     Fcc("Y216"), Fcc("v210"), Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY")};
// The chooser answers 0 for these. Some differ from a served code only in the case or order of a
// letter, such as 2Vuy beside 2vuy and yuvu beside yuvs, so a comparison that is loose about
// either would be caught.
const PixelFormat kNoCodingFormats[] = {16, Fcc("L555"), Fcc("L565"), Fcc("b48r"), Fcc("yuvu"), Fcc("2Vuy"),
                                        Fcc("yuv2"), 0};
const PixelFormat kNativeFormats[] = {Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY")};

// Names the same three formats as kNativeFormats. The dispatch test uses it to predict when the
// vector route opens, so both have to change together.
bool IsNative(PixelFormat f) { return f == Fcc("2vuy") || f == Fcc("yuvs") || f == Fcc("UYVY"); }
// Asks the table for one exact entry, with no fallback from the vector routine to the ordinary
// one. A test that expects the fallback has to ask twice, as the decode dispatch test does.
bool HasRoutine(Direction d, PixelFormat f, CodingFormat c, bool vector) {
  return vorel::FindRoutine(d, f, c, vector) != nullptr;
}

// ---------------------------------------------------------------------------
// Images of the native layouts and coded frames made from them.

struct Image {
  int32_t width;
  int32_t height;
  // May be negative. The memory is sized by its absolute value: -28 with 5 rows takes 140 bytes.
  int32_t rowBytes;
  size_t offset;  // of the base address inside `mem`
  std::vector<uint8_t> mem;

  // The fill shows up wherever a decoder did not write, so tests choose a value and compare the
  // memory with a copy taken before the call. `off` adds bytes in front of the rows, which keeps a
  // shifted base address inside the allocation.
  Image(int32_t w, int32_t h, int32_t rb, uint8_t fill = 0xA5, size_t off = 0)
      : width(w), height(h), rowBytes(rb), offset(off),
        mem(off + static_cast<size_t>(std::abs(rb)) * static_cast<size_t>(h), fill) {}
  // This is the lowest address of the rows for a negative rowBytes too. The entry points get it
  // unchanged, so they must take the base address that way to stay inside `mem`.
  uint8_t* base() { return mem.data() + offset; }
  const uint8_t* base() const { return mem.data() + offset; }
  size_t stride() const { return static_cast<size_t>(std::abs(rowBytes)); }
  // An odd width is rounded up to a whole pair of 4 bytes: width 13 gives 7 pairs, so 28 bytes.
  // Bytes of a row past this count are padding.
  size_t usedBytes() const { return 4 * static_cast<size_t>((width + 1) / 2); }
};

// Whole pixel pairs of every row; `noise` 0 gives a smooth image that codes
// well, 256 plain noise that ends up in raw rows.
Image RandomImage(int32_t w, int32_t h, int32_t rb, uint32_t seed, int noise) {
  // The padding of each row keeps 0x3C, since the loop below writes only the used bytes.
  Image img(w, h, rb, 0x3C);
  std::mt19937 rng(seed);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = img.base() + static_cast<size_t>(y) * img.stride();
    for (size_t k = 0; k < img.usedBytes(); ++k) {
      // The smooth value runs from 90 to 159. For example byte 2 of row 1 gives 90 + (6 + 7) % 70
      // = 103.
      const int smooth = 90 + static_cast<int>((k * 3 + static_cast<size_t>(y) * 7) % 70);
      // With noise 0 the generator is never drawn from and the seed has no effect. With 256 the
      // sum can reach 159 + 255 = 414, and the cast wraps it modulo 256, so every byte value can
      // occur.
      row[k] = static_cast<uint8_t>(noise == 0 ? smooth : smooth + static_cast<int>(rng() % noise));
    }
  }
  return img;
}

// Both images must have the same width, height and stride, because the sizes are taken from `a`
// alone. The offsets may differ, as each base() adds its own. Padding is not compared, so a
// decoder that wrote there would go unnoticed here.
bool SamePixels(const Image& a, const Image& b) {
  // Rows are walked upwards in memory whatever the sign of rowBytes. That is enough for a round
  // trip, because source and output are given the same rowBytes and so lie in the same order.
  for (int32_t y = 0; y < a.height; ++y) {
    const size_t at = static_cast<size_t>(y) * a.stride();
    if (std::memcmp(a.base() + at, b.base() + at, a.usedBytes()) != 0) return false;
  }
  return true;
}

uint32_t BoundFor(CodingFormat c, int32_t w, int32_t h) {
  // The size function takes an index and not a coding. Even indices select the alpha bound and odd
  // ones the bound without alpha. A coding that is not named here, 0 included, falls through to 3.
  const int32_t index = c == kC82i ? 0 : c == kBYRy ? 1 : c == kC82p ? 2 : 3;
  return VorelYCbCrA8bv4224CodingBufferSize(index, w, h);
}

struct Frame {
  // Offsets in this buffer count from the caller's word 0 and not from the header, which begins at
  // byte 4 * startWord.
  std::vector<uint8_t> buf;
  CodecStatus status;
  int32_t startWord;
  uint32_t startBit;
  // The end cursor is kept as the encoder left it. It is no plain offset into `buf`, because the
  // words before the rows are counted twice in it; it is meant to be compared with a decoder's
  // cursor from the same start.
  int32_t endWord;
  uint32_t endBit;
};

// Encodes through the exported encoder into a buffer that holds the words
// before the start, the header, the bound and the frame's 20 trailing bytes.
Frame EncodeImage(PixelFormat f, uint32_t flags, const Image& img, int32_t startWord = 0, uint32_t startBit = 0) {
  // The coding is asked for first because the size of the buffer depends on it: the bound with
  // alpha is larger than the one without.
  const CodingFormat c = YCbCrA8bv4224CodingFormatFor(f, flags);
  Frame fr;
  fr.buf.assign(4 * static_cast<size_t>(startWord) + 20 + BoundFor(c, img.width, img.height) + 20, 0);
  // The end cursor doubles as the encoder's in-out argument, so it has to hold the start position
  // before the call.
  fr.startWord = fr.endWord = startWord;
  fr.startBit = fr.endBit = startBit;
  // The status is only stored. Callers assert on it before they use the bytes or the end cursor.
  fr.status = VorelYCbCrA8bv4224Encode(f, flags, img.width, img.height, img.rowBytes, img.base(), 1, &fr.endWord,
                                       &fr.endBit, fr.buf.data());
  return fr;
}

// The frame's bytes copied `m` bytes past a 16-byte boundary.
struct Shifted {
  std::vector<uint8_t> mem;
  size_t m;
  // The offset holds because the vector's own memory starts on an allocator boundary. The tests
  // shift by 0 to 3 bytes, which covers each position within a 4-byte word.
  const uint8_t* data() const { return mem.data() + m; }
};
Shifted ShiftFrame(const Frame& fr, size_t m) {
  // The 16 spare bytes leave room for the shift, so `m` must not exceed 16. The whole buffer is
  // moved, with any words before the frame's start, so the start word stays valid against data().
  Shifted s{std::vector<uint8_t>(fr.buf.size() + 16, 0), m};
  std::memcpy(s.mem.data() + m, fr.buf.data(), fr.buf.size());
  return s;
}

void SetHeaderCoding(uint8_t* frame, int32_t atWord, CodingFormat c) {
  // The coding fills the last 4 of the header's 20 bytes. The rows stay as they were coded, so the
  // result decodes only if the new code selects the same routine.
  std::memcpy(frame + 4 * static_cast<size_t>(atWord) + 16, &c, 4);  // stored bytes, little-endian value
}

// Makes a frame with a valid header and zeros after it. It serves calls that end before any row is
// read, through a null base address or a refusal; there are no coded rows to decode.
std::vector<uint8_t> HeaderOnly(CodingFormat c, int32_t atWord = 0) {
  std::vector<uint8_t> b(4 * static_cast<size_t>(atWord) + 64, 0);
  vorel::WriteFrameHeader(b.data(), atWord, c);
  return b;
}

// ---------------------------------------------------------------------------
// Coding choice and sizes.

TEST(Ycc422EntryChoice, CodingFormatForEveryFormatAndFlags) {
  // Eight values cover both meaningful bits and the one above them. The expectation looks only at
  // the low two, so flags 5 must give the same answer as flags 1: C82p for a format with alpha,
  // BYRY for one without.
  for (uint32_t flags = 0; flags < 8; ++flags) {
    const bool keep = flags & kKeepAlpha, inter = flags & kInterlaced;
    for (PixelFormat f : kAlphaFormats) {
      const CodingFormat want = keep ? (inter ? kC82i : kC82p) : (inter ? kBYRy : kBYRY);
      EXPECT_EQ(YCbCrA8bv4224CodingFormatFor(f, flags), want) << FormatText(f) << " flags " << flags;
    }
    // Keeping alpha has no effect on a format that carries none; only the interlaced bit chooses
    // here.
    for (PixelFormat f : kPlainFormats) {
      EXPECT_EQ(YCbCrA8bv4224CodingFormatFor(f, flags), inter ? kBYRy : kBYRY) << FormatText(f) << " flags " << flags;
    }
    for (PixelFormat f : kNoCodingFormats) {
      EXPECT_EQ(YCbCrA8bv4224CodingFormatFor(f, flags), 0u) << FormatText(f) << " flags " << flags;
    }
  }
  // Bits above bit 1 take no part.
  EXPECT_EQ(YCbCrA8bv4224CodingFormatFor(Fcc("V416"), 0xFFFFFFFCu), kBYRY);
  // With all bits set the two low ones are set as well, so a format with alpha gets the interlaced
  // alpha coding.
  EXPECT_EQ(YCbCrA8bv4224CodingFormatFor(Fcc("r4fl"), 0xFFFFFFFFu), kC82i);
}

TEST(Ycc422EntrySizes, CodingBufferSize) {
  struct Case {
    int32_t index, width, height;
    uint32_t bytes;
  };
  // With pairs = (width + 1) / 2, each size here equals n * pairs * height + 2 * n * pairs +
  // (height + 7) / 8 + 4, where n is 4 without alpha and 6 with it. For index 1 and 3x2 that is 16
  // + 16 + 1 + 4 = 37; for index 0 and 1x1 it is 6 + 12 + 1 + 4 = 23. The arithmetic is in 32
  // bits, so large products wrap.
  const Case cases[] = {
      {1, 1, 1, 17},
      {0, 1, 1, 23},
      {1, 3, 2, 37},
      {3, 1920, 1080, 4155019},
      {2, 1920, 1080, 6232459},
      {4, 720, 486, 1054145},     // outside 0..3: the alpha bound
      {-1, 720, 486, 1054145},    // compared unsigned
      {3, 1, 1, 17},
      {2, 1, 1, 23},
      {1, -1, 8, 5},              // width + 1 wraps to 0 pairs
      {1, 65536, 65536, 270340},  // 4 x pairs x height wraps to 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VorelYCbCrA8bv4224CodingBufferSize(c.index, c.width, c.height), c.bytes)
        << c.index << " " << c.width << "x" << c.height;
  }
  // A zero width or height must give 0 and not the constant part of the sum. This differs from
  // width -1 above, which also comes to 0 pairs but still returns 5.
  for (int32_t index : {0, 1, 2, 3, 4, -1}) {
    EXPECT_EQ(VorelYCbCrA8bv4224CodingBufferSize(index, 0, 5), 0u) << index;
    EXPECT_EQ(VorelYCbCrA8bv4224CodingBufferSize(index, 5, 0), 0u) << index;
    EXPECT_EQ(VorelYCbCrA8bv4224CodingBufferSize(index, 0, 0), 0u) << index;
  }
}

TEST(Ycc422EntrySizes, ImageBufferSize) {
  struct Case {
    uint32_t flags;
    int32_t width;
    uint32_t bytes;
  };
  // The sizes equal n * (width / 2 + 3), with n 6 when bit 0 of the flags is set and 4 otherwise;
  // the division rounds down. Width 101 with flag 1 gives 6 * (50 + 3) = 318. Width -1 is
  // 0xFFFFFFFF, half of it plus 3 is 0x80000002, and four times that wraps to 8. The decoding
  // tests use this size for the row buffer.
  const Case cases[] = {
      {1, 100, 318}, {0, 100, 212}, {1, 101, 318}, {0, 101, 212}, {1, 0, 18}, {1, 1, 18}, {0, 0, 12},
      {0, 1, 12},    {2, 100, 212},  // interlaced alone: the size without alpha
      {3, 100, 318}, {0xFFFFFFFEu, 100, 212}, {0, -1, 8}, {1, -1, 12},  // width taken unsigned, wrapping
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VorelYCbCrA8bv4224ImageBufferSize(c.flags, c.width), c.bytes) << c.flags << " " << c.width;
  }
}

// ---------------------------------------------------------------------------
// Decoder: header acceptance. A null base address lets the chosen routine
// answer 11 without reading anything, which tells that the header passed.

TEST(Ycc422EntryDecode, HeaderAcceptance) {
  struct Case {
    const char* magic;
    uint8_t marker;
    int badByte;  // index of one of bytes 4-15 to spoil, or -1
    CodingFormat coding;
    CodecStatus status;
    // Words the cursor moves: 5 once the header has been stepped over, 0 when the coding itself is
    // refused.
    int32_t advance;
  };
  // The rows fix the order of the checks. The coding is looked at first, then the cursor moves
  // past the header, and only then do bytes 0 to 15 count. The last row has both a bad marker and
  // a foreign coding, and the coding decides, so the cursor stays.
  const Case cases[] = {
      {"Tuli", 0xFF, -1, Coding("BYRY"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("BYRy"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("C82p"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("C82i"), 11, 5},
      {"Drov", 0xFF, -1, Coding("BYRY"), 11, 5},
      {"Tuli", 0xAD, -1, Coding("C82i"), 11, 5},
      {"Drov", 0xAD, -1, Coding("C82p"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("YRYB"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("YBYR"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("yRYB"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("YByR"), 11, 5},
      // Wrong bytes 0-15 with a served coding: refused after the advance.
      {"Tulj", 0xFF, -1, Coding("BYRY"), 7, 5},
      {"tuli", 0xFF, -1, Coding("BYRy"), 7, 5},
      {"Tuli", 0x00, -1, Coding("C82i"), 7, 5},
      {"Tuli", 0xAE, -1, Coding("C82p"), 7, 5},
      {"Tuli", 0xFF, 5, Coding("BYRY"), 7, 5},
      {"Tuli", 0xFF, 7, Coding("BYRY"), 7, 5},
      {"Tuli", 0xFF, 9, Coding("BYRY"), 7, 5},
      {"Tuli", 0xFF, 15, Coding("C82i"), 7, 5},
      // Codings outside the family, aliases of other families, reversals:
      // refused before the advance, whatever bytes 0-15 hold.
      {"Tuli", 0xFF, -1, Coding("p28C"), 7, 0},
      {"Tuli", 0xFF, -1, Coding("i28C"), 7, 0},
      {"Tuli", 0xFF, -1, Coding(" RGB"), 7, 0},
      {"Tuli", 0xFF, -1, Coding("CA2p"), 7, 0},
      {"Tuli", 0xFF, -1, Coding("YbYr"), 7, 0},
      {"Tuli", 0xFF, -1, Coding("RGBA"), 7, 0},
      {"Tuli", 0xFF, -1, 0, 7, 0},
      {"Drov", 0x00, -1, Coding("p28C"), 7, 0},
  };
  for (const Case& c : cases) {
    // The header sits at word 2, which is byte 8, so a decoder that read from the start of the
    // buffer would find zeros and refuse.
    std::vector<uint8_t> buf = HeaderOnly(c.coding, 2);
    uint8_t* h = buf.data() + 8;
    std::memcpy(h, c.magic, 4);
    h[8] = c.marker;
    // Flipping one bit is enough, since the bytes from 4 to 15 have to match exactly, apart from
    // the marker in byte 8 with its two accepted values.
    if (c.badByte >= 0) h[c.badByte] ^= 0x20;
    std::vector<uint8_t> rowBuffer(64);
    int32_t word = 2;
    uint32_t bit = 0;
    EXPECT_EQ(VorelYCbCrA8bv4224Decode(Fcc("2vuy"), 4, 2, 16, nullptr, 0, &word, &bit, buf.data(), 0,
                                       rowBuffer.data()),
              c.status)
        << c.magic << " " << int{c.marker} << " byte " << c.badByte << " " << CodingTag(c.coding);
    EXPECT_EQ(word, 2 + c.advance) << CodingTag(c.coding);
    EXPECT_EQ(bit, 0u);
  }
}

// The aliases select the routine of their canonical coding.
TEST(Ycc422EntryDecode, AliasesDecodeAsTheirCoding) {
  struct Case {
    uint32_t flags;
    CodingFormat alias;
  };
  // Flags 0 make the encoder write BYRY and flags 2 BYRy, so each alias is put over a frame of the
  // coding it stands for.
  const Case cases[] = {{0, Coding("YRYB")}, {0, Coding("YBYR")}, {2, Coding("yRYB")}, {2, Coding("YByR")}};
  for (const Case& c : cases) {
    const Image src = RandomImage(9, 4, 24, 17, 5);
    Frame fr = EncodeImage(Fcc("yuvs"), c.flags, src);
    ASSERT_EQ(fr.status, 0);
    // Done after encoding, because the encoder writes only the canonical code.
    SetHeaderCoding(fr.buf.data(), 0, c.alias);
    Image out(9, 4, 24);
    std::vector<uint8_t> rowBuffer(VorelYCbCrA8bv4224ImageBufferSize(0, 9));
    int32_t word = 0;
    uint32_t bit = 0;
    ASSERT_EQ(VorelYCbCrA8bv4224Decode(Fcc("yuvs"), 9, 4, 24, out.base(), 0, &word, &bit, fr.buf.data(), 0,
                                       rowBuffer.data()),
              0)
        << CodingTag(c.alias);
    EXPECT_TRUE(SamePixels(out, src)) << CodingTag(c.alias);
    EXPECT_EQ(word, fr.endWord);
    EXPECT_EQ(bit, fr.endBit);
  }
}

// ---------------------------------------------------------------------------
// Decoder: realignment of a coded buffer off a 4-byte boundary.

TEST(Ycc422EntryDecode, RealignmentMovesBitPos) {
  struct Case {
    size_t m;
    uint32_t bitIn, bitOut;
  };
  // The buffer is moved back to the 4-byte boundary and 8 * m is added to the bit position: m 3
  // and bit 5 give 29. If the sum is over 32, the buffer moves on by one word and 32 comes off: m
  // 1 and bit 30 give 38, so 6. A sum of exactly 32 stays 32, as two of the cases check.
  const Case cases[] = {{0, 0, 0},  {1, 0, 8},   {2, 0, 16}, {3, 0, 24}, {1, 30, 6},
                        {2, 20, 4}, {1, 24, 32}, {2, 16, 32}, {3, 5, 29}, {0, 30, 30}};
  const std::vector<uint8_t> header = HeaderOnly(kBYRy);
  for (const Case& c : cases) {
    std::vector<uint8_t> mem(header.size() + 4);
    std::memcpy(mem.data() + c.m, header.data(), header.size());
    int32_t word = 0;
    uint32_t bit = c.bitIn;
    // Null base address: the routine refuses before it moves the cursor, so
    // the cursor shows what the header step handed it.
    EXPECT_EQ(VorelYCbCrA8bv4224Decode(Fcc("UYVY"), 2, 2, 8, nullptr, 0, &word, &bit, mem.data() + c.m, 0, nullptr),
              11)
        << c.m << " " << c.bitIn;
    // The word count is 5 in the wrapping cases too, because the extra word goes into the buffer
    // address and not into the cursor.
    EXPECT_EQ(word, 5);
    EXPECT_EQ(bit, c.bitOut) << c.m << " " << c.bitIn;
  }
}

// Position of the end cursor in bits from the caller's buffer, given where
// the routine's buffer started relative to it.
int64_t EndBits(int32_t word, uint32_t bit, int64_t routineBufferDelta) {
  // For m 1 and start bit 30 the routine's buffer begins 3 bytes after the caller's and the bit
  // becomes 6. Then 6 + 3 * 8 = 30, the caller's own position again.
  return static_cast<int64_t>(word) * 32 + bit + routineBufferDelta * 8;
}

TEST(Ycc422EntryDecode, SoundFrameAtAnyByteOffsetDecodes) {
  struct Case {
    size_t m;
    uint32_t startBit;
    int64_t routineBufferDelta;  // realigned buffer minus caller's buffer
  };
  // The delta is -m as long as startBit + 8 * m is at most 32, and 4 - m above that. So m 3 with
  // bit 8 still gives -3, while m 1 with bit 30 gives 3.
  const Case cases[] = {{0, 0, 0},  {1, 0, -1}, {2, 0, -2}, {3, 0, -3},
                        {1, 30, 3}, {2, 5, -2}, {3, 8, -3}, {0, 5, 0}};
  for (uint32_t flags : {0u, 2u}) {
    for (const Case& c : cases) {
      // Width 13 uses 28 bytes a row, so this stride has no padding, and the negative sign covers
      // rows stored in reverse order.
      const Image src = RandomImage(13, 5, -28, 5 + c.m, 9);
      const Frame fr = EncodeImage(Fcc("2vuy"), flags, src, 0, c.startBit);
      ASSERT_EQ(fr.status, 0);
      const Shifted s = ShiftFrame(fr, c.m);
      Image out(13, 5, -28);
      std::vector<uint8_t> rowBuffer(VorelYCbCrA8bv4224ImageBufferSize(0, 13));
      int32_t word = 0;
      uint32_t bit = c.startBit;
      ASSERT_EQ(VorelYCbCrA8bv4224Decode(Fcc("2vuy"), 13, 5, -28, out.base(), 0, &word, &bit, s.data(), 0,
                                         rowBuffer.data()),
                0)
          << "offset " << c.m << " bit " << c.startBit << " flags " << flags;
      EXPECT_TRUE(SamePixels(out, src)) << "offset " << c.m << " bit " << c.startBit;
      // The cursors cannot be compared directly, since the decoder's belongs to the realigned
      // buffer and the encoder's to the original one.
      EXPECT_EQ(EndBits(word, bit, c.routineBufferDelta), EndBits(fr.endWord, fr.endBit, 0))
          << "offset " << c.m << " bit " << c.startBit;
    }
  }
}

// ---------------------------------------------------------------------------
// Cursor after each kind of refusal.

struct Refusal {
  const char* what;
  PixelFormat format;
  size_t m;             // byte offset of the frame from a 4-byte boundary
  int spoil;            // 0 none, 1 byte 8 zeroed, 2 coding replaced by `coding`, 3 "Drov", 4 0xAD
  CodingFormat coding;  // for spoil 2
  uint32_t flags;       // decode flags (the encoder gets interlaced)
  // Applies to the output only; the source image is always made with 64.
  int32_t rowBytes;
  CodecStatus status;
  int32_t advance;
  // Equals 8 * m, even when the coding is refused and the word does not move. Realignment
  // therefore comes before the look at the coding, and its effect stays in the cursor after a
  // refusal.
  uint32_t bitOut;
};

// `h` is the start of the header, not of the buffer. Kinds 3 and 4 give headers that the decoder
// accepts but the verify-decoder refuses, so only the verify-decoder's table uses them.
void SpoilHeader(uint8_t* h, int spoil, CodingFormat c) {
  if (spoil == 1) h[8] = 0;
  if (spoil == 2) std::memcpy(h + 16, &c, 4);
  if (spoil == 3) std::memcpy(h, "Drov", 4);
  if (spoil == 4) h[8] = 0xAD;
}

TEST(Ycc422EntryDecode, CursorAfterRefusal) {
  // An unserved format still moves the cursor by 5, because the decoder looks up the routine only
  // after it has accepted the header. The vector rows rely on a stride of 64 or -64: a multiple of
  // 16 is what opens that route, which then refuses without SSE.
  const Refusal cases[] = {
      {"wrong marker", Fcc("2vuy"), 0, 1, 0, 0, 64, 7, 5, 0},
      {"wrong marker, 3 bytes off", Fcc("2vuy"), 3, 1, 0, 0, 64, 7, 5, 24},
      {"coding of another family", Fcc("2vuy"), 0, 2, Coding("CA2p"), 0, 64, 7, 0, 0},
      {"unaccepted coding, 2 bytes off", Fcc("2vuy"), 2, 2, Coding("p28C"), 0, 64, 7, 0, 16},
      {"format yuvu", Fcc("yuvu"), 0, 0, 0, 0, 64, 7, 5, 0},
      {"format 16", 16, 1, 0, 0, 0, 64, 7, 5, 8},
      {"format 2Vuy", Fcc("2Vuy"), 0, 0, 0, 3, 64, 7, 5, 0},
      {"format L555", Fcc("L555"), 0, 0, 0, 0, 64, 7, 5, 0},
      {"format L565", Fcc("L565"), 0, 0, 0, 0, 64, 7, 5, 0},
      {"format b48r", Fcc("b48r"), 0, 0, 0, 0, 64, 7, 5, 0},
      {"format R10k", Fcc("R10k"), 0, 0, 0, 0, 64, 7, 5, 0},
      {"vector route without SSE", Fcc("yuvs"), 0, 0, 0, kVec, 64, 7, 5, 0},
      {"vector route without SSE, 1 byte off", Fcc("UYVY"), 1, 0, 0, kVec | kHost, -64, 7, 5, 8},
      {"routine refuses the width", Fcc("2vuy"), 0, 0, 0, 0, 64, 8, 5, 0},
  };
  for (uint32_t encodeFlags : {0u, 2u}) {
    for (const Refusal& c : cases) {
      const Image src = RandomImage(6, 3, 64, 3, 0);
      const Frame fr = EncodeImage(Fcc("2vuy"), encodeFlags, src, 1, 0);
      ASSERT_EQ(fr.status, 0);
      Shifted s = ShiftFrame(fr, c.m);
      // The frame starts at word 1, so its header is 4 bytes into the copy, after the shift of
      // `m`.
      SpoilHeader(s.mem.data() + c.m + 4, c.spoil, c.coding);
      Image out(6, 3, c.rowBytes, 0x77);
      const std::vector<uint8_t> before = out.mem;
      std::vector<uint8_t> rowBuffer(64);
      // Status 8 is the routine's answer to width 0, so the case is recognised by its expected
      // status and not by a field of its own.
      const int32_t width = c.status == 8 ? 0 : 6;
      int32_t word = 1;
      uint32_t bit = 0;
      EXPECT_EQ(VorelYCbCrA8bv4224Decode(c.format, width, 3, c.rowBytes, out.base(), 0, &word, &bit, s.data(),
                                         c.flags, rowBuffer.data()),
                c.status)
          << c.what;
      EXPECT_EQ(word, 1 + c.advance) << c.what;
      EXPECT_EQ(bit, c.bitOut) << c.what;
      // The whole memory is compared, padding included, so a refusal must not write a single byte
      // of the image.
      EXPECT_EQ(out.mem, before) << c.what;
    }
  }
}

TEST(Ycc422EntryDecode, RowBufferOnlyForProgressiveCodings) {
  // Interlaced codings never need it; progressive ones refuse a null one.
  struct Case {
    CodingFormat coding;
    bool nullBase;
    CodecStatus status;
  };
  // Only the first case decodes rows. C82i gets a null base address, so that 11 shows the routine
  // was reached and did not object to the missing row buffer; 15 is the answer of the progressive
  // ones.
  const Case cases[] = {{kBYRy, false, 0}, {kC82i, true, 11}, {kBYRY, false, 15}, {kC82p, false, 15}};
  for (const Case& c : cases) {
    const Image src = RandomImage(10, 3, 20, 8, 3);
    Frame fr = EncodeImage(Fcc("UYVY"), c.coding == kBYRy ? kInterlaced : 0, src);
    ASSERT_EQ(fr.status, 0);
    // For C82i and C82p the header then names a coding the rows were not written in. This does no
    // harm because both calls end before the rows are read.
    SetHeaderCoding(fr.buf.data(), 0, c.coding);
    Image out(10, 3, 20);
    int32_t word = 0;
    uint32_t bit = 0;
    EXPECT_EQ(VorelYCbCrA8bv4224Decode(Fcc("UYVY"), 10, 3, 20, c.nullBase ? nullptr : out.base(), 0, &word, &bit,
                                       fr.buf.data(), 0, nullptr),
              c.status)
        << CodingTag(c.coding);
    if (c.status == 0) {
      EXPECT_TRUE(SamePixels(out, src));
      EXPECT_EQ(word, fr.endWord);
      EXPECT_EQ(bit, fr.endBit);
    } else {
      EXPECT_EQ(word, 5);
      EXPECT_EQ(bit, 0u);
    }
  }
}

// Every entry point stops at a null cursor or buffer before reading or
// writing through the others.
TEST(Ycc422Entry, NullCursorOrBuffer) {
  std::vector<uint8_t> frame = HeaderOnly(kBYRY);
  const std::vector<uint8_t> untouched = frame;
  Image img(4, 2, 16);
  std::vector<uint8_t> rowBuffer(64);
  struct Case {
    bool word, bit, buffer;
    CodecStatus status;
  };
  // The cases also fix the order of the checks: word pointer first, then bit pointer, then buffer.
  // With all three null the answer is 12, and with the last two null it is 13.
  const Case cases[] = {{false, true, true, 12},  {false, false, false, 12}, {true, false, true, 13},
                        {true, false, false, 13}, {true, true, false, 14}};
  for (const Case& c : cases) {
    int32_t word = 0;
    uint32_t bit = 3;
    int32_t* wp = c.word ? &word : nullptr;
    uint32_t* bp = c.bit ? &bit : nullptr;
    void* cb = c.buffer ? frame.data() : nullptr;
    EXPECT_EQ(VorelYCbCrA8bv4224Decode(Fcc("2vuy"), 4, 2, 16, img.base(), 0, wp, bp, cb, 3, rowBuffer.data()),
              c.status);
    EXPECT_EQ(VorelYCbCrA8bv4224Redecode(Fcc("2vuy"), 0, 4, 2, 16, img.base(), 0, wp, bp, cb, 3,
                                         rowBuffer.data()),
              c.status);
    EXPECT_EQ(VorelYCbCrA8bv4224Encode(Fcc("2vuy"), 0, 4, 2, 16, img.base(), 0, wp, bp, cb), c.status);
    EXPECT_EQ(word, 0);
    EXPECT_EQ(bit, 3u);
    EXPECT_EQ(frame, untouched);
  }
}

// ---------------------------------------------------------------------------
// Verify-decoder.

TEST(Ycc422EntryRedecode, CursorAfterRefusal) {
  struct Case {
    const char* what;
    PixelFormat format;
    uint32_t codingFlags;  // verify-decoder's; the frame is written by the encoder with encodeFlags
    uint32_t encodeFlags;
    int spoil;
    CodingFormat coding;
    uint32_t decodeFlags;
    CodecStatus status;
    // -1 marks a case that must succeed and is checked against the encoder's end cursor instead.
    int32_t advance;
  };
  // The verify-decoder works out the coding from the format and flags and wants that exact code in
  // the header. Hence an alias the decoder would accept is refused here with the cursor unmoved.
  // "Drov" and 0xAD pass the coding check and fail on the bytes before it, so the cursor has
  // already moved by 5.
  const Case cases[] = {
      {"interlaced flipped", Fcc("2vuy"), 2, 0, 0, 0, 0, 7, 0},
      {"interlaced flipped back", Fcc("2vuy"), 0, 2, 0, 0, 0, 7, 0},
      {"alias of the same coding", Fcc("2vuy"), 0, 0, 2, Coding("YRYB"), 0, 7, 0},
      {"interlaced alias", Fcc("yuvs"), 2, 2, 2, Coding("YByR"), 0, 7, 0},
      {"byte-reversed coding", Fcc("UYVY"), 2, 2, 2, Coding("yRYB"), 0, 7, 0},
      {"no coding in the header", Fcc("UYVY"), 0, 0, 2, 0, 0, 7, 0},
      {"Drov", Fcc("2vuy"), 0, 0, 3, 0, 0, 7, 5},
      {"0xAD", Fcc("yuvs"), 2, 2, 4, 0, 0, 7, 5},
      {"zero marker", Fcc("yuvs"), 2, 2, 1, 0, 0, 7, 5},
      {"vector route without SSE", Fcc("UYVY"), 0, 0, 0, 0, kVec, 7, 5},
      {"keepAlpha ignored", Fcc("UYVY"), 1, 0, 0, 0, 0, 0, -1},
      {"higher flag bits ignored", Fcc("UYVY"), 0xFFFFFFF8u | 2, 2, 0, 0, kHost, 0, -1},
  };
  for (const Case& c : cases) {
    const Image src = RandomImage(8, 3, 48, 21, 4);
    Frame fr = EncodeImage(c.format, c.encodeFlags, src, 2, 0);
    ASSERT_EQ(fr.status, 0);
    // The frame starts at word 2, so the header is at byte 8.
    SpoilHeader(fr.buf.data() + 8, c.spoil, c.coding);
    Image out(8, 3, 48, 0x11);
    const std::vector<uint8_t> before = out.mem;
    std::vector<uint8_t> rowBuffer(64);
    int32_t word = 2;
    uint32_t bit = 0;
    EXPECT_EQ(VorelYCbCrA8bv4224Redecode(c.format, c.codingFlags, 8, 3, 48, out.base(), 0, &word, &bit,
                                         fr.buf.data(), c.decodeFlags, rowBuffer.data()),
              c.status)
        << c.what;
    // 0xFFFFFFF8 | 2 has bit 0 clear and bit 1 set, so it asks for BYRy like plain flags 2. Flags
    // 1 with UYVY come to BYRY, since that format has no alpha to keep.
    if (c.advance < 0) {
      EXPECT_TRUE(SamePixels(out, src)) << c.what;
      EXPECT_EQ(word, fr.endWord) << c.what;
      EXPECT_EQ(bit, fr.endBit) << c.what;
    } else {
      EXPECT_EQ(word, 2 + c.advance) << c.what;
      EXPECT_EQ(bit, 0u) << c.what;
      EXPECT_EQ(out.mem, before) << c.what;
    }
  }
}

TEST(Ycc422EntryRedecode, FormatsWithoutCodingReadNoHeader) {
  // A sound header for the format's code changes nothing: the chooser
  // already refuses.
  for (PixelFormat f : kNoCodingFormats) {
    for (CodingFormat c : kFamilyCodings) {
      const std::vector<uint8_t> frame = HeaderOnly(c);
      std::vector<uint8_t> img(64, 0x42);
      int32_t word = 0;
      uint32_t bit = 0;
      EXPECT_EQ(VorelYCbCrA8bv4224Redecode(f, 0, 2, 2, 32, img.data(), 0, &word, &bit, frame.data(), 0, img.data()),
                7)
          << FormatText(f);
      // The decoder moves the cursor by 5 for such formats, as its refusal table shows. Here it
      // stays, because the coding is derived from the format before the header is looked at.
      EXPECT_EQ(word, 0);
      EXPECT_EQ(bit, 0u);
    }
  }
}

TEST(Ycc422EntryRedecode, R10kAndR210HaveNoRoutine) {
  for (PixelFormat f : {Fcc("R10k"), Fcc("r210")}) {
    for (uint32_t flags : {0u, 1u, 2u, 3u}) {
      // The header carries just the coding the chooser gives for these flags, so the header check
      // passes and the 7 can come only from the table lookup. That is why the cursor stands at 5
      // and not at 0.
      const std::vector<uint8_t> frame = HeaderOnly(flags & kInterlaced ? kBYRy : kBYRY);
      std::vector<uint8_t> img(64, 0x42);
      const std::vector<uint8_t> before = img;
      int32_t word = 0;
      uint32_t bit = 0;
      EXPECT_EQ(VorelYCbCrA8bv4224Redecode(f, flags, 2, 2, 32, img.data(), 1, &word, &bit, frame.data(), 0, nullptr),
                7)
          << FormatText(f) << " " << flags;
      EXPECT_EQ(word, 5);
      EXPECT_EQ(bit, 0u);
      EXPECT_EQ(img, before);
    }
  }
}

// The verify-decoder uses the buffer as given: an unaligned one is decoded
// word by word from where it is and reported with 20.
TEST(Ycc422EntryRedecode, UnalignedBufferDecodesWithWarning) {
  for (uint32_t flags : {0u, 2u}) {
    // Unlike the decoder, which realigns the buffer and changes the bit position, this entry point
    // must end on the encoder's cursor unchanged. Status 20 is a warning: the pixels are complete.
    for (size_t m : {1u, 2u, 3u}) {
      const Image src = RandomImage(11, 4, 24, 40 + m, 6);
      const Frame fr = EncodeImage(Fcc("2vuy"), flags, src);
      ASSERT_EQ(fr.status, 0);
      const Shifted s = ShiftFrame(fr, m);
      Image out(11, 4, 24);
      std::vector<uint8_t> rowBuffer(VorelYCbCrA8bv4224ImageBufferSize(1, 11));
      int32_t word = 0;
      uint32_t bit = 0;
      EXPECT_EQ(VorelYCbCrA8bv4224Redecode(Fcc("2vuy"), flags, 11, 4, 24, out.base(), 0, &word, &bit, s.data(), 0,
                                           rowBuffer.data()),
                20)
          << m;
      EXPECT_TRUE(SamePixels(out, src)) << m;
      EXPECT_EQ(word, fr.endWord);
      EXPECT_EQ(bit, fr.endBit);
    }
  }
}

// ---------------------------------------------------------------------------
// Encoder.

TEST(Ycc422EntryEncode, FormatsWithoutCodingWriteNothing) {
  for (PixelFormat f : kNoCodingFormats) {
    std::vector<uint8_t> buf(64, 0xEE);
    std::vector<uint8_t> img(64, 0);
    // A start other than zero makes it visible if the encoder reset the cursor instead of leaving
    // it alone.
    int32_t word = 1;
    uint32_t bit = 4;
    EXPECT_EQ(VorelYCbCrA8bv4224Encode(f, 3, 2, 2, 32, img.data(), 0, &word, &bit, buf.data()), 7) << FormatText(f);
    EXPECT_EQ(word, 1);
    EXPECT_EQ(bit, 4u);
    EXPECT_EQ(buf, std::vector<uint8_t>(64, 0xEE)) << FormatText(f);
  }
}

TEST(Ycc422EntryEncode, HeaderWrittenBeforeTheRoutine) {
  struct Case {
    const char* what;
    PixelFormat format;
    uint32_t flags;
    int32_t width;
    CodecStatus status;
    CodingFormat written;
  };
  // Both kinds of failure come after the header: 7 because the table has no routine, 8 because the
  // routine refuses width 0. A caller that sees either must reckon with a header already in the
  // buffer. Flags 6 are the interlaced bit plus one that takes no part.
  const Case cases[] = {
      {"R10k progressive", Fcc("R10k"), 0, 2, 7, kBYRY},
      {"R10k interlaced", Fcc("R10k"), 2, 2, 7, kBYRy},
      {"r210 keepAlpha", Fcc("r210"), 1, 2, 7, kBYRY},
      {"r210 both flags", Fcc("r210"), 3, 2, 7, kBYRy},
      {"width 0", Fcc("2vuy"), 0, 0, 8, kBYRY},
      {"width 0 interlaced", Fcc("UYVY"), 6, 0, 8, kBYRy},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> buf(80, 0xEE);
    std::vector<uint8_t> img(64, 0);
    int32_t word = 3;
    uint32_t bit = 9;
    EXPECT_EQ(VorelYCbCrA8bv4224Encode(c.format, c.flags, c.width, 2, 32, img.data(), 0, &word, &bit, buf.data()),
              c.status)
        << c.what;
    // The start at word 3 plus the 5 header words gives 8; the bit position 9 is passed through
    // untouched.
    EXPECT_EQ(word, 8) << c.what;
    EXPECT_EQ(bit, 9u) << c.what;
    EXPECT_TRUE(vorel::FrameHeaderMagicOk(buf.data(), 3, false)) << c.what;
    EXPECT_EQ(vorel::FrameHeaderCoding(buf.data(), 3), c.written) << c.what;
    // The header takes bytes 12 to 31. The 12 bytes before it and the 48 after it must keep their
    // fill, which shows that no row data was written.
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 12), std::vector<uint8_t>(12, 0xEE)) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 32, buf.end()), std::vector<uint8_t>(48, 0xEE)) << c.what;
  }
}

// A start at word 7 puts the header in words 7 to 11 and the rows after it;
// the words before stay as they were. The end cursor counts the words before
// the rows twice (once in wordPos, once in the routine's word index), and a
// decode from the same start ends on it.
TEST(Ycc422EntryEncode, StartCursorAtWordSeven) {
  for (uint32_t flags : {0u, 2u}) {
    const Image src = RandomImage(7, 3, 16, 71, 0);
    const Frame at0 = EncodeImage(Fcc("UYVY"), flags, src);
    ASSERT_EQ(at0.status, 0);
    // The 28 extra bytes are the seven words in front of the frame.
    std::vector<uint8_t> buf(at0.buf.size() + 28, 0xEE);
    int32_t word = 7;
    uint32_t bit = 0;
    ASSERT_EQ(VorelYCbCrA8bv4224Encode(Fcc("UYVY"), flags, 7, 3, 16, src.base(), 0, &word, &bit, buf.data()), 0);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 28), std::vector<uint8_t>(28, 0xEE));
    // The five header words are counted twice in the end cursor, so one count comes off to get the
    // real length of header and rows. The bits of the last word are rounded up to whole bytes.
    const size_t used = (static_cast<size_t>(at0.endWord) - 5) * 4 + (at0.endBit + 7) / 8;
    EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 28, buf.begin() + 28 + static_cast<long>(used)),
              std::vector<uint8_t>(at0.buf.begin(), at0.buf.begin() + static_cast<long>(used)));
    // Starting at 0, the rows begin at word 5, counted twice as 10. Starting at 7, they begin at
    // word 12, counted twice as 24. The difference is 14.
    EXPECT_EQ(word, at0.endWord + 14);
    EXPECT_EQ(bit, at0.endBit);

    Image out(7, 3, 16);
    std::vector<uint8_t> rowBuffer(VorelYCbCrA8bv4224ImageBufferSize(0, 7));
    int32_t dword = 7;
    uint32_t dbit = 0;
    ASSERT_EQ(VorelYCbCrA8bv4224Decode(Fcc("UYVY"), 7, 3, 16, out.base(), 0, &dword, &dbit, buf.data(), 0,
                                       rowBuffer.data()),
              0);
    EXPECT_TRUE(SamePixels(out, src));
    EXPECT_EQ(dword, word);
    EXPECT_EQ(dbit, bit);
  }
}

// The encoder hands an unaligned buffer on: same bytes, status 20.
TEST(Ycc422EntryEncode, UnalignedBufferSameBytesWithWarning) {
  for (uint32_t flags : {0u, 2u}) {
    const Image src = RandomImage(12, 4, 24, 9, 12);
    const Frame aligned = EncodeImage(Fcc("yuvs"), flags, src);
    ASSERT_EQ(aligned.status, 0);
    for (size_t m : {1u, 2u, 3u}) {
      // Zero-filled like the buffer of EncodeImage, because the comparison below covers the whole
      // buffer, including the bytes after the last coded one.
      std::vector<uint8_t> mem(aligned.buf.size() + 4, 0);
      int32_t word = 0;
      uint32_t bit = 0;
      EXPECT_EQ(VorelYCbCrA8bv4224Encode(Fcc("yuvs"), flags, 12, 4, 24, src.base(), 0, &word, &bit, mem.data() + m),
                20);
      EXPECT_EQ(std::vector<uint8_t>(mem.begin() + static_cast<long>(m),
                                     mem.begin() + static_cast<long>(m + aligned.buf.size())),
                aligned.buf)
          << m;
      EXPECT_EQ(word, aligned.endWord);
      EXPECT_EQ(bit, aligned.endBit);
    }
  }
}

// ---------------------------------------------------------------------------
// Dispatch through the routine table: each served pair reaches its routine
// (11 for a null base address) or answers 7 while the table lacks it.

TEST(Ycc422EntryDispatch, EncodeEveryFormatAndFlags) {
  std::vector<PixelFormat> formats(std::begin(kAlphaFormats), std::end(kAlphaFormats));
  formats.insert(formats.end(), std::begin(kPlainFormats), std::end(kPlainFormats));
  // Every pair has a coding, so the header is written and the cursor moves by 5 whether or not a
  // routine exists. Only the status tells the two apart: 11 if a routine was reached, 7 if not.
  for (PixelFormat f : formats) {
    for (uint32_t flags = 0; flags < 4; ++flags) {
      const CodingFormat c = YCbCrA8bv4224CodingFormatFor(f, flags);
      const bool built = HasRoutine(Direction::kEncode, f, c, false);
      if (f == Fcc("R10k") || f == Fcc("r210")) {
        EXPECT_FALSE(built);
      }
      std::vector<uint8_t> buf(64, 0);
      int32_t word = 0;
      uint32_t bit = 0;
      EXPECT_EQ(VorelYCbCrA8bv4224Encode(f, flags, 2, 2, 64, nullptr, 2, &word, &bit, buf.data()), built ? 11 : 7)
          << FormatText(f) << " flags " << flags;
      EXPECT_EQ(word, 5);
      EXPECT_EQ(vorel::FrameHeaderCoding(buf.data(), 0), c);
    }
  }
}

TEST(Ycc422EntryDispatch, DecodeEveryFormatAndCoding) {
  std::vector<PixelFormat> formats(std::begin(kAlphaFormats), std::end(kAlphaFormats));
  for (PixelFormat f : kPlainFormats) {
    if (f != Fcc("R10k") && f != Fcc("r210")) formats.push_back(f);
  }
  // 13 formats with alpha and 15 without, less the two that have no routine. The count has to be
  // changed when a format is added to either list.
  ASSERT_EQ(formats.size(), 26u);
  for (PixelFormat f : formats) {
    for (CodingFormat c : kFamilyCodings) {
      for (uint32_t flags : {0u, kSse, kVec, kVec | kSse, kVec | kSse | kHost}) {
        // Stride 64: the packed 4:2:2 formats take the vector route when it is
        // allowed, and without SSE it refuses before any routine runs.
        const bool vectorRoute = IsNative(f) && (flags & kVec);
        // On the vector route a pair without a vector routine falls back to the ordinary one, so
        // either entry counts as built. Without kSse the route refuses at once and does not fall
        // back. kSse alone does not open the route.
        const bool built = vectorRoute ? (flags & kSse) && (HasRoutine(Direction::kDecode, f, c, true) ||
                                                            HasRoutine(Direction::kDecode, f, c, false))
                                       : HasRoutine(Direction::kDecode, f, c, false);
        const std::vector<uint8_t> frame = HeaderOnly(c);
        std::vector<uint8_t> rowBuffer(64);
        int32_t word = 0;
        uint32_t bit = 0;
        EXPECT_EQ(VorelYCbCrA8bv4224Decode(f, 2, 2, 64, nullptr, 2, &word, &bit, frame.data(), flags,
                                           rowBuffer.data()),
                  built ? 11 : 7)
            << FormatText(f) << " " << CodingTag(c) << " flags " << flags;
        EXPECT_EQ(word, 5);
      }
    }
  }
}

TEST(Ycc422EntryDispatch, RedecodeEveryFormatAndFlags) {
  std::vector<PixelFormat> formats(std::begin(kAlphaFormats), std::end(kAlphaFormats));
  formats.insert(formats.end(), std::begin(kPlainFormats), std::end(kPlainFormats));
  for (PixelFormat f : formats) {
    for (uint32_t codingFlags = 0; codingFlags < 4; ++codingFlags) {
      const CodingFormat c = YCbCrA8bv4224CodingFormatFor(f, codingFlags);
      // R10k and r210 can stay in this list, since the table lookup yields false for them and the
      // expected answer becomes 7 by itself.
      const bool built = HasRoutine(Direction::kDecode, f, c, false);
      const std::vector<uint8_t> frame = HeaderOnly(c);
      std::vector<uint8_t> rowBuffer(64);
      int32_t word = 0;
      uint32_t bit = 0;
      EXPECT_EQ(VorelYCbCrA8bv4224Redecode(f, codingFlags, 2, 2, 48, nullptr, 2, &word, &bit, frame.data(), 0,
                                           rowBuffer.data()),
                built ? 11 : 7)
          << FormatText(f) << " flags " << codingFlags;
      EXPECT_EQ(word, 5);
    }
  }
}

// ---------------------------------------------------------------------------
// The vector route: taken for the three packed 4:2:2 formats when vector code
// is allowed and |rowBytes| is a multiple of 16; without SSE it refuses.

TEST(Ycc422EntryDispatch, VectorRoute) {
  struct Case {
    int32_t width;
    int32_t rowBytes;
    uint32_t flags;
    CodecStatus status;  // 7: the route refuses without SSE
  };
  // Status 7 needs two things together: kVec without kSse, and a stride that is a multiple of 16.
  // With 1000 = 62 * 16 + 8, or with 20 or 68, the ordinary routine is taken and kVec alone does
  // no harm. kHost does not stand in for kSse. Width 31 uses 16 pairs, so 64 bytes, and fits both
  // of its strides.
  const Case cases[] = {
      {480, 1024, kVec | kSse, 0},          {480, 1024, kVec, 7},         {480, 1024, kSse, 0},
      {480, 1024, 0, 0},                    {480, 1024, kVec | kSse | kHost, 0},
      {480, -1024, kVec | kSse, 0},         {480, -1024, kVec, 7},        {480, -1024, kVec | kHost, 7},
      {480, 1000, kVec | kSse, 0},          {480, 1000, kVec, 0},         {480, -1000, kVec, 0},
      {480, 1000, kVec | kSse | kHost, 0},  {8, 16, kVec | kSse, 0},      {8, 16, kVec, 7},
      {8, 20, kVec, 0},                     {31, 64, kVec, 7},            {31, 68, kVec | kHost, 0},
  };
  for (PixelFormat f : kNativeFormats) {
    for (uint32_t codingFlags : {0u, 2u}) {
      for (const Case& c : cases) {
        const Image src = RandomImage(c.width, 3, c.rowBytes, c.width + c.flags, 20);
        const Frame fr = EncodeImage(f, codingFlags, src);
        ASSERT_EQ(fr.status, 0);
        const std::string what = FormatText(f) + " flags " + std::to_string(codingFlags) + " width " +
                                 std::to_string(c.width) + " rowBytes " + std::to_string(c.rowBytes) +
                                 " decodeFlags " + std::to_string(c.flags);
        std::vector<uint8_t> rowBuffer(VorelYCbCrA8bv4224ImageBufferSize(1, c.width));
        // Both decoders must choose the route in the same way, so each case runs through both with
        // one expected status.
        for (int redecode = 0; redecode < 2; ++redecode) {
          Image out(c.width, 3, c.rowBytes, 0x99);
          const std::vector<uint8_t> before = out.mem;
          int32_t word = 0;
          uint32_t bit = 0;
          const CodecStatus s =
              redecode ? VorelYCbCrA8bv4224Redecode(f, codingFlags, c.width, 3, c.rowBytes, out.base(), 0, &word,
                                                    &bit, fr.buf.data(), c.flags, rowBuffer.data())
                       : VorelYCbCrA8bv4224Decode(f, c.width, 3, c.rowBytes, out.base(), 0, &word, &bit,
                                                  fr.buf.data(), c.flags, rowBuffer.data());
          EXPECT_EQ(s, c.status) << what << " redecode " << redecode;
          if (c.status == 7) {
            EXPECT_EQ(word, 5) << what;
            EXPECT_EQ(bit, 0u) << what;
            // The refusal comes before any pixel is written, so the 0x99 fill must be intact.
            EXPECT_EQ(out.mem, before) << what;
          } else {
            EXPECT_TRUE(SamePixels(out, src)) << what;
            EXPECT_EQ(word, fr.endWord) << what;
            EXPECT_EQ(bit, fr.endBit) << what;
          }
        }
      }
    }
  }
}

// On the vector route the routine's own checks still speak: a null row
// buffer of a progressive frame, a base address off a 4-byte boundary.
TEST(Ycc422EntryDispatch, VectorRouteStatuses) {
  struct Case {
    uint32_t codingFlags;
    bool nullRowBuffer;
    size_t baseOffset;
    CodecStatus status;
  };
  // 16 is a warning and 15 a refusal. With the base 1 or 2 bytes off, the frame is still decoded
  // in full; 4 bytes off is enough alignment, so 16 is not asked for. The interlaced frame does
  // without a row buffer on this route too.
  const Case cases[] = {{0, true, 0, 15}, {2, true, 0, 0}, {0, false, 2, 16}, {2, false, 1, 16}, {0, false, 4, 0}};
  for (const Case& c : cases) {
    const Image src = RandomImage(40, 4, 96, 77, 2);
    const Frame fr = EncodeImage(Fcc("2vuy"), c.codingFlags, src);
    ASSERT_EQ(fr.status, 0);
    // The offset moves the base inside a larger allocation, so the rows stay within it. The stride
    // of 96 is a multiple of 16, which keeps every case on the vector route.
    Image out(40, 4, 96, 0x99, c.baseOffset);
    std::vector<uint8_t> rowBuffer(VorelYCbCrA8bv4224ImageBufferSize(1, 40));
    int32_t word = 0;
    uint32_t bit = 0;
    EXPECT_EQ(VorelYCbCrA8bv4224Decode(Fcc("2vuy"), 40, 4, 96, out.base(), 0, &word, &bit, fr.buf.data(),
                                       kVec | kSse, c.nullRowBuffer ? nullptr : rowBuffer.data()),
              c.status)
        << c.codingFlags << " " << c.nullRowBuffer << " " << c.baseOffset;
    if (c.status == 15) {
      // A refusal leaves the cursor just past the header. The other statuses go through the full
      // check of pixels and end position.
      EXPECT_EQ(word, 5);
    } else {
      EXPECT_TRUE(SamePixels(out, src));
      EXPECT_EQ(word, fr.endWord);
      EXPECT_EQ(bit, fr.endBit);
    }
  }
}

// ---------------------------------------------------------------------------
// Round trips through the exported entry points.

TEST(Ycc422EntryRoundTrip, EncodeThenDecodeAndRedecode) {
  const int32_t widths[] = {1, 2, 3, 6, 15, 16, 33, 64};
  for (PixelFormat f : kNativeFormats) {
    for (uint32_t codingFlags : {0u, 1u, 2u, 3u}) {
      for (int32_t width : widths) {
        for (int32_t height : {1, 2, 5}) {
          const int32_t tight = 4 * ((width + 1) / 2);
          // The last stride is the next multiple of 16 above the tight one, negated: width 33 has
          // tight 68 and gives -80, width 16 has tight 32 and gives -48. It makes sure that each
          // width reaches the vector route at least once when kVec is set.
          for (int32_t rowBytes : {tight, -tight, tight + 4, -(tight + 16 - tight % 16)}) {
            for (int noise : {0, 9, 256}) {
              // The stride is not part of the seed, so all four strides of a size carry the same
              // pixels and a failure in just one of them points at row addressing.
              const uint32_t seed = static_cast<uint32_t>(width * 977 + height * 31 + noise + codingFlags);
              const Image src = RandomImage(width, height, rowBytes, seed, noise);
              const Frame fr = EncodeImage(f, codingFlags, src);
              const std::string what = FormatText(f) + " flags " + std::to_string(codingFlags) + " " +
                                       std::to_string(width) + "x" + std::to_string(height) + " rowBytes " +
                                       std::to_string(rowBytes) + " noise " + std::to_string(noise);
              ASSERT_EQ(fr.status, 0) << what;
              std::vector<uint8_t> rowBuffer(VorelYCbCrA8bv4224ImageBufferSize(1, width) + (width == 1 ? 1 : 0));
              // The second value opens the vector route only for strides that are multiples of 16;
              // with the others it checks that the ordinary routine is still chosen.
              for (uint32_t decodeFlags : {0u, kVec | kSse}) {
                for (int redecode = 0; redecode < 2; ++redecode) {
                  Image out(width, height, rowBytes);
                  int32_t word = 0;
                  uint32_t bit = 0;
                  const CodecStatus s =
                      redecode ? VorelYCbCrA8bv4224Redecode(f, codingFlags, width, height, rowBytes, out.base(), 0,
                                                            &word, &bit, fr.buf.data(), decodeFlags, rowBuffer.data())
                               : VorelYCbCrA8bv4224Decode(f, width, height, rowBytes, out.base(), 0, &word, &bit,
                                                          fr.buf.data(), decodeFlags, rowBuffer.data());
                  ASSERT_EQ(s, 0) << what << " redecode " << redecode << " decodeFlags " << decodeFlags;
                  EXPECT_TRUE(SamePixels(out, src)) << what << " redecode " << redecode;
                  // The decoder must consume exactly what the encoder produced. Matching pixels
                  // alone would not show a cursor left too early or too late for data that follows
                  // the frame.
                  EXPECT_EQ(word, fr.endWord) << what << " redecode " << redecode;
                  EXPECT_EQ(bit, fr.endBit) << what << " redecode " << redecode;
                }
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
