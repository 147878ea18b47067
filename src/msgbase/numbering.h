// Message numbers ("N.msg" names in a message directory) and the MSGID
// serials the writer puts after the origin address.
#pragma once

#include <cstdint>

namespace kelpanto::msgbase {

// The number a directory entry's name stands for, read as "%ld.msg" would:
// optional leading white space, an optional sign and decimal digits, with
// anything after the digits allowed. False when no number begins the name or
// the number lies outside the signed 32-bit range.
bool scanMessageNumber(const char* name, std::int32_t* number);

// highestMessageNumber's answer for a directory that cannot be read.
inline constexpr std::int32_t kUnreadableDirectory = -1;

// True for names that "*.msg" matches, in any letter case.
bool hasMsgExtension(const char* name);

// The highest number among the entries of the directory that match "*.msg"
// and are not directories: 0 when there is none, -1 when the directory
// cannot be read or is null. An empty path is the current directory. The
// directory is read by its path; the current directory is never changed.
std::int32_t highestMessageNumber(const char* directory);

// The number a new message takes: the highest plus 1, or 1 for a directory
// that cannot be read. Wider than 32 bits so that a directory whose highest
// number is the largest one shows that no number is left.
std::int64_t nextMessageNumber(const char* directory);

// MSGID serials: the clock in seconds times 256 for the first message of
// the process, or the first serial no other process of the machine has
// claimed where that is higher (the sequencer of msgid_sequencer.h), then
// one more each time. A process takes its serials in blocks: when one is
// used up, the next follows on where no other process claimed serials in
// between, and begins past theirs where one did. The counter is shared by
// every thread of the process under one lock, so no two messages of one
// process, nor of processes sharing a sequencer, carry the same serial.

// The serial the next message would take, without taking it.
std::uint32_t upcomingMsgIdSerial();

// Takes a serial for one message and gives it back at its end unless the
// message was written (keep()). A serial given back is used again only when
// no other thread has taken one since, so a program with one thread sees
// gapless serials and a failed write uses none; threads may leave a gap,
// never a duplicate.
class MsgIdSerialClaim {
 public:
  MsgIdSerialClaim();
  ~MsgIdSerialClaim();
  MsgIdSerialClaim(const MsgIdSerialClaim&) = delete;
  MsgIdSerialClaim& operator=(const MsgIdSerialClaim&) = delete;

  std::uint32_t serial() const { return serial_; }
  void keep() { kept_ = true; }

 private:
  std::uint32_t previous_;
  std::uint32_t serial_;
  bool kept_ = false;
};

// Puts the counter at a serial, as if a message had just taken it, and
// forgets the block, so that the next serial asks the sequencer again; 0
// puts it back to its state in a fresh process.
void commitMsgIdSerial(std::uint32_t serial);

}  // namespace kelpanto::msgbase
