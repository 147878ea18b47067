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

// Changes ASCII a to z and nothing else, so the result does not depend on the locale.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

using kelpanto::nodelist::NodelistAnswer;
using kelpanto::nodelist::NodelistQueryStatus;
using kelpanto::nodelist::NodeLookupStatus;

// Runs the real lookup with a buffer of the given size, so the expectations build on the same line
// as the queries. The line comes back as a C string, cut at its first NUL, and is emptied on any
// status but found.
NodeLookupStatus lookup(const kelpanto::msgbase::FtnAddress& address, std::size_t size,
                        std::string* line) {
  std::vector<char> buffer(size);
  NodeLookupStatus status = kelpanto::nodelist::nodeLookup("index", address, buffer.data(), size);
  *line = status == NodeLookupStatus::found ? std::string(buffer.data()) : std::string();
  return status;
}

// Called once found has been ruled out, so the default stands for an unreadable nodelist.
NodelistQueryStatus fromLookup(NodeLookupStatus status) {
  switch (status) {
    case NodeLookupStatus::indexUnreadable:
      return NodelistQueryStatus::indexUnreadable;
    case NodeLookupStatus::notListed:
      return NodelistQueryStatus::notListed;
    default:
      return NodelistQueryStatus::nodelistUnreadable;
  }
}

// Field k: the text after the k-th comma up to the next comma or LF, or
// nothing when the line has fewer commas.
bool field(const std::string& line, int k, std::string* value) {
  // Adjacent commas give an empty value, not a skipped field. With k = 4,
  // "Zone,2,Z,Here,Sam_Sysop,1" gives "Sam Sysop". A last field without a separator runs to the
  // end of the text, because substr clamps the length.
  std::size_t at = 0;
  for (int i = 0; i < k; ++i) {
    at = line.find(',', at);
    if (at == std::string::npos) return false;
    ++at;
  }
  *value = line.substr(at, line.find_first_of(",\n", at) - at);
  for (char& c : *value)
    if (c == '_') c = ' ';
  return true;
}

// The flag needs a comma before it and a comma or LF behind it, so one that ends the text without
// an LF does not count.
bool carries(const std::string& line, const std::string& flag) {
  return line.find("," + flag + ",") != std::string::npos ||
         line.find("," + flag + "\n") != std::string::npos;
}

NodelistAnswer expectedAnswer(const std::string& addressText, const std::string& keyword) {
  kelpanto::msgbase::FtnAddress address;
  if (address.parseWhole(addressText.c_str()) != kelpanto::msgbase::FtnAddress::Reading::ok)
    return {NodelistQueryStatus::invalidAddress, {}};
  std::string k = upper(keyword);
  bool isField = k == "SYSOP" || k == "HOST" || k == "NODE" || k == "LOCATION";
  bool isFlag = k == "CM" || k == "MO" || k == "LO";
  if (!isField && !isFlag && k != "STRING") return {NodelistQueryStatus::unknownKeyword, {}};
  std::string line;
  NodeLookupStatus status = lookup(address, isFlag ? 300 : 600, &line);
  if (status != NodeLookupStatus::found) return {fromLookup(status), {}};
  if (isFlag) return {NodelistQueryStatus::answered, carries(line, k) ? "YES" : "NO"};
  if (!isField) return {NodelistQueryStatus::answered, line};
  std::string value;
  if (!field(line, k == "SYSOP" ? 4 : k == "LOCATION" ? 3 : 2, &value))
    return {NodelistQueryStatus::noSuchField, {}};
  return {NodelistQueryStatus::answered, value};
}

// The node information as a separator-skipping tokenizer splits the line
// behind its first comma: number, name, location and sysop by commas, then
// every further token by commas and line ends.
struct Tokens {
  std::string text;
  std::size_t at = 0;
  bool next(const char* separators, std::string* token) {
    // Skipping a whole run of separators makes empty fields vanish and later ones move up:
    // "Host,50,,There,Al,1" yields 50, There, Al, 1, so the name becomes "There", whereas field()
    // gives an empty name.
    at = text.find_first_not_of(separators, at);
    if (at == std::string::npos) return false;
    std::size_t end = text.find_first_of(separators, at);
    *token = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    return true;
  }
};

// What the stem variables should hold; NodeInfo keeps its texts in its own
// storage, so the expectation has a struct of its own.
struct ExpectedInfo {
  std::string sysop, name, location, line;
  bool cm = false, lo = false, mo = false;
};

// On false the struct may be partly filled, so its values count only after true.
bool expectedInfo(const std::string& line, ExpectedInfo* info) {
  std::size_t comma = line.find(',');
  if (comma == std::string::npos) return false;
  Tokens tokens{line.substr(comma + 1)};
  std::string number;
  // These four split at commas alone, so a line that ends with the sysop keeps its LF in that
  // value.
  if (!tokens.next(",", &number) || !tokens.next(",", &info->name) ||
      !tokens.next(",", &info->location) || !tokens.next(",", &info->sysop))
    return false;
  for (std::string* value : {&info->name, &info->location, &info->sysop})
    for (char& c : *value)
      if (c == '_') c = ' ';
  std::string token;
  // Unlike carries(), this also accepts a flag that ends the text without an LF.
  while (tokens.next(",\n", &token)) {
    info->cm = info->cm || token == "CM";
    info->lo = info->lo || token == "LO";
    info->mo = info->mo || token == "MO";
  }
  // The whole line is kept as delivered, underscores and line end included.
  info->line = line;
  return true;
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
  // Mostly ask for a listed node, with whatever text the fuzzer put after it
  // (which refuses the address unless it is blanks) or with blanks only.
  if (!lines.empty() && pick % 4 != 0) {
    const kelpanto::msgbase::FtnAddress& a = lines[pick % lines.size()].address;
    std::string after = (pick & 4) != 0 ? addressText : std::string(pick % 3, ' ');
    addressText = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" +
                  std::to_string(a.node) + "." + std::to_string(a.point) + after;
  }
  addressText = addressText.substr(0, addressText.find('\0'));

  NodelistAnswer answer = nodelist::nodelistQuery("index", addressText.c_str(), keyword.c_str());
  NodelistAnswer expected = expectedAnswer(addressText, keyword);
  check(answer.status == expected.status && answer.value == expected.value, "answer",
        keyword + " " + addressText + " gave " + answer.value);

  nodelist::NodeInfo info;
  nodelist::NodeInfoStatus result = nodelist::nodeInfo("index", addressText.c_str(), &info);
  kelpanto::msgbase::FtnAddress address;
  bool whole =
      address.parseWhole(addressText.c_str()) == kelpanto::msgbase::FtnAddress::Reading::ok;
  std::string line;
  NodeLookupStatus status = whole ? lookup(address, 600, &line) : NodeLookupStatus::indexUnreadable;
  if (!whole) {
    check(result == nodelist::NodeInfoStatus::invalid, "nodeinfo of no whole address");
  } else if (status == NodeLookupStatus::notListed) {
    check(result == nodelist::NodeInfoStatus::unlisted, "nodeinfo of an unlisted node");
  } else if (status != NodeLookupStatus::found) {
    check(result == nodelist::NodeInfoStatus::error, "nodeinfo without a line");
  } else {
    ExpectedInfo wanted;
    bool ok = expectedInfo(line, &wanted);
    check(result == (ok ? nodelist::NodeInfoStatus::ok : nodelist::NodeInfoStatus::error),
          "nodeinfo result", line);
    if (ok)
      check(info.line == wanted.line && info.name == wanted.name &&
                info.location == wanted.location && info.sysop == wanted.sysop &&
                info.cm == wanted.cm && info.lo == wanted.lo && info.mo == wanted.mo,
            "nodeinfo values", line);
  }
  return 0;
}
