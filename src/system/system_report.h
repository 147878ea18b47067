// The system report: system values, drives and process tree in one text,
// mailed to the operator as netmail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "system/report_text.h"

namespace kelpanto::system {

// The size of the report buffer, its terminating NUL included.
inline constexpr std::size_t kReportBufferSize = 64000;

// The results of KELPANTOSENDSYSINFO.
enum class SysInfoStatus : std::int32_t {
  mailed = 0,
  badRoute = 1,        // not exactly three words, or a word too long
  noMemory = 2,        // no report buffer
  noSystemValues = 3,  // the system values could not be read
  notWritten = 4,      // the writer wrote no message
};

// The three words of a route, each at most kRouteWordLimit characters.
struct Route {
  std::string destination;
  std::string origin;
  std::string attributeLetters;
};

// A word that does not fit a field of 40 bytes (39 characters and a NUL).
inline constexpr std::size_t kRouteWordLimit = 39;

// The three words of route, split at white space as "%s %s %s" would.
// Nothing when route is null, has fewer or more than three words, or one of
// them is longer than kRouteWordLimit: a cut word, or a word left over,
// would mail the report to an address nobody gave.
std::optional<Route> splitRoute(const char* route);

// The whole report text in report; false, with nothing written, when the
// system values cannot be read.
bool buildSystemReport(ReportText& report);

// Builds the report in buffer and mails it through the netmail writer into
// directory. An empty buffer stands for one that could not be allocated.
// The report is always the message text, never taken for a file name.
// Throws std::bad_alloc when memory runs out on the way.
SysInfoStatus sendSystemReport(const char* directory, const char* route, std::span<char> buffer);

}  // namespace kelpanto::system
