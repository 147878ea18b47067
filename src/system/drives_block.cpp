#include <vector>

#include "system/report_blocks.h"
#include "system/system_text.h"

namespace kelpanto::system {

void appendDrives(ReportText& report) {
  const platform::Operations& ops = platform::operations();
  std::vector<platform::MountedFileSystem> mounts;
  if (ops.listMounts(&mounts) < 0) return;
  for (const platform::MountedFileSystem& mount : mounts) {
    if (!report.append(formatText("Drive %s (%s)\r", systemText(mount.mountPoint).c_str(),
                                  systemText(mount.type).c_str())))
      return;
    platform::FileSystemSpace space;
    // A file system that does not answer (no medium, no permission) keeps
    // only its "Drive" line. The sizes are 64-bit: volumes of 4 GiB and more
    // are the rule, and their fields simply grow past ten digits.
    if (ops.queryFileSystemSpace(mount.mountPoint.c_str(), &space) < 0) continue;
    if (!report.append(formatText("    Cluster size  -  %10llu \r"
                                  "    Disk size     -  %10llu \r"
                                  "    Free space    -  %10llu \r",
                                  static_cast<unsigned long long>(space.clusterSize),
                                  static_cast<unsigned long long>(space.totalBytes),
                                  static_cast<unsigned long long>(space.freeBytes))))
      return;
  }
}

}  // namespace kelpanto::system
