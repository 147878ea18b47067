// The mount-table and file-system-type parsers on arbitrary text: at most
// one mount per line, a line end inside a mount point only from its octal
// escape, and the storage test defined for whatever type comes out.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/proc_text.h"

namespace proc = kelpanto::platform::proc;
using kelpanto::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::string filesystems = input.ConsumeRandomLengthString(4096);
  std::string mounts = input.ConsumeRemainingBytesAsString();

  std::vector<std::string> blockTypes = proc::parseBlockFileSystemTypes(filesystems);
  std::size_t fsLines = std::count(filesystems.begin(), filesystems.end(), '\n') + 1;
  check(blockTypes.size() <= fsLines, "more types than lines");
  for (const std::string& type : blockTypes) {
    check(!type.empty(), "empty type");
    check(type.find_first_of(" \t\n") == std::string::npos, "type with a separator", type);
    check(proc::isStorageBacked(type, blockTypes), "block type not storage");
  }

  std::vector<kelpanto::platform::MountedFileSystem> table = proc::parseMounts(mounts);
  std::size_t lines = std::count(mounts.begin(), mounts.end(), '\n') + 1;
  check(table.size() <= lines, "more mounts than lines");
  for (const auto& mount : table) {
    check(mount.mountPoint.find('\n') == std::string::npos ||
              mounts.find("\\012") != std::string::npos,
          "mount point with a raw line end", mount.mountPoint);
    (void)proc::isStorageBacked(mount.type, blockTypes);
  }
  return 0;
}
