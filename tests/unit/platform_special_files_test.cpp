// No call waits on a FIFO or a device: every input that must be a regular
// file is opened without blocking and refused when it is none, with the
// answer the call gives for a file it cannot open. Each case runs in a child
// process with a deadline, so a call that would wait for ever fails the test
// instead of hanging it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "kelpanto.h"
#include "msgbase/ftn_address.h"
#include "nodelist/node_lookup.h"
#include "nodelist/nodelist_compiler.h"
#include "platform/platform.h"
#include "rexx/export_table.h"
#include "rexx/usage_record.h"
#include "test_support.h"

extern "C" unsigned long RXKELLOADFUNCS(const char*, unsigned long, RXSTRING*, const char*,
                                        RXSTRING*);

namespace {

namespace fs = std::filesystem;
using namespace kelpanto;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;

constexpr auto kDeadline = std::chrono::seconds(10);

// Runs check in a child process; true when it ended in time and held. A
// child still running at the deadline is killed: the call waited.
::testing::AssertionResult inTime(const std::function<bool()>& check) {
  pid_t child = ::fork();
  if (child < 0) return ::testing::AssertionFailure() << "fork failed";
  if (child == 0) ::_exit(check() ? 0 : 1);
  auto until = std::chrono::steady_clock::now() + kDeadline;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return ::testing::AssertionFailure() << "still waiting after " << kDeadline.count() << " s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "wrong answer (status " << status << ")";
}

class SpecialFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fifo_ = dir_.file("fifo");
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    fs::create_directory(dir_.path() / "in");
    ASSERT_NE(KELSENDMAIL(dir_.path().c_str(), "To", "From", "2:50/20", "2:50/7", "Subject",
                          nullptr, nullptr, nullptr, "Hello\r"),
              nullptr);
    message_ = dir_.file("1.msg");
  }
  bool isFifo(const std::string& path) { return fs::is_fifo(fs::symlink_status(path)); }

  TempDir dir_;
  std::string fifo_, message_;
};

TEST_F(SpecialFiles, MessageReaderRefusesFifoAndDevice) {
  for (const char* path : {fifo_.c_str(), "/dev/zero", "/dev/null"}) {
    EXPECT_TRUE(inTime([&] {
      char to[37], from[37], subject[73], msgId[50], pid[100], dest[24], orig[24], attr[32];
      return KELMSGINFO(path, to, from, subject, msgId, pid, dest, orig, attr) == 1;
    })) << path;
  }
}

TEST_F(SpecialFiles, ExportRefusesFifoAndDeviceOnEitherSide) {
  std::string out = dir_.file("out.txt");
  for (const char* path : {fifo_.c_str(), "/dev/zero"}) {
    EXPECT_TRUE(inTime([&] {
      return KELWRITEMSGTOFILE(path, out.c_str(), 0) == 1 && !fs::exists(out);
    })) << path;
  }
  // As an output a FIFO is no file to write: refused, and left where it is.
  EXPECT_TRUE(inTime([&] { return KELWRITEMSGTOFILE(message_.c_str(), fifo_.c_str(), 0) == 1; }));
  EXPECT_TRUE(isFifo(fifo_));
}

// A body argument that names no file to read is the text itself.
TEST_F(SpecialFiles, WriterTakesAFifoNameAsTheBodyText) {
  EXPECT_TRUE(inTime([&] {
    const char* path = KELSENDMAIL(dir_.path().c_str(), "To", "From", "2:50/20", "2:50/7", "S",
                                   nullptr, nullptr, nullptr, fifo_.c_str());
    return path != nullptr && readFile(path).find(fifo_ + '\0') != std::string::npos;
  }));
}

TEST_F(SpecialFiles, CopyAndCrossFileSystemMoveRefuseAFifo) {
  std::string in = dir_.file("in");
  EXPECT_TRUE(inTime([&] { return KELPANTOMOVEFILETO(fifo_.c_str(), 0, in.c_str()) == 0; }));
  EXPECT_TRUE(inTime([&] {
    platform::ScopedOperation<int (*)(const char*, const char*)> crossing(
        &platform::Operations::renameNoReplace, [](const char*, const char*) { return -EXDEV; });
    return KELPANTOMOVEFILETO(fifo_.c_str(), 1, in.c_str()) == 0;
  }));
  EXPECT_TRUE(isFifo(fifo_));
  EXPECT_TRUE(fs::is_empty(in));
  EXPECT_TRUE(inTime([&] { return KELPANTOMOVEFILETO("/dev/zero", 0, in.c_str()) == 0; }));
}

TEST_F(SpecialFiles, NodelistIndexAndNodelistThatAreFifos) {
  msgbase::FtnAddress key(2, 50, 7, 0);
  EXPECT_TRUE(inTime([&] {
    char line[256];
    return nodelist::nodeLookup(fifo_.c_str(), key, line, sizeof line) ==
           nodelist::NodeLookupStatus::indexUnreadable;
  }));
  // An index whose nodelist is a FIFO.
  std::string nodelist = dir_.file("NODELIST");
  std::string index = dir_.file("nodelist.idx");
  writeFile(nodelist,
            "Zone,2,Z,P,S,-Unpublished-,300,CM\r\nHost,50,N,P,S,-Unpublished-,300,CM\r\n"
            ",7,Node,P,S,-Unpublished-,300,CM\r\n");
  std::vector<std::string> messages;
  nodelist::CompileSummary summary;
  std::string error;
  ASSERT_EQ(nodelist::compileNodelists(index, {nodelist}, &messages, &summary, &error),
            nodelist::CompileStatus::ok);
  fs::remove(nodelist);
  ASSERT_EQ(::mkfifo(nodelist.c_str(), 0600), 0);
  EXPECT_TRUE(inTime([&] {
    char line[256];
    return nodelist::nodeLookup(index.c_str(), key, line, sizeof line) ==
           nodelist::NodeLookupStatus::nodelistUnreadable;
  }));
  // And the compiler, reading a FIFO or writing over one.
  EXPECT_TRUE(inTime([&] {
    return nodelist::compileNodelists(dir_.file("other.idx"), {nodelist}, &messages, &summary,
                                      &error) == nodelist::CompileStatus::unreadableInput;
  }));
  EXPECT_TRUE(inTime([&] {
    writeFile(nodelist + ".txt",
              "Zone,2,Z,P,S,-Unpublished-,300,CM\r\n,7,Node,P,S,-Unpublished-,300,CM\r\n");
    return nodelist::compileNodelists(fifo_, {nodelist + ".txt"}, &messages, &summary, &error) ==
           nodelist::CompileStatus::writeFailed;
  }));
  EXPECT_TRUE(isFifo(fifo_));
}

// A profile or a lock file that is a FIFO is left exactly as it is: the
// usage record is skipped for that load, and the loader still registers.
TEST_F(SpecialFiles, ProfileOrLockThatIsAFifoIsLeftAlone) {
  std::string profile = dir_.file("profile.ini");
  for (const std::string& fifoName : {profile, profile + ".lock"}) {
    fs::remove(profile);
    fs::remove(profile + ".lock");
    ASSERT_EQ(::mkfifo(fifoName.c_str(), 0600), 0);
    EXPECT_TRUE(inTime([&] {
      ::setenv("KELPANTO_PROFILE", profile.c_str(), 1);
      static int registered;
      platform::ScopedOperation<unsigned long (*)(const char*, const char*, const char*)> host(
          &platform::Operations::rexxRegisterFunctionDll,
          [](const char*, const char*, const char*) -> unsigned long {
            ++registered;
            return 0;
          });
      RXSTRING result{0, nullptr};
      RXKELLOADFUNCS("RXKELLOADFUNCS", 0, nullptr, "SESSION", &result);
      return registered == static_cast<int>(rexx::loaderList().size());
    })) << fifoName;
    EXPECT_TRUE(isFifo(fifoName)) << fifoName;
    fs::remove(fifoName);
    if (fifoName != profile) {
      EXPECT_FALSE(fs::exists(profile));
    }
  }
}

// A device reached through a link: nothing is made beside either.
TEST_F(SpecialFiles, ProfileThatIsADeviceIsLeftAlone) {
  std::string profile = dir_.file("profile.ini");
  fs::create_symlink("/dev/null", profile);
  EXPECT_TRUE(inTime([&] {
    ::setenv("KELPANTO_PROFILE", profile.c_str(), 1);
    rexx::countLoad();
    return true;
  }));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_symlink(profile));
  EXPECT_FALSE(fs::exists("/dev/null.lock"));
  EXPECT_FALSE(fs::exists(profile + ".lock"));
}

}  // namespace
