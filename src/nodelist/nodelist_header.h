// What the first line of a distribution nodelist says about the list:
// ";A ... for Friday, February 14, 2025 -- Day number 045 : 36964" gives its
// date and the CRC-16 of everything below it. The compiler checks the CRC,
// the nodediff applier refuses a result whose CRC differs, and kelnodec
// orders lists and diffs by the date.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelpanto::nodelist {

struct HeaderDate {
  int year = 0;       // 0 when the line names none
  int dayNumber = 0;  // 1 to 366
};
std::optional<HeaderDate> readHeaderDate(std::string_view firstLine);

// The CRC the line claims after its last colon; none when the line is not
// such a header (no leading ';', no colon, no number of at most five digits).
std::optional<std::uint16_t> readHeaderCrc(std::string_view firstLine);

}  // namespace kelpanto::nodelist
