// Vector decode routines: a scalar twin's rows with a vector target.
//
// A vector routine runs the very frame and prefix decoding of its scalar
// twin, so its pixels, cursor and status are the twin's by construction.
// What differs: its own check (the catalogue's vector alignment mask;
// progressive routines also flag a stride that is not a multiple of 16 with
// 17), where it keeps the row above, and its target, which rebuilds and
// stores rows with vector instructions (see RowRebuild in core/codec.h).
// Vector targets use unaligned loads and stores, so no base address, stride
// or row buffer can make them fault, and never store past a row's own
// bytes.
#pragma once

#include <cstdint>

#include "core/codec.h"

namespace vorel {

// The vector routine around its twin's rows. Sizes are the twin's: a caller
// allocates the same coded buffer and row buffer for both.
template <class C, class Target>
struct VectorDecoder : Decoder<C, Target> {
  using Twin = Decoder<C, Target>;
  static constexpr bool kVector = true;
  // What the entry points hand the routine only 16-byte aligned, when its
  // target asks for it (see RoutineEntry).
  static constexpr bool kNeedsAlignedBase = NeedsAlignedBase<Target>();
  static constexpr bool kNeedsAlignedRowBuffer = C::kProgressive && NeedsAlignedRowBuffer<Target>();

  // Where the kept row starts inside rowBuffer: at the destination's offset
  // within 16 bytes, so that its blocks line up with the destination's, when
  // that still leaves the whole row inside the twin's row-buffer size;
  // otherwise (an odd width with a large shift) where the twin keeps it.
  // Samples of more than a byte start from the row buffer's first 4-byte
  // boundary, as the twin's do, and keep to 4-byte boundaries after it.
  static int64_t KeptOffset(const RoutineCall& c) {
    constexpr bool kWide = sizeof(typename C::Sample) > 1;
    const uintptr_t rb = reinterpret_cast<uintptr_t>(c.rowBuffer);
    const uintptr_t first = kWide ? static_cast<uintptr_t>(KeptRowOffset(c.rowBuffer)) : 0u;
    const int64_t shift = static_cast<int64_t>(
        first + ((reinterpret_cast<uintptr_t>(c.baseAddr) - rb - first) & 15u & ~uintptr_t{kWide ? 3u : 0u}));
    const int64_t row = UnitsOf<C>(c.width) * Target::Layout::kStride * static_cast<int64_t>(sizeof(typename C::Sample));
    if (shift + row <= Twin::RowBufferBytes(c.width)) return shift;
    return KeptRowOffset(c.rowBuffer);
  }

  static CodecStatus Run(const char* name, const RoutineCall& c) {
    const CheckNumbers n = RoutineCheckNumbers(Target::kFormat, C::kAlpha, true);
    const RoutineInfo info{name, n.bitsPerPixel, n.alignMask,
                           C::kProgressive ? CheckKind::kRowBufferStride16 : CheckKind::kPlain};
    const Target target(c);
    const int64_t offset = C::kProgressive && c.rowBuffer != nullptr && c.width > 0 ? KeptOffset(c) : 0;
    return Twin::RunRows(info, target, c, offset);
  }
};

}  // namespace vorel
