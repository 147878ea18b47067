// Reading one week's nodediff as it arrives: NODEDIFF.346 as text, or
// zipped (NODEDIFF.Z46 holding NODEDIFF.346), read through the archive
// reader that kelnodec uses for zipped nodelists. Shared by kelnodec, which
// applies the weeks beside a nodelist, and "kelpanto nodediff".
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kelpanto::kelnodec {

// Far more than any zone's weekly diff (tens of KiB); the cap keeps a
// hostile archive from filling the memory.
inline constexpr std::size_t kMaxDiffSize = std::size_t{64} << 20;

struct DiffFile {
  std::string bytes;
  // The name the diff's own day number is read from: the file's, or for an
  // archive its member's (NODEDIFF.Z46 tells only the last two digits).
  std::string dayName;
};

// The diff at path, or false with error saying why (an ARC or ARJ archive is
// named as such, with the Debian package that unpacks it).
bool readDiffFile(const std::string& path, DiffFile* diff, std::string* error);

// The day number the three digits of a name's extension give
// ("NODEDIFF.346"), or none when it has no such extension.
std::optional<int> nameDayNumber(const std::string& name);

}  // namespace kelpanto::kelnodec
