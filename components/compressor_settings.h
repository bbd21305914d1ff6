// The compressors' settings as both halves of a compressor see them: what
// a compressor's shape tells its settings handlers, and the bits of the
// settings it publishes. The handlers themselves (the settings lists, the
// dialog's merge, the settings as text) are in compressor_settings.cpp; the
// compressors' instance handlers, sequence setup and frame coding, with
// the selector table that reaches both, are in compressor.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "components/components.h"

namespace vorel::components {

// The settings, in the order of a settings list: verification, vector
// routines, scan, destination depth, video standard, range; a compressor
// publishes those of its `published` bits (by that order).
inline constexpr size_t kVectSetting = 1;
inline constexpr uint8_t kPublishesAll = 0x3F, kPublishesVect = 1 << kVectSetting, kPublishesThree = 0x07;

// A compressor as its settings handlers know it: the first key of its
// settings list ("Tul0" for the generic compressor, else its codec type),
// its codec type (0: the generic compressor, whose codec type is the
// record's), the settings it keeps (3 for "Tul4", else 6) and publishes,
// and its shape. Each handler takes the compressor's record as the
// selector table hands it over.
struct CompressorSettings {
  uint32_t settingsKey;
  uint32_t codecType;
  size_t settingCount;
  uint8_t published;
  bool generic, signedChroma;

  uint32_t CodecTypeOf(const VorelCompressorGlobals& g) const { return generic ? g.codecType : codecType; }

  int32_t GetSettings(VorelCompressorGlobals* g, VorelHandle settings) const;
  int32_t SetSettings(VorelCompressorGlobals* g, VorelHandle settings) const;
  int32_t RequestSettings(VorelCompressorGlobals* g, VorelHandle settings) const;
  int32_t GetSettingsAsText(VorelCompressorGlobals* g, VorelHandle* text) const;

 private:
  bool Keeps(const VorelCompressorGlobals& g, size_t i) const;
  uint32_t KeyOf(size_t i) const;
  void TakePublishedForm(VorelCompressorGlobals& g) const;
  int32_t EditSettings(VorelCompressorGlobals& g, VorelHandle settings) const;
};

}  // namespace vorel::components
