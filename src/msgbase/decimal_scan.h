// Decimal numbers as a 32-bit C library's scanf has always read them for
// this system: the kludge lines' "%d" and the message numbers' "%ld.msg";
// and, digits alone, the numbers a sysop or a peer writes as plain text.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

#include "text/ascii.h"

namespace kelpanto::msgbase {

// What becomes of a number outside the value's range. "%d" has always
// kept it modulo 2^32 here; for a message number the range is refused, so
// that no file name counts as a number it does not spell.
enum class OutOfRange { wrap, refuse };

// What may come before the digits. scanf's white space and sign, or
// nothing: a zone option, a word of binkd's configuration or a hold file's
// time is its digits alone, and " 5" or "+5" there is a mistake to refuse,
// not a number.
enum class Lead { blanksAndSign, digitsOnly };

// Reads white space, an optional sign and decimal digits from p on, and
// moves p past them. False, with p and value unchanged, when no digit
// follows or the rule refuses the number. wrapped, when given, tells whether
// a number that was read lay outside the value's range, so that a caller
// can tell 4294967346 from the 50 it wraps to. Int is std::int32_t, or
// std::int64_t for a time. Inline: the message reader reads seven numbers a
// message with it, and a call each would cost more than the digits.
template <typename Int>
inline bool scanDecimal(const char*& p, OutOfRange rule, Int* value, bool* wrapped = nullptr,
                        Lead lead = Lead::blanksAndSign) {
  static_assert(std::is_same_v<Int, std::int32_t> || std::is_same_v<Int, std::int64_t>);
  using Magnitude = std::make_unsigned_t<Int>;
  const char* q = p;
  bool negative = false;
  if (lead == Lead::blanksAndSign) {
    while (text::isAsciiSpace(*q)) ++q;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
  }
  unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*q)) - '0';
  if (digit > 9) return false;
  // The magnitude modulo 2^N, and whether it ever went past the largest
  // magnitude the range holds (one beyond the largest value, for a negative
  // number).
  constexpr Magnitude kLimit = Magnitude{std::numeric_limits<Int>::max()} + 1;
  Magnitude magnitude = 0;
  bool beyond = false;
  do {
    beyond |= magnitude > kLimit / 10 || (magnitude == kLimit / 10 && digit > kLimit % 10);
    magnitude = static_cast<Magnitude>(magnitude * 10 + digit);
    digit = static_cast<unsigned>(static_cast<unsigned char>(*++q)) - '0';
  } while (digit <= 9);
  bool outside = beyond || (!negative && magnitude == kLimit);
  if (rule == OutOfRange::refuse && outside) return false;
  if (wrapped != nullptr) *wrapped = outside;
  *value = static_cast<Int>(negative ? Magnitude{0} - magnitude : magnitude);
  p = q;
  return true;
}

// A whole text of decimal digits alone, from 0 to highest: a REXX zone
// argument, a command-line count, a configuration's zone. False for any
// other text (or null), with value unchanged.
inline bool readDigitsOnly(const char* text, std::int32_t highest, std::int32_t* value) {
  if (text == nullptr) return false;
  std::int32_t number = 0;
  if (!scanDecimal(text, OutOfRange::refuse, &number, nullptr, Lead::digitsOnly) || *text != 0 ||
      number > highest)
    return false;
  *value = number;
  return true;
}

// The value of a short run of digits alone, such as a day number or a
// year found inside a longer line or name: at most nine, so that no run
// leaves the range. The view has no end the scanner would see, so the run
// is copied out first. -1 for a run that is empty, longer or not all digits.
inline std::int32_t valueOfDigitRun(std::string_view digits) {
  char text[10] = {};
  if (digits.size() >= sizeof text) return -1;
  digits.copy(text, digits.size());
  const char* p = text;
  std::int32_t value = 0;
  if (!scanDecimal(p, OutOfRange::refuse, &value, nullptr, Lead::digitsOnly) ||
      p != text + digits.size())
    return -1;
  return value;
}

}  // namespace kelpanto::msgbase
