#include "platform/file_handle.h"

#include <cerrno>

#include "platform/interrupted.h"
#include "platform/posix.h"

namespace kelpanto::platform {

int openFile(const char* path, OpenMode mode, unsigned permissions) {
  return retryInterrupted([&] { return operations().openFile(path, mode, permissions); });
}

int openFileWithStatus(const char* path, OpenMode mode, FileStatus* status, int* statResult) {
  const Operations& table = operations();
  if (table.openFile == posixOperations().openFile &&
      table.statFile == posixOperations().statFile) {
    int fd = retryInterrupted([&] { return posix::openRegularFile(path, mode, 0, status); });
    if (fd >= 0) *statResult = 0;
    return fd;
  }
  int fd = openFile(path, mode, 0);
  if (fd >= 0) *statResult = table.statFile(fd, status);
  return fd;
}

long readSome(int fd, void* buffer, std::size_t size) {
  return retryInterrupted([&] { return operations().readFile(fd, buffer, size); });
}

long readSomeAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  return retryInterrupted([&] { return operations().readAt(fd, buffer, size, offset); });
}

bool writeAll(int fd, const void* data, std::size_t size) {
  return writeAllOrError(fd, data, size) == 0;
}

int writeAllOrError(int fd, const void* data, std::size_t size) {
  auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    long n = retryInterrupted([&] { return operations().writeFile(fd, bytes, size); });
    if (n < 0) return static_cast<int>(n);
    if (n == 0) return -EIO;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

long readFully(int fd, void* buffer, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    long n = readSome(fd, bytes + done, size - done);
    if (n < 0) return n;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

int syncFile(int fd) {
  return retryInterrupted([&] { return operations().syncFile(fd); });
}

int renameWithoutReplacing(const char* from, const char* to) {
  int rc = operations().renameNoReplace(from, to);
  if (rc != -EINVAL && rc != -ENOSYS) return rc;
  if (int linked = operations().linkFile(from, to); linked < 0) return linked;
  if (int removed = operations().removeFile(from); removed < 0) {
    // Two names for one file would hand it on twice: undo the link.
    operations().removeFile(to);
    return removed;
  }
  return 0;
}

}  // namespace kelpanto::platform
