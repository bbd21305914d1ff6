// Numbers every coding routine passes to its argument check, by pixel format
// and by whether the routine's coding carries alpha.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/fourcc.h"

namespace vorel {

struct CheckNumbers {
  int32_t bitsPerPixel;
  uint32_t alignMask;
};

// bitsPerPixel counts the sample bits a routine uses per pixel; alpha counts
// only when the coding carries it.
constexpr CheckNumbers RoutineCheckNumbers(PixelFormat f, bool codingAlpha) {
  switch (f) {
    case 16: case Fcc("L555"): return {15, 1};
    case Fcc("L565"): return {16, 1};
    case 24: case Fcc("24BG"): return {24, 0};
    case 32: case Fcc("ABGR"): case Fcc("BGRA"): case Fcc("RGBA"): case Fcc("VRGB"):
    case Fcc("v408"): case Fcc("VUYA"): case Fcc("r408"):
      return {codingAlpha ? 32 : 24, 3};
    case Fcc("b48r"): return {30, 1};
    case Fcc("b64a"): case Fcc("L64A"): case Fcc("A46L"): case Fcc("V416"):
      return {codingAlpha ? 40 : 30, 3};
    case Fcc("F10k"): case Fcc("S10k"): case Fcc("F210"): case Fcc("S210"): case Fcc("v410"):
      return {30, 3};
    case Fcc("r4fl"): return {codingAlpha ? 128 : 96, 3};
    case Fcc("v216"): case Fcc("Y216"): case Fcc("v210"): return {20, 3};
    case Fcc("2vuy"): case Fcc("yuvs"): case Fcc("UYVY"): case Fcc("yuvu"): return {16, 3};
    default: return {0, 0};
  }
}

}  // namespace vorel
