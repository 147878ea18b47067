/*
 * Parses into locals and copies them out only after a whole, valid reading, so a refusal leaves
 * both outputs as they were.
 */
#include "outbound/node_address.h"

#include <string_view>

namespace kelpanto::outbound {

bool parseNodeAddress(const char* text, msgbase::FtnAddress* address, std::string* domain) {
  msgbase::FtnAddress read;
  std::string_view readDomain;
  if (read.parseWhole(text, &readDomain) != msgbase::FtnAddress::Reading::ok) return false;
  domain->assign(readDomain);
  *address = read;
  return true;
}

}  // namespace kelpanto::outbound
