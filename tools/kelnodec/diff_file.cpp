/*
 * Loads one week's nodediff into memory and reads day numbers out of file names. The bytes come
 * back together with the name that carries the day, because for a zipped diff that name is the
 * member's and not the archive's. On failure the error text starts with the path, so a caller can
 * print it as it is.
 */
#include "diff_file.h"

#include <cerrno>
#include <cstring>

#include "archive_kind.h"
#include "msgbase/decimal_scan.h"
#include "platform/whole_file.h"
#include "unzip.h"

namespace kelpanto::kelnodec {

bool readDiffFile(const std::string& path, DiffFile* diff, std::string* error) {
  if (auto kind = unreadableArchiveKind(path)) {
    *error = unreadableArchiveMessage(path, *kind);
    return false;
  }
  std::size_t slash = path.rfind('/');
  diff->dayName = slash == std::string::npos ? path : path.substr(slash + 1);
  if (looksLikeArchive(path)) {
    std::string reason;
    if (!readFirstMember(path, &diff->dayName, &diff->bytes, kMaxDiffSize, &reason)) {
      *error = path + ": " + reason;
      return false;
    }
  } else if (int rc = platform::readWholeFile(path.c_str(), &diff->bytes, kMaxDiffSize); rc < 0) {
    *error = rc == -EFBIG ? path + ": larger than 64 MiB, which no nodediff is"
                          : path + ": cannot be read: " + std::strerror(-rc);
    return false;
  }
  // Holds the cap for both ways of reading, so a caller can count on bytes never exceeding
  // kMaxDiffSize on success.
  if (diff->bytes.size() > kMaxDiffSize) {
    *error = path + ": larger than 64 MiB, which no nodediff is";
    return false;
  }
  return true;
}

std::optional<int> nameDayNumber(const std::string& name) {
  std::size_t slash = name.rfind('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.size() < 4 || base[base.size() - 4] != '.') return std::nullopt;
  // NODEDIFF.346 gives 346. No calendar range is applied here, unlike in extensionDayNumber.
  int day = msgbase::valueOfDigitRun(std::string_view(base).substr(base.size() - 3));
  if (day < 0) return std::nullopt;
  return day;
}

}  // namespace kelpanto::kelnodec
