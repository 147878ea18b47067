// The loader: registers the library's REXX functions and counts the load in
// the usage record.
#include "rexx/loader.h"

#include "platform/platform.h"
#include "rexx/export_table.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"
#include "rexx/usage_record.h"

namespace kelpanto::rexx {

namespace {
constexpr const char kModuleName[] = "KELPANTO";
}

void registerFunctions() {
  for (const ExportEntry* entry : loaderList())
    platform::operations().rexxRegisterFunctionDll(entry->rexxName, kModuleName, entry->rexxName);
}

}  // namespace kelpanto::rexx

extern "C" unsigned long RXKELLOADFUNCS(const char*, unsigned long, RXSTRING*, const char*,
                                        RXSTRING* result) {
  kelpanto::rexx::setNullResult(result);
  // Neither a refused registration nor a profile that cannot be kept may
  // stop a script from loading; without memory the loader does what it can.
  try {
    kelpanto::rexx::registerFunctions();
    kelpanto::rexx::countLoad();
  } catch (...) {
  }
  return 0;
}
