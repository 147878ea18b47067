// Decimal numbers as a 32-bit C library's scanf has always read them for
// this system: the kludge lines' "%d" and the message numbers' "%ld.msg".
#pragma once

#include <cstdint>

namespace kelpanto::msgbase {

// What becomes of a number outside the signed 32-bit range. "%d" has always
// kept it modulo 2^32 here; for a message number the range is refused, so
// that no file name counts as a number it does not spell.
enum class OutOfRange { wrap, refuse };

// Reads white space, an optional sign and decimal digits from p on, and
// moves p past them. False, with p and value unchanged, when no digit
// follows or the rule refuses the number. wrapped, when given, tells whether
// a number that was read lay outside the signed 32-bit range, so that a
// caller can tell 4294967346 from the 50 it wraps to.
bool scanDecimal(const char*& p, OutOfRange rule, std::int32_t* value, bool* wrapped = nullptr);

}  // namespace kelpanto::msgbase
