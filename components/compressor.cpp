// The eight compressors: their instance handlers, their selector table (one
// template for the kind) and their entry points.
#include <array>

#include "components/dispatch.h"
#include "components/instance.h"
#include "components/kinds.h"

namespace vorel::components {
namespace {

struct CompressorTraits {
  uint32_t codecType;  // 0: the generic compressor (its codec type is the record's)
  bool hostChecks;     // records suz and su5, starts "Dest" on and runs sq3
};

using Globals = VorelCompressorGlobals;

template <const CompressorTraits& S>
struct Compressor {
  static constexpr Kind kKind = Kind::kCompressor;

  static int32_t Open(Globals*, VorelInstance self) {
    Globals* g = NewRecord<Globals>();
    if (g == nullptr) return VOREL_HOST_OUT_OF_MEMORY;
    g->vectorEnabled = 1;
    g->mmxAvailable = IsMMXAvailable();
    g->sseAvailable = IsSSEAvailable();
    if (S.hostChecks) {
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
    if (S.hostChecks) {
      g->destSetting = 1;
      sq3();
    }
    return 0;
  }

  static int32_t Close(Globals* g, VorelInstance) { return CloseWithBuffers(g); }

  static int32_t GetCodecInfo(Globals* g, VorelCodecInfo* info) {
    if (g == nullptr || info == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    const uint32_t codecType = S.codecType != 0 ? S.codecType : g->codecType;
    return CopyCodecInfo(g->self, CodecInfoId(kCompressorInfoBase, codecType), info);
  }

  static int32_t CanDoHandler(Globals* g, int16_t selector) { return CanDo(kKind, Table(), g, selector); }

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
    r[0x01] = NotYetBuilt<Globals, 0xFEFF0>();  // get compression time
    r[0x02] = NotYetBuilt<Globals, 0x3EFF0>();  // get max compression size
    r[0x03] = NotYetBuilt<Globals, 0x3F0>();    // pre-compress
    r[0x04] = NotYetBuilt<Globals, 0x3F0>();    // band compress
    for (int i : {0x05, 0x06, 0x08, 0x09, 0x0E, 0x0F, 0x10, 0x13, 0x19}) r[i] = kUnimplemented;
    r[0x07] = NotYetBuilt<Globals, 0x3F0>();      // busy
    r[0x0A] = NotYetBuilt<Globals, 0x3FFFFF0>();  // trim image
    r[0x0B] = NotYetBuilt<Globals, 0x3FF0>();     // request settings
    r[0x0C] = NotYetBuilt<Globals, 0x3F0>();      // get settings
    r[0x0D] = NotYetBuilt<Globals, 0x3F0>();      // set settings
    r[0x11] = NotYetBuilt<Globals, 0x3FFF0>();    // new memory
    r[0x12] = NotYetBuilt<Globals, 0x3F0>();      // dispose memory
    r[0x14] = NotYetBuilt<Globals, 0xFFF0>();     // new image buffer memory
    r[0x15] = NotYetBuilt<Globals, 0xFFFFFF0>();  // extract and combine fields
    r[0x16] = NotYetBuilt<Globals, 0xFEFF0>();    // get max compression size with sources
    r[0x17] = NotYetBuilt<Globals, 0x3F0>();      // set time base
    r[0x18] = NotYetBuilt<Globals, 0xFFF0>();     // source changed
    r[0x1A] = NotYetBuilt<Globals, 0x3F0>();      // get settings as text
    r[0x1B] = NotYetBuilt<Globals, 0x3F0>();      // get parameter list handle
    r[0x1C] = NotYetBuilt<Globals, 0x3F0>();      // get parameter list
    r[0x1D] = NotYetBuilt<Globals, 0xEFFF0>();    // create standard parameter dialog
    r[0x1E] = NotYetBuilt<Globals, 0xFF0>();      // is standard parameter dialog event
    r[0x1F] = NotYetBuilt<Globals, 0x3F0>();      // dismiss standard parameter dialog
    r[0x20] = NotYetBuilt<Globals, 0x3FF0>();     // standard parameter dialog do action
    r[0x21] = NotYetBuilt<Globals, 0x3FF0>();     // new image GWorld
    r[0x22] = NotYetBuilt<Globals, 0x3F0>();      // dispose image GWorld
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

constexpr CompressorTraits kAny{0, true};
constexpr CompressorTraits kTul7{VOREL_FOURCC('T', 'u', 'l', '7'), true};
constexpr CompressorTraits kTul1{VOREL_FOURCC('T', 'u', 'l', '1'), true};
constexpr CompressorTraits kTul5{VOREL_FOURCC('T', 'u', 'l', '5'), true};
constexpr CompressorTraits kTul2{VOREL_FOURCC('T', 'u', 'l', '2'), true};
constexpr CompressorTraits kTul6{VOREL_FOURCC('T', 'u', 'l', '6'), true};
constexpr CompressorTraits kTul3{VOREL_FOURCC('T', 'u', 'l', '3'), true};
constexpr CompressorTraits kTul4{VOREL_FOURCC('T', 'u', 'l', '4'), false};

}  // namespace

}  // namespace vorel::components

// The components of the kind, in the order of their entry points.
#define VOREL_KIND_COMPONENTS(X, T) \
  X(T, Qe_, kAny) \
  X(T, Qe0, kTul7) \
  X(T, Qe1, kTul1) \
  X(T, Qe2, kTul5) \
  X(T, Qe3, kTul2) \
  X(T, Qe4, kTul6) \
  X(T, Qe5, kTul3) \
  X(T, Qe6, kTul4)
VOREL_DEFINE_COMPONENTS(VOREL_KIND_COMPONENTS, Compressor, kCompressorTables)
