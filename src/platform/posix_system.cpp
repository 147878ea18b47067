#include <cerrno>

#include "platform/posix.h"

namespace kelpanto::platform::posix {

int querySystemValues(SystemValues*) { return -ENOSYS; }
int listMounts(std::vector<MountedFileSystem>*) { return -ENOSYS; }
int queryFileSystemSpace(const char*, FileSystemSpace*) { return -ENOSYS; }
int listProcesses(std::vector<ProcessInfo>*) { return -ENOSYS; }

}  // namespace kelpanto::platform::posix
