#include "rexx/version.h"

#include <cstdio>

#include "kelpanto.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"

extern "C" uint32_t KELPANTOVERSION(void) {
  unsigned major = 0;
  unsigned minor = 0;
  std::sscanf(kelpanto::rexx::kVersionText, "%u.%u", &major, &minor);
  return (major & 0xFFFFu) << 16 | (minor & 0xFFFFu);
}

extern "C" unsigned long RXKELPANTOVERSION(const char*, unsigned long, RXSTRING*, const char*,
                                           RXSTRING* result) {
  return kelpanto::rexx::setResult(result, kelpanto::rexx::kVersionText);
}
