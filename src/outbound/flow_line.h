// The lines of flow and request files. A flow file line is one file's
// absolute path on a line of its own, ending in LF, with a prefix that says
// what the mailer does with the file once it is sent. The mailer reads the
// line as it stands: a relative path would be taken from the mailer's own
// folder, a CR or trailing blank would become part of the name, so such
// paths are refused (or, for a relative one, written absolute) here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "outbound/outbound_status.h"

namespace kelpanto::outbound {

// Longest path a line takes: PATH_MAX less its NUL, as the mailer's own
// buffers have it.
inline constexpr std::size_t kMaxPathLength = 4095;

enum class AfterSending {
  keep,      // no prefix
  remove,    // "^": the mailer deletes the file once sent
  truncate,  // "#": the mailer empties the file once sent
};

// KEEP, DELETE or TRUNCATE in any letter case; nothing for other text.
std::optional<AfterSending> parseAfterSending(std::string_view text);

// The line for file (LF included) into *line: done, or badPath with the
// reason in *problem (when given): no path, a CR or LF in it, blanks at its
// end, over kMaxPathLength bytes once absolute, no such file, or not a
// regular file. A relative path is made absolute from the current folder.
// The prefixes "-", "!", "@" and "~" are never written: mailers read them
// differently (or as "already sent").
OutboundStatus flowLine(const char* file, AfterSending after, std::string* line,
                        std::string* problem = nullptr);

// A file name a request asks for, as its line (LF included): badPath for an
// empty name, one with a blank, CR or LF in it, or one over kMaxPathLength.
OutboundStatus requestLine(std::string_view name, std::string* line,
                           std::string* problem = nullptr);

}  // namespace kelpanto::outbound
