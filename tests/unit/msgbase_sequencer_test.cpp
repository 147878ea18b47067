// MSGID serials across processes: the sequencer file hands each process
// blocks no other process of the machine claimed, never below the clock's
// serial; without a usable file the clock's rule stands alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kelpanto.h"
#include "msgbase/msgid_sequencer.h"
#include "msgbase/netmail_batch.h"
#include "msgbase/numbering.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
namespace msgbase = kelpanto::msgbase;
using kelpanto::platform::Operations;
using kelpanto::platform::ScopedOperation;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;

constexpr std::int64_t kNow = 0x12345678;
constexpr std::uint32_t kClockSerial = static_cast<std::uint32_t>(kNow << 8);

std::int64_t fixedClock() { return kNow; }

// The serial of the MSGID line of a message written from 2:50/7.
std::uint32_t serialOf(const std::string& path) {
  std::string data = readFile(path);
  std::size_t at = data.find("\x01MSGID: 2:50/7 ");
  if (at == std::string::npos) return 0;
  return static_cast<std::uint32_t>(std::stoul(data.substr(at + 15, 8), nullptr, 16));
}

std::string record(std::uint32_t serial) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x\n", serial);
  return text;
}

// Puts the environment back as every other test of this binary expects it.
class EnvironmentGuard {
 public:
  EnvironmentGuard() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~EnvironmentGuard() {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i])
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(kNames[i]);
    }
  }

 private:
  static constexpr const char* kNames[] = {"KELPANTO_SEQUENCER", "KELPANTO_PROFILE",
                                           "XDG_CONFIG_HOME", "HOME"};
  std::vector<std::optional<std::string>> saved_;
};

class SequencerTest : public ::testing::Test {
 protected:
  SequencerTest() {
    ::setenv("KELPANTO_SEQUENCER", dir_.path().c_str(), 1);
    msgbase::commitMsgIdSerial(0);
    fs::create_directory(folder_);
  }
  ~SequencerTest() override { msgbase::commitMsgIdSerial(0); }

  // What a fresh process would write first.
  std::uint32_t writeAsNewProcess() {
    msgbase::commitMsgIdSerial(0);
    return write();
  }
  std::uint32_t write() {
    const char* path =
        KELSENDMAIL(folder_.c_str(), "To", "From", "2:50/20", "2:50/7", "s", "", "", "", "t");
    return path != nullptr ? serialOf(path) : 0;
  }
  std::string sequencer() const { return dir_.file(msgbase::kSequencerName); }

  EnvironmentGuard environment_;
  TempDir dir_;
  std::string folder_ = dir_.file("netmail");
  ScopedOperation<std::int64_t (*)()> clock_{&Operations::currentTime, fixedClock};
};

TEST_F(SequencerTest, ProcessesInTheSameSecondNeverShareASerial) {
  std::uint32_t first = writeAsNewProcess();
  EXPECT_EQ(first, kClockSerial);  // the clock's serial, as without a sequencer
  EXPECT_EQ(write(), first + 1);
  EXPECT_EQ(readFile(sequencer()), record(first + 256));
  std::uint32_t second = writeAsNewProcess();
  EXPECT_EQ(second, first + 256);  // past the block the first one holds
  EXPECT_EQ(write(), second + 1);
  EXPECT_EQ(writeAsNewProcess(), first + 512);
}

TEST_F(SequencerTest, NeverBelowTheClock) {
  writeFile(sequencer(), record(kClockSerial - 1000));  // an old record
  EXPECT_EQ(writeAsNewProcess(), kClockSerial);
  writeFile(sequencer(), record(kClockSerial + 5000));  // ahead of the clock
  EXPECT_EQ(writeAsNewProcess(), kClockSerial + 5000);
  writeFile(sequencer(), "not a serial\n");  // a damaged record is none
  EXPECT_EQ(writeAsNewProcess(), kClockSerial);
}

// The last second before the clock's serials come round to 0: the blocks
// up to 2^32 are taken, so the processes after them go on from 0 rather
// than from the clock's serial again.
std::int64_t clockBeforeTheTurn() { return 0x12FFFFFF; }  // serial ffffff00

TEST_F(SequencerTest, SerialsComingRoundAreNotHandedOutTwice) {
  ScopedOperation<std::int64_t (*)()> turn{&Operations::currentTime, clockBeforeTheTurn};
  std::set<std::uint32_t> seen;
  for (int process = 0; process < 3; ++process) {
    msgbase::commitMsgIdSerial(0);
    for (int m = 0; m < 300; ++m) {
      std::uint32_t serial = write();
      EXPECT_TRUE(seen.insert(serial).second) << std::hex << serial << " again";
    }
  }
  EXPECT_EQ(seen.count(0xFFFFFF00u), 1u);
  EXPECT_EQ(seen.count(0u), 1u);
  // A record further below the clock is an old one, as ever.
  writeFile(sequencer(), record(0xFFFFFF00u - (1u << 24)));
  EXPECT_EQ(writeAsNewProcess(), 0xFFFFFF00u);
}

// Within a process each serial is the one before plus one, across blocks,
// while no other process claims; one that does is passed over, not reused.
TEST_F(SequencerTest, SerialsFollowOnAcrossBlocks) {
  msgbase::commitMsgIdSerial(0);
  msgbase::NetmailBatch batch(folder_);
  msgbase::NetmailRequest request;
  request.toName = "To";
  request.destAddress = "2:50/20";
  request.origAddress = "2:50/7";
  request.body = "t";
  std::string path;
  std::vector<std::uint32_t> serials;
  for (int i = 0; i < 600; ++i) {
    ASSERT_EQ(batch.send(request, &path), msgbase::NetmailStatus::written);
    serials.push_back(serialOf(path));
  }
  for (std::size_t i = 1; i < serials.size(); ++i) ASSERT_EQ(serials[i], serials[i - 1] + 1) << i;

  // Another process claims the block that would follow this one's.
  std::uint32_t next = msgbase::upcomingMsgIdSerial();
  while (next % 256 != 0) {
    ASSERT_EQ(batch.send(request, &path), msgbase::NetmailStatus::written);
    next = serialOf(path) + 1;
  }
  msgbase::SerialBlock other = msgbase::claimSerialBlock(next, 256);
  EXPECT_EQ(other.first, next);
  ASSERT_EQ(batch.send(request, &path), msgbase::NetmailStatus::written);
  EXPECT_EQ(serialOf(path), next + 256);
}

TEST_F(SequencerTest, AFailedWriteUsesNoSerial) {
  msgbase::commitMsgIdSerial(0);
  std::string missing = dir_.file("missing");
  EXPECT_EQ(KELSENDMAIL(missing.c_str(), "To", "From", "2:50/20", "2:50/7", "s", "", "", "", "t"),
            nullptr);
  EXPECT_EQ(write(), kClockSerial);
  EXPECT_EQ(write(), kClockSerial + 1);
}

int refuseSequencerOpen(const char* path, kelpanto::platform::OpenMode mode, unsigned permissions) {
  if (std::string(path).ends_with(msgbase::kSequencerName)) return -EROFS;
  return kelpanto::platform::posixOperations().openFile(path, mode, permissions);
}

// Where the file cannot be used, the clock's rule holds and nothing fails;
// a link or a special file under its name is never written through.
TEST_F(SequencerTest, UnusableSequencerLeavesTheClocksRule) {
  {
    ScopedOperation<int (*)(const char*, kelpanto::platform::OpenMode, unsigned)> readOnly{
        &Operations::openFile, refuseSequencerOpen};
    EXPECT_EQ(writeAsNewProcess(), kClockSerial);
    EXPECT_EQ(write(), kClockSerial + 1);
  }
  EXPECT_FALSE(fs::exists(sequencer()));

  std::string target = dir_.file("precious");
  writeFile(target, "keep me");
  fs::create_symlink(target, sequencer());
  EXPECT_EQ(writeAsNewProcess(), kClockSerial);
  EXPECT_EQ(readFile(target), "keep me");
  fs::remove(sequencer());

  ASSERT_EQ(::mkfifo(sequencer().c_str(), 0644), 0);  // never opened, so never waited on
  EXPECT_EQ(writeAsNewProcess(), kClockSerial);
  fs::remove(sequencer());

  fs::create_directory(sequencer());
  EXPECT_EQ(writeAsNewProcess(), kClockSerial);
  fs::remove(sequencer());

  // A folder the sysop names must exist: none is made for a typing mistake.
  std::string typo = dir_.file("no-such-folder");
  ::setenv("KELPANTO_SEQUENCER", typo.c_str(), 1);
  EXPECT_EQ(writeAsNewProcess(), kClockSerial);
  EXPECT_FALSE(fs::exists(typo));
}

// Without KELPANTO_SEQUENCER the file lies beside the usage record, whose
// folders are made as needed; with no folder of the user's at all there is
// none, and serials follow the clock.
TEST_F(SequencerTest, ByDefaultBesideTheUsageRecord) {
  ::unsetenv("KELPANTO_SEQUENCER");
  struct Case {
    const char* profile;
    const char* config;
    const char* home;
    std::string expected;
  } cases[] = {
      {"p/profile.ini", nullptr, nullptr, "p/msgid-sequencer"},
      {nullptr, "x", "h", "x/kelpanto/msgid-sequencer"},
      {nullptr, nullptr, "h", "h/.config/kelpanto/msgid-sequencer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    auto set = [&](const char* name, const char* value) {
      if (value != nullptr)
        ::setenv(name, dir_.file(value).c_str(), 1);
      else
        ::unsetenv(name);
    };
    set("KELPANTO_PROFILE", c.profile);
    set("XDG_CONFIG_HOME", c.config);
    set("HOME", c.home);
    bool makeFolders = false;
    EXPECT_EQ(msgbase::sequencerPath(&makeFolders), dir_.file(c.expected));
    EXPECT_TRUE(makeFolders);
    writeAsNewProcess();
    EXPECT_TRUE(fs::is_regular_file(dir_.file(c.expected)));
  }
  ::unsetenv("KELPANTO_PROFILE");
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  bool makeFolders = false;
  EXPECT_EQ(msgbase::sequencerPath(&makeFolders), "");
  EXPECT_EQ(writeAsNewProcess(), kClockSerial);
}

// Real processes with the real clock, started together and one after the
// other within moments: every serial is different.
class Processes : public ::testing::Test {
 protected:
  Processes() {
    ::setenv("KELPANTO_SEQUENCER", dir_.path().c_str(), 1);
    fs::create_directory(folder_);
    // Each child starts as a fresh process would: a block the parent held
    // would go to every child with fork.
    msgbase::commitMsgIdSerial(0);
  }

  // Each child writes its messages and ends.
  void runWriters(int writers, int messages, bool together) {
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::close(go[1]);
        char byte;
        if (together) (void)::read(go[0], &byte, 1);  // all wait for the same start
        int failed = 0;
        for (int m = 0; m < messages; ++m)
          failed += KELSENDMAIL(folder_.c_str(), "To", "From", "2:50/20", "2:50/7", "s", "", "", "",
                                "t") == nullptr;
        ::_exit(failed);
      }
      if (!together) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_EQ(status, 0);
      } else {
        children.push_back(pid);
      }
    }
    ::close(go[0]);
    ::close(go[1]);  // the start for everyone at once
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_EQ(status, 0);
    }
  }

  std::vector<std::uint32_t> serials() const {
    std::vector<std::uint32_t> found;
    for (const auto& entry : fs::directory_iterator(folder_))
      found.push_back(serialOf(entry.path().string()));
    return found;
  }

  EnvironmentGuard environment_;
  TempDir dir_;
  std::string folder_ = dir_.file("netmail");
};

TEST_F(Processes, WritersStartedTogetherNeverShareASerial) {
  runWriters(8, 40, true);
  std::vector<std::uint32_t> all = serials();
  ASSERT_EQ(all.size(), 320u);
  EXPECT_EQ(std::set<std::uint32_t>(all.begin(), all.end()).size(), all.size());
}

TEST_F(Processes, WritersOneAfterTheOtherNeverShareASerial) {
  runWriters(6, 1, false);
  std::vector<std::uint32_t> all = serials();
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(std::set<std::uint32_t>(all.begin(), all.end()).size(), all.size());
}

}  // namespace
