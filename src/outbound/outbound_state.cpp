/*
 * Builds its picture from folder listings alone. readOutboundState checks the outbound, then
 * passes its folder and each other zone's folder to a single Scan. Scan reads an address from each
 * file name, goes down one level for points, and adds what the extension tells to that address's
 * record. Several files of one node thus meet in one NodeState, and nodes() drops the addresses
 * with nothing to report. No busy flag is taken, so the result is a snapshot that a running mailer
 * may already have overtaken.
 */
#include "outbound/outbound_state.h"

#include <map>
#include <optional>
#include <string_view>

#include "msgbase/decimal_scan.h"
#include "outbound/flavour.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/whole_file.h"
#include "text/ascii.h"

namespace kelpanto::outbound {

namespace {

// Flow files are short lists; anything far larger is not one.
constexpr std::uint64_t kMaxFlowFile = 16 * 1024 * 1024;
// For .hld and .try files. A .try needs at most 5 + 255 = 260 bytes, its text length being a
// single byte.
constexpr std::uint64_t kMaxSmallFile = 4096;

struct Entry {
  std::string name;
  bool isDirectory;
};

// Collects the names before any is used, so a point folder is read after its parent's listing has
// ended. A failed listing returns what it gave so far, often nothing; only readable tells that
// from an empty folder.
std::vector<Entry> listFolder(const std::string& folder, bool* readable = nullptr) {
  std::vector<Entry> entries;
  int rc = platform::operations().listDirectory(
      folder.c_str(),
      [](void* context, const char* name, bool isDirectory) {
        static_cast<std::vector<Entry>*>(context)->push_back({name, isDirectory});
        return true;
      },
      &entries);
  if (readable != nullptr) *readable = rc >= 0;
  return entries;
}

// Accepts either letter case and refuses an empty text. Overflow is not checked: the callers pass
// three or four digits, which fit easily.
std::optional<unsigned> hexValue(std::string_view digits) {
  unsigned value = 0;
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    int digit = text::asciiHexValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

// "nnnnffff.ext" as its two numbers and extension.
bool splitNodeName(std::string_view name, unsigned* high, unsigned* low, std::string_view* ext) {
  // Eight digits, the dot and at least one character of extension make ten. 139c000c.flo gives
  // 5020, 12 and "flo". The extension is a view into name and lasts only as long as it does.
  if (name.size() < 10 || name[8] != '.') return false;
  auto a = hexValue(name.substr(0, 4));
  auto b = hexValue(name.substr(4, 4));
  if (!a || !b) return false;
  *high = *a;
  *low = *b;
  *ext = name.substr(9);
  return true;
}

std::uint64_t sizeOfFile(const std::string& path) {
  // Opened, so that a link counts as the file it leads to, as it is sent.
  platform::FileStatus status;
  // Stays -1 when the open fails, as openFileWithStatus then leaves it alone.
  int statResult = -1;
  int fd =
      platform::openFileWithStatus(path.c_str(), platform::OpenMode::read, &status, &statResult);
  platform::FileHandle file(fd);
  return file.isOpen() && statResult == 0 ? status.size : 0;
}

std::uint64_t sizeOfEntry(const std::string& path) {
  platform::FileStatus status;
  return platform::operations().statPath(path.c_str(), &status) == 0 ? status.size : 0;
}

// The three maps share the address as key: nodes_ has the details, flavours_ one bit per flavour,
// and queued_ decides whether the node is reported. Read all folders first and call nodes() once
// at the end, because it moves the records out.
class Scan {
 public:
  explicit Scan(std::int64_t now) : now_(now) {}

  // With points true, a name holds net and node. A .pnt folder is then read with points false and
  // its own net and node passed down, so 139c000c.pnt/00000005.flo in zone 2 belongs to
  // 2:5020/12.5. With points false no folder is entered, which ends the recursion.
  void readNodeFolder(const std::string& folder, std::uint16_t zone, bool points,
                      std::uint16_t net = 0, std::uint16_t node = 0) {
    for (const Entry& entry : listFolder(folder)) {
      unsigned high = 0, low = 0;
      std::string_view ext;
      if (!splitNodeName(entry.name, &high, &low, &ext)) continue;
      std::string path = platform::joinPath(folder, entry.name);
      if (entry.isDirectory) {
        if (points && text::equalIgnoringAsciiCase(ext, "pnt"))
          readNodeFolder(path, zone, false, static_cast<std::uint16_t>(high),
                         static_cast<std::uint16_t>(low));
        continue;
      }
      msgbase::FtnAddress address =
          points ? msgbase::FtnAddress(zone, static_cast<std::uint16_t>(high),
                                       static_cast<std::uint16_t>(low))
                 : msgbase::FtnAddress(zone, net, node, static_cast<std::uint16_t>(low));
      // A point's name is 0000pppp: anything else there is not one of ours.
      if (!points && (high != 0 || low == 0)) continue;
      readNodeFile(address, path, ext);
    }
  }

  std::vector<NodeState> nodes() {
    std::vector<NodeState> result;
    for (auto& [address, state] : nodes_) {
      // An address known only from its .try has no mark yet; the lookup adds false and the node is
      // skipped.
      if (!queued_[address]) continue;
      std::string letters;
      for (Flavour flavour : kFlavours)
        if (flavours_[address] & (1u << static_cast<unsigned>(flavour)))
          letters += flavourLetter(flavour);
      state.flavours = letters;
      result.push_back(std::move(state));
    }
    return result;
  }

 private:
  // Makes the record at the first file of a node and finds it again for later ones. The map leaves
  // its entries where they are, so the reference outlasts further insertions.
  NodeState& stateOf(const msgbase::FtnAddress& address) {
    NodeState& state = nodes_[address];
    state.address = address;
    return state;
  }

  void readNodeFile(const msgbase::FtnAddress& address, const std::string& path,
                    std::string_view ext) {
    if (auto flavour = flowFlavour(ext)) {
      NodeState& state = stateOf(address);
      // Marked before the file is read, so an empty flow file, which is a poll, still counts as
      // queued, and so does one that cannot be read.
      markQueued(address, *flavour);
      std::string bytes;
      if (platform::readWholeFile(path.c_str(), &bytes, kMaxFlowFile) < 0) return;
      for (const std::string& file : liveFlowPaths(bytes)) {
        ++state.files;
        state.bytes += sizeOfFile(file);
      }
    } else if (auto packet = packetFlavour(ext)) {
      // Added rather than set, since a node can have packets of several flavours.
      stateOf(address).mailBytes += sizeOfEntry(path);
      markQueued(address, *packet);
    } else if (text::equalIgnoringAsciiCase(ext, "req")) {
      stateOf(address).request = true;
      queued_[address] = true;
    } else if (text::equalIgnoringAsciiCase(ext, "bsy")) {
      stateOf(address).busy = true;
      queued_[address] = true;
    } else if (text::equalIgnoringAsciiCase(ext, "csy")) {
      stateOf(address).calling = true;
      queued_[address] = true;
    } else if (text::equalIgnoringAsciiCase(ext, "hld")) {
      std::string bytes;
      if (platform::readWholeFile(path.c_str(), &bytes, kMaxSmallFile) < 0) return;
      // binkd's time as its digits alone; anything else holds nothing.
      std::int64_t until = 0;
      const char* p = bytes.c_str();
      msgbase::scanDecimal(p, msgbase::OutOfRange::refuse, &until, nullptr,
                           msgbase::Lead::digitsOnly);
      // binkd drops a hold whose time has passed at its next look.
      if (until > now_) {
        // The comparison is strict: with now_ at 1000, a hold until 1000 is over and one until
        // 1001 counts.
        stateOf(address).heldUntil = until;
        queued_[address] = true;
      }
    } else if (text::equalIgnoringAsciiCase(ext, "try")) {
      std::string bytes;
      if (platform::readWholeFile(path.c_str(), &bytes, kMaxSmallFile) < 0) return;
      // queued_ is left alone here, so a call record goes out only with a node that something else
      // has marked.
      NodeState& state = stateOf(address);
      state.hasCallRecord = parseTryFile(bytes, &state.calls);
    }
  }

  void markQueued(const msgbase::FtnAddress& address, Flavour flavour) {
    // A flow file and a packet of the same flavour set the same bit and so give one letter.
    flavours_[address] |= 1u << static_cast<unsigned>(flavour);
    queued_[address] = true;
  }

  // Taken once for the scan, so all holds are measured against the same moment.
  std::int64_t now_;
  std::map<msgbase::FtnAddress, NodeState> nodes_;
  std::map<msgbase::FtnAddress, unsigned> flavours_;
  std::map<msgbase::FtnAddress, bool> queued_;
};

}  // namespace

// "^/a", "~/b" and "/c" on three lines give "/a" and "/c". CRLF endings are accepted, and a last
// line without a newline counts too.
std::vector<std::string> liveFlowPaths(std::string_view bytes) {
  std::vector<std::string> paths;
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '~' || line.front() == '!') continue;
    // One prefix character at most is taken off; a line that was nothing but its prefix gives no
    // path.
    if (line.front() == '^' || line.front() == '#' || line.front() == '-' || line.front() == '@')
      line.remove_prefix(1);
    if (!line.empty()) paths.emplace_back(line);
  }
  return paths;
}

// On false, *nodes is left as it was.
bool readOutboundState(const Outbound& outbound, std::vector<NodeState>* nodes) {
  std::string root = outboundRoot(outbound.folder);
  if (root.empty() || outbound.defaultZone == 0 || outbound.defaultZone > kHighestZone)
    return false;
  bool readable = false;
  // Listed only to learn whether it can be read, because Scan takes an unreadable folder for an
  // empty one.
  listFolder(root, &readable);
  if (!readable) return false;
  Scan scan(platform::operations().currentTime());
  scan.readNodeFolder(root, outbound.defaultZone, true);
  // The other zones' folders beside the outbound: OUT.zzz. The default
  // zone's own OUT.zzz is not read: the mailer never looks there either.
  std::string parent = platform::folderOf(root);
  std::string base = root.substr(root.rfind('/') == std::string::npos ? 0 : root.rfind('/') + 1);
  for (const Entry& entry : listFolder(parent)) {
    // A dot and three digits after the base name. The length is settled first, so the substr calls
    // below stay within the name.
    if (!entry.isDirectory || entry.name.size() != base.size() + 4) continue;
    if (!text::equalIgnoringAsciiCase(std::string_view(entry.name).substr(0, base.size() + 1),
                                      base + "."))
      continue;
    auto zone = hexValue(std::string_view(entry.name).substr(base.size() + 1));
    // Three hex digits reach 4095 at most, so the cast below loses nothing.
    if (!zone || *zone == 0 || *zone == outbound.defaultZone) continue;
    scan.readNodeFolder(platform::joinPath(parent, entry.name), static_cast<std::uint16_t>(*zone),
                        true);
  }
  *nodes = scan.nodes();
  return true;
}

}  // namespace kelpanto::outbound
