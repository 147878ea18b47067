// Both nodelist queries on an index compiled from arbitrary nodelist text,
// with arbitrary address and keyword texts: the single-item answer against
// the rule written out over the line the lookup delivers, and the stem
// values of the node information against the same line.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "msgbase/ftn_address.h"
#include "nodelist/node_info.h"
#include "nodelist/node_lookup.h"
#include "nodelist/nodelist_compiler.h"
#include "nodelist/nodelist_query.h"

namespace {

using kelpanto::fuzz::check;

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string lineFor(const kelpanto::msgbase::FtnAddress& address, std::size_t size, bool* found) {
  std::vector<char> line(size);
  *found = kelpanto::nodelist::nodeLookup("index", address, line.data(), size) ==
           kelpanto::nodelist::NodeLookupStatus::found;
  return *found ? std::string(line.data()) : std::string();
}

std::string field(const std::string& line, int k) {
  std::size_t at = 0;
  for (int i = 0; i < k; ++i) {
    at = line.find(',', at);
    if (at == std::string::npos) return "ERROR";
    ++at;
  }
  std::string value = line.substr(at, line.find_first_of(",\n", at) - at);
  for (char& c : value)
    if (c == '_') c = ' ';
  return value;
}

// The node information as a separator-skipping tokenizer splits the line
// behind its first comma: number, name, location and sysop by commas, then
// every further token by commas and line ends.
struct Tokens {
  std::string text;
  std::size_t at = 0;
  bool next(const char* separators, std::string* token) {
    at = text.find_first_not_of(separators, at);
    if (at == std::string::npos) return false;
    std::size_t end = text.find_first_of(separators, at);
    *token = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    return true;
  }
};

bool expectedInfo(const std::string& line, kelpanto::nodelist::NodeInfo* info) {
  std::size_t comma = line.find(',');
  if (comma == std::string::npos) return false;
  Tokens tokens{line.substr(comma + 1)};
  std::string number;
  if (!tokens.next(",", &number) || !tokens.next(",", &info->name) ||
      !tokens.next(",", &info->location) || !tokens.next(",", &info->sysop))
    return false;
  for (std::string* value : {&info->name, &info->location, &info->sysop})
    for (char& c : *value)
      if (c == '_') c = ' ';
  std::string token;
  while (tokens.next(",\n", &token)) {
    info->cm = info->cm || token == "CM";
    info->lo = info->lo || token == "LO";
    info->mo = info->mo || token == "MO";
  }
  info->line = line;
  return true;
}

bool carries(const std::string& line, const std::string& flag) {
  return line.find("," + flag + ",") != std::string::npos ||
         line.find("," + flag + "\n") != std::string::npos;
}

std::string expectedAnswer(const std::string& addressText, const std::string& keyword) {
  kelpanto::msgbase::FtnAddress address;
  address.parse(addressText.c_str());
  if (address.zone == 0) return "ERROR";
  std::string k = upper(keyword);
  bool found;
  if (k == "SYSOP" || k == "HOST" || k == "NODE" || k == "LOCATION") {
    std::string line = lineFor(address, 600, &found);
    if (!found) return "ERROR";
    return field(line, k == "SYSOP" ? 4 : k == "LOCATION" ? 3 : 2);
  }
  if (k == "CM" || k == "MO" || k == "LO") {
    std::string line = lineFor(address, 300, &found);
    if (!found) return "ERROR";
    return carries(line, k) ? "YES" : "NO";
  }
  if (k == "STRING") {
    std::string line = lineFor(address, 600, &found);
    return found ? line : "ERROR";
  }
  return "ERROR";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace nodelist = kelpanto::nodelist;
  kelpanto::fuzz::enterScratchFolder();
  FuzzedDataProvider input(data, size);
  std::string keyword = input.ConsumeRandomLengthString(12);
  std::string addressText = input.ConsumeRandomLengthString(40);
  std::size_t pick = input.ConsumeIntegral<std::uint16_t>();
  std::string text = input.ConsumeRemainingBytesAsString();
  keyword = keyword.substr(0, keyword.find('\0'));

  std::vector<nodelist::ListedLine> lines;
  std::vector<std::string> messages;
  nodelist::CompileSummary summary;
  nodelist::parseNodelist(text, "n", 1, &lines, &messages, &summary);
  kelpanto::fuzz::writeWhole("n", text);
  kelpanto::fuzz::writeWhole("index", nodelist::buildIndex({"n"}, lines, &messages, &summary));
  // Mostly ask for a listed node, with whatever text the fuzzer put after it.
  if (!lines.empty() && pick % 4 != 0) {
    const nodelist::ListedLine& l = lines[pick % lines.size()];
    addressText = std::to_string(l.zone) + ":" + std::to_string(l.net) + "/" +
                  std::to_string(l.node) + "." + std::to_string(l.point) + addressText;
  }
  addressText = addressText.substr(0, addressText.find('\0'));

  std::string answer = nodelist::nodelistAnswer("index", addressText.c_str(), keyword.c_str());
  check(answer == expectedAnswer(addressText, keyword), "answer", keyword + " " + addressText);

  nodelist::NodeInfo info;
  nodelist::NodeInfoResult result = nodelist::nodeInfo("index", addressText.c_str(), &info);
  kelpanto::msgbase::FtnAddress address;
  address.parse(addressText.c_str());
  bool found = false;
  std::string line = address.zone != 0 ? lineFor(address, 600, &found) : std::string();
  if (address.zone == 0) {
    check(result == nodelist::NodeInfoResult::invalid, "nodeinfo without a zone");
  } else if (!found) {
    check(result != nodelist::NodeInfoResult::ok, "nodeinfo ok without a line");
  } else {
    nodelist::NodeInfo expected;
    bool ok = expectedInfo(line, &expected);
    check(result == (ok ? nodelist::NodeInfoResult::ok : nodelist::NodeInfoResult::error),
          "nodeinfo result", line);
    if (ok)
      check(info.line == expected.line && info.name == expected.name &&
                info.location == expected.location && info.sysop == expected.sysop &&
                info.cm == expected.cm && info.lo == expected.lo && info.mo == expected.mo,
            "nodeinfo values", line);
  }
  return 0;
}
