/*
 * Turns a node's address into the folder and base name its outbound files use, and finds directory
 * entries whose names differ only in letter case. Names are built in lower-case hex, while the
 * searches compare without regard to case, so files written in capitals by other programs are
 * still met.
 */
#include "outbound/outbound_paths.h"

#include "platform/paths.h"
#include "platform/platform.h"
#include "text/ascii.h"

namespace kelpanto::outbound {

namespace {

// Fills from the right and drops whatever does not fit: 0x1234 in three digits would give "234".
// placeOf therefore checks the zone before it calls hex3.
std::string hexDigits(unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return text;
}

}  // namespace

std::string hex4(std::uint16_t value) { return hexDigits(value, 4); }
std::string hex3(std::uint16_t value) { return hexDigits(value, 3); }

// "/out//" becomes "/out"; a lone "/" is kept, and placeOf refuses it.
std::string outboundRoot(const std::string& folder) {
  std::string root = folder;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

OutboundStatus placeOf(const Outbound& outbound, const msgbase::FtnAddress& address,
                       NodePlace* place) {
  std::string root = outboundRoot(outbound.folder);
  // The root itself cannot take a ".zzz" after it.
  if (root.empty() || root == "/" || outbound.defaultZone == 0 ||
      outbound.defaultZone > kHighestZone)
    return OutboundStatus::badOutbound;
  if (address.zone > kHighestZone) return OutboundStatus::badZone;
  // With folder "/out" and default zone 2, the address 1:313/1.5 gives the zone folder "/out.001",
  // the folder "/out.001/01390001.pnt" and the base name "00000005". Without the point, the base
  // name is "01390001" in the zone folder itself.
  place->zoneFolder = address.zone == outbound.defaultZone ? root : root + "." + hex3(address.zone);
  std::string node = hex4(address.net) + hex4(address.node);
  if (address.point == 0) {
    place->folder = place->zoneFolder;
    place->baseName = node;
  } else {
    place->folder = platform::joinPath(place->zoneFolder, node + ".pnt");
    place->baseName = "0000" + hex4(address.point);
  }
  return OutboundStatus::done;
}

namespace {

// The first entry of folder whose name is name in any letter case, name
// itself passed over when skipExact.
bool firstSpelling(const std::string& folder, const std::string& name, bool skipExact,
                   std::string* found) {
  struct Search {
    const std::string& name;
    bool skipExact;
    std::string* found;
    bool any = false;
  } search{name, skipExact, found};
  // The callback returns true to go on and false at the first match. A folder that yields no
  // entries gives the same false as one without a match.
  platform::operations().listDirectory(
      folder.c_str(),
      [](void* context, const char* entry, bool) {
        auto* s = static_cast<Search*>(context);
        if (!text::equalIgnoringAsciiCase(entry, s->name)) return true;
        if (s->skipExact && s->name == entry) return true;
        *s->found = entry;
        s->any = true;
        return false;
      },
      &search);
  return search.any;
}

}  // namespace

bool findEntry(const std::string& folder, const std::string& name, std::string* found) {
  platform::FileStatus status;
  // The exact name is tried first, so it wins over other spellings and spares a listing of the
  // folder.
  if (platform::operations().statPath(platform::joinPath(folder, name).c_str(), &status) == 0) {
    *found = name;
    return true;
  }
  return firstSpelling(folder, name, false, found);
}

// Passes over the exact name because BusyFlag asks this after creating its own flag, which would
// otherwise be found.
bool anotherSpelling(const std::string& folder, const std::string& name) {
  std::string found;
  return firstSpelling(folder, name, true, &found);
}

}  // namespace kelpanto::outbound
