#include <cstdio>
#include <cstring>

#include "kelpanto.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"
#include "text/crc32.h"

extern "C" uint32_t KELCRC32(const char* text) {
  if (text == nullptr) return kelpanto::text::kCrc32Start;
  return kelpanto::text::crc32Update(
      kelpanto::text::kCrc32Start, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

extern "C" unsigned long RXKELCRC32(const char*, unsigned long argc, RXSTRING* argv, const char*,
                                    RXSTRING* result) {
  if (argc != 1) return kelpanto::rexx::kIncorrectCall;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X",
                static_cast<unsigned>(KELCRC32(kelpanto::rexx::argumentText(argv, 0))));
  return kelpanto::rexx::setResult(result, hex);
}
