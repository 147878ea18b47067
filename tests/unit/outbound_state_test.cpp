// Reading the outbound back: what waits for each node and what keeps it.
#include "outbound/outbound_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using kelpanto::msgbase::FtnAddress;
using kelpanto::testing::le16;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;
using namespace kelpanto::outbound;

// The two files are 100 and 20 bytes, so a sum tells which of them were counted.
class OutboundState : public ::testing::Test {
 protected:
  OutboundState() {
    fs::create_directory(dir_.path() / "out");
    writeFile(dir_.file("a.zip"), std::string(100, 'a'));
    writeFile(dir_.file("b.zip"), std::string(20, 'b'));
  }
  std::string out(const std::string& name) const { return dir_.file("out/" + name); }
  // Reads with default zone 2. The check is an EXPECT because an ASSERT cannot stand in a function
  // that returns a value.
  std::vector<NodeState> read() const {
    std::vector<NodeState> nodes;
    EXPECT_TRUE(readOutboundState({dir_.file("out"), 2}, &nodes));
    return nodes;
  }
  TempDir dir_;
};

TEST_F(OutboundState, LiveLinesFlavoursPacketsAndFlags) {
  std::string a = dir_.file("a.zip"), b = dir_.file("b.zip");
  // One line sent already (binkd put "~" over its first byte), one "!" line,
  // one file that is gone (counts, with no bytes).
  writeFile(out("139c0001.flo"), "~" + a.substr(1) + "\n^" + a + "\n#" + b + "\n!" + b + "\n");
  // The upper-case name belongs to the same node, and the CR and the empty line must not become
  // part of a path.
  writeFile(out("139C0001.CLO"), dir_.file("gone.zip") + "\r\n\n");
  writeFile(out("139c0001.out"), std::string(60, 'p'));
  writeFile(out("139c0001.hut"), std::string(40, 'p'));
  writeFile(out("139c0001.bsy"), "123\n");
  std::vector<NodeState> nodes = read();
  ASSERT_EQ(nodes.size(), 1u);
  const NodeState& node = nodes[0];
  EXPECT_EQ(node.address, FtnAddress(2, 5020, 1));
  // C comes from the ".CLO", F from the ".flo" and the ".out", H from the ".hut" alone: packets
  // add their flavour too, and a letter appears once.
  EXPECT_EQ(node.flavours, "CFH");
  // The "^" line, the "#" line and the missing file count; the "~" and "!" lines do not. The bytes
  // are 100 + 20 + 0.
  EXPECT_EQ(node.files, 3u);
  EXPECT_EQ(node.bytes, 120u);
  // Packets are summed apart from the files: 60 + 40.
  EXPECT_EQ(node.mailBytes, 100u);
  EXPECT_TRUE(node.busy);
  EXPECT_FALSE(node.calling);
  // 0 stands for no hold.
  EXPECT_EQ(node.heldUntil, 0);
}

TEST_F(OutboundState, NodesOfEveryFolderInAddressOrder) {
  std::string a = dir_.file("a.zip");
  // An empty flow file is a poll, so the node is listed although it has 0 files.
  writeFile(out("00010002.dlo"), "");
  fs::create_directory(out("139c0001.pnt"));
  writeFile(out("139c0001.pnt/00000007.ilo"), a + "\n");
  fs::create_directory(dir_.file("out.003"));
  writeFile(dir_.file("out.003/00040005.req"), "FILES\n");
  fs::create_directory(dir_.file("OUT.FFF"));
  writeFile(dir_.file("OUT.FFF/FFFFFFFF.HLO"), a + "\n");
  // Not read: binkd does not look in the default zone's own OUT.zzz, nor at
  // names of other shapes.
  fs::create_directory(dir_.file("out.002"));
  writeFile(dir_.file("out.002/00010003.flo"), a + "\n");
  writeFile(out("notes.txt"), "x");
  // A point's name is its number in eight digits, which starts with 0000 because a point has 16
  // bits.
  writeFile(out("139c0001.pnt/12340007.flo"), a + "\n");
  // A zone folder needs three hex digits, so this one is passed over.
  fs::create_directory(dir_.file("out.3"));
  writeFile(dir_.file("out.3/00010001.flo"), a + "\n");
  std::vector<NodeState> nodes = read();
  std::string seen;
  for (const NodeState& node : nodes) seen += std::string(node.address.text().view()) + " ";
  ASSERT_EQ(nodes.size(), 4u) << seen;
  // The order is by zone, then net, node and point, whatever folder a node was found in.
  EXPECT_EQ(nodes[0].address, FtnAddress(2, 1, 2));
  EXPECT_EQ(nodes[0].flavours, "D");
  EXPECT_EQ(nodes[0].files, 0u);
  EXPECT_EQ(nodes[1].address, FtnAddress(2, 5020, 1, 7));
  EXPECT_EQ(nodes[1].flavours, "I");
  EXPECT_EQ(nodes[1].bytes, 100u);
  EXPECT_EQ(nodes[2].address, FtnAddress(3, 4, 5));
  EXPECT_TRUE(nodes[2].request);
  // A request file has no flavour of its own, yet it is enough to list the node.
  EXPECT_EQ(nodes[2].flavours, "");
  EXPECT_EQ(nodes[3].address, FtnAddress(4095, 65535, 65535));
  EXPECT_EQ(nodes[3].flavours, "H");
}

TEST_F(OutboundState, HoldsAndCallRecords) {
  // Taken once, so the time written to the hold file and the one expected are the same number.
  std::int64_t now = kelpanto::platform::operations().currentTime();
  writeFile(out("00010001.dlo"), "");
  // A hold file contains the end of the hold as decimal seconds.
  writeFile(out("00010001.hld"), std::to_string(now + 600));
  writeFile(out("00010001.try"), le16(0) + le16(0) +
                                     "\x12"
                                     "Connection refused");
  writeFile(out("00010002.dlo"), "");
  writeFile(out("00010002.try"), le16(4) + le16(2) +
                                     "\x12"
                                     "Connection refused");
  writeFile(out("00010003.dlo"), "");
  writeFile(out("00010003.try"), le16(5) + le16(0) +
                                     "\x0b"
                                     "CONNECT/BND");
  writeFile(out("00010003.hld"), std::to_string(now - 10));  // passed: no longer held
  // Only a call record: binkd keeps one for every node it called; nothing waits.
  writeFile(out("00010004.try"), le16(1) + le16(0) +
                                     "\x0b"
                                     "CONNECT/BND");
  std::vector<NodeState> nodes = read();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].heldUntil, now + 600);
  // Both counts are 0 here, yet the text is still reported as a failure.
  EXPECT_EQ(lastFailure(nodes[0].calls), "Connection refused");
  EXPECT_EQ(nodes[1].calls.failedCalls, 2u);
  EXPECT_EQ(lastFailure(nodes[1].calls), "Connection refused");
  EXPECT_EQ(nodes[1].heldUntil, 0);
  EXPECT_EQ(nodes[2].calls.goodSessions, 5u);
  EXPECT_EQ(lastFailure(nodes[2].calls), "");
  // A hold that has passed reads the same as none.
  EXPECT_EQ(nodes[2].heldUntil, 0);
}

TEST_F(OutboundState, AnOutboundThatCannotBeReadIsAFailure) {
  std::vector<NodeState> nodes;
  EXPECT_FALSE(readOutboundState({dir_.file("missing"), 2}, &nodes));
  // The folder exists here, so the default zone alone is refused; it must lie in 1 to 4095.
  EXPECT_FALSE(readOutboundState({dir_.file("out"), 0}, &nodes));
  EXPECT_FALSE(readOutboundState({dir_.file("out"), 4096}, &nodes));
  // An empty outbound is a success with no nodes, which a caller can tell from one that could not
  // be read.
  EXPECT_TRUE(readOutboundState({dir_.file("out"), 2}, &nodes));
  EXPECT_TRUE(nodes.empty());
}

TEST(OutboundFlowLines, LiveLinesTakeTheirPrefixOff) {
  // "^", "#", "-" and "@" are taken off, while "~" and "!" drop the whole line. The last line
  // counts even without a line end.
  EXPECT_EQ(liveFlowPaths("/a\n^/b\r\n#/c\n~/d\n!/e\n-/f\n@/g\n\n/h"),
            (std::vector<std::string>{"/a", "/b", "/c", "/f", "/g", "/h"}));
  EXPECT_TRUE(liveFlowPaths("").empty());
  // A prefix with nothing behind it names no file.
  EXPECT_TRUE(liveFlowPaths("^\n\n").empty());
}

}  // namespace
