// Main job: round trip of built-in frames through every coding built so far,
// with a table of sizes and speeds.
#include <cstdio>

#include "core/codec_api.h"

int main() {
  std::printf("vorel demo: %s\n", NoticeText());
  return 0;
}
