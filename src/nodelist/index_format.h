// The layout of the compiled nodelist index, shared by the reader and the
// compiler so that both agree on every offset. All numbers are little-endian.
//
//   header        "KELNOD", one byte nobody reads, fileCount (1 to 15)
//   file list     fileCount entries: nameLength (16 bits, counting the name's
//                 zero byte), the name, two 16-bit words nobody reads
//   record table  13-byte records sorted by address, to the end of the file:
//                 zone, net, node, point (16 bits each), fileSlot (file number
//                 in the low four bits), lineOffset (32 bits, raw bytes)
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelpanto::nodelist {

inline constexpr char kIndexMagic[6] = {'K', 'E', 'L', 'N', 'O', 'D'};
inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::size_t kFileCountOffset = 7;
inline constexpr unsigned kMaxFiles = 15;
inline constexpr std::size_t kRecordSize = 13;
// Readers written for this format hold a name in 600 bytes, zero included,
// so the compiler refuses a longer one. It is the same number as the
// queries' line buffer but not the same rule: either may change alone.
inline constexpr std::size_t kNameBufferSize = 600;

inline std::uint16_t readLe16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t readLe32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void writeLe16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void writeLe32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace kelpanto::nodelist
