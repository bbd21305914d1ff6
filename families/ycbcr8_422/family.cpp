// The 8-bit Y'CbCr 4:2:2 family: its description and its exported entry
// points (encoder, decoder, verify-decoder, buffer-size queries).
#include "core/entry.h"
#include "families/ycbcr8_422/rows.h"
#include "families/ycbcr8_422/routines.h"

namespace vorel::ycc422_8 {
namespace {

using namespace pf;

// The pixel formats the family codes. "R10k" and "r210" get a coding but
// have no routine in either direction.
constexpr PixelFormat kFormats[] = {
    k24,   k24BG, k32,   kABGR, kRGBA, kBGRA, kVRGB, kb64a, kL64A, kA46L, kF10k, kS10k, kF210, kS210,
    kR10k, kr210, kr4fl, kV416, kv410, kv408, kVUYA, kr408, kv216, kY216, kv210, k2vuy, kyuvs, kUYVY,
};
constexpr auto kChoices = SameChoice(kFormats, cf::kYCbCr8bv422p, cf::kYCbCr8bv422i, cf::kYCbCrA8bv4224p,
                                     cf::kYCbCrA8bv4224i);

constexpr VectorForm kVectorForms[] = {
    {cf::kYCbCr8bv422p, k2vuy},    {cf::kYCbCr8bv422p, kyuvs},    {cf::kYCbCr8bv422p, kUYVY},
    {cf::kYCbCr8bv422i, k2vuy},    {cf::kYCbCr8bv422i, kyuvs},    {cf::kYCbCr8bv422i, kUYVY},
    {cf::kYCbCrA8bv4224p, k2vuy},  {cf::kYCbCrA8bv4224p, kyuvs},  {cf::kYCbCrA8bv4224p, kUYVY},
    {cf::kYCbCrA8bv4224i, k2vuy},  {cf::kYCbCrA8bv4224i, kyuvs},  {cf::kYCbCrA8bv4224i, kUYVY},
};

uint32_t ImageBufferSizeOf(uint32_t codingFlags, int32_t width) {
  return RowBufferSize((codingFlags & VOREL_CODING_KEEP_ALPHA) != 0, width);
}

}  // namespace

}  // namespace vorel::ycc422_8

namespace vorel {
extern const FamilyEntryPoints kYCbCrA8bv4224EntryPoints;
constinit const FamilyDescription kYCbCrA8bv4224Family{
    Family::kYCbCrA8bv4224, codec_type::kTul3, &kYCbCrA8bv4224EntryPoints,     &kYCbCrA8bv4224Routines, ycc422_8::kChoices.data(), ycc422_8::kChoices.size(),
    /*lenientHeader=*/true,        /*realignForeignCoding=*/true,
    ycc422_8::kVectorForms,        std::size(ycc422_8::kVectorForms),
    // CodingBufferSize: 0 "C82i", 1 "BYRy", 2 "C82p", 3 "BYRY"; any other index the alpha bound.
    &CodingBufferSizeOfIndex<ycc422_8::Bytes422>, &ycc422_8::ImageBufferSizeOf,
};
}  // namespace vorel

VOREL_FAMILY_ENTRY_POINTS(YCbCrA8bv4224, ::vorel::kYCbCrA8bv4224Family, VOREL_WITH_MATRIX)
