// The image transcoders: their instance handlers, the sequence and
// frame handlers (BeginSequence, Convert, DisposeData, EndSequence), their
// selector table (one template for the kind) and their entry points.
//
// A transcoder codes uncompressed frames of the Y'CbCr layouts its codec
// type codes without conversion, calling its family's coding routines
// through the family binding: it writes the frame header itself, and with
// verification on (the published "Tuli") decodes every frame again into
// its own image and compares it with the source.
#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "components/dispatch.h"
#include "components/extensions.h"
#include "components/family_binding.h"
#include "components/instance.h"
#include "components/kinds.h"
#include "components/verification.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/fourcc.h"

namespace vorel::components {
namespace {

using Globals = VorelTranscoderGlobals;
using Compare = CodecStatus (*)(uint32_t width, uint32_t height, int32_t rowBytesA, const void* imageA,
                                int32_t rowBytesB, const void* imageB);

constexpr uint32_t kLossless = 0x400;
constexpr uint32_t kVendor = Fcc("Kvln");
constexpr uint32_t kR408 = Fcc("r408");
constexpr uint64_t kHeaderBytes = 20;
// The bytes every frame's end cursor counts after its coded words.
constexpr uint64_t kTrailingBytes = 20;

// How a source layout's rows are laid out, in the source and in the
// verification image (whose width is rounded up to a multiple of 4).
enum class Layout : uint8_t {
  kFourBytes,  // 4 bytes a pixel
  kTwoBytes,   // 2 bytes a pixel, in pairs (an odd width's last pair whole)
  kV210,       // "v210": six pixels in four words, rows of the source padded to 128 bytes
  kPairs8,     // "v216", "Y216": 8 bytes a pair of pixels
};

constexpr int64_t SourceRowBytes(Layout layout, int64_t width) {
  switch (layout) {
    case Layout::kFourBytes:
      return 4 * width;
    case Layout::kTwoBytes:
      return 4 * ((width + 1) >> 1);
    case Layout::kV210:
      return (4 * ((4 * ((width + 1) >> 1) + 2) / 3) + 127) & ~int64_t{127};
    case Layout::kPairs8:
      return 8 * ((width + 1) >> 1);
  }
  return 0;
}

constexpr int64_t VerifyRowBytes(Layout layout, int64_t width) {
  const int64_t w4 = (width + 3) & ~int64_t{3};
  switch (layout) {
    case Layout::kTwoBytes:
      return 2 * w4;
    case Layout::kV210:
      return 4 * ((2 * w4 + 2) / 3);
    case Layout::kFourBytes:
    case Layout::kPairs8:
      return 4 * w4;
  }
  return 0;
}

// A source layout a transcoder codes: the codings it pairs with, whether
// its verification decode has a vector twin, and the comparison with the
// source (without and with alpha). A layout whose samples are deeper than
// the coding's ("v216" 16 bits, "Y216" 14, 10 of them coded) has none: its
// frame, decoded back into the layout (one to one: codes << 6, codes << 4),
// is compared with the source as the encoder reads it
// (`CompareWithReference`).
struct SourceRow {
  uint32_t format;
  Layout layout;
  std::array<CodingFormat, 4> codings;  // 0 ends the list
  bool vectorTwin;
  Compare compare, alphaCompare;  // null: compared with the reference

  constexpr bool Pairs(CodingFormat coding) const {
    return coding != 0 && std::find(codings.begin(), codings.end(), coding) != codings.end();
  }
};

struct TranscoderTraits {
  uint32_t codecType;
  const uint32_t* sourceFormats;  // registered at Open when the platform does not know them
  size_t sourceFormatCount;
  int16_t nameList;
  uint8_t significantBits;  // the most "sgbt" says, and its value without one
  bool alphaChoice;         // "Tul2": alpha from "Alfa" or the depth; the coding by sample convention
  bool vector;              // verification may decode with the vector twins
  std::array<CodingFormat, 8> codings;  // by name index - 1
  Layout otherLayout;                   // the sizes of a source format it does not code
  const SourceRow* rows;
  size_t rowCount;
};

// Gives the record's verification image and row buffer these sizes: a
// block of its size is kept, one of another size (or none) replaced. The
// old blocks are freed only once every new one is had: false, and the
// record as it was, when one cannot be had (or a size passes 2^31 - 1).
bool SizeVerificationBlocks(Globals* record, uint64_t imageBytes, uint64_t rowBufferBytes) {
  if (imageBytes > INT32_MAX || rowBufferBytes > INT32_MAX) return false;
  struct Block {
    void** block;
    uint32_t* size;
    uint64_t wanted;
    void* fresh = nullptr;
    bool Kept() const { return *block != nullptr && *size == wanted; }
  };
  Block blocks[] = {{&record->verifyImage, &record->verifyImageSize, imageBytes},
                    {&record->verifyRowBuffer, &record->verifyRowBufferSize, rowBufferBytes}};
  for (Block& b : blocks) {
    if (b.Kept()) continue;
    b.fresh = platform::Malloc(static_cast<size_t>(b.wanted));
    if (b.fresh == nullptr) {
      for (Block& made : blocks) platform::Free(made.fresh);
      return false;
    }
  }
  for (Block& b : blocks) {
    if (b.fresh == nullptr) continue;
    platform::Free(*b.block);
    *b.block = b.fresh;
    *b.size = static_cast<uint32_t>(b.wanted);
  }
  return true;
}

bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }

template <const TranscoderTraits& S>
struct Transcoder {
  static constexpr Kind kKind = Kind::kTranscoder;

  static int32_t Open(Globals*, VorelInstance self) {
    Globals* g = NewRecord<Globals>();
    if (g == nullptr) return VOREL_HOST_OUT_OF_MEMORY;
    g->vectorEnabled = 1;
    g->mmxAvailable = IsMMXAvailable();
    g->sseAvailable = IsSSEAvailable();
    platform::SetComponentInstanceStorage(self, g);
    g->self = self;
    g->target = self;
    CopyNotice(g);
    return RegisterSourceFormats(S.sourceFormats, S.sourceFormatCount);
  }

  static int32_t Close(Globals* g, VorelInstance) { return CloseWithBuffers(g); }

  static int32_t CanDoHandler(Globals* g, int16_t selector) { return CanDo(kKind, Table(), g, selector); }

  // The block of a frame of the coding: the header, the coded rows up to
  // the coding's bound and the 20 bytes the end cursor counts after them.
  static uint64_t FrameBlockBytes(CodingFormat coding, int32_t width, int32_t height) {
    return uint64_t{BindingOf(S.codecType).CodingBufferSize(coding, width, height)} + kHeaderBytes + kTrailingBytes;
  }

  static const SourceRow* RowOf(uint32_t format) {
    for (size_t i = 0; i < S.rowCount; ++i)
      if (S.rows[i].format == format) return &S.rows[i];
    return nullptr;
  }
  static Layout LayoutOf(uint32_t format) {
    const SourceRow* row = RowOf(format);
    return row != nullptr ? row->layout : S.otherLayout;
  }

  // What a sequence is, before it is recorded.
  struct Sequence {
    int32_t width, height, sourceRowBytes, verifyRowBytes;
    int64_t sourceSize;
    uint32_t sourceFormat;
    int32_t hasAlpha, scan, verify;
    CodingFormat coding;
  };

  // Steps on the coded description: depth, the scan, "cspc", "gama",
  // "sgbt" (the results of the extension calls are not looked at).
  static void Describe(VorelHandle coded, int16_t depth, Sequence* s) {
    if (S.alphaChoice) {
      int32_t alpha = 0;
      s->hasAlpha = platform::Gestalt(Fcc("Alfa"), &alpha) == 0 ? alpha : depth == 32 ? 2 : 1;
      StoreField(coded, offsetof(VorelImageDescription, depth), static_cast<int16_t>(s->hasAlpha == 2 ? 32 : 24));
    }
    int32_t scan = 0;
    uint8_t byte = 0;
    const bool fields = ReadExtensionBytes(coded, extension::kField, &byte) == 0;
    if (platform::Gestalt(Fcc("Scan"), &scan) == 0 && scan != 0) {
      s->scan = scan;
    } else {
      s->scan = fields && !Interlaced(byte, FieldRule::kProgressiveWhenOne) ? 1 : 2;
    }
    uint8_t bytes[4];
    StoreBigEndian32(bytes, s->sourceFormat);
    ReplaceExtension(coded, extension::kSourceFormat, bytes);
    int32_t gamma = 0;
    if (platform::Gestalt(Fcc("Gama"), &gamma) == 0) {
      StoreBigEndian32(bytes, static_cast<uint32_t>(gamma));
      ReplaceExtension(coded, extension::kGamma, bytes);
    }
    byte = S.significantBits;
    if (ReadExtensionBytes(coded, extension::kSignificantBits, &byte) == 0) byte = std::min(byte, S.significantBits);
    ReplaceExtension(coded, extension::kSignificantBits, &byte);
  }

  // The name, the coding and the codec type of the coded description.
  static int32_t Code(const Globals& g, VorelHandle coded, Sequence* s) {
    int index = 1 + (s->scan == 2 ? 1 : 0);
    if (S.alphaChoice) index += (s->sourceFormat == kR408 ? 2 : 0) + (s->hasAlpha == 2 ? 4 : 0);
    WriteIndexedName(g.self, coded, S.nameList, static_cast<int16_t>(index));
    s->coding = S.codings[static_cast<size_t>(index - 1)];
    CodingFormatWrite drov;
    int32_t result = drov.Fetch(coded);
    if (result == 0) result = drov.Write(coded, s->coding);
    StoreField(coded, offsetof(VorelImageDescription, cType), S.codecType);
    StoreField(coded, offsetof(VorelImageDescription, temporalQuality), uint32_t{0});
    StoreField(coded, offsetof(VorelImageDescription, spatialQuality), kLossless);
    StoreField(coded, offsetof(VorelImageDescription, vendor), kVendor);
    return result;
  }

  // The verification blocks of a sequence: the image at the verification
  // stride, the largest row buffer of the transcoder's progressive codings.
  static int32_t VerificationBlocks(Globals* g, const Sequence& s) {
    const FamilyBinding binding = BindingOf(S.codecType);
    uint64_t rows = 0;
    for (CodingFormat c : S.codings) {
      const CodingInfo* info = FindCoding(c);
      if (info != nullptr && !info->interlaced) rows = std::max<uint64_t>(rows, binding.RowBufferSize(c, s.width));
    }
    const uint64_t image = uint64_t(s.verifyRowBytes) * uint64_t(s.height);
    return SizeVerificationBlocks(g, image, rows) ? 0 : VOREL_HOST_OUT_OF_MEMORY;
  }

  // Begins a sequence: the coded description (a copy of the source's, the
  // caller's) and the coding, scan, verification and sizes of its frames.
  // On a failure the output is null and no sequence is recorded.
  static int32_t BeginSequence(Globals* g, VorelHandle source, VorelHandle* coded, const void*, int64_t dataSize) {
    if (coded != nullptr) *coded = nullptr;
    if (g == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    g->codedDescription = nullptr;
    VorelImageDescription d{};
    if (coded == nullptr || !FixedFields(source, &d)) return VOREL_HOST_BAD_ARGUMENT;
    Sequence s{};
    s.width = d.width;
    s.height = d.height;
    s.sourceFormat = sf0(0, d.cType, nullptr, 0);
    const Layout layout = LayoutOf(s.sourceFormat);
    const int64_t rowBytes = SourceRowBytes(layout, s.width);
    s.sourceSize = rowBytes * s.height;
    s.verifyRowBytes = static_cast<int32_t>(VerifyRowBytes(layout, s.width));
    s.sourceRowBytes = static_cast<int32_t>(rowBytes);
    int32_t result = 0;
    if ((s.width < 1) || (s.height < 1) || (s.sourceSize > INT32_MAX) || dataSize != s.sourceSize ||
        (S.alphaChoice && s.width % 2 != 0))
      result = VOREL_HOST_BAD_ARGUMENT;
    VorelHandle copy = nullptr;
    if (result == 0) {
      VorelHandle made = source;
      result = platform::HandToHand(&made);
      if (result == 0) copy = made;
    }
    if (result == 0) Describe(copy, d.depth, &s);
    platform::Gestalt(Fcc("Tuli"), &s.verify);  // 0 while never published
    if (result == 0) result = Code(*g, copy, &s);
    if (result == 0 && s.verify != 0) result = VerificationBlocks(g, s);
    if (result != 0) {
      platform::DisposeHandle(copy);
      return result;
    }
    g->codedDescription = copy;
    g->sourceFormat = s.sourceFormat;
    g->hasAlpha = s.hasAlpha;
    g->scan = s.scan;
    g->verify = s.verify;
    g->codingFormat = s.coding;
    g->verifyImageRowBytes = s.verifyRowBytes;
    g->width = s.width;
    g->height = s.height;
    g->sourceRowBytes = s.sourceRowBytes;
    g->sourceSize = s.sourceSize;
    *coded = copy;
    return 0;
  }

  // Decodes the frame again into the verification image and compares it
  // with the source, or for a row without a comparison with the reference
  // the encoder makes in the other scan: 0, -8969, -8972, or -108 when the
  // reference's memory cannot be had.
  static int32_t Verify(Globals* g, const SourceRow& row, const void* source, void* data, uint64_t allocated,
                        int32_t wordPos, uint32_t bitPos) {
    const CodingFormat coding = g->codingFormat;
    if (!FrameHeaderMagicOk(data, 0, false) || FrameHeaderCoding(data, 0) != coding)
      return VOREL_COMPONENT_VERIFY_FAILED;
    const CodingInfo* info = FindCoding(coding);
    if (info == nullptr) return VOREL_COMPONENT_CODEC_ERROR;
    const bool progressive = !info->interlaced;
    const FamilyBinding binding = BindingOf(S.codecType);
    const RoutineEntry* decoder = binding.Routine(Direction::kDecode, row.format, coding, false);
    const bool vector = S.vector && g->mmxAvailable != 0 && g->vectorEnabled != 0 && row.vectorTwin &&
                        g->verifyImageRowBytes % 16 == 0 && (!progressive || g->sourceRowBytes % 16 == 0);
    if (vector) {
      if (g->sseAvailable == 0) return VOREL_COMPONENT_CODEC_ERROR;
      const RoutineEntry* twin = binding.Routine(Direction::kDecode, row.format, coding, true);
      if (twin == nullptr) return VOREL_COMPONENT_CODEC_ERROR;
      // A twin that needs aligned blocks it was not given leaves the scalar
      // routine to decode.
      if ((!twin->needsAlignedBase || Aligned16(g->verifyImage)) &&
          (!twin->needsAlignedRowBuffer || Aligned16(g->verifyRowBuffer)))
        decoder = twin;
    }
    if (decoder == nullptr) return VOREL_COMPONENT_CODEC_ERROR;
    const bool reference = row.compare == nullptr;
    const size_t imageBytes = static_cast<size_t>(g->verifyImageRowBytes) * static_cast<size_t>(g->height);
    if (reference) std::memset(g->verifyImage, 0, imageBytes);
    int32_t decodedWord = PastFrameHeader(0);
    uint32_t decodedBit = 0;
    RoutineCall call{g->width,    g->height, g->verifyImageRowBytes, g->verifyImage, 0, &decodedWord,
                     &decodedBit, data,      progressive ? g->verifyRowBuffer : nullptr,
                     S.alphaChoice && !info->alpha ? 1 : 0};
    call.codedBytes = static_cast<int64_t>(allocated);
    if (decoder->call(call) != 0) return VOREL_COMPONENT_CODEC_ERROR;
    if (decodedWord != wordPos || decodedBit != bitPos) return VOREL_COMPONENT_VERIFY_FAILED;
    if (reference) {
      // The other scan's coding: the codings go by name index, the scan in
      // its lowest bit.
      const auto index =
          static_cast<size_t>(std::find(S.codings.begin(), S.codings.end(), coding) - S.codings.begin());
      if (index >= S.codings.size()) return VOREL_COMPONENT_CODEC_ERROR;
      const CodingFormat other = S.codings[index ^ 1];
      const uint32_t flags =
          (info->interlaced ? VOREL_CODING_INTERLACED : 0u) | (info->alpha ? VOREL_CODING_KEEP_ALPHA : 0u);
      const uint32_t decodeFlags = vector ? VOREL_DECODE_VECTOR_ALLOWED | VOREL_DECODE_SSE_AVAILABLE : 0u;
      const ReferenceCall r{binding, binding, row.format, flags, g->width, g->height, g->sourceRowBytes, source, 0,
                            FrameBlockBytes(other, g->width, g->height), row.format, g->verifyImage,
                            g->verifyImageRowBytes, decodeFlags, g->verifyRowBuffer};
      return CompareWithReference(r);
    }
    const Compare compare = info->alpha ? row.alphaCompare : row.compare;
    const CodecStatus compared = compare(static_cast<uint32_t>(g->width), static_cast<uint32_t>(g->height),
                                         g->sourceRowBytes, source, g->verifyImageRowBytes, g->verifyImage);
    if (compared == 6) return VOREL_COMPONENT_VERIFY_FAILED;
    return compared == 0 ? 0 : VOREL_COMPONENT_CODEC_ERROR;
  }

  // Codes one frame of the sequence into a block it allocates and hands to
  // the caller (through *frame as soon as it is made; DisposeData frees it,
  // also after a failure). The block holds every valid frame: the header,
  // the coded rows up to the coding's bound and the 20 bytes the end cursor
  // counts after them.
  static int32_t Convert(Globals* g, const void* source, int64_t sourceSize, void** frame, int32_t* frameSize) {
    if (frame != nullptr) *frame = nullptr;
    if (g == nullptr || frame == nullptr || frameSize == nullptr || source == nullptr ||
        g->codedDescription == nullptr || sourceSize < g->sourceSize)
      return VOREL_HOST_BAD_ARGUMENT;
    const FamilyBinding binding = BindingOf(S.codecType);
    const CodingFormat coding = g->codingFormat;
    const uint64_t allocated = FrameBlockBytes(coding, g->width, g->height);
    if (allocated > INT32_MAX) return VOREL_HOST_OUT_OF_MEMORY;
    void* data = platform::Malloc(static_cast<size_t>(allocated));
    *frame = data;
    if (data == nullptr) return VOREL_HOST_OUT_OF_MEMORY;
    WriteFrameHeader(data, 0, coding);
    int32_t wordPos = PastFrameHeader(0);
    uint32_t bitPos = 0;
    const SourceRow* row = RowOf(g->sourceFormat);
    const RoutineEntry* encoder = row != nullptr && row->Pairs(coding)
                                      ? binding.Routine(Direction::kEncode, row->format, coding, false)
                                      : nullptr;
    if (encoder == nullptr) return VOREL_COMPONENT_CODEC_ERROR;
    const RoutineCall call{g->width, g->height, g->sourceRowBytes, const_cast<void*>(source), 0, &wordPos,
                           &bitPos,  data,      nullptr,           0};
    if (encoder->call(call) != 0) return VOREL_COMPONENT_CODEC_ERROR;
    if (g_afterEncode != nullptr) g_afterEncode(data, &wordPos, &bitPos);
    if (g->verify != 0) {
      const int32_t verified = Verify(g, *row, source, data, allocated, wordPos, bitPos);
      if (verified != 0) return verified;
    }
    const uint64_t size = FrameBytes(wordPos, bitPos);
    const auto reported = static_cast<int32_t>(std::min<uint64_t>(size, INT32_MAX));
    StoreField(g->codedDescription, offsetof(VorelImageDescription, dataSize), reported);
    *frameSize = reported;
    if (size > allocated) return VOREL_HOST_OUT_OF_MEMORY;
    ZeroAfterCodedWords(data, wordPos, bitPos, size);
    return 0;
  }

  static int32_t DisposeData(Globals*, void* frame) {
    platform::Free(frame);
    return 0;
  }

  // Ends the sequence: its verification blocks are freed; the coded
  // description stays the caller's.
  static int32_t EndSequence(Globals* g) {
    if (g == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    platform::Free(g->verifyImage);
    g->verifyImage = nullptr;
    g->verifyImageSize = 0;
    platform::Free(g->verifyRowBuffer);
    g->verifyRowBuffer = nullptr;
    g->verifyRowBufferSize = 0;
    g->codedDescription = nullptr;
    return 0;
  }

  static const SelectorTable& Table();
};

template <const TranscoderTraits& S>
const SelectorTable& Transcoder<S>::Table() {
  using T = Transcoder<S>;
  static constexpr std::array<SelectorEntry, 6> negative =
      InstanceSelectors<Globals, &T::CanDoHandler, &T::Close, &T::Open>();
  static constexpr std::array<SelectorEntry, 5> range0{
      kUnimplemented,
      HandlerEntry<&T::BeginSequence>(0xFFF0),
      HandlerEntry<&T::Convert>(0xFFF0),
      HandlerEntry<&T::DisposeData>(0x3F0),
      HandlerEntry<&T::EndSequence>(0xF0),
  };
  static constexpr SelectorTable table{6, negative.data(), 1, {{5, range0.data()}, {0, nullptr}, {0, nullptr}}};
  return table;
}

constexpr Layout k4 = Layout::kFourBytes, k2 = Layout::kTwoBytes;

// "Tul5": 10-bit 4:4:4.
constexpr std::array<CodingFormat, 4> k10v444{cf::kYCbCr10bv444p, cf::kYCbCr10bv444i};
constexpr SourceRow kRowsTul5[] = {{Fcc("v410"), k4, k10v444, false, i0N, i0N}};
constexpr uint32_t kTul5Sources[] = {Fcc("v410")};
constexpr TranscoderTraits kQt2{codec_type::kTul5, kTul5Sources, std::size(kTul5Sources), 21358, 10, false, false,
                                 {cf::kYCbCr10bv444p, cf::kYCbCr10bv444i}, k4, kRowsTul5, std::size(kRowsTul5)};

// "Tul2": 8-bit 4:4:4 with and without alpha; "v408" in video range,
// "r408" with zero-based luma.
constexpr SourceRow kRowsTul2[] = {
    {Fcc("v408"), k4, {cf::kYCbCr8bv444p, cf::kYCbCr8bv444i, cf::kYCbCrA8bv4444p, cf::kYCbCrA8bv4444i}, true, i0y,
     i0l},
    {kR408, k4, {cf::kYCbCr8bu444p, cf::kYCbCr8bu444i, cf::kYCbCrA8bu4444p, cf::kYCbCrA8bu4444i}, true, i0X, i0m}};
constexpr TranscoderTraits kQt3{codec_type::kTul2,
                                 nullptr,
                                 0,
                                 21348,
                                 8,
                                 true,
                                 true,
                                 {cf::kYCbCr8bv444p, cf::kYCbCr8bv444i, cf::kYCbCr8bu444p, cf::kYCbCr8bu444i,
                                  cf::kYCbCrA8bv4444p, cf::kYCbCrA8bv4444i, cf::kYCbCrA8bu4444p, cf::kYCbCrA8bu4444i},
                                 k4,
                                 kRowsTul2,
                                 std::size(kRowsTul2)};

// "Tul6": 10-bit 4:2:2.
constexpr std::array<CodingFormat, 4> k10v422{cf::kYCbCr10bv422p, cf::kYCbCr10bv422i};
constexpr SourceRow kRowsTul6[] = {{Fcc("v210"), Layout::kV210, k10v422, true, i0H, i0H},
                                   {Fcc("v216"), Layout::kPairs8, k10v422, true, nullptr, nullptr},
                                   {Fcc("Y216"), Layout::kPairs8, k10v422, false, nullptr, nullptr}};
constexpr uint32_t kTul6Sources[] = {Fcc("v210"), Fcc("v216"), Fcc("Y216")};
constexpr TranscoderTraits kQt4{codec_type::kTul6, kTul6Sources, std::size(kTul6Sources), 21360, 10, false, true,
                                 {cf::kYCbCr10bv422p, cf::kYCbCr10bv422i}, Layout::kPairs8, kRowsTul6,
                                 std::size(kRowsTul6)};

// "Tul3": 8-bit 4:2:2.
constexpr std::array<CodingFormat, 4> k8v422{cf::kYCbCr8bv422p, cf::kYCbCr8bv422i};
constexpr SourceRow kRowsTul3[] = {{Fcc("2vuy"), k2, k8v422, true, i07, i07},
                                   {Fcc("yuvs"), k2, k8v422, true, i0j, i0j}};
constexpr TranscoderTraits kQt5{codec_type::kTul3, nullptr, 0, 21352, 8, false, true,
                                 {cf::kYCbCr8bv422p, cf::kYCbCr8bv422i}, k2, kRowsTul3, std::size(kRowsTul3)};

// "Tul4": 8-bit 4:2:2 with signed chroma.
constexpr std::array<CodingFormat, 4> k8w422{cf::kYCbCr8bw422p, cf::kYCbCr8bw422i};
constexpr SourceRow kRowsTul4[] = {{Fcc("yuvu"), k2, k8w422, false, i0v, i0v}};
constexpr TranscoderTraits kQt6{codec_type::kTul4, nullptr, 0, 21356, 8, false, false,
                                 {cf::kYCbCr8bw422p, cf::kYCbCr8bw422i}, k2, kRowsTul4, std::size(kRowsTul4)};

}  // namespace

}  // namespace vorel::components

VOREL_DEFINE_COMPONENTS(VOREL_TRANSCODERS, Transcoder, kTranscoderTables)
