// Whole small files: the one way to read one into memory, and the one way to
// replace one with new content so that readers see the old file or the new
// one, never a part, and a power cut leaves one of the two on the disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelpanto::platform {

// The whole of a regular file (a FIFO, a device or a folder is refused as
// the open refuses it), read to its end whatever size it reports, so files
// in /proc, which report 0, come whole too. 0, or -errno; -EFBIG when the
// file holds more than maxSize bytes.
int readWholeFile(const char* path, std::string* bytes, std::uint64_t maxSize = UINT32_MAX);

// The file that replacing path replaces: path itself, or where its chain of
// symbolic links ends (a relative link read from the folder that holds it).
// The end need not exist: a dangling link names the file to create. 0, or
// -errno (-ELOOP for more than 40 links).
int resolveLinks(const std::string& path, std::string* target);

// Replaces the file at path (through any symbolic links, which stay as they
// are) with bytes: a new file written beside the target, synced, renamed
// over it, and the folder synced. The new file keeps the target's permission
// bits; where there was none it gets 0666 less the umask. An entry that is
// not a regular file is left alone (-EINVAL). On failure the target is as it
// was, unless only the last folder sync failed (the new content is then in
// place), no new file remains, and problem (when given) says what failed.
int replaceFile(const std::string& path, std::string_view bytes, std::string* problem = nullptr);

}  // namespace kelpanto::platform

namespace kelpanto::platform {

// What writeNewFile does with an entry that already has the name.
enum class ExistingEntry {
  refuse,   // nothing is replaced (-EEXIST), also when the name is taken meanwhile
  replace,  // a regular file is replaced; a link, a folder or a device is not
};

// Puts bytes under path as a file of the caller's own making: written beside
// it, synced, renamed into place, and the folder synced, so that the name
// holds the whole file or what it held before, never a part. The entry at
// path is never followed: a symbolic link there is refused (-ELOOP) and left
// as it is, as is anything else that is no regular file (-EINVAL). The new
// file gets 0666 less the umask. On failure no new file remains, and problem
// (when given) says what failed, naming path.
int writeNewFile(const std::string& path, std::string_view bytes, ExistingEntry existing,
                 std::string* problem = nullptr);

}  // namespace kelpanto::platform
