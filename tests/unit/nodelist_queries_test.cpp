#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "nodelist/node_info.h"
#include "nodelist/nodelist_query.h"
#include "nodelist_fixture.h"
#include "platform/platform.h"
#include "rexx/handlers.h"
#include "rexx_test_support.h"
#include "test_support.h"

namespace {

using namespace kelpanto;
namespace kt = kelpanto::testing;
using kt::fileEntry;
using kt::indexHeader;
using kt::indexRecord;
using nodelist::NodeInfo;
using nodelist::NodeInfoResult;
using platform::Operations;
using platform::ScopedOperation;

const std::string kLongSysop = std::string(250, 'S') + "_end";
const std::string kLongLine = ",20,Long,Town," + kLongSysop + "," + std::string(500, '9') + "\n";
// A flag that stands only after the 299th character of its line.
const std::string kLateFlag = ",13,Late,Town,Sys,1-2," + std::string(290, '3') + ",CM,MO\n";

// Node 2:250/N for each line, in one text file; the last line of a second
// file ends without a line end.
const std::vector<std::pair<unsigned, std::string>> kLines = {
    {10, "Hub,10,Some_BBS,Any_Town,Sam_Sysop,49-30-5550100,300,CM,XA\n"},
    {11, ",11,Mo_Place,Town,Mo_Sysop,1-2-3,300,XA,MO\n"},
    {13, kLateFlag},
    {14, ",14,,Any_Town,Sam_Sysop,1-2-3,300\n"},
    {15, ",15,Short_Line,Any_Town\n"},
    {16, "Hub,16,Some_BBS,,Sam_Sysop,49-30-5550100,300,CM,XA\n"},
    {17, ",17,Both,Town,Sys,1-2,300,MO,LO\n"},
    {18, ",18,Lower,Town,Sys,1-2,300,mo,lo,cm\n"},
    {19, ",19,Ends,Town,Sam_Sysop\n"},
    {20, kLongLine},
    {21, "NoCommaAtAll\n"},
    {22, ",22,Near,Town,Sys,1-2,300,XCM,CMX,LOX\n"},
    {23, ",23,Phone,Town,Sys,CM,300\n"},
};
const std::string kLastLine = ",12,Last,Town,Sys,1-2,300,XA,MO";

class NodelistQueryTest : public ::testing::Test {
 protected:
  NodelistQueryTest() {
    std::string text, records;
    for (const auto& [node, line] : kLines) {
      records += indexRecord(2, 250, node, 0, 1, static_cast<std::uint32_t>(text.size()));
      if (node == 11) records += indexRecord(2, 250, 12, 0, 2, 0);  // sorted place of 12
      text += line;
    }
    kt::writeFile(dir_.file("nodelist.1"), text);
    kt::writeFile(dir_.file("nodelist.2"), kLastLine);
    kt::writeFile(index_, indexHeader(2) + fileEntry(dir_.file("nodelist.1")) +
                              fileEntry(dir_.file("nodelist.2")) + records);
  }

  std::string ask(const char* address, const char* keyword) {
    return nodelist::nodelistAnswer(index_.c_str(), address, keyword);
  }

  kt::TempDir dir_;
  std::string index_ = dir_.file("nodes.idx");
};

TEST_F(NodelistQueryTest, NodelistAnswers) {
  struct Case {
    const char* address;
    const char* keyword;
    std::string expected;
  } cases[] = {
      {"2:250/10", "Sysop", "Sam Sysop"},
      {"2:250/10", "SYSOP", "Sam Sysop"},
      {"2:250/10", "sYsOp", "Sam Sysop"},
      {"2:250/10", "Host", "Some BBS"},
      {"2:250/10", "node", "Some BBS"},
      {"2:250/10", "Location", "Any Town"},
      {"2:250/10", "CM", "YES"},
      {"2:250/10", "cm", "YES"},
      {"2:250/10", "MO", "NO"},
      {"2:250/10", "LO", "NO"},
      {"2:250/10", "String", kLines[0].second},
      {"  2:250/10.0 trailing words", "Sysop", "Sam Sysop"},
      {"2:250/10", "Sysops", "ERROR"},
      {"2:250/10", "Phone", "ERROR"},
      {"2:250/10", "", "ERROR"},
      {"250/10", "Sysop", "ERROR"},
      {"0:250/10", "Sysop", "ERROR"},
      {"", "Sysop", "ERROR"},
      // A flag as the line's last field counts when the line ends there.
      {"2:250/11", "MO", "YES"},
      {"2:250/12", "MO", "NO"},  // the file ends without a line end
      {"2:250/12", "XA", "ERROR"},
      {"2:250/12", "String", kLastLine},
      {"2:250/13", "CM", "NO"},  // beyond the 299 characters a flag query sees
      {"2:250/13", "MO", "NO"},
      {"2:250/14", "Host", ""},
      {"2:250/14", "Node", ""},
      {"2:250/14", "Sysop", "Sam Sysop"},
      {"2:250/15", "Sysop", "ERROR"},
      {"2:250/15", "Location", "Any Town"},
      {"2:250/17", "MO", "YES"},
      {"2:250/17", "LO", "YES"},
      {"2:250/18", "MO", "NO"},
      {"2:250/19", "Sysop", "Sam Sysop"},
      {"2:250/20", "Sysop", std::string(250, 'S') + " end"},
      {"2:250/20", "String", kLongLine.substr(0, 599)},
      {"2:250/21", "Sysop", "ERROR"},
      {"2:250/21", "String", "NoCommaAtAll\n"},
      {"2:250/22", "CM", "NO"},
      {"2:250/22", "LO", "NO"},
      {"2:250/23", "CM", "YES"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ask(c.address, c.keyword), c.expected) << c.address << " " << c.keyword;
  for (const char* keyword : {"Sysop", "Host", "Node", "Location", "CM", "MO", "LO", "String"})
    EXPECT_EQ(ask("2:250/99", keyword), "ERROR") << keyword;
  EXPECT_EQ(nodelist::nodelistAnswer(index_.c_str(), nullptr, "Sysop"), "ERROR");
  EXPECT_EQ(nodelist::nodelistAnswer(index_.c_str(), "2:250/10", nullptr), "ERROR");
  EXPECT_EQ(nodelist::nodelistAnswer(nullptr, "2:250/10", "Sysop"), "ERROR");
}

int opens = 0;

TEST_F(NodelistQueryTest, BadAddressOrKeywordNeverOpensTheIndex) {
  ScopedOperation<int (*)(const char*, platform::OpenMode, unsigned)> counting(
      &Operations::openFile, [](const char* path, platform::OpenMode mode, unsigned permissions) {
        ++opens;
        return platform::posixOperations().openFile(path, mode, permissions);
      });
  opens = 0;
  EXPECT_EQ(ask("2:250/10", "Phone"), "ERROR");
  EXPECT_EQ(ask("250/10", "Sysop"), "ERROR");
  NodeInfo info;
  EXPECT_EQ(nodelist::nodeInfo(index_.c_str(), "250/10", &info), NodeInfoResult::invalid);
  EXPECT_EQ(opens, 0);
}

TEST_F(NodelistQueryTest, NodeinfoAnswers) {
  struct Case {
    const char* address;
    NodeInfoResult result;
    std::string sysop, name, location;
    bool cm, lo, mo;
  } cases[] = {
      {"2:250/10", NodeInfoResult::ok, "Sam Sysop", "Some BBS", "Any Town", true, false, false},
      // An empty field yields no token: the later fields move forward.
      {"2:250/16", NodeInfoResult::ok, "49-30-5550100", "Some BBS", "Sam Sysop", true, false,
       false},
      {"2:250/14", NodeInfoResult::ok, "1-2-3", "Any Town", "Sam Sysop", false, false, false},
      {"2:250/17", NodeInfoResult::ok, "Sys", "Both", "Town", false, true, true},
      {"2:250/18", NodeInfoResult::ok, "Sys", "Lower", "Town", false, false, false},
      {"2:250/19", NodeInfoResult::ok, "Sam Sysop\n", "Ends", "Town", false, false, false},
      {"2:250/13", NodeInfoResult::ok, "Sys", "Late", "Town", true, false, true},
      {"2:250/12", NodeInfoResult::ok, "Sys", "Last", "Town", false, false, true},
      {"2:250/22", NodeInfoResult::ok, "Sys", "Near", "Town", false, false, false},
      {"2:250/23", NodeInfoResult::ok, "Sys", "Phone", "Town", true, false, false},
      {"2:250/20", NodeInfoResult::ok, std::string(250, 'S') + " end", "Long", "Town", false, false,
       false},
      {"2:250/15", NodeInfoResult::error, "", "", "", false, false, false},
      {"2:250/21", NodeInfoResult::error, "", "", "", false, false, false},
      {"2:250/99", NodeInfoResult::unlisted, "", "", "", false, false, false},
      {"250/10", NodeInfoResult::invalid, "", "", "", false, false, false},
      {"0:250/10", NodeInfoResult::invalid, "", "", "", false, false, false},
      {"junk", NodeInfoResult::invalid, "", "", "", false, false, false},
  };
  for (const Case& c : cases) {
    NodeInfo info;
    info.sysop = "untouched";
    ASSERT_EQ(nodelist::nodeInfo(index_.c_str(), c.address, &info), c.result) << c.address;
    if (c.result != NodeInfoResult::ok) {
      EXPECT_EQ(info.sysop, "untouched");
      continue;
    }
    EXPECT_EQ(info.sysop, c.sysop) << c.address;
    EXPECT_EQ(info.name, c.name) << c.address;
    EXPECT_EQ(info.location, c.location) << c.address;
    EXPECT_EQ(info.cm, c.cm) << c.address;
    EXPECT_EQ(info.lo, c.lo) << c.address;
    EXPECT_EQ(info.mo, c.mo) << c.address;
  }
  NodeInfo info;
  ASSERT_EQ(nodelist::nodeInfo(index_.c_str(), "2:250/10", &info), NodeInfoResult::ok);
  EXPECT_EQ(info.line, kLines[0].second);
  ASSERT_EQ(nodelist::nodeInfo(index_.c_str(), "2:250/20", &info), NodeInfoResult::ok);
  EXPECT_EQ(info.line, kLongLine.substr(0, 599));
  EXPECT_EQ(nodelist::nodeInfo(nullptr, "2:250/10", &info), NodeInfoResult::error);
  EXPECT_EQ(nodelist::nodeInfo(nullptr, "250/10", &info), NodeInfoResult::invalid);
  EXPECT_EQ(nodelist::nodeInfo(dir_.file("missing").c_str(), "2:250/10", &info),
            NodeInfoResult::error);
}

class NodelistHandlerTest : public NodelistQueryTest {
 protected:
  kt::RecordedPool pool_;
};

TEST_F(NodelistHandlerTest, ArgumentCountOtherThanThreeIsAnIncorrectCall) {
  for (auto* handler : {&RXKELNODELIST, &RXKELNODEINFO}) {
    kt::RexxCall two{index_.c_str(), "2:250/10"};
    EXPECT_EQ(two.run(handler), 40u);
    kt::RexxCall four{index_.c_str(), "2:250/10", "Sysop", "x"};
    EXPECT_EQ(four.run(handler), 40u);
  }
  EXPECT_EQ(kt::RecordedPool::requests, 0);
}

TEST_F(NodelistHandlerTest, NodelistResultsLongerThanTheBufferComeWhole) {
  kt::RexxCall call{index_.c_str(), "2:250/20", "String"};
  ASSERT_EQ(call.run(&RXKELNODELIST), 0u);
  EXPECT_EQ(call.answer(), kLongLine.substr(0, 599));
  kt::RexxCall sysop{index_.c_str(), "2:250/20", "Sysop"};
  ASSERT_EQ(sysop.run(&RXKELNODELIST), 0u);
  EXPECT_EQ(sysop.answer(), std::string(250, 'S') + " end");
  kt::RexxCall omitted{index_.c_str(), nullptr, "Sysop"};
  ASSERT_EQ(omitted.run(&RXKELNODELIST), 0u);
  EXPECT_EQ(omitted.answer(), "ERROR");
}

TEST_F(NodelistHandlerTest, NodeinfoSetsSevenVariablesInOneRequest) {
  kt::RexxCall call{index_.c_str(), "2:250/10", "node"};
  ASSERT_EQ(call.run(&RXKELNODEINFO), 0u);
  EXPECT_EQ(call.answer(), "OK");
  EXPECT_EQ(kt::RecordedPool::requests, 1);
  EXPECT_EQ(kt::RecordedPool::names,
            (std::vector<std::string>{"node.SYSOP", "node.NAME", "node.LOCATION", "node.CM",
                                      "node.LO", "node.MO", "node.STR"}));
  EXPECT_EQ(kt::RecordedPool::values, (std::vector<std::string>{"Sam Sysop", "Some BBS", "Any Town",
                                                                "1", "0", "0", kLines[0].second}));
}

TEST_F(NodelistHandlerTest, NodeinfoStemAndValueLengths) {
  // A stem ending in a period gives two in a row; a stem of any length and
  // values far beyond 199 characters are passed whole.
  kt::RexxCall dotted{index_.c_str(), "2:250/10", "n."};
  ASSERT_EQ(dotted.run(&RXKELNODEINFO), 0u);
  EXPECT_EQ(kt::RecordedPool::names.front(), "n..SYSOP");
  kt::RecordedPool::names.clear();
  kt::RecordedPool::values.clear();
  std::string stem(300, 'q');
  kt::RexxCall longStem{index_.c_str(), "2:250/20", stem.c_str()};
  ASSERT_EQ(longStem.run(&RXKELNODEINFO), 0u);
  EXPECT_EQ(longStem.answer(), "OK");
  ASSERT_EQ(kt::RecordedPool::names.size(), 7u);
  EXPECT_EQ(kt::RecordedPool::names[2], stem + ".LOCATION");
  EXPECT_EQ(kt::RecordedPool::values[0], std::string(250, 'S') + " end");
  EXPECT_EQ(kt::RecordedPool::values[6], kLongLine.substr(0, 599));
  EXPECT_EQ(kt::RecordedPool::requests, 2);
}

TEST_F(NodelistHandlerTest, NodeinfoFailuresSetNothing) {
  struct Case {
    const char* index;
    const char* address;
    const char* stem;
    const char* word;
  } cases[] = {
      {index_.c_str(), "2:250/99", "n", "UNLISTED"},
      {index_.c_str(), "250/10", "n", "INVALID"},
      {nullptr, "250/10", "n", "INVALID"},
      {"/no/such/index", "250/10", "n", "INVALID"},
      {index_.c_str(), nullptr, "n", "INVALID"},
      {nullptr, "2:250/10", "n", "ERROR"},
      {"/no/such/index", "2:250/10", "n", "ERROR"},
      {index_.c_str(), "2:250/15", "n", "ERROR"},
      {index_.c_str(), "2:250/21", "n", "ERROR"},
      {index_.c_str(), "2:250/10", nullptr, "ERROR"},  // no stem to set
      {index_.c_str(), "250/10", nullptr, "ERROR"},
  };
  for (const Case& c : cases) {
    kt::RexxCall call{c.index, c.address, c.stem};
    ASSERT_EQ(call.run(&RXKELNODEINFO), 0u);
    EXPECT_EQ(call.answer(), c.word) << (c.address ? c.address : "(omitted)");
  }
  EXPECT_EQ(kt::RecordedPool::requests, 0);
}

}  // namespace
