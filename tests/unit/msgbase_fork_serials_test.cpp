// A process that forks after writing messages: the child must not go on
// with the serial block its parent holds, or parent and child give the
// same MSGIDs to different messages.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kelpanto.h"
#include "msgbase/numbering.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using kelpanto::platform::Operations;
using kelpanto::platform::ScopedOperation;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;

std::uint32_t serialOf(const std::string& path) {
  std::string data = readFile(path);
  std::size_t at = data.find("\x01MSGID: 2:50/7 ");
  if (at == std::string::npos) return 0;
  return static_cast<std::uint32_t>(std::stoul(data.substr(at + 15, 8), nullptr, 16));
}

class WriterProcesses : public ::testing::Test {
 protected:
  WriterProcesses() {
    const char* value = std::getenv("KELPANTO_SEQUENCER");
    if (value != nullptr) saved_ = value;
    ::setenv("KELPANTO_SEQUENCER", dir_.path().c_str(), 1);
    fs::create_directory(folder_);
    kelpanto::msgbase::commitMsgIdSerial(0);
  }
  ~WriterProcesses() override {
    kelpanto::msgbase::commitMsgIdSerial(0);
    if (saved_)
      ::setenv("KELPANTO_SEQUENCER", saved_->c_str(), 1);
    else
      ::unsetenv("KELPANTO_SEQUENCER");
  }

  bool write() {
    return KELSENDMAIL(folder_.c_str(), "To", "From", "2:50/20", "2:50/7", "s", "", "", "", "t") !=
           nullptr;
  }

  // Writes first in this process, then forks children that write while the
  // parent goes on writing from the block it holds.
  void writeAroundForks(int children, int messages) {
    for (int m = 0; m < messages; ++m) ASSERT_TRUE(write());
    std::vector<pid_t> pids;
    for (int c = 0; c < children; ++c) {
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        int failed = 0;
        for (int m = 0; m < messages; ++m) failed += !write();
        ::_exit(failed);
      }
      pids.push_back(pid);
      ASSERT_TRUE(write());
    }
    for (int m = 0; m < messages; ++m) ASSERT_TRUE(write());
    for (pid_t pid : pids) {
      int status = -1;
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

  std::optional<std::string> saved_;
  TempDir dir_;
  std::string folder_ = dir_.file("netmail");
};

TEST_F(WriterProcesses, ForkedWritersNeverShareTheParentsSerials) {
  writeAroundForks(4, 5);
  std::vector<std::uint32_t> all = serials();
  ASSERT_EQ(all.size(), 5u + 4u + 5u + 4u * 5u);
  EXPECT_EQ(std::set<std::uint32_t>(all.begin(), all.end()).size(), all.size());
}

// A fork while another thread of the parent is writing: the child's
// counter is never caught half changed or left locked, and its serials
// are its own.
TEST_F(WriterProcesses, ForkWhileAThreadWritesLeavesTheChildItsOwnSerials) {
  ASSERT_TRUE(write());
  int threadFailures = 0;
  std::thread writer([&] {
    for (int m = 0; m < 200; ++m) threadFailures += !write();
  });
  std::vector<pid_t> pids;
  for (int c = 0; c < 4; ++c) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int failed = 0;
      for (int m = 0; m < 5; ++m) failed += !write();
      ::_exit(failed);
    }
    if (pid > 0) pids.push_back(pid);
  }
  writer.join();
  EXPECT_EQ(threadFailures, 0);
  ASSERT_EQ(pids.size(), 4u);
  for (pid_t pid : pids) {
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(status, 0);
  }
  std::vector<std::uint32_t> all = serials();
  ASSERT_EQ(all.size(), 1u + 200u + 4u * 5u);
  EXPECT_EQ(std::set<std::uint32_t>(all.begin(), all.end()).size(), all.size());
}

// The hooks are asked for once, with the first block, not once a message.
int forkHooksAsked = 0;
int countForkHooks(void (*prepare)(), void (*parent)(), void (*child)()) {
  ++forkHooksAsked;
  return kelpanto::platform::posixOperations().onFork(prepare, parent, child);
}

TEST_F(WriterProcesses, ForkHooksAreAskedForOnceAProcess) {
  ScopedOperation<int (*)(void (*)(), void (*)(), void (*)())> hook{&Operations::onFork,
                                                                    countForkHooks};
  pid_t pid = ::fork();  // a fresh process's counter, which has asked for none
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    kelpanto::msgbase::commitMsgIdSerial(0);
    bool written = true;
    for (int m = 0; m < 300; ++m) written = write() && written;  // more than one block
    // None where an earlier test of this binary already asked in the parent.
    ::_exit(written && forkHooksAsked <= 1 ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(status, 0);
}

}  // namespace
