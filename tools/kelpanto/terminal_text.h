// Text from files and messages on its way to a terminal.
#pragma once

#include <string>
#include <string_view>

namespace kelpanto::cli {

// The text as one line a terminal shows as it is: CR, LF and tab become
// blanks (a value stays on its line, a tab-separated column stays one
// column) and every other control byte (0x00 to 0x1f, 0x7f) is written as
// \xHH, so an ESC or BEL in a name or a subject cannot work on the terminal.
// Bytes from 0x80 up are letters of the message's 8-bit character set and
// stay.
std::string terminalText(std::string_view text);

// A file name as one field of a tab-separated output line that can be read
// back: a backslash, TAB, CR and LF are written as \\, \t, \r and \n, every
// other control byte as \xHH; bytes from 0x80 up (UTF-8 names) stay.
std::string escapedFileName(std::string_view name);

}  // namespace kelpanto::cli
