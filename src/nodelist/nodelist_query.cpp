#include "nodelist/nodelist_query.h"

#include <cstring>
#include <string_view>

#include "msgbase/ftn_address.h"
#include "nodelist/node_line.h"
#include "nodelist/node_lookup.h"
#include "text/ascii.h"

namespace kelpanto::nodelist {

namespace {

enum class Kind { field, flag, wholeLine };

struct NodelistKeyword {
  const char* name;
  Kind kind;
  int field;         // the comma count that leads to the field
  const char* flag;  // the flag's letters as they stand in the nodelist
};

constexpr NodelistKeyword kKeywords[] = {
    {"Sysop", Kind::field, 4, nullptr}, {"Host", Kind::field, 2, nullptr},
    {"Node", Kind::field, 2, nullptr},  {"Location", Kind::field, 3, nullptr},
    {"CM", Kind::flag, 0, "CM"},        {"MO", Kind::flag, 0, "MO"},
    {"LO", Kind::flag, 0, "LO"},        {"String", Kind::wholeLine, 0, nullptr},
};

// Flag queries have always looked at the first 299 characters of the line
// only, so a flag standing further right is not seen.
constexpr std::size_t kFlagLineBufferSize = 300;
static_assert(kFlagLineBufferSize <= kLineBufferSize);

const NodelistKeyword* findKeyword(const char* text) {
  if (text == nullptr) return nullptr;
  for (const NodelistKeyword& keyword : kKeywords)
    if (text::equalIgnoringAsciiCase(keyword.name, text)) return &keyword;
  return nullptr;
}

NodelistAnswer field(const char* line, int number) {
  const char* p = line;
  for (int i = 0; i < number; ++i) {
    p = std::strchr(p, ',');
    if (p == nullptr) return {NodelistQueryStatus::noSuchField, {}};
    ++p;
  }
  return {NodelistQueryStatus::answered,
          underscoresToBlanks(std::string_view(p, std::strcspn(p, ",\n")))};
}

bool carriesFlag(const char* line, const char* flag) {
  char probe[5] = {',', flag[0], flag[1], ',', 0};
  if (std::strstr(line, probe) != nullptr) return true;
  probe[3] = '\n';
  return std::strstr(line, probe) != nullptr;
}

NodelistQueryStatus fromLookup(NodeLookupStatus status) {
  switch (status) {
    case NodeLookupStatus::found:
      break;
    case NodeLookupStatus::indexUnreadable:
      return NodelistQueryStatus::indexUnreadable;
    case NodeLookupStatus::notListed:
      return NodelistQueryStatus::notListed;
    case NodeLookupStatus::nodelistUnreadable:
      return NodelistQueryStatus::nodelistUnreadable;
  }
  return NodelistQueryStatus::answered;
}

}  // namespace

NodelistAnswer nodelistQuery(const char* indexPath, const char* addressText, const char* keyword) {
  msgbase::FtnAddress address;
  // Read whole: a mistyped address must not answer for another node.
  if (address.parseWhole(addressText) != msgbase::FtnAddress::Reading::ok)
    return {NodelistQueryStatus::invalidAddress, {}};
  const NodelistKeyword* entry = findKeyword(keyword);
  if (entry == nullptr) return {NodelistQueryStatus::unknownKeyword, {}};

  char line[kLineBufferSize];
  std::size_t size = entry->kind == Kind::flag ? kFlagLineBufferSize : kLineBufferSize;
  NodelistQueryStatus looked = fromLookup(nodeLookup(indexPath, address, line, size));
  if (looked != NodelistQueryStatus::answered) return {looked, {}};
  switch (entry->kind) {
    case Kind::field:
      return field(line, entry->field);
    case Kind::flag:
      return {NodelistQueryStatus::answered, carriesFlag(line, entry->flag) ? "YES" : "NO"};
    case Kind::wholeLine:
      break;
  }
  return {NodelistQueryStatus::answered, line};
}

}  // namespace kelpanto::nodelist
