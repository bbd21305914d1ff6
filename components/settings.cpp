// The settings lists: records of a key and a value in the processor's byte
// order, looked up from the last record back (a key stored byte-reversed,
// as a machine of the other byte order writes it, is found by sqH).
#include <algorithm>
#include <climits>
#include <cstring>

#include "components/components.h"
#include "components/settings_dialog.h"
#include "core/byte_order.h"
#include "platform/platform.h"

namespace {

constexpr size_t kRecordBytes = 8;

// The records a count lets a function visit: none for a negative count or a
// null handle, at most those the handle holds.
size_t Visited(int32_t count, VorelHandle settings) {
  if (settings == nullptr || *settings == nullptr || count <= 0) return 0;
  return std::min(static_cast<size_t>(count), vorel::platform::GetHandleSize(settings) / kRecordBytes);
}

uint32_t Field(VorelHandle settings, size_t index, size_t offset) {
  uint32_t v;
  std::memcpy(&v, *settings + index * kRecordBytes + offset, sizeof v);
  return v;
}

// The last visited record whose key is `key`, or -1.
int32_t FindLast(int32_t count, VorelHandle settings, uint32_t key) {
  for (size_t i = Visited(count, settings); i-- > 0;)
    if (Field(settings, i, 0) == key) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

namespace vorel::components {
void WriteSettingsRecord(VorelHandle settings, size_t index, uint32_t key, int32_t value) {
  std::memcpy(*settings + index * kRecordBytes, &key, sizeof key);
  std::memcpy(*settings + index * kRecordBytes + 4, &value, sizeof value);
}
}  // namespace vorel::components

extern "C" {

VOREL_HOST_API int32_t sqx(int32_t count, VorelHandle settings, uint32_t key) {
  return FindLast(count, settings, key);
}

VOREL_HOST_API int32_t sqB(int32_t* count, VorelHandle settings, uint32_t key, int32_t value) {
  if (count == nullptr || settings == nullptr || *count < 0 || *count == INT32_MAX) return VOREL_HOST_BAD_ARGUMENT;
  const size_t at = static_cast<size_t>(*count) * kRecordBytes;
  vorel::platform::SetHandleSize(settings, at + kRecordBytes);
  const int16_t error = vorel::platform::MemError();
  if (error != 0) return error;
  vorel::components::WriteSettingsRecord(settings, static_cast<size_t>(*count), key, value);
  ++*count;
  return 0;
}

VOREL_HOST_API int32_t sqH(int32_t count, VorelHandle settings, uint32_t key, int32_t* value) {
  if (value == nullptr) return -1;
  int32_t found = FindLast(count, settings, key);
  if (found >= 0) {
    *value = static_cast<int32_t>(Field(settings, static_cast<size_t>(found), 4));
    return found;
  }
  found = FindLast(count, settings, vorel::ByteSwap(key));
  if (found >= 0) *value = static_cast<int32_t>(vorel::ByteSwap(Field(settings, static_cast<size_t>(found), 4)));
  return found;
}

VOREL_HOST_API int32_t sq0(int32_t count, VorelHandle settings, uint32_t key, int32_t value) {
  const int32_t found = FindLast(count, settings, key);
  if (found >= 0) std::memcpy(*settings + static_cast<size_t>(found) * kRecordBytes + 4, &value, sizeof value);
  return found;
}

}  // extern "C"
