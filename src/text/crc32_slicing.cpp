// Slicing-by-8: table k holds the register change of a byte followed by k
// zero bytes, so eight bytes fold into the register with eight independent
// lookups instead of a chain of eight dependent ones.
#include <array>

#include "text/crc32_forms.h"

namespace kelpanto::text {

namespace {

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables makeTables() {
  Tables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (std::size_t k = 1; k < 8; ++k) {
    for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  }
  return t;
}

constexpr Tables kTables = makeTables();
static_assert(kTables[0][1] == 0x77073096u);

// Assembled byte by byte so that the result does not depend on the machine's
// byte order; compilers turn it into one load where that is the same thing.
inline std::uint32_t little32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

}  // namespace

std::uint32_t crc32Slicing8(std::uint32_t reg, const unsigned char* data, std::size_t size) {
  const auto& t = kTables;
  for (; size >= 8; data += 8, size -= 8) {
    std::uint32_t low = reg ^ little32(data);
    std::uint32_t high = little32(data + 4);
    reg = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^
          t[0][high >> 24];
  }
  for (; size > 0; ++data, --size) reg = (reg >> 8) ^ t[0][(reg ^ *data) & 0xFF];
  return reg;
}

}  // namespace kelpanto::text
