// The 10-bit Y'CbCr 4:2:2 family: its description and its exported entry
// points (encoder, decoder, verify-decoder, buffer-size queries).
#include "core/entry.h"
#include "families/ycbcr10_422/routines.h"
#include "families/ycbcr10_422/rows.h"

namespace vorel::ycc422_10 {
namespace {

using namespace pf;

// The pixel formats the family codes in its own codings ("R10k" and "r210"
// get a coding but have no routine in either direction), and the 8-bit
// 4:2:2 layouts, which it codes in the 8-bit 4:2:2 codings.
constexpr PixelFormat kOwnFormats[] = {
    k32,   kABGR, kBGRA, kRGBA, kVRGB, kb64a, kL64A, kA46L, kV416, kr4fl, kv408, kVUYA, kr408, k24,
    k24BG, kF10k, kS10k, kF210, kS210, kR10k, kr210, kv410, kv216, kY216, kv210,
};
constexpr PixelFormat k8BitFormats[] = {k2vuy, kyuvs, kUYVY};
constexpr auto kChoices =
    JoinChoices(SameChoice(kOwnFormats, cf::kYCbCr10bv422p, cf::kYCbCr10bv422i, cf::kYCbCrA10bv4224p,
                           cf::kYCbCrA10bv4224i),
                SameChoice(k8BitFormats, cf::kYCbCr8bv422p, cf::kYCbCr8bv422i, cf::kYCbCr8bv422p,
                           cf::kYCbCr8bv422i));

constexpr VectorForm kVectorForms[] = {
    {cf::kYCbCr10bv422p, kv216},   {cf::kYCbCr10bv422p, kv210},   {cf::kYCbCr10bv422p, k2vuy},
    {cf::kYCbCr10bv422p, kyuvs},   {cf::kYCbCr10bv422p, kUYVY},   {cf::kYCbCr10bv422i, kv216},
    {cf::kYCbCr10bv422i, kv210},   {cf::kYCbCr10bv422i, k2vuy},   {cf::kYCbCr10bv422i, kyuvs},
    {cf::kYCbCr10bv422i, kUYVY},   {cf::kYCbCrA10bv4224p, kv216}, {cf::kYCbCrA10bv4224p, kv210},
    {cf::kYCbCrA10bv4224p, k2vuy}, {cf::kYCbCrA10bv4224p, kyuvs}, {cf::kYCbCrA10bv4224p, kUYVY},
    {cf::kYCbCrA10bv4224i, kv216}, {cf::kYCbCrA10bv4224i, kv210}, {cf::kYCbCrA10bv4224i, k2vuy},
    {cf::kYCbCrA10bv4224i, kyuvs}, {cf::kYCbCrA10bv4224i, kUYVY},
};

uint32_t ImageBufferSizeOf(uint32_t codingFlags, int32_t width) {
  return RowBufferSize((codingFlags & VOREL_CODING_KEEP_ALPHA) != 0, width);
}

}  // namespace
}  // namespace vorel::ycc422_10

namespace vorel {
extern const FamilyEntryPoints kYCbCrA10bv4224EntryPoints;
constinit const FamilyDescription kYCbCrA10bv4224Family{
    Family::kYCbCrA10bv4224,        codec_type::kTul6,
    &kYCbCrA10bv4224EntryPoints,    &kYCbCrA10bv4224Routines,
    ycc422_10::kChoices.data(),     ycc422_10::kChoices.size(),
    /*lenientHeader=*/false,        /*realignForeignCoding=*/true,
    ycc422_10::kVectorForms,        std::size(ycc422_10::kVectorForms),
    // CodingBufferSize: 0 "CA2i", 1 YCbCr10bv422i, 2 "CA2p", 3 YCbCr10bv422p; any other index the alpha bound.
    &CodingBufferSizeOfIndex<ycc422_10::Video10Convention>, &ycc422_10::ImageBufferSizeOf,
};
}  // namespace vorel

VOREL_FAMILY_ENTRY_POINTS(YCbCrA10bv4224, ::vorel::kYCbCrA10bv4224Family, VOREL_WITH_MATRIX)
