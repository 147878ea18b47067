// What waits in the outbound, node by node, and what keeps it there: a busy
// flag, a hold, failed calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/ftn_address.h"
#include "outbound/outbound_paths.h"
#include "outbound/try_file.h"

namespace kelpanto::outbound {

struct NodeState {
  msgbase::FtnAddress address;
  std::string flavours;         // letters of the flow files and packets, highest first: "CF"
  std::uint64_t files = 0;      // lines of flow files not yet sent
  std::uint64_t bytes = 0;      // the size of those files (0 for one that is gone)
  std::uint64_t mailBytes = 0;  // netmail packets (.out, .cut, ...)
  bool request = false;         // a .req waits
  bool busy = false;            // .bsy: a program works on the node
  bool calling = false;         // .csy: a call is in progress
  std::int64_t heldUntil = 0;   // .hld in the future: no call before then (UNIX time); else 0
  CallRecord calls;             // .try, when there is one
  bool hasCallRecord = false;
};

// The nodes of outbound with anything queued, held or flagged, by address.
// A node with only a call record is left out: binkd keeps one for every
// node it ever called. False when the outbound folder cannot be read.
bool readOutboundState(const Outbound& outbound, std::vector<NodeState>* nodes);

// The live lines of a flow file's bytes: the file paths not yet sent, their
// prefix taken off. binkd marks a sent line by overwriting its first byte
// with "~"; a "!" line is never sent either.
std::vector<std::string> liveFlowPaths(std::string_view bytes);

}  // namespace kelpanto::outbound
