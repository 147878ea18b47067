#include "kelpanto.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"
#include "text/wildcard.h"

namespace {

using kelpanto::text::WildcardRules;
using kelpanto::text::WildcardStatus;

// The matcher's answer is the export's result number.
static_assert(static_cast<int32_t>(WildcardStatus::noMatch) == KELWILDCARD_NO_MATCH);
static_assert(static_cast<int32_t>(WildcardStatus::match) == KELWILDCARD_MATCH);
static_assert(static_cast<int32_t>(WildcardStatus::noMemory) == KELWILDCARD_NO_MEMORY);

int32_t match(const char* pattern, const char* string, WildcardRules rules) {
  return static_cast<int32_t>(kelpanto::text::wildcardMatch(pattern, string, rules));
}

// Running out of memory is no match and no answer: the script gets an
// error rather than a YES it would act on.
unsigned long answer(unsigned long argc, RXSTRING* argv, RXSTRING* result,
                     int32_t (*matcher)(const char*, const char*)) {
  if (argc != 2) return kelpanto::rexx::kIncorrectCall;
  int32_t rc =
      matcher(kelpanto::rexx::argumentText(argv, 0), kelpanto::rexx::argumentText(argv, 1));
  if (rc == KELWILDCARD_NO_MEMORY) return kelpanto::rexx::kNoMemory;
  return kelpanto::rexx::setResult(result, rc == KELWILDCARD_MATCH ? "YES" : "NO");
}

}  // namespace

extern "C" int32_t KELWILDCARD(const char* pattern, const char* string) {
  return match(pattern, string, {false, false});
}
extern "C" int32_t KELWILDCARDI(const char* pattern, const char* string) {
  return match(pattern, string, {false, true});
}
extern "C" int32_t KELWILDCARDQ(const char* pattern, const char* string) {
  return match(pattern, string, {true, false});
}
extern "C" int32_t KELWILDCARDQI(const char* pattern, const char* string) {
  return match(pattern, string, {true, true});
}

extern "C" unsigned long RXKELWILDCARD(const char*, unsigned long argc, RXSTRING* argv, const char*,
                                       RXSTRING* result) {
  return answer(argc, argv, result, KELWILDCARD);
}
extern "C" unsigned long RXKELWILDCARDI(const char*, unsigned long argc, RXSTRING* argv,
                                        const char*, RXSTRING* result) {
  return answer(argc, argv, result, KELWILDCARDI);
}
extern "C" unsigned long RXKELWILDCARDQ(const char*, unsigned long argc, RXSTRING* argv,
                                        const char*, RXSTRING* result) {
  return answer(argc, argv, result, KELWILDCARDQ);
}
extern "C" unsigned long RXKELWILDCARDQI(const char*, unsigned long argc, RXSTRING* argv,
                                         const char*, RXSTRING* result) {
  return answer(argc, argv, result, KELWILDCARDQI);
}
