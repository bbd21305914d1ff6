// The general-purpose compressors the benchmark and the demo set beside the
// codings: a plain copy, lz4 (default) and zstd at level 1, each on the raw
// bytes of the same frames. lz4 and zstd are there when the build found
// liblz4 and libzstd (VOREL_HAVE_LZ4, VOREL_HAVE_ZSTD).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#ifdef VOREL_HAVE_LZ4
#include <lz4.h>
#endif
#ifdef VOREL_HAVE_ZSTD
#include <zstd.h>
#endif

namespace vorel::bench {

// One compressor: Compress writes `in` into `out` (resized to the worst
// case once) and returns the compressed size, 0 on failure; Decompress
// writes exactly `size` bytes and tells whether they came back.
struct Compressor {
  const char* name;
  size_t (*bound)(size_t size);
  size_t (*compress)(const uint8_t* in, size_t size, uint8_t* out, size_t capacity);
  bool (*decompress)(const uint8_t* in, size_t compressed, uint8_t* out, size_t size);
};

namespace detail {

inline size_t CopyBound(size_t size) { return size; }
inline size_t CopyCompress(const uint8_t* in, size_t size, uint8_t* out, size_t capacity) {
  if (capacity < size) return 0;
  std::memcpy(out, in, size);
  return size;
}
inline bool CopyDecompress(const uint8_t* in, size_t compressed, uint8_t* out, size_t size) {
  if (compressed != size) return false;
  std::memcpy(out, in, size);
  return true;
}

#ifdef VOREL_HAVE_LZ4
inline size_t Lz4Bound(size_t size) { return static_cast<size_t>(LZ4_compressBound(static_cast<int>(size))); }
inline size_t Lz4Compress(const uint8_t* in, size_t size, uint8_t* out, size_t capacity) {
  const int n = LZ4_compress_default(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out),
                                     static_cast<int>(size), static_cast<int>(capacity));
  return n > 0 ? static_cast<size_t>(n) : 0;
}
inline bool Lz4Decompress(const uint8_t* in, size_t compressed, uint8_t* out, size_t size) {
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
inline size_t Zstd1Compress(const uint8_t* in, size_t size, uint8_t* out, size_t capacity) {
  const size_t n = ZSTD_compressCCtx(ZstdC(), out, capacity, in, size, 1);
  return ZSTD_isError(n) ? 0 : n;
}
inline bool ZstdDecompress(const uint8_t* in, size_t compressed, uint8_t* out, size_t size) {
  const size_t n = ZSTD_decompressDCtx(ZstdD(), out, size, in, compressed);
  return !ZSTD_isError(n) && n == size;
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
