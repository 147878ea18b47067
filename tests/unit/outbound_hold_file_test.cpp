// A hold file as the outbound's state reads it: binkd's time as its digits
// alone, anything after them ignored; a text that spells no time holds nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "outbound/outbound_state.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;
using namespace kelpanto::outbound;

TEST(OutboundHoldFile, TimeAsItsDigitsAlone) {
  std::int64_t now = kelpanto::platform::operations().currentTime();
  std::string soon = std::to_string(now + 600);
  struct Row {
    std::string text;
    std::int64_t held;  // 0: not held
  };
  const Row rows[] = {
      {soon, now + 600},
      {soon + "\n", now + 600},
      {soon + "\r\nmore", now + 600},
      {"000" + soon, now + 600},
      {"4102444800", 4102444800},  // 2100: a time past the 32-bit range
      {"9223372036854775807", INT64_MAX},
      {" " + soon, 0},
      {"+" + soon, 0},
      {"-" + soon, 0},
      {"", 0},
      {"soon", 0},
      {std::string(1, '\0') + soon, 0},
      {std::to_string(now - 10), 0},  // passed: no longer held
      {"9223372036854775808", 0},     // beyond any time there is: no time at all
      {"99999999999999999999", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "out");
    writeFile(dir.file("out/00010001.dlo"), "");
    writeFile(dir.file("out/00010001.hld"), row.text);
    std::vector<NodeState> nodes;
    ASSERT_TRUE(readOutboundState({dir.file("out"), 2}, &nodes));
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].heldUntil, row.held);
  }
}

}  // namespace
