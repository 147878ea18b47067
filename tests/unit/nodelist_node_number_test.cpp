// A nodelist line's number field: five digits at most, leading zeros
// included, 0 to 65535; any other text skips the line with its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodelist/nodelist_compiler.h"

namespace {

using namespace kelpanto;

TEST(NodelistNodeNumber, DigitsAloneUpTo65535) {
  struct Row {
    const char* number;
    const char* address;  // "": the line is skipped
  };
  const Row rows[] = {
      {"1", "2:2/1"}, {"00001", "2:2/1"}, {"65535", "2:2/65535"},
      {"0", "2:2/0"}, {"000001", ""},     {"65536", ""},
      {"99999", ""},  {"", ""},           {"+1", ""},
      {"-1", ""},     {" 1", ""},         {"1 ", ""},
      {"1x", ""},     {"0x1", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    std::string text = "Zone,2,Z,L,S,P,300\n," + std::string(row.number) + ",N,L,S,P,300\n";
    std::vector<nodelist::ListedLine> lines;
    std::vector<std::string> messages;
    nodelist::CompileSummary summary;
    nodelist::parseNodelist(text, "list", 1, &lines, &messages, &summary);
    ASSERT_FALSE(lines.empty());
    if (*row.address == 0) {
      EXPECT_EQ(lines.size(), 1u);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find("is not 0 to 65535"), std::string::npos) << messages[0];
    } else {
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[1].address.text().view(), row.address);
    }
  }
}

}  // namespace
