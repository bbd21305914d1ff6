// Verification of a frame whose coding does not keep the source's samples
// as they are (a conversion by the encoder, or samples deeper than the
// coding's): the frame, decoded into a layout that keeps every coded
// sample, is compared with the source as the encoder reads it, made
// without the frame (the same encoder codes the source again in the other
// scan, and that frame is decoded into the same layout).
#pragma once

#include <cstdint>

#include "components/family_binding.h"
#include "core/codec_api.h"

namespace vorel::components {

struct ReferenceCall {
  FamilyBinding encoder;  // codes the source as the frame was coded
  FamilyBinding decoder;  // verify-decodes the coding of the other scan
  PixelFormat format;     // the source's
  uint32_t codingFlags;   // the frame's (the reference flips the scan)
  int32_t width, height, rowBytes;
  const void* source;
  int32_t matrix;
  uint64_t codedBytes;  // the block for the reference frame: header, bound, the 20 bytes after
  PixelFormat layout;   // the layout the frame was decoded into
  const void* decoded;  // the frame decoded into `layout` (its padding cleared)
  int32_t decodedRowBytes;
  uint32_t decodeFlags;
  void* rowBuffer;  // for the other scan's coding when it is progressive
};

// The reference frame is coded into memory of the component's own for the
// length of the call and decoded into a cleared image at the decoded
// image's stride; the two images are compared row by row over the
// layout's stored bytes. 0, -8969 (a difference), -8972 (a coding call
// failed), or -108 when the memory cannot be had.
int32_t CompareWithReference(const ReferenceCall& r);

}  // namespace vorel::components
