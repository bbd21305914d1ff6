// The 10-bit Y'CbCr 4:4:4 family: its description and its exported entry
// points (encoder, decoder, verify-decoder, buffer-size queries).
#include "core/entry.h"
#include "families/ycbcr10_444/routines.h"
#include "families/ycbcr10_444/rows.h"

namespace vorel::ycc444_10 {
namespace {

using namespace pf;

// The coding choice, by group of pixel formats: the R'G'B' layouts and the
// Y'CbCr 4:4:4 layouts of more than 8 bits in the family's own codings ("R10k"
// and "r210" get a coding but have no routine in either direction); the
// 8-bit 4:4:4 layouts in the 8-bit 4:4:4 codings of their range, the 4:2:2
// layouts in the 4:2:2 codings of their precision.
constexpr PixelFormat kOwnAlpha[] = {k32, kABGR, kRGBA, kBGRA, kVRGB, kb64a, kL64A, kA46L, kV416, kr4fl};
constexpr PixelFormat kOwn[] = {k24, k24BG, kF10k, kS10k, kF210, kS210, kv410, kR10k, kr210};
constexpr PixelFormat kVideo8[] = {kv408, kVUYA};
constexpr PixelFormat kZeroBased8[] = {kr408};
constexpr PixelFormat kPairs10[] = {kv210, kv216, kY216};
constexpr PixelFormat kPairs8[] = {k2vuy, kyuvs, kUYVY};
constexpr auto kChoices = JoinChoices(
    SameChoice(kOwnAlpha, cf::kYCbCr10bv444p, cf::kYCbCr10bv444i, cf::kYCbCrA10bv4444p, cf::kYCbCrA10bv4444i),
    SameChoice(kOwn, cf::kYCbCr10bv444p, cf::kYCbCr10bv444i, 0, 0),
    SameChoice(kVideo8, cf::kYCbCr8bv444p, cf::kYCbCr8bv444i, cf::kYCbCrA8bv4444p, cf::kYCbCrA8bv4444i),
    SameChoice(kZeroBased8, cf::kYCbCr8bu444p, cf::kYCbCr8bu444i, cf::kYCbCrA8bu4444p, cf::kYCbCrA8bu4444i),
    SameChoice(kPairs10, cf::kYCbCr10bv422p, cf::kYCbCr10bv422i, 0, 0),
    SameChoice(kPairs8, cf::kYCbCr8bv422p, cf::kYCbCr8bv422i, 0, 0));

// Every coding decodes with a vector routine into "v410", "v408", "v216",
// "v210" and the 8-bit 4:2:2 layouts.
constexpr PixelFormat kVectorLayouts[] = {kv410, kv408, kv216, kv210, k2vuy, kyuvs, kUYVY};
constexpr CodingFormat kCodings[] = {cf::kYCbCr10bv444p, cf::kYCbCr10bv444i, cf::kYCbCrA10bv4444p,
                                     cf::kYCbCrA10bv4444i};
constexpr auto kVectorForms = EveryVectorForm(kCodings, kVectorLayouts);

}  // namespace
}  // namespace vorel::ycc444_10

namespace vorel {
extern const FamilyEntryPoints kYCbCrA10bv4444EntryPoints;
constinit const FamilyDescription kYCbCrA10bv4444Family{
    Family::kYCbCrA10bv4444,      codec_type::kTul5,
    &kYCbCrA10bv4444EntryPoints,  &kYCbCrA10bv4444Routines,
    ycc444_10::kChoices.data(),      ycc444_10::kChoices.size(),
    /*lenientHeader=*/false,      /*realignForeignCoding=*/true,
    ycc444_10::kVectorForms.data(),  ycc444_10::kVectorForms.size(),
    // CodingBufferSize: 0 "CA4i", 1 YCbCr10bv444i, 2 "CA4p", 3 YCbCr10bv444p; any other index the alpha bound.
    &CodingBufferSizeOfIndex<ycc444_10::Video10Traits>,
    &pixels::ImageBufferSizeOfFlags<ycc444_10::Video10Traits>,
};
}  // namespace vorel

VOREL_FAMILY_ENTRY_POINTS(YCbCrA10bv4444, ::vorel::kYCbCrA10bv4444Family, VOREL_WITH_MATRIX)
