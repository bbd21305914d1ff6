// The program's fixed notice text.
#include "core/codec_api.h"

namespace {
// 94 characters and the terminating zero: callers copy exactly 95 bytes.
constexpr char kNotice[95] =
    "vorel lossless intra-frame video codec library; every frame decodes to exactly its samples.   ";
static_assert(sizeof(kNotice) == 95);
static_assert(kNotice[93] != '\0' && kNotice[94] == '\0');
}  // namespace

extern "C" const char* NoticeText(void) { return kNotice; }
