#include "nodelist/nodelist_compiler.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "msgbase/ftn_address.h"
#include "nodelist/node_lookup.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

using namespace kelpanto;
namespace kt = kelpanto::testing;
using nodelist::CompileStatus;
using nodelist::CompileSummary;
using nodelist::ListedLine;
using nodelist::NodeLookupStatus;
using platform::Operations;
using platform::ScopedOperation;

struct Parsed {
  std::vector<ListedLine> lines;
  std::vector<std::string> messages;
  CompileSummary summary;
};

Parsed parse(const std::string& text, const std::string& name = "list") {
  Parsed p;
  nodelist::parseNodelist(text, name, 1, &p.lines, &p.messages, &p.summary);
  return p;
}

std::string address(const ListedLine& l) { return std::string(l.address.text().view()); }

std::string crlf(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(NodelistCompiler, EveryLineKindGetsItsFullAddress) {
  const std::string text = crlf(
      ";A a comment\n"
      "Zone,2,Z,L,S,P,300\n"
      ",1,N,L,S,P,300\n"
      "Region,24,R,L,S,P,300\n"
      ",1,N,L,S,P,300\n"
      "Host,250,H,L,S,P,300\n"
      "Hub,10,H,L,S,P,300\n"
      "Pvt,12,N,L,S,P,300\n"
      "HOLD,13,N,L,S,P,300\n"
      "down,14,N,L,S,P,300\n"
      "Point,1,P,L,S,P,300\n"
      ",15,N,L,S,P,300\n"
      "\n"
      "Boss,2:250/10\n"
      ",1,P,L,S,P,300\n"
      "Point,2,P,L,S,P,300\n"
      "Pvt,3,P,L,S,P,300\n"
      "Host,251,H,L,S,P,300\n"
      ",5,N,L,S,P,300\n"
      "Zone,3,Z,L,S,P,300\n"
      ",7,N,L,S,P,300\n");
  Parsed p = parse(text);
  EXPECT_TRUE(p.messages.empty()) << p.messages.front();
  std::vector<std::string> addresses;
  for (const ListedLine& l : p.lines) {
    addresses.push_back(address(l));
    // Offsets are raw bytes: each points at the first character of its line.
    ASSERT_LT(l.offset, text.size());
    EXPECT_TRUE(l.offset == 0 || text[l.offset - 1] == '\n') << address(l);
    EXPECT_NE(text[l.offset], '\r');
  }
  EXPECT_EQ(addresses, (std::vector<std::string>{
                           "2:2/0", "2:2/1", "2:24/0", "2:24/1", "2:250/0", "2:250/10", "2:250/12",
                           "2:250/13", "2:250/14", "2:250/14.1", "2:250/15", "2:250/10.1",
                           "2:250/10.2", "2:250/10.3", "2:251/0", "2:251/5", "3:3/0", "3:3/7"}));
  EXPECT_EQ(p.lines[1].lineNumber, 3u);
}

TEST(NodelistCompiler, BadLinesAreReportedWithFileAndLineAndSkipped) {
  // clang-format off
  const std::string text =
      "Host,5,H,L,S,P,300\n"   // 1: before any Zone line
      "Point,1,P,L,S,P,300\n"  // 2: no node line above
      "Zone,0,Z,L,S,P,300\n"   // 3
      "Zone,2,Z,L,S,P,300\n"   // 4: fine
      "Nope,1,N,L,S,P,300\n"   // 5
      ",abc,N,L,S,P,300\n"     // 6
      ",70000,N,L,S,P,300\n"   // 7
      "JustAWord\n"            // 8
      "Boss,250/10\n"          // 9: no zone
      "," + std::string(1022, 'x') + "\n" +        // 10: 1023 characters but no number
      ",1,N,L,S,P," + std::string(1013, 'x') + "\n" +  // 11: 1024 characters: accepted
      ",2,N,L,S,P," + std::string(1014, 'x') + "\n" +  // 12: 1025 characters
      ",3,Short\n"                           // 13: kept, with a warning
      ",4,N,L,S,P,300\x1A,5,N,L,S,P,300\n";  // 14, then Ctrl-Z ends the file
  // clang-format on
  Parsed p = parse(text, "net.txt");
  std::vector<std::string> addresses;
  for (const ListedLine& l : p.lines) addresses.push_back(address(l));
  EXPECT_EQ(addresses, (std::vector<std::string>{"2:2/0", "2:2/1", "2:2/3", "2:2/4"}));
  std::vector<std::string> where;
  for (const std::string& m : p.messages) where.push_back(m.substr(0, m.find(": ")));
  EXPECT_EQ(where, (std::vector<std::string>{"net.txt:1", "net.txt:2", "net.txt:3", "net.txt:5",
                                             "net.txt:6", "net.txt:7", "net.txt:8", "net.txt:9",
                                             "net.txt:10", "net.txt:12", "net.txt:13"}));
  EXPECT_EQ(p.summary.skippedLines, 10u);
  EXPECT_NE(p.messages[9].find("longer than 1024"), std::string::npos);
  EXPECT_NE(p.messages[10].find("warning"), std::string::npos);
}

// The CRC is taken eight bytes a step: every length and every starting
// point against the bit by bit definition, with a Ctrl-Z at every place.
TEST(NodelistCompiler, CrcAgreesWithTheBitwiseDefinition) {
  auto bitwise = [](std::string_view bytes) {
    unsigned crc = 0;
    for (char c : bytes) {
      if (c == 0x1A) break;
      crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 8;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
      crc &= 0xFFFF;
    }
    return static_cast<std::uint16_t>(crc);
  };
  std::mt19937 random(16);
  std::string bytes(300, 0);
  for (char& c : bytes) c = static_cast<char>(random() % 256);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == 0x1A) bytes[i] = 'z';
  for (std::size_t start = 0; start < 9; ++start)
    for (std::size_t length = 0; start + length <= bytes.size(); ++length) {
      std::string_view piece(bytes.data() + start, length);
      ASSERT_EQ(nodelist::nodelistCrc16(piece), bitwise(piece)) << start << " " << length;
    }
  for (std::size_t at = 0; at < 40; ++at) {
    std::string withEnd = bytes.substr(0, 40);
    withEnd[at] = 0x1A;
    EXPECT_EQ(nodelist::nodelistCrc16(withEnd), bitwise(withEnd.substr(0, at))) << at;
  }
}

// The compiler reads a nodelist in pieces of 256 KiB: lines across the
// border, a Ctrl-Z beyond it, a last line without its end and a bad CRC
// (reported first, as from the whole text) come out as from the whole text.
TEST(NodelistCompiler, PiecesReadAsTheWholeText) {
  constexpr std::size_t kPiece = 256 * 1024;
  kt::TempDir dir;
  std::string path = dir.file("NODELIST.001"), index = dir.file("nodelist.idx");
  for (std::size_t shift : {0, 1, 2, 3, 17, 40}) {
    for (bool crcGood : {true, false}) {
      std::string body = "Zone,2,Z,L,S,P,300\r\nHost,250,H,L,S,P,300\r\n";
      for (int node = 1; body.size() < kPiece + 100; ++node)
        body += "," + std::to_string(node) + ",Node_" + std::to_string(node) + ",L,S,P,300\r\n";
      body += ",65000,Short\r\n,65001,Last,L,S,P,300";  // a bad line, then no line end
      std::string head =
          ";A Nodelist " + std::string(shift, '-') + " : " +
          std::to_string((nodelist::nodelistCrc16(body) + (crcGood ? 0 : 1)) % 65536) + "\r\n";
      std::string text = head + body + "\x1A" + ",65002,After,L,S,P,300\r\n";
      kt::writeFile(path, text);

      Parsed whole = parse(text, path);
      std::vector<std::string> wholeMessages = whole.messages;
      std::string expected =
          nodelist::buildIndex({path}, whole.lines, &wholeMessages, &whole.summary);
      std::vector<std::string> messages;
      CompileSummary summary;
      std::string error;
      ASSERT_EQ(nodelist::compileNodelists(index, {path}, &messages, &summary, &error),
                CompileStatus::ok)
          << error;
      EXPECT_TRUE(kt::readFile(index) == expected) << shift;
      EXPECT_EQ(messages, wholeMessages) << shift;
      EXPECT_EQ(summary.warnings, whole.summary.warnings) << shift;
      EXPECT_EQ(messages.front().find("CRC mismatch") != std::string::npos, !crcGood) << shift;
    }
  }
}

TEST(NodelistCompiler, FirstLineCrcIsChecked) {
  const std::string body = crlf(";A\nZone,2,Z,L,S,P,300\n,1,N,L,S,P,300\n");
  std::uint16_t crc = nodelist::nodelistCrc16(body);
  // CRC-16 with polynomial 0x1021 started at 0: "123456789" gives 0x31C3.
  EXPECT_EQ(nodelist::nodelistCrc16("123456789"), 0x31C3);
  EXPECT_EQ(nodelist::nodelistCrc16(std::string("123456789\x1A"
                                                "junk")),
            0x31C3);
  char number[8];
  std::snprintf(number, sizeof number, "%05u", crc);
  std::string good =
      ";A Sample Nodelist for Friday -- Day number 045 : " + std::string(number) + "\r\n";
  EXPECT_TRUE(parse(good + body).messages.empty());
  EXPECT_TRUE(parse(good + body + "\x1A").messages.empty());  // the Ctrl-Z is not part of it
  std::string wrong =
      ";A Sample Nodelist -- Day number 045 : " + std::to_string((crc + 1) % 65536) + "\r\n";
  Parsed p = parse(wrong + body, "nodelist.045");
  ASSERT_EQ(p.messages.size(), 1u);
  EXPECT_EQ(p.messages[0].rfind("nodelist.045:1: warning: CRC", 0), 0u) << p.messages[0];
  EXPECT_EQ(p.lines.size(), 2u);  // the list is indexed all the same
  // A line without the ": NNNNN" tail carries no CRC to check.
  EXPECT_TRUE(parse(";A Sample Nodelist\r\n" + body).messages.empty());
  EXPECT_TRUE(parse(";A Ratio 3:2 of 99999999\r\n" + body).messages.empty());
}

class CompileTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    kt::writeFile(dir_.file(name), text);
    return dir_.file(name);
  }
  CompileStatus compile(const std::vector<std::string>& inputs) {
    messages_.clear();
    return nodelist::compileNodelists(index_, inputs, &messages_, &summary_, &error_);
  }
  NodeLookupStatus lookup(const msgbase::FtnAddress& key, std::string* line) {
    char buffer[600];
    NodeLookupStatus status = nodelist::nodeLookup(index_.c_str(), key, buffer, sizeof buffer);
    if (status == NodeLookupStatus::found) *line = buffer;
    return status;
  }
  std::size_t filesInDir() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_.path()),
                                                  std::filesystem::directory_iterator()));
  }

  kt::TempDir dir_;
  std::string index_ = dir_.file("nodes.idx");
  std::vector<std::string> messages_;
  CompileSummary summary_;
  std::string error_;
};

TEST_F(CompileTest, IndexHasTheLayoutReadersExpect) {
  std::string a = write("a", "Zone,2,Z,L,S,P,300\n,9,N,L,S,P,300\n");
  std::string b = write("b", "Boss,2:2/9\n,1,P,L,S,P,300\n");
  ASSERT_EQ(compile({a, b}), CompileStatus::ok) << error_;
  std::string bytes = kt::readFile(index_);
  std::string expected = std::string("KELNOD\0\x02", 8);
  for (const std::string& name : {a, b})
    expected += std::string{static_cast<char>(name.size() + 1), 0} + name + std::string(5, '\0');
  auto record = [](int z, int n, int f, int p, int slot, int offset) {
    return std::string{static_cast<char>(z),
                       0,
                       static_cast<char>(n),
                       0,
                       static_cast<char>(f),
                       0,
                       static_cast<char>(p),
                       0,
                       static_cast<char>(slot),
                       static_cast<char>(offset),
                       0,
                       0,
                       0};
  };
  expected += record(2, 2, 0, 0, 1, 0) + record(2, 2, 9, 0, 1, 19) + record(2, 2, 9, 1, 2, 11);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(summary_.records, 3u);
}

TEST_F(CompileTest, DuplicatesKeepTheFirstGiven) {
  std::string a = write("a", "Zone,2,Z,L,S,P,300\n,1,First,L,S,P,300\n,1,Second,L,S,P,300\n");
  std::string b = write("b", "Zone,2,Z,L,S,P,300\n,1,Third,L,S,P,300\n");
  ASSERT_EQ(compile({b, a}), CompileStatus::ok) << error_;
  std::string line;
  ASSERT_EQ(lookup({2, 2, 1}, &line), NodeLookupStatus::found);
  EXPECT_EQ(line, ",1,Third,L,S,P,300\n");
  EXPECT_EQ(summary_.duplicates, 3u);  // 2:2/0 once, 2:2/1 twice
  ASSERT_EQ(messages_.size(), 3u);
  EXPECT_NE(messages_[1].find("duplicate address 2:2/1, first listed at " + b + ":2"),
            std::string::npos)
      << messages_[1];
}

TEST_F(CompileTest, RefusalsLeaveNothingBehind) {
  std::string list = write("list", "Zone,2,Z,L,S,P,300\n");
  write("nodes.idx", "the old index");
  std::vector<std::string> sixteen(16, list);
  EXPECT_EQ(compile(sixteen), CompileStatus::tooManyFiles);
  std::vector<std::string> fifteen(15, list);
  EXPECT_EQ(compile({}), CompileStatus::noFiles);
  EXPECT_EQ(compile({std::string(600, 'n')}), CompileStatus::nameTooLong);
  EXPECT_EQ(compile({list, dir_.file("missing")}), CompileStatus::unreadableInput);
  EXPECT_NE(error_.find("missing"), std::string::npos);
  EXPECT_EQ(compile({dir_.path().string()}), CompileStatus::unreadableInput);
  EXPECT_EQ(compile({list, index_}), CompileStatus::indexIsInput);
  EXPECT_EQ(kt::readFile(index_), "the old index");
  EXPECT_EQ(filesInDir(), 2u);
  ASSERT_EQ(compile(fifteen), CompileStatus::ok) << error_;
  EXPECT_EQ(summary_.records, 1u);
  EXPECT_EQ(summary_.duplicates, 14u);
}

TEST_F(CompileTest, FailedWriteKeepsTheOldIndexAndNoTemporaryFile) {
  std::string list = write("list", "Zone,2,Z,L,S,P,300\n");
  write("nodes.idx", "the old index");
  {
    ScopedOperation<long (*)(int, const void*, std::size_t)> full(
        &Operations::writeFile, [](int, const void*, std::size_t) -> long { return -ENOSPC; });
    EXPECT_EQ(compile({list}), CompileStatus::writeFailed);
  }
  {
    ScopedOperation<int (*)(const char*, const char*)> noRename(
        &Operations::renameReplace, [](const char*, const char*) { return -EXDEV; });
    EXPECT_EQ(compile({list}), CompileStatus::writeFailed);
  }
  EXPECT_EQ(kt::readFile(index_), "the old index");
  EXPECT_EQ(filesInDir(), 2u);
  ASSERT_EQ(compile({list}), CompileStatus::ok);
  EXPECT_EQ(kt::readFile(index_).substr(0, 6), "KELNOD");
  EXPECT_EQ(filesInDir(), 2u);
}

// A zipped nodelist read as text, a damaged download, a file of comments:
// an index of no node would answer every lookup "not listed".
TEST_F(CompileTest, InputWithoutANodeLineKeepsTheOldIndex) {
  write("nodes.idx", "the old index");
  std::string comments = write("comments.lst", ";A nothing here\r\n;S still nothing\r\n");
  std::string zipped = write("NODELIST.Z52", std::string("PK\x03\x04\x14\0\0\0\x08\0", 10));
  for (const std::string& list : {comments, zipped}) {
    SCOPED_TRACE(list);
    messages_.clear();
    EXPECT_EQ(compile({list}), CompileStatus::noNodeLines);
    EXPECT_NE(error_.find("no node line"), std::string::npos) << error_;
    EXPECT_EQ(kt::readFile(index_), "the old index");
  }
}

// An error page saved as the week's nodelist, given with the point list: the
// points alone once replaced an index of every node.
TEST_F(CompileTest, NodelistWithoutANodeLineFailsWhateverElseIsGiven) {
  write("nodes.idx", "the old index");
  std::string page = write("BAD.022",
                           ";A FidoNet Nodelist for Saturday, January 22, 2026 -- Day number 022 : "
                           "12345\r\n<html><body>502 Bad Gateway</body></html>\r\n");
  std::string points = write("POINTS.008", "Boss,2:50/7\r\n,1,P,L,S,P,300\r\n,2,P,L,S,P,300\r\n");
  std::string good = write("good.lst", "Zone,2,Z,L,S,P,300\n");
  for (const auto& lists :
       {std::vector<std::string>{page, points}, std::vector<std::string>{points, page},
        std::vector<std::string>{good, page}}) {
    SCOPED_TRACE(lists[0] + " " + lists[1]);
    messages_.clear();
    EXPECT_EQ(compile(lists), CompileStatus::noNodeLines);
    EXPECT_EQ(error_, page + ": no node line in it, so it is no nodelist (a damaged download?)");
    EXPECT_EQ(kt::readFile(index_), "the old index");
  }
  // A point list is one by its Boss lines: one whose points all went this
  // week only earns a warning.
  std::string noPoints = write("POINTS.015", ";A points\r\nBoss,2:50/7\r\n");
  messages_.clear();
  ASSERT_EQ(compile({good, points}), CompileStatus::ok) << error_;
  ASSERT_EQ(compile({good, noPoints}), CompileStatus::ok) << error_;
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back(), noPoints + ": no point line in it");
}

// An hourly job keeps an index that is already the index of its lists; any
// change that moves a node, a name or a list makes a new one.
TEST_F(CompileTest, KeepSameIndexWritesOnlyWhatChanged) {
  std::string list = write("NODELIST.045", "Zone,2,Z,L,S,P,300\n,7,N,L,S,P,300\n");
  std::string other = write("NODELIST.052", "Zone,2,Z,L,S,P,300\n,8,N,L,S,P,300\n");
  ASSERT_EQ(compile({list}), CompileStatus::ok) << error_;
  const std::string first = kt::readFile(index_);
  auto keep = [&](const std::vector<std::string>& lists) {
    messages_.clear();
    return nodelist::compileNodelists(index_, lists, &messages_, &summary_, &error_,
                                      {.keepSameIndex = true});
  };
  // Another sysop name of the same length: the same records, still right.
  write("NODELIST.045", "Zone,2,Z,L,T,P,300\n,7,N,L,S,P,300\n");
  ASSERT_EQ(keep({list}), CompileStatus::ok) << error_;
  EXPECT_TRUE(summary_.unchanged);
  EXPECT_EQ(kt::readFile(index_), first);
  struct Row {
    const char* what;
    std::vector<std::string> lists;
  } rows[] = {{"another list", {other}}, {"a list more", {other, list}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string before = kt::readFile(index_);
    ASSERT_EQ(keep(row.lists), CompileStatus::ok) << error_;
    EXPECT_FALSE(summary_.unchanged);
    EXPECT_NE(kt::readFile(index_), before);
  }
  write("NODELIST.052", "Zone,2,Z,L,S,P,300\n;a line more\n,8,N,L,S,P,300\n");  // moved
  ASSERT_EQ(keep({other, list}), CompileStatus::ok) << error_;
  EXPECT_FALSE(summary_.unchanged);
}

TEST_F(CompileTest, SampleNodelistCompilesCleanly) {
  std::string examples = std::string(KELPANTO_SOURCE_DIR) + "/examples/";
  ASSERT_EQ(compile({examples + "nodelist.045", examples + "points.045"}), CompileStatus::ok)
      << error_;
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  std::string line;
  ASSERT_EQ(lookup({2, 250, 10}, &line), NodeLookupStatus::found);
  EXPECT_EQ(line, "Hub,10,Some_BBS,Any_Town,Sam_Sysop,000-5550100,300,CM,XA\n");
  ASSERT_EQ(lookup({2, 250, 10, 2}, &line), NodeLookupStatus::found);
  EXPECT_EQ(line.substr(0, 14), ",2,Attic_Point");
  ASSERT_EQ(lookup({2, 250, 11, 1}, &line), NodeLookupStatus::found);
  EXPECT_EQ(line.substr(0, 8), "Point,1,");
}

// A generated nodelist of 50,000 nodes and points: every listed address is
// found with its own line, and addresses around them are not.
TEST_F(CompileTest, FiftyThousandNodesAreAllFound) {
  std::string text = ";A Generated nodelist\r\n";
  std::vector<std::pair<msgbase::FtnAddress, std::string>> listed;
  auto add = [&](const msgbase::FtnAddress& a, const std::string& line) {
    listed.emplace_back(a, line);
    text += line + "\r\n";
  };
  std::set<std::tuple<int, int, int, int>> taken;
  for (int zone = 1; listed.size() < 50000; ++zone) {
    add({static_cast<std::uint16_t>(zone), static_cast<std::uint16_t>(zone), 0},
        "Zone," + std::to_string(zone) + ",Zone_" + std::to_string(zone) + ",L,S,P,300");
    for (int net = 100; net < 140 && listed.size() < 50000; ++net) {
      add({static_cast<std::uint16_t>(zone), static_cast<std::uint16_t>(net), 0},
          "Host," + std::to_string(net) + ",Net_" + std::to_string(net) + ",L,S,P,300");
      for (int node = 1; node <= 400 && listed.size() < 50000; node += 1 + node % 3) {
        std::string tag =
            std::to_string(zone) + "_" + std::to_string(net) + "_" + std::to_string(node);
        add({static_cast<std::uint16_t>(zone), static_cast<std::uint16_t>(net),
             static_cast<std::uint16_t>(node)},
            (node % 50 == 1 ? "Hub," : ",") + std::to_string(node) + ",Sys_" + tag +
                ",Town,Sysop_" + tag + ",1-2-3,300,CM");
        if (node % 7 == 0)
          add({static_cast<std::uint16_t>(zone), static_cast<std::uint16_t>(net),
               static_cast<std::uint16_t>(node), 1},
              "Point,1,Point_" + tag + ",Town,Op,-Unpublished-,300");
      }
    }
  }
  text += "\x1A";
  for (const auto& [a, line] : listed) taken.insert({a.zone, a.net, a.node, a.point});
  std::string list = write("big.lst", text);
  ASSERT_EQ(compile({list}), CompileStatus::ok) << error_;
  EXPECT_TRUE(messages_.empty());
  ASSERT_EQ(summary_.records, listed.size());

  std::string line;
  for (const auto& [a, expected] : listed) {
    ASSERT_EQ(lookup(a, &line), NodeLookupStatus::found) << a.text().view();
    ASSERT_EQ(line, expected + "\n");
  }
  std::mt19937 random(50000);
  std::uniform_int_distribution<int> zone(1, 3), net(95, 145), node(0, 410), point(0, 2);
  int unlisted = 0;
  for (int i = 0; i < 5000; ++i) {
    msgbase::FtnAddress a(
        static_cast<std::uint16_t>(zone(random)), static_cast<std::uint16_t>(net(random)),
        static_cast<std::uint16_t>(node(random)), static_cast<std::uint16_t>(point(random)));
    if (taken.count({a.zone, a.net, a.node, a.point}) != 0) continue;
    ++unlisted;
    ASSERT_EQ(lookup(a, &line), NodeLookupStatus::notListed) << a.text().view();
  }
  EXPECT_GT(unlisted, 1000);
}

}  // namespace
