#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kelpanto.h"
#include "platform/platform.h"
#include "rexx/handlers.h"
#include "rexx_test_support.h"
#include "test_support.h"

namespace {

using namespace kelpanto;
using namespace std::string_literals;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;

const std::string kHeader(190, 'h');  // the export never looks inside it

// The copy rule taken literally, one byte at a time: the oracle for the
// buffered copy.
std::string referenceCopy(const std::string& body, bool keep) {
  std::string out;
  bool skipping = false;
  std::size_t i = 0;
  auto next = [&](char& c) {
    if (i == body.size()) return false;
    c = body[i++];
    return true;
  };
  char c;
  while (next(c)) {
    if (skipping) {
      if (c == '\r') skipping = false;
      continue;
    }
    bool lfDropped = false;
    while (c == '\r') {
      out += "\r\n";
      if (!next(c)) return out;
      if (c == '\n') {
        lfDropped = true;
        break;
      }
    }
    if (lfDropped) continue;
    if (c == '\x01' && !keep)
      skipping = true;
    else
      out += c;
  }
  return out;
}

// Compares long outputs by their first difference: a plain comparison of
// two megabytes would print (and diff) all of them.
::testing::AssertionResult sameText(const std::string& got, const std::string& want) {
  auto at = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  if (at.first == got.end() && at.second == want.end()) return ::testing::AssertionSuccess();
  auto offset = at.first - got.begin();
  return ::testing::AssertionFailure()
         << "sizes " << got.size() << " and " << want.size() << ", first difference at " << offset
         << ": got " << ::testing::PrintToString(got.substr(offset, 8)) << ", want "
         << ::testing::PrintToString(want.substr(offset, 8));
}

class ExportTest : public ::testing::Test {
 protected:
  std::string exportBody(const std::string& body, bool keep) {
    writeFile(msg_, kHeader + body);
    EXPECT_EQ(KELWRITEMSGTOFILE(msg_.c_str(), out_.c_str(), keep), 0);
    return readFile(out_);
  }
  TempDir dir_;
  std::string msg_ = dir_.file("1.msg");
  std::string out_ = dir_.file("out.txt");
};

TEST_F(ExportTest, LineEndsAndKludges) {
  struct Row {
    std::string body, withoutKludges, withKludges;
  };
  const Row rows[] = {
      {"Hello\r\0"s, "Hello\r\n\0"s, "Hello\r\n\0"s},
      {"a\r\nb", "a\r\nb", "a\r\nb"},
      {"a\r", "a\r\n", "a\r\n"},
      {"a\r\r\nb\r\r", "a\r\n\r\nb\r\n\r\n", "a\r\n\r\nb\r\n\r\n"},
      {"a\nb\n\r", "a\nb\n\r\n", "a\nb\n\r\n"},
      {"\1INTL 2:50/20 2:50/7\rHi\r", "Hi\r\n", "\1INTL 2:50/20 2:50/7\r\nHi\r\n"},
      {"\1A\r\1B\rC", "C", "\1A\r\n\1B\r\nC"},
      {"x\1K\r\nY", "x\nY", "x\1K\r\nY"},  // the LF after a dropped kludge CR stays
      {"\r\1K\rZ", "\r\nZ", "\r\n\1K\r\nZ"},
      {"text \1unterminated", "text ", "text \1unterminated"},
      {"a\0b\r\0\0"s, "a\0b\r\n\0\0"s, "a\0b\r\n\0\0"s},
      {"", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    EXPECT_EQ(exportBody(row.body, false), row.withoutKludges);
    EXPECT_EQ(exportBody(row.body, true), row.withKludges);
    EXPECT_EQ(referenceCopy(row.body, false), row.withoutKludges);
    EXPECT_EQ(referenceCopy(row.body, true), row.withKludges);
  }
}

TEST_F(ExportTest, LargeBodiesAcrossBufferBoundaries) {
  // Mostly text with frequent CR, LF and 0x01, so that every rule meets the
  // edges of the copy's buffers many times over.
  std::mt19937 random(7);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\x01', ' ', '\r', 'c'};
  std::string body(1 << 20, 'x');
  for (char& c : body) c = alphabet[random() % sizeof alphabet];
  EXPECT_TRUE(sameText(exportBody(body, false), referenceCopy(body, false)));
  EXPECT_TRUE(sameText(exportBody(body, true), referenceCopy(body, true)));
  // A CR as the last byte of one read and an LF as the first of the next.
  for (std::size_t read : {std::size_t{65536}, std::size_t{262144}}) {
    std::string edge(read + 10, 'y');
    edge[read - 1] = '\r';
    edge[read] = '\n';
    edge[read - 2] = '\x01';
    EXPECT_TRUE(sameText(exportBody(edge, false), referenceCopy(edge, false)));
    EXPECT_TRUE(sameText(exportBody(edge, true), referenceCopy(edge, true)));
  }
}

// Reads that stop short put the chunk edges at every position of a line,
// a block of the fast copy and a kludge.
std::size_t shortReadLimit = 0;
long shortRead(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  return platform::posixOperations().readAt(fd, buffer, std::min(size, shortReadLimit), offset);
}

TEST_F(ExportTest, ShortReads) {
  std::mt19937 random(11);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\x01', ' ', 'c', 'd', 'e', 'f', 'g', 'h'};
  std::string body(20000, 'x');
  for (char& c : body) c = alphabet[random() % sizeof alphabet];
  // Long plain runs too, so that the block copy meets the edges.
  body += std::string(300, 'L') + "\r\n" + std::string(130, 'M') + "\1K" + std::string(200, 'k') +
          "\rN\r";
  platform::ScopedOperation<long (*)(int, void*, std::size_t, std::uint64_t)> reads(
      &platform::Operations::readAt, shortRead);
  for (std::size_t limit : {1, 2, 3, 7, 63, 64, 65, 127, 128, 129, 1000}) {
    SCOPED_TRACE(limit);
    shortReadLimit = limit;
    EXPECT_TRUE(sameText(exportBody(body, false), referenceCopy(body, false)));
    EXPECT_TRUE(sameText(exportBody(body, true), referenceCopy(body, true)));
  }
}

TEST_F(ExportTest, Failures) {
  // An unreadable message deletes the output, even one that was there.
  writeFile(out_, "old content");
  EXPECT_EQ(KELWRITEMSGTOFILE(dir_.file("missing").c_str(), out_.c_str(), 0), 1);
  EXPECT_FALSE(std::filesystem::exists(out_));
  writeFile(msg_, kHeader + "x");
  EXPECT_EQ(KELWRITEMSGTOFILE(msg_.c_str(), dir_.file("no/such/folder").c_str(), 0), 1);
  EXPECT_EQ(KELWRITEMSGTOFILE(nullptr, out_.c_str(), 0), 1);
  EXPECT_FALSE(std::filesystem::exists(out_));
  EXPECT_EQ(KELWRITEMSGTOFILE(msg_.c_str(), nullptr, 0), 1);

  // Shorter than a header: no body, an empty output, and success.
  writeFile(msg_, "short");
  writeFile(out_, "old content");
  EXPECT_EQ(KELWRITEMSGTOFILE(msg_.c_str(), out_.c_str(), 1), 0);
  EXPECT_EQ(readFile(out_), "");

  // A write that fails (a full disk) is no export: nothing half written remains.
  writeFile(msg_, kHeader + "text\r");
  platform::ScopedOperation<long (*)(int, const void*, std::size_t)> full(
      &platform::Operations::writeFile,
      [](int, const void*, std::size_t) -> long { return -ENOSPC; });
  EXPECT_EQ(KELWRITEMSGTOFILE(msg_.c_str(), out_.c_str(), 0), 1);
  EXPECT_FALSE(std::filesystem::exists(out_));
}

unsigned long callExport(const std::vector<const char*>& args, std::string& answer) {
  kelpanto::testing::RexxCall call(args);
  unsigned long rc = call.run(RXKELWRITEMSGTOFILE);
  answer = rc == 0 ? call.answer() : "";
  return rc;
}

TEST_F(ExportTest, RexxOptionWord) {
  writeFile(msg_, kHeader + "\1PID: x\rHi\r");
  struct Row {
    const char* option;  // null: not given
    unsigned long rc;
    const char* output;
  };
  const Row rows[] = {
      {nullptr, 0, "Hi\r\n"},
      {"NOKLUDGE", 0, "Hi\r\n"},
      {"Nokludge", 0, "Hi\r\n"},
      {"kludge", 0, "\1PID: x\r\nHi\r\n"},
      {"KLUDGE", 0, "\1PID: x\r\nHi\r\n"},
      {"KLUDGES", 40, nullptr},
      {"", 40, nullptr},
      {"1", 40, nullptr},
      {" KLUDGE", 40, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.option != nullptr ? row.option : "(none)");
    std::filesystem::remove(out_);
    std::string answer;
    std::vector<const char*> args = {msg_.c_str(), out_.c_str()};
    if (row.option != nullptr) args.push_back(row.option);
    EXPECT_EQ(callExport(args, answer), row.rc);
    if (row.output != nullptr) {
      EXPECT_EQ(answer, "OK");
      EXPECT_EQ(readFile(out_), row.output);
    } else {
      EXPECT_FALSE(std::filesystem::exists(out_));  // refused before any file is touched
    }
  }
  std::string answer;
  EXPECT_EQ(callExport({msg_.c_str()}, answer), 40u);
  EXPECT_EQ(callExport({msg_.c_str(), out_.c_str(), "KLUDGE", "x"}, answer), 40u);
  EXPECT_EQ(callExport({msg_.c_str(), out_.c_str(), nullptr}, answer), 40u);
  EXPECT_EQ(callExport({dir_.file("missing").c_str(), out_.c_str()}, answer), 0u);
  EXPECT_EQ(answer, "ERROR");
}

}  // namespace
