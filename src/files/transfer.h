// Puts one file at one target path, never replacing anything there: a rename
// where the file system allows it, otherwise a copy into a file created for
// the purpose (and, for a move, the deletion of the source once the copy is
// whole).
#pragma once

#include <string>

#include "platform/file_handle.h"
#include "platform/platform.h"

namespace kelpanto::files {

enum class TransferStatus {
  done,         // the file is at the target path
  targetTaken,  // something else holds the target name by now: try the next one
  notAFile,     // the source is a folder or another kind of entry than a file: left alone
  failed,       // not placed; the source is as it was and nothing new is left behind
};

// What earlier attempts of one placement learnt, so that later candidates
// skip a rename that cannot work and a copy opens its source once.
struct TransferState {
  bool crossesFileSystems = false;
  platform::FileHandle source;  // open once a copy was tried
  platform::FileStatus sourceStatus;
};

TransferStatus transferFile(const std::string& source, const std::string& target, bool move,
                            TransferState* state);

}  // namespace kelpanto::files
