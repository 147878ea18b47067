// Reading the kernel's text files under /proc for the system report: pure
// functions over the text, so that odd contents can be tested without a
// machine that has them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kelpanto::platform::proc {

// The mount table (/proc/self/mounts) in mount order, with the octal escapes
// of the mount point ("\040" for a blank) decoded.
std::vector<MountedFileSystem> parseMounts(std::string_view text);

// The file system types of /proc/filesystems that need a block device (the
// lines without "nodev").
std::vector<std::string> parseBlockFileSystemTypes(std::string_view text);

// Whether a mounted file system keeps its data on storage rather than in
// memory or in the kernel: every type that needs a block device, and the
// few without one whose data lives on a disk elsewhere (network shares, a
// host's folders, the upper layer of an overlay). proc, sysfs, cgroup,
// devpts, devtmpfs, tmpfs, ramfs, fuse (whose backing cannot be told) and
// the like are left out.
bool isStorageBacked(std::string_view type, const std::vector<std::string>& blockTypes);

// The fields of /proc/<pid>/stat the report uses.
struct ProcStat {
  std::uint32_t pid = 0;
  std::string command;  // between the parentheses, which may itself hold ")"
  std::uint32_t parentPid = 0;
  std::uint32_t session = 0;
  std::uint64_t userTicks = 0;    // clock ticks
  std::uint64_t systemTicks = 0;  // clock ticks
  int nice = 0;
  std::uint32_t threads = 0;
  unsigned realtimePriority = 0;
  unsigned policy = 0;
};

std::optional<ProcStat> parseProcStat(std::string_view text);

// The process's priority word: class in the high byte, level 0 to 31 in the
// low byte, after the four classes the word was made for:
//   SCHED_IDLE             class 1 (idle time),     level 0
//   SCHED_OTHER, BATCH     class 2 (regular),       level (19 - nice) * 31 / 39,
//                                                   so nice 19 is 0, 0 is 15, -20 is 31
//   SCHED_FIFO, SCHED_RR   class 3 (time critical), level rt priority 1..99 * 31 / 99
//   SCHED_DEADLINE         class 3,                 level 31
// Any other policy counts as regular.
std::uint16_t priorityWord(unsigned policy, int nice, unsigned realtimePriority);

// Clock ticks (clockTicksPerSecond a second) in ticks of 1/32 second.
std::uint64_t toThirtySecondths(std::uint64_t clockTicks, long clockTicksPerSecond);

struct KernelVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
};

// "6.1.0-18-amd64" gives 6, 1, 0; missing numbers are 0.
KernelVersion parseKernelRelease(std::string_view release);

}  // namespace kelpanto::platform::proc
