// The helpers above the table: the retry of interrupted calls, the open that
// hands back the file's status, the rename that never replaces on a file
// system without the flag, the whole-file read, the replace through symbolic
// links, and the order in which data reaches the disk before anything is
// destroyed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "fault_sweep.h"
#include "kelpanto.h"
#include "nodelist/nodelist_compiler.h"
#include "platform/file_handle.h"
#include "platform/interrupted.h"
#include "platform/little_endian.h"
#include "platform/platform.h"
#include "platform/whole_file.h"
#include "rexx/usage_record.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace kelpanto;
using kelpanto::testing::FaultSweep;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;
using platform::Operations;
using platform::ScopedOperation;
using RenameOp = int (*)(const char*, const char*);

TEST(RetryInterrupted, RetriesOnlyWhileInterrupted) {
  struct Row {
    std::vector<long> answers;
    long expected;
    int attempts;
  } rows[] = {
      {{5}, 5, 1},
      {{-EINTR, -EINTR, 7}, 7, 3},
      {{-EINTR, -EIO, 7}, -EIO, 2},
      {{0}, 0, 1},
  };
  for (const Row& row : rows) {
    int attempts = 0;
    long got = platform::retryInterrupted([&] { return row.answers[attempts++]; });
    EXPECT_EQ(got, row.expected);
    EXPECT_EQ(attempts, row.attempts);
  }
}

TEST(LittleEndian, BothWidthsBothWays) {
  unsigned char bytes[4] = {};
  platform::writeLe32(bytes, 0x12345678u);
  EXPECT_EQ(bytes[0], 0x78);
  EXPECT_EQ(bytes[3], 0x12);
  EXPECT_EQ(platform::readLe32(bytes), 0x12345678u);
  platform::writeLe16(bytes, 0xBEEF);
  EXPECT_EQ(bytes[0], 0xEF);
  EXPECT_EQ(platform::readLe16(bytes), 0xBEEF);
  static_assert(platform::readLe16(std::array<unsigned char, 2>{1, 2}.data()) == 0x0201);
}

// A file system without RENAME_NOREPLACE: a link, then the old name goes.
class RenameFallback : public ::testing::Test {
 protected:
  RenameFallback()
      : noFlag_(&Operations::renameNoReplace, [](const char*, const char*) { return -EINVAL; }) {
    from_ = dir_.file("from");
    to_ = dir_.file("to");
    writeFile(from_, "data");
  }
  TempDir dir_;
  ScopedOperation<RenameOp> noFlag_;
  std::string from_, to_;
};

TEST_F(RenameFallback, MovesByLinkAndUnlink) {
  EXPECT_EQ(platform::renameWithoutReplacing(from_.c_str(), to_.c_str()), 0);
  EXPECT_EQ(readFile(to_), "data");
  EXPECT_FALSE(fs::exists(from_));
}

TEST_F(RenameFallback, RefusesATakenNameAndKeepsBoth) {
  writeFile(to_, "theirs");
  EXPECT_EQ(platform::renameWithoutReplacing(from_.c_str(), to_.c_str()), -EEXIST);
  EXPECT_EQ(readFile(to_), "theirs");
  EXPECT_EQ(readFile(from_), "data");
}

TEST_F(RenameFallback, SourceThatCannotBeRemovedUndoesTheLink) {
  ScopedOperation<int (*)(const char*)> remove(&Operations::removeFile, [](const char* path) {
    if (std::string(path).ends_with("from")) return -EACCES;
    return platform::posixOperations().removeFile(path);
  });
  EXPECT_EQ(platform::renameWithoutReplacing(from_.c_str(), to_.c_str()), -EACCES);
  EXPECT_EQ(readFile(from_), "data");
  EXPECT_FALSE(fs::exists(to_));
}

TEST(ReadWholeFile, RegularFilesOnlyAndWhole) {
  TempDir dir;
  std::string bytes;
  std::string big(100000, 'x');
  writeFile(dir.file("big"), big);
  EXPECT_EQ(platform::readWholeFile(dir.file("big").c_str(), &bytes), 0);
  EXPECT_TRUE(bytes == big);
  EXPECT_EQ(platform::readWholeFile(dir.file("big").c_str(), &bytes, 99999), -EFBIG);
  writeFile(dir.file("empty"), "");
  EXPECT_EQ(platform::readWholeFile(dir.file("empty").c_str(), &bytes), 0);
  EXPECT_EQ(bytes, "");
  // /proc reports 0 bytes and still has text.
  EXPECT_EQ(platform::readWholeFile("/proc/self/stat", &bytes), 0);
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(platform::readWholeFile(dir.file("missing").c_str(), &bytes), -ENOENT);
  EXPECT_EQ(platform::readWholeFile(dir.path().c_str(), &bytes), -EISDIR);
  EXPECT_EQ(platform::readWholeFile("/dev/zero", &bytes), -EINVAL);
}

// The open that hands back the status its own check took must answer as the
// table's openFile followed by its statFile would, with or without doubles.
TEST(OpenFileWithStatus, AnswersAsOpenThenStatus) {
  TempDir dir;
  writeFile(dir.file("message"), "data");
  fs::permissions(dir.file("message"), fs::perms(0640));
  platform::FileStatus status;
  int statResult = 12345;
  {
    platform::FileHandle file(platform::openFileWithStatus(
        dir.file("message").c_str(), platform::OpenMode::readWrite, &status, &statResult));
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(statResult, 0);
    EXPECT_TRUE(status.isRegular);
    EXPECT_EQ(status.permissions, 0640u);
    EXPECT_EQ(status.size, 4u);
  }
  struct Refused {
    std::string path;
    platform::OpenMode mode;
    int expected;
  } refused[] = {
      {dir.file("missing"), platform::OpenMode::readWrite, -ENOENT},
      {dir.path().string(), platform::OpenMode::read, -EISDIR},
      {"/dev/null", platform::OpenMode::read, -EINVAL},
  };
  for (const Refused& row : refused) {
    SCOPED_TRACE(row.path);
    statResult = 12345;
    EXPECT_EQ(platform::openFileWithStatus(row.path.c_str(), row.mode, &status, &statResult),
              row.expected);
    EXPECT_EQ(statResult, 12345);
  }

  // A double in statFile is asked, and its answer is the one handed back.
  static int statAnswer;
  ScopedOperation<int (*)(int, platform::FileStatus*)> stat(
      &Operations::statFile, [](int fd, platform::FileStatus* status) {
        int rc = platform::posixOperations().statFile(fd, status);
        status->permissions = 0444;
        return statAnswer != 0 ? statAnswer : rc;
      });
  for (int answer : {0, -EIO}) {
    SCOPED_TRACE(answer);
    statAnswer = answer;
    platform::FileHandle file(platform::openFileWithStatus(
        dir.file("message").c_str(), platform::OpenMode::read, &status, &statResult));
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(statResult, answer);
    EXPECT_EQ(status.permissions, 0444u);
  }
  // And a double in openFile, retried while it answers -EINTR.
  static int interruptions;
  interruptions = 2;
  ScopedOperation<int (*)(const char*, platform::OpenMode, unsigned)> open(
      &Operations::openFile, [](const char* path, platform::OpenMode mode, unsigned permissions) {
        if (interruptions > 0) {
          --interruptions;
          return -EINTR;
        }
        return platform::posixOperations().openFile(path, mode, permissions);
      });
  statAnswer = 0;
  platform::FileHandle file(platform::openFileWithStatus(
      dir.file("message").c_str(), platform::OpenMode::read, &status, &statResult));
  EXPECT_TRUE(file.isOpen());
  EXPECT_EQ(interruptions, 0);
  EXPECT_EQ(statResult, 0);
}

// Replacing a file that is a symbolic link replaces its target, in the
// target's folder, with the target's permission bits; the link stays.
class ReplaceThroughLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_.path() / "config");
    fs::create_directory(dir_.path() / "run");
    target_ = dir_.file("config/profile.ini");
    link_ = dir_.file("run/profile.ini");
  }
  fs::perms bits(const std::string& path) { return fs::status(path).permissions(); }
  TempDir dir_;
  std::string target_, link_;
};

TEST_F(ReplaceThroughLinks, ProfileBehindALinkKeepsCounting) {
  writeFile(target_, "; mine\n[Quenlor]\nKelpanto=0100040005000000\n");
  fs::permissions(target_, fs::perms(0600));
  fs::create_symlink("../config/profile.ini", link_);  // relative, from the link's folder
  ::setenv("KELPANTO_PROFILE", link_.c_str(), 1);
  rexx::countLoad();
  ::unsetenv("KELPANTO_PROFILE");
  EXPECT_TRUE(fs::is_symlink(link_));
  EXPECT_EQ(readFile(target_), "; mine\n[Quenlor]\nKelpanto=0100040006000000\n");
  EXPECT_EQ(bits(target_), fs::perms(0600));
  // The new file and its lock were made beside the target, not the link.
  EXPECT_TRUE(fs::exists(target_ + ".lock"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path() / "run"), fs::directory_iterator()),
            1);
}

TEST_F(ReplaceThroughLinks, IndexBehindALinkChainIsReplacedAtItsEnd) {
  writeFile(dir_.file("NODELIST"),
            "Zone,2,Z,P,S,-Unpublished-,300,CM\r\n,7,Node,P,S,-Unpublished-,300,CM\r\n");
  writeFile(target_, "old index");
  fs::permissions(target_, fs::perms(0640));
  fs::create_symlink(target_, dir_.file("run/middle"));
  fs::create_symlink("middle", link_);
  std::vector<std::string> messages;
  nodelist::CompileSummary summary;
  std::string error;
  ASSERT_EQ(nodelist::compileNodelists(link_, {dir_.file("NODELIST")}, &messages, &summary, &error),
            nodelist::CompileStatus::ok)
      << error;
  EXPECT_TRUE(fs::is_symlink(link_));
  EXPECT_TRUE(fs::is_symlink(dir_.file("run/middle")));
  EXPECT_EQ(readFile(target_).substr(0, 6), "KELNOD");
  EXPECT_EQ(bits(target_), fs::perms(0640));
}

// Replacing through a link must not replace a nodelist the index is made of.
TEST_F(ReplaceThroughLinks, IndexThatLeadsToANodelistIsRefused) {
  std::string nodelist = dir_.file("config/NODELIST");
  const std::string text = ",7,Node,P,S,-Unpublished-,300,CM\r\n";
  writeFile(nodelist, text);
  fs::create_symlink(nodelist, link_);
  std::vector<std::string> messages;
  nodelist::CompileSummary summary;
  std::string error;
  EXPECT_EQ(nodelist::compileNodelists(link_, {nodelist}, &messages, &summary, &error),
            nodelist::CompileStatus::indexIsInput);
  EXPECT_EQ(readFile(nodelist), text);
}

TEST_F(ReplaceThroughLinks, NewFileTakesTheUmaskNeverALinksBits) {
  mode_t saved = ::umask(027);
  fs::create_symlink(target_, link_);  // dangling: the file is made where it leads
  EXPECT_EQ(platform::replaceFile(link_, "new"), 0);
  EXPECT_EQ(platform::replaceFile(dir_.file("plain"), "new"), 0);
  ::umask(saved);
  EXPECT_EQ(readFile(target_), "new");
  EXPECT_TRUE(fs::is_symlink(link_));
  EXPECT_EQ(bits(target_), fs::perms(0640));
  EXPECT_EQ(bits(dir_.file("plain")), fs::perms(0640));
}

TEST_F(ReplaceThroughLinks, LinkLoopAndNonRegularTargetAreRefused) {
  fs::create_symlink(link_, target_);
  fs::create_symlink(target_, link_);
  EXPECT_EQ(platform::replaceFile(link_, "x"), -ELOOP);
  fs::remove(target_);
  fs::create_directory(target_);
  EXPECT_EQ(platform::replaceFile(link_, "x"), -EINVAL);
  EXPECT_TRUE(fs::is_directory(target_));
}

// Nothing is destroyed before the data that replaces it is on the disk: the
// order of the calls, as the table sees them.
std::vector<std::string> without(std::vector<std::string> log,
                                 const std::vector<std::string>& uninteresting) {
  std::erase_if(log, [&](const std::string& entry) {
    return std::find(uninteresting.begin(), uninteresting.end(), entry) != uninteresting.end();
  });
  return log;
}

TEST(SyncOrder, ReplaceSyncsTheFileBeforeTheRenameAndTheFolderAfter) {
  TempDir dir;
  writeFile(dir.file("index"), "old");
  FaultSweep recording(0);
  ASSERT_EQ(platform::replaceFile(dir.file("index"), "new"), 0);
  EXPECT_EQ(
      without(recording.log(), {"statPath", "readLink", "statFile", "setOwner", "setPermissions"}),
      (std::vector<std::string>{"openFile", "writeFile", "syncFile", "closeFile", "renameReplace",
                                "syncDirectory"}));
}

TEST(SyncOrder, CrossFileSystemMoveSyncsCopyAndFolderBeforeTheSourceGoes) {
  TempDir dir;
  fs::create_directory(dir.path() / "in");
  std::string source = dir.file("0000FFFE.SA1");
  writeFile(source, std::string(70000, 'b'));
  for (bool kernelCopies : {true, false}) {
    ScopedOperation<RenameOp> crossing(&Operations::renameNoReplace,
                                       [](const char*, const char*) { return -EXDEV; });
    ScopedOperation<long (*)(int, int, std::size_t)> range(
        &Operations::copyFileRange,
        kernelCopies ? platform::posixOperations().copyFileRange
                     : [](int, int, std::size_t) -> long { return -EXDEV; });
    ScopedOperation<long (*)(int, int, std::size_t)> send(
        &Operations::sendFile,
        kernelCopies ? platform::posixOperations().sendFile
                     : [](int, int, std::size_t) -> long { return -EINVAL; });
    FaultSweep recording(0);
    ASSERT_EQ(KELMOVEFILETO(source.c_str(), dir.file("in").c_str()), 1);
    std::vector<std::string> log =
        without(recording.log(), {"statPath", "statFile", "preallocate", "setPermissions",
                                  "readFile", "writeFile", "copyFileRange", "sendFile"});
    EXPECT_EQ(log,
              (std::vector<std::string>{"renameNoReplace", "openFile", "openFile", "syncFile",
                                        "closeFile", "closeFile", "syncDirectory", "removeFile"}));
    // The last byte is written before the sync.
    const auto& all = recording.log();
    auto sync = std::find(all.begin(), all.end(), "syncFile");
    auto lastData = std::find_if(all.rbegin(), all.rend(), [](const std::string& e) {
                      return e == "writeFile" || e == "copyFileRange" || e == "sendFile";
                    }).base();
    EXPECT_LT(lastData - all.begin(), sync - all.begin() + 1);
    fs::rename(dir.file("in/0000FFFE.SA1"), source);
  }
}

// A copy destroys nothing, so it waits for no disk.
TEST(SyncOrder, CopyAndSameFileSystemMoveDoNotSync) {
  TempDir dir;
  fs::create_directory(dir.path() / "in");
  std::string source = dir.file("a.pkt");
  writeFile(source, "data");
  FaultSweep recording(0);
  ASSERT_EQ(KELPANTOMOVEFILETO(source.c_str(), 0, dir.file("in").c_str()), 1);
  ASSERT_EQ(KELMOVEFILETO(source.c_str(), dir.file("in").c_str()), 1);
  const auto& log = recording.log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "syncFile"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "syncDirectory"), 0);
}

}  // namespace
