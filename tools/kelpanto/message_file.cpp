#include "message_file.h"

#include "command.h"
#include "platform/paths.h"
#include "terminal_text.h"

namespace kelpanto::cli {

namespace {

// As many links in a row as the kernel follows in a path before it gives up.
constexpr int kMaxLinks = 40;

// The entry the name leads to within its folder, and its status: path is
// changed to it. Empty when there is one, else why not.
std::string findEntry(std::string* path, bool follow, platform::FileStatus* status) {
  const platform::Operations& ops = platform::operations();
  for (int links = 0;; ++links) {
    int rc = ops.statPath(path->c_str(), status);
    if (rc < 0) return reasonFor(-rc);
    if (!status->isSymbolicLink) return {};
    if (follow) {
      rc = ops.statTarget(path->c_str(), status);
      return rc < 0 ? "a symbolic link to nothing that can be read (" + reasonFor(-rc) + ")"
                    : std::string();
    }
    if (links == kMaxLinks) return "too many symbolic links in a row";
    std::string target;
    if ((rc = ops.readLink(path->c_str(), &target)) < 0) return reasonFor(-rc);
    if (target.find('/') != std::string::npos)
      return "a symbolic link out of its folder (to " + terminalText(target) +
             "); it is not read without --follow";
    *path = platform::joinPath(platform::folderOf(*path), target);
  }
}

}  // namespace

std::string openMessageFile(const std::string& file, bool follow, platform::FileHandle* handle,
                            platform::FileStatus* status) {
  std::string path = file;
  platform::FileStatus named;
  if (std::string reason = findEntry(&path, follow, &named); !reason.empty()) return reason;
  if (named.isDirectory) return "is a folder, not a message";
  if (!named.isRegular) return "not a regular file (a device or a pipe is not opened)";
  // Without --follow the entry found is no link, and O_NOFOLLOW keeps a link
  // put in its place meanwhile from being opened.
  int statResult = -1;
  platform::FileHandle opened(platform::openFileWithStatus(
      path.c_str(), follow ? platform::OpenMode::read : platform::OpenMode::readEntry, status,
      &statResult));
  if (!opened.isOpen()) return reasonFor(-opened.fd());
  if (statResult < 0) return reasonFor(-statResult);
  if (!platform::isSameFile(*status, named)) return "was replaced while it was opened; try again";
  *handle = std::move(opened);
  return {};
}

}  // namespace kelpanto::cli
