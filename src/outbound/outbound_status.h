// The answers of the outbound's operations, as values.
#pragma once

namespace kelpanto::outbound {

enum class OutboundStatus {
  done,
  busy,         // another program holds the node's busy flag: nothing was touched
  badOutbound,  // no outbound folder named, or a default zone outside 1 to 4095
  badAddress,   // not zone:net/node[.point][@domain], or zone 0
  badZone,      // a zone above 4095, which has no folder name
  badFlavour,
  badPath,     // a file or name that cannot go on a line of its own (see flow_line.h)
  notWritten,  // a folder, the flag or the file could not be made or written
};

}  // namespace kelpanto::outbound
