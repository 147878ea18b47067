// The MSGID sequencer: a small file shared by the processes of a machine,
// holding the first serial none of them has claimed, so that two processes
// that start in the same second never put the same serial on two messages.
// A process claims a block of serials at a time and hands them out from
// memory; only the next block costs a visit to the file.
#pragma once

#include <cstdint>
#include <string>

namespace kelpanto::msgbase {

// The name of the sequencer file in its folder.
inline constexpr char kSequencerName[] = "msgid-sequencer";

// Where the sequencer lives: in the folder KELPANTO_SEQUENCER names (which
// must exist: a sysop who names a folder shares it on purpose, and a typing
// mistake must not make a new one somewhere), else beside the usage record
// (that folder is made as needed, as for the record). makeFolders says which.
std::string sequencerPath(bool* makeFolders);

// A run of serials [first, end) that is this process's own; end is at most
// 2^32, where the serials run out and start again from the clock.
struct SerialBlock {
  std::uint32_t first = 0;
  std::uint64_t end = 0;
};

// Claims count serials from wanted on: the block begins at the sequencer's
// first unclaimed serial where that is higher than wanted, and the
// sequencer then holds the serial after the block. Where the sequencer
// cannot be used (no folder, a read-only one, a file that is no regular
// file of its own), the block begins at wanted, as without a sequencer, and
// nothing fails.
SerialBlock claimSerialBlock(std::uint32_t wanted, std::uint32_t count);

// The serial claimSerialBlock would begin at now, without claiming it.
std::uint32_t peekSerialBlock(std::uint32_t wanted);

}  // namespace kelpanto::msgbase
