#include "outbound/node_address.h"

#include <cstdint>

namespace kelpanto::outbound {

namespace {

// Digits from p on as one number of at most 65535; p moves past them.
bool readNumber(const char*& p, std::uint16_t* value) {
  std::uint32_t number = 0;
  const char* start = p;
  while (*p >= '0' && *p <= '9') {
    number = number * 10 + static_cast<std::uint32_t>(*p - '0');
    if (number > 0xFFFF) return false;
    ++p;
  }
  if (p == start) return false;
  *value = static_cast<std::uint16_t>(number);
  return true;
}

bool isDomainCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

}  // namespace

bool parseNodeAddress(const char* text, msgbase::FtnAddress* address, std::string* domain) {
  if (text == nullptr) return false;
  const char* p = text;
  msgbase::FtnAddress read;
  if (!readNumber(p, &read.zone) || *p++ != ':') return false;
  if (!readNumber(p, &read.net) || *p++ != '/') return false;
  if (!readNumber(p, &read.node)) return false;
  if (*p == '.' && (++p, !readNumber(p, &read.point))) return false;
  std::string readDomain;
  if (*p == '@') {
    const char* start = ++p;
    while (isDomainCharacter(*p)) ++p;
    if (p == start) return false;
    readDomain.assign(start, p);
  }
  if (*p != 0 || read.zone == 0) return false;
  *address = read;
  *domain = std::move(readDomain);
  return true;
}

}  // namespace kelpanto::outbound
