// The names a placed file may take in its target folder, in the order they
// are tried: its own name first, then, for a mail bundle, the same name with
// the last extension character walking 0-9A-Z, then numbered extensions
// .000 to .999.
#pragma once

#include <cstddef>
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

class CandidateNames {
 public:
  explicit CandidateNames(NameParts parts);

  // The next file name to try; false once the sequence is over.
  bool next(std::string* fileName);

 private:
  NameParts parts_;
  bool bundle_;
  int index_ = 0;
};

}  // namespace kelpanto::files
