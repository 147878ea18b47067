// Many processes queue files for one node at once while another process
// holds the node's busy flag for a while: each writer meets BUSY, retries,
// and in the end every line is in the flow file, whole and once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "kelpanto.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;

TEST(OutboundProcesses, EveryLineArrivesWholeWhileTheFlagIsContested) {
  constexpr int kWriters = 8;
  constexpr int kFilesEach = 50;
  TempDir dir;
  fs::create_directory(dir.path() / "out");
  const std::string outbound = dir.file("out");
  const std::string flag = dir.file("out/139c0001.bsy");
  std::set<std::string> expected;
  for (int p = 0; p < kWriters; ++p)
    for (int f = 0; f < kFilesEach; ++f) {
      std::string file = dir.file("file-" + std::to_string(p) + "-" + std::to_string(f) + ".zip");
      writeFile(file, "x");
      expected.insert(file);
    }

  // Another program holds the flag before any writer starts, so every
  // writer's first attempt is answered BUSY; it lets go once they have begun.
  int gate[2], counts[2], held[2], release[2];
  ASSERT_EQ(::pipe(gate), 0);
  ASSERT_EQ(::pipe(counts), 0);
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // Only the parent may keep the gate and the release open.
    ::close(gate[1]);
    ::close(release[1]);
    ::close(counts[1]);
    int fd = ::open(flag.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    std::string pid = std::to_string(::getpid()) + "\n";
    bool made = fd >= 0 && ::write(fd, pid.data(), pid.size()) == static_cast<long>(pid.size());
    if (fd >= 0) ::close(fd);
    (void)::write(held[1], "x", 1);
    char ignored;
    (void)::read(release[0], &ignored, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // while the writers retry
    ::_exit(made && ::unlink(flag.c_str()) == 0 ? 0 : 1);
  }
  char ready;
  ASSERT_EQ(::read(held[0], &ready, 1), 1);
  ASSERT_TRUE(fs::exists(flag));
  pid_t children[kWriters];
  for (int p = 0; p < kWriters; ++p) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(gate[1]);
      ::close(release[1]);
      ::close(counts[0]);
      char ignored;
      (void)::read(gate[0], &ignored, 1);
      int busy = 0, failed = 0;
      for (int f = 0; f < kFilesEach; ++f) {
        std::string file = dir.file("file-" + std::to_string(p) + "-" + std::to_string(f) + ".zip");
        // Alternate the prefixes so that lines of several lengths interleave.
        const char* after = f % 2 == 0 ? "DELETE" : "KEEP";
        for (;;) {
          int32_t rc = KELATTACHFILE(outbound.c_str(), 2, "2:5020/1", file.c_str(), "N", after);
          if (rc == KELOUTBOUND_DONE) break;
          if (rc != KELOUTBOUND_BUSY) {
            ++failed;
            break;
          }
          ++busy;
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      }
      std::string report = std::to_string(busy) + "\n";
      (void)::write(counts[1], report.data(), report.size());
      ::_exit(failed);
    }
    children[p] = pid;
  }
  ::close(gate[0]);
  ::close(counts[1]);
  ::close(gate[1]);     // all writers start now, the flag still held
  ::close(release[1]);  // and the holder lets go a little later
  int holderStatus = 0;
  ASSERT_EQ(::waitpid(holder, &holderStatus, 0), holder);
  EXPECT_TRUE(WIFEXITED(holderStatus) && WEXITSTATUS(holderStatus) == 0);

  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  std::string reports;
  char buffer[256];
  for (long n; (n = ::read(counts[0], buffer, sizeof buffer)) > 0;) reports.append(buffer, n);
  ::close(counts[0]);
  long busyAnswers = 0;
  int writersReporting = 0;
  for (std::size_t at = 0, end; (end = reports.find('\n', at)) != std::string::npos; at = end + 1) {
    busyAnswers += std::stol(reports.substr(at, end - at));
    ++writersReporting;
  }
  EXPECT_EQ(writersReporting, kWriters);
  EXPECT_GE(busyAnswers, kWriters) << "each writer started while the flag was held";

  std::string flow = readFile(dir.file("out/139c0001.flo"));
  ASSERT_FALSE(flow.empty());
  EXPECT_EQ(flow.back(), '\n');
  std::multiset<std::string> lines;
  for (std::size_t at = 0, end; (end = flow.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = flow.substr(at, end - at);
    if (!line.empty() && line[0] == '^') line.erase(0, 1);
    lines.insert(line);
  }
  EXPECT_EQ(lines.size(), expected.size());
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected);
  EXPECT_FALSE(fs::exists(flag));
  EXPECT_EQ(std::count_if(fs::directory_iterator(outbound), fs::directory_iterator(),
                          [](const auto&) { return true; }),
            1);
}

}  // namespace
