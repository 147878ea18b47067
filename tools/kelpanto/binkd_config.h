// The outbound folders binkd's own configuration names, so that a sysop
// who runs binkd gives kelpanto no second setting. Read: "domain NAME PATH
// ZONE" (an outbound and its default zone), "domain NAME alias-for OTHER",
// "address" (our own addresses, which pick the domain of an address that
// names none) and "include FILE", followed; every other line is binkd's
// business.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outbound/outbound_paths.h"

namespace kelpanto::cli {

// Where the Debian package puts binkd's configuration.
inline constexpr char kDefaultBinkdConfig[] = "/etc/binkd/binkd.cfg";

struct BinkdDomain {
  std::string name;
  std::string aliasFor;  // empty for a domain with an outbound of its own
  outbound::Outbound outbound;
};

// One of our own addresses, as far as the choice of a domain needs it.
struct BinkdAddress {
  std::uint16_t zone = 0;
  std::string domain;  // empty where the address line names none
};

struct BinkdConfig {
  std::vector<BinkdDomain> domains;  // in the order the files give them
  std::vector<BinkdAddress> addresses;

  // The domain binkd gives an address of zone that names none: the first
  // domain whose default zone it is, else the domain of our first address
  // in that zone, else that of our first address ("" without any: the
  // first domain). A poll or a file put anywhere else waits in a folder
  // binkd never reads for that node.
  std::string domainFor(std::uint16_t zone) const;

  // The outbound of domain (letter case ignored, aliases followed); an empty
  // domain is the first one the configuration names. Null when there is
  // none.
  const outbound::Outbound* outboundOf(const std::string& domain) const;
};

// Reads path and the files it includes. False with the reason in *problem
// (the file and what is wrong with it).
bool readBinkdConfig(const std::string& path, BinkdConfig* config, std::string* problem);

}  // namespace kelpanto::cli
