// Texts the report takes from the system: program paths, mount points, file
// system types.
#pragma once

#include <string>
#include <string_view>

namespace kelpanto::system {

// The text with CR, LF, NUL and 0x01 replaced by "?": a program started
// from a path holding "\r\x01TOPT 77\r" must not end the report's line and
// put a kludge line of its own into the message, which would move the
// report's destination or change its flags.
std::string systemText(std::string_view text);

}  // namespace kelpanto::system
