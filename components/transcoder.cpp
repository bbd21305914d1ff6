// The five image transcoders: their instance handlers, their selector table
// (one template for the kind) and their entry points.
#include <array>

#include "components/dispatch.h"
#include "components/instance.h"
#include "components/kinds.h"

namespace vorel::components {
namespace {

struct TranscoderTraits {
  uint32_t codecType;
  const uint32_t* sourceFormats;  // registered at Open when the platform does not know them
  size_t sourceFormatCount;
};

using Globals = VorelTranscoderGlobals;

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

  static const SelectorTable& Table();
};

template <const TranscoderTraits& S>
const SelectorTable& Transcoder<S>::Table() {
  using T = Transcoder<S>;
  static constexpr std::array<SelectorEntry, 6> negative =
      InstanceSelectors<Globals, &T::CanDoHandler, &T::Close, &T::Open>();
  static constexpr std::array<SelectorEntry, 5> range0{
      kUnimplemented,
      NotYetBuilt<Globals, 0xFFF0>(),  // begin sequence
      NotYetBuilt<Globals, 0xFFF0>(),  // convert
      NotYetBuilt<Globals, 0x3F0>(),   // dispose data
      NotYetBuilt<Globals, 0xF0>(),    // end sequence
  };
  static constexpr SelectorTable table{6, negative.data(), 1, {{5, range0.data()}, {0, nullptr}, {0, nullptr}}};
  return table;
}

constexpr uint32_t kTul5Sources[] = {VOREL_FOURCC('v', '4', '1', '0')};
constexpr uint32_t kTul6Sources[] = {VOREL_FOURCC('v', '2', '1', '0'), VOREL_FOURCC('v', '2', '1', '6'),
                                     VOREL_FOURCC('Y', '2', '1', '6')};
constexpr TranscoderTraits kTul5{VOREL_FOURCC('T', 'u', 'l', '5'), kTul5Sources, std::size(kTul5Sources)};
constexpr TranscoderTraits kTul2{VOREL_FOURCC('T', 'u', 'l', '2'), nullptr, 0};
constexpr TranscoderTraits kTul6{VOREL_FOURCC('T', 'u', 'l', '6'), kTul6Sources, std::size(kTul6Sources)};
constexpr TranscoderTraits kTul3{VOREL_FOURCC('T', 'u', 'l', '3'), nullptr, 0};
constexpr TranscoderTraits kTul4{VOREL_FOURCC('T', 'u', 'l', '4'), nullptr, 0};

}  // namespace

}  // namespace vorel::components

// The components of the kind, in the order of their entry points.
#define VOREL_KIND_COMPONENTS(X, T) \
  X(T, Qt2, kTul5) \
  X(T, Qt3, kTul2) \
  X(T, Qt4, kTul6) \
  X(T, Qt5, kTul3) \
  X(T, Qt6, kTul4)
VOREL_DEFINE_COMPONENTS(VOREL_KIND_COMPONENTS, Transcoder, kTranscoderTables)
