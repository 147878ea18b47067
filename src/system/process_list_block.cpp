#include <cstddef>
#include <vector>

#include "system/report_blocks.h"
#include "system/system_text.h"

namespace kelpanto::system {

std::string cpuTimeText(std::uint64_t t) {
  return formatText("%llu:%02u.%02u", static_cast<unsigned long long>(t / 1920),
                    static_cast<unsigned>(t / 32 % 60), static_cast<unsigned>(t % 32 * 100 / 32));
}

std::string processLine(const platform::ProcessInfo& p, unsigned indent) {
  return formatText("%5u  %5u   %02X  %4u %04X %10s %*s%s\r", p.pid, p.parentPid, p.session,
                    p.threads, static_cast<unsigned>(p.priority), cpuTimeText(p.cpuTicks).c_str(),
                    static_cast<int>(indent), "", systemText(p.program).c_str());
}

namespace {

// Marks: 1 while a process is waiting to be printed, 0 once a first pass
// has printed it. The outer pass sets every mark it passes back to 1, so a
// process it printed as a root (and what was printed below it) can appear
// a second time below a parent that the outer pass reaches later.
class TreeWalk {
 public:
  TreeWalk(ReportText& report, std::span<const platform::ProcessInfo> processes)
      : report_(report), processes_(processes), marks_(processes.size(), 1) {}

  void run() {
    walk(0, 0);
    for (std::size_t i = 0; i < processes_.size() && !report_.full(); ++i) {
      if (marks_[i] != 0 && print(i, 0)) walk(processes_[i].pid, 2);
      marks_[i] = 1;
    }
  }

 private:
  // Depth first over the children of parent, each subtree before the next
  // sibling. An explicit stack rather than recursion: a deep chain of
  // processes must not exhaust a small thread stack. Printing stops the walk
  // as soon as the report is full, which bounds the stack by the lines that
  // fit.
  void walk(std::uint32_t parent, unsigned indent) {
    struct Level {
      std::uint32_t parent;
      unsigned indent;
      std::size_t next;
    };
    std::vector<Level> stack{{parent, indent, 0}};
    while (!stack.empty()) {
      Level& level = stack.back();
      std::size_t i = level.next;
      while (i < processes_.size() && (marks_[i] == 0 || processes_[i].parentPid != level.parent))
        ++i;
      if (i == processes_.size()) {
        stack.pop_back();
        continue;
      }
      level.next = i + 1;
      unsigned childIndent = level.indent + 2;
      if (!print(i, level.indent)) return;
      marks_[i] = 0;
      stack.push_back({processes_[i].pid, childIndent, 0});
    }
  }

  bool print(std::size_t i, unsigned indent) {
    return report_.append(processLine(processes_[i], indent));
  }

  ReportText& report_;
  std::span<const platform::ProcessInfo> processes_;
  std::vector<unsigned char> marks_;
};

}  // namespace

void appendProcessTree(ReportText& report, std::span<const platform::ProcessInfo> processes) {
  TreeWalk(report, processes).run();
}

void appendProcessList(ReportText& report) {
  std::vector<platform::ProcessInfo> processes;
  if (platform::operations().listProcesses(&processes) < 0) return;
  if (!report.append("\r Process list\r"
                     "\r PID    PPID  SESS THRD PRIO    TIME    PROGRAM"
                     "\r------ ------ ---- ---- ---- ---------- ------->\r"))
    return;
  appendProcessTree(report, processes);
}

}  // namespace kelpanto::system
