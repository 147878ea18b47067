#include "text/crc32.h"

namespace kelpanto::text {

std::uint32_t crc32Update(std::uint32_t reg, const unsigned char* data, std::size_t size) {
  return crc32Reference(reg, data, size);
}

}  // namespace kelpanto::text
