/*
 * Tests how one netmail message is turned into a numbered .msg file through KELSENDMAIL: the exact
 * bytes, the choice of number, the source of the body and the clean-up after failures. The fixture
 * fixes the clock and resets the process-wide serial counter, so the first message id of a test is
 * known in advance. Single platform operations are swapped for a while to bring about races, short
 * writes and failing closes, and the replacements pass on to the POSIX versions where real work is
 * needed. The last test leaves the fixture aside and lets forked processes compete for one folder.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "kelpanto.h"
#include "msgbase/netmail_writer.h"
#include "msgbase/numbering.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

using namespace kelpanto;
using kelpanto::testing::le16;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;
using platform::Operations;
using platform::ScopedOperation;

constexpr std::int64_t kNow = 0x6543210F;  // the fixed clock of these tests

// The writer with a fixed clock and a fresh serial counter.
class WriterTest : public ::testing::Test {
 protected:
  WriterTest()
      : clock_(&Operations::currentTime, [] { return kNow; }),
        local_(&Operations::localTime, [](std::int64_t, platform::LocalTime* out) {
          *out = {2026, 3, 5, 7, 4, 9};
          return true;
        }) {
    msgbase::commitMsgIdSerial(0);  // as in a fresh process
  }
  // Later tests in the same process must not go on counting from a serial of the frozen clock.
  ~WriterTest() override { msgbase::commitMsgIdSerial(0); }

  // A message with everything but the given changes left plain.
  const char* send(const char* directory, const char* body = "Hi\r", const char* dest = "2:50/20",
                   const char* orig = "2:50/7") {
    // The three null arguments are the reply id, the attribute letters and the program id. Without
    // them no REPLY or PID line follows the MSGID line, which bodyOf below relies on.
    return KELSENDMAIL(directory, "To", "From", dest, orig, "Subject", nullptr, nullptr, nullptr,
                       body);
  }
  std::string dir() const { return dir_.path().string(); }
  // Counts folders as well as files, but does not look inside them.
  std::size_t fileCount() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) ++n;
    return n;
  }

  TempDir dir_;
  ScopedOperation<std::int64_t (*)()> clock_;
  ScopedOperation<bool (*)(std::int64_t, platform::LocalTime*)> local_;
};

// Builds a fixed-width header field: the text, then NULs up to the width.
std::string field(const std::string& text, std::size_t width) {
  std::string f = text;
  f.resize(width, '\0');
  return f;
}

TEST_F(WriterTest, WritesTheStoredMessageByteForByte) {
  const char* path =
      KELSENDMAIL(dir().c_str(), std::string(40, 't').c_str(), "Sam Sender", "2:50/20", "2:50/7.1",
                  std::string(80, 's').c_str(), "2:1/1 0000abcd", "pckDI5 ", "Tool 1",
                  "Hello\r\x8Dworld\n\x01X\r");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), dir() + "/1.msg");

  // A field keeps its last byte for a NUL, so 36 bytes hold 35 characters and 72 hold 71. The date
  // has 19 characters and a NUL.
  std::string header = field("Sam Sender", 36) + field(std::string(35, 't'), 36) +
                       field(std::string(71, 's'), 72) + field("05 Mar 26  07:04:09", 20) +
                       le16(0) + le16(20) + le16(7) + le16(0) + le16(50) + le16(50) + le16(0) +
                       le16(0) + le16(0) + le16(0) + le16(0) + le16(0x0083) + le16(0);
  // 36 + 36 + 72 + 20 bytes of text and 13 words of 2 bytes make 190.
  ASSERT_EQ(header.size(), 190u);
  // The origin's point 1 goes into the FMPT line and stays in MSGID, while INTL leaves it out. In
  // the body the byte 0x8D becomes H; \r, \n and \x01 stay as they are.
  std::string expected = header +
                         "\1FMPT 1\r\1INTL 2:50/20 2:50/7\r\1FLAGS DIR IMM\r"
                         "\1MSGID: 2:50/7.1 43210f00\r\1REPLY: 2:1/1 0000abcd\r\1PID: Tool 1\r"
                         "Hello\rHworld\n\1X\r" +
                         std::string(1, '\0');
  EXPECT_EQ(readFile(path), expected);

  // The next message takes the next number and the next serial.
  const char* second = send(dir().c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::string(second), dir() + "/2.msg");
  EXPECT_NE(readFile(second).find("\1MSGID: 2:50/7 43210f01\r"), std::string::npos);
}

TEST_F(WriterTest, NumbersAndPaths) {
  writeFile(dir_.file("41.msg"), "x");
  writeFile(dir_.file("3.msg"), "x");
  const char* path = send(dir().c_str());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), dir() + "/42.msg");  // the gap below 41 is never filled
  path = send((dir() + "/").c_str());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), dir() + "/43.msg");  // one separator, not two

  // An empty directory means the current one, which belongs to the whole process. It is put back
  // before the assertions, since a failing ASSERT leaves the test at once.
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  path = send("");
  std::filesystem::current_path(before);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), "44.msg");
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "44.msg"));

  EXPECT_EQ(send(dir_.file("missing").c_str()), nullptr);
  EXPECT_EQ(send(nullptr), nullptr);

  // No number is left beyond the largest one.
  TempDir full;
  writeFile(full.file("2147483647.msg"), "x");
  // The next number would be 2147483648, which does not fit a signed 32-bit integer.
  EXPECT_EQ(send(full.path().c_str()), nullptr);
}

TEST_F(WriterTest, RefusedAddressesWriteNothingAndUseNoSerial) {
  // Missing, empty, zone zero, no zone, all zero, and a space inside. Each is tried as destination
  // and as origin beside a good address, so just one side is wrong at a time.
  const char* const bad[] = {nullptr, "", "0:50/7", "50/7", "0:0/0", "2 :50/7"};
  for (const char* address : bad) {
    SCOPED_TRACE(address != nullptr ? address : "(null)");
    EXPECT_EQ(send(dir().c_str(), "Hi", address, "2:50/7"), nullptr);
    EXPECT_EQ(send(dir().c_str(), "Hi", "2:50/7", address), nullptr);
  }
  EXPECT_EQ(fileCount(), 0u);
  // The shift gives the 64-bit value 0x6543210F00; the cast keeps the low 32 bits, 0x43210f00.
  // This is still the first serial, so none was used.
  EXPECT_EQ(msgbase::upcomingMsgIdSerial(), static_cast<std::uint32_t>(kNow << 8));
}

TEST_F(WriterTest, BodyFromAFileOrAsText) {
  // Finds the serial by its first six hex digits, which stay the same for the first 256 messages,
  // and takes what follows the \r of that line.
  auto bodyOf = [](const char* path) {
    std::string content = readFile(path);
    std::size_t start = content.find("43210f");
    start = content.find('\r', start) + 1;
    return content.substr(start);
  };
  std::string nul(1, '\0');

  EXPECT_EQ(bodyOf(send(dir().c_str(), nullptr)), nul);
  EXPECT_EQ(bodyOf(send(dir().c_str(), "")), nul);
  // A body that names no file is itself the text.
  EXPECT_EQ(bodyOf(send(dir().c_str(), "no such file")), "no such file" + nul);

  TempDir source;
  // Text from a file ends at its first NUL, and its 0x8D is converted just as in a literal text.
  writeFile(source.file("body.txt"), std::string("from file\r\x8D") + nul + "after the NUL");
  EXPECT_EQ(bodyOf(send(dir().c_str(), source.file("body.txt").c_str())), "from file\rH" + nul);
  // A file that is too big is cut to kMaxBodyFromFile, unlike a literal text, which is refused.
  writeFile(source.file("big.txt"), std::string(msgbase::kMaxBodyFromFile + 10, 'b'));
  EXPECT_EQ(bodyOf(send(dir().c_str(), source.file("big.txt").c_str())),
            std::string(msgbase::kMaxBodyFromFile, 'b') + nul);
  // A folder is no body file: its name is the text.
  EXPECT_EQ(bodyOf(send(dir().c_str(), source.path().c_str())), source.path().string() + nul);

  // A literal text must fit the text buffer with its NUL; a longer one is refused.
  std::string fits(msgbase::kTextBufferSize - 1, 'f');
  EXPECT_EQ(bodyOf(send(dir().c_str(), fits.c_str())), fits + nul);
  std::size_t before = fileCount();
  EXPECT_EQ(send(dir().c_str(), (fits + "x").c_str()), nullptr);
  EXPECT_EQ(fileCount(), before);
}

TEST_F(WriterTest, NeverReplacesAnEntryOfTheChosenName) {
  // A folder named 1.msg is not counted by the scan, but holds the name.
  std::filesystem::create_directory(dir_.path() / "1.msg");
  const char* path = send(dir().c_str());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), dir() + "/2.msg");

  // Another writer takes 3 and 4 between our scan and our create.
  static std::string racer;
  racer = dir();
  ScopedOperation<int (*)(const char*, platform::OpenMode, unsigned)> open(
      &Operations::openFile, [](const char* p, platform::OpenMode mode, unsigned perms) {
        // Only the exclusive create of 3.msg sets off the rival, after the scan has settled on 3.
        // The real open then finds the name taken, and so does the try at 4.
        if (mode == platform::OpenMode::createExclusive && std::string(p) == racer + "/3.msg") {
          writeFile(racer + "/3.msg", "theirs");
          writeFile(racer + "/4.msg", "theirs too");
        }
        return platform::posixOperations().openFile(p, mode, perms);
      });
  path = send(dir().c_str());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), dir() + "/5.msg");
  EXPECT_EQ(readFile(dir_.file("3.msg")), "theirs");
  EXPECT_EQ(readFile(dir_.file("4.msg")), "theirs too");
}

// Outside the test, so that the lambda can count without a capture.
int writeCalls;

TEST_F(WriterTest, TheWholeMessageGoesInOneWrite) {
  writeCalls = 0;
  ScopedOperation<long (*)(int, const void*, std::size_t)> write(
      &Operations::writeFile, [](int fd, const void* data, std::size_t size) {
        ++writeCalls;
        return platform::posixOperations().writeFile(fd, data, size);
      });
  ASSERT_NE(send(dir().c_str(), std::string(100000, 'x').c_str()), nullptr);
  EXPECT_EQ(writeCalls, 1);
}

TEST_F(WriterTest, AFailedWriteLeavesNoFileAndUsesNoSerial) {
  using Write = long (*)(int, const void*, std::size_t);
  // An error at once, a disk that fills up part way, and a write that makes no progress. The last
  // must count as a failure, or a loop over the remaining bytes would never end.
  const Write failures[] = {
      [](int, const void*, std::size_t) -> long { return -ENOSPC; },
      // A short write that the retry cannot finish.
      [](int fd, const void* data, std::size_t size) -> long {
        // The header alone has 190 bytes, so the first call stores 100 and leaves a partial file
        // to be removed.
        return size > 100 ? platform::posixOperations().writeFile(fd, data, 100) : -ENOSPC;
      },
      [](int, const void*, std::size_t) -> long { return 0; },
  };
  for (Write failure : failures) {
    ScopedOperation<Write> write(&Operations::writeFile, failure);
    EXPECT_EQ(send(dir().c_str()), nullptr);
    EXPECT_EQ(fileCount(), 0u);
  }
  {
    // The descriptor is really closed before the error is reported, so the test leaks none.
    ScopedOperation<int (*)(int)> close(&Operations::closeFile, [](int fd) {
      platform::posixOperations().closeFile(fd);
      return -EIO;
    });
    EXPECT_EQ(send(dir().c_str()), nullptr);
    EXPECT_EQ(fileCount(), 0u);
  }
  EXPECT_EQ(msgbase::upcomingMsgIdSerial(), static_cast<std::uint32_t>(kNow << 8));
  const char* path = send(dir().c_str());
  ASSERT_NE(path, nullptr);
  // The failures used no number either: the first stored message is 1.msg.
  EXPECT_EQ(std::string(path), dir() + "/1.msg");
}

TEST_F(WriterTest, ALongPathIsReturnedWhole) {
  // Grows in steps of 51 characters to at least 600. Each folder name stays short, so only the
  // whole path is long.
  std::string deep = dir();
  while (deep.size() < 600) deep += "/" + std::string(50, 'd');
  std::filesystem::create_directories(deep);
  const char* path = send(deep.c_str());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), deep + "/1.msg");
  EXPECT_TRUE(std::filesystem::exists(path));
}

// Uses the real clock and real processes, so numbers can be kept apart only through the folder
// itself.
TEST(NetmailWriterProcesses, EightWritersShareOneFolder) {
  constexpr int kWriters = 8;
  constexpr int kMessages = 100;
  TempDir dir;
  pid_t children[kWriters];
  for (int w = 0; w < kWriters; ++w) {
    children[w] = ::fork();
    if (children[w] == 0) {
      // A child reports through its exit code, as its memory is not shared with the parent. It
      // leaves by _exit, which skips destructors, so the shared folder stays for the others.
      int failed = 0;
      for (int i = 0; i < kMessages; ++i) {
        std::string body = "writer " + std::to_string(w) + " message " + std::to_string(i);
        if (KELSENDMAIL(dir.path().c_str(), "To", "From", "2:50/20", "2:50/7", "Load", nullptr,
                        nullptr, nullptr, body.c_str()) == nullptr)
          ++failed;
      }
      ::_exit(failed == 0 ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit code to trust, hence the check for a normal exit
    // first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> bodies;
  // Going through 1 to 800 shows that the numbers have no gap.
  for (int n = 1; n <= kWriters * kMessages; ++n) {
    std::string content = readFile(dir.file(std::to_string(n) + ".msg"));
    ASSERT_GT(content.size(), 190u) << n;
    ASSERT_EQ(content.back(), '\0') << n;
    // These bodies hold no \r, so the last one ends the control lines. The length leaves out the
    // closing NUL.
    std::size_t start = content.rfind('\r') + 1;
    bodies.insert(content.substr(start, content.size() - 1 - start));
  }
  // 800 different bodies mean that no writer replaced another's message.
  EXPECT_EQ(bodies.size(), std::size_t{kWriters * kMessages});
  EXPECT_EQ(KELMAXMSG(dir.path().c_str()), kWriters * kMessages);
}

}  // namespace
