// Nodelists arrive zipped (NODELIST.Z52 holds NODELIST.052). kelnodec reads
// such an archive itself, through libarchive, and puts the nodelist text
// beside it: the index points at byte offsets in a text file, so lookups
// need the text, not the archive.
#pragma once

#include <string>

namespace kelpanto::kelnodec {

// True when the file begins like an archive (zip, 7-Zip, RAR, gzip).
bool looksLikeArchive(const std::string& path);

// The archive's nodelist: the name of its first regular member (without any
// folder part) and, when head is given, at most maxBytes of its beginning.
bool readArchiveHead(const std::string& archive, std::string* memberName, std::string* head,
                     std::size_t maxBytes, std::string* error);

// Unpacks the first regular member into the archive's folder under the
// member's own name (folders in it dropped) and puts that path in *text.
// The member must be a nodelist of the archive's own name (NODELIST.Z52
// holds NODELIST.052); any other name is refused and nothing is written.
// A file of that name with the same bytes is left as it is; another is
// replaced as every file here is (platform::replaceFile: a new file beside
// it, synced and renamed over it; a device or a pipe of that name is refused).
bool unpackNodelist(const std::string& archive, std::string* text, std::string* error);

}  // namespace kelpanto::kelnodec
