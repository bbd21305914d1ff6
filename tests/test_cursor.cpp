// The caller's cursor at every entry point: pointers off a 4-byte boundary,
// a bitPos near 2^32 through the realignment, a coded buffer off a word
// boundary that must decode exactly as an aligned copy of it, and start
// words near the ends of the 32-bit range, where the end cursor (the start
// word counted twice) could not be held.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/bitio.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/routine_registry.h"
#include "support/buffers.h"
#include "support/code_words.h"
#include "support/images.h"
#include "support/mapped.h"
#include "support/routines.h"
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
unsigned LengthOf(const CodeSet256& set, int column, uint32_t value) { return vorel::test::CodeWord(set, value, column) >> 24; }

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
  alignas(16) uint8_t out[4] = {};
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

// ---------------------------------------------------------------------------
// Start words near the ends of the 32-bit range.

// A coded buffer whose word `word` is the first byte of a few mapped pages:
// the pointer handed over lies 4 x word bytes before them (and is never
// read through but at that word and after it).
struct BufferAtWord {
  test::MappedBytes bytes{size_t{1} << 16};
  void* At(int32_t word) const {
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(bytes.data()) - uintptr_t(4) * uintptr_t(int64_t{word}));
  }
};

// Start words whose frames, and end cursors, a 32-bit int holds, and start
// words it cannot hold for a frame of 16 x 2 pixels (the end cursor counts
// the start word twice, so from about 2^30 on, or below -2^30).
const int32_t kTakenWords[] = {0, 1 << 29, -(1 << 29)};
const int32_t kRefusedWords[] = {1 << 30,           (1 << 30) + 12345, INT32_MAX - 1000, INT32_MAX - 5,
                                 INT32_MAX - 4,     INT32_MAX,         -(1 << 30) - 6,   INT32_MIN};

constexpr int32_t kW = 16, kH = 2;

// One family's or the universal entry points, with a layout they code.
struct EntryRow {
  std::string name;
  PixelFormat format;
  CodecStatus (*encode)(const EntryRow&, uint32_t, int32_t, void*, Cursor&, const void*);
  CodecStatus (*decode)(const EntryRow&, int32_t, void*, Cursor&, const void*, void*);
  CodecStatus (*redecode)(const EntryRow&, uint32_t, int32_t, void*, Cursor&, const void*, void*);
  const FamilyEntryPoints* family;
};

std::vector<EntryRow> EntryRows() {
  std::vector<EntryRow> rows;
  for (size_t i = 0; i < kFamilyCount; ++i) {
    const FamilyDescription& d = *kFamilies[i];
    // The first layout the family holds as its own (the one the universal
    // encoder codes in its codings).
    size_t own = 0;
    while (own + 1 < d.choiceCount && FamilyOf(Lf(d.choices[own].format, 0)) != &d) ++own;
    rows.push_back(EntryRow{
        d.entryPoints->name, d.choices[own].format,
        [](const EntryRow& r, uint32_t flags, int32_t rowBytes, void* image, Cursor& c, const void* coded) {
          return r.family->encode(r.format, flags, kW, kH, rowBytes, image, 0, &c.wordPos, &c.bitPos,
                                  const_cast<void*>(coded));
        },
        [](const EntryRow& r, int32_t rowBytes, void* image, Cursor& c, const void* coded, void* rowBuffer) {
          return r.family->decode(r.format, kW, kH, rowBytes, image, 0, &c.wordPos, &c.bitPos, coded,
                                  VOREL_DECODE_VECTOR_ALLOWED | VOREL_DECODE_SSE_AVAILABLE, rowBuffer);
        },
        [](const EntryRow& r, uint32_t flags, int32_t rowBytes, void* image, Cursor& c, const void* coded,
           void* rowBuffer) {
          return r.family->redecode(r.format, flags, kW, kH, rowBytes, image, 0, &c.wordPos, &c.bitPos, coded, 0,
                                    rowBuffer);
        },
        d.entryPoints});
  }
  // The universal ones, on an R'G'B' layout (the verify-decoder takes only
  // those) and on a Y'CbCr one.
  for (const PixelFormat format : {pf::kb64a, pf::k2vuy}) {
    rows.push_back(EntryRow{
        "VorelAny", format,
        [](const EntryRow& r, uint32_t flags, int32_t rowBytes, void* image, Cursor& c, const void* coded) {
          return VorelAnyEncode(r.format, flags, kW, kH, rowBytes, image, &c.wordPos, &c.bitPos,
                                const_cast<void*>(coded));
        },
        [](const EntryRow& r, int32_t rowBytes, void* image, Cursor& c, const void* coded, void* rowBuffer) {
          return VorelAnyDecode(r.format, kW, kH, rowBytes, image, 0, &c.wordPos, &c.bitPos, coded,
                                VOREL_DECODE_VECTOR_ALLOWED | VOREL_DECODE_SSE_AVAILABLE, rowBuffer);
        },
        [](const EntryRow& r, uint32_t flags, int32_t rowBytes, void* image, Cursor& c, const void* coded,
           void* rowBuffer) {
          return VorelAnyRedecode(r.format, flags, kW, kH, rowBytes, image, &c.wordPos, &c.bitPos, coded, 0,
                                  rowBuffer);
        },
        nullptr});
  }
  return rows;
}

// Every family's entry points and the universal ones, progressive and
// interlaced: from a start word whose frame a 32-bit int holds, a 16 x 2
// frame codes to the bytes it has from word 0 and decodes (and verify-
// decodes) back as that one does, its end cursor the one from word 0 plus
// twice the start word; from a start word it cannot hold, every call
// refuses with 10, the cursor as it was and nothing written (the encoders
// not even the header), the image untouched.
TEST(Cursor, StartWordsNearTheEndsOfTheRange) {
  const uint32_t kKeepAlpha = VOREL_CODING_KEEP_ALPHA;
  for (const EntryRow& row : EntryRows()) {
    for (const uint32_t flags : {kKeepAlpha, kKeepAlpha | VOREL_CODING_INTERLACED}) {
      SCOPED_TRACE(row.name + " " + test::FormatText(row.format) + " flags " + std::to_string(flags));
      const int32_t rowBytes = static_cast<int32_t>(test::RoundUp(size_t(StoredRowBytes(row.format, kW)), 16));
      std::vector<uint8_t> image = test::RandomBytes(size_t(rowBytes) * kH, 7);
      if (row.format == pf::kr4fl) {
        for (size_t i = 0; i < image.size(); i += 4) image[i + 3] = 0x3F;  // floats between 0.5 and 2
      }
      std::vector<uint8_t> rowBuffer(1 << 12);
      // The frame from word 0.
      BufferAtWord first;
      Cursor end0;
      ASSERT_EQ(row.encode(row, flags, rowBytes, image.data(), end0, first.At(0)), kVorelOk);
      const size_t frameBytes = size_t(end0.wordPos) * 4 + 4;
      ASSERT_LT(frameBytes, first.bytes.size());
      const std::vector<uint8_t> frame(first.bytes.data(), first.bytes.data() + frameBytes);
      std::vector<uint8_t> decoded0(image.size());
      Cursor at0;
      ASSERT_EQ(row.decode(row, rowBytes, decoded0.data(), at0, first.At(0), rowBuffer.data()), kVorelOk);
      ASSERT_EQ(at0, end0);

      for (const int32_t word : kTakenWords) {
        SCOPED_TRACE("start word " + std::to_string(word));
        BufferAtWord b;
        Cursor end{word, 0};
        EXPECT_EQ(row.encode(row, flags, rowBytes, image.data(), end, b.At(word)), kVorelOk);
        EXPECT_EQ(end, (Cursor{end0.wordPos + 2 * word, end0.bitPos}));
        EXPECT_EQ(std::vector<uint8_t>(b.bytes.data(), b.bytes.data() + frameBytes), frame);
        std::vector<uint8_t> decoded(image.size());
        Cursor at{word, 0};
        EXPECT_EQ(row.decode(row, rowBytes, decoded.data(), at, b.At(word), rowBuffer.data()), kVorelOk);
        EXPECT_EQ(at, end);
        EXPECT_EQ(decoded, decoded0);
        if (row.family != nullptr || FindPixelFormat(row.format)->model == ColourModel::kRGB) {
          at = Cursor{word, 0};
          EXPECT_EQ(row.redecode(row, flags, rowBytes, decoded.data(), at, b.At(word), rowBuffer.data()), kVorelOk);
          EXPECT_EQ(at, end);
        }
      }
      for (const int32_t word : kRefusedWords) {
        SCOPED_TRACE("start word " + std::to_string(word));
        BufferAtWord b;
        b.bytes.Mark(b.bytes.size(), 0xA5);
        Cursor c{word, 0};
        EXPECT_EQ(row.encode(row, flags, rowBytes, image.data(), c, b.At(word)), kVorelBadRowBytes);
        EXPECT_EQ(c, (Cursor{word, 0}));
        EXPECT_TRUE(b.bytes.UntouchedFrom(0));
        // The frame placed at that word, and an image of a pattern.
        std::memcpy(b.bytes.data(), frame.data(), frame.size());
        test::MappedBytes out(image.size());
        out.Mark(out.size(), 0x5A);
        c = Cursor{word, 0};
        EXPECT_EQ(row.decode(row, rowBytes, out.data(), c, b.At(word), rowBuffer.data()), kVorelBadRowBytes);
        EXPECT_EQ(c, (Cursor{word, 0}));
        if (row.family != nullptr || FindPixelFormat(row.format)->model == ColourModel::kRGB) {
          EXPECT_EQ(row.redecode(row, flags, rowBytes, out.data(), c, b.At(word), rowBuffer.data()),
                    kVorelBadRowBytes);
          EXPECT_EQ(c, (Cursor{word, 0}));
        }
        EXPECT_TRUE(out.UntouchedFrom(0));
        EXPECT_EQ(std::vector<uint8_t>(b.bytes.data(), b.bytes.data() + frameBytes), frame);
      }
    }
  }
}

// Every routine, encoders and decoders, scalar and vector, started at word
// 2^30 (after a header): refused with 10, the cursor as it was, neither the
// coded buffer nor the image nor the row buffer written; started at word
// 2^29, it runs (whatever its rows give) and ends on a cursor past twice
// its start, unwrapped.
TEST(Cursor, EveryRoutineRefusesAStartWordItsEndCursorCannotHold) {
  for (const test::Routine& r : test::AllRoutines()) {
    SCOPED_TRACE(r->name);
    const int32_t rowBytes = static_cast<int32_t>(test::RoundUp(size_t(StoredRowBytes(r->format, kW)), 16));
    for (const int32_t word : {1 << 30, 1 << 29}) {
      const bool refused = word == 1 << 30;
      BufferAtWord b;
      b.bytes.Mark(b.bytes.size(), 0xA5);
      test::MappedBytes image(size_t(rowBytes) * kH), rowBuffer(size_t{1} << 12);
      image.Mark(image.size(), 0x3C);
      rowBuffer.Mark(rowBuffer.size(), 0x77);
      Cursor c{word, 0};
      const RoutineCall call{kW, kH, rowBytes, image.data(), 0, &c.wordPos, &c.bitPos, b.At(word), rowBuffer.data(), 1};
      const CodecStatus s = r->call(call);
      if (refused) {
        EXPECT_EQ(s, kVorelBadRowBytes);
        EXPECT_EQ(c, (Cursor{word, 0}));
        EXPECT_TRUE(b.bytes.UntouchedFrom(0));
        EXPECT_TRUE(image.UntouchedFrom(0));
        EXPECT_TRUE(rowBuffer.UntouchedFrom(0));
      } else {
        EXPECT_NE(s, kVorelBadRowBytes);
        EXPECT_GE(c.wordPos, 2 * word);
      }
    }
  }
}

}  // namespace
