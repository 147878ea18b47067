// CRC-32 against zlib. The library keeps the raw register (started at
// 0xFFFFFFFF, never complemented), so from any register r its update is
// zlib's CRC with r complemented going in and the result complemented.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "kelpanto.h"
#include "text/crc32.h"

namespace {

std::uint32_t zlibRegister(std::uint32_t reg, const unsigned char* data, std::size_t size) {
  return ~static_cast<std::uint32_t>(crc32_z(~reg & 0xFFFFFFFFu, data, size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kelpanto::fuzz::check;
  FuzzedDataProvider input(data, size);
  std::uint32_t start = input.ConsumeIntegral<std::uint32_t>();
  std::size_t offset = input.ConsumeIntegralInRange<std::size_t>(0, 15);
  std::string bytes = input.ConsumeRemainingBytesAsString();

  // Every alignment: the fast forms read whole words.
  std::string shifted(offset, 'x');
  shifted += bytes;
  const auto* p = reinterpret_cast<const unsigned char*>(shifted.data()) + offset;
  std::uint32_t expected = zlibRegister(start, p, bytes.size());
  check(kelpanto::text::crc32Update(start, p, bytes.size()) == expected, "crc32Update");
  check(kelpanto::text::crc32Reference(start, p, bytes.size()) == expected, "crc32Reference");

  // The export sees a C string: up to the first NUL, from 0xFFFFFFFF.
  std::string text = bytes.substr(0, bytes.find('\0'));
  check(KELCRC32(text.c_str()) == zlibRegister(0xFFFFFFFFu,
                                               reinterpret_cast<const unsigned char*>(text.data()),
                                               text.size()),
        "KELCRC32");
  return 0;
}
