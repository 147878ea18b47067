#include "platform/whole_file.h"

#include <cerrno>
#include <cstring>

#include "platform/file_handle.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace kelpanto::platform {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows at most
constexpr int kTemporaryAttempts = 100;
// As fopen creates a file: the umask decides the rest.
constexpr unsigned kNewFilePermissions = 0666;

std::string describe(const char* what, const std::string& name, int error) {
  return std::string(what) + " " + name + ": " + std::strerror(-error);
}

}  // namespace

int readWholeFile(const char* path, std::string* bytes, std::uint64_t maxSize) {
  FileStatus status;
  int statResult = 0;
  FileHandle file(openFileWithStatus(path, OpenMode::read, &status, &statResult));
  if (!file.isOpen()) return file.fd();
  if (statResult < 0) return statResult;
  if (status.size > maxSize) return -EFBIG;
  // The size the file reports is only a first guess of the room needed.
  constexpr std::size_t kChunk = 4096;
  bytes->resize(static_cast<std::size_t>(status.size) + kChunk);
  std::size_t done = 0;
  for (;;) {
    if (done == bytes->size()) bytes->resize(done * 2);
    long n = readSome(file.fd(), bytes->data() + done, bytes->size() - done);
    if (n < 0) return static_cast<int>(n);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
    if (done > maxSize) return -EFBIG;
  }
  bytes->resize(done);
  return 0;
}

int resolveLinks(const std::string& path, std::string* target) {
  std::string current = path;
  for (int links = 0;; ++links) {
    FileStatus status;
    int rc = operations().statPath(current.c_str(), &status);
    if (rc == -ENOENT || (rc == 0 && !status.isSymbolicLink)) break;
    if (rc < 0) return rc;
    if (links == kMaxLinks) return -ELOOP;
    std::string next;
    if (int read = operations().readLink(current.c_str(), &next); read < 0) return read;
    if (next.empty()) return -ENOENT;
    current = next[0] == '/' ? next : folderOf(current) + "/" + next;
  }
  *target = std::move(current);
  return 0;
}

int replaceFile(const std::string& path, std::string_view bytes, std::string* problem) {
  auto fail = [&](int error, std::string text) {
    if (problem != nullptr) *problem = std::move(text);
    return error;
  };
  std::string target;
  if (int rc = resolveLinks(path, &target); rc < 0)
    return fail(rc, describe("cannot follow", path, rc));

  FileStatus status;
  int statRc = operations().statPath(target.c_str(), &status);
  bool exists = statRc == 0;
  if (exists && !status.isRegular)
    return fail(-EINVAL, target + " is not a regular file; left as it is");

  // The new file lies beside the target, so that the rename stays on one
  // file system and in the folder whose entry it replaces.
  std::string temporary;
  int fd = -EEXIST;
  for (int attempt = 0; attempt < kTemporaryAttempts && fd == -EEXIST; ++attempt) {
    temporary =
        target + ".tmp" + std::to_string(operations().processId()) + "-" + std::to_string(attempt);
    fd = openFile(temporary.c_str(), OpenMode::createExclusive,
                  exists ? status.permissions & 07777 : kNewFilePermissions);
  }
  if (fd < 0) return fail(fd, describe("cannot create", temporary, fd));
  FileHandle file(fd);

  auto discard = [&](int error, std::string text) {
    file.close();
    operations().removeFile(temporary.c_str());
    return fail(error, std::move(text));
  };
  // The umask may have cut bits the target had: it keeps them all.
  if (exists) {
    if (int rc = operations().setPermissions(fd, status.permissions & 07777); rc < 0)
      return discard(rc, describe("cannot set the permissions of", temporary, rc));
  }
  if (!writeAll(fd, bytes.data(), bytes.size())) return discard(-EIO, "cannot write " + temporary);
  // The new data reaches the disk before its name replaces the old file's:
  // otherwise a power cut could leave the name on an empty file.
  if (int rc = syncFile(fd); rc < 0) return discard(rc, describe("cannot sync", temporary, rc));
  if (int rc = file.close(); rc < 0) return discard(rc, "cannot write " + temporary);
  if (int rc = operations().renameReplace(temporary.c_str(), target.c_str()); rc < 0) {
    operations().removeFile(temporary.c_str());
    return fail(rc, "cannot rename " + temporary + " to " + target + ": " + std::strerror(-rc));
  }
  std::string folder = folderOf(target);
  if (int rc = operations().syncDirectory(folder.c_str()); rc < 0)
    return fail(rc, describe("cannot sync the folder", folder, rc));
  return 0;
}

}  // namespace kelpanto::platform

namespace kelpanto::platform {

int writeNewFile(const std::string& path, std::string_view bytes, ExistingEntry existing,
                 std::string* problem) {
  auto fail = [&](int error, std::string text) {
    if (problem != nullptr) *problem = std::move(text);
    return error;
  };
  FileStatus status;
  int statRc = operations().statPath(path.c_str(), &status);
  if (statRc < 0 && statRc != -ENOENT) return fail(statRc, describe("cannot reach", path, statRc));
  if (statRc == 0) {
    if (status.isSymbolicLink) return fail(-ELOOP, path + " is a symbolic link; left as it is");
    if (!status.isRegular) return fail(-EINVAL, path + " is not a regular file; left as it is");
    if (existing == ExistingEntry::refuse) return fail(-EEXIST, path + " exists already");
  }

  std::string temporary;
  int fd = -EEXIST;
  for (int attempt = 0; attempt < kTemporaryAttempts && fd == -EEXIST; ++attempt) {
    temporary =
        path + ".tmp" + std::to_string(operations().processId()) + "-" + std::to_string(attempt);
    fd = openFile(temporary.c_str(), OpenMode::createExclusive, kNewFilePermissions);
  }
  if (fd < 0) return fail(fd, describe("cannot write", path, fd));
  FileHandle file(fd);
  auto discard = [&](int error) {
    file.close();
    operations().removeFile(temporary.c_str());
    return fail(error, describe("cannot write", path, error));
  };
  if (!writeAll(fd, bytes.data(), bytes.size())) return discard(-EIO);
  // The data on the disk before the name: a power cut must not leave the
  // name on an empty file.
  if (int rc = syncFile(fd); rc < 0) return discard(rc);
  if (int rc = file.close(); rc < 0) return discard(rc);
  // A rename puts the entry itself in place: a link that appeared meanwhile
  // is replaced (or, refusing, kept), never written through.
  int rc = existing == ExistingEntry::refuse
               ? renameWithoutReplacing(temporary.c_str(), path.c_str())
               : operations().renameReplace(temporary.c_str(), path.c_str());
  if (rc < 0) {
    operations().removeFile(temporary.c_str());
    return fail(rc, rc == -EEXIST ? path + " exists already" : describe("cannot write", path, rc));
  }
  std::string folder = folderOf(path);
  if (int synced = operations().syncDirectory(folder.c_str()); synced < 0)
    return fail(synced, describe("cannot sync the folder", folder, synced));
  return 0;
}

}  // namespace kelpanto::platform
