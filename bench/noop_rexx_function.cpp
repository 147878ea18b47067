// A REXX external function that does nothing but answer one character: the
// floor against which rexx_call_overhead.sh measures the library's frame.
// Built only for that comparison; it links nothing of the library.
#include "platform/rexx_saa.h"

extern "C" __attribute__((visibility("default"))) unsigned long KELBENCHNOOP(const char*,
                                                                             unsigned long,
                                                                             RXSTRING*, const char*,
                                                                             RXSTRING* result) {
  result->strptr[0] = '0';
  result->strlength = 1;
  return 0;
}
