// The 8-bit Y'CbCr 4:4:4 family: its description and its exported entry
// points (encoder, decoder, verify-decoder, buffer-size queries).
#include <cstddef>

#include "core/entry.h"
#include "families/ycbcr8_444/routines.h"
#include "families/ycbcr8_444/rows.h"

namespace vorel::ycc444_8 {
namespace {

using namespace pf;

// The coding choice, by group of pixel formats. The zero-based codings take
// the full-range layouts, the video-range codings the video-range ones; the
// 4:2:2 layouts of bytes ("2vuy", "yuvs", "UYVY") keep their own 8-bit 4:2:2
// codings, while "v216", "Y216" and "v210" take the video-range ones. "R10k"
// and "r210" get a coding but have no routine in either direction.
constexpr PixelFormat kPairLayouts[] = {k2vuy, kyuvs, kUYVY};
constexpr PixelFormat kFullRange[] = {k24, k24BG, kF10k, kF210, kR10k};
constexpr PixelFormat kFullRangeAlpha[] = {k32, kABGR, kBGRA, kRGBA, kA46L, kL64A, kb64a, kr4fl, kr408};
constexpr PixelFormat kVideoRange[] = {kS10k, kS210, kr210, kv410, kv216, kY216, kv210};
constexpr PixelFormat kVideoRangeAlpha[] = {kVRGB, kV416, kVUYA, kv408};

constexpr auto kChoices = JoinChoices(
    SameChoice(kPairLayouts, cf::kYCbCr8bv422p, cf::kYCbCr8bv422i, 0, 0),
    SameChoice(kFullRange, cf::kYCbCr8bu444p, cf::kYCbCr8bu444i, 0, 0),
    SameChoice(kFullRangeAlpha, cf::kYCbCr8bu444p, cf::kYCbCr8bu444i, cf::kYCbCrA8bu4444p, cf::kYCbCrA8bu4444i),
    SameChoice(kVideoRange, cf::kYCbCr8bv444p, cf::kYCbCr8bv444i, 0, 0),
    SameChoice(kVideoRangeAlpha, cf::kYCbCr8bv444p, cf::kYCbCr8bv444i, cf::kYCbCrA8bv4444p, cf::kYCbCrA8bv4444i));

// Every coding decodes with a vector routine into the 4:2:2 layouts of bytes
// ("2vuy", "yuvs", "UYVY") and into the 4:4:4 layout of its own convention.
constexpr VectorForm kVectorForms[] = {
    {cf::kYCbCr8bv444i, kv408},   {cf::kYCbCr8bv444i, k2vuy},   {cf::kYCbCr8bv444i, kyuvs},
    {cf::kYCbCr8bv444i, kUYVY},   {cf::kYCbCrA8bv4444i, kv408}, {cf::kYCbCrA8bv4444i, k2vuy},
    {cf::kYCbCrA8bv4444i, kyuvs}, {cf::kYCbCrA8bv4444i, kUYVY}, {cf::kYCbCr8bv444p, kv408},
    {cf::kYCbCr8bv444p, k2vuy},   {cf::kYCbCr8bv444p, kyuvs},   {cf::kYCbCr8bv444p, kUYVY},
    {cf::kYCbCrA8bv4444p, kv408}, {cf::kYCbCrA8bv4444p, k2vuy}, {cf::kYCbCrA8bv4444p, kyuvs},
    {cf::kYCbCrA8bv4444p, kUYVY}, {cf::kYCbCr8bu444i, kr408},   {cf::kYCbCr8bu444i, k2vuy},
    {cf::kYCbCr8bu444i, kyuvs},   {cf::kYCbCr8bu444i, kUYVY},   {cf::kYCbCrA8bu4444i, kr408},
    {cf::kYCbCrA8bu4444i, k2vuy}, {cf::kYCbCrA8bu4444i, kyuvs}, {cf::kYCbCrA8bu4444i, kUYVY},
    {cf::kYCbCr8bu444p, kr408},   {cf::kYCbCr8bu444p, k2vuy},   {cf::kYCbCr8bu444p, kyuvs},
    {cf::kYCbCr8bu444p, kUYVY},   {cf::kYCbCrA8bu4444p, kr408}, {cf::kYCbCrA8bu4444p, k2vuy},
    {cf::kYCbCrA8bu4444p, kyuvs}, {cf::kYCbCrA8bu4444p, kUYVY},
};

uint32_t ImageBufferSizeOf(uint32_t codingFlags, int32_t width) {
  return (codingFlags & VOREL_CODING_KEEP_ALPHA) != 0 ? YCbCrA8bv4444pRowBufferSize(width)
                                                      : YCbCr8bv444pRowBufferSize(width);
}

}  // namespace
}  // namespace vorel::ycc444_8

namespace vorel {
extern const FamilyEntryPoints kYCbCrA8bv4444EntryPoints;
constinit const FamilyDescription kYCbCrA8bv4444Family{
    Family::kYCbCrA8bv4444, codec_type::kTul2, &kYCbCrA8bv4444EntryPoints,      &kYCbCrA8bv4444Routines, ycc444_8::kChoices.data(), ycc444_8::kChoices.size(),
    /*lenientHeader=*/true,        /*realignForeignCoding=*/true,
    ycc444_8::kVectorForms,        std::size(ycc444_8::kVectorForms),
    // CodingBufferSize: 0 "AyBR", 1 " yBR", 2 "AYBR", 3 " YBR"; any other index the alpha bound.
    &CodingBufferSizeOfIndex<pixels::Bytes444>, &ycc444_8::ImageBufferSizeOf,
};
}  // namespace vorel

VOREL_FAMILY_ENTRY_POINTS(YCbCrA8bv4444, ::vorel::kYCbCrA8bv4444Family, VOREL_WITH_MATRIX)
