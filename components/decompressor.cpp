// The decompressors: their instance handlers, their selector table
// (one template for the kind) and their entry points.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>

#include "components/dispatch.h"
#include "components/extensions.h"
#include "components/family_binding.h"
#include "components/instance.h"
#include "components/kinds.h"
#include "components/offered_formats.h"
#include "core/coding_format.h"

namespace vorel::components {
namespace {

// Each decompressor is one constant of this type, passed to the template by reference, so record
// and scratch sizes are compile-time values that static_assert can check. frameRecordSize has to
// exceed inlineScratch by exactly the 40 bytes of the other FrameRecord fields: 16416 + 40 = 16456
// and 4104 + 40 = 4144.
struct DecompressorTraits {
  uint32_t codecType;        // 0: every coding
  uint32_t formatListBytes;  // the wanted-format handle
  bool hostChecks;           // records suz, su5, ApplePixelFormatsOnly and runs sq3
  // The signed-chroma decompressor: no video standard, its list whatever the
  // host and conditions, the offscreen size of "yuvu".
  bool signedChroma;
  int32_t frameRecordSize;  // the base decompressor's per-frame record
  uint32_t inlineScratch;   // scratch inside that record
  bool alternateHeader;     // also takes "Drov" and 0xAD in the frame header
};

constexpr uint32_t kNormalQuality = 0x200;
constexpr uint32_t kFramework7 = 0x06FFFFFF;  // versions above it are 7.0 or later
constexpr int32_t kCanAsync = 0x2000, kCanAsyncWhen = 0x10000;
constexpr uint32_t kSlotAlignment = 16;
// A slot has no spare bytes for rounding, so the pool block must itself start on a 16-byte
// boundary.
static_assert(alignof(std::max_align_t) >= kSlotAlignment, "pool blocks are 16-byte aligned");

using Globals = VorelDecompressorGlobals;

// The instance fields frames read and write from other threads.
template <class T>
std::atomic_ref<T> Shared(T& field) {
  // Here slotMask, framesInFlight, videoStandard and gamma are reached only through this. A plain
  // access to one of them would race with frames on worker threads.
  return std::atomic_ref<T>(field);
}

// The per-frame record the base decompressor allocates (the size Initialize
// declares) and hands to the three frame handlers. The scratch is a 32-bit
// state, not an address: none (the record empty), the inline area, or slot
// k; its address is derived where it is used. A record no begin band marked
// holds none of these states and is left alone.
enum ScratchState : uint32_t {
  kEmpty = 0x454D5054u,   // marked, nothing prepared
  kInline = 0x494E4C4Eu,  // prepared, scratch in the record
  kSlot0 = 0x534C0000u,   // prepared, scratch in slot k: kSlot0 + k
};
// The 32 slots match the bits of slotMask: kSlot0 + 31 is the last prepared slot state, and kSlot0
// + 32 is already outside.
constexpr bool Prepared(uint32_t state) { return state == kInline || (state >= kSlot0 && state < kSlot0 + 32); }
constexpr bool Marked(uint32_t state) { return state == kEmpty || Prepared(state); }

// Eight 4-byte fields put the scratch at offset 32, a multiple of 16, and the 8-byte pointer
// follows it. A field added or resized here changes the size promised to the base decompressor.
template <uint32_t kInlineBytes>
struct FrameRecord {
  uint32_t codingFormat;
  int32_t height;
  int32_t width;
  uint32_t pixelFormat;
  int32_t wordPos;
  uint32_t bitPos;
  int32_t dataSize;  // the frame's coded bytes; 0: not known
  uint32_t scratch;  // ScratchState
  unsigned char inlineScratch[kInlineBytes];
  unsigned char* dataCopy;
};
static_assert(sizeof(FrameRecord<16416>) == 16456 && sizeof(FrameRecord<4104>) == 4144,
              "the per-frame record keeps the size Initialize declares");
static_assert(offsetof(FrameRecord<16416>, inlineScratch) % kSlotAlignment == 0);

constexpr int32_t kEndOfData = VOREL_HOST_END_OF_DATA;
constexpr int32_t kBadFormat = VOREL_COMPONENT_BAD_FORMAT;
constexpr int32_t kNoSlot = VOREL_COMPONENT_NO_SLOT;
constexpr int32_t kBadRowBytes = VOREL_COMPONENT_BAD_ROW_BYTES;

// The 16-byte boundary at or above an address.
inline unsigned char* Rounded(void* at) {
  // The outer remainder keeps an aligned address where it is: an address ending in 8 moves up by
  // 8, while one ending in 0 gives 16 % 16 = 0 instead of 16.
  const uintptr_t a = reinterpret_cast<uintptr_t>(at);
  return static_cast<unsigned char*>(at) + ((kSlotAlignment - a % kSlotAlignment) % kSlotAlignment);
}

template <const DecompressorTraits& S>
struct Decompressor {
  static constexpr Kind kKind = Kind::kDecompressor;

  static int32_t Open(Globals*, VorelInstance self) {
    Globals* g = NewRecord<Globals>();
    if (g == nullptr) return VOREL_HOST_OUT_OF_MEMORY;
    // The record is attached before the steps that can fail, and the error returns below do not
    // free it. Close can take it half built because it tests the parts for null.
    platform::SetComponentInstanceStorage(self, g);
    g->self = self;
    g->target = self;
    g->wantedFormats = platform::NewHandleClear(S.formatListBytes);
    if (g->wantedFormats == nullptr) {
      const int16_t error = platform::MemError();
      // MemError may report 0 even though the handle is null, so the fallback keeps Open from
      // returning success without a list.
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
    // With this instance as target, calls the base decompressor makes on itself arrive here first,
    // which lets the handlers below replace the base's own.
    platform::ComponentSetTarget(g->baseCodec, self);
    return 0;
  }

  static int32_t Close(Globals* g, VorelInstance) {
    if (g == nullptr) return 0;
    // The base goes first, since its worker threads may run DrawBand on the memory freed below.
    if (g->baseCodec != nullptr) platform::CloseComponent(g->baseCodec);
    g->baseCodec = nullptr;
    if (g->wantedFormats != nullptr) platform::DisposeHandle(g->wantedFormats);
    g->wantedFormats = nullptr;
    g->drawBandProc = nullptr;
    // All slots lie in one block that starts at slots[0], so that is the only pointer to free; the
    // others point inside it.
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

  using Frame = FrameRecord<S.inlineScratch>;
  // Initialize declares S.frameRecordSize and the base allocates that much. If Frame were larger,
  // the frame handlers would write past the allocation.
  static_assert(sizeof(Frame) == static_cast<size_t>(S.frameRecordSize));

  static Frame* FrameOf(const VorelSubCodecDecompressRecord* r) {
    // A missing record and a record without its user part both come back null, so the handlers
    // need only one test.
    return r == nullptr ? nullptr : static_cast<Frame*>(r->userDecompressRecord);
  }

  // The frame's data into a copy, a chunk per call of the host's function;
  // a chunk is copied only once the function has made it readable.
  static int32_t CopyData(const VorelDecompressParams& p, VorelSubCodecDecompressRecord& r, Frame& f,
                          int32_t dataSize) {
    // The copy is stored in the record at once, so EndBand frees it even when loading fails
    // halfway.
    f.dataCopy = static_cast<unsigned char*>(platform::Malloc(static_cast<size_t>(dataSize)));
    if (f.dataCopy == nullptr) return VOREL_HOST_OUT_OF_MEMORY;
    const VorelDataProcRecord& proc = r.dataProcRecord;
    // This call asks for no bytes; only its status counts. A nonzero one skips the loop and is
    // returned with nothing copied.
    int32_t status = proc.dataProc(nullptr, 0, proc.dataRefCon);
    int32_t remaining = dataSize;
    char* source = const_cast<char*>(r.codecData);
    unsigned char* destination = f.dataCopy;
    while (remaining > 0 && status == 0) {
      // A chunk of zero or fewer bytes would never bring remaining down to 0, and the loop would
      // not end.
      if (p.bufferSize <= 0) return VOREL_HOST_BAD_ARGUMENT;
      // With 100000 bytes and a buffer of 32768, three full chunks are followed by one of 1696.
      const int32_t chunk = std::min(remaining, p.bufferSize);
      // Lowered before the call so that the end-of-data test below can tell the last chunk, where
      // that status is normal, from an earlier one, where the data is short.
      remaining -= chunk;
      // The function gets the address of source and may move it, so the copy reads from wherever
      // it points after the call.
      status = proc.dataProc(&source, chunk, proc.dataRefCon);
      if (status == kEndOfData && remaining == 0) status = 0;
      if (status != 0) break;
      std::memcpy(destination, source, static_cast<size_t>(chunk));
      source += chunk;
      destination += chunk;
    }
    return status;
  }

  // The header test on the frame's first 20 bytes: bytes 0 to 3 only when
  // the coding-format extension was read.
  static bool HeaderSound(const unsigned char* data, bool extensionRead) {
    // The test works on a local copy because its first four bytes may be replaced; the frame's
    // data stays as it was.
    unsigned char header[kFrameHeaderBytes];
    std::memcpy(header, data, sizeof header);
    if (!extensionRead) std::memcpy(header, "Tuli", 4);
    return FrameHeaderMagicOk(header, 0, S.alternateHeader);
  }

  // The scratch of a prepared frame: the inline area or slot k, rounded up
  // to 16 bytes.
  static unsigned char* ScratchOf(Globals* g, Frame& f) {
    // The state must be a prepared one: kEmpty minus kSlot0 is no slot index. DrawBand checks this
    // before it calls.
    if (f.scratch == kInline) return Rounded(f.inlineScratch);
    return Rounded(g->slots[f.scratch - kSlot0]);
  }

  // The frame's scratch: the inline area when the bound fits it from its
  // rounded start, else the lowest free slot.
  static int32_t ClaimScratch(Globals* g, Frame& f) {
    const uint64_t need = RowBufferBound(S.codecType, f.width);
    const uint64_t skew = static_cast<uint64_t>(Rounded(f.inlineScratch) - f.inlineScratch);
    // Rounding the start up can cost as many as 15 bytes of the area. A need of 16400 with a skew
    // of 8 makes 16408, which still fits in 16416.
    if (need + skew <= S.inlineScratch) {
      f.scratch = kInline;
      return 0;
    }
    // slotSize is what Preflight last made room for. A frame that needs more is refused here,
    // before the decoder could write past its slot.
    if (need > g->slotSize) return VOREL_COMPONENT_CODEC_ERROR;
    std::atomic_ref<uint32_t> mask = Shared(g->slotMask);
    uint32_t held = mask.load();
    int k;
    do {
      // Without this test a full mask would give k = 32, and shifting a 32-bit value by 32 is
      // undefined.
      if (held == UINT32_MAX) return kNoSlot;
      // The count of low one bits is the lowest free slot: held = 0111 in binary gives k = 3 and
      // the new mask 1111. When another thread changes the mask first, the exchange reloads held
      // and k is worked out again.
      k = std::countr_one(held);
    } while (!mask.compare_exchange_weak(held, held | (uint32_t{1} << k)));
    f.scratch = kSlot0 + static_cast<uint32_t>(k);
    return 0;
  }

  static int32_t BeginBand(Globals* g, VorelDecompressParams* p, VorelSubCodecDecompressRecord* r, int32_t) {
    Frame* f = FrameOf(r);
    if (f == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    // Both fields are set before the checks that can fail, so that EndBand after a failed begin
    // finds a marked record and frees no stray pointer.
    f->scratch = kEmpty;
    f->dataCopy = nullptr;
    if (g == nullptr || p == nullptr || p->imageDescription == nullptr || *p->imageDescription == nullptr ||
        platform::GetHandleSize(p->imageDescription) < sizeof(VorelImageDescription))
      return VOREL_HOST_BAD_ARGUMENT;
    r->frameType = 1;
    VorelImageDescription fixed;
    std::memcpy(&fixed, *p->imageDescription, sizeof fixed);
    const bool loads = r->dataProcRecord.dataProc != nullptr;
    if (fixed.dataSize < 0 || (!loads && r->codecData == nullptr)) return VOREL_HOST_BAD_ARGUMENT;
    // A size of 0 passes only when the data is already in memory, and DrawBand then hands the
    // decoder -1. A size of 12 is refused either way, being too short for the 20-byte header.
    if (fixed.dataSize < kFrameHeaderBytes && (fixed.dataSize != 0 || loads)) return kBadFormat;
    f->dataSize = fixed.dataSize;
    if (loads) {
      if (const int32_t status = CopyData(*p, *r, *f, fixed.dataSize)) return static_cast<int16_t>(status);
    }
    // Without bit 0 the call succeeds but the record stays kEmpty: DrawBand refuses it, and
    // EndBand still frees a copy made above.
    if ((p->conditionFlags & 1u) == 0) return 0;
    // The later steps and the decoder use this result, not the destination's own pixelFormat.
    f->pixelFormat = sf0(0, p->dstPixMap.pixelFormat, nullptr, static_cast<uint32_t>(g->range));
    f->height = fixed.height;
    f->width = fixed.width;
    VorelHandle drov = nullptr;
    int32_t error = sqU(p->imageDescription, &drov);
    if (error == 0) {
      // The bytes are joined lowest first, so the value does not depend on the processor's byte
      // order. The handle is ours to dispose of once they are read.
      const auto* stored = reinterpret_cast<const uint8_t*>(*drov);
      f->codingFormat = JU(uint32_t{stored[0]} | uint32_t{stored[1]} << 8 | uint32_t{stored[2]} << 16 |
                           uint32_t{stored[3]} << 24);
      platform::DisposeHandle(drov);
    }
    const unsigned char* data = loads ? f->dataCopy : reinterpret_cast<const unsigned char*>(r->codecData);
    // A bad header replaces an error from sqU, while a sound one leaves it standing. The frame is
    // refused in both cases; only the code returned differs.
    if (!HeaderSound(data, error == 0)) error = kBadFormat;
    // This coding comes from bytes 16 to 19 of the frame itself, while f->codingFormat came from
    // the image description. The checks below go by the frame's.
    const CodingFormat coding = JU(uint32_t{data[16]} | uint32_t{data[17]} << 8 | uint32_t{data[18]} << 16 |
                                   uint32_t{data[19]} << 24);
    if (error == 0 && !Serves(S.codecType, coding, f->pixelFormat)) error = VOREL_COMPONENT_CODEC_ERROR;
    f->wordPos = 0;
    f->bitPos = 0;
    if (error != 0) return error;
    // Claiming comes last among the steps that can fail, so a prepared record is always counted in
    // framesInFlight too. EndBand relies on that pairing when it releases both.
    if (const int32_t claimed = ClaimScratch(g, *f)) return claimed;
    const CodingInfo* info = FindCoding(coding);
    if (info != nullptr && info->alpha && HasAlphaSample(f->pixelFormat)) p->dstPixMap.cmpCount = 4;
    Shared(g->framesInFlight).fetch_add(1);
    return 0;
  }

  // Decodes a prepared frame; the base may run it on its worker threads.
  static int32_t DrawBand(Globals* g, VorelSubCodecDecompressRecord* r) {
    Frame* f = FrameOf(r);
    if (g == nullptr || f == nullptr || r->codecData == nullptr || r->baseAddr == nullptr || !Prepared(f->scratch))
      return VOREL_COMPONENT_CODEC_ERROR;
    uint32_t flags = 0;
    // SSE counts only together with MMX and the vector setting: all three give 3, the latter two
    // alone give 1. With hostFlag, 3 becomes 7.
    if (g->mmxAvailable != 0 && g->vectorEnabled != 0) flags = g->sseAvailable != 0 ? 3 : 1;
    if (g->hostFlag != 0) flags |= 4;
    const void* coded = f->dataCopy != nullptr ? static_cast<const void*>(f->dataCopy) : r->codecData;
    if (f->pixelFormat == VOREL_FOURCC('v', '2', '1', '0') || f->pixelFormat == VOREL_FOURCC('V', '2', '1', '0')) {
      // Each pair of pixels has four 10-bit samples and each 4-byte word holds three. Width 1280
      // gives 640 pairs, 2560 samples and 854 words, so a row needs at least 3416 bytes. The
      // 64-bit arithmetic keeps a huge width from overflowing.
      const int64_t pairs = (static_cast<int64_t>(f->width) + 1) / 2;
      if (r->rowBytes < 4 * ((4 * pairs + 2) / 3)) return kBadRowBytes;
    }
    // The decoder advances local copies, so the record keeps its starting position and drawing the
    // frame again begins at the same place.
    int32_t wordPos = f->wordPos;
    uint32_t bitPos = f->bitPos;
    // Preflight does not change the matrix while a prepared frame is in flight, so the value read
    // here is the one the frame was begun under.
    const int32_t matrix = Shared(g->videoStandard).load();
    const CodecStatus status = BindingOf(S.codecType)
                                   .DecodeWithin(f->pixelFormat, f->width, f->height, r->rowBytes, r->baseAddr, matrix,
                                                 &wordPos, &bitPos, coded, f->dataSize > 0 ? f->dataSize : -1, flags,
                                                 ScratchOf(g, *f));
    return ComponentResult(status);
  }
  // The base calls this with untyped pointers; storage is the record that GetMPWorkFunction passes
  // along with it.
  static int32_t DrawBandProc(void* storage, void* decompressRecord) {
    return DrawBand(static_cast<Globals*>(storage), static_cast<VorelSubCodecDecompressRecord*>(decompressRecord));
  }

  // Releases what the frame holds, whether it was decoded or not.
  static int32_t EndBand(Globals* g, VorelSubCodecDecompressRecord* r, int32_t, int32_t) {
    Frame* f = FrameOf(r);
    if (g == nullptr || f == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    // In an unmarked record dataCopy may hold anything, so nothing may be freed through it.
    if (!Marked(f->scratch)) return 0;
    platform::Free(f->dataCopy);
    f->dataCopy = nullptr;
    if (Prepared(f->scratch)) {
      // Slot 3 clears bit 3: a mask of 1011 in binary becomes 0011. The bit is cleared before the
      // count drops, so once Preflight reads a count of 0 no slot is still held and the pool can
      // be replaced.
      if (f->scratch != kInline) Shared(g->slotMask).fetch_and(~(uint32_t{1} << (f->scratch - kSlot0)));
      Shared(g->framesInFlight).fetch_sub(1);
    }
    // A second call on the same record then finds it marked but empty and lowers neither the mask
    // nor the count again.
    f->scratch = kEmpty;
    return 0;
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
    // Copied bytewise, as neither the handle's data nor the caller's pointer need be aligned.
    std::memcpy(dataSize, *description + offsetof(VorelImageDescription, dataSize), sizeof *dataSize);
    return 0;
  }

  // The decoder converts no gamma, so the answer is 1 only if source, destination and the gamma
  // held from Preflight are all equal. A mismatch is an answer of 0, not an error.
  static int32_t RequestGammaLevel(Globals* g, int32_t sourceGamma, int32_t destinationGamma, int32_t* canMatch) {
    if (g == nullptr || canMatch == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    *canMatch = sourceGamma == destinationGamma && sourceGamma == Shared(g->gamma).load() ? 1 : 0;
    return 0;
  }

  static int32_t GetSourceDataGammaLevel(Globals* g, int32_t* gamma) {
    if (g == nullptr || gamma == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    *gamma = Shared(g->gamma).load();
    return 0;
  }

  static int32_t Initialize(Globals* g, VorelDecompressCapabilities* capabilities) {
    if (g == nullptr || capabilities == nullptr) return VOREL_HOST_BAD_ARGUMENT;
    if (capabilities->recordSize == 0) capabilities->recordSize = 32;
    // The base allocates the per-frame record from this size, which is what makes the cast in
    // FrameOf valid.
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
    // Frames in flight keep the pool and the matrix they were prepared with.
    if (Shared(g->framesInFlight).load() != 0) return VOREL_HOST_BAD_ARGUMENT;
    VorelHandle drov = nullptr;
    const int32_t read = sqU(description, &drov);
    if (read != 0) return read;

    int32_t gamma = Shared(g->gamma).load();
    // ReadGamma starts from the gamma already held, which therefore stays in force unless the call
    // writes another.
    ReadGamma(description, &gamma);
    Shared(g->gamma).store(gamma);
    if (!S.signedChroma) {
      const int32_t standard = GetImageDescriptionVideoStandard(description);
      // Standard 4 is stored as 0 and the others unchanged; DrawBand passes the stored value on as
      // the matrix.
      Shared(g->videoStandard).store(standard == 4 ? 0 : standard);
    }
    VorelCodecCapabilities& c = *p->capabilities;
    c.flags = kCanAsync | kCanAsyncWhen;
    c.wantedPixelSize = c.extendWidth = c.extendHeight = 0;
    // Minimum and increment both equal the full height, so a band is the whole image and DrawBand
    // can decode a frame in one call.
    c.bandMin = c.bandInc = fixed.height;
    const auto* stored = reinterpret_cast<const uint8_t*>(*drov);
    const CodingFormat coding = JU(uint32_t{stored[0]} | uint32_t{stored[1]} << 8 | uint32_t{stored[2]} << 16 |
                                   uint32_t{stored[3]} << 24);
    // stored points into this handle, so it can go only after the coding has been read.
    platform::DisposeHandle(drov);

    const ListKind kind = g->hostIsFXTC    ? ListKind::kFxtc
                          : g->applePixelFormatsOnly ? ListKind::kStandard
                                                     : ListKind::kFull;
    const OfferConditions conditions = S.signedChroma ? OfferConditions{} : Conditions(*g, *p);
    // The list and its 0 in the handle, as many codes as it holds.
    auto* list = reinterpret_cast<uint32_t*>(*g->wantedFormats);
    const size_t room = platform::GetHandleSize(g->wantedFormats) / sizeof(uint32_t);
    // One entry is kept back for the closing 0: 512 bytes hold 127 codes and the 0, 16 bytes hold
    // 3 and the 0. Testing room first also keeps room - 1 from wrapping around.
    if (room != 0) list[OfferedFormats(S.codecType, coding, kind, conditions, list, room - 1)] = 0;
    // The host is lent the handle; the record keeps it for the next Preflight, and Close disposes
    // of it.
    p->wantedDestinationPixelTypes = g->wantedFormats;
    const uint32_t first = S.signedChroma ? VOREL_FOURCC('y', 'u', 'v', 'u') : room != 0 ? list[0] : 0;
    p->preferredOffscreenPixelSize = platform::QTGetPixelSize(first);
    // The pool is sized last, for this description's width. Old slots may be freed because the
    // test above found no frame in flight.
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
      // Only the low 32 bits count: 0x7FFF0000 is not negative and gives true, 0x80000000 is
      // negative and gives false.
      otherModels = static_cast<int32_t>(static_cast<uint32_t>(base)) >= 0;
    }
    return OfferConditions{p.accuracy > kNormalQuality, otherModels};
  }

  // The 32 scratch slots: kept while they hold the need, else replaced by
  // slots of the need rounded up to 16 bytes in one 16-byte aligned block.
  static int32_t SizePool(Globals* g, uint64_t need) {
    if (need <= S.inlineScratch) return 0;
    // A need of 20001 becomes 20016, so the block is 640512 bytes and slot k starts at k * 20016,
    // again on a 16-byte boundary.
    const uint64_t slot = (need + kSlotAlignment - 1) / kSlotAlignment * kSlotAlignment;
    // The pool only grows: slots of 20016 bytes also serve a later need of 18000.
    if (g->slots[0] != nullptr && slot <= g->slotSize) return 0;
    platform::Free(g->slots[0]);
    auto* block = static_cast<char*>(platform::Malloc(static_cast<size_t>(32 * slot)));
    Shared(g->slotMask).store(0);
    if (block == nullptr) {
      // The old block is already gone, so the pointers into it are cleared. With slotSize 0,
      // ClaimScratch refuses frames that need a slot until a later Preflight succeeds.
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
    // Index 0 stands for selector -8, so the common instance handlers fill -6 to -1 in rising
    // order. The table is built at compile time, where an index past the array's end does not
    // compile.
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
    r[0x2] = HandlerEntry<&D::BeginBand>(0x3FF0);
    r[0x3] = HandlerEntry<&D::DrawBand>(0x3F0);
    r[0x4] = HandlerEntry<&D::EndBand>(0x3BF0);
    r[0x5] = kNoError;
    r[0x6] = kNoError;
    return r;
  }();
  // The empty entry holds the place of range 1, so that range2 stays at index 2.
  static constexpr SelectorTable table{
      8, negative.data(), 3, {{61, range0.data()}, {0, nullptr}, {16, range2.data()}}};
  return table;
}

// The 10-bit decompressors take only the written header form.
constexpr DecompressorTraits FamilyTraits(uint32_t codecType, bool alternateHeader) {
  // These decompressors share the list size, host checks and record layout, and differ only in
  // codec type and accepted header forms.
  return {codecType, 512, true, false, 16456, 16416, alternateHeader};
}
constexpr DecompressorTraits kQd_ = FamilyTraits(0, true);
constexpr DecompressorTraits kQd0 = FamilyTraits(codec_type::kTul7, false);
constexpr DecompressorTraits kQd1 = FamilyTraits(codec_type::kTul1, true);
constexpr DecompressorTraits kQd2 = FamilyTraits(codec_type::kTul5, false);
constexpr DecompressorTraits kQd3 = FamilyTraits(codec_type::kTul2, true);
constexpr DecompressorTraits kQd4 = FamilyTraits(codec_type::kTul6, false);
constexpr DecompressorTraits kQd5 = FamilyTraits(codec_type::kTul3, true);
// Its 16-byte list holds three codes and the closing 0. With hostChecks false, Open leaves the
// host fields alone and does not run sq3.
constexpr DecompressorTraits kQd6{codec_type::kTul4, 16, false, true, 4144, 4104, true};

}  // namespace

}  // namespace vorel::components

VOREL_DEFINE_COMPONENTS(VOREL_DECOMPRESSORS, Decompressor, kDecompressorTables)
