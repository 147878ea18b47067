#include "msgbase/numbering.h"

#include <atomic>
#include <cstring>

#include "msgbase/decimal_scan.h"
#include "platform/platform.h"

namespace kelpanto::msgbase {

namespace {

// Per process, as the library's data is: every process counts on its own,
// and its threads share the one counter.
std::atomic<std::uint32_t> msgIdSerial{0};

// The serial that follows current. 0 is the fresh counter, and a counter that
// wrapped round to 0 starts again too: both are seeded from the clock, whose
// top 8 bits are lost.
std::uint32_t serialAfter(std::uint32_t current) {
  if (current != 0 && current + 1 != 0) return current + 1;
  auto seconds = static_cast<std::uint64_t>(platform::operations().currentTime());
  return static_cast<std::uint32_t>(seconds << 8);
}

struct Scan {
  std::int32_t highest = 0;
};

bool visit(void* context, const char* name, bool isDirectory) {
  auto* scan = static_cast<Scan*>(context);
  std::int32_t number;
  if (!isDirectory && hasMsgExtension(name) && scanMessageNumber(name, &number) &&
      number > scan->highest)
    scan->highest = number;
  return true;
}

}  // namespace

bool scanMessageNumber(const char* name, std::int32_t* number) {
  return scanDecimal(name, OutOfRange::refuse, number);
}

bool hasMsgExtension(const char* name) {
  std::size_t length = std::strlen(name);
  if (length < 4) return false;
  const char* end = name + length - 4;
  // Setting bit 5 turns 'M', 'S' and 'G' into 'm', 's' and 'g', and no other
  // byte into one of them: one compare per letter.
  return end[0] == '.' && (end[1] | 0x20) == 'm' && (end[2] | 0x20) == 's' &&
         (end[3] | 0x20) == 'g';
}

std::int32_t highestMessageNumber(const char* directory) {
  if (directory == nullptr) return kUnreadableDirectory;
  Scan scan;
  const char* path = directory[0] != 0 ? directory : ".";
  if (platform::operations().listDirectory(path, visit, &scan) < 0) return kUnreadableDirectory;
  return scan.highest;
}

std::int64_t nextMessageNumber(const char* directory) {
  std::int32_t highest = highestMessageNumber(directory);
  return highest < 0 ? 1 : std::int64_t{highest} + 1;
}

std::uint32_t upcomingMsgIdSerial() { return serialAfter(msgIdSerial.load()); }

MsgIdSerialClaim::MsgIdSerialClaim() : previous_(msgIdSerial.load()) {
  do serial_ = serialAfter(previous_);
  while (!msgIdSerial.compare_exchange_weak(previous_, serial_));
}

MsgIdSerialClaim::~MsgIdSerialClaim() {
  // Only while the counter still stands at our serial: a serial another
  // thread took since stays taken, and ours becomes a gap.
  std::uint32_t expected = serial_;
  if (!kept_) msgIdSerial.compare_exchange_strong(expected, previous_);
}

void commitMsgIdSerial(std::uint32_t serial) { msgIdSerial.store(serial); }

}  // namespace kelpanto::msgbase
