// The names a placed file may take in its target folder, in the order they
// are tried: its own name first, then, for a mail bundle, the same name with
// the last extension character walking 0-9A-Z, then numbered extensions
// .000 to .999. A packet (.pkt) instead gets names of eight hexadecimal
// digits with its own extension: tossers take *.pkt and bundles only, so a
// packet renamed to .000 would lie in the inbound untossed for ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelpanto::files {

// Longest name and longest extension taken over from a source path.
inline constexpr std::size_t kMaxNamePartLength = 255;

struct NameParts {
  std::string name;
  std::string extension;  // from the last "." on, dot included; empty without a dot
};

// Only "/" separates folders here; a backslash or a colon is an ordinary
// character. UTF-8 needs no stepping over multi-byte characters: none of
// their bytes can be taken for "/" or ".".
NameParts splitSourceName(std::string_view sourcePath);

// Eight hexadecimal digits and an extension of four characters whose second
// and third name a weekday (MO TU WE TH FR SA SU, any letter case): the form
// of a mail bundle, which keeps its day when it is renamed.
bool isBundleName(const NameParts& parts);

// Any name whose extension is ".pkt" (any letter case).
bool isPacketName(const NameParts& parts);

// How many eight-digit names a packet tries after its own.
inline constexpr int kPacketNames = 1000;

class CandidateNames {
 public:
  // packetStart is the first eight-digit name a packet tries (the next ones
  // count on from it); other names ignore it. A start chosen at random
  // keeps placements running at the same time off each other's names.
  explicit CandidateNames(NameParts parts, std::uint32_t packetStart = 0);

  // The next file name to try; false once the sequence is over.
  bool next(std::string* fileName);

 private:
  bool nextPacketName(int index, std::string* fileName) const;

  NameParts parts_;
  bool bundle_;
  bool packet_;
  std::uint32_t packetStart_;
  int index_ = 0;
};

}  // namespace kelpanto::files
