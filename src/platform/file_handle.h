// Small conveniences over the operations table that every subsystem needs:
// a descriptor that closes itself, and reads and writes that finish the job.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/platform.h"

namespace kelpanto::platform {

class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const char* path, OpenMode mode, unsigned permissions = 0644)
      : fd_(operations().openFile(path, mode, permissions)) {}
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
  int close() {
    int rc = 0;
    if (fd_ >= 0) rc = operations().closeFile(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_ = -1;
};

// Writes every byte, resuming after short writes; false on any failure.
bool writeAll(int fd, const void* data, std::size_t size);

// Reads until size bytes arrived or the file ended; the bytes read, or -errno.
long readFully(int fd, void* buffer, std::size_t size);

}  // namespace kelpanto::platform
