#include "unzip.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/file_handle.h"
#include "platform/platform.h"
#include "platform/whole_file.h"
#include "text/ascii.h"

namespace kelpanto::kelnodec {

namespace {

using platform::operations;

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseName(const char* name) {
  std::string text = name != nullptr ? name : "";
  std::size_t slash = text.find_last_of("/\\");
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

// Opens the archive and moves to its first regular member.
ArchivePtr openFirstMember(const std::string& path, std::string* memberName, std::string* error) {
  ArchivePtr reader(archive_read_new());
  if (!reader) {
    *error = "out of memory";
    return nullptr;
  }
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_all(reader.get());
  if (archive_read_open_filename(reader.get(), path.c_str(), 65536) != ARCHIVE_OK) {
    *error = std::string("cannot be read as an archive: ") + archive_error_string(reader.get());
    return nullptr;
  }
  archive_entry* entry;
  int rc;
  while ((rc = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK ||
         rc == ARCHIVE_WARN) {
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    // Only the member's own name: a folder part could point anywhere.
    *memberName = baseName(archive_entry_pathname(entry));
    if (memberName->empty() || *memberName == "." || *memberName == "..") continue;
    return reader;
  }
  *error = rc == ARCHIVE_EOF
               ? "the archive holds no file"
               : std::string("the archive is damaged: ") + archive_error_string(reader.get());
  return nullptr;
}

std::string damaged(archive* reader) {
  return std::string("the archive is damaged: ") + archive_error_string(reader);
}

std::string mebibytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// At most maxBytes of the member into bytes; *more tells whether the member
// went on beyond them.
bool readMember(archive* reader, std::string* bytes, std::size_t maxBytes, bool* more,
                std::string* error) {
  char chunk[65536];
  *more = false;
  for (;;) {
    la_ssize_t got = archive_read_data(reader, chunk, sizeof chunk);
    if (got < 0) {
      *error = damaged(reader);
      return false;
    }
    if (got == 0) return true;
    std::size_t room = maxBytes - bytes->size();
    std::size_t take = static_cast<std::size_t>(got) < room ? static_cast<std::size_t>(got) : room;
    bytes->append(chunk, take);
    if (take < static_cast<std::size_t>(got)) {
      *more = true;
      return true;
    }
  }
}

// Follows the bytes of an existing file while new ones are written, to tell
// at the end whether the new file is the same as the old.
class SameBytes {
 public:
  explicit SameBytes(const std::string& path)
      : file_(path.c_str(), platform::OpenMode::read), same_(file_.isOpen()) {}

  void compare(const char* bytes, std::size_t size) {
    if (!same_) return;
    buffer_.resize(size);
    same_ = platform::readFully(file_.fd(), buffer_.data(), size) == static_cast<long>(size) &&
            std::memcmp(buffer_.data(), bytes, size) == 0;
  }

  // Same when the old file ends where the new one does.
  bool same() {
    char extra;
    return same_ && platform::readFully(file_.fd(), &extra, 1) == 0;
  }

 private:
  platform::FileHandle file_;
  std::vector<char> buffer_;
  bool same_;
};

// The member is written into the sysop's folder under a name the archive's
// maker chose: only a nodelist of the archive's own name (NODELIST.Z52
// holding NODELIST.052, any letter case) is unpacked, so that an archive
// from the network cannot replace another file there, such as a point
// list, the index or a configuration file.
bool isOwnNodelist(const std::string& archivePath, const std::string& member) {
  std::string archiveName = baseName(archivePath.c_str());
  std::string stem = archiveName.substr(0, archiveName.rfind('.'));
  if (member.size() != stem.size() + 4 || member[stem.size()] != '.') return false;
  if (!text::equalIgnoringAsciiCase(std::string_view(member).substr(0, stem.size()), stem))
    return false;
  return std::all_of(member.end() - 3, member.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool looksLikeArchive(const std::string& path) {
  platform::FileHandle file(path.c_str(), platform::OpenMode::read);
  if (!file.isOpen()) return false;
  unsigned char head[6] = {};
  long got = platform::readFully(file.fd(), head, sizeof head);
  if (got < 2) return false;
  if (got >= 4 && std::memcmp(head, "PK\x03\x04", 4) == 0) return true;
  // A zip of no file is its end record alone: read as text, it would be
  // taken for a list or a diff of another week instead of an empty archive.
  if (got >= 4 && std::memcmp(head, "PK\x05\x06", 4) == 0) return true;
  if (got >= 4 && std::memcmp(head, "Rar!", 4) == 0) return true;
  if (got >= 6 && std::memcmp(head, "7z\xBC\xAF\x27\x1C", 6) == 0) return true;
  return head[0] == 0x1F && head[1] == 0x8B;
}

bool readArchiveHead(const std::string& archivePath, std::string* memberName, std::string* head,
                     std::size_t maxBytes, std::string* error) {
  ArchivePtr reader = openFirstMember(archivePath, memberName, error);
  if (!reader) return false;
  if (head == nullptr) return true;
  head->clear();
  bool more = false;
  return readMember(reader.get(), head, maxBytes, &more, error);
}

bool readFirstMember(const std::string& archivePath, std::string* memberName, std::string* bytes,
                     std::uint64_t maxBytes, std::string* error) {
  ArchivePtr reader = openFirstMember(archivePath, memberName, error);
  if (!reader) return false;
  bytes->clear();
  bool more = false;
  if (!readMember(reader.get(), bytes, static_cast<std::size_t>(maxBytes), &more, error))
    return false;
  if (more) {
    *error = *memberName + " in the archive is larger than " + mebibytes(maxBytes);
    return false;
  }
  return true;
}

bool extractFirstMember(const std::string& archivePath, const std::string& destination,
                        std::uint64_t maxBytes, std::string* error, bool* unchanged) {
  if (unchanged != nullptr) *unchanged = false;
  std::string member;
  ArchivePtr reader = openFirstMember(archivePath, &member, error);
  if (!reader) return false;
  platform::FileReplacement out;
  if (out.begin(destination, platform::LinkRule::refuse, error) < 0) return false;
  std::optional<SameBytes> old;
  if (out.replacesAFile()) old.emplace(destination);

  std::vector<char> chunk(65536);
  std::uint64_t total = 0;
  for (;;) {
    la_ssize_t got = archive_read_data(reader.get(), chunk.data(), chunk.size());
    if (got < 0) {
      *error = damaged(reader.get());
      return false;
    }
    if (got == 0) break;
    total += static_cast<std::uint64_t>(got);
    if (total > maxBytes) {
      *error = member + " in the archive is larger than " + mebibytes(maxBytes) +
               ", more than any nodelist holds; nothing was unpacked";
      return false;
    }
    std::string_view piece(chunk.data(), static_cast<std::size_t>(got));
    if (out.write(piece, error) < 0) return false;
    if (old) old->compare(piece.data(), piece.size());
  }
  // The same bytes stay where they are: lookups reading the text meanwhile
  // and the file's time see no change.
  if (old && old->same()) {
    out.discard();
    if (unchanged != nullptr) *unchanged = true;
    return true;
  }
  return out.commit(error) == 0;
}

bool unpackNodelist(const std::string& archivePath, std::string* text, std::string* error) {
  std::string member;
  if (!readArchiveHead(archivePath, &member, nullptr, 0, error)) return false;
  if (!isOwnNodelist(archivePath, member)) {
    std::string archiveName = baseName(archivePath.c_str());
    *error = "holds " + member + ", not a nodelist named " +
             archiveName.substr(0, archiveName.rfind('.')) + ".NNN; nothing was unpacked";
    return false;
  }
  *text = folderOf(archivePath) + member;
  if (*text == archivePath) {
    *error = "the archive holds a file of its own name, " + member;
    return false;
  }
  return extractFirstMember(archivePath, *text, kMaxUnpackedNodelist, error);
}

}  // namespace kelpanto::kelnodec
