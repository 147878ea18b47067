#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "msgbase/ftn_address.h"
#include "nodelist/node_lookup.h"
#include "nodelist_fixture.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

using namespace kelpanto;
namespace kt = kelpanto::testing;
using kelpanto::testing::fileEntry;
using kelpanto::testing::indexHeader;
using kelpanto::testing::indexRecord;
using msgbase::FtnAddress;
using nodelist::NodeLookupStatus;
using platform::Operations;
using platform::ScopedOperation;

// Counts opens and closes so that every test can check nothing stays open.
int openCount = 0;
int closeCount = 0;

class NodeLookupTest : public ::testing::Test {
 protected:
  NodeLookupTest()
      : open_(&Operations::openFile,
              [](const char* path, platform::OpenMode mode, unsigned permissions) {
                int fd = platform::posixOperations().openFile(path, mode, permissions);
                if (fd >= 0) ++openCount;
                return fd;
              }),
        close_(&Operations::closeFile, [](int fd) {
          ++closeCount;
          return platform::posixOperations().closeFile(fd);
        }) {
    openCount = closeCount = 0;
  }
  ~NodeLookupTest() override { EXPECT_EQ(openCount, closeCount) << "a file was left open"; }

  // Writes the text file and an index naming it (by absolute path) first.
  std::string writeIndex(const std::string& records, unsigned fileCount = 1,
                         const std::string& extra = "") {
    std::string entries;
    for (unsigned i = 1; i <= fileCount; ++i) entries += fileEntry(textPath(i));
    std::string path = dir_.file("nodes.idx");
    kt::writeFile(path, indexHeader(fileCount) + entries + records + extra);
    return path;
  }
  std::string textPath(unsigned number) const {
    return dir_.file("nodelist." + std::to_string(number));
  }

  NodeLookupStatus lookup(const std::string& index, const FtnAddress& key,
                          std::size_t maxLineLength = 600) {
    line_.assign(maxLineLength + 8, '#');
    return nodelist::nodeLookup(index.c_str(), key, line_.data(), maxLineLength);
  }
  std::string line() const { return line_.c_str(); }

  kt::TempDir dir_;

 private:
  ScopedOperation<int (*)(const char*, platform::OpenMode, unsigned)> open_;
  ScopedOperation<int (*)(int)> close_;
  std::string line_;
};

TEST_F(NodeLookupTest, HeaderIsCheckedByteForByte) {
  kt::writeFile(textPath(1), ",1,A,B,C\n");
  std::string tail = fileEntry(textPath(1)) + indexRecord(2, 250, 1, 0, 1, 0);
  struct Case {
    std::string header;
    NodeLookupStatus expected;
  } cases[] = {
      {indexHeader(1), NodeLookupStatus::found},
      {indexHeader(1, 0xFF), NodeLookupStatus::found},  // the skipped byte may hold anything
      {indexHeader(1, 0, "kelnod"), NodeLookupStatus::indexUnreadable},
      {indexHeader(1, 0, "KELNoD"), NodeLookupStatus::indexUnreadable},
      {indexHeader(1, 0, "XELNOD"), NodeLookupStatus::indexUnreadable},
      {indexHeader(1, 0, "KELNOX"), NodeLookupStatus::indexUnreadable},
      {indexHeader(0), NodeLookupStatus::indexUnreadable},
      {indexHeader(16), NodeLookupStatus::indexUnreadable},
      {indexHeader(255), NodeLookupStatus::indexUnreadable},
  };
  for (const Case& c : cases) {
    kt::writeFile(dir_.file("i"), c.header + tail);
    EXPECT_EQ(lookup(dir_.file("i"), {2, 250, 1}), c.expected)
        << kt::readFile(dir_.file("i")).substr(0, 8);
  }
  // Files too short to hold a header at all.
  for (std::string bytes :
       {std::string(), std::string("KELNO"), std::string("KELNOD"), std::string("KELNOD\0", 7)}) {
    kt::writeFile(dir_.file("i"), bytes);
    EXPECT_EQ(lookup(dir_.file("i"), {2, 250, 1}), NodeLookupStatus::indexUnreadable);
  }
}

TEST_F(NodeLookupTest, FifteenFilesAreAcceptedAndTheSlotPicksTheEntry) {
  std::string records;
  for (unsigned i = 1; i <= 15; ++i) {
    kt::writeFile(textPath(i), "file " + std::to_string(i) + "\n");
    records += indexRecord(1, 1, i, 0, i, 0);
  }
  // The high four bits of fileSlot are not part of the number.
  records += indexRecord(1, 1, 16, 0, 0x13, 0);
  records += indexRecord(1, 1, 17, 0, 0xF0, 0);  // number 0
  std::string index = writeIndex(records, 15);
  for (unsigned i = 1; i <= 15; ++i) {
    ASSERT_EQ(lookup(index, {1, 1, static_cast<std::uint16_t>(i)}), NodeLookupStatus::found);
    EXPECT_EQ(line(), "file " + std::to_string(i) + "\n");
  }
  EXPECT_EQ(lookup(index, {1, 1, 16}), NodeLookupStatus::found);
  EXPECT_EQ(line(), "file 3\n");
  EXPECT_EQ(lookup(index, {1, 1, 17}), NodeLookupStatus::nodelistUnreadable);
}

TEST_F(NodeLookupTest, FileNumberBeyondTheListIsUnreadable) {
  kt::writeFile(textPath(1), "x\n");
  kt::writeFile(textPath(2), "y\n");
  std::string index = writeIndex(indexRecord(2, 1, 1, 0, 3, 0) + indexRecord(2, 1, 2, 0, 2, 0), 2);
  EXPECT_EQ(lookup(index, {2, 1, 1}), NodeLookupStatus::nodelistUnreadable);
  EXPECT_EQ(lookup(index, {2, 1, 2}), NodeLookupStatus::found);
}

// Every table size from empty to a dozen (the linear scan alone up to five
// records, the binary phase from six on) finds each record and nothing else.
TEST_F(NodeLookupTest, SmallTablesFindEveryRecordAndOnlyThose) {
  kt::writeFile(textPath(1), "line\n");
  for (unsigned size = 0; size <= 12; ++size) {
    std::string records;
    for (unsigned i = 0; i < size; ++i) records += indexRecord(2, 10, 2 * i + 2, 0, 1, 0);
    std::string index = writeIndex(records);
    for (unsigned i = 0; i < size; ++i)
      EXPECT_EQ(lookup(index, {2, 10, static_cast<std::uint16_t>(2 * i + 2)}),
                NodeLookupStatus::found)
          << size << " records, record " << i;
    for (unsigned gap = 0; gap <= size; ++gap)
      EXPECT_EQ(lookup(index, {2, 10, static_cast<std::uint16_t>(2 * gap + 1)}),
                NodeLookupStatus::notListed)
          << size << " records, gap " << gap;
  }
}

TEST_F(NodeLookupTest, LargeTableFindsEachRecordAndNoneBetween) {
  // 600 records spread over zones, nets, nodes and points, each pointing at
  // its own line.
  std::string text, records;
  std::vector<FtnAddress> listed;
  for (unsigned i = 0; i < 600; ++i) {
    FtnAddress a(
        static_cast<std::uint16_t>(1 + i / 200), static_cast<std::uint16_t>(100 + (i / 20) % 10),
        static_cast<std::uint16_t>(2 * ((i / 4) % 5) + 1), static_cast<std::uint16_t>(2 * (i % 4)));
    listed.push_back(a);
    records +=
        indexRecord(a.zone, a.net, a.node, a.point, 1, static_cast<std::uint32_t>(text.size()));
    text += "line " + std::to_string(i) + "\n";
  }
  kt::writeFile(textPath(1), text);
  std::string index = writeIndex(records);
  for (unsigned i = 0; i < listed.size(); ++i) {
    ASSERT_EQ(lookup(index, listed[i]), NodeLookupStatus::found) << i;
    EXPECT_EQ(line(), "line " + std::to_string(i) + "\n");
    FtnAddress between = listed[i];
    ++between.point;  // odd points lie between two listed ones
    EXPECT_EQ(lookup(index, between), NodeLookupStatus::notListed) << i;
  }
  EXPECT_EQ(lookup(index, {1, 100, 1, 0}), NodeLookupStatus::found);
  EXPECT_EQ(lookup(index, {1, 99, 65535, 65535}), NodeLookupStatus::notListed);  // below the first
  EXPECT_EQ(lookup(index, {3, 109, 9, 7}), NodeLookupStatus::notListed);         // above the last
  EXPECT_EQ(lookup(index, {65535, 65535, 65535, 65535}), NodeLookupStatus::notListed);
}

TEST_F(NodeLookupTest, TrailingPartialRecordIsIgnored) {
  kt::writeFile(textPath(1), "a\nb\n");
  for (unsigned extra = 1; extra <= 12; ++extra) {
    // A partial record made of a copy of the key, which must not be read.
    std::string partial = indexRecord(2, 5, 9, 0, 1, 2).substr(0, extra);
    std::string index =
        writeIndex(indexRecord(2, 5, 1, 0, 1, 0) + indexRecord(2, 5, 3, 0, 1, 2), 1, partial);
    EXPECT_EQ(lookup(index, {2, 5, 3}), NodeLookupStatus::found) << extra;
    EXPECT_EQ(line(), "b\n");
    EXPECT_EQ(lookup(index, {2, 5, 9}), NodeLookupStatus::notListed) << extra;
  }
}

TEST_F(NodeLookupTest, NodeAndItsPointsAreDistinct) {
  kt::writeFile(textPath(1), "node\npoint\n");
  std::string index = writeIndex(indexRecord(2, 250, 10, 0, 1, 0));
  EXPECT_EQ(lookup(index, {2, 250, 10, 1}), NodeLookupStatus::notListed);
  index = writeIndex(indexRecord(2, 250, 10, 1, 1, 5));
  EXPECT_EQ(lookup(index, {2, 250, 10, 0}), NodeLookupStatus::notListed);
  EXPECT_EQ(lookup(index, {2, 250, 10, 1}), NodeLookupStatus::found);
  EXPECT_EQ(line(), "point\n");
}

TEST_F(NodeLookupTest, LineIsReadAsATextFileDeliversIt) {
  struct Case {
    const char* what;
    std::string text;
    std::uint32_t offset;
    std::size_t maxLineLength;
    std::string expected;  // empty: nodelistUnreadable
  } cases[] = {
      {"LF line", "one\ntwo\n", 4, 600, "two\n"},
      {"CR LF becomes LF, offsets count the CR", "one\r\ntwo\r\n", 5, 600, "two\n"},
      {"every CR is dropped", "a\rb\r\r\n", 0, 600, "ab\n"},
      {"last line without line end", "one\ntwo", 4, 600, "two"},
      {"Ctrl-Z ends the file", "one\ntwo\x1Athree\n", 4, 600, "two"},
      {"exactly max - 1 characters keep no LF", "abcde\n", 0, 6, "abcde"},
      {"long line is cut", std::string(700, 'x') + "\n", 0, 600, std::string(599, 'x')},
      {"CRs do not count against the limit", "a\r\r\r\rbcd\r\n", 0, 5, "abcd"},
      {"line fits with its LF", "abcd\n", 0, 6, "abcd\n"},
      {"offset at the end", "one\n", 4, 600, ""},
      {"offset past the end", "one\n", 4000000000u, 600, ""},
      {"offset at Ctrl-Z", "one\n\x1A", 4, 600, ""},
      {"only CRs before the end", "one\n\r\r", 4, 600, ""},
  };
  for (const Case& c : cases) {
    kt::writeFile(textPath(1), c.text);
    std::string index = writeIndex(indexRecord(2, 1, 1, 0, 1, c.offset));
    NodeLookupStatus status = lookup(index, {2, 1, 1}, c.maxLineLength);
    if (c.expected.empty()) {
      EXPECT_EQ(status, NodeLookupStatus::nodelistUnreadable) << c.what;
    } else {
      ASSERT_EQ(status, NodeLookupStatus::found) << c.what;
      EXPECT_EQ(line(), c.expected) << c.what;
    }
  }
}

TEST_F(NodeLookupTest, MissingFilesAndAbsentPath) {
  EXPECT_EQ(nodelist::nodeLookup(nullptr, {2, 1, 1}, nullptr, 600),
            NodeLookupStatus::indexUnreadable);
  EXPECT_EQ(lookup(dir_.file("no-such.idx"), {2, 1, 1}), NodeLookupStatus::indexUnreadable);
  EXPECT_EQ(lookup(dir_.path().string(), {2, 1, 1}), NodeLookupStatus::indexUnreadable);
  std::string index = writeIndex(indexRecord(2, 1, 1, 0, 1, 0));  // its text file is missing
  EXPECT_EQ(lookup(index, {2, 1, 1}), NodeLookupStatus::nodelistUnreadable);
  std::filesystem::create_directory(textPath(1));  // a folder where the text file should be
  EXPECT_EQ(lookup(index, {2, 1, 1}), NodeLookupStatus::nodelistUnreadable);
}

TEST_F(NodeLookupTest, RelativeNameIsOpenedFromTheCurrentDirectory) {
  std::filesystem::create_directory(dir_.file("here"));
  kt::writeFile(dir_.file("here/list.txt"), ",1,Here\n");
  kt::writeFile(dir_.file("nodes.idx"),
                indexHeader(1) + fileEntry("list.txt") + indexRecord(2, 1, 1, 0, 1, 0));
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  EXPECT_EQ(lookup("nodes.idx", {2, 1, 1}), NodeLookupStatus::nodelistUnreadable);
  std::filesystem::current_path(dir_.file("here"));
  EXPECT_EQ(lookup(dir_.file("nodes.idx"), {2, 1, 1}), NodeLookupStatus::found);
  EXPECT_EQ(line(), ",1,Here\n");
  std::filesystem::current_path(saved);
}

TEST_F(NodeLookupTest, OddFileEntries) {
  kt::writeFile(textPath(1), "first\n");
  std::string record = indexRecord(2, 1, 1, 0, 2, 0);
  std::string entry1 = fileEntry(textPath(1));
  // nameLength 0: no name, so no file to open, and the table still follows.
  kt::writeFile(dir_.file("i"), indexHeader(2) + entry1 + fileEntry("", 0) + record);
  EXPECT_EQ(lookup(dir_.file("i"), {2, 1, 1}), NodeLookupStatus::nodelistUnreadable);
  // A name without its zero byte ends after nameLength bytes.
  std::string bare = textPath(1);
  kt::writeFile(dir_.file("i"),
                indexHeader(2) + entry1 + fileEntry(bare, static_cast<int>(bare.size())) + record);
  EXPECT_EQ(lookup(dir_.file("i"), {2, 1, 1}), NodeLookupStatus::found);
  // A name with bytes after its zero byte ends at the zero.
  kt::writeFile(dir_.file("i"),
                indexHeader(2) + entry1 +
                    fileEntry(bare + std::string("\0junk", 5), static_cast<int>(bare.size() + 5)) +
                    record);
  EXPECT_EQ(lookup(dir_.file("i"), {2, 1, 1}), NodeLookupStatus::found);
  // nameLength runs past the end: the list swallows the table, nothing is listed.
  kt::writeFile(dir_.file("i"), indexHeader(1) + fileEntry("x", 60000) + record);
  EXPECT_EQ(lookup(dir_.file("i"), {2, 1, 1}), NodeLookupStatus::notListed);
  // The file ends inside the list: fewer entries than fileCount says.
  kt::writeFile(dir_.file("i"), indexHeader(3) + entry1 + std::string("\x05", 1));
  EXPECT_EQ(lookup(dir_.file("i"), {2, 1, 1}), NodeLookupStatus::notListed);
}

TEST_F(NodeLookupTest, NameLongerThanSixHundredBytesIsReadWhole) {
  std::filesystem::path deep = dir_.path();
  for (char c : {'a', 'b', 'c'}) deep /= std::string(200, c);
  std::filesystem::create_directories(deep);
  std::string text = (deep / "nodelist.txt").string();
  ASSERT_GT(text.size(), 600u);
  kt::writeFile(text, ",7,Deep\n");
  kt::writeFile(dir_.file("i"), indexHeader(1) + fileEntry(text) + indexRecord(2, 1, 7, 0, 1, 0));
  ASSERT_EQ(lookup(dir_.file("i"), {2, 1, 7}), NodeLookupStatus::found);
  EXPECT_EQ(line(), ",7,Deep\n");
}

TEST_F(NodeLookupTest, ReadErrorDuringTheSearchIsNotANotListed) {
  kt::writeFile(textPath(1), "x\n");
  std::string records;
  for (unsigned i = 0; i < 1000; ++i) records += indexRecord(2, 1, i, 0, 1, 0);
  std::string index = writeIndex(records);
  ScopedOperation<long (*)(int, void*, std::size_t, std::uint64_t)> failing(
      &Operations::readAt,
      [](int fd, void* buffer, std::size_t size, std::uint64_t offset) -> long {
        if (offset >= 512) return -EIO;  // beyond the part read with the header
        return platform::posixOperations().readAt(fd, buffer, size, offset);
      });
  EXPECT_EQ(lookup(index, {2, 1, 900}), NodeLookupStatus::indexUnreadable);
}

// Random bytes behind a valid header, and random bytes throughout: any status
// may come back, but nothing crashes, reads out of bounds or stays open.
TEST_F(NodeLookupTest, RandomIndexesNeverCrash) {
  kt::writeFile(textPath(1), "a\nb\n");
  std::mt19937 random(20240214);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = round % 2 == 0 ? indexHeader(1 + round % 15) : std::string();
    int size = round % 97 * 7;
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(byte(random)));
    kt::writeFile(dir_.file("r"), bytes);
    FtnAddress key(static_cast<std::uint16_t>(byte(random)),
                   static_cast<std::uint16_t>(byte(random)),
                   static_cast<std::uint16_t>(byte(random)));
    for (std::size_t max : {2u, 300u, 600u}) {
      NodeLookupStatus status = lookup(dir_.file("r"), key, max);
      if (status == NodeLookupStatus::found) {
        EXPECT_LT(line().size(), max);
      }
    }
  }
}

}  // namespace
