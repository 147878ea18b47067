// The one byte table: entry i is the register change of byte i. The
// reference walks it a byte at a time; slicing-by-8 derives its other seven
// tables from it.
#pragma once

#include <array>
#include <cstdint>

#include "text/crc32.h"

namespace kelpanto::text {

using Crc32ByteTable = std::array<std::uint32_t, 256>;

constexpr Crc32ByteTable makeCrc32ByteTable() {
  Crc32ByteTable table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = c & 1 ? kCrc32Polynomial ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

inline constexpr Crc32ByteTable kCrc32ByteTable = makeCrc32ByteTable();
static_assert(kCrc32ByteTable[1] == 0x77073096u);

}  // namespace kelpanto::text
