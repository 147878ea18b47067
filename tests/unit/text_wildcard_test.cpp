#include <gtest/gtest.h>

#include <string>

#include "kelpanto.h"

namespace {

struct Row {
  const char* pattern;
  const char* string;
  int basic, i, q, qi;
};

// Pattern, string, and the answers of the four matchers.
constexpr Row kRows[] = {
    {"", "", 1, 1, 1, 1},
    {"", "abc", 0, 0, 0, 0},
    {"*", "", 1, 1, 1, 1},
    {"*", "abc", 1, 1, 1, 1},
    {"abc", "abc", 1, 1, 1, 1},
    {"abc", "ABC", 0, 1, 0, 1},
    {"abc", "abcd", 0, 0, 0, 0},
    {"a*", "a", 1, 1, 1, 1},
    {"*c", "abc", 1, 1, 1, 1},
    {"**b", "ab", 1, 1, 1, 1},
    {"a*b*c", "aXbYc", 1, 1, 1, 1},
    {"a*b*c", "abcbc", 0, 0, 0, 0},
    {"*a", "aXa", 0, 0, 0, 0},
    {"*.txt", "a.txt", 1, 1, 1, 1},
    {"*.txt", "a.txt.txt", 0, 0, 0, 0},
    {"*.TXT", "file.txt", 0, 1, 0, 1},
    {"FILE.*", "file.txt", 0, 1, 0, 1},
    {"a?c", "abc", 0, 0, 1, 1},
    {"a?c", "a?c", 1, 1, 1, 1},
    {"?", "", 0, 0, 0, 0},
    {"*?", "", 0, 0, 0, 0},
    {"*?", "x", 0, 0, 1, 1},
    {"a*?", "a", 0, 0, 0, 0},
    {"*??", "ab", 0, 0, 1, 1},
    {"*?c", "abc", 0, 0, 1, 1},
    {"*b?d", "abcd", 0, 0, 1, 1},
    {"*b?d", "abxbcd", 0, 0, 0, 0},
    // Only a to z fold: bytes above 127 and other signs compare as they are.
    {"\xe4*", "\xc4x", 0, 0, 0, 0},
    {"[*]", "[X]", 1, 1, 1, 1},
    {"*?*", "", 0, 0, 0, 0},
    {"ab", "a", 0, 0, 0, 0},
};

TEST(Wildcard, TableOfCases) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string("pattern '") + row.pattern + "' string '" + row.string + "'");
    EXPECT_EQ(KELWILDCARD(row.pattern, row.string), row.basic);
    EXPECT_EQ(KELWILDCARDI(row.pattern, row.string), row.i);
    EXPECT_EQ(KELWILDCARDQ(row.pattern, row.string), row.q);
    EXPECT_EQ(KELWILDCARDQI(row.pattern, row.string), row.qi);
  }
}

TEST(Wildcard, NullArgumentsNeverMatch) {
  for (auto matcher : {KELWILDCARD, KELWILDCARDI, KELWILDCARDQ, KELWILDCARDQI}) {
    EXPECT_EQ(matcher(nullptr, "abc"), 0);
    EXPECT_EQ(matcher("*", nullptr), 0);
    EXPECT_EQ(matcher(nullptr, nullptr), 0);
  }
}

TEST(Wildcard, LiteralRunsLongerThan255CharactersMatch) {
  std::string run(1000, 'x');
  run[999] = 'y';
  std::string pattern = "*" + run + "*";
  std::string string = "abc" + run + "def";
  EXPECT_EQ(KELWILDCARD(pattern.c_str(), string.c_str()), 1);
  EXPECT_EQ(KELWILDCARDQI(pattern.c_str(), string.c_str()), 1);
  string[500] = 'z';  // the run no longer occurs
  EXPECT_EQ(KELWILDCARD(pattern.c_str(), string.c_str()), 0);
  EXPECT_EQ(KELWILDCARDQ(pattern.c_str(), string.c_str()), 0);
}

TEST(Wildcard, QuestionMarkPatternIsLeftUnchanged) {
  // The Q matchers rewrite a copy, never the caller's pattern.
  char pattern[] = "*?c";
  EXPECT_EQ(KELWILDCARDQ(pattern, "abc"), 1);
  EXPECT_STREQ(pattern, "*?c");
}

}  // namespace
