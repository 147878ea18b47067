// The system's zone as a sysop writes it (KELPANTO_ZONE, --zone): digits
// alone, 1 to 32767.
#include <gtest/gtest.h>

#include "msgbase/message_reader.h"

namespace {

using kelpanto::msgbase::readZoneNumber;

TEST(ZoneNumber, DigitsAloneFromOneTo32767) {
  struct Row {
    const char* text;
    std::uint16_t zone;  // 0: refused
  };
  const Row rows[] = {
      {"2", 2},  {"0002", 2},  {"32767", 32767},   {"00000000000000000001", 1},
      {"0", 0},  {"32768", 0}, {"99999999999", 0}, {"", 0},
      {" 2", 0}, {"2 ", 0},    {"+2", 0},          {"-2", 0},
      {"2x", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(readZoneNumber(row.text), row.zone);
  }
  EXPECT_EQ(readZoneNumber(nullptr), 0);
}

}  // namespace
