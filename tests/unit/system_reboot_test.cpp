#include <gtest/gtest.h>

#include <string>

#include "kelpanto.h"
#include "platform/platform.h"
#include "rexx/handlers.h"
#include "system/reboot.h"

namespace {

using namespace kelpanto;
using platform::Operations;
using platform::ScopedOperation;

// A shutdown device that only writes down what was asked of it.
struct FakeDevice {
  unsigned openCode = 0;
  unsigned shutdownCode = 0;
  unsigned restartCode = 0;
  std::string calls;
};
FakeDevice device;

class FakeShutdown {
 public:
  FakeShutdown() { device = FakeDevice{}; }

 private:
  ScopedOperation<unsigned (*)(long*)> open_{&Operations::openShutdownDevice, [](long* handle) {
                                               device.calls += "open ";
                                               *handle = 77;
                                               return device.openCode;
                                             }};
  ScopedOperation<unsigned (*)()> shutdown_{&Operations::shutdownFileSystems, [] {
                                              device.calls += "shutdown ";
                                              return device.shutdownCode;
                                            }};
  ScopedOperation<unsigned (*)(long)> restart_{&Operations::requestRestart, [](long handle) {
                                                 device.calls +=
                                                     "restart:" + std::to_string(handle) + " ";
                                                 return device.restartCode;
                                               }};
  ScopedOperation<unsigned (*)(long)> close_{&Operations::closeShutdownDevice, [](long handle) {
                                               device.calls += "close:" + std::to_string(handle);
                                               return 0u;
                                             }};
};

std::string rexxReboot(unsigned long argc, unsigned long* rc) {
  char buffer[256] = "untouched";
  RXSTRING result{sizeof buffer, buffer};
  RXSTRING argv[1] = {{1, const_cast<char*>("x")}};
  *rc = RXKELREBOOT("RXKELREBOOT", argc, argv, "SESSION", &result);
  if (result.strlength == sizeof buffer) return std::string(result.strptr) + " (length kept)";
  return std::string(result.strptr, result.strlength);
}

TEST(Reboot, StepsAndResults) {
  struct {
    unsigned open, shutdown, restart;
    std::uint32_t result;
    const char* calls;
    const char* answer;
  } cases[] = {
      // The device opens and the file systems close: restart, then (were the
      // machine to keep running) close.
      {0, 0, 0, 0, "open shutdown restart:77 close:77", "YES"},
      // A failed restart after a good shutdown still counts as done.
      {0, 0, 31, 0, "open shutdown restart:77 close:77", "YES"},
      // A failed shutdown still asks for the restart, and reports its code.
      {0, 5, 0, 5, "open shutdown restart:77 close:77", "NO"},
      // No device: nothing is shut down.
      {110, 0, 0, 110, "open ", "NO"},
      // Only the low 16 bits of a code count.
      {0x10000, 0, 0, 0, "open shutdown restart:77 close:77", "YES"},
      {0, 0x10020, 0, 0x20, "open shutdown restart:77 close:77", "NO"},
  };
  for (const auto& c : cases) {
    FakeShutdown fake;
    device.openCode = c.open;
    device.shutdownCode = c.shutdown;
    device.restartCode = c.restart;
    EXPECT_EQ(KELREBOOT(1, 2), c.result);
    EXPECT_EQ(device.calls, c.calls);
    device.calls.clear();
    unsigned long rc = 1;
    EXPECT_EQ(rexxReboot(0, &rc), c.answer);
    EXPECT_EQ(rc, 0u);
    EXPECT_EQ(device.calls, c.calls);
  }
}

TEST(Reboot, RexxWithAnArgumentIsRefusedAndTouchesNothing) {
  FakeShutdown fake;
  unsigned long rc = 0;
  EXPECT_EQ(rexxReboot(1, &rc), "untouched (length kept)");
  EXPECT_EQ(rc, 40u);
  EXPECT_EQ(device.calls, "");
}

TEST(Reboot, LinuxHasNoShutdownDevice) {
  // The real table, except that a shutdown or restart, should one ever be
  // reached, is only written down.
  ScopedOperation<unsigned (*)()> shutdown(&Operations::shutdownFileSystems, [] {
    ADD_FAILURE() << "shutdown reached";
    return 0u;
  });
  ScopedOperation<unsigned (*)(long)> restart(&Operations::requestRestart, [](long) {
    ADD_FAILURE() << "restart reached";
    return 0u;
  });
  EXPECT_EQ(KELREBOOT(0, 0), 110u);
  unsigned long rc = 1;
  EXPECT_EQ(rexxReboot(0, &rc), "NO");
  EXPECT_EQ(rc, 0u);
}

}  // namespace
