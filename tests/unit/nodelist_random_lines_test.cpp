// Nodelist lines of random commas, flags, underscores and bytes, read at
// random offsets: both questions answer with one of their words or a field
// and never read outside the line (the sanitizer build watches).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "nodelist/node_info.h"
#include "nodelist/nodelist_query.h"
#include "nodelist_fixture.h"
#include "test_support.h"

namespace {

using namespace kelpanto;

TEST(RandomNodelistLines, EveryQuestionGetsADefinedAnswer) {
  kelpanto::testing::TempDir dir;
  const std::string list = dir.file("list.txt");
  const std::string index = dir.file("list.idx");
  // The fixed seed draws the same lines and offsets on each run, so a failing round can be
  // repeated.
  std::mt19937 random(45);
  static const char* const kPieces[] = {",",  ",,",   "CM",  "MO", "LO", "_",     "\r\n",
                                        "\n", "\x1a", "Hub", "\r", "x",  ",CM\n", ",MO"};
  for (int round = 0; round < 200; ++round) {
    std::string text;
    std::size_t size = random() % 1500;
    // size is a lower bound: the last piece may carry the text one to three bytes past it, and a
    // size of 0 leaves the list file empty.
    while (text.size() < size)
      text += random() % 4 == 0
                  ? std::string(1, static_cast<char>(random() % 256))
                  : std::string(kPieces[random() % (sizeof kPieces / sizeof *kPieces)]);
    kelpanto::testing::writeFile(list, text);
    // The offset runs from 0 to text.size() + 2, so a line may start in mid-field, at the very end
    // of the file or up to two bytes beyond it.
    std::uint32_t offset = static_cast<std::uint32_t>(random() % (text.size() + 3));
    // The index itself stays well formed and points 2:250/10 at the random offset, so the lookup
    // gets as far as reading the line.
    kelpanto::testing::writeFile(
        index, kelpanto::testing::indexHeader(1) + kelpanto::testing::fileEntry(list) +
                   kelpanto::testing::indexRecord(2, 250, 10, 0, 1, offset));
    for (const char* keyword : {"Sysop", "Host", "Node", "Location", "String"})
      EXPECT_LE(nodelist::nodelistQuery(index.c_str(), "2:250/10", keyword).value.size(), 599u);
    for (const char* flag : {"CM", "MO", "LO"}) {
      nodelist::NodelistAnswer answer = nodelist::nodelistQuery(index.c_str(), "2:250/10", flag);
      if (answer.status == nodelist::NodelistQueryStatus::answered) {
        EXPECT_TRUE(answer.value == "YES" || answer.value == "NO") << answer.value;
      } else {
        EXPECT_EQ(answer.value, "");
      }
    }
    nodelist::NodeInfo info;
    nodelist::NodeInfoStatus result = nodelist::nodeInfo(index.c_str(), "2:250/10", &info);
    // The node is in a sound index, so whatever the line holds, the result must not blame the
    // index or call the node unlisted.
    EXPECT_NE(result, nodelist::NodeInfoStatus::invalid);
    EXPECT_NE(result, nodelist::NodeInfoStatus::unlisted);
    if (result == nodelist::NodeInfoStatus::ok) {
      EXPECT_LE(info.line.size(), 599u);
    }
  }
}

}  // namespace
