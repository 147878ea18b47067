// What both nodelist queries share about the node's line they are handed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelpanto::nodelist {

// The line buffer both queries give nodeLookup, so that scripts see at most
// 599 characters of a line, as they always have: the whole-line answers are
// cut there and a field further right is not found. (The index format's
// 600-byte name buffer is a rule of its own.)
inline constexpr std::size_t kLineBufferSize = 600;

// Nodelists write the blanks of a name or place as underscores; the answers
// give them back as blanks.
inline std::string underscoresToBlanks(std::string_view field) {
  std::string value(field);
  for (char& c : value)
    if (c == '_') c = ' ';
  return value;
}

}  // namespace kelpanto::nodelist
