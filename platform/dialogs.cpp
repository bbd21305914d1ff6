// Resource files (the host's own, the components' opened for an instance)
// and dialogs as a data model built from their item lists, run by a script
// of items hit; the control interface's calls on both.
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <new>

#include "platform/state.h"

namespace vorel::platform {
namespace {

// Models resource files and dialogs without drawing anything. OpenComponentResFile makes a
// component's file current, GetNewDialog builds a dialog from an item list in the current file,
// and the item calls read and change its controls. ModalDialog then logs the newest dialog's state
// and answers the next item of the script. Dialog, window and control pointers are looked up among
// the live dialogs before use, and the resource calls leave their outcome in resError, all under
// the state's lock.
constexpr uint32_t kItemListType = VOREL_FOURCC('D', 'I', 'T', 'L');
// What ModalDialog answers once the script has run out.
constexpr int16_t kCancelItem = 2;

// The host's file always counts as open, though resFiles lists only component files.
bool FileOpen(const State& s, int16_t file) { return file == kHostResFile || s.resFiles.count(file) != 0; }

// The next free reference number from the one after the last given (2 to
// 32767, round again).
int16_t NextFile(State& s) {
  const auto after = [](int16_t f) { return f == INT16_MAX ? int16_t{kHostResFile + 1} : int16_t(f + 1); };
  while (s.resFiles.count(s.nextResFile) != 0) s.nextResFile = after(s.nextResFile);
  const int16_t file = s.nextResFile;
  // Moving on past the number given means a file just closed does not lend its number to the next:
  // open 2, close it, and the next is 3.
  s.nextResFile = after(file);
  return file;
}

// The items of an item list, or false when the bytes are not one.
bool ParseItems(const VorelResource& r, std::vector<Control>* items) {
  const auto* bytes = static_cast<const unsigned char*>(r.bytes);
  if (r.size < 2) return false;
  // A two-byte count, high byte first, then for each item a length byte and that many bytes, the
  // first being the kind. So 00 01 02, a kind and one more byte is a list of one item: at goes
  // from 2 to 5, the size.
  const size_t count = size_t{bytes[0]} << 8 | bytes[1];
  size_t at = 2;
  for (size_t i = 0; i < count; ++i) {
    if (at >= r.size) return false;
    const size_t length = bytes[at];
    // The length covers the kind byte, so it cannot be 0. Subtracting from the size cannot wrap,
    // as at is below it here.
    if (length < 1 || r.size - at - 1 < length) return false;
    const uint8_t kind = bytes[at + 1];
    if (kind != VOREL_ITEM_BUTTON && kind != VOREL_ITEM_TWO_STATE && kind != VOREL_ITEM_PLAIN) return false;
    items->push_back(Control{kind});
    at += 1 + length;
  }
  // Bytes left over make the list invalid too. Items already added stay in the vector, so the
  // caller must discard it on false.
  return at == r.size;
}

// Compares addresses only, so a disposed dialog's pointer can be asked about.
Dialog* LiveDialog(State& s, DialogRef dialog) {
  return std::find(s.dialogs.begin(), s.dialogs.end(), dialog) != s.dialogs.end() ? dialog : nullptr;
}

// A control of a dialog alive, or null.
Control* LiveControl(State& s, ControlRef control) {
  if (control == nullptr) return nullptr;
  // std::less orders pointers into unrelated arrays, which the plain operator does not promise.
  // The control is dereferenced only once it lies within a live dialog's items.
  const std::less<const Control*> before;
  for (Dialog* d : s.dialogs)
    if (!d->items.empty() && !before(control, d->items.data()) && before(control, d->items.data() + d->items.size()))
      return control->kind == VOREL_ITEM_PLAIN ? nullptr : control;
  return nullptr;
}

}  // namespace

int16_t CurResFile() {
  State& s = TheState();
  Guard guard(s.lock);
  return s.currentResFile;
}

void UseResFile(int16_t file) {
  State& s = TheState();
  Guard guard(s.lock);
  s.resError = FileOpen(s, file) ? 0 : VOREL_HOST_NO_RESOURCE_FILE;
  // A file that is not open leaves the current one in place.
  if (s.resError == 0) s.currentResFile = file;
}

void CloseResFile(int16_t file) {
  State& s = TheState();
  Guard guard(s.lock);
  s.resError = s.resFiles.erase(file) != 0 ? 0 : VOREL_HOST_NO_RESOURCE_FILE;
  // Closing the current file falls back to the host's, so the current number never names the file
  // just closed. The host's own file cannot be closed: it is not in resFiles.
  if (s.resError == 0 && s.currentResFile == file) s.currentResFile = kHostResFile;
}

int16_t ResError() {
  State& s = TheState();
  Guard guard(s.lock);
  return s.resError;
}

int16_t OpenComponentResFile(VorelInstance instance) {
  State& s = TheState();
  Guard guard(s.lock);
  if (!InstanceAlive(s, instance)) {
    s.resError = VOREL_HOST_NO_RESOURCE_FILE;
    return -1;
  }
  const int16_t file = NextFile(s);
  // Opening the same component again gives another number, and each must be closed by itself.
  s.resFiles[file] = instance->component;
  s.currentResFile = file;
  s.resError = 0;
  return file;
}

DialogRef GetNewDialog(int16_t id, void*, intptr_t) {
  State& s = TheState();
  Guard guard(s.lock);
  if (Fails(VOREL_OP_GET_RESOURCE)) {
    s.resError = VOREL_HOST_OUT_OF_MEMORY;
    return nullptr;
  }
  // Only the current file is searched. With the host's file current nothing is found, so a
  // component's file must be opened or selected first.
  auto file = s.resFiles.find(s.currentResFile);
  const VorelResource* r =
      file == s.resFiles.end() ? nullptr : FindComponentResource(file->second, kItemListType, id);
  if (r == nullptr) {
    s.resError = VOREL_HOST_RESOURCE_NOT_FOUND;
    return nullptr;
  }
  auto* dialog = new (std::nothrow) Dialog{};
  if (dialog == nullptr) {
    s.resError = VOREL_HOST_OUT_OF_MEMORY;
    return nullptr;
  }
  // Parsed before the dialog joins the list, so a broken item list never leaves a half-built
  // dialog alive.
  if (!ParseItems(*r, &dialog->items)) {
    delete dialog;
    s.resError = VOREL_HOST_RESOURCE_NOT_FOUND;
    return nullptr;
  }
  dialog->resourceId = id;
  s.dialogs.push_back(dialog);
  s.resError = 0;
  return dialog;
}

void SetPortDialogPort(DialogRef dialog) {
  State& s = TheState();
  Guard guard(s.lock);
  if (LiveDialog(s, dialog) != nullptr) s.portDialog = dialog;
}

int16_t SetDialogDefaultItem(DialogRef dialog, int16_t item) {
  State& s = TheState();
  Guard guard(s.lock);
  if (LiveDialog(s, dialog) == nullptr) return VOREL_HOST_BAD_ARGUMENT;
  dialog->defaultItem = item;
  return 0;
}

int16_t SetDialogCancelItem(DialogRef dialog, int16_t item) {
  State& s = TheState();
  Guard guard(s.lock);
  if (LiveDialog(s, dialog) == nullptr) return VOREL_HOST_BAD_ARGUMENT;
  dialog->cancelItem = item;
  return 0;
}

WindowRef GetDialogWindow(DialogRef dialog) {
  State& s = TheState();
  Guard guard(s.lock);
  // The window is part of the dialog, so this pointer ends with DisposeDialog.
  return LiveDialog(s, dialog) != nullptr ? &dialog->window : nullptr;
}

void ShowWindow(WindowRef window) {
  State& s = TheState();
  Guard guard(s.lock);
  // Matched by address, so null or a disposed dialog's window changes nothing.
  for (Dialog* d : s.dialogs)
    if (&d->window == window) d->window.shown = true;
}

void ModalDialog(const void*, int16_t* itemHit) {
  State& s = TheState();
  Guard guard(s.lock);
  if (!s.dialogs.empty()) {
    // The state is copied before the hit is chosen, so the log has the controls as they stood when
    // the dialog ran.
    const Dialog& d = *s.dialogs.back();
    VorelDialogState logged{};
    logged.resourceId = d.resourceId;
    logged.defaultItem = d.defaultItem;
    logged.cancelItem = d.cancelItem;
    logged.shown = d.window.shown;
    logged.portCurrent = s.portDialog == &d;
    // The full number of items, even when the log entry has room for fewer.
    logged.itemCount = static_cast<int16_t>(d.items.size());
    for (size_t i = 0; i < d.items.size() && i < VOREL_DIALOG_MAX_ITEMS; ++i)
      logged.items[i] = VorelDialogItemState{d.items[i].kind, d.items[i].value, d.items[i].hilite};
    s.dialogLog.push_back(logged);
  }
  int16_t hit = kCancelItem;
  if (!s.script.empty()) {
    hit = s.script.front();
    s.script.pop_front();
  }
  if (itemHit != nullptr) *itemHit = hit;
}

void DisposeDialog(DialogRef dialog) {
  State& s = TheState();
  Guard guard(s.lock);
  if (LiveDialog(s, dialog) == nullptr) return;
  s.dialogs.erase(std::find(s.dialogs.begin(), s.dialogs.end(), dialog));
  // Otherwise a later dialog allocated at the same address would be logged as the current port
  // without having been set.
  if (s.portDialog == dialog) s.portDialog = nullptr;
  delete dialog;
}

int16_t GetDialogItemAsControl(DialogRef dialog, int16_t item, ControlRef* control) {
  State& s = TheState();
  Guard guard(s.lock);
  if (control == nullptr || LiveDialog(s, dialog) == nullptr || item < 1 ||
      static_cast<size_t>(item) > dialog->items.size())
    return VOREL_HOST_BAD_ARGUMENT;
  // Items count from 1, so item 1 is items[0]. The items are not added to after parsing, so the
  // pointer holds until the dialog is disposed of.
  Control& c = dialog->items[static_cast<size_t>(item) - 1];
  if (c.kind == VOREL_ITEM_PLAIN) return VOREL_HOST_NOT_A_CONTROL;
  *control = &c;
  return 0;
}

int16_t GetControlValue(ControlRef control) {
  State& s = TheState();
  Guard guard(s.lock);
  const Control* c = LiveControl(s, control);
  // A control that is no longer alive reads as 0, the same as one switched off.
  return c == nullptr ? 0 : c->value;
}

void SetControlValue(ControlRef control, int16_t value) {
  State& s = TheState();
  Guard guard(s.lock);
  // Held to 0 or 1: -3 becomes 0 and 7 becomes 1.
  if (Control* c = LiveControl(s, control)) c->value = value < 0 ? int16_t{0} : value > 1 ? int16_t{1} : value;
}

void HiliteControl(ControlRef control, int16_t part) {
  State& s = TheState();
  Guard guard(s.lock);
  if (Control* c = LiveControl(s, control)) c->hilite = part;
}

}  // namespace vorel::platform

using namespace vorel::platform;

extern "C" {

VOREL_HOST_API void VorelHostSetResError(int16_t error) {
  State& s = TheState();
  Guard guard(s.lock);
  // Stays until the next call that sets resError, successful ones included.
  s.resError = error;
}

VOREL_HOST_API void VorelHostScriptDialog(const int16_t* items, size_t count) {
  State& s = TheState();
  Guard guard(s.lock);
  // Replaces what is left of an earlier script. Null items empty it, whatever the count.
  s.script.assign(items, items == nullptr ? items : items + count);
}

VOREL_HOST_API size_t VorelHostDialogLog(size_t index, VorelDialogState* state) {
  State& s = TheState();
  Guard guard(s.lock);
  return CopyLogged(s.dialogLog, index, state);
}

}  // extern "C"
