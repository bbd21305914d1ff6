// The eight decompressors: their instance handlers, their selector table
// (one template for the kind) and their entry points.
#include <array>

#include "components/dispatch.h"
#include "components/instance.h"
#include "components/kinds.h"

namespace vorel::components {
namespace {

struct DecompressorTraits {
  uint32_t codecType;        // 0: every coding
  uint32_t formatListBytes;  // the wanted-format handle
  bool hostChecks;           // records suz, su5, ApplePixelFormatsOnly and runs sq3
};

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

  static const SelectorTable& Table();
};

template <const DecompressorTraits& S>
const SelectorTable& Decompressor<S>::Table() {
  using D = Decompressor<S>;
  static constexpr std::array<SelectorEntry, 8> negative = [] {
    std::array<SelectorEntry, 8> r{NotYetBuilt<Globals, 0xFF0>(),  // -8 get multiprocessor work function
                                   kUnimplemented};                // -7 unregister
    const auto common = InstanceSelectors<Globals, &D::CanDoHandler, &D::Close, &D::Open>();
    for (size_t i = 0; i < common.size(); ++i) r[2 + i] = common[i];
    return r;
  }();
  static constexpr std::array<SelectorEntry, 61> range0 = [] {
    std::array<SelectorEntry, 61> r{};
    r[0x000] = HandlerEntry<&D::GetCodecInfo>(0x3F0);
    r[0x008] = NotYetBuilt<Globals, 0x3FFF0>();  // get compressed image size
    r[0x028] = NotYetBuilt<Globals, 0x3FF0>();   // request gamma level
    r[0x029] = NotYetBuilt<Globals, 0x3F0>();    // get source data gamma level
    return r;
  }();
  static constexpr std::array<SelectorEntry, 16> range2 = [] {
    std::array<SelectorEntry, 16> r{};
    r[0x0] = NotYetBuilt<Globals, 0x3F0>();   // preflight
    r[0x1] = NotYetBuilt<Globals, 0x3F0>();   // initialize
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

constexpr DecompressorTraits kAny{0, 512, true};
constexpr DecompressorTraits kTul7{VOREL_FOURCC('T', 'u', 'l', '7'), 512, true};
constexpr DecompressorTraits kTul1{VOREL_FOURCC('T', 'u', 'l', '1'), 512, true};
constexpr DecompressorTraits kTul5{VOREL_FOURCC('T', 'u', 'l', '5'), 512, true};
constexpr DecompressorTraits kTul2{VOREL_FOURCC('T', 'u', 'l', '2'), 512, true};
constexpr DecompressorTraits kTul6{VOREL_FOURCC('T', 'u', 'l', '6'), 512, true};
constexpr DecompressorTraits kTul3{VOREL_FOURCC('T', 'u', 'l', '3'), 512, true};
constexpr DecompressorTraits kTul4{VOREL_FOURCC('T', 'u', 'l', '4'), 16, false};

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
