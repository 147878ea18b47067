#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "kelpanto.h"
#include "msgbase/numbering.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

using namespace kelpanto;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;

TEST(MessageNumbering, NamesScanAsPercentLdDotMsg) {
  struct Row {
    const char* name;
    bool read;
    std::int32_t number;
  };
  const Row rows[] = {
      {"1.msg", true, 1},
      {"0005.msg", true, 5},
      {"12abc.msg", true, 12},
      {" \t42.msg", true, 42},
      {"+7.msg", true, 7},
      {"-3.msg", true, -3},
      {"abc.msg", false, 0},
      {".msg", false, 0},
      {"- 3.msg", false, 0},
      {"2147483647.msg", true, 2147483647},
      {"-2147483648.msg", true, -2147483647 - 1},
      {"2147483648.msg", false, 0},
      {"99999999999999999999999.msg", false, 0},
      {"00000000000000000000000000000000009.msg", true, 9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::int32_t number = -99;
    EXPECT_EQ(msgbase::scanMessageNumber(row.name, &number), row.read);
    if (row.read) {
      EXPECT_EQ(number, row.number);
    }
  }
  EXPECT_TRUE(msgbase::hasMsgExtension("5.MSG"));
  EXPECT_TRUE(msgbase::hasMsgExtension("5.mSg"));
  EXPECT_FALSE(msgbase::hasMsgExtension("5.msgx"));
  EXPECT_FALSE(msgbase::hasMsgExtension("5msg"));
  EXPECT_FALSE(msgbase::hasMsgExtension("msg"));
}

TEST(MessageNumbering, HighestNumberOfADirectory) {
  struct Row {
    std::vector<std::string> files;
    std::int32_t highest;
  };
  const Row rows[] = {
      {{}, 0},
      {{"10.msg", "1.msg", "2.msg"}, 10},
      {{"abc.msg"}, 0},
      {{"12abc.msg"}, 12},
      {{"0005.msg"}, 5},
      {{"-3.msg"}, 0},
      {{"5.MSG", "3.msg"}, 5},
      {{"7.msg.bak", "8.txt", "9", "3.msg"}, 3},
      {{"2147483648.msg", "6.msg"}, 6},
      {{"2147483647.msg"}, 2147483647},
      {{"50.msg/"}, 0},  // a folder does not count
      {{"50.msg/", "4.msg"}, 4},
  };
  for (const Row& row : rows) {
    TempDir dir;
    std::string names;
    for (const std::string& name : row.files) {
      names += name + " ";
      if (name.back() == '/')
        std::filesystem::create_directory(dir.file(name.substr(0, name.size() - 1)));
      else
        writeFile(dir.file(name), "x");
    }
    SCOPED_TRACE(names);
    EXPECT_EQ(KELMAXMSG(dir.path().c_str()), row.highest);
    EXPECT_EQ(KELMAXMSG((dir.path().string() + "/").c_str()), row.highest);
  }
}

TEST(MessageNumbering, UnreadableDirectoriesAndTheCurrentOne) {
  TempDir dir;
  EXPECT_EQ(KELMAXMSG(dir.file("missing").c_str()), -1);
  EXPECT_EQ(msgbase::nextMessageNumber(dir.file("missing").c_str()), 1);
  EXPECT_EQ(KELMAXMSG(nullptr), -1);
  writeFile(dir.file("afile"), "");
  EXPECT_EQ(KELMAXMSG(dir.file("afile").c_str()), -1);

  writeFile(dir.file("17.msg"), "");
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(KELMAXMSG(""), 17);
  EXPECT_EQ(msgbase::nextMessageNumber(""), 18);
  std::filesystem::current_path(before);
  // The search goes by the path and leaves the current directory alone.
  EXPECT_EQ(KELMAXMSG(dir.path().c_str()), 17);
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST(MessageNumbering, ListingFailureGivesMinusOne) {
  platform::ScopedOperation<int (*)(const char*, platform::DirectoryVisitor, void*)> list(
      &platform::Operations::listDirectory,
      [](const char*, platform::DirectoryVisitor, void*) { return -EACCES; });
  EXPECT_EQ(KELMAXMSG("/tmp"), -1);
}

// What the writer does with a serial once its message is on disk.
std::uint32_t takeSerial() {
  msgbase::MsgIdSerialClaim claim;
  claim.keep();
  return claim.serial();
}

TEST(MessageNumbering, SerialsStartFromTheClockThenCount) {
  platform::ScopedOperation<std::int64_t (*)()> clock(&platform::Operations::currentTime,
                                                      [] { return std::int64_t{0x12345678}; });
  msgbase::commitMsgIdSerial(0);         // as in a fresh process
  EXPECT_EQ(takeSerial(), 0x34567800u);  // top 8 bits of the time are lost
  EXPECT_EQ(takeSerial(), 0x34567801u);
  // Looking ahead uses nothing up.
  EXPECT_EQ(msgbase::upcomingMsgIdSerial(), 0x34567802u);
  EXPECT_EQ(msgbase::upcomingMsgIdSerial(), 0x34567802u);
  // Wrapping round to 0 seeds the counter from the clock again.
  msgbase::commitMsgIdSerial(0xFFFFFFFF);
  EXPECT_EQ(takeSerial(), 0x34567800u);
  msgbase::commitMsgIdSerial(0);  // as in a fresh process
}

// A claim not kept gives its serial back only while the counter still stands
// at it: a program with one thread never loses a serial, and a serial
// another claim followed stays taken.
TEST(MessageNumbering, SerialClaimsGiveBackOnlyTheLatest) {
  platform::ScopedOperation<std::int64_t (*)()> clock(&platform::Operations::currentTime,
                                                      [] { return std::int64_t{0x100}; });
  msgbase::commitMsgIdSerial(0);  // as in a fresh process
  {
    msgbase::MsgIdSerialClaim failed;
    EXPECT_EQ(failed.serial(), 0x10000u);
  }
  EXPECT_EQ(msgbase::upcomingMsgIdSerial(), 0x10000u);  // the first serial is seeded again
  EXPECT_EQ(takeSerial(), 0x10000u);
  {
    msgbase::MsgIdSerialClaim outer;
    {
      msgbase::MsgIdSerialClaim inner;
      EXPECT_EQ(outer.serial(), 0x10001u);
      EXPECT_EQ(inner.serial(), 0x10002u);
    }
  }
  EXPECT_EQ(msgbase::upcomingMsgIdSerial(), 0x10001u);  // given back newest first: no gap
  {
    auto* first = new msgbase::MsgIdSerialClaim;
    msgbase::MsgIdSerialClaim second;
    second.keep();
    delete first;  // 0x10001 was followed by a kept serial: it stays a gap
    EXPECT_EQ(second.serial(), 0x10002u);
  }
  EXPECT_EQ(takeSerial(), 0x10003u);
  msgbase::commitMsgIdSerial(0);
}

}  // namespace
