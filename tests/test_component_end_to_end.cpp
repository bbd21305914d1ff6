// Compress and decompress end to end through the components, as a host
// does (support/compress_host.h, support/decode_host.h): the frames each
// compressor stores are its family's own encode of the image, zero after
// the coded words, the same on every run, and decode through every
// decompressor that serves them into every destination offered as the
// library decodes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// GCC (at -O3) inlines the library decode's copy of a frame's bytes into
// the table's loops and then reports a fill of 2^64 - 143 bytes on a path
// no frame takes (a copy's size plus the guards wrapping past zero).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
#include "components/family_binding.h"
#include "core/codec_api.h"
#include "core/byte_order.h"
#include "core/coding_format.h"
#include "support/compress_host.h"
#include "support/decode_host.h"
#include "support/host.h"
#include "support/reduced.h"

namespace vorel::test {
namespace {

using components::BindingOf;

constexpr size_t kGeneric = 0, kTul4 = 7;
std::string NameOf(uint32_t code) {
  if (code < 0x20202020) return std::to_string(code);
  return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

class EndToEndTest : public HostTest {
 protected:
  void TearDown() override {
    EXPECT_TRUE(NothingAlive());
    HostTest::TearDown();
  }
};

// The coding group whose samples a source holds as they are (the path
// back to it is exact when the compressor chooses that group): the 8-bit
// R'G'B', 8-bit 4:2:2, signed-chroma 4:2:2, 10-bit 4:2:2, 10-bit 4:4:4 and
// the two 8-bit 4:4:4 ("v408" and "r408" samples) groups, by a member.
CodingFormat NativeCodingOf(uint32_t format) {
  switch (format) {
    case 32:
      return cf::kRGB8bfp;
    case Fcc("2vuy"):
    case Fcc("yuvs"):
    case Fcc("UYVY"):
      return cf::kYCbCr8bv422p;
    case Fcc("yuvu"):
      return cf::kYCbCr8bw422p;
    case Fcc("v210"):
      return cf::kYCbCr10bv422p;
    case Fcc("v410"):
      return cf::kYCbCr10bv444p;
    case Fcc("v408"):
    case Fcc("VUYA"):
      return cf::kYCbCr8bv444p;
    case Fcc("r408"):
      return cf::kYCbCr8bu444p;
    default:
      return 0;
  }
}
// Whether two codings are of one group (alpha and scan aside).
bool SameGroup(CodingFormat a, CodingFormat b) {
  const CodingInfo* x = FindCoding(a);
  const CodingInfo* y = FindCoding(b);
  return x != nullptr && y != nullptr && x->family == y->family && x->bits == y->bits && x->model == y->model &&
         x->chroma == y->chroma && x->range == y->range;
}

// The frame the compressor's family encode entry point (the universal one
// for the generic compressor) writes for the image with the sequence's
// flags and matrix: up to the end of its last coded word, and the size its
// cursor gives.
struct Reference {
  CodecStatus status = 0;
  std::vector<uint8_t> words;
  size_t size = 0;
};
Reference FamilyEncode(size_t compressor, const SourceImage& image, const VorelCompressorGlobals& record) {
  const bool signedChroma = compressor == kTul4;
  const PixelFormat format = sf0(0, image.format, nullptr, signedChroma ? 0 : record.rangeSetting);
  const uint32_t flags = (!signedChroma && KeepsAlpha(image.format, image.depth) ? VOREL_CODING_KEEP_ALPHA : 0u) |
                         (record.scanSetting == 2 ? VOREL_CODING_INTERLACED : 0u);
  const int32_t matrix = compressor == kGeneric || signedChroma ? 0 : record.videoSetting;
  Reference r;
  std::vector<uint8_t> coded(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 64 + 4096, 0);
  int32_t wordPos = 0;
  uint32_t bitPos = 0;
  r.status = BindingOf(compressor == kGeneric ? 0 : CompressorAt(compressor)->subtype)
                 .Encode(format, flags, image.width, image.height, image.rowBytes, image.pixels.data(), matrix,
                         &wordPos, &bitPos, coded.data());
  if (r.status != 0) return r;
  r.size = (static_cast<size_t>(wordPos) * 32 + bitPos + 7) / 8;
  coded.resize((static_cast<size_t>(wordPos) - 5 + (bitPos > 0 ? 1 : 0)) * 4);
  r.words = std::move(coded);
  return r;
}

// One cell of the table: a compressor, a source, its depth and the scan.
struct Cell {
  size_t compressor;
  uint32_t format;
  int16_t width, depth;
  int32_t scan;
  std::string Name() const {
    return std::string(CompressorAt(compressor)->name) + " " + NameOf(format) + " width " + std::to_string(width) +
           " depth " + std::to_string(depth) + " scan " + std::to_string(scan);
  }
};

constexpr int16_t kHeight = 4;
constexpr size_t kFrames = 2;

std::vector<SourceImage> SourcesOf(const Cell& c) {
  std::vector<SourceImage> frames;
  for (size_t n = 0; n < kFrames; ++n)
    frames.push_back(NoiseSource(c.format, c.width, kHeight, c.depth, static_cast<uint32_t>(n + 1)));
  return frames;
}

// The sequence's frames against the family's encode: the same bytes up to
// the end of the last coded word, zeros after them up to dataSize.
void ExpectFamilysFrames(const Cell& c, const CompressedSequence& s, const std::vector<SourceImage>& frames) {
  ASSERT_EQ(s.frames.size(), frames.size());
  for (size_t n = 0; n < frames.size(); ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    const CompressedFrame& f = s.frames[n];
    EXPECT_EQ(f.result, 0);
    EXPECT_TRUE(f.guardsIntact);
    const Reference r = FamilyEncode(c.compressor, frames[n], s.record);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(static_cast<size_t>(f.dataSize), r.size);
    ASSERT_EQ(f.frame.bytes.size(), r.size);
    EXPECT_TRUE(std::equal(r.words.begin(), r.words.end(), f.frame.bytes.begin()));
    EXPECT_TRUE(std::all_of(f.frame.bytes.begin() + static_cast<ptrdiff_t>(r.words.size()), f.frame.bytes.end(),
                            [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(f.frame.coding, JU(LoadEndian<uint32_t, false>(f.frame.bytes.data() + 16)));
  }
}

// The first frame through every decompressor that serves it, into every
// destination offered: the library's decode of it; into the source's own
// format on an exact path, the source itself.
void ExpectDecodes(const Cell& c, const CompressedSequence& s, const SourceImage& source) {
  const CodedFrame& frame = s.frames.front().frame;
  const bool exact = SameGroup(frame.coding, NativeCodingOf(c.format));
  bool sourceSeen = false;
  const int failed = DecodeEverywhere(frame, s.description.get(), [&](const DecodedDestination& d) {
    SCOPED_TRACE(std::string(d.decompressor->name) + " into " + NameOf(d.format));
    EXPECT_EQ(d.begin, 0);
    if (d.entryStatus != 0) return;
    EXPECT_EQ(d.draw, 0);
    EXPECT_EQ(d.got.pixels.bytes(), d.expected.pixels.bytes());
    if (exact && d.format == c.format) {
      sourceSeen = true;
      const void* image = d.got.pixels.data();
      EXPECT_EQ(c.compressor == kTul4 ? i0v(c.width, kHeight, source.rowBytes, source.pixels.data(), d.got.rowBytes,
                                            image)
                                      : i0F(c.format, KeepsAlpha(source.format, source.depth) ? 2 : 0, c.width, kHeight, source.rowBytes,
                                            source.pixels.data(), d.got.rowBytes, image),
                0);
    }
  });
  EXPECT_EQ(failed, 0);
  if (exact) {
    EXPECT_TRUE(sourceSeen);
  }
}

// Every compressor, every source its column takes, both depths and scans
// (with the three colour matrices among them), at four widths (those of one and two pixels code noise
// near the coded-size bound): the frames are the family's, fit the host's
// buffer of GetMaxCompressionSize bytes, are accepted by verification and
// stored the same with it on (a second run), and decode as the library
// decodes them.
// Reduced (support/reduced.h: the sanitizer build's CTest) only the widths
// 7 and 1 run.
TEST_F(EndToEndTest, EveryCompressorSourceDepthAndScan) {
  std::vector<int16_t> widths = {18, 7, 2, 1};
  if (Reduced()) widths = {7, 1};
  ForEachChoiceCell([&](size_t i, uint32_t format, int16_t depth, int32_t scan) {
    for (const int16_t width : widths) {
      const Cell c{i, format, width, depth, scan};
      SCOPED_TRACE(c.Name());
      CompressSettings settings;
      settings.scan = scan;
      // The colour matrix: BT.601, BT.709 or SMPTE 240M by depth and scan.
      settings.video = (depth == 32 ? 1 : 0) + (scan == 2 ? 1 : 0);
      const std::vector<SourceImage> frames = SourcesOf(c);
      const CompressedSequence s = CompressSequence(CompressorAt(i), frames, settings);
      const uint32_t family = i == kGeneric ? sf4(s.record.codingFormat) : CompressorAt(i)->subtype;
      if (!BindingOf(family).Built()) {
        // Not run: the family is not built.
        ASSERT_FALSE(s.frames.empty());
        EXPECT_EQ(s.frames[0].result, VOREL_COMPONENT_CODEC_ERROR);
        std::printf("not run (family not built): %s\n", c.Name().c_str());
        continue;
      }
      ASSERT_TRUE(s.Succeeded()) << s.preCompress << " " << (s.frames.empty() ? 0 : s.frames[0].result);
      ExpectFamilysFrames(c, s, frames);
      // The description names the coding the frames hold.
      const VorelImageDescription d = s.Fixed();
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.name + 1), d.name[0]),
                std::string("Vorel ") + FindCoding(s.frames[0].frame.coding)->name);
      // Verification on accepts the same frames; a second run stores
      // the same bytes.
      settings.verify = 1;
      const CompressedSequence verified = CompressSequence(CompressorAt(i), frames, settings);
      ASSERT_EQ(verified.frames.size(), s.frames.size());
      for (size_t n = 0; n < s.frames.size(); ++n) {
        EXPECT_EQ(verified.frames[n].result, 0) << n;
        EXPECT_EQ(verified.frames[n].frame.bytes, s.frames[n].frame.bytes) << n;
      }
      ExpectDecodes(c, s, frames.front());
    }
  });
}

}  // namespace
}  // namespace vorel::test
