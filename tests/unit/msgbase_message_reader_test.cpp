#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kelpanto.h"
#include "msgbase/message_reader.h"
#include "msgbase/stored_message.h"
#include "platform/platform.h"
#include "rexx/handlers.h"
#include "rexx_test_support.h"
#include "test_support.h"

namespace {

using namespace kelpanto;
using namespace std::string_view_literals;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;

// A stored message built by hand: the header's numbers, then the body bytes.
struct Fixture {
  std::string to = "Sysop";
  std::string from = "Sender";
  std::string subject = "Subject";
  std::uint16_t destNet = 50, destNode = 20, origNet = 50, origNode = 7;
  std::uint16_t attribute = 0;
  std::string body;

  std::string bytes() const {
    msgbase::StoredMessageHeader header;
    msgbase::setHeaderText(header.toUserName, msgbase::kNameFieldSize, to.c_str());
    msgbase::setHeaderText(header.fromUserName, msgbase::kNameFieldSize, from.c_str());
    msgbase::setHeaderText(header.subject, msgbase::kSubjectFieldSize, subject.c_str());
    header.destNet = destNet;
    header.destNode = destNode;
    header.origNet = origNet;
    header.origNode = origNode;
    header.attribute = attribute;
    // Zones and points in the header are never read: fill them with noise.
    header.destZone = header.origZone = header.destPoint = header.origPoint = 77;
    unsigned char raw[msgbase::kHeaderSize];
    msgbase::encodeHeader(header, raw);
    return std::string(reinterpret_cast<char*>(raw), sizeof raw) + body;
  }
};

class ReaderTest : public ::testing::Test {
 protected:
  msgbase::ReadStatus read(const Fixture& fixture, msgbase::ReadOptions options = {}) {
    writeFile(path_, fixture.bytes());
    info_ = std::make_unique<msgbase::MessageView>();
    return msgbase::readMessageView(path_.c_str(), info_.get(), options);
  }
  std::string dest() { return std::string(info_->dest.text().view()); }
  std::string orig() { return std::string(info_->orig.text().view()); }
  std::string letters() {
    char letters[msgbase::kMaxLetters];
    return std::string(letters, msgbase::writeLetters(info_->bits, letters));
  }

  TempDir dir_;
  std::string path_ = dir_.file("1.msg");
  std::unique_ptr<msgbase::MessageView> info_ = std::make_unique<msgbase::MessageView>();
};

TEST_F(ReaderTest, ZonesAndPoints) {
  struct Row {
    std::string_view body;
    std::uint16_t destNet, destNode;
    const char *dest, *orig;
  };
  const Row rows[] = {
      // Without INTL both zones are the default, whatever MSGID says.
      {"\1MSGID: 3:50/7.1 abcd\r"sv, 50, 20, "2:50/20", "2:50/7"},
      {"\1INTL 3:50/10 2:60/20\r"sv, 50, 10, "3:50/10", "2:60/20"},
      // The line names another destination: the header's, in the origin's zone.
      {"\1INTL 3:50/10 2:60/20\r"sv, 50, 30, "2:50/30", "2:60/20"},
      {"\1TOPT 5\r\1INTL 3:50/10 4:60/20\r"sv, 50, 30, "4:50/30", "4:60/20"},
      {"\1TOPT 5\r\1INTL 3:50/10 4:60/20\r"sv, 50, 10, "3:50/10.5", "4:60/20"},
      // An INTL line of fewer than six numbers: MSGID with a matching point.
      {"\1FMPT 1\r\1INTL 3:50/20\r\1MSGID: 3:50/7.1 abcd\r"sv, 50, 20, "3:50/20", "3:50/7.1"},
      {"\1INTL 3:50/20\r\1MSGID: 3:50/7.0 abcd\r"sv, 50, 20, "3:50/20", "3:50/7"},
      {"\1INTL 3:50/20\r\1MSGID: 3:50/7 abcd\r"sv, 50, 20, "2:50/20", "2:50/7"},
      {"\1FMPT 2\r\1INTL x\r\1MSGID: 3:50/7.1 abcd\r"sv, 50, 20, "2:50/20", "2:50/7.2"},
      {"\1INTL 3:50/20\r\1MSGID: 3:51/7.0 abcd\r"sv, 50, 20, "2:50/20", "2:50/7"},
      // Numbers keep their low 16 bits; out of range they equal no field.
      {"\1INTL 70000:50/20 70002:50/7\r"sv, 50, 20, "4464:50/20", "4466:50/7"},
      {"\1INTL 3:65586/20 2:50/7\r"sv, 50, 20, "2:50/20", "2:50/7"},
      {"\1INTL 3:50/20 2:65586/7\r"sv, 50, 20, "3:50/20", "2:50/7"},
      // Whatever their low 16 or 32 bits: 2^32 + 50 is not net 50, nor
      // 2^32 + 20 node 20, nor 2^32 + 1 point 1, nor -65486 net 50.
      {"\1INTL 3:4294967346/20 2:60/7\r"sv, 50, 20, "2:50/20", "2:60/7"},
      {"\1INTL 3:50/4294967316 2:60/7\r"sv, 50, 20, "2:50/20", "2:60/7"},
      {"\1INTL 3:-65486/20 2:60/7\r"sv, 50, 20, "2:50/20", "2:60/7"},
      {"\1FMPT 1\r\1INTL 3:50/20\r\1MSGID: 3:4294967346/7.1 abcd\r"sv, 50, 20, "2:50/20",
       "2:50/7.1"},
      {"\1FMPT 1\r\1INTL 3:50/20\r\1MSGID: 3:50/4294967303.1 abcd\r"sv, 50, 20, "2:50/20",
       "2:50/7.1"},
      {"\1FMPT 1\r\1INTL 3:50/20\r\1MSGID: 3:50/7.4294967297 abcd\r"sv, 50, 20, "2:50/20",
       "2:50/7.1"},
      // A number stored into a field keeps its low 16 bits, however long.
      {"\1INTL 3:50/20 4294967299:65586/7\r"sv, 50, 20, "3:50/20", "3:50/7"},
      {"\1INTL 3:50/20 2:60/123456789012345678901\r"sv, 50, 20, "3:50/20", "2:60/27701"},
      // Markers count wherever they stand, and white space before numbers.
      {"text \1INTL   3:50/20   5:50/7\r"sv, 50, 20, "3:50/20", "5:50/7"},
      {"\1FMPT 0\r"sv, 50, 20, "2:50/20", "2:50/7"},
      {"\1FMPT x\r\1TOPT -1\r"sv, 50, 20, "2:50/20.65535", "2:50/7"},
      {"\1FMPT\r"sv, 50, 20, "2:50/20", "2:50/7"},
      // A NUL ends the body: nothing after it is seen.
      {"\1FMPT 3\r\0\1TOPT 4\r"sv, 50, 20, "2:50/20", "2:50/7.3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    Fixture fixture;
    fixture.destNet = row.destNet;
    fixture.destNode = row.destNode;
    fixture.body = row.body;
    ASSERT_EQ(read(fixture), msgbase::ReadStatus::ok);
    EXPECT_EQ(dest(), row.dest);
    EXPECT_EQ(orig(), row.orig);
  }
  // The zone a message without INTL gets is the caller's choice.
  msgbase::ReadOptions options;
  options.defaultZone = 7;
  ASSERT_EQ(read(Fixture{}, options), msgbase::ReadStatus::ok);
  EXPECT_EQ(dest(), "7:50/20");
  EXPECT_EQ(orig(), "7:50/7");
}

TEST_F(ReaderTest, FlagsAndAttributeLetters) {
  struct Row {
    std::uint16_t attribute;
    const char* body;
    const char* letters;
  };
  const Row rows[] = {
      {0x0181, "\1FLAGS DIR\r", "PKLD"},
      {0, "\1FLAGS PVT DIRECT\r", "PD"},
      {0, "\1FLAGS IMM\rDIR HUB\r", "I"},  // the line ends at its CR
      {0, "\1FLAGS HLD CRA K/S SNT FIL FRQ RRQ TRS\r", "CSATKHFQ"},
      {0, "\1FLAGS LET SIG COV HIR LOK XMA A/S HUB RCV ZON FPU CFM TFS KFS IMM DIR",
       "DIENWXZVB0MJ1234"},
      {0x0001, "\1FLAGS PVT\r", "P"},
      {0x0400, "", ""},  // bit 10 has no letter
      {0xFFFF, "", "PCYSATOKLHFQRUG"},
      {0, "\1FLAGSDIR\r", ""},
      {0, "DIR \1FLAGS \r", ""},
      {0, "\1FLAGS IMMLOK\r\1FLAGS DIR\r", "IJ"},  // only the first FLAGS line counts
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    Fixture fixture;
    fixture.attribute = row.attribute;
    fixture.body = row.body;
    ASSERT_EQ(read(fixture), msgbase::ReadStatus::ok);
    EXPECT_EQ(letters(), row.letters);
  }
}

TEST_F(ReaderTest, MsgIdAndProgramIdTexts) {
  struct Row {
    std::string body;
    std::string msgId, programId;
  };
  std::string longId(60, 'i');
  const Row rows[] = {
      {"\1MSGID: 2:50/7.1 0001a2b3\r\1PID: Tool 1.0\r", "2:50/7.1 0001a2b3", "Tool 1.0"},
      // Up to 8 characters after the blanks, and never past the line's end:
      // a short or missing serial does not take the next line along.
      {"\1MSGID:   2:50/7  ab\r\1PID:X\r", "2:50/7  ab", "X"},
      {"\1MSGID: 2:50/7 abc", "2:50/7 abc", ""},
      {"\1MSGID: 2:50/7\1PID: P\1rest", "2:50/7", "P"},
      {"\1MSGID: " + longId + " 12345678\r", longId.substr(0, 49), ""},
      {"\1MSGID: " + std::string(45, 'a') + "    12345678", std::string(45, 'a') + "    ", ""},
      {"\1MSGID: " + std::string(40, 'a') + " 123456789", std::string(40, 'a') + " 12345678", ""},
      {"\1PID: " + std::string(150, 'p') + "\r", "", std::string(99, 'p')},
      {"MSGID: 2:50/7 1\rPID: x\r", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    Fixture fixture;
    fixture.body = row.body;
    ASSERT_EQ(read(fixture), msgbase::ReadStatus::ok);
    EXPECT_EQ(info_->msgId, row.msgId);
    EXPECT_EQ(info_->programId, row.programId);
  }
}

TEST_F(ReaderTest, OnlyTheFirst64000BodyBytesAreSearched) {
  Fixture fixture;
  fixture.body = std::string(64000 - 7, 'x') + "\1FMPT 1\r\1TOPT 2\r";
  ASSERT_EQ(read(fixture), msgbase::ReadStatus::ok);
  EXPECT_EQ(orig(), "2:50/7.1");  // its number is the last body byte read
  EXPECT_EQ(dest(), "2:50/20");
  // A 0x01 as the last or next to last byte read begins no marker.
  for (std::size_t tail : {1, 2}) {
    fixture.body = std::string(64000 - tail, 'x') + "\1FMPT 5\r";
    ASSERT_EQ(read(fixture), msgbase::ReadStatus::ok);
    EXPECT_EQ(orig(), "2:50/7");
  }
}

// A message of a few kilobytes is read in one piece, a longer one in two:
// a kludge across the place where the first read ends is found whole, at
// every position around it, and so is the file that ends exactly there.
TEST_F(ReaderTest, KludgesAcrossTheFirstReadAreFound) {
  constexpr std::size_t kFirstRead = 16 * 1024;
  Fixture fixture;
  for (std::size_t at = kFirstRead - 190 - 10; at < kFirstRead - 190 + 3; ++at) {
    fixture.body = std::string(at, 'x') + "\1FMPT 12345\r";
    ASSERT_EQ(read(fixture), msgbase::ReadStatus::ok) << at;
    EXPECT_EQ(orig(), "2:50/7.12345") << at;
  }
  fixture.body = std::string(kFirstRead - 190 - 8, 'x') + "\1FMPT 3";
  ASSERT_EQ(read(fixture), msgbase::ReadStatus::ok);
  EXPECT_EQ(orig(), "2:50/7.3");
}

TEST_F(ReaderTest, HeaderTextsStopAtTheirFieldWidth) {
  std::string raw = Fixture{}.bytes();
  std::memset(raw.data(), 'f', 36);       // no NUL in fromUserName
  std::memset(raw.data() + 72, 's', 72);  // nor in subject
  writeFile(path_, raw);
  ASSERT_EQ(msgbase::readMessageView(path_.c_str(), info_.get(), {}), msgbase::ReadStatus::ok);
  EXPECT_EQ(info_->fromName, std::string(36, 'f'));
  EXPECT_EQ(info_->toName, "Sysop");
  EXPECT_EQ(info_->subject, std::string(72, 's'));
}

platform::OpenMode openedWith;

TEST_F(ReaderTest, FilesThatCannotBeReadAreRefused) {
  // Exactly a header: read, with an empty body.
  std::string header = Fixture{}.bytes();
  writeFile(path_, header);
  ASSERT_EQ(msgbase::readMessageView(path_.c_str(), info_.get(), {}), msgbase::ReadStatus::ok);
  EXPECT_EQ(dest(), "2:50/20");
  EXPECT_EQ(info_->msgId, "");

  writeFile(path_, header.substr(0, 189));
  EXPECT_EQ(msgbase::readMessageView(path_.c_str(), info_.get(), {}),
            msgbase::ReadStatus::cannotOpen);
  EXPECT_EQ(msgbase::readMessageView(dir_.file("missing").c_str(), info_.get(), {}),
            msgbase::ReadStatus::cannotOpen);
  EXPECT_EQ(msgbase::readMessageView(dir_.path().c_str(), info_.get(), {}),
            msgbase::ReadStatus::cannotOpen);
  EXPECT_EQ(msgbase::readMessageView(nullptr, info_.get(), {}), msgbase::ReadStatus::cannotOpen);

  // The file is opened for update, so one that cannot be written is refused.
  writeFile(path_, header);
  {
    platform::ScopedOperation<int (*)(const char*, platform::OpenMode, unsigned)> open(
        &platform::Operations::openFile,
        [](const char* path, platform::OpenMode mode, unsigned permissions) {
          openedWith = mode;
          if (mode != platform::OpenMode::read) return -EACCES;  // as a read-only file answers
          return platform::posixOperations().openFile(path, mode, permissions);
        });
    EXPECT_EQ(msgbase::readMessageView(path_.c_str(), info_.get(), {}),
              msgbase::ReadStatus::cannotOpen);
  }
  EXPECT_EQ(openedWith, platform::OpenMode::readWrite);

  // A file with no write bit for anyone is read-only and refused for every
  // caller, root included, who could open it for writing: the status the
  // platform gives decides, not the open. One write bit for anyone is enough.
  struct PermissionRow {
    unsigned permissions;
    msgbase::ReadStatus expected;
  };
  static unsigned reported;
  const PermissionRow permissionRows[] = {
      {0444, msgbase::ReadStatus::cannotOpen},  {0000, msgbase::ReadStatus::cannotOpen},
      {04555, msgbase::ReadStatus::cannotOpen}, {0644, msgbase::ReadStatus::ok},
      {0464, msgbase::ReadStatus::ok},          {0446, msgbase::ReadStatus::ok},
  };
  for (const PermissionRow& row : permissionRows) {
    SCOPED_TRACE(row.permissions);
    reported = row.permissions;
    platform::ScopedOperation<int (*)(int, platform::FileStatus*)> stat(
        &platform::Operations::statFile, [](int fd, platform::FileStatus* status) {
          int rc = platform::posixOperations().statFile(fd, status);
          status->permissions = reported;
          return rc;
        });
    EXPECT_EQ(msgbase::readMessageView(path_.c_str(), info_.get(), {}), row.expected);
  }
  // And a real read-only file, whoever runs the test.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_read);
  EXPECT_EQ(msgbase::readMessageView(path_.c_str(), info_.get(), {}),
            msgbase::ReadStatus::cannotOpen);
  char attributes[40] = "untouched";
  EXPECT_EQ(KELMSGINFO(path_.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       attributes),
            1);
  EXPECT_STREQ(attributes, "untouched");
}

TEST_F(ReaderTest, PlainExportFillsOnlyWhatIsAskedAndNothingOnFailure) {
  Fixture fixture;
  fixture.attribute = 0x0181;
  fixture.body =
      "\1FMPT 1\r\1INTL 2:50/20 2:50/7\r\1FLAGS DIR\r\1MSGID: 2:50/7.1 0000abcd\r"
      "\1PID: Tool\rHello\r";
  writeFile(path_, fixture.bytes());
  char to[37], from[37], subject[73], msgId[50], pid[100], dest[24], orig[24], attr[32];
  ASSERT_EQ(KELMSGINFO(path_.c_str(), to, from, subject, msgId, pid, dest, orig, attr), 0);
  EXPECT_STREQ(to, "Sysop");
  EXPECT_STREQ(from, "Sender");
  EXPECT_STREQ(subject, "Subject");
  EXPECT_STREQ(msgId, "2:50/7.1 0000abcd");
  EXPECT_STREQ(pid, "Tool");
  EXPECT_STREQ(dest, "2:50/20");
  EXPECT_STREQ(orig, "2:50/7.1");
  EXPECT_STREQ(attr, "PKLD");
  EXPECT_EQ(KELMSGINFO(path_.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       attr),
            0);

  std::strcpy(to, "untouched");
  std::strcpy(attr, "untouched");
  EXPECT_EQ(
      KELMSGINFO(dir_.file("missing").c_str(), to, from, subject, msgId, pid, dest, orig, attr), 1);
  EXPECT_STREQ(to, "untouched");
  EXPECT_STREQ(attr, "untouched");
}

TEST_F(ReaderTest, WhatTheWriterWritesReadsBack) {
  const char* path = KELSENDMAIL(dir_.path().c_str(), "Sysop", "Script", "3:60/20.4", "2:50/7.1",
                                 "Round trip", "", "pkDIu", "Tool 2", "Text\r");
  ASSERT_NE(path, nullptr);
  char to[37], from[37], subject[73], msgId[50], pid[100], dest[24], orig[24], attr[32];
  ASSERT_EQ(KELMSGINFO(path, to, from, subject, msgId, pid, dest, orig, attr), 0);
  EXPECT_STREQ(to, "Sysop");
  EXPECT_STREQ(from, "Script");
  EXPECT_STREQ(subject, "Round trip");
  EXPECT_STREQ(dest, "3:60/20.4");
  EXPECT_STREQ(orig, "2:50/7.1");
  EXPECT_STREQ(attr, "PKUDI");
  EXPECT_STREQ(pid, "Tool 2");
  EXPECT_EQ(std::string(msgId).substr(0, 9), "2:50/7.1 ");
  EXPECT_EQ(std::strlen(msgId), 17u);
}

TEST_F(ReaderTest, RexxHandlerSetsTheStemOnlyOnSuccess) {
  kelpanto::testing::RecordedPool pool;
  Fixture fixture;
  fixture.attribute = 0x0001;
  fixture.body = "\1INTL 2:50/20 2:50/7\r";
  writeFile(path_, fixture.bytes());
  std::string stem(200, 's');  // no limit on the stem's length
  auto call = [](std::vector<const char*> args, std::string& answer) {
    kelpanto::testing::RexxCall call(args);
    unsigned long rc = call.run(RXKELMSGINFO);
    answer = rc == 0 ? call.answer() : "";
    return rc;
  };
  std::string answer;
  EXPECT_EQ(call({path_.c_str(), stem.c_str()}, answer), 0u);
  EXPECT_EQ(answer, "OK");
  EXPECT_EQ(pool.requests, 1);
  std::vector<std::string> names;
  for (const char* tail : {"TO", "FROM", "SUBJ", "ATO", "AFROM", "ATTR"})
    names.push_back(stem + "." + tail);
  EXPECT_EQ(pool.names, names);
  EXPECT_EQ(pool.values,
            (std::vector<std::string>{"Sysop", "Sender", "Subject", "2:50/20", "2:50/7", "P"}));

  pool.clear();
  EXPECT_EQ(call({dir_.file("missing").c_str(), "msg"}, answer), 0u);
  EXPECT_EQ(answer, "ERROR");
  EXPECT_EQ(call({path_.c_str(), nullptr}, answer), 0u);
  EXPECT_EQ(answer, "ERROR");
  EXPECT_EQ(call({nullptr, "msg"}, answer), 0u);
  EXPECT_EQ(answer, "ERROR");
  EXPECT_EQ(call({path_.c_str()}, answer), 40u);
  EXPECT_EQ(call({path_.c_str(), "msg", "x"}, answer), 40u);
  EXPECT_EQ(pool.requests, 0);
}

}  // namespace
