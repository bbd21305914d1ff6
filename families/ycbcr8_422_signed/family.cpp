// The signed-chroma 4:2:2 family: its description, size functions and
// exported entry points. It codes "yuvu" only, converts no colour and has no
// vector routines.
#include "core/entry.h"
#include "families/ycbcr8_422/rows.h"
#include "families/ycbcr8_422_signed/routines.h"
#include "families/ycbcr8_422_signed/rows.h"

extern "C" {

uint32_t YCbCr8bw422pRowBufferSize(int32_t width) { return vorel::ycc422_8_signed::RowSize(width).Answer(); }

// The bound of the 8-bit 4:2:2 codings without alpha: a flag bit a row,
// every row raw, and the longest-code room of one row.
uint32_t YCbCr8bw422pCodingBufferSize(int32_t width, int32_t height) {
  return vorel::ycc422_8::Bytes422::CodingBufferSize(false, width, height);
}

uint32_t YCbCr8bw422iCodingBufferSize(int32_t width, int32_t height) {
  return YCbCr8bw422pCodingBufferSize(width, height);
}

}  // extern "C"

namespace vorel::ycc422_8_signed {
namespace {

constexpr PixelFormat kFormats[] = {pf::kyuvu};
constexpr auto kChoices = SameChoice(kFormats, cf::kYCbCr8bw422p, cf::kYCbCr8bw422i, 0, 0);

// The two codings share one bound, the answer at every codingIndex.
uint32_t CodingBufferSizeOf(int32_t, int32_t width, int32_t height) {
  return YCbCr8bw422pCodingBufferSize(width, height);
}
uint32_t ImageBufferSizeOf(uint32_t, int32_t width) { return YCbCr8bw422pRowBufferSize(width); }

}  // namespace
}  // namespace vorel::ycc422_8_signed

namespace vorel {
extern const FamilyEntryPoints kYCbCr8bw422EntryPoints;
constinit const FamilyDescription kYCbCr8bw422Family{
    Family::kYCbCr8bw422, codec_type::kTul4, &kYCbCr8bw422EntryPoints,
    &kYCbCr8bw422Routines,
    ycc422_8_signed::kChoices.data(),
    ycc422_8_signed::kChoices.size(),
    /*lenientHeader=*/true,
    /*realignForeignCoding=*/false,
    nullptr,
    0,
    &ycc422_8_signed::CodingBufferSizeOf,
    &ycc422_8_signed::ImageBufferSizeOf,
};
}  // namespace vorel

VOREL_FAMILY_ENTRY_POINTS(YCbCr8bw422, ::vorel::kYCbCr8bw422Family, VOREL_NO_MATRIX)
