// What attach, poll, request and outbound share: where the outbound is
// (--outbound DIR --zone Z, or binkd's configuration) and the address
// operands, read strictly.
#pragma once

#include <string>
#include <vector>

#include "binkd_config.h"
#include "command.h"
#include "msgbase/ftn_address.h"
#include "outbound/outbound_paths.h"

namespace kelpanto::cli {

#define KELPANTO_OUTBOUND_OPTIONS                                                          \
  {"outbound", 'o', "DIR", "the outbound folder (with --zone); without it binkd's own"},   \
      {"zone", 'z', "ZONE", "the outbound's default zone, 1 to 4095 (with --outbound)"}, { \
    "binkd-config", 'c', "FILE", "binkd's configuration (default /etc/binkd/binkd.cfg)"    \
  }

// Where the work goes: the --outbound and --zone pair, or binkd's
// configuration read once.
class OutboundChoice {
 public:
  // -1 to go on, or the exit status after a usage error or an unreadable
  // configuration (told on standard error).
  int read(const Command& command, const Arguments& arguments);

  // The outbound of an address and its domain ("" for the one binkd
  // gives the address), or null after telling on standard error that the
  // configuration has none.
  const outbound::Outbound* outboundFor(const Command& command, const msgbase::FtnAddress& address,
                                        const std::string& domain) const;

  // Every outbound there is: the given one, or each of binkd's domains.
  std::vector<outbound::Outbound> all() const;

  // Whether the outbound came from the command line rather than binkd's
  // configuration.
  bool given() const { return given_; }

 private:
  bool given_ = false;
  outbound::Outbound outbound_;
  std::string configPath_;
  BinkdConfig config_;
};

// An address operand: zone:net/node[.point][@domain]. -1 to go on, else
// the exit status after the reason was told: an address that does not read
// is a failure (1), as in every subcommand that takes one; a zone without an
// outbound folder is wrong usage (2).
int readAddress(const Command& command, const std::string& text, msgbase::FtnAddress* address,
                std::string* domain);

// --wait SECONDS: 0 when not given; -1 after a usage error was told.
long readWait(const Command& command, const Arguments& arguments);

}  // namespace kelpanto::cli
