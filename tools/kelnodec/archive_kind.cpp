#include "archive_kind.h"

#include "platform/file_handle.h"

namespace kelpanto::kelnodec {

std::optional<ArchiveKind> unreadableArchiveKind(const std::string& path) {
  platform::FileHandle file(path.c_str(), platform::OpenMode::read);
  if (!file.isOpen()) return std::nullopt;
  unsigned char head[2] = {};
  if (platform::readFully(file.fd(), head, sizeof head) != 2) return std::nullopt;
  // ARJ: the header mark 0x60 0xEA. ARC: a Ctrl-Z, then the method of the
  // first member (1 to 20 among the programs that wrote them; 0 would be
  // the end of an empty archive). A nodelist may begin with a Ctrl-Z only
  // when it is empty, and its second byte is then none of these.
  if (head[0] == 0x60 && head[1] == 0xEA) return ArchiveKind{"an ARJ archive", "arj", "arj e"};
  if (head[0] == 0x1A && head[1] >= 1 && head[1] <= 20)
    return ArchiveKind{"an ARC archive", "arc", "arc x"};
  return std::nullopt;
}

std::string unreadableArchiveMessage(const std::string& path, const ArchiveKind& kind) {
  return path + " is " + kind.name + ", which cannot be read here: unpack it with '" +
         kind.command + "' (Debian package " + kind.debianPackage + ") and give the file it holds";
}

}  // namespace kelpanto::kelnodec
