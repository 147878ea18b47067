// Many threads of one process writing netmail at once: every message gets a
// serial of its own, and every caller keeps the path it was given until its
// own next successful call. These tests also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kelpanto.h"
#include "msgbase/netmail_batch.h"
#include "msgbase/numbering.h"
#include "test_support.h"

namespace {

using namespace kelpanto;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;

constexpr int kThreads = 8;
constexpr int kCallsEach = 150;

// The serial of a message's MSGID line, or -1 when it has none.
std::int64_t serialOf(const std::string& message) {
  std::size_t at = message.find("\1MSGID: ");
  if (at == std::string::npos) return -1;
  at = message.find(' ', at + 8);
  if (at == std::string::npos) return -1;
  return static_cast<std::int64_t>(std::strtoul(message.c_str() + at + 1, nullptr, 16));
}

// What one thread saw: the problems it found and the serials of the
// messages it wrote.
struct ThreadLog {
  std::vector<std::string> problems;
  std::vector<std::int64_t> serials;
};

// Writes kCallsEach messages, every odd one into a folder that does not
// exist when failures is set (a write that fails after taking its serial).
// After each call it reads the message back through the pointer it was
// given, while the other threads go on writing, and checks that the pointer
// still holds the same path just before its next call.
void writeMany(const std::string& folder, int thread, bool failures, ThreadLog* log) {
  const std::string missing = folder + "/missing";
  const char* held = nullptr;
  std::string heldCopy;
  for (int i = 0; i < kCallsEach; ++i) {
    if (held != nullptr && heldCopy != held) log->problems.push_back("path changed: " + heldCopy);
    std::string body = "thread " + std::to_string(thread) + " call " + std::to_string(i);
    bool shouldFail = failures && i % 2 == 1;
    const char* path =
        KELSENDMAIL(shouldFail ? missing.c_str() : folder.c_str(), "To", "From", "2:50/20",
                    "2:50/7", "Threads", nullptr, nullptr, nullptr, body.c_str());
    if (shouldFail) {
      if (path != nullptr) log->problems.push_back("wrote into a missing folder");
      continue;  // a failed call leaves the held path as it was
    }
    if (path == nullptr) {
      log->problems.push_back("call " + std::to_string(i) + " failed");
      continue;
    }
    held = path;
    heldCopy = path;
    if (heldCopy.rfind(folder + "/", 0) != 0 || heldCopy.size() < folder.size() + 6 ||
        heldCopy.compare(heldCopy.size() - 4, 4, ".msg") != 0) {
      log->problems.push_back("odd path " + heldCopy);
      continue;
    }
    std::string message = readFile(heldCopy);
    if (message.find(body + '\0') == std::string::npos)
      log->problems.push_back(heldCopy + " does not hold " + body);
    log->serials.push_back(serialOf(message));
  }
  if (held != nullptr && heldCopy != held) log->problems.push_back("path changed: " + heldCopy);
}

// Reports every problem the threads found, collects their serials and
// gives the number of messages written.
std::size_t gather(const std::vector<ThreadLog>& logs, std::set<std::int64_t>* serials) {
  std::size_t written = 0;
  for (const ThreadLog& log : logs) {
    for (const std::string& problem : log.problems) ADD_FAILURE() << problem;
    written += log.serials.size();
    serials->insert(log.serials.begin(), log.serials.end());
  }
  return written;
}

void runThreads(bool failures) {
  TempDir dir;
  std::vector<ThreadLog> logs(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back(writeMany, dir.path().string(), t, failures, &logs[t]);
  for (std::thread& thread : threads) thread.join();

  std::set<std::int64_t> serials;
  const std::size_t written = gather(logs, &serials);
  const std::size_t expected = std::size_t{kThreads} * (failures ? kCallsEach / 2 : kCallsEach);
  EXPECT_EQ(written, expected);
  EXPECT_EQ(serials.size(), expected) << "two messages share a serial";
  EXPECT_EQ(serials.count(-1), 0u);
  EXPECT_EQ(KELMAXMSG(dir.path().c_str()), static_cast<std::int32_t>(expected));
}

class NetmailWriterThreads : public ::testing::Test {
 protected:
  NetmailWriterThreads() { msgbase::commitMsgIdSerial(0); }
  ~NetmailWriterThreads() override { msgbase::commitMsgIdSerial(0); }
};

TEST_F(NetmailWriterThreads, DistinctSerialsAndPathsThatStay) { runThreads(false); }

// Failed writes give their serial back only while no other thread has taken
// one since: a gap is allowed, a duplicate never.
TEST_F(NetmailWriterThreads, FailedWritesBetweenThemLeaveNoDuplicate) { runThreads(true); }

// Batches on some threads and single calls on others draw from the one
// counter: still no serial twice, and every message whole.
TEST_F(NetmailWriterThreads, BatchesAndSingleCallsShareTheCounter) {
  TempDir dir;
  const std::string folder = dir.path().string();
  std::vector<ThreadLog> logs(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    if (t % 2 == 0) {
      threads.emplace_back(writeMany, folder, t, false, &logs[t]);
      continue;
    }
    threads.emplace_back([&folder, t, log = &logs[t]] {
      msgbase::NetmailBatch batch(folder);
      for (int i = 0; i < kCallsEach; ++i) {
        std::string body = "batch " + std::to_string(t) + " call " + std::to_string(i);
        msgbase::NetmailRequest request;
        request.toName = "To";
        request.fromName = "From";
        request.destAddress = "2:50/20";
        request.origAddress = "2:50/7";
        request.subject = "Batch";
        request.body = body.c_str();
        std::string path;
        if (batch.send(request, &path) != msgbase::NetmailStatus::written) {
          log->problems.push_back(body + " not written");
          continue;
        }
        std::string message = readFile(path);
        if (message.find(body + '\0') == std::string::npos)
          log->problems.push_back(path + " does not hold " + body);
        log->serials.push_back(serialOf(message));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<std::int64_t> serials;
  const std::size_t written = gather(logs, &serials);
  EXPECT_EQ(written, std::size_t{kThreads} * kCallsEach);
  EXPECT_EQ(serials.size(), written) << "two messages share a serial";
}

// A failed call keeps the path of the thread's last message, and another
// thread's messages never change it.
TEST_F(NetmailWriterThreads, EachThreadKeepsItsOwnPath) {
  TempDir dir;
  const char* mine = KELSENDMAIL(dir.path().c_str(), "To", "From", "2:50/20", "2:50/7", "Mine",
                                 nullptr, nullptr, nullptr, "mine");
  ASSERT_NE(mine, nullptr);
  const std::string copy = mine;
  std::thread other([&dir] {
    for (int i = 0; i < 20; ++i)
      EXPECT_NE(KELSENDMAIL(dir.path().c_str(), "To", "From", "2:50/20", "2:50/7", "Other", nullptr,
                            nullptr, nullptr, "other"),
                nullptr);
  });
  other.join();
  EXPECT_EQ(std::string(mine), copy);
  EXPECT_EQ(KELSENDMAIL(dir.file("missing").c_str(), "To", "From", "2:50/20", "2:50/7", "Fails",
                        nullptr, nullptr, nullptr, "x"),
            nullptr);
  EXPECT_EQ(std::string(mine), copy);
  EXPECT_EQ(copy, dir.file("1.msg"));
}

}  // namespace
