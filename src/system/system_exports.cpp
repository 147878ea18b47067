#include <memory>
#include <new>

#include "kelpanto.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"
#include "system/reboot.h"
#include "system/system_report.h"

using namespace kelpanto;

extern "C" int32_t KELPANTOSENDSYSINFO(const char* directory, int32_t, const char* route) {
  try {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[system::kReportBufferSize]);
    std::span<char> area;
    if (buffer) area = {buffer.get(), system::kReportBufferSize};
    return static_cast<int32_t>(system::sendSystemReport(directory, route, area));
  } catch (...) {
    // Only memory can run out on the way (strings, the process table).
    return static_cast<int32_t>(system::SysInfoStatus::noMemory);
  }
}

extern "C" uint32_t KELREBOOT(uint32_t, uint32_t) { return system::reboot(); }

extern "C" unsigned long RXKELREBOOT(const char*, unsigned long argc, RXSTRING*, const char*,
                                     RXSTRING* result) {
  if (argc != 0) return rexx::kIncorrectCall;
  return rexx::setResult(result, system::reboot() == 0 ? "YES" : "NO");
}
