// The system report built from this machine's real state, beside a bare
// walk that reads the same files the plain way (the system values' one file,
// the mount table and the file system types, statvfs of each mount the
// report shows, and for every process its stat file with one read and its
// executable's link); then the tree walk alone over process tables of 100
// to 30,000 processes (a flat table and a tree of fan-out 4; the walk scans
// the table once per printed process, stopping when the 64,000-byte text is
// full). Processes come and go on a shared machine: both sides meet the
// same ones, and both walk /proc once before anything is timed, so that the
// kernel's first look at a process is paid by neither.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "paired_runs.h"
#include "platform/platform.h"
#include "system/report_blocks.h"
#include "system/report_text.h"
#include "system/system_report.h"

namespace {

using namespace kelpanto;

std::vector<platform::ProcessInfo> table(std::uint32_t count, std::uint32_t fanOut) {
  std::vector<platform::ProcessInfo> processes;
  for (std::uint32_t pid = 1; pid <= count; ++pid) {
    std::uint32_t parent = fanOut == 0 ? 0 : (pid - 1) / fanOut;
    processes.push_back({pid, parent, 1, 1, 0x0200, pid * 7, "/usr/bin/program"});
  }
  return processes;
}

void treeWalk(benchmark::State& state, std::uint32_t fanOut) {
  std::vector<platform::ProcessInfo> processes =
      table(static_cast<std::uint32_t>(state.range(0)), fanOut);
  std::vector<char> buffer(system::kReportBufferSize);
  for (auto _ : state) {
    system::ReportText report(buffer);
    system::appendProcessTree(report, processes);
    benchmark::DoNotOptimize(report.text().size());
  }
}

void BM_TreeWalkFlat(benchmark::State& state) { treeWalk(state, 0); }
void BM_TreeWalkFanOut4(benchmark::State& state) { treeWalk(state, 4); }
BENCHMARK(BM_TreeWalkFlat)->Arg(100)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeWalkFanOut4)->Arg(100)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);

void systemReport(benchmark::State& state) {
  std::vector<char> buffer(system::kReportBufferSize);
  for (auto _ : state) {
    system::ReportText report(buffer);
    if (!system::buildSystemReport(report)) state.SkipWithError("no system values");
    benchmark::DoNotOptimize(report.text().size());
  }
}
BENCHMARK(systemReport)->Name("system report")->Unit(benchmark::kMicrosecond)->MinTime(0.05);

// The mount points the report shows, found once: the floor statvfs()es the
// same ones, without deciding which they are.
const std::vector<std::string>& reportedMounts() {
  static const std::vector<std::string> mounts = [] {
    std::vector<platform::MountedFileSystem> found;
    platform::posixOperations().listMounts(&found);
    std::vector<std::string> points;
    for (const platform::MountedFileSystem& m : found) points.push_back(m.mountPoint);
    return points;
  }();
  return mounts;
}

std::size_t readAll(const char* path, char* buffer, std::size_t size) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t got = 0;
  for (ssize_t n; got < size && (n = ::read(fd, buffer + got, size - got)) > 0;)
    got += static_cast<std::size_t>(n);
  ::close(fd);
  return got;
}

std::size_t bareWalk() {
  static char big[65536];
  char small[4096];
  std::size_t bytes = 0;
  struct utsname name;
  ::uname(&name);
  struct timespec clock;
  ::clock_gettime(CLOCK_BOOTTIME, &clock);
  bytes += readAll("/proc/sys/kernel/sched_rr_timeslice_ms", small, sizeof small);
  bytes += readAll("/proc/self/mounts", big, sizeof big);
  bytes += readAll("/proc/filesystems", big, sizeof big);
  for (const std::string& mount : reportedMounts()) {
    struct statvfs info;
    if (::statvfs(mount.c_str(), &info) == 0) bytes += info.f_bsize;
  }
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return bytes;
  while (struct dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    char path[300];  // a name of up to 255 bytes and the rest
    std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ssize_t n = ::read(fd, small, sizeof small);
    ::close(fd);
    if (n <= 0) continue;
    bytes += static_cast<std::size_t>(n);
    std::snprintf(path, sizeof path, "/proc/%s/exe", entry->d_name);
    char link[PATH_MAX];
    ssize_t l = ::readlink(path, link, sizeof link);
    if (l > 0) bytes += static_cast<std::size_t>(l);
  }
  ::closedir(proc);
  return bytes;
}

void bareProcWalk(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bareWalk());
}
BENCHMARK(bareProcWalk)
    ->Name("floor: bare walk of the same files")
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.05);

}  // namespace

int main(int argc, char** argv) {
  // Once over every process before anything is timed.
  bareWalk();
  std::vector<char> buffer(system::kReportBufferSize);
  system::ReportText report(buffer);
  system::buildSystemReport(report);
  // Many short repetitions, so that processes coming and going meet both
  // sides alike.
  return kelbench::runPaired(argc, argv,
                             {{"system report", "floor: bare walk of the same files", 1.2}}, 25);
}
