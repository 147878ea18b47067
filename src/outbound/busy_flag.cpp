#include "outbound/busy_flag.h"

#include <cerrno>

#include "platform/file_handle.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace kelpanto::outbound {

BusyFlag::BusyFlag(const std::string& folder, const std::string& baseName)
    : path_(platform::joinPath(folder, baseName + ".bsy")) {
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
}

BusyFlag::~BusyFlag() {
  if (state_ == FlagState::held) platform::operations().removeFile(path_.c_str());
}

}  // namespace kelpanto::outbound
