// binkd's record of its calls to a node, nnnnffff.try: two 16-bit
// little-endian counts, then a length byte and that many bytes of its last
// text. The first count is the good sessions (it keeps counting across
// failures), the second the failed calls since the last good session; the
// text is "CONNECT/BND" after a good session and the failure's words
// ("Connection refused") after a failed call. When the failures reach the
// configured "try" count, binkd holds the node (.hld) and sets both counts
// to 0, keeping the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelpanto::outbound {

struct CallRecord {
  std::uint16_t goodSessions = 0;
  std::uint16_t failedCalls = 0;
  std::string lastText;
};

// False for fewer than the five bytes of counts and length; a text cut
// short is taken as far as it goes.
bool parseTryFile(std::string_view bytes, CallRecord* record);

// The text of the last failure, or empty when the record tells of none: a
// node whose last call was a good session is never reported as failed, and
// one held after failures (both counts 0 again) still shows why.
std::string lastFailure(const CallRecord& record);

}  // namespace kelpanto::outbound
