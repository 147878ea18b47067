// The one little-endian read and write of 16- and 32-bit numbers, for every
// stored format (the message header, the usage record, the nodelist index,
// the CRC's input words). Assembled byte by byte, so the answer does not
// depend on the machine's byte order; compilers turn each into one load or
// store where that is the same thing.
#pragma once

#include <cstdint>

namespace kelpanto::platform {

constexpr std::uint16_t readLe16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint32_t readLe32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

constexpr void writeLe16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

constexpr void writeLe32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace kelpanto::platform
