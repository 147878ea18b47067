// The names file placement tries for an arbitrary source path: the first is
// the source's own name, no name holds a "/", none repeats but that first
// one (the sequence may come round to the source's own name), it ends, a mail bundle keeps its
// weekday in every bundle name it tries, and a packet stays a packet: eight
// hexadecimal digits and its own extension.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "files/candidate_names.h"
#include "fuzz_support.h"

using kelpanto::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace files = kelpanto::files;
  std::string path(reinterpret_cast<const char*>(data), size);
  path = path.substr(0, path.find('\0'));
  files::NameParts parts = files::splitSourceName(path);
  check(parts.name.find('/') == std::string::npos && parts.extension.find('/') == std::string::npos,
        "a part holds a separator", path);
  check(parts.extension.empty() || parts.extension[0] == '.', "extension without its dot");
  check(parts.extension.find('.', 1) == std::string::npos, "extension from an earlier dot");
  check(parts.name.size() <= files::kMaxNamePartLength &&
            parts.extension.size() <= files::kMaxNamePartLength,
        "part too long");
  bool bundle = files::isBundleName(parts);

  bool packet = files::isPacketName(parts);
  // Any start is right; one from the input reaches the wrap round 2^32.
  files::CandidateNames names(parts, static_cast<std::uint32_t>(0xFFFFFF00u + size));
  std::set<std::string> seen;
  std::string name;
  const std::string own = parts.name + parts.extension;
  bool first = true;
  int tried = 0;
  while (names.next(&name)) {
    ++tried;
    check(seen.size() < 2000, "too many names", path);
    if (first) check(name == own, "first name", name);
    first = false;
    check(seen.insert(name).second || name == own, "name repeats", name);
    check(name.find('/') == std::string::npos, "name with a separator", name);
    // After its own name a bundle tries its 36 variants, then numbers.
    if (bundle && tried >= 2 && tried <= 37)
      check(name.size() == 12 && name.compare(0, 11, own, 0, 11) == 0 &&
                std::string_view("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")[tried - 2] == name[11],
            "bundle variant", name);
    if (packet && tried >= 2)
      check(name.size() == 8 + parts.extension.size() &&
                name.find_first_not_of("0123456789abcdefABCDEF") == 8 &&
                name.compare(8, std::string::npos, parts.extension) == 0,
            "packet name", name);
  }
  return 0;
}
