#include "files/placement.h"
#include "kelpanto.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"

extern "C" int32_t KELPANTOMOVEFILETO(const char* source, int32_t move, const char* targetDir) {
  try {
    return kelpanto::files::placeFile(source, move != 0, targetDir) ==
                   kelpanto::files::PlacementStatus::placed
               ? KELMOVEFILETO_PLACED
               : KELMOVEFILETO_NOT_PLACED;
  } catch (...) {  // no memory for a path: nothing was placed
    return KELMOVEFILETO_NOT_PLACED;
  }
}

extern "C" int32_t KELMOVEFILETO(const char* source, const char* targetDir) {
  return KELPANTOMOVEFILETO(source, 1, targetDir);
}

extern "C" unsigned long RXKELMOVEFILETO(const char*, unsigned long argc, RXSTRING* argv,
                                         const char*, RXSTRING* result) {
  if (argc != 2) return kelpanto::rexx::kIncorrectCall;
  int32_t placed =
      KELMOVEFILETO(kelpanto::rexx::argumentText(argv, 0), kelpanto::rexx::argumentText(argv, 1));
  return kelpanto::rexx::setResult(result, placed == KELMOVEFILETO_PLACED ? "OK" : "ERROR");
}
