// The compressors' settings dialog: its items, grouped by setting, the
// three item functions, and the dialog's run from opening to OK or Cancel.
// The compressors' RequestSettings (compressor_settings.cpp) merges the
// list around it; the item lists themselves are resources (resources.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace vorel::components {

inline constexpr int16_t kOkItem = 1, kCancelItem = 2, kRevertItem = 3;
inline constexpr uint32_t kItemListType = VOREL_FOURCC('D', 'I', 'T', 'L');

// A setting's items. An off/on pair: the off item is on for the value 0, the
// on item takes the value itself and gives it back. A choice: each item
// stands for a code and is on for it; the last item's code is read when no
// other item is on.
enum class GroupKind : uint8_t { kOffOn, kChoice };
struct ItemGroup {
  GroupKind kind;
  size_t count;
  std::array<int16_t, 5> items;
  std::array<int32_t, 5> codes;  // a choice's
};

// The six settings' groups, in the order of a settings list: verification,
// vector routines, scan, destination depth, video standard, range.
inline constexpr size_t kDialogGroups = 6, kVectorGroup = 1;
inline constexpr ItemGroup kItemGroups[kDialogGroups] = {
    {GroupKind::kOffOn, 2, {6, 7}, {}},
    {GroupKind::kOffOn, 2, {8, 9}, {}},
    {GroupKind::kChoice, 3, {11, 12, 13}, {1, 2, 0}},
    {GroupKind::kOffOn, 2, {15, 16}, {}},
    {GroupKind::kChoice, 5, {18, 19, 20, 21, 22}, {0, 3, 1, 2, 4}},
    {GroupKind::kChoice, 3, {24, 25, 26}, {1, 2, 0}},
};

// Whether an item belongs to one of the first `groups` groups.
constexpr bool InGroups(int16_t item, size_t groups) {
  for (size_t g = 0; g < groups && g < kDialogGroups; ++g)
    for (size_t i = 0; i < kItemGroups[g].count; ++i)
      if (kItemGroups[g].items[i] == item) return true;
  return false;
}

// The item functions: a control's value (sign-extended; 0 for an item that
// is no control), its value set to the low 16 bits of `value`, and its
// highlight, active (0) or dimmed (254). Any failure of the control's
// look-up reads as no control: nothing is set or read.
int32_t GetDialogItemValue(platform::DialogRef dialog, int16_t item);
void SetDialogItemValue(platform::DialogRef dialog, int16_t item, int32_t value);
void EnableDialogItem(platform::DialogRef dialog, int16_t item, int32_t enable);

using SettingValues = std::array<int32_t, kDialogGroups>;

// Shows the dialog of that id from the current resource file with the
// working values in its first `groups` groups (the vector items dimmed
// without vector code), runs it until OK or Cancel, and disposes of it:
// -192 when it cannot be loaded, else 0, with *ok telling whether the user
// chose OK and then the items' values in *chosen (one per group shown).
int32_t RunSettingsDialog(int16_t id, const SettingValues& working, size_t groups, bool vectorCode,
                          SettingValues* chosen, bool* ok);

// Writes the record at index `index` of a settings list (the handle holds it).
void WriteSettingsRecord(VorelHandle settings, size_t index, uint32_t key, int32_t value);

}  // namespace vorel::components
