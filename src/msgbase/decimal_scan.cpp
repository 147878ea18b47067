#include "msgbase/decimal_scan.h"

#include <limits>

#include "text/ascii.h"

namespace kelpanto::msgbase {

bool scanDecimal(const char*& p, OutOfRange rule, std::int32_t* value, bool* wrapped) {
  const char* q = p;
  while (text::isAsciiSpace(*q)) ++q;
  bool negative = false;
  if (*q == '+' || *q == '-') negative = *q++ == '-';
  if (*q < '0' || *q > '9') return false;
  // The magnitude modulo 2^32, and whether it ever went past the largest
  // magnitude the range holds (one beyond INT32_MAX, for a negative number).
  constexpr std::uint32_t kLimit = std::uint32_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::uint32_t magnitude = 0;
  bool beyond = false;
  for (; *q >= '0' && *q <= '9'; ++q) {
    std::uint64_t next = std::uint64_t{magnitude} * 10 + static_cast<unsigned>(*q - '0');
    if (next > kLimit) beyond = true;
    magnitude = static_cast<std::uint32_t>(next);
  }
  bool outside = beyond || (!negative && magnitude == kLimit);
  if (rule == OutOfRange::refuse && outside) return false;
  if (wrapped != nullptr) *wrapped = outside;
  *value = static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
  p = q;
  return true;
}

}  // namespace kelpanto::msgbase
