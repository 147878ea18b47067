#include "nodelist/nodelist_query.h"

#include <cstring>
#include <string_view>

#include "msgbase/ftn_address.h"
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

// Field queries read up to 599 characters of the line; flag queries look at
// the first 299 only, so a flag standing further right is not seen.
constexpr std::size_t kFieldLineLength = 600;
constexpr std::size_t kFlagLineLength = 300;

const NodelistKeyword* findKeyword(const char* text) {
  if (text == nullptr) return nullptr;
  for (const NodelistKeyword& keyword : kKeywords)
    if (text::equalIgnoringAsciiCase(keyword.name, text)) return &keyword;
  return nullptr;
}

const char kError[] = "ERROR";

std::string field(const char* line, int number) {
  const char* p = line;
  for (int i = 0; i < number; ++i) {
    p = std::strchr(p, ',');
    if (p == nullptr) return kError;
    ++p;
  }
  std::string value(p, std::strcspn(p, ",\n"));
  for (char& c : value)
    if (c == '_') c = ' ';
  return value;
}

bool carriesFlag(const char* line, const char* flag) {
  char probe[5] = {',', flag[0], flag[1], ',', 0};
  if (std::strstr(line, probe) != nullptr) return true;
  probe[3] = '\n';
  return std::strstr(line, probe) != nullptr;
}

}  // namespace

std::string nodelistAnswer(const char* indexPath, const char* addressText, const char* keyword) {
  msgbase::FtnAddress address;
  address.parse(addressText);
  if (address.zone == 0) return kError;
  const NodelistKeyword* entry = findKeyword(keyword);
  if (entry == nullptr) return kError;

  char line[kFieldLineLength];
  std::size_t size = entry->kind == Kind::flag ? kFlagLineLength : kFieldLineLength;
  if (nodeLookup(indexPath, address, line, size) != NodeLookupStatus::found) return kError;
  switch (entry->kind) {
    case Kind::field:
      return field(line, entry->field);
    case Kind::flag:
      return carriesFlag(line, entry->flag) ? "YES" : "NO";
    case Kind::wholeLine:
      return line;
  }
  return kError;
}

}  // namespace kelpanto::nodelist
