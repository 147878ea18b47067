/*
 * Checks that a NetmailBatch stores messages just as separate sendMail calls do, while it looks up
 * the folder's highest number only once. The fixture freezes both clock operations and resets the
 * message-id serial, a counter shared by the whole process, so that file contents can be
 * predicted. The tests build a request, pass it to send and judge the outcome by the status, the
 * path and what is on disk. The order of sends within a test matters, because a batch carries its
 * next number from one send to the next.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "kelpanto.h"
#include "msgbase/netmail_batch.h"
#include "msgbase/numbering.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

using namespace kelpanto;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;
using msgbase::NetmailBatch;
using msgbase::NetmailRequest;
using msgbase::NetmailStatus;
using platform::Operations;
using platform::ScopedOperation;

// The first serial after a reset is this value shifted left by 8 bits and cut to 32: 0x6543210F00
// becomes 0x43210f00.
constexpr std::int64_t kNow = 0x6543210F;

class BatchTest : public ::testing::Test {
 protected:
  // The lambdas capture nothing, because the operations are plain function pointers. The local
  // time ignores its argument, so the stored date does not depend on the machine's time zone.
  BatchTest()
      : clock_(&Operations::currentTime, [] { return kNow; }),
        local_(&Operations::localTime, [](std::int64_t, platform::LocalTime* out) {
          *out = {2026, 3, 5, 7, 4, 9};
          return true;
        }) {
    // Zero means "not seeded yet": the next serial is then made from the replaced clock. Without
    // this, serials would go on from wherever an earlier test left them.
    msgbase::commitMsgIdSerial(0);
    std::filesystem::create_directory(batchDir());
    std::filesystem::create_directory(singleDir());
  }
  ~BatchTest() override { msgbase::commitMsgIdSerial(0); }

  std::string batchDir() const { return (dir_.path() / "batch").string(); }
  std::string singleDir() const { return (dir_.path() / "single").string(); }

  static NetmailRequest request(const char* text, const char* letters = "PLd") {
    NetmailRequest r;
    r.toName = "Sysop";
    r.fromName = "Robot";
    r.destAddress = "2:50/20";
    r.origAddress = "2:50/7.1";
    r.subject = "Pong";
    r.replyId = "2:50/20 0000abcd";
    r.attributeLetters = letters;
    r.programId = "robot 1";
    r.body = text;
    return r;
  }

  // Declared first and so destroyed last, after the real operations are back in place.
  TempDir dir_;
  ScopedOperation<std::int64_t (*)()> clock_;
  ScopedOperation<bool (*)(std::int64_t, platform::LocalTime*)> local_;
};

TEST_F(BatchTest, WritesWhatSingleCallsWriteAndNumbersUpward) {
  writeFile(batchDir() + "/4.msg", "old");
  writeFile(singleDir() + "/4.msg", "old");
  NetmailBatch batch(batchDir());
  const char* texts[] = {"One\r", "Two \x8D\r", ""};
  for (const char* text : texts) {
    std::string path;
    // Both start from the serial of a fresh process, so that the two files
    // can be compared whole.
    msgbase::commitMsgIdSerial(0);
    ASSERT_EQ(batch.send(request(text), &path), NetmailStatus::written);
    NetmailRequest single = request(text);
    // A named string keeps the pointer from c_str() valid until sendMail has run.
    std::string folder = singleDir();
    single.directory = folder.c_str();
    msgbase::commitMsgIdSerial(0);
    const char* singlePath = msgbase::sendMail(single);
    ASSERT_NE(singlePath, nullptr);
    // The folders differ, so only the file names can be equal.
    EXPECT_EQ(std::filesystem::path(path).filename(), std::filesystem::path(singlePath).filename());
    EXPECT_EQ(readFile(path), readFile(singlePath)) << path;
  }
  EXPECT_EQ(msgbase::highestMessageNumber(batchDir().c_str()), 7);
  EXPECT_EQ(readFile(batchDir() + "/4.msg"), "old");
}

TEST_F(BatchTest, PassesOverTakenNamesWithoutScanningAgain) {
  NetmailBatch batch(batchDir());
  std::string path;
  ASSERT_EQ(batch.send(request("a\r"), &path), NetmailStatus::written);
  EXPECT_EQ(path, batchDir() + "/1.msg");
  // Someone else takes 2 and 3 meanwhile (3 as a folder, which no scan counts).
  writeFile(batchDir() + "/2.msg", "rival");
  std::filesystem::create_directory(batchDir() + "/3.msg");
  ASSERT_EQ(batch.send(request("b\r"), &path), NetmailStatus::written);
  EXPECT_EQ(path, batchDir() + "/4.msg");
  EXPECT_EQ(readFile(batchDir() + "/2.msg"), "rival");
  // A higher number written behind the batch's back is not seen: no rescan.
  writeFile(batchDir() + "/90.msg", "far");
  ASSERT_EQ(batch.send(request("c\r"), &path), NetmailStatus::written);
  EXPECT_EQ(path, batchDir() + "/5.msg");
}

// Constructing the batch does not fix the number yet: 41.msg appears afterwards and still counts.
TEST_F(BatchTest, TheFolderIsReadAtTheFirstMessage) {
  NetmailBatch batch(batchDir());
  writeFile(batchDir() + "/41.msg", "x");
  std::string path;
  ASSERT_EQ(batch.send(request("a\r"), &path), NetmailStatus::written);
  EXPECT_EQ(path, batchDir() + "/42.msg");
}

TEST_F(BatchTest, LowestNumberLeavesOneMsgToTheTosser) {
  NetmailBatch batch(batchDir());
  // The floor matters only while the folder's own next number is lower. This empty folder would
  // give 1, so 2 is used.
  batch.setLowestNumber(2);
  std::string path;
  ASSERT_EQ(batch.send(request("a\r"), &path), NetmailStatus::written);
  EXPECT_EQ(path, batchDir() + "/2.msg");
  EXPECT_FALSE(std::filesystem::exists(batchDir() + "/1.msg"));
  // This batch finds 2.msg, so its next number is 3 and the floor changes nothing.
  NetmailBatch later(batchDir());
  later.setLowestNumber(2);
  ASSERT_EQ(later.send(request("b\r"), &path), NetmailStatus::written);
  EXPECT_EQ(path, batchDir() + "/3.msg");
}

TEST_F(BatchTest, FailuresUseNoNumberAndNoSerialAndLeaveNothing) {
  NetmailBatch batch(batchDir());
  std::string path;
  NetmailRequest bad = request("x\r");
  bad.destAddress = "50/20";
  EXPECT_EQ(batch.send(bad, &path), NetmailStatus::badDestination);
  bad = request("x\r");
  bad.origAddress = "";
  EXPECT_EQ(batch.send(bad, &path), NetmailStatus::badOrigin);
  // The text has to fit together with its closing NUL, so kTextBufferSize characters are one too
  // many.
  std::string tooLong(msgbase::kTextBufferSize, 'x');
  EXPECT_EQ(batch.send(request(tooLong.c_str()), &path), NetmailStatus::textTooLong);
  {
    // The block ends the simulated full disk before the last send, which must succeed.
    ScopedOperation<long (*)(int, const void*, std::size_t)> full(
        &Operations::writeFile, [](int, const void*, std::size_t) -> long { return -ENOSPC; });
    EXPECT_EQ(batch.send(request("x\r"), &path), NetmailStatus::cannotWrite);
  }
  // The failed write comes after the file was created, so an empty folder shows that the file was
  // removed again.
  EXPECT_TRUE(std::filesystem::is_empty(batchDir()));
  // Looking ahead uses nothing up, so the next stored message must carry this very serial.
  std::uint32_t serial = msgbase::upcomingMsgIdSerial();
  ASSERT_EQ(batch.send(request("ok\r"), &path), NetmailStatus::written);
  EXPECT_EQ(path, batchDir() + "/1.msg");
  EXPECT_NE(readFile(path).find(" " +
                                [&] {
                                  // Room for eight hex digits and the NUL.
                                  char hex[9];
                                  std::snprintf(hex, sizeof hex, "%08x", serial);
                                  return std::string(hex);
                                }() +
                                "\r"),
            std::string::npos);
}

TEST_F(BatchTest, AFolderThatCannotBeWrittenSaysWhy) {
  NetmailBatch batch((dir_.path() / "missing").string());
  std::string path;
  int error = 0;
  EXPECT_EQ(batch.send(request("x\r"), &path, &error), NetmailStatus::cannotCreate);
  EXPECT_EQ(error, ENOENT);
}

TEST_F(BatchTest, BodySourcesAreTakenAsTold) {
  std::string file = (dir_.path() / "body.txt").string();
  // The explicit length keeps the embedded NUL: 14 characters up to \r, the NUL itself and 5 for
  // "after".
  writeFile(file, std::string("from the file\r\0after", 20));
  NetmailBatch batch(batchDir());
  std::string path;
  NetmailRequest literal = request(file.c_str());
  literal.bodySource = msgbase::BodySource::text;
  ASSERT_EQ(batch.send(literal, &path), NetmailStatus::written);
  std::string written = readFile(path);
  // The 2 stands for the \r that ends the last control line and for the closing NUL. The file
  // exists, yet its name is stored as the text.
  EXPECT_EQ(written.substr(written.size() - file.size() - 2), "\r" + file + std::string(1, '\0'));
  NetmailRequest fromFile = request(file.c_str());
  fromFile.bodySource = msgbase::BodySource::file;
  ASSERT_EQ(batch.send(fromFile, &path), NetmailStatus::written);
  written = readFile(path);
  // The 14 characters before the NUL in the file, then the closing NUL; "after" is dropped.
  EXPECT_EQ(written.substr(written.size() - 15), std::string("from the file\r\0", 15));
  std::string none = (dir_.path() / "none.txt").string();
  NetmailRequest missing = request(none.c_str());
  missing.bodySource = msgbase::BodySource::file;
  // With the source given as a file, a missing file is an error; its name does not become the
  // text.
  EXPECT_EQ(batch.send(missing, &path), NetmailStatus::unreadableBody);
}

}  // namespace
