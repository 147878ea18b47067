// Long literal runs are found in one pass; the answers are those of the
// matcher that tried each string position in turn, kept here as the oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "kelpanto.h"

namespace {

char fold(char c, bool ignoreCase) {
  return ignoreCase && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The single-pass matcher as it was written first: the same walk, each
// literal run looked for with std::search at every position in turn.
int positionByPosition(std::string pattern, std::string_view s, bool q, bool ignoreCase) {
  if (pattern.empty()) return s.empty() ? 1 : 0;
  auto equal = [ignoreCase](char a, char b) { return fold(a, ignoreCase) == fold(b, ignoreCase); };
  auto endsRun = [&](std::size_t i) {
    return i == pattern.size() || pattern[i] == '*' || (q && pattern[i] == '?');
  };
  std::size_t pi = 0, si = 0;
  for (;;) {
    if (pi == pattern.size()) return si == s.size() ? 1 : 0;
    char c = pattern[pi];
    if (c != '*') {
      if (si == s.size()) return 0;
      if (!(q && c == '?') && !equal(c, s[si])) return 0;
      ++pi;
      ++si;
      continue;
    }
    if (pi + 1 == pattern.size()) return 1;
    char d = pattern[pi + 1];
    if (d == '*') {
      ++pi;
      continue;
    }
    if (q && d == '?') {
      if (si == s.size()) return 0;
      std::swap(pattern[pi], pattern[pi + 1]);
      ++si;
      ++pi;
      continue;
    }
    std::size_t end = pi + 1;
    while (!endsRun(end)) ++end;
    auto at = std::search(s.begin() + static_cast<std::ptrdiff_t>(si), s.end(),
                          pattern.begin() + static_cast<std::ptrdiff_t>(pi + 1),
                          pattern.begin() + static_cast<std::ptrdiff_t>(end), equal);
    if (at == s.end()) return 0;
    si = static_cast<std::size_t>(at - s.begin()) + (end - pi - 1);
    pi = end;
  }
}

struct Matcher {
  int32_t (*function)(const char*, const char*);
  bool q, ignoreCase;
  const char* name;
};
constexpr Matcher kMatchers[] = {{KELWILDCARD, false, false, "basic"},
                                 {KELWILDCARDI, false, true, "I"},
                                 {KELWILDCARDQ, true, false, "Q"},
                                 {KELWILDCARDQI, true, true, "QI"}};

// Texts of few letters repeat themselves, which is where a run's search
// must fall back inside a partial match; runs of 40 and more characters
// take the one-pass search, shorter ones the direct one.
TEST(WildcardLongRuns, SameAnswersAsPositionByPosition) {
  std::mt19937 random(17);
  const std::string letters = "aAbB?*";
  auto text = [&](std::size_t length, std::size_t alphabet) {
    std::string t;
    for (std::size_t i = 0; i < length; ++i) t += letters[random() % alphabet];
    return t;
  };
  int matches = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string s = text(random() % 400, 4);
    std::string pattern;
    int pieces = 1 + static_cast<int>(random() % 4);
    for (int p = 0; p < pieces; ++p) {
      pattern += text(random() % 3, 6);  // stars and question marks among letters
      // A run copied from the string, sometimes changed at its end, so
      // that long partial matches occur.
      std::size_t length = random() % 80;
      std::size_t from = s.empty() ? 0 : random() % s.size();
      std::string run = s.substr(from, length);
      if (!run.empty() && random() % 3 == 0) run.back() = letters[random() % 4];
      pattern += run;
    }
    for (const Matcher& m : kMatchers) {
      int expected = positionByPosition(pattern, s, m.q, m.ignoreCase);
      matches += expected;
      ASSERT_EQ(m.function(pattern.c_str(), s.c_str()), expected)
          << m.name << " pattern [" << pattern << "] string [" << s << "]";
    }
  }
  EXPECT_GT(matches, 100);  // the rounds are not all misses
}

// The case that took seconds: a long run that almost matches everywhere.
TEST(WildcardLongRuns, AlmostMatchingRunOverALongString) {
  const std::string run = std::string(20000, 'a') + "b";
  std::string s(1 << 20, 'a');
  for (const Matcher& m : kMatchers) {
    EXPECT_EQ(m.function(("*" + run).c_str(), s.c_str()), 0) << m.name;
  }
  s += "b";
  for (const Matcher& m : kMatchers) {
    EXPECT_EQ(m.function(("*" + run).c_str(), s.c_str()), 1) << m.name;
    EXPECT_EQ(m.function(("*A" + run).c_str(), s.c_str()), m.ignoreCase ? 1 : 0) << m.name;
    EXPECT_EQ(m.function(("*" + run + "*").c_str(), s.c_str()), 1) << m.name;
    EXPECT_EQ(m.function(("*" + run + "?").c_str(), s.c_str()), 0) << m.name;
  }
  // The first occurrence is final: an earlier one leaves too little after it.
  std::string twice = "x" + std::string(40, 'a') + "yz" + std::string(40, 'a') + "y";
  std::string pattern = "*" + std::string(40, 'a') + "y";
  for (const Matcher& m : kMatchers)
    EXPECT_EQ(m.function(pattern.c_str(), twice.c_str()), 0) << m.name;
}

}  // namespace
