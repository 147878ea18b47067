#include "files/transfer.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "platform/file_handle.h"
#include "platform/interrupted.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace kelpanto::files {

namespace {

using platform::FileHandle;
using platform::FileStatus;
using platform::OpenMode;
using platform::operations;

// Large enough that the system-call cost vanishes against the copying.
constexpr std::size_t kCopyBufferSize = 1 << 20;
constexpr std::size_t kSmallBufferStep = 4096;
// Measured on ext4: 64 KiB copies gain nothing from preallocation, 256 KiB
// ones 15 %, 100 MiB ones 25 %.
constexpr std::uint64_t kPreallocateFrom = 128 * 1024;
// Below this a kernel copy gains nothing over one read and one write, and
// across file systems (the usual case for a move that copies) it is a
// system call the kernel declines before the read and write anyway.
constexpr std::uint64_t kKernelCopyFrom = 64 * 1024;
// Bytes asked of the kernel per call; it may move fewer.
constexpr std::size_t kKernelCopyChunk = std::size_t{1} << 30;
// Only the owner may touch the copy until it is whole and gets the source's bits.
constexpr unsigned kNewFilePermissions = 0600;
constexpr unsigned kPermissionBits = 0777;

enum class CopyStatus { done, unsupported, failed };

// The answers with which a kernel copy path declines a pair of files (other
// file systems, file kinds it cannot handle, an older kernel).
bool declined(long rc) {
  return rc == -EXDEV || rc == -EINVAL || rc == -ENOSYS || rc == -EOPNOTSUPP;
}

// Runs one kernel copy path to the end of the source. It may decline only
// before it moved a byte, so that the next path starts at the beginning; a
// path that reports the end at once for a source that has bytes (as some
// pseudo files do) counts as declining too.
template <typename Step>
CopyStatus kernelCopy(Step step, std::uint64_t sourceSize) {
  bool moved = false;
  for (;;) {
    long n = step();
    if (n > 0) {
      moved = true;
      continue;
    }
    if (n == 0) return moved || sourceSize == 0 ? CopyStatus::done : CopyStatus::unsupported;
    return !moved && declined(n) ? CopyStatus::unsupported : CopyStatus::failed;
  }
}

// A small file gets a buffer just larger than itself, so that two reads see
// it whole and its end.
CopyStatus bufferedCopy(int in, int out, std::uint64_t sourceSize) {
  std::size_t size =
      sourceSize < kCopyBufferSize
          ? static_cast<std::size_t>(sourceSize + kSmallBufferStep) & ~(kSmallBufferStep - 1)
          : kCopyBufferSize;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
  if (!buffer) return CopyStatus::failed;
  for (;;) {
    long n = platform::readSome(in, buffer.get(), size);
    if (n == 0) return CopyStatus::done;
    if (n < 0) return CopyStatus::failed;
    if (!platform::writeAll(out, buffer.get(), static_cast<std::size_t>(n)))
      return CopyStatus::failed;
  }
}

// The source is a regular file (the open refuses anything else). Within one
// file system the kernel copies without handing the bytes over (and some
// file systems share the blocks instead); across two it declines, and then
// the way depends on the target. To a file system that reserved room for
// the copy (a disk), large reads and writes beat sendfile, whose splice
// writes in 64 KiB steps (100 MiB from tmpfs to ext4: 24 ms against 27;
// 1 MiB: 144 us against 164). Where no room could be reserved (tmpfs, which
// keeps its pages in memory, or a file system without the call), sendfile
// hands the source's pages over without our buffer between and is a little
// faster (100 MiB from ext4 to tmpfs: 40 ms against 41; most of it is tmpfs
// allocating its pages, whichever way). A small file takes one read and one
// write either way, so it is not offered to the kernel at all.
bool copyData(int in, int out, const FileStatus& source, bool preferWrites) {
  if (source.size < kKernelCopyFrom) return bufferedCopy(in, out, source.size) == CopyStatus::done;
  auto copyRange = [&] {
    return platform::retryInterrupted(
        [&] { return operations().copyFileRange(in, out, kKernelCopyChunk); });
  };
  auto sendFile = [&] {
    return platform::retryInterrupted(
        [&] { return operations().sendFile(in, out, kKernelCopyChunk); });
  };
  CopyStatus rc = kernelCopy(copyRange, source.size);
  if (rc == CopyStatus::unsupported && !preferWrites) rc = kernelCopy(sendFile, source.size);
  if (rc != CopyStatus::unsupported) return rc == CopyStatus::done;
  return bufferedCopy(in, out, source.size) == CopyStatus::done;
}

TransferStatus copyFile(const std::string& source, const std::string& target, bool move,
                        TransferState* state) {
  // The source is opened first, so that a missing source leaves nothing
  // behind; a FIFO, a device or a folder is refused by the open itself. It
  // stays open for the next candidate name should this one be taken.
  if (!state->source.isOpen()) {
    int statResult = 0;
    state->source = FileHandle(platform::openFileWithStatus(source.c_str(), OpenMode::read,
                                                            &state->sourceStatus, &statResult));
    int rc = state->source.fd();
    if (rc == -EISDIR || rc == -EINVAL) return TransferStatus::notAFile;
    if (rc < 0 || statResult < 0) {
      state->source.close();
      return TransferStatus::failed;
    }
  }
  const FileStatus& status = state->sourceStatus;
  int in = state->source.fd();

  FileHandle out(target.c_str(), OpenMode::createExclusive, kNewFilePermissions);
  if (out.fd() == -EEXIST) return TransferStatus::targetTaken;
  if (!out.isOpen()) return TransferStatus::failed;

  // Room for the whole file in one request is cheaper than growing it block
  // by block, but only for a file of some size: below that the request costs
  // more than it saves (a 1 KiB copy to ext4 takes a third longer with it).
  // Only a courtesy: where it fails, the copy itself decides.
  bool small = status.size < kPreallocateFrom;
  bool roomReserved = !small && platform::retryInterrupted([&] {
                                  return operations().preallocate(out.fd(), status.size);
                                }) == 0;
  bool whole = copyData(in, out.fd(), status, small || roomReserved);
  // Permissions are a courtesy: a file system without them (FAT) still gets the data.
  if (whole) operations().setPermissions(out.fd(), status.permissions & kPermissionBits);
  // A move is about to delete the only other copy: the copy's bytes reach
  // the disk first, or a power cut could leave neither.
  if (whole && move && platform::syncFile(out.fd()) < 0) whole = false;
  // A file system may report a failed write only when the file is closed.
  if (out.close() < 0) whole = false;
  state->source.close();
  // And so does the copy's name in its folder, before the source's goes.
  if (whole && move) {
    std::string folder = platform::folderOf(target);
    if (operations().syncDirectory(folder.c_str()) < 0) whole = false;
  }
  // The target is ours alone (created exclusively above), so removing it
  // takes nothing from anybody.
  if (!whole) {
    operations().removeFile(target.c_str());
    return TransferStatus::failed;
  }
  // A move that cannot remove its source has not moved: keeping both would
  // hand the same file on twice, so the copy goes again and the call fails.
  if (move && operations().removeFile(source.c_str()) < 0) {
    operations().removeFile(target.c_str());
    return TransferStatus::failed;
  }
  return TransferStatus::done;
}

}  // namespace

TransferStatus transferFile(const std::string& source, const std::string& target, bool move,
                            TransferState* state) {
  if (move && !state->crossesFileSystems) {
    int rc = platform::renameWithoutReplacing(source.c_str(), target.c_str());
    if (rc == 0) return TransferStatus::done;
    if (rc == -EEXIST) return TransferStatus::targetTaken;
    if (rc == -EXDEV) state->crossesFileSystems = true;
    // Any other refusal (a folder the rename may not change, a missing
    // source or target folder) is left to the copy, which reports its own.
  }
  return copyFile(source, target, move, state);
}

}  // namespace kelpanto::files
