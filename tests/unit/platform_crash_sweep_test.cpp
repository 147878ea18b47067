// The crash sweep: every platform call that an operation makes is failed
// once, in turn, with the errno a real system would give there (and, in a
// second pass, interrupted once by a signal). After each failed run the
// source or the target is whole, never neither and never a part under a
// final name; no temporary file is left; the result says failure; and the
// same call made again afterwards succeeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fault_sweep.h"
#include "kelpanto.h"
#include "msgbase/numbering.h"
#include "nodelist/nodelist_compiler.h"
#include "platform/platform.h"
#include "platform/profile_store.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace kelpanto;
using kelpanto::testing::Fault;
using kelpanto::testing::FaultSweep;
using kelpanto::testing::namesIn;
using kelpanto::testing::readFile;
using kelpanto::testing::sweepEveryCall;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;
using platform::Operations;
using platform::ScopedOperation;

using RenameOp = int (*)(const char*, const char*);
int renameCrossDevice(const char*, const char*) { return -EXDEV; }
int renameWithoutTheFlag(const char*, const char*) { return -EINVAL; }

std::string describe(int n, const FaultSweep& sweep) {
  return "call " + std::to_string(n) + " (" + sweep.struckEntry() + ")";
}

// A few calls only, whose count the sweep shows: a run that strikes none is
// the last.
TEST(CrashSweep, TheDoubleCountsAndFailsTheNthCall) {
  TempDir dir;
  std::string path = dir.file("f");
  writeFile(path, "x");
  {
    FaultSweep counting(0);
    platform::FileStatus status;
    EXPECT_EQ(platform::operations().statPath(path.c_str(), &status), 0);
    EXPECT_EQ(platform::operations().removeFile(path.c_str()), 0);
    EXPECT_EQ(counting.calls(), 2);
    EXPECT_FALSE(counting.struck());
  }
  writeFile(path, "x");
  FaultSweep second(2);
  platform::FileStatus status;
  EXPECT_EQ(platform::operations().statPath(path.c_str(), &status), 0);
  EXPECT_EQ(platform::operations().removeFile(path.c_str()), -EACCES);
  EXPECT_EQ(second.struckEntry(), "removeFile");
  EXPECT_TRUE(fs::exists(path));
}

// With a fixed clock every run numbers its message and its MSGID serial the
// same way, so a repeat after a failed run must write exactly the message a
// clean run writes: a failed write used no serial.
class WriteMessageSweep : public ::testing::Test {
 protected:
  WriteMessageSweep()
      : clock_(&Operations::currentTime, [] { return std::int64_t{0x6543210F}; }),
        local_(&Operations::localTime, [](std::int64_t, platform::LocalTime* out) {
          *out = {2026, 3, 5, 7, 4, 9};
          return true;
        }) {}
  void TearDown() override { msgbase::commitMsgIdSerial(0); }
  const char* send() {
    return KELSENDMAIL(dir_.path().c_str(), "To", "From", "2:50/20", "2:50/7", "Subject", nullptr,
                       nullptr, nullptr, "Hello\r");
  }
  TempDir dir_;
  ScopedOperation<std::int64_t (*)()> clock_;
  ScopedOperation<bool (*)(std::int64_t, platform::LocalTime*)> local_;
};

TEST_F(WriteMessageSweep, NoHalfMessageAndTheRepeatSucceeds) {
  ASSERT_NE(send(), nullptr);
  const std::string whole = readFile(dir_.file("1.msg"));
  for (Fault fault : {Fault::error, Fault::interrupted}) {
    int runs = sweepEveryCall([&](int n) {
      fs::remove_all(dir_.path());
      fs::create_directory(dir_.path());
      msgbase::commitMsgIdSerial(0);  // as in a fresh process
      bool struck;
      {
        FaultSweep sweep(n, fault);
        const char* path = send();
        struck = sweep.struck();
        std::string what = describe(n, sweep);
        if (path == nullptr) {
          EXPECT_NE(fault, Fault::interrupted) << what;
          EXPECT_TRUE(namesIn(dir_.path()).empty()) << what;
        } else {
          EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"1.msg"}) << what;
          EXPECT_EQ(readFile(path), whole) << what;
        }
      }
      if (!fs::exists(dir_.file("1.msg"))) {
        EXPECT_NE(send(), nullptr) << "repeat after call " << n;
      }
      EXPECT_EQ(readFile(dir_.file("1.msg")), whole) << "repeat after call " << n;
      return struck;
    });
    EXPECT_GE(runs, 4);
  }
}

TEST(ExportSweep, NoPartOfTheTextAndTheRepeatSucceeds) {
  TempDir dir;
  ASSERT_NE(KELSENDMAIL(dir.path().c_str(), "To", "From", "2:50/20", "2:50/7", "Subject", nullptr,
                        nullptr, nullptr, "Hello\rWorld\r"),
            nullptr);
  msgbase::commitMsgIdSerial(0);  // as in a fresh process
  std::string message = dir.file("1.msg");
  std::string out = dir.file("out.txt");
  const std::string original = readFile(message);
  ASSERT_EQ(KELWRITEMSGTOFILE(message.c_str(), out.c_str(), 0), 0);
  const std::string text = readFile(out);
  for (Fault fault : {Fault::error, Fault::interrupted}) {
    sweepEveryCall([&](int n) {
      fs::remove(out);
      bool struck;
      {
        FaultSweep sweep(n, fault);
        int rc = KELWRITEMSGTOFILE(message.c_str(), out.c_str(), 0);
        struck = sweep.struck();
        std::string what = describe(n, sweep);
        if (rc != 0) {
          EXPECT_NE(fault, Fault::interrupted) << what;
          EXPECT_EQ(rc, 1) << what;
          EXPECT_FALSE(fs::exists(out)) << what;
        } else {
          EXPECT_EQ(readFile(out), text) << what;
        }
        EXPECT_EQ(readFile(message), original) << what;
        EXPECT_EQ(namesIn(dir.path()).size(), fs::exists(out) ? 2u : 1u) << what;
      }
      EXPECT_EQ(KELWRITEMSGTOFILE(message.c_str(), out.c_str(), 0), 0) << "repeat after call " << n;
      EXPECT_EQ(readFile(out), text);
      return struck;
    });
  }
}

using CopyOp = long (*)(int, int, std::size_t);
// How the bytes travel: copy_file_range within one file system, sendfile
// where it declines between two, a buffer where both decline.
enum class CopyWay { copyRange, sendFile, buffered };

class PlacementSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_.path() / "out");
    fs::create_directory(dir_.path() / "in");
    content_.resize((1 << 20) + 17);
    for (std::size_t i = 0; i < content_.size(); ++i) content_[i] = static_cast<char>(i % 251);
    source_ = dir_.file("out/0000FFFE.SA1");
    target_ = dir_.file("in/0000FFFE.SA1");
  }
  void reset() {
    fs::remove_all(dir_.path() / "in");
    fs::create_directory(dir_.path() / "in");
    writeFile(source_, content_);
  }

  // One placement swept over every call, with rename standing for the file
  // system's own rename without replacing, and the kernel copies as they
  // answer between the two folders.
  void sweep(bool move, RenameOp rename, CopyWay way = CopyWay::copyRange) {
    ScopedOperation<RenameOp> renameKind(&Operations::renameNoReplace, rename);
    ScopedOperation<CopyOp> range(
        &Operations::copyFileRange,
        way == CopyWay::copyRange ? platform::posixOperations().copyFileRange
                                  : [](int, int, std::size_t) -> long { return -EXDEV; });
    ScopedOperation<CopyOp> send(
        &Operations::sendFile,
        way != CopyWay::buffered ? platform::posixOperations().sendFile
                                 : [](int, int, std::size_t) -> long { return -EINVAL; });
    std::string in = dir_.file("in");
    for (Fault fault : {Fault::error, Fault::interrupted}) {
      std::set<std::string> entriesStruck;
      sweepEveryCall([&](int n) {
        reset();
        bool struck;
        {
          FaultSweep sweep(n, fault);
          int rc = KELPANTOMOVEFILETO(source_.c_str(), move, in.c_str());
          struck = sweep.struck();
          if (struck) entriesStruck.insert(sweep.struckEntry());
          std::string what = describe(n, sweep) + (move ? " of a move" : " of a copy");
          bool sourceWhole = fs::exists(source_) && readFile(source_) == content_;
          if (rc == 1) {
            // Placed: the target is whole, and a move took the source away.
            EXPECT_TRUE(readFile(target_) == content_) << what;
            EXPECT_EQ(namesIn(in), std::vector<std::string>{"0000FFFE.SA1"}) << what;
            EXPECT_EQ(fs::exists(source_), !move) << what;
            if (!move) {
              EXPECT_TRUE(sourceWhole) << what;
            }
          } else {
            // Not placed: the source as it was, and nothing new in the folder.
            EXPECT_NE(fault, Fault::interrupted) << what;
            EXPECT_EQ(rc, 0) << what;
            EXPECT_TRUE(sourceWhole) << what;
            EXPECT_TRUE(namesIn(in).empty()) << what;
          }
        }
        if (!fs::exists(target_)) {
          EXPECT_EQ(KELPANTOMOVEFILETO(source_.c_str(), move, in.c_str()), 1)
              << "repeat after call " << n;
        }
        EXPECT_TRUE(readFile(target_) == content_);
        return struck;
      });
      if (fault == Fault::error && move && rename == renameWithoutTheFlag) {
        EXPECT_TRUE(entriesStruck.count("linkFile")) << "the link fallback was not reached";
      }
      if (fault == Fault::error && move && rename == renameCrossDevice) {
        EXPECT_TRUE(entriesStruck.count("syncFile"));
        EXPECT_TRUE(entriesStruck.count("syncDirectory"));
      }
    }
  }

  TempDir dir_;
  std::string content_, source_, target_;
};

TEST_F(PlacementSweep, MoveWithinAFileSystem) {
  sweep(true, platform::posixOperations().renameNoReplace);
}
TEST_F(PlacementSweep, MoveOnAFileSystemWithoutNoReplaceRename) {
  sweep(true, renameWithoutTheFlag);
}
TEST_F(PlacementSweep, MoveAcrossFileSystems) {
  sweep(true, renameCrossDevice, CopyWay::sendFile);
  sweep(true, renameCrossDevice, CopyWay::buffered);
}
TEST_F(PlacementSweep, CopyWithinAFileSystem) {
  sweep(false, platform::posixOperations().renameNoReplace);
}
TEST_F(PlacementSweep, CopyAcrossFileSystems) {
  sweep(false, renameCrossDevice, CopyWay::sendFile);
  sweep(false, renameCrossDevice, CopyWay::buffered);
}

// The usage record's platform step: read, count, replace under the lock.
class UsageRecordSweep : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("KELPANTO_PROFILE", profile_.c_str(), 1); }
  void TearDown() override { ::unsetenv("KELPANTO_PROFILE"); }
  static void increment(unsigned char* data, std::size_t, void*) { ++data[0]; }
  int update() {
    unsigned char data[1] = {0};
    return platform::updateProfileData("Quenlor", "Kelpanto", data, sizeof data, increment,
                                       nullptr);
  }
  TempDir dir_;
  std::string profile_ = dir_.file("profile.ini");
};

TEST_F(UsageRecordSweep, OldOrNewRecordWholeAndTheRepeatSucceeds) {
  const std::string before = "; kept\n[Quenlor]\nKelpanto=05\n";
  const std::string after = "; kept\n[Quenlor]\nKelpanto=06\n";
  for (Fault fault : {Fault::error, Fault::interrupted}) {
    int runs = sweepEveryCall([&](int n) {
      writeFile(profile_, before);
      bool struck;
      {
        FaultSweep sweep(n, fault);
        int rc = update();
        struck = sweep.struck();
        std::string what = describe(n, sweep);
        std::string now = readFile(profile_);
        EXPECT_TRUE(now == before || now == after) << what << ": " << now;
        if (rc < 0) {
          EXPECT_NE(fault, Fault::interrupted) << what;
        } else {
          EXPECT_EQ(now, after) << what;
        }
        // The lock file stays (it may not have been made yet); nothing else does.
        std::vector<std::string> left = namesIn(dir_.path());
        std::erase(left, "profile.ini.lock");
        EXPECT_EQ(left, std::vector<std::string>{"profile.ini"}) << what;
      }
      if (readFile(profile_) == before) {
        EXPECT_EQ(update(), 0) << "repeat after call " << n;
      }
      EXPECT_EQ(readFile(profile_), after);
      return struck;
    });
    EXPECT_GE(runs, 8);
  }
}

// kelnodec's write of the index: the old index or the new one, whole.
TEST(IndexWriteSweep, OldOrNewIndexWholeAndTheRepeatSucceeds) {
  TempDir dir;
  std::string nodelist = dir.file("NODELIST.001");
  std::string index = dir.file("nodelist.idx");
  writeFile(nodelist,
            "Zone,2,Europe,Place,Sysop,-Unpublished-,300,CM\r\n"
            "Host,50,Net,Place,Sysop,-Unpublished-,300,CM\r\n"
            ",7,Node,Place,Sysop,-Unpublished-,300,CM\r\n");
  auto compile = [&] {
    std::vector<std::string> messages;
    nodelist::CompileSummary summary;
    std::string error;
    return nodelist::compileNodelists(index, {nodelist}, &messages, &summary, &error);
  };
  const std::string old = "an older index";
  ASSERT_EQ(compile(), nodelist::CompileStatus::ok);
  const std::string fresh = readFile(index);
  for (Fault fault : {Fault::error, Fault::interrupted}) {
    sweepEveryCall([&](int n) {
      writeFile(index, old);
      bool struck;
      {
        FaultSweep sweep(n, fault);
        nodelist::CompileStatus status = compile();
        struck = sweep.struck();
        std::string what = describe(n, sweep);
        std::string now = readFile(index);
        EXPECT_TRUE(now == old || now == fresh) << what;
        if (status != nodelist::CompileStatus::ok) {
          EXPECT_NE(fault, Fault::interrupted) << what;
        } else {
          EXPECT_EQ(now, fresh) << what;
        }
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"NODELIST.001", "nodelist.idx"}))
            << what;
      }
      if (readFile(index) == old) {
        EXPECT_EQ(compile(), nodelist::CompileStatus::ok);
      }
      EXPECT_EQ(readFile(index), fresh) << "repeat after call " << n;
      return struck;
    });
  }
}

}  // namespace
