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

// The serial the next message takes, without using it up: the clock in
// seconds times 256 for the first message of the process, then one more each
// time. The writer commits it once the message is on disk, so a failed write
// uses none. Committing 0 puts the counter back to its state in a fresh
// process: the next serial comes from the clock again.
std::uint32_t upcomingMsgIdSerial();
void commitMsgIdSerial(std::uint32_t serial);

}  // namespace kelpanto::msgbase
