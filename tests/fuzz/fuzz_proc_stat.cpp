// The /proc parsers for the process list on arbitrary text: a stat line
// either reads or is refused, the command is what stands between the first
// "(" and the last ")", the priority word keeps its class and level ranges,
// and the kernel release reads whatever it is.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/proc_text.h"

namespace proc = kelpanto::platform::proc;
using kelpanto::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  unsigned policy = input.ConsumeIntegral<std::uint8_t>();
  int nice = input.ConsumeIntegralInRange<int>(-40, 40);
  unsigned rt = input.ConsumeIntegralInRange<unsigned>(0, 200);
  long hz = input.ConsumeIntegralInRange<long>(-2, 100000);
  std::uint64_t ticks = input.ConsumeIntegral<std::uint64_t>();
  std::string text = input.ConsumeRemainingBytesAsString();

  if (std::optional<proc::ProcStat> stat = proc::parseProcStat(text)) {
    std::size_t open = text.find('('), close = text.rfind(')');
    check(open != std::string::npos && close != std::string::npos && open < close, "command");
    check(stat->command == text.substr(open + 1, close - open - 1), "command text");
    std::uint16_t word = proc::priorityWord(stat->policy, stat->nice, stat->realtimePriority);
    check((word >> 8) >= 1 && (word >> 8) <= 3 && (word & 0xFF) <= 31, "priority of a stat");
  }
  std::uint16_t word = proc::priorityWord(policy, nice, rt);
  check((word >> 8) >= 1 && (word >> 8) <= 3 && (word & 0xFF) <= 31, "priority word");
  if (hz > 0) {
    std::uint64_t t = proc::toThirtySecondths(ticks, hz);
    // Never more than the exact value, however large the count.
    if (ticks < (std::uint64_t{1} << 58))
      check(t <= ticks * 32 / static_cast<std::uint64_t>(hz), "thirty-secondths");
  } else {
    (void)proc::toThirtySecondths(ticks, hz);
  }
  (void)proc::parseKernelRelease(text);
  return 0;
}
