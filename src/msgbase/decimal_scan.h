// Decimal numbers as a 32-bit C library's scanf has always read them for
// this system: the kludge lines' "%d" and the message numbers' "%ld.msg".
#pragma once

#include <cstdint>
#include <limits>

#include "text/ascii.h"

namespace kelpanto::msgbase {

// What becomes of a number outside the signed 32-bit range. "%d" has always
// kept it modulo 2^32 here; for a message number the range is refused, so
// that no file name counts as a number it does not spell.
enum class OutOfRange { wrap, refuse };

// Reads white space, an optional sign and decimal digits from p on, and
// moves p past them. False, with p and value unchanged, when no digit
// follows or the rule refuses the number. wrapped, when given, tells whether
// a number that was read lay outside the signed 32-bit range, so that a
// caller can tell 4294967346 from the 50 it wraps to. Inline: the message
// reader reads seven numbers a message with it, and a call each would cost
// more than the digits.
inline bool scanDecimal(const char*& p, OutOfRange rule, std::int32_t* value,
                        bool* wrapped = nullptr) {
  const char* q = p;
  while (text::isAsciiSpace(*q)) ++q;
  bool negative = false;
  if (*q == '+' || *q == '-') negative = *q++ == '-';
  unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*q)) - '0';
  if (digit > 9) return false;
  // The magnitude modulo 2^32, and whether it ever went past the largest
  // magnitude the range holds (one beyond INT32_MAX, for a negative number).
  constexpr std::uint32_t kLimit = std::uint32_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::uint32_t magnitude = 0;
  bool beyond = false;
  do {
    std::uint64_t next = std::uint64_t{magnitude} * 10 + digit;
    beyond |= next > kLimit;
    magnitude = static_cast<std::uint32_t>(next);
    digit = static_cast<unsigned>(static_cast<unsigned char>(*++q)) - '0';
  } while (digit <= 9);
  bool outside = beyond || (!negative && magnitude == kLimit);
  if (rule == OutOfRange::refuse && outside) return false;
  if (wrapped != nullptr) *wrapped = outside;
  *value = static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
  p = q;
  return true;
}

}  // namespace kelpanto::msgbase
