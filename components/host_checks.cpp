// What the components ask of the host process: suz, su5,
// ApplePixelFormatsOnly and su9.
#include <cstring>

#include "components/components.h"
#include "platform/platform.h"

namespace {

// The creator and name mean something only while known is true; otherwise they hold the zeroes
// they started with.
struct HostProcess {
  bool known;
  uint32_t creator;
  unsigned char name[256];  // length-prefixed
};

HostProcess AskHostProcess() {
  HostProcess host{false, 0, {}};
  const vorel::platform::ProcessSerialNumber current{0, 2};
  // The record points at host.name, so the call writes the name straight into the result: one
  // length byte and up to 255 characters.
  vorel::platform::ProcessInfoRec info{60, host.name, 0, 0, nullptr};
  if (vorel::platform::GetProcessInformation(&current, &info) != 0) return host;
  host.known = true;
  host.creator = info.processSignature;
  return host;
}

}  // namespace

extern "C" {

VOREL_HOST_API int32_t suz(void) { return 0; }

VOREL_HOST_API int32_t su5(void) {
  const HostProcess host = AskHostProcess();
  return host.known && host.creator == VOREL_FOURCC('F', 'X', 'T', 'C') ? 1 : 0;
}

VOREL_HOST_API int32_t ApplePixelFormatsOnly(void) {
  const HostProcess host = AskHostProcess();
  if (!host.known) return 0;
  if (host.creator == VOREL_FOURCC('H', 'w', 'a', 'y') || host.creator == VOREL_FOURCC('T', 'V', 'O', 'D')) return 1;
  if (host.creator != VOREL_FOURCC('?', '?', '?', '?')) return 0;
  // The octal 016 is 14, the length of the text. The comparison covers 15 bytes, length byte
  // included, so a longer name with the same beginning does not match.
  static constexpr unsigned char kHelper[] = "\016QTPlayerHelper";
  return std::memcmp(host.name, kHelper, sizeof(kHelper) - 1) == 0 ? 1 : 0;
}

VOREL_HOST_API int32_t su9(void) { return vorel::platform::GetCPUSpeed(); }

}  // extern "C"
