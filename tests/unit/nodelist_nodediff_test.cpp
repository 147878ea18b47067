/*
 * Applies small diffs to a five-line nodelist held in memory and checks the status, the blamed
 * diff line, the new text and the reason that applyNodediff gives back. The lists are strings made
 * once: two bodies, headed by a line that carries the body's CRC, and the diff that leads from one
 * to the other. The table test varies the list or the diff and compares the outcome. The tests
 * after it look at the CRC and date, the wording of reasons, copied headers and full-size counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "nodelist/nodediff.h"
#include "test_support.h"

namespace {

using kelpanto::nodelist::applyNodediff;
using kelpanto::nodelist::NodediffResult;
using kelpanto::nodelist::NodediffStatus;
using kelpanto::testing::crc16Xmodem;

// Expects text without CRs: a line that already ends in CR LF would come out with two CRs, so a
// header goes into a diff without its line end.
std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Pads with zeros, 42 to 00042. The caller keeps crc within 65535, so five digits and the zero
// byte fit.
std::string five(unsigned crc) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05u", crc);
  return digits;
}

// A list as distributed: its first line with the CRC of the CR LF body.
std::string list(const std::string& day, const std::string& body, int crcOffset = 0) {
  // The CRC covers the lines after the first, with their CR LF, but neither the header nor the ^Z
  // added later. With crcOffset 1 the header is off by one; the mask wraps 65536 to 0, so it still
  // reads as a CRC.
  std::string lines = crlf(body);
  return ";A Nodelist for Friday, January 8, 2027 -- Day number " + day + " : " +
         five((crc16Xmodem(lines) + static_cast<unsigned>(crcOffset)) & 0xFFFF) + "\r\n" + lines;
}

const std::string kOldBody =
    "Zone,2,Z2,Here,Zed,-Unpublished-,300,CM\n"
    "Host,20,H20,Here,Hal,-Unpublished-,300\n"
    ",1,N1,Here,One,-Unpublished-,300\n"
    ",2,N2,Here,Two,-Unpublished-,300\n";
const std::string kNewBody =
    "Zone,2,Z2,Here,Zed,-Unpublished-,300,CM\n"
    "Host,20,H20,Here,Hal,-Unpublished-,300\n"
    ",2,N2,Here,Two,-Unpublished-,300\n"
    ",3,N3,There,Three,-Unpublished-,300\n";
// Five lines with the header, then the ^Z; the counts in the cases below are measured against
// these five.
const std::string kOld = list("001", kOldBody) + "\x1A";
const std::string kNew = list("008", kNewBody) + "\x1A";
std::string firstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

// Drops the old first line and the node 1 line, adds node 3.
std::string diffFor(const std::string& old, const std::string& newFirst) {
  return firstLine(old) + "\nD1\nA1\n" + newFirst + "\nC2\nD1\nC1\nA1\n" +
         ",3,N3,There,Three,-Unpublished-,300\n";
}
// Must stand after kOld and kNew: constants of one source file are initialised in the order they
// are defined.
const std::string kDiff = crlf(diffFor(kOld, firstLine(kNew)));

std::string lf(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

struct Case {
  const char* name;
  std::string old;
  std::string diff;
  NodediffStatus status;
  // Line of the diff, counted from 1; 0 when the diff applied or no single line is to blame.
  std::uint32_t line;
};

TEST(Nodediff, EachCaseGivesItsAnswer) {
  const std::string wrongCrcFirst = firstLine(list("008", kNewBody, 1));
  const Case kCases[] = {
      {"good diff", kOld, kDiff, NodediffStatus::applied, 0},
      {"old list without ^Z", kOld.substr(0, kOld.size() - 1), kDiff, NodediffStatus::applied, 0},
      {"diff ending in ^Z", kOld, kDiff + "\x1A", NodediffStatus::applied, 0},
      {"old list with LF line ends", lf(kOld), kDiff, NodediffStatus::applied, 0},
      {"diff with LF line ends", kOld, lf(kDiff), NodediffStatus::applied, 0},
      {"diff without its last line end", kOld, kDiff.substr(0, kDiff.size() - 2),
       NodediffStatus::applied, 0},
      {"wrong week", list("358", kOldBody), kDiff, NodediffStatus::wrongWeek, 1},
      {"old list empty", "", kDiff, NodediffStatus::wrongWeek, 1},
      {"wrong CRC in the new header", kOld, crlf(diffFor(kOld, wrongCrcFirst)),
       NodediffStatus::crcMismatch, 4},
      {"new header without CRC", kOld, crlf(diffFor(kOld, ";A Nodelist without its CRC")),
       NodediffStatus::noCrc, 4},
      {"C past the end of the old list", kOld, crlf(firstLine(kOld) + "\nC6\n"),
       NodediffStatus::pastOldList, 2},
      {"D past the end of the old list", kOld, crlf(firstLine(kOld) + "\nC1\nD5\n"),
       NodediffStatus::pastOldList, 3},
      {"A past the end of the diff", kOld, crlf(firstLine(kOld) + "\nA3\nx\n"),
       NodediffStatus::pastDiff, 2},
      {"unknown command", kOld, crlf(firstLine(kOld) + "\nC1\nX1\n"), NodediffStatus::badCommand,
       3},
      {"lower-case command", kOld, crlf(firstLine(kOld) + "\nc1\n"), NodediffStatus::badCommand, 2},
      {"command without a count", kOld, crlf(firstLine(kOld) + "\nC\n"), NodediffStatus::badCommand,
       2},
      {"count with a trailing blank", kOld, crlf(firstLine(kOld) + "\nC1 \n"),
       NodediffStatus::badCommand, 2},
      {"empty command line", kOld, crlf(firstLine(kOld) + "\nC1\n\nC1\n"),
       NodediffStatus::badCommand, 3},
      {"count of 0", kOld, crlf(firstLine(kOld) + "\nC0\n"), NodediffStatus::badCommand, 2},
      {"count over 32767", kOld, crlf(firstLine(kOld) + "\nC32768\n"), NodediffStatus::badCommand,
       2},
      {"count of many digits", kOld, crlf(firstLine(kOld) + "\nC" + std::string(400, '9') + "\n"),
       NodediffStatus::badCommand, 2},
      {"empty diff", kOld, "", NodediffStatus::emptyDiff, 0},
      {"diff of only a ^Z", kOld, "\x1A\r\n", NodediffStatus::emptyDiff, 0},
      {"diff of only its first line", kOld, crlf(firstLine(kOld) + "\n"), NodediffStatus::noCrc, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    NodediffResult result = applyNodediff(c.old, c.diff);
    EXPECT_EQ(result.status, c.status) << result.reason;
    EXPECT_EQ(result.line, c.line) << result.reason;
    if (c.status == NodediffStatus::applied) {
      // The same bytes are wanted, CR LF and closing ^Z included, whatever line ends the inputs
      // had.
      EXPECT_EQ(result.text, kNew);
      EXPECT_TRUE(result.reason.empty());
    } else {
      // A half-built list must not come back with a failure.
      EXPECT_TRUE(result.text.empty());
      EXPECT_FALSE(result.reason.empty());
    }
  }
}

TEST(Nodediff, TheResultCarriesItsCrcAndDate) {
  NodediffResult result = applyNodediff(kOld, kDiff);
  ASSERT_EQ(result.status, NodediffStatus::applied) << result.reason;
  EXPECT_EQ(result.crc, crc16Xmodem(crlf(kNewBody)));
  ASSERT_TRUE(result.claimedCrc.has_value());
  EXPECT_EQ(*result.claimedCrc, result.crc);
  ASSERT_TRUE(result.date.has_value());
  EXPECT_EQ(result.date->dayNumber, 8);
  EXPECT_EQ(result.date->year, 2027);
}

TEST(Nodediff, ReasonsNameWhatWasFound) {
  NodediffResult count = applyNodediff(kOld, crlf(firstLine(kOld) + "\nC0\n"));
  EXPECT_NE(count.reason.find("1 to 32767"), std::string::npos) << count.reason;
  NodediffResult past = applyNodediff(kOld, crlf(firstLine(kOld) + "\nC9\n"));
  // Header, zone, host and two nodes make 5; the ^Z is not counted as a line.
  EXPECT_NE(past.reason.find("has 5 lines"), std::string::npos) << past.reason;
  const std::string wrongCrcFirst = firstLine(list("008", kNewBody, 1));
  NodediffResult damaged = applyNodediff(kOld, crlf(diffFor(kOld, wrongCrcFirst)));
  EXPECT_NE(damaged.reason.find(std::to_string(crc16Xmodem(crlf(kNewBody)))), std::string::npos)
      << damaged.reason;
  // The computed CRC is given back even when the header claims another.
  EXPECT_EQ(damaged.crc, crc16Xmodem(crlf(kNewBody)));
}

// A copied first line is checked as well as an added one: the diff keeps
// the old header (a diff that changes nothing else), and its CRC no longer
// fits the new text.
TEST(Nodediff, ACopiedFirstLineIsCheckedToo) {
  NodediffResult result = applyNodediff(kOld, crlf(firstLine(kOld) + "\nC4\nD1\n"));
  EXPECT_EQ(result.status, NodediffStatus::crcMismatch) << result.reason;
  EXPECT_EQ(result.line, 2u);
  NodediffResult same = applyNodediff(kOld, crlf(firstLine(kOld) + "\nC5\n"));
  EXPECT_EQ(same.status, NodediffStatus::applied) << same.reason;
  EXPECT_EQ(same.text, kOld);
}

// Long input: a line of a megabyte, a count of 32767 and as many lines.
TEST(Nodediff, LongLinesAndFullCountsAreWhole) {
  std::string body = ",1,N1," + std::string(1 << 20, 'x') + "\n";
  for (int i = 0; i < 32767; ++i) body += ",2,N\n";
  std::string old = list("001", body);
  // The old list has 32769 lines: C1 takes the header, C32767 the long line and 32766 short ones,
  // the last C1 the one left.
  std::string diff = crlf(firstLine(old) + "\nC1\nC32767\nC1\n");
  NodediffResult result = applyNodediff(old, diff);
  ASSERT_EQ(result.status, NodediffStatus::applied) << result.reason;
  // The old list was built without a ^Z, and the result has one all the same.
  EXPECT_EQ(result.text, old + "\x1A");
}

}  // namespace
