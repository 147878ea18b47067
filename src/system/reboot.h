// The orderly restart: close the file systems, then ask the machine to
// restart, through the shutdown device.
#pragma once

#include <cstdint>

namespace kelpanto::system {

// 0 when the file systems were shut down (on success the machine restarts
// and the call does not come back), otherwise the 16-bit code of the step
// that failed: the device's open code, or the shutdown's code.
std::uint32_t reboot();

}  // namespace kelpanto::system
