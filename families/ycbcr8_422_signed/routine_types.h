// Everything the signed-chroma routine list names.
#pragma once

#include "core/codec.h"
#include "families/ycbcr8_422_signed/rows.h"

using namespace vorel;          // NOLINT: for the routine list
using namespace vorel::ycc422s;  // NOLINT
