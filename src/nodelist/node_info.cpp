#include "nodelist/node_info.h"

#include <optional>
#include <string_view>

#include "msgbase/ftn_address.h"
#include "nodelist/node_line.h"
#include "nodelist/node_lookup.h"

namespace kelpanto::nodelist {

namespace {

// Splits text the way a separator-skipping tokenizer does: runs of separators
// are skipped, so an empty field yields no token, and the separator set may
// change from one token to the next. The position belongs to the object, so
// lookups on different threads never disturb each other.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : rest_(text) {}

  std::optional<std::string_view> next(std::string_view separators) {
    std::size_t start = rest_.find_first_not_of(separators);
    if (start == std::string_view::npos) {
      rest_ = {};
      return std::nullopt;
    }
    std::size_t end = rest_.find_first_of(separators, start);
    std::string_view token = rest_.substr(start, end - start);
    rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end + 1);
    return token;
  }

 private:
  std::string_view rest_;
};

}  // namespace

NodeInfoStatus nodeInfo(const char* indexPath, const char* addressText, NodeInfo* info) {
  msgbase::FtnAddress address;
  address.parse(addressText);
  if (address.zone == 0) return NodeInfoStatus::invalid;
  if (indexPath == nullptr) return NodeInfoStatus::error;

  char line[kLineBufferSize];
  switch (nodeLookup(indexPath, address, line, sizeof line)) {
    case NodeLookupStatus::found:
      break;
    case NodeLookupStatus::notListed:
      return NodeInfoStatus::unlisted;
    default:
      return NodeInfoStatus::error;
  }

  std::string_view text(line);
  std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return NodeInfoStatus::error;
  Tokenizer tokens(text.substr(comma + 1));
  std::optional<std::string_view> number = tokens.next(",");
  std::optional<std::string_view> name = tokens.next(",");
  std::optional<std::string_view> location = tokens.next(",");
  std::optional<std::string_view> sysop = tokens.next(",");
  if (!number || !name || !location || !sysop) return NodeInfoStatus::error;

  NodeInfo result;
  result.name = underscoresToBlanks(*name);
  result.location = underscoresToBlanks(*location);
  result.sysop = underscoresToBlanks(*sysop);
  while (std::optional<std::string_view> token = tokens.next(",\n")) {
    if (*token == "CM") result.cm = true;
    if (*token == "LO") result.lo = true;
    if (*token == "MO") result.mo = true;
  }
  result.line = std::string(text);
  *info = std::move(result);
  return NodeInfoStatus::ok;
}

}  // namespace kelpanto::nodelist
