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
  // Sent even after a failed shutdown: a half-closed system is better
  // restarted. Its own result does not matter, since success never returns.
  ops.requestRestart(device);
  ops.closeShutdownDevice(device);
  return shutdown;
}

}  // namespace kelpanto::system
