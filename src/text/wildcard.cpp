#include "text/wildcard.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "text/ascii.h"

namespace kelpanto::text {

namespace {

unsigned char fold(unsigned char c, bool ignoreCase) {
  return ignoreCase ? static_cast<unsigned char>(asciiUpper(static_cast<char>(c))) : c;
}

// First occurrence of run in the string at or after from; npos when none.
std::size_t findRun(std::string_view string, std::size_t from, std::string_view run,
                    bool ignoreCase) {
  auto equal = [ignoreCase](char a, char b) {
    return fold(static_cast<unsigned char>(a), ignoreCase) ==
           fold(static_cast<unsigned char>(b), ignoreCase);
  };
  auto at = std::search(string.begin() + static_cast<std::ptrdiff_t>(from), string.end(),
                        run.begin(), run.end(), equal);
  return at == string.end() ? std::string_view::npos
                            : static_cast<std::size_t>(at - string.begin());
}

}  // namespace

WildcardStatus wildcardMatch(const char* pattern, const char* string, WildcardRules rules) {
  if (pattern == nullptr || string == nullptr) return WildcardStatus::noMatch;
  if (*pattern == 0) return *string == 0 ? WildcardStatus::match : WildcardStatus::noMatch;

  // With "?" the pattern is rewritten as it is walked ("*?" becomes "?*"),
  // so those matchers work on a copy of their own.
  std::unique_ptr<char[]> copy;
  std::size_t patternLength = std::strlen(pattern);
  char* p = const_cast<char*>(pattern);
  if (rules.questionMark) {
    copy.reset(new (std::nothrow) char[patternLength + 1]);
    if (!copy) return WildcardStatus::noMemory;
    std::memcpy(copy.get(), pattern, patternLength + 1);
    p = copy.get();
  }
  const std::string_view s(string);
  auto endsRun = [&](char c) { return c == 0 || c == '*' || (rules.questionMark && c == '?'); };

  std::size_t pi = 0;
  std::size_t si = 0;
  for (;;) {
    char c = p[pi];
    if (c == 0) return si == s.size() ? WildcardStatus::match : WildcardStatus::noMatch;
    if (c != '*') {
      if (si == s.size()) return WildcardStatus::noMatch;
      if (!(rules.questionMark && c == '?') &&
          fold(static_cast<unsigned char>(c), rules.ignoreCase) !=
              fold(static_cast<unsigned char>(s[si]), rules.ignoreCase))
        return WildcardStatus::noMatch;
      ++pi;
      ++si;
      continue;
    }
    char d = p[pi + 1];
    if (d == 0) return WildcardStatus::match;
    if (d == '*') {
      ++pi;
      continue;
    }
    if (rules.questionMark && d == '?') {
      if (si == s.size()) return WildcardStatus::noMatch;
      std::swap(p[pi], p[pi + 1]);
      ++si;
      ++pi;  // onto the star, which now stands where the "?" stood
      continue;
    }
    std::size_t runStart = pi + 1;
    std::size_t runEnd = runStart;
    while (!endsRun(p[runEnd])) ++runEnd;
    std::size_t found =
        findRun(s, si, std::string_view(p + runStart, runEnd - runStart), rules.ignoreCase);
    if (found == std::string_view::npos) return WildcardStatus::noMatch;
    si = found + (runEnd - runStart);
    pi = runEnd;
  }
}

}  // namespace kelpanto::text
