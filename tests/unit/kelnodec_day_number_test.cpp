// The day numbers of nodelist and nodediff names and first lines: digits
// alone, never the digits after them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kelnodec/diff_file.h"
#include "kelnodec/pick.h"
#include "nodelist/nodelist_header.h"

namespace {

using kelpanto::kelnodec::extensionDayNumber;
using kelpanto::kelnodec::nameDayNumber;
using kelpanto::nodelist::readHeaderCrc;
using kelpanto::nodelist::readHeaderDate;

TEST(DayNumber, OfANameAndAnExtension) {
  struct Row {
    const char* name;
    std::optional<int> fromName;       // nameDayNumber
    std::optional<int> fromExtension;  // extensionDayNumber of the last three
  };
  const Row rows[] = {
      {"NODEDIFF.045", 45, 45}, {"/x/NODELIST.366", 366, 366}, {"NODELIST.367", 367, {}},
      {"NODELIST.000", 0, {}},  {"NODEDIFF.Z45", {}, 45},      {"NODEDIFF.a07", {}, 7},
      {"NODEDIFF.Z4x", {}, {}}, {"NODEDIFF.4x5", {}, {}},      {"NODEDIFF.+45", {}, 45},
      {"NODEDIFF. 45", {}, 45}, {"NODEDIFF.-45", {}, 45},      {"NODEDIFF.Z+5", {}, {}},
      {"NODEDIFF45", {}, 45},  // the last three, with no dot before them
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string name = row.name;
    EXPECT_EQ(nameDayNumber(name), row.fromName);
    EXPECT_EQ(extensionDayNumber(std::string_view(name).substr(name.size() - 3)),
              row.fromExtension);
  }
  // A view cut from a longer name reads its three characters alone.
  EXPECT_EQ(extensionDayNumber(std::string_view("NODELIST.0451").substr(9, 3)), 45);
}

TEST(DayNumber, OfAFirstLine) {
  struct Row {
    const char* line;
    int year;  // 0: none
    std::optional<int> day;
    std::optional<std::uint16_t> crc;
  };
  const Row rows[] = {
      {";A FidoNet Nodelist for Friday, February 14, 2025 -- Day number 045 : 12345", 2025, 45,
       12345},
      {";A Nodelist for Friday, 2025 -- Day number 45 : 00042", 2025, 45, 42},
      {";A Nodelist for Friday, 20x5 -- Day number 3651 : 65535", 0, 365, 65535},
      {";A Nodelist -- Day number 367 : 65536", 0, {}, {}},
      {";A Nodelist -- Day number +45 : 123456", 0, {}, {}},
      {";A Nodelist -- Day number 0 :5", 0, {}, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    auto date = readHeaderDate(row.line);
    EXPECT_EQ(date.has_value(), row.day.has_value());
    if (date && row.day) {
      EXPECT_EQ(date->dayNumber, *row.day);
      EXPECT_EQ(date->year, row.year);
    }
    EXPECT_EQ(readHeaderCrc(row.line), row.crc);
  }
}

}  // namespace
