// The machine's state for the system report, read from Linux.
//
// How the thirteen system values map onto Linux (a value with no Linux
// counterpart is 0):
//   max path length    pathconf("/", _PC_PATH_MAX), PATH_MAX when it has no answer
//   text, PM and DOS sessions, boot drive, max wait, min slice: 0
//   dynamic priority   1: the scheduler shares time by how much each task
//                      has run, so effective priorities always vary
//   max slice          the round-robin time slice, /proc/sys/kernel/sched_rr_timeslice_ms
//   page size          sysconf(_SC_PAGESIZE)
//   version            the kernel release from uname: major.minor (rev patch)
//   up time            CLOCK_BOOTTIME in 64-bit milliseconds (counts suspended time)
//   timer interval     the resolution of CLOCK_MONOTONIC_COARSE, which is the
//                      kernel's timer tick, in tenths of a millisecond
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "platform/interrupted.h"
#include "platform/posix.h"
#include "platform/proc_text.h"
#include "platform/whole_file.h"

namespace kelpanto::platform::posix {

namespace {

std::uint32_t narrow(long value) {
  return value > 0 ? static_cast<std::uint32_t>(std::min<long>(value, UINT32_MAX)) : 0;
}

std::uint32_t roundRobinSliceMs() {
  std::string text;
  if (readWholeFile("/proc/sys/kernel/sched_rr_timeslice_ms", &text) < 0) return 0;
  return narrow(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

int querySystemValues(SystemValues* values) {
  struct utsname name;
  if (::uname(&name) < 0) return -errno;
  struct timespec boot;
  if (::clock_gettime(CLOCK_BOOTTIME, &boot) < 0) return -errno;

  *values = SystemValues{};
  long pathMax = ::pathconf("/", _PC_PATH_MAX);
  values->maxPathLength = narrow(pathMax > 0 ? pathMax : PATH_MAX);
  values->dynamicPriority = 1;
  values->maxSlice = roundRobinSliceMs();
  values->pageSize = narrow(::sysconf(_SC_PAGESIZE));
  proc::KernelVersion version = proc::parseKernelRelease(name.release);
  values->versionMajor = version.major;
  values->versionMinor = version.minor;
  values->versionRevision = version.patch;
  values->upTimeMs = static_cast<std::uint64_t>(boot.tv_sec) * 1000 +
                     static_cast<std::uint64_t>(boot.tv_nsec) / 1000000;
  struct timespec tick;
  if (::clock_getres(CLOCK_MONOTONIC_COARSE, &tick) == 0)
    values->timerIntervalTenthsMs =
        narrow(static_cast<long>(tick.tv_sec * 10000 + tick.tv_nsec / 100000));
  return 0;
}

int listMounts(std::vector<MountedFileSystem>* mounts) {
  try {
    std::string table;
    if (int rc = readWholeFile("/proc/self/mounts", &table); rc < 0) return rc;
    // Without the list of file system types only the known stored types
    // without a device remain.
    std::string types;
    std::vector<std::string> blockTypes;
    if (readWholeFile("/proc/filesystems", &types) == 0)
      blockTypes = proc::parseBlockFileSystemTypes(types);
    mounts->clear();
    for (MountedFileSystem& mount : proc::parseMounts(table))
      if (proc::isStorageBacked(mount.type, blockTypes)) mounts->push_back(std::move(mount));
    return 0;
  } catch (const std::bad_alloc&) {
    return -ENOMEM;
  }
}

int queryFileSystemSpace(const char* mountPoint, FileSystemSpace* space) {
  struct statvfs info;
  int rc = retryInterrupted([&] { return ::statvfs(mountPoint, &info) < 0 ? -errno : 0; });
  if (rc < 0) return rc;
  std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  space->clusterSize = unit;
  space->totalBytes = static_cast<std::uint64_t>(info.f_blocks) * unit;
  space->freeBytes = static_cast<std::uint64_t>(info.f_bavail) * unit;
  return 0;
}

namespace {

// One process's files, opened relative to the /proc folder already open, so
// that the kernel does not walk "/proc" again for each of them.
class ProcessFolder {
 public:
  ProcessFolder(int procFd, const char* pid) : procFd_(procFd), length_(std::strlen(pid)) {
    if (!valid()) return;
    std::memcpy(path_, pid, length_);
    path_[length_] = '/';
  }

  // A process id has at most ten digits; a longer name is no process's.
  bool valid() const { return length_ + sizeof "/stat" <= sizeof path_; }

  // The stat file, whole, into text: the kernel hands such a file over in
  // one read when the buffer holds it (its line is well under a kilobyte),
  // so a read that leaves room is the whole file and none follows for the
  // end. A line that fills the buffer is read on to its end.
  bool readStat(std::string* text) const {
    int fd = ::openat(procFd_, name("stat"), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char chunk[2048];
    text->clear();
    bool ok = true;
    for (;;) {
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      text->append(chunk, static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < sizeof chunk) break;
    }
    ::close(fd);
    return ok;
  }

  // The executable's path; false where the process has none to show.
  bool readExecutable(std::string* target) const {
    char link[PATH_MAX];
    ssize_t n = ::readlinkat(procFd_, name("exe"), link, sizeof link);
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < sizeof link) {
      target->assign(link, static_cast<std::size_t>(n));
      return true;
    }
    // Longer than PATH_MAX: the growing read takes it whole.
    return readLink((std::string("/proc/") + name("exe")).c_str(), target) == 0;
  }

 private:
  const char* name(const char* file) const {
    std::strcpy(path_ + length_ + 1, file);
    return path_;
  }

  int procFd_;
  std::size_t length_;
  mutable char path_[32];
};

}  // namespace

int listProcesses(std::vector<ProcessInfo>* processes) {
  try {
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir("/proc"), ::closedir);
    if (!folder) return -errno;
    int procFd = ::dirfd(folder.get());
    long clockTicks = ::sysconf(_SC_CLK_TCK);
    processes->clear();
    std::string text;
    while (struct dirent* entry = ::readdir(folder.get())) {
      const char* name = entry->d_name;
      if (*name < '0' || *name > '9') continue;
      ProcessFolder process(procFd, name);
      // A process that ends while the table is read simply drops out.
      if (!process.valid() || !process.readStat(&text)) continue;
      std::optional<proc::ProcStat> stat = proc::parseProcStat(text);
      if (!stat) continue;
      ProcessInfo info;
      info.pid = stat->pid;
      info.parentPid = stat->parentPid;
      info.session = stat->session;
      info.threads = stat->threads;
      info.priority = proc::priorityWord(stat->policy, stat->nice, stat->realtimePriority);
      info.cpuTicks = proc::toThirtySecondths(stat->userTicks + stat->systemTicks, clockTicks);
      // Kernel threads have no executable, and other users' processes do
      // not show theirs: those go by their command name.
      if (!process.readExecutable(&info.program)) info.program = "[" + stat->command + "]";
      processes->push_back(std::move(info));
    }
    // /proc lists processes in ascending order already; the sort only
    // guards against a kernel that does not.
    auto byPid = [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; };
    if (!std::is_sorted(processes->begin(), processes->end(), byPid))
      std::sort(processes->begin(), processes->end(), byPid);
    return 0;
  } catch (const std::bad_alloc&) {
    return -ENOMEM;
  }
}

}  // namespace kelpanto::platform::posix
