// Files and folders on POSIX. Each entry that works on an open file makes one
// attempt of its system call and leaves the retry of an interrupted one to
// retryInterrupted above the table; entries that make several calls of
// their own (a folder listing, a folder sync) retry their inner calls here.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "platform/interrupted.h"
#include "platform/posix.h"

namespace kelpanto::platform::posix {

namespace {

int failure() { return -errno; }

// The system call's answer as the table gives it: the value, or -errno.
long answer(long rc) { return rc < 0 ? -errno : rc; }

void fillStatus(const struct stat& st, FileStatus* status) {
  status->isDirectory = S_ISDIR(st.st_mode);
  status->isRegular = S_ISREG(st.st_mode);
  status->isSymbolicLink = S_ISLNK(st.st_mode);
  status->size = static_cast<std::uint64_t>(st.st_size);
  status->permissions = st.st_mode & 07777;
  status->device = st.st_dev;
  status->inode = st.st_ino;
  status->owner = st.st_uid;
  status->group = st.st_gid;
}

bool isMemoryFileSystem(decltype(statfs::f_type) type) {
  return type == TMPFS_MAGIC || type == RAMFS_MAGIC || type == HUGETLBFS_MAGIC;
}

}  // namespace

int openRegularFile(const char* path, OpenMode mode, unsigned permissions, FileStatus* status) {
  // Only regular files are ever opened for their bytes. O_NONBLOCK keeps the
  // open itself from waiting for the other end of a FIFO (a regular file
  // ignores the flag), and the check after it refuses whatever is not a
  // regular file before anything is read from it or written to it.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case OpenMode::read:
      flags |= O_RDONLY;
      break;
    case OpenMode::readEntry:
      flags |= O_RDONLY | O_NOFOLLOW;
      break;
    case OpenMode::readWrite:
      flags |= O_RDWR;
      break;
    case OpenMode::createExclusive:
      // Creates a new entry, so it can open nothing that already exists.
      flags = O_CLOEXEC | O_WRONLY | O_CREAT | O_EXCL;
      break;
    case OpenMode::createOrTruncate:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case OpenMode::createOrAppend:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
    case OpenMode::openOrCreate:
      flags |= O_WRONLY | O_CREAT | O_NOFOLLOW;
      break;
  }
  // The kind of the name is known before it is opened: opening a device can
  // act on it (a tape rewinds, a serial line is raised), and opening a FIFO
  // releases a writer waiting at its other end. The check after the open
  // still refuses a name that became something else meanwhile.
  if (mode != OpenMode::createExclusive) {
    struct stat named;
    bool ownEntry = mode == OpenMode::readEntry || mode == OpenMode::openOrCreate;
    if ((ownEntry ? ::lstat(path, &named) : ::stat(path, &named)) == 0 && !S_ISREG(named.st_mode) &&
        !S_ISLNK(named.st_mode))
      return S_ISDIR(named.st_mode) ? -EISDIR : -EINVAL;
  }
  int fd = ::open(path, flags, permissions);
  if (fd < 0) return failure();
  if (mode == OpenMode::createExclusive) return fd;
  struct stat st;
  int error = 0;
  if (::fstat(fd, &st) < 0)
    error = errno;  // st is unset then: the fstat's own errno is the answer
  else if (!S_ISREG(st.st_mode))
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  if (error != 0) {
    ::close(fd);
    return -error;
  }
  if (status != nullptr) fillStatus(st, status);
  return fd;
}

int openFile(const char* path, OpenMode mode, unsigned permissions) {
  return openRegularFile(path, mode, permissions, nullptr);
}

int closeFile(int fd) { return ::close(fd) < 0 ? failure() : 0; }

long readFile(int fd, void* buffer, std::size_t size) { return answer(::read(fd, buffer, size)); }

long readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  return answer(::pread(fd, buffer, size, static_cast<off_t>(offset)));
}

long writeFile(int fd, const void* buffer, std::size_t size) {
  return answer(::write(fd, buffer, size));
}

int statFile(int fd, FileStatus* status) {
  struct stat st;
  if (::fstat(fd, &st) < 0) return failure();
  fillStatus(st, status);
  return 0;
}

int setPermissions(int fd, unsigned permissions) {
  return ::fchmod(fd, permissions) < 0 ? failure() : 0;
}

int setOwner(int fd, std::uint32_t owner, std::uint32_t group) {
  // (uid_t)-1 and (gid_t)-1 are fchown's own "leave it as it is".
  return ::fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)) < 0 ? failure() : 0;
}

int preallocate(int fd, std::uint64_t size) {
  // On a file system kept in memory there is nothing to reserve: fallocate
  // there allocates and zero-fills every page, which the copy then fills
  // again.
  struct statfs where;
  if (::fstatfs(fd, &where) == 0 && isMemoryFileSystem(where.f_type)) return -EOPNOTSUPP;
  return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) < 0 ? failure() : 0;
}

int syncFile(int fd) { return ::fsync(fd) < 0 ? failure() : 0; }

int truncateFile(int fd, std::uint64_t size) {
  return ::ftruncate(fd, static_cast<off_t>(size)) < 0 ? failure() : 0;
}

int lockFile(int fd) { return ::flock(fd, LOCK_EX) < 0 ? failure() : 0; }

bool holdsUnreadInput(int fd) {
  struct stat st;
  if (::fstat(fd, &st) < 0) return false;
  if (S_ISREG(st.st_mode)) {
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    return at >= 0 && at < st.st_size;
  }
  int waiting = 0;
  return (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) && ::ioctl(fd, FIONREAD, &waiting) == 0 &&
         waiting > 0;
}

long copyFileRange(int in, int out, std::size_t size) {
  return answer(::copy_file_range(in, nullptr, out, nullptr, size, 0));
}

long sendFile(int in, int out, std::size_t size) {
  return answer(::sendfile(out, in, nullptr, size));
}

int statPath(const char* path, FileStatus* status) {
  struct stat st;
  if (::lstat(path, &st) < 0) return failure();
  fillStatus(st, status);
  return 0;
}

int statTarget(const char* path, FileStatus* status) {
  struct stat st;
  if (::stat(path, &st) < 0) return failure();
  fillStatus(st, status);
  return 0;
}

int readLink(const char* path, std::string* target) {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = ::readlink(path, buffer.data(), buffer.size());
    if (n < 0) return failure();
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      *target = std::move(buffer);
      return 0;
    }
    if (buffer.size() > PATH_MAX) return -ENAMETOOLONG;
    buffer.resize(buffer.size() * 2);  // cut off: try again with room
  }
}

int removeFile(const char* path) { return ::unlink(path) < 0 ? failure() : 0; }

int renameNoReplace(const char* from, const char* to) {
#ifdef SYS_renameat2
  constexpr unsigned kRenameNoReplace = 1;  // RENAME_NOREPLACE
  return ::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, kRenameNoReplace) < 0 ? failure()
                                                                                      : 0;
#else
  return -ENOSYS;
#endif
}

int renameReplace(const char* from, const char* to) {
  return ::rename(from, to) < 0 ? failure() : 0;
}

int linkFile(const char* existing, const char* name) {
  return ::link(existing, name) < 0 ? failure() : 0;
}

int makeDirectory(const char* path, unsigned permissions) {
  return ::mkdir(path, permissions) < 0 ? failure() : 0;
}

int listDirectory(const char* path, DirectoryVisitor visit, void* context) {
  int dirFd = retryInterrupted(
      [&] { return static_cast<int>(answer(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC))); });
  if (dirFd < 0) return dirFd;
  // Message folders hold tens of thousands of entries: a large buffer takes
  // them from the kernel in a few calls, where readdir's takes a few hundred.
  constexpr std::size_t kBufferSize = 256 * 1024;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
  if (!buffer) {
    ::close(dirFd);
    return -ENOMEM;
  }
  for (bool going = true; going;) {
    long got =
        retryInterrupted([&] { return answer(::getdents64(dirFd, buffer.get(), kBufferSize)); });
    // A failing step ends the listing with what it found, as readdir would.
    if (got <= 0) break;
    for (long at = 0; at < got && going;) {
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

int syncDirectory(const char* path) {
  int dirFd = retryInterrupted(
      [&] { return static_cast<int>(answer(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC))); });
  if (dirFd < 0) return dirFd;
  int rc = retryInterrupted([&] { return ::fsync(dirFd) < 0 ? failure() : 0; });
  ::close(dirFd);
  // Some file systems (network and FUSE ones) keep no folder state to sync
  // and say so with EINVAL: there is nothing more to wait for there.
  return rc == -EINVAL ? 0 : rc;
}

}  // namespace kelpanto::platform::posix
