// The separate forms behind crc32Update and crc32String, each giving the
// reference's values. Kept apart so that the tests can hold every form this
// machine runs against the byte table, not only the one the dispatcher picks.
#pragma once

#include <cstddef>
#include <cstdint>

// The string forms read whole aligned words or vectors, so the last one may
// run past the NUL into bytes that belong to nothing; it never leaves the NUL's
// page, so it cannot fault, but the address sanitizer would rightly call it
// out of bounds. The bytes past the NUL never reach the register.
#define KELPANTO_READS_PAST_NUL __attribute__((no_sanitize_address))

namespace kelpanto::text {

// Eight table lookups per eight bytes; runs anywhere.
std::uint32_t crc32Slicing8(std::uint32_t reg, const unsigned char* data, std::size_t size);
std::uint32_t crc32Slicing8String(std::uint32_t reg, const char* text);

#if defined(__x86_64__)
// Four 128-bit lanes folded with PCLMULQDQ. Call only where
// crc32ClmulUsable() holds.
std::uint32_t crc32Clmul(std::uint32_t reg, const unsigned char* data, std::size_t size);
std::uint32_t crc32ClmulString(std::uint32_t reg, const char* text);
bool crc32ClmulUsable();

// Four 512-bit lanes folded with VPCLMULQDQ (AVX-512). Call only where
// crc32VpclmulUsable() holds.
std::uint32_t crc32Vpclmul(std::uint32_t reg, const unsigned char* data, std::size_t size);
std::uint32_t crc32VpclmulString(std::uint32_t reg, const char* text);
bool crc32VpclmulUsable();
#endif

// The dispatcher's choices, narrowest first. The widest usable one is chosen
// when the library is loaded; crc32UseForm lets a test or a benchmark run
// the public calls through a narrower one.
enum class Crc32Form {
  kSlicing8,
  kClmul4x128,
  kVpclmul4x512,
};

bool crc32FormUsable(Crc32Form form);
Crc32Form crc32WidestForm();
// Returns false, changing nothing, where the processor cannot run `form`.
bool crc32UseForm(Crc32Form form);

}  // namespace kelpanto::text
