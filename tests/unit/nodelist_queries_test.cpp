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
using nodelist::NodeInfoStatus;
using nodelist::NodelistQueryStatus;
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
    {24, ",24,Err,Town,ERROR,1-2,300\n"},  // a field that reads like a failure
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

  nodelist::NodelistAnswer query(const char* address, const char* keyword,
                                 const char* index = nullptr) {
    return nodelist::nodelistQuery(index != nullptr ? index : index_.c_str(), address, keyword);
  }
  // What a script is given for the same question.
  std::string ask(const char* address, const char* keyword, const char* index = nullptr) {
    kt::RexxCall call{index != nullptr ? index : index_.c_str(), address, keyword};
    EXPECT_EQ(call.run(&RXKELNODELIST), 0u);
    return call.answer();
  }

  kt::TempDir dir_;
  std::string index_ = dir_.file("nodes.idx");
};

TEST_F(NodelistQueryTest, NodelistAnswers) {
  constexpr NodelistQueryStatus answered = NodelistQueryStatus::answered;
  constexpr NodelistQueryStatus badKeyword = NodelistQueryStatus::unknownKeyword;
  constexpr NodelistQueryStatus badAddress = NodelistQueryStatus::invalidAddress;
  constexpr NodelistQueryStatus noField = NodelistQueryStatus::noSuchField;
  // Every failure reaches the script as ERROR; the status tells them apart.
  struct Case {
    const char* address;
    const char* keyword;
    std::string expected;
    NodelistQueryStatus status;
  } cases[] = {
      {"2:250/10", "Sysop", "Sam Sysop", answered},
      {"2:250/10", "SYSOP", "Sam Sysop", answered},
      {"2:250/10", "sYsOp", "Sam Sysop", answered},
      {"2:250/10", "Host", "Some BBS", answered},
      {"2:250/10", "node", "Some BBS", answered},
      {"2:250/10", "Location", "Any Town", answered},
      {"2:250/10", "CM", "YES", answered},
      {"2:250/10", "cm", "YES", answered},
      {"2:250/10", "MO", "NO", answered},
      {"2:250/10", "LO", "NO", answered},
      {"2:250/10", "String", kLines[0].second, answered},
      {"  2:250/10.0 \t", "Sysop", "Sam Sysop", answered},
      // Text after the address is refused: it was another node's sysop once.
      {"  2:250/10.0 trailing words", "Sysop", "ERROR", badAddress},
      {"2:250/10", "Sysops", "ERROR", badKeyword},
      {"2:250/10", "Phone", "ERROR", badKeyword},
      {"2:250/10", "", "ERROR", badKeyword},
      {"250/10", "Sysop", "ERROR", badAddress},
      {"0:250/10", "Sysop", "ERROR", badAddress},
      {"", "Sysop", "ERROR", badAddress},
      // A flag as the line's last field counts when the line ends there.
      {"2:250/11", "MO", "YES", answered},
      {"2:250/12", "MO", "NO", answered},  // the file ends without a line end
      {"2:250/12", "XA", "ERROR", badKeyword},
      {"2:250/12", "String", kLastLine, answered},
      {"2:250/13", "CM", "NO", answered},  // beyond the 299 characters a flag query sees
      {"2:250/13", "MO", "NO", answered},
      {"2:250/14", "Host", "", answered},
      {"2:250/14", "Node", "", answered},
      {"2:250/14", "Sysop", "Sam Sysop", answered},
      {"2:250/15", "Sysop", "ERROR", noField},
      {"2:250/15", "Location", "Any Town", answered},
      {"2:250/17", "MO", "YES", answered},
      {"2:250/17", "LO", "YES", answered},
      {"2:250/18", "MO", "NO", answered},
      {"2:250/19", "Sysop", "Sam Sysop", answered},
      {"2:250/20", "Sysop", std::string(250, 'S') + " end", answered},
      {"2:250/20", "String", kLongLine.substr(0, 599), answered},
      {"2:250/21", "Sysop", "ERROR", noField},
      {"2:250/21", "String", "NoCommaAtAll\n", answered},
      {"2:250/22", "CM", "NO", answered},
      {"2:250/22", "LO", "NO", answered},
      {"2:250/23", "CM", "YES", answered},
      {"2:250/24", "Sysop", "ERROR", answered},  // the field's own text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address) + " " + c.keyword);
    nodelist::NodelistAnswer answer = query(c.address, c.keyword);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.value, c.status == answered ? c.expected : "");
    EXPECT_EQ(ask(c.address, c.keyword), c.expected);
  }
  for (const char* keyword : {"Sysop", "Host", "Node", "Location", "CM", "MO", "LO", "String"}) {
    EXPECT_EQ(query("2:250/99", keyword).status, NodelistQueryStatus::notListed) << keyword;
    EXPECT_EQ(ask("2:250/99", keyword), "ERROR") << keyword;
  }
  EXPECT_EQ(query(nullptr, "Sysop").status, badAddress);
  EXPECT_EQ(ask(nullptr, "Sysop"), "ERROR");
  EXPECT_EQ(query("2:250/10", nullptr).status, badKeyword);
  EXPECT_EQ(ask("2:250/10", nullptr), "ERROR");
  EXPECT_EQ(nodelist::nodelistQuery(nullptr, "2:250/10", "Sysop").status,
            NodelistQueryStatus::indexUnreadable);
  kt::RexxCall noIndex{nullptr, "2:250/10", "Sysop"};
  ASSERT_EQ(noIndex.run(&RXKELNODELIST), 0u);
  EXPECT_EQ(noIndex.answer(), "ERROR");
}

int opens = 0;

TEST_F(NodelistQueryTest, BadAddressOrKeywordNeverOpensTheIndex) {
  ScopedOperation<int (*)(const char*, platform::OpenMode, unsigned)> counting(
      &Operations::openFile, [](const char* path, platform::OpenMode mode, unsigned permissions) {
        ++opens;
        return platform::posixOperations().openFile(path, mode, permissions);
      });
  opens = 0;
  EXPECT_EQ(query("2:250/10", "Phone").status, NodelistQueryStatus::unknownKeyword);
  EXPECT_EQ(ask("2:250/10", "Phone"), "ERROR");
  EXPECT_EQ(query("250/10", "Sysop").status, NodelistQueryStatus::invalidAddress);
  EXPECT_EQ(ask("250/10", "Sysop"), "ERROR");
  NodeInfo info;
  EXPECT_EQ(nodelist::nodeInfo(index_.c_str(), "250/10", &info), NodeInfoStatus::invalid);
  EXPECT_EQ(opens, 0);
}

TEST_F(NodelistQueryTest, NodeinfoAnswers) {
  struct Case {
    const char* address;
    NodeInfoStatus result;
    std::string sysop, name, location;
    bool cm, lo, mo;
  } cases[] = {
      {"2:250/10", NodeInfoStatus::ok, "Sam Sysop", "Some BBS", "Any Town", true, false, false},
      // An empty field yields no token: the later fields move forward.
      {"2:250/16", NodeInfoStatus::ok, "49-30-5550100", "Some BBS", "Sam Sysop", true, false,
       false},
      {"2:250/14", NodeInfoStatus::ok, "1-2-3", "Any Town", "Sam Sysop", false, false, false},
      {"2:250/17", NodeInfoStatus::ok, "Sys", "Both", "Town", false, true, true},
      {"2:250/18", NodeInfoStatus::ok, "Sys", "Lower", "Town", false, false, false},
      {"2:250/19", NodeInfoStatus::ok, "Sam Sysop\n", "Ends", "Town", false, false, false},
      {"2:250/13", NodeInfoStatus::ok, "Sys", "Late", "Town", true, false, true},
      {"2:250/12", NodeInfoStatus::ok, "Sys", "Last", "Town", false, false, true},
      {"2:250/22", NodeInfoStatus::ok, "Sys", "Near", "Town", false, false, false},
      {"2:250/23", NodeInfoStatus::ok, "Sys", "Phone", "Town", true, false, false},
      {"2:250/20", NodeInfoStatus::ok, std::string(250, 'S') + " end", "Long", "Town", false, false,
       false},
      {"2:250/15", NodeInfoStatus::error, "", "", "", false, false, false},
      {"2:250/21", NodeInfoStatus::error, "", "", "", false, false, false},
      {"2:250/99", NodeInfoStatus::unlisted, "", "", "", false, false, false},
      {"250/10", NodeInfoStatus::invalid, "", "", "", false, false, false},
      {"0:250/10", NodeInfoStatus::invalid, "", "", "", false, false, false},
      {"junk", NodeInfoStatus::invalid, "", "", "", false, false, false},
  };
  for (const Case& c : cases) {
    NodeInfo info;
    info.sysop = "untouched";
    ASSERT_EQ(nodelist::nodeInfo(index_.c_str(), c.address, &info), c.result) << c.address;
    if (c.result != NodeInfoStatus::ok) {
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
  ASSERT_EQ(nodelist::nodeInfo(index_.c_str(), "2:250/10", &info), NodeInfoStatus::ok);
  EXPECT_EQ(info.line, kLines[0].second);
  ASSERT_EQ(nodelist::nodeInfo(index_.c_str(), "2:250/20", &info), NodeInfoStatus::ok);
  EXPECT_EQ(info.line, kLongLine.substr(0, 599));
  EXPECT_EQ(nodelist::nodeInfo(nullptr, "2:250/10", &info), NodeInfoStatus::error);
  EXPECT_EQ(nodelist::nodeInfo(nullptr, "250/10", &info), NodeInfoStatus::invalid);
  EXPECT_EQ(nodelist::nodeInfo(dir_.file("missing").c_str(), "2:250/10", &info),
            NodeInfoStatus::error);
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
