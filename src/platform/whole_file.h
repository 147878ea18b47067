// Whole small files: the one way to read one into memory, and the one way to
// replace one with new content so that readers see the old file or the new
// one, never a part, and a power cut leaves one of the two on the disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_handle.h"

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

// What a replacement does with a symbolic link at the name it replaces.
enum class LinkRule {
  // The link stays and the file it leads to is replaced, where the link can
  // be trusted as the kernel's rule for protected links trusts one: a link
  // the caller made, one the owner of its folder made, or any link in a
  // folder that nobody but its owner may write (no group or other write
  // bit). Any other link is refused (-EACCES): a link another user planted
  // in a shared folder must not make the caller write a file of the caller's.
  // The rule holds for a link in place of a folder on the way too.
  followTrusted,
  // Every link is refused (-ELOOP) and left as it is: the file is one the
  // caller makes for itself, written nowhere else.
  refuse,
};

// resolveLinks under the rule: 0 with *target set, or -errno with *problem
// saying which link was not followed and why.
int resolveLinksForWriting(const std::string& path, LinkRule rule, std::string* target,
                           std::string* problem);

// A file being replaced: begin makes the new file beside the target, write
// adds to it (as much as it is given, so a large file need never be held
// whole), commit syncs it and renames it over the target, then syncs the
// folder. A replacement not committed (a failure, or the caller's choice,
// or the object going away) leaves the target as it was and no new file.
//
// The new file keeps the target's permission bits, owner and group; where
// there was none it gets 0666 less the umask. Only root can give a file to
// another user: for anyone else the new file is the caller's, with the
// target's group (or nothing is replaced, since the group decides who else
// may read it). An entry that is not a regular file is left alone
// (-EINVAL). Each failure's problem names the file replaced, never the new
// file's own name.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement() { discard(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  int begin(const std::string& path, LinkRule rule, std::string* problem);
  int write(std::string_view bytes, std::string* problem);
  // On failure the target is as it was, unless only the last folder sync
  // failed (the new content is then in place).
  int commit(std::string* problem);
  // commit for a file that must not replace anything: when the name was
  // taken by the time of the rename (a file, or a link someone made
  // meanwhile), nothing is put in place and the answer is -EEXIST.
  int commitAsNew(std::string* problem);
  void discard();

  // The file replaced: the path given, or where its trusted links lead.
  const std::string& target() const { return target_; }
  // Whether a file of that name existed when the replacement began.
  bool replacesAFile() const { return exists_; }

 private:
  int fail(int error, const char* what, std::string* problem);
  int finish(bool replacing, std::string* problem);

  std::string shown_;  // the file as messages name it
  std::string target_;
  std::string temporary_;
  FileHandle file_;
  bool exists_ = false;
};

// Replaces the file at path (through trusted symbolic links, which stay as
// they are) with bytes, as FileReplacement does. 0, or -errno with problem
// (when given) saying what failed.
int replaceFile(const std::string& path, std::string_view bytes, std::string* problem = nullptr);

// What writeNewFile does with an entry that already has the name.
enum class ExistingEntry {
  refuse,   // nothing is replaced (-EEXIST), also when the name is taken meanwhile
  replace,  // a regular file is replaced; a link, a folder or a device is not
};

// Puts bytes under path as a file of the caller's own making, through a
// FileReplacement under LinkRule::refuse: the name holds the whole file or
// what it held before, never a part, and a symbolic link there is refused
// (-ELOOP) and left as it is, as is anything else that is no regular file
// (-EINVAL). 0, or -errno with problem (when given) saying what failed,
// naming path.
int writeNewFile(const std::string& path, std::string_view bytes, ExistingEntry existing,
                 std::string* problem = nullptr);

}  // namespace kelpanto::platform
