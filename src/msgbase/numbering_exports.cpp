#include <cstdio>

#include "kelpanto.h"
#include "msgbase/numbering.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"

// The scan's answer is the export's result number.
static_assert(kelpanto::msgbase::kUnreadableDirectory == KELMAXMSG_UNREADABLE);

extern "C" int32_t KELMAXMSG(const char* directory) {
  return kelpanto::msgbase::highestMessageNumber(directory);
}

extern "C" unsigned long RXKELMAXMSG(const char*, unsigned long argc, RXSTRING* argv, const char*,
                                     RXSTRING* result) {
  if (argc != 1) return kelpanto::rexx::kIncorrectCall;
  char text[16];
  std::snprintf(text, sizeof text, "%ld",
                static_cast<long>(KELMAXMSG(kelpanto::rexx::argumentText(argv, 0))));
  return kelpanto::rexx::setResult(result, text);
}
