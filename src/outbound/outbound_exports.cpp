// The outbound's plain exports and REXX functions. Both take the outbound
// folder and its default zone as arguments: the library keeps no setting of
// its own. The plain exports answer with the numbers of kelpanto.h, the
// REXX functions with OK, BUSY or ERROR.
#include <string>
#include <string_view>
#include <vector>

#include "kelpanto.h"
#include "msgbase/decimal_scan.h"
#include "outbound/node_address.h"
#include "outbound/outbound_queue.h"
#include "outbound/outbound_state.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"

namespace {

using namespace kelpanto::outbound;
using kelpanto::rexx::argumentText;

int32_t resultOf(OutboundStatus status) {
  switch (status) {
    case OutboundStatus::done:
      return KELOUTBOUND_DONE;
    case OutboundStatus::busy:
      return KELOUTBOUND_BUSY;
    case OutboundStatus::notWritten:
      return KELOUTBOUND_NOT_WRITTEN;
    case OutboundStatus::badOutbound:
    case OutboundStatus::badAddress:
    case OutboundStatus::badZone:
    case OutboundStatus::badFlavour:
    case OutboundStatus::badPath:
      break;
  }
  return KELOUTBOUND_BAD_ARGUMENT;
}

const char* wordOf(int32_t result) {
  if (result == KELOUTBOUND_DONE) return "OK";
  return result == KELOUTBOUND_BUSY ? "BUSY" : "ERROR";
}

struct Target {
  Outbound outbound;
  kelpanto::msgbase::FtnAddress address;
};

bool readTarget(const char* folder, int32_t zone, const char* address, Target* target) {
  if (folder == nullptr || *folder == 0 || zone <= 0 || zone > kHighestZone) return false;
  target->outbound = {folder, static_cast<std::uint16_t>(zone)};
  // The domain of a 5D address names an outbound; here the caller named it.
  std::string domain;
  return parseNodeAddress(address, &target->address, &domain);
}

// An omitted or empty flavour is the default.
bool readFlavour(const char* text, Flavour fallback, Flavour* flavour) {
  if (text == nullptr || *text == 0) {
    *flavour = fallback;
    return true;
  }
  auto parsed = parseFlavour(text);
  if (parsed) *flavour = *parsed;
  return parsed.has_value();
}

// A REXX zone argument: decimal digits, 1 to 4095; 0 or -1 for anything
// else, which every caller refuses.
int32_t zoneArgument(const char* text) {
  int32_t zone = -1;
  return kelpanto::msgbase::readDigitsOnly(text, kHighestZone, &zone) ? zone : -1;
}

std::vector<std::string> blankSeparated(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(" \t", at)) != std::string_view::npos) {
    std::size_t end = text.find_first_of(" \t", at);
    words.emplace_back(text.substr(at, end - at));
    at = end == std::string_view::npos ? text.size() : end;
  }
  return words;
}

}  // namespace

extern "C" int32_t KELATTACHFILE(const char* outbound, int32_t zone, const char* address,
                                 const char* file, const char* flavour, const char* after) {
  try {
    Target target;
    Flavour chosen;
    if (!readTarget(outbound, zone, address, &target) ||
        !readFlavour(flavour, Flavour::normal, &chosen))
      return KELOUTBOUND_BAD_ARGUMENT;
    AfterSending afterSending = AfterSending::keep;
    if (after != nullptr && *after != 0) {
      auto parsed = parseAfterSending(after);
      if (!parsed) return KELOUTBOUND_BAD_ARGUMENT;
      afterSending = *parsed;
    }
    const std::string files[] = {file != nullptr ? file : ""};
    return resultOf(attachFiles(target.outbound, target.address, files, chosen, afterSending));
  } catch (...) {  // no memory for a path: the flag, if made, is gone again
    return KELOUTBOUND_NOT_WRITTEN;
  }
}

extern "C" int32_t KELPOLLNODE(const char* outbound, int32_t zone, const char* address,
                               const char* flavour) {
  try {
    Target target;
    Flavour chosen;
    if (!readTarget(outbound, zone, address, &target) ||
        !readFlavour(flavour, Flavour::direct, &chosen))
      return KELOUTBOUND_BAD_ARGUMENT;
    return resultOf(pollNode(target.outbound, target.address, chosen));
  } catch (...) {
    return KELOUTBOUND_NOT_WRITTEN;
  }
}

extern "C" int32_t KELREQUESTFILES(const char* outbound, int32_t zone, const char* address,
                                   const char* names) {
  try {
    Target target;
    if (!readTarget(outbound, zone, address, &target) || names == nullptr)
      return KELOUTBOUND_BAD_ARGUMENT;
    std::vector<std::string> list = blankSeparated(names);
    return resultOf(requestFiles(target.outbound, target.address, list, Flavour::direct));
  } catch (...) {
    return KELOUTBOUND_NOT_WRITTEN;
  }
}

// RxKelAttachFile(outbound, zone, address, file [, flavour [, after]])
extern "C" unsigned long RXKELATTACHFILE(const char*, unsigned long argc, RXSTRING* argv,
                                         const char*, RXSTRING* result) {
  if (argc < 4 || argc > 6) return kelpanto::rexx::kIncorrectCall;
  int32_t done = KELATTACHFILE(argumentText(argv, 0), zoneArgument(argumentText(argv, 1)),
                               argumentText(argv, 2), argumentText(argv, 3),
                               argc > 4 ? argumentText(argv, 4) : nullptr,
                               argc > 5 ? argumentText(argv, 5) : nullptr);
  return kelpanto::rexx::setResult(result, wordOf(done));
}

// RxKelPollNode(outbound, zone, address [, flavour])
extern "C" unsigned long RXKELPOLLNODE(const char*, unsigned long argc, RXSTRING* argv, const char*,
                                       RXSTRING* result) {
  if (argc < 3 || argc > 4) return kelpanto::rexx::kIncorrectCall;
  int32_t done = KELPOLLNODE(argumentText(argv, 0), zoneArgument(argumentText(argv, 1)),
                             argumentText(argv, 2), argc > 3 ? argumentText(argv, 3) : nullptr);
  return kelpanto::rexx::setResult(result, wordOf(done));
}

// RxKelRequestFiles(outbound, zone, address, names)
extern "C" unsigned long RXKELREQUESTFILES(const char*, unsigned long argc, RXSTRING* argv,
                                           const char*, RXSTRING* result) {
  if (argc != 4) return kelpanto::rexx::kIncorrectCall;
  int32_t done = KELREQUESTFILES(argumentText(argv, 0), zoneArgument(argumentText(argv, 1)),
                                 argumentText(argv, 2), argumentText(argv, 3));
  return kelpanto::rexx::setResult(result, wordOf(done));
}

namespace {

// In the order the variables of each node are set, after stem.0.
constexpr const char* kNodeTails[] = {"ADDRESS", "FLAVOURS",  "FILES", "BYTES", "MAIL",
                                      "BUSY",    "HELDUNTIL", "TRIES", "ERROR"};

// The stem as "q" or as "q.", the way REXX scripts write stems. False when
// the pool refused it (a name such as 'a b'), which sets nothing.
bool setOutboundStem(std::string_view stem, const std::vector<NodeState>& nodes) {
  if (!stem.empty() && stem.back() == '.') stem.remove_suffix(1);
  std::vector<std::string> names;
  std::vector<std::string> values;
  names.reserve(1 + nodes.size() * std::size(kNodeTails));
  values.reserve(names.capacity());
  names.emplace_back("0");
  values.push_back(std::to_string(nodes.size()));
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const NodeState& node = nodes[i];
    const std::string fields[] = {std::string(node.address.text().view()),
                                  node.flavours,
                                  std::to_string(node.files),
                                  std::to_string(node.bytes),
                                  std::to_string(node.mailBytes),
                                  node.busy || node.calling ? "YES" : "NO",
                                  node.heldUntil > 0 ? std::to_string(node.heldUntil) : "",
                                  std::to_string(node.calls.failedCalls),
                                  lastFailure(node.calls)};
    for (std::size_t t = 0; t < std::size(kNodeTails); ++t) {
      names.push_back(std::to_string(i + 1) + "." + kNodeTails[t]);
      values.push_back(fields[t]);
    }
  }
  std::vector<const char*> tails;
  std::vector<std::string_view> views;
  for (std::size_t i = 0; i < names.size(); ++i) {
    tails.push_back(names[i].c_str());
    views.push_back(values[i]);
  }
  return kelpanto::rexx::setStemVariables(stem, tails, views);
}

}  // namespace

// RxKelOutbound(outbound, zone, stem): OK and the stem, or ERROR and the
// stem untouched.
extern "C" unsigned long RXKELOUTBOUND(const char*, unsigned long argc, RXSTRING* argv, const char*,
                                       RXSTRING* result) {
  if (argc != 3) return kelpanto::rexx::kIncorrectCall;
  const char* folder = argumentText(argv, 0);
  const char* stem = argumentText(argv, 2);
  int32_t zone = zoneArgument(argumentText(argv, 1));
  if (folder == nullptr || stem == nullptr || zone <= 0)
    return kelpanto::rexx::setResult(result, "ERROR");
  try {
    std::vector<NodeState> nodes;
    if (!readOutboundState({folder, static_cast<std::uint16_t>(zone)}, &nodes))
      return kelpanto::rexx::setResult(result, "ERROR");
    return kelpanto::rexx::setResult(result, setOutboundStem(stem, nodes) ? "OK" : "ERROR");
  } catch (...) {  // no memory for the node list or the names
    return kelpanto::rexx::kNoMemory;
  }
}
