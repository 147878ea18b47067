// Letter case as the system has always compared it: only a to z and A to Z
// pair up; bytes above 127 and every other sign stay as they are, whatever
// the locale.
#pragma once

#include <string_view>

namespace kelpanto::text {

constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  return true;
}

}  // namespace kelpanto::text
