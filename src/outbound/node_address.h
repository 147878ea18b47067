// The address of the node a file, poll or request goes to, read whole as
// every caller's address is: a flow file's name is made of the numbers, so
// a number that does not fit 16 bits or a trailing word must be refused,
// not wrapped or ignored as FtnAddress::parse does for message headers.
#pragma once

#include <string>

#include "msgbase/ftn_address.h"

namespace kelpanto::outbound {

// zone:net/node, optionally .point and @domain (the 5D form binkd writes,
// 2:50/20@fidonet), as FtnAddress::parseWhole reads it. domain is set to the
// text after "@" (empty without one), which names the outbound. False for
// anything else, with address and domain untouched.
bool parseNodeAddress(const char* text, msgbase::FtnAddress* address, std::string* domain);

}  // namespace kelpanto::outbound
