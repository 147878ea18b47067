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
// including the next CR is left out.
ExportStatus exportMessageText(const char* msgFile, const char* outFile, bool keepKludges);

}  // namespace kelpanto::msgbase
