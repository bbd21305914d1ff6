// Numbers every coding routine passes to its argument check, by pixel format
// and by whether the routine's coding carries alpha, from the catalogue.
#pragma once

#include <cstdint>

#include "core/codec_api.h"
#include "core/pixel_formats.h"

namespace vorel {

struct CheckNumbers {
  int32_t bitsPerPixel;
  uint32_t alignMask;
};

constexpr CheckNumbers RoutineCheckNumbers(PixelFormat f, bool codingAlpha, bool vectorRoutine = false) {
  const PixelFormatInfo* info = FindPixelFormat(f);
  if (info == nullptr) return {0, 0};
  return {CheckBitsPerPixel(*info, codingAlpha), CheckAlignMask(*info, vectorRoutine)};
}

}  // namespace vorel
