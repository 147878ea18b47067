// Applying a nodediff: the weekly file that turns last week's nodelist into
// this week's. Its first line repeats the old list's first line, so that a
// diff for another week is refused; then come the commands, each on a line
// of its own: An (the next n lines of the diff are added), Cn (n lines of
// the old list are copied), Dn (n lines of the old list are skipped), with n
// from 1 to 32767. The new list's first line carries the CRC-16 of the rest,
// which is checked before the result is handed out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nodelist/nodelist_header.h"

namespace kelpanto::nodelist {

enum class NodediffStatus {
  applied,
  emptyDiff,    // the diff holds no line at all
  wrongWeek,    // its first line is not the old list's first line
  badCommand,   // a line where a command belongs is no An, Cn or Dn with n 1 to 32767
  pastOldList,  // a C or D goes on past the old list's last line
  pastDiff,     // an A announces more lines than the diff holds
  noCrc,        // the new list is empty, or its first line carries no CRC
  crcMismatch,  // the new list's CRC differs from the one its first line claims
};

struct NodediffResult {
  NodediffStatus status = NodediffStatus::emptyDiff;
  // When applied: the new list as it is distributed, every line ended by
  // CR LF and one Ctrl-Z at the end; otherwise empty.
  std::string text;
  std::uint16_t crc = 0;                    // the new list's CRC-16, as computed
  std::optional<std::uint16_t> claimedCrc;  // as its first line gives it
  std::optional<HeaderDate> date;           // the new list's date, from its first line
  // The diff's line the status is about (for noCrc and crcMismatch the line
  // that gave the new first line); 0 when it is about no line.
  std::uint32_t line = 0;
  std::string reason;  // what went wrong, in a sysop's words; empty when applied
};

// Applies diff to oldList. Either text may end its lines in CR LF or LF and
// end in a Ctrl-Z (nothing after one is read); the result always has CR LF.
// Its CRC is taken over everything after the first line end, up to the
// Ctrl-Z, which is the CRC-16 of the list exactly as written.
NodediffResult applyNodediff(std::string_view oldList, std::string_view diff);

}  // namespace kelpanto::nodelist
