// The offered-format lists as data: per coding pair and kind of list, four
// segments (A always; B unless both conditions hold; C with other models;
// D with other models at normal accuracy; an FXTC list is A, then B at
// normal accuracy), read at compile time from their texts, less the codes
// no decoder writes for the coding. The family decompressors change a few
// segments of the generic lists.
#include "components/offered_formats.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "components/components.h"
#include "core/coding_format.h"

namespace vorel::components {
namespace {

// The two numeric formats are matched first, as they are numbers and not character codes. Any
// other token must have four characters, since exactly four are read.
constexpr uint32_t Code(std::string_view token) {
  if (token == "32") return 32;
  if (token == "16") return 16;
  return VOREL_FOURCC(token[0], token[1], token[2], token[3]);
}

// Runs of 4:2:2 codes that always stand whole and in this order; the codes
// from "2VUY" and "YUYV" on are Windows codes stored little-endian.
constexpr std::string_view kRun2vuy = "2vuy 2Vuy 2VUY uyvy CYDH 224Y VNYU YVYU";
constexpr std::string_view kRunYuvs = "yuvs YUYV 224V VNUY 2YUY VYUY UYVY";
constexpr std::string_view kRunYuvu = "yuvu yuv2";

// The values index the lists, the compiled segments and the take array, and their order is the
// order in which segments are written out.
enum Segment { kA, kB, kC, kD, kSegments };
// A ListKind is cast to int to index the lists, so its values must run from 0 in the order full,
// standard, FXTC.
constexpr int kKinds = 3;

struct Pair {
  // Both codings share every list. The progressive one is also the key by which kChanges names the
  // pair.
  CodingFormat progressive, interlaced;
  uint32_t codecType;
  bool ycbcr;    // a Y'CbCr coding ("r4fl" is of its own model)
  bool signedChroma;  // the "Tul4" pair, the only one that decodes into "yuvu" and "yuv2"
  // An upper bound for the pair's row buffer in bytes; RowBufferBound takes the largest over the
  // pairs a decompressor serves.
  uint64_t (*rowBuffer)(uint64_t width);
  std::string_view lists[kKinds][kSegments];  // full, standard, FXTC
};

// Eight bytes a pixel plus room for three more pixels: a width of 1920 gives 15384.
constexpr uint64_t Bytes8(uint64_t w) { return 8 * w + 24; }
constexpr uint64_t Bytes4(uint64_t w) { return 4 * w + 12; }
// Counts whole pixel pairs, so an odd last pixel adds nothing: a width of 5 gives 4 * 2 + 12 = 20.
constexpr uint64_t Pairs4(uint64_t w) { return 4 * (w >> 1) + 12; }
constexpr uint64_t Pairs6(uint64_t w) { return 6 * (w >> 1) + 18; }
// The 10-bit 4:2:2 rows also hold a packed row of 128-byte blocks.
constexpr uint64_t Packed(uint64_t w) { return (4 * ((4 * (w >> 1) + 2) / 3) + 127) / 128 * 128; }
// The packed row wins at narrow widths because it is rounded up to 128 bytes: a width of 2 gives
// 32 against 128, while 1920 gives 7704 against 5120.
constexpr uint64_t Pairs8Packed(uint64_t w) { return std::max(8 * (w >> 1) + 24, Packed(w)); }
constexpr uint64_t Pairs12Packed(uint64_t w) { return std::max(12 * (w >> 1) + 36, Packed(w)); }
// Unlike Pairs4 this rounds an odd width up to a whole pair: a width of 5 gives 4 * 3 + 12 = 24.
constexpr uint64_t RoundedPairs4(uint64_t w) { return 4 * ((w + 1) >> 1) + 12; }

using codec_type::kTul1;
using codec_type::kTul2;
using codec_type::kTul3;
using codec_type::kTul4;
using codec_type::kTul5;
using codec_type::kTul6;
using codec_type::kTul7;

// The order of the tokens in these texts is the order in which OfferedFormats writes the codes, so
// moving a token changes the offered list. A text may name codes that Decodable later drops for
// the pair using it.
constexpr std::string_view kRgbRunsD = "r408 v408 v210 V210 run2vuy runYuvs runYuvu";
constexpr std::string_view k444B = "run2vuy runYuvs runYuvu v210 V210 v216 Y216";
constexpr std::string_view k444StandardB = "run2vuy runYuvs runYuvu v210 V210";
constexpr std::string_view k10bit444B = "v408 VUYA r408 v210 V210 v216 Y216 run2vuy runYuvs runYuvu";
constexpr std::string_view k10bit444StandardB = "v408 r408 v210 V210 run2vuy runYuvs runYuvu";
constexpr std::string_view kRgb10A = "F10k F210 R10k r210 S10k S210 b48r b64a L64A A46L";
// The same codes as kRgb10A, with the 16-bit formats that carry alpha moved to the front for the
// codings with alpha. The other pairs of texts with and without the A follow the same idea.
constexpr std::string_view kRgbA10A = "b64a L64A A46L b48r F10k F210 R10k r210 S10k S210";
constexpr std::string_view kRgb8A = "32 VRGB F10k F210 R10k r210 S10k S210 b48r b64a L64A A46L";
constexpr std::string_view kRgbA8A = "32 b64a L64A A46L VRGB F10k F210 R10k r210 S10k S210 b48r";
constexpr std::string_view kRgbFromYcc = "S10k S210 R10k r210 F10k F210 b48r b64a L64A A46L";
constexpr std::string_view kRgbAFromYcc = "b64a L64A A46L b48r S10k S210 R10k r210 F10k F210";
constexpr std::string_view kDeepFromYcc = "b48r b64a L64A A46L";
constexpr std::string_view kDeepAFromYcc = "b64a L64A A46L b48r";
// In the 10-bit pairs this serves both as segment D of the full list and as segment B of the FXTC
// list; both are taken at normal accuracy only.
constexpr std::string_view k10bitRest = "S10k S210 R10k r210 F10k F210 VRGB 32";
constexpr std::string_view k10bitARest = "VRGB 32 S10k S210 R10k r210 F10k F210";

// Each row gives its codings, owner, flags and row size, then one brace per kind with segments A
// to D. Segments C and D of an FXTC list are never taken. The row's position is the pair index
// used in kCompiled.
constexpr Pair kPairs[] = {
    {cf::kRGB10bfp, cf::kRGB10bfi, kTul7, false, false, &Bytes8,
     {{kRgb10A, "32 VRGB 16", "r4fl V416", "v410 r408 v408 VUYA v216 Y216 v210 V210 run2vuy runYuvs runYuvu"},
      {"b48r b64a", "32 16", "r4fl", kRgbRunsD},
      {kRgb10A, "32 VRGB 16", "", ""}}},
    {cf::kRGBA10bfp, cf::kRGBA10bfi, kTul7, false, false, &Bytes8,
     {{kRgbA10A, "32 VRGB 16", "r4fl V416", "r408 v408 VUYA v410 v216 Y216 v210 V210 run2vuy runYuvu"},
      {"b64a b48r", "32 16", "r4fl", kRgbRunsD},
      {kRgbA10A, "32 VRGB 16", "", ""}}},
    {cf::kRGB8bfp, cf::kRGB8bfi, kTul1, false, false, &Bytes4,
     {{kRgb8A, "16", "r4fl v410 V416", "r408 v408 VUYA v210 V210 v216 Y216 run2vuy runYuvs runYuvu"},
      {"32 b48r b64a", "16", "r4fl", kRgbRunsD},
      {kRgb8A, "16", "", ""}}},
    {cf::kRGBA8bfp, cf::kRGBA8bfi, kTul1, false, false, &Bytes4,
     {{kRgbA8A, "16", "r4fl V416 v410", "r408 v408 VUYA v210 V210 v216 Y216 run2vuy runYuvs runYuvu"},
      {"32 b64a b48r", "16", "r4fl", kRgbRunsD},
      {kRgbA8A, "16", "", ""}}},
    {cf::kYCbCr8bv444p, cf::kYCbCr8bv444i, kTul2, true, false, &Bytes4,
     {{"v408 VUYA v410 V416 r4fl r408", k444B, "b48r b64a L64A A46L S10k S210 R10k r210 F10k F210", "VRGB 32"},
      {"v408 r408 r4fl", k444StandardB, "b48r b64a", "32"},
      {kRgbFromYcc, "VRGB 32", "", ""}}},
    {cf::kYCbCrA8bv4444p, cf::kYCbCrA8bv4444i, kTul2, true, false, &Bytes4,
     {{"v408 VUYA V416 r408 r4fl v410", k444B, "b64a L64A A46L S10k S210 R10k r210 F10k F210", "VRGB 32"},
      {"v408 r408 r4fl", k444StandardB, "b64a b48r", "32"},
      {kRgbAFromYcc, "VRGB 32", "", ""}}},
    {cf::kYCbCr8bu444p, cf::kYCbCr8bu444i, kTul2, true, false, &Bytes4,
     {{"r408 v408 VUYA v410 V416 r4fl", k444B, "b48r b64a L64A A46L S10k S210 R10k r210 F10k F210", "VRGB 32"},
      {"r408 v408 r4fl", k444StandardB, "b48r b64a", "32"},
      {kRgbFromYcc, "VRGB 32", "", ""}}},
    {cf::kYCbCrA8bu4444p, cf::kYCbCrA8bu4444i, kTul2, true, false, &Bytes4,
     {{"r408 v408 VUYA V416 r4fl v410", k444B, "b64a L64A A46L S10k S210 R10k r210 F10k F210", "VRGB 32"},
      {"r408 v408 r4fl", k444StandardB, "b64a b48r", "32"},
      {kRgbAFromYcc, "VRGB 32", "", ""}}},
    {cf::kYCbCr10bv444p, cf::kYCbCr10bv444i, kTul5, true, false, &Bytes8,
     {{"v410 V416 r4fl", k10bit444B, kDeepFromYcc, k10bitRest},
      {"r4fl", k10bit444StandardB, "b48r b64a", "32"},
      {kDeepFromYcc, k10bitRest, "", ""}}},
    {cf::kYCbCrA10bv4444p, cf::kYCbCrA10bv4444i, kTul5, true, false, &Bytes8,
     {{"V416 r4fl v410", k10bit444B, kDeepAFromYcc, k10bitARest},
      {"r4fl", k10bit444StandardB, "b64a b48r", "32"},
      {kDeepAFromYcc, k10bitARest, "", ""}}},
    {cf::kYCbCr8bv422p, cf::kYCbCr8bv422i, kTul3, true, false, &Pairs4,
     {{"run2vuy runYuvs runYuvu v210 V210 v216 Y216 v408 VUYA v410 V416 r408 r4fl", "",
       "S10k S210 R10k r210 F10k F210 b48r b64a L64A A46L", "VRGB 32"},
      {"run2vuy runYuvs runYuvu v210 V210 v408 r408 r4fl", "", "b48r b64a", "32"},
      {kRgbFromYcc, "VRGB 32", "", ""}}},
    {cf::kYCbCrA8bv4224p, cf::kYCbCrA8bv4224i, kTul3, true, false, &Pairs6,
     {{"v408 VUYA V416 r408 r4fl run2vuy runYuvs runYuvu v210 V210 v216 Y216 v410", "",
       "b64a L64A A46L S10k S210 R10k r210 F10k F210 b48r", "VRGB 32"},
      {"v408 r408 r4fl run2vuy runYuvs runYuvu v210 V210", "", "b64a b48r", "32"},
      {kDeepAFromYcc, k10bitARest, "", ""}}},
    {cf::kYCbCr10bv422p, cf::kYCbCr10bv422i, kTul6, true, false, &Pairs8Packed,
     {{"v210 V210 v216 Y216 v410 V416 r4fl", "run2vuy runYuvs runYuvu v408 VUYA r408", kDeepFromYcc, k10bitRest},
      {"v210 V210 r4fl", "run2vuy runYuvs runYuvu v408 r408", "b48r b64a", "32"},
      {kDeepFromYcc, k10bitRest, "", ""}}},
    {cf::kYCbCrA10bv4224p, cf::kYCbCrA10bv4224i, kTul6, true, false, &Pairs12Packed,
     {{"V416 r4fl v210 V210 v216 Y216 v410", "v408 VUYA r408 run2vuy runYuvs runYuvu", kDeepAFromYcc, k10bitARest},
      {"r4fl v210 V210", "v408 r408 run2vuy runYuvs runYuvu", "b64a b48r", "32"},
      {kDeepAFromYcc, k10bitARest, "", ""}}},
    {cf::kYCbCr8bw422p, cf::kYCbCr8bw422i, kTul4, true, true, &RoundedPairs4,
     {{"runYuvu", "", "", ""}, {"runYuvu", "", "", ""}, {"runYuvu", "", "", ""}}},
};
constexpr size_t kPairCount = std::size(kPairs);
static_assert(kPairCount == 15);

// A family decompressor's own segments in place of the generic ones.
struct Change {
  // A change replaces the whole segment for this codec type, so its text must repeat the codes
  // that are to stay.
  uint32_t codecType;
  CodingFormat pair;  // its progressive coding
  ListKind kind;
  Segment segment;
  std::string_view codes;
};
// Each entry names a progressive coding but holds for the interlaced one too, as both resolve to
// the same pair. The position of an entry is also its index in Compiled::changes.
constexpr Change kChanges[] = {
    {kTul7, cf::kRGBA10bfp, ListKind::kFull, kD,
     "r408 v408 VUYA v410 v216 Y216 v210 V210 run2vuy runYuvs runYuvu"},
    {kTul5, cf::kYCbCrA10bv4444p, ListKind::kFull, kA, "V416 v410 r4fl"},
    {kTul5, cf::kYCbCrA10bv4444p, ListKind::kStandard, kA, "r4fl v408"},
    {kTul5, cf::kYCbCrA10bv4444p, ListKind::kStandard, kB, "r408 v210 V210 run2vuy runYuvs"},
    {kTul6, cf::kYCbCr10bv422p, ListKind::kStandard, kD, ""},
};
// The families' other changes (no "yuvu" run, no "b48r" in the Y'CbCr
// families) are within what every list drops below.

// Whether a decoder writes the code for the pair: "V210", "uyvy" and "224V"
// never; "yuvu" and "yuv2" only for the signed-chroma pair; "b48r" only for
// the R'G'B' codings.
constexpr bool Decodable(uint32_t code, const Pair& pair) {
  // Case matters here: "V210" is dropped while "v210" stays, and "uyvy" is dropped while "UYVY"
  // stays.
  if (code == Code("V210") || code == Code("uyvy") || code == Code("224V")) return false;
  if ((code == Code("yuvu") || code == Code("yuv2")) && !pair.signedChroma) return false;
  if (code == Code("b48r") && pair.ycbcr) return false;
  return true;
}

// A fixed capacity lets the lists be built as constants. The longest segments now, the full A
// segments of the two 8-bit 4:2:2 pairs of kTul3, keep 22 codes after the drops.
constexpr size_t kSegmentCapacity = 32;
// Only the first count entries are codes; the rest are zero and must not be read as formats.
struct Codes {
  std::array<uint32_t, kSegmentCapacity> codes{};
  size_t count = 0;
};

// Splits the text at spaces and adds the codes that the pair can use. A run's name is expanded by
// calling Append on the run's text, which goes one level deep because the runs hold plain codes
// only.
constexpr void Append(Codes& out, std::string_view text, const Pair& pair) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view token = text.substr(at, end - at);
    // Steps over one space, so tokens must be parted by exactly one. In "32 16" this goes to 3 and
    // then, after the last token, to 6, which ends the loop.
    at = end + 1;
    // The run names are tested before Code sees the token, which would otherwise take their first
    // four letters as a format.
    if (token == "run2vuy") {
      Append(out, kRun2vuy, pair);
    } else if (token == "runYuvs") {
      Append(out, kRunYuvs, pair);
    } else if (token == "runYuvu") {
      Append(out, kRunYuvu, pair);
    } else if (Decodable(Code(token), pair)) {
      out.codes[out.count++] = Code(token);  // a segment past its capacity fails to compile
    }
  }
}

// Every segment of every list of every decompressor's pairs, compiled once:
// index 0 the generic decompressor, then one per family change.
struct Compiled {
  Codes segments[kPairCount][kKinds][kSegments];
  Codes changes[std::size(kChanges)];
};

constexpr Compiled Compile() {
  Compiled c{};
  for (size_t p = 0; p < kPairCount; ++p)
    for (int k = 0; k < kKinds; ++k)
      for (int s = 0; s < kSegments; ++s) Append(c.segments[p][k][s], kPairs[p].lists[k][s], kPairs[p]);
  for (size_t i = 0; i < std::size(kChanges); ++i) {
    // The matching pair is handed on so that a change's codes pass the same Decodable test as the
    // generic ones.
    for (const Pair& pair : kPairs)
      if (pair.progressive == kChanges[i].pair) Append(c.changes[i], kChanges[i].codes, pair);
  }
  return c;
}
// Being constexpr, this does all the parsing during compilation; at run time the functions below
// only pick and copy segments.
constexpr Compiled kCompiled = Compile();

bool Serves(uint32_t codecType, const Pair& pair) {
  return codecType == 0 || codecType == codec_type::kTul0 || codecType == pair.codecType;
}

// A family's change wins over the generic segment. For the full list of kYCbCrA10bv4444p, segment
// A is "V416 v410 r4fl" for kTul5 but "V416 r4fl v410" for the generic decompressor, whose codec
// type matches no change.
const Codes& SegmentOf(uint32_t codecType, size_t pair, ListKind kind, Segment segment) {
  for (size_t i = 0; i < std::size(kChanges); ++i) {
    const Change& c = kChanges[i];
    if (c.codecType == codecType && c.pair == kPairs[pair].progressive && c.kind == kind && c.segment == segment)
      return kCompiled.changes[i];
  }
  return kCompiled.segments[pair][static_cast<int>(kind)][segment];
}

}  // namespace

// Finds the coding's pair, chooses segments by kind and conditions, and writes their codes in
// segment order. It returns the number written, which is 0 for an unlisted coding or one of
// another family.
size_t OfferedFormats(uint32_t codecType, CodingFormat coding, ListKind kind, OfferConditions conditions,
                      uint32_t* out, size_t capacity) {
  size_t pair = 0;
  while (pair < kPairCount && kPairs[pair].progressive != coding && kPairs[pair].interlaced != coding) ++pair;
  // The index is tested first, since it is past the table's end when no pair matched.
  if (pair == kPairCount || !Serves(codecType, kPairs[pair])) return 0;
  const bool high = conditions.highAccuracy;
  const bool other = conditions.otherModels;
  bool take[kSegments];
  // An FXTC list depends on accuracy alone; otherModels has no effect on it.
  if (kind == ListKind::kFxtc) {
    take[kA] = true;
    take[kB] = !high;
    take[kC] = take[kD] = false;
  } else {
    take[kA] = true;
    // With neither condition, or high accuracy alone, the list is A and B; with other models alone
    // it is all four; with both it is A and C. For the full list of kRGB8bfp that makes 13, 35 and
    // 15 codes.
    take[kB] = !(other && high);
    take[kC] = other;
    take[kD] = other && !high;
  }
  size_t n = 0;
  for (int s = 0; s < kSegments; ++s) {
    if (!take[s]) continue;
    const Codes& codes = SegmentOf(codecType, pair, kind, static_cast<Segment>(s));
    // A list longer than the capacity is cut at that point, and the count returned is then the
    // capacity.
    for (size_t i = 0; i < codes.count && n < capacity; ++i) out[n++] = codes.codes[i];
  }
  return n;
}

// Tells whether the format stands in any segment of any kind of list for the coding, whatever the
// conditions, so a true answer does not mean that a given OfferedFormats call returns it.
bool Serves(uint32_t codecType, CodingFormat coding, uint32_t format) {
  for (size_t pair = 0; pair < kPairCount; ++pair) {
    if (kPairs[pair].progressive != coding && kPairs[pair].interlaced != coding) continue;
    if (!Serves(codecType, kPairs[pair])) return false;
    for (int k = 0; k < kKinds; ++k)
      for (int s = 0; s < kSegments; ++s) {
        const Codes& codes = SegmentOf(codecType, pair, static_cast<ListKind>(k), static_cast<Segment>(s));
        // The search stops at count, because the zero entries behind it would otherwise match a
        // format of 0.
        const auto end = codes.codes.begin() + static_cast<ptrdiff_t>(codes.count);
        if (std::find(codes.codes.begin(), end, format) != end) return true;
      }
    // A coding belongs to one pair only, so there is nothing to gain from looking further.
    return false;
  }
  return false;
}

uint64_t RowBufferBound(uint32_t codecType, int32_t width) {
  // Widths below 1 count as 1, which also keeps a negative width from turning into a huge unsigned
  // one.
  const auto w = static_cast<uint64_t>(std::max(width, 1));
  // Stays 0 for a codec type that serves no pair. At a width of 1920, kTul3 gets 5778 from its
  // alpha pair, against 3852 without alpha, and the generic decompressor gets 15384.
  uint64_t bound = 0;
  for (const Pair& pair : kPairs)
    if (Serves(codecType, pair)) bound = std::max(bound, pair.rowBuffer(w));
  return bound;
}

}  // namespace vorel::components
