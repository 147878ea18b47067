/*
 * Turns command line options and address texts into the outbound a command works in.
 * OutboundChoice::read has to come first: it stores either the one outbound named by folder and
 * zone or the contents of binkd's configuration, and outboundFor and all answer from that.
 * readAddress supplies the zone and domain by which outboundFor chooses. Problems are reported
 * where they are found, so callers pass on the status or stop without a further message.
 */
#include "outbound_target.h"

#include <string_view>

#include "msgbase/decimal_scan.h"
#include "outbound/outbound_paths.h"
#include "terminal_text.h"

namespace kelpanto::cli {

namespace {

// Nine digits at most, leading zeros included, as these options have always
// been read.
bool readNumber(const std::string& text, std::int32_t limit, long* value) {
  std::int32_t number = 0;
  // The length is checked first: ten characters are refused even for "0000000001", and nine
  // digits, at most 999999999, fit in 32 bits. *value is written only on success.
  if (text.size() > 9 || !msgbase::readDigitsOnly(text.c_str(), limit, &number)) return false;
  *value = number;
  return true;
}

}  // namespace

int OutboundChoice::read(const Command& command, const Arguments& arguments) {
  bool folder = arguments.has("outbound"), zone = arguments.has("zone");
  if (folder != zone) return usageError(command, "--outbound and --zone go together");
  if (folder && arguments.has("binkd-config"))
    return usageError(command, "--binkd-config or --outbound, not both");
  if (folder) {
    long value = 0;
    // The limit bounds the zone from above only, so 0 has to be refused separately.
    if (!readNumber(arguments.value("zone"), outbound::kHighestZone, &value) || value == 0)
      return usageError(command, "the zone must be a number from 1 to 4095");
    if (arguments.value("outbound").empty()) return usageError(command, "an empty --outbound");
    given_ = true;
    outbound_ = {arguments.value("outbound"), static_cast<std::uint16_t>(value)};
    return -1;
  }
  configPath_ = arguments.value("binkd-config", kDefaultBinkdConfig);
  std::string problem;
  // The configuration is read only when no outbound was named, so --outbound with --zone works
  // without any configuration file.
  if (!readBinkdConfig(configPath_, &config_, &problem)) {
    complain(command, problem + " (or give --outbound DIR --zone Z)");
    return kFailed;
  }
  return -1;
}

const outbound::Outbound* OutboundChoice::outboundFor(const Command& command,
                                                      const msgbase::FtnAddress& address,
                                                      const std::string& domain) const {
  // The outbound named on the command line serves every domain.
  if (given_) return &outbound_;
  // A domain given with the address wins; without one the zone decides.
  std::string chosen = domain.empty() ? config_.domainFor(address.zone) : domain;
  const outbound::Outbound* found = config_.outboundOf(chosen);
  if (found == nullptr) complain(command, configPath_ + ": no domain " + chosen);
  return found;
}

std::vector<outbound::Outbound> OutboundChoice::all() const {
  if (given_) return {outbound_};
  std::vector<outbound::Outbound> outbounds;
  // Domains that are aliases of another are left out, so that listing does not go through them as
  // outbounds of their own.
  for (const BinkdDomain& domain : config_.domains)
    if (domain.aliasFor.empty()) outbounds.push_back(domain.outbound);
  return outbounds;
}

int readAddress(const Command& command, const std::string& text, msgbase::FtnAddress* address,
                std::string* domain) {
  std::string_view name;
  msgbase::FtnAddress::Reading reading = address->parseWhole(text.c_str(), &name);
  if (reading != msgbase::FtnAddress::Reading::ok) {
    complain(command,
             "\"" + terminalText(text) + "\" is " + msgbase::FtnAddress::describe(reading));
    return kFailed;
  }
  // name is only a view, so the domain is copied into the caller's string; it is empty when the
  // address names none.
  domain->assign(name);
  if (address->zone <= outbound::kHighestZone) return -1;
  return usageError(command, terminalText(text) + ": zones above 4095 have no outbound folder");
}

// Gives 0 without --wait, which means a single try, and -1 after a complaint. A valid wait is
// never negative, so the two cannot be confused.
long readWait(const Command& command, const Arguments& arguments) {
  if (!arguments.has("wait")) return 0;
  long seconds = 0;
  if (!readNumber(arguments.value("wait"), 86400, &seconds)) {
    usageError(command, "--wait takes a number of seconds, at most 86400");
    return -1;
  }
  return seconds;
}

}  // namespace kelpanto::cli
