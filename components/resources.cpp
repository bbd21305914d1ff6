// The components' resources, one file for all 21: the codec information
// ("cdci") of every decompressor and compressor, the transcoders' name
// lists, the compressors' settings texts and name lists ("STR#") and their
// settings dialogs' item lists ("DITL"), under their ids.
#include <algorithm>
#include <array>
#include <cstdint>

#include "components/instance.h"
#include "components/settings_dialog.h"

namespace vorel::components {
namespace {

constexpr uint32_t kVendor = VOREL_FOURCC('K', 'v', 'l', 'n');

template <size_t N>
constexpr VorelCodecInfo Info(const char (&name)[N], uint32_t formatFlags) {
  static_assert(N - 1 <= 31, "a component name holds at most 31 characters");
  VorelCodecInfo info{};
  info.name[0] = static_cast<unsigned char>(N - 1);
  for (size_t i = 0; i + 1 < N; ++i) info.name[i + 1] = static_cast<unsigned char>(name[i]);
  info.version = 1;
  info.revision = VOREL_COMPONENT_VERSION;
  info.vendor = kVendor;
  info.formatFlags = formatFlags;  // the deepest source or destination, in bits per pixel
  info.compressionAccuracy = 100;  // lossless
  info.decompressionAccuracy = 100;
  info.compressionLevel = 100;
  info.minimumHeight = 1;
  info.minimumWidth = 1;
  return info;
}

// A string list: a 16-bit big-endian count, then each string after its length.
template <size_t... N>
constexpr auto StringList(const char (&... strings)[N]) {
  static_assert(((N - 1 <= 255) && ...));
  std::array<uint8_t, 2 + (N + ...)> bytes{};
  bytes[0] = 0;
  bytes[1] = static_cast<uint8_t>(sizeof...(N));
  size_t at = 2;
  (
      [&] {
        bytes[at++] = static_cast<uint8_t>(N - 1);
        for (size_t i = 0; i + 1 < N; ++i) bytes[at++] = static_cast<uint8_t>(strings[i]);
      }(),
      ...);
  return bytes;
}

constexpr VorelCodecInfo kDecompressAny = Info("Vorel decoder (any coding)", 64);
constexpr VorelCodecInfo kDecompressTul1 = Info("Vorel RGB 8-bit decoder", 32);
constexpr VorelCodecInfo kDecompressTul2 = Info("Vorel YCbCr 4:4:4 8-bit decoder", 32);
constexpr VorelCodecInfo kDecompressTul3 = Info("Vorel YCbCr 4:2:2 8-bit decoder", 32);
constexpr VorelCodecInfo kDecompressTul4 = Info("Vorel signed 4:2:2 decoder", 16);
constexpr VorelCodecInfo kDecompressTul5 = Info("Vorel YCbCr 4:4:4 10-bit decode", 64);
constexpr VorelCodecInfo kDecompressTul6 = Info("Vorel YCbCr 4:2:2 10-bit decode", 64);
constexpr VorelCodecInfo kDecompressTul7 = Info("Vorel RGB 10-bit decoder", 64);
constexpr VorelCodecInfo kCompressAny = Info("Vorel (any coding)", 64);
constexpr VorelCodecInfo kCompressTul1 = Info("Vorel RGB 8-bit", 32);
constexpr VorelCodecInfo kCompressTul2 = Info("Vorel YCbCr 4:4:4 8-bit", 32);
constexpr VorelCodecInfo kCompressTul3 = Info("Vorel YCbCr 4:2:2 8-bit", 32);
constexpr VorelCodecInfo kCompressTul4 = Info("Vorel signed YCbCr 4:2:2", 16);
constexpr VorelCodecInfo kCompressTul5 = Info("Vorel YCbCr 4:4:4 10-bit", 64);
constexpr VorelCodecInfo kCompressTul6 = Info("Vorel YCbCr 4:2:2 10-bit", 64);
constexpr VorelCodecInfo kCompressTul7 = Info("Vorel RGB 10-bit", 64);

// Name lists of the transcoders: by scan, and in "Tul2" also by sample
// convention and alpha (index 1 + interlaced + 2 full range + 4 alpha).
constexpr auto kNamesTul2 = StringList("Vorel 4:4:4 8-bit progressive", "Vorel 4:4:4 8-bit interlaced",
                                       "Vorel 4:4:4 8-bit full prog.", "Vorel 4:4:4 8-bit full interl.",
                                       "Vorel 4:4:4:4 8-bit progressive", "Vorel 4:4:4:4 8-bit interlaced",
                                       "Vorel 4:4:4:4 8-bit full prog.", "Vorel 4:4:4:4 8-bit full inter.");
constexpr auto kNamesTul3 = StringList("Vorel 4:2:2 8-bit progressive", "Vorel 4:2:2 8-bit interlaced");
constexpr auto kNamesTul4 = StringList("Vorel signed 4:2:2 progressive", "Vorel signed 4:2:2 interlaced");
constexpr auto kNamesTul5 = StringList("Vorel 4:4:4 10-bit progressive", "Vorel 4:4:4 10-bit interlaced");
constexpr auto kNamesTul6 = StringList("Vorel 4:2:2 10-bit progressive", "Vorel 4:2:2 10-bit interlaced");

// The compressors' lists, built from entries of one or two parts each (an
// entry with no parts is empty): a string list of the entries in order.
struct Entry {
  const char* first = nullptr;
  const char* second = nullptr;
};
constexpr size_t Length(const char* s) {
  size_t n = 0;
  while (s != nullptr && s[n] != 0) ++n;
  return n;
}
void EntryTooLong() {}  // not constexpr: reaching it fails the build
template <const auto& Entries, size_t kMaxLength>
constexpr auto Pack() {
  constexpr size_t kBytes = [] {
    size_t n = 2;
    for (const Entry& e : Entries) n += 1 + Length(e.first) + Length(e.second);
    return n;
  }();
  std::array<uint8_t, kBytes> bytes{};
  bytes[0] = static_cast<uint8_t>(Entries.size() >> 8);
  bytes[1] = static_cast<uint8_t>(Entries.size());
  size_t at = 2;
  for (const Entry& e : Entries) {
    const size_t length = Length(e.first) + Length(e.second);
    if (length > kMaxLength) EntryTooLong();
    bytes[at++] = static_cast<uint8_t>(length);
    for (const char* part : {e.first, e.second})
      for (size_t i = 0; i < Length(part); ++i) bytes[at++] = static_cast<uint8_t>(part[i]);
  }
  return bytes;
}

// Settings text, one list per codec type (ids 21312 + 2k): entries 1 to 6
// the scan (automatic, progressive, interlaced; the same for a source with
// alpha) after the coding's label, then verification off and on, vector code
// off and on, "Dest" 0 and 1, the video standards 0, 3, 1, 2, 4 and the
// range full, video and automatic.
constexpr const char* kScanWords[6] = {": automatic scan",        ": progressive",
                                       ": interlaced",            ": automatic scan, alpha",
                                       ": progressive, alpha",    ": interlaced, alpha"};
constexpr const char* kSettingWords[14] = {
    ", not verified", ", verified",   ", scalar code",       ", vector code",
    ", any depth",    ", depth kept", ", BT.601 (SMPTE 170M)", ", BT.601 (EBU)",
    ", BT.709",       ", SMPTE 240M", ", colour unspecified", ", full range",
    ", video range",  ", automatic range"};
constexpr std::array<Entry, 20> SettingsEntries(const char* label) {
  std::array<Entry, 20> e{};
  for (size_t i = 0; i < 6; ++i) e[i] = {label, kScanWords[i]};
  for (size_t i = 0; i < 14; ++i) e[6 + i] = {kSettingWords[i], nullptr};
  return e;
}

// The compressors' names by codec type: without and with alpha.
struct Names {
  uint32_t codecType;
  const char* label;  // also the settings text's
  const char* plain;
  const char* alpha;
};
constexpr Names kNames[] = {
    {0, "Vorel", "Vorel", "Vorel with alpha"},
    {codec_type::kTul1, "Vorel RGB 8-bit", "Vorel RGB 8-bit", "Vorel RGBA 8-bit"},
    {codec_type::kTul2, "Vorel YCbCr 4:4:4 8-bit", "Vorel YCbCr 4:4:4 8-bit", "Vorel YCbCrA 4:4:4:4 8-bit"},
    {codec_type::kTul3, "Vorel YCbCr 4:2:2 8-bit", "Vorel YCbCr 4:2:2 8-bit", "Vorel YCbCrA 4:2:2:4 8-bit"},
    {codec_type::kTul4, "Vorel signed 4:2:2", "Vorel signed YCbCr 4:2:2", "Vorel signed 4:2:2, alpha src"},
    {codec_type::kTul5, "Vorel YCbCr 4:4:4 10-bit", "Vorel YCbCr 4:4:4 10-bit", "Vorel YCbCrA 4:4:4:4 10-bit"},
    {codec_type::kTul6, "Vorel YCbCr 4:2:2 10-bit", "Vorel YCbCr 4:2:2 10-bit", "Vorel YCbCrA 4:2:2:4 10-bit"},
    {codec_type::kTul7, "Vorel RGB 10-bit", "Vorel RGB 10-bit", "Vorel RGBA 10-bit"},
};
// A compressor's name list: sequence setup's names (the generic list: every
// codec type's pair after its base; a family's: its pair at 1 and 2,
// "Tul4" one) and the codings' names at their indexes (CodingNameIndex),
// "Vorel" and the coding's name; entries between stay empty.
template <size_t I>
constexpr size_t NameCount() {
  size_t n = I == 4 ? 1 : 2;
  for (const CodingInfo& c : kCodings) n = std::max<size_t>(n, static_cast<size_t>(CodingNameIndex(kNames[I].codecType, c)));
  return n;
}
template <size_t I>
constexpr std::array<Entry, NameCount<I>()> NameEntries() {
  std::array<Entry, NameCount<I>()> e{};
  if constexpr (I == 0) {
    for (const Names& n : kNames) {
      const auto base = static_cast<size_t>(CompressorNameBase(n.codecType));
      e[base] = {n.plain};
      e[base + 1] = {n.alpha};
    }
  } else {
    e[0] = {kNames[I].plain};
    if constexpr (I != 4) e[1] = {kNames[I].alpha};
  }
  for (const CodingInfo& c : kCodings) {
    const int16_t index = CodingNameIndex(kNames[I].codecType, c);
    if (index > 0) e[static_cast<size_t>(index) - 1] = {"Vorel ", c.name};
  }
  return e;
}

// Each codec type's lists, by its row of kNames: the settings text, and
// its names.
template <size_t I>
constexpr auto kSettingsEntries = SettingsEntries(kNames[I].label);
template <size_t I>
constexpr auto kSettingsText = Pack<kSettingsEntries<I>, 255>();
template <size_t I>
constexpr auto kNameEntries = NameEntries<I>();
// A name fills the description's name field: at most 31 characters.
template <size_t I>
constexpr auto kNameList = Pack<kNameEntries<I>, 31>();

// The settings dialogs' item lists: a string list whose entries each start
// with the item's kind. Items 1 to 3 are the buttons, the items of the
// settings' groups (settings_dialog.h) two-state controls, the rest labels.
constexpr char kButton[] = {VOREL_ITEM_BUTTON, 0}, kTwoState[] = {VOREL_ITEM_TWO_STATE, 0},
               kPlain[] = {VOREL_ITEM_PLAIN, 0};
constexpr std::array<Entry, 26> kDialogItems = {{
    {kButton, "OK"},
    {kButton, "Cancel"},
    {kButton, "Revert"},
    {kPlain, "After coding, decode each frame and compare:"},
    {kPlain, "Vector routines of the processor:"},
    {kTwoState, "No"},
    {kTwoState, "Yes"},
    {kTwoState, "Scalar code only"},
    {kTwoState, "Allowed"},
    {kPlain, "Scan:"},
    {kTwoState, "Progressive"},
    {kTwoState, "Interlaced"},
    {kTwoState, "From the source's fields"},
    {kPlain, "Destination depth:"},
    {kTwoState, "Any depth"},
    {kTwoState, "Keep the source's depth"},
    {kPlain, "Video standard:"},
    {kTwoState, "BT.601, SMPTE 170M primaries"},
    {kTwoState, "BT.601, EBU primaries"},
    {kTwoState, "BT.709"},
    {kTwoState, "SMPTE 240M"},
    {kTwoState, "Unspecified"},
    {kPlain, "Range of the source:"},
    {kTwoState, "Full range"},
    {kTwoState, "Video range"},
    {kTwoState, "From the pixel format"},
}};
// The "Tul4" dialog: its three settings' items, the first 13.
constexpr auto kThreeGroupItems = [] {
  std::array<Entry, 13> e{};
  for (size_t i = 0; i < e.size(); ++i) e[i] = kDialogItems[i];
  return e;
}();
// Whether a list holds the buttons and the first `groups` groups' controls.
template <size_t N>
constexpr bool DialogFits(const std::array<Entry, N>& items, size_t groups) {
  for (size_t i = 0; i < N; ++i) {
    const auto item = static_cast<int16_t>(i + 1);
    const char kind = item <= kRevertItem ? VOREL_ITEM_BUTTON : InGroups(item, groups) ? VOREL_ITEM_TWO_STATE : 0;
    if (kind != 0 && items[i].first[0] != kind) return false;
  }
  for (size_t g = 0; g < groups; ++g)
    for (size_t i = 0; i < kItemGroups[g].count; ++i)
      if (static_cast<size_t>(kItemGroups[g].items[i]) > N) return false;
  return true;
}
static_assert(DialogFits(kDialogItems, kDialogGroups) && DialogFits(kThreeGroupItems, 3));
constexpr auto kDialog = Pack<kDialogItems, 255>();
constexpr auto kThreeGroupDialog = Pack<kThreeGroupItems, 255>();

template <class T>
constexpr VorelResource Resource(uint32_t type, int16_t id, const T& data) {
  return VorelResource{type, id, static_cast<uint32_t>(sizeof(T)), &data};
}
constexpr uint32_t kStringList = VOREL_FOURCC('S', 'T', 'R', '#');

constexpr int16_t D(const char* codecType) {
  return CodecInfoId(kDecompressorInfoBase, codecType == nullptr ? 0 : VOREL_FOURCC(codecType[0], codecType[1], codecType[2], codecType[3]));
}
constexpr int16_t C(const char* codecType) {
  return CodecInfoId(kCompressorInfoBase, codecType == nullptr ? 0 : VOREL_FOURCC(codecType[0], codecType[1], codecType[2], codecType[3]));
}

constexpr int16_t N(const char* codecType) { return static_cast<int16_t>(C(codecType) + 1); }

}  // namespace

constexpr VorelResource kResources[] = {
    Resource(kCodecInfoType, D(nullptr), kDecompressAny), Resource(kCodecInfoType, D("Tul1"), kDecompressTul1),
    Resource(kCodecInfoType, D("Tul2"), kDecompressTul2), Resource(kCodecInfoType, D("Tul3"), kDecompressTul3),
    Resource(kCodecInfoType, D("Tul4"), kDecompressTul4), Resource(kCodecInfoType, D("Tul5"), kDecompressTul5),
    Resource(kCodecInfoType, D("Tul6"), kDecompressTul6), Resource(kCodecInfoType, D("Tul7"), kDecompressTul7),
    Resource(kCodecInfoType, C(nullptr), kCompressAny),   Resource(kCodecInfoType, C("Tul1"), kCompressTul1),
    Resource(kCodecInfoType, C("Tul2"), kCompressTul2),   Resource(kCodecInfoType, C("Tul3"), kCompressTul3),
    Resource(kCodecInfoType, C("Tul4"), kCompressTul4),   Resource(kCodecInfoType, C("Tul5"), kCompressTul5),
    Resource(kCodecInfoType, C("Tul6"), kCompressTul6),   Resource(kCodecInfoType, C("Tul7"), kCompressTul7),
    Resource(kStringList, 21348, kNamesTul2),             Resource(kStringList, 21352, kNamesTul3),
    Resource(kStringList, 21356, kNamesTul4),             Resource(kStringList, 21358, kNamesTul5),
    Resource(kStringList, 21360, kNamesTul6),
    Resource(kStringList, C(nullptr), kSettingsText<0>),    Resource(kStringList, C("Tul1"), kSettingsText<1>),
    Resource(kStringList, C("Tul2"), kSettingsText<2>),     Resource(kStringList, C("Tul3"), kSettingsText<3>),
    Resource(kStringList, C("Tul4"), kSettingsText<4>),     Resource(kStringList, C("Tul5"), kSettingsText<5>),
    Resource(kStringList, C("Tul6"), kSettingsText<6>),     Resource(kStringList, C("Tul7"), kSettingsText<7>),
    Resource(kStringList, N(nullptr), kNameList<0>),    Resource(kStringList, N("Tul1"), kNameList<1>),
    Resource(kStringList, N("Tul2"), kNameList<2>),     Resource(kStringList, N("Tul3"), kNameList<3>),
    Resource(kStringList, N("Tul4"), kNameList<4>),     Resource(kStringList, N("Tul5"), kNameList<5>),
    Resource(kStringList, N("Tul6"), kNameList<6>),     Resource(kStringList, N("Tul7"), kNameList<7>),
    Resource(kItemListType, C(nullptr), kDialog),         Resource(kItemListType, C("Tul1"), kDialog),
    Resource(kItemListType, C("Tul2"), kDialog),          Resource(kItemListType, C("Tul3"), kDialog),
    Resource(kItemListType, C("Tul4"), kThreeGroupDialog), Resource(kItemListType, C("Tul5"), kDialog),
    Resource(kItemListType, C("Tul6"), kDialog),          Resource(kItemListType, C("Tul7"), kDialog),
};
static_assert(std::size(kResources) == kResourceCount);

}  // namespace vorel::components
