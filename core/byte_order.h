// Unaligned loads and stores of 16- and 32-bit values in a chosen byte order.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace vorel {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "mixed-endian host");

template <class T>
constexpr T ByteSwap(T v) {
  if constexpr (sizeof(T) == 2) {
    return static_cast<T>((v >> 8) | (v << 8));
  } else {
    return static_cast<T>(__builtin_bswap32(v));
  }
}

// kBig: the value's most significant byte lies first in memory.
template <class T, bool kBig>
inline T LoadEndian(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return kBig == (std::endian::native == std::endian::big) ? v : ByteSwap(v);
}

template <class T, bool kBig>
inline void StoreEndian(void* p, T v) {
  const T s = kBig == (std::endian::native == std::endian::big) ? v : ByteSwap(v);
  std::memcpy(p, &s, sizeof s);
}

}  // namespace vorel
