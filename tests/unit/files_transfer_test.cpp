#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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
int preallocateReserved(int, std::uint64_t) { return 0; }
std::vector<std::uint64_t> preallocated;
int preallocateNoted(int fd, std::uint64_t size) {
  preallocated.push_back(size);
  return posixOperations().preallocate(fd, size);
}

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
// Another process takes a name just before this one's rename or create of
// it: the placement looks at no name beforehand, so that is the only moment.
void plantRival(const char* path) {
  if (plantsLeft > 0 && !fs::exists(fs::symlink_status(path))) {
    --plantsLeft;
    writeFile(path, "theirs");
  }
}
int plantThenRename(const char* from, const char* to) {
  plantRival(to);
  return posixOperations().renameNoReplace(from, to);
}
int plantThenCreate(const char* path, OpenMode mode, unsigned permissions) {
  if (mode == OpenMode::createExclusive) plantRival(path);
  return posixOperations().openFile(path, mode, permissions);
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
      // Across file systems: large writes to a target that reserved room
      // (a disk), sendfile to one that could not (tmpfs).
      {"copy range declines", true, renameCrossDevice, copyRangeDeclines, sendFile, "buffer",
       preallocateReserved},
      {"copy range declines, no room", true, renameCrossDevice, copyRangeDeclines, sendFile, "send",
       preallocateUnsupported},
      {"copy range finds nothing", true, renameCrossDevice, copyRangeFindsNothing, sendFile, "send",
       preallocateUnsupported},
      {"both kernel ways decline", true, renameCrossDevice, copyRangeDeclines, sendFileDeclines,
       "buffer", preallocateUnsupported},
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
    // No room reserved, so that a declined copy range goes on to sendfile.
    PreallocateOp preallocate = preallocateUnsupported;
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
      ScopedOperation preallocate(&Operations::preallocate, row.preallocate);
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

TEST_F(FilesTransfer, NameTakenByAnotherProcessGoesToTheNextCandidate) {
  struct Row {
    const char* what;
    bool move;
    RenameOp rename;
    OpenOp open;
  } rows[] = {
      {"rename", true, plantThenRename, posixOperations().openFile},
      {"move across file systems", true, renameCrossDevice, plantThenCreate},
      {"copy", false, posixOperations().renameNoReplace, plantThenCreate},
  };
  for (const Row& row : rows) {
    reset();
    for (const auto& entry : fs::directory_iterator(in_)) fs::remove(entry.path());
    plantsLeft = 2;  // SA1, then the first bundle candidate SA0
    ScopedOperation rename(&Operations::renameNoReplace, row.rename);
    ScopedOperation open(&Operations::openFile, row.open);
    ASSERT_EQ(KELPANTOMOVEFILETO(source_.c_str(), row.move, in_.c_str()), 1) << row.what;
    EXPECT_EQ(readFile(dir_.file("in/0000FFFE.SA1")), "theirs") << row.what;
    EXPECT_EQ(readFile(dir_.file("in/0000FFFE.SA0")), "theirs") << row.what;
    EXPECT_TRUE(readFile(dir_.file("in/0000FFFE.SA2")) == content_) << row.what;
    EXPECT_EQ(fs::exists(source_), !row.move) << row.what;
  }
}

// Room is reserved for a large copy in one request; for a small one the
// request would cost more than it saves.
TEST_F(FilesTransfer, PreallocatesOnlyLargeFiles) {
  struct Row {
    std::size_t size;
    bool reserved;
  } rows[] = {
      {0, false}, {1024, false}, {128 * 1024 - 1, false}, {128 * 1024, true}, {3 << 20, true}};
  for (const Row& row : rows) {
    content_.assign(row.size, 'x');
    reset();
    preallocated.clear();
    ScopedOperation rename(&Operations::renameNoReplace, renameCrossDevice);
    ScopedOperation preallocate(&Operations::preallocate, preallocateNoted);
    fs::remove(dir_.file("in/0000FFFE.SA1"));
    ASSERT_EQ(KELPANTOMOVEFILETO(source_.c_str(), 0, in_.c_str()), 1) << row.size;
    EXPECT_TRUE(readFile(dir_.file("in/0000FFFE.SA1")) == content_) << row.size;
    std::vector<std::uint64_t> expected;
    if (row.reserved) expected.push_back(row.size);
    EXPECT_EQ(preallocated, expected) << row.size;
  }
}

// On a memory file system "reserving" would zero-fill every page, which the
// copy then writes again: the operation declines there.
TEST(PlatformPreallocate, DeclinesOnAMemoryFileSystem) {
  std::string path = "/dev/shm/kelpanto-test-preallocate-" + std::to_string(::getpid());
  int fd = posixOperations().openFile(path.c_str(), OpenMode::createExclusive, 0600);
  if (fd < 0) GTEST_SKIP() << "no /dev/shm";
  struct Cleanup {
    int fd;
    std::string path;
    ~Cleanup() {
      posixOperations().closeFile(fd);
      posixOperations().removeFile(path.c_str());
    }
  } cleanup{fd, path};
  struct statfs where;
  if (::statfs("/dev/shm", &where) != 0 || where.f_type != TMPFS_MAGIC)
    GTEST_SKIP() << "/dev/shm is not a memory file system here";
  EXPECT_EQ(posixOperations().preallocate(fd, 1 << 20), -EOPNOTSUPP);
  platform::FileStatus status;
  ASSERT_EQ(posixOperations().statFile(fd, &status), 0);
  EXPECT_EQ(status.size, 0u);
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
