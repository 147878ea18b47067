#include <memory>
#include <new>

#include "kelpanto.h"
#include "platform/platform.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"
#include "system/reboot.h"
#include "system/system_report.h"

using namespace kelpanto;

// The report's status is the export's result number.
static_assert(static_cast<int32_t>(system::SysInfoStatus::mailed) == KELPANTOSENDSYSINFO_MAILED);
static_assert(static_cast<int32_t>(system::SysInfoStatus::badRoute) ==
              KELPANTOSENDSYSINFO_BAD_ROUTE);
static_assert(static_cast<int32_t>(system::SysInfoStatus::noMemory) ==
              KELPANTOSENDSYSINFO_NO_MEMORY);
static_assert(static_cast<int32_t>(system::SysInfoStatus::noSystemValues) ==
              KELPANTOSENDSYSINFO_NO_SYSTEM_VALUES);
static_assert(static_cast<int32_t>(system::SysInfoStatus::notWritten) ==
              KELPANTOSENDSYSINFO_NOT_WRITTEN);

extern "C" int32_t KELPANTOSENDSYSINFO(const char* directory, int32_t, const char* route) {
  try {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[system::kReportBufferSize]);
    std::span<char> area;
    if (buffer) area = {buffer.get(), system::kReportBufferSize};
    return static_cast<int32_t>(system::sendSystemReport(directory, route, area));
  } catch (...) {
    // Only memory can run out on the way (strings, the process table).
    return KELPANTOSENDSYSINFO_NO_MEMORY;
  }
}

// Where there is no shutdown device (every POSIX system), the restart stops
// at the open of its first step with this code.
static_assert(platform::kDeviceOpenFailed == KELREBOOT_OPEN_FAILED);

extern "C" uint32_t KELREBOOT(uint32_t, uint32_t) { return system::reboot(); }

extern "C" unsigned long RXKELREBOOT(const char*, unsigned long argc, RXSTRING*, const char*,
                                     RXSTRING* result) {
  if (argc != 0) return rexx::kIncorrectCall;
  return rexx::setResult(result, system::reboot() == KELREBOOT_DONE ? "YES" : "NO");
}
