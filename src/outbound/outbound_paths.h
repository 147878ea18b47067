// Where a node's files live in a Binkley-style outbound (FTS-5005). For an
// outbound folder OUT whose default zone is Zd: zone Zd in OUT itself, any
// other zone in OUT.zzz beside it (three lower-case hex digits), the node's
// files named nnnnffff (net and node in four hex digits each), a point's
// one level down in nnnnffff.pnt/0000pppp. A mailer never looks in OUT.zzz
// for its default zone, so that folder is never used for it.
#pragma once

#include <cstdint>
#include <string>

#include "msgbase/ftn_address.h"
#include "outbound/outbound_status.h"

namespace kelpanto::outbound {

// Zones up to here have a three-digit folder name.
inline constexpr std::uint16_t kHighestZone = 0xFFF;

struct Outbound {
  std::string folder;             // OUT, the default zone's folder
  std::uint16_t defaultZone = 0;  // Zd
};

struct NodePlace {
  std::string zoneFolder;  // OUT or OUT.zzz
  std::string folder;      // where the node's files are: zoneFolder, or its nnnnffff.pnt
  std::string baseName;    // nnnnffff, or 0000pppp for a point
};

// OUT without the slashes that may end it, so that ".zzz" follows the name.
std::string outboundRoot(const std::string& folder);

// The names for address, all lower case; the existing folders' own spelling
// is not looked up here (see findEntry). badOutbound, badZone or done.
OutboundStatus placeOf(const Outbound& outbound, const msgbase::FtnAddress& address,
                       NodePlace* place);

// Four or three lower-case hex digits of value.
std::string hex4(std::uint16_t value);
std::string hex3(std::uint16_t value);

// The entry of folder whose name is name in any letter case: name itself
// when it exists so spelt, otherwise the first other spelling the listing
// gives. A mailer reads 139C0002.FLO as well as 139c0002.flo, so a second
// file of another spelling would split one node's queue in two. False when
// there is none (or the folder cannot be read).
bool findEntry(const std::string& folder, const std::string& name, std::string* found);

// True when folder holds name in a letter case other than name's own.
bool anotherSpelling(const std::string& folder, const std::string& name);

}  // namespace kelpanto::outbound
