#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "platform/posix.h"

namespace kelpanto::platform::posix {

namespace {

int failure() { return -errno; }

bool isMemoryFileSystem(decltype(statfs::f_type) type) {
  return type == TMPFS_MAGIC || type == RAMFS_MAGIC || type == HUGETLBFS_MAGIC;
}

void fillStatus(const struct stat& st, FileStatus* status) {
  status->isDirectory = S_ISDIR(st.st_mode);
  status->isRegular = S_ISREG(st.st_mode);
  status->size = static_cast<std::uint64_t>(st.st_size);
  status->permissions = st.st_mode & 07777;
  status->device = st.st_dev;
}

}  // namespace

int openFile(const char* path, OpenMode mode, unsigned permissions) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::read:
      flags |= O_RDONLY;
      break;
    case OpenMode::readWrite:
      flags |= O_RDWR;
      break;
    case OpenMode::createExclusive:
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
    case OpenMode::createOrTruncate:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
  }
  int fd;
  do {
    fd = ::open(path, flags, permissions);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? failure() : fd;
}

int closeFile(int fd) { return ::close(fd) < 0 ? failure() : 0; }

long readFile(int fd, void* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? failure() : static_cast<long>(n);
}

long readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  ssize_t n;
  do {
    n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  return n < 0 ? failure() : static_cast<long>(n);
}

long writeFile(int fd, const void* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = ::write(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? failure() : static_cast<long>(n);
}

long seekFile(int fd, std::uint64_t offset) {
  off_t at = ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
  return at < 0 ? failure() : static_cast<long>(at);
}

int statFile(int fd, FileStatus* status) {
  struct stat st;
  if (::fstat(fd, &st) < 0) return failure();
  fillStatus(st, status);
  return 0;
}

int statPath(const char* path, FileStatus* status) {
  struct stat st;
  if (::lstat(path, &st) < 0) return failure();
  fillStatus(st, status);
  return 0;
}

int setPermissions(int fd, unsigned permissions) {
  return ::fchmod(fd, permissions) < 0 ? failure() : 0;
}

int removeFile(const char* path) { return ::unlink(path) < 0 ? failure() : 0; }

int renameNoReplace(const char* from, const char* to) {
#ifdef SYS_renameat2
  if (::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 1 /* RENAME_NOREPLACE */) == 0)
    return 0;
  if (errno != ENOSYS && errno != EINVAL) return failure();
#endif
  // File systems without the flag: a hard link refuses an existing name just
  // as well, and the unlink then completes the move.
  if (::link(from, to) < 0) return failure();
  if (::unlink(from) < 0) {
    // Two names for one file would hand it on twice: undo the link.
    int rc = failure();
    ::unlink(to);
    return rc;
  }
  return 0;
}

int renameReplace(const char* from, const char* to) {
  return ::rename(from, to) < 0 ? failure() : 0;
}

long copyFileRange(int in, int out, std::size_t size) {
  ssize_t n;
  do {
    n = ::copy_file_range(in, nullptr, out, nullptr, size, 0);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? failure() : static_cast<long>(n);
}

int makeDirectory(const char* path, unsigned permissions) {
  return ::mkdir(path, permissions) < 0 ? failure() : 0;
}

int listDirectory(const char* path, DirectoryVisitor visit, void* context) {
  int dirFd;
  do {
    dirFd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (dirFd < 0 && errno == EINTR);
  if (dirFd < 0) return failure();
  // Message folders hold tens of thousands of entries: a large buffer takes
  // them from the kernel in a few calls, where readdir's takes a few hundred.
  constexpr std::size_t kBufferSize = 256 * 1024;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
  if (!buffer) {
    ::close(dirFd);
    return -ENOMEM;
  }
  for (bool going = true; going;) {
    ssize_t got = ::getdents64(dirFd, buffer.get(), kBufferSize);
    if (got < 0 && errno == EINTR) continue;
    // A failing step ends the listing with what it found, as readdir would.
    if (got <= 0) break;
    for (ssize_t at = 0; at < got && going;) {
      auto* entry = reinterpret_cast<const struct dirent64*>(buffer.get() + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      bool isDirectory = entry->d_type == DT_DIR;
      if (entry->d_type == DT_UNKNOWN) {
        struct stat st;
        isDirectory = ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
      }
      going = visit(context, name, isDirectory);
    }
  }
  ::close(dirFd);
  return 0;
}

int lockFile(int fd) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX);
  } while (rc < 0 && errno == EINTR);
  return rc < 0 ? failure() : 0;
}

int preallocate(int fd, std::uint64_t size) {
  // On a file system kept in memory there is nothing to reserve: fallocate
  // there allocates and zero-fills every page, which the copy then fills
  // again.
  struct statfs where;
  if (::fstatfs(fd, &where) == 0 && isMemoryFileSystem(where.f_type)) return -EOPNOTSUPP;
  int rc;
  do {
    rc = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
  } while (rc < 0 && errno == EINTR);
  return rc < 0 ? failure() : 0;
}

}  // namespace kelpanto::platform::posix
