// The POSIX implementations of the operations table, one group per file.
#pragma once

#include "platform/platform.h"

namespace kelpanto::platform::posix {

int openFile(const char* path, OpenMode mode, unsigned permissions);
// openFile that also hands back the status its check of the file took, for
// every mode but createExclusive (which checks nothing); status may be null.
int openRegularFile(const char* path, OpenMode mode, unsigned permissions, FileStatus* status);
int closeFile(int fd);
long readFile(int fd, void* buffer, std::size_t size);
long readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset);
long writeFile(int fd, const void* buffer, std::size_t size);
int statFile(int fd, FileStatus* status);
int setPermissions(int fd, unsigned permissions);
int setOwner(int fd, std::uint32_t owner, std::uint32_t group);
int preallocate(int fd, std::uint64_t size);
int syncFile(int fd);
int truncateFile(int fd, std::uint64_t size);
int lockFile(int fd);
bool holdsUnreadInput(int fd);
long copyFileRange(int in, int out, std::size_t size);
long sendFile(int in, int out, std::size_t size);

int statPath(const char* path, FileStatus* status);
int statTarget(const char* path, FileStatus* status);
int readLink(const char* path, std::string* target);
int removeFile(const char* path);
int renameNoReplace(const char* from, const char* to);
int renameReplace(const char* from, const char* to);
int linkFile(const char* existing, const char* name);
int makeDirectory(const char* path, unsigned permissions);
int listDirectory(const char* path, DirectoryVisitor visit, void* context);
int syncDirectory(const char* path);

std::int64_t currentTime();
bool localTime(std::int64_t seconds, LocalTime* out);
const char* environment(const char* name);
int processId();
int onFork(void (*prepare)(), void (*parent)(), void (*child)());
int currentDirectory(std::string* path);
std::uint32_t effectiveUserId();

unsigned long rexxRegisterFunctionDll(const char* name, const char* module, const char* entry);
unsigned long rexxVariablePool(SHVBLOCK* request);
void* rexxAllocateMemory(unsigned long size);

int querySystemValues(SystemValues* values);
int listMounts(std::vector<MountedFileSystem>* mounts);
int queryFileSystemSpace(const char* mountPoint, FileSystemSpace* space);
int listProcesses(std::vector<ProcessInfo>* processes);

unsigned openShutdownDevice(long* handle);
unsigned shutdownFileSystems();
unsigned requestRestart(long handle);
unsigned closeShutdownDevice(long handle);

}  // namespace kelpanto::platform::posix
