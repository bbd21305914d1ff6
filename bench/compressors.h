// The compressors the benchmark and the demo set beside the codings: a plain
// copy, lz4 (default) and zstd at level 1, each on the raw bytes of the same
// frames, and two lossless image codecs: QOI on the 8-bit R'G'B' frames and
// JPEG-LS (CharLS) on those of 24. Each is there when the build found it:
// liblz4, libzstd, qoi.h and CharLS (VOREL_HAVE_LZ4, VOREL_HAVE_ZSTD,
// VOREL_HAVE_QOI, VOREL_HAVE_CHARLS).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#ifdef VOREL_HAVE_LZ4
#include <lz4.h>
#endif
#ifdef VOREL_HAVE_ZSTD
#include <zstd.h>
#endif
#ifdef VOREL_HAVE_QOI
#include <qoi.h>  // declarations; the one definition is bench/qoi.c
#endif
#ifdef VOREL_HAVE_CHARLS
#include <charls/charls.h>
#endif

#include "core/pixel_formats.h"

namespace vorel::bench {

// What a frame's bytes are: rows of `width` pixels of `format`, stored one
// after another without padding. The byte compressors ignore it.
struct FrameShape {
  PixelFormat format = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// One compressor: Compress writes `in` into `out` (resized to the worst
// case once) and returns the compressed size, 0 on failure; Decompress
// writes exactly `size` bytes and tells whether they came back. A
// compressor with `takes` codes only the frames it accepts.
struct Compressor {
  const char* name;
  size_t (*bound)(size_t size);
  size_t (*compress)(const uint8_t* in, size_t size, const FrameShape& shape, uint8_t* out, size_t capacity);
  bool (*decompress)(const uint8_t* in, size_t compressed, const FrameShape& shape, uint8_t* out, size_t size);
  bool (*takes)(const FrameShape& shape) = nullptr;

  bool Takes(const FrameShape& shape) const { return takes == nullptr || takes(shape); }
};

namespace detail {

inline size_t CopyBound(size_t size) { return size; }
inline size_t CopyCompress(const uint8_t* in, size_t size, const FrameShape&, uint8_t* out, size_t capacity) {
  if (capacity < size) return 0;
  std::memcpy(out, in, size);
  return size;
}
inline bool CopyDecompress(const uint8_t* in, size_t compressed, const FrameShape&, uint8_t* out, size_t size) {
  if (compressed != size) return false;
  std::memcpy(out, in, size);
  return true;
}

#ifdef VOREL_HAVE_LZ4
inline size_t Lz4Bound(size_t size) { return static_cast<size_t>(LZ4_compressBound(static_cast<int>(size))); }
inline size_t Lz4Compress(const uint8_t* in, size_t size, const FrameShape&, uint8_t* out, size_t capacity) {
  const int n = LZ4_compress_default(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out),
                                     static_cast<int>(size), static_cast<int>(capacity));
  return n > 0 ? static_cast<size_t>(n) : 0;
}
inline bool Lz4Decompress(const uint8_t* in, size_t compressed, const FrameShape&, uint8_t* out, size_t size) {
  return LZ4_decompress_safe(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out),
                             static_cast<int>(compressed), static_cast<int>(size)) == static_cast<int>(size);
}
#endif

#ifdef VOREL_HAVE_ZSTD
// One compression and one decompression context per thread, as a caller
// coding frame after frame keeps them.
inline ZSTD_CCtx* ZstdC() {
  thread_local std::unique_ptr<ZSTD_CCtx, size_t (*)(ZSTD_CCtx*)> c(ZSTD_createCCtx(), ZSTD_freeCCtx);
  return c.get();
}
inline ZSTD_DCtx* ZstdD() {
  thread_local std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> d(ZSTD_createDCtx(), ZSTD_freeDCtx);
  return d.get();
}
inline size_t ZstdBound(size_t size) { return ZSTD_compressBound(size); }
inline size_t Zstd1Compress(const uint8_t* in, size_t size, const FrameShape&, uint8_t* out, size_t capacity) {
  const size_t n = ZSTD_compressCCtx(ZstdC(), out, capacity, in, size, 1);
  return ZSTD_isError(n) ? 0 : n;
}
inline bool ZstdDecompress(const uint8_t* in, size_t compressed, const FrameShape&, uint8_t* out, size_t size) {
  const size_t n = ZSTD_decompressDCtx(ZstdD(), out, size, in, compressed);
  return !ZSTD_isError(n) && n == size;
}
#endif

#ifdef VOREL_HAVE_QOI
// QOI takes R G B or R G B A bytes; "ARGB" frames are turned into R G B A
// on the way in and back on the way out, inside the timed calls. QOI
// allocates its output, which is copied into place (both costs are small
// beside the coding itself).
inline int QoiChannels(const FrameShape& s) {
  return s.format == pf::k24 ? 3 : s.format == pf::k32 || s.format == pf::kRGBA ? 4 : 0;
}
inline bool QoiTakes(const FrameShape& s) { return QoiChannels(s) != 0 && s.width > 0 && s.height > 0; }
inline size_t QoiBound(size_t size) { return size + size / 3 + 64; }
inline void RotateArgb(uint8_t* p, size_t size, bool toRgba) {
  for (size_t i = 0; i + 4 <= size; i += 4) {
    uint32_t v;
    std::memcpy(&v, p + i, 4);
    v = toRgba ? (v >> 8 | v << 24) : (v << 8 | v >> 24);  // byte order in memory, little-endian host
    std::memcpy(p + i, &v, 4);
  }
}
inline size_t QoiCompress(const uint8_t* in, size_t size, const FrameShape& s, uint8_t* out, size_t capacity) {
  const qoi_desc desc{static_cast<unsigned>(s.width), static_cast<unsigned>(s.height),
                      static_cast<unsigned char>(QoiChannels(s)), QOI_SRGB};
  const void* pixels = in;
  if (s.format == pf::k32) {
    thread_local std::vector<uint8_t> scratch;
    scratch.assign(in, in + size);
    RotateArgb(scratch.data(), size, true);
    pixels = scratch.data();
  }
  int n = 0;
  void* coded = qoi_encode(pixels, &desc, &n);
  if (coded == nullptr) return 0;
  const size_t got = static_cast<size_t>(n) <= capacity ? static_cast<size_t>(n) : 0;
  if (got != 0) std::memcpy(out, coded, got);
  std::free(coded);
  return got;
}
inline bool QoiDecompress(const uint8_t* in, size_t compressed, const FrameShape& s, uint8_t* out, size_t size) {
  qoi_desc desc{};
  void* pixels = qoi_decode(in, static_cast<int>(compressed), &desc, QoiChannels(s));
  if (pixels == nullptr) return false;
  const bool ok = static_cast<size_t>(desc.width) * desc.height * static_cast<size_t>(QoiChannels(s)) == size;
  if (ok) {
    std::memcpy(out, pixels, size);
    if (s.format == pf::k32) RotateArgb(out, size, false);
  }
  std::free(pixels);
  return ok;
}
#endif

#ifdef VOREL_HAVE_CHARLS
// JPEG-LS, lossless (near 0), the samples of a pixel interleaved: the bytes
// of a 24 frame as three 8-bit components. Not the 32 frames: CharLS 2.4.1's
// four-component sample-interleaved mode does not give the photographs back
// exactly (its line-interleaved mode does, but needs the rows rearranged).
inline bool JpeglsTakes(const FrameShape& s) { return s.format == pf::k24 && s.width > 0 && s.height > 0; }
inline size_t JpeglsBound(size_t size) { return size + size / 2 + 1024; }
inline size_t JpeglsCompress(const uint8_t* in, size_t size, const FrameShape& s, uint8_t* out, size_t capacity) {
  try {
    charls::jpegls_encoder encoder;
    encoder.frame_info({static_cast<uint32_t>(s.width), static_cast<uint32_t>(s.height), 8, 3})
        .interleave_mode(charls::interleave_mode::sample);
    encoder.destination(out, capacity);
    return encoder.encode(in, size);
  } catch (const std::exception&) {
    return 0;
  }
}
inline bool JpeglsDecompress(const uint8_t* in, size_t compressed, const FrameShape&, uint8_t* out, size_t size) {
  try {
    charls::jpegls_decoder decoder(in, compressed, true);
    if (decoder.destination_size() != size) return false;
    decoder.decode(out, size);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
#endif

}  // namespace detail

// memcpy first, then every compressor the build has.
inline const std::vector<Compressor>& Compressors() {
  static const std::vector<Compressor> all = {
      {"memcpy", &detail::CopyBound, &detail::CopyCompress, &detail::CopyDecompress},
#ifdef VOREL_HAVE_LZ4
      {"lz4", &detail::Lz4Bound, &detail::Lz4Compress, &detail::Lz4Decompress},
#endif
#ifdef VOREL_HAVE_ZSTD
      {"zstd -1", &detail::ZstdBound, &detail::Zstd1Compress, &detail::ZstdDecompress},
#endif
#ifdef VOREL_HAVE_QOI
      {"qoi", &detail::QoiBound, &detail::QoiCompress, &detail::QoiDecompress, &detail::QoiTakes},
#endif
#ifdef VOREL_HAVE_CHARLS
      {"jpeg-ls", &detail::JpeglsBound, &detail::JpeglsCompress, &detail::JpeglsDecompress, &detail::JpeglsTakes},
#endif
  };
  return all;
}

// Which of lz4 and zstd the build lacks, for the reports ("" when none).
inline const char* MissingCompressors() {
#if defined(VOREL_HAVE_LZ4) && defined(VOREL_HAVE_ZSTD)
  return "";
#elif defined(VOREL_HAVE_LZ4)
  return "zstd (libzstd-dev)";
#elif defined(VOREL_HAVE_ZSTD)
  return "lz4 (liblz4-dev)";
#else
  return "lz4 (liblz4-dev) and zstd (libzstd-dev)";
#endif
}

}  // namespace vorel::bench
