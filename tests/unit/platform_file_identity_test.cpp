// What the reading commands build on: the kind and identity of a file known
// without opening it, an open that refuses a link in place of the name, and
// whether an input holds bytes, found without reading them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/file_handle.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

using kelpanto::platform::FileHandle;
using kelpanto::platform::FileStatus;
using kelpanto::platform::OpenMode;
using kelpanto::platform::operations;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;

TEST(FileIdentity, EveryNameOfAFileHasItsDeviceAndInode) {
  TempDir dir;
  writeFile(dir.file("a"), "text");
  writeFile(dir.file("b"), "text");
  std::filesystem::create_hard_link(dir.file("a"), dir.file("hard"));
  std::filesystem::create_symlink("a", dir.file("soft"));
  FileStatus a, other;
  ASSERT_EQ(operations().statTarget(dir.file("a").c_str(), &a), 0);
  for (const char* name : {"hard", "soft"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(operations().statTarget(dir.file(name).c_str(), &other), 0);
    EXPECT_TRUE(other.isRegular);
    EXPECT_EQ(other.device, a.device);
    EXPECT_EQ(other.inode, a.inode);
  }
  ASSERT_EQ(operations().statTarget(dir.file("b").c_str(), &other), 0);
  EXPECT_NE(other.inode, a.inode);
  // The link itself, as statPath sees it, is another entry.
  ASSERT_EQ(operations().statPath(dir.file("soft").c_str(), &other), 0);
  EXPECT_TRUE(other.isSymbolicLink);
  EXPECT_NE(other.inode, a.inode);
  std::filesystem::create_symlink("none", dir.file("dangling"));
  EXPECT_EQ(operations().statTarget(dir.file("dangling").c_str(), &other), -ENOENT);
}

TEST(FileIdentity, ReadEntryRefusesALinkAndReadsTheFile) {
  TempDir dir;
  writeFile(dir.file("a"), "text");
  std::filesystem::create_symlink("a", dir.file("soft"));
  EXPECT_EQ(kelpanto::platform::openFile(dir.file("soft").c_str(), OpenMode::readEntry, 0), -ELOOP);
  FileHandle file(dir.file("a").c_str(), OpenMode::readEntry);
  ASSERT_TRUE(file.isOpen());
  char bytes[8];
  EXPECT_EQ(kelpanto::platform::readSome(file.fd(), bytes, sizeof bytes), 4);
  EXPECT_EQ(kelpanto::platform::openFile("/dev/null", OpenMode::readEntry, 0), -EINVAL);
}

TEST(FileIdentity, UnreadInputIsSeenWithoutReadingIt) {
  TempDir dir;
  writeFile(dir.file("a"), "xy");
  FileHandle file(dir.file("a").c_str(), OpenMode::read);
  EXPECT_TRUE(operations().holdsUnreadInput(file.fd()));
  char bytes[2];
  ASSERT_EQ(kelpanto::platform::readSome(file.fd(), bytes, 2), 2);
  EXPECT_FALSE(operations().holdsUnreadInput(file.fd()));

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_FALSE(operations().holdsUnreadInput(ends[0]));
  ASSERT_EQ(::write(ends[1], "z", 1), 1);
  EXPECT_TRUE(operations().holdsUnreadInput(ends[0]));
  EXPECT_TRUE(operations().holdsUnreadInput(ends[0]));  // still there: nothing was read
  ASSERT_EQ(::read(ends[0], bytes, 1), 1);
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
