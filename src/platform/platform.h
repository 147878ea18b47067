// The one door to the operating system. Every system call the library makes
// goes through the table of operations below, so that a test can replace a
// single entry (a write that stops halfway, a rename that crosses file
// systems, a full disk) for the length of one test and put it back after.
//
// Conventions: operations that can fail return a value >= 0 on success and
// minus an errno value (<cerrno>) on failure. Paths are NUL-terminated, with
// "/" as the separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rexx_saa.h"

namespace kelpanto::platform {

enum class OpenMode {
  read,              // existing file, reading only
  readEntry,         // as read, but the name itself: a symbolic link is refused (-ELOOP)
  readWrite,         // existing file, reading and updating
  createExclusive,   // new file for writing; fails with -EEXIST if any entry has the name
  createOrTruncate,  // file for writing, emptied if it exists
  // File for writing at its end, created if missing and never emptied:
  // every write lands after what is there, whoever else appends (O_APPEND).
  createOrAppend,
  // File for writing, created if missing, never emptied, and never reached
  // through a symbolic link (-ELOOP): a lock beside a file, which a link
  // another user planted must not turn into the emptying of a file of theirs.
  openOrCreate,
};

// The system's error code for a device that cannot be opened, as the
// shutdown device's open answers where there is none.
inline constexpr unsigned kDeviceOpenFailed = 110;

struct FileStatus {
  bool isDirectory = false;
  bool isRegular = false;
  bool isSymbolicLink = false;  // only statPath sees links
  std::uint64_t size = 0;
  unsigned permissions = 0;  // the nine rwx bits and the three special ones
  std::uint64_t device = 0;
  std::uint64_t inode = 0;  // with device, tells whether two names or opens are one file
  // Who owns the entry: kept by a replacement, and asked of a symbolic link
  // and its folder before a link is followed for writing.
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
};

// Whether two statuses are of one file: two names of it (a hard link, a
// symbolic link followed), or a name and an open descriptor.
inline bool isSameFile(const FileStatus& a, const FileStatus& b) {
  return a.device == b.device && a.inode == b.inode;
}

// Called once per directory entry ("." and ".." excluded); returning false
// ends the listing early.
using DirectoryVisitor = bool (*)(void* context, const char* name, bool isDirectory);

struct LocalTime {
  int year = 0;   // full year, 2026
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The machine values the system report prints. Each holds the nearest value
// the host has; a value without one is 0.
struct SystemValues {
  std::uint32_t maxPathLength = 0;
  std::uint32_t maxTextSessions = 0;
  std::uint32_t maxPmSessions = 0;
  std::uint32_t maxVdmSessions = 0;
  std::uint32_t bootDrive = 0;  // 1 is A; 0 when the host has no drive letters
  std::uint32_t dynamicPriority = 0;
  std::uint32_t maxWait = 0;
  std::uint32_t minSlice = 0;
  std::uint32_t maxSlice = 0;
  std::uint32_t pageSize = 0;
  std::uint32_t versionMajor = 0;
  std::uint32_t versionMinor = 0;
  std::uint32_t versionRevision = 0;
  std::uint64_t upTimeMs = 0;
  std::uint32_t timerIntervalTenthsMs = 0;
};

struct MountedFileSystem {
  std::string mountPoint;
  std::string type;
};

struct FileSystemSpace {
  std::uint64_t clusterSize = 0;
  std::uint64_t totalBytes = 0;
  std::uint64_t freeBytes = 0;
};

struct ProcessInfo {
  std::uint32_t pid = 0;
  std::uint32_t parentPid = 0;
  std::uint32_t session = 0;
  std::uint32_t threads = 0;
  std::uint16_t priority = 0;  // class in the high byte, level in the low byte
  std::uint64_t cpuTicks = 0;  // user plus system time in 1/32 s
  std::string program;         // full path of the executable
};

// Marks every entry of the table as one that must be given: building a
// constant table that leaves one out calls this conversion, which is not
// constexpr, so the build fails at the forgotten entry. (A static_assert on
// the pointers cannot do it: with the undefined-behaviour sanitizer GCC no
// longer treats a function's address compared with null as a constant.)
struct RequiredEntry {
  template <typename Function>
  operator Function*() const {  // implicit on purpose: "= required" reads as it is meant
    return nullptr;
  }
};
inline constexpr RequiredEntry required{};

// Each file entry makes one attempt of one system call and hands back its
// answer as it is, -EINTR included: the retry of interrupted calls is
// retryInterrupted (platform/interrupted.h), which the functions of
// platform/file_handle.h apply, so that a test putting -EINTR into an entry
// sees the retry work. Call the entries through those functions.
struct Operations {
  // Files. read, readEntry and readWrite open an existing regular file
  // only, and without waiting: a FIFO, a device or a folder is refused (-EISDIR for a
  // folder, -EINVAL for any other kind) before a byte is read.
  // createOrTruncate, createOrAppend and openOrCreate likewise refuse,
  // without waiting, all but a regular file.
  int (*openFile)(const char* path, OpenMode mode, unsigned permissions) = required;
  int (*closeFile)(int fd) = required;
  long (*readFile)(int fd, void* buffer, std::size_t size) = required;
  long (*readAt)(int fd, void* buffer, std::size_t size, std::uint64_t offset) = required;
  long (*writeFile)(int fd, const void* buffer, std::size_t size) = required;
  int (*statFile)(int fd, FileStatus* status) = required;
  int (*setPermissions)(int fd, unsigned permissions) = required;
  // Gives an open file an owner and a group (fchown); UINT32_MAX for either
  // leaves it as it is. Only root may give a file away; others may choose
  // among their own groups.
  int (*setOwner)(int fd, std::uint32_t owner, std::uint32_t group) = required;
  // Reserves room for size bytes of an open file without changing its
  // length, so that a large copy need not grow the file block by block;
  // 0, or -errno where the file system cannot (-EOPNOTSUPP, also on file
  // systems kept in memory, where it would only zero-fill pages) or the
  // disk is full.
  int (*preallocate)(int fd, std::uint64_t size) = required;
  // Puts the file's data and size on the disk (fsync).
  int (*syncFile)(int fd) = required;
  // Cuts an open file back to size bytes (ftruncate): how an append that
  // failed halfway takes its torn part back.
  int (*truncateFile)(int fd, std::uint64_t size) = required;
  int (*lockFile)(int fd) = required;  // exclusive, waits; released by closeFile
  // Whether an input holds bytes not yet read, found without reading or
  // waiting: a regular file with bytes past its position, a pipe or socket
  // with bytes in it; a terminal or a device answers false.
  bool (*holdsUnreadInput)(int fd) = required;

  // Kernel copies between two open files at their current positions, the
  // source first; they return the bytes copied (0 at the end of the input)
  // or -errno, where -EXDEV, -ENOSYS, -EINVAL and -EOPNOTSUPP mean "use
  // another way".
  long (*copyFileRange)(int in, int out, std::size_t size) = required;
  long (*sendFile)(int in, int out, std::size_t size) = required;

  // Names and folders.
  // Status of the entry itself (a link is not followed): -ENOENT when no
  // entry of that name exists.
  int (*statPath)(const char* path, FileStatus* status) = required;
  // Status of what the name leads to, links followed, without opening it:
  // the kind of a file is known before anything opens it.
  int (*statTarget)(const char* path, FileStatus* status) = required;
  // What a symbolic link holds, as written in it; -EINVAL for an entry that
  // is no link.
  int (*readLink)(const char* path, std::string* target) = required;
  int (*removeFile)(const char* path) = required;
  // Rename that never replaces: -EEXIST when the target name is taken,
  // -EXDEV when source and target lie on different file systems, -EINVAL or
  // -ENOSYS where the file system cannot promise it (renameWithoutReplacing
  // in platform/file_handle.h then links and unlinks).
  int (*renameNoReplace)(const char* from, const char* to) = required;
  // Rename that atomically replaces the target.
  int (*renameReplace)(const char* from, const char* to) = required;
  // A second name for a file; -EEXIST when the name is taken.
  int (*linkFile)(const char* existing, const char* name) = required;
  int (*makeDirectory)(const char* path, unsigned permissions) = required;
  int (*listDirectory)(const char* path, DirectoryVisitor visit, void* context) = required;
  // Puts the folder's entries (names created, renamed, removed) on the disk.
  int (*syncDirectory)(const char* path) = required;

  // Clock and environment.
  std::int64_t (*currentTime)() = required;  // seconds since 1970-01-01 00:00:00 UTC
  bool (*localTime)(std::int64_t seconds, LocalTime* out) = required;
  const char* (*environment)(const char* name) = required;
  int (*processId)() = required;
  // The process's current directory as an absolute path (getcwd).
  int (*currentDirectory)(std::string* path) = required;
  std::uint32_t (*effectiveUserId)() = required;  // whose rights the process uses
  // Has the three run around every later fork (pthread_atfork): prepare in
  // the parent before it, then parent in the parent and child in the new
  // process; any may be null. 0 or a negative errno.
  int (*onFork)(void (*prepare)(), void (*parent)(), void (*child)()) = required;

  // The hosting REXX interpreter's functions; where the process has no
  // interpreter (a C program using the plain exports) registering and the
  // variable pool fail, and memory comes from the C heap (malloc).
  unsigned long (*rexxRegisterFunctionDll)(const char* name, const char* module,
                                           const char* entry) = required;
  unsigned long (*rexxVariablePool)(SHVBLOCK* request) = required;
  void* (*rexxAllocateMemory)(unsigned long size) = required;  // null: no memory left

  // System information for the report.
  int (*querySystemValues)(SystemValues* values) = required;
  int (*listMounts)(std::vector<MountedFileSystem>* mounts) = required;
  int (*queryFileSystemSpace)(const char* mountPoint, FileSystemSpace* space) = required;
  int (*listProcesses)(std::vector<ProcessInfo>* processes) = required;

  // Orderly shutdown and restart, with OS/2 return codes (0 is success).
  unsigned (*openShutdownDevice)(long* handle) = required;  // 0 or an error code
  unsigned (*shutdownFileSystems)() = required;
  unsigned (*requestRestart)(long handle) = required;
  unsigned (*closeShutdownDevice)(long handle) = required;
};

// The table in force; the POSIX one unless a test replaced entries.
Operations& operations();
const Operations& posixOperations();

// Replaces one operation for the lifetime of the object:
//   ScopedOperation guard(&Operations::writeFile, shortWrite);
template <typename Function>
class ScopedOperation {
 public:
  ScopedOperation(Function Operations::*member, Function replacement)
      : member_(member), saved_(operations().*member) {
    operations().*member_ = replacement;
  }
  ~ScopedOperation() { operations().*member_ = saved_; }
  ScopedOperation(const ScopedOperation&) = delete;
  ScopedOperation& operator=(const ScopedOperation&) = delete;

 private:
  Function Operations::*member_;
  Function saved_;
};

}  // namespace kelpanto::platform
