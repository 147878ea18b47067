#include <array>

#include "text/crc32.h"

namespace kelpanto::text {

namespace {

constexpr std::array<std::uint32_t, 256> makeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr auto kTable = makeTable();
static_assert(kTable[1] == 0x77073096u);

}  // namespace

std::uint32_t crc32Reference(std::uint32_t reg, const unsigned char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) reg = (reg >> 8) ^ kTable[(reg ^ data[i]) & 0xFF];
  return reg;
}

}  // namespace kelpanto::text
