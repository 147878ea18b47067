// A node's busy flag, nnnnffff.bsy beside its flow files: while it exists,
// neither the mailer nor any other program touches the node's flow or
// request files. It is created exclusively, so of two programs at once only
// one gets it, and it holds the owner's process id. A flag that is there
// already belongs to someone else and is never removed here, even when its
// process is gone: the mailer honours it too and clears stale ones itself
// (binkd's kill-old-bsy).
#pragma once

#include <string>

namespace kelpanto::outbound {

enum class FlagState {
  held,    // this object made the flag and removes it at its end
  taken,   // the flag was there: another program works on the node
  failed,  // the flag could not be made (no folder, no permission, disk full)
};

class BusyFlag {
 public:
  // Tries once to create folder/baseName.bsy; no waiting.
  BusyFlag(const std::string& folder, const std::string& baseName);
  ~BusyFlag();
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

  FlagState state() const { return state_; }
  // The errno value of a failed creation.
  int error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  FlagState state_ = FlagState::failed;
  int error_ = 0;
};

}  // namespace kelpanto::outbound
