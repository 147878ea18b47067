// CRC-32 over the reflected IEEE 802.3 polynomial (0xEDB88320), kept as the
// raw register: started at 0xFFFFFFFF and never complemented at the end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelpanto::text {

inline constexpr std::uint32_t kCrc32Start = 0xFFFFFFFFu;

// The byte-table form: the reference every faster form must agree with.
std::uint32_t crc32Reference(std::uint32_t reg, const unsigned char* data, std::size_t size);

// The fastest form this processor runs; same values as the reference.
std::uint32_t crc32Update(std::uint32_t reg, const unsigned char* data, std::size_t size);

}  // namespace kelpanto::text
