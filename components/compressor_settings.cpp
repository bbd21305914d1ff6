// The compressors' settings: the six settings and where each is kept and
// published, the settings lists (GetSettings, SetSettings), the settings
// dialog's merge of a list around RunSettingsDialog (RequestSettings) and
// the settings as text. The selector table that reaches these handlers,
// with the compressors' sequence setup and frame coding, is in
// compressor.cpp; compressor_settings.h holds what the two share.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "components/compressor_settings.h"
#include "components/instance.h"
#include "components/settings_dialog.h"
#include "core/byte_order.h"
#include "core/fourcc.h"
#include "platform/platform.h"

namespace vorel::components {
namespace {

using Globals = VorelCompressorGlobals;

// The six settings, in the order of a settings list, with the value each is
// published under (the first's key is the compressor's codec type) and the
// field the settings dialog starts from where the list has none (the scan
// the last sequence's field information gave, not the setting).
struct Setting {
  uint32_t key;
  int32_t VorelCompressorGlobals::*field;
  uint32_t selector;
  int32_t VorelCompressorGlobals::*dialogStart;
};
constexpr Setting kSettings[] = {
    {0, &VorelCompressorGlobals::verifySetting, Fcc("Tuli"), &VorelCompressorGlobals::verifySetting},
    {Fcc("Vect"), &VorelCompressorGlobals::vectorEnabled, Fcc("Vect"), &VorelCompressorGlobals::vectorEnabled},
    {Fcc("Scan"), &VorelCompressorGlobals::scanSetting, Fcc("Scan"), &VorelCompressorGlobals::fieldScan},
    {Fcc("Dest"), &VorelCompressorGlobals::destSetting, Fcc("Dest"), &VorelCompressorGlobals::destSetting},
    {Fcc("Vide"), &VorelCompressorGlobals::videoSetting, Fcc("Vide"), &VorelCompressorGlobals::videoSetting},
    {Fcc("Rnge"), &VorelCompressorGlobals::rangeSetting, Fcc("Rnge"), &VorelCompressorGlobals::rangeSetting},
};
static_assert(std::size(kSettings) == kDialogGroups);
static_assert(kSettings[kVectSetting].key == Fcc("Vect"));

bool UsableHandle(VorelHandle h) { return h != nullptr && *h != nullptr; }

constexpr int16_t VideoEntry(int32_t standard) {
  switch (standard) {
    case 3:
      return 14;
    case 1:
      return 15;
    case 2:
      return 16;
    case 4:
      return 17;
    default:
      return 13;
  }
}

}  // namespace

// Whether the compressor keeps setting i ("Vect" only with MMX).
bool CompressorSettings::Keeps(const Globals& g, size_t i) const {
  return i < settingCount && (i != kVectSetting || g.mmxAvailable);
}
uint32_t CompressorSettings::KeyOf(size_t i) const { return kSettings[i].key == 0 ? settingsKey : kSettings[i].key; }

int32_t CompressorSettings::GetSettings(Globals* g, VorelHandle settings) const {
  if (g == nullptr || !UsableHandle(settings)) return VOREL_HOST_BAD_ARGUMENT;
  int32_t count = 0, error = 0;
  for (size_t i = 0; i < std::size(kSettings); ++i)
    if (Keeps(*g, i)) error = sqB(&count, settings, KeyOf(i), g->*kSettings[i].field);
  return static_cast<int16_t>(error);
}

int32_t CompressorSettings::SetSettings(Globals* g, VorelHandle settings) const {
  if (g == nullptr || !UsableHandle(settings)) return VOREL_HOST_BAD_ARGUMENT;
  const size_t size = platform::GetHandleSize(settings);
  if (size % 8 != 0) return VOREL_HOST_BAD_ARGUMENT;
  const auto count = static_cast<int32_t>(std::min<size_t>(size / 8, INT32_MAX));
  if (count >= 1) {
    uint32_t first;
    std::memcpy(&first, *settings, sizeof first);
    if (first != settingsKey && first != ByteSwap(settingsKey)) return VOREL_HOST_BAD_ARGUMENT;
  }
  for (size_t i = 0; i < std::size(kSettings); ++i) {
    if (!Keeps(*g, i)) continue;
    sqH(count, settings, KeyOf(i), &(g->*kSettings[i].field));
    if (published & (1u << i)) platform::SetGestaltValue(kSettings[i].selector, g->*kSettings[i].field);
  }
  return 0;
}

// The generic compressor without a codec type takes the one a generic
// compressor's sequence setup last published.
void CompressorSettings::TakePublishedForm(Globals& g) const {
  if (!generic || g.codecType != 0) return;
  int32_t form = 0;
  if (platform::Gestalt(Fcc("Form"), &form) == 0) g.codecType = static_cast<uint32_t>(form);
}

// The settings dialog: the list merged with the compressor's starting
// values (the records it lacks appended, those stored byte-reversed
// rewritten in the processor's order), the dialog of the codec type run
// over them from the component's resource file, and on OK the user's
// choices written into the list. The caller's resource file is current
// again on every return.
int32_t CompressorSettings::RequestSettings(Globals* g, VorelHandle settings) const {
  const int16_t callerFile = platform::CurResFile();
  const int16_t pending = platform::ResError();
  int32_t result = VOREL_HOST_BAD_ARGUMENT;
  if (g != nullptr && UsableHandle(settings)) {
    const int16_t file = platform::OpenComponentResFile(g->self);
    result = pending != 0 ? pending : EditSettings(*g, settings);
    if (file > 0) platform::CloseResFile(file);
  }
  platform::UseResFile(callerFile);
  return result;
}

int32_t CompressorSettings::EditSettings(Globals& g, VorelHandle settings) const {
  SettingValues working{};
  for (size_t i = 0; i < settingCount; ++i) working[i] = g.*kSettings[i].dialogStart;
  auto count = static_cast<int32_t>(std::min<size_t>(platform::GetHandleSize(settings) / 8, INT32_MAX));
  TakePublishedForm(g);
  if (count > 0) {
    uint32_t first;
    std::memcpy(&first, *settings, sizeof first);
    if (first != settingsKey && first != ByteSwap(settingsKey)) count = 0;
  }
  for (size_t i = 0; i < settingCount; ++i) {
    if (!Keeps(g, i)) continue;
    const int32_t found = sqH(count, settings, KeyOf(i), &working[i]);
    if (found >= 0 && sqx(count, settings, KeyOf(i)) < 0) {
      WriteSettingsRecord(settings, static_cast<size_t>(found), KeyOf(i), working[i]);
    } else if (found < 0) {
      if (const int32_t error = sqB(&count, settings, KeyOf(i), working[i]); error != 0) return error;
    }
  }
  SettingValues chosen{};
  bool ok = false;
  const int32_t shown = RunSettingsDialog(CodecInfoId(kCompressorInfoBase, CodecTypeOf(g)), working, settingCount,
                                          g.mmxAvailable != 0, &chosen, &ok);
  if (shown != 0 || !ok) return shown;
  for (size_t i = 0; i < settingCount; ++i)
    if (Keeps(g, i)) sq0(count, settings, KeyOf(i), chosen[i]);
  return 0;
}

// The settings as text: counted strings of the compressor's list, one
// after another; the result of the last lookup (a missing entry adds an
// empty piece), or -108 with no text when a handle cannot be made.
int32_t CompressorSettings::GetSettingsAsText(Globals* g, VorelHandle* text) const {
  if (text != nullptr) *text = nullptr;
  if (g == nullptr || text == nullptr) return VOREL_HOST_BAD_ARGUMENT;
  TakePublishedForm(*g);
  const int16_t list = CodecInfoId(kCompressorInfoBase, CodecTypeOf(*g));
  int16_t entries[6];
  size_t n = 0;
  entries[n] = g->scanSetting == 1 ? 2 : g->scanSetting == 2 ? 3 : 1;
  if (!signedChroma) {
    if (g->hasAlpha == 0) platform::Gestalt(Fcc("Alfa"), &g->hasAlpha);
    if (g->hasAlpha == 2) entries[n] += 3;
  }
  ++n;
  entries[n++] = g->verifySetting != 0 ? 8 : 7;
  if (g->mmxAvailable) entries[n++] = g->vectorEnabled != 0 ? 10 : 9;
  if (!signedChroma) {
    entries[n++] = g->destSetting != 0 ? 12 : 11;
    entries[n++] = VideoEntry(g->videoSetting);
    entries[n++] = g->rangeSetting == 1 ? 18 : g->rangeSetting == 2 ? 19 : 20;
  }
  VorelHandle out = nullptr;
  int16_t looked = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char piece[256];
    piece[0] = 0;
    looked = platform::GetComponentIndString(g->self, piece, list, entries[i]);
    VorelHandle h = platform::NewString(piece);
    int16_t error = h == nullptr ? VOREL_HOST_OUT_OF_MEMORY : 0;
    if (h != nullptr && out != nullptr) {
      error = platform::HandAndHand(h, out);
      platform::DisposeHandle(h);
    } else if (h != nullptr) {
      out = h;
    }
    if (error != 0) {
      platform::DisposeHandle(out);
      return error;
    }
  }
  *text = out;
  return looked;
}

}  // namespace vorel::components
