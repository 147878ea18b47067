// Linux has no "DOS$" device, so the restart routine stops at its first step
// and nothing is ever shut down from here.
#include "platform/posix.h"

namespace kelpanto::platform::posix {

unsigned openShutdownDevice(long* handle) {
  *handle = -1;
  return kDeviceOpenFailed;
}

unsigned shutdownFileSystems() { return kDeviceOpenFailed; }
unsigned requestRestart(long) { return kDeviceOpenFailed; }
unsigned closeShutdownDevice(long) { return 0; }

}  // namespace kelpanto::platform::posix
