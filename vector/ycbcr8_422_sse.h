// Vector decode routines of the 8-bit Y'CbCr 4:2:2 codings into the native
// layouts "2vuy", "yuvs" and "UYVY".
//
// A vector routine runs the very rows of its scalar twin (same prefix
// decoding, same predictions, same cursor and bounds), so its pixels, cursor
// and status are the twin's by construction. What differs: its own check
// (the vector alignment mask; progressive routines also flag a stride that
// is not a multiple of 16 with 17), the kept row placed at the destination's
// offset within 16 bytes, and the pixels going out 16 bytes at a time with
// SSE2. The 16-byte accesses are unaligned ones, so no base address, stride
// or row buffer can make them fault.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "core/fourcc.h"
#include "core/codec.h"
#include "families/ycbcr8_422/formats.h"

namespace vorel::ycc422 {

// Pairs in front of the first 16-byte boundary at or after `baseAddr`.
inline int HeadPairs(const void* baseAddr) {
  return static_cast<int>((0u - (reinterpret_cast<uintptr_t>(baseAddr) >> 2)) & 3u);
}

// Native layout written from groups that are already in the destination's
// byte order: rows of 15 pairs or fewer pair by pair, longer ones pair by pair
// up to the first 16-byte boundary (the head), then four pairs per 16-byte
// store, then pair by pair again. Only the row's own 4 x pairs bytes are
// written.
template <PixelFormat kFormat_>
struct NativeTargetSSE {
  static constexpr PixelFormat kFormat = kFormat_;
  using Layout = typename NativeTarget<kFormat_>::Layout;
  static constexpr bool kDirect = false;

  int64_t rowPairs;
  int head;

  explicit NativeTargetSSE(const RoutineCall& c)
      : rowPairs(UnitsOf<PairCoding<false, false>>(c.width)), head(HeadPairs(c.baseAddr)) {}
  uint8_t Fill() const { return 0; }

  void Write(unsigned char* row, int64_t k0, int n, const unsigned char* groups, int64_t) const {
    unsigned char* d = row + 4 * k0;
    const unsigned char* s = groups;
    int64_t k = k0;
    const int64_t end = k0 + n;
    if (rowPairs > 15 && rowPairs > head) {
      // Blocks start at the head and every fourth pair after it.
      for (; k < end && (k < head || ((k - head) & 3) != 0); ++k, d += 4, s += 4) std::memcpy(d, s, 4);
      for (; k + 4 <= end; k += 4, d += 16, s += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
      }
    }
    for (; k < end; ++k, d += 4, s += 4) std::memcpy(d, s, 4);
  }
};

using Dst2vuySSE = NativeTargetSSE<pf::k2vuy>;
using DstYuvsSSE = NativeTargetSSE<pf::kyuvs>;
using DstUYVYSSE = NativeTargetSSE<pf::kUYVY>;

// The vector routine around its twin's rows. Sizes are the twin's: a caller
// allocates the same coded buffer and row buffer for both.
template <class C, class Target>
struct VectorDecoder : Decoder<C, Target> {
  using Twin = Decoder<C, Target>;
  static constexpr bool kVector = true;

  // Where the kept row starts inside rowBuffer: at the destination's offset
  // within 16 bytes, so that its blocks line up with the destination's, when
  // that still leaves the whole row inside the twin's row-buffer size;
  // otherwise (an odd width with a large shift) where the twin keeps it.
  static int64_t KeptOffset(const RoutineCall& c) {
    const uintptr_t rb = reinterpret_cast<uintptr_t>(c.rowBuffer);
    const int64_t shift = static_cast<int64_t>((reinterpret_cast<uintptr_t>(c.baseAddr) - rb) & 15u);
    const int64_t row = 4 * UnitsOf<C>(c.width);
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

}  // namespace vorel::ycc422
