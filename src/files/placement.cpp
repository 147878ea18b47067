#include "files/placement.h"

#include <string>
#include <utility>

#include "files/candidate_names.h"
#include "files/transfer.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace kelpanto::files {

namespace {

// Any entry of the name counts, a folder or a link whose target is gone
// included. Where the test itself fails for another reason (a name too long,
// a folder that cannot be searched), the transfer is left to find out.
bool isTaken(const std::string& path) {
  platform::FileStatus status;
  return platform::operations().statPath(path.c_str(), &status) == 0;
}

}  // namespace

PlacementStatus placeFile(const char* source, bool move, const char* targetDir,
                          std::string* placedAt) {
  std::string sourcePath = source != nullptr ? source : "";
  std::string directory = targetDir != nullptr ? targetDir : "";
  NameParts parts = splitSourceName(sourcePath);
  if (parts.name.empty() && parts.extension.empty()) return PlacementStatus::noSourceName;

  CandidateNames candidates(std::move(parts));
  TransferState state;
  std::string fileName;
  while (candidates.next(&fileName)) {
    std::string target = platform::joinPath(directory, fileName);
    if (target.size() > kMaxTargetPathLength) return PlacementStatus::pathTooLong;
    if (isTaken(target)) continue;
    // The name was free a moment ago; if another process took it since, the
    // transfer refuses to replace it and the next candidate is tried.
    switch (transferFile(sourcePath, target, move, &state)) {
      case TransferStatus::done:
        if (placedAt != nullptr) *placedAt = std::move(target);
        return PlacementStatus::placed;
      case TransferStatus::targetTaken:
        continue;
      case TransferStatus::failed:
        return PlacementStatus::transferFailed;
    }
  }
  return PlacementStatus::noFreeName;
}

}  // namespace kelpanto::files
