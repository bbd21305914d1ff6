// The compressors: their instance handlers, their queries, sequence
// setup and frame coding (the coding choice, BandCompress and its
// verification), their selector table (one template for the kind) and
// their entry points. Their settings handlers (the settings lists, the
// dialog's merge, the settings as text) are in compressor_settings.cpp,
// which the table reaches through compressor_settings.h.
#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "components/compressor_settings.h"
#include "components/dispatch.h"
#include "components/extensions.h"
#include "components/family_binding.h"
#include "components/instance.h"
#include "components/kinds.h"
#include "components/verification.h"
#include "core/byte_order.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"
#include "core/pixel_formats.h"

namespace vorel::components {
namespace {

using namespace codec_type;

// The record's three shapes.
enum class Shape : uint8_t {
  kGeneric,       // every field: the codec type is the sequence's
  kFamily,        // a fixed codec type
  kSignedChroma,  // "Tul4": no host checks, "Dest", "Vide", "Rnge" or alpha; three settings
};

// The work figure of a compression-time estimate: (w x h x perPixel + add) / divisor.
struct TimeFigure {
  uint64_t perPixel, add, divisor;
};

struct CompressorTraits {
  uint32_t codecType;  // 0: the generic compressor (its codec type is the record's)
  Shape shape;
  TimeFigure time;  // the generic compressor's by its codec type
  // The codec types whose codings bound the coded size and the verification
  // row buffer: a family's own and those its encoder hands other sources to.
  std::array<uint32_t, 4> covers;
  FieldRule fieldRule;   // of "fiel" at sequence setup
  uint32_t fallback;     // the source format asked for when setup stops early
  bool deepRgb;          // "b48r" is accepted
  bool signedSources;    // "yuv2" and "yuvu" are accepted
  bool publishesGamma;   // records the source gamma and publishes "Gama"
  uint8_t published;     // the settings SetSettings publishes (bits in the settings' order)
  bool standardV408;     // "v410" becomes "v408" on a host taking standard formats only
};

using Globals = VorelCompressorGlobals;

constexpr uint32_t kLossless = 0x400;
// A stored frame: the header, at most the coding's coded-size bound of
// coded data, and the 20 bytes every frame carries after its coded data
// (the cursor counts them, so does the frame's size).
constexpr int32_t kHeaderBytes = 20;
constexpr int32_t kTrailingBytes = 20;
constexpr int32_t kFrameOverhead = kHeaderBytes + kTrailingBytes;
constexpr uint32_t kDepthWithAlpha = 32;

// Source formats, as the host's codes.
constexpr uint32_t kRgbSet[] = {32,          Fcc("A46L"), Fcc("F10k"), Fcc("F210"), Fcc("L64A"), Fcc("R10k"),
                                Fcc("S10k"), Fcc("S210"), Fcc("VRGB"), Fcc("b64a"), Fcc("r210")};
constexpr uint32_t kYccSet[] = {Fcc("224V"), Fcc("224Y"), Fcc("2VUY"), Fcc("2Vuy"), Fcc("2YUY"), Fcc("2vuy"),
                                Fcc("CYDH"), Fcc("UYVY"), Fcc("V210"), Fcc("V416"), Fcc("VNUY"), Fcc("VNYU"),
                                Fcc("VUYA"), Fcc("VYUY"), Fcc("Y216"), Fcc("YUYV"), Fcc("YVYU"), Fcc("r408"),
                                Fcc("r4fl"), Fcc("uyvy"), Fcc("v210"), Fcc("v216"), Fcc("v408"), Fcc("v410"),
                                Fcc("yuvs")};
constexpr uint32_t kFoldedTo32[] = {24, Fcc("24BG"), Fcc("ABGR"), Fcc("RGBA"), Fcc("BGRA")};

template <size_t N>
constexpr bool In(const uint32_t (&set)[N], uint32_t code) {
  return std::find(std::begin(set), std::end(set), code) != std::end(set);
}

// Whether a codec type is one of the families' (not the generic "Tul0").
constexpr bool FamilyCodecType(uint32_t codecType) { return CodecTypeSlot(codecType) != 0; }

// Whether the compressor's sizes cover a coding, for the sequence's codec
// type: the generic compressor's cover the codings of one codec type, or
// for any other value the codings its encoder can write, those the
// universal chooser gives for one source format or another: every coding
// but the 4:2:2 ones with alpha, which it never chooses (at width 1 their
// bound would be the largest; elsewhere the 10-bit R'G'B'A codings' is,
// wherever no size query wraps, and where theirs wraps another coding's
// answer is the larger). Its row buffer covers every progressive coding.
template <const CompressorTraits& S>
bool Covers(uint32_t codecType, const CodingInfo& coding, bool rowBuffer) {
  if (S.shape == Shape::kGeneric) {
    if (FamilyCodecType(codecType)) return coding.codecType == codecType;
    return rowBuffer || ChosenByLf(coding.code);
  }
  return std::find(S.covers.begin(), S.covers.end(), coding.codecType) != S.covers.end();
}

// The largest coded-size bound (width x height) or progressive row buffer
// (width) of the covered codings, through their families' bindings.
template <const CompressorTraits& S>
uint64_t Largest(uint32_t codecType, int32_t width, int32_t height, bool rowBuffer) {
  uint64_t largest = 0;
  for (const CodingInfo& c : kCodings) {
    if (!Covers<S>(codecType, c, rowBuffer) || (rowBuffer && c.interlaced)) continue;
    const FamilyBinding binding = BindingOf(c.codecType);
    largest = std::max<uint64_t>(largest, rowBuffer ? binding.RowBufferSize(c.code, width)
                                                    : binding.CodingBufferSize(c.code, width, height));
  }
  return largest;
}

// The generic compressor's bits per pixel for its estimate.
constexpr uint64_t GenericBitsPerPixel(uint32_t codecType) {
  switch (codecType) {
    case kTul3:
    case kTul4:
      return 16;
    case kTul5:
    case kTul7:
      return 30;
    case kTul6:
      return 20;
    default:
      return 24;
  }
}

// Width and height of a rectangle.
struct Extent {
  int32_t width, height;
  bool Empty() const { return width < 1 || height < 1; }
};
Extent ExtentOf(const VorelRect& r) { return {r.right - r.left, r.bottom - r.top}; }

// busy is 1 while a sequence setup (or a frame) runs, 0 again whenever it
// returns; a host may read it from another thread.
static_assert(std::atomic_ref<int32_t>::required_alignment <= alignof(int32_t));
int32_t LoadBusy(Globals& g) { return std::atomic_ref<int32_t>(g.busy).load(std::memory_order_acquire); }
struct BusyWhile {
  explicit BusyWhile(Globals& g) : flag(g.busy) { flag.store(1, std::memory_order_release); }
  ~BusyWhile() { flag.store(0, std::memory_order_release); }
  BusyWhile(const BusyWhile&) = delete;
  BusyWhile& operator=(const BusyWhile&) = delete;
  std::atomic_ref<int32_t> flag;
};

// A block kept while its size is the one wanted, else replaced by one of
// that size (null and size 0 when it cannot be had).
void KeepOrReplace(void** block, uint32_t* size, uint64_t wanted) {
  if (*block != nullptr && *size == wanted) return;
  platform::Free(*block);
  *block = platform::Malloc(static_cast<size_t>(wanted));
  *size = *block != nullptr ? static_cast<uint32_t>(wanted) : 0;
}

// ---- frame coding: the coding choice ----------------------------------

// The coding groups a compressor chooses among: progressive and interlaced,
// without and with alpha (0 where the group has no alpha coding). For
// verification: the source layouts that hold the group's samples as they
// are and that the image comparison takes (the frame is decoded back into
// them), and the layouts, without and with alpha, into which a frame of
// the group decodes with every coded sample kept (decoding is one to one:
// "v216", codes << 6; "V416", the luma, alpha and each pair's chroma at
// its even pixel, codes << 6; "b64a", codes << 6).
struct CodingGroup {
  CodingFormat p, i, alphaP, alphaI;
  std::array<PixelFormat, 3> own;  // 0 ends the list
  PixelFormat layout, alphaLayout;
};
enum Group : uint8_t { kNo, kRgb8, kRgb10, kYcc8v444, kYcc8u444, kYcc10v444, kYcc10v422, kYcc8v422, kYcc8w422 };
constexpr CodingGroup kGroups[] = {
    {0, 0, 0, 0, {}, 0, 0},
    {cf::kRGB8bfp, cf::kRGB8bfi, cf::kRGBA8bfp, cf::kRGBA8bfi, {32}, 32, 32},
    {cf::kRGB10bfp, cf::kRGB10bfi, cf::kRGBA10bfp, cf::kRGBA10bfi, {}, Fcc("b64a"), Fcc("b64a")},
    {cf::kYCbCr8bv444p, cf::kYCbCr8bv444i, cf::kYCbCrA8bv4444p, cf::kYCbCrA8bv4444i,
     {Fcc("v408"), Fcc("VUYA")}, Fcc("v408"), Fcc("v408")},
    {cf::kYCbCr8bu444p, cf::kYCbCr8bu444i, cf::kYCbCrA8bu4444p, cf::kYCbCrA8bu4444i, {Fcc("r408")},
     Fcc("r408"), Fcc("r408")},
    {cf::kYCbCr10bv444p, cf::kYCbCr10bv444i, cf::kYCbCrA10bv4444p, cf::kYCbCrA10bv4444i, {Fcc("v410")},
     Fcc("V416"), Fcc("V416")},
    {cf::kYCbCr10bv422p, cf::kYCbCr10bv422i, cf::kYCbCrA10bv4224p, cf::kYCbCrA10bv4224i, {Fcc("v210")},
     Fcc("v216"), Fcc("V416")},
    {cf::kYCbCr8bv422p, cf::kYCbCr8bv422i, cf::kYCbCrA8bv4224p, cf::kYCbCrA8bv4224i,
     {Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY")}, Fcc("2vuy"), Fcc("v408")},
    {cf::kYCbCr8bw422p, cf::kYCbCr8bw422i, 0, 0, {Fcc("yuvu")}, Fcc("yuvu"), Fcc("yuvu")},
};

// The compressors' columns of the coding choice, in this order.
constexpr uint32_t kColumns[] = {0, kTul7, kTul1, kTul5, kTul2, kTul6, kTul3, kTul4};
constexpr size_t ColumnOf(uint32_t codecType) {
  return static_cast<size_t>(std::find(std::begin(kColumns), std::end(kColumns), codecType) - std::begin(kColumns));
}

// A row: the normalised source formats it holds and each column's group.
// The "Tul2" column codes "S10k", "S210" and "VRGB" in video range, as its
// encoder writes them.
struct ChoiceRow {
  std::array<uint32_t, 5> formats;  // 0 ends the list
  std::array<Group, 8> groups;
};
constexpr uint32_t kV422 = 0x32323456;
constexpr ChoiceRow kChoice[] = {
    {{Fcc("2vuy"), Fcc("yuvs"), Fcc("UYVY"), Fcc("uyvy"), kV422},
     {kYcc8v422, kRgb10, kRgb8, kYcc8v422, kYcc8v422, kYcc8v422, kYcc8v422, kNo}},
    {{Fcc("yuvu")}, {kYcc8w422, kNo, kNo, kNo, kNo, kNo, kNo, kYcc8w422}},
    {{Fcc("v210"), Fcc("v216"), Fcc("Y216"), Fcc("V210")},
     {kYcc10v422, kRgb10, kRgb8, kYcc10v422, kYcc8v444, kYcc10v422, kYcc8v422, kNo}},
    {{Fcc("v410"), Fcc("V416")}, {kYcc10v444, kRgb10, kRgb8, kYcc10v444, kYcc8v444, kYcc10v422, kYcc8v422, kNo}},
    {{Fcc("r4fl")}, {kYcc10v444, kRgb10, kRgb8, kYcc10v444, kYcc8u444, kYcc10v422, kYcc8v422, kNo}},
    {{Fcc("v408"), Fcc("VUYA")}, {kYcc8v444, kRgb10, kRgb8, kYcc8v444, kYcc8v444, kYcc10v422, kYcc8v422, kNo}},
    {{Fcc("r408")}, {kYcc8u444, kRgb10, kRgb8, kYcc8u444, kYcc8u444, kYcc10v422, kYcc8v422, kNo}},
    {{Fcc("b64a"), Fcc("L64A"), Fcc("A46L"), Fcc("F10k"), Fcc("F210")},
     {kRgb10, kRgb10, kRgb8, kYcc10v444, kYcc8u444, kYcc10v422, kYcc8v422, kNo}},
    {{Fcc("S10k"), Fcc("S210")}, {kRgb10, kRgb10, kRgb8, kYcc10v444, kYcc8v444, kYcc10v422, kYcc8v422, kNo}},
    {{Fcc("b48r")}, {kRgb10, kRgb10, kRgb8, kNo, kNo, kNo, kNo, kNo}},
    {{32}, {kRgb8, kRgb8, kRgb8, kYcc10v444, kYcc8u444, kYcc10v422, kYcc8v422, kNo}},
    {{Fcc("VRGB")}, {kRgb8, kRgb8, kRgb8, kYcc10v444, kYcc8v444, kYcc10v422, kYcc8v422, kNo}},
};

// The group a column chooses for a source format (kNo: not in the column).
constexpr Group GroupOf(size_t column, uint32_t format) {
  if (format == 0) return kNo;
  for (const ChoiceRow& row : kChoice)
    if (std::find(row.formats.begin(), row.formats.end(), format) != row.formats.end()) return row.groups[column];
  return kNo;
}

constexpr CodingFormat CodingOf(Group group, bool alpha, bool interlaced) {
  const CodingGroup& c = kGroups[group];
  if (alpha && c.alphaP != 0) return interlaced ? c.alphaI : c.alphaP;
  return interlaced ? c.i : c.p;
}

// Whether a column can choose a coding at all.
constexpr bool Chooses(size_t column, CodingFormat coding) {
  for (const ChoiceRow& row : kChoice) {
    const CodingGroup& c = kGroups[row.groups[column]];
    if (row.groups[column] != kNo && (coding == c.p || coding == c.i || coding == c.alphaP || coding == c.alphaI))
      return true;
  }
  return false;
}

// The group of a coding (kNo for none).
constexpr Group GroupOfCoding(CodingFormat coding) {
  for (size_t g = kRgb8; g < std::size(kGroups); ++g) {
    const CodingGroup& c = kGroups[g];
    if (coding == c.p || coding == c.i || coding == c.alphaP || coding == c.alphaI) return static_cast<Group>(g);
  }
  return kNo;
}

// One frame's coding call: the source, the coded buffer and its cursor.
struct FrameCall {
  int32_t width, height, rowBytes;
  const void* source;
  void* data;
  PixelFormat format;
  bool alpha;
  uint32_t codingFlags, decodeFlags;
  int32_t matrix;
  int32_t wordPos;
  uint32_t bitPos;
};

template <const CompressorTraits& S>
struct Compressor {
  static constexpr Kind kKind = Kind::kCompressor;
  static constexpr bool kGeneric = S.shape == Shape::kGeneric;
  static constexpr bool kSigned = S.shape == Shape::kSignedChroma;

  static int32_t Open(Globals*, VorelInstance self) {
    Globals* g = NewRecord<Globals>();
    if (g == nullptr) return VOREL_HOST_OUT_OF_MEMORY;
    g->vectorEnabled = 1;
    g->mmxAvailable = IsMMXAvailable();
    g->sseAvailable = IsSSEAvailable();
    if (!kSigned) {
      g->hostFlag = suz();
      g->hostIsFXTC = su5();
    }
    if (!ReadFrameworkVersion(&g->quickTimeVersion)) {
      platform::Free(g);
      return VOREL_COMPONENT_NO_FRAMEWORK_VERSION;
    }
    platform::SetComponentInstanceStorage(self, g);
    g->self = self;
    g->target = self;
    CopyNotice(g);
    if (!kSigned) {
      g->destSetting = 1;
      sq3();
    }
    return 0;
  }

  static int32_t Close(Globals* g, VorelInstance) { return CloseWithBuffers(g); }

  static uint32_t CodecTypeOf(const Globals& g) { return kSettings.CodecTypeOf(g); }

  static int32_t GetCodecInfo(Globals* g, VorelCodecInfo* info) {
    if (g == nullptr || info == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    return CopyCodecInfo(g->self, CodecInfoId(kCompressorInfoBase, CodecTypeOf(*g)), info);
  }

  static int32_t CanDoHandler(Globals* g, int16_t selector) { return CanDo(kKind, Table(), g, selector); }

  // The estimate in the processor's time units: 64-bit arithmetic, saturated
  // to 32 bits; 0 for an empty source or a processor speed of 0.
  static int32_t GetCompressionTime(Globals* g, VorelPixMapHandle source, const VorelRect* sourceRect, int16_t,
                                    uint32_t* spatialQuality, uint32_t* temporalQuality, uint32_t* time) {
    if (g == nullptr || time == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    if (spatialQuality != nullptr) *spatialQuality = kLossless;
    if (temporalQuality != nullptr) *temporalQuality = 0;
    VorelRect bounds{};
    if (sourceRect != nullptr) {
      bounds = *sourceRect;
    } else if (source != nullptr) {
      platform::GetPixBounds(*source, &bounds);
    }
    const Extent e = ExtentOf(bounds);
    const auto speed = static_cast<uint32_t>(su9());
    if (e.Empty() || speed == 0) {
      *time = 0;
      return 0;
    }
    const TimeFigure f = kGeneric ? TimeFigure{GenericBitsPerPixel(g->codecType), 2, 864000} : S.time;
    const uint64_t work = (uint64_t(e.width) * uint64_t(e.height) * f.perPixel + f.add) / f.divisor;
    *time = static_cast<uint32_t>(std::min<uint64_t>(work * 1000 / speed, UINT32_MAX));
    return 0;
  }

  // The largest stored frame: the header plus the 20 bytes every frame
  // carries after its coded data, with the largest coded-size bound of the
  // codings of the set, each its size query's 32-bit answer (the bound its
  // routines keep to, also where the answer has wrapped), compared as
  // unsigned numbers; -50 past 2^31 - 1 bytes.
  static int32_t GetMaxCompressionSize(Globals* g, VorelPixMapHandle, const VorelRect* sourceRect, int16_t,
                                       uint32_t, int32_t* size) {
    if (g == nullptr || sourceRect == nullptr || size == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    const Extent e = ExtentOf(*sourceRect);
    const uint64_t bound = e.Empty() ? 0 : Largest<S>(CodecTypeOf(*g), e.width, e.height, false);
    if (bound + kFrameOverhead > INT32_MAX) return VOREL_HOST_BAD_ARGUMENT;
    *size = static_cast<int32_t>(bound + kFrameOverhead);
    return 0;
  }

  static int32_t Busy(Globals* g, uintptr_t) { return g == nullptr ? -1 : LoadBusy(*g); }

  // ---- settings (compressor_settings.cpp) ------------------------------

  static constexpr CompressorSettings kSettings{
      kGeneric ? kTul0 : S.codecType, S.codecType, kSigned ? size_t{3} : size_t{6}, S.published, kGeneric,
      kSigned};

  static int32_t GetSettings(Globals* g, VorelHandle settings) { return kSettings.GetSettings(g, settings); }
  static int32_t SetSettings(Globals* g, VorelHandle settings) { return kSettings.SetSettings(g, settings); }
  static int32_t RequestSettings(Globals* g, VorelHandle settings, const VorelRect*, const void*) {
    return kSettings.RequestSettings(g, settings);
  }
  static int32_t GetSettingsAsText(Globals* g, VorelHandle* text) { return kSettings.GetSettingsAsText(g, text); }

  // ---- sequence setup --------------------------------------------------

  // The source format asked for, from its choice on: the fold into 32, the
  // acceptance, the parameter block; the result, and without one the range.
  static int32_t Settle(Globals* g, VorelCompressParams* p, uint32_t format, bool yccAccepted, int32_t result) {
    if (S.standardV408 && format == Fcc("v410") && ApplePixelFormatsOnly() != 0) format = Fcc("v408");
    if (In(kFoldedTo32, format)) format = 32;
    const bool accepted = kSigned ? format == Fcc("UYVY") || format == Fcc("yuvu")
                                  : InRgbSet(format) || (yccAccepted && InYccSet(format));
    if (!accepted) return VOREL_COMPONENT_CODEC_ERROR;
    if (p != nullptr) p->wantedSourcePixelType = format;
    if (result != 0 || kSigned) return result;
    uint8_t range;
    if (ReadExtensionBytes(p->imageDescription, extension::kRange, &range) == 0) g->rangeSetting = range;
    return 0;
  }

  static bool InYccSet(uint32_t format) {
    return In(kYccSet, format) || (S.signedSources && (format == Fcc("yuv2") || format == Fcc("yuvu")));
  }
  static bool InRgbSet(uint32_t format) { return In(kRgbSet, format) || (S.deepRgb && format == Fcc("b48r")); }

  // The verification image and row buffer at the width and height: 0, or
  // -108 (a size past 2^31 - 1 before anything is allocated).
  static int32_t VerificationBuffers(Globals* g, int32_t width, int32_t height) {
    const uint64_t m = (uint64_t(width) + 3) & ~uint64_t{3};
    const uint64_t stride = (kSigned ? 2 : 16) * m;
    const uint64_t image = stride * uint64_t(height);
    const uint64_t rows = Largest<S>(CodecTypeOf(*g), static_cast<int32_t>(m), 0, true);
    if (image > INT32_MAX || rows > INT32_MAX) return VOREL_HOST_OUT_OF_MEMORY;
    KeepOrReplace(&g->verifyImage, &g->verifyImageSize, image);
    g->verifyImageRowBytes = static_cast<int32_t>(stride);
    KeepOrReplace(&g->verifyRowBuffer, &g->verifyRowBufferSize, rows);
    return g->verifyImage != nullptr && g->verifyRowBuffer != nullptr ? 0 : VOREL_HOST_OUT_OF_MEMORY;
  }

  static int32_t PreCompress(Globals* g, VorelCompressParams* p) {
    VorelImageDescription d{};
    if (g == nullptr || p == nullptr || p->capabilities == nullptr || !FixedFields(p->imageDescription, &d) ||
        d.width < 1 || d.height < 1)
      return Settle(g, p, S.fallback, true, VOREL_HOST_BAD_ARGUMENT);
    BusyWhile busy(*g);
    VorelHandle description = p->imageDescription;
    const bool alpha = !kSigned && static_cast<uint16_t>(d.depth) == kDepthWithAlpha;
    if (!kSigned) {
      g->hasAlpha = alpha ? 2 : 1;
      platform::SetGestaltValue(Fcc("Alfa"), g->hasAlpha);
    }
    VorelCodecCapabilities& c = *p->capabilities;
    c.wantedPixelSize = c.extendWidth = c.extendHeight = 0;
    c.flags = 0;
    c.bandMin = d.height;
    d.temporalQuality = 0;
    d.spatialQuality = kLossless;
    if (kGeneric) g->codecType = d.cType;
    uint8_t fields;
    if (ReadExtensionBytes(description, extension::kField, &fields) == 0)
      g->fieldScan = Interlaced(fields, S.fieldRule) ? 2 : 1;
    if (S.publishesGamma) {
      g->gamma = platform::QTGetPixMapPtrGammaLevel(&p->srcPixMap);
      platform::SetGestaltValue(Fcc("Gama"), g->gamma);
    }
    if (kGeneric) platform::SetGestaltValue(Fcc("Form"), static_cast<int32_t>(g->codecType));

    // The name: at most the name field's 31 characters of the entry.
    if (alpha) p->srcPixMap.cmpCount = 4;
    const int16_t base = kGeneric ? CompressorNameBase(g->codecType) : 0;
    unsigned char name[256];
    name[0] = 0;
    platform::GetComponentIndString(g->self, name, CompressorNameList(kGeneric ? 0 : S.codecType),
                                    static_cast<int16_t>(base + (alpha ? 2 : 1)));
    name[0] = std::min<unsigned char>(name[0], sizeof d.name - 1);
    std::memset(d.name, 0, sizeof d.name);
    std::memcpy(d.name, name, size_t{1} + name[0]);
    std::memcpy(*description, &d, sizeof d);

    if (g->verifySetting != 0) {
      const int32_t made = VerificationBuffers(g, d.width, d.height);
      if (made != 0) return Settle(g, p, S.fallback, g->hostIsFXTC == 0, made);
    }
    return Settle(g, p, SourceFormat(*g, *p), g->hostIsFXTC == 0, 0);
  }

  // The format to ask for: "cspc" when the description has one, else the
  // source pixel map's when the compressor takes it.
  static uint32_t SourceFormat(const Globals& g, const VorelCompressParams& p) {
    uint8_t bytes[extension::kSourceFormat.size];
    const bool described = ReadExtensionBytes(p.imageDescription, extension::kSourceFormat, bytes) == 0;
    const uint32_t pixMap = p.srcPixMap.pixelFormat;
    if (kSigned) {
      const uint32_t normal = sf0(0, described ? LoadBigEndian32(bytes) : pixMap, nullptr, 0);
      if (described || normal == Fcc("UYVY")) return normal;
      return normal == 0 ? 32 : Fcc("yuvu");
    }
    if (described) return LoadBigEndian32(bytes);
    return InRgbSet(pixMap) || (InYccSet(pixMap) && g.hostIsFXTC == 0) ? pixMap : 32;
  }

  // ---- frame coding ----------------------------------------------------

  static constexpr size_t kColumn = ColumnOf(S.codecType);
  static_assert(kColumn < std::size(kColumns));

  static PixelFormat Normalised(const Globals& g, uint32_t format) {
    return sf0(0, format, nullptr, kSigned ? 0 : g.rangeSetting);
  }

  // The description's "name" from the compressor's list: the coding's
  // name (CodingNameIndex); for the generic compressor without a coding of
  // its column the 8-bit R'G'B' names, 11 plus 2 at depth 32 plus 1
  // interlaced; for a family compressor without a coding, as its own
  // family's (3 plus 2 with alpha plus 1 interlaced; "Tul4" 2 plus 1).
  static void WriteName(const Globals& g, VorelHandle description, bool alpha, bool interlaced, int32_t depth) {
    const CodingInfo* coding = FindCoding(g.codingFormat);
    int16_t index;
    if (kGeneric && (coding == nullptr || !Chooses(kColumn, g.codingFormat)))
      index = static_cast<int16_t>(11 + (depth == 32 ? 2 : 0) + interlaced);
    else if (coding != nullptr)
      index = CodingNameIndex(kGeneric ? 0 : S.codecType, *coding);
    else
      index = static_cast<int16_t>((kSigned ? 2 : 3 + (alpha ? 2 : 0)) + interlaced);
    WriteIndexedName(g.self, description, CompressorNameList(kGeneric ? 0 : S.codecType), index);
  }

  // Whether the precision gate refuses the source with "Dest" off.
  static bool Gated(PixelFormat format, int32_t bits) {
    if (kGeneric) return bits > 10;
    switch (S.codecType) {
      case kTul7:
        return sfy(format) > 10;
      case kTul1:
        return sfy(format) > 8;
      case kTul5:
      case kTul6:
        return sfA(format) > 10;
      case kTul2:
      case kTul3:
        return sfA(format) > 8;
      default:
        return false;
    }
  }

  // The first frame's description: range, scan, source format, colour,
  // gamma, the coding and its name, codec type and significant bits.
  static int32_t Describe(Globals* g, VorelCompressParams* p, PixelFormat* format, int32_t gamma, int32_t depth) {
    VorelHandle description = p->imageDescription;
    uint8_t byte = 0;
    if (!kSigned && ReadExtensionBytes(description, extension::kRange, &byte) == 0) {
      g->rangeSetting = byte;
      *format = Normalised(*g, p->srcPixMap.pixelFormat);
    }
    const FieldRule rule = kGeneric ? FieldRule::kInterlacedWhenTwo : S.fieldRule;
    if (g->scanSetting == 0) {
      const bool fields = ReadExtensionBytes(description, extension::kField, &byte) == 0;
      const bool interlaced = fields ? Interlaced(byte, rule) : rule == FieldRule::kProgressiveWhenOne;
      g->scanSetting = interlaced ? 2 : 1;
    }
    uint8_t bytes[4];
    StoreBigEndian32(bytes, *format);
    ReplaceExtension(description, extension::kSourceFormat, bytes);
    if (!kSigned) {
      const int32_t standard = GetImageDescriptionVideoStandard(description);
      if (standard == 4) {
        const int32_t written = SetImageDescriptionVideoStandard(description, g->videoSetting);
        if (written != 0) return written;
      } else {
        g->videoSetting = standard;
      }
    }
    VorelHandle colour = nullptr;
    if (ReadExtension(description, extension::kColour, &colour) == 0) {
      platform::DisposeHandle(colour);
    } else {
      StoreBigEndian32(bytes, static_cast<uint32_t>(gamma));
      ReplaceExtension(description, extension::kGamma, bytes);
    }

    CodingFormatWrite drov;
    int32_t result = drov.Fetch(description);
    if (result != 0) return result;
    const bool interlaced = g->scanSetting == 2;
    const bool alpha = !kSigned && depth == 32 && HasAlphaSample(*format);
    const Group group = GroupOf(kColumn, *format);
    if (group != kNo) g->codingFormat = CodingOf(group, alpha, interlaced);
    if (alpha) p->srcPixMap.cmpCount = 4;
    WriteName(*g, description, alpha, interlaced, depth);
    result = drov.Write(description, g->codingFormat);
    if (result != 0) return result;

    const uint32_t codecType = sf4(g->codingFormat);
    if (kGeneric) {
      if (codecType != g->codecType && g->codecType != kTul0) return VOREL_COMPONENT_CODEC_ERROR;
    } else {
      StoreField(description, offsetof(VorelImageDescription, cType), codecType);
      if (codecType == 0) return VOREL_COMPONENT_CODEC_ERROR;
    }

    int32_t bits = sfD(*format);
    if (ReadExtensionBytes(description, extension::kSignificantBits, &byte) == 0) bits = byte;
    if (g->destSetting == 0 && Gated(*format, bits)) return VOREL_COMPONENT_CODEC_ERROR;
    if (const CodingInfo* coding = FindCoding(g->codingFormat); coding != nullptr) bits = std::min(bits, coding->bits);
    byte = static_cast<uint8_t>(bits);
    ReplaceExtension(description, extension::kSignificantBits, &byte);
    return 0;
  }

  // Decodes the frame again and checks that it holds exactly the samples
  // the encoder coded: 0, -8969 (a difference, or another end cursor) or
  // -8972. A source in one of the coding's own layouts is compared with the
  // frame decoded back into it. Any other source is converted by the
  // encoder (R'G'B' through Y'CbCr, depth, range, 4:4:4 to 4:2:2) or not
  // comparable: the frame is decoded into the group's layout that keeps
  // every coded sample and compared there with the source as the encoder
  // reads it (`Reference`).
  static int32_t Verify(const Globals& g, const FrameCall& f, const FamilyBinding& encoder) {
    const FamilyBinding binding = BindingOf(kGeneric ? sf4(g.codingFormat) : S.codecType);
    const Group group = GroupOfCoding(g.codingFormat);
    const CodingGroup& c = kGroups[group];
    const bool own = group == kNo || std::find(c.own.begin(), c.own.end(), f.format) != c.own.end();
    const bool alphaCoding = g.codingFormat == c.alphaP || g.codingFormat == c.alphaI;
    const PixelFormat layout = own ? f.format : alphaCoding ? c.alphaLayout : c.layout;
    const size_t imageBytes = static_cast<size_t>(g.verifyImageRowBytes) * static_cast<size_t>(f.height);
    if (!own) std::memset(g.verifyImage, 0, imageBytes);
    int32_t wordPos = 0;
    uint32_t bitPos = 0;
    if (binding.Redecode(layout, f.codingFlags, f.width, f.height, g.verifyImageRowBytes, g.verifyImage, f.matrix,
                         &wordPos, &bitPos, f.data, f.decodeFlags, g.verifyRowBuffer) != 0)
      return VOREL_COMPONENT_CODEC_ERROR;
    if (wordPos != f.wordPos || bitPos != f.bitPos) return VOREL_COMPONENT_VERIFY_FAILED;
    if (!own) {
      const CodingFormat other = CodingOf(group, alphaCoding, (f.codingFlags & VOREL_CODING_INTERLACED) == 0);
      return Reference(g, f, encoder, binding, other, layout);
    }
    const auto w = static_cast<uint32_t>(f.width), h = static_cast<uint32_t>(f.height);
    // The comparison walks from the first row by the signed stride; the
    // source's base address is its lowest byte, so bottom-up rows (a
    // negative stride) start at its last row.
    const void* top = static_cast<const char*>(f.source) +
                      (f.rowBytes < 0 ? (int64_t{f.height} - 1) * -int64_t{f.rowBytes} : 0);
    const CodecStatus compared =
        kSigned ? i0v(w, h, f.rowBytes, top, g.verifyImageRowBytes, g.verifyImage)
                : i0F(f.format, f.alpha ? 2 : 0, w, h, f.rowBytes, top, g.verifyImageRowBytes, g.verifyImage);
    if (compared == 6) return VOREL_COMPONENT_VERIFY_FAILED;
    return compared == 0 ? 0 : VOREL_COMPONENT_CODEC_ERROR;
  }

  // The source as the encoder reads it, in `layout` (`CompareWithReference`:
  // the same encoder, readers, matrix, range and chroma filter; the other
  // scan's rows and predictions), against the verification image, which
  // the stored frame was decoded into.
  static int32_t Reference(const Globals& g, const FrameCall& f, const FamilyBinding& encoder,
                           const FamilyBinding& binding, CodingFormat other, PixelFormat layout) {
    const ReferenceCall r{encoder,
                          binding,
                          f.format,
                          f.codingFlags,
                          f.width,
                          f.height,
                          f.rowBytes,
                          f.source,
                          f.matrix,
                          uint64_t{BindingOf(sf4(other)).CodingBufferSize(other, f.width, f.height)} + kFrameOverhead,
                          layout,
                          g.verifyImage,
                          g.verifyImageRowBytes,
                          f.decodeFlags,
                          g.verifyRowBuffer};
    return CompareWithReference(r);
  }

  static int32_t BandCompress(Globals* g, VorelCompressParams* p) {
    VorelImageDescription d{};
    if (g == nullptr || p == nullptr || !FixedFields(p->imageDescription, &d)) return VOREL_HOST_BAD_ARGUMENT;
    VorelHandle description = p->imageDescription;
    FrameCall f{};
    f.width = d.width;
    f.height = d.height;
    f.rowBytes = platform::QTGetPixMapPtrRowBytes(&p->srcPixMap);
    const int32_t gamma = platform::QTGetPixMapPtrGammaLevel(&p->srcPixMap);
    f.source = p->srcPixMap.baseAddr;
    f.data = p->data;
    f.format = Normalised(*g, p->srcPixMap.pixelFormat);
    if (g->mmxAvailable != 0 && g->vectorEnabled != 0) {
      f.decodeFlags |= VOREL_DECODE_VECTOR_ALLOWED;
      if (g->sseAvailable != 0) f.decodeFlags |= VOREL_DECODE_SSE_AVAILABLE;
    }
    if (!kSigned && g->hostFlag != 0) f.decodeFlags |= VOREL_DECODE_HOST_FLAG;
    BusyWhile busy(*g);
    constexpr uint32_t kFirstBandAndFrame = 0x5;
    if ((p->conditionFlags & kFirstBandAndFrame) == kFirstBandAndFrame) {
      const int32_t described = Describe(g, p, &f.format, gamma, d.depth);
      if (described != 0) return described;
    }
    if (!kSigned && (f.format == Fcc("v210") || f.format == Fcc("V210"))) {
      const int64_t least = 4 * ((4 * ((int64_t{f.width} + 1) >> 1) + 2) / 3);
      if (f.rowBytes < least) return VOREL_COMPONENT_BAD_ROW_BYTES;
    }
    f.alpha = !kSigned && d.depth == 32 && HasAlphaSample(f.format);
    f.codingFlags = (f.alpha ? VOREL_CODING_KEEP_ALPHA : 0u) | (g->scanSetting == 2 ? VOREL_CODING_INTERLACED : 0u);
    f.matrix = kGeneric || kSigned ? 0 : g->videoSetting;
    if (f.data == nullptr || f.width < 1 || f.height < 1) return VOREL_HOST_BAD_ARGUMENT;
    const FamilyBinding binding = BindingOf(kGeneric ? 0 : S.codecType);
    if (binding.Encode(f.format, f.codingFlags, f.width, f.height, f.rowBytes, f.source, f.matrix, &f.wordPos,
                       &f.bitPos, f.data) != 0)
      return VOREL_COMPONENT_CODEC_ERROR;
    if (g_afterEncode != nullptr) g_afterEncode(f.data, &f.wordPos, &f.bitPos);
    if (g->verifySetting != 0) {
      if (VerificationBuffers(g, f.width, f.height) != 0) return VOREL_HOST_OUT_OF_MEMORY;
      const int32_t verified = Verify(*g, f, binding);
      if (verified != 0) return verified;
    }
    // The description's dataSize is a 32-bit count: a larger frame is
    // recorded as 2^31 - 1 and refused with the frames past the bound.
    const uint64_t size = FrameBytes(f.wordPos, f.bitPos);
    StoreField(description, offsetof(VorelImageDescription, dataSize),
               static_cast<int32_t>(std::min<uint64_t>(size, INT32_MAX)));
    // The bound of a stored frame: header, the coding's coded-size bound
    // and the 20 bytes after the coded data.
    const FamilyBinding owner = BindingOf(sf4(g->codingFormat));
    const uint64_t bound =
        uint64_t{Chooses(kColumn, g->codingFormat) ? owner.CodingBufferSize(g->codingFormat, f.width, f.height) : 0} +
        kFrameOverhead;
    if (size > bound || size > INT32_MAX) return VOREL_HOST_OUT_OF_MEMORY;
    ZeroAfterCodedWords(f.data, f.wordPos, f.bitPos, size);
    return 0;
  }

  static const SelectorTable& Table();
};

template <const CompressorTraits& S>
const SelectorTable& Compressor<S>::Table() {
  using C = Compressor<S>;
  static constexpr std::array<SelectorEntry, 6> negative =
      InstanceSelectors<Globals, &C::CanDoHandler, &C::Close, &C::Open>();
  static constexpr std::array<SelectorEntry, 35> range0 = [] {
    std::array<SelectorEntry, 35> r{};
    r[0x00] = HandlerEntry<&C::GetCodecInfo>(0x3F0);
    r[0x01] = HandlerEntry<&C::GetCompressionTime>(0xFEFF0);
    r[0x02] = HandlerEntry<&C::GetMaxCompressionSize>(0x3EFF0);
    r[0x03] = HandlerEntry<&C::PreCompress>(0x3F0);
    r[0x04] = HandlerEntry<&C::BandCompress>(0x3F0);
    for (int i : {0x05, 0x06, 0x08, 0x09, 0x0E, 0x0F, 0x10, 0x13, 0x19}) r[i] = kUnimplemented;
    r[0x07] = HandlerEntry<&C::Busy>(0x3F0);
    r[0x0A] = AnswersNotImplemented<Globals, 0x3FFFFF0>();  // trim image
    r[0x0B] = HandlerEntry<&C::RequestSettings>(0x3FF0);
    r[0x0C] = HandlerEntry<&C::GetSettings>(0x3F0);
    r[0x0D] = HandlerEntry<&C::SetSettings>(0x3F0);
    r[0x11] = AnswersNotImplemented<Globals, 0x3FFF0>();    // new memory
    r[0x12] = AnswersNotImplemented<Globals, 0x3F0>();      // dispose memory
    r[0x14] = AnswersNotImplemented<Globals, 0xFFF0>();     // new image buffer memory
    r[0x15] = AnswersNotImplemented<Globals, 0xFFFFFF0>();  // extract and combine fields
    r[0x16] = AnswersNotImplemented<Globals, 0xFEFF0>();    // get max compression size with sources
    r[0x17] = AnswersNotImplemented<Globals, 0x3F0>();      // set time base
    r[0x18] = AnswersNotImplemented<Globals, 0xFFF0>();     // source changed
    r[0x1A] = HandlerEntry<&C::GetSettingsAsText>(0x3F0);
    r[0x1B] = AnswersNotImplemented<Globals, 0x3F0>();      // get parameter list handle
    r[0x1C] = AnswersNotImplemented<Globals, 0x3F0>();      // get parameter list
    r[0x1D] = AnswersNotImplemented<Globals, 0xEFFF0>();    // create standard parameter dialog
    r[0x1E] = AnswersNotImplemented<Globals, 0xFF0>();      // is standard parameter dialog event
    r[0x1F] = AnswersNotImplemented<Globals, 0x3F0>();      // dismiss standard parameter dialog
    r[0x20] = AnswersNotImplemented<Globals, 0x3FF0>();     // standard parameter dialog do action
    r[0x21] = AnswersNotImplemented<Globals, 0x3FF0>();     // new image GWorld
    r[0x22] = AnswersNotImplemented<Globals, 0x3F0>();      // dispose image GWorld
    return r;
  }();
  static constexpr std::array<SelectorEntry, 7> range2 = [] {
    std::array<SelectorEntry, 7> r{};
    for (SelectorEntry& e : r) e = kUnimplemented;
    return r;
  }();
  static constexpr SelectorTable table{
      6, negative.data(), 3, {{35, range0.data()}, {0, nullptr}, {7, range2.data()}}};
  return table;
}

constexpr FieldRule kOne = FieldRule::kProgressiveWhenOne, kTwo = FieldRule::kInterlacedWhenTwo;
// A family compressor: its codec type, estimate, covered codec types, "fiel"
// rule, fallback format, whether it takes "b48r", publishes "Gama" and all
// its settings (else "Vect" only), and turns "v410" into "v408".
constexpr CompressorTraits Family(uint32_t codecType, TimeFigure time, std::array<uint32_t, 4> covers, FieldRule rule,
                                  uint32_t fallback, bool deepRgb, bool gamma, bool v408 = false) {
  return {codecType, Shape::kFamily, time, covers, rule,  fallback, deepRgb,
          false,     gamma,          gamma ? kPublishesAll : kPublishesVect, v408};
}
constexpr CompressorTraits kQe_{0, Shape::kGeneric, {}, {}, kOne, 32, true, true, true, kPublishesAll, false};
constexpr CompressorTraits kQe0 = Family(kTul7, {6, 0, 108000}, {kTul7, kTul1}, kTwo, Fcc("b64a"), true, false);
constexpr CompressorTraits kQe1 = Family(kTul1, {3, 0, 108000}, {kTul1}, kTwo, 32, true, false);
constexpr CompressorTraits kQe2 =
    Family(kTul5, {4, 0, 108000}, {kTul5, kTul2, kTul6, kTul3}, kOne, Fcc("r4fl"), false, true, true);
constexpr CompressorTraits kQe3 = Family(kTul2, {3, 0, 108000}, {kTul2, kTul3}, kOne, Fcc("v408"), false, true);
constexpr CompressorTraits kQe4 = Family(kTul6, {16, 0, 324000}, {kTul6, kTul3}, kOne, Fcc("v210"), false, true);
constexpr CompressorTraits kQe5 = Family(kTul3, {2, 0, 108000}, {kTul3}, kOne, Fcc("2vuy"), false, true);
constexpr CompressorTraits kQe6{kTul4, Shape::kSignedChroma, {2, 0, 108000}, {kTul4}, kOne, Fcc("yuvu"), false,
                                false, true, kPublishesThree, false};

}  // namespace

}  // namespace vorel::components

VOREL_DEFINE_COMPONENTS(VOREL_COMPRESSORS, Compressor, kCompressorTables)
