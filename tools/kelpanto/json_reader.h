// Reading the one-object-per-line input of "kelpanto send --batch".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelpanto::cli {

// A key of an object and its string value, both decoded where they stood in
// the line.
struct JsonMember {
  std::string_view key;
  char* value;       // followed by a NUL, so that it serves as a C string
  std::size_t size;  // of the value without that NUL (a \u0000 inside counts)
};

// Reads one JSON object whose values are strings (or null, which counts as
// absent) into members, in their order. The strings become bytes by the
// inverse of the writer's rule: \u0000 to \u00ff give the byte of that
// number, so a text printed by "kelpanto info --json" comes back unchanged;
// a character above \u00ff becomes its UTF-8 bytes; bytes that stand in the
// string unescaped are kept as they are. The line is decoded in place (a
// decoded string is never longer than its JSON), so that a batch's texts are
// neither copied nor given memory of their own: the members point into it.
// False with a reason (and its column) otherwise.
bool parseJsonObject(char* line, std::size_t size, std::vector<JsonMember>* members,
                     std::string* reason);

}  // namespace kelpanto::cli
