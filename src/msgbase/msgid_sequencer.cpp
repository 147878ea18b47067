#include "msgbase/msgid_sequencer.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/file_handle.h"
#include "platform/interrupted.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/profile_store.h"
#include "text/ascii.h"

namespace kelpanto::msgbase {

namespace {

using platform::FileHandle;
using platform::FileStatus;
using platform::OpenMode;

// Eight lower-case hexadecimal digits and a line end: a sysop can read it
// with cat, and the record never changes its length, so it is rewritten in
// place with one write.
constexpr std::size_t kRecordSize = 9;
constexpr std::uint64_t kSerialLimit = std::uint64_t{1} << 32;

bool isSet(const char* value) { return value != nullptr && *value != 0; }

// Opens the sequencer for reading and updating, made first where missing.
// Only a regular file of that very name is used: a symbolic link planted
// under the name (in a folder others can write) is never followed, so no
// other file is ever written through it.
FileHandle openSequencer(const std::string& path, bool makeFolders) {
  const platform::Operations& os = platform::operations();
  FileStatus named;
  int rc = os.statPath(path.c_str(), &named);
  if (rc == -ENOENT) {
    if (makeFolders) platform::makeParents(path);
    // An exclusive create never follows a link; a file another process
    // made in the meantime serves as well. Every user that writes
    // messages may share a folder the sysop names: the umask decides.
    FileHandle made(path.c_str(), OpenMode::createExclusive, 0666);
    if (!made.isOpen() && made.fd() != -EEXIST) return made;
    made.close();
    rc = os.statPath(path.c_str(), &named);
  }
  if (rc < 0) return FileHandle(rc);
  if (named.isSymbolicLink || !named.isRegular) return FileHandle(-EINVAL);
  FileStatus opened;
  int statResult = -1;
  FileHandle file(
      platform::openFileWithStatus(path.c_str(), OpenMode::readWrite, &opened, &statResult));
  // The name may have been given to another file between the look and the
  // open: then this is not the file that was looked at.
  if (file.isOpen() && (statResult != 0 || !platform::isSameFile(opened, named)))
    return FileHandle(-EINVAL);
  return file;
}

// The first serial no process has claimed; none for a record that is empty
// or not eight hexadecimal digits. (00000000 is one: the record after the
// serials came round.)
std::optional<std::uint32_t> readRecord(int fd) {
  char record[kRecordSize];
  if (platform::readSomeAt(fd, record, kRecordSize, 0) < 8) return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 0; i < 8; ++i) {
    int digit = text::asciiHexValue(record[i]);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<unsigned>(digit);
  }
  return value;
}

bool writeRecord(int fd, std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char text[kRecordSize];
  for (int i = 7; i >= 0; --i, value >>= 4) text[i] = kDigits[value & 15];
  text[8] = '\n';
  // The descriptor was just opened and only read with pread: the write
  // lands at the start, over the record before.
  return platform::writeAll(fd, text, kRecordSize);
}

// The clock's serials come round to 0 every 2^24 seconds. A record that
// came round first (blocks were claimed up to 2^32 and it starts again at
// 0) lies below the clock's serial but ahead of it: the serials from the
// clock's up to 2^32 are taken. A record ahead by less than 2^24 serials
// across the turn is read so; one further below is an old one.
constexpr std::uint32_t kTurnWindow = std::uint32_t{1} << 24;

std::uint32_t blockStart(std::uint32_t wanted, std::optional<std::uint32_t> record) {
  if (!record) return wanted;
  if (*record >= wanted) return *record;
  bool aheadAcrossTheTurn = wanted - *record > 0u - kTurnWindow;
  return aheadAcrossTheTurn ? *record : wanted;
}

SerialBlock blockFrom(std::uint32_t first, std::uint32_t count) {
  return {first, std::min(std::uint64_t{first} + count, kSerialLimit)};
}

}  // namespace

std::string sequencerPath(bool* makeFolders) {
  const platform::Operations& os = platform::operations();
  if (const char* folder = os.environment("KELPANTO_SEQUENCER"); isSet(folder)) {
    *makeFolders = false;
    return platform::joinPath(folder, kSequencerName);
  }
  *makeFolders = true;
  // Without any of the three there is no folder of the user's to keep it in.
  if (!isSet(os.environment("KELPANTO_PROFILE")) && !isSet(os.environment("XDG_CONFIG_HOME")) &&
      !isSet(os.environment("HOME")))
    return {};
  return platform::joinPath(platform::folderOf(platform::profilePath()), kSequencerName);
}

SerialBlock claimSerialBlock(std::uint32_t wanted, std::uint32_t count) {
  bool makeFolders = false;
  std::string path = sequencerPath(&makeFolders);
  if (path.empty()) return blockFrom(wanted, count);
  FileHandle file = openSequencer(path, makeFolders);
  if (!file.isOpen()) return blockFrom(wanted, count);
  if (platform::retryInterrupted([&] { return platform::operations().lockFile(file.fd()); }) < 0)
    return blockFrom(wanted, count);
  SerialBlock block = blockFrom(blockStart(wanted, readRecord(file.fd())), count);
  // At 2^32 the serials run out and the record starts again at 0, as a
  // process's own serials come round; blockStart reads it as ahead of a
  // clock that has not come round yet. A record that could not be written
  // leaves the block as good as one without a sequencer.
  writeRecord(file.fd(), static_cast<std::uint32_t>(block.end % kSerialLimit));
  return block;  // the lock goes with the descriptor
}

std::uint32_t peekSerialBlock(std::uint32_t wanted) {
  bool makeFolders = false;
  std::string path = sequencerPath(&makeFolders);
  if (path.empty()) return wanted;
  // A look only: no folder or file is made for it.
  FileStatus named;
  if (platform::operations().statPath(path.c_str(), &named) != 0 || named.isSymbolicLink ||
      !named.isRegular)
    return wanted;
  FileHandle file(path.c_str(), OpenMode::read);
  if (!file.isOpen()) return wanted;
  return blockStart(wanted, readRecord(file.fd()));
}

}  // namespace kelpanto::msgbase
