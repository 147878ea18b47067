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

// Runs up to this long are searched by trying each string position in turn:
// at most this many comparisons per position, whatever the pattern.
constexpr std::size_t kDirectSearchLimit = 32;

std::size_t directSearch(std::string_view string, std::size_t from, std::string_view run,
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

// First occurrence of run in the string at or after from; npos when none.
// A long run is found in one pass over the string (Knuth, Morris and
// Pratt): trying each position in turn would cost the run's length at
// every position where most of it matches ("*" and 20,000 "a" and a "b"
// against a megabyte of "a" took seconds). It finds the same first
// occurrence, so the answers stay as they were.
std::size_t findRun(std::string_view string, std::size_t from, std::string_view run,
                    bool ignoreCase) {
  if (run.size() <= kDirectSearchLimit) return directSearch(string, from, run, ignoreCase);
  // border[i]: the length of the longest proper prefix of run[0..i] that
  // also ends there, where the search resumes after a mismatch.
  std::unique_ptr<std::size_t[]> border(new (std::nothrow) std::size_t[run.size()]);
  if (!border) return directSearch(string, from, run, ignoreCase);  // slower, same answer
  auto at = [&](std::string_view text, std::size_t i) {
    return fold(static_cast<unsigned char>(text[i]), ignoreCase);
  };
  border[0] = 0;
  for (std::size_t i = 1, k = 0; i < run.size(); ++i) {
    while (k > 0 && at(run, i) != at(run, k)) k = border[k - 1];
    if (at(run, i) == at(run, k)) ++k;
    border[i] = k;
  }
  for (std::size_t i = from, k = 0; i < string.size(); ++i) {
    while (k > 0 && at(string, i) != at(run, k)) k = border[k - 1];
    if (at(string, i) == at(run, k)) ++k;
    if (k == run.size()) return i + 1 - run.size();
  }
  return std::string_view::npos;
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
