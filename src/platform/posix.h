// The POSIX implementations of the operations table, one group per file.
#pragma once

#include "platform/platform.h"

namespace kelpanto::platform::posix {

int openFile(const char* path, OpenMode mode, unsigned permissions);
int closeFile(int fd);
long readFile(int fd, void* buffer, std::size_t size);
long readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset);
long writeFile(int fd, const void* buffer, std::size_t size);
long seekFile(int fd, std::uint64_t offset);
int statFile(int fd, FileStatus* status);
int statPath(const char* path, FileStatus* status);
int setPermissions(int fd, unsigned permissions);
int removeFile(const char* path);
int renameNoReplace(const char* from, const char* to);
int renameReplace(const char* from, const char* to);
long copyFileRange(int in, int out, std::size_t size);
int makeDirectory(const char* path, unsigned permissions);
int listDirectory(const char* path, DirectoryVisitor visit, void* context);
int lockFile(int fd);

std::int64_t currentTime();
bool localTime(std::int64_t seconds, LocalTime* out);
const char* environment(const char* name);
int processId();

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

int preallocate(int fd, std::uint64_t size);

}  // namespace kelpanto::platform::posix
