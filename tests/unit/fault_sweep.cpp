#include "fault_sweep.h"

#include <cerrno>
#include <cstdint>
#include <vector>

namespace kelpanto::testing {

namespace {

using platform::OpenMode;
using platform::Operations;

Operations below;  // the table the double passes calls on to
int failAt = 0;
int counted = 0;
Fault faultKind = Fault::error;
std::string struckName;
std::vector<std::string> callLog;

// Whether this call is the one to fail. Only calls that may be interrupted
// count in interrupted mode: the others never see EINTR.
bool strikes(const char* entry, bool interruptible) {
  callLog.push_back(entry);
  if (faultKind == Fault::interrupted && !interruptible) return false;
  if (++counted != failAt) return false;
  struckName = entry;
  return true;
}

template <auto Member, int Error, bool Interruptible>
struct Faulty;

template <typename Result, typename... Args, Result (*Operations::*Member)(Args...), int Error,
          bool Interruptible>
struct Faulty<Member, Error, Interruptible> {
  static const char* name;
  static Result call(Args... args) {
    if (strikes(name, Interruptible)) return faultKind == Fault::interrupted ? -EINTR : -Error;
    return (below.*Member)(args...);
  }
};

#define KELPANTO_FAULTY(entry, error, interruptible)                           \
  template <>                                                                  \
  const char* Faulty<&Operations::entry, error, interruptible>::name = #entry; \
  using entry##Double = Faulty<&Operations::entry, error, interruptible>;

KELPANTO_FAULTY(readFile, EIO, true)
KELPANTO_FAULTY(readAt, EIO, true)
KELPANTO_FAULTY(writeFile, ENOSPC, true)
KELPANTO_FAULTY(statFile, EIO, false)
KELPANTO_FAULTY(setPermissions, EPERM, false)
KELPANTO_FAULTY(setOwner, EPERM, false)
KELPANTO_FAULTY(preallocate, ENOSPC, true)
KELPANTO_FAULTY(syncFile, EIO, true)
KELPANTO_FAULTY(lockFile, ENOLCK, true)
KELPANTO_FAULTY(copyFileRange, ENOSPC, true)
KELPANTO_FAULTY(sendFile, ENOSPC, true)
KELPANTO_FAULTY(statPath, EACCES, false)
KELPANTO_FAULTY(readLink, EIO, false)
KELPANTO_FAULTY(removeFile, EACCES, false)
KELPANTO_FAULTY(renameNoReplace, EXDEV, false)
KELPANTO_FAULTY(renameReplace, EIO, false)
KELPANTO_FAULTY(linkFile, EXDEV, false)
KELPANTO_FAULTY(makeDirectory, ENOSPC, false)
KELPANTO_FAULTY(listDirectory, EIO, false)
KELPANTO_FAULTY(syncDirectory, EIO, false)
#undef KELPANTO_FAULTY

// A new file fails for want of room, an existing one with an I/O error.
int openFaulty(const char* path, OpenMode mode, unsigned permissions) {
  if (strikes("openFile", true)) {
    if (faultKind == Fault::interrupted) return -EINTR;
    bool creates = mode == OpenMode::createExclusive || mode == OpenMode::createOrTruncate ||
                   mode == OpenMode::openOrCreate;
    return creates ? -ENOSPC : -EIO;
  }
  return below.openFile(path, mode, permissions);
}

// The descriptor is gone either way (Linux closes it whatever close says);
// a failing close reports a write the disk refused late.
int closeFaulty(int fd) {
  int rc = below.closeFile(fd);
  return strikes("closeFile", false) ? -EIO : rc;
}

}  // namespace

FaultSweep::FaultSweep(int n, Fault fault) : saved_(platform::operations()) {
  below = saved_;
  failAt = n;
  counted = 0;
  faultKind = fault;
  struckName.clear();
  callLog.clear();
  Operations& table = platform::operations();
  table.openFile = openFaulty;
  table.closeFile = closeFaulty;
  table.readFile = readFileDouble::call;
  table.readAt = readAtDouble::call;
  table.writeFile = writeFileDouble::call;
  table.statFile = statFileDouble::call;
  table.setPermissions = setPermissionsDouble::call;
  table.setOwner = setOwnerDouble::call;
  table.preallocate = preallocateDouble::call;
  table.syncFile = syncFileDouble::call;
  table.lockFile = lockFileDouble::call;
  table.copyFileRange = copyFileRangeDouble::call;
  table.sendFile = sendFileDouble::call;
  table.statPath = statPathDouble::call;
  table.readLink = readLinkDouble::call;
  table.removeFile = removeFileDouble::call;
  table.renameNoReplace = renameNoReplaceDouble::call;
  table.renameReplace = renameReplaceDouble::call;
  table.linkFile = linkFileDouble::call;
  table.makeDirectory = makeDirectoryDouble::call;
  table.listDirectory = listDirectoryDouble::call;
  table.syncDirectory = syncDirectoryDouble::call;
}

FaultSweep::~FaultSweep() { platform::operations() = saved_; }

int FaultSweep::calls() const { return counted; }
bool FaultSweep::struck() const { return !struckName.empty(); }
const std::string& FaultSweep::struckEntry() const { return struckName; }
const std::vector<std::string>& FaultSweep::log() const { return callLog; }

}  // namespace kelpanto::testing
