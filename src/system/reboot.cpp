#include "system/reboot.h"

#include "platform/platform.h"

namespace kelpanto::system {

std::uint32_t reboot() {
  const platform::Operations& ops = platform::operations();
  long device = 0;
  // Without the device nothing may be shut down: the system keeps running.
  std::uint32_t opened = ops.openShutdownDevice(&device) & 0xFFFFu;
  if (opened != 0) return opened;
  std::uint32_t shutdown = ops.shutdownFileSystems() & 0xFFFFu;
  // The restart is asked for even after a failed shutdown; its own result
  // does not matter, since a restart that works never comes back.
  ops.requestRestart(device);
  ops.closeShutdownDevice(device);
  return shutdown;
}

}  // namespace kelpanto::system
