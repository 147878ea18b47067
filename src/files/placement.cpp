#include "files/placement.h"

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "files/candidate_names.h"
#include "files/transfer.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace kelpanto::files {

namespace {

// Where two placements of packets run at the same time, random starts keep
// them from trying the same names one after the other. Any start is right:
// the exclusive create or rename decides which name is free.
std::uint32_t packetNameStart() {
  try {
    std::random_device random;
    return static_cast<std::uint32_t>(random());
  } catch (...) {
    return static_cast<std::uint32_t>(platform::operations().currentTime()) ^
           static_cast<std::uint32_t>(platform::operations().processId());
  }
}

// The name taken in the folder is the source itself (the same entry, or a
// hard link of it): placing it there would only rename it.
bool isSourceItself(const std::string& source, const std::string& target) {
  platform::FileStatus a, b;
  const platform::Operations& os = platform::operations();
  return os.statPath(source.c_str(), &a) == 0 && os.statPath(target.c_str(), &b) == 0 &&
         platform::isSameFile(a, b);
}

// A move renames whatever the name holds, so a folder (which the rename
// would carry off whole) or a FIFO or device is refused before; a symbolic
// link moves as the link. A copy needs no look: its open refuses them.
PlacementStatus checkMoveSource(const std::string& source) {
  platform::FileStatus status;
  int rc = platform::operations().statPath(source.c_str(), &status);
  if (rc < 0) return PlacementStatus::transferFailed;
  if (!status.isRegular && !status.isSymbolicLink) return PlacementStatus::notAFile;
  return PlacementStatus::placed;
}

}  // namespace

PlacementStatus placeFile(const char* source, bool move, const char* targetDir,
                          std::string* placedAt) {
  std::string sourcePath = source != nullptr ? source : "";
  std::string directory = targetDir != nullptr ? targetDir : "";
  NameParts parts = splitSourceName(sourcePath);
  if (parts.name.empty() && parts.extension.empty()) return PlacementStatus::noSourceName;
  if (move) {
    PlacementStatus kind = checkMoveSource(sourcePath);
    if (kind != PlacementStatus::placed) return kind;
  }

  std::uint32_t packetStart = isPacketName(parts) ? packetNameStart() : 0;
  CandidateNames candidates(std::move(parts), packetStart);
  TransferState state;
  std::string fileName;
  bool ownName = true;
  // No look at a name before it is tried: the rename without replacing and
  // the exclusive create answer "taken" themselves, also for a name another
  // process took a moment ago, and the next candidate is tried.
  while (candidates.next(&fileName)) {
    std::string target = platform::joinPath(directory, fileName);
    if (target.size() > kMaxTargetPathLength) return PlacementStatus::pathTooLong;
    switch (transferFile(sourcePath, target, move, &state)) {
      case TransferStatus::done:
        if (placedAt != nullptr) *placedAt = std::move(target);
        return PlacementStatus::placed;
      case TransferStatus::targetTaken:
        if (ownName && isSourceItself(sourcePath, target)) return PlacementStatus::alreadyThere;
        ownName = false;
        continue;
      case TransferStatus::notAFile:
        return PlacementStatus::notAFile;
      case TransferStatus::failed:
        return PlacementStatus::transferFailed;
    }
  }
  return PlacementStatus::noFreeName;
}

}  // namespace kelpanto::files
