// The library's version, as the build wrote it into kelpanto_version.h from
// the project's version.
#include "kelpanto.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"

static_assert(KELPANTO_VERSION_NUMBER == (KELPANTO_VERSION_MAJOR << 16 | KELPANTO_VERSION_MINOR),
              "the version number is major and minor in one");

extern "C" uint32_t KELPANTOVERSION(void) { return KELPANTO_VERSION_NUMBER; }

extern "C" unsigned long RXKELPANTOVERSION(const char*, unsigned long, RXSTRING*, const char*,
                                           RXSTRING* result) {
  return kelpanto::rexx::setResult(result, KELPANTO_VERSION_TEXT);
}
