#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/ini_text.h"
#include "platform/platform.h"
#include "platform/profile_store.h"
#include "rexx/usage_record.h"
#include "test_support.h"

namespace {

using namespace kelpanto::platform;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;

TEST(IniText, FindsValuesOnlyInTheirSection) {
  const char* text = "[A]\nKey=01\n[Quenlor]\r\n Kelpanto = 0a0B \r\nOther=2\n";
  EXPECT_EQ(ini::findValue(text, "Quenlor", "Kelpanto"), "0a0B");
  EXPECT_EQ(ini::findValue(text, "A", "Kelpanto"), std::nullopt);
  EXPECT_EQ(ini::findValue(text, "Missing", "Key"), std::nullopt);
}

TEST(IniText, SetValueKeepsEverythingElse) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"", "[Q]\nK=AA\n"},
      {"[X]\ny=1", "[X]\ny=1\n\n[Q]\nK=AA\n"},
      {"[Q]\nK=00\n[X]\ny=1\n", "[Q]\nK=AA\n[X]\ny=1\n"},
      {"; note\n[Q]\nother=1\n\n[X]\n", "; note\n[Q]\nother=1\nK=AA\n\n[X]\n"},
      {"[Q]", "[Q]\nK=AA\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ini::setValue(c.before, "Q", "K", "AA"), c.after) << c.before;
}

TEST(IniText, HexBothWays) {
  const unsigned char bytes[] = {0x01, 0x00, 0xAB, 0xff};
  EXPECT_EQ(ini::toHex(bytes, 4), "0100ABFF");
  EXPECT_EQ(ini::fromHex("0100abFF"), std::vector<unsigned char>(bytes, bytes + 4));
  EXPECT_EQ(ini::fromHex("010"), std::nullopt);
  EXPECT_EQ(ini::fromHex("0G"), std::nullopt);
}

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("sub/profile.ini");
    ::setenv("KELPANTO_PROFILE", path_.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("KELPANTO_PROFILE"); }

  std::string record() {
    return ini::findValue(readFile(path_), "Quenlor", "Kelpanto").value_or("missing");
  }

  TempDir dir_;
  std::string path_;
};

TEST_F(ProfileTest, UsageRecordCases) {
  kelpanto::rexx::countLoad();
  EXPECT_EQ(record(), "0100040001000000");  // first run, folders made as needed

  writeFile(path_, "[Mine]\nx=1\n[Quenlor]\nKelpanto=0000090029000000\nmore=2\n");
  kelpanto::rexx::countLoad();
  EXPECT_EQ(record(), "010004002A000000");
  EXPECT_EQ(readFile(path_), "[Mine]\nx=1\n[Quenlor]\nKelpanto=010004002A000000\nmore=2\n");

  writeFile(path_, "[Quenlor]\nKelpanto=01000400FFFFFFFF\n");
  kelpanto::rexx::countLoad();
  EXPECT_EQ(record(), "0100040000000000");

  writeFile(path_, "[Quenlor]\nKelpanto=garbage\n");  // unreadable data counts from zero
  kelpanto::rexx::countLoad();
  EXPECT_EQ(record(), "0100040001000000");
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFileWhole) {
  writeFile(path_, "");
  kelpanto::rexx::countLoad();
  const std::string before = readFile(path_);
  {
    ScopedOperation<long (*)(int, const void*, std::size_t)> fullDisk(
        &Operations::writeFile, [](int, const void*, std::size_t) -> long { return -ENOSPC; });
    kelpanto::rexx::countLoad();
  }
  EXPECT_EQ(readFile(path_), before);
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "sub"))
    EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << entry.path();
}

TEST_F(ProfileTest, ConcurrentLoadsAreAllCounted) {
  constexpr int kProcesses = 8;
  constexpr int kLoads = 25;
  kelpanto::rexx::countLoad();
  pid_t children[kProcesses];
  for (pid_t& child : children) {
    child = ::fork();
    if (child == 0) {
      for (int i = 0; i < kLoads; ++i) kelpanto::rexx::countLoad();
      ::_exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(record(), "01000400C9000000");  // 1 + 8 * 25 = 201
}

}  // namespace
