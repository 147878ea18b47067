// The two nodelist REXX functions. Neither has a plain twin.
#include <string>
#include <string_view>

#include "nodelist/node_info.h"
#include "nodelist/nodelist_query.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"

namespace {

using kelpanto::rexx::argumentText;

// In the order the variables are set.
constexpr const char* kNodeinfoTails[] = {"SYSOP", "NAME", "LOCATION", "CM", "LO", "MO", "STR"};

}  // namespace

extern "C" unsigned long RXKELNODELIST(const char*, unsigned long argc, RXSTRING* argv, const char*,
                                       RXSTRING* result) {
  if (argc != 3) return kelpanto::rexx::kIncorrectCall;
  try {
    std::string answer = kelpanto::nodelist::nodelistAnswer(
        argumentText(argv, 0), argumentText(argv, 1), argumentText(argv, 2));
    return kelpanto::rexx::setResult(result, answer);
  } catch (...) {  // no memory for a line or a field
    return kelpanto::rexx::kNoMemory;
  }
}

// The variable names are built whatever the stem's length; a script that
// leaves the stem out gets ERROR and no variable is touched.
extern "C" unsigned long RXKELNODEINFO(const char*, unsigned long argc, RXSTRING* argv, const char*,
                                       RXSTRING* result) {
  using namespace kelpanto::nodelist;
  if (argc != 3) return kelpanto::rexx::kIncorrectCall;
  const char* stem = argumentText(argv, 2);
  if (stem == nullptr) return kelpanto::rexx::setResult(result, resultWord(NodeInfoResult::error));

  // The values live in info itself: nothing here takes memory or throws.
  NodeInfo info;
  NodeInfoResult outcome = nodeInfo(argumentText(argv, 0), argumentText(argv, 1), &info);
  if (outcome == NodeInfoResult::ok) {
    const std::string_view values[] = {
        info.sysop,          info.name,           info.location, info.cm ? "1" : "0",
        info.lo ? "1" : "0", info.mo ? "1" : "0", info.line};
    kelpanto::rexx::setStemVariables(stem, kNodeinfoTails, values);
  }
  return kelpanto::rexx::setResult(result, resultWord(outcome));
}
