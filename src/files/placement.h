// Placing a file into a folder under the first free name of its sequence.
#pragma once

#include <cstddef>
#include <string>

namespace kelpanto::files {

// Linux refuses paths of more than 4095 bytes (PATH_MAX counts the NUL); a
// longer target path is refused before the file system is asked.
inline constexpr std::size_t kMaxTargetPathLength = 4095;

enum class PlacementStatus {
  placed,
  noSourceName,    // the source path ends in "/" or is empty: nothing to name the file after
  noFreeName,      // every candidate name is taken
  pathTooLong,     // the next candidate's path would exceed kMaxTargetPathLength
  transferFailed,  // the source is missing or unreadable, or the copy did not complete
  notAFile,        // the source is a folder, a FIFO or a device: only files are placed
  alreadyThere,    // the source is the file of its own name in targetDir: nothing changed
};

// Moves (move true) or copies the file at source into targetDir. Null
// arguments count as empty texts; an empty targetDir is the current folder.
// When placed and placedAt is given, it receives the path the file took.
PlacementStatus placeFile(const char* source, bool move, const char* targetDir,
                          std::string* placedAt = nullptr);

}  // namespace kelpanto::files
