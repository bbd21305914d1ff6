// Encode and decode routines of the signed-chroma 4:2:2 codings: the frame
// driver run with the family's rows over "yuvu" images.
#pragma once

#include <cstdint>

#include "core/frame.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_numbers.h"
#include "families/ycbcr8_422_signed/rows.h"

namespace vorel::ycc422s {

inline constexpr PixelFormat kYuvu = Fcc("yuvu");

template <bool kProgressive>
struct SignedEncoder {
  static CodecStatus Run(const char* name, const RoutineCall& c) {
    const CheckNumbers n = RoutineCheckNumbers(kYuvu, false);
    const RoutineInfo info{name, n.bitsPerPixel, n.alignMask, CheckKind::kPlain};
    const YuvuSource src(c);
    EncodeRows<kProgressive> rows{CodesFor(kProgressive), src, ycc422::PairsOf(c.width)};
    return EncodeFrame(info, rows, StoredRowBytes(kYuvu, c.width), c.width, c.height, c.rowBytes, c.baseAddr,
                       c.wordPos, c.bitPos, c.codedBuffer);
  }
};

template <bool kProgressive>
struct SignedDecoder {
  static CodecStatus Run(const char* name, const RoutineCall& c) {
    const CheckNumbers n = RoutineCheckNumbers(kYuvu, false);
    const RoutineInfo info{name, n.bitsPerPixel, n.alignMask,
                           kProgressive ? CheckKind::kRowBuffer : CheckKind::kPlain};
    // The kept row starts at the first multiple of 4 in rowBuffer.
    unsigned char* kept = nullptr;
    int64_t offset = 0;
    if (kProgressive && c.rowBuffer != nullptr) {
      offset = static_cast<int64_t>((0u - reinterpret_cast<uintptr_t>(c.rowBuffer)) & 3u);
      kept = static_cast<unsigned char*>(c.rowBuffer) + offset;
    }
    DecodeRows<kProgressive> rows{CodesFor(kProgressive), ycc422::PairsOf(c.width), kept, offset};
    return DecodeFrame(info, rows, StoredRowBytes(kYuvu, c.width), c.width, c.height, c.rowBytes, c.baseAddr,
                       c.wordPos, c.bitPos, c.codedBuffer, c.rowBuffer);
  }
};

}  // namespace vorel::ycc422s
