#include "text/crc32_table.h"

namespace kelpanto::text {

std::uint32_t crc32Reference(std::uint32_t reg, const unsigned char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) reg = (reg >> 8) ^ kCrc32ByteTable[(reg ^ data[i]) & 0xFF];
  return reg;
}

}  // namespace kelpanto::text
