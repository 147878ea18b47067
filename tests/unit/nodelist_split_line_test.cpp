// The one-pass splitting of a node's line against the plain reading of the
// rule it keeps: a separator-skipping tokenizer (strtok), commas for the
// first four tokens behind the keyword, commas and LFs after them.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "nodelist/node_info.h"

namespace {

using kelpanto::nodelist::NodeInfo;
using kelpanto::nodelist::NodeInfoStatus;
using kelpanto::nodelist::splitNodeLine;

// The defaults are the answer for a line that cannot be split: error, with empty fields and no
// flags.
struct Expected {
  NodeInfoStatus result = NodeInfoStatus::error;
  std::string sysop, name, location;
  bool cm = false, lo = false, mo = false;
};

std::string blanks(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '_') c = ' ';
  return out;
}

Expected byTheRule(std::string_view line) {
  Expected e;
  std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) return e;
  // The keyword is cut off by position, not read as a token, so it may be empty: in ",1,A,B,C" the
  // first token is still the number 1.
  std::string_view rest = line.substr(comma + 1);
  auto next = [&rest](std::string_view separators) -> std::optional<std::string_view> {
    // Skipping leading separators makes a run of them count as one, so ",,A" yields A and no empty
    // field.
    std::size_t start = rest.find_first_not_of(separators);
    if (start == std::string_view::npos) {
      rest = {};
      return std::nullopt;
    }
    std::size_t end = rest.find_first_of(separators, start);
    std::string_view token = rest.substr(start, end - start);
    // Only the one separator that ended the token is consumed; the next call may use another set.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return token;
  };
  // The declarators are initialised from left to right, so each call takes the token after the
  // previous one. An LF does not end these four: ",1,A,B,C\nCM,LO" gives the sysop "C\nCM", and
  // only LO is a flag.
  auto number = next(","), name = next(","), location = next(","), sysop = next(",");
  if (!number || !name || !location || !sysop) return e;
  e.result = NodeInfoStatus::ok;
  e.name = blanks(*name);
  e.location = blanks(*location);
  e.sysop = blanks(*sysop);
  // Flags match as whole tokens in exact case, so CMX and cm set nothing.
  while (auto token = next(",\n")) {
    e.cm |= *token == "CM";
    e.lo |= *token == "LO";
    e.mo |= *token == "MO";
  }
  return e;
}

void expectSame(const std::string& line) {
  Expected e = byTheRule(line);
  NodeInfo info;
  // The marker shows whether a refused line leaves the caller's sysop alone.
  info.sysop = "untouched";
  ASSERT_EQ(splitNodeLine(line, &info), e.result) << line;
  if (e.result != NodeInfoStatus::ok) {
    EXPECT_EQ(info.sysop, "untouched") << line;
    return;
  }
  EXPECT_EQ(info.line, line);
  EXPECT_EQ(info.sysop, e.sysop) << line;
  EXPECT_EQ(info.name, e.name) << line;
  EXPECT_EQ(info.location, e.location) << line;
  EXPECT_EQ(info.cm, e.cm) << line;
  EXPECT_EQ(info.lo, e.lo) << line;
  EXPECT_EQ(info.mo, e.mo) << line;
}

TEST(NodelistSplitLine, ChosenLines) {
  const char* lines[] = {
      "Hub,10,Some_BBS,Any_Town,Sam_Sysop,1-2-3,300,CM,XA\n",
      ",1,A,B,C\n",
      ",1,A,B,C",
      ",1,A,B,C,\n",
      ",1,A,B\n",
      ",,,1,,A,,B,,C,,MO,,LO\n",
      ",1,A,B,C,CM\nMO,LO",
      ",1,A,B,C,\nCM\n",
      ",1,A,B,C,CMX,XCM,cm,C,M,MO",
      ",1,A,B,C\nCM,LO",
      "no comma at all\n",
      ",",
      ",,,,,,,",
      "Zone,2,CM,LO,MO,CM,LO,MO",
  };
  for (const char* line : lines) expectSame(line);
}

// Lines put together from the pieces that matter to the splitting.
TEST(NodelistSplitLine, RandomLinesSplitAsTheRuleSays) {
  // The comma is listed three times so that more lines reach the four tokens a split needs.
  const char* pieces[] = {",", ",", ",", "\n", "CM", "LO", "MO", "_", "x", "Hub", "cm", "C", "M"};
  std::mt19937 random(14);
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    int count = static_cast<int>(random() % 16);
    for (int i = 0; i < count; ++i) line += pieces[random() % std::size(pieces)];
    expectSame(line);
  }
}

TEST(NodelistSplitLine, LongestLine) {
  // The parts add up to 3 + 200 + 1 + 200 + 1 + 191 + 3 = 599 characters, the longest line
  // accepted.
  std::string line = ",1," + std::string(200, 'N') + "," + std::string(200, 'L') + "," +
                     std::string(191, '_') + ",MO";
  ASSERT_EQ(line.size(), 599u);
  expectSame(line);
  // At 600 characters the line is refused, and the null output must not be written to on the way.
  EXPECT_EQ(splitNodeLine(line + "x", nullptr), NodeInfoStatus::error);
}

}  // namespace
