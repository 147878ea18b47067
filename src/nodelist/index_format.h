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

#include "platform/little_endian.h"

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

using platform::readLe16;
using platform::readLe32;
using platform::writeLe16;
using platform::writeLe32;

}  // namespace kelpanto::nodelist
