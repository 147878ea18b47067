// The outbound folders binkd's own configuration names, so that a sysop
// who runs binkd gives kelpanto no second setting. Read: "domain NAME PATH
// ZONE" (an outbound and its default zone), "domain NAME alias-for OTHER",
// and "include FILE", followed; every other line is binkd's business.
#pragma once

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

struct BinkdConfig {
  std::vector<BinkdDomain> domains;  // in the order the files give them

  // The outbound of domain (letter case ignored, aliases followed); an empty
  // domain is the first one the configuration names, binkd's default.
  // Null when there is none.
  const outbound::Outbound* outboundOf(const std::string& domain) const;
};

// Reads path and the files it includes. False with the reason in *problem
// (the file and what is wrong with it).
bool readBinkdConfig(const std::string& path, BinkdConfig* config, std::string* problem);

}  // namespace kelpanto::cli
