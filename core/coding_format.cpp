// Coding-format table, the chooser Lf, the normaliser JU, sf4 and the frame header.
#include "core/coding_format.h"

#include <cstring>

namespace vorel {
namespace {

// One line of JU's lookup: a spelling it accepts and the coding format it stands for.
struct Alias {
  CodingFormat alias;
  CodingFormat canonical;
};

// No canonical code appears in the alias column, so one lookup is enough and a second JU changes
// nothing. Many aliases are the canonical bytes in reverse, such as "RBY " for " YBR". Keep
// progressive and interlaced spellings apart, since they often differ only in the case of one
// letter.
constexpr Alias kAliases[] = {
    {Coding("RGB "), cf::kRGB8bfp},   {Coding("BGR "), cf::kRGB8bfp},   {Coding(" BGR"), cf::kRGB8bfp},
    {Coding("RGB3"), cf::kRGB8bfp},   {Coding("BGR3"), cf::kRGB8bfp},   {Coding("rGB "), cf::kRGB8bfi},
    {Coding("BGr "), cf::kRGB8bfi},   {Coding(" BGr"), cf::kRGB8bfi},   {Coding("rGB3"), cf::kRGB8bfi},
    {Coding("BGr3"), cf::kRGB8bfi},   {Coding("RGBA"), cf::kRGBA8bfp},  {Coding("BGRA"), cf::kRGBA8bfp},
    {Coding("ABGR"), cf::kRGBA8bfp},  {Coding("rGBA"), cf::kRGBA8bfi},  {Coding("BGrA"), cf::kRGBA8bfi},
    {Coding("ABGr"), cf::kRGBA8bfi},  {Coding("XBGR"), cf::kRGB10bfp},  {Coding(" RGX"), cf::kRGB10bfp},
    {Coding("XBGr"), cf::kRGB10bfi},  {Coding(" rGX"), cf::kRGB10bfi},  {Coding("XGRA"), cf::kRGBA10bfp},
    {Coding("XGrA"), cf::kRGBA10bfi}, {Coding("RBY "), cf::kYCbCr8bv444p}, {Coding("RBy "), cf::kYCbCr8bv444i},
    {Coding("RBYA"), cf::kYCbCrA8bv4444p}, {Coding("RByA"), cf::kYCbCrA8bv4444i},
    {Coding("RbY "), cf::kYCbCr8bu444p},   {Coding("Rby "), cf::kYCbCr8bu444i},
    {Coding("RbYA"), cf::kYCbCrA8bu4444p}, {Coding("RbyA"), cf::kYCbCrA8bu4444i},
    {CodingBytes(0x0A, 0x52, 0x42, 0x59), cf::kYCbCr10bv444p},
    {CodingBytes(0x0A, 0x52, 0x42, 0x79), cf::kYCbCr10bv444i},
    {Coding("YRYB"), cf::kYCbCr8bv422p},   {Coding("YBYR"), cf::kYCbCr8bv422p},
    {Coding("yRYB"), cf::kYCbCr8bv422i},   {Coding("YByR"), cf::kYCbCr8bv422i},
    {CodingBytes(0x82, 0x59, 0x52, 0x59), cf::kYCbCr10bv422p},
    {CodingBytes(0x82, 0x59, 0x72, 0x59), cf::kYCbCr10bv422p},
    {CodingBytes(0x59, 0x52, 0x59, 0xA2), cf::kYCbCr10bv422p},
    {CodingBytes(0x82, 0x59, 0x52, 0x79), cf::kYCbCr10bv422i},
    {CodingBytes(0x82, 0x59, 0x72, 0x79), cf::kYCbCr10bv422i},
    {CodingBytes(0x79, 0x52, 0x59, 0xA2), cf::kYCbCr10bv422i},
    {Coding("rYbY"), cf::kYCbCr8bw422p},   {Coding("rybY"), cf::kYCbCr8bw422i},
};
// Adding or removing an alias stops the build until this count is changed too.
static_assert(sizeof(kAliases) / sizeof(kAliases[0]) == 44, "JU knows forty-four aliases");

// Lf rows, their codes indexed as ChosenCoding says.
struct ChooserRow {
  PixelFormat format;
  bool hasAlpha;
  // Rows without alpha list two codes and leave the last two zero; ChosenCoding never indexes
  // those when hasAlpha is false.
  CodingFormat codes[4];
};

// For format 32, flags 3 give index 1 * 2 + 1 = 3, kRGBA8bfi. For format 24 the same flags give
// index 1, kRGB8bfi, because the alpha bit is ignored there. A wrong hasAlpha would therefore pick
// a wrong or zero code.
constexpr ChooserRow kChooser[] = {
    {24, false, {cf::kRGB8bfp, cf::kRGB8bfi}},
    {Fcc("24BG"), false, {cf::kRGB8bfp, cf::kRGB8bfi}},
    {32, true, {cf::kRGB8bfp, cf::kRGB8bfi, cf::kRGBA8bfp, cf::kRGBA8bfi}},
    {Fcc("ABGR"), true, {cf::kRGB8bfp, cf::kRGB8bfi, cf::kRGBA8bfp, cf::kRGBA8bfi}},
    {Fcc("BGRA"), true, {cf::kRGB8bfp, cf::kRGB8bfi, cf::kRGBA8bfp, cf::kRGBA8bfi}},
    {Fcc("RGBA"), true, {cf::kRGB8bfp, cf::kRGB8bfi, cf::kRGBA8bfp, cf::kRGBA8bfi}},
    {Fcc("VRGB"), true, {cf::kRGB8bfp, cf::kRGB8bfi, cf::kRGBA8bfp, cf::kRGBA8bfi}},
    {Fcc("R10k"), false, {cf::kRGB10bfp, cf::kRGB10bfi}},
    {Fcc("F10k"), false, {cf::kRGB10bfp, cf::kRGB10bfi}},
    {Fcc("F210"), false, {cf::kRGB10bfp, cf::kRGB10bfi}},
    {Fcc("S10k"), false, {cf::kRGB10bfp, cf::kRGB10bfi}},
    {Fcc("S210"), false, {cf::kRGB10bfp, cf::kRGB10bfi}},
    {Fcc("r210"), false, {cf::kRGB10bfp, cf::kRGB10bfi}},
    {Fcc("b48r"), false, {cf::kRGB10bfp, cf::kRGB10bfi}},
    {Fcc("L64A"), true, {cf::kRGB10bfp, cf::kRGB10bfi, cf::kRGBA10bfp, cf::kRGBA10bfi}},
    {Fcc("A46L"), true, {cf::kRGB10bfp, cf::kRGB10bfi, cf::kRGBA10bfp, cf::kRGBA10bfi}},
    {Fcc("b64a"), true, {cf::kRGB10bfp, cf::kRGB10bfi, cf::kRGBA10bfp, cf::kRGBA10bfi}},
    {Fcc("v408"), true, {cf::kYCbCr8bv444p, cf::kYCbCr8bv444i, cf::kYCbCrA8bv4444p, cf::kYCbCrA8bv4444i}},
    {Fcc("VUYA"), true, {cf::kYCbCr8bv444p, cf::kYCbCr8bv444i, cf::kYCbCrA8bv4444p, cf::kYCbCrA8bv4444i}},
    {Fcc("r408"), true, {cf::kYCbCr8bu444p, cf::kYCbCr8bu444i, cf::kYCbCrA8bu4444p, cf::kYCbCrA8bu4444i}},
    {Fcc("v410"), false, {cf::kYCbCr10bv444p, cf::kYCbCr10bv444i}},
    {Fcc("V416"), true, {cf::kYCbCr10bv444p, cf::kYCbCr10bv444i, cf::kYCbCrA10bv4444p, cf::kYCbCrA10bv4444i}},
    {Fcc("r4fl"), true, {cf::kYCbCr10bv444p, cf::kYCbCr10bv444i, cf::kYCbCrA10bv4444p, cf::kYCbCrA10bv4444i}},
    {Fcc("2vuy"), false, {cf::kYCbCr8bv422p, cf::kYCbCr8bv422i}},
    {Fcc("yuvs"), false, {cf::kYCbCr8bv422p, cf::kYCbCr8bv422i}},
    {Fcc("UYVY"), false, {cf::kYCbCr8bv422p, cf::kYCbCr8bv422i}},
    {Fcc("v210"), false, {cf::kYCbCr10bv422p, cf::kYCbCr10bv422i}},
    {Fcc("v216"), false, {cf::kYCbCr10bv422p, cf::kYCbCr10bv422i}},
    {Fcc("Y216"), false, {cf::kYCbCr10bv422p, cf::kYCbCr10bv422i}},
    {Fcc("yuvu"), false, {cf::kYCbCr8bw422p, cf::kYCbCr8bw422i}},
};

constexpr uint8_t kMagic[16] = {'T', 'u', 'l', 'i', 0x0D, 0x0A, 0x00, 0x0A,
                                0xFF, 'K', 'e', 'l', 'v', 'a', 'n', 'e'};

const unsigned char* HeaderBytes(const void* codedBuffer, int32_t wordPos) {
  // The word position is widened before the multiplication: word 536870912 lies at byte
  // 2147483648, one more than 32 signed bits hold.
  return static_cast<const unsigned char*>(codedBuffer) + static_cast<int64_t>(wordPos) * 4;
}

}  // namespace

void WriteFrameHeader(void* codedBuffer, int32_t wordPos, CodingFormat code) {
  unsigned char* p = static_cast<unsigned char*>(codedBuffer) + static_cast<int64_t>(wordPos) * 4;
  std::memcpy(p, kMagic, sizeof kMagic);
  // Shifts store the code low byte first whatever the host's byte order, and need no alignment of
  // p. FrameHeaderCoding takes the bytes in this same order, so the two must change together.
  p[16] = static_cast<unsigned char>(code);
  p[17] = static_cast<unsigned char>(code >> 8);
  p[18] = static_cast<unsigned char>(code >> 16);
  p[19] = static_cast<unsigned char>(code >> 24);
}

bool ChosenByLf(CodingFormat code) {
  // Going through ChosenCoding keeps the zero filler of rows without alpha out of the search, so
  // code 0 is not reported as chosen.
  for (const ChooserRow& row : kChooser)
    for (uint32_t flags = 0; flags < 4; ++flags)
      if (ChosenCoding(row, flags) == code) return true;
  return false;
}

int32_t PastFrameHeader(int32_t wordPos) { return static_cast<int32_t>(int64_t{wordPos} + kFrameHeaderWords); }

// The last position accepted is INT32_MAX - 5 = 2147483642, whose following word is exactly
// INT32_MAX. Adding in 64 bits keeps the test itself from overflowing. The buffer's length is not
// considered.
bool FrameHeaderHolds(int32_t wordPos) { return int64_t{wordPos} + kFrameHeaderWords <= INT32_MAX; }

bool FrameHeaderMagicOk(const void* codedBuffer, int32_t wordPos, bool lenient) {
  const unsigned char* p = HeaderBytes(codedBuffer, wordPos);
  // The two lenient substitutions are independent, so "Drov" may come with 0xFF and "Tuli" with
  // 0xAD.
  const bool tuli = std::memcmp(p, "Tuli", 4) == 0 || (lenient && std::memcmp(p, "Drov", 4) == 0);
  const bool ff = p[8] == 0xFF || (lenient && p[8] == 0xAD);
  // Bytes 4-7 and 9-15 must match exactly in either mode.
  return tuli && ff && std::memcmp(p + 4, kMagic + 4, 4) == 0 && std::memcmp(p + 9, kMagic + 9, 7) == 0;
}

// The value is returned as stored, with neither the magic tested nor an alias normalised.
CodingFormat FrameHeaderCoding(const void* codedBuffer, int32_t wordPos) {
  const unsigned char* p = HeaderBytes(codedBuffer, wordPos) + 16;
  return CodingBytes(p[0], p[1], p[2], p[3]);
}

// With m = 3 and bitPos 10, the sum is 34, so the buffer ends up one byte above the caller's,
// bitPos is 2 and skewBits is 24 - 32 = -8. Both describe the same bit, as 8 + 2 = 10.
Realigned RealignCodedBuffer(const void* codedBuffer, uint32_t bitPos) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(codedBuffer);
  const uint32_t m = static_cast<uint32_t>(at & 3u);
  if (m == 0) return Realigned{codedBuffer, bitPos, 0};
  uintptr_t p = at - m;
  uint64_t b = static_cast<uint64_t>(bitPos) + 8u * m;
  int32_t skew = static_cast<int32_t>(8 * m);
  // A sum of exactly 32 stays as it is. At most one word is moved, so a large bitPos stays large;
  // since m adds no more than 24 bits, taking off 32 always brings the sum back within uint32_t.
  if (b > 32) {
    b -= 32;
    p += 4;
    skew -= 32;
  }
  return Realigned{reinterpret_cast<const void*>(p), static_cast<uint32_t>(b), skew};
}

}  // namespace vorel

extern "C" {

// Layouts are matched by exact value, and flag bits above the lowest two have no effect. An
// unlisted layout gives 0.
CodingFormat Lf(PixelFormat pixelFormat, uint32_t codingFlags) {
  for (const vorel::ChooserRow& row : vorel::kChooser) {
    if (row.format == pixelFormat) return vorel::ChosenCoding(row, codingFlags);
  }
  return 0;
}

// An unknown value comes back unchanged, so the result alone does not show that a coding is
// supported; FindCoding or sf4 tells that.
CodingFormat JU(CodingFormat codingFormat) {
  for (const vorel::Alias& a : vorel::kAliases) {
    if (a.alias == codingFormat) return a.canonical;
  }
  return codingFormat;
}

// Only canonical codes are found, so an alias has to pass through JU first: "RGB " gives 0 here,
// but JU turns it into " RGB", which gives kTul1.
uint32_t sf4(CodingFormat codingFormat) {
  const vorel::CodingInfo* c = vorel::FindCoding(codingFormat);
  return c ? c->codecType : 0;
}

}  // extern "C"
