// Reading the one-object-per-line input of "kelpanto send --batch".
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kelpanto::cli {

// Reads one JSON object whose values are strings (or null, which counts as
// absent) into fields. The strings become bytes by the inverse of the
// writer's rule: \u0000 to \u00ff give the byte of that number, so a text
// printed by "kelpanto info --json" comes back unchanged; a character above
// \u00ff becomes its UTF-8 bytes; bytes that stand in the string unescaped
// are kept as they are. False with a reason (and its column) otherwise.
bool parseJsonObject(std::string_view line, std::map<std::string, std::string>* fields,
                     std::string* reason);

}  // namespace kelpanto::cli
