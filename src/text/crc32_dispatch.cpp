// Picks the fastest CRC-32 form this processor runs, once, on first use.
#include "text/crc32.h"
#include "text/crc32_forms.h"

namespace kelpanto::text {

namespace {

using Form = std::uint32_t(std::uint32_t, const unsigned char*, std::size_t);

// Below this size setting up the folds costs more than it saves.
constexpr std::size_t kFoldFrom = 128;

Form* chooseForm() {
#if defined(__x86_64__) || defined(__i386__)
  if (crc32ClmulUsable()) return crc32Clmul;
#endif
  return crc32Slicing8;
}

}  // namespace

std::uint32_t crc32Update(std::uint32_t reg, const unsigned char* data, std::size_t size) {
  if (size < kFoldFrom) return crc32Slicing8(reg, data, size);
  static Form* const form = chooseForm();
  return form(reg, data, size);
}

}  // namespace kelpanto::text
