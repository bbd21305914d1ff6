// Four-character codes.
#pragma once

#include <cstdint>

namespace vorel {

// A pixel format or codec type: the four characters read big-endian.
constexpr uint32_t Fcc(const char (&s)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}

// A coding format: the four stored bytes read little-endian.
constexpr uint32_t CodingBytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return static_cast<uint32_t>(b0) | (static_cast<uint32_t>(b1) << 8) |
         (static_cast<uint32_t>(b2) << 16) | (static_cast<uint32_t>(b3) << 24);
}
constexpr uint32_t Coding(const char (&s)[5]) {
  return CodingBytes(static_cast<uint8_t>(s[0]), static_cast<uint8_t>(s[1]),
                     static_cast<uint8_t>(s[2]), static_cast<uint8_t>(s[3]));
}

}  // namespace vorel
