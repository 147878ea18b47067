#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "msgbase/stored_message.h"

namespace {

using namespace kelpanto::msgbase;

TEST(StoredMessage, HeaderIsLittleEndianAtItsOffsets) {
  StoredMessageHeader header;
  setHeaderText(header.fromUserName, kNameFieldSize, "From");
  setHeaderText(header.toUserName, kNameFieldSize, "To");
  setHeaderText(header.subject, kSubjectFieldSize, "Subj");
  setHeaderText(header.dateTime, kDateFieldSize, "05 Mar 26  07:04:09");
  // Each number is distinct in both bytes, so a swapped or shifted field shows.
  std::uint16_t StoredMessageHeader::*fields[] = {
      &StoredMessageHeader::timesRead, &StoredMessageHeader::destNode,
      &StoredMessageHeader::origNode,  &StoredMessageHeader::cost,
      &StoredMessageHeader::origNet,   &StoredMessageHeader::destNet,
      &StoredMessageHeader::destZone,  &StoredMessageHeader::origZone,
      &StoredMessageHeader::destPoint, &StoredMessageHeader::origPoint,
      &StoredMessageHeader::replyTo,   &StoredMessageHeader::attribute,
      &StoredMessageHeader::nextReply};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    header.*fields[i] = static_cast<std::uint16_t>(0x0101 * (i + 1) + 0x1000 * i);

  unsigned char bytes[kHeaderSize];
  encodeHeader(header, bytes);
  EXPECT_EQ(std::memcmp(bytes + 0, "From\0", 5), 0);
  EXPECT_EQ(std::memcmp(bytes + 36, "To\0", 3), 0);
  EXPECT_EQ(std::memcmp(bytes + 72, "Subj\0", 5), 0);
  EXPECT_EQ(std::memcmp(bytes + 144, "05 Mar 26  07:04:09\0", 20), 0);
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    std::uint16_t value = header.*fields[i];
    EXPECT_EQ(bytes[164 + 2 * i], value & 0xFF) << i;
    EXPECT_EQ(bytes[165 + 2 * i], value >> 8) << i;
  }
  StoredMessageHeader back = decodeHeader(bytes);
  for (auto field : fields) EXPECT_EQ(back.*field, header.*field);
  EXPECT_EQ(headerText(back.subject, kSubjectFieldSize), "Subj");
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
