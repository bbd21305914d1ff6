// The 10-bit R'G'B' family: its description and its exported entry points
// (encoder, decoder, verify-decoder, buffer-size queries).
#include "core/entry.h"
#include "families/rgb10/routines.h"
#include "families/rgb10/rows.h"

namespace vorel::rgb10 {
namespace {

using namespace pf;

// The coding choice, by group of pixel formats: the 8-bit R'G'B' layouts in
// the 8-bit R'G'B' codings (whose family's routines code them), every other
// layout but 16, "L555", "L565" and "yuvu" in the family's own codings, with
// alpha for the second list. "R10k" and "r210" get a coding but have no
// routine in either direction.
constexpr PixelFormat kBytesAlpha[] = {k32, kABGR, kBGRA, kRGBA, kVRGB};
constexpr PixelFormat kBytes[] = {k24, k24BG};
constexpr PixelFormat kOwn[] = {kb48r, kF10k, kS10k, kF210, kS210, kR10k, kr210,
                                kv410, kv216, kY216, kv210, k2vuy, kyuvs, kUYVY};
constexpr PixelFormat kOwnAlpha[] = {kb64a, kL64A, kA46L, kr4fl, kV416, kv408, kVUYA, kr408};
constexpr auto kChoices = JoinChoices(SameChoice(kBytesAlpha, cf::kRGB8bfp, cf::kRGB8bfi, cf::kRGBA8bfp, cf::kRGBA8bfi),
                                      SameChoice(kBytes, cf::kRGB8bfp, cf::kRGB8bfi, 0, 0),
                                      SameChoice(kOwn, cf::kRGB10bfp, cf::kRGB10bfi, 0, 0),
                                      SameChoice(kOwnAlpha, cf::kRGB10bfp, cf::kRGB10bfi, cf::kRGBA10bfp,
                                                 cf::kRGBA10bfi));

// Every coding decodes with a vector routine into 32, "b64a", "F10k" and
// "F210" when the decode flags and the row stride allow it.
constexpr CodingFormat kCodings[] = {cf::kRGB10bfi, cf::kRGB10bfp, cf::kRGBA10bfi, cf::kRGBA10bfp};
constexpr PixelFormat kVectorLayouts[] = {k32, kb64a, kF10k, kF210};
constexpr auto kVectorForms = EveryVectorForm(kCodings, kVectorLayouts);

}  // namespace
}  // namespace vorel::rgb10

namespace vorel {
extern const FamilyEntryPoints kRGBA10bfEntryPoints;
constinit const FamilyDescription kRGBA10bfFamily{
    Family::kRGBA10bf,           codec_type::kTul7,
    &kRGBA10bfEntryPoints,       &kRGBA10bfRoutines,
    rgb10::kChoices.data(),      rgb10::kChoices.size(),
    /*lenientHeader=*/false,     /*realignForeignCoding=*/true,
    rgb10::kVectorForms.data(),  rgb10::kVectorForms.size(),
    // CodingBufferSize: 0 "ArGX", 1 "rGBX", 2 "ARGX", 3 "RGBX"; any other index the alpha bound.
    &CodingBufferSizeOfIndex<rgb10::Rgb10Traits>, &pixels::ImageBufferSizeOfFlags<rgb10::Rgb10Traits>,
};
}  // namespace vorel

VOREL_FAMILY_ENTRY_POINTS(RGBA10bf, ::vorel::kRGBA10bfFamily, VOREL_WITH_MATRIX)
