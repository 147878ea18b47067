#include "system/report_blocks.h"

namespace kelpanto::system {

std::string upTimeText(std::uint64_t m) {
  // 64-bit throughout: a 32-bit millisecond counter would wrap after 49 days.
  return formatText("%llud %02u:%02u:%02u.%03u", static_cast<unsigned long long>(m / 86400000),
                    static_cast<unsigned>(m / 3600000 % 24), static_cast<unsigned>(m / 60000 % 60),
                    static_cast<unsigned>(m / 1000 % 60), static_cast<unsigned>(m % 1000));
}

void appendSystemValues(ReportText& report, const platform::SystemValues& v) {
  // The values are unsigned, so they print unsigned: the same digits as a
  // signed field for every value a machine has, and never a minus sign.
  // A host without drive letters (boot drive 0) shows the 0 itself rather
  // than the character before "A".
  std::string bootDrive = v.bootDrive >= 1 && v.bootDrive <= 26
                              ? formatText("%8c", static_cast<char>(64 + v.bootDrive))
                              : formatText("%8u", v.bootDrive);
  report.append(
      formatText("Max pathname      - %8u\r"
                 "Max text sessions - %8u\r"
                 "Max PM sessions   - %8u\r"
                 "Max DOS sessions  - %8u\r"
                 "Boot drive        - %s\r"
                 "Priority          - %8s\r"
                 "Max wait          - %8u\r"
                 "Min slice         - %8u\r"
                 "Max slice         - %8u\r"
                 "Page size         - %8u\r"
                 "OS version        - %u.%u (rev %u)\r"
                 "Up time           - %s\r"
                 "Timer interval    - %8u ms\r",
                 v.maxPathLength, v.maxTextSessions, v.maxPmSessions, v.maxVdmSessions,
                 bootDrive.c_str(), v.dynamicPriority != 0 ? "dynamic" : "absolute", v.maxWait,
                 v.minSlice, v.maxSlice, v.pageSize, v.versionMajor, v.versionMinor,
                 v.versionRevision, upTimeText(v.upTimeMs).c_str(), v.timerIntervalTenthsMs / 10));
}

}  // namespace kelpanto::system
