// The two nodelist REXX functions. Neither has a plain twin. The result
// words are chosen here, so that no text a nodelist holds can pass for one
// inside the subsystem.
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

// RxKelNodelist tells no failure from another: a script that needs to uses
// RxKelNodeinfo.
constexpr char kError[] = "ERROR";

const char* nodeinfoWord(kelpanto::nodelist::NodeInfoStatus status) {
  using kelpanto::nodelist::NodeInfoStatus;
  switch (status) {
    case NodeInfoStatus::ok:
      return "OK";
    case NodeInfoStatus::unlisted:
      return "UNLISTED";
    case NodeInfoStatus::invalid:
      return "INVALID";
    case NodeInfoStatus::error:
      break;
  }
  return kError;
}

}  // namespace

extern "C" unsigned long RXKELNODELIST(const char*, unsigned long argc, RXSTRING* argv, const char*,
                                       RXSTRING* result) {
  using namespace kelpanto::nodelist;
  if (argc != 3) return kelpanto::rexx::kIncorrectCall;
  try {
    NodelistAnswer answer =
        nodelistQuery(argumentText(argv, 0), argumentText(argv, 1), argumentText(argv, 2));
    if (answer.status != NodelistQueryStatus::answered)
      return kelpanto::rexx::setResult(result, kError);
    return kelpanto::rexx::setResult(result, answer.value);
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
  if (stem == nullptr) return kelpanto::rexx::setResult(result, kError);

  // The values live in info itself: nothing here takes memory or throws.
  NodeInfo info;
  NodeInfoStatus status = nodeInfo(argumentText(argv, 0), argumentText(argv, 1), &info);
  if (status == NodeInfoStatus::ok) {
    const std::string_view values[] = {
        info.sysop,          info.name,           info.location, info.cm ? "1" : "0",
        info.lo ? "1" : "0", info.mo ? "1" : "0", info.line};
    // A stem the pool refuses sets nothing: the script must not take the
    // node's old values for the new ones.
    if (!kelpanto::rexx::setStemVariables(stem, kNodeinfoTails, values))
      return kelpanto::rexx::setResult(result, kError);
  }
  return kelpanto::rexx::setResult(result, nodeinfoWord(status));
}
