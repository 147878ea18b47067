/*
 * Queues work for a node in two stages. The public calls first build the whole text of each file
 * in memory, so a name that cannot be queued is refused before the disk is touched. They then hand
 * it to appendUnderFlag, which settles the folders, takes the busy flag and lets appendToFile add
 * each text in turn. The folders come before the flag because the flag is placed in the node's own
 * folder. The first status other than done ends the work and goes back to the caller.
 */
#include "outbound/outbound_queue.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "outbound/busy_flag.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace kelpanto::outbound {

namespace {

// One file of the node's and what goes at its end ("" for a poll).
struct Append {
  // Without its dot, which appendToFile adds. The pointer is not owned, so the text must outlive
  // the append.
  const char* extension;
  std::string bytes;
};

// Lets a caller record the reason and return in one statement. A null problem drops the reason,
// and the status is the same either way.
OutboundStatus failure(OutboundStatus status, std::string* problem, std::string reason) {
  if (problem != nullptr) *problem = std::move(reason);
  return status;
}

// Takes a positive errno value, so results of the platform calls, which are -errno, are negated on
// the way in.
std::string because(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

// "/var/out.002" gives "out.002", and a path without a slash comes back whole.
std::string baseNameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder name as it is spelt on the disk, made when missing. The default
// zone's folder is the outbound itself and must be there already: making it
// would hide a mistyped outbound in a folder no mailer reads.
OutboundStatus findOrMakeFolder(const std::string& parent, const std::string& name,
                                std::string* folder, std::string* problem) {
  std::string spelt;
  // An existing folder is reused whatever its letter case: zone 26 wants out.01a, but an OUT.01A
  // already there is taken, so the zone does not get two folders.
  if (findEntry(parent, name, &spelt)) {
    *folder = platform::joinPath(parent, spelt);
    return OutboundStatus::done;
  }
  *folder = platform::joinPath(parent, name);
  int rc = platform::operations().makeDirectory(folder->c_str(), 0755);
  if (rc < 0 && rc != -EEXIST)  // EEXIST: made by another program just now
    return failure(OutboundStatus::notWritten, problem, because(*folder, -rc));
  return OutboundStatus::done;
}

// Replaces the computed lower-case folder names in place with the spellings found on the disk. The
// zone folder is settled first because the point folder is looked up, and if need be made, inside
// it. The base name stays as placeOf gave it.
OutboundStatus prepareFolders(const Outbound& outbound, const msgbase::FtnAddress& address,
                              NodePlace* place, std::string* problem) {
  OutboundStatus status = placeOf(outbound, address, place);
  if (status == OutboundStatus::badOutbound)
    return failure(status, problem, "no outbound folder, or a default zone outside 1 to 4095");
  if (status == OutboundStatus::badZone)
    return failure(status, problem, "zones above 4095 have no outbound folder");
  std::string root = outboundRoot(outbound.folder);
  platform::FileStatus info;
  // Checked for other zones too, so that no out.002 is made beside an outbound that does not
  // exist.
  int rc = platform::operations().statPath(root.c_str(), &info);
  if (rc < 0) return failure(OutboundStatus::notWritten, problem, because(root, -rc));
  if (address.zone != outbound.defaultZone) {
    status = findOrMakeFolder(platform::folderOf(root), baseNameOf(place->zoneFolder),
                              &place->zoneFolder, problem);
    if (status != OutboundStatus::done) return status;
  }
  place->folder = place->zoneFolder;
  if (address.point != 0) {
    // A point of 2:5020/12 has its files in 139c000c.pnt, since 5020 is 139c and 12 is 000c in
    // hex.
    std::string pointFolder = hex4(address.net) + hex4(address.node) + ".pnt";
    status = findOrMakeFolder(place->zoneFolder, pointFolder, &place->folder, problem);
    if (status != OutboundStatus::done) return status;
  }
  return OutboundStatus::done;
}

// Appends bytes to folder/baseName.extension (in whatever spelling the file
// has), as one write, synced. On failure the file is cut back to the size it
// had, and a file this call created is removed again.
OutboundStatus appendToFile(const NodePlace& place, const Append& append, std::string* problem) {
  std::string wanted = place.baseName + "." + append.extension;
  std::string name;
  bool existed = findEntry(place.folder, wanted, &name);
  if (!existed) name = wanted;
  std::string path = platform::joinPath(place.folder, name);

  platform::FileHandle file(path.c_str(), platform::OpenMode::createOrAppend, 0644);
  // A failed open leaves -errno in the handle, hence the minus sign.
  if (!file.isOpen())
    return failure(OutboundStatus::notWritten, problem, because(path, -file.fd()));
  platform::FileStatus before;
  // The size before the write is the point to cut back to, so nothing is written when it cannot be
  // learnt.
  int rc = platform::operations().statFile(file.fd(), &before);
  if (rc < 0) return failure(OutboundStatus::notWritten, problem, because(path, -rc));
  // With no bytes the open has already done the work: a missing file now exists, and one with
  // lines keeps them.
  if (!append.bytes.empty()) {
    // The sync is tried only once all bytes are written, and a failure of either leads to the same
    // undoing.
    bool whole = platform::writeAll(file.fd(), append.bytes.data(), append.bytes.size()) &&
                 platform::syncFile(file.fd()) == 0;
    if (!whole) {
      // Nobody else writes the file while the flag is held, so what lies
      // beyond the old size is this call's torn part.
      platform::operations().truncateFile(file.fd(), before.size);
      file.close();
      // The size is tested as well because findEntry also answers false for a folder it cannot
      // read: a file that turns out to have content is kept.
      if (!existed && before.size == 0) platform::operations().removeFile(path.c_str());
      return failure(OutboundStatus::notWritten, problem,
                     path + ": could not be written (the disk full?)");
    }
  }
  file.close();
  // Syncing a file does not secure its name in the folder, so a new name needs this second sync.
  if (!existed) platform::operations().syncDirectory(place.folder.c_str());
  return OutboundStatus::done;
}

// Writes in the order given and stops at the first failure. Appends already finished stay on the
// disk, so the order of the entries matters to the caller.
OutboundStatus appendUnderFlag(const Outbound& outbound, const msgbase::FtnAddress& address,
                               std::span<const Append> appends, std::string* problem) {
  NodePlace place;
  OutboundStatus status = prepareFolders(outbound, address, &place, problem);
  if (status != OutboundStatus::done) return status;
  // Lives until the function returns, so one flag covers every append.
  BusyFlag flag(place.folder, place.baseName);
  if (flag.state() == FlagState::taken) return OutboundStatus::busy;
  if (flag.state() == FlagState::failed)
    return failure(OutboundStatus::notWritten, problem, because(flag.path(), flag.error()));
  for (const Append& append : appends) {
    status = appendToFile(place, append, problem);
    if (status != OutboundStatus::done) return status;
  }
  return OutboundStatus::done;
}

}  // namespace

// All lines go into one Append, so the files are queued together, and one unusable path refuses
// the whole list.
OutboundStatus attachFiles(const Outbound& outbound, const msgbase::FtnAddress& address,
                           std::span<const std::string> files, Flavour flavour, AfterSending after,
                           std::string* problem) {
  if (files.empty()) return failure(OutboundStatus::badPath, problem, "no file named");
  Append append{flowExtension(flavour), {}};
  std::string line;
  for (const std::string& file : files) {
    std::string why;
    if (flowLine(file.c_str(), after, &line, &why) != OutboundStatus::done)
      return failure(OutboundStatus::badPath, problem, file + ": " + why);
    append.bytes += line;
  }
  return appendUnderFlag(outbound, address, {&append, 1}, problem);
}

OutboundStatus pollNode(const Outbound& outbound, const msgbase::FtnAddress& address,
                        Flavour flavour, std::string* problem) {
  Append append{flowExtension(flavour), {}};
  return appendUnderFlag(outbound, address, {&append, 1}, problem);
}

OutboundStatus requestFiles(const Outbound& outbound, const msgbase::FtnAddress& address,
                            std::span<const std::string> names, Flavour flavour,
                            std::string* problem) {
  if (names.empty()) return failure(OutboundStatus::badPath, problem, "no file name to request");
  // The request comes first: if it cannot be written, the loop stops and no poll is left behind
  // for it.
  Append appends[] = {{"req", {}}, {flowExtension(flavour), {}}};
  std::string line;
  for (const std::string& name : names) {
    std::string why;
    if (requestLine(name, &line, &why) != OutboundStatus::done)
      return failure(OutboundStatus::badPath, problem, name + ": " + why);
    appends[0].bytes += line;
  }
  return appendUnderFlag(outbound, address, appends, problem);
}

}  // namespace kelpanto::outbound
