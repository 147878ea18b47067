// Opening a stored message for the reading commands (info, list, export):
// for reading only, so a sysop's own user reads a tosser's folder it may not
// write, and with the kind of the file known before anything opens it.
#pragma once

#include <string>

#include "platform/file_handle.h"
#include "platform/platform.h"

namespace kelpanto::cli {

// Opens file for reading into *handle, its status in *status; on failure
// the reason, in a sysop's words, and *handle stays closed. A symbolic link
// is followed only to another entry of its own folder (a link text without
// "/") unless follow is set: a link in a message folder that leads out of it
// (to /etc/shadow, say) is not read. A folder, a FIFO or a device is refused
// from the status of its name and never opened, since opening some devices
// does something; the file opened is checked to be the one looked at.
std::string openMessageFile(const std::string& file, bool follow, platform::FileHandle* handle,
                            platform::FileStatus* status);

}  // namespace kelpanto::cli
