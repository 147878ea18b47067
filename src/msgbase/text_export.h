// Writing the text of a stored message to a plain file with CR LF line ends.
#pragma once

namespace kelpanto::msgbase {

enum class ExportStatus {
  ok = 0,
  failed = 1,  // a file could not be opened, read or written; no output remains
};

// Copies the body (everything after the 190-byte header, its NUL included) to
// outFile, created or emptied: every CR becomes CR LF, an LF right after a CR
// is dropped, and unless keepKludges each byte 0x01 and everything up to and
// including the next CR is left out. An outFile that is msgFile itself (by
// any name) is refused before it is opened, and stays as it is.
ExportStatus exportMessageText(const char* msgFile, const char* outFile, bool keepKludges);

// The same text from an open message to an open descriptor (a file, a pipe,
// a terminal), for a caller that checked both itself. With unixText the lines
// end in LF alone and the text stops at the body's NUL, for tools that expect
// a Unix text file.
ExportStatus exportMessageTextBetween(int msgFd, int outFd, bool keepKludges, bool unixText);

}  // namespace kelpanto::msgbase
