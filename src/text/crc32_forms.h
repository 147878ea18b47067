// The separate forms behind crc32Update, each giving the reference's values.
// Kept apart so that the tests can hold every form this machine runs against
// the byte table, not only the one the dispatcher picks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelpanto::text {

// Eight table lookups per eight bytes; runs anywhere.
std::uint32_t crc32Slicing8(std::uint32_t reg, const unsigned char* data, std::size_t size);

#if defined(__x86_64__) || defined(__i386__)
// Carry-less multiplication folding. Call only where crc32ClmulUsable() holds.
std::uint32_t crc32Clmul(std::uint32_t reg, const unsigned char* data, std::size_t size);
bool crc32ClmulUsable();
#endif

}  // namespace kelpanto::text
