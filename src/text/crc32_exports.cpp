#include <string_view>

#include "kelpanto.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"
#include "text/crc32.h"

namespace {

// "%08X" by hand: the call is short enough that printf's format parsing
// would be a good part of it.
void hex8(std::uint32_t value, char* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = 7; i >= 0; --i, value >>= 4) out[i] = kDigits[value & 0xF];
}

}  // namespace

extern "C" uint32_t KELCRC32(const char* text) {
  if (text == nullptr) return kelpanto::text::kCrc32Start;
  return kelpanto::text::crc32String(kelpanto::text::kCrc32Start, text);
}

extern "C" unsigned long RXKELCRC32(const char*, unsigned long argc, RXSTRING* argv, const char*,
                                    RXSTRING* result) {
  if (argc != 1) return kelpanto::rexx::kIncorrectCall;
  char hex[8];
  hex8(KELCRC32(kelpanto::rexx::argumentText(argv, 0)), hex);
  return kelpanto::rexx::setResult(result, std::string_view(hex, sizeof hex));
}
