// Entry points of the 8-bit R'G'B' family: coding choice, the encoder's
// header and dispatch, the decoder's header acceptance, aliases,
// realignment, refusals and the cursor they leave, the vector route, the
// verify-decoder, and round trips of the packed layouts through the family
// and the universal entry points.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/bitio.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "families/rgb8/routines.h"
#include "support/images.h"
#include "support/routines.h"
#include "support/stream.h"

namespace {

using vorel::Coding;
using vorel::Cursor;
using vorel::Fcc;
using vorel::test::Args;
using vorel::test::CallRoutine;
using vorel::test::CodingTag;
using vorel::test::GuardedImage;
using vorel::test::RoutineNamed;
namespace cf = vorel::cf;
namespace pf = vorel::pf;

// These four constants run through the tests in a fixed relation to the coding flags. For a format
// with alpha, flags 0, 1, 2 and 3 choose kRGBp, kRGBAp, kRGBi and kRGBAi. A format without alpha
// reaches the first and third alone.
constexpr CodingFormat kRGBp = cf::kRGB8bfp, kRGBi = cf::kRGB8bfi, kRGBAp = cf::kRGBA8bfp, kRGBAi = cf::kRGBA8bfi;

// The formats with alpha and without it that the family codes.
const PixelFormat kAlphaFormats[] = {32,         pf::kABGR, pf::kBGRA, pf::kRGBA, pf::kVRGB, pf::kb64a, pf::kL64A,
                                     pf::kA46L,  pf::kV416, pf::kr4fl, pf::kv408, pf::kVUYA, pf::kr408};
// kR10k and kr210 belong here because a coding is chosen for them, though no routine exists to
// encode or decode them. Tests that sweep this list must expect a written header followed by a
// refusal for those two.
const PixelFormat kPlainFormats[] = {24,        pf::k24BG, pf::kR10k, pf::kr210, pf::kF10k, pf::kF210,
                                     pf::kS10k, pf::kS210, pf::kb48r, pf::k2vuy, pf::kyuvs, pf::kUYVY,
                                     pf::kv210, pf::kv216, pf::kY216, pf::kv410};
// For these values the coding choice is 0, so the encoder refuses them before it writes a header
// or moves the cursor. That sets them apart from kR10k and kr210, which are refused after the
// header.
const PixelFormat kUncoded[] = {16, pf::kL555, pf::kL565, pf::kyuvu, pf::k2Vuy, 0, 0xFFFFFFFFu, Fcc("RGBX")};

// The routine a coding has for a format, by the routine grammar.
std::string RoutineFor(CodingFormat coding, PixelFormat format, bool encode) {
  // If either table lookup fails, the result is an empty name, which the callers look up like any
  // other. For kRGBAp and format 32 the encoding name is VorelRGBA8bfpFromARGBEncode. The pixel
  // token depends on whether the coding has alpha, so the coding must be resolved before the
  // format's token is asked for.
  const vorel::CodingInfo* c = vorel::FindCoding(coding);
  const vorel::PixelFormatInfo* f = vorel::FindPixelFormat(format);
  if (c == nullptr || f == nullptr) return "";
  return std::string("Vorel") + c->name + (encode ? "From" : "To") + vorel::RoutineToken(*f, c->alpha) +
         (encode ? "Encode" : "Decode");
}

// Writes exactly 20 bytes, five words: four of lead, four fixed, the marker, seven letters and the
// coding. The defaults give the form the encoder writes; the other leads and markers serve the
// acceptance tests. The caller must provide the 20 bytes, and no terminating zero is stored.
void PutHeader(uint8_t* at, CodingFormat coding, const char* lead = "Tuli", uint8_t marker = 0xFF) {
  static const uint8_t kFixed[4] = {0x0D, 0x0A, 0x00, 0x0A};
  std::memcpy(at, lead, 4);
  std::memcpy(at + 4, kFixed, 4);
  at[8] = marker;
  std::memcpy(at + 9, "Kelvane", 7);
  // The coding goes in low byte first through shifts, so the bytes are the same on a host of
  // either byte order. A value of 0x01020304 would be stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) at[16 + i] = static_cast<uint8_t>(coding >> (8 * i));
}

// Rows of `bytes` bytes a pixel that code well, with noise rows among them.
std::vector<uint8_t> PixelRows(int32_t width, int32_t height, int bytes, uint32_t seed) {
  // The generator's sequence is fixed by the standard, so a seed names the same pixels on every
  // platform. The draws happen in a set order, the noise choice, then the row's starting values,
  // then the pixels; reordering them would change the image behind each seed.
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytes));
  size_t i = 0;
  for (int32_t y = 0; y < height; ++y) {
    const bool noise = rng() % 4 == 0;
    std::vector<int> s(static_cast<size_t>(bytes));
    for (int& b : s) b = static_cast<int>(rng() & 255);
    for (int32_t x = 0; x < width; ++x) {
      for (int k = 0; k < bytes; ++k) {
        int& b = s[static_cast<size_t>(k)];
        // In a smooth row each byte moves by -2 to +2 from the same byte of the pixel before,
        // which gives small differences to code. The mask wraps at both ends, so 255 + 2 becomes 1
        // and 0 - 2 becomes 254, and large jumps across the range occur there too. A noise row
        // draws each byte afresh.
        b = noise ? static_cast<int>(rng() & 255) : (b + static_cast<int>(rng() % 5) - 2) & 255;
        v[i++] = static_cast<uint8_t>(b);
      }
    }
  }
  return v;
}

// The result of one encoder call. The end cursor starts as the start cursor and is advanced in
// place, and the buffer is kept whole, with the bytes before the start and after the code, so a
// comparison of two frames also catches stray writes.
struct Frame {
  CodecStatus status;
  Cursor end;
  std::vector<uint8_t> coded;
};

// Encodes through the family encoder from (wordPos, bitPos) into a buffer
// with room for the header, the bound and its 20 trailing bytes.
Frame EncodeFamily(PixelFormat format, uint32_t flags, const GuardedImage& image, int32_t width, Cursor start = {},
                   int32_t matrix = 0, uint8_t fill = 0) {
  // The size comes from the number of pixels alone, so one bound serves whichever format and flags
  // the caller passes.
  const uint32_t bound = VorelRGBA8bfCodingBufferSize(2, width, image.height());
  // The first term covers the words skipped before the header, the 40 covers the header and the
  // trailing bytes at 20 each, and one more word is added. A start at word 7 therefore gives 28 +
  // 44 + bound bytes. The start word must not be negative, since it is converted to an unsigned
  // size.
  Frame f{0, start, std::vector<uint8_t>(4 * static_cast<size_t>(start.wordPos) + 40 + 4 + bound, fill)};
  f.status = VorelRGBA8bfEncode(format, flags, width, image.height(), image.rowBytes(), image.base(), matrix,
                                &f.end.wordPos, &f.end.bitPos, f.coded.data());
  return f;
}

// ---------------------------------------------------------------------------
// Coding choice.

TEST(Rgb8EntryChoice, CodingForEveryFormatAndFlags) {
  for (uint32_t flags = 0; flags < 16; ++flags) {
    const uint32_t twoBits = flags & 3u;
    for (PixelFormat f : kAlphaFormats) {
      const CodingFormat want[4] = {kRGBp, kRGBi, kRGBAp, kRGBAi};
      // The index swaps the two flag bits: bit 0 asks for alpha and counts 2, bit 1 counts 1.
      // Flags 1 give index 2, kRGBAp, and flags 2 give index 1, kRGBi. The high bits set in the
      // argument show that the choice ignores them.
      EXPECT_EQ(RGBA8bfCodingFormatFor(f, flags | 0xF0000000u), want[(twoBits & 1) * 2 + (twoBits >> 1)]) << f;
    }
    for (PixelFormat f : kPlainFormats) {
      // Without alpha in the format, bit 0 has no effect: flags 1 choose kRGBp just as flags 0 do,
      // and flags 3 choose kRGBi just as flags 2 do.
      EXPECT_EQ(RGBA8bfCodingFormatFor(f, flags), (twoBits & 2) ? kRGBi : kRGBp) << f;
    }
    for (PixelFormat f : kUncoded) EXPECT_EQ(RGBA8bfCodingFormatFor(f, flags), 0u) << f;
  }
}

// ---------------------------------------------------------------------------
// Encoder.

// The header goes to word wordPos whatever bitPos holds, then the routine of
// the chosen coding runs from word wordPos + 5: the frame equals the routine's.
TEST(Rgb8EntryEncode, EveryFormatAndFlagsReachTheChosenRoutine) {
  const int32_t width = 7, height = 3;
  std::vector<PixelFormat> formats(std::begin(kAlphaFormats), std::end(kAlphaFormats));
  formats.insert(formats.end(), std::begin(kPlainFormats), std::end(kPlainFormats));
  for (const PixelFormat format : formats) {
    const vorel::PixelFormatInfo* info = vorel::FindPixelFormat(format);
    // Formats missing from the table have no stored row size to ask for, so four bytes a pixel
    // stand in, 28 bytes at this width. They are refused before their rows matter, but the image
    // still needs a valid stride.
    const int32_t stored = info != nullptr ? static_cast<int32_t>(vorel::StoredRowBytes(*info, width)) : 4 * width;
    const int32_t stride = stored + 16;
    GuardedImage image(height, stride);
    const std::vector<uint8_t> pixels = vorel::test::RandomBytes(static_cast<size_t>(stride) * height, format);
    // The fill length is the full stride, so the 16 padding bytes of each row are random as well.
    // Both encoders read this one image, so a difference between the frames can't come from their
    // input.
    image.Fill(pixels, static_cast<size_t>(stride));
    // 0x7C has both low bits clear and must act as flags 0, while 0xFFFFFFFF must act as flags 3.
    // The bit position 45 lies beyond a word and goes to the routine unchanged.
    for (const uint32_t flags : {0u, 1u, 2u, 3u, 0x7Cu, 0xFFFFFFFFu}) {
      for (const uint32_t bitPos : {0u, 8u, 45u}) {
        const CodingFormat coding = RGBA8bfCodingFormatFor(format, flags);
        const Cursor start{2, bitPos};
        const Frame got = EncodeFamily(format, flags, image, width, start, 1, 0xC3);
        // The expected status and cursor begin as those of a refusal after the header:
        // unsupported, five words on, bitPos untouched. If a routine is found, it overwrites both,
        // so one set of comparisons serves both outcomes. The fill byte matches the encoder's
        // buffer, which lets the whole vectors be compared.
        Frame want{kVorelUnsupported, {start.wordPos + 5, bitPos}, std::vector<uint8_t>(got.coded.size(), 0xC3)};
        PutHeader(want.coded.data() + 8, coding);
        const std::string name = RoutineFor(coding, format, true);
        if (const vorel::RoutineEntry* e = RoutineNamed(name)) {
          Args a;
          a.width = width;
          a.height = height;
          a.rowBytes = stride;
          a.baseAddr = image.base();
          a.ycbcrMatrix = 1;
          // The routine gets the start of the buffer, not the address after the header. The
          // cursor, already at word 7, is what places the rows, as it does when the entry point
          // calls the routine.
          a.codedBuffer = want.coded.data();
          want.status = CallRoutine(*e, a, want.end);
        } else {
          EXPECT_TRUE(format == pf::kR10k || format == pf::kr210) << name;
        }
        const std::string label = name + " flags " + std::to_string(flags) + " bitPos " + std::to_string(bitPos);
        EXPECT_EQ(got.status, want.status) << label;
        EXPECT_EQ(got.end, want.end) << label;
        EXPECT_EQ(got.coded, want.coded) << label;
      }
    }
  }
}

TEST(Rgb8EntryEncode, WorkedChoices) {
  struct Case {
    PixelFormat format;
    uint32_t flags;
    CodingFormat header;
  };
  // kb48r has no alpha, so flags 1 still give kRGBp. With format 32 the last two cases repeat
  // flags 0 and 1 with higher bits set: 0xFC ends in 00 and gives kRGBp, 0xFD ends in 01 and gives
  // kRGBAp.
  const Case cases[] = {{pf::kb48r, 1, kRGBp}, {pf::kb48r, 3, kRGBi}, {32, 0, kRGBp},   {32, 1, kRGBAp},
                        {32, 2, kRGBi},        {32, 3, kRGBAi},       {32, 0xFC, kRGBp}, {32, 0xFD, kRGBAp}};
  for (const Case& k : cases) {
    GuardedImage image(2, 64);
    const Frame f = EncodeFamily(k.format, k.flags, image, 8);
    EXPECT_EQ(f.status, 0);
    uint8_t want[20];
    PutHeader(want, k.header);
    EXPECT_EQ(std::vector<uint8_t>(f.coded.begin(), f.coded.begin() + 20), std::vector<uint8_t>(want, want + 20))
        << k.format << " " << k.flags;
  }
}

TEST(Rgb8EntryEncode, RefusalsAndTheCursor) {
  struct Case {
    PixelFormat format;
    bool header;
  };
  // Two kinds of refusal share one status. A format with a coding but no routine leaves its header
  // in the buffer and the cursor at word 5; a format with no coding leaves the buffer and the
  // cursor as they were. A caller can tell them apart by wordPos.
  const Case cases[] = {{pf::kR10k, true}, {pf::kr210, true}, {pf::kL565, false}, {16, false},
                        {pf::kL555, false}, {pf::kyuvu, false}, {0, false}};
  for (const Case& k : cases) {
    for (uint32_t flags = 0; flags < 4; ++flags) {
      GuardedImage image(2, 64);
      std::vector<uint8_t> coded(128, 0x77);
      Cursor c{0, 3};
      EXPECT_EQ(VorelRGBA8bfEncode(k.format, flags, 8, 2, 64, image.base(), 0, &c.wordPos, &c.bitPos, coded.data()),
                kVorelUnsupported);
      std::vector<uint8_t> want(128, 0x77);
      if (k.header) PutHeader(want.data(), RGBA8bfCodingFormatFor(k.format, flags));
      // The full 128 bytes are compared, so a refused call may change nothing beyond the 20 header
      // bytes, and not even those for a format with no coding.
      EXPECT_EQ(coded, want) << k.format;
      EXPECT_EQ(c, (Cursor{k.header ? 5 : 0, 3})) << k.format;
    }
  }
}

// A start at word 7 puts the header in words 7 to 11 and the rows from word
// 12 on; the end cursor counts the words before the rows twice (once in
// wordPos, once in the routine's word index), and a decode from the same
// start ends on it.
TEST(Rgb8EntryEncode, StartAtWordSeven) {
  const int32_t width = 9, height = 4;
  GuardedImage image(height, 4 * width);
  image.Fill(PixelRows(width, height, 4, 3), 4 * width);
  GuardedImage alone(height, 4 * width);
  alone.Fill(image.Packed(4 * width), 4 * width);
  const Frame f = EncodeFamily(32, 1, image, width, {7, 0}, 0, 0x5C);
  ASSERT_EQ(f.status, 0);
  // Seven words are 28 bytes. They must keep their fill, because the cursor lets a caller append a
  // frame to data already in the buffer.
  for (int i = 0; i < 28; ++i) EXPECT_EQ(f.coded[static_cast<size_t>(i)], 0x5C);
  uint8_t header[20];
  PutHeader(header, kRGBAp);
  EXPECT_EQ(std::memcmp(f.coded.data() + 28, header, 20), 0);
  // The rows as the routine codes them from word 0.
  std::vector<uint8_t> rows(1024, 0);
  Cursor r{0, 0};
  Args a;
  a.width = width;
  a.height = height;
  a.rowBytes = 4 * width;
  a.baseAddr = alone.base();
  a.codedBuffer = rows.data();
  ASSERT_EQ(CallRoutine(*RoutineNamed("VorelRGBA8bfpFromARGBEncode"), a, r), 0);
  // A positive bitPos means the last word is in use, so it counts in full. An end of word 10, bit
  // 5 would give 44 bytes, and word 10, bit 0 would give 40.
  const size_t rowBytes = static_cast<size_t>(4 * r.wordPos + (r.bitPos > 0 ? 4 : 0));
  EXPECT_EQ(std::memcmp(f.coded.data() + 48, rows.data(), rowBytes), 0);
  // Twelve words precede the rows, seven skipped and five of header, and they enter the sum twice.
  // Code that wants the true end of a frame from this cursor has to subtract them once, as
  // FrameAtAnyByteOffsetDecodes does for a frame starting at word 0.
  EXPECT_EQ(f.end, (Cursor{12 + 12 + r.wordPos, r.bitPos}));
  GuardedImage out(height, 4 * width);
  std::vector<uint8_t> rowBuffer(VorelRGBA8bfImageBufferSize(1, width));
  Cursor d{7, 0};
  EXPECT_EQ(VorelRGBA8bfDecode(32, width, height, 4 * width, out.base(), 0, &d.wordPos, &d.bitPos, f.coded.data(), 0,
                               rowBuffer.data()),
            0);
  EXPECT_EQ(d, f.end);
  EXPECT_EQ(out.Packed(4 * width), image.Packed(4 * width));
}

// ---------------------------------------------------------------------------
// Decoder: header acceptance. A null base address lets the chosen routine
// answer 11 without reading anything, which tells that the header passed.

TEST(Rgb8EntryDecode, HeaderAcceptance) {
  struct Case {
    const char* lead;
    uint8_t marker;
    int badByte;  // one of bytes 4-15 spoilt, or -1
    CodingFormat coding;
    CodecStatus status;
    int32_t advance;
  };
  // The coding word is judged before the other header bytes. An unknown coding leaves the cursor
  // alone even when another byte is spoilt too, as in the second BYRY case, while a known coding
  // moves it five words whether or not the rest then passes. Either lead may be paired with either
  // marker.
  const Case cases[] = {
      {"Tuli", 0xFF, -1, kRGBp, 11, 5},
      {"Tuli", 0xFF, -1, kRGBi, 11, 5},
      {"Tuli", 0xFF, -1, kRGBAp, 11, 5},
      {"Tuli", 0xFF, -1, kRGBAi, 11, 5},
      {"Drov", 0xFF, -1, kRGBp, 11, 5},
      {"Tuli", 0xAD, -1, kRGBi, 11, 5},
      {"Drov", 0xAD, -1, kRGBAp, 11, 5},
      // Every alias folds to its coding.
      {"Tuli", 0xFF, -1, Coding(" BGR"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("BGR "), 11, 5},
      {"Tuli", 0xFF, -1, Coding("RGB "), 11, 5},
      {"Tuli", 0xFF, -1, Coding("RGB3"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("BGR3"), 11, 5},
      {"Tuli", 0xFF, -1, Coding(" BGr"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("BGr "), 11, 5},
      {"Tuli", 0xFF, -1, Coding("rGB "), 11, 5},
      {"Tuli", 0xFF, -1, Coding("rGB3"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("BGr3"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("ABGR"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("BGRA"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("RGBA"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("ABGr"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("BGrA"), 11, 5},
      {"Tuli", 0xFF, -1, Coding("rGBA"), 11, 5},
      // Other bytes wrong with a coding of the family: refused after the advance.
      {"Tulj", 0xFF, -1, kRGBp, 7, 5},
      {"tuli", 0xFF, -1, kRGBi, 7, 5},
      {"Tuli", 0x00, -1, kRGBAi, 7, 5},
      {"Tuli", 0xAE, -1, kRGBAp, 7, 5},
      {"Tuli", 0xFF, 4, kRGBp, 7, 5},
      {"Tuli", 0xFF, 7, kRGBp, 7, 5},
      {"Tuli", 0xFF, 9, kRGBi, 7, 5},
      {"Tuli", 0xFF, 15, kRGBAi, 7, 5},
      // Codings of other families: refused before the advance.
      {"Tuli", 0xFF, -1, Coding("BYRY"), 7, 0},
      {"Tuli", 0xFF, 5, Coding("BYRY"), 7, 0},
      {"Tuli", 0xFF, -1, Coding("RGBX"), 7, 0},
      {"Tuli", 0xFF, -1, Coding("BGR4"), 7, 0},
      {"Tuli", 0xFF, -1, 0, 7, 0},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> buf(64, 0);
    PutHeader(buf.data() + 8, k.coding, k.lead, k.marker);
    // Flipping this one bit turns byte 4 from 0x0D into 0x2D, and byte 9 from K into k, so the
    // letters of the header are compared with regard to case. The offset of 8 is the header's
    // start at word 2.
    if (k.badByte >= 0) buf[static_cast<size_t>(8 + k.badByte)] ^= 0x20;
    std::vector<uint8_t> rowBuffer(64);
    Cursor c{2, 0};
    EXPECT_EQ(VorelRGBA8bfDecode(32, 4, 2, 16, nullptr, 0, &c.wordPos, &c.bitPos, buf.data(), 0, rowBuffer.data()),
              k.status)
        << k.lead << " " << int{k.marker} << " byte " << k.badByte << " " << CodingTag(k.coding);
    EXPECT_EQ(c, (Cursor{2 + k.advance, 0})) << CodingTag(k.coding);
  }
}

// A frame decodes the same whatever header form and alias it carries.
TEST(Rgb8EntryDecode, AliasesAndHeaderFormsDecodeAsTheCoding) {
  struct Case {
    uint32_t flags;
    CodingFormat stored;
    const char* lead;
    uint8_t marker;
  };
  const Case cases[] = {{0, Coding("RGB "), "Tuli", 0xFF}, {0, Coding("BGR3"), "Drov", 0xFF},
                        {2, Coding("BGr "), "Tuli", 0xAD}, {2, Coding("rGB3"), "Drov", 0xAD},
                        {1, Coding("BGRA"), "Tuli", 0xFF}, {3, Coding("ABGr"), "Drov", 0xAD}};
  const int32_t width = 10, height = 5;
  for (const Case& k : cases) {
    GuardedImage image(height, 40);
    image.Fill(PixelRows(width, height, 4, k.flags), 40);
    Frame f = EncodeFamily(pf::kBGRA, k.flags, image, width);
    ASSERT_EQ(f.status, 0);
    // The header alone is replaced and the coded rows stay, so the decoder has to reach the same
    // routine through the alias. The stored alias must belong to the coding the flags chose, or
    // the rows would be read by the wrong routine.
    PutHeader(f.coded.data(), k.stored, k.lead, k.marker);
    GuardedImage out(height, 40);
    std::vector<uint8_t> rowBuffer(VorelRGBA8bfImageBufferSize(0, width));
    Cursor c{0, 0};
    ASSERT_EQ(VorelRGBA8bfDecode(pf::kBGRA, width, height, 40, out.base(), 0, &c.wordPos, &c.bitPos, f.coded.data(),
                                 0, rowBuffer.data()),
              0)
        << CodingTag(k.stored);
    EXPECT_EQ(c, f.end);
    const std::vector<uint8_t> got = out.Packed(40), src = image.Packed(40);
    for (size_t i = 0; i < got.size(); ++i) {
      // In kBGRA the alpha is the last of four bytes. If flag bit 0 was clear, the frame has no
      // alpha and the decoder has to fill in 255, whatever the source held.
      const bool alpha = i % 4 == 3;
      EXPECT_EQ(got[i], alpha && (k.flags & 1u) == 0 ? 255 : src[i]) << CodingTag(k.stored) << " byte " << i;
    }
  }
}

// A misaligned coded buffer is read from the boundary below it, with bitPos
// moved by the bytes skipped (back up a word past 32), on every path: a
// header of the family, one of another family, and "yuvu".
TEST(Rgb8EntryDecode, RealignmentMovesBitPos) {
  struct Case {
    size_t m;
    uint32_t bitIn, bitOut;
  };
  // The bits out are the bits in plus 8 for each byte skipped, less 32 if the sum exceeds 32. So 3
  // bytes and bit 8 give 32, which stays, while 3 bytes and bit 20 give 44 and then 12. A sum of
  // exactly 32 is not reduced.
  const Case cases[] = {{0, 0, 0},  {1, 0, 8},   {2, 0, 16},  {3, 0, 24}, {3, 8, 32},
                        {3, 20, 12}, {1, 24, 32}, {1, 25, 1},  {2, 17, 1}, {0, 31, 31}};
  for (const Case& k : cases) {
    for (const CodingFormat coding : {kRGBi, Coding("BYRY")}) {
      for (const PixelFormat format : {PixelFormat{32}, pf::kyuvu}) {
        std::vector<uint8_t> mem(64 + 4, 0);
        PutHeader(mem.data() + k.m, coding);
        Cursor c{0, k.bitIn};
        const bool ours = coding == kRGBi;
        // The null base address makes the routine answer 11 before it needs a row buffer, so that
        // pointer can be null too. The answer 11 needs both a header of this family and a format
        // with a routine; the other three pairings give 7.
        EXPECT_EQ(VorelRGBA8bfDecode(format, 2, 2, 8, nullptr, 0, &c.wordPos, &c.bitPos, mem.data() + k.m, 0, nullptr),
                  ours && format == 32 ? 11 : 7)
            << k.m << " " << k.bitIn;
        // wordPos shows the header's five words and nothing of the realignment, even when bitPos
        // has wrapped: the buffer's base moves up by a word instead. A refused call leaves the
        // moved bitPos behind as well.
        EXPECT_EQ(c, (Cursor{ours ? 5 : 0, k.bitOut})) << k.m << " " << k.bitIn;
      }
    }
  }
}

// A frame copied 0 to 3 bytes past a boundary decodes to the same image,
// the end cursor naming the same bit of the caller's buffer.
TEST(Rgb8EntryDecode, FrameAtAnyByteOffsetDecodes) {
  const int32_t width = 13, height = 6;
  for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
    GuardedImage image(height, 4 * width);
    image.Fill(PixelRows(width, height, 4, flags + 40), 4 * width);
    const std::vector<uint8_t> want = image.Packed(4 * width);
    // With bit 5 even three skipped bytes reach only 29, so the sum never passes 32. With bit 29
    // one skipped byte already gives 37. The two values thus cover both sides of the wrap.
    for (const uint32_t bitIn : {5u, 29u}) {
      const Frame f = EncodeFamily(pf::kRGBA, flags, image, width, {0, bitIn});
      ASSERT_EQ(f.status, 0);
      // The end, in bits from the buffer's start: the end cursor counts the
      // header's words twice.
      const int64_t endBit = int64_t{f.end.wordPos - 5} * 32 + f.end.bitPos;
      for (size_t m = 0; m < 4; ++m) {
        std::vector<uint8_t> mem(f.coded.size() + 8, 0);
        std::memcpy(mem.data() + m, f.coded.data(), f.coded.size());
        GuardedImage out(height, 4 * width);
        // The row buffer is passed one byte past its start and has three bytes to spare, so the
        // decode must also succeed when this buffer is not on a boundary.
        std::vector<uint8_t> rowBuffer(VorelRGBA8bfImageBufferSize(0, width) + 3);
        Cursor c{0, bitIn};
        ASSERT_EQ(VorelRGBA8bfDecode(pf::kRGBA, width, height, 4 * width, out.base(), 0, &c.wordPos, &c.bitPos,
                                     mem.data() + m, 0, rowBuffer.data() + 1),
                  0)
            << m;
        // The routine counts from the boundary below the buffer, or the one
        // after it when the realigned bitPos passed 32.
        const int64_t handed = bitIn + 8 * m > 32 ? 4 - static_cast<int64_t>(m) : -static_cast<int64_t>(m);
        EXPECT_EQ(8 * handed + int64_t{c.wordPos - 5} * 32 + c.bitPos, endBit) << m << " " << bitIn;
        const std::vector<uint8_t> got = out.Packed(4 * width);
        for (size_t i = 0; i < got.size(); ++i) {
          if (i % 4 != 3 || (flags & 1u) != 0) {
            ASSERT_EQ(got[i], want[i]) << m << " byte " << i;
          }
        }
      }
    }
  }
}

// "yuvu" has no routine for any coding; the other 30 layouts all do.
TEST(Rgb8EntryDecode, EveryLayoutButYuvu) {
  for (const CodingFormat coding : {kRGBp, kRGBi, kRGBAp, kRGBAi}) {
    for (const vorel::PixelFormatInfo& f : vorel::kPixelFormats) {
      std::vector<uint8_t> buf(64, 0);
      PutHeader(buf.data(), coding);
      std::vector<uint8_t> rowBuffer(64);
      Cursor c{0, 0};
      EXPECT_EQ(VorelRGBA8bfDecode(f.code, 4, 2, 64, nullptr, 0, &c.wordPos, &c.bitPos, buf.data(), 0, rowBuffer.data()),
                f.code == pf::kyuvu ? 7 : 11)
          << f.token[0] << " " << CodingTag(coding);
      EXPECT_EQ(c, (Cursor{5, 0}));
    }
    // These formats pass the header check but have no decoding routine, so the answer is 7 even
    // though the null base address would otherwise give 11. Finding the routine therefore comes
    // before any check of the image.
    for (const PixelFormat f : {pf::kR10k, pf::kr210, pf::k2Vuy, 0u}) {
      std::vector<uint8_t> buf(64, 0);
      PutHeader(buf.data(), coding);
      Cursor c{0, 0};
      EXPECT_EQ(VorelRGBA8bfDecode(f, 4, 2, 64, nullptr, 0, &c.wordPos, &c.bitPos, buf.data(), 0, nullptr), 7) << f;
    }
  }
}

// The vector route for 32: taken when vector code is allowed and |rowBytes|
// is a multiple of 16, then SSE is required (7 without it, nothing
// written); other strides and other formats take the scalar routine.
TEST(Rgb8EntryDecode, VectorRoute) {
  struct Case {
    PixelFormat format;
    int32_t width;
    int32_t rowBytes;
    uint32_t flags;
    bool refused;
  };
  // Bit 0 of the flags allows vector code and bit 1 reports SSE; higher bits don't count, so 7
  // acts as 3 and 5 as 1. A stride of 36 or 4100 leaves 4 when divided by 16 and goes to the
  // scalar routine, which works without SSE. The sign of the stride plays no part.
  const Case cases[] = {
      {32, 8, 32, 3, false},         {32, 8, -32, 3, false},       {32, 8, 32, 1, true},
      {32, 8, -48, 1, true},         {32, 8, 36, 1, false},        {32, 1025, 4100, 1, false},
      {32, 1025, 4100, 3, false},    {32, 8, 32, 0, false},        {32, 8, 32, 2, false},
      {32, 8, 32, 7, false},         {32, 8, 32, 5, true},         {pf::kABGR, 8, 32, 1, false},
      {pf::kBGRA, 8, 32, 1, false},  {24, 8, 32, 1, false},        {pf::kVRGB, 8, 48, 1, false},
  };
  for (const CodingFormat coding : {kRGBp, kRGBi, kRGBAp, kRGBAi}) {
    for (const Case& k : cases) {
      const int32_t height = 3;
      const int bytes = k.format == 24 ? 3 : 4;
      const size_t used = static_cast<size_t>(k.width * bytes);
      GuardedImage image(height, k.rowBytes);
      image.Fill(PixelRows(k.width, height, bytes, 9), used);
      // Turns the coding back into the flags that choose it, the inverse of the encoder's choice
      // for a format with alpha.
      const uint32_t flags = coding == kRGBAp ? 1 : coding == kRGBi ? 2 : coding == kRGBAi ? 3 : 0;
      const Frame f = EncodeFamily(k.format, flags, image, k.width);
      ASSERT_EQ(f.status, 0);
      // The coding is asked for again because format 24 has no alpha: flags 1 then write kRGBp,
      // not kRGBAp. The direct call below has to use the routine of the coding that is really in
      // the header.
      const CodingFormat written = RGBA8bfCodingFormatFor(k.format, flags);
      const std::string label = CodingTag(written) + " " + std::to_string(k.format) + " stride " +
                                std::to_string(k.rowBytes) + " flags " + std::to_string(k.flags);
      GuardedImage out(height, k.rowBytes);
      std::vector<uint8_t> rowBuffer(VorelRGBA8bfImageBufferSize(0, k.width), 0x33);
      Cursor c{0, 0};
      const CodecStatus s = VorelRGBA8bfDecode(k.format, k.width, height, k.rowBytes, out.base(), 0, &c.wordPos,
                                               &c.bitPos, f.coded.data(), k.flags, rowBuffer.data());
      if (k.refused) {
        EXPECT_EQ(s, 7) << label;
        EXPECT_EQ(c, (Cursor{5, 0})) << label;
        EXPECT_TRUE(out.OnlyRowsWritten(0)) << label;
        // The row buffer keeps its fill too, so the refusal comes before any decoding work, not
        // after a row has been started.
        EXPECT_EQ(rowBuffer, std::vector<uint8_t>(rowBuffer.size(), 0x33)) << label;
        continue;
      }
      // The scalar routine's result, called directly.
      GuardedImage direct(height, k.rowBytes);
      // The direct call skips the header by starting at word 5, where the entry point hands over.
      // Both end cursors must then agree, including the case where the entry point took the vector
      // route and this call did not.
      Cursor d{5, 0};
      Args a;
      a.width = k.width;
      a.height = height;
      a.rowBytes = k.rowBytes;
      a.baseAddr = direct.base();
      // Args has one coded pointer for encoding and decoding routines alike, and it is writable,
      // so the constant frame needs a cast here.
      a.codedBuffer = const_cast<uint8_t*>(f.coded.data());
      a.rowBuffer = rowBuffer.data();
      EXPECT_EQ(s, CallRoutine(*RoutineNamed(RoutineFor(written, k.format, false)), a, d)) << label;
      EXPECT_EQ(c, d) << label;
      EXPECT_EQ(out.Packed(used), direct.Packed(used)) << label;
      EXPECT_TRUE(out.OnlyRowsWritten(used)) << label;
    }
  }
}

// What each kind of pair passes: ycbcrMatrix to the Y'CbCr targets, opaque
// alpha to the targets with alpha of a coding without it.
TEST(Rgb8EntryDecode, MatrixAndAlphaFillPassed) {
  // One red pixel, alpha 77.
  GuardedImage image(1, 4);
  // Format 32 stores alpha first, then red, green and blue. The alpha of 77 is neither 0 nor 255,
  // so kept, dropped and replaced alpha give different results.
  image.Row(0)[0] = 77;
  image.Row(0)[1] = 255;
  image.Row(0)[2] = 0;
  image.Row(0)[3] = 0;
  struct Case {
    uint32_t flags;
    PixelFormat format;
    int32_t matrix;
    std::vector<uint8_t> want;
  };
  // The alpha arithmetic runs in integers: 219 x 77 + 126 is 16989, which divided by 255 gives 66,
  // and adding 16 gives 82. Opaque alpha, 255, goes through the same formula to 235. Into format
  // 32 the alpha stays on the full scale, hence 255 and 77 there.
  const Case cases[] = {
      // " rGB" into "VUYA": Cr, Cb, Y', opaque alpha 235; BT.601 and BT.709.
      {2, pf::kVUYA, 0, {240, 91, 81, 235}},
      {2, pf::kVUYA, 1, {240, 103, 62, 235}},
      // "ArGB" keeps the decoded alpha, on the video scale: (219 x 77 + 126) / 255 + 16.
      {3, pf::kVUYA, 0, {240, 91, 81, (219 * 77 + 126) / 255 + 16}},
      {1, pf::kVUYA, 2, {240, 102, 62, (219 * 77 + 126) / 255 + 16}},
      // Into 24 alpha is dropped, from either coding.
      {1, 24, 0, {255, 0, 0}},
      {0, 24, 0, {255, 0, 0}},
      {2, 32, 0, {255, 255, 0, 0}},
      {3, 32, 0, {77, 255, 0, 0}},
  };
  for (const Case& k : cases) {
    const Frame f = EncodeFamily(32, k.flags, image, 1);
    ASSERT_EQ(f.status, 0);
    GuardedImage out(1, 4);
    std::vector<uint8_t> rowBuffer(16);
    Cursor c{0, 0};
    EXPECT_EQ(VorelRGBA8bfDecode(k.format, 1, 1, 4, out.base(), k.matrix, &c.wordPos, &c.bitPos, f.coded.data(), 0,
                                 rowBuffer.data()),
              0);
    // The length of the expected vector sets how much of the row is compared, so for format 24 the
    // fourth byte of the stride is left out.
    EXPECT_EQ(out.Packed(k.want.size()), k.want) << k.format << " flags " << k.flags;
  }
}

// Every entry point stops at a null cursor or buffer before reading or
// writing through the others.
TEST(Rgb8Entry, NullCursorOrBuffer) {
  enum { kWord = 1, kBit = 2, kCoded = 4 };
  struct Case {
    int nulls;
    CodecStatus status;
  };
  // The pointers are checked in the order wordPos, bitPos, coded buffer, and the first null one
  // decides the status. With all three null the answer is 12, and with the last two null it is 13.
  const Case cases[] = {{kWord, 12}, {kBit, 13}, {kCoded, 14}, {kWord | kBit | kCoded, 12}, {kBit | kCoded, 13}};
  for (const Case& k : cases) {
    // The last three formats would be refused by at least one of the entry points. Getting the
    // pointer's status for them shows that the null checks come before any judgement of the
    // format.
    for (const PixelFormat format : {PixelFormat{32}, pf::kL565, pf::kR10k, pf::kyuvu}) {
      std::vector<uint8_t> coded(64, 0);
      // The buffer is offset by one byte on purpose. A decoder that realigned before its null
      // checks would move bitPos from 3 to 11, and the cursor comparison below would fail.
      PutHeader(coded.data() + 1, kRGBp);
      const std::vector<uint8_t> before = coded;
      std::vector<uint8_t> image(256, 0x40), rowBuffer(256, 0x33);
      Cursor c{0, 3};
      int32_t* wp = (k.nulls & kWord) ? nullptr : &c.wordPos;
      uint32_t* bp = (k.nulls & kBit) ? nullptr : &c.bitPos;
      uint8_t* cb = (k.nulls & kCoded) ? nullptr : coded.data() + 1;
      EXPECT_EQ(VorelRGBA8bfEncode(format, 0, 4, 2, 16, image.data(), 0, wp, bp, cb), k.status);
      EXPECT_EQ(VorelRGBA8bfDecode(format, 4, 2, 16, image.data(), 0, wp, bp, cb, 3, rowBuffer.data()), k.status);
      EXPECT_EQ(VorelRGBA8bfRedecode(format, 0, 4, 2, 16, image.data(), 0, wp, bp, cb, 3, rowBuffer.data()), k.status);
      EXPECT_EQ(c, (Cursor{0, 3}));
      EXPECT_EQ(coded, before);
      EXPECT_EQ(image, std::vector<uint8_t>(256, 0x40));
      EXPECT_EQ(rowBuffer, std::vector<uint8_t>(256, 0x33));
    }
  }
}

// ---------------------------------------------------------------------------
// Verify-decoder.

TEST(Rgb8EntryRedecode, RefusalsAndTheCursor) {
  struct Case {
    const char* what;
    PixelFormat format;
    uint32_t codingFlags;
    const char* lead;
    uint8_t marker;
    CodingFormat stored;
    uint32_t decodeFlags;
    int32_t rowBytes;
    int32_t advance;
  };
  // The verify-decoder works out the coding from the format and flags and wants exactly that value
  // in the header. A different coding word is refused without an advance, as when flags 0 ask for
  // kRGBp and kRGBi is stored. With the right coding, a wrong lead or marker, a missing routine or
  // a missing SSE is refused after five words.
  const Case cases[] = {
      {"keepAlpha verified, not encoded", 32, 3, "Tuli", 0xFF, kRGBAp, 0, 32, 0},
      {"scan differs", 32, 0, "Tuli", 0xFF, kRGBi, 0, 32, 0},
      {"alias not folded", 24, 0, "Tuli", 0xFF, Coding("RGB "), 0, 32, 0},
      {"another family", pf::k2vuy, 0, "Tuli", 0xFF, Coding("BYRY"), 0, 32, 0},
      {"Drov", 32, 0, "Drov", 0xFF, kRGBp, 0, 32, 5},
      {"0xAD", 32, 1, "Tuli", 0xAD, kRGBAp, 0, 32, 5},
      {"no coding for 16", 16, 0, "Tuli", 0xFF, kRGBp, 0, 32, 0},
      {"no coding for L555", pf::kL555, 0, "Tuli", 0xFF, kRGBp, 0, 32, 0},
      {"no coding for L565", pf::kL565, 2, "Tuli", 0xFF, kRGBi, 0, 32, 0},
      {"no routine for R10k", pf::kR10k, 0, "Tuli", 0xFF, kRGBp, 0, 32, 5},
      {"no routine for r210", pf::kr210, 2, "Tuli", 0xFF, kRGBi, 0, 32, 5},
      {"vector route without SSE", 32, 0, "Tuli", 0xFF, kRGBp, 1, 64, 5},
      {"vector route without SSE, interlaced", 32, 3, "Tuli", 0xFF, kRGBAi, 1, -64, 5},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> coded(256, 0);
    PutHeader(coded.data() + 8, k.stored, k.lead, k.marker);
    GuardedImage out(2, k.rowBytes);
    std::vector<uint8_t> rowBuffer(64, 0x33);
    // The start at word 2 with bit 9 shows that the advance is relative to the caller's cursor and
    // that bitPos survives every one of these refusals.
    Cursor c{2, 9};
    EXPECT_EQ(VorelRGBA8bfRedecode(k.format, k.codingFlags, 8, 2, k.rowBytes, out.base(), 0, &c.wordPos, &c.bitPos,
                                   coded.data(), k.decodeFlags, rowBuffer.data()),
              7)
        << k.what;
    EXPECT_EQ(c, (Cursor{2 + k.advance, 9})) << k.what;
    EXPECT_TRUE(out.OnlyRowsWritten(0)) << k.what;
  }
}

// The vector route by stride and flags, as the decoder takes it; a null base
// address has no say in the route and is the routine's 11.
TEST(Rgb8EntryRedecode, RoutesAndTheRoutinesStatus) {
  struct Case {
    uint32_t codingFlags;
    int32_t width;
    int32_t rowBytes;
    uint32_t decodeFlags;
    bool nullBase;
    CodecStatus status;
  };
  // A stride of 16 with flags 3 takes the vector route and with flags 1 is refused. A stride of 24
  // stays scalar, so flags 1 do no harm there. Both routes answer 11 to a null base address, and
  // flags 2 keep the stride of -16 on the scalar route.
  const Case cases[] = {
      {0, 4, 16, 3, false, 0}, {2, 4, 16, 3, false, 0}, {1, 6, 24, 3, false, 0}, {3, 6, 24, 1, false, 0},
      {1, 4, 16, 1, false, 7}, {0, 4, 16, 3, true, 11}, {2, 6, 24, 0, true, 11}, {3, 4, -16, 2, false, 0},
  };
  for (const Case& k : cases) {
    const int32_t height = 4;
    GuardedImage image(height, k.rowBytes);
    image.Fill(PixelRows(k.width, height, 4, k.codingFlags), static_cast<size_t>(4 * k.width));
    const Frame f = EncodeFamily(32, k.codingFlags, image, k.width);
    ASSERT_EQ(f.status, 0);
    GuardedImage out(height, k.rowBytes);
    std::vector<uint8_t> rowBuffer(VorelRGBA8bfImageBufferSize(0, k.width));
    Cursor c{0, 0};
    EXPECT_EQ(VorelRGBA8bfRedecode(32, k.codingFlags, k.width, height, k.rowBytes, k.nullBase ? nullptr : out.base(), 0,
                                   &c.wordPos, &c.bitPos, f.coded.data(), k.decodeFlags, rowBuffer.data()),
              k.status)
        << k.codingFlags << " " << k.rowBytes << " " << k.decodeFlags;
    if (k.status == 0) {
      EXPECT_EQ(c, f.end);
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < k.width; ++x) {
          // Alpha is byte 0 of format 32, so the loop begins at 1 when the coding has no alpha:
          // the decoded byte is then a fill value, not the source's.
          for (int b = (k.codingFlags & 1u) ? 0 : 1; b < 4; ++b) {
            EXPECT_EQ(out.Row(y)[4 * x + b], image.Row(y)[4 * x + b]);
          }
        }
      }
    } else {
      // The refusal with 7 and the routine's 11 leave the same cursor, just past the header, so
      // wordPos alone does not tell which of them happened.
      EXPECT_EQ(c, (Cursor{5, 0}));
    }
  }
}

// The verify-decoder uses the buffer as given: an unaligned one decodes word
// by word from where it is and is reported with 20 after the whole frame.
TEST(Rgb8EntryRedecode, UnalignedBufferDecodesWithWarning) {
  const int32_t width = 5, height = 3;
  GuardedImage image(height, 3 * width);
  image.Fill(PixelRows(width, height, 3, 12), static_cast<size_t>(3 * width));
  for (const uint32_t flags : {0u, 2u}) {
    std::vector<uint8_t> mem(4 + 20 + VorelRGBA8bfCodingBufferSize(3, width, height) + 8, 0);
    Cursor e{0, 0};
    // The encoder also works from the unaligned address as given, and here this status is a
    // warning with the frame complete. Treating it as a failure would throw away good output.
    ASSERT_EQ(VorelRGBA8bfEncode(24, flags, width, height, 3 * width, image.base(), 0, &e.wordPos, &e.bitPos,
                                 mem.data() + 2),
              kVorelMisalignedCodedBuffer);
    GuardedImage out(height, 3 * width);
    std::vector<uint8_t> rowBuffer(VorelRGBA8bfImageBufferSize(0, width));
    Cursor c{0, 0};
    EXPECT_EQ(VorelRGBA8bfRedecode(24, flags, width, height, 3 * width, out.base(), 0, &c.wordPos, &c.bitPos,
                                   mem.data() + 2, 0, rowBuffer.data()),
              kVorelMisalignedCodedBuffer);
    // The cursors match without any correction because neither call realigns the buffer.
    // VorelRGBA8bfDecode given the same address would have moved bitPos by 16.
    EXPECT_EQ(c, e);
    EXPECT_EQ(out.Packed(3 * width), image.Packed(3 * width));
  }
}

// ---------------------------------------------------------------------------
// Round trips of the six packed layouts: the family encoder and the
// universal one write the same frame; the family decoder, the universal
// decoder and both verify-decoders read it back and end on its cursor.

struct PackedLayout {
  // Describes a layout of whole bytes a pixel, so the expected result can be built by changing one
  // byte in each pixel. A layout added to the table with an alpha byte must have four bytes a
  // pixel, since the test steps by four.
  PixelFormat format;
  int bytes;
  int alphaByte;  // -1 without alpha
};
const PackedLayout kPackedLayouts[] = {{24, 3, -1}, {pf::k24BG, 3, -1}, {32, 4, 0},
                                       {pf::kABGR, 4, 0}, {pf::kRGBA, 4, 3}, {pf::kBGRA, 4, 3}};

TEST(Rgb8EntryRoundTrip, PackedLayoutsThroughEveryEntryPoint) {
  uint32_t seed = 0;
  for (const PackedLayout& p : kPackedLayouts) {
    for (uint32_t flags = 0; flags < 4; ++flags) {
      for (int32_t width = 1; width <= 40; ++width) {
        for (const int32_t height : {1, 3}) {
          ++seed;
          // The seed also picks the stride: its parity gives the sign, its remainder by 3 gives 0,
          // 4 or 8 bytes of padding. Seed 1 gives a positive stride with 4 bytes, seed 2 a
          // negative one with 8. As two heights alternate, the one-row images get positive strides
          // and the three-row ones negative; adding a height changes that pairing.
          const int32_t sign = (seed & 1) ? 1 : -1;
          const int32_t stride = sign * (width * p.bytes + 4 * static_cast<int32_t>(seed % 3));
          const size_t used = static_cast<size_t>(width * p.bytes);
          GuardedImage image(height, stride);
          image.Fill(PixelRows(width, height, p.bytes, seed), used);
          const std::string label = std::to_string(p.format) + " flags " + std::to_string(flags) + " " +
                                    std::to_string(width) + "x" + std::to_string(height) + " stride " +
                                    std::to_string(stride);
          const Frame f = EncodeFamily(p.format, flags, image, width);
          ASSERT_EQ(f.status, 0) << label;
          // This buffer has the size and the zero fill of the family frame, so comparing the whole
          // vectors covers the bytes past the end of the code as well.
          Frame any{0, {}, std::vector<uint8_t>(f.coded.size(), 0)};
          any.status = VorelAnyEncode(p.format, flags, width, height, stride, image.base(), &any.end.wordPos,
                                      &any.end.bitPos, any.coded.data());
          EXPECT_EQ(any.status, 0) << label;
          EXPECT_EQ(any.end, f.end) << label;
          EXPECT_EQ(any.coded, f.coded) << label;

          // The pixels a decode gives back: alpha opaque unless coded.
          std::vector<uint8_t> want = image.Packed(used);
          const bool alphaCoded = p.alphaByte >= 0 && (flags & 1u) != 0;
          if (p.alphaByte >= 0 && !alphaCoded) {
            // Packed has removed the row padding, so alpha recurs every four bytes from its first
            // position to the end, across row boundaries too.
            for (size_t i = static_cast<size_t>(p.alphaByte); i < want.size(); i += 4) want[i] = 255;
          }
          using Decode = CodecStatus (*)(PixelFormat, uint32_t, int32_t, int32_t, int32_t, void*, int32_t*, uint32_t*,
                                         const void*, void*);
          // The lambdas capture nothing and so convert to one function pointer type, which lets a
          // single loop drive four signatures. The two plain decoders ignore the coding flags,
          // because they read the coding from the header. All four pass decode flags of 0, so
          // vector code is not allowed in this test.
          const Decode decoders[] = {
              [](PixelFormat fm, uint32_t, int32_t w, int32_t h, int32_t s, void* b, int32_t* wp, uint32_t* bp,
                 const void* cb, void* rb) { return VorelRGBA8bfDecode(fm, w, h, s, b, 0, wp, bp, cb, 0, rb); },
              [](PixelFormat fm, uint32_t, int32_t w, int32_t h, int32_t s, void* b, int32_t* wp, uint32_t* bp,
                 const void* cb, void* rb) { return VorelAnyDecode(fm, w, h, s, b, 0, wp, bp, cb, 0, rb); },
              [](PixelFormat fm, uint32_t fl, int32_t w, int32_t h, int32_t s, void* b, int32_t* wp, uint32_t* bp,
                 const void* cb, void* rb) { return VorelRGBA8bfRedecode(fm, fl, w, h, s, b, 0, wp, bp, cb, 0, rb); },
              [](PixelFormat fm, uint32_t fl, int32_t w, int32_t h, int32_t s, void* b, int32_t* wp, uint32_t* bp,
                 const void* cb, void* rb) { return VorelAnyRedecode(fm, fl, w, h, s, b, wp, bp, cb, 0, rb); },
          };
          for (size_t d = 0; d < std::size(decoders); ++d) {
            // Image, row buffer and cursor are made anew for each decoder, so none can pass on
            // what an earlier one left behind.
            GuardedImage out(height, stride);
            std::vector<uint8_t> rowBuffer(VorelRGBA8bfImageBufferSize(flags, width));
            Cursor c{0, 0};
            ASSERT_EQ(decoders[d](p.format, flags, width, height, stride, out.base(), &c.wordPos, &c.bitPos,
                                  f.coded.data(), rowBuffer.data()),
                      0)
                << label << " decoder " << d;
            EXPECT_EQ(c, f.end) << label << " decoder " << d;
            EXPECT_EQ(out.Packed(used), want) << label << " decoder " << d;
            // Padding and guard bytes must be untouched as well, which the comparison of packed
            // pixels above can't show.
            EXPECT_TRUE(out.OnlyRowsWritten(used)) << label << " decoder " << d;
          }
        }
      }
    }
  }
}

}  // namespace
