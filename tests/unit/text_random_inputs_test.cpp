// Random patterns, strings and address texts: every answer is one of the
// defined ones and nothing reads outside its input (the sanitizer build
// watches).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "kelpanto.h"
#include "msgbase/ftn_address.h"

namespace {

std::string randomText(std::mt19937& random, const std::string& alphabet, std::size_t maxSize) {
  std::string text(random() % (maxSize + 1), ' ');
  for (char& c : text) c = alphabet[random() % alphabet.size()];
  return text;
}

TEST(RandomInputs, WildcardsAnswerZeroOrOne) {
  std::mt19937 random(22);
  const std::string alphabet = "ab*?*?aB.\xe4";
  for (int i = 0; i < 20000; ++i) {
    std::string pattern = randomText(random, alphabet, 12);
    std::string string = randomText(random, alphabet, 16);
    for (auto matcher : {KELWILDCARD, KELWILDCARDI, KELWILDCARDQ, KELWILDCARDQI}) {
      int32_t rc = matcher(pattern.c_str(), string.c_str());
      ASSERT_TRUE(rc == 0 || rc == 1) << pattern << " / " << string;
    }
    // A pattern without wildcards matches exactly itself.
    if (pattern.find_first_of("*?") == std::string::npos) {
      EXPECT_EQ(KELWILDCARDQ(pattern.c_str(), string.c_str()), pattern == string ? 1 : 0);
    }
  }
}

TEST(RandomInputs, AddressesParseToTextThatParsesBack) {
  std::mt19937 random(23);
  const std::string alphabet = "0123456789:/.  \t@x";
  for (int i = 0; i < 20000; ++i) {
    std::string text = randomText(random, alphabet, 60);
    kelpanto::msgbase::FtnAddress a;
    a.parse(text.c_str());
    std::string shown(a.text().view());
    kelpanto::msgbase::FtnAddress b;
    b.parse(shown.c_str());
    if (a.zone != 0 || a.net != 0 || a.node != 0) {
      EXPECT_EQ(a, b) << text;
    }
    EXPECT_LE(shown.size(), 23u);
  }
}

}  // namespace
