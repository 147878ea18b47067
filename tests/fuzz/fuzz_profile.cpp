// The profile's text on arbitrary content: setting a key and reading it back
// gives the value, every other key of every section reads as before, a
// second identical set changes nothing, and the hexadecimal form of any
// bytes reads back as the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/ini_text.h"

namespace ini = kelpanto::platform::ini;
using kelpanto::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::string section = input.ConsumeRandomLengthString(16);
  std::string key = input.ConsumeRandomLengthString(16);
  std::string otherSection = input.ConsumeRandomLengthString(16);
  std::string otherKey = input.ConsumeRandomLengthString(16);
  std::string bytes = input.ConsumeRandomLengthString(32);
  std::string text = input.ConsumeRemainingBytesAsString();
  // Names as the library uses them: printable, without the INI's own marks.
  auto plain = [](const std::string& s) {
    for (char c : s)
      if (c < 0x21 || c > 0x7E || c == '[' || c == ']' || c == '=' || c == ';') return false;
    return !s.empty();
  };

  std::string hex = ini::toHex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  std::optional<std::vector<unsigned char>> back = ini::fromHex(hex);
  check(back && std::string(back->begin(), back->end()) == bytes, "hex round trip");
  check(hex.find_first_not_of("0123456789ABCDEF") == std::string::npos, "hex digits");
  (void)ini::fromHex(text);
  (void)ini::findValue(text, section, key);

  if (!plain(section) || !plain(key)) return 0;
  std::string updated = ini::setValue(text, section, key, hex);
  check(ini::findValue(updated, section, key) == hex, "value not read back", section + "/" + key);
  check(ini::setValue(updated, section, key, hex) == updated, "second set changed the text");
  if (plain(otherSection) && plain(otherKey) && (otherSection != section || otherKey != key))
    check(ini::findValue(updated, otherSection, otherKey) ==
              ini::findValue(text, otherSection, otherKey),
          "another key changed", otherSection + "/" + otherKey);
  return 0;
}
