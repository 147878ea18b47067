#include <gtest/gtest.h>

#include <string>

#include "msgbase/decimal_scan.h"

namespace {

using kelpanto::msgbase::OutOfRange;
using kelpanto::msgbase::scanDecimal;

// One row a text: what each rule reads from it and how much it takes.
TEST(DecimalScan, BothRulesInOneTable) {
  struct Row {
    const char* text;
    bool read;  // false: neither rule reads a number
    std::int32_t wrapped;
    bool refused;  // the refusing rule says no where the wrapping one reads
    std::size_t taken;
  };
  const Row rows[] = {
      {"7", true, 7, false, 1},
      {" \t\n\v\f\r7:", true, 7, false, 7},
      {"+7", true, 7, false, 2},
      {"-7", true, -7, false, 2},
      {"0042x", true, 42, false, 4},
      {"2147483647", true, 2147483647, false, 10},
      {"-2147483648", true, -2147483647 - 1, false, 11},
      {"2147483648", true, -2147483647 - 1, true, 10},
      {"4294967297", true, 1, true, 10},  // modulo 2^32, yet out of range
      {"-4294967295", true, 1, true, 11},
      {"99999999999999999999", true, 1661992959, true, 20},  // (10^20 - 1) modulo 2^32
      {"", false, 0, false, 0},
      {"x", false, 0, false, 0},
      {"-", false, 0, false, 0},
      {"- 3", false, 0, false, 0},
      {"+-3", false, 0, false, 0},
      {"\xA0"
       "3",
       false, 0, false, 0},  // not white space in any locale here
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const char* p = row.text;
    std::int32_t value = -99;
    bool wrapped = false;
    EXPECT_EQ(scanDecimal(p, OutOfRange::wrap, &value, &wrapped), row.read);
    EXPECT_EQ(value, row.read ? row.wrapped : -99);
    EXPECT_EQ(wrapped, row.refused);  // told apart from the number it wraps to
    EXPECT_EQ(static_cast<std::size_t>(p - row.text), row.taken);

    p = row.text;
    value = -99;
    bool kept = row.read && !row.refused;
    EXPECT_EQ(scanDecimal(p, OutOfRange::refuse, &value), kept);
    EXPECT_EQ(value, kept ? row.wrapped : -99);
    EXPECT_EQ(static_cast<std::size_t>(p - row.text), kept ? row.taken : 0u);
  }
}

}  // namespace
