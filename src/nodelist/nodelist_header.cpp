/*
 * Reads two values out of a nodelist's header line, each by its own scan: the date forwards from a
 * fixed marker, the checksum backwards from the line's end. Both scans demand a leading ';' and
 * return nothing when the text does not fit, and neither needs the other to succeed.
 */
#include "nodelist/nodelist_header.h"

#include <algorithm>

#include "msgbase/decimal_scan.h"

namespace kelpanto::nodelist {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

}  // namespace

std::optional<HeaderDate> readHeaderDate(std::string_view line) {
  if (line.empty() || line[0] != ';') return std::nullopt;
  HeaderDate date;
  std::size_t day = line.find("Day number ");
  if (day == std::string_view::npos) return std::nullopt;
  // Skips the 11 characters of the marker. At most three digits are taken, so "045 : 36964" gives
  // 45.
  std::string_view digits = line.substr(day + 11);
  std::size_t length = 0;
  while (length < digits.size() && length < 3 && isDigit(digits[length])) ++length;
  if (length == 0) return std::nullopt;
  date.dayNumber = msgbase::valueOfDigitRun(digits.substr(0, length));
  if (date.dayNumber < 1 || date.dayNumber > 366) return std::nullopt;
  // The year: the four digits after the last ", " before "Day number".
  std::string_view before = line.substr(0, day);
  // In "Friday, February 14, 2025 -- " the last ", " is the one before 2025. Without four digits
  // there, year stays 0 and the date still counts as read.
  std::size_t comma = before.rfind(", ");
  if (comma != std::string_view::npos && before.size() >= comma + 6 &&
      allDigits(before.substr(comma + 2, 4)))
    date.year = msgbase::valueOfDigitRun(before.substr(comma + 2, 4));
  return date;
}

std::optional<std::uint16_t> readHeaderCrc(std::string_view line) {
  if (line.empty() || line[0] != ';') return std::nullopt;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  std::size_t digits = 0;
  while (digits < line.size() && isDigit(line[line.size() - 1 - digits])) ++digits;
  // The cap keeps the value at 99999 or less, so it fits 32 bits before the test against 0xFFFF.
  if (digits == 0 || digits > 5) return std::nullopt;
  std::string_view text = line.substr(line.size() - digits);
  std::string_view before = line.substr(0, line.size() - digits);
  while (!before.empty() && before.back() == ' ') before.remove_suffix(1);
  if (before.empty() || before.back() != ':') return std::nullopt;
  std::int32_t value = msgbase::valueOfDigitRun(text);
  if (value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace kelpanto::nodelist
