// FidoNet archives come in more kinds than libarchive reads: nodelists and
// nodediffs are also sent as ARC (NODEDIFF.A52) and ARJ (NODEDIFF.J52). Such
// a file is recognised by its first bytes, so that the sysop learns what it
// is and which Debian package unpacks it, instead of a failed read.
#pragma once

#include <optional>
#include <string>

namespace kelpanto::kelnodec {

struct ArchiveKind {
  const char* name;           // "an ARJ archive"
  const char* debianPackage;  // "arj"
  const char* command;        // how that package unpacks it: "arj e"
};

// The kind of archive the file is, when it is one that cannot be read here.
std::optional<ArchiveKind> unreadableArchiveKind(const std::string& path);

// "NODEDIFF.J52 is an ARJ archive, which cannot be read here: unpack it
// with 'arj e' (Debian package arj) and give the file it holds".
std::string unreadableArchiveMessage(const std::string& path, const ArchiveKind& kind);

}  // namespace kelpanto::kelnodec
