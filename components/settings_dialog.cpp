// The settings dialog's run and the item functions; the items and their
// groups are in settings_dialog.h.
#include "components/settings_dialog.h"

namespace vorel::components {
namespace {

constexpr int16_t kActivePart = 0, kDimmedPart = 254;

// The item's control; false when the look-up fails for any reason (a plain
// item, an item the dialog lacks, a dialog not alive).
bool ControlOf(platform::DialogRef dialog, int16_t item, platform::ControlRef* control) {
  *control = nullptr;
  return platform::GetDialogItemAsControl(dialog, item, control) == 0 && *control != nullptr;
}

// Sets a group's items from its working value (each item of a choice 0
// but the matching one); the vector items enabled or dimmed when `dim`.
void ShowGroup(platform::DialogRef dialog, size_t g, int32_t value, bool dim, bool vectorCode) {
  const ItemGroup& group = kItemGroups[g];
  for (size_t i = 0; i < group.count; ++i) {
    const int16_t item = group.items[i];
    int32_t shown;
    if (group.kind == GroupKind::kChoice) {
      shown = value == group.codes[i];
    } else {
      shown = i == 0 ? value == 0 : value;
    }
    SetDialogItemValue(dialog, item, shown);
    if (dim && g == kVectorGroup) EnableDialogItem(dialog, item, vectorCode);
  }
}

void ShowAll(platform::DialogRef dialog, const SettingValues& working, size_t groups, bool dim, bool vectorCode) {
  for (size_t g = 0; g < groups; ++g) ShowGroup(dialog, g, working[g], dim, vectorCode);
}

// A click on an item of a shown group turns it on and the rest of its group off.
void Select(platform::DialogRef dialog, int16_t hit, size_t groups) {
  for (size_t g = 0; g < groups; ++g) {
    const ItemGroup& group = kItemGroups[g];
    bool member = false;
    for (size_t i = 0; i < group.count; ++i) member |= group.items[i] == hit;
    if (!member) continue;
    for (size_t i = 0; i < group.count; ++i) SetDialogItemValue(dialog, group.items[i], group.items[i] == hit);
  }
}

// The value a group's items give: the on item's own value, or the code of
// the first item on (the last item's when none before it is).
int32_t ReadGroup(platform::DialogRef dialog, size_t g) {
  const ItemGroup& group = kItemGroups[g];
  if (group.kind == GroupKind::kOffOn) return GetDialogItemValue(dialog, group.items[1]);
  for (size_t i = 0; i + 1 < group.count; ++i)
    if (GetDialogItemValue(dialog, group.items[i]) != 0) return group.codes[i];
  return group.codes[group.count - 1];
}

}  // namespace

int32_t GetDialogItemValue(platform::DialogRef dialog, int16_t item) {
  platform::ControlRef control;
  return ControlOf(dialog, item, &control) ? int32_t{platform::GetControlValue(control)} : 0;
}

void SetDialogItemValue(platform::DialogRef dialog, int16_t item, int32_t value) {
  platform::ControlRef control;
  if (ControlOf(dialog, item, &control))
    platform::SetControlValue(control, static_cast<int16_t>(static_cast<uint16_t>(value)));
}

void EnableDialogItem(platform::DialogRef dialog, int16_t item, int32_t enable) {
  platform::ControlRef control;
  if (ControlOf(dialog, item, &control)) platform::HiliteControl(control, enable != 0 ? kActivePart : kDimmedPart);
}

int32_t RunSettingsDialog(int16_t id, const SettingValues& working, size_t groups, bool vectorCode,
                          SettingValues* chosen, bool* ok) {
  *ok = false;
  platform::DialogRef dialog = platform::GetNewDialog(id, nullptr, -1);
  if (dialog == nullptr) return VOREL_HOST_RESOURCE_NOT_FOUND;
  platform::SetPortDialogPort(dialog);
  ShowAll(dialog, working, groups, true, vectorCode);
  platform::SetDialogDefaultItem(dialog, kOkItem);
  platform::SetDialogCancelItem(dialog, kCancelItem);
  platform::ShowWindow(platform::GetDialogWindow(dialog));
  int16_t hit = 0;
  do {
    platform::ModalDialog(nullptr, &hit);
    if (hit == kRevertItem) {
      ShowAll(dialog, working, groups, false, vectorCode);
    } else {
      Select(dialog, hit, groups);
    }
  } while (hit != kOkItem && hit != kCancelItem);
  if (hit == kOkItem) {
    *ok = true;
    for (size_t g = 0; g < groups; ++g) (*chosen)[g] = ReadGroup(dialog, g);
  }
  platform::DisposeDialog(dialog);
  return 0;
}

}  // namespace vorel::components
