#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "msgbase/stored_message.h"

namespace {

using namespace kelpanto::msgbase;

std::string lettersFromBits(MessageBits bits) {
  char letters[kMaxLetters];
  return std::string(letters, writeLetters(bits, letters));
}

// The header of a real message, written out byte by byte from the FTS-0001
// layout rather than from the code's own field list, so that a field moved
// in both encoder and decoder still shows.
TEST(StoredMessage, HeaderMatchesAHandMadeImage) {
  using namespace std::string_literals;
  const std::string golden = "Sam Sysop"s + std::string(27, '\0') +  //   0 fromUserName
                             "All"s + std::string(33, '\0') +        //  36 toUserName
                             "Test"s + std::string(68, '\0') +       //  72 subject
                             "05 Mar 26  07:04:09\0"s +              // 144 dateTime
                             "\x01\x00"s                             // 164 timesRead 1
                             "\x14\x00"s                             // 166 destNode 20
                             "\x07\x00"s                             // 168 origNode 7
                             "\x00\x00"s                             // 170 cost 0
                             "\x32\x00"s                             // 172 origNet 50
                             "\xFA\x00"s                             // 174 destNet 250
                             "\x02\x00"s                             // 176 destZone 2
                             "\x03\x00"s                             // 178 origZone 3
                             "\x04\x00"s                             // 180 destPoint 4
                             "\x05\x00"s                             // 182 origPoint 5
                             "\x34\x12"s                             // 184 replyTo 0x1234
                             "\x81\x01"s                             // 186 attribute Pvt K/s Local
                             "\xFF\xFF"s;                            // 188 nextReply 65535
  ASSERT_EQ(golden.size(), kHeaderSize);

  StoredMessageHeader header;
  setHeaderText(header.fromUserName, kNameFieldSize, "Sam Sysop");
  setHeaderText(header.toUserName, kNameFieldSize, "All");
  setHeaderText(header.subject, kSubjectFieldSize, "Test");
  setHeaderText(header.dateTime, kDateFieldSize, "05 Mar 26  07:04:09");
  header.timesRead = 1;
  header.destNode = 20;
  header.origNode = 7;
  header.origNet = 50;
  header.destNet = 250;
  header.destZone = 2;
  header.origZone = 3;
  header.destPoint = 4;
  header.origPoint = 5;
  header.replyTo = 0x1234;
  header.attribute = attribute::kPrivate | attribute::kKillSent | attribute::kLocal;
  header.nextReply = 65535;
  unsigned char bytes[kHeaderSize];
  encodeHeader(header, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), kHeaderSize), golden);

  unsigned char in[kHeaderSize];
  std::memcpy(in, golden.data(), kHeaderSize);
  StoredMessageHeader back = decodeHeader(in);
  EXPECT_EQ(headerText(back.fromUserName, kNameFieldSize), "Sam Sysop");
  EXPECT_EQ(headerText(back.toUserName, kNameFieldSize), "All");
  EXPECT_EQ(headerText(back.subject, kSubjectFieldSize), "Test");
  EXPECT_EQ(headerText(back.dateTime, kDateFieldSize), "05 Mar 26  07:04:09");
  EXPECT_EQ(back.timesRead, 1);
  EXPECT_EQ(back.destNode, 20);
  EXPECT_EQ(back.origNode, 7);
  EXPECT_EQ(back.cost, 0);
  EXPECT_EQ(back.origNet, 50);
  EXPECT_EQ(back.destNet, 250);
  EXPECT_EQ(back.destZone, 2);
  EXPECT_EQ(back.origZone, 3);
  EXPECT_EQ(back.destPoint, 4);
  EXPECT_EQ(back.origPoint, 5);
  EXPECT_EQ(back.replyTo, 0x1234);
  EXPECT_EQ(back.attribute, 0x0181);
  EXPECT_EQ(back.nextReply, 65535);
}

TEST(StoredMessage, HeaderTextsAreCutToLeaveTheirNul) {
  char name[kNameFieldSize];
  setHeaderText(name, sizeof name, std::string(40, 'n').c_str());
  EXPECT_EQ(headerText(name, sizeof name), std::string(35, 'n'));
  EXPECT_EQ(name[35], 0);
  setHeaderText(name, sizeof name, std::string(35, 'x').c_str());
  EXPECT_EQ(headerText(name, sizeof name), std::string(35, 'x'));
  char subject[kSubjectFieldSize];
  setHeaderText(subject, sizeof subject, std::string(100, 's').c_str());
  EXPECT_EQ(headerText(subject, sizeof subject), std::string(71, 's'));
  setHeaderText(subject, sizeof subject, nullptr);
  EXPECT_EQ(headerText(subject, sizeof subject), "");
  // A field read from a file need not hold a NUL: its width ends it.
  std::memset(name, 'z', sizeof name);
  EXPECT_EQ(headerText(name, sizeof name), std::string(36, 'z'));
}

TEST(StoredMessage, AttributeLetters) {
  struct Row {
    const char* letters;
    std::uint16_t attribute, kludgeFlags;
  };
  const Row rows[] = {
      {"pck", 0x0083, 0},
      {"DI", 0, 0x0003},
      {"U", 0x4000, 0},
      {"W", 0, 0x0010},
      {"5 ?", 0, 0},
      {"PP", 0x0001, 0},
      {"PCYSATOKLHFQRUG", 0xFBFF, 0},  // every attribute bit but the unused one
      {"DIENWXZVB0MJ1234", 0, 0xFFFF},
      {"", 0, 0},
      {nullptr, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.letters != nullptr ? row.letters : "(null)");
    MessageBits bits = bitsFromLetters(row.letters);
    EXPECT_EQ(bits.attribute, row.attribute);
    EXPECT_EQ(bits.kludgeFlags, row.kludgeFlags);
  }
  EXPECT_EQ(lettersFromBits({0x0181, 0x0001}), "PKLD");
  EXPECT_EQ(lettersFromBits({0xFFFF, 0xFFFF}), "PCYSATOKLHFQRUGDIENWXZVB0MJ1234");
  // Every letter the reader gives back means the same bit to the writer.
  for (int bit = 0; bit < 16; ++bit) {
    MessageBits one{static_cast<std::uint16_t>(1u << bit), 0};
    MessageBits back = bitsFromLetters(lettersFromBits(one).c_str());
    EXPECT_EQ(back.attribute, bit == 10 ? 0 : one.attribute) << bit;
    MessageBits flag{0, static_cast<std::uint16_t>(1u << bit)};
    EXPECT_EQ(bitsFromLetters(lettersFromBits(flag).c_str()).kludgeFlags, flag.kludgeFlags);
  }
}

TEST(StoredMessage, FlagsNamesInTheirTableOrder) {
  std::string names;
  for (const FlagsName& entry : kFlagsNames) names += std::string(entry.name) + " ";
  EXPECT_EQ(names,
            "DIR IMM KFS TFS CFM FPU ZON RCV HUB A/S XMA LOK HIR COV SIG LET "
            "PVT HLD CRA K/S SNT FIL FRQ RRQ TRS ");
  for (int bit = 0; bit < 16; ++bit) {
    EXPECT_FALSE(kFlagsNames[bit].isAttribute);
    EXPECT_EQ(kFlagsNames[bit].mask, 1u << bit);
  }
  EXPECT_EQ(kFlagsNames[17].mask, attribute::kHoldForPickup);
  EXPECT_EQ(kFlagsNames[24].mask, attribute::kInTransit);
}

TEST(StoredMessage, KludgeLines) {
  struct Row {
    FtnAddress dest, orig;
    std::uint16_t flags;
    std::uint32_t serial;
    const char *reply, *pid;
    const char* expected;
  };
  const Row rows[] = {
      {{2, 50, 20},
       {2, 50, 7, 1},
       0x0003,
       0x0001a2b3,
       nullptr,
       nullptr,
       "\1FMPT 1\r\1INTL 2:50/20 2:50/7\r\1FLAGS DIR IMM\r\1MSGID: 2:50/7.1 0001a2b3\r"},
      {{3, 1, 2, 4},
       {2, 50, 7, 9},
       0,
       255,
       "",
       "",
       "\1TOPT 4\r\1FMPT 9\r\1INTL 3:1/2 2:50/7\r\1MSGID: 2:50/7.9 000000ff\r"},
      {{65535, 65535, 65535},
       {1, 0, 0},
       0x8010,
       0xFFFFFFFF,
       "2:1/1 abcd",
       "Tool 1.0",
       "\1INTL 65535:65535/65535 1:0/0\r\1FLAGS CFM LET\r\1MSGID: 1:0/0 ffffffff\r"
       "\1REPLY: 2:1/1 abcd\r\1PID: Tool 1.0\r"},
  };
  for (const Row& row : rows) {
    std::string out;
    appendKludgeLines(out, {row.dest, row.orig, row.flags, row.serial, row.reply, row.pid});
    EXPECT_EQ(out, row.expected);
  }
}

TEST(StoredMessage, DateString) {
  char date[kDateFieldSize];
  formatDateTime({2026, 3, 5, 7, 4, 9}, date);
  EXPECT_STREQ(date, "05 Mar 26  07:04:09");
  formatDateTime({1999, 12, 31, 23, 59, 59}, date);
  EXPECT_STREQ(date, "31 Dec 99  23:59:59");
  formatDateTime({2100, 1, 1, 0, 0, 0}, date);
  EXPECT_STREQ(date, "01 Jan 00  00:00:00");
  // Nonsense from a clock still fills the field exactly, never more.
  formatDateTime({-5, 13, 1000, -1, 75, 99}, date);
  EXPECT_EQ(std::strlen(date), kDateTextLength);
}

}  // namespace
