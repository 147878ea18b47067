#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kelpanto.h"
#include "platform/platform.h"
#include "platform/proc_text.h"
#include "test_support.h"

namespace {

using namespace kelpanto::platform;

// The storage-backed file system, as the library lists them, that holds
// folder: a chroot, a container or a build daemon may have no "/" entry at
// all, and the one holding a scratch folder may be left out (a tmpfs) or not
// be visible. Empty, with the reason in *why, when the table has none.
std::string mountHolding(const std::filesystem::path& folder, std::string* why) {
  std::vector<MountedFileSystem> mounts;
  if (posixOperations().listMounts(&mounts) != 0) {
    *why = "the mount table cannot be read";
    return "";
  }
  struct stat held;
  if (::stat(folder.c_str(), &held) != 0) {
    *why = "cannot stat " + folder.string();
    return "";
  }
  std::string canonical = std::filesystem::canonical(folder).string();
  std::string best;
  for (const MountedFileSystem& m : mounts) {
    struct stat point;
    bool prefix = m.mountPoint == "/" || canonical == m.mountPoint ||
                  canonical.starts_with(m.mountPoint + "/");
    if (prefix && m.mountPoint.size() > best.size() && ::stat(m.mountPoint.c_str(), &point) == 0 &&
        point.st_dev == held.st_dev)
      best = m.mountPoint;
  }
  if (best.empty())
    *why = "no storage-backed file system in the mount table holds " + canonical + " (" +
           std::to_string(mounts.size()) + " listed)";
  return best;
}

TEST(ProcText, MountTable) {
  std::vector<MountedFileSystem> mounts = proc::parseMounts(
      "/dev/vda / ext4 rw,relatime 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sdb1 /media/my\\040disk\\134x vfat rw 0 0\n"
      "broken line\n"
      "/dev/sdc /odd\\04 ext4 rw 0 0\n"
      "/dev/sdd /a\\412b\\377 ext4 rw 0 0");
  ASSERT_EQ(mounts.size(), 5u);
  EXPECT_EQ(mounts[0].mountPoint, "/");
  EXPECT_EQ(mounts[0].type, "ext4");
  EXPECT_EQ(mounts[1].type, "proc");
  EXPECT_EQ(mounts[2].mountPoint, "/media/my disk\\x");
  EXPECT_EQ(mounts[3].mountPoint, "/odd\\04");  // not an escape: kept as it is
  // Beyond \377 no byte: kept as it is, never a line end made of \412.
  EXPECT_EQ(mounts[4].mountPoint, "/a\\412b\xff");
}

TEST(ProcText, OnlyFileSystemsBackedByStorage) {
  std::vector<std::string> block = proc::parseBlockFileSystemTypes(
      "nodev\tsysfs\nnodev\ttmpfs\n\text4\n\tfuseblk\nnodev\toverlay\n\tbtrfs\n");
  EXPECT_EQ(block, (std::vector<std::string>{"ext4", "fuseblk", "btrfs"}));
  for (const char* kept : {"ext4", "btrfs", "fuseblk", "nfs4", "cifs", "overlay", "9p"})
    EXPECT_TRUE(proc::isStorageBacked(kept, block)) << kept;
  for (const char* left : {"proc", "sysfs", "tmpfs", "devtmpfs", "devpts", "cgroup", "cgroup2",
                           "fuse", "fuse.lxcfs", "xfs" /* not in this kernel's list */})
    EXPECT_FALSE(proc::isStorageBacked(left, block)) << left;
}

TEST(ProcText, ProcessStatus) {
  // A command holding blanks and a ")" of its own.
  std::string line =
      "4242 (my (odd) prog) S 17 4242 4200 0 -1 4194560 100 0 0 0 250 50 0 0 20 -5 3 0 "
      "12345 1000000 200 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 7 2 0 0 0\n";
  std::optional<proc::ProcStat> stat = proc::parseProcStat(line);
  ASSERT_TRUE(stat);
  EXPECT_EQ(stat->pid, 4242u);
  EXPECT_EQ(stat->command, "my (odd) prog");
  EXPECT_EQ(stat->parentPid, 17u);
  EXPECT_EQ(stat->session, 4200u);
  EXPECT_EQ(stat->userTicks, 250u);
  EXPECT_EQ(stat->systemTicks, 50u);
  EXPECT_EQ(stat->nice, -5);
  EXPECT_EQ(stat->threads, 3u);
  EXPECT_EQ(stat->realtimePriority, 7u);
  EXPECT_EQ(stat->policy, 2u);

  for (const char* bad : {"", "4242 prog S 1", "4242 (prog) S 17 4242",
                          "x (prog) S 17 1 1 0 -1 0 0 0 0 0 1 1 0 0 20 0 1 0 1 1 1 1 1 1 0 0 0 0 "
                          "0 0 0 0 0 0 0 0 17 3 0 0"})
    EXPECT_FALSE(proc::parseProcStat(bad)) << bad;
}

TEST(ProcText, PriorityWordAndTicks) {
  struct {
    unsigned policy;
    int nice;
    unsigned rt;
    std::uint16_t word;
  } cases[] = {
      {0, 0, 0, 0x020F}, {0, 19, 0, 0x0200}, {0, -20, 0, 0x021F}, {3, 10, 0, 0x0207},
      {5, 0, 0, 0x0100}, {1, 0, 99, 0x031F}, {2, 0, 1, 0x0300},   {2, 0, 50, 0x030F},
      {6, 0, 0, 0x031F}, {9, 0, 0, 0x020F},
  };
  for (const auto& c : cases)
    EXPECT_EQ(proc::priorityWord(c.policy, c.nice, c.rt), c.word) << c.policy << " " << c.nice;

  EXPECT_EQ(proc::toThirtySecondths(100, 100), 32u);
  EXPECT_EQ(proc::toThirtySecondths(150, 100), 48u);
  EXPECT_EQ(proc::toThirtySecondths(1, 100), 0u);  // a tenth of a tick goes
  EXPECT_EQ(proc::toThirtySecondths(~0ull, 100), ~0ull / 100 * 32 + (~0ull % 100) * 32 / 100);
  EXPECT_EQ(proc::toThirtySecondths(5, 0), 0u);
}

TEST(ProcText, KernelRelease) {
  struct {
    const char* release;
    std::uint32_t major, minor, patch;
  } cases[] = {{"6.1.0-18-amd64", 6, 1, 0},
               {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
               {"4.19", 4, 19, 0},
               {"6.8.0+", 6, 8, 0},
               {"odd", 0, 0, 0}};
  for (const auto& c : cases) {
    proc::KernelVersion v = proc::parseKernelRelease(c.release);
    EXPECT_EQ(v.major, c.major) << c.release;
    EXPECT_EQ(v.minor, c.minor) << c.release;
    EXPECT_EQ(v.patch, c.patch) << c.release;
  }
}

TEST(LinuxPlatform, SystemValues) {
  SystemValues v;
  ASSERT_EQ(posixOperations().querySystemValues(&v), 0);
  EXPECT_EQ(v.pageSize, static_cast<std::uint32_t>(::sysconf(_SC_PAGESIZE)));
  EXPECT_GE(v.maxPathLength, 256u);
  EXPECT_GE(v.versionMajor, 3u);
  EXPECT_GT(v.upTimeMs, 0u);
  EXPECT_GT(v.timerIntervalTenthsMs, 0u);  // a tick of 1 to 10 ms
  EXPECT_LE(v.timerIntervalTenthsMs, 100u);
  EXPECT_EQ(v.bootDrive, 0u);
}

TEST(LinuxPlatform, MountsAndSpace) {
  std::vector<MountedFileSystem> mounts;
  ASSERT_EQ(posixOperations().listMounts(&mounts), 0);
  for (const MountedFileSystem& m : mounts)
    EXPECT_TRUE(m.type != "proc" && m.type != "sysfs" && m.type != "tmpfs" && m.type != "devpts" &&
                m.type != "cgroup")
        << m.type;
  FileSystemSpace space;
  EXPECT_LT(posixOperations().queryFileSystemSpace("/no/such/mount", &space), 0);

  kelpanto::testing::TempDir dir;
  std::string why;
  std::string holding = mountHolding(dir.path(), &why);
  if (holding.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(posixOperations().queryFileSystemSpace(holding.c_str(), &space), 0) << holding;
  EXPECT_GT(space.clusterSize, 0u);
  EXPECT_GE(space.totalBytes, space.freeBytes);
}

TEST(LinuxPlatform, ProcessTableHoldsThisProcess) {
  std::vector<ProcessInfo> processes;
  ASSERT_EQ(posixOperations().listProcesses(&processes), 0);
  EXPECT_TRUE(std::is_sorted(processes.begin(), processes.end(),
                             [](auto& a, auto& b) { return a.pid < b.pid; }));
  auto self = std::find_if(processes.begin(), processes.end(), [](const ProcessInfo& p) {
    return p.pid == static_cast<std::uint32_t>(::getpid());
  });
  ASSERT_NE(self, processes.end());
  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
  ASSERT_GT(n, 0);
  EXPECT_EQ(self->program, std::string(exe, static_cast<std::size_t>(n)));
  EXPECT_EQ(self->parentPid, static_cast<std::uint32_t>(::getppid()));
  EXPECT_EQ(self->session, static_cast<std::uint32_t>(::getsid(0)));
  EXPECT_GE(self->threads, 1u);
  EXPECT_EQ(self->priority >> 8, 2);
}

TEST(LinuxPlatform, RealReportIsMailed) {
  kelpanto::testing::TempDir dir;
  ASSERT_EQ(KELPANTOSENDSYSINFO(dir.path().c_str(), 0, "2:50/20 2:50/7 P"), 0);
  std::string file = kelpanto::testing::readFile(dir.file("1.msg"));
  ASSERT_GT(file.size(), 190u);
  EXPECT_STREQ(file.c_str() + 72, "Query SysInfo");
  std::size_t at = 190;
  while (at < file.size() && file[at] == '\x01') at = file.find('\r', at) + 1;
  ASSERT_EQ(file.back(), 0);
  std::string text = file.substr(at, file.size() - at - 1);
  EXPECT_LT(text.size(), 64000u);
  EXPECT_EQ(text.find('\n'), std::string::npos);

  std::size_t values = text.find("Max pathname      - ");
  std::size_t version = text.find("\rOS version        - ");
  std::size_t list =
      text.find("\r\r Process list\r\r PID    PPID  SESS THRD PRIO    TIME    PROGRAM\r");
  EXPECT_EQ(values, 0u);
  EXPECT_NE(version, std::string::npos);
  EXPECT_LT(version, list);
  EXPECT_NE(list, std::string::npos);
  EXPECT_TRUE(text.ends_with("\r\r---\r\r"));

  // The drive that holds the message folder, with its sizes, between the
  // system values and the process list.
  std::string why;
  std::string holding = mountHolding(dir.path(), &why);
  if (holding.empty()) {
    std::printf("drives block not checked: %s\n", why.c_str());
  } else {
    std::size_t drive = text.find("\rDrive " + holding + " (");
    EXPECT_LT(version, drive) << holding;
    EXPECT_LT(drive, list) << holding;
    EXPECT_NE(text.find("\r    Disk size     -  ", drive), std::string::npos);
  }

  // This test's own process, with the path of its executable.
  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
  ASSERT_GT(n, 0);
  char start[32];
  std::snprintf(start, sizeof start, "\r%5d  %5d   ", static_cast<int>(::getpid()),
                static_cast<int>(::getppid()));
  std::size_t self = text.find(start, list);
  if (self == std::string::npos && text.size() > 63000) GTEST_SKIP() << "report cut before us";
  ASSERT_NE(self, std::string::npos) << text;
  std::size_t end = text.find('\r', self + 1);
  EXPECT_TRUE(text.substr(self, end - self).ends_with(" " + std::string(exe, n)))
      << text.substr(self, end - self);
}

}  // namespace
