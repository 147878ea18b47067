// The plain export reads a message without INTL line (as a tosser leaves
// mail within its zone) in the system's own zone, KELPANTO_ZONE, as the
// REXX function and the shell do; an INTL line still decides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "kelpanto.h"
#include "test_support.h"

namespace {

using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;

// A stored message from net/node 229/200 to 229/100 with the given body.
std::string storedMessage(const std::string& body) {
  std::string header(190, '\0');
  auto put16 = [&](std::size_t at, unsigned value) {
    header[at] = static_cast<char>(value & 0xFF);
    header[at + 1] = static_cast<char>(value >> 8);
  };
  header.replace(0, 4, "Ann ");
  header.replace(36, 4, "Ping");
  put16(166, 100);  // destination node
  put16(168, 200);  // origin node
  put16(172, 229);  // origin net
  put16(174, 229);  // destination net
  return header + body + std::string(1, '\0');
}

class SystemZone : public ::testing::Test {
 protected:
  SystemZone() {
    if (const char* value = std::getenv("KELPANTO_ZONE")) saved_ = value;
  }
  ~SystemZone() override {
    if (saved_)
      ::setenv("KELPANTO_ZONE", saved_->c_str(), 1);
    else
      ::unsetenv("KELPANTO_ZONE");
  }

  // The destination and origin KELMSGINFO gives for the file.
  std::string addresses(const std::string& file) {
    char dest[64] = "", orig[64] = "";
    if (KELMSGINFO(file.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, dest, orig,
                   nullptr) != KELMSGINFO_READ)
      return "unread";
    return std::string(dest) + " " + orig;
  }

  std::optional<std::string> saved_;
  TempDir dir_;
};

TEST_F(SystemZone, PlainExportReadsInTheSystemsZone) {
  std::string plain = dir_.file("1.msg");
  writeFile(plain, storedMessage("\1MSGID: 1:229/200 0001a2b3\rping\r"));
  std::string intl = dir_.file("2.msg");
  writeFile(intl, storedMessage("\1INTL 3:229/100 3:229/200\rping\r"));
  struct Row {
    const char* zone;  // null: unset
    const char* plain;
  } rows[] = {
      {nullptr, "2:229/100 2:229/200"},
      {"1", "1:229/100 1:229/200"},
      {"32767", "32767:229/100 32767:229/200"},
      {"0003", "3:229/100 3:229/200"},
      // Not a zone number: the default.
      {"0", "2:229/100 2:229/200"},
      {"32768", "2:229/100 2:229/200"},
      {"x", "2:229/100 2:229/200"},
      {"1x", "2:229/100 2:229/200"},
      {"", "2:229/100 2:229/200"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.zone != nullptr ? row.zone : "unset");
    if (row.zone != nullptr)
      ::setenv("KELPANTO_ZONE", row.zone, 1);
    else
      ::unsetenv("KELPANTO_ZONE");
    EXPECT_EQ(addresses(plain), row.plain);
    EXPECT_EQ(addresses(intl), "3:229/100 3:229/200");
  }
}

}  // namespace
