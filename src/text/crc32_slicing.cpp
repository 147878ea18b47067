// Slicing-by-8: table k holds the register change of a byte followed by k
// zero bytes, so eight bytes fold into the register with eight independent
// lookups instead of a chain of eight dependent ones.
#include "platform/little_endian.h"
#include "text/crc32_forms.h"
#include "text/crc32_table.h"

namespace kelpanto::text {

namespace {

// Tables 1 to 7; table 0 is the byte table itself.
using LaterTables = std::array<Crc32ByteTable, 7>;

constexpr LaterTables makeLaterTables() {
  LaterTables t{};
  const Crc32ByteTable* previous = &kCrc32ByteTable;
  for (std::size_t k = 0; k < 7; previous = &t[k], ++k) {
    for (std::size_t i = 0; i < 256; ++i)
      t[k][i] = ((*previous)[i] >> 8) ^ kCrc32ByteTable[(*previous)[i] & 0xFF];
  }
  return t;
}

constexpr LaterTables kLater = makeLaterTables();

inline std::uint32_t eightBytes(std::uint32_t reg, const unsigned char* data) {
  const auto& t0 = kCrc32ByteTable;
  const auto& t = kLater;
  std::uint32_t low = reg ^ platform::readLe32(data);
  std::uint32_t high = platform::readLe32(data + 4);
  return t[6][low & 0xFF] ^ t[5][(low >> 8) & 0xFF] ^ t[4][(low >> 16) & 0xFF] ^ t[3][low >> 24] ^
         t[2][high & 0xFF] ^ t[1][(high >> 8) & 0xFF] ^ t[0][(high >> 16) & 0xFF] ^ t0[high >> 24];
}

inline std::uint32_t oneByte(std::uint32_t reg, unsigned char byte) {
  return (reg >> 8) ^ kCrc32ByteTable[(reg ^ byte) & 0xFF];
}

// A plain load (memcpy could be a library call the address sanitizer checks)
// that may alias the string's chars.
using AlignedWord = std::uint64_t __attribute__((may_alias));

// Any zero byte in the word, whatever the byte order.
constexpr bool hasZeroByte(std::uint64_t v) {
  return ((v - 0x0101010101010101u) & ~v & 0x8080808080808080u) != 0;
}

}  // namespace

std::uint32_t crc32Slicing8(std::uint32_t reg, const unsigned char* data, std::size_t size) {
  for (; size >= 8; data += 8, size -= 8) reg = eightBytes(reg, data);
  for (; size > 0; ++data, --size) reg = oneByte(reg, *data);
  return reg;
}

// Byte by byte up to an 8-byte boundary, then whole aligned words: a word
// that holds the NUL may run past it, but an aligned word never leaves the
// page the NUL is on.
KELPANTO_READS_PAST_NUL std::uint32_t crc32Slicing8String(std::uint32_t reg, const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (; reinterpret_cast<std::uintptr_t>(p) % 8 != 0; ++p) {
    if (*p == 0) return reg;
    reg = oneByte(reg, *p);
  }
  for (;; p += 8) {
    if (hasZeroByte(*reinterpret_cast<const AlignedWord*>(p))) break;
    reg = eightBytes(reg, p);
  }
  for (; *p != 0; ++p) reg = oneByte(reg, *p);
  return reg;
}

}  // namespace kelpanto::text
