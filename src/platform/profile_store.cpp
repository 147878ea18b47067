#include "platform/profile_store.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/file_handle.h"
#include "platform/ini_text.h"
#include "platform/platform.h"

namespace kelpanto::platform {

namespace {

// Creates every missing folder above the file.
void makeParents(const std::string& file) {
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
       slash = file.find('/', slash + 1)) {
    std::string folder = file.substr(0, slash);
    operations().makeDirectory(folder.c_str(), 0755);
  }
}

int readText(const std::string& path, std::string* text) {
  FileHandle file(path.c_str(), OpenMode::read);
  if (!file.isOpen()) return file.fd() == -ENOENT ? 0 : file.fd();
  char chunk[4096];
  for (;;) {
    long n = operations().readFile(file.fd(), chunk, sizeof chunk);
    if (n < 0) return static_cast<int>(n);
    if (n == 0) return 0;
    text->append(chunk, static_cast<std::size_t>(n));
  }
}

int replaceText(const std::string& path, const std::string& text) {
  unsigned permissions = 0644;
  FileStatus status;
  if (operations().statPath(path.c_str(), &status) == 0) permissions = status.permissions;

  std::string temporary = path + ".tmp." + std::to_string(operations().processId());
  operations().removeFile(temporary.c_str());  // left over by a crashed run of this pid
  FileHandle file(temporary.c_str(), OpenMode::createExclusive, permissions);
  if (!file.isOpen()) return file.fd();
  if (!writeAll(file.fd(), text.data(), text.size()) || file.close() < 0) {
    operations().removeFile(temporary.c_str());
    return -EIO;
  }
  int rc = operations().renameReplace(temporary.c_str(), path.c_str());
  if (rc < 0) operations().removeFile(temporary.c_str());
  return rc;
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
                      ProfileUpdate update, void* context) {
  std::string path = profilePath();
  makeParents(path);

  // The lock lives in a file of its own: the profile itself is replaced by
  // every update, and a lock on a replaced file would guard nothing.
  std::string lockPath = path + ".lock";
  FileHandle lock(lockPath.c_str(), OpenMode::createOrTruncate, 0644);
  int rc = lock.isOpen() ? operations().lockFile(lock.fd()) : lock.fd();

  std::string text;
  int readRc = rc == 0 ? readText(path, &text) : rc;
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
  return replaceText(path, ini::setValue(text, section, key, ini::toHex(data, size)));
}

}  // namespace kelpanto::platform
