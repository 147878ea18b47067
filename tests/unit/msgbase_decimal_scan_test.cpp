#include <gtest/gtest.h>

#include <string>

#include "msgbase/decimal_scan.h"

namespace {

using kelpanto::msgbase::Lead;
using kelpanto::msgbase::OutOfRange;
using kelpanto::msgbase::readDigitsOnly;
using kelpanto::msgbase::scanDecimal;
using kelpanto::msgbase::valueOfDigitRun;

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

// Digits alone: no white space and no sign before them, in either width.
TEST(DecimalScan, DigitsOnlyTakeNothingBeforeTheDigits) {
  struct Row {
    const char* text;
    bool read;
    std::int32_t value;
    std::size_t taken;
  };
  const Row rows[] = {
      {"7", true, 7, 1},     {"0042x", true, 42, 4},
      {"12\n", true, 12, 2}, {" 7", false, 0, 0},
      {"\t7", false, 0, 0},  {"+7", false, 0, 0},
      {"-7", false, 0, 0},   {"", false, 0, 0},
      {"x7", false, 0, 0},   {"2147483647", true, 2147483647, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const char* p = row.text;
    std::int32_t narrow = -99;
    EXPECT_EQ(scanDecimal(p, OutOfRange::refuse, &narrow, nullptr, Lead::digitsOnly), row.read);
    EXPECT_EQ(narrow, row.read ? row.value : -99);
    EXPECT_EQ(static_cast<std::size_t>(p - row.text), row.taken);

    p = row.text;
    std::int64_t wide = -99;
    EXPECT_EQ(scanDecimal(p, OutOfRange::refuse, &wide, nullptr, Lead::digitsOnly), row.read);
    EXPECT_EQ(wide, row.read ? row.value : -99);
    EXPECT_EQ(static_cast<std::size_t>(p - row.text), row.taken);
  }
}

// The 64-bit width, for a time: the same rules at the edges of its range.
TEST(DecimalScan, SixtyFourBitsAtTheEdges) {
  struct Row {
    const char* text;
    std::int64_t wrapped;
    bool refused;
  };
  const Row rows[] = {
      {"4102444800", 4102444800, false},  // 2100-01-01, past the 32-bit range
      {"9223372036854775807", INT64_MAX, false},
      {"-9223372036854775808", INT64_MIN, false},
      {"9223372036854775808", INT64_MIN, true},
      {"18446744073709551617", 1, true},  // modulo 2^64, yet out of range
      {"-18446744073709551615", 1, true},
      {"99999999999999999999", static_cast<std::int64_t>(7766279631452241919u), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const char* p = row.text;
    std::int64_t value = -99;
    bool wrapped = false;
    EXPECT_TRUE(scanDecimal(p, OutOfRange::wrap, &value, &wrapped));
    EXPECT_EQ(value, row.wrapped);
    EXPECT_EQ(wrapped, row.refused);
    EXPECT_EQ(*p, 0);

    p = row.text;
    value = -99;
    EXPECT_EQ(scanDecimal(p, OutOfRange::refuse, &value), !row.refused);
    EXPECT_EQ(value, row.refused ? -99 : row.wrapped);
  }
}

// A whole text of digits up to a highest value; anything else is refused.
TEST(DecimalScan, WholeTextOfDigitsUpToTheHighest) {
  struct Row {
    const char* text;
    bool read;
    std::int32_t value;
  };
  const Row rows[] = {
      {"0", true, 0},
      {"4095", true, 4095},
      {"0004095", true, 4095},
      {"4096", false, 0},
      {"99999999999", false, 0},
      {"", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"+1", false, 0},
      {"-1", false, 0},
      {"1x", false, 0},
      {"0x10", false, 0},
      {"00000000000000000001", true, 1},  // leading zeros never overflow
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::int32_t value = -99;
    EXPECT_EQ(readDigitsOnly(row.text, 4095, &value), row.read);
    EXPECT_EQ(value, row.read ? row.value : -99);
  }
  std::int32_t value = -99;
  EXPECT_FALSE(readDigitsOnly(nullptr, 4095, &value));
  EXPECT_EQ(value, -99);
}

// A run of digits cut from a longer text: the digits after the view are not
// read, and a run that is not all digits has no value.
TEST(DecimalScan, RunOfDigitsInsideALongerText) {
  const std::string name = "NODEDIFF.0452024";
  struct Row {
    std::string_view run;
    std::int32_t value;
  };
  const Row rows[] = {
      {std::string_view(name).substr(9, 3), 45},
      {std::string_view(name).substr(12, 4), 2024},
      {"7", 7},
      {"000000009", 9},
      {"999999999", 999999999},
      {"0000000009", -1},  // ten: longer than a run is read
      {"", -1},
      {"4x", -1},
      {" 4", -1},
      {"+4", -1},
      {std::string_view("4\0"
                        "5",
                        3),
       -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.run));
    EXPECT_EQ(valueOfDigitRun(row.run), row.value);
  }
}

}  // namespace
