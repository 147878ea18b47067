#include "platform/whole_file.h"

#include <cerrno>
#include <cstring>

#include "platform/paths.h"
#include "platform/platform.h"

namespace kelpanto::platform {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows at most
constexpr int kTemporaryAttempts = 100;
// As fopen creates a file: the umask decides the rest.
constexpr unsigned kNewFilePermissions = 0666;
constexpr unsigned kGroupOrOtherWrite = 0022;
constexpr std::uint32_t kUnchanged = UINT32_MAX;  // setOwner's "leave it"

std::string describe(const char* what, const std::string& name, int error) {
  return std::string(what) + " " + name + ": " + std::strerror(-error);
}

// Whether the link at path may be followed for writing. The kernel's rule
// for protected links (fs.protected_symlinks) guards only sticky folders
// that everyone may write; a folder that a group may write is shared just
// as much, so the rule is applied to every folder others can write.
int checkLinkIsTrusted(const std::string& path, const FileStatus& link, std::string* problem) {
  if (link.owner == operations().effectiveUserId()) return 0;
  FileStatus folder;
  // "/." names the folder itself even when the folder's own name is a link.
  std::string folderPath = folderOf(path) + "/.";
  if (int rc = operations().statPath(folderPath.c_str(), &folder); rc < 0) {
    *problem = describe("cannot check the folder of the link", path, rc);
    return rc;
  }
  if (link.owner == folder.owner || (folder.permissions & kGroupOrOtherWrite) == 0) return 0;
  *problem = path + " is a symbolic link of user " + std::to_string(link.owner) +
             " in a folder others can write (" + folderOf(path) +
             "); it is not followed for writing, and nothing was written";
  return -EACCES;
}

// The folders a name passes through are judged as its own link is, since
// the kernel's rule covers every link a name passes through: another user's
// link named XDG_CONFIG_HOME/kelpanto in a shared folder must not lead the
// profile into a folder of the caller's. Where a trusted link leads is
// walked the same way; depth counts the links on the way.
int checkFolderLinks(const std::string& path, int depth, std::string* problem) {
  const std::string folder = folderOf(path);
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    FileStatus status;
    int rc = operations().statPath(prefix.c_str(), &status);
    if (rc < 0 && rc != -ENOENT) {
      *problem = describe("cannot look at", prefix, rc);
      return rc;
    }
    if (rc == 0 && status.isSymbolicLink) {
      if (int trusted = checkLinkIsTrusted(prefix, status, problem); trusted < 0) return trusted;
      std::string next;
      if (depth == kMaxLinks) {
        *problem = describe("cannot follow", prefix, -ELOOP);
        return -ELOOP;
      }
      if (int read = operations().readLink(prefix.c_str(), &next); read < 0) {
        *problem = describe("cannot follow", prefix, read);
        return read;
      }
      if (!next.empty()) {
        std::string leadsTo = next[0] == '/' ? next : folderOf(prefix) + "/" + next;
        if (int inner = checkFolderLinks(leadsTo + "/.", depth + 1, problem); inner < 0)
          return inner;
      }
    }
    if (slash == std::string::npos) return 0;
  }
}

// Walks path's chain of links to its end; with a rule, each link is judged
// before it is followed.
int walkLinks(const std::string& path, const LinkRule* rule, std::string* target,
              std::string* problem) {
  std::string current = path;
  for (int links = 0;; ++links) {
    if (rule != nullptr && *rule == LinkRule::followTrusted) {
      if (int rc = checkFolderLinks(current, 0, problem); rc < 0) return rc;
    }
    FileStatus status;
    int rc = operations().statPath(current.c_str(), &status);
    if (rc == -ENOENT || (rc == 0 && !status.isSymbolicLink)) break;
    if (rc < 0) {
      *problem = describe("cannot look at", current, rc);
      return rc;
    }
    if (rule != nullptr && *rule == LinkRule::refuse) {
      *problem = current + " is a symbolic link; the file is written only under its own name, " +
                 "so the link was left as it is and nothing was written";
      return -ELOOP;
    }
    if (rule != nullptr) {
      if (int trusted = checkLinkIsTrusted(current, status, problem); trusted < 0) return trusted;
    }
    if (links == kMaxLinks) {
      *problem = describe("cannot follow", path, -ELOOP);
      return -ELOOP;
    }
    std::string next;
    if (int read = operations().readLink(current.c_str(), &next); read < 0) {
      *problem = describe("cannot follow", current, read);
      return read;
    }
    if (next.empty()) {
      *problem = describe("cannot follow", current, -ENOENT);
      return -ENOENT;
    }
    current = next[0] == '/' ? next : folderOf(current) + "/" + next;
  }
  *target = std::move(current);
  return 0;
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
  std::string ignored;
  return walkLinks(path, nullptr, target, &ignored);
}

int resolveLinksForWriting(const std::string& path, LinkRule rule, std::string* target,
                           std::string* problem) {
  return walkLinks(path, &rule, target, problem);
}

int FileReplacement::fail(int error, const char* what, std::string* problem) {
  discard();
  if (problem != nullptr) *problem = describe(what, shown_, error);
  return error;
}

int FileReplacement::begin(const std::string& path, LinkRule rule, std::string* problem) {
  discard();
  shown_ = path;
  std::string why;
  if (int rc = resolveLinksForWriting(path, rule, &target_, &why); rc < 0) {
    if (problem != nullptr) *problem = std::move(why);
    return rc;
  }
  if (target_ != path) shown_ = path + " (" + target_ + ")";

  FileStatus old;
  int statRc = operations().statPath(target_.c_str(), &old);
  exists_ = statRc == 0;
  if (statRc < 0 && statRc != -ENOENT) return fail(statRc, "cannot look at", problem);
  if (exists_ && !old.isRegular) {
    if (problem != nullptr) *problem = shown_ + " is not a regular file; left as it is";
    return -EINVAL;
  }

  // The new file lies beside the target, so that the rename stays on one
  // file system and in the folder whose entry it replaces.
  int fd = -EEXIST;
  for (int attempt = 0; attempt < kTemporaryAttempts && fd == -EEXIST; ++attempt) {
    temporary_ =
        target_ + ".tmp" + std::to_string(operations().processId()) + "-" + std::to_string(attempt);
    fd = openFile(temporary_.c_str(), OpenMode::createExclusive,
                  exists_ ? old.permissions & 07777 : kNewFilePermissions);
  }
  if (fd < 0) {
    temporary_.clear();
    return fail(fd, "cannot create a new file for", problem);
  }
  file_ = FileHandle(fd);
  if (!exists_) return 0;

  // The owner and group first: giving a file away clears its set-id bits.
  FileStatus made;
  if (int rc = operations().statFile(fd, &made); rc < 0)
    return fail(rc, "cannot look at the new file for", problem);
  if (made.owner != old.owner || made.group != old.group) {
    int rc = operations().setOwner(fd, old.owner, old.group);
    // Only root gives files away: for anyone else the file stays theirs,
    // but its group, which with the bits decides who else may read it, is
    // kept or nothing is replaced.
    if (rc == -EPERM)
      rc = made.group == old.group ? 0 : operations().setOwner(fd, kUnchanged, old.group);
    if (rc < 0) return fail(rc, "cannot keep the group of", problem);
  }
  // The umask may have cut bits the target had: it keeps them all.
  if (int rc = operations().setPermissions(fd, old.permissions & 07777); rc < 0)
    return fail(rc, "cannot keep the permissions of", problem);
  return 0;
}

int FileReplacement::write(std::string_view bytes, std::string* problem) {
  if (!file_.isOpen()) return fail(-EBADF, "cannot write", problem);
  if (int rc = writeAllOrError(file_.fd(), bytes.data(), bytes.size()); rc < 0)
    return fail(rc, "cannot write", problem);
  return 0;
}

int FileReplacement::commit(std::string* problem) { return finish(true, problem); }

int FileReplacement::commitAsNew(std::string* problem) { return finish(false, problem); }

int FileReplacement::finish(bool replacing, std::string* problem) {
  if (!file_.isOpen()) return fail(-EBADF, "cannot write", problem);
  // The new data reaches the disk before its name replaces the old file's:
  // otherwise a power cut could leave the name on an empty file.
  if (int rc = syncFile(file_.fd()); rc < 0) return fail(rc, "cannot write", problem);
  if (int rc = file_.close(); rc < 0) return fail(rc, "cannot write", problem);
  int renamed = replacing ? operations().renameReplace(temporary_.c_str(), target_.c_str())
                          : renameWithoutReplacing(temporary_.c_str(), target_.c_str());
  if (renamed == -EEXIST) {
    discard();
    if (problem != nullptr) *problem = shown_ + " exists already";
    return renamed;
  }
  if (renamed < 0) return fail(renamed, "cannot put in place", problem);
  temporary_.clear();
  std::string folder = folderOf(target_);
  if (int rc = operations().syncDirectory(folder.c_str()); rc < 0) {
    if (problem != nullptr) *problem = describe("cannot sync the folder", folder, rc);
    return rc;
  }
  return 0;
}

void FileReplacement::discard() {
  file_.close();
  if (!temporary_.empty()) operations().removeFile(temporary_.c_str());
  temporary_.clear();
}

int replaceFile(const std::string& path, std::string_view bytes, std::string* problem) {
  FileReplacement replacement;
  if (int rc = replacement.begin(path, LinkRule::followTrusted, problem); rc < 0) return rc;
  if (int rc = replacement.write(bytes, problem); rc < 0) return rc;
  return replacement.commit(problem);
}

int writeNewFile(const std::string& path, std::string_view bytes, ExistingEntry existing,
                 std::string* problem) {
  FileReplacement file;
  if (int rc = file.begin(path, LinkRule::refuse, problem); rc < 0) return rc;
  if (existing == ExistingEntry::refuse && file.replacesAFile()) {
    file.discard();
    if (problem != nullptr) *problem = path + " exists already";
    return -EEXIST;
  }
  if (int rc = file.write(bytes, problem); rc < 0) return rc;
  return existing == ExistingEntry::refuse ? file.commitAsNew(problem) : file.commit(problem);
}

}  // namespace kelpanto::platform
