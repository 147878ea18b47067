// The profile file's text: INI sections named after applications, one
// "key=HEX" line per key. Edits touch only the one line they own, so
// everything else a user or another program keeps in the file survives.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelpanto::platform::ini {

std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key);

// The text with section/key set to value, added where missing.
std::string setValue(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view value);

// Two upper-case hexadecimal digits per byte.
std::string toHex(const unsigned char* data, std::size_t size);

// Either letter case; nothing for an odd length or a character that is no digit.
std::optional<std::vector<unsigned char>> fromHex(std::string_view hex);

}  // namespace kelpanto::platform::ini
