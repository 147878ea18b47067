#include "msgbase/numbering.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "msgbase/decimal_scan.h"
#include "msgbase/msgid_sequencer.h"
#include "platform/platform.h"

namespace kelpanto::msgbase {

namespace {

// The serials of this process: the one taken last (0 in a fresh process)
// and the block claimed from the sequencer that the next ones come from.
// One lock for all three, shared by every thread; it is taken once per
// message and held across a claim, which only the first message of each
// block makes.
struct SerialCounter {
  std::mutex lock;
  std::uint32_t last = 0;
  std::uint32_t blockFirst = 0;
  std::uint64_t blockEnd = 0;  // 0: no block claimed yet
  bool forkHandled = false;    // the fork hooks below are in place
};

SerialCounter counter;

// A forked process starts with a copy of its parent's block, whose serials
// the parent goes on using: the child drops it, so that its next message
// claims a block of its own. The lock is held across the fork, so that the
// child's copy is never one a thread of the parent was changing (nor left
// locked by a thread the child does not have).
void lockForFork() { counter.lock.lock(); }
void unlockInParent() { counter.lock.unlock(); }
void dropBlockInChild() {
  counter.blockFirst = 0;
  counter.blockEnd = 0;
  counter.lock.unlock();
}

// A block holds one second's worth of the clock's serials: few enough that
// processes which write one message each stay near the clock, many enough
// that a long batch asks the sequencer only once in 256 messages.
constexpr std::uint32_t kSerialBlockSize = 256;

// The design's first serial: the clock in seconds times 256, whose top 8
// bits are lost.
std::uint32_t clockSerial() {
  auto seconds = static_cast<std::uint64_t>(platform::operations().currentTime());
  return static_cast<std::uint32_t>(seconds << 8);
}

// Where the serial after last would come from: last + 1, unless that leaves
// the block (or there is none) or wraps round to 0, which both start from
// the clock again as a fresh process does.
std::uint32_t wantedAfter(std::uint32_t last) {
  return last != 0 && last + 1 != 0 ? last + 1 : clockSerial();
}

// The serial after the counter's last one, from the process's own block
// while it lasts. A serial given back below the block's start (the first
// message of a block that failed) is taken again from that start.
std::uint32_t takeSerial(SerialCounter& c) {
  std::uint64_t next = std::uint64_t{c.last} + 1;
  if (next < c.blockEnd)
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(next, c.blockFirst));
  // Once, with the first block: a process that never writes a message has
  // nothing to hand down. Where the hooks cannot be had, a child shares the
  // block, as a fresh process shares the clock's serial without a sequencer.
  if (!c.forkHandled)
    c.forkHandled =
        platform::operations().onFork(lockForFork, unlockInParent, dropBlockInChild) == 0;
  SerialBlock block = claimSerialBlock(wantedAfter(c.last), kSerialBlockSize);
  c.blockFirst = block.first;
  c.blockEnd = block.end;
  return block.first;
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

std::uint32_t upcomingMsgIdSerial() {
  std::lock_guard<std::mutex> guard(counter.lock);
  std::uint64_t next = std::uint64_t{counter.last} + 1;
  if (next < counter.blockEnd)
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(next, counter.blockFirst));
  return peekSerialBlock(wantedAfter(counter.last));
}

MsgIdSerialClaim::MsgIdSerialClaim() {
  std::lock_guard<std::mutex> guard(counter.lock);
  previous_ = counter.last;
  serial_ = counter.last = takeSerial(counter);
}

MsgIdSerialClaim::~MsgIdSerialClaim() {
  if (kept_) return;
  // Only while the counter still stands at our serial: a serial another
  // thread took since stays taken, and ours becomes a gap.
  std::lock_guard<std::mutex> guard(counter.lock);
  if (counter.last == serial_) counter.last = previous_;
}

void commitMsgIdSerial(std::uint32_t serial) {
  std::lock_guard<std::mutex> guard(counter.lock);
  counter.last = serial;
  // As after a fork or in a fresh process: the next serial asks the
  // sequencer again.
  counter.blockFirst = 0;
  counter.blockEnd = 0;
}

}  // namespace kelpanto::msgbase
