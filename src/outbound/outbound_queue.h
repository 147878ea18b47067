// Putting work into a node's queue: files to send, a poll, a file request.
// Each call checks every argument first, then takes the node's busy flag,
// appends what it has in one write per file (O_APPEND, then fsync), and
// removes the flag: the flag is held for the few system calls that takes,
// never while anything waits. A busy node is left as it was; a write that
// fails takes its part back, so a flow file is as it was or whole.
#pragma once

#include <span>
#include <string>

#include "msgbase/ftn_address.h"
#include "outbound/flavour.h"
#include "outbound/flow_line.h"
#include "outbound/outbound_paths.h"
#include "outbound/outbound_status.h"

namespace kelpanto::outbound {

// Lines for files, in their order, to the node's flow file of flavour.
// problem (when given) says what failed for every answer but done and busy.
OutboundStatus attachFiles(const Outbound& outbound, const msgbase::FtnAddress& address,
                           std::span<const std::string> files, Flavour flavour, AfterSending after,
                           std::string* problem = nullptr);

// An empty flow file of flavour (created if missing, never emptied): the
// mailer calls the node.
OutboundStatus pollNode(const Outbound& outbound, const msgbase::FtnAddress& address,
                        Flavour flavour, std::string* problem = nullptr);

// The names, one a line, appended to the node's .req, and a poll of flavour
// under the same flag so that the request leaves at once.
OutboundStatus requestFiles(const Outbound& outbound, const msgbase::FtnAddress& address,
                            std::span<const std::string> names, Flavour flavour,
                            std::string* problem = nullptr);

}  // namespace kelpanto::outbound
