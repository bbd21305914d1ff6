// Table sets of the signed-chroma 4:2:2 codings, built at compile time from
// the code-length files beside this one.
#pragma once

#include "tables/prefix_code.h"
#include "tables/ycbcr8w_422_i.h"
#include "tables/ycbcr8w_422_p.h"

namespace vorel {

// Column 0 luma, column 1 chroma.
extern const PrefixCodeSet<256> kYCbCr8bw422iCodes;
extern const PrefixCodeSet<256> kYCbCr8bw422pCodes;

}  // namespace vorel
