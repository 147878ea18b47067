#include "kelpanto.h"
#include "msgbase/text_export.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"
#include "text/ascii.h"

// The export's status is its result number.
static_assert(static_cast<int32_t>(kelpanto::msgbase::ExportStatus::ok) ==
              KELWRITEMSGTOFILE_WRITTEN);
static_assert(static_cast<int32_t>(kelpanto::msgbase::ExportStatus::failed) ==
              KELWRITEMSGTOFILE_FAILED);

extern "C" int32_t KELWRITEMSGTOFILE(const char* msgFile, const char* outFile,
                                     int32_t keepKludges) {
  return static_cast<int32_t>(
      kelpanto::msgbase::exportMessageText(msgFile, outFile, keepKludges != 0));
}

extern "C" unsigned long RXKELWRITEMSGTOFILE(const char*, unsigned long argc, RXSTRING* argv,
                                             const char*, RXSTRING* result) {
  if (argc != 2 && argc != 3) return kelpanto::rexx::kIncorrectCall;
  bool keep = false;
  if (argc == 3) {
    const char* option = kelpanto::rexx::argumentText(argv, 2);
    if (option != nullptr && kelpanto::text::equalIgnoringAsciiCase(option, "KLUDGE"))
      keep = true;
    else if (option == nullptr || !kelpanto::text::equalIgnoringAsciiCase(option, "NOKLUDGE"))
      return kelpanto::rexx::kIncorrectCall;
  }
  int32_t rc = KELWRITEMSGTOFILE(kelpanto::rexx::argumentText(argv, 0),
                                 kelpanto::rexx::argumentText(argv, 1), keep);
  return kelpanto::rexx::setResult(result, rc == KELWRITEMSGTOFILE_WRITTEN ? "OK" : "ERROR");
}
