// Small conveniences over the operations table that every subsystem needs:
// a descriptor that closes itself, reads and writes that finish the job, and
// the calls of the table with the retry of interrupted attempts. Code outside
// this folder calls the table's file entries through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/platform.h"

namespace kelpanto::platform {

// The table's openFile, retried while interrupted.
int openFile(const char* path, OpenMode mode, unsigned permissions);

// openFile (read or readWrite) followed by the table's statFile of the
// opened file, for a caller that needs both: the descriptor or -errno, and in
// *statResult statFile's answer (0 or -errno; untouched when the open
// failed). Where both entries are the system's own, the status the open took
// to refuse special files is handed back, which saves a second system call;
// a test double in either entry sees its calls as always.
int openFileWithStatus(const char* path, OpenMode mode, FileStatus* status, int* statResult);

class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const char* path, OpenMode mode, unsigned permissions = 0644)
      : fd_(openFile(path, mode, permissions)) {}
  ~FileHandle() { close(); }
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // The descriptor, or minus the errno value of the failed open.
  int fd() const { return fd_; }
  // Closes now; returns 0 or -errno so that a failed close can be noticed.
  // A close is never repeated: the descriptor is gone whatever it answers.
  int close() {
    int rc = 0;
    if (fd_ >= 0) rc = operations().closeFile(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_ = -1;
};

// One read of what the file gives at once (the table's readFile and readAt,
// retried while interrupted): the bytes read, 0 at the end, or -errno.
long readSome(int fd, void* buffer, std::size_t size);
long readSomeAt(int fd, void* buffer, std::size_t size, std::uint64_t offset);

// Writes every byte, resuming after short writes; false on any failure.
bool writeAll(int fd, const void* data, std::size_t size);
// The same, answering 0 or the failure's -errno (-EIO for a write of
// nothing), for a caller that says why.
int writeAllOrError(int fd, const void* data, std::size_t size);

// Reads until size bytes arrived or the file ended; the bytes read, or -errno.
long readFully(int fd, void* buffer, std::size_t size);

// The file's data on the disk (the table's syncFile, retried while interrupted).
int syncFile(int fd);

// Renames without ever replacing an entry: the table's renameNoReplace, and
// where the file system cannot promise that, a hard link (which refuses a
// taken name just as well) followed by the removal of the old name. Answers
// as renameNoReplace does; on failure the source keeps its name and no
// second name is left.
int renameWithoutReplacing(const char* from, const char* to);

}  // namespace kelpanto::platform
