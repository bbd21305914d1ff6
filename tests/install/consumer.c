/* A program outside the tree, built against the installed library. */
#include <string.h>
#include <vorel/codec_api.h>

int main(void) {
  const char* notice = NoticeText();
  if (notice == NULL || strlen(notice) != 94) return 1;
  if (Vf("consumer", 4) != 4) return 2;
  if (JU(0x52474241u) != 0x42475241u) return 3; /* "ABGR" -> "ARGB" */
  return 0;
}
