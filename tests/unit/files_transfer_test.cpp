#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/placement.h"
#include "kelpanto.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace kelpanto;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;
using platform::OpenMode;
using platform::Operations;
using platform::posixOperations;
using platform::ScopedOperation;

// What the stand-in operations saw or should do; reset by the fixture.
int copyRangeCalls, sendFileCalls, readCalls, writeCalls;
int targetFd;
std::string protectedPath;
int plantsLeft;

int renameRefused(const char*, const char*) { return -EPERM; }
int renameCrossDevice(const char*, const char*) { return -EXDEV; }
long copyRange(int in, int out, std::size_t size) {
  ++copyRangeCalls;
  return posixOperations().copyFileRange(in, out, size);
}
long copyRangeDeclines(int, int, std::size_t) {
  ++copyRangeCalls;
  return -EXDEV;
}
long copyRangeFindsNothing(int, int, std::size_t) {  // as for files of some pseudo file systems
  ++copyRangeCalls;
  return 0;
}
long sendFile(int in, int out, std::size_t size) {
  ++sendFileCalls;
  return posixOperations().sendFile(in, out, size);
}
long sendFileDeclines(int, int, std::size_t) {
  ++sendFileCalls;
  return -EINVAL;
}
long readCounted(int fd, void* buffer, std::size_t size) {
  ++readCalls;
  return posixOperations().readFile(fd, buffer, size);
}

int preallocateUnsupported(int, std::uint64_t) { return -EOPNOTSUPP; }

// Faults.
long writeShortThenDiskFull(int fd, const void* buffer, std::size_t size) {
  if (writeCalls++ == 0) return posixOperations().writeFile(fd, buffer, size / 2);
  return -ENOSPC;
}
long writeNothing(int, const void*, std::size_t) { return 0; }
long readFailsLater(int fd, void* buffer, std::size_t size) {
  if (readCalls++ == 0) return posixOperations().readFile(fd, buffer, size);
  return -EIO;
}
long copyRangeFullDiskLater(int in, int out, std::size_t) {
  if (copyRangeCalls++ == 0) return posixOperations().copyFileRange(in, out, 1 << 20);
  return -ENOSPC;
}
long copyRangeFullDisk(int, int, std::size_t) { return -ENOSPC; }
long sendFileFailsLater(int in, int out, std::size_t) {
  if (sendFileCalls++ == 0) return posixOperations().sendFile(in, out, 4096);
  return -EIO;
}
int openNotingTarget(const char* path, OpenMode mode, unsigned permissions) {
  int fd = posixOperations().openFile(path, mode, permissions);
  if (mode == OpenMode::createExclusive) targetFd = fd;
  return fd;
}
int closeTargetFails(int fd) {
  int rc = posixOperations().closeFile(fd);
  return fd == targetFd ? -EIO : rc;
}
int createFails(const char* path, OpenMode mode, unsigned permissions) {
  if (mode == OpenMode::createExclusive) return -EACCES;
  return posixOperations().openFile(path, mode, permissions);
}
int removeRefusedForSource(const char* path) {
  if (protectedPath == path) return -EACCES;
  return posixOperations().removeFile(path);
}
// Another process takes a name just after the test found it free.
int statThenPlant(const char* path, platform::FileStatus* status) {
  int rc = posixOperations().statPath(path, status);
  if (rc == -ENOENT && plantsLeft > 0) {
    --plantsLeft;
    writeFile(path, "theirs");
  }
  return rc;
}

using RenameOp = int (*)(const char*, const char*);
using CopyOp = long (*)(int, int, std::size_t);
using ReadOp = long (*)(int, void*, std::size_t);
using WriteOp = long (*)(int, const void*, std::size_t);
using OpenOp = int (*)(const char*, OpenMode, unsigned);
using CloseOp = int (*)(int);
using RemoveOp = int (*)(const char*);
using PreallocateOp = int (*)(int, std::uint64_t);

class FilesTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_.path() / "out");
    fs::create_directory(dir_.path() / "in");
    // Not a whole number of copy buffers, and no byte like its neighbour.
    content_.resize((3 << 20) + 123);
    for (std::size_t i = 0; i < content_.size(); ++i)
      content_[i] = static_cast<char>(i * 7 + i / 251);
    source_ = dir_.file("out/0000FFFE.SA1");
    in_ = dir_.file("in");
    reset();
  }

  void reset() {
    writeFile(source_, content_);
    fs::permissions(source_, fs::perms(0640));
    copyRangeCalls = sendFileCalls = readCalls = writeCalls = 0;
    targetFd = -1;
    plantsLeft = 0;
    protectedPath = source_;
  }

  bool sourceIntact() { return readFile(source_) == content_; }
  bool inboundEmpty() { return fs::is_empty(in_); }

  TempDir dir_;
  std::string content_, source_, in_;
};

TEST_F(FilesTransfer, EachWayOfMovingTheBytes) {
  struct Row {
    const char* what;
    bool move;
    RenameOp rename;
    CopyOp range;
    CopyOp send;
    const char* wayUsed;  // "rename", "range", "send" or "buffer"
    PreallocateOp preallocate = posixOperations().preallocate;
  } rows[] = {
      {"rename", true, posixOperations().renameNoReplace, copyRange, sendFile, "rename"},
      {"rename refused", true, renameRefused, copyRange, sendFile, "range"},
      {"other file system", true, renameCrossDevice, copyRange, sendFile, "range"},
      {"copy range declines", true, renameCrossDevice, copyRangeDeclines, sendFile, "send"},
      {"copy range finds nothing", true, renameCrossDevice, copyRangeFindsNothing, sendFile,
       "send"},
      {"both kernel ways decline", true, renameCrossDevice, copyRangeDeclines, sendFileDeclines,
       "buffer"},
      {"no room reserved", true, renameCrossDevice, copyRange, sendFile, "range",
       preallocateUnsupported},
      {"copy", false, renameRefused, copyRange, sendFile, "range"},
      {"copy, buffered", false, renameRefused, copyRangeDeclines, sendFileDeclines, "buffer"},
  };
  for (const Row& row : rows) {
    reset();
    ScopedOperation rename(&Operations::renameNoReplace, row.rename);
    ScopedOperation range(&Operations::copyFileRange, row.range);
    ScopedOperation send(&Operations::sendFile, row.send);
    ScopedOperation read(&Operations::readFile, readCounted);
    ScopedOperation preallocate(&Operations::preallocate, row.preallocate);
    fs::remove(dir_.file("in/0000FFFE.SA1"));

    ASSERT_EQ(KELPANTOMOVEFILETO(source_.c_str(), row.move, in_.c_str()), 1) << row.what;
    std::string target = dir_.file("in/0000FFFE.SA1");
    EXPECT_TRUE(readFile(target) == content_) << row.what;
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640)) << row.what;
    EXPECT_EQ(fs::exists(source_), !row.move) << row.what;
    std::string way = copyRangeCalls == 0 ? "rename"
                      : readCalls > 0     ? "buffer"
                      : sendFileCalls > 0 ? "send"
                                          : "range";
    EXPECT_EQ(way, row.wayUsed) << row.what;
  }
}

TEST_F(FilesTransfer, IncompleteCopiesLeaveNothingAndKeepTheSource) {
  struct Row {
    const char* what;
    CopyOp range = copyRange;
    CopyOp send = sendFile;
    ReadOp read = posixOperations().readFile;
    WriteOp write = posixOperations().writeFile;
    OpenOp open = openNotingTarget;
    CloseOp close = posixOperations().closeFile;
    RemoveOp remove = posixOperations().removeFile;
  };
  Row rows[] = {
      {.what = "short write, then disk full",
       .range = copyRangeDeclines,
       .send = sendFileDeclines,
       .write = writeShortThenDiskFull},
      {.what = "write takes nothing",
       .range = copyRangeDeclines,
       .send = sendFileDeclines,
       .write = writeNothing},
      {.what = "read error",
       .range = copyRangeDeclines,
       .send = sendFileDeclines,
       .read = readFailsLater},
      {.what = "disk full in copy range", .range = copyRangeFullDiskLater},
      {.what = "disk full at the first copy range", .range = copyRangeFullDisk},
      {.what = "error in send file", .range = copyRangeDeclines, .send = sendFileFailsLater},
      {.what = "close reports a failed write", .close = closeTargetFails},
      {.what = "target cannot be created", .open = createFails},
      {.what = "source cannot be removed", .remove = removeRefusedForSource},
  };
  for (const Row& row : rows) {
    for (bool move : {true, false}) {
      reset();
      ScopedOperation rename(&Operations::renameNoReplace, renameCrossDevice);
      ScopedOperation range(&Operations::copyFileRange, row.range);
      ScopedOperation send(&Operations::sendFile, row.send);
      ScopedOperation read(&Operations::readFile, row.read);
      ScopedOperation write(&Operations::writeFile, row.write);
      ScopedOperation open(&Operations::openFile, row.open);
      ScopedOperation close(&Operations::closeFile, row.close);
      ScopedOperation remove(&Operations::removeFile, row.remove);
      int32_t rc = KELPANTOMOVEFILETO(source_.c_str(), move, in_.c_str());
      if (!move && row.remove == removeRefusedForSource) {
        EXPECT_EQ(rc, 1) << row.what;  // a copy never removes its source
        fs::remove(dir_.file("in/0000FFFE.SA1"));
      } else {
        EXPECT_EQ(rc, 0) << row.what << (move ? " (move)" : " (copy)");
      }
      EXPECT_TRUE(sourceIntact()) << row.what;
      EXPECT_TRUE(inboundEmpty()) << row.what;
    }
  }
}

TEST_F(FilesTransfer, NameTakenAfterTheTestGoesToTheNextCandidate) {
  struct Row {
    const char* what;
    bool move;
    RenameOp rename;
  } rows[] = {
      {"rename", true, posixOperations().renameNoReplace},
      {"move across file systems", true, renameCrossDevice},
      {"copy", false, posixOperations().renameNoReplace},
  };
  for (const Row& row : rows) {
    reset();
    for (const auto& entry : fs::directory_iterator(in_)) fs::remove(entry.path());
    plantsLeft = 2;  // SA1, then the first bundle candidate SA0; SA1 is then seen as taken
    ScopedOperation stat(&Operations::statPath, statThenPlant);
    ScopedOperation rename(&Operations::renameNoReplace, row.rename);
    ASSERT_EQ(KELPANTOMOVEFILETO(source_.c_str(), row.move, in_.c_str()), 1) << row.what;
    EXPECT_EQ(readFile(dir_.file("in/0000FFFE.SA1")), "theirs") << row.what;
    EXPECT_EQ(readFile(dir_.file("in/0000FFFE.SA0")), "theirs") << row.what;
    EXPECT_TRUE(readFile(dir_.file("in/0000FFFE.SA2")) == content_) << row.what;
    EXPECT_EQ(fs::exists(source_), !row.move) << row.what;
  }
}

// The kernel's own answers between two real file systems, where the machine
// has them (/dev/shm is a memory file system on most Linux systems).
TEST_F(FilesTransfer, RealMoveAcrossFileSystems) {
  struct Scratch {
    fs::path path = fs::path("/dev/shm") / ("kelpanto-test-" + std::to_string(::getpid()));
    ~Scratch() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } shm;
  std::error_code ec;
  if (!fs::create_directory(shm.path, ec)) GTEST_SKIP() << "no /dev/shm";
  platform::FileStatus there, here;
  ASSERT_EQ(posixOperations().statPath(shm.path.c_str(), &there), 0);
  ASSERT_EQ(posixOperations().statPath(in_.c_str(), &here), 0);
  if (there.device == here.device) GTEST_SKIP() << "/dev/shm is on the same file system";

  std::string source = (shm.path / "0000FFFE.FR0").string();
  writeFile(source, content_);
  fs::permissions(source, fs::perms(0604));
  ASSERT_EQ(KELMOVEFILETO(source.c_str(), in_.c_str()), 1);
  std::string target = dir_.file("in/0000FFFE.FR0");
  EXPECT_TRUE(readFile(target) == content_);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0604));
  EXPECT_FALSE(fs::exists(source));

  // And back, with the name taken there by now.
  writeFile(source, "old");
  ASSERT_EQ(KELMOVEFILETO(target.c_str(), shm.path.c_str()), 1);
  EXPECT_EQ(readFile(source), "old");
  EXPECT_TRUE(readFile((shm.path / "0000FFFE.FR1").string()) == content_);
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
