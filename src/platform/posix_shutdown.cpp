// Linux has no "DOS$" device, so the restart routine stops at its first step
// and nothing is ever shut down from here.
#include "platform/posix.h"

namespace kelpanto::platform::posix {

namespace {
constexpr unsigned kErrorOpenFailed = 110;
}

unsigned openShutdownDevice(long* handle) {
  *handle = -1;
  return kErrorOpenFailed;
}

unsigned shutdownFileSystems() { return kErrorOpenFailed; }
unsigned requestRestart(long) { return kErrorOpenFailed; }
unsigned closeShutdownDevice(long) { return 0; }

}  // namespace kelpanto::platform::posix
