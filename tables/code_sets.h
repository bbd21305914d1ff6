// The constant prefix-code table sets of every family and scan, built at
// compile time from the code-length files beside this one.
#pragma once

#include "tables/prefix_code.h"
#include "tables/ycbcr8_422_i.h"
#include "tables/ycbcr8_422_p.h"
#include "tables/ycbcr8w_422_i.h"
#include "tables/ycbcr8w_422_p.h"

namespace vorel {

using CodeSet256 = PrefixCodeSet<256>;

// 8-bit Y'CbCr 4:2:2: column 0 luma, column 1 chroma (and alpha).
extern const CodeSet256 kYCbCrA8bv4224iCodes;
extern const CodeSet256 kYCbCrA8bv4224pCodes;
// Luma code followed by chroma code, two at a time.
extern const std::array<uint32_t, 1u << kPairBits> kYCbCrA8bv4224iLumaChroma;
extern const std::array<uint32_t, 1u << kPairBits> kYCbCrA8bv4224pLumaChroma;

// Signed-chroma 8-bit 4:2:2: column 0 luma, column 1 chroma.
extern const CodeSet256 kYCbCr8bw422iCodes;
extern const CodeSet256 kYCbCr8bw422pCodes;
extern const std::array<uint32_t, 1u << kPairBits> kYCbCr8bw422iLumaChroma;
extern const std::array<uint32_t, 1u << kPairBits> kYCbCr8bw422pLumaChroma;

}  // namespace vorel
