#include "outbound/try_file.h"

#include "platform/little_endian.h"

namespace kelpanto::outbound {

bool parseTryFile(std::string_view bytes, CallRecord* record) {
  constexpr std::size_t kHead = 5;
  if (bytes.size() < kHead) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  record->goodSessions = platform::readLe16(p);
  record->failedCalls = platform::readLe16(p + 2);
  std::size_t length = p[4];
  record->lastText.assign(bytes.substr(kHead, length));
  return true;
}

std::string lastFailure(const CallRecord& record) {
  if (record.failedCalls > 0) return record.lastText;
  // Both counts 0 with a text: binkd gave up after failed calls and held the
  // node. A good session always leaves its own count above 0.
  if (record.goodSessions == 0) return record.lastText;
  return {};
}

}  // namespace kelpanto::outbound
