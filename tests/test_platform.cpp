// The stand-in host platform: reset, handles and allocations, published
// values, the host process, instances and their requests (Close after a
// failed Open), the base decompressor, resources and strings, the
// pixel-format registries, every injectable failure, and the counters under
// several threads.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/state.h"
#include "support/host.h"

namespace vorel::test {
namespace {

namespace p = vorel::platform;

class PlatformTest : public HostTest {};

TEST_F(PlatformTest, ResetState) {
  VorelHostPublish(Fcc("Tuli"), 1);
  VorelHostRemove(Fcc("qtim"));
  VorelHostSetProcess(Fcc("FXTC"), "x");
  VorelHostSetProcessorSpeed(7);
  void* block = p::Malloc(10);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(p::NewHandleClear(3), nullptr);
  ASSERT_NE(p::CFDictionaryCreateMutable(), nullptr);
  VorelInstance base = nullptr;
  ASSERT_EQ(p::OpenADefaultComponent(Fcc("imdc"), Fcc("base"), &base), 0);
  VorelHostFailNth(VOREL_OP_ALLOCATE, 1);
  const VorelHostCounters alive = VorelHostGetCounters();
  EXPECT_EQ(alive.allocations, 1);
  EXPECT_EQ(alive.handles, 1);
  EXPECT_EQ(alive.registryObjects, 1);
  EXPECT_EQ(alive.instances, 1);
  VorelHostReset();
  EXPECT_TRUE(NothingAlive());
  int32_t value = 0;
  EXPECT_EQ(VorelHostRead(Fcc("qtim"), &value), 0);
  EXPECT_EQ(value, 0x07000000);
  EXPECT_EQ(VorelHostRead(Fcc("Tuli"), &value), VOREL_HOST_NO_VALUE);
  EXPECT_EQ(p::GetCPUSpeed(), 0);
  EXPECT_NE(p::Malloc(1), nullptr);  // the failure set before the reset is gone
}

TEST_F(PlatformTest, HandlesAndAllocations) {
  VorelHandle h = p::NewHandleClear(512);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(*h, nullptr);
  EXPECT_EQ(p::MemError(), 0);
  EXPECT_EQ(p::GetHandleSize(h), 512u);
  for (size_t i = 0; i < 512; ++i) ASSERT_EQ((*h)[i], 0);
  VorelHandle empty = p::NewEmptyHandle();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(*empty, nullptr);
  EXPECT_EQ(p::GetHandleSize(empty), 0u);
  EXPECT_EQ(VorelHostGetCounters().handles, 2);
  p::DisposeHandle(h);
  p::DisposeHandle(empty);
  p::DisposeHandle(nullptr);
  auto* zeroed = static_cast<uint8_t*>(p::Calloc(64));
  ASSERT_NE(zeroed, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(zeroed[i], 0);
  void* plain = p::Malloc(64);
  EXPECT_EQ(VorelHostGetCounters().allocations, 2);
  p::Free(zeroed);
  p::Free(plain);
  p::Free(nullptr);
  EXPECT_TRUE(NothingAlive());
}

// The host's own handle calls: zero-filled and counted, sized, failing as
// a new handle fails, and disposing of what the platform and the host made
// (a description, a settings list grown by sqB, a copy handed back), but
// nothing for a null handle or one no longer alive.
TEST_F(PlatformTest, HostHandles) {
  VorelHandle h = VorelHostNewHandle(24);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(*h, nullptr);
  for (size_t i = 0; i < 24; ++i) ASSERT_EQ((*h)[i], 0);
  EXPECT_EQ(VorelHostGetHandleSize(h), 24u);
  VorelHandle description = VorelHostNewImageDescription(Fcc("Tul3"), 8, 2);
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(VorelHostGetHandleSize(description), sizeof(VorelImageDescription));
  int32_t count = 0;
  ASSERT_EQ(sqB(&count, h, Fcc("Tul3"), 1), 0);
  EXPECT_EQ(VorelHostGetHandleSize(h), 8u);
  VorelHandle copy = h;
  ASSERT_EQ(p::HandToHand(&copy), 0);
  EXPECT_EQ(VorelHostGetCounters().handles, 3);
  VorelHostDisposeHandle(copy);
  VorelHostDisposeHandle(copy);  // no longer alive: nothing happens
  VorelHostDisposeHandle(nullptr);
  EXPECT_EQ(VorelHostGetHandleSize(copy), 0u);
  EXPECT_EQ(VorelHostGetHandleSize(nullptr), 0u);
  EXPECT_EQ(VorelHostGetHandleSize(h), 8u);
  VorelHostDisposeHandle(description);
  VorelHostDisposeHandle(h);
  EXPECT_TRUE(NothingAlive());
  VorelHostFailNth(VOREL_OP_NEW_HANDLE, 1);
  EXPECT_EQ(VorelHostNewHandle(4), nullptr);
  EXPECT_EQ(p::MemError(), VOREL_HOST_OUT_OF_MEMORY);
  EXPECT_TRUE(NothingAlive());
}

TEST_F(PlatformTest, PublishedValues) {
  int32_t value = 42;
  EXPECT_EQ(p::Gestalt(Fcc("Scan"), &value), VOREL_HOST_NO_VALUE);
  EXPECT_EQ(value, 42);  // untouched
  VorelHostPublish(Fcc("Scan"), 2);
  EXPECT_EQ(p::Gestalt(Fcc("Scan"), &value), 0);
  EXPECT_EQ(value, 2);
  p::SetGestaltValue(Fcc("Scan"), -1);
  EXPECT_EQ(VorelHostRead(Fcc("Scan"), &value), 0);
  EXPECT_EQ(value, -1);
  VorelHostRemove(Fcc("Scan"));
  EXPECT_EQ(p::Gestalt(Fcc("Scan"), &value), VOREL_HOST_NO_VALUE);
}

TEST_F(PlatformTest, ProcessQuery) {
  VorelHostSetProcess(Fcc("TVOD"), "Viewer");
  unsigned char name[256];
  p::ProcessInfoRec info{60, name, 0, 0, nullptr};
  const p::ProcessSerialNumber current{0, 2}, other{0, 3};
  ASSERT_EQ(p::GetProcessInformation(&current, &info), 0);
  EXPECT_EQ(info.processSignature, Fcc("TVOD"));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Viewer");
  EXPECT_EQ(p::GetProcessInformation(&other, &info), VOREL_HOST_NO_PROCESS);
  info.infoLength = 56;
  EXPECT_EQ(p::GetProcessInformation(&current, &info), VOREL_HOST_BAD_ARGUMENT);
  // A name longer than a length byte holds is cut at 255.
  VorelHostSetProcess(Fcc("????"), std::string(300, 'n').c_str());
  info.infoLength = 60;
  ASSERT_EQ(p::GetProcessInformation(&current, &info), 0);
  EXPECT_EQ(name[0], 255);
}

// A component that records its requests: its Open sets a storage and then
// fails when told to.
struct Recorder {
  static inline std::vector<std::pair<int16_t, void*>> calls;
  static inline int32_t openAnswer = 0;
  static inline int storage = 0;
  static int32_t Entry(VorelParameters* params, void* s) {
    calls.emplace_back(params->selector, s);
    if (params->selector == -1) {
      p::SetComponentInstanceStorage(reinterpret_cast<VorelInstance>(params->params[0]), &storage);
      return openAnswer;
    }
    return static_cast<int32_t>(params->paramSize / sizeof(uintptr_t));
  }
};
const uint8_t kBytes[] = {1, 2, 3, 4, 5};
const uint8_t kList[] = {0, 2, 3, 'o', 'n', 'e', 0};
// An item list: two buttons, a label and two two-state controls; and lists
// that are not one (a count beyond the items, an unknown kind, an item with
// neither kind nor text, bytes left after the items, no count).
const uint8_t kItems[] = {0, 5, 3, 1, 'O', 'K', 2, 1, 'C', 5, 3, 'n', 'a', 'm', 'e', 2, 2, 'A', 1, 2};
const uint8_t kTooMany[] = {0, 2, 3, 1, 'O', 'K'};
const uint8_t kBadKind[] = {0, 1, 3, 4, 'O', 'K'};
const uint8_t kNoKind[] = {0, 1, 0};
const uint8_t kLeftOver[] = {0, 1, 1, 2, 0};
const uint8_t kNoCount[] = {0};
const VorelResource kRecorderResources[] = {{Fcc("test"), 7, sizeof(kBytes), kBytes},
                                            {Fcc("STR#"), 9, sizeof(kList), kList},
                                            {Fcc("DITL"), 5, sizeof(kItems), kItems},
                                            {Fcc("DITL"), 6, sizeof(kTooMany), kTooMany},
                                            {Fcc("DITL"), 7, sizeof(kBadKind), kBadKind},
                                            {Fcc("DITL"), 8, sizeof(kNoKind), kNoKind},
                                            {Fcc("DITL"), 9, sizeof(kLeftOver), kLeftOver},
                                            {Fcc("DITL"), 10, sizeof(kNoCount), kNoCount}};
const VorelComponent kRecorder{"recorder", Fcc("test"), Fcc("rcrd"), &Recorder::Entry, kRecorderResources,
                               std::size(kRecorderResources)};

TEST_F(PlatformTest, InstancesAndRequests) {
  Recorder::calls.clear();
  Recorder::openAnswer = -7;
  VorelInstance instance = reinterpret_cast<VorelInstance>(1);
  EXPECT_EQ(VorelHostOpen(&kRecorder, &instance), -7);
  EXPECT_EQ(instance, nullptr);
  // Close follows the failed Open, with the storage Open set.
  ASSERT_EQ(Recorder::calls.size(), 2u);
  EXPECT_EQ(Recorder::calls[0], std::make_pair(int16_t{-1}, static_cast<void*>(nullptr)));
  EXPECT_EQ(Recorder::calls[1], std::make_pair(int16_t{-2}, static_cast<void*>(&Recorder::storage)));
  EXPECT_TRUE(NothingAlive());

  Recorder::openAnswer = 0;
  ASSERT_EQ(VorelHostOpen(&kRecorder, &instance), 0);
  EXPECT_EQ(VorelHostGetCounters().instances, 1);
  // The parameter block holds the slots given, in order.
  EXPECT_EQ(Call(instance, 5, {1, 2, 3}), 3);
  const std::vector<uintptr_t> many(VOREL_MAX_PARAMETERS + 1, 0);
  EXPECT_EQ(VorelHostCall(instance, 5, many.size(), many.data()), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(VorelHostCall(instance, 5, VOREL_MAX_PARAMETERS, many.data()), VOREL_MAX_PARAMETERS);
  // Resources and strings of the component.
  VorelHandle h = nullptr;
  ASSERT_EQ(p::GetComponentResource(instance, Fcc("test"), 7, &h), 0);
  ASSERT_EQ(p::GetHandleSize(h), sizeof(kBytes));
  EXPECT_EQ(std::memcmp(*h, kBytes, sizeof(kBytes)), 0);
  p::DisposeHandle(h);
  EXPECT_EQ(p::GetComponentResource(instance, Fcc("test"), 8, &h), VOREL_HOST_RESOURCE_NOT_FOUND);
  EXPECT_EQ(h, nullptr);
  unsigned char text[256];
  ASSERT_EQ(p::GetComponentIndString(instance, text, 9, 1), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "one");
  ASSERT_EQ(p::GetComponentIndString(instance, text, 9, 2), 0);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(p::GetComponentIndString(instance, text, 9, 3), VOREL_HOST_RESOURCE_NOT_FOUND);
  EXPECT_EQ(p::GetComponentIndString(instance, text, 9, 0), VOREL_HOST_RESOURCE_NOT_FOUND);
  EXPECT_EQ(p::GetComponentIndString(instance, text, 10, 1), VOREL_HOST_RESOURCE_NOT_FOUND);
  EXPECT_EQ(VorelHostClose(instance), 1);
  // A closed instance takes no request.
  EXPECT_EQ(Call(instance, 5, {}), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(VorelHostClose(instance), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_TRUE(NothingAlive());
}

TEST_F(PlatformTest, ResourceFiles) {
  EXPECT_EQ(p::CurResFile(), 1);
  EXPECT_EQ(p::ResError(), 0);
  VorelInstance recorder = nullptr;
  ASSERT_EQ(VorelHostOpen(&kRecorder, &recorder), 0);
  // Each open takes the next number and becomes current.
  EXPECT_EQ(p::OpenComponentResFile(recorder), 2);
  EXPECT_EQ(p::OpenComponentResFile(recorder), 3);
  EXPECT_EQ(p::CurResFile(), 3);
  EXPECT_EQ(VorelHostGetCounters().resourceFiles, 2);
  p::UseResFile(2);
  EXPECT_EQ(p::CurResFile(), 2);
  EXPECT_EQ(p::ResError(), 0);
  p::UseResFile(7);
  EXPECT_EQ(p::ResError(), VOREL_HOST_NO_RESOURCE_FILE);
  EXPECT_EQ(p::CurResFile(), 2);
  // Closing a file that is not current leaves the current one; closing the
  // current one makes the host's own current.
  p::CloseResFile(3);
  EXPECT_EQ(p::ResError(), 0);
  EXPECT_EQ(p::CurResFile(), 2);
  p::CloseResFile(3);
  EXPECT_EQ(p::ResError(), VOREL_HOST_NO_RESOURCE_FILE);
  p::CloseResFile(1);  // the host's own file is no component's
  EXPECT_EQ(p::ResError(), VOREL_HOST_NO_RESOURCE_FILE);
  p::CloseResFile(2);
  EXPECT_EQ(p::CurResFile(), 1);
  EXPECT_EQ(VorelHostGetCounters().resourceFiles, 0);
  // No file for an instance not alive.
  EXPECT_EQ(p::OpenComponentResFile(nullptr), -1);
  EXPECT_EQ(p::ResError(), VOREL_HOST_NO_RESOURCE_FILE);
  EXPECT_EQ(p::CurResFile(), 1);
  // A pending error stays until the next call on files.
  VorelHostSetResError(-39);
  EXPECT_EQ(p::CurResFile(), 1);
  EXPECT_EQ(p::ResError(), -39);
  p::UseResFile(1);
  EXPECT_EQ(p::ResError(), 0);
  // Numbers are not given twice; a reset closes every file and counts from 2 again.
  EXPECT_EQ(p::OpenComponentResFile(recorder), 4);
  VorelHostSetResError(-39);
  VorelHostReset();
  EXPECT_TRUE(NothingAlive());
  EXPECT_EQ(p::CurResFile(), 1);
  EXPECT_EQ(p::ResError(), 0);
  ASSERT_EQ(VorelHostOpen(&kRecorder, &recorder), 0);
  EXPECT_EQ(p::OpenComponentResFile(recorder), 2);
  p::CloseResFile(2);
  VorelHostClose(recorder);
  EXPECT_TRUE(NothingAlive());
}

VorelDialogState Logged(size_t index) {
  VorelDialogState state{};
  EXPECT_LT(index, VorelHostDialogLog(0, nullptr));
  VorelHostDialogLog(index, &state);
  return state;
}

TEST_F(PlatformTest, DialogsFromTheirItemLists) {
  VorelInstance recorder = nullptr;
  ASSERT_EQ(VorelHostOpen(&kRecorder, &recorder), 0);
  // Only the current file is searched: the host's own holds no dialog.
  EXPECT_EQ(p::GetNewDialog(5, nullptr, -1), nullptr);
  EXPECT_EQ(p::ResError(), VOREL_HOST_RESOURCE_NOT_FOUND);
  const int16_t file = p::OpenComponentResFile(recorder);
  for (int16_t id : {4, 6, 7, 8, 9, 10}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(p::GetNewDialog(id, nullptr, -1), nullptr);
    EXPECT_EQ(p::ResError(), VOREL_HOST_RESOURCE_NOT_FOUND);
  }
  VorelHostFailNth(VOREL_OP_GET_RESOURCE, 1);
  EXPECT_EQ(p::GetNewDialog(5, nullptr, -1), nullptr);
  EXPECT_EQ(p::ResError(), VOREL_HOST_OUT_OF_MEMORY);
  EXPECT_EQ(VorelHostGetCounters().dialogs, 0);
  p::DialogRef dialog = p::GetNewDialog(5, nullptr, -1);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(p::ResError(), 0);
  EXPECT_EQ(VorelHostGetCounters().dialogs, 1);

  // Buttons and two-state controls are controls; a label is not; other
  // numbers, a dialog not alive and no place for the control are refused,
  // the control left as it was.
  p::ControlRef controls[6] = {};
  for (int16_t item : {1, 2, 4, 5}) {
    EXPECT_EQ(p::GetDialogItemAsControl(dialog, item, &controls[item]), 0) << item;
    EXPECT_NE(controls[item], nullptr);
  }
  p::ControlRef untouched = controls[1];
  EXPECT_EQ(p::GetDialogItemAsControl(dialog, 3, &untouched), VOREL_HOST_NOT_A_CONTROL);
  for (int16_t item : {0, 6, -1}) EXPECT_EQ(p::GetDialogItemAsControl(dialog, item, &untouched), -50) << item;
  EXPECT_EQ(p::GetDialogItemAsControl(nullptr, 1, &untouched), -50);
  EXPECT_EQ(p::GetDialogItemAsControl(dialog, 1, nullptr), -50);
  EXPECT_EQ(untouched, controls[1]);
  // Values are pinned into 0 to 1; highlights are kept as set.
  const std::pair<int16_t, int16_t> values[] = {{1, 1}, {5, 1}, {-3, 0}, {0, 0}, {1, 1}};
  for (auto [set, read] : values) {
    p::SetControlValue(controls[4], set);
    EXPECT_EQ(p::GetControlValue(controls[4]), read) << set;
  }
  p::HiliteControl(controls[5], 254);
  EXPECT_EQ(p::GetControlValue(controls[5]), 0);

  // The log: the front dialog as each modal call found it, then the item
  // the script names; 2 once the script is used up.
  const int16_t script[] = {4, 0, 99, -1};
  VorelHostScriptDialog(script, std::size(script));
  int16_t hit = 7;
  p::ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 4);
  VorelDialogState state = Logged(0);
  EXPECT_EQ(state.resourceId, 5);
  EXPECT_EQ(state.itemCount, 5);
  EXPECT_EQ(state.shown, 0);
  EXPECT_EQ(state.portCurrent, 0);
  EXPECT_EQ(state.defaultItem, 0);
  const uint8_t kinds[] = {VOREL_ITEM_BUTTON, VOREL_ITEM_BUTTON, VOREL_ITEM_PLAIN, VOREL_ITEM_TWO_STATE,
                           VOREL_ITEM_TWO_STATE};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(state.items[i].kind, kinds[i]) << i;
  EXPECT_EQ(state.items[3].value, 1);
  EXPECT_EQ(state.items[4].hilite, 254);
  EXPECT_EQ(state.items[0].hilite, 0);
  EXPECT_EQ(state.items[5].kind, 0);  // past the items
  EXPECT_EQ(p::SetDialogDefaultItem(dialog, 1), 0);
  EXPECT_EQ(p::SetDialogCancelItem(dialog, 2), 0);
  p::SetPortDialogPort(dialog);
  p::ShowWindow(p::GetDialogWindow(dialog));
  for (int16_t expected : {0, 99, -1, 2, 2}) {
    p::ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, expected);
  }
  EXPECT_EQ(VorelHostDialogLog(0, nullptr), 6u);
  state = Logged(5);
  EXPECT_EQ(state.shown, 1);
  EXPECT_EQ(state.portCurrent, 1);
  EXPECT_EQ(state.defaultItem, 1);
  EXPECT_EQ(state.cancelItem, 2);

  // A second dialog is in front until it is disposed of; a new script
  // replaces what is left of the old one.
  p::DialogRef second = p::GetNewDialog(5, nullptr, -1);
  ASSERT_NE(second, nullptr);
  const int16_t two[] = {8, 9};
  VorelHostScriptDialog(two, 2);
  p::ModalDialog(nullptr, &hit);
  EXPECT_EQ(Logged(6).shown, 0);
  const int16_t one[] = {3};
  VorelHostScriptDialog(one, 1);
  p::DisposeDialog(second);
  p::ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 3);
  EXPECT_EQ(Logged(7).shown, 1);
  EXPECT_EQ(Logged(7).portCurrent, 1);

  // Disposed of: its controls read 0 and take nothing, it is gone from the
  // log and the port.
  p::DisposeDialog(dialog);
  p::DisposeDialog(dialog);
  EXPECT_EQ(VorelHostGetCounters().dialogs, 0);
  EXPECT_EQ(p::GetControlValue(controls[4]), 0);
  p::SetControlValue(controls[4], 1);
  p::HiliteControl(controls[4], 0);
  EXPECT_EQ(p::GetDialogItemAsControl(dialog, 1, &untouched), -50);
  EXPECT_EQ(p::SetDialogDefaultItem(dialog, 1), -50);
  EXPECT_EQ(p::GetDialogWindow(dialog), nullptr);
  p::ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 2);
  EXPECT_EQ(VorelHostDialogLog(0, nullptr), 8u);  // no dialog: nothing logged
  p::CloseResFile(file);
  ASSERT_EQ(p::OpenComponentResFile(recorder), file + 1);
  ASSERT_NE(p::GetNewDialog(5, nullptr, -1), nullptr);
  VorelHostScriptDialog(two, 2);
  VorelHostReset();  // releases the dialog and the file, clears the script and the log
  EXPECT_TRUE(NothingAlive());
  EXPECT_EQ(VorelHostDialogLog(0, nullptr), 0u);
  p::ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 2);
}

TEST_F(PlatformTest, BaseDecompressor) {
  VorelInstance base = nullptr;
  EXPECT_EQ(p::OpenADefaultComponent(Fcc("imdc"), Fcc("nope"), &base), VOREL_HOST_NO_COMPONENT);
  VorelHostSetBaseAvailable(0);
  EXPECT_EQ(p::OpenADefaultComponent(Fcc("imdc"), Fcc("base"), &base), VOREL_HOST_NO_COMPONENT);
  EXPECT_EQ(base, nullptr);
  VorelHostSetBaseAvailable(1);
  ASSERT_EQ(p::OpenADefaultComponent(Fcc("imdc"), Fcc("base"), &base), 0);
  VorelHostSetBaseCanDo(0x100, 1);
  EXPECT_EQ(p::CallComponentCanDo(base, 0x100), 1);
  EXPECT_EQ(p::CallComponentCanDo(base, 0x101), 0);
  VorelHostSetBaseAnswer(-8969);
  VorelParameters block{};
  block.selector = 0x300;
  block.paramSize = 2 * sizeof(uintptr_t);
  block.params[0] = 11;
  block.params[1] = 22;
  EXPECT_EQ(p::DelegateComponentCall(&block, base), -8969);
  EXPECT_EQ(p::ComponentSetTarget(base, reinterpret_cast<VorelInstance>(0x99)), 0);
  VorelBaseRequest r{};
  ASSERT_EQ(VorelHostBaseLog(0, nullptr), 5u);  // open, two can-do, the request, target
  VorelHostBaseLog(3, &r);
  EXPECT_EQ(r.selector, 0x300);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.params[0], 11u);
  EXPECT_EQ(r.params[1], 22u);
  VorelHostBaseLog(4, &r);
  EXPECT_EQ(r.selector, -6);
  EXPECT_EQ(r.params[0], 0x99u);
  EXPECT_EQ(p::CloseComponent(base), 0);
  EXPECT_EQ(p::DelegateComponentCall(&block, base), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_TRUE(NothingAlive());
}

TEST_F(PlatformTest, PixelFormatRegistry) {
  uint8_t info[100] = {};
  EXPECT_EQ(p::ICMGetPixelFormatInfo(Fcc("v210"), info), VOREL_HOST_BAD_ARGUMENT);  // size field not 100
  info[0] = 100;
  EXPECT_EQ(p::ICMGetPixelFormatInfo(Fcc("v210"), info), VOREL_HOST_NOT_REGISTERED);
  EXPECT_EQ(p::ICMGetPixelFormatInfo(Fcc("2vuy"), info), 0);
  info[8] = 20;
  ASSERT_EQ(p::ICMSetPixelFormatInfo(Fcc("v210"), info), 0);
  uint8_t back[100] = {100};
  ASSERT_EQ(p::ICMGetPixelFormatInfo(Fcc("v210"), back), 0);
  EXPECT_EQ(std::memcmp(back, info, 100), 0);
  // Pixel sizes: numbers, built-in formats, a registered record's first
  // bits per pixel (20 above), 0 for the unknown.
  const std::pair<uint32_t, int16_t> sizes[] = {
      {0, 0},           {16, 16},          {32, 32},          {Fcc("2vuy"), 16}, {Fcc("yuvu"), 16},
      {Fcc("b64a"), 64}, {Fcc("b48r"), 48}, {Fcc("r4fl"), 128}, {Fcc("v210"), 20}, {Fcc("v216"), 0}};
  for (auto [format, bits] : sizes) EXPECT_EQ(p::QTGetPixelSize(format), bits) << format;
  // Dictionaries copy the numbers' values; the video layer copies the
  // dictionary's.
  p::CFDictionaryRef d = p::CFDictionaryCreateMutable();
  const int32_t six = 6;
  p::CFNumberRef n = p::CFNumberCreate(p::kCFNumberSInt32Type, &six);
  EXPECT_EQ(p::CFNumberCreate(4, &six), nullptr);
  EXPECT_EQ(VorelHostGetCounters().registryObjects, 2);
  p::CFDictionarySetValue(d, p::kCVPixelFormatBlockWidth, n);
  p::CFRelease(n);
  EXPECT_EQ(p::CVPixelFormatDescriptionRegisterDescriptionWithPixelFormatType(d, Fcc("v210")), 0);
  p::CFRelease(d);
  const p::VideoDescription v = p::CoreVideoDescription(Fcc("v210"));
  EXPECT_TRUE(v.registered);
  EXPECT_EQ(v.blockWidth, 6);
  EXPECT_EQ(v.constant, -1);
  EXPECT_TRUE(NothingAlive());
}

// Handles resize keeping their bytes; ports and pixel maps answer what the
// host set, never reading through the base address.
TEST_F(PlatformTest, HandleSizesAndPixelMaps) {
  VorelHandle h = p::NewHandleClear(4);
  std::memcpy(*h, "abcd", 4);
  p::SetHandleSize(h, 10);
  EXPECT_EQ(p::MemError(), 0);
  ASSERT_EQ(p::GetHandleSize(h), 10u);
  EXPECT_EQ(std::memcmp(*h, "abcd\0\0\0\0\0\0", 10), 0);
  p::SetHandleSize(h, 2);
  EXPECT_EQ(p::GetHandleSize(h), 2u);
  EXPECT_EQ(std::memcmp(*h, "ab", 2), 0);
  p::SetHandleSize(nullptr, 4);
  EXPECT_EQ(p::MemError(), VOREL_HOST_BAD_ARGUMENT);
  VorelHandle empty = p::NewEmptyHandle();
  p::SetHandleSize(empty, 3);
  EXPECT_EQ(p::GetHandleSize(empty), 3u);
  p::DisposeHandle(empty);
  p::DisposeHandle(h);

  VorelPixMap map{reinterpret_cast<void*>(uintptr_t{0x80000000u}), -640, Fcc("2vuy"), 0x23333, 3, {}};
  VorelPort port{&map};
  EXPECT_EQ(p::GetPortPixMap(&port), &map);
  EXPECT_EQ(p::GetPortPixMap(nullptr), nullptr);
  EXPECT_EQ(p::GetPixBaseAddr(&map), map.baseAddr);
  EXPECT_EQ(p::QTGetPixMapPtrRowBytes(&map), -640);
  EXPECT_EQ(p::QTGetPixMapPtrGammaLevel(&map), 0x23333);
  EXPECT_TRUE(NothingAlive());
}

// A handle's copy: the same bytes in a new handle, the original the
// caller's; no handle, and a copy that cannot be made, leave *handle as it
// was.
TEST_F(PlatformTest, HandToHandCopiesAHandle) {
  const unsigned char abc[] = {3, 'a', 'b', 'c'};
  VorelHandle original = p::NewString(abc);
  VorelHandle h = original;
  EXPECT_EQ(p::HandToHand(&h), 0);
  ASSERT_NE(h, original);
  EXPECT_EQ(std::string(*h, p::GetHandleSize(h)), std::string("\3abc"));
  (*h)[1] = 'x';
  EXPECT_EQ(std::string(*original, p::GetHandleSize(original)), std::string("\3abc"));
  p::DisposeHandle(h);
  h = original;
  VorelHostFailNth(VOREL_OP_NEW_HANDLE, 1);
  EXPECT_EQ(p::HandToHand(&h), VOREL_HOST_OUT_OF_MEMORY);
  EXPECT_EQ(p::MemError(), VOREL_HOST_OUT_OF_MEMORY);
  EXPECT_EQ(h, original);
  VorelHandle none = nullptr;
  EXPECT_EQ(p::HandToHand(&none), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(p::HandToHand(nullptr), VOREL_HOST_BAD_ARGUMENT);
  VorelHandle empty = p::NewEmptyHandle();
  h = empty;
  EXPECT_EQ(p::HandToHand(&h), 0);
  EXPECT_EQ(p::GetHandleSize(h), 0u);
  for (VorelHandle d : {original, empty, h}) p::DisposeHandle(d);
  EXPECT_TRUE(NothingAlive());
}

// Counted strings in handles, one handle appended to another (itself too),
// their failures, and a pixel map's bounds.
TEST_F(PlatformTest, StringHandlesAndPixelMapBounds) {
  const unsigned char abc[] = {3, 'a', 'b', 'c', 'x'};
  VorelHandle text = p::NewString(abc);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(*text, p::GetHandleSize(text)), std::string("\3abc"));
  const unsigned char none[] = {0};
  VorelHandle empty = p::NewString(none);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(p::GetHandleSize(empty), 1u);
  EXPECT_EQ(p::HandAndHand(empty, text), 0);
  EXPECT_EQ(p::HandAndHand(text, text), 0);
  EXPECT_EQ(std::string(*text, p::GetHandleSize(text)), std::string("\3abc\0\3abc\0", 10));
  // Failures: no handle, the destination unchanged.
  VorelHostFailNth(VOREL_OP_NEW_HANDLE, 1);
  EXPECT_EQ(p::NewString(abc), nullptr);
  EXPECT_EQ(p::MemError(), VOREL_HOST_OUT_OF_MEMORY);
  VorelHostFailNth(VOREL_OP_GROW_HANDLE, 1);
  EXPECT_EQ(p::HandAndHand(empty, text), VOREL_HOST_OUT_OF_MEMORY);
  EXPECT_EQ(p::GetHandleSize(text), 10u);
  EXPECT_EQ(p::HandAndHand(nullptr, text), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(p::HandAndHand(text, nullptr), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(p::GetHandleSize(text), 10u);
  p::DisposeHandle(text);
  p::DisposeHandle(empty);

  VorelPixMap map{};
  map.bounds = VorelRect{-2, 3, 480, 643};
  VorelRect r{1, 1, 1, 1};
  EXPECT_TRUE(p::GetPixBounds(&map, &r));
  EXPECT_EQ(r.top, -2);
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.bottom, 480);
  EXPECT_EQ(r.right, 643);
  EXPECT_FALSE(p::GetPixBounds(nullptr, &r));
  EXPECT_EQ(r.top | r.left | r.bottom | r.right, 0);
  EXPECT_TRUE(NothingAlive());
}

// The base decompressor's work function runs the draw procedure handed to
// it, with its storage.
TEST_F(PlatformTest, BaseWorkFunction) {
  VorelInstance base = nullptr;
  ASSERT_EQ(p::OpenADefaultComponent(Fcc("imdc"), Fcc("base"), &base), 0);
  VorelDrawBandProc proc = reinterpret_cast<VorelDrawBandProc>(1);
  void* storage = &proc;
  ASSERT_EQ(VorelHostBaseDrawProcedure(base, &proc, &storage), 0);
  EXPECT_EQ(proc, nullptr);
  EXPECT_EQ(storage, nullptr);
  static int record = 0;
  const VorelDrawBandProc draw = [](void* s, void* r) -> int32_t { return *static_cast<int*>(s) + (r == &record); };
  int value = 40;
  VorelWorkFunction work = nullptr;
  void* reference = nullptr;
  EXPECT_EQ(p::ImageCodecGetBaseMPWorkFunction(nullptr, &work, &reference, draw, &value), VOREL_HOST_BAD_ARGUMENT);
  ASSERT_EQ(p::ImageCodecGetBaseMPWorkFunction(base, &work, &reference, draw, &value), 0);
  ASSERT_EQ(VorelHostBaseDrawProcedure(base, &proc, &storage), 0);
  EXPECT_EQ(proc, draw);
  EXPECT_EQ(storage, &value);
  EXPECT_EQ(reference, base);
  EXPECT_EQ(work(reference, &record), 41);
  EXPECT_EQ(p::CloseComponent(base), 0);
  EXPECT_EQ(work(reference, &record), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_EQ(VorelHostBaseDrawProcedure(base, &proc, &storage), VOREL_HOST_BAD_ARGUMENT);
  EXPECT_TRUE(NothingAlive());
}

// Every operation that can fail fails on its nth use, once, and only there.
TEST_F(PlatformTest, EveryInjectableFailure) {
  VorelInstance recorder = nullptr;
  ASSERT_EQ(VorelHostOpen(&kRecorder, &recorder), 0);
  // One use of each operation: true when it failed; what it made is released.
  const std::function<bool()> uses[VOREL_OP_COUNT] = {
      [] {
        // Calloc and Malloc are uses of the one operation, taken in turn.
        static bool plain = false;
        plain = !plain;
        void* b = plain ? p::Malloc(8) : p::Calloc(8);
        p::Free(b);
        return b == nullptr;
      },
      [] {
        VorelHandle h = p::NewHandleClear(8);
        const bool failed = h == nullptr && p::MemError() == VOREL_HOST_OUT_OF_MEMORY;
        p::DisposeHandle(h);
        return failed;
      },
      [] {
        int32_t v = 0;
        return p::Gestalt(Fcc("qtim"), &v) == VOREL_HOST_NO_VALUE;
      },
      [] {
        unsigned char name[256];
        p::ProcessInfoRec info{60, name, 0, 0, nullptr};
        const p::ProcessSerialNumber current{0, 2};
        return p::GetProcessInformation(&current, &info) == VOREL_HOST_NO_PROCESS;
      },
      [] {
        VorelInstance base = nullptr;
        const int32_t r = p::OpenADefaultComponent(Fcc("imdc"), Fcc("base"), &base);
        if (base != nullptr) p::CloseComponent(base);
        return r == VOREL_HOST_OUT_OF_MEMORY && base == nullptr;
      },
      [recorder] {
        VorelHandle h = nullptr;
        const int16_t r = p::GetComponentResource(recorder, Fcc("test"), 7, &h);
        p::DisposeHandle(h);
        return r == VOREL_HOST_OUT_OF_MEMORY;
      },
      [recorder] {
        unsigned char text[256];
        return p::GetComponentIndString(recorder, text, 9, 1) == VOREL_HOST_OUT_OF_MEMORY;
      },
      [] {
        uint8_t info[100] = {100};
        return p::ICMSetPixelFormatInfo(Fcc("v216"), info) == VOREL_HOST_NOT_REGISTERED;
      },
      [] {
        p::CFDictionaryRef d = p::CFDictionaryCreateMutable();
        p::CFRelease(d);
        return d == nullptr;
      },
      [] {
        const int32_t one = 1;
        p::CFNumberRef n = p::CFNumberCreate(p::kCFNumberSInt32Type, &one);
        p::CFRelease(n);
        return n == nullptr;
      },
      [] {
        VorelHandle h = p::NewHandleClear(4);
        p::SetHandleSize(h, 40);
        const bool failed = p::MemError() == VOREL_HOST_OUT_OF_MEMORY && p::GetHandleSize(h) == 4;
        p::DisposeHandle(h);
        return failed;
      },
  };
  for (int op = 0; op < VOREL_OP_COUNT; ++op) {
    SCOPED_TRACE(op);
    for (uint32_t nth : {1u, 3u}) {
      VorelHostFailNth(static_cast<VorelHostOperation>(op), nth);
      for (uint32_t use = 1; use <= 5; ++use) EXPECT_EQ(uses[op](), use == nth) << "use " << use;
    }
    // Cleared before it is reached.
    VorelHostFailNth(static_cast<VorelHostOperation>(op), 2);
    VorelHostFailNth(static_cast<VorelHostOperation>(op), 0);
    for (int use = 0; use < 3; ++use) EXPECT_FALSE(uses[op]());
  }
  // The host's own open of an instance is the same operation.
  VorelHostFailNth(VOREL_OP_OPEN_INSTANCE, 1);
  VorelInstance other = nullptr;
  EXPECT_EQ(VorelHostOpen(&kRecorder, &other), VOREL_HOST_OUT_OF_MEMORY);
  VorelHostClose(recorder);
  EXPECT_TRUE(NothingAlive());
}

// Many threads at once: every allocation, handle, object and instance is
// counted once and released once.
TEST_F(PlatformTest, ThreadsShareOneState) {
  constexpr int kThreads = 8, kRounds = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kRounds; ++i) {
        void* b = p::Calloc(16);
        VorelHandle h = p::NewHandleClear(16);
        const int32_t v = i;
        p::CFNumberRef n = p::CFNumberCreate(p::kCFNumberSInt32Type, &v);
        VorelInstance base = nullptr;
        p::OpenADefaultComponent(Fcc("imdc"), Fcc("base"), &base);
        p::SetGestaltValue(Fcc("Tul0") + static_cast<uint32_t>(t), i);
        p::CloseComponent(base);
        p::CFRelease(n);
        p::DisposeHandle(h);
        p::Free(b);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_TRUE(NothingAlive());
  EXPECT_EQ(VorelHostBaseLog(0, nullptr), static_cast<size_t>(2 * kThreads * kRounds));
  for (int t = 0; t < kThreads; ++t) {
    int32_t v = 0;
    EXPECT_EQ(VorelHostRead(Fcc("Tul0") + static_cast<uint32_t>(t), &v), 0);
    EXPECT_EQ(v, kRounds - 1);
  }
}

}  // namespace
}  // namespace vorel::test
