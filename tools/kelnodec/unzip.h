// Nodelists arrive zipped (NODELIST.Z52 holds NODELIST.052). kelnodec reads
// such an archive itself, through libarchive, and puts the nodelist text
// beside it: the index points at byte offsets in a text file, so lookups
// need the text, not the archive.
#pragma once

#include <cstdint>
#include <string>

namespace kelpanto::kelnodec {

// The most a nodelist unpacked from an archive may hold. A whole zone's
// list is a few MiB; the cap keeps an archive that unpacks to gigabytes (a
// few MB of zeros can) from filling the disk.
inline constexpr std::uint64_t kMaxUnpackedNodelist = std::uint64_t{64} << 20;

// True when the file begins like an archive (zip, 7-Zip, RAR, gzip).
bool looksLikeArchive(const std::string& path);

// The archive's nodelist: the name of its first regular member (without any
// folder part) and, when head is given, at most maxBytes of its beginning.
bool readArchiveHead(const std::string& archive, std::string* memberName, std::string* head,
                     std::size_t maxBytes, std::string* error);

// The first regular member whole, into memory: refused (false, error set)
// when it holds more than maxBytes, which the caller keeps small.
bool readFirstMember(const std::string& archive, std::string* memberName, std::string* bytes,
                     std::uint64_t maxBytes, std::string* error);

// Writes the first regular member to the file destination as it unpacks,
// a piece at a time, so that nothing large is held in memory. The file is
// one of the caller's own (platform::LinkRule::refuse): a symbolic link or
// an entry of another kind at that name is refused and left as it is; an
// existing regular file is replaced by a rename of a new file over its name
// (with its permission bits, owner and group), or left as it is when it
// already holds the same bytes (*unchanged then true, when given). A member
// larger than maxBytes is refused. On any failure no new file remains and
// the old one is as it was.
bool extractFirstMember(const std::string& archive, const std::string& destination,
                        std::uint64_t maxBytes, std::string* error, bool* unchanged = nullptr);

// Unpacks the nodelist into the archive's folder under the member's own name
// (folders in it dropped), as extractFirstMember does with the cap of
// kMaxUnpackedNodelist, and puts that path in *text. The member must be a
// nodelist of the archive's own name (NODELIST.Z52 holds NODELIST.052); any
// other name is refused and nothing is written.
bool unpackNodelist(const std::string& archive, std::string* text, std::string* error);

}  // namespace kelpanto::kelnodec
