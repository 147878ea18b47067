// CRC-32 over the reflected IEEE 802.3 polynomial, kept as the raw register:
// started at 0xFFFFFFFF and never complemented at the end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelpanto::text {

inline constexpr std::uint32_t kCrc32Start = 0xFFFFFFFFu;

// x^32 + x^26 + ... + 1 without its x^32 term, bit-reversed: the one place
// the polynomial is written; the byte table and the fold constants derive
// from it.
inline constexpr std::uint32_t kCrc32Polynomial = 0xEDB88320u;

// The byte-table form: the reference every faster form must agree with.
std::uint32_t crc32Reference(std::uint32_t reg, const unsigned char* data, std::size_t size);

// The fastest form this processor runs; same values as the reference.
std::uint32_t crc32Update(std::uint32_t reg, const unsigned char* data, std::size_t size);

// The same over a NUL-terminated string, its end found while folding, so the
// string is read once rather than once by strlen and once by the CRC.
std::uint32_t crc32String(std::uint32_t reg, const char* text);

}  // namespace kelpanto::text
