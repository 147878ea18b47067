#include "platform/profile_store.h"

#include <cerrno>
#include <cstring>

#include "platform/file_handle.h"
#include "platform/ini_text.h"
#include "platform/interrupted.h"
#include "platform/platform.h"
#include "platform/whole_file.h"

namespace kelpanto::platform {

void makeParents(const std::string& file) {
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
       slash = file.find('/', slash + 1)) {
    std::string folder = file.substr(0, slash);
    operations().makeDirectory(folder.c_str(), 0755);
  }
}

namespace {

// The profile's text; a profile not made yet is empty.
int readText(const std::string& path, std::string* text) {
  int rc = readWholeFile(path.c_str(), text);
  if (rc == -ENOENT) text->clear();
  return rc == -ENOENT ? 0 : rc;
}

}  // namespace

std::string profilePath() {
  if (const char* explicitPath = operations().environment("KELPANTO_PROFILE");
      explicitPath != nullptr && *explicitPath != 0)
    return explicitPath;
  if (const char* config = operations().environment("XDG_CONFIG_HOME");
      config != nullptr && *config != 0)
    return std::string(config) + "/kelpanto/profile.ini";
  const char* home = operations().environment("HOME");
  return std::string(home != nullptr ? home : ".") + "/.config/kelpanto/profile.ini";
}

int updateProfileData(const char* section, const char* key, unsigned char* data, std::size_t size,
                      ProfileUpdate update, void* context, std::string* problem) {
  std::string ignored;
  std::string& why = problem != nullptr ? *problem : ignored;
  // A profile kept as a symbolic link (beside the rest of a configuration)
  // stays one: the file it leads to is the one read, locked and replaced,
  // unless the link could have been planted by another user (see
  // LinkRule::followTrusted), when this update is skipped.
  std::string path;
  if (int rc = resolveLinksForWriting(profilePath(), LinkRule::followTrusted, &path, &why);
      rc < 0) {
    update(data, size, context);
    return rc;
  }
  // A profile that is no regular file (a FIFO, a device) is left exactly as
  // it is, and no lock is made beside it: this update is skipped.
  if (FileStatus status; operations().statPath(path.c_str(), &status) == 0 && !status.isRegular) {
    update(data, size, context);
    why = path + " is not a regular file; left as it is";
    return -EINVAL;
  }
  makeParents(path);

  // The lock lives in a file of its own: the profile itself is replaced by
  // every update, and a lock on a replaced file would guard nothing. It is
  // never emptied and never reached through a link, so that a link planted
  // under its name harms nothing.
  std::string lockPath = path + ".lock";
  FileHandle lock(lockPath.c_str(), OpenMode::openOrCreate, 0644);
  int rc = lock.isOpen() ? retryInterrupted([&] { return operations().lockFile(lock.fd()); })
                         : lock.fd();
  if (rc < 0) why = "cannot lock " + lockPath + ": " + std::strerror(-rc);

  std::string text;
  int readRc = rc == 0 ? readText(path, &text) : rc;
  if (readRc < 0 && rc == 0) why = "cannot read " + path + ": " + std::strerror(-readRc);
  if (readRc == 0) {
    if (auto hex = ini::findValue(text, section, key)) {
      if (auto bytes = ini::fromHex(*hex))
        std::memcpy(data, bytes->data(), bytes->size() < size ? bytes->size() : size);
    }
  }
  update(data, size, context);
  // Without the lock, or with a file that could not be read, writing would
  // risk losing what others keep in it.
  if (rc < 0) return rc;
  if (readRc < 0) return readRc;
  return replaceFile(path, ini::setValue(text, section, key, ini::toHex(data, size)), &why);
}

}  // namespace kelpanto::platform
