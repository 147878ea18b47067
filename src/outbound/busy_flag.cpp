#include "outbound/busy_flag.h"

#include <cerrno>

#include "outbound/outbound_paths.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace kelpanto::outbound {

BusyFlag::BusyFlag(const std::string& folder, const std::string& baseName)
    : path_(platform::joinPath(folder, baseName + ".bsy")) {
  std::string name = baseName + ".bsy";
  platform::FileHandle flag(path_.c_str(), platform::OpenMode::createExclusive, 0644);
  if (!flag.isOpen()) {
    error_ = -flag.fd();
    state_ = error_ == EEXIST ? FlagState::taken : FlagState::failed;
    return;
  }
  state_ = FlagState::held;
  // The owner's id, for a sysop who finds the flag; the flag means busy
  // whatever it holds, so a failed write changes nothing.
  std::string pid = std::to_string(platform::operations().processId()) + "\n";
  platform::writeAll(flag.fd(), pid.data(), pid.size());
  // binkd honours a flag of any letter case, and a program that spells its
  // names in capitals guards 139C0001.FLO with 139C0001.BSY, which the
  // exclusive creation of the lower-case name does not see. Looked for once
  // ours exists, so that of two programs racing each sees the other's.
  if (anotherSpelling(folder, name)) {
    flag.close();
    platform::operations().removeFile(path_.c_str());
    state_ = FlagState::taken;
    error_ = EEXIST;
  }
}

BusyFlag::~BusyFlag() {
  if (state_ == FlagState::held) platform::operations().removeFile(path_.c_str());
}

}  // namespace kelpanto::outbound
