// The eight decompressors: their instance handlers, their selector table
// (one template for the kind) and their entry points.
#include <array>
#include <cstddef>
#include <cstring>

#include "components/dispatch.h"
#include "components/extensions.h"
#include "components/instance.h"
#include "components/kinds.h"
#include "components/offered_formats.h"

namespace vorel::components {
namespace {

struct DecompressorTraits {
  uint32_t codecType;        // 0: every coding
  uint32_t formatListBytes;  // the wanted-format handle
  bool hostChecks;           // records suz, su5, ApplePixelFormatsOnly and runs sq3
  // The signed-chroma decompressor: no video standard, its list whatever the
  // host and conditions, the offscreen size of "yuvu".
  bool signedChroma;
  int32_t frameRecordSize;  // the base decompressor's per-frame record
  uint32_t inlineScratch;   // scratch inside that record
};

constexpr uint32_t kNormalQuality = 0x200;
constexpr uint32_t kFramework7 = 0x06FFFFFF;  // versions above it are 7.0 or later
constexpr int32_t kCanAsync = 0x2000, kCanAsyncWhen = 0x10000;
constexpr uint32_t kSlotAlignment = 16;
static_assert(alignof(std::max_align_t) >= kSlotAlignment, "pool blocks are 16-byte aligned");

using Globals = VorelDecompressorGlobals;

template <const DecompressorTraits& S>
struct Decompressor {
  static constexpr Kind kKind = Kind::kDecompressor;

  static int32_t Open(Globals*, VorelInstance self) {
    Globals* g = NewRecord<Globals>();
    if (g == nullptr) return VOREL_HOST_OUT_OF_MEMORY;
    platform::SetComponentInstanceStorage(self, g);
    g->self = self;
    g->target = self;
    g->wantedFormats = platform::NewHandleClear(S.formatListBytes);
    if (g->wantedFormats == nullptr) {
      const int16_t error = platform::MemError();
      return error != 0 ? error : VOREL_HOST_OUT_OF_MEMORY;
    }
    g->vectorEnabled = 1;
    g->mmxAvailable = IsMMXAvailable();
    g->sseAvailable = IsSSEAvailable();
    if (S.hostChecks) {
      g->hostFlag = suz();
      g->hostIsFXTC = su5();
      g->applePixelFormatsOnly = ApplePixelFormatsOnly();
    }
    if (!ReadFrameworkVersion(&g->quickTimeVersion)) return VOREL_COMPONENT_NO_FRAMEWORK_VERSION;
    CopyNotice(g);
    if (S.hostChecks) sq3();
    const int32_t opened = platform::OpenADefaultComponent(VOREL_FOURCC('i', 'm', 'd', 'c'),
                                                           VOREL_FOURCC('b', 'a', 's', 'e'), &g->baseCodec);
    if (opened != 0) return opened;
    platform::ComponentSetTarget(g->baseCodec, self);
    return 0;
  }

  static int32_t Close(Globals* g, VorelInstance) {
    if (g == nullptr) return 0;
    if (g->baseCodec != nullptr) platform::CloseComponent(g->baseCodec);
    g->baseCodec = nullptr;
    if (g->wantedFormats != nullptr) platform::DisposeHandle(g->wantedFormats);
    g->wantedFormats = nullptr;
    g->drawBandProc = nullptr;
    if (g->slots[0] != nullptr) platform::Free(g->slots[0]);
    for (void*& slot : g->slots) slot = nullptr;
    platform::Free(g);
    return 0;
  }

  static int32_t GetCodecInfo(Globals* g, VorelCodecInfo* info) {
    if (g == nullptr || info == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    return CopyCodecInfo(g->self, CodecInfoId(kDecompressorInfoBase, S.codecType), info);
  }

  static int32_t CanDoHandler(Globals* g, int16_t selector) {
    return CanDo(kKind, Table(), g, selector);
  }

  // Draws a frame's band; the base runs it through its work function.
  static int32_t DrawBand(Globals*, void*) { return VOREL_COMPONENT_NOT_IMPLEMENTED; }
  static int32_t DrawBandProc(void* storage, void* decompressRecord) {
    return DrawBand(static_cast<Globals*>(storage), decompressRecord);
  }

  static int32_t GetMPWorkFunction(Globals* g, VorelWorkFunction* work, void** reference) {
    if (g == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    if (g->drawBandProc == nullptr) g->drawBandProc = &DrawBandProc;
    return platform::ImageCodecGetBaseMPWorkFunction(g->baseCodec, work, reference, g->drawBandProc, g);
  }

  // The size the compressor recorded; the data is not read.
  static int32_t GetCompressedImageSize(Globals*, VorelHandle description, const void*, int32_t, const void*,
                                        int32_t* dataSize) {
    if (description == nullptr || *description == nullptr || dataSize == nullptr ||
        platform::GetHandleSize(description) < sizeof(VorelImageDescription))
      return VOREL_HOST_BAD_ARGUMENT;
    std::memcpy(dataSize, *description + offsetof(VorelImageDescription, dataSize), sizeof *dataSize);
    return 0;
  }

  static int32_t RequestGammaLevel(Globals* g, int32_t sourceGamma, int32_t destinationGamma, int32_t* canMatch) {
    if (g == nullptr || canMatch == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    *canMatch = sourceGamma == destinationGamma && sourceGamma == g->gamma ? 1 : 0;
    return 0;
  }

  static int32_t GetSourceDataGammaLevel(Globals* g, int32_t* gamma) {
    if (g == nullptr || gamma == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    *gamma = g->gamma;
    return 0;
  }

  static int32_t Initialize(Globals* g, VorelDecompressCapabilities* capabilities) {
    if (g == nullptr || capabilities == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    if (capabilities->recordSize == 0) capabilities->recordSize = 32;
    capabilities->decompressRecordSize = S.frameRecordSize;
    capabilities->canAsync = 1;
    if (g->quickTimeVersion > kFramework7) capabilities->multiBufferAware = 1;
    return 0;
  }

  static int32_t Preflight(Globals* g, VorelDecompressParams* p) {
    if (g == nullptr || p == nullptr || p->capabilities == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    VorelHandle description = p->imageDescription;
    if (description == nullptr || *description == nullptr ||
        platform::GetHandleSize(description) < sizeof(VorelImageDescription))
      return VOREL_HOST_BAD_ARGUMENT;
    VorelImageDescription fixed;
    std::memcpy(&fixed, *description, sizeof fixed);
    if (fixed.width < 1 || fixed.height < 1) return VOREL_HOST_BAD_ARGUMENT;
    VorelHandle drov = nullptr;
    const int32_t read = sqU(description, &drov);
    if (read != 0) return read;

    ReadGamma(description, &g->gamma);
    if (!S.signedChroma) {
      const int32_t standard = GetImageDescriptionVideoStandard(description);
      g->videoStandard = standard == 4 ? 0 : standard;
    }
    VorelCodecCapabilities& c = *p->capabilities;
    c.flags = kCanAsync | kCanAsyncWhen;
    c.wantedPixelSize = c.extendWidth = c.extendHeight = 0;
    c.bandMin = c.bandInc = fixed.height;
    const auto* stored = reinterpret_cast<const uint8_t*>(*drov);
    const CodingFormat coding = JU(uint32_t{stored[0]} | uint32_t{stored[1]} << 8 | uint32_t{stored[2]} << 16 |
                                   uint32_t{stored[3]} << 24);
    platform::DisposeHandle(drov);

    const ListKind kind = g->hostIsFXTC    ? ListKind::kFxtc
                          : g->applePixelFormatsOnly ? ListKind::kStandard
                                                     : ListKind::kFull;
    const OfferConditions conditions = S.signedChroma ? OfferConditions{} : Conditions(*g, *p);
    // The list and its 0 in the handle, as many codes as it holds.
    auto* list = reinterpret_cast<uint32_t*>(*g->wantedFormats);
    const size_t room = platform::GetHandleSize(g->wantedFormats) / sizeof(uint32_t);
    if (room != 0) list[OfferedFormats(S.codecType, coding, kind, conditions, list, room - 1)] = 0;
    p->wantedDestinationPixelTypes = g->wantedFormats;
    const uint32_t first = S.signedChroma ? VOREL_FOURCC('y', 'u', 'v', 'u') : room != 0 ? list[0] : 0;
    p->preferredOffscreenPixelSize = platform::QTGetPixelSize(first);
    return SizePool(g, RowBufferBound(S.codecType, fixed.width));
  }

  static OfferConditions Conditions(const Globals& g, const VorelDecompressParams& p) {
    bool otherModels;
    if (g.quickTimeVersion > kFramework7) {
      otherModels = p.frameTime != nullptr;
    } else if (p.finalDestinationPort == nullptr) {
      otherModels = true;
    } else {
      // The base address's sign as a 32-bit address.
      const void* pixels = platform::GetPixBaseAddr(platform::GetPortPixMap(p.finalDestinationPort));
      const auto base = reinterpret_cast<uintptr_t>(pixels);
      otherModels = static_cast<int32_t>(static_cast<uint32_t>(base)) >= 0;
    }
    return OfferConditions{p.accuracy > kNormalQuality, otherModels};
  }

  // The 32 scratch slots: kept while they hold the need, else replaced by
  // slots of the need rounded up to 16 bytes in one 16-byte aligned block.
  static int32_t SizePool(Globals* g, uint64_t need) {
    if (need <= S.inlineScratch) return 0;
    const uint64_t slot = (need + kSlotAlignment - 1) / kSlotAlignment * kSlotAlignment;
    if (g->slots[0] != nullptr && slot <= g->slotSize) return 0;
    platform::Free(g->slots[0]);
    auto* block = static_cast<char*>(platform::Malloc(static_cast<size_t>(32 * slot)));
    g->slotMask = 0;
    if (block == nullptr) {
      for (void*& s : g->slots) s = nullptr;
      g->slotSize = 0;
      return VOREL_HOST_OUT_OF_MEMORY;
    }
    g->slotSize = static_cast<uint32_t>(slot);
    for (size_t k = 0; k < 32; ++k) g->slots[k] = block + k * slot;
    return 0;
  }

  static const SelectorTable& Table();
};

template <const DecompressorTraits& S>
const SelectorTable& Decompressor<S>::Table() {
  using D = Decompressor<S>;
  static constexpr std::array<SelectorEntry, 8> negative = [] {
    std::array<SelectorEntry, 8> r{HandlerEntry<&D::GetMPWorkFunction>(0xFF0),  // -8
                                   kUnimplemented};                              // -7 unregister
    const auto common = InstanceSelectors<Globals, &D::CanDoHandler, &D::Close, &D::Open>();
    for (size_t i = 0; i < common.size(); ++i) r[2 + i] = common[i];
    return r;
  }();
  static constexpr std::array<SelectorEntry, 61> range0 = [] {
    std::array<SelectorEntry, 61> r{};
    r[0x000] = HandlerEntry<&D::GetCodecInfo>(0x3F0);
    r[0x008] = HandlerEntry<&D::GetCompressedImageSize>(0x3FFF0);
    r[0x028] = HandlerEntry<&D::RequestGammaLevel>(0x3FF0);
    r[0x029] = HandlerEntry<&D::GetSourceDataGammaLevel>(0x3F0);
    return r;
  }();
  static constexpr std::array<SelectorEntry, 16> range2 = [] {
    std::array<SelectorEntry, 16> r{};
    r[0x0] = HandlerEntry<&D::Preflight>(0x3F0);
    r[0x1] = HandlerEntry<&D::Initialize>(0x3F0);
    r[0x2] = NotYetBuilt<Globals, 0x3FF0>();  // begin band
    r[0x3] = NotYetBuilt<Globals, 0x3F0>();   // draw band
    r[0x4] = NotYetBuilt<Globals, 0x3BF0>();  // end band
    r[0x5] = kNoError;
    r[0x6] = kNoError;
    return r;
  }();
  static constexpr SelectorTable table{
      8, negative.data(), 3, {{61, range0.data()}, {0, nullptr}, {16, range2.data()}}};
  return table;
}

constexpr DecompressorTraits FamilyTraits(uint32_t codecType) { return {codecType, 512, true, false, 16456, 16416}; }
constexpr DecompressorTraits kAny = FamilyTraits(0);
constexpr DecompressorTraits kTul7 = FamilyTraits(VOREL_FOURCC('T', 'u', 'l', '7'));
constexpr DecompressorTraits kTul1 = FamilyTraits(VOREL_FOURCC('T', 'u', 'l', '1'));
constexpr DecompressorTraits kTul5 = FamilyTraits(VOREL_FOURCC('T', 'u', 'l', '5'));
constexpr DecompressorTraits kTul2 = FamilyTraits(VOREL_FOURCC('T', 'u', 'l', '2'));
constexpr DecompressorTraits kTul6 = FamilyTraits(VOREL_FOURCC('T', 'u', 'l', '6'));
constexpr DecompressorTraits kTul3 = FamilyTraits(VOREL_FOURCC('T', 'u', 'l', '3'));
constexpr DecompressorTraits kTul4{VOREL_FOURCC('T', 'u', 'l', '4'), 16, false, true, 4144, 4104};

}  // namespace

}  // namespace vorel::components

// The components of the kind, in the order of their entry points.
#define VOREL_KIND_COMPONENTS(X, T) \
  X(T, Qd_, kAny) \
  X(T, Qd0, kTul7) \
  X(T, Qd1, kTul1) \
  X(T, Qd2, kTul5) \
  X(T, Qd3, kTul2) \
  X(T, Qd4, kTul6) \
  X(T, Qd5, kTul3) \
  X(T, Qd6, kTul4)
VOREL_DEFINE_COMPONENTS(VOREL_KIND_COMPONENTS, Decompressor, kDecompressorTables)
