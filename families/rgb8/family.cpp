// The 8-bit R'G'B' family: its description and its exported entry points
// (encoder, decoder, verify-decoder, buffer-size queries).
#include "core/entry.h"
#include "families/rgb8/routines.h"
#include "families/rgb8/rows.h"

namespace vorel::rgb8 {
namespace {

using namespace pf;

// The pixel formats the family codes: every layout of the catalogue but
// 16, "L555", "L565" and "yuvu", and the host codes "R10k" and "r210", which
// get a coding but have no routine in either direction.
constexpr PixelFormat kFormats[] = {
    k24,   k24BG, k32,   kABGR, kRGBA, kBGRA, kVRGB, kb64a, kL64A, kA46L, kb48r, kF10k, kS10k, kF210, kS210,
    kR10k, kr210, kr4fl, kV416, kv410, kv408, kVUYA, kr408, kv216, kY216, kv210, k2vuy, kyuvs, kUYVY,
};
constexpr auto kChoices = SameChoice(kFormats, cf::kRGB8bfp, cf::kRGB8bfi, cf::kRGBA8bfp, cf::kRGBA8bfi);

// Every coding decodes into 32 with a vector routine when the decode flags
// and the row stride allow it.
constexpr VectorForm kVectorForms[] = {
    {cf::kRGB8bfp, k32},
    {cf::kRGB8bfi, k32},
    {cf::kRGBA8bfp, k32},
    {cf::kRGBA8bfi, k32},
};

// One size serves both progressive codings.
uint32_t ImageBufferSizeOf(uint32_t, int32_t width) { return RowBufferSize(width); }

}  // namespace
}  // namespace vorel::rgb8

namespace vorel {
extern const FamilyEntryPoints kRGBA8bfEntryPoints;
constinit const FamilyDescription kRGBA8bfFamily{
    Family::kRGBA8bf, codec_type::kTul1, &kRGBA8bfEntryPoints,         &kRGBA8bfRoutines, rgb8::kChoices.data(), rgb8::kChoices.size(),
    /*lenientHeader=*/true,   /*realignForeignCoding=*/true,
    rgb8::kVectorForms,       std::size(rgb8::kVectorForms),
    // CodingBufferSize: 0 "ArGB", 1 " rGB", 2 "ARGB", 3 " RGB"; any other index the alpha bound.
    &CodingBufferSizeOfIndex<pixels::Bytes444>, &rgb8::ImageBufferSizeOf,
};
}  // namespace vorel

VOREL_FAMILY_ENTRY_POINTS(RGBA8bf, ::vorel::kRGBA8bfFamily, VOREL_WITH_MATRIX)
