// Coding formats, codec types and the frame header.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"

namespace vorel {

enum class Family : uint8_t {
  kRGBA8bf,
  kRGBA10bf,
  kYCbCrA8bv4444,
  kYCbCrA10bv4444,
  kYCbCrA8bv4224,
  kYCbCrA10bv4224,
  kYCbCr8bw422,
};

// The thirty canonical coding formats.
namespace cf {
inline constexpr CodingFormat kRGB8bfp = Coding(" RGB");
inline constexpr CodingFormat kRGB8bfi = Coding(" rGB");
inline constexpr CodingFormat kRGBA8bfp = Coding("ARGB");
inline constexpr CodingFormat kRGBA8bfi = Coding("ArGB");
inline constexpr CodingFormat kYCbCr8bv444p = Coding(" YBR");
inline constexpr CodingFormat kYCbCr8bv444i = Coding(" yBR");
inline constexpr CodingFormat kYCbCrA8bv4444p = Coding("AYBR");
inline constexpr CodingFormat kYCbCrA8bv4444i = Coding("AyBR");
inline constexpr CodingFormat kYCbCr8bu444p = Coding(" YbR");
inline constexpr CodingFormat kYCbCr8bu444i = Coding(" ybR");
inline constexpr CodingFormat kYCbCrA8bu4444p = Coding("AYbR");
inline constexpr CodingFormat kYCbCrA8bu4444i = Coding("AybR");
inline constexpr CodingFormat kYCbCr8bv422p = Coding("BYRY");
inline constexpr CodingFormat kYCbCr8bv422i = Coding("BYRy");
inline constexpr CodingFormat kYCbCrA8bv4224p = Coding("C82p");
inline constexpr CodingFormat kYCbCrA8bv4224i = Coding("C82i");
inline constexpr CodingFormat kYCbCr8bw422p = Coding("YbYr");
inline constexpr CodingFormat kYCbCr8bw422i = Coding("Ybyr");
inline constexpr CodingFormat kYCbCr10bv444p = CodingBytes(0x59, 0x42, 0x52, 0x0A);
inline constexpr CodingFormat kYCbCr10bv444i = CodingBytes(0x79, 0x42, 0x52, 0x0A);
inline constexpr CodingFormat kYCbCrA10bv4444p = Coding("CA4p");
inline constexpr CodingFormat kYCbCrA10bv4444i = Coding("CA4i");
inline constexpr CodingFormat kYCbCr10bv422p = CodingBytes(0xA2, 0x59, 0x52, 0x59);
inline constexpr CodingFormat kYCbCr10bv422i = CodingBytes(0xA2, 0x59, 0x52, 0x79);
inline constexpr CodingFormat kYCbCrA10bv4224p = Coding("CA2p");
inline constexpr CodingFormat kYCbCrA10bv4224i = Coding("CA2i");
inline constexpr CodingFormat kRGB10bfp = Coding("RGBX");
inline constexpr CodingFormat kRGB10bfi = Coding("rGBX");
inline constexpr CodingFormat kRGBA10bfp = Coding("ARGX");
inline constexpr CodingFormat kRGBA10bfi = Coding("ArGX");
}  // namespace cf

struct CodingInfo {
  CodingFormat code;
  Family family;
  uint32_t codecType;  // its family's, big-endian
  bool interlaced;
  bool alpha;  // the coding carries alpha
  const char* name;  // coding name, e.g. "YCbCr8bv422i"
  // The samples it codes: their bits, colour model, chroma sampling and
  // convention (a layout with the same four holds them as they are).
  int bits;
  ColourModel model;
  ChromaSampling chroma;
  SampleRange range;
};

// The codec types: kTul0 the generic components', which names no family;
// the others the families'.
namespace codec_type {
inline constexpr uint32_t kTul0 = Fcc("Tul0");
inline constexpr uint32_t kTul1 = Fcc("Tul1"), kTul2 = Fcc("Tul2"), kTul3 = Fcc("Tul3"), kTul4 = Fcc("Tul4"),
                          kTul5 = Fcc("Tul5"), kTul6 = Fcc("Tul6"), kTul7 = Fcc("Tul7");
}  // namespace codec_type

namespace coding_detail {
using namespace codec_type;

inline constexpr CodingInfo kCodings[] = {
    {cf::kRGB8bfp, Family::kRGBA8bf, kTul1, false, false, "RGB8bfp", 8, ColourModel::kRGB, ChromaSampling::kNone, SampleRange::kFull},
    {cf::kRGB8bfi, Family::kRGBA8bf, kTul1, true, false, "RGB8bfi", 8, ColourModel::kRGB, ChromaSampling::kNone, SampleRange::kFull},
    {cf::kRGBA8bfp, Family::kRGBA8bf, kTul1, false, true, "RGBA8bfp", 8, ColourModel::kRGB, ChromaSampling::kNone, SampleRange::kFull},
    {cf::kRGBA8bfi, Family::kRGBA8bf, kTul1, true, true, "RGBA8bfi", 8, ColourModel::kRGB, ChromaSampling::kNone, SampleRange::kFull},
    {cf::kYCbCr8bv444p, Family::kYCbCrA8bv4444, kTul2, false, false, "YCbCr8bv444p", 8, ColourModel::kYCbCr, ChromaSampling::k444, SampleRange::kVideo},
    {cf::kYCbCr8bv444i, Family::kYCbCrA8bv4444, kTul2, true, false, "YCbCr8bv444i", 8, ColourModel::kYCbCr, ChromaSampling::k444, SampleRange::kVideo},
    {cf::kYCbCrA8bv4444p, Family::kYCbCrA8bv4444, kTul2, false, true, "YCbCrA8bv4444p", 8, ColourModel::kYCbCr, ChromaSampling::k444, SampleRange::kVideo},
    {cf::kYCbCrA8bv4444i, Family::kYCbCrA8bv4444, kTul2, true, true, "YCbCrA8bv4444i", 8, ColourModel::kYCbCr, ChromaSampling::k444, SampleRange::kVideo},
    {cf::kYCbCr8bu444p, Family::kYCbCrA8bv4444, kTul2, false, false, "YCbCr8bu444p", 8, ColourModel::kYCbCr, ChromaSampling::k444, SampleRange::kZeroBasedLuma},
    {cf::kYCbCr8bu444i, Family::kYCbCrA8bv4444, kTul2, true, false, "YCbCr8bu444i", 8, ColourModel::kYCbCr, ChromaSampling::k444, SampleRange::kZeroBasedLuma},
    {cf::kYCbCrA8bu4444p, Family::kYCbCrA8bv4444, kTul2, false, true, "YCbCrA8bu4444p", 8, ColourModel::kYCbCr, ChromaSampling::k444, SampleRange::kZeroBasedLuma},
    {cf::kYCbCrA8bu4444i, Family::kYCbCrA8bv4444, kTul2, true, true, "YCbCrA8bu4444i", 8, ColourModel::kYCbCr, ChromaSampling::k444, SampleRange::kZeroBasedLuma},
    {cf::kYCbCr8bv422p, Family::kYCbCrA8bv4224, kTul3, false, false, "YCbCr8bv422p", 8, ColourModel::kYCbCr, ChromaSampling::k422, SampleRange::kVideo},
    {cf::kYCbCr8bv422i, Family::kYCbCrA8bv4224, kTul3, true, false, "YCbCr8bv422i", 8, ColourModel::kYCbCr, ChromaSampling::k422, SampleRange::kVideo},
    {cf::kYCbCrA8bv4224p, Family::kYCbCrA8bv4224, kTul3, false, true, "YCbCrA8bv4224p", 8, ColourModel::kYCbCr, ChromaSampling::k422, SampleRange::kVideo},
    {cf::kYCbCrA8bv4224i, Family::kYCbCrA8bv4224, kTul3, true, true, "YCbCrA8bv4224i", 8, ColourModel::kYCbCr, ChromaSampling::k422, SampleRange::kVideo},
    {cf::kYCbCr8bw422p, Family::kYCbCr8bw422, kTul4, false, false, "YCbCr8bw422p", 8, ColourModel::kYCbCr, ChromaSampling::k422, SampleRange::kSignedChroma},
    {cf::kYCbCr8bw422i, Family::kYCbCr8bw422, kTul4, true, false, "YCbCr8bw422i", 8, ColourModel::kYCbCr, ChromaSampling::k422, SampleRange::kSignedChroma},
    {cf::kYCbCr10bv444p, Family::kYCbCrA10bv4444, kTul5, false, false, "YCbCr10bv444p", 10, ColourModel::kYCbCr, ChromaSampling::k444, SampleRange::kVideo},
    {cf::kYCbCr10bv444i, Family::kYCbCrA10bv4444, kTul5, true, false, "YCbCr10bv444i", 10, ColourModel::kYCbCr, ChromaSampling::k444, SampleRange::kVideo},
    {cf::kYCbCrA10bv4444p, Family::kYCbCrA10bv4444, kTul5, false, true, "YCbCrA10bv4444p", 10, ColourModel::kYCbCr, ChromaSampling::k444, SampleRange::kVideo},
    {cf::kYCbCrA10bv4444i, Family::kYCbCrA10bv4444, kTul5, true, true, "YCbCrA10bv4444i", 10, ColourModel::kYCbCr, ChromaSampling::k444, SampleRange::kVideo},
    {cf::kYCbCr10bv422p, Family::kYCbCrA10bv4224, kTul6, false, false, "YCbCr10bv422p", 10, ColourModel::kYCbCr, ChromaSampling::k422, SampleRange::kVideo},
    {cf::kYCbCr10bv422i, Family::kYCbCrA10bv4224, kTul6, true, false, "YCbCr10bv422i", 10, ColourModel::kYCbCr, ChromaSampling::k422, SampleRange::kVideo},
    {cf::kYCbCrA10bv4224p, Family::kYCbCrA10bv4224, kTul6, false, true, "YCbCrA10bv4224p", 10, ColourModel::kYCbCr, ChromaSampling::k422, SampleRange::kVideo},
    {cf::kYCbCrA10bv4224i, Family::kYCbCrA10bv4224, kTul6, true, true, "YCbCrA10bv4224i", 10, ColourModel::kYCbCr, ChromaSampling::k422, SampleRange::kVideo},
    {cf::kRGB10bfp, Family::kRGBA10bf, kTul7, false, false, "RGB10bfp", 10, ColourModel::kRGB, ChromaSampling::kNone, SampleRange::kFull},
    {cf::kRGB10bfi, Family::kRGBA10bf, kTul7, true, false, "RGB10bfi", 10, ColourModel::kRGB, ChromaSampling::kNone, SampleRange::kFull},
    {cf::kRGBA10bfp, Family::kRGBA10bf, kTul7, false, true, "RGBA10bfp", 10, ColourModel::kRGB, ChromaSampling::kNone, SampleRange::kFull},
    {cf::kRGBA10bfi, Family::kRGBA10bf, kTul7, true, true, "RGBA10bfi", 10, ColourModel::kRGB, ChromaSampling::kNone, SampleRange::kFull},
};

}  // namespace coding_detail

inline constexpr const auto& kCodings = coding_detail::kCodings;

// The canonical coding's facts, or nullptr for any other value.
constexpr const CodingInfo* FindCoding(CodingFormat code) {
  for (const CodingInfo& c : kCodings) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

// A chooser row's coding (Lf's, a family's) for coding flags: its codes are
// indexed by `interlaced` (bit 1) for a format without alpha, by keepAlpha
// (bit 0) * 2 + interlaced for one with alpha.
template <class Row>
constexpr CodingFormat ChosenCoding(const Row& row, uint32_t codingFlags) {
  const uint32_t interlaced = (codingFlags >> 1) & 1u;
  const uint32_t keepAlpha = codingFlags & 1u;
  return row.codes[row.hasAlpha ? keepAlpha * 2 + interlaced : interlaced];
}

// Whether Lf gives `code` for some layout and flags: the codings the
// universal encoder writes (every one but the 4:2:2 codings with alpha).
bool ChosenByLf(CodingFormat code);

// Frame header: 20 bytes at codedBuffer + 4 * wordPos.
inline constexpr int kFrameHeaderWords = 5;
inline constexpr int kFrameHeaderBytes = 20;

// Writes the header for `code` at word wordPos.
void WriteFrameHeader(void* codedBuffer, int32_t wordPos, CodingFormat code);
// Whether a header at word wordPos has its words, and the word after it,
// within the 32-bit range of the cursor; the entry points refuse (10) one
// that has not, before reading or writing it.
bool FrameHeaderHolds(int32_t wordPos);
// The word after a header at wordPos, for a wordPos FrameHeaderHolds takes.
int32_t PastFrameHeader(int32_t wordPos);

// Tests bytes 0-15 at word wordPos: strict takes only the written form,
// lenient also "Drov" for "Tuli" and 0xAD for 0xFF.
bool FrameHeaderMagicOk(const void* codedBuffer, int32_t wordPos, bool lenient);

// Bytes 16-19 of the header at word wordPos, as a coding-format value.
CodingFormat FrameHeaderCoding(const void* codedBuffer, int32_t wordPos);

// Decode entry points read an unaligned coded buffer from the boundary
// below it, moving bitPos so that the read position is unchanged: m bytes
// back and 8 x m bits on, and a word forward again when that passes 32
// bits. The sum is formed in 64 bits, so a bitPos near 2^32 cannot wrap.
struct Realigned {
  const void* buffer;  // what the coding routine is handed
  uint32_t bitPos;
  int32_t skewBits;  // bitPos less the caller's
};
Realigned RealignCodedBuffer(const void* codedBuffer, uint32_t bitPos);

}  // namespace vorel
