// The exported entry points of every family of the registry: coding choice,
// buffer sizes, the encoder's header and dispatch, the decoder's header
// forms and aliases, realignment, refusals and the cursor they leave, null
// pointers first, the vector route, misaligned buffers, the verify-decoder,
// and round trips of the native layouts through the family's and the
// universal entry points.
//
// What each family does is written here, in kRows, and never read from its
// FamilyDescription: a wrong description fails these tests. A family that
// lands adds a row (and rows to the worked tables), not a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "core/bitio.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"
#include "core/pixel_io.h"
#include "core/routine.h"
#include "core/routine_registry.h"
#include "families/rgb10/routines.h"
#include "families/rgb8/routines.h"
#include "families/ycbcr10_422/routines.h"
#include "families/ycbcr10_444/routines.h"
#include "families/ycbcr8_422/routines.h"
#include "families/ycbcr8_422_signed/routines.h"
#include "families/ycbcr8_444/routines.h"
#include "support/buffers.h"
#include "support/images.h"
#include "support/reduced.h"
#include "support/routines.h"
#include "support/stream.h"
#include "support/table_rows.h"
#include "support/vector_runs.h"

namespace vorel {
extern const FamilyEntryPoints kRGBA8bfEntryPoints;
extern const FamilyEntryPoints kYCbCrA8bv4224EntryPoints;
extern const FamilyEntryPoints kYCbCr8bw422EntryPoints;
extern const FamilyEntryPoints kYCbCrA8bv4444EntryPoints;
extern const FamilyEntryPoints kYCbCrA10bv4224EntryPoints;
extern const FamilyEntryPoints kYCbCrA10bv4444EntryPoints;
extern const FamilyEntryPoints kRGBA10bfEntryPoints;
}  // namespace vorel

namespace {

using vorel::Coding;
using vorel::CodingBytes;
using vorel::Cursor;
using vorel::Direction;
using vorel::Family;
using vorel::FamilyEntryPoints;
using vorel::Fcc;
using vorel::test::Args;
using vorel::test::CallRoutine;
using vorel::test::CodingTag;
using vorel::test::FormatText;
using vorel::test::GuardedImage;
using vorel::test::PutHeader;
namespace cf = vorel::cf;
namespace pf = vorel::pf;

constexpr uint32_t kVec = VOREL_DECODE_VECTOR_ALLOWED;
constexpr uint32_t kSse = VOREL_DECODE_SSE_AVAILABLE;
constexpr uint32_t kHost = VOREL_DECODE_HOST_FLAG;

// ---------------------------------------------------------------------------
// What every family does.

// The codings an encoder writes for these formats, by codingFlags & 3
// (keepAlpha bit 0, interlaced bit 1).
struct ChoiceGroup {
  std::vector<PixelFormat> formats;
  CodingFormat codes[4];
};

struct Alias {
  CodingFormat stored;
  CodingFormat coding;
};

// A layout whose stored samples are a coding's own, so that a round trip
// gives its bytes back (alpha aside when the coding keeps none, and bits
// the layout holds beside the samples).
struct Layout {
  PixelFormat format;
  int unitBytes;    // a pixel's or a pair's
  int alphaByte;    // -1 without alpha
  uint8_t opaque;   // the alpha a coding without alpha decodes to
  bool warnedBase;  // a base address off a 4-byte boundary is warned (16)
  bool rgb;         // an R'G'B' layout, which the universal verify-decoder takes
  // What a round trip gives back of a stored row of `used` bytes, in place
  // (bits the layout holds but the coding drops); nullptr: every byte.
  void (*kept)(uint8_t* row, size_t used);
};

// The 10-bit 4:2:2 layouts: "v216" keeps the top 10 bits of each 16-bit
// word; "Y216" bits 4 to 13, the code clamped to 4..1019; "v210" the three
// 10-bit fields of each word, and of a row's last word only the fields its
// last pair fills.
void KeptV216(uint8_t* row, size_t used) {
  for (size_t i = 0; i < used; i += 2) row[i] &= 0xC0;
}
void KeptY216(uint8_t* row, size_t used) {
  for (size_t i = 0; i + 1 < used; i += 2) {
    const uint32_t code = std::clamp((row[i] | row[i + 1] << 8) >> 4, 4, 1019);
    row[i] = static_cast<uint8_t>(code << 4);
    row[i + 1] = static_cast<uint8_t>(code >> 4);
  }
}
// "v410" keeps the three 10-bit fields of each word, bits 2 to 31.
void KeptV410(uint8_t* row, size_t used) {
  for (size_t i = 0; i < used; i += 4) row[i] &= 0xFC;
}
// The 10-bit R'G'B' layouts: "b48r" keeps the top 10 bits of each 16-bit
// big-endian field, "F10k" bits 2 to 31 of each big-endian word, "F210" bits
// 0 to 29.
void KeptB48r(uint8_t* row, size_t used) {
  for (size_t i = 1; i < used; i += 2) row[i] &= 0xC0;
}
void KeptF10k(uint8_t* row, size_t used) {
  for (size_t i = 3; i < used; i += 4) row[i] &= 0xFC;
}
void KeptF210(uint8_t* row, size_t used) {
  for (size_t i = 0; i < used; i += 4) row[i] &= 0x3F;
}
void KeptV210(uint8_t* row, size_t used) {
  const size_t words = used / 4;
  for (size_t k = 0; k < words; ++k) {
    uint32_t w = vorel::pix::LoadLE32(row + 4 * k) & 0x3FFFFFFFu;
    // A last group of one pair fills one field of its second word, of two
    // pairs two fields of its third.
    if (k + 1 == words && words % 4 == 2) w &= 0x3FFu;
    if (k + 1 == words && words % 4 == 3) w &= 0xFFFFFu;
    vorel::pix::StoreLE32(row + 4 * k, w);
  }
}

struct FamilyRow {
  const char* name;  // Vorel<name>Encode, ...
  Family family;
  uint32_t codecType;
  const FamilyEntryPoints* entry;
  bool takesMatrix;
  // The family's own codings (those its decoder reads) and the codingIndex
  // its CodingBufferSize takes for each.
  std::vector<std::pair<CodingFormat, int32_t>> codingIndex;
  std::vector<ChoiceGroup> choices;
  std::vector<PixelFormat> noRoutine;   // a coding, but no routine either way
  std::vector<PixelFormat> decodeOnly;  // decoded into, never coded from
  // Formats whose routines the family has yet to build, which its entry
  // points answer as formats without a routine until they land: for the
  // encoder (and the verify-decoder, which reads the coding the encoder
  // writes) and for the decoder.
  std::vector<PixelFormat> pendingEncode;
  std::vector<PixelFormat> pendingDecode;
  std::vector<Alias> aliases;
  bool lenientHeader;   // "Drov" and 0xAD accepted by the decoder
  bool realignForeign;  // a frame of another family's coding is realigned before
                        // it is refused
  std::vector<std::pair<PixelFormat, std::vector<CodingFormat>>> vectorForms;
  std::vector<PixelFormat> scalarProbes;  // decoded formats without a vector form
  std::vector<Layout> layouts;
};

const std::vector<FamilyRow>& Rows() {
  static const std::vector<FamilyRow> rows = [] {
    using namespace pf;
    const CodingFormat rgb[] = {cf::kRGB8bfp, cf::kRGB8bfi, cf::kRGBA8bfp, cf::kRGBA8bfi};
    const CodingFormat v444[] = {cf::kYCbCr8bv444p, cf::kYCbCr8bv444i, cf::kYCbCrA8bv4444p, cf::kYCbCrA8bv4444i};
    const CodingFormat u444[] = {cf::kYCbCr8bu444p, cf::kYCbCr8bu444i, cf::kYCbCrA8bu4444p, cf::kYCbCrA8bu4444i};
    const CodingFormat v422[] = {cf::kYCbCr8bv422p, cf::kYCbCr8bv422i, cf::kYCbCrA8bv4224p, cf::kYCbCrA8bv4224i};
    std::vector<FamilyRow> v;
    v.push_back(FamilyRow{
        .name = "RGBA8bf",
        .family = Family::kRGBA8bf,
        .codecType = Fcc("Tul1"),
        .entry = &vorel::kRGBA8bfEntryPoints,
        .takesMatrix = true,
        .codingIndex = {{rgb[3], 0}, {rgb[1], 1}, {rgb[2], 2}, {rgb[0], 3}},
        .choices = {{{k32, kABGR, kBGRA, kRGBA, kVRGB, kb64a, kL64A, kA46L, kV416, kr4fl, kv408, kVUYA, kr408},
                     {rgb[0], rgb[2], rgb[1], rgb[3]}},
                    {{k24, k24BG, kR10k, kr210, kF10k, kF210, kS10k, kS210, kb48r, k2vuy, kyuvs, kUYVY, kv210, kv216,
                      kY216, kv410},
                     {rgb[0], rgb[0], rgb[1], rgb[1]}}},
        .noRoutine = {kR10k, kr210},
        .decodeOnly = {k16, kL555, kL565},
        .pendingEncode = {},
        .pendingDecode = {},
        .aliases = {{Coding("RGB "), rgb[0]},
                    {Coding("BGR "), rgb[0]},
                    {Coding("RGB3"), rgb[0]},
                    {Coding("BGR3"), rgb[0]},
                    {Coding(" BGR"), rgb[0]},
                    {Coding("rGB "), rgb[1]},
                    {Coding("BGr "), rgb[1]},
                    {Coding("rGB3"), rgb[1]},
                    {Coding("BGr3"), rgb[1]},
                    {Coding(" BGr"), rgb[1]},
                    {Coding("RGBA"), rgb[2]},
                    {Coding("BGRA"), rgb[2]},
                    {Coding("ABGR"), rgb[2]},
                    {Coding("rGBA"), rgb[3]},
                    {Coding("BGrA"), rgb[3]},
                    {Coding("ABGr"), rgb[3]}},
        .lenientHeader = true,
        .realignForeign = true,
        .vectorForms = {{k32, {rgb[0], rgb[1], rgb[2], rgb[3]}}},
        .scalarProbes = {kABGR, kBGRA, k24, kVRGB},
        .layouts = {{k24, 3, -1, 255, false, true, nullptr},
                    {k24BG, 3, -1, 255, false, true, nullptr},
                    {k32, 4, 0, 255, true, true, nullptr},
                    {kABGR, 4, 0, 255, true, true, nullptr},
                    {kRGBA, 4, 3, 255, true, true, nullptr},
                    {kBGRA, 4, 3, 255, true, true, nullptr}},
    });
    v.push_back(FamilyRow{
        .name = "YCbCrA8bv4224",
        .family = Family::kYCbCrA8bv4224,
        .codecType = Fcc("Tul3"),
        .entry = &vorel::kYCbCrA8bv4224EntryPoints,
        .takesMatrix = true,
        .codingIndex = {{v422[3], 0}, {v422[1], 1}, {v422[2], 2}, {v422[0], 3}},
        .choices = {{{k32, kABGR, kRGBA, kBGRA, kVRGB, kb64a, kL64A, kA46L, kr4fl, kV416, kv408, kVUYA, kr408},
                     {v422[0], v422[2], v422[1], v422[3]}},
                    {{k24, k24BG, kF10k, kS10k, kF210, kS210, kR10k, kr210, kv410, kv216, kY216, kv210, k2vuy, kyuvs,
                      kUYVY},
                     {v422[0], v422[0], v422[1], v422[1]}}},
        .noRoutine = {kR10k, kr210},
        .decodeOnly = {},
        .pendingEncode = {},
        .pendingDecode = {},
        .aliases = {{Coding("YRYB"), v422[0]},
                    {Coding("YBYR"), v422[0]},
                    {Coding("yRYB"), v422[1]},
                    {Coding("YByR"), v422[1]}},
        .lenientHeader = true,
        .realignForeign = true,
        .vectorForms = {{k2vuy, {v422[0], v422[1], v422[2], v422[3]}},
                        {kyuvs, {v422[0], v422[1], v422[2], v422[3]}},
                        {kUYVY, {v422[0], v422[1], v422[2], v422[3]}}},
        .scalarProbes = {k32, kv408},
        .layouts = {{k2vuy, 4, -1, 0, true, false, nullptr},
                    {kyuvs, 4, -1, 0, true, false, nullptr},
                    {kUYVY, 4, -1, 0, true, false, nullptr}},
    });
    v.push_back(FamilyRow{
        .name = "YCbCr8bw422",
        .family = Family::kYCbCr8bw422,
        .codecType = Fcc("Tul4"),
        .entry = &vorel::kYCbCr8bw422EntryPoints,
        .takesMatrix = false,
        .codingIndex = {{cf::kYCbCr8bw422i, 0}, {cf::kYCbCr8bw422p, 3}},
        .choices = {{{kyuvu}, {cf::kYCbCr8bw422p, cf::kYCbCr8bw422p, cf::kYCbCr8bw422i, cf::kYCbCr8bw422i}}},
        .noRoutine = {},
        .decodeOnly = {},
        .pendingEncode = {},
        .pendingDecode = {},
        .aliases = {{Coding("rYbY"), cf::kYCbCr8bw422p}, {Coding("rybY"), cf::kYCbCr8bw422i}},
        .lenientHeader = true,
        .realignForeign = false,
        .vectorForms = {},
        .scalarProbes = {kyuvu},
        .layouts = {{kyuvu, 4, -1, 0, true, false, nullptr}},
    });
    v.push_back(FamilyRow{
        .name = "YCbCrA8bv4444",
        .family = Family::kYCbCrA8bv4444,
        .codecType = Fcc("Tul2"),
        .entry = &vorel::kYCbCrA8bv4444EntryPoints,
        .takesMatrix = true,
        .codingIndex = {{v444[3], 0},
                        {v444[1], 1},
                        {v444[2], 2},
                        {v444[0], 3},
                        {u444[3], 0},
                        {u444[1], 1},
                        {u444[2], 2},
                        {u444[0], 3}},
        .choices = {{{k2vuy, kyuvs, kUYVY}, {v422[0], v422[0], v422[1], v422[1]}},
                    {{k24, k24BG, kF10k, kF210, kR10k}, {u444[0], u444[0], u444[1], u444[1]}},
                    {{k32, kABGR, kBGRA, kRGBA, kA46L, kL64A, kb64a, kr4fl, kr408},
                     {u444[0], u444[2], u444[1], u444[3]}},
                    {{kS10k, kS210, kr210, kv410, kv216, kY216, kv210}, {v444[0], v444[0], v444[1], v444[1]}},
                    {{kVRGB, kV416, kVUYA, kv408}, {v444[0], v444[2], v444[1], v444[3]}}},
        .noRoutine = {kR10k, kr210},
        .decodeOnly = {},
        .pendingEncode = {},
        .pendingDecode = {},
        .aliases = {{Coding("RBY "), v444[0]},
                    {Coding("RBy "), v444[1]},
                    {Coding("RBYA"), v444[2]},
                    {Coding("RByA"), v444[3]},
                    {Coding("RbY "), u444[0]},
                    {Coding("Rby "), u444[1]},
                    {Coding("RbYA"), u444[2]},
                    {Coding("RbyA"), u444[3]}},
        .lenientHeader = true,
        .realignForeign = true,
        .vectorForms = {{kv408, {v444[0], v444[1], v444[2], v444[3]}},
                        {kr408, {u444[0], u444[1], u444[2], u444[3]}},
                        {k2vuy, {v444[0], v444[1], v444[2], v444[3], u444[0], u444[1], u444[2], u444[3]}},
                        {kyuvs, {v444[0], v444[1], v444[2], v444[3], u444[0], u444[1], u444[2], u444[3]}},
                        {kUYVY, {v444[0], v444[1], v444[2], v444[3], u444[0], u444[1], u444[2], u444[3]}}},
        .scalarProbes = {kS10k, kVUYA, kv210},
        .layouts = {{kv408, 4, 3, 235, true, false, nullptr},
                    {kVUYA, 4, 3, 235, true, false, nullptr},
                    {kr408, 4, 0, 255, true, false, nullptr}},
    });
    const CodingFormat t6[] = {cf::kYCbCr10bv422p, cf::kYCbCr10bv422i, cf::kYCbCrA10bv4224p, cf::kYCbCrA10bv4224i};
    const std::vector<CodingFormat> t6All(std::begin(t6), std::end(t6));
    v.push_back(FamilyRow{
        .name = "YCbCrA10bv4224",
        .family = Family::kYCbCrA10bv4224,
        .codecType = Fcc("Tul6"),
        .entry = &vorel::kYCbCrA10bv4224EntryPoints,
        .takesMatrix = true,
        .codingIndex = {{t6[3], 0}, {t6[1], 1}, {t6[2], 2}, {t6[0], 3}},
        .choices = {{{k32, kABGR, kBGRA, kRGBA, kVRGB, kb64a, kL64A, kA46L, kV416, kr4fl, kv408, kVUYA, kr408},
                     {t6[0], t6[2], t6[1], t6[3]}},
                    {{k24, k24BG, kF10k, kS10k, kF210, kS210, kR10k, kr210, kv410, kv216, kY216, kv210},
                     {t6[0], t6[0], t6[1], t6[1]}},
                    {{k2vuy, kyuvs, kUYVY}, {v422[0], v422[0], v422[1], v422[1]}}},
        .noRoutine = {kR10k, kr210},
        .decodeOnly = {},
        .pendingEncode = {},
        .pendingDecode = {},
        .aliases = {{CodingBytes(0x82, 0x59, 0x52, 0x59), t6[0]},
                    {CodingBytes(0x82, 0x59, 0x72, 0x59), t6[0]},
                    {CodingBytes(0x59, 0x52, 0x59, 0xA2), t6[0]},
                    {CodingBytes(0x82, 0x59, 0x52, 0x79), t6[1]},
                    {CodingBytes(0x82, 0x59, 0x72, 0x79), t6[1]},
                    {CodingBytes(0x79, 0x52, 0x59, 0xA2), t6[1]}},
        .lenientHeader = false,
        .realignForeign = true,
        .vectorForms = {{kv216, t6All}, {kv210, t6All}, {k2vuy, t6All}, {kyuvs, t6All}, {kUYVY, t6All}},
        .scalarProbes = {kY216, kV416},
        .layouts = {{kv216, 8, -1, 0, true, false, KeptV216},
                    {kY216, 8, -1, 0, true, false, KeptY216},
                    {kv210, 16, -1, 0, true, false, KeptV210}},
    });
    const CodingFormat t5[] = {cf::kYCbCr10bv444p, cf::kYCbCr10bv444i, cf::kYCbCrA10bv4444p, cf::kYCbCrA10bv4444i};
    const std::vector<CodingFormat> t5All(std::begin(t5), std::end(t5));
    // The 10-bit 4:4:4 family codes every layout both ways.
    v.push_back(FamilyRow{
        .name = "YCbCrA10bv4444",
        .family = Family::kYCbCrA10bv4444,
        .codecType = Fcc("Tul5"),
        .entry = &vorel::kYCbCrA10bv4444EntryPoints,
        .takesMatrix = true,
        .codingIndex = {{t5[3], 0}, {t5[1], 1}, {t5[2], 2}, {t5[0], 3}},
        .choices = {{{k32, kABGR, kRGBA, kBGRA, kVRGB, kb64a, kL64A, kA46L, kV416, kr4fl},
                     {t5[0], t5[2], t5[1], t5[3]}},
                    {{k24, k24BG, kF10k, kS10k, kF210, kS210, kv410, kR10k, kr210}, {t5[0], t5[0], t5[1], t5[1]}},
                    {{kv408, kVUYA}, {v444[0], v444[2], v444[1], v444[3]}},
                    {{kr408}, {u444[0], u444[2], u444[1], u444[3]}},
                    {{kv210, kv216, kY216}, {t6[0], t6[0], t6[1], t6[1]}},
                    {{k2vuy, kyuvs, kUYVY}, {v422[0], v422[0], v422[1], v422[1]}}},
        .noRoutine = {kR10k, kr210},
        .decodeOnly = {},
        .pendingEncode = {},
        .pendingDecode = {},
        .aliases = {{CodingBytes(0x0A, 0x52, 0x42, 0x59), t5[0]}, {CodingBytes(0x0A, 0x52, 0x42, 0x79), t5[1]}},
        .lenientHeader = false,
        .realignForeign = true,
        .vectorForms = {{kv410, t5All},
                        {kv408, t5All},
                        {kv216, t5All},
                        {kv210, t5All},
                        {k2vuy, t5All},
                        {kyuvs, t5All},
                        {kUYVY, t5All}},
        .scalarProbes = {kV416},
        .layouts = {{kv410, 4, -1, 0, true, false, KeptV410}},
    });
    const CodingFormat t7[] = {cf::kRGB10bfp, cf::kRGB10bfi, cf::kRGBA10bfp, cf::kRGBA10bfi};
    const std::vector<CodingFormat> t7All(std::begin(t7), std::end(t7));
    // The 10-bit R'G'B' family codes every layout it has a coding for, both
    // ways; 16, "L555", "L565" are targets only.
    v.push_back(FamilyRow{
        .name = "RGBA10bf",
        .family = Family::kRGBA10bf,
        .codecType = Fcc("Tul7"),
        .entry = &vorel::kRGBA10bfEntryPoints,
        .takesMatrix = true,
        .codingIndex = {{t7[3], 0}, {t7[1], 1}, {t7[2], 2}, {t7[0], 3}},
        .choices = {{{k32, kABGR, kBGRA, kRGBA, kVRGB}, {rgb[0], rgb[2], rgb[1], rgb[3]}},
                    {{k24, k24BG}, {rgb[0], rgb[0], rgb[1], rgb[1]}},
                    {{kb48r, kF10k, kS10k, kF210, kS210, kR10k, kr210, kv410, kv216, kY216, kv210, k2vuy, kyuvs,
                      kUYVY},
                     {t7[0], t7[0], t7[1], t7[1]}},
                    {{kb64a, kL64A, kA46L, kr4fl, kV416, kv408, kVUYA, kr408}, {t7[0], t7[2], t7[1], t7[3]}}},
        .noRoutine = {kR10k, kr210},
        .decodeOnly = {k16, kL555, kL565},
        .pendingEncode = {},
        .pendingDecode = {},
        .aliases = {{Coding("XBGR"), t7[0]},
                    {Coding(" RGX"), t7[0]},
                    {Coding("XBGr"), t7[1]},
                    {Coding(" rGX"), t7[1]},
                    {Coding("XGRA"), t7[2]},
                    {Coding("XGrA"), t7[3]}},
        .lenientHeader = false,
        .realignForeign = true,
        .vectorForms = {{k32, t7All}, {kb64a, t7All}, {kF10k, t7All}, {kF210, t7All}},
        .scalarProbes = {kS10k, kb48r, k24, kL565},
        .layouts = {{kF10k, 4, -1, 0, true, true, KeptF10k},
                    {kF210, 4, -1, 0, true, true, KeptF210},
                    {kb48r, 6, -1, 0, false, true, KeptB48r}},
    });
    return v;
  }();
  return rows;
}

// Codings and aliases of families without a row yet (dropped from the
// words a family refuses once it has a row that reads them), and values
// that are no coding at all ("p4AC", the bytes of the 10-bit 4:4:4 coding
// with alpha reversed, which unlike those of the codings without alpha is
// no alias).
const CodingFormat kNoneOfOurs[] = {0,
                                    Coding("RGBX"),
                                    Coding("XBGR"),
                                    Coding(" RGX"),
                                    Coding("p28C"),
                                    Coding("i28C"),
                                    Coding("RBYa"),
                                    Coding("BGR4"),
                                    Coding("YbyR"),
                                    Coding("p4AC")};
// Pixel format codes outside the catalogue.
const PixelFormat kNoLayout[] = {0, 0xFFFFFFFFu, Fcc("RGBX")};

std::string Label(const FamilyRow& row) { return row.name; }

CodingFormat ChoiceOf(const FamilyRow& row, PixelFormat format, uint32_t flags) {
  for (const ChoiceGroup& g : row.choices) {
    if (std::find(g.formats.begin(), g.formats.end(), format) != g.formats.end()) return g.codes[flags & 3u];
  }
  return 0;
}

bool Contains(const std::vector<PixelFormat>& v, PixelFormat f) { return std::find(v.begin(), v.end(), f) != v.end(); }

std::vector<PixelFormat> CodedFormats(const FamilyRow& row) {
  std::vector<PixelFormat> v;
  for (const ChoiceGroup& g : row.choices) v.insert(v.end(), g.formats.begin(), g.formats.end());
  return v;
}

// Formats with an encode routine for their codings.
std::vector<PixelFormat> EncodedFormats(const FamilyRow& row) {
  std::vector<PixelFormat> v;
  for (PixelFormat f : CodedFormats(row)) {
    if (!Contains(row.noRoutine, f) && !Contains(row.pendingEncode, f)) v.push_back(f);
  }
  return v;
}

// Formats the decoder writes for every coding of the family.
std::vector<PixelFormat> DecodedFormats(const FamilyRow& row) {
  std::vector<PixelFormat> v;
  for (PixelFormat f : CodedFormats(row)) {
    if (!Contains(row.noRoutine, f) && !Contains(row.pendingDecode, f)) v.push_back(f);
  }
  v.insert(v.end(), row.decodeOnly.begin(), row.decodeOnly.end());
  return v;
}

// Every format code the family has no coding for: the catalogue's others
// and codes outside it.
std::vector<PixelFormat> UncodedFormats(const FamilyRow& row) {
  const std::vector<PixelFormat> coded = CodedFormats(row);
  std::vector<PixelFormat> v(std::begin(kNoLayout), std::end(kNoLayout));
  for (const vorel::PixelFormatInfo& f : vorel::kPixelFormats) {
    if (!Contains(coded, f.code)) v.push_back(f.code);
  }
  return v;
}

// Every format code the decoder has no routine for.
std::vector<PixelFormat> UndecodedFormats(const FamilyRow& row) {
  const std::vector<PixelFormat> decoded = DecodedFormats(row);
  std::vector<PixelFormat> v(std::begin(kNoLayout), std::end(kNoLayout));
  v.insert(v.end(), row.noRoutine.begin(), row.noRoutine.end());
  for (const vorel::PixelFormatInfo& f : vorel::kPixelFormats) {
    if (!Contains(decoded, f.code)) v.push_back(f.code);
  }
  return v;
}

// Every coding the family's encoder writes.
std::vector<CodingFormat> CodingsOf(const FamilyRow& row) {
  std::vector<CodingFormat> v;
  for (const ChoiceGroup& g : row.choices) {
    for (const CodingFormat c : g.codes) {
      if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
    }
  }
  return v;
}

// The family's own codings: those its decoder reads (the 4:4:4 family
// writes the 4:2:2 codings for the 4:2:2 layouts, but does not read them).
std::vector<CodingFormat> OwnCodings(const FamilyRow& row) {
  std::vector<CodingFormat> v;
  for (const auto& [c, index] : row.codingIndex) v.push_back(c);
  return v;
}
bool IsOwn(const FamilyRow& row, CodingFormat c) {
  const std::vector<CodingFormat> own = OwnCodings(row);
  return std::find(own.begin(), own.end(), c) != own.end();
}

// Whether the coding is written for the interlaced bit of the coding flags.
bool Interlaced(const FamilyRow& row, CodingFormat c) {
  for (const ChoiceGroup& g : row.choices) {
    if (g.codes[2] == c || g.codes[3] == c) return true;
  }
  return false;
}

// Whether (format, coding) decodes by the vector route, whichever family's
// entry point runs it.
bool HasVectorForm(PixelFormat format, CodingFormat coding) {
  for (const FamilyRow& row : Rows()) {
    for (const auto& [f, codings] : row.vectorForms) {
      if (f == format && std::find(codings.begin(), codings.end(), coding) != codings.end()) return true;
    }
  }
  return false;
}

// Every stored coding word the family refuses: other families' codings and
// aliases, and those of kNoneOfOurs that are not its own.
std::vector<CodingFormat> ForeignCodings(const FamilyRow& row) {
  std::vector<CodingFormat> own = OwnCodings(row);
  for (const Alias& a : row.aliases) own.push_back(a.stored);
  std::vector<CodingFormat> v(std::begin(kNoneOfOurs), std::end(kNoneOfOurs));
  for (const FamilyRow& r : Rows()) {
    if (&r == &row) continue;
    for (const CodingFormat c : OwnCodings(r)) v.push_back(c);
    for (const Alias& a : r.aliases) v.push_back(a.stored);
  }
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](CodingFormat c) { return std::find(own.begin(), own.end(), c) != own.end(); }),
          v.end());
  return v;
}

// The bound of a coding, through the size query of the family that reads
// it at the codingIndex the table gives; 0 for no coding.
uint32_t BoundOf(CodingFormat c, int32_t w, int32_t h) {
  for (const FamilyRow& r : Rows()) {
    for (const auto& [coding, index] : r.codingIndex) {
      if (coding == c) return r.entry->codingBufferSize(index, w, h);
    }
  }
  return 0;
}

bool HasAlphaGroup(const FamilyRow& row, PixelFormat format) {
  return ChoiceOf(row, format, 0) != ChoiceOf(row, format, 1);
}

// Room for a frame of any coding of any family.
uint32_t AnyBound(int32_t w, int32_t h) {
  uint32_t most = 0;
  for (const FamilyRow& r : Rows()) {
    for (const auto& [coding, index] : r.codingIndex) most = std::max(most, r.entry->codingBufferSize(index, w, h));
  }
  return most;
}
size_t AnyRowBuffer(int32_t w) {
  uint32_t most = 0;
  for (const FamilyRow& r : Rows()) {
    most = std::max({most, r.entry->imageBufferSize(0, w), r.entry->imageBufferSize(1, w)});
  }
  return most;
}

size_t StoredBytes(PixelFormat format, int32_t width) {
  const vorel::PixelFormatInfo* info = vorel::FindPixelFormat(format);
  return info != nullptr ? vorel::StoredRowBytes(*info, width) : 4 * static_cast<size_t>(width);
}

size_t UsedBytes(const Layout& l, int32_t width) { return StoredBytes(l.format, width); }

// Rows that code well with noise of the given spread (256: plain noise,
// the rows end up raw), and plain noise every third row but for spread 0.
std::vector<uint8_t> PixelRows(size_t used, int32_t height, uint32_t seed, int noise = 9) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(used * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    int level = static_cast<int>(rng() % 200);
    for (size_t i = 0; i < used; ++i) {
      level = (level + static_cast<int>(rng() % 5) - 2) & 255;
      const int spread = y % 3 == 2 && noise != 0 ? 256 : noise;
      v[static_cast<size_t>(y) * used + i] =
          static_cast<uint8_t>(spread == 0 ? level : level + static_cast<int>(rng() % static_cast<uint32_t>(spread)));
    }
  }
  return v;
}

// The bytes a decode gives back of rows of `used` bytes: what the layout
// keeps, alpha opaque unless coded.
std::vector<uint8_t> Expected(const Layout& l, uint32_t flags, size_t used, std::vector<uint8_t> packed) {
  if (l.alphaByte >= 0 && (flags & 1u) == 0) {
    for (size_t i = static_cast<size_t>(l.alphaByte); i < packed.size(); i += static_cast<size_t>(l.unitBytes)) {
      packed[i] = l.opaque;
    }
  }
  if (l.kept != nullptr) {
    for (size_t at = 0; at + used <= packed.size() && used > 0; at += used) l.kept(packed.data() + at, used);
  }
  return packed;
}

struct Frame {
  CodecStatus status;
  Cursor end;
  std::vector<uint8_t> coded;
};

// Encodes through the family's encoder from `start` into a buffer that holds
// exactly the words before, the header, the coding's bound and the frame's
// 20 trailing bytes.
Frame Encode(const FamilyRow& row, PixelFormat format, uint32_t flags, const GuardedImage& image, int32_t width,
             Cursor start = {}, uint8_t fill = 0, int32_t matrix = 1) {
  const uint32_t bound = BoundOf(ChoiceOf(row, format, flags), width, image.height());
  Frame f{0, start, std::vector<uint8_t>(4 * static_cast<size_t>(start.wordPos) + 20 + bound + 20, fill)};
  f.status = row.entry->encode(format, flags, width, image.height(), image.rowBytes(), image.base(), matrix,
                               &f.end.wordPos, &f.end.bitPos, f.coded.data());
  return f;
}

// A layout of the family whose encoder writes `coding`, and the flags.
std::pair<const Layout*, uint32_t> LayoutFor(const FamilyRow& row, CodingFormat coding) {
  for (const Layout& l : row.layouts) {
    for (uint32_t flags = 0; flags < 4; ++flags) {
      if (ChoiceOf(row, l.format, flags) == coding) return {&l, flags};
    }
  }
  return {nullptr, 0};
}

// A format the family's encoder writes `coding` from, a layout of the
// family's where one does, and the flags.
std::pair<PixelFormat, uint32_t> SourceOf(const FamilyRow& row, CodingFormat coding) {
  if (const auto [l, flags] = LayoutFor(row, coding); l != nullptr) return {l->format, flags};
  for (const PixelFormat f : EncodedFormats(row)) {
    if (!Contains(DecodedFormats(row), f)) continue;  // its frames could not be read back
    for (uint32_t flags = 0; flags < 4; ++flags) {
      if (ChoiceOf(row, f, flags) == coding) return {f, flags};
    }
  }
  return {0, 0};
}

// A frame of `coding` at word 0 from rows that code well.
Frame FrameOf(const FamilyRow& row, CodingFormat coding, int32_t width, int32_t height, uint32_t seed) {
  const auto [format, flags] = SourceOf(row, coding);
  EXPECT_NE(format, 0u) << row.name << " " << CodingTag(coding);
  const size_t used = StoredBytes(format, width);
  GuardedImage image(height, static_cast<int32_t>(used));
  image.Fill(PixelRows(used, height, seed), used);
  Frame f = Encode(row, format, flags, image, width);
  EXPECT_EQ(f.status, 0) << row.name << " " << CodingTag(coding);
  return f;
}

CodecStatus Decode(const FamilyRow& row, PixelFormat format, int32_t w, int32_t h, int32_t rowBytes, void* base,
                   Cursor& c, const void* coded, uint32_t decodeFlags, void* rowBuffer, int32_t matrix = 0) {
  return row.entry->decode(format, w, h, rowBytes, base, matrix, &c.wordPos, &c.bitPos, coded, decodeFlags, rowBuffer);
}
CodecStatus Redecode(const FamilyRow& row, PixelFormat format, uint32_t codingFlags, int32_t w, int32_t h,
                     int32_t rowBytes, void* base, Cursor& c, const void* coded, uint32_t decodeFlags,
                     void* rowBuffer) {
  return row.entry->redecode(format, codingFlags, w, h, rowBytes, base, 0, &c.wordPos, &c.bitPos, coded, decodeFlags,
                             rowBuffer);
}

// The scalar routine of (format, coding) run directly.
CodecStatus ScalarDecode(PixelFormat format, CodingFormat coding, int32_t w, int32_t h, int32_t rowBytes, void* base,
                         Cursor& c, const void* coded, void* rowBuffer) {
  const vorel::RoutineEntry* e = vorel::FindRoutine(Direction::kDecode, format, coding, false);
  if (e == nullptr) return kVorelUnsupported;
  Args a;
  a.width = w;
  a.height = h;
  a.rowBytes = rowBytes;
  a.baseAddr = base;
  a.codedBuffer = const_cast<void*>(coded);
  a.rowBuffer = rowBuffer;
  return CallRoutine(*e, a, c);
}

// ---------------------------------------------------------------------------
// The table itself.

TEST(EntryTable, EveryFamilyHasOneRowWithItsCodecTypeAndEntryPoints) {
  vorel::test::ExpectRowForEveryFamily(
      "Rows()", Rows(), [](const FamilyRow& r, const vorel::FamilyDescription& d) { return r.family == d.family; });
  EXPECT_EQ(Rows().size(), vorel::kFamilyCount) << "Rows() holds one row a family";
  for (size_t i = 0; i < vorel::kFamilyCount; ++i) {
    const vorel::FamilyDescription& d = *vorel::kFamilies[i];
    const auto it =
        std::find_if(Rows().begin(), Rows().end(), [&](const FamilyRow& r) { return r.family == d.family; });
    if (it == Rows().end()) continue;
    EXPECT_EQ(d.codecType, it->codecType) << it->name;
    EXPECT_EQ(d.entryPoints, it->entry) << it->name;
    EXPECT_STREQ(it->entry->name, it->name);
    EXPECT_EQ(it->entry->takesMatrix, it->takesMatrix) << it->name;
    for (const CodingFormat c : OwnCodings(*it)) {
      EXPECT_NE(SourceOf(*it, c).first, 0u) << it->name << " " << CodingTag(c);
    }
  }
}

// ---------------------------------------------------------------------------
// Coding choice and sizes.

TEST(EntryChoice, CodingForEveryFormatAndFlags) {
  for (const FamilyRow& row : Rows()) {
    for (uint32_t flags = 0; flags < 16; ++flags) {
      for (const uint32_t high : {0u, 0xF0000000u, 0xFFFFFFF0u, 0x80000000u}) {
        for (const PixelFormat f : CodedFormats(row)) {
          EXPECT_EQ(row.entry->codingFormatFor(f, flags | high), ChoiceOf(row, f, flags))
              << row.name << " " << FormatText(f) << " flags " << (flags | high);
        }
        for (const PixelFormat f : UncodedFormats(row)) {
          EXPECT_EQ(row.entry->codingFormatFor(f, flags | high), 0u) << row.name << " " << FormatText(f);
        }
      }
    }
  }
}

struct CodingSize {
  const char* family;
  std::vector<int32_t> indices;  // the coding indices that give the same size
  int32_t width, height;
  uint32_t bytes;
};
const CodingSize kCodingSizes[] = {
    {"RGBA8bf", {3}, 1, 1, 14},
    {"RGBA8bf", {2}, 1, 1, 17},
    {"RGBA8bf", {3}, 1920, 1080, 6232459},
    {"RGBA8bf", {2}, 1920, 1080, 135 + 4 * 1920 * 1080 + 8 * 1920 + 4},
    {"RGBA8bf", {0, 2, 7, -1, 4}, 9, 4, 221},  // outside 0..3: alpha
    {"RGBA8bf", {1, 3}, 9, 4, 167},
    // Unsigned 32-bit arithmetic: 3 x 65536 x 65536 wraps away.
    {"RGBA8bf", {3}, 65536, 65536, 8192 + 6 * 65536 + 4},
    {"RGBA8bf", {2}, 65536, 65536, 8192 + 8 * 65536 + 4},
    {"YCbCrA8bv4444", {0, 2, 7, -1}, 1, 1, 17},
    {"YCbCrA8bv4444", {1, 3}, 1, 1, 14},
    {"YCbCrA8bv4444", {1, 3}, 1920, 1080, 6232459},
    {"YCbCrA8bv4444", {0, 2}, 1920, 1080, 8309899},
    {"YCbCrA8bv4444", {1}, 1, 8, 35},
    {"YCbCrA8bv4444", {1}, 1, 9, 39},
    {"YCbCrA8bv4444", {3}, 1, 8, 3 * 8 + 1 + 6 + 4},
    {"YCbCrA8bv4444", {3}, 1, 9, 3 * 9 + 2 + 6 + 4},
    {"YCbCrA8bv4444", {0, 2}, 3, 8, 4 * 24 + 1 + 24 + 4},
    {"YCbCrA8bv4444", {0, 2}, 3, 9, 4 * 27 + 2 + 24 + 4},
    {"YCbCrA8bv4444", {0}, 0, 1, 0},
    // Through the formula, mod 2^32.
    {"YCbCrA8bv4444", {1, 3}, -1, 2, 3u * 0xFFFFFFFFu * 2 + 1 + 6u * 0xFFFFFFFFu + 4},
    {"YCbCrA8bv4224", {1, 3}, 1, 1, 17},
    {"YCbCrA8bv4224", {0, 2}, 1, 1, 23},
    {"YCbCrA8bv4224", {1, 3}, 3, 2, 37},
    {"YCbCrA8bv4224", {0, 2}, 3, 2, 53},
    {"YCbCrA8bv4224", {3}, 1920, 1080, 4155019},
    {"YCbCrA8bv4224", {2}, 1920, 1080, 6232459},
    {"YCbCrA8bv4224", {4, -1}, 720, 486, 1054145},  // outside 0..3 (compared unsigned): alpha
    {"YCbCrA8bv4224", {1}, -1, 8, 5},  // width + 1 wraps to 0 pairs
    {"YCbCrA8bv4224", {1}, 65536, 65536, 270340},  // 4 x pairs x height wraps to 0
    {"YCbCrA10bv4224", {0, 4, -1, 2}, 1, 1, 24},
    {"YCbCrA10bv4224", {1, 3}, 1, 1, 18},
    {"YCbCrA10bv4224", {0, 2, 4, -1}, 2, 1, 24},
    {"YCbCrA10bv4224", {1, 3}, 2, 1, 18},
    {"YCbCrA10bv4224", {0, 2, 4, -1}, 3, 2, 59},
    {"YCbCrA10bv4224", {1, 3}, 3, 2, 41},
    {"YCbCrA10bv4224", {0, 2, 4, -1}, 720, 486, 1316585},
    {"YCbCrA10bv4224", {1, 3}, 720, 486, 877745},
    {"YCbCrA10bv4224", {0, 2, 4, -1}, 1920, 1080, 7787659},
    {"YCbCrA10bv4224", {1, 3}, 1920, 1080, 5191819},
    {"YCbCrA10bv4224", {0}, 0, 1080, 0},
    {"YCbCrA10bv4224", {3}, 1920, 0, 0},
    {"YCbCrA10bv4224", {0, 2}, 1, 7, 70},
    {"YCbCrA10bv4224", {1, 3}, 1, 7, 48},
    {"YCbCrA10bv4224", {2}, 1, 100, 779},
    {"YCbCrA10bv4224", {3}, 1, 100, 525},
    {"YCbCrA10bv4224", {0, 2}, 20, 10, 876},
    {"YCbCrA10bv4224", {1, 3}, 20, 10, 586},
    {"YCbCrA10bv4444", {0, 2, 4, 255, -1}, 1, 1, 18},  // outside 0..3: alpha
    {"YCbCrA10bv4444", {1, 3}, 1, 1, 14},
    {"YCbCrA10bv4444", {1}, 2, 2, 32},
    {"YCbCrA10bv4444", {3}, 16, 1, 161},
    {"YCbCrA10bv4444", {2}, 4, 1, 57},
    {"YCbCrA10bv4444", {3}, 1, 100, 398},
    {"YCbCrA10bv4444", {2}, 1, 100, 525},
    {"YCbCrA10bv4444", {1}, 720, 486, 1316585},
    {"YCbCrA10bv4444", {0}, 720, 486, 1755425},
    {"YCbCrA10bv4444", {3}, 1920, 1080, 7787659},
    {"YCbCrA10bv4444", {2}, 1920, 1080, 10383499},
    {"YCbCrA10bv4444", {0}, 0, 1080, 0},
    {"YCbCrA10bv4444", {3}, 1920, 0, 0},
    {"RGBA10bf", {0, 2, 5, -1}, 1, 1, 18},  // outside 0..3: alpha
    {"RGBA10bf", {1, 3}, 1, 1, 14},
    {"RGBA10bf", {0, 2}, 2, 1, 31},
    {"RGBA10bf", {1, 3}, 2, 1, 24},
    {"RGBA10bf", {1, 3}, 16, 1, 161},
    {"RGBA10bf", {0, 2}, 16, 1, 213},
    {"RGBA10bf", {1, 3}, 1920, 1080, 7787659},
    {"RGBA10bf", {0, 2, 5}, 1920, 1080, 10383499},
    {"RGBA10bf", {0}, 0, 1080, 0},
    {"RGBA10bf", {3}, 1920, 0, 0},
    {"RGBA10bf", {7}, 0, 0, 0},
    // Past 32 bits the bound wraps as the 32-bit formula does.
    {"RGBA10bf", {3}, 65536, 65536, 401412},
    {"RGBA10bf", {2}, 65536, 65536, 532484},
    {"YCbCr8bw422", {7}, 0, 480, 0},
    {"YCbCr8bw422", {0, 3}, 720, 486, 61 + 4 * 360 * 486 + 8 * 360 + 4},
    {"YCbCr8bw422", {1}, 1, 1, 1 + 4 + 8 + 4},
    {"YCbCr8bw422", {0}, 3, 0, 0},
};

struct ImageSize {
  const char* family;
  std::vector<uint32_t> flags;  // the row-buffer flags that give the same size
  int32_t width;
  uint32_t bytes;
};
const ImageSize kImageSizes[] = {
    {"RGBA8bf", {0, 1, 2, 3, 0xFFFFFFFFu}, 0, 12},
    {"RGBA8bf", {1}, 1920, 4 * 1920 + 12},
    {"RGBA8bf", {0, 1, 2, 3, 0xFFFFFFFFu}, 9, 48},
    {"YCbCrA8bv4444", {0, 1, 2, 3, 0xFFFFFFFFu}, 1920, 7692},
    {"YCbCrA8bv4444", {0, 1, 2, 3, 0xFFFFFFFFu}, 0, 12},
    {"YCbCrA8bv4444", {0, 1, 2, 3, 0xFFFFFFFFu}, -1, 8},  // unsigned
    {"YCbCrA8bv4444", {0, 1}, 1, 16},
    {"YCbCrA8bv4444", {0, 1}, 7, 40},
    {"YCbCrA8bv4224", {1, 3}, 100, 318},
    {"YCbCrA8bv4224", {0, 2, 0xFFFFFFFEu}, 100, 212},  // interlaced alone: the size without alpha
    {"YCbCrA8bv4224", {1}, 101, 318},
    {"YCbCrA8bv4224", {0}, 101, 212},
    {"YCbCrA8bv4224", {1}, 0, 18},
    {"YCbCrA8bv4224", {1}, 1, 18},
    {"YCbCrA8bv4224", {0}, 0, 12},
    {"YCbCrA8bv4224", {0}, 1, 12},
    {"YCbCrA8bv4224", {0}, -1, 8},
    {"YCbCrA8bv4224", {1}, -1, 12},  // width taken unsigned, wrapping
    {"YCbCrA8bv4224", {0}, 2, 16},
    {"YCbCrA8bv4224", {0}, 3, 16},
    {"YCbCrA8bv4224", {1}, 2, 24},
    {"YCbCrA8bv4224", {1}, 3, 24},
    {"YCbCrA10bv4224", {0}, 1, 24},
    {"YCbCrA10bv4224", {1}, 1, 36},
    {"YCbCrA10bv4224", {1, 3}, 64, 420},
    {"YCbCrA10bv4224", {0, 2, 0xFFFFFFFEu}, 64, 280},
    {"YCbCrA10bv4224", {1}, 0, 36},
    {"YCbCrA10bv4224", {0}, 0, 24},
    {"YCbCrA10bv4224", {1, 0}, 2, 128},
    {"YCbCrA10bv4224", {1}, 15, 128},
    {"YCbCrA10bv4224", {1}, 16, 132},
    {"YCbCrA10bv4224", {0}, 48, 216},
    {"YCbCrA10bv4224", {1}, 20, 156},
    {"YCbCrA10bv4224", {0}, 20, 128},
    {"YCbCrA10bv4224", {1, 0}, -1, 1431655808},
    {"YCbCrA10bv4444", {0, 1, 0xFFFFFFFFu}, 100, 824},
    {"YCbCrA10bv4444", {0}, 0, 24},
    {"YCbCrA10bv4444", {1}, 1, 32},
    {"YCbCrA10bv4444", {2}, 1920, 15384},
    {"RGBA10bf", {0, 1}, 1, 32},
    {"RGBA10bf", {1, 0}, 2, 40},
    {"RGBA10bf", {2, 0, 1}, 0, 24},
    {"RGBA10bf", {3, 0, 1}, 1920, 15384},
    {"RGBA10bf", {0xFFFFFFFFu}, 100, 824},
    {"RGBA10bf", {0, 1}, 5, 64},
    {"RGBA10bf", {0, 1}, 16, 152},
    {"YCbCr8bw422", {1}, 721, 4 * 361 + 12},
    {"YCbCr8bw422", {0}, 721, 1456},
    {"YCbCr8bw422", {2}, 720, 1452},
    {"YCbCr8bw422", {0}, 1, 16},
};

const FamilyRow& RowNamed(const char* name) {
  for (const FamilyRow& r : Rows()) {
    if (std::string(r.name) == name) return r;
  }
  ADD_FAILURE() << "no row " << name;
  return Rows().front();
}

// Widths and heights of the sizes tables, around the units and the words of
// the formulas, and past 32 bits.
const int32_t kSizeWidths[] = {-1, 0,  1,  2,  3,  5,  7,   8,   9,   14,  15,   16,   20,
                               21, 28, 35, 42, 48, 49, 64, 100, 101, 720, 721, 1920, 65536};
const int32_t kSizeHeights[] = {-1, 0,  1,  2,  4,  5,  7,   8,   9,   10,   15,
                                20, 25, 30, 35, 40, 45, 100, 480, 486, 1080, 65536};

TEST(EntrySizes, CodingAndImageBufferSize) {
  const auto ofFamily = [](const auto& row, const vorel::FamilyDescription& d) {
    return std::string(row.family) == d.entryPoints->name;
  };
  vorel::test::ExpectRowForEveryFamily("kCodingSizes", kCodingSizes, ofFamily);
  vorel::test::ExpectRowForEveryFamily("kImageSizes", kImageSizes, ofFamily);
  for (const CodingSize& c : kCodingSizes) {
    for (const int32_t index : c.indices) {
      EXPECT_EQ(RowNamed(c.family).entry->codingBufferSize(index, c.width, c.height), c.bytes)
          << c.family << " " << index << " " << c.width << "x" << c.height;
    }
  }
  for (const ImageSize& c : kImageSizes) {
    for (const uint32_t flags : c.flags) {
      EXPECT_EQ(RowNamed(c.family).entry->imageBufferSize(flags, c.width), c.bytes)
          << c.family << " " << flags << " " << c.width;
    }
  }
  // No pixels, no bytes, at every index.
  for (const FamilyRow& row : Rows()) {
    for (const int32_t index : {0, 1, 2, 3, 4, 7, -1}) {
      for (const int32_t w : kSizeWidths) {
        if (w >= 0) {
          EXPECT_EQ(row.entry->codingBufferSize(index, w, 0), 0u) << row.name << " " << index << " " << w;
        }
      }
      for (const int32_t h : kSizeHeights) {
        if (h >= 0) {
          EXPECT_EQ(row.entry->codingBufferSize(index, 0, h), 0u) << row.name << " " << index << " " << h;
        }
      }
    }
  }
}

// The codingIndex the table gives a coding is the one whose size is the
// coded-size bound of the coding's routines.
TEST(EntrySizes, EachCodingsIndexGivesItsRoutinesBound) {
  for (const FamilyRow& row : Rows()) {
    for (const auto& [coding, index] : row.codingIndex) {
      size_t routines = 0;
      for (const vorel::test::Routine& r : vorel::test::AllRoutines()) {
        if (r->coding != coding) continue;
        ++routines;
        for (const int32_t w : {1, 2, 7, 720, 1920}) {
          for (const int32_t h : {1, 3, 1080}) {
            EXPECT_EQ(int64_t{row.entry->codingBufferSize(index, w, h)}, r.CodedBound(w, h))
                << row.name << " " << r->name << " " << w << "x" << h;
          }
        }
      }
      EXPECT_GT(routines, 0u) << row.name << " " << CodingTag(coding);
    }
  }
}

// Every coding's named size functions: its bound, and for a progressive
// coding its row buffer; held to the entry points' at kSizeWidths x
// kSizeHeights.
struct NamedSizes {
  CodingFormat coding;
  uint32_t (*bound)(int32_t width, int32_t height);
  uint32_t (*rowBuffer)(int32_t width);  // nullptr for an interlaced coding
};
const NamedSizes kNamedSizes[] = {
    {cf::kRGB8bfp, RGB8bfpCodingBufferSize, RGB8bfpRowBufferSize},
    {cf::kRGB8bfi, RGB8bfiCodingBufferSize, nullptr},
    {cf::kRGBA8bfp, RGBA8bfpCodingBufferSize, RGBA8bfpRowBufferSize},
    {cf::kRGBA8bfi, RGBA8bfiCodingBufferSize, nullptr},
    {cf::kYCbCr8bv422p, YCbCr8bv422pCodingBufferSize, YCbCr8bv422pRowBufferSize},
    {cf::kYCbCr8bv422i, YCbCr8bv422iCodingBufferSize, nullptr},
    {cf::kYCbCrA8bv4224p, YCbCrA8bv4224pCodingBufferSize, YCbCrA8bv4224pRowBufferSize},
    {cf::kYCbCrA8bv4224i, YCbCrA8bv4224iCodingBufferSize, nullptr},
    {cf::kYCbCr8bw422p, YCbCr8bw422pCodingBufferSize, YCbCr8bw422pRowBufferSize},
    {cf::kYCbCr8bw422i, YCbCr8bw422iCodingBufferSize, nullptr},
    {cf::kYCbCr8bv444p, YCbCr8bv444pCodingBufferSize, YCbCr8bv444pRowBufferSize},
    {cf::kYCbCr8bv444i, YCbCr8bv444iCodingBufferSize, nullptr},
    {cf::kYCbCrA8bv4444p, YCbCrA8bv4444pCodingBufferSize, YCbCrA8bv4444pRowBufferSize},
    {cf::kYCbCrA8bv4444i, YCbCrA8bv4444iCodingBufferSize, nullptr},
    {cf::kYCbCr8bu444p, YCbCr8bu444pCodingBufferSize, YCbCr8bu444pRowBufferSize},
    {cf::kYCbCr8bu444i, YCbCr8bu444iCodingBufferSize, nullptr},
    {cf::kYCbCrA8bu4444p, YCbCrA8bu4444pCodingBufferSize, YCbCrA8bu4444pRowBufferSize},
    {cf::kYCbCrA8bu4444i, YCbCrA8bu4444iCodingBufferSize, nullptr},
    {cf::kYCbCr10bv422p, YCbCr10bv422pCodingBufferSize, YCbCr10bv422pRowBufferSize},
    {cf::kYCbCr10bv422i, YCbCr10bv422iCodingBufferSize, nullptr},
    {cf::kYCbCrA10bv4224p, YCbCrA10bv4224pCodingBufferSize, YCbCrA10bv4224pRowBufferSize},
    {cf::kYCbCrA10bv4224i, YCbCrA10bv4224iCodingBufferSize, nullptr},
    {cf::kYCbCr10bv444p, YCbCr10bv444pCodingBufferSize, YCbCr10bv444pRowBufferSize},
    {cf::kYCbCr10bv444i, YCbCr10bv444iCodingBufferSize, nullptr},
    {cf::kYCbCrA10bv4444p, YCbCrA10bv4444pCodingBufferSize, YCbCrA10bv4444pRowBufferSize},
    {cf::kYCbCrA10bv4444i, YCbCrA10bv4444iCodingBufferSize, nullptr},
    {cf::kRGB10bfp, RGB10bfpCodingBufferSize, RGB10bfpRowBufferSize},
    {cf::kRGB10bfi, RGB10bfiCodingBufferSize, nullptr},
    {cf::kRGBA10bfp, RGBA10bfpCodingBufferSize, RGBA10bfpRowBufferSize},
    {cf::kRGBA10bfi, RGBA10bfiCodingBufferSize, nullptr},
};

// Each coding's named bound is its family's CodingBufferSize at the coding's
// index, and its named row buffer its family's ImageBufferSize for the
// coding's flags, so that the sizes tables above pin both; every coding of
// a family with a row has its named functions here. Both scans of a coding
// share its bound.
TEST(EntrySizes, NamedSizeFunctionsAreTheFamilysQueries) {
  vorel::test::ExpectRowForEveryCoding(
      "kNamedSizes", kNamedSizes, [](const NamedSizes& n, const vorel::CodingInfo& c) { return n.coding == c.code; });
  for (const NamedSizes& n : kNamedSizes) {
    const vorel::CodingInfo& c = *vorel::FindCoding(n.coding);
    const FamilyEntryPoints& e = *vorel::FamilyOf(n.coding)->entryPoints;
    EXPECT_EQ(n.rowBuffer == nullptr, c.interlaced) << c.name;
    // The other scan of the coding.
    const NamedSizes* other = nullptr;
    for (const NamedSizes& m : kNamedSizes) {
      const vorel::CodingInfo& o = *vorel::FindCoding(m.coding);
      if (&m != &n && o.family == c.family && o.alpha == c.alpha && o.interlaced != c.interlaced &&
          std::string(o.name).substr(0, std::strlen(o.name) - 1) == std::string(c.name).substr(0, std::strlen(c.name) - 1)) {
        other = &m;
      }
    }
    ASSERT_NE(other, nullptr) << c.name;
    for (const int32_t w : kSizeWidths) {
      for (const int32_t h : kSizeHeights) {
        EXPECT_EQ(n.bound(w, h), e.codingBufferSize(vorel::test::CodingIndex(n.coding), w, h))
            << c.name << " " << w << "x" << h;
        EXPECT_EQ(n.bound(w, h), other->bound(w, h)) << c.name << " " << w << "x" << h;
      }
      if (n.rowBuffer != nullptr) {
        EXPECT_EQ(n.rowBuffer(w), e.imageBufferSize(vorel::test::CodingFlagsOf(n.coding), w)) << c.name << " " << w;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Encoder.

// The header goes to word wordPos whatever bitPos holds, then the routine of
// the chosen coding runs from word wordPos + 5: the frame equals the
// routine's, a null base address included.
TEST(EntryEncode, EveryFormatAndFlagsReachTheChosenRoutine) {
  const int32_t width = 7, height = 3;
  for (const FamilyRow& row : Rows()) {
    for (const PixelFormat format : CodedFormats(row)) {
      const int32_t stride = static_cast<int32_t>(StoredBytes(format, width)) + 16;
      GuardedImage image(height, stride);
      image.Fill(vorel::test::RandomBytes(static_cast<size_t>(stride) * height, format), static_cast<size_t>(stride));
      for (const uint32_t flags : {0u, 1u, 2u, 3u, 0x7Cu, 0xFCu, 0xFDu, 0xFFFFFFFFu}) {
        const CodingFormat coding = ChoiceOf(row, format, flags);
        const vorel::RoutineEntry* e = vorel::FindRoutine(Direction::kEncode, format, coding, false);
        EXPECT_EQ(e == nullptr, Contains(row.noRoutine, format) || Contains(row.pendingEncode, format))
            << row.name << " " << FormatText(format);
        for (const bool nullBase : {false, true}) {
          for (const uint32_t bitPos : {0u, 8u, 45u}) {
            const Cursor start{2, bitPos};
            Frame got{0, start, std::vector<uint8_t>(4 * 2 + 20 + AnyBound(width, height) + 24, 0xC3)};
            got.status = row.entry->encode(format, flags, width, height, stride, nullBase ? nullptr : image.base(), 1,
                                           &got.end.wordPos, &got.end.bitPos, got.coded.data());
            Frame want{kVorelUnsupported, {start.wordPos + 5, bitPos}, std::vector<uint8_t>(got.coded.size(), 0xC3)};
            PutHeader(want.coded.data() + 8, coding);
            if (e != nullptr) {
              Args a;
              a.width = width;
              a.height = height;
              a.rowBytes = stride;
              a.baseAddr = nullBase ? nullptr : image.base();
              a.ycbcrMatrix = 1;
              a.codedBuffer = want.coded.data();
              want.status = CallRoutine(*e, a, want.end);
            }
            const std::string label = Label(row) + " " + FormatText(format) + " flags " + std::to_string(flags) +
                                      " bitPos " + std::to_string(bitPos) + (nullBase ? " null base" : "");
            EXPECT_EQ(got.status, want.status) << label;
            EXPECT_EQ(got.end, want.end) << label;
            EXPECT_EQ(got.coded, want.coded) << label;
          }
        }
      }
    }
  }
}

// A format without a coding: 7, nothing written, the cursor as it was; one
// with a coding but no routine: the header, the cursor past it, then 7.
TEST(EntryEncode, RefusalsAndTheCursor) {
  for (const FamilyRow& row : Rows()) {
    std::vector<PixelFormat> formats = UncodedFormats(row);
    formats.insert(formats.end(), row.noRoutine.begin(), row.noRoutine.end());
    formats.insert(formats.end(), row.pendingEncode.begin(), row.pendingEncode.end());
    for (const PixelFormat format : formats) {
      const bool header = Contains(row.noRoutine, format) || Contains(row.pendingEncode, format);
      for (const uint32_t flags : {0u, 1u, 2u, 3u, 0xFFFFFFFFu}) {
        GuardedImage image(2, 64);
        std::vector<uint8_t> coded(256, 0x77);
        Cursor c{2, 9};
        EXPECT_EQ(row.entry->encode(format, flags, 8, 2, 64, image.base(), 0, &c.wordPos, &c.bitPos, coded.data()),
                  kVorelUnsupported)
            << row.name << " " << FormatText(format);
        std::vector<uint8_t> want(256, 0x77);
        if (header) PutHeader(want.data() + 8, ChoiceOf(row, format, flags));
        EXPECT_EQ(coded, want) << row.name << " " << FormatText(format) << " flags " << flags;
        EXPECT_EQ(c, (Cursor{header ? 7 : 2, 9})) << row.name << " " << FormatText(format);
      }
    }
  }
}

// The routine's own check follows the header: statuses 8 to 11 leave the
// cursor where the header put it and nothing else written.
TEST(EntryEncode, RoutineStatusesAfterTheHeader) {
  struct Case {
    int32_t width, height, rowBytes;
    bool image;
    CodecStatus status;
  };
  const Case cases[] = {{0, 2, 64, true, kVorelBadWidth},
                        {4, 0, 64, true, kVorelBadHeight},
                        {4, 2, 7, true, kVorelBadRowBytes},
                        {4, 2, -7, true, kVorelBadRowBytes},
                        {4, 2, 64, false, kVorelNullBaseAddr}};
  const std::vector<uint8_t> image(256, 0x80);
  for (const FamilyRow& row : Rows()) {
    for (const PixelFormat f : EncodedFormats(row)) {
      for (const uint32_t flags : {1u, 6u}) {
        for (const Case& k : cases) {
          std::vector<uint8_t> coded(256, 0xC3);
          Cursor c{1, 3};
          EXPECT_EQ(row.entry->encode(f, flags, k.width, k.height, k.rowBytes, k.image ? image.data() : nullptr, 0,
                                      &c.wordPos, &c.bitPos, coded.data()),
                    k.status)
              << row.name << " " << FormatText(f) << " flags " << flags;
          std::vector<uint8_t> want(256, 0xC3);
          PutHeader(want.data() + 4, ChoiceOf(row, f, flags));
          EXPECT_EQ(c, (Cursor{6, 3})) << row.name << " " << FormatText(f);
          EXPECT_EQ(coded, want) << row.name << " " << FormatText(f);
        }
      }
    }
  }
}

// A start at word 7 puts the header in words 7 to 11 and the rows from word
// 12 on, the words before as they were, the bits before bitPos of word 12
// kept; the end cursor counts the words before the rows twice (once in
// wordPos, once in the routine's word index), and a decode from the same
// start ends on it.
TEST(EntryEncode, StartAtWordSeven) {
  const int32_t width = 9, height = 4;
  for (const FamilyRow& row : Rows()) {
    for (const Layout& l : row.layouts) {
      for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
        for (const uint32_t bit : {0u, 12u}) {
          const CodingFormat coding = ChoiceOf(row, l.format, flags);
          const size_t used = UsedBytes(l, width);
          const int32_t stride = static_cast<int32_t>(used);
          GuardedImage image(height, stride);
          image.Fill(PixelRows(used, height, 3 + flags), used);
          const Frame f = Encode(row, l.format, flags, image, width, {7, bit}, 0x5C);
          const std::string label = Label(row) + " " + FormatText(l.format) + " flags " + std::to_string(flags) +
                                    " bit " + std::to_string(bit);
          ASSERT_EQ(f.status, 0) << label;
          for (int i = 0; i < 28; ++i) EXPECT_EQ(f.coded[static_cast<size_t>(i)], 0x5C) << label;
          uint8_t header[20];
          PutHeader(header, coding);
          EXPECT_EQ(std::memcmp(f.coded.data() + 28, header, 20), 0) << label;
          // The rows as the routine codes them from word 0.
          std::vector<uint8_t> rows(f.coded.size(), 0x5C);
          Cursor r{0, bit};
          Args a;
          a.width = width;
          a.height = height;
          a.rowBytes = stride;
          a.baseAddr = image.base();
          a.ycbcrMatrix = 1;
          a.codedBuffer = rows.data();
          ASSERT_EQ(CallRoutine(*vorel::FindRoutine(Direction::kEncode, l.format, coding, false), a, r), 0) << label;
          const size_t rowBytes = static_cast<size_t>(4 * r.wordPos + (r.bitPos > 0 ? 4 : 0));
          EXPECT_EQ(std::memcmp(f.coded.data() + 48, rows.data(), rowBytes), 0) << label;
          EXPECT_EQ(f.end, (Cursor{12 + 12 + r.wordPos, r.bitPos})) << label;
          GuardedImage out(height, stride);
          std::vector<uint8_t> rowBuffer(AnyRowBuffer(width));
          Cursor d{7, bit};
          EXPECT_EQ(Decode(row, l.format, width, height, stride, out.base(), d, f.coded.data(), 0, rowBuffer.data()), 0)
              << label;
          EXPECT_EQ(d, f.end) << label;
          EXPECT_EQ(out.Packed(used), Expected(l, flags, used, image.Packed(used))) << label;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Decoder: header forms and aliases. A null base address lets the chosen
// routine answer 11 without reading anything, which tells that the header
// passed.

struct HeaderForm {
  const char* lead;
  uint8_t marker;
  bool written;  // the form the encoder writes
};
const HeaderForm kForms[] = {{"Tuli", 0xFF, true}, {"Drov", 0xFF, false}, {"Tuli", 0xAD, false}, {"Drov", 0xAD, false}};

// Bytes 0-15 spoilt: another lead, another marker, or one of bytes 4-15
// (but the marker) with a bit flipped.
struct Spoil {
  const char* lead;
  uint8_t marker;
  int badByte;
};
const Spoil kSpoils[] = {{"Tulj", 0xFF, -1}, {"tuli", 0xFF, -1}, {"Tulx", 0xFF, -1}, {"Tuli", 0x00, -1},
                         {"Tuli", 0xAE, -1}, {"Tuli", 0xFE, -1}, {"Tuli", 0xFF, 4},  {"Tuli", 0xFF, 5},
                         {"Tuli", 0xFF, 6},  {"Tuli", 0xFF, 7},  {"Tuli", 0xFF, 9},  {"Tuli", 0xFF, 12},
                         {"Tuli", 0xFF, 15}};

TEST(EntryDecode, HeaderAcceptance) {
  for (const FamilyRow& row : Rows()) {
    struct Case {
      const char* lead;
      uint8_t marker;
      int badByte;
      CodingFormat coding;
      CodecStatus status;
      int32_t advance;
    };
    std::vector<Case> cases;
    std::vector<CodingFormat> accepted = OwnCodings(row);
    for (const Alias& a : row.aliases) accepted.push_back(a.stored);
    for (const CodingFormat c : accepted) {
      for (const HeaderForm& h : kForms) {
        cases.push_back({h.lead, h.marker, -1, c, h.written || row.lenientHeader ? 11 : 7, 5});
      }
      // Other bytes wrong with a coding of the family: refused after the
      // advance.
      for (const Spoil& s : kSpoils) cases.push_back({s.lead, s.marker, s.badByte, c, 7, 5});
    }
    // Codings of other families and words that are no coding: refused
    // before the advance, whatever bytes 0-15 hold.
    for (const CodingFormat c : ForeignCodings(row)) {
      cases.push_back({"Tuli", 0xFF, -1, c, 7, 0});
      cases.push_back({"Tuli", 0xFF, 5, c, 7, 0});
      cases.push_back({"Drov", 0x00, -1, c, 7, 0});
    }
    const PixelFormat probe = row.layouts.front().format;
    for (const Case& k : cases) {
      std::vector<uint8_t> buf(64, 0);
      PutHeader(buf.data() + 8, k.coding, k.lead, k.marker);
      if (k.badByte >= 0) buf[static_cast<size_t>(8 + k.badByte)] ^= 0x20;
      std::vector<uint8_t> rowBuffer(64);
      Cursor c{2, 0};
      EXPECT_EQ(Decode(row, probe, 4, 2, 64, nullptr, c, buf.data(), 0, rowBuffer.data()), k.status)
          << row.name << " " << k.lead << " " << int{k.marker} << " byte " << k.badByte << " " << CodingTag(k.coding);
      EXPECT_EQ(c, (Cursor{2 + k.advance, 0})) << row.name << " " << CodingTag(k.coding);
    }
  }
}

// A frame decodes the same whatever header form the decoder accepts and
// whatever alias of its coding it carries.
TEST(EntryDecode, AliasesAndHeaderFormsDecodeAsTheCoding) {
  const int32_t width = 10, height = 5;
  for (const FamilyRow& row : Rows()) {
    struct Case {
      CodingFormat stored, coding;
      const char* lead;
      uint8_t marker;
    };
    std::vector<Case> cases;
    for (const Alias& a : row.aliases) {
      for (const HeaderForm& h : kForms) {
        if (h.written || row.lenientHeader) cases.push_back({a.stored, a.coding, h.lead, h.marker});
      }
    }
    for (const CodingFormat c : OwnCodings(row)) {
      for (const HeaderForm& h : kForms) {
        if (!h.written && row.lenientHeader) cases.push_back({c, c, h.lead, h.marker});
      }
    }
    for (const Case& k : cases) {
      const PixelFormat format = SourceOf(row, k.coding).first;
      const int32_t stride = static_cast<int32_t>(StoredBytes(format, width));
      const Frame f = FrameOf(row, k.coding, width, height, k.coding);
      ASSERT_EQ(f.status, 0);
      GuardedImage want(height, stride);
      std::vector<uint8_t> rowBuffer(AnyRowBuffer(width));
      Cursor w{0, 0};
      ASSERT_EQ(Decode(row, format, width, height, stride, want.base(), w, f.coded.data(), 0, rowBuffer.data()), 0);
      std::vector<uint8_t> coded = f.coded;
      PutHeader(coded.data(), k.stored, k.lead, k.marker);
      GuardedImage out(height, stride);
      Cursor c{0, 0};
      const std::string label = Label(row) + " " + CodingTag(k.stored) + " " + k.lead + " " + std::to_string(k.marker);
      ASSERT_EQ(Decode(row, format, width, height, stride, out.base(), c, coded.data(), 0, rowBuffer.data()), 0)
          << label;
      EXPECT_EQ(c, w) << label;
      EXPECT_EQ(out.Packed(static_cast<size_t>(stride)), want.Packed(static_cast<size_t>(stride))) << label;
    }
  }
}

// A misaligned coded buffer is read from the boundary below it, with bitPos
// moved by the bytes skipped (back up a word past 32, exactly 32 kept), on
// every path of a coding of the family: a format it decodes, one it does
// not, and a header form it refuses after the advance ("Drov" where the
// family reads only the written form). A coding of another family is
// realigned too where the family says so, else refused with the cursor as
// given.
TEST(EntryDecode, RealignmentMovesBitPos) {
  struct Case {
    size_t m;
    uint32_t bitIn, bitOut;
  };
  const Case cases[] = {{0, 0, 0},   {1, 0, 8},   {2, 0, 16}, {3, 0, 24},  {3, 8, 32},  {3, 20, 12},
                        {1, 24, 32}, {1, 25, 1},  {2, 17, 1}, {0, 31, 31}, {3, 10, 2},  {1, 30, 6},
                        {2, 20, 4},  {2, 16, 32}, {3, 5, 29}, {0, 30, 30}, {3, 16, 8},  {0, 16, 16},
                        {1, 8, 16}};
  for (const FamilyRow& row : Rows()) {
    const PixelFormat undecoded = UndecodedFormats(row).back();
    // The form this family refuses for its own codings.
    const HeaderForm refused = row.lenientHeader ? HeaderForm{"Tulj", 0xFF, false} : kForms[1];
    for (const Case& k : cases) {
      for (const CodingFormat coding : {OwnCodings(row).front(), OwnCodings(row).back(), ForeignCodings(row).back()}) {
        const bool ours = IsOwn(row, coding);
        for (const PixelFormat format : {row.layouts.front().format, undecoded}) {
          for (const bool spoilt : {false, true}) {
            std::vector<uint8_t> mem(64 + 4, 0);
            if (spoilt) {
              PutHeader(mem.data() + k.m, coding, refused.lead, refused.marker);
            } else {
              PutHeader(mem.data() + k.m, coding);
            }
            std::vector<uint8_t> rowBuffer(64);
            Cursor c{0, k.bitIn};
            const std::string label = Label(row) + " " + std::to_string(k.m) + " " + std::to_string(k.bitIn) + " " +
                                      CodingTag(coding) + " " + FormatText(format) + (spoilt ? " " : "") +
                                      (spoilt ? refused.lead : "");
            EXPECT_EQ(Decode(row, format, 2, 2, 64, nullptr, c, mem.data() + k.m, 0, rowBuffer.data()),
                      ours && !spoilt && format != undecoded ? 11 : 7)
                << label;
            const uint32_t bit = ours || row.realignForeign ? k.bitOut : k.bitIn;
            EXPECT_EQ(c, (Cursor{ours ? 5 : 0, bit})) << label;
          }
        }
      }
    }
  }
}

// A frame copied 0 to 3 bytes past a boundary decodes to the same image,
// the end cursor naming the same bit of the caller's buffer; the row buffer
// may lie anywhere. Rows of exactly their stored bytes, and rows with 4
// bytes more or a negative stride.
TEST(EntryDecode, FrameAtAnyByteOffsetDecodes) {
  struct Shape {
    int32_t width, height;
  };
  for (const FamilyRow& row : Rows()) {
    for (const Layout& l : row.layouts) {
      for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
        for (const Shape sh : {Shape{13, 6}, Shape{5, 3}}) {
          const int32_t width = sh.width, height = sh.height;
          const size_t used = UsedBytes(l, width);
          const int32_t exact = static_cast<int32_t>(used);
          for (const int32_t stride : {(flags & 1u) ? -exact : exact + 4, exact}) {
            GuardedImage image(height, stride);
            image.Fill(PixelRows(used, height, flags + 40), used);
            const std::vector<uint8_t> want = Expected(l, flags, used, image.Packed(used));
            for (const uint32_t bitIn : {0u, 5u, 8u, 20u, 29u, 30u}) {
              const Frame f = Encode(row, l.format, flags, image, width, {0, bitIn});
              ASSERT_EQ(f.status, 0);
              // The end, in bits from the buffer's start: the end cursor
              // counts the header's words twice.
              const int64_t endBit = int64_t{f.end.wordPos - 5} * 32 + f.end.bitPos;
              for (size_t m = 0; m < 4; ++m) {
                std::vector<uint8_t> mem(f.coded.size() + 8, 0);
                std::memcpy(mem.data() + m, f.coded.data(), f.coded.size());
                GuardedImage out(height, stride);
                std::vector<uint8_t> rowBuffer(AnyRowBuffer(width) + 3);
                Cursor c{0, bitIn};
                const std::string label = Label(row) + " " + FormatText(l.format) + " flags " +
                                          std::to_string(flags) + " " + std::to_string(width) + "x" +
                                          std::to_string(height) + " stride " + std::to_string(stride) + " offset " +
                                          std::to_string(m) + " bit " + std::to_string(bitIn);
                ASSERT_EQ(Decode(row, l.format, width, height, stride, out.base(), c, mem.data() + m, 0,
                                 rowBuffer.data() + 1),
                          0)
                    << label;
                // The routine counts from the boundary below the buffer, or
                // the one after it when the realigned bitPos passed 32.
                const int64_t handed = bitIn + 8 * m > 32 ? 4 - static_cast<int64_t>(m) : -static_cast<int64_t>(m);
                EXPECT_EQ(8 * handed + int64_t{c.wordPos - 5} * 32 + c.bitPos, endBit) << label;
                EXPECT_EQ(out.Packed(used), want) << label;
              }
            }
          }
        }
      }
    }
  }
}

// Every format and coding by the decode flags and the stride: a format
// without a routine is refused after the header; one with a vector form
// takes the vector route when vector code is allowed and |rowBytes| is a
// multiple of 16, and then needs SSE; the others ignore the vector flags.
// Strides of whole blocks and a little more, short and long rows.
const int32_t kChoiceStrides[] = {64, -64, 72, -1920, 1928, 4096, -4096, 4100, 5120, -5120, 5128};

TEST(EntryDecode, EveryFormatCodingAndFlags) {
  std::vector<PixelFormat> formats(std::begin(kNoLayout), std::end(kNoLayout));
  formats.push_back(pf::kR10k);
  formats.push_back(pf::kr210);
  for (const vorel::PixelFormatInfo& f : vorel::kPixelFormats) formats.push_back(f.code);
  for (const FamilyRow& row : Rows()) {
    const std::vector<PixelFormat> decoded = DecodedFormats(row);
    for (const CodingFormat coding : OwnCodings(row)) {
      for (const PixelFormat f : formats) {
        for (const int32_t rowBytes : kChoiceStrides) {
          for (const uint32_t flags : {0u, kSse, kVec, kVec | kSse, kVec | kSse | kHost, kVec | kHost}) {
            const bool vectorRoute = HasVectorForm(f, coding) && (flags & kVec) != 0 && std::abs(rowBytes) % 16 == 0;
            const bool runs = Contains(decoded, f) && (!vectorRoute || (flags & kSse) != 0);
            std::vector<uint8_t> buf(64, 0);
            PutHeader(buf.data(), coding);
            std::vector<uint8_t> rowBuffer(8192);
            Cursor c{0, 0};
            EXPECT_EQ(Decode(row, f, 2, 2, rowBytes, nullptr, c, buf.data(), flags, rowBuffer.data()), runs ? 11 : 7)
                << row.name << " " << FormatText(f) << " " << CodingTag(coding) << " flags " << flags << " stride "
                << rowBytes;
            EXPECT_EQ(c, (Cursor{5, 0}));
          }
        }
      }
    }
    // The verify-decoder takes the same route for the coding the encoder
    // writes, and has no routine where the decoder of that coding has none
    // (whether or not the encoder is built yet).
    for (const PixelFormat f : formats) {
      for (uint32_t codingFlags = 0; codingFlags < 4; ++codingFlags) {
        const CodingFormat coding = ChoiceOf(row, f, codingFlags);
        std::vector<uint8_t> buf(64, 0);
        PutHeader(buf.data(), coding);
        for (const int32_t rowBytes : kChoiceStrides) {
          for (const uint32_t flags : {0u, kSse, kVec, kVec | kSse, kVec | kSse | kHost, kVec | kHost}) {
            const bool vectorRoute = HasVectorForm(f, coding) && (flags & kVec) != 0 && std::abs(rowBytes) % 16 == 0;
            const bool decodes = FindRoutine(Direction::kDecode, f, coding, false) != nullptr;
            const bool runs = decodes && (!vectorRoute || (flags & kSse) != 0);
            std::vector<uint8_t> rowBuffer(8192);
            Cursor r{0, 0};
            EXPECT_EQ(Redecode(row, f, codingFlags, 2, 2, rowBytes, nullptr, r, buf.data(), flags, rowBuffer.data()),
                      runs ? 11 : 7)
                << row.name << " redecode " << FormatText(f) << " coding flags " << codingFlags << " flags " << flags
                << " stride " << rowBytes;
            EXPECT_EQ(r, (Cursor{coding != 0 ? 5 : 0, 0})) << row.name << " redecode " << FormatText(f);
          }
        }
      }
    }
  }
}

// The vector route on whole frames: refused without SSE before anything is
// written; otherwise the pixels, cursor and status of the scalar routine
// called directly (the vector routine is its twin).
TEST(EntryDecode, VectorRoute) {
  const int32_t widths[] = {1, 4, 6, 8, 31, 480, 1025};
  const int32_t height = 3;
  for (const FamilyRow& row : Rows()) {
    for (const CodingFormat coding : OwnCodings(row)) {
      for (const int32_t width : widths) {
        const Frame f = FrameOf(row, coding, width, height, static_cast<uint32_t>(width) + coding);
        ASSERT_EQ(f.status, 0);
        std::vector<PixelFormat> formats = row.scalarProbes;
        for (const auto& form : row.vectorForms) formats.push_back(form.first);
        for (const PixelFormat format : formats) {
          const size_t stored = StoredBytes(format, width);
          std::vector<uint32_t> codingFlagsOf;  // those the verify-decoder takes for this coding
          for (uint32_t cfl = 0; cfl < 4; ++cfl) {
            if (ChoiceOf(row, format, cfl) == coding) codingFlagsOf.push_back(cfl);
          }
          // The stored row, the stored row rounded up to 16 and then 4 or 16
          // bytes more, and negative ones.
          const int32_t round = static_cast<int32_t>((stored + 15) / 16 * 16);
          size_t strideIndex = 0;
          for (const int32_t rowBytes :
               {static_cast<int32_t>(stored), round, round + 4, round + 16, -round, -(round + 4)}) {
            // Reduced: half the strides, turning with the width.
            if (!vorel::test::Takes(strideIndex++, 2, static_cast<size_t>(width))) continue;
            // The scalar routine's result, called directly.
            GuardedImage direct(height, rowBytes);
            std::vector<uint8_t> directRowBuffer(AnyRowBuffer(width), 0x33);
            Cursor d{5, 0};
            const CodecStatus scalar = ScalarDecode(format, coding, width, height, rowBytes, direct.base(), d,
                                                    f.coded.data(), directRowBuffer.data());
            for (const uint32_t flags : {0u, kSse, kVec, kVec | kSse, kVec | kSse | kHost, kVec | kHost}) {
              const bool refused = HasVectorForm(format, coding) && (flags & kVec) != 0 &&
                                   std::abs(rowBytes) % 16 == 0 && (flags & kSse) == 0;
              const std::string label = Label(row) + " " + CodingTag(coding) + " " + FormatText(format) + " width " +
                                        std::to_string(width) + " stride " + std::to_string(rowBytes) + " flags " +
                                        std::to_string(flags);
              for (int redecode = 0; redecode < 2; ++redecode) {
                if (redecode == 1 && codingFlagsOf.empty()) continue;
                GuardedImage out(height, rowBytes);
                std::vector<uint8_t> rowBuffer(AnyRowBuffer(width), 0x33);
                Cursor c{0, 0};
                const CodecStatus s = redecode ? Redecode(row, format, codingFlagsOf.front(), width, height, rowBytes,
                                                          out.base(), c, f.coded.data(), flags, rowBuffer.data())
                                               : Decode(row, format, width, height, rowBytes, out.base(), c,
                                                        f.coded.data(), flags, rowBuffer.data());
                if (refused) {
                  EXPECT_EQ(s, 7) << label;
                  EXPECT_EQ(c, (Cursor{5, 0})) << label;
                  EXPECT_TRUE(out.OnlyRowsWritten(0)) << label;
                  EXPECT_EQ(rowBuffer, std::vector<uint8_t>(rowBuffer.size(), 0x33)) << label;
                  continue;
                }
                EXPECT_EQ(s, scalar) << label << " redecode " << redecode;
                EXPECT_EQ(c, d) << label;
                EXPECT_EQ(out.Packed(stored), direct.Packed(stored)) << label;
                EXPECT_TRUE(out.OnlyRowsWritten(stored)) << label;
              }
            }
          }
        }
      }
    }
  }
}

// The vector route taken: with vector code allowed, SSE present and a
// stride of whole 16-byte blocks, the family decoder, its verify-decoder
// (for the coding flags under which its encoder writes the coding for the
// layout), the universal decoder and, for the R'G'B' layouts, the universal
// verify-decoder give exactly what the vector routine gives called directly:
// its status (its warnings included: 16 for a base address off the
// layout's alignment, which its twin may not give), cursor and image bytes,
// nothing stored outside the image or a row buffer of the family's size,
// on or off 16 bytes. Frames from the family's encoder with the header at
// word 1 and the rows from word 6, and hostile rows after such a header; the
// direct call's status is its twin's but for its own check.
struct VectorRouteCase {
  int32_t width, height;
  std::vector<size_t> basePhases;
  std::vector<size_t> rowBufferPhases;
};
const VectorRouteCase kVectorRouteCases[] = {
    {41, 4, {0, 4, 6}, {0}},
    {41, 3, {0, 4, 6}, {0, 8}},
    {21, 3, {0, 4}, {0}},
};

TEST(EntryDecode, VectorRouteGivesTheVectorRoutinesResults) {
  const uint32_t flags = kVec | kSse;
  std::mt19937 rng(900);
  for (const FamilyRow& row : Rows()) {
    for (const auto& [format, codings] : row.vectorForms) {
      for (const CodingFormat coding : codings) {
        const vorel::test::Routine* vec = vorel::test::RoutineFor(Direction::kDecode, coding, format, true);
        const vorel::test::Routine* scalar = vorel::test::RoutineFor(Direction::kDecode, coding, format, false);
        ASSERT_TRUE(vec != nullptr && scalar != nullptr) << row.name << " " << CodingTag(coding) << " " << FormatText(format);
        const vorel::FamilyDescription* owner = vorel::FamilyOf(coding);
        ASSERT_NE(owner, nullptr);
        std::vector<uint32_t> codingFlagsOf;  // under which this family's encoder writes the coding for the layout
        for (uint32_t cfl = 0; cfl < 4; ++cfl) {
          if (ChoiceOf(row, format, cfl) == coding) codingFlagsOf.push_back(cfl);
        }
        // The universal verify-decoder takes the R'G'B' layouts, by the coding Lf gives.
        std::vector<uint32_t> anyFlagsOf;
        for (uint32_t cfl = 0; cfl < 4; ++cfl) {
          if (vorel::FindPixelFormat(format)->model == vorel::ColourModel::kRGB && Lf(format, cfl) == coding) {
            anyFlagsOf.push_back(cfl);
          }
        }
        for (const VectorRouteCase& k : kVectorRouteCases) {
          const auto [source, sourceFlags] = SourceOf(row, coding);
          const size_t sourceBytes = StoredBytes(source, k.width);
          GuardedImage pixels(k.height, static_cast<int32_t>(sourceBytes));
          pixels.Fill(PixelRows(sourceBytes, k.height, rng()), sourceBytes);
          const Frame valid = Encode(row, source, sourceFlags, pixels, k.width, {1, 0});
          ASSERT_EQ(valid.status, 0) << row.name << " " << CodingTag(coding);
          std::vector<uint8_t> hostile = valid.coded;
          for (size_t i = 4 * 6; i < hostile.size(); ++i) hostile[i] = static_cast<uint8_t>(rng());
          const size_t stored = StoredBytes(format, k.width);
          const int32_t up16 = static_cast<int32_t>((stored + 15) / 16 * 16);
          std::vector<int32_t> strides = {up16, -(up16 + 16)};
          for (const int32_t more : {208, -224}) {
            if (static_cast<size_t>(std::abs(more)) >= stored) strides.push_back(more);
          }
          for (const bool isValid : {true, false}) {
            const std::vector<uint8_t>& frame = isValid ? valid.coded : hostile;
            vorel::test::PlacedFrame rows = vorel::test::FrameOf(frame, {6, 0});
            for (const int32_t rowBytes : strides) {
              for (const size_t base : k.basePhases) {
                for (const size_t rb : k.rowBufferPhases) {
                  const vorel::test::TwinPlacement p{k.width, k.height, rowBytes, base, rb};
                  const vorel::test::TwinOutcome direct = vorel::test::RunPlaced(**vec, p, rows);
                  const vorel::test::TwinOutcome twin = vorel::test::RunPlaced(**scalar, p, rows);
                  const std::string at = Label(row) + " " + (*vec)->name + (isValid ? " valid" : " hostile") +
                                         " width " + std::to_string(k.width) + " stride " + std::to_string(rowBytes) +
                                         " base+" + std::to_string(base) + " rowBuffer+" + std::to_string(rb);
                  EXPECT_EQ(direct.status, vorel::test::VectorStatusFor(direct.vectorCheck, twin.status)) << at;
                  if (isValid) {
                    EXPECT_EQ(direct.status, direct.vectorCheck) << at;
                    EXPECT_EQ(direct.end, (vorel::test::CodedCursor{valid.end.wordPos, valid.end.bitPos})) << at;
                  }
                  // 0 family, 1 universal, 2 the family's verify-decoder, 3 the universal one.
                  for (int entry = 0; entry < 4; ++entry) {
                    if (entry == 2 && codingFlagsOf.empty()) continue;
                    if (entry == 3 && anyFlagsOf.empty()) continue;
                    vorel::test::PlacedBuffer image(static_cast<size_t>(std::abs(rowBytes)) * k.height, base, 0xA5);
                    vorel::test::PlacedBuffer rowBuffer(owner->imageBufferSize(VOREL_CODING_KEEP_ALPHA, k.width), rb,
                                                        0x5A);
                    const vorel::test::PlacedBuffer coded(frame, 0);
                    Cursor c{1, 0};
                    CodecStatus s = 0;
                    if (entry == 0) {
                      s = Decode(row, format, k.width, k.height, rowBytes, image.data(), c, coded.data(), flags,
                                 rowBuffer.data());
                    } else if (entry == 1) {
                      s = VorelAnyDecode(format, k.width, k.height, rowBytes, image.data(), 0, &c.wordPos, &c.bitPos,
                                         coded.data(), flags, rowBuffer.data());
                    } else if (entry == 2) {
                      s = Redecode(row, format, codingFlagsOf.front(), k.width, k.height, rowBytes, image.data(), c,
                                   coded.data(), flags, rowBuffer.data());
                    } else {
                      s = VorelAnyRedecode(format, anyFlagsOf.front(), k.width, k.height, rowBytes, image.data(),
                                           &c.wordPos, &c.bitPos, coded.data(), flags, rowBuffer.data());
                    }
                    const std::string where = at + " entry " + std::to_string(entry);
                    EXPECT_EQ(s, direct.status) << where;
                    EXPECT_EQ(c, (Cursor{direct.end.wordPos, direct.end.bitPos})) << where;
                    EXPECT_TRUE(image.bytes() == direct.image) << where;
                    EXPECT_TRUE(image.GuardsIntact() && rowBuffer.GuardsIntact()) << where;
                  }
                }
              }
            }
          }
        }
      }
    }
  }
}

// On the vector route the routine's own checks still speak: a null row
// buffer of a progressive frame, a base address off its boundary.
TEST(EntryDecode, VectorRouteStatuses) {
  struct Case {
    const char* family;
    PixelFormat format;
    CodingFormat coding;
    bool nullRowBuffer;
    size_t baseOffset;
    CodecStatus status;
  };
  const Case cases[] = {
      {"YCbCrA8bv4224", pf::k2vuy, cf::kYCbCr8bv422p, true, 0, 15},
      {"YCbCrA8bv4224", pf::k2vuy, cf::kYCbCr8bv422i, true, 0, 0},
      {"YCbCrA8bv4224", pf::k2vuy, cf::kYCbCr8bv422p, false, 2, 16},
      {"YCbCrA8bv4224", pf::k2vuy, cf::kYCbCr8bv422i, false, 1, 16},
      {"YCbCrA8bv4224", pf::k2vuy, cf::kYCbCr8bv422p, false, 4, 0},
  };
  const int32_t width = 40, height = 4, rowBytes = 96;
  for (const Case& k : cases) {
    const FamilyRow& row = RowNamed(k.family);
    const Frame f = FrameOf(row, k.coding, width, height, 77);
    ASSERT_EQ(f.status, 0);
    GuardedImage want(height, rowBytes);
    Cursor w{5, 0};
    ASSERT_EQ(ScalarDecode(k.format, k.coding, width, height, rowBytes, want.base(), w, f.coded.data(),
                           std::vector<uint8_t>(AnyRowBuffer(width)).data()),
              0);
    GuardedImage out(height, rowBytes, k.baseOffset);
    std::vector<uint8_t> rowBuffer(AnyRowBuffer(width));
    Cursor c{0, 0};
    const std::string label = Label(row) + " " + CodingTag(k.coding) + " " + std::to_string(k.nullRowBuffer) + " " +
                              std::to_string(k.baseOffset);
    EXPECT_EQ(Decode(row, k.format, width, height, rowBytes, out.base(), c, f.coded.data(), kVec | kSse,
                     k.nullRowBuffer ? nullptr : rowBuffer.data()),
              k.status)
        << label;
    if (k.status == 15) {
      EXPECT_EQ(c, (Cursor{5, 0})) << label;
    } else {
      const size_t used = StoredBytes(k.format, width);
      EXPECT_EQ(out.Packed(used), want.Packed(used)) << label;
      EXPECT_EQ(c, w) << label;
    }
  }
}

// Interlaced codings never need the row buffer; progressive ones refuse a
// null one after the header.
TEST(EntryDecode, RowBufferOnlyForProgressiveCodings) {
  const int32_t width = 10, height = 3;
  for (const FamilyRow& row : Rows()) {
    for (const CodingFormat coding : OwnCodings(row)) {
      const bool interlaced = Interlaced(row, coding);
      const PixelFormat format = SourceOf(row, coding).first;
      const int32_t stride = static_cast<int32_t>(StoredBytes(format, width));
      const Frame f = FrameOf(row, coding, width, height, 8);
      ASSERT_EQ(f.status, 0);
      GuardedImage want(height, stride);
      std::vector<uint8_t> rowBuffer(AnyRowBuffer(width));
      Cursor w{0, 0};
      ASSERT_EQ(Decode(row, format, width, height, stride, want.base(), w, f.coded.data(), 0, rowBuffer.data()), 0);
      GuardedImage out(height, stride);
      Cursor c{0, 0};
      const std::string label = Label(row) + " " + CodingTag(coding);
      EXPECT_EQ(Decode(row, format, width, height, stride, out.base(), c, f.coded.data(), 0, nullptr),
                interlaced ? 0 : 15)
          << label;
      if (interlaced) {
        EXPECT_EQ(out.Packed(static_cast<size_t>(stride)), want.Packed(static_cast<size_t>(stride))) << label;
        EXPECT_EQ(c, w) << label;
        Cursor n{0, 0};
        EXPECT_EQ(Decode(row, format, width, height, stride, nullptr, n, f.coded.data(), 0, nullptr), 11) << label;
        EXPECT_EQ(n, (Cursor{5, 0})) << label;
      } else {
        EXPECT_EQ(c, (Cursor{5, 0})) << label;
        EXPECT_TRUE(out.OnlyRowsWritten(0)) << label;
      }
    }
  }
}

// What each kind of pair passes: ycbcrMatrix to the Y'CbCr targets, opaque
// alpha to the targets with alpha of a coding without it.
TEST(EntryDecode, MatrixAndAlphaFillPassed) {
  struct Case {
    const char* family;
    PixelFormat source;
    std::vector<uint8_t> pixel;  // one pixel of `source`
    uint32_t flags;
    PixelFormat format;
    int32_t matrix;
    std::vector<uint8_t> want;
  };
  const Case cases[] = {
      // One red pixel, alpha 77. " rGB" into "VUYA": Cr, Cb, Y', opaque alpha
      // 235; BT.601 and BT.709.
      {"RGBA8bf", 32, {77, 255, 0, 0}, 2, pf::kVUYA, 0, {240, 91, 81, 235}},
      {"RGBA8bf", 32, {77, 255, 0, 0}, 2, pf::kVUYA, 1, {240, 103, 62, 235}},
      // "ArGB" keeps the decoded alpha, on the video scale: (219 x 77 + 126) /
      // 255 + 16.
      {"RGBA8bf", 32, {77, 255, 0, 0}, 3, pf::kVUYA, 0, {240, 91, 81, (219 * 77 + 126) / 255 + 16}},
      {"RGBA8bf", 32, {77, 255, 0, 0}, 1, pf::kVUYA, 2, {240, 102, 62, (219 * 77 + 126) / 255 + 16}},
      // Into 24 alpha is dropped, from either coding.
      {"RGBA8bf", 32, {77, 255, 0, 0}, 1, 24, 0, {255, 0, 0}},
      {"RGBA8bf", 32, {77, 255, 0, 0}, 0, 24, 0, {255, 0, 0}},
      {"RGBA8bf", 32, {77, 255, 0, 0}, 2, 32, 0, {255, 255, 0, 0}},
      {"RGBA8bf", 32, {77, 255, 0, 0}, 3, 32, 0, {77, 255, 0, 0}},
  };
  for (const Case& k : cases) {
    const FamilyRow& row = RowNamed(k.family);
    GuardedImage image(1, static_cast<int32_t>(k.pixel.size()));
    image.Fill(k.pixel, k.pixel.size());
    const Frame f = Encode(row, k.source, k.flags, image, 1, {}, 0, 0);
    ASSERT_EQ(f.status, 0);
    GuardedImage out(1, 16);
    std::vector<uint8_t> rowBuffer(AnyRowBuffer(1));
    Cursor c{0, 0};
    EXPECT_EQ(Decode(row, k.format, 1, 1, 16, out.base(), c, f.coded.data(), 0, rowBuffer.data(), k.matrix), 0);
    EXPECT_EQ(out.Packed(k.want.size()), k.want) << k.family << " " << FormatText(k.format) << " flags " << k.flags;
  }
}

// A layout with alpha decoded from a coding without alpha gets opaque alpha,
// from one with alpha the coded alpha.
TEST(EntryDecode, AlphaOfCodingsWithAndWithoutAlpha) {
  struct Case {
    const char* family;
    PixelFormat format;
    int alphaByte;
    uint8_t opaque;
    uint32_t interlaced;  // coding flags bit 1
  };
  const Case cases[] = {{"YCbCrA8bv4444", 32, 0, 255, 2}};
  const int32_t width = 6, height = 2;
  for (const Case& k : cases) {
    const FamilyRow& row = RowNamed(k.family);
    const size_t used = StoredBytes(k.format, width);
    GuardedImage image(height, static_cast<int32_t>(used));
    image.Fill(vorel::test::RandomBytes(used * height, 2), used);
    const std::vector<uint8_t> src = image.Packed(used);
    for (const uint32_t flags : {k.interlaced, k.interlaced | 1u}) {
      const Frame f = Encode(row, k.format, flags, image, width);
      ASSERT_EQ(f.status, 0);
      GuardedImage out(height, static_cast<int32_t>(used));
      std::vector<uint8_t> rowBuffer(AnyRowBuffer(width));
      Cursor c{0, 0};
      ASSERT_EQ(Decode(row, k.format, width, height, static_cast<int32_t>(used), out.base(), c, f.coded.data(), 0,
                       rowBuffer.data()),
                0);
      const std::vector<uint8_t> got = out.Packed(used);
      for (size_t i = static_cast<size_t>(k.alphaByte); i < got.size(); i += 4) {
        EXPECT_EQ(got[i], (flags & 1u) ? src[i] : k.opaque) << k.family << " flags " << flags << " byte " << i;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Refusals and the cursor.

// Every entry point stops at a null cursor or buffer before reading or
// writing through the others, whatever the format and the other arguments.
TEST(Entry, NullCursorOrBufferFirst) {
  enum { kWord = 1, kBit = 2, kCoded = 4 };
  struct Case {
    int nulls;
    CodecStatus status;
  };
  const Case cases[] = {{kWord, 12},         {kBit, 13},         {kCoded, 14},        {kWord | kBit | kCoded, 12},
                        {kBit | kCoded, 13}, {kWord | kBit, 12}, {kWord | kCoded, 12}};
  for (const FamilyRow& row : Rows()) {
    std::vector<PixelFormat> formats = CodedFormats(row);
    for (const PixelFormat f : UncodedFormats(row)) formats.push_back(f);
    for (const PixelFormat f : UndecodedFormats(row)) formats.push_back(f);
    for (const Case& k : cases) {
      for (const PixelFormat format : formats) {
        for (const bool zeroAndNull : {false, true}) {
          std::vector<uint8_t> coded(64, 0);
          PutHeader(coded.data() + 1, OwnCodings(row).back());
          const std::vector<uint8_t> before = coded;
          std::vector<uint8_t> image(256, 0x40), rowBuffer(256, 0x33);
          Cursor c{0, 3};
          int32_t* wp = (k.nulls & kWord) ? nullptr : &c.wordPos;
          uint32_t* bp = (k.nulls & kBit) ? nullptr : &c.bitPos;
          uint8_t* cb = (k.nulls & kCoded) ? nullptr : coded.data() + 1;
          const int32_t w = zeroAndNull ? 0 : 4;
          uint8_t* base = zeroAndNull ? nullptr : image.data();
          uint8_t* rows = zeroAndNull ? nullptr : rowBuffer.data();
          const std::string label = Label(row) + " " + FormatText(format) + " nulls " + std::to_string(k.nulls);
          EXPECT_EQ(row.entry->encode(format, 0, w, 2, 16, base, 0, wp, bp, cb), k.status) << label;
          EXPECT_EQ(row.entry->decode(format, w, 2, 16, base, 0, wp, bp, cb, 3, rows), k.status) << label;
          EXPECT_EQ(row.entry->redecode(format, 0, w, 2, 16, base, 0, wp, bp, cb, 3, rows), k.status) << label;
          EXPECT_EQ(c, (Cursor{0, 3})) << label;
          EXPECT_EQ(coded, before) << label;
          EXPECT_EQ(image, std::vector<uint8_t>(256, 0x40)) << label;
          EXPECT_EQ(rowBuffer, std::vector<uint8_t>(256, 0x33)) << label;
        }
      }
    }
  }
}

// The decoder's cursor after each kind of refusal, on whole frames at word
// 1, the frame 0 to 3 bytes past a boundary; nothing written.
TEST(EntryDecode, CursorAfterRefusal) {
  enum Spoilt { kNone, kMarker, kForeign };
  enum Target { kLayout, kUndecoded, kNoRoutine, kVectorForm };
  struct Case {
    const char* what;
    Target target;
    size_t m;
    Spoilt spoil;
    uint32_t flags;  // decode flags
    int32_t sign;
    bool zeroWidth;
  };
  const Case cases[] = {
      {"wrong marker", kLayout, 0, kMarker, 0, 1, false},
      {"wrong marker, 3 bytes off", kLayout, 3, kMarker, 0, 1, false},
      {"coding of another family", kLayout, 0, kForeign, 0, 1, false},
      {"coding of another family, 2 bytes off", kLayout, 2, kForeign, 0, 1, false},
      {"format without a routine", kUndecoded, 0, kNone, 0, 1, false},
      {"format without a routine, 1 byte off", kUndecoded, 1, kNone, 0, 1, false},
      {"format without a routine, vector flags", kUndecoded, 0, kNone, kVec | kHost, 1, false},
      {"format with a coding but no routine", kNoRoutine, 0, kNone, 0, 1, false},
      {"vector route without SSE", kVectorForm, 0, kNone, kVec, 1, false},
      {"vector route without SSE, 1 byte off", kVectorForm, 1, kNone, kVec | kHost, -1, false},
      {"routine refuses the width", kLayout, 0, kNone, 0, 1, true},
      {"routine refuses the width, 3 bytes off", kLayout, 3, kNone, 0, -1, true},
  };
  for (const FamilyRow& row : Rows()) {
    for (const CodingFormat coding : OwnCodings(row)) {
      const Frame fr = FrameOf(row, coding, 6, 3, 3);
      ASSERT_EQ(fr.status, 0);
      for (const Case& k : cases) {
        std::vector<PixelFormat> targets;
        if (k.target == kLayout) targets.push_back(row.layouts.front().format);
        if (k.target == kUndecoded) targets = UndecodedFormats(row);
        if (k.target == kNoRoutine) targets = row.noRoutine;
        for (const auto& v : row.vectorForms) {
          if (k.target == kVectorForm && HasVectorForm(v.first, coding)) targets.push_back(v.first);
        }
        for (const PixelFormat format : targets) {
          // The frame at word 1, `m` bytes past a boundary.
          std::vector<uint8_t> mem(fr.coded.size() + 16, 0);
          std::memcpy(mem.data() + k.m + 4, fr.coded.data(), fr.coded.size() - 4);
          uint8_t* h = mem.data() + k.m + 4;
          if (k.spoil == kMarker) h[8] = 0;
          if (k.spoil == kForeign) PutHeader(h, ForeignCodings(row).back());
          const bool ours = k.spoil != kForeign;
          const int32_t stride = k.sign * 64;
          GuardedImage out(3, stride, 0, 0x77);
          std::vector<uint8_t> rowBuffer(AnyRowBuffer(6), 0x33);
          Cursor c{1, 0};
          const std::string label = Label(row) + " " + CodingTag(coding) + " " + k.what + " " + FormatText(format);
          EXPECT_EQ(Decode(row, format, k.zeroWidth ? 0 : 6, 3, stride, out.base(), c, mem.data() + k.m, k.flags,
                           rowBuffer.data()),
                    k.zeroWidth ? kVorelBadWidth : kVorelUnsupported)
              << label;
          const uint32_t bit = ours || row.realignForeign ? static_cast<uint32_t>(8 * k.m) : 0u;
          EXPECT_EQ(c, (Cursor{ours ? 6 : 1, bit})) << label;
          EXPECT_TRUE(out.OnlyRowsWritten(0)) << label;
          EXPECT_EQ(rowBuffer, std::vector<uint8_t>(rowBuffer.size(), 0x33)) << label;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Verify-decoder.

// Only the frame the encoder wrote for these arguments passes: its header
// form and exactly its coding, read at the buffer as given (no
// realignment). Before the header is judged, a format without a coding
// refuses; every other coding word refuses with the cursor as given; another
// form, a format without a routine or the vector route without SSE refuse
// after the advance. Nothing is written.
TEST(EntryRedecode, RefusalsAndTheCursor) {
  for (const FamilyRow& row : Rows()) {
    struct Case {
      std::string what;
      PixelFormat format;
      uint32_t codingFlags;
      const char* lead;
      uint8_t marker;
      CodingFormat stored;
      uint32_t decodeFlags;
      int32_t rowBytes;
      int32_t advance;
    };
    std::vector<Case> cases;
    std::vector<PixelFormat> formats;
    for (const Layout& l : row.layouts) formats.push_back(l.format);
    formats.insert(formats.end(), row.noRoutine.begin(), row.noRoutine.end());
    for (const auto& v : row.vectorForms) formats.push_back(v.first);
    for (const PixelFormat f : formats) {
      for (uint32_t flags = 0; flags < 4; ++flags) {
        const CodingFormat expected = ChoiceOf(row, f, flags);
        const bool runs = !Contains(row.noRoutine, f);
        for (const CodingFormat other : CodingsOf(row)) {
          if (other != expected)
            cases.push_back({"another coding of the family", f, flags, "Tuli", 0xFF, other, 0, 64, 0});
        }
        for (const Alias& a : row.aliases) {
          for (const HeaderForm& h : kForms) {
            cases.push_back({"alias not folded", f, flags, h.lead, h.marker, a.stored, 0, 64, 0});
          }
        }
        for (const CodingFormat other : ForeignCodings(row)) {
          if (other != expected) cases.push_back({"another family", f, flags, "Tuli", 0xFF, other, 0, 64, 0});
        }
        cases.push_back({"Drov", f, flags, "Drov", 0xFF, expected, 0, 64, 5});
        cases.push_back({"0xAD", f, flags, "Tuli", 0xAD, expected, 0, 64, 5});
        cases.push_back({"zero marker", f, flags, "Tuli", 0x00, expected, 0, 64, 5});
        if (!runs) cases.push_back({"no routine", f, flags, "Tuli", 0xFF, expected, 0, 64, 5});
        if (runs && HasVectorForm(f, expected)) {
          cases.push_back({"vector route without SSE", f, flags, "Tuli", 0xFF, expected, kVec, 64, 5});
          cases.push_back(
              {"vector route without SSE, negative", f, flags, "Tuli", 0xFF, expected, kVec | kHost, -64, 5});
        }
      }
    }
    for (const PixelFormat f : UncodedFormats(row)) {
      for (const CodingFormat c : OwnCodings(row)) {
        cases.push_back({"no coding for the format", f, 0, "Tuli", 0xFF, c, 0, 64, 0});
        cases.push_back({"no coding for the format", f, 3, "Tuli", 0xFF, c, 0, 64, 0});
      }
    }
    for (const Case& k : cases) {
      for (const size_t phase : {size_t{0}, size_t{3}}) {
        std::vector<uint8_t> mem(256 + 4, 0);
        uint8_t* coded = mem.data() + phase;
        PutHeader(coded + 8, k.stored, k.lead, k.marker);
        const std::vector<uint8_t> before = mem;
        GuardedImage out(2, k.rowBytes);
        std::vector<uint8_t> rowBuffer(512, 0x33);
        Cursor c{2, 9};
        const std::string label = Label(row) + " " + k.what + " " + FormatText(k.format) + " flags " +
                                  std::to_string(k.codingFlags) + " " + CodingTag(k.stored) + " phase " +
                                  std::to_string(phase);
        EXPECT_EQ(Redecode(row, k.format, k.codingFlags, 8, 2, k.rowBytes, out.base(), c, coded, k.decodeFlags,
                           rowBuffer.data()),
                  kVorelUnsupported)
            << label;
        EXPECT_EQ(c, (Cursor{2 + k.advance, 9})) << label;
        EXPECT_EQ(mem, before) << label;
        EXPECT_TRUE(out.OnlyRowsWritten(0)) << label;
        EXPECT_EQ(rowBuffer, std::vector<uint8_t>(512, 0x33)) << label;
      }
    }
  }
}

// The header is read at word wordPos whatever bitPos holds and the frame
// starts five words on at bitPos; the buffer is used as given, so a
// misaligned one decodes word by word from where it is and is warned with
// 20 after the whole frame. Coding flags above bit 1 take no part, nor
// keepAlpha for a format without alpha; a zero width is the routine's 8
// past the header.
TEST(EntryRedecode, HeaderPlaceBitPosAndMisalignedBuffer) {
  const int32_t width = 11, height = 4;
  for (const FamilyRow& row : Rows()) {
    for (const Layout& l : row.layouts) {
      const size_t used = UsedBytes(l, width);
      GuardedImage image(height, static_cast<int32_t>(used));
      image.Fill(PixelRows(used, height, 12), used);
      for (uint32_t flags = 0; flags < 4; ++flags) {
        const std::vector<uint8_t> want = Expected(l, flags, used, image.Packed(used));
        for (const Cursor start : {Cursor{0, 0}, Cursor{7, 5}}) {
          const Frame e = Encode(row, l.format, flags, image, width, start);
          ASSERT_EQ(e.status, 0);
          std::vector<uint32_t> asGiven = {flags, flags | 0xFFFFFFF0u, flags | 0x7Cu};
          if (!HasAlphaGroup(row, l.format)) asGiven.push_back(flags ^ 1u);
          for (size_t m = 0; m < 4; ++m) {
            const std::string label = Label(row) + " " + FormatText(l.format) + " flags " + std::to_string(flags) +
                                      " start " + std::to_string(start.wordPos) + " offset " + std::to_string(m);
            // The encoder hands an unaligned buffer on: the same bytes, 20.
            std::vector<uint8_t> mem(e.coded.size() + 8, 0);
            Cursor me = start;
            EXPECT_EQ(row.entry->encode(l.format, flags, width, height, static_cast<int32_t>(used), image.base(), 1,
                                        &me.wordPos, &me.bitPos, mem.data() + m),
                      m == 0 ? kVorelOk : kVorelMisalignedCodedBuffer)
                << label;
            EXPECT_EQ(me, e.end) << label;
            EXPECT_EQ(std::vector<uint8_t>(mem.begin() + static_cast<long>(m),
                                           mem.begin() + static_cast<long>(m + e.coded.size())),
                      e.coded)
                << label;
            for (const uint32_t codingFlags : asGiven) {
              GuardedImage out(height, static_cast<int32_t>(used));
              std::vector<uint8_t> rowBuffer(AnyRowBuffer(width));
              Cursor c = start;
              EXPECT_EQ(Redecode(row, l.format, codingFlags, width, height, static_cast<int32_t>(used), out.base(), c,
                                 mem.data() + m, kHost, rowBuffer.data()),
                        m == 0 ? kVorelOk : kVorelMisalignedCodedBuffer)
                  << label << " coding flags " << codingFlags;
              EXPECT_EQ(c, e.end) << label;
              EXPECT_EQ(out.Packed(used), want) << label;
              Cursor z = start;
              EXPECT_EQ(Redecode(row, l.format, codingFlags, 0, height, static_cast<int32_t>(used), out.base(), z,
                                 mem.data() + m, 0, rowBuffer.data()),
                        kVorelBadWidth)
                  << label;
              EXPECT_EQ(z, (Cursor{start.wordPos + 5, start.bitPos})) << label;
            }
          }
        }
      }
    }
  }
}

// For a format without alpha keepAlpha makes no difference to the
// verify-decoder, which reads what the decoder reads; a zero width gives the
// routine's 8 past the header.
TEST(EntryRedecode, KeepAlphaWithoutAlphaAndZeroWidth) {
  const int32_t width = 6, height = 3;
  for (const FamilyRow& row : Rows()) {
    for (const PixelFormat f : EncodedFormats(row)) {
      // (A format whose decoder is still to come has no verify-decoder.)
      if (HasAlphaGroup(row, f) || !Contains(DecodedFormats(row), f)) continue;
      const int32_t stride = static_cast<int32_t>((StoredBytes(f, width) + 15) / 16 * 16);
      GuardedImage image(height, stride);
      image.Fill(PixelRows(static_cast<size_t>(stride), height, 5), static_cast<size_t>(stride));
      for (const uint32_t interlaced : {0u, 2u}) {
        const Frame e = Encode(row, f, interlaced, image, width);
        ASSERT_EQ(e.status, 0);
        // What the coding's routine reads from the frame (the 4:4:4 family's
        // decoder refuses the 4:2:2 codings its encoder writes).
        GuardedImage want(height, stride);
        std::vector<uint8_t> rowBuffer(AnyRowBuffer(width));
        Cursor w{5, 0};
        ASSERT_EQ(ScalarDecode(f, ChoiceOf(row, f, interlaced), width, height, stride, want.base(), w, e.coded.data(),
                               rowBuffer.data()),
                  0);
        ASSERT_EQ(w, e.end);
        for (const uint32_t flags : {interlaced, interlaced | 1u}) {
          const std::string label = Label(row) + " " + FormatText(f) + " flags " + std::to_string(flags);
          GuardedImage out(height, stride);
          Cursor c{0, 0};
          EXPECT_EQ(Redecode(row, f, flags, width, height, stride, out.base(), c, e.coded.data(), 0, rowBuffer.data()),
                    0)
              << label;
          EXPECT_EQ(c, e.end) << label;
          EXPECT_EQ(out.Packed(static_cast<size_t>(stride)), want.Packed(static_cast<size_t>(stride))) << label;
          Cursor z{0, 0};
          EXPECT_EQ(Redecode(row, f, flags, 0, height, stride, out.base(), z, e.coded.data(), 0, rowBuffer.data()),
                    kVorelBadWidth)
              << label;
          EXPECT_EQ(z, (Cursor{5, 0})) << label;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Warnings and round trips.

// Statuses 16 to 20 come after the whole frame: a base address off its
// boundary gives the bytes, pixels and cursor of the aligned call.
TEST(Entry, WarningsAfterTheWholeFrame) {
  const int32_t width = 4, height = 3;
  for (const FamilyRow& row : Rows()) {
    for (const Layout& l : row.layouts) {
      if (!l.warnedBase) continue;
      const size_t used = UsedBytes(l, width);
      for (const uint32_t flags : {0u, 1u, 2u, 3u}) {
        GuardedImage image(height, static_cast<int32_t>(used));
        image.Fill(PixelRows(used, height, 9), used);
        const Frame e = Encode(row, l.format, flags, image, width);
        ASSERT_EQ(e.status, 0);
        GuardedImage src(height, static_cast<int32_t>(used), 2);
        src.Fill(image.Packed(used), used);
        const std::string label = Label(row) + " " + FormatText(l.format) + " flags " + std::to_string(flags);
        const Frame f = Encode(row, l.format, flags, src, width);
        EXPECT_EQ(f.status, kVorelMisalignedBaseAddr) << label;
        EXPECT_EQ(f.end, e.end) << label;
        EXPECT_EQ(f.coded, e.coded) << label;
        GuardedImage out(height, static_cast<int32_t>(used), 2);
        std::vector<uint8_t> rowBuffer(AnyRowBuffer(width));
        Cursor c{0, 0};
        EXPECT_EQ(Decode(row, l.format, width, height, static_cast<int32_t>(used), out.base(), c, e.coded.data(), 0,
                         rowBuffer.data()),
                  kVorelMisalignedBaseAddr)
            << label;
        EXPECT_EQ(c, e.end) << label;
        EXPECT_EQ(out.Packed(used), Expected(l, flags, used, image.Packed(used))) << label;
      }
    }
  }
}

// The images of the round trips: every width to 40 at heights 1, 3 and
// 1 + 7 x width mod 5, the four kinds of stride in turn, a little noise; and
// a few widths at heights 1, 2 and 5 with every kind of stride and smooth
// rows, a little noise and plain noise (raw rows).
struct Shape {
  int32_t width, height;
  int stride;  // 0 tight, 1 its negative, 2 tight + 4, 3 the negative of tight rounded up past a multiple of 16
  int noise;
};
std::vector<Shape> RoundTripShapes() {
  std::vector<Shape> v;
  int turn = 0;
  for (int32_t w = 1; w <= 40; ++w) {
    std::vector<int32_t> heights = {1, 3};
    if (const int32_t h = 1 + (7 * w) % 5; h != 1 && h != 3) heights.push_back(h);
    for (const int32_t h : heights) v.push_back({w, h, turn++ % 4, 9});
  }
  for (const int32_t w : {1, 2, 3, 6, 15, 16, 33, 64}) {
    for (const int32_t h : {1, 2, 5}) {
      for (int stride = 0; stride < 4; ++stride) {
        for (const int noise : {0, 9, 256}) v.push_back({w, h, stride, noise});
      }
    }
  }
  return v;
}

// Round trips of the native layouts: the family encoder and the universal
// one write the same frame; the family decoder, the universal decoder and
// both verify-decoders (the universal one takes the R'G'B' layouts only),
// by the vector route too where the layout has one, read it back into rows
// of the opposite stride and end on its cursor, writing nothing past the
// rows.
TEST(EntryRoundTrip, NativeLayoutsThroughEveryEntryPoint) {
  const std::vector<Shape> shapes = RoundTripShapes();
  uint32_t seed = 0;
  for (const FamilyRow& row : Rows()) {
    for (const Layout& l : row.layouts) {
      for (uint32_t flags = 0; flags < 4; ++flags) {
        const CodingFormat coding = ChoiceOf(row, l.format, flags);
        std::vector<uint32_t> decodeFlags = {0};
        if (HasVectorForm(l.format, coding)) decodeFlags.push_back(kVec | kSse);
        for (const Shape& k : shapes) {
          const int32_t width = k.width, height = k.height;
          const size_t used = UsedBytes(l, width);
          const int32_t tight = static_cast<int32_t>(used);
          const int32_t strides[] = {tight, -tight, tight + 4, -(tight + 16 - tight % 16)};
          const int32_t stride = strides[k.stride];
          GuardedImage image(height, stride);
          image.Fill(PixelRows(used, height, ++seed, k.noise), used);
          const std::string label = Label(row) + " " + FormatText(l.format) + " flags " + std::to_string(flags) + " " +
                                    std::to_string(width) + "x" + std::to_string(height) + " stride " +
                                    std::to_string(stride) + " noise " + std::to_string(k.noise);
          const Frame f = Encode(row, l.format, flags, image, width, {1, 3});
          ASSERT_EQ(f.status, 0) << label;
          Frame any{0, {1, 3}, std::vector<uint8_t>(f.coded.size(), 0)};
          any.status = VorelAnyEncode(l.format, flags, width, height, stride, image.base(), &any.end.wordPos,
                                      &any.end.bitPos, any.coded.data());
          EXPECT_EQ(any.status, 0) << label;
          EXPECT_EQ(any.end, f.end) << label;
          EXPECT_EQ(any.coded, f.coded) << label;
          const std::vector<uint8_t> want = Expected(l, flags, used, image.Packed(used));
          for (const uint32_t df : decodeFlags) {
            for (int d = 0; d < (l.rgb ? 4 : 3); ++d) {
              GuardedImage out(height, -stride);
              std::vector<uint8_t> rowBuffer(row.entry->imageBufferSize(flags, width));
              void* const rb = rowBuffer.data();
              const void* const coded = f.coded.data();
              Cursor c{1, 3};
              CodecStatus s = 0;
              if (d == 0) s = Decode(row, l.format, width, height, -stride, out.base(), c, coded, df, rb);
              if (d == 1) {
                s = VorelAnyDecode(l.format, width, height, -stride, out.base(), 0, &c.wordPos, &c.bitPos, coded, df,
                                   rb);
              }
              if (d == 2) s = Redecode(row, l.format, flags, width, height, -stride, out.base(), c, coded, df, rb);
              if (d == 3) {
                s = VorelAnyRedecode(l.format, flags, width, height, -stride, out.base(), &c.wordPos, &c.bitPos, coded,
                                     df, rb);
              }
              ASSERT_EQ(s, 0) << label << " decoder " << d << " flags " << df;
              EXPECT_EQ(c, f.end) << label << " decoder " << d;
              ASSERT_EQ(out.Packed(used), want) << label << " decoder " << d << " flags " << df;
              EXPECT_TRUE(out.OnlyRowsWritten(used)) << label << " decoder " << d;
            }
          }
        }
      }
    }
  }
}

}  // namespace
