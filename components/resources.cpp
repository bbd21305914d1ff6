// The components' resources, one file for all 21: the codec information
// ("cdci") of every decompressor and compressor, and the transcoders' name
// lists ("STR#"), under their ids.
#include <array>
#include <cstdint>

#include "components/instance.h"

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
};
static_assert(std::size(kResources) == kResourceCount);

}  // namespace vorel::components
