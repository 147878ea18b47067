// The blocks of the system report, each added at the end of the report text.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/platform.h"
#include "system/report_text.h"

namespace kelpanto::system {

// Thirteen lines, a label padded to 18 characters, "- " and the value.
void appendSystemValues(ReportText& report, const platform::SystemValues& values);

// "1d 10:17:36.789" for 123456789 ms.
std::string upTimeText(std::uint64_t milliseconds);

// One block per mounted file system: its "Drive" line, then its three sizes
// when the file system answers the space query.
void appendDrives(ReportText& report);

// "0:38.56" for 1234 ticks of 1/32 second.
std::string cpuTimeText(std::uint64_t ticks);

// One line of the process list, the program name indented by indent blanks.
std::string processLine(const platform::ProcessInfo& process, unsigned indent);

// The headers and the process tree; nothing at all when the process table
// cannot be read.
void appendProcessList(ReportText& report);

// The tree walk over processes in list order: every process reachable from
// parent id 0 below its parent, then the processes whose parent has ended
// as further roots with their descendants.
void appendProcessTree(ReportText& report, std::span<const platform::ProcessInfo> processes);

}  // namespace kelpanto::system
