// Coding formats, codec types and the frame header.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/fourcc.h"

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
  uint32_t codecType;  // "Tul1".."Tul7", big-endian
  bool interlaced;
  bool alpha;  // the coding carries alpha
  const char* name;  // coding name, e.g. "YCbCr8bv422i"
};

// The canonical coding's facts, or nullptr for any other value.
const CodingInfo* FindCoding(CodingFormat code);

// Frame header: 20 bytes at codedBuffer + 4 * wordPos.
inline constexpr int kFrameHeaderWords = 5;
inline constexpr int kFrameHeaderBytes = 20;

// Writes the header for `code` at word *wordPos and advances *wordPos by 5.
void WriteFrameHeader(void* codedBuffer, int32_t* wordPos, CodingFormat code);

// Tests bytes 0-15 at word wordPos: strict takes only the written form,
// lenient also "Drov" for "Tuli" and 0xAD for 0xFF.
bool FrameHeaderMagicOk(const void* codedBuffer, int32_t wordPos, bool lenient);

// Bytes 16-19 of the header at word wordPos, as a coding-format value.
CodingFormat FrameHeaderCoding(const void* codedBuffer, int32_t wordPos);

// Decode entry points read an unaligned coded buffer from the boundary
// below it, moving bitPos so that the read position is unchanged.
// Returns the pointer to hand to the coding routine; writes *bitPos back.
const void* RealignCodedBuffer(const void* codedBuffer, uint32_t* bitPos);

}  // namespace vorel
